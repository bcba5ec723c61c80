// The Gerber output items of JSON CAM jobs: the reader's steps with their texts, the
// layer configuration it fills, the file names through the job's placeholders, and
// the warnings the job window shows on an item.
#include "cam_ui/parser/item/gerberitemreader.h"

#include "cam_ui/parser/item/gerberdetailjsonparser.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "dialogs/widgets/unitconverter.h"
#include "model/drawfile.h"
#include "output/p_gerberx2plotdevice.h"
#include "settings.h"

#include "../../../output/cam_demo.h"
#include "../../builder/builder_boards.h"
#include "message_answers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace GerberItemReaderTest {

using BuilderTest::Json;

// A good top copper item with the keys of the text put in and those listed taken out.
QJsonObject Item(const char* changes = "{}", const QStringList& removed = {})
{
  // Valid as it stands, so a case that changes one key is refused for that key alone.
  QJsonObject item = Json(R"({"polarity": "positive", "layers": [1, 17, 18],
      "config": {"file_function": "copper", "layer": 1, "layer_details": "signal", "layer_type": "top"},
      "filename_format": "%PREFIX/copper_top.gbr", "name": "Top Copper", "board_outline": false,
      "milling": false, "type": "gerber_layer"})");
  const QJsonObject change = Json(changes);
  // Insert replaces the whole value under a key and does not merge into it. A case that changes
  // "config" must therefore spell out every field of it that should remain.
  for (auto it = change.begin(); it != change.end(); ++it)
    item.insert(it.key(), it.value());
  // Runs after the changes, so a key that is both changed and listed here ends up missing.
  for (const QString& key : removed)
    item.remove(key);
  return item;
}

// Lacks only upside_down, the last of the options to be checked, so its refusal also shows that
// the four before it were accepted.
const char* const Options =
    R"({"advanced_options": {"offset_x": 1, "offset_y": 2, "mirror": false, "rotate": true}})";
const char* const FullOptions =
    R"({"advanced_options": {"offset_x": 1, "offset_y": 2, "mirror": false, "rotate": true, "upside_down": true}})";

