/*
 * Gives composite objects their shared behaviour: calls for drawing, picking, selecting and
 * measuring are passed to the children, and the answers are gathered on the way back. Structured
 * objects add copying, pasting and the tidying of wires in their own child list. Bounded objects
 * keep the box of their children and trust it while their stamp equals a global counter, so a
 * change has to reach NotifyChanged. Containers are loose collections that refer to objects
 * without owning them. Routed wires take the longest path: the wires at the start point are split,
 * the copies added, the wires at the end point split, and then Optimize joins what runs on in
 * line.
 */
#include "model/o_multip.h"

#include "commands/cutpaste.h"
#include "commands/undo.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "model/o_bend.h"
#include "model/o_drawin.h"
#include "model/picklist.h"
#include "commands/scriptreader.h"
#include "geometry/overlap.h"
#include "kelvorc.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "output/anyplotdevice.h"
#include "texttools.h"

#include <algorithm>

// A cached box counts as valid while its object's stamp equals this number, so changing the number
// makes the boxes stamped with the old value stale at once.
int32_t BoxStamp = 0;
// While this is not zero, Optimize does no work. It writes 1 here to record that a call came in,
// but neither the object nor the layers are remembered.
int32_t OptimizeDeferral = 0;

namespace MultipleDetail {

// Every child of every list, in list order, with the lists pinned while they are
// walked; the visitor answers false to stop.
template <class Visitor>
bool ForEachChild(const cObjectListList& lists, Visitor visit)
{
  // The iterator fetches the child in its loop condition, so an empty list is passed over and the
  // walk goes on with the next one.
  for (cObjectList* list : lists)
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (!visit(child))
        return false;
  return true;
}

} // namespace MultipleDetail

using MultipleDetail::ForEachChild;

// ---- oMultiple ----

bool oMultiple::ForEach(void* argument, bool (*function)(void* argument, oAny* object))
{
  // The result is gathered with |=, which does not short-circuit: children after the first success
  // are still visited.
  bool any = false;
  ForEachChild(GetChildLists(), [&](oAny* child) {
    any |= child->ForEach(argument, function);
    return true;
  });
  return any;
}

// Looks at direct children only; ContainsObject is the search that descends.
bool oMultiple::HasChild(const oAny* object) const
{
  for (cObjectList* list : ChildLists())
    if (list->Contains(object))
      return true;
  return false;
}

bool oMultiple::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  ForEachChild(GetChildLists(), [&](oAny* child) {
    child->Accept(visitor, transformation);
    return true;
  });
  return true;
}

cBox oMultiple::GetBoundingBox() const
{
  cBox box;
  ForEachChild(ChildLists(), [&](oAny* child) {
    box.Unite(child->GetBoundingBox());
    return true;
  });
  return box;
}

cBox oMultiple::GetExtent() const
{
  // Texts follow the view (spin, minimum size) and would make the extent jump.
  cBox box;
  ForEachChild(ChildLists(), [&](oAny* child) {
    if (!child->ToText())
      box.Unite(child->GetExtent());
    return true;
  });
  return box;
}

void oMultiple::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  ForEachChild(GetChildLists(), [&](oAny* child) {
    // A child that is marked only inside and lacks the 0x80 pick bit is still drawn. If it is a
    // composite using this method, the same test is then made for its own children, so just the
    // carried parts drop out.
    const bool carried = child->HasFlags(ofMarked | ofMarkedInside) && (child->GetPickMask() & 0x80);
    if (!(carried && device.skipMarked))
      child->Draw(device, settings, transformation);
    return true;
  });
}

// The object itself is selected when its origin lies in the rectangle and, if there is one, in the
// polygon. Either way the answer is ofContainsSelected, not ofSelected, because the caller merges
// it into the flags of the level above.
uint32_t oMultiple::SelectByOrigin(int32_t originX, int32_t originY, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                                   const cContour* polygon, const uint8_t* layerFlags, bool keep)
{
  if (!keep)
    ClearFlags(ofSelected);
  uint32_t result = 0;
  if (IsVisible(layerFlags) && PointInRect(originX, originY, x1, y1, x2, y2) &&
      (!polygon || PointInPolygon(originX, originY, polygon))) {
    SetFlags(ofSelected);
    result = ofContainsSelected;
  }
  // The children are tested even after the origin was hit. The qualified call keeps an override of
  // SelectInPolygon in a derived class from being entered from here.
  if (oMultiple::SelectInPolygon(x1, x2, y1, y2, polygon, layerFlags, keep)) {
    SetFlags(ofContainsSelected);
    result = ofContainsSelected;
  }
  return result;
}

