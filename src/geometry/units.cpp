/*
 * Converts lengths between internal integer units and mic, mm, mil or inch, reads them from text
 * with an optional unit, and formats them for display. Parsing splits off the unit letters, looks
 * up their factor and rounds the product. Formatting divides by the same factors and chooses the
 * decimals from the value, a table or the CAM setting. That CAM setting is shared by the whole
 * process and affects only FormatCamLength.
 */
#include "geometry/units.h"

#include "cstools.h"
#include "kelvorc.h"
#include "texttools.h"

#include <QRegularExpression>

// The tables are indexed by the same unit number, so a unit must have the same place in each of
// them. The null ends the names for a walk without a count.
const char* const UnitNames[unitCount + 1] = { "mic", "mm", "mil", "inch", nullptr };
const double UnitFactors[unitCount] = { InternalPerMic, InternalPerMm, InternalPerMil, InternalPerInch };
const int UnitDecimals[unitCount] = { 6, 9, 5, 8 };
const int UnitShownDecimals[unitCount] = { 1, 4, 2, 4 };

namespace Units {
// These starting values are repeated in ResetCamLengthFormat and have to be changed together with
// it.
int camLengthUnit = camUnitAuto;
int camLengthDecimals = 4;

// Fixed precision per unit of board size texts.
const int SizeDecimals[unitCount] = { 0, 1, 0, 3 };

QString FormatFixed(double value, int decimals, const char* suffix)
{
  // The 1 is a minimum field width and the star takes the precision from decimals; this is a
  // printf format, not a numbered QString placeholder.
  return QString::asprintf("%1.*lf%s", decimals, value, suffix);
}
} // namespace Units

double InternalToUnit(int value, int unit)
{
  // The unit is used as an index without a check, here and in the functions below, so it must be
  // from 0 to unitCount - 1.
  return double(value) / UnitFactors[unit];
}

double InternalToUnit(double value, int unit)
{
  return value / UnitFactors[unit];
}

double UnitToInternal(double value, int unit)
{
  return value * UnitFactors[unit];
}

const char* GetUnitName(int unit)
{
  return UnitNames[unit];
}

double GetUnitFactor(const QByteArray& unitText, int defaultUnit)
{
  // No unit text means the caller's default, not an error.
  if (unitText.isEmpty())
    return UnitFactors[defaultUnit];
  const QByteArray lower = unitText.toLower();
  int found = -1;
  int matches = 0;
  for (int unit = 0; unit < unitCount; ++unit) {
    const QByteArray name(UnitNames[unit]);
    // A full name wins at once. Otherwise the text may be the beginning of a name: "i" finds inch,
    // while "mi" fits both mic and mil.
    if (lower == name)
      return UnitFactors[unit];
    if (name.startsWith(lower)) {
      found = unit;
      ++matches;
    }
  }
  if (matches == 1)
    return UnitFactors[found];
  // Both failures are not positive, so a caller can test for factor <= 0: -1 means an unknown
  // unit, 0 an ambiguous one such as "m".
  return matches == 0 ? -1.0 : 0.0;
}

QString GetUnitSuffix(const QString& text)
{
  int start = text.size();
  while (start > 0 && text.at(start - 1).isLetter())
    --start;
  // Text made of letters alone is returned whole, and text ending in another character gives an
  // empty suffix.
  return text.mid(start);
}

int ParseLengthWithUnit(const QString& text, int defaultUnit)
{
  static const QRegularExpression trailingLetters(QStringLiteral("[A-Za-z]+$"));
  QString number = text;
  QByteArray suffix;
  const QRegularExpressionMatch match = trailingLetters.match(text);
  // Letters count as a unit only if something stands before them. "2.5mm" is split into "2.5" and
  // "mm" and gives 2.5 * 320000 = 800000.
  if (match.hasMatch() && match.capturedStart() > 0) {
    number = text.left(match.capturedStart());
    suffix = match.captured().toLatin1();
  }
  bool ok = false;
  const double value = ParseDouble(number, &ok);
  if (!ok)
    return InvalidLength;
  const double factor = GetUnitFactor(suffix, defaultUnit);
  if (factor <= 0)
    return InvalidLength;
  // Out of range, NaN and infinities come back as the error value.
  return RoundToInt(factor * value);
}

