// Test of the guard against a modal window no test answers: a message box left
// waiting fails its test function by its title and text within the patience,
// and its wait ends, so the next function runs; a box the test answers passes;
// a box left waiting outside every test function makes the executable fail.
// CTest passes it when the output says all three (the first function fails on
// purpose).
#include "ModalGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

// Set in the environment of a run of this executable that leaves a box
// waiting as its test object goes, after its last test function.
constexpr char BoxAtExitVariable[] = "VIGITRAX_TEST_BOX_AT_EXIT";

} // namespace

class tst_ModalGuard : public QObject {
    Q_OBJECT
public:
    ~tst_ModalGuard() override
    {
        if (!qEnvironmentVariableIsSet(BoxAtExitVariable))
            return;
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Planted At Exit"),
            QStringLiteral("Nobody answers this either."), QMessageBox::Ok);
        box.exec();
    }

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

    // The run's functions all pass, and the box comes after them: no function
    // can fail, and the executable does, naming the box.
    void aBoxOutsideEveryFunctionFailsTheExecutable()
    {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(BoxAtExitVariable), QStringLiteral("1"));
        run.setProcessEnvironment(environment);
        run.start(
            QCoreApplication::applicationFilePath(), {QStringLiteral("aBoxTheTestAnswersPasses")});
        QVERIFY(run.waitForFinished(60'000));
        const QByteArray said = run.readAllStandardOutput() + run.readAllStandardError();
        QVERIFY2(said.contains("Totals: 3 passed, 0 failed"), said.constData());
        QVERIFY2(
            said.contains("\"Planted At Exit\": Nobody answers this either."), said.constData());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY2(run.exitCode() != 0, said.constData());
    }
};

QTEST_MAIN(tst_ModalGuard)
#include "tst_ModalGuard.moc"
