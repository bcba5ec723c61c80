#include "autorouter/armain.h"
#include "autorouter/arripup.h"
#include "autorouter/arstruct.h"
#include "files.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>

namespace {

void FillRipupHistory(cAutoMain& job, std::initializer_list<uint16_t> entries)
{
  ClearHistory(job);
  for (uint16_t s : entries)
    PushHistory(job, s);
}

} // namespace

TEST(ArRipupHistory, ScoresCountHowFarARipupWouldRepeatTheNewestOnes)
{
  enum : uint16_t { A = 11, B = 12, C = 13, D = 14 };
  struct tCase {
    std::initializer_list<uint16_t> history;
    uint16_t signal;
    int score;
  };
  const tCase cases[] = {
      {{A, B, C, A, B}, C, 3}, // A, B in front of C repeat the newest two entries
      {{A, B, C, A, B}, D, 0},
      {{A, B, C, A, B}, A, 1}, // nothing in front of the first A; B in front of the second is not A
      {{A, B, C, A, B}, B, 1}, // in front of either B stands A, not the newest B
      {{}, A, 0},
      {{C, C, C}, C, 3},
  };
  cAutoMain job(0);
  for (const tCase& c : cases) {
    FillRipupHistory(job, c.history);
    SCOPED_TRACE(testing::Message() << "history of " << int(job.ripupCount) << ", signal " << c.signal);
    EXPECT_EQ(RepetitionScore(job, c.signal), c.score);
  }
}

TEST(ArRipupHistory, TheSixtyFifthEntryDropsTheOldest)
{
  cAutoMain job(0);
  ClearHistory(job);
  for (uint16_t s = 1; s <= 65; ++s)
    PushHistory(job, s);
  EXPECT_EQ(job.ripupCount, 64);
  EXPECT_EQ(job.ripupHistory[0], 2);
  EXPECT_EQ(job.ripupHistory[63], 65);
  EXPECT_EQ(RepetitionScore(job, 1), 0);
  EXPECT_EQ(RepetitionScore(job, 2), 1);

  // A count beyond the table, as a damaged job file may give, is read as a full one.
  job.ripupCount = 200;
  EXPECT_EQ(RepetitionScore(job, 65), 1);
  PushHistory(job, 66);
  EXPECT_EQ(job.ripupCount, 64);
  EXPECT_EQ(job.ripupHistory[63], 66);
  EXPECT_EQ(job.ripupHistory[0], 3);
}

TEST(ArRipupHistory, TheHistoryTravelsThroughTheJobFileAndAShortReadFails)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("history.bin"));
  cAutoMain writer(0);
  FillRipupHistory(writer, {5, 6, 7});
  {
    cFile file(path, "wb");
    ASSERT_TRUE(file.stream);
    ASSERT_TRUE(writer.SaveRipupHistory(file));
  }
  cAutoMain reader(0);
  {
    cFile file(path, "rb");
    ASSERT_TRUE(file.stream);
    ASSERT_TRUE(reader.LoadRipupHistory(file));
  }
  EXPECT_EQ(reader.ripupCount, 3);
  EXPECT_EQ(RepetitionScore(reader, 5), RepetitionScore(writer, 5));
  EXPECT_EQ(reader.ripupHistory[2], 7);

  {
    cFile file(path, "wb");
    ASSERT_TRUE(file.stream);
    ASSERT_TRUE(file.Write("\x03\x05", 1, 2));
  }
  cFile file(path, "rb");
  ASSERT_TRUE(file.stream);
  EXPECT_FALSE(reader.LoadRipupHistory(file));
}

TEST(ArRipupTracks, OnlyTracksMadeByTheJobAreRippedUpAndDeleted)
{
  cAutoMain job(0);
  tLayout* layout = NewLayout(job);
  ASSERT_TRUE(layout);
  job.layout = layout;
  tSignal* signal = NewSignal(job, *layout, 1, 0, false);
  tSegment* segment = NewSegmentLocked(job, signal->segments);
  tWire* fixedWire = AddWire(job, *segment, 0, 0, 1000, 0, 100, 0, false);
  fixedWire->flags |= kObjFixed;
  tVia* fixedVia = AddVia(job, *segment, 1000, 0, 300, 300, 150, 0, 1, 0);
  fixedVia->flags |= kObjFixed;
  tWire* newWire = AddWire(job, *segment, 1000, 0, 2000, 0, 100, 1, false);
  tVia* newVia = AddVia(job, *segment, 2000, 0, 300, 300, 150, 0, 1, 0);
  AddVia(job, *segment, 3000, 0, 300, 300, 150, 0, 1, 0);

  RipupSegment(job, *segment);
  EXPECT_FALSE(fixedWire->flags & kObjRippedUp);
  EXPECT_FALSE(fixedVia->flags & kObjRippedUp);
  EXPECT_TRUE(newWire->flags & kObjRippedUp);
  EXPECT_TRUE(newVia->flags & kObjRippedUp);
  UnripSegment(job, *segment);
  EXPECT_FALSE(newWire->flags & kObjRippedUp);
  EXPECT_FALSE(newVia->flags & kObjRippedUp);

  int vias = -1;
  EXPECT_TRUE(DeleteRippedTracks(job, *segment, vias));
  EXPECT_EQ(vias, 2);
  EXPECT_EQ(segment->wires, fixedWire);
  EXPECT_FALSE(fixedWire->next);
  EXPECT_EQ(segment->vias, fixedVia);
  EXPECT_FALSE(fixedVia->next);
  EXPECT_FALSE(DeleteRippedTracks(job, *segment, vias)) << "only fixed tracks are left";
  EXPECT_EQ(vias, 0);
  FreeLayout(job, job.layout);
}
