/*
 * Moves a picked object or group across a drawing and keeps its connections up to date.
 * Construction marks and saves the members' flags, sorts them into a list that is transformed as
 * it stands and into owners whose wires are re-routed with their angles kept, and freezes the
 * connectivity of the signals concerned. A move step works out the re-routed courses, keeps
 * different signals apart, writes the courses, and only then transforms the rigid objects and
 * mends airwires and net wires. A change of mode or keys undoes the preparation and repeats it
 * from the saved flags. Finish makes the connections at the new place and rejoins separated pads;
 * destruction releases what is left.
 */
#include "routing/mover.h"

#include "checks/connectivitygraph.h"
#include "checks/designrules.h"
#include "checks/drcobserver.h"
#include "commands/commands.h"
#include "cstools.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_any.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_group.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_pin.h"
#include "model/o_polygo.h"
#include "model/o_port.h"
#include "model/o_rectangle.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_signalvias.h"
#include "model/o_spline.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "optionvariables.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace MoverDetail {

// The marks of a move: which ends or parts follow (0xF0), the picked object (0x100)
// and what is dragged along (0x200).
constexpr uint32_t PartMarks = 0xF0;
constexpr uint32_t BothEnds = 0x30;
// This is 0xF0 and 0x200 without 0x100, so restoring marks leaves the mark of the picked object
// alone. MoveMarks, which adds 0x100, is cleared only at the final release.
constexpr uint32_t RestoredMarks = 0x2F0;
constexpr uint32_t MoveMarks = 0x3F0;
constexpr uint32_t GroupMoveMask = 0xC0F;
constexpr uint32_t SingleMoveMask = 0x100;
using WireKinds::UnroutedLayer;
constexpr int NetsLayer = 91;

oSignal* SignalOf(const oAny* object)
{
  // Null in gives null out, and an object may have no signal, so callers test the result before
  // using it.
  if (!object)
    return nullptr;
  if (const oContact* contact = object->ToContact())
    return contact->Signal();
  return object->GetSignal();
}

oSignal* SignalChildOwner(const oAny* object)
{
  oAny* owner = object ? object->Parent() : nullptr;
  return owner ? owner->ToSignal() : nullptr;
}

oPolygon* PolygonChildOwner(const oAny* object)
{
  oAny* owner = object ? object->Parent() : nullptr;
  return owner ? owner->ToPolygon() : nullptr;
}


template <class tFunction>
void ForEachChild(const cObjectList& list, tFunction function)
{
  // The iterator takes a non-const list, hence the cast; the loop itself changes nothing. A
  // callback cannot break off the walk, so those that are done early return at once for the
  // remaining children.
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* child = it.Current(); it.Next())
    function(child);
}

// Where a moved object connects: a via's or contact's position, a wire's two ends.
std::vector<tPoint> GetConnectionPoints(const oAny* object)
{
  // The order of the points is fixed, first end before second. Move compares the lists from before
  // and after a transformation index by index and depends on that.
  if (const oWire* wire = object->ToWire())
    return {wire->OneEnd(), wire->OtherEnd()};
  if (object->ToVia() || object->ToContact()) {
    tPoint p;
    object->GetCenter(p.x, p.y);
    return {p};
  }
  return {};
}

tPoint CenterOf(const oAny* object)
{
  tPoint p;
  object->GetCenter(p.x, p.y);
  return p;
}

// ---- The four instance lookups: a gate instance or a module instance ----

cTransformation GetInstanceTransformation(const oAny* instance)
{
  cTransformation placement;
  // Anything that is neither kind of instance, null included, trips the assertion and gets the
  // default placement back.
  if (instance && (instance->ToInstance() || instance->ToModInst()))
    instance->GetTransformation(placement);
  else
    KELVO_ASSERT(false);
  return placement;
}

std::vector<oAny*> GetInstancePins(const oAny* instance)
{
  std::vector<oAny*> pins;
  if (const oInstance* gate = instance ? instance->ToInstance() : nullptr) {
    for (oPin* pin : gate->GetPins())
      pins.push_back(pin);
  } else if (const oModInst* modInst = instance ? instance->ToModInst() : nullptr) {
    // A module instance without a module yields an empty list, which the callers treat as having
    // no pins.
    if (const oModule* module = modInst->GetModule())
      ForEachChild(module->GetPorts(), [&](oAny* port) { pins.push_back(port); });
  } else {
    KELVO_ASSERT(false);
  }
  return pins;
}

oAny* GetInstancePinAt(const oAny* instance, tPoint point)
{
  if (const oInstance* gate = instance ? instance->ToInstance() : nullptr)
    return gate->FindPinAt(point.x, point.y);
  if (const oModInst* modInst = instance ? instance->ToModInst() : nullptr)
    return modInst->FindPortAt(point.x, point.y);
  KELVO_ASSERT(false);
  return nullptr;
}

oSegment* GetSegmentOfPin(const oAny* instance, const oAny* pin)
{
  oSheet* sheet = instance ? instance->GetSheet() : nullptr;
  if (const oInstance* gate = instance ? instance->ToInstance() : nullptr)
    return sheet ? sheet->FindSegmentOfPinRef(gate, pin) : nullptr;
  // The pin is tested here because ToPort() is called on it; the gate branch hands the pin on
  // without following it.
  if (const oModInst* modInst = instance ? instance->ToModInst() : nullptr)
    return sheet && pin ? sheet->FindSegmentOfPortRef(modInst, pin->ToPort()) : nullptr;
  KELVO_ASSERT(false);
  return nullptr;
}

tPoint PlacedPinPosition(const oAny* instance, const oAny* pin)
{
  // The pin's centre is taken in the coordinates of its symbol or module, so the instance's
  // placement has to be applied before two pins of different instances can be compared.
  return GetInstanceTransformation(instance).TransformPoint(CenterOf(pin));
}

// ---- Copper of different signals after a move step ----

// A piece of a signal's copper: a wire's straight segment, or a pad by its box.
struct tCopper {
  tPoint a, b;
  // Stays 0 for a pad, whose extent lies in its box; Meet can then subtract the half widths of
  // both pieces without asking which kind they are.
  int32_t halfWidth = 0;
  // The wire's layer; 17 for a pad on every copper layer.
  int layer = 0;
  bool pad = false;
  // Not the course it had before the step: only where one of two pieces is new can they
  // meet where they did not.
  bool changed = false;
  cBox box;
  // Where the piece comes from: the wire before the step, the pad's box before it.
  const oWire* source = nullptr;
  cBox padBefore;
};
using tCopperList = std::vector<tCopper>;

constexpr int PadsLayer = 17;

tCopper WireCopper(tPoint a, tPoint b, int32_t width, int layer, bool changed)
{
  tCopper copper;
  copper.a = a;
  copper.b = b;
  // Whole-number halving: a width of 7 gives 3. The box below grows by the same amount, so it
  // covers the copper that the distance test assumes.
  copper.halfWidth = width / 2;
  copper.layer = layer;
  copper.changed = changed;
  copper.box = cBox(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y))
                   .Inflated(copper.halfWidth);
  return copper;
}

bool OnOneLayer(const tCopper& one, const tCopper& other)
{
  // A piece on layer 17 shares a layer with anything on 1 to 16 and with another piece on 17. A
  // wire on layer 20, for example, meets no such pad, though it still meets wires on layer 20.
  const auto copperLayer = [](int layer) { return layer >= 1 && layer <= 16; };
  if (one.layer == PadsLayer)
    return copperLayer(other.layer) || other.layer == PadsLayer;
  if (other.layer == PadsLayer)
    return copperLayer(one.layer);
  return one.layer == other.layer;
}

double SegmentToBox(tPoint a, tPoint b, const cBox& box)
{
  // A segment that touches the box, or lies inside it, is at distance 0. Without this test a
  // segment wholly inside would be given its distance to the nearest edge.
  if (SegmentMeetsBox(a.x, a.y, b.x, b.y, box))
    return 0;
  // The corners go round the box, so each one and its successor make an edge, and the remainder of
  // 4 closes the last edge back to the first corner.
  const tPoint corners[4] = {{box.left, box.bottom}, {box.right, box.bottom}, {box.right, box.top}, {box.left, box.top}};
  int32_t distance = std::numeric_limits<int32_t>::max();
  for (int i = 0; i < 4; ++i) {
    const tPoint& from = corners[i];
    const tPoint& to = corners[(i + 1) % 4];
    distance = std::min(distance, SegmentDistance(a.x, a.y, b.x, b.y, from.x, from.y, to.x, to.y));
  }
  return distance;
}

// Whether the two pieces come closer than the clearance; pads against pads are the
// parts' own affair, not the tracks'.
bool Meet(const tCopper& one, const tCopper& other, int32_t clearance)
{
  if (one.pad && other.pad)
    return false;
  // A cheap test before the exact distance. Growing one of the boxes by the full clearance is
  // enough, as the boxes already include the wires' half widths.
  if (!OnOneLayer(one, other) || !one.box.Inflated(clearance).Overlaps(other.box))
    return false;
  double distance = 0;
  if (one.pad)
    distance = SegmentToBox(other.a, other.b, one.box);
  else if (other.pad)
    distance = SegmentToBox(one.a, one.b, other.box);
  else
    distance = SegmentDistance(one.a.x, one.a.y, one.b.x, one.b.y, other.a.x, other.a.y, other.b.x, other.b.y);
  // Copper exactly at the clearance does not meet. Two wires of width 20 whose centre lines are 50
  // apart leave 50 - 10 - 10 = 30, which passes at a clearance of 30 and fails at 31.
  return distance - one.halfWidth - other.halfWidth < clearance;
}

// A new course of a wire: what a course laid anew can keep clear. A moved pad that
// lands on a track that stays is the place's fault, not the course's.
bool IsNewCourse(const tCopper& copper)
{
  return copper.changed && !copper.pad;
}

