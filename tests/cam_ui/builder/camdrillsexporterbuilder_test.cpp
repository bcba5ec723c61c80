// The drills builder of JSON CAM jobs: the checks of the section and its elements with
// their texts, the warning about drill spans no file covers, the Excellon exporters it
// makes with their settings, and their file names through the job's placeholders.
#include "cam_ui/builder/camdrillsexporterbuilder.h"

#include "cam_ui/builder/camoutputpath.h"
#include "checks/designrules.h"

#include "cam_ui/processor/drillcollector.h"
#include "cam_ui/processor/excellon.h"

#include "../../output/cam_demo.h"
#include "../../output/gerbv_runner.h"
#include "builder_boards.h"
#include "message_answers.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace DrillsBuilderTest {

using BuilderTest::Json;

// A drill section around the elements given (the inside of "outputs").
QJsonObject Section(const QString& elements,
                    const QString& head = QStringLiteral(
                        "\"output_type\": \"drill\", \"filename_prefix\": \"CAMOutputs/DrillFiles\", "
                        "\"format_specifier\": {\"integer\": 3, \"decimal\": 3}"))
{
  // The head is replaced as a whole, so a test can leave out the output type or the precision that
  // the default supplies. Both texts go in through one arg call, so that markers inside the
  // elements, if there were any, would not be filled by mistake.
  return Json(QStringLiteral("{%1, \"outputs\": [%2]}").arg(head, elements).toUtf8().constData());
}

// An "excellon" element over the layers given with every kind of hole.
QString Excellon(int from, int to, const QString& extra = QString())
{
  // %NAME, %FROM and %TO pass through unharmed, because arg fills only markers made of digits. The
  // extra text goes in just before the closing brace and has to begin with its own comma, for
  // instance to add advanced_options.
  return QStringLiteral(
             "{\"type\": \"excellon\", \"name\": \"drill\", \"filename_format\": \"%NAME_%FROM-%TO.xln\", "
             "\"layers\": {\"from\": %1, \"to\": %2}, "
             "\"drills\": {\"NPTH\": true, \"PTH\": true, \"VIA\": true}%3}")
      .arg(from)
      .arg(to)
      .arg(extra);
}

// Returns a reference to the exporter's own settings, so the exporter must be kept while it is
// used. With a wrong type of exporter the failure is recorded and default settings are returned,
// which lets the test continue.
const ExcellonSettings& Settings(const std::shared_ptr<CamExporter::ICamExporter>& exporter)
{
  const auto* excellon = dynamic_cast<const cExcellon*>(exporter.get());
  // Static because a reference to it is returned.
  static const ExcellonSettings none;
  EXPECT_NE(excellon, nullptr);
  return excellon && excellon->GetSettings() ? *excellon->GetSettings() : none;
}

