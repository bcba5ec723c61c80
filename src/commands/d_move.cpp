#include "commands/d_move.h"

#include "checks/drcerrors.h"
#include "checks/drcobserver.h"
#include "checks/ratsnestobserver.h"
#include "commands/d_group.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_elemen.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "model/o_module.h"
#include "model/o_multip.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "routing/mover.h"
#include "settings.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace MoveCommandDetail {

// The signals whose airwires a move of the group's members touches: those of moved
// copper and those of the contacts of moved elements.
QSet<oSignal*> CollectTouchedSignals(oGroup* group, oBoard* board)
{
  QSet<oSignal*> signalSet;
  QSet<oAny*> elements;
  for (cGroupIterator it(*group); oAny* member = it.Current(); it.Next()) {
    if (oSignal* signal = member->GetSignal())
      signalSet.insert(signal);
    if (member->ToElement())
      elements.insert(member);
  }
  if (elements.isEmpty())
    return signalSet;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next()) {
    oSignal* signal = entry->ToSignal();
    if (!signal || signalSet.contains(signal))
      continue;
    for (cObjectListIterator child(const_cast<cObjectList&>(signal->GetChildren())); oAny* object = child.Current();
         child.Next())
      if (const oContactRef* reference = object->ToContactRef(); reference && elements.contains(static_cast<oAny*>(reference->GetElement()))) {
        signalSet.insert(signal);
        break;
      }
  }
  return signalSet;
}

// The live DRC of the drawing's board, while it checks what changes.
const cDRCObserver* LiveDrcOf(oDrawing* drawing)
{
  const oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  const cDRCObserver* observer = board ? board->GetDrcObserver() : nullptr;
  return observer && observer->IsEnabled() ? observer : nullptr;
}

bool SignatureBefore(const cErrorSignature& a, const cErrorSignature& b)
{
  if (a.GetHash() != b.GetHash())
    return a.GetHash() < b.GetHash();
  if (a.GetKind() != b.GetKind())
    return a.GetKind() < b.GetKind();
  return a.GetLayer() < b.GetLayer();
}

// The signatures of the listed findings, in order. Each finding makes its outline for
// its signature once in its life; a board can list tens of thousands.
std::vector<cErrorSignature> DrcSignatures()
{
  const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  std::vector<cErrorSignature> signatures;
  const int count = list.GetErrorCount(false);
  signatures.reserve(size_t(count));
  for (int i = 0; i < count; ++i)
    signatures.push_back(list.GetError(i)->GetSignature());
  std::sort(signatures.begin(), signatures.end(), SignatureBefore);
  return signatures;
}

// The findings now listed that were not before: each earlier one matches once, so that
// a second finding of the same shape still counts. A finding that moved with the
// objects has another outline and is new where it now lies.
int CountNewFindings(const std::vector<cErrorSignature>& before)
{
  const std::vector<cErrorSignature> now = DrcSignatures();
  int added = 0;
  auto old = before.begin();
  for (const cErrorSignature& signature : now) {
    while (old != before.end() && SignatureBefore(*old, signature))
      ++old;
    if (old != before.end() && *old == signature)
      ++old;
    else
      ++added;
  }
  return added;
}

} // namespace MoveCommandDetail

using namespace MoveCommandDetail;

cCmdMove::cCmdMove() = default;

cCmdMove::~cCmdMove()
{
  oDrawing* drawing = GetDrawing();
  if (m_mover) {
    RevertLastMove(false);
    // Carrying the group when a sheet switch ends MOVE: the next MOVE on the other
    // sheet takes it up where it was carried.
    oAny* group = drawing ? drawing->GetGroup() : nullptr;
    if (group && !group->Empty() && m_mover->GetMovedObject() == group)
      drawing->RememberMove(m_lastX, m_lastY);
  }
  DropCarried();
  if (m_started)
    SetRatsnestObserver(m_ratsnestWasOn);
}

