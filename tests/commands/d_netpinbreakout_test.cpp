// NETBREAKOUT in a schematic window: the stub of a clicked pin for every pin direction
// with and without the cross-reference flag, typed and clicked; the option words; the
// label that counts up; the chain of commands that waits for the next pin; the
// refusals; the dialog; and a run through kelvo -C.
#include "commands/d_netpinbreakout.h"
#include "model/namecheck.h"
#include "model/o_pin.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "headless_run.h"
#include "pinbreakout_window.h"
#include "process_runner.h"
#include "screenshot.h"

#include "kelvorc.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace PinBreakoutTest {

namespace {

// The typed point of grid steps.
QString At(double x, double y)
{
  // One grid step is 2.54 mm, so the pin at step (-3 1) is typed as (-7.62 2.54).
  return QStringLiteral("(%1 %2)").arg(x * 2.54).arg(y * 2.54);
}

// Null when nothing or another command runs, which the tests use to tell a chain that goes on from
// one that has ended.
const cCmdNetPinBreakout* Running(tPinBreakoutWindow& w)
{
  return dynamic_cast<const cCmdNetPinBreakout*>(w.running());
}

const char* const Refused = "Net breakout not allowed here. Cannot place new nets on top of existing nets.";
const char* const LengthMessage = "Length of wire must be a whole number between 3 and 50";

} // namespace

// With the pin at (10 20), the angles 0, 1024, 2048 and 3072 send the stub towards smaller x,
// smaller y, larger x and larger y. Without cross-references the label sits one step short of the
// end: for angle 0 and three steps the wire ends at 7 and the label is at 8. With them the label
// sits on the end itself and its alignment is LEFT on all four sides, so the rotation has to turn
// it outwards instead.
TEST(NetPinBreakoutLayout, EachDirectionHasItsEndLabelTurnAndAlignment)
{
  struct Row {
    int angle;
    bool xref;
    tPoint end;
    tPoint label;
    const char* rotation;
    const char* side;
  };
  // A pin at (10 20) steps, a stub of 3 steps.
  const Row rows[] = {
    {0, false, Steps(7, 20), Steps(8, 20), "R0", "LEFT"},        {0, true, Steps(7, 20), Steps(7, 20), "R180", "LEFT"},
    {1024, false, Steps(10, 17), Steps(10, 18), "R90", "LEFT"},  {1024, true, Steps(10, 17), Steps(10, 17), "R270", "LEFT"},
    {2048, false, Steps(13, 20), Steps(12, 20), "R0", "RIGHT"},  {2048, true, Steps(13, 20), Steps(13, 20), "R0", "LEFT"},
    {3072, false, Steps(10, 23), Steps(10, 22), "R90", "RIGHT"}, {3072, true, Steps(10, 23), Steps(10, 23), "R90", "LEFT"},
  };
  for (const Row& row : rows) {
    tPinBreakoutLists lists;
    ASSERT_TRUE(ComputeBreakoutGeometry(Steps(10, 20), row.angle, 3, G, row.xref, true, lists)) << row.angle;
    EXPECT_EQ(lists.wirePoints, (QVector<tPoint>{Steps(10, 20), row.end})) << row.angle << " " << row.xref;
    EXPECT_EQ(lists.labelPoints, QVector<tPoint>{row.label}) << row.angle << " " << row.xref;
    EXPECT_EQ(lists.rotations, QStringList{QString::fromLatin1(row.rotation)}) << row.angle << " " << row.xref;
    EXPECT_EQ(lists.alignments, (QVector<QStringList>{{"ALIGN", "BOTTOM", QString::fromLatin1(row.side)}}))
      << row.angle << " " << row.xref;
  }
  // A mirrored placement's bit above the angle does not change the side.
  tPinBreakoutLists mirrored;
  // The angle here is 0x1800, or 6144; without the bit 0x1000 it is 2048, which sends the four
  // steps from x 0 to x 4. The last flag is false, so no label point may be made.
  ASSERT_TRUE(ComputeBreakoutGeometry(Steps(0, 0), 0x1000 | 2048, 4, G, false, false, mirrored));
  EXPECT_EQ(mirrored.wirePoints, (QVector<tPoint>{Steps(0, 0), Steps(4, 0)}));
  EXPECT_TRUE(mirrored.labelPoints.isEmpty());
  // No side to leave from: nothing at all, rather than an end at the origin.
  tPinBreakoutLists turned;
  // 512 lies halfway between two sides. The false return goes with empty lists, so a caller finds
  // nothing half-filled to draw.
  EXPECT_FALSE(ComputeBreakoutGeometry(Steps(10, 20), 512, 3, G, false, true, turned));
  EXPECT_TRUE(turned.wirePoints.isEmpty());
  EXPECT_TRUE(turned.labelPoints.isEmpty());
}