TEST(CamDrillsExporterBuilder, ChecksTheSectionAndItsElements)
{
  // The verdict stands beside the errors because it cannot be derived from them: a drills or
  // advanced_options value that is no object is refused without any text.
  struct tCase {
    const char* what;
    QJsonObject section;
    bool verdict;
    QStringList errors;
  };
  // Written out in full, since Section would always add an outputs array.
  const QString noOutputs = QStringLiteral("{\"output_type\": \"gerber\"}");
  // The checks come in stages. A wrong output type and a missing outputs array are reported
  // together, but either hides what follows: the case with type gerber has no precision and a span
  // from 16 to 1, and neither is mentioned. Within outputs the first refused element ends the
  // checks, as the cases with a bad element in front of Excellon(16, 16) show: the error about its
  // layers does not appear.
  const std::vector<tCase> cases = {
      {"good excellon", Section(Excellon(1, 16)), true, {}},
      {"empty outputs", Section(QString()), true, {}},
      {"bad output type",
       Section(Excellon(16, 1), QStringLiteral("\"output_type\": \"gerber\"")),
       false,
       {"Invalid drill output type"}},
      {"bad output type, no outputs",
       Json(noOutputs.toUtf8().constData()),
       false,
       {"Invalid drill output type", "Drills section is missing outputs array"}},
      {"outputs not an array",
       Json("{\"output_type\": \"drill\", \"format_specifier\": {\"integer\": 3, \"decimal\": 3}, "
            "\"outputs\": {}}"),
       false,
       {"Drills section is missing outputs array"}},
      {"no precision",
       Section(Excellon(1, 16), QStringLiteral("\"output_type\": \"drill\"")),
       false,
       {"Drills section does not specify output precision"}},
      {"integer 7",
       Section(Excellon(1, 16),
               QStringLiteral("\"output_type\": \"drill\", \"format_specifier\": {\"integer\": 7, "
                              "\"decimal\": 3}")),
       false,
       {"Output precision of drills section is invalid"}},
      // The Excellon writer takes 3 to 9 digits in all: each digit count may be in its
      // range and the sum still not.
      {"integer 0, decimal 2",
       Section(Excellon(1, 16),
               QStringLiteral("\"output_type\": \"drill\", \"format_specifier\": {\"integer\": 0, "
                              "\"decimal\": 2}")),
       false,
       {"Output precision of drills section is invalid"}},
      {"integer 6, decimal 5",
       Section(Excellon(1, 16),
               QStringLiteral("\"output_type\": \"drill\", \"format_specifier\": {\"integer\": 6, "
                              "\"decimal\": 5}")),
       false,
       {"Output precision of drills section is invalid"}},
      {"integer 5, decimal 5",
       Section(Excellon(1, 16),
               QStringLiteral("\"output_type\": \"drill\", \"format_specifier\": {\"integer\": 5, "
                              "\"decimal\": 5}")),
       false,
       {"Output precision of drills section is invalid"}},
      {"integer 6, decimal 3",
       Section(Excellon(1, 16),
               QStringLiteral("\"output_type\": \"drill\", \"format_specifier\": {\"integer\": 6, "
                              "\"decimal\": 3}")),
       true,
       {}},
      {"integer 1, decimal 2",
       Section(Excellon(1, 16),
               QStringLiteral("\"output_type\": \"drill\", \"format_specifier\": {\"integer\": 1, "
                              "\"decimal\": 2}")),
       true,
       {}},
      {"decimal 6",
       Section(Excellon(1, 16),
               QStringLiteral("\"output_type\": \"drill\", \"format_specifier\": {\"integer\": 3, "
                              "\"decimal\": 6}")),
       false,
       {"Output precision of drills section is invalid"}},
      {"prefix not a text",
       Section(Excellon(1, 16), QStringLiteral("\"output_type\": \"drill\", \"filename_prefix\": 3, "
                                               "\"format_specifier\": {\"integer\": 3, \"decimal\": 3}")),
       false,
       {"filename_prefix of Excellon output is not defined"}},
      {"from 16",
       Section(Excellon(16, 16)),
       false,
       {"Layer from configuration of drills section is invalid"}},
      {"to 1", Section(Excellon(1, 1)), false, {"Layer to configuration of drills section is invalid"}},
      {"from 10 to 3", Section(Excellon(10, 3)), true, {}},
      {"element not an object",
       Section(QStringLiteral("5, ") + Excellon(16, 16)),
       false,
       {"Drills sections contains an invalid output (not a JSON object)"}},
      {"type gerber stops the checks",
       Section(QStringLiteral("{\"type\": \"gerber\"}, ") + Excellon(16, 16)),
       false,
       {"Drills sections contains an invalid output type"}},
      {"no format",
       Section(QStringLiteral("{\"type\": \"excellon\", \"name\": \"d\"}")),
       false,
       {"filename_format of Excellon output is not defined"}},
      {"no name",
       Section(QStringLiteral("{\"type\": \"excellon\", \"filename_format\": \"\"}")),
       false,
       {"Name of Excellon output is not defined"}},
      {"no layers",
       Section(QStringLiteral("{\"type\": \"excellon\", \"filename_format\": \"\", \"name\": \"d\"}")),
       false,
       {"Excellon layers are undefined"}},
      {"drills not an object",
       Section(QStringLiteral("{\"type\": \"excellon\", \"filename_format\": \"\", \"name\": \"d\", "
                              "\"layers\": {\"from\": 1, \"to\": 16}, \"drills\": 1}")),
       false,
       {}},
      {"no PTH",
       Section(QStringLiteral(
           "{\"type\": \"excellon\", \"filename_format\": \"\", \"name\": \"d\", "
           "\"layers\": {\"from\": 1, \"to\": 16}, \"drills\": {\"NPTH\": true, \"VIA\": true}}")),
       false,
       {"PTH of drills is not defined"}},
      {"no rotate",
       Section(Excellon(1, 16,
                        QStringLiteral(", \"advanced_options\": {\"offset_x\": 1, \"offset_y\": 2, "
                                       "\"mirror\": false, \"upside_down\": false}"))),
       false,
       {"Can't Parse rotate attribute, must be a bool"}},
      {"offset_y a text",
       Section(
           Excellon(1, 16, QStringLiteral(", \"advanced_options\": {\"offset_x\": 1, \"offset_y\": \"2\"}"))),
       false,
       {"Can't Parse offset_y attribute, must be a number"}},
      {"advanced options not an object",
       Section(Excellon(1, 16, QStringLiteral(", \"advanced_options\": 1"))),
       false,
       {}},
      {"autodrills without format",
       Section(QStringLiteral("{\"type\": \"autodrills\"}")),
       false,
       {"filename_format of Excellon output is not defined", "Invalid filename_format"}},
      {"autodrills with bad options",
       Section(
           QStringLiteral("{\"type\": \"autodrills\", \"filename_format\": \"\", \"advanced_options\": []}")),
       false,
       {"Invalid filename_format"}},
      {"good autodrills",
       Section(QStringLiteral("{\"type\": \"autodrills\", \"filename_format\": \"\"}")),
       true,
       {}},
      {"autodrills of some kinds",
       Section(QStringLiteral("{\"type\": \"autodrills\", \"filename_format\": \"\", "
                              "\"drills\": {\"NPTH\": false, \"PTH\": true, \"VIA\": true}}")),
       true,
       {}},
      {"autodrills with drills not an object",
       Section(QStringLiteral("{\"type\": \"autodrills\", \"filename_format\": \"\", \"drills\": true}")),
       false,
       {"drills of Excellon output is not an object"}},
      {"autodrills with a kind missing",
       Section(QStringLiteral("{\"type\": \"autodrills\", \"filename_format\": \"\", "
                              "\"drills\": {\"NPTH\": false, \"VIA\": true}}")),
       false,
       {"PTH of drills is not defined"}},
  };
  // The two ends of a span are checked separately: from may not be 16 and to may not be 1. Their
  // order is not compared, so 10 to 3 passes.
  for (const tCase& c : cases) {
    // For the precision, the digit counts have limits of their own besides the sum of 3 to 9: 3
    // and 6 make 9, yet six decimals are refused, while 6 and 3 pass. At the lower end 0 + 2 = 2
    // is too few and 1 + 2 = 3 is just enough.
    cCamDrillsExporterBuilder builder;
    builder.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
    EXPECT_EQ(builder.Validate(c.section, nullptr), c.verdict) << c.what;
    // Whole lists again: autodrills without a format must give both its texts, the general one
    // first, while bad advanced options give the general "Invalid filename_format" alone.
    EXPECT_EQ(builder.GetErrors(), c.errors) << c.what;
    // Coverage can be judged only against a board, and none is passed here.
    EXPECT_TRUE(builder.GetWarnings().empty()) << c.what;
  }
}

