/*
 * Draws a rectangle between two clicks. Click fixes the first corner and attaches a new rectangle
 * to the cursor; PlaceAttached takes the opposite point and adds the rectangle to the current
 * object in an undo step. Until then m_rectangle owns it, afterwards the object it was added to.
 * UpdateRectangle is the one place that writes corners, layer and rotation.
 */
#include "commands/d_rect.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_drawin.h"
#include "model/o_rectangle.h"
#include "settings.h"

#include <QString>

namespace {

// Marks the corner of a rectangle under construction that follows the cursor; the
// corners then stay as given instead of being sorted.
constexpr uint32_t kFollowingCorner = 0x2000;

} // namespace

cCmdRect::cCmdRect() = default;

cCmdRect::~cCmdRect()
{
  // The rectangle dies with this command, so it has to leave the cursor before the members are
  // destroyed.
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
}

cCommand::eCommandState cCmdRect::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetCurrentDeviceSet())
    return Error(TR("The Rectangle command can't be used in a device set!"));
  SetLayerSet(cLayerSet({1, cLayerSet::BSR, 255, cLayerSet::BSEND}), true);
  snapClicks = true;
  SetPrompt(TR("Left-click to start rectangle"));
  // Each run starts unrotated, whatever an earlier command left in the settings.
  drawing->GetSettings().rotation = DefaultRotation;
  QueueEvent(evParameterChanged);
  return csContinue;
}

cCommand::eCommandState cCmdRect::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  // Words not starting with R, and those the parser rejects, end in the error below.
  if (drawing && text.startsWith(QLatin1Char('R'), Qt::CaseInsensitive) &&
      ParseOrthogonalRotation(drawing->GetSettings(), text))
    return csContinue;
  return Error(TR("Invalid option: %1").arg(text));
}

void cCmdRect::UpdateRectangle(int32_t x, int32_t y)
{
  cDrawingSettings& settings = GetDrawing()->GetSettings();
  settings.rotation = cRotation(uint16_t(settings.rotation.GetAngle()));
  m_rectangle->Set(m_firstX, m_firstY, x, y, settings.GetCurrentLayer(), settings.rotation);
  m_rectangle->SetFlags(kFollowingCorner);
}

cCommand::eCommandState cCmdRect::Click(int32_t x, int32_t y, uint32_t)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  m_firstX = x;
  m_firstY = y;
  // The assignment below destroys the old rectangle; still attached, it would leave a dangling
  // pointer.
  if (m_rectangle && attached == m_rectangle.get())
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  m_rectangle = std::make_unique<oRectangle>(drawing->GetCurrentObject());
  UpdateRectangle(x, y);
  SelectObject(m_rectangle.get(), true);
  SetPrompt(TR("Left-click to draw rectangle"));
  return csContinue;
}

cCommand::eCommandState cCmdRect::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oAny* owner = drawing ? drawing->GetCurrentObject() : nullptr;
  // A rectangle without width or height is never placed.
  if (m_rectangle && owner && x != m_firstX && y != m_firstY) {
    drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
    // Cleared before the update so that the final corners are no longer kept as given.
    // UpdateRectangle sets the flag again, hence the second clearing.
    m_rectangle->ClearFlags(kFollowingCorner);
    UpdateRectangle(x, y);
    m_rectangle->ClearFlags(kFollowingCorner);
    // Gives up ownership before Add, so neither the next Click nor the destructor deletes the
    // placed rectangle.
    oRectangle* rectangle = m_rectangle.release();
    owner->Add(rectangle);
    drawing->EndUndoStep();
    rectangle->Redraw(IdentityTransformation, drawWindow);
  }
  SetPrompt(TR("Left-click to start rectangle"));
  return csContinue;
}

cCommand::eCommandState cCmdRect::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing())
    ChooseLayer(layers, drawing->GetSettings().GetCurrentLayer());
  return csContinue;
}

cCommand::eCommandState cCmdRect::RightClick(int32_t, int32_t, uint32_t)
{
  // The rotation comes from the option word only.
  return csContinue;
}

void cCmdRect::LayerChanged()
{
  if (m_rectangle && GetDrawing())
    UpdateRectangle(m_firstX, m_firstY);
}
