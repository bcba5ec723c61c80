/*
 * Keeps the drawing parameters that commands and the parameter bar work with, and turns typed text
 * into them. Lengths live in lists ordered by latest use, so the entry in front is the current
 * value, while options chosen by word are stored as positions in keyword tables. SetParameter
 * picks a setter by option code, and the setter checks the text before it stores a value and asks
 * the active window to refresh. The lists point at the grid of the settings block that owns them,
 * so copying a block has to rebind them. Bend styles are stepped through in groups that depend on
 * the chosen scheme.
 */
#include "settings.h"

#include "Document/DocumentSelection.h"
#include "checks/designrules.h"
#include "geometry/geomutils.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/objecttypes.h"
#include "texttools.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

// ---------------------------------------------------------------------------------
// Preset values of the length lists

namespace SettingsPresets {

// Converts millimetres to the internal length unit, 320000 to the millimetre, so Mm(0.1524) is
// 48768. Adding 0.5 before the cut to int rounds to the nearest unit; a product landing just under
// a whole number would otherwise lose one. This holds for values from zero up; the -1 end marks do
// not pass through here.
constexpr int Mm(double millimetres)
{
  return int(millimetres * 320000.0 + 0.5);
}

// Reset adds the presets from left to right and each one goes to the front, so the last one before
// the -1 ends up ahead of the others, behind only the default. The -1 is required, because Reset
// has no other way to find the end.
const int WireWidths[] = {Mm(0.0762), Mm(0.1016), Mm(0.127), Mm(0.15),   Mm(0.1524), Mm(0.2),
                          Mm(0.2032), Mm(0.254),  Mm(0.3048), Mm(0.4064), Mm(0.508),  Mm(0.6096),
                          Mm(0.8128), Mm(1.016),  Mm(1.27),  Mm(2.54),   -1};
// The leading 0 is the automatic size in the pad and via lists. polygonIsolate uses the pad table
// too but has no automatic text, so there it is a plain zero.
const int PadDiameters[] = {0,          Mm(0.254),  Mm(0.3048), Mm(0.4064), Mm(0.6096), Mm(0.8128),
                            Mm(1.016),  Mm(1.27),   Mm(1.4224), Mm(1.6764), Mm(1.778),  Mm(1.9304),
                            Mm(2.1844), Mm(2.54),   Mm(3.81),   Mm(6.4516), -1};
const int Drills[] = {Mm(0.2),  Mm(0.25), Mm(0.3),  Mm(0.35), Mm(0.4),  Mm(0.45),
                      Mm(0.5),  Mm(0.55), Mm(0.6),  Mm(0.65), Mm(0.7),  Mm(0.75),
                      Mm(0.8),  Mm(0.85), Mm(0.9),  Mm(1.0),  -1};
const int ViaDiameters[] = {Mm(0.5),  Mm(0.55), Mm(0.6),  Mm(0.65), Mm(0.7),  Mm(0.75),
                            Mm(0.8),  Mm(0.85), Mm(0.9),  Mm(0.95), Mm(1.0),  Mm(1.05),
                            Mm(1.1),  Mm(1.15), Mm(1.2),  Mm(1.3),  -1};
// Shared by textSize and polygonSpacing, whose minimum is 1. A 0 in this table would be refused by
// Add with an error message each time one of these lists is built.
const int TextSizes[] = {Mm(0.254),  Mm(0.3048), Mm(0.4064), Mm(0.6096), Mm(0.8128), Mm(1.016),
                         Mm(1.27),   Mm(1.4224), Mm(1.6764), Mm(1.778),  Mm(1.9304), Mm(2.1844),
                         Mm(2.54),   Mm(3.81),   Mm(5.08),   Mm(6.4516), -1};
const int MiterRadii[] = {Mm(0.254), Mm(0.3175), Mm(0.635), Mm(1.27), Mm(2.54), Mm(1),
                          Mm(2),     Mm(2.5),    Mm(5),     Mm(7.5),  Mm(10),   -1};
const int RouteRadii[] = {Mm(2.54), -1};
// Shared by the dimension line width, where 0 is an ordinary value, and the extension line width,
// where 0 reads as auto.
const int DimensionWidths[] = {0, Mm(0.127), Mm(0.254), Mm(0.1), Mm(0.13), Mm(0.26), -1};
const int ExtensionDistances[] = {0, Mm(1.27), Mm(2.54), Mm(1), Mm(2), Mm(3), -1};
// Read two at a time, so the first pair is 0.254 x 0.1524 mm. Values must be added in pairs, or
// all later pairs shift by one.
const int SmdSizes[] = {Mm(0.254),  Mm(0.1524), Mm(0.3048), Mm(0.1524), Mm(0.4064), Mm(0.2032),
                        Mm(0.6096), Mm(0.3048), Mm(0.8128), Mm(0.4064), Mm(1.016),  Mm(0.508),
                        Mm(1.27),   Mm(0.6604), Mm(1.4224), Mm(0.7112), Mm(1.6764), Mm(0.8128),
                        Mm(1.778),  Mm(0.9144), Mm(1.9304), Mm(0.9652), Mm(2.1844), Mm(1.0668),
                        Mm(2.54),   Mm(1.27),   Mm(3.81),   Mm(1.9304), Mm(5.08),   Mm(2.54),
                        Mm(6.4516), Mm(3.2512), -1,         -1};

// 200 mm in internal units; MaxRadius is 2000 mm. Both stay well inside the range of int.
constexpr int MaxLength = 64000000;
constexpr int MaxRadius = 640000000;

}  // namespace SettingsPresets

// ---------------------------------------------------------------------------------
// Parameter lists

namespace SettingsLists {

// Moves entries [0, end) one place back and puts value in front.
void ShiftIn(int* values, int end, int value)
{
  // Runs from the back so that each value is read before it is overwritten. The entry at end is
  // lost: for the callers it is the old place of the same value, a free slot or the entry to drop.
  // With 5 7 9, end 2 and value 9 the result is 9 5 7.
  for (int i = end; i > 0; --i)
    values[i] = values[i - 1];
  values[0] = value;
}

QString RangeMessage(const char* name, const QString& text, const cGridSnap& grid, int minimum,
                     int maximum)
{
  // All the pieces go into one arg call, so a per-cent sign with a digit in the typed text is not
  // taken for another placeholder.
  return TR("Invalid %1: '%2'\n\n(valid range is %3..%4%5)")
    .arg(TR(name), text, grid.FormatUnitValue(minimum), grid.FormatUnitValue(maximum),
         QLatin1String(grid.GetUnitName()));
}

}  // namespace SettingsLists

// presets may be null, otherwise it must end with a negative value. autoText, when given, is the
// word shown and accepted for 0, so it needs a minimum of 0 to be of use. Both are kept as
// pointers and must outlive the list.
cParameterList::cParameterList(const cGridSnap* grid, const char* name, int minimum, int maximum,
                               int defaultValue, const int* presets, const char* autoText)
    : grid(grid),
      name(name),
      autoText(autoText),
      minimum(minimum),
      maximum(maximum),
      presets(presets),
      defaultValue(defaultValue)
{
  Reset(false);
}

// Rebuilds the list from the presets and drops whatever was entered since. The default goes in
// last and so becomes the current value. If it is a preset too, as 41600 (0.13 mm) is for the
// dimension line width, it moves to the front instead of standing twice.
void cParameterList::Reset(bool notify)
{
  count = 0;
  for (const int* preset = presets; preset && *preset >= 0; ++preset)
    Add(*preset, false);
  Add(defaultValue, false);
  // Keeps the list from being empty when neither a preset nor the default lies in the range.
  if (count == 0)
    Add(minimum, false);
  if (notify)
    UpdateActiveWindow(ParameterDisplayAspect);
}

// The automatic word replaces only the value 0 and is the same in both text forms; shown chooses
// between the two forms the grid offers for all other values.
QString cParameterList::FormatValue(int value, bool shown) const
{
  if (value == 0 && autoText)
    return QLatin1String(autoText);
  return shown ? grid->FormatShownUnitValue(value) : grid->FormatUnitValue(value);
}

