// The one drawing interface of the program. Design objects draw on it with drawing
// coordinates; the device applies its plot transformation and either draws through the
// raw primitives at once or records plot items for a travel-optimised replay. The raw
// primitives reduce every shape to thin device lines and filled polygons, the two
// things a device must be able to draw.
#pragma once

#include "geometry/primitiv.h"

#include <QBrush>
#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>

class cContour;
class cPlotItemGrid;
class QPainter;

class AnyPlotDevice {
public:
  AnyPlotDevice();
  AnyPlotDevice(const AnyPlotDevice&) = delete;
  AnyPlotDevice& operator=(const AnyPlotDevice&) = delete;

  // ---- device level (device units)
  virtual void GetScale(double& x, double& y);
  // The thin line every device draws itself.
  virtual void DrawDeviceLine(int x1, int y1, int x2, int y2);
  virtual void DrawEllipseOutline(int x, int y, int radiusX, int radiusY);
  virtual void DrawArcOutline(int x, int y, int radiusX, int radiusY, double start, double sweep,
                              bool reverse);
  // count - 1 lines between consecutive points; not closed.
  virtual void DrawPolyline(const cContour* contour);
  virtual void FillPolygon(const cContour* contours);
  virtual void DrawCurve(const tPoint controls[4]);
  virtual void GetPenPosition(int& x, int& y);
  virtual void SelectDrillSpan(uint8_t span);
  virtual ~AnyPlotDevice();
  // Replays and empties the recorder; false asks the plot loop for another pass.
  virtual bool FlushItems();
  virtual int ScaleX(int value);
  virtual int ScaleY(int value);
  virtual int UnscaleX(int value);
  virtual int UnscaleY(int value);
  virtual void GetLayerColor(QColor& color, int layer);
  virtual void GetBackgroundColor(QColor& color);
  virtual void GetLayerBrush(QBrush& brush, int layer);