int cCmdMove::GetMoveMode() const
{
  const oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetBoard())
    return drawing->GetSettings().moveMode;
  return cMover::mmFree;
}

void cCmdMove::SetRatsnestObserver(bool on)
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  cRatsNestObserver* observer = board ? board->GetRatsNestObserver() : nullptr;
  if (!observer)
    return;
  if (on)
    observer->Enable();
  else
    observer->Disable();
}

cRotation cCmdMove::BuildRotation() const
{
  const oDrawing* drawing = GetDrawing();
  return cRotation::Concatenated(drawing ? drawing->GetSettings().rotation : DefaultRotation, m_carriedRotation);
}

void cCmdMove::SetDefaultPrompt()
{
  const oDrawing* drawing = GetDrawing();
  QString prompt = TR("Left-click to select object to move");
  if (drawing && drawing->GetGroup())
    prompt += TR(" (Ctrl+right-click to move group)");
  SetPrompt(prompt);
}

bool cCmdMove::TakesRightClick(int32_t, int32_t)
{
  return IsCarrying();
}

cCommand::eCommandState cCmdMove::Start()
{
  oDrawing* drawing = GetDrawing();
  m_picked = nullptr;
  m_rotated = m_dragged = false;
  if (drawing)
    drawing->GetSettings().rotation = DefaultRotation;
  m_carriedRotation = DefaultRotation;
  m_exact = m_exactGrab = m_byName = false;
  SetDefaultPrompt();
  mirrorOnMiddleClick = true;
  m_mover.reset();
  m_tentative = false;
  if (!m_started) {
    oBoard* board = drawing ? drawing->GetBoard() : nullptr;
    cRatsNestObserver* observer = board ? board->GetRatsNestObserver() : nullptr;
    m_ratsnestWasOn = observer && observer->IsEnabled();
    m_started = true;
    SetRatsnestObserver(false);
  }
  int32_t x = 0, y = 0;
  oGroup* transferred = drawing && drawing->GetRememberedMove(&x, &y) ? drawing->GetRememberedMove()->ToGroup() : nullptr;
  if (transferred) {
    transferred->MoveToSheet(nullptr, IdentityTransformation);
    StartCarrying(x, y, transferred, 0);
  } else if (GroupAction.state == 1 && GroupAction.command == cmdMove && GroupAction.origin == cmdGroup) {
    GroupAction.state = 2;
    // The button went down in GROUP: the drag is measured from there.
    pressX = LastGroupPoint.x;
    pressY = LastGroupPoint.y;
    RightClick(LastGroupPoint.x, LastGroupPoint.y, pmRightButton);
    // GROUP saw the pointer leave the drag distance: the button is still down and its
    // release places the group, also when the release is the next entry of the queue.
    m_dragged = true;
    dragPlacing = true;
  } else {
    QueueEvent(evParameterChanged);
  }
  return csContinue;
}

void cCmdMove::StartCarrying(int32_t x, int32_t y, oAny* object, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !object)
    return;
  m_grabX = m_lastX = x;
  m_grabY = m_lastY = y;
  // What the live DRC lists before anything moves, so that the placement can tell the
  // user what it added: the hatching alone is easily missed.
  m_countFindings = LiveDrcOf(drawing) != nullptr;
  m_findingsBefore = m_countFindings ? DrcSignatures() : std::vector<cErrorSignature>();
  const tPoint start = m_exact || m_exactGrab ? tPoint(x, y) : SnapPoint(x, y, flags, snapGrid);
  m_mover = std::make_unique<cMover>(drawing, start.x, start.y, x, y, object, GetMoveMode(), flags);
  tPoint first = start;
  int px = 0, py = 0;
  if (queue && queue->IsEmpty() && drawWindow && drawWindow->GetDisplayDevice() && drawWindow->GetCursorPosition(px, py))
    first = ToDrawing(px, py);
  RawMouseMove(first, flags);
  if (drawWindow) {
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
    drawWindow->SetTracking(true);
    drawWindow->SetTrackedObject(m_mover->GetGroup(), IdentityTransformation, true);
  }
  const QString what = object->ToGroup() ? TR("group") : TR("object");
  SetPrompt(object->GetInfoText() + TR(" (Left-click to place ") + what + QStringLiteral(")"));
}