TEST(NetPinBreakoutLayout, TheStubLeavesRoomForTheLabel)
{
  struct Row {
    double steps;
    bool xref;
    int length;
  };
  const Row rows[] = {{0.5, false, 3}, {1.0, false, 3}, {1.8, false, 3}, {4.5, false, 6}, {5.0, false, 7},
                      {4.5, true, 2},  {40, true, 2}};
  for (const Row& row : rows)
    EXPECT_EQ(PinBreakoutStubLength(int32_t(row.steps * G), G, row.xref), row.length) << row.steps << " " << row.xref;
}

// Counting up drops leading zeros: A007 gives A8. A label without a number stays as it is, and so
// does one with 99999999999, which does not fit into 32 bits. For measuring with auto-increment, a
// number of up to four digits is replaced by 0000, so the stubs of one counting series keep their
// length when, say, X9 is followed by X10.
TEST(NetPinBreakoutLayout, LabelNumbersCountUpAndAreMeasuredWithFourDigits)
{
  struct Row {
    const char* label;
    const char* next;
    const char* measured;
  };
  const Row rows[] = {
    {"NET09", "NET10", "NET0000"}, {"A007", "A8", "A0000"},   {"X9", "X10", "X0000"},
    {"ABC", "ABC", "ABC"},         {"D12345", "D12346", "D12345"}, {"N99999999999", "N99999999999", "N99999999999"},
    {"7", "8", "0000"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IncrementLabelNumber(QString::fromLatin1(row.label)), QString::fromLatin1(row.next)) << row.label;
    EXPECT_EQ(BreakoutMeasuredLabel(QString::fromLatin1(row.label), true), QString::fromLatin1(row.measured))
      << row.label;
    EXPECT_EQ(BreakoutMeasuredLabel(QString::fromLatin1(row.label), false), QString::fromLatin1(row.label))
      << row.label;
  }
}

// The expected text reads: net name, wire from pin to end, label rotation, label point, alignment
// and the cross-reference mark. In the first row the pin is at x -3 and D7 needs three steps, so
// the wire ends at -6 and the label is at -5. Alignment 0 is bottom left, 2 is bottom right. Typed
// and clicked points must give the same result.
TEST(NetPinBreakoutCommand, AClickedPinGetsAStubOnEachSideWithAndWithoutCrossReferences)
{
  struct Row {
    double x, y;
    bool xref;
    const char* words;
    const char* net;
  };
  // D7 is less than two steps wide: three steps of stub.
  const Row rows[] = {
    {-3, 1, false, "D7", "D7: (-3 1)-(-6 1) R0 (-5 1) align 0"},
    {-3, 1, true, "D7", "D7: (-3 1)-(-5 1) R180 (-5 1) align 0 xref"},
    {0, -3, false, "D7", "D7: (0 -3)-(0 -6) R90 (0 -5) align 0"},
    {0, -3, true, "D7", "D7: (0 -3)-(0 -5) R270 (0 -5) align 0 xref"},
    {3, 1, false, "D7", "D7: (3 1)-(6 1) R0 (5 1) align 2"},
    {3, 1, true, "D7", "D7: (3 1)-(5 1) R0 (5 1) align 0 xref"},
    {0, 3, false, "D7", "D7: (0 3)-(0 6) R90 (0 5) align 2"},
    {0, 3, true, "D7", "D7: (0 3)-(0 5) R90 (0 5) align 0 xref"},
    // A label five steps wide and a bit: seven steps, the label one short of the end.
    {0, 3, false, "UNIQUE", "U1_A_VCC: (0 3)-(0 10) R90 (0 9) align 2"},
    // The cross-reference flag wins over any minimum length.
    {0, 3, true, "D7 LENGTH=9", "D7: (0 3)-(0 5) R90 (0 5) align 0 xref"},
  };
  for (const Row& row : rows)
    for (const bool click : {false, true}) {
      tPinBreakoutWindow w;
      // The expected lengths rest on measured text widths. Between five and six steps gives 5 + 2
      // = 7 for the unique name, hence the wire from 3 to 10; less than two gives the minimum of
      // three. If the text measured differently, the test would stop here instead of failing with
      // a puzzling end point.
      ASSERT_GT(w.StepsWide(QStringLiteral("U1_A_VCC")), 5);
      ASSERT_LT(w.StepsWide(QStringLiteral("U1_A_VCC")), 6);
      ASSERT_LT(w.StepsWide(QStringLiteral("D7")), 2);
      w.settings().xref = row.xref;
      w.settings().wireBend = 1;
      // The rows expect alignment 0 or 2, so a label that took over the user's value of 5 would be
      // noticed.
      w.settings().textAlign = 5;
      const QString words = QString::fromLatin1(row.words);
      const std::string what = words.toStdString() + (click ? " clicked" : " typed") + (row.xref ? " xref" : "");
      const tPinBreakoutWindow::tRun run = w.Run(
        [&] {
          if (click) {
            w.Type(QStringLiteral("NETBREAKOUT ") + words);
            w.ClickAt(row.x, row.y);
          } else {
            w.Type(QStringLiteral("NETBREAKOUT %1 %2").arg(words, At(row.x, row.y)));
          }
        },
        what);
      EXPECT_EQ(run.messages, QStringList()) << what;
      EXPECT_EQ(w.Nets(), QStringList{QString::fromLatin1(row.net)}) << what;
    }
}

