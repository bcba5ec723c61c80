// Whether a file is opened while a test runs: the kernel notes every open of the file,
// by any part of the process, at the moment it happens, so the count read afterwards
// needs no waiting.
#pragma once

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

class cFileOpenWatch {
public:
  explicit cFileOpenWatch(const QString& path) : descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
  {
    if (descriptor >= 0)
      watch = inotify_add_watch(descriptor, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
  }
  ~cFileOpenWatch()
  {
    if (descriptor >= 0)
      ::close(descriptor);
  }
  cFileOpenWatch(const cFileOpenWatch&) = delete;
  cFileOpenWatch& operator=(const cFileOpenWatch&) = delete;

  bool IsWatching() const { return descriptor >= 0 && watch >= 0; }
  // The opens and reads noted since the last call (or the start).
  int TakeCount()
  {
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t length = ::read(descriptor, buffer, sizeof buffer);
      if (length <= 0)
        return count;
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        count += (event->mask & (IN_OPEN | IN_ACCESS)) != 0;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
  }

private:
  int descriptor;
  int watch = -1;
};
