/*
 * Moves the display and editing options between the settings store and a cOptionVariables record.
 * One table ties each settings key to a member and a kind, and the kind decides how the value is
 * converted. The loader walks the whole table, while StoreOptionVariable looks up a single key in
 * it, so reading and writing agree on the encoding. The capture factors and cross-reference
 * formats stand outside the table and are handled by the loader alone. The fingerprint condenses
 * the drawing options into one text to compare. The functions without a record argument work on
 * the program-wide OptionVariables.
 */
#include "optionvariables.h"

#include "geometry/gridsnap.h"
#include "kelvorc.h"

#include <QStringList>

#include <cstring>

// Starts with the initialisers of the struct, which the first load then offers to the store as
// defaults.
cOptionVariables OptionVariables;

namespace OptionVariablesTable {
// Lengths are kept in steps of this many internal units.
constexpr int LengthStep = 32;

// Length and Highlight are also held in int members. Length differs by its scaling, Highlight by
// the conversion of an older setting when it is read.
enum eKind { Color, Byte, Int, Flag, Length, Highlight };

// Member pointers rather than addresses let the same table serve whichever record is passed in,
// not just the global one.
struct cEntry {
  const char* key;
  eKind kind;
  // Exactly one of these addresses the variable, by its kind.
  uint8_t cOptionVariables::*byte;
  // Used by Int, Length and Highlight alike.
  int cOptionVariables::*integer;
  bool cOptionVariables::*flag;
  // Colours take two steps: background picks the element of backgrounds, color the member within
  // it. Other kinds leave these at 0 and null.
  int background;
  uint8_t cBackgroundColors::*color;
};

constexpr cEntry ColorEntry(const char* key, int background, uint8_t cBackgroundColors::*color)
{
  return {key, Color, nullptr, nullptr, nullptr, background, color};
}
constexpr cEntry ByteEntry(const char* key, uint8_t cOptionVariables::*byte)
{
  return {key, Byte, byte, nullptr, nullptr, 0, nullptr};
}
// Length and Highlight entries pass their own kind here, since their variables are ints as well.
constexpr cEntry IntEntry(const char* key, int cOptionVariables::*integer, eKind kind = Int)
{
  return {key, kind, nullptr, integer, nullptr, 0, nullptr};
}
constexpr cEntry FlagEntry(const char* key, bool cOptionVariables::*flag)
{
  return {key, Flag, nullptr, nullptr, flag, 0, nullptr};
}

using C = cBackgroundColors;
using V = cOptionVariables;
// In the order they are read.
const cEntry Entries[] = {
    ColorEntry("Option.GridColorBlackBgDots", bgBlack, &C::gridDots),
    ColorEntry("Option.GridColorBlackBgLines", bgBlack, &C::gridLines),
    ColorEntry("Option.ColorBlackBgCanvas", bgBlack, &C::canvas),
    ColorEntry("Option.ColorBlackBgDim", bgBlack, &C::dim),
    ColorEntry("Option.ColorBlackBgIndicator", bgBlack, &C::indicator),
    ColorEntry("Option.GridColorWhiteBgDots", bgWhite, &C::gridDots),
    ColorEntry("Option.GridColorWhiteBgLines", bgWhite, &C::gridLines),
    ColorEntry("Option.ColorWhiteBgCanvas", bgWhite, &C::canvas),
    ColorEntry("Option.ColorWhiteBgDim", bgWhite, &C::dim),
    ColorEntry("Option.ColorWhiteBgIndicator", bgWhite, &C::indicator),
    ColorEntry("Option.GridColorColoredBgDots", bgColored, &C::gridDots),
    ColorEntry("Option.GridColorColoredBgLines", bgColored, &C::gridLines),
    ColorEntry("Option.ColorColoredBgCanvas", bgColored, &C::canvas),
    ColorEntry("Option.ColorColoredBgDim", bgColored, &C::dim),
    ColorEntry("Option.ColorColoredBgIndicator", bgColored, &C::indicator),
    FlagEntry("Option.HighContrast", &V::highContrast),
    IntEntry("Option.HueValue", &V::hueValue),
    IntEntry("Option.HighlightValue", &V::highlightValue, Highlight),
    ByteEntry("Option.DrcFillStyle", &V::drcFillStyle),
    FlagEntry("Option.UsePendingRouteFillStyle", &V::usePendingRouteFillStyle),
    ByteEntry("Option.PendingRouteFillStyle", &V::pendingRouteFillStyle),
    IntEntry("Option.MinGridSize", &V::minGridSize),
    IntEntry("Option.MinTextSize", &V::minTextSize),
    IntEntry("Option.DisplayMode", &V::displayMode),
    FlagEntry("Option.PadNames", &V::padNames),
    FlagEntry("Option.SignalNamesOnPads", &V::signalNamesOnPads),
    FlagEntry("Option.SignalNamesOnTraces", &V::signalNamesOnTraces),
    FlagEntry("Option.ViaLength", &V::viaLength),
    IntEntry("Option.SnapLength", &V::snapLength, Length),
    IntEntry("Option.BusWireWidth", &V::busWireWidth, Length),
    IntEntry("Option.NetWireWidth", &V::netWireWidth, Length),
    FlagEntry("Option.GroupDefault", &V::groupDefault),
};

// A key whose text is empty counts as holding nothing.
bool HoldsText(cSettingsStore& store, const QString& key)
{
  return !store.GetString(key).isEmpty();
}

// The highlight value replaced an intensity three times smaller; an old intensity is
// carried over once. Old contrast values mean nothing any more.
void LoadHighlight(cOptionVariables& variables, cSettingsStore& store)
{
  const QString valueKey = QStringLiteral("Option.HighlightValue");
  const QString intensityKey = QStringLiteral("Option.HighlightIntensity");
  if (HoldsText(store, valueKey)) {
    // The newer key wins; an intensity that is still present is then not looked at.
    variables.highlightValue = store.GetInt(valueKey, variables.highlightValue, true);
  } else if (HoldsText(store, intensityKey)) {
    // An intensity of 40 becomes 120 and 85 becomes 255, the largest value let through; 86 would
    // give 258 and is replaced by 128.
    int value = store.GetInt(intensityKey, variables.highlightValue, true) * 3;
    if (value > 255)
      value = 128;
    variables.highlightValue = value;
    // Writing the new key sends the next load into the first branch, so the value is not tripled
    // from the old key again.
    store.Set(valueKey, QString::number(value));
  }
  // Done on each load, whichever branch ran above.
  const QString contrastKey = QStringLiteral("Option.ContrastValue");
  if (HoldsText(store, contrastKey))
    store.Remove(contrastKey);
}
}  // namespace OptionVariablesTable

