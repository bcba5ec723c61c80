// The matrix painted anew in a region must be, byte for byte and with the same
// overflow flags, the matrix a full painting of the same layout gives.
#include "ar_job_fixture.h"
#include "autorouter/armain.h"
#include "autorouter/arpaint.h"
#include "autorouter/arrepaint.h"
#include "autorouter/arripup.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"
#include "geometry/contour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRepaintGrid = 16000; // 0.05 mm
// AllocMatrix is given this as the highest index, so cells 0 to 120 can be used on both axes.
constexpr int kRepaintCells = 120;

// Two layers, cost factors high enough that overlapping impacts clamp the costs.
void SetupRepaintJob(cAutoMain& job)
{
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(ArSetupTwoLayers(job, kRepaintGrid));
  tArPassParams& w = job.WorkingRecord();
  // A track width of less than half a cell keeps thin objects thin after their growth.
  w.wireWidth = 6000;
  w.viaDrill = 48000;
  w.cfPadImpact = 40;
  w.cfSmdImpact = 30;
  w.cfHugging = 20;
  w.cfAvoid = 50;
  w.cfPolygon = 45;
  w.cfNonPref = 10;
  w.PrefDir[0] = 10;
  w.PrefDir[1] = 8;
  ASSERT_TRUE(job.matrix.AllocMatrix(kRepaintCells, kRepaintCells, 1));
  job.layout = NewLayout(job);
}

tContourList RepaintSquare(int32_t x, int32_t y, int32_t side)
{
  // The first corner is repeated as the fifth point, so the outline is closed before Close is
  // called.
  tContourList list(NewContour(16));
  list->count = 0;
  list->flags = cContour::PolygonStart;
  list->AddPoint(x, y);
  list->AddPoint(x, y + side);
  list->AddPoint(x + side, y + side);
  list->AddPoint(x + side, y);
  list->AddPoint(x, y);
  list->Close(-1);
  return list;
}

// Objects of every kind at random places; a crowd in the middle saturates the counts.
class cRandomCopper
{
public:
  explicit cRandomCopper(unsigned seed) : m_random(seed) {}

  // Both ends are included. How the distribution turns the generator's numbers into a range is
  // left to the standard library, so one seed can give other copper on another platform.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

  void AddObject(cAutoMain& job, tSegment& segment, bool crowded)
  {
    // Crowded objects start within cells 48 to 72, where they pile up on each other; the others
    // spread over 10 to 110.
    const int reach = crowded ? 12 : 50;
    const int32_t x = (60 + Pick(-reach, reach)) * kRepaintGrid, y = (60 + Pick(-reach, reach)) * kRepaintGrid;
    const int layer = Pick(0, 1);
    uint16_t rotation = uint16_t(Pick(0, 3) * 512);
    // Eight equally likely draws: wires own two of them, and 7 falls to the arcs under default.
    switch (Pick(0, 7)) {
    case 0: {
      const int32_t d = Pick(3, 8) * kRepaintGrid;
      const int shape = Pick(0, 2);
      AddPad(job, segment, x, y, d, d, d, d / 2, shape, shape, rotation, 0);
      break;
    }
    case 1:
      AddSmd(job, segment, x, y, Pick(2, 10) * kRepaintGrid, Pick(2, 6) * kRepaintGrid, layer, Pick(0, 50),
             rotation, 0);
      break;
    case 2:
    case 3: {
      const bool diagonal = Pick(0, 2) == 0;
      const int32_t dx = Pick(-15, 15) * kRepaintGrid;
      // A diagonal wire takes dx for both directions and so runs at 45 degrees. Either distance
      // can be 0, which also gives wires that are a single point.
      const int32_t dy = diagonal ? dx : (Pick(0, 1) ? 0 : Pick(-15, 15) * kRepaintGrid);
      // Some thinner than a cell, whose runs hold no cell centre.
      const int32_t width = Pick(0, 2) == 0 ? 4000 : 32000;
      // A second draw may level the wire again, so a wire that is not diagonal keeps its own dy
      // only about one time in four.
      tWire* wire = AddWire(job, segment, x, y, x + dx, y + (Pick(0, 1) && !diagonal ? 0 : dy), width, layer, false);
      if (wire && Pick(0, 4) == 0)
        wire->flags |= kObjRippedUp;
      break;
    }
    case 4: {
      tVia* via = AddVia(job, segment, x, y, 80000, 80000, 40000, 0, 1, uint32_t(Pick(0, 2)));
      if (via && Pick(0, 4) == 0)
        via->flags |= kObjRippedUp;
      break;
    }
    case 5: {
      // The square owns its contour until the end of this case, so the pointer passed on is valid
      // during the call.
      tContourList square = RepaintSquare(x, y, Pick(4, 25) * kRepaintGrid);
      AddPolygon(job, segment, square.get(), 8000, 0, layer, Pick(0, 3) == 0);
      break;
    }
    case 6:
      if (Pick(0, 1))
        AddCircle(job, segment, x, y, Pick(2, 8) * kRepaintGrid, Pick(0, 1) * 16000, layer);
      else
        AddRect(job, segment, x, y, x + Pick(2, 12) * kRepaintGrid, y + Pick(2, 12) * kRepaintGrid, layer, rotation);
      break;
    default:
      // The two ends lie five cells right of and five cells above x, y, both 80000 away from it.
      AddArc(job, segment, x + 5 * kRepaintGrid, y, x, y + 5 * kRepaintGrid, x, y, 32000, layer, true, true, false);
      break;
    }
  }

