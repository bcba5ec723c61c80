/*
 * Implements a polygon as a closed ring of child wires and splines, each ending where the next
 * begins, plus an optional calculated fill. GetContour flattens the ring into points, and
 * Calculate hands out either the kept fill or that outline for drawing and visiting. The fill
 * holds only for the values and the owner it was calculated with, so property changes note whether
 * there was one, drop it, and calculate it anew once the polygon and its edges are consistent.
 * Layer and width are kept both on the polygon and on its edges and have to change together.
 * Editing and reading XML both have to leave the ring closed.
 */
#include "model/o_polygo.h"

#include "UI/Inspector/PropertySet.h"
#include "commands/undo.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "geometry/spline.h"
#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_spline.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/polygoncalc.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"

#include <algorithm>
#include <cmath>

// The position in this table is the pour value itself: ReadXmlPolygon stores the number found here
// straight into the polygon, so the order must stay. The null entry ends the table.
const char* const PolygonPourNames[] = {"solid", "hatch", "cutout", nullptr};

namespace PolygonDetail {

constexpr int32_t DefaultSpacing = 406400;
// The upper limit handed to the size parser for width, spacing and isolate alike.
constexpr int32_t MaxPolygonLength = 64000000;

// Layers 1 to 16. On other layers a polygon can't be a cutout, and ChangeLayer moves it into or
// out of a signal when it crosses this range.
bool IsSignalLayer(int layer)
{
  return layer >= 1 && layer <= 16;
}

// Whether C continues the straight line from A through B.
bool IsCollinearContinuation(tPoint a, tPoint b, tPoint c)
{
  // Vertical and horizontal lines are settled by comparing coordinates alone. With A (0,0) and B
  // (10,0), C (30,0) continues the line, while C (5,0) doubles back and does not.
  if (a.x == b.x) {
    if (c.x != b.x)
      return false;
    return b.y >= a.y && a != b ? c.y > b.y : c.y < b.y;
  }
  if (a.y == b.y) {
    if (c.y != b.y)
      return false;
    return b.x > a.x ? c.x > b.x : c.x < b.x;
  }
  // The differences are taken in 64 bits, because two 32-bit coordinates can lie further apart
  // than 32 bits can hold.
  const auto sign = [](int64_t v) { return (v > 0) - (v < 0); };
  if (sign(int64_t(c.x) - a.x) != sign(int64_t(b.x) - a.x) || sign(int64_t(c.y) - a.y) != sign(int64_t(b.y) - a.y))
    return false;
  // Compares the slopes by cross-multiplying, which needs no division: A (0,0), B (2,1), C (6,3)
  // gives 3 * 2 == 6 * 1. The products are formed in double because they could overflow an
  // integer.
  return (double(c.y) - a.y) * (double(b.x) - a.x) == (double(c.x) - a.x) * (double(b.y) - a.y);
}

// A curve in degrees as stored: whole turns taken off, so that the edge keeps what
// the angle means without leaving the 32-bit range.
int32_t StoredCurve(double degrees)
{
  // Infinity and NaN have no integer value to convert to, so they count as a straight edge.
  if (!std::isfinite(degrees))
    return 0;
  // Turns come off before scaling, so 450 degrees becomes 90 and is stored as 90000000; the sign
  // is kept. The second reduction catches rounding up to a full turn: 359.9999999 rounds to
  // 360000000 millionths and is stored as 0.
  const double millionths = std::round(std::fmod(degrees, 360.0) * 1000000.0);
  const double reduced = std::fmod(millionths, 360000000.0);
  return int32_t(reduced);
}

} // namespace PolygonDetail

using PolygonDetail::IsSignalLayer;

// ---- Outline ----

std::vector<oWire*> oPolygon::Wires() const
{
  // Nothing is taken out while the edges are gathered, so the walk need not pin the
  // list: several threads may ask at once (the exchange export outlines custom contact
  // shapes on one thread per layer).
  std::vector<oWire*> wires;
  // Splines are gathered too, in ring order. Callers that treat them differently ask each entry
  // for ToSpline.
  GetChildren().VisitUnpinned([&](oAny* child) {
    if (oWire* wire = child->ToWire())
      wires.push_back(wire);
  });
  return wires;
}