// LENGTH=5 is the room for the label, not the length of the stub: two steps are added, so the wire
// runs from 3 to 10 with the label at 9, although Q alone would need three steps. The second click
// goes to the pin on the other side and must find the same options in force.
TEST(NetPinBreakoutCommand, PinNamesWithAMinimumLengthWaitForTheNextPin)
{
  tPinBreakoutWindow w;
  ASSERT_LT(w.StepsWide(QStringLiteral("Q")), 2);
  const tPinBreakoutWindow::tRun run = w.Run(
    [&] {
      w.Type(QStringLiteral("NETBREAKOUT PIN LENGTH=5"));
      w.ClickAt(3, 1);
      EXPECT_EQ(w.Nets(), QStringList{"Q: (3 1)-(10 1) R0 (9 1) align 2"});
      // The next NETBREAKOUT of the chain, with the same options and no dialog.
      const cCmdNetPinBreakout* next = Running(w);
      // Looked up after the click, because the command that took the click has given way to the
      // next one of the chain.
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(next->GetOptions().format, QLatin1String(PinBreakoutPinNames));
      EXPECT_TRUE(next->GetOptions().minLengthOn);
      EXPECT_EQ(next->GetOptions().minLength, 5);
      EXPECT_TRUE(w.PinsShown()) << "the Pins layer is shown while the command runs";
      w.ClickAt(-3, 1);
    },
    "two pins", 2);
  EXPECT_EQ(run.messages, QStringList());
  EXPECT_EQ(w.Nets(), (QStringList{"Q: (3 1)-(10 1) R0 (9 1) align 2", "CLK: (-3 1)-(-10 1) R0 (-9 1) align 0"}));
}

// The bounds 3 and 50 are accepted, 2 and 51 are not, and a number too large for 32 bits gets the
// same message instead of wrapping into the range. Where the text after the equals sign is no
// whole number, the word is a custom label: length=5x becomes LENGTH=5X. A refused word leaves no
// command running, and in both cases the values from before must be back at the end.
TEST(NetPinBreakoutCommand, LengthWordsAreCheckedAndOthersAreCustomLabels)
{
  struct Row {
    const char* word;
    const char* message;
    bool running;
    const char* format;
    int length;
  };
  const Row rows[] = {
    {"LENGTH=2", LengthMessage, false, "", 0},     {"LENGTH=51", LengthMessage, false, "", 0},
    {"LENGTH=99999999999", LengthMessage, false, "", 0},
    {"LENGTH=50", nullptr, true, "", 50},          {"LENGTH=3", nullptr, true, "", 3},
    {"length=5x", nullptr, true, "LENGTH=5X", 0},  {"pin", nullptr, true, "Pin names (<pin>)", 0},
    {"unique", nullptr, true, "Unique (<part>_<gate>_<pin>)", 0},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    const tAllValues before = w.All();
    w.answers.Clear();
    w.Type(QStringLiteral("NETBREAKOUT ") + QString::fromLatin1(row.word));
    EXPECT_EQ(w.answers.Texts(), row.message ? QStringList{QString::fromLatin1(row.message)} : QStringList())
      << row.word;
    const cCmdNetPinBreakout* command = Running(w);
    ASSERT_EQ(command != nullptr, row.running) << row.word;
    if (command) {
      EXPECT_EQ(command->GetOptions().format, QString::fromLatin1(row.format)) << row.word;
      EXPECT_EQ(command->GetOptions().minLengthOn, row.length > 0) << row.word;
      EXPECT_EQ(command->GetOptions().minLength, row.length) << row.word;
      EXPECT_TRUE(w.PinsShown()) << row.word;
      EXPECT_EQ(w.settings().wireBend, 2) << row.word;
      w.window->EndCommand(true);
    }
    EXPECT_EQ(w.All(), before) << row.word;
  }
}

