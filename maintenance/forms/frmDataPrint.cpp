// frmDataPrint: the record export window.
#include "maintenance/forms/frmDataPrint.h"

#include "studydb/StudyOpener.h"

#include "app/FileDialogs.h"
#include "app/FileUtils.h"
#include "app/forms/HelpService.h"
#include "app/forms/Twips.h"
#include "app/forms/frmStatus.h"
#include "maintenance/RecordExport.h"
#include "maintenance/forms/TwipsLayout.h"
#include "platform/Prompt.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/clsDBWrapper.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <tuple>

namespace {

// The progress window as the export's progress.
class StatusProgress final : public RecordExportProgress {
public:
    explicit StatusProgress(frmStatus* status) : status(status) { }
    void InfoMessage(const QString& text, int& cancelled) override
    {
        status->InfoMessage(text, cancelled);
    }
    void ProgressMessage(const QString& text, int& cancelled) override
    {
        status->ProgressMessage(text, cancelled);
    }
    void AlertMessage(const QString& text, int& cancelled) override
    {
        status->AlertMessage(text, cancelled);
    }
    void PercentComplete(double fraction, int& cancelled) override
    {
        status->PercentComplete(fraction, cancelled);
    }
    void HeartBeat(int& cancelled) override { status->HeartBeat(cancelled); }

private:
    frmStatus* status;
};

} // namespace

frmDataPrint::frmDataPrint(QWidget* parent)
    : RecordFilterWindow(
        Kind::Export, QStringLiteral("DataExport"), HelpTopic::ExportRecords, parent)
{
    setObjectName(QStringLiteral("frmDataPrint"));
    setWindowTitle(QStringLiteral("Export Database Records"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(Twips::toPixels(6495, 5175));

    auto* fraOutputFormat = new QGroupBox(QStringLiteral("Output &Format"), this);
    fraOutputFormat->setObjectName(QStringLiteral("fraOutputFormat"));
    TwipsLayout::place(fraOutputFormat, 3300, 60, 3075, 1095);
    TwipsLayout::captionOnTopLine(fraOutputFormat);
    optOutputFormat = new QButtonGroup(this);
    optOutputFormat->setObjectName(QStringLiteral("optOutputFormat"));
    auto* fixed = new QRadioButton(QStringLiteral("Fixed width columns"), fraOutputFormat);
    fixed->setObjectName(QStringLiteral("optOutputFormat0"));
    auto* csv = new QRadioButton(QStringLiteral("CSV (spreadsheet import)"), fraOutputFormat);
    csv->setObjectName(QStringLiteral("optOutputFormat1"));
    // The captions take the width they need in the user's font, up to the
    // frame's edge.
    for (QRadioButton* option : {fixed, csv}) {
        const double needed = Twips::fromPixelsX(option->sizeHint().width());
        TwipsLayout::place(option, 300, option == fixed ? 360 : 660,
            qBound(2295.0, needed, 3075.0 - 300 - 60), 255);
    }
    optOutputFormat->addButton(fixed, 0);
    optOutputFormat->addButton(csv, 1);
    fixed->setChecked(true);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdExport = new QPushButton(QStringLiteral("E&xport"), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    for (QPushButton* b : {cmdClose, cmdExport})
        b->setAutoDefault(false);
    TwipsLayout::place(cmdClose, 2880, 4740, 1125, 345);
    TwipsLayout::place(cmdExport, 4080, 4740, 1125, 345);
    TwipsLayout::place(cmdHelp, 5280, 4740, 1125, 345);
    setButtonRow({cmdClose, cmdExport, cmdHelp});

    leaveButton = cmdClose;
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdExport, &QPushButton::clicked, this, [this] {
        {
            const QScopedValueRollback<bool> exporting(working, true);
            ExportRecords();
        }
        // The keys come back as the progress window goes (KeysReturn).
        setEnabled(true);
    });
}

void frmDataPrint::ExportRecords()
{
    if (lstCon->count() == 0 || lstWell->count() == 0)
        return;
    // "Select" with nothing selected would write the heading alone: the user
    // is told what is missing, in a message that waits to be read.
    for (const auto& [option, list, what] :
        {std::tuple {optCon, lstCon, QStringLiteral("adverse events")},
            std::tuple {optWell, lstWell, QStringLiteral("drugs")}}) {
        if (option->checkedId() != 1 || !list->selectedItems().isEmpty())
            continue;
        Prompt::show({windowTitle(),
            QStringLiteral("No %1 are selected, so there is nothing to export.\r\nSelect the %1 "
                           "to export in the list, or choose All %2.")
                .arg(what,
                    what == QLatin1String("drugs") ? QStringLiteral("Drugs")
                                                   : QStringLiteral("Adverse Events")),
            Prompt::Icon::Exclamation, Prompt::Buttons::Ok});
        list->setFocus();
        return;
    }
    RecordExportJob job;
    // A refused date is told while the window can still take the focus back
    // to its box; from here on the window waits for the export.
    if (!checkedFilter(job.filter))
        return;
    clsDB32API* db = myDB ? myDB->clsMyDB() : nullptr;
    if (!db)
        return;
    setEnabled(false);
    job.csv = optOutputFormat->checkedId() == 1;
    if (!StudyReadFailure::Run([&] { job.studyName = db->Site().Name; }, db))
        return;
    job.consideredAEs = consideredNames(false);
    job.consideredDrugs = consideredNames(true);

    QString defaultName = job.studyName;
    (void)FileUtils::StripIllegalFileChars(defaultName); // stripped in place
    // The dialog starts in the study's remembered folder, else in the
    // study's own folder (not in the program folder, the current one), and the
    // folder chosen becomes the study's.
    if (db)
        StudyOpener::StartDialogsInStudyFolder(*db);
    const QString kind
        = job.csv ? QStringLiteral("CSV Text") : QStringLiteral("Fixed width columns");
    QString typed;
    job.path = FileUtils::ShowSaveFileDialog(kind,
        job.csv ? QStringLiteral("CSV") : QStringLiteral("TXT"), defaultName, true,
        QStringLiteral("Save"),
        job.csv ? QStringLiteral("(*.csv)|*.csv|All Files (*.*)|*.*")
                : QStringLiteral("(*.txt)|*.txt|All Files (*.*)|*.*"),
        QString(), HelpTopic::None, &typed);
    if (job.path.trimmed().isEmpty())
        return;
    if (db)
        StudyOpener::CarryFileOpenDir(*db, false);

    frmStatus* status = frmStatus::instance();
    status->AskKeepOnCancel = false;
    HelpService::setContext(status, HelpTopic::ExportRecords);
    status->ShowStatus(true, QStringLiteral("Exporting records to ") + job.path);
    StatusProgress progress(status);
    // Every outcome, a failure too, is told to the user by the export itself.
    const RecordExportOutcome outcome = RecordExport::Run(*db, job, progress);
    // The dialog gives a name typed with another ending (a study's ".vxs") the
    // export's own: the file written has a name the user did not type, which
    // is said in a message that waits to be read.
    const bool inPlace = outcome.result == RecordExportOutcome::Result::Written
        || outcome.result == RecordExportOutcome::Result::Cancelled;
    if (inPlace && !typed.trimmed().isEmpty() && typed.trimmed() != job.path.trimmed()) {
        int ignored = 0;
        progress.AlertMessage(QStringLiteral("The records were written to %1, not to %2: a %3 "
                                             "export is a .%4 file.")
                                  .arg(job.path.trimmed(), typed.trimmed(), kind,
                                      QFileInfo(job.path.trimmed()).suffix()),
            ignored);
    }
    status->HideStatus();
}