// Each edge contributes its start and its inner points but not its end, which is the next edge's
// start; a square gives four points before Close. An empty polygon gives a contour without points,
// and a failed allocation gives null, so callers have to tell the two apart.
tContourList oPolygon::GetContour(const cTransformation* transformation) const
{
  const auto place = [transformation](tPoint p) { return transformation ? transformation->TransformPoint(p) : p; };
  const std::vector<oWire*> wires = Empty() ? std::vector<oWire*>() : Wires();
  // Room first: a spline takes its flattened points, an arc at most 256, a straight
  // edge its first point.
  int32_t room = 0;
  std::vector<std::vector<tPoint>> splinePoints(wires.size());
  for (size_t i = 0; i < wires.size(); ++i) {
    const oWire* wire = wires[i];
    if (const oSpline* spline = wire->ToSpline()) {
      // The transformation goes in here, so these points are already placed and are added below
      // without another call to place.
      GetSplinePoints(spline->GetControlPoints(), GetSplineSegmentCount(spline->GetControlPoints(), spline->width),
                      transformation, splinePoints[i]);
      room += int32_t(splinePoints[i].size());
    } else {
      room += wire->IsArc() ? 256 : 1;
    }
  }
  tContourList contour(NewContour(room + 4));
  if (!contour)
    return nullptr;
  cContour* c = contour.get();
  if (wires.empty())
    return contour;
  c->count = 0;
  c->flags = 0;
  for (size_t i = 0; i < wires.size(); ++i) {
    const oWire* wire = wires[i];
    c->AddPoint(place(wire->OneEnd()));
    if (wire->ToSpline()) {
      const std::vector<tPoint>& points = splinePoints[i];
      // The first flattened point was just added as the edge's start, and the last one is the
      // start of the edge that follows.
      for (size_t k = 1; k + 1 < points.size(); ++k)
        c->AddPoint(points[k]);
    } else if (wire->IsArc()) {
      double cx = 0, cy = 0, radius = 0, start = 0, end = 0;
      wire->GetArcCenter(cx, cy, &radius);
      ::GetArcAngles(wire->x1, wire->y1, wire->x2, wire->y2, cx, cy, wire->IsCounterClockwise(), start, end,
                     nullptr, false);
      // 8 segments a turn for the smallest arcs, up to 256 for large ones.
      const int precision = int(std::trunc(std::sqrt(radius * 0.03125)));
      // The vector only lends aligned memory, freed at the end of the block. No constructor runs
      // on it, so count and flags have to be set by hand before the polyline is built, and the
      // buffer must be large enough for the finest arc.
      std::vector<int64_t> scratch(2 * 260 + 8);
      auto* arc = reinterpret_cast<cContour*>(scratch.data());
      arc->count = 0;
      arc->flags = 0;
      arc->SetArcPolyline(cx, cy, radius, radius, start, end - start, precision);
      std::vector<tPoint> inner;
      for (int32_t k = 1; k + 1 < arc->GetCount(); ++k)
        inner.push_back(arc->GetPoint(k));
      // The inner points must run from the edge's first end to its second, as the ring does, so
      // those of a clockwise edge are turned round.
      if (!wire->IsCounterClockwise())
        std::reverse(inner.begin(), inner.end());
      for (const tPoint& p : inner)
        c->AddPoint(place(p));
    }
  }
  c->Close(-1);
  return contour;
}

// ---- The calculated fill ----

void oPolygon::SetCalculatedData(cContour* contours)
{
  // Takes ownership of the contours; null just drops the fill. Only this polygon's share is
  // replaced, so a polygon that borrowed the old fill keeps it.
  m_fill.reset(contours, cContourFree());
  m_borrowed = false;
}

void oPolygon::BorrowCalculatedData(const oPolygon* other)
{
  if (!other || other == this)
    return;
  // Sharing keeps the lent fill alive as long as the borrower shows it.
  m_fill = other->m_fill;
  m_borrowed = true;
}

// The contours of the result point either at the polygon's own fill, with owned left empty, or at
// a list that the result owns. A caller must therefore keep the result as long as it uses the
// pointer, and must not change the polygon's fill meanwhile.
oPolygon::tFill oPolygon::Calculate(const cTransformation& transformation, bool recalculate)
{
  tFill result;
  if (recalculate) {
    result.contours = CalculateFill(this, transformation) ? m_fill.get() : nullptr;
    return result;
  }
  // Without rotation, and with the offset equal to the origin, no point moves, so the stored fill
  // can be handed out without a copy.
  const bool identity = transformation.rotation.word == 0 && transformation.offsetX == transformation.originX &&
                        transformation.offsetY == transformation.originY;
  if (m_fill && identity) {
    result.contours = m_fill.get();
    return result;
  }
  if (m_fill) {
    // The stored fill stays where the polygon stands; only the copy is transformed.
    result.owned.reset(CopyContourList(m_fill.get()));
    if (result.owned)
      result.owned->Transform(transformation);
  } else {
    // With no fill to show, the outline takes its place. Accept and Draw rely on this for polygons
    // outside a signal.
    result.owned = GetContour(&transformation);
  }
  result.contours = result.owned.get();
  return result;
}

bool oPolygon::Recalculate()
{
  return Calculate(IdentityTransformation, true).contours != nullptr;
}

// The caller must have asked for hadFill before it dropped the old fill; afterwards the answer is
// lost.
void oPolygon::RecalculateIf(bool hadFill)
{
  if (hadFill)
    Recalculate();
}

bool oPolygon::BelongsToSignal() const
{
  return Parent() && Parent()->ToSignal();
}

// Every child counts here, not only wires, and each needs all bits of the mask. A polygon without
// children passes.
bool oPolygon::AreAllEdgesMarked(uint32_t mask) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if ((child->GetFlags() & mask) != mask)
      return false;
  return true;
}

// Only two bits of each mask decide: 0x30 for 0xF0 and 0x03 for 0x0F. A wire with just one of
// them, such as 0x10, fails at once; otherwise the wires must all have both or all have neither.
// Other masks always pass.
bool oPolygon::AreWireMarksUniform(uint32_t mask) const
{
  uint32_t bits = 0;
  if (mask == 0xF0)
    bits = 0x30;
  else if (mask == 0x0F)
    bits = 0x03;
  else
    return true;
  int state = -1;
  for (oWire* wire : Wires()) {
    const uint32_t own = wire->GetFlags() & bits;
    if (own != 0 && own != bits)
      return false;
    const int all = own == bits ? 1 : 0;
    if (state >= 0 && state != all)
      return false;
    state = all;
  }
  return true;
}

