/*
 * Keeps the drawing grid: a main and an alternate step, each with the unit it is measured in and a
 * separate second unit, plus a multiple, a style and a display switch. Steps are stored as given,
 * not converted, so a distance means something only together with its unitDist. Reading from XML
 * therefore checks the pairs after all attributes are in, and replaces a bad pair as a whole. Two
 * functions at the end supply the starting grids for boards and schematics.
 */
#include "model/o_grid.h"

#include "geometry/units.h"
#include "model/parsexml.h"

#include <QXmlStreamAttributes>

#include <cmath>

namespace GridXml {

// The index in this table is the stored style number, so the order must not change; the null ends
// the table.
const char* const StyleNames[] = {"lines", "dots", nullptr};

// Steps are written with 12 decimals, trailing zeros and point removed.
constexpr int StepDecimals = 12;

// A step that is not at least one internal unit would make every snapped point
// meaningless (or divide by zero); such a step is not taken from a file.
bool IsUsableStep(double distance, int unitDist)
{
  // Infinity would pass the comparison, hence the separate test; zero and negative steps fail it.
  // With a factor of 8000, for example, 0.001 gives 8 and is usable, while 0.0001 gives 0.8 and is
  // not.
  return std::isfinite(distance) && distance * UnitFactors[unitDist] >= 1.0;
}

}  // namespace GridXml

oGrid DefaultGrid;

// ReadXmlGrid starts from a default grid and falls back on one, so these units also apply to
// elements that leave the unit attributes out.
oGrid::oGrid(oAny* owner)
    : oAny(owner), unitDist(unitMil), unit(unitMil), altUnitDist(unitMil), altUnit(unitMil)
{
}

// A single unit serves here both as the unit of the step and as the second unit; Set can make the
// two differ.
oGrid::oGrid(double distance, int multiple, int unit, double altDistance, int altUnit,
             bool display, int style)
    : oAny(nullptr),
      distance(distance),
      altDistance(altDistance),
      multiple(multiple),
      unitDist(uint8_t(unit)),
      unit(uint8_t(unit)),
      altUnitDist(uint8_t(altUnit)),
      altUnit(uint8_t(altUnit)),
      style(style),
      display(display)
{
}

oGrid::oGrid(const oGrid& other) = default;

oGrid& oGrid::operator=(const oGrid& other)
{
  if (this == &other)
    return *this;
  // The base part is assigned too. The fields are listed by hand, so a new one must be added here,
  // or Exchange, which relies on this operator, would lose it.
  oAny::operator=(other);
  distance = other.distance;
  altDistance = other.altDistance;
  multiple = other.multiple;
  unitDist = other.unitDist;
  unit = other.unit;
  altUnitDist = other.altUnitDist;
  altUnit = other.altUnit;
  style = other.style;
  display = other.display;
  return *this;
}

// Style and display are not touched, so changing the steps leaves the look of the grid alone.
void oGrid::Set(double distance, int multiple, int unitDist, int unit, double altDistance,
                int altUnitDist, int altUnit)
{
  this->distance = distance;
  this->multiple = multiple;
  this->unitDist = uint8_t(unitDist);
  this->unit = uint8_t(unit);
  this->altDistance = altDistance;
  this->altUnitDist = uint8_t(altUnitDist);
  this->altUnit = uint8_t(altUnit);
}

void oGrid::GetValues(double& distance, int& multiple, int& unitDist, int& unit,
                      double& altDistance, int& altUnitDist, int& altUnit) const
{
  // The parameters hide the members of the same name, so this-> is needed to read the stored
  // values.
  distance = this->distance;
  multiple = this->multiple;
  unitDist = this->unitDist;
  unit = this->unit;
  altDistance = this->altDistance;
  altUnitDist = this->altUnitDist;
  altUnit = this->altUnit;
}

// Unlike assignment, this carries over only the steps, their units and the multiple; style,
// display and the base part stay.
void oGrid::CopyValuesFrom(const oGrid& other)
{
  Set(other.distance, other.multiple, other.unitDist, other.unit, other.altDistance,
      other.altUnitDist, other.altUnit);
}

void oGrid::Exchange(oAny* other)
{
  // The other object must not be null; one that is no grid leaves both unchanged.
  oGrid* grid = other->ToGrid();
  if (!grid)
    return;
  const oGrid saved(*this);
  *this = *grid;
  *grid = saved;
}

