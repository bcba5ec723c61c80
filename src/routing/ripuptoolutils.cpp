/*
 * Ripups of single objects meet in RipupObject, which picks the polygon, wire or via case; the
 * functions for connected copper, contacts and elements find objects through the signal's
 * connectivity graph and end up there too. RipupSignalCopper goes its own way and walks the
 * signal's children by layer and status bits. Copper is collected into a list before the ripup
 * starts, because a ripup changes the children and connections being read. Some of the wider
 * functions open one undo step around their work; the others leave a step for each ripup unless
 * the caller has one open.
 */
#include "routing/ripuptoolutils.h"

#include "checks/connectivitygraph.h"
#include "cstools.h"
#include "kelvoassert.h"
#include "model/dflayers.h"
#include "model/layerset.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QString>

#include <unordered_set>

namespace RipupToolUtils {

namespace {

// The undo step "ripup" on the drawing that owns the object; a step the caller has
// opened already takes these changes in.
class cRipupStep
{
public:
  // The drawing is kept rather than the object, since the object may be gone when the step ends.
  // Without a drawing no step is opened or ended.
  explicit cRipupStep(const oAny* object) : m_drawing(object ? object->GetOwnerDrawing() : nullptr)
  {
    if (m_drawing)
      m_drawing->BeginUndoStep(TR("ripup"));
  }
  ~cRipupStep()
  {
    if (m_drawing)
      m_drawing->EndUndoStep();
  }
  // A copy would end the same step a second time.
  cRipupStep(const cRipupStep&) = delete;
  cRipupStep& operator=(const cRipupStep&) = delete;

private:
  oDrawing* m_drawing;
};

// Null for an object outside a drawing; Shown then answers false for all layers, so
// RipupSignalCopper takes nothing.
const cLayerInfo* LayersOf(const oAny* object)
{
  const oDrawing* drawing = object->GetOwnerDrawing();
  return drawing ? &drawing->GetSettings().GetLayerInfo() : nullptr;
}

bool Shown(const cLayerInfo* layers, int layer)
{
  return layers && layers->IsVisible(layer);
}

// The children of one kind, taken before anything changes: a ripup replaces and removes
// children of the list being walked.
template <class T>
std::vector<T*> ChildrenOf(oSignal* signal, T* (oAny::*cast)())
{
  std::vector<T*> found;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (T* object = (child->*cast)())
      found.push_back(object);
  return found;
}

void DropFillsOnShownLayers(oSignal* signal, const cLayerInfo* layers)
{
  for (oPolygon* polygon : ChildrenOf<oPolygon>(signal, &oAny::ToPolygon))
    if (Shown(layers, polygon->GetLayer()))
      RipupPolygon(polygon);
}

// One shared bit is enough: a mask of 0x6 takes an object with flags 0x2. A mask of 0 takes
// everything.
bool PassesMask(const oAny* object, unsigned statusMask)
{
  return statusMask == 0 || (object->GetFlags() & statusMask) != 0;
}

std::vector<oAny*> ConnectedCopper(oSignal* signal, const oAny* object, bool sameLayerOnly)
{
  std::vector<oAny*> found;
  signal->GetConnectivityGraph().CollectTrackObjects(object, found, sameLayerOnly);
  return found;
}

} // namespace

void OptimizeWires(oSignal* signal)
{
  cLayerSet all;
  all.InsertRange(1, 255);
  signal->Optimize(all);
}

// Null gives null, so RipupSignal and the connected-copper functions need no check of their own
// before calling it.
oSignal* GetSignal(const oAny* object)
{
  if (!object)
    return nullptr;
  if (oSignal* signal = object->GetSignal())
    return signal;
  // A pad or SMD lies in its package; its signal is the one its contact reference is in.
  return object->Signal();
}

bool RipupPolygon(oPolygon* polygon)
{
  if (!polygon)
    return false;
  cDrawWindow* window = polygon->GetDrawWindow();
  // Redrawn on both sides of the change, because the fill and the bare outline cover different
  // areas.
  polygon->Redraw(IdentityTransformation, window);
  polygon->SetCalculatedData(nullptr);
  polygon->Redraw(IdentityTransformation, window);
  return true;
}

bool RipupWire(oWire* wire)
{
  if (!wire || !GetSignal(wire))
    return false;
  cRipupStep step(wire);
  // A locked wire stays as it is, and so does an airwire: the answer is still true.
  if (!wire->IsAirWire())
    wire->Ripup();
  return true;
}

bool RipupVia(oVia* via)
{
  if (!via)
    return false;
  oSignal* signal = GetSignal(via);
  // GetSignal can also answer with a signal that merely connects to the object; the parent check
  // lets through only vias that are direct children of the signal.
  if (!signal || via->IsLocked() || via->Parent() != signal)
    return false;
  cRipupStep step(signal);
  return via->Ripup();
}

bool RipupObject(oAny* object)
{
  if (!object)
    return false;
  // The owner is asked first: an outline edge is itself a wire and would otherwise be handled by
  // RipupWire as a track.
  if (oAny* owner = object->Parent())
    if (oPolygon* polygon = owner->ToPolygon())
      if (RipupPolygon(polygon))
        return true;
  if (oWire* wire = object->ToWire())
    if (RipupWire(wire))
      return true;
  if (oVia* via = object->ToVia())
    return RipupVia(via);
  return false;
}

bool RipupSignalCopper(oSignal* signal, bool wiresAlways, unsigned statusMask, bool polygonsOnly)
{
  if (!signal)
    return false;
  const cLayerInfo* layers = LayersOf(signal);
  // polygonsOnly wins over wiresAlways. With wiresAlways alone the fills are left as they are.
  if (polygonsOnly || !wiresAlways)
    DropFillsOnShownLayers(signal, layers);
  if (polygonsOnly)
    return false;
  if (!wiresAlways && !signal->HasContactRefs())
    return false;
  cBusyCursor busy;
  cLayerSet ripped;
  for (int layer = 1; layer <= 16; ++layer)
    if (Shown(layers, layer))
      ripped.Insert(layer);
  if (Shown(layers, 19))
    ripped.Insert(19);
  // Layer 18 decides for all vias together, whatever layers they span.
  const bool vias = Shown(layers, 18);
  bool any = false;
  for (oWire* wire : ChildrenOf<oWire>(signal, &oAny::ToWire))
    if (ripped.Contains(wire->layer) && PassesMask(wire, statusMask))
      any |= wire->Ripup();
  // This list is taken after the wires were ripped up, so it shows the signal as that left it.
  if (vias)
    for (oVia* via : ChildrenOf<oVia>(signal, &oAny::ToVia))
      if (PassesMask(via, statusMask))
        any |= via->Ripup();
  return any;
}

bool RipupSignal(oAny* object)
{
  oSignal* signal = GetSignal(object);
  if (!signal)
    return false;
  cRipupStep step(signal);
  // The answer is dropped: RipupSignal reports that a signal was found, even if nothing on it
  // could be ripped up. Optimising inside the same step lets one undo take back both.
  RipupSignalCopper(signal, false, 0, false);
  OptimizeWires(signal);
  return true;
}

bool RipupConnectedCopper(oAny* object, bool sameLayerOnly)
{
  oSignal* signal = GetSignal(object);
  if (!signal)
    return false;
  cRipupStep step(signal);
  // The walk is finished before the first ripup, which would cut the connections it follows. The
  // result tells what the walk found, so it is true even if each object found was locked.
  const std::vector<oAny*> found = ConnectedCopper(signal, object, sameLayerOnly);
  for (oAny* copper : found)
    RipupObject(copper);
  return !found.empty();
}

bool RipupObjects(const std::vector<oAny*>& objects)
{
  bool any = false;
  // The |= makes the call for each object; a short-circuit || would stop ripping up after the
  // first success.
  for (oAny* object : objects)
    any |= RipupObject(object);
  return any;
}

// All walks run on the untouched copper. Walks that find w1, w2, w3 and then w3, w4 leave four
// entries, each ripped up once. A listed object that an earlier walk reached starts no walk of its
// own.
bool RipupConnectedCopperOfObjects(const std::vector<oAny*>& objects, bool sameLayerOnly)
{
  std::vector<oAny*> collected;
  std::unordered_set<oAny*> seen;
  for (oAny* object : objects) {
    if (seen.count(object))
      continue;
    oSignal* signal = GetSignal(object);
    if (!signal)
      continue;
    for (oAny* copper : ConnectedCopper(signal, object, sameLayerOnly))
      if (seen.insert(copper).second)
        collected.push_back(copper);
  }
  return RipupObjects(collected);
}

bool RipupContactConnections(oContact* contact, bool sameLayerOnly)
{
  oSignal* signal = GetSignal(contact);
  if (!signal)
    return false;
  std::vector<oAny*> connected;
  // Read once, before the loop: the ripups below change what is connected to the contact.
  signal->GetConnectivityGraph().GetObjectsConnectedTo(contact, connected);
  bool any = false;
  for (oAny* object : connected)
    // An earlier walk from this contact may have ripped the wire up already.
    if (oWire* wire = object->ToWire(); wire && !wire->IsAirWire())
      any |= RipupConnectedCopper(wire, sameLayerOnly);
  return any;
}

// Opens no step around the contacts, unlike RipupPartConnections, so a caller who wants a single
// undo has to open one.
bool RipupElementConnections(oElement* element)
{
  if (!element)
    return false;
  bool any = false;
  for (oAny* object : element->GetContacts())
    if (oContact* contact = object->ToContact())
      any |= RipupContactConnections(contact, true);
  return any;
}

bool RipupPartConnections(oElement* element)
{
  if (!element)
    return false;
  cRipupStep step(element);
  bool any = false;
  for (oAny* object : element->GetContacts())
    if (oContact* contact = object->ToContact())
      any |= RipupContactConnections(contact, false);
  return any;
}

bool RipupBetweenComponents(oElement* a, oElement* b)
{
  if (!a || !b)
    return false;
  cRipupStep step(a);
  std::set<oSignal*> signalSet;
  std::map<oSignal*, std::vector<oContact*>> ofB, ofA;
  CollectContactsBySignal(b, signalSet, ofB);
  CollectContactsBySignal(a, signalSet, ofA);
  bool any = false;
  for (oSignal* signal : signalSet) {
    // A signal that reaches just one of the elements gets an empty list for the other here, and
    // the loops below find nothing.
    const std::vector<oContact*>& contactsB = ofB[signal];
    const std::vector<oContact*>& contactsA = ofA[signal];
    std::vector<oAny*> between;
    std::unordered_set<oAny*> seen;
    // Each pair of contacts is looked up: 2 contacts of b and 3 of a make 6 lookups. Their paths
    // can share copper, which seen keeps from being listed twice.
    for (oContact* contactB : contactsB)
      for (oContact* contactA : contactsA)
        for (oAny* object : signal->GetConnectivityGraph().GetObjectsBetweenContacts(contactB, contactA))
          if (seen.insert(object).second)
            between.push_back(object);
    for (oAny* object : between)
      any |= RipupObject(object);
  }
  return any;
}

// Adds to what the containers already hold, so RipupBetweenComponents can gather both elements
// into one set. Two contacts on the same signal give one set entry and a list of two.
void CollectContactsBySignal(oElement* element, std::set<oSignal*>& signalSet,
                             std::map<oSignal*, std::vector<oContact*>>& contacts)
{
  if (!element)
    return;
  for (oAny* object : element->GetContacts())
    if (oContact* contact = object->ToContact())
      if (oSignal* signal = contact->Signal()) {
        signalSet.insert(signal);
        contacts[signal].push_back(contact);
      }
}

} // namespace RipupToolUtils