bool cCmdMove::RawMouseMove(tPoint point, uint32_t modifiers)
{
  if (!m_mover)
    return false;
  if (drawWindow)
    drawWindow->SetHighlightObject(nullptr, 0);
  RevertLastMove(true);
  MoveTo(point.x, point.y, modifiers);
  return true;
}

void cCmdMove::MoveTo(int32_t x, int32_t y, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_mover)
    return;
  m_lastX = x;
  m_lastY = y;
  const tPoint target = m_exact ? tPoint(x, y) : SnapPoint(x, y, flags, snapGrid);
  m_target = target;
  cUndoHandler* log = drawing->GetWindowUndoHandler();
  const int before = log ? log->GetUndoPosition() : 0;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  m_mover->Move(target.x, target.y, BuildRotation(), (flags & pmControl) != 0, (flags & pmShift) != 0);
  drawing->EndUndoStep(1);
  // Only a step that the log kept can be taken back; without one the move stays. The
  // position tells, not the number of steps: after an undo the kept step replaces the
  // redo steps, and the number may stay the same.
  m_tentative = log && log->GetUndoPosition() > before;
}

void cCmdMove::RevertLastMove(bool hold)
{
  oDrawing* drawing = GetDrawing();
  cUndoHandler* log = drawing ? drawing->GetWindowUndoHandler() : nullptr;
  if (!log || !m_tentative)
    return;
  oBoard* board = hold ? drawing->GetBoard() : nullptr;
  if (board)
    board->HoldRouting(true);
  const uint32_t flags = m_picked ? m_picked->GetFlags() : 0;
  log->Undo(false);
  if (m_picked) {
    m_picked->ClearFlags(~0u);
    m_picked->SetFlags(flags);
  }
  log->DropRedoSteps();
  m_tentative = false;
  if (board)
    board->HoldRouting(false);
}

void cCmdMove::DropCarried()
{
  const bool carried = m_mover != nullptr;
  if (drawWindow && carried && drawWindow->GetTrackedObject() == m_mover->GetGroup()) {
    drawWindow->SetTrackedObject(nullptr, IdentityTransformation, false);
    drawWindow->SetTracking(false);
  }
  m_mover.reset();
  m_picked = nullptr;
  m_exact = m_tentative = m_exactGrab = m_byName = false;
  m_carriedRotation = DefaultRotation;
  if (oDrawing* drawing = GetDrawing(); drawing && carried) {
    drawing->GetSettings().rotation = DefaultRotation;
    QueueEvent(evParameterChanged);
  }
}

cCommand::eCommandState cCmdMove::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  oAny* editObject = drawing ? drawing->GetCurrentObject() : nullptr;
  oEditable* container = editObject ? editObject->ToEditable() : nullptr;
  if (!container)
    return cCommand::WordParameter(text);
  QString message;
  oAny* object = container->FindObjectByName(text.toUpper(), message);
  if (!object) {
    // The rest of the line goes; MOVE waits for a pick.
    Error(message.isEmpty() ? TR("Unknown object: %1").arg(text) : message);
    SetDefaultPrompt();
    return csContinue;
  }
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  m_picked = object;
  m_exactGrab = false;
  m_byName = true;
  StartCarrying(x, y, object, 0);
  return csContinue;
}