TEST(NetPinBreakoutCommand, ACustomLabelMustBeANetName)
{
  tPinBreakoutWindow w;
  QString message;
  // The expected wording is fetched from the name check itself, with the label in capitals and
  // colons forbidden. The test then fails if the command checks by other rules, but not if the
  // wording changes.
  ASSERT_FALSE(IsValidObjectName(QStringLiteral("A:B"), QStringLiteral("net name"), &message, ncmNoColon));
  const tAllValues before = w.All();
  w.answers.Clear();
  // The label is refused although PIN came first, and the point typed after it draws nothing.
  w.Type(QStringLiteral("NETBREAKOUT PIN a:b (-7.62 2.54)"));
  EXPECT_EQ(w.answers.Texts(), QStringList{message});
  EXPECT_EQ(w.running(), nullptr);
  EXPECT_EQ(w.All(), before);
  EXPECT_EQ(w.Nets(), QStringList());
}

TEST(NetPinBreakoutCommand, ACustomLabelCountsUpOrStaysTheSame)
{
  struct Row {
    const char* words;
    QStringList nets;
  };
  // VCC0000 is measured with auto-increment (six steps), VCC1 without (five).
  const Row rows[] = {
    {"VCC1 AUTOINCR",
     {"VCC1: (-3 1)-(-9 1) R0 (-8 1) align 0", "VCC2: (3 1)-(9 1) R0 (8 1) align 2",
      "VCC3: (0 -3)-(0 -9) R90 (0 -8) align 0"}},
    {"VCC1", {"VCC1: (-3 1)-(-8 1) R0 (-7 1) align 0", "VCC1: (3 1)-(8 1) R0 (7 1) align 2",
              "VCC1: (0 -3)-(0 -8) R90 (0 -7) align 0"}},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    // These widths carry the expected ends: four whole steps plus two make the stub from -3 to -9,
    // three whole steps plus two the one from -3 to -8.
    ASSERT_GE(w.StepsWide(QStringLiteral("VCC0000")), 4);
    ASSERT_LT(w.StepsWide(QStringLiteral("VCC0000")), 5);
    ASSERT_GE(w.StepsWide(QStringLiteral("VCC9")), 3);
    ASSERT_LT(w.StepsWide(QStringLiteral("VCC9")), 4);
    const tPinBreakoutWindow::tRun run = w.Run(
      [&] {
        w.Type(QStringLiteral("NETBREAKOUT ") + QString::fromLatin1(row.words));
        w.ClickAt(-3, 1);
        w.ClickAt(3, 1);
        w.ClickAt(0, -3);
      },
      row.words, 3);
    EXPECT_EQ(run.messages, QStringList()) << row.words;
    // The list is compared in click order. Without counting, the same name is listed once for each
    // of the three stubs.
    EXPECT_EQ(w.Nets(), row.nets) << row.words;
  }
}

// LENGTH=5 makes the stub seven steps long, so from the pin at -3 it would end at -10, which is
// -25.4 mm: exactly where BLOCK stands in the third row. In the second row net P starts on the pin
// itself. A refused click must leave the command waiting, so that another pin can be picked.
TEST(NetPinBreakoutCommand, ClicksThatCannotBreakOutQueueNothing)
{
  struct Row {
    const char* what;
    // Drawn before the breakout.
    const char* setup;
    double x, y;
    const char* message;
  };
  const Row rows[] = {
    {"beside the pins", "", 1, 1, "You must select part pins"},
    {"a connected pin", "NET P (7.62 2.54) (10.16 2.54) (10.16 2.54);", 3, 1, "Can only add nets on unconnected pins"},
    {"an end on a net", "NET BLOCK (-25.4 0) (-25.4 5.08) (-25.4 5.08);", -3, 1, Refused},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    w.Type(QString::fromLatin1(row.setup));
    // Taken after the setup, so that the nets drawn there are part of the expected list.
    const QStringList nets = w.Nets();
    const tPinBreakoutWindow::tRun run = w.Run(
      [&] {
        w.Type(QStringLiteral("NETBREAKOUT LENGTH=5 A1"));
        w.ClickAt(row.x, row.y);
        // Still waiting for a pin.
        EXPECT_NE(Running(w), nullptr) << row.what;
      },
      row.what);
    EXPECT_EQ(run.messages, QStringList{QString::fromLatin1(row.message)}) << row.what;
    EXPECT_FALSE(run.changed) << row.what;
    EXPECT_EQ(w.Nets(), nets) << row.what;
  }
}

