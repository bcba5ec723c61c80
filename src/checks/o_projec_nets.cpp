// The project's annotation of nets, signals and contact references: pins joining and
// leaving nets bring their pads into and out of board signals, net renames, classes and
// removals reach the signals, signal renames and merges reach the nets, and pin and pad
// swaps are repeated where they are the same swap on the other side.
#include "checks/o_projec.h"

#include "checks/supplylist.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"

#include <QString>

#include <map>
#include <vector>

namespace ProjectNets {

// A pin reference hangs in a segment and the segment in a net, so the net is the grandparent. The
// result is null when a level is missing or the grandparent is no net.
const oNet* NetOf(const oPinRef* pinRef)
{
  const oAny* segment = pinRef ? pinRef->Parent() : nullptr;
  const oAny* owner = segment ? segment->Parent() : nullptr;
  return owner ? owner->ToNet() : nullptr;
}

// The schematic or module that holds the part.
const oSchematicBase* ContainerOf(const oPart* part)
{
  const oAny* owner = part ? part->Parent() : nullptr;
  return owner ? owner->ToSchematicBase() : nullptr;
}

// Null means that the part sits at the top level or has no container; callers use this to choose
// between plain names and names per module instance.
const oModule* ModuleOf(const oPart* part)
{
  const oSchematicBase* container = ContainerOf(part);
  return container ? container->ToModule() : nullptr;
}

// The class counts only for a signal made here; one found by name keeps the class it has, so a
// caller that wants it changed must do so itself. Name and class are set before the signal is
// added to the board.
oSignal* ProvideSignal(oBoard* board, const QString& name, int netClass)
{
  oSignal* signal = board->FindSignal(name);
  if (!signal) {
    signal = new oSignal(board);
    signal->SetName(name);
    signal->netClass = uint8_t(netClass);
    board->Add(signal);
  }
  return signal;
}

// Compares the element and contact by identity, not by name. Callers ask this before adding a
// reference so that a pad does not enter the same signal twice.
oContactRef* FindContactRef(const oSignal* signal, const oElement* element, const oAny* contact)
{
  // The iterator takes a list that is not const; the cast serves only that, and the loop changes
  // nothing.
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oContactRef* reference = child->ToContactRef())
      if (reference->GetElement() == element && reference->GetContact() == contact)
        return reference;
  return nullptr;
}

bool HasPolygons(const oSignal* signal)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToPolygon())
      return true;
  return false;
}

} // namespace ProjectNets

using namespace ProjectNets;

// A part in a module gives the entries that its module resolves through its instances. A top-level
// part R1 on net N1 gives the single entry R1, N1 with an empty second net name, and the limit
// plays no role for it. A null part gives an empty list.
HierarchyNameList oProject::GetPinPaths(const oPart* part, const QString& netName, int netClass,
                                        const oModInst* limit) const
{
  HierarchyNameList entries;
  if (const oModule* module = ModuleOf(part))
    module->ResolveNetThroughInstances(entries, netName, part, netClass, limit, nullptr);
  else if (part)
    entries.push_back({part->GetName(), netName, QString(), uint8_t(netClass), 0});
  return entries;
}

// Goes from pin to pads through the part's device, and from each pad to the contact of the same
// name in the element's placed package. Every missing link on that way ends the call or skips the
// pad quietly, so the element must be on the board before its pins are repeated.
void oProject::AddContactRefsForPin(const oPinRef* pinRef, const QString& signalName, int netClass,
                                    const oPart* part, const QString& elementName)
{
  oBoard* board = Board();
  oElement* element = board ? board->FindElement(elementName) : nullptr;
  const oInstance* instance = pinRef ? pinRef->GetInstance() : nullptr;
  const oPin* pin = pinRef && pinRef->GetPin() ? pinRef->GetPin()->ToPin() : nullptr;
  const oDevice* device = part ? part->GetDevice() : nullptr;
  if (!element || !instance || !pin || !device || !element->GetPlacedPackage())
    return;
  std::vector<oContact*> pads;
  int route = 0;
  if (!device->GetPadsOfPin(instance->GetGate(), pin, pads, route))
    return;
  const bool supply = pin->GetDirection() == pdPwr;
  for (const oContact* pad : pads) {
    // A supply pad may already be held by a signal. If that is the wanted one, only its class is
    // brought up to date; otherwise the pin must leave it before joining the new one, or the pad
    // would be in two signals.
    if (supply)
      if (oSignal* holder = board->FindSignalOfContact(element, pad->GetName())) {
        if (holder->GetName() == signalName) {
          holder->ChangeNetClass(netClass);
          continue;
        }
        // The pin leaves its implicit supply signal first.
        board->RemoveContactRefsOfPin(pinRef, holder->GetName(), elementName);
      }
    // Done per pad: for a pin with two pads the first may create the signal and the second then
    // finds it.
    oSignal* signal = board->FindSignal(signalName);
    if (!signal)
      signal = ProvideSignal(board, signalName, netClass);
    else if (signal->netClass != netClass)
      signal->ChangeNetClass(netClass);
    oContact* contact = element->GetPlacedPackage()->FindContact(pad->GetName());
    // Makes repeating the same pin harmless: a pad that already has its reference in this signal
    // gets no second one.
    if (!contact || FindContactRef(signal, element, contact))
      continue;
    auto* reference = new oContactRef(signal);
    reference->Set(element, contact, RouteTag(instance->GetGate(), pin, route));
    signal->Add(reference);
  }
}

