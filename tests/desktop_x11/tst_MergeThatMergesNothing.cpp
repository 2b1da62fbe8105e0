// Merge Data's Merge, answered so that nothing is merged, on a real desktop:
// Escape while the file is read before the merge (the read held, as a slow
// disk holds it, until it is asked to stop), or No to a question about the
// file. Escape stops the read as Cancel does; whatever the answer, the
// progress window goes with no wait of its own (the clock of its countdown
// stands still, so a countdown would never end), and the next click, on the
// Numbers list, opens the list. A question stands over the wizard.
#include "ChoosesFile.h"
#include "DesktopPatience.h"
#include "ProgramOnDesktop.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/INISettings.h"
#include "app/forms/frmStatus.h"
#include "import/forms/StatusMergeRunner.h"
#include "platform/forms/QtPromptBackend.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/StudyMergeRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

int reports()
{
    return StudyFixture::column(
        DBWrapper().clsMyDB()->connection(), QStringLiteral("SELECT COUNT(*) FROM \"Report\""))
        .value(0)
        .toInt();
}

} // namespace

class tst_MergeThatMergesNothing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void theNextClickReachesTheWizard_data();
    void theNextClickReachesTheWizard();
};

void tst_MergeThatMergesNothing::theNextClickReachesTheWizard_data()
{
    // Escape, or the title of the question answered so that nothing is merged:
    // Cancel for the thousands, No for merging again.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("locale"); // the desktop's
    QTest::addColumn<QByteArray>("lines");
    QByteArray plain, grouped;
    for (int i = 1; i <= 10; ++i) {
        plain += "Headache,Aspirin,1,2,01/" + QByteArray::number(10 + i) + "/2001\n";
        grouped += "Headache,Aspirin,1.2" + QByteArray::number(10 + i) + ",2,01/01/2001\n";
    }
    QTest::newRow("Escape while the file is read") << "Escape"
                                                   << "en_US" << plain;
    // A French desktop groups thousands with a space: counts such as 1.211
    // look like another language's thousands.
    QTest::newRow("Cancel to thousands") << "Thousands or Decimals?"
                                         << "fr_FR" << grouped;
    QTest::newRow("No to merging again") << "Merged Before"
                                         << "en_US" << plain;
}

