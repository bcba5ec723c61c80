// The bill of materials and pick-and-place items of an assembly output: their verdict
// and errors, the variant warning, and the one exporter each builds with its file name
// expanded and its words handed on in the lower case that gives them their meaning.
#include "cam_ui/parser/item/assemblyitemparsers.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "cam_ui/processor/bomengine.h"
#include "cam_ui/processor/pickandplaceprocessor.h"
#include "model/o_drawin.h"
#include "qt_print.h"

#include "../../../output/cam_demo.h"
#include "../../builder/builder_boards.h"

#include <QJsonObject>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace AssemblyItemParsersTest {

using BuilderTest::Json;

const char* const Bom = R"({"type": "bom", "name": "Bill of Material", "list_type": "PARTS",
    "output_format": "CSV", "list_attribute": true, "filename_format": "%ASSEMBLYPREFIX/BOM_%N"})";
const char* const BomWithoutAttribute = R"({"type": "bom", "name": "b", "list_type": "values",
    "output_format": "txt", "filename_format": "x"})";
const char* const WrongBom = R"({"type": "BOM", "name": "b", "list_type": "values", "output_format": "txt",
    "list_attribute": false, "filename_format": "wrong"})";
const char* const Placement = R"({"type": "pick_and_place", "name": "Pick and Place", "output_format": "txt",
    "filename_format": "%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE"})";
const char* const PdfPlacement = R"({"type": "pick_and_place", "name": "p", "output_format": "pdf"})";

class AssemblyItemParsers : public testing::Test {
protected:
  void SetUp() override
  {
    QString report;
    board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
    ASSERT_TRUE(board) << qPrintable(report);
    replacer->Set(QStringLiteral("%ASSEMBLYPREFIX"), QStringLiteral("CAMOutputs/Assembly"));
    // What an output checked without its board leaves: the item names its file with the
    // board's own name all the same.
    replacer->SetBoardName(QString());
  }

  template <typename Parser>
  std::unique_ptr<JSONParser::IOutputParser> Make(const char* item, oDrawing* drawing)
  {
    auto parser = std::make_unique<Parser>();
    parser->SetBoard(drawing);
    parser->SetOutputDirectory(QStringLiteral("/out"));
    parser->SetJson(Json(item));
    parser->SetUnits(QStringLiteral("imperial"));
    parser->SetSymbolReplacer(replacer);
    return parser;
  }

  std::unique_ptr<oDrawing> board;
  std::shared_ptr<SymbolReplacer> replacer = std::make_shared<SymbolReplacer>();
};

}  // namespace AssemblyItemParsersTest
using namespace AssemblyItemParsersTest;

TEST_F(AssemblyItemParsers, VerdictErrorsAndTheVariantWarning)
{
  const QString bomWarning = QStringLiteral("Outputting all objects to BOM, regardless of current variant setting");
  const QString placementWarning =
      QStringLiteral("Outputting all objects to PnP, regardless of current variant setting");
  const struct {
    const char* what;
    bool bom;
    const char* item;
    const char* variant;  // null: no board
    bool verdict;
    QStringList errors;
    QStringList warnings;
  } cases[] = {
      {"bom", true, Bom, "", true, {}, {}},
      {"bom, variant", true, Bom, "LITE", true, {}, {bomWarning}},
      {"bom, no board", true, Bom, nullptr, true, {}, {}},
      {"bom without attribute", true, BomWithoutAttribute, "", false, {"List Attribute"}, {}},
      {"wrong bom, variant",
       true,
       WrongBom,
       "LITE",
       false,
       {"Invalid BOM Type", "Invalid Name", "Invalid List Type", "Output Format", "List Attribute"},
       {bomWarning}},
      {"placement", false, Placement, "", true, {}, {}},
      {"placement, variant", false, Placement, "LITE", true, {}, {placementWarning}},
      {"placement as pdf", false, PdfPlacement, "", false, {"Output Format"}, {}},
      {"bom item to the placement parser",
       false,
       Bom,
       "",
       false,
       {"Invalid Pick and Place Type", "Invalid Name", "Output Format"},
       {}},
  };
  for (const auto& c : cases) {
    board->GetSettings().currentVariant = QString::fromLatin1(c.variant ? c.variant : "");
    oDrawing* drawing = c.variant ? board.get() : nullptr;
    auto parser = c.bom ? Make<JSONParser::cBOMULPJsonParser>(c.item, drawing)
                        : Make<JSONParser::cPickAndPlaceJsonParser>(c.item, drawing);
    EXPECT_FALSE(parser->IsValid()) << c.what;
    EXPECT_EQ(parser->Parse(), c.verdict) << c.what;
    EXPECT_EQ(parser->IsValid(), c.verdict) << c.what;
    EXPECT_EQ(parser->GetErrors(), c.errors) << c.what;
    QStringList warnings;
    for (const auto& warning : parser->GetWarnings()) {
      EXPECT_EQ(warning.kind, 0) << c.what;
      warnings << warning.text;
    }
    EXPECT_EQ(warnings, c.warnings) << c.what;
    // Parsing again says the same.
    EXPECT_EQ(parser->Parse(), c.verdict) << c.what;
    EXPECT_EQ(parser->GetErrors(), c.errors) << c.what;
    EXPECT_EQ(int(parser->GetWarnings().size()), c.warnings.size()) << c.what;
  }
}

