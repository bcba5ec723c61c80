/*
 * Drives the parameter bar of an editor window and checks which controls it shows and where their
 * values go. A test announces a command, mostly through BuildFor, and waits, because the bar is
 * rebuilt with a delay and not inside the signal. Layout then turns the bar into one string and
 * OfferedLayers lists the content of its layer box, while choices made in the controls are read
 * back from the window's settings. Where the order of calls to a running command matters,
 * tParameterSpy takes that command's place and logs them.
 */
#include "u_ctrl/parameterbar.h"

#include "commands/scriptreader.h"
#include "controls/iconset.h"
#include "editor/palettes.h"
#include "parameter_window.h"
#include "process_runner.h"
#include "screenshot.h"
#include "application_sheet.h"
#include "checks/designrules.h"
#include "model/o_drawin.h"
#include "settings.h"
#include "u_ctrl/commandbuttonmenu.h"
#include "u_ctrl/parameterbuttons.h"
#include "u_ctrl/parametercombobox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QButtonGroup>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ParameterControlTest;

namespace {

// The bar as text: tool buttons by their text, labels as written, "|" a separator,
// boxes by their tool tip in brackets.
QString Layout(const cParameterBar& bar)
{
  QStringList items;
  for (QAction* action : bar.actions()) {
    // Separators are dealt with first, so that they do not reach the widget tests below and turn
    // up as a box with an empty tool tip.
    if (action->isSeparator()) {
      items << QStringLiteral("|");
      continue;
    }
    QWidget* widget = bar.widgetForAction(action);
    // The kinds are tried in turn, and what is neither a tool button nor a label counts as a box.
    // The quotes keep a label's leading space visible, as in " Layer:".
    if (auto* button = qobject_cast<QToolButton*>(widget))
      items << button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
      items << QLatin1Char('"') + label->text() + QLatin1Char('"');
    else if (widget)
      items << QLatin1Char('[') + widget->toolTip() + QLatin1Char(']');
  }
  return items.join(QStringLiteral(", "));
}

// The layer numbers the layer box offers.
QList<int> OfferedLayers(const cParameterBar& bar)
{
  QList<int> layers;
  const cParameterComboBox4Layers2* box = bar.GetLayerBox();
  // A bar without a layer box gives an empty list. The numbers keep the order of the box, so
  // comparing two lists checks the order as well.
  for (int i = 0; box && i < box->count(); ++i)
    layers << box->itemData(i).toInt();
  return layers;
}

// Records the parameter changes and words that reach the running command, in order.
class tParameterSpy : public cCommand
{
public:
  // The log belongs to the test and has to outlive the command, which keeps just the pointer.
  explicit tParameterSpy(QStringList* log) : log(log) {}
  // Returning csContinue keeps the command running after its start, so it is still there for the
  // parameter change and the word that follow.
  eCommandState Start() override { return csContinue; }
  void LayerChanged() override { log->append(QStringLiteral("parameters")); }
  eCommandState WordParameter(const QString& text) override
  {
    log->append(QStringLiteral("word ") + text);
    return csContinue;
  }

private:
  QStringList* log;
};

}  // namespace

TEST(ParameterBar, NamesAndFirstBuild)
{
  tDrawWindow schematic(DrawCommandTest::edSheet);
  cParameterBar& bar = BarOf(schematic);
  EXPECT_EQ(bar.GetSettingsName(), QStringLiteral("Sch.ToolBar.Parameters"));
  EXPECT_EQ(bar.windowTitle(), QStringLiteral("Parameters"));
  EXPECT_EQ(bar.objectName(), QStringLiteral("ParameterBar"));
  // No wait is needed here: the bar already has its head when the window exists.
  EXPECT_EQ(Layout(bar), QStringLiteral("Layer Settings, Grid, Selection Filter, |, \" Layer:\", [Select layer]"));
}

