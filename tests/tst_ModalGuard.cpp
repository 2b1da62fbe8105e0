// Test of the guard against a modal window no test answers: a message box left
// waiting fails its test function by its title and text within the patience,
// and its wait ends, so the next function runs; a box the test answers passes.
// CTest passes it when the output says both (the first function fails on
// purpose).
#include "ModalGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class tst_ModalGuard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ModalGuard::setPatience(1000); }

    void aBoxNobodyAnswersFailsNamingIt()
    {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Planted Box"),
            QStringLiteral("Nobody answers this."), QMessageBox::Ok);
        box.exec();
    }

    void aBoxTheTestAnswersPasses()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Expected Box"),
            QStringLiteral("The test answers this."), QMessageBox::Yes | QMessageBox::No);
        QTimer::singleShot(200, &box, [] {
            if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                shown->button(QMessageBox::Yes)->click();
        });
        QCOMPARE(box.exec(), int(QMessageBox::Yes));
    }
};

QTEST_MAIN(tst_ModalGuard)
#include "tst_ModalGuard.moc"
