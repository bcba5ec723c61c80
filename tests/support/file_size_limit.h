// A limit on the size files may grow to, for one scope: writes beyond it fail with
// EFBIG, also for root, as on a full disk.
#pragma once

#include <csignal>
#include <sys/resource.h>

class cScopedFileSizeLimit {
public:
  explicit cScopedFileSizeLimit(rlim_t bytes)
  {
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~cScopedFileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
  cScopedFileSizeLimit(const cScopedFileSizeLimit&) = delete;
  cScopedFileSizeLimit& operator=(const cScopedFileSizeLimit&) = delete;

private:
  rlimit old{};
  void (*oldHandler)(int) = nullptr;
};
