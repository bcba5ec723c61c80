// The Excellon pane of the CAM window: an output loaded into its controls, each edit
// written into the output at once, the span that never closes, the mirror mapping and
// the requests the pane sends through the window.
#include "../camwindow_fixture.h"

#include "cam_ui/UI/excellondetailswidget.h"
#include "cam_ui/UI/treewidgetitem/detail/twiexcellonjobdetail.h"
#include "cam_ui/UI/zoomablegraphicsview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace ExcellonPaneTest {
using namespace CamWindowTest;

// Exercises the Excellon pane as part of a real window. Outputs are added and selected, which
// loads them, and the controls are then changed as a user would change them. Each change is
// checked in the JSON of the output, in the controls that depend on it and in the requests the
// window passes on for previews, job checks and file names. Requests are counted from the point
// where a spy is set up, so its place before or after showing an output matters.
class ExcellonPane : public ::testing::Test {
protected:
  // The output added to the window and selected, which shows it in the pane.
  Job* Show(const QJsonObject& output)
  {
    Job* item = window->AddExcellonOutput(output);
    EXPECT_NE(item, nullptr);
    window->SelectJobItem(item);
    return item;
  }
  Job* Show(const char* text) { return Show(Json(text)); }
  // Parsed anew on each call, so a test can change its copy freely.
  QJsonObject Default() const { return Json(ExcellonDetailsWidget::DefaultJson().toUtf8().constData()); }