// Each case gives the exact error list, so it pins both the text and the step at which the reader
// stopped.
TEST(GerberItemReader, RefusesAtTheFirstFailingStep)
{
  struct tCase {
    const char* what;
    QJsonObject item;
    // Empty means the item must be accepted.
    QStringList errors;
  };
  // The steps run in order and the first failing one ends the reading: with polarity "both" and
  // layers 1, only the polarity is reported. Within the layers step all bad values are collected,
  // so [1, 300, "x", 16] gives two errors, and the empty config behind it is never reached.
  // 4294967297 is 2^32 + 1 and would turn into layer 1 if it were cut to 32 bits before the range
  // test. A missing name or filename_format is fine, while an empty filename_format is not.
  const std::vector<tCase> cases = {
      {"good", Item(), {}},
      {"no polarity", Item("{}", {QStringLiteral("polarity")}), {"invalid polarity"}},
      {"Negative", Item(R"({"polarity": "Negative"})"), {}},
      {"unknown polarity, bad layers", Item(R"({"polarity": "both", "layers": 1})"), {"invalid polarity"}},
      {"layers with two bad values, bad config",
       Item(R"({"layers": [1, 300, "x", 16], "config": {}})"),
       {"Invalid layer value 300", "Invalid layer value x"}},
      // Numbers beyond 32 bits are tested against the range before they become integers.
      {"layers beyond 32 bits",
       Item(R"({"layers": [2e38, -2e38, 4294967297, 1.5, 255]})"),
       {"Invalid layer value 2e+38", "Invalid layer value -2e+38", "Invalid layer value 4294967297",
        "Invalid layer value 1.5"}},
      {"empty layers", Item(R"({"layers": []})"), {}},
      {"layers not an array",
       Item(R"({"layers": 1})"),
       {"Kelvo layers format should be array of valid layers."}},
      {"empty config", Item(R"({"config": {}})"), {"Can't Parse config attribute"}},
      {"Copper",
       Item(
           R"({"config": {"file_function": "Copper", "layer": 1, "layer_details": "signal", "layer_type": "top"}})"),
       {}},
      {"file function refused",
       Item(R"({"config": {"file_function": "copper", "layer": 1, "layer_type": "top"}})"),
       {"invalid layer detail for function copper"}},
      {"copperx",
       Item(R"({"config": {"file_function": "copperx"}})"),
       {"FileFunction copperx selected is invalid"}},
      {"no filename_format", Item("{}", {QStringLiteral("filename_format")}), {}},
      {"empty filename_format",
       Item(R"({"filename_format": ""})"),
       {"Can't Parse filename_format attribute"}},
      {"board_outline yes",
       Item(R"({"board_outline": "yes"})"),
       {"Can't Parse board_outline attribute, must be a bool"}},
      {"milling 1", Item(R"({"milling": 1})"), {"Can't Parse milling attribute, must be a bool"}},
      {"name 1", Item(R"({"name": 1})"), {"Can't Parse name attribute, must be a string"}},
      {"no name", Item("{}", {QStringLiteral("name")}), {}},
      {"offset_x text",
       Item(R"({"advanced_options": {"offset_x": "1"}})"),
       {"Can't Parse offset_x attribute,must be a number"}},
      {"no offset_y",
       Item(R"({"advanced_options": {"offset_x": 1}})"),
       {"Can't Parse offset_y attribute, must be a number"}},
      {"no upside_down", Item(Options), {"Can't Parse upside_down attribute, must be a bool"}},
      {"full options", Item(FullOptions), {}},
      {"options not an object",
       Item(R"({"advanced_options": []})"),
       {"Can't Parse advanced_options attribute"}},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  MMConverter millimetres;
  // The converter only scales offsets, so the verdicts and errors must be the same with and
  // without one.
  for (const bool withConverter : {true, false}) {
    for (const tCase& c : cases) {
      // A new reader for each case, without a board; checking an item does not need one.
      cGerberItemReader reader(folder.path(), QStringLiteral("CAMOutputs/GerberFiles"), nullptr);
      reader.SetUnitConverter(withConverter ? &millimetres : nullptr);
      reader.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
      const auto config = reader.ReadItem(c.item);
      // ReadItem returns null on refusal, so the pointer and IsValid must agree.
      EXPECT_EQ(bool(config), c.errors.isEmpty()) << c.what;
      EXPECT_EQ(reader.IsValid(), c.errors.isEmpty()) << c.what;
      EXPECT_EQ(reader.GetErrors(), c.errors) << c.what;
    }
  }
}

TEST(GerberItemReader, FillsTheLayerConfiguration)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  MMConverter millimetres;
  InchesConverter inches;
  struct tCase {
    const char* what;
    QJsonObject item;
    const IUnitConverter* converter;
    // The expected offsets in the drawing's internal units, after conversion.
    int32_t offsetX, offsetY;
  };
  // The options give offsets 1 and 2. A millimetre is 320000 units, so they become 320000 and
  // 640000; an inch is 25.4 times that, 8128000 and 16256000. Without a converter both offsets
  // stay 0, while the three flags are still read.
  const std::vector<tCase> cases = {
      {"millimetres", Item(FullOptions), &millimetres, 320000, 640000},
      {"inches", Item(FullOptions), &inches, 8128000, 16256000},
      {"no converter", Item(FullOptions), nullptr, 0, 0},
  };
  for (const tCase& c : cases) {
    cGerberItemReader reader(folder.path(), QString(), nullptr);
    reader.SetUnitConverter(c.converter);
    reader.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
    const auto config = reader.ReadItem(c.item);
    // The config is null if the item was refused, and everything below reads through it.
    ASSERT_TRUE(config) << c.what;
    EXPECT_EQ(config->offsetX, c.offsetX) << c.what;
    EXPECT_EQ(config->offsetY, c.offsetY) << c.what;
    EXPECT_TRUE(config->rotate) << c.what;
    EXPECT_FALSE(config->mirror) << c.what;
    EXPECT_TRUE(config->upsideDown) << c.what;
  }
  cGerberItemReader reader(folder.path(), QString(), nullptr);
  reader.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
  // Polarity is matched without regard to case, so "NEGATIVE" counts as negative.
  const auto config = reader.ReadItem(Item(
      R"({"polarity": "NEGATIVE", "layers": [1, 17, 17, 255], "board_outline": true, "milling": true})"));
  ASSERT_TRUE(config);
  EXPECT_EQ(config->negative, 1);
  // The list is kept as written, with its order and the repeated 17.
  EXPECT_EQ(config->layers, (std::vector<uint32_t>{1, 17, 17, 255}));
  EXPECT_TRUE(config->drawOutline);
  EXPECT_TRUE(config->drawCutOuts);
  EXPECT_EQ(config->imageName, QStringLiteral("Top Copper"));
  ASSERT_TRUE(config->fileFunction);
  // The item has no advanced_options, so offsets and flags keep their neutral values.
  EXPECT_EQ(config->offsetX, 0);
  EXPECT_FALSE(config->rotate);
  // The same reader reads a second item. Negative polarity and the outline of the first one must
  // not show up in this config.
  const auto positive = reader.ReadItem(Item());
  ASSERT_TRUE(positive);
  EXPECT_EQ(positive->negative, 0);
  EXPECT_FALSE(positive->drawOutline);
}

