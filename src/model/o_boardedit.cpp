// Board editing: deleting children with the checks that keep a board and its schematic
// in step, finding objects by name, the SHOW summary, and moving objects between signals.
#include "model/o_board.h"

#include "checks/o_projec.h"
#include "checks/supplylist.h"
#include "commands/cutpaste.h"
#include "geometry/nametable.h"
#include "settings.h"
#include "u_ctrl/commandtext.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_attribute.h"
#include "model/o_boardgroup.h"
#include "model/o_boardshape.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_package3d.h"
#include "model/o_instan.h"
#include "model/o_net.h"
#include "model/o_pinref.h"
#include "model/o_polygo.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_pin.h"
#include "model/o_gate.h"
#include "model/o_symbol.h"
#include "model/o_device.h"
#include "model/o_variant.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_signal.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"

#include <QRegularExpression>

#include <algorithm>

namespace BoardEditing {

// The schematic of the board's project, null for a board on its own.
oSchematicBase* PartnerSchematic(const oBoard* board)
{
  // The const_cast is there because GetPartnerDrawing is called on a non-const board. A missing
  // partner, a partner without a root object and a root that is no schematic end in the same null,
  // so callers need one test.
  oDrawing* partner = const_cast<oBoard*>(board)->GetPartnerDrawing(nullptr);
  oAny* root = partner ? partner->GetRootObject() : nullptr;
  return root ? root->ToSchematicBase() : nullptr;
}

QString BackAnnotationRefusal()
{
  return TR("Can't backannotate this operation.\nPlease do this in the schematic!");
}

} // namespace BoardEditing

// Returns without deleting when a check refuses: -1 after the error for an element, or the group's
// own answer when ConfirmDeletion gives anything but 1. Otherwise the result is that of
// oEditable::DeleteChild.
int oBoard::DeleteChild(oAny* child, int single, bool wholePart)
{
  if (const oElement* element = child->ToElement()) {
    // A part that only a module instance shows can't lose its element from here.
    const oSchematicBase* schematic = BoardEditing::PartnerSchematic(this);
    // The plain name is tried first: a part found that way belongs to the schematic itself. Only
    // when that fails and the hierarchical name succeeds does the element come from a module
    // instance.
    const bool moduleOnly = schematic && !schematic->FindPart(element->GetName()) &&
                            schematic->FindPartByHierarchicalName(element->GetName());
    // An element with no contact references may still go while a partner drawing exists, as no
    // signal loses a pad by it. A board without a partner skips both tests.
    if (GetPartnerDrawing(nullptr) && (element->HasContactRefs() || moduleOnly)) {
      ShowError(BoardEditing::BackAnnotationRefusal());
      return -1;
    }
  } else if (oBoardGroup* group = child->ToBoardGroup()) {
    if (const int answer = group->ConfirmDeletion(); answer != 1)
      return answer;
  }
  // Done before the base class deletes the child, because the layer tests need the child to exist
  // still. An outline kept past this point could describe an object that is gone.
  if (m_boardShape && (child->IsOnLayer(20) || child->IsOnLayer(46)))
    m_boardShape->Invalidate();
  return oEditable::DeleteChild(child, single, wholePart);
}

// Tries an element name, then a group name, then the form element>attribute. On failure the result
// is null and message says why; on success message is left as it was.
oAny* oBoard::FindObjectByName(const QString& name, QString& message)
{
  if (oElement* element = FindElement(name))
    return element;
  if (oBoardGroup* group = FindGroup(name)) {
    // A group that can't be selected ends the search here, so the caller gets this message and not
    // the one about an unknown element.
    if (group->IsSelectable())
      return group;
    message = TR("Non-selectable group: %1").arg(name);
    return nullptr;
  }
  const int sign = name.indexOf(QLatin1Char('>'));
  // The sign must have at least one character before it. For "U1>VALUE" it is at 2, which gives
  // element "U1" and attribute "VALUE"; ">VALUE" gives 0 and falls through to the unknown element
  // message, as does a name whose element part isn't found.
  if (sign > 0)
    if (oElement* element = FindElement(name.left(sign))) {
      const QString attributeName = name.mid(sign + 1);
      oAttribute* attribute = element->FindAttribute(attributeName, false);
      if (!attribute) {
        message = TR("Element '%1' has no attribute or accessible placeholder '%2'").arg(element->GetName(), attributeName);
        return nullptr;
      }
      // An attribute that exists but isn't displayed gets its own message, so that it isn't taken
      // for a missing one.
      if (attribute->GetDisplay() == adOff) {
        message = TR("Attribute '%1' of element '%2' is not visible").arg(attributeName, element->GetName());
        return nullptr;
      }
      return attribute;
    }
  message = TR("Unknown element: %1").arg(name);
  return nullptr;
}

