// The project's annotation of parts and elements: a change of a part is repeated on its
// elements, a change of an element on its part, and variant definitions follow the
// schematic. Everything goes through the undoable operations, inside the step that the
// user's command has open, so one undo takes back both drawings.
#include "checks/o_projec.h"

#include "checks/supplylist.h"
#include "commands/undo.h"
#include "messages.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/o_variant.h"
#include "settings.h"

#include <QSet>
#include <QString>

#include <algorithm>

namespace ProjectParts {

// The names of the elements of a part with the variant entry of each path; a name given
// stands alone.
QList<QPair<QString, const oVariant*>> ElementNames(const oPart* part, const QString& name, const oVariant* entry)
{
  QList<QPair<QString, const oVariant*>> names;
  if (!name.isEmpty())
    names.append(qMakePair(name, entry));
  else
    names = part->CollectElementNames();
  // Keeps the first pair for a name and drops later ones, in the order found: R1 with no entry, R1
  // with an entry and R2 give R1 with no entry and R2. A caller therefore handles an element once,
  // with the entry of the first path that names it.
  QSet<QString> seen;
  QList<QPair<QString, const oVariant*>> unique;
  for (const auto& found : names)
    if (!seen.contains(found.first)) {
      seen.insert(found.first);
      unique.append(found);
    }
  return unique;
}

// Where a new element goes beside the board: left of it for a package narrower than
// tall, else below, on the board's grid; the origin when that leaves the drawing area.
tPoint PlaceBesideBoard(const oBoard* board, const oPackage* package)
{
  // The extent of what the board holds: an empty board has none (the board's own box
  // would stand in a default area for it).
  const cBox area = board->oEditable::GetBoundingBox();
  const cBox box = package->GetBoundingBox();
  // With nothing on the board there is no edge to place against, so the position is the origin.
  if (area.IsEmpty())
    return tPoint(0, 0);
  const cDrawingSettings* settings = board->GetDrawingSettings();
  // Works in 64 bits, since the sum of two coordinates may lie outside the drawing area. Such a
  // value is returned as it is, because the cast to 32 bits is only sound for a value within the
  // limits; the range check below then catches it. Without settings there is no grid and the value
  // stays unsnapped.
  const auto snap = [settings](int64_t value, int direction) {
    if (value < -DrawingAreaLimit || value > DrawingAreaLimit || !settings)
      return value;
    return int64_t(settings->GetGridSnap().SnapTowards(int32_t(value), direction));
  };
  int64_t x, y;
  // A package 4 wide and 10 tall goes to the left, one of 10 by 10 goes below, since the
  // comparison is strict. One operand is widened first so that the subtraction is done in 64 bits.
  if (int64_t(box.right) - box.left < int64_t(box.top) - box.bottom) {
    // Sets the package's right edge on the left edge of the board's content: with area.left at 0
    // and a box from -5 to 5, x is -5 before snapping. Direction -1 asks for the grid line away
    // from the board, so that snapping does not push the package into it. The lower edges are
    // lined up in y.
    x = snap(int64_t(area.left) - box.right, -1);
    y = snap(int64_t(area.bottom) - box.bottom, 1);
  } else {
    x = snap(int64_t(area.left) - box.left, 1);
    // Here the package's top edge meets the lower edge of the content, and direction -1 again
    // points away from the board; the left edges are lined up in x.
    y = snap(int64_t(area.bottom) - box.top, -1);
  }
  // Checked after snapping, because the snap itself can carry a value that was just inside over
  // the limit. Only past this point are the casts to 32 bits sound.
  if (x < -DrawingAreaLimit || x > DrawingAreaLimit || y < -DrawingAreaLimit || y > DrawingAreaLimit)
    return tPoint(0, 0);
  return tPoint(int32_t(x), int32_t(y));
}

// Whether an element of the board still shows the 3D package.
bool IsPackage3dUsed(const oBoard* board, const oPackage3d* package)
{
  // Compares pointers, so an equal package held elsewhere does not count as used. The package must
  // not be null, or an element without a 3D package would match. The const_cast only serves the
  // iterator; the list is not changed.
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* element = it.Current(); it.Next())
    if (element->ToElement()->GetPackage3d() == package)
      return true;
  return false;
}

} // namespace ProjectParts

