/*
 * Runs the interactive side of copying: a click picks an object and hangs it on the cursor, and a
 * duplicate is inserted where it is placed. Click stores the carried object, its reference point
 * and, for a gate instance, CopiedGate; PlaceAttached opens an undo step and has PlaceCopy or
 * PlaceGateCopy build the duplicate from that state, which ClearCarried drops again. Groups go
 * through the clipboard instead, by CUT and PASTE events put at the front of the event queue. An
 * object named by typed words, or by a click after a keyword, ends the command early and leaves
 * the copying to Finish.
 */
#include "commands/d_copy.h"

#include "Document/DocumentSelection.h"
#include "commands/cutpaste.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_bus.h"
#include "model/o_connec.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_multip.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/properties.h"
#include "model/writereq.h"
#include "model/namecheck.h"
#include "texttools.h"

#include <QString>

#include <vector>

// Being static, it outlives the command object, so the destructor resets it through ClearCarried.
oGate* cCmdCopy::CopiedGate = nullptr;

namespace CopyDetail {

// The owner that turns for an object: a polygon for one of its edge wires.
constexpr int TurningOwnerKind = 52;
// Any object, whatever properties it has.
constexpr int AnyObjectKind = 116;
using WireKinds::UnroutedLayer;

// Type codes of the selection.
enum : int {
  typeAirwire = 0,
  typeElement = 8,
  typePad = 21,
  typeSmd = 32,
  typeVia = 35,
};

// Takes a snapshot of the pointers, so that callers loop over a plain vector and not over the live
// list. The const_cast is needed because the iterator wants a non-const list; nothing is changed
// through it here.
std::vector<oAny*> Entries(const cObjectList& list)
{
  std::vector<oAny*> entries;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    entries.push_back(object);
  return entries;
}

bool IsAtEnd(int32_t x, int32_t y, const oWire* wire)
{
  return (x == wire->x1 || x == wire->x2) && (y == wire->y1 || y == wire->y2);
}

} // namespace CopyDetail

using namespace CopyDetail;

// Offsets are measured between gate centres in the device set, then turned and moved to the copied
// instance. With the copied gate at (10, 0), another gate at (10, -20) and the copied instance
// centred at (100, 50) without rotation, the offset is (0, -20) and the other gate lands at (100,
// 30). A null set adds nothing, not even the copied instance, and still answers true;
// PlaceGateCopy gives up before the call in that case.
bool PlaceGatesOfCopiedPart(oSheet* sheet, oInstance* copied, oGate* copiedGate, oPart* fresh, const oDeviceSet* set)
{
  int32_t copiedX = 0, copiedY = 0;
  if (copiedGate)
    copiedGate->GetCenter(copiedX, copiedY);
  int32_t baseX = 0, baseY = 0;
  copied->GetCenter(baseX, baseY);
  const cRotation placed = copied->GetRotation();
  // The other gates keep their places in the device set relative to the copied one.
  const cTransformation around(placed, baseX, baseY);
  bool accepted = true;
  for (oAny* entry : set ? Entries(set->GetGates()) : std::vector<oAny*>()) {
    oGate* gate = entry->ToGate();
    oInstance* added = nullptr;
    if (gate == copiedGate) {
      // The caller has already built this instance, so it is just added, whatever the add level of
      // its gate.
      added = copied;
    } else if (gate && (gate->GetAddLevel() == addMust || gate->GetAddLevel() == addAlways)) {
      int32_t gx = 0, gy = 0;
      gate->GetCenter(gx, gy);
      int32_t px = 0, py = 0;
      around.TransformPoint(gx - copiedX, gy - copiedY, px, py);
      added = new oInstance(sheet);
      added->Set(px, py, placed, fresh, gate);
      added->SetOwner(nullptr);
    } else {
      continue;
    }
    // The instance goes into the sheet first and then gets its connections. A refusal is
    // remembered without leaving the loop, so the caller gets one answer for all gates and the
    // whole step can be undone.
    sheet->Add(added);
    if (sheet->ApplyConnections(added))
      added->Redraw(IdentityTransformation, nullptr);
    else
      accepted = false;
  }
  return accepted;
}

cCmdCopy::cCmdCopy()
{
}

cCmdCopy::~cCmdCopy()
{
  ClearCarried();
}

// ---- Start and parameters ----