// The counterpart of the refusal above. BLOCK now stands at -15.24 mm, which is step -6, so the
// stub from -3 to -10 crosses it without ending on it. The bus stands at step -10, right where the
// stub ends, and is accepted there where a net was not.
TEST(NetPinBreakoutCommand, ANetCrossedOnTheWayOrABusAtTheEndIsNoObstacle)
{
  struct Row {
    const char* what;
    const char* setup;
    const char* net;
  };
  const Row rows[] = {
    {"a net crossed", "NET BLOCK (-15.24 0) (-15.24 5.08) (-15.24 5.08);", "D1: (-3 1)-(-10 1) R0 (-9 1) align 0"},
    {"a bus at the end", "BUS D[0..7] (-25.4 0) (-25.4 5.08);", "D1: (-3 1)-(-10 1) R0 (-9 1) align 0"},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    w.Type(QString::fromLatin1(row.setup));
    const QStringList nets = w.Nets();
    const tPinBreakoutWindow::tRun run = w.RunText(QStringLiteral("NETBREAKOUT D1 LENGTH=5 ") + At(-3, 1));
    EXPECT_EQ(run.messages, QStringList()) << row.what;
    EXPECT_TRUE(w.Nets().contains(QString::fromLatin1(row.net))) << row.what << "\n"
                                                                   << w.Nets().join('\n').toStdString();
  }
}

TEST(NetPinBreakoutCommand, ATurnedGatesPinsAreNoBreakoutPins)
{
  tPinBreakoutWindow w;
  oInstance* r6 = w.Instance("R6", "G$1");
  ASSERT_NE(r6, nullptr);
  r6->SetPlacement(-20 * G, -20 * G, cRotation(512));
  int32_t x = 0, y = 0;
  cRotation rotation;
  // The pin's position is computed after the turn, so the typed point does hit a pin. The refusal
  // therefore comes from the pin's direction, which has no side to leave from, and not from a
  // miss.
  oSheet::GetPinPlacement(r6->GetPins().front(), r6, x, y, rotation);
  const QString point = QStringLiteral("(%1 %2)").arg(double(x) / PlacingTest::Mm).arg(double(y) / PlacingTest::Mm);
  const tPinBreakoutWindow::tRun run = w.RunText(QStringLiteral("NETBREAKOUT PIN ") + point);
  EXPECT_EQ(run.messages, QStringList{"You must select part pins"});
  EXPECT_FALSE(run.changed);
}

TEST(NetPinBreakoutCommand, TheDialogChoosesTheFormatAndCancelChangesNothing)
{
  tPinBreakoutWindow w;
  w.settings().wireBend = 1;
  w.settings().textAlign = 7;
  cModalDriver driver;
  // Queued before the command is typed, since a modal dialog holds up the typing until something
  // closes it. The dialog must open with the custom label chosen and the minimum length off.
  driver.Queue([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Breakout Pins"));
    EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("radioCustom"))->isChecked());
    EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("wireLenCheckBox"))->isChecked());
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  const tPinBreakoutWindow::tRun run = w.Run(
    [&] {
      w.Type(QStringLiteral("NETBREAKOUT"));
      EXPECT_EQ(w.running(), nullptr);
    },
    "cancelled");
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_FALSE(run.changed);
  EXPECT_EQ(run.messages, QStringList());
}

// The first stub uses the options as the dialog left them, the second those that a restarted
// command reads from words. So vcc1 stays in small letters in the options but gives nets in
// capitals, and the label pin names the first net PIN, while the second stub takes the name of its
// pin, Q.
TEST(NetPinBreakoutCommand, ADialogLabelKeepsItsCaseOnceAndAnOptionWordIsReadAfterTheRestart)
{
  struct Row {
    const char* label;
    bool autoIncrement;
    QStringList nets;
  };
  const Row rows[] = {
    // The net takes the name in capitals; the label goes on as a word, counted up.
    {"vcc1", true, {"VCC1: (-3 1)-(-9 1) R0 (-8 1) align 0", "VCC2: (3 1)-(9 1) R0 (8 1) align 2"}},
    // The restarted command reads PIN as the option.
    {"pin", false, {"PIN: (-3 1)-(-6 1) R0 (-5 1) align 0", "Q: (3 1)-(6 1) R0 (5 1) align 2"}},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      dialog->findChild<QLineEdit*>(QStringLiteral("customValue"))->setText(QString::fromLatin1(row.label));
      dialog->findChild<QCheckBox*>(QStringLiteral("autoIncCheckBox"))->setChecked(row.autoIncrement);
      ClickButton(dialog, QStringLiteral("  Ok  "));
    });
    const tPinBreakoutWindow::tRun run = w.Run(
      [&] {
        w.Type(QStringLiteral("NETBREAKOUT"));
        ASSERT_NE(Running(w), nullptr) << row.label;
        EXPECT_EQ(Running(w)->GetOptions().format, QString::fromLatin1(row.label));
        w.ClickAt(-3, 1);
        w.ClickAt(3, 1);
        // Started with words: Escape brings no dialog back and the chain goes on.
        w.Escape();
        EXPECT_NE(Running(w), nullptr) << row.label;
      },
      row.label, 2);
    EXPECT_EQ(driver.Handled(), 1) << row.label;
    EXPECT_EQ(run.messages, QStringList()) << row.label;
    EXPECT_EQ(w.Nets(), row.nets) << row.label;
  }
}

