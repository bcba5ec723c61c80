// The controller's answers to the panes of the CAM window: previews, layer lists and
// presets, resolved file names, drill spans, job warnings and the preview image export.
#include "analytics_recorder.h"
#include "cam_ui/camexporterinterface.h"
#include "cam_ui/UI/autoexcellondetailswidget.h"
#include "cam_ui/UI/bomulpdetailwidget.h"
#include "cam_ui/UI/dxfjobdetailswidget.h"
#include "cam_ui/UI/excellondetailswidget.h"
#include "cam_ui/UI/pickandplacedetailwidget.h"
#include "cam_ui/UI/gerberjobdetailswidget.h"
#include "cam_ui/UI/treewidgetitem/detail/twiexcellonjobdetail.h"
#include "cam_ui/UI/drillheaderdetails.h"
#include "cam_ui/ui_camexportwidget.h"
#include "dialog_driver.h"
#include "file_dialog_answer.h"
#include "geometry/primitiv.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "checks/designrules.h"
#include "model/o_drawin.h"
#include "scoped_setting.h"
#include "application_sheet.h"
#include "screenshot.h"
#include "cam_ui/UI/zoomablegraphicsview.h"
#include "webapi/googleanalytics.h"

#include "../output/cam_demo.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTableView>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace CamServicesTest {

