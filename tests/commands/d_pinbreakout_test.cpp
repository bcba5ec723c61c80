// PINBREAKOUT in a schematic window: a named gate with a format number, a clicked gate
// with the pin chooser, the formats, selected gates, pins that have nets or cannot get
// a stub, the refusal, the duplicate-name warning, the dialog, and a run through
// kelvo -C.
#include "commands/d_pinbreakout.h"

#include "model/o_pin.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "headless_run.h"
#include "pinbreakout_window.h"
#include "popup_answer.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace PinBreakoutTest {

namespace {

// The window's messages are compared with this text as a whole, so the space before the first line
// break and the two spaces before the question belong to it.
const char* const Duplicates = "The breakout operation will create duplicate names for the following nets: \n%1\n\n"
                               "Nets with the same names will automatically be connected.  Continue?";

// Puts the names, already joined with a comma and a space, in the place of %1.
QString DuplicateWarning(const char* names)
{
  return QString::fromLatin1(Duplicates).arg(QString::fromLatin1(names));
}

// Returns the first column of the tree's top-level rows in the order shown. A dialog without such
// a tree gives an empty list, so the comparison in the test fails instead of the helper crashing.
QStringList Items(const QWidget* dialog, const char* name)
{
  const auto* tree = dialog->findChild<QTreeWidget*>(QString::fromLatin1(name));
  QStringList items;
  for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
    items << tree->topLevelItem(i)->text(0);
  return items;
}

// Makes the selection exactly the named rows. The old selection is cleared first, so an empty list
// leaves nothing selected, and a name that is not in the tree has no effect.
void Choose(QWidget* dialog, const char* list, const QStringList& names)
{
  auto* tree = dialog->findChild<QTreeWidget*>(QString::fromLatin1(list));
  tree->clearSelection();
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (names.contains(tree->topLevelItem(i)->text(0)))
      tree->topLevelItem(i)->setSelected(true);
}

// The pin-name stubs of U1's gate A, four steps long.
const QStringList GateAPinNames{"CLK: (-3 1)-(-7 1) R0 (-6 1) align 0", "Q: (3 1)-(7 1) R0 (6 1) align 2",
                                "VCC: (0 3)-(0 7) R90 (0 6) align 2", "GND: (0 -3)-(0 -7) R90 (0 -6) align 0"};

} // namespace

