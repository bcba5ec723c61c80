#include "autorouter/arpourrepair.h"

#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/arparams.h"
#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "checks/calcrat.h"
#include "checks/connectivitygraph.h"
#include "editor/drawwindow.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

// A pour that loses a piece to one round is joined again by the next.
constexpr int kPourRepairRounds = 2;

// The signals the job routed that have a pour, with airwires only if asked.
std::vector<oSignal*> RoutedPourSignals(const cAutoMain& job, oBoard& board, bool withAirwires)
{
  std::set<int> routed;
  for (const tSignal* signal = job.layout ? job.layout->signalList : nullptr; signal; signal = signal->next)
    if (!signal->keep)
      routed.insert(signal->number);
  std::vector<oSignal*> fallen;
  int number = 0;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    oSignal* signal = object->ToSignal();
    ++number;
    if (!signal || !routed.count(number))
      return;
    bool pour = false, airwire = false;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      if (const oPolygon* polygon = child->ToPolygon())
        pour = pour || polygon->pour != ppCutout;
      else if (const oWire* wire = child->ToWire())
        airwire = airwire || wire->IsAirWire();
    }
    if (pour && (airwire || !withAirwires))
      fallen.push_back(signal);
  });
  return fallen;
}

// Whether the round made a connection: one that makes none leaves the next round where
// it found the board.
bool RoutedAny(cAutoMain& job)
{
  QMutexLocker lock(job.Mutex());
  return job.statistics && job.statistics->current && job.statistics->current->routed > 0;
}

// One round: the signals' connections routed on the board as it stands.
bool JoinRound(const cAutoMain& job, cDrawWindow& window, oBoard& board, const std::vector<oSignal*>& fallen)
{
  oDrawing* drawing = window.GetDrawing();
  cAutoMain::MarkAllSignals(drawing, false);
  for (oSignal* signal : fallen)
    signal->SetFlags(kArRoutingMark);
  cAutoMain repair(0);
  // The job's questions were answered for this board already.
  cAutoMain::KeepOnceAnswer(mbYes);
  repair.CopyPassesFrom(job);
  // Without rip-ups the round keeps no best state, and so needs no job file.
  for (tArPassParams& pass : repair.Passes())
    pass.mnRipupLevel = 0;
  repair.saveInterval = 0;
  repair.Loops.FindBusses = 0;
  repair.Loops.RouteBusses = 0;
  repair.Loops.OptimizeLayout = 0;
  bool laid = PrepareJob(repair, &window, false, 0.0, true) && repair.layout && InitStatistics(repair, true);
  if (laid) {
    CountConnections(repair, *repair.layout);
    laid = JobLoop(repair) && RoutedAny(repair) && WriteResults(repair, *repair.layout, board);
  }
  cAutoMain::MarkAllSignals(drawing, false);
  return laid;
}

// Cut-back steps along a stub.
constexpr int32_t kStubStep = 3200; // 0.01 mm

bool OnFillOf(const oSignal& signal, int layer, int32_t x, int32_t y)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(signal.GetChildren())); oAny* child = it.Current(); it.Next()) {
    const oPolygon* polygon = child->ToPolygon();
    if (!polygon || (layer > 0 && polygon->layer != layer))
      continue;
    for (const cContour* piece = polygon->GetCalculatedData(); piece && !piece->IsTerminator();
         piece = FindNextPolygon(piece))
      if (piece->ContainsPoint(x, y, 1, true))
        return true;
  }
  return false;
}

tArWireKey KeyOf(const oWire& wire)
{
  return tArWireKey{wire.x1, wire.y1, wire.x2, wire.y2, wire.GetLayer()};
}

// What a pass changed on a signal, to be given back should it cost a connection.
struct tStubChanges {
  std::vector<std::pair<oWire*, std::pair<tPoint, tPoint>>> cut; // with its ends before
  std::vector<oWire*> removed;                                   // copies of the wires
  tStubChanges() = default;
  tStubChanges(const tStubChanges&) = delete;
  tStubChanges& operator=(const tStubChanges&) = delete;
  ~tStubChanges()
  {
    for (oWire* wire : removed)
      delete wire;
  }
};

int AirwiresOf(const oSignal& signal)
{
  int airwires = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal.GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oWire* wire = child->ToWire(); wire && wire->IsAirWire())
      ++airwires;
  return airwires;
}

