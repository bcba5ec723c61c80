// The four output parsers of a JSON CAM job: what they take over from their builders
// and item parsers, the Gerber parser's warnings about copper layers no item draws and
// about those the items draw that the board lacks, and the items of an assembly output.
#include "cam_ui/parser/assemblyparser.h"
#include "cam_ui/parser/drawingjsonparser.h"
#include "cam_ui/parser/drilljsonparser.h"
#include "cam_ui/parser/gerberjsonparser.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "cam_ui/processor/bomengine.h"
#include "cam_ui/processor/pickandplaceprocessor.h"
#include "model/o_drawin.h"
#include "output/camjob.h"
#include "qt_print.h"

#include "../../output/cam_demo.h"
#include "../builder/builder_boards.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace OutputParsersTest {

using BuilderTest::Json;

const QString Layer1 = QStringLiteral(R"({"polarity": "positive", "layers": [1, 17, 18], "name": "Top",
    "config": {"file_function": "copper", "layer": 1, "layer_details": "signal", "layer_type": "top"},
    "filename_format": "%PREFIX/copper_top.gbr"})");
const QString Layer16 = QStringLiteral(R"({"polarity": "positive", "layers": [16, 17, 18], "name": "Bottom",
    "config": {"file_function": "copper", "layer": 2, "layer_details": "signal", "layer_type": "bottom"},
    "filename_format": "%PREFIX/copper_bottom.gbr"})");
const QString NoPolarity = QStringLiteral(R"({"layers": [2]})");

QJsonObject Gerber(const QString& items)
{
  return Json(QStringLiteral(R"({"output_type": "gerber", "filename_prefix": "g",
      "format_specifier": {"integer": 3, "decimal": 4}, "generate_job_file": false, "version": "RS274X",
      "outputs": [%1]})")
                  .arg(items)
                  .toUtf8()
                  .constData());
}

QString Warnings(const JSONParser::IOutputParser& parser)
{
  QStringList texts;
  for (const auto& warning : parser.GetWarnings())
    texts << QString::number(warning.kind) + ":" + warning.text;
  return texts.join('|');
}

QString CopperWarning(int layer)
{
  return QStringLiteral("0:Copper layer %1 specified in layer stack, not referenced by any Gerber output item")
      .arg(layer);
}

// The warning about copper layers the items draw and the board lacks.
QString AbsentWarning(const char* layers, const char* stack, const char* notWritten = nullptr)
{
  QString text = QStringLiteral("1:%1 not in the board's layer stack (layers %2)").arg(QLatin1String(layers), QLatin1String(stack));
  if (notWritten)
    text += QStringLiteral("; not written: ") + QLatin1String(notWritten);
  return text;
}

// A copper item of the layers, named as given.
QString CopperItem(const QString& name, const QString& layers, const QString& file)
{
  return QStringLiteral(R"({"polarity": "positive", "layers": [%1], "name": "%2",
      "config": {"file_function": "Copper", "layer": 2, "layer_details": "mixed", "layer_type": "Inner"},
      "filename_format": "%PREFIX/%3"})")
      .arg(layers, name, file);
}

template <typename Parser>
std::unique_ptr<JSONParser::IOutputParser> Make(const QJsonObject& output, oDrawing* board,
                                                std::shared_ptr<SymbolReplacer> replacer,
                                                const QString& directory = QStringLiteral("/out"))
{
  auto parser = std::make_unique<Parser>();
  parser->SetBoard(board);
  parser->SetOutputDirectory(directory);
  parser->SetJson(output);
  parser->SetUnits(QStringLiteral("metric"));
  parser->SetSymbolReplacer(std::move(replacer));
  return parser;
}

// The type names of the exporters, in order.
QStringList Kinds(const std::vector<std::shared_ptr<CamExporter::ICamExporter>>& exporters)
{
  QStringList kinds;
  for (const auto& exporter : exporters) {
    if (dynamic_cast<cBOMEngine*>(exporter.get()))
      kinds << "bom";
    else if (dynamic_cast<cPickAndPlaceProcessor*>(exporter.get()))
      kinds << "pnp";
    else
      kinds << (exporter ? "other" : "null");
  }
  return kinds;
}

}  // namespace OutputParsersTest
using namespace OutputParsersTest;