// Makes value the current one by putting it in front. A value outside the range shows an error and
// leaves the list as it was. A value already listed is moved, so none stands twice, and a full
// list gives up an old entry for a new one.
bool cParameterList::Add(int value, bool notify)
{
  if (value < minimum || value > maximum) {
    ShowError(TR("Invalid %1: '%2'").arg(TR(name), grid->FormatUnitValue(value)));
    return false;
  }
  if (notify)
    UpdateActiveWindow(ParameterDisplayAspect);
  const int* found = std::find(values, values + count, value);
  if (found != values + count) {
    SettingsLists::ShiftIn(values, int(found - values), value);
  } else if (count < MaxValues) {
    // The shift fills values[count], the first free slot, and count grows with it. The test above
    // keeps that slot inside the array.
    SettingsLists::ShiftIn(values, count, value);
    ++count;
  } else if (values[MaxValues - 1] == 0) {
    // A full list keeps its automatic entry last.
    SettingsLists::ShiftIn(values, MaxValues - 2, value);
  } else {
    SettingsLists::ShiftIn(values, MaxValues - 1, value);
  }
  return true;
}

// Reads a typed length or, where the list has one, the automatic word. With out given, the value
// is only handed over and the list stays unchanged, which lets a caller check several words before
// it takes any. Otherwise the value goes through Add and becomes current. A refusal shows the
// valid range in the grid's unit and touches neither out nor the list.
bool cParameterList::Parse(const QString& text, bool notify, int* out)
{
  int value = InvalidLength;
  if (IsNumericText(text))
    value = grid->ParseLength(text);
  else if (autoText && text.compare(QLatin1String(autoText), Qt::CaseInsensitive) == 0)
    value = 0;
  // The range is tested here although Add tests it too: the caller of out needs a checked value,
  // and the message below names the limits, which the one in Add does not.
  if (value != InvalidLength && value >= minimum && value <= maximum) {
    if (out) {
      *out = value;
      return true;
    }
    return Add(value, notify);
  }
  ShowError(SettingsLists::RangeMessage(name, text, *grid, minimum, maximum));
  return false;
}