bool oPolygon::AreAllWiresMarked(uint32_t mask) const
{
  // For masks other than 0xF0 and 0x0F nothing is required here, so a single bit of the mask on
  // each wire is enough.
  const uint32_t both = mask == 0xF0 ? 0x30 : mask == 0x0F ? 0x03 : 0;
  for (oWire* wire : Wires()) {
    const uint32_t flags = wire->GetFlags();
    if (!(flags & mask) || (flags & both) != both)
      return false;
  }
  return true;
}

// Sets the same marks that CopyTo gives the edges of a copy; a spline takes all four bits, a wire
// two.
void oPolygon::SelectWires()
{
  for (oWire* wire : Wires())
    wire->SetFlags(wire->ToSpline() ? 0xF0 : 0x30);
}

bool oPolygon::Empty() const
{
  // Tells whether the ring can enclose an area. A lone spline can, a lone wire can't. Two wires
  // run there and back, so opposite curves lie on top of each other: 0 and 0 is empty, while
  // 90000000 and 90000000 bulge to different sides and enclose something.
  const std::vector<oWire*> wires = Wires();
  switch (wires.size()) {
  case 0:
    return true;
  case 1:
    return !wires[0]->ToSpline();
  case 2:
    if (wires[0]->ToSpline() || wires[1]->ToSpline())
      return false;
    return wires[1]->curve == -wires[0]->curve;
  default:
    return false;
  }
}

// ---- Values ----

void oPolygon::SetProperties(int32_t aWidth, int32_t aSpacing, int32_t aIsolate, int aLayer, int aPour, int aRank,
                             bool aThermals, bool aOrphans)
{
  // Plain assignment: no undo step is recorded, the edges keep their own layer and width, and an
  // existing fill is not dropped. The Change methods do that work.
  width = aWidth;
  spacing = aSpacing;
  isolate = aIsolate;
  layer = aLayer;
  pour = aPour;
  rank = aRank;
  thermals = aThermals;
  orphans = aOrphans;
}

void oPolygon::CopyValues(const oPolygon& other)
{
  oAny::operator=(other);
  // The children are shared rather than copied one by one, while the fill is not taken over at
  // all: the last line leaves this polygon without one.
  ShareChildrenOf(other);
  width = other.width;
  isolate = other.isolate;
  spacing = other.spacing;
  layer = other.layer;
  rank = other.rank;
  pour = other.pour;
  orphans = other.orphans;
  thermals = other.thermals;
  locked = other.locked;
  edgeBookkeeping = other.edgeBookkeeping;
  SetCalculatedData(nullptr);
}

bool oPolygon::Equals(const oAny* other) const
{
  const oPolygon* polygon = other ? other->ToPolygon() : nullptr;
  // Neither the fill nor the lock is compared here.
  return polygon && polygon->width == width && polygon->isolate == isolate && polygon->spacing == spacing &&
         polygon->layer == layer && polygon->rank == rank && polygon->pour == pour && polygon->orphans == orphans &&
         polygon->thermals == thermals && oStructured::Equals(other);
}

void oPolygon::Exchange(oAny* other)
{
  oPolygon* polygon = other ? other->ToPolygon() : nullptr;
  if (!polygon || polygon == this)
    return;
  // Holds this polygon's values while they are overwritten. Both polygons end without a fill,
  // since CopyValues drops it on either side.
  const oPolygon saved(*this);
  CopyValues(*polygon);
  polygon->CopyValues(saved);
}

void oPolygon::RegisterInGroups()
{
  for (oWire* wire : Wires())
    wire->RegisterInGroups();
}

void oPolygon::SetOwner(oAny* owner)
{
  // A fill depends on the signal it was calculated in, so it goes when the owner changes. The
  // comparison has to come before the base class takes over the new owner.
  if (owner != Parent())
    SetCalculatedData(nullptr);
  oStructured::SetOwner(owner);
}

// ---- Properties ----

bool oPolygon::CanChangeProperty(int kind) const
{
  // The Change methods below don't consult this answer, so asking is up to the caller. A lock
  // blocks layer, width and pour, but not the values that steer the calculation.
  switch (kind) {
  case pkLayer:
    return GetAllowedLayers().CountInRange(0, 255) >= 2 && !locked;
  case pkWidth:
  case pkPour:
    return !locked;
  case pkSpacing:
    return pour == ppHatch;
  case pkIsolate:
  case pkRank:
  case pkThermals:
  case pkOrphans:
    return BelongsToSignal() && IsSignalLayer(layer);
  default:
    return Parent() ? Parent()->CanChangeProperty(kind) : false;
  }
}

cLayerSet oPolygon::GetAllowedLayers() const
{
  // An edge decides which layers are possible, so a temporary wire with the polygon as its owner
  // is asked. It is not inserted into the ring and ends with this call.
  oWire probe(const_cast<oPolygon*>(this));
  probe.layer = layer;
  probe.width = width;
  return probe.GetAllowedLayers();
}

cLayerSet oPolygon::GetSupportedProperties() const
{
  return cLayerSet{pkLayer, pkWidth, pkSpacing, pkIsolate, pkPour, pkRank, pkThermals, pkOrphans, 52, pkLocked,
                   cLayerSet::BSEND};
}

cLayerSet oPolygon::GetContextCommands() const
{
  // LOCK, RIPUP, SHOW.
  return cLayerSet{74, 126, 134, cLayerSet::BSEND};
}

