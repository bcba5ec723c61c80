// The design rules the installation ships in "examples/design rules/examples": the
// program's own defaults and two rule sets of common fabrication classes. Each file is
// the text the rules writer gives for its rule set; each reads without a message, holds
// the figures it claims, passes the plausibility check of the dialog and checks the
// demonstration board, which is made on default.dru; a new board takes its rules from
// the default.dru of the design-rules folder.
#include "install_data.h"

#include "checks/d_drc.h"
#include "checks/designrules.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "dialogs/filedialog.h"
#include "cam_ui/processor/drillcollector.h"
#include "languages.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "../model/undoable_drawing.h"
#include "dialog_driver.h"
#include "drc_list_reset.h"
#include "file_contents.h"
#include "message_answers.h"
#include "process_runner.h"
#include "qt_print.h"
#include "scoped_setting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

namespace install_design_rules_test {

constexpr int PerMm = 320000;

int Mm(double mm)
{
  return int(mm * PerMm + (mm < 0 ? -0.5 : 0.5));
}

const char* const Folder = "examples/design rules/examples/";

// The board the shipped rules are checked on: the installation's demonstration project.
QString DemoBoardPath()
{
  return InstalledPath(QStringLiteral("examples/projects/examples/led-driver/led-driver.brd"));
}

// A shipped rule set: its file and how it is made from the program's defaults.
struct tShippedRules {
  const char* file;
  std::function<void(cDesignRules&)> make;
};

void SetAllClearances(cDesignRules& rules, int clearance)
{
  for (int* value : {&rules.mdWireWire, &rules.mdWirePad, &rules.mdWireVia, &rules.mdPadPad, &rules.mdPadVia,
                     &rules.mdViaVia, &rules.mdSmdPad, &rules.mdSmdVia, &rules.mdSmdSmd, &rules.mdViaViaSameLayer})
    *value = clearance;
}

void SetPadRings(cDesignRules& rules, int minimum, int maximum)
{
  rules.rlMinPadTop = rules.rlMinPadInner = rules.rlMinPadBottom = minimum;
  rules.rlMaxPadTop = rules.rlMaxPadInner = rules.rlMaxPadBottom = maximum;
}

void SetViaRings(cDesignRules& rules, int minimum, int maximum)
{
  rules.rlMinViaOuter = rules.rlMinViaInner = minimum;
  rules.rlMaxViaOuter = rules.rlMaxViaInner = maximum;
}

// The rule sets as they are made; the files are the writer's text of them. Setting
// KELVO_WRITE_INSTALL_DATA while the test runs writes them into the source tree.
const std::vector<tShippedRules>& ShippedRules()
{
  static const std::vector<tShippedRules> shipped = {
      // The built-in rules on the common 1.6 mm two-layer board: the built-in 0.15 mm
      // between the copper layers is no board anybody makes.
      {"default.dru", [](cDesignRules& rules) { rules.mtIsolate[0] = Mm(1.53); }},
      {"2-layer-0.15mm.dru",
       [](cDesignRules& rules) {
         rules.SetDescription(QStringLiteral(
             "<language en>\n<b>Two layers, 0.15 mm track and space</b>\n<p>\n"
             "The common class of two-layer boards: 1.6 mm FR-4 with 35 &micro;m copper on both sides,\n"
             "0.15 mm tracks and gaps, 0.3 mm smallest drill, 0.15 mm annular ring on vias\n"
             "and on pads (no wider, so that 1.27 mm headers keep their gap), 0.05 mm solder mask\n"
             "expansion, vias up to 0.5 mm drill tented, copper at least 0.3 mm from the board edge.\n"
             "</language en>"));
         rules.SetLayerSetup(QStringLiteral("(1*16)"));
         rules.mtIsolate[0] = Mm(1.53);
         SetAllClearances(rules, Mm(0.15));
         rules.mdCopperDimension = Mm(0.3);
         rules.mdDrill = Mm(0.25);
         rules.msWidth = Mm(0.15);
         rules.msDrill = Mm(0.3);
         // A pad ring of 0.15 mm at most: the 0.80 mm holes of 1.27 mm headers then take
         // 1.10 mm pads that keep the clearance between them; larger pads keep the
         // diameter their package gives them.
         SetPadRings(rules, Mm(0.15), Mm(0.15));
         SetViaRings(rules, Mm(0.15), Mm(0.5));
         rules.mlMinStopFrame = rules.mlMaxStopFrame = Mm(0.05);
         rules.mlViaStopLimit = Mm(0.5);
         rules.slThermalIsolate = Mm(0.3);
       }},
      {"4-layer-0.125mm.dru",
       [](cDesignRules& rules) {
         rules.SetDescription(QStringLiteral(
             "<language en>\n<b>Four layers, 0.125 mm track and space</b>\n<p>\n"
             "A 1.6 mm four-layer stack: 35 &micro;m outer copper on 0.2 mm prepreg, inner layers 2 and 15\n"
             "of 17.5 &micro;m copper on a 1.095 mm core, meant as ground and supply planes;\n"
             "through vias only. 0.125 mm tracks and gaps, 0.2 mm smallest drill, 0.125 mm\n"
             "annular ring on vias and 0.18 mm on pads, 0.3 mm thermal gap in the planes,\n"
             "0.05 mm solder mask expansion, vias up to 0.5 mm drill tented, copper at least\n"
             "0.3 mm from the board edge.\n</language en>"));
         rules.SetLayerSetup(QStringLiteral("(1+2*15+16)"));
         rules.mtCopper[0] = rules.mtCopper[15] = Mm(0.035);
         rules.mtCopper[1] = rules.mtCopper[14] = Mm(0.0175);
         rules.mtIsolate[0] = rules.mtIsolate[14] = Mm(0.2);
         rules.mtIsolate[1] = Mm(1.095);
         SetAllClearances(rules, Mm(0.125));
         rules.mdCopperDimension = Mm(0.3);
         rules.mdDrill = Mm(0.25);
         rules.msWidth = Mm(0.125);
         rules.msDrill = Mm(0.2);
         SetPadRings(rules, Mm(0.18), Mm(0.5));
         SetViaRings(rules, Mm(0.125), Mm(0.5));
         rules.mlMinStopFrame = rules.mlMaxStopFrame = Mm(0.05);
         rules.mlViaStopLimit = Mm(0.5);
         rules.slThermalIsolate = Mm(0.3);
       }},
  };
  return shipped;
}

QString Installed(const char* file)
{
  return InstalledPath(QLatin1String(Folder) + QLatin1String(file));
}

// The figures a file claims, as a fabricator states them.
struct tClaim {
  const char* file;
  double clearance;  // every clearance between different signals, mm
  double width;      // smallest track, mm
  double drill;      // smallest drill, mm
  double viaRing;    // smallest annular ring of a via on the outer layers, mm
  double padRing;    // smallest annular ring of a pad on the top, mm
  double padRingMax; // largest annular ring the rules give a pad on the top, mm
  double stopFrame;  // solder mask expansion, mm
  double edge;       // copper to the board edge, mm
  double smallestVia;  // copper diameter of a via of the smallest drill, mm
  QVector<int> layers;
  double thickness;  // mm
};

const tClaim Claims[] = {
    {"default.dru", 0.1524, 0.1524, 0.35, 0.2032, 0.254, 0.508, 0.1016, 1.016, 0.7564, {1, 16}, 1.6},
    {"2-layer-0.15mm.dru", 0.15, 0.15, 0.3, 0.15, 0.15, 0.15, 0.05, 0.3, 0.6, {1, 16}, 1.6},
    {"4-layer-0.125mm.dru", 0.125, 0.125, 0.2, 0.125, 0.18, 0.5, 0.05, 0.3, 0.45, {1, 2, 15, 16}, 1.6},
};

QVector<int> CopperLayers(const cLayerStack& stack)
{
  QVector<int> layers;
  for (int layer = 1; layer <= 16; ++layer)
    if (stack.IsPresent(layer))
      layers << layer;
  return layers;
}

// The kinds and layers of the findings of the last check, as "Kind@layer".
QStringList Findings()
{
  QStringList found;
  const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    int code = 0, layer = 0;
    const QString text = list.GetError(i)->GetText(code, layer);
    found << QStringLiteral("%1@%2").arg(text).arg(layer);
  }
  return found;
}


