/*
 * Turns objects by a rotation word kept in the drawing's settings. A press (Click or RightClick)
 * stores the object, the set to turn and the pivot; DragMove may then overwrite the drawing's word
 * as the pointer circles the pivot, and Release hands it all to TurnObject, which makes the change
 * as an undo step. Typed names and the selection functions reach TurnObject without a press.
 * m_step keeps the command's own word, so that SetPromptAndRotation can put it back after a drag.
 * NoteFindings has to run before a turn and TellNewFindings after it, as the second compares with
 * the list the first took.
 */
#include "commands/d_rotate.h"

#include "Document/DocumentSelection.h"
#include "commands/d_move.h"
#include "commands/undo.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "model/o_multip.h"
#include "model/o_schematicgroup.h"

#include <QList>
#include <QString>

#include <cmath>
#include <vector>

bool cCmdRotate::DragActive = false;

cCmdRotate::cCmdRotate() : m_step(cRotation::QuarterTurn) {}

cCmdRotate::~cCmdRotate()
{
  // The flag is static and outlives the command, so a command destroyed in mid-drag has to clear
  // it.
  DragActive = false;
  DropObject();
}

int cCmdRotate::DragAngleWord(double degrees)
{
  // A full circle has 4096 steps of about 0.088 degrees. 90 degrees gives 1024; -90 gives -1024,
  // which the mask wraps to 3072; 360 gives 4096, which wraps to 0.
  const double steps = degrees * 4096.0 / 360.0;
  const long rounded = std::lround(steps);
  return int(rounded) & cRotation::AngleMask;
}

// Must come before StartCommon, which shows these texts and writes the step to the drawing through
// SetPromptAndRotation.
void cCmdRotate::Setup(const QString& prompt, const QString& groupSuffix, uint16_t step, int pickCode)
{
  m_prompt = prompt;
  m_groupSuffix = groupSuffix;
  m_step = cRotation(step);
  m_pickCode = pickCode;
}

void cCmdRotate::DropObject()
{
  // The highlight goes first, while m_set still points to a live object: the reset below destroys
  // the set that a left click made.
  if (drawWindow && m_set && drawWindow->GetHighlightObject() == m_set)
    drawWindow->SetHighlightObject(nullptr, 0);
  m_ownedSet.reset();
  m_set = nullptr;
  m_object = nullptr;
  m_dragging = false;
}

cCommand::eCommandState cCmdRotate::StartCommon(const QString& deviceSetError)
{
  DropObject();
  oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetCurrentDeviceSet())
    return Error(deviceSetError);
  m_relative = true;
  m_dragging = false;
  m_startAngle = 0;
  SetPromptAndRotation();
  return csContinue;
}

cCommand::eCommandState cCmdRotate::Start()
{
  Setup(TR("Left-click to select object to rotate"), TR(" (Ctrl+right-click to rotate group)"),
        cRotation::QuarterTurn, 50);
  return StartCommon(TR("The Rotate command can't be used in a device set!"));
}

void cCmdRotate::SetPromptAndRotation()
{
  DragActive = false;
  m_dragging = false;
  oDrawing* drawing = GetDrawing();
  // After a drag the drawing's word holds the dragged object's rotation; writing m_step back makes
  // the next click turn by the usual step again.
  if (drawing)
    drawing->GetSettings().rotation = m_step;
  QueueEvent(evParameterChanged);
  ShowStatusMessage(QString());
  QString text = m_prompt;
  if (drawing && drawing->GetGroup())
    text += m_groupSuffix;
  SetPrompt(text);
}

cCommand::eCommandState cCmdRotate::QuotedParameter(const QString& text)
{
  return NameParameter(text);
}

cCommand::eCommandState cCmdRotate::WordParameter(const QString& text)
{
  // With '=' the word is the rotation to reach, without it the amount to turn by: R90 takes an
  // object from R90 on to R180, =R90 leaves it at R90. A word that does not parse as a rotation is
  // tried as an object's name.
  const bool absolute = text.startsWith(QLatin1Char('='));
  cRotation word;
  if (!ParseRotation(absolute ? text.mid(1) : text, word))
    return NameParameter(text);
  oDrawing* drawing = GetDrawing();
  // "R3" reads as three degrees, but where a part bears that name the user means the
  // part; "=R3" stays an angle.
  if (!absolute && drawing) {
    oAny* editObject = drawing->GetCurrentObject();
    if (oEditable* container = editObject ? editObject->ToEditable() : nullptr) {
      QString unused;
      if (container->FindObjectByName(text.toUpper(), unused))
        return NameParameter(text);
    }
  }
  // Checked before anything is stored, so a refused word leaves the previous step and mode in
  // force.
  const bool freeAngles = drawing && (drawing->GetBoard() || drawing->GetCurrentPackage());
  if (!word.IsRightAngle() && !freeAngles)
    return Error(TR("Non orthogonal orientations can only be used in a board or footprint!"));
  m_relative = !absolute;
  m_step = word;
  if (drawing)
    drawing->GetSettings().rotation = word;
  QueueEvent(evParameterChanged);
  return csContinue;
}

