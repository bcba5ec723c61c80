// Grid snapping of a drawing: the main and alternate grid in internal units, the
// switch that turns snapping off for commands that place points off the grid, the
// capture point that wins over the grid near it, and the grid-dependent coordinate
// texts.
#pragma once

#include <QString>

#include <cstdint>

class oGrid;

// Keyboard modifier bits of a mouse event. Only Alt changes snapping.
enum : int {
  kmShift = 0x02000000,
  kmControl = 0x04000000,
  kmAlt = 0x08000000,
};

// The capture point's x while there is none.
constexpr int32_t NoCapturePoint = 2147483647;

// Distance in internal units within which a capture point always wins. The option
// loader keeps it equal to Option.SnapLength.
extern int32_t SnapLengthOption;

class cGridSnap
{
public:
  struct cBlock {
    double step = 0;            // internal units
    int32_t precision = 0;      // decimals shown in the display unit
    uint8_t distanceUnit = 0;   // unit in which the step was given
    uint8_t displayUnit = 0;    // unit of coordinate texts
  };

  cGridSnap() { Init(); }

  // From DefaultGrid, no capture point, snapping on.
  void Init();
  void Set(int distanceUnit, int displayUnit, double distance, int altDistanceUnit,
           int altDisplayUnit, double altDistance);
  void SetFromGrid(const oGrid& grid);
  // Steps go back in their distance units; the grid keeps its multiple.
  void WriteToGrid(oGrid& grid) const;
  // The precision stays as it was.
  void SetDisplayUnit(int unit);
  // A step with its unit as typed to the BOARD command ("0.5mm", "10mil"). The record
  // starts from DefaultGrid; false for a text without a positive number and a unit.
  bool ParseStep(const QString& text);

  void Enable() { ++enableCount; }
  void Disable();
  bool IsEnabled() const { return enableCount > 0; }

  void SetCapturePoint(int32_t x, int32_t y, bool always);
  void ClearCapturePoint() { captureX = NoCapturePoint; }
  bool HasCapturePoint() const { return captureX != NoCapturePoint; }

  const cBlock& GetBlock(int modifiers) const { return (modifiers & kmAlt) ? alternate : main; }
  double GetStep(int modifiers) const { return GetBlock(modifiers).step; }
  int GetDisplayUnit() const { return main.displayUnit; }
  int GetPrecision() const { return main.precision; }
  int GetEnableCount() const { return enableCount; }
  // The name of the main display unit: "mic", "mm", "mil" or "inch".
  const char* GetUnitName() const;

  int32_t SnapCoordinate(int32_t value, int modifiers) const;
  // The nearest grid value whether snapping is on or not: where the grid lies.
  int32_t GridCoordinate(int32_t value, int modifiers) const;
  void SnapPoint(int32_t& x, int32_t& y, int modifiers) const;
  // To the nearest main grid line above (direction > 0) or below the value.
  int32_t SnapTowards(int32_t value, int direction) const;

  // A length in the main display unit; InvalidLength for a text that is no length.
  int ParseLength(const QString& text) const;
  int ParseLength(const char* text) const;

  // The value in the main display unit with its zeros stripped, without a unit name.
  QString FormatUnitValue(int32_t value) const;
  QString FormatUnitValue(double value) const;
  // The same to the unit's shown decimals (UnitShownDecimals): for reading, not for a
  // text that is parsed again.
  QString FormatShownUnitValue(int32_t value) const;
  // "(1.27 2.54)", with the modifier letters A, C and S after the parenthesis.
  QString FormatPoint(int32_t x, int32_t y, int modifiers) const;
  // "0.05 inch".
  QString FormatStep(int modifiers) const;
  // "50 mil (100 200)".
  QString FormatPosition(int32_t x, int32_t y, int modifiers) const;
  // "(R dx dy) (P distance angle°)" relative to the mark.
  QString FormatPolar(int32_t x, int32_t y, int32_t markX, int32_t markY, int modifiers) const;

private:
  static void SetBlock(cBlock& block, int distanceUnit, int displayUnit, double distance);

  cBlock main;
  cBlock alternate;
  int32_t enableCount = 1;
  int32_t captureX = NoCapturePoint;
  int32_t captureY = 0;
  bool captureAlways = false;
};
