/*
 * Draws shapes and texts of a drawing, either straight onto a painter given to SetPainter or,
 * after a null painter, into one buffer per layer: layer 0 in full colour, the others as white
 * masks. SetViewport derives the scale, offset, pixel lengths and view matrix that the drawing
 * calls work with. A primitive as a rule selects its pen with SelectLayerPen, which in buffer mode
 * also points m_painter at the layer's painter, and then strokes the shape or fills an outline
 * through FillContours. PaintLayers later lays the buffers over a background in the layers'
 * colours. In buffer mode m_painter is borrowed from m_buffers, so it is reset wherever those
 * painters end or are set up again.
 */
#include "editor/displaydevice.h"

#include "controls/uiresources.h"
#include "cstools.h"
#include "editor/palettes.h"
#include "font/textlayout.h"
#include "geometry/contour.h"
#include "geometry/geomutils.h"
#include "geometry/shapes.h"
#include "kelvorc.h"
#include "model/dflayers.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "optionvariables.h"
#include "settings.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QPrinter>
#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

bool cDisplayDevice::RectangleMapping = false;

namespace DisplayDeviceDetail {

// Outline blocks for the shapes the screen fills.
constexpr int32_t ShapeRecords = 2048;
constexpr int32_t SplineRecords = 4096;

// The points of one contour as a polygon in drawing units.
QPolygonF ContourPolygon(const cContour* contour)
{
  QPolygonF points;
  points.reserve(contour->GetCount());
  for (int32_t i = 0; i < contour->GetCount(); ++i) {
    const tPoint p = contour->GetPoint(i);
    points << QPointF(p.x, p.y);
  }
  return points;
}

// Whether a colour is dark by the weighted sum of its channels.
bool IsDark(const QColor& colour)
{
  // The weights add up to 32, so the result stays within 0 to 255. Pure green gives 4080 / 32 =
  // 127 and still counts as dark; with red at 3 it gives 4113 / 32 = 128 and counts as light.
  return (11 * colour.red() + 16 * colour.green() + 5 * colour.blue()) / 32 <= 127;
}

// The brush of shapes that take their layer's: one made once, since a board draws tens
// of thousands of shapes and each new brush costs two atomic counts.
const QBrush& NoBrush()
{
  static const QBrush none;
  return none;
}

// The quarter of a whole number of quarter turns (1 to 3), else 0.
int QuarterOf(int angle)
{
  // A full turn is 4096 units. Both an unturned angle and one between the quarters give 0, so
  // callers can use the result as the condition for a quarter-turn matrix.
  return angle == 1024 ? 1 : angle == 2048 ? 2 : angle == 3072 ? 3 : 0;
}

// The transformation of the base put to identity for one call.
class cIdentityScope
{
public:
  // The destructor puts the old value back on every way out of the calling method. The view matrix
  // does not follow: SetViewport computed it earlier, so only code that reads the transformation
  // while it draws sees the identity. The referenced transformation has to outlive the scope.
  explicit cIdentityScope(cTransformation& t) : t(t), saved(t) { t = cTransformation(); }
  ~cIdentityScope() { t = saved; }
  cIdentityScope(const cIdentityScope&) = delete;
  cIdentityScope& operator=(const cIdentityScope&) = delete;

private:
  cTransformation& t;
  cTransformation saved;
};

} // namespace DisplayDeviceDetail

using namespace DisplayDeviceDetail;

// Starts in layer buffer mode with a provisional viewport of 1000 by 1000, so that the scale is
// never zero before the owner sets a real one.
cDisplayDevice::cDisplayDevice(const cTransformation& deviceTransformation, bool monochrome)
    : m_monochrome(monochrome)
{
  m_proportionalFont = *cUiResourcesTools::Instance().GetCamFont();
  m_proportionalFont.setStyleStrategy(QFont::NoAntialias);
  m_fixedFont = QFont(QStringLiteral("Courier"));
  m_fixedFont.setItalic(false);
  m_fixedFont.setStyleStrategy(QFont::NoAntialias);
  m_bufferPen = QPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  m_directPen = m_bufferPen;
  SetPainter(nullptr, false);
  UpdateDisplayMode();
  SetViewport(nullptr, 0, 0, 1000, 1000, 1000, 1000, false);
  // Assigned after the viewport was set up, so the turn and mirroring given here enter the view
  // matrix with the next SetViewport.
  transformation = deviceTransformation;
  ReadInterfaceSettings();
}

cDisplayDevice::~cDisplayDevice()
{
  // The pointer may lead to a painter of the buffers, so it goes before they are freed.
  m_painter = nullptr;
  m_buffers.Free();
}

void cDisplayDevice::ReadInterfaceSettings()
{
  m_interfaceVectorFont = KelvoRc.GetInt(QStringLiteral("Interface.VectorFont"), 0, false) != 0;
}

// Gives magnitudes. The stored scales carry signs: y is negative because pixel rows run downwards,
// and x is negative while the view is mirrored.
void cDisplayDevice::GetScale(double& x, double& y)
{
  x = std::fabs(m_xScale);
  y = std::fabs(m_yScale);
}

int cDisplayDevice::ScaleX(int value)
{
  return RoundToInt(value * std::fabs(m_xScale));
}

int cDisplayDevice::ScaleY(int value)
{
  return RoundToInt(value * std::fabs(m_yScale));
}

// The inverse of ScaleX up to rounding: at 0.01 pixels per unit, 3 pixels give 300 units, while
// ScaleX turns 349 units into 3 pixels.
int cDisplayDevice::UnscaleX(int value)
{
  return RoundToInt(value / std::fabs(m_xScale));
}

int cDisplayDevice::UnscaleY(int value)
{
  return RoundToInt(value / std::fabs(m_yScale));
}

// ---- viewport ----

void cDisplayDevice::SetViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width, int height)
{
  SetViewport(m_layerTables, x1, y1, x2, y2, width, height, m_buffers.highResolution);
}

// Everything derived from the scale is renewed here, in this order: the scales, the offsets, the
// pixel lengths that use them, the view matrix, and the buffers that take the matrix. Changing the
// mirroring or the transformation has no effect on these values until this runs again.
void cDisplayDevice::SetViewport(const cLayerInfo* layerTables, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 int width, int height, bool highResolution)
{
  m_layerTables = layerTables;
  // An area of two pixels or less would give the scale 0, which every conversion back
  // to drawing units divides by, or a negative one, which would mirror the picture.
  const int spanX = std::max(width - 2, 1), spanY = std::max(height - 2, 1);
  // The area includes both of its ends, hence the + 1. A width of 102 for x from 0 to 99 gives 100
  // / 100 = 1 pixel per unit, with one pixel left free on either side.
  m_xScale = spanX / (double(x2) - x1 + 1);
  if (m_mirrored)
    m_xScale = -m_xScale;
  m_yScale = -(spanY / (double(y2) - y1 + 1));
  // Puts x1 on pixel column 1, or on the last column when mirrored. With width 102 and x1 = 0 that
  // is column 1 or column 101, and larger x values then run to the right or to the left.
  m_offsetX = m_mirrored ? int(width - x1 * m_xScale) - 1 : 1 - int(x1 * m_xScale);
  // y1 lands on the bottom row, since the negative y scale makes larger y values go up.
  m_offsetY = int(height - y1 * m_yScale) - 1;
  const auto atLeastOne = [](int32_t length) { return std::max<int32_t>(length, 1); };
  // At high magnification a pixel is shorter than one drawing unit and would round to 0. The lower
  // limit of 1 keeps the width comparisons and the marks sized in pixels from collapsing.
  m_onePixel = atLeastOne(PixelsToLength(1));
  m_threePixels = atLeastOne(PixelsToLength(3));
  m_fivePixels = atLeastOne(PixelsToLength(5));
  m_twoThousandPixels = atLeastOne(PixelsToLength(2000));
  GetScale(scaleX, scaleY);

  // A point is turned first, then mirrored, then scaled and moved.
  QMatrix view(1, 0, 0, 1, m_offsetX, m_offsetY);
  // A product of QMatrix applies its left factor first, so each step put in front here acts before
  // those already in the matrix. Swapping the factors would scale the offset too.
  view = QMatrix(m_xScale, 0, 0, m_yScale, 0, 0) * view;
  if (transformation.rotation.IsMirrored())
    view = QMatrix(-1, 0, 0, 1, 0, 0) * view;
  // Angles other than quarter turns leave the view matrix unturned.
  if (const int quarter = QuarterOf(transformation.rotation.GetAngle()))
    view = GetQuarterTurnMatrix(quarter) * view;
  m_viewMatrix = view;

  // The buffers take the finished view matrix, so this has to follow all the steps that build it.
  m_buffers.Setup(width, height, layerTables, m_viewMatrix, highResolution);
  if (m_layerBufferMode)
    m_painter = nullptr;
  // No layer has the number -1, so the next shape drawn directly chooses its pen and brush afresh.
  m_cachedPenLayer = -1;
  // The option counts pixels; kept in drawing units it can be compared with text sizes directly,
  // which Text does.
  m_minTextSize = PixelsToLength(KelvoRc.GetInt(QStringLiteral("Option.MinTextSize"), 3, false));
}

