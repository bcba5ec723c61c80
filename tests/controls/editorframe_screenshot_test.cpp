// Pictures of the editor windows of every drawing type with their controls around the
// canvas, under the application's style sheet: the action bar, the command panel, the
// command line, the status bar with its indicators, and the banner.
#include "application_sheet.h"
#include "control_windows.h"
#include "controls/iconset.h"
#include "controls/uiresources.h"
#include "editor/editorwindowcore.h"
#include "editor/editorwindows.h"
#include "kelvorc.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_pin.h"
#include "model/o_symbol.h"
#include "model/o_wire.h"
#include "process_runner.h"
#include "qt_print.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "u_ctrl/actionbar.h"
#include "u_ctrl/bannernotification.h"
#include "u_ctrl/commandbuttonmenu.h"
#include "u_ctrl/commandline.h"
#include "u_ctrl/statusindicators.h"

#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QStatusBar>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

using namespace ControlWindows;

namespace {

// The rectangle of the child in the window's picture.
QRect InWindow(const QWidget* child, const QWidget* window)
{
  // The window must be an ancestor of the child, as mapTo() requires. The result is used directly
  // as pixel positions, so the picture has to have one pixel for each unit of the widget.
  return QRect(child->mapTo(window, QPoint(0, 0)), child->size());
}

// Every gap of the bar between two neighbouring buttons: the pixel halfway between
// them on the bar's middle line.
QList<QColor> GapColours(const QImage& picture, const cActionBar* bar, const QWidget* window)
{
  QList<QColor> colours;
  const QList<cCommandButton*> buttons = bar->GetButtons();
  for (int i = 0; i + 1 < buttons.size(); ++i) {
    const QRect left = InWindow(buttons.at(i), window);
    const QRect right = InWindow(buttons.at(i + 1), window);
    // QRect::right() is the last column inside, so buttons that touch differ by 1. With 39 and 42
    // the free columns are 40 and 41, and the difference of 3 still counts as a gap; above 4
    // something else stands between them.
    if (right.left() < left.right() || right.left() - left.right() > 4)
      continue;  // a separator or selector lies between them
    const QRect barRect = InWindow(bar, window);
    // Rounded up, the middle of 39 and 42 is (39 + 42 + 1) / 2 = 41, a column that belongs to
    // neither button.
    colours << picture.pixelColor((left.right() + right.left() + 1) / 2, barRect.top() + 1);
  }
  return colours;
}

// Takes the picture at a fixed size and checks both the widgets and the pixels they left in it. An
// ASSERT that fails here ends this function only; the calling test goes on.
void Check(cEditorWindow* window, const QString& name)
{
  window->resize(1200, 640);
  const QImage picture = SaveScreenshot(window, QStringLiteral("editorframe_") + name);
  ASSERT_FALSE(picture.isNull());
  const cActionBar* bar = window->GetActionBar();
  for (const QWidget* part : std::initializer_list<const QWidget*>{
           bar, window->GetCommandButtonMenu(), window->GetCommandLineBar(), window->GetModifiedIndicator()}) {
    SCOPED_TRACE(part->metaObject()->className());
    // isVisibleTo() asks whether the part would be visible if the window were, so it holds for a
    // window that is not on the screen too.
    EXPECT_TRUE(part->isVisibleTo(window));
    const QRect rect = InWindow(part, window);
    EXPECT_FALSE(rect.isEmpty());
    EXPECT_TRUE(picture.rect().contains(rect));
  }
  EXPECT_GE(bar->height(), 32);
  const QList<QColor> gaps = GapColours(picture, bar, window);
  // Without a minimum the colour loop below would pass on a bar where no gap was found.
  EXPECT_GE(gaps.size(), 3);
  for (const QColor& colour : gaps)
    EXPECT_EQ(colour.name(), QStringLiteral("#d9d9d9"));
  // Nothing in the bar is darker than the icons' darkest grey: the menu parts of the
  // buttons are no black blocks.
  const QRect barRect = InWindow(bar, window);
  int black = 0;
  for (int y = barRect.top(); y <= barRect.bottom(); ++y)
    for (int x = barRect.left(); x <= barRect.right(); ++x) {
      const QColor colour = picture.pixelColor(x, y);
      // All three channels must be below 0x28, that is 40: (39, 39, 39) counts as black, while a
      // dark but clear blue such as (0, 0, 60) does not.
      if (colour.red() < 0x28 && colour.green() < 0x28 && colour.blue() < 0x28)
        ++black;
    }
  EXPECT_EQ(black, 0);
  const QWidget* lastButton = bar->GetButtons().last();
  EXPECT_TRUE(picture.rect().contains(InWindow(lastButton, window))) << "Help is not cut off";
}

class EditorFrame : public testing::Test {
protected:
  // The icons are loaded before the test body creates a window. The style sheet and the icon size
  // are members, so they are in force even earlier and last until the windows of the body are
  // gone.
  void SetUp() override { ASSERT_TRUE(LoadIconSet()); }
  tApplicationSheet sheet;
  cScopedSetting iconSize{"Interface.IconSize", "20"};
};

}  // namespace