int ParseLengthWithUnit(const char* text, int defaultUnit)
{
  return ParseLengthWithUnit(QString::fromLocal8Bit(text ? text : ""), defaultUnit);
}

QString FormatLengthAuto(int value, int minDecimals, bool inchFlag)
{
  const double mm = value * 3.125e-6;
  const double imperial = inchFlag ? value / double(InternalPerInch) : value / double(InternalPerMil);
  const int mmDecimals = std::max(CountDecimals(mm, 10), minDecimals);
  const int imperialDecimals = std::max(CountDecimals(imperial, 10), minDecimals);
  // The unit that needs fewer decimals wins, and a tie goes to the imperial one. 320000 is exactly
  // 1 mm but an endless fraction in mil, so it gives "1mm"; 8128 gives "1mil" rather than
  // "0.0254mm". Zero is a tie and comes out as imperial.
  if (mmDecimals < imperialDecimals)
    return Units::FormatFixed(mm, mmDecimals, "mm");
  return Units::FormatFixed(imperial, imperialDecimals, inchFlag ? "inch" : "mil");
}

QString FormatLength(int value, bool inchFlag)
{
  // A fixed preference decides the unit whatever the value is. inchFlag chooses only between mil
  // and inch and has no effect on metric output.
  switch (CachedOptions.preferredUnit) {
  case puImperial:
    return FormatLengthInUnit(value, inchFlag ? unitInch : unitMil);
  case puMetric:
    return FormatLengthInUnit(value, unitMm);
  default:
    return FormatLengthAuto(value, 0, inchFlag);
  }
}

QString FormatLengthInUnit(int value, int unit)
{
  const double inUnit = InternalToUnit(value, unit);
  return Units::FormatFixed(inUnit, CountDecimals(inUnit, 6), UnitNames[unit]);
}

QString StripFractionZeros(const QString& number)
{
  // Without this test the loop below would eat the zeros of whole numbers such as "100". With a
  // point present it stops there at the latest: "1.500" becomes "1.5" and "2.000" becomes "2".
  if (!number.contains(QLatin1Char('.')))
    return number;
  int end = number.size();
  while (number.at(end - 1) == QLatin1Char('0'))
    --end;
  if (number.at(end - 1) == QLatin1Char('.'))
    --end;
  return number.left(end);
}

QString FormatSize(int width, int height, int unit)
{
  // The table sets the rounding, and zeros are stripped afterwards, so 100 mm by 80.5 mm reads
  // "100 x 80.5 mm".
  const int decimals = Units::SizeDecimals[unit];
  const auto format = [&](int value) {
    return StripFractionZeros(QString::asprintf("%.*lf", decimals, InternalToUnit(value, unit)));
  };
  return QStringLiteral("%1 x %2 %3").arg(format(width), format(height), QLatin1String(UnitNames[unit]));
}

bool SetCamLengthUnit(const QString& mode)
{
  // Case does not matter. An unknown mode returns false and leaves the current unit as it was.
  const QString upper = mode.toUpper();
  if (upper == QLatin1String("MM"))
    Units::camLengthUnit = camUnitMm;
  else if (upper == QLatin1String("INCH"))
    Units::camLengthUnit = camUnitInch;
  else if (upper == QLatin1String("AUTO"))
    Units::camLengthUnit = camUnitAuto;
  else
    return false;
  return true;
}

void SetCamLengthDecimals(int decimals)
{
  Units::camLengthDecimals = decimals;
}

int GetCamLengthUnit()
{
  return Units::camLengthUnit;
}

int GetCamLengthDecimals()
{
  return Units::camLengthDecimals;
}

void ResetCamLengthFormat()
{
  Units::camLengthUnit = camUnitAuto;
  Units::camLengthDecimals = 4;
}

QString FormatCamLength(int value, int minDecimals)
{
  // The two precisions exclude each other: a fixed unit uses camLengthDecimals and ignores
  // minDecimals, the automatic choice does the reverse. With inch and 4 decimals, 8128 becomes
  // "0.0010inch".
  switch (Units::camLengthUnit) {
  case camUnitMm:
    return Units::FormatFixed(InternalToUnit(value, unitMm), Units::camLengthDecimals, "mm");
  case camUnitInch:
    return Units::FormatFixed(InternalToUnit(value, unitInch), Units::camLengthDecimals, "inch");
  default:
    return FormatLengthAuto(value, minDecimals, false);
  }
}
