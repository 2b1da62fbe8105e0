// Tests of the Yes / No / No-to-All question window.
#include "TestEnvironment.h"
#include "app/forms/Twips.h"
#include "app/forms/frmYesNoAll.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class tst_frmYesNoAll : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    // QTRY_VERIFY retries for a while, so widgets closed or deleted late can still go; a dialog
    // left open by any test makes the next cleanup fail.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void answers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("noToAll");
        QTest::addColumn<int>("answer");
        // These rows are the values the test expects in Answer: 6 after the Yes button, 7 after No
        // and 3 after No to All, whether two or three buttons are shown.
        QTest::newRow("Yes") << "cmdYes" << true << 6;
        QTest::newRow("No") << "cmdNo" << true << 7;
        QTest::newRow("No to All") << "cmdNoAll" << true << 3;
        QTest::newRow("Yes of two") << "cmdYes" << false << 6;
        QTest::newRow("No of two") << "cmdNo" << false << 7;
        // An empty button name makes the timer call close() instead of clicking, so Answer keeps
        // the 0 it starts with.
        QTest::newRow("closed without a button") << "" << true << 0;
    }
    void answers()
    {
        QFETCH(QString, button);
        QFETCH(bool, noToAll);
        QFETCH(int, answer);
        frmYesNoAll dialog;
        dialog.setWindowTitle(QStringLiteral("New Drug"));
        dialog.setMessage(QStringLiteral("Alias the new drug Asprin to an existing one?"));
        dialog.setNoToAll(noToAll);
        QCOMPARE(dialog.Answer, 0);
        // exec() blocks, so the click is queued first; a zero delay runs it as soon as the
        // dialog's own event loop starts.
        QTimer::singleShot(0, &dialog, [&] {
            if (button.isEmpty())
                dialog.close();
            else
                QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        });
        dialog.exec();
        // By the time exec() returns, the dialog must already be hidden, whichever way it ended.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.Answer, answer);
        QCOMPARE(dialog.findChild<QLabel*>("lblMessage")->text(),
            QStringLiteral("Alias the new drug Asprin to an existing one?"));
    }

    void captions()
    {
        frmYesNoAll dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Confirmation needed"));
        QCOMPARE(dialog.findChild<QPushButton*>("cmdYes")->text(), QStringLiteral("&Yes"));
        QCOMPARE(dialog.findChild<QPushButton*>("cmdNo")->text(), QStringLiteral("&No"));
        QCOMPARE(dialog.findChild<QPushButton*>("cmdNoAll")->text(), QStringLiteral("No to &All"));
    }

    // The buttons stand centred with gaps of 150 twips (10 pixels at 96 DPI).
    void layout_data()
    {
        QTest::addColumn<bool>("noToAll");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("three buttons") << true << QStringList {"cmdYes", "cmdNo", "cmdNoAll"};
        QTest::newRow("two buttons") << false << QStringList {"cmdYes", "cmdNo"};
    }
    void layout()
    {
        QFETCH(bool, noToAll);
        QFETCH(QStringList, shown);
        frmYesNoAll dialog;
        // The opposite value is set first, so the row checks that setNoToAll switches the third
        // button both on and off, and not just that the default is right.
        dialog.setNoToAll(!noToAll);
        dialog.setNoToAll(noToAll);
        dialog.show();
        QCOMPARE(dialog.findChild<QPushButton*>("cmdNoAll")->isVisible(), noToAll);
        QList<QRect> r;
        for (const QString& name : shown)
            r << dialog.findChild<QPushButton*>(name)->geometry();
        for (int i = 1; i < r.size(); ++i)
            QVERIFY(qAbs(r.at(i).left() - (r.at(i - 1).right() + 1) - Twips::toPixelsX(150)) <= 1);
        const int leftMargin = r.first().left();
        // right() + 1 again gives the first pixel past the last button, so equal margins mean the
        // row of buttons is centred.
        const int rightMargin = dialog.width() - (r.last().right() + 1);
        QVERIFY2(qAbs(leftMargin - rightMargin) <= 1,
            qPrintable(QStringLiteral("%1 %2").arg(leftMargin).arg(rightMargin)));
    }
};

QTEST_MAIN(tst_frmYesNoAll)
#include "tst_frmYesNoAll.moc"
