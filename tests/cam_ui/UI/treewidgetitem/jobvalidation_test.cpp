// The job tree as the CAM window drives it: jobs loaded into items and written back,
// and the parsers' warnings shown on the items they check.
#include "../../camwindow_fixture.h"

#include "file_contents.h"
#include "settings.h"

#include "../../builder/builder_boards.h"
#include "message_answers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace JobValidationTest {

using BuilderTest::Json;
using CamWindowTest::cCamWindow;
using CamWindowTest::GroupOf;

QString Text(const QJsonValue& value)
{
  QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
  return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

TEST(CamJobTreeRoundTrip, TemplatesComeBackAsTheyWereLoaded)
{
  for (const char* name : {"template_empty.cam", "template_1_layer.cam", "template_2_layer.cam", "template_4_layer.cam",
                           "template_6_layer.cam", "template_8_layer.cam", "template_10_layer.cam",
                           "template_12_layer.cam", "template_14_layer.cam", "template_16_layer.cam"}) {
    SCOPED_TRACE(name);
    const QJsonObject job = CamWindowTest::Template(QString::fromLatin1(name));
    ASSERT_FALSE(job.isEmpty());
    cCamWindow window;
    // A group the job lacks is written as the window held it before.
    const QJsonObject before = window->GetCamJob();
    window.Load(job);
    const QJsonObject written = window->GetCamJob();
    // The window writes the groups in its own order: Gerber, Drill, Assembly, Drawings.
    QStringList order;
    for (const QJsonValue& group : written.value(QLatin1String("outputs")).toArray())
      order << group.toObject().value(QLatin1String("output_type")).toString();
    const QStringList fixed = {"gerber", "drill", "assembly", "drawing"};
    EXPECT_EQ(order, fixed);
    for (const QString& type : fixed) {
      SCOPED_TRACE(qPrintable(type));
      const QJsonObject given = GroupOf(job, type);
      EXPECT_EQ(Text(GroupOf(written, type)), Text(given.isEmpty() ? GroupOf(before, type) : given));
    }
    QJsonObject writtenHeader = written;
    writtenHeader.remove(QStringLiteral("outputs"));
    QJsonObject header = job;
    header.remove(QStringLiteral("outputs"));
    EXPECT_EQ(Text(writtenHeader), Text(header));
    // As loaded, the job counts as saved.
    EXPECT_FALSE(window->IsJobModified(written));
  }
}

TEST(CamJobTreeRoundTrip, DetailsGoUnderTheContainerOfTheirKind)
{
  const QJsonObject job = Json(R"({"outputs": [
      {"output_type": "drawing", "filename_prefix": "CAMOutputs/DrawingFiles",
       "outputs": [{"type": "DXF", "name": "Outline"}, {"type": "excellon", "name": "Stray"}, 5]},
      {"output_type": "zip", "outputs": [{"type": "bom", "name": "Lost"}]},
      {"output_type": "drill", "outputs": [{"type": "autodrills", "name": "Auto"}, {"type": "Excellon"}]},
      {"output_type": "assembly", "outputs": [{"type": "pick_and_place", "name": "PnP"}, {"type": "bom", "name": "BOM"}]},
      {"output_type": "gerber", "outputs": [{"type": "gerber_layer", "name": "Top"}]}]})");
  cCamWindow window;
  window.Load(job);
  struct tCase {
    int container;
    QStringList texts;
  };
  const std::vector<tCase> cases = {
      {CamItemGerberContainer, {"Top"}},
      {CamItemDrillContainer, {"Auto"}},
      {CamItemAssemblyContainer, {"PnP", "BOM"}},
      {CamItemDrawingContainer, {"Outline (DXF)"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.container);
    QStringList texts;
    EXPECT_EQ(window.Texts(c.container), c.texts);
  }
  // The excellon output read from the drawing group went to the drill container, and
  // loading the drill group afterwards took it away again.
  EXPECT_EQ(window.Tree()->topLevelItemCount(), 5);
  EXPECT_EQ(window.Tree()->currentItem(), window.Children(CamItemGerberContainer).at(0));
  const QJsonObject written = window->GetCamJob();
  const QJsonObject drawing = written.value(QLatin1String("outputs")).toArray().at(3).toObject();
  EXPECT_EQ(Text(drawing), Text(Json(R"({"output_type": "drawing", "filename_prefix": "CAMOutputs/DrawingFiles",
                                          "outputs": [{"type": "DXF", "name": "Outline"}]})")));
}

TEST(CamJobTreeValidation, GerberDetailsShowTheCopperLayersTheSetupLacks)
{
  cMessageAnswers answers;
  auto loaded = BuilderTest::SetupBoard(QStringLiteral("(1*16)"));
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  struct tCase {
    const char* what;
    const char* output;
    QString tooltip;
  };
  const std::vector<tCase> cases = {
      {"layer 2 missing", R"({"type": "gerber_layer", "name": "Inner", "layers": [2, 17]})",
       QStringLiteral("Copper layer 2 referenced from Gerber output item, not specified in layer stack")},
      {"layers 2 and 15 missing", R"({"type": "gerber_layer", "name": "Inner", "layers": [15, 2]})",
       QStringLiteral("Copper layer 15 referenced from Gerber output item, not specified in layer stack\n"
                      "Copper layer 2 referenced from Gerber output item, not specified in layer stack")},
      {"outer layers", R"({"type": "gerber_layer", "name": "Outer", "layers": [1, 16, 17, 18]})", QString()},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cCamWindow window;
    window.AnswerWarningChecks(loaded.drawing.get());
    Job* detail = window->AddOutputFromJson(Json(c.output));
    ASSERT_NE(detail, nullptr);
    // A warning shown before must go once the item is fine.
    detail->SetErrors({QStringLiteral("stale")});
    window->RefreshOutputWarnings();
    EXPECT_EQ(detail->toolTip(0), c.tooltip);
    auto* label = qobject_cast<QLabel*>(window.Tree()->itemWidget(detail, 0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).isNull(), c.tooltip.isEmpty());
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join(QLatin1Char('\n')));
}

TEST(CamJobTreeValidation, EveryCheckedItemShowsItsParsersWarnings)
{
  cMessageAnswers answers;
  auto loaded = BuilderTest::SetupBoard(QStringLiteral("(1*16)"));
  ASSERT_TRUE(loaded.drawing) << qPrintable(loaded.report);
  const QJsonObject job = Json(R"({"outputs": [
      {"output_type": "gerber", "filename_prefix": "CAMOutputs/GerberFiles", "version": "RS274X",
       "format_specifier": {"integer": 3, "decimal": 4},
       "outputs": [{"type": "gerber_layer", "name": "Top", "polarity": "positive", "layers": [1, 17, 18],
                    "filename_format": "%PREFIX/copper_top.gbr", "board_outline": false, "milling": false,
                    "config": {"file_function": "copper", "layer": 1, "layer_details": "signal", "layer_type": "top"}}]},
      {"output_type": "assembly", "filename_prefix": "CAMOutputs/Assembly",
       "outputs": [{"type": "bom", "name": "Bill of Material", "filename_format": "%ASSEMBLYPREFIX/%N",
                    "list_attribute": true, "list_type": "values", "output_format": "txt"},
                   {"type": "pick_and_place", "name": "Pick and Place", "output_format": "txt",
                    "filename_format": "%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE"}]}]})");
  const QString unreferenced =
      QStringLiteral("Copper layer 16 specified in layer stack, not referenced by any Gerber output item");
  struct tCase {
    const char* variant;
    int item;
    QString tooltip;
  };
  const std::vector<tCase> cases = {
      {"", CamItemGerberContainer, unreferenced},
      {"", CamItemGerberDetail, QString()},
      {"", CamItemBomDetail, QString()},
      {"", CamItemPickAndPlaceDetail, QString()},
      {"", CamItemDrillContainer, QString()},
      {"Lead-free", CamItemGerberContainer, unreferenced},
      {"Lead-free", CamItemBomDetail,
       QStringLiteral("Outputting all objects to BOM, regardless of current variant setting")},
      {"Lead-free", CamItemPickAndPlaceDetail,
       QStringLiteral("Outputting all objects to PnP, regardless of current variant setting")},
  };
  // The board's schematic lies beside it, so that a bill of materials can be made.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const char* name : {"board.brd", "board.sch"})
    ASSERT_TRUE(QFile(folder.filePath(QLatin1String(name))).open(QIODevice::WriteOnly));
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + " " + std::to_string(c.item));
    loaded.drawing->GetSettings().currentVariant = QString::fromLatin1(c.variant);
    cCamWindow window;
    window->SetBoard(folder.filePath(QStringLiteral("board.brd")));
    window.AnswerWarningChecks(loaded.drawing.get());
    window.Load(job);
    QTreeWidgetItem* item = window.First(c.item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(0), c.tooltip);
    auto* label = qobject_cast<QLabel*>(window.Tree()->itemWidget(item, 0));
    ASSERT_NE(label, nullptr);
    // The drill container, checked by nobody, keeps its own icon.
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).isNull(), c.tooltip.isEmpty() && c.item != CamItemDrillContainer);
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join(QLatin1Char('\n')));
}

} // namespace JobValidationTest