// Tests for empty, not null, so a text deliberately set to nothing also yields the default.
QString GetStringOrFallback(const cStringWithFallback& record)
{
  return record.text.isEmpty() ? record.defaultText : record.text;
}

void LoadOptionVariables(cOptionVariables& variables, cSettingsStore& store)
{
  using namespace OptionVariablesTable;
  // Each case passes the variable's present value as the default, so the variables must hold
  // sensible values before the call.
  for (const cEntry& entry : Entries) {
    const QString key = QString::fromLatin1(entry.key);
    switch (entry.kind) {
    case Color: {
      uint8_t& color = variables.backgrounds[entry.background].*entry.color;
      // Only the low byte survives: a stored 307 is read as 51.
      color = uint8_t(store.GetInt(key, color, true) & 0xFF);
      break;
    }
    case Byte:
      variables.*entry.byte = uint8_t(store.GetInt(key, variables.*entry.byte, true) & 0xFF);
      break;
    case Int:
      variables.*entry.integer = store.GetInt(key, variables.*entry.integer, true);
      break;
    case Flag:
      // Any number other than 0 reads as true; StoreOptionVariable writes just 1 or 0.
      variables.*entry.flag = store.GetInt(key, variables.*entry.flag ? 1 : 0, true) != 0;
      break;
    case Length:
      // The store counts steps, the variable internal units: the default snap length of 162560
      // corresponds to 5080 steps.
      variables.*entry.integer = store.GetScaledInt(key, variables.*entry.integer, LengthStep, true);
      break;
    case Highlight:
      // The entry's member pointer is not needed here, because LoadHighlight addresses the
      // variable itself.
      LoadHighlight(variables, store);
      break;
    }
  }
  // From here on the keys have no table entry, so StoreOptionVariable answers false for them.
  variables.catchFactor = store.GetDouble(QStringLiteral("Option.CatchFactor"), variables.catchFactor);
  variables.selectFactor = store.GetDouble(QStringLiteral("Option.SelectFactor"), variables.selectFactor);
  // Only text is replaced. defaultText stays, so GetStringOrFallback still has something to give
  // if text is emptied later.
  variables.xrefLabelFormat.text = store.GetString(QStringLiteral("Option.XrefLabelFormat"),
                                                   GetStringOrFallback(variables.xrefLabelFormat));
  variables.xrefPartFormat.text =
      store.GetString(QStringLiteral("Option.XrefPartFormat"), GetStringOrFallback(variables.xrefPartFormat));
  // Read where they are used; here they only come into the store.
  for (const char* key : {"Cmd.Copy.ClassicKelvoMode", "Cmd.Name.RenameEntireNetByDefault",
                          "Cmd.Name.RenameEntireSignalByDefault", "Option.AutoLoadMatchingDrawingFile"})
    store.GetInt(QString::fromLatin1(key), 0, true);
}