// The piece as it was before the step.
tCopper Before(const tCopper& copper)
{
  if (copper.pad) {
    tCopper before = copper;
    before.box = copper.padBefore;
    before.a = before.b = tPoint(before.box.GetCenterX(), before.box.GetCenterY());
    return before;
  }
  // A piece without a source is one that does not move, so it is its own state before the step.
  if (!copper.source)
    return copper;
  return WireCopper(copper.source->OneEnd(), copper.source->OtherEnd(), copper.source->width, copper.source->layer,
                    false);
}

cBox NewCoursesBox(const tCopperList& list)
{
  cBox box;
  for (const tCopper& copper : list)
    if (IsNewCourse(copper))
      box.Unite(copper.box);
  return box;
}

// Whether a new course of a wire in one list meets a piece of the other, or a piece of
// the one meets a new course in the other, where the two did not meet before the step.
bool NewlyMeet(const tCopperList& one, const tCopperList& other, int32_t clearance)
{
  const cBox otherNew = NewCoursesBox(other).Inflated(clearance);
  for (const tCopper& p : one) {
    // An old piece matters only near a new course in the other list. This skips most of the pair
    // tests when few wires have changed.
    if (!IsNewCourse(p) && (otherNew.IsEmpty() || !p.box.Overlaps(otherNew)))
      continue;
    // The last test looks at where both pieces were before the step: copper that was already too
    // close does not count, so an old conflict alone does not get a signal re-routed.
    for (const tCopper& q : other)
      if ((IsNewCourse(p) || IsNewCourse(q)) && Meet(p, q, clearance) && !Meet(Before(p), Before(q), clearance))
        return true;
  }
  return false;
}

// The signal's copper as the result leaves it: its wires' new courses and its moved
// pads.
tCopperList CopperOf(const tOrthoResultMap& result, const std::vector<std::pair<oAny*, cBox>>& pads)
{
  tCopperList list;
  // A wire whose result is an empty list of segments is to be removed, and so adds no copper here.
  for (const auto& [object, segments] : result) {
    const oWire* wire = object->ToWire();
    if (!wire || wire->IsAirWire())
      continue;
    // One segment between the wire's present ends, in either direction, means that the wire stays.
    // This is what later separates new courses from old ones, so it has to be asked before the
    // result is written into the wires.
    const bool unchanged = segments.size() == 1 && wire->GetEndAt(tPoint(segments[0].x1, segments[0].y1)) >= 0 &&
                           wire->GetEndAt(tPoint(segments[0].x2, segments[0].y2)) >= 0;
    for (const tOrthoSegment& s : segments) {
      list.push_back(WireCopper(tPoint(s.x1, s.y1), tPoint(s.x2, s.y2), wire->width, wire->layer, !unchanged));
      list.back().source = wire;
    }
  }
  for (const auto& [contact, box] : pads) {
    tCopper copper;
    copper.pad = true;
    copper.changed = true;
    copper.layer = contact->ToContact() ? contact->ToContact()->GetLayer() : PadsLayer;
    copper.box = box;
    // The contact has not been moved yet when this runs, so its present box is the one from before
    // the step, while `box` is where it will land.
    copper.padBefore = contact->GetBoundingBox();
    copper.a = copper.b = tPoint(box.GetCenterX(), box.GetCenterY());
    list.push_back(copper);
  }
  return list;
}

// A chain of a signal's wires from a moved pad: its vertices from the pad on, and the
// wire between each two.
struct tPadChain {
  tPoint pad;
  tPoint movedPad;
  std::vector<tPoint> vertices;
  std::vector<oWire*> wires;
};

// The chain from the pad along wires of one layer that meet no other wire, via or pad,
// up to where that ends; false when the pad has no single straight wire, or the chain
// ends at another pad that moves.
bool FollowPadChain(const std::vector<oWire*>& wires, const std::vector<tPoint>& terminals,
                    const std::vector<tPoint>& movedPads, const oContact* contact, tPadChain& chain)
{
  constexpr std::size_t MaxChainWires = 32;
  const tPoint pad = CenterOf(contact);
  oWire* first = nullptr;
  // A second wire at the pad makes it unclear which track should follow, so the search gives up
  // instead of choosing one.
  for (oWire* wire : wires)
    if (wire->GetEndAt(pad) >= 0 && contact->ConnectsAt(pad.x, pad.y, wire->layer)) {
      if (first)
        return false;
      first = wire;
    }
  if (!first)
    return false;
  chain.pad = pad;
  chain.vertices = {pad};
  const auto isTerminal = [&](tPoint p) { return std::find(terminals.begin(), terminals.end(), p) != terminals.end(); };
  for (oWire* wire = first; wire;) {
    // A wire met a second time means that the chain runs in a ring; without this test a ring would
    // be followed until the length limit.
    if (wire->curve != 0 || std::find(chain.wires.begin(), chain.wires.end(), wire) != chain.wires.end())
      return false;
    tPoint next;
    if (!wire->GetOtherEnd(chain.vertices.back(), next))
      return false;
    chain.wires.push_back(wire);
    chain.vertices.push_back(next);
    if (std::find(movedPads.begin(), movedPads.end(), next) != movedPads.end())
      return false;
    // Stopping at a fixed point, or after 32 wires, counts as success: the last vertex then simply
    // is the place where the old track goes on.
    if (isTerminal(next) || chain.wires.size() >= MaxChainWires)
      break;
    oWire* following = nullptr;
    int meeting = 0;
    // The chain continues only where exactly one other wire of the layer ends. At a free end or a
    // branch it stops, because moving a branch point would pull the other tracks along.
    for (oWire* other : wires)
      if (other != wire && other->layer == wire->layer && other->GetEndAt(next) >= 0) {
        following = other;
        ++meeting;
      }
    wire = meeting == 1 ? following : nullptr;
  }
  return true;
}

int64_t Sign(int64_t value)
{
  // Each comparison gives 0 or 1, so 5 yields 1, -5 yields -1 and 0 yields 0.
  return (value > 0) - (value < 0);
}

double Length(tPoint a, tPoint b)
{
  return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// The ways from a to b in the allowed directions with at most one bend: straight when
// the two lie on one, otherwise diagonal first, straight first, and the two right-angled
// ones.
std::vector<std::vector<tPoint>> LegsBetween(tPoint a, tPoint b)
{
  // From (0, 0) to (10, 4) the shorter side is m = 4, which gives the bends (4, 4) for the
  // diagonal first, (6, 0) for the straight leg first, and (10, 0) and (0, 4) for the right
  // angles. The order matters: the fallback course in KeepSignalsApart takes the first entry.
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  if (dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy))
    return {{a, b}};
  const int64_t m = std::min(std::llabs(dx), std::llabs(dy));
  const tPoint diagonal(int32_t(a.x + Sign(dx) * m), int32_t(a.y + Sign(dy) * m));
  const tPoint straight(int32_t(b.x - Sign(dx) * m), int32_t(b.y - Sign(dy) * m));
  return {{a, diagonal, b}, {a, straight, b}, {a, tPoint(b.x, a.y), b}, {a, tPoint(a.x, b.y), b}};
}

// Where the ray from p in the direction d meets the line through a and b, not behind p;
// false when it runs parallel.
bool RayMeetsLine(tPoint p, tPoint d, tPoint a, tPoint b, tPoint& at, double& along)
{
  const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
  // Solves p + t * d = a + along * (b - a) by cross products. From (0, 0) along (1, 0) to the line
  // (5, -5)-(5, 5) the denominator is 10, t is 5 and along is 0.5, so the two meet at (5, 0). Two
  // equal points a and b also give 0 here and are refused.
  const double denominator = double(d.x) * ey - double(d.y) * ex;
  if (std::fabs(denominator) < 1e-9)
    return false;
  const double wx = double(a.x) - p.x, wy = double(a.y) - p.y;
  const double t = (wx * ey - wy * ex) / denominator;
  if (t <= 0)
    return false;
  // 0 at a and 1 at b; a negative value lies on the line before a. It is not limited here, so the
  // caller decides how much of the line may be used.
  along = (wx * d.y - wy * d.x) / denominator;
  at = tPoint(int32_t(std::llround(p.x + t * d.x)), int32_t(std::llround(p.y + t * d.y)));
  return true;
}

// No turn of the course sharper than a right angle.
bool TurnsGently(const std::vector<tPoint>& course)
{
  for (std::size_t i = 2; i < course.size(); ++i) {
    const double ax = double(course[i - 1].x) - course[i - 2].x, ay = double(course[i - 1].y) - course[i - 2].y;
    const double bx = double(course[i].x) - course[i - 1].x, by = double(course[i].y) - course[i - 1].y;
    // A negative dot product means a change of direction of more than 90 degrees. Legs (10, 0) and
    // (0, 10) give 0 and pass; (10, 0) and (-5, 5) give -50 and fail. A course of fewer than three
    // points has no turn and passes.
    if (ax * bx + ay * by < 0)
      return false;
  }
  return true;
}

// A new course of a chain: wire `kept` takes the course, the wires before it go.
struct tChainCourse {
  std::vector<tPoint> points;
  // The index of that wire in the chain. The points end at vertices[kept + 1], its old far end, so
  // the wires after it need no change.
  std::size_t kept = 0;
  double cost = std::numeric_limits<double>::infinity();
};