// Matches signals, elements and groups against a wildcard pattern and returns the summary text.
// Each match is also added to container when one is given. The result is empty when nothing
// matches.
QString oBoard::FindObjectsByPattern(const QString& pattern, oContainer* container)
{
  // The converted wildcard is anchored, so it must cover the whole name: "R*" finds "R1" and "r20"
  // but not "TR1".
  const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
  bool several = false;
  const auto describe = [&](const cObjectList& list, const QString& summary) {
    QString text;
    QStringList names;
    for (oAny* object : Entries(list)) {
      if (!expression.match(object->GetName()).hasMatch())
        continue;
      if (container)
        container->Add(object);
      // The info text is taken from the first match only. It stays the answer for a list with a
      // single match and is replaced by the counted summary from the second match on.
      if (names.isEmpty())
        text = object->GetInfoText();
      names << object->GetName();
    }
    if (names.size() > 1) {
      several = true;
      // Plain string order, so "R10" comes before "R2". Sorting before the shortening makes the
      // names shown independent of the order in the list.
      std::sort(names.begin(), names.end());
      text = summary.arg(names.size()).arg(FormatStringListShort(names, 5));
    }
    return text;
  };
  QStringList texts;
  for (const QString& text : {describe(m_signals, TR("Signals: %1 (%2)")), describe(m_elements, TR("Elements: %1 (%2)")),
                              describe(m_groups, TR("Persistent groups: %1 (%2)"))})
    if (!text.isEmpty())
      texts << text;
  const QString joined = texts.join(QStringLiteral(" / "));
  // The pattern is put in front when at least one list had several matches. One signal and one
  // element that match give two texts joined by " / " without it. The joined text is appended
  // after arg() has run, so a "%1" inside an object's name isn't replaced.
  return several ? QStringLiteral("%1: ").arg(pattern) + joined : joined;
}

// Moves one object to the named signal, which is created when the board has none of that name.
// Copper connected to the object is not followed; MovePadsToSignal does that for pads.
void oBoard::MoveToSignal(oAny* object, const QString& signalName)
{
  if (!object)
    return;
  const oSignal* current = object->Parent() ? object->Parent()->ToSignal() : nullptr;
  oSignal* target = FindSignal(signalName);
  if (!target) {
    target = new oSignal();
    target->SetName(signalName);
    const cDrawingSettings* settings = GetDrawingSettings();
    // A new signal takes the net class of the signal the object leaves, then that of the drawing
    // settings, then 0.
    target->netClass = uint8_t(current ? current->netClass : settings ? settings->netClass : 0);
    Add(target);
  }
  if (current == target)
    return;
  oPolygon* polygon = object->ToPolygon();
  // Read before the move, as the state to be restored is the one the polygon had in its old
  // signal.
  const bool poured = polygon && polygon->IsCalculated();
  oAny::MoveTo(object, target, false);
  // A poured polygon now belongs to other copper: it is poured again in its new signal.
  if (poured) {
    polygon->Recalculate();
    polygon->Redraw(IdentityTransformation, nullptr);
  }
}

// Libraries and variant definitions are cleared here, down through their contents, before the base
// class clears its own part.
void oBoard::ClearMarks()
{
  for (oAny* library : Entries(m_libraries))
    library->ClearFlagsRecursive(ofAllSelection);
  for (oAny* definition : Entries(m_variantDefs))
    definition->ClearFlagsRecursive(ofAllSelection);
  oEditable::ClearMarks();
}

// Gives the library found by the reference another name, so that its old one becomes free. Returns
// false when there is no such library.
bool oBoard::RenameLibraryAside(const cLibraryRef& reference)
{
  oLibrary* library = FindLibrary(reference);
  if (!library)
    return false;
  // Compares without regard to case, so "Parts" and "PARTS" count as the same name. The library to
  // be renamed is among those compared.
  const auto taken = [this](const QString& name) {
    for (oAny* entry : Entries(m_libraries))
      if (GetNamePair(entry->ToLibrary()).GetName().compare(name, Qt::CaseInsensitive) == 0)
        return true;
    return false;
  };
  QString name = MakeUniqueNameSuffix(GetNamePair(library).GetName());
  // A library known by its URN need not differ by name from the others.
  while (reference.GetUrn().isEmpty() && taken(name))
    name = MakeUniqueNameSuffix(name);
  library->ChangeName(name);
  return true;
}

// ---- Moving pads between signals ----