void LoadOptionVariables()
{
  LoadOptionVariables(OptionVariables, KelvoRc);
  // Has to follow the load, which may have changed the snap length.
  SnapLengthOption = OptionVariables.snapLength;
}

bool StoreOptionVariable(const cOptionVariables& variables, cSettingsStore& store, const char* key)
{
  using namespace OptionVariablesTable;
  for (const cEntry& entry : Entries) {
    // The key must match exactly, including upper and lower case.
    if (std::strcmp(entry.key, key) != 0)
      continue;
    const QString name = QString::fromLatin1(key);
    switch (entry.kind) {
    case Color:
      return store.SetInt(name, variables.backgrounds[entry.background].*entry.color);
    case Byte:
      return store.SetInt(name, variables.*entry.byte);
    case Int:
    // Written as a plain number; the conversion from the old intensity concerns reading only.
    case Highlight:
      return store.SetInt(name, variables.*entry.integer);
    case Flag:
      return store.SetInt(name, variables.*entry.flag ? 1 : 0);
    case Length:
      // Must use the loader's step, or a stored length would come back at another size.
      return store.SetScaledInt(name, variables.*entry.integer, LengthStep);
    }
  }
  return false;
}

// The values are joined in a fixed order as hexadecimal numbers. With the built-in defaults the
// text begins 33#32#8#7#18, from the black background's 51, 50, 8, 7 and 24. The separator keeps
// neighbours such as 1, 11 and 11, 1 from giving the same text.
QString GetOptionFingerprint(const cOptionVariables& variables)
{
  QStringList values;
  for (const cBackgroundColors& colors : variables.backgrounds)
    for (const uint8_t color :
         {colors.gridDots, colors.gridLines, colors.canvas, colors.dim, colors.indicator})
      values << QString::number(color, 16);
  // An option takes part only if it is listed here; changing the snap length or the wire widths,
  // for example, leaves the text as it was.
  for (const int value : {int(variables.drcFillStyle), int(variables.usePendingRouteFillStyle),
                          int(variables.pendingRouteFillStyle), variables.minGridSize, variables.minTextSize,
                          variables.displayMode, int(variables.padNames), int(variables.viaLength),
                          int(variables.signalNamesOnPads), int(variables.signalNamesOnTraces)})
    values << QString::number(value, 16);
  return values.join(QLatin1Char('#'));
}

QString GetOptionFingerprint()
{
  return GetOptionFingerprint(OptionVariables);
}
