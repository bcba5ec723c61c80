// The attribute texts of the converter's XML output: lengths of older drawings in
// decimal millimetres, numbers, flags, words from the format's value tables, rotations
// and escaped, repaired names. Each formatter answers one attribute as it goes into
// the text: a blank, the name, "=" and the quoted value.
#pragma once

#include <QString>

#include <cstdint>
#include <map>

namespace Update60Functions {

// The words an enumerated record value stands for, by index.
struct tValueWords {
  const char* table;
  const char* const* words;
  int count;
};

extern const tValueWords LineStyleWords;
extern const tValueWords CapWords;
extern const tValueWords FontWords;
extern const tValueWords PourWords;
extern const tValueWords DisplayWords;
extern const tValueWords PinVisibleWords;
extern const tValueWords PinLengthWords;
extern const tValueWords AddLevelWords;
extern const tValueWords PinDirectionWords;
extern const tValueWords PinFunctionWords;
extern const tValueWords PadShapeWords;
// The grid's units and display styles.
extern const tValueWords GridUnitWords;
extern const tValueWords GridStyleWords;

// A length in 0.1 micrometres as millimetres, trailing zeros of the fraction dropped.
// An attribute too long for the format's 100-byte text gives "OVERFLOW in m2s()".
QString m2s(const char* name, std::int32_t value);
QString IntAttribute(const char* name, long long value);
// Six decimals, a point as separator, whatever the locale.
QString RealAttribute(const char* name, double value);
// Only the low 8 bits of the value count.
QString BoolAttribute(const char* name, unsigned value);
// The word at index. An index outside the table is never read: the value is left
// empty and the output is marked as inconsistent (ValueOutOfRange), which refuses it.
QString WordAttribute(const char* name, const tValueWords& words, int index);
QString RotationAttribute(const char* name, std::uint16_t rotation);
// Escaped for an attribute value; characters XML cannot carry become "_" and the text
// is listed in ReplacedNames.
QString TextAttribute(const char* name, const QString& text);
// As TextAttribute, with blanks and no-break spaces turned into "_" as well.
QString NameAttribute(const char* name, const QString& text);
// An unnamed gate is "G$$1".
QString GateNameAttribute(const char* name, const QString& text);

// The angle of a rotation word in degrees, rounded to tenths.
double RotationAngle(std::uint16_t rotation);
// "S" for spin, "M" for mirror, then "R" and the angle without trailing zeros.
QString RotationText(std::uint16_t rotation);
// First and last layer of a range byte as "1-16".
QString LayerRangeText(std::uint8_t range);
// The text between a start and an end tag: escaped, each backslash-n a line break.
QString ContentText(const QString& text);

// Name as read -> text written in its place, for the report at the end of a drawing.
std::map<QString, QString>& ReplacedNames();

// The first value that had no word in its table since the last reset ("table index"),
// empty while every value had one.
const QString& ValueOutOfRange();
void ResetValueOutOfRange();

} // namespace Update60Functions