// Text that is empty or no valid JSON object gives an empty object, not an error; AddExcellon
// relies on this for its default argument.
QJsonObject Json(const QString& text)
{
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The colours of a picture, at most a few: a blank picture has one.
int CountColours(const QImage& image)
{
  // The result runs from 0 to 3, as both loops stop at the third colour. Scaling without smoothing
  // takes existing pixels and blends no new colours in, so a blank picture still counts 1; a null
  // image has no rows and counts 0.
  QSet<QRgb> colours;
  const QImage scaled = image.scaled(600, 400);
  for (int y = 0; y < scaled.height() && colours.size() < 3; ++y)
    for (int x = 0; x < scaled.width() && colours.size() < 3; ++x)
      colours.insert(scaled.pixel(x, y));
  return colours.size();
}

// Gives the labels (el) of the pending hits with category cam and action export, in their pending
// order. Hits of another category or action are passed over, so a test can load a board in between
// and still compare the whole list.
QStringList ExportEvents()
{
  QStringList labels;
  for (const QString& hit : AnalyticsRecorder().PendingHits()) {
    const QUrlQuery query(hit);
    if (query.queryItemValue(QStringLiteral("ec")) == QStringLiteral("cam") &&
        query.queryItemValue(QStringLiteral("ea")) == QStringLiteral("export"))
      labels << query.queryItemValue(QStringLiteral("el"));
  }
  return labels;
}

// The demonstration board as demo.brd in a folder of its own and a window on the
// built-in empty job, its questions answered.
class CamPaneServices : public ::testing::Test {
protected:
  // The tests work on a copy of the demonstration board. The window is made last, when the answers
  // and the driver for its dialogs already exist.
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    boardFile = folder.filePath(QStringLiteral("demo.brd"));
    ASSERT_TRUE(QFile::copy(output_test::CamDemoPath(), boardFile));
    window = std::make_unique<cCamExporterInterface>(tCamJobRecord());
    // The unique_ptr owns the window; were it also deleted on closing, TearDown would delete it a
    // second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  // The window is destroyed before the driver is asked, so a dialog left waiting by its
  // destruction counts as well.
  void TearDown() override
  {
    window.reset();
    EXPECT_EQ(driver.TimedOut(), 0);
  }

  // The assertion leaves only this helper, not the calling test. On failure it prints the message
  // texts answered so far, which may tell why the board was not loaded.
  void LoadBoard()
  {
    window->LoadBoardFile(boardFile);
    ASSERT_NE(window->GetBoard(), nullptr) << answers.Texts().join('\n').toStdString();
  }

  // Starts from the default output, sets its span, then lays the keys of extra over it. Keys are
  // replaced whole, not merged: a "drills" object in extra takes the place of the default one with
  // everything in it. The new output is also selected, which makes it the current one for name
  // resolution.
  Job* AddExcellon(int from, int to, const QString& extra = QString())
  {
    QJsonObject output = Json(ExcellonDetailsWidget::DefaultJson());
    output.insert(QStringLiteral("layers"), QJsonObject{{"from", from}, {"to", to}});
    const QJsonObject added = Json(extra);
    for (auto it = added.constBegin(); it != added.constEnd(); ++it)
      output.insert(it.key(), it.value());
    Job* item = window->AddExcellonOutput(output);
    window->SelectJobItem(item);
    return item;
  }

  // The folder is declared first and so destroyed last, after everything that may use its files.
  QTemporaryDir folder;
  QString boardFile;
  cMessageAnswers answers;
  cFileDialogAnswer files;
  cModalDriver driver;
  std::unique_ptr<cCamExporterInterface> window;
};

// Checks the angle and the mirroring computed from an output's advanced options; no board is
// needed for it.
TEST_F(CamPaneServices, PreviewRotationFollowsRotateMirrorAndUpsideDown)
{
  struct tCase {
    bool rotate, mirror, upsideDown;
    int degrees;
  };
  // Rotate gives 90 degrees, or 270 when mirrored as well, and upside down adds 180, taken within
  // a full turn: all three together are 270 + 180 = 450, which is 90. Mirror alone does not turn
  // the picture.
  const tCase cases[] = {
      {false, false, false, 0}, {true, false, false, 90},  {true, true, false, 270}, {true, true, true, 90},
      {false, false, true, 180}, {false, true, false, 0},  {true, false, true, 270},
  };
  for (const tCase& c : cases) {
    const QJsonObject options{{"rotate", c.rotate}, {"mirror", c.mirror}, {"upside_down", c.upsideDown},
                              {"offset_x", 0}, {"offset_y", 0}};
    QJsonObject output = Json(ExcellonDetailsWidget::DefaultJson());
    output.insert(QStringLiteral("advanced_options"), options);
    const Job* item = window->AddExcellonOutput(output);
    ASSERT_NE(item, nullptr);
    const cRotation rotation = ComputeItemRotation(item);
    // The integer division comes first and yields whole quarter turns, 270 / 90 = 3, so the table
    // can stay in degrees whatever unit the rotation class uses.
    EXPECT_EQ(rotation.GetAngle(), c.degrees / 90 * cRotation::QuarterTurn)
        << c.rotate << c.mirror << c.upsideDown;
    EXPECT_EQ(rotation.IsMirrored(), c.mirror) << c.rotate << c.mirror << c.upsideDown;
  }
}

TEST_F(CamPaneServices, DrillPreviewShowsTheSpansDrillsOnlyWithABoard)
{
  const Job* all = AddExcellon(1, 16);
  ExcellonDetailsWidget* pane = window->GetExcellonPane();
  // Without a board nothing is drawn and nothing is said.
  window->OnRequestDrillPreview(1, 16, all);
  EXPECT_TRUE(pane->GetPreviewImage().isNull());
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();

  LoadBoard();
  pane = window->GetExcellonPane();
  window->OnRequestDrillPreview(1, 16, all);
  const QImage full = pane->GetPreviewImage().toImage();
  EXPECT_EQ(full.size(), QSize(3000, 2000));
  EXPECT_GT(CountColours(full), 1);

  // From 2 to 1 holds no layer: the same picture as an output that drills nothing.
  window->OnRequestDrillPreview(2, 1, all);
  const QImage empty = pane->GetPreviewImage().toImage();
  // The same span with all three kinds of holes switched off; this object replaces the default
  // "drills" entry as a whole.
  const Job* none = AddExcellon(1, 16, QStringLiteral("{\"drills\": {\"VIA\": false, \"PTH\": false, \"NPTH\": false}}"));
  window->OnRequestDrillPreview(1, 16, none);
  const QImage noDrills = pane->GetPreviewImage().toImage();
  EXPECT_EQ(empty, noDrills);
  // Without this check the comparison above would also pass if no request ever drew a drill.
  EXPECT_NE(full, empty);

  // A request without output is a fault of the caller: reported, and the preview stays.
  answers.Clear();
  window->OnRequestDrillPreview(1, 16, nullptr);
  EXPECT_TRUE(answers.Contains(QStringLiteral("Unexpected Condition"))) << answers.Texts().join('\n').toStdString();
  EXPECT_EQ(pane->GetPreviewImage().toImage(), noDrills);
}

TEST_F(CamPaneServices, BoardPreviewOnlyForGerberAndExcellonOutputs)
{
  LoadBoard();
  Job* gerber = window->AddGerberOutput(Json(GerberJobDetailsWidget::GetDefaultOutputJson(QStringLiteral("Copper"))));
  Job* dxf = window->AddDxfOutput(Json(QStringLiteral("{\"name\": \"dxf\", \"type\": \"dxf\", "
                                                      "\"filename_format\": \"%N.dxf\"}")));
  ASSERT_NE(gerber, nullptr);
  ASSERT_NE(dxf, nullptr);
  GerberJobDetailsWidget* pane = window->GetGerberPane();
  // Adding outputs may already have filled the preview; emptied here, it can only be filled again
  // by the request that follows.
  pane->SetPreviewImage(QPixmap());
  window->OnRequestBoardPreview({1, 16}, true, true, dxf);
  EXPECT_TRUE(pane->GetPreviewImage().isNull());

  // The same arguments as for the DXF output, so only the type of the output can make the
  // difference.
  window->OnRequestBoardPreview({1, 16}, true, true, gerber);
  const QImage copper = pane->GetPreviewImage().toImage();
  EXPECT_EQ(copper.size(), QSize(3000, 2000));
  EXPECT_GT(CountColours(copper), 1);
  // The preview shows the layers asked for.
  window->OnRequestBoardPreview({}, false, false, gerber);
  EXPECT_NE(pane->GetPreviewImage().toImage(), copper);
}

TEST_F(CamPaneServices, NamesResolveFromGroupsBoardAndCurrentOutput)
{
  LoadBoard();
  // The prefixes are read from the window and not spelt out here, and the expected names are built
  // on them; an empty one would make those comparisons say little.
  const QString drill = window->GetDrillPrefix();
  const QString gerberPrefix = window->GetGerberPrefix();
  ASSERT_FALSE(drill.isEmpty());
  ASSERT_FALSE(gerberPrefix.isEmpty());

  // The selected output, whose span 2 to 15 differs from the 1 and 16 passed in below, so a result
  // shows which of the two was used.
  AddExcellon(2, 15);
  struct tCase {
    const char* format;
    const char* from;
    const char* to;
    QString expected;
  };
  // Layers passed in win over those of the output (1_16), and empty ones fall back to it (2_15).
  // %N is the board's name without suffix, %E its suffix, and %% a single percent sign. %NAME has
  // to be recognised before %N, or the last row would begin with "demoAME".
  const tCase spanCases[] = {
      {"%DRILLPREFIX/drills_%FROM_%TO.xln", "1", "16", drill + QStringLiteral("/drills_1_16.xln")},
      {"%DRILLPREFIX/drills_%FROM_%TO.xln", "", "", drill + QStringLiteral("/drills_2_15.xln")},
      {"%N.%E 100%%", "", "", QStringLiteral("demo.brd 100%")},
      {"%NAME-%N", "", "", QStringLiteral("Excellon-demo")},
  };
  for (const tCase& c : spanCases)
    EXPECT_EQ(window->ReplaceNamePlaceholders(QString::fromLatin1(c.format), QString::fromLatin1(c.from),
                                              QString::fromLatin1(c.to)),
              c.expected)
        << c.format;

  // A "from" of 0 names no layer: the placeholder stays.
  AddExcellon(0, 16);
  EXPECT_EQ(window->ReplaceNamePlaceholders(QStringLiteral("d_%FROM_%TO")), QStringLiteral("d_%FROM_16"));

  // A Copper output's file function is the text its parser builds.
  const QJsonObject copper = Json(GerberJobDetailsWidget::GetDefaultOutputJson(QStringLiteral("Copper")));
  window->SelectJobItem(window->AddGerberOutput(copper));
  const QString function = window->BuildFileFunction(copper);
  EXPECT_EQ(function, QStringLiteral("copper_l1"));
  EXPECT_FALSE(function.contains(QLatin1Char('%')));
  // The slot holds a share of the list. The connection lasts until the window is destroyed in
  // TearDown, after this function's locals are gone, so a captured reference could dangle.
  auto solved = std::make_shared<QStringList>();
  QObject::connect(window.get(), &CAMExportWidget::FileNameResolutionSolved, window.get(),
                   [solved](const QString& name) { *solved << name; });
  // The answer is checked on the next line with no event loop in between, so it has to arrive
  // during the emit.
  emit window->RequestFileNameResolution(QStringLiteral("%PREFIX/%FF.gbr"));
  EXPECT_EQ(*solved, QStringList{gerberPrefix + QLatin1Char('/') + function + QStringLiteral(".gbr")});

  // These work on an output's JSON alone, without a window. A number becomes its text; a missing
  // entry or a negative layer such as -2 gives an empty string.
  EXPECT_EQ(cCamExporterInterface::BuildDrillFROMLayer(Json(QStringLiteral("{\"layers\": {\"from\": 3}}"))),
            QStringLiteral("3"));
  EXPECT_EQ(cCamExporterInterface::BuildDrillTOLayer(Json(QStringLiteral("{\"layers\": {\"from\": 3}}"))),
            QString());
  EXPECT_EQ(cCamExporterInterface::BuildDrillLayer(QStringLiteral("to"),
                                                   Json(QStringLiteral("{\"layers\": {\"to\": -2}}"))),
            QString());
}

TEST_F(CamPaneServices, AutoDrillListHasOneFilePerSpanAndNoneWithoutSpans)
{
  // One entry for each time the signal is emitted, each holding the files of that emission. It is
  // shared with the slot because the connection outlives this function.
  auto lists = std::make_shared<std::vector<std::vector<FileNameByLayerInfo>>>();
  QObject::connect(window.get(), &CAMExportWidget::AutoDrillInfoByLayersSolved, window.get(),
                   [lists](const std::vector<FileNameByLayerInfo>& files) { lists->push_back(files); });
  LoadBoard();
  QJsonObject output = Json(AutoExcellonDetailsWidget::DefaultJson());
  window->SelectJobItem(window->AddAutoExcellonOutput(output));
  // Selecting the output may already have asked for a list; cleared, the counts below belong to
  // this one request.
  lists->clear();
  emit window->RequestGenerateAutoDrillFileList();
  ASSERT_EQ(lists->size(), 1u);
  ASSERT_EQ(lists->back().size(), 1u);
  EXPECT_EQ(lists->back()[0].fromLayer, 1);
  EXPECT_EQ(lists->back()[0].toLayer, 16);
  EXPECT_EQ(lists->back()[0].fileName, window->GetDrillPrefix() + QStringLiteral("/drill_1_16.xln"));

  // A single layer allows no via: an empty list, still emitted.
  window->GetBoard()->GetDesignRules()->SetLayerSetup(QStringLiteral("1"));
  // The new setup is only text in the design rules until it is applied to the board, and the list
  // is expected to follow the applied stack.
  window->GetBoard()->ApplyLayerStack();
  lists->clear();
  emit window->RequestGenerateAutoDrillFileList();
  // The outer count tells an empty list that was emitted from no emission at all.
  ASSERT_EQ(lists->size(), 1u);
  EXPECT_TRUE(lists->back().empty());
}

TEST_F(CamPaneServices, StackupDrillsNeedABoardAndFollowItsSpans)
{
  QAction* action = window->GetGenerateDrillsAction();
  // Called directly and without a board: one message is the whole reaction. Further down the same
  // work is started through the action, which covers its connection too.
  window->OnRequestCreateDrillsBasedOnStackup();
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("A board must be loaded to use this function.")});

  LoadBoard();
  // Each pair of brackets stands for a span that can be drilled: the inner ones for 1-2 and 15-16,
  // the outer one for 1-16. Those three are expected below; 2-15 has no brackets of its own and
  // must not appear.
  window->GetBoard()->GetDesignRules()->SetLayerSetup(QStringLiteral("((1*2)+(15*16))"));
  window->GetBoard()->ApplyLayerStack();
  const int before = window->GetForm()->twJobs->topLevelItemCount();
  action->trigger();
  // The spans are collected from the job's JSON, from groups of type drill only, in the order of
  // the outputs. The comparison is exact, so an extra, missing or reordered span fails.
  QStringList spans;
  for (const QJsonValue& group : window->GetCamJob().value(QStringLiteral("outputs")).toArray())
    if (group.toObject().value(QStringLiteral("output_type")) == QStringLiteral("drill"))
      for (const QJsonValue& output : group.toObject().value(QStringLiteral("outputs")).toArray()) {
        const QJsonObject layers = output.toObject().value(QStringLiteral("layers")).toObject();
        spans << QStringLiteral("%1-%2").arg(layers.value("from").toInt()).arg(layers.value("to").toInt());
      }
  EXPECT_EQ(spans, (QStringList{"1-2", "1-16", "15-16"}));
  EXPECT_GE(window->GetForm()->twJobs->topLevelItemCount(), before);
}