TEST(CamDrillsExporterBuilder, WarnsWhenAFileLeavesADrillSpanUncovered)
{
  struct tCase {
    const char* what;
    const char* setup;
    QString elements;
    size_t warnings;
  };
  // Automatic drills count as covering each span wherever they stand in the list, before or after
  // the other elements.
  const QString autodrills = QStringLiteral("{\"type\": \"autodrills\", \"filename_format\": \"\"}");
  // Lacks its filename_format and is refused as an element, but its type alone is enough for the
  // coverage.
  const QString badAutodrills = QStringLiteral("{\"type\": \"autodrills\"}");
  // The setup (1*16) has one drill span. ((1*2)+(15*16)) has three: 1 to 2, 15 to 16 and, from the
  // outer parentheses, 1 to 16. A file covers a span only if both ends match, so a file from 1 to
  // 2 does not cover 1 to 16. With two of the three spans given, one warning remains.
  const std::vector<tCase> cases = {
      {"through span covered", "(1*16)", Excellon(1, 16), 0},
      {"through span missed", "(1*16)", Excellon(1, 2), 1},
      {"no element", "(1*16)", QString(), 1},
      {"autodrills first", "(1*16)", autodrills + QStringLiteral(", ") + Excellon(1, 2), 0},
      {"autodrills last", "(1*16)", Excellon(1, 2) + QStringLiteral(", ") + autodrills, 0},
      {"refused autodrills still covers", "(1*16)", Excellon(1, 2) + QStringLiteral(", ") + badAutodrills, 0},
      {"blind spans all covered", "((1*2)+(15*16))",
       Excellon(1, 2) + QStringLiteral(", ") + Excellon(1, 16) + QStringLiteral(", ") + Excellon(15, 16), 0},
      {"blind span missed", "((1*2)+(15*16))", Excellon(1, 2) + QStringLiteral(", ") + Excellon(1, 16), 1},
      // The swapped span is refused as an element but still counts as covering.
      {"swapped spans cover", "((1*2)+(15*16))",
       Excellon(2, 1) + QStringLiteral(", ") + Excellon(1, 16) + QStringLiteral(", ") + Excellon(16, 15), 0},
  };
  for (const tCase& c : cases) {
    cMessageAnswers answers;
    // The board is empty apart from its setup, so no warning about actual holes can mix in.
    auto loaded = BuilderTest::SetupBoard(QString::fromLatin1(c.setup));
    ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
    cCamDrillsExporterBuilder builder;
    builder.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
    // The verdict is not looked at, because some of these sections are refused and must still be
    // examined for coverage.
    builder.Validate(Section(c.elements), loaded.drawing.get());
    // Fatal and ahead of the loop, which would otherwise pass unnoticed when a warning is missing.
    ASSERT_EQ(builder.GetWarnings().size(), c.warnings) << c.what;
    for (const JSONParser::CAMJobParserWarning& warning : builder.GetWarnings()) {
      EXPECT_EQ(warning.kind, 0) << c.what;
      // A span warning has an empty text; the warnings about holes, tested below, are told apart
      // by having one.
      EXPECT_TRUE(warning.text.isEmpty()) << c.what;
    }
    // The same sections without a board: there are no spans to compare, so even the uncovered ones
    // stay silent.
    cCamDrillsExporterBuilder withoutBoard;
    withoutBoard.Validate(Section(c.elements), nullptr);
    EXPECT_TRUE(withoutBoard.GetWarnings().empty()) << c.what;
  }
}

