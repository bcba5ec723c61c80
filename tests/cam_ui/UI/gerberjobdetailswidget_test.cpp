// The Gerber pane of the CAM window: an output loaded into its controls, each edit
// written into the output at once, the file functions with the values they carry over,
// the layer tree and the two ways of the "+" button.
#include "../camwindow_fixture.h"

#include "cam_ui/UI/gerberjobdetailswidget.h"
#include "cam_ui/UI/treewidgetitem/detail/twigerberjobdetail.h"
#include "cam_ui/unitsviewerwidget.h"
#include "screenshot.h"
#include "cam_ui/UI/zoomablegraphicsview.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QComboBox>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QTreeWidget>

namespace GerberPaneTest {
using namespace CamWindowTest;

// Drives the Gerber pane inside a CAM window and checks what each step leaves in three places: the
// controls, the JSON of the bound item and the signals sent. A test binds an output with Show,
// acts through Choose, clicks or typed text, and reads the result back through Config, Visible or
// TreeRows. SpyPane records a signal's arguments from the moment it is called, so whether it
// stands before or after Show decides if the load is counted. The returned record is shared with
// the connection, which lasts as long as the pane.
template <typename... Args> tCalls<Args...> SpyPane(GerberJobDetailsWidget* pane, void (GerberJobDetailsWidget::*signal)(Args...))
{
  // The tuple holds decayed types, so an argument passed as a const reference is kept as a copy
  // and can still be read after the emit has returned.
  auto calls = std::make_shared<std::vector<std::tuple<std::decay_t<Args>...>>>();
  QObject::connect(pane, signal, pane, [calls](Args... args) { calls->emplace_back(args...); });
  return calls;
}

// gtest builds a new fixture, and so a new window, for each test. The rows of a case table share
// one window, and each Show adds a further output to it.
class GerberPane : public ::testing::Test {
protected:
  void SetUp() override { window.AnswerLayerInfo(); }
  // Selecting the item is what loads it into the pane, so the controls can be read straight after
  // the call. The check is an EXPECT because gtest's ASSERT macros return without a value, which
  // does not compile in a function that returns a pointer.
  Job* Show(const QJsonObject& output)
  {
    Job* item = window->AddGerberOutput(output);
    EXPECT_NE(item, nullptr);
    window->SelectJobItem(item);
    return item;
  }
  Job* Show(const char* text) { return Show(Json(text)); }
  // The argument is a menu entry's name such as "Plated", the same spelling that Choose takes.
  static QJsonObject Default(const char* function)
  {
    return Json(GerberJobDetailsWidget::GetDefaultOutputJson(QLatin1String(function)).toUtf8().constData());
  }
  GerberJobDetailsWidget* Pane() const { return window->GetGerberPane(); }
  template <typename Control> Control* Find(const char* name) const { return FindIn<Control>(Pane(), name); }
  // A missing config, or one that is no object, comes back as an empty object, and a lookup in it
  // gives an undefined value instead of failing.
  QJsonObject Config(const Job* item) const { return item->GetJson().value(QLatin1String("config")).toObject(); }
  // Asks isHidden and not isVisible, because a child of a window that is not on screen is never
  // visible, while isHidden tells whether the pane itself hid the control. The result follows the
  // order of the name list, so expected lists must use that order too.
  QStringList Visible() const
  {
    QStringList shown;
    for (const char* name : {"leFileFunctionDescription", "cmbLayerType", "cmbLayerNumber", "cmbFromLayer",
                             "cmbToLayer", "cmbHoleType", "cmbPlating"})
      if (!Pane()->findChild<QWidget*>(QLatin1String(name))->isHidden())
        shown << QLatin1String(name);
    return shown;
  }
  // Joins the first two columns with a space. A row with an empty second column therefore ends in
  // that space, as in "1 ", and the expected texts have to keep it.
  QStringList TreeRows() const
  {
    QStringList rows;
    auto* tree = Find<QTreeWidget>("twLayers");
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      rows << tree->topLevelItem(i)->text(0) + QLatin1Char(' ') + tree->topLevelItem(i)->text(1);
    return rows;
  }
  // Finds the menu action by object name, "Plated" giving "actionPlated", and triggers it without
  // opening the menu. A failed ASSERT leaves only this helper; the calling test goes on.
  void Choose(const char* function)
  {
    QAction* action = Pane()->findChild<QAction*>(QStringLiteral("action") + QLatin1String(function));
    ASSERT_NE(action, nullptr) << function;
    action->trigger();
  }
  // Entries that do not fit the function stay in the combo box and are only hidden in its popup
  // list, so findText still finds their row. The cast relies on the popup view being a QListView,
  // as it is by default.
  bool RowHidden(const char* combo, const char* text) const
  {
    auto* box = Find<QComboBox>(combo);
    return static_cast<QListView*>(box->view())->isRowHidden(box->findText(QLatin1String(text)));
  }