// Takes an attribute off an element as one bracketed change: one marker goes into the undo log
// before the removal and its counterpart after it, and both are left out when the element has no
// undo handler. The two redraws cover the element with the text and without it, so the removal
// must stay between them.
void oProject::RemoveAttributeText(oElement* element, oAny* attribute)
{
  cUndoHandler* log = element->GetUndoHandler();
  if (log)
    log->AddMarker9(element);
  element->Redraw(IdentityTransformation, nullptr);
  element->RemoveChild(attribute);
  element->Redraw(IdentityTransformation, nullptr);
  if (log)
    log->AddMarker8(element);
}

using namespace ProjectParts;

// Gives null when no board is attached, when it has no root object yet, or when the root is
// something other than a board. Callers have to test the result.
oBoard* oProject::Board() const
{
  oAny* root = m_board ? m_board->GetRootObject() : nullptr;
  return root ? root->ToBoard() : nullptr;
}

oSchematic* oProject::Schematic() const
{
  oAny* root = m_schematic ? m_schematic->GetRootObject() : nullptr;
  return root ? root->ToSchematic() : nullptr;
}

// Returns a finished list, so that callers may remove or change the elements while they walk
// through it. Names without an element on the board are skipped, and without a board or a part the
// list is empty.
std::vector<oElement*> oProject::GetElementsOfPart(const oPart* part) const
{
  std::vector<oElement*> elements;
  const oBoard* board = Board();
  if (!board || !part)
    return elements;
  for (const auto& name : ElementNames(part, QString(), nullptr))
    if (oElement* element = board->FindElement(name.first))
      elements.push_back(element);
  return elements;
}

// Makes the elements that the part still lacks on the board. An empty name stands for all paths of
// the part; a given name makes just that element, with entry as its variant. A part whose device
// has no package gets no element.
void oProject::CreateElementsForPart(oPart* part, const QString& name, const oVariant* entry)
{
  oBoard* board = Board();
  const oDevice* device = part ? part->GetDevice() : nullptr;
  const oPackage* package = device ? device->GetPackage() : nullptr;
  if (!board || !package)
    return;
  for (const auto& found : ElementNames(part, name, entry)) {
    // An element that already bears the name is left untouched, so calling this again for the same
    // part only fills gaps.
    if (board->FindElement(found.first))
      continue;
    uint32_t counter = 0;
    QStringList packageConflicts, package3dConflicts;
    // The board's library is brought up to date before the package is copied from it into the
    // drawing. The counter and the two conflict lists are required by the call but not read here.
    // A failure skips this name only; the loop goes on with the next.
    if (!board->UpdateLibraryPackage(package->GetLibrary(), package, part->GetPackage3d(), counter, packageConflicts,
                                     package3dConflicts))
      continue;
    oPackage* copy = package->CopyIntoDrawing(board, nullptr);
    if (!copy)
      continue;
    oPackage3d* copy3d = part->GetPackage3d() ? part->GetPackage3d()->CopyIntoDrawing(board, nullptr) : nullptr;
    // Worked out anew in each pass: the elements added by earlier passes then count in the board's
    // extent, and the next one lands beside them instead of on top of them.
    const tPoint position = PlaceBesideBoard(board, copy);
    auto* element = new oElement(board);
    element->Set(position.x, position.y, cRotation(), found.first, part->GetValue(found.second), copy, copy3d,
                 part->GetOverridePackage3dUrn(), part->GetOverridePackageUrn());
    // Without a variant entry the element keeps the populate state it was constructed with.
    if (found.second)
      element->SetPopulate(part->GetPopulate(found.second));
    board->Add(element);
    oElement::CreateAttributesFromPart(element, part, found.second);
    // Variant definitions are matched by name, and the lookup also sees those added a moment ago,
    // so several elements of one part do not bring in the same definition twice.
    for (cObjectListIterator it(const_cast<cObjectList&>(part->GetVariants())); oAny* object = it.Current();
         it.Next()) {
      const oVariantDef* definition = object->ToVariant()->GetDefinition();
      if (definition && !board->FindVariantDef(definition->GetName())) {
        auto* added = new oVariantDef(board);
        added->SetName(definition->GetName());
        board->Add(added);
      }
    }
    element->Redraw(IdentityTransformation, nullptr);
    AddImplicitSupplyRefs(part, element);
  }
}

