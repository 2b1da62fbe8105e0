// ControlManipulation::SaveRestoreControls: a dialog's last choices kept in a
// section of the settings store, one key per control (list boxes two).
#include "app/forms/ControlManipulation.h"

#include "app/INISettings.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ControlManipulation {

namespace {

// Every setting here uses the automatic store choice with "," as delimiter,
// "." as decimal separator and no locale conversion.
[[nodiscard]] QVariantList read(const QString& section, const QString& key,
    const QString& defaultText, const QString& fileName, int count, qint32 typeCode)
{
    // values receives whatever ReadINISetting reads; callers take value(0), which gives an invalid
    // QVariant, read as 0 or as empty text, when the list is empty.
    QVariantList values;
    INISettings::ReadINISetting(section, key, defaultText, fileName, values, count, typeCode,
        INISettings::UseAutomatic, QStringLiteral(","), QStringLiteral("."), false);
    return values;
}

void write(
    const QString& section, const QString& key, const QString& value, const QString& fileName)
{
    INISettings::SaveINISetting(
        section, key, value, fileName, INISettings::UseAutomatic, QStringLiteral(","));
}

[[nodiscard]] bool skipped(const QObject* o)
{
    // A control without an object name has no key to use; a control whose Tag property is "NoSave"
    // is left out of both saving and restoring.
    return o->objectName().isEmpty() || o->property("Tag").toString() == QLatin1String("NoSave");
}

// The line edit inside an editable combo box or a spin box is part of that
// control, not a text box of the form.
[[nodiscard]] bool isTextBox(const QObject* o)
{
    if (qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QTextEdit*>(o))
        return true;
    if (!qobject_cast<const QLineEdit*>(o))
        return false;
    const QObject* parent = o->parent();
    // A line edit counts as a text box only when its direct parent is neither a combo box nor a
    // spin box.
    return !qobject_cast<const QComboBox*>(parent)
        && !qobject_cast<const QAbstractSpinBox*>(parent);
}

[[nodiscard]] QString textOf(const QObject* o)
{
    if (auto* e = qobject_cast<const QLineEdit*>(o))
        return e->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(o))
        return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(o))
        return t->toPlainText();
    // Any object that is not one of the three text controls reads as empty text.
    return {};
}

void setTextOf(QObject* o, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(o))
        e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(o))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(o))
        t->setPlainText(text);
}

void optionGroup(QButtonGroup* group, const QString& section, bool restore, const QString& file)
{
    const QString name = group->objectName();
    if (restore) {
        const int index
            = read(section, name, QStringLiteral("-1"), file, 1, INISettings::TypeInteger)
                  .value(0)
                  .toInt();
        // A stored index that no button of the group has changes nothing.
        if (index > -1) {
            // Only an index above -1 is looked up, as a button id of the group; an id that no
            // button has leaves the checks as they are.
            if (QAbstractButton* b = group->button(index))
                b->setChecked(true);
        }
    } else {
        const int index = GetSelectedOptionIndex(group);
        // A group with nothing selected writes nothing, so the value saved earlier stays in the
        // store.
        if (index > -1)
            write(section, name, QString::number(index), file);
    }
}

void listBox(QListWidget* list, const QString& section, bool restore, const QString& file)
{
    const QString name = list->objectName();
    // A list uses two keys: name_Count holds the number of selected items, and name holds their
    // texts.
    const QString countKey = name + QStringLiteral("_Count");
    if (restore) {
        const int n
            = read(section, countKey, QStringLiteral("-1"), file, 1, INISettings::TypeInteger)
                  .value(0)
                  .toInt();
        // The selection is cleared first, so a list with a negative stored count ends up with
        // nothing selected.
        list->clearSelection();
        if (n < 0)
            return;
        const QVariantList names = read(section, name, QString(), file, n, INISettings::TypeText);
        QStringList wanted;
        // At most n texts are taken, and fewer when fewer values were read.
        for (int j = 0; j < n && j < names.size(); ++j)
            wanted << names.at(j).toString();
        // Negative indices are skipped.
        for (const int i : FindListItems(wanted, list))
            if (i >= 0)
                list->item(i)->setSelected(true);
    } else {
        int count = 0;
        const QString s = GetSelectedListItems(list, 0, QStringLiteral("\""), count);
        // An empty selection writes nothing, so the earlier stored selection stays; mid drops the
        // first and the last character of the joined text.
        if (count > 0) {
            write(section, countKey, QString::number(count), file);
            write(section, name, s.mid(1, s.size() - 2), file);
        }
    }
}

void textBox(QObject* box, const QString& section, bool restore, const QString& file)
{
    const QString name = box->objectName();
    // The stored text is read as one whole value; saving always writes, so a box left empty stores
    // empty text.
    if (restore)
        setTextOf(box,
            read(section, name, QString(), file, 1, INISettings::TypeWholeText)
                .value(0)
                .toString());
    else
        write(section, name, textOf(box), file);
}

void comboBox(QComboBox* combo, const QString& section, bool restore, const QString& file)
{
    const QString name = combo->objectName();
    if (restore) {
        const int index
            = read(section, name, QStringLiteral("-1"), file, 1, INISettings::TypeInteger)
                  .value(0)
                  .toInt();
        // An index outside the combo's current items is ignored, so a restore that runs before the
        // items are added changes nothing.
        if (index > -1 && index < combo->count())
            combo->setCurrentIndex(index);
    } else if (combo->currentIndex() > -1) {
        // A combo box with no current item writes nothing.
        write(section, name, QString::number(combo->currentIndex()), file);
    }
}

void checkBox(QCheckBox* check, const QString& section, bool restore, const QString& file)
{
    const QString name = check->objectName();
    if (restore) {
        const QString value
            = read(section, name, QStringLiteral("-1"), file, 1, INISettings::TypeText)
                  .value(0)
                  .toString();
        // Only the exact text "True" checks the box; any other text, "-1" for example, unchecks
        // it.
        check->setCheckState(value == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
    } else {
        // A partly checked box is saved as "True", so it is restored as fully checked.
        write(section, name,
            check->checkState() != Qt::Unchecked ? QStringLiteral("True") : QStringLiteral("False"),
            file);
    }
}

} // namespace

void SaveRestoreControls(
    QWidget* form, const QString& section, bool restore, const QString& fileName)
{
    // A null form does nothing.
    if (!form)
        return;
    // findChildren searches every descendant, not only the direct children, and asks for QObject
    // so that button groups, which are not widgets, are found too.
    const QList<QObject*> controls = form->findChildren<QObject*>();
    for (QObject* o : controls) {
        if (skipped(o))
            continue;
        // Each control is handled by the first kind in this chain that matches it; objects of none
        // of these kinds are passed over.
        if (auto* group = qobject_cast<QButtonGroup*>(o))
            optionGroup(group, section, restore, fileName);
        else if (auto* list = qobject_cast<QListWidget*>(o))
            listBox(list, section, restore, fileName);
        else if (auto* combo = qobject_cast<QComboBox*>(o))
            comboBox(combo, section, restore, fileName);
        else if (auto* check = qobject_cast<QCheckBox*>(o))
            checkBox(check, section, restore, fileName);
        else if (isTextBox(o))
            textBox(o, section, restore, fileName);
    }
}

} // namespace ControlManipulation
