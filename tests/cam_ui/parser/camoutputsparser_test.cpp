// The walk over a job's outputs: one parser per known "output_type", kept when it
// parses, the walk ending at the first that fails, and "%N" from the board.
#include "cam_ui/parser/camoutputsparser.h"
#include "cam_ui/parser/assemblyparser.h"
#include "cam_ui/parser/drawingjsonparser.h"
#include "cam_ui/parser/drilljsonparser.h"
#include "cam_ui/parser/gerberjsonparser.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "model/o_drawin.h"
#include "qt_print.h"

#include "../../output/cam_demo.h"
#include "../builder/builder_boards.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace CamOutputsParserTest {

using BuilderTest::Json;

const char* const GoodGerber = R"({"output_type": "gerber", "filename_prefix": "g",
    "format_specifier": {"integer": 3, "decimal": 4}, "generate_job_file": false, "version": "RS274X",
    "outputs": [{"polarity": "positive", "layers": [1, 16], "name": "Top",
      "config": {"file_function": "copper", "layer": 1, "layer_details": "signal", "layer_type": "top"},
      "filename_format": "%PREFIX/copper_top.gbr"}]})";
const char* const BadGerber = R"({"output_type": "gerber", "filename_prefix": "g",
    "format_specifier": {"integer": 3, "decimal": 4}, "generate_job_file": false, "version": "RS274X",
    "outputs": [{"layers": [1]}]})";
const char* const BadDrill = R"({"output_type": "drill", "outputs": []})";
const char* const BadDrawing = R"({"output_type": "drawing"})";
const char* const GoodDrawing = R"({"output_type": "drawing", "filename_prefix": "d", "outputs": []})";
const char* const EmptyAssembly = R"({"output_type": "assembly", "filename_prefix": "a", "outputs": []})";

QJsonArray Outputs(const char* text)
{
  return Json((QByteArray("{\"outputs\": ") + text + "}").constData()).value("outputs").toArray();
}

// The class of each kept parser, in order.
QStringList Kinds(const std::vector<std::shared_ptr<JSONParser::IOutputParser>>& parsers)
{
  QStringList kinds;
  for (const auto& parser : parsers) {
    if (dynamic_cast<JSONParser::GerberJsonParser*>(parser.get()))
      kinds << "gerber";
    else if (dynamic_cast<JSONParser::cDrillJsonParser*>(parser.get()))
      kinds << "drill";
    else if (dynamic_cast<JSONParser::cDrawingJsonParser*>(parser.get()))
      kinds << "drawing";
    else if (dynamic_cast<JSONParser::AssemblyParser*>(parser.get()))
      kinds << "assembly";
    else
      kinds << "?";
  }
  return kinds;
}

}  // namespace CamOutputsParserTest
using namespace CamOutputsParserTest;

TEST(CamOutputsParser, WalksTheOutputsUpToTheFirstFailure)
{
  const QByteArray good = GoodGerber;
  const struct {
    const char* what;
    QByteArray outputs;
    bool verdict;
    QStringList errors;
    QStringList kept;
  } cases[] = {
      {"empty", "[]", true, {}, {}},
      {"three kinds", "[" + good + "," + GoodDrawing + "," + EmptyAssembly + "]", true, {},
       {"gerber", "drawing", "assembly"}},
      // The drawing output after the failing drill output would fail with a text of
      // its own: it is never looked at.
      {"gerber, bad drill, bad drawing", "[" + good + "," + BadDrill + "," + BadDrawing + "]", false,
       {"Drills section does not specify output precision"}, {"gerber"}},
      {"unknown words", R"([{"output_type": "Gerber"}, {"output_type": "gerber "}, {"output_type": "pdf"}])", true,
       {"Invalid output type (Gerber)", "Invalid output type (gerber )", "Invalid output type (pdf)"}, {}},
      {"no output type", R"([{"outputs": []}, {"output_type": 3}])", true,
       {"Invalid output type ()", "Invalid output type ()"}, {}},
      {"non-objects skipped, good gerber", "[" + good + ", 3, \"x\", [1]]", true, {}, {"gerber"}},
      {"non-objects skipped, bad gerber", QByteArray("[") + BadGerber + ", 3, \"x\"]", false,
       {"invalid polarity"}, {}},
      {"unknown before a failure", QByteArray(R"([{"output_type": "x"}, )") + BadDrill + "]", false,
       {"Invalid output type (x)", "Drills section does not specify output precision"}, {}},
  };
  for (const auto& c : cases) {
    cCamOutputsParser parser(Outputs(c.outputs.constData()));
    parser.SetUnits(QStringLiteral("metric"));
    parser.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
    EXPECT_EQ(parser.ParseOutputs(), c.verdict) << c.what;
    EXPECT_EQ(parser.GetErrors(), c.errors) << c.what;
    EXPECT_EQ(Kinds(parser.TakeItems()), c.kept) << c.what;
    // Taking the items shares them, it does not empty the list.
    EXPECT_EQ(Kinds(parser.TakeItems()), c.kept) << c.what;
  }
}

