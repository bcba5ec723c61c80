/*
 * Panels of command buttons are built for the different drawing types, and their rows, looks and
 * reactions are compared with what is expected. Layout() turns a panel into one line of text, so a
 * whole panel can be checked with a single comparison. tPanelWindow puts a panel into a real
 * editor window: a test emits the window's signals or clicks a button, then reads the button
 * states and the lines that reached the window's command queue. Popup entries live in the shared
 * store KelvoRc, so they have to be written before the window is built. The last test puts single
 * buttons on a plain tool bar and clicks them.
 */
#include "u_ctrl/commandbuttonmenu.h"

#include "commands/commands.h"
#include "commands/scriptreader.h"
#include "controls/iconset.h"
#include "editor/editorwindow.h"
#include "kelvorc.h"
#include "popup_keys.h"
#include "process_runner.h"
#include "queued_text.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "u_ctrl/toolbar.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QHBoxLayout>
#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The panel as text: each row in brackets with its buttons' texts, "|" a separator.
QString Layout(const cCommandButtonMenu& panel)
{
  // The panel's actions are walked in order, and the widget behind an action is one row. A row
  // holding Move and Mirror becomes "[Move, Mirror]", and a separator after it gives "[Move,
  // Mirror] |".
  QStringList items;
  for (QAction* action : panel.actions()) {
    if (action->isSeparator()) {
      items << QStringLiteral("|");
      continue;
    }
    // A missing row widget or layout gives "[]", which shows up as a difference in the comparison
    // instead of ending in a null access. Children that are not command buttons are passed over.
    QWidget* row = panel.widgetForAction(action);
    QStringList texts;
    if (row && row->layout())
      for (int i = 0; i < row->layout()->count(); ++i)
        if (auto* button = qobject_cast<cCommandButton*>(row->layout()->itemAt(i)->widget()))
          texts << button->text();
    items << QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
  }
  return items.join(QLatin1Char(' '));
}

// Returns the first button with this code. ADD_FAILURE marks the test as failed but does not leave
// it, so the caller goes on with a null pointer.
cCommandButton* ButtonOf(const cCommandButtonMenu& panel, int code)
{
  for (cCommandButton* button : panel.GetButtons())
    if (button->GetCode() == code)
      return button;
  ADD_FAILURE() << "no button of code " << code;
  return nullptr;
}

// A window built on a store of popup entries that the test wrote.
struct tPanelWindow {
  // The list is flat: key, value, key, value. The condition i + 1 < size drops a last key that has
  // no value. The store is filled before the window is made because the window's popups load their
  // entries from it. Clearing the queue afterwards keeps start-up commands out of what Queued()
  // returns.
  explicit tPanelWindow(int kind, const QStringList& stored = {})
  {
    for (int i = 0; i + 1 < stored.size(); i += 2)
      KelvoRc.Set(stored.at(i), stored.at(i + 1));
    window = std::make_unique<cEditorWindow>(kind);
    ClearCommandQueue(window->GetQueue());
  }
  cCommandButtonMenu& panel() const { return *window->GetCommandButtonMenu(); }
  cCommandButton* button(int code) const { return ButtonOf(panel(), code); }
  QStringList Queued() { return TakeQueuedLines(*window); }

  // Declared before the window, so it exists before the constructor body writes to the store, and
  // it is destroyed after the window.
  cScopedPopupKeys keys;
  std::unique_ptr<cEditorWindow> window;
};

// Used twice: as the expected layout of type 1, and to prove that a rebuilt panel is back in its
// first state. The literals join into one text, so a part that another follows ends in a blank,
// matching the single blank Layout() puts between items.
const char* const BoardPanel =
    "[Info, Show] [Group] | [Move, Mirror] [Rotate, Align] | [Copy, Paste] [Delete, Change] | "
    "[Route Airwire, Ripup] [Fanout, Autorouter] [Via, Hole] [Polygon, Text] [Ratsnest, Signal] [Split, Miter] "
    "[Slice, Meander] | [Add a Design Block, Add Part] | [Name, Value] [Reposition Attributes, Replace] "
    "[Edit3d, Attribute] [Paintroller, Pattern] [Lock, Pinswap] [Optimize] | [Line, Arc] [Circle, Rect] [Spline] | "
    "[Mark, Dimension] [ERC, DRC] [Errors]";

}  // namespace

