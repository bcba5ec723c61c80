// Start-up reads the settings files before any window exists.
#include "process_runner.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SettingsStartup, ARunPreparesThePerVersionSettingsFolder)
{
  QTemporaryDir home;
  cProcessOptions options;
  options.home = home.path();
  options.timeoutMs = 30000;
  const cProcessResult run = RunKelvo({}, options);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  // The application data folder of the program, as the test home places it.
  EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("/data/Kelvo/settings/9.6.2")).isDir());
}
