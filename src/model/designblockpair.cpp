/*
 * Matches a selection on a board or schematic with its counterpart in the partner drawing, so that
 * both halves of a Design Block hold the same parts and nets. CheckIndependence comes first: it
 * empties the shared lists, fills those of the side the user selected on and reports what keeps
 * the selection from standing alone. BuildPartnerGroup reads these lists, selects the
 * counterparts, fills the lists of the other side and adds the supply pins. After that,
 * CanDeselect and RestrictPartnerGroup use the lists to decide what the partner group must keep
 * and what it may not hold.
 */
#include "model/designblockpair.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_group.h"
#include "model/o_instan.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "settings.h"

#include <QPair>
#include <QSet>

#include <algorithm>

namespace DesignBlockPairing {

constexpr int32_t WholeArea = 640000000;
constexpr int ShownProblems = 10;

// Puts the entries of all child lists, in their order, into one vector, so that callers can use
// ordinary loops and pass over them more than once. The container must not be null.
std::vector<oAny*> ChildrenOf(oAny* container)
{
  std::vector<oAny*> children;
  for (cObjectList* list : container->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      children.push_back(child);
  return children;
}

bool IsSelected(const oAny* object)
{
  return object && object->HasFlags(ofSelected);
}

// The drawing is found through the object the group is linked to; a group without a link is
// treated like no group at all.
oDrawing* DrawingOf(const oGroup* group)
{
  return group && group->GetLinkedObject() ? group->GetLinkedObject()->GetOwnerDrawing() : nullptr;
}

oDrawing* PartnerOf(oDrawing* drawing)
{
  return drawing ? drawing->GetPartnerDrawing(nullptr) : nullptr;
}

// Finds the counterpart on the other side and casts it, as in PartnerAs(part, &oAny::ToElement).
// Null covers three cases alike: no object, no partner, or a partner of another type.
template <class T>
T* PartnerAs(oAny* object, T* (oAny::*cast)())
{
  oAny* partner = object ? object->FindPartnerObjects(nullptr, nullptr) : nullptr;
  return partner ? (partner->*cast)() : nullptr;
}

oSignal* SignalOf(const oAny* object)
{
  return object->Parent() ? object->Parent()->GetSignal() : nullptr;
}

// The contact references of the signal to the element of that name whose contact has
// one of the names.
std::vector<oContactRef*> ContactRefsTo(oSignal* signal, const QString& elementName, const QStringList& contacts)
{
  std::vector<oContactRef*> found;
  // The signal is searched once per pad name, so the result follows the order of the names. An
  // empty name list finds nothing.
  for (const QString& pad : contacts)
    for (oAny* child : ChildrenOf(signal)) {
      oContactRef* reference = child->ToContactRef();
      if (reference && reference->GetElement() && reference->GetContact() &&
          reference->GetElement()->GetName() == elementName && reference->GetContact()->GetName() == pad)
        found.push_back(reference);
    }
  return found;
}

// The names of the pads the part's device connects to the pin of the gate.
QStringList PadsOfPin(const oPart* part, const oGate* gate, const oAny* pin)
{
  // Without a device or a gate the list is empty, and callers then find no contact references for
  // the pin.
  const oDevice* device = part ? part->GetDevice() : nullptr;
  return device && gate ? device->GetPadNamesOfPin(gate, pin) : QStringList();
}

using tPinOfInstance = QPair<const oAny*, const oInstance*>;

// The pin and instance of the schematic that a pad of the element of that name stands for.
bool FindPinOfContact(const oSchematic* schematic, const QString& elementName, const QString& padName,
                      tPinOfInstance& result)
{
  // The first part of that name with a device decides. When its pad leads to no pin, or the gate
  // has no symbol or no instance, the answer is false and later parts are not tried.
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetParts())); oAny* entry = it.Current(); it.Next()) {
    const oPart* part = entry->ToPart();
    if (part->GetName() != elementName || !part->GetDevice())
      continue;
    QString gateName;
    const QString pinName = part->GetDevice()->FindPinOfPadName(padName, &gateName);
    const oDeviceSet* set = part->GetDeviceSet();
    const oGate* gate = set && !pinName.isNull() ? set->FindGate(gateName) : nullptr;
    const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
    const oInstance* instance = gate ? part->GetInstancesByGate().value(gate) : nullptr;
    if (!symbol || !instance)
      return false;
    // The result is written before the pin is known to exist, so it counts only when true is
    // returned.
    result = {symbol->FindPin(pinName), instance};
    return result.first != nullptr;
  }
  return false;
}

} // namespace DesignBlockPairing