// The courses from the moved pad that join the chain at one of its vertices or on the
// line of one of its wires, cheapest first by length and bends; the order of the
// candidates decides among equal costs.
std::vector<tChainCourse> ChainCourses(const tPadChain& chain)
{
  // This makes 64000 units: a course with one bend more is chosen only if it saves more length
  // than that.
  constexpr double BendCost = 0.2 * 320000;
  std::vector<tChainCourse> courses;
  const auto add = [&](std::vector<tPoint> points, std::size_t kept) {
    // A bend may fall on an end of the course, which would make a leg without length. If the pad
    // lands on the vertex itself, a single point is left and the candidate is dropped.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 2)
      return;
    // The course goes on along the chain after the kept wire: no sharp turn onto it.
    std::vector<tPoint> whole = points;
    // For the last wire of the chain there is no next vertex, and the turn is not tested there.
    if (kept + 2 < chain.vertices.size())
      whole.push_back(chain.vertices[kept + 2]);
    if (!TurnsGently(whole))
      return;
    // The whole course to the chain's end, with its bends.
    whole.insert(whole.end(), chain.vertices.begin() + std::ptrdiff_t(std::min(kept + 3, chain.vertices.size())),
                 chain.vertices.end());
    tChainCourse course;
    // A joint costs a unit, so that of two courses alike the one of fewer wires wins.
    course.cost = double(whole.size());
    // The cost runs over the rest of the chain too, as courses that join it early and late would
    // otherwise be compared over different stretches.
    for (std::size_t i = 1; i < whole.size(); ++i) {
      course.cost += Length(whole[i - 1], whole[i]);
      if (i > 1 && Orientation(whole[i - 2], whole[i - 1], whole[i]) != 0)
        course.cost += BendCost;
    }
    course.points = std::move(points);
    course.kept = kept;
    courses.push_back(std::move(course));
  };
  const std::size_t count = chain.wires.size();
  // Joined at a vertex: the wire that ended there takes the legs.
  for (std::size_t vertex = 1; vertex <= count; ++vertex)
    for (const std::vector<tPoint>& legs : LegsBetween(chain.movedPad, chain.vertices[vertex]))
      add(legs, vertex - 1);
  // Joined on a wire's line: the wire is cut or lengthened to where one leg meets it.
  static const tPoint Directions[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  // Starts at 1 because wire 0 ends at the pad that moves away; joining on its old line is not
  // tried.
  for (std::size_t wire = 1; wire < count; ++wire) {
    const tPoint from = chain.vertices[wire], to = chain.vertices[wire + 1];
    for (const tPoint d : Directions) {
      tPoint at;
      double along = 0;
      // `along` may be negative, which lengthens the wire backwards beyond its old start, but it
      // must stay below 1 so that a piece up to `to` is left. The rounded point is compared as
      // well, since it can still fall on `to`.
      if (RayMeetsLine(chain.movedPad, d, from, to, at, along) && along < 1 && at != to)
        add({chain.movedPad, at, to}, wire);
    }
  }
  std::stable_sort(courses.begin(), courses.end(),
                   [](const tChainCourse& a, const tChainCourse& b) { return a.cost < b.cost; });
  return courses;
}

// The copper of the chain's new course.
tCopperList CourseCopper(const tPadChain& chain, const tChainCourse& course)
{
  tCopperList list;
  // The whole course takes the width and layer of the kept wire, just as the wires made from it
  // later do. As the source it also supplies the position that Before compares with.
  const oWire* wire = chain.wires[course.kept];
  for (std::size_t i = 1; i < course.points.size(); ++i) {
    list.push_back(WireCopper(course.points[i - 1], course.points[i], wire->width, wire->layer, true));
    list.back().source = wire;
  }
  return list;
}

// Which pads of a signal hang together, by its copper and its airwires: an airwire
// joins what lies at its ends, a routed wire that runs through one of them, and the
// airwires that end there too.
struct tSignalIslands {
  std::unordered_map<tVertexPosition, int, tVertexPositionHash> ids;
  std::vector<int> parent;
  // The positions of the copper, and the place of every pad among them.
  std::vector<tVertexPosition> copper;
  std::vector<std::pair<const oContact*, int>> contacts;

  int Id(const tVertexPosition& position)
  {
    // An unseen position gets an index and an island of its own, so asking for one also adds it.
    const auto found = ids.find(position);
    if (found != ids.end())
      return found->second;
    ids.emplace(position, int(parent.size()));
    parent.push_back(int(parent.size()));
    return int(parent.size()) - 1;
  }
  int Root(int i)
  {
    // Shortens the path while climbing. For 3 -> 2 -> 1 -> 0, a start at 3 links 3 to 1 and goes
    // on there, then links 1 to 0 and stops at 0.
    while (parent[size_t(i)] != i)
      i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
  }
  void Unite(int a, int b) { parent[size_t(Root(a))] = Root(b); }
};

tSignalIslands FindIslands(const oSignal* signal)
{
  tSignalIslands islands;
  // A graph is built afresh here because the signal's own one may be frozen during a move. The
  // airwires stay out of it and are joined by hand below, as they also connect copper of different
  // layers.
  cConnectivityGraph graph;
  std::vector<const oWire*> airwires, routed;
  std::vector<const oContact*> contacts;
  ForEachChild(signal->GetChildren(), [&](oAny* child) {
    const oWire* wire = child->ToWire();
    if (wire && wire->IsAirWire()) {
      airwires.push_back(wire);
      return;
    }
    graph.AddObject(child);
    if (wire)
      routed.push_back(wire);
    else if (const oContactRef* reference = child->ToContactRef())
      if (reference->GetContact() && reference->GetElement())
        contacts.push_back(reference->GetContact());
  });
  for (const tVertexPosition& position : graph.GetAllPositions()) {
    islands.Id(position);
    islands.copper.push_back(position);
  }
  for (const auto& edge : graph.GetAllEdges())
    islands.Unite(islands.Id(edge.from), islands.Id(edge.to));
  // The copper at a point, whatever its layer.
  std::unordered_map<uint64_t, std::vector<int>> atPoint;
  // The cast to uint32_t comes before the widening: otherwise a negative y would fill the upper
  // half with ones and spoil x. With it, y = -1 takes up just the lower 32 bits.
  const auto key = [](tPoint p) { return (uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y); };
  for (const tVertexPosition& position : islands.copper)
    atPoint[key(tPoint(position.x, position.y))].push_back(islands.Id(position));
  for (const oWire* airwire : airwires) {
    std::vector<int> ends;
    for (const tPoint end : {airwire->OneEnd(), airwire->OtherEnd()}) {
      // The end gets an index on the airwire's own layer even where no copper lies. Two airwires
      // that end at the same point share it and are joined that way.
      ends.push_back(islands.Id(tVertexPosition{end.x, end.y, uint8_t(airwire->layer)}));
      if (const auto found = atPoint.find(key(end)); found != atPoint.end())
        ends.insert(ends.end(), found->second.begin(), found->second.end());
      // Catches an airwire that ends on the middle of a track: the point is no end of the wire,
      // but the distance is 0. The wire's first end then stands for the whole track, since the
      // graph's edges have already joined its ends.
      for (const oWire* wire : routed)
        if (wire->GetEndAt(end) < 0 && wire->GetDistanceTo(end.x, end.y) == 0)
          ends.push_back(islands.Id(tVertexPosition{wire->x1, wire->y1, uint8_t(wire->layer)}));
    }
    for (std::size_t i = 1; i < ends.size(); ++i)
      islands.Unite(ends[0], ends[i]);
  }
  // Taken last, though the index would be the same earlier; a contact that the graph gives no
  // position is left out and takes no part in the comparison of islands.
  for (const oContact* contact : contacts) {
    const std::vector<tVertexPosition> positions = graph.GetGraphPositions(contact, false);
    if (!positions.empty())
      islands.contacts.emplace_back(contact, islands.Id(positions.front()));
  }
  return islands;
}

} // namespace MoverDetail

using namespace MoverDetail;

cMover::cMover(oDrawing* drawing, int32_t startX, int32_t startY, int32_t pickX, int32_t pickY, oAny* object,
               int moveMode, uint32_t clickFlags)
    : m_drawing(drawing), m_startX(startX), m_startY(startY), m_pickX(pickX), m_pickY(pickY), m_object(object),
      m_moveMode(moveMode), m_clickFlags(clickFlags), m_referenceX(startX), m_referenceY(startY),
      m_preserveAngles(moveMode == mmPreserveAngles), m_disconnect(moveMode == mmDisconnect)
{
  // The object is marked and its signals are frozen from here on, before the first move step; the
  // destructor takes this back.
  Setup();
}

cMover::~cMover()
{
  Release(true);
}

// ---- Setup, preparation and release ----

void cMover::Setup()
{
  if (!m_object)
    return;
  if (oGroup* group = m_object->ToGroup()) {
    m_group = group;
  } else {
    // A single object is wrapped in a group so that the rest of the class handles one case.
    // m_ownGroup is set only here, so a group that was passed in is not deleted on release.
    m_ownGroup = new oGroup(m_object, false);
    m_group = m_ownGroup;
  }
  uint8_t unused = 0;
  m_group->MarkAtPoint(m_pickX, m_pickY, cLayerSet(), IsGroupMove(), int(m_clickFlags), unused);
  // The flags are saved right after marking and before Prepare can alter them. Each later Reset
  // starts again from this state.
  SaveMemberMarks();
  Prepare();
}

void cMover::Prepare()
{
  if (!m_group)
    return;
  SwitchLiveDrc(true);
  // An earlier preparation may have moved the reference to the object's centre, so it is put back
  // to the start point first.
  m_referenceX = m_startX;
  m_referenceY = m_startY;
  PrepareObject();
  // A single object picked with Ctrl lands with its origin on the cursor, unless Ctrl
  // grabbed a part of it.
  if (m_control && !m_partialMarks && !m_bend && !IsGroupMove() && m_object)
    m_object->GetCenter(m_referenceX, m_referenceY);
  if (m_disconnect && m_object)
    m_object->SetFlags(BothEnds);
  // The order from here is fixed: sorting reads the members' marks and the settings made by
  // PrepareObject, and freezing needs the finished lists to know which signals are concerned.
  RestoreMemberMarks();
  ClassifyMembers();
  FreezeConnectivity();
}

