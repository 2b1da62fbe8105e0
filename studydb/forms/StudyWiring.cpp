// StudyWiring: the main window's study commands, caption and recent files.
#include "studydb/forms/StudyWiring.h"

#include "app/clsMRU.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/KeysReturn.h"
#include "app/forms/clsMRU_Menu.h"
#include "app/forms/frmMain.h"
#include "app/forms/frmStatus.h"
#include "studydb/ReportIndex.h"
#include "studydb/StudyOpener.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/frmNewSite.h"
#include "studydb/merge/InterruptedMerges.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

#include <memory>

namespace {

// What lives as long as the wired main window, destroyed in reverse order:
// the opener before the list it writes to.
struct Session : QObject {
    std::unique_ptr<clsMRU> mru = std::make_unique<clsMRU>();
    std::unique_ptr<StudyOpener> opener = std::make_unique<StudyOpener>(DBWrapper(), *mru);
    ~Session() override
    {
        opener.reset();
        mru.reset();
    }
};

QPointer<Session> session;

[[nodiscard]] std::optional<clsDBWrapper::StudyDetails> askDetails(
    const clsDBWrapper::StudyDetails& initial, HelpTopic helpContext)
{
    // Over the window the user works in; right after a file dialog closed
    // (New Study) none may be active yet, and the main window is the one.
    QWidget* over = QApplication::activeWindow();
    if (!over || !over->isVisible())
        over = FormManipulation::MainWindow();
    frmNewSite dialog(over);
    dialog.txtSiteName->setText(initial.name);
    dialog.txtAuthor->setText(initial.author);
    dialog.txtComment->setPlainText(initial.comment);
    const HelpTopic topic
        = helpContext != HelpTopic::None ? helpContext : frmNewSite::HelpContextID;
    HelpService::setContext(&dialog, topic);
    QObject::connect(&dialog, &frmNewSite::helpRequested, &dialog,
        [topic](int) { HelpService::showTopic(topic); });
    FormManipulation::CenterFormOver(&dialog, over);
    dialog.exec();
    if (!dialog.OKPressed)
        return std::nullopt;
    return clsDBWrapper::StudyDetails {
        dialog.txtSiteName->text(), dialog.txtAuthor->text(), dialog.txtComment->toPlainText()};
}

// The progress window shows the database object's events only while an
// operation has it loaded; otherwise they are dropped.
template <typename Value, typename Member>
void relay(const Value& value, qint16& bCancelled, Member member)
{
    if (!frmStatus::isLoaded())
        return;
    int code = bCancelled;
    (frmStatus::instance()->*member)(value, code);
    bCancelled = qint16(code);
}

void showRecentList(frmMain& window, const clsMRU& mru)
{
    clsMRU_Menu::SetMenuForMRU(mru, &window);
    if (QAction* separator = window.findChild<QAction*>(QStringLiteral("mnuSep10")))
        separator->setVisible(mru.Count() >= 1);
}

} // namespace