// The validator takes "CSV" and "PARTS" as csv and parts; so does the engine, for its
// file name and its program.
TEST_F(AssemblyItemParsers, TheBomParserBuildsOneEngineWithItsWordsInLowerCase)
{
  const struct {
    const char* item;
    QStringList arguments;  // after the program's path
  } cases[] = {
      {Bom, {"parts", "true", "csv", "/out", "CAMOutputs/Assembly/BOM_cam-demo.csv"}},
      // Refused, yet built: the parser does not check again.
      {WrongBom, {"values", "false", "txt", "/out", "wrong.txt"}},
      {BomWithoutAttribute, {"values", "false", "txt", "/out", "x.txt"}},
      {R"({"type": "bom", "name": "n", "list_type": "values", "output_format": "html", "list_attribute": false})",
       {"values", "false", "html", "/out", ".html"}},
  };
  for (const auto& c : cases) {
    auto parser = Make<JSONParser::cBOMULPJsonParser>(c.item, board.get());
    parser->Parse();
    const auto exporters = parser->CreateExporters();
    ASSERT_EQ(exporters.size(), 1u) << c.item;
    const auto* engine = dynamic_cast<const cBOMEngine*>(exporters[0].get());
    ASSERT_NE(engine, nullptr) << c.item;
    EXPECT_EQ(engine->GetUserProgramArguments(QStringLiteral("bom.ulp")), QStringList("bom.ulp") + c.arguments)
        << c.item;
    // The file the run reports is the one the program writes.
    EXPECT_EQ(engine->GetOutputFiles(), QStringList("/out/" + c.arguments.last())) << c.item;
  }
}

TEST_F(AssemblyItemParsers, ThePlacementParserParsesAgainAndBuildsOnlyAValidItem)
{
  const struct {
    const char* item;
    QStringList files;  // empty: no exporter
    QString separator;
  } cases[] = {
      {Placement, {"/out/CAMOutputs/Assembly/PnP_cam-demo_front.txt", "/out/CAMOutputs/Assembly/PnP_cam-demo_back.txt"}, "\t"},
      {R"({"type": "pick_and_place", "name": "p", "output_format": "csv"})", {"/out/.csv", "/out/.csv"}, ", "},
      // Accepted as csv, written as csv.
      {R"({"type": "pick_and_place", "name": "p", "output_format": "CSV", "filename_format": "p_%BOARDSIDE"})",
       {"/out/p_front.csv", "/out/p_back.csv"}, ", "},
      {PdfPlacement, {}, ""},
  };
  for (const auto& c : cases) {
    auto parser = Make<JSONParser::cPickAndPlaceJsonParser>(c.item, board.get());
    // Without a parse of its own first: it parses before it builds.
    const auto exporters = parser->CreateExporters();
    EXPECT_EQ(parser->IsValid(), !c.files.isEmpty()) << c.item;
    if (c.files.isEmpty()) {
      EXPECT_TRUE(exporters.empty()) << c.item;
      EXPECT_EQ(parser->GetErrors(), QStringList{"Output Format"}) << c.item;
      continue;
    }
    ASSERT_EQ(exporters.size(), 1u) << c.item;
    const auto* processor = dynamic_cast<const cPickAndPlaceProcessor*>(exporters[0].get());
    ASSERT_NE(processor, nullptr) << c.item;
    EXPECT_EQ(processor->GetOutputFiles(), c.files) << c.item;
    EXPECT_EQ(processor->GetSeparator(), c.separator) << c.item;
  }
}
