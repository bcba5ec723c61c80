/*
 * Turns a wire corner into a mitered one across a press, an optional drag and a release. Click has
 * Prepare collect the joint's wires into m_wires and give the two straight ones to the bend;
 * DragMove hides them and attaches the bend as a preview; Release swaps them for copies of the
 * bend's pieces. m_wires holds pointers to wires of the drawing, valid only while the joint is
 * pending. DropPending leads back to the idle state from any point, and a set m_joint between
 * events means that the bend exists.
 */
#include "commands/d_miter.h"

#include "editor/drawwindow.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_bend.h"
#include "model/o_drawin.h"
#include "model/o_junction.h"
#include "model/o_list.h"
#include "model/o_multip.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QString>

#include <vector>

namespace MiterCommand {

// Wires on this layer take no part in a joint, so a press on one finds no two ends and is refused.
constexpr int kUnrouted = 19;
// Of several wires of one owner at the click, the joint needs only one.
constexpr uint32_t kJointPick = pickDropDuplicates | pickOnlyConnected;
constexpr int kPickKind = 116;
// Two straight wires, plus the earlier miter wire between them when that is computed again.
constexpr int kMaxJointWires = 3;

// A via or a junction at one of the points makes the joint more than a corner.
bool HasViaOrJunctionAt(oAny* owner, const std::vector<tPoint>& points)
{
  // Positions must match exactly; a via that merely overlaps the corner does not count.
  for (cObjectList* list : owner->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      if (!child->ToVia() && !child->ToJunction())
        continue;
      tPoint at;
      child->GetCenter(at.x, at.y);
      for (const tPoint& point : points)
        if (point == at)
          return true;
    }
  return false;
}

} // namespace MiterCommand

cCmdMiter::cCmdMiter() = default;

cCmdMiter::~cCmdMiter()
{
  // Shows wires again that a drag had hidden, so that none stays marked after the command is gone.
  DropPending();
}

cCommand::eCommandState cCmdMiter::Start()
{
  m_joint = nullptr;
  m_owner = nullptr;
  m_wires.clear();
  m_first = m_second = -1;
  m_dragging = false;
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetCurrentDeviceSet())
    return Error(TR("The Miter command can't be used in a device set!"));
  SetPrompt(TR("Left-click on a wire joint to miter (or in the middle of a wire to re-miter)"));
  return csContinue;
}

cCommand::eCommandState cCmdMiter::WordParameter(const QString& text)
{
  // The bend was computed with the old settings, so a pending joint is given up before a number
  // changes them.
  DropPending();
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  // Only numbers mean something here; other words are passed over.
  if (!IsNumericText(text))
    return csContinue;
  if (!SetMiter(drawing->GetSettings(), text))
    return Error(QString());
  return csContinue;
}

cCommand::eCommandState cCmdMiter::Click(int32_t x, int32_t y, uint32_t)
{
  m_dragging = false;
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), MiterCommand::kJointPick, MiterCommand::kPickKind, false);
  if (!picked)
    return csContinue;
  if (picked->IsLocked()) {
    Beep();
    return csContinue;
  }
  DropPending();
  if (!Prepare(picked, x, y)) {
    Beep();
    // Prepare can fail halfway with the joint and some wires already stored; this clears them.
    DropPending();
  }
  return csContinue;
}

bool cCmdMiter::Prepare(oAny* picked, int32_t x, int32_t y)
{
  oWire* wire = picked->ToWire();
  oStructured* owner = picked->Parent() ? picked->Parent()->ToStructured() : nullptr;
  if (!wire || !owner)
    return false;
  m_joint = picked;
  m_owner = owner;
  m_wires.clear();
  m_first = m_second = -1;

  // The points of the joint: the picked wire's end at the click, or both its ends when
  // the click is in its middle (an earlier miter wire).
  const int picks = wire->GetPickedEnds(x, y);
  // 3 means that both ends were picked, which is a click in the middle; 2 alone means the other
  // end.
  const bool middle = picks == 3;
  std::vector<tPoint> points;
  if (middle)
    points = {wire->OneEnd(), wire->OtherEnd()};
  else
    points = {wire->GetEndPoint(picks == 2)};
  if (MiterCommand::HasViaOrJunctionAt(owner, points))
    return false;

  // Ends counts the straight wires that touch the joint, middles the picked miter wire itself. For
  // a plain corner the list is [a, b] with indexes 0 and 1; for a click on a miter wire found
  // between them it is [a, miter, b] with indexes 0 and 2.
  int ends = 0;
  int middles = 0;
  for (cObjectList* list : owner->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      oWire* candidate = child->ToWire();
      if (!candidate || candidate->GetLayer() != wire->GetLayer())
        continue;
      bool atEnd = false;
      // Tested before the ends, since the picked wire touches both points itself and would
      // otherwise count as a straight one.
      if (middle && candidate == wire) {
        ++middles;
      } else {
        for (const tPoint& point : points)
          if (candidate->GetEndAt(point) >= 0)
            atEnd = true;
        if (!atEnd)
          continue;
      }
      if (candidate->IsLocked() || candidate->GetLayer() == MiterCommand::kUnrouted)
        continue;
      if (atEnd) {
        // A third end would make it a branch, and a miter needs exactly two straight wires.
        if (candidate->IsArc() || ++ends > 2)
          return false;
        // The indexes move up by one, so after two finds m_first has the earlier wire and m_second
        // the later. The size is the index that the push_back below will fill.
        m_first = m_second;
        m_second = int(m_wires.size());
      } else if (middles > 1) {
        return false;
      }
      if (candidate->cap != 1)
        return false;
      m_wires.push_back(candidate);
      if (int(m_wires.size()) > MiterCommand::kMaxJointWires)
        return false;
    }
  if (ends != 2 || m_first < 0 || (middle && middles != 1))
    return false;
  const oWire* a = m_wires[size_t(m_first)];
  const oWire* b = m_wires[size_t(m_second)];
  // The two wires must agree in width and style, since one miter joins them.
  if (a->GetLayer() != b->GetLayer() || a->width != b->width || a->style != b->style)
    return false;
  // Kept for later joints; DropPending only detaches it from its wires.
  if (!m_bend)
    m_bend = std::make_unique<oBend>(owner);
  m_bend->SetOwner(owner);
  return ComputeMiter();
}