// A stub is as long as the widest label in whole steps, rounded up, plus one. CLK is between two
// and three steps wide, giving 3 + 1 = 4, so its wire runs from -3 to -7. The label starts one
// step inside the outer end, at -6. Format 4 draws no labels but keeps the length of format 3.
TEST(PinBreakoutCommand, ANamedGateWithAFormatNumberIsBrokenOutWithoutADialog)
{
  struct Row {
    const char* number;
    QStringList nets;
  };
  const Row rows[] = {
    // The widest pin name is more than two steps wide.
    {"2", GateAPinNames},
    // As long as for N$100; the NET command names the nets.
    {"3",
     {"N$1: (-3 1)-(-8 1) R0 (-7 1) align 0", "N$2: (3 1)-(8 1) R0 (7 1) align 2",
      "N$3: (0 3)-(0 8) R90 (0 7) align 2", "N$4: (0 -3)-(0 -8) R90 (0 -7) align 0"}},
    {"4", {"N$1: (-3 1)-(-8 1)", "N$2: (3 1)-(8 1)", "N$3: (0 3)-(0 8)", "N$4: (0 -3)-(0 -8)"}},
    // Part, gate (a device of two gates) and pin: more than five steps.
    {"1",
     {"U1_A_CLK: (-3 1)-(-10 1) R0 (-9 1) align 0", "U1_A_Q: (3 1)-(10 1) R0 (9 1) align 2",
      "U1_A_VCC: (0 3)-(0 10) R90 (0 9) align 2", "U1_A_GND: (0 -3)-(0 -10) R90 (0 -9) align 0"}},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    // The expected coordinates rest on how wide the font draws these names. Checking the widths
    // first makes a different font fail here, with a clear cause, and not as a list of shifted
    // stubs.
    ASSERT_GT(w.StepsWide(QStringLiteral("CLK")), 2);
    ASSERT_LT(w.StepsWide(QStringLiteral("GND")), 3);
    ASSERT_GT(w.StepsWide(QStringLiteral("N$100")), 3);
    ASSERT_LT(w.StepsWide(QStringLiteral("N$100")), 4);
    ASSERT_GT(w.StepsWide(QStringLiteral("U1_A_CLK")), 5);
    ASSERT_LT(w.StepsWide(QStringLiteral("U1_A_GND")), 6);
    w.settings().wireBend = 0;
    // The labels expected above have align 0 or 2 according to their side, so the alignment set
    // here must not reach them.
    w.settings().textAlign = 4;
    cModalDriver driver;
    bool dialog = false;
    // No dialog is expected. If one does open, this notes it and cancels it, so that the test
    // fails instead of waiting for a user.
    driver.Queue([&](QWidget* shown) {
      dialog = true;
      ClickButton(shown, QStringLiteral("Cancel"));
    });
    const tPinBreakoutWindow::tRun run = w.RunText(QStringLiteral("PINBREAKOUT U1 ") + QString::fromLatin1(row.number));
    EXPECT_FALSE(dialog) << row.number;
    EXPECT_EQ(run.messages, QStringList()) << row.number;
    EXPECT_EQ(w.Nets(), row.nets) << row.number;
    // The format is shared by the command, the object menu and the dialog and outlives the window.
    // A value left over would decide the naming of a later breakout, so it has to be empty after
    // every run.
    EXPECT_TRUE(PinBreakoutFormat.isEmpty()) << row.number;
  }
}

// 0 and 5 lie just outside the range. +2 is refused although its value is inside it, so the text
// has to be a plain number. The row for U9 has a valid format, which leaves the part name as the
// only thing to complain about.
TEST(PinBreakoutCommand, WrongNamesAndFormatNumbersAreRefused)
{
  struct Row {
    const char* text;
    const char* message;
  };
  const char* const range = "You must enter a breakout type from 1 to 4";
  const Row rows[] = {
    {"PINBREAKOUT U1 5", range},         {"PINBREAKOUT U1 0", range}, {"PINBREAKOUT U1 X", range},
    {"PINBREAKOUT U1 +2", range},        {"PINBREAKOUT U9 1", "Unknown part: U9"},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    const tPinBreakoutWindow::tRun run = w.RunText(QString::fromLatin1(row.text));
    EXPECT_EQ(run.messages, QStringList{QString::fromLatin1(row.message)}) << row.text;
    EXPECT_FALSE(run.changed) << row.text;
  }
}

