// Crash dumps: which old dumps are kept, the pruning on disk, and a real crash of a
// child process that leaves its report behind.
#include "application/kelvoapp_private.h"
#include "file_contents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Application::cCrashDumpFile;

namespace CrashDumpsTest {
// Files named by age: "f0" is the newest. Sizes in bytes.
QVector<cCrashDumpFile> MakeFiles(const std::vector<qint64>& sizes)
{
  // The index is the age rank: each file is one minute older than the one before it, so sizes {a,
  // b, c} give f0 at now, f1 at 60 and f2 at 120 seconds earlier. One shared `now` keeps the gaps
  // exact.
  QVector<cCrashDumpFile> files;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (size_t i = 0; i < sizes.size(); ++i)
    files.append({QStringLiteral("f%1").arg(i), sizes[i], now.addSecs(-qint64(i) * 60)});
  return files;
}
}  // namespace CrashDumpsTest
using namespace CrashDumpsTest;

TEST(CrashDumpPruning, KeepsTheNewestWithinTheBudgetAndStopsAtTheFirstOverflow)
{
  const qint64 mib = 1024 * 1024;
  const qint64 budget = Application::crashDumpBudget;
  // The sizes in the table are worked out for 20 MiB. With another budget the rows at the edge
  // would no longer be at the edge, so the test stops here.
  ASSERT_EQ(budget, 20 * mib);
  // In the last row the newest three add up to 3 MiB and the 18 MiB file would make it 21, so f3
  // goes. f4 goes with it, although 3 MiB and one byte would fit. A sum equal to the budget is
  // still kept.
  const struct {
    const char* name;
    std::vector<qint64> sizes;  // newest first
    QStringList deleted;
  } cases[] = {
      {"nothing there", {}, {}},
      {"everything fits", {mib, mib, mib}, {}},
      {"exactly the budget", {10 * mib, 10 * mib}, {}},
      {"one byte over", {10 * mib, 10 * mib, 1}, {"f2"}},
      {"newest alone too big", {budget + 1, 1, 1}, {"f0", "f1", "f2"}},
      {"stops at the first overflow although a smaller older one would fit",
       {mib, mib, mib, 18 * mib, 1},
       {"f3", "f4"}},
  };
  for (const auto& c : cases) {
    QVector<cCrashDumpFile> files = MakeFiles(c.sizes);
    // The order of the listing must not matter: oldest first here.
    std::reverse(files.begin(), files.end());
    QStringList deleted = Application::SelectCrashDumpsToDelete(files, budget);
    // Only the set of names counts, not the order they are returned in. The names have one digit,
    // so a plain text sort matches the table.
    deleted.sort();
    EXPECT_EQ(deleted, c.deleted) << c.name;
  }
}

TEST(CrashDumpPruning, WorksOnEveryVersionsFolderOnDisk)
{
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("9.5.0")));
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("9.6.2")));
  // Written oldest first: an old version's large dump, then this version's small ones.
  const struct {
    const char* path;
    int size;
  } files[] = {
      {"9.6.2/oldest.crash", 10},
      {"9.5.0/old-version.crash", 400},
      {"9.6.2/a.crash", 100},
      {"9.6.2/b.crash", 100},
  };
  for (const auto& f : files) {
    ASSERT_TRUE(WriteFileBytes(root.filePath(QString::fromLatin1(f.path)), QByteArray(f.size, 'x')));
    // The pause keeps the file times apart. Files with the same time would have no defined age
    // order, and the expected survivors depend on that order.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The budget covers all version folders together: counted by folder, 9.6.2 would hold only 210
  // bytes and its oldest file would stay.
  Application::PruneCrashDumpFiles(root.path(), 250);
  EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("9.6.2/a.crash"))));
  EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("9.6.2/b.crash"))));
  EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("9.5.0/old-version.crash"))));
  EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("9.6.2/oldest.crash"))));
  // Folders stay; only files are pruned.
  EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("9.5.0"))).isDir());
}