// Reads the net from the place of the pin reference in the schematic, so the reference must
// already hang in its segment. One reference in a module can connect pads on several elements, one
// for each resolved path.
void oProject::RepeatPinRefAdded(const oPinRef* pinRef, const oModInst* limit)
{
  const oNet* net = NetOf(pinRef);
  const oPart* part = pinRef && pinRef->GetInstance() ? pinRef->GetInstance()->GetPart() : nullptr;
  if (!net || !part)
    return;
  const HierarchyNameList paths = GetPinPaths(part, net->GetName(), net->GetNetClass(), limit);
  for (const HierarchyNameEntry& entry : paths)
    AddContactRefsForPin(pinRef, entry.netName, entry.netClass, part, entry.partName);
}

// Runs in two steps: the pads leave the signals of the net, then those of a supply pin join the
// implicit supply signal. The pin reference must still hang in its segment, because the net name
// is read from there; without a net the first step is skipped and the second still runs.
void oProject::RepeatPinRefRemoved(const oPinRef* pinRef)
{
  oBoard* board = Board();
  const oInstance* instance = pinRef ? pinRef->GetInstance() : nullptr;
  const oPart* part = instance ? instance->GetPart() : nullptr;
  const oNet* net = NetOf(pinRef);
  // This also covers a null pin reference, which leaves the part null, so the reference can be
  // used freely below.
  if (!board || !part)
    return;
  // The class is passed as 0 because removal uses only the names of the entries.
  if (net)
    for (const HierarchyNameEntry& entry : GetPinPaths(part, net->GetName(), 0, nullptr))
      board->RemoveContactRefsOfPin(pinRef, entry.netName, entry.partName);

  // A supply pin returns to its implicit supply signal.
  const oPin* pin = pinRef->GetPin() ? pinRef->GetPin()->ToPin() : nullptr;
  const oDevice* device = part->GetDevice();
  std::vector<oContact*> pads;
  int route = 0;
  if (!pin || pin->GetDirection() != pdPwr || !device || !device->GetPadsOfPin(instance->GetGate(), pin, pads, route))
    return;
  oSheet* sheet = instance->GetSheet();
  if (!sheet)
    return;
  const SupplyList supplies(sheet);
  // The sheet's supply list may give the net for this pin name. If it has none, the pin's own name
  // serves: a pin VCC without an entry goes to the signal VCC, or to what that name resolves to
  // for a part in a module.
  QString name = supplies.GetNetName(pin->GetDisplayName());
  if (name.isEmpty())
    name = pin->GetDisplayName();
  const oSchematicBase* container = ContainerOf(part);
  const int netClass = container ? container->GetNetClass(name, 0) : 0;
  // The supply name goes through the same path resolution as an ordinary net, with no limit, so
  // the pads of each instance's element get the signal resolved for that instance.
  for (const HierarchyNameEntry& entry : GetPinPaths(part, name, netClass, nullptr)) {
    oSignal* signal = ProvideSignal(board, entry.netName, entry.netClass);
    oElement* element = board->FindElement(entry.partName);
    if (!element || !element->GetPlacedPackage())
      continue;
    for (const oContact* pad : pads) {
      oContact* contact = element->GetPlacedPackage()->FindContact(pad->GetName());
      if (!contact || FindContactRef(signal, element, contact))
        continue;
      auto* reference = new oContactRef(signal);
      reference->Set(element, contact, RouteTag(instance->GetGate(), pin, route));
      signal->Add(reference);
    }
  }
}