TEST(GerberJsonParser, WarnsForEveryCopperLayerOfTheStackThatNoItemDraws)
{
  const struct {
    const char* what;
    const char* setup;
    int copperLayers;
    QJsonObject output;
    QStringList warnings;
  } cases[] = {
      {"1 and 16 of 1, 2, 15, 16", "((1*2)+(15*16))", 4, Gerber(Layer1 + "," + Layer16),
       {CopperWarning(2), CopperWarning(15)}},
      {"both of two", "(1*16)", 2, Gerber(Layer1 + "," + Layer16), {}},
      {"outputs missing", "(1*16)", 2, Json(R"({"output_type": "gerber"})"), {CopperWarning(1), CopperWarning(16)}},
      // A refused item is still looked at; "layers" that is no array adds nothing.
      {"refused item, layers no array", "(1*16)", 2, Gerber(NoPolarity + R"(, {"layers": 16})"),
       {CopperWarning(1), CopperWarning(16), AbsentWarning("Copper layer 2 of the job is", "1, 16")}},
      // The numbers are compared as JSON values: a text "16" is not layer 16.
      {"layer as text", "(1*16)", 2, Gerber(Layer1 + R"(, {"layers": ["16"]})"), {CopperWarning(16)}},
  };
  for (const auto& c : cases) {
    auto loaded = BuilderTest::SetupBoard(QString::fromLatin1(c.setup));
    ASSERT_TRUE(loaded.drawing) << c.what;
    auto parser =
        Make<JSONParser::GerberJsonParser>(c.output, loaded.drawing.get(), std::make_shared<SymbolReplacer>());
    // Computed on every call: before any parse as well as after one.
    EXPECT_EQ(Warnings(*parser), c.warnings.join('|')) << c.what;
    parser->Parse();
    EXPECT_EQ(Warnings(*parser), c.warnings.join('|')) << c.what;
    parser->SetJson(Gerber(QString()));
    EXPECT_EQ(int(parser->GetWarnings().size()), c.copperLayers) << c.what;
  }
  // Without a board there is no stack to warn about.
  auto parser = Make<JSONParser::GerberJsonParser>(Gerber(QString()), nullptr, std::make_shared<SymbolReplacer>());
  EXPECT_TRUE(parser->GetWarnings().empty());
}

