/*
 * Turns lines, circles, arcs and polygons into pen plotter output in two forms: text from command
 * templates, written straight to the file, and biased bytes gathered into records. With a pen
 * selection template the drawing is replayed until FlushItems returns true, and UsePen lets
 * through the shapes of the current pen, which it picks up at the first of them. The record form
 * keeps these passes but replaces the move, pen and circle hooks with ones that append to the
 * device's record. Its moves are relative to a last position held in run-wide state, so bytes and
 * position must advance together. The last device chooses pens by line width instead of by layer.
 */
#include "output/p_pen.h"

#include "cfgparser.h"
#include "cstools.h"
#include "files.h"
#include "geometry/contour.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "messages.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace PenPlot {

constexpr double DegreesPerRadian = 57.29577951308232;
// Pens a pass may select.
constexpr int LastPen = 255;

// Layers above 255 share the pen of entry 255, which keeps the index inside the table.
int PenOfLayer(const unsigned char* pens, uint16_t layer)
{
  return pens[std::min<int>(layer, 255)];
}

} // namespace PenPlot

// ---------------------------------------------------------------------------------
// PenPlotDevice

PenPlotDevice::PenPlotDevice()
{
  optionMask |= 0x400;
}

bool PenPlotDevice::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  if (name == QLatin1String("PENARCCXCYAD"))
    return penArcCommand.Parse(value);
  if (name == QLatin1String("PENCIRCLECXCYRXCXCYRX"))
    return penCircleCommand1.Parse(value);
  if (name == QLatin1String("PENCIRCLECXCYRXRY"))
    return penCircleCommand2.Parse(value);
  if (name == QLatin1String("PENCIRCLERXCXCY"))
    return penCircleCommand3.Parse(value);
  if (name == QLatin1String("PENCIRCLERXN"))
    return penCircleCommand4.Parse(value);
  if (name == QLatin1String("PENCIRCLERXRX"))
    return penCircleCommand5.Parse(value);
  if (name == QLatin1String("PENSELECT")) {
    optionMask |= 0x002;
    return penSelectCommand.Parse(value);
  }
  if (name == QLatin1String("PENSPEED"))
    return penSpeedCommand.Parse(value);
  bool ok = false;
  if (name == QLatin1String("PENDIAMETER")) {
    const double diameter = value.toDouble(&ok);
    if (!ok)
      return false;
    penDiameter = diameter;
    // The description gives millimetres, while the plot option is held in internal units; Open
    // later reads the option and replaces penDiameter with the scaled result.
    if (cArgsKelvo* args = GetArgsKelvo())
      OfferCamOptionDefault(RoundToInt(diameter * InternalPerMm), args->plotParameters.penDiameter);
    return true;
  }
  if (name == QLatin1String("PENVELOCITY")) {
    const double velocity = value.toDouble(&ok);
    if (!ok)
      return false;
    penVelocity = velocity;
    optionMask |= 0x800;
    if (cArgsKelvo* args = GetArgsKelvo())
      OfferCamOptionDefault(penVelocity, args->plotParameters.penVelocity);
    return true;
  }
  return DrawingDevice::ParseParameter(name, value, index);
}

bool PenPlotDevice::Open(const QString& drawingFileName, void* layerFlags, int left, int bottom, int right,
                         int top)
{
  if (!DrawingDevice::Open(drawingFileName, layerFlags, left, bottom, right, top))
    return false;
  // In internal units until it is scaled below: with scaleX and scaleY at 0.5 and scale at 2, a
  // diameter of 400 becomes 0.5 * 400 / 2 = 100.
  int diameter = 0;
  if (const cArgsKelvo* args = GetArgsKelvo()) {
    args->GetOptionValue(&diameter, &args->plotParameters.penDiameter);
    args->GetOptionValue(&penVelocity, &args->plotParameters.penVelocity);
  }
  // The pen keeps its width on the paper whatever the plot's scale.
  penDiameter = quickPlot ? 0 : (scaleX + scaleY) / 2 * diameter / scale;
  minOverlap = 1;
  // With pen selection the first pass only finds out which pens are needed.
  directMode = !penSelectCommand.IsEmpty();
  // FlushItems increments before it tests, so the search for pens starts at 1 and pen 0 gets no
  // pass.
  currentPen = 0;
  pensToPlot = cLayerSet();
  if (!WriteInit())
    return false;
  // The speed goes out after the initialization, and only for a positive velocity; a negative
  // result from the template fails the opening.
  if (penVelocity > 0 && penSpeedCommand.FormatToFile(outputFile.get(), {penVelocity}) < 0)
    return false;
  ShowStatusMessage(directMode ? TR("Collecting pens") : TR("Plotting"));
  return true;
}

