/*
 * Rounds coordinates to the nearest grid line or to a capture point, and turns grid steps,
 * positions and lengths into display text and back. Two blocks, main and alternate, each hold a
 * step in internal units, the units it is entered and shown in, and a number of decimals. They are
 * filled from an oGrid or from typed text. Snapping and the step and position texts pass modifier
 * keys on to select the step or block, while plain value texts use the main block's display unit.
 * Rounding to the grid goes through GridCoordinate, which SnapCoordinate bypasses while the enable
 * count is zero.
 */
#include "geometry/gridsnap.h"

#include "cstools.h"
#include "geometry/geomutils.h"
#include "geometry/units.h"
#include "model/o_grid.h"
#include "texttools.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

// Capture range in internal units, compared by SnapPoint with the distance to the capture point.
int32_t SnapLengthOption = 162560;

namespace GridSnapText {

// "%.*lf" of a double, as the coordinate texts print their numbers.
QString Fixed(double value, int decimals)
{
  QString text = QString::asprintf("%.*f", decimals, value);
  // A small negative value rounds to a zero that keeps its sign ("-0.0"): the cursor a
  // hair left of the origin is at the origin as shown.
  if (text.startsWith(QLatin1Char('-')) &&
      std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); }))
    text.remove(0, 1);
  return text;
}

// A rounded double as a 32-bit value, held at the ends of the range instead of
// wrapping.
int32_t ClampToInt(double value)
{
  // The range is tested while the value is still a double, since converting an out-of-range double
  // to an integer is undefined.
  if (value >= double(INT_MAX))
    return INT_MAX;
  if (value <= double(INT_MIN))
    return INT_MIN;
  return RoundToInt(value);
}

}  // namespace GridSnapText

void cGridSnap::Init()
{
  SetFromGrid(DefaultGrid);
  ClearCapturePoint();
  enableCount = 1;
}

// Both units index the unit tables directly, so they must be valid indexes. The precision is
// derived from the step as shown in the display unit, so the step has to be set first.
void cGridSnap::SetBlock(cBlock& block, int distanceUnit, int displayUnit, double distance)
{
  block.distanceUnit = uint8_t(distanceUnit);
  block.displayUnit = uint8_t(displayUnit);
  block.step = distance * UnitFactors[distanceUnit];
  const int unitDecimals = UnitDecimals[displayUnit];
  const int needed = CountDecimals(block.step / UnitFactors[displayUnit], unitDecimals + 1);
  block.precision = std::min(needed, unitDecimals);
}

void cGridSnap::Set(int distanceUnit, int displayUnit, double distance, int altDistanceUnit,
                    int altDisplayUnit, double altDistance)
{
  SetBlock(main, distanceUnit, displayUnit, distance);
  SetBlock(alternate, altDistanceUnit, altDisplayUnit, altDistance);
}

void cGridSnap::SetFromGrid(const oGrid& grid)
{
  Set(grid.GetUnitDist(), grid.GetUnit(), grid.GetDistance(), grid.GetAltUnitDist(),
      grid.GetAltUnit(), grid.GetAltDistance());
}

// Divides each step by its distance unit's factor, undoing the multiplication in SetBlock. The
// grid's own multiple is handed back unchanged, as no block holds it.
void cGridSnap::WriteToGrid(oGrid& grid) const
{
  grid.Set(main.step / UnitFactors[main.distanceUnit], grid.GetMultiple(), main.distanceUnit,
           main.displayUnit, alternate.step / UnitFactors[alternate.distanceUnit],
           alternate.distanceUnit, alternate.displayUnit);
}

void cGridSnap::SetDisplayUnit(int unit)
{
  main.displayUnit = uint8_t(unit);
}