TEST_F(CamPaneServices, LayerListsAndPresetsReachTheGerberPane)
{
  // The name stands before the semicolon and the layers after it, so Outline means layers 20 and
  // 46, the two that the cases below expect to be added.
  const cScopedSetting preset("Brd.CommandPopup.Display.1", "Outline;20 46");
  const cScopedSetting end("Brd.CommandPopup.Display.2", nullptr);
  LoadBoard();
  window->LoadCamFromFile(QString());
  QJsonObject output = Json(GerberJobDetailsWidget::GetDefaultOutputJson(QStringLiteral("Copper")));
  output.insert(QStringLiteral("layers"), QJsonArray{1, 17});
  Job* item = window->AddGerberOutput(output);
  window->SelectJobItem(item);
  GerberJobDetailsWidget* pane = window->GetGerberPane();
  // Loading the output asked for its layer entries, answered at once.
  QStringList entries;
  for (const auto& entry : pane->GetLayerEntries())
    entries << entry.number + QLatin1Char(' ') + entry.name;
  // Only the output's own layers 1 and 17 are listed, each with its number and the board's name
  // for it.
  EXPECT_EQ(entries, (QStringList{"1 Top", "17 Pads"}));

  struct tCase {
    QJsonArray given;
    QJsonArray expected;
  };
  // A preset adds to the layers given and drops none. The result is sorted and holds each layer
  // once: 1, 20, 17 with 20, 46 gives 1, 17, 20, 46.
  const tCase cases[] = {
      {{}, {20, 46}},
      {{1, 20, 17}, {1, 17, 20, 46}},
  };
  for (const tCase& c : cases) {
    std::vector<unsigned int> given;
    for (const QJsonValue& layer : c.given)
      given.push_back(unsigned(layer.toInt()));
    emit pane->RequestLayerPreset(QStringLiteral("Outline"), given);
    // Read from the job item and not from the pane, so the preset must have reached the output
    // that would be saved.
    EXPECT_EQ(item->GetJson().value(QStringLiteral("layers")).toArray(), c.expected)
        << QJsonDocument(c.given).toJson().toStdString();
    EXPECT_EQ(pane->GetPreviewImage().size(), QSize(3000, 2000));
  }
}