  cCamWindow window;
};

} // namespace GerberPaneTest

using namespace GerberPaneTest;

TEST_F(GerberPane, LoadingShowsEachKeyAndWritesNothing)
{
  const struct {
    const char* what;
    const char* output;
    // With an empty name the field takes the function as the output spells it, so "Keep-out" and
    // "Nope" appear here, while the Function field shows the menu entry "Keepout" or nothing.
    const char* name;      // the Name field
    const char* function;  // the Function field
    // Only the word "positive", in any case, counts as positive: a missing key and the value "x"
    // both check the box.
    bool negative;
    // A config without layer_type leaves the type empty, while an output with no config at all
    // shows "Top". Layer 3 selects "L3" and layer 0 selects nothing.
    const char* layerType, *layerNumber, *from, *to;
    QStringList controls;
  } cases[] = {
      {"an empty name shows the function", R"({"name": "", "polarity": "positive", "config": {"file_function":
       "Copper", "layer_type": "bottom", "layer": 3}})", "Copper", "Copper", false, "Bottom", "L3", "", "",
       {"cmbLayerType", "cmbLayerNumber"}},
      {"no polarity is negative", R"({"name": "Top", "config": {"file_function": "Soldermask"}})", "Top",
       "Soldermask", true, "", "", "", "", {"cmbLayerType"}},
      {"\"Positive\" in any case", R"({"name": "P", "polarity": "Positive", "config": {"file_function": "copper",
       "layer": 0}})", "P", "Copper", false, "", "", "", "", {"cmbLayerType", "cmbLayerNumber"}},
      {"no config is a top layer", R"({"name": "N", "polarity": "negative"})", "N", "", true, "Top", "", "", "", {}},
      {"a drill span", R"({"name": "", "polarity": "x", "config": {"file_function": "Plated", "i": 2, "j": 16,
       "layer": "4"}})", "Plated", "Plated", true, "", "", "2", "16", {"cmbFromLayer", "cmbToLayer", "cmbHoleType"}},
      {"Keep-out is the Keepout entry", R"({"name": "", "config": {"file_function": "Keep-out", "j": 1}})",
       "Keep-out", "Keepout", true, "", "", "", "", {}},
      {"an unknown function", R"({"name": "", "config": {"file_function": "Nope", "description": "d"}})", "Nope",
       "", true, "", "", "", "", {}},
  };
  // The rows run on the same pane, so a load also has to clear what the row before left behind:
  // "Bottom" and "L3" from the first must be gone in the second.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QJsonObject output = Json(c.output);
    const Job* item = Show(output);
    EXPECT_EQ(Find<QLineEdit>("leSectionName")->text(), QLatin1String(c.name));
    EXPECT_EQ(Find<QLineEdit>("leFileFunction")->text(), QLatin1String(c.function));
    EXPECT_EQ(Find<QCheckBox>("cbNegativePolarity")->isChecked(), c.negative);
    EXPECT_EQ(Find<QComboBox>("cmbLayerType")->currentText(), QLatin1String(c.layerType));
    EXPECT_EQ(Find<QComboBox>("cmbLayerNumber")->currentText(), QLatin1String(c.layerNumber));
    EXPECT_EQ(Find<QComboBox>("cmbFromLayer")->currentText(), QLatin1String(c.from));
    EXPECT_EQ(Find<QComboBox>("cmbToLayer")->currentText(), QLatin1String(c.to));
    EXPECT_EQ(Visible(), c.controls);
    // Comparing the whole object also catches a default that the load might write back, such as
    // the "Top" shown when there is no config.
    EXPECT_EQ(Compact(item->GetJson()), Compact(output));
    EXPECT_TRUE(Find<QPushButton>("btnExportFile")->isEnabled());
  }
}

