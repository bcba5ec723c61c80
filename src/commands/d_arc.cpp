/*
 * Draws an arc with three clicks, on top of the wire command whose temporary wire it reshapes. The
 * first click sets the starting point, the second fixes the circle's diameter and centre, and the
 * third picks the end and inserts the arc in an undo step. The step runs from 1 to 3 and drops to
 * 0 while the finished arc is built. SetStep publishes it with the centre in the global
 * ArcDragState, and UpdateArc rebuilds the wire from the stored points and the drawing's settings.
 */
#include "commands/d_arc.h"

#include "cstools.h"
#include "geometry/geomutils.h"
#include "geometry/gridsnap.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_bend.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QString>

#include <cmath>

cArcDragState ArcDragState;

cCmdArc::cCmdArc()
{
  // "flat" typed here stays in force after the command.
  m_keepCap = true;
}

cCmdArc::~cCmdArc()
{
  // The wire's drawing code must see the step while the canvas erases the circle or arc.
  ArcDragState.phase = m_step;
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  // The state is global and outlives the command, so it is cleared last, once the detaching above
  // has used it.
  ArcDragState.phase = 0;
}

// Copies the centre as it stands, so callers store a new centre before they change the step.
void cCmdArc::SetStep(int step)
{
  m_step = step;
  ArcDragState.phase = step;
  ArcDragState.centerX = m_centerX;
  ArcDragState.centerY = m_centerY;
}

cCommand::eCommandState cCmdArc::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetCurrentDeviceSet())
    return Error(TR("The Arc command can't be used in a device set!"));
  const eCommandState state = cCmdWire::Start();
  if (state != csContinue)
    return state;
  SetStep(1);
  SetPrompt(TR("Left-click to define arc's starting point"));
  return csContinue;
}

cCommand::eCommandState cCmdArc::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  cDrawingSettings& settings = drawing->GetSettings();
  if (IsNumericText(text)) {
    if (!SetWireWidth(settings, text))
      return Error(QString());
    UpdateArc();
    return csContinue;
  }
  const QString word = text.toLower();
  if (word == QLatin1String("flat") || word == QLatin1String("round")) {
    SetWireCap(settings, word);
    UpdateArc();
    return csContinue;
  }
  // "c" would be either direction.
  const bool cw = QStringLiteral("cw").startsWith(word) && !word.isEmpty();
  // Any unambiguous beginning will do: "cc" fits just "ccw" and sets 1, "cw" sets 0, while "c"
  // fits both and ends in the error. The empty word is excluded because every string starts with
  // it.
  const bool ccw = QStringLiteral("ccw").startsWith(word) && !word.isEmpty();
  if (cw != ccw) {
    settings.arcDirection = ccw ? 1 : 0;
    UpdateArc();
    return csContinue;
  }
  return Error(TR("Invalid option: %1").arg(text));
}

void cCmdArc::UpdateArc()
{
  oDrawing* drawing = GetDrawing();
  oWire* wire = GetTempWire();
  if (!drawing || !wire)
    return;
  const cDrawingSettings& settings = drawing->GetSettings();
  const int32_t width = settings.wireWidth.GetCurrent();
  const int layer = settings.GetCurrentLayer();
  // With both ends on one point the radius would be 0, so the wire is set as a straight one of no
  // length.
  if (m_startX == m_x2 && m_startY == m_y2) {
    // No diameter yet: a point that the first move turns into the circle.
    wire->Set(m_startX, m_startY, m_x2, m_y2, width, layer, 0);
    wire->curve = 0;
    wire->cap = settings.wireCap == 1 ? 1 : 0;
  } else {
    wire->SetArcByCenter(m_startX, m_startY, m_x2, m_y2, m_centerX, m_centerY, width, layer, 0,
                         settings.arcDirection == 1 ? 1 : 0, settings.wireCap == 1);
  }
  // Set on each rebuild, so a finished arc needs the flag cleared after its last UpdateArc.
  wire->SetFlags(ArcCircleFlag);
}

