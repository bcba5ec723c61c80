// The canvas of an editor window: the drawing it shows, the undo log of that drawing,
// the drawing options its display reads and the area waiting to be repainted. The
// canvas is also a view of the drawing's document.
#pragma once

#include "Document/DocumentView.h"
#include "commands/undo.h"
#include "geometry/primitiv.h"
#include "output/drawoptions.h"

class AnyPlotDevice;
class oDrawing;

class cDrawWindow : public DocumentView
{
public:
  cDrawWindow();
  cDrawWindow(const cDrawWindow&) = delete;
  cDrawWindow& operator=(const cDrawWindow&) = delete;
  // Leaves the drawing it shows without a window.
  ~cDrawWindow() override;

  cUndoHandler& GetUndoHandler() { return m_undoHandler; }
  oDrawing* GetDrawing() const { return m_drawing; }
  // Takes a drawing: a fresh undo log marked for the drawing's kind, and the drawing
  // attached to this window. Null detaches the present one.
  void SetDrawing(oDrawing* drawing);

  const cDrawOptions& GetDrawOptions() const { return m_drawOptions; }
  // Refilled from the drawing after the drawing itself changed.
  void RefillDrawOptions();
  bool IsBoardSide() const { return m_boardSide; }
  void SetBoardSide(bool on) { m_boardSide = on; }

  // The device the canvas shows the drawing on; null until the canvas has one.
  AnyPlotDevice* GetDisplayDevice() const { return m_displayDevice; }
  // The drawing shown here draws on the new device from now on.
  void SetDisplayDevice(AnyPlotDevice* device);

  // Collects the area until the canvas paints it.
  void RepaintArea(const cBox& area);
  const cBox& GetPendingRepaint() const { return m_pendingRepaint; }
  int GetRepaintRequests() const { return m_repaintRequests; }
  void ClearPendingRepaint();

private:
  cUndoHandler m_undoHandler;
  oDrawing* m_drawing = nullptr;
  cDrawOptions m_drawOptions;
  bool m_boardSide = false;
  AnyPlotDevice* m_displayDevice = nullptr;
  cBox m_pendingRepaint;
  int m_repaintRequests = 0;
};

// The canvas of the board being edited, which the design-rule check and the autorouter
// draw on; null when no board is shown. A canvas that goes away clears it.
cDrawWindow* GetCurrentBoardWindow();
void SetCurrentBoardWindow(cDrawWindow* window);
