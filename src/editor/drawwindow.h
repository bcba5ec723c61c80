// The canvas of an editor window: a widget with the drawing surface and two scroll
// bars that is at the same time the screen display device the shown drawing draws on,
// and a view of the drawing's document. It keeps the view (which part of the drawing
// is shown at which scale), renders the drawing into a back buffer only where it
// changed, composes over it the objects that commands show while they run, and turns
// the mouse into entries of its editor window's queue. Everything but painting works
// while the canvas is not shown: scripts, the command line and tests set the view and
// the surface size without a screen.
#pragma once

#include "Document/DocumentView.h"
#include "commands/undo.h"
#include "editor/displaydevice.h"
#include "geometry/primitiv.h"
#include "output/drawoptions.h"

#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class cDrawWindow;
class cEditorWindow;
class cOverlayObserver;
class cEvent;
class cLayerSet;
class oAny;
class oDrawing;
class oWire;
class QDragEnterEvent;
class QDropEvent;
class QGestureEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QResizeEvent;
class QScrollBar;
class QWheelEvent;

// The surface the canvas paints on. It paints nothing itself; its mouse events go on
// to the canvas.
class cDrawWidget : public QWidget
{
  Q_OBJECT
public:
  explicit cDrawWidget(cDrawWindow* canvas);
  cDrawWindow* GetCanvas() const { return m_canvas; }

signals:
  // The board editor's side bar follows the surface's size.
  void DrawWidgetResized(QResizeEvent* event);

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  cDrawWindow* m_canvas;
};

// A tool tip that a command shows beside the pointer; it closes itself when the
// pointer leaves or the window loses the focus.
class cTipLabel : public QLabel
{
  Q_OBJECT
public:
  cTipLabel(const QString& text, QWidget* widget);
  ~cTipLabel() override;
  void SetTipText(const QString& text);
  // Beside the pointer, on the screen: above and to the left when there is no room
  // below and to the right.
  void PlaceTip();
  // The same for a pointer position given in global coordinates.
  void PlaceTipAt(const QPoint& pointer);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* m_widget;
};

class cDrawWindow : public QWidget, public cDisplayDevice, public DocumentView
{
  Q_OBJECT
public:
  explicit cDrawWindow(QWidget* parent = nullptr);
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
  // The window that receives what is dragged onto the canvas; drops are accepted only
  // with one.
  void SetDropTarget(cEditorWindow* window);
  cEditorWindow* GetDropTarget() const { return m_dropTarget; }

  const cDrawOptions& GetDrawOptions() const { return m_drawOptions; }
  // Refilled from the drawing after the drawing itself changed.
  void RefillDrawOptions();
  bool IsBoardSide() const { return m_boardSide; }
  void SetBoardSide(bool on) { m_boardSide = on; }
  // Whether drills show as the real holes (the display mode "Real") or not at all.
  bool IsRealDrills() const { return m_realDrills; }
  void SetRealDrills(bool on) { m_realDrills = on; }

  // The device the shown drawing draws on: the canvas itself, unless another device
  // stands in for it (a recording device of a test, a picture of a check).
  cDisplayDevice* GetDisplayDevice() const
  {
    return m_standIn ? m_standIn : const_cast<cDrawWindow*>(this);
  }
  // The view is mapped onto the stand-in as well; null goes back to the canvas.
  void SetDisplayDevice(cDisplayDevice* device);
  cDrawWidget* GetSurface() const { return m_surface; }

