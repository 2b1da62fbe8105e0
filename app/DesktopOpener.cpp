// DesktopOpener: a file handed to xdg-open, and its exit status watched.
#include "app/DesktopOpener.h"

#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace DesktopOpener {

namespace {

// xdg-open's status when no program or method opens the file.
constexpr int NoMethodStatus = 3;

int running = 0; // openers started and not yet ended

[[nodiscard]] Result resultOf(int status, QProcess::ExitStatus how)
{
    if (how == QProcess::CrashExit)
        return {Outcome::Failed, 0};
    if (status == 0)
        return {Outcome::Opened, 0};
    return {status == NoMethodStatus ? Outcome::NoProgram : Outcome::Failed, status};
}

} // namespace

void open(const QString& file, std::function<void(const Result&)> whenDone)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        whenDone({Outcome::NoProgram, 0});
        return;
    }
    // Not owned by any object: an opener that outlives the program (its viewer
    // still open) must not be killed when the program's objects go.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({file});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    auto done = std::make_shared<std::function<void(const Result&)>>(std::move(whenDone));
    QObject::connect(process, &QProcess::finished, process,
        [process, done](int status, QProcess::ExitStatus how) {
            process->deleteLater();
            --running;
            (*done)(resultOf(status, how));
        });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return; // a crash also ends in finished()
            process->deleteLater();
            --running;
            (*done)({Outcome::Failed, 0});
        });
    ++running;
    process->start();
}

int pending()
{
    return running;
}

} // namespace DesktopOpener
