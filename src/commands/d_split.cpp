/*
 * Cuts a wire in two at a clicked point and lets the common point follow the cursor until the next
 * click puts the pieces in its place. Click picks the wire and BeginSplit builds m_first and
 * m_second from it; AttachHalves hands both to the bend, which becomes the attached object.
 * PlaceAttached swaps copies of the bend's pieces for the wire and calls BeginSplit again on the
 * last one, so a chain runs until a click ends it. While a chain runs, m_container remembers the
 * owner whose wires still have to be tidied.
 */
#include "commands/d_split.h"

#include "cstools.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_any.h"
#include "model/o_bend.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QString>

#include <cmath>
#include <vector>

namespace SplitCommand {

constexpr int kUnrouted = 19;
constexpr int kPickKind = 116;

} // namespace SplitCommand

// ---- the bend of a split

void cSplitBend::UpdateSecondHalf()
{
  if (!m_second)
    return;
  double degrees = 0;
  // In every other pending state degrees stays 0 and the second half becomes straight.
  if (GetPendingMode() == 1 && GetPendingCentreSign() == 0) {
    if (GetPendingRadius() != 0) {
      const tPoint a = m_second->OneEnd(), b = m_second->OtherEnd();
      const double chord = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
      const double radius = std::fabs(GetPendingRadius());
      // A chord c on radius r spans 2 * asin(c / 2 / r): chord 10 with radius 10 gives 60 degrees,
      // with radius 5 a half circle. A radius below half the chord cannot reach both ends, so the
      // half stays straight; the test also keeps asin within its range.
      degrees = radius >= chord / 2 ? 2 * std::asin(chord / 2 / radius) * 180 / M_PI : 0;
      if (GetPendingRadius() < 0)
        degrees = -degrees;
    } else {
      degrees = GetPendingCurve();
    }
  }
  // The curve is kept in millionths of a degree, so 60 degrees are stored as 60000000.
  m_second->curve = RoundToInt(degrees * 1000000);
}

// A fixed radius gives a different angle for each chord length, so the arc is worked out anew
// after every move of the point.
int32_t cSplitBend::SetSecondPoint(int32_t x, int32_t y)
{
  const int32_t answer = oBend::SetSecondPoint(x, y);
  UpdateSecondHalf();
  return answer;
}

// ---- the command

cCmdSplit::cCmdSplit() = default;

cCmdSplit::~cCmdSplit()
{
  // The attached object may be the bend itself, so it is detached before m_bend is destroyed.
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  if (m_wire)
    MarkWire(false);
  m_bend.reset();
  oDrawing* drawing = GetDrawing();
  // A container still set here means that a chain placed pieces but never came to its closing
  // click. The tidying it still owes joins the last undo step instead of making one of its own.
  if (m_container && drawing) {
    drawing->JoinUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
    m_container->Optimize(cLayerSet(m_layer));
    drawing->EndUndoStep();
  }
}

cCommand::eCommandState cCmdSplit::Start()
{
  m_wire = nullptr;
  m_container = nullptr;
  m_layer = 0;
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetCurrentDeviceSet())
    return Error(TR("The Split command can't be used in a device set!"));
  cDrawingSettings& settings = drawing->GetSettings();
  settings.SetBendScheme(0);
  // The routing styles 8 and 9 do not bend a split.
  if (settings.wireBend < 0 || settings.wireBend > 7)
    settings.wireBend = 0;
  m_bend = std::make_unique<cSplitBend>(drawing->GetCurrentObject());
  SetPrompt(TR("Left-click to select wire to split"));
  return csContinue;
}

cCommand::eCommandState cCmdSplit::WordParameter(const QString& text)
{
  if (m_bend && m_bend->ParseCurveOption(text)) {
    AttachHalves(false);
    return csContinue;
  }
  return Error(TR("Invalid option: %1").arg(text));
}

cCommand::eCommandState cCmdSplit::Click(int32_t x, int32_t y, uint32_t)
{
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(SplitCommand::kUnrouted), 0, SplitCommand::kPickKind, false);
  if (!picked)
    return csContinue;
  // A locked object only beeps; the command goes on waiting for another pick.
  if (picked->IsLocked()) {
    Beep();
    return csContinue;
  }
  BeginSplit(x, y, picked);
  SetPrompt(TR("Left-click to place wire"));
  return csContinue;
}

void cCmdSplit::AttachHalves(bool reset)
{
  oDrawing* drawing = GetDrawing();
  if (!m_bend || !drawing)
    return;
  // Attaching with a reset clears the bend, yet a typed curve holds for the chain.
  const oBend::tPending pending = m_bend->GetPending();
  m_bend->SetSecondHalf(&m_second);
  m_bend->Attach(&m_first, &m_second, drawing->GetSettings().wireBend, reset);
  m_bend->RestorePending(pending);
  // This has to come after RestorePending, because the second half's arc is derived from the
  // pending curve or radius.
  m_bend->UpdateSecondHalf();
}

void cCmdSplit::BeginSplit(int32_t x, int32_t y, oAny* object)
{
  oWire* wire = object ? object->ToWire() : nullptr;
  if (!wire || !m_bend)
    return;
  const tPoint split = SnapPoint(x, y, 0, snapGrid);
  m_splitX = split.x;
  m_splitY = split.y;
  // The first half starts at the end nearer to the split point. A wire from (0,0) to (100,0) split
  // at (70,0) gives a first half from (100,0) to (70,0) and a second from (70,0) to (0,0), against
  // the wire's own direction.
  const bool second = wire->IsNearerToSecondEnd(split);
  const tPoint nearer = wire->GetEndPoint(second), other = wire->GetEndPoint(!second);
  m_first.Set(nearer.x, nearer.y, split.x, split.y, wire->width, wire->GetLayer(), wire->style);
  m_second.Set(split.x, split.y, other.x, other.y, wire->width, wire->GetLayer(), wire->style);
  m_bend->SetOwner(wire->Parent());
  m_wire = wire;
  AttachHalves(true);
  MarkWire(true);
  SelectObject(m_bend.get(), true);
}

