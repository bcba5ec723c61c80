// kelvo -C runs that only the program's own QUIT ends: the window-closing test switch is
// taken out of the environment, so a run that never quits fails on the time limit.
#pragma once

#include "process_runner.h"

#include <QString>
#include <gtest/gtest.h>

namespace commands_test {

// The options of such a run, with the given home folder.
inline cProcessOptions HeadlessRunOptions(const QString& home)
{
  cProcessOptions options;
  options.home = home;
  options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
  return options;
}

// Checks that the run started, ended by itself and did not crash; hands the run back.
inline cProcessResult ExpectRunEnded(const cProcessResult& run)
{
  EXPECT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut) << "only QUIT ends the run\n" << run.standardError.constData();
  EXPECT_FALSE(run.crashed);
  return run;
}

} // namespace commands_test