uint32_t oMultiple::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                    const uint8_t* layerFlags, bool keep)
{
  uint32_t bits = 0;
  ForEachChild(GetChildLists(), [&](oAny* child) {
    bits |= child->SelectInPolygon(x1, x2, y1, y2, polygon, layerFlags, keep);
    return true;
  });
  // The bits are only added to this object; flags from an earlier selection are not cleared at
  // this level.
  SetFlags(bits);
  return bits;
}

bool oMultiple::ContainsObject(const oAny* object, bool direct) const
{
  // The walk answers false when a visitor stopped it, which here means the object was found, hence
  // the two negations.
  return !ForEachChild(ChildLists(), [&](oAny* child) { return !child->ContainsObject(object, true); });
}

void oMultiple::SelectContents()
{
  // A branch without selection flags is skipped whole, so the flags must have been passed up to
  // the owners before this is called.
  if (!HasFlags(ofAllSelection))
    return;
  ForEachChild(GetChildLists(), [](oAny* child) {
    child->SelectContents();
    return true;
  });
}

void oMultiple::MarkAllPoints()
{
  ForEachChild(GetChildLists(), [](oAny* child) {
    child->MarkAllPoints();
    return true;
  });
}

bool oMultiple::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                            uint8_t& outFlag)
{
  bool any = false;
  ForEachChild(GetChildLists(), [&](oAny* child) {
    const cLayerSet own = layers;
    any |= child->MarkAtPoint(x, y, own, selectedOnly, options, outFlag);
    return true;
  });
  // All children get the chance to be marked, not just the first hit, and the owner is flagged
  // once if at least one was.
  if (any)
    SetFlags(ofMarkedInside);
  return any;
}

void oMultiple::CollectHits(int32_t x, int32_t y, cPickList& picks)
{
  // The box tests prune the search: a child whose box is missed is not entered at all.
  if (!picks.BoxHit(this))
    return;
  ForEachChild(GetChildLists(), [&](oAny* child) {
    if (picks.BoxHit(child))
      child->CollectHits(x, y, picks);
    return true;
  });
}

// Carries a change of selection up the owners and stops at the first level whose state stays the
// same. The first child selected sets the flag here and goes on up; a second one finds the flag
// set and returns.
void oMultiple::ChildSelectionChanged(bool selected)
{
  if (selected) {
    if (HasFlags(ofContainsSelected))
      return;
    SetFlags(ofContainsSelected);
  } else {
    // The walk is broken off by a child that still has a selection flag. Only after the last one
    // is deselected does this object lose its flags and tell its owner.
    const bool stillSelected =
        !ForEachChild(GetChildLists(), [](oAny* child) { return !child->HasFlags(ofAllSelection); });
    if (stillSelected)
      return;
    ClearFlags(ofAllSelection);
  }
  oAny::ChildSelectionChanged(selected);
}

// There is no general way to swap two composites; a class that needs it has to override this.
void oMultiple::Exchange(oAny* other)
{
  AnyDetail::InvalidCall("oMultiple::Exchange", "o_multip");
}

// ---- oStructured ----

bool oStructured::Equals(const oAny* other) const
{
  // The other object is used without a test and must not be null. An object of another kind gives
  // a null cast and so counts as different.
  const oStructured* structured = other->ToStructured();
  return structured && m_children.Equals(structured->m_children);
}

oAny* oStructured::DuplicateTree() const
{
  oAny* copy = Duplicate();
  copy->SetOwner(nullptr);
  // Duplicate leaves the child lists shared with this object. They have to be detached before the
  // copies are added, or the additions would reach the source.
  copy->UnshareChildLists();
  ForEachChild(ChildLists(), [copy](oAny* child) {
    copy->Add(child->DuplicateTree());
    return true;
  });
  return copy;
}

