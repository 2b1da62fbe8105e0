// Merge Data while it reads a large file for its preview, on a real desktop.
// The read is held, as a slow disk holds it, until the user has done what the
// test does meanwhile: the window takes a click, shows that it reads, and the
// keys reach the control the user put them in. The Numbers list, opened with
// a click, takes Home and Enter (its first entry is chosen), and Enter does
// not press Select File, whose dialog does not open again. Once the read is
// let go, the preview shows every line of the file.
#include "DesktopPatience.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "import/MergePreviewModel.h"
#include "import/forms/frmMergeWizard.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

class tst_MergeWizardWhileReading : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void keysReachTheNumbersListWhileThePreviewReads();
};

void tst_MergeWizardWhileReading::keysReachTheNumbersListWhileThePreviewReads()
{
    ProgramOnDesktop program;
    const QString file = program.folder() + QStringLiteral("/large.csv");
    QByteArray lines;
    while (lines.size() <= 2 * MergePreviewModel::ReadAtOnce)
        lines += "Headache,Aspirin,1,2,01/01/2001\n";
    QVERIFY(TestEnvironment::writeFile(file, lines));
    const int fileLines = int(lines.count('\n'));

    ScriptedPrompts prompts;
    prompts.chooseFile(file);
    std::atomic<bool> letGo {false};
    MergePreviewModel::setReadGate([&letGo] {
        const QDeadlineTimer patience(DesktopPatience::ms());
        while (!letGo && !patience.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const auto restore = qScopeGuard([&letGo] {
        letGo = true;
        MergePreviewModel::setReadGate({});
    });

    const auto wizard = [] {
        return qobject_cast<frmMergeWizard*>(
            ProgramOnDesktop::topLevel(QStringLiteral("frmMergeWizard")));
    };
    const auto numbers
        = [wizard] { return wizard()->findChild<QComboBox*>(QStringLiteral("cboNumberLanguage")); };
    const auto reading = [wizard] { return wizard()->previewModel()->reading(); };
    bool gaugeShown = false;       // the window shows that it reads
    bool readingMeanwhile = false; // the Numbers list took its keys while the file was read
    int chosen = -1;               // the Numbers list's entry after Home and Enter

    Steps steps;
    steps
        .when(
            QStringLiteral("Merge Data, active"),
            [] { return ProgramOnDesktop::isActive(QStringLiteral("frmMergeWizard")); },
            [&] {
                // An entry away from the first, for Home to move from.
                numbers()->setCurrentIndex(2);
                XInput::click(wizard()->findChild<QPushButton*>(QStringLiteral("cmdSelect")));
            })
        .when(
            QStringLiteral("the preview reading the file, Merge Data with the keys"),
            [&] { return reading() && XInput::keysReach(wizard()); },
            [&] {
                gaugeShown = wizard()
                                 ->findChild<QProgressBar*>(QStringLiteral("prgPreviewRead"))
                                 ->isVisible();
                XInput::click(numbers());
            })
        .when(
            QStringLiteral("the Numbers list open"),
            [] { return QApplication::activePopupWidget() != nullptr; },
            [] {
                XInput::key(Qt::Key_Home);
                XInput::key(Qt::Key_Return);
            })
        .when(
            QStringLiteral("the Numbers list closed on Enter"),
            [] { return QApplication::activePopupWidget() == nullptr; },
            [&] {
                readingMeanwhile = reading();
                chosen = numbers()->currentIndex();
                letGo = true;
            })
        .when(
            QStringLiteral("the preview showing the file's lines"),
            [&] { return !reading() && wizard()->previewModel()->rowCount() == fileLines; },
            [] { XInput::key(Qt::Key_Escape); })
        .when(
            QStringLiteral("Merge Data closed by Escape"), [wizard] { return !wizard(); }, [] {});
    steps.start();
    XInput::key(QKeySequence(QStringLiteral("Ctrl+M")));
    const bool finished = steps.finish();
    QVERIFY2(finished, qPrintable(steps.failure()));
    QVERIFY(gaugeShown);
    QVERIFY(readingMeanwhile);
    QCOMPARE(chosen, 0);
    QCOMPARE(prompts.fileRequests.size(), 1);
}

VIGITRAX_X11_TEST_MAIN(tst_MergeWizardWhileReading)
#include "tst_MergeWizardWhileReading.moc"