TEST_F(CamPaneServices, JobWarningsMarkTheDrillGroupOnlyWithABoard)
{
  auto shown = std::make_shared<std::vector<size_t>>();
  QObject::connect(window.get(), &CAMExportWidget::RequestShowJobWarnings, window.get(),
                   [shown](const std::vector<JSONParser::CAMJobParserWarning>& warnings) {
                     shown->push_back(warnings.size());
                   });
  AddExcellon(1, 2);
  emit window->RequestCheckJobWarnings();
  ASSERT_FALSE(shown->empty());
  // Without a board the request is still answered, with an empty list, which is why the list of
  // answers is checked for an entry first.
  EXPECT_EQ(shown->back(), 0u);
  EXPECT_FALSE(window->GetDrillHeaderPane()->IsStackupWarningShown());

  // The board's one span from 1 to 16 is drilled by no output.
  LoadBoard();
  // Every Excellon output in the tree is set to 1-2, whatever the job holds by now, so that none
  // is left for 1-16. The type is compared before the static_cast, which does no check of its own.
  for (QTreeWidgetItemIterator it(window->GetForm()->twJobs); *it; ++it)
    if ((*it)->type() == CamItemExcellonDetail)
      static_cast<TWIExcellonJobDetail*>(*it)->SetLayerRange(1, 2);
  // Loading the board may have caused answers too; only those to the request below are to be
  // judged.
  shown->clear();
  emit window->RequestCheckJobWarnings();
  ASSERT_FALSE(shown->empty());
  EXPECT_GT(shown->back(), 0u);
  EXPECT_TRUE(window->GetDrillHeaderPane()->IsStackupWarningShown());
}

