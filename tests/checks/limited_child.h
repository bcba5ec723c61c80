// Runs part of a test in a child process whose address space may grow only a little
// beyond what it holds when the part begins: the allocations of a check then fail as
// they would on a machine out of memory, and a crash ends the child, not the tests.
// The child is the test program started afresh for this test alone: the blocks that
// the checks of earlier tests keep for the next would serve the part in a copy of this
// process, which then needed no new memory.
#pragma once

#include "process_runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <new>
#include <string>

#include <execinfo.h>
#include <sys/resource.h>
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

// What a child takes is stored where the compiler must assume it is read: an
// allocation whose result goes unused may be left out of an optimised build, and a loop
// that takes memory until none is left then never ends.
inline void* volatile gTakenMemory = nullptr;

// Takes the memory the allocator holds free until it has to ask the system for more.
// The blocks stay taken for the child's life.
inline void TakeFreeMemory()
{
  const long long start = HeldAddressSpace();
  while (HeldAddressSpace() < start + (8LL << 20))
    for (int i = 0; i < 4096; ++i) {
      void* block = std::malloc(128);
      if (!block)
        return;
      gTakenMemory = block;
    }
}

// Takes every small block the limit leaves, until an allocation fails.
inline void TakeAllMemory()
{
  try {
    for (;;)
      gTakenMemory = new char[16];
  } catch (const std::bad_alloc&) {
  }
}

constexpr const char* kLittleMemoryVariable = "KELVO_TEST_LITTLE_MEMORY_MARGIN";

// In the child: the margin it runs with; 0 in the test that starts children.
inline long long LittleMemoryMargin()
{
  const char* margin = std::getenv(kLittleMemoryVariable);
  return margin ? std::atoll(margin) : 0;
}

// Touches the stack down to the given depth. A stack grows into address space of its
// own: once the limit is reached, a call deeper than the stack had reached before ends
// the child with a segmentation fault instead of a failed allocation.
__attribute__((noinline)) inline int GrowStack(int pages)
{
  volatile char page[4096];
  for (size_t i = 0; i < sizeof page; i += 512)
    page[i] = char(pages);
  return pages > 0 ? GrowStack(pages - 1) + page[0] : page[0];
}

// An exception that ends the child names where it went: the stack at the terminate
// handler still holds the frame that threw. Written without allocating.
[[noreturn]] inline void TerminateWithStack()
{
  void* frames[64];
  const int count = backtrace(frames, 64);
  static const char said[] = "the child ended on an exception it did not catch; its stack:\n";
  if (write(STDERR_FILENO, said, sizeof said - 1) < 0) {
  }
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  std::abort();
}

// In the child, after its setup: the limit set to what it holds plus the margin, with
// 2 MB of stack (a quarter of the usual 8) taken first.
inline void LimitMemory(long long margin)
{
  rlimit stack{};
  getrlimit(RLIMIT_STACK, &stack);
  const long long stackBytes = std::min<long long>(2LL << 20, stack.rlim_cur == RLIM_INFINITY
                                                                   ? 2LL << 20
                                                                   : (long long)(stack.rlim_cur / 4));
  GrowStack(int(stackBytes / 4096));
  // The unwinder is loaded on the first call, which allocates.
  void* frame[1];
  backtrace(frame, 1);
  std::set_terminate(TerminateWithStack);
  TakeFreeMemory();
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = rlim_t(HeldAddressSpace() + margin);
  setrlimit(RLIMIT_AS, &limit);
}

// In the child, for what it reads after the part: the limit lifted.
inline void LiftMemoryLimit()
{
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_AS, &limit);
}

// The child ends with the part's answer, before the test framework reports anything.
[[noreturn]] inline void EndLittleMemoryChild(int answer)
{
  std::fflush(nullptr);
  _exit(answer);
}

// Starts the running test afresh, alone, in a child with the margin: its exit code, -1
// when it crashed, -2 when the watchdog ended it.
inline int RunTestWithLittleMemory(long long margin, const QMap<QString, QString>& environment = {},
                                   int seconds = 120)
{
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
  cProcessOptions options;
  options.timeoutMs = seconds * 1000;
  options.environment = environment;
  options.environment.insert(QString::fromLatin1(kLittleMemoryVariable), QString::number(margin));
  const cProcessResult run =
      RunProcess(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), {filter}, options);
  if (run.timedOut)
    return -2;
  if (run.crashed || !run.started)
    return -1;
  return run.exitCode;
}