  ExcellonDetailsWidget* Pane() const { return window->GetExcellonPane(); }
  template <typename Control> Control* Find(const char* name) const
  {
    Control* control = Pane()->findChild<Control*>(QLatin1String(name));
    // Reports a missing control but still returns null, since a function with a result cannot use
    // ASSERT.
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // What a user's pick in a list does: the index changes, then the pick is told.
  void Pick(const char* list, int layer)
  {
    auto* box = Find<QComboBox>(list);
    // Looked up by layer number because the two lists are shifted: From starts at layer 1 and To
    // at layer 2, so layer 5 is index 4 in one and 3 in the other.
    const int index = box->findData(unsigned(layer));
    // Ends the pick when the layer is not in the list, so that index -1 is never set. The calling
    // test goes on.
    ASSERT_GE(index, 0) << list << layer;
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  // Reads the stored span, not the lists. An end that is missing or is not a number shows as 0.
  QString Span(const Job* item) const
  {
    const QJsonObject layers = item->GetJson().value(QStringLiteral("layers")).toObject();
    return QStringLiteral("%1-%2").arg(layers.value("from").toInt()).arg(layers.value("to").toInt());
  }

  cCamWindow window;
};

TEST_F(ExcellonPane, DefaultOutputShowsTheWholeStackAndGetsOptionsOnlyWhenUsed)
{
  const Job* item = Show(Default());
  EXPECT_EQ(Find<QComboBox>("cbFromLayer")->currentText(), QStringLiteral("Layer 1 Top"));
  EXPECT_EQ(Find<QComboBox>("cbTo")->currentText(), QStringLiteral("Layer 16 Bottom"));
  // From has layers 1 to 15 and To starts at 2, so From can never be the bottom layer nor To the
  // top one.
  EXPECT_EQ(Find<QComboBox>("cbFromLayer")->count(), 15);
  EXPECT_EQ(Find<QComboBox>("cbFromLayer")->itemText(14), QStringLiteral("Layer 15 Inner"));
  EXPECT_EQ(Find<QComboBox>("cbTo")->itemText(0), QStringLiteral("Layer 2 Inner"));
  for (const char* name : {"cbVias", "cbPTH", "cbNPTH"})
    EXPECT_TRUE(Find<QCheckBox>(name)->isChecked()) << name;
  EXPECT_EQ(Find<QLineEdit>("leFilename")->text(), QStringLiteral("%DRILLPREFIX/drills_%FROM_%TO.xln"));
  // isHidden tells whether the button itself was hidden, and so works without the window being on
  // screen, where isVisible would be false anyway.
  EXPECT_TRUE(Find<QToolButton>("cbRotate")->isHidden());
  const QString tip = Find<QLineEdit>("leFilename")->toolTip();
  EXPECT_TRUE(tip.startsWith(QStringLiteral("<b>Filename</b>"))) << tip.toStdString();
  for (const char* placeholder : {"%FROM", "%TO", "%DRILLPREFIX", "%DRAWINGPREFIX", "%DATEUTC", ".xln"})
    EXPECT_TRUE(tip.contains(QLatin1String(placeholder))) << placeholder;
  EXPECT_FALSE(tip.contains(QStringLiteral("%BOARDSIDE")));
  EXPECT_FALSE(item->GetJson().contains(QStringLiteral("advanced_options")));
  // Loading wrote nothing.
  EXPECT_EQ(Compact(item->GetJson()), Compact(Default()));

  Find<QToolButton>("tbtnAdvancedOptions")->click();
  EXPECT_FALSE(Find<QToolButton>("cbRotate")->isHidden());
  Find<QToolButton>("cbRotate")->click();
  const QJsonObject options = item->GetJson().value(QStringLiteral("advanced_options")).toObject();
  // One click writes the complete set of options and not just the one changed. keys() gives them
  // sorted, so the expected list is in alphabetical order.
  EXPECT_EQ(options.keys(), (QStringList{"mirror", "offset_x", "offset_y", "rotate", "upside_down"}));
  EXPECT_TRUE(options.value(QStringLiteral("rotate")).toBool());
  // The open advanced row stays open for the next output.
  Show(Default());
  EXPECT_FALSE(Find<QToolButton>("cbMirrorVertical")->isHidden());
}

TEST_F(ExcellonPane, PickingALayerKeepsTheSpanOpen)
{
  struct tCase {
    int from, to;
    const char* list;
    int layer;
    const char* stored;
    const char* fromShown;
    const char* toShown;
  };
  // The end that was not picked gives way when the span would close. With 5-16 and To set to 2,
  // From goes to 1; with 1-8 and From set to 15, To goes to 16. The last two rows keep the span
  // open, so the other end stays.
  const tCase cases[] = {
      {5, 16, "cbTo", 2, "1-2", "Layer 1 Top", "Layer 2 Inner"},
      {1, 8, "cbFromLayer", 15, "15-16", "Layer 15 Inner", "Layer 16 Bottom"},
      {3, 9, "cbFromLayer", 4, "4-9", "Layer 4 Inner", "Layer 9 Inner"},
      {3, 9, "cbTo", 12, "3-12", "Layer 3 Inner", "Layer 12 Inner"},
  };
  for (const tCase& c : cases) {
    QJsonObject output = Default();
    output.insert(QStringLiteral("layers"), QJsonObject{{"from", c.from}, {"to", c.to}});
    const Job* item = Show(output);
    // Both spies start after the output is shown, so they count the pick alone.
    auto changes = Spy(window.window, &CAMExportWidget::RequestCheckJobWarnings);
    auto previews = Spy(window.window, &CAMExportWidget::RequestUpdateDrillPreview);
    Pick(c.list, c.layer);
    EXPECT_EQ(Span(item), QLatin1String(c.stored)) << c.from << "-" << c.to << " " << c.list << " " << c.layer;
    EXPECT_EQ(Find<QComboBox>("cbFromLayer")->currentText(), QLatin1String(c.fromShown));
    EXPECT_EQ(Find<QComboBox>("cbTo")->currentText(), QLatin1String(c.toShown));
    // One pick makes one check and one preview, also when it moves both ends.
    EXPECT_EQ(changes->size(), 1u);
    ASSERT_EQ(previews->size(), 1u);
    EXPECT_EQ(QStringLiteral("%1-%2").arg(std::get<0>(previews->back())).arg(std::get<1>(previews->back())),
              QLatin1String(c.stored));
  }
}

TEST_F(ExcellonPane, StoredSpansOutsideTheListsAreShownMovedAndKept)
{
  struct tCase {
    const char* layers;
    const char* fromShown;
    const char* toShown;
    unsigned int previewFrom, previewTo;
  };
  // An end its list does not have shows blank and counts as 0 in the preview: layer 1 in To, layer
  // 16 in From, and the text "2", which is not a number. In 9 to 4, From lies below To in the
  // stack and is shown as 1.
  const tCase cases[] = {
      {R"({"from": 1, "to": 1})", "Layer 1 Top", "", 1, 0},
      {R"({"from": 9, "to": 4})", "Layer 1 Top", "Layer 4 Inner", 1, 4},
      {R"({"from": 16, "to": 16})", "", "Layer 16 Bottom", 0, 16},
      {R"({"from": "2", "to": 16})", "", "Layer 16 Bottom", 0, 16},
  };
  for (const tCase& c : cases) {
    QJsonObject output = Default();
    output.insert(QStringLiteral("layers"), Json(c.layers));
    // Set up before the output is shown, because here it is the loading that has to ask for the
    // preview.
    auto previews = Spy(window.window, &CAMExportWidget::RequestUpdateDrillPreview);
    const Job* item = Show(output);
    EXPECT_EQ(Find<QComboBox>("cbFromLayer")->currentText(), QLatin1String(c.fromShown)) << c.layers;
    EXPECT_EQ(Find<QComboBox>("cbTo")->currentText(), QLatin1String(c.toShown)) << c.layers;
    EXPECT_EQ(Pane()->GetFromLayer(), c.previewFrom) << c.layers;
    EXPECT_EQ(Pane()->GetToLayer(), c.previewTo) << c.layers;
    // The window asks for the preview of the shown span.
    ASSERT_FALSE(previews->empty()) << c.layers;
    EXPECT_EQ(std::get<0>(previews->back()), c.previewFrom);
    EXPECT_EQ(std::get<1>(previews->back()), c.previewTo);
    // The moved or blank ends are display only; the stored span stays until the user picks a
    // layer.
    EXPECT_EQ(item->GetJson().value(QStringLiteral("layers")).toObject(), Json(c.layers)) << c.layers;
  }
}

TEST_F(ExcellonPane, MirrorButtonsMapToMirrorAndUpsideDownAndBack)
{
  struct tCase {
    bool horizontal, vertical, mirror, upsideDown;
  };
  // upside_down follows the vertical button, and mirror is set when exactly one of the two is on.
  // Both on therefore gives mirror off and upside_down on. No two rows store the same pair, so the
  // buttons can be worked out from the JSON again.
  const tCase cases[] = {
      {false, false, false, false},
      {true, false, true, false},
      {false, true, true, true},
      {true, true, false, true},
  };
  for (const tCase& c : cases) {
    Job* item = Show(Default());
    Find<QToolButton>("cbMirrorHorizontal")->setChecked(c.horizontal);
    Find<QToolButton>("cbMirrorVertical")->setChecked(c.vertical);
    // This click makes the pane write all options, including the two buttons set above. The
    // advanced row is closed here, but click() works on a hidden button as long as it is enabled.
    Find<QToolButton>("cbRotate")->click();
    const QJsonObject options = item->GetJson().value(QStringLiteral("advanced_options")).toObject();
    EXPECT_EQ(options.value(QStringLiteral("mirror")).toBool(), c.mirror) << c.horizontal << c.vertical;
    EXPECT_EQ(options.value(QStringLiteral("upside_down")).toBool(), c.upsideDown) << c.horizontal << c.vertical;
    // Another output, then this one again: the same buttons.
    Show(Default());
    // Loading the other output in between resets the buttons, so their state now comes from the
    // stored options.
    window->SelectJobItem(item);
    EXPECT_EQ(Find<QToolButton>("cbMirrorHorizontal")->isChecked(), c.horizontal);
    EXPECT_EQ(Find<QToolButton>("cbMirrorVertical")->isChecked(), c.vertical);
    EXPECT_TRUE(Find<QToolButton>("cbRotate")->isChecked());
  }
}

TEST_F(ExcellonPane, DrillSwitchesWriteTheirKindAndAMissingObjectIsStoredOff)
{
  // This is the one load here that writes: without a "drills" object the boxes show off, and all
  // three kinds are stored as false so that the JSON agrees with them.
  const Job* bare = Show(R"({"name": "Bare", "type": "excellon", "filename_format": "b.xln",
                            "layers": {"from": 1, "to": 16}})");
  for (const char* name : {"cbVias", "cbPTH", "cbNPTH"})
    EXPECT_FALSE(Find<QCheckBox>(name)->isChecked()) << name;
  EXPECT_EQ(bare->GetJson().value(QStringLiteral("drills")).toObject(),
            Json(R"({"VIA": false, "PTH": false, "NPTH": false})"));

  const Job* item = Show(Default());
  auto previews = Spy(window.window, &CAMExportWidget::RequestUpdateDrillPreview);
  Find<QCheckBox>("cbPTH")->click();
  // The other two kinds keep their value; only the clicked one changes.
  EXPECT_EQ(item->GetJson().value(QStringLiteral("drills")).toObject(),
            Json(R"({"VIA": true, "PTH": false, "NPTH": true})"));
  EXPECT_EQ(previews->size(), 1u);
  // The list must match in order as well as in content. With PTH off it has two entries.
  EXPECT_EQ(static_cast<const TWIExcellonJobDetail*>(item)->GetDrillTypes(), (QList<int>{2, 1}));
}

TEST_F(ExcellonPane, NameAndFileNameEditsWriteAndResolveAgain)
{
  Job* item = Show(R"({"name": "Excellon", "type": "excellon", "filename_format": "%NAME_%FROM.xln",
                       "layers": {"from": 1, "to": 16}, "drills": {"VIA": true, "PTH": true, "NPTH": true}})");
  // Started after loading, so the first entry belongs to the first edit.
  auto resolutions = Spy(window.window, &CAMExportWidget::RequestFileNameResolution);
  auto* name = Find<QLineEdit>("leName");
  // setText sends no textEdited, so the name shows in the field but is neither stored nor
  // resolved.
  name->setText(QStringLiteral("Through"));
  EXPECT_TRUE(resolutions->empty());
  EXPECT_EQ(item->GetJson().value(QStringLiteral("name")).toString(), QStringLiteral("Excellon"));
  emit name->textEdited(QStringLiteral("Through"));
  EXPECT_EQ(item->GetJson().value(QStringLiteral("name")).toString(), QStringLiteral("Through"));
  EXPECT_EQ(item->text(0), QStringLiteral("Through"));
  // Here a new name does ask for the file name again, unlike in the DXF pane. The request carries
  // the template, which uses the name through %NAME, and not the name itself.
  ASSERT_EQ(resolutions->size(), 1u);
  EXPECT_EQ(std::get<0>(resolutions->back()), QStringLiteral("%NAME_%FROM.xln"));