// Only notes the state: the sign of the x scale and the offset change with the next SetViewport.
void cDisplayDevice::SetMirrored(bool on)
{
  m_mirrored = on;
  m_buffers.mirrored = on;
}

int32_t cDisplayDevice::PixelToWorldX(double pixel) const
{
  return RoundToInt((pixel - m_offsetX) / m_xScale);
}

int32_t cDisplayDevice::PixelToWorldY(double pixel) const
{
  return RoundToInt((pixel - m_offsetY) / m_yScale);
}

// Drops the sign that mirroring gives the x scale, so a positive length stays positive. The y
// counterpart drops its sign without a condition, as that scale is always negative.
double cDisplayDevice::LengthToPixelsX(double length) const
{
  const double pixels = length * m_xScale;
  return m_mirrored ? -pixels : pixels;
}

double cDisplayDevice::LengthToPixelsY(double length) const
{
  return -(length * m_yScale);
}

// Rounds to whole drawing units and may give 0 when a pixel is smaller than half a unit;
// SetViewport raises the lengths it keeps to at least 1 for that reason.
int32_t cDisplayDevice::PixelsToLength(int pixels) const
{
  const int32_t length = RoundToInt(pixels / m_xScale);
  return m_mirrored ? -length : length;
}

int32_t cDisplayDevice::PixelsToLengthY(int pixels) const
{
  return RoundToInt(-(pixels / m_yScale));
}

void cDisplayDevice::GetOffset(int& x, int& y) const
{
  x = m_offsetX;
  y = m_offsetY;
}

// ---- painting state ----

void cDisplayDevice::SetPainter(cMatrixPainter* painter, bool pixmap)
{
  // A null painter switches to the layer buffers, where SelectLayerPen fetches a painter for each
  // layer. Any other painter is used for all layers, stays the caller's and has to live until it
  // is replaced.
  m_painter = painter;
  m_layerBufferMode = painter == nullptr;
  mode = 0;
  m_cachedPenLayer = -1;
  if (!painter)
    return;
  const QPaintDevice* target = painter->Painter().device();
  // The kind of target decides later details: mode 2, a printer, changes colours and patterns, and
  // mode 0 makes Point leave a rim of a pixel round a hole. An image painter keeps mode 0,
  // whatever the flag says.
  const int type = target ? target->devType() : 0;
  if (type == QInternal::Pixmap)
    mode = pixmap ? 1 : 0;
  else if (type == QInternal::Printer)
    mode = 2;
  painter->SetMatrix(m_viewMatrix, true);
  // Fill patterns are anchored to the scrolled drawing instead of the window corner, so that parts
  // painted before and after a scroll join without a break. SetScrollOrigin keeps this up to date.
  painter->Painter().setBrushOrigin(-m_scrollX, -m_scrollY);
  painter->SetMirrored(IsMirrored());
}

// The highlight changes the colour that GetLayerColor gives for a layer, so the pen remembered for
// the last layer no longer holds.
void cDisplayDevice::SetHighlight(int mode)
{
  m_highlight = mode != 0;
  m_cachedPenLayer = -1;
}

void cDisplayDevice::SetDrawMode(int mode)
{
  m_drawMode = mode;
  m_cachedPenLayer = -1;
}

void cDisplayDevice::SetScrollOrigin(int x, int y)
{
  m_scrollX = x;
  m_scrollY = y;
  m_buffers.SetOrigin(x, y);
  if (!m_layerBufferMode && m_painter)
    m_painter->Painter().setBrushOrigin(-x, -y);
}

// Only the value 1 switches the mode on, which is what lets Point draw its holes. The result tells
// the caller whether the setting differs from the last one read.
bool cDisplayDevice::UpdateDisplayMode()
{
  const bool mode = KelvoRc.GetInt(QStringLiteral("Option.DisplayMode"), 1, false) == 1;
  const bool changed = mode != m_displayMode;
  m_displayMode = mode;
  return changed;
}

// Values outside 0 to 2 are ignored and the previous palette stays, so the type can index the
// three background entries.
void cDisplayDevice::SetPaletteType(int type)
{
  if (type >= 0 && type <= 2)
    m_paletteType = type;
}

void cDisplayDevice::SetGroupAnnotationMode(int mode)
{
  if (mode >= 0 && mode <= 2)
    m_groupAnnotationMode = mode;
}

// Without tables of a drawing a shared default set answers, so the callers can index a layer
// without asking for null.
const cLayerInfo& cDisplayDevice::Tables() const
{
  static const cLayerInfo defaults;
  return m_layerTables ? *m_layerTables : defaults;
}

// FillConvexPolygon sets the override for the time of one polygon; for that layer it replaces the
// fill of the tables.
int cDisplayDevice::FillIndex(int layer) const
{
  layer &= 0xFF;
  return layer == m_fillOverrideLayer ? m_fillOverride : Tables().fill[layer];
}

// ---- colours ----

void cDisplayDevice::GetLayerColor(QColor& color, int layer)
{
  layer &= 0xFF;
  // Layer 0 and printers replace or adjust this colour below. Layer 0 is tested first, so its
  // contrast colour is also what a printer gets.
  color = PaletteColorFor(Tables().colour[layer], m_paletteType, m_monochrome, m_highlight);
  if (layer == 0) {
    // Objects of their own colour stand out from any background.
    color = IsDark(PaletteColor(m_paletteType, 0, false)) ? QColor(Qt::white) : QColor(Qt::black);
    // A solidly filled object of layer 0 is half transparent, so that what lies beneath stays
    // visible.
    if (FillIndex(0) == 1)
      color.setAlpha(127);
  } else if (mode == 2) {
    if (m_monochrome)
      color = QColor(Qt::black);
    else
      color.setAlpha(255);
  }
}

// Fill 0 means no brush, 1 a solid one, and other values the index of a pattern. Without a painter
// the answer is a plain solid brush.
void cDisplayDevice::GetLayerBrush(QBrush& brush, int layer)
{
  QColor colour;
  GetLayerColor(colour, layer);
  if (m_layerBufferMode) {
    // The layer's own painter already holds the fill style, so only the colour has to be put in.
    brush = m_buffers.GetLayerPainter(layer, false)->Painter().brush();
    brush.setColor(colour);
    return;
  }
  if (!m_painter) {
    brush = QBrush(colour);
    return;
  }
  const int fill = FillIndex(layer);
  if (fill == 0) {
    brush = QBrush();
  } else if (fill == 1) {
    brush = QBrush(colour);
  } else if (mode == 2) {
    const auto* printer = dynamic_cast<const QPrinter*>(m_painter->Painter().device());
    // PDF pixels are too fine for an 8 x 8 pattern to show, so each pattern pixel is
    // made 8 x 8.
    if (printer && printer->outputFormat() == QPrinter::NativeFormat)
      brush = QBrush(colour, MakeFillPattern(fill, true, 1));
    else if (printer && printer->outputFormat() == QPrinter::PdfFormat)
      brush = QBrush(colour, MakeFillPattern(fill, false, 8));
    else
      brush = QBrush(colour, MakeFillPattern(fill, false, 1));
  } else {
    brush = QBrush(colour, MakeFillPattern(fill, false, 1));
  }
}

void cDisplayDevice::GetBackgroundColor(QColor& color)
{
  const int type = std::clamp(m_paletteType, 0, 2);
  color = PaletteColor(type, OptionVariables.backgrounds[type].indicator, false);
}

// Hands out the current painter, which the caller may then change in ways the remembered checks
// cannot see. For a mask the check is therefore marked, and DirectMask looks at the whole painter
// state for every shape until the painter is replaced. For layer 0 the recorded reach of texts is
// given up, since it does not cover what the caller paints.
cMatrixPainter* cDisplayDevice::GetMatrixPainter()
{
  if (m_layerBufferMode && m_painter && m_painter == m_buffers.painters[0].get())
    m_buffers.ForgetLayerZeroReach();
  if (m_layerBufferMode && m_painter)
    for (size_t layer = 1; layer < m_buffers.painters.size(); ++layer)
      if (m_painter == m_buffers.painters[layer].get()) {
        cDirectCheck& check = m_directChecks[layer];
        check = cDirectCheck();
        check.painter = m_painter;
        check.serial = m_buffers.painterSerials[layer];
        check.handedOut = true;
        m_buffers.WriteAtOnce(int(layer));
      }
  return m_painter;
}

