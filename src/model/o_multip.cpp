#include "model/o_multip.h"

#include "commands/undo.h"
#include "geometry/decomposer.h"
#include "model/o_drawin.h"
#include "model/picklist.h"
#include "output/anyplotdevice.h"

#include <algorithm>

int32_t BoxStamp = 0;
int32_t OptimizeDeferral = 0;

namespace MultipleDetail {

// Every child of every list, in list order, with the lists pinned while they are
// walked; the visitor answers false to stop.
template <class Visitor>
bool ForEachChild(const cObjectListList& lists, Visitor visit)
{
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
  bool any = false;
  ForEachChild(GetChildLists(), [&](oAny* child) {
    any |= child->ForEach(argument, function);
    return true;
  });
  return any;
}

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
    const bool carried = child->HasFlags(ofMarked | ofMarkedInside) && (child->GetPickMask() & 0x80);
    if (!(carried && device.skipMarked))
      child->Draw(device, settings, transformation);
    return true;
  });
}

uint32_t oMultiple::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                    const uint8_t* layerFlags, bool keep)
{
  uint32_t bits = 0;
  ForEachChild(GetChildLists(), [&](oAny* child) {
    bits |= child->SelectInPolygon(x1, x2, y1, y2, polygon, layerFlags, keep);
    return true;
  });
  SetFlags(bits);
  return bits;
}

bool oMultiple::ContainsObject(const oAny* object, bool direct) const
{
  return !ForEachChild(ChildLists(), [&](oAny* child) { return !child->ContainsObject(object, true); });
}

void oMultiple::SelectContents()
{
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
  if (any)
    SetFlags(ofMarkedInside);
  return any;
}

void oMultiple::CollectHits(int32_t x, int32_t y, cPickList& picks)
{
  if (!picks.BoxHit(this))
    return;
  ForEachChild(GetChildLists(), [&](oAny* child) {
    if (picks.BoxHit(child))
      child->CollectHits(x, y, picks);
    return true;
  });
}

void oMultiple::ChildSelectionChanged(bool selected)
{
  if (selected) {
    if (HasFlags(ofContainsSelected))
      return;
    SetFlags(ofContainsSelected);
  } else {
    const bool stillSelected =
        !ForEachChild(GetChildLists(), [](oAny* child) { return !child->HasFlags(ofAllSelection); });
    if (stillSelected)
      return;
    ClearFlags(ofAllSelection);
  }
  oAny::ChildSelectionChanged(selected);
}

void oMultiple::Exchange(oAny* other)
{
  AnyDetail::InvalidCall("oMultiple::Exchange", "o_multip");
}

// ---- oStructured ----

bool oStructured::Equals(const oAny* other) const
{
  const oStructured* structured = other->ToStructured();
  return structured && m_children.Equals(structured->m_children);
}

oAny* oStructured::DuplicateTree() const
{
  oAny* copy = Duplicate();
  copy->SetOwner(nullptr);
  copy->UnshareChildLists();
  ForEachChild(ChildLists(), [copy](oAny* child) {
    copy->Add(child->DuplicateTree());
    return true;
  });
  return copy;
}

oAny* oStructured::CopyTo(const cTransformation& transformation) const
{
  oAny* copy = Duplicate();
  cUndoHandler* handler = GetUndoHandler();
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
    copy->NotifyChanged(nullptr);
    m_copyMap.insert(child, childCopy);
    return true;
  });
  handler->Resume();
  return copy;
}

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

cBox oBounded::GetBoundingBox() const
{
  if (m_stamp == BoxStamp)
    return m_box;
  cBox box = oMultiple::GetBoundingBox();
  // The whole drawing area is what a dimension or milling line asks for; it is not
  // worth keeping.
  if (box == DrawingArea)
    return box;
  // An empty footprint or symbol still has an origin to show and to pick.
  if (box.IsEmpty() && (ToPackage() || ToSymbol()))
    box = cBox(0, 0, 0, 0);
  m_box = box;
  m_stamp = BoxStamp;
  return box;
}

void oBounded::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  const cBox box = GetBoundingBox();
  if (box.IsEmpty())
    return;
  if (device.drawEverything || box.Transformed(transformation).Overlaps(device.visibleBox))
    oMultiple::Draw(device, settings, transformation);
}

void oBounded::NotifyChanged(oAny* object)
{
  --m_stamp;
  oStructured::NotifyChanged(object);
}

// ---- oContainer ----

oContainer::~oContainer()
{
  delete m_partner;
}

void oContainer::Add(oAny* object, oAny* before)
{
  if (!object)
    return;
  if (!Parent())
    SetOwner(object->GetOwnerDrawing());
  m_entries.push_back(object);
}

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
  delete m_partner;
  m_partner = nullptr;
}

oAny* oContainer::GetItem(int index) const
{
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

oContainer* oContainer::BuildPartnerContainer()
{
  delete m_partner;
  m_partner = new oContainer;
  for (oAny* object : m_entries)
    object->GetPartnerObject(nullptr, m_partner);
  if (m_partner->Empty()) {
    delete m_partner;
    m_partner = nullptr;
  }
  return m_partner;
}