cCommand::eCommandState cCmdCopy::Start()
{
  // Comes before the group is written to the clipboard below, so that the dropped airwires don't
  // get there.
  PruneAirwires();
  ClearCarried();
  mirrorOnMiddleClick = true;
  oDrawing* drawing = GetDrawing();
  // With 0, the default, the group goes to the clipboard right away; any other value leaves that
  // to the right click.
  const int mode = KelvoRc.GetInt(QStringLiteral("Cmd.Copy.ClassicKelvoMode"), 0, true);
  if (mode != 0) {
    QString prompt = TR("Left-click to select object to copy");
    if (drawing && drawing->GetGroup())
      prompt += TR(" (Ctrl+right-click to copy group)");
    SetPrompt(prompt);
  } else if (drawing && drawing->GetGroup()) {
    cGroupBuffer buffer;
    buffer.CopyGroupToClipboard(drawing);
  }
  // Ctrl+C: CUT writes the group, at the cursor when it holds several objects.
  if (GroupAction.state == 1 && GroupAction.command == cmdCopy) {
    // Each entry goes to the front of the queue, so these lines read backwards: an end of line,
    // CUT, another end of line and, for more than one selected object, a right click at the last
    // cursor position with its own end of line.
    if (CheckGroup(true) && drawing && drawing->GetSelection()->GetCount() > 1) {
      QueueEntryFirst(new cEvent(evEndOfLine));
      QueueEntryFirst(new cEvent(evPoint, LastCursorPosition.x, LastCursorPosition.y, pmRightButton));
    }
    QueueEntryFirst(new cEvent(evEndOfLine));
    QueueEntryFirst(new cEvent(cmdCut));
    // The error consumes the leading end of line.
    QueueEntryFirst(new cEvent(evEndOfLine));
    return csError;
  }
  return csContinue;
}

// In a library the words are the object and its new name; in a board or schematic they are a
// keyword and the object. So "r1@rcl r2" gives the object name "r1@rcl" and the destination "R2",
// while "footprint u1" gives the keyword FOOTPRINT and the object U1.
cCommand::eCommandState cCmdCopy::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (!root || !(root->ToBoard() || root->ToSchematic() || root->ToLibrary()))
    return Error(TR("The Copy command is not supported in this window!"));
  ++m_words;
  if (root->ToLibrary()) {
    if (m_words == 1) {
      // Kept as typed, because the text may hold a library name or a URN; CopyByLibraryName later
      // raises the case of the object's part alone.
      m_objectName = text;
      return csContinue;
    }
    if (!m_destinationName.isEmpty())
      return Error(TR("Unexpected parameter: %1").arg(text));
    if (!IsValidObjectName(text, TR("library object name")))
      return Error(QString());
    m_destinationName = ToUpperAscii(text);
    return csContinue;
  }
  if (m_words == 1)
    m_keyword = ToUpperAscii(text);
  else if (m_words == 2)
    m_objectName = ToUpperAscii(text);
  return csContinue;
}

cCommand::eCommandState cCmdCopy::AfterParameters()
{
  // A named library object is copied at once.
  if (!m_objectName.isEmpty())
    return csFinished;
  // A keyword without an object name also gets here; the click then supplies the name.
  SetPrompt(TR("Left-click to select object to copy"));
  return csContinue;
}

void cCmdCopy::Resume()
{
  cCommand::Resume();
  ClearCarried();
  SetPrompt(TR("Left-click to select object to copy"));
}

// ---- Group road ----

