// The screen form of the drawing device. Objects draw on it in drawing units; it maps
// them onto pixels itself (the viewport), in the colours and fill patterns of the
// layers on the current palette. With a painter bound it paints at once; without
// one, every layer goes into an off-screen buffer of its own that PaintLayers later
// lays onto a picture, so that translucent layers mix in the drawing's layer order.
// The canvas, images, thumbnails and previews each make their own device.
#pragma once

#include "editor/layerbuffers.h"
#include "editor/matrixpainter.h"
#include "output/anyplotdevice.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMatrix>
#include <QPen>
#include <QPoint>
#include <QString>
#include <QTextLayout>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class cLayerInfo;
class oAny;
class QPaintDevice;

class cDisplayDevice : public AnyPlotDevice
{
public:
  // Starts in layer-buffer mode, the viewport the drawing rectangle (0, 0)-(1000,
  // 1000) on 1000 by 1000 pixels. A monochrome device draws black and white only.
  explicit cDisplayDevice(const cTransformation& deviceTransformation = cTransformation(), bool monochrome = false);
  ~cDisplayDevice() override;

  // The magnitudes of the viewport's scales: every scaling of the base, including the
  // one a new plot transformation takes, stays in step with the viewport.
  void GetScale(double& x, double& y) override;
  bool IsMirrored() override { return m_mirrored; }
  int ScaleX(int value) override;
  int ScaleY(int value) override;
  int UnscaleX(int value) override;
  int UnscaleY(int value) override;