// The event carries the first instance and pin as object and object2, the second as object3 and
// object4. Instances lead to parts, parts to element names, and pins to pad names, after which the
// board trades the contacts.
void oProject::RepeatPinsSwapped(cProjectEvent& event)
{
  oBoard* board = Board();
  const oInstance* instanceA = event.object ? event.object->ToInstance() : nullptr;
  const oInstance* instanceB = event.object3 ? event.object3->ToInstance() : nullptr;
  const oPart* partA = instanceA ? instanceA->GetPart() : nullptr;
  const oPart* partB = instanceB ? instanceB->GetPart() : nullptr;
  if (!board || !partA || !partB || !partA->GetDevice() || !partB->GetDevice())
    return;
  // Maps the element of the first part to that of the second. In a module both names are extended
  // with the same path, so a swap stays inside one module instance and is repeated for each path.
  std::map<QString, QString> pairs;
  if (const oModule* module = ModuleOf(partA)) {
    for (const cModInstPath& path : module->GetOwnModInstPaths()) {
      QString a = partA->GetName(), b = partB->GetName();
      oModule::HierarchicalPartName(path, a);
      oModule::HierarchicalPartName(path, b);
      pairs[a] = b;
    }
  } else {
    pairs[partA->GetName()] = partB->GetName();
  }
  const QStringList padsA = partA->GetDevice()->GetPadNamesOfPin(instanceA->GetGate(), event.object2);
  const QStringList padsB = partB->GetDevice()->GetPadNamesOfPin(instanceB->GetGate(), event.object4);
  // A pin of several pads has no one pad to trade.
  if (padsA.size() != 1 || padsB.size() != 1)
    return;
  // An element missing on one path skips that pair alone; the other instances still get their
  // swap.
  for (const auto& pair : pairs) {
    oElement* elementA = board->FindElement(pair.first);
    oElement* elementB = board->FindElement(pair.second);
    if (!elementA || !elementB || !elementA->GetPlacedPackage() || !elementB->GetPlacedPackage())
      continue;
    oContact* contactA = elementA->GetPlacedPackage()->FindContact(padsA.front());
    oContact* contactB = elementB->GetPlacedPackage()->FindContact(padsB.front());
    if (contactA && contactB)
      board->SwapContacts(elementA, contactA, elementB, contactB);
  }
}

// The way back from RepeatPinsSwapped: the schematic is asked which pin and instance belong to
// each contact, and the sheet then swaps the two pins.
void oProject::RepeatPadsSwapped(cProjectEvent& event)
{
  oSchematic* schematic = Schematic();
  oBoard* board = Board();
  if (!schematic || !board || !event.object)
    return;
  // The board names the second element and both pads by name.
  const oAny* elementA = event.object;
  const oAny* elementB = event.object3 ? event.object3 : board->FindElement(event.text2);
  const oElement* a = elementA->ToElement();
  const oElement* b = elementB ? elementB->ToElement() : nullptr;
  if (!a || !b || !a->GetPlacedPackage() || !b->GetPlacedPackage())
    return;
  // A contact object in the event takes precedence; the pad names are looked up only when there is
  // none, each on its own element.
  const oAny* contactA = event.object2 ? event.object2 : a->GetPlacedPackage()->FindContact(event.text1);
  const oAny* contactB = event.object4 ? event.object4 : b->GetPlacedPackage()->FindContact(event.text3);
  if (!contactA || !contactB)
    return;
  // Filled by the lookups below. Once the first is known to be set, comparing the two also rules
  // out a null second one.
  oInstance* instanceA = nullptr;
  oInstance* instanceB = nullptr;
  oPin* pinA = schematic->FindPinOfContact(a, contactA, &instanceA);
  oPin* pinB = schematic->FindPinOfContact(b, contactB, &instanceB);
  // Only a swap inside one gate is a pin swap.
  if (!pinA || !pinB || !instanceA || instanceA != instanceB)
    return;
  if (oSheet* sheet = instanceA->GetSheet())
    sheet->SwapPins(instanceA, pinA, pinB);
}