TEST_F(GerberPane, EditsWriteTheirKeysAndOnlyTheMirrorsAskForAPreview)
{
  // The default output brings a config object, which the layer edits below need to be stored at
  // all.
  Job* item = Show(Default("Copper"));
  // Connected after the load, so the counts below hold only what the edits ask for.
  auto previews = SpyPane(Pane(), &GerberJobDetailsWidget::RequestNewBoardPreview);
  // The entry's text is "L3", but the number 3 is stored. The layer type is stored as the text
  // shown, "Bottom", although loading also accepts "bottom".
  PickText(Find<QComboBox>("cmbLayerNumber"), "L3");
  EXPECT_EQ(Config(item).value("layer"), QJsonValue(3));
  PickText(Find<QComboBox>("cmbLayerType"), "Bottom");
  EXPECT_EQ(Config(item).value("layer_type"), QJsonValue("Bottom"));
  // The empty name shows the function; typing goes on from what is shown, and the
  // validator refuses the colon.
  TypeInto(Find<QLineEdit>("leSectionName"), QStringLiteral("Top:x"));
  EXPECT_EQ(item->GetJson().value("name").toString(), QStringLiteral("CopperTopx"));
  EXPECT_TRUE(previews->empty());

  // Both mirrors: upside down alone; loading checks both again.
  Find<QToolButton>("tbtnAdvancedOptions")->click();
  Find<QToolButton>("cbMirrorHorizontal")->click();
  Find<QToolButton>("cbMirrorVertical")->click();
  // Read after both clicks, because the second mirror changes what the first one stored: the pair
  // ends as mirror false and upside_down true.
  const QJsonObject options = item->GetJson().value("advanced_options").toObject();
  EXPECT_EQ(options.value("mirror"), QJsonValue(false));
  EXPECT_EQ(options.value("upside_down"), QJsonValue(true));
  EXPECT_EQ(previews->size(), 2u);
  Pane()->LoadFromJob();
  EXPECT_TRUE(Find<QToolButton>("cbMirrorHorizontal")->isChecked());
  EXPECT_TRUE(Find<QToolButton>("cbMirrorVertical")->isChecked());
  EXPECT_FALSE(Find<QToolButton>("cbRotate")->isHidden());

  // An offset is stored without a preview.
  previews->clear();
  // value(0) gives null on an empty list, where at(0) would assert, so the check below can report
  // a missing field. The first such widget has to be the one for offset_x.
  auto* offset = Pane()->findChildren<UnitsViewerWidget*>().value(0);
  ASSERT_NE(offset, nullptr);
  auto* editor = offset->findChild<QLineEdit*>();
  editor->clear();
  TypeInto(editor, QStringLiteral("1.25"));
  // Qt sends editingFinished on Return or on loss of focus, and typed characters alone do not
  // cause it, so the test sends it itself.
  emit editor->editingFinished();
  EXPECT_DOUBLE_EQ(item->GetJson().value("advanced_options").toObject().value("offset_x").toDouble(), 1.25);
  EXPECT_TRUE(previews->empty());

  // Polarity and the two switches ask for one each.
  Find<QCheckBox>("cbNegativePolarity")->click();
  EXPECT_EQ(item->GetJson().value("polarity"), QJsonValue("negative"));
  Find<QCheckBox>("cbIncludeBoardShape")->click();
  EXPECT_EQ(item->GetJson().value("board_outline"), QJsonValue(true));
  // Counted from the clear above: one request from the polarity click and one from the board shape
  // click.
  EXPECT_EQ(previews->size(), 2u);
  EXPECT_EQ(std::get<1>(previews->back()), true);
  EXPECT_EQ(std::get<3>(previews->back()), item);

  // Without a config object no config edit is stored.
  Job* bare = Show(R"({"name": "bare", "polarity": "positive"})");
  PickText(Find<QComboBox>("cmbLayerNumber"), "L2");
  EXPECT_FALSE(bare->GetJson().contains("config"));
}