// Connects the pads of the part's power pins without a drawn net: from each gate's symbol to its
// pins of direction pdPwr, from the pin to its pads, and from the pad to a contact reference in
// the signal of that name. The element must already have its placed package, or nothing is
// connected.
void oProject::AddImplicitSupplyRefs(const oPart* part, oElement* element)
{
  oBoard* board = Board();
  oSheet* sheet = m_schematic->GetCurrentSheet();
  const oDevice* device = part->GetDevice();
  const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
  if (!board || !sheet || !set || !element->GetPlacedPackage())
    return;
  const SupplyList supplies(sheet);
  const oAny* owner = part->Parent();
  const oSchematicBase* container = owner ? owner->ToSchematicBase() : nullptr;
  const oModule* module = container ? container->ToModule() : nullptr;
  for (cObjectListIterator gates(const_cast<cObjectList&>(set->GetGates())); oAny* object = gates.Current();
       gates.Next()) {
    const oGate* gate = object->ToGate();
    const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
    if (!symbol)
      continue;
    for (const oPin* pin : symbol->GetPins()) {
      if (pin->GetDirection() != pdPwr)
        continue;
      // The supply list of the current sheet may map the pin's name to a net; if it has none, the
      // name itself becomes the signal's name, so a pin shown as VCC ends on the signal VCC.
      QString signalName = supplies.GetNetName(pin->GetDisplayName());
      if (signalName.isEmpty())
        signalName = pin->GetDisplayName();
      int netClass = container ? container->GetNetClass(signalName, 0) : 0;
      // Inside a module the net depends on the instance. The resolved entries are searched for the
      // path of this very element: with U1 on net A and U2 on net B, an element named U2 takes B
      // and its net class. A pin without a matching entry gets no reference, since its name within
      // the module would not tell the board's signal.
      if (module && module->GetTopSchematic()) {
        HierarchyNameList entries;
        module->ResolveNetThroughInstances(entries, signalName, part, netClass, nullptr, nullptr);
        bool resolved = false;
        for (const HierarchyNameEntry& path : entries)
          if (path.partName == element->GetName()) {
            signalName = path.netName;
            netClass = path.netClass;
            resolved = true;
            break;
          }
        if (!resolved)
          continue;
      }
      std::vector<oContact*> pads;
      int route = 0;
      if (!device->GetPadsOfPin(gate, pin, pads, route))
        continue;
      for (const oContact* pad : pads) {
        // The device's pads belong to the library package, while a reference needs the contact of
        // the package placed with this element, so it is looked up by name. A pad without a
        // counterpart is skipped.
        oContact* contact = element->GetPlacedPackage()->FindContact(pad->GetName());
        if (!contact)
          continue;
        // Looked up for each pad, so the second pad of a pin finds the signal that the first one
        // created. The net class is set on new signals only; an existing signal keeps its own.
        oSignal* signal = board->FindSignal(signalName);
        if (!signal) {
          signal = new oSignal(board);
          signal->SetName(signalName);
          signal->netClass = uint8_t(netClass);
          board->Add(signal);
        }
        auto* reference = new oContactRef(signal);
        reference->Set(element, contact, RouteTag(gate, pin, route));
        signal->Add(reference);
      }
    }
  }
}

// Names the pin only for route 1: gate A and pin VCC give "A.VCC". Any other route gives a null
// string.
QString oProject::RouteTag(const oAny* gate, const oPin* pin, int route)
{
  return route == 1 ? gate->GetName() + QLatin1Char('.') + pin->GetName() : QString();
}

// ---- back annotation ----

void oProject::RepeatElementAttribute(cProjectEvent& event)
{
  // The event carries the attribute's name in text1 and its value in text2. Only an attribute that
  // the part already knows is repeated; the test is for null, so one with an empty value still
  // takes the change.
  oSchematic* schematic = Schematic();
  oPart* part = schematic && event.object ? schematic->FindPart(event.object->GetName()) : nullptr;
  if (part && !part->GetAttribute(event.text1, false).isNull())
    part->SetAttribute(event.text1, event.text2);
}

void oProject::RepeatElementRemoval(cProjectEvent& event)
{
  // The part is found by the name of the element, which is still readable while the removal is
  // being announced. A part without a parent is left alone, since the deletion goes through the
  // parent.
  oSchematic* schematic = Schematic();
  oPart* part = schematic && event.object ? schematic->FindPart(event.object->GetName()) : nullptr;
  if (part && part->Parent())
    part->Parent()->DeleteChild(part);
}