// Fetches the layer's painter without choosing a pen or brush. Point needs this, as it sets and
// restores both itself.
cMatrixPainter* cDisplayDevice::CurrentPainter(int layer)
{
  if (m_layerBufferMode)
    m_painter = m_buffers.GetLayerPainter(layer);
  return m_painter;
}

// Prepares pen and brush of a layer for a shape and, in buffer mode, makes its painter current.
// Callers test m_painter afterwards, because in direct mode there may be none. The pen is changed
// only when it differs, since boards hold tens of thousands of shapes.
void cDisplayDevice::SelectLayerPen(const QBrush& brush, int layer, int width)
{
  layer &= 0xFF;
  // Truncated after adding one pixel, and a width of 1 becomes the hairline 0. At 0.01 pixels per
  // unit one pixel is 100 units: width 250 gives int(3.5) = 3, and width 50 gives int(1.5) = 1 and
  // so 0.
  int penWidth = width > 0 ? int((width + m_onePixel) * std::fabs(m_xScale)) : 0;
  if (penWidth <= 1)
    penWidth = 0;
  // The masks of the layer buffers take only the width: they are drawn in white.
  if (m_layerBufferMode && layer != 0) {
    m_painter = m_buffers.GetLayerPainter(layer);
    QPainter& qt = m_painter->Painter();
    // m_bufferPen is shared by all masks, so the comparison is with the pen this painter really
    // has. The brush stays as it is, which is why methods that change it on a mask have to put it
    // back.
    if (qt.pen().width() != penWidth || qt.pen().color() != m_bufferPen.color()) {
      m_bufferPen.setWidth(penWidth);
      qt.setPen(m_bufferPen);
    }
    return;
  }
  QBrush source;
  // A brush of the caller counts on layer 0 only; objects on other layers take the layer's colour
  // and fill.
  if (brush.style() != Qt::NoBrush && layer == 0)
    source = brush;
  else
    GetLayerBrush(source, layer);
  if (m_layerBufferMode) {
    // The full-colour buffer takes the objects' own colours.
    m_painter = m_buffers.GetLayerPainter(layer);
    QPainter& qt = m_painter->Painter();
    QPen pen = m_bufferPen;
    pen.setWidth(penWidth);
    pen.setColor(source.color());
    if (qt.pen() != pen)
      qt.setPen(pen);
    if (qt.brush().color() != source.color() || qt.brush().style() != source.style())
      qt.setBrush(source);
    return;
  }
  if (!m_painter)
    return;
  QPainter& qt = m_painter->Painter();
  const bool layerChanged = layer != m_cachedPenLayer;
  if (layerChanged) {
    m_directPen.setColor(source.color());
    qt.setBrush(source);
    m_cachedPenLayer = layer;
  }
  // The width is also compared with the painter's own pen, because the painter can have been given
  // another pen since the last shape.
  if (layerChanged || m_directPen.width() != penWidth || qt.pen().width() != penWidth) {
    m_directPen.setWidth(penWidth);
    qt.setPen(m_directPen);
  }
  if (layer == 0) {
    // On layer 0 every object can have its own colour, so an unchanged layer number does not mean
    // an unchanged colour.
    if (qt.brush().color() != source.color() || qt.brush().style() != source.style())
      qt.setBrush(source);
    if (qt.pen().color() != source.color()) {
      QPen pen = qt.pen();
      pen.setColor(source.color());
      qt.setPen(pen);
    }
  }
}

// Decides whether a shape can be stroked with a pen as wide as the shape. If so, the pen is
// already selected on return and the caller may draw at once; if not, nothing is selected and the
// caller has to choose a hairline and fill an outline.
bool cDisplayDevice::UseStrokedOutline(const QBrush& brush, int layer, int width, bool roundEnds)
{
  if (width > m_twoThousandPixels)
    return false;
  // The pens have round caps. Up to five pixels the difference from flat ends is accepted; wider
  // shapes get a true outline.
  if (!roundEnds && width > m_fivePixels)
    return false;
  // A pen paints solidly, so a layer with a pattern or no fill would look wrong once its shapes
  // are wide enough to show it. At 100 units per pixel a width of 299 is still stroked and 300 is
  // outlined.
  if (FillIndex(layer) != 1 && width >= m_threePixels)
    return false;
  SelectLayerPen(brush, layer, width);
  return m_painter != nullptr;
}

// Takes a list that ends with a terminator. With convex set only the first contour is drawn, so it
// must not be used for shapes with holes. Contours of fewer than two points are left out.
void cDisplayDevice::FillContours(const cContour* contours, bool convex)
{
  if (!m_painter || !contours || contours->IsTerminator())
    return;
  if (convex) {
    const QPolygonF points = ContourPolygon(contours);
    if (points.size() >= 2)
      m_painter->DrawConvexPolygon(points);
    return;
  }
  // Rings and bands come as several contours; the odd-even rule leaves their holes.
  QPolygonF all;
  std::vector<QPolygonF> parts;
  for (const cContour* c = contours; !c->IsTerminator(); c = c->Next())
    if (c->GetCount() >= 2)
      parts.push_back(ContourPolygon(c));
  if (parts.empty())
    return;
  if (parts.size() == 1) {
    m_painter->DrawPolygon(parts.front());
    return;
  }
  // Each part closed and joined back to the first point, so that the joins cancel out.
  const QPointF start = parts.front().front();
  // For contours a and b the path is a0 a1 a2 a0, a0, b0 b1 b2 b0, a0. The way from a0 to b0 is
  // taken once in each direction and so encloses nothing.
  for (const QPolygonF& part : parts) {
    all << part;
    all << part.front() << start;
  }
  m_painter->DrawPolygon(all);
}

// The layer's mask when the shape can be written into its bits with the same result as the painter
// would give, else null. The answer is remembered per kind of shape and asked again when the
// painter, its pen or its brush changes. Code here that changes clipping, transformation or
// composition of a mask's painter has to restore them, since those are not compared again.
QImage* cDisplayDevice::DirectMask(int layer, bool rectangle, bool wide)
{
  layer &= 0xFF;
  if (!m_layerBufferMode || layer == 0 || !m_painter || m_painter != m_buffers.painters[layer].get())
    return nullptr;
  // A board sets tens of thousands of shapes into the masks, and looking at the
  // painter's whole state for each costs more than setting most of them.
  cDirectCheck& check = m_directChecks[size_t(layer)];
  // A new painter may get the address of one that has gone, so the pointer alone does not identify
  // it; the serial tells them apart.
  const uint32_t serial = m_buffers.painterSerials[size_t(layer)];
  if (check.painter != m_painter || check.serial != serial) {
    check = cDirectCheck();
    check.painter = m_painter;
    check.serial = serial;
  }
  if (check.handedOut)
    return CheckDirectMask(layer, rectangle, wide);
  const QPainter& qt = m_painter->Painter();
  if (!(qt.pen() == check.pen) || !(qt.brush() == check.brush)) {
    check.pen = qt.pen();
    check.brush = qt.brush();
    std::fill(std::begin(check.may), std::end(check.may), int8_t(-1));
  }
  // One answer each for thin lines, rectangles and wide lines: -1 is not yet asked, 0 no and 1
  // yes.
  int8_t& may = check.may[rectangle ? 1 : wide ? 2 : 0];
  if (may < 0) {
    check.mask = CheckDirectMask(layer, rectangle, wide);
    may = check.mask ? 1 : 0;
  }
  return may ? m_buffers.images[size_t(layer)].get() : nullptr;
}

// Looks at the whole state without remembering it. Anything that would make the painter do more
// than set plain pixels rules the mask out: another image format, a device pixel ratio, clipping,
// a Qt transformation, antialiasing or a colour other than opaque white.
QImage* cDisplayDevice::CheckDirectMask(int layer, bool rectangle, bool wide)
{
  QImage* mask = m_buffers.images[layer].get();
  if (!mask || mask->format() != QImage::Format_MonoLSB || mask->devicePixelRatio() != 1.0)
    return nullptr;
  const QPainter& qt = m_painter->Painter();
  const QPen& pen = qt.pen();
  const auto white = [](const QColor& colour) { return colour.rgba() == 0xFFFFFFFFu; };
  // A wide pen must have a whole width of at least 2, scale with the drawing and end round. A thin
  // one must be a hairline whose cap is not flat, since a flat cap changes which end pixel is set.
  const bool penFits = wide ? pen.widthF() >= 2 && pen.widthF() == pen.width() && !pen.isCosmetic() &&
                                   pen.capStyle() == Qt::RoundCap
                             : pen.widthF() == 0 && pen.capStyle() != Qt::FlatCap;
  if (!penFits || pen.style() != Qt::SolidLine ||
      pen.brush().style() != Qt::SolidPattern || !white(pen.color()) ||
      qt.compositionMode() != QPainter::CompositionMode_SourceOver || qt.hasClipping() ||
      qt.transform().type() != QTransform::TxNone || (qt.renderHints() & QPainter::Antialiasing))
    return nullptr;
  // A rectangle also uses the brush: none leaves the frame, solid white fills it, and patterns are
  // left to the painter.
  if (rectangle) {
    const QBrush& brush = qt.brush();
    if (brush.style() != Qt::NoBrush && !(brush.style() == Qt::SolidPattern && white(brush.color())))
      return nullptr;
  }
  return mask;
}