cCommand::eCommandState cCmdRotate::NameParameter(const QString& name)
{
  oDrawing* drawing = GetDrawing();
  oAny* editObject = drawing ? drawing->GetCurrentObject() : nullptr;
  oEditable* container = editObject ? editObject->ToEditable() : nullptr;
  if (!container)
    return csContinue;
  QString message;
  oAny* object = container->FindObjectByName(name.toUpper(), message);
  if (!object)
    return Error(message.isEmpty() ? TR("Unknown object: %1").arg(name) : message);
  // TurnObject reads m_object, so it is set just for this call. Left in place, it would be turned
  // again by the next Release.
  m_object = object;
  oGroup set(object, false);
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  NoteFindings();
  if (TurnObject(x, y, &set))
    TellNewFindings();
  m_object = nullptr;
  return csContinue;
}

void cCmdRotate::NoteFindings()
{
  // Without a live DRC nothing is counted and TellNewFindings stays silent. The signatures are
  // kept, not just their number, because the comparison needs them.
  m_countFindings = MoveCommandDetail::LiveDrcOf(GetDrawing()) != nullptr;
  m_findingsBefore = m_countFindings ? MoveCommandDetail::DrcSignatures() : std::vector<cErrorSignature>();
}

void cCmdRotate::TellNewFindings()
{
  // m_countFindings only says that a live DRC was there before the turn, so it is asked for again
  // here.
  if (m_countFindings && MoveCommandDetail::LiveDrcOf(GetDrawing())) {
    const int added = MoveCommandDetail::CountNewFindings(m_findingsBefore);
    if (m_mirrors)
      ShowStatusMessage(added == 0   ? TR("Mirror: no new DRC findings")
                        : added == 1 ? TR("Mirror: 1 new DRC finding")
                                     : TR("Mirror: %1 new DRC findings").arg(added));
    else
      ShowStatusMessage(added == 0   ? TR("Rotate: no new DRC findings")
                        : added == 1 ? TR("Rotate: 1 new DRC finding")
                                     : TR("Rotate: %1 new DRC findings").arg(added));
  }
  m_findingsBefore.clear();
  m_countFindings = false;
}

cCommand::eCommandState cCmdRotate::Click(int32_t x, int32_t y, uint32_t flags)
{
  cLayerSet excluded;
  excluded.Insert(19);
  oAny* picked = PickObject(x, y, cLayerSet(), excluded, 0xC00, m_pickCode, false);
  if (!picked)
    return csContinue;
  // Only a hit gets this far; a miss has returned above and left the stored state as it was.
  DropObject();
  oAny* object = picked->GetPropertyOwner(52, false);
  if (!object)
    object = picked;
  const tPoint pivot = SnapPoint(x, y, flags, snapGrid);
  m_pivotX = pivot.x;
  m_pivotY = pivot.y;
  m_object = object;
  m_ownedSet = std::make_unique<oGroup>(object, false);
  m_set = m_ownedSet.get();
  // The drawing's word may have changed since the command started. Release writes m_step back, so
  // an old value here would undo that change.
  if (oDrawing* drawing = GetDrawing())
    m_step = drawing->GetSettings().rotation;
  return csContinue;
}

cCommand::eCommandState cCmdRotate::RightClick(int32_t x, int32_t y, uint32_t flags)
{
  if (!CheckGroup(false))
    return csContinue;
  DropObject();
  oDrawing* drawing = GetDrawing();
  // The group belongs to the drawing. It must not go into m_ownedSet, or the next DropObject would
  // delete it.
  m_object = m_set = drawing->GetGroup();
  const tPoint pivot = SnapPoint(x, y, flags, snapGrid);
  m_pivotX = pivot.x;
  m_pivotY = pivot.y;
  m_step = drawing->GetSettings().rotation;
  // A typed point has no release to wait for: it turns the group at once.
  if (typedPoint)
    return Release(x, y, flags, DefaultRotation, 2);
  return csContinue;
}