bool cGridSnap::ParseStep(const QString& text)
{
  // Loaded before the text is checked, so a rejected text still replaces both blocks with the
  // default grid.
  SetFromGrid(DefaultGrid);
  static const QRegularExpression letters(QStringLiteral("[A-Za-z]+$"));
  const QRegularExpressionMatch match = letters.match(text);
  // A match at position 0 means letters without a number. Otherwise "0.5mm" splits into 0.5 and
  // "mm"; a text without a unit is rejected.
  if (!match.hasMatch() || match.capturedStart() == 0)
    return false;
  bool ok = false;
  const double number = ParseDouble(text.left(match.capturedStart()), &ok);
  if (!ok || !std::isfinite(number) || number <= 0)
    return false;
  const int unit = FindStringInTablePrefix(UnitNames, match.captured());
  if (unit < 0)
    return false;
  main.distanceUnit = uint8_t(unit);
  main.displayUnit = uint8_t(unit);
  main.step = number * UnitFactors[unit];
  return true;
}

void cGridSnap::Disable()
{
  // The count stops at zero, so surplus calls do not pile up.
  if (enableCount > 0)
    --enableCount;
}

void cGridSnap::SetCapturePoint(int32_t x, int32_t y, bool always)
{
  captureX = x;
  captureY = y;
  captureAlways = always;
}

const char* cGridSnap::GetUnitName() const
{
  return ::GetUnitName(main.displayUnit);
}

int32_t cGridSnap::SnapCoordinate(int32_t value, int modifiers) const
{
  return enableCount > 0 ? GridCoordinate(value, modifiers) : value;
}

int32_t cGridSnap::GridCoordinate(int32_t value, int modifiers) const
{
  const double step = GetStep(modifiers);
  // A step below one internal unit (or none at all) has no grid lines to snap to.
  if (!(step >= 1.0) || !std::isfinite(step))
    return value;
  // Works on the magnitude, so rounding is symmetric about zero and halves go away from it. The
  // line is computed as count times step, so a fractional step does not drift: with step 2.5, 7
  // gives count 3, 7.5 and thus 8, and -7 gives -8.
  const double magnitude = std::fabs(double(value));
  double count = std::floor(magnitude / step + 0.5);
  double snapped = std::floor(count * step + 0.5);
  // The nearest grid line may lie beyond the 32-bit range; take the one inside it.
  if (snapped > double(INT_MAX))
    snapped = std::floor((count - 1) * step + 0.5);
  if (snapped < 0 || snapped > double(INT_MAX))
    return value;
  const int32_t result = int32_t(snapped);
  return value < 0 ? -result : result;
}

// The capture point wins if it is set to always apply, lies within SnapLengthOption, or is
// strictly nearer than the grid point; a tie goes to the grid. Both coordinates are replaced
// together, never one from each source.
void cGridSnap::SnapPoint(int32_t& x, int32_t& y, int modifiers) const
{
  const int32_t gx = SnapCoordinate(x, modifiers);
  const int32_t gy = SnapCoordinate(y, modifiers);
  if (!HasCapturePoint()) {
    x = gx;
    y = gy;
    return;
  }
  // Doubles, because coordinate differences can exceed 32 bits and their squares 64.
  const double cdx = double(captureX) - x;
  const double cdy = double(captureY) - y;
  const double captureDistance2 = cdx * cdx + cdy * cdy;
  bool capture = captureAlways;
  if (!capture)
    capture = std::trunc(std::sqrt(captureDistance2)) + 1 < double(SnapLengthOption);
  if (!capture) {
    const double gdx = double(gx) - x;
    const double gdy = double(gy) - y;
    capture = captureDistance2 < gdx * gdx + gdy * gdy;
  }
  x = capture ? captureX : gx;
  y = capture ? captureY : gy;
}

// Snaps to the nearest line, then moves one step on if that line lies on the wrong side. A
// direction of zero or less means downwards. With step 10, 12 snaps to 10; upwards that is too
// low, so 20 is returned. While snapping is disabled the value comes back unchanged.
int32_t cGridSnap::SnapTowards(int32_t value, int direction) const
{
  const int32_t snapped = SnapCoordinate(value, 0);
  const double step = std::trunc(main.step);
  if (direction > 0) {
    if (snapped >= value)
      return snapped;
    // Snapped again because the truncated step can miss a line: with step 2.5, 5 + 2 = 7 becomes
    // 8.
    return SnapCoordinate(GridSnapText::ClampToInt(double(snapped) + step), 0);
  }
  if (snapped <= value)
    return snapped;
  return SnapCoordinate(GridSnapText::ClampToInt(double(snapped) - step), 0);
}

