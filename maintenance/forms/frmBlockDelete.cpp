// frmBlockDelete: the block delete window.
#include "maintenance/forms/frmBlockDelete.h"

#include "app/StringUtils.h"
#include "app/TypedDate.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "app/forms/frmStatus.h"
#include "maintenance/forms/TwipsLayout.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/FilteredReports.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudyTransaction.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDBWrapper.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

const QString Caption = QStringLiteral("Delete Database Records");
const QString Counting = QStringLiteral("Counting the records selected for deletion...");
int countDelay = 400;
// Records of the report index counted between two turns of the window's
// events: a few milliseconds.
constexpr int CountPiece = 8192;

// "1 record", "39 records".
[[nodiscard]] QString records(qint32 n)
{
    return StringUtils::Counted(n, QStringLiteral("record"), QStringLiteral("records"));
}

} // namespace

void frmBlockDelete::setCountDelay(int milliseconds)
{
    countDelay = milliseconds;
}

frmBlockDelete::frmBlockDelete(QWidget* parent)
    : RecordFilterWindow(
        Kind::BlockDelete, QStringLiteral("DeleteRecords"), HelpTopic::DeleteRecords, parent)
{
    setObjectName(QStringLiteral("frmBlockDelete"));
    setWindowTitle(Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(Twips::toPixels(6495, 4980));

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    lblDeleteCount = new QLabel(QStringLiteral("no records selected for deletion"), this);
    lblDeleteCount->setObjectName(QStringLiteral("lblDeleteCount"));
    // A large count does not fit one line between the buttons in every font: it
    // wraps onto a second line instead of running under the Help button.
    lblDeleteCount->setWordWrap(true);
    lblDeleteCount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QPushButton* b : {cmdCancel, cmdDelete})
        b->setAutoDefault(false);
    TwipsLayout::place(cmdCancel, 120, 4500, 975, 345);
    TwipsLayout::place(cmdDelete, 1200, 4500, 975, 345);
    TwipsLayout::place(lblDeleteCount, 2280, 4432, 3075, 480);
    TwipsLayout::place(cmdHelp, 5400, 4500, 975, 345);
    setButtonRow({cmdCancel, cmdDelete, cmdHelp}, {lblDeleteCount});

    countTimer = new QTimer(this);
    countTimer->setSingleShot(true);
    connect(countTimer, &QTimer::timeout, this, &frmBlockDelete::startCount);
    pieceTimer = new QTimer(this);
    pieceTimer->setSingleShot(true);
    connect(pieceTimer, &QTimer::timeout, this, &frmBlockDelete::countPiece);
    leaveButton = cmdCancel;
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDelete, &QPushButton::clicked, this, &frmBlockDelete::DeleteSelectedRecords);
}

frmBlockDelete::~frmBlockDelete() = default;

void frmBlockDelete::filterChanged()
{
    if (!myDB)
        return;
    // The count shown is no longer the filter's: the label says a new one is
    // coming from the moment the filter changes, however long it takes.
    stopCount();
    lblDeleteCount->setText(Counting);
    countTimer->start(countDelay);
}

void frmBlockDelete::stopCount()
{
    countTimer->stop();
    pieceTimer->stop();
    counting.reset();
}

void frmBlockDelete::startCount()
{
    stopCount();
    clsDB32API* db = myDB ? myDB->clsMyDB() : nullptr;
    // What the window tells without counting (no study, one no longer at its
    // path, a refused date) is told at once.
    if (!db || !db->hasOpenStudy() || !db->StillAtItsPath() || holdsRefusedDate()) {
        RefreshDeleteCount();
        return;
    }
    try {
        counting = db->FilteredRecords(currentFilter());
        countingOn = SqliteStatement::handleOf(db->connection());
    } catch (const DatabaseError& e) {
        StudyWriteFailure::Show(e, db);
        return;
    }
    lblDeleteCount->setText(Counting);
    pieceTimer->start(0);
}

void frmBlockDelete::countPiece()
{
    clsDB32API* db = myDB ? myDB->clsMyDB() : nullptr;
    try {
        // The study closed or opened again meanwhile: its count starts over.
        if (!counting || !db || !db->hasOpenStudy()
            || SqliteStatement::handleOf(db->connection()) != countingOn) {
            startCount();
            return;
        }
        if (!counting->countSome(CountPiece)) {
            pieceTimer->start(0);
            return;
        }
    } catch (const DatabaseError& e) {
        stopCount();
        StudyWriteFailure::Show(e, db);
        return;
    }
    DeletionCount = qint32(counting->counted());
    counting.reset();
    showCount();
}

void frmBlockDelete::optionLaidOut()
{
    // Two lines' room, centred on the row of buttons.
    QRectF r = TwipsLayout::of(lblDeleteCount);
    r.moveTop(TwipsLayout::of(cmdHelp).center().y() - r.height() / 2);
    TwipsLayout::place(lblDeleteCount, r);
    filterChanged();
}

bool frmBlockDelete::count(const RecordFilter& filter, qint32& result)
{
    clsDB32API* db = myDB ? myDB->clsMyDB() : nullptr;
    result = 0;
    if (!db)
        return true;
    try {
        // Counting: only a deletion told to a progress can be stopped and answer false.
        (void)db->DeleteRecords(filter, result, false);
        return true;
    } catch (const DatabaseError& e) {
        StudyWriteFailure::Show(e, myDB ? myDB->clsMyDB() : nullptr);
        return false;
    }
}

