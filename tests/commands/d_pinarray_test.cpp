// PINARRAY in a symbol with a 0.1 inch grid: the eight words of the command line, the
// layout they give, the pins, outline and labels the generated script leaves behind
// and how they are undone, the body a wide name widens, the place search and where
// every validation starts. What it does as PADARRAY does is in
// d_arrayplacement_test.cpp. Positions are given in grid steps.
#include "array_windows.h"
#include "commands/d_label.h"
#include "commands/d_pinarray.h"
#include "dialog_driver.h"
#include "draw_window.h"
#include "kelvorc.h"
#include "model/o_pin.h"
#include "model/o_symbol.h"
#include "settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace PinArrayTest {

using namespace DrawCommandTest;


// One grid step of the symbol window, 0.1 inch, in the drawing's integer units. The strings in the
// table below count in these steps, while the checks on the dialog and on single pins use the
// units themselves.
constexpr int32_t Pitch = 812800;

using ContactArrayTest::tSymbolWindow;

// One row of the table. An empty setUp means that nothing is prepared before the line is typed,
// and steps is the number of undo steps handed to RunAndUndo.
struct tArrayCase {
  const char* name;
  std::function<void(tSymbolWindow&)> setUp;
  const char* line;
  int steps;
  // What the symbol holds afterwards, so a pin placed by setUp is listed too, ahead of the pins of
  // the array.
  QStringList pins;
  // The wires and texts after the line; empty when there are none.
  QStringList drawn;
};

// Used as a setUp, since the length has to be set before the line is typed: the new pins take it,
// and the border is placed by it.
void PointPins(tSymbolWindow& w)
{
  w.settings().pinLength = plPoint;
}

void ShortPins(tSymbolWindow& w)
{
  w.settings().pinLength = plShort;
}