using namespace DesignBlockPairing;

// Selects through the object's own area selection, with a square from -640000000 to 640000000 in
// both directions. Without a drawing no layer flags are passed.
uint32_t SelectWholeObject(oAny* object, oDrawing* drawing)
{
  const uint8_t* layers = drawing ? drawing->GetSettings().GetLayerInfo().flags : nullptr;
  uint32_t marks = object->SelectInPolygon(-WholeArea, WholeArea, -WholeArea, WholeArea, nullptr, layers, false);
  if (object->HasFlags(ofSelected))
    marks |= ofContainsSelected;
  // The owners up to the root get the same marks, with ofContainsSelected among them when the
  // object itself ended up selected.
  for (oAny* owner = object->Parent(); owner; owner = owner->Parent())
    owner->SetFlags(marks);
  return marks;
}

// Maps instance and pin to the name of the net, by walking nets, segments and pin references. If a
// pin is referenced twice, the name met last stays.
QHash<oInstance*, QHash<const oAny*, QString>> CollectSheetPinNets(oSheet* sheet)
{
  QHash<oInstance*, QHash<const oAny*, QString>> table;
  if (!sheet)
    return table;
  for (cObjectListIterator nets(sheet->GetNets()); oAny* net = nets.Current(); nets.Next())
    for (oAny* segment : ChildrenOf(net))
      for (oAny* child : ChildrenOf(segment))
        if (const oPinRef* reference = child->ToPinRef())
          table[reference->GetInstance()][reference->GetPin()] = net->GetName();
  return table;
}

// With the first group forgotten, CheckIndependence and BuildPartnerGroup answer false; with the
// partner group forgotten, the next build can make a new one.
void cDesignBlockPair::ForgetGroup(const oGroup* group)
{
  if (m_firstGroup == group)
    m_firstGroup = nullptr;
  if (m_partnerGroup == group)
    m_partnerGroup = nullptr;
}

// ---- The independence check ----