void tst_MergeThatMergesNothing::theNextClickReachesTheWizard()
{
    QFETCH(QString, answer);
    QFETCH(QString, locale);
    QFETCH(QByteArray, lines);
    QLocale::setDefault(QLocale(locale));
    const auto restoreLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    ProgramOnDesktop program;
    const QString file = program.folder() + QStringLiteral("/reports.csv");
    QVERIFY(TestEnvironment::writeFile(file, lines));
    if (answer == QLatin1String("Merged Before")) {
        // The file's records are in the study already.
        double now = 1000;
        frmStatus::setClock([&now] { return now += 1; }); // no countdown to wait for
        StudyMergeRunner runner(DBWrapper());
        runner.ShowStatus(QStringLiteral("Merging ") + file);
        runner.MergeSampleData(file, StudyFixture::csvFormat(), QStringLiteral("Merged File"));
        runner.HideStatus();
        QVERIFY(!frmStatus::isLoaded());
    }
    const int before = reports();
    // Merge Data opens with the file's format, as kept from an earlier merge.
    int use = INISettings::UseAutomatic;
    QVERIFY(!StudyFixture::csvFormat().SaveToFile(
        INISettings::ResolveSettingsFileName(QString(), use), false));
    ChoosesFile prompts(file);
    Prompt::setBackend(&prompts);
    frmStatus::setClock([] { return 1000.0; });
    std::atomic<bool> stopAsked {false};
    StatusMergeRunner::setReadGate([&](const std::atomic<bool>& stop) {
        const QDeadlineTimer patience(DesktopPatience::ms());
        while (answer == QLatin1String("Escape") && !stop && !patience.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stopAsked = stop.load();
    });
    const auto restore = qScopeGuard([] {
        StatusMergeRunner::setReadGate({});
        frmStatus::setClock({});
    });

    const auto wizard = [] { return ProgramOnDesktop::topLevel(QStringLiteral("frmMergeWizard")); };
    const auto status = [] { return ProgramOnDesktop::topLevel(QStringLiteral("frmStatus")); };
    const auto numbers
        = [wizard] { return wizard()->findChild<QComboBox*>(QStringLiteral("cboNumberLanguage")); };
    QPoint boxCentre; // where the question stood on the screen
    QRect wizardArea; // and the wizard then
    // The user's answer that merges nothing.
    Steps steps;
    steps.when(
        QStringLiteral("Merge Data, active"),
        [] { return ProgramOnDesktop::isActive(QStringLiteral("frmMergeWizard")); },
        [wizard] {
            QWidget* w = wizard();
            XInput::click(w->findChild<QPushButton*>(QStringLiteral("cmdSelect")));
            auto* merge = w->findChild<QPushButton*>(QStringLiteral("cmdMerge"));
            if (DesktopPatience::waitFor(QStringLiteral("Merge to take the keys"),
                    [merge] { return merge->isEnabled() && merge->hasFocus(); }))
                XInput::key(Qt::Key_Space);
        });
    if (answer == QLatin1String("Escape"))
        steps.when(
            QStringLiteral("the read before the merge, its window with the keys"),
            [status] {
                QWidget* w = status();
                return w
                    && w->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))
                           ->text()
                           .startsWith(QLatin1String("Reading "))
                    && XInput::keysReach(w);
            },
            [] { XInput::key(Qt::Key_Escape); });
    else
        steps.when(
            QStringLiteral("the question \"") + answer + QStringLiteral("\", with the keys"),
            [answer] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box && box->windowTitle() == answer && XInput::hasKeys(box);
            },
            [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                boxCentre = box->geometry().center();
                wizardArea = wizard()->geometry();
                XInput::click(box->button(answer == QLatin1String("Thousands or Decimals?")
                        ? QMessageBox::Cancel
                        : QMessageBox::No));
            });
    // Nothing merged: the keys and clicks are the wizard's again at once.
    steps
        .when(
            QStringLiteral("the progress window gone, and Merge Data taking input with the keys"),
            [wizard, status] {
                return !status() && wizard() && wizard()->isEnabled()
                    && XInput::keysReach(wizard());
            },
            [numbers] { XInput::click(numbers()); })
        .when(
            QStringLiteral("the Numbers list open on the first click"),
            [] { return QApplication::activePopupWidget() != nullptr; },
            [] { XInput::key(Qt::Key_Escape); })
        .when(
            QStringLiteral("the Numbers list closed"),
            [] { return QApplication::activePopupWidget() == nullptr; },
            [] { XInput::key(Qt::Key_Escape); })
        .when(
            QStringLiteral("Merge Data closed by Escape"), [wizard] { return !wizard(); }, [] {});
    steps.start();
    XInput::key(QKeySequence(QStringLiteral("Ctrl+M")));
    const bool finished = steps.finish();
    QVERIFY2(finished, qPrintable(steps.failure()));
    QCOMPARE(reports(), before);
    QCOMPARE(stopAsked.load(), answer == QLatin1String("Escape"));
    // The question stands over the wizard, not at the screen's corner.
    if (answer != QLatin1String("Escape"))
        QVERIFY2(wizardArea.contains(boxCentre),
            qPrintable(QStringLiteral("the question's centre %1,%2 lies outside the wizard at "
                                      "%3,%4 %5x%6")
                           .arg(boxCentre.x())
                           .arg(boxCentre.y())
                           .arg(wizardArea.x())
                           .arg(wizardArea.y())
                           .arg(wizardArea.width())
                           .arg(wizardArea.height())));
}

VIGITRAX_X11_TEST_MAIN(tst_MergeThatMergesNothing)
#include "tst_MergeThatMergesNothing.moc"