namespace BoardEditing {

// Where copper of the signal lies, with the layers it covers there.
class cPointSet
{
public:
  // A point may be held more than once with different spans. That is how a via carries a
  // connection to further layers at the same place.
  void Append(tPoint point, cViaSpan span) { m_points.push_back({point, span}); }
  bool Contains(tPoint point, cViaSpan span) const
  {
    // Coordinates must be equal to the unit; copper that merely overlaps does not count as joined.
    // The layers must overlap too, so a wire on layer 1 does not touch one on layer 16 at the same
    // point unless a via or a through pad was recorded there.
    for (auto it = m_points.rbegin(); it != m_points.rend(); ++it)
      if (it->first == point && ViaSpanOverlap(it->second, span) != 0)
        return true;
    return false;
  }

private:
  std::vector<std::pair<tPoint, cViaSpan>> m_points;
};

// Set on copper whose fate is settled, so that later passes skip it. ClassifyPass takes it off
// again where the answer is still open.
constexpr uint32_t VisitedMark = 0x1000;
// The object leaves the source signal: it goes to the target, or is deleted when there is no
// target or RemoveMark is set too.
constexpr uint32_t MoveMark = 0x100;
// Set together with MoveMark on copper that joins both sides. It can belong to neither signal
// without a short, so it is deleted.
constexpr uint32_t RemoveMark = 0x4000;

// Clears the bits on the signal and its direct children. MovePadsToSignal needs this before the
// passes, because a mark left over from elsewhere would make ClassifyPass skip the object.
void ClearSignalFlags(oSignal* signal, uint32_t bits)
{
  signal->ClearFlags(bits);
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    child->ClearFlags(bits);
}

// One pass over the copper of the source: what touches staying copper stays, what
// touches moving copper moves, and what joins both is cut. Whether anything changed.
bool ClassifyPass(oSignal* source, bool moving, cPointSet& staying, cPointSet& movingPoints)
{
  // Turns true only when a point was added to one of the sets, as only that can alter the answer
  // for other copper. Copper with both ends decided adds no point and needs no further pass.
  bool changed = false;
  for (cObjectListIterator it(const_cast<cObjectList&>(source->GetChildren())); oAny* child = it.Current(); it.Next()) {
    if (child->HasFlags(VisitedMark))
      continue;
    tPoint a, b;
    cViaSpan span;
    if (const oWire* wire = child->ToWire()) {
      // Wires outside layers 1 to 16, airwires among them, carry no copper connection and are left
      // unmarked. Polygons and other children are passed over further down.
      if (wire->layer < 1 || wire->layer > 16)
        continue;
      a = wire->OneEnd();
      b = wire->OtherEnd();
      // Spans count layers from 0, so layer 1 becomes 0 and layer 16 becomes 15.
      span = MakeViaSpan(wire->layer - 1, wire->layer - 1);
    } else if (const oVia* via = child->ToVia()) {
      via->GetCenter(a.x, a.y);
      b = a;
      span = via->GetSpan();
    } else {
      continue;
    }
    enum { Open, Stays, Moves };
    const auto state = [&](tPoint p) {
      // Staying copper is asked first and wins where both sets hold the point.
      return staying.Contains(p, span) ? Stays : movingPoints.Contains(p, span) ? Moves : Open;
    };
    const int first = state(a);
    int second;
    // With a single point the second state can't just repeat the first, or a via would count as
    // two ends. It says whether moving copper meets the same point as staying copper: a via with a
    // staying pad on layer 1 and a moving wire end on layer 16 gives Stays and Moves, and is cut.
    if (a == b)
      second = first == Stays ? (movingPoints.Contains(b, span) ? Moves : Open) : Open;
    else
      second = state(b);
    child->SetFlags(VisitedMark);
    const int stays = (first == Stays) + (second == Stays);
    const int moves = (first == Moves) + (second == Moves);
    // Both ends lie on staying copper: the object stays unmarked apart from VisitedMark, and no
    // new point arises.
    if (stays == 2) {
    } else if (moves == 2) {
      child->SetFlags(MoveMark);
    } else if (stays == 1 && moves == 1) {
      child->SetFlags(MoveMark | RemoveMark);
    } else if (stays == 1) {
      // The connection spreads to the open end. For a via that is the same point with the via's
      // whole span, so that a wire on another of its layers is reached in turn.
      staying.Append(first == Open ? a : b, span);
      changed = true;
    } else if (moves == 1) {
      // Before the moving phase an object that touches moving copper alone is left open, since
      // staying copper may yet reach its other end.
      if (moving) {
        child->SetFlags(MoveMark);
        movingPoints.Append(first == Open ? a : b, span);
        changed = true;
      } else {
        child->ClearFlags(VisitedMark);
      }
    } else {
      child->ClearFlags(VisitedMark);
    }
  }
  return changed;
}

} // namespace BoardEditing