// Draws with the pen already selected, which may be a wide one, so the caller must have made
// m_painter valid. A hairline goes into the mask; a wide line does so if it fits, else the painter
// takes it.
void cDisplayDevice::DrawThinLine(int layer, const QLineF& line)
{
  if (DirectMask(layer, false)) {
    QPoint a, b;
    m_painter->MapLine(line, a, b);
    m_buffers.WriteMask(layer & 0xFF, {cLayerBuffers::cMaskWrite::ThinLine, a, b});
    return;
  }
  if (m_layerBufferMode) {
    // A wide line whose box meets the buffers may still pass them by; one that comes no
    // nearer than its half width and a few pixels sets no pixel of them.
    QPoint a, b;
    m_painter->MapLine(line, a, b);
    // With a pen of 10 pixels the reach is 8, so a line that runs entirely at column -9 is
    // dropped. The spare pixels allow for rounding at the edges.
    const int reach = m_painter->Painter().pen().width() / 2 + 3;
    if (!SegmentMeetsBox(a.x(), a.y(), b.x(), b.y(),
                         cBox(-reach, -reach, m_buffers.width + reach, m_buffers.height + reach)))
      return;
    const int width = m_painter->Painter().pen().width();
    if (DirectMask(layer, false, true) && WideLineFitsMask(a, b, width)) {
      m_buffers.WriteMask(layer & 0xFF, {cLayerBuffers::cMaskWrite::WideLine, a, b, width});
      return;
    }
  }
  m_painter->DrawLine(line);
}

// Needs pen and brush selected before. A mapped rectangle that starts at column 5 and is 10 wide
// sets columns 5 to 15.
void cDisplayDevice::DrawRect(int layer, const QRectF& rect)
{
  if (QImage* mask = DirectMask(layer, true)) {
    const QRect mapped = m_painter->MapRect(rect);
    // The edges take one pixel more on the right and at the bottom. A rectangle that
    // reaches out of the mask on the left or at the top is clipped by the painter's
    // own rules.
    const QRect block(mapped.topLeft(), QSize(mapped.width() + 1, mapped.height() + 1));
    if (mask->rect().contains(block)) {
      const bool filled = m_painter->Painter().brush().style() == Qt::SolidPattern;
      m_buffers.WriteMask(layer & 0xFF, {filled ? cLayerBuffers::cMaskWrite::FilledBlock : cLayerBuffers::cMaskWrite::Block,
                                         block.topLeft(), block.bottomRight()});
      return;
    }
  }
  m_painter->DrawRect(rect);
}

// The pixels of a circle depend only on its diameter, pen and brush, so its runs are made once by
// GetCircleRuns and shared by equal circles. A diameter of 257 pixels goes to the painter, which
// keeps that store small.
void cDisplayDevice::DrawEllipse(int layer, const QRectF& rect)
{
  // Circles only: the raster engine's ellipses of other shapes change with their place
  // by a pixel here and there. Those reaching out of the mask are clipped by its rules.
  constexpr int LargestKept = 256, Margin = 2;
  if (QImage* mask = DirectMask(layer, true)) {
    const QRect mapped = m_painter->MapRect(rect);
    if (mapped.width() == mapped.height() && mapped.width() <= LargestKept &&
        mask->rect().contains(mapped.adjusted(-Margin, -Margin, Margin + 1, Margin + 1))) {
      const QPainter& qt = m_painter->Painter();
      cLayerBuffers::cMaskWrite runs{cLayerBuffers::cMaskWrite::Runs, mapped.topLeft(), QPoint()};
      // The write refers to the shared runs and does not copy them, so they have to stay in place
      // until it is carried out.
      runs.runs = &m_buffers.GetCircleRuns(mapped.width(), qt.pen(), qt.brush());
      m_buffers.WriteMask(layer & 0xFF, runs);
      return;
    }
  }
  m_painter->DrawEllipse(rect);
}

void cDisplayDevice::DrawStarMarker(int32_t x, int32_t y, int layer)
{
  SelectLayerPen(NoBrush(), layer, 0);
  if (!m_painter)
    return;
  // Lengths in pixels turned into drawing units, so the marker has the same size at any
  // magnification. Its arms are 3 pixels long towards lower x and higher y and 4 the other way.
  const double p3 = PixelsToLength(3), p4 = PixelsToLength(4);
  m_painter->DrawLine(QLineF(x - p3, y + p3, x + p4, y - p4));
  m_painter->DrawLine(QLineF(x - p3, y - p3, x + p4, y + p4));
  m_painter->DrawLine(QLineF(x - p3, y, x + p4, y));
  m_painter->DrawLine(QLineF(x, y - p4, x, y + p3));
}

// ---- primitives ----

void cDisplayDevice::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
                          const QBrush& brush)
{
  // A pen would paint only the brush's colour. An object of layer 0 with a pattern is therefore
  // filled as an outline, however thin it is.
  const bool patternedLayer0 =
      (layer & 0xFF) == 0 && brush.style() != Qt::NoBrush && brush.style() != Qt::SolidPattern;
  if (!patternedLayer0 && UseStrokedOutline(brush, layer, width, true)) {
    DrawThinLine(layer, QLineF(x1, y1, x2, y2));
    return;
  }
  SelectLayerPen(brush, layer, 0);
  if (!m_painter)
    return;
  const int pixelWidth = RoundToInt(width * std::fabs(m_xScale));
  // Both ends on pixel centres, or on pixel corners for an odd width, so the band
  // covers whole pixels.
  const auto snap = [&](int32_t x, int32_t y) {
    // For a band 3 pixels wide an end at 10.3 goes to 10.5, so the band covers 9 to 12; for one of
    // 4 pixels it goes to 10 and covers 8 to 12. The inverse brings the point back to drawing
    // units, as the painter maps it once more.
    QPointF p = m_painter->Map(QPointF(x, y));
    p = QPointF(RoundToInt(p.x()), RoundToInt(p.y()));
    if (pixelWidth % 2 != 0)
      p += QPointF(0.5, 0.5);
    return m_painter->GetInverse().map(p);
  };
  const QPointF a = snap(x1, y1), b = snap(x2, y2);
  // The list frees its records on every return. If no memory is available the shape is left out.
  tContourList outline(NewContour(ShapeRecords));
  if (!outline)
    return;
  outline->flags = 0;
  outline->SetRoundedLine(RoundToInt(a.x()), RoundToInt(a.y()), RoundToInt(b.x()), RoundToInt(b.y()),
                          RoundToInt(pixelWidth / std::fabs(m_xScale)), tmFine);
  FillContours(outline.get(), true);
}

// x and y are the centre. Right angles are handled by swapping the sides, which keeps the fast
// ways of DrawRect and DrawEllipse; other angles need a turned contour.
void cDisplayDevice::Rectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                               cRotation rotation)
{
  SelectLayerPen(NoBrush(), layer, 0);
  if (!m_painter)
    return;
  if (!rotation.IsRightAngle()) {
    tContourList outline(NewContour(ShapeRecords));
    if (!outline)
      return;
    outline->flags = 0;
    outline->SetTransformedShape(x, y, width, height, 0, std::min<int>(roundness, 100),
                                 cTransformation(rotation, 0, 0), tmFine);
    FillContours(outline.get(), true);
    return;
  }
  const int angle = rotation.GetAngle();
  if (angle == 1024 || angle == 3072)
    std::swap(width, height);
  // Both edges belong to the rectangle, hence the + 1: with x = 0 and width 10 it starts at -5 and
  // is 11 units wide, up to and including 5.
  const double left = x - width / 2, bottom = y - height / 2;
  const double w = double(width) + 1, h = double(height) + 1;
  // A side of a pixel or less becomes a hairline, so that thin rectangles do not vanish at low
  // magnification.
  if (w <= m_onePixel) {
    Line(int32_t(left), int32_t(bottom), int32_t(left), int32_t(y + h / 2), 0, layer);
    return;
  }
  if (h <= m_onePixel) {
    Line(int32_t(left), int32_t(bottom), int32_t(x + w / 2), int32_t(bottom), 0, layer);
    return;
  }
  const QRectF rect(left, bottom, w, h);
  if (roundness == 0) {
    DrawRect(layer, rect);
  } else if (roundness >= 100 && width == height) {
    DrawEllipse(layer, rect);
  } else {
    // The roundness applies to the shorter side.
    int xr = roundness, yr = roundness;
    // The percentages are relative to each side, so the longer one gets the smaller share to make
    // the corners circular: roundness 50 on 200 by 100 gives 25 across and 50 upwards, the same
    // radius both ways.
    if (w <= h)
      yr = int(roundness * w / h);
    else
      xr = int(roundness * h / w);
    // The percentages follow the axes of the device, which a quarter turn of the view exchanges.
    const int deviceAngle = transformation.rotation.GetAngle();
    if (deviceAngle == 1024 || deviceAngle == 3072)
      std::swap(xr, yr);
    m_painter->DrawRoundRect(rect, std::min(xr, 100), std::min(yr, 100));
  }
}