namespace StudyWiring {

void installWindows()
{
    if (!clsDBWrapper::hasDetailsDialog())
        clsDBWrapper::setDetailsDialog(askDetails);
    static bool relayed = false;
    if (relayed)
        return;
    relayed = true;
    // The report index built at opening is seen in the progress window; the
    // relay below brings it the study's progress.
    ReportIndex::SetProgressWindow({[](const QString& title) {
                                        frmStatus* status = frmStatus::instance();
                                        status->AskKeepOnCancel = false;
                                        HelpService::setContext(status, HelpTopic::OpenStudy);
                                        status->ShowStatus(false, title);
                                    },
        [] {
            if (frmStatus::isLoaded())
                frmStatus::instance()->HideStatus();
        }});
    clsDBWrapper& wrapper = DBWrapper();
    QObject::connect(&wrapper, &clsDBWrapper::ProgressMessage,
        [](const QString& text, qint16& code) { relay(text, code, &frmStatus::ProgressMessage); });
    QObject::connect(&wrapper, &clsDBWrapper::AlertMessage,
        [](const QString& text, qint16& code) { relay(text, code, &frmStatus::AlertMessage); });
    QObject::connect(&wrapper, &clsDBWrapper::InfoMessage,
        [](const QString& text, qint16& code) { relay(text, code, &frmStatus::InfoMessage); });
    QObject::connect(&wrapper, &clsDBWrapper::PercentComplete, [](float fraction, qint16& code) {
        relay(double(fraction), code, &frmStatus::PercentComplete);
    });
    QObject::connect(&wrapper, &clsDBWrapper::CancelTooLate,
        [](const QString& text, qint16& code) { relay(text, code, &frmStatus::CancelTooLate); });
    // The look at an interrupted merge's file and the removal of its records
    // at an opening are seen in the progress window, whose Cancel stops them;
    // the look goes at once, its question coming next.
    InterruptedMerges::setProgressWindow({[](const QString& title) {
                                              frmStatus* status = frmStatus::instance();
                                              status->AskKeepOnCancel = false;
                                              status->ShowStatus(true, title);
                                          },
        [] {
            if (frmStatus::isLoaded())
                frmStatus::instance()->HideStatus();
        },
        [] {
            if (!frmStatus::isLoaded())
                return;
            frmStatus::instance()->CloseAtOnce = true;
            frmStatus::instance()->HideStatus();
        }});
    QObject::connect(&wrapper, &clsDBWrapper::wizardActivationRequested, [] {
        KeysReturn::bringForward(FormManipulation::FindForm(QStringLiteral("frmMergeWizard")));
    });
}

void install(frmMain& window)
{
    installWindows();
    delete session;
    session = new Session;
    session->setParent(&window);
    Session* s = session;
    StudyOpener* opener = s->opener.get();
    clsDBWrapper& wrapper = DBWrapper();

    using Command = frmMain::Command;
    window.setStudyOpener(
        [opener](const QString& file, int position) { opener->OpenTravenorSite(file, position); });
    window.setRecentList(s->mru.get());
    window.setCommand(Command::NewStudy, [opener] { opener->mnuNewTravenorSite_Click(); });
    window.setCommand(Command::OpenStudy, [opener] { opener->mnuOpenTravenorSite_Click(); });
    window.setCommand(Command::Closing, [s] {
        s->opener->CloseStudy();
        s->mru->Save();
    });
    window.setCommand(
        Command::DatabaseProperties, [&wrapper] { wrapper.mnuDatabaseProperties_Click(); });
    // The opener's long steps (the copy of a study whose file went while it
    // was open, as it closes) show the progress window, modal to the whole
    // program, without Cancel: what is copied is the session's work.
    opener->setProgressWindow([](const QString& title) {
        if (title.isEmpty()) {
            if (frmStatus::isLoaded())
                frmStatus::instance()->close();
            return;
        }
        frmStatus* status = frmStatus::instance();
        HelpService::setContext(status, HelpTopic::StudyBackup);
        status->setWindowModality(Qt::ApplicationModal);
        status->ShowStatus(false, title);
    });

    window.setStudyAccess({
        [] { return DBWrapper().clsMyDB() != nullptr; },
        [] {
            // The name as last read (at opening, and again after Study
            // Information saved a new one): showing it reads nothing, so a
            // study that can no longer be read is not read again for it.
            const clsDB32API* db = DBWrapper().clsMyDB();
            return db ? db->SiteAsRead().Name : QString();
        },
        [] {
            return DBWrapper().clsMyDB() ? DBWrapper().clsMyDB()->SiteAsRead().filename : QString();
        },
        [](Command command) {
            const clsDB32API* db = DBWrapper().clsMyDB();
            return db && db->Supports(command);
        },
        [opener](bool fromStudy) { opener->RestoreFileOpenDir(fromStudy); },
    });

    QObject::connect(opener, &StudyOpener::studyChanged, &window, [&window] {
        window.refreshCaption();
        window.SetDatabaseMenu(&window);
    });
    QObject::connect(opener, &StudyOpener::recentListChanged, &window,
        [&window, s] { showRecentList(window, *s->mru); });
    QObject::connect(opener, &StudyOpener::handedOver, &window, &frmMain::studyHandedOver);
    QObject::connect(opener, &StudyOpener::raiseRequested, &window, [&window] {
        FormManipulation::RestoreIfMinimized(&window);
        window.show();
        KeysReturn::bringForward(&window);
    });
    QObject::connect(window.fileMenu(), &QMenu::triggered, opener, [opener](QAction* action) {
        if (action->objectName() == QLatin1String("mnuMRU"))
            opener->mnuMRU_Click(action->property("Index").toInt());
    });
    showRecentList(window, *s->mru);
}

StudyOpener* Opener()
{
    return session ? session->opener.get() : nullptr;
}

clsMRU* MRU()
{
    return session ? session->mru.get() : nullptr;
}

} // namespace StudyWiring