void cCmdCopy::PruneAirwires()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetRootObject() || !drawing->GetRootObject()->ToBoard())
    return;
  const std::vector<oAny*> airwires = drawing->GetSelectedObjects(typeAirwire);
  if (airwires.empty())
    return;
  // Both values are taken before the loop, because deselecting airwires inside it would change the
  // count.
  const int selected = drawing->GetSelection()->GetCount();
  const bool elementsSelected = !drawing->GetSelectedObjects(typeElement).empty();
  for (oAny* object : airwires) {
    const oWire* wire = object->ToWire();
    const oSignal* signal = object->Parent() ? object->Parent()->ToSignal() : nullptr;
    // An airwire goes without further checks when nothing but airwires is selected, when no
    // element is selected, or when it has no signal as parent.
    bool drop = selected == int(airwires.size()) || !wire || !signal || !elementsSelected;
    if (!drop && Entries(signal->GetChildren()).empty())
      drop = true;
    // Looks at the signal's pads and vias, but not at its other children. If an airwire runs from
    // (0, 0) to (10, 0) and the pad at (10, 0) belongs to the signal but isn't selected, the
    // airwire is dropped. One unselected end is enough.
    for (oAny* child : drop ? std::vector<oAny*>() : Entries(signal->GetChildren())) {
      oAny* end = nullptr;
      if (oContactRef* reference = child->ToContactRef())
        end = const_cast<oAny*>(reference->GetReferencedContact());
      else if (child->ToVia())
        end = child;
      if (!end)
        continue;
      int32_t x = 0, y = 0;
      end->GetCenter(x, y);
      if (IsAtEnd(x, y, wire) && !drawing->IsObjectSelected(end)) {
        drop = true;
        break;
      }
    }
    if (drop)
      drawing->DeselectTree(object);
  }
}

void cCmdCopy::CopyGroupAndPaste(int32_t x, int32_t y, uint32_t flags)
{
  // Queued back to front: what runs is an end of line, CUT, the right click at the point, an end
  // of line, PASTE and an end of line. The csError that RightClick returns uses up the first end
  // of line, so CUT is the next entry to run.
  QueueEntryFirst(new cEvent(evEndOfLine));
  QueueEntryFirst(new cEvent(cmdPaste));
  QueueEntryFirst(new cEvent(evEndOfLine));
  QueueEntryFirst(new cEvent(evPoint, x, y, flags | pmRightButton));
  QueueEntryFirst(new cEvent(cmdCut));
  QueueEntryFirst(new cEvent(evEndOfLine));
}

cCommand::eCommandState cCmdCopy::RightClick(int32_t x, int32_t y, uint32_t flags)
{
  // While an object is carried the right button belongs to the base class.
  if (m_carried)
    return cCommand::RightClick(x, y, flags);
  CopyGroupAndPaste(x, y, flags);
  return csError;
}

// ---- Picking ----

void cCmdCopy::ClearCarried()
{
  // Click sets the device and CopiedGate after m_carried, so with nothing carried there is nothing
  // else to reset.
  if (!m_carried)
    return;
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  m_carried = nullptr;
  m_copiedDevice = nullptr;
  CopiedGate = nullptr;
}

cCommand::eCommandState cCmdCopy::Click(int32_t x, int32_t y, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentObject())
    return Error(TR("Nothing to edit!"));
  cLayerSet excluded;
  excluded.Insert(UnroutedLayer);
  // The previous object is dropped before picking, so a click into empty space leaves nothing
  // carried.
  ClearCarried();
  oAny* picked = PickObject(x, y, cLayerSet(), excluded, 0, AnyObjectKind, false);
  if (!picked)
    return csContinue;
  ResolveSheetGroup(picked);
  if (oBaseGroup* group = picked->ToBaseGroup()) {
    // The buffer puts the group on the clipboard directly, so unlike CopyGroupAndPaste this queues
    // PASTE without CUT. The selection is replaced by the picked group.
    drawing->ClearSelection();
    drawing->SelectTree(group);
    cGroupBuffer buffer;
    buffer.CopyObjectToClipboard(drawing, group);
    QueueEntryFirst(new cEvent(evEndOfLine));
    QueueEntryFirst(new cEvent(cmdPaste));
    QueueEntryFirst(new cEvent(evEndOfLine));
    return csError;
  }
  if (oAny* owner = picked->Parent())
    if (owner->ToInstance() || owner->ToElement() || owner->ToSchematicGroup() || owner->ToBoardGroup()) {
      ShowError(TR("Can't copy texts of parts or groups!"));
      return csContinue;
    }
  // A gate is copied within its device set, so its symbol is first checked against the packages
  // there; an empty refusal means that it fits.
  if (oGate* gate = picked->ToGate()) {
    const oDeviceSet* set = drawing->GetCurrentDeviceSet();
    const QString refusal = set ? set->CheckSymbolFitsPackages(gate->GetSymbol()) : QString();
    if (!refusal.isEmpty())
      return Error(refusal);
  }
  if (!m_keyword.isEmpty()) {
    // With a keyword the click names the part or element whose library object is
    // copied.
    if (!picked->ToInstance() && !picked->ToElement()) {
      ShowError(TR("Can only copy parts and elements to libraries."));
      return csError;
    }
    // An instance answers with the name of its part, since Finish looks up parts and not single
    // gates.
    m_objectName = picked->ToInstance() && picked->ToInstance()->GetPart() ? picked->ToInstance()->GetPart()->GetName()
                                                                            : picked->GetName();
    return csFinished;
  }
  m_carried = picked->GetPropertyOwner(TurningOwnerKind, false);
  if (!m_carried)
    m_carried = picked;
  m_carried->ClearFlagsRecursive(ofPointMarks);
  // A typed point is where the user wants it, as the typed place of the copy is.
  const tPoint snapped = typedPoint ? tPoint(x, y) : SnapPoint(x, y, flags, snapGrid);
  m_referenceX = snapped.x;
  m_referenceY = snapped.y;
  uint32_t attachBits = flags;
  // With Ctrl the object hangs by its own centre instead of by the snapped click point.
  if (flags & pmControl) {
    m_carried->GetCenter(m_referenceX, m_referenceY);
    attachBits |= pmUnsnapped;
  }
  if (oInstance* instance = m_carried->ToInstance()) {
    m_copiedDevice = instance->GetPart() ? instance->GetPart()->GetDevice() : nullptr;
    CopiedGate = instance->GetGate();
  }
  // The object is shown where it is, carried by the reference point, and turns from
  // its own rotation to the drawing's current one.
  SetCurrentObject(m_carried, m_referenceX, m_referenceY, DefaultRotation, false, attachBits, true);
  SetPrompt(TR("Left-click to place object"));
  return csContinue;
}