// A circle that is thin for its size is stroked; a thicker one is filled as a ring between two
// radii, which also shows the layer's pattern.
void cDisplayDevice::Circle(int x, int y, int radius, int width, uint16_t layer)
{
  // With width 10 a radius of 51 can be stroked and 50 is filled as a ring. The product is taken
  // in 64 bits so that large widths do not overflow.
  if (int64_t(radius) > 5 * int64_t(width) && UseStrokedOutline(NoBrush(), layer, width, true)) {
    QPainter& qt = m_painter->Painter();
    const QBrush brush = qt.brush();
    qt.setBrush(Qt::NoBrush);
    DrawEllipse(layer, QRectF(x - radius, y - radius, 2.0 * radius + 1, 2.0 * radius + 1));
    // In a mask SelectLayerPen does not set the brush again, so without this the layer's later
    // shapes would lose their fill.
    qt.setBrush(brush);
    return;
  }
  SelectLayerPen(NoBrush(), layer, 0);
  if (!m_painter)
    return;
  tContourList ring(NewContour(ShapeRecords));
  if (!ring)
    return;
  ring->flags = 0;
  // A width above twice the radius closes the middle: radius 20 and width 50 give an inner radius
  // of 0 and an outer one of 45, a full disc.
  const int inner = std::max(0, radius - width / 2), outer = radius + width / 2;
  ring->SetRing(x, y, inner, inner, outer, outer, false, std::max(1, ScaleX(outer)));
  FillContours(ring.get(), false);
}

void cDisplayDevice::Arc(double x, double y, double radius, int width, double start, double sweep, uint8_t cap,
                         uint16_t layer, const QBrush& brush)
{
  // Runs every arc forwards from here on: start 90 with sweep -30 becomes start 60 with sweep 30,
  // the same stretch.
  if (sweep < 0) {
    start += sweep;
    sweep = -sweep;
  }
  // The outer edge in pixels tells how finely the curve has to be divided; at least 1, so that a
  // tiny arc still has a shape.
  const int pixelRadius = std::max(1, ScaleX(RoundToInt(radius + width / 2.0)));
  // Layer 0 always takes the filled band below, in the object's own brush.
  if ((layer & 0xFF) != 0 && UseStrokedOutline(brush, layer, width, cap != 0)) {
    tContourList line(NewContour(ShapeRecords));
    if (!line)
      return;
    line->flags = 0;
    line->SetArcPolyline(x, y, radius, radius, start, sweep, pixelRadius);
    const QPolygonF points = ContourPolygon(line.get());
    if (points.size() >= 2)
      m_painter->DrawPolyline(points);
    return;
  }
  SelectLayerPen(brush, layer, 0);
  if (!m_painter)
    return;
  tContourList band(NewContour(ArcScratchRecords));
  if (!band)
    return;
  BuildArcContour(band.get(), ArcScratchRecords, x, y, radius, width / 2.0, 0, start, sweep, false, cap == 1,
                  pixelRadius, pixelRadius);
  FillContours(band.get(), false);
}

void cDisplayDevice::Pie(int x, int y, int diameter, uint16_t layer)
{
  SelectLayerPen(NoBrush(), layer, 0);
  if (!m_painter)
    return;
  // Below two pixels an ellipse has no reliable shape, so a single point stands for it.
  if (diameter < 2 * m_onePixel)
    m_painter->DrawPoint(QPointF(x, y));
  else
    DrawEllipse(layer, QRectF(x - diameter / 2.0, y - diameter / 2.0, diameter + 1.0, diameter + 1.0));
}

// From three pixels on a true disc, below that a fixed square of two by two pixels round the
// snapped centre, so that small dots stay visible and look alike.
void cDisplayDevice::Dot(int x, int y, int diameter, uint16_t layer)
{
  if (diameter >= m_threePixels) {
    Pie(x, y, diameter, layer);
    return;
  }
  SelectLayerPen(NoBrush(), layer, 0);
  if (!m_painter)
    return;
  const QPointF c = m_painter->SnapPoint(QPointF(x, y));
  DrawRect(layer, QRectF(c.x() - m_onePixel, c.y() - m_onePixel, 2.0 * m_onePixel, 2.0 * m_onePixel));
}

void cDisplayDevice::Octagon(int x, int y, int diameter, uint16_t layer, cRotation rotation)
{
  SelectLayerPen(NoBrush(), layer, 0);
  if (!m_painter)
    return;
  // Centre and half size on whole pixels, so that octagons of equal size look alike.
  const QPointF c = m_painter->SnapPoint(QPointF(x, y));
  // At 0.01 pixels per unit a diameter of 1060 has a half size of 5.3 pixels, which becomes 5 and
  // so 500 units, and the octagon is drawn 1000 wide.
  const double half = RoundToInt(diameter / 2.0 * std::fabs(m_xScale)) / std::fabs(m_xScale);
  tContourList octagon(NewContour(64));
  if (!octagon)
    return;
  octagon->flags = 0;
  octagon->SetPadShape(RoundToInt(c.x()), RoundToInt(c.y()), RoundToInt(2 * half), 0, rotation, tmFine);
  FillContours(octagon.get(), true);
}

void cDisplayDevice::Spline(const tPoint controls[4], int width, uint16_t layer)
{
  if (UseStrokedOutline(NoBrush(), layer, width, true)) {
    QPainter& qt = m_painter->Painter();
    const QBrush brush = qt.brush();
    // The painter would otherwise fill the area between the curve and its chord. The brush is put
    // back for the shapes that follow in the same layer.
    qt.setBrush(Qt::NoBrush);
    const QPointF points[4] = {QPointF(controls[0].x, controls[0].y), QPointF(controls[1].x, controls[1].y),
                               QPointF(controls[2].x, controls[2].y), QPointF(controls[3].x, controls[3].y)};
    m_painter->DrawBezier(points);
    qt.setBrush(brush);
    return;
  }
  SelectLayerPen(NoBrush(), layer, 0);
  if (!m_painter)
    return;
  const int pixelWidth = RoundToInt(width * std::fabs(m_xScale));
  tPoint snapped[4];
  // The same snapping as in Line, here for the control points, which are rounded to drawing units
  // since the outline is built from whole numbers.
  for (int i = 0; i < 4; ++i) {
    QPointF p = m_painter->Map(QPointF(controls[i].x, controls[i].y));
    p = QPointF(RoundToInt(p.x()), RoundToInt(p.y()));
    if (pixelWidth % 2 != 0)
      p += QPointF(0.5, 0.5);
    p = m_painter->GetInverse().map(p);
    snapped[i] = tPoint(RoundToInt(p.x()), RoundToInt(p.y()));
  }
  tContourList band(NewContour(SplineRecords));
  if (!band)
    return;
  band->SetSplineOutline(snapped, RoundToInt(pixelWidth / std::fabs(m_xScale)), tmFine, SplineRecords);
  FillContours(band.get(), false);
}

