// What the route step tests check after each step: the design rule check's findings
// (without wire stubs: a route in progress ends at the cursor, not yet at a contact)
// and the airwires of each signal, one fewer than its islands.
#pragma once

#include "quickroute_fixture.h"
#include "route_board.h"

#include "model/o_board.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

namespace RouteChecks {

inline QStringList RuleFindings(RouteBoard::tRouteBoard& board)
{
  QStringList found = QuickRoute::DrcFindings(board);
  found.erase(std::remove_if(found.begin(), found.end(),
                             [](const QString& finding) { return finding.startsWith(QLatin1String("23,")); }),
              found.end());
  return found;
}

// The findings of now that before did not have.
inline QStringList NewFindings(const QStringList& now, const QStringList& before)
{
  QStringList added;
  for (const QString& finding : now)
    if (!before.contains(finding))
      added << finding;
  return added;
}

inline std::map<QString, int> AirWires(RouteBoard::tRouteBoard& board)
{
  std::map<QString, int> counts;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* item = it.Current(); it.Next()) {
    int count = 0;
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next())
      count += object->ToWire() && object->ToWire()->IsAirWire();
    counts[item->ToSignal()->GetName()] = count;
  }
  return counts;
}

// The islands of a signal's wires, joined where wire ends meet, and the ends that no
// other wire of the signal meets.
inline int WireIslands(const std::vector<oWire*>& wires, QStringList& openEnds)
{
  std::vector<int> island(wires.size());
  for (size_t i = 0; i < wires.size(); ++i)
    island[i] = int(i);
  const auto root = [&island](int i) {
    while (island[size_t(i)] != i)
      i = island[size_t(i)];
    return i;
  };
  openEnds.clear();
  for (size_t i = 0; i < wires.size(); ++i)
    for (const tPoint end : {wires[i]->OneEnd(), wires[i]->OtherEnd()}) {
      bool met = false;
      for (size_t j = 0; j < wires.size(); ++j)
        if (j != i && (wires[j]->OneEnd() == end || wires[j]->OtherEnd() == end)) {
          met = true;
          island[size_t(root(int(j)))] = root(int(i));
        }
      if (!met)
        openEnds << QStringLiteral("%1,%2").arg(RouteBoard::tRouteBoard::Mms(end.x), RouteBoard::tRouteBoard::Mms(end.y));
    }
  int count = 0;
  for (size_t i = 0; i < wires.size(); ++i)
    count += root(int(i)) == int(i);
  openEnds.sort();
  return count;
}

} // namespace RouteChecks
