#include "routing/violationdetector.h"

#include "checks/designrules.h"
#include "cstools.h"
#include "geometry/geomutils.h"
#include "geometry/locator.h"
#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/anypolymap.h"
#include "routing/obstructionpolygon.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

#define VIOLATION_ASSERT(condition, text) \
  ((condition) || !ReportAssertion(QStringLiteral(text), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__))

namespace ViolationDetail {

bool IsCopper(int layer)
{
  return layer >= 1 && layer <= 16;
}

const oWire* SignalStraightWire(const oAny* object)
{
  const oWire* wire = object ? object->ToWire() : nullptr;
  return wire && wire->curve == 0 && wire->Signal() ? wire : nullptr;
}

int64_t TruncatedDistance(tPoint a, tPoint b)
{
  return int64_t(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

double Distance(tPoint a, tPoint b)
{
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// Rounded to the nearest integer, halves away from zero.
int32_t RoundAway(double value)
{
  return int32_t(std::lround(value));
}

bool Contains(const std::vector<oAny*>& list, const oAny* object)
{
  return std::find(list.begin(), list.end(), object) != list.end();
}

// Squared, so that the nearest of several distances takes one root.
double PointSegmentSquaredDistance(const tDoublePoint& p, tPoint a, tPoint b)
{
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double squared = dx * dx + dy * dy;
  double t = squared > 0 ? ((p.x() - a.x) * dx + (p.y() - a.y) * dy) / squared : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = p.x() - (a.x + t * dx), ey = p.y() - (a.y + t * dy);
  return ex * ex + ey * ey;
}

double PointSegmentSquaredDistance(tPoint p, tPoint a, tPoint b)
{
  return PointSegmentSquaredDistance(tDoublePoint(p.x, p.y), a, b);
}

// The distance between two segments; 0 when they cross or touch, which the signs of
// whole-unit turns tell exactly.
double SegmentDistance(tPoint p, tPoint q, tPoint a, tPoint b)
{
  if (p != q && a != b) {
    const int d1 = Orientation(p, q, a), d2 = Orientation(p, q, b), d3 = Orientation(a, b, p), d4 = Orientation(a, b, q);
    if (((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) && ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0)))
      return 0;
  }
  return std::sqrt(std::min(std::min(PointSegmentSquaredDistance(p, a, b), PointSegmentSquaredDistance(q, a, b)),
                            std::min(PointSegmentSquaredDistance(a, p, q), PointSegmentSquaredDistance(b, p, q))));
}

} // namespace ViolationDetail

bool AreSegmentsSurelyFurtherApart(tPoint p, tPoint q, tPoint a, tPoint b, double bound)
{
  // The unit more than the bound keeps the answer on the side the nearest points take,
  // however either reckoning rounds.
  const double margin = bound + 1;
  if (!(margin >= 0))
    return false;
  const auto oneSide = [margin](tPoint a, tPoint b, tPoint p, tPoint q) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double turnP = dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x);
    const double turnQ = dx * (double(q.y) - a.y) - dy * (double(q.x) - a.x);
    if (turnP == 0 || turnQ == 0 || (turnP > 0) != (turnQ > 0))
      return false;
    const double nearer = std::min(std::fabs(turnP), std::fabs(turnQ));
    return nearer * nearer > margin * margin * (dx * dx + dy * dy);
  };
  return oneSide(a, b, p, q) || oneSide(p, q, a, b);
}

namespace ViolationDetail {

// Whether two segments lie further apart than the bound: most pairs the searches give
// are a short wire beside a long track, answered by one side of a line alone.
bool AreSegmentsFurtherApart(tPoint p, tPoint q, tPoint a, tPoint b, double bound)
{
  return AreSegmentsSurelyFurtherApart(p, q, a, b, bound) || SegmentDistance(p, q, a, b) > bound;
}

} // namespace ViolationDetail

cLayerSet GetCheckLayers(const oAny* object, int layer)
{
  cLayerSet layers;
  if (!ViolationDetail::IsCopper(layer))
    return layers;
  layers.Insert(layer);
  if (const oWire* wire = object->ToWire(); wire && wire->Signal()) {
    for (int extra : {17, 18, 45, 20})
      layers.Insert(extra);
    if (layer == 1)
      layers.Insert(41);
    if (layer == 16)
      layers.Insert(42);
  } else if (const oVia* via = object->ToVia()) {
    const int first = (via->GetSpan() & 0x0F) + 1, last = ((via->GetSpan() >> 4) & 0x0F) + 1;
    layers.InsertRange(first, last);
    layers.Insert(43);
  }
  return layers;
}

namespace ViolationDetail {

thread_local cMaxClearanceScope* openClearanceScope = nullptr;

} // namespace ViolationDetail

