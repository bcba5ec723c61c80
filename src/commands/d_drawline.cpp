/*
 * Keeps a template wire and a bend in step with the drawing's settings while a chain of line
 * segments is drawn. Start and each click reset the template at the start point and attach it to
 * the bend; a right click or layer change attaches it again without a reset. UpdateTempWire reads
 * width, layer, wire style and bend style from the drawing's settings, so code that changes one of
 * these must do so before calling it. The two free functions at the end draw and measure a chain
 * by building a temporary wire per segment.
 */
#include "commands/d_drawline.h"

#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "model/o_bend.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QString>

#include <algorithm>

cCmdDrawLine::cCmdDrawLine(bool autoBend) : m_bend(autoBend ? new oAutoBend : new oBend) {}

cCmdDrawLine::~cCmdDrawLine()
{
  // The canvas must not keep showing a bend that goes with the command.
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  // Without the started check, a command destroyed before Start would write the initial 1 of
  // m_savedCap over the drawing's own cap.
  if (m_started && !m_keepCap)
    if (oDrawing* drawing = GetDrawing())
      drawing->GetSettings().wireCap = m_savedCap;
}

cCommand::eCommandState cCmdDrawLine::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  cDrawingSettings& settings = drawing->GetSettings();
  m_savedCap = settings.wireCap;
  m_started = true;
  if (!m_keepCap)
    settings.wireCap = 1;
  snapClicks = true;
  settings.SetBendScheme(0);
  // The routing styles 8 and 9 are not drawn by the line commands.
  if (settings.wireBend < 0 || settings.wireBend > 7)
    settings.wireBend = 0;
  UpdateTempWire(true);
  return csContinue;
}

void cCmdDrawLine::UpdateTempWireAs(bool reset, int width, int layer)
{
  // The qualified call bypasses virtual dispatch, so an override of UpdateTempWire can call this
  // method without recursing into itself.
  cCmdDrawLine::UpdateTempWire(reset);
  oDrawing* drawing = GetDrawing();
  oWire* wire = GetTempWire();
  if (!drawing || !wire)
    return;
  const cDrawingSettings& settings = drawing->GetSettings();
  wire->Set(m_startX, m_startY, m_startX, m_startY, width, layer, settings.wireStyle);
  // Attaching a second time would drop a typed curve again, so it is saved and put back here just
  // as the base does.
  const oBend::tPending pending = GetBend()->GetPending();
  GetBend()->Attach(wire, nullptr, settings.wireBend, reset);
  GetBend()->RestorePending(pending);
}

void cCmdDrawLine::UpdateTempWire(bool reset)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const cDrawingSettings& settings = drawing->GetSettings();
  oAny* owner = drawing->GetCurrentObject();
  if (!m_tempWire)
    m_tempWire = std::make_unique<oWire>(owner);
  m_tempWire->SetOwner(owner);
  m_tempWire->Set(m_startX, m_startY, m_startX, m_startY, settings.wireWidth.GetCurrent(), settings.GetCurrentLayer(),
                  m_useWireStyle ? settings.wireStyle : 0);
  m_tempWire->curve = 0;
  m_tempWire->cap = 1;
  m_bend->SetOwner(owner);
  // Attach clears what was typed on a reset or a style change, yet a typed curve holds
  // for the rest of the chain.
  const oBend::tPending pending = m_bend->GetPending();
  m_bend->Attach(m_tempWire.get(), nullptr, settings.wireBend, reset);
  m_bend->RestorePending(pending);
}

void cCmdDrawLine::DropPendingCurve()
{
  // The bend must be cleared before the update, which carries over whatever is still pending.
  m_bend->Clear();
  m_bend->FinishPath(false);
  UpdateTempWire(true);
}

cCommand::eCommandState cCmdDrawLine::Click(int32_t x, int32_t y, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csContinue;
  m_startX = x;
  m_startY = y;
  if (flags & pmControl) {
    oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
    if (!picked)
      return csContinue;
    if (const oWire* wire = picked->ToWire()) {
      // With Ctrl the chain starts at the end of the picked wire nearer to the click, and takes
      // over that wire's layer, width and style. These go into the settings before UpdateTempWire
      // below reads them.
      const tPoint end = wire->GetEndPoint(wire->IsNearerToSecondEnd(tPoint(x, y)));
      m_startX = end.x;
      m_startY = end.y;
      cDrawingSettings& settings = drawing->GetSettings();
      settings.SetCurrentLayer(wire->GetLayer());
      settings.wireWidth.Add(wire->width, true);
      settings.wireStyle = wire->style;
      QueueEvent(evParameterChanged);
    }
  }
  UpdateTempWire(true);
  SelectObject(m_bend.get(), true);
  SetPrompt(TR("Left-click to draw line (double-click ends line)"));
  return csContinue;
}

cCommand::eCommandState cCmdDrawLine::RightClick(int32_t, int32_t, uint32_t flags)
{
  if (m_bend->FlipCurve(int(flags))) {
    m_bend->RestorePending(m_bend->GetPending());
    return csContinue;
  }
  // There was no arc to flip, so the click moves on to the next bend style, which the update then
  // reads from the settings.
  m_bend->Clear();
  if (oDrawing* drawing = GetDrawing()) {
    drawing->GetSettings().NextBendStyle(int(flags));
    UpdateTempWire(false);
  }
  return csContinue;
}

void cCmdDrawLine::Reset(bool first, bool discard)
{
  if (!(first && discard))
    return;
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  SetPrompt(TR("Left-click to start line"));
}

void cCmdDrawLine::LayerChanged()
{
  UpdateTempWire(false);
}

void cCmdDrawLine::StartNextSegment(int32_t x, int32_t y)
{
  m_startX = x;
  m_startY = y;
  GetBend()->FinishPath(true);
  UpdateTempWire(true);
  if (auto* autoBend = dynamic_cast<oAutoBend*>(GetBend())) {
    // The toggled style must reach the settings before the last update, because UpdateTempWire
    // attaches the bend with settings.wireBend and not with the bend's own style.
    autoBend->ToggleStyle();
    if (oDrawing* drawing = GetDrawing())
      drawing->GetSettings().wireBend = autoBend->GetStyle();
  }
  UpdateTempWire(false);
}

void DrawWireChain(oAny* owner, size_t count, const WireChainSegment& segment, AnyPlotDevice& device,
                   const cDrawingSettings* settings, const cTransformation& transformation)
{
  // Segment i joins corners i - 1 and i, so 4 corners give 3 wires, and a count of 0 or 1 draws
  // nothing.
  for (size_t i = 1; i < count; ++i) {
    oWire wire(owner);
    segment(i, wire);
    wire.Draw(device, settings, transformation);
  }
}

cBox WireChainBox(oAny* owner, size_t count, const WireChainSegment& segment)
{
  // The box starts inside out so that the first segment replaces all four sides. With fewer than
  // two corners it is returned that way, left greater than right.
  cBox box;
  box.left = box.bottom = 640000000;
  box.right = box.top = -640000000;
  for (size_t i = 1; i < count; ++i) {
    oWire wire(owner);
    segment(i, wire);
    const cBox part = wire.GetBoundingBox();
    box.left = std::min(box.left, part.left);
    box.bottom = std::min(box.bottom, part.bottom);
    box.right = std::max(box.right, part.right);
    box.top = std::max(box.top, part.top);
  }
  return box;
}
