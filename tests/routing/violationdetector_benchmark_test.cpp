// The speed of the violation detector and the walk-around on the seeded board of 2,000
// elements: HasViolation for every copper wire beside a plain pass over the same
// neighbours that only compares boxes, and WalkAroundAuto for wires among their
// neighbours beside building the obstacle polygons alone, each pair measured in the
// same run.
#include "route_board.h"

#include "model/o_board.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/anypolymap.h"
#include "routing/contourmaker.h"
#include "routing/obstrutils.h"
#include "routing/violationdetector.h"

#include "seeded_board.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace ViolationDetectorBenchmark {

using RouteBoard::tRouteBoard;

std::vector<oWire*> CopperWires(oBoard* board)
{
  std::vector<oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next())
    if (oSignal* signal = entry->ToSignal())
      for (cObjectListIterator child(const_cast<cObjectList&>(signal->GetChildren())); oAny* object = child.Current();
           child.Next())
        if (oWire* wire = object->ToWire(); wire && !wire->IsAirWire() && wire->curve == 0)
          wires.push_back(wire);
  return wires;
}

double Ratio(qint64 measured, qint64 reference)
{
  return reference > 0 ? double(measured) / double(reference) : 0.0;
}

TEST(ViolationDetectorBenchmark, DISABLED_SeededBoardViolationsAndWalkArounds)
{
  oAnyPolyMap::Instance().Clear();
  tRouteBoard b(MakeSeededBoardText(1, 2000, 8).toUtf8());
  ASSERT_TRUE(b.board());
  b.drawing()->GetSettings().wireBend = 1;
  const std::vector<oWire*> wires = CopperWires(b.board());
  ASSERT_FALSE(wires.empty());

  QElapsedTimer timer;
  timer.start();
  size_t violating = 0;
  for (oWire* wire : wires)
    violating += HasViolation(wire);
  const qint64 detectorNs = timer.nsecsElapsed();

  // The same neighbours, each only tested for a box overlap with the wire grown by its
  // half width.
  timer.restart();
  size_t overlapping = 0;
  for (oWire* wire : wires) {
    std::vector<oAny*> neighbours;
    CollectObjectsInBox(wire, wire->layer, GetNeighbourhoodBox(wire), neighbours);
    cBox box = wire->GetExtent();
    for (const oAny* neighbour : neighbours)
      overlapping += box.Overlaps(neighbour->GetExtent());
  }
  const qint64 plainNs = timer.nsecsElapsed();

  // Walk-arounds of violating wires around the track they hit first, as the pusher
  // hands them over.
  std::vector<oWire*> walkers;
  std::vector<std::vector<oAny*>> obstacles;
  for (size_t i = 0; i < wires.size() && walkers.size() < 400; ++i) {
    std::vector<oAny*> track;
    uint8_t layer = 0;
    int32_t width = 0;
    tViolationList records;
    FindClosestViolation({wires[i]}, wires[i]->layer, track, layer, width, records);
    std::vector<oAny*> hit;
    for (oAny* object : track) {
      tRing ring;
      if (MakeObstaclePolygon(object, wires[i]->layer, 0, ring))
        hit.push_back(object);
    }
    if (hit.empty())
      continue;
    walkers.push_back(wires[i]);
    obstacles.push_back(hit);
  }
  const size_t walks = walkers.size();
  oAnyPolyMap::Instance().Clear();
  timer.restart();
  size_t walked = 0, added = 0;
  for (size_t i = 0; i < walks; ++i) {
    tWireList toRemove, toAdd;
    walked += WalkAroundAuto(obstacles[i], walkers[i]->width, {walkers[i]}, toRemove, toAdd);
    added += toAdd.size();
    for (oWire* wire : toAdd)
      delete wire;
  }
  const qint64 walkNs = timer.nsecsElapsed();

  timer.restart();
  size_t polygons = 0;
  for (size_t i = 0; i < walks; ++i) {
    std::vector<int32_t> swells;
    for (const oAny* obstacle : obstacles[i])
      swells.push_back(walkers[i]->width / 2 + ObstrUtils::GetWireClearance(walkers[i]->Signal(), obstacle));
    std::vector<tPolygon> contours, violations;
    MakeObstaclePolygons(false, obstacles[i], swells, 0, walkers[i]->layer, contours);
    MakeObstaclePolygons(false, obstacles[i], swells, 4, walkers[i]->layer, violations);
    polygons += contours.size() + violations.size();
  }
  const qint64 polygonNs = timer.nsecsElapsed();

  std::printf("HasViolation for %zu wires: %.2f ms, %zu violating\n", wires.size(), detectorNs / 1e6, violating);
  std::printf("box overlaps of the same neighbours: %.2f ms, %zu overlaps; ratio %.2f\n", plainNs / 1e6, overlapping,
              Ratio(detectorNs, plainNs));
  std::printf("WalkAroundAuto for %zu wires: %.2f ms, %zu walked, %zu new wires\n", walks, walkNs / 1e6, walked, added);
  std::printf("obstacle polygons alone: %.2f ms, %zu polygons; ratio %.2f\n", polygonNs / 1e6, polygons,
              Ratio(walkNs, polygonNs));
  EXPECT_GT(walks, 0u);
  oAnyPolyMap::Instance().Clear();
}

} // namespace ViolationDetectorBenchmark