// Works in both directions. A signal passes its class to the net of the same name that the
// schematic finds; a net passes its class to the signals that stand for it.
void oProject::RepeatNetClass(cProjectEvent& event)
{
  oBoard* board = Board();
  oSchematic* schematic = Schematic();
  if (!board || !schematic || !event.object)
    return;
  if (const oSignal* signal = event.object->ToSignal()) {
    if (oNet* net = schematic->FindNet(signal->GetName()))
      net->ChangeNetClass(signal->netClass);
    return;
  }
  const oNet* net = event.object->ToNet();
  if (!net)
    return;
  // A net in a module can stand for several signals, so all its hierarchical names are collected;
  // a top-level net has just its own. Names without a signal are skipped and no signal is made for
  // them.
  std::map<QString, int> names;
  const oSheet* sheet = net->GetSheet();
  const oModule* module = sheet && sheet->Parent() ? sheet->Parent()->ToModule() : nullptr;
  if (module)
    module->CollectHierarchicalNetNames(names, net->GetName(), net->GetNetClass());
  else
    names[net->GetName()] = net->GetNetClass();
  for (const auto& name : names)
    if (oSignal* signal = board->FindSignal(name.first))
      signal->ChangeNetClass(net->GetNetClass());
}

// Works from the old and new name in the two texts alone, so the event needs no object.
void oProject::RepeatSignalRename(cProjectEvent& event)
{
  if (oBoard* board = Board())
    board->RenameOrMergeSignal(event.text1, event.text2);
}

// Removes the signal only when nothing needs it any more. It stays while the net exists on another
// sheet, while it still has contact references, or while it holds a polygon, since removing it
// would take these along.
void oProject::RepeatNetRemoved(cProjectEvent& event)
{
  oBoard* board = Board();
  const oNet* net = event.object ? event.object->ToNet() : nullptr;
  if (!board || !net || net->ExistsOnOtherSheet())
    return;
  oSignal* signal = board->FindSignal(net->GetName());
  if (!signal || signal->HasContactRefs() || HasPolygons(signal))
    return;
  signal->Redraw(IdentityTransformation, nullptr);
  board->RemoveChild(signal);
}

void oProject::RepeatNetRenamedOnSheet(cProjectEvent& event)
{
  oBoard* board = Board();
  // The condition groups as (board && event.object) ? ... : nullptr, so a missing board also gives
  // a null net and the board is not used.
  if (const oNet* net = board && event.object ? event.object->ToNet() : nullptr)
    board->MoveNetContactRefs(net, event.text1);
}

// Like the renaming on one sheet, but limited to the pads of a single segment, so the rest of the
// net keeps its signal.
void oProject::RepeatSegmentMoved(cProjectEvent& event)
{
  oBoard* board = Board();
  if (const oSegment* segment = board && event.object ? event.object->ToSegment() : nullptr)
    board->MoveSegmentContactRefs(segment, event.text1);
}

// The event comes after the change: the net already bears the new name and the first text holds
// the old one. The new name must therefore be read from the net and the signal searched by the old
// name.
void oProject::RepeatNetRename(cProjectEvent& event)
{
  oBoard* board = Board();
  const oNet* net = event.object ? event.object->ToNet() : nullptr;
  if (!board || !net)
    return;
  // Pairs each old signal name with its new name and class. Renaming a top-level net N1 to N2
  // gives the one entry N1 to N2, and the signal N1 is renamed; the class is not used here.
  std::multimap<QString, std::pair<QString, uint8_t>> names;
  const oSheet* sheet = net->GetSheet();
  const oModule* module = sheet && sheet->Parent() ? sheet->Parent()->ToModule() : nullptr;
  if (module)
    module->MapNetNamesThroughInstances(names, event.text1, net->GetName(), nullptr);
  else
    names.emplace(event.text1, std::make_pair(net->GetName(), uint8_t(net->GetNetClass())));
  // An entry whose name stays the same is passed over without searching the board.
  for (const auto& name : names)
    if (oSignal* signal = name.first != name.second.first ? board->FindSignal(name.first) : nullptr)
      signal->ChangeName(name.second.first);
}

namespace ProjectNets {

// The pin references of module parts in nets, which a port connection can rename.
std::vector<const oPinRef*> ModulePinRefs(const oSchematic* schematic)
{
  // Everything returned has a net, an instance and a part in a module, so the port handlers below
  // use these without testing them again.
  std::vector<const oPinRef*> found;
  for (const oPinRef* pinRef : schematic->GetAllPinRefs())
    if (NetOf(pinRef) && pinRef->GetInstance() && ModuleOf(pinRef->GetInstance()->GetPart()))
      found.push_back(pinRef);
  return found;
}

} // namespace ProjectNets