// The demonstration board's holes: a via, three pads and a hole, all from 1 to 16.
TEST(CamDrillsExporterBuilder, WarnsOfTheHolesNoFileTakes)
{
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  // Builds an element with a free choice of kinds. The two numbers are filled first and the three
  // truth values in one call afterwards, in the order %3, %4, %5.
  const auto kinds = [](int from, int to, bool npth, bool pth, bool via) {
    return QStringLiteral("{\"type\": \"excellon\", \"name\": \"d\", \"filename_format\": \"\", "
                          "\"layers\": {\"from\": %1, \"to\": %2}, "
                          "\"drills\": {\"NPTH\": %3, \"PTH\": %4, \"VIA\": %5}}")
        .arg(from)
        .arg(to)
        .arg(npth ? "true" : "false", pth ? "true" : "false", via ? "true" : "false");
  };
  // The same choice for automatic drills, which name no layers.
  const auto autodrills = [](bool npth, bool pth, bool via) {
    return QStringLiteral("{\"type\": \"autodrills\", \"filename_format\": \"\", "
                          "\"drills\": {\"NPTH\": %1, \"PTH\": %2, \"VIA\": %3}}")
        .arg(npth ? "true" : "false", pth ? "true" : "false", via ? "true" : "false");
  };
  // The expected texts carry the count for each kind: three plated pads, one non-plated hole and
  // one via. When several are due they come in the order PTH, NPTH, VIA.
  const QString pth = QStringLiteral("Holes of kind PTH between layers 1 and 16 that no drill file takes: 3.");
  const QString npth = QStringLiteral("Holes of kind NPTH between layers 1 and 16 that no drill file takes: 1.");
  const QString via = QStringLiteral("Holes of kind VIA between layers 1 and 16 that no drill file takes: 1.");
  // A hole counts as taken when some element has both its span and its kind, so several elements
  // can share the kinds between them. A file from 1 to 2 takes none of these holes, whatever kinds
  // it names. Automatic drills cover the span but only the kinds they ask for; without a drills
  // object they take all three.
  const struct {
    const char* what;
    QString elements;
    QStringList warnings;
  } cases[] = {
      {"automatic drills take all", QStringLiteral("{\"type\": \"autodrills\", \"filename_format\": \"\"}"), {}},
      {"automatic drills of the plated kinds", autodrills(false, true, true), {npth}},
      {"automatic plated drills and a non-plated file", autodrills(false, true, true) + "," + kinds(1, 16, true, false, false),
       {}},
      {"automatic drills of vias alone", autodrills(false, false, true), {pth, npth}},
      {"one file of every kind", kinds(1, 16, true, true, true), {}},
      {"kinds in files of their own", kinds(1, 16, true, false, false) + "," + kinds(1, 16, false, true, true), {}},
      {"vias only", kinds(1, 16, false, false, true), {pth, npth}},
      {"another span", kinds(1, 2, true, true, true), {pth, npth, via}},
      {"no file", QString(), {pth, npth, via}},
  };
  for (const auto& c : cases) {
    cCamDrillsExporterBuilder builder;
    builder.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
    // Holes left over are a warning and not an error, so the section is still valid.
    EXPECT_TRUE(builder.Validate(Section(c.elements), board.get())) << c.what;
    QStringList texts;
    // Sections that miss the board's span may also raise the warning without a text, which is left
    // aside here.
    for (const JSONParser::CAMJobParserWarning& warning : builder.GetWarnings())
      if (!warning.text.isEmpty())
        texts << warning.text;
    EXPECT_EQ(texts, c.warnings) << c.what;
  }
  // A refused section, or one checked without its board, says nothing of holes.
  cCamDrillsExporterBuilder refused;
  refused.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
  // The head has no format_specifier, so the section is refused for its precision. Its empty
  // outputs would otherwise have led to all three texts.
  EXPECT_FALSE(refused.Validate(Section(QString(), QStringLiteral("\"output_type\": \"drill\"")), board.get()));
  for (const JSONParser::CAMJobParserWarning& warning : refused.GetWarnings())
    EXPECT_TRUE(warning.text.isEmpty()) << qPrintable(warning.text);
  cCamDrillsExporterBuilder boardless;
  boardless.Validate(Section(QString()), nullptr);
  EXPECT_TRUE(boardless.GetWarnings().empty());
}

// Unlike a helper that expects success, this fixture keeps the verdict and the errors of the last
// build, so that tests can look at refusals too.
class CamDrillsBuild : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  // Builds with a new builder and the shared replacer, without calling Validate first; the
  // messages are therefore those of Build itself. Each call overwrites valid and errors, so they
  // have to be checked before the next one.
  std::vector<std::shared_ptr<CamExporter::ICamExporter>>
  Build(const QJsonObject& section, oDrawing* board, const QString& units = QStringLiteral("metric"))
  {
    cCamDrillsExporterBuilder builder;
    builder.SetUnits(units);
    builder.SetSymbolReplacer(replacer);
    auto exporters = builder.Build(section, folder.path(), board);
    valid = builder.IsValid();
    errors = builder.GetErrors();
    return exporters;
  }

  // The cleaned path, to match the form in which exporters report their files.
  QString InFolder(const QString& name) const { return QDir::cleanPath(folder.filePath(name)); }

  // Lives as long as the test, so messages raised while loading or exporting are collected too.
  cMessageAnswers answers;
  QTemporaryDir folder;
  // Shared by the builds of one test and new for each test: what a build leaves set can be looked
  // up afterwards.
  std::shared_ptr<SymbolReplacer> replacer = std::make_shared<SymbolReplacer>();
  bool valid = false;
  QStringList errors;
};

