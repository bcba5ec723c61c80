// The built program as a user starts it: headless, no input, a private home.
#include "process_runner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(StartupProcess, StartsHeadlessAndExitsCleanly)
{
  const cProcessResult run = RunKelvo({});
  ASSERT_TRUE(run.started) << "could not start " << KelvoBinary().toStdString();
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
}

// The console run creates no GUI application, so it needs no window system at all: with
// a platform that does not exist, only a window run fails to start.
TEST(StartupProcess, OnlyAStandAloneDashXRunsWithoutAWindowSystem)
{
  QTemporaryDir work;
  const struct {
    QStringList arguments;
    bool console;
  } cases[] = {
      {{QStringLiteral("-X")}, true},
      {{QStringLiteral("board.brd"), QStringLiteral("-X")}, true},
      {{QStringLiteral("-Xq")}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    cProcessOptions options;
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    options.workingDirectory = work.path();
    options.timeoutMs = 30000;
    const cProcessResult run = RunKelvo(c.arguments, options);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << c.arguments.join(' ').toStdString();
    if (c.console) {
      EXPECT_FALSE(run.crashed) << run.standardError.constData();
      EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    } else {
      EXPECT_TRUE(run.crashed || run.exitCode != 0) << c.arguments.join(' ').toStdString();
      EXPECT_TRUE(run.standardError.contains("no-such-platform")) << run.standardError.constData();
    }
  }
}
