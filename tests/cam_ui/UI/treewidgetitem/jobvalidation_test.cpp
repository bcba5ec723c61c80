// The job tree as the CAM window drives it: jobs loaded into items and written back,
// and the parsers' warnings shown on the items they check.
#include "../camwindow_standin.h"

#include "file_contents.h"
#include "settings.h"

#include "../../builder/builder_boards.h"
#include "message_answers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace JobValidationTest {

using BuilderTest::Json;
using CamWindowStandIn::cCamWindow;

QString Text(const QJsonValue& value)
{
  QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
  return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

// The groups of a job in the order of their "output_type".
QJsonArray ByOutputType(const QJsonArray& groups)
{
  std::vector<QJsonValue> sorted(groups.begin(), groups.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonValue& a, const QJsonValue& b) {
    return a.toObject().value(QLatin1String("output_type")).toString() <
           b.toObject().value(QLatin1String("output_type")).toString();
  });
  QJsonArray result;
  for (const QJsonValue& group : sorted)
    result.append(group);
  return result;
}

TEST(CamJobTreeRoundTrip, TemplatesComeBackAsTheyWereLoaded)
{
  for (const char* layers : {"2", "4", "6", "8", "10", "12", "14", "16"}) {
    SCOPED_TRACE(layers);
    const QJsonObject job =
        QJsonDocument::fromJson(ReadFileBytes(QStringLiteral(":/cam/job_templates/template_%1_layer.cam")
                                                  .arg(QLatin1String(layers))))
            .object();
    const QJsonArray outputs = job.value(QLatin1String("outputs")).toArray();
    ASSERT_EQ(outputs.size(), 4);
    cCamWindow window;
    window.LoadJob(job);
    QJsonObject header = job;
    header.remove(QStringLiteral("outputs"));
    const QJsonObject written = window.WriteJob(header);
    const QJsonArray writtenOutputs = written.value(QLatin1String("outputs")).toArray();
    // The window writes the groups in its own order: Gerber, Drill, Assembly, Drawings.
    QStringList order;
    for (const QJsonValue& group : writtenOutputs)
      order << group.toObject().value(QLatin1String("output_type")).toString();
    EXPECT_EQ(order, (QStringList{"gerber", "drill", "assembly", "drawing"}));
    EXPECT_EQ(Text(ByOutputType(writtenOutputs)), Text(ByOutputType(outputs)));
    QJsonObject writtenHeader = written;
    writtenHeader.remove(QStringLiteral("outputs"));
    EXPECT_EQ(Text(writtenHeader), Text(header));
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
  window.LoadJob(job);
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
    for (Job* item : window.Children(c.container))
      texts << item->text(0);
    EXPECT_EQ(texts, c.texts);
  }
  // The excellon output read from the drawing group went to the drill container, and
  // loading the drill group afterwards took it away again.
  EXPECT_EQ(window.tree.topLevelItemCount(), 5);
  EXPECT_EQ(window.tree.currentItem(), window.Children(CamItemGerberContainer).at(0));
  const QJsonObject written = window.WriteJob(QJsonObject());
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
    Job* detail = window.AddOutput(Json(c.output));
    ASSERT_NE(detail, nullptr);
    // A warning shown before must go once the item is fine.
    detail->SetErrors({QStringLiteral("stale")});
    window.Validate(loaded.drawing.get());
    EXPECT_EQ(detail->toolTip(0), c.tooltip);
    auto* label = qobject_cast<QLabel*>(window.tree.itemWidget(detail, 0));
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
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + " " + std::to_string(c.item));
    loaded.drawing->GetSettings().currentVariant = QString::fromLatin1(c.variant);
    cCamWindow window;
    window.LoadJob(job);
    window.Validate(loaded.drawing.get());
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(&window.tree); *it && !item; ++it)
      if ((*it)->type() == c.item)
        item = *it;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(0), c.tooltip);
    auto* label = qobject_cast<QLabel*>(window.tree.itemWidget(item, 0));
    ASSERT_NE(label, nullptr);
    // The drill container, checked by nobody, keeps its own icon.
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).isNull(), c.tooltip.isEmpty() && c.item != CamItemDrillContainer);
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join(QLatin1Char('\n')));
}

} // namespace JobValidationTest