TEST(CommandButtonMenu, RowsAndSeparatorsOfEachDrawingType)
{
  struct Case {
    int type;
    const char* classic;
    const char* layout;
  };
  // The classic setting changes how the buttons pair up. With "0" the four edit buttons fill two
  // rows, [Copy, Paste] [Delete, Change]. With "1" Cut comes in front, the other four move along
  // by one, and Change is left alone in a third row. Type 4 has none of these buttons, so both
  // settings give the same panel.
  const Case cases[] = {
      {1, "0", BoardPanel},
      {1, "1",
       "[Info, Show] [Group] | [Move, Mirror] [Rotate, Align] | [Cut, Copy] [Paste, Delete] [Change] | "
       "[Route Airwire, Ripup] [Fanout, Autorouter] [Via, Hole] [Polygon, Text] [Ratsnest, Signal] [Split, Miter] "
       "[Slice, Meander] | [Add a Design Block, Add Part] | [Name, Value] [Reposition Attributes, Replace] "
       "[Edit3d, Attribute] [Paintroller, Pattern] [Lock, Pinswap] [Optimize] | [Line, Arc] [Circle, Rect] "
       "[Spline] | [Mark, Dimension] [ERC, DRC] [Errors]"},
      {2, "0",
       "[Info, Show] [Group] | [Move, Mirror] [Rotate] | [Copy, Paste] [Delete, Change] | "
       "[Add a Design Block, Add Part] [Module, Port] | [Net, Bus] [Junction, Label] | [Name, Value] "
       "[Reposition Attributes, Replace] [Edit3d, Attribute] [Split, Miter] [Slice] [Paintroller, Pattern] "
       "[Pinswap, Gateswap] [Optimize, Invoke] | [Line, Text] [Arc, Polygon] [Circle, Rect] | [Mark, Dimension] "
       "[ERC, Errors]"},
      {4, "0", "[Edit]"},
      {4, "1", "[Edit]"},
      {8, "0",
       "[Info, Show] [Group] | [Move, Mirror] [Rotate] | [Copy, Paste] [Delete, Change] | [Pin] | [Line, Text] | "
       "[Split, Miter] [Paintroller, Pattern] [Optimize, Name] | [Arc, Polygon] [Circle, Rect] | [Mark, Dimension]"},
      {16, "0",
       "[Info, Show] [Group] | [Move, Mirror] [Rotate] | [Copy, Paste] [Delete, Change] | [Pad, Smd] [Line, Text] "
       "[Hole] | [Split, Miter] [Paintroller, Pattern] [Lock, Optimize] [Name] | [Arc, Polygon] [Circle, Rect] | "
       "[Mark, Dimension]"},
      {32, "0",
       "[Info, Show] [Group] | [Move] | [Copy, Delete] [Change] | [Add Part] | [Attribute, Name] "
       "[Paintroller, Pattern] | [Add Model, Remove Model] | [Mark]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " classic " << c.classic);
    // The setting must be in place before the panel is built under it. Both objects last for one
    // pass of the loop, and the panel goes first.
    cScopedSetting classic("Cmd.Copy.ClassicKelvoMode", c.classic);
    const cCommandButtonMenu panel(QStringLiteral("Brd."), nullptr, c.type);
    EXPECT_EQ(Layout(panel), QLatin1String(c.layout));
  }
}

TEST(CommandButtonMenu, PanelsOfTheDrawingTypesAsPictures)
{
  // The pictures depend on the icons found next to the program, so the test stops here if they
  // cannot be loaded.
  ASSERT_TRUE(LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath()));
  cScopedSetting size("Interface.IconSize", "20");
  for (const int type : {1, 2, 4, 8, 16, 32}) {
    SCOPED_TRACE(type);
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    // Made without a parent, but addWidget() hands the panel to host, which deletes it at the end
    // of the pass.
    auto* panel = new cCommandButtonMenu(QStringLiteral("Brd."), nullptr, type);
    layout->addWidget(panel);
    // The stretch takes up spare width, so the panel is not pulled wider than it needs to be.
    layout->addStretch(1);
    // The whole panel, however tall: no extension button hides its last rows.
    host.resize(host.sizeHint());
    const QImage image = SaveScreenshot(&host, QStringLiteral("commandbuttonmenu_%1").arg(type));
    // Two buttons to a row: no row is wider than two buttons and the panel's margins.
    const int button = panel->GetButtons().first()->sizeHint().width();
    // The first button's width serves as the measure for the rows. If it asks for 26 pixels, a row
    // may ask for at most 2 * 26 + 4 = 56.
    for (cCommandButton* b : panel->GetButtons())
      EXPECT_LE(b->parentWidget()->sizeHint().width(), 2 * button + 4);
    EXPECT_GE(image.height(), panel->sizeHint().height());
    // This is the name Qt itself gives to the button that a QToolBar shows when its items do not
    // fit.
    EXPECT_FALSE(panel->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))->isVisible())
        << "every row is shown";
  }
}