void oProject::RepeatElementRename(cProjectEvent& event)
{
  // The part still bears the old name, text1, so it is looked up by that before it takes text2.
  oSchematic* schematic = Schematic();
  if (oPart* part = schematic ? schematic->FindPart(event.text1) : nullptr)
    part->ChangeName(event.text2);
}

void oProject::RepeatElementValue(cProjectEvent& event)
{
  // Here text1 is the element's name and text2 the new value, unlike the part's value event, where
  // text1 is the value.
  oSchematic* schematic = Schematic();
  if (oPart* part = schematic ? schematic->FindPart(event.text1) : nullptr)
    part->ChangeValue(event.text2);
}

void oProject::RepeatNameCollection(cProjectEvent& event)
{
  CollectPartnerNames(event);
}

// ---- forward annotation ----

void oProject::RepeatPartAttribute(cProjectEvent& event)
{
  // The event gives the attribute's name in text1, its value in text2 and, after a rename, its
  // former name in text3. The branches below differ in where the value comes from.
  oPart* part = event.object ? event.object->ToPart() : nullptr;
  oBoard* board = Board();
  if (!part || !board)
    return;
  const QString& name = event.text1;
  const auto update = [&](oElement* element, const QString& value) {
    // After a rename from A to B the element's attribute is still called A, so it is searched for
    // under A and then given name and value together. Without a rename a null name is passed along
    // with the value. An element that lacks the attribute gets it under the current name.
    const bool renamed = !event.text3.isEmpty() && event.text3 != name;
    if (oAttribute* attribute = element->FindAttribute(renamed ? event.text3 : name, false))
      attribute->SetNameAndValue(renamed ? name : QString(), value);
    else
      element->SetAttribute(name, value);
  };
  if (!part->GetOwnAttributes().contains(name)) {
    // The part's own value went: the device's value of the technology in effect on each
    // path shows again.
    const oDevice* device = part->GetDevice();
    for (const auto& found : ElementNames(part, QString(), nullptr)) {
      oElement* element = board->FindElement(found.first);
      if (!element || !device)
        continue;
      QString technology = found.second ? found.second->GetTechnology() : QString();
      // Only a null technology falls back to the part's; an entry with an empty technology name
      // has chosen that one and keeps it.
      if (technology.isNull())
        technology = part->GetTechnology();
      update(element, device->GetAttributeValue(technology, name, false));
    }
    return;
  }
  for (oElement* element : GetElementsOfPart(part))
    update(element, event.text2);
}

void oProject::RepeatAttributeTextRemoval(cProjectEvent& event)
{
  oPart* part = event.object ? event.object->ToPart() : nullptr;
  if (!part)
    return;
  for (oElement* element : GetElementsOfPart(part))
    if (oAttribute* attribute = element->FindAttribute(event.text1, false))
      RemoveAttributeText(element, attribute);
}

void oProject::RepeatPartRemoval(cProjectEvent& event)
{
  oPart* part = event.object ? event.object->ToPart() : nullptr;
  oBoard* board = Board();
  if (!part || !board)
    return;
  for (oElement* element : GetElementsOfPart(part)) {
    // Redrawn first, while the element is still on the board. The loop runs over a list collected
    // beforehand, so taking elements off does not disturb it.
    element->Redraw(IdentityTransformation, nullptr);
    board->RemoveChild(element);
  }
}

void oProject::RepeatPartRename(cProjectEvent& event)
{
  oBoard* board = Board();
  // Unlike its neighbours this handles the single element named in the event, which still bears
  // the old name in text1. When the event's object is a part, the part's present name wins over
  // text2.
  oElement* element = board ? board->FindElement(event.text1) : nullptr;
  if (!element)
    return;
  const oPart* part = event.object ? event.object->ToPart() : nullptr;
  element->ChangeName(part ? part->GetName() : event.text2);
}

void oProject::RepeatPartValue(cProjectEvent& event)
{
  oPart* part = event.object ? event.object->ToPart() : nullptr;
  oBoard* board = Board();
  if (!part || !board)
    return;
  // A path with a variant entry shows the entry's value, the others the value in text1: with text1
  // "10k" and one entry of "22k", that path's element gets 22k and the rest 10k.
  for (const auto& found : ElementNames(part, QString(), nullptr))
    if (oElement* element = board->FindElement(found.first))
      element->ChangeValue(found.second ? found.second->GetValue() : event.text1);
}

