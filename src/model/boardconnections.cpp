/*
 * Answers the connectivity lists' questions about a board signal's objects and turns the lists'
 * touching groups into plain islands of objects. A contact reference is looked through to its
 * contact where geometry counts, while its element and route tag come from the reference itself.
 * BuildOverlapList binds a model to one signal and layer set; GetOverlapIslandsWithPieces then has
 * that list build its groups, takes the objects out of them and frees the groups. The islands hold
 * pointers to the signal's own objects, so they are of use only as long as those objects live.
 */
#include "model/boardconnections.h"

#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_multip.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace BoardConnectionsDetail {

// A null owner, or one that is no signal, gives an empty list, so callers need not test first. The
// const_cast only serves the iterator; the list itself is not changed.
std::vector<oAny*> ChildrenOf(oAny* owner, bool (*wanted)(const oAny*))
{
  std::vector<oAny*> found;
  if (oSignal* signal = owner ? owner->ToSignal() : nullptr)
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if (wanted(child))
        found.push_back(child);
  return found;
}

// Looks through a reference to its contact, so that callers can pass either. Null means that the
// object is neither, or that the reference has no contact.
const oContact* ContactOf(const oAny* object)
{
  if (const oContactRef* reference = object->ToContactRef())
    return reference->GetContact();
  return const_cast<oAny*>(object)->ToContact();
}

} // namespace BoardConnectionsDetail

using namespace BoardConnectionsDetail;

// The order of the tests decides: pad and SMD are asked before the general contact, so an object
// answering to both gets the narrower kind. What answers to none is ckOther.
cConnectionModel::eKind cBoardSignalConnections::GetKind(const oAny* object) const
{
  oAny* o = const_cast<oAny*>(object);
  if (o->ToWire())
    return ckWire;
  if (o->ToVia())
    return ckVia;
  if (o->ToContactRef())
    return ckContactRef;
  if (o->ToPad())
    return ckPad;
  if (o->ToSmd())
    return ckSmd;
  if (o->ToContact())
    return ckContact;
  if (o->ToPolygon())
    return ckPolygon;
  return ckOther;
}

int cBoardSignalConnections::GetLayer(const oAny* object) const
{
  return object->GetLayer();
}

// The object must be a wire; GetKind tells that beforehand.
void cBoardSignalConnections::GetWireEnds(const oAny* wire, int32_t& x1, int32_t& y1, int32_t& x2,
                                          int32_t& y2) const
{
  const oWire* w = const_cast<oAny*>(wire)->ToWire();
  x1 = w->x1, y1 = w->y1, x2 = w->x2, y2 = w->y2;
}

void cBoardSignalConnections::RemoveFromOwner(oAny* object)
{
  if (oAny* owner = object->Parent())
    owner->RemoveChild(object, true);
}

void cBoardSignalConnections::DeleteCopy(oAny* copy)
{
  delete copy;
}

void cBoardSignalConnections::FillSignalPoints(oAny* signal, cPointTable& table, const cLayerSet& layers)
{
  if (oSignal* s = signal ? signal->ToSignal() : nullptr)
    s->CollectConnectionPoints(table, layers);
}

std::vector<oAny*> cBoardSignalConnections::GetPolygons(oAny* signal) const
{
  return ChildrenOf(signal, [](const oAny* child) { return const_cast<oAny*>(child)->ToPolygon() != nullptr; });
}

cSignalConnectionModel::cPolygonInfo cBoardSignalConnections::GetPolygonInfo(const oAny* polygon) const
{
  const oPolygon* p = const_cast<oAny*>(polygon)->ToPolygon();
  cPolygonInfo info;
  info.layer = p->layer;
  info.width = p->width;
  info.hatched = p->pour == ppHatch;
  info.hatchSpacing = p->spacing;
  info.outline = p->GetCalculatedData();
  return info;
}

std::vector<oAny*> cBoardSignalConnections::GetContactRefs(oAny* signal) const
{
  return ChildrenOf(signal, [](const oAny* child) { return const_cast<oAny*>(child)->ToContactRef() != nullptr; });
}

uint8_t cBoardSignalConnections::GetViaSpan(const oAny* via) const
{
  return const_cast<oAny*>(via)->ToVia()->GetSpan();
}

// A reference answers with the centre of its contact; only an object that leads to no contact
// gives its own.
void cBoardSignalConnections::GetCenter(const oAny* object, int32_t& x, int32_t& y) const
{
  if (const oContact* contact = ContactOf(object))
    contact->GetCenter(x, y);
  else
    object->GetCenter(x, y);
}

const oAny* cBoardSignalConnections::GetElement(const oAny* contactRef) const
{
  const oContactRef* reference = const_cast<oAny*>(contactRef)->ToContactRef();
  return reference ? reference->GetElement() : nullptr;
}

