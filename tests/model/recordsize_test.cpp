/*
 * Checks that the size check stays silent when the sizes match, writes one line to standard error
 * for each mismatch, and ends the program only in Finish. The ending itself runs as a death test,
 * in a child process, so the test program outlives it.
 */
#include "model/recordsize.h"

#include "std_streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

struct tTestPair {
  int32_t a;
  int32_t b;
};
struct tTestTriple {
  int32_t a;
  int32_t b;
  int32_t c;
};

// The self-test of one module with two mismatching records, as a static initialiser
// would run it.
void RunMismatchingModule()
{
  cRecordSizeCheck check("arstruct");
  check.Check(sizeof(tTestPair), 8, "tTestPair");
  check.Check(sizeof(tTestTriple), 16, "tTestTriple");
  check.Check(sizeof(int64_t), 4, "tWide");
  check.Finish();
  // Reached only if Finish returns; the exit code 0 then fails the test that expects 1.
  std::exit(0);
}

} // namespace

TEST(RecordSizeCheck, MatchingSizesPrintNothingAndStartUpGoesOn)
{
  cStderrCapture captured;
  cRecordSizeCheck check("arstore");
  check.Check(sizeof(tTestPair), 8, "tTestPair");
  check.Check(sizeof(tTestTriple), 12, "tTestTriple");
  check.Finish();
  EXPECT_FALSE(check.Failed());
  EXPECT_TRUE(captured.Text().isEmpty());
}

TEST(RecordSizeCheckDeathTest, EachMismatchIsReportedThenTheProgramEndsWithExitCodeOne)
{
  EXPECT_EXIT(RunMismatchingModule(), ::testing::ExitedWithCode(1),
              "ERROR: arstruct sizeof\\(tTestTriple\\) = 12 \\(should be 16\\)\n"
              "ERROR: arstruct sizeof\\(tWide\\) = 8 \\(should be 4\\)\n");
}

TEST(RecordSizeCheck, AFailedCheckOnlyEndsTheProgramAtFinish)
{
  cStderrCapture captured;
  cRecordSizeCheck check("arstat");
  // Finish is not called here, since after a mismatch it would end the test program.
  check.Check(40, 116, "tArStatistics");
  EXPECT_TRUE(check.Failed());
  EXPECT_EQ(captured.Text(), QByteArray("ERROR: arstat sizeof(tArStatistics) = 40 (should be 116)\n"));
}
