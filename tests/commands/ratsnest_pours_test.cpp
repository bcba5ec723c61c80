// RATSNEST of a large board of many small pours, as a user runs it: every pour's job
// once kept a copy of the board's shapes until all pours were done, and a board of
// 20,000 units ran out of memory and aborted.
#include "../checks/limited_child.h"
#include "design_growth.h"
#include "written_design_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace ratsnest_pours_test {

using namespace design_growth;

// A board of 4,000 units with a pour in every fourth signal, a thousand pours: the run
// ends as usual, its peak memory near the board's own (the jobs kept to the end took
// about a gigabyte beyond it), and the board reads back as it was.
TEST(RatsnestPours, ABoardOfManyPoursEndsWithMemoryNearTheBoardsOwn)
{
  if (kAddressLimitReserved)
    GTEST_SKIP() << "the address checker's shadow memory hides the program's own";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("b.brd"));
  ASSERT_TRUE(WriteFileBytes(file, BoardOfUnits(4000, 4)));
  const tRunFigures load = RunMeasured({QStringLiteral("-C"), QStringLiteral("QUIT"), file}, folder.path(), 300);
  ASSERT_TRUE(load.ended && load.exitCode == 0) << load.output.constData();
  const tRunFigures run = RunMeasured({QStringLiteral("-C"), QStringLiteral("RATSNEST; WRITE '@r.brd'; QUIT"), file},
                                      folder.path(), 300);
  ASSERT_TRUE(run.ended) << "ended by signal " << -run.exitCode << "\n" << run.output.constData();
  EXPECT_EQ(run.exitCode, 0) << run.output.constData();
  EXPECT_FALSE(run.output.contains("Out of memory")) << run.output.constData();
  EXPECT_LT(run.peakMb, load.peakMb + 300) << "load " << load.peakMb << " MB";
  EXPECT_DESIGN_FILE_READS(folder.filePath(QStringLiteral("r.brd")));
}

} // namespace ratsnest_pours_test
