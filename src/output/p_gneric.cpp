/*
 * Turns drawing primitives into text by filling in command templates that are read as named
 * parameters. Open works out the page grid and writes the headers, the Raw calls write the shapes,
 * and FlushItems ends each page and starts the next until the grid is done. Shapes prefer their
 * own template, then in some cases the hardware line or arc ones, and otherwise go to
 * AnyPlotDevice with unscaled values. The last colour written is remembered between shapes, so
 * templates must be parsed before Open and colour changes must go through SetColor.
 */
#include "output/p_gneric.h"

#include "cstools.h"
#include "files.h"
#include "kelvoassert.h"
#include "geometry/contour.h"
#include "geometry/units.h"
#include "messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace GenericPlot {

constexpr double DegreesPerRadian = 57.29577951308232;
// What the middle box of a rounded rectangle adds to cover the seams of its edges.
constexpr int32_t MiddleOverlap = 16256;
// Pages this large give the plotted area as the page size.
constexpr double LargePageInches = 50;

} // namespace GenericPlot

GenericDevice::GenericDevice()
{
  optionMask |= 0x1000;
}

GenericDevice::~GenericDevice() = default;

// Looks the name up among the templates first, then tries the numeric width limit, and leaves
// other names to cPlotDevice. False means the value could not be parsed.
bool GenericDevice::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  const struct {
    const char* key;
    cBinaryString* command;
    // Bits added to optionMask once the template holds something; 0 adds none.
    int32_t mask;
  } templates[] = {
      {"HEADER1", &header1Command, 0},      {"HEADER2", &header2Command, 0},
      {"HEADER3", &header3Command, 0},      {"STARTPAGE", &startPageCommand, 0},
      {"ENDPAGE", &endPageCommand, 0},      {"ARCCXCYRWSAEAC", &arcCommand, 0},
      {"BAR", &barCommand, 0},              {"CIRCLE", &circleCommand, 0},
      {"LINE", &lineCommand, 0},            {"OCTAGON", &octagonCommand, 0},
      {"PIE", &pieCommand, 0},              {"HOLE", &holeCommand, 0x2000},
      {"HWARCX1Y1CXCYA", &hwArcCommand, 0}, {"HWARC", &hwArcForm, 0},
      {"HWCIRCLE", &hwCircleForm, 0},       {"HWCOLOR", &hwColorCommand, 0x002},
      {"HWLINE", &hwLineCommand, 0},        {"HWPIE", &hwPieForm, 0},
      {"HWPOLY1", &hwPoly1Command, 0},      {"HWPOLY2", &hwPoly2Command, 0},
      {"HWPOLY3", &hwPoly3Command, 0},      {"HWSTARTPAGE", &hwStartPageCommand, 0},
      {"HWWIDTH", &hwWidthCommand, 0},
  };
  for (const auto& t : templates) {
    if (name != QLatin1String(t.key))
      continue;
    if (!t.command->Parse(value))
      return false;
    // An empty template is accepted but adds no option bits. Bits are only ever added here, so a
    // later empty value does not take back those of an earlier one.
    if (!t.command->IsEmpty())
      optionMask |= t.mask;
    return true;
  }
  if (name == QLatin1String("MAXHWWIDTH")) {
    bool ok = false;
    const int width = value.toInt(&ok);
    // A value that is not a number leaves the previous limit in place.
    if (ok)
      maxHardwareWidth = width;
    return ok;
  }
  return cPlotDevice::ParseParameter(name, value, index);
}

// Layers above 255 share the last pen: layer 300 reads layerPens[255].
int GenericDevice::ColorOf(uint16_t layer) const
{
  return layerPens[std::min<int>(layer, 255)];
}

// Writes the colour command only on a change. Code that writes a colour past this method would
// leave currentColor stale, and the next shape could come out in the wrong pen.
void GenericDevice::SetColor(int color)
{
  if (color == currentColor)
    return;
  hwColorCommand.FormatToFile(outputFile.get(), {color});
  currentColor = color;
}

// Writes a width command even when it refuses: with a limit of 10, a width of 12 writes 0 and
// returns false. Callers therefore test that their own template exists before calling, and after a
// refusal go on to another way of drawing with the device at width 0.
bool GenericDevice::SetHardwareWidth(int width)
{
  if (hwWidthCommand.IsEmpty())
    return false;
  const bool accepted = width <= maxHardwareWidth;
  hwWidthCommand.FormatToFile(outputFile.get(), {accepted ? width : 0});
  return accepted;
}

// The qualified call is needed: this class's own RawPie comes here when hwPieForm is set, so
// calling that one would never end.
void GenericDevice::FillDot(int x, int y, int diameter, uint16_t layer)
{
  // A disc through the polygon templates or the scanline fill.
  AnyPlotDevice::RawPie(x, y, diameter, layer);
}