// The chooser offers only pins without a net. The stubs follow the gate's pin order and not the
// order of the choice: VCC and CLK are chosen, but CLK is drawn first.
TEST(PinBreakoutCommand, AClickedGateBreaksOutTheChosenOrAllUnconnectedPins)
{
  struct Row {
    const char* what;
    double x, y;
    const char* title;
    QStringList available;
    QStringList chosen;
    int format;
    QStringList nets;
  };
  const Row rows[] = {
    // Pin 2 has a net: only pin 1, with an empty choice meaning every pin.
    {"R5, all pins", -20, 20, "Breakout R5", {"1"}, {}, 1, {"P2: (-18 20)-(-16 20)", "1: (-22 20)-(-25 20) R0 (-24 20) align 0"}},
    {"U1A, two pins", 0, 0, "Breakout U1", {"CLK", "GND", "Q", "VCC"}, {"VCC", "CLK"}, 1,
     {"P2: (-18 20)-(-16 20)", GateAPinNames[0], GateAPinNames[2]}},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    // In millimetres at 2.54 to the step: -45.72 is step -18 and 50.8 is step 20, the outer end of
    // R5's pin 2. This net appears first in both expected lists.
    w.Type(QStringLiteral("NET P2 (-45.72 50.8) (-40.64 50.8) (-40.64 50.8);"));
    cModalDriver driver;
    // Filled by the handler and compared after the run. It stays empty if the dialog never opens,
    // which the count of handled dialogs shows as well.
    QStringList available;
    driver.Queue([&](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(row.title)) << row.what;
      available = Items(dialog, "tree_avail");
      Choose(dialog, "tree_avail", row.chosen);
      // Buttons are found by their caption, spaces included. With nothing selected, as in the row
      // for R5, this moves no pin and Ok is pressed with an empty list of included pins.
      ClickButton(dialog, QStringLiteral(" > "));
      // The index counts from 0 and the format number on the command line from 1, so index 1 is
      // the same naming as PINBREAKOUT U1 2.
      dialog->findChild<QComboBox*>(QStringLiteral("drop_labelType"))->setCurrentIndex(row.format);
      ClickButton(dialog, QStringLiteral("  Ok  "));
    });
    const tPinBreakoutWindow::tRun clicked = w.Run(
      [&] {
        w.Type(QStringLiteral("PINBREAKOUT"));
        w.ClickAt(row.x, row.y);
      },
      row.what);
    EXPECT_EQ(driver.Handled(), 1) << row.what;
    EXPECT_EQ(available, row.available) << row.what;
    EXPECT_EQ(clicked.messages, QStringList()) << row.what;
    EXPECT_EQ(w.Nets(), row.nets) << row.what;
    EXPECT_TRUE(PinBreakoutFormat.isEmpty()) << row.what;
  }
}

// The menu reaches the same result as the command with both the pins and the naming already
// settled, so no dialog is queued here. R5 has one gate, so the naming with a gate in its caption
// still gives R5_1 and not a name with three parts.
TEST(PinBreakoutCommand, TheObjectMenuOfAGateBreaksItOutWithTheChosenNaming)
{
  struct Row {
    const char* naming;
    QStringList nets;
  };
  const Row rows[] = {
    {"Pin names (<pin>)", {"1: (-22 20)-(-25 20) R0 (-24 20) align 0", "2: (-18 20)-(-15 20) R0 (-16 20) align 2"}},
    {"Unique (<part>_<gate>_<pin>)",
     {"R5_1: (-22 20)-(-26 20) R0 (-25 20) align 0", "R5_2: (-18 20)-(-14 20) R0 (-15 20) align 2"}},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    const tPinBreakoutWindow::tRun run = w.Run(
      [&] {
        // The path is set up before the right click, because it is that click which opens the menu
        // to be answered.
        AnswerPopupPath({QStringLiteral("Breakout Pins"), QStringLiteral("All Pins"), QLatin1String(row.naming)});
        w.Click(Steps(-20, 20).x, Steps(-20, 20).y, Qt::RightButton);
      },
      row.naming);
    EXPECT_EQ(run.messages, QStringList()) << row.naming;
    EXPECT_EQ(w.Nets(), row.nets) << row.naming;
    EXPECT_TRUE(PinBreakoutFormat.isEmpty()) << row.naming;
  }
}

// Cancel ends the whole command and does not go back to waiting for another gate. The shared
// format, which the dialog fills when it is built, has to be emptied on this way out too.
TEST(PinBreakoutCommand, CancelInTheDialogChangesNothing)
{
  tPinBreakoutWindow w;
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Cancel")); });
  const tPinBreakoutWindow::tRun run = w.Run(
    [&] {
      w.Type(QStringLiteral("PINBREAKOUT"));
      w.ClickAt(0, 0);
      // Checked inside the run, directly after the click, so that it is the cancelled dialog that
      // ended the command.
      EXPECT_EQ(w.running(), nullptr);
    },
    "cancelled");
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_FALSE(run.changed);
  EXPECT_EQ(run.messages, QStringList());
  EXPECT_TRUE(PinBreakoutFormat.isEmpty());
}