TEST(CrashDumpPruning, FoldersLieInTheApplicationDataFolderUnderTheVersion)
{
  EXPECT_TRUE(Application::GetCrashDumpRoot().endsWith(QStringLiteral("/crash-dumps")));
  EXPECT_EQ(Application::GetCrashDumpFolder(), Application::GetCrashDumpRoot() + QStringLiteral("/9.6.2"));
}

TEST(CrashDumpHandler, ADebuggerIsATracerInTheProcessStatus)
{
  // A process ID of 0 means no tracer. The line may also end without a newline or be absent, and
  // absent counts as untraced.
  const struct {
    QByteArray status;
    bool traced;
  } cases[] = {
      {"Name:\tkelvo\nTracerPid:\t0\nUid:\t0\n", false},
      {"Name:\tkelvo\nTracerPid:\t4711\nUid:\t0\n", true},
      {"TracerPid:\t12", true},
      {"Name:\tkelvo\n", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Application::IsTracedStatus(c.status), c.traced) << c.status.constData();
  // The tests themselves run untraced unless someone debugs them.
  EXPECT_EQ(Application::IsDebuggerAttached(),
            Application::IsTracedStatus(ReadFileBytes(QStringLiteral("/proc/self/status"))));
}

// A child that crashes on purpose leaves a report with the signal, the version and a
// backtrace, and still dies of its signal afterwards.
TEST(CrashDumpHandler, ACrashingProcessLeavesADumpAndDiesOfItsSignal)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"}};
  for (const auto& c : cases) {
    // Each signal gets its own folder, so the count of exactly one report below is not disturbed
    // by the earlier rounds.
    const QString dumps = folder.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(QDir().mkpath(dumps));
    // The handler has to be installed before the fork, because the child takes over the signal
    // handlers its parent has at that moment.
    ASSERT_TRUE(Application::InstallCrashDumpHandler(dumps));
    EXPECT_FALSE(Application::InstallCrashDumpHandler(dumps)) << "installed twice";
    EXPECT_TRUE(Application::IsCrashDumpHandlerInstalled());
    const pid_t child = fork();
    if (child == 0) {
      if (c.signal == SIGSEGV)
        *static_cast<volatile int*>(nullptr) = 1;
      // The other two signals are raised directly. If the child survives, _exit ends it with
      // status 0, which fails the WIFSIGNALED check, and keeps it from running the rest of the
      // test program as a second copy.
      raise(c.signal);
      _exit(0);
    }
    // This only affects the parent, as the child has its own copy of the handler. It comes before
    // the fork's result is asserted, so that a failed fork does not leave the handler installed
    // for later tests.
    Application::RemoveCrashDumpHandler();
    EXPECT_FALSE(Application::IsCrashDumpHandlerInstalled());
    ASSERT_GT(child, 0);
    int status = 0;
    pid_t done = 0;
    // Polls for at most 200 times 50 ms, about ten seconds, so a child stuck in its handler cannot
    // hang the test run. waitpid returns 0 while the child is still running.
    for (int waited = 0; waited < 200 && done == 0; ++waited) {
      done = waitpid(child, &status, WNOHANG);
      if (done == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (done == 0) {
      // After the kill a blocking wait is fine, and it collects the child so that no zombie
      // remains.
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << c.name << ": the crashing child did not end";
    }
    // A handler that wrote its report and then exited normally would fail here: the parent must
    // see death by the original signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
    EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
    const QStringList reports = QDir(dumps).entryList(QDir::Files);
    ASSERT_EQ(reports.size(), 1) << c.name;
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("kelvo-")) && reports[0].endsWith(QStringLiteral(".crash")))
        << reports[0].toStdString();
    const QByteArray report = ReadFileBytes(dumps + QLatin1Char('/') + reports[0]);
    EXPECT_TRUE(report.startsWith("KELVO 9.6.2\n")) << report.constData();
    EXPECT_TRUE(report.contains(QByteArray("\nsignal: ") + QByteArray::number(c.signal) + " (" + c.name + ")\n"))
        << report.constData();
    const int trace = report.indexOf("backtrace:\n");
    ASSERT_GE(trace, 0);
    // backtrace_symbols_fd writes one line per frame, the handler's own among them.
    EXPECT_GE(report.mid(trace).count('\n'), 3) << report.constData();
  }
}