void cMover::PrepareObject()
{
  if (IsGroupMove() || !m_object)
    return;
  if (oWire* wire = m_object->ToWire()) {
    const int part = wire->GetPickedEnds(m_pickX, m_pickY);
    const bool end = part == 1 || part == 2;
    // A wire grabbed at one end with angles kept is entered for re-routing by ClassifyMembers even
    // if it does not count as moving. A via among the members rules this out.
    if (m_preserveAngles && end) {
      bool via = false;
      for (cGroupIterator it(*m_group); oAny* member = it.Current(); it.Next())
        via = via || member->ToVia();
      m_draggedEnd = !via;
    } else if (m_control && !m_disconnect && !m_preserveAngles && part == 3) {
      m_bend = true;
    }
  } else if (oModInst* modInst = m_object->ToModInst()) {
    const oModule* module = modInst->GetModule();
    if (m_control && module) {
      // Near the centre Ctrl still moves the whole instance. For a module of 400 by 200 the limit
      // is 50 to each side, so a pick 60 away from the origin in x goes to the port test instead.
      const int32_t quarter = std::min(module->GetDx(), module->GetDy()) / 4;
      const tPoint origin = CenterOf(modInst);
      if (std::llabs(int64_t(m_pickX) - origin.x) > quarter || std::llabs(int64_t(m_pickY) - origin.y) > quarter)
        m_partialMarks = uint32_t(modInst->HitTestPorts(tPoint(m_pickX, m_pickY)));
    }
  } else if (oRectangle* rectangle = m_object->ToRectangle()) {
    if (m_control)
      m_partialMarks = rectangle->ClassifyPoint(m_pickX, m_pickY);
  } else if (m_object->ToCircle()) {
    if (m_control) {
      // An entry of 0 is made for a circle without saved marks, so that it takes part in later
      // restoring like the other members.
      if (!m_savedMarks.contains(m_object))
        m_savedMarks.insert(m_object, 0);
      m_partialMarks = m_savedMarks.value(m_object) & PartMarks & ~0x10u;
    }
  }
}

void cMover::Release(bool final)
{
  // Marks are restored while the group and the saved flags still exist. Connectivity is thawed
  // before SwitchLiveDrc(false), so that its recheck runs on rebuilt graphs.
  RestoreMemberMarks();
  ThawConnectivity();
  // Done on destruction only: Reset needs the group and the saved marks again for the Prepare that
  // follows.
  if (final && m_group) {
    if (oAny* linked = m_group->GetLinkedObject())
      linked->ClearFlagsRecursive(MoveMarks);
    delete m_ownGroup;
    m_ownGroup = nullptr;
    m_group = nullptr;
    m_savedMarks.clear();
  }
  m_orthoMovers.clear();
  SwitchLiveDrc(false);
  m_draggedEnd = m_bend = false;
  m_partialMarks = 0;
  m_rigid.clear();
  m_rigidSet = {};
  m_pinContacts.clear();
  m_connectionGroups.clear();
  m_stationaryConnections.clear();
  m_airwireCache.clear();
  m_stretchedWires = {};
  m_standingCopper.clear();
  m_standingCopperCollected = false;
  m_padIslands.clear();
}

void cMover::Reset()
{
  Release(false);
  Prepare();
}

void cMover::SwitchLiveDrc(bool moving)
{
  oAny* root = m_drawing ? m_drawing->GetRootObject() : nullptr;
  oBoard* board = root ? root->ToBoard() : nullptr;
  cDRCObserver* observer = board ? board->GetDrcObserver() : nullptr;
  if (!observer)
    return;
  // While moving, the observer is limited to objects that carry the move mask. The limits are
  // lifted again on release, and without a board or an observer the switch does nothing.
  if (moving)
    observer->SetCheckMask(GetMoveMask());
  observer->SetCheckAllObjects(!moving);
  observer->SetCheckAllPairs(!moving);
  // The step of the placed move was processed with the checks filtered and the graphs
  // frozen: its objects are checked again in full, as after any other step.
  if (!moving)
    observer->RecheckFiltered();
}

void cMover::SaveMemberMarks()
{
  if (!m_group)
    return;
  // A member that is already recorded keeps its first value, so marks set later by the move cannot
  // replace the original ones.
  for (cGroupIterator it(*m_group); oAny* member = it.Current(); it.Next())
    if (!m_savedMarks.contains(member))
      m_savedMarks.insert(member, member->GetFlags());
}

void cMover::RestoreMemberMarks()
{
  if (!m_group || m_savedMarks.isEmpty())
    return;
  // Only objects that are still in the drawing are touched: a member that a placement
  // merged away is gone.
  std::vector<oAny*> members;
  if (oAny* linked = m_group->GetLinkedObject()) {
    // The saved pointers are only compared with objects found in the tree and never followed,
    // since some may belong to deleted members. The flags are changed after the walk is complete.
    std::function<void(oAny*)> walk = [&](oAny* object) {
      for (cObjectList* list : object->GetChildLists())
        for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
          if (m_savedMarks.contains(child))
            members.push_back(child);
          walk(child);
        }
    };
    walk(linked);
  }
  for (oAny* member : members) {
    member->ClearFlags(RestoredMarks);
    member->SetFlags(m_savedMarks.value(member));
  }
}

void cMover::ClassifyMembers()
{
  tOrderedMap<oAny*, std::vector<oAny*>, tFnv1aHash<oAny*>> sets;
  // An object can be reached by several routes, for instance as a side of a polygon of which two
  // sides are marked; the set lets it into the re-routing lists once.
  tOrderedSet<oAny*, tFnv1aHash<oAny*>> inSet;
  const auto enter = [&](oAny* owner, oAny* object) {
    if (inSet.Insert(object))
      sets[owner].push_back(object);
  };
  for (cGroupIterator it(*m_group); oAny* member = it.Current(); it.Next()) {
    oPolygon* polygon = PolygonChildOwner(member);
    oSignal* signal = SignalChildOwner(member);
    const bool airwire = IsAirWireObject(member);
    const bool moving = IsObjectMoving(member);
    // What lies inside a moved object goes along only in a plain move of the whole. Bending, Shift
    // or a partial grip leaves it behind, and a disconnecting move takes only polygon sides and
    // attributes.
    const bool dragged = !m_bend && !m_shift && (!m_disconnect || polygon || member->ToAttribute()) &&
                         !m_partialMarks && member->HasFlags(ofMarkedInside);
    if (!m_preserveAngles) {
      if (!m_disconnect && polygon && m_shift && moving) {
        ForEachChild(polygon->GetChildren(), [&](oAny* child) {
          if (!child->ToWire())
            return;
          m_rigid.push_back(child);
          if (!m_savedMarks.contains(child))
            m_savedMarks.insert(child, child->GetFlags());
        });
      } else if (!airwire && (moving || dragged)) {
        m_rigid.push_back(member);
      }
      continue;
    }
    if ((!polygon && !signal) || airwire) {
      if (oElement* element = member->ToElement()) {
        for (oAny* contact : element->GetContacts()) {
          oSignal* contactSignal = SignalOf(contact);
          if (!contactSignal)
            continue;
          std::vector<oAny*> connected;
          // A contact that nothing is attached to needs no track to follow it and is not entered.
          contactSignal->GetConnectivityGraph().GetObjectsConnectedTo(contact, connected, false);
          if (!connected.empty())
            enter(contactSignal, contact);
        }
      }
      if (!airwire && (moving || dragged))
        m_rigid.push_back(member);
      continue;
    }
    if (moving || (m_draggedEnd && member->ToWire())) {
      if (m_shift && polygon) {
        ForEachChild(polygon->GetChildren(), [&](oAny* child) {
          if (child->ToWire())
            enter(polygon, child);
        });
      } else {
        enter(member->Parent(), member);
      }
      // A via is entered for re-routing so that its wires follow, and is also moved rigidly,
      // because ApplyOrthogonalResult changes wires only.
      if (moving && member->ToVia())
        m_rigid.push_back(member);
    }
  }
  for (auto& [owner, objects] : sets) {
    // Where the whole signal or polygon moves, no wire has to give way between a fixed and a
    // moving end, so its wires are simply shifted with the rest.
    if (HasStationaryPart(owner)) {
      m_orthoMovers[owner] = std::make_unique<cOrthoMover>(owner, objects, m_control);
    } else {
      for (oAny* object : objects)
        if (object->ToWire())
          m_rigid.push_back(object);
    }
  }
  // The set holds the same objects as the list: the list keeps the order for moving, the set
  // answers IsCarried quickly.
  for (oAny* object : m_rigid)
    m_rigidSet.Insert(object);
  if (m_disconnect)
    CollectStationaryConnections();
  CollectConnectionGroups();
  CollectPinContacts();
}

void cMover::FreezeConnectivity()
{
  const auto freeze = [this](oSignal* signal) {
    // A signal that is already frozen is left alone and not recorded, so ThawConnectivity releases
    // only what this mover froze itself.
    if (!signal || signal->GetConnectivityGraph().IsFrozen())
      return;
    signal->SetConnectivityGraphFrozen(true);
    m_frozenSignals.push_back(signal);
  };
  for (auto& entry : m_orthoMovers)
    freeze(entry.first->ToSignal());
  for (oAny* object : m_rigid)
    freeze(object->GetSignal());
  // Which of their pads hang together before anything moves.
  for (auto& entry : m_orthoMovers)
    if (oSignal* signal = entry.first->ToSignal(); signal && !m_padIslands.Contains(signal)) {
      // The roots are kept as plain numbers. They serve only to tell which pads of this signal
      // shared an island before the move.
      tSignalIslands islands = FindIslands(signal);
      std::vector<std::pair<const oContact*, int>>& pads = m_padIslands[signal];
      for (const auto& [contact, id] : islands.contacts)
        pads.emplace_back(contact, islands.Root(id));
    }
}