TEST_F(CamPaneServices, PreviewImageExportAsksForAFileAndCountsIt)
{
  // The recorder keeps its state between tests, so hits already waiting are taken out before
  // anything is counted.
  AnalyticsRecorder().SetEnabled(true);
  AnalyticsRecorder().TakePendingHits();
  QPixmap picture(30, 20);
  picture.fill(Qt::red);

  // An empty answer stands for a cancelled file dialog: the question was asked, but no export may
  // be counted.
  files.answer = QString();
  emit window->RequestExportGerberPreviewImage(picture);
  EXPECT_EQ(files.asked, QStringList{QStringLiteral("Export Gerber Preview Image To File")});
  EXPECT_TRUE(ExportEvents().isEmpty());

  LoadBoard();
  files.answer = folder.filePath(QStringLiteral("preview.png"));
  emit window->RequestExportGerberPreviewImage(picture);
  // The file is read back from disk; PNG keeps colours exactly, so a single pixel can be compared.
  const QImage saved(files.answer);
  EXPECT_EQ(saved.size(), QSize(30, 20));
  EXPECT_EQ(saved.pixel(5, 5), QColor(Qt::red).rgb());
  EXPECT_EQ(ExportEvents(), QStringList{QStringLiteral("gerber_preview_image")});
  // Switched off and emptied again, so later tests start without the hits of this one.
  AnalyticsRecorder().SetEnabled(false);
  AnalyticsRecorder().TakePendingHits();
}