cCommand::eCommandState cCmdMove::Click(int32_t x, int32_t y, uint32_t flags)
{
  m_dragged = m_rotated = false;
  cLayerSet excluded;
  excluded.Insert(19);
  oAny* object = PickObject(x, y, cLayerSet(), excluded, 0xC00, 116, false);
  if (!object)
    return csContinue;
  m_picked = object;
  m_exactGrab = typedPoint;
  m_byName = false;
  StartCarrying(x, y, object, flags);
  return csContinue;
}

void cCmdMove::SetPoint(int32_t x, int32_t y, uint32_t flags)
{
  if (!m_mover)
    return;
  m_exact = true;
  // The grab point goes to the typed point: the object moves by the distance between
  // the point it was taken at and this one. Only an object taken by its name is put
  // down with its origin on the point.
  int32_t targetX = x, targetY = y;
  oAny* object = m_mover->GetMovedObject();
  if (m_byName && object && !object->ToGroup()) {
    int32_t cx = 0, cy = 0;
    object->GetCenter(cx, cy);
    // From the point the object was moved to, which the grid may have snapped away from
    // the last point.
    targetX = int32_t(int64_t(m_target.x) + x - cx);
    targetY = int32_t(int64_t(m_target.y) + y - cy);
  }
  RawMouseMove(tPoint(targetX, targetY), flags);
  m_exact = false;
}

cCommand::eCommandState cCmdMove::PlaceAttached(int32_t, int32_t, uint32_t, cRotation)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_mover)
    return csContinue;
  const QString step = GetCommandLine(QString());
  if (m_tentative)
    drawing->JoinUndoStep(step);
  else
    drawing->BeginUndoStep(step);
  bool placed = true;
  oGroup* transferred = drawing->GetRememberedMove() ? drawing->GetRememberedMove()->ToGroup() : nullptr;
  const bool transfer = transferred && m_mover->GetMovedObject() == transferred;
  if (transfer) {
    oSheet* sheet = drawing->GetCurrentSheet();
    oModule* module = drawing->GetCurrentModule();
    if (module && !oModule::CanMoveToModule(module, transferred, true))
      placed = false;
    else if (sheet)
      transferred->MoveToSheet(sheet, IdentityTransformation);
  }
  if (placed)
    placed = m_mover->Finish(BuildRotation());
  if (placed)
    if (oSheet* sheet = drawing->GetCurrentSheet())
      placed = sheet->ReconnectIdleInstances();
  oBoard* board = drawing->GetBoard();
  cRatsNestObserver* observer = board ? board->GetRatsNestObserver() : nullptr;
  const QSet<oSignal*> touched =
      observer && m_ratsnestWasOn && m_mover->GetGroup() ? CollectTouchedSignals(m_mover->GetGroup(), board) : QSet<oSignal*>();
  DropCarried();
  if (transfer && placed)
    drawing->ClearRememberedMove();
  // The airwires of what moved come up to date with the placement, in its step.
  if (placed && observer && m_ratsnestWasOn) {
    observer->Enable();
    for (oSignal* signal : touched)
      observer->OnObjectChanged(signal, nullptr);
  }
  drawing->EndUndoStep(0);
  if (observer)
    observer->Disable();
  if (!placed) {
    // A refused placement leaves no moved objects behind: wires over pins whose
    // connection was refused would corrupt the design.
    if (cUndoHandler* log = drawing->GetWindowUndoHandler()) {
      log->Undo(false);
      log->DropRedoSteps();
    }
  }
  if (placed && m_countFindings && LiveDrcOf(drawing)) {
    const int added = CountNewFindings(m_findingsBefore);
    ShowStatusMessage(added == 0 ? TR("Move: no new DRC findings")
                                 : added == 1 ? TR("Move: 1 new DRC finding")
                                              : TR("Move: %1 new DRC findings").arg(added));
  }
  m_findingsBefore.clear();
  m_countFindings = false;
  SetDefaultPrompt();
  return placed ? csContinue : csError;
}