void oPolygon::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The parent fills the record first, so that the polygon's own values win wherever both write
  // the same field.
  if (Parent())
    Parent()->GetProperties(record, brief);
  record.layer = layer;
  record.pour = pour;
  record.width = width;
  for (int kind : {pkLayer, pkPour, pkWidth})
    record.Mark(kind);
  // A cutout reports no spacing and none of the signal values. Only marked fields count as given,
  // so whatever is skipped here must stay unmarked.
  if (pour != ppCutout) {
    record.spacing = spacing;
    record.Mark(pkSpacing);
    if (BelongsToSignal() && IsSignalLayer(layer)) {
      record.isolate = isolate;
      record.orphans = orphans;
      record.rank = rank;
      record.thermals = thermals;
      for (int kind : {pkIsolate, pkOrphans, pkRank, pkThermals})
        record.Mark(kind);
    }
  }
  record.locked = locked;
  record.Mark(pkLocked);
}

template <class Field, class Value>
void oPolygon::ChangeProperty(Field& field, const Value& value)
{
  // Noted before the fill is dropped, because RecalculateIf needs to know how things stood before
  // the change.
  const bool hadFill = IsCalculated();
  ModifyObjectUndoable(this, [&field, value] { field = Field(value); });
  // A fill of the old values is worthless: a polygon that showed one shows the new one.
  SetCalculatedData(nullptr);
  RecalculateIf(hadFill);
}

void oPolygon::ChangeIsolate(int value)
{
  // An unchanged value returns at once, which spares an undo step and a costly recalculation. The
  // other Change methods do the same.
  if (value == isolate)
    return;
  ChangeProperty(isolate, value);
  Redraw(IdentityTransformation, nullptr);
}

void oPolygon::ChangeSpacing(int value)
{
  if (value == spacing)
    return;
  ChangeProperty(spacing, value);
  Redraw(IdentityTransformation, nullptr);
}

void oPolygon::ChangeOrphans(bool on)
{
  if (on == orphans || !BelongsToSignal())
    return;
  ChangeProperty(orphans, on);
  Redraw(IdentityTransformation, nullptr);
}

void oPolygon::ChangeThermals(bool on)
{
  if (on == thermals || !BelongsToSignal())
    return;
  ChangeProperty(thermals, on);
  Redraw(IdentityTransformation, nullptr);
}

void oPolygon::ChangeRank(int value)
{
  if (value == rank || !BelongsToSignal())
    return;
  ChangeProperty(rank, value);
  Redraw(IdentityTransformation, nullptr);
}

void oPolygon::ChangePour(int value)
{
  // Cutouts exist only on layers 1 to 16; ReadXmlPolygon keeps the same rule by turning others
  // into solid ones.
  if (value == pour || (value == ppCutout && !IsSignalLayer(layer)))
    return;
  ChangeProperty(pour, value);
  Redraw(IdentityTransformation, nullptr);
}

void oPolygon::ChangeWidth(int value)
{
  if (value == width)
    return;
  // Does not go through ChangeProperty, because the edges carry the width as well and must have
  // the new one before the fill is calculated again.
  const bool hadFill = IsCalculated();
  ModifyObjectUndoable(this, [this, value] { width = value; });
  for (oWire* wire : Wires())
    wire->ChangeWidth(value);
  SetCalculatedData(nullptr);
  RecalculateIf(hadFill);
  NotifyChanged(nullptr);
  Redraw(IdentityTransformation, nullptr);
}

void oPolygon::ChangeLayer(int newLayer)
{
  if (newLayer == layer || !GetAllowedLayers().Contains(newLayer))
    return;
  const bool hadFill = IsCalculated();
  ModifyObjectUndoable(this, [this, newLayer] { layer = newLayer; });
  for (oWire* wire : Wires())
    wire->ChangeLayer(newLayer);
  const oDrawing* drawing = GetOwnerDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  // Only when the root object is a board does the polygon change its owner along with the layer;
  // elsewhere it stays where it is.
  if (oBoard* board = root ? root->ToBoard() : nullptr) {
    const auto restyle = [this](int style) {
      for (oWire* wire : Wires())
        ModifyObjectUndoable(wire, [wire, style] { wire->style = style; });
    };
    if (!IsSignalLayer(newLayer) && BelongsToSignal()) {
      restyle(0);
      // Has to come before the move: ChangeRank does nothing once the polygon is out of its
      // signal.
      ChangeRank(1);
      MoveTo(this, board, false);
    } else if (IsSignalLayer(newLayer) && !BelongsToSignal()) {
      // A polygon arriving on layers 1 to 16 outside a signal gets a new signal of its own, named
      // uniquely and added to the board before the polygon moves into it.
      auto* signal = new oSignal();
      signal->SetName(board->MakeUniqueName(signal, QString(), QString()));
      if (const cDrawingSettings* settings = GetDrawingSettings())
        signal->netClass = uint8_t(settings->netClass);
      restyle(WireKinds::CutoutStyle);
      board->Add(signal);
      MoveTo(this, signal, false);
      // Ranks 1 to 6 are kept, others become 1. Here ChangeRank must follow the move, since it
      // works only inside a signal.
      if (rank == 0 || rank > 6)
        ChangeRank(1);
    }
  }
  NotifyChanged(nullptr);
  // ChangeRank may have calculated a fill again along the way; the final one has to wait until
  // layer, edges and owner are all settled.
  SetCalculatedData(nullptr);
  RecalculateIf(hadFill);
  Redraw(IdentityTransformation, nullptr);
}

bool oPolygon::SetLocked(bool on)
{
  ChangeFieldUndoable(this, locked, on);
  return true;
}

