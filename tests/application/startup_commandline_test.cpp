// The start-up steps around the command line: the process-wide object, the -C
// command, the project folder and the drill symbols read after the settings.
#include "application/kelvoapp_private.h"
#include "output/drillsymbols.h"
#include "kelvoopt.h"
#include "kelvorc.h"

#include <gtest/gtest.h>

namespace {

// The object comes from new and is not deleted by the tests; it is handed to SetArgsKelvo and
// ended through DeleteCommandLine. The check is an EXPECT because ASSERT macros return without a
// value and do not compile in a function that returns one.
cArgsKelvo* NewCommandLine(const QStringList& arguments)
{
  cArgsKelvo* args = new cArgsKelvo(QString(), QStringLiteral("kelvo"), QStringList{ QStringLiteral("kelvo") } + arguments,
                                    QString(), QStringLiteral("KELVO_STARTUP_TEST_UNSET"));
  EXPECT_TRUE(args->Parse());
  return args;
}

TEST(StartupCommandLine, StartCommandIsGivenEvenWhenEmpty)
{
  using namespace Application;
  // "-C" followed by an empty string still counts as a command, so presence has to be judged by
  // the option and not by its text.
  const struct {
    QStringList arguments;
    bool command;
  } cases[] = { { {}, false }, { { "-N" }, false }, { { "-C", "" }, true }, { { "-Cfit" }, true } };
  for (const auto& c : cases) {
    SetArgsKelvo(NewCommandLine(c.arguments));
    EXPECT_TRUE(HasCommandLine());
    EXPECT_EQ(HasStartCommand(), c.command) << c.arguments.join(QLatin1Char(' ')).toStdString();
    DeleteCommandLine();
    EXPECT_FALSE(HasCommandLine());
    EXPECT_FALSE(HasStartCommand());
    EXPECT_EQ(GetArgsKelvo(), nullptr);
  }
}

TEST(StartupCommandLine, ClearingTheProjectFolderMarksTheStoreChanged)
{
  KelvoRc.Set(QStringLiteral("Project.Dir"), QStringLiteral("/projects/amp"));
  Application::ClearProjectDir();
  // Clearing keeps the key with an empty value; it does not remove it.
  EXPECT_TRUE(KelvoRc.Contains(QStringLiteral("Project.Dir")));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Project.Dir")), QStringLiteral(""));
  EXPECT_TRUE(KelvoRc.IsModified());
  KelvoRc.Remove(QStringLiteral("Project.Dir"));
}

TEST(StartupCommandLine, OptionVariablesBringTheDrillSymbols)
{
  // The table is global, so it is copied here and put back at the end for the tests that follow.
  const cDrillSymbolTable saved = DrillSymbols;
  DrillSymbols = cDrillSymbolTable();
  // Only entry 0 has a variable: 1500 is read as 1500 * 32 = 48000. Entry 1 has none and must come
  // out as 80000.
  KelvoRc.Set(QStringLiteral("Option.Drill.Symbol.Nr.0"), QStringLiteral("1500"));
  Application::LoadOptionVariables();
  EXPECT_EQ(DrillSymbols.drills[0], 48000);
  EXPECT_EQ(DrillSymbols.drills[1], 80000);
  KelvoRc.RemoveWithPrefix(QStringLiteral("Option.Drill.Symbol."));
  DrillSymbols = saved;
}

} // namespace
