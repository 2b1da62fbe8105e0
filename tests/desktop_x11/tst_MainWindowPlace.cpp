// The main window's place over several starts on a real desktop: a program
// started with a study stands beside its stored place every time, and the
// stored place stays what it was; the window manager's frame never makes it
// creep.
#include "DesktopPatience.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/frmMain.h"
#include "studydb/clsDBWrapper.h"
#include "wiring/ProgramWiring.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QString storedPlace()
{
    return INISettings::ReadINIValue(QStringLiteral("Vigitrax"), QStringLiteral("Position"),
        QString(), INISettings::TypeWholeText)
        .toString();
}

} // namespace

class tst_MainWindowPlace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aStudyStartStandsAtTheSamePlaceEveryTime();
};

void tst_MainWindowPlace::initTestCase()
{
    TestEnvironment::init();
    // The settings store is named after the help file, as once start-up has run.
    ProgramState::Current().helpFile = QStringLiteral("/opt/vigitrax/help/Vigitrax.html");
}

void tst_MainWindowPlace::aStudyStartStandsAtTheSamePlaceEveryTime()
{
    QTemporaryDir dir;
    const QString study = dir.filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);
    const QString home = QStringLiteral("1500,1500,9000,7500");
    INISettings::SaveINISetting(QStringLiteral("Vigitrax"), QStringLiteral("Position"), home);
    // 1500 twips from the screen's corner, and a started study's 500 beside.
    const QPoint beside(133, 133);

    for (int start = 1; start <= 3; ++start) {
        auto window = MainTravenor::Main({{QStringLiteral("vigitrax"), study}, false},
            [](frmMain& w) { ProgramWiring::Install(w); });
        QVERIFY(window);
        QVERIFY(DBWrapper().clsMyDB());
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), DesktopPatience::ms()));
        // Framed by the window manager: the client area lies inside the frame.
        DESKTOP_TRY_VERIFY(window->geometry().topLeft() != window->pos(),
            QStringLiteral("the window manager's frame around the main window"));
        DESKTOP_TRY_COMPARE(window->pos(), beside, QStringLiteral("the main window in its place"));
        auto* saver = window->findChild<QTimer*>(QStringLiteral("positionSaver"));
        QVERIFY(saver);
        DESKTOP_TRY_VERIFY(!saver->isActive(), QStringLiteral("the place's saver to have run"));
        QCOMPARE(window->pos(), beside);
        QCOMPARE(storedPlace(), home);
        window->close();
        QCOMPARE(storedPlace(), home);
        window.reset();
        DBWrapper().setClsDB32(nullptr);
        DESKTOP_TRY_VERIFY(QApplication::topLevelWidgets().isEmpty(),
            QStringLiteral("every window to have closed"));
    }
}

VIGITRAX_X11_TEST_MAIN(tst_MainWindowPlace)
#include "tst_MainWindowPlace.moc"