void cCmdSplit::MarkWire(bool on)
{
  if (!m_wire)
    return;
  // The group references are flagged and redrawn together with the wire, so both calls, on and
  // off, must see the same m_wire.
  std::vector<oAny*> objects{m_wire};
  for (oAny* group : m_wire->GetGroupRefs())
    objects.push_back(group);
  for (oAny* object : objects) {
    if (on)
      object->SetFlags(ofMarked);
    else
      object->ClearFlags(ofMarked);
    object->Redraw(IdentityTransformation, drawWindow);
  }
}

cCommand::eCommandState cCmdSplit::PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing && m_bend))
    return csContinue;
  // With Ctrl the click sets the centre of the arc and places nothing, unless the user's settings
  // turn this off.
  if ((flags & pmControl) && !KelvoRc.GetInt(QStringLiteral("Cmd.Wire.IgnoreCtrlForRadiusMode"), 0, true)) {
    m_bend->SetCentre(x, y);
    m_bend->RestorePending(m_bend->GetPending());
    m_bend->UpdateSecondHalf();
    SelectObject(m_bend.get(), true);
    return csContinue;
  }
  if (!m_wire)
    return csContinue;
  m_layer = m_wire->GetLayer();
  m_bend->Redraw(IdentityTransformation, drawWindow);
  oStructured* owner = m_wire->Parent() ? m_wire->Parent()->ToStructured() : nullptr;
  const QString description = GetCommandLine(QString()) + QLatin1Char(' ');
  // An empty first half means the click hit the split point while that is also the wire's end, as
  // at the start of each further link of a chain. Nothing is replaced then.
  if (!m_first.Empty() && owner) {
    std::vector<oWire*> pieces;
    for (oWire* piece = m_bend->FirstPiece(); piece; piece = m_bend->NextPiece())
      pieces.push_back(static_cast<oWire*>(piece->Duplicate()));
    // The marks go while m_wire still points to the old wire, which ReplaceWires takes out below.
    MarkWire(false);
    // The halves run from the nearer end on; the new wires keep the old one's way.
    const bool reverse = m_wire->OneEnd() != m_first.OneEnd();
    drawing->BeginUndoStep(description);
    oWire* last = pieces.empty() ? nullptr : owner->ReplaceWires(m_wire, pieces, reverse);
    // The pieces are the command's own duplicates and are deleted here whether or not the
    // replacement succeeded.
    for (oWire* piece : pieces)
      delete piece;
    // The chain goes on only if the click moved the point or bent the first half, and something is
    // left to split. Splitting (0,0)-(100,0) at (30,0) and clicking at (30,20) with straight
    // halves leaves (30,20)-(100,0) to go on with, now split at (30,20); a second click there
    // finds an empty first half and ends the chain.
    if (last && (tPoint(x, y) != tPoint(m_splitX, m_splitY) || m_first.IsArc()) && !m_second.Empty()) {
      m_bend->FinishPath(true);
      m_container = owner;
      BeginSplit(x, y, last);
      drawing->EndUndoStep();
      return csContinue;
    }
    if (last)
      m_wire = last;
    owner->Optimize(cLayerSet(m_layer));
    m_container = nullptr;
    drawing->EndUndoStep();
  } else {
    MarkWire(false);
    if (m_container) {
      // The chain ends on its split point: what it bent is tidied with its last step.
      drawing->JoinUndoStep(description);
      m_container->Optimize(cLayerSet(m_layer));
      drawing->EndUndoStep();
      m_container = nullptr;
    }
  }
  m_bend->FinishPath(false);
  m_wire = nullptr;
  SetPrompt(TR("Left-click to select wire to split"));
  return csContinue;
}

cCommand::eCommandState cCmdSplit::RightClick(int32_t, int32_t, uint32_t flags)
{
  if (!m_bend)
    return csContinue;
  // Flipping the curve comes first; only when there is nothing to flip does the click move on to
  // the next bend style.
  if (m_bend->FlipCurve(int(flags))) {
    m_bend->RestorePending(m_bend->GetPending());
    m_bend->UpdateSecondHalf();
    return csContinue;
  }
  m_bend->Clear();
  if (oDrawing* drawing = GetDrawing()) {
    drawing->GetSettings().NextBendStyle(int(flags));
    AttachHalves(false);
  }
  return csContinue;
}

void cCmdSplit::LayerChanged()
{
  if (m_wire)
    AttachHalves(false);
}

void cCmdSplit::Reset(bool first, bool discard)
{
  if (first) {
    MarkWire(false);
    if (discard) {
      m_wire = nullptr;
      if (m_bend)
        m_bend->FinishPath(false);
      SetPrompt(TR("Left-click to select wire to split"));
    }
    // Without discard m_wire is kept, so that a later call with first false can mark the wire
    // again.
    return;
  }
  if (discard) {
    m_wire = nullptr;
    if (m_bend)
      m_bend->FinishPath(false);
    return;
  }
  MarkWire(true);
}