  // ---- viewport
  // Fits the drawing rectangle into the pixel area inside a one-pixel margin. A
  // mirrored device puts x1 on the right edge. The layer tables (null: the default
  // colours and fills) serve the layers' colours; the layer buffers start anew.
  void SetViewport(const cLayerInfo* layerTables, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width,
                   int height, bool highResolution = false);
  // The same with the layer tables of the last call.
  void SetViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width, int height);
  void SetMirrored(bool on);

  double WorldToPixelX(double x) const { return x * m_xScale + m_offsetX; }
  double WorldToPixelY(double y) const { return y * m_yScale + m_offsetY; }
  int32_t PixelToWorldX(double pixel) const;
  int32_t PixelToWorldY(double pixel) const;
  // A drawing length in pixels, positive also in a mirrored view.
  double LengthToPixelsX(double length) const;
  double LengthToPixelsY(double length) const;
  // A pixel count as a drawing length, positive also in a mirrored view.
  int32_t PixelsToLength(int pixels) const;
  int32_t PixelsToLengthY(int pixels) const;

  double GetXScale() const { return m_xScale; }
  double GetYScale() const { return m_yScale; }
  void GetOffset(int& x, int& y) const;
  const QMatrix& GetViewMatrix() const { return m_viewMatrix; }
  // One, three, five and two thousand pixels in drawing units, each at least 1.
  int32_t GetOnePixel() const { return m_onePixel; }
  int32_t GetThreePixels() const { return m_threePixels; }
  int32_t GetFivePixels() const { return m_fivePixels; }
  int32_t GetTwoThousandPixels() const { return m_twoThousandPixels; }
  // Texts below it are drawn as the rectangles they cover ("Option.MinTextSize"
  // pixels in drawing units).
  int32_t GetMinimumTextSize() const { return m_minTextSize; }

  // ---- painting
  // Binds a painter for direct painting (the device never owns it) or, with null,
  // goes back to the layer buffers. A pixmap counts as an own output kind only when
  // asked for; a printer always does.
  void SetPainter(cMatrixPainter* painter, bool pixmap = false);
  // The painter the primitives last drew with. Whoever takes one of the layer buffers
  // may draw anywhere on it.
  cMatrixPainter* GetMatrixPainter();
  bool IsLayerBufferMode() const { return m_layerBufferMode; }
  // 0 screen, 1 pixmap, 2 printer; the device mode the objects read.
  int GetOutputKind() const { return mode; }
  void SetHighlight(int mode) override;
  bool IsHighlighting() override { return m_highlight; }
  void SetDrawMode(int mode);
  int GetDrawMode() const { return m_drawMode; }
  // Where the visible area begins inside the layer buffers; fill patterns stay fixed
  // to the drawing while it scrolls.
  void SetScrollOrigin(int x, int y);
  // Re-reads "Option.DisplayMode"; true when drill points changed between shown and
  // not.
  bool UpdateDisplayMode();
  bool IsDisplayModeSet() const { return m_displayMode; }
  // Re-reads "Interface.VectorFont": every text in the vector font.
  void ReadInterfaceSettings();
  // Whether texts are drawn in the vector font whatever their own font.
  bool UsesVectorFont() const { return drawingTextFlag || m_interfaceVectorFont; }
  // A small star of thin lines in the layer's colour.
  void DrawStarMarker(int32_t x, int32_t y, int layer);

  // ---- colours
  void GetLayerColor(QColor& color, int layer) override;
  void GetLayerBrush(QBrush& brush, int layer) override;
  // The palette's indicator colour.
  void GetBackgroundColor(QColor& color) override;
  // Pen and brush of the layer for a shape of the width (0: the thinnest line) on the
  // painter; in layer-buffer mode the painter becomes the layer's buffer painter. The
  // brush counts only for layer 0.
  void SelectLayerPen(const QBrush& brush, int layer, int width);
  // Whether a shape of the width may be one stroke of a pen that wide rather than a
  // filled outline; when it may, that pen is selected.
  bool UseStrokedOutline(const QBrush& brush, int layer, int width, bool roundEnds);

  // ---- primitives, in drawing units
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush& brush = QBrush()) override;
  void Rectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness, cRotation rotation) override;
  void Circle(int x, int y, int radius, int width, uint16_t layer) override;
  void Arc(double x, double y, double radius, int width, double start, double sweep, uint8_t cap, uint16_t layer,
           const QBrush& brush = QBrush()) override;
  void Pie(int x, int y, int diameter, uint16_t layer) override;
  void Dot(int x, int y, int diameter, uint16_t layer) override;
  void Octagon(int x, int y, int diameter, uint16_t layer, cRotation rotation) override;
  void Spline(const tPoint controls[4], int width, uint16_t layer) override;
  void Text(int size, uint8_t ratio, int font, const cTransformation& transformation, const QString& text,
            uint16_t layer, int alignment, int pitch, const QBrush& brush = QBrush()) override;
  // A drill hole's point: only with a painter and "Option.DisplayMode" 1.
  void Point(int x, int y, int diameter, uint16_t layer = 0, const QBrush& brush = QBrush()) override;
  void Drill(int x, int y, int diameter, uint16_t layer, uint8_t span) override;
  // The layer's first outline, in the fill given for the call (negative: the
  // layer's own), with the colour for layer 0.
  void FillConvexPolygon(const cContour* contour, uint16_t layer, int fillOverride, const QColor& color) override;
  void RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer) override;
  void RawCircle(int x, int y, int radius, int width, uint16_t layer) override;
  void RawPie(int x, int y, int diameter, uint16_t layer) override;

  // ---- layer buffers
  void ResizeLayerBuffers(int width, int height);
  void EndLayerPainters();
  void GetBufferSize(int& width, int& height) const;
  // Fills the buffer-sized rectangle at the origin with the background.
  virtual void BeginPaint(const QPoint& origin, QPaintDevice* device);
  // Whether BeginPaint at the origin would fill the whole rectangle with one opaque
  // colour, and which: the layers are then laid with the fill rather than after it.
  virtual bool PlainBackground(const QPoint& origin, QColor& colour) const;
  // Lays the layer buffers onto the target in the drawing's layer order: the
  // palette's colours and alphas, or all opaque, or all black. With dim, every layer
  // but the current one and its companions shows in the dim colour, faint, and those
  // come last, on top. False when a buffer could not be made.
  bool PaintLayers(const QPoint& origin, QImage& target, bool clearFirst, bool highlight, bool orderFlag, bool opaque,
                   bool black, bool dim, int currentLayer);
  // The object draws itself with the settings of its drawing; by layers, once per
  // shown layer of the drawing, the pads and vias after the copper layers only as
  // their drill points.
  void DrawObjectByLayers(oAny* object, bool byLayers);
  bool IsPadsAfterCopper() override { return m_padsAfterCopper; }
  // The images of the layer buffers trade places with the kept ones. The painters end
  // first, so what was drawn stays in the images handed out.
  void SwapLayerImages(std::array<std::unique_ptr<cImage>, 256>& kept);
  // Takes back a layer image handed out that is no longer needed, so that its memory
  // serves again.
  void ReturnLayerImage(std::unique_ptr<cImage> image) { m_buffers.KeepSpare(std::move(image)); }
  // Whether the buffer of the layer has been drawn on.
  bool HasLayerImage(int layer) const { return layer >= 0 && layer < 256 && m_buffers.images[layer] != nullptr; }
  const QImage* GetLayerImage(int layer);

  // Program-wide: raised while a rectangle that a command is creating draws itself, so
  // that rectangles are mapped as whole boxes.
  static bool RectangleMapping;
  // Raised by the canvas while it draws the objects a command carries on the cursor.
  bool IsDrawingCarriedObjects() override { return m_drawingCarried; }
  void SetDrawingCarriedObjects(bool on) { m_drawingCarried = on; }
  // In the holes-only mode pads draw nothing but their drill holes.
  bool IsHolesOnly() override { return m_holesOnly; }
  void SetHolesOnly(bool on) { m_holesOnly = on; }
  // While set, objects draw the links between selected objects instead of their
  // attached texts.
  bool DrawsSelectionLinks() override { return m_drawsSelectionLinks; }
  void SetDrawsSelectionLinks(bool on) { m_drawsSelectionLinks = on; }

  // Raised by the board preview around each drill dot it draws. The device only keeps
  // the flag; how a marked dot looks is up to the preview images that draw on it.
  void SetMarkerMode(bool on) { m_markerMode = on; }
  bool IsMarkerMode() const { return m_markerMode; }

  // 0 black, 1 white, 2 coloured background; other values are ignored.
  void SetPaletteType(int type);
  int GetPaletteType() const { return m_paletteType; }
  // Kept for the editor: 0 to 2; other values are ignored.
  void SetGroupAnnotationMode(int mode);
  int GetGroupAnnotationMode() const { return m_groupAnnotationMode; }