// Takes the listed pads out of the source signal, into the target or, with a null target name,
// into no signal. The copper is then split by what it touches. Returns whether a listed pad was
// found in the source; the net class matters only for a target created here.
bool oBoard::MovePadsToSignal(const QMultiHash<oElement*, QString>& contacts, const QString& sourceName,
                              const QString& targetName, int netClass)
{
  using namespace BoardEditing;
  oSignal* target = nullptr;
  if (!targetName.isNull()) {
    target = FindSignal(targetName);
    if (!target) {
      target = new oSignal();
      target->SetName(targetName);
      target->netClass = uint8_t(netClass);
      Add(target);
    }
  }
  oSignal* source = FindSignal(sourceName);
  if (!source)
    return false;
  bool moved = false;
  cPointSet staying, moving;
  for (oAny* child : Entries(source->GetChildren())) {
    oContactRef* reference = child->ToContactRef();
    const oContact* contact = reference ? reference->GetContact() : nullptr;
    if (!contact)
      continue;
    const int layer = reference->GetLayer();
    // Layer 17 stands for a pad through the whole board and gets the full span; any other contact
    // covers just its own layer.
    const cViaSpan span = layer == 17 ? ThroughViaSpan : MakeViaSpan(layer - 1, layer - 1);
    tPoint position;
    contact->GetCenter(position.x, position.y);
    // Both sets start from the pads: those that go seed the moving side, the rest seed the staying
    // side. The positions are recorded before the copper is looked at, because ClassifyPass grows
    // outward from them.
    if (contacts.values(reference->GetElement()).contains(contact->GetName())) {
      moving.Append(position, span);
      if (target)
        oAny::MoveTo(reference, target, true);
      else
        source->RemoveChild(reference, true);
      moved = true;
    } else {
      staying.Append(position, span);
    }
  }
  // While the schematic deletes a whole part its pads only leave: the copper is the
  // schematic's deletion's affair.
  if (!PartDeletionInProgress && !source->Empty()) {
    ClearSignalFlags(source, VisitedMark | MoveMark | RemoveMark);
    bool movingMode = false;
    // Passes repeat until one adds no point, first for staying copper, then for moving copper.
    // Take a staying pad at (0,0), a moving pad at (10,0) and wires (0,0)-(5,0) and (5,0)-(10,0).
    // The first wire stays and adds (5,0); the second then has one end on each side and is cut.
    // Each pass that adds a point also settles an object, so the loop ends.
    for (;;) {
      if (ClassifyPass(source, movingMode, staying, moving))
        continue;
      if (movingMode)
        break;
      movingMode = true;
    }
    ClearSignalFlags(source, VisitedMark);
    for (oAny* child : Entries(source->GetChildren())) {
      if (!child->HasFlags(MoveMark))
        continue;
      // Cleared before the move, so that the mark doesn't go along into the target signal.
      child->ClearFlags(MoveMark);
      if (!target || child->HasFlags(RemoveMark)) {
        child->ClearFlags(RemoveMark);
        child->Redraw(IdentityTransformation, nullptr);
        source->RemoveChild(child, true);
      } else {
        oAny::MoveTo(child, target, true);
      }
    }
    ClearSignalFlags(source, RemoveMark);
  }
  // A source that has lost its last pad and its copper is removed from the board; one with
  // anything left in it stays.
  if (source->Empty())
    RemoveChild(source);
  return moved;
}

// ---- Swapping contacts ----

void oBoard::MoveSignalEnds(oSignal* signal, tPoint from, int fromLayer, tPoint to, int toLayer)
{
  if (!signal || from == to)
    return;
  cLayerSet layers;
  // Layers 0 and 17 mean a contact that reaches layers 1 to 16; any other value means just that
  // layer. Layer 19 is added in both cases, so airwires follow the contact too.
  if (fromLayer == 0 || fromLayer == 17)
    layers.InsertRange(1, 16);
  else
    layers.Insert(fromLayer);
  layers.Insert(19);
  std::vector<oWire*> moved;
  for (oAny* child : Entries(signal->GetChildren())) {
    if (oWire* wire = child->ToWire()) {
      if (!layers.Contains(wire->layer))
        continue;
      const bool first = wire->OneEnd() == from, second = wire->OtherEnd() == from;
      if (!first && !second)
        continue;
      // Each end is tested and moved on its own; a wire with both ends at the old point has both
      // moved.
      ModifyObjectUndoable(wire, [wire, first, second, to] {
        if (first)
          wire->MoveEnd(false, to, true);
        if (second)
          wire->MoveEnd(true, to, true);
      });
      moved.push_back(wire);
    } else if (oVia* via = child->ToVia()) {
      int32_t x, y;
      via->GetCenter(x, y);
      if (x == from.x && y == from.y)
        ModifyObjectUndoable(via, [via, to] { via->SetCenter(to.x, to.y); });
    }
  }
  // A wire that reaches a contact on another layer now is only an airwire.
  if (toLayer != 0 && toLayer != fromLayer)
    for (oWire* wire : moved)
      if (wire->layer != toLayer && wire->layer != 19 && !(toLayer == 17 && wire->layer >= 1 && wire->layer <= 16) &&
          !wire->IsLocked())
        wire->MakeAirwire();
}

