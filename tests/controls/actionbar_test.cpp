// The action bar of the editor windows: its buttons and selectors for each drawing
// type, what they send or call, and how they follow the window.
#include "u_ctrl/actionbar.h"

#include "application/kelvoapp.h"
#include "commands/commands.h"
#include "commands/scriptreader.h"
#include "control_windows.h"
#include "controls/iconset.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "model/o_drawin.h"
#include "process_runner.h"
#include "qt_print.h"
#include "queued_text.h"
#include "u_ctrl/commandbuttonmenu.h"
#include "u_ctrl/commandpopup.h"
#include "u_ctrl/sheetdisplay.h"
#include "u_ctrl/variantdisplay.h"

#include <QAction>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ControlWindows;

namespace {

// The key of the set's icon that the button shows, "?" for none of them.
QString IconKey(const QIcon& icon)
{
  // Copies of one QIcon share a cache key, so this compares identity and not looks. An icon with
  // the same picture that was loaded separately would come out as "?".
  for (const QString& key : GetSvgIconKeys())
    if (GetSvgIcon(key).cacheKey() == icon.cacheKey())
      return key;
  return QStringLiteral("?");
}

// The result starts with a space so that Items() can put it straight behind the icon key; a button
// without a menu adds nothing. Recent-file menus are told apart by their extension, as in "
// recent.scr", other menus by their object name.
QString MenuName(const QMenu* menu)
{
  if (!menu)
    return QString();
  if (const auto* recent = qobject_cast<const cFileOpenRecentMenu*>(menu))
    return QStringLiteral(" recent") + recent->GetExtension();
  return QLatin1Char(' ') + menu->objectName();
}

// Each item of the bar: "|" a separator, the selectors by name, a button as
// label(code,"command text" or slot,icon key[ menu]).
QStringList Items(const cActionBar& bar)
{
  QStringList items;
  for (QAction* action : bar.actions()) {
    if (action->isSeparator()) {
      items << QStringLiteral("|");
      continue;
    }
    QWidget* widget = bar.widgetForAction(action);
    if (qobject_cast<cSheetDisplay*>(widget)) {
      items << QStringLiteral("<sheets>");
    } else if (qobject_cast<cVariantDisplay*>(widget)) {
      items << QStringLiteral("<variants>");
    } else if (auto* button = qobject_cast<cCommandButton*>(widget)) {
      // A null command text marks a button that calls a slot. isNull() is used and not isEmpty(),
      // so an empty but non-null text would still be listed as a quoted command.
      const QString text = button->GetCommandText().isNull() ? QStringLiteral("slot")
                                                              : QLatin1Char('"') + button->GetCommandText() + QLatin1Char('"');
      // The last arg() call fills %3 to %5 in one pass, so a percent sign inside a command text is
      // not mistaken for a place marker. With no menu, %5 becomes empty and the bracket follows
      // the icon key.
      items << QStringLiteral("%1(%2,%3,%4%5)")
                   .arg(button->text())
                   .arg(button->GetCode())
                   .arg(text, IconKey(button->icon()), MenuName(button->menu()));
    } else {
      // A widget of no expected kind, or none at all, is listed and not skipped, so an unplanned
      // item in the bar makes the comparison fail.
      items << QStringLiteral("?");
    }
  }
  return items;
}

// A missing label records a failure and gives nullptr, since ADD_FAILURE() does not leave the
// function. An ASSERT_TRUE on the result is what ends the calling test. With equal labels the
// first button wins.
cCommandButton* Button(const cActionBar& bar, const QString& label)
{
  for (cCommandButton* button : bar.GetButtons())
    if (button->text() == label)
      return button;
  ADD_FAILURE() << "no button " << label.toStdString();
  return nullptr;
}

// Print has to stay last, because BoardItems() takes last() as the one file button of the hosted
// bar.
const QStringList FileButtons = {
    QStringLiteral("Save(162,\"Write\",FileSave)"),
    QStringLiteral("Print(110,\"Print\",Print)"),
};
// The list brings its own leading separator, so the lists placed before it must not end with one.
const QStringList Tools = {
    QStringLiteral("|"),
    QStringLiteral("Execute script(132,\"Script\",Script recent.scr)"),
    QStringLiteral("Run DAZ(131,\"Run\",Run recent.ulp)"),
    QStringLiteral("|"),
    QStringLiteral("Zoom to fit(160,\"window fit\",ZoomAll)"),
    QStringLiteral("Zoom in(160,\"window 2\",ZoomIn)"),
    QStringLiteral("Zoom out(160,\"window 0.5\",ZoomOut)"),
    QStringLiteral("Redraw(160,\"window;\",ZoomRedraw)"),
};
// The marker takes the prefix of the window kind: arg("Brd.") gives the menu name
// "Brd.CommandPopup.Window". The space before it is the one that MenuName() adds.
const QString ZoomSelect = QStringLiteral("Zoom select(160,\"window\",ZoomSelect %1CommandPopup.Window)");
// These two are expected on boards and packages, but not on schematics, symbols or device sets.
const QStringList FlipAndSingleLayer = {
    QStringLiteral("Flip Board(1,\"window flip\",ZoomFlip)"),
    QStringLiteral("Single Layer Mode(2,\"set single_layer_mode toggle\",SingleLayerOn)"),
};
const QStringList UndoStopGo = {
    QStringLiteral("|"),
    QStringLiteral("Undo(151,\"Undo\",Undo)"),
    QStringLiteral("Redo(119,\"Redo\",Redo)"),
    QStringLiteral("|"),
    QStringLiteral("Stop(9,slot,Stop)"),
    QStringLiteral("GO(20,\";\",Go)"),
};
const QStringList VariantsAndHelp = {
    QStringLiteral("|"),
    QStringLiteral("<variants>"),
    QStringLiteral("|"),
    QStringLiteral("Help(65,\"Help\",Help)"),
};
const QStringList LibraryObjects = {
    QStringLiteral("Table of contents(91,\"edit ;\",LbrOpen)"),
    QStringLiteral("Device(53,\"edit *.dev\",WindowDevice Lbr.CommandPopup.EditDev)"),
    QStringLiteral("Footprint(53,\"edit *.fpt\",WindowPackage Lbr.CommandPopup.EditPac)"),
    QStringLiteral("Symbol(53,\"edit *.sym\",WindowSymbol Lbr.CommandPopup.EditSym)"),
};
const QStringList LibraryEnd = {QStringLiteral("|"), QStringLiteral("Help(65,\"Help\",Help)")};

// Hosted and normal boards differ only at the front: Open and Save drop out, while Print and all
// that follows stay the same.
QStringList BoardItems(bool hosted)
{
  QStringList items;
  if (!hosted)
    items << QStringLiteral("Open(53,\"edit\",FileOpen recent.brd)") << FileButtons;
  else
    items << FileButtons.last();
  items << QStringLiteral("|") << QStringLiteral("Switch to schematic(53,\"edit .sch\",WindowSchematic)")
        << QStringLiteral("|") << QStringLiteral("CAM Processor(8,slot,Cam)")
        << QStringLiteral("Generate CAM data(8,slot,Factory)") << QStringLiteral("|")
        << QStringLiteral("Open library manager(154,\"Use\",Use)") << Tools << ZoomSelect.arg(QStringLiteral("Brd."))
        << FlipAndSingleLayer << UndoStopGo << VariantsAndHelp;
  return items;
}

}  // namespace