cCommand::eCommandState cCmdMove::Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button)
{
  eCommandState state = csContinue;
  if (m_dragged && m_mover && !(button == Qt::RightButton && m_rotated)) {
    // The objects land where the button came up: a release that no movement to its
    // point came before (the movements were merged while the program was busy) would
    // otherwise leave them at the last point shown.
    if (tPoint(x, y) != m_target)
      RawMouseMove(tPoint(x, y), flags);
    state = PlaceAttached(x, y, flags, rotation);
  }
  m_rotated = false;
  if (state != csContinue)
    return state;
  if (button == Qt::LeftButton && IsGroupDefaultOn() && GroupAction.state > 0 && GroupAction.command == cmdMove)
    return csFinishedToIdle;
  return csContinue;
}

bool cCmdMove::DragMove(int32_t x, int32_t y, uint32_t)
{
  if (IsDrag(x, y))
    m_dragged = true;
  return m_dragged;
}

cCommand::eCommandState cCmdMove::RightClick(int32_t x, int32_t y, uint32_t flags)
{
  m_dragged = false;
  oDrawing* drawing = GetDrawing();
  if (m_mover) {
    if (drawing && drawing->GetCurrentDeviceSet()) {
      Beep();
      return csContinue;
    }
    m_rotated = true;
    const cRotation turn((flags & pmShift) ? 3 * cRotation::QuarterTurn : cRotation::QuarterTurn);
    m_carriedRotation.Concatenate(turn);
    RawMouseMove(tPoint(x, y), flags);
    return csContinue;
  }
  // Without a group MOVE goes on waiting for a pick.
  if (!CheckGroup(false))
    return csContinue;
  m_carriedRotation = DefaultRotation;
  m_exactGrab = typedPoint;
  m_byName = false;
  StartCarrying(x, y, drawing->GetGroup(), flags);
  cCommand::CancelObjectChoice();
  return csContinue;
}

cCommand::eCommandState cCmdMove::MiddleClick(int32_t x, int32_t y, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetCurrentDeviceSet())
    return csContinue;
  cCommand::MiddleClick(x, y, flags);
  RawMouseMove(tPoint(x, y), flags);
  return csContinue;
}

void cCmdMove::KeyPress(int, uint32_t modifiers)
{
  if (!m_mover)
    return;
  RevertLastMove(true);
  if (!m_exact && !m_exactGrab) {
    const tPoint start = SnapPoint(m_grabX, m_grabY, modifiers, snapGrid);
    m_mover->SetStart(start.x, start.y);
  }
  MoveTo(m_lastX, m_lastY, modifiers);
}

void cCmdMove::LayerChanged()
{
  if (!m_mover || GetMoveMode() == m_mover->GetMoveMode())
    return;
  RevertLastMove(true);
  m_mover->SetMoveMode(GetMoveMode());
  MoveTo(m_lastX, m_lastY, 0);
}

bool cCmdMove::IsEmptyHanded()
{
  return !IsCarrying();
}

bool cCmdMove::IsCarrying()
{
  return m_mover != nullptr;
}

cRotation cCmdMove::GetAttachedRotation()
{
  return DefaultRotation;
}

void cCmdMove::CancelObjectChoice()
{
  cCommand::CancelObjectChoice();
  if (m_suspending || !m_mover)
    return;
  RevertLastMove(false);
  DropCarried();
  SetDefaultPrompt();
}

void cCmdMove::Suspend(bool takesCanvas)
{
  // A nested command ends a pending pick choice; what is carried stays.
  m_suspending = true;
  cCommand::Suspend(takesCanvas);
  m_suspending = false;
}

void cCmdMove::Reset(bool, bool discard)
{
  if (!discard || !m_mover)
    return;
  RevertLastMove(false);
  DropCarried();
}

void cCmdMove::Resume()
{
  cCommand::Resume();
  if (m_mover && drawWindow) {
    drawWindow->SetTracking(true);
    drawWindow->SetTrackedObject(m_mover->GetGroup(), IdentityTransformation, true);
  }
}
