// FifoWatchdog: lets a wait on a FIFO end after a while.
#include "FifoWatchdog.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

FifoWatchdog::FifoWatchdog(const QString& fifo)
    : watcher([this, path = QFile::encodeName(fifo)] {
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (!done && std::chrono::steady_clock::now() < until)
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
          while (!done) {
              waited = true;
              const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0)
                  ::close(fd);
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
      })
{
}

FifoWatchdog::~FifoWatchdog()
{
    finished();
}

bool FifoWatchdog::finished()
{
    done = true;
    if (watcher.joinable())
        watcher.join();
    return !waited;
}