// PenDown only emits the command; the flag is kept here and in LiftPen, so repeated calls send
// nothing more.
void PenPlotDevice::LowerPen()
{
  if (penIsUp) {
    PenDown();
    penIsUp = false;
  }
}

void PenPlotDevice::LiftPen()
{
  if (!penIsUp) {
    PenUp();
    penIsUp = true;
  }
}

// Without a selection template there is a single pass and every shape is drawn. Otherwise a shape
// is drawn only in the pass of its own pen: a layer with pen 3 is refused while currentPen is 2.
bool PenPlotDevice::UsePen(uint16_t layer)
{
  if (penSelectCommand.IsEmpty())
    return true;
  const int pen = PenPlot::PenOfLayer(layerPens, layer);
  if (directMode) {
    pensToPlot.Insert(pen);
    return false;
  }
  if (pen != currentPen)
    return false;
  // A pen still in the set has not been selected in this pass. Removing it below makes later
  // shapes skip the change, and lets FlushItems stop once the set is empty.
  if (pensToPlot.Contains(pen)) {
    // The pen changes on the way to its first stroke.
    SettlePendingStroke(nullptr);
    LiftPen();
    SelectPen(pen);
    pensToPlot.Remove(pen);
  }
  return true;
}

void PenPlotDevice::SelectPen(int pen)
{
  penSelectCommand.FormatToFile(outputFile.get(), {pen});
}

// Ends the collecting pass or a pen's pass and looks for the next higher pen. With pens 2 and 5
// collected, the first call returns false with currentPen 2, the second false with 5, and the
// third true because UsePen has emptied the set. As the search only moves upward, it ends even if
// a pen was never picked up.
bool PenPlotDevice::FlushItems()
{
  DrawingDevice::FlushItems();
  directMode = false;
  if (pensToPlot.IsEmpty())
    return true;
  do {
    if (++currentPen > PenPlot::LastPen)
      return true;
  } while (!pensToPlot.Contains(currentPen));
  ShowPenStatus(TR("Plotting"), currentPen);
  SetProgress(currentPen, pensToPlot.CountInRange(0, PenPlot::LastPen));
  return false;
}

void PenPlotDevice::DrawEllipseOutline(int x, int y, int radiusX, int radiusY)
{
  // The pen stands at the circle's leftmost point.
  const int r = radiusX;
  struct {
    cBinaryString* command;
    cTemplateValues values;
  } const forms[] = {
      {&penCircleCommand1, {x, y, r, x, y, r}}, {&penCircleCommand2, {x, y, radiusX, radiusY}},
      {&penCircleCommand3, {r, x, y}},          {&penCircleCommand4, {-r}},
      {&penCircleCommand5, {r, r}},
  };
  // The first template that is present wins, in the order of the table. Only the second form takes
  // both radii; the others draw a circle of radiusX.
  for (const auto& form : forms) {
    if (form.command->IsEmpty())
      continue;
    LowerPen();
    form.command->FormatToFile(outputFile.get(), form.values);
    return;
  }
  DrawingDevice::DrawEllipseOutline(x, y, radiusX, radiusY);
}

void PenPlotDevice::DrawArcOutline(int x, int y, int radiusX, int radiusY, double start, double sweep,
                                   bool reverse)
{
  if (penArcCommand.IsEmpty()) {
    DrawingDevice::DrawArcOutline(x, y, radiusX, radiusY, start, sweep, reverse);
    return;
  }
  // The pen stands at the end the arc starts from.
  LowerPen();
  // The template takes signed degrees: a sweep of pi/2 gives 90, or -90 when the arc is drawn in
  // reverse. The start angle is not passed, since the pen's position implies it.
  const double degrees = sweep * PenPlot::DegreesPerRadian;
  penArcCommand.FormatToFile(outputFile.get(), {x, y, reverse ? -degrees : degrees});
}

