/*
 * Exercises program runs as a whole: the variables a new context offers, the result, status text
 * and exit command RunUlp leaves behind, and what ending a run puts back. A test writes a program
 * file, builds a tRun on it, and then looks at the state through the context or through global
 * accessors such as GetUlpContext. The current context, the runner, the default locale and the
 * libraries in use are shared by the whole process, so the tests set them before the run that
 * depends on them and restore them afterwards. Where only the handling of an outcome matters, a
 * preset runner sets flags in place of a real program.
 */
#include "ulp/ul_main.h"

#include "commands/undo.h"
#include "editor/currentwindow.h"
#include "editor/drawwindow.h"
#include "filelocation.h"
#include "library/librariesinuse.h"
#include "model/o_board.h"
#include "model/o_schema.h"
#include "model/o_variant.h"
#include "ulp/ul_nodes.h"
#include "ulp/ul_sym.h"

#include "../model/drawing_pair.h"
#include "message_answers.h"
#include "scoped_setting.h"
#include "ulp_fixture.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>

using namespace UlpTest;

namespace {

// Gives an empty list for an unknown variable and for one without an element store, so an empty
// result does not tell these apart from an empty array.
QStringList Elements(const cUlpContext& context, const char* name)
{
  cUlpNode* array = context.GetBuiltinVariable(name);
  QStringList values;
  if (!array || !array->GetElementStore())
    return values;
  cUlpNode element(MakeUlpKind(utString, ufExpression));
  // Stops at the used count, not the capacity: reading beyond the used count raises it and would
  // change the array under test.
  const int used = array->GetElementStore()->GetUsed();
  for (int k = 0; k < used; ++k) {
    array->ReadElement(k, &element);
    values << *element.GetStringValue();
  }
  return values;
}

// Stands in for parsing and executing: sets what the program would have set.
class tPresetRunner : public cUlpRunner {
public:
  // Installs itself on construction and keeps the runner it displaced, so nested instances have to
  // be destroyed in reverse order to end up with the first one again.
  explicit tPresetRunner(std::function<void(cUlpContext&)> program) : program(std::move(program))
  {
    previous = SetUlpRunner(this);
  }
  ~tPresetRunner() override { SetUlpRunner(previous); }
  int Run(cUlpContext& context) override
  {
    program(context);
    // The outcome has to come from the flags, error level or error the preset set, since the
    // return value is the same for each case.
    return 0;
  }
  QString GetUsageText(const cUlpContext&) override { return QString(); }

private:
  std::function<void(cUlpContext&)> program;
  cUlpRunner* previous;
};

class tDefaultLocale {
public:
  explicit tDefaultLocale(const char* name) { QLocale::setDefault(QLocale(QLatin1String(name))); }
  ~tDefaultLocale() { QLocale::setDefault(old); }

private:
  // Initialized before the constructor's body runs, so it holds the default locale that was in
  // force before the replacement.
  QLocale old;
};

} // namespace

