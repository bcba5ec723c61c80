// Runs part of a test in a child process whose address space may grow only a little
// beyond what it holds when the part begins: the allocations of a check then fail as
// they would on a machine out of memory, and a crash ends the child, not the tests.
#pragma once

#include <functional>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The address checker reserves far more address space than the program uses.
#if defined(__SANITIZE_ADDRESS__)
#define KELVO_ADDRESS_LIMIT_RESERVED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define KELVO_ADDRESS_LIMIT_RESERVED 1
#endif
#endif

#ifdef KELVO_ADDRESS_LIMIT_RESERVED
constexpr bool kAddressLimitReserved = true;
#else
constexpr bool kAddressLimitReserved = false;
#endif

// The bytes of address space the process holds.
inline long long HeldAddressSpace()
{
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  statm >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

// The part runs in the child with setup first, then the limit set to what it holds plus
// the margin, then the body; the child's exit code is what the body answers. -1 when the
// child died of a signal, -2 when the watchdog ended it.
inline int RunWithLittleMemory(const std::function<void()>& setup, const std::function<int()>& body,
                               long long marginBytes, int seconds = 120)
{
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setup();
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = rlim_t(HeldAddressSpace() + marginBytes);
    setrlimit(RLIMIT_AS, &limit);
    const int answer = body();
    std::fflush(nullptr);
    _exit(answer);
  }
  int status = 0;
  for (int waited = 0; waited < seconds * 10; ++waited) {
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const timespec tenth{0, 100000000};
    nanosleep(&tenth, nullptr);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -2;
}
