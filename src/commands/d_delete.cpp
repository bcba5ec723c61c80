/*
 * Deletes what a click, a name, the word SIGNALS or a right-click on the group points at, and
 * wraps each deletion in one undo step. Clicks and names end in DeleteObject, which works through
 * the object's owner, and then in CloseStep; Click may first try to join two wires instead.
 * Signals and groups open and close their own steps. The shared GroupAction tells Start that a
 * group is waiting and tells RightClick how the command should end.
 */
#include "commands/d_delete.h"

#include "commands/d_group.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "model/o_modinst.h"
#include "model/o_multip.h"
#include "model/o_polygo.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

cCmdDelete::cCmdDelete() = default;

cCmdDelete::~cCmdDelete() = default;

void cCmdDelete::SetDefaultPrompt()
{
  const oDrawing* drawing = GetDrawing();
  QString text = TR("Left-click to select object to delete");
  if (drawing && drawing->GetGroup())
    text += TR(" (Ctrl+right-click to delete group)");
  SetPrompt(text);
}

cCommand::eCommandState cCmdDelete::Start()
{
  oDrawing* drawing = GetDrawing();
  const oAny* group = drawing ? drawing->GetGroup() : nullptr;
  // A pending group action deletes without waiting for a click. RightClick ignores its arguments,
  // so the point passed here has no effect on the result.
  if (group && !group->Empty() && GroupAction.state == 1 && GroupAction.command == cmdDelete)
    return RightClick(LastGroupPoint.x, LastGroupPoint.y, pmRightButton);
  SetDefaultPrompt();
  return csContinue;
}

// Callers must have opened an undo step, since this closes it, even when a locked object or a
// failed join left nothing changed.
void cCmdDelete::CloseStep()
{
  emit RefreshEditorWindowCore(false);
  ResetLookupTables();
  if (oDrawing* drawing = GetDrawing())
    drawing->EndUndoStep(0);
}

void cCmdDelete::DeleteObject(oAny* object, bool whole, bool beepWhenLocked)
{
  oDrawing* drawing = GetDrawing();
  if (object->IsLocked()) {
    if (beepWhenLocked)
      Beep();
    return;
  }
  // Deletion goes through the owner, so an object without one is left alone.
  oAny* owner = object->Parent();
  if (!owner)
    return;
  // Take the object out of the selection before the owner may delete it.
  if (drawing)
    drawing->DeselectTree(object);
  owner->DeleteChild(object, 1, whole);
}

bool cCmdDelete::JoinAtJoint(oWire* wire, int32_t x, int32_t y, bool ctrl, bool* deleteInstead)
{
  *deleteInstead = false;
  oAny* owner = wire->Parent();
  bool joined = false;
  {
    // The temporary group marks whatever lies at the point, and the wire's own flags then show
    // which of its ends was hit. The inner block destroys the group before the function returns.
    oGroup joint(wire, false);
    uint8_t outFlag = 0;
    cLayerSet layers;
    layers.InsertRange(1, 255);
    joint.MarkAtPoint(x, y, layers, false, 0, outFlag);
    const uint32_t marks = wire->GetFlags() & 0x30;
    const bool oneEnd = marks == 0x10 || marks == 0x20;
    // Ctrl asks for the joint outright. Without it, the distance check below is needed only when
    // exactly one end is marked; with both or neither marked, the join is tried at once.
    bool tryJoin = ctrl || !oneEnd;
    if (!ctrl && oneEnd) {
      // Only a click in the quarter next to the joint means the joint; farther out it
      // means the wire.
      const tPoint far = wire->GetEndPoint(marks == 0x10);
      // Measured from the unmarked end, in 64 bits so that the squares of large coordinate
      // differences don't overflow. On a wire of length 100, a click 74 away gives 296 < 300 and
      // means the wire; at 75 it gives 300, which is not less, and the join is tried.
      const int64_t dx = int64_t(far.x) - x, dy = int64_t(far.y) - y;
      const int64_t distance = int64_t(std::sqrt(double(dx * dx + dy * dy)));
      const int64_t length = int64_t(wire->GetLength());
      tryJoin = !(distance * 4 < length * 3);
      *deleteInstead = !tryJoin;
    }
    if (tryJoin)
      joined = joint.JoinWirePair();
    // Marking left flags on the objects, so they are cleared whether or not the join worked. The
    // owner was fetched before the join, so the wire need not be touched again here.
    if (owner)
      owner->ClearFlagsRecursive(0xF0);
  }
  return joined;
}