TEST_F(GerberPane, FileFunctionsCarryTheValuesSetBefore)
{
  const struct {
    const char* what;
    const char* output;
    // Picked in this order on one output. With {"Other", "Copper"} the values of the first Copper
    // must survive a function that has no use for them.
    std::vector<const char*> chosen;
    const char* key;  // in config, or the output's own key when prefixed by "/"
    // For the layer, 2.7 comes back as 2: the pick writes the number truncated. The type "bottom"
    // returns in its own spelling, not as the "Bottom" of the list. An empty layers array counts
    // as set, and only a missing key is filled with 17 and 18.
    QJsonValue expected;
    QStringList controls;
  } cases[] = {
      {"Plated keeps empty layers", R"({"name": "", "layers": [], "config": {"file_function": "Copper"}})",
       {"Plated"}, "/layers", QJsonArray(), {"cmbFromLayer", "cmbToLayer", "cmbHoleType"}},
      {"Plated without layers takes its own", R"({"name": "", "config": {"file_function": "Copper"}})", {"Plated"},
       "/layers", QJsonArray{17, 18}, {"cmbFromLayer", "cmbToLayer", "cmbHoleType"}},
      {"Keepout stores Keep-out", R"({"name": "", "config": {"file_function": "Copper"}})", {"Keepout"},
       "file_function", "Keep-out", {}},
      {"PeelableSoldermask", R"({"name": "", "config": {"file_function": "Copper"}})", {"PeelableSoldermask"},
       "file_function", "Peelablesoldermask", {"cmbLayerType"}},
      {"Copper over Other keeps its type", R"({"name": "", "config": {"file_function": "Copper",
       "layer_type": "bottom", "layer": 2}})", {"Other", "Copper"}, "layer_type", "bottom",
       {"cmbLayerType", "cmbLayerNumber"}},
      {"and its layer", R"({"name": "", "config": {"file_function": "Copper", "layer_type": "bottom",
       "layer": 2.7}})", {"Other", "Copper"}, "layer", 2, {"cmbLayerType", "cmbLayerNumber"}},
      {"Soldermask is positive", R"({"name": "", "polarity": "negative", "config": {"file_function": "Copper"}})",
       {"Soldermask"}, "/polarity", "positive", {"cmbLayerType"}},
      {"the name stays", R"({"name": "Mine", "config": {"file_function": "Copper"}})", {"Legend"}, "/name", "Mine",
       {"cmbLayerType"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Job* item = Show(c.output);
    // Each row gets a record of its own, started after its load, so requests from other rows
    // cannot add to its count.
    auto previews = SpyPane(Pane(), &GerberJobDetailsWidget::RequestNewBoardPreview);
    for (const char* function : c.chosen)
      Choose(function);
    const QString key = QLatin1String(c.key);
    // "/layers" becomes the output's own "layers", while "layer" without a slash is looked up
    // inside config.
    const QJsonValue stored =
        key.startsWith('/') ? item->GetJson().value(key.mid(1)) : Config(item).value(key);
    EXPECT_EQ(stored, c.expected) << Compact(item->GetJson()).toStdString();
    EXPECT_EQ(Visible(), c.controls);
    // One request for each pick, so two for {"Other", "Copper"}.
    EXPECT_EQ(previews->size(), c.chosen.size());
    // The rows start without this key and the default outputs do not carry it either, so the pick
    // itself has to add it.
    EXPECT_TRUE(item->GetJson().contains("advanced_options"));
  }
  Show(R"({"name": "", "config": {"file_function": "Copper"}})");
  Choose("Keepout");
  EXPECT_EQ(Find<QLineEdit>("leFileFunction")->text(), QStringLiteral("Keepout"));

  // "Inner" only for Copper; PTH and NPTH follow the plated functions.
  Choose("Copper");
  EXPECT_FALSE(RowHidden("cmbLayerType", "Inner"));
  Choose("Legend");
  EXPECT_TRUE(RowHidden("cmbLayerType", "Inner"));
  Choose("Plated");
  EXPECT_FALSE(RowHidden("cmbHoleType", "PTH"));
  EXPECT_TRUE(RowHidden("cmbHoleType", "NPTH"));
  // Follows Plated on the same pane, so the pick must bring back the NPTH row that Plated hid as
  // well as hide PTH.
  Choose("NonPlated");
  EXPECT_TRUE(RowHidden("cmbHoleType", "PTH"));
  EXPECT_FALSE(RowHidden("cmbHoleType", "NPTH"));
}