TEST(ParameterBar, QuickCommandChangesBuildOnceForTheLast)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  // The counts are relative, since building the window has already built the bar. From here on the
  // two quick commands add one build, the repeated 86 adds none, and evNone, Repopulate, the layer
  // signal and RepopulateParameterBar add one each, which makes 5; RefreshParameterBar brings it
  // to 6.
  const int before = bar.GetBuildCount();
  // Both signals go out before the event loop turns, so 161 is replaced by 86 before any build has
  // started.
  emit board.window().CommandChanged(Events(161));
  emit board.window().CommandChanged(Events(86));
  EXPECT_EQ(bar.GetBuildCount(), before) << "the build waits";
  WaitForBuild(bar);
  EXPECT_EQ(bar.GetBuildCount(), before + 1);
  EXPECT_EQ(bar.GetShownCommand(), 86);
  EXPECT_TRUE(Layout(bar).contains(QStringLiteral("[Select or enter rotation angle]"))) << "MOVE's angle box";

  emit board.window().CommandChanged(Events(86));
  WaitForBuild(bar);
  EXPECT_EQ(bar.GetBuildCount(), before + 1) << "the command shown already";
  emit board.window().CommandChanged(evNone);
  WaitForBuild(bar);
  EXPECT_EQ(bar.GetBuildCount(), before + 2) << "a refused start rebuilds for the command shown";
  EXPECT_EQ(bar.GetShownCommand(), 86);
  bar.Repopulate();
  WaitForBuild(bar);
  EXPECT_EQ(bar.GetBuildCount(), before + 3) << "Repopulate always rebuilds";
  emit board.window().LayerVisibilityChanged();
  WaitForBuild(bar);
  EXPECT_EQ(bar.GetBuildCount(), before + 4);
  board.window().RepopulateParameterBar();
  WaitForBuild(bar);
  EXPECT_EQ(bar.GetBuildCount(), before + 5);
  // A command whose parameters changed has the bar built anew, after the usual delay.
  const int shown = bar.GetShownCommand();
  board.window().RefreshParameterBar();
  // The pending flag and the unchanged count are read before the loop turns; afterwards the flag
  // could no longer show that the build was delayed.
  EXPECT_TRUE(bar.IsRebuildPending());
  EXPECT_EQ(bar.GetBuildCount(), before + 5);
  WaitForBuild(bar);
  EXPECT_EQ(bar.GetBuildCount(), before + 6);
  EXPECT_EQ(bar.GetShownCommand(), shown);
}

TEST(ParameterBar, IdleBarShowsTheHeadAndAllLayers)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  BuildFor(board, 20);
  EXPECT_EQ(Layout(bar), QStringLiteral("Layer Settings, Grid, Selection Filter, |, \" Layer:\", [Select layer]"));
  // The expected list is worked out from the drawing itself: its layers in their own order, kept
  // when both low bits of the table's flags are set. A layer with just one of the two bits is left
  // out.
  const cLayerInfo& table = board.settings().GetLayerInfo();
  QList<int> existing;
  // The iterator wants a list that is not const; the loop only reads from it.
  auto& layers = const_cast<cObjectList&>(board.drawing()->GetLayers());
  for (cObjectListIterator it(layers); oAny* object = it.Current(); it.Next())
    if ((table.flags[object->GetLayer() & 0xFF] & 0x03) == 0x03)
      existing << object->GetLayer();
  // Three known layers make sure that the comparison below is not between two empty or nearly
  // empty lists.
  EXPECT_TRUE(existing.contains(1) && existing.contains(16) && existing.contains(21));
  EXPECT_EQ(OfferedLayers(bar), existing);
  cCommandButton* display = qobject_cast<cCommandButton*>(bar.widgetForAction(bar.actions().at(0)));
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetCommandText(), QStringLiteral("Display"));
  EXPECT_EQ(display->menu(), board.window().GetCommandPopup(6));
  EXPECT_EQ(display->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_EQ(bar.GetGridButton()->menu(), board.window().GetCommandPopup(7));
}

TEST(ParameterBar, SelectionFilterButtonByDrawingType)
{
  tDrawWindow library(DrawCommandTest::edPackage);
  cParameterBar& bar = BarOf(library);
  // The cases swap between hidden and shown, so on one and the same bar the button has to
  // disappear and come back.
  const struct {
    int type;
    bool filter;
  } cases[] = {{4, false}, {8, true}, {32, false}, {16, true}, {1, true}, {2, true}};
  for (const auto& c : cases) {
    // There is no wait after this signal: unlike a new command, a new drawing type has to show in
    // the bar by the time the signal returns.
    emit library.window().DrawingTypeChanged(c.type);
    EXPECT_EQ(bar.GetDrawingType(), c.type);
    EXPECT_EQ(Layout(bar).contains(QStringLiteral("Selection Filter")), c.filter) << c.type;
  }
}