void cMover::KeepIslandsJoined()
{
  for (const auto& [signal, before] : m_padIslands) {
    tSignalIslands after = FindIslands(signal);
    // The pieces that each island of pads lies in now, in the order of its pads.
    tOrderedMap<int, std::vector<int>> pieces;
    // Groups the present pieces by the old island. If pads A, B and C hung together and A and C
    // now have root 1 and B has root 7, the list is 1, 7 and one airwire is needed. A pad not
    // known from before is skipped.
    for (const auto& [contact, id] : after.contacts) {
      const auto was = std::find_if(before.begin(), before.end(), [contact = contact](const auto& entry) {
        return entry.first == contact;
      });
      if (was == before.end())
        continue;
      std::vector<int>& list = pieces[was->second];
      const int root = after.Root(id);
      if (std::find(list.begin(), list.end(), root) == list.end())
        list.push_back(root);
    }
    for (const auto& [island, roots] : pieces) {
      for (std::size_t i = 1; i < roots.size(); ++i) {
        // The nearest copper of the piece to the copper of the pieces joined so far.
        double best = std::numeric_limits<double>::infinity();
        tPoint from, to;
        for (const tVertexPosition& a : after.copper) {
          // Roots are looked up anew in the loops because the Unite after each airwire changes
          // them. Copper of pieces not yet joined is no target, so each airwire ties its piece to
          // the part that already hangs together.
          const int root = after.Root(after.Id(a));
          if (root != after.Root(roots[i]))
            continue;
          for (const tVertexPosition& b : after.copper) {
            const int other = after.Root(after.Id(b));
            bool joined = false;
            for (std::size_t j = 0; j < i && !joined; ++j)
              joined = other == after.Root(roots[j]);
            if (!joined)
              continue;
            const double distance = std::hypot(double(a.x) - b.x, double(a.y) - b.y);
            if (distance < best) {
              best = distance;
              from = tPoint(a.x, a.y);
              to = tPoint(b.x, b.y);
            }
          }
        }
        // Without any copper on one of the sides there is nowhere to draw the airwire, and the
        // piece stays apart.
        if (best == std::numeric_limits<double>::infinity())
          continue;
        AddAirwire(signal, from, to);
        after.Unite(roots[i], roots[0]);
      }
    }
  }
}

void cMover::ThawConnectivity()
{
  // Changes made while the graph was frozen did not reach it, so it is built again in full after
  // the release.
  for (oSignal* signal : m_frozenSignals) {
    signal->SetConnectivityGraphFrozen(false);
    signal->RebuildConnectivityGraph();
  }
  m_frozenSignals.clear();
}

// ---- Questions ----

uint32_t cMover::GetMoveMask() const
{
  return m_object && (m_object->ToGroup() || m_object->ToBaseGroup()) ? GroupMoveMask : SingleMoveMask;
}

bool cMover::IsObjectMoving(const oAny* object) const
{
  if (!object)
    return false;
  // A contact of a board moves with its element; one of the package being edited has
  // no element and moves as any other object of the package does.
  if (object->ToContact())
    if (const oElement* element = object->GetOwnerElement())
      return element->HasFlags(GetMoveMask());
  return object->HasFlags(GetMoveMask());
}

bool cMover::IsCarried(const oAny* object) const
{
  if (IsObjectMoving(object))
    return true;
  // What is dragged along moves with the rigid list; a contact moves with its element.
  const oAny* moved = object->ToContact() && object->GetOwnerElement() ? object->GetOwnerElement() : object;
  return m_rigidSet.Contains(const_cast<oAny*>(moved));
}

bool cMover::HasStationaryPart(const oAny* owner) const
{
  if (const oSignal* signal = owner ? owner->ToSignal() : nullptr) {
    bool stationary = false;
    ForEachChild(signal->GetChildren(), [&](oAny* child) {
      // ForEachChild runs through all children; this return keeps a later moving child from
      // overwriting the answer.
      if (stationary)
        return;
      if (const oWire* wire = child->ToWire()) {
        // Airwires do not count as fixed, as they can be stretched freely; nor do contacts without
        // an element.
        stationary = !wire->IsAirWire() && !IsObjectMoving(wire);
      } else if (child->ToVia()) {
        stationary = !IsObjectMoving(child);
      } else if (child->ToContact()) {
        stationary = child->GetOwnerElement() && !IsObjectMoving(child);
      } else if (const oContactRef* reference = child->ToContactRef()) {
        const oContact* contact = reference->GetContact();
        stationary = contact && contact->GetOwnerElement() && !IsObjectMoving(contact);
      }
    });
    return stationary;
  }
  if (const oPolygon* polygon = owner ? owner->ToPolygon() : nullptr) {
    bool stationary = false;
    ForEachChild(polygon->GetChildren(), [&](oAny* child) {
      stationary = stationary || (child->ToWire() && !IsObjectMoving(child));
    });
    return stationary;
  }
  // An owner that is neither signal nor polygon is taken as having a fixed part, which is the
  // cautious answer: it sends its objects to a re-router instead of shifting them.
  return true;
}

bool cMover::IsPreserveAnglesActive(cRotation rotation) const
{
  // Turning or mirroring switches the keeping of angles off for that step. Move notices the
  // difference and prepares again in the plain way, so the re-routing below only has to deal with
  // plain shifts.
  if (m_moveMode != mmPreserveAngles || rotation.GetAngle() != 0 || rotation.IsMirrored() || !m_object)
    return false;
  if (m_object->ToSpline())
    return false;
  if (const oPolygon* polygon = PolygonChildOwner(m_object)) {
    int count = 0;
    bool spline = false;
    ForEachChild(polygon->GetChildren(), [&](oAny* child) {
      ++count;
      spline = spline || child->ToSpline();
    });
    if (count <= 2 && spline)
      return false;
  }
  return true;
}

cOrthoMover* cMover::GetOrthoMover(const oAny* owner) const
{
  const std::unique_ptr<cOrthoMover>* found = m_orthoMovers.Find(const_cast<oAny*>(owner));
  return found ? found->get() : nullptr;
}

// ---- Moving ----

bool cMover::Move(int32_t x, int32_t y, cRotation rotation, bool control, bool shift)
{
  if (!m_group)
    return true;
  const bool preserve = IsPreserveAnglesActive(rotation);
  const bool disconnect = m_moveMode == mmDisconnect;
  // Compared before the transformation is set up, because Reset sorts the members anew and may
  // change the reference point that the transformation uses.
  if (preserve != m_preserveAngles || control != m_control || shift != m_shift || disconnect != m_disconnect) {
    m_preserveAngles = preserve;
    m_control = control;
    m_shift = shift;
    m_disconnect = disconnect;
    Reset();
  }
  m_transformation.Init(rotation, x, y, m_referenceX, m_referenceY);
  const cTransformation& transformation = m_transformation;

  // Every signal's course is worked out before any is written, so that those that
  // would run into each other can be told apart first.
  std::vector<std::pair<oAny*, tOrthoResultMap>> results;
  results.reserve(m_orthoMovers.size());
  for (auto& [owner, orthoMover] : m_orthoMovers) {
    results.emplace_back(owner, tOrthoResultMap());
    orthoMover->Move(transformation, 0, results.back().second);
  }
  // This has to come before anything is written or moved: it takes the present wires and pads as
  // the state before the step.
  KeepSignalsApart(results);
  for (const auto& [owner, result] : results)
    ApplyOrthogonalResult(owner, result);

  oAny* linked = m_group->GetLinkedObject();
  const bool sheet = linked && linked->ToSheet();
  std::vector<std::pair<oAny*, tPoint>> contacts;
  tOrderedSet<oAny*, tFnv1aHash<oAny*>> persistentGroups;
  for (oAny* object : m_rigid) {
    if (object->IsLocked())
      continue;
    // The contacts' old centres are noted before the element moves. Their airwires are stretched
    // after the loop, when IsCarried and the new positions hold for all rigid objects.
    if (oElement* element = object->ToElement())
      for (oAny* contact : element->GetContacts())
        contacts.emplace_back(contact, CenterOf(contact));
    if (m_partialMarks) {
      // With a partial grip the part marks decide what the transformation moves, so the old ones
      // are cleared before the grip's own are set.
      object->ClearFlags(PartMarks);
      object->SetFlags(m_partialMarks);
    }
    if (m_shift)
      object->SetFlags(BothEnds);
    oWire* wire = object->ToWire();
    if (wire && !object->ToSpline() && m_bend) {
      BendWire(wire);
    } else {
      oSignal* signal = SignalOf(object);
      const std::vector<tPoint> before = GetConnectionPoints(object);
      object->RedrawBeforeChange(IdentityTransformation, nullptr);
      // Net wires folded onto themselves on a sheet are collapsed below, not dropped.
      object->TransformUndoable(transformation, sheet);
      const std::vector<tPoint> after = GetConnectionPoints(object);
      // The same index means the same end before and after. Only an end that really moved pulls
      // airwires along.
      for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i])
          StretchAirwires(before[i], after[i], signal);
    }
    // Groups of the object and of its visible parents are collected in a set, so that a group with
    // many moved members is redrawn once, after the members are in place.
    for (oAny* above = object; above && above->IsVisible(nullptr); above = above->Parent())
      for (oAny* group : above->GetGroupRefs())
        persistentGroups.Insert(group);
  }
  if (sheet)
    m_group->CollapseFoldedNetWires();
  for (oAny* group : persistentGroups)
    if (!group->ToBoardGroup())
      group->Redraw(IdentityTransformation, nullptr);
  for (const auto& [contact, position] : contacts) {
    const tPoint now = CenterOf(contact);
    if (now != position)
      StretchAirwires(position, now, SignalOf(contact));
  }
  // The added wires and airwires are worked out from final positions, so they come after all
  // objects and contacts have moved. Collapsed airwires are removed after that, since the
  // stretching above is what fills their list.
  AddPinContactWires();
  AddConnectionGroupAirwires();
  AddDisconnectionAirwires();
  RemoveDegenerateAirwires();
  m_group->Redraw(IdentityTransformation, nullptr);
  return true;
}

