/*
 * Drives the fly-out widget through its child widgets and actions, and checks what it emits, what
 * it shows and which overridden slots it calls. The tests look up children by object name, so the
 * names in the form are part of what is tested. cTestFlyOutWidget makes the base class concrete
 * and logs the colour slots in one list; cRecorder logs signals and triggered actions in another.
 * A recorder has to be constructed before the step under test, because it hears only what comes
 * after its connections are made. Most tests then click, select or trigger something and compare
 * the log.
 */
#include "cam_ui/manufacturingflyoutwidget.h"

#include "screenshot.h"
#include "cam_ui/UI/zoomablegraphicsview.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSize>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVector>

#include <vector>

namespace FlyOutWidgetTest {

// The concrete fly-out's part: the six slots only say that they ran.
class cTestFlyOutWidget : public ManufacturingFlyOutWidget {
public:
  using ManufacturingFlyOutWidget::ManufacturingFlyOutWidget;
  // Slot calls are kept here and apart from the recorder's events, so a test can tell an action's
  // trigger from the slot it leads to.
  QStringList calls;
  void ChooseSoldermaskColor() override { calls << QStringLiteral("soldermask"); }
  void ChooseSilkscreenColor() override { calls << QStringLiteral("silkscreen"); }
  void ChooseBackgroundColor() override { calls << QStringLiteral("background"); }
  void ChooseCopperColor() override { calls << QStringLiteral("copper"); }
  void ChooseSubstrateColor() override { calls << QStringLiteral("substrate"); }
  void SetColorsDefault() override { calls << QStringLiteral("defaults"); }
};

// Every signal of the widget and every trigger of its actions, in the order they came.
class cRecorder {
  // The receiver of all the connections. It is destroyed with the recorder, which disconnects the
  // lambdas that hold its this pointer. The widget often lives longer, as where a loop makes a new
  // recorder for each case.
  QObject context;

public:
  // Connects to the widget's signals and to its named actions as they are at this moment; actions
  // added later are not heard.
  explicit cRecorder(ManufacturingFlyOutWidget& widget)
  {
    QObject::connect(&widget, &ManufacturingFlyOutWidget::Accepted, &context, [this]() { events << QStringLiteral("Accepted"); });
    // Makes one handler for each colour signal. The name is captured as a pointer, which is fine
    // for the string literals passed below. An entry reads like "Copper #ffbf00", since
    // QColor::name() gives the hex form.
    const auto colour = [this](const char* name) {
      return [this, name](QColor c) { events << QStringLiteral("%1 %2").arg(QLatin1String(name), c.name()); };
    };
    QObject::connect(&widget, &ManufacturingFlyOutWidget::SoldermaskColorChanged, &context, colour("Soldermask"));
    QObject::connect(&widget, &ManufacturingFlyOutWidget::SilkscreenColorChanged, &context, colour("Silkscreen"));
    QObject::connect(&widget, &ManufacturingFlyOutWidget::BackgroundColorChanged, &context, colour("Background"));
    QObject::connect(&widget, &ManufacturingFlyOutWidget::CopperColorChanged, &context, colour("Copper"));
    QObject::connect(&widget, &ManufacturingFlyOutWidget::SubstrateColorChanged, &context, colour("Substrate"));
    QObject::connect(&widget, &ManufacturingFlyOutWidget::PreviewImageSizeChanged, &context, [this](QSize size) {
      events << QStringLiteral("Size %1x%2").arg(size.width()).arg(size.height());
    });
    for (QAction* action : widget.findChildren<QAction*>()) {
      // An action without an object name could not be told apart in the log and would only add
      // empty entries to the exact comparisons.
      if (action->objectName().isEmpty())
        continue;
      // The signal's checked argument is dropped, so a checkable action is logged the same way
      // whether it goes on or off.
      QObject::connect(action, &QAction::triggered, &context, [this, action]() { events << action->objectName(); });
    }
  }
  // Tests clear this between steps when they want to see the effect of one step alone.
  QStringList events;
};

// Finds a descendant by name and type; T may be a base class, as when buttons of different kinds
// are looked up as QAbstractButton. A missing child is reported by name and returned as null,
// since ASSERT cannot be used in a function that returns a value.
template <typename T>
T* Child(const QWidget& widget, const char* name)
{
  T* child = widget.findChild<T*>(QLatin1String(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// The zoomable view answers to the name "previewWidget", and the lookup by type makes sure that it
// is a cZoomableGraphicsView.
cZoomableGraphicsView* View(const QWidget& widget)
{
  return Child<cZoomableGraphicsView>(widget, "previewWidget");
}

QGraphicsScene* Scene(const QWidget& widget)
{
  return View(widget)->scene();
}

// A plain picture in one colour. The zoom tests depend on its size; the colour only serves to make
// a different picture of the same size.
QPixmap Picture(int width, int height, Qt::GlobalColor colour = Qt::darkGreen)
{
  QPixmap pixmap(width, height);
  pixmap.fill(colour);
  return pixmap;
}

// Sends the key press straight to the widget. sendEvent returns after the event is handled, so the
// caller can check the outcome on the next line, and the widget needs no keyboard focus.
void PressReturn(QWidget* widget)
{
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

} // namespace FlyOutWidgetTest

using namespace FlyOutWidgetTest;

TEST(ManufacturingFlyOutWidget, TheFormHasItsTabsViewsAndUnits)
{
  cTestFlyOutWidget widget;
  EXPECT_EQ(widget.objectName(), QStringLiteral("ManufacturingFlyOutWidget"));
  EXPECT_EQ(widget.windowTitle(), QStringLiteral("Manufacturing Preview"));
  EXPECT_EQ(widget.size(), QSize(480, 480));
  EXPECT_EQ(widget.minimumSize(), QSize(480, 480));
  auto* tabs = Child<QTabWidget>(widget, "tabWidget");
  // Stops on a wrong count, because the pages are read by index below.
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->currentIndex(), 0);
  const struct {
    const char* name;
    const char* text;
    const char* tip;
  } pages[] = {{"tabPreview", "Preview", "PCB Preview"}, {"tabBoard", "Board", "PCB Properties"},
               {"tabDrills", "Drills", "Drill Map"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs->widget(i)->objectName(), QLatin1String(pages[i].name));
    EXPECT_EQ(tabs->tabText(i), QLatin1String(pages[i].text));
    EXPECT_EQ(tabs->tabToolTip(i), QLatin1String(pages[i].tip));
  }
  auto* views = Child<QComboBox>(widget, "viewComboBox");
  ASSERT_EQ(views->count(), 3);
  // The order of the view box's items. Each item carries its action as item data, and that pointer
  // is what a selection triggers.
  const QVector<QAction*> actions{widget.TopSideAction(), widget.BottomSideAction(), widget.DrillsAction()};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(views->itemText(i), actions[i]->text());
    // The cast gives null if the item holds no action pointer, which then differs from the
    // expected one.
    EXPECT_EQ(qvariant_cast<QAction*>(views->itemData(i)), actions[i]);
  }
  EXPECT_EQ(views->itemText(1), QStringLiteral("Bottom Side"));
  auto* units = Child<QComboBox>(widget, "drillUnitComboBox");
  ASSERT_EQ(units->count(), 2);
  EXPECT_EQ(units->itemText(0), QStringLiteral("mm"));
  EXPECT_EQ(units->itemText(1), QStringLiteral("mil"));
  EXPECT_TRUE(widget.IsToleranceMetric());
  // The drill options start switched on. The test of the drill options relies on that, as
  // unchecking a box counts as a change only if it was checked.
  EXPECT_TRUE(widget.IsToleranceEnabled() && widget.IsGroupViasChecked() && widget.IsGroupPthChecked() &&
              widget.IsGroupHolesChecked());
  EXPECT_EQ(widget.ToleranceText(), QStringLiteral("0"));
  EXPECT_TRUE(widget.LiveUpdateCheckBox()->isChecked());
  EXPECT_EQ(widget.BoardTableView(), Child<QTreeView>(widget, "boardTableView"));
  EXPECT_EQ(widget.DrillsTableView(), Child<QTableView>(widget, "drillsTableView"));
  // The form's own view gives way to the zoomable one.
  EXPECT_NE(View(widget), nullptr);
  // The hint is deprecated in Qt, so the warning is switched off around this one use. The
  // comparison is for equality, so no other render hint may be set.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  EXPECT_EQ(View(widget)->renderHints(), QPainter::HighQualityAntialiasing);
  QT_WARNING_POP
  EXPECT_EQ(Child<QToolButton>(widget, "btnZoomFit")->defaultAction(), widget.ZoomToFitAction());
  // Compares the button's default action with the getter's result, so both must be the same object
  // and not just look alike.
  EXPECT_EQ(Child<QToolButton>(widget, "btnZoomIn")->defaultAction(), widget.ZoomInAction());
  EXPECT_EQ(Child<QToolButton>(widget, "btnZoomOut")->defaultAction(), widget.ZoomOutAction());
  EXPECT_EQ(Child<QToolButton>(widget, "btnDrillsTableShowDrills")->defaultAction(), widget.ShowDrillsAction());
  EXPECT_TRUE(widget.ShowDrillsAction()->isCheckable());
}

TEST(ManufacturingFlyOutWidget, CloseEmitsAcceptedAndNothingElse)
{
  cTestFlyOutWidget widget;
  cRecorder recorder(widget);
  // click() runs the button's handlers before it returns, so the log is complete on the next line.
  // The exact comparison also shows that no named action was triggered along the way.
  Child<QDialogButtonBox>(widget, "btnPreviewClose")->button(QDialogButtonBox::Close)->click();
  EXPECT_EQ(recorder.events, QStringList{"Accepted"});
  EXPECT_TRUE(widget.calls.isEmpty());
}

TEST(ManufacturingFlyOutWidget, TheViewBoxTriggersTheChosenViewOnce)
{
  cTestFlyOutWidget widget;
  auto* views = Child<QComboBox>(widget, "viewComboBox");
  cRecorder recorder(widget);
  // Looked up by text, so this step does not depend on the item's position; the next one uses
  // index 2, the drill view.
  views->setCurrentIndex(views->findText(QStringLiteral("Bottom Side")));
  EXPECT_EQ(recorder.events, QStringList{"actionBottom_Side"});
  views->setCurrentIndex(2);
  EXPECT_EQ(recorder.events, (QStringList{"actionBottom_Side", "actionDrills"}));
  // An item without an action does nothing.
  views->addItem(QStringLiteral("other"));
  // Cleared after the item is added, so only the selection of the new item at index 3 is checked.
  // Its item data is empty and yields no action.
  recorder.events.clear();
  views->setCurrentIndex(3);
  EXPECT_TRUE(recorder.events.isEmpty()) << recorder.events.join(' ').toStdString();
}

TEST(ManufacturingFlyOutWidget, ButtonsTriggerTheirActions)
{
  cTestFlyOutWidget widget;
  // The button's object name on the left, the object name of the action it must trigger on the
  // right.
  const struct {
    const char* button;
    const char* action;
  } cases[] = {
      {"btnCAM", "actionCAM_Exporter"},
      {"btnScreenshot", "actionExport_Screenshot"},
      {"btnDXF", "actionExport_DXF"},
      {"btnExportDrillsCsv", "actionExport_Drill_Table_Csv"},
      {"btnExportDrillsJson", "actionExport_Drill_Table_Json"},
      {"btnDrillsTableShowDrillsNext", "actionNext_Drill"},
      {"btnDrillsTableShowDrillsPrevious", "actionPrevious_Drill"},
      {"btnDrillsTableShowDrills", "actionShow_Drills"},
  };
  for (const auto& c : cases) {
    // A new recorder for each button starts with an empty log, and the previous one has
    // disconnected itself by then. One click must give exactly one entry.
    cRecorder recorder(widget);
    Child<QAbstractButton>(widget, c.button)->click();
    EXPECT_EQ(recorder.events, QStringList{QLatin1String(c.action)}) << c.button;
  }
  // Ties each getter to its action's object name, so two getters swapped by mistake would show
  // here.
  const std::vector<std::pair<QAction*, const char*>> getters{
      {widget.TopSideAction(), "actionTop_Side"},
      {widget.BottomSideAction(), "actionBottom_Side"},
      {widget.DrillsAction(), "actionDrills"},
      {widget.CamExporterAction(), "actionCAM_Exporter"},
      {widget.ExportImageAction(), "actionExport_Screenshot"},
      {widget.ExportDxfAction(), "actionExport_DXF"},
      {widget.ExportDrillTableCsvAction(), "actionExport_Drill_Table_Csv"},
      {widget.ExportDrillTableJsonAction(), "actionExport_Drill_Table_Json"},
      {widget.ShowDrillsAction(), "actionShow_Drills"},
      {widget.NextDrillAction(), "actionNext_Drill"},
      {widget.PreviousDrillAction(), "actionPrevious_Drill"},
      {widget.UpdateDrillTablePropertiesAction(), "actionUpdate_Drill_Table_Properties"},
      {widget.ZoomInAction(), "actionZoom_In_Preview"},
      {widget.ZoomOutAction(), "actionZoom_Out_Preview"},
      {widget.ZoomToFitAction(), "actionZoom_to_Fit_Preview"},
  };
  for (const auto& g : getters)
    EXPECT_EQ(g.first->objectName(), QLatin1String(g.second));
}

TEST(ManufacturingFlyOutWidget, ColourActionsRunTheConcreteSlots)
{
  cTestFlyOutWidget widget;
  // Links each action's object name to the text that the matching override in cTestFlyOutWidget
  // logs.
  const struct {
    const char* action;
    const char* slot;
  } cases[] = {
      {"actionSoldermask_Color", "soldermask"}, {"actionSilkscreen_Color", "silkscreen"},
      {"actionBackground_Color", "background"}, {"actionCopper_Color", "copper"},
      {"actionSubstrate_Color", "substrate"},   {"actionDefault_Colors", "defaults"},
  };
  for (const auto& c : cases) {
    // Needed because the widget is shared by all cases; without it the list would grow and the
    // comparison with a single entry would fail from the second case on.
    widget.calls.clear();
    Child<QAction>(widget, c.action)->trigger();
    EXPECT_EQ(widget.calls, QStringList{QLatin1String(c.slot)}) << c.action;
  }
  // The options button offers them with the defaults apart.
  QStringList offered;
  for (QAction* action : Child<QToolButton>(widget, "btnPreviewOptions")->actions())
    offered << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
  EXPECT_EQ(offered, (QStringList{"actionBackground_Color", "actionCopper_Color", "actionSilkscreen_Color",
                                  "actionSoldermask_Color", "actionSubstrate_Color", "-", "actionDefault_Colors"}));
}

TEST(ManufacturingFlyOutWidget, RenderingPresetsEmitTheirSizesEveryTime)
{
  cTestFlyOutWidget widget;
  const struct {
    const char* action;
    const char* size;
  } cases[] = {{"actionHigh_Quality_Rendering", "Size 6000x4000"},
               {"actionNormal_Rendering", "Size 3000x2000"},
               {"actionFast_Rendering", "Size 1500x1000"}};
  for (const auto& c : cases) {
    QAction* action = Child<QAction>(widget, c.action);
    cRecorder recorder(widget);
    // Triggered twice so that a preset chosen again is seen to emit its size again, and not only
    // when the size changes.
    action->trigger();
    action->trigger();
    // Two triggers with one action entry and one size entry each make 2 x 2 = 4. Together with the
    // two counts below this leaves no room for any other event, while the order of action and
    // signal stays open.
    EXPECT_EQ(recorder.events.size(), 4) << c.action;
    EXPECT_EQ(recorder.events.count(QLatin1String(c.size)), 2) << c.action;
    EXPECT_EQ(recorder.events.count(QLatin1String(c.action)), 2) << c.action;
  }
}

TEST(ManufacturingFlyOutWidget, APictureOfTheSameSizeKeepsTheZoomAnotherIsShownWhole)
{
  cTestFlyOutWidget widget;
  // Shown first so that the layouts have given the view its size before a picture is fitted into
  // it.
  widget.show();
  cZoomableGraphicsView* view = View(widget);
  QGraphicsScene* scene = Scene(widget);
  widget.SetPreviewPixmap(Picture(300, 200));
  // Has to hold before front() is called on the list of items.
  ASSERT_EQ(scene->items().size(), 1);
  EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 300, 200));
  auto* item = qgraphicsitem_cast<QGraphicsPixmapItem*>(scene->items().front());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->shapeMode(), QGraphicsPixmapItem::BoundingRectShape);
  EXPECT_EQ(item->transformationMode(), Qt::SmoothTransformation);
  // Kept as the transform of the whole picture, to prove below that zooming in really changed
  // something.
  const QTransform fitted = view->transform();

  widget.ZoomInAction()->trigger();
  widget.ZoomInAction()->trigger();
  const QTransform zoomed = view->transform();
  ASSERT_NE(zoomed, fitted);
  // Read from the view and not written as a number, so the test does not depend on the step of the
  // zoom action.
  const float level = view->GetZoomLevel();
  // The same size in another colour: the item is replaced, but the transform and the zoom level
  // must stay as the user left them.
  widget.SetPreviewPixmap(Picture(300, 200, Qt::red));
  ASSERT_EQ(scene->items().size(), 1) << "the old picture is gone";
  EXPECT_EQ(view->transform(), zoomed);
  EXPECT_FLOAT_EQ(view->GetZoomLevel(), level);

  widget.SetPreviewPixmap(Picture(150, 100));
  EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 150, 100));
  // Level 1 stands for the whole picture fitted into the view, not for one picture pixel per
  // screen pixel. A picture of another size goes back to it.
  EXPECT_FLOAT_EQ(view->GetZoomLevel(), 1.0f);
  EXPECT_NE(view->transform(), zoomed);

  // Nothing to show: the view empties and keeps its area.
  widget.SetPreviewPixmap(QPixmap());
  EXPECT_TRUE(scene->items().isEmpty());
  // The scene still has the area of the last picture, 150 by 100, although it holds no items any
  // more.
  EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 150, 100));
}