TEST(ParameterBar, SelectionFilterButtonFollowsThePanel)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  QDockWidget* panel = board.window().FindDockWidget(QStringLiteral("Selection Filter"));
  ASSERT_NE(panel, nullptr);
  cCommandButton* filter = nullptr;
  // The button is found by its code and not by its place in the bar.
  for (cCommandButton* button : bar.findChildren<cCommandButton*>())
    if (button->GetCode() == 3)
      filter = button;
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->GetCommandText(), QStringLiteral("set selection_filter toggle"));
  panel->show();
  // Showing the panel is followed by this signal, on which the button takes over the panel's
  // state.
  emit board.window().ParameterChanged();
  EXPECT_TRUE(filter->isChecked());
  EXPECT_TRUE(IsSelectionFilterVisible(&board.window()));

  QTemporaryFile script;
  ASSERT_TRUE(script.open());
  script.write("grid mm;\n");
  // The reader opens the file by name, so the text has to leave the write buffer first.
  script.flush();
  {
    // The reader lives just for this block, and while it is open a script counts as running. After
    // the block the same signal is sent with the panel still hidden, and this time the button is
    // cleared.
    cScriptReader reader(script.fileName());
    ASSERT_TRUE(reader.Open());
    panel->hide();
    emit board.window().ParameterChanged();
    EXPECT_TRUE(filter->isChecked()) << "left alone while a script runs";
  }
  emit board.window().ParameterChanged();
  EXPECT_FALSE(filter->isChecked());
}

TEST(ParameterBar, LayerBoxOffersTheCommandsLayers)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  // The sets are written out by hand: routing is 1 to 16, drawing is 1 to 255 without 17, 18, 19,
  // 23 and 24, and the third has no gaps.
  cLayerSet routing;
  routing.InsertRange(1, 16);
  cLayerSet drawing;
  drawing.InsertRange(1, 255);
  for (int layer : {17, 18, 19, 23, 24})
    drawing.Remove(layer);
  cLayerSet all;
  all.InsertRange(1, 255);
  const struct {
    int code;
    cLayerSet allowed;
  } cases[] = {
    {140, cLayerSet{1, 16, cLayerSet::BSEND}},
    {145, cLayerSet{20, cLayerSet::BSEND}},
    {128, routing},
    {113, routing},
    {161, drawing},
    {150, drawing},
    {20, all},
    {86, all},
  };
  for (const auto& c : cases) {
    // The rule is checked at three points: as the static function gives it, as the box received
    // it, and in the entries the box really lists.
    EXPECT_EQ(cParameterBar::GetAllowedLayers(c.code), c.allowed) << c.code;
    BuildFor(board, c.code);
    ASSERT_NE(bar.GetLayerBox(), nullptr);
    EXPECT_EQ(bar.GetLayerBox()->GetAllowedLayers(), c.allowed) << c.code;
    // The entries can be fewer than the allowed set, since a layer also has to exist in the board,
    // so each entry is checked for membership. An empty list would pass that loop unnoticed and is
    // ruled out first.
    const QList<int> offered = OfferedLayers(bar);
    EXPECT_FALSE(offered.isEmpty()) << c.code;
    for (int layer : offered)
      EXPECT_TRUE(c.allowed.Contains(layer)) << c.code << ": " << layer;
  }
}