TEST_F(GerberPane, TheMenuAndTheDefaultOutputs)
{
  QMenu* menu = Pane()->GetFileFunctionsMenu();
  QStringList main, more;
  for (QAction* action : menu->actions())
    main << (action->isSeparator() ? QStringLiteral("|") : action->text());
  EXPECT_EQ(main, QStringList({"Copper", "Legend", "Other", "Paste", "Profile", "Soldermask", "|", "More"}));
  for (QAction* action : menu->actions().last()->menu()->actions())
    more << action->text();
  EXPECT_EQ(more, QStringList({"ArrayDrawing", "AssemblyDrawing", "Carbonmask", "DrillMap", "FabricationDrawing",
                               "Glue", "Goldmask", "Heatsinkmask", "Keepout", "NonPlated", "OtherDrawing", "Pads",
                               "PeelableSoldermask", "Plated", "Silvermask", "Tinmask", "Vcut", "ViaFill"}));
  EXPECT_EQ(Find<QToolButton>("btnFileFunctions")->menu(), menu);
  // Every entry's output is one the pane shows again under that entry.
  for (const QString& name : main.mid(0, 6) + more) {
    SCOPED_TRACE(name.toStdString());
    const QJsonObject output = Default(qPrintable(name));
    EXPECT_EQ(output.value("type"), QJsonValue("gerber_layer"));
    EXPECT_EQ(output.value("filename_format"), QJsonValue("%PREFIX/%FF.gbr"));
    EXPECT_FALSE(output.contains("advanced_options"));
    Show(output);
    EXPECT_EQ(Find<QLineEdit>("leFileFunction")->text(), name);
  }
}