bool oPolygon::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  // The parent takes its share first and its answer is the result; whether the polygon's own
  // changes took effect is not reported.
  const bool result = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  if (record.Take(pkIsolate))
    ChangeIsolate(record.isolate);
  if (record.Take(pkOrphans))
    ChangeOrphans(record.orphans);
  if (record.Take(pkPour))
    ChangePour(record.pour);
  if (record.Take(pkRank))
    ChangeRank(record.rank);
  if (record.Take(pkSpacing))
    ChangeSpacing(record.spacing);
  if (record.Take(pkThermals))
    ChangeThermals(record.thermals);
  if (record.Take(pkWidth))
    ChangeWidth(record.width);
  // The layer follows the values above because it can move the polygon out of its signal, after
  // which orphans, thermals and rank would be ignored.
  if (record.Take(pkLayer))
    ChangeLayer(record.layer);
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  return result;
}

void oPolygon::MatchLayerOf(oAny* object)
{
  const oWire* wire = object ? object->ToWire() : nullptr;
  // Sets only the polygon's own layer; edges, owner and fill are left alone, unlike in
  // ChangeLayer.
  if (wire && wire->layer != layer)
    ModifyObjectUndoable(this, [this, wire] { layer = wire->layer; });
}

// ---- Geometry ----

void oPolygon::TransformUndoable(const cTransformation& transformation, bool keep)
{
  // The coordinates belong to the edges, so only a mirroring concerns the polygon itself: its
  // layer changes to the opposite one.
  if (transformation.rotation.IsMirrored())
    ChangeFieldUndoable(this, layer, GetMirroredLayer(this, layer));
}

bool oPolygon::Transform(const cTransformation* transformation)
{
  if (transformation && transformation->rotation.IsMirrored())
    layer = GetMirroredLayer(this, layer);
  return true;
}

oAny* oPolygon::CopyTo(const cTransformation& transformation) const
{
  cUndoHandler* handler = GetUndoHandler();
  // Nothing done to the new copy should become an undo step. Every way out from here on has to
  // pass Resume.
  handler->Suspend();
  auto* copy = static_cast<oPolygon*>(Duplicate());
  // The fill belongs to the polygon where it stands.
  copy->SetCalculatedData(nullptr);
  copy->TransformUndoable(transformation, false);
  // The duplicate may still hold the same child list as this polygon. It must be separated first,
  // or inserting the copied edges would work on the list both use.
  if (copy->ChildList().SharesWith(GetChildren()))
    copy->ChildList().Unshare();
  copy->ClearGroupRefs();
  // Pairs each original child with its copy. It is cleared first, so it holds the children of this
  // polygon only.
  CopyMap& map = EditCopyMap();
  map.clear();
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    oAny* childCopy = child->CopyTo(transformation);
    childCopy->SetOwner(copy);
    if (oWire* wire = childCopy->ToWire()) {
      wire->SetFlags(wire->ToSpline() ? 0xF0 : 0x30);
      // The copy's layer is the polygon's, whatever the edge's own mirror rule says.
      wire->layer = copy->layer;
    }
    childCopy->ClearGroupRefs();
    copy->Insert(childCopy);
    map.insert(child, childCopy);
  }
  handler->Resume();
  return copy;
}

bool oPolygon::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // While the fill is being calculated the polygon is passed over, and the visit still counts as
  // successful.
  if (HasFlags(ofCalculatingFill))
    return true;
  // A plain polygon shows the visitor its outline as a fill for the visit's length.
  const bool temporary = !m_fill && !BelongsToSignal();
  if (temporary) {
    // With no fill stored, Calculate returns the outline as a list of its own, and release hands
    // that to the polygon. It must be taken away again below, or it would pass for a calculated
    // fill.
    tFill outline = Calculate(transformation, false);
    SetCalculatedData(outline.owned.release());
  }
  // The edges are visited only if the visitor accepts the polygon itself.
  if (visitor.Visit(this, transformation))
    oMultiple::Accept(visitor, transformation);
  if (temporary)
    SetCalculatedData(nullptr);
  return true;
}

// ---- Drawing ----

void oPolygon::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  int drawnLayer = layer;
  if (transformation.rotation.IsMirrored() && settings)
    drawnLayer = settings->GetLayerInfo().mirror[layer & 0xFF];
  if (settings && !settings->GetLayerInfo().IsShown(drawnLayer))
    return;
  // Cutouts are shown on the screen only; in other output they must not appear as areas.
  if (!device.IsScreenMode() && pour == ppCutout)
    return;
  if (device.IsScreenMode()) {
    cBox box = GetBoundingBox();
    if (box.IsEmpty())
      return;
    box.Transform(transformation);
    if (!device.IsBoxVisible(box.left, box.bottom, box.right, box.top, 0))
      return;
  }
  // A calculation can leave a fill without a single contour, which counts as not filled.
  const bool filled = m_fill && !m_fill->IsTerminator();
  if (!device.IsScreenMode() && BelongsToSignal() && (!filled || HasFlags(ofCalculatingFill))) {
    // Off the screen a pour is the copper its calculation left: none when it left none
    // or has not finished. Its outline would be a ring of copper across every net it
    // passes.
    return;
  }
  // A polygon outside a signal is always drawn as an area, from its outline if need be. Inside a
  // signal and without a fill, the screen shows just the edges.
  const bool withFill = !HasFlags(ofCalculatingFill) && pour != ppCutout &&
                        (!BelongsToSignal() || filled || !device.IsScreenMode());
  if (withFill) {
    const tFill fill = Calculate(transformation, false);
    if (fill.contours) {
      device.Polygon(fill.contours, width, spacing, uint16_t(drawnLayer), pour);
      return;
    }
  }
  // Without fill the outline shows where the copper will go.
  oMultiple::Draw(device, settings, transformation);
}

