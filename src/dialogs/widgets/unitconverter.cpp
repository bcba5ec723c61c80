/*
 * Converts lengths between inches or millimetres and whole internal units. Both converters send
 * their scaled value through FarValueToInternal, so rounding and limits are the same for each
 * unit. UnitConverterPair chains two of them, with the internal integer as the step between.
 */
#include "dialogs/widgets/unitconverter.h"

#include "cstools.h"
#include "geometry/primitiv.h"
#include "geometry/units.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Values beyond 32 bits end at the largest length of their sign; INT_MIN is left out,
// since it is the invalid length and no given value may turn into it. NaN stays
// invalid.
int FarValueToInternal(double internal)
{
  return RoundToInt(std::clamp(internal, -double(INT_MAX), double(INT_MAX)));
}

} // namespace

bool WithinDrawingArea(const IUnitConverter& converter, double value)
{
  // The finite test comes first because FromUnits would turn an infinity into an ordinary large
  // length. The magnitude is taken in 64 bits, where even INT_MIN has a positive counterpart.
  return std::isfinite(value) && std::llabs(int64_t(converter.FromUnits(value))) <= DrawingAreaLimit;
}

QString InchesConverter::UnitSuffix() const
{
  return QStringLiteral("in");
}

QString InchesConverter::Name() const
{
  return QStringLiteral("InchConverter");
}

int InchesConverter::FromUnits(double value) const
{
  return FarValueToInternal(value * InternalPerInch);
}

double InchesConverter::ToUnits(int internal) const
{
  return internal / double(InternalPerInch);
}

QString MMConverter::UnitSuffix() const
{
  return QStringLiteral("mm");
}

QString MMConverter::Name() const
{
  return QStringLiteral("MmConverter");
}

int MMConverter::FromUnits(double value) const
{
  return FarValueToInternal(value * InternalPerMm);
}

double MMConverter::ToUnits(int internal) const
{
  // One internal unit is 1/320000 mm: 320000 gives 1 mm, and INT_MAX, the most FromUnits returns,
  // gives about 6710.89 mm.
  return internal * 3.125e-6;
}

double UnitConverterPair::Convert(double value) const
{
  if (!source || !display)
    return value;
  return display->ToUnits(source->FromUnits(value));
}

double UnitConverterPair::ToDisplay(int internal) const
{
  return display ? display->ToUnits(internal) : internal;
}

QString UnitConverterPair::DisplaySuffix() const
{
  return display ? display->UnitSuffix() : QString();
}

QString UnitConverterPair::SourceSuffix() const
{
  return source ? source->UnitSuffix() : QString();
}