// The release point is ignored: the turn goes about the pivot stored at the press or by DragMove.
cCommand::eCommandState cCmdRotate::Release(int32_t, int32_t, uint32_t, cRotation, int)
{
  if (!m_object)
    return csContinue;
  NoteFindings();
  const bool placed = TurnObject(m_pivotX, m_pivotY, m_set);
  // Dropped only now, as TurnObject needs the object, the set and the drag state.
  // SetPromptAndRotation blanks the status line, which is why the findings are told after it.
  DropObject();
  SetPromptAndRotation();
  if (placed)
    TellNewFindings();
  return csContinue;
}

bool cCmdRotate::DragMove(int32_t x, int32_t y, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  // Free angles exist only in boards and packages. Elsewhere m_dragging stays false and the
  // release turns by the plain step.
  if (!drawing || !m_object || !m_set || !(drawing->GetBoard() || drawing->GetCurrentPackage()))
    return false;
  if (m_object->IsLocked())
    return false;
  DragActive = true;
  const tPoint point = SnapPoint(x, y, flags, snapGrid);
  // Runs once per drag, at the first point that counts as a drag: it fixes the pivot, the start
  // angle and the marks. Later points only change the drawing's word.
  if (!m_dragging) {
    if (!IsDrag(x, y))
      return false;
    m_dragging = true;
    // The press snaps like the drag points, so that a press on the origin's grid point
    // is exactly on the pivot and every angle is measured between snapped points.
    const tPoint press = SnapPoint(GetPressPoint().x, GetPressPoint().y, flags, snapGrid);
    m_pivotX = press.x;
    m_pivotY = press.y;
    m_object->GetCenter(m_pivotX, m_pivotY);
    // A press right on the pivot has no direction: the first drag point gives it.
    const tPoint from = press.x == m_pivotX && press.y == m_pivotY ? point : press;
    m_startAngle = AngleOfVectorDeg(double(from.x) - m_pivotX, double(from.y) - m_pivotY);
    uint8_t unused = 0;
    m_set->MarkAtPoint(m_pivotX, m_pivotY, cLayerSet(), false, 0, unused);
    // Saved before the drawing's word is overwritten below, so that SetPromptAndRotation can
    // restore it after the release.
    m_step = drawing->GetSettings().rotation;
    // The drag starts at angle 0: until the pointer turns, the object keeps its own
    // rotation, also when it is let go where the drag began.
    m_lastDragAngle = 0;
    drawing->GetSettings().rotation = m_object->GetRotation();
    QueueEvent(evParameterChanged);
    ShowStatusMessage(m_object->GetInfoText());
    return true;
  }
  // With the pivot at (0,0) and the press at (10,0) the start angle is 0; a pointer at (0,10)
  // gives 90 degrees, word 1024. The object itself is not turned before the release, so each point
  // is measured from its original rotation and rounding does not add up.
  const double angle =
      AngleOfVectorDeg(double(point.x) - m_pivotX, double(point.y) - m_pivotY) - m_startAngle;
  const int word = DragAngleWord(angle);
  if (word != m_lastDragAngle) {
    drawing->GetSettings().rotation = cRotation::Concatenated(m_object->GetRotation(), cRotation(uint16_t(word)));
    QueueEvent(evParameterChanged);
    m_lastDragAngle = word;
  }
  return true;
}

namespace RotateDetail {

// Takes back the step just closed, when it was the outermost one.
void TakeBackStep(oDrawing* drawing)
{
  cUndoHandler* log = drawing->GetWindowUndoHandler();
  // While an outer step is still recording, as in TurnSelection, the turn is part of that step,
  // and whoever opened it takes it back.
  if (!log || log->IsRecording())
    return;
  // Undo alone would leave the refused turn open to a redo.
  log->Undo(false);
  log->DropRedoSteps();
}

} // namespace RotateDetail

