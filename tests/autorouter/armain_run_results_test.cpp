// AUTO on small seeded boards, with and without pours, leaves the copper, the progress
// text and the statistics file that the router left before its painter kept the cells of
// the pours and repainted only what a net class changes. The fingerprints were taken
// from runs of that router on these very boards (Release build, one pool thread): HashText
// of the board's signals section, of the last "% finished" text and of the statistics
// file with its path and clock times blanked (ArStatisticsWithoutTimes). Those of the
// boards with a pour of GND over other signals' routes are of the router that takes such
// a pour for a cost, not a keep-out (the seeded board of 20 elements ends at 95.8 %, not
// 75.0 %).
#include "ar_auto_outcome.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

struct tResultCase {
  const char* name;
  // A routing board (seed, nets, bottom pour) or, with elements, the seeded board of
  // that many elements and pours.
  uint32_t seed;
  int nets;
  bool pour;
  int elements;
  int pours;
  uint64_t copper;
  uint64_t finished;
  uint64_t statistics;
};

QString CaseText(const tResultCase& c)
{
  return c.elements > 0 ? MakeSeededBoardText(c.seed, c.elements, c.pours)
                        : MakeSeededRoutingBoardText(c.seed, c.nets, c.pour);
}

// AUTO in a process of its own, which leaves with 0 when the run ended with every
// connection made; the alarm ends a run that does not end.
[[noreturn]] void RouteUnderAlarm(const QString& text, unsigned seconds)
{
  alarm(seconds);
  const tArAutoOutcome outcome = ArRunAuto(text, 1, false);
  std::fprintf(stderr, "%s\n", qPrintable(outcome.finished));
  std::fflush(stderr);
  std::_Exit(outcome.finished.startsWith(QLatin1String("100")) ? 0 : 1);
}

} // namespace

TEST(ArJobRunResults, SmallBoardsWithAndWithoutPoursGiveTheCopperAndStatisticsTheyGaveBefore)
{
  const tResultCase cases[] = {
      {"routing board 1, 12 nets", 1, 12, false, 0, 0, 0xd2be4a479db29a19ull, 0x50b701727a7f5b23ull, 0xd57129892c6359eeull},
      {"routing board 1, 12 nets, bottom pour", 1, 12, true, 0, 0, 0xf32a1081ff51a9a5ull, 0x50b701727a7f5b23ull, 0xe2c4628c644611b9ull},
      {"routing board 2, 20 nets", 2, 20, false, 0, 0, 0x746f8f7ab7283100ull, 0x50b701727a7f5b23ull, 0xa8e2ea0234e31b62ull},
      {"routing board 2, 20 nets, bottom pour", 2, 20, true, 0, 0, 0xc4eb2dee807589b1ull, 0x50b701727a7f5b23ull, 0xfa8423ebd94f7c6ull},
      {"seeded board, 12 elements, 2 pours", 1, 0, false, 12, 2, 0x15e66e3c7abdd65dull, 0x50b701727a7f5b23ull, 0x880d296298e8ba8aull},
      {"seeded board, 20 elements, 3 pours", 3, 0, false, 20, 3, 0xaa0e3b09418d95faull, 0x3001e000872cd29cull, 0x230bfc2ac9e805b8ull},
  };
  for (const tResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tArAutoOutcome outcome = ArRunAuto(CaseText(c), 1, false);
    ASSERT_FALSE(outcome.finished.isEmpty());
    std::printf("%s: %.0f ms, %s, {0x%" PRIx64 "ull, 0x%" PRIx64 "ull, 0x%" PRIx64 "ull}\n", c.name, outcome.ms,
                qPrintable(outcome.finished), HashText(outcome.signalText), HashText(outcome.finished),
                HashText(outcome.statistics));
    EXPECT_EQ(HashText(outcome.signalText), c.copper);
    EXPECT_EQ(HashText(outcome.finished), c.finished) << outcome.finished.toStdString();
    EXPECT_EQ(HashText(outcome.statistics), c.statistics) << outcome.statistics.toStdString();
  }
}

// On this board a ripped piece of a connection reaches a contact of its own signal that
// was never ripped before it meets the other piece. Taking that for a repaired rip-up let
// the pending count fall to nothing while a piece was still open: every attempt then
// began afresh, the successful rip-ups never reached their limit, and two signals ripped
// each other up for ever.
TEST(ArJobRunResults, ARippedPieceThatFirstReachesItsOwnSignalLeavesTheRunAnEnd)
{
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  EXPECT_EXIT(RouteUnderAlarm(MakeSeededRoutingBoardText(1, 26, true), 240), ::testing::ExitedWithCode(0), "");
}

// A connection of GND that drops through a via into the bottom pour meets the pour where
// it lands. The hit test of the landing cell once gave the position of whatever an
// earlier test had hit, and a wire from the landing cell to there crossed other signals'
// pads on the bottom.
TEST(ArJobRunResults, ConnectionsIntoABottomPourLayNoCopperThatBreaksTheRules)
{
  const struct {
    const char* name;
    uint32_t seed;
    int nets;
    int vias;
  } cases[] = {{"routing board 1, 14 nets", 1, 14, 1},
               {"routing board 4, 18 nets", 4, 18, 1},
               // Paths that end on an SMD's cell beyond its centre and meet it back along
               // their own last wire.
               {"routing board 7, 10 nets", 7, 10, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tArAutoOutcome outcome = ArRunAuto(MakeSeededRoutingBoardText(c.seed, c.nets, true), 1, true);
    ASSERT_FALSE(outcome.finished.isEmpty());
    EXPECT_GE(outcome.vias, c.vias) << "a contact of GND reaches the pour through a via";
    for (int kind : {int(dkOverlap), int(dkClearance), int(dkWireStub)}) {
      const auto found = outcome.findings.find(kind);
      EXPECT_EQ(found == outcome.findings.end() ? 0 : found->second, 0)
          << qPrintable(cDrcPolygon::GetKindName(kind));
    }
  }
}