  tSignal* AddSignal(cAutoMain& job, int number, bool crowded)
  {
    tSignal* signal = NewSignal(job, *job.layout, number, 0, false);
    const int segments = Pick(1, 3);
    for (int i = 0; i < segments; ++i) {
      tSegment* segment = NewSegmentLocked(job, signal->segments);
      const int objects = Pick(1, 4);
      for (int k = 0; k < objects; ++k)
        AddObject(job, *segment, crowded);
    }
    SetSignalFlags(*signal, kSegKindMask, kSegObstacle);
    return signal;
  }

  // A new route: one object fewer or one more.
  void Change(cAutoMain& job, tSignal& signal)
  {
    // GetSegment is asked by number counted from 1, so the segments have to be counted first.
    int segments = 0;
    for (const tSegment* s = signal.segments; s; s = s->next)
      ++segments;
    tSegment& segment = *GetSegment(signal, Pick(1, segments));
    // A wire goes in one draw out of three, and only if this segment has one; otherwise an object
    // is added.
    if (Pick(0, 2) == 0 && segment.wires) {
      tWire* gone = segment.wires;
      // The head is unlinked before it is freed, so the chain never points at released memory. The
      // test calls Change only while the signal is out of the matrix, because a later removal
      // could no longer see this wire to take back its marks.
      segment.wires = gone->next;
      gone->next = nullptr;
      std::free(gone);
    } else {
      AddObject(job, segment, Pick(0, 1) == 0);
    }
  }

private:
  std::mt19937 m_random;
};

std::string MatrixDifference(const cArMatrix& a, const cArMatrix& b)
{
  // An empty text means equal. The loops take their bounds from the first matrix, so both must
  // have the same size, which SetupRepaintJob gives them.
  std::ostringstream text;
  if (a.WireOverflow() != b.WireOverflow() || a.ViaOverflow() != b.ViaOverflow() ||
      a.DiagonalOverflow() != b.DiagonalOverflow())
    text << "overflow flags " << a.WireOverflow() << a.ViaOverflow() << a.DiagonalOverflow() << " against "
         << b.WireOverflow() << b.ViaOverflow() << b.DiagonalOverflow() << "; ";
  int differing = 0;
  for (int l = 0; l < a.Layers(); ++l)
    for (int y = 0; y <= a.MaxY(); ++y)
      for (int x = 0; x <= a.MaxX(); ++x)
        if (a.GetCell(x, y, l) != b.GetCell(x, y, l) || a.GetCost(x, y, l) != b.GetCost(x, y, l)) {
          // Only the first differing cell is written out; the others are just counted, which keeps
          // a failure readable.
          if (differing++ == 0)
            text << "first at " << x << "," << y << " layer " << l << ": state " << int(a.GetCell(x, y, l))
                 << " cost " << int(a.GetCost(x, y, l)) << " against " << int(b.GetCell(x, y, l)) << " cost "
                 << int(b.GetCost(x, y, l)) << "; ";
        }
  if (differing)
    text << differing << " cells differ";
  return text.str();
}

