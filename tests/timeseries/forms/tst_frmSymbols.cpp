// Tests of the Select Symbol dialog: start cell and size from the initial
// code, choosing by click, slider and keys, the codes returned by OK and
// Cancel, and the default-size settings.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/MainTravenor.h"
#include "timeseries/forms/frmSymbols.h"

#include <QCheckBox>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

QString setting(const char* key)
{
    // A missing key comes back as "(none)", so a comparison fails plainly instead of matching an
    // empty value; reads go through UseStore, the same store the dialog's OK writes to.
    return INISettings::ReadINIValue(QStringLiteral("Main"), QLatin1String(key),
        QStringLiteral("(none)"), INISettings::TypeText, QString(), INISettings::UseStore)
        .toString();
}

} // namespace

class tst_frmSymbols : public QObject {
    Q_OBJECT
private:
    // InitialSymbol is set before show(), and the start checks in startAndResult run right after
    // this returns, so the start cell and slider come from it; each call makes a new dialog owned
    // by the caller.
    std::unique_ptr<frmSymbols> open(qint16 initial)
    {
        auto dialog = std::make_unique<frmSymbols>();
        dialog->InitialSymbol = initial;
        dialog->show();
        return dialog;
    }
    static QSlider* slider(frmSymbols& d)
    {
        // Returns null if no child is named "sldSize"; the tests use the result without checking.
        return d.findChild<QSlider*>(QStringLiteral("sldSize"));
    }

private slots:
    void initTestCase() { TestEnvironment::init(); }

