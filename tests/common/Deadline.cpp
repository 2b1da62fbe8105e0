// Deadline: the watch that ends a test stuck past its limit.
#include "Deadline.h"

#include <QFileInfo>
#include <QTest>

#include <cstdio>
#include <cstdlib>

Deadline::Deadline(const QString& what, std::chrono::seconds limit)
{
    // Taken now, on the test's thread: the watcher reads nothing of the test.
    const QByteArray program
        = QFileInfo(QString::fromLocal8Bit(QTest::currentAppName())).fileName().toLocal8Bit();
    const QByteArray function
        = program + "::" + (QTest::currentTestFunction() ? QTest::currentTestFunction() : "");
    const QByteArray row = QTest::currentDataTag() ? QTest::currentDataTag() : "";
    const QByteArray told = what.toLocal8Bit();
    watcher = std::thread([this, function, row, told, limit] {
        std::unique_lock<std::mutex> lock(mutex);
        if (ended.wait_for(lock, limit, [this] { return done; }))
            return;
        std::fprintf(stderr, "FAIL!  : %s(%s) waited %lld s for %s, and stopped waiting.\n",
            function.constData(), row.constData(), static_cast<long long>(limit.count()),
            told.constData());
        std::fflush(stderr);
        std::fflush(stdout);
        std::_Exit(EXIT_FAILURE);
    });
}

Deadline::~Deadline()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_all();
    watcher.join();
}