TEST_F(CamDrillsBuild, AutodrillsMakesOneFilePerSpanInSpanOrder)
{
  auto loaded = BuilderTest::SetupBoard(QStringLiteral("((1*2)+(15*16))"));
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  const auto exporters = Build(
      Section(
          QStringLiteral("{\"type\": \"autodrills\", \"filename_format\": \"%DRILLPREFIX/d_%FROM_%TO.xln\"}"),
          QStringLiteral("\"output_type\": \"drill\", \"filename_prefix\": \"CAMOutputs/DrillFiles\", "
                         "\"format_specifier\": {\"integer\": 2, \"decimal\": 4}")),
      loaded.drawing.get(), QStringLiteral("imperial"));
  EXPECT_TRUE(valid);
  // The spans are sorted by their first layer and then by their last, so the outer span 1 to 16
  // stands between the two blind ones.
  const std::vector<std::pair<uint32_t, uint32_t>> spans = {{1, 2}, {1, 16}, {15, 16}};
  ASSERT_EQ(exporters.size(), spans.size());
  // The spans and the exporters run in step; the sizes were compared with a fatal check above, so
  // the index is valid for both.
  for (size_t i = 0; i < spans.size(); ++i) {
    const ExcellonSettings& settings = Settings(exporters[i]);
    EXPECT_EQ(std::make_pair(settings.fromLayer, settings.toLayer), spans[i]);
    // Without a drills object each file takes the three kinds.
    EXPECT_TRUE(settings.vias && settings.platedHoles && settings.nonPlatedHoles) << i;
    // 1 stands for inches here. The digits 2 and 4 differ from each other and from the default
    // head, so swapped or ignored values would be noticed.
    EXPECT_EQ(settings.units, 1u);
    EXPECT_EQ(settings.integerDigits, 2u);
    EXPECT_EQ(settings.decimalDigits, 4u);
    // %DRILLPREFIX comes from the section's filename_prefix, and its separator makes a folder of
    // it.
    const QString name =
        QStringLiteral("CAMOutputs/DrillFiles/d_%1_%2.xln").arg(spans[i].first).arg(spans[i].second);
    EXPECT_EQ(BuilderTest::OutputFiles(*exporters[i]), QStringList{InFolder(name)});
  }
  // A placeholder that is not set expands to itself. The span's placeholders are cleared after the
  // build, because they make sense for a single file only, while the prefix stays for later
  // outputs.
  EXPECT_EQ(BuilderTest::Symbol(*replacer, "%FROM"), QStringLiteral("%FROM"));
  EXPECT_EQ(BuilderTest::Symbol(*replacer, "%DRILLPREFIX"), QStringLiteral("CAMOutputs/DrillFiles"));
}

// Automatic drills that name the kinds of holes they take write those kinds in every
// span's file; without "drills" every kind.
TEST_F(CamDrillsBuild, AutodrillsTakeTheKindsTheyName)
{
  auto loaded = BuilderTest::SetupBoard(QStringLiteral("((1*2)+(15*16))"));
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  // The text is put in before the closing brace, so it starts with a comma; the empty one leaves
  // the drills key out.
  const struct {
    const char* drills;
    bool npth, pth, via;
  } cases[] = {
      {"", true, true, true},
      {", \"drills\": {\"NPTH\": false, \"PTH\": true, \"VIA\": true}", false, true, true},
      {", \"drills\": {\"NPTH\": true, \"PTH\": false, \"VIA\": false}", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drills);
    const auto exporters = Build(Section(QStringLiteral("{\"type\": \"autodrills\", "
                                                        "\"filename_format\": \"d_%FROM_%TO.xln\"%1}")
                                             .arg(QLatin1String(c.drills))),
                                 loaded.drawing.get());
    EXPECT_TRUE(valid);
    // The number of files follows the spans alone: choosing fewer kinds changes what each file
    // holds, not how many there are.
    ASSERT_EQ(exporters.size(), 3u);
    for (const auto& exporter : exporters) {
      const ExcellonSettings& settings = Settings(exporter);
      EXPECT_EQ(settings.nonPlatedHoles, c.npth);
      EXPECT_EQ(settings.platedHoles, c.pth);
      EXPECT_EQ(settings.vias, c.via);
    }
  }
}