TEST_F(CamPaneServices, SelectingAnExcellonOutputShowsTheDrillsOfItsSpan)
{
  tApplicationSheet sheet;
  LoadBoard();
  AddExcellon(1, 16);
  ExcellonDetailsWidget* pane = window->GetExcellonPane();
  // The scene holds a single item, so a new picture has to take the place of the old one instead
  // of being laid over it.
  EXPECT_EQ(pane->GetPreviewView()->scene()->items().size(), 1);
  EXPECT_GT(CountColours(pane->GetPreviewImage().toImage()), 1);
  pane->resize(556, 629);
  SaveScreenshot(pane, QStringLiteral("cam_excellon_pane_with_preview"));
  window->resize(1100, 700);
  SaveScreenshot(window.get(), QStringLiteral("cam_window_excellon_output"));
}

// Each output pane bound to an output of the 2-layer job on the demonstration board, as
// the user sees it: the names resolved for the board, the files of its drill span.
TEST_F(CamPaneServices, TheOutputPanesOnTheDemoJob)
{
  LoadBoard();
  window->LoadCamFromFile(QStringLiteral(":/cam/job_templates/template_2_layer.cam"));
  // Added so that the tree surely has a DXF and an Excellon output to select, whatever the
  // template brings. They come after the job's own outputs, which the search below therefore meets
  // first.
  window->AddDxfOutput(Json(DxfJobDetailsWidget::DefaultJson()));
  window->AddExcellonOutput(Json(ExcellonDetailsWidget::DefaultJson()));
  // Walks the tree from the top and returns the first item of the type, or null if there is none,
  // which the loop asserts against. The dynamic_cast gets from the tree item to its Job part and
  // needs the item to be of a class that has both.
  const auto first = [this](int type) -> Job* {
    for (QTreeWidgetItemIterator it(window->GetForm()->twJobs); *it; ++it)
      if ((*it)->type() == type)
        return dynamic_cast<Job*>(*it);
    return nullptr;
  };
  // A null resolvedField marks a pane without a single name field. The Auto-Excellon pane is such
  // a case; its names are in a table, checked after the loop.
  struct tCase {
    int type;
    QWidget* (*pane)(const cCamExporterInterface&);
    const char* resolvedField;
    const char* resolved;
    const char* shot;
  };
  const tCase cases[] = {
      {CamItemExcellonDetail, [](const cCamExporterInterface& w) -> QWidget* { return w.GetExcellonPane(); },
       // The first Excellon output is the job's own, of the non-plated holes.
       "leFilePathResolution", "CAMOutputs/DrillFiles/drill_1_16_npth.xln", "cam_demo_excellon_pane"},
      {CamItemAutoExcellonDetail, [](const cCamExporterInterface& w) -> QWidget* { return w.GetAutoExcellonPane(); },
       nullptr, nullptr, "cam_demo_auto_excellon_pane"},
      {CamItemBomDetail, [](const cCamExporterInterface& w) -> QWidget* { return w.GetBomPane(); },
       "leFilenameResolution", "CAMOutputs/Assembly/demo.txt", "cam_demo_bom_pane"},
      {CamItemDxfDetail, [](const cCamExporterInterface& w) -> QWidget* { return w.GetDxfPane(); },
       "leFilePathResolution", "CAMOutputs/DrawingFiles/demo.dxf", "cam_demo_dxf_pane"},
      {CamItemPickAndPlaceDetail, [](const cCamExporterInterface& w) -> QWidget* { return w.GetPickAndPlacePane(); },
       "leFrontFilename", "CAMOutputs/Assembly/PnP_demo_front.txt", "cam_demo_pick_and_place_pane"},
  };
  for (const tCase& c : cases) {
    Job* item = first(c.type);
    ASSERT_NE(item, nullptr) << c.shot;
    window->SelectJobItem(item);
    QWidget* pane = c.pane(*window);
    // Asks only whether the pane itself was hidden; isVisible would also demand that the window is
    // on the screen.
    EXPECT_FALSE(pane->isHidden()) << c.shot;
    if (c.resolvedField) {
      // The field is found by its object name in the form, so renaming it there gives null here
      // and stops the test.
      auto* field = pane->findChild<QLineEdit*>(QLatin1String(c.resolvedField));
      ASSERT_NE(field, nullptr) << c.shot;
      EXPECT_EQ(field->text(), QLatin1String(c.resolved)) << c.shot;
    }
    window->resize(1100, 700);
    EXPECT_FALSE(SaveScreenshot(pane, QLatin1String(c.shot)).isNull());
  }
  // The Auto-Excellon pane lists the demonstration board's one span.
  const QAbstractItemModel* files = window->GetAutoExcellonPane()->GetFileTable()->model();
  ASSERT_EQ(files->rowCount(), 1);
  EXPECT_EQ(files->index(0, 2).data().toString(), QStringLiteral("CAMOutputs/DrillFiles/drill_1_16.xln"));
  EXPECT_GT(CountColours(window->GetExcellonPane()->GetPreviewImage().toImage()), 1);
  // The loop ended on the pick and place output, so the Auto-Excellon one is selected again before
  // its advanced options are opened and pictured.
  window->SelectJobItem(first(CamItemAutoExcellonDetail));
  window->GetAutoExcellonPane()->ShowAdvancedOptions(true);
  EXPECT_FALSE(SaveScreenshot(window->GetAutoExcellonPane(), QStringLiteral("cam_demo_auto_excellon_advanced")).isNull());
}

}  // namespace CamServicesTest