// ---- Placing ----

cCommand::eCommandState cCmdCopy::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  SetPrompt(TR("Left-click to select object to copy"));
  oDrawing* drawing = GetDrawing();
  oAny* object = m_carried;
  if (!drawing || !object)
    return csContinue;
  if (oElement* element = object->ToElement())
    if (element->GetPackage() && element->GetPackage()->HasContacts() && !RefuseBackAnnotation(drawing))
      return csContinue;
  // The copy turns as the carried object was shown: from its own rotation to the
  // drawing's current one.
  const cRotation turn = cRotation::Combine(object->GetRotation(), drawing->GetSettings().rotation);
  bool ok = true;
  // The step is closed before the result is looked at, because a refused placement is taken back
  // by undoing that finished step. DropRedoSteps then keeps it from coming back by redo.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  PlaceCopy(object, x, y, turn, ok);
  drawing->EndUndoStep(0);
  // The next left click picks again; the carried object is remembered for the
  // right button, which turns instead of copying the group.
  if (ok)
    return csContinue;
  // A refused placement leaves no trace.
  if (cUndoHandler* undo = drawing->GetWindowUndoHandler())
    if (!undo->IsLocked()) {
      undo->Undo(false);
      drawing->NotifyObservers(1);
      undo->DropRedoSteps();
    }
  return csError;
}

