// The wire table with its chaining and path points, and the sections that say which
// pins belong together and what copper exists: the network and the wiring.
#include "routing/export_dsn.h"

#include "checks/designrules.h"
#include "cstools.h"
#include "geometry/geomutils.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <cmath>
#include <limits>
#include <set>

// ---------------------------------------------------------------------------------------
// Wire table

int cDsnExport::AddEntry(const oWire* wire)
{
  // The entry is a copy, so ChainWires can swap its ends without changing the wire on the board.
  tWireEntry entry;
  entry.x1 = wire->x1;
  entry.y1 = wire->y1;
  entry.x2 = wire->x2;
  entry.y2 = wire->y2;
  entry.width = wire->width;
  if (wire->IsArc()) {
    double cx = 0, cy = 0, radius = 0;
    wire->GetArcCenter(cx, cy);
    GetArcAngles(wire->x1, wire->y1, wire->x2, wire->y2, cx, cy, wire->IsCounterClockwise(), entry.startAngle,
                 entry.endAngle, &radius, false);
    entry.centreX = RoundToInt(cx);
    entry.centreY = RoundToInt(cy);
    entry.radius = RoundToInt(radius);
    // An arc's angles are taken counterclockwise, so for a clockwise wire the arc starts at the
    // wire's second end. WriteArcPoints compares this point with the entry's first end to find the
    // direction of travel.
    entry.arcStartX = wire->IsCounterClockwise() ? wire->x1 : wire->x2;
    entry.arcStartY = wire->IsCounterClockwise() ? wire->y1 : wire->y2;
  }
  wireTable.push_back(entry);
  // Real entries start at index 1. Slot 0 stays as a placeholder, so 0 can stand for "no link" in
  // an entry and for "nothing found" in FindNextEntry.
  return int(wireTable.size()) - 1;
}

void cDsnExport::AddWire(const oWire* wire, int layer)
{
  if (wire->GetLayer() == layer)
    AddEntry(wire);
}

void cDsnExport::AddWireUnchained(const oWire* wire)
{
  // An entry added this way needs no ChainWires and is written by WritePaths as a path of its own,
  // even if other wires touch its ends.
  const int index = AddEntry(wire);
  // A chain of its own: its first and last entry.
  wireTable[size_t(index)].link = -index;
}

int cDsnExport::FindNextEntry(int32_t openX, int32_t openY, bool& reversed) const
{
  double best = std::numeric_limits<double>::max();
  int found = 0;
  // Accepts a point that is nearer than the best so far and closer than chainTolerance. An exact
  // match sets the best to 0 and shuts out all later points, so the first exact match wins. With a
  // tolerance of 10, ends 7 and 4 away lead to the one at 4.
  auto passes = [&](int32_t x, int32_t y) {
    if (best == 0)
      return false;
    if (x == openX && y == openY) {
      best = 0;
      return true;
    }
    const double distance = std::hypot(double(x) - openX, double(y) - openY);
    if (distance < best && distance < chainTolerance) {
      best = distance;
      return true;
    }
    return false;
  };
  for (size_t i = 1; i < wireTable.size(); ++i) {
    const tWireEntry& entry = wireTable[i];
    // A link other than 0 means that the entry already belongs to a chain.
    if (entry.link != 0)
      continue;
    if (passes(entry.x1, entry.y1)) {
      found = int(i);
      reversed = false;
    }
    // Both ends are tried, and the second replaces the first only if it is nearer. A hit here
    // tells the caller to swap the ends.
    if (passes(entry.x2, entry.y2)) {
      found = int(i);
      reversed = true;
    }
  }
  return found;
}

void cDsnExport::ChainWires()
{
  const int count = int(wireTable.size()) - 1;
  for (int a = 1; a <= count; ++a) {
    // An entry already in a chain starts none; growing the last chain again would find
    // nothing new.
    if (wireTable[size_t(a)].link != 0)
      continue;
    // The sign marks the head of a chain, and a link to itself marks its end; a new chain is both
    // at once.
    wireTable[size_t(a)].link = -a;
    int last = a;
    int32_t openX = wireTable[size_t(a)].x2, openY = wireTable[size_t(a)].y2;
    bool reversed = false;
    // Only the open end grows: a wire that would continue the chain at its start
    // begins a chain of its own.
    while (const int next = FindNextEntry(openX, openY, reversed)) {
      tWireEntry& entry = wireTable[size_t(next)];
      if (reversed) {
        // After the swap the second end is the open one. The arc's start point is left alone,
        // which is how WriteArcPoints notices that the arc now runs the other way.
        std::swap(entry.x1, entry.x2);
        std::swap(entry.y1, entry.y2);
      }
      int& previous = wireTable[size_t(last)].link;
      // Only the head has a negative link, and it must stay negative as the chain grows. A chain
      // through entries 1, 3 and 2 ends with the links -3 for entry 1, 2 for entry 3 and 2 for
      // entry 2, which points to itself.
      previous = previous < 0 ? -next : next;
      entry.link = next;
      last = next;
      openX = entry.x2;
      openY = entry.y2;
    }
  }
}

