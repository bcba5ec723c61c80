#include "kelvorc.h"
#include "optionvariables.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace OptionVariablesTest {
// Every key of the store with its value, in key order.
QStringList Contents(cSettingsStore& store)
{
  QStringList lines;
  for (const QString& key : store.GetList(QString()))
    lines << key + QStringLiteral("=") + store.GetString(key);
  return lines;
}
}  // namespace OptionVariablesTest
using namespace OptionVariablesTest;

TEST(OptionVariables, EmptyStoreReceivesEveryDefault)
{
  cSettingsStore store(true);
  cOptionVariables variables;
  const QString fingerprintBefore = GetOptionFingerprint(variables);
  LoadOptionVariables(variables, store);
  const QStringList expected = {
      QStringLiteral("Cmd.Copy.ClassicKelvoMode=0"),
      QStringLiteral("Cmd.Name.RenameEntireNetByDefault=0"),
      QStringLiteral("Cmd.Name.RenameEntireSignalByDefault=0"),
      QStringLiteral("Option.AutoLoadMatchingDrawingFile=0"),
      QStringLiteral("Option.BusWireWidth=7620"),
      QStringLiteral("Option.CatchFactor=0.05"),
      QStringLiteral("Option.ColorBlackBgCanvas=8"),
      QStringLiteral("Option.ColorBlackBgDim=7"),
      QStringLiteral("Option.ColorBlackBgIndicator=24"),
      QStringLiteral("Option.ColorColoredBgCanvas=8"),
      QStringLiteral("Option.ColorColoredBgDim=7"),
      QStringLiteral("Option.ColorColoredBgIndicator=24"),
      QStringLiteral("Option.ColorWhiteBgCanvas=50"),
      QStringLiteral("Option.ColorWhiteBgDim=7"),
      QStringLiteral("Option.ColorWhiteBgIndicator=24"),
      QStringLiteral("Option.DisplayMode=1"),
      QStringLiteral("Option.DrcFillStyle=3"),
      QStringLiteral("Option.GridColorBlackBgDots=51"),
      QStringLiteral("Option.GridColorBlackBgLines=50"),
      QStringLiteral("Option.GridColorColoredBgDots=51"),
      QStringLiteral("Option.GridColorColoredBgLines=50"),
      QStringLiteral("Option.GridColorWhiteBgDots=49"),
      QStringLiteral("Option.GridColorWhiteBgLines=51"),
      QStringLiteral("Option.GroupDefault=1"),
      QStringLiteral("Option.HighContrast=0"),
      QStringLiteral("Option.HueValue=-175"),
      QStringLiteral("Option.MinGridSize=5"),
      QStringLiteral("Option.MinTextSize=3"),
      QStringLiteral("Option.NetWireWidth=1524"),
      QStringLiteral("Option.PadNames=1"),
      QStringLiteral("Option.PendingRouteFillStyle=0"),
      QStringLiteral("Option.SelectFactor=0.02"),
      QStringLiteral("Option.SignalNamesOnPads=1"),
      QStringLiteral("Option.SignalNamesOnTraces=1"),
      QStringLiteral("Option.SnapLength=5080"),
      QStringLiteral("Option.UsePendingRouteFillStyle=1"),
      QStringLiteral("Option.ViaLength=1"),
      QStringLiteral("Option.XrefLabelFormat=%F%N/%S.%C%R"),
      QStringLiteral("Option.XrefPartFormat=/%S.%C%R"),
  };
  EXPECT_EQ(Contents(store), expected);
  // The defaults are the built-in values, so nothing changed.
  EXPECT_EQ(variables.snapLength, 162560);
  EXPECT_EQ(variables.highlightValue, 128);
  EXPECT_EQ(variables.xrefPartFormat.text, QStringLiteral("/%S.%C%R"));
  EXPECT_EQ(GetOptionFingerprint(variables), fingerprintBefore);
  EXPECT_EQ(fingerprintBefore, QStringLiteral("33#32#8#7#18#31#33#32#7#18#33#32#8#7#18#3#1#0#5#3#1#1#1#1#1"));
}