oGrid* oGrid::ReadXmlGrid(cXmlReadContext& context, oDrawing* drawing)
{
  Q_UNUSED(drawing);
  // The caller owns the returned grid. It gets one even when values were reported as invalid, with
  // defaults in their place.
  oGrid* grid = new oGrid(nullptr);
  QString distanceText;
  QString altDistanceText;
  ReadXmlAttributes(context, [&](const QString& name, const QString& value, bool& valid) {
    int number = 0;
    if (name == QLatin1String("style")) {
      valid = ParseXmlEnum(value, GridXml::StyleNames, number);
      if (valid)
        grid->style = number;
    } else if (name == QLatin1String("display")) {
      bool on = false;
      valid = ParseXmlBool(value, on);
      if (valid)
        grid->display = on;
    } else if (name == QLatin1String("multiple")) {
      // Zero and negative multiples are rejected, and the default stays.
      valid = ParseXmlInt(value, number) && number > 0;
      if (valid)
        grid->multiple = number;
    } else if (name == QLatin1String("distance") || name == QLatin1String("altdistance")) {
      double real = 0;
      valid = ParseXmlReal(value, real);
      if (valid) {
        // The raw text is kept beside the number so that a later report can quote what the element
        // said.
        const bool alternate = name == QLatin1String("altdistance");
        (alternate ? grid->altDistance : grid->distance) = real;
        (alternate ? altDistanceText : distanceText) = value;
      }
    } else if (name == QLatin1String("unit") || name == QLatin1String("unitdist") ||
               name == QLatin1String("altunit") || name == QLatin1String("altunitdist")) {
      // The index found in UnitNames is also used for UnitFactors, so both tables must have the
      // same order.
      valid = ParseXmlEnum(value, UnitNames, number);
      if (valid) {
        uint8_t& field = name == QLatin1String("unit")       ? grid->unit
                         : name == QLatin1String("unitdist") ? grid->unitDist
                         : name == QLatin1String("altunit")  ? grid->altUnit
                                                             : grid->altUnitDist;
        field = uint8_t(number);
      }
    } else {
      return false;
    }
    return true;
  });
  // A step is judged together with its unit, which may come after it in the element.
  const oGrid defaults;
  if (!GridXml::IsUsableStep(grid->distance, grid->unitDist)) {
    context.ReportXmlInvalidValue(QStringLiteral("distance"), distanceText);
    // Distance and unit are reset together: a default meant as 50 mil would become 50 inch if the
    // unit from the element stayed. The second unit is kept as read.
    grid->distance = defaults.distance;
    grid->unitDist = defaults.unitDist;
  }
  if (!GridXml::IsUsableStep(grid->altDistance, grid->altUnitDist)) {
    context.ReportXmlInvalidValue(QStringLiteral("altdistance"), altDistanceText);
    grid->altDistance = defaults.altDistance;
    grid->altUnitDist = defaults.altUnitDist;
  }
  context.SkipXmlElement();
  return grid;
}

// Each step goes out in its own unit without conversion. The -1 given as default matches no stored
// unit, since units are unsigned.
void oGrid::WriteXml(cXmlWriter& writer) const
{
  // Written also when only the selection is written: the grid belongs to the drawing.
  writer << "<grid" << XmlRealAttributePrecision("distance", distance, GridXml::StepDecimals)
         << XmlEnumAttributeFromTable("unitdist", unitDist, UnitNames, -1)
         << XmlEnumAttributeFromTable("unit", unit, UnitNames, -1)
         << XmlEnumAttributeFromTable("style", style, GridXml::StyleNames, -1)
         << XmlIntAttribute("multiple", multiple) << XmlBoolAttribute("display", display, -1)
         << XmlRealAttributePrecision("altdistance", altDistance, GridXml::StepDecimals)
         << XmlEnumAttributeFromTable("altunitdist", altUnitDist, UnitNames, -1)
         << XmlEnumAttributeFromTable("altunit", altUnit, UnitNames, -1) << "/>\n";
}

// The main step is 50 mil and the alternate one a tenth of it, 5 mil; the grid starts switched
// off.
oGrid MakeBoardDefaultGrid()
{
  return oGrid(50, 1, unitMil, 5, unitMil, false, gsLines);
}

// The main step of 0.1 inch equals 100 mil, twice that of a board, and the alternate step is again
// a tenth.
oGrid MakeSchematicDefaultGrid()
{
  return oGrid(0.1, 1, unitInch, 0.01, unitInch, false, gsLines);
}
