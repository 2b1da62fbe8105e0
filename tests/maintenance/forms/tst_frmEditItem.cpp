// tst_frmEditItem: the record editor's highlighting, change test, checking
// and closing, through its named controls.
#include "TestEnvironment.h"
#include "maintenance/forms/frmEditItem.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class tst_frmEditItem : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void highlightsAndSaves_data();
    void highlightsAndSaves();
    void addLayoutNeverHighlights();
    void invalidValuesKeepTheDialogOpen_data();
    void invalidValuesKeepTheDialogOpen();
    void closeBoxIsCancel();
    void opensInTheFirstBoxThatTakesTyping_data();
    void opensInTheFirstBoxThatTakesTyping();

private:
    static QLineEdit* box(frmEditItem& d, const char* name)
    {
        return d.findChild<QLineEdit*>(QLatin1String(name));
    }
    static void click(frmEditItem& d, const char* name)
    {
        QTest::mouseClick(d.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    static ParseLabData::EditFields original()
    {
        return {QStringLiteral("Rash"), QStringLiteral("Aspirin"), QStringLiteral("5"),
            QStringLiteral("120"), QStringLiteral("1/5/2001")};
    }
};

void tst_frmEditItem::initTestCase()
{
    TestEnvironment::init();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_frmEditItem::highlightsAndSaves_data()
{
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QStringList>("typed"); // texts typed one after the other
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("stored"); // the box's text after OK
    QTest::newRow("letter case of the adverse event")
        << QByteArray("txtCurCon") << QStringList {"rash"} << true << true << "rash";
    QTest::newRow("5 and 5.0 are equal numbers but a change")
        << QByteArray("txtCurResult") << QStringList {"5.0"} << false << true << "5.0";
    QTest::newRow("changed and back") << QByteArray("txtCurWell") << QStringList {"Beta", "Aspirin"}
                                      << false << false << "Aspirin";
    QTest::newRow("blanks alone are no change")
        << QByteArray("txtCurCon") << QStringList {"  Rash "} << false << false << "Rash";
    QTest::newRow("date letter case aside, another date highlighted")
        << QByteArray("txtCurDate") << QStringList {"1/6/2001"} << true << true << "1/6/2001";
    QTest::newRow("name cleaned by the check")
        << QByteArray("txtCurWell") << QStringList {"\"Beta\""} << true << true << "Beta";
}

void tst_frmEditItem::highlightsAndSaves()
{
    QFETCH(QByteArray, box);
    QFETCH(QStringList, typed);
    QFETCH(bool, highlighted);
    QFETCH(bool, saved);
    QFETCH(QString, stored);
    ScriptedPrompts prompts;
    frmEditItem dialog;
    dialog.setOriginal(original());
    dialog.setEditFlag(true);
    dialog.show();
    QLineEdit* edit = tst_frmEditItem::box(dialog, box.constData());
    for (const QString& text : typed)
        edit->setText(text);
    QCOMPARE(edit->property("highlighted").toBool(), highlighted);
    QCOMPARE(edit->palette().color(QPalette::Base) == QColor(0, 255, 0), highlighted);
    click(dialog, "cmdOK");
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.SaveNeeded(), saved);
    QCOMPARE(edit->text(), stored);
    QVERIFY(prompts.shown.isEmpty());
}

void tst_frmEditItem::addLayoutNeverHighlights()
{
    ScriptedPrompts prompts;
    frmEditItem dialog;
    dialog.setEditFlag(false);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Record"));
    for (const char* name : {"txtCurCon", "txtCurWell", "txtCurDate"}) {
        box(dialog, name)->setText(QStringLiteral("x"));
        QVERIFY(!box(dialog, name)->property("highlighted").toBool());
    }
    // Nothing typed: OK saves nothing and says nothing.
    frmEditItem empty;
    empty.setEditFlag(false);
    empty.show();
    click(empty, "cmdOK");
    QVERIFY(!empty.SaveNeeded());
    QVERIFY(prompts.shown.isEmpty());
}

void tst_frmEditItem::invalidValuesKeepTheDialogOpen_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("OK") << QByteArray("cmdOK");
    QTest::newRow("Cancel, then Yes") << QByteArray("cmdCancel");
}

void tst_frmEditItem::invalidValuesKeepTheDialogOpen()
{
    QFETCH(QByteArray, button);
    ScriptedPrompts prompts;
    prompts.answer(Prompt::Yes);
    frmEditItem dialog;
    dialog.setOriginal(original());
    dialog.show();
    box(dialog, "txtCurDate")->setText(QStringLiteral("13/45/2001"));
    click(dialog, button.constData());
    QVERIFY(dialog.isVisible());
    const Prompt::Message last = prompts.shown.last();
    QCOMPARE(last.title, QStringLiteral("Validity Test"));
    // The message says why, and in which order a date is typed.
    QCOMPARE(last.text,
        QStringLiteral("Invalid Date entry. \"13/45/2001\" is not a date of the calendar.\r\n"
                       "Type the date as mm/dd/yyyy, for example 03/15/2010.\r\n"
                       "Please correct it and try again."));
    QCOMPARE(box(dialog, "txtCurDate")->text(), QStringLiteral("13/45/2001"));
    dialog.hide();
}

void tst_frmEditItem::closeBoxIsCancel()
{
    ScriptedPrompts prompts;
    prompts.answer(Prompt::No);
    frmEditItem dialog;
    dialog.setOriginal(original());
    dialog.show();
    box(dialog, "txtCurCon")->setText(QStringLiteral("Nausea"));
    dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].title, QStringLiteral("Edit Record"));
    QCOMPARE(prompts.shown[0].text,
        QStringLiteral("You have edited this item.  Do you wish to save your changes?"));
    QVERIFY(!dialog.SaveNeeded());
}

void tst_frmEditItem::opensInTheFirstBoxThatTakesTyping_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("Edit Record") << true;
    QTest::newRow("Add Record") << false;
}

void tst_frmEditItem::opensInTheFirstBoxThatTakesTyping()
{
    QFETCH(bool, edit);
    frmEditItem dialog;
    dialog.setOriginal(original());
    dialog.setEditFlag(edit);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), box(dialog, "txtCurCon"));
    // The box is entered with its text selected: typing replaces it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Itch"));
    QCOMPARE(box(dialog, "txtCurCon")->text(), QStringLiteral("Itch"));
    QCOMPARE(box(dialog, "txtOrgCon")->text(), QStringLiteral("Rash"));
    dialog.reject();
}

QTEST_MAIN(tst_frmEditItem)
#include "tst_frmEditItem.moc"
