// Set Time Windows on a real desktop, driven by the keys alone: on Background
// Drugs with no row chosen, the user types a start and an end (Alt+S, Alt+E)
// and presses Alt+A for Select All. The keys take the focus out of the end's
// box into the button, which completes the typed date, and then Select All
// chooses the first drug: the boxes keep the dates typed, and Alt+U and OK
// store them in every drug of the list.
#include "DesktopPatience.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "analysis/forms/frmSetBackground.h"
#include "app/TypedDate.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

class tst_TypedTimeWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void selectAllKeepsTheDatesTyped();
};

namespace {

// Types text as the user does, each character once the one before shows.
bool type(QLineEdit* box, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        XInput::key(QKeySequence(QString(text.at(i))));
        const QString expected = text.left(i + 1);
        if (!DesktopPatience::waitFor(QStringLiteral("\"%1\" typed into the box").arg(expected),
                [box, expected] { return box->text() == expected; }))
            return false;
    }
    return true;
}

// Gives the box the keys with its label's Alt letter; the box then holds no
// text or all of it selected, so the date typed next replaces it.
bool into(QLineEdit* box, const char* altLetter)
{
    XInput::key(QKeySequence(QLatin1String(altLetter)));
    return DesktopPatience::waitFor(QStringLiteral("the keys in %1").arg(box->objectName()),
        [box] { return box->hasFocus() && (box->text().isEmpty() || box->hasSelectedText()); });
}

} // namespace

void tst_TypedTimeWindows::selectAllKeepsTheDatesTyped()
{
    StudyFixture study;
    const qint32 gamma = study.addDrug(QStringLiteral("Gamma"), false, false, false);
    const qint32 alpha = study.addDrug(QStringLiteral("Alpha"), false, false, false);
    study.addWindow(alpha, true, QDate(2011, 1, 1), QDate(2011, 1, 1), QDate(2011, 12, 31));
    study.addWindow(gamma, true, QDate(2020, 1, 1), QDate(2020, 1, 1), QDate(2020, 12, 31));
    const QDate start(2010, 1, 1), end(2019, 12, 31);

    frmSetBackground dialog(study.db());
    dialog.show();
    DESKTOP_TRY_VERIFY(XInput::hasKeys(&dialog), QStringLiteral("Set Time Windows with the keys"));
    auto* background = dialog.findChild<QRadioButton*>(QStringLiteral("optWells_1"));
    auto* grid = dialog.findChild<QTableView*>(QStringLiteral("fpsTimebars"));
    XInput::click(background);
    DESKTOP_TRY_VERIFY(background->isChecked(), QStringLiteral("Background Drugs chosen"));
    // No row chosen: the boxes are empty.
    QLineEdit* box[3];
    for (int k = 0; k < 3; ++k) {
        box[k] = dialog.findChild<QLineEdit*>(QStringLiteral("txtWindow_%1").arg(k));
        QCOMPARE(box[k]->text(), QString());
    }
    QVERIFY(into(box[1], "Alt+S"));
    QVERIFY(type(box[1], TypedDate::ShortText(start)));
    QVERIFY(into(box[2], "Alt+E"));
    QVERIFY(type(box[2], TypedDate::ShortText(end)));
    XInput::key(QKeySequence(QStringLiteral("Alt+A")));
    DESKTOP_TRY_COMPARE(grid->selectionModel()->selectedRows().size(), 2,
        QStringLiteral("Select All to select both drugs"));
    // The display start, not typed, is the first drug's, moved to the start typed.
    QCOMPARE(box[0]->text(), TypedDate::ShortText(start));
    QCOMPARE(box[1]->text(), TypedDate::ShortText(start));
    QCOMPARE(box[2]->text(), TypedDate::ShortText(end));

    auto* update = dialog.findChild<QPushButton*>(QStringLiteral("cmdSet"));
    QVERIFY(update->isEnabled());
    XInput::key(QKeySequence(QStringLiteral("Alt+U")));
    // The button takes the keys at once and is let go when its click is done.
    DESKTOP_TRY_VERIFY(update->hasFocus() && !update->isDown(),
        QStringLiteral("Update Selected Drugs to have been pressed"));
    XInput::click(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")));
    DESKTOP_TRY_VERIFY(!dialog.isVisible(), QStringLiteral("Set Time Windows to close"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QList<::TimeWindowRow> stored = study.db()->GetTimeWindows(true).value();
    QCOMPARE(stored.size(), 2);
    for (const ::TimeWindowRow& w : stored) {
        QCOMPARE(w.StartDisplay, start);
        QCOMPARE(w.StartWindow, start);
        QCOMPARE(w.EndWindow, end);
    }
}

VIGITRAX_X11_TEST_MAIN(tst_TypedTimeWindows)
#include "tst_TypedTimeWindows.moc"
