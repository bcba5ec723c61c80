// Outputs that are no files: a FIFO in a test's folder and a pseudo-terminal of the
// test's own, each drained by a thread while the program writes, so that the writer
// never waits on a full buffer and the test gets everything that arrived. Neither
// touches a device node of the machine.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

class cStreamTarget {
public:
  cStreamTarget(const cStreamTarget&) = delete;
  cStreamTarget& operator=(const cStreamTarget&) = delete;
  ~cStreamTarget() { Finish(); }

  // A FIFO made at the path; false when it could not be made.
  static bool MakeFifo(cStreamTarget& target, const QString& path)
  {
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
      return false;
    // Opened without waiting for a writer: the program's open finds a reader, and the
    // reader sees an end of the data only once the test says the run is over.
    target.readFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    target.name = path;
    return target.Start();
  }

  // A new pseudo-terminal without line discipline (bytes pass as written); its name is
  // the terminal's device that a program writes to.
  static bool MakeTerminal(cStreamTarget& target)
  {
    target.readFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (target.readFd < 0 || ::grantpt(target.readFd) != 0 || ::unlockpt(target.readFd) != 0)
      return false;
    char device[128];
    if (::ptsname_r(target.readFd, device, sizeof device) != 0)
      return false;
    target.name = QFile::decodeName(device);
    // Held open so that the terminal stays while the program opens and closes it.
    target.terminalFd = ::open(device, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (target.terminalFd < 0 || ::tcgetattr(target.terminalFd, &settings) != 0)
      return false;
    ::cfmakeraw(&settings);
    if (::tcsetattr(target.terminalFd, TCSANOW, &settings) != 0)
      return false;
    ::fcntl(target.readFd, F_SETFL, ::fcntl(target.readFd, F_GETFL) | O_NONBLOCK);
    return target.Start();
  }

  cStreamTarget() = default;

  const QString& Name() const { return name; }

  // Everything that arrived; call once the writer has ended.
  QByteArray Finish()
  {
    if (reader.joinable()) {
      stop = true;
      reader.join();
    }
    if (readFd >= 0)
      ::close(readFd);
    if (terminalFd >= 0)
      ::close(terminalFd);
    readFd = terminalFd = -1;
    return received;
  }

private:
  bool Start()
  {
    if (readFd < 0)
      return false;
    reader = std::thread([this] {
      char buffer[65536];
      // After the stop, what is still buffered is read to its end.
      for (bool last = false;;) {
        last = stop;
        pollfd wanted{readFd, POLLIN, 0};
        ::poll(&wanted, 1, 50);
        ssize_t got;
        while ((got = ::read(readFd, buffer, sizeof buffer)) > 0)
          received.append(buffer, int(got));
        if (last)
          return;
        // No writer (yet, or any more): a FIFO reports its end at once and again.
        if (got == 0 || (got < 0 && errno == EIO))
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    return true;
  }

  QString name;
  int readFd = -1;
  int terminalFd = -1;
  std::atomic<bool> stop{false};
  QByteArray received;
  std::thread reader;
};