// Each shipped file is byte for byte what the rules writer writes for its rule set, so
// that it reads back exactly and the built-in defaults cannot drift from default.dru.
TEST(ShippedDesignRules, EachFileIsTheWritersTextOfItsRuleSet)
{
  QTemporaryDir folder;
  const bool update = !qEnvironmentVariableIsEmpty("KELVO_WRITE_INSTALL_DATA");
  for (const tShippedRules& shipped : ShippedRules()) {
    SCOPED_TRACE(shipped.file);
    cDesignRules rules;
    shipped.make(rules);
    const QString written = folder.filePath(QLatin1String(shipped.file));
    ASSERT_TRUE(rules.WriteDruFile(written));
    if (update) {
      const QString source = InstallDataSource() + QLatin1Char('/') + QLatin1String(Folder) + QLatin1String(shipped.file);
      QDir().mkpath(QFileInfo(source).path());
      ASSERT_TRUE(WriteFileBytes(source, ReadFileBytes(written)));
    }
    EXPECT_EQ(ReadFileBytes(Installed(shipped.file)), ReadFileBytes(written));
  }
  // Nothing else lies in the folder that the test does not know.
  QStringList names;
  for (const tShippedRules& shipped : ShippedRules())
    names << QLatin1String(shipped.file);
  names.sort();
  EXPECT_EQ(QDir(InstalledPath(QLatin1String(Folder))).entryList(QDir::Files, QDir::Name), names);
}