// Pads and holes reach from 1 to 16 on every board: whatever the layer setup names,
// the automatic drills have a file for that span, after the setup's own.
TEST_F(CamDrillsBuild, AutodrillsAlsoMakeAFileForEachSpanOfTheBoardsHoles)
{
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  // The setup 1 names no span at all and still gets a file for the board's holes. In the last
  // setup the outer parentheses are missing, so it names just 1 to 2 and 15 to 16. The span 1 to
  // 16 is then added at the end and not sorted in. Where the setup already names it, as in (1*16),
  // it is not repeated.
  const struct {
    const char* setup;
    std::vector<std::pair<uint32_t, uint32_t>> spans;
  } cases[] = {
      {"(1*16)", {{1, 16}}},
      {"1", {{1, 16}}},
      {"1*16", {{1, 16}}},
      {"(1*2)+(15*16)", {{1, 2}, {15, 16}, {1, 16}}},
  };
  for (const auto& c : cases) {
    // The same board takes one setup after another; the text has no effect on its stack until
    // ApplyLayerStack is called.
    board->GetDesignRules()->SetLayerSetup(QString::fromLatin1(c.setup));
    board->ApplyLayerStack();
    const auto exporters =
        Build(Section(QStringLiteral("{\"type\": \"autodrills\", \"filename_format\": \"d_%FROM_%TO.xln\"}")),
              board.get());
    EXPECT_TRUE(valid) << c.setup;
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const auto& exporter : exporters)
      spans.emplace_back(Settings(exporter).fromLayer, Settings(exporter).toLayer);
    // Comparing the vectors as a whole checks number, order and layers at once.
    EXPECT_EQ(spans, c.spans) << c.setup;
  }
}

// A name that leads out of the output folder gets no exporter and says so; the other
// elements are built.
TEST_F(CamDrillsBuild, RefusesFileNamesOutsideTheOutputFolder)
{
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  // Created before the build, as it collects the names refused during its lifetime.
  CamOutputPath::cRefusedNames refused;
  // Two bad names enclose a good one: the first climbs out with .. and the last begins with two
  // separators. The element in the middle shows that a refusal does not end the build.
  const auto exporters = Build(
      Section(QStringLiteral("{\"type\": \"autodrills\", \"name\": \"Auto\", \"filename_format\": "
                             "\"../%FROM_%TO.xln\"}, ") +
                  Excellon(1, 16) +
                  QStringLiteral(", {\"type\": \"excellon\", \"filename_format\": \"//x.xln\", \"name\": \"\", "
                                 "\"layers\": {\"from\": 1, \"to\": 16}, "
                                 "\"drills\": {\"NPTH\": true, \"PTH\": true, \"VIA\": true}}")),
      board.get());
  EXPECT_FALSE(valid);
  // The messages show the name after the placeholders were filled, 1_16 and not %FROM_%TO. The
  // third element has an empty name and is called by its type, excellon.
  EXPECT_EQ(errors, QStringList({"The output 'Auto' names the file '../1_16.xln' outside the output folder.",
                                 "The output 'excellon' names the file '//x.xln' outside the output folder."}));
  ASSERT_EQ(exporters.size(), 1u);
  EXPECT_EQ(BuilderTest::OutputFiles(*exporters[0]), QStringList{InFolder("drill_1-16.xln")});
  // The same names are available as a plain list, in the order of refusal and without the sentence
  // around them.
  EXPECT_EQ(refused.GetNames(), QStringList({"../1_16.xln", "//x.xln"}));
}

TEST_F(CamDrillsBuild, NamesTheFilesThroughThePlaceholders)
{
  struct tCase {
    const char* what;
    QString elements;
    QStringList files;
  };
  // An empty format gives the element's name with .xln. In the third case the prefix becomes a
  // folder, %N and %E give the name and extension of the board file, and %% one percent sign. A
  // single leading separator is dropped, so /a.xln stays in the output folder, in contrast to the
  // double one that is refused above.
  const std::vector<tCase> cases = {
      {"empty format",
       QStringLiteral("{\"type\": \"excellon\", \"name\": \"drills\", \"filename_format\": \"\", "
                      "\"layers\": {\"from\": 1, \"to\": 16}, \"drills\": {\"NPTH\": true, \"PTH\": true, "
                      "\"VIA\": true}}"),
       {"drills.xln"}},
      {"name and span", Excellon(1, 16), {"drill_1-16.xln"}},
      {"board, prefix and percent",
       QStringLiteral(
           "{\"type\": \"excellon\", \"name\": \"d\", \"filename_format\": \"%DRILLPREFIX/%N.%E_%%.xln\", "
           "\"layers\": {\"from\": 1, \"to\": 16}, \"drills\": {\"NPTH\": true, \"PTH\": true, \"VIA\": "
           "true}}"),
       {"CAMOutputs/DrillFiles/cam-demo.brd_%.xln"}},
      {"one format for all spans",
       QStringLiteral("{\"type\": \"autodrills\", \"name\": \"x\", \"filename_format\": \"%NAME.xln\"}"),
       {"x.xln"}},
      {"leading separator stays inside",
       QStringLiteral("{\"type\": \"autodrills\", \"name\": \"y\", \"filename_format\": \"/a.xln\"}"),
       {"a.xln"}},
  };
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  for (const tCase& c : cases) {
    const auto exporters = Build(Section(c.elements), board.get());
    EXPECT_TRUE(valid) << c.what << qPrintable(errors.join(QLatin1Char('\n')));
    // Fatal, because the loop after it would pass without checking anything if no exporter was
    // made.
    ASSERT_FALSE(exporters.empty()) << c.what;
    // Each exporter of a case is held to the same single name, so a format without the span gives
    // the same file for however many spans there are.
    for (const auto& exporter : exporters)
      EXPECT_EQ(BuilderTest::OutputFiles(*exporter), QStringList{InFolder(c.files.front())}) << c.what;
    // Checked after each case, since a span left in the shared replacer would get into the names
    // of later outputs.
    EXPECT_EQ(BuilderTest::Symbol(*replacer, "%FROM"), QStringLiteral("%FROM")) << c.what;
    EXPECT_EQ(BuilderTest::Symbol(*replacer, "%TO"), QStringLiteral("%TO")) << c.what;
  }
  // %NAME keeps the value of the last element built, while %N and %E describe the board.
  EXPECT_EQ(BuilderTest::Symbol(*replacer, "%NAME"), QStringLiteral("y"));
  EXPECT_EQ(BuilderTest::Symbol(*replacer, "%N"), QStringLiteral("cam-demo"));
  EXPECT_EQ(BuilderTest::Symbol(*replacer, "%E"), QStringLiteral("brd"));
}