TEST(ManufacturingFlyOutWidget, AResizeShowsTheWholePictureAgain)
{
  cTestFlyOutWidget widget;
  widget.show();
  widget.SetPreviewPixmap(Picture(300, 200));
  cZoomableGraphicsView* view = View(widget);
  // Starts away from level 1, so the level after the resize can only come from a new fit.
  view->Zoom(3);
  ASSERT_FLOAT_EQ(view->GetZoomLevel(), 3.0f);
  widget.resize(600, 520);
  // A resize can leave layout requests in the event queue. They are delivered here, so the view
  // has its final size when the level is read.
  QCoreApplication::sendPostedEvents();
  EXPECT_FLOAT_EQ(view->GetZoomLevel(), 1.0f);
}

TEST(ManufacturingFlyOutWidget, EveryChangeOfTheDrillOptionsAsksForAnUpdate)
{
  const char* const update = "actionUpdate_Drill_Table_Properties";
  // Pairs each check box with the getter that reports its state, as a pointer to a member
  // function.
  const struct {
    const char* box;
    bool (ManufacturingFlyOutWidget::*read)() const;
  } boxes[] = {
      {"drillGroupVias", &ManufacturingFlyOutWidget::IsGroupViasChecked},
      {"drillGroupPTH", &ManufacturingFlyOutWidget::IsGroupPthChecked},
      {"drillGroupHoles", &ManufacturingFlyOutWidget::IsGroupHolesChecked},
      {"drillToleranceEnabled", &ManufacturingFlyOutWidget::IsToleranceEnabled},
  };
  // A new widget for each box, so every box starts checked and the others are untouched.
  // Unchecking is then one change and must ask for one update.
  for (const auto& b : boxes) {
    cTestFlyOutWidget widget;
    cRecorder recorder(widget);
    Child<QCheckBox>(widget, b.box)->setChecked(false);
    EXPECT_EQ(recorder.events, QStringList{QLatin1String(update)}) << b.box;
    // Calls the getter of this row on the widget, which shows that it reads the box just changed
    // and not one of its neighbours.
    EXPECT_FALSE((widget.*b.read)()) << b.box;
  }

  cTestFlyOutWidget widget;
  cRecorder recorder(widget);
  auto* units = Child<QComboBox>(widget, "drillUnitComboBox");
  // The box starts at "mm", so choosing "mil" is a real change; selecting the current entry again
  // would emit nothing.
  units->setCurrentText(QStringLiteral("mil"));
  EXPECT_EQ(recorder.events, QStringList{QLatin1String(update)});
  EXPECT_FALSE(widget.IsToleranceMetric());
  recorder.events.clear();
  Child<QAction>(widget, "actionToleranceMetric")->trigger();
  // The triggered action is logged under its own name too, so the update is counted instead of
  // comparing the whole log.
  EXPECT_EQ(recorder.events.count(QLatin1String(update)), 1) << recorder.events.join(' ').toStdString();

  // The edit ends only on a number the field takes.
  auto* tolerance = Child<QLineEdit>(widget, "drillTolerance");
  // Three decimals pass and four do not: 0.125 ends the edit, 1.2345 does not. 10001, a negative
  // number and an empty field are refused as well. QLineEdit signals the end of an edit on Return
  // only if its validator accepts the text.
  const struct {
    const char* text;
    bool ends;
  } edits[] = {{"12.5", true}, {"0.125", true}, {"10001", false}, {"1.2345", false}, {"-1", false}, {"", false}};
  for (const auto& e : edits) {
    // Cleared before the text is set, so for a refused text the check covers both steps: neither
    // setText nor Return may ask for an update.
    recorder.events.clear();
    tolerance->setText(QLatin1String(e.text));
    PressReturn(tolerance);
    EXPECT_EQ(recorder.events.contains(QLatin1String(update)), e.ends) << e.text;
  }
  tolerance->setText(QStringLiteral("12.5"));
  EXPECT_EQ(widget.ToleranceText(), QStringLiteral("12.5"));
}