void cDesignBlockPair::TestSchematicSelection(QStringList& messages)
{
  // Parts and segments are listed once, however many of their members are selected: ten wires of
  // one segment give one entry.
  for (cGroupIterator it(*m_firstGroup); oAny* member = it.Current(); it.Next()) {
    if (oInstance* instance = member->ToInstance()) {
      if (instance->GetPart() && !m_parts.contains(instance->GetPart()))
        m_parts.append(instance->GetPart());
    } else if (oNet* net = member->GetNet()) {
      // Only a member directly below a segment counts; one with another kind of parent adds
      // nothing.
      oSegment* segment = member->Parent()->ToSegment();
      if (segment && !m_netSegments.ListOf(net).contains(segment))
        m_netSegments[net].append(segment);
    }
  }
  // A segment reached only through its pin references was not chosen by the user.
  for (oNet* net : QList<oNet*>(m_netSegments.Keys())) {
    // The outer loop runs over a copy of the keys, since a net left without segments is removed
    // from the table below.
    QList<oSegment*>& segments = m_netSegments[net];
    // Backwards, because removeAt moves the later entries down and a forward count would skip the
    // one behind.
    for (int i = segments.size() - 1; i >= 0; --i) {
      bool chosen = false;
      for (oAny* child : ChildrenOf(segments[i]))
        chosen = chosen || (!child->ToPinRef() && IsSelected(child));
      if (!chosen) {
        segments[i]->ClearFlags(ofAllSelection);
        segments.removeAt(i);
      }
    }
    if (segments.isEmpty())
      m_netSegments.Remove(net);
  }
  // A part drawn as several instances has to be selected whole. The break leaves it at one message
  // per part, even when three of its instances are missing.
  for (oPart* part : m_parts) {
    const QHash<const oAny*, oInstance*> instances = part->GetInstancesByGate();
    for (const oInstance* instance : instances)
      if (!IsSelected(instance)) {
        messages << TR("Not all instances of %1 are included in the selection.\n").arg(part->GetName());
        break;
      }
  }
  // Shared by all nets: an instance missing at three nets is named once, with the net met first.
  QSet<const oInstance*> reported;
  for (oNet* net : m_netSegments.Keys())
    for (oSegment* segment : m_netSegments.ListOf(net))
      for (oAny* child : ChildrenOf(segment)) {
        if (IsSelected(child))
          continue;
        // An unselected wire means that the selection cuts through the segment; one message is
        // enough, and the rest of the segment is passed over. Unselected pin references and
        // junctions are selected instead, so this check also completes the selection it tests.
        if (child->ToWire()) {
          messages << TR("A net segment of %1 is only partially included in the selection.\n").arg(net->GetName());
          break;
        }
        if (const oPinRef* reference = child->ToPinRef()) {
          child->SetFlags(ofSelected);
          const oInstance* instance = reference->GetInstance();
          if (instance && !IsSelected(instance) && !reported.contains(instance)) {
            reported.insert(instance);
            messages << TR("Instance %1 connected to net %2 is not included in the selection.\n")
                          .arg(instance->GetName(), net->GetName());
          }
        } else if (child->ToJunction()) {
          child->SetFlags(ofSelected);
        }
      }
}

void cDesignBlockPair::TestBoardSelection(QStringList& messages)
{
  // Elements, and contact references by their signal, are collected without duplicates. Wires and
  // other members take no part in this check.
  for (cGroupIterator it(*m_firstGroup); oAny* member = it.Current(); it.Next()) {
    if (oElement* element = member->ToElement()) {
      if (!m_elements.contains(element))
        m_elements.append(element);
    } else if (oContactRef* reference = member->ToContactRef()) {
      if (oSignal* signal = SignalOf(member))
        if (!m_signalContacts.ListOf(signal).contains(reference))
          m_signalContacts[signal].append(reference);
    }
  }
  oDrawing* partner = PartnerOf(DrawingOf(m_firstGroup));
  const oSheet* sheet = partner ? partner->GetCurrentSheet() : nullptr;
  const oSchematic* schematic = partner ? partner->GetSchematic() : nullptr;
  QString names;
  for (oElement* element : m_elements) {
    const oPart* part = PartnerAs(element, &oAny::ToPart);
    if (!part)
      continue;
    for (const oInstance* instance : part->GetInstancesByGate())
      if (instance->GetSheet() != sheet) {
        // The break names a part by one instance only: with gate A on the current sheet and B and
        // C on others, just one of B and C is listed.
        names += QStringLiteral("  ") + instance->GetName();
        break;
      }
  }
  for (oSignal* signal : m_signalContacts.Keys()) {
    // A signal whose net is on the current sheet passes, even if other sheets have the net too. It
    // is listed only when the current sheet lacks the net and another one has it.
    if (schematic && !(sheet && sheet->FindNet(signal->GetName())))
      for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetSheets())); oAny* other = it.Current();
           it.Next())
        if (other->ToSheet()->FindNet(signal->GetName())) {
          names += QStringLiteral("  ") + signal->GetName();
          break;
        }
    for (const oContactRef* reference : m_signalContacts.ListOf(signal))
      if (reference->GetElement() && !IsSelected(reference->GetElement()))
        messages << TR("Element %1 connected to signal %2 is not included in the group.\n")
                      .arg(reference->GetElement()->GetName(), signal->GetName());
  }
  // The names make up one message, however many there are, so they take a single place among the
  // problems shown.
  if (!names.isEmpty())
    messages << TR("Some corresponding schematic objects of current selection are not on current sheet or present on "
                   "multiple sheets:\n") +
                  names + QStringLiteral("\n\n");
}