// The count is shared out in equal parts, rounded up, and the sides are filled left, bottom,
// right, top whatever the order of the letters. Five pins on LTB make two per side: X7 and X8 on
// the left, X9 and X10 at the bottom, and the one left over, X11, at the top. The right side is
// numbered upwards and the top from right to left, which keeps the numbers running
// counter-clockwise.
TEST(PinArrayCommand, EightWordsDrawTheArrayInOneUndoStep)
{
  // After the sides, the name, the first index and the count come the switches. The first ON draws
  // the four border lines on layer 94; the second and third together add the NAME and VALUE texts
  // on layers 95 and 96.
  const tArrayCase cases[] = {
    {"left down and right up round a square body", nullptr, "PINARRAY LR P 1 5 ON OFF OFF OFF", 1,
     {"P1 (-2 -2) R0 middle", "P2 (-2 -3) R0 middle", "P3 (-2 -4) R0 middle", "P4 (8 -4) R180 middle", "P5 (8 -3) R180 middle"},
     {"94: (0 0) (6 0)", "94: (6 0) (6 -6)", "94: (6 -6) (0 -6)", "94: (0 -6) (0 0)"}},
    {"four sides take one pin on the left", nullptr, "PINARRAY LRTB P 1 1 OFF OFF OFF OFF", 1, {"P1 (-2 -2) R0 middle"}, {}},
    {"four sides run counter-clockwise", nullptr, "PINARRAY lrtb q 0 8 off off off off", 1,
     {"Q0 (-2 -2) R0 middle", "Q1 (-2 -3) R0 middle", "Q2 (2 -7) R90 middle", "Q3 (3 -7) R90 middle", "Q4 (7 -3) R180 middle", "Q5 (7 -2) R180 middle",
      "Q6 (3 2) R270 middle", "Q7 (2 2) R270 middle"},
     {}},
    {"the last side gets what is left", nullptr, "PINARRAY LTB x 7 5 OFF OFF OFF OFF", 1,
     {"X7 (-2 -2) R0 middle", "X8 (-2 -3) R0 middle", "X9 (2 -7) R90 middle", "X10 (3 -7) R90 middle", "X11 (3 2) R270 middle"}, {}},
    {"a right column", nullptr, "PINARRAY R a 0 2 OFF OFF OFF OFF", 1, {"A0 (5 -1) R180 middle", "A1 (5 -2) R180 middle"}, {}},
    {"a top row", nullptr, "PINARRAY T a 0 2 OFF OFF OFF OFF", 1, {"A0 (1 2) R270 middle", "A1 (2 2) R270 middle"}, {}},
    {"a bottom row", nullptr, "PINARRAY B a 0 2 OFF OFF OFF OFF", 1, {"A0 (1 -5) R90 middle", "A1 (2 -5) R90 middle"}, {}},
    {"other letters of the sides word are ignored", nullptr, "PINARRAY xLy a 0 1 OFF OFF OFF OFF", 1,
     {"A0 (-2 -1) R0 middle"}, {}},
    {"point pins: the border half a pitch inside them", PointPins, "PINARRAY L P 1 3 ON ON ON OFF", 1,
     {"P1 (0 -1) R0 point", "P2 (0 -2) R0 point", "P3 (0 -3) R0 point"},
     {"94: (0.5 -0.5) (2.5 -0.5)", "94: (2.5 -0.5) (2.5 -3.5)", "94: (2.5 -3.5) (0.5 -3.5)",
      "94: (0.5 -3.5) (0.5 -0.5)", "95: (0 0.1) &gt;NAME", "96: (0 -5) &gt;VALUE"}},
    {"short pins: the border through their inner ends", ShortPins, "PINARRAY L P 1 3 ON ON ON OFF", 1,
     {"P1 (-1 -1) R0 short", "P2 (-1 -2) R0 short", "P3 (-1 -3) R0 short"},
     {"94: (0 0) (3 0)", "94: (3 0) (3 -4)", "94: (3 -4) (0 -4)", "94: (0 -4) (0 0)", "95: (0 0.1) &gt;NAME",
      "96: (0 -5) &gt;VALUE"}},
    {"long pins", [](tSymbolWindow& w) { w.settings().pinLength = plLong; }, "PINARRAY L P 1 1 OFF OFF OFF OFF", 1,
     {"P1 (-3 -1) R0 "}, {}},
    {"an existing pin shifts the array one pitch right",
     [](tSymbolWindow& w) { w.Type(QStringLiteral("PIN 'X' (-0.2 -0.1);")); }, "PINARRAY L p 1 2 OFF OFF OFF OFF", 1,
     {"X (-2 -1) R0 middle", "P1 (-1 -1) R0 middle", "P2 (-1 -2) R0 middle"}, {}},
    {"a pin elsewhere on the column's line does not block it",
     [](tSymbolWindow& w) { w.Type(QStringLiteral("PIN 'X' (-0.2 -0.5);")); }, "PINARRAY L p 1 2 OFF OFF OFF OFF", 1,
     {"X (-2 -5) R0 middle", "P1 (-2 -1) R0 middle", "P2 (-2 -2) R0 middle"}, {}},
    {"a name label present in any case gets no second",
     [](tSymbolWindow& w) { w.Type(QStringLiteral("LAYER 95; TEXT '>name' (2 2);")); },
     "PINARRAY L P 1 1 OFF ON ON OFF", 1, {"P1 (-2 -1) R0 middle"}, {"95: (20 20) &gt;name", "96: (0 -3) &gt;VALUE"}},
  };
  for (const tArrayCase& c : cases) {
    tSymbolWindow w;
    if (c.setUp)
      c.setUp(w);
    // Read after setUp, because setUp may itself change a setting, as the row that types LAYER 95
    // does. The command has to come back to these values and not to those of a new window.
    const int layer = w.settings().GetCurrentLayer();
    const int bend = w.settings().wireBend;
    // Sets the alignment and records it in one go, so that the check at the end compares with a
    // value chosen here.
    const int align = w.settings().textAlign = 7;
    RunAndUndo(w, {QString::fromLatin1(c.line)}, c.steps, c.name);
    EXPECT_TRUE(w.messages().isEmpty()) << c.name << ": " << w.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.Pins(), c.pins) << c.name;
    EXPECT_EQ(w.Drawn(), c.drawn) << c.name;
    // No placing step: the command is over and the settings are as they were.
    EXPECT_EQ(w.array(), nullptr) << c.name;
    EXPECT_EQ(w.settings().GetCurrentLayer(), layer) << c.name;
    EXPECT_EQ(w.settings().wireBend, bend) << c.name;
    EXPECT_EQ(w.settings().textAlign, align) << c.name;
    // This option is not reached through the window, so a value left behind by the command would
    // outlive the window of this row.
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.GroupDefault")), QStringLiteral("0")) << c.name;
  }
}