void oProject::RepeatPackage3dUrn(cProjectEvent& event)
{
  const oPart* part = event.object ? event.object->ToPart() : nullptr;
  // The old URN comes in text1; when it equals the part's present one, the elements are left
  // alone. They take the value from the part, not from the event.
  if (!part || part->GetOverridePackage3dUrn() == event.text1)
    return;
  for (oElement* element : GetElementsOfPart(part))
    element->SetOverridePackage3dUrn(part->GetOverridePackage3dUrn());
}

void oProject::RepeatPackageUrn(cProjectEvent& event)
{
  const oPart* part = event.object ? event.object->ToPart() : nullptr;
  // As with the 3D package, text1 is the old URN, and an unchanged one ends the work here.
  if (!part || part->GetOverridePackageUrn() == event.text1)
    return;
  for (oElement* element : GetElementsOfPart(part))
    element->SetOverridePackageUrn(part->GetOverridePackageUrn());
}

void oProject::RepeatLocallyModified(cProjectEvent& event)
{
  const oPart* part = event.object ? event.object->ToPart() : nullptr;
  // The old value comes as the flag, or as "1" or "0" from the part's own setter.
  const bool old = event.text1.isEmpty() ? event.flag != 0 : event.text1 == QLatin1String("1");
  // Compares old with present state: a text1 of "0" means false whatever the flag holds, and the
  // flag counts only when text1 is empty.
  if (!part || part->IsOverrideLocallyModified() == old)
    return;
  for (oElement* element : GetElementsOfPart(part))
    element->SetOverrideLocallyModified(part->IsOverrideLocallyModified());
}

void oProject::RepeatDeviceChange(cProjectEvent& event)
{
  oPart* part = event.object ? event.object->ToPart() : nullptr;
  oBoard* board = Board();
  if (!part || !board)
    return;
  // The part already has its new device; the event brings the old one in object2 and the old 3D
  // package in object3. Either may be missing, which then counts as a change from none.
  const oDevice* oldDevice = event.object2 ? event.object2->ToDevice() : nullptr;
  const oPackage3d* oldPackage3d = event.object3 ? event.object3->ToPackage3d() : nullptr;
  oDevice* device = part->GetDevice();
  for (oElement* element : GetElementsOfPart(part)) {
    if (part->GetPackage3d() != oldPackage3d) {
      oPackage3d* copy = part->GetPackage3d() ? part->GetPackage3d()->CopyIntoDrawing(board, nullptr) : nullptr;
      oPackage3d* previous = element->GetPackage3d();
      // The copy may be the very package the element already shows, in which case nothing is to be
      // exchanged.
      if (copy != previous) {
        element->SetPackage3d(copy);
        // Tested only after the element has its new package, otherwise the element itself would
        // count as a user. With two elements showing the old package, the first pass keeps it and
        // the second removes it.
        if (previous && previous->Parent() && !IsPackage3dUsed(board, previous))
          previous->Parent()->RemoveChild(previous);
      }
    }
    if (device != oldDevice && device && device->GetPackage()) {
      // Tells which old pad corresponds to which new one. Without an old device the map is empty.
      const QHash<QString, QString> padMap = oldDevice ? oldDevice->MapConnectsTo(device) : QHash<QString, QString>();
      // A wire dragged to a pad's new place may run across another pad of the new
      // package: it is taken out, and the user told how many.
      int ripped = 0;
      board->PlaceElementPackage(element, device->GetPackage(), padMap, true, &ripped);
      if (ripped == 1)
        ShowStatusMessage(TR("%1: 1 wire ended on a pad that changed and is an airwire now").arg(element->GetName()));
      else if (ripped > 1)
        ShowStatusMessage(
            TR("%1: %2 wires ended on pads that changed and are airwires now").arg(element->GetName()).arg(ripped));
    }
  }
  // RepeatPartValue uses text1 as the value of paths without an entry, so it has to be filled with
  // the part's value, which may differ with the new device.
  event.text1 = part->GetValue();
  RepeatPartValue(event);
}