cCommand::eCommandState cCmdDelete::Click(int32_t x, int32_t y, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csContinue;
  const bool ctrl = (flags & pmControl) != 0;
  const bool shift = (flags & pmShift) != 0;
  oAny* object = PickObject(x, y, cLayerSet(), cLayerSet(), ctrl ? 0x400 : 0, 116, false);
  if (!object)
    return csContinue;
  ResolveSheetGroup(object);
  drawing->BeginUndoStep(GetCommandLine(QString()));
  oWire* wire = object->ToWire();
  const bool outline = wire && wire->Parent() && wire->Parent()->ToPolygon();
  const bool jointsWithoutCtrl =
      KelvoRc.GetInt(QStringLiteral("Cmd.Delete.WireJointsWithoutCtrl"), 0, false) == 1;
  // Shift skips the joint, because it asks for the whole unit, and wires that form a polygon's
  // outline are not joined either. Plain clicks get here only when the setting is 1.
  if (!shift && wire && !outline && (ctrl || jointsWithoutCtrl)) {
    const tPoint at = SnapPoint(x, y, flags, 0);
    bool deleteInstead = false;
    if (JoinAtJoint(wire, at.x, at.y, ctrl, &deleteInstead)) {
      CloseStep();
      return csContinue;
    }
    // With Ctrl a failed join beeps and keeps the wire. Without Ctrl the code falls through and
    // deletes the wire, whether the click was too far from the joint or the join failed.
    if (ctrl && !deleteInstead) {
      Beep();
      CloseStep();
      return csContinue;
    }
  } else if (!shift && ctrl) {
    if (oModInst* instance = object->ToModInst()) {
      // The port replaces the instance only if the test reports bit 0x80 and a port is returned;
      // otherwise Ctrl+click deletes the instance itself.
      if (instance->HitTestPorts(tPoint(x, y)) & 0x80)
        if (oAny* port = instance->GetHitPort())
          object = port;
    }
  }
  DeleteObject(object, shift, true);
  CloseStep();
  return csContinue;
}

cCommand::eCommandState cCmdDelete::NameParameter(const QString& name)
{
  oDrawing* drawing = GetDrawing();
  oAny* editObject = drawing ? drawing->GetCurrentObject() : nullptr;
  oEditable* container = editObject ? editObject->ToEditable() : nullptr;
  if (!container)
    return csContinue;
  // The lookup uses the upper-case name, while the error message shows the name as it was typed.
  const QString upper = name.toUpper();
  QString message;
  oAny* object = container->FindObjectByName(upper, message);
  if (object)
    ResolveSheetGroup(object);
  if (!object) {
    // Groups are tried only after the container finds nothing. With a current sheet the
    // schematic's groups are searched, and the board's only when there is no sheet.
    if (oSheet* sheet = drawing->GetCurrentSheet()) {
      oAny* schematicOwner = sheet->Parent();
      oSchematicBase* schematic = schematicOwner ? schematicOwner->ToSchematicBase() : nullptr;
      oAny* group = schematic ? schematic->FindGroup(upper) : nullptr;
      oSchematicGroup* schematicGroup = group ? group->ToSchematicGroup() : nullptr;
      // A group bound to one sheet is only seen from that sheet.
      if (schematicGroup && schematicGroup->GetSheet() && schematicGroup->GetSheet() != sheet)
        group = nullptr;
      object = group;
    } else if (oBoard* board = drawing->GetBoard()) {
      object = board->FindGroup(upper);
    }
  }
  if (!object) {
    Error(message.isEmpty() ? TR("Unknown object: %1").arg(name) : message);
    return csContinue;
  }
  drawing->BeginUndoStep(GetCommandLine(QString()));
  DeleteObject(object, false, false);
  CloseStep();
  return csContinue;
}