TEST(CamOutputsParser, HandsEachParserTheJobsSettingsAndTheBoardsName)
{
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  const auto replacer = std::make_shared<SymbolReplacer>();
  replacer->SetBoardName(QStringLiteral("before"));

  // Without a board "%N" keeps its value; with one it is the board's name. (The
  // Gerber builder names files, and so sets "%N" itself: a drawing output does not.)
  for (oDrawing* drawing : {static_cast<oDrawing*>(nullptr), board.get()}) {
    cCamOutputsParser parser(Outputs((QByteArray("[") + GoodDrawing + "]").constData()));
    parser.SetBoard(drawing);
    parser.SetSymbolReplacer(replacer);
    ASSERT_TRUE(parser.ParseOutputs());
    EXPECT_EQ(BuilderTest::Symbol(*replacer, "%N"), drawing ? QStringLiteral("cam-demo") : QStringLiteral("before"));
  }

  // Without a board the Gerber parser has no layer stack to warn about.
  cCamOutputsParser boardless(Outputs((QByteArray("[") + GoodGerber + "]").constData()));
  boardless.SetSymbolReplacer(replacer);
  boardless.SetUnits(QStringLiteral("imperial"));
  ASSERT_TRUE(boardless.ParseOutputs());
  EXPECT_TRUE(boardless.GetWarnings().empty());

  // The failing Gerber output's warnings come back with its errors; those of the
  // good one before it as well. The demonstration board has copper layers 1 and 16.
  cCamOutputsParser parser(Outputs((QByteArray("[") + GoodGerber + "," + BadGerber + "]").constData()));
  parser.SetBoard(board.get());
  parser.SetOutputDirectory(QStringLiteral("/out"));
  parser.SetUnits(QStringLiteral("metric"));
  parser.SetSymbolReplacer(replacer);
  EXPECT_FALSE(parser.ParseOutputs());
  EXPECT_EQ(parser.GetErrors(), QStringList{"invalid polarity"});
  QStringList warnings;
  for (const auto& warning : parser.GetWarnings())
    warnings << warning.text;
  EXPECT_EQ(warnings, QStringList{"Copper layer 16 specified in layer stack, not referenced by any Gerber output item"});
  const auto kept = parser.TakeItems();
  ASSERT_EQ(Kinds(kept), QStringList{"gerber"});
  // The kept parser holds the board, the folder and the shared table.
  const auto exporters = kept[0]->CreateExporters();
  ASSERT_EQ(exporters.size(), 1u);
  EXPECT_EQ(BuilderTest::OutputFiles(*exporters[0]), QStringList{"/out/g/copper_top.gbr"});
}

TEST(CamOutputsParser, ARegisteredKeyGetsTheNewFactory)
{
  cCamOutputsParser parser(Outputs(R"([{"output_type": "gerber", "outputs": []}])"));
  parser.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
  parser.RegisterParser(QStringLiteral("gerber"),
                        nsDetail::CreateFunction<JSONParser::IOutputParser*, JSONParser::IOutputParser,
                                                 JSONParser::cDrawingJsonParser>());
  EXPECT_TRUE(parser.ParseOutputs());
  EXPECT_EQ(Kinds(parser.TakeItems()), QStringList{"drawing"});
}