// Returns an ascending copy, since the list itself is in order of use. extra adds a value for
// display that need not be in the list. If it is there already, unique removes the double, which
// works only because equal values are neighbours after the sort.
QVector<int> cParameterList::SortedValues(const int* extra) const
{
  QVector<int> sorted(values, values + count);
  if (extra)
    sorted.append(*extra);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

QStringList cParameterList::GetShownTexts(const int* extra) const
{
  QStringList texts;
  for (int value : SortedValues(extra))
    texts.append(FormatValue(value, true));
  return texts;
}

// currentIndex receives the place of extra or, without it, of the current value among the sorted
// texts. A list holding 5 9 2, with 5 in front, gives the texts for 2 5 9 and index 1. An empty
// list gives index 0, not -1.
QStringList cParameterList::GetTexts(int* currentIndex, const int* extra) const
{
  const QVector<int> sorted = SortedValues(extra);
  QStringList texts;
  for (int value : sorted)
    texts.append(FormatValue(value));
  if (currentIndex) {
    const int wanted = extra ? *extra : count > 0 ? values[0] : 0;
    const int index = (extra || count > 0) ? sorted.indexOf(wanted) : -1;
    *currentIndex = std::max(index, 0);
  }
  return texts;
}

// Takes over the values and their order but not the range, presets or grid, so the target goes on
// formatting with its own grid. The values are not checked against the target's range, so both
// lists are expected to have the same one.
void cParameterList::CopyFrom(const cParameterList& other)
{
  count = other.count;
  std::copy(other.values, other.values + MaxValues, values);
}

// Index 0 is the current value, and a negative index counts as 0. Past the end the result is -1,
// which no list of a settings block can hold, as their minimum is 0 or 1.
int GetParameterListValue(const cParameterList& list, int index)
{
  index = std::max(index, 0);
  return index < list.count ? list.values[index] : -1;
}

// One range holds for both members of a pair, and the presets are read two ints at a time until a
// pair has a negative member.
cParameterPairList::cParameterPairList(const cGridSnap* grid, const char* name, int minimum,
                                       int maximum, int defaultX, int defaultY,
                                       const int* presets)
    : grid(grid),
      name(name),
      minimum(minimum),
      maximum(maximum),
      presets(presets),
      defaultX(defaultX),
      defaultY(defaultY)
{
  Reset(false);
}

void cParameterPairList::Reset(bool notify)
{
  count = 0;
  for (const int* preset = presets; preset && preset[0] >= 0 && preset[1] >= 0; preset += 2)
    Add(preset[0], preset[1], false);
  Add(defaultX, defaultY, false);
  if (count == 0)
    Add(minimum, minimum, false);
  if (notify)
    UpdateActiveWindow(ParameterDisplayAspect);
}

// A pair counts as already listed only when both members agree, so 1 x 2 and 2 x 1 are two
// entries. Unlike the single list, a full one simply drops its last pair, as there is no automatic
// entry to keep. If both members are out of range, the message names x.
bool cParameterPairList::Add(int x, int y, bool notify)
{
  if (!InRange(x) || !InRange(y)) {
    const int offending = InRange(x) ? y : x;
    ShowError(TR("Invalid %1: '%2'").arg(TR(name), grid->FormatUnitValue(offending)));
    return false;
  }
  if (notify)
    UpdateActiveWindow(ParameterDisplayAspect);
  // end is the slot to be overwritten: the place of the same pair, else the first free slot, else
  // the last one.
  int end = count;
  for (int i = 0; i < count; ++i) {
    if (xValues[i] == x && yValues[i] == y) {
      end = i;
      break;
    }
  }
  // With room left, count grows while end stays at the old count: with 3 pairs, slot 3 is filled
  // and count becomes 4.
  if (end == count) {
    if (count < MaxValues)
      ++count;
    else
      end = MaxValues - 1;
  }
  // Both arrays must be shifted with the same end, because only the shared index holds a pair
  // together.
  SettingsLists::ShiftIn(xValues, end, x);
  SettingsLists::ShiftIn(yValues, end, y);
  return true;
}

// The text must break into exactly two lengths at spaces or an x, so "1.27x0.6" and "1.27 x 0.6"
// read alike and a single number is refused. Both members must be good before either is used.
// outPair, when given, needs room for two ints and receives the pair in place of the list.
bool cParameterPairList::Parse(const QString& text, bool notify, int* outPair)
{
  static const QRegularExpression separators(QStringLiteral("[ xX]+"));
  const QStringList pieces =
    QString::fromLatin1(text.toLatin1()).split(separators, Qt::SkipEmptyParts);
  int pair[2] = {InvalidLength, InvalidLength};
  bool valid = pieces.size() == 2;
  // Testing valid in the loop condition stops at the first bad piece and also keeps at(i) from
  // being called when there are fewer than two pieces.
  for (int i = 0; valid && i < 2; ++i) {
    valid = IsNumericText(pieces.at(i));
    if (valid)
      pair[i] = grid->ParseLength(pieces.at(i).toLatin1().constData());
    valid = valid && pair[i] != InvalidLength && InRange(pair[i]);
  }
  if (valid) {
    if (outPair) {
      outPair[0] = pair[0];
      outPair[1] = pair[1];
      return true;
    }
    return Add(pair[0], pair[1], notify);
  }
  ShowError(SettingsLists::RangeMessage(name, text, *grid, minimum, maximum));
  return false;
}

// Sorts by the first member and then by the second, which is how QPair compares. As in the single
// list, the sort is what lets unique find the double that extraPair may bring in.
QVector<QPair<int, int>> cParameterPairList::SortedPairs(const int* extraPair) const
{
  QVector<QPair<int, int>> sorted;
  for (int i = 0; i < count; ++i)
    sorted.append(qMakePair(xValues[i], yValues[i]));
  if (extraPair)
    sorted.append(qMakePair(extraPair[0], extraPair[1]));
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

QStringList cParameterPairList::GetShownTexts(const int* extraPair) const
{
  QStringList texts;
  for (const QPair<int, int>& pair : SortedPairs(extraPair))
    texts.append(grid->FormatShownUnitValue(pair.first) + QStringLiteral(" x ") +
                 grid->FormatShownUnitValue(pair.second));
  return texts;
}

QStringList cParameterPairList::GetTexts(int* currentIndex, const int* extraPair) const
{
  const QVector<QPair<int, int>> sorted = SortedPairs(extraPair);
  QStringList texts;
  for (const QPair<int, int>& pair : sorted)
    texts.append(grid->FormatUnitValue(pair.first) + QStringLiteral(" x ") +
                 grid->FormatUnitValue(pair.second));
  if (currentIndex) {
    int index = -1;
    if (extraPair)
      index = sorted.indexOf(qMakePair(extraPair[0], extraPair[1]));
    else if (count > 0)
      index = sorted.indexOf(qMakePair(xValues[0], yValues[0]));
    *currentIndex = std::max(index, 0);
  }
  return texts;
}

void cParameterPairList::CopyFrom(const cParameterPairList& other)
{
  count = other.count;
  std::copy(other.xValues, other.xValues + MaxValues, xValues);
  std::copy(other.yValues, other.yValues + MaxValues, yValues);
}

// Follows the index rules of GetParameterListValue. The first and second member belong to one pair
// when both are read with the same index.
int GetParameterPairFirst(const cParameterPairList& list, int index)
{
  index = std::max(index, 0);
  return index < list.count ? list.xValues[index] : -1;
}

int GetParameterPairSecond(const cParameterPairList& list, int index)
{
  index = std::max(index, 0);
  return index < list.count ? list.yValues[index] : -1;
}

// ---------------------------------------------------------------------------------
// Keyword tables

const char* const WireStyleWords[] = {"continuous", "longdash", "shortdash", "dashdot", nullptr};
// In these tables the position of a word is the value that gets stored, so a new word belongs at
// the end and reordering changes the meaning of stored settings. The closing nullptr marks the end
// for the search functions.
const char* const WireCapWords[] = {"flat", "round", nullptr};
const char* const ArcDirectionWords[] = {"cw", "ccw", nullptr};
const char* const PolygonPourWords[] = {"solid", "hatch", "cutout", nullptr};
const char* const TextFontWords[] = {"vector", "proportional", "fixed", nullptr};
// SetPinDirection relies on "io" being at position 3.
const char* const PinDirectionWords[] = {"nc",  "in",  "out", "io",  "oc",
                                         "pwr", "pas", "hiz", "sup", nullptr};
const char* const PinFunctionWords[] = {"none", "dot", "clk", "dotclk", nullptr};
const char* const PinLengthWords[] = {"point", "short", "middle", "long", nullptr};
const char* const PinVisibleWords[] = {"off", "pad", "pin", "both", nullptr};
const char* const AddLevelWords[] = {"must", "can", "next", "request", "always", nullptr};
const char* const AttributeDisplayWords[] = {"off", "value", "name", "both", nullptr};
const char* const DimensionTypeWords[] = {"parallel", "horizontal", "vertical", "radius",
                                          "diameter", "angle",      "leader",   nullptr};
const char* const ReplaceModeWords[] = {"Names", "Coords", nullptr};
// Each position picks an entry of the bits table in SetFrameBorder, so the two must keep the same
// order.
const char* const FrameBorderWords[] = {"None", "Bottom", "Right", "Top", "Left", "All", nullptr};
// SetTextAlign has a case for each of these positions.
const char* const TextAlignWords[] = {"center", "left", "right", "top", "bottom", nullptr};
// SetPadOption switches on these positions and quotes entries 1 and 3 in its messages.
const char* const PadOptionWords[] = {"NoThermals", "NoCream", "NoStop", "First", nullptr};

// ---------------------------------------------------------------------------------
// Bend styles

namespace SettingsBends {

using Group = QVector<int>;
using Scheme = QVector<Group>;

// A scheme is a cycle of groups. A group holds styles that can be swapped for one another, and its
// first style stands for the group. In scheme 0 the styles 5 and 6 form two groups that differ
// only in which comes first, so each has a table entry of its own. A scheme number out of range is
// clamped, so the reference is valid for any input.
const Scheme& GetScheme(int scheme)
{
  static const Scheme schemes[BendSchemeCount] = {
    {{0, 4}, {1, 3}, {2}, {5, 6}, {6, 5}, {7}},
    {{0, 4}, {1, 3}, {2}, {8}, {9}, {7}},
    {{0, 4}, {1, 3}, {8}, {9}, {7}},
  };
  return schemes[std::clamp(scheme, 0, BendSchemeCount - 1)];
}

}  // namespace SettingsBends

// An unknown scheme number contains no style here, whereas GetScheme would clamp it to the nearest
// scheme.
bool IsBendStyleInScheme(int scheme, int style)
{
  if (scheme < 0 || scheme >= BendSchemeCount)
    return false;
  for (const SettingsBends::Group& group : SettingsBends::GetScheme(scheme))
    if (group.contains(style))
      return true;
  return false;
}

// Each entry is named after the first style of its group, so scheme 0 gives WireBend0, 1, 2, 5, 6
// and 7. Two groups starting with the same style would share a name.
cWireBendTable GetWireBendTable(int scheme)
{
  cWireBendTable table;
  for (const SettingsBends::Group& group : SettingsBends::GetScheme(scheme))
    table.append({QStringLiteral("WireBend%1").arg(group.first()), group});
  return table;
}

// The board bit is tested first, and a mode with neither of the two bits, 0 included, gets "Lbr.".
QString GetSettingsKeyPrefix(int mode)
{
  if (mode & emBoard)
    return QStringLiteral("Brd.");
  if (mode & emSchematic)
    return QStringLiteral("Sch.");
  return QStringLiteral("Lbr.");
}

// ---------------------------------------------------------------------------------
// The settings block

namespace SettingsCache {
// Marks an xref cache entry that holds no result yet. A computed value equal to it could not be
// told from an empty entry.
constexpr int NotComputed = 1280000000;
}

// Every list gets the address of this block's own grid. The defaults are in internal units: 48768
// is 0.1524 mm, 192000 is 0.6 mm, 112000 is 0.35 mm, 568960 is 1.778 mm and 812800 is 2.54 mm. A
// minimum of 1 rules out zero for drills, the text size and the polygon spacing, while "auto" is
// given only to lists that allow 0.
cDrawingSettingsValues::cDrawingSettingsValues(int mode)
    : mode(mode),
      wireWidth(&grid, "wire width", 0, SettingsPresets::MaxLength, 48768,
                SettingsPresets::WireWidths),
      padDiameter(&grid, "pad diameter", 0, SettingsPresets::MaxLength, 0,
                  SettingsPresets::PadDiameters, "auto"),
      padDrill(&grid, "pad drill", 1, SettingsPresets::MaxLength, 192000, SettingsPresets::Drills),
      viaDiameter(&grid, "via diameter", 0, SettingsPresets::MaxLength, 0,
                  SettingsPresets::ViaDiameters, "auto"),
      viaDrill(&grid, "via drill", 1, SettingsPresets::MaxLength, 112000, SettingsPresets::Drills),
      holeDrill(&grid, "hole drill", 1, SettingsPresets::MaxLength, 112000, SettingsPresets::Drills),
      smdSize(&grid, "smd size", 0, SettingsPresets::MaxLength, 406400, 203200,
              SettingsPresets::SmdSizes),
      textSize(&grid, "text size", 1, SettingsPresets::MaxLength, 568960,
               SettingsPresets::TextSizes),
      polygonSpacing(&grid, "polygon spacing", 1, SettingsPresets::MaxLength, 406400,
                     SettingsPresets::TextSizes),
      polygonIsolate(&grid, "polygon isolate", 0, SettingsPresets::MaxLength, 0,
                     SettingsPresets::PadDiameters),
      miterRadius(&grid, "miter radius", 0, SettingsPresets::MaxRadius, 0,
                  SettingsPresets::MiterRadii),
      routeRadius(&grid, "route radius", 0, SettingsPresets::MaxRadius, 812800,
                  SettingsPresets::RouteRadii),
      dimensionLineWidth(&grid, "dimension line width", 0, SettingsPresets::MaxLength, 41600,
                         SettingsPresets::DimensionWidths),
      extensionLineWidth(&grid, "dimension extension line width", 0, SettingsPresets::MaxLength,
                         0, SettingsPresets::DimensionWidths, "auto"),
      extensionLineLength(&grid, "dimension extension line length", 0,
                          SettingsPresets::MaxLength, 0, SettingsPresets::ExtensionDistances,
                          "auto"),
      extensionLineOffset(&grid, "dimension extension line offset", 0,
                          SettingsPresets::MaxLength, 0, SettingsPresets::ExtensionDistances,
                          "auto")
{
  InitViaSpanTable(viaSpans);
}

cDrawingSettings::cDrawingSettings(int mode) : cDrawingSettingsValues(mode)
{
  ClearCaches();
  // One bit per bend style, with 0 meaning no limit. 31 sets bits 0 to 4 and so allows the styles
  // 0 to 4 in a schematic.
  allowedBends = (mode & emSchematic) ? 31 : 0;
  // Outside a board the rank is 0, which SetPolygonRank, with its range of 1 to 6, cannot set.
  polygonRank = (mode & emBoard) ? 1 : 0;
  ResetPadFlags(false);
  // The default types depend on mode, which the base constructor has set by now.
  selectionFilter =
    QSharedPointer<cSelectionFilter>::create(GetDefaultSelectionTypes(), AllLayers);
}

cDrawingSettings::cDrawingSettings(const cDrawingSettings& other) : cDrawingSettingsValues(other)
{
  // The copied lists still point at the grid of other. Without this step they would read and write
  // lengths in its unit, and the pointers would dangle once other is gone.
  BindListsToGrid();
}

cDrawingSettings& cDrawingSettings::operator=(const cDrawingSettings& other)
{
  cDrawingSettingsValues::operator=(other);
  BindListsToGrid();
  return *this;
}

// Has to name every list of the block, since one left out keeps the grid of the copied block.
// smdSize stands apart because it is a pair list and does not fit into the loop over
// cParameterList pointers.
void cDrawingSettings::BindListsToGrid()
{
  for (cParameterList* list :
       {&wireWidth, &padDiameter, &padDrill, &viaDiameter, &viaDrill, &holeDrill, &textSize,
        &polygonSpacing, &polygonIsolate, &miterRadius, &routeRadius, &dimensionLineWidth,
        &extensionLineWidth, &extensionLineLength, &extensionLineOffset})
    list->SetGrid(&grid);
  smdSize.SetGrid(&grid);
}

// The mode's defaults are applied only on the first change away from 0. Later changes keep the
// allowed bends and the rank as they are, so values set in the meantime are not lost.
void cDrawingSettings::SetMode(int newMode)
{
  const int previous = mode;
  mode = newMode;
  if (previous != 0)
    return;
  allowedBends = (mode & emSchematic) ? 31 : 0;
  polygonRank = (mode & emBoard) ? 1 : 0;
}

// The bits are tested in this order and the first match decides. BSEND closes each list, and a
// mode with none of the bits gives an empty set.
cLayerSet cDrawingSettings::GetDefaultSelectionTypes() const
{
  const int E = cLayerSet::BSEND;
  if (mode & emBoard)
    return {otAttribute, otText,  otCircle, otRectangle, otDimension, otDevice, otFrame,       otVia,
            otWire,      otSpline, otLine,  otAirwire,   otHole,      otPolygonEdge, otGroup,   E};
  if (mode & emSchematic)
    return {otAttribute, otText,  otCircle,    otRectangle, otModuleInstance, otWire,   otLabel, otLine,
            otBusWire,   otFrame, otDimension, otInstance,  otJunction,       otProbe, otPolygonEdge, otGroup, E};
  if (mode & emFootprint)
    return {otAttribute, otText, otCircle,    otFrame, otRectangle, otWire,       otLine,
            otHole,      otDimension, otPad, otSmd,   otPolygonEdge, E};
  if (mode & emSymbol)
    return {otText, otCircle, otRectangle, otLine, otDimension, otPin, otPolygonEdge, otFrame, E};
  if (mode & emDeviceSet)
    return {otGate, E};
  return cLayerSet();
}

// The default selection types without otAttribute and, in a board, also without otAirwire. Modes
// other than board and schematic get an empty set.
cLayerSet cDrawingSettings::GetGroupableTypes() const
{
  const int E = cLayerSet::BSEND;
  if (mode & emBoard)
    return {otText, otCircle, otRectangle, otDimension, otDevice, otFrame,       otVia,
            otWire, otLine,   otSpline,    otHole,      otPolygonEdge, otGroup, E};
  if (mode & emSchematic)
    return {otText,      otCircle, otRectangle, otModuleInstance, otWire,        otLabel, otLine, otBusWire,
            otFrame,     otDimension, otInstance, otJunction,     otPolygonEdge, otProbe, otGroup, E};
  return cLayerSet();
}

// For vias, stop starts off and thermals keeps its previous value.
void cDrawingSettings::ResetPadFlags(bool forVias)
{
  first = false;
  cream = true;
  if (forVias) {
    stop = false;
  } else {
    stop = true;
    thermals = true;
  }
}

void cDrawingSettings::ResetChangeFlags()
{
  first = false;
  cream = true;
  // In a board, where vias are the usual target, stop starts off and the thermals stay
  // as they were.
  if (mode == emBoard) {
    stop = false;
  } else {
    stop = true;
    thermals = true;
  }
}

// The bits mark departures from the pad defaults, so stop, cream and thermals count when they are
// off and first counts when it is on. After ResetPadFlags(false) the result is 0; with only stop
// and thermals off it is 1 + 4 = 5.
int cDrawingSettings::GetPadFlags() const
{
  return (stop ? 0 : 1) | (cream ? 0 : 2) | (thermals ? 0 : 4) | (first ? 8 : 0);
}

// viaLayers packs the lower layer into the low four bits and the upper one above them, both
// counted in: 0x41 gives 4 - 1 + 1 = 4. A reversed span such as 0x14 would give -2 and is reported
// as 0.
int cDrawingSettings::GetViaLayerCount() const
{
  const int layers = (viaLayers >> 4) - (viaLayers & 0x0F) + 1;
  return layers > 0 ? layers : 0;
}

// The lists go through CopyFrom, so they stay bound to this block's grid. Things that belong to
// the block itself, such as mode, grid and current layer, are left alone. The selection filter is
// a shared pointer, so afterwards both blocks use the same filter object.
void cDrawingSettings::CopyEditingParameters(const cDrawingSettings& other)
{
  attributeDisplay = other.attributeDisplay;
  wireBend = other.wireBend;
  allowedBends = other.allowedBends;
  wireStyle = other.wireStyle;
  wireWidth.CopyFrom(other.wireWidth);
  padDiameter.CopyFrom(other.padDiameter);
  padDrill.CopyFrom(other.padDrill);
  viaDiameter.CopyFrom(other.viaDiameter);
  viaDrill.CopyFrom(other.viaDrill);
  holeDrill.CopyFrom(other.holeDrill);
  padShape = other.padShape;
  frameColumns = other.frameColumns;
  frameRows = other.frameRows;
  frameBorder = other.frameBorder;
  xref = other.xref;
  dimensionType = other.dimensionType;
  viaShape = other.viaShape;
  smdSize.CopyFrom(other.smdSize);
  textSize.CopyFrom(other.textSize);
  polygonSpacing.CopyFrom(other.polygonSpacing);
  polygonIsolate.CopyFrom(other.polygonIsolate);
  miterRadius.CopyFrom(other.miterRadius);
  routeRadius.CopyFrom(other.routeRadius);
  polygonPour = other.polygonPour;
  polygonRank = other.polygonRank;
  thermals = other.thermals;
  polygonOrphans = other.polygonOrphans;
  populate = other.populate;
  cream = other.cream;
  stop = other.stop;
  textRatio = other.textRatio;
  lineDistance = other.lineDistance;
  textFont = other.textFont;
  textAlign = other.textAlign;
  roundness = other.roundness;
  netClass = other.netClass;
  pinDirection = other.pinDirection;
  pinFunction = other.pinFunction;
  pinLength = other.pinLength;
  pinVisible = other.pinVisible;
  swapLevel = other.swapLevel;
  wireCap = other.wireCap;
  arcDirection = other.arcDirection;
  miterSign = other.miterSign;
  addLevel = other.addLevel;
  replaceMode = other.replaceMode;
  selectionFilter = other.selectionFilter;
}

// ---- bend styles

void cDrawingSettings::SetBendScheme(int scheme)
{
  // A bad number leaves the old scheme in place. wireBend is not adapted to the new scheme here;
  // ResetBendStyle does that as a separate step.
  if (KELVO_ASSERT(scheme >= 0 && scheme < BendSchemeCount))
    bendScheme = scheme;
}

void cDrawingSettings::ResetBendStyle()
{
  wireBend = SettingsBends::GetScheme(bendScheme).first().first();
}

// A style found in several groups belongs to the first one: in scheme 0 both 5 and 6 give group 3.
// A style the scheme does not know counts as group 0, so callers can use the result as an index
// without a check.
int cDrawingSettings::GroupOfStyle(int style) const
{
  const SettingsBends::Scheme& scheme = SettingsBends::GetScheme(bendScheme);
  for (int i = 0; i < scheme.size(); ++i)
    if (scheme.at(i).contains(style))
      return i;
  return 0;
}

int cDrawingSettings::NextGroupStyle(int style) const
{
  const SettingsBends::Scheme& scheme = SettingsBends::GetScheme(bendScheme);
  const int groups = scheme.size();
  const int next = (GroupOfStyle(style) + 1) % groups;
  const int result = scheme.at(next).first();
  // Needed because a style may stand in two groups. In scheme 0, style 6 is found in group 3, and
  // the next group starts with 6 again; without the extra step the cycle would stick there instead
  // of going on to 7.
  return result != style ? result : scheme.at((next + 1) % groups).first();
}

int cDrawingSettings::PreviousGroupStyle(int style) const
{
  const SettingsBends::Scheme& scheme = SettingsBends::GetScheme(bendScheme);
  const int groups = scheme.size();
  // Adding groups first keeps the left side of % from going negative: from group 0 of 6 the result
  // is 5, the last group.
  const int previous = (GroupOfStyle(style) + groups - 1) % groups;
  const int result = scheme.at(previous).first();
  return result != style ? result : scheme.at((previous + 1) % groups).first();
}

// Gives the first other member, so in the group 0, 4 the style 4 becomes 0 and the other way
// round. A group with one member returns the style unchanged.
int cDrawingSettings::ToggleInGroup(int style) const
{
  for (int member : SettingsBends::GetScheme(bendScheme).at(GroupOfStyle(style)))
    if (member != style)
      return member;
  return style;
}

int cDrawingSettings::HighestStyle() const
{
  int highest = 0;
  for (const SettingsBends::Group& group : SettingsBends::GetScheme(bendScheme))
    for (int style : group)
      highest = std::max(highest, style);
  return highest;
}

// Either swaps the style within its group or moves to another group, backwards with Shift.
// wireBend changes only once a style is found; false means no step led to an allowed style.
bool cDrawingSettings::NextBendStyle(int modifiers)
{
  const bool control = (modifiers & kmControl) != 0;
  int style = wireBend;
  // With the legacy option off, a plain call swaps within the group and Control steps through the
  // groups; with it on, the roles are exchanged.
  if (control == CachedOptions.legacyRightClickWireBendStyle) {
    style = ToggleInGroup(style);
  } else {
    const bool backwards = (modifiers & kmShift) != 0;
    // Bounds the search, which would run forever if no reachable style were allowed. In scheme 0
    // this is 7 + 2 = 9 steps, more than its six groups.
    const int attempts = HighestStyle() + 2;
    bool found = false;
    for (int i = 0; i < attempts && !found; ++i) {
      style = backwards ? PreviousGroupStyle(style) : NextGroupStyle(style);
      // In a schematic with mask 31 and scheme 0, a step on from style 2 passes 5, 6 and 7, whose
      // bits are not set, and ends at 0.
      found = allowedBends == 0 || (allowedBends & (1 << style)) != 0;
    }
    if (!found)
      return false;
  }
  wireBend = style;
  UpdateActiveWindow(ParameterDisplayAspect);
  return true;
}

// ---- caches

int cDrawingSettings::GetXrefCacheEntry(int index) const
{
  // An index outside the cache is no error; it reads like an entry that has not been computed.
  if (index < 0 || index >= xrefCache.size())
    return SettingsCache::NotComputed;
  return xrefCache.at(index);
}

void cDrawingSettings::SetXrefCacheEntry(int index, int value)
{
  if (!KELVO_ASSERT(index >= 0))
    return;
  const int oldSize = xrefCache.size();
  if (index >= oldSize) {
    xrefCache.resize(index + 1);
    // The new slots must be marked, since resize fills them with 0, which would pass for a
    // computed value. With size 3 and index 5, the slots 3 to 5 are marked and slot 5 then gets
    // the value.
    std::fill(xrefCache.begin() + oldSize, xrefCache.end(), SettingsCache::NotComputed);
  }
  xrefCache[index] = value;
}

// The xref cache keeps its size and only loses its values, while the lookup tables are emptied.
void cDrawingSettings::ClearCaches()
{
  std::fill(xrefCache.begin(), xrefCache.end(), SettingsCache::NotComputed);
  for (QHash<QString, int>& table : lookupTables)
    table.clear();
  ClearFrameCells();
}

// The tables are keyed by object address, so an entry means something only while that object
// exists. The valid flags must fall together with the tables, or an empty table would pass for a
// filled one.
void cDrawingSettings::ClearFrameCells()
{
  for (QHash<const oAny*, uint16_t>& table : frameCells)
    table.clear();
  std::fill(std::begin(frameCellsValid), std::end(frameCellsValid), false);
}

// ---------------------------------------------------------------------------------
// Option setters

namespace SettingsOptions {

// Common ending of the setters for a value that was accepted: asks for the refresh and returns
// true, so it can stand in the return statement.
bool Taken()
{
  UpdateActiveWindow(ParameterDisplayAspect);
  return true;
}

// Stores the word's position in the table. An unknown word leaves target alone and returns false
// without a message, so the caller has to report it.
bool SetWord(const QString& text, const char* const* table, int& target)
{
  const int index = FindStringInTablePrefix(table, text);
  if (index < 0)
    return false;
  target = index;
  return Taken();
}

// Reads into a local first, so target changes only when the text was understood. Like SetWord, it
// fails without a message.
bool SetFlag(const QString& text, bool& target)
{
  bool on = false;
  if (!ParseOnOff(text, on))
    return false;
  target = on;
  return Taken();
}

// The separators become a character class, so a run of them counts as one and gives no empty
// words. They are escaped because a "-" would otherwise be able to form a range inside the
// brackets.
QStringList SplitWords(const QString& text, const QString& separators = QStringLiteral(" "))
{
  const QRegularExpression pattern(QStringLiteral("[%1]+").arg(QRegularExpression::escape(separators)));
  return text.split(pattern, Qt::SkipEmptyParts);
}

// An integer (with an optional per-cent sign) within a range, else the range message.
bool SetInteger(const QString& text, const char* suffix, int minimum, int maximum,
                const QString& message, int& target)
{
  int value = 0;
  if (ParseIntegerWithSuffix(text, value, suffix) && value >= minimum && value <= maximum) {
    target = value;
    return Taken();
  }
  ShowError(message.arg(text).arg(minimum).arg(maximum));
  return false;
}

}  // namespace SettingsOptions

using SettingsOptions::SetFlag;
using SettingsOptions::SetWord;
using SettingsOptions::Taken;

// The suffix is optional and may follow spaces, so with "%" the texts "15", "15%" and "15 %" all
// give 15. result is written only on success; an empty text, other characters or a number too
// large for int return false and leave it alone.
bool ParseIntegerWithSuffix(const QString& text, int& result, const char* suffix)
{
  QString number = text;
  if (suffix && *suffix && number.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
    number.chop(int(qstrlen(suffix)));
    while (number.endsWith(QLatin1Char(' ')))
      number.chop(1);
  }
  bool ok = false;
  const int value = number.toInt(&ok, 10);
  if (ok)
    result = value;
  return ok;
}

// Setters that go through a list's Parse show their own message on failure, unlike those built on
// SetWord and SetFlag.
bool SetWireWidth(cDrawingSettings& settings, const QString& text)
{
  return settings.wireWidth.Parse(text, true);
}

bool SetWireStyle(cDrawingSettings& settings, const QString& text)
{
  return SetWord(text, WireStyleWords, settings.wireStyle);
}

bool SetWireCap(cDrawingSettings& settings, const QString& text)
{
  return SetWord(text, WireCapWords, settings.wireCap);
}

// An empty text switches between the two directions. The full-word search is used here; a lone "c"
// begins both words.
bool SetArcDirection(cDrawingSettings& settings, const QString& text)
{
  if (text.isEmpty()) {
    settings.arcDirection = settings.arcDirection == 0 ? 1 : 0;
    return Taken();
  }
  const int index = FindStringInTable(ArcDirectionWords, text);
  if (index < 0)
    return false;
  settings.arcDirection = index;
  return Taken();
}

// The radius list starts at 0, so the minus is cut off before parsing and kept in miterSign. The
// sign is stored only after the radius was accepted, so a bad text changes neither.
bool SetMiter(cDrawingSettings& settings, const QString& text)
{
  const bool negative = text.startsWith(QLatin1Char('-'));
  if (!settings.miterRadius.Parse(negative ? text.mid(1) : text, true))
    return false;
  settings.miterSign = negative;
  return true;
}

// Sets the pad diameter and passes the accepted value on to the vias, so the text is parsed, and
// an error shown, only once. Add works without a second check of the text because both lists have
// the same range.
bool SetDiameter(cDrawingSettings& settings, const QString& text)
{
  const bool automatic = text.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0;
  if (!settings.padDiameter.Parse(automatic ? QStringLiteral("0") : text, true))
    return false;
  return settings.viaDiameter.Add(settings.padDiameter.GetCurrent(), true);
}

bool SetDrill(cDrawingSettings& settings, const QString& text)
{
  if (!settings.padDrill.Parse(text, true))
    return false;
  // The other two lists have the same range as padDrill. Both calls are made before the results
  // are joined, as && on the calls would skip the holes if the vias failed.
  const int drill = settings.padDrill.GetCurrent();
  const bool via = settings.viaDrill.Add(drill, true);
  const bool hole = settings.holeDrill.Add(drill, true);
  return via && hole;
}

bool SetShape(cDrawingSettings& settings, const QString& text, bool forVias)
{
  int shape = 0;
  if (!ParsePadShape(text, shape))
    return false;
  settings.padShape = shape;
  // Vias know no long or offset shape.
  if (shape <= 2)
    settings.viaShape = shape;
  else if (forVias)
    return false;
  return Taken();
}

bool SetSmdSize(cDrawingSettings& settings, const QString& text)
{
  return settings.smdSize.Parse(text, true);
}

// Returns false only for an unknown word. A known word for the wrong kind of pad shows its own
// message, changes nothing and still counts as handled, so the caller need not report it again.
bool SetPadOption(cDrawingSettings& settings, const QString& text, bool forSmd)
{
  switch (FindStringInTablePrefix(PadOptionWords, text)) {
  case 0:
    settings.thermals = false;
    break;
  case 1:
    if (forSmd)
      settings.cream = false;
    else
      ShowError(TR("'%1' is only valid for smds").arg(QLatin1String(PadOptionWords[1])));
    break;
  case 2:
    settings.stop = false;
    break;
  case 3:
    if (!forSmd)
      settings.first = true;
    else
      ShowError(TR("'%1' is only valid for pads").arg(QLatin1String(PadOptionWords[3])));
    break;
  default:
    return false;
  }
  return Taken();
}

bool SetThermals(cDrawingSettings& settings, const QString& text)
{
  return SetFlag(text, settings.thermals);
}

bool SetOrphans(cDrawingSettings& settings, const QString& text)
{
  return SetFlag(text, settings.polygonOrphans);
}

bool SetCream(cDrawingSettings& settings, const QString& text)
{
  return SetFlag(text, settings.cream);
}

bool SetStop(cDrawingSettings& settings, const QString& text)
{
  return SetFlag(text, settings.stop);
}

bool SetFirst(cDrawingSettings& settings, const QString& text)
{
  return SetFlag(text, settings.first);
}

bool SetPopulate(cDrawingSettings& settings, const QString& text)
{
  return SetFlag(text, settings.populate);
}

bool SetXref(cDrawingSettings& settings, const QString& text)
{
  return SetFlag(text, settings.xref);
}

// Accepts only the one word and switches stop on; it is the counterpart for vias, where
// ResetPadFlags(true) has switched it off.
bool SetViaStop(cDrawingSettings& settings, const QString& text)
{
  static const char* const stopWord[] = {"Stop", nullptr};
  if (FindStringInTablePrefix(stopWord, text) != 0)
    return false;
  settings.stop = true;
  return Taken();
}

bool SetPolygonSpacing(cDrawingSettings& settings, const QString& text)
{
  return settings.polygonSpacing.Parse(text, true);
}

bool SetPolygonIsolate(cDrawingSettings& settings, const QString& text)
{
  return settings.polygonIsolate.Parse(text, true);
}

bool SetTextSize(cDrawingSettings& settings, const QString& text)
{
  return settings.textSize.Parse(text, true);
}

bool SetPolygonPour(cDrawingSettings& settings, const QString& text)
{
  return SetWord(text, PolygonPourWords, settings.polygonPour);
}

bool SetPolygonRank(cDrawingSettings& settings, const QString& text)
{
  // Outside a board this fails without a message, whereas a bad number inside one shows the range.
  if (settings.GetMode() != emBoard)
    return false;
  return SettingsOptions::SetInteger(text, nullptr, 1, 6,
                                     TR("Invalid rank: '%1'\n\n(valid range is %2..%3)"),
                                     settings.polygonRank);
}

bool SetTextRatio(cDrawingSettings& settings, const QString& text)
{
  return SettingsOptions::SetInteger(text, "%", 0, 31,
                                     TR("Invalid text ratio: '%1'\n\n(valid range is %2..%3)"),
                                     settings.textRatio);
}

bool SetLineDistance(cDrawingSettings& settings, const QString& text)
{
  return SettingsOptions::SetInteger(text, "%", 0, 250,
                                     TR("Invalid line distance: '%1'\n\n(valid range is %2..%3)"),
                                     settings.lineDistance);
}

bool SetRoundness(cDrawingSettings& settings, const QString& text)
{
  return SettingsOptions::SetInteger(
    text, "%", 0, 100,
    TR("Invalid roundness: '%1'\n\n(valid is an integral value between %2 and %3)"),
    settings.roundness);
}

bool SetFont(cDrawingSettings& settings, const QString& text)
{
  return SetWord(text, TextFontWords, settings.textFont);
}

// Packs both directions into one code: left, center, right count 0, 1, 2 and bottom, center, top
// count 0, 3, 6. "top-left" gives 6, "center" gives 4, and a direction not named falls back to 0,
// so "left" is bottom left. A bad word leaves the setting unchanged.
bool SetTextAlign(cDrawingSettings& settings, const QString& text)
{
  int horizontal = -1;
  int vertical = -1;
  for (const QString& word : SettingsOptions::SplitWords(text, QStringLiteral(" -"))) {
    switch (FindStringInTablePrefix(TextAlignWords, word)) {
    case 0:  // center
      // center fills only the directions still open, and a later word overrides it. So "top
      // center" and "center top" both give 2 * 3 + 1 = 7.
      if (horizontal < 0)
        horizontal = 1;
      if (vertical < 0)
        vertical = 1;
      break;
    case 1:
      horizontal = 0;
      break;
    case 2:
      horizontal = 2;
      break;
    case 3:
      vertical = 2;
      break;
    case 4:
      vertical = 0;
      break;
    default:
      return false;
    }
  }
  settings.textAlign = std::max(vertical, 0) * 3 + std::max(horizontal, 0);
  return Taken();
}

// code is stored as given, so it must follow the coding of SetTextAlign, 0 to 8.
bool SetTextAlignCode(cDrawingSettings& settings, int code)
{
  settings.textAlign = code;
  return Taken();
}

bool SetPinDirection(cDrawingSettings& settings, const QString& text)
{
  // This spelling is not in the table, so it is mapped by hand to 3, the position of "io".
  if (text.compare(QLatin1String("i/o"), Qt::CaseInsensitive) == 0) {
    settings.pinDirection = 3;
    return true;
  }
  return SetWord(text, PinDirectionWords, settings.pinDirection);
}

bool SetPinFunction(cDrawingSettings& settings, const QString& text)
{
  return SetWord(text, PinFunctionWords, settings.pinFunction);
}

bool SetPinLength(cDrawingSettings& settings, const QString& text)
{
  return SetWord(text, PinLengthWords, settings.pinLength);
}

bool SetPinVisible(cDrawingSettings& settings, const QString& text)
{
  return SetWord(text, PinVisibleWords, settings.pinVisible);
}

bool SetSwapLevel(cDrawingSettings& settings, const QString& text)
{
  int level = 0;
  if (ParseIntegerWithSuffix(text, level) && level >= 0) {
    settings.swapLevel = level;
    return Taken();
  }
  ShowError(TR("Invalid swap level: '%1'").arg(text));
  return false;
}

bool SetAddLevel(cDrawingSettings& settings, const QString& text)
{
  return SetWord(text, AddLevelWords, settings.addLevel);
}

// Takes a class number, the beginning of a class name in any case, or number and name together. A
// text that reads as a number is used as the index and no names are searched. Without rules the
// count is 0, so every text is refused.
bool SetNetClass(cDrawingSettings& settings, const QString& text, const cDesignRules* rules)
{
  const int count = rules ? rules->GetNetClassCount() : 0;
  int index = -1;
  if (!ParseIntegerWithSuffix(text, index)) {
    index = -1;
    for (int i = 0; i < count && index < 0; ++i) {
      const QString& name = rules->GetNetClassConst(i)->GetName();
      // The second form matches an entry such as "2 Power" for class 2 named "Power". The loop
      // ends at the first match, so of several names with the same beginning the lowest number
      // wins.
      if (name.startsWith(text, Qt::CaseInsensitive) ||
          text == QString::number(i) + QLatin1Char(' ') + name)
        index = i;
    }
  }
  // A class with an empty name counts as not defined and cannot be chosen, even by number.
  if (index >= 0 && index < count && !rules->GetNetClassConst(index)->GetName().isEmpty()) {
    settings.netClass = index;
    return Taken();
  }
  ShowError(TR("Unknown net class: '%1'").arg(text));
  return false;
}

// Makes the same checks as SetNetClass for a known number, but shows no message on refusal.
bool SetCurrentNetClass(cDrawingSettings& settings, int netClass, const cDesignRules* rules)
{
  if (!rules || netClass < 0 || netClass >= rules->GetNetClassCount() ||
      rules->GetNetClassConst(netClass)->GetName().isEmpty())
    return false;
  settings.netClass = netClass;
  UpdateActiveWindow(7);
  return true;
}

bool SetAttributeDisplay(cDrawingSettings& settings, const QString& text)
{
  return SetWord(text, AttributeDisplayWords, settings.attributeDisplay);
}

// The words must match exactly, case included. Any other text that is not empty stores 0, while an
// empty one is refused and keeps the old value.
bool SetNameValueDisplay(cDrawingSettings& settings, const QString& text)
{
  if (text.isEmpty())
    return false;
  if (text == QLatin1String("Name"))
    settings.nameValueDisplay = 11;
  else if (text == QLatin1String("Value"))
    settings.nameValueDisplay = 12;
  else if (text == QLatin1String("Name & Value"))
    settings.nameValueDisplay = 13;
  else
    settings.nameValueDisplay = 0;
  return Taken();
}

bool SetReplaceMode(cDrawingSettings& settings, const QString& text)
{
  if (SetWord(text, ReplaceModeWords, settings.replaceMode))
    return true;
  ShowError(TR("Invalid replace mode: '%1'").arg(text));
  return false;
}

bool SetAlignMode(cDrawingSettings& settings, const QString& text)
{
  int mode = 0;
  if (ParseIntegerWithSuffix(text, mode) && mode >= 0 && mode <= 9) {
    settings.alignMode = mode;
    return Taken();
  }
  ShowError(TR("Invalid ALIGN mode: '%1'").arg(text));
  return false;
}

bool SetFrameColumns(cDrawingSettings& settings, const QString& text)
{
  return SettingsOptions::SetInteger(text, nullptr, -127, 127,
                                     TR("Invalid columns: '%1'\n\n(valid range is %2..%3)"),
                                     settings.frameColumns);
}

bool SetFrameRows(cDrawingSettings& settings, const QString& text)
{
  return SettingsOptions::SetInteger(text, nullptr, -26, 26,
                                     TR("Invalid rows: '%1'\n\n(valid range is %2..%3)"),
                                     settings.frameRows);
}

// Combines the named sides as bits: "Bottom Top" gives 1 | 4 = 5, and "All" gives 15. The sides
// are gathered in a local, so a bad word leaves the stored border unchanged.
bool SetFrameBorder(cDrawingSettings& settings, const QString& text)
{
  static const int bits[] = {0, 1, 2, 4, 8, 15};
  int border = 0;
  for (const QString& word : SettingsOptions::SplitWords(text)) {
    const int index = FindStringInTablePrefix(FrameBorderWords, word);
    if (index < 0)
      return false;
    // None wipes what came before it but not what follows: "Left None" gives 0 and "None Left"
    // gives 8.
    if (index == 0)
      border = 0;
    else
      border |= bits[index];
  }
  settings.frameBorder = border;
  return Taken();
}

bool SetDimensionType(cDrawingSettings& settings, const QString& text)
{
  return SetWord(text, DimensionTypeWords, settings.dimensionType);
}

// Word by word, fills the four lists in the order below, starting at firstIndex. A "-" skips one,
// and words beyond the fourth list are ignored. "0.13 - 1" from index 0 sets the line width and
// the extension line length and reports 16 | 64 = 80.
bool SetDimensionLines(cDrawingSettings& settings, const QString& text, int* givenMask,
                       int firstIndex)
{
  cParameterList* lists[] = {&settings.dimensionLineWidth, &settings.extensionLineWidth,
                             &settings.extensionLineLength, &settings.extensionLineOffset};
  // All values are read before any is taken, so that a bad word changes nothing.
  int values[4] = {};
  int given = 0;
  int index = firstIndex;
  for (const QString& word : SettingsOptions::SplitWords(text)) {
    if (index < 0 || index > 3)
      break;
    if (word != QLatin1String("-")) {
      // With the out pointer given, Parse only reads the value; the lists are changed in the loop
      // at the end.
      if (!lists[index]->Parse(word, true, &values[index]))
        return false;
      given |= 16 << index;
    }
    ++index;
  }
  for (int i = 0; i < 4; ++i)
    if (given & (16 << i))
      lists[i]->Add(values[i], true);
  // Added to the mask, not assigned, so a caller can gather several calls. The bits 16 to 128 used
  // here do not overlap with 1, 2 and 4 of SetDimensionUnit.
  if (givenMask)
    *givenMask |= given;
  return true;
}

// Each word is tried as a unit name, then as on or off, then as a precision from 0 to 9, so the
// order of the words is free and the last of a kind wins. A unit, "on" and "3" together report 1 +
// 2 + 4 = 7. Work is done on copies, so a bad word changes nothing.
bool SetDimensionUnit(cDrawingSettings& settings, const QString& text, int* givenMask)
{
  int unit = settings.dimensionUnit;
  bool shown = settings.dimensionUnitShown;
  int precision = settings.dimensionPrecision;
  int given = 0;
  for (const QString& word : SettingsOptions::SplitWords(text)) {
    const int index = FindStringInTablePrefix(UnitNames, word);
    int number = 0;
    if (index >= 0) {
      unit = index;
      given |= 1;
    } else if (ParseOnOff(word, shown)) {
      given |= 2;
    } else if (ParseIntegerWithSuffix(word, number) && number >= 0 && number <= 9) {
      precision = number;
      given |= 4;
    } else {
      ShowError(TR("Invalid Dunit value: '%1'\n\n(valid values: see help)").arg(word));
      return false;
    }
  }
  settings.dimensionUnit = unit;
  settings.dimensionUnitShown = shown;
  settings.dimensionPrecision = precision;
  if (givenMask)
    *givenMask |= given;
  return Taken();
}

bool SetViaLayers(cDrawingSettings& settings, const QString& text)
{
  // The parsed span is looked up in this block's own table, and the span found there is the one
  // checked and stored.
  const cViaSpan span = FindViaSpan(settings.viaSpans, ParseViaSpan(text));
  if (IsValidViaSpan(span)) {
    settings.viaLayers = span;
    return Taken();
  }
  ShowError(TR("Invalid via layers: '%1'").arg(text));
  return false;
}

// Returns false only when the text is no rotation at all. An angle that the mode does not allow
// shows its own message, keeps the old rotation and returns true, which spares the caller in
// SetParameter a second message.
bool ParseOrthogonalRotation(cDrawingSettings& settings, const QString& text)
{
  cRotation rotation;
  if (!ParseRotation(text, rotation))
    return false;
  if (!rotation.IsRightAngle() && !(settings.GetMode() == emBoard || settings.GetMode() == emFootprint)) {
    ShowError(TR("Non orthogonal orientations can only be used in a board or footprint!"));
    return true;
  }
  settings.rotation = rotation;
  return Taken();
}

// ---- the parameter bar

bool cDrawingSettings::SetParameter(int code, const QString& text)
{
  bool taken = true;
  // Entries for layers and classes may carry a name after the number; only the part before the
  // first space is used, so "16 Bottom" reads as 16.
  const QString firstWord = text.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
  switch (code) {
  case ocLayer: {
    int layer = 0;
    // 255 stands for no layer. Choosing it when it is already set returns false, as nothing
    // changes.
    if (firstWord == QLatin1String("<NONE>")) {
      taken = currentLayer != 255;
      if (taken)
        currentLayer = 255;
    } else {
      taken = ParseIntegerWithSuffix(firstWord, layer) && layer >= 1 && layer <= 255;
      if (taken)
        currentLayer = layer;
    }
    if (taken)
      Taken();
    break;
  }
  case ocWidth:
    taken = wireWidth.Parse(text, true);
    break;
  case ocSpacing:
    taken = polygonSpacing.Parse(text, true);
    break;
  case ocIsolate:
    taken = polygonIsolate.Parse(text, true);
    break;
  case ocSize:
    taken = textSize.Parse(text, true);
    break;
  case ocMiterRadius:
    // Goes straight to the list, so miterSign stays as it is and a negative radius is out of
    // range; SetMiter is the way to set the sign.
    taken = miterRadius.Parse(text, true);
    break;
  case ocRouteRadius:
    taken = routeRadius.Parse(text, true);
    break;
  case ocPadDrill:
    taken = padDrill.Parse(text, true);
    break;
  case ocViaDrill:
    taken = viaDrill.Parse(text, true);
    break;
  case ocHoleDrill:
    taken = holeDrill.Parse(text, true);
    break;
  case ocDiameter: {
    // Both lists are parsed before the results are joined, so a refusal by one does not keep the
    // other from taking the value.
    const bool pad = padDiameter.Parse(text, true);
    const bool via = viaDiameter.Parse(text, true);
    taken = pad && via;
    break;
  }
  case ocDrill: {
    const bool pad = padDrill.Parse(text, true);
    const bool via = viaDrill.Parse(text, true);
    const bool hole = holeDrill.Parse(text, true);
    taken = pad && via && hole;
    break;
  }
  case ocSmd:
    taken = smdSize.Parse(text, true);
    break;
  case ocClass: {
    int number = 0;
    // No design rules are at hand here, so only the number range is checked, not whether the class
    // has a name as in SetNetClass.
    taken = ParseIntegerWithSuffix(firstWord, number) && number >= 0 && number <= 15;
    if (taken) {
      netClass = number;
      Taken();
    }
    break;
  }
  case ocDline:
  case ocDimensionLineWidth:
    taken = SetDimensionLines(*this, text, nullptr, 0);
    break;
  case ocExtensionLineWidth:
  case ocExtensionLineLength:
  case ocExtensionLineOffset:
    // The difference gives the index of the first list to fill. This relies on the four codes
    // being consecutive and in the same order as the lists in SetDimensionLines.
    taken = SetDimensionLines(*this, text, nullptr, code - ocDimensionLineWidth);
    break;
  case ocRotation: {
    QString rotationText = text;
    if (!text.isEmpty() && (text.at(0).isDigit() || text.at(0) == QLatin1Char('+') ||
                            text.at(0) == QLatin1Char('-'))) {
      // A bare angle keeps the current spin and mirror flags.
      const QString current = FormatRotation(rotation);
      // Keeps everything up to and including the R: if the current rotation reads "MR90", a typed
      // "45" becomes "MR45". Without an R, indexOf gives -1, nothing is kept and the text is used
      // alone.
      rotationText = current.left(current.indexOf(QLatin1Char('R')) + 1) + text;
    }
    taken = ParseOrthogonalRotation(*this, rotationText);
    if (!taken)
      ShowError(TR("Invalid rotation: '%1'").arg(text));
    break;
  }
  case ocReplaceMode:
    taken = SetReplaceMode(*this, text);
    break;
  case ocNameValueDisplay:
    taken = SetNameValueDisplay(*this, text);
    break;
  case ocStyle:
    taken = SetWireStyle(*this, text);
    break;
  case ocCap:
    taken = SetWireCap(*this, text);
    break;
  case ocShape:
    taken = SetShape(*this, text, false);
    break;
  case ocPour:
    taken = SetPolygonPour(*this, text);
    break;
  case ocRank:
    taken = SetPolygonRank(*this, text);
    break;
  case ocThermals:
    taken = SetThermals(*this, text);
    break;
  case ocOrphans:
    taken = SetOrphans(*this, text);
    break;
  case ocRatio:
    taken = SetTextRatio(*this, text);
    break;
  case ocFont:
    taken = SetFont(*this, text);
    break;
  case ocAlign:
    taken = SetTextAlign(*this, text);
    break;
  case ocDirection:
    taken = SetPinDirection(*this, text);
    break;
  case ocFunction:
    taken = SetPinFunction(*this, text);
    break;
  case ocLength:
    taken = SetPinLength(*this, text);
    break;
  case ocVisible:
    taken = SetPinVisible(*this, text);
    break;
  case ocSwapLevel:
    taken = SetSwapLevel(*this, text);
    break;
  case ocAddLevel:
    taken = SetAddLevel(*this, text);
    break;
  case ocRoundness:
    taken = SetRoundness(*this, text);
    break;
  case ocVia:
    taken = SetViaLayers(*this, text);
    break;
  case ocColumns:
    taken = SetFrameColumns(*this, text);
    break;
  case ocRows:
    taken = SetFrameRows(*this, text);
    break;
  case ocBorder:
    taken = SetFrameBorder(*this, text);
    break;
  case ocXref:
    taken = SetXref(*this, text);
    break;
  case ocDunit:
    taken = SetDimensionUnit(*this, text, nullptr);
    break;
  case ocLineDistance:
    taken = SetLineDistance(*this, text);
    break;
  case ocPopulate:
    taken = SetPopulate(*this, text);
    break;
  // A code without a case changes nothing and is reported as taken.
  default:
    break;
  }
  // A refusal asks for a refresh as well, so that the display can return to the value still in
  // force.
  if (!taken)
    UpdateActiveWindow(ParameterDisplayAspect);
  return taken;
}