// Called where there is no start page template, with the page's origin in device units; does
// nothing here.
void GenericDevice::SetPageOffset(int, int) {}

bool GenericDevice::Open(const QString& drawingFileName, void* layerFlags, int left, int bottom, int right,
                         int top)
{
  if (!cPlotDevice::Open(drawingFileName, layerFlags, left, bottom, right, top))
    return false;
  // No pen is known yet, so the first shape writes its colour.
  currentColor = -1;
  pageWidthUnits = ScaleX(int(pageWidth / scale));
  pageHeightUnits = ScaleY(int(pageHeight / scale));
  rows = columns = 1;
  turnedPages = false;
  if (Paging()) {
    // The page is the divisor of the paging.
    if (pageWidthUnits < 1 || pageHeightUnits < 1) {
      ShowError(TR("Page size too small"));
      return false;
    }
    // Whole pages plus one: with a page of 100 units, an extent of 199 gives 2 columns and one of
    // 200 gives 3.
    columns = ScaleX(right - left) / pageWidthUnits + 1;
    rows = ScaleY(top - bottom) / pageHeightUnits + 1;
    // Turning is tried only with a start page template, since the SetPageOffset way knows no
    // turned pages. An extent of 250 by 90 on a page of 100 by 200 needs 3 by 1 upright but 2 by 1
    // turned, so it is turned. On a tie the pages stay upright, and the products are compared in
    // 64 bits so that they cannot overflow.
    if (!startPageCommand.IsEmpty()) {
      const int turnedColumns = ScaleY(right - left) / pageHeightUnits + 1;
      const int turnedRows = ScaleX(top - bottom) / pageWidthUnits + 1;
      if (int64_t(turnedColumns) * turnedRows < int64_t(columns) * rows) {
        columns = turnedColumns;
        rows = turnedRows;
        turnedPages = true;
      }
    }
  }
  pageCount = rows * columns;
  pageCounter = 1;
  row = column = 0;
  minOverlap = uint16_t(ScaleX(InternalPerMil));
  if (!WriteInit())
    return false;
  ShowPageStatus(TR("Printing"), pageCounter, pageCount);

  const double pageWidthInches = double(pageWidth) / InternalPerInch;
  const double pageHeightInches = double(pageHeight) / InternalPerInch;
  int pointsWide, pointsHigh;
  // Sizes are in points, 72 to the inch. Only when both sides exceed the limit does the scaled
  // drawing extent count, swapped for turned pages. Otherwise it is the page plus a quarter inch:
  // 8 by 10 inches gives 594 by 738.
  if (pageWidthInches > GenericPlot::LargePageInches && pageHeightInches > GenericPlot::LargePageInches) {
    double wide = (double(right) - left) / InternalPerInch * 72 * scale;
    double high = (double(top) - bottom) / InternalPerInch * 72 * scale;
    if (turnedPages)
      std::swap(wide, high);
    pointsWide = RoundToInt(wide);
    pointsHigh = RoundToInt(high);
  } else {
    pointsWide = RoundToInt((pageWidthInches + 0.25) * 72);
    pointsHigh = RoundToInt((pageHeightInches + 0.25) * 72);
  }
  if (!header1Command.IsEmpty() &&
      header1Command.FormatToFile(outputFile.get(), {drawingFileName, pageCount, pointsWide, pointsHigh}) < 0)
    return false;
  if (!header2Command.IsEmpty()) {
    // The box covers the drawing both with and without its offset, as only the side the shift
    // points to is moved. For left 0 and right 1000, a shift of -50 gives -50 to 1000 and one of
    // 50 gives 0 to 1050, before scaling.
    const double shiftX = offsetX / scale, shiftY = offsetY / scale;
    const cTemplateValues box = {ScaleX(int(left + std::min(0.0, shiftX))),
                                 ScaleY(int(bottom + std::min(0.0, shiftY))),
                                 ScaleX(int(right + std::max(0.0, shiftX))),
                                 ScaleY(int(top + std::max(0.0, shiftY))),
                                 pageWidthInches,
                                 pageHeightInches,
                                 turnedPages ? 1 : 0};
    if (header2Command.FormatToFile(outputFile.get(), box) < 0)
      return false;
  }
  if (!header3Command.IsEmpty() && header3Command.FormatToFile(outputFile.get()) < 0)
    return false;
  if (!startPageCommand.IsEmpty()) {
    if (startPageCommand.FormatToFile(outputFile.get(), {0, 0}) < 0)
      return false;
  } else {
    SetPageOffset(0, 0);
  }
  // Catches a write error that was noted on the file or its stream but not returned by the calls
  // above.
  return outputFile && outputFile->error == feNone && !std::ferror(outputFile->stream);
}