// Asks each module for the names of its nets with this port connection taken into account, and
// carries the differences over to the board signal by signal. Several pins can lie on one net, so
// the same pair of names may come up more than once.
void oProject::RepeatPortRefAdded(cProjectEvent& event)
{
  const oPortRef* portRef = event.object ? event.object->ToPortRef() : nullptr;
  oSchematic* schematic = Schematic();
  oBoard* board = Board();
  if (!portRef || !schematic || !board)
    return;
  for (const oPinRef* pinRef : ModulePinRefs(schematic)) {
    const oModule* module = ModuleOf(pinRef->GetInstance()->GetPart());
    // The key is the name to end up with and the value holds the name so far, the reverse of the
    // map in RepeatNetRename. An entry with key GND and value M1:N1 turns the signal M1:N1 into
    // GND.
    std::multimap<QString, std::pair<QString, uint8_t>> names;
    module->MapNetNamesThroughInstances(names, NetOf(pinRef)->GetName(), NetOf(pinRef)->GetName(), portRef);
    for (const auto& name : names) {
      if (name.first == name.second.first)
        continue;
      // Makes sure the target exists, with the resolved class, before the other signal is renamed
      // or merged into it. A signal already there keeps its class.
      ProvideSignal(board, name.first, name.second.second);
      board->RenameOrMergeSignal(name.second.first, name.first);
    }
  }
  // Supply pads without a pin reference are not reached by the loop above, so the board moves them
  // separately, once for the whole event. The flag tells a new connection from one being removed.
  board->MoveModuleSupplyContactRefs(portRef, true);
}

// Cannot simply rename the signal back, because after a connection it may also hold pads from
// outside the module. The pads are therefore moved pin by pin, each from the signal it is in to
// the one its net falls back to.
void oProject::RepeatPortRefRemoved(cProjectEvent& event)
{
  const oPortRef* portRef = event.object ? event.object->ToPortRef() : nullptr;
  oSchematic* schematic = Schematic();
  oBoard* board = Board();
  if (!portRef || !schematic || !board)
    return;
  for (const oPinRef* pinRef : ModulePinRefs(schematic)) {
    const oPart* part = pinRef->GetInstance()->GetPart();
    const oNet* net = NetOf(pinRef);
    HierarchyNameList entries;
    // Limited to the instance that the port connection belongs to, so the other instances of the
    // module keep their connections. Each entry brings the current name and the fallback name as
    // its second name.
    ModuleOf(part)->ResolveNetThroughInstances(entries, net->GetName(), part, net->GetNetClass(), portRef->GetModInst(),
                                               portRef);
    for (const HierarchyNameEntry& entry : entries) {
      if (entry.netName == entry.secondNetName)
        continue;
      // Leave first, then join. For an element M1:R1 with net name GND and second name M1:N1, the
      // pads go out of GND and into M1:N1, which is created with the second class if the board
      // lacks it.
      board->RemoveContactRefsOfPin(pinRef, entry.netName, entry.partName);
      AddContactRefsForPin(pinRef, entry.secondNetName, entry.secondNetClass, part, entry.partName);
    }
  }
  board->MoveModuleSupplyContactRefs(portRef, false);
}

// Serves merged and renamed signals alike: the schematic gets both names from the texts and brings
// its ports in line.
void oProject::RepeatSignalsMerged(cProjectEvent& event)
{
  if (oSchematic* schematic = Schematic())
    schematic->SyncPortsWithNetName(event.text1, event.text2);
}

// Events of other kinds fall through to the default and do nothing. The pin reference handlers
// accept null, so a missing object or one of another kind needs no test here; the null limit
// stands for all module instances.
void oProject::AnnotateNetsAndSignals(cProjectEvent& event)
{
  switch (event.type) {
  case pePinSwapped: RepeatPadsSwapped(event); break;
  case peNetClassChanged: RepeatNetClass(event); break;
  case peNetNameChanged: RepeatSignalRename(event); break;
  case peNetRemoving: RepeatNetRemoved(event); break;
  case peNetRenamedOnSheet: RepeatNetRenamedOnSheet(event); break;
  case peSegmentMovedToNet: RepeatSegmentMoved(event); break;
  case peNetRenamed: RepeatNetRename(event); break;
  case pePinRefInserted: RepeatPinRefAdded(event.object ? event.object->ToPinRef() : nullptr, nullptr); break;
  case pePinRefRemoving: RepeatPinRefRemoved(event.object ? event.object->ToPinRef() : nullptr); break;
  case peGateOrPinSwap: RepeatPinsSwapped(event); break;
  case pePortRefInserted: RepeatPortRefAdded(event); break;
  case pePortRefRemoving: RepeatPortRefRemoved(event); break;
  case peSignalsMerged:
  case peSignalRenamed: RepeatSignalsMerged(event); break;
  default: break;
  }
}