// This and the following shape methods only put UsePen in front of the drawing device's own, so
// the collecting pass and the passes of other pens write no strokes for the shape.
void PenPlotDevice::RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer)
{
  if (UsePen(layer))
    DrawingDevice::RawLine(x1, y1, x2, y2, width, layer);
}

void PenPlotDevice::RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                                 const cTransformation& transformation)
{
  if (UsePen(layer))
    DrawingDevice::RawRectangle(x, y, width, height, layer, roundness, transformation);
}

void PenPlotDevice::RawCircle(int x, int y, int radius, int width, uint16_t layer)
{
  if (UsePen(layer))
    DrawingDevice::RawCircle(x, y, radius, width, layer);
}

void PenPlotDevice::RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
                           uint16_t layer)
{
  if (UsePen(layer))
    DrawingDevice::RawArc(x, y, radius, width, start, sweep, cap, layer);
}

void PenPlotDevice::RawPie(int x, int y, int diameter, uint16_t layer)
{
  if (UsePen(layer))
    DrawingDevice::RawPie(x, y, diameter, layer);
}

void PenPlotDevice::RawOctagon(int x, int y, int diameter, uint16_t layer, const cTransformation& transformation)
{
  if (UsePen(layer))
    DrawingDevice::RawOctagon(x, y, diameter, layer, transformation);
}

// ---------------------------------------------------------------------------------
// CALCOMPDevice

namespace PenPlot {

// Raw command bytes, before the bias.
constexpr uint8_t StartOfPlot = 1;
constexpr uint8_t PenDownByte = 2;
constexpr uint8_t PenUpByte = 3;
// Sent without the bias, unlike the pen-up command of the same value: with a bias of 32, pen up
// leaves as 35 and the end of a record as 3.
constexpr uint8_t EndOfRecord = 3;
// In radix 64 this takes the digits 7, 63, 63, so it fits the three digits of a delta.
constexpr int LargestDelta = 32767;
// The longest text a record takes from a template.
constexpr int LongestText = 255;
// A record is written when it holds more than the buffer less this.
constexpr int BufferReserve = 50;
// The largest buffer whose records still fit: the reserve on top of the record.
constexpr int LargestBuffer = CALCOMPDevice::RecordSize + BufferReserve;

// Direction codes by digits of y (rows, -3 to 3) and of x (columns, -3 to 3).
constexpr uint8_t Directions[7][7] = {
    {19, 43, 47, 31, 46, 42, 18}, {51, 23, 59, 35, 58, 22, 50}, {55, 63, 27, 39, 26, 62, 54},
    {29, 33, 37, 0, 38, 34, 30},  {53, 61, 25, 36, 24, 60, 52}, {49, 21, 57, 32, 56, 20, 48},
    {17, 41, 45, 28, 44, 40, 16},
};

// Reads hexadecimal, so "40" gives 64; on failure the result keeps its former value.
bool ParseHex(const QString& value, int32_t& result)
{
  bool ok = false;
  const int parsed = value.toInt(&ok, 16);
  if (ok)
    result = parsed;
  return ok;
}

} // namespace PenPlot

cCalCompState& GetCalCompState()
{
  static cCalCompState state;
  return state;
}

CALCOMPDevice::CALCOMPDevice()
{
  // The state is shared by all devices, so a radix set by an earlier description is put back to
  // the default here.
  GetCalCompState().radix = 64;
  GetCalCompState().radixSquare = 4096;
  record.reserve(RecordSize);
}

bool CALCOMPDevice::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  if (name == QLatin1String("SYNC"))
    return syncCommand.Parse(value);
  if (name == QLatin1String("BIAS"))
    return PenPlot::ParseHex(value, bias);
  if (name == QLatin1String("RADIX")) {
    int32_t radix = 0;
    // Below 2 the digits of a number never end.
    if (!PenPlot::ParseHex(value, radix) || radix < 2)
      return false;
    // Both values change together because ThreeDigits divides by the square. It is computed in 64
    // bits, since a radix of 65536 already overflows 32.
    GetCalCompState().radix = radix;
    GetCalCompState().radixSquare = int64_t(radix) * radix;
    return true;
  }
  if (name == QLatin1String("BUFFER")) {
    bool ok = false;
    const int size = value.toInt(&ok);
    // Larger buffers would let a record outgrow its room.
    if (!ok || size > PenPlot::LargestBuffer)
      return false;
    bufferSize = size;
    return true;
  }
  if (name == QLatin1String("CHECKSUM")) {
    checksum = ParseBool(value) != 0;
    return true;
  }
  return PenPlotDevice::ParseParameter(name, value, index);
}