// The job's layout painted in full by a job of its own: the copy of every list in the
// same order, the signal left out not present.
std::string DifferenceFromAFullPainting(cAutoMain& job, const tSignal* leftOut)
{
  // A second job keeps the painting under test, its matrix and its records, untouched by the
  // comparison.
  cAutoMain full(0);
  SetupRepaintJob(full);
  full.designRules = job.designRules;
  // A negative class means none is selected. The rules must be in place before the class is
  // chosen.
  if (job.CurrentNetClass() >= 0)
    full.SelectNetClass(job.CurrentNetClass());
  // Copied after the class selection, so that values a test has changed by hand, such as the wire
  // width, win over those of the class.
  full.WorkingRecord() = job.WorkingRecord();
  // CopySignalSegments takes a signal, but the obstacles are a bare segment chain, so an empty
  // signal is wrapped around them.
  tSignal obstacles{};
  obstacles.segments = job.layout->obstacles;
  EXPECT_TRUE(CopySignalSegments(full, obstacles, full.layout->obstacles));
  // Inserting at the front turns the order round, so the signals are created last first. The copy
  // has the order of the original only as long as NewSignal puts each new signal at the head of
  // the list.
  std::vector<const tSignal*> nets;
  for (const tSignal* s = job.layout->signalList; s; s = s->next)
    nets.insert(nets.begin(), s);
  for (const tSignal* s : nets) {
    // The left-out signal is copied like the others and then marked not present, so the list keeps
    // its length and order; null leaves none out.
    tSignal* copy = NewSignal(full, *full.layout, s->number, s->netClass, s->keep != 0);
    EXPECT_TRUE(CopySignalSegments(full, *s, copy->segments));
    if (s == leftOut)
      for (tSegment* segment = copy->segments; segment; segment = segment->next)
        SetChainFlags(*segment, kSegPresent, 0);
  }
  BuildMatrix(full, *full.layout);
  return MatrixDifference(job.matrix, full.matrix);
}

std::vector<tSignal*> SignalsOf(cAutoMain& job)
{
  std::vector<tSignal*> nets;
  for (tSignal* s = job.layout->signalList; s; s = s->next)
    nets.push_back(s);
  return nets;
}

} // namespace

TEST(ArRepaint, ARegionPaintedAnewEqualsAFullPaintingAfterRandomAddsAndTakeOuts)
{
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    cAutoMain job(0);
    SetupRepaintJob(job);
    cRandomCopper copper(seed);
    tSegment* obstacle = NewSegmentLocked(job, job.layout->obstacles);
    copper.AddObject(job, *obstacle, false);
    SetChainFlags(*obstacle, kSegKindMask, kSegObstacle);
    // The nine even numbers go into the crowd and the nine odd ones are spread out.
    for (int n = 1; n <= 18; ++n)
      copper.AddSignal(job, n, n % 2 == 0);
    // Three pours over the same tiles: taking one out leaves counts of 3 where 2 remain.
    for (int n = 19; n <= 21; ++n) {
      tSignal* pour = NewSignal(job, *job.layout, n, 0, false);
      tContourList square = RepaintSquare(20 * kRepaintGrid, 20 * kRepaintGrid, 40 * kRepaintGrid);
      AddPolygon(job, *NewSegmentLocked(job, pour->segments), square.get(), 8000, 0, 0, false);
      SetSignalFlags(*pour, kSegKindMask, kSegObstacle);
    }
    BuildMatrix(job, *job.layout);
    // Without saturated counts the signals could be subtracted exactly, and the steps below would
    // hardly need a painting.
    ASSERT_TRUE(job.matrix.WireOverflow()) << "the crowd saturates counts";
    // The steps change only what hangs below the signals, so these pointers stay good for the
    // whole loop.
    const std::vector<tSignal*> nets = SignalsOf(job);
    const uint32_t fullBefore = job.repaintRecords.fullPaintings;
    for (int step = 0; step < 160; ++step) {
      tSignal& signal = *nets[size_t(copper.Pick(0, int(nets.size()) - 1))];
      // Of six draws, one dirties cells, one takes a signal out and in, and four reroute it.
      switch (copper.Pick(0, 5)) {
      case 0: {
        // A search's marks and a corridor's costs left in the cells.
        const int x = copper.Pick(0, kRepaintCells), y = copper.Pick(0, kRepaintCells);
        job.matrix.SetCellState(x, y, copper.Pick(0, 1), uint8_t(copper.Pick(1, 15)));
        job.matrix.AddCostBox(x, y, x + copper.Pick(0, 20), y, copper.Pick(0, 1), copper.Pick(-100, 100));
        break;
      }
      case 1:
        // Taken out and put back unchanged, as a connection's search does.
        RemoveSignalFromMatrix(job, signal);
        AddSignalToMatrix(job, signal);
        break;
      default: {
        // Rerouted as the optimizing passes do: out, changed, in again.
        const uint32_t paintings = job.repaintRecords.regionPaintings + job.repaintRecords.fullPaintings;
        ASSERT_TRUE(TakeSignalOut(job, signal));
        if (job.repaintRecords.regionPaintings + job.repaintRecords.fullPaintings != paintings) {
          SCOPED_TRACE(testing::Message() << "step " << step << ", signal " << signal.number);
          // The signal is out at this point, so the comparison must leave it out as well.
          EXPECT_EQ(DifferenceFromAFullPainting(job, &signal), "");
        }
        // The change has to fall between taking out and adding, so that the matrix receives the
        // route as it now is.
        copper.Change(job, signal);
        MarkSignalParts(signal);
        AddSignalToMatrix(job, signal);
        break;
      }
      }
    }
    const tArRepaintRecords& records = job.repaintRecords;
    EXPECT_EQ(records.fullPaintings, fullBefore) << "every painting after the first paints a region";
    EXPECT_GE(records.regionPaintings, 10u);
    // The sum can stay below paintings times all tiles only if at least one painting left a tile
    // alone.
    EXPECT_LT(records.regionTiles, uint64_t(records.regionPaintings) * uint64_t(job.matrix.TileCount()))
        << "some regions leave tiles as they are";
  }
}

