// Tests of saving and restoring a dialog's control values through a section of
// the settings store.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/forms/ControlManipulation.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

namespace {

// A dialog with one control of each kind.
struct Dialog {
    // The form is declared first, so it exists before the controls made in the initializers below;
    // each control is its child and goes with it.
    QWidget form;
    // A QButtonGroup is no widget, yet it is saved under its object name as the checked button's
    // id, as "optFormat" stored as "2" shows.
    QButtonGroup* optFormat = new QButtonGroup(&form);
    QListWidget* lstDrugs = new QListWidget(&form);
    QLineEdit* txtFolder = new QLineEdit(&form);
    QPlainTextEdit* txtNotes = new QPlainTextEdit(&form);
    QComboBox* cboDelimiter = new QComboBox(&form);
    QCheckBox* chkHeader = new QCheckBox(&form);

    Dialog()
    {
        optFormat->setObjectName("optFormat");
        // Ids 0 to 2 are the values of the option column.
        for (int i = 0; i < 3; ++i)
            optFormat->addButton(new QRadioButton(&form), i);
        lstDrugs->setObjectName("lstDrugs");
        lstDrugs->setSelectionMode(QAbstractItemView::MultiSelection);
        // The item "Crohn\"s" holds a double quote, which is doubled when stored inside quotes:
        // "\"Crohn\"\"s\"".
        lstDrugs->addItems({"Alpha", "Beta", "Crohn\"s", "Delta"});
        txtFolder->setObjectName("txtFolder");
        txtNotes->setObjectName("txtNotes");
        cboDelimiter->setObjectName("cboDelimiter");
        cboDelimiter->addItems({"Comma", "Tab", "Semicolon"});
        cboDelimiter->setCurrentIndex(-1);
        chkHeader->setObjectName("chkHeader");
        // Tristate, so the grayed state can be set; it is stored as "True" and comes back as
        // Checked.
        chkHeader->setTristate(true);
    }
    QStringList selected() const
    {
        QStringList s;
        // Sorted, so comparisons do not depend on the order selectedItems returns.
        for (QListWidgetItem* i : lstDrugs->selectedItems())
            s << i->text();
        s.sort();
        return s;
    }
    // Each item is set from the names, so names missing from the list are ignored and an empty
    // list deselects everything.
    void select(const QStringList& names)
    {
        lstDrugs->clearSelection();
        for (int i = 0; i < lstDrugs->count(); ++i)
            lstDrugs->item(i)->setSelected(names.contains(lstDrugs->item(i)->text()));
    }
};

QString stored(const QString& section, const QString& key)
{
    return INISettings::ReadINIValue(
        section, key, QStringLiteral("<none>"), INISettings::TypeWholeText)
        .toString();
}

} // namespace