  // ---- Repainting
  // The box's pixel area is painted again; with renderAgain the drawing there is
  // rendered anew, otherwise only the overlays over it change.
  void InvalidateBox(const cBox& box, bool renderAgain);
  // The whole surface rendered anew; with resize the view is first mapped anew.
  void InvalidateAll(bool resize) { Redraw(resize); }
  // After a change of the layers' visibility, their colours or the current layer only:
  // the back buffer is composed again from the layer masks of the last render of the
  // whole surface when those still show what a render would draw (the same flags and
  // fills but for copper layers now hidden, the same single-layer mode and, in it, the
  // same current layer); otherwise the whole surface is rendered anew.
  void RecomposeLayers();
  // Whether the layer masks of the last render of the whole surface are kept.
  bool HasKeptLayers() const { return m_layersKept; }
  // Everything the drawing asked to have rendered again since the last clear, in
  // drawing units, and how often it asked.
  const cBox& GetPendingRepaint() const { return m_pendingRepaint; }
  int GetRepaintRequests() const { return m_repaintRequests; }
  void ClearPendingRepaint();
  // Surface rectangles waiting to be rendered; no two of them intersect.
  const std::vector<QRect>& GetDirtyList() const { return m_dirtyList; }
  // The most rectangles the list holds apart; one more turns the list into their
  // bounding box. Each rectangle added is merged against the whole list: a group edit
  // of thousands of objects far apart made that quadratic.
  static constexpr size_t MaxDirtyRects = 32;
  void AddDirtyRect(const QRect& rect);
  const QImage* GetBackBuffer() const { return m_backBuffer.isNull() ? nullptr : &m_backBuffer; }
  // Renders what is dirty and composes the overlays into one picture of the surface,
  // as a paint shows it (also without a screen).
  QImage RenderPicture();
  // The paint handler of the surface.
  virtual void PaintCanvas(QPaintEvent* event);