TEST(ShippedDesignRules, EachFileReadsWithoutAMessageAndHoldsTheFiguresItClaims)
{
  for (const tClaim& claim : Claims) {
    SCOPED_TRACE(claim.file);
    cMessageAnswers answers;
    cDesignRules rules;
    ASSERT_TRUE(rules.ReadDruFile(Installed(claim.file)));
    EXPECT_EQ(rules.GetName(), QFileInfo(QLatin1String(claim.file)).completeBaseName());
    EXPECT_TRUE(rules.GetDescription().startsWith(QStringLiteral("<language en>\n<b>")))
        << rules.GetDescription().toStdString();
    for (int value : {rules.mdWireWire, rules.mdWirePad, rules.mdWireVia, rules.mdPadPad, rules.mdPadVia,
                      rules.mdViaVia})
      EXPECT_EQ(value, Mm(claim.clearance));
    // Within one signal no gap is asked above the one between signals.
    for (int value : {rules.mdSmdPad, rules.mdSmdSmd})
      EXPECT_LE(value, rules.mdPadPad);
    EXPECT_LE(rules.mdSmdVia, rules.mdPadVia);
    EXPECT_EQ(rules.msWidth, Mm(claim.width));
    EXPECT_EQ(rules.msDrill, Mm(claim.drill));
    EXPECT_GT(rules.msMicroVia, rules.msDrill) << "no micro vias";
    EXPECT_EQ(rules.rlMinViaOuter, Mm(claim.viaRing));
    EXPECT_EQ(rules.rlMinPadTop, Mm(claim.padRing));
    EXPECT_EQ(rules.rlMinPadBottom, Mm(claim.padRing));
    EXPECT_EQ(rules.rlMaxPadTop, Mm(claim.padRingMax));
    EXPECT_EQ(rules.rlMaxPadBottom, Mm(claim.padRingMax));
    EXPECT_EQ(rules.GetStopMaskFrame(Mm(1.5)), Mm(claim.stopFrame));
    EXPECT_EQ(rules.mdCopperDimension, Mm(claim.edge));
    // A via of the smallest drill, as the rules make it on the outer layers.
    EXPECT_EQ(rules.GetViaDiameter(1, rules.msDrill, 0, false), Mm(claim.smallestVia));
    cLayerStack stack(rules.GetLayerSetup());
    ASSERT_TRUE(stack.ParseSetup()) << stack.GetErrorText().toStdString();
    EXPECT_EQ(CopperLayers(stack), claim.layers);
    EXPECT_EQ(stack.GetStepCount(), 1) << "through vias only";
    EXPECT_NEAR(rules.GetBoardThickness(stack) / double(PerMm), claim.thickness, 0.0005);
    // The dialog's plausibility check asks nothing.
    EXPECT_TRUE(rules.CheckPlausibility());
    EXPECT_EQ(answers.Texts(), QStringList());
  }
}