void oProject::RepeatVariantEntry(cProjectEvent& event)
{
  // The event's object is the variant entry; the part is its parent.
  oAny* owner = event.object ? event.object->Parent() : nullptr;
  const oPart* part = owner ? owner->ToPart() : nullptr;
  oBoard* board = Board();
  if (!part || !board)
    return;
  // A part outside modules has one element under its own name, and the part's getters without an
  // argument give what it shows. Inside a module the value and populate state are asked for each
  // path with that path's entry.
  if (!part->GetModule()) {
    if (oElement* element = board->FindElement(part->GetName())) {
      element->ChangeValue(part->GetValue());
      element->ChangePopulate(part->GetPopulate());
    }
    return;
  }
  for (const auto& found : ElementNames(part, QString(), nullptr))
    if (oElement* element = board->FindElement(found.first)) {
      element->ChangeValue(part->GetValue(found.second));
      element->ChangePopulate(part->GetPopulate(found.second));
    }
}

namespace ProjectParts {

// A definition that the schematic root itself holds; those of modules stay off the board.
bool IsRootDefinition(const oAny* definition)
{
  // A null definition or one without a parent gives false, so callers may use the event's object
  // once this test has passed.
  const oAny* owner = definition ? definition->Parent() : nullptr;
  return owner && owner->ToSchematic();
}

} // namespace ProjectParts

void oProject::RepeatVariantDefAdded(cProjectEvent& event)
{
  oBoard* board = Board();
  // A definition of the same name already on the board is kept, so repeating the event adds no
  // duplicate.
  if (!board || !IsRootDefinition(event.object) || board->FindVariantDef(event.object->GetName()))
    return;
  auto* definition = new oVariantDef(board);
  definition->SetName(event.object->GetName());
  board->Add(definition);
}

void oProject::RepeatVariantDefOrder(cProjectEvent& event)
{
  Q_UNUSED(event);
  oBoard* board = Board();
  const oSchematic* schematic = Schematic();
  if (!board || !schematic)
    return;
  // Collects the names in the schematic's present order and has the board sort its definitions by
  // them; the event itself carries nothing that is needed.
  QStringList names;
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetVariantDefs())); oAny* definition = it.Current();
       it.Next())
    names << definition->GetName();
  board->ReorderVariantDefs(names);
}

void oProject::RepeatVariantDefRename(cProjectEvent& event)
{
  oBoard* board = Board();
  if (!board || !IsRootDefinition(event.object))
    return;
  // The board's definition still has the old name from text1, while the schematic's one already
  // bears the new name.
  if (oVariantDef* definition = board->FindVariantDef(event.text1))
    definition->ChangeName(event.object->GetName());
}

void oProject::RepeatVariantDefRemoval(cProjectEvent& event)
{
  oBoard* board = Board();
  // This relies on the definition still hanging in the schematic while its removal is announced:
  // once detached it would have no parent and the test would fail.
  if (!board || !IsRootDefinition(event.object))
    return;
  if (oVariantDef* definition = board->FindVariantDef(event.object->GetName()))
    board->RemoveChild(definition);
}

void oProject::AnnotatePartsAndElements(cProjectEvent& event)
{
  // The first four cases carry changes from the board to the schematic, the others from the
  // schematic to the board. Event types not listed are ignored.
  switch (event.type) {
  case peBoardAttributeChanged: RepeatElementAttribute(event); break;
  case peElementRemoving: RepeatElementRemoval(event); break;
  case peElementRenamed: RepeatElementRename(event); break;
  case peElementValueChanged: RepeatElementValue(event); break;
  // The empty name asks for the elements of all paths of the new part.
  case pePartInserted: CreateElementsForPart(event.object ? event.object->ToPart() : nullptr, QString(), nullptr); break;
  case pePartAttributeChanged: RepeatPartAttribute(event); break;
  case pePartAttributeDeleted: RepeatAttributeTextRemoval(event); break;
  case pePartRemoving: RepeatPartRemoval(event); break;
  case pePartRenamed: RepeatPartRename(event); break;
  case pePartValueChanged: RepeatPartValue(event); break;
  case pePartPackage3dOverrideChanged: RepeatPackage3dUrn(event); break;
  case pePartPackageOverrideChanged: RepeatPackageUrn(event); break;
  case pePartLocallyModifiedChanged: RepeatLocallyModified(event); break;
  case pePartDeviceChanged: RepeatDeviceChange(event); break;
  case peVariantChanged: RepeatVariantEntry(event); break;
  case peVariantDefInserted: RepeatVariantDefAdded(event); break;
  case peVariantDefsChanged: RepeatVariantDefOrder(event); break;
  case peVariantDefRenamed: RepeatVariantDefRename(event); break;
  case peVariantDefRemoving: RepeatVariantDefRemoval(event); break;
  default: break;
  }
}