// Returns true once the last page is closed, and false after starting another one. Pages run
// through the columns of a row first: with 2 rows and 3 columns, (0,2) is followed by (1,0), and
// the sixth call returns true.
bool GenericDevice::FlushItems()
{
  AnyPlotDevice::FlushItems();
  // Written before the paging test so that the last page, or the only one, is closed too.
  endPageCommand.FormatToFile(outputFile.get());
  if (!Paging())
    return true;
  if (++column >= columns) {
    column = 0;
    if (++row >= rows)
      return true;
  }
  ++pageCounter;
  ShowPageStatus(TR("Printing"), pageCounter, pageCount);
  if (!startPageCommand.IsEmpty())
    startPageCommand.FormatToFile(outputFile.get(), {row, column});
  else
    SetPageOffset(column * pageWidthUnits, row * pageHeightUnits);
  SetProgress(pageCounter, pageCount);
  return false;
}

// Takes device units, so nothing is scaled here; without a line template the line is dropped.
void GenericDevice::DrawDeviceLine(int x1, int y1, int x2, int y2)
{
  if (!hwLineCommand.IsEmpty())
    hwLineCommand.FormatToFile(outputFile.get(), {x1, y1, x2, y2});
}

// The first template takes two points, the second one more each time, and the third ends the
// shape: four points give one, two and one commands. Points are written as they come, without
// scaling.
void GenericDevice::FillPolygon(const cContour* contours)
{
  if (hwPoly1Command.IsEmpty()) {
    AnyPlotDevice::FillPolygon(contours);
    return;
  }
  const int32_t n = contours->GetCount();
  if (n < 2)
    return;
  const tPoint a = contours->GetPoint(0), b = contours->GetPoint(1);
  hwPoly1Command.FormatToFile(outputFile.get(), {a.x, a.y, b.x, b.y});
  for (int32_t i = 2; i < n; ++i) {
    const tPoint p = contours->GetPoint(i);
    hwPoly2Command.FormatToFile(outputFile.get(), {p.x, p.y});
  }
  hwPoly3Command.FormatToFile(outputFile.get());
}

// The LINE template carries width and colour itself. The hardware line needs the width set
// beforehand, and a line too wide for the device falls through to AnyPlotDevice.
void GenericDevice::RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer)
{
  const int color = ColorOf(layer);
  SetColor(color);
  const int w = ScaleX(width);
  if (!lineCommand.IsEmpty())
    lineCommand.FormatToFile(outputFile.get(), {ScaleX(x1), ScaleY(y1), ScaleX(x2), ScaleY(y2), w, color});
  else if (!hwLineCommand.IsEmpty() && SetHardwareWidth(w))
    hwLineCommand.FormatToFile(outputFile.get(), {ScaleX(x1), ScaleY(y1), ScaleX(x2), ScaleY(y2)});
  else
    AnyPlotDevice::RawLine(x1, y1, x2, y2, width, layer);
}

void GenericDevice::RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
                           uint16_t layer)
{
  SetColor(ColorOf(layer));
  const int w = ScaleX(width);
  // This template wants start and end angles in degrees, not the sweep: a start of a quarter turn
  // with a half turn of sweep is written as 90 and 270.
  if (!arcCommand.IsEmpty()) {
    arcCommand.FormatToFile(outputFile.get(), {ScaleX(x), ScaleY(y), ScaleX(radius), w,
                                               start * GenericPlot::DegreesPerRadian,
                                               (start + sweep) * GenericPlot::DegreesPerRadian, cap == 1 ? 1 : 0});
  } else if (!hwArcCommand.IsEmpty() && SetHardwareWidth(w)) {
    // The start point is found in drawing units and scaled afterwards, so each axis gets its own
    // scaling. Centre (100, 200), radius 50 and start 0 give (150, 200).
    const int startX = ScaleX(x + RoundToInt(std::cos(start) * radius));
    const int startY = ScaleY(y + RoundToInt(std::sin(start) * radius));
    hwArcCommand.FormatToFile(outputFile.get(),
                              {startX, startY, ScaleX(x), ScaleY(y), sweep * 360 / 6.283185307179586});
  } else if (!hwArcForm.IsEmpty() && SetHardwareWidth(w)) {
    DrawArcOutline(ScaleX(x), ScaleY(y), ScaleX(radius), ScaleY(radius), start, sweep, false);
  } else {
    AnyPlotDevice::RawArc(x, y, radius, width, start, sweep, cap, layer);
  }
}