// Draws the opening in a shape already drawn, so it has to come after that shape. It does nothing
// when the display mode is off or less than a pixel would remain.
void cDisplayDevice::Point(int x, int y, int diameter, uint16_t layer, const QBrush& holeBrush)
{
  if (!m_displayMode)
    return;
  cMatrixPainter* painter = CurrentPainter(layer);
  if (!painter)
    return;
  // At 100 units per pixel a hole of 500 shrinks to 300 in mode 0, which leaves a pixel of the
  // surrounding shape on each side.
  int size = diameter;
  if (mode == 0)
    size -= 2 * m_onePixel;
  if (size <= m_onePixel)
    return;
  QPainter& qt = painter->Painter();
  // Both are put back at the end, because SelectLayerPen takes a painter that shows the expected
  // state as ready for the next shape.
  const QPen pen = qt.pen();
  const QBrush brush = qt.brush();
  // The caller's colour, else a hole: black in a layer buffer clears the layer's
  // pixels, so the background shows through; elsewhere the background colour.
  QColor fill = m_layerBufferMode ? QColor(Qt::black) : PaletteColor(m_paletteType, 0, false);
  if (holeBrush.style() != Qt::NoBrush && holeBrush.color().isValid())
    fill = holeBrush.color();
  qt.setBrush(fill);
  qt.setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter->DrawEllipse(QRectF(x - size / 2.0, y - size / 2.0, size + 1.0, size + 1.0));
  qt.setPen(pen);
  qt.setBrush(brush);
}

// The base class draws the parts of the drill through the primitives above; with the identity in
// place they do not take the device's rotation into account a second time.
void cDisplayDevice::Drill(int x, int y, int diameter, uint16_t layer, uint8_t span)
{
  cIdentityScope identity(transformation);
  AnyPlotDevice::Drill(x, y, diameter, layer, span);
}

// A fillOverride of 0 or more replaces the layer's fill for this polygon only; a negative one
// keeps it. A valid colour counts on layer 0, where it also takes precedence over the override.
// Only the first contour is drawn.
void cDisplayDevice::FillConvexPolygon(const cContour* contour, uint16_t layer, int fillOverride, const QColor& color)
{
  if (!contour || contour->IsTerminator())
    return;
  // Restored at the end together, so that a fill set by an outer call stays in force.
  const int savedLayer = m_fillOverrideLayer, savedFill = m_fillOverride;
  if (fillOverride >= 0) {
    m_fillOverrideLayer = layer & 0xFF;
    m_fillOverride = fillOverride;
  }
  const QBrush brush = color.isValid() ? QBrush(color) : QBrush();
  SelectLayerPen(brush, layer, 0);
  if (m_painter) {
    QPainter& qt = m_painter->Painter();
    const QBrush before = qt.brush();
    if (fillOverride >= 0 && !((layer & 0xFF) == 0 && color.isValid())) {
      // The fill of this call, not the layer's; buffers of layers other than 0 are
      // masks and take white.
      QBrush own;
      if (m_layerBufferMode) {
        QColor colour(Qt::white);
        if ((layer & 0xFF) == 0)
          GetLayerColor(colour, 0);
        // Fill 0 leaves the brush empty, and only the outline appears.
        if (fillOverride == 1)
          own = QBrush(colour);
        else if (fillOverride != 0)
          own = QBrush(colour, MakeFillPattern(fillOverride, false, 1));
      } else {
        GetLayerBrush(own, layer);
      }
      qt.setBrush(own);
    }
    FillContours(contour, true);
    qt.setBrush(before);
  }
  if (fillOverride >= 0)
    // The pen was chosen in the fill of the call; the next shape chooses afresh.
    m_cachedPenLayer = -1;
  m_fillOverrideLayer = savedLayer;
  m_fillOverride = savedFill;
}

void cDisplayDevice::RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer)
{
  cIdentityScope identity(transformation);
  Line(x1, y1, x2, y2, width, layer);
}

void cDisplayDevice::RawCircle(int x, int y, int radius, int width, uint16_t layer)
{
  cIdentityScope identity(transformation);
  Circle(x, y, radius, width, layer);
}

void cDisplayDevice::RawPie(int x, int y, int diameter, uint16_t layer)
{
  cIdentityScope identity(transformation);
  Pie(x, y, diameter, layer);
}

// ---- text ----

void cDisplayDevice::Text(int size, uint8_t ratio, int font, const cTransformation& placement, const QString& text,
                          uint16_t layer, int alignment, int pitch, const QBrush& brush)
{
  // The user's setting for the vector font overrides the font that the text asks for.
  if (UsesVectorFont())
    font = 0;
  if (size < m_minTextSize) {
    // Too small to read: the area the text covers.
    const QStringList lines = ParseTextMarkup(text).plainText.split(QLatin1Char('\n'));
    int32_t w = 0;
    for (const QString& line : lines)
      w = std::max(w, int32_t(MeasureTextWidth(line, size, ratio, font, altStrokeFont)));
    // The first line counts with its size and each further one with the pitch: size 10, pitch 16
    // and three lines give 42.
    const int32_t h = size + pitch * (int32_t(lines.size()) - 1);
    // Rectangle wants a centre. This is the centre of the text's area as seen from its lower left
    // corner, then shifted by the alignment and turned about the text's position.
    int32_t ox = w / 2, oy = h / 2;
    if (alignment != alBottomLeft) {
      int32_t dx = 0, dy = 0;
      GetAlignmentOffset(alignment, w, h, dx, dy);
      ox -= dx;
      oy -= dy;
    }
    int32_t tx, ty;
    cTransformation(cRotation(uint16_t(placement.rotation.word & ~cRotation::SpinBit)), 0, 0)
        .TransformPoint(ox, oy, tx, ty);
    Rectangle(placement.offsetX + tx, placement.offsetY + ty, w, h, layer, 0, placement.rotation);
    return;
  }
  // Font 1 is the proportional and 2 the fixed Qt font; other fonts are left to the base class.
  if (font == 1 || font == 2) {
    DrawQtText(size, font, placement, text, layer, alignment, pitch, brush);
    return;
  }
  AnyPlotDevice::Text(size, ratio, font, placement, text, layer, alignment, pitch, brush);
}

namespace {

bool& ShapedTextsKept()
{
  static bool kept = true;
  return kept;
}

} // namespace

bool SetShapedTextsKept(bool on)
{
  // Returns the previous setting, so that a caller can put it back. The switch holds for all
  // devices of the process: off, texts are drawn from their strings each time.
  return std::exchange(ShapedTextsKept(), on);
}

namespace {

bool& BackgroundLaidWithMasks()
{
  static bool laid = true;
  return laid;
}

} // namespace

bool SetBackgroundLaidWithMasks(bool on)
{
  // Also process-wide, with the previous value as result. Off, PaintLayers always paints the
  // background in a pass of its own before the masks.
  return std::exchange(BackgroundLaidWithMasks(), on);
}

