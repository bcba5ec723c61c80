// The built program as a user starts it: no input, a private home, and its windows
// closed by the test switch once the event loop runs.
#include "file_contents.h"
#include "process_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(StartupProcess, ABareStartOpensTheControlPanelAndEndsCleanlyWhenItCloses)
{
  QTemporaryDir home;
  cProcessOptions options;
  options.home = home.path();
  options.timeoutMs = 30000;
  const cProcessResult run = RunKelvo({}, options);
  ASSERT_TRUE(run.started) << "could not start " << KelvoBinary().toStdString();
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  // No project is open: the title has no folder, only the program's decoration.
  EXPECT_TRUE(run.standardError.contains("visible window: Control Panel - KELVO ")) << run.standardError.constData();
  // The splash screen is gone before the loop runs.
  EXPECT_EQ(run.standardError.count("visible window:"), 1) << run.standardError.constData();
  // The first run writes both display switches.
  const QByteArray switches = ReadFileBytes(home.path() + QStringLiteral("/config/Velmonte/KELVO 9.6.2.conf"));
  EXPECT_TRUE(switches.contains("EnableHDPIScaling=true\n")) << switches.constData();
  EXPECT_TRUE(switches.contains("AutoScreenScaleFactor=true\n")) << switches.constData();
  // The event loop ran, so this version's crash-dump folder exists.
  EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("/data/Kelvo/crash-dumps/9.6.2")).isDir());
}

TEST(StartupProcess, KeepsTheUsersDisplaySwitchesAndRewritesThemAsTrueOrFalse)
{
  QTemporaryDir home;
  ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/config/Velmonte")));
  const QString file = home.path() + QStringLiteral("/config/Velmonte/KELVO 9.6.2.conf");
  ASSERT_TRUE(WriteFileBytes(file, "[General]\nEnableHDPIScaling=True\nAutoScreenScaleFactor=false\n"));
  cProcessOptions options;
  options.home = home.path();
  options.timeoutMs = 30000;
  const cProcessResult run = RunKelvo({}, options);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QByteArray switches = ReadFileBytes(file);
  EXPECT_TRUE(switches.contains("EnableHDPIScaling=false\n")) << switches.constData();
  EXPECT_TRUE(switches.contains("AutoScreenScaleFactor=false\n")) << switches.constData();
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
      EXPECT_FALSE(run.standardError.contains("no-such-platform")) << run.standardError.constData();
    } else {
      EXPECT_TRUE(run.crashed || run.exitCode != 0) << c.arguments.join(' ').toStdString();
      EXPECT_TRUE(run.standardError.contains("no-such-platform")) << run.standardError.constData();
    }
  }
}

TEST(StartupProcess, TheRealControlPanelShowsAndItsSortOrderIsStoredWhenTheRunEnds)
{
  QTemporaryDir home;
  cProcessOptions options;
  options.home = home.path();
  options.timeoutMs = 30000;
  const cProcessResult run = RunKelvo({}, options);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut) << "closing waits for the analytics hit only so long";
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_TRUE(run.standardError.contains("visible window: Control Panel - KELVO ")) << run.standardError.constData();
  const QString settings = home.path() + QStringLiteral("/data/Kelvo/settings/9.6.2/kelvorc");
  const QByteArray stored = ReadFileBytes(settings);
  EXPECT_TRUE(stored.contains("ControlPanel.View.Sort")) << settings.toStdString() << "\n" << stored.constData();
  // The tree made the user's folders it lists, each with its description.
  EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/Documents/KELVO/libraries/DESCRIPTION")))
      << QDir(home.path()).entryList().join(QLatin1Char(' ')).toStdString();
}