// Answers true only when no problem was found. Without a group or drawing it answers false
// silently; in the other cases false comes after the error has been shown.
bool cDesignBlockPair::CheckIndependence()
{
  // The build methods append to these lists, so what an earlier run left has to go first. Clearing
  // the built flag also lifts the limits of CanDeselect and RestrictPartnerGroup until the next
  // build.
  m_parts.clear();
  m_elements.clear();
  m_netSegments.Clear();
  m_signalContacts.Clear();
  m_partnerBuilt = false;
  oDrawing* drawing = DrawingOf(m_firstGroup);
  if (!drawing)
    return false;
  QStringList messages;
  const oAny* root = drawing->GetRootObject();
  if (root && root->ToSchematic())
    TestSchematicSelection(messages);
  else
    TestBoardSelection(messages);
  if (messages.isEmpty())
    return true;
  QString text = TR("The selection doesn't form an independent Design Block!\n\n");
  // Of 13 messages the first 10 are shown, and "..." stands for the other three.
  for (int i = 0; i < messages.size() && i < ShownProblems; ++i)
    text += messages[i];
  if (messages.size() > ShownProblems)
    text += QStringLiteral("...\n");
  text += TR("\nAdd or remove objects from selection or restart!");
  ShowError(text);
  return false;
}

// ---- The partner group ----

void cDesignBlockPair::BuildBoardSide(oDrawing* board)
{
  // The check filled m_parts and left m_elements empty in this direction, so the elements found
  // are simply appended. A part without an element is passed over.
  for (oPart* part : m_parts)
    if (oElement* element = PartnerAs(part, &oAny::ToElement)) {
      SelectWholeObject(element, board);
      m_elements.append(element);
    }
  // Follows each pin reference to the board: the device turns the pin into pad names, the part
  // leads to its element, and the signal is searched for contact references to those pads. A pin
  // connected to three pads thus brings in the references to all three.
  for (oNet* net : m_netSegments.Keys()) {
    oSignal* signal = PartnerAs(net, &oAny::ToSignal);
    if (!signal)
      continue;
    for (oSegment* segment : m_netSegments.ListOf(net))
      for (oAny* child : ChildrenOf(segment)) {
        const oPinRef* reference = child->ToPinRef();
        const oInstance* instance = reference ? reference->GetInstance() : nullptr;
        if (!instance)
          continue;
        const oGate* gate = instance->GetGate() ? instance->GetGate()->ToGate() : nullptr;
        const QStringList pads = PadsOfPin(instance->GetPart(), gate, reference->GetPin());
        oElement* element = pads.isEmpty() ? nullptr : PartnerAs(instance->GetPart(), &oAny::ToElement);
        if (!element)
          continue;
        for (oContactRef* contact : ContactRefsTo(signal, element->GetName(), pads)) {
          SelectWholeObject(contact, board);
          m_signalContacts[signal].append(contact);
        }
      }
  }
}