QByteArray cDsnExport::WriteArcPoints(const tWireEntry& entry) const
{
  QByteArray out;
  // An arc this small is written as a straight line between its ends. The test also keeps the
  // ratio under the root below at 1 or less, as asin requires.
  if (entry.radius < chainTolerance)
    return out;
  const double span = entry.endAngle - entry.startAngle;
  // Larger arcs get smaller steps. A tolerance of 100 and a radius of 10000 give asin(0.1), about
  // 0.1002 radians, so a quarter circle gets 15 points between its ends. The limit of 128 steps
  // allows at most 127 such points. The ends themselves are written by WritePaths.
  double step = std::asin(std::sqrt(double(chainTolerance) / entry.radius));
  if (span / step > 128)
    step = span / 128;
  // The points follow the path: downward when the entry runs from the arc's end.
  const bool upward = entry.y1 == entry.arcStartY && entry.x1 == entry.arcStartX;
  // Counted rather than summed, and held off the far end by a hair, so that rounding
  // neither adds a point at the arc's end nor drops the last one before it.
  const double limit = span * (1 - 1e-12);
  for (int k = 1; k * step < limit; ++k) {
    const double angle = upward ? entry.startAngle + k * step : entry.endAngle - k * step;
    out += FormatDsnLength(entry.centreX + entry.radius * std::cos(angle)) + " " +
           FormatDsnLength(entry.centreY + entry.radius * std::sin(angle)) + " ";
  }
  return out;
}

QByteArray cDsnExport::WritePaths(const QByteArray& prefix, const QByteArray& suffix)
{
  QByteArray out;
  const int count = int(wireTable.size()) - 1;
  for (int b = 1; b <= count; ++b) {
    // Only a negative link starts a path; the other entries are reached through their chain.
    if (wireTable[size_t(b)].link >= 0)
      continue;
    out += prefix;
    // Once the head's link is positive, the loop can read every link as a plain index and stop at
    // the entry that points to itself.
    wireTable[size_t(b)].link = -wireTable[size_t(b)].link;
    int e = b;
    for (;;) {
      const tWireEntry& entry = wireTable[size_t(e)];
      // Each entry writes its first end only, so a corner shared by two wires appears once. The
      // second end of the last entry closes the path after the loop.
      out += FormatDsnLength(entry.x1) + " " + FormatDsnLength(entry.y1) + " ";
      out += WriteArcPoints(entry);
      if (entry.link == e || count < entry.link || entry.link <= 0)
        break;
      e = entry.link;
    }
    const tWireEntry& last = wireTable[size_t(e)];
    out += " " + FormatDsnLength(last.x2) + " " + FormatDsnLength(last.y2) + suffix;
  }
  // Leaves just the placeholder, so the next caller starts with an empty table.
  wireTable.resize(1);
  return out;
}

// ---------------------------------------------------------------------------------------
// Network and wiring

