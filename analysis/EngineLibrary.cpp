// EngineLibrary: loading the engine libraries and calling their entry points.
#include "analysis/EngineLibrary.h"

#include "analysis/AnalysisError.h"

#include <QDir>
#include <QHash>
#include <QLibrary>

#include <cstdint>
#include <memory>

namespace EngineLibrary {

namespace {

using EntryPoint = void (*)(const char* folder, std::int32_t folderLength);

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