cMaxClearanceScope::cMaxClearanceScope() : m_outermost(ViolationDetail::openClearanceScope == nullptr)
{
  if (m_outermost)
    ViolationDetail::openClearanceScope = this;
}

cMaxClearanceScope::~cMaxClearanceScope()
{
  if (m_outermost)
    ViolationDetail::openClearanceScope = nullptr;
}

bool GetRouteMaxClearance(const oDrawing* drawing, int& clearance)
{
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  if (!rules)
    return false;
  cMaxClearanceScope* scope = ViolationDetail::openClearanceScope;
  if (!scope) {
    clearance = rules->GetMaxClearance();
    return true;
  }
  if (scope->m_rules != rules) {
    scope->m_rules = rules;
    scope->m_clearance = rules->GetMaxClearance();
  }
  clearance = scope->m_clearance;
  return true;
}

cBox GetNeighbourhoodBox(const oAny* object)
{
  cBox box = object->GetExtent();
  if (int clearance; GetRouteMaxClearance(object->GetOwnerDrawing(), clearance))
    box.Inflate(clearance);
  return box;
}

namespace ViolationDetail {

// Whether an object that the index found near the object is one of its neighbours:
// neither the object itself nor copper of its own signal, nor a polygon of a signal, nor
// a cut-out, which is no copper.
bool IsSearchNeighbour(const oAny* object, const oSignal* own, const oAny* candidate)
{
  return candidate != object && candidate->Signal() != own &&
         !(candidate->ToPolygon() && candidate->Signal()) && !IsCutoutPolygon(candidate);
}

} // namespace ViolationDetail

void CollectObjectsInBox(const oAny* object, int layer, const cBox& box, std::vector<oAny*>& out)
{
  const cLayerSet layers = GetCheckLayers(object, layer);
  const oDrawing* drawing = object->GetOwnerDrawing();
  if (layers.IsEmpty() || !drawing)
    return;
  // The drawing files each object under one layer, so the layers' searches never give
  // one twice: its search with the set, which drops repeats through a hash node for each
  // object found, is not needed, and on a crowded board that costs more than the search.
  std::vector<oAny*> found;
  drawing->FindObjectsInBox(box, layers, found);
  out.reserve(out.size() + found.size());
  const oSignal* own = object->Signal();
  // The objects lie all over memory: their loads start together, not one after another.
  for (const oAny* candidate : found)
    __builtin_prefetch(candidate);
  for (oAny* candidate : found)
    if (ViolationDetail::IsSearchNeighbour(object, own, candidate))
      out.push_back(candidate);
}

namespace ViolationDetail {

// The wire against the candidate's grown shape, however that was found.
bool ViolatesShape(const oWire* wire, const tLineString& lineString, const oAny* candidate,
                   const cObstructionPolygon& obstruction, tPoint* point)
{
  const tRing& ring = obstruction.polygon.outer();
  if (ring.empty())
    return false;
  // The long tracks of a crowded board lie in the boxes of most wires near them, and
  // their bands beside nearly every one: a band whose points all keep within its reach of
  // the track, and a wire further from the track than that reach and two units, cannot
  // meet, and the interior test is not asked.
  if (const oWire* other = candidate->ToWire(); other && other->curve == 0 && lineString.size() <= 2) {
    const double reach = obstruction.GetReachFrom(other->OneEnd(), other->OtherEnd()) + 2;
    if (AreSegmentsFurtherApart(wire->OneEnd(), wire->OtherEnd(), other->OneEnd(), other->OtherEnd(), reach))
      return false;
  }
  bool interiorsMeet = false;
  if (!IntersectsInterior(lineString, ring, interiorsMeet))
    return false;
  tDoublePoint crossing;
  // A wire of one segment is that segment: the search for the crossing need not ask
  // again whether it enters the polygon.
  if (point && FirstIntersectionWithPolygon(lineString, ring, crossing, interiorsMeet && lineString.size() == 2)) {
    const tPoint found(ViolationDetail::RoundAway(crossing.x()), ViolationDetail::RoundAway(crossing.y()));
    if (*point == tPoint(-1, -1) || ViolationDetail::TruncatedDistance(found, wire->OneEnd()) <
                                        ViolationDetail::TruncatedDistance(*point, wire->OneEnd()))
      *point = found;
  }
  return true;
}

} // namespace ViolationDetail