TEST(ManufacturingFlyOutWidget, SettersFillTheirWidgets)
{
  cTestFlyOutWidget widget;
  widget.SetStatusText(QStringLiteral("Loading preview..."));
  widget.SetOutOfDateText(QStringLiteral("<i>(out-of-date)</i>"));
  EXPECT_EQ(Child<QLabel>(widget, "lblStatus")->text(), QStringLiteral("Loading preview..."));
  EXPECT_EQ(Child<QLabel>(widget, "lblStatusBoardData")->text(), QStringLiteral("<i>(out-of-date)</i>"));
  auto* previous = Child<QPushButton>(widget, "btnDrillsTableShowDrillsPrevious");
  auto* next = Child<QPushButton>(widget, "btnDrillsTableShowDrillsNext");
  // Both values are set in turn, so at least one of them differs from the state the buttons start
  // in, and a setter that did nothing would be noticed.
  for (bool enabled : {false, true}) {
    widget.SetDrillNavigationEnabled(enabled);
    EXPECT_EQ(previous->isEnabled(), enabled);
    EXPECT_EQ(next->isEnabled(), enabled);
  }
  widget.SetPreviewBackgroundColor(QColor(40, 40, 40));
  EXPECT_EQ(View(widget)->backgroundBrush(), QBrush(QColor(40, 40, 40)));
}

