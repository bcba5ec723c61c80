#include "editor/drawwindow.h"

#include "model/o_drawin.h"

cDrawWindow::cDrawWindow() : m_undoHandler(this)
{
}

namespace DrawWindowState {
cDrawWindow* currentBoardWindow = nullptr;
}

cDrawWindow* GetCurrentBoardWindow()
{
  return DrawWindowState::currentBoardWindow;
}

void SetCurrentBoardWindow(cDrawWindow* window)
{
  DrawWindowState::currentBoardWindow = window;
}

cDrawWindow::~cDrawWindow()
{
  if (m_drawing && m_drawing->GetWindow() == this)
    m_drawing->SetWindow(nullptr);
  else if (m_drawing)
    // A printer or CAM device may have drawn it without a window since; the view
    // still leaves the document.
    m_drawing->RemoveView(this);
  if (GetCurrentBoardWindow() == this)
    SetCurrentBoardWindow(nullptr);
}

void cDrawWindow::SetDisplayDevice(AnyPlotDevice* device)
{
  m_displayDevice = device;
  if (m_drawing && m_drawing->GetWindow() == this)
    m_drawing->SetWindow(this);
}

void cDrawWindow::SetDrawing(oDrawing* drawing)
{
  if (m_drawing == drawing)
    return;
  if (m_drawing && m_drawing->GetWindow() == this)
    m_drawing->SetWindow(nullptr);
  // The old drawing's observers forget what the old steps held before it goes.
  m_undoHandler.Clear(true);
  m_drawing = drawing;
  SetDocument(drawing);
  m_undoHandler.SetDocumentMark(drawing ? drawing->GetRootObject() : nullptr);
  if (drawing) {
    drawing->SetWindow(this);
    RefillDrawOptions();
  }
}

void cDrawWindow::RefillDrawOptions()
{
  if (m_drawing)
    m_drawing->FillDrawOptions(m_drawOptions);
}

void cDrawWindow::RepaintArea(const cBox& area)
{
  m_pendingRepaint.Unite(area);
  ++m_repaintRequests;
}

void cDrawWindow::ClearPendingRepaint()
{
  m_pendingRepaint = cBox();
  m_repaintRequests = 0;
}