// A job made for more copper layers than the board has names the layers the board lacks,
// and its copper items that draw none of the board's layers write no file: they would
// pass for inner layers of a board that has none. Every other item is written.
TEST(GerberJsonParser, CopperLayersTheBoardLacksAreNamedAndTheirCopperItemsWriteNoFile)
{
  const QString inner2 = CopperItem(QStringLiteral("Inner 2"), QStringLiteral("2, 17, 18"), QStringLiteral("l2.gbr"));
  const QString inner15 = CopperItem(QStringLiteral("Inner 15"), QStringLiteral("15, 17, 18"), QStringLiteral("l15.gbr"));
  const QString mixed = CopperItem(QStringLiteral("Top and 2"), QStringLiteral("1, 2"), QStringLiteral("mixed.gbr"));
  const QString unnamed = CopperItem(QString(), QStringLiteral("3"), QStringLiteral("l3.gbr"));
  const QString mask = QStringLiteral(R"({"polarity": "positive", "layers": [2, 29], "name": "Mask",
      "config": {"file_function": "soldermask", "layer_type": "top", "index": 1},
      "filename_format": "%PREFIX/mask.gbr"})");
  const struct {
    const char* what;
    const char* setup;
    QString items;
    QStringList warnings;
    QStringList files;  // below the output folder's "g"
  } cases[] = {
      {"four-layer items on two layers", "(1*16)", Layer1 + "," + inner2 + "," + inner15 + "," + Layer16,
       {AbsentWarning("Copper layers 2, 15 of the job are", "1, 16", "\"Inner 2\", \"Inner 15\"")},
       {"copper_top.gbr", "copper_bottom.gbr"}},
      {"the same on four layers", "((1*2)+(15*16))", Layer1 + "," + inner2 + "," + inner15 + "," + Layer16, {},
       {"copper_top.gbr", "l2.gbr", "l15.gbr", "copper_bottom.gbr"}},
      // Copper of the board among them: the file is the board's and is written.
      {"an item with one layer of the board", "(1*16)", mixed + "," + Layer16,
       {AbsentWarning("Copper layer 2 of the job is", "1, 16")}, {"mixed.gbr", "copper_bottom.gbr"}},
      // Only copper items are left out; a mask drawn with layer 2 is still a mask.
      {"a mask naming layer 2", "(1*16)", Layer1 + "," + mask + "," + Layer16,
       {AbsentWarning("Copper layer 2 of the job is", "1, 16")}, {"copper_top.gbr", "mask.gbr", "copper_bottom.gbr"}},
      {"an item without a name", "(1*16)", Layer1 + "," + unnamed + "," + Layer16,
       {AbsentWarning("Copper layer 3 of the job is", "1, 16", "\"%PREFIX/l3.gbr\"")},
       {"copper_top.gbr", "copper_bottom.gbr"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto loaded = BuilderTest::SetupBoard(QString::fromLatin1(c.setup));
    ASSERT_TRUE(loaded.drawing);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto parser = Make<JSONParser::GerberJsonParser>(Gerber(c.items), loaded.drawing.get(),
                                                     std::make_shared<SymbolReplacer>(), folder.path());
    ASSERT_TRUE(parser->Parse());
    EXPECT_EQ(Warnings(*parser), c.warnings.join('|'));
    const auto exporters = parser->CreateExporters();
    ASSERT_EQ(exporters.size(), 1u);
    ASSERT_NE(exporters[0], nullptr);
    QStringList files;
    for (const QString& file : c.files)
      files << folder.filePath(QStringLiteral("g/") + file);
    EXPECT_EQ(BuilderTest::OutputFiles(*exporters[0]), files);
  }
}

TEST(GerberJsonParser, ParseTakesTheBuildersVerdictAndAFailedBuildAnswersNoExporter)
{
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const auto replacer = std::make_shared<SymbolReplacer>();

  auto good = Make<JSONParser::GerberJsonParser>(Gerber(Layer1), board.get(), replacer, folder.path());
  EXPECT_FALSE(good->IsValid());
  EXPECT_TRUE(good->Parse());
  EXPECT_TRUE(good->IsValid());
  EXPECT_TRUE(good->GetErrors().isEmpty());
  const auto exporters = good->CreateExporters();
  ASSERT_EQ(exporters.size(), 1u);
  ASSERT_NE(exporters[0], nullptr);
  EXPECT_EQ(BuilderTest::OutputFiles(*exporters[0]), QStringList{folder.filePath("g/copper_top.gbr")});

  auto bad = Make<JSONParser::GerberJsonParser>(Gerber(NoPolarity), board.get(), replacer, folder.path());
  EXPECT_FALSE(bad->Parse());
  EXPECT_EQ(bad->GetErrors(), QStringList{"invalid polarity"});
  // Each parse starts without the texts of the one before.
  EXPECT_FALSE(bad->Parse());
  EXPECT_EQ(bad->GetErrors(), QStringList{"invalid polarity"});
  // Parsed well, then built from an output that fails: an empty list, never a null
  // exporter, and the builder's texts to read.
  bad->SetJson(Gerber(Layer1));
  ASSERT_TRUE(bad->Parse());
  bad->SetJson(Gerber(NoPolarity));
  EXPECT_TRUE(bad->CreateExporters().empty());
  EXPECT_EQ(bad->GetErrors(), QStringList{"invalid polarity"});
  // Without a board nothing can be built either.
  auto boardless = Make<JSONParser::GerberJsonParser>(Gerber(Layer1), nullptr, replacer, folder.path());
  EXPECT_TRUE(boardless->Parse());
  EXPECT_TRUE(boardless->CreateExporters().empty());
}

TEST(DrawingAndDrillJsonParsers, TakeOverTheBuildersVerdictsErrorsAndWarnings)
{
  auto loaded = BuilderTest::SetupBoard(QStringLiteral("((1*2)+(15*16))"));
  ASSERT_TRUE(loaded.drawing);
  const auto replacer = std::make_shared<SymbolReplacer>();
  const QString dxf = QStringLiteral(R"({"type": "DXF", "name": "top", "filename_format": "%DRAWINGPREFIX/top.dxf",
      "signals_on_individual_layers": true})");
  const QString dxfWithoutSignals =
      QStringLiteral(R"({"type": "DXF", "name": "bad", "filename_format": "%DRAWINGPREFIX/bad.dxf"})");
  const auto drawing = [](const QString& items) {
    return Json(QStringLiteral(R"({"output_type": "drawing", "filename_prefix": "d", "outputs": [%1]})")
                    .arg(items)
                    .toUtf8()
                    .constData());
  };

  auto drawings = Make<JSONParser::cDrawingJsonParser>(drawing(dxf), loaded.drawing.get(), replacer);
  EXPECT_TRUE(drawings->GetWarnings().empty());
  EXPECT_TRUE(drawings->Parse());
  EXPECT_EQ(drawings->CreateExporters().size(), 1u);
  EXPECT_TRUE(drawings->GetErrors().isEmpty());
  // Checking does not ask for "signals_on_individual_layers"; the build stops at the
  // element without it and hands out what it made before.
  drawings->SetJson(drawing(dxf + "," + dxfWithoutSignals + "," + dxf));
  EXPECT_TRUE(drawings->Parse());
  EXPECT_EQ(Kinds(drawings->CreateExporters()), QStringList{"other"});
  EXPECT_EQ(drawings->GetErrors(), QStringList{"Dxf signals_on_individual_layers attribute should be a boolean"});
  drawings->SetJson(Json(R"({"output_type": "drawing"})"));
  EXPECT_FALSE(drawings->Parse());
  EXPECT_EQ(drawings->GetErrors(), QStringList{"Drawings section is missing outputs array"});
  EXPECT_TRUE(drawings->GetWarnings().empty());

  const auto drills = [](const QString& items) {
    return Json(QStringLiteral(R"({"output_type": "drill", "filename_prefix": "DrillFiles",
        "format_specifier": {"integer": 3, "decimal": 3}, "outputs": [%1]})")
                    .arg(items)
                    .toUtf8()
                    .constData());
  };
  const QString excellon = QStringLiteral(R"({"type": "excellon", "name": "drill", "filename_format": "%NAME.xln",
      "layers": {"from": 1, "to": 2}, "drills": {"NPTH": true, "PTH": true, "VIA": true}})");
  auto drill = Make<JSONParser::cDrillJsonParser>(drills(excellon), loaded.drawing.get(), replacer);
  EXPECT_TRUE(drill->GetWarnings().empty()) << "before the first parse";
  EXPECT_TRUE(drill->Parse());
  // Spans of the board that no file covers are warned about.
  EXPECT_FALSE(drill->GetWarnings().empty());
  const auto warned = drill->GetWarnings().size();
  EXPECT_TRUE(drill->Parse());
  EXPECT_EQ(drill->GetWarnings().size(), warned) << "each parse starts anew";
  EXPECT_EQ(drill->CreateExporters().size(), 1u);
  drill->SetJson(Json(R"({"output_type": "drill", "outputs": []})"));
  EXPECT_FALSE(drill->Parse());
  EXPECT_EQ(drill->GetErrors(), QStringList{"Drills section does not specify output precision"});
}

