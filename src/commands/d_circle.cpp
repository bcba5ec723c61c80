/*
 * Draws circles in a loop: Click fixes the centre and hangs a new circle on the cursor,
 * PlaceAttached hands the finished one to the drawing's current object, and the prompt asks for a
 * centre again. Until that hand-over m_circle owns the circle, so the canvas has to let go of it
 * before it is destroyed or replaced. Width and layer come from the drawing's settings through
 * ResetCircle, which Click and LayerChanged share.
 */
#include "commands/d_circle.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "settings.h"

#include <QString>

cCmdCircle::cCmdCircle() = default;

cCmdCircle::~cCmdCircle()
{
  // The canvas must not keep showing a circle that goes with the command.
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
}

cCommand::eCommandState cCmdCircle::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetCurrentDeviceSet())
    return Error(TR("The Circle command can't be used in a device set!"));
  SetLayerSet(cLayerSet({1, cLayerSet::BSR, 255, cLayerSet::BSEND}), true);
  snapClicks = true;
  SetPrompt(TR("Left-click to define circle's center"));
  return csContinue;
}

cCommand::eCommandState cCmdCircle::WordParameter(const QString& text)
{
  // The width is the only option; its parser names the range of anything else.
  oDrawing* drawing = GetDrawing();
  if (!drawing || !SetWireWidth(drawing->GetSettings(), text))
    return Error(QString());
  return csContinue;
}

// Drawing and circle must exist: both callers check this, nothing here does. The radius drops to 0
// too, so after a layer change it has to come from the cursor again.
void cCmdCircle::ResetCircle()
{
  const cDrawingSettings& settings = GetDrawing()->GetSettings();
  m_circle->Set(m_centerX, m_centerY, 0, settings.wireWidth.GetCurrent(), settings.GetCurrentLayer());
}

cCommand::eCommandState cCmdCircle::Click(int32_t x, int32_t y, uint32_t)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  m_centerX = x;
  m_centerY = y;
  // Assigning the new circle below destroys the old one, so the canvas must release it first.
  if (m_circle && attached == m_circle.get())
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  m_circle = std::make_unique<oCircle>(drawing->GetCurrentObject());
  ResetCircle();
  SelectObject(m_circle.get(), true);
  SetPrompt(TR("Left-click to define circle's radius"));
  return csContinue;
}

cCommand::eCommandState cCmdCircle::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  // The interpreter has given the circle its radius from this point already.
  oDrawing* drawing = GetDrawing();
  if (!m_circle || !drawing)
    return csContinue;
  // A second click on the centre itself would insert a circle of radius 0; it is ignored and the
  // command keeps its circle.
  if (x == m_centerX && y == m_centerY)
    return csContinue;
  oAny* owner = drawing->GetCurrentObject();
  if (!KELVO_ASSERT(owner))
    return csContinue;
  // Ownership passes to the drawing here, after the last early return, so that no exit can lose
  // the circle.
  oCircle* circle = m_circle.release();
  drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
  owner->Add(circle);
  drawing->EndUndoStep();
  circle->Redraw(IdentityTransformation, drawWindow);
  SetPrompt(TR("Left-click to define circle's center"));
  return csContinue;
}

cCommand::eCommandState cCmdCircle::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing())
    ChooseLayer(layers, drawing->GetSettings().GetCurrentLayer());
  return csContinue;
}

cCommand::eCommandState cCmdCircle::RightClick(int32_t, int32_t, uint32_t)
{
  // A circle has nothing to turn.
  return csContinue;
}

void cCmdCircle::LayerChanged()
{
  if (m_circle && GetDrawing())
    ResetCircle();
}
