// EngineLibrary: loading the engine libraries and calling their entry points.
#include "analysis/EngineLibrary.h"

#include "analysis/AnalysisError.h"
#include "platform/StudyFileGuard.h"

#include <QDir>
#include <QHash>
#include <QLibrary>

#include <cstdint>
#include <memory>
#include <sys/stat.h>

namespace EngineLibrary {

namespace {

using EntryPoint = void (*)(const char* folder, std::int32_t folderLength);

// The engines' outputs go through the program's write guard: never into the
// open study's file, by whatever name the run's folder holds it.
[[nodiscard]] const char* refusedByGuard(unsigned long long device, unsigned long long inode)
{
    struct stat file { };
    file.st_dev = dev_t(device);
    file.st_ino = ino_t(inode);
    thread_local QByteArray study;
    study = StudyFileGuard::StudyOf(file).toUtf8();
    return study.isEmpty() ? nullptr : study.constData();
}

// The libraries loaded so far, by path; never unloaded, as the engines keep
// no state that a later run could trip over and a reload would cost each run.
QHash<QString, std::shared_ptr<QLibrary>>& Loaded()
{
    static QHash<QString, std::shared_ptr<QLibrary>> libraries;
    return libraries;
}

} // namespace

void Call(const QString& programFolder, const QString& libraryName, const char* entryName,
    const QString& folder)
{
    const QString libraryPath = QDir(programFolder).filePath(libraryName);
    std::shared_ptr<QLibrary>& library = Loaded()[libraryPath];
    if (!library)
        library = std::make_shared<QLibrary>(libraryPath);
    if (!library->isLoaded() && !library->load())
        throw AnalysisError(QStringLiteral("The analysis engine %1 could not be loaded: %2")
                                .arg(libraryName, library->errorString()));
    const auto entry = reinterpret_cast<EntryPoint>(library->resolve(entryName));
    if (entry == nullptr)
        throw AnalysisError(QStringLiteral("The analysis engine %1 has no entry point %2.")
                                .arg(libraryName, QLatin1String(entryName)));
    using SetGuard = void (*)(const char* (*)(unsigned long long, unsigned long long));
    const auto setGuard = reinterpret_cast<SetGuard>(library->resolve("engineSetWriteGuard"));
    if (setGuard == nullptr)
        throw AnalysisError(
            QStringLiteral("The analysis engine %1 cannot keep its files off the open study.")
                .arg(libraryName));
    setGuard(&refusedByGuard);
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const QByteArray bytes = path.toUtf8();
    entry(bytes.constData(), std::int32_t(bytes.size()));
    // The entry returns nothing; the library keeps the outcome of the run beside it.
    using Outcome = const char* (*)();
    const auto outcome = reinterpret_cast<Outcome>(library->resolve("engineRunFailure"));
    if (outcome == nullptr)
        throw AnalysisError(
            QStringLiteral("The analysis engine %1 cannot tell whether its run succeeded.")
                .arg(libraryName));
    const char* failure = outcome();
    if (failure != nullptr && *failure != '\0')
        throw AnalysisError(QStringLiteral("The analysis engine %1 stopped: %2")
                                .arg(libraryName, QString::fromUtf8(failure)));
}

} // namespace EngineLibrary