const std::vector<cMover::tStandingCopper>& cMover::GetStandingCopper()
{
  if (m_standingCopperCollected)
    return m_standingCopper;
  // Set before the collecting and kept apart from the list, so that a drawing without a board, or
  // a board without such copper, is not searched again at each step. Release clears both.
  m_standingCopperCollected = true;
  oAny* root = m_drawing ? m_drawing->GetRootObject() : nullptr;
  oBoard* board = root ? root->ToBoard() : nullptr;
  if (!board)
    return m_standingCopper;
  ForEachChild(board->GetSignals(), [&](oAny* entry) {
    oSignal* signal = entry->ToSignal();
    // The wires of re-routed signals are left out here; KeepSignalsApart takes their copper from
    // the results of the step.
    if (!signal || m_orthoMovers.Contains(signal))
      return;
    ForEachChild(signal->GetChildren(), [&](oAny* child) {
      const oWire* wire = child->ToWire();
      if (wire && !wire->IsAirWire() && !IsObjectMoving(wire)) {
        const tPoint a = wire->OneEnd(), b = wire->OtherEnd();
        const cBox box = cBox(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y))
                             .Inflated(wire->width / 2);
        m_standingCopper.push_back({a, b, wire->width, wire->layer, false, box, signal});
      }
    });
  });
  ForEachChild(board->GetElements(), [&](oAny* entry) {
    const oElement* element = entry->ToElement();
    if (!element || IsObjectMoving(element))
      return;
    for (oAny* entryContact : element->GetContacts()) {
      const oContact* contact = entryContact->ToContact();
      if (!contact)
        continue;
      const tPoint center = CenterOf(contact);
      m_standingCopper.push_back(
          {center, center, 0, contact->GetLayer(), true, contact->GetBoundingBox(), SignalOf(contact)});
    }
  });
  return m_standingCopper;
}

void cMover::KeepSignalsApart(std::vector<std::pair<oAny*, tOrthoResultMap>>& results)
{
  if (results.empty())
    return;
  const cDesignRules* rules = m_drawing ? m_drawing->GetDesignRules() : nullptr;
  // The larger of the two distances serves for wires and pads alike. Without design rules it is 0,
  // and then only overlapping copper counts as a collision.
  const int32_t clearance = rules ? std::max(rules->mdWireWire, rules->mdWirePad) : 0;
  // Widened before the subtraction and narrowed afterwards. A shift describes the step fully,
  // because the keeping of angles is off for turned or mirrored moves.
  const tPoint displacement(int32_t(int64_t(m_transformation.offsetX) - m_transformation.originX),
                            int32_t(int64_t(m_transformation.offsetY) - m_transformation.originY));
  // The pads that move with their elements, by signal (none for a pad of no signal),
  // where they land.
  using tPadBoxes = std::vector<std::pair<oAny*, cBox>>;
  tOrderedMap<oSignal*, tPadBoxes, tFnv1aHash<oSignal*>> pads;
  std::vector<tPoint> movedPads;
  for (oAny* object : m_rigid)
    if (const oElement* element = object->ToElement(); element && !object->IsLocked())
      for (oAny* contact : element->GetContacts()) {
        // These are the old centres. FollowPadChain compares them with the old vertices of a
        // chain, so the positions after the step would not match.
        movedPads.push_back(CenterOf(contact));
        cBox box = contact->GetBoundingBox();
        box.Move(displacement.x, displacement.y);
        pads[SignalOf(contact)].emplace_back(contact, box);
      }
  const auto padsOf = [&pads](oAny* owner) -> const tPadBoxes& {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const tPadBoxes none;
    oSignal* signal = owner ? owner->ToSignal() : nullptr;
    const tPadBoxes* found = signal ? pads.Find(signal) : nullptr;
    return found ? *found : none;
  };
  std::vector<tCopperList> copper;
  copper.reserve(results.size());
  for (const auto& [owner, result] : results)
    copper.push_back(owner && owner->ToSignal() ? CopperOf(result, padsOf(owner)) : tCopperList());
  // The moved pads of no signal and of signals that are not re-routed, by signal.
  std::vector<std::pair<const oSignal*, tCopperList>> otherPads;
  for (const auto& [padSignal, boxes] : pads) {
    bool routed = false;
    for (const auto& [owner, result] : results)
      routed = routed || owner == padSignal;
    if (!routed)
      otherPads.emplace_back(padSignal, CopperOf(tOrthoResultMap(), boxes));
  }
  // What stays of the other signals around the box.
  const auto standingAround = [this](const oSignal* signal, const cBox& box) {
    tCopperList list;
    if (box.IsEmpty())
      return list;
    for (const tStandingCopper& standing : GetStandingCopper()) {
      // The signal is tested for null too: two pieces without a signal do not belong together, so
      // they must keep clear of each other.
      if ((standing.signal == signal && signal) || !standing.box.Overlaps(box))
        continue;
      tCopper piece;
      if (standing.pad) {
        piece.pad = true;
        piece.layer = standing.layer;
        piece.a = piece.b = standing.a;
        piece.box = piece.padBefore = standing.box;
      } else {
        piece = WireCopper(standing.a, standing.b, standing.width, standing.layer, false);
      }
      if (piece.box.Overlaps(box))
        list.push_back(piece);
    }
    return list;
  };
  const auto signalAt = [&results](std::size_t index) -> const oSignal* {
    return results[index].first ? results[index].first->ToSignal() : nullptr;
  };
  // Whether the new courses of the signal run into copper of another one where they did
  // not before: another signal's new courses or moved pads, or copper that stays.
  const auto collides = [&](std::size_t index) {
    // The other signals are taken with the copper they have now, including courses already
    // replaced in this pass, since copper[index] is updated together with the result.
    for (std::size_t other = 0; other < copper.size(); ++other)
      if (other != index && NewlyMeet(copper[index], copper[other], clearance))
        return true;
    for (const auto& [padSignal, list] : otherPads)
      if (padSignal != signalAt(index) && NewlyMeet(copper[index], list, clearance))
        return true;
    const cBox around = NewCoursesBox(copper[index]).Inflated(clearance);
    return NewlyMeet(copper[index], standingAround(signalAt(index), around), clearance);
  };
  std::vector<std::size_t> colliding;
  for (std::size_t i = 0; i < results.size(); ++i)
    if (collides(i))
      colliding.push_back(i);
  if (colliding.empty())
    return;

  for (const std::size_t index : colliding) {
    // Asked again because a signal treated earlier in this loop may have moved out of the way.
    // With A and B in conflict, a new course for A can spare B any change.
    if (!collides(index))
      continue;
    oSignal* signal = results[index].first->ToSignal();
    const cOrthoMover* orthoMover = signal ? GetOrthoMover(signal) : nullptr;
    if (!orthoMover)
      continue;
    // Only a signal that follows its pads alone has its tracks from them laid anew.
    std::vector<const oContact*> contacts;
    for (const oAny* object : orthoMover->GetMovedObjects())
      if (const oContact* contact = object->ToContact())
        contacts.push_back(contact);
    // If a wire or via is among the moved objects, the counts differ and the signal keeps the
    // course from its ortho mover.
    if (contacts.size() != orthoMover->GetMovedObjects().size())
      continue;
    std::vector<oWire*> wires;
    std::vector<tPoint> terminals;
    ForEachChild(signal->GetChildren(), [&](oAny* child) {
      if (oWire* wire = child->ToWire()) {
        if (!wire->IsAirWire())
          wires.push_back(wire);
      } else if (child->ToVia()) {
        terminals.push_back(CenterOf(child));
      } else if (const oContactRef* reference = child->ToContactRef()) {
        if (const oContact* contact = reference->GetContact())
          terminals.push_back(CenterOf(contact));
      }
    });
    // Where no course keeps clear, each track at a pad takes the simplest course from the
    // moved pad to where it went on: straight, or a diagonal and a straight leg. That
    // course keeps near the part, in allowed directions, and the status line counts
    // what it runs into.
    const auto keepSimple = [&] {
      tOrthoResultMap simple;
      const auto moved = [&](tPoint end, const oWire* wire, tPoint& to) {
        for (const oContact* contact : contacts)
          if (CenterOf(contact) == end && contact->ConnectsAt(end.x, end.y, wire->layer)) {
            to = tPoint(end.x + displacement.x, end.y + displacement.y);
            return true;
          }
        return false;
      };
      for (const auto& [object, segments] : results[index].second) {
        const oWire* wire = object->ToWire();
        if (!wire) {
          simple[object] = segments;
          continue;
        }
        tPoint one = wire->OneEnd(), other = wire->OtherEnd();
        const bool oneMoves = moved(wire->OneEnd(), wire, one),
                   otherMoves = moved(wire->OtherEnd(), wire, other);
        std::vector<tOrthoSegment>& course = simple[object];
        // If both ends move or both stay, the wire keeps its shape and needs one segment. Only a
        // wire between a moved and a fixed end gets the bent course.
        if (oneMoves == otherMoves) {
          course = {{one.x, one.y, other.x, other.y}};
          continue;
        }
        const std::vector<tPoint> legs = LegsBetween(one, other).front();
        for (std::size_t i = 1; i < legs.size(); ++i)
          course.push_back({legs[i - 1].x, legs[i - 1].y, legs[i].x, legs[i].y});
      }
      // The copper has to change along with the result, or the signals that follow would be
      // checked against a course that is no longer used.
      results[index].second = std::move(simple);
      copper[index] = CopperOf(results[index].second, padsOf(signal));
    };
    std::vector<tPadChain> chains(contacts.size());
    bool followed = true;
    cBox region;
    int32_t regionMargin = 0;
    // The loop ends at the first pad whose track cannot be followed. The region is then
    // incomplete, but it is not used, as the fallback takes over.
    for (std::size_t i = 0; i < contacts.size() && followed; ++i) {
      followed = FollowPadChain(wires, terminals, movedPads, contacts[i], chains[i]);
      chains[i].movedPad = tPoint(chains[i].pad.x + displacement.x, chains[i].pad.y + displacement.y);
      region.Unite(cBox(chains[i].movedPad.x, chains[i].movedPad.y, chains[i].movedPad.x, chains[i].movedPad.y));
      for (const tPoint vertex : chains[i].vertices)
        region.Unite(cBox(vertex.x, vertex.y, vertex.x, vertex.y));
      for (const oWire* wire : chains[i].wires)
        regionMargin = std::max(regionMargin, wire->width);
    }
    if (!followed) {
      keepSimple();
      continue;
    }
    // Everything of the other signals that a new course must keep clear of: their
    // courses and moved pads, the moved pads of no signal, and the wires and pads that
    // stay near the chains. A course that leaves the chains' box is not taken.
    region.Inflate(clearance + regionMargin);
    tCopperList others = standingAround(signal, region);
    for (std::size_t other = 0; other < copper.size(); ++other)
      if (other != index)
        others.insert(others.end(), copper[other].begin(), copper[other].end());
    for (const auto& [padSignal, list] : otherPads)
      if (padSignal != signal)
        others.insert(others.end(), list.begin(), list.end());
    // Every wire keeps its course but those of the chains from the pads.
    tOrthoResultMap apart;
    for (const auto& [object, segments] : results[index].second) {
      const oWire* wire = object->ToWire();
      // Every wire starts with its present position as its course; the chains then replace theirs.
      // This drops the ortho mover's course for the signal altogether.
      apart[object] = wire ? std::vector<tOrthoSegment>{{wire->x1, wire->y1, wire->x2, wire->y2}} : segments;
    }
    bool laid = true;
    for (const tPadChain& chain : chains) {
      const tChainCourse* chosen = nullptr;
      const std::vector<tChainCourse> courses = ChainCourses(chain);
      for (const tChainCourse& course : courses) {
        // The courses come cheapest first, so the first one that fits is the best. Those leaving
        // the region are refused because standing copper was collected only inside it, and a
        // conflict further out would go unnoticed.
        const tCopperList pieces = CourseCopper(chain, course);
        const bool inside = std::all_of(pieces.begin(), pieces.end(), [&](const tCopper& piece) {
          return region.Contains(piece.a.x, piece.a.y) && region.Contains(piece.b.x, piece.b.y);
        });
        if (inside && !NewlyMeet(pieces, others, clearance)) {
          chosen = &course;
          break;
        }
      }
      if (!chosen) {
        // One chain without a free course gives up the whole attempt; the signal then takes the
        // simple course for all its pads, not a mixture.
        laid = false;
        break;
      }
      // An empty course tells ApplyOrthogonalResult to remove the wire. For kept = 2 the wires 0
      // and 1 go, and wire 2 runs from the moved pad to its old far end.
      for (std::size_t i = 0; i < chosen->kept; ++i)
        apart[chain.wires[i]].clear();
      std::vector<tOrthoSegment>& course = apart[chain.wires[chosen->kept]];
      course.clear();
      for (std::size_t i = 1; i < chosen->points.size(); ++i)
        course.push_back({chosen->points[i - 1].x, chosen->points[i - 1].y, chosen->points[i].x, chosen->points[i].y});
    }
    // The signal's own pads must keep clear as well before its new courses are taken.
    tCopperList apartCopper = laid ? CopperOf(apart, padsOf(signal)) : tCopperList();
    bool clear = laid;
    // The chains were tested one by one without the signal's moved pads, so the complete result is
    // compared once more with the other re-routed signals.
    for (std::size_t other = 0; other < copper.size() && clear; ++other)
      clear = other == index || !NewlyMeet(apartCopper, copper[other], clearance);
    if (!clear) {
      keepSimple();
      continue;
    }
    results[index].second = std::move(apart);
    copper[index] = std::move(apartCopper);
  }
}