// The width is the name's width in whole pitches, rounded down, plus three: a name 2.4 pitches
// wide gives 2 + 3 = 5 pitches. The height of a single column is the count plus one, so nine pins
// give ten pitches.
TEST(PinArrayLayout, AWideNameWidensTheBody)
{
  tSymbolWindow w;
  SetTextSize(w.settings(), QStringLiteral("0.1"));
  cCmdPinArrayDialog dialog(&w.window(), nullptr);
  // The names the layout measures: the last one's width decides the body for any count.
  const int32_t narrow = dialog.MeasureName(QStringLiteral("P1"));
  const int32_t wide = dialog.MeasureName(QStringLiteral("PPPPPPP1"));
  // If the long name did not measure wider than the short one, the widths below would say nothing
  // about widening.
  ASSERT_LT(narrow, wide);
  for (const char* count : {"1", "2", "9"}) {
    // A new dialog for each count. ParseOptions has to come before LoadControls, which puts the
    // parsed words into the controls that Validate then reads.
    cCmdPinArrayDialog sized(&w.window(), nullptr);
    ASSERT_TRUE(sized.ParseOptions(QStringList{"L", "PPPPPPP", "1", count, "OFF", "OFF", "OFF", "OFF"}));
    sized.LoadControls();
    cMessageAnswers answers;
    ASSERT_TRUE(sized.Validate());
    EXPECT_EQ(sized.GetWidth(), Pitch * (wide / Pitch + 3)) << count;
    EXPECT_EQ(sized.GetHeight(), Pitch * (QByteArray(count).toInt() + 1)) << count;
  }
}

// The search moves the column one grid step to the right per try, and its tries are the steps 0 to
// 9999. With steps 0 to 9998 blocked the last try succeeds; with one more pin in the way there is
// no try left.
TEST(PinArrayLayout, TheSearchGivesUpAfterTenThousandPitches)
{
  const struct {
    const char* name;
    int blocked;
    bool found;
  } cases[] = {
    {"free at the last try", 9999, true},
    {"every try blocked", 10000, false},
  };
  for (const auto& c : cases) {
    tSymbolWindow w;
    PointPins(w);
    // A fine grid, so that ten thousand steps stay inside the drawing area.
    w.drawing()->GetGrid().Set(0.001, 1, unitInch, unitInch, 0.001, unitInch, unitInch);
    // A hundredth of Pitch, matching the 0.001 inch grid. The farthest try is then 9999 * 8128 =
    // 81271872 units, while at the normal pitch it would be 9999 * 812800, more than an int32_t
    // can hold.
    constexpr int32_t fine = 8128;
    // A pin on each candidate point of a one-pin column, left to right.
    for (int i = 0; i < c.blocked; ++i) {
      // The blocking pins go straight into the symbol, not through PIN commands. They sit one step
      // below the origin, where the only pin of the column would go.
      auto* pin = new oPin(w.symbol);
      pin->Set(i * fine, -fine, 0, plPoint, cRotation(), 0, 3, 0, QStringLiteral("B%1").arg(i));
      w.symbol->Insert(pin);
    }
    // Taken after the blocking pins are in, so that the comparison below covers the PINARRAY line
    // alone.
    const int steps = w.undo().GetStepCount();
    w.Type(QStringLiteral("PINARRAY L p 1 1 OFF OFF OFF OFF"));
    if (c.found) {
      EXPECT_TRUE(w.messages().isEmpty()) << c.name;
      const oPin* pin = w.symbol->FindPin(QStringLiteral("P1"));
      ASSERT_NE(pin, nullptr) << c.name;
      int32_t x = 0, y = 0;
      pin->GetCenter(x, y);
      EXPECT_EQ(x, 9999 * fine) << c.name;
    } else {
      EXPECT_EQ(w.messages(), QStringList(QStringLiteral("Cannot place pins near the origin, use the Delete Existing "
                                                         "objects option or move pins prior to starting this command.")))
        << c.name;
      EXPECT_EQ(w.symbol->FindPin(QStringLiteral("P1")), nullptr) << c.name;
      EXPECT_EQ(w.undo().GetStepCount(), steps) << c.name;
    }
  }
}