// Expects a value of 0 or more, most significant digit first: in radix 64, 9999 gives 2, 28, 15.
void CALCOMPDevice::ThreeDigits(int value, uint8_t digits[3])
{
  const cCalCompState& s = GetCalCompState();
  digits[0] = uint8_t(value / s.radixSquare);
  digits[1] = uint8_t((value % s.radixSquare) / s.radix);
  digits[2] = uint8_t(value % s.radix);
}

// Only leading zeros go: in radix 64, 130 gives 2, 2 and returns 2, while 4096 keeps its inner
// zeros as 1, 0, 0 and returns 3.
int CALCOMPDevice::CompressedDigits(int value, uint8_t digits[3])
{
  uint8_t all[3];
  ThreeDigits(value, all);
  // Compared before they become bytes: a small radix gives a first digit above 255.
  const cCalCompState& s = GetCalCompState();
  const int64_t values[3] = {value / s.radixSquare, (value % s.radixSquare) / s.radix, value % s.radix};
  int first = 0;
  while (first < 3 && values[first] == 0)
    ++first;
  int n = 0;
  for (int i = first; i < 3; ++i)
    digits[n++] = all[i];
  return n;
}

// The digit counts carry the signs of the delta: nx 2 and ny -1 read row 2, column 5, which is 62.
int CALCOMPDevice::DirectionCode(int nx, int ny)
{
  if (nx < -3 || nx > 3 || ny < -3 || ny > 3)
    return 0;
  return PenPlot::Directions[ny + 3][nx + 3];
}

void CALCOMPDevice::CheckRecord()
{
  // With a buffer of 256 the record goes out once it holds more than 206 bytes. The size is cast
  // to int because the limit is negative for buffers below 50.
  if (int(record.size()) > bufferSize - PenPlot::BufferReserve)
    WriteRecord();
}

// Sends the sync text, the bias itself, the biased data, the optional checksum and the end byte,
// in that order. An empty record counts as success, so callers may flush at any time.
bool CALCOMPDevice::WriteRecord()
{
  if (record.empty())
    return true;
  QByteArray bytes;
  QByteArray sync;
  if (!syncCommand.FormatToText(sync))
    sync.clear();
  bytes += sync;
  bytes += char(uint8_t(bias));
  int sum = 0;
  for (const uint8_t b : record) {
    const uint8_t biased = uint8_t(b + bias);
    bytes += char(biased);
    sum += biased;
  }
  // The sum covers the biased data bytes only. Data 2 and 3 with bias 32 add up to 34 + 35 = 69,
  // so the checksum is 96 - 5 = 91.
  if (checksum)
    bytes += char(uint8_t(96 - sum % 32));
  bytes += char(PenPlot::EndOfRecord);
  record.clear();
  return outputFile && outputFile->Write(bytes.constData(), 1, size_t(bytes.size()));
}

void CALCOMPDevice::AppendBytes(const uint8_t* bytes, int count)
{
  // Bytes that would not fit start the next record.
  if (int(record.size()) + count > RecordSize)
    WriteRecord();
  record.insert(record.end(), bytes, bytes + std::min(count, int(RecordSize)));
}

void CALCOMPDevice::AppendDelta(int dx, int dy)
{
  if (dx == 0 && dy == 0)
    return;
  uint8_t xs[3], ys[3];
  const int nx = CompressedDigits(std::abs(dx), xs);
  const int ny = CompressedDigits(std::abs(dy), ys);
  // One direction byte and up to three digits for each axis. They are appended in one call so that
  // a delta is never split between two records.
  uint8_t bytes[7];
  int n = 0;
  bytes[n++] = uint8_t(DirectionCode(dx < 0 ? -nx : nx, dy < 0 ? -ny : ny));
  for (int i = 0; i < nx; ++i)
    bytes[n++] = xs[i];
  for (int i = 0; i < ny; ++i)
    bytes[n++] = ys[i];
  AppendBytes(bytes, n);
}