bool GetWireShapeReachBound(const oAny* candidate, int32_t kind, int32_t distance, double& reach)
{
  const oWire* other = candidate ? candidate->ToWire() : nullptr;
  if (!other || other->curve != 0)
    return false;
  const int64_t dx = std::llabs(int64_t(other->x2) - other->x1), dy = std::llabs(int64_t(other->y2) - other->y1);
  // A band of a wire this short may collapse while its ends are snapped, and the
  // bounding box it then falls back on can be as large as the drawing.
  if (std::max(dx, dy) < 4)
    return false;
  // The band ends in octagons round the ends, whose corners lie 1.0824 half widths out.
  // The grown extent box of a wire near an axis has two corners 1.4142 half widths out,
  // and the other two beside the ends, as far across as the wire runs across the axis
  // and a half width more. Snapping the ends onto even units, the radii rounded up to
  // even values and the points rounded to whole units move them by a few units more.
  const double half = std::fabs(0.5 * double(other->width) + double(distance));
  reach = 1.5 * half + 32 + (kind == 0 ? double(std::min(dx, dy)) : 0);
  return true;
}

bool GetContactShapeReachBound(const oAny* candidate, int32_t distance, tDoublePoint& centre, double& reach)
{
  if (!candidate || !(candidate->ToVia() || candidate->ToPad() || candidate->ToSmd()))
    return false;
  const cBox extent = candidate->GetExtent();
  if (extent.IsEmpty() || extent.bottom > extent.top)
    return false;
  const double width = double(extent.right) - extent.left, height = double(extent.top) - extent.bottom;
  centre = tDoublePoint(extent.left + width / 2, extent.bottom + height / 2);
  // The copper lies in the extent, within its half diagonal of the centre. Its grown
  // shape keeps within 1.0824 times the distance plus the copper's own size of the
  // copper: the octagons round a round pad or the ends of a long one reach 1.0824 of
  // their radius, the rounded corners of an SMD are cut at 1.0824 of the swell plus
  // their radius; a grown extent box reaches 1.4142 times the distance at its corners.
  // Radii rounded up to even values and points to whole units add a few units.
  const double halfDiagonal = std::hypot(width, height) / 2;
  reach = halfDiagonal + 1.5 * (std::fabs(double(distance)) + halfDiagonal) + 64;
  return true;
}

namespace ViolationDetail {

// True when the wire surely keeps clear of the candidate's grown shape, told from the
// two wires' centre lines alone: the shape lies within its reach of the candidate's
// centre line, and the wire passes further away than any reach it can have. Most
// neighbours of a wire on a crowded board are long tracks whose boxes hold it, far from
// it; this answers for them without the shape or its outline. A via, pad or SMD is
// told from its extent in the same way.
bool IsSurelyApart(const oWire* wire, const tLineString& lineString, const oAny* candidate,
                   const tRouteShapeKey& shape)
{
  if (lineString.size() > 2)
    return false;
  double reach = 0;
  if (GetWireShapeReachBound(candidate, shape.kind, shape.distance, reach)) {
    const oWire* other = candidate->ToWire();
    return AreSegmentsFurtherApart(wire->OneEnd(), wire->OtherEnd(), other->OneEnd(), other->OtherEnd(), reach + 2);
  }
  tDoublePoint centre;
  if (GetContactShapeReachBound(candidate, shape.distance, centre, reach)) {
    const double squared = PointSegmentSquaredDistance(centre, wire->OneEnd(), wire->OtherEnd());
    return squared > (reach + 2) * (reach + 2);
  }
  return false;
}

} // namespace ViolationDetail

namespace ViolationDetail {

// The width a straight wire of a signal is tested with against its neighbours' shapes.
int32_t TestedWidth(const oWire* wire)
{
  return wire->width - 8;
}

// The candidate's shape key against the wire, from the keys of the search the wire is
// part of, or asked alone without them.
tRouteShapeKey ShapeKeyOf(const oWire* wire, const oAny* candidate, cRouteShapeKeys* keys)
{
  return keys ? keys->Of(candidate) : GetRouteShapeKey(candidate, wire->Signal(), TestedWidth(wire));
}

bool ViolatesWireWithKeys(const oWire* wire, const tLineString& lineString, oAny* candidate, tPoint* point,
                          cRouteShapeKeys* keys)
{
  const tRouteShapeKey key = ShapeKeyOf(wire, candidate, keys);
  if (IsSurelyApart(wire, lineString, candidate, key))
    return false;
  const tObstructionPolygonPtr obstruction = GetObstructionPolygon(candidate, uint8_t(wire->layer), key.kind, key.distance);
  return ViolatesShape(wire, lineString, candidate, *obstruction, point);
}

} // namespace ViolationDetail

bool ViolatesWire(const oWire* wire, const tLineString& lineString, oAny* candidate, tPoint* point)
{
  return ViolationDetail::ViolatesWireWithKeys(wire, lineString, candidate, point, nullptr);
}