// The first dialog's choices must not reappear: shownAgain collects the word custom and the text
// of the length field, so a leftover 4 would make it "custom 4". Both handlers are queued up
// front; the second dialog opens from within Escape, and cancelling it leaves no command running.
TEST(NetPinBreakoutCommand, EscapeBringsAFreshDialogBackWhenTheCommandHadNoWords)
{
  tPinBreakoutWindow w;
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    dialog->findChild<QRadioButton*>(QStringLiteral("radioPinNames"))->setChecked(true);
    dialog->findChild<QLineEdit*>(QStringLiteral("numGrids"))->setText(QStringLiteral("4"));
    // Ticked explicitly, because setText is not typing, and it is typing into the field that ticks
    // the box.
    dialog->findChild<QCheckBox*>(QStringLiteral("wireLenCheckBox"))->setChecked(true);
    ClickButton(dialog, QStringLiteral("  Ok  "));
  });
  QString shownAgain;
  driver.Queue([&](QWidget* dialog) {
    if (dialog->findChild<QRadioButton*>(QStringLiteral("radioCustom"))->isChecked())
      shownAgain += QStringLiteral("custom ");
    shownAgain += dialog->findChild<QLineEdit*>(QStringLiteral("numGrids"))->text();
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  const tPinBreakoutWindow::tRun run = w.Run(
    [&] {
      w.Type(QStringLiteral("NETBREAKOUT"));
      ASSERT_NE(Running(w), nullptr);
      EXPECT_EQ(Running(w)->GetOptions().format, QLatin1String(PinBreakoutPinNames));
      EXPECT_EQ(Running(w)->GetOptions().minLength, 4);
      w.Escape();
      EXPECT_EQ(w.running(), nullptr);
    },
    "escaped");
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(shownAgain, QStringLiteral("custom "));
  EXPECT_FALSE(run.changed);
}

// PIN needs no dialog, so the refusal is the one thing that can show up here, and no command may
// be left running.
TEST(NetPinBreakoutCommand, OutsideASchematicItIsRefused)
{
  CommandTest::tDrawingWindow w(wkBoard, "board");
  w.Type(QStringLiteral("NETBREAKOUT PIN"));
  EXPECT_EQ(w.answers.Texts(), QStringList{"This command can only be used in schematic!"});
  EXPECT_EQ(w.window->GetCurrentCommand(), nullptr);
}

// NET gives way to NETBREAKOUT, and PIN arrives there as if it had been typed after it. CLK gets
// four steps, from -3 to -7, so its name measures at least two steps and less than three.
TEST(NetPinBreakoutCommand, NetBreakoutHandsItsWordsOver)
{
  tPinBreakoutWindow w;
  const tPinBreakoutWindow::tRun run = w.Run(
    [&] {
      w.Type(QStringLiteral("NET BREAKOUT PIN"));
      w.ClickAt(-3, 1);
    },
    "NET BREAKOUT");
  EXPECT_EQ(run.messages, QStringList());
  EXPECT_EQ(w.Nets(), QStringList{"CLK: (-3 1)-(-7 1) R0 (-6 1) align 0"});
}

// The pin at 7.62 mm is step 3. Five steps of room and two more end the stub at step 10, which is
// 25.4 mm, with the label at step 9, 22.86 mm. The program works on a copy, as WRITE saves over
// the opened file.
TEST(NetPinBreakoutCommand, TheProgramBreaksOutAPinFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("pinbreakout.sch"));
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(PinBreakoutFixture())));
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("NETBREAKOUT PIN LENGTH=5 (7.62 2.54); WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  EXPECT_TRUE(saved.contains(QStringLiteral("<net name=\"Q\" class=\"0\">\n<segment>\n<pinref part=\"U1\" gate=\"A\" "
                                            "pin=\"Q\"/>\n<wire x1=\"7.62\" y1=\"2.54\" x2=\"25.4\" y2=\"2.54\"")))
    << saved.toStdString();
  EXPECT_TRUE(saved.contains(QStringLiteral("<label x=\"22.86\" y=\"2.54\" size=\"1.778\" layer=\"95\" align=\"bottom-right\"/>")))
    << saved.toStdString();
  // The command shows the Pins layer while it runs, so the layer has to be hidden again before
  // WRITE saves the drawing.
  EXPECT_TRUE(saved.contains(QStringLiteral("<layer number=\"93\" name=\"Pins\" color=\"2\" fill=\"1\" visible=\"no\"")))
    << saved.toStdString();
}