void CALCOMPDevice::AppendPosition(int x, int y)
{
  cCalCompState& s = GetCalCompState();
  // Taken in 64 bits, as the difference of two ints can overflow an int.
  int64_t dx = int64_t(x) - s.lastX;
  int64_t dy = int64_t(y) - s.lastY;
  if (std::llabs(dx) > PenPlot::LargestDelta || std::llabs(dy) > PenPlot::LargestDelta) {
    // A long move becomes n + 1 equal steps plus a remainder. For dx 100001 and dy 10, n is 3:
    // four steps of 25000 and 2, then a last delta of 1 and 2, so rounding loses nothing.
    const int64_t n = std::max(std::llabs(dx), std::llabs(dy)) / PenPlot::LargestDelta;
    const int64_t stepX = dx / (n + 1), stepY = dy / (n + 1);
    for (int64_t i = 0; i <= n; ++i)
      AppendDelta(int(stepX), int(stepY));
    dx -= stepX * (n + 1);
    dy -= stepY * (n + 1);
  }
  AppendDelta(int(dx), int(dy));
  s.lastX = x;
  s.lastY = y;
}

void CALCOMPDevice::AppendText(cBinaryString& text, const cTemplateValues& values)
{
  QByteArray bytes;
  if (!text.FormatToText(bytes, values))
    return;
  bytes.truncate(PenPlot::LongestText);
  AppendBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
}

bool CALCOMPDevice::WriteInit(const cTemplateValues&)
{
  record.clear();
  // The first move is coded from the origin, whatever an earlier plot left in the shared state.
  GetCalCompState().lastX = 0;
  GetCalCompState().lastY = 0;
  uint8_t one[3];
  ThreeDigits(1, one);
  const uint8_t start[] = {PenPlot::StartOfPlot, one[0], one[1], one[2], 7,
                           uint8_t(GetCalCompState().radix - 1)};
  AppendBytes(start, int(sizeof start));
  AppendText(initCommand);
  return WriteRecord();
}

bool CALCOMPDevice::WriteReset(const cTemplateValues&)
{
  LiftPen();
  bool written = WriteRecord();
  AppendText(resetCommand);
  // The write stands on the left of the && so that it still runs after an earlier failure.
  written = WriteRecord() && written;
  uint8_t end[3];
  ThreeDigits(9999, end);
  const uint8_t bytes[] = {PenPlot::StartOfPlot, end[0], end[1], end[2], 15};
  AppendBytes(bytes, int(sizeof bytes));
  return WriteRecord() && written;
}

void CALCOMPDevice::DrawEllipseOutline(int, int, int radiusX, int)
{
  CheckRecord();
  LowerPen();
  const uint8_t circle[] = {12, 6};
  AppendBytes(circle, 2);
  // The pen stands at the leftmost point, so this delta leads to the centre. It bypasses
  // AppendPosition and leaves the last position alone, so the next move is still coded from the
  // leftmost point.
  AppendDelta(radiusX, 0);
}

void CALCOMPDevice::MoveTo(int x, int y)
{
  CheckRecord();
  // The pen command must enter the record before the delta, or the move would be made with the pen
  // in its former state.
  LiftPen();
  AppendPosition(x, y);
}

void CALCOMPDevice::DrawTo(int x, int y)
{
  CheckRecord();
  LowerPen();
  AppendPosition(x, y);
}

void CALCOMPDevice::PenUp()
{
  CheckRecord();
  AppendByte(PenPlot::PenUpByte);
}

void CALCOMPDevice::PenDown()
{
  CheckRecord();
  AppendByte(PenPlot::PenDownByte);
}

void CALCOMPDevice::SelectPen(int pen)
{
  CheckRecord();
  // Goes into the record, not directly to the file as in the base class; otherwise it would
  // overtake moves still waiting in the record.
  AppendText(penSelectCommand, {pen});
}

// ---------------------------------------------------------------------------------
// CALCOMPEDevice

int CALCOMPEDevice::PenForWidth(int width)
{
  // Widths are rounded up to the next pen: 2 takes pen 3, 4 takes pen 5, and 6 is too wide.
  if (width <= 1)
    return 1;
  if (width <= 3)
    return 3;
  if (width <= 5)
    return 5;
  return 0;
}