TEST_F(GerberPane, TheLayerTreeSortsItsRowsAndTheButtonsSendIt)
{
  // The layers are out of order and hold a text. The "x" is dropped, and 16 comes after 2 because
  // the rows sort by number; sorted as text it would stand before 2.
  Show(R"({"name": "", "layers": [16, 1, "x", 2], "board_outline": true, "milling": true,
          "config": {"file_function": "Copper"}})");
  EXPECT_EQ(TreeRows(), QStringList({"1 ", "2 ", "16 ", "\u2013 Board Shape", "\u2013 Cutouts"}));
  // The Board Shape and Cutouts rows are no layers and stay out of this list.
  EXPECT_EQ(Pane()->GetLayerNumbers(), (std::vector<unsigned>{1, 2, 16}));
  auto* tree = Find<QTreeWidget>("twLayers");
  EXPECT_EQ(tree->topLevelItem(0)->flags(), Qt::NoItemFlags);
  EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("#"));
  // The output has board_outline set, so this click turns it off and takes away just the Board
  // Shape row.
  Find<QCheckBox>("cbIncludeBoardShape")->click();
  EXPECT_EQ(TreeRows(), QStringList({"1 ", "2 ", "16 ", "\u2013 Cutouts"}));

  // A short press opens the layer dialog, a long one the presets menu.
  Pane()->SetLayerPresets({"Outer", "Inner"});
  auto dialogs = SpyPane(Pane(), &GerberJobDetailsWidget::NewEditLayerWindow);
  auto presets = SpyPane(Pane(), &GerberJobDetailsWidget::RequestLayerPreset);
  qint64 now = 1000;
  // The clock belongs to the class and this one refers to a local variable, so it must be replaced
  // before the test ends.
  GerberJobDetailsWidget::SetPressClock([&now]() { return now; });
  auto* plus = Find<QToolButton>("tlbtnAddLayerPresets");
  // Moves the clock between press and release instead of waiting. sendEvent delivers at once, so
  // the pane has handled both events when this returns.
  const auto press = [plus, &now](qint64 held) {
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plus, &down);
    now += held;
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plus, &up);
  };
  // 499 ms is the longest press that counts as short; 500 ms already opens the menu.
  press(499);
  ASSERT_EQ(dialogs->size(), 1u);
  EXPECT_EQ(std::get<0>(dialogs->front()), (std::vector<unsigned>{1, 2, 16}));
  EXPECT_FALSE(Pane()->GetLayerPresetsMenu()->isVisible());
  press(500);
  EXPECT_EQ(dialogs->size(), 1u);
  EXPECT_TRUE(Pane()->GetLayerPresetsMenu()->isVisible());
  Pane()->GetLayerPresetsMenu()->actions().at(1)->trigger();
  Pane()->GetLayerPresetsMenu()->hide();
  ASSERT_EQ(presets->size(), 1u);
  EXPECT_EQ(std::get<0>(presets->front()), QStringLiteral("Inner"));
  EXPECT_EQ(std::get<1>(presets->front()), (std::vector<unsigned>{1, 2, 16}));
  // Puts a clock on real time back, since the one above refers to a variable that dies with this
  // test.
  GerberJobDetailsWidget::SetPressClock([]() { return QDateTime::currentMSecsSinceEpoch(); });

  // A selection becomes the output's layers in its order and the tree sorts it.
  Pane()->ApplyLayerSelection({{"21", QPixmap(), "tPlace"}, {"1", QPixmap(), "Top"}});
  // The layer texts "21" and "1" are stored as numbers and replace the former list. The Cutouts
  // row stays, as milling is not part of the selection.
  EXPECT_EQ(Pane()->GetJob()->GetJson().value("layers"), QJsonValue(QJsonArray{21, 1}));
  EXPECT_EQ(TreeRows(), QStringList({"1 Top", "21 tPlace", "\u2013 Cutouts"}));
}

TEST_F(GerberPane, ThePreviewFitsItsPictureAndAResizeWithoutOneDoesNotZoom)
{
  Show(Default("Copper"));
  cZoomableGraphicsView* view = Pane()->GetPreviewView();
  ASSERT_NE(view, nullptr);
  Pane()->resize(700, 600);
  Pane()->show();
  // Taken after the resize and show, so that a change they cause is not put down to the event sent
  // below.
  const QTransform before = view->transform();
  QResizeEvent resize(QSize(800, 650), QSize(700, 600));
  QApplication::sendEvent(Pane(), &resize);
  EXPECT_EQ(view->transform(), before);
  QPixmap picture(400, 200);
  picture.fill(Qt::darkGreen);
  Pane()->SetPreviewImage(picture);
  EXPECT_EQ(view->scene()->sceneRect(), QRectF(0, 0, 400, 200));
  EXPECT_EQ(view->scene()->items().size(), 1);
  EXPECT_NE(view->transform(), before);

  // The context menu's "Export Image" hands over the picture shown.
  auto exports = SpyPane(Pane(), &GerberJobDetailsWidget::RequestExportImage);
  QMenu* context = nullptr;
  // The menu is found by the text of its entry, among all menus under the pane.
  for (QMenu* menu : Pane()->findChildren<QMenu*>())
    for (QAction* action : menu->actions())
      if (action->text() == QLatin1String("Export Image"))
        context = menu;
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->actions().value(1)->text(), QStringLiteral("Zoom to Fit"));
  context->actions().at(0)->trigger();
  ASSERT_EQ(exports->size(), 1u);
  // Compared as images, because QPixmap has no comparison of its own.
  EXPECT_EQ(std::get<0>(exports->front()).toImage(), picture.toImage());

  // A null pixmap empties the scene, so the former picture does not stay on view.
  Pane()->SetPreviewImage(QPixmap());
  EXPECT_TRUE(view->scene()->items().isEmpty());
}
