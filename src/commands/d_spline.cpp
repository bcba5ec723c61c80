/*
 * Collects up to four points for a curve on a board and adds it to the drawing's current object.
 * Click starts a curve with its first point; while it hangs at the mouse, PlaceAttached takes the
 * others, and the fourth point or a repeated one leads to FinishSpline. Only the latest point and
 * the count are kept here; the spline itself remembers the earlier ones, which DropInteraction
 * uses to step back.
 */
#include "commands/d_spline.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_spline.h"
#include "settings.h"

#include <QString>

#include <cstdlib>

namespace {

// Board outlines: the only layer a spline goes on.
constexpr int kDimensionLayer = 20;

} // namespace

cCmdSpline::cCmdSpline() : m_spline(new oSpline) {}

cCmdSpline::~cCmdSpline()
{
  // Runs before the member m_spline is destroyed, so the object is detached while it still exists.
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
}

cCommand::eCommandState cCmdSpline::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetBoard())
    return Error(TR("The Spline command can only be used in a board!"));
  SetLayerSet(cLayerSet(kDimensionLayer), true);
  snapClicks = true;
  SetPrompt(TR("Left-click to define spline start point"));
  return csContinue;
}

cCommand::eCommandState cCmdSpline::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !SetWireWidth(drawing->GetSettings(), text))
    return Error(QString());
  return csContinue;
}

// The count includes the latest point, so it tells the spline which point the coordinates belong
// to. The layer is fixed, whatever the current layer is.
void cCmdSpline::UpdateSpline()
{
  m_spline->SetThroughPoints(m_lastX, m_lastY, m_count, GetDrawing()->GetSettings().wireWidth.GetCurrent(),
                             kDimensionLayer);
}

cCommand::eCommandState cCmdSpline::Click(int32_t x, int32_t y, uint32_t)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  m_lastX = x;
  m_lastY = y;
  m_count = 1;
  // The assignment below deletes the old spline, so it must leave the mouse first.
  if (m_spline && attached == m_spline.get())
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  m_spline = std::make_unique<oSpline>(drawing->GetCurrentObject());
  UpdateSpline();
  SelectObject(m_spline.get(), true);
  SetPrompt(TR("Left-click to define spline control point. Left-click twice to terminate."));
  return csContinue;
}

cCommand::eCommandState cCmdSpline::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  if (!m_spline || !GetDrawing())
    return csContinue;
  // A click this close to the last point is the second click of a double click.
  const int64_t near = 2 * int64_t(GetDrawing()->GetSettings().wireWidth.GetCurrent());
  // With a width of 100 the limit is 200: a click 150 away on both axes ends the curve, one 200
  // away on either axis adds a point. With width 0 every click adds a point until the fourth. The
  // 64-bit differences cannot overflow.
  if (m_count < 4 && (std::llabs(int64_t(x) - m_lastX) >= near || std::llabs(int64_t(y) - m_lastY) >= near)) {
    m_lastX = x;
    m_lastY = y;
    ++m_count;
    UpdateSpline();
    // The fourth point skips this block and falls through to FinishSpline.
    if (m_count < 4) {
      SelectObject(m_spline.get(), true);
      SetPrompt(m_count < 3 ? TR("Left-click to define spline control point. Left-click twice to terminate.")
                            : TR("Left-click to define spline termination point"));
      return csContinue;
    }
  }
  FinishSpline();
  return csContinue;
}

void cCmdSpline::FinishSpline()
{
  oDrawing* drawing = GetDrawing();
  oAny* owner = drawing ? drawing->GetCurrentObject() : nullptr;
  if (m_spline->IsDegenerate() || !owner) {
    m_spline.reset();
    m_count = 0;
    return;
  }
  drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
  // Ownership passes to the current object. The member is null afterwards, so the next Click
  // starts a fresh curve and cannot alter this one.
  oSpline* spline = m_spline.release();
  owner->Add(spline);
  drawing->EndUndoStep();
  spline->Redraw(IdentityTransformation, drawWindow);
  m_count = 0;
  SetPrompt(TR("Left-click to define spline start point"));
}

void cCmdSpline::DropInteraction()
{
  // Escape takes back the last point while there is one to go back to.
  tPoint previous;
  // The index is zero-based: with three points it asks for point 1, the second, which becomes the
  // latest. With a single point left the base class takes over.
  if (m_spline && m_count > 1 && m_spline->GetThroughPoint(m_count - 2, previous)) {
    --m_count;
    m_lastX = previous.x;
    m_lastY = previous.y;
    UpdateSpline();
    return;
  }
  cCommand::DropInteraction();
}

cCommand::eCommandState cCmdSpline::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing())
    ChooseLayer(layers, drawing->GetSettings().GetCurrentLayer());
  return csContinue;
}

cCommand::eCommandState cCmdSpline::RightClick(int32_t, int32_t, uint32_t)
{
  return csContinue;
}

void cCmdSpline::LayerChanged()
{
  if (m_spline && m_count > 0 && GetDrawing())
    UpdateSpline();
}