// Exchanges the signals of two contacts, which may lie on different elements. A contact without a
// signal is allowed: the other's signal then passes to it. With neither in a signal nothing
// happens and no event is sent.
void oBoard::SwapContacts(oElement* elementA, oContact* contactA, oElement* elementB, oContact* contactB)
{
  if (!elementA || !contactA || !elementB || !contactB)
    return;
  oContactRef* referenceA = nullptr;
  oContactRef* referenceB = nullptr;
  for (oAny* entry : Entries(m_signals))
    for (oAny* child : Entries(entry->ToSignal()->GetChildren()))
      if (oContactRef* reference = child->ToContactRef()) {
        if (reference->GetElement() == elementA && reference->GetContact() == contactA)
          referenceA = reference;
        else if (reference->GetElement() == elementB && reference->GetContact() == contactB)
          referenceB = reference;
      }
  oSignal* signalA = referenceA && referenceA->Parent() ? referenceA->Parent()->ToSignal() : nullptr;
  oSignal* signalB = referenceB && referenceB->Parent() ? referenceB->Parent()->ToSignal() : nullptr;
  // A reference always lies in a signal.
  const auto holds = [](bool invariant, const char* what) {
    // The report is made only when the condition fails. A true answer from ReportAssertion ends
    // the swap, before any signal has been changed.
    return invariant || !ReportAssertion(QString::fromLatin1(what), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  };
  if ((referenceA && !holds(signalA, "Signal1")) || (referenceB && !holds(signalB, "Signal2")))
    return;
  const auto copyOf = [](const oContactRef* reference, oElement* element, oContact* contact) {
    auto* copy = static_cast<oContactRef*>(reference->Duplicate());
    copy->SetOwner(nullptr);
    // The copy takes over the route tag of the reference it was made from, while element and
    // contact are given by the caller.
    copy->Set(element, contact, reference->GetRouteTag());
    return copy;
  };
  if (referenceA && referenceB) {
    // Both copies are made before either original is removed, since each is duplicated from a
    // reference that then leaves its signal. The copy for signal A names contact B, and the other
    // way round.
    oContactRef* toA = copyOf(referenceB, elementB, contactB);
    oContactRef* toB = copyOf(referenceA, elementA, contactA);
    signalA->RemoveChild(referenceA, true);
    signalB->RemoveChild(referenceB, true);
    signalA->Add(toA);
    signalB->Add(toB);
  } else if (referenceA) {
    oContactRef* copy = copyOf(referenceA, elementB, contactB);
    signalA->RemoveChild(referenceA, true);
    signalA->Add(copy);
  } else if (referenceB) {
    oContactRef* copy = copyOf(referenceB, elementA, contactA);
    signalB->RemoveChild(referenceB, true);
    signalB->Add(copy);
  } else {
    return;
  }
  int32_t ax, ay, bx, by;
  contactA->GetCenter(ax, ay);
  contactB->GetCenter(bx, by);
  // Only an SMD has a single layer; other contacts are handed on as 17, which MoveSignalEnds reads
  // as layers 1 to 16.
  const int layerA = contactA->ToSmd() ? contactA->GetLayer() : 17;
  const int layerB = contactB->ToSmd() ? contactB->GetLayer() : 17;
  // Each contact's own layer: copper that no longer fits the other contact becomes an
  // airwire.
  if (signalA)
    MoveSignalEnds(signalA, tPoint(ax, ay), layerA, tPoint(bx, by), layerB);
  if (signalB)
    MoveSignalEnds(signalB, tPoint(bx, by), layerB, tPoint(ax, ay), layerA);
  // Sent after references and copper have been exchanged. It carries element A, contact A's name,
  // element B's name and contact B's name, in that order.
  cProjectEvent event(pePinSwapped, elementA);
  event.text1 = contactA->GetName();
  event.text2 = elementB->GetName();
  event.text3 = contactB->GetName();
  HandleEvent(event);
}

// ---- Paste ----

void oBoard::PasteFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation)
{
  if (!source)
    return;
  // The copies that must join the copy of each source group.
  QHash<oAny*, std::vector<oAny*>> groupTable;
  // Membership is only noted here, under the source group. The copies join their groups at the
  // end, when they all exist.
  const auto enterInGroups = [&groupTable](const oAny* sourceObject, oAny* copy) {
    if (sourceObject->IsGroupableType())
      for (oAny* group : sourceObject->GetGroupRefs())
        groupTable[group].push_back(copy);
  };

  if (oStructured* structured = source->ToStructured()) {
    for (oAny* object : Entries(structured->GetChildren())) {
      if (object->IsIncludedInCopy(buffer)) {
        oAny* copy = object->CopyTo(transformation);
        copy->SetOwner(nullptr);
        Add(copy);
        enterInGroups(object, copy);
        copy->Redraw(IdentityTransformation, nullptr);
      } else if (object->ToStructured() || object->ToBoard()) {
        PasteFrom(buffer, object, transformation);
      }
    }
  }

  oBoard* board = source->ToBoard();
  if (board) {
    QHash<oAny*, oBoardGroup*> groupCopies;
    for (oAny* entry : Entries(board->m_groups)) {
      auto* copy = static_cast<oBoardGroup*>(entry->CopyTo(transformation));
      copy->SetOwner(nullptr);
      copy->SetName(MakeUniqueName(copy, QString(""), entry->GetName()));
      Add(copy);
      // A group can itself be a member of another group, so its copy is noted like any other
      // object.
      enterInGroups(entry, copy);
      groupCopies.insert(entry, copy);
      if (buffer.groupMap)
        buffer.groupMap->insert(entry->ToBoardGroup(), copy);
      copy->Redraw(IdentityTransformation, nullptr);
    }

    for (oAny* entry : Entries(board->m_variantDefs)) {
      // Variant definitions are matched by name: one the board already has is used again, and only
      // missing ones are created. The variant map leads to whichever it was.
      oVariantDef* definition = FindVariantDef(entry->GetName());
      if (!definition) {
        definition = new oVariantDef();
        definition->SetName(entry->GetName());
        Add(definition);
      }
      if (buffer.variantMap)
        buffer.variantMap->insert(entry->ToVariantDef(), definition);
    }

    // From each source package to its copy in this drawing, so that pasted elements can be linked
    // to the copies.
    QHash<const oPackage*, oPackage*> packages;
    QHash<const oPackage3d*, oPackage3d*> packages3d;
    for (oAny* entry : Entries(board->m_libraries))
      for (oPackage* package : entry->ToLibrary()->GetPackages())
        packages.insert(package, package->CopyIntoDrawing(this, nullptr));
    for (oAny* entry : Entries(board->m_libraries))
      for (oPackage3d* package : entry->ToLibrary()->GetPackages3d()) {
        oPackage3d* copy = package->CopyIntoDrawing(this, nullptr);
        packages3d.insert(package, copy);
        if (buffer.package3dMap)
          buffer.package3dMap->insert(package, copy);
      }

    QHash<const oElement*, oElement*> elements;
    for (oAny* entry : Entries(board->m_elements)) {
      const oElement* element = entry->ToElement();
      auto* copy = static_cast<oElement*>(element->CopyTo(transformation));
      copy->SetOwner(nullptr);
      // With keepNames the element keeps the source's name unchanged; otherwise a unique one is
      // made from it.
      if (!buffer.keepNames)
        copy->SetName(MakeUniqueName(copy, element->GetName(), QString()));
      copy->SetPackageLink(packages.value(element->GetPackage(), element->GetPackage()));
      copy->SetPackage3dLink(packages3d.value(element->GetPackage3d(), element->GetPackage3d()));
      // Needs both package links in place. The signals below look up their contacts in this placed
      // package by name, so it must be built before them.
      copy->RebuildPlacedPackage();
      Add(copy);
      enterInGroups(element, copy);
      copy->Redraw(IdentityTransformation, nullptr);
      elements.insert(element, copy);
    }

    bool merged = false;
    for (oAny* entry : Entries(board->m_signals)) {
      oSignal* signal = entry->ToSignal();
      auto* copy = static_cast<oSignal*>(signal->CopyTo(transformation));
      copy->SetOwner(nullptr);
      // The source keeps the map from its children to the copies just made.
      QHash<const oAny*, oAny*> copies = signal->GetCopyMap();
      // The references point at the pasted elements; one whose contact the pasted
      // element lacks is dropped rather than kept without a contact.
      for (oAny* child : Entries(copy->GetChildren())) {
        oContactRef* reference = child->ToContactRef();
        if (!reference)
          continue;
        oElement* element = elements.value(reference->GetElement());
        oPackage* placed = element ? element->GetPlacedPackage() : nullptr;
        oContact* contact =
            placed && reference->GetContact() ? placed->FindContact(reference->GetContact()->GetName()) : nullptr;
        if (!contact) {
          copy->Take(reference);
          // The entry goes before the reference is deleted, or the group step below would find a
          // dangling pointer in the map.
          for (auto it = copies.begin(); it != copies.end();)
            it = it.value() == reference ? copies.erase(it) : std::next(it);
          delete reference;
          continue;
        }
        reference->Set(element, contact, reference->GetRouteTag());
      }
      if (buffer.keepNames) {
        // With keepNames the pasted copper joins the signal of the same name. If there is none
        // yet, one is created with the source's net class.
        oSignal* target = FindSignal(signal->GetName());
        if (!target) {
          target = new oSignal();
          target->SetName(signal->GetName());
          target->netClass = signal->netClass;
          Add(target);
        }
        for (oAny* child : Entries(copy->GetChildren())) {
          // Each child is taken out and loses its owner before the target gets it. The temporary
          // signal is then empty when it is deleted and takes no pasted copper with it.
          copy->Take(child);
          child->SetOwner(nullptr);
          target->Add(child);
        }
        target->Redraw(IdentityTransformation, nullptr);
        delete copy;
        merged = true;
      } else {
        copy->SetName(MakeUniqueName(copy, signal->GetName(), QString()));
        Add(copy);
        for (oAny* child : Entries(signal->GetChildren())) {
          oAny* childCopy = copies.value(child);
          if (!childCopy || !childCopy->IsListedInOwner())
            continue;
          enterInGroups(child, childCopy);
          // A structured child such as a polygon has parts with their own group membership. Its
          // own copy map leads from each part to the copied part.
          if (const oStructured* inner = child->ToStructured())
            for (oAny* part : Entries(inner->GetChildren()))
              if (oAny* partCopy = inner->GetCopyMap().value(part))
                enterInGroups(part, partCopy);
        }
        copy->Redraw(IdentityTransformation, nullptr);
      }
    }

    // Source groups that have no copy in this paste are skipped.
    for (auto it = groupTable.constBegin(); it != groupTable.constEnd(); ++it)
      if (oBoardGroup* group = groupCopies.value(it.key()))
        group->AddObjects(it.value());
    if (merged)
      ResetLookupTables();
  }

  // Set again even though the variant is the same, so that it is applied with the pasted elements
  // in place.
  if (const cDrawingSettings* settings = GetDrawingSettings())
    SetCurrentVariant(settings->currentVariant, true);
}

