// The drill symbol table: defaults, settings and the choice of a symbol for a hole.
#include "output/drillsymbols.h"

#include "kelvoopt.h"
#include "kelvorc.h"

#include <gtest/gtest.h>

namespace {

// Starts from the built-in table and a main store without drill symbol keys, and
// leaves both (and the command line) as it found them.
class DrillSymbolTable : public testing::Test {
protected:
  void SetUp() override
  {
    saved = DrillSymbols;
    DrillSymbols = cDrillSymbolTable();
    KelvoRc.RemoveWithPrefix(QStringLiteral("Option.Drill.Symbol."));
  }
  void TearDown() override
  {
    KelvoRc.RemoveWithPrefix(QStringLiteral("Option.Drill.Symbol."));
    DrillSymbols = saved;
    SetArgsKelvo(nullptr);
  }
  // A command line with the given drill tolerance option (none when empty).
  void UseDrillTolerance(const QString& option)
  {
    QStringList arguments{ QStringLiteral("kelvo") };
    if (!option.isEmpty())
      arguments << option;
    args.reset(new cArgsKelvo(QString(), QStringLiteral("kelvo"), arguments, QString(),
                              QStringLiteral("KELVO_DRILL_TEST_UNSET")));
    ASSERT_TRUE(args->Parse());
    SetArgsKelvo(args.get());
  }

  cDrillSymbolTable saved;
  std::unique_ptr<cArgsKelvo> args;
};

TEST_F(DrillSymbolTable, DefaultsAreLoadedAndStored)
{
  LoadDrillSymbols();
  EXPECT_EQ(DrillSymbols.diameter, 650240);
  EXPECT_EQ(DrillSymbols.width, 8128);
  const int expected[DrillSymbolCount] = { 64000,  80000,  96000,  112000, 128000, 144000, 160000, 176000, 192000,
                                           208000, 224000, 240000, 256000, 272000, 288000, 320000, 0,      0 };
  for (int n = 0; n < DrillSymbolCount; ++n) {
    EXPECT_EQ(DrillSymbols.drills[n], expected[n]) << "symbol " << n;
    // Stored in steps of 32 internal units.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Drill.Symbol.Nr.%1").arg(n)), QString::number(expected[n] / 32))
      << "symbol " << n;
  }
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Drill.Symbol.Diameter")), QStringLiteral("20320"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Drill.Symbol.Width")), QStringLiteral("254"));
}

TEST_F(DrillSymbolTable, SettingsOverrideTheDefaults)
{
  KelvoRc.Set(QStringLiteral("Option.Drill.Symbol.Nr.3"), QStringLiteral("1000"));
  KelvoRc.Set(QStringLiteral("Option.Drill.Symbol.Nr.17"), QStringLiteral("50000"));
  KelvoRc.Set(QStringLiteral("Option.Drill.Symbol.Diameter"), QStringLiteral("10000"));
  KelvoRc.Set(QStringLiteral("Option.Drill.Symbol.Width"), QStringLiteral("junk"));
  LoadDrillSymbols();
  EXPECT_EQ(DrillSymbols.drills[3], 32000); // 0.1 mm
  EXPECT_EQ(DrillSymbols.drills[17], 1600000);
  EXPECT_EQ(DrillSymbols.drills[4], 128000);
  EXPECT_EQ(DrillSymbols.diameter, 320000);
  EXPECT_EQ(DrillSymbols.width, 0) << "a value that is no number reads as 0";
  EXPECT_EQ(GetDrillSymbol(32000), 3);
  EXPECT_EQ(GetDrillSymbol(112000), -1) << "the old drill of symbol 3";
}

TEST_F(DrillSymbolTable, SymbolChoiceWithAndWithoutTolerance)
{
  LoadDrillSymbols();
  const struct {
    const char* tolerance;
    int drill;
    int symbol;
  } cases[] = {
    // Exact mode: only an equal diameter; the highest such symbol.
    { "", 128000, 4 },
    { "", 131200, -1 },
    { "", 64000, 0 },
    { "", 320000, 15 },
    { "", 1, -1 },
    { "-E0", 131200, -1 },
    // Both sides: the nearest within the tolerance, the higher symbol on a tie.
    { "-E0.1", 131200, 4 },
    { "-E0.1", 136000, 5 },
    { "-E0.1", 128000, 4 },
    { "-E0.1", 400000, -1 },
    { "-E0.1", 355000, 15 },
    { "-E0.1", 57000, -1 },
    { "-E0.1", 58200, 0 },
    // Plus only: the symbol's drill may be larger than the hole, not smaller.
    { "-E+0.1", 128000, 4 },
    { "-E+0.1", 129000, -1 },
    { "-E+0.1", 131000, 5 },
    // Minus only: the symbol's drill may be smaller.
    { "-E-0.1", 131200, 4 },
    { "-E-0.1", 120000, 3 },
    { "-E-0.1", 60000, -1 },
  };
  for (const auto& c : cases) {
    UseDrillTolerance(QString::fromLatin1(c.tolerance));
    EXPECT_EQ(GetDrillSymbol(c.drill), c.symbol) << c.tolerance << " drill " << c.drill;
  }
}

TEST_F(DrillSymbolTable, SymbolsWithoutDrillMatchNoRealHole)
{
  LoadDrillSymbols();
  for (const char* tolerance : { "", "-E0.5" }) {
    UseDrillTolerance(QString::fromLatin1(tolerance));
    for (int drill : { 1, 100, 1000, 16000 })
      EXPECT_EQ(GetDrillSymbol(drill), -1) << tolerance << " drill " << drill;
  }
}

TEST_F(DrillSymbolTable, NoCommandLineMeansExactMode)
{
  LoadDrillSymbols();
  SetArgsKelvo(nullptr);
  EXPECT_EQ(GetDrillSymbol(128000), 4);
  EXPECT_EQ(GetDrillSymbol(128001), -1);
}

} // namespace