// default.dru holds the built-in rules on a 1.6 mm board: a board that takes its rules
// from the file checks, routes and outputs as one with none, the description is the
// built-in one, and only the core between its two copper layers is 1.53 mm.
TEST(ShippedDesignRules, DefaultDruIsTheBuiltInRulesFieldByFieldButTheCore)
{
  cMessageAnswers answers;
  const cDesignRules builtIn;
  cDesignRules read;
  // A start from other values shows that every field comes from the file.
  SetAllClearances(read, 1);
  read.SetDescription(QString());
  read.SetLayerSetup(QStringLiteral("(1*2*15*16)"));
  read.msWidth = read.msDrill = read.maxErrors = 7;
  read.rvPadTop = read.dpGapFactor = 0.1;
  read.checkFont = false;
  read.useDiameter = 0;
  read.mtIsolate[3] = 5;
  ASSERT_TRUE(read.ReadDruFile(Installed("default.dru")));
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_EQ(read.mtIsolate[0], Mm(1.53));
  EXPECT_EQ(builtIn.mtIsolate[0], Mm(0.15));
  read.mtIsolate[0] = builtIn.mtIsolate[0];
  EXPECT_EQ(read.GetName(), builtIn.GetName());
  // The description is the built-in one; the reader joins its language sections in
  // their usual form, with a line break after the closing tag.
  EXPECT_EQ(SplitLanguageSections(read.GetDescription()), SplitLanguageSections(builtIn.GetDescription()));
  EXPECT_EQ(read.GetDescription(), builtIn.GetDescription() + QLatin1Char('\n'));
  EXPECT_EQ(read.GetLayerSetup(), builtIn.GetLayerSetup());
  // The parameter block field by field, as the lines of the file name them.
  QTemporaryDir folder;
  cDesignRules readCopy(read), builtInCopy(builtIn);
  ASSERT_TRUE(readCopy.WriteDruFile(folder.filePath(QStringLiteral("read.dru"))));
  ASSERT_TRUE(builtInCopy.WriteDruFile(folder.filePath(QStringLiteral("built-in.dru"))));
  const QList<QByteArray> readLines = ReadFileBytes(folder.filePath(QStringLiteral("read.dru"))).split('\n');
  const QList<QByteArray> builtInLines = ReadFileBytes(folder.filePath(QStringLiteral("built-in.dru"))).split('\n');
  ASSERT_EQ(readLines.size(), builtInLines.size());
  for (int i = 0; i < readLines.size(); ++i)
    EXPECT_EQ(readLines[i], builtInLines[i]);
  read.SetDescription(builtIn.GetDescription());
  EXPECT_FALSE(read.Differs(builtIn)) << "also the fields no line names";
}

// The design rules dialog of a board loads each file without a question, shows its
// rules under the file's name, and its OK passes them to the board unchanged.
TEST(ShippedDesignRules, TheDialogLoadsEachFileWithoutAQuestion)
{
  for (const tClaim& claim : Claims) {
    SCOPED_TRACE(claim.file);
    cMessageAnswers answers;
    TestObjects::tUndoableDrawing board{new oBoard()};
    cDesignRules working(*board.drawing.GetDesignRules());
    FileDialogContextHandler contexts;
    QStringList captions;
    const cFileDialogHook previous = SetFileDialogHook([&](const QString& caption, const QString&, const QString&) {
      captions << caption;
      return Installed(claim.file);
    });
    cDesignRulesDialog dialog(nullptr, &working, &board.window, false);
    dialog.Load();
    SetFileDialogHook(previous);
    EXPECT_EQ(captions, QStringList{"Load"});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Design Rules (%1)").arg(QFileInfo(QLatin1String(claim.file)).completeBaseName()));
    cDesignRules expected;
    ASSERT_TRUE(expected.ReadDruFile(Installed(claim.file)));
    EXPECT_FALSE(working.Differs(expected));
    // Apply runs the plausibility check, which asks nothing, and gives the board the rules.
    ClickButton(&dialog, "Apply");
    EXPECT_FALSE(board.drawing.GetDesignRules()->Differs(expected));
    EXPECT_EQ(answers.Texts(), QStringList());
  }
}