class tst_SaveRestoreControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    // Every dialog lives on the stack, so a top-level widget left behind fails here.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // Values round-trip through a section, and are stored in the documented
    // form, for each kind of control.
    void roundTrip_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("drugs");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<int>("header");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        // The count key holds the number of selected items, and the list key holds each one quoted
        // and comma-separated; the folder's comma is stored as it is.
        QTest::newRow("everything set")
            << 2 << QStringList {"Alpha", "Beta"} << "/data/in, out" << 1 << int(Qt::Checked)
            << QStringList {"optFormat", "lstDrugs_Count", "lstDrugs", "txtFolder", "cboDelimiter",
                   "chkHeader"}
            << QStringList {"2", "2", "\"Alpha\",\"Beta\"", "/data/in, out", "1", "True"};
        QTest::newRow("a quote inside a list item, a grayed check box")
            << 0 << QStringList {"Crohn\"s"} << "" << 0 << int(Qt::PartiallyChecked)
            << QStringList {"lstDrugs_Count", "lstDrugs", "chkHeader"}
            << QStringList {"1", "\"Crohn\"\"s\"", "True"};
        QTest::newRow("unchecked") << 1 << QStringList {"Delta"} << "x" << 2 << int(Qt::Unchecked)
                                   << QStringList {"chkHeader"} << QStringList {"False"};
    }
    void roundTrip()
    {
        QFETCH(int, option);
        QFETCH(QStringList, drugs);
        QFETCH(QString, folder);
        QFETCH(int, delimiter);
        QFETCH(int, header);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        // One section per row, for example "RoundTripunchecked", so rows never read each other's
        // values.
        const QString section
            = QStringLiteral("RoundTrip%1").arg(QTest::currentDataTag()).remove(' ');
        {
            Dialog d;
            d.optFormat->button(option)->setChecked(true);
            d.select(drugs);
            d.txtFolder->setText(folder);
            d.txtNotes->setPlainText(QStringLiteral("line one\nline two"));
            d.cboDelimiter->setCurrentIndex(delimiter);
            d.chkHeader->setCheckState(Qt::CheckState(header));
            // The last argument false saves the controls; true restores them, as below.
            ControlManipulation::SaveRestoreControls(&d.form, section, false);
        }
        // Only the keys listed for the row are compared; other stored keys are not checked.
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(stored(section, keys.at(i)), values.at(i));
        Dialog d;
        ControlManipulation::SaveRestoreControls(&d.form, section, true);
        QCOMPARE(d.optFormat->checkedId(), option);
        QCOMPARE(d.selected(), drugs);
        QCOMPARE(d.txtFolder->text(), folder);
        QCOMPARE(d.txtNotes->toPlainText(), QStringLiteral("line one\nline two"));
        QCOMPARE(d.cboDelimiter->currentIndex(), delimiter);
        // A grayed box was stored as "True", so it comes back Checked; only Unchecked comes back
        // unchecked.
        QCOMPARE(d.chkHeader->checkState(), header == Qt::Unchecked ? Qt::Unchecked : Qt::Checked);
    }

    // Never saved: text emptied, check box unchecked, list deselected, option
    // group and combo box unchanged.
    void restoreOfANewSection()
    {
        Dialog d;
        d.optFormat->button(1)->setChecked(true);
        d.select({"Beta"});
        d.txtFolder->setText("kept?");
        d.cboDelimiter->setCurrentIndex(2);
        d.chkHeader->setCheckState(Qt::Checked);
        // Restoring from a section that has no keys at all.
        ControlManipulation::SaveRestoreControls(&d.form, QStringLiteral("NeverSaved"), true);
        QCOMPARE(d.optFormat->checkedId(), 1);
        QVERIFY(d.selected().isEmpty());
        QCOMPARE(d.txtFolder->text(), QString());
        QCOMPARE(d.cboDelimiter->currentIndex(), 2);
        QCOMPARE(d.chkHeader->checkState(), Qt::Unchecked);
    }

    // A list saved with nothing selected keeps the earlier selection in the
    // store, which the next restore brings back.
    void emptySelectionKeepsTheSavedOne()
    {
        const QString section = QStringLiteral("EmptySelection");
        {
            Dialog d;
            d.select({"Alpha", "Delta"});
            ControlManipulation::SaveRestoreControls(&d.form, section, false);
            d.select({});
            // This second save, with nothing selected, leaves the stored list of the first save in
            // place.
            ControlManipulation::SaveRestoreControls(&d.form, section, false);
        }
        Dialog d;
        ControlManipulation::SaveRestoreControls(&d.form, section, true);
        QCOMPARE(d.selected(), QStringList({"Alpha", "Delta"}));
    }

    void noSaveTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("NoSave") << "NoSave" << true;
        QTest::newRow("nosave is another tag") << "nosave" << false;
        QTest::newRow("longer tag") << "NoSave;x" << false;
    }
    void noSaveTag()
    {
        QFETCH(QString, tag);
        QFETCH(bool, skipped);
        // The section takes the code of the data tag's first character: 'N' gives "Tag78", 'n'
        // "Tag110" and 'l' "Tag108", so the three rows differ.
        const QString section = QStringLiteral("Tag") + QString::number(QTest::currentDataTag()[0]);
        {
            Dialog d;
            // Only the exact tag "NoSave" skips the control; a different case or a longer text is
            // saved.
            d.txtFolder->setProperty("Tag", tag);
            d.txtFolder->setText("saved");
            ControlManipulation::SaveRestoreControls(&d.form, section, false);
        }
        QCOMPARE(stored(section, "txtFolder"),
            skipped ? QStringLiteral("<none>") : QStringLiteral("saved"));
        Dialog d;
        d.txtFolder->setProperty("Tag", tag);
        d.txtFolder->setText("typed");
        ControlManipulation::SaveRestoreControls(&d.form, section, true);
        // A skipped control keeps what was typed; otherwise the restore overwrites it with the
        // saved text.
        QCOMPARE(d.txtFolder->text(), skipped ? QStringLiteral("typed") : QStringLiteral("saved"));
    }

    void namedIniFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Export.ini");
        {
            Dialog d;
            d.txtFolder->setText("in a file");
            // The fourth argument names an INI file that is used in place of the settings store.
            ControlManipulation::SaveRestoreControls(
                &d.form, QStringLiteral("DataExport"), false, file);
        }
        // The file holds the value as a plain key=value line, unquoted.
        QVERIFY(TestEnvironment::readFile(file).contains("txtFolder=in a file"));
        Dialog d;
        ControlManipulation::SaveRestoreControls(&d.form, QStringLiteral("DataExport"), true, file);
        QCOMPARE(d.txtFolder->text(), QStringLiteral("in a file"));
    }
};

QTEST_MAIN(tst_SaveRestoreControls)
#include "tst_SaveRestoreControls.moc"