// The selection counts only if the clicked gate belongs to it. A click on U1's gate A also breaks
// out gate B, while a click on R5 leaves both selected gates alone.
TEST(PinBreakoutCommand, AClickedSelectedGateTakesTheOtherSelectedGatesAlong)
{
  struct Row {
    const char* what;
    double x, y;
    QStringList nets;
  };
  const Row rows[] = {
    {"a selected gate",
     0,
     0,
     {"U1_A_CLK: (-3 1)-(-10 1) R0 (-9 1) align 0", "U1_A_Q: (3 1)-(10 1) R0 (9 1) align 2",
      "U1_A_VCC: (0 3)-(0 10) R90 (0 9) align 2", "U1_A_GND: (0 -3)-(0 -10) R90 (0 -9) align 0",
      "U1_B_CLK: (27 1)-(20 1) R0 (21 1) align 0", "U1_B_Q: (33 1)-(40 1) R0 (39 1) align 2",
      "U1_B_VCC: (30 3)-(30 10) R90 (30 9) align 2", "U1_B_GND: (30 -3)-(30 -10) R90 (30 -9) align 0"}},
    // A single gate: no gate name in the labels.
    {"an unselected gate", -20, 20, {"R5_1: (-22 20)-(-26 20) R0 (-25 20) align 0", "R5_2: (-18 20)-(-14 20) R0 (-15 20) align 2"}},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    // Between two and three steps, so the stubs of R5 are 3 + 1 = 4 long, from -22 to -26.
    ASSERT_GT(w.StepsWide(QStringLiteral("R5_2")), 2);
    ASSERT_LT(w.StepsWide(QStringLiteral("R5_2")), 3);
    w.drawing()->SetObjectSelected(w.Instance("U1", "A"), true);
    w.drawing()->SetObjectSelected(w.Instance("U1", "B"), true);
    const tPinBreakoutWindow::tRun run = w.Run(
      [&] {
        w.Type(QStringLiteral("PINBREAKOUT"));
        // As the context menu leaves it.
        PinBreakoutFormat = QLatin1String(PinBreakoutUnique);
        // Set after the command has started and before the click, so that the click finds a naming
        // and needs no dialog.
        w.ClickAt(row.x, row.y);
      },
      row.what);
    EXPECT_EQ(run.messages, QStringList()) << row.what;
    // The gates go in the selection's order, which is no order of the user's.
    QStringList nets = w.Nets(), expected = row.nets;
    nets.sort();
    expected.sort();
    EXPECT_EQ(nets, expected) << row.what;
    EXPECT_TRUE(PinBreakoutFormat.isEmpty()) << row.what;
  }
}