class ActionBar : public testing::Test {
protected:
  // The icons are loaded before a test builds its windows, as the items are compared by icon key.
  // A fatal failure here makes the framework skip the test body.
  void SetUp() override { ASSERT_TRUE(LoadIconSet()); }
};

TEST_F(ActionBar, ItemsOfEachDrawingTypeInTheirOrder)
{
  tBoardWindow board;
  tSchematicWindow schematic;
  tLibraryWindow library;
  QStringList schematicItems;
  schematicItems << QStringLiteral("Open(53,\"edit\",FileOpen recent.sch)") << FileButtons << QStringLiteral("|")
                 << QStringLiteral("Generate/switch to board(53,\"edit .brd\",WindowBoard)") << QStringLiteral("<sheets>")
                 << QStringLiteral("|") << QStringLiteral("Open library manager(154,\"Use\",Use)") << Tools
                 << ZoomSelect.arg(QStringLiteral("Sch.")) << UndoStopGo << VariantsAndHelp;
  QStringList libraryItems;
  libraryItems << QStringLiteral("Open(91,\"open\",FileOpen recent.lbr)") << FileButtons << QStringLiteral("|")
               << LibraryObjects << Tools << ZoomSelect.arg(QStringLiteral("Lbr.")) << UndoStopGo << LibraryEnd;
  // Same as the library list but for the two view buttons, which stand between the zoom buttons
  // and the undo group.
  QStringList packageItems;
  packageItems << QStringLiteral("Open(91,\"open\",FileOpen recent.lbr)") << FileButtons << QStringLiteral("|")
               << LibraryObjects << Tools << ZoomSelect.arg(QStringLiteral("Lbr.")) << FlipAndSingleLayer
               << UndoStopGo << LibraryEnd;

  struct tCase {
    const char* name;
    cEditorWindow* window;
    int type;  // 0: as built
    QStringList items;
  };
  // The order counts, since four cases share one library window. The first reads the bar as it was
  // built; the package then has to gain the flip and single layer buttons, and the symbol after it
  // has to lose them again.
  const tCase cases[] = {
      {"board", board.window.get(), 0, BoardItems(false)},
      {"schematic", schematic.window.get(), 0, schematicItems},
      {"library", library.window.get(), 0, libraryItems},
      {"package", library.window.get(), 16, packageItems},
      {"symbol", library.window.get(), 8, libraryItems},
      {"device set", library.window.get(), 32, libraryItems},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The test sends the signal itself and opens no object, so only the bar's reaction to the type
    // number is checked here.
    if (c.type)
      emit c.window->DrawingTypeChanged(c.type);
    const cActionBar& bar = *c.window->GetActionBar();
    EXPECT_EQ(bar.objectName(), QStringLiteral("ActionBar"));
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Actions"));
    EXPECT_EQ(bar.GetSettingsName(), c.window->GetSettingsPrefix() + QStringLiteral("ToolBar.Action"));
    EXPECT_EQ(Items(bar), c.items);
  }
}