QByteArray cDsnExport::WriteNetwork()
{
  QByteArray out = "  (network\n";
  struct tNet {
    QByteArray name;
    int netClass;
  };
  std::vector<tNet> nets;
  std::set<const oSignal*> paired;
  std::vector<std::pair<QByteArray, const oSignal*>> pairs;
  for (const oAny* object : Signals()) {
    const oSignal* signal = object->ToSignal();
    const QByteArray name = ExportName(signal->GetName());
    nets.push_back({name, signal->netClass});
    out += "    (net \"" + name + "\"\n      (pins";
    ForEachObject(signal->GetChildren(), [&](oAny* child) {
      if (const oContactRef* reference = child->ToContactRef()) {
        const oElement* element = reference->GetElement();
        const oContact* contact = reference->GetContact();
        out += " \"" + MakeDsnQuotedName(element ? element->GetName() : QString()) + "\"-\"" +
               MakeDsnQuotedName(contact ? contact->GetName() : QString()) + "\"";
      }
    });
    // A virtual pin joins the net of its signal as pin "1" of the component that WritePlacement
    // wrote under the pin's name.
    for (const VirtualPin& pin : virtualPins)
      if (pin.signal == signal)
        out += " \"" + MakeDsnQuotedName(pin.name) + "\"-\"1\"";
    out += ")\n    )\n";
    // Partners may name each other. Both go into the set at the first visit, so the pair is not
    // written again when the second signal comes up.
    if (const oSignal* partner = signal->GetDiffPairPartner(); partner && !paired.count(signal) && !paired.count(partner)) {
      paired.insert(signal);
      paired.insert(partner);
      pairs.emplace_back(name, partner);
    }
  }
  for (const auto& pair : pairs)
    out += "    (pair (nets \"" + pair.first + "\" \"" + ExportName(pair.second->GetName()) + "\"))\n";

  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  const int classCount = rules ? rules->GetNetClassCount() : 0;
  for (int i = 0; i < classCount; ++i) {
    const cNetClass* netClass = rules->GetNetClassConst(i);
    const int clearance = netClass->GetClearance(i);
    // A class that sets neither width, drill nor clearance has no rule to give and is left out,
    // along with its list of nets.
    if (netClass->GetWidth() == 0 && netClass->GetDrill() == 0 && clearance == 0)
      continue;
    out += "    (class \"" + MakeDsnQuotedName(netClass->GetName()) + "\"\n      ";
    for (const tNet& net : nets)
      if (net.netClass == i)
        out += " \"" + net.name + "\"";
    out += "\n      (rule\n";
    if (netClass->GetWidth() != 0)
      out += "        (width " + FormatDsnLength(std::max(double(netClass->GetWidth()), msWidth)) + ")\n";
    if (clearance != 0)
      out += "        (clearance " + FormatDsnLength(std::max(double(clearance), mdWireWire)) + ")\n";
    out += "      )\n";
    if (netClass->GetDrill() != 0) {
      // This must give the same numbers as RegisterBoardPadstacks, so that the name returned is
      // that of the padstack registered there.
      const int32_t drill = std::max(netClass->GetDrill(), int32_t(std::trunc(msDrill)));
      out += "      (circuit (use_via " +
             GetViaPadstack(1, int32_t(std::trunc(2 * rlMinViaOuter + drill)), drill, 1, 16) + "))\n";
    }
    out += "    )\n";
  }
  out += "  )\n";
  return out;
}

QByteArray cDsnExport::WriteWiring()
{
  QByteArray out = "  (wiring\n";
  for (const oAny* object : Signals()) {
    const oSignal* signal = object->ToSignal();
    const QByteArray net = "      (net \"" + ExportName(signal->GetName()) + "\")";
    std::vector<const oVia*> vias;
    ForEachObject(signal->GetChildren(), [&](oAny* child) {
      if (const oVia* via = child->ToVia()) {
        // Vias are held back and written after all wires of the signal.
        vias.push_back(via);
        return;
      }
      const oWire* wire = child->ToWire();
      if (!wire || wire->GetLayer() < 1 || wire->GetLayer() > 16)
        return;
      // Wires are not chained here, because each one carries its own net clause and may be
      // protected by itself. WritePaths empties the table before the next wire is added.
      AddWireUnchained(wire);
      out += WritePaths("    (wire\n      (path " + GetLayerName(wire->GetLayer()) + " " +
                          FormatDsnLength(wire->width) + " ",
                        ") \n");
      out += net + (wire->style == 2 ? " (type protect)" : "") + "\n    )\n";
    });
    for (const oVia* via : vias) {
      int32_t x = 0, y = 0;
      via->GetCenter(x, y);
      const QByteArray padstack = GetViaPadstack(via->GetNominalShape(), via->GetDiameter(1), via->GetDrill(),
                                                 (via->GetSpan() & 15) + 1, (via->GetSpan() >> 4) + 1);
      out += "    (via\n      " + padstack + " " + FormatDsnLength(x) + " " + FormatDsnLength(y) + "\n" + net +
             "\n    )\n";
    }
  }
  out += "  )\n";
  return out;
}