TEST(UlpContext, TheBuiltInVariablesHoldTheRunsSettings)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString program = folder.Write(QStringLiteral("p.ulp"), "");
  // The empty entry between the two semicolons yields no folder, so path_lbr ends up with two
  // elements, not three.
  cScopedSetting libraries{"Directories.Lbr", "a;;b"};
  // A managed library has a URN and a display name here but no file path, and used_libraries
  // leaves it out: three locations go in, two paths come out.
  cFileLocation managed;
  managed.kind = cFileLocation::flManagedItem;
  managed.urn = QStringLiteral("urn:kelvo:library:1");
  managed.displayName = QStringLiteral("cloud");
  // Library files that exist: a file that does not is not put in use.
  const QString one = folder.Write(QStringLiteral("one.lbr"), "");
  const QString two = folder.Write(QStringLiteral("two.lbr"), "");
  // Has to precede the run, because the built-in variables are checked against this list.
  SetLibrariesInUse({cFileLocation(one), managed, cFileLocation(two)});
  {
    tRun run({program, QStringLiteral("a"), QStringLiteral("b")});
    cUlpContext& context = run.Context();
    // The program's own path counts as the first argument: path, a and b make 3.
    EXPECT_EQ(context.GetBuiltinVariable("argc")->GetInt(false), 3);
    EXPECT_EQ(Elements(context, "argv"), (QStringList{program, "a", "b"}));
    const QStringList folders = Elements(context, "path_lbr");
    ASSERT_EQ(folders.size(), 2) << folders.join(QLatin1Char(';')).toStdString();
    // The setting holds bare names while the variable holds them below some folder, so just the
    // endings are compared.
    EXPECT_TRUE(folders[0].endsWith(QLatin1String("/a")));
    EXPECT_TRUE(folders[1].endsWith(QLatin1String("/b")));
    EXPECT_EQ(Elements(context, "used_libraries"), (QStringList{one, two}));
    EXPECT_EQ(context.GetBuiltinVariable("usage")->GetKind(), MakeUlpKind(utString, ufConstant));
    EXPECT_EQ(context.GetBuiltinVariable("path_usr")->GetKind(), MakeUlpKind(utString, ufConstant | ufArray));
    EXPECT_EQ(Elements(context, "path_usr").size(), 1);
    // Defined in the outermost scope, in this order of the table.
    const char* names[] = {"argc",     "argv",     "usage",    "path_lbr", "path_dru", "path_ulp",
                           "path_scr", "path_cam", "path_epf", "path_sim", "path_usr", "used_libraries"};
    for (const char* name : names) {
      const cUlpSymbol* entry = GetUlpSymbolTable()->LookupOrDeclare(name);
      // Compares pointers: the symbol must lead to the very node the context hands out, not to an
      // equal copy.
      EXPECT_EQ(entry->value.node, context.GetBuiltinVariable(name)) << name;
    }
  }
  // Done after the block so that the run has already ended, and needed because the list would
  // otherwise stay set for later tests.
  SetLibrariesInUse({});
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(UlpContext, LanguageAndCountryComeFromTheDefaultLocale)
{
  const struct {
    const char* locale;
    // The "C" locale names no real country; a program then sees en and US.
    const char* language;
    const char* country;
  } cases[] = {{"de_DE", "de", "DE"}, {"fr_FR", "fr", "FR"}, {"C", "en", "US"}};
  tProgramFolder folder;
  const QString program = folder.Write(QStringLiteral("p.ulp"), "");
  for (const auto& c : cases) {
    // Declared before the run, so it is in force when the context is built and is put back only
    // after the run has ended.
    tDefaultLocale locale(c.locale);
    tRun run({program});
    EXPECT_EQ(run.Context().GetLanguage(), QLatin1String(c.language)) << c.locale;
    EXPECT_EQ(run.Context().GetCountry(), QLatin1String(c.country)) << c.locale;
  }
}