// On a board the signal layers offered are those of its layer stack: the polygon and
// route tools of a two-layer board listed "2 Route2" ... "15 Route15" too. Four layers
// offer the inner two; the current layer stays listed whichever it is.
TEST(ParameterBar, ABoardsLayerBoxOffersTheSignalLayersOfItsStack)
{
  tApplicationSheet sheet;
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  oDrawing* drawing = board.drawing();
  cDesignRules* rules = drawing->GetDesignRules();
  // The table has every signal layer, as a board file gives them.
  cLayerInfo& table = board.settings().GetLayerInfo();
  for (int layer = 1; layer <= 16; ++layer)
    ASSERT_NE(drawing->FindLayer(layer), nullptr) << layer;
  // These are the two bits that the idle bar's list depends on. With both set on all sixteen
  // signal layers, a layer missing from the box can be put down to the layer stack.
  for (int layer = 1; layer <= 16; ++layer)
    table.flags[layer] |= 0x03;
  // Keeps the numbers up to 16, so that layers outside the signal range do not disturb the
  // comparison.
  const auto signalLayers = [&bar]() {
    QList<int> layers;
    for (int layer : OfferedLayers(bar))
      if (layer <= 16)
        layers << layer;
    return layers;
  };
  // The second case differs from the first in the current layer alone: 2 is not part of the stack
  // (1*16), yet it is listed between 1 and 16 because it is current.
  const struct {
    const char* setup;
    int current;
    QList<int> offered;
  } cases[] = {
      {"(1*16)", 1, {1, 16}},
      {"(1*16)", 2, {1, 2, 16}},
      {"(1+2*15+16)", 1, {1, 2, 15, 16}},
  };
  for (const auto& c : cases) {
    // Alternating the two codes matters: announcing the command already shown builds nothing, so
    // repeating one code would leave the box of the previous case in place.
    for (int code : {104, 128}) {
      SCOPED_TRACE(QStringLiteral("%1, layer %2, command %3").arg(QLatin1String(c.setup)).arg(c.current).arg(code).toStdString());
      // The setup has to be applied to the drawing and the current layer chosen before the build,
      // because the build fills the box.
      rules->SetLayerSetup(QLatin1String(c.setup));
      drawing->ApplyLayerStack();
      board.settings().SetCurrentLayer(c.current);
      BuildFor(board, code);
      EXPECT_EQ(signalLayers(), c.offered);
      ASSERT_NE(bar.GetLayerBox(), nullptr);
      EXPECT_EQ(bar.GetLayerBox()->currentData().toInt(), c.current);
    }
  }
  // Goes back to the two-layer stack for the picture. The last command built was 128, so
  // announcing 104 does cause a new build.
  rules->SetLayerSetup(QStringLiteral("(1*16)"));
  drawing->ApplyLayerStack();
  board.settings().SetCurrentLayer(1);
  BuildFor(board, 104);
  cParameterComboBox4Layers2* box = bar.GetLayerBox();
  box->showPopup();
  // Gives the opened list a chance to handle its pending events before it is captured.
  QCoreApplication::processEvents();
  SaveScreenshot(box->view()->window(), QStringLiteral("polygon_layer_list_two_layers"));
  box->hidePopup();
}

// Picks layer 16 with the keyboard while a command is running and another word already waits in
// the queue. The change has to reach the settings, the layer's visibility, the repaint area and
// the command, and the command has to hear of it before it gets the waiting word.
TEST(ParameterBar, ChoosingALayerReachesTheRunningCommandFirst)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  QStringList log;
  // The hook supplies the spy for code 161 and null for other codes. The previous hook is kept so
  // that it can be put back at the end.
  const cCommandBuilder previous = SetCommandBuilderHook([&log](int code) -> cCommand* {
    return code == 161 ? new tParameterSpy(&log) : nullptr;
  });
  board.Type(QStringLiteral("wire"));
  WaitForBuild(bar);
  ASSERT_EQ(bar.GetShownCommand(), 161);
  cDrawingSettings& settings = board.settings();
  settings.SetCurrentLayer(1);
  cLayerInfo& table = settings.GetLayerInfo();
  // Clears two flag bits of layer 16 and leaves the others as they are; the check of IsVisible
  // further down needs them to have been cleared beforehand.
  table.flags[16] &= uint8_t(~0x0C);
  emit bar.UpdateChildren();
  // Empties the repaint area, so that what is found in it later comes from the layer change.
  board.canvas().ClearPendingRepaint();
  QueueCommand(board.window().GetQueue(), new cEvent(evWord, QStringLiteral("later")), false);

  cParameterComboBox4Layers2* box = bar.GetLayerBox();
  // findData gives -1 when layer 16 is not listed. Index 0 is refused too, as the test needs an
  // entry above it to start from.
  const int index = box->findData(16);
  ASSERT_GT(index, 0);
  box->setCurrentIndex(index - 1);
  // Setting the index in code does not count as a choice by the user, for which a combo box emits
  // activated. The selection is therefore put one entry above layer 16 and the last step is made
  // with the Down key.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(box, &down);

  EXPECT_EQ(settings.GetCurrentLayer(), 16);
  EXPECT_TRUE(table.IsVisible(16)) << "the chosen layer is made visible";
  EXPECT_EQ(log, (QStringList{"parameters", "word later"})) << "the parameter change goes before the queue";
  // The whole drawing has to be repainted, not just the part around some object. In the width test
  // 0.3 becomes 96000, so 320000 units make one, and the area must reach at least 2000 to each
  // side: 640,000,000 units, which still fits an int.
  const cBox& repaint = board.canvas().GetPendingRepaint();
  EXPECT_LE(repaint.left, -2000 * 320000);
  EXPECT_GE(repaint.right, 2000 * 320000);
  EXPECT_LE(repaint.bottom, -2000 * 320000);
  EXPECT_GE(repaint.top, 2000 * 320000);
  ASSERT_NE(bar.GetLayerBox(), nullptr);
  EXPECT_EQ(bar.GetLayerBox()->currentData().toInt(), 16);
  // The spy holds a pointer to the log and the hook a reference to it, so the command is ended and
  // the hook replaced while the log still exists.
  board.window().EndCommand(true);
  SetCommandBuilderHook(previous);
}