int cGridSnap::ParseLength(const QString& text) const
{
  return ParseLengthWithUnit(text, main.displayUnit);
}

int cGridSnap::ParseLength(const char* text) const
{
  return ParseLengthWithUnit(text, main.displayUnit);
}

QString cGridSnap::FormatUnitValue(double value) const
{
  const QString text = StripFractionZeros(
    GridSnapText::Fixed(InternalToUnit(value, main.displayUnit), UnitDecimals[main.displayUnit]));
  // A tiny negative value would otherwise show as "-0".
  return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString cGridSnap::FormatShownUnitValue(int32_t value) const
{
  const QString text = StripFractionZeros(
    GridSnapText::Fixed(InternalToUnit(double(value), main.displayUnit), UnitShownDecimals[main.displayUnit]));
  return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString cGridSnap::FormatUnitValue(int32_t value) const
{
  return FormatUnitValue(double(value));
}

// The modifiers only add the letters A, C and S, in that order, after the bracket; the numbers
// stay in the main display unit.
QString cGridSnap::FormatPoint(int32_t x, int32_t y, int modifiers) const
{
  QString text = QStringLiteral("(");
  if (modifiers & kmAlt)
    text += QLatin1Char('A');
  if (modifiers & kmControl)
    text += QLatin1Char('C');
  if (modifiers & kmShift)
    text += QLatin1Char('S');
  return text + FormatUnitValue(x) + QLatin1Char(' ') + FormatUnitValue(y) + QLatin1Char(')');
}

QString cGridSnap::FormatStep(int modifiers) const
{
  const cBlock& block = GetBlock(modifiers);
  // Keeps trailing zeros up to the block's precision, unlike FormatUnitValue, so the text keeps a
  // steady number of decimals.
  return GridSnapText::Fixed(InternalToUnit(block.step, block.displayUnit), block.precision) +
         QLatin1Char(' ') + QLatin1String(::GetUnitName(block.displayUnit));
}

QString cGridSnap::FormatPosition(int32_t x, int32_t y, int modifiers) const
{
  const cBlock& block = GetBlock(modifiers);
  return FormatStep(modifiers) + QStringLiteral(" (") +
         GridSnapText::Fixed(InternalToUnit(x, block.displayUnit), block.precision) +
         QLatin1Char(' ') +
         GridSnapText::Fixed(InternalToUnit(y, block.displayUnit), block.precision) +
         QLatin1Char(')');
}

QString cGridSnap::FormatPolar(int32_t x, int32_t y, int32_t markX, int32_t markY,
                               int modifiers) const
{
  using GridSnapText::Fixed;
  const cBlock& block = GetBlock(modifiers);
  const int unit = block.displayUnit;
  const int unitDecimals = UnitDecimals[unit];
  int decimals = block.precision;
  // The mark may lie off the grid, so its own decimals can widen the block's precision.
  decimals = std::max(decimals, CountDecimals(InternalToUnit(markX, unit), unitDecimals));
  decimals = std::max(decimals, CountDecimals(InternalToUnit(markY, unit), unitDecimals));
  // Converted to double before subtracting, so distant points cannot overflow. Offsets of 3 and 4
  // with one decimal give "(R 3.0 4.0) (P 5.00 53.13°)", as the polar part has at least two
  // decimals.
  const double dx = InternalToUnit(double(x) - markX, unit);
  const double dy = InternalToUnit(double(y) - markY, unit);
  const int polarDecimals = std::max(decimals, 2);
  return QStringLiteral("(R ") + Fixed(dx, decimals) + QLatin1Char(' ') + Fixed(dy, decimals) +
         QStringLiteral(") (P ") + Fixed(std::sqrt(dx * dx + dy * dy), polarDecimals) +
         QLatin1Char(' ') + Fixed(AngleOfVectorDeg(dx, dy), polarDecimals) +
         QString(QChar(0x00B0)) + QLatin1Char(')');
}