TEST_F(EditorFrame, BoardAndSchematicWindows)
{
  {
    // The block ends the board window, and with it its layout keys, before the schematic window is
    // created.
    tBoardWindow board;
    auto* wire = new oWire(board->GetDrawing()->GetBoard());
    wire->Set(0, 0, 2540000, 1270000, 254000, 1, 0);
    board->GetDrawing()->GetBoard()->Insert(wire);
    // The wire went straight into the board and not through a command, so the indicator is set by
    // hand for the picture.
    board->GetModifiedIndicator()->SetState(true);
    board->AnnotationStateChanged(1);
    Check(board.window.get(), QStringLiteral("board"));
    SaveScreenshot(board->GetActionBar(), QStringLiteral("editorframe_board_actionbar"));
    const QImage status = SaveScreenshot(board->statusBar(), QStringLiteral("editorframe_board_statusbar"));
    EXPECT_FALSE(status.isNull());
  }
  tSchematicWindow schematic;
  schematic->AnnotationStateChanged(3);
  Check(schematic.window.get(), QStringLiteral("schematic"));
  SaveScreenshot(schematic->GetActionBar(), QStringLiteral("editorframe_schematic_actionbar"));
  cBannerNotification* banner = schematic->GetCore()->GetBanner();
  ASSERT_TRUE(banner);
  banner->SetMessage(QStringLiteral("A newer version of this library is available. <a href=\"update\">Update</a>"),
                     true);
  banner->resize(900, 30);
  const QImage picture = SaveScreenshot(banner, QStringLiteral("editorframe_banner"));
  ASSERT_FALSE(picture.isNull());
  // The light blue strip behind the message.
  const QColor middle = picture.pixelColor(5, picture.height() / 2);
  // In a grey strip both channels would be equal; more blue than red shows the tint without fixing
  // the exact shade.
  EXPECT_GT(middle.blue(), middle.red());
}

TEST_F(EditorFrame, LibraryWindowForEachObject)
{
  struct tCase {
    const char* name;
    int type;
    // Creates the object to edit inside the given library and returns it. It is empty for the
    // library itself, where the window stays as it opens.
    std::function<oAny*(oLibrary*)> make;
  };
  const tCase cases[] = {
      {"library", 4, nullptr},
      {"symbol", 8,
       [](oLibrary* library) -> oAny* {
         auto* symbol = new oSymbol(library);
         symbol->SetName(QStringLiteral("R"));
         library->Insert(symbol);
         auto* pin = new oPin(symbol);
         pin->Set(0, 0, pdPas, plShort, cRotation(), pfNone, pvBoth, 0, QStringLiteral("1"));
         symbol->Insert(pin);
         return symbol;
       }},
      {"package", 16,
       [](oLibrary* library) -> oAny* {
         auto* package = new oPackage(library);
         package->SetName(QStringLiteral("0805"));
         library->Insert(package);
         auto* pad = new oPad(package);
         pad->Set(0, 0, 0, 800000, 1, cRotation(), QStringLiteral("1"), true, true, false);
         package->Insert(pad);
         return package;
       }},
      {"deviceset", 32,
       [](oLibrary* library) -> oAny* {
         auto* symbol = new oSymbol(library);
         symbol->SetName(QStringLiteral("C"));
         // The symbol joins the library before the device set, as the gate below refers to it.
         library->Insert(symbol);
         auto* set = new oDeviceSet(library);
         set->SetName(QStringLiteral("C"));
         auto* gate = new oGate(set);
         gate->SetName(QStringLiteral("G1"));
         gate->SetSymbol(symbol);
         set->Insert(gate);
         library->Insert(set);
         return set;
       }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a window of its own, so no object or bar state carries over from the one
    // before.
    tLibraryWindow library;
    if (c.make) {
      oDrawing* drawing = library->GetDrawing();
      // The object is made current before the signal is emitted, so that whatever reacts to the
      // new type already finds the matching object.
      drawing->SetCurrentObject(c.make(drawing->GetLibrary()));
      emit library->DrawingTypeChanged(c.type);
    }
    // If the bar had not followed the type, the picture would show the wrong controls, so the test
    // stops before taking it.
    ASSERT_EQ(library->GetActionBar()->GetDrawingType(), c.type);
    Check(library.window.get(), QLatin1String(c.name));
  }
}