TEST(CommandButtonMenu, ButtonsFollowTheWindowsCommands)
{
  tPanelWindow board(wkBoard);
  cCommandButton* move = board.button(cmdMove);
  cCommandButton* group = board.button(cmdGroup);
  cCommandButton* route = board.button(cmdRoute);
  ASSERT_TRUE(move && group && route);

  // Clicking twice does not toggle the button off.
  move->click();
  move->click();
  EXPECT_TRUE(move->isChecked());
  // The second click is sent as well, although the button was already checked.
  EXPECT_EQ(board.Queued(), (QStringList{"Move", "Move"}));

  // Emitting the signal by hand stands for the window starting a command. The check mark moves to
  // the button of that command without a click.
  emit board.window->CommandChanged(cmdGroup);
  EXPECT_FALSE(move->isChecked());
  EXPECT_TRUE(group->isChecked());

  // Greyed, the button keeps its check state.
  emit board.window->CommandChanged(cmdMove);
  emit board.window->EnableButton(cmdMove, false);
  EXPECT_FALSE(move->isEnabled());
  EXPECT_TRUE(move->isChecked());
  emit board.window->EnableButton(cmdMove, true);
  EXPECT_TRUE(move->isEnabled());

  // A routing command from the route popup makes the route button its own, until the
  // panel is built anew.
  EXPECT_EQ(route->menu(), board.window->GetCommandPopup(10));
  emit board.window->CommandChanged(cmdQroutesignal);
  EXPECT_EQ(route->GetCode(), int(cmdQroutesignal));
  EXPECT_EQ(route->GetCommandText(), QStringLiteral("Qroutesignal"));
  EXPECT_EQ(route->toolTip(), QStringLiteral("Quick Route Signal"));
  EXPECT_EQ(route->statusTip(), QStringLiteral("Quick Route Signal"));
  EXPECT_TRUE(route->isChecked());
  EXPECT_FALSE(move->isChecked());
  // The end of a command clears the check mark but leaves code and text alone, so the click below
  // sends Qroutesignal and not Route.
  emit board.window->CommandChanged(evEndOfCommand);
  EXPECT_FALSE(route->isChecked());
  EXPECT_EQ(route->GetCode(), int(cmdQroutesignal)) << "the button keeps the command";
  route->click();
  EXPECT_EQ(board.Queued(), QStringList{"Qroutesignal"});
  // The detour through type 16 is needed because asking for the type already on show rebuilds
  // nothing. The buttons are made anew here, so the pointers fetched at the start must not be used
  // any more.
  board.panel().ChangeDrawingType(16);
  board.panel().ChangeDrawingType(1);
  EXPECT_EQ(Layout(board.panel()), QLatin1String(BoardPanel)) << "rebuilt, ROUTE is back";

  // While a script runs, the buttons stay as they are.
  QTemporaryFile script;
  ASSERT_TRUE(script.open());
  script.write("grid mm;\n");
  // The reader opens the file by its name, so the buffered text has to be on disk first.
  script.flush();
  cCommandButton* rebuiltMove = board.button(cmdMove);
  emit board.window->CommandChanged(cmdMove);
  {
    // The script counts as running while this reader is open. The same signal is sent inside the
    // block and again after it, so the reader is what makes the difference.
    cScriptReader reader(script.fileName());
    ASSERT_TRUE(reader.Open());
    ASSERT_TRUE(IsScriptRunning());
    emit board.window->CommandChanged(cmdGroup);
    EXPECT_TRUE(rebuiltMove->isChecked());
    EXPECT_FALSE(board.button(cmdGroup)->isChecked());
  }
  emit board.window->CommandChanged(cmdGroup);
  EXPECT_FALSE(rebuiltMove->isChecked());
}