TEST(ManufacturingFlyOutWidget, RightClickOpensTheMenuAtTheMouse)
{
  cTestFlyOutWidget widget;
  widget.show();
  cZoomableGraphicsView* view = View(widget);
  QStringList entries;
  QPoint shownAt;
  // Queued before the event is sent, because the menu is expected to hold up sendEvent in its own
  // event loop until it closes. The timer fires inside that loop, reads the menu and closes it.
  // Capturing the local variables by reference works because they outlive that loop.
  QTimer::singleShot(0, [&]() {
    // Null if no popup is open or if it is not a menu. The list then stays empty and the ASSERT on
    // its size reports it.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
      return;
    shownAt = menu->pos();
    for (QAction* action : menu->actions()) {
      QString entry = action->text();
      // A submenu's entries are appended to its own text by object name, which gives one line for
      // each top entry, such as "Rendering|..." with its three presets.
      if (action->menu())
        for (QAction* inner : action->menu()->actions())
          entry += QLatin1Char('|') + inner->objectName();
      entries << entry;
    }
    // Ends the menu's event loop; without it the test would wait for a user.
    menu->close();
  });
  const QPoint global = view->viewport()->mapToGlobal(QPoint(20, 30));
  // The event carries the position twice, in the viewport's coordinates and in global ones. The
  // menu must open at the global point, which is compared with its own position at the end.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 30), global);
  QCoreApplication::sendEvent(view->viewport(), &event);
  ASSERT_EQ(entries.size(), 3) << "no menu shown";
  EXPECT_EQ(entries[0], QStringLiteral("Color|actionBackground_Color|actionCopper_Color|actionSilkscreen_Color|"
                                       "actionSoldermask_Color|actionSubstrate_Color|actionDefault_Colors"));
  EXPECT_EQ(entries[1], QStringLiteral("Rendering|actionHigh_Quality_Rendering|actionNormal_Rendering|"
                                       "actionFast_Rendering"));
  EXPECT_EQ(entries[2], QStringLiteral("Zoom to Fit"));
  EXPECT_EQ(shownAt, global);
}