TEST(NetPinBreakoutDialog, TheRadiosAndTheLengthFieldKeepTheirControlsInStep)
{
  tPinBreakoutWindow w;
  tNetBreakoutOptions options;
  QStringList checked;
  cCmdNetPinBreakoutDialog dialog(&w.canvas(), &options, [&](const QString& label) {
    checked << label;
    return true;
  });
  const cAnyPinDialog& form = dialog.Form();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Breakout Pins"));
  EXPECT_EQ(dialog.minimumSize(), QSize(330, 250));
  EXPECT_TRUE(form.radioCustom->isChecked());
  EXPECT_TRUE(form.customValue->isEnabled());
  EXPECT_TRUE(form.autoIncCheckBox->isEnabled());

  form.customValue->setText(QStringLiteral("X1"));
  form.autoIncCheckBox->setChecked(true);
  // Leaving the custom choice empties and disables what belongs to it, so that no stale label or
  // counting tick is carried along with a fixed format.
  form.radioPinNames->setChecked(true);
  EXPECT_FALSE(form.customValue->isEnabled());
  EXPECT_EQ(form.customValue->text(), QString());
  EXPECT_FALSE(form.autoIncCheckBox->isEnabled());
  EXPECT_FALSE(form.autoIncCheckBox->isChecked());
  form.radioCustom->setChecked(true);
  EXPECT_TRUE(form.customValue->isEnabled());
  EXPECT_TRUE(form.autoIncCheckBox->isEnabled());

  // Typing ticks the length box, clearing the field unticks it; unticking empties it.
  TypeText(form.numGrids, QStringLiteral("12"));
  EXPECT_TRUE(form.wireLenCheckBox->isChecked());
  form.numGrids->selectAll();
  PressKey(form.numGrids, Qt::Key_Backspace);
  EXPECT_FALSE(form.wireLenCheckBox->isChecked());
  TypeText(form.numGrids, QStringLiteral("7"));
  // The other direction: unticking clears the field, so a length that is switched off leaves no
  // number behind.
  form.wireLenCheckBox->setChecked(false);
  EXPECT_EQ(form.numGrids->text(), QString());
  form.customValue->setText(QStringLiteral("AB"));
  // Laid out as it opens: the length row is wider than the default size.
  dialog.show();
  EXPECT_GE(dialog.width(), 336);
  EXPECT_FALSE(SaveScreenshot(&dialog, QStringLiteral("netpinbreakout_dialog")).isNull());
  dialog.hide();
}

