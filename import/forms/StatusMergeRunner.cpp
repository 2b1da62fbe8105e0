// StatusMergeRunner: the merge's progress in the program's progress window.
#include "import/forms/StatusMergeRunner.h"

#include "app/forms/HelpService.h"
#include "app/forms/frmStatus.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>

#include <memory>

namespace {

// How often the window shows the read's progress and looks for a Cancel.
constexpr int ReadBeatMs = 50;

StatusMergeRunner::ReadGate& readGate()
{
    static StatusMergeRunner::ReadGate gate;
    return gate;
}

} // namespace

void StatusMergeRunner::setReadGate(ReadGate gate)
{
    readGate() = std::move(gate);
}

void StatusMergeRunner::ShowStatus(const QString& strTitle)
{
    frmStatus* status = frmStatus::instance();
    status->AskKeepOnCancel = true;
    // While it waits for the user at the end, F1 explains what it tells.
    HelpService::setContext(status, HelpTopic::MergeProgress);
    status->ShowStatus(true, strTitle);
}

bool StatusMergeRunner::ReadBeforeMerge(
    const MergeFileScan::Request& request, MergeFileScan::Result& result)
{
    if (!MergeFileScan::Needed(request) || !frmStatus::isLoaded())
        return MergeRunner::ReadBeforeMerge(request, result);
    frmStatus* status = frmStatus::instance();
    // Nothing is stored yet: a Cancel now merges nothing, with no question.
    status->AskKeepOnCancel = false;
    int cancel = 0;
    status->ProgressMessage(
        QStringLiteral("Reading ") + request.path + QStringLiteral(" before merging"), cancel);
    status->PercentComplete(0.0, cancel);

    // The read runs beside the window's thread, which shows its progress and
    // passes a Cancel on to it.
    auto progress = std::make_shared<MergeFileScan::Progress>();
    auto read = std::make_shared<MergeFileScan::Result>();
    bool whole = false;
    progress->stop = cancel != 0;
    std::unique_ptr<QThread> reader(
        QThread::create([request, progress, read, &whole, gate = readGate()] {
            if (gate)
                gate(progress->stop);
            try {
                whole = MergeFileScan::Run(request, *read, *progress);
            } catch (const std::exception&) {
                // Nothing found is nothing asked; the merge tells what it meets.
                *read = MergeFileScan::Result();
                whole = !progress->stop;
            }
        }));
    reader->start();
    while (!reader->wait(QDeadlineTimer(ReadBeatMs))) {
        const qint64 total = progress->total.load(std::memory_order_relaxed);
        const qint64 done = progress->read.load(std::memory_order_relaxed);
        if (frmStatus::isLoaded())
            frmStatus::instance()->PercentComplete(
                total > 0 ? double(done) / double(total) : 0.0, cancel);
        else
            cancel = -1; // the window was closed from outside
        if (cancel != 0)
            progress->stop = true;
    }
    // A Cancel pressed as the read ended is a Cancel of the read too.
    if (whole && frmStatus::isLoaded()) {
        frmStatus::instance()->PercentComplete(1.0, cancel);
        whole = cancel == 0;
    }
    if (frmStatus::isLoaded())
        frmStatus::instance()->AskKeepOnCancel = true;
    result = std::move(*read);
    return whole && cancel == 0;
}

void StatusMergeRunner::TellNothingMerged(const QString& why)
{
    if (!frmStatus::isLoaded())
        return;
    frmStatus* status = frmStatus::instance();
    status->CloseAtOnce = true;
    int cancel = 0;
    status->InfoMessage(why, cancel);
}

void StatusMergeRunner::HideStatus()
{
    if (frmStatus::isLoaded())
        frmStatus::instance()->HideStatus();
}