// Returns a transformed deep copy without group membership. Afterwards the copy map leads from
// each direct child to its copy, and it holds the result of the latest call only.
oAny* oStructured::CopyTo(const cTransformation& transformation) const
{
  oAny* copy = Duplicate();
  cUndoHandler* handler = GetUndoHandler();
  // The copy is transformed and filled without leaving undo steps. Suspend and Resume must stay
  // paired, so nothing may return between them.
  handler->Suspend();
  copy->TransformUndoable(transformation, false);
  copy->UnshareChildLists();
  copy->ClearGroupRefs();
  m_copyMap.clear();
  ForEachChild(ChildLists(), [&](oAny* child) {
    oAny* childCopy = child->CopyTo(transformation);
    childCopy->SetOwner(copy);
    childCopy->ClearGroupRefs();
    copy->Insert(childCopy);
    // For a bounded copy this drops the cached box, which does not yet include the child just
    // inserted.
    copy->NotifyChanged(nullptr);
    m_copyMap.insert(child, childCopy);
    return true;
  });
  handler->Resume();
  return copy;
}

void oStructured::ShareChildrenOf(const oStructured& other)
{
  m_children.ShareFrom(other.m_children);
  m_copyMap = other.m_copyMap;
}

// Takes over the children of the other object, then removes the emptied object from its owner. The
// order matters: removed first, the object would take its children out of the drawing with it.
// Absorbing itself is refused.
bool oStructured::Absorb(oAny* other)
{
  if (other == this)
    return false;
  ForEachChild(other->GetChildLists(), [&](oAny* child) {
    MoveTo(child, this, true);
    return true;
  });
  if (oAny* owner = other->Parent())
    owner->RemoveChild(other, false);
  NotifyChanged(nullptr);
  return true;
}

oAny* oStructured::FindText(const QString& text) const
{
  oAny* found = nullptr;
  ForEachChild(ChildLists(), [&](oAny* child) {
    // The stored text: a placeholder shows another value while an instance is drawn.
    const oText* stored = child->ToText();
    if (stored && stored->GetText().compare(text, Qt::CaseInsensitive) == 0)
      found = child;
    // Stops at the first match, so of several equal texts the earliest in list order is found.
    return found == nullptr;
  });
  return found;
}

// A child for which IsHidden answers true is copied whole under a free name and not searched
// further. Any other child is left out itself but descended into. Matches from every depth become
// direct children of this object.
void oStructured::CopyMatching(AnyPlotDevice& filter, oAny* source, const cTransformation& transformation)
{
  ForEachChild(source->GetChildLists(), [&](oAny* child) {
    if (child->IsHidden(filter)) {
      oAny* copy = child->CopyTo(transformation);
      copy->SetName(MakeUniqueName(copy, copy->GetName()));
      Add(copy);
      copy->Redraw(IdentityTransformation, nullptr);
    } else {
      CopyMatching(filter, child, transformation);
    }
    return true;
  });
}

// ---- oBounded ----

void oBounded::ExchangeBounded(oBounded& other)
{
  ExchangeAnyPart(other);
  ExchangeChildren(other);
  // The cached box is computed from the children, so box and stamp must travel with them.
  // Otherwise a matching stamp would vouch for the box of the other object's children.
  std::swap(m_box, other.m_box);
  std::swap(m_stamp, other.m_stamp);
}

// Answers from the cache while the stamp matches, otherwise measures the children and stores the
// result, although the method is const.
cBox oBounded::GetBoundingBox() const
{
  if (m_stamp == BoxStamp)
    return m_box;
  const cBox box = oMultiple::GetBoundingBox();
  CacheChildrenBox(box);
  return box;
}

void oBounded::CacheChildrenBox(const cBox& box) const
{
  // The whole drawing area is what a dimension or milling line asks for; it is not
  // worth keeping.
  if (box == DrawingArea)
    return;
  m_box = box;
  m_stamp = BoxStamp;
}

void oBounded::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  const cBox box = GetBoundingBox();
  // An object with an empty box draws nothing, even when the device asks for everything. For the
  // rest, the box is transformed first because the visible box is compared after the
  // transformation.
  if (box.IsEmpty())
    return;
  if (device.drawEverything || box.Transformed(transformation).Overlaps(device.visibleBox))
    oMultiple::Draw(device, settings, transformation);
}

void oBounded::NotifyChanged(oAny* object)
{
  // Makes the stamp differ from the global counter: with both at 7 it drops to 6, and the next
  // GetBoundingBox measures again and sets it back to 7. This comes before the base call so that
  // code run from there does not get the old box.
  --m_stamp;
  oStructured::NotifyChanged(object);
}