TEST(ParameterBar, WidthAndRotationReachTheSettings)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  BuildFor(board, 161);
  cParameterComboBox4Sizes* width = nullptr;
  // The bar can hold several size boxes, so the width box is picked by its tool tip.
  for (cParameterComboBox4Sizes* box : bar.findChildren<cParameterComboBox4Sizes*>())
    if (box->toolTip() == QStringLiteral("Select or enter width"))
      width = box;
  ASSERT_NE(width, nullptr);
  width->setEditText(QStringLiteral("0.3"));
  // Setting the edit text alone is no entry by the user; the signal is sent by hand, as Return in
  // the box would do.
  emit width->textActivated(QStringLiteral("0.3"));
  EXPECT_EQ(board.settings().wireWidth.GetCurrent(), 96000);

  BuildFor(board, 127);
  EXPECT_EQ(Layout(bar), QStringLiteral("Layer Settings, Grid, Selection Filter, |, \" Layer:\", [Select layer], "
                                        "\" Angle:\", [Select or enter rotation angle], |, Without spin flag, "
                                        "With spin flag, |, Unmirrored, Mirrored"));
  auto angles = bar.findChildren<cParameterComboBoxRotation*>();
  ASSERT_EQ(angles.size(), 1);
  emit angles.front()->textActivated(QStringLiteral("90"));
  // 1024 units are a quarter turn, which makes 4096 a full one.
  EXPECT_EQ(board.settings().rotation.GetAngle(), 1024);

  tDrawWindow schematic(DrawCommandTest::edSheet);
  // 0x1400 is the mirror bit 0x1000 plus 0x0400 for 90 degrees. The button for 180 degrees
  // replaces the angle with 0x0800 and keeps the bit, giving 0x1800.
  schematic.settings().rotation = cRotation(uint16_t(0x1400));
  BuildFor(schematic, 127);
  cParameterButton* half = nullptr;
  for (cParameterButton* button : BarOf(schematic).findChildren<cParameterButton*>())
    if (button->text() == QStringLiteral("Rotation by 180 degrees"))
      half = button;
  ASSERT_NE(half, nullptr);
  half->click();
  EXPECT_EQ(schematic.settings().rotation.word, 0x1800) << "the mirror bit stays";
}

TEST(ParameterBar, GridRequestedAgainUnchecksTheGridButton)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  BuildFor(board, 63);
  const int builds = bar.GetBuildCount();
  // A QPointer becomes null when its button is deleted, so it shows whether the second
  // announcement replaced the button. The same button has to survive and merely lose its check
  // mark.
  QPointer<cCommandButton> grid = bar.GetGridButton();
  ASSERT_FALSE(grid.isNull());
  grid->setChecked(true);
  BuildFor(board, 63);
  ASSERT_FALSE(grid.isNull()) << "no rebuild";
  EXPECT_FALSE(grid->isChecked());
  EXPECT_EQ(bar.GetBuildCount(), builds);
}