TEST(GerberItemReader, NamesTheFileThroughThePlaceholders)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  cMessageAnswers answers;
  QString report;
  // The name given here feeds the placeholders: "demo.brd" makes %N "demo" and %E "brd".
  std::unique_ptr<oDrawing> board(
      LoadDrawingFromXml(QStringLiteral("demo.brd"), output_test::CamDemoText(), &report));
  ASSERT_TRUE(board) << qPrintable(report);
  struct tCase {
    const char* what;
    QJsonObject item;
    QString file;
    QString name;
  };
  // "%PREFIX/copper_top.gbr" lands in the prefix folder, whereas the default format puts an
  // underscore after the prefix, so "GerberFiles" becomes the start of the file name. "%%" yields
  // a single percent sign. A leading slash does not leave the output folder. With an empty or
  // missing name, %NAME falls back to the file function's name, "copper_l1".
  const std::vector<tCase> cases = {
      {"prefix folder", Item(), QStringLiteral("CAMOutputs/GerberFiles/copper_top.gbr"),
       QStringLiteral("Top Copper")},
      // The prefix is pasted as text, so its last folder joins the file name.
      {"default format", Item("{}", {QStringLiteral("filename_format")}),
       QStringLiteral("CAMOutputs/GerberFiles_copper_l1_demo.gbr"), QStringLiteral("Top Copper")},
      {"leading slash", Item(R"({"filename_format": "/a.gbr"})"), QStringLiteral("a.gbr"),
       QStringLiteral("Top Copper")},
      {"name", Item(R"({"filename_format": "%NAME_%E_%%.gbr"})"), QStringLiteral("Top Copper_brd_%.gbr"),
       QStringLiteral("Top Copper")},
      {"file function for an empty name", Item(R"({"filename_format": "%NAME.gbr", "name": ""})"),
       QStringLiteral("copper_l1.gbr"), QStringLiteral("copper_l1")},
      {"file function without a name", Item(R"({"filename_format": "%NAME.gbr"})", {QStringLiteral("name")}),
       QStringLiteral("copper_l1.gbr"), QStringLiteral("copper_l1")},
  };
  for (const tCase& c : cases) {
    // The reader leaves symbols behind in the replacer, so each case needs its own. The test keeps
    // a share of it to look at them after the reading.
    auto replacer = std::make_shared<SymbolReplacer>();
    cGerberItemReader reader(folder.path(), QStringLiteral("CAMOutputs/GerberFiles"), board.get());
    reader.SetSymbolReplacer(replacer);
    const auto config = reader.ReadItem(c.item);
    ASSERT_TRUE(config) << c.what << qPrintable(reader.GetErrors().join(QLatin1Char('\n')));
    ASSERT_TRUE(config->output) << c.what;
    // The formatted name is resolved under the reader's folder, and both sides are compared in
    // cleaned form.
    EXPECT_EQ(config->output->fileName(), QDir::cleanPath(folder.filePath(c.file))) << c.what;
    // Reading only names the file; nothing is created on disk yet.
    EXPECT_FALSE(config->output->exists()) << c.what;
    // "%FF" goes, the others stay for the job's later outputs.
    EXPECT_EQ(BuilderTest::Symbol(*replacer, "%FF"), QStringLiteral("%FF")) << c.what;
    // Holds the name as resolved, including the fallback, and not the raw value from the item.
    EXPECT_EQ(BuilderTest::Symbol(*replacer, "%NAME"), c.name) << c.what;
    EXPECT_EQ(BuilderTest::Symbol(*replacer, "%N"), QStringLiteral("demo")) << c.what;
    EXPECT_EQ(BuilderTest::Symbol(*replacer, "%PREFIX"), QStringLiteral("CAMOutputs/GerberFiles")) << c.what;
  }
}