private:
  const cLayerInfo& Tables() const;
  int FillIndex(int layer) const;
  // The matrix painter the primitives draw with; null without one.
  cMatrixPainter* CurrentPainter(int layer);
  void FillContours(const cContour* contours, bool convex);
  // The layer's mask when thin lines, and with rectangle also rectangles in the brush of
  // the painter, may be set into its bits directly: a one-bit buffer of the screen's own
  // pixels, its painter with a plain one-pixel white pen, nothing between painter and
  // pixels. With wide, the same for lines of the painter's pen when it is a plain white
  // round-capped one of two pixels or more. Null when the painter has to draw.
  QImage* DirectMask(int layer, bool rectangle, bool wide = false);
  QImage* CheckDirectMask(int layer, bool rectangle, bool wide);
  // One mapped line or rectangle of the current painter.
  void DrawThinLine(int layer, const QLineF& line);
  void DrawRect(int layer, const QRectF& rect);
  void DrawEllipse(int layer, const QRectF& rect);
  void DrawQtText(int size, int font, const cTransformation& placement, const QString& text, uint16_t layer,
                  int alignment, int pitch, const QBrush& brush);
  // The advance of a line of a Qt text in the font of the pixel size on a target of the
  // resolution, measured once.
  int TextWidth(const QFontMetrics& metrics, bool fixed, int pixelSize, int dpiX, int dpiY, const QString& line);
  // A line of a Qt text shaped in the painter's font, kept for the next time it is
  // written; null for an empty line.
  const QTextLayout* ShapedLine(const QPainter& qt, bool fixed, int pixelSize, int dpiX, int dpiY,
                                const QString& line);