// ---- Pads of schematic nets ----

void oBoard::CollectPinRefContacts(const oPinRef* pinRef, QMultiHash<oElement*, QString>& contacts,
                                   const QString& elementName) const
{
  // Adds the pads behind one schematic pin to contacts without clearing what is there. One pin may
  // have several pads: with "3" and "8" the element gets two entries. Nothing is added when the
  // part has no device or the board has no such element.
  const oInstance* instance = pinRef ? pinRef->GetInstance() : nullptr;
  const oPart* part = instance ? instance->GetPart() : nullptr;
  if (!part || !part->GetDevice())
    return;
  // A null name means the element is called like the part. A caller gives a name where the two
  // differ.
  oElement* element = FindElement(elementName.isNull() ? part->GetName() : elementName);
  if (!element)
    return;
  for (const QString& pad : part->GetDevice()->GetPadNamesOfPin(instance->GetGate(), pinRef->GetPin()))
    contacts.insert(element, pad);
}

void oBoard::CollectSegmentContacts(const oSegment* segment, QMultiHash<oElement*, QString>& contacts) const
{
  if (!segment)
    return;
  for (oAny* child : Entries(segment->GetChildren()))
    if (const oPinRef* pinRef = child->ToPinRef())
      CollectPinRefContacts(pinRef, contacts, QString());
}