void cDesignBlockPair::BuildSchematicSide(oDrawing* schematic)
{
  // One element may stand for several instances: all of them are selected, while the part is
  // recorded once.
  for (oElement* element : m_elements)
    if (oPart* part = PartnerAs(element, &oAny::ToPart)) {
      SelectWholeObject(part, schematic);
      for (oInstance* instance : part->GetInstancesByGate())
        SelectWholeObject(instance, schematic);
      m_parts.append(part);
    }
  const oSchematic* root = schematic->GetSchematic();
  for (oSignal* signal : m_signalContacts.Keys()) {
    oNet* net = PartnerAs(signal, &oAny::ToNet);
    if (!net || !root)
      continue;
    // The pins that the signal's listed contacts stand for. Each is kept together with its
    // instance, since instances can share a symbol and the pin alone would not tell them apart.
    QSet<tPinOfInstance> pins;
    for (const oContactRef* reference : m_signalContacts.ListOf(signal)) {
      tPinOfInstance pin;
      if (reference->GetElement() && reference->GetContact() &&
          FindPinOfContact(root, reference->GetElement()->GetName(), reference->GetContact()->GetName(), pin))
        pins.insert(pin);
    }
    for (oAny* entry : ChildrenOf(net)) {
      oSegment* segment = entry->ToSegment();
      if (!segment)
        continue;
      const std::vector<oAny*> children = ChildrenOf(segment);
      // Only a segment with at least one of these pins belongs to the block; another segment of
      // the same net stays out.
      const bool reached = std::any_of(children.begin(), children.end(), [&](const oAny* child) {
        const oPinRef* reference = child->ToPinRef();
        return reference && pins.contains({reference->GetPin(), reference->GetInstance()});
      });
      if (!reached)
        continue;
      // Everything else in the segment is selected, but a reference to a pin outside the set is
      // left alone, since its contact was not among those listed from the board.
      for (oAny* child : children) {
        const oPinRef* reference = child->ToPinRef();
        if (!reference || pins.contains({reference->GetPin(), reference->GetInstance()}))
          SelectWholeObject(child, schematic);
      }
      m_netSegments[net].append(segment);
    }
  }
}

// Adds the contacts of supply pins, which may have no pin reference in the recorded segments and
// would then be missing. It has to run after the two build methods, because m_parts is filled by
// BuildSchematicSide when the user selected on the board.
void cDesignBlockPair::AddSupplyPins(oDrawing* drawing, oDrawing* partner)
{
  // The user may have started on either side, so the board and the sheet are each taken from
  // whichever drawing of the pair has one.
  oDrawing* boardDrawing = drawing->GetBoard() ? drawing : partner;
  const oBoard* board = boardDrawing->GetBoard();
  oSheet* sheet = drawing->GetCurrentSheet() ? drawing->GetCurrentSheet() : partner->GetCurrentSheet();
  const QHash<oInstance*, QHash<const oAny*, QString>> nets = CollectSheetPinNets(sheet);
  for (oPart* part : m_parts) {
    oElement* element = PartnerAs(part, &oAny::ToElement);
    const oDeviceSet* set = part->GetDeviceSet();
    if (!element || !set)
      continue;
    const QHash<const oAny*, oInstance*> instances = part->GetInstancesByGate();
    for (cObjectListIterator gates(const_cast<cObjectList&>(set->GetGates())); oAny* entry = gates.Current();
         gates.Next()) {
      const oGate* gate = entry->ToGate();
      if (!gate->GetSymbol())
        continue;
      // A gate not found on this sheet gets an empty map, and its pins then go by their display
      // names.
      const QHash<const oAny*, QString> pinNets = nets.value(instances.value(gate));
      for (const oPin* pin : gate->GetSymbol()->GetPins()) {
        if (pin->GetDirection() != pdPwr)
          continue;
        // A supply pin displayed as GND but joined to net AGND on the sheet looks for the signal
        // AGND; when it is not joined to any net there, it looks for GND.
        const QString name = pinNets.contains(pin) ? pinNets.value(pin) : pin->GetDisplayName();
        oSignal* signal = board->FindSignal(name);
        if (!signal)
          continue;
        for (oContactRef* contact : ContactRefsTo(signal, element->GetName(), PadsOfPin(part, gate, pin))) {
          SelectWholeObject(contact, boardDrawing);
          m_signalContacts[signal].append(contact);
        }
      }
    }
  }
}