cCommand::eCommandState cCmdArc::Click(int32_t x, int32_t y, uint32_t)
{
  // Both ends start on the click, which makes UpdateArc take its branch for a missing diameter.
  m_startX = m_x2 = x;
  m_startY = m_y2 = y;
  m_centerX = x;
  m_centerY = y;
  m_signal = nullptr;
  SetStep(2);
  UpdateArc();
  SelectObject(GetTempWire(), true);
  SetPrompt(TR("Left-click to define arc's diameter and center"));
  return csContinue;
}

cCommand::eCommandState cCmdArc::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oWire* wire = GetTempWire();
  if (!KELVO_ASSERT(drawing && wire))
    return csContinue;
  if (m_step == 2) {
    if (wire->IsArc()) {
      wire->GetArcCenter(m_centerX, m_centerY);
    } else {
      // The centre is the middle of start and click. Doubles keep the half, as in 2.5 for 0 and 5,
      // and keep the sum from overflowing.
      m_centerX = (double(m_startX) + x) / 2;
      m_centerY = (double(m_startY) + y) / 2;
    }
    m_x2 = wire->x2;
    m_y2 = wire->y2;
    SetStep(3);
    UpdateArc();
    SelectObject(wire, true);
    SetPrompt(TR("Left-click to define arc's end point"));
    return csContinue;
  }
  if (m_step != 3)
    return csContinue;
  wire->ClearFlags(ArcCircleFlag);
  // The wire keeps its last end when the click projects onto the start point: that
  // click must not place the arc it still shows.
  const double radius = std::hypot(m_startX - m_centerX, m_startY - m_centerY);
  tPoint end;
  // A click right on the centre has no direction and would divide by zero below, so the point
  // opposite the start stands in for it.
  if (x == m_centerX && y == m_centerY) {
    end = tPoint(RoundToInt(2 * m_centerX - m_startX), RoundToInt(2 * m_centerY - m_startY));
  } else {
    // Pulls the click along its ray onto the circle. With centre (0, 0), start (10, 0) and click
    // (30, 40) the radius is 10, the distance 50 and the scale 0.2, giving (6, 8).
    const double scale = radius / std::hypot(x - m_centerX, y - m_centerY);
    end = tPoint(RoundToInt(m_centerX + (x - m_centerX) * scale), RoundToInt(m_centerY + (y - m_centerY) * scale));
  }
  m_x2 = wire->x2;
  m_y2 = wire->y2;
  SetStep(0);
  UpdateArc();
  wire->ClearFlags(ArcCircleFlag);
  double startAngle = 0, endAngle = 0, arcRadius = 0;
  wire->GetArcAngles(startAngle, endAngle, &arcRadius);
  const bool onStart = end == tPoint(m_startX, m_startY);
  // Rejects an end on the start, a radius that is zero or not a number, and a sweep of nothing or
  // a full turn. This happens before the undo step opens, so a refused click leaves none behind.
  if (onStart || !(arcRadius > 0) || startAngle == endAngle ||
      std::fabs(std::fabs(endAngle - startAngle) - 2 * M_PI) < 1e-12)
    return Error(QString());
  drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
  GetBend()->AttachArc(wire);
  if (InsertWires())
    SetPrompt(TR("Left-click to define arc's starting point"));
  drawing->EndUndoStep();
  return csContinue;
}

cCommand::eCommandState cCmdArc::RightClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing()) {
    cDrawingSettings& settings = drawing->GetSettings();
    // Any value other than 1 counts as clockwise here and turns into 1.
    settings.arcDirection = settings.arcDirection == 1 ? 0 : 1;
    UpdateActiveWindow(ParameterDisplayAspect);
  }
  if (m_step == 2 || m_step == 3)
    UpdateArc();
  return csContinue;
}

void cCmdArc::Reset(bool first, bool discard)
{
  cCmdWire::Reset(first, discard);
  // The base class resets first, then the step returns to waiting for a starting point.
  if (first && discard) {
    SetStep(1);
  }
}

void cCmdArc::LayerChanged()
{
  // Width, layer, cap or direction may have changed; in the other steps there is no arc being
  // dragged to rebuild.
  if (m_step == 2 || m_step == 3)
    UpdateArc();
}