TEST(UlpContext, RunOutcomesFollowTheRunFlags)
{
  // A null message means that none may be shown. The result is 0 for a normal end, -1 for an
  // error, a cancel or an unmet version, and otherwise the error level the program set, such as 3.
  const struct {
    const char* title;
    std::function<void(cUlpContext&)> program;
    int result;
    const char* status;
    const char* message;
  } cases[] = {
      {"finished", [](cUlpContext&) {}, 0, "p.ulp: finished", nullptr},
      {"exit with a command",
       [](cUlpContext& c) {
         c.SetExitCommand(QStringLiteral("grid"));
         c.SetRunFlags(urExit);
       },
       0, "p.ulp: finished", nullptr},
      {"error",
       [](cUlpContext& c) { c.ReportError(QStringLiteral("boom"), QString(), 0, mkError | mbOk); },
       -1, "p.ulp", "boom"},
      {"canceled", [](cUlpContext& c) { c.SetRunFlags(urCanceled); }, -1, "p.ulp: canceled", nullptr},
      {"exit with level 3",
       [](cUlpContext& c) {
         c.SetErrorLevel(3);
         c.SetRunFlags(urExit);
       },
       3, "p.ulp: finished (errorlevel 3)", nullptr},
      {"a required 9.7.0", [](cUlpContext& c) { c.SetRequiredVersion(9 << 16 | 7 << 8); }, -1, "p.ulp: canceled",
       "Requires KELVO version 9.7.0 or higher"},
  };
  tProgramFolder folder;
  const QString program = folder.Write(QStringLiteral("p.ulp"), "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    cMessageAnswers answers;
    // Created anew for each case and ahead of RunUlp, which then reaches the preset instead of
    // parsing the "x" in the file.
    tPresetRunner runner(c.program);
    tRun run({program});
    EXPECT_EQ(RunUlp(run.scope), c.result);
    EXPECT_EQ(GetConsoleStatusText(), QLatin1String(c.status));
    // The last error is consulted only if a message was shown, so an error recorded silently
    // compares as empty text.
    EXPECT_EQ(answers.Messages().isEmpty() ? QString() : run.Context().GetLastError().text,
              c.message ? QString::fromLatin1(c.message) : QString());
    // Just one case sets a command, so it is picked out by its title; the others must report an
    // empty one.
    EXPECT_EQ(GetUlpExitCommand(run.scope), c.result == 0 && QLatin1String(c.title) == QLatin1String("exit with a command")
                                                ? QStringLiteral("grid")
                                                : QString());
  }
}

TEST(UlpContext, ASyntaxErrorIsReportedAtItsToken)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString program = folder.Write(QStringLiteral("p.ulp"), "\n\n   ) x;");
  tRun run({program});
  EXPECT_EQ(RunUlp(run.scope), -1);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages()[0].text, QStringLiteral("<html>%1(3):<br><br>syntax error</html>").arg(program));
  EXPECT_EQ(run.Context().GetLastError().column, 4);
}

TEST(UlpContext, AMissingProgramFailsWithoutAMessage)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  tRun run({folder.Path(QStringLiteral("none.ulp"))});
  // Called directly first and then through RunUlp, so that neither path shows a message.
  EXPECT_EQ(run.Context().ParseAndRun(), -1);
  EXPECT_EQ(RunUlp(run.scope), -1);
  EXPECT_TRUE(answers.Messages().isEmpty());
  // Nothing was read, so the line stays 0, while the file name is already known.
  EXPECT_EQ(run.Context().GetCurrentLine(), 0);
  EXPECT_EQ(run.Context().GetCurrentFileName(), folder.Path(QStringLiteral("none.ulp")));
}

TEST(UlpContext, AUsageRequestLeavesTheRunningContextCurrentAndIntact)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString running = folder.Write(QStringLiteral("running.ulp"), "x");
  const QString other = folder.Write(QStringLiteral("other.ulp"), "$ #");
  tRun run({running, QStringLiteral("a")});
  cUlpContext* context = GetUlpContext();
  cUlpSymbolTable* symbols = GetUlpSymbolTable();
  EXPECT_EQ(GetUlpLiveContextCount(), 1);
  {
    cUlpRunScope scope;
    // The second context becomes the current one while the first still exists, which is why the
    // count is 2.
    CreateUlpRunContext(scope, {other}, nullptr, nullptr);
    EXPECT_EQ(GetUlpLiveContextCount(), 2);
    EXPECT_NE(GetUlpContext(), context);
    EXPECT_EQ(GetUlpUsageText(scope), QString());
    // Must come before the checks below, since releasing the inner context is what makes the outer
    // one current again.
    ReleaseUlpRunContext(scope);
  }
  EXPECT_EQ(GetUlpContext(), context);
  EXPECT_EQ(GetUlpSymbolTable(), symbols);
  EXPECT_EQ(GetUlpLiveContextCount(), 1);
  EXPECT_TRUE(IsUlpRunning());
  EXPECT_EQ(GetUlpFileName(), running);
  EXPECT_EQ(context->GetBuiltinVariable("argc")->GetInt(false), 2);
  EXPECT_EQ(GetUlpSymbolTable()->LookupOrDeclare("argc")->value.node, context->GetBuiltinVariable("argc"));
  // Scanning still delivers the outer program's "x", so the other file's "$ #" has not replaced or
  // consumed that input.
  EXPECT_EQ(ScanAll(), QStringList{"new x"}) << "its input is untouched";
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(UlpContext, ARequiredVersionIsTheUsageTextOfAProgramWithoutOne)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  tRun run({folder.Write(QStringLiteral("p.ulp"), "x")});
  // As #require leaves it.
  run.Context().SetRequiredVersion(9 << 16 | 7 << 8);
  // The version is packed with the major number from bit 16 and the minor from bit 8: 9 << 16 | 7
  // << 8 is 0x090700, shown as 9.7.0.
  EXPECT_EQ(GetUlpUsageText(run.scope), QStringLiteral("Requires KELVO version 9.7.0 or higher"));
  EXPECT_TRUE(answers.Messages().isEmpty()) << "a usage request shows no error";
}