bool cCmdMiter::ComputeMiter()
{
  // Also called when settings change during a drag, so the two indexes must keep matching the
  // order of m_wires.
  if (!m_bend || m_first < 0 || m_second < 0)
    return false;
  return m_bend->AttachCorner(m_wires[size_t(m_first)], m_wires[size_t(m_second)]);
}

bool cCmdMiter::DragMove(int32_t x, int32_t y, uint32_t)
{
  // Runs once per joint, when the mouse has moved far enough to count as a drag; a plain click
  // never hides anything and still gets its miter on release.
  if (m_joint && !m_dragging && IsDrag(x, y)) {
    m_dragging = true;
    HideJoint(true);
    SelectObject(m_bend.get(), true);
  }
  return m_dragging;
}

cCommand::eCommandState cCmdMiter::Release(int32_t, int32_t, uint32_t, cRotation, int)
{
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  if (!m_joint)
    return csContinue;
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing && m_bend && m_owner)) {
    DropPending();
    return csContinue;
  }
  // The bend hands out one work wire that each call overwrites.
  std::vector<oWire*> pieces;
  for (oWire* piece = m_bend->FirstPiece(); piece; piece = m_bend->NextPiece())
    pieces.push_back(static_cast<oWire*>(piece->Duplicate()));
  // Shown again before the undo step, so that the old wires are not recorded with the hiding flag.
  // Without pieces the drawing stays as it was.
  HideJoint(false);
  if (!pieces.empty()) {
    // The new wires run the way the first of the old ones did.
    const oWire* first = m_wires.front();
    // Say the pieces run from A to D. An old first wire A-K shares its start and K-D its end, so
    // both keep the direction; K-A matches neither and reverses it.
    const bool reverse =
      first->OneEnd() != pieces.front()->OneEnd() && first->OtherEnd() != pieces.back()->OtherEnd();
    drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
    m_owner->ReplaceWires(m_wires, pieces, reverse);
    drawing->EndUndoStep();
    m_owner->Redraw(IdentityTransformation, drawWindow);
  }
  for (oWire* piece : pieces)
    delete piece;
  // These wires have been replaced, so the list is emptied before DropPending can touch them.
  m_wires.clear();
  DropPending();
  return csContinue;
}

cCommand::eCommandState cCmdMiter::RightClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing()) {
    cDrawingSettings& settings = drawing->GetSettings();
    // The sign belongs to the drawing's settings, so the change outlasts this joint.
    settings.miterSign = !settings.miterSign;
    QueueEvent(evParameterChanged);
  }
  return csContinue;
}

void cCmdMiter::LayerChanged()
{
  // If the new settings allow no miter, the bend is emptied so that it does not keep the old
  // shape.
  if (m_joint && !ComputeMiter())
    m_bend->Clear();
  if (attached)
    RefreshPreview();
}

void cCmdMiter::Reset(bool first, bool discard)
{
  if (discard) {
    DropPending();
    return;
  }
  if (!m_dragging)
    return;
  // Suspended, the drawing shows the joint as it is; resumed, the bend again.
  HideJoint(!first);
}

void cCmdMiter::HideJoint(bool hide)
{
  // Makes repeated calls harmless, so DropPending can call this whether or not a drag began.
  if (hide == m_hidden)
    return;
  m_hidden = hide;
  for (oWire* wire : m_wires) {
    if (hide)
      wire->SetFlags(ofMarked);
    else
      wire->ClearFlags(ofMarked);
    wire->Redraw(IdentityTransformation, drawWindow);
  }
}

void cCmdMiter::DropPending()
{
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  // Must come before the list is cleared, because the wires to show again are found through it.
  HideJoint(false);
  if (m_bend)
    m_bend->Attach(nullptr, nullptr, 2, true);
  m_wires.clear();
  m_first = m_second = -1;
  m_joint = nullptr;
  m_owner = nullptr;
  m_dragging = false;
}