TEST_F(CamDrillsBuild, SettingsFollowTheElement)
{
  struct tCase {
    const char* what;
    QString element;
    QString units;
    ExcellonSettings expected;
    QStringList errors;
  };
  // The offsets differ in size and sign and the flags are mixed, so that exchanged values would
  // show.
  const QString options = QStringLiteral(", \"advanced_options\": {\"offset_x\": 1, \"offset_y\": -2.5, "
                                         "\"mirror\": true, \"rotate\": false, \"upside_down\": true}");
  // Starts from default settings and changes only what the cases vary. The layers keep their
  // defaults, which have to be 1 and 16 for the elements that name this span to match.
  auto with = [](uint32_t units, int32_t x, int32_t y, bool mirror, bool upsideDown, bool npth, bool pth,
                 bool via) {
    ExcellonSettings s;
    s.units = units;
    s.offsetX = x;
    s.offsetY = y;
    s.mirror = mirror;
    s.upsideDown = upsideDown;
    s.nonPlatedHoles = npth;
    s.platedHoles = pth;
    s.vias = via;
    return s;
  };
  // An element with plated holes alone and a marker left open for the advanced options of each
  // case.
  const QString kinds = QStringLiteral("{\"type\": \"excellon\", \"name\": \"d\", \"filename_format\": \"\", "
                                       "\"layers\": {\"from\": 1, \"to\": 16}, "
                                       "\"drills\": {\"NPTH\": false, \"PTH\": true, \"VIA\": false}%1}");
  // Offsets are given in the job's unit and stored in units of 1/320000 mm. In millimetres 1
  // becomes 320000 and -2.5 becomes -800000; in inches one is 8128000 units, so -2.5 becomes
  // -20320000. With unknown units the offsets end up as 0, but the flags of the same options are
  // still taken over.
  const std::vector<tCase> cases = {
      {"millimetres",
       kinds.arg(options),
       QStringLiteral("metric"),
       with(0, 320000, -800000, true, true, false, true, false),
       {}},
      {"inches",
       kinds.arg(options),
       QStringLiteral("imperial"),
       with(1, 8128000, -20320000, true, true, false, true, false),
       {}},
      {"unknown units",
       kinds.arg(options),
       QStringLiteral("x"),
       with(0, 0, 0, true, true, false, true, false),
       {}},
      // The build repeats the check's message and keeps the defaults.
      {"refused options",
       kinds.arg(
           QStringLiteral(", \"advanced_options\": {\"offset_x\": 1, \"offset_y\": 2, \"mirror\": true}")),
       QStringLiteral("metric"),
       with(0, 0, 0, false, false, false, true, false),
       {"Can't Parse rotate attribute, must be a bool", "Can't Parse rotate attribute, must be a bool"}},
      {"refused drills keep building",
       QStringLiteral("{\"type\": \"excellon\", \"name\": \"d\", \"filename_format\": \"\"}"),
       QStringLiteral("metric"),
       [&] {
         // An element without layers and drills leaves both layer numbers at 0 and takes no kind
         // of hole. The exporter is made all the same, and the error is what tells the caller
         // about it.
         ExcellonSettings s = with(0, 0, 0, false, false, false, false, false);
         s.fromLayer = 0;
         s.toLayer = 0;
         return s;
       }(),
       {"Excellon layers are undefined"}},
  };
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  for (const tCase& c : cases) {
    const auto exporters = Build(Section(c.element), board.get(), c.units);
    // A case is valid exactly when no error is expected, including those that still produce an
    // exporter.
    EXPECT_EQ(valid, c.errors.isEmpty()) << c.what;
    EXPECT_EQ(errors, c.errors) << c.what;
    // One exporter in every case, also the refused ones; fatal, as front() is used next.
    ASSERT_EQ(exporters.size(), 1u) << c.what;
    const ExcellonSettings& s = Settings(exporters.front());
    EXPECT_EQ(s.units, c.expected.units) << c.what;
    // The precision comes from the section's head and is not affected by the element's own errors.
    EXPECT_EQ(s.integerDigits, 3u) << c.what;
    EXPECT_EQ(s.fromLayer, c.expected.fromLayer) << c.what;
    EXPECT_EQ(s.toLayer, c.expected.toLayer) << c.what;
    EXPECT_EQ(s.offsetX, c.expected.offsetX) << c.what;
    EXPECT_EQ(s.offsetY, c.expected.offsetY) << c.what;
    EXPECT_EQ(s.mirror, c.expected.mirror) << c.what;
    // No case turns rotate on, so a fixed false is enough.
    EXPECT_FALSE(s.rotate) << c.what;
    EXPECT_EQ(s.upsideDown, c.expected.upsideDown) << c.what;
    EXPECT_EQ(s.nonPlatedHoles, c.expected.nonPlatedHoles) << c.what;
    EXPECT_EQ(s.platedHoles, c.expected.platedHoles) << c.what;
    EXPECT_EQ(s.vias, c.expected.vias) << c.what;
  }
}