TEST(AssemblyParser, ParsesItsItemsUpToTheFirstFailureAndSkipsUnknownOnes)
{
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  board->GetSettings().currentVariant = QStringLiteral("LITE");
  const QString bom = QStringLiteral(R"({"type": "bom", "name": "b", "list_type": "values", "output_format": "txt",
      "list_attribute": true, "filename_format": "%ASSEMBLYPREFIX/BOM_%N"})");
  const QString placement = QStringLiteral(R"({"type": "pick_and_place", "name": "p", "output_format": "txt",
      "filename_format": "%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE"})");
  const QString badPlacement = QStringLiteral(R"({"type": "pick_and_place", "name": "p", "output_format": "pdf"})");
  const QString bomWarning =
      QStringLiteral("0:Outputting all objects to BOM, regardless of current variant setting");
  const QString placementWarning =
      QStringLiteral("0:Outputting all objects to PnP, regardless of current variant setting");
  const struct {
    const char* what;
    QString output;
    bool verdict;
    QStringList errors;
    QStringList warnings;
    QStringList exporters;
  } cases[] = {
      {"no outputs", R"({"filename_prefix": "A"})", true, {}, {}, {}},
      {"both", QStringLiteral(R"({"filename_prefix": "A", "outputs": [%1, %2]})").arg(bom, placement), true, {},
       {bomWarning, placementWarning}, {"bom", "pnp"}},
      {"unknown type in between",
       QStringLiteral(R"({"filename_prefix": "A", "outputs": [%1, {"type": "gerber"}, %2]})").arg(bom, placement),
       // Skipped, and said where the user sees it: among the warnings, in item order.
       true, {"Invalid output type (gerber)"}, {bomWarning, "0:Invalid output type (gerber)", placementWarning},
       {"bom", "pnp"}},
      {"empty object and a number skipped",
       QStringLiteral(R"({"filename_prefix": "A", "outputs": [{}, 7, %1]})").arg(placement), true, {},
       {placementWarning}, {"pnp"}},
      // The third item would be an unknown type: it is never read.
      {"second fails",
       QStringLiteral(R"({"filename_prefix": "A", "outputs": [%1, %2, {"type": "x"}]})").arg(bom, badPlacement),
       false, {"Output Format"}, {bomWarning, placementWarning}, {}},
  };
  for (const auto& c : cases) {
    const auto replacer = std::make_shared<SymbolReplacer>();
    auto parser = Make<JSONParser::AssemblyParser>(Json(c.output.toUtf8().constData()), board.get(), replacer);
    EXPECT_EQ(parser->Parse(), c.verdict) << c.what;
    EXPECT_EQ(parser->IsValid(), c.verdict) << c.what;
    EXPECT_EQ(parser->GetErrors(), c.errors) << c.what;
    EXPECT_EQ(Warnings(*parser), c.warnings.join('|')) << c.what;
    EXPECT_EQ(BuilderTest::Symbol(*replacer, "%ASSEMBLYPREFIX"), "A") << c.what;
    const auto exporters = parser->CreateExporters();
    EXPECT_EQ(Kinds(exporters), c.exporters) << c.what;
    // Building runs the items again, which says the same once, not twice.
    EXPECT_EQ(parser->GetErrors(), c.errors) << c.what;
    EXPECT_EQ(Warnings(*parser), c.warnings.join('|')) << c.what;
  }

  // The prefix reaches the file names of the items.
  const auto replacer = std::make_shared<SymbolReplacer>();
  replacer->SetBoardName(QStringLiteral("stale"));
  auto parser = Make<JSONParser::AssemblyParser>(
      Json(QStringLiteral(R"({"filename_prefix": "CAMOutputs/Assembly", "outputs": [%1]})").arg(placement).toUtf8().constData()),
      board.get(), replacer);
  ASSERT_TRUE(parser->Parse());
  const auto exporters = parser->CreateExporters();
  ASSERT_EQ(exporters.size(), 1u);
  EXPECT_EQ(exporters[0]->GetOutputFiles(), QStringList({"/out/CAMOutputs/Assembly/PnP_cam-demo_front.txt",
                                                         "/out/CAMOutputs/Assembly/PnP_cam-demo_back.txt"}));
}
