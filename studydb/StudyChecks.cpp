// StudyChecks: the usability and identity guards of the plot windows.
#include "studydb/StudyChecks.h"

#include "studydb/clsDBWrapper.h"
#include "studydb/clsSite.h"

namespace StudyChecks {

namespace {

// The help topic of the identity questions.
constexpr HelpTopic SiteHelpTopic = HelpTopic::StudyIdentity;

// Builds a warning with only an OK button. Every database-status message and the missing-study
// notice go through it, so they all look the same.
[[nodiscard]] Prompt::Message exclamation(const QString& title, const QString& text)
{
    return {title, text, Prompt::Icon::Exclamation, Prompt::Buttons::Ok, 1};
}

[[nodiscard]] Prompt::Message question(const QString& title, const QString& text)
{
    // No is the default: going on with a plot of another study is a choice.
    return {title, text, Prompt::Icon::Question, Prompt::Buttons::YesNo, 2,
        HelpTopics::number(SiteHelpTopic)};
}

} // namespace

// Turns a DBOK status into its message. Status 0 and any code not listed give no message, and
// callers read that as a usable study.
std::optional<Prompt::Message> DatabaseStatusMessage(
    qint16 status, qint32 number, const QString& text, const QString& purpose)
{
    switch (status) {
    case -1:
        return exclamation(QStringLiteral("Missing Database"),
            QStringLiteral("There is no database file present!  \r\nTo continue with %1 you will "
                           "need to open \r\na database file.")
                .arg(purpose));
    case -2:
        return exclamation(QStringLiteral("Locked Database"),
            QStringLiteral("The database is exclusively locked by another program.\r\nTo continue "
                           "with %1 you will need to release that program's lock on the database.")
                .arg(purpose));
    case -3:
        // The system's text is joined by concatenation rather than arg(), so a '%' inside that
        // text stays exactly as written.
        return exclamation(QStringLiteral("Database Error"),
            QStringLiteral("The database could not be opened.\r\nThe system reported error ")
                + QString::number(number) + QStringLiteral(" (") + text
                + QStringLiteral(")\r\nTo continue with ") + purpose
                + QStringLiteral(" you will need to resolve this problem.\r\nPlease contact "
                                 "Arbelon Systems if you need assistance."));
    default:
        return std::nullopt;
    }
}

// Returns true when the caller must stop. A wrapper with no study stops the caller before DBOK is
// asked, so DBOK is only ever called on a study that exists.
bool CheckDatabaseOpen(clsDBWrapper& wrapper, const QString& purpose)
{
    clsDB32API* study = wrapper.clsMyDB();
    if (!study) {
        Prompt::show(exclamation(QStringLiteral("Missing Database"),
            QStringLiteral("There is no database currently open!  \r\nTo continue with %1 you "
                           "will need to open \r\na database file.")
                .arg(purpose)));
        return true;
    }
    qint16 status = 0;
    qint32 number = 0;
    QString text;
    study->DBOK(status, number, text);
    const std::optional<Prompt::Message> message
        = DatabaseStatusMessage(status, number, text, purpose);
    // No message means the status counts as usable, so the caller goes on.
    if (!message)
        return false;
    Prompt::show(*message);
    return true;
}

// Runs the same guard on the program's own wrapper.
bool CheckDatabaseOpen(const QString& purpose)
{
    return CheckDatabaseOpen(DBWrapper(), purpose);
}

bool CheckPlotSite(clsDBWrapper& wrapper, clsSite& plot, const QString& purpose)
{
    // Checked first because the next line dereferences clsMyDB(), which is non-null only once this
    // check has passed.
    if (CheckDatabaseOpen(wrapper, purpose))
        return true;
    const clsSite open = wrapper.clsMyDB()->Site();
    // A Compare result of 0 means the plot belongs to the open site, so the caller goes on without
    // any question.
    if (plot.Compare(open) == 0)
        return false;
    const Prompt::Answer goOn = Prompt::show(question(QStringLiteral("Site Mismatch"),
        QStringLiteral("The current plot is for the ") + plot.Name.trimmed()
            + QStringLiteral(" site, but the current Corvessa site is ") + open.Name
            + QStringLiteral(".\r\nIon selections and information from this plot's site may not "
                             "be correct for the current site. \r\nWould you like to continue "
                             "with ")
            + purpose + QStringLiteral(", ignoring discrepancies?")));
    // Declining stops the caller. Only a user who goes on is offered the attach question.
    if (goOn == Prompt::No)
        return true;
    const Prompt::Answer attach = Prompt::show(question(QStringLiteral("Attach to Site"),
        QStringLiteral("Would you like to attach this output to the ") + open.Name
            + QStringLiteral(" site from now on? ")));
    // Yes overwrites the plot's identity with the open site's. Either answer to this question lets
    // the caller go on.
    if (attach == Prompt::Yes)
        plot.copy(open);
    return false;
}

// Runs the same guard on the program's own wrapper.
bool CheckPlotSite(clsSite& plot, const QString& purpose)
{
    return CheckPlotSite(DBWrapper(), plot, purpose);
}

} // namespace StudyChecks