public:
  struct cTextWidthKey {
    QString line;
    int pixelSize, dpiX, dpiY;
    bool fixed;
    bool operator==(const cTextWidthKey& other) const
    {
      return pixelSize == other.pixelSize && dpiX == other.dpiX && dpiY == other.dpiY && fixed == other.fixed &&
             line == other.line;
    }
  };

private:
  // A mask goes to the waiting ones, laid together at the next full-colour layer or at
  // the end.
  void ComposeLayer(int layer, const QPoint& origin, QImage& target, bool highlight, bool opaque, bool black,
                    bool dimmed, std::vector<cMaskColour>& waiting);
  // Lays the waiting masks, with the background still to fill if there is one.
  void LayWaiting(QImage& target, std::vector<cMaskColour>& waiting, const QPoint& origin);

  // The background PaintLayers has not filled yet, for the first masks it lays.
  bool m_groundPending = false;
  QColor m_ground;

  cLayerBuffers m_buffers;
  cMatrixPainter* m_painter = nullptr;
  bool m_layerBufferMode = true;
  bool m_highlight = false;
  bool m_monochrome = false;
  bool m_padsAfterCopper = false;
  int m_drawMode = 0;
  QMatrix m_viewMatrix;
  QFont m_proportionalFont;
  QFont m_fixedFont;
  int m_scrollX = 0;
  int m_scrollY = 0;
  int m_offsetX = 0;
  int m_offsetY = 0;
  // Pixels per drawing unit; x negative when mirrored, y always negative, since pixel
  // rows grow downwards.
  double m_xScale = 1;
  double m_yScale = -1;
  int m_cachedPenLayer = -1;
  int32_t m_onePixel = 1;
  int32_t m_threePixels = 1;
  int32_t m_fivePixels = 1;
  int32_t m_twoThousandPixels = 1;
  int32_t m_minTextSize = 1;
  bool m_mirrored = false;
  const cLayerInfo* m_layerTables = nullptr;
  int m_paletteType = 1;
  int m_groupAnnotationMode = 0;
  bool m_displayMode = true;
  bool m_interfaceVectorFont = false;
  // A fill that replaces the layer's own for one call.
  int m_fillOverrideLayer = -1;
  int m_fillOverride = 0;
  QPen m_bufferPen;
  QPen m_directPen;
  bool m_drawingCarried = false;
  bool m_holesOnly = false;
  bool m_drawsSelectionLinks = false;
  bool m_markerMode = false;
  QHash<cTextWidthKey, int> m_textWidths;
  // Shaping is most of what writing a label costs, and a board repeats a few names many
  // times: each line is shaped once, in the font it was shaped in.
  struct cShapedLine {
    QFont font;
    std::shared_ptr<QTextLayout> layout;
  };
  QHash<cTextWidthKey, cShapedLine> m_shapedLines;
  // What DirectMask found for the painter of a layer, for each kind of shape; it holds
  // while the painter keeps the pen and brush it was found with, and is looked for anew
  // every time once the painter has been handed out, since its state may change then.
  struct cDirectCheck {
    const cMatrixPainter* painter = nullptr;
    uint32_t serial = 0;
    bool handedOut = false;
    QPen pen;
    QBrush brush;
    QImage* mask = nullptr;
    // Thin lines, rectangles, wide lines: -1 not yet known, else whether they may.
    int8_t may[3] = {-1, -1, -1};
  };
  std::array<cDirectCheck, 256> m_directChecks;
  // The proportional and the fixed font in the pixel size last asked for.
  struct cTextFont {
    int pixelSize = 0;
    QFont font;
  };
  cTextFont m_textFonts[2];
};

uint qHash(const cDisplayDevice::cTextWidthKey& key, uint seed = 0);

// Whether the canvases keep the lines of Qt texts they shaped for their next writing
// (the default) or give each text to the painter as it comes; returns the setting before.
bool SetShapedTextsKept(bool on);
// Whether a plain background is laid together with the first masks (the default) or
// filled in a pass of its own first; returns the setting before.
bool SetBackgroundLaidWithMasks(bool on);