QString cBoardSignalConnections::GetRouteTag(const oAny* contactRef) const
{
  const oContactRef* reference = const_cast<oAny*>(contactRef)->ToContactRef();
  return reference ? reference->GetRouteTag() : QString();
}

// One entry for each attached wire, in their order, so a layer with two wires is listed twice. No
// contact or no attached wires gives an empty list.
std::vector<int> cBoardSignalConnections::GetPadShapeWireLayers(const oAny* contactRef) const
{
  std::vector<int> layers;
  const oContact* contact = ContactOf(contactRef);
  if (const oContainer* attached = contact ? contact->GetAttachedWires() : nullptr)
    for (const oAny* item : attached->GetItems())
      if (item && const_cast<oAny*>(item)->ToWire())
        layers.push_back(item->GetLayer());
  return layers;
}

bool cBoardSignalConnections::GetPolygonTestPoint(const oAny* object, int& state, int width, int layer, int32_t& x,
                                                  int32_t& y, int32_t& radius) const
{
  // The objects count their probes from 1 and end with 0; the lists count from 0.
  constexpr int done = 1 << 20;
  if (state < 0 || state >= done)
    return false;
  // State 0 asks for probe 1. If the object moves its count on to 2, the caller gets state 1 back
  // and the next call asks for probe 2.
  int own = state + 1;
  int32_t cx = 0, cy = 0, length = 0;
  bool answered = false;
  const oAny* probe = ContactOf(object);
  if (!probe)
    probe = object;
  // Via, pad and SMD are given a place for the length; for other objects it stays 0, and so does
  // the radius.
  oAny* o = const_cast<oAny*>(probe);
  if (const oVia* via = o->ToVia())
    answered = via->GetThermalSpokePoint(own, x, y, width, layer, cx, cy, length);
  else if (const oPad* pad = o->ToPad())
    answered = pad->GetThermalSpokePoint(own, x, y, width, layer, cx, cy, length);
  else if (const oSmd* smd = o->ToSmd())
    answered = smd->GetThermalSpokePoint(own, x, y, width, layer, cx, cy, length);
  else
    answered = o->GetThermalSpokePoint(own, x, y, layer);
  if (!answered) {
    state = done;
    return false;
  }
  radius = length;
  // A count of 0 says that this point was the last one: it is still returned with true, and the
  // done state makes the next call answer false.
  state = own == 0 ? done : own - 1;
  return true;
}

oAny* cBoardSignalConnections::MakePlacedCopy(const oAny* contact, int32_t x, int32_t y)
{
  oAny* copy = contact->Duplicate();
  if (oContact* placed = copy->ToContact())
    placed->SetCenter(x, y);
  return copy;
}

// The list is built with m_model, which works because the class declares m_model first: members
// are built in the order of declaration and destroyed in reverse. Swapping the two declarations
// would hand over a model not yet built.
cBoardOverlapList::cBoardOverlapList(oSignal* signal, const cLayerSet& layers) : m_list(signal, layers, m_model) {}

void cBoardOverlapListDeleter::operator()(cBoardOverlapList* list) const
{
  delete list;
}

// No signal gives a null list, which both island functions answer with an empty result.
cBoardOverlapListPtr BuildOverlapList(oSignal* signal, const cLayerSet& layers)
{
  if (!signal)
    return nullptr;
  return cBoardOverlapListPtr(new cBoardOverlapList(signal, layers));
}

std::vector<std::vector<oAny*>> GetOverlapIslands(cBoardOverlapList* list)
{
  std::vector<std::vector<oAny*>> islands;
  for (tOverlapIsland& island : GetOverlapIslandsWithPieces(list))
    islands.push_back(std::move(island.members));
  return islands;
}

std::vector<tOverlapIsland> GetOverlapIslandsWithPieces(cBoardOverlapList* list)
{
  std::vector<tOverlapIsland> islands;
  if (!list)
    return islands;
  cOverlapGroup* groups = list->List().BuildGroups();
  for (const cOverlapGroup* group = groups; group; group = group->next) {
    tOverlapIsland island;
    // Placed copies of contacts belong to the list and die with it; a wire met at both
    // ends is one member, told by a set: an island of a long signal holds tens of
    // thousands of items.
    std::unordered_set<const oAny*> listed;
    for (const cOverlapItem* item = group->items; item; item = item->next) {
      if (!item->object || item->ownsCopy)
        continue;
      // The contour test below stands outside this one on purpose of counting: an object met three
      // times with a contour gives one member but three pieces.
      if (listed.insert(item->object).second)
        island.members.push_back(item->object);
      if (item->contour)
        island.pieces.emplace_back(item->object, item->contour);
    }
    // A group made only of placed copies has no members left and gives no island.
    if (!island.members.empty())
      islands.push_back(std::move(island));
  }
  // The groups go only after the last item has been read. The members are not freed with them,
  // since the copies were left out above.
  FreeOverlapGroups(groups, list->Model());
  return islands;
}