bool cCmdRotate::TurnObject(int32_t x, int32_t y, oAny* set)
{
  oDrawing* drawing = GetDrawing();
  // Nothing to turn still returns true, as false stands for a refused connection: TurnSelection
  // would then take back the turns of the other objects as well.
  if (!drawing || !m_object || !set || set->Empty()) {
    Beep();
    Error(QString());
    return true;
  }
  cBusyCursor busy;
  const bool isGroup = m_object == drawing->GetGroup();
  drawing->BeginUndoStep(GetCommandLine(isGroup ? QStringLiteral("Group") : QString()));
  // A drag has already marked its set and found its pivot in DragMove. Otherwise the set is marked
  // at the given point before GetCenter may move the pivot to the object's own reference point; a
  // sheet group keeps the given point.
  if (!m_dragging) {
    uint8_t unused = 0;
    set->MarkAtPoint(x, y, cLayerSet(), false, 0, unused);
    if (!m_object->ToSheetGroup())
      m_object->GetCenter(x, y);
  }
  // In a drag or after '=' the drawing's word is the rotation to reach, and Combine derives the
  // turn from the object's present one: an object at R90 dragged by 30 degrees has the word R120
  // and turns by R30. Otherwise the word is the turn itself.
  const cRotation current = drawing->GetSettings().rotation;
  cRotation turn = m_dragging || !m_relative ? cRotation::Combine(m_object->GetRotation(), current) : current;
  const bool placed = m_object->PlaceTransformed(turn, x, y, 0, 0, true, set);
  // Closed before the check below, because TakeBackStep does nothing while a step is recording.
  drawing->EndUndoStep(0);
  // A refused connection (a pin turned onto the net of its part's other pin) leaves
  // the object as it was.
  if (!placed)
    RotateDetail::TakeBackStep(drawing);
  return placed;
}

void cCmdRotate::TurnSelection()
{
  oDrawing* drawing = GetDrawing();
  cDocumentSelection* selection = drawing ? drawing->GetSelection() : nullptr;
  if (!selection)
    return;
  // A list of its own, so the loop does not depend on the selection staying unchanged during the
  // turns.
  const QList<oAny*> objects = selection->GetObjects().values();
  bool placed = true;
  NoteFindings();
  // The steps TurnObject opens nest in this one. One undo therefore reverts the whole selection,
  // and a single refusal takes back the turns of all its objects.
  drawing->BeginUndoStep(GetCommandLine(QString()));
  for (oAny* object : objects) {
    if (oSchematicGroup* group = object->ToSchematicGroup())
      if (group->GetSheetGroup())
        object = group->GetSheetGroup();
    int32_t x = 0, y = 0;
    object->GetCenter(x, y);
    oGroup set(object, false);
    m_object = object;
    m_dragging = false;
    // TurnObject stands first in the expression: behind placed, it would be skipped for the
    // objects after a refusal.
    placed = TurnObject(x, y, &set) && placed;
  }
  m_object = nullptr;
  drawing->EndUndoStep(0);
  if (!placed)
    RotateDetail::TakeBackStep(drawing);
  else
    TellNewFindings();
}

// The call with first set saves the drawing's word in m_step, the other one writes it back, so a
// change of the word in between does not last. With discard the stored object is dropped too, in
// either call.
void cCmdRotate::Reset(bool first, bool discard)
{
  oDrawing* drawing = GetDrawing();
  if (first) {
    if (drawing)
      m_step = drawing->GetSettings().rotation;
    if (discard) {
      DropObject();
      SetPrompt(QString());
    }
  } else {
    if (discard)
      DropObject();
    if (drawing)
      drawing->GetSettings().rotation = m_step;
    QueueEvent(evParameterChanged);
  }
}

namespace {

void TurnSelectionOfDrawing(oDrawing* drawing, int code, uint16_t word)
{
  cDrawWindow* canvas = drawing ? drawing->GetWindow() : nullptr;
  cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr;
  if (!window)
    return;
  // TurnObject takes its word from the drawing's settings, not from m_step, so the fixed word is
  // put there for the call and the user's own comes back afterwards.
  const cRotation saved = drawing->GetSettings().rotation;
  drawing->GetSettings().rotation = cRotation(word);
  {
    // The command is used without Start, so Link has to give it its window, canvas and queue
    // before TurnSelection asks for the drawing.
    cCmdRotate command;
    command.Link(window, canvas, &window->GetQueue(), FindCommandByCode(code));
    command.TurnSelection();
  }
  drawing->GetSettings().rotation = saved;
}

} // namespace

void RotateSelectionOfDrawing(oDrawing* drawing)
{
  TurnSelectionOfDrawing(drawing, cmdRotate, cRotation::QuarterTurn);
}

void MirrorSelectionOfDrawing(oDrawing* drawing)
{
  TurnSelectionOfDrawing(drawing, cmdMirror, cRotation::MirrorBit);
}