bool oPolygon::IsHidden(AnyPlotDevice& device) const
{
  const bool* filter = device.objectFilter;
  // With filter 0 or 2 set, layers 88 to 99 are admitted, otherwise 1 to 80. The line below makes
  // one exception: with filter 0 set, a polygon on layers 1 to 16 outside a signal is visible too.
  const bool admitted = filter[0] || filter[2] ? layer >= 88 && layer <= 99 : layer >= 1 && layer <= 80;
  if (admitted)
    return false;
  return !(filter[0] && IsSignalLayer(layer) && !BelongsToSignal());
}

// ---- Picking and editing ----

bool oPolygon::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                           uint8_t& outFlag)
{
  const std::vector<oWire*> wires = Wires();
  const std::size_t count = wires.size();
  for (std::size_t i = 0; i < count; ++i) {
    oWire* hit = wires[i];
    if (!hit->HasFlags(ofMarked))
      continue;
    oWire* asked = hit;
    // At a corner of an already marked edge, the neighbour sharing that corner is asked instead,
    // so that both edges meeting there get marked. The index wraps round the ring: before edge 0
    // of 4 comes edge 3.
    if (hit->x1 == x && hit->y1 == y)
      asked = wires[(i + count - 1) % count];
    else if (hit->x2 == x && hit->y2 == y)
      asked = wires[(i + 1) % count];
    const cLayerSet own = layers;
    asked->MarkAtPoint(x, y, own, selectedOnly, options, outFlag);
    SetFlags(ofMarkedInside);
    return true;
  }
  bool any = false;
  for (oWire* wire : wires) {
    const cLayerSet own = layers;
    // The answers are combined without stopping at the first hit, so two edges that meet at the
    // point are both marked.
    any |= wire->MarkAtPoint(x, y, own, selectedOnly, options, outFlag);
  }
  if (any)
    SetFlags(ofMarkedInside);
  return any;
}

void oPolygon::BeforeChildRemoved(oAny* child)
{
  oWire* removed = child->ToWire();
  if (!edgeBookkeeping || !removed)
    return;
  const std::vector<oWire*> wires = Wires();
  const auto at = std::find(wires.begin(), wires.end(), removed);
  if (at == wires.end() || wires.size() < 2)
    return;
  // Closes the gap the removal would leave: the edge before is extended to the removed edge's end.
  // Taking B-C out of A-B, B-C, C-A turns A-B into A-C, so it is the removed edge's start that
  // vanishes as a corner.
  oWire* before = at == wires.begin() ? wires.back() : *(at - 1);
  const int32_t x = removed->x2, y = removed->y2;
  ModifyObjectUndoable(before, [before, x, y] {
    before->x2 = x;
    before->y2 = y;
  });
}

int oPolygon::DeleteChild(oAny* child, const tPoint* point, bool whole)
{
  if (whole) {
    RedrawBeforeChange(IdentityTransformation, nullptr);
    if (Parent())
      Parent()->RemoveChild(this, false);
    return 1;
  }
  if (oWire* wire = child->ToWire()) {
    if (point) {
      // Removing an edge deletes the corner at its start, so a point nearer the end selects the
      // following edge instead. On an edge from (0,0) to (100,0), a point at (90,0) is 90 and 10
      // away, and the edge starting at (100,0) goes. Distances are rounded down, and a tie keeps
      // this edge.
      const double first = std::floor(std::hypot(double(point->x) - wire->x1, double(point->y) - wire->y1));
      const double second = std::floor(std::hypot(double(point->x) - wire->x2, double(point->y) - wire->y2));
      if (second < first)
        for (oWire* next : Wires())
          if (next->x1 == wire->x2 && next->y1 == wire->y2) {
            child = next;
            break;
          }
    } else if (!wire->HasFlags(0x001 | 0x800)) {
      return -1;
    }
  }
  RedrawBeforeChange(IdentityTransformation, nullptr);
  cUndoHandler* log = GetUndoHandler();
  log->AddMarker9(this);
  SetCalculatedData(nullptr);
  RemoveChild(child, false);
  if (!Empty()) {
    log->AddMarker8(this);
    Redraw(IdentityTransformation, nullptr);
  }
  return 1;
}

void oPolygon::Optimize(const cLayerSet& layers)
{
  // While deferral is on, the call only leaves a 1 behind as a note that it was made.
  if (OptimizeDeferral != 0) {
    OptimizeDeferral = 1;
    return;
  }
  if (Empty()) {
    if (Parent())
      Parent()->RemoveChild(this, false);
    return;
  }
  // Each merge shortens the ring by one; a full turn without one ends the walk.
  for (bool merged = true; merged;) {
    merged = false;
    const std::vector<oWire*> wires = Wires();
    // The ring is gathered afresh after each merge, because the removal makes the old list stale.
    // At least two edges always remain.
    for (std::size_t i = 0; i < wires.size() && wires.size() > 2; ++i) {
      oWire* previous = wires[(i + wires.size() - 1) % wires.size()];
      oWire* wire = wires[i];
      if (previous->Empty() || wire->Empty() || previous->curve != 0 || wire->curve != 0 || previous->ToSpline() ||
          wire->ToSpline())
        continue;
      if (!PolygonDetail::IsCollinearContinuation(previous->OneEnd(), previous->OtherEnd(), wire->OtherEnd()))
        continue;
      const tPoint start = previous->OneEnd();
      // Here the later edge is stretched back over the earlier one: (0,0)-(10,0) and (10,0)-(30,0)
      // become (0,0)-(30,0). The bookkeeping must be off during the removal, or BeforeChildRemoved
      // would pull the edge before them on to (10,0) and break the ring.
      ModifyObjectUndoable(wire, [wire, start] { wire->SetStart(start); });
      edgeBookkeeping = false;
      RemoveChild(previous, true);
      edgeBookkeeping = true;
      merged = true;
      break;
    }
  }
}