// One dialog is validated again and again, as when a user corrects an entry. The layout must be
// built anew from x = 0 each time and not carry over the shift or the points of the round before.
TEST(PinArrayLayout, EveryValidationStartsAtTheOrigin)
{
  tSymbolWindow w;
  // The first point of a one-pin column of point pins is taken.
  w.Type(QStringLiteral("PIN 'X' (0 -0.1);"));
  // Ends the command that the typed line may have left active before the dialog is made for the
  // same window.
  w.window().EndCommand(true);
  cCmdPinArrayDialog dialog(&w.window(), nullptr);
  ASSERT_TRUE(dialog.ParseOptions(QStringList{"L", "p", "1", "1", "OFF", "OFF", "OFF", "OFF"}));
  dialog.LoadControls();
  cMessageAnswers answers;
  // X occupies (0 -1), so the layout moves one pitch to the right. The second round must give the
  // same single point, not a second one added to the first.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(dialog.Validate()) << round;
    EXPECT_EQ(dialog.GetOriginX(), Pitch) << round;
    EXPECT_EQ(dialog.GetPinPoints(), QVector<tPoint>({tPoint(Pitch, -Pitch)})) << round;
  }
  // A failed validation leaves no layout; Delete existing skips the search, so the
  // layout is where every one starts.
  dialog.findChild<QLineEdit*>(QStringLiteral("startIndex"))->setText(QString());
  // The empty start index is read from the edit, not from the words parsed earlier, which is why
  // the same dialog can fail now and pass again below.
  EXPECT_FALSE(dialog.Validate());
  EXPECT_TRUE(dialog.GetPinPoints().isEmpty());
  dialog.findChild<QLineEdit*>(QStringLiteral("startIndex"))->setText(QStringLiteral("1"));
  dialog.findChild<QCheckBox*>(QStringLiteral("deleteObjsCheckbox"))->setChecked(true);
  ASSERT_TRUE(dialog.Validate());
  // X is still in the symbol, so an origin of 0 shows both that the search was skipped and that
  // the pitch of the earlier rounds is gone.
  EXPECT_EQ(dialog.GetOriginX(), 0);
  EXPECT_EQ(dialog.GetPinPoints(), QVector<tPoint>({tPoint(0, -Pitch)}));
  // The collector has been there since before the first round, so this also shows that the
  // successful validations gave no message.
  EXPECT_EQ(answers.Texts(), QStringList({"Start index must be an integer >= 0"}));
}

// The edit shows the name as typed, and capitals appear only in the generated names: p with start
// 0 and count 2 gives P0 and P1. The side letter and the switches are accepted in any case.
TEST(PinArrayLayout, ACommandLineNameKeepsItsCaseInTheEdit)
{
  tSymbolWindow w;
  cCmdPinArrayDialog dialog(&w.window(), nullptr);
  ASSERT_TRUE(dialog.ParseOptions(QStringList{"l", "p", "0", "2", "on", "Off", "oFF", "OFF"}));
  dialog.LoadControls();
  EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("name"))->text(), QStringLiteral("p"));
  EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxL"))->isChecked());
  EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("genRectCheckbox"))->isChecked());
  cMessageAnswers answers;
  ASSERT_TRUE(dialog.Validate());
  EXPECT_EQ(dialog.GetNames(), QStringList({"P0", "P1"}));
}


} // namespace PinArrayTest