TEST(CommandButtonMenu, TheSameDrawingTypeAgainKeepsTheButtons)
{
  tPanelWindow schematic(wkSchematic);
  // A QPointer turns null when its object is deleted. A rebuilt panel would therefore show up as
  // null entries in this list, even if a new button landed at an old address.
  QList<QPointer<cCommandButton>> before;
  for (cCommandButton* button : schematic.panel().GetButtons())
    before << button;
  ASSERT_FALSE(before.isEmpty());
  // Type 2 is what the schematic panel already shows.
  emit schematic.window->DrawingTypeChanged(2);
  QList<QPointer<cCommandButton>> after;
  for (cCommandButton* button : schematic.panel().GetButtons())
    after << button;
  EXPECT_EQ(after, before);
  for (const QPointer<cCommandButton>& button : before)
    EXPECT_FALSE(button.isNull());
}

TEST(CommandButtonMenu, ANewStoreOffersTheDefaultBusesAgainAfterTheyWereDeleted)
{
  const QString bus = QStringLiteral("Sch.CommandPopup.Bus");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The window and its popup keys are built anew in each round. Round 0 ends with the buses
    // deleted, and round 1 must still find the three defaults.
    tPanelWindow schematic(wkSchematic);
    EXPECT_EQ(cScopedPopupKeys::Stored(bus), (QStringList{".1", ".2", ".3"}));
    EXPECT_EQ(KelvoRc.GetString(bus + QStringLiteral(".1")), QStringLiteral("CAN;CAN:CAN_H,CAN_L"));
    EXPECT_EQ(KelvoRc.GetString(bus + QStringLiteral(".2")), QStringLiteral("I2C;I2C:SCL,SDA"));
    EXPECT_EQ(KelvoRc.GetString(bus + QStringLiteral(".3")), QStringLiteral("SPI;SPI:CLK,CS,MISO,MOSI"));
    cMenuCommandPopup* popup = schematic.window->GetCommandPopup(9);
    EXPECT_EQ(schematic.button(cmdBus)->menu(), popup);
    EXPECT_EQ(popup->GetLabels(), (QStringList{"CAN", "I2C", "SPI", "Last"}));
    popup->Action(popup->actions().at(1));
    // The semicolon in a stored entry parts the label from the parameters. Action 1 is
    // "I2C;I2C:SCL,SDA", so the menu shows I2C and the queue gets the command name followed by
    // "I2C:SCL,SDA".
    EXPECT_EQ(schematic.Queued(), QStringList{"Bus I2C:SCL,SDA"});
    // The loop runs over "Last" too, a label without a stored key: there are four labels but three
    // keys.
    for (const QString& label : popup->GetLabels())
      popup->RemoveEntry(label);
    EXPECT_TRUE(cScopedPopupKeys::Stored(bus).isEmpty());
  }
}