// ---- oContainer ----

oContainer::~oContainer()
{
  // The partner container is owned, but the entries are not: the objects outlive the container.
  delete m_partner;
}

void oContainer::Add(oAny* object, oAny* before)
{
  if (!object)
    return;
  // A container without owner adopts the drawing of the first object added. Duplicates are not
  // filtered out, so an object can be entered twice.
  if (!Parent())
    SetOwner(object->GetOwnerDrawing());
  m_entries.push_back(object);
}

// Works as a toggle. If the object is present, all its entries go and the answer is false; if it
// is absent, it is added and the answer is true.
bool oContainer::Remove(oAny* object)
{
  const auto end = std::remove(m_entries.begin(), m_entries.end(), object);
  if (end == m_entries.end()) {
    Add(object);
    return true;
  }
  m_entries.erase(end, m_entries.end());
  return false;
}

// Takes out one entry at most and never adds, unlike Remove; of an object entered twice, one entry
// stays.
bool oContainer::RemoveFirst(oAny* object)
{
  const auto it = std::find(m_entries.begin(), m_entries.end(), object);
  if (it == m_entries.end())
    return false;
  m_entries.erase(it);
  return true;
}

bool oContainer::Contains(const oAny* object) const
{
  return std::find(m_entries.begin(), m_entries.end(), object) != m_entries.end();
}

void oContainer::Clear()
{
  m_entries.clear();
  // The partner was built from the entries just dropped, so it goes with them.
  delete m_partner;
  m_partner = nullptr;
}

oAny* oContainer::GetItem(int index) const
{
  // An index outside the range, negative ones included, gives null.
  return index >= 0 && index < Count() ? m_entries[size_t(index)] : nullptr;
}

cBox oContainer::GetBoundingBox() const
{
  cBox box;
  for (const oAny* object : m_entries)
    box.Unite(object->GetBoundingBox());
  return box;
}

void oContainer::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  for (oAny* object : m_entries)
    object->Draw(device, settings, transformation);
}

void oContainer::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  for (oAny* object : m_entries)
    object->DrawWithSettings(device, transformation);
}

// Each call deletes the previous partner container, so a pointer from an earlier call is no longer
// valid. The result stays owned by this container and is null when no entry has a partner.
oContainer* oContainer::BuildPartnerContainer()
{
  delete m_partner;
  m_partner = new oContainer;
  for (oAny* object : m_entries)
    object->FindPartnerObjects(nullptr, m_partner);
  if (m_partner->Empty()) {
    delete m_partner;
    m_partner = nullptr;
  }
  return m_partner;
}

// ---------------------------------------------------------------------------------------
// Wire tidying

