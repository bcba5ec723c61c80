// The canvas of an editor window: the drawing it shows, the undo log of that drawing,
// the drawing options its display reads, the area waiting to be repainted, the view
// (which part of the drawing is shown), the pointer, the mark and the objects that
// commands show over the drawing while they run. The canvas is also a view of the
// drawing's document.
#pragma once

#include "Document/DocumentView.h"
#include "commands/undo.h"
#include "editor/displaydevice.h"
#include "geometry/primitiv.h"
#include "output/drawoptions.h"

#include <algorithm>

class cEditorWindow;
class cLayerSet;
class oAny;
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
  // The editor window the canvas belongs to; null for a canvas of its own.
  cEditorWindow* GetEditorWindow() const { return m_editorWindow; }
  void SetEditorWindow(cEditorWindow* window) { m_editorWindow = window; }
  // Takes a drawing: a fresh undo log marked for the drawing's kind, and the drawing
  // attached to this window. Null detaches the present one.
  void SetDrawing(oDrawing* drawing);

  const cDrawOptions& GetDrawOptions() const { return m_drawOptions; }
  // Refilled from the drawing after the drawing itself changed.
  void RefillDrawOptions();
  bool IsBoardSide() const { return m_boardSide; }
  void SetBoardSide(bool on) { m_boardSide = on; }
  // Whether drills show as the real holes (the display mode "Real") or not at all.
  bool IsRealDrills() const { return m_realDrills; }
  void SetRealDrills(bool on) { m_realDrills = on; }

  // The device the canvas shows the drawing on; null until the canvas has one. The
  // view is mapped onto it whenever either changes.
  cDisplayDevice* GetDisplayDevice() const { return m_displayDevice; }
  // The drawing shown here draws on the new device from now on.
  void SetDisplayDevice(cDisplayDevice* device);

  // ---- Repainting
  // Collects the area until the canvas paints it.
  void RepaintArea(const cBox& area);
  // The whole drawing area; a resize also maps the view anew.
  void InvalidateAll(bool resize);
  const cBox& GetPendingRepaint() const { return m_pendingRepaint; }
  int GetRepaintRequests() const { return m_repaintRequests; }
  void ClearPendingRepaint();

  // ---- View
  // The pixel size of the drawing surface; 0 by 0 until the canvas is laid out, and
  // the view is then shown exactly as requested.
  void SetSurfaceSize(int width, int height);
  int GetSurfaceWidth() const { return m_surfaceWidth; }
  int GetSurfaceHeight() const { return m_surfaceHeight; }
  // Each coordinate is kept within the drawing area.
  void SetViewCenter(int32_t x, int32_t y);
  // Half width and height, within the zoom limits.
  void SetViewSize(int32_t halfWidth, int32_t halfHeight);
  void SetViewArea(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
  // The requested view.
  void GetViewArea(int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2) const;
  // The area the surface actually shows: the requested view widened to the surface's
  // proportions and by one pixel on every side.
  void GetViewRect(int32_t& left, int32_t& right, int32_t& bottom, int32_t& top) const;
  const cBox& GetVisibleArea() const { return m_visibleArea; }

  // ---- Pointer
  // Where the pointer is, in canvas pixels, and whether it lies inside the surface.
  // The surface reports every move; without one the position stays where it was put.
  void SetCursorPosition(int x, int y, bool inside);
  bool GetCursorPosition(int& x, int& y) const;
  // The pointer position in drawing units; (0, 0) without a display device.
  tPoint GetCursorDrawingPosition() const;
  // A Qt cursor shape number.
  void SetCursorShape(int shape) { m_cursorShape = shape; }
  int GetCursorShape() const { return m_cursorShape; }
  // True while the canvas pans or drags a rubber band itself.
  bool IsInOwnMouseMode() const { return m_panning; }

  // ---- Mark: the origin of relative coordinates
  void SetMark(int32_t x, int32_t y);
  void ToggleMark();
  // The mark's position while it is shown, else (0, 0).
  void GetMark(int32_t& x, int32_t& y) const;
  bool IsMarkShown() const { return m_markShown; }

  // ---- Objects shown over the drawing. The canvas never owns them; a group tells the
  // canvas when it is destroyed.
  // The temporary object of a command, with its placement; with showBox its bounding
  // box is outlined by the rubber band.
  void SetPseudoObject(oAny* object, bool notifyPartner, bool showBox, const cTransformation& placement,
                       bool boxWithLine);
  oAny* GetPseudoObject() const { return m_pseudoObject; }
  const cTransformation& GetPseudoPlacement() const { return m_pseudoPlacement; }
  // An object that follows the pointer; with setCursor the pointer shows the move
  // shape while one is set.
  void SetTrackedObject(oAny* object, const cTransformation& placement, bool setCursor);
  oAny* GetTrackedObject() const { return m_trackedObject; }
  const cTransformation& GetTrackedPlacement() const { return m_trackedPlacement; }
  void SetHighlightObject(oAny* object, int mode);
  oAny* GetHighlightObject() const { return m_highlightObject; }
  int GetHighlightMode() const { return m_highlightMode; }
  // The findings a check shows over the drawing (the design rule check's list); null
  // for none. Repaints where the old and the new one lie.
  void SetErrorOverlay(oAny* object);
  oAny* GetErrorOverlay() const { return m_errorOverlay; }
  // The rectangle that marks a finding the errors window shows; all four at 0 removes
  // it. The old and the new area are repainted.
  void SetMarkerRectangle(int32_t left, int32_t bottom, int32_t right, int32_t top);
  const cBox& GetMarkerRectangle() const { return m_markerRectangle; }
  // Paints the findings over the area of the device, on the layers the drawing shows.
  void DrawErrorOverlay(AnyPlotDevice& device, const cBox& area);
  // Frames the marker rectangle, two pixels wide just outside it so that what it marks
  // stays in sight, with the device's own thin lines; nothing without a marker or
  // without a display device to place it.
  void DrawMarkerRectangle(AnyPlotDevice& device) const;
  // Drops every overlay that is this object; every overlay when it is null.
  void RemoveOverlayObject(oAny* object);
  // The snap marker: the point a command would snap the pointer to, shown over the
  // drawing until it is hidden. Both repaint where the marker was and where it is.
  void ShowSnapMarker(int32_t x, int32_t y);
  void HideSnapMarker();
  bool IsSnapMarkerShown() const { return m_snapMarkerShown; }
  tPoint GetSnapMarker() const { return m_snapMarker; }
  // Draws the shown marker as a square with a cross in it, a few pixels wide whatever
  // the zoom, with the device's own thin lines; nothing while it is hidden or without a
  // display device to place it.
  void DrawSnapMarker(AnyPlotDevice& device) const;
  // Whether the canvas tracks the object a command carries.
  bool IsTracking() const { return m_tracking; }
  void SetTracking(bool on) { m_tracking = on; }

  void SetRubberBand(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // An empty box changes nothing.
  void SetRubberBandBox(const cBox& box, bool withLine);
  // Empty while its left and right are both 0.
  const cBox& GetRubberBand() const { return m_rubberBand; }
  bool IsRubberBandWithLine() const { return m_rubberBandWithLine; }
  // Raised by each living command that drags a rectangle: while it is not 0 the
  // command's current object is shown as a rubber band over the picture.
  void RaiseRubberBandCounter() { ++m_rubberBandCounter; }
  void LowerRubberBandCounter() { m_rubberBandCounter = std::max(0, m_rubberBandCounter - 1); }
  int GetRubberBandCounter() const { return m_rubberBandCounter; }

  // Which persistent groups show their boundary and title: 0 none, 1 every group, 2 the
  // hovered and selected ones.
  int GetGroupAnnotationMode() const { return m_groupAnnotationMode; }
  void SetGroupAnnotationMode(int mode) { m_groupAnnotationMode = mode; }

  // Shows the layers of the set that are defined but hidden.
  void ShowLayers(const cLayerSet& layers);

private:
  // Maps the requested view onto the device and derives the visible area from it.
  void UpdateViewport();
  void RepaintObject(const oAny* object, const cTransformation& placement);

  cUndoHandler m_undoHandler;
  oDrawing* m_drawing = nullptr;
  cEditorWindow* m_editorWindow = nullptr;
  cDrawOptions m_drawOptions;
  bool m_boardSide = false;
  bool m_realDrills = true;
  cDisplayDevice* m_displayDevice = nullptr;
  cBox m_pendingRepaint;
  int m_repaintRequests = 0;

  int m_surfaceWidth = 0;
  int m_surfaceHeight = 0;
  int32_t m_viewCenterX = 0;
  int32_t m_viewCenterY = 0;
  int32_t m_halfWidth = 1000;
  int32_t m_halfHeight = 1000;
  cBox m_visibleArea{-1000, -1000, 1000, 1000};

  int m_cursorX = 0;
  int m_cursorY = 0;
  bool m_cursorInside = false;
  int m_cursorShape = 2;
  bool m_panning = false;

  int32_t m_markX = 0;
  int32_t m_markY = 0;
  bool m_markShown = false;

  oAny* m_pseudoObject = nullptr;
  cTransformation m_pseudoPlacement;
  oAny* m_trackedObject = nullptr;
  cTransformation m_trackedPlacement;
  oAny* m_highlightObject = nullptr;
  int m_highlightMode = 0;
  oAny* m_errorOverlay = nullptr;
  cBox m_markerRectangle{0, 0, 0, 0};
  tPoint m_snapMarker;
  bool m_snapMarkerShown = false;
  bool m_tracking = false;
  cBox m_rubberBand{0, 0, 0, 0};
  bool m_rubberBandWithLine = false;
  int m_rubberBandCounter = 0;
  int m_groupAnnotationMode = 1;
};

// The canvas of the board being edited, which the design-rule check and the autorouter
// draw on; null when no board is shown. A canvas that goes away clears it.
cDrawWindow* GetCurrentBoardWindow();
void SetCurrentBoardWindow(cDrawWindow* window);
