#include "dialogs/widgets/unitconverter.h"

#include "cstools.h"
#include "geometry/units.h"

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
  return RoundToInt(value * InternalPerInch);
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
  return RoundToInt(value * InternalPerMm);
}

double MMConverter::ToUnits(int internal) const
{
  return internal * 3.125e-6;
}

double UnitConverterPair::Convert(double value) const
{
  return display->ToUnits(source->FromUnits(value));
}

double UnitConverterPair::ToDisplay(int internal) const
{
  return display->ToUnits(internal);
}

QString UnitConverterPair::DisplaySuffix() const
{
  return display->UnitSuffix();
}

QString UnitConverterPair::SourceSuffix() const
{
  return source->UnitSuffix();
}