// One pass over the signal's wires: true when one was cut back or taken away.
bool CutBackStubsOf(oSignal& signal, const tArWireKeys& kept, tStubChanges& changes)
{
  bool changed = false;
  std::vector<oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal.GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire(); wire && !wire->IsAirWire() && !wire->IsArc() && wire->GetLayer() >= 1 &&
                                       wire->GetLayer() <= 16)
      wires.push_back(wire);
  for (oWire* wire : wires) {
    const int layer = wire->GetLayer();
    const cConnectivityGraph& graph = signal.GetConnectivityGraph();
    const tPoint ends[2] = {wire->OneEnd(), wire->OtherEnd()};
    const bool held[2] = {graph.HasObjectAtOtherThan(ends[0].x, ends[0].y, layer, wire),
                          graph.HasObjectAtOtherThan(ends[1].x, ends[1].y, layer, wire)};
    // As the design rule check finds a stub: one end on copper, the other on nothing.
    if (held[0] == held[1])
      continue;
    const tPoint free = held[0] ? ends[1] : ends[0], stays = held[0] ? ends[0] : ends[1];
    if (OnFillOf(signal, 0, free.x, free.y) || kept.count(KeyOf(*wire)))
      continue;
    // The first point from the free end on that lies on the fill, one step deeper in.
    const double dx = double(stays.x) - free.x, dy = double(stays.y) - free.y;
    const int steps = std::max(1, int(std::ceil(std::hypot(dx, dy) / kStubStep)));
    const auto at = [&](int step) {
      return tPoint(int32_t(std::lround(free.x + dx * step / steps)), int32_t(std::lround(free.y + dy * step / steps)));
    };
    int inside = -1;
    for (int step = 1; step < steps && inside < 0; ++step) {
      const tPoint p = at(step);
      if (OnFillOf(signal, layer, p.x, p.y))
        inside = step;
    }
    if (inside >= 0 && inside + 1 < steps && OnFillOf(signal, layer, at(inside + 1).x, at(inside + 1).y))
      ++inside;
    changed = true;
    if (inside < 0) {
      changes.removed.push_back(static_cast<oWire*>(wire->Duplicate()));
      signal.RemoveChild(wire, true);
      continue;
    }
    const tPoint end = at(inside);
    changes.cut.push_back({wire, {ends[0], ends[1]}});
    ModifyObjectUndoable(wire, [wire, end, first = !held[0]] { first ? wire->SetStart(end) : wire->SetEnd(end); });
  }
  return changed;
}

// Gives the signal back what the pass changed.
void GiveBack(oSignal& signal, tStubChanges& changes)
{
  for (const auto& cut : changes.cut) {
    oWire* wire = cut.first;
    const std::pair<tPoint, tPoint> was = cut.second;
    ModifyObjectUndoable(wire, [wire, was] { wire->SetEnds(was.first, was.second); });
  }
  for (oWire* wire : changes.removed)
    signal.Add(wire);
  changes.cut.clear();
  changes.removed.clear();
}

// The point nearest to p on a hatch line of the spacing, across or along.
tPoint OnNearestHatchLine(tPoint p, int32_t spacing)
{
  const auto nearest = [spacing](int32_t v) {
    const int64_t low = int64_t(std::floor(double(v) / spacing)) * spacing;
    return v - low <= low + spacing - v ? low : low + spacing;
  };
  const int64_t x = nearest(p.x), y = nearest(p.y);
  return std::llabs(x - p.x) <= std::llabs(y - p.y) ? tPoint(int32_t(x), p.y) : tPoint(p.x, int32_t(y));
}

// Whether the stretch lies on the piece of fill all along.
bool AlongFill(const cContour& piece, tPoint a, tPoint b)
{
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const int steps = std::max(1, int(std::ceil(std::hypot(dx, dy) / kStubStep)));
  for (int step = 0; step <= steps; ++step)
    if (!piece.ContainsPoint(int32_t(std::lround(a.x + dx * step / steps)),
                             int32_t(std::lround(a.y + dy * step / steps)), 1, true))
      return false;
  return true;
}