// Each duplicate name is listed once, even when two gates bring it. Accepting with the net CLK
// present gives four nets and not five, because the stub of CLK joins the net of that name.
// Declining leaves the one net, or none.
TEST(PinBreakoutCommand, DuplicateNamesAreAskedAbout)
{
  struct Row {
    const char* what;
    const char* setup;
    bool both;
    const char* format;
    int answer;
    const char* names;
    int nets;
  };
  const Row rows[] = {
    {"a net named like a pin, declined", "NET CLK (50.8 50.8) (55.88 50.8) (55.88 50.8);", false, PinBreakoutPinNames,
     mbCancel, "CLK", 1},
    {"two gates' pin names, declined", "", true, PinBreakoutPinNames, mbCancel, "CLK, Q, VCC, GND", 0},
    {"a net named like a pin, accepted", "NET CLK (50.8 50.8) (55.88 50.8) (55.88 50.8);", false,
     PinBreakoutPinNames, mbOk, "CLK", 4},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    w.Type(QString::fromLatin1(row.setup));
    // With both set to false neither gate is selected, and the click below breaks out gate A
    // alone.
    w.drawing()->SetObjectSelected(w.Instance("U1", "A"), row.both);
    w.drawing()->SetObjectSelected(w.Instance("U1", "B"), row.both);
    w.settings().wireBend = 1;
    w.settings().textAlign = 3;
    const tPinBreakoutWindow::tRun run = w.Run(
      [&] {
        // The answer has to be waiting before the click, since the question comes up while the
        // click is being handled.
        w.answers.Answer(row.answer);
        w.Type(QStringLiteral("PINBREAKOUT"));
        PinBreakoutFormat = QLatin1String(row.format);
        w.ClickAt(0, 0);
      },
      row.what);
    EXPECT_EQ(run.messages, QStringList{DuplicateWarning(row.names)}) << row.what;
    // Only Ok may change the sheet. After Cancel not even the stubs with unique names are drawn.
    EXPECT_EQ(run.changed, row.answer == mbOk) << row.what;
    EXPECT_EQ(w.sheet()->GetNets().Count(), row.nets) << row.what;
  }
}

// Names of existing nets come first, once per occurrence, followed by the names repeated within
// the list, once each. With a net A, the list A B A C B A gives A three times for the net, then A
// and B for the repeats. With a net C it gives C, then A and B.
TEST(PinBreakoutCommand, DuplicateNamesAreListedInStubOrder)
{
  struct Row {
    const char* net;
    QStringList names;
    QStringList duplicates;
  };
  const Row rows[] = {
    {"C", {"A", "B", "A", "C", "B", "A"}, {"C", "A", "B"}},
    {"A", {"A", "B", "A", "C", "B", "A"}, {"A", "A", "A", "A", "B"}},
    {"X", {"A", "B"}, {}},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    w.Type(QStringLiteral("NET %1 (50.8 50.8) (55.88 50.8) (55.88 50.8);").arg(QString::fromLatin1(row.net)));
    // Without a net of exactly this name, the part of the result that comes from existing nets
    // would not be tested.
    ASSERT_NE(w.sheet()->FindNet(QString::fromLatin1(row.net)), nullptr);
    EXPECT_EQ(cCmdPinBreakout::FindDuplicateNames(row.names, w.sheet()), row.duplicates) << row.net;
  }
}

// CLK's stub ends at (-7 1). In millimetres, x = -17.78 is step -7 and y runs from 0 to 5.08,
// steps 0 to 2, so both the net and the bus pass through that end. One blocked stub refuses the
// whole breakout: the other three are not drawn either.
TEST(PinBreakoutCommand, StubsOnNetsAreRefusedButABusAtAnEndIsNot)
{
  struct Row {
    const char* what;
    const char* setup;
    QStringList messages;
    int nets;
  };
  const Row rows[] = {
    {"a net at CLK's end", "NET BLOCK (-17.78 0) (-17.78 5.08) (-17.78 5.08);",
     {"Part breakout not allowed here. Cannot place new nets on top of existing nets."}, 1},
    // CLK's stub joins the bus and ends there; the other stubs are drawn as usual.
    {"a bus at CLK's end", "BUS CLK,Q (-17.78 0) (-17.78 5.08);", {}, 4},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    w.Type(QString::fromLatin1(row.setup));
    w.settings().wireBend = 3;
    const tPinBreakoutWindow::tRun run = w.RunText(QStringLiteral("PINBREAKOUT U1 2"));
    EXPECT_EQ(run.messages, row.messages) << row.what;
    EXPECT_EQ(run.changed, row.messages.isEmpty()) << row.what;
    EXPECT_EQ(w.sheet()->GetNets().Count(), row.nets) << row.what << "\n" << w.Nets().join('\n').toStdString();
    // A row without messages is one that must succeed, and its stubs are the same as on an empty
    // sheet.
    if (row.messages.isEmpty())
      EXPECT_EQ(w.Nets(), GateAPinNames) << row.what;
  }
}

