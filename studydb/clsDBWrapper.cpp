// clsDBWrapper: owner of the open study, event relay and database menu commands.
#include "clsDBWrapper.h"

#include "AppGlobals.h"
#include "FileDialogs.h"
#include "FileUtils.h"
#include "INISettings.h"
#include "StudyLock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QHash<int, clsDBWrapper::WindowOpener>& openers()
{
    static QHash<int, clsDBWrapper::WindowOpener> table;
    return table;
}

clsDBWrapper::DetailsDialog& detailsDialog()
{
    static clsDBWrapper::DetailsDialog dialog;
    return dialog;
}

int key(clsDBWrapper::Window window)
{
    return static_cast<int>(window);
}

// Help topic of the study-information dialog.
constexpr int StudyInformationHelp = 11800;

// The files SQLite may keep beside a database; a leftover one would be
// replayed onto whatever file takes the database's name.
const char* const SideFileSuffixes[] = {"-journal", "-wal", "-shm"};

void removeSideFiles(const QString& path)
{
    for (const char* suffix : SideFileSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

// A name beside `path` that no file has: the new study is built there.
QString buildingName(const QString& path)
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
    return wrapper;
}

void clsDBWrapper::setWindowOpener(Window window, WindowOpener opener)
{
    if (opener)
        openers().insert(key(window), std::move(opener));
    else
        openers().remove(key(window));
}

bool clsDBWrapper::hasWindow(Window window)
{
    return openers().contains(key(window));
}

void clsDBWrapper::setDetailsDialog(DetailsDialog dialog)
{
    detailsDialog() = std::move(dialog);
}

bool clsDBWrapper::hasDetailsDialog()
{
    return bool(detailsDialog());
}

bool clsDBWrapper::available(const QString& command)
{
    static const QHash<QString, Window> windows = {
        {QStringLiteral("Merge Data"), Window::frmMergeWizard},
        {QStringLiteral("Edit Records"), Window::frmEditData},
        {QStringLiteral("Export Records"), Window::frmDataPrint},
        {QStringLiteral("Delete Records"), Window::frmBlockDelete},
        {QStringLiteral("Set Capitalization"), Window::frmCapitalizeAny},
        {QStringLiteral("Alias Adverse Events"), Window::frmAlias},
        {QStringLiteral("Alias Drugs"), Window::frmAlias},
        {QStringLiteral("Select Adverse Events"), Window::frmCons},
        {QStringLiteral("Select Background Drugs"), Window::frmWells},
        {QStringLiteral("Select Comparator Drugs"), Window::frmWells},
        {QStringLiteral("Select Intra-Drugs"), Window::frmWells},
    };
    if (command == QLatin1String("Study Information") || command == QLatin1String("New Study"))
        return hasDetailsDialog();
    const auto it = windows.constFind(command);
    return it != windows.constEnd() && hasWindow(*it);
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
    if (!db32)
        return;
    clsDB32API* db = db32.get();
    connect(db, &clsDB32API::ProgressMessage, this, &clsDBWrapper::ProgressMessage,
        Qt::DirectConnection);
    connect(db, &clsDB32API::AlertMessage, this, &clsDBWrapper::AlertMessage, Qt::DirectConnection);
    connect(db, &clsDB32API::InfoMessage, this, &clsDBWrapper::InfoMessage, Qt::DirectConnection);
    connect(db, &clsDB32API::PercentComplete, this, &clsDBWrapper::PercentComplete,
        Qt::DirectConnection);
}

void clsDBWrapper::HelpFile(const QString& NewFile)
{
    AppGlobals::SetHelpFile(NewFile);
}

void clsDBWrapper::ActivateWizard()
{
    emit wizardActivationRequested();
}

void clsDBWrapper::open(const WindowRequest& request)
{
    const auto it = openers().constFind(key(request.window));
    if (it == openers().constEnd())
        return;
    // A copy: the opener may register windows while it runs.
    const WindowOpener opener = *it;
    opener(*this, request);
}

void clsDBWrapper::mnuAliasConstituents_Click()
{
    open({Window::frmAlias, {}, {}, 0, false});
}
void clsDBWrapper::mnuAliasSamplePoints_Click()
{
    open({Window::frmAlias, {}, {}, 0, true});
}
void clsDBWrapper::mnuCapitalize_Click()
{
    open({Window::frmCapitalizeAny});
}
void clsDBWrapper::mnuDeleteDBRecords_Click()
{
    open({Window::frmBlockDelete});
}
void clsDBWrapper::mnuEditDatabase_Click()
{
    open({Window::frmEditData});
}
void clsDBWrapper::mnuPrintDatabase_Click()
{
    open({Window::frmDataPrint});
}
void clsDBWrapper::mnuSetAE_Click()
{
    open({Window::frmCons});
}

void clsDBWrapper::mnuSetBackgroundDrug_Click()
{
    open({Window::frmWells, QStringLiteral("B"), QStringLiteral("Select Background Drugs"), 12500});
}

void clsDBWrapper::mnuSetComparatorDrug_Click()
{
    open({Window::frmWells, QStringLiteral("C"), QStringLiteral("Select Comparator Drugs"), 12600});
}

void clsDBWrapper::mnuSetIntraDrug_Click()
{
    open({Window::frmWells, QStringLiteral("I"), QStringLiteral("Select Intra-Drugs"), 12700});
}

void clsDBWrapper::mnuMergeSampleData_Click()
{
    if (!hasWindow(Window::frmMergeWizard))
        return;
    MergeWizShowing = true;
    open({Window::frmMergeWizard});
    MergeWizShowing = false;
}

bool clsDBWrapper::mnuNewSite_Click()
{
    if (!db32 || !detailsDialog())
        return false;
    QString folder = INISettings::ReadINIValue(FileUtils::FileSection, FileUtils::FileOpenDirKey,
        QString(), INISettings::TypeWholeText, QString(), INISettings::UseStore)
                         .toString();
    if (folder.isEmpty())
        folder = AppGlobals::UserDataFolder();
    const QString path
        = FileUtils::ShowSaveFileDialog(QStringLiteral("Vigitrax Study"), QStringLiteral("VXS"),
            QStringLiteral("Untitled"), true, QStringLiteral("New"), QString(), folder)
              .trimmed();
    if (path.isEmpty())
        return false;

    const DetailsDialog dialog = detailsDialog();
    const std::optional<StudyDetails> details = dialog(StudyDetails {}, 0);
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

    // Built beside the chosen file and renamed over it once whole, so a failed
    // creation leaves an existing file as it was.
    const QString building = buildingName(path);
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
    // The replaced study's journal and backup belong to it, not to the new one.
    removeSideFiles(path);
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData())
        != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(building);
        throw DatabaseError(
            QStringLiteral("The new study could not be saved as %1: %2.").arg(path, reason));
    }
    FileUtils::DeleteFileIfExists(FileUtils::StripFileExtension(path) + QStringLiteral(".BSS"));
    db32->LoadSite(path);
    return true;
}

void clsDBWrapper::mnuDatabaseProperties_Click()
{
    if (!myDB || !detailsDialog())
        return;
    StudyDetails details;
    myDB->GetUserDBFields(details.name, details.author, details.comment);
    const DetailsDialog dialog = detailsDialog();
    const std::optional<StudyDetails> edited = dialog(details, StudyInformationHelp);
    if (edited)
        myDB->SaveUserDBFields(edited->name, edited->author, edited->comment);
}