TEST(ManufacturingFlyOutWidget, Screenshots)
{
  cTestFlyOutWidget widget;
  widget.show();
  QPixmap picture(1500, 1000);
  // A new QPixmap has undefined contents, so the whole area is filled before the board is painted
  // on it.
  picture.fill(QColor(40, 40, 40));
  {
    // The inner block ends the painter before the picture is handed to the widget; a pixmap should
    // not be copied while a painter is still active on it.
    QPainter painter(&picture);
    painter.fillRect(150, 100, 1200, 800, QColor(0, 128, 0));
    painter.setBrush(QColor(255, 191, 0));
    painter.drawEllipse(300, 300, 120, 120);
  }
  widget.SetPreviewPixmap(picture);
  widget.SetStatusText(QStringLiteral("Loading preview..."));
  widget.SetOutOfDateText(QStringLiteral("<i>(out-of-date)</i>"));
  auto* tabs = Child<QTabWidget>(widget, "tabWidget");
  // File names in the order of the tabs, read with the tab's index; the first test fixes the
  // number of tabs at three.
  const char* const names[] = {"flyout_widget_preview", "flyout_widget_board", "flyout_widget_drills"};
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    // The labels' new texts take their room once the layouts have run.
    QCoreApplication::processEvents();
    const QImage shot = SaveScreenshot(&widget, QLatin1String(names[i]));
    // The image is measured in device pixels. At a ratio of 2 a widget of 480 by 480 gives an
    // image of 960 by 960, so the size is divided before it is compared.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), widget.size()) << names[i];
  }
}