// Brings the pads of a pin into the named signal. Pads already in another signal move with their
// copper through MovePadsToSignal; pads in no signal get a new contact reference.
void oBoard::ConnectPinRef(const oPinRef* pinRef, const QString& signalName, const QString& elementName)
{
  QMultiHash<oElement*, QString> contacts;
  CollectPinRefContacts(pinRef, contacts, elementName);
  if (contacts.isEmpty())
    return;
  const cDrawingSettings* settings = GetDrawingSettings();
  const int netClass = GetSignalNetClass(signalName, settings ? settings->netClass : 0);
  QStringList sources;
  std::vector<std::pair<oElement*, oContact*>> loose;
  for (auto it = contacts.constBegin(); it != contacts.constEnd(); ++it) {
    if (const oSignal* signal = FindSignalOfContact(it.key(), it.value())) {
      // Each source signal is noted once, because one call of MovePadsToSignal moves every listed
      // pad that it holds. The names are gathered first and the moves made afterwards, as a move
      // changes which signal a contact is in and may remove the source.
      if (!sources.contains(signal->GetName()))
        sources << signal->GetName();
    } else if (oPackage* placed = it.key()->GetPlacedPackage()) {
      if (oContact* contact = placed->FindContact(it.value()))
        loose.emplace_back(it.key(), contact);
    }
  }
  for (const QString& source : sources)
    if (source != signalName)
      MovePadsToSignal(contacts, source, signalName, netClass);
  if (loose.empty())
    return;
  // Looked up only now, since a move above may already have created the signal.
  oSignal* target = FindSignal(signalName);
  if (!target) {
    target = new oSignal();
    target->SetName(signalName);
    target->netClass = uint8_t(netClass);
    Add(target);
  }
  for (const auto& [element, contact] : loose) {
    auto* reference = new oContactRef();
    reference->Set(element, contact);
    target->Add(reference);
  }
}

// Takes the pads of a pin out of the named signal. Copper is not followed here, unlike in
// MovePadsToSignal; the signal goes only when it is left empty.
void oBoard::RemoveContactRefsOfPin(const oPinRef* pinRef, const QString& signalName, const QString& elementName)
{
  oSignal* signal = FindSignal(signalName);
  QMultiHash<oElement*, QString> contacts;
  CollectPinRefContacts(pinRef, contacts, elementName);
  if (!signal || contacts.isEmpty())
    return;
  for (oAny* child : Entries(signal->GetChildren()))
    if (oContactRef* reference = child->ToContactRef())
      if (reference->GetContact() && contacts.contains(reference->GetElement(), reference->GetContact()->GetName()))
        signal->RemoveChild(reference, true);
  if (signal->Empty()) {
    signal->Redraw(IdentityTransformation, nullptr);
    RemoveChild(signal);
  }
}