  // ---- high level (drawing coordinates)
  virtual void TextColored(int size, uint8_t ratio, int font, const cTransformation& transformation,
                           const QString& text, uint16_t layer, int alignment, int pitch,
                           const QColor& color);
  virtual void Drill(int x, int y, int diameter, uint16_t layer, uint8_t span);
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
                    const QBrush& brush = QBrush());
  virtual void Rectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                         cRotation rotation);
  // Width 0 draws a thin circle.
  virtual void Circle(int x, int y, int radius, int width, uint16_t layer);
  // Angles in radians; a negative sweep turns clockwise.
  virtual void Arc(double x, double y, double radius, int width, double start, double sweep,
                   uint8_t cap, uint16_t layer, const QBrush& brush = QBrush());
  virtual void Pie(int x, int y, int diameter, uint16_t layer);
  virtual void Dot(int x, int y, int diameter, uint16_t layer);
  virtual void Octagon(int x, int y, int diameter, uint16_t layer, cRotation rotation);
  virtual void Polygon(const cContour* contours, int width, int spacing, uint16_t layer, int fillMode);
  virtual void Spline(const tPoint controls[4], int width, uint16_t layer);
  // The font argument is for devices with fonts of their own; strokes come from the
  // vector font.
  virtual void Text(int size, uint8_t ratio, int font, const cTransformation& transformation,
                    const QString& text, uint16_t layer, int alignment, int pitch,
                    const QBrush& brush = QBrush());
  // A mark at a hole's position; devices that mark or drill holes read its diameter. A
  // brush other than none fills the mark on devices that paint it.
  virtual void Point(int x, int y, int diameter, uint16_t layer = 0, const QBrush& brush = QBrush());
  // Markers only the editor canvas draws.
  virtual void DrawMarker(int x, int y, int size, const cTransformation& transformation);
  virtual void DrawOriginMarker(int x, int y, int size, const cTransformation& transformation);

  // ---- raw primitives (transformed, internal units)
  virtual void RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer);
  virtual void RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                            const cTransformation& transformation);
  virtual void RawCircle(int x, int y, int radius, int width, uint16_t layer);
  virtual void RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
                      uint16_t layer);
  virtual void RawPie(int x, int y, int diameter, uint16_t layer);
  virtual void RawOctagon(int x, int y, int diameter, uint16_t layer,
                          const cTransformation& transformation);
  virtual void RawSpline(const tPoint controls[4], int width, uint16_t layer,
                         const cTransformation& transformation);
  virtual void RawDrill(int x, int y, int diameter, uint16_t layer);
  virtual void RawPoint(int x, int y, int diameter, uint16_t layer);

  // ---- screen hooks: neutral on every plot device
  virtual QPainter* GetPainter();
  virtual bool IsScreen();
  virtual void InvalidateArea(const cBox& box, int margin);
  virtual void FlushScreen();
  virtual void FillConvexPolygon(const cContour* contour, uint16_t layer, int fillOverride,
                                 const QColor& color);
  virtual void SetHighlight(int mode);
  virtual void SetFillStyle(int style);
  virtual bool IsHighlighting();
  // Whether the view shows the drawing mirrored.
  virtual bool IsMirrored();

  // ---- services of the editor canvas; every other device keeps these answers
  // True when the display keeps to the drawing's single layer and that layer is Top or
  // Bottom.
  virtual bool IsLayerRestricted();
  // Whether the device is drawing the objects a command carries on the cursor; only the
  // editor canvas ever is.
  virtual bool IsDrawingCarriedObjects() { return false; }
  // Whether pads are to show their drill holes only (a mode of the screen device).
  virtual bool IsHolesOnly() { return false; }
  // Whether the device draws the links between selected objects instead of what
  // belongs to them; only the editor canvas may.
  virtual bool DrawsSelectionLinks() { return false; }
  // Whether the pads and vias are drawn in a pass of their own after the copper
  // layers, in which they draw nothing but their drill points.
  virtual bool IsPadsAfterCopper() { return false; }
  // A padlock of the given size, placed and turned by the transformation.
  virtual void DrawLockSymbol(int size, const cTransformation& transformation, const QBrush& brush);

  // ---- non-virtual
  void SetTransformation(const cTransformation& plotTransformation, bool quick, bool outlines);
  // One device unit in internal units.
  int RefreshScale();
  bool IsCircleVisible(int x, int y, int diameter) const;
  bool IsBoxVisible(int x1, int y1, int x2, int y2, int margin) const;
  // A horizontal distance in device pixels as drawing units at the current scale.
  int PixelsToUnits(int pixels) { return UnscaleX(pixels); }
  // The smallest text the display writes (Option.MinTextSize pixels) in drawing units.
  int GetMinTextSize();
  // Ordinary screen drawing: the clip tests and the screen-only decorations apply.
  bool IsScreenMode() const { return mode == 0; }
  // Starts recording into a fresh store over the area.
  void InstallRecorder(const cBox& area);
  cPlotItemGrid* GetRecorder() const { return recorder.get(); }

  cTransformation transformation;
  cBox extentBox = DrawingArea;
  double scaleX = 1.0;
  double scaleY = 1.0;
  bool quickPlot = false;
  bool directMode = false;
  std::unique_ptr<cPlotItemGrid> recorder;
  int32_t hatchOriginX = 0;
  int32_t hatchOriginY = 0;
  bool drawingTextFlag = false;
  bool altStrokeFont = false;
  int32_t verticalTextMode = 0;
  bool outlinePads = false;
  uint8_t drillSpanFilter = 0x01;
  bool keepMirroredText = false;
  double penDiameter = 0;
  uint16_t minOverlap = 0;
  cBox visibleBox = DrawingArea;
  int32_t fillUnitLimit = 3;
  // Containers draw their children even when their box lies outside visibleBox.
  bool drawEverything = false;
  // Objects marked for moving whose pick mask has bit 0x80 are left to the command
  // that carries them.
  bool skipMarked = false;
  // What the device draws for: 0 the screen, 1 an image, 2 a printer, 3 a file device
  // (set when it is made). Screen-only drawing and the clip tests key on 0.
  int32_t mode = 0;
  // The kinds of objects an output leaves out; the objects' hidden tests read them.
  bool objectFilter[4] = {false, false, false, false};
  // An output that leaves the pins of symbols out.
  bool hidePins = false;
  // Raised by the common hidden test: an object without a filter rule of its own was met.
  bool unfilteredObjectMet = false;
  // The canvas marks drill holes; a device may draw every layer in a pass of its own
  // (the drawing settings then name the layer of the current pass).
  bool drillMarkers = false;
  bool layerPasses = false;

protected:
  bool Recording() const { return !directMode && recorder; }
  // A copy of the contour list with every point scaled to device units; null when the
  // allocation fails.
  cContour* ScaledCopy(const cContour* contours);
  void FillScaled(const cContour* contours);
};