TEST_F(ActionBar, HostedModeHasNeitherOpenNorSave)
{
  int argc = 1;
  // argv needs writable characters, hence an array and not a pointer to the literal. Both it and
  // argc are declared before the application and so outlive it.
  char program[16] = "host";
  char* argv[2] = {program, nullptr};
  // The hosted mode has to be in force before the board window is built, because the bar gets its
  // first items then. Being declared later, the window is also destroyed before the application.
  auto app = std::make_unique<Application::cKelvoApp>(argc, argv, Application::amHosted);
  ASSERT_TRUE(Application::IsHostedMode());
  tBoardWindow board;
  EXPECT_EQ(Items(*board->GetActionBar()), BoardItems(true));
}

TEST_F(ActionBar, TipsAndCheckability)
{
  tBoardWindow board;
  const cActionBar& bar = *board->GetActionBar();
  struct tCase {
    const char* label;
    const char* statusTip;  // null: the command's description
    int code;
    bool checkable;
  };
  const tCase cases[] = {
      {"Open", "Open a file", cmdEdit, true},
      {"Save", nullptr, cmdWrite, true},
      {"Switch to schematic", "Switch to schematic", cmdEdit, true},
      {"CAM Processor", "Start CAM Processor", 8, false},
      {"Generate CAM data", "Generate CAM data", 8, false},
      {"Zoom in", "Zoom in", cmdWindow, true},
      {"Stop", "Stop command", 9, false},
      {"GO", nullptr, evEndOfCommand, true},
      {"Help", nullptr, cmdHelp, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    cCommandButton* button = Button(bar, QLatin1String(c.label));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), QLatin1String(c.label));
    // A null statusTip in the table means that the bar gives no tip of its own, so Save, GO and
    // Help are compared with the description of their command code.
    const QString tip = c.statusTip ? QLatin1String(c.statusTip) : GetCommandDescription(c.code);
    // Without this check, two empty texts would compare equal and a button with no tip at all
    // would pass.
    EXPECT_FALSE(tip.isEmpty());
    EXPECT_EQ(button->statusTip(), tip);
    // Among these cases, the buttons that send a command text can be checked, and those that call
    // a slot (codes 8 and 9) cannot.
    EXPECT_EQ(button->isCheckable(), c.checkable);
  }
}