void frmBlockDelete::RefreshDeleteCount()
{
    stopCount();
    if (!myDB)
        return;
    // A study whose file was replaced or moved away while it was open takes
    // no deletion (Delete refuses it, saying so): its count names that cause,
    // not records of the study as it was.
    if (const clsDB32API* db = myDB->clsMyDB(); db && db->hasOpenStudy() && !db->StillAtItsPath()) {
        DeletionCount = 0;
        lblDeleteCount->setText(QStringLiteral("Nothing can be deleted: ")
            + StudyWriteFailure::MovedBriefly(db->SiteAsRead().filename) + QLatin1Char('.'));
        return;
    }
    // A date the window refuses selects nothing: Delete would delete nothing.
    if (holdsRefusedDate())
        DeletionCount = 0;
    else
        (void)count(currentFilter(), DeletionCount); // a failure is told and counts 0
    showCount();
}

void frmBlockDelete::showCount()
{
    lblDeleteCount->setText(DeletionCount < 1
            ? QStringLiteral("no records selected for deletion")
            : records(DeletionCount) + QStringLiteral(" selected for deletion"));
}

void frmBlockDelete::DeleteSelectedRecords()
{
    const QScopedValueRollback<bool> deleting(working, true);
    RecordFilter filter;
    if (!checkedFilter(filter))
        return;
    // The question names the records the filter takes now, whatever the label
    // showed, and exactly those are deleted: of the study at its path, not of
    // one whose file was replaced or moved away since it was opened.
    stopCount();
    try {
        if (clsDB32API* db = myDB ? myDB->clsMyDB() : nullptr)
            db->RefuseIfNotAtItsPath(
                QStringLiteral("delete records from"), QStringLiteral("Nothing was deleted."));
    } catch (const DatabaseError& e) {
        StudyWriteFailure::Show(e, myDB ? myDB->clsMyDB() : nullptr);
        return;
    }
    qint32 confirmed = 0;
    if (!count(filter, confirmed))
        return;
    DeletionCount = confirmed;
    if (confirmed <= 0) {
        RefreshDeleteCount();
        Prompt::show({Caption, QStringLiteral("There are no records selected for deletion."),
            Prompt::Icon::Information, Prompt::Buttons::Ok});
        return;
    }
    if (Prompt::show({Caption,
            QStringLiteral("Permanently delete ") + records(confirmed)
                + QStringLiteral(" from the database?"),
            Prompt::Icon::Exclamation, Prompt::Buttons::YesNo, 2})
        != Prompt::Yes)
        return;

    frmStatus* status = frmStatus::instance();
    status->AskKeepOnCancel = false;
    HelpService::setContext(status, HelpTopic::DeleteRecords);
    status->ShowStatus(true, QStringLiteral("Deleting records... "));
    int cancelled = 0;
    status->InfoMessage(QStringLiteral("Deleting records.  Please stand by..."), cancelled);
    qint32 deleted = 0;
    try {
        clsDB32API* db = myDB->clsMyDB();
        if (!db)
            throw DatabaseError(QStringLiteral("No study is open."));
        StudyTransaction transaction(*db);
        // The gauge moves from the start; Cancel undoes the whole deletion.
        bool stopped = db->DeleteRecords(filter, deleted, true, [&](double done) {
            status->PercentComplete(done, cancelled);
            return cancelled == 0;
        });
        // What is left is saving the deletion, which takes seconds in a large
        // study and cannot be stopped: a Cancel pressed until then still
        // undoes it all.
        if (!stopped) {
            status->ProgressMessage(QStringLiteral("Saving the deletion to the study"), cancelled);
            stopped = cancelled != 0;
        }
        if (stopped) {
            // Undone whole: the gauge shows what the study lost, nothing, not
            // how far the deletion had come.
            status->PercentComplete(0, cancelled);
            status->AlertMessage(
                QStringLiteral("Deletion cancelled.  Nothing was deleted."), cancelled);
            status->HideStatus();
            RefreshDeleteCount();
            return;
        }
        if (deleted != confirmed)
            throw DatabaseError(QStringLiteral("The study changed while you were asked: ")
                + StringUtils::GroupedCount(deleted) + QStringLiteral(" records in place of ")
                + StringUtils::GroupedCount(confirmed) + QStringLiteral(". Nothing was deleted."));
        // The window's events run while it is saved, and a Cancel is told
        // that it came too late.
        status->CancelTooLate(QStringLiteral("Cancel came too late: the records were deleted, "
                                             "and the deletion is being saved to the study."),
            cancelled);
        transaction.commit([&] {
            int ignored = 0;
            status->HeartBeat(ignored);
        });
    } catch (const DatabaseError& e) {
        // Ended as a failure: the window says that nothing was deleted, its
        // gauge empty, and waits for Close, never counting down as after a
        // deletion.
        status->PercentComplete(0, cancelled);
        status->AlertMessage(QStringLiteral("Nothing was deleted."), cancelled);
        StudyWriteFailure::Show(e, myDB ? myDB->clsMyDB() : nullptr);
        status->HideStatus();
        RefreshDeleteCount();
        return;
    }
    status->PercentComplete(1, cancelled);
    const QDateTime now = QDateTime::currentDateTime();
    status->InfoMessage(QStringLiteral("Done.  ") + records(deleted)
            + (deleted == 1 ? QStringLiteral(" has") : QStringLiteral(" have"))
            + QStringLiteral(" been deleted from database at ") + StringUtils::ClockTime(now.time())
            + QStringLiteral(" on ") + TypedDate::ShortText(now.date()) + QLatin1Char('.'),
        cancelled);
    RefreshDeleteCount();
    cmdCancel->setText(QStringLiteral("&Close"));
    status->HideStatus();
}