// ---- XML ----

void oPolygon::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  using PolygonDetail::DefaultSpacing;
  writer << "<polygon" << m2s("width", width) << XmlIntAttribute("layer", layer)
         << XmlCoordinateAttributeDefault("spacing", spacing, DefaultSpacing)
         << XmlEnumAttributeFromTable("pour", pour, PolygonPourNames, ppSolid);
  if (BelongsToSignal())
    writer << XmlCoordinateAttributeDefault("isolate", isolate, 0) << XmlBoolAttribute("orphans", orphans, 0)
           << XmlBoolAttribute("thermals", thermals, 1) << XmlIntAttributeDefault("rank", rank, 1);
  if (locked && !writer.Omits(xoLocked)) {
    writer << XmlBoolAttribute("locked", 1, 0);
    writer.SetUsed(xuLocked);
  }
  // The first edge with group references speaks for the whole polygon, and the reader gives them
  // back to every edge.
  if (!writer.Omits(xoPersistentGroups))
    for (oWire* wire : Wires())
      if (wire->HasGroupRefs()) {
        writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), wire);
        writer.SetUsed(xuPersistentGroups);
        break;
      }
  writer << ">\n";
  // A wire writes only its start, as its end is the next vertex. A spline writes all four control
  // points, numbered 1 to 4. Curves are stored in millionths of a degree, so 90000000 is written
  // as 90.
  for (oWire* wire : Wires()) {
    if (const oSpline* spline = wire->ToSpline()) {
      for (int i = 0; i < 4; ++i) {
        const tPoint point = spline->GetControlPoint(i);
        writer << "<vertex" << m2s("x", point.x) << m2s("y", point.y) << XmlIntAttribute("splinepnt", i + 1)
               << "/>\n";
      }
      continue;
    }
    writer << "<vertex" << m2s("x", wire->x1) << m2s("y", wire->y1)
           << XmlRealAttributeDefault("curve", wire->curve * 1e-6, 0) << "/>\n";
  }
  writer << "</polygon>\n";
}