namespace ViolationDetail {

// The searches compare one object with each of its neighbours: when it is the straight
// wire of the pair, its line string and its shape keys are made once for all of them.
bool ViolatesPair(oAny* A, oAny* B, tPoint* point, const tLineString* lineOfA, cRouteShapeKeys* keysOfA)
{
  const oWire* wire = SignalStraightWire(A);
  oAny* candidate = B;
  if (!wire) {
    wire = SignalStraightWire(B);
    candidate = A;
    lineOfA = nullptr;
    keysOfA = nullptr;
  }
  if (!VIOLATION_ASSERT(wire, "false"))
    return false;
  std::unique_ptr<oWire> firstArc, secondArc;
  if (const oCircle* circle = candidate->ToCircle(); circle && circle->GetLayer() == 20) {
    SplitCircleIntoArcs(circle, firstArc, secondArc);
    if (firstArc)
      candidate = firstArc.get();
  }
  tLineString made;
  if (!lineOfA)
    made = MakeLineString(wire);
  const tLineString& lineString = lineOfA ? *lineOfA : made;
  if (point)
    *point = tPoint(-1, -1);
  bool hit = ViolatesWireWithKeys(wire, lineString, candidate, point, keysOfA);
  if (secondArc && (point || !hit))
    hit = ViolatesWireWithKeys(wire, lineString, secondArc.get(), point, keysOfA) || hit;
  return hit;
}

// The object's line string when it is a straight wire of a signal; empty otherwise.
tLineString LineOfObject(const oAny* object)
{
  const oWire* wire = SignalStraightWire(object);
  return wire ? MakeLineString(wire) : tLineString();
}

// What a search over one object's neighbours makes once for all its pairs: where the
// object is a straight wire of a signal, its line string and its shape keys.
class cNeighbourSearch
{
public:
  explicit cNeighbourSearch(const oAny* object) : line(LineOfObject(object))
  {
    if (const oWire* wire = SignalStraightWire(object))
      m_keys.emplace(wire->Signal(), TestedWidth(wire));
  }
  cRouteShapeKeys* Keys() { return m_keys ? &*m_keys : nullptr; }

  const tLineString line;

private:
  std::optional<cRouteShapeKeys> m_keys;
};

} // namespace ViolationDetail

bool Violates(oAny* A, oAny* B, tPoint* point)
{
  return ViolationDetail::ViolatesPair(A, B, point, nullptr, nullptr);
}

namespace ViolationDetail {

// The signal wire that was last found in the way of a wire of a signal with the same
// ends, width and layer. The router undoes and proposes its steps again, and glossing
// tries the same wires against the same copper again and again, so the wire in the way
// is mostly the one found before. It is only a guess: it is believed while its signal is
// still on the board and holds it, only where the search would meet it, and only after
// the pair is tested again. Its pointers are compared before either is read.
struct tViolatorGuess {
  const oSignal* signal = nullptr;
  const oAny* violator = nullptr;
};
using tGuessKey = std::array<int64_t, 9>;
struct tGuessKeyHash {
  size_t operator()(const tGuessKey& key) const
  {
    uint64_t hash = 0x9E3779B97F4A7C15ull;
    for (const int64_t part : key)
      hash = (hash ^ uint64_t(part)) * 0xFF51AFD7ED558CCDull;
    return size_t(hash ^ (hash >> 29));
  }
};
using tViolatorGuesses = std::unordered_map<tGuessKey, tViolatorGuess, tGuessKeyHash>;
// Far more than the wires a route tries; past it the guesses start again.
constexpr size_t kViolatorGuessLimit = size_t(1) << 16;

tViolatorGuesses& ViolatorGuesses()
{
  // Each thread routes in a drawing of its own.
  thread_local tViolatorGuesses guesses;
  return guesses;
}

std::optional<tGuessKey> GuessKeyOf(const oAny* object)
{
  const oWire* wire = SignalStraightWire(object);
  if (wire != object || !wire)
    return std::nullopt;
  return tGuessKey{wire->x1,   wire->y1,    wire->x2,  wire->y2, wire->width,
                   wire->layer, wire->curve, wire->cap, int64_t(reinterpret_cast<intptr_t>(wire->Signal()))};
}

// The guessed violator of the object, when the search of the object's neighbourhood box
// over the layers would meet it and the pair is in the way: then that search's answer
// is yes. Null otherwise.
oAny* GuessedViolator(oAny* object, const cBox& box, const cLayerSet& layers, const tLineString& line,
                      cRouteShapeKeys* keys)
{
  const std::optional<tGuessKey> key = GuessKeyOf(object);
  if (!key)
    return nullptr;
  const tViolatorGuesses& guesses = ViolatorGuesses();
  const auto guess = guesses.find(*key);
  if (guess == guesses.end())
    return nullptr;
  const oDrawing* drawing = object->GetOwnerDrawing();
  const oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board || !board->GetSignals().Contains(guess->second.signal))
    return nullptr;
  const oSignal* signal = guess->second.signal;
  if (!signal->GetChildren().Contains(guess->second.violator))
    return nullptr;
  // Alive, as a child of a signal on the board: what the search would ask of it.
  oAny* violator = const_cast<oAny*>(guess->second.violator);
  if (!violator->IsIndexed() || !layers.Contains(oDrawing::GetLocatorLayer(violator)) ||
      !violator->GetArea().Overlaps(box) || !IsSearchNeighbour(object, object->Signal(), violator))
    return nullptr;
  return ViolatesPair(object, violator, nullptr, &line, keys) ? violator : nullptr;
}