TEST(ParameterBar, ReturnInABoxNeverReachesTheWindow)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  BuildFor(board, 161);
  // Counts the key presses that arrive at the window. Qt hands a key press that a widget ignores
  // on to its parent, so a key not taken by a box or by the bar ends up here. Returning false lets
  // the event go on its way.
  struct tKeyWatch : QObject {
    int keys = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
      if (event->type() == QEvent::KeyPress)
        ++keys;
      return false;
    }
  } watch;
  board.window().installEventFilter(&watch);
  auto* width = bar.findChildren<cParameterComboBox4Sizes*>().value(0);
  ASSERT_NE(width, nullptr);
  const struct {
    QWidget* target;
    int key;
  } cases[] = {{width, Qt::Key_Return}, {width, Qt::Key_Enter}, {bar.GetLayerBox(), Qt::Key_Return},
               {bar.GetLayerBox(), Qt::Key_Enter}, {&bar, Qt::Key_Return}};
  for (const auto& c : cases) {
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    QApplication::sendEvent(c.target, &press);
  }
  EXPECT_EQ(watch.keys, 0);
  // The counterpart to the zero above: F9 does arrive, which proves that the filter is in place
  // and that the bar stops Return and Enter and not every key.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
  QApplication::sendEvent(bar.GetLayerBox(), &other);
  EXPECT_EQ(watch.keys, 1) << "other keys pass the bar";
  board.window().removeEventFilter(&watch);
}

TEST(ParameterBar, ScreenshotOfWiresLayerBox)
{
  // Whatever icon folders other tests loaded before, the program's own is complete.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  BuildFor(board, 161);
  bar.adjustSize();
  SaveScreenshot(&bar, QStringLiteral("parameterbar_wire"));
  auto* bends = bar.findChild<cParameterComboBox4WireBendShapes*>();
  ASSERT_NE(bends, nullptr);
  for (int i = 0; i < bends->count(); ++i)
    EXPECT_FALSE(bends->itemIcon(i).isNull()) << "bend entry " << i;
  cParameterComboBox4Layers2* box = bar.GetLayerBox();
  box->showPopup();
  SaveScreenshot(box->view()->window(), QStringLiteral("parameterbar_wire_layers"));
  box->hidePopup();
  // Every swatch holds its layer's colour.
  const cLayerInfo& table = board.settings().GetLayerInfo();
  const int palette = board.canvas().GetPaletteType();
  for (int i = 0; i < box->count(); ++i) {
    const int layer = box->itemData(i).toInt();
    // In RGB32 the pixels read as opaque, like the value of QColor::rgb, so the two can be
    // compared directly.
    const QImage swatch = box->itemIcon(i).pixmap(box->iconSize()).toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb colour = PaletteColor(palette, table.colour[layer], false).rgb();
    // One exact match is enough, as a swatch may also have pixels of another colour, for example
    // at its edge.
    int matching = 0;
    for (int y = 0; y < swatch.height(); ++y)
      for (int x = 0; x < swatch.width(); ++x)
        matching += swatch.pixel(x, y) == colour;
    EXPECT_GT(matching, 0) << "layer " << layer;
  }
}

TEST(ParameterBar, CountGroupMembersCountsTheMarkedObjectsOfTheGroup)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  EXPECT_EQ(bar.CountGroupMembers(), 0) << "no group";
  // The first two wires run from x 0 to 10 at y 0 and y 20, inside the polygon from -5 to 15 and
  // -5 to 25. The third starts at (60, 60), well outside, so the count is 2.
  board.Type(QStringLiteral("layer 21; wire 0.2 (0 0) (10 0);"));
  board.Type(QStringLiteral("wire 0.2 (0 20) (10 20);"));
  board.Type(QStringLiteral("wire 0.2 (60 60) (70 60);"));
  board.Type(QStringLiteral("group (-5 -5) (15 -5) (15 25) (-5 25) (-5 -5);"));
  ASSERT_NE(board.drawing()->GetGroup(), nullptr);
  EXPECT_EQ(bar.CountGroupMembers(), 2) << "the wire outside the polygon is no member";
}

TEST(ParameterBar, AttributeSectionsOnlyInBoardsAndSchematics)
{
  // ATTRIBUTE's mask selects the rotation controls; a library shows only the head.
  tDrawWindow board(DrawCommandTest::edBoard);
  BuildFor(board, 33);
  EXPECT_TRUE(Layout(BarOf(board)).contains(QStringLiteral("[Select or enter rotation angle]")));
  tDrawWindow library(DrawCommandTest::edPackage);
  // The type is set before the command is announced. With type 16, code 33 leaves the head alone,
  // while code 127 on the same window adds its sections, so it is the pair of command and type
  // that decides.
  emit library.window().DrawingTypeChanged(16);
  BuildFor(library, 33);
  EXPECT_EQ(Layout(BarOf(library)),
            QStringLiteral("Layer Settings, Grid, Selection Filter, |, \" Layer:\", [Select layer]"));
  BuildFor(library, 127);
  EXPECT_TRUE(Layout(BarOf(library)).contains(QStringLiteral("[Select or enter rotation angle]")))
    << "ROTATE has its sections in a package";
}

