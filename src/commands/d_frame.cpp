/*
 * Builds a frame in two stages that share m_frame and the first corner: Click makes it and
 * attaches it, PlaceAttached gives it its final corner and hands it to the current object. Words
 * on the command line change only the drawing's settings, and SetGeometry reads those afresh on
 * each call. Until the frame is placed the command owns it and must detach it before deleting it.
 */
#include "commands/d_frame.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_drawin.h"
#include "model/o_frame.h"
#include "settings.h"

#include <QString>

namespace {

// Marks the corner of a frame under construction that follows the cursor.
constexpr uint32_t kFollowingCorner = 0x2000;

} // namespace

cCmdFrame::cCmdFrame() = default;

cCmdFrame::~cCmdFrame()
{
  // m_frame deletes its frame once this body ends, so nothing may stay attached by then.
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
}

cCommand::eCommandState cCmdFrame::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetCurrentDeviceSet())
    return Error(TR("The Frame command can't be used in a device set!"));
  m_rowsNext = false;
  // Frames go on any layer; the current one stays.
  SetLayerSet(cLayerSet(), true);
  snapClicks = true;
  SetPrompt(TR("Left-click to start frame"));
  return csContinue;
}

cCommand::eCommandState cCmdFrame::AfterParameters()
{
  m_borderWords.clear();
  m_rowsNext = false;
  return csContinue;
}

cCommand::eCommandState cCmdFrame::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  cDrawingSettings& settings = drawing->GetSettings();
  // Whole numbers are counts, other words are border sides: 8 5 sets 8 columns, then 5 rows.
  bool number = false;
  text.toInt(&number, 10);
  if (number) {
    // Columns and rows take turns, columns first on every line.
    if (!(m_rowsNext ? SetFrameRows(settings, text) : SetFrameColumns(settings, text)))
      return Error(QString());
    m_rowsNext = !m_rowsNext;
    return csContinue;
  }
  // The word is tried alone first to see whether it is valid; then all border words of the line so
  // far are applied as one text.
  if (SetFrameBorder(settings, text)) {
    m_borderWords += text + QLatin1Char(' ');
    SetFrameBorder(settings, m_borderWords);
    return csContinue;
  }
  return Error(TR("Invalid option: %1").arg(text));
}

// Needs a drawing and m_frame, which each caller makes sure of first.
void cCmdFrame::SetGeometry(int32_t x, int32_t y)
{
  const cDrawingSettings& settings = GetDrawing()->GetSettings();
  m_frame->Set(m_firstX, m_firstY, x, y, settings.GetCurrentLayer(), settings.frameColumns, settings.frameRows,
               settings.frameBorder);
  m_frame->SetFlags(kFollowingCorner);
}

cCommand::eCommandState cCmdFrame::Click(int32_t x, int32_t y, uint32_t)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  m_firstX = x;
  m_firstY = y;
  // The old frame is detached before the assignment below deletes it.
  if (m_frame && attached == m_frame.get())
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  m_frame = std::make_unique<oFrame>(drawing->GetCurrentObject());
  SetGeometry(x, y);
  SelectObject(m_frame.get(), true);
  SetPrompt(TR("Left-click to draw frame"));
  return csContinue;
}

cCommand::eCommandState cCmdFrame::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oAny* owner = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!m_frame || !owner)
    return csContinue;
  if (x == m_firstX || y == m_firstY) {
    // A frame without width or height is no frame: it goes on stretching.
    SelectObject(m_frame.get(), true);
    SetPrompt(TR("Left-click to start frame"));
    return csContinue;
  }
  drawing->BeginUndoStep(GetCommandLine(QString()));
  m_frame->ClearFlags(kFollowingCorner);
  SetGeometry(x, y);
  // SetGeometry has set the flag again, and the placed frame must not carry it.
  m_frame->ClearFlags(kFollowingCorner);
  // Ownership leaves the command here, so its destructor no longer deletes the frame.
  oFrame* frame = m_frame.release();
  owner->Add(frame);
  drawing->EndUndoStep();
  frame->Redraw(IdentityTransformation, drawWindow);
  return csFinished;
}

cCommand::eCommandState cCmdFrame::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing())
    ChooseLayer(layers, drawing->GetSettings().GetCurrentLayer());
  return csContinue;
}

cCommand::eCommandState cCmdFrame::RightClick(int32_t, int32_t, uint32_t)
{
  // A frame has no rotation.
  return csContinue;
}

void cCmdFrame::LayerChanged()
{
  // The cursor's point is not kept, so the frame starts again at zero size on its first corner.
  if (m_frame && GetDrawing())
    SetGeometry(m_firstX, m_firstY);
}