TEST_F(ActionBar, ClicksSendTheirTextsOrCallTheWindowsSlots)
{
  tBoardWindow board;
  tLibraryWindow library;
  struct tCase {
    const char* name;
    cEditorWindow* window;
    const char* label;
    QStringList queued;
  };
  // The queued line starts with a capital although the button's text does not: "window 2" arrives
  // as "Window 2". An empty list stands for a button that calls a slot; the counters after the
  // loop show that it did.
  const tCase cases[] = {
      {"board", board.window.get(), "GO", {QStringLiteral(";")}},
      {"board", board.window.get(), "Save", {QStringLiteral("Write")}},
      {"board", board.window.get(), "Zoom in", {QStringLiteral("Window 2")}},
      {"board", board.window.get(), "Single Layer Mode", {QStringLiteral("Set single_layer_mode toggle")}},
      {"board", board.window.get(), "Open", {QStringLiteral("Edit")}},
      {"library", library.window.get(), "Open", {QStringLiteral("Open")}},
      {"library", library.window.get(), "Device", {QStringLiteral("Edit *.dev")}},
      {"board", board.window.get(), "CAM Processor", {}},
      {"board", board.window.get(), "Generate CAM data", {}},
  };
  // GO starts disabled: the window has nothing to confirm yet.
  emit board->EnableButton(evEndOfCommand, true);
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.label);
    cCommandButton* button = Button(*c.window->GetActionBar(), QLatin1String(c.label));
    ASSERT_TRUE(button);
    // click() does nothing on a disabled button, which would show here as an empty queue.
    button->click();
    // Several cases click in the same board window, and each expects its own line alone, so lines
    // from earlier clicks must be gone by now.
    EXPECT_EQ(TakeQueuedLines(*c.window), c.queued);
  }
  // Both CAM buttons carry code 8, so separate counters are needed to show that each one reached
  // its own slot, and just once.
  EXPECT_EQ(board->camCalls, 1);
  EXPECT_EQ(board->directCamCalls, 1);
}

TEST_F(ActionBar, StopEndsTheRunningCommand)
{
  tBoardWindow board;
  board->slotCommand(QStringLiteral("move"));
  board->ProcessEvents();
  // The command must really be running first; otherwise the check after Stop would pass without
  // Stop having done anything.
  ASSERT_NE(board->GetCurrentCommand(), nullptr);
  ASSERT_EQ(board->GetCurrentCommand()->GetCode(), int(cmdMove));
  // Stop is switched on by hand, as a click on a disabled button has no effect.
  emit board->EnableButton(Events(ActionStop), true);
  Button(*board->GetActionBar(), QStringLiteral("Stop"))->click();
  const cCommand* after = board->GetCurrentCommand();
  // Either outcome will do: no current command, or another one that has taken the place of MOVE.
  EXPECT_TRUE(!after || after->GetCode() != int(cmdMove));
  // Stop works through its slot, so it must not leave a command line in the queue.
  EXPECT_TRUE(TakeQueuedLines(*board.window).isEmpty());
}

TEST_F(ActionBar, EnablingFollowsTheWindowAndDisablingUnchecks)
{
  tBoardWindow board;
  const cActionBar& bar = *board->GetActionBar();
  cCommandButton* undo = Button(bar, QStringLiteral("Undo"));
  cCommandButton* go = Button(bar, QStringLiteral("GO"));
  ASSERT_TRUE(undo && go);
  EXPECT_FALSE(go->isEnabled()) << "the window disables GO when it is built";
  EXPECT_FALSE(undo->isEnabled()) << "nothing to undo in a new drawing";

  // Undo has to be enabled to take the click, and checked before it is disabled. If it had never
  // been checked, the last expectation would hold without showing that disabling unchecks.
  emit board->EnableButton(cmdUndo, true);
  undo->click();
  TakeQueuedLines(*board.window);
  ASSERT_TRUE(undo->isChecked());
  emit board->EnableButton(cmdUndo, false);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(undo->isChecked());

  emit board->EnableButton(evEndOfCommand, true);
  EXPECT_TRUE(go->isEnabled());
  // A running command reaches the bar through the window.
  emit board->EnableButton(cmdWindow, false);
  // The one signal above must switch off all five buttons, because they share a command code and
  // differ only in their text.
  for (const char* zoom : {"Zoom to fit", "Zoom in", "Zoom out", "Redraw", "Zoom select"})
    EXPECT_FALSE(Button(bar, QLatin1String(zoom))->isEnabled()) << zoom;
}

