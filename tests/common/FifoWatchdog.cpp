// FifoWatchdog: lets a wait on a FIFO end after a while.
#include "FifoWatchdog.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

FifoWatchdog::FifoWatchdog(const QString& fifo, std::chrono::milliseconds patience)
    : watcher([this, path = QFile::encodeName(fifo), patience] {
          const auto until = std::chrono::steady_clock::now() + patience;
          while (!done && std::chrono::steady_clock::now() < until)
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (done)
              return;
          waited = true;
          // A reading end held open until the test is done: a writer let go writes into it
          // (and is drained) instead of dying of SIGPIPE, so its test fails by name.
          const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          char drained[4096];
          while (!done) {
              // A writing end opened and closed: a reader let go meets the end of the file.
              const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (writer >= 0)
                  ::close(writer);
              while (reader >= 0 && ::read(reader, drained, sizeof drained) > 0) { }
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          if (reader >= 0)
              ::close(reader);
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