TEST_F(CamDrillsBuild, RefusedSectionStillBuildsAndOtherTypesBuildNothing)
{
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  // The type is drills instead of drill and the head has no precision. The element of type gerber
  // in the middle must not keep the one after it from being built.
  const auto exporters =
      Build(Section(Excellon(1, 16) + QStringLiteral(", {\"type\": \"gerber\"}, ") + Excellon(1, 16),
                    QStringLiteral("\"output_type\": \"drills\"")),
            board.get());
  EXPECT_FALSE(valid);
  // Only the section's type is reported: the build makes no exporter for the gerber element and
  // adds no message for it, and the missing precision is not mentioned.
  EXPECT_EQ(errors, QStringList{QStringLiteral("Invalid drill output type")});
  ASSERT_EQ(exporters.size(), 2u);
  // With no format_specifier in the section both digit counts stay 0, so the caller has to look at
  // IsValid before using such exporters.
  EXPECT_EQ(Settings(exporters.front()).integerDigits, 0u);
  EXPECT_EQ(Settings(exporters.front()).decimalDigits, 0u);
  // Without a board there are no drill spans to make files for.
  EXPECT_TRUE(Build(Section(QStringLiteral("{\"type\": \"autodrills\", \"filename_format\": \"\"}")), nullptr)
                  .empty());
  // Building nothing for want of a board is not an error.
  EXPECT_TRUE(valid);
}

TEST_F(CamDrillsBuild, WrittenFilesAreReadByGerbv)
{
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  // A missing gerbv fails this test instead of skipping it.
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  // Both elements share one format and differ in name, so %NAME alone keeps their files apart. The
  // first takes the three kinds of holes and the second only vias.
  const auto exporters =
      Build(Section(QStringLiteral("{\"type\": \"excellon\", \"name\": \"all\", \"filename_format\": "
                                   "\"%DRILLPREFIX/%N_%NAME.xln\", \"layers\": {\"from\": 1, \"to\": 16}, "
                                   "\"drills\": {\"NPTH\": true, \"PTH\": true, \"VIA\": true}}, "
                                   "{\"type\": \"excellon\", \"name\": \"vias\", \"filename_format\": "
                                   "\"%DRILLPREFIX/%N_%NAME.xln\", \"layers\": {\"from\": 1, \"to\": 16}, "
                                   "\"drills\": {\"NPTH\": false, \"PTH\": false, \"VIA\": true}}")),
            board.get());
  ASSERT_TRUE(valid) << qPrintable(errors.join(QLatin1Char('\n')));
  ASSERT_EQ(exporters.size(), 2u);
  // Counts the holes on the board directly, independent of the files written.
  cDrillCollector collector(board.get());
  // In the order of the elements above: first the number of all drills, then of the vias.
  const size_t counts[] = {size_t(collector.GetDrillCount()), size_t(collector.CountDrills(VIA))};
  // Together these two make the comparison meaningful: there must be vias, and also other holes,
  // or a file that ignored its kinds would have the right count.
  ASSERT_GT(counts[1], 0u);
  ASSERT_GT(counts[0], counts[1]);
  for (size_t i = 0; i < exporters.size(); ++i) {
    // Also makes the exporter take its file name, which Export needs.
    const QStringList files = BuilderTest::OutputFiles(*exporters[i]);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.front(),
              InFolder(QStringLiteral("CAMOutputs/DrillFiles/cam-demo_%1.xln").arg(i == 0 ? "all" : "vias")));
    exporters[i]->Export();
    ASSERT_TRUE(QFile::exists(files.front())) << qPrintable(files.front());
    QString messages;
    // gerbv reads the written file and reports each hole as a flash.
    const auto flashes = output_test::ReadGerbvFlashes(gerbv, files.front(), &messages);
    // A message from gerbv fails the test even when the number of holes is right.
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
    // One flash for each hole: a lost or doubled one changes the count.
    EXPECT_EQ(flashes.size(), counts[i]) << qPrintable(files.front());
  }
}

} // namespace DrillsBuilderTest