// Each rule set loaded into the demonstration board as the DRC command's LOAD does,
// then the whole board checked: the board has no finding under any of them.
TEST(ShippedDesignRules, TheDemonstrationBoardIsCleanUnderEachRuleSet)
{
  const struct {
    const char* file;
    QVector<int> layers;
    QStringList findings;
  } cases[] = {
      {"default.dru", {1, 16}, {}},
      {"2-layer-0.15mm.dru", {1, 16}, {}},
      {"4-layer-0.125mm.dru", {1, 2, 15, 16}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    tDrcListReset reset;
    cMessageAnswers answers;
    QString report;
    std::unique_ptr<oDrawing> board(
        LoadDrawingFromXml(QFileInfo(DemoBoardPath()).fileName(), QString::fromUtf8(ReadFileBytes(DemoBoardPath())), &report));
    ASSERT_TRUE(board && board->GetBoard()) << report.toStdString();
    ASSERT_TRUE(board->LoadDesignRules(Installed(c.file), false));
    const cDesignRules& rules = *board->GetDesignRules();
    EXPECT_EQ(rules.GetName(), QFileInfo(QLatin1String(c.file)).completeBaseName());
    QVector<int> layers;
    for (uint32_t layer : cDrillCollector(board.get()).GetCopperLayers())
      layers << int(layer);
    EXPECT_EQ(layers, c.layers) << "the board's signal layers follow the rules' layer setup";
    {
      cDrcRun run(&rules, board.get(), board->GetSettings().GetLayerInfo().flags, INT32_MIN, INT32_MIN, INT32_MAX,
                  INT32_MAX);
      ASSERT_TRUE(run.Run());
    }
    EXPECT_EQ(Findings(), c.findings);
    EXPECT_EQ(answers.Texts(), QStringList());
  }
}

// The demonstration board is made on default.dru and keeps its rules: a two-layer board
// of 1.6 mm, as the layer stack program tells a user who runs it on the board.
TEST(ShippedDesignRules, TheDemonstrationBoardIsATwoLayerBoardOf1600Microns)
{
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> board(
      LoadDrawingFromXml(QFileInfo(DemoBoardPath()).fileName(), QString::fromUtf8(ReadFileBytes(DemoBoardPath())), &report));
  ASSERT_TRUE(board && board->GetBoard()) << report.toStdString();
  const cDesignRules& rules = *board->GetDesignRules();
  cDesignRules shipped;
  ASSERT_TRUE(shipped.ReadDruFile(Installed("default.dru")));
  shipped.SetName(rules.GetName());
  shipped.SetDescription(rules.GetDescription());
  EXPECT_FALSE(rules.Differs(shipped)) << "the board's rules are those of default.dru";
  cLayerStack stack(rules.GetLayerSetup());
  ASSERT_TRUE(stack.ParseSetup());
  EXPECT_EQ(CopperLayers(stack), (QVector<int>{1, 16}));
  EXPECT_EQ(rules.GetBoardThickness(stack), Mm(1.6));

  QTemporaryDir work;
  const QString copy = work.filePath(QStringLiteral("led-driver.brd"));
  ASSERT_TRUE(QFile::copy(DemoBoardPath(), copy));
  const QString text = work.filePath(QStringLiteral("layers.txt"));
  cProcessOptions options;
  options.timeoutMs = 120000;
  // The board's window stays until the QUIT.
  options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
  const cProcessResult run =
      RunKelvo({QStringLiteral("-C"), QStringLiteral("RUN layer_stack '%1'; QUIT").arg(text), copy}, options);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_EQ(SaidByRun(run).toStdString(), std::string());
  const QString written = QString::fromUtf8(ReadFileBytes(text));
  EXPECT_TRUE(written.contains(QStringLiteral("\nTotal board thickness: 1.600 mm\n"))) << qPrintable(written);
  EXPECT_TRUE(written.contains(QRegularExpression(QStringLiteral("\n +Core +1\\.530\n")))) << qPrintable(written);
  EXPECT_FALSE(written.contains(QStringLiteral("0.220"))) << qPrintable(written);
  EXPECT_EQ(answers.Texts(), QStringList());
}

// A new board takes its rules from default.dru in the first design-rules folder: the
// shipped one gives the built-in rules; another file put there in its place gives its own.
TEST(ShippedDesignRules, ANewBoardTakesItsRulesFromTheDefaultDruOfTheRulesFolder)
{
  const struct {
    const char* shipped;
    int wireWire;
    const char* layerSetup;
  } cases[] = {
      {"default.dru", cDesignRules().mdWireWire, "(1*16)"},
      {"4-layer-0.125mm.dru", Mm(0.125), "(1+2*15+16)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shipped);
    cMessageAnswers answers;
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(Installed(c.shipped), folder.filePath(QStringLiteral("default.dru"))));
    cScopedSetting rulesFolders(QStringLiteral("Directories.Dru"), folder.path() + QStringLiteral(";$ZAZEREDA/examples/design rules/examples"));
    std::unique_ptr<oDrawing> board(CreateNewDrawing(folder.filePath(QStringLiteral("new.brd")), dkBoard, false));
    ASSERT_TRUE(board && board->GetBoard());
    const cDesignRules& rules = *board->GetDesignRules();
    EXPECT_EQ(rules.GetName(), QStringLiteral("default"));
    EXPECT_EQ(rules.mdWireWire, c.wireWire);
    EXPECT_EQ(rules.GetLayerSetup(), QLatin1String(c.layerSetup));
    cDesignRules fromFile;
    ASSERT_TRUE(fromFile.ReadDruFile(Installed(c.shipped)));
    fromFile.SetName(QStringLiteral("default"));
    EXPECT_FALSE(rules.Differs(fromFile));
    EXPECT_EQ(answers.Texts(), QStringList());
  }
}

} // namespace install_design_rules_test