// A turned gate is passed over without a message, both when it is named and when it comes along
// with the selection.
TEST(PinBreakoutCommand, PinsOfATurnedGateAreLeftAlone)
{
  tPinBreakoutWindow w;
  oInstance* r6 = w.Instance("R6", "G$1");
  ASSERT_NE(r6, nullptr);
  // Turned directly in the model before any command runs, so the runs below see only what the
  // breakout changes.
  r6->SetPlacement(-20 * G, -20 * G, cRotation(512));
  w.drawing()->SetObjectSelected(w.Instance("R5", "G$1"), true);
  w.drawing()->SetObjectSelected(r6, true);
  // R5 is selected as well but stays as it is, so a gate named on the command line does not take
  // the selection along.
  const tPinBreakoutWindow::tRun alone = w.RunText(QStringLiteral("PINBREAKOUT R6 2"));
  EXPECT_FALSE(alone.changed);
  EXPECT_EQ(alone.messages, QStringList());
  const tPinBreakoutWindow::tRun along = w.Run(
    [&] {
      w.Type(QStringLiteral("PINBREAKOUT"));
      PinBreakoutFormat = QLatin1String(PinBreakoutPinNames);
      w.ClickAt(-20, 20);
    },
    "with R5");
  EXPECT_EQ(along.messages, QStringList());
  // Only the two stubs of R5. R6 belonged to the same selection, so passing it over must not stop
  // the rest.
  EXPECT_EQ(w.Nets(), (QStringList{"1: (-22 20)-(-25 20) R0 (-24 20) align 0", "2: (-18 20)-(-15 20) R0 (-16 20) align 2"}));
}

// Typed without a gate, the command waits for a click. Escape at that point ends it before any
// gate is known, so no dialog is expected and none is queued.
TEST(PinBreakoutCommand, EscapeBeforeAClickLeavesEverything)
{
  tPinBreakoutWindow w;
  const tPinBreakoutWindow::tRun run = w.Run(
    [&] {
      w.Type(QStringLiteral("PINBREAKOUT"));
      w.Escape();
    },
    "escaped");
  EXPECT_FALSE(run.changed);
  EXPECT_EQ(run.messages, QStringList());
}

// Refused as soon as it is typed: one message, and no command left waiting for a click.
TEST(PinBreakoutCommand, OutsideASchematicItIsRefused)
{
  CommandTest::tDrawingWindow w(wkBoard, "board");
  w.Type(QStringLiteral("PINBREAKOUT U1 2"));
  EXPECT_EQ(w.answers.Texts(), QStringList{"The Pinbreakout command can only be used in a schematic!"});
  EXPECT_EQ(w.window->GetCurrentCommand(), nullptr);
}