cCommand::eCommandState cCmdDelete::QuotedParameter(const QString& text)
{
  return NameParameter(text);
}

cCommand::eCommandState cCmdDelete::WordParameter(const QString& text)
{
  if (text.compare(QLatin1String("SIGNALS"), Qt::CaseInsensitive) != 0)
    return NameParameter(text);
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetBoard())
    return Error(TR("Delete Signals is only possible in a board!"));
  return DeleteSignals();
}

cCommand::eCommandState cCmdDelete::DeleteSignals()
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing->GetBoard();
  // A board with a partner drawing is refused before any undo step is opened, so the early returns
  // here have nothing to close.
  if (board->GetPartnerDrawing(nullptr)) {
    ShowError(TR("Can't backannotate this operation.\n\nPlease do this in the schematic!"));
    return csContinue;
  }
  if (board->GetSignals().IsEmpty()) {
    ShowStatusMessage(TR("Nothing to do!"));
    return csFinished;
  }
  ShowStatusMessage(TR("Deleting signals..."));
  drawing->BeginUndoStep(GetCommandLine(QStringLiteral("Signals")));
  // The signals are collected first because removing them during the walk would change the list
  // under the iterator.
  std::vector<oAny*> doomed;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next()) {
    const oSignal* signal = entry->ToSignal();
    // A signal with copper but no contact keeps its copper.
    if (signal && (signal->Empty() || signal->HasContactRefs()))
      doomed.push_back(entry);
  }
  for (oAny* signal : doomed) {
    // A cancel stops the loop but not the function: signals already removed stay removed, and the
    // undo step is still closed below.
    if (!CheckForCancel())
      break;
    drawing->DeselectTree(signal);
    board->RemoveChild(signal, false);
  }
  drawing->EndUndoStep(0);
  ClearStatusMessage();
  return csFinished;
}

cCommand::eCommandState cCmdDelete::RightClick(int32_t, int32_t, uint32_t)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !CheckGroup(false))
    return csContinue;
  oGroup* group = drawing->GetGroup() ? drawing->GetGroup()->ToGroup() : nullptr;
  drawing->BeginUndoStep(GetCommandLine(QStringLiteral("Group")));
  if (drawWindow && drawWindow->GetPseudoObject())
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  if (group)
    group->DeleteMembers();
  // The drawing's group is dropped once its members are gone, so the default prompt set afterwards
  // no longer offers to delete a group.
  drawing->SetGroup(nullptr);
  drawing->EndUndoStep(0);
  ResetLookupTables();
  SetDefaultPrompt();
  if (GroupAction.state > 0 && GroupAction.command == cmdDelete) {
    // State 2 marks the action as done; Start looks for 1 and won't delete again. The origin
    // decides between the two ways of finishing.
    GroupAction.state = 2;
    return GroupAction.origin == cmdCut ? csFinished : csFinishedToIdle;
  }
  return csContinue;
}

void DeleteGroupOfDrawing(oDrawing* drawing)
{
  cDrawWindow* canvas = drawing ? drawing->GetWindow() : nullptr;
  cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr;
  if (!window)
    return;
  // Runs the command directly, without Start. It lives on the stack and must be linked to its
  // window, canvas and queue before RightClick is called.
  cCmdDelete command;
  command.Link(window, canvas, &window->GetQueue(), FindCommandByCode(cmdDelete));
  command.RightClick(0, 0, pmRightButton);
}
