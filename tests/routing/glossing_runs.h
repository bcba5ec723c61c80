// The runs of a board's wires that the glossing tests give the engine: chains on one
// layer through points where exactly two wires meet, alone or in groups of nearby ones.
#pragma once

#include "route_board.h"

#include "commands/undo.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/anypolymap.h"
#include "routing/glosser.h"
#include "routing/routepath.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace GlossingRuns {

using tEnd = std::pair<int32_t, int32_t>;

// The runs of wires of a signal on one layer through points where exactly two wires
// meet. Runs share no end point, so glossing one (which may reach the single wire
// beyond its ends) never touches the wires of another.
inline void CollectRuns(oSignal* signal, std::vector<std::vector<oWire*>>& runs)
{
  std::vector<oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire(); wire && !wire->IsAirWire())
      wires.push_back(wire);
  std::map<tEnd, std::vector<int>> atEnd;
  for (int i = 0; i < int(wires.size()); ++i) {
    atEnd[{wires[i]->x1, wires[i]->y1}].push_back(i);
    atEnd[{wires[i]->x2, wires[i]->y2}].push_back(i);
  }
  const auto passes = [&](const tEnd& end, int from) {
    const std::vector<int>& meeting = atEnd[end];
    if (meeting.size() != 2)
      return -1;
    const int other = meeting[0] == from ? meeting[1] : meeting[0];
    return wires[other]->layer == wires[from]->layer && other != from ? other : -1;
  };
  std::vector<bool> taken(wires.size(), false);
  std::set<tEnd> usedEnds;
  for (int first = 0; first < int(wires.size()); ++first) {
    if (taken[first])
      continue;
    // Walk back to the run's start, then forward to its end.
    int at = first;
    tEnd back{wires[at]->x1, wires[at]->y1};
    for (int steps = 0; steps < int(wires.size()); ++steps) {
      const int previous = passes(back, at);
      if (previous < 0 || previous == first)
        break;
      const oWire* w = wires[previous];
      back = tEnd{w->x1, w->y1} == back ? tEnd{w->x2, w->y2} : tEnd{w->x1, w->y1};
      at = previous;
    }
    std::vector<oWire*> run;
    tEnd front = back;
    for (int steps = 0; at >= 0 && !taken[at] && steps < int(wires.size()); ++steps) {
      taken[at] = true;
      run.push_back(wires[at]);
      const oWire* w = wires[at];
      front = tEnd{w->x1, w->y1} == front ? tEnd{w->x2, w->y2} : tEnd{w->x1, w->y1};
      at = passes(front, at);
    }
    if (run.size() >= 2 && back != front && !usedEnds.count(back) && !usedEnds.count(front)) {
      usedEnds.insert(back);
      usedEnds.insert(front);
      runs.push_back(std::move(run));
    }
  }
}

// The runs in lists of up to four neighbours: taken in columns of the given width, each
// column from the bottom up, by where their first wire starts. Each list holds nearby
// runs of several signals, as the tracks moved by one push are.
inline std::vector<std::vector<size_t>> GroupNearbyRuns(const std::vector<std::vector<oWire*>>& runs, double column)
{
  constexpr size_t ListSize = 4;
  std::vector<size_t> order(runs.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  const auto place = [&](size_t i) {
    const oWire* first = runs[i].front();
    return std::make_pair(int64_t(std::floor(first->x1 / column)), first->y1);
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return place(a) < place(b); });
  std::vector<std::vector<size_t>> groups;
  for (size_t i = 0; i < order.size(); i += ListSize)
    groups.emplace_back(order.begin() + long(i), order.begin() + long(std::min(i + ListSize, order.size())));
  return groups;
}

struct tGroupGlossing {
  QString xml;
  // The shapes the searches asked for.
  size_t shapes = 0;
  size_t groups = 0, runs = 0;
  bool changed = false;
  qint64 glossNs = 0;
  bool undoRestores = false;
};

// Glosses each group of nearby runs of the board (read from text) together, in one
// undo step and in the given mode; the engine keeps its answers or searches afresh.
inline tGroupGlossing GlossGroups(const QByteArray& text, int mode, bool keepAnswers, double column)
{
  tGroupGlossing result;
  oAnyPolyMap::Instance().Clear();
  RouteBoard::tRouteBoard board(text);
  const QString xml = board.BoardXml();
  std::vector<std::vector<oWire*>> runs;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* entry = it.Current(); it.Next())
    if (oSignal* signal = entry->ToSignal())
      CollectRuns(signal, runs);
  std::vector<std::unique_ptr<cRoutePath>> paths;
  for (const std::vector<oWire*>& run : runs)
    paths.push_back(std::make_unique<cRoutePath>(run));
  GlossingEngine& engine = GlossingEngine::Instance();
  const int oldMode = engine.GetMode();
  engine.SetMode(mode);
  engine.AllowSearchMemo(keepAnswers);
  QElapsedTimer timer;
  timer.start();
  board.drawing()->BeginUndoStep(QStringLiteral("Smooth Route"));
  for (const std::vector<size_t>& group : GroupNearbyRuns(runs, column)) {
    std::vector<cRoutePath*> list;
    for (size_t index : group)
      list.push_back(paths[index].get());
    engine.GlossPaths(list, false);
    ++result.groups;
  }
  board.drawing()->EndUndoStep();
  result.glossNs = timer.nsecsElapsed();
  engine.AllowSearchMemo(true);
  engine.SetMode(oldMode);
  result.runs = paths.size();
  result.shapes = oAnyPolyMap::Instance().Size();
  result.xml = board.BoardXml();
  result.changed = result.xml != xml;
  paths.clear();
  board.canvas().GetUndoHandler().Undo(false);
  result.undoRestores = board.BoardXml() == xml;
  oAnyPolyMap::Instance().Clear();
  return result;
}

} // namespace GlossingRuns