  emit Find<QLineEdit>("leFilename")->textEdited(QStringLiteral("%N.drl"));
  EXPECT_EQ(item->GetJson().value(QStringLiteral("filename_format")).toString(), QStringLiteral("%N.drl"));
  EXPECT_EQ(std::get<0>(resolutions->back()), QStringLiteral("%N.drl"));
  // The answer comes back through the window's signal and goes to the resolution field, not into
  // the output.
  emit window->FileNameResolutionSolved(QStringLiteral("demo.drl"));
  EXPECT_EQ(Find<QLineEdit>("leFilePathResolution")->text(), QStringLiteral("demo.drl"));

  // Refused as typed: characters outside the set of file names.
  QString typed = QStringLiteral("a:b.xln");
  int position = 0;
  // The colon is refused at once as Invalid, so it cannot even stand in the field for a moment
  // while typing.
  EXPECT_EQ(Find<QLineEdit>("leFilename")->validator()->validate(typed, position), QValidator::Invalid);
  typed = QStringLiteral("Name?");
  EXPECT_EQ(name->validator()->validate(typed, position), QValidator::Invalid);
}

TEST_F(ExcellonPane, ExportOnlyWithAnOutputAndDetachedEditsChangeNothing)
{
  ExcellonDetailsWidget* pane = Pane();
  auto* button = Find<QPushButton>("btnExportFile");
  // Nothing is selected yet in a new window, so there is nothing to export.
  EXPECT_FALSE(button->isEnabled());
  Job* item = Show(Default());
  EXPECT_TRUE(button->isEnabled());
  int exports = 0;
  QObject::connect(pane, &ExcellonDetailsWidget::RequestProcessJobDetails, [&exports]() { ++exports; });
  button->click();
  EXPECT_EQ(exports, 1);

  QPixmap picture(30, 20);
  picture.fill(Qt::blue);
  // A picture that is not null becomes one item in the scene.
  pane->SetPreviewImage(picture);
  pane->ClearJob();
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(pane->GetJob(), nullptr);
  // The last preview stays.
  EXPECT_EQ(pane->GetPreviewView()->scene()->items().size(), 1);
  const QString before = Compact(item->GetJson());
  int requests = 0;
  // Connected after ClearJob, so a request sent by clearing would not be counted; the edits below
  // must send none.
  QObject::connect(pane, &ExcellonDetailsWidget::RequestDrillBoardPreview, [&requests]() { ++requests; });
  // The controls still react without an output, but neither the JSON of the earlier one nor the
  // preview may follow.
  Pick("cbTo", 5);
  Find<QCheckBox>("cbVias")->click();
  Find<QCheckBox>("cbBoardShape")->click();
  emit Find<QLineEdit>("leName")->textEdited(QStringLiteral("Other"));
  EXPECT_EQ(Compact(item->GetJson()), before);
  EXPECT_EQ(requests, 0);
  // A null pixmap empties the scene, which is the way to remove a preview, since ClearJob keeps
  // it.
  pane->SetPreviewImage(QPixmap());
  EXPECT_TRUE(pane->GetPreviewView()->scene()->items().isEmpty());
}

}  // namespace ExcellonPaneTest