namespace WireTidying {

// How the point table sees the wires of a container.
class cWireConnectionModel : public cConnectionModel {
public:
  eKind GetKind(const oAny* object) const override { return object->ToWire() ? ckWire : ckOther; }
  int GetLayer(const oAny* object) const override { return object->GetLayer(); }
  void GetWireEnds(const oAny* object, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const override
  {
    // Valid for wires only; GetKind has to be asked first, since the cast gives null for other
    // objects.
    const oWire* wire = object->ToWire();
    x1 = wire->x1, y1 = wire->y1, x2 = wire->x2, y2 = wire->y2;
  }
  void FillSegmentPoints(oAny*, cPointTable&) override {}
  // Nothing needs to be removed through the model: JoinWires itself takes the absorbed wire out of
  // its owner.
  void RemoveFromOwner(oAny*) override {}
  void DeleteCopy(oAny*) override {}
};

// The SET command and the options menu write the switch into the main store.
bool OptimizingOn()
{
  return KelvoRc.GetBool(QStringLiteral("Option.Optimizing"), true);
}

// While set, wires meeting at ReleasedJunction are exempt from joining. There is one such point at
// a time, and it stays in force until it is cleared.
bool HasReleasedJunction = false;
tPoint ReleasedJunction;

void RedrawWire(oAny* wire)
{
  wire->Redraw(IdentityTransformation, nullptr);
}

} // namespace WireTidying

using namespace WireTidying;

bool WireOptimizingOn()
{
  return OptimizingOn();
}

void SetReleasedJunctionPoint(int32_t x, int32_t y)
{
  HasReleasedJunction = true;
  ReleasedJunction = tPoint(x, y);
}

void ClearReleasedJunctionPoint()
{
  HasReleasedJunction = false;
}

void oStructured::Optimize(const cLayerSet& layers)
{
  if (OptimizeDeferral != 0) {
    OptimizeDeferral = 1;
    return;
  }
  if (Empty())
    return;
  // Whether the walk for the table met a wire without length: when it met none and
  // nothing was joined, there is none to remove, and the segment is not walked again.
  bool empty = false;
  // Becomes true only if the joining option is on and no wire could be joined. With the option off
  // it stays false, and the pass that removes wires without length runs regardless.
  bool walked = false;
  if (OptimizingOn()) {
    cLayerSet set = layers;
    // Wires on this layer are not joined even if the caller names it. The removal of wires without
    // length pays no attention to layers and still covers them.
    set.Remove(19);
    std::vector<oWire*> wires;
    std::vector<tOptimizedWire> ends;
    wires.reserve(size_t(m_children.Count()));
    ends.reserve(size_t(m_children.Count()));
    for (cObjectListIterator it(m_children); oAny* child = it.Current(); it.Next()) {
      oWire* wire = child->ToWire();
      // Must stand before the filter below: the removal pass also takes wires that are locked or
      // on other layers, and one of those missed here would survive the early return.
      if (wire && !wire->ToSpline() && wire->Empty())
        empty = true;
      if (!wire || !set.Contains(wire->layer) || wire->IsLocked())
        continue;
      // Both vectors grow in step, so an index means the same wire in wires, in ends and in the
      // joinable flags computed from them.
      wires.push_back(wire);
      ends.push_back({wire->x1, wire->y1, wire->x2, wire->y2, uint8_t(wire->layer)});
    }
    // Only the wires at a point where two of them run on in one line can be joined: a
    // long segment of wires that bend at every point gets no table at all.
    walked = !JoinWiresInLine(wires, FindWiresJoinableAtTheirEnds(ends), set);
  }
  if (walked && !empty)
    return;
  RemoveWiresWithoutLength();
}

// Answers whether there was anything to try, not whether a join succeeded; a true result therefore
// makes Optimize run the removal pass.
bool oStructured::JoinWiresInLine(const std::vector<oWire*>& wires, const std::vector<bool>& joinable,
                                  const cLayerSet& layers)
{
  cPointTable table;
  bool any = false;
  for (size_t i = 0; i < wires.size(); ++i)
    if (joinable[i]) {
      // Each wire is entered at both of its ends, so that it can be met from either point.
      table.Add(wires[i]->x1, wires[i]->y1, wires[i]->layer, wires[i]);
      table.Add(wires[i]->x2, wires[i]->y2, wires[i]->layer, wires[i]);
      any = true;
    }
  if (any) {
    CollectOptimizeEnds(table, layers);
    if (HasReleasedJunction)
      table.SetExemptPoint(ReleasedJunction.x, ReleasedJunction.y);
    cWireConnectionModel model;
    // The callback answers the surviving wire, or null when the pair stays two wires.
    table.MergeWires(model, [this](oAny* first, oAny* second) -> oAny* {
      return JoinWires(first->ToWire(), second->ToWire());
    });
  }
  table.Free();
  return any;
}

void oStructured::RemoveWiresWithoutLength()
{
  for (cObjectListIterator it(m_children); oAny* child = it.Current(); it.Next()) {
    oWire* wire = child->ToWire();
    if (wire && !wire->ToSpline() && wire->Empty())
      RemoveChild(wire, true);
  }
}

// Joins two wires that share an end and returns the survivor. Null means the pair was not made
// into one, but not that nothing changed: of two overlapping wires the longer may have been
// shortened.
oWire* oStructured::JoinWires(oWire* a, oWire* b)
{
  if (!a || !b || a->style != b->style || a->layer != b->layer || a->IsArc() || b->IsArc() || a->cap != b->cap)
    return nullptr;
  if (a->ToSpline() || b->ToSpline())
    return nullptr;
  const bool air = a->IsAirWire();
  // An air wire is joined only with another air wire, and only if neither has zero length.
  if (air && (!b->IsAirWire() || a->IsZeroLengthAirWire() || b->IsZeroLengthAirWire()))
    return nullptr;
  const bool same = (a->OneEnd() == b->OneEnd() && a->OtherEnd() == b->OtherEnd()) ||
                    (a->OneEnd() == b->OtherEnd() && a->OtherEnd() == b->OneEnd());
  // Wires with the same two ends, in either direction, lie on top of each other. This is settled
  // before widths are compared, so widths 10 and 20 leave the one with 20; at equal width the
  // first stays.
  if (same) {
    oWire* survivor = b->width > a->width ? b : a;
    oWire* other = survivor == a ? b : a;
    RedrawWire(other);
    if (oAny* owner = other->Parent())
      owner->RemoveChild(other, false);
    RedrawWire(survivor);
    return survivor;
  }
  if (a->width != b->width)
    return nullptr;
  oWire* l = a;
  oWire* r = b;
  const int64_t adx = std::llabs(int64_t(a->x2) - a->x1), ady = std::llabs(int64_t(a->y2) - a->y1);
  const int64_t bdx = std::llabs(int64_t(b->x2) - b->x1), bdy = std::llabs(int64_t(b->y2) - b->y1);
  // l must be the longer wire, since its shared end is moved to the far end of r. With overlapping
  // wires a shorter l would be pulled past its own other end and turned round.
  if (adx < bdx || ady < bdy)
    std::swap(l, r);
  // Equal products show only that the wires are parallel; the common end required below puts them
  // on one line. For (0,0)-(10,5) and (10,5)-(14,7) both products are 20. Air wires skip the test,
  // so two that meet at an angle become one direct connection.
  const int64_t dxL = int64_t(l->x2) - l->x1, dyL = int64_t(l->y2) - l->y1;
  const int64_t dxR = int64_t(r->x2) - r->x1, dyR = int64_t(r->y2) - r->y1;
  // Exact for every coordinate: the products stay well inside 64 bits.
  if (!air && dyR * dxL != dxR * dyL)
    return nullptr;
  RedrawWire(l);
  RedrawWire(r);
  bool moveStart;
  // shared is the point where both wires meet; target is the far end of r, to which l is
  // stretched.
  tPoint shared, target;
  if (l->OneEnd() == r->OneEnd())
    moveStart = true, shared = l->OneEnd(), target = r->OtherEnd();
  else if (l->OneEnd() == r->OtherEnd())
    moveStart = true, shared = l->OneEnd(), target = r->OneEnd();
  else if (l->OtherEnd() == r->OneEnd())
    moveStart = false, shared = l->OtherEnd(), target = r->OtherEnd();
  else if (l->OtherEnd() == r->OtherEnd())
    moveStart = false, shared = l->OtherEnd(), target = r->OneEnd();
  else {
    RedrawWire(l);
    RedrawWire(r);
    return nullptr;
  }
  const tPoint far = moveStart ? l->OtherEnd() : l->OneEnd();
  ModifyObjectUndoable(l, [l, moveStart, target] {
    if (moveStart)
      l->SetStart(target);
    else
      l->SetEnd(target);
  });
  const uint32_t rBits = r->GetFlags() & 0x0F;
  // Matters only when exactly one end of r is selected. The moved end of l now lies at the far end
  // of r and takes over its state; the state of the other end of l is untouched.
  if (rBits && ((rBits & 0x1) != 0) != ((rBits & 0x2) != 0)) {
    // The far end of r is the one not at the shared point.
    const bool farSelected = r->OneEnd() == shared ? (rBits & 0x2) != 0 : (rBits & 0x1) != 0;
    const uint32_t bit = moveStart ? 0x1 : 0x2;
    if (farSelected)
      l->SetFlags(bit);
    else
      l->ClearFlags(bit);
  }
  l->ClearFlags(0x1F0);
  // The marks that marking a selected end spreads over the owner go again; without
  // one there are none to clear, and a long segment is not walked at every join.
  if (l->GetFlags() & 0xC0F) {
    uint8_t flag = 0;
    l->MarkAtPoint(0, 0, cLayerSet(), true, 0, flag);
    if (oAny* owner = l->Parent())
      owner->ClearFlagsRecursive(0x300);
  }
  RedrawWire(l);
  if (!air) {
    // Seen from the shared point: r running the same way as l lay on top of it.
    const tPoint rFar = r->OneEnd() == shared ? r->OtherEnd() : r->OneEnd();
    const int64_t lx = int64_t(far.x) - shared.x, ly = int64_t(far.y) - shared.y;
    const int64_t rx = int64_t(rFar.x) - shared.x, ry = int64_t(rFar.y) - shared.y;
    // With l (0,0)-(10,0) and r (0,0)-(4,0), l has just become (4,0)-(10,0). Both ran the same way
    // from (0,0), so r is kept to cover the rest and there is no survivor to report. With r
    // (10,0)-(14,0) the signs differ, l now reaches (14,0) and r can go.
    if (Sign(lx) == Sign(rx) && Sign(ly) == Sign(ry)) {
      RedrawWire(r);
      return nullptr;
    }
  }
  oAny* owner = r->Parent();
  oSignal* signal = owner ? owner->ToSignal() : nullptr;
  // l now runs through the shared point without an end there. If an air wire ends at that point, r
  // becomes an air wire instead of vanishing, so the point keeps a connection.
  if (signal && signal->HasAirwireEndAt(shared.x, shared.y) && !r->IsAirWire())
    r->MakeAirwire();
  else if (owner)
    owner->RemoveChild(r, false);
  return l;
}

void oStructured::SplitWiresAt(const cLayerSet& layers, int32_t x, int32_t y, int32_t maximumDistance)
{
  // A copy of the list is walked because splitting adds wires to it; the new pieces are not
  // examined again.
  std::vector<oAny*> children;
  for (cObjectListIterator it(m_children); oAny* child = it.Current(); it.Next())
    children.push_back(child);
  const tPoint p(x, y);
  for (size_t i = 0; i < children.size(); ++i) {
    oWire* wire = children[i]->ToWire();
    if (!wire || !layers.Contains(wire->layer) || wire->GetEndAt(x, y) >= 0)
      continue;
    if (wire->GetDistanceTo(x, y) > maximumDistance)
      continue;
    // An arc is not split within 4 units of one of its ends, which would leave a tiny piece.
    if (wire->IsArc() && (VectorLength(double(x) - wire->x1, double(y) - wire->y1) <= 4 ||
                          VectorLength(double(x) - wire->x2, double(y) - wire->y2) <= 4))
      continue;
    // The piece goes in front of the next child and thus directly behind its wire, which keeps the
    // order of the contour. Null, for the last child, appends it.
    oAny* following = i + 1 < children.size() && m_children.Contains(children[i + 1]) ? children[i + 1] : nullptr;
    SplitWire(wire, p, following);
  }
}

// Neither layer nor distance is checked here, so the caller must pick a point on the wire. A point
// that is already an end leaves the wire whole.
void oStructured::SplitWireAt(oWire* wire, tPoint p)
{
  if (!wire || !m_children.Contains(wire) || wire->GetEndAt(p.x, p.y) >= 0)
    return;
  oAny* following = nullptr;
  bool found = false;
  for (cObjectListIterator it(m_children); oAny* child = it.Current(); it.Next()) {
    if (found) {
      following = child;
      break;
    }
    found = child == wire;
  }
  SplitWire(wire, p, following);
}

// Both halves end exactly at p, so a straight wire bends if p lies beside it: (0,0)-(100,0) split
// at (50,3) gives (0,0)-(50,3) and (50,3)-(100,0). The piece is made first because it needs the
// wire's old end.
void oStructured::SplitWire(oWire* wire, tPoint p, oAny* following)
{
  // The piece is still part of the wire, so it stays in the wire's groups.
  oWire* piece = static_cast<oWire*>(wire->Duplicate());
  if (wire->IsArc())
    piece->MoveEnd(false, p, true); // keeps the arc's centre and radius
  else
    piece->Set(p.x, p.y, wire->x2, wire->y2, wire->width, wire->layer, wire->style);
  Add(piece, following);
  RedrawWire(piece);
  ModifyObjectUndoable(wire, [wire, p] { wire->MoveEnd(true, p, true); });
}

// Puts copies of the route in the place of the old wires and returns the last copy made. Null with
// nothing changed means the arguments were refused; if the route holds only empty wires the result
// is null too, but the old wires are gone.
oWire* oStructured::ReplaceWires(const std::vector<oWire*>& oldWires, const std::vector<oWire*>& route, bool reverse)
{
  if (oldWires.empty() || !m_children.Contains(oldWires.front()) || route.empty())
    return nullptr;
  // Both start at the same point, so the route already runs the right way and is not turned.
  if (route.front()->OneEnd() == oldWires.back()->OneEnd())
    reverse = false;
  oAny* before = oldWires.front();
  oWire* last = nullptr;
  for (oWire* wire : route) {
    if (wire->Empty())
      continue;
    oWire* copy = static_cast<oWire*>(wire->Duplicate());
    if (reverse)
      copy->Reverse();
    copy->ClearGroupRefs();
    Add(copy, before);
    // The copies join the groups of the replaced wire. When reversing, before is the previous
    // copy, which has received the same groups.
    for (oAny* group : before->GetGroupRefs())
      copy->InsertToGroupsList(group);
    // Turning the route also turns its order in the list: A-B, B-C becomes C-B, B-A, as each copy
    // goes in front of the one before.
    if (reverse)
      before = copy;
    last = copy;
  }
  oPolygon* polygon = ToPolygon();
  if (polygon)
    polygon->edgeBookkeeping = false;
  // The old wires go last, since the first of them marks the place of insertion until then. A
  // polygon's edge bookkeeping is off just for these removals and must be switched on again.
  for (oWire* old : oldWires)
    RemoveChild(old, true);
  if (polygon)
    polygon->edgeBookkeeping = true;
  return last;
}

oWire* oStructured::ReplaceWires(oWire* oldWire, const std::vector<oWire*>& route, bool reverse)
{
  return ReplaceWires(std::vector<oWire*>{oldWire}, route, reverse);
}

bool oBounded::InsertBendWires(oBend* bend)
{
  if (!bend)
    return false;
  // The bend hands out one work wire that each call overwrites.
  std::vector<oWire*> pieces;
  for (oWire* piece = bend->FirstPiece(); piece; piece = bend->NextPiece())
    pieces.push_back(static_cast<oWire*>(piece->Duplicate()));
  // The route is duplicated once more on insertion, so the pieces collected here remain local and
  // are deleted. A bend without pieces counts as success.
  const bool inserted = InsertRoutedWires(pieces);
  for (oWire* piece : pieces)
    delete piece;
  return inserted;
}

bool oBounded::InsertRoutedWires(const std::vector<oWire*>& route)
{
  if (route.empty())
    return true;
  cScriptReader* script = cScriptReader::Current();
  // Tidying is left out only when the option is off and a script is open or nested in another.
  const bool tidy = OptimizingOn() || !script || (!script->IsOpen() && !script->GetOuter());
  cLayerSet layer;
  layer.Insert(route.front()->layer);
  // Existing wires passing through the start are split before the route is added, so that it meets
  // an end there. Only the layer of the first route wire is treated, here and below.
  if (tidy)
    SplitWiresAt(layer, route.front()->x1, route.front()->y1, 0);
  for (oWire* wire : route) {
    oAny* copy = wire->Duplicate();
    Add(copy);
    RedrawWire(copy);
  }
  if (tidy) {
    // By now the route itself is in the list, so one of its own wires that passes through the end
    // point is split as well.
    SplitWiresAt(layer, route.back()->x2, route.back()->y2, 0);
    Optimize(layer);
  }
  return true;
}

void oStructured::PasteFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation)
{
  const oStructured* structured = source ? source->ToStructured() : nullptr;
  if (!structured)
    return;
  for (cObjectListIterator it(const_cast<cObjectList&>(structured->GetChildren())); oAny* child = it.Current();
       it.Next()) {
    if (!child->IsIncludedInCopy(buffer)) {
      // A structure that is not copied itself is still searched, and its chosen children land
      // directly in this object. The qualified call keeps the recursion out of overrides.
      if (child->ToStructured())
        oStructured::PasteFrom(buffer, child, transformation);
      continue;
    }
    oAny* copy = child->CopyTo(transformation);
    copy->SetOwner(nullptr);
    if (copy->ToContact() || copy->ToPin()) {
      QString name = copy->GetName();
      // Contacts and pins are renamed until this object accepts the name, each try building on the
      // last. This must happen before Add; copies of other kinds keep their names.
      while (!AcceptsChild(copy, name))
        name = MakeUniqueNameSuffix(name);
      if (name != copy->GetName())
        copy->SetName(name);
    }
    Add(copy);
    copy->Redraw(IdentityTransformation, nullptr);
  }
}