void NoteViolator(const oAny* object, const oAny* violator)
{
  const oAny* owner = violator->Parent();
  const oSignal* signal = owner ? owner->ToSignal() : nullptr;
  if (!signal)
    return;
  const std::optional<tGuessKey> key = GuessKeyOf(object);
  if (!key)
    return;
  tViolatorGuesses& guesses = ViolatorGuesses();
  if (guesses.size() >= kViolatorGuessLimit)
    guesses.clear();
  guesses[*key] = {signal, violator};
}

} // namespace ViolationDetail

void ForgetViolatorGuesses()
{
  ViolationDetail::ViolatorGuesses().clear();
}

bool HasViolation(oAny* object)
{
  const cBox box = GetNeighbourhoodBox(object);
  ViolationDetail::cNeighbourSearch search(object);
  if (ViolationDetail::GuessedViolator(object, box, GetCheckLayers(object, object->GetLayer()), search.line,
                                       search.Keys()))
    return true;
  std::vector<oAny*> neighbours;
  CollectObjectsInBox(object, object->GetLayer(), box, neighbours);
  for (oAny* neighbour : neighbours)
    if (ViolationDetail::ViolatesPair(object, neighbour, nullptr, &search.line, search.Keys())) {
      ViolationDetail::NoteViolator(object, neighbour);
      return true;
    }
  return false;
}

bool tKnownNeighbours::tPlace::operator==(const tPlace& other) const
{
  return drawing == other.drawing && box == other.box && layers == other.layers && signal == other.signal &&
         indexed == other.indexed && indexChanges == other.indexChanges;
}

bool HasViolation(oAny* object, tKnownNeighbours& known)
{
  // Read before the search: a search enters what waits for its index, which changes
  // no count.
  tKnownNeighbours::tPlace place;
  place.drawing = object->GetOwnerDrawing();
  place.box = GetNeighbourhoodBox(object);
  place.layers = GetCheckLayers(object, object->GetLayer());
  place.signal = object->Signal();
  place.indexed = object->IsIndexed() ? object : nullptr;
  place.indexChanges = cLocator::Changes();
  // Glossing tries the same wire against the same copper again and again, and most
  // tries are in the way.
  if (known.violator && known.place == place)
    return true;
  ViolationDetail::cNeighbourSearch search(object);
  // A wire in the way that the search would meet answers as the violator it finds would;
  // one the caller knows to be clear is left to the search, which passes over it.
  if (oAny* guessed = ViolationDetail::GuessedViolator(object, place.box, place.layers, search.line, search.Keys());
      guessed && !std::binary_search(known.clear.begin(), known.clear.end(), guessed)) {
    known.violator = guessed;
    known.place = place;
    return true;
  }
  std::vector<oAny*> neighbours;
  CollectObjectsInBox(object, object->GetLayer(), place.box, neighbours);
  for (oAny* neighbour : neighbours) {
    // Everything before it from this place is known clear now.
    if (neighbour == known.violator) {
      known.place = place;
      return true;
    }
    const auto at = std::lower_bound(known.clear.begin(), known.clear.end(), neighbour);
    if (at != known.clear.end() && *at == neighbour)
      continue;
    if (ViolationDetail::ViolatesPair(object, neighbour, nullptr, &search.line, search.Keys())) {
      known.violator = neighbour;
      known.place = place;
      ViolationDetail::NoteViolator(object, neighbour);
      return true;
    }
    known.clear.insert(at, neighbour);
  }
  return false;
}

bool IsMovableWire(const oAny* object)
{
  const oWire* wire = object ? object->ToWire() : nullptr;
  return wire && !wire->IsLocked() && wire->Signal() && wire->curve == 0 && !wire->IsAirWire();
}