TEST_F(ActionBar, UpdateReleasesOtherButtonsAndShowsTheCanvasState)
{
  tBoardWindow board;
  const cActionBar& bar = *board->GetActionBar();
  cCommandButton* zoomIn = Button(bar, QStringLiteral("Zoom in"));
  cCommandButton* help = Button(bar, QStringLiteral("Help"));
  cCommandButton* flip = Button(bar, QStringLiteral("Flip Board"));
  cCommandButton* single = Button(bar, QStringLiteral("Single Layer Mode"));
  ASSERT_TRUE(zoomIn && help && flip && single);

  zoomIn->click();
  TakeQueuedLines(*board.window);
  emit board->CommandChanged(cmdWindow);
  EXPECT_TRUE(zoomIn->isChecked()) << "its own command keeps it pressed";
  emit board->CommandChanged(cmdHelp);
  EXPECT_FALSE(zoomIn->isChecked());
  EXPECT_FALSE(help->isChecked()) << "the bar never presses the new command's button";

  // Flip Board shows the mirroring of the display device, Single Layer Mode a setting of the
  // drawing. Both are changed directly here, and the CommandChanged that follows gives the bar the
  // occasion to take them over.
  cDisplayDevice* device = board->GetDrawWindow()->GetDisplayDevice();
  board->GetDrawing()->GetSettings().SetSingleLayerMode(true);
  device->SetMirrored(true);
  emit board->CommandChanged(evEndOfCommand);
  EXPECT_TRUE(flip->isChecked());
  EXPECT_TRUE(single->isChecked());

  // While a script runs, nothing follows.
  QTemporaryFile script;
  ASSERT_TRUE(script.open());
  // The reader opens the file by its name, so the text is flushed to disk before that.
  script.write("window;\n");
  script.flush();
  zoomIn->click();
  TakeQueuedLines(*board.window);
  {
    // The script counts as running while this reader is open, and leaving the block destroys the
    // reader. The same HELP change that has no effect inside the block releases the buttons after
    // it.
    cScriptReader reader(script.fileName());
    ASSERT_TRUE(reader.Open());
    ASSERT_TRUE(IsScriptRunning());
    device->SetMirrored(false);
    emit board->CommandChanged(cmdHelp);
    EXPECT_TRUE(zoomIn->isChecked());
    EXPECT_TRUE(flip->isChecked());
  }
  // Mirroring was already switched off during the script, so the next command change has to catch
  // up on that as well as on this setting and on the pressed zoom button.
  board->GetDrawing()->GetSettings().SetSingleLayerMode(false);
  emit board->CommandChanged(cmdHelp);
  EXPECT_FALSE(zoomIn->isChecked());
  EXPECT_FALSE(flip->isChecked());
  EXPECT_FALSE(single->isChecked());
}

TEST_F(ActionBar, OnlyANewDrawingTypeRebuilds)
{
  tLibraryWindow library;
  cActionBar& bar = *library->GetActionBar();
  emit library->DrawingTypeChanged(8);
  ASSERT_EQ(bar.GetDrawingType(), 8);
  // A QPointer turns null when its object is deleted. That shows whether the bar kept its buttons
  // or built new ones, which equal labels could not tell.
  QList<QPointer<cCommandButton>> before;
  for (cCommandButton* button : bar.GetButtons())
    before << button;
  ASSERT_FALSE(before.isEmpty());

  emit library->DrawingTypeChanged(8);
  for (const QPointer<cCommandButton>& button : before)
    EXPECT_FALSE(button.isNull()) << "another symbol keeps the buttons";

  emit library->DrawingTypeChanged(16);
  EXPECT_EQ(bar.GetDrawingType(), 16);
  // No events are processed since the signal, so the old buttons must be gone when it returns;
  // ones left to deleteLater() would still be found here.
  for (const QPointer<cCommandButton>& button : before)
    EXPECT_TRUE(button.isNull()) << "a package rebuilds the bar";
  // The rebuilt bar is connected to the window once more, and once only.
  cCommandButton* undo = Button(bar, QStringLiteral("Undo"));
  // The button is looked up after the rebuild because the earlier ones no longer exist. The bar
  // itself is still the same object, so the reference to it stays good.
  ASSERT_TRUE(undo);
  emit library->EnableButton(cmdUndo, true);
  EXPECT_TRUE(undo->isEnabled());
  emit library->EnableButton(cmdUndo, false);
  EXPECT_FALSE(undo->isEnabled());
}
