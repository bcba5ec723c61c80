// The built program as a user starts it: headless, no input, a private home.
#include "process_runner.h"

#include <gtest/gtest.h>

TEST(StartupProcess, StartsHeadlessAndExitsCleanly)
{
  const cProcessResult run = RunKelvo({});
  ASSERT_TRUE(run.started) << "could not start " << KelvoBinary().toStdString();
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
}