bool cPairAnswerMemo::tKey::operator==(const tKey& other) const
{
  return serial == other.serial && layer == other.layer && kind == other.kind && distance == other.distance &&
         a == other.a && b == other.b;
}

size_t cPairAnswerMemo::SlotOf(const tKey& key)
{
  uint64_t hash = (uint64_t(uint32_t(key.serial)) << 32 | uint32_t(key.distance)) * 0x9E3779B97F4A7C15ull;
  for (const tPoint& p : {key.a, key.b}) {
    hash ^= (uint64_t(uint32_t(p.x)) << 32 | uint32_t(p.y)) * 0xC2B2AE3D27D4EB4Full;
    hash = (hash ^ (hash >> 31)) * 0xFF51AFD7ED558CCDull;
  }
  hash ^= uint64_t(key.layer) << 8 | uint32_t(key.kind);
  // The high bits of a product depend on every bit of the key.
  static_assert((SlotCount & (SlotCount - 1)) == 0, "a power of two");
  constexpr int SlotBits = __builtin_ctzll(SlotCount);
  return size_t((hash * 0x9E3779B97F4A7C15ull) >> (64 - SlotBits));
}

void cPairAnswerMemo::Follow()
{
  const uint64_t clears = oAnyPolyMap::Instance().ClearCount();
  if (clears != m_mapClears) {
    Clear();
    m_mapClears = clears;
  }
}

void cPairAnswerMemo::Clear()
{
  m_size = 0;
  if (++m_generation == 0) {
    // After four thousand million clears the oldest generations come round again.
    for (tSlot& slot : m_slots)
      slot.generation = 0;
    m_generation = 1;
  }
}

cPairAnswerMemo::tAnswer* cPairAnswerMemo::Find(const tKey& key)
{
  if (m_slots.empty())
    return nullptr;
  // The table is never more than half full: an empty slot ends every probe.
  for (size_t at = SlotOf(key);; at = (at + 1) & (SlotCount - 1)) {
    tSlot& slot = m_slots[at];
    if (slot.generation != m_generation)
      return nullptr;
    if (slot.key == key)
      return &slot.answer;
  }
}

void cPairAnswerMemo::Store(const tKey& key, const tAnswer& answer)
{
  // A long route command proposes new wires at every step: the oldest answers are the
  // least likely to be asked for again, and all go at once before the memo grows large.
  if (m_size >= MaxAnswers)
    Clear();
  if (m_slots.empty())
    m_slots.resize(SlotCount);
  for (size_t at = SlotOf(key);; at = (at + 1) & (SlotCount - 1)) {
    tSlot& slot = m_slots[at];
    if (slot.generation != m_generation) {
      slot.key = key;
      slot.answer = answer;
      slot.generation = m_generation;
      ++m_size;
      return;
    }
    if (slot.key == key) {
      slot.answer = answer;
      return;
    }
  }
}

namespace ViolationDetail {

// The pair as the memo knows it; false for a pair whose test the memo does not stand
// for: the object no straight wire of a signal (the neighbour is then the wire) or the
// neighbour a dimension circle (tested as two arcs made for the test).
bool MemoKeyOf(const oAny* object, const oAny* neighbour, cPairAnswerMemo::tKey& key, cRouteShapeKeys* keys)
{
  const oWire* wire = SignalStraightWire(object);
  if (!wire)
    return false;
  if (const oCircle* circle = neighbour->ToCircle(); circle && circle->GetLayer() == 20)
    return false;
  const tRouteShapeKey shape = ShapeKeyOf(wire, neighbour, keys);
  key.serial = neighbour->GetSerial();
  key.layer = uint8_t(wire->layer);
  key.kind = shape.kind;
  key.distance = shape.distance;
  key.a = wire->OneEnd();
  key.b = wire->OtherEnd();
  return true;
}

// The pair's answer from the memo, or tested and kept there.
bool ViolatesRemembered(oAny* object, oAny* neighbour, tPoint* point, const tLineString& line,
                        cPairAnswerMemo& memo, cRouteShapeKeys* keys)
{
  cPairAnswerMemo::tKey key;
  if (!MemoKeyOf(object, neighbour, key, keys))
    return ViolatesPair(object, neighbour, point, &line, keys);
  // An answer the pair's ends alone give is not kept: it costs less than a look in
  // the memo, and keeping it would crowd out the answers worth keeping.
  if (IsSurelyApart(object->ToWire(), line, neighbour, tRouteShapeKey{key.kind, key.distance})) {
    if (point)
      *point = tPoint(-1, -1);
    return false;
  }
  cPairAnswerMemo::tAnswer* known = memo.Find(key);
  if (known && (!known->hit || !point || known->pointKnown)) {
    if (point)
      *point = known->point;
    return known->hit;
  }
  const oWire* wire = object->ToWire();
  const tObstructionPolygonPtr shape = GetObstructionPolygon(neighbour, uint8_t(key.layer), key.kind, key.distance);
  cPairAnswerMemo::tAnswer answer;
  answer.hit = ViolatesShape(wire, line, neighbour, *shape, point ? &answer.point : nullptr);
  answer.pointKnown = point != nullptr;
  if (point)
    *point = answer.point;
  // A shape that could not be made is not in the map, and it is made again next time.
  if (!shape->polygon.outer().empty())
    memo.Store(key, answer);
  return answer.hit;
}

} // namespace ViolationDetail