TEST(ArRepaint, WhatChangedSinceTheFullPaintingDecidesBetweenARegionAndAFullPainting)
{
  struct tCase {
    const char* name;
    std::function<void(cAutoMain&, cRandomCopper&)> change;
    bool full;
  };
  // Moved or added objects, absent signals and cells written directly are left to a region. A full
  // painting is expected when a parameter that goes into the painting changes or the signal list
  // grows. With nothing changed a region painting is still counted.
  const tCase cases[] = {
      {"nothing changed", [](cAutoMain&, cRandomCopper&) {}, false},
      {"cells written outside the painter",
       [](cAutoMain& job, cRandomCopper&) {
         job.matrix.SetCellState(7, 90, 1, 9);
         job.matrix.AddCost(100, 3, 0, -128);
       },
       false},
      {"a wire moved without the matrix hearing of it",
       [](cAutoMain& job, cRandomCopper&) {
         // The first signal whose first segment has a wire gets it lengthened or shortened by ten
         // cells; no matrix call follows, so the repainting has to find the difference itself.
         for (tSignal* s = job.layout->signalList; s; s = s->next)
           if (s->segments->wires) {
             s->segments->wires->x2 += 10 * kRepaintGrid;
             return;
           }
       },
       false},
      {"the obstacles grew", [](cAutoMain& job, cRandomCopper& copper) { copper.AddObject(job, *job.layout->obstacles, false); },
       false},
      {"a signal left out", [](cAutoMain& job, cRandomCopper&) { SetChainFlags(*job.layout->signalList->segments, kSegPresent, 0); },
       false},
      {"a cost factor of the pass changed", [](cAutoMain& job, cRandomCopper&) { job.WorkingRecord().cfPolygon = 7; },
       true},
      {"the wire width changed", [](cAutoMain& job, cRandomCopper&) { job.WorkingRecord().wireWidth = 48000; }, true},
      {"a signal joined the layout", [](cAutoMain& job, cRandomCopper& copper) { copper.AddSignal(job, 99, true); },
       true},
      {"the matrix was written back from a snapshot",
       [](cAutoMain& job, cRandomCopper&) {
         // The restore writes the whole matrix back; the cost box added afterwards makes sure the
         // cells also differ from the painted state.
         ASSERT_TRUE(job.matrix.SaveMatrix());
         job.matrix.SetCellState(50, 50, 0, 1);
         ASSERT_TRUE(job.matrix.RestoreMatrix());
         job.matrix.AddCostBox(40, 40, 80, 45, 1, 120);
       },
       false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    cAutoMain job(0);
    SetupRepaintJob(job);
    cRandomCopper copper(7);
    NewSegmentLocked(job, job.layout->obstacles);
    copper.AddObject(job, *job.layout->obstacles, false);
    SetChainFlags(*job.layout->obstacles, kSegKindMask, kSegObstacle);
    for (int n = 1; n <= 10; ++n)
      copper.AddSignal(job, n, true);
    // This first full painting is what the later call measures its changes against.
    BuildMatrix(job, *job.layout);
    c.change(job, copper);
    // A copy, not a reference, because the differences below need the counts from before the call.
    const tArRepaintRecords before = job.repaintRecords;
    RepaintMatrix(job, *job.layout);
    EXPECT_EQ(job.repaintRecords.fullPaintings - before.fullPaintings, c.full ? 1u : 0u);
    EXPECT_EQ(job.repaintRecords.regionPaintings - before.regionPaintings, c.full ? 0u : 1u);
    EXPECT_EQ(DifferenceFromAFullPainting(job, nullptr), "");
    // A second painting right after finds nothing to paint.
    const uint64_t tiles = job.repaintRecords.regionTiles;
    RepaintMatrix(job, *job.layout);
    EXPECT_EQ(job.repaintRecords.regionTiles, tiles);
  }
}

TEST(ArRepaint, TheOverflowFlagsAreThoseOfThePaintingNotOfTheStepsBefore)
{
  // Four signals on the same wire saturate its counts; with one of them left out the
  // painting saturates nothing, though taking it out of the counts was not exact.
  cAutoMain job(0);
  SetupRepaintJob(job);
  std::vector<tSignal*> stack;
  // Four wires exceed what a count can hold while three still fit, so leaving out a single signal
  // must clear the flag.
  for (int n = 1; n <= 4; ++n) {
    tSignal* signal = NewSignal(job, *job.layout, n, 0, false);
    AddWire(job, *NewSegmentLocked(job, signal->segments), 30 * kRepaintGrid, 60 * kRepaintGrid,
            90 * kRepaintGrid, 60 * kRepaintGrid, 32000, 0, false);
    SetSignalFlags(*signal, kSegKindMask, kSegObstacle);
    stack.push_back(signal);
  }
  BuildMatrix(job, *job.layout);
  ASSERT_TRUE(job.matrix.WireOverflow());
  // False is the expected answer: a saturated count no longer tells how many signals went into it.
  EXPECT_FALSE(RemoveSignalFromMatrix(job, *stack[0]));
  // Taking the signal out of the counts does not make it absent for the painter in this test, so
  // the flag is cleared as well.
  SetChainFlags(*stack[0]->segments, kSegPresent, 0);
  RepaintMatrix(job, *job.layout);
  EXPECT_EQ(job.repaintRecords.regionPaintings, 1u);
  EXPECT_FALSE(job.matrix.WireOverflow());
  EXPECT_EQ(DifferenceFromAFullPainting(job, nullptr), "");
  // Back in: saturated again, and the flag with it.
  SetChainFlags(*stack[0]->segments, kSegPresent, kSegPresent);
  RepaintMatrix(job, *job.layout);
  EXPECT_TRUE(job.matrix.WireOverflow());
  EXPECT_EQ(DifferenceFromAFullPainting(job, nullptr), "");
}

TEST(ArRepaint, AChangeOfTheClassBeingRoutedPaintsOnlyWhatItsClearancesChange)
{
  // Class 1 keeps 0.5 mm from class 2 only; class 3 is as class 0 but for a wider track.
  cDesignRules rules;
  QVector<const cNetClass*> classes;
  cNetClass c0(0, QStringLiteral("default")), c1(1, QStringLiteral("wide gap")), c2(2, QStringLiteral("other")),
      c3(3, QStringLiteral("wide"));
  c2.SetClearance(1, 160000);
  c3.SetWidth(64000);
  // The list holds pointers to these locals, so they have to outlive the rules and the jobs that
  // use them. Their places match the numbers 0 to 3 given to them.
  classes << &c0 << &c1 << &c2 << &c3;
  rules.SetNetClasses(classes);
  struct tCase {
    const char* name;
    int from, to;
    bool full;
  };
  // Only the change to class 3 touches a size that goes into the painting, its track width of
  // 64000; a clearance concerns just some signals and is left to a region.
  const tCase cases[] = {{"to a class with other clearances to some signals", 0, 1, false},
                         {"back again", 1, 0, false},
                         {"to a class of the same clearances and sizes", 0, 0, false},
                         {"to a class of another track width", 0, 3, true}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    cAutoMain job(0);
    SetupRepaintJob(job);
    job.designRules = &rules;
    cRandomCopper copper(11);
    for (int n = 1; n <= 12; ++n)
      copper.AddSignal(job, n, true)->netClass = uint8_t(n % 3);
    job.SelectNetClass(c.from);
    BuildMatrix(job, *job.layout);
    // The old class is reset before the next one is selected, and the matrix stays as painted for
    // the old class until RepaintMatrix runs.
    job.ResetNetClass();
    job.SelectNetClass(c.to);
    const tArRepaintRecords before = job.repaintRecords;
    RepaintMatrix(job, *job.layout);
    EXPECT_EQ(job.repaintRecords.fullPaintings - before.fullPaintings, c.full ? 1u : 0u);
    EXPECT_EQ(job.repaintRecords.regionPaintings - before.regionPaintings, c.full ? 0u : 1u);
    EXPECT_EQ(DifferenceFromAFullPainting(job, nullptr), "");
  }
}