    void startAndResult_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("size");
        // Codes are size * 256 + marker; e.g. size 3, marker 12 gives 780.
        QTest::addColumn<int>("newSize"); // 0: leave the slider
        QTest::addColumn<int>("ok");
        QTest::addColumn<int>("cancel");
        QTest::newRow("no marker") << -1 << 80 << 5 << 0 << -1 << -1;
        QTest::newRow("size 3, marker 12")
            << 3 * 256 + 12 << 12 << 3 << 7 << 7 * 256 + 12 << 3 * 256 + 12;
        // A zero size byte starts the slider at 5, and OK writes it in: 4 becomes 5 * 256 + 4 =
        // 1284, while Cancel hands back 4 as given.
        QTest::newRow("size byte 0") << 4 << 4 << 5 << 0 << 5 * 256 + 4 << 4;
        // Marker 80 starts on cell 79, and even Cancel returns 79, not the 80 passed in.
        QTest::newRow("marker 80") << 80 << 79 << 5 << 0 << 5 * 256 + 79 << 79;
        // Marker 85 starts on cell 79 as well; here OK and Cancel both return 5 * 256 + 79 = 1359.
        QTest::newRow("marker 85") << 5 * 256 + 85 << 79 << 5 << 0 << 5 * 256 + 79 << 5 * 256 + 79;
    }
    void startAndResult()
    {
        QFETCH(int, initial);
        QFETCH(int, cell);
        QFETCH(int, size);
        QFETCH(int, newSize);
        QFETCH(int, ok);
        QFETCH(int, cancel);
        // Each row runs twice on a fresh dialog, once per button, so OK and Cancel are checked
        // from the same start.
        for (bool pressOk : {true, false}) {
            auto dialog = open(qint16(initial));
            QCOMPARE(dialog->chosenCell(), cell);
            QCOMPARE(dialog->focusedCell(), cell);
            QCOMPARE(slider(*dialog)->value(), size);
            if (newSize)
                slider(*dialog)->setValue(newSize);
            if (pressOk) {
                dialog->cmdOK_Click();
                QCOMPARE(int(dialog->UserSelection), ok);
                QVERIFY(!dialog->Cancelled);
            } else {
                dialog->cmdCancel_Click();
                QCOMPARE(int(dialog->UserSelection), cancel);
                QVERIFY(dialog->Cancelled);
            }
        }
    }

    void noSymbolCellKeepsItsChoice()
    {
        auto dialog = open(5 * 256 + 3);
        // Clicking cell 80 sets UserSelection to 80 at once, and moving the slider to 8 leaves it
        // there; OK then turns it into -1 with no size byte.
        QTest::mouseClick(dialog->cell(80), Qt::LeftButton);
        slider(*dialog)->setValue(8);
        QCOMPARE(int(dialog->UserSelection), 80);
        dialog->cmdOK_Click();
        QCOMPARE(int(dialog->UserSelection), -1);
    }

    void keysMoveOnlyTheFocus_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("down from 71") << 71 << int(Qt::Key_Down) << 80;
        QTest::newRow("down from 70") << 70 << int(Qt::Key_Down) << 80;
        // Down from 72 and up from 5 leave the focus where it is, as do right from 9 and left from
        // 10, while left from 11 reaches 10.
        QTest::newRow("down from 72") << 72 << int(Qt::Key_Down) << 72;
        QTest::newRow("up from no symbol") << 80 << int(Qt::Key_Up) << 70;
        QTest::newRow("right from 9") << 9 << int(Qt::Key_Right) << 9;
        QTest::newRow("left from 10") << 10 << int(Qt::Key_Left) << 10;
        QTest::newRow("left from 11") << 11 << int(Qt::Key_Left) << 10;
        QTest::newRow("up from 5") << 5 << int(Qt::Key_Up) << 5;
        QTest::newRow("right from no symbol") << 80 << int(Qt::Key_Right) << 80;
    }
    void keysMoveOnlyTheFocus()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        // Starts with cell 1 chosen at size 5; arrow keys move only the focus, and Space on the
        // focused cell is what chooses it.
        auto dialog = open(5 * 256 + 1);
        dialog->FocusCell(from);
        QTest::keyClick(dialog->cell(from), Qt::Key(key));
        QCOMPARE(dialog->focusedCell(), to);
        QCOMPARE(dialog->chosenCell(), 1);
        QTest::keyClick(dialog->cell(to), Qt::Key_Space);
        QCOMPARE(dialog->chosenCell(), to);
    }

    void defaultSizeSettings()
    {
        auto dialog = open(5 * 256 + 1);
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("chkSizeDef"));
        // Its text shows whole, whatever the font.
        QVERIFY(box->x() + box->sizeHint().width() <= dialog->width());
        box->setChecked(true);
        slider(*dialog)->setValue(8);
        dialog->cmdOK_Click();
        QCOMPARE(setting("DefaultSymbolSize"), QStringLiteral("8"));
        QCOMPARE(setting("UseAsDefSymbolSize"), QStringLiteral("True"));
        QCOMPARE(ProgramState::Current().defaultSymbolSize, 8);

        // This part depends on the OK above having saved the settings: the new dialog reads the
        // check state from them.
        dialog = open(5 * 256 + 1);
        box = dialog->findChild<QCheckBox*>(QStringLiteral("chkSizeDef"));
        QVERIFY(box->isChecked()); // taken from the setting
        box->setChecked(false);
        slider(*dialog)->setValue(2);
        dialog->cmdCancel_Click();
        // After Cancel the setting still reads True, so the next dialog is opened and set again.
        QCOMPARE(setting("UseAsDefSymbolSize"), QStringLiteral("True")); // Cancel saves nothing
        dialog = open(5 * 256 + 1);
        dialog->findChild<QCheckBox*>(QStringLiteral("chkSizeDef"))->setChecked(false);
        slider(*dialog)->setValue(2);
        dialog->cmdOK_Click();
        QCOMPARE(setting("UseAsDefSymbolSize"), QStringLiteral("False"));
        // OK with the box cleared writes False but leaves DefaultSymbolSize at 8; the slider value
        // 2 is not saved.
        QCOMPARE(setting("DefaultSymbolSize"), QStringLiteral("8"));
    }
};

QTEST_MAIN(tst_frmSymbols)
#include "tst_frmSymbols.moc"