// A hatched pour joins only the copper that crosses one of its lines: a via or a wire end
// of the signal left in one of its openings, at the end of an airwire, is led to the
// nearest line by a wire as wide as the pour's own lines, within the fill, so that it
// keeps the clearance the fill keeps.
bool JoinHatchOpeningsOf(oSignal& signal)
{
  std::vector<tPoint> ends;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal.GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oWire* wire = child->ToWire(); wire && wire->IsAirWire()) {
      ends.push_back(wire->OneEnd());
      ends.push_back(wire->OtherEnd());
    }
  if (ends.empty())
    return false;
  std::vector<std::pair<const oPolygon*, const cContour*>> pieces;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal.GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oPolygon* polygon = child->ToPolygon(); polygon && polygon->pour == ppHatch && polygon->spacing > 0)
      for (const cContour* piece = polygon->GetCalculatedData(); piece && !piece->IsTerminator();
           piece = FindNextPolygon(piece))
        pieces.emplace_back(polygon, piece);
  bool laid = false;
  std::set<std::pair<int32_t, int32_t>> done;
  for (const tPoint end : ends) {
    for (const auto& [polygon, piece] : pieces) {
      const int layer = polygon->layer;
      if (!piece->ContainsPoint(end.x, end.y, 1, true))
        continue;
      // Only copper of the signal stands for the end, not the pour itself.
      std::vector<oAny*> there;
      signal.GetConnectivityGraph().CollectObjectsAt(end.x, end.y, layer, there);
      bool copper = false;
      for (const oAny* object : there)
        copper = copper || !(object->ToWire() && const_cast<oAny*>(object)->ToWire()->IsAirWire());
      if (!copper)
        continue;
      const tPoint line = OnNearestHatchLine(end, polygon->spacing);
      if (line == end || !done.insert({end.x, end.y}).second || !AlongFill(*piece, end, line))
        continue;
      auto* wire = new oWire(&signal);
      wire->Set(end.x, end.y, line.x, line.y, polygon->width, layer, 0);
      signal.Add(wire);
      laid = true;
      break;
    }
  }
  return laid;
}

} // namespace

bool JoinHatchOpenings(const cAutoMain& job, oBoard& board)
{
  bool laid = false;
  for (oSignal* signal : RoutedPourSignals(job, board, true))
    laid = JoinHatchOpeningsOf(*signal) || laid;
  if (laid && board.CalculatePolygons(true, 0, true, IdentityTransformation))
    CalculateRatsnest(&board, nullptr, nullptr);
  return laid;
}

tArWireKeys PourSignalWires(const cAutoMain& job, oBoard& board)
{
  tArWireKeys keys;
  for (oSignal* signal : RoutedPourSignals(job, board, false))
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oWire* wire = child->ToWire(); wire && !wire->IsAirWire())
        keys.insert(KeyOf(*wire));
  return keys;
}

bool CutBackPourStubs(const cAutoMain& job, oBoard& board, const tArWireKeys& kept)
{
  bool changed = false;
  std::set<oSignal*> done;
  // A wire taken away may leave the one before it a stub in turn.
  for (int round = 0; round < 8; ++round) {
    std::map<oSignal*, std::pair<int, tStubChanges>> touched;
    for (oSignal* signal : RoutedPourSignals(job, board, false)) {
      if (done.count(signal))
        continue;
      const int airwires = AirwiresOf(*signal);
      auto& entry = touched[signal];
      entry.first = airwires;
      if (!CutBackStubsOf(*signal, kept, entry.second))
        touched.erase(signal);
    }
    if (touched.empty())
      break;
    changed = true;
    if (!board.CalculatePolygons(true, 0, true, IdentityTransformation))
      break;
    CalculateRatsnest(&board, nullptr, nullptr);
    // A stub that was the signal's only way onto some copper after all goes back.
    bool gaveBack = false;
    for (auto& [signal, entry] : touched)
      if (AirwiresOf(*signal) > entry.first) {
        GiveBack(*signal, entry.second);
        done.insert(signal);
        gaveBack = true;
      }
    if (gaveBack && board.CalculatePolygons(true, 0, true, IdentityTransformation))
      CalculateRatsnest(&board, nullptr, nullptr);
  }
  return changed;
}

bool JoinFallenPours(cAutoMain& job, oBoard& board)
{
  cDrawWindow* window = job.boardWindow;
  if (!window || !window->GetDrawing() || window->GetDrawing()->GetBoard() != &board || !job.layout)
    return false;
  bool laid = false;
  for (int round = 0; round < kPourRepairRounds; ++round) {
    const std::vector<oSignal*> fallen = RoutedPourSignals(job, board, true);
    if (fallen.empty() || !JoinRound(job, *window, board, fallen))
      break;
    laid = true;
    if (!board.CalculatePolygons(true, 0, true, IdentityTransformation))
      break;
    CalculateRatsnest(&board, nullptr, nullptr);
  }
  return laid;
}