// The value of labelPasses is what the check handed to the dialog returns; when it is false the
// dialog adds no message of its own. Blanks around the label and the length are dropped, so " vcc1
// " is stored as vcc1 and " 50 " as 50. A refused row must leave the dialog open and the format in
// the options empty.
TEST(NetPinBreakoutDialog, OkChecksTheLabelAndTheLengthBeforeItCloses)
{
  struct Row {
    const char* what;
    const char* label;
    bool autoIncrement;
    const char* length;
    bool labelPasses;
    QStringList messages;
    bool accepted;
    const char* format;
    bool optionIncrement;
    int minLength;
  };
  const char* const number = "Custom label value must end with a whole number when auto-increment is enabled";
  const Row rows[] = {
    {"a custom label", " vcc1 ", true, "", true, {}, true, "vcc1", true, 0},
    {"a refused label", "A1", false, "", false, {}, false, "", false, 0},
    {"no number to count", "ABC", true, "", true, {number}, false, "", false, 0},
    {"a short length", "A1", false, "2", true, {LengthMessage}, false, "", false, 0},
    {"letters for a length", "A1", false, "4x", true, {LengthMessage}, false, "", false, 0},
    {"a good length", "A1", false, " 50 ", true, {}, true, "A1", false, 50},
  };
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    tNetBreakoutOptions options;
    // A value that no row expects, so the 50 of the last row has to be written by the dialog.
    options.minLength = -1;
    cCmdNetPinBreakoutDialog dialog(&w.canvas(), &options, [&](const QString&) { return row.labelPasses; });
    const cAnyPinDialog& form = dialog.Form();
    form.customValue->setText(QString::fromLatin1(row.label));
    form.autoIncCheckBox->setChecked(row.autoIncrement);
    if (*row.length) {
      TypeText(form.numGrids, QString::fromLatin1(row.length));
      ASSERT_TRUE(form.wireLenCheckBox->isChecked()) << row.what;
    }
    // The call returns at once, where exec would wait for the dialog to close, so the test can
    // press Ok itself and look at the dialog afterwards.
    dialog.open();
    w.answers.Clear();
    ClickButton(&dialog, QStringLiteral("  Ok  "));
    EXPECT_EQ(w.answers.Texts(), row.messages) << row.what;
    EXPECT_EQ(dialog.isVisible(), !row.accepted) << row.what;
    EXPECT_EQ(dialog.result(), row.accepted ? 1 : 0) << row.what;
    EXPECT_EQ(options.format, QString::fromLatin1(row.format)) << row.what;
    EXPECT_EQ(options.autoIncrement, row.optionIncrement) << row.what;
    if (row.minLength)
      EXPECT_EQ(options.minLength, row.minLength) << row.what;
    EXPECT_EQ(options.minLengthOn, row.minLength > 0) << row.what;
    // A length out of range is cleared from the field once the message has been shown.
    if (QString::fromLatin1(row.length) == QLatin1String("2"))
      EXPECT_EQ(form.numGrids->text(), QString()) << row.what;
    dialog.close();
  }
}

TEST(NetPinBreakoutDialog, OkWithAFixedFormatTakesItsText)
{
  struct Row {
    const char* radio;
    const char* format;
  };
  const Row rows[] = {{"radioPinNames", PinBreakoutPinNames}, {"radioUnique", PinBreakoutUnique}};
  for (const Row& row : rows) {
    tPinBreakoutWindow w;
    tNetBreakoutOptions options;
    int checks = 0;
    // The check counts its calls and lets the label pass. The count must stay 0: the fixed formats
    // are not net names, and the blank in the text for pin names would be refused in one, so they
    // are taken without the check.
    cCmdNetPinBreakoutDialog dialog(&w.canvas(), &options, [&](const QString&) { return ++checks > 0; });
    dialog.findChild<QRadioButton*>(QString::fromLatin1(row.radio))->setChecked(true);
    dialog.open();
    ClickButton(&dialog, QStringLiteral("  Ok  "));
    EXPECT_EQ(dialog.result(), 1) << row.radio;
    EXPECT_EQ(checks, 0) << row.radio;
    EXPECT_EQ(options.format, QLatin1String(row.format)) << row.radio;
  }
}

// The option has to be 0 from the start of the command and through the chain, but hold the user's
// value while the script draws and again after the command has ended. Running with both values
// tells putting the old one back from simply setting 1.
TEST(NetPinBreakoutCommand, OptimizingIsOffWhileTheCommandsPrepareAndTheUsersForTheScript)
{
  for (const char* user : {"1", "0"}) {
    tPinBreakoutWindow w;
    KelvoRc.Set(QStringLiteral("Option.Optimizing"), QString::fromLatin1(user));
    // The LABEL of a script is built after its NET has drawn the stubs.
    QStringList seen;
    // The hook just looks: it notes the option when a LABEL is about to be built and returns null,
    // so the real command is still built.
    const cCommandBuilder previous = SetCommandBuilderHook([&](int code) -> cCommand* {
      if (code == cmdLabel)
        seen << KelvoRc.GetString(QStringLiteral("Option.Optimizing"));
      return nullptr;
    });
    w.Type(QStringLiteral("NETBREAKOUT PIN"));
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QStringLiteral("0")) << user;
    w.ClickAt(-3, 1);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QStringLiteral("0")) << "chained, " << user;
    w.window->EndCommand(true);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QString::fromLatin1(user));
    w.Type(QStringLiteral("PINBREAKOUT U1 2"));
    // Put back within the loop, as the hook refers to a list that goes away with this pass. By now
    // the list has two entries, one from the clicked stub and one from PINBREAKOUT.
    SetCommandBuilderHook(previous);
    EXPECT_EQ(seen, (QStringList{QString::fromLatin1(user), QString::fromLatin1(user)})) << user;
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QString::fromLatin1(user));
    EXPECT_EQ(w.sheet()->GetNets().Count(), 4) << user;
  }
}

} // namespace PinBreakoutTest