// Works in pixels: the painter's matrix is moved, scaled, turned and aligned step by step, the
// lines are drawn, and the saved matrix is set again at the end. The order matters, since each
// step acts in the coordinates left by the one before it.
void cDisplayDevice::DrawQtText(int size, int font, const cTransformation& placement, const QString& text,
                                uint16_t layer, int alignment, int pitch, const QBrush& brush)
{
  const cTextMarkup markup = ParseTextMarkup(text);
  const QStringList lines = markup.plainText.split(QLatin1Char('\n'));
  const int n = lines.size();
  const double scale = std::fabs(m_xScale);
  // At 0.1 pixels per unit a size of 100 gives int(14.14) = 14. A text that comes to 0 pixels is
  // not drawn.
  const int pixelSize = int(1.4142135623731 * scale * size);
  if (pixelSize <= 0)
    return;
  // On layer 0 the text tells where it falls, so that the rest of the picture is
  // neither composed nor cleared.
  if (m_layerBufferMode && (layer & 0xFF) == 0)
    m_buffers.TextReachFollows();
  SelectLayerPen(brush, layer, 0);
  cMatrixPainter* painter = m_painter;
  if (!painter)
    return;
  QPainter& qt = painter->Painter();
  const QMatrix saved = painter->GetMatrix();

  // From here one unit is one pixel, y down, the origin at the text's position.
  painter->Translate(placement.offsetX, placement.offsetY);
  // The y scale is negative, so its reciprocal cancels the upward axis of the view and y runs
  // downwards.
  painter->Scale(1 / scale, 1 / m_yScale);
  // Labels come in a few sizes: the font of a size is made once, and a painter that has
  // it already keeps it, with what it has looked up for it.
  cTextFont& kept = m_textFonts[font == 2 ? 1 : 0];
  if (kept.pixelSize != pixelSize) {
    kept.font = font == 2 ? m_fixedFont : m_proportionalFont;
    kept.font.setPixelSize(pixelSize);
    kept.pixelSize = pixelSize;
  }
  const QFont& qtFont = kept.font;
  if (qt.font() != qtFont)
    qt.setFont(qtFont);
  const QFontMetrics metrics = qt.fontMetrics();
  const QPaintDevice* target = qt.device();
  const int dpiX = target ? target->logicalDpiX() : 0, dpiY = target ? target->logicalDpiY() : 0;
  std::vector<int> widths;
  int W = 0;
  for (const QString& line : lines) {
    widths.push_back(TextWidth(metrics, font == 2, pixelSize, dpiX, dpiY, line));
    W = std::max(W, widths.back());
  }
  const int S = RoundToInt(size * scale);
  const int P = RoundToInt(pitch * scale);

  const cRotation rotation = placement.rotation;
  const int angle = rotation.GetAngle();
  if (rotation.IsMirrored())
    painter->Scale(-1, 1);
  if (const int quarter = QuarterOf(angle))
    painter->SetMatrix(GetTextQuarterTurnMatrix(quarter), true);
  else if (angle != 0)
    painter->Rotate(-rotation.GetDegrees());
  if (alignment != alBottomLeft) {
    int32_t dx = 0, dy = 0;
    // The height is negative because the block of lines extends upwards while y runs down: S = 10,
    // P = 16 and three lines give -42.
    GetAlignmentOffset(alignment, W, -(P * (n - 1) + S), dx, dy);
    painter->Translate(-dx, -dy);
  }
  const int horizontal = alignment >= 0 && alignment <= 8 ? GetHorizontalAlignment(alignment) : 0;
  // Baselines: the last line on the origin, earlier lines upwards; turned over, the
  // first line comes first.
  int step = -P;
  bool turned = false;
  // A text that would stand on its head is turned by half a turn within its own box, so it keeps
  // its place and becomes readable.
  if (rotation.IsUpsideDown(keepMirroredText, verticalTextMode != 0)) {
    painter->Translate(W, -S);
    painter->Rotate(180);
    step = P;
    turned = true;
  }
  if (!keepMirroredText && rotation.IsMirrored()) {
    // Mirrors the text once more across its own width, which undoes the mirroring of the letters
    // while the box stays where it is.
    if (angle == 0 || angle == 2048) {
      painter->Translate(W, 0);
      painter->Scale(-1, 1);
    } else if (angle == 1024 || angle == 3072) {
      // For upright texts the box is flipped along its height instead: half a turn and a mirroring
      // in x together reverse y alone, and the shift by the block's height keeps it in place.
      painter->Translate(0, step * (n - 1) - S);
      painter->Rotate(180);
      painter->Scale(-1, 1);
    } else {
      painter->Scale(-1, 1);
    }
  }
  // With P = 16 and three lines the baselines are -32, -16 and 0, or 0, 16 and 32 for a turned
  // text.
  const auto baseline = [&](int i) { return turned ? i * P : -(n - 1 - i) * P; };
  // Shifts a shorter line within the widest one: for W = 100 and a line of 60, a factor of 0 gives
  // 0, 1 gives 20 and 2 gives 40.
  const auto lineX = [&](int i) { return horizontal * (W - widths[size_t(i)]) / 2; };

  const bool source = qt.compositionMode() == QPainter::CompositionMode_Source;
  if (source)
    qt.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Points and baselines are whole pixels, which the shaped line keeps exactly.
  if (!ShapedTextsKept())
    for (int i = 0; i < n; ++i)
      painter->DrawText(QPointF(lineX(i), baseline(i)), lines[i]);
  else if (qt.pen().style() != Qt::NoPen)
    for (int i = 0; i < n; ++i)
      if (const QTextLayout* shaped = ShapedLine(qt, font == 2, pixelSize, dpiX, dpiY, lines[i]))
        painter->DrawText(QPointF(lineX(i), baseline(i)), *shaped);
  if (markup.hasOverbar) {
    const int barY = markup.GetQtOverbarY(metrics);
    const QList<int> bars = markup.GetQtOverbarSegments(metrics);
    qt.save();
    QPen pen = qt.pen();
    pen.setCapStyle(Qt::FlatCap);
    pen.setWidth(metrics.lineWidth());
    qt.setPen(pen);
    int line = 0;
    // The entries come in pairs of start and end, and a pair with a negative start moves on to the
    // next line: 0, 30, -1, -1, 5, 20 draws a bar over the first line and one over the second.
    for (int i = 0; i + 1 < bars.size(); i += 2) {
      if (bars[i] < 0) {
        line = std::min(line + 1, n - 1);
        continue;
      }
      const double y = baseline(line) + barY;
      painter->DrawLine(QLineF(bars[i] + lineX(line), y, bars[i + 1] + lineX(line), y));
    }
    qt.restore();
  }
  if (source)
    qt.setCompositionMode(QPainter::CompositionMode_Source);
  if (m_layerBufferMode && painter == m_buffers.painters[0].get()) {
    // The boxes of the lines with an em of room all round, which no glyph or bar
    // reaches beyond.
    const int room = pixelSize + 2;
    int left = lineX(0), right = lineX(0) + widths[0];
    for (int i = 1; i < n; ++i) {
      left = std::min(left, lineX(i));
      right = std::max(right, lineX(i) + widths[size_t(i)]);
    }
    const int top = std::min(baseline(0), baseline(n - 1)) - metrics.ascent();
    const int bottom = std::max(baseline(0), baseline(n - 1)) + metrics.descent();
    const QRectF local(QPointF(left - room, top - room), QPointF(right + room, bottom + room));
    // Has to be taken while the painter still has the text's own matrix; afterwards the box would
    // land elsewhere and part of the text might not be composed.
    const QTransform mapping = QTransform(painter->GetMatrix()) * qt.worldTransform();
    m_buffers.AddTextReach(mapping.mapRect(local).toAlignedRect().adjusted(-2, -2, 2, 2));
  }
  painter->SetMatrix(saved, false);
}

int cDisplayDevice::TextWidth(const QFontMetrics& metrics, bool fixed, int pixelSize, int dpiX, int dpiY,
                              const QString& line)
{
  // Boards repeat a few names and values many times; a full table starts anew.
  constexpr int Kept = 8192;
  // The family is known only as fixed or not, so a change of either base font would call for
  // emptying this table and the fonts kept by size. The resolution belongs to the key because
  // widths differ between devices.
  const cTextWidthKey key{line, pixelSize, dpiX, dpiY, fixed};
  const auto known = m_textWidths.constFind(key);
  if (known != m_textWidths.constEnd())
    return known.value();
  if (m_textWidths.size() >= Kept)
    m_textWidths.clear();
  const int width = metrics.horizontalAdvance(line);
  m_textWidths.insert(key, width);
  return width;
}

// The layout stays owned by the table and may go with a later call that empties the table or
// replaces the entry, so it has to be drawn at once and not kept. An empty line gives null.
const QTextLayout* cDisplayDevice::ShapedLine(const QPainter& qt, bool fixed, int pixelSize, int dpiX, int dpiY,
                                              const QString& line)
{
  if (line.isEmpty())
    return nullptr;
  constexpr int Kept = 4096;
  const cTextWidthKey key{line, pixelSize, dpiX, dpiY, fixed};
  const QFont& font = qt.font();
  const auto known = m_shapedLines.constFind(key);
  // An entry whose font differs is not used; the line is shaped again and takes its place.
  if (known != m_shapedLines.constEnd() && known->font == font)
    return known->layout.get();
  if (m_shapedLines.size() >= Kept)
    m_shapedLines.clear();
  // Shaped as the painter shapes a text it is given: one line, in the painter's
  // direction, never wrapped.
  auto layout = std::make_shared<QTextLayout>(line, font, qt.device());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(qt.layoutDirection());
  layout->setTextOption(option);
  // Keeps the shaped glyphs with the layout, so that drawing it again does not shape the text
  // anew.
  layout->setCacheEnabled(true);
  layout->beginLayout();
  layout->createLine();
  layout->endLayout();
  m_shapedLines.insert(key, {font, layout});
  return layout.get();
}

uint qHash(const cDisplayDevice::cTextWidthKey& key, uint seed)
{
  // Mixes all the fields that make up the key; different keys may still share a value, which the
  // table's comparison then tells apart.
  return qHash(key.line, seed) ^ uint(key.pixelSize * 31 + key.dpiX * 7 + key.dpiY * 3 + (key.fixed ? 1 : 0));
}

// ---- layer buffers ----

void cDisplayDevice::ResizeLayerBuffers(int width, int height)
{
  if (m_layerBufferMode)
    m_painter = nullptr;
  m_buffers.Resize(width, height);
}

void cDisplayDevice::EndLayerPainters()
{
  if (m_layerBufferMode)
    m_painter = nullptr;
  m_buffers.EndPainters();
}

// The painters end first, because a QPainter must not outlive the image it paints on. The images
// are exchanged, so the caller gets the former ones and the device takes over those handed in.
void cDisplayDevice::SwapLayerImages(std::array<std::unique_ptr<cImage>, 256>& kept)
{
  EndLayerPainters();
  m_buffers.images.swap(kept);
}