void cMover::BendWire(oWire* wire)
{
  const tPoint reference = CenterOf(wire);
  // The wire's centre, shifted by as much as the cursor has moved, is the point that the arc has
  // to pass through.
  const tPoint through(int32_t(int64_t(reference.x) + m_transformation.offsetX - m_transformation.originX),
                       int32_t(int64_t(reference.y) + m_transformation.offsetY - m_transformation.originY));
  double cx = 0, cy = 0;
  // A result of 0 means that no circle was found; the wire is then left as it is.
  if (wire->GetCircleThrough(through, cx, cy) == 0)
    return;
  // The sign tells on which side of the wire the point lies. For a wire (0, 0)-(10, 0) and the
  // point (5, 3) it is 30, and the arc over that point runs clockwise. The 64-bit products keep
  // large coordinates from overflowing.
  const int64_t cross = (int64_t(wire->x2) - wire->x1) * (int64_t(through.y) - wire->y1) -
                        (int64_t(wire->y2) - wire->y1) * (int64_t(through.x) - wire->x1);
  const bool counterClockwise = cross < 0;
  double start = 0, end = 0;
  GetArcAnglesDeg(wire->x1, wire->y1, wire->x2, wire->y2, cx, cy, counterClockwise, start, end, nullptr);
  const double degrees = counterClockwise ? end - start : -(end - start);
  // The curve is kept in millionths of a degree, negative for clockwise: a quarter turn clockwise
  // gives -90000000.
  const int32_t curve = int32_t(std::round(degrees * 1000000.0));
  ModifyObjectUndoable(wire, [wire, curve] { wire->curve = curve; });
}

bool cMover::Finish(cRotation rotation)
{
  if (!m_group)
    return true;
  {
    // The block ends the placement's life right after the connections are made, so it does not
    // cover the optimising below. If connecting fails, nothing after it is done.
    const cMoveViaPlacement placement(rotation.IsMirrored());
    if (!m_group->ApplyConnections(nullptr))
      return false;
  }
  oGroup::UpdateBoardAfterTransform(m_group, rotation);
  m_group->Optimize(AllLayers);
  // Where re-routed tracks, or the joining of wires in line, left pads apart that the
  // signal's copper or airwires joined, airwires join them again.
  KeepIslandsJoined();
  return true;
}

void cMover::SetStart(int32_t x, int32_t y)
{
  m_startX = x;
  m_startY = y;
  m_referenceX = x;
  m_referenceY = y;
  // Prepares again from the new start; for an object grabbed with Ctrl this may put the reference
  // back on its centre.
  Reset();
}

void cMover::SetMoveMode(int mode)
{
  // Setting the mode that is already active must not cost a full release and preparation.
  if (mode == m_moveMode)
    return;
  m_moveMode = mode;
  Reset();
}

// ---- Connection upkeep ----

const std::vector<oWire*>& cMover::GetAirwiresAt(oSignal* signal, tPoint point)
{
  std::map<tMoverPoint, std::vector<oWire*>>& points = m_airwireCache[signal];
  const tMoverPoint key(point.x, point.y);
  // The first answer for a point is kept until Release clears the cache. The list may therefore
  // name airwires whose ends have moved on since, which is why its users compare the ends again
  // before changing one.
  const auto found = points.find(key);
  if (found != points.end())
    return found->second;
  std::vector<oWire*>& airwires = points[key];
  if (signal)
    signal->CollectAirwiresAt(point.x, point.y, airwires);
  return airwires;
}

void cMover::StretchAirwires(tPoint oldPoint, tPoint newPoint, oSignal* signal)
{
  if (!signal)
    return;
  const std::vector<oWire*>& airwires = GetAirwiresAt(signal, oldPoint);
  if (airwires.empty())
    return;
  // A pad or via of the signal that stays at the old point keeps the airwires that end
  // there: they join what stands there, not what leaves it.
  std::vector<oAny*> standing;
  signal->GetConnectivityGraph().CollectObjectsInLayerSpan(oldPoint.x, oldPoint.y, 0xF0, standing, true);
  for (const oAny* object : standing)
    if ((object->ToVia() || (object->ToContact() && object->GetOwnerElement())) && !IsCarried(object))
      return;
  for (oWire* airwire : airwires) {
    if (airwire->OneEnd() == oldPoint)
      ModifyObjectUndoable(airwire, [airwire, newPoint] { airwire->SetStart(newPoint); });
    else if (airwire->OtherEnd() == oldPoint)
      ModifyObjectUndoable(airwire, [airwire, newPoint] { airwire->SetEnd(newPoint); });
    // Noted for RemoveDegenerateAirwires: stretching can bring both ends of an airwire together.
    m_stretchedWires.Insert(airwire);
  }
}