oPolygon* ReadXmlPolygon(cXmlReadContext& reader, oAny* owner)
{
  using PolygonDetail::MaxPolygonLength;
  // Created with its owner, since the allowed layers depend on it, but inserted there only at the
  // very end. Until then each error path can simply delete the polygon and return null.
  auto* polygon = new oPolygon(owner);
  const bool inSignal = owner && owner->ToSignal();
  QString rankText, groupRefs;
  bool rankGiven = false;
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
    int number = 0;
    bool on = false;
    if (name == QLatin1String("width"))
      valid = ParseXmlSize(value, polygon->width, MaxPolygonLength);
    else if (name == QLatin1String("spacing"))
      valid = ParseXmlSize(value, polygon->spacing, MaxPolygonLength);
    else if (name == QLatin1String("isolate"))
      valid = ParseXmlSize(value, polygon->isolate, MaxPolygonLength);
    else if (name == QLatin1String("layer")) {
      valid = ParseXmlInt(value, number) && polygon->GetAllowedLayers().Contains(number);
      if (valid)
        polygon->layer = number;
    } else if (name == QLatin1String("pour")) {
      valid = ParseXmlEnum(value, PolygonPourNames, number);
      if (valid)
        polygon->pour = number;
    } else if (name == QLatin1String("orphans") || name == QLatin1String("thermals") ||
               name == QLatin1String("locked")) {
      valid = ParseXmlBool(value, on);
      if (valid)
        (name == QLatin1String("orphans") ? polygon->orphans
                                          : name == QLatin1String("thermals") ? polygon->thermals : polygon->locked) = on;
    } else if (name == QLatin1String("rank")) {
      rankText = value;
      rankGiven = true;
    } else if (name == QLatin1String("grouprefs")) {
      groupRefs = value;
    } else {
      return false;
    }
    return true;
  });
  if (reader.hasError()) {
    delete polygon;
    return nullptr;
  }
  // Checked after all attributes are in, because pour may stand before layer.
  if (polygon->pour == ppCutout && !IsSignalLayer(polygon->layer))
    polygon->pour = ppSolid;
  if (inSignal) {
    // Inside a signal the rank starts at 1 and takes only 1 to 6; a 7 is reported and leaves 1.
    // Outside a signal a given rank is ignored.
    polygon->rank = 1;
    int number = 0;
    if (rankGiven) {
      if (ParseXmlInt(rankText, number) && number >= 1 && number <= 6)
        polygon->rank = number;
      else
        reader.ReportXmlInvalidValue(QStringLiteral("rank"), rankText);
    }
  }

  oWire* previous = nullptr;
  oWire* first = nullptr;
  oSpline* pending = nullptr;
  // The control point the pending spline waits for, and the edge before it.
  int pendingNext = 0;
  oWire* beforeSpline = nullptr;
  // A spline whose four points do not follow one another has points the file does not
  // give; written out, they would become edges of their own, so it is left out.
  const auto dropPending = [&] {
    if (!pending)
      return;
    reader.AddXmlWarning(TR("a spline without its four points in tag <%1> is left out").arg(QStringLiteral("polygon")));
    // The group references were scheduled to be resolved after loading. That has to be cancelled
    // before the spline is deleted, or it would later act on an object that is gone.
    if (oDrawing* drawing = polygon->GetOwnerDrawing())
      drawing->DropPostLoadActions(pending);
    polygon->Take(pending);
    delete pending;
    pending = nullptr;
    // The edge before the spline is open again, so the next vertex becomes its end.
    previous = beforeSpline;
  };
  const auto startWire = [&](int32_t x, int32_t y, int32_t curve) {
    auto* wire = new oWire(polygon);
    // Both ends start on the vertex, because the real end is known only when the next vertex
    // arrives or the ring is closed.
    wire->x1 = wire->x2 = x;
    wire->y1 = wire->y2 = y;
    wire->curve = curve;
    wire->layer = polygon->layer;
    wire->width = polygon->width;
    wire->style = inSignal ? WireKinds::CutoutStyle : 0;
    wire->SetGroupRefsFromNamesAfterLoad(groupRefs);
    polygon->Insert(wire);
    if (previous)
      previous->SetEnd(tPoint(x, y));
    if (!first)
      first = wire;
    previous = wire;
  };
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() != QLatin1String("vertex")) {
      reader.SkipUnexpectedXmlElement(true);
      continue;
    }
    int x = 0, y = 0, splinePoint = 0;
    double degrees = 0;
    ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
      if (name == QLatin1String("x"))
        valid = ParseXmlPosition(value, x);
      else if (name == QLatin1String("y"))
        valid = ParseXmlPosition(value, y);
      else if (name == QLatin1String("curve"))
        valid = ParseXmlReal(value, degrees);
      else if (name == QLatin1String("splinepnt"))
        valid = ParseXmlIntKeeping(value, splinePoint);
      else
        return false;
      return true;
    });
    reader.SkipXmlElement();
    const int32_t curve = PolygonDetail::StoredCurve(degrees);
    // The points must come as 1, 2, 3, 4 without a gap. After 1, 2, 4 the spline is dropped, and
    // the fourth point goes on as an ordinary vertex.
    if (pending && splinePoint != pendingNext)
      dropPending();
    if (splinePoint == 1) {
      beforeSpline = previous;
      pendingNext = 2;
      auto* spline = new oSpline(polygon);
      spline->width = polygon->width;
      spline->layer = polygon->layer;
      spline->SetControlPoint(tPoint(x, y), 0);
      spline->SetGroupRefsFromNamesAfterLoad(groupRefs);
      polygon->Insert(spline);
      if (previous)
        previous->SetEnd(tPoint(x, y));
      // The spline brings its own end, so no wire is left waiting for one.
      previous = first = nullptr;
      pending = spline;
      continue;
    }
    if (splinePoint >= 2 && splinePoint <= 4 && pending) {
      pending->SetControlPoint(tPoint(x, y), splinePoint - 1);
      previous = first = nullptr;
      if (splinePoint < 4) {
        ++pendingNext;
        continue;
      }
      // The spline is complete, and its last point falls through to start the edge that follows
      // it.
      pending = nullptr;
    }
    // A wire after a spline is written with its own start, which repeats the spline's fourth
    // point. If the spline ends at (40,0), the vertex (40,0) with curve 90 adds no second edge but
    // gives its curve to the one already started there.
    const bool repeatsPrevious = previous && previous->x1 == x && previous->y1 == y;
    if ((splinePoint == 0 || splinePoint == 4) && !repeatsPrevious)
      startWire(x, y, curve);
    else if (previous)
      previous->curve = curve;
  }
  if (reader.hasError()) {
    delete polygon;
    return nullptr;
  }
  dropPending();
  // The ring closes on the start of its first edge, a spline's as well as a wire's.
  const oWire* head = polygon->GetChildren().First() ? polygon->GetChildren().First()->ToWire() : nullptr;
  oWire* last = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(polygon->GetChildren())); oAny* child = it.Current(); it.Next())
    last = child->ToWire();
  if (head && last && !last->ToSpline()) {
    // Some rings repeat their first point at the end: for (0,0), (10,0), (10,10), (0,0) the fourth
    // edge would have no length. It is removed, as the third already ends at (0,0). Otherwise the
    // last edge is drawn to the start.
    if (last != head && last->OneEnd() == head->OneEnd()) {
      if (oDrawing* drawing = polygon->GetOwnerDrawing())
        drawing->DropPostLoadActions(last);
      polygon->Take(last);
      delete last;
    } else {
      last->SetEnd(head->OneEnd());
    }
  }
  if (polygon->GetChildren().Count() == 0) {
    reader.RaiseXmlError(TR("missing attribute '%1' in tag <%2>").arg(QStringLiteral("vertex"), QStringLiteral("polygon")));
    delete polygon;
    return nullptr;
  }
  // A layer still at 0 is refused, and this has to happen before the polygon is handed to its
  // owner.
  if (polygon->layer == 0) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("layer"));
    delete polygon;
    return nullptr;
  }
  if (owner)
    owner->Insert(polygon);
  return polygon;
}

bool oPolygon::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  return IsIncludedOnLayer(buffer, GetLayer());
}
