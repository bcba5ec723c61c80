// Internal length unit, the four user units and the text forms of lengths.
//
// Every length of the design database is a signed 32-bit count of 1/320000 mm. All
// four user units are whole multiples of it, so values on a 1-micrometre or
// 0.1-mil raster convert exactly.
#pragma once

#include <QByteArray>
#include <QString>
#include <climits>

// Unit codes as stored in grids, dialogs and parameter lists.
enum : int {
  unitMic = 0,
  unitMm = 1,
  unitMil = 2,
  unitInch = 3,
  unitCount = 4,
};

// What ParseLengthWithUnit returns for a text that is no length; no valid length
// takes this value.
constexpr int InvalidLength = INT_MIN;

constexpr int InternalPerMic = 320;
constexpr int InternalPerMm = 320000;
constexpr int InternalPerMil = 8128;
constexpr int InternalPerInch = 8128000;

// Lower-case unit names by code, ended by a null entry so that the keyword table
// look-ups can walk it. Written to and read from design files exactly like this.
extern const char* const UnitNames[unitCount + 1];
// Internal units per unit, by code.
extern const double UnitFactors[unitCount];
// Decimals at which one internal unit is still visible in the unit: the default
// display precision of values in that unit.
extern const int UnitDecimals[unitCount];
// Decimals a length is shown with where it is read rather than typed back, as in the
// lists of the parameter bar: about a tenth of a micron in every unit.
extern const int UnitShownDecimals[unitCount];

double InternalToUnit(int value, int unit);
double InternalToUnit(double value, int unit);
// Not rounded.
double UnitToInternal(double value, int unit);
const char* GetUnitName(int unit);

// Factor of the unit a text names: an exact name (ignoring case) or a prefix of
// exactly one name. Empty text: the default unit's factor; a prefix of several
// names: 0.0; no unit: -1.0.
double GetUnitFactor(const QByteArray& unitText, int defaultUnit);
// The run of letters at the end of the text (empty when it ends otherwise).
QString GetUnitSuffix(const QString& text);

// A number with an optional unit suffix (no suffix: the default unit), in internal
// units rounded half away from zero; InvalidLength for a bad number, an unknown or
// ambiguous unit, or a result outside 32 bits (also NaN and infinities).
int ParseLengthWithUnit(const QString& text, int defaultUnit);
// A null byte string counts as empty.
int ParseLengthWithUnit(const char* text, int defaultUnit);

// The length in mm or in mil (inch with inchFlag), whichever needs fewer decimals
// (at most 10, at least minDecimals); ties go to the imperial unit.
QString FormatLengthAuto(int value, int minDecimals = 0, bool inchFlag = false);
// In the user's preferred unit (puAutomatic, puImperial, puMetric).
QString FormatLength(int value, bool inchFlag = false);
// In the given unit with as many decimals as needed, at most 6.
QString FormatLengthInUnit(int value, int unit);
// "W x H unit" at a fixed precision per unit, trailing fraction zeros removed.
QString FormatSize(int width, int height, int unit);
// Removes the zeros at the end of the fraction, and the point when nothing is left
// after it; a text without a point is returned unchanged.
QString StripFractionZeros(const QString& number);

// How FormatLength shows lengths: the setting Interface.PreferredUnit.
enum : int {
  puAutomatic = 0,
  puImperial = 1,
  puMetric = 2,
};

// Length format of the legacy output devices.
enum : int {
  camUnitMm = 0,
  camUnitInch = 1,
  camUnitAuto = 2,
};
// Sets the mode from "MM", "INCH" or "AUTO" (any case); false and no change otherwise.
bool SetCamLengthUnit(const QString& mode);
void SetCamLengthDecimals(int decimals);
int GetCamLengthUnit();
int GetCamLengthDecimals();
// Automatic, 4 decimals.
void ResetCamLengthFormat();
QString FormatCamLength(int value, int minDecimals);