void cMover::ApplyOrthogonalResult(oAny* owner, const tOrthoResultMap& result)
{
  oSignal* signal = owner ? owner->ToSignal() : nullptr;
  oPolygon* polygon = owner ? owner->ToPolygon() : nullptr;
  if (polygon) {
    polygon->Redraw(IdentityTransformation, nullptr);
    // The polygon's calculated data belongs to the old outline, so it is dropped before the
    // outline changes, between two redraws.
    polygon->SetCalculatedData(nullptr);
    polygon->Redraw(IdentityTransformation, nullptr);
  }
  tAirwiresByPoint remembered;
  std::vector<tPoint> newPoints;
  // Removals come first. The airwires at the ends of a vanishing wire are remembered before it
  // goes and are attached to the nearest new point at the end, when all new points are known.
  for (const auto& [object, segments] : result) {
    if (!segments.empty())
      continue;
    oWire* wire = object->ToWire();
    if (!wire || !wire->Parent())
      continue;
    if (signal)
      for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()}) {
        const std::vector<oWire*>& airwires = GetAirwiresAt(signal, end);
        if (!airwires.empty())
          remembered.emplace_back(tMoverPoint(end.x, end.y), airwires);
      }
    wire->RedrawBeforeChange(IdentityTransformation, nullptr);
    wire->Parent()->RemoveChild(wire, true);
  }
  for (const auto& [object, segments] : result) {
    if (segments.empty())
      continue;
    oWire* wire = object->ToWire();
    if (!wire) {
      if (object->ToVia())
        KELVO_ASSERT(false);
      continue;
    }
    const uint32_t marks = m_savedMarks.value(wire, 0);
    wire->SetFlags(marks);
    if (segments.size() == 1) {
      const tOrthoSegment& s = segments.front();
      const tPoint a(s.x1, s.y1), b(s.x2, s.y2);
      if (wire->GetEndAt(a) >= 0 && wire->GetEndAt(b) >= 0) {
        if (signal) {
          // A wire that stays still offers its ends as places to attach the airwires of removed
          // wires to.
          newPoints.push_back(wire->OneEnd());
          newPoints.push_back(wire->OtherEnd());
        }
        continue;
      }
    }
    std::vector<tOrthoSegment> course = segments;
    // The two pieces can arrive the wrong way round. With (5,5)-(9,9) before (0,0)-(5,5), the
    // second ends where the first begins, so they are swapped and the outline runs on without a
    // jump.
    if (polygon && course.size() == 2 && course[1].x2 == course[0].x1 && course[1].y2 == course[0].y1)
      std::swap(course[0], course[1]);
    const tPoint oldFirst = wire->OneEnd(), oldSecond = wire->OtherEnd();
    // The existing wire takes the last segment and new wires are made for those before it, so the
    // original object lives on and can be undone to its old course.
    const tOrthoSegment last = course.back();
    wire->RedrawBeforeChange(IdentityTransformation, nullptr);
    ModifyObjectUndoable(wire, [wire, last] {
      wire->x1 = last.x1;
      wire->y1 = last.y1;
      wire->x2 = last.x2;
      wire->y2 = last.y2;
    });
    if (signal) {
      newPoints.push_back(wire->OneEnd());
      newPoints.push_back(wire->OtherEnd());
      StretchAirwires(oldFirst, tPoint(last.x1, last.y1), signal);
      StretchAirwires(oldSecond, tPoint(last.x2, last.y2), signal);
    }
    oAny* before = wire;
    oAny* wireOwner = wire->Parent();
    // Works backwards, handing each new wire the previous one as its position. For segments 0, 1,
    // 2 the old wire holds 2, then 1 is put before it and 0 before that, which keeps the owner's
    // list in course order. A course of one segment adds nothing.
    for (std::size_t i = course.size() - 1; wireOwner && i-- > 0;) {
      const tOrthoSegment& s = course[i];
      oWire* added = new oWire(wireOwner);
      added->Set(s.x1, s.y1, s.x2, s.y2, wire->width, wire->layer, wire->style);
      added->SetFlags(marks);
      wireOwner->Add(added, before);
      before = added;
      if (signal) {
        newPoints.emplace_back(s.x1, s.y1);
        newPoints.emplace_back(s.x2, s.y2);
      }
    }
    wire->Redraw(IdentityTransformation, nullptr);
  }
  if (signal)
    ReattachAirwires(signal, remembered, newPoints);
}

void cMover::ReattachAirwires(oSignal* signal, const tAirwiresByPoint& remembered, const std::vector<tPoint>& newPoints)
{
  if (!signal || newPoints.empty())
    return;
  for (const auto& [key, airwires] : remembered) {
    const tPoint p(key.first, key.second);
    tPoint nearest = newPoints.front();
    double best = std::numeric_limits<double>::infinity();
    for (const tPoint candidate : newPoints) {
      const double distance = std::hypot(double(candidate.x) - p.x, double(candidate.y) - p.y);
      // Strictly smaller, so among points at the same distance the first one in the list wins and
      // the result does not vary.
      if (distance < best) {
        best = distance;
        nearest = candidate;
      }
    }
    for (oWire* airwire : airwires) {
      if (airwire->OneEnd() == p)
        ModifyObjectUndoable(airwire, [airwire, nearest] { airwire->SetStart(nearest); });
      else if (airwire->OtherEnd() == p)
        ModifyObjectUndoable(airwire, [airwire, nearest] { airwire->SetEnd(nearest); });
    }
  }
}

void cMover::AddAirwire(oSignal* signal, tPoint a, tPoint b)
{
  oWire* airwire = new oWire(signal);
  // Width 0 on the unrouted layer marks the wire as an open connection and not as copper.
  airwire->Set(a.x, a.y, b.x, b.y, 0, UnroutedLayer, 0);
  signal->Add(airwire);
}

void cMover::CollectStationaryConnections()
{
  const auto take = [this](oAny* object) {
    oSignal* signal = SignalOf(object);
    if (!signal)
      return;
    const cConnectivityGraph& graph = signal->GetConnectivityGraph();
    for (const tVertexPosition& point : graph.GetObjectConnectionPoints(object)) {
      std::vector<oAny*> found;
      graph.CollectObjectsAt(point.x, point.y, point.layer, found, false);
      const oWire* wire = object->ToWire();
      // Remembers which end of the wire lay at the point, so that the same end can be found again
      // after the move, when its coordinates no longer tell.
      const int32_t endIndex = wire && !(wire->x1 == point.x && wire->y1 == point.y) ? 1 : 0;
      for (oAny* other : found) {
        if (other == object)
          continue;
        if (other->ToContact() && !other->GetOwnerElement())
          continue;
        // Objects that move as well stay connected; only what remains behind needs an airwire to
        // the old point.
        if (IsObjectMoving(other))
          continue;
        m_stationaryConnections[signal].push_back({object, endIndex, point.x, point.y});
      }
    }
  };
  for (cGroupIterator it(*m_group); oAny* member = it.Current(); it.Next()) {
    if (!IsObjectMoving(member))
      continue;
    if (oElement* element = member->ToElement()) {
      for (oAny* contact : element->GetContacts())
        take(contact);
    } else {
      take(member);
    }
  }
}

void cMover::AddDisconnectionAirwires()
{
  for (const auto& [signal, records] : m_stationaryConnections)
    for (const tStationaryConnection& record : records) {
      tPoint now;
      if (const oWire* wire = record.object->ToWire())
        now = wire->GetEndPoint(record.endIndex != 0);
      else if (record.object->ToVia() || record.object->ToContact())
        now = CenterOf(record.object);
      else
        continue;
      const tPoint was(record.x, record.y);
      // Joins the old place, where the fixed partner still is, to the new one. If the end has not
      // moved, the connection still holds.
      if (now != was)
        AddAirwire(signal, was, now);
    }
}

void cMover::CollectConnectionGroups()
{
  for (cGroupIterator it(*m_group); oAny* member = it.Current(); it.Next()) {
    oSignal* signal = SignalChildOwner(member);
    if (!signal || IsAirWireObject(member) || !IsObjectMoving(member))
      continue;
    std::vector<oAny*> group;
    signal->GetConnectivityGraph().GetObjectsConnectedTo(member, group, true);
    if (group.empty())
      continue;
    // The connected objects do not include the contact or via itself, so it is added at the end;
    // the first entry serves as the anchor later.
    if (member->ToContact() || member->ToVia())
      group.push_back(member);
    m_connectionGroups.push_back(std::move(group));
  }
}

void cMover::AddConnectionGroupAirwires()
{
  for (const std::vector<oAny*>& group : m_connectionGroups) {
    if (group.size() < 2)
      continue;
    oAny* anchor = group.front();
    oSignal* signal = SignalOf(anchor);
    if (!signal)
      continue;
    const tPoint anchorPoint = CenterOf(anchor);
    const bool anchorMoving = IsObjectMoving(anchor);
    for (std::size_t i = 1; i < group.size(); ++i) {
      oAny* object = group[i];
      const tPoint point = CenterOf(object);
      // Only pairs of which one part moves and the other stays are torn apart. With A fixed, B
      // moving and C fixed, an airwire goes from A to B and none from A to C.
      if (SignalOf(object) == signal && point != anchorPoint && IsObjectMoving(object) != anchorMoving)
        AddAirwire(signal, anchorPoint, point);
    }
  }
}

void cMover::CollectPinContacts()
{
  for (oAny* object : m_rigid) {
    if (!object->ToInstance() && !object->ToModInst())
      continue;
    oSheet* sheet = object->GetSheet();
    if (!sheet)
      continue;
    const cBox box = object->GetBoundingBox();
    const auto match = [&](oAny* other) {
      // The boxes are a quick sieve before the pin-by-pin comparison, and the object is kept from
      // matching itself.
      if (other != object && box.Overlaps(other->GetBoundingBox()))
        MatchPinContacts(object, other);
    };
    ForEachChild(sheet->GetInstances(), match);
    ForEachChild(sheet->GetModInsts(), match);
  }
}

void cMover::MatchPinContacts(oAny* instance, oAny* other)
{
  const cTransformation placement = GetInstanceTransformation(instance);
  for (oAny* pin : GetInstancePins(instance)) {
    const tPoint at = placement.TransformPoint(CenterOf(pin));
    oAny* otherPin = GetInstancePinAt(other, at);
    if (!otherPin)
      continue;
    oSegment* segment = GetSegmentOfPin(instance, pin);
    // Pins that touch but lie on different segments, or on none, are not connected and need no
    // wire. The pairs are found before the move, while the pins still lie on each other.
    if (segment && segment == GetSegmentOfPin(other, otherPin))
      m_pinContacts.push_back({segment, instance, pin, other, otherPin});
  }
}

void cMover::AddPinContactWires()
{
  for (const tPinContact& contact : m_pinContacts) {
    const tPoint a = PlacedPinPosition(contact.instance, contact.pin);
    const tPoint b = PlacedPinPosition(contact.otherInstance, contact.otherPin);
    // If both instances moved together, or neither did, the pins still touch. Otherwise a net wire
    // bridges the gap, and the junctions at both ends are updated to suit it.
    if (a == b)
      continue;
    oWire* wire = new oWire(contact.segment);
    wire->Set(a.x, a.y, b.x, b.y, OptionVariables.netWireWidth, NetsLayer, 0);
    contact.segment->Add(wire);
    contact.segment->UpdateJunctionAt(a.x, a.y, 2, false);
    contact.segment->UpdateJunctionAt(b.x, b.y, 2, false);
  }
}

void cMover::RemoveDegenerateAirwires()
{
  for (oWire* airwire : m_stretchedWires) {
    oSignal* signal = SignalChildOwner(airwire);
    // An airwire of no length goes only if the signal does not need it. The list is emptied
    // afterwards, so that no pointer to a removed airwire is used in the next step.
    if (signal && airwire->OneEnd() == airwire->OtherEnd() && !signal->IsAirwireNeeded(airwire))
      signal->RemoveChild(airwire, false);
  }
  m_stretchedWires = {};
}