TEST(GerberDetailJsonParser, WarnsAboutCreamAndMissingCopperLayers)
{
  const QString cream =
      QStringLiteral("Discarding tCream and bCream layer objects not populated in variant v1.");
  // The layer number is the only part of the text that varies.
  auto copper = [](int layer) {
    return QStringLiteral("Copper layer %1 referenced from Gerber output item, not specified in layer stack")
        .arg(layer);
  };
  struct tCase {
    const char* what;
    bool withBoard;
    const char* variant;
    const char* item;
    QStringList warnings;
  };
  // The board's stack "(1*16)" has copper layers 1 and 16 only, so 2 and 3 warn, once per mention.
  // Layer 20 is no copper layer and stays silent. The cream layers 31 and 32 warn only when a
  // variant is current. Without a board, or when layers is no array, there is nothing to compare
  // and no warning.
  const std::vector<tCase> cases = {
      {"repeated layer warns twice", true, "", R"({"layers": [1, 2, 2, 16, 20]})", {copper(2), copper(2)}},
      {"cream in a variant", true, "v1", R"({"layers": [31, 3]})", {cream, copper(3)}},
      {"cream without a variant", true, "", R"({"layers": [32]})", {}},
      {"no cream in a variant", true, "v1", R"({"layers": [1, 16]})", {}},
      {"without a board", false, "v1", R"({"layers": [31, 2]})", {}},
      {"layers not an array", true, "v1", R"({"layers": 31})", {}},
  };
  for (const tCase& c : cases) {
    cMessageAnswers answers;
    auto loaded = BuilderTest::SetupBoard(QStringLiteral("(1*16)"));
    ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
    // The current variant as a loaded board holds it.
    loaded.drawing->GetDrawingSettings()->currentVariant = QString::fromLatin1(c.variant);
    JSONParser::cGerberDetailJsonParser parser;
    EXPECT_FALSE(parser.IsValid());
    // The board is loaded for every case and only withheld here, so the case without one differs
    // in nothing else.
    parser.SetBoard(c.withBoard ? loaded.drawing.get() : nullptr);
    parser.SetJson(Json(c.item));
    // True for every case, even for layers that are no array: this parser only warns. Refusing an
    // item is the work of cGerberItemReader.
    EXPECT_TRUE(parser.Parse()) << c.what;
    EXPECT_TRUE(parser.IsValid()) << c.what;
    EXPECT_TRUE(parser.GetErrors().isEmpty()) << c.what;
    // No exporter comes from here, even after a successful parse.
    EXPECT_TRUE(parser.CreateExporters().empty()) << c.what;
    QStringList texts;
    for (const JSONParser::CAMJobParserWarning& warning : parser.GetWarnings()) {
      EXPECT_EQ(warning.kind, 0) << c.what;
      texts << warning.text;
    }
    // The order is compared too: the cream warning stands before the copper ones.
    EXPECT_EQ(texts, c.warnings) << c.what;
  }
}

} // namespace GerberItemReaderTest