// Moves the pads of implicit supply pins inside a module instance when a port connection changes
// the name of their net. With added set they go from the name without the connection to the one
// with it, otherwise back.
void oBoard::MoveModuleSupplyContactRefs(const oPortRef* portRef, bool added)
{
  const oModInst* modInst = portRef ? portRef->GetModInst() : nullptr;
  const oModule* module = modInst ? modInst->GetModule() : nullptr;
  if (!module)
    return;
  const SheetSupplyList supplies(module);
  // Placed gates by part and gate name. The tab keeps the two apart, so that part "U1" with gate
  // "A" and part "U" with gate "1A" get different keys.
  QHash<QString, const oInstance*> placed;
  for (oAny* sheetObject : Entries(module->GetSheets()))
    if (oSheet* sheet = sheetObject->ToSheet())
      for (oAny* object : Entries(sheet->GetInstances()))
        if (const oInstance* instance = object->ToInstance())
          if (instance->GetPart() && instance->GetGate())
            placed.insert(instance->GetPart()->GetName() + QLatin1Char('\t') + instance->GetGate()->GetName(), instance);

  for (oAny* partObject : Entries(module->GetParts())) {
    const oPart* part = partObject->ToPart();
    const oDevice* device = part ? part->GetDevice() : nullptr;
    if (!device || !device->GetPackage() || !device->GetDeviceSet())
      continue;
    for (oAny* gateObject : Entries(device->GetDeviceSet()->GetGates())) {
      const oGate* gate = gateObject->ToGate();
      if (!gate || !gate->GetSymbol())
        continue;
      const oInstance* instance = placed.value(part->GetName() + QLatin1Char('\t') + gate->GetName());
      // A gate that isn't placed borrows the sheet of some placed gate of its part, as the supply
      // net is looked up by sheet. A part with no instance at all is skipped.
      const oInstance* sheetInstance = instance ? instance : module->FindInstance(part, nullptr);
      if (!sheetInstance)
        continue;
      const int sheetNumber = sheetInstance->GetSheetNumber();
      for (const oPin* pin : gate->GetSymbol()->GetPins()) {
        // A placed gate is judged by its instance, an unplaced one by the pin alone with its part
        // and gate.
        const bool implicitSupply =
          instance ? supplies.IsImplicitSupplyPin(instance, pin) : IsPowerPin(part, gate, pin);
        if (!implicitSupply)
          continue;
        std::vector<oContact*> pads;
        int route = 0;
        if (!device->GetPadsOfPin(gate, pin, pads, route) || pads.empty())
          continue;
        const QString supplyNet = supplies.GetSupplyNetName(sheetNumber, pin->GetDisplayName());
        std::multimap<QString, std::pair<QString, uint8_t>> withToWithout;
        module->MapNetNamesThroughInstances(withToWithout, supplyNet, supplyNet, portRef);
        HierarchyNameList paths;
        module->ResolveNetThroughInstances(paths, supplyNet, part, module->GetNetClass(supplyNet, 0), modInst, nullptr);
        for (const HierarchyNameEntry& entry : paths) {
          // The map leads from the name with the port connection to the one without it. Equal
          // names mean the connection makes no difference to this pad, and nothing is moved.
          const auto mapped = withToWithout.find(entry.netName);
          if (mapped == withToWithout.end() || mapped->second.first == entry.netName)
            continue;
          // Say the net is "VCC" with the connection and "M1:VCC" without it: adding moves the
          // pads from "M1:VCC" to "VCC", removing moves them from "VCC" to "M1:VCC".
          const QString sourceName = added ? mapped->second.first : entry.netName;
          const QString targetName = added ? entry.netName : mapped->second.first;
          oElement* element = FindElement(entry.partName);
          oSignal* source = FindSignal(sourceName);
          if (!element || !element->GetPlacedPackage() || !source)
            continue;
          oSignal* target = FindSignal(targetName);
          if (!target) {
            target = new oSignal(this);
            target->SetName(targetName);
            target->netClass = entry.netClass;
            Add(target);
          }
          // The pads come from the library device and the references point into the placed
          // package, so they are compared by name. The break ends the walk through the source's
          // children right after one has been moved out of it.
          for (const oContact* pad : pads)
            for (oAny* child : Entries(source->GetChildren()))
              if (oContactRef* reference = child->ToContactRef())
                if (reference->GetElement() == element && reference->GetContact() &&
                    reference->GetContact()->GetName() == pad->GetName()) {
                  MoveTo(reference, target, true);
                  break;
                }
        }
      }
    }
  }
}

// Gathers the pads of every segment of the net and moves them out of the signal with the net's
// name. A null target name only takes them out.
bool oBoard::MoveNetPadsToSignal(const oNet* net, const QString& targetName)
{
  if (!net)
    return false;
  QMultiHash<oElement*, QString> contacts;
  for (oAny* child : Entries(net->GetChildren()))
    CollectSegmentContacts(child->ToSegment(), contacts);
  return MovePadsToSignal(contacts, net->GetName(), targetName, net->GetNetClass());
}

bool oBoard::MoveNamedPadsToSignal(const oSegment* segment, const QString& targetName)
{
  if (!segment)
    return false;
  QMultiHash<oElement*, QString> contacts;
  CollectSegmentContacts(segment, contacts);
  const oNet* net = segment->Parent() ? segment->Parent()->ToNet() : nullptr;
  // A segment's own name comes first; the net's name is used when the segment has none. That name
  // is the signal the pads are taken from.
  const QString name = segment->GetName().isEmpty() && net ? net->GetName() : segment->GetName();
  return MovePadsToSignal(contacts, name, targetName, net ? net->GetNetClass() : 0);
}

// ---- Small queries ----

bool oBoard::RemoveAirwires(uint32_t mask)
{
  bool removed = false;
  for (oAny* entry : Entries(m_signals))
    if (mask == 0 || entry->HasFlags(mask))
      removed = entry->ToSignal()->RemoveAirwires() || removed;
  return removed;
}

bool oBoard::IsNetClassUsed(int netClass) const
{
  for (oAny* entry : Entries(m_signals))
    if (entry->ToSignal()->netClass == netClass)
      return true;
  return false;
}