TEST(CommandButtonMenu, StoredBusesComeBackAndBrokenOnesAreSkipped)
{
  // Entry 1 has a label and parameters, entry 2 is a bare label. Both appear in the popup ahead of
  // "Last".
  tPanelWindow schematic(wkSchematic, {"Sch.CommandPopup.Bus.1", "KX;KX:D[0..3]", "Sch.CommandPopup.Bus.2", "KY"});
  cMenuCommandPopup* popup = schematic.window->GetCommandPopup(9);
  EXPECT_EQ(popup->GetLabels(), (QStringList{"KX", "KY", "Last"})) << "what the popup itself loaded";
  EXPECT_EQ(popup->GetParameters(QStringLiteral("KX")), QStringLiteral("KX:D[0..3]"));
  // The defaults would take the keys .1 to .3, and .1 and .2 are in use here, so a key .3 would
  // give away that defaults had been added.
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Sch.CommandPopup.Bus.3"))) << "no defaults over stored buses";
}

TEST(CommandButton, TheTwoFormsAndTheirDefaults)
{
  tPanelWindow board(wkBoard);
  cToolBar bar(QStringLiteral("Test"), QStringLiteral("Brd.ToolBar.Test"), board.window.get());
  QAction receiver(nullptr);
  int called = 0;
  QObject::connect(&receiver, &QAction::triggered, [&called] { ++called; });
  struct Case {
    const char* name;
    // The button is made when its case runs, not when the table is built. That way it is the
    // newest action on the bar when the loop looks at the last one.
    std::function<cCommandButton*()> make;
    const char* text;
    const char* toolTip;
    const char* statusTip;
    bool checkable;
    QStringList queued;  // after a click
    int calls;
  };
  const Case cases[] = {
      {"defaults of a command",
       [&bar] { return AddCommandButton(&bar, QIcon(), cmdMove, QString(), QString(), QString()); }, "Move", "Move",
       "Move an object", true, {"Move"}, 0},
      {"a text of its own",
       [&bar] {
         // The last argument is what a click sends. Its first word goes out in the spelling of the
         // command name, so "paste dbl *" is queued as "Paste dbl *".
         return AddCommandButton(&bar, QIcon(), cmdPaste, QStringLiteral("Add a Design Block"),
                                 QStringLiteral("Add a Design Block"), QStringLiteral("paste dbl *"));
       },
       "Add a Design Block", "Add a Design Block", "Add a Design Block", true, {"Paste dbl *"}, 0},
      {"a slot",
       [&bar, &receiver] {
         // With a receiver the click calls the slot and queues nothing, and the button cannot be
         // checked. The tool tip falls back to the text, "CAM".
         return AddSlotButton(&bar, QIcon(), 8, QStringLiteral("CAM"), QStringLiteral("Generate"), &receiver,
                              SLOT(trigger()));
       },
       "CAM", "CAM", "Generate", false, {}, 1},
      // Without a slot it is a command button whose text is empty: an empty line.
      {"no slot given",
       [&bar] { return AddSlotButton(&bar, QIcon(), 2, QString(), QString(), nullptr, nullptr); }, "", "", "", true,
       {""}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    called = 0;
    cCommandButton* button = c.make();
    ASSERT_NE(button, nullptr);
    EXPECT_NE(bar.widgetForAction(bar.actions().last()), nullptr);
    EXPECT_EQ(bar.widgetForAction(bar.actions().last()), button) << "added to the tool bar";
    EXPECT_EQ(button->text(), QLatin1String(c.text));
    EXPECT_EQ(button->toolTip(), QLatin1String(c.toolTip));
    EXPECT_EQ(button->statusTip(), QLatin1String(c.statusTip));
    EXPECT_EQ(button->isCheckable(), c.checkable);
    button->click();
    // One click checks a checkable button and leaves another kind unchecked, so the same flag is
    // the expected value in both cases.
    EXPECT_EQ(button->isChecked(), c.checkable);
    EXPECT_EQ(board.Queued(), c.queued);
    EXPECT_EQ(called, c.calls);
  }
}