// Relies on a CheckIndependence run just before. A second build without one would append the same
// objects to the lists again.
bool cDesignBlockPair::BuildPartnerGroup()
{
  oDrawing* drawing = DrawingOf(m_firstGroup);
  oDrawing* partner = PartnerOf(drawing);
  if (!partner)
    return false;
  // A partner group that is already there is kept; a new one needs a current object in the partner
  // drawing to be linked to.
  if (!m_partnerGroup && partner->GetCurrentObject()) {
    m_partnerGroup = new oGroup(partner->GetCurrentObject(), true);
    m_partnerGroup->SetDesignBlockPair(this);
    partner->SetGroup(m_partnerGroup);
  }
  if (partner->GetBoard())
    BuildBoardSide(partner);
  else
    BuildSchematicSide(partner);
  AddSupplyPins(drawing, partner);
  // Set last: until then CanDeselect permits everything and RestrictPartnerGroup does nothing, so
  // neither acts on lists that are half filled.
  m_partnerBuilt = true;
  return true;
}

// ---- Editing the partner group ----

bool cDesignBlockPair::CanDeselect(const oAny* object) const
{
  if (!m_partnerBuilt || !object)
    return true;
  oDrawing* drawing = DrawingOf(m_partnerGroup);
  if (drawing && drawing->GetBoard()) {
    if (const oElement* element = object->ToElement())
      return !m_elements.contains(const_cast<oElement*>(element));
    if (object->ToBoard())
      return false;
    if (const oSignal* signal = object->ToSignal())
      return !m_signalContacts.Contains(signal);
    // A contact reference that belongs to a signal is bound whether or not it is listed; what is
    // left over, such as a wire, may be deselected.
    return !(object->ToContactRef() && SignalOf(object));
  }
  if (const oInstance* instance = object->ToInstance())
    return !m_parts.contains(instance->GetPart());
  if (object->ToSheet())
    return false;
  // Here the net's having a partner signal binds the object, not the recorded segments, so objects
  // of a net known only to the schematic may be dropped.
  oNet* net = object->GetNet();
  return !(net && net->FindPartnerObjects(nullptr, nullptr));
}

// Takes out of the partner group what has a counterpart that the first group does not hold.
// Objects without a counterpart stay, since they concern only this side; the board or sheet itself
// is taken out in any case.
void cDesignBlockPair::RestrictPartnerGroup()
{
  if (!m_partnerBuilt || !m_firstGroup || !m_partnerGroup)
    return;
  oDrawing* drawing = DrawingOf(m_partnerGroup);
  const bool board = drawing && drawing->GetBoard();
  for (cGroupIterator it(*m_partnerGroup); oAny* member = it.Current(); it.Next()) {
    if (board) {
      if (oElement* element = member->ToElement()) {
        if (!m_elements.contains(element) && PartnerAs(element, &oAny::ToPart))
          element->ClearFlags(ofAllSelection);
      } else if (member->ToBoard()) {
        member->ClearFlags(ofSelected);
      } else if (oSignal* signal = member->ToSignal()) {
        // The signal itself loses its mark even when it is listed, because its members are judged
        // one by one below.
        if (PartnerAs(signal, &oAny::ToNet))
          member->ClearFlags(ofSelected);
      } else if (oSignal* owner = SignalOf(member)) {
        // Members of a signal without a partner net stay. With a partner net, all go if the signal
        // is not listed; if it is, only contact references missing from its list go, and its wires
        // stay.
        if (!PartnerAs(owner, &oAny::ToNet))
          continue;
        if (!m_signalContacts.Contains(owner))
          member->ClearFlags(ofSelected);
        else if (oContactRef* reference = member->ToContactRef())
          if (!m_signalContacts.ListOf(owner).contains(reference))
            member->ClearFlags(ofSelected);
      }
      continue;
    }
    if (const oInstance* instance = member->ToInstance()) {
      oPart* part = instance->GetPart();
      if (part && PartnerAs(part, &oAny::ToElement) && !m_parts.contains(part))
        member->ClearFlags(ofSelected);
    } else if (member->ToSheet()) {
      member->ClearFlags(ofSelected);
    } else if (oNet* net = member->GetNet()) {
      // The test is by net, not by segment: members of a listed net stay even when their own
      // segment was not recorded.
      if (PartnerAs(net, &oAny::ToSignal) && !m_netSegments.Contains(net))
        member->ClearFlags(ofSelected);
    }
  }
}