TEST(ParameterBar, HelpersLayOutRunsOfButtonsAndBoxes)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  BuildFor(board, 20);
  cDrawingSettings& settings = board.settings();
  // Known start values: slice mode 1 has to check the button with value 1, and the violations flag
  // has to go from 0 to 1 on a click.
  settings.sliceMode = 1;
  settings.allowViolations = 0;

  bar.NewButtonGroup(true);
  // The first button ties the run to sliceMode and gives it the status tip "Slice mode". Of the
  // next two, the one passed true takes over that tip and the one passed false uses its own text,
  // "Right". A click writes the button's value, here 2, into the setting.
  cParameterButton* first = bar.AddFirstButton(QIcon(), 0, QStringLiteral("Slice without ripup"),
                                               QStringLiteral("Slice mode"), 4, &settings.sliceMode, -1);
  cParameterButton* kept = bar.AddButton(QIcon(), 1, QStringLiteral("Left"), true);
  cParameterButton* own = bar.AddButton(QIcon(), 2, QStringLiteral("Right"), false);
  // With true the widget gets a separator and a label made from its name, "Size" becoming "
  // Size:". With false it follows the previous widget directly, which is why "Ratio" does not
  // appear in the expected layout.
  bar.AddLabelledWidget(QStringLiteral("Size"), new QLabel(QStringLiteral("box 1")), true);
  bar.AddLabelledWidget(QStringLiteral("Ratio"), new QLabel(QStringLiteral("box 2")), false);
  bar.NewButtonGroup(false);
  cParameterButton* push = bar.AddPushButton(QIcon(), 3, QStringLiteral("Push"), QString(), false, false);
  // The toggle stays outside the button groups and writes its state straight into the setting,
  // independent of the push button before it.
  cParameterButton* toggle = bar.AddToggleButton(QIcon(), QStringLiteral("Allow Violations"),
                                                 QStringLiteral("Allow Design Rule Violations"),
                                                 &settings.allowViolations);
  bar.AddLabelledWidget(QStringLiteral("Width"), new QLabel(QStringLiteral("box 3")), true);

  EXPECT_EQ(Layout(bar), QStringLiteral("Layer Settings, Grid, Selection Filter, |, \" Layer:\", [Select layer], |, "
                                        "Slice without ripup, Left, Right, |, \" Size:\", \"box 1\", \"box 2\", |, "
                                        "Push, Allow Violations, |, \" Width:\", \"box 3\""));
  EXPECT_EQ(kept->statusTip(), QStringLiteral("Slice mode")) << "the run's status tip";
  EXPECT_EQ(own->statusTip(), QStringLiteral("Right"));
  ASSERT_NE(first->group(), nullptr);
  EXPECT_TRUE(first->group()->exclusive());
  EXPECT_EQ(first->group(), own->group());
  EXPECT_TRUE(first->isChecked() == false && kept->isChecked());
  EXPECT_FALSE(push->group()->exclusive());
  EXPECT_FALSE(push->isCheckable());
  EXPECT_FALSE(push->isEnabled());
  EXPECT_EQ(toggle->group(), nullptr);
  toggle->click();
  EXPECT_EQ(settings.allowViolations, 1);
  own->click();
  EXPECT_EQ(settings.sliceMode, 2);
  EXPECT_FALSE(kept->isChecked());

  // The menu of a command button opens from its arrow and on a right click.
  QToolButton button;
  // The button and the menu are free-standing, as the function is static and needs no bar.
  QMenu menu;
  cParameterBar::AttachCommandPopup(&button, &menu);
  EXPECT_EQ(button.menu(), &menu);
  EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_EQ(button.contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST(ParameterBar, ANewDrawingRebuildsTheBarWithItsLayers)
{
  // The bar is built with the window, before the window has a drawing.
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  // Read before the event loop turns: the rebuild caused by the drawing is still waiting. The
  // layers are checked after it, because they come from the drawing.
  EXPECT_TRUE(bar.IsRebuildPending());
  WaitForBuild(bar);
  EXPECT_TRUE(OfferedLayers(bar).contains(1));
  EXPECT_TRUE(OfferedLayers(bar).contains(16));
}