TEST(OptionVariables, StoredValuesAreTakenInTheirKind)
{
  cSettingsStore store(true);
  const struct {
    const char* key;
    const char* value;
  } stored[] = {
      {"Option.ColorWhiteBgCanvas", "300"},
      {"Option.GridColorColoredBgDots", "-1"},
      {"Option.DrcFillStyle", "258"},
      {"Option.PadNames", "7"},
      {"Option.ViaLength", "0"},
      {"Option.HueValue", "-3"},
      {"Option.SnapLength", "100"},
      {"Option.NetWireWidth", "-10"},
      {"Option.MinGridSize", "x"},
      {"Option.CatchFactor", "0.125"},
      {"Option.XrefPartFormat", ""},
      {"Option.XrefLabelFormat", "%S"},
      {"Option.ContrastValue", "4"},
      {"Cmd.Copy.ClassicKelvoMode", "1"},
  };
  for (const auto& s : stored)
    store.Set(QString::fromLatin1(s.key), QString::fromLatin1(s.value));
  cOptionVariables variables;
  LoadOptionVariables(variables, store);
  EXPECT_EQ(variables.backgrounds[bgWhite].canvas, 44);
  EXPECT_EQ(variables.backgrounds[bgColored].gridDots, 255);
  EXPECT_EQ(variables.drcFillStyle, 2);
  EXPECT_TRUE(variables.padNames);
  EXPECT_FALSE(variables.viaLength);
  EXPECT_EQ(variables.hueValue, -3);
  EXPECT_EQ(variables.snapLength, 3200);
  EXPECT_EQ(variables.netWireWidth, -320);
  EXPECT_EQ(variables.minGridSize, 0);
  EXPECT_DOUBLE_EQ(variables.catchFactor, 0.125);
  // An empty text stands for the built-in format.
  EXPECT_EQ(variables.xrefPartFormat.text, QString());
  EXPECT_EQ(GetStringOrFallback(variables.xrefPartFormat), QStringLiteral("/%S.%C%R"));
  EXPECT_EQ(GetStringOrFallback(variables.xrefLabelFormat), QStringLiteral("%S"));
  EXPECT_FALSE(store.Contains(QStringLiteral("Option.ContrastValue")));
  EXPECT_EQ(store.GetString(QStringLiteral("Option.ColorWhiteBgCanvas")), QStringLiteral("300"));
  EXPECT_EQ(store.GetString(QStringLiteral("Cmd.Copy.ClassicKelvoMode")), QStringLiteral("1"));
}

TEST(OptionVariables, HighlightValueFromAnOlderIntensity)
{
  const struct {
    const char* value;     // null: missing
    const char* intensity;  // null: missing
    int variable;
    const char* storedValue;  // null: not stored
  } cases[] = {
      {nullptr, nullptr, 99, nullptr},
      {nullptr, "50", 150, "150"},
      {nullptr, "85", 255, "255"},
      {nullptr, "90", 128, "128"},
      {"200", "50", 200, "200"},
      {"", "10", 30, "30"},
      {"", "", 99, ""},
  };
  for (const auto& c : cases) {
    cSettingsStore store(true);
    if (c.value)
      store.Set(QStringLiteral("Option.HighlightValue"), QString::fromLatin1(c.value));
    if (c.intensity)
      store.Set(QStringLiteral("Option.HighlightIntensity"), QString::fromLatin1(c.intensity));
    cOptionVariables variables;
    variables.highlightValue = 99;
    LoadOptionVariables(variables, store);
    const std::string name = std::string(c.value ? c.value : "-") + "/" + (c.intensity ? c.intensity : "-");
    EXPECT_EQ(variables.highlightValue, c.variable) << name;
    const QString stored = store.GetString(QStringLiteral("Option.HighlightValue"));
    if (c.storedValue)
      EXPECT_EQ(stored, QString::fromLatin1(c.storedValue)) << name;
    else
      EXPECT_TRUE(stored.isNull()) << name;
  }
}

TEST(OptionVariables, ReloadKeepsValuesTheStoreLost)
{
  cSettingsStore store(true);
  store.Set(QStringLiteral("Option.MinTextSize"), QStringLiteral("9"));
  cOptionVariables variables;
  LoadOptionVariables(variables, store);
  EXPECT_EQ(variables.minTextSize, 9);
  store.Remove(QStringLiteral("Option.MinTextSize"));
  LoadOptionVariables(variables, store);
  EXPECT_EQ(variables.minTextSize, 9);
  EXPECT_EQ(store.GetString(QStringLiteral("Option.MinTextSize")), QStringLiteral("9"));
}

TEST(OptionVariables, FingerprintFollowsWhatTheEditorsDraw)
{
  const struct {
    const char* key;
    const char* value;
    bool changes;
  } cases[] = {
      {"Option.MinGridSize", "6", true},
      {"Option.ColorBlackBgDim", "8", true},
      {"Option.GridColorColoredBgLines", "1", true},
      {"Option.SignalNamesOnTraces", "0", true},
      {"Option.PendingRouteFillStyle", "2", true},
      {"Option.ColorWhiteBgCanvas", "306", false},
      {"Option.SnapLength", "1000", false},
      {"Option.HueValue", "10", false},
      {"Option.HighContrast", "1", false},
      {"Option.CatchFactor", "0.5", false},
      {"Option.GroupDefault", "0", false},
  };
  for (const auto& c : cases) {
    cSettingsStore store(true);
    cOptionVariables variables;
    LoadOptionVariables(variables, store);
    const QString before = GetOptionFingerprint(variables);
    store.Set(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
    LoadOptionVariables(variables, store);
    EXPECT_EQ(GetOptionFingerprint(variables) != before, c.changes) << c.key;
  }
}