const QImage* cDisplayDevice::GetLayerImage(int layer)
{
  if (!HasLayerImage(layer))
    return nullptr;
  // Shapes handed to WriteMask may still be waiting, so they are brought into the image before
  // anyone reads it.
  m_buffers.SettleWrites(layer);
  return m_buffers.images[size_t(layer)].get();
}

void cDisplayDevice::GetBufferSize(int& width, int& height) const
{
  width = m_buffers.width;
  height = m_buffers.height;
}

void cDisplayDevice::BeginPaint(const QPoint& origin, QPaintDevice* device)
{
  QPainter painter(device);
  const QColor background = PaletteColor(m_paletteType, 0, false);
  painter.setPen(background);
  painter.setBrush(background);
  painter.fillRect(QRect(origin, QSize(m_buffers.width, m_buffers.height)), background);
}

// Answers that the background is not a single colour, and leaves the colour unset. PaintLayers
// then calls BeginPaint.
bool cDisplayDevice::PlainBackground(const QPoint& origin, QColor& colour) const
{
  Q_UNUSED(origin);
  Q_UNUSED(colour);
  return false;
}

// Lays the gathered masks on the target and empties the list. A pending background goes with the
// first batch, even an empty one, and is never laid twice.
void cDisplayDevice::LayWaiting(QImage& target, std::vector<cMaskColour>& waiting, const QPoint& origin)
{
  if (m_groundPending) {
    m_groundPending = false;
    BlendMasksOnGround(target, waiting, origin, QSize(m_buffers.width, m_buffers.height), m_ground);
  } else {
    BlendMasks(target, waiting, origin);
  }
  waiting.clear();
}

// Adds one layer to the picture. A mask is only put on the waiting list, by pointer, so the images
// must not be changed or freed before LayWaiting has run; a layer without an image is skipped.
void cDisplayDevice::ComposeLayer(int layer, const QPoint& origin, QImage& target, bool highlight, bool opaque,
                                  bool black, bool dimmed, std::vector<cMaskColour>& waiting)
{
  if (!m_buffers.images[layer])
    return;
  if (m_painter == m_buffers.painters[layer].get())
    m_painter = nullptr;
  // Ends the painting on the image before it is read; the next shape on this layer gets a new
  // painter.
  m_buffers.painters[layer].reset();
  const int type = std::clamp(m_paletteType, 0, 2);
  // Dimmed layers share one colour of the palette and are mostly transparent, and dimming takes
  // precedence over opaque.
  const int index = dimmed ? OptionVariables.backgrounds[type].dim : Tables().colour[layer];
  QColor colour = PaletteColor(type, index, highlight);
  if (dimmed)
    colour.setAlpha(70);
  else if (opaque)
    colour.setAlpha(255);
  if (black)
    colour = QColor(0, 0, 0, colour.alpha());
  const cImage& image = *m_buffers.images[layer];
  if (layer == 0) {
    // The masks before it lie below it.
    LayWaiting(target, waiting, origin);
    QPainter painter(&target);
    // Only where it holds anything: a clear pixel leaves the target as it is.
    if (image.devicePixelRatio() == 1) {
      for (const QRect& band : m_buffers.GetUsedBands(image))
        painter.drawImage(origin + band.topLeft(), image, band);
    } else {
      painter.drawImage(origin, image);
    }
    return;
  }
  // Laid with the masks that follow, up to the next full-colour layer.
  waiting.push_back({&image, colour});
}

// Lays the layers from bottom to top. With dim the layers outside the focus come first in the dim
// colour, then the focus in its own colours on top. Returns false if the buffers are not valid;
// the background may be painted by then.
bool cDisplayDevice::PaintLayers(const QPoint& origin, QImage& target, bool clearFirst, bool highlight,
                                 bool orderFlag, bool opaque, bool black, bool dim, int currentLayer)
{
  if (m_layerBufferMode)
    m_painter = nullptr;
  m_buffers.SettleWrites();
  // A plain background is filled together with the first masks, in bands that are then
  // in the cache, rather than in a pass of its own over the whole picture.
  m_groundPending = clearFirst && m_buffers.valid && BackgroundLaidWithMasks() &&
                    (target.format() == QImage::Format_RGB32 || target.format() == QImage::Format_ARGB32) &&
                    PlainBackground(origin, m_ground);
  if (clearFirst && !m_groundPending)
    BeginPaint(origin, &target);
  // Seen from below, the layers lie the other way round.
  const bool reversed = transformation.rotation.IsMirrored() || IsMirrored();
  // A pending background requires valid buffers, so none is left over by this return.
  if (!m_buffers.valid)
    return false;
  currentLayer &= 0xFF;
  // The current layer and what belongs to it come last. A current layer that is
  // itself a pad, via or airwire layer is there once, so its colour is laid once.
  std::vector<int> focus{currentLayer};
  // Keeps the order of insertion, which is the order of drawing, and admits a layer once. Current
  // layer 1 gives 1, 41, 17, 18, 19, 0; current layer 17 gives 17, 18, 19, 0; current layer 25
  // gives only 25 and 0.
  const auto add = [&focus](int layer) {
    if (std::find(focus.begin(), focus.end(), layer) == focus.end())
      focus.push_back(layer);
  };
  if (currentLayer == 1)
    add(41);
  else if (currentLayer == 16)
    add(42);
  if (currentLayer <= 19)
    for (int layer : {17, 18, 19})
      add(layer);
  add(0);
  const auto inFocus = [&focus](int layer) { return std::find(focus.begin(), focus.end(), layer) != focus.end(); };
  std::vector<cMaskColour> waiting;
  cLayerSequence order(reversed, orderFlag, currentLayer);
  for (int layer = order.Next(); layer >= 0; layer = order.Next()) {
    if (dim && inFocus(layer))
      continue;
    ComposeLayer(layer, origin, target, highlight, opaque, black, dim, waiting);
  }
  if (dim)
    for (int layer : focus)
      ComposeLayer(layer, origin, target, highlight, opaque, black, false, waiting);
  // The last masks are still waiting here, and so is the background if no layer had an image.
  LayWaiting(target, waiting, origin);
  return true;
}

// Draws the object once for each shown layer, with the visibility flags narrowed to that layer, so
// that the layers lie on each other in order and not in the order of the objects. Without a
// drawing, or without byLayers, one pass does. The flags belong to the drawing's settings and are
// put back at the end.
void cDisplayDevice::DrawObjectByLayers(oAny* object, bool byLayers)
{
  if (!object)
    return;
  oDrawing* drawing = object->GetOwnerDrawing();
  cDrawingSettings* settings = drawing ? &drawing->GetSettings() : nullptr;
  if (!byLayers || !settings) {
    object->Draw(*this, settings, IdentityTransformation);
    return;
  }
  uint8_t* flags = settings->GetLayerInfo().flags;
  uint8_t saved[256];
  std::memcpy(saved, flags, sizeof saved);
  const bool savedPass = settings->layerPass;
  const int savedPassLayer = settings->passLayer;
  const bool savedPasses = layerPasses;
  // Asks the saved flags, since the live ones are changed from pass to pass. A layer is shown only
  // with all three low bits set.
  const auto shown = [&saved](int layer) { return (saved[layer] & 0x07) == 0x07; };
  std::vector<int> companions;
  for (int layer : {17, 18})
    if (shown(layer))
      companions.push_back(layer);
  bool copperDrawn = false;
  cLayerSequence order(false, true, 0);
  for (int layer = order.Next(); layer >= 0; layer = order.Next()) {
    if (!shown(layer) || !drawing->FindLayerByNumber(layer))
      continue;
    if (layer >= 1 && layer <= 16)
      copperDrawn = true;
    // Tells the pass of layer 17 or 18 that at least one of the layers 1 to 16 was drawn before
    // it.
    m_padsAfterCopper = (layer == 17 || layer == 18) && copperDrawn;
    for (int i = 0; i < 256; ++i)
      flags[i] &= uint8_t(~0x07);
    flags[layer] |= 0x07;
    // Layers up to 16 are drawn together with layers 17 and 18 if those are shown: with 1, 16 and
    // 17 shown, the pass of layer 1 has 1 and 17 switched on.
    if (layer <= 16)
      for (int companion : companions)
        flags[companion] |= 0x07;
    settings->layerPass = true;
    settings->passLayer = layer;
    layerPasses = true;
    object->Draw(*this, settings, IdentityTransformation);
  }
  m_padsAfterCopper = false;
  std::memcpy(flags, saved, sizeof saved);
  settings->layerPass = savedPass;
  settings->passLayer = savedPassLayer;
  layerPasses = savedPasses;
}