void CALCOMPEDevice::UseWidthPen(int pen)
{
  if (pen == currentWidthPen)
    return;
  // The stroke still pending belongs to the old pen and has to be settled before the change.
  SettlePendingStroke(nullptr);
  SelectPen(pen);
  currentWidthPen = pen;
}

bool CALCOMPEDevice::WriteInit(const cTemplateValues& values)
{
  // No pen has the number 0, so the first shape of a plot always selects one.
  currentWidthPen = 0;
  return CALCOMPDevice::WriteInit(values);
}

void CALCOMPEDevice::RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer)
{
  // The shape methods of this device pass over the layer filter of UsePen, so they collect no
  // pens. A line that fits a pen is one stroke; a wider one is left to the general plot device
  // with pen 1.
  const int pen = PenForWidth(ScaleX(width));
  if (pen == 0) {
    UseWidthPen(1);
    AnyPlotDevice::RawLine(x1, y1, x2, y2, width, layer);
    return;
  }
  UseWidthPen(pen);
  GoTo(ScaleX(x1), ScaleY(y1));
  LineTo(ScaleX(x2), ScaleY(y2));
}

void CALCOMPEDevice::RawCircle(int x, int y, int radius, int width, uint16_t layer)
{
  const int pen = PenForWidth(ScaleX(width));
  if (pen == 0) {
    UseWidthPen(1);
    AnyPlotDevice::RawCircle(x, y, radius, width, layer);
    return;
  }
  UseWidthPen(pen);
  const int cx = ScaleX(x), cy = ScaleY(y), r = ScaleX(radius);
  // DrawEllipseOutline codes the centre relative to the pen, so the pen must first reach the
  // leftmost point.
  GoTo(cx - r, cy);
  DrawEllipseOutline(cx, cy, r, r);
}

void CALCOMPEDevice::RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
                            uint16_t layer)
{
  const int pen = PenForWidth(ScaleX(width));
  if (pen == 0) {
    UseWidthPen(1);
    AnyPlotDevice::RawArc(x, y, radius, width, start, sweep, cap, layer);
    return;
  }
  UseWidthPen(pen);
  // The pen plotter's arc, whatever pen the layer has.
  DrawingDevice::RawArc(x, y, radius, width, start, sweep, cap, layer);
}

void CALCOMPEDevice::RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                                  const cTransformation& transformation)
{
  UseWidthPen(1);
  AnyPlotDevice::RawRectangle(x, y, width, height, layer, roundness, transformation);
}

void CALCOMPEDevice::RawPie(int x, int y, int diameter, uint16_t layer)
{
  UseWidthPen(1);
  AnyPlotDevice::RawPie(x, y, diameter, layer);
}

void CALCOMPEDevice::RawOctagon(int x, int y, int diameter, uint16_t layer, const cTransformation& transformation)
{
  UseWidthPen(1);
  AnyPlotDevice::RawOctagon(x, y, diameter, layer, transformation);
}

// Takes contour points as device coordinates, without scaling. The first point is reached by a
// move, and the others follow the fill command as deltas.
void CALCOMPEDevice::FillPolygon(const cContour* contours)
{
  const int32_t n = contours->GetCount();
  if (n < 1)
    return;
  CheckRecord();
  SettlePendingStroke(nullptr);
  const tPoint first = contours->GetPoint(0);
  GoTo(first.x, first.y);
  const int corners = n - 1;
  // The count of the remaining corners is split by 64 whatever the radix: 131 points leave 130
  // corners, sent as 2 and 2.
  const uint8_t fill[] = {14, 21, 9, uint8_t(corners / 64), uint8_t(corners % 64)};
  AppendBytes(fill, int(sizeof fill));
  for (int32_t i = 1; i < n; ++i) {
    const tPoint p = contours->GetPoint(i);
    AppendPosition(p.x, p.y);
    // AppendPosition updates only the coding's last position, so the device's pen position is
    // carried along by hand.
    penX = p.x;
    penY = p.y;
  }
  // Sets the flag without sending a command, so the next stroke sends a pen-down byte first.
  penIsUp = true;
}