  // ---- View
  // Lays the surface out at this pixel size as a resize does; a shown canvas gets its
  // size from its layout instead.
  void SetSurfaceSize(int width, int height);
  int GetSurfaceWidth() const;
  int GetSurfaceHeight() const;
  // Each coordinate is kept within the drawing area; tells ViewChanged.
  void SetViewCenter(int32_t x, int32_t y);
  // Half width and height, within the zoom limits.
  void SetViewSize(int32_t halfWidth, int32_t halfHeight);
  void ZoomBy(double factor);
  void SetViewArea(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
  // The requested view.
  void GetViewArea(int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2) const;
  // The area the surface actually shows.
  void GetViewRect(int32_t& left, int32_t& right, int32_t& bottom, int32_t& top) const;
  const cBox& GetVisibleArea() const { return m_visibleArea; }
  const cBox& GetExtents() const { return m_extents; }
  // With recompute the view is mapped onto the surface anew; then everything is
  // rendered again.
  void Redraw(bool recompute);
  // Shows the whole drawing; with keepView a view the user already chose stays.
  void FitDrawing(bool keepView);
  // A widget that lies over the right edge of the surface (the board's side strip):
  // a fitted drawing keeps clear of it while it shows.
  void SetRightEdgeCover(QWidget* cover) { m_rightEdgeCover = cover; }
  // Shows the object (each member of a container) filling the fraction of the view. A
  // pin or pin reference is taken at its place in the instance the map gives it, within
  // a square of 2.54 mm around; a label by its own extent.
  void ZoomToObjects(oAny* object, const QMap<const oAny*, oAny*>& parents, double fraction);
  // Centres on the object with four times its size around it.
  void ShowObject(oAny* object);
  // Scrolls to the point when it is far enough from the extents' edges, else centres
  // on it.
  void PanTo(int32_t x, int32_t y);
  // Makes the point visible and puts the mouse pointer on it.
  void MoveCursorTo(int32_t x, int32_t y);
  // Maps the view onto the surface and sets the scroll bars to it.
  void UpdateScrollBars(const QSize& size);
  // Moves the content by pixels; positive dx moves it right.
  void ScrollBy(int dx, int dy, bool moveBars);
  void SyncViewToScrollBars(int h, int v);
  int GetHorizontalPosition() const;
  int GetVerticalPosition() const;
  QScrollBar* GetHorizontalBar() const { return m_horizontalBar; }
  QScrollBar* GetVerticalBar() const { return m_verticalBar; }
  // Zooms by the factor keeping the drawing point under the canvas pixel in place.
  void ZoomAt(const QPoint& canvasPixel, double factor);

  // ---- Pointer
  // Where the pointer is, in canvas pixels, and whether it lies inside the surface.
  // Mouse moves keep it; without a screen it stays where it was put.
  void SetCursorPosition(int x, int y, bool inside);
  bool GetCursorPosition(int& x, int& y) const;
  tPoint GetCursorDrawingPosition() const;
  // A Qt cursor shape; the blank shape stands for the normal cursor.
  void SetCursorShape(int shape);
  int GetCursorShape() const { return m_cursorShape; }
  // The crosshair across the whole surface in place of the pointer.
  void SetLargeCursor(bool on);
  bool IsLargeCursor() const { return m_largeCursor; }
  const QPoint& GetCrosshairPosition() const { return m_crosshairPosition; }
  // True while the canvas pans.
  bool IsInOwnMouseMode() const { return m_panning; }
  // The status line's texts for a canvas pixel: the snapped position with the grid,
  // and the offset from the mark while it is shown.
  void GetCoordinateTexts(int x, int y, QString& coordinates, QString& relative, int flags) const;
  // An empty text removes the tip.
  void ShowPointerTip(const QString& text);
  cTipLabel* GetTipLabel() const { return m_tipLabel; }

  // ---- Mark: the origin of relative coordinates
  void SetMark(int32_t x, int32_t y);
  void ToggleMark();
  // The mark's position while it is shown, else (0, 0).
  void GetMark(int32_t& x, int32_t& y) const;
  bool IsMarkShown() const { return m_markShown; }

  // ---- Objects shown over the drawing. The canvas never owns them; one that is
  // destroyed or leaves the drawing is dropped.
  void SetPseudoObject(oAny* object, bool notifyPartner, bool showBox, const cTransformation& placement,
                       bool boxWithLine);
  oAny* GetPseudoObject() const { return m_pseudoObject; }
  const cTransformation& GetPseudoPlacement() const { return m_pseudoPlacement; }
  void SetTrackedObject(oAny* object, const cTransformation& placement, bool setCursor);
  oAny* GetTrackedObject() const { return m_trackedObject; }
  const cTransformation& GetTrackedPlacement() const { return m_trackedPlacement; }
  // The wire a command is drawing, with its placement.
  void SetTrackedWire(oWire* wire, const cTransformation& placement);
  oWire* GetTrackedWire() const { return m_trackedWire; }
  bool IsDrawingTrackedWire() const { return m_drawingTrackedWire; }
  void SetHighlightObject(oAny* object, int mode);
  // A line of rich text over the top left corner of the canvas, for a command's
  // status; an empty text takes it away.
  void SetInfoText(const QString& text);
  QString GetInfoText() const;
  oAny* GetHighlightObject() const { return m_highlightObject; }
  int GetHighlightMode() const { return m_highlightMode; }
  // The findings a check shows over the drawing; null for none.
  void SetErrorOverlay(oAny* object);
  oAny* GetErrorOverlay() const { return m_errorOverlay; }
  // Whether the canvas shows the drawing's selection group, as its pseudo object or as
  // the tracked object that a selection model's selection becomes.
  bool ShowsSelectionGroup() const;
  // The rectangle that marks a finding the errors window shows; all four at 0 removes
  // it.
  void SetMarkerRectangle(int32_t left, int32_t bottom, int32_t right, int32_t top);
  const cBox& GetMarkerRectangle() const { return m_markerRectangle; }
  // Paints the findings over the area of the device, on the layers the drawing shows.
  void DrawErrorOverlay(AnyPlotDevice& device, const cBox& area);
  // Frames the marker rectangle two pixels wide just outside it.
  void DrawMarkerRectangle(AnyPlotDevice& device) const;
  // Drops every overlay that is this object; every overlay and the rubber band when
  // it is null.
  void RemoveOverlayObject(oAny* object);
  // The snap marker: the point a command would snap the pointer to, shown over the
  // drawing until it is hidden. Both repaint where the marker was and where it is.
  void ShowSnapMarker(int32_t x, int32_t y);
  void HideSnapMarker();
  bool IsSnapMarkerShown() const { return m_snapMarkerShown; }
  tPoint GetSnapMarker() const { return m_snapMarker; }
  // Draws the shown marker as a square with a cross in it, a few pixels wide whatever
  // the zoom, with the device's own thin lines; nothing while it is hidden.
  void DrawSnapMarker(AnyPlotDevice& device) const;
  // Drops the overlays that are the object or lie inside it.
  void ForgetObject(const oAny* object);
  bool IsTracking() const { return m_tracking; }
  void SetTracking(bool on) { m_tracking = on; }

  void SetRubberBand(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // An empty box changes nothing.
  virtual void SetRubberBandBox(const cBox& box, bool withLine);
  const cBox& GetRubberBand() const { return m_rubberBand; }
  bool IsRubberBandWithLine() const { return m_rubberBandWithLine; }
  // Raised by the commands that show their objects over the picture while they run
  // (WINDOW, GROUP, SLICE, the design rule check); starts at 1.
  void RaiseOverlayCounter() { ++m_overlayCounter; }
  void LowerOverlayCounter() { m_overlayCounter = std::max(0, m_overlayCounter - 1); }
  int GetOverlayCounter() const { return m_overlayCounter; }
  // How far the running commands raised the overlay counter.
  void RaiseRubberBandCounter() { RaiseOverlayCounter(); }
  void LowerRubberBandCounter() { LowerOverlayCounter(); }
  int GetRubberBandCounter() const { return m_overlayCounter - 1; }

  // Which persistent groups show their boundary and title: 0 none, 1 every group, 2 the
  // hovered and selected ones.
  int GetGroupAnnotationMode() const { return m_groupAnnotationMode; }
  void SetGroupAnnotationMode(int mode);

  // Shows the layers of the set that are defined but hidden.
  void ShowLayers(const cLayerSet& layers);

  // ---- Painting pieces, also for pictures made without a screen
  // Whether the grid would be drawn at the present zoom.
  bool IsGridVisible() const { return DrawGrid(nullptr, QPoint()); }
  // The grid into the painter, whose origin is the surface pixel given.
  bool DrawGrid(QPainter* painter, const QPoint& origin) const;
  // The object's area in global screen coordinates.
  QRect GetObjectScreenRect(const oAny* object) const;
  bool IsBoardOrFootprintView() const;

  // ---- Display device
  void BeginPaint(const QPoint& origin, QPaintDevice* device) override;
  bool PlainBackground(const QPoint& origin, QColor& colour) const override;
  void DrawLockSymbol(int size, int layer, const cTransformation& placement, const QBrush& brush);
  void DrawKeySymbol(int size, int layer, const cTransformation& placement, const QBrush& brush);

  // ---- Document view
  void OnSelectionChanged(const iDocumentSelection& selected, const iDocumentSelection& deselected) override;
  void OnSelectionCleared() override;

signals:
  // A mouse entry for the editor window's queue, which takes it over.
  void MouseEvent(cEvent* entry);
  // The requested view changed.
  void ViewChanged(int x1, int y1, int x2, int y2);

public slots:
  void ScrollHorizontal(int action);
  void ScrollVertical(int action);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  friend class cDrawWidget;
  void SurfaceResized(const QSize& size);
  void GestureEvent(QGestureEvent* event);
  void SetViewportArea(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
  // The pixel rectangle on the surface of a drawing box; empty outside the surface.
  QRect SurfaceRectOf(const cBox& box) const;
  void InvalidateObject(const oAny* object, const cTransformation& placement, bool renderAgain);
  void RenderDirtyAreas();
  void DrawOverlay(oAny* object, const cTransformation& placement, int highlight, bool ownSettings,
                   const QRect& area);
  void ComposeOverlays(QImage& image);
  void PaintDecorations(QPainter& painter);
  void DrawCrossLines(QPainter& painter, int px, int py, int halfLength) const;
  QRect RubberBandScreenRect(int grow) const;
  void InvalidateRubberBand();
  void UpdateCrossLines(const QPoint& point, int halfLength);
  QPoint MarkSurfacePosition() const;
  int MarkHalfLength() const;
  void EmitMouseEvent(QMouseEvent* event, const QPoint& surfacePosition);
  bool HasOverlays() const;
  bool IsLightBackground() const;
  void ApplyCursor();

  // The masks stay while the back buffer shows them; they are dropped with the next
  // render or view change.
  bool CanRecomposeLayers() const;
  void KeepLayers();
  void DropKeptLayers();

  cUndoHandler m_undoHandler;
  QImage m_backBuffer;
  std::vector<QRect> m_dirtyList;
  std::array<std::unique_ptr<cImage>, 256> m_keptLayers;
  uint8_t m_keptFlags[256] = {};
  uint8_t m_keptFills[256] = {};
  bool m_keptSingleLayer = false;
  int m_keptCurrentLayer = 0;
  bool m_layersKept = false;
  cEditorWindow* m_dropTarget = nullptr;
  cDrawWidget* m_surface = nullptr;
  QScrollBar* m_verticalBar = nullptr;
  QScrollBar* m_horizontalBar = nullptr;
  cBox m_rubberBand{0, 0, 0, 0};
  bool m_rubberBandWithLine = false;
  oDrawing* m_drawing = nullptr;
  oWire* m_trackedWire = nullptr;
  cTransformation m_trackedWirePlacement;
  oAny* m_highlightObject = nullptr;
  int m_highlightMode = 0;
  oAny* m_errorOverlay = nullptr;
  oAny* m_pseudoObject = nullptr;
  cTransformation m_pseudoPlacement;
  oAny* m_trackedObject = nullptr;
  cTransformation m_trackedPlacement;
  int m_overlayCounter = 1;
  bool m_drawingTrackedWire = false;
  QPoint m_lastGlobalMouse;
  int32_t m_markX = 0;
  int32_t m_markY = 0;
  bool m_markShown = false;
  bool m_busy = false;
  bool m_following = false;
  bool m_largeCursor = false;
  QPoint m_crosshairPosition;
  bool m_panning = false;
  int m_panDistance = 0;
  cTipLabel* m_tipLabel = nullptr;
  QLabel* m_infoLabel = nullptr;
  int32_t m_viewCenterX = 0;
  int32_t m_viewCenterY = 0;
  int32_t m_halfWidth = 1000;
  int32_t m_halfHeight = 1000;
  QPointer<QWidget> m_rightEdgeCover;
  cBox m_extents{0, 0, 1, 1};
  // The extents of the last fit before the covered strip was added, and the view the fit
  // gave: while the view is still that one, a new surface size fits them again, since a
  // window laid out or maximised after its drawing was fitted has another strip share.
  cBox m_fitExtents;
  int32_t m_fitView[4] = {0, 0, 0, 0};
  bool m_fitShown = false;
  void ShowFitExtents();
  bool IsFittedView() const;
  int m_surfaceWidth = 0;
  int m_surfaceHeight = 0;

  cEditorWindow* m_editorWindow = nullptr;
  cDisplayDevice* m_standIn = nullptr;
  cDrawOptions m_drawOptions;
  bool m_boardSide = false;
  bool m_realDrills = true;
  cBox m_pendingRepaint;
  int m_repaintRequests = 0;
  cBox m_visibleArea{-1000, -1000, 1000, 1000};
  int m_cursorX = 0;
  int m_cursorY = 0;
  bool m_cursorInside = false;
  int m_cursorShape = 2;
  cBox m_markerRectangle{0, 0, 0, 0};
  tPoint m_snapMarker;
  bool m_snapMarkerShown = false;
  bool m_tracking = false;
  int m_groupAnnotationMode = 1;
  // Tells the canvas of objects that leave its drawing or are deleted.
  std::unique_ptr<cOverlayObserver> m_overlayObserver;
};

// The canvas of the board being edited, which the design-rule check and the autorouter
// draw on; null when no board is shown. A canvas that goes away clears it.
cDrawWindow* GetCurrentBoardWindow();
void SetCurrentBoardWindow(cDrawWindow* window);
