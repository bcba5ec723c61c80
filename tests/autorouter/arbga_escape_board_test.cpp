/*
 * Escapes a generated ball field from start to finish and follows the result to the written board.
 * A first run makes the result, a second run on the same shape must give an identical one, and a
 * plain autorouter job then borrows the first run's result list, applies it and writes the board.
 * The vias and wires counted in the result are compared with those the written board reports, and
 * the design rule findings of three kinds must be zero. The first run must stay alive throughout,
 * because the result is used by reference.
 */
#include "ar_bga_run.h"

#include "autorouter/arvoronoi.h"
#include "checks/drc.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Everything a result holds, in its order, to compare two runs.
std::string BgaResultText(const BgaEscapeResult& result)
{
  // The int casts make layer numbers come out as digits even if the field is a one-byte type,
  // which a stream would write as a character.
  std::ostringstream out;
  out << "layer " << int(result.layer) << " outline";
  for (const tVorPoint& p : result.outline.outer())
    out << " " << p.x() << "," << p.y();
  for (const auto& signal : result.signalResults) {
    out << "\nsignal " << signal->name.toStdString();
    for (const auto& group : signal->connections) {
      out << "\n group";
      for (const BgaEscapePoint& p : group->points)
        out << " p" << p.x << "," << p.y << "," << int(p.layer);
      for (const BgaEscapeWire& w : group->wires)
        out << " w" << w.x1 << "," << w.y1 << "," << w.x2 << "," << w.y2 << "," << w.width << ","
            << int(w.layer);
      for (const BgaEscapeVia& v : group->vias)
        out << " v" << v.x << "," << v.y << "," << v.drill << "," << int(v.firstLayer) << "-"
            << int(v.lastLayer);
    }
  }
  for (const auto& link : result.escapeLinks)
    out << "\nlink " << link->fromX << "," << link->fromY << " " << link->toX << "," << link->toY << " "
        << int(link->layer);
  return out.str();
}

struct tBgaResultCounts {
  int escaped = 0;
  int vias = 0;
  int wires = 0;
};

tBgaResultCounts CountBgaResult(const BgaEscapeResult& result)
{
  tBgaResultCounts counts;
  for (const auto& signal : result.signalResults) {
    bool routed = false;
    for (const auto& group : signal->connections) {
      counts.vias += int(group->vias.size());
      counts.wires += int(group->wires.size());
      // One wire or via in any group makes the signal count as escaped, once; points alone do not.
      // A signal with one group of 2 vias and another of 3 wires adds 1 escaped, 2 vias and 3
      // wires.
      routed = routed || !group->wires.empty() || !group->vias.empty();
    }
    counts.escaped += routed ? 1 : 0;
  }
  return counts;
}

} // namespace

TEST(BgaEscapeBoard, ATenByTenFieldIsEscapedAppliedAndWrittenWithoutClearanceFaults)
{
  const tBgaBoardShape shape;
  const QString text = MakeBgaBoardText(shape);
  const int signalCount = CountBgaBoardSignals(text);
  EXPECT_GE(signalCount, 70);
  EXPECT_LT(signalCount, 95);

  tBgaDriverRun run(shape);
  ASSERT_TRUE(run.route.Ready());
  EXPECT_FALSE(run.Run());
  ASSERT_EQ(run.results.Results().size(), 1u) << qPrintable(run.job.ActivityText());
  const BgaEscapeResult& result = *run.results.Results().front();
  const tBgaResultCounts counts = CountBgaResult(result);
  EXPECT_GT(counts.escaped, 0);
  EXPECT_GT(counts.wires, 0);

  // The same run again gives the same result.
  {
    // This run has a job and result list of its own, so nothing is carried over from the first
    // one.
    tBgaDriverRun again(shape);
    ASSERT_TRUE(again.route.Ready());
    again.Run();
    ASSERT_EQ(again.results.Results().size(), 1u);
    EXPECT_EQ(BgaResultText(*again.results.Results().front()), BgaResultText(result));
  }

  // A plain job of the same board takes the escapes over and writes them to the board.
  cAutoVoronoiMain plain(2);
  // The list stays the property of the first run; the plain job borrows it until the pointer is
  // cleared below.
  plain.sharedBgaResults = &run.results;
  cHeadlessRoute apply(text, plain);
  ASSERT_TRUE(apply.Ready());
  // Must come after the board is ready and before Finish writes it. Applying also sets appliedPart
  // in the groups, which the loop below looks at.
  EXPECT_TRUE(plain.ApplyBgaResults());
  for (const auto& signal : result.signalResults)
    for (const auto& group : signal->connections)
      EXPECT_NE(group->appliedPart, nullptr) << qPrintable(signal->name);
  tHeadlessRouteStages stages;
  stages.vorUdodad = false;
  apply.Finish(stages);
  plain.sharedBgaResults = nullptr;
  EXPECT_TRUE(apply.result.written);
  // Equal counts mean that the written board has the vias and new wires of the escape and no
  // others.
  EXPECT_EQ(apply.result.vias, counts.vias);
  EXPECT_EQ(apply.result.newWires, counts.wires);
  // A kind without findings may have no entry in the map, and at() would throw for it, so count()
  // is asked first and a missing kind is taken as 0.
  for (const int kind : {dkClearance, dkWidth, dkOverlap})
    EXPECT_EQ(apply.result.findings.count(kind) ? apply.result.findings.at(kind) : 0, 0) << "kind " << kind;
  std::printf("BGA %dx%d: %d signals, %d escaped, %d vias, %.1f mm of wire\n", shape.size, shape.size,
              signalCount, counts.escaped, apply.result.vias, apply.result.wireLength);
}