TEST(UlpContext, ReleaseRestoresTheRecordedVariantInOneUndoStep)
{
  TestObjects::tDrawingPair pair;
  cDrawWindow boardWindow;
  cDrawWindow schematicWindow;
  boardWindow.SetDrawing(pair.board);
  schematicWindow.SetDrawing(pair.schematic);
  // Linked in both directions, so that a step undone from one window also covers the other
  // drawing.
  boardWindow.GetUndoHandler().SetPartner(&schematicWindow.GetUndoHandler());
  schematicWindow.GetUndoHandler().SetPartner(&boardWindow.GetUndoHandler());
  // Both drawings need both variants, as switching in the schematic is expected to switch the
  // board too.
  for (const char* name : {"A", "B"}) {
    for (oAny* owner : {static_cast<oAny*>(pair.board->GetBoard()), static_cast<oAny*>(pair.schematic->GetSchematic())}) {
      auto* definition = new oVariantDef(owner);
      definition->SetName(QLatin1String(name));
      owner->Insert(definition);
    }
  }
  // Board first, then schematic: "A/B" would mean that the two had drifted apart.
  auto current = [&pair] {
    return pair.board->GetSettings().currentVariant + QLatin1Char('/') + pair.schematic->GetSettings().currentVariant;
  };
  pair.schematic->SetCurrentVariant(QStringLiteral("A"), false, true, true);
  ASSERT_EQ(current(), QStringLiteral("A/A"));
  tProgramFolder folder;
  {
    // The run starts while A is current, and A is what comes back when the block ends.
    tRun run({folder.Write(QStringLiteral("p.ulp"), "")}, pair.schematic);
    // What a program's setvariant does while it reads the design.
    pair.schematic->SetCurrentVariant(QStringLiteral("B"), false, true, true);
    ASSERT_EQ(current(), QStringLiteral("B/B"));
  }
  EXPECT_EQ(current(), QStringLiteral("A/A"));
  schematicWindow.GetUndoHandler().Undo(false);
  EXPECT_EQ(current(), QStringLiteral("B/B")) << "one step undoes the restoring in both drawings";
  schematicWindow.GetUndoHandler().Redo(false);
  EXPECT_EQ(current(), QStringLiteral("A/A"));
  {
    // Nothing changes the variant in this run. Had its release added a step anyway, the next undo
    // would take back that one and leave A/A.
    tRun run({folder.Path(QStringLiteral("p.ulp"))}, pair.schematic);
  }
  schematicWindow.GetUndoHandler().Undo(false);
  EXPECT_EQ(current(), QStringLiteral("B/B")) << "an unchanged variant adds no step";
  // The drawings belong to the pair, so the windows let go of them before they are destroyed.
  boardWindow.SetDrawing(nullptr);
  schematicWindow.SetDrawing(nullptr);
}
