// The grid of a drawing: snap step, alternate step (used while Alt is held), the units
// of steps and coordinates, and how the canvas shows the grid.
#pragma once

#include "model/o_any.h"

#include <cstdint>

class cXmlReadContext;

enum : int {
  gsLines = 0,
  gsDots = 1,
};

class oGrid : public oAny
{
public:
  explicit oGrid(oAny* owner = nullptr);
  // The unit serves both as the step's unit and as the display unit; the same for the
  // alternate unit.
  oGrid(double distance, int multiple, int unit, double altDistance, int altUnit, bool display,
        int style);
  oGrid(const oGrid& other);
  oGrid& operator=(const oGrid& other);

  KELVO_OBJECT_CAST(Grid)

  void Set(double distance, int multiple, int unitDist, int unit, double altDistance,
           int altUnitDist, int altUnit);
  void GetValues(double& distance, int& multiple, int& unitDist, int& unit, double& altDistance,
                 int& altUnitDist, int& altUnit) const;
  // The seven values of Set; style, display and the object part stay.
  void CopyValuesFrom(const oGrid& other);

  double GetDistance() const { return distance; }
  double GetAltDistance() const { return altDistance; }
  int GetMultiple() const { return multiple; }
  int GetUnitDist() const { return unitDist; }
  int GetUnit() const { return unit; }
  int GetAltUnitDist() const { return altUnitDist; }
  int GetAltUnit() const { return altUnit; }
  int GetStyle() const { return style; }
  void SetStyle(int value) { style = value; }
  bool GetDisplay() const { return display; }
  void SetDisplay(bool on) { display = on; }

  // A new grid read from the current <grid> element; the caller owns it.
  static oGrid* ReadXmlGrid(cXmlReadContext& context, oDrawing* drawing);

  oAny* Duplicate() const override { return new oGrid(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Grid"); }
  void WriteXml(cXmlWriter& writer) const override;

private:
  double distance = 50;
  double altDistance = 50;
  int32_t multiple = 1;
  uint8_t unitDist;
  uint8_t unit;
  uint8_t altUnitDist;
  uint8_t altUnit;
  int32_t style = gsLines;
  bool display = false;
};

// The grid of places that have no drawing; grid snapping records start from it.
extern oGrid DefaultGrid;

// The grids new drawings start with: boards 50 mil with a 5 mil alternate step,
// schematics and libraries 0.1 inch with 0.01 inch.
oGrid MakeBoardDefaultGrid();
oGrid MakeSchematicDefaultGrid();