namespace ViolationDetail {

// The records of the object against its neighbours, in their order.
void CollectFromNeighbours(oAny* object, const std::vector<oAny*>& neighbours, tViolationList& out, bool wantPoints,
                           const oSignal* onlySignal, cPairAnswerMemo* memo)
{
  cNeighbourSearch search(object);
  const tLineString& line = search.line;
  cRouteShapeKeys* keys = search.Keys();
  if (memo)
    memo->Follow();
  for (oAny* neighbour : neighbours) {
    if (neighbour->HasFlags(0x8000) || (!IsMovableWire(object) && !IsMovableWire(neighbour)) ||
        (onlySignal && neighbour->Signal() != onlySignal))
      continue;
    tViolation record;
    record.object = object;
    record.violator = neighbour;
    tPoint* point = wantPoints ? &record.point : nullptr;
    if (memo ? ViolatesRemembered(object, neighbour, point, line, *memo, keys)
             : ViolatesPair(object, neighbour, point, &line, keys))
      out.push_back(record);
  }
}

// Closed boxes, as the drawing's index compares them.
bool BoxesMeet(const cBox& a, const cBox& b)
{
  return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

// CollectViolations with onlySignal for each of the objects in turn, with one search of
// the drawing for all of them: once the closest violator is known, a path's later
// objects only want the neighbours of its signal, and a search for each object's
// neighbourhood costs more than its few tests. The search asks each layer for the box
// round every neighbourhood, as CollectObjectsInBox asks for one, and keeps the objects
// of the signal; each object then takes those filed on its check layers whose boxes meet
// its neighbourhood. The index gives a smaller box's objects in the order it gives them
// for the larger one, so every object meets the same neighbours in the same order.
// False, with nothing done, where the objects are not all of one drawing.
bool CollectSignalViolations(const std::vector<oAny*>& objects, size_t from, int layer, const oSignal* signal,
                             tViolationList& out, cPairAnswerMemo* memo)
{
  struct tAsked {
    oAny* object;
    cLayerSet layers;
    cBox box;
  };
  std::vector<tAsked> asked;
  const oDrawing* drawing = nullptr;
  cLayerSet allLayers;
  cBox around;
  for (size_t k = from; k < objects.size(); ++k) {
    oAny* object = objects[k];
    const oDrawing* owner = object->GetOwnerDrawing();
    if (!owner || (drawing && owner != drawing))
      return false;
    drawing = owner;
    tAsked entry{object, GetCheckLayers(object, layer), GetNeighbourhoodBox(object)};
    if (entry.box.IsEmpty() || entry.box.bottom > entry.box.top)
      return false;
    if (!entry.layers.IsEmpty()) {
      allLayers |= entry.layers;
      around.Unite(entry.box);
    }
    asked.push_back(std::move(entry));
  }
  if (!drawing || allLayers.IsEmpty())
    return true;
  struct tFound {
    int layer;
    oAny* object;
  };
  std::vector<tFound> found;
  std::vector<oAny*> onLayer;
  const int last = allLayers.Last();
  for (int number = allLayers.First(); number <= last; ++number) {
    if (!allLayers.Contains(number))
      continue;
    onLayer.clear();
    drawing->FindObjectsInBox(around, cLayerSet(number), onLayer);
    for (oAny* candidate : onLayer)
      if (candidate->Signal() == signal && !candidate->ToPolygon())
        found.push_back({number, candidate});
  }
  std::vector<oAny*> neighbours;
  for (const tAsked& entry : asked) {
    neighbours.clear();
    const oSignal* own = entry.object->Signal();
    for (const tFound& candidate : found)
      if (entry.layers.Contains(candidate.layer) && candidate.object != entry.object && own != signal &&
          BoxesMeet(candidate.object->GetArea(), entry.box))
        neighbours.push_back(candidate.object);
    CollectFromNeighbours(entry.object, neighbours, out, false, signal, memo);
  }
  return true;
}

} // namespace ViolationDetail

void CollectViolations(oAny* object, int layer, tViolationList& out, bool wantPoints,
                       const oSignal* onlySignal, cPairAnswerMemo* memo)
{
  std::vector<oAny*> neighbours;
  CollectObjectsInBox(object, layer, GetNeighbourhoodBox(object), neighbours);
  ViolationDetail::CollectFromNeighbours(object, neighbours, out, wantPoints, onlySignal, memo);
}

void ExpandPath(oAny* ClosestViolator, const std::vector<oAny*>& violators, int layer, std::vector<oAny*>& out)
{
  tObjectList track;
  CollectTrack(ClosestViolator, layer, track, false);
  const std::vector<oAny*> ExpandedPath(track.begin(), track.end());
  VIOLATION_ASSERT(std::find(ExpandedPath.begin(), ExpandedPath.end(), ClosestViolator) != ExpandedPath.end(),
                   "std::find(ExpandedPath.begin(), ExpandedPath.end(), &ClosestViolator) != ExpandedPath.end()");
  const auto inList = [&violators](const oAny* object) { return ViolationDetail::Contains(violators, object); };
  const auto FirstCopyPos = std::find_if(ExpandedPath.begin(), ExpandedPath.end(), inList);
  const auto lastReversed = std::find_if(ExpandedPath.rbegin(), ExpandedPath.rend(), inList);
  const auto LastCopyPos = lastReversed == ExpandedPath.rend() ? ExpandedPath.end() : std::prev(lastReversed.base());
  out.clear();
  const bool first = VIOLATION_ASSERT(FirstCopyPos != ExpandedPath.end(), "FirstCopyPos != ExpandedPath.end()");
  const bool last = VIOLATION_ASSERT(LastCopyPos != ExpandedPath.end(), "LastCopyPos != ExpandedPath.end()");
  if (first && last)
    out.assign(FirstCopyPos, LastCopyPos + 1);
}

bool IsExpandedPathComplete(const oAny* ClosestViolator, const std::vector<oAny*>& violators,
                            const std::vector<oAny*>& expanded)
{
  if (!IsPushableWire(ClosestViolator))
    return true;
  const oSignal* signal = ClosestViolator->Signal();
  return std::all_of(violators.begin(), violators.end(), [&](const oAny* violator) {
    return violator->Signal() != signal || ViolationDetail::Contains(expanded, violator);
  });
}

int32_t GetViolatorWidth(const oSignal* signal, const std::vector<oAny*>& violators)
{
  int32_t width = 0;
  for (const oAny* violator : violators)
    if (const oWire* wire = violator->ToWire(); wire && wire->Signal() == signal)
      width = std::max(width, wire->width);
  return width;
}

bool FindClosestViolation(const std::vector<oAny*>& objects, int layer, std::vector<oAny*>& out,
                          uint8_t& outLayer, int32_t& outWidth, tViolationList& records, cPairAnswerMemo* memo)
{
  records.clear();
  // The closest violator is known once the first object with violations has them, and
  // of the later objects' violations only those of its signal are kept: the others'
  // shapes need not be tested. A violator of no signal goes alone to the list, and no
  // later object's records could change that: they are not looked for.
  const oSignal* closestSignal = nullptr;
  for (size_t k = 0; k < objects.size(); ++k) {
    oAny* object = objects[k];
    const bool first = records.empty();
    CollectViolations(object, layer, records, first, closestSignal, memo);
    if (first && !records.empty()) {
      const tPoint start = GetFirstEnd(object);
      std::stable_sort(records.begin(), records.end(), [start](const tViolation& a, const tViolation& b) {
        return ViolationDetail::Distance(a.point, start) < ViolationDetail::Distance(b.point, start);
      });
      closestSignal = records.front().violator->Signal();
      if (!closestSignal || ViolationDetail::CollectSignalViolations(objects, k + 1, layer, closestSignal, records, memo))
        break;
    }
  }
  if (records.empty())
    return true;
  oAny* closest = records.front().violator;
  const oSignal* signal = closest->Signal();
  if (!signal) {
    outLayer = uint8_t(layer);
    out.push_back(closest);
    return true;
  }
  records.erase(std::remove_if(records.begin(), records.end(),
                               [signal](const tViolation& record) { return record.violator->Signal() != signal; }),
                records.end());
  outLayer = uint8_t(ViolationDetail::IsCopper(closest->GetLayer()) ? closest->GetLayer() : layer);
  std::vector<oAny*> violators;
  for (const tViolation& record : records)
    violators.push_back(record.violator);
  ExpandPath(closest, violators, outLayer, out);
  outWidth = GetViolatorWidth(signal, violators);
  return IsExpandedPathComplete(closest, violators, out);
}