// The dialog is used directly, without the command, so what it does to the shared format can be
// seen step by step. Both lists are sorted by name, unlike the gate's own order of CLK, Q, VCC,
// GND.
TEST(PinBreakoutDialog, TheArrowsMovePinsAndTheFormatIsKept)
{
  tPinBreakoutWindow w;
  // The constructor is expected to fill in the unique naming, which shows only if the format is
  // empty beforehand.
  ASSERT_TRUE(PinBreakoutFormat.isEmpty());
  cCmdPinBreakoutDialog dialog(&w.canvas(), w.Instance("U1", "A"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Breakout U1"));
  EXPECT_EQ(dialog.minimumSize(), QSize(625, 261));
  EXPECT_EQ(PinBreakoutFormat, QLatin1String(PinBreakoutUnique));
  EXPECT_EQ(dialog.GetAvailablePins(), (QStringList{"CLK", "GND", "Q", "VCC"}));
  EXPECT_EQ(dialog.GetSelectedPins(), QStringList());
  struct Step {
    const char* list;
    QStringList chosen;
    const char* button;
    QStringList available;
    QStringList selected;
  };
  // The steps build on each other. The single arrows move the selected rows and the double ones
  // everything, whatever is selected. The captions must match to the letter, and only the last one
  // has no spaces around it.
  const Step steps[] = {
    {"tree_avail", {"VCC", "GND"}, " > ", {"CLK", "Q"}, {"GND", "VCC"}},
    {"tree_avail", {}, " >> ", {}, {"CLK", "GND", "Q", "VCC"}},
    {"tree_included", {"Q", "CLK"}, " < ", {"CLK", "Q"}, {"GND", "VCC"}},
    {"tree_included", {}, "<<", {"CLK", "GND", "Q", "VCC"}, {}},
  };
  for (const Step& step : steps) {
    Choose(&dialog, step.list, step.chosen);
    ClickButton(&dialog, QString::fromLatin1(step.button));
    EXPECT_EQ(dialog.GetAvailablePins(), step.available) << step.button;
    EXPECT_EQ(dialog.GetSelectedPins(), step.selected) << step.button;
  }
  // Puts two pins back among the included ones, so that the picture taken below shows both lists
  // filled.
  Choose(&dialog, "tree_avail", {"Q", "CLK"});
  ClickButton(&dialog, QStringLiteral(" > "));
  auto* formats = dialog.findChild<QComboBox*>(QStringLiteral("drop_labelType"));
  ASSERT_EQ(formats->count(), 4);
  for (int i = 0; i < 4; ++i) {
    formats->setCurrentIndex(i);
    // The choice is written to the shared format as soon as the index changes, without waiting for
    // Ok.
    EXPECT_EQ(PinBreakoutFormat, PinBreakoutFormats()[i]);
  }
  formats->setCurrentIndex(1);
  const QImage picture = SaveScreenshot(&dialog, QStringLiteral("pinbreakout_dialog"));
  EXPECT_FALSE(picture.isNull());
  // The dialog leaves its format set and no command runs here to empty it. Without this line the
  // value would reach the tests that run later in the same process and expect it empty.
  PinBreakoutFormat.clear();
}

TEST(PinBreakoutCommand, TheProgramBreaksOutANamedGateFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("pinbreakout.sch"));
  // WRITE saves over the file it was given, so the program works on a copy and the fixture stays
  // as it is.
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(PinBreakoutFixture())));
  const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
    {QStringLiteral("-C"), QStringLiteral("PINBREAKOUT U1 2; WRITE; QUIT"), schematic},
    commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  const QStringList nets = PlacingTest::Elements(saved, QStringLiteral("net"));
  // Fatal, because the comparisons below index into the list.
  ASSERT_EQ(nets.size(), 4) << saved.toStdString();
  const char* const expected[] = {
    "<net name=\"CLK\" class=\"0\">\n<segment>\n<pinref part=\"U1\" gate=\"A\" pin=\"CLK\"/>\n<wire x1=\"-7.62\" "
    "y1=\"2.54\" x2=\"-17.78\" y2=\"2.54\" width=\"0.1524\" layer=\"91\"/>\n<label x=\"-15.24\" y=\"2.54\" "
    "size=\"1.778\" layer=\"95\"/>\n</segment>\n</net>",
    "<net name=\"Q\" class=\"0\">\n<segment>\n<pinref part=\"U1\" gate=\"A\" pin=\"Q\"/>\n<wire x1=\"7.62\" "
    "y1=\"2.54\" x2=\"17.78\" y2=\"2.54\" width=\"0.1524\" layer=\"91\"/>\n<label x=\"15.24\" y=\"2.54\" "
    "size=\"1.778\" layer=\"95\" align=\"bottom-right\"/>\n</segment>\n</net>",
  };
  EXPECT_EQ(nets[0], QString::fromLatin1(expected[0]));
  EXPECT_EQ(nets[1], QString::fromLatin1(expected[1]));
}

} // namespace PinBreakoutTest
