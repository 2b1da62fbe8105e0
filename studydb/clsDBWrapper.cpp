// clsDBWrapper: owner of the open study, event relay and database menu commands.
#include "studydb/clsDBWrapper.h"

#include "app/FileDialogs.h"
#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "platform/FileErrors.h"
#include "platform/FileLayer.h"
#include "platform/Prompt.h"
#include "platform/ReadableFile.h"
#include "platform/RegularFile.h"
#include "studydb/StudyLock.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/backup/StudyBackup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlField>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

clsDBWrapper::CommandWindows& commandWindows()
{
    static clsDBWrapper::CommandWindows windows;
    return windows;
}

clsDBWrapper::AliasWindows& aliasWindows()
{
    static clsDBWrapper::AliasWindows windows;
    return windows;
}

clsDBWrapper::DetailsDialog& detailsDialog()
{
    static clsDBWrapper::DetailsDialog dialog;
    return dialog;
}

// Help topic of the study-information dialog.
constexpr HelpTopic StudyInformationHelp = HelpTopic::StudyInformation;

// The files SQLite may keep beside a database; a leftover one would be
// replayed onto whatever file takes the database's name.
const char* const SideFileSuffixes[] = {"-journal", "-wal", "-shm"};

void removeSideFiles(const QString& path)
{
    for (const char* suffix : SideFileSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

// A name beside `path` that no file has: the new study is built there.
[[nodiscard]] QString buildingName(const QString& path)
{
    const QFileInfo target(path);
    for (;;) {
        const QString name = target.absolutePath() + QStringLiteral("/.") + target.fileName()
            + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(12)
            + QStringLiteral(".new");
        if (!QFileInfo::exists(name))
            return name;
    }
}

} // namespace

clsDBWrapper& DBWrapper()
{
    static clsDBWrapper wrapper;
    // A study still open when the program's main returns (its event loop
    // ended without the main window's close, as at a desktop logout) closes
    // as the application object goes. Left to the end of the process, it would
    // close after the lock list and the database driver it needs are gone.
    static const bool closedWithTheApplication = [] {
        qAddPostRoutine([] { DBWrapper().setClsDB32(nullptr); });
        return true;
    }();
    Q_UNUSED(closedWithTheApplication);
    return wrapper;
}

void clsDBWrapper::setCommandWindows(CommandWindows windows)
{
    commandWindows() = std::move(windows);
}

void clsDBWrapper::setDetailsDialog(DetailsDialog dialog)
{
    detailsDialog() = std::move(dialog);
}

void clsDBWrapper::setAliasWindows(AliasWindows windows)
{
    aliasWindows() = std::move(windows);
}

bool clsDBWrapper::hasDetailsDialog()
{
    return bool(detailsDialog());
}

bool clsDBWrapper::available(Command command)
{
    if (command == Command::DatabaseProperties || command == Command::NewStudy)
        return hasDetailsDialog();
    const CommandWindows& windows = commandWindows();
    return windows.has && windows.open && windows.has(command);
}

bool clsDBWrapper::available(const QString& command)
{
    const std::optional<Command> named = Commands::fromText(command);
    return named && available(*named);
}

clsDBWrapper::clsDBWrapper(QObject* parent) : QObject(parent)
{
}

clsDBWrapper::~clsDBWrapper()
{
    setClsDB32(nullptr);
}

void clsDBWrapper::setClsDB32(std::shared_ptr<clsDB32API> database)
{
    if (db32)
        disconnect(db32.get(), nullptr, this, nullptr);
    // Both references go before the new object comes, so the old study is
    // closed (and its lock released) first.
    myDB.reset();
    db32.reset();
    db32 = std::move(database);
    myDB = db32;
    if (!db32) {
        emit studyChanged();
        return;
    }
    clsDB32API* db = db32.get();
    connect(db, &clsDB32API::ProgressMessage, this, &clsDBWrapper::ProgressMessage,
        Qt::DirectConnection);
    connect(db, &clsDB32API::AlertMessage, this, &clsDBWrapper::AlertMessage, Qt::DirectConnection);
    connect(db, &clsDB32API::InfoMessage, this, &clsDBWrapper::InfoMessage, Qt::DirectConnection);
    connect(db, &clsDB32API::PercentComplete, this, &clsDBWrapper::PercentComplete,
        Qt::DirectConnection);
    connect(
        db, &clsDB32API::CancelTooLate, this, &clsDBWrapper::CancelTooLate, Qt::DirectConnection);
    connect(db, &clsDB32API::NewConstituent, this, &clsDBWrapper::clsDB32_NewConstituent,
        Qt::DirectConnection);
    connect(db, &clsDB32API::NewSamplePoint, this, &clsDBWrapper::clsDB32_NewSamplePoint,
        Qt::DirectConnection);
    emit studyChanged();
}

void clsDBWrapper::HelpFile(const QString& NewFile)
{
    ProgramState::Current().helpFile = NewFile;
}

void clsDBWrapper::ActivateWizard()
{
    emit wizardActivationRequested();
}

void clsDBWrapper::openWindow(Command command)
{
    if (command == Command::DatabaseProperties || command == Command::NewStudy
        || !available(command))
        return;
    // A copy: the window may change the registration while it shows.
    const auto open = commandWindows().open;
    const bool merge = command == Command::MergeSampleData;
    if (merge)
        MergeWizShowing = true;
    const auto shown = qScopeGuard([this, merge] {
        if (merge)
            MergeWizShowing = false;
    });
    open(command, *this);
}

void clsDBWrapper::mnuAliasConstituents_Click()
{
    openWindow(Command::AliasConstituents);
}
void clsDBWrapper::mnuAliasSamplePoints_Click()
{
    openWindow(Command::AliasSamplePoints);
}
void clsDBWrapper::mnuCapitalize_Click()
{
    openWindow(Command::Capitalize);
}
void clsDBWrapper::mnuDeleteDBRecords_Click()
{
    openWindow(Command::DeleteDBRecords);
}
void clsDBWrapper::mnuEditDatabase_Click()
{
    openWindow(Command::EditDatabase);
}
void clsDBWrapper::mnuPrintDatabase_Click()
{
    openWindow(Command::ExportDatabase);
}
void clsDBWrapper::mnuSetAE_Click()
{
    openWindow(Command::SelectAE);
}
void clsDBWrapper::mnuSetBackgroundDrug_Click()
{
    openWindow(Command::SelectBackgroundDrug);
}
void clsDBWrapper::mnuSetComparatorDrug_Click()
{
    openWindow(Command::SelectComparatorDrug);
}
void clsDBWrapper::mnuSetIntraDrug_Click()
{
    openWindow(Command::SelectIntraDrug);
}
void clsDBWrapper::mnuMergeSampleData_Click()
{
    openWindow(Command::MergeSampleData);
}

bool clsDBWrapper::mnuNewSite_Click()
{
    if (!db32 || !detailsDialog())
        return false;
    QString folder = INISettings::ReadINIValue(FileUtils::FileSection, FileUtils::FileOpenDirKey,
        QString(), INISettings::TypeWholeText, QString(), INISettings::UseStore)
                         .toString();
    if (folder.isEmpty())
        folder = ProgramState::Current().userDataFolder;
    const QString path = FileUtils::ShowSaveFileDialog(QStringLiteral("Vigitrax Study"),
        QStringLiteral("VXS"), QStringLiteral("Untitled"), true, QStringLiteral("New"), QString(),
        folder, HelpTopic::NewStudy)
                             .trimmed();
    if (path.isEmpty())
        return false;

    const DetailsDialog dialog = detailsDialog();
    const std::optional<StudyDetails> details = dialog(StudyDetails {}, HelpTopic::None);
    if (!details)
        return false;

    // A study open here or in another process must not be replaced under it.
    if (QFileInfo(path).isFile() && StudyLock::heldByAnyone(path)) {
        if (StudyLock::heldHere(path))
            throw DatabaseError(
                QStringLiteral("The study %1 is open in Vigitrax; close it before replacing it.")
                    .arg(path));
        throw DatabaseError(QStringLiteral(
            "The study file %1 is in use by another program; close it there before replacing it.")
                                .arg(path));
    }

    // Nothing that is no regular file (a FIFO, a device, a folder) is replaced by the study.
    if (const QString refusal = ReadableFile::Refusal(path); !refusal.isEmpty())
        throw DatabaseError(
            QStringLiteral("The new study could not be saved as %1: %2.").arg(path, refusal));
    // A link is replaced where it points, as every writer replaces it: the study is built
    // beside the file the link leads to and renamed over that file.
    const QString replaced = RegularFile::Replaced(path, NamedBy::User);
    // A folder that takes no new file is told as such, not by the name of the file the
    // study is built in and SQLite's words for its failure. ("create" is the test seam's
    // step for a new file, as SafeFile's.)
    const QString folderPath = QFileInfo(replaced).absolutePath();
    int unwritable = FileLayer::Injected("create", path);
    if (!unwritable && ::access(QFile::encodeName(folderPath).constData(), W_OK | X_OK) != 0)
        unwritable = errno;
    if (unwritable)
        throw DatabaseError(QStringLiteral("The folder %1 cannot be written: %2.")
                                .arg(folderPath, FileErrors::Text(unwritable)));
    // Built beside the chosen file and renamed over it once whole, so a failed
    // creation leaves an existing file as it was.
    const QString building = buildingName(replaced);
    try {
        db32->MakeVigitraxDatabase(
            building, 1.0f, details->name, details->author, details->comment);
    } catch (...) {
        QFile::remove(building);
        removeSideFiles(building);
        throw;
    }
    if (!QFileInfo(building).isFile())
        return false; // a handler of the creation alert cancelled it
    removeSideFiles(building);
    // The replaced study's journal and backup belong to it, not to the new one;
    // its backup is known as its own while it is still at the path.
    removeSideFiles(replaced);
    const QString replacedBackup = StudyBackup::OwnBackupOf(path);
    int refused = 0;
    if (!FileUtils::ReplaceFile(building, replaced, &refused)) {
        if (!refused)
            refused = EIO;
        const QString reason = FileErrors::Text(refused);
        QFile::remove(building);
        throw DatabaseError(
            QStringLiteral("The new study could not be saved as %1: %2.").arg(path, reason));
    }
    if (!replacedBackup.isEmpty())
        FileUtils::DeleteFileIfExists(replacedBackup);
    // The study was just put at path, where LoadSite finds it; one it cannot
    // open throws.
    (void)db32->LoadSite(path);
    return true;
}

void clsDBWrapper::mnuDatabaseProperties_Click()
{
    if (!myDB || !detailsDialog())
        return;
    StudyDetails details;
    if (!StudyReadFailure::Run(
            [&] { myDB->GetUserDBFields(details.name, details.author, details.comment); },
            myDB.get()))
        return;
    // A study that refuses the texts keeps its old ones, and the dialog comes
    // back with the user's, to try again or to cancel: the edit is not lost.
    const DetailsDialog dialog = detailsDialog();
    for (std::optional<StudyDetails> edited = dialog(details, StudyInformationHelp); edited;
         edited = dialog(*edited, StudyInformationHelp)) {
        try {
            myDB->SaveUserDBFields(edited->name, edited->author, edited->comment);
        } catch (const DatabaseError& failure) {
            StudyWriteFailure::Show(failure, myDB.get());
            continue;
        }
        // The save stands; a study that cannot be read back is told as such.
        (void)StudyReadFailure::Run([this] { myDB->Site(); }, myDB.get());
        return;
    }
}

// ---- aliasing prompts and the record picker ------------------------------------------

bool clsDBWrapper::ChooseAliasTarget(
    const QString& TableName, const QString& SourceName, qint32 SourceID, qint32& TargetID)
{
    if (!myDB)
        return false;
    // The earlier product's table names stand for the study's.
    const bool drug = TableName.compare(QLatin1String("SamplePoints"), Qt::CaseInsensitive) == 0
        || TableName.compare(QLatin1String("Drug"), Qt::CaseInsensitive) == 0;
    const auto targets
        = myDB->GetAliasTargets(drug ? QStringLiteral("Drug") : QStringLiteral("AE"), SourceID);
    if (targets.isEmpty()) {
        Prompt::information(QStringLiteral("Vigitrax"),
            QStringLiteral("There are no entries to alias ") + SourceName.trimmed()
                + QStringLiteral(" to! "));
        return false;
    }
    const auto choose = aliasWindows().chooseTarget;
    if (!choose)
        return false;
    const std::optional<qint32> chosen
        = choose(QStringLiteral("Select Alias for ") + SourceName.trimmed(), targets);
    if (!chosen)
        return false;
    TargetID = *chosen;
    return true;
}

void clsDBWrapper::newName(bool drug, const QString& name, qint32 id, bool& NoToAll)
{
    const auto ask = aliasWindows().askYesNoAll;
    if (!ask)
        return;
    const QString kind = drug ? QStringLiteral("drug") : QStringLiteral("adverse event");
    const int answer = ask(drug ? QStringLiteral("New Drug") : QStringLiteral("New Adverse Event"),
        QLatin1Char('\'') + name + QStringLiteral("' is a new ") + kind
            + QStringLiteral(".  Would you like to alias this now to an existing ") + kind
            + QLatin1Char('?'),
        !NoToAll);
    if (answer == Prompt::Abort) {
        NoToAll = true;
        return;
    }
    if (answer != Prompt::Yes)
        return;
    try {
        qint32 target = 0;
        if (!ChooseAliasTarget(
                drug ? QStringLiteral("Drug") : QStringLiteral("AE"), name, id, target))
            return;
        if (drug)
            myDB->AliasSamplePoint(id, target, false, false);
        else
            myDB->AliasConstituent(id, target, false, false);
    } catch (const DatabaseError& failure) {
        StudyWriteFailure::Show(failure, myDB.get());
    }
}

void clsDBWrapper::clsDB32_NewConstituent(
    const QString& strNewConstituentName, qint32 lngNewConstituentID, bool& NoToAll)
{
    newName(false, strNewConstituentName, lngNewConstituentID, NoToAll);
}

void clsDBWrapper::clsDB32_NewSamplePoint(
    const QString& strNewSamplePointName, qint32 lngNewSamplePointID, bool& NoToAll)
{
    newName(true, strNewSamplePointName, lngNewSamplePointID, NoToAll);
}

void clsDBWrapper::clsDB32_HandPickSamples(MemoryRecordset& rstSampleValues)
{
    constexpr HelpTopic PickerHelp = HelpTopic::RecordPicker;
    if (const auto pick = aliasWindows().pickRecords)
        pick(rstSampleValues, PickerHelp);
}

void clsDBWrapper::FixupIonFields(QSqlRecord& row, qint16 Valence, const QDateTime& now)
{
    for (int i = 0; i < row.count(); ++i) {
        const QSqlField field = row.field(i);
        if (!row.isNull(i) || field.requiredStatus() != QSqlField::Required)
            continue;
        switch (field.metaType().id()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            row.setValue(i, field.name() == QLatin1String("Valence") ? int(Valence) : 0);
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            row.setValue(i, 0.0);
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            row.setValue(i, now);
            break;
        case QMetaType::QString:
            row.setValue(i, QString(""));
            break;
        default:
            break;
        }
    }
}

void clsDBWrapper::FixupIonsFields(MemoryRecordset& rstIons, qint16 Valence, const QDateTime& now)
{
    for (QSqlRecord& row : rstIons.rows)
        FixupIonFields(row, Valence, now);
}