void GenericDevice::RawCircle(int x, int y, int radius, int width, uint16_t layer)
{
  const int color = ColorOf(layer);
  SetColor(color);
  const int w = ScaleX(width);
  if (!circleCommand.IsEmpty())
    circleCommand.FormatToFile(outputFile.get(), {ScaleX(x), ScaleY(y), ScaleX(radius), w, color});
  else if (!hwCircleForm.IsEmpty() && SetHardwareWidth(w))
    DrawEllipseOutline(ScaleX(x), ScaleY(y), ScaleX(radius), ScaleY(radius));
  else
    AnyPlotDevice::RawCircle(x, y, radius, width, layer);
}

void GenericDevice::RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                                 const cTransformation& rotationOnly)
{
  const int color = ColorOf(layer);
  SetColor(color);
  // A fully rounded square is a disc, which needs no edges or rotation.
  if (roundness == 100 && width == height) {
    RawPie(x, y, width, layer);
    return;
  }
  if (roundness > 0) {
    // Edges as round lines of the corner's diameter, and a box in the middle.
    const int corner = int(int64_t(std::min(width, height)) * roundness / 100);
    // The lines run half a corner inside the outline, so their round pen just reaches it. For
    // 100000 by 60000 at roundness 50 the corner is 30000, a is 35000 and b is 15000; a pen of
    // 30000 at b ends at 30000, half the height.
    const int innerWidth = width - corner, innerHeight = height - corner;
    const int a = innerWidth / 2, b = innerHeight / 2;
    // Offsets are turned about the origin and then moved to the centre, so the transformation must
    // carry no shift of its own.
    const auto edge = [&](int ax, int ay, int bx, int by) {
      int32_t x1, y1, x2, y2;
      rotationOnly.TransformPoint(ax, ay, x1, y1);
      rotationOnly.TransformPoint(bx, by, x2, y2);
      RawLine(x + x1, y + y1, x + x2, y + y2, corner, layer);
    };
    if (innerWidth > 0) {
      edge(-a, b, a, b);
      edge(-a, -b, a, -b);
    }
    if (innerHeight > 0) {
      edge(-a, -b, -a, b);
      edge(a, -b, a, b);
    }
    // When the inner box is much narrower than the pen, the edge lines already meet in the middle
    // and no box is needed. In the example above a box of 86256 by 46256 is drawn; its roundness
    // of 0 ends the recursion.
    if (innerWidth + GenericPlot::MiddleOverlap >= corner && innerHeight + GenericPlot::MiddleOverlap >= corner)
      RawRectangle(x, y, innerWidth + GenericPlot::MiddleOverlap, innerHeight + GenericPlot::MiddleOverlap, layer,
                   0, rotationOnly);
    return;
  }
  // The corners are those of the unrotated box; the angle goes along for the device to apply.
  if (!barCommand.IsEmpty())
    barCommand.FormatToFile(outputFile.get(), {ScaleX(x - width / 2), ScaleY(y - height / 2), ScaleX(x + width / 2),
                                               ScaleY(y + height / 2), rotationOnly.rotation.GetDegrees(), color});
  else
    AnyPlotDevice::RawRectangle(x, y, width, height, layer, roundness, rotationOnly);
}

void GenericDevice::RawOctagon(int x, int y, int diameter, uint16_t layer, const cTransformation& rotationOnly)
{
  const int color = ColorOf(layer);
  SetColor(color);
  if (octagonCommand.IsEmpty()) {
    AnyPlotDevice::RawOctagon(x, y, diameter, layer, rotationOnly);
    return;
  }
  // An octagon looks the same after a quarter or three-quarter turn, so these are written as 0
  // degrees. Other angles are passed on as they are.
  const int angle = rotationOnly.rotation.GetAngle();
  const double degrees = angle == cRotation::QuarterTurn || angle == 3 * cRotation::QuarterTurn
                             ? 0.0
                             : rotationOnly.rotation.GetDegrees();
  octagonCommand.FormatToFile(outputFile.get(),
                              {ScaleX(x), ScaleY(y), ScaleX(diameter), ScaleY(diameter), degrees, color});
}

// FillDot is reached only when there is a hardware pie form but no PIE template.
void GenericDevice::RawPie(int x, int y, int diameter, uint16_t layer)
{
  const int color = ColorOf(layer);
  SetColor(color);
  if (!pieCommand.IsEmpty())
    pieCommand.FormatToFile(outputFile.get(), {ScaleX(x), ScaleY(y), ScaleX(diameter), 0, color});
  else if (hwPieForm.IsEmpty())
    AnyPlotDevice::RawPie(x, y, diameter, layer);
  else
    FillDot(x, y, diameter, layer);
}

// Ignores the layer and sets no colour; without a HOLE template nothing is drawn.
void GenericDevice::RawPoint(int x, int y, int diameter, uint16_t)
{
  if (!holeCommand.IsEmpty())
    holeCommand.FormatToFile(outputFile.get(), {ScaleX(x), ScaleY(y), ScaleX(diameter)});
}