// Copying one gate makes a whole new part: a bare duplicate under a free name, the copy of the
// clicked instance, and the other gates that PlaceGatesOfCopiedPart adds. The instance must lie on
// a sheet, and its part must be in a schematic and have a device.
oAny* cCmdCopy::PlaceGateCopy(oInstance* instance, int32_t x, int32_t y, cRotation rotation, bool& ok)
{
  oDrawing* drawing = GetDrawing();
  oPart* part = instance->GetPart();
  oSheet* sheet = instance->Parent() ? instance->Parent()->ToSheet() : nullptr;
  oSchematicBase* schematic = part && part->Parent() ? part->Parent()->ToSchematicBase() : nullptr;
  if (!part || !sheet || !schematic || !part->GetDevice()) {
    ok = false;
    return nullptr;
  }
  oPart* fresh = part->DuplicateBare();
  fresh->SetOwner(nullptr);
  // The name is chosen before the part joins the schematic, with any '&' taken out of the old name
  // first.
  fresh->SetName(schematic->GetNextFreeName(fresh, part->GetName().remove(QLatin1Char('&')), QString()));
  schematic->Add(fresh);

  cTransformation placement;
  // Moves the reference point to (x, y). Without rotation, a reference of (10, 10) and a target of
  // (50, 30) shift everything by (40, 20).
  placement.Init(rotation, x, y, m_referenceX, m_referenceY);
  oInstance* copied = nullptr;
  const oDeviceSet* set = part->GetDevice()->GetDeviceSet();
  std::vector<oAny*> gates = set ? Entries(set->GetGates()) : std::vector<oAny*>();
  // The clicked gate first: the others are placed relative to its copy.
  for (oAny* entry : gates)
    if (entry == CopiedGate) {
      copied = instance->CopyTo(placement)->ToInstance();
      copied->SetOwner(nullptr);
      copied->SetPartAndGate(fresh, CopiedGate);
    }
  // Reached when the carried gate isn't in the device set. The new part is already in the
  // schematic by now; PlaceAttached removes it by undoing the step.
  if (!copied) {
    ok = false;
    return nullptr;
  }
  // Any instance that the sheet refuses makes the whole placement fail, not only the
  // last one.
  if (!PlaceGatesOfCopiedPart(sheet, copied, CopiedGate, fresh, set))
    ok = false;
  // If the partner drawing is a board with an element of the new part's name, that element gets
  // the part's attributes too.
  if (oDrawing* partner = drawing ? drawing->GetPartner() : nullptr)
    if (oBoard* board = partner->GetRootObject() ? partner->GetRootObject()->ToBoard() : nullptr)
      if (oElement* element = board->FindElement(fresh->GetName())) {
        const QHash<QString, QString> attributes = fresh->GetAllAttributes(false, nullptr);
        for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
          element->SetAttribute(it.key(), it.value());
      }
  instance->Redraw(IdentityTransformation, nullptr);
  return copied;
}

// Instances go to PlaceGateCopy, since they need a new part; any other object is copied into the
// owner of the original, or for net wires into a segment chosen below.
oAny* cCmdCopy::PlaceCopy(oAny* object, int32_t x, int32_t y, cRotation rotation, bool& ok)
{
  ok = true;
  if (oInstance* instance = object->ToInstance())
    return PlaceGateCopy(instance, x, y, rotation, ok);
  oDrawing* drawing = GetDrawing();
  oAny* owner = object->Parent();
  if (!drawing || !owner) {
    ok = false;
    return nullptr;
  }
  cTransformation placement;
  placement.Init(rotation, x, y, m_referenceX, m_referenceY);
  oAny* copy = object->CopyTo(placement);
  copy->SetOwner(nullptr);
  if (oModInst* instance = copy->ToModInst())
    instance->SetOffset(0);
  if (copy->GetSupportedProperties().Contains(pkName))
    if (oAny* editing = drawing->GetCurrentObject()) {
      // An empty answer leaves the copy with the name it has.
      const QString name = editing->MakeUniqueName(copy, object->GetName());
      if (!name.isEmpty())
        copy->SetName(name);
    }
  oWire* wire = copy->ToWire();
  oSegment* segment = owner->ToSegment();
  if (wire && segment) {
    // An end touches the segment when the nearest point on the segment's wires is that end itself.
    // For an end at (10, 10), a nearest point of (10, 10) touches and one of (10, 8) doesn't. If
    // neither end touches, the copy gets a segment of its own in the same net, because it isn't
    // joined to the old one.
    const bool touches = segment->GetNearestWirePoint(wire->GetEndPoint(false)) == wire->GetEndPoint(false) ||
                         segment->GetNearestWirePoint(wire->GetEndPoint(true)) == wire->GetEndPoint(true);
    if (!touches) {
      auto* fresh = new oSegment(nullptr);
      segment->Parent()->Add(fresh);
      segment = fresh;
    }
    owner = segment;
  }
  owner->Add(copy);
  if (copy->ToModInst())
    ok = copy->ApplyConnections(nullptr) && ok;
  copy->Redraw(IdentityTransformation, nullptr);
  // Wires of the same layer that pass through an end of the new wire are split there, so that they
  // meet it at a common end point.
  if (wire)
    if (oStructured* structured = owner->ToStructured()) {
      cLayerSet layers;
      layers.Insert(wire->GetLayer());
      for (const tPoint end : {wire->GetEndPoint(false), wire->GetEndPoint(true)})
        structured->SplitWiresAt(layers, end.x, end.y, 0);
    }
  // The net's connections are applied last, with the wire in its segment and the splits done; the
  // answer decides whether the placement stands.
  if (ok && wire && segment)
    if (oAny* net = segment->Parent())
      ok = net->ApplyConnections(nullptr);
  return copy;
}
