/*
 * Drives parameter buttons and a spin box against plain fields and checks the exact values they
 * write. A test hands the bar of a tDrawWindow and the address of a field to a control, clicks or
 * types, then compares the field, the checked state and the signals sent. The control keeps using
 * that address, so the field must outlive it. A field changed directly shows on the control only
 * after the bar's UpdateChildren, which the window's ParameterChanged also sets off.
 */
#include "u_ctrl/parameterbuttons.h"

#include "parameter_window.h"
#include "settings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using namespace ParameterControlTest;

namespace {

// Counts the announcements of a button.
struct tAnnouncements {
  // The lambda holds this object's address and no context object ends the connection, so the
  // counter must stay in place and no announcement may come after it is gone.
  explicit tAnnouncements(cParameterButton& button)
  {
    QObject::connect(&button, &cParameterButton::ParameterChanged, [this] { ++count; });
  }
  int count = 0;
};

// Decides whether a button joins a QButtonGroup at all and, if so, whether that group is
// exclusive.
enum eGroup { grNone, grExclusive, grShared };

}  // namespace

// A click computes (field & ~mask) | value: 0x1400 under mask 0x0FFF keeps 0x1000, and 2048
// (0x0800) makes it 0x1800. With mask -1 nothing is kept, which leaves 0x0800.
TEST(ParameterButton, ClicksWriteTheValueUnderTheMask)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  struct Case {
    const char* what;
    eGroup group;
    int value;
    int mask;
    uint16_t field;
    bool setBefore;
    // The field after each of two clicks.
    uint16_t afterFirst;
    uint16_t afterSecond;
  } cases[] = {
    {"angle under 0x0FFF keeps the mirror bit", grExclusive, 2048, 0x0FFF, 0x1400, false, 0x1800, 0x1800},
    {"all bits replace the word", grExclusive, 2048, -1, 0x1400, false, 0x0800, 0x0800},
    {"a bit of a set toggles in a shared group", grShared, 8, 8, 9, true, 1, 9},
    {"without a group a set button writes again", grNone, 4, 4, 4, true, 4, 4},
  };
  for (const Case& c : cases) {
    // The button writes through the pointer, so it gets a local copy and the table row stays as
    // the reference.
    uint16_t field = c.field;
    QButtonGroup group;
    // An exclusive group does not let its checked button go off, so the second click writes the
    // same value again. In the shared group the button can go off, which clears its bit: 9 becomes
    // 1, then 9 again.
    group.setExclusive(c.group == grExclusive);
    cParameterButton button(&bar, QIcon(), c.value, 2, &field, c.mask, QStringLiteral("B"), QString());
    if (c.group != grNone)
      group.addButton(&button);
    tAnnouncements announced(button);
    EXPECT_EQ(button.IsSet(), c.setBefore) << c.what;
    EXPECT_EQ(button.isChecked(), c.setBefore) << c.what;
    button.click();
    EXPECT_EQ(field, c.afterFirst) << c.what;
    // The checked state must follow the field after the click, also for the button without a
    // group, where a plain checkable button would have gone off.
    EXPECT_EQ(button.isChecked(), button.IsSet()) << c.what;
    button.click();
    EXPECT_EQ(field, c.afterSecond) << c.what;
    EXPECT_EQ(announced.count, 2) << c.what << ": every click announces, also one that changed nothing";
  }
}

// The masked bits alone change: 0xF0 with 0x03 under 0x0F gives 0xF3, and 0x00AB0000 under
// 0x00FF0000 turns the 34 of 0x12345678 into AB.
TEST(ParameterButton, ByteAndIntFieldsKeepTheirNeighbours)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  // The bytes lie side by side, so a write wider than one byte at the middle one would run into
  // its neighbour.
  struct {
    uint8_t before = 0x5A;
    uint8_t byte = 0xF0;
    uint8_t after = 0xA5;
    int32_t word = 0x12345678;
  } fields;
  cParameterButton byteButton(&BarOf(board), QIcon(), 0x03, 1, &fields.byte, 0x0F, QString(), QString());
  cParameterButton intButton(&BarOf(board), QIcon(), 0x00AB0000, 4, &fields.word, 0x00FF0000, QString(),
                             QString());
  byteButton.click();
  intButton.click();
  EXPECT_EQ(fields.byte, 0xF3);
  EXPECT_EQ(fields.word, 0x12AB5678);
  EXPECT_EQ(fields.before, 0x5A) << "a byte field writes one byte only";
  EXPECT_EQ(fields.after, 0xA5);
}

// In an exclusive group a click on the checked button does not change its checked state, so
// writing must hang on the click and not on a toggle. The field starts at 1, which makes the
// second button the checked one.
TEST(ParameterButton, ExclusiveGroupReclickAnnouncesAgain)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  uint32_t mode = 1;
  QButtonGroup group;
  cParameterButton first(&BarOf(board), QIcon(), 0, 4, &mode, -1, QStringLiteral("0"), QString());
  cParameterButton second(&BarOf(board), QIcon(), 1, 4, &mode, -1, QStringLiteral("1"), QString());
  group.addButton(&first);
  group.addButton(&second);
  tAnnouncements announced(second);
  ASSERT_TRUE(second.isChecked());
  mode = 7;  // changed elsewhere: the buttons still show the old state
  second.click();
  EXPECT_TRUE(second.isChecked());
  EXPECT_EQ(mode, 1u);
  EXPECT_EQ(announced.count, 1);
  first.click();
  EXPECT_EQ(mode, 0u);
  EXPECT_FALSE(second.isChecked()) << "the group unchecks the other button";
}

// Any nonzero byte counts as set, and a click stores the logical inverse, not flipped bits: 5
// becomes 0, then 1, then 0.
TEST(ParameterButton, ToggleInvertsTheByte)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  uint8_t flag = 5;
  cParameterToggleButton toggle(&BarOf(board), QIcon(), &flag, -1, QStringLiteral("Loop Remove"), QString());
  tAnnouncements announced(toggle);
  EXPECT_TRUE(toggle.IsSet());
  EXPECT_TRUE(toggle.isChecked());
  const uint8_t expected[] = {0, 1, 0};
  for (uint8_t value : expected) {
    toggle.click();
    EXPECT_EQ(flag, value);
    EXPECT_EQ(toggle.isChecked(), value != 0);
  }
  EXPECT_EQ(announced.count, 3);
}

TEST(ParameterButton, InvalidSizeIsAnInternalErrorAndLeavesTheField)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  uint32_t field = 0x01020304;
  // Has to exist before the button, because the constructor already reports the bad size.
  cMessageAnswers answers;
  cParameterButton button(&BarOf(board), QIcon(), 4, 3, &field, -1, QStringLiteral("B"), QString());
  EXPECT_TRUE(answers.Contains(QStringLiteral("Internal error (invalid parameter size: 3)")));
  EXPECT_FALSE(button.isChecked());
  tAnnouncements announced(button);
  button.click();
  EXPECT_EQ(field, 0x01020304u);
  EXPECT_EQ(announced.count, 1) << "the click still announces a change";
}

// An empty status tip falls back to the label, while the tool tip takes the label alone: a button
// with only a status tip has no tool tip.
TEST(ParameterButton, LabelAndStatusTip)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  uint8_t field = 0;
  struct Case {
    const char* label;
    const char* statusTip;
    const char* toolTip;
    const char* shownStatusTip;
  } cases[] = {
    {"", "", "", ""},
    {"Left", "", "Left", "Left"},
    {"Left", "Display left frame border", "Left", "Display left frame border"},
    {"", "Orientation", "", "Orientation"},
  };
  for (const Case& c : cases) {
    cParameterButton button(&BarOf(board), QIcon(), 1, 1, &field, -1, QString::fromLatin1(c.label),
                            QString::fromLatin1(c.statusTip));
    EXPECT_EQ(button.text(), QString::fromLatin1(c.label));
    EXPECT_EQ(button.toolTip(), QString::fromLatin1(c.toolTip)) << c.label << "/" << c.statusTip;
    EXPECT_EQ(button.statusTip(), QString::fromLatin1(c.shownStatusTip)) << c.label << "/" << c.statusTip;
  }
}

TEST(ParameterButton, UpdateChildrenShowsTheFieldAgain)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cParameterBar& bar = BarOf(board);
  uint32_t field = 0;
  cParameterButton button(&bar, QIcon(), 2, 4, &field, -1, QString(), QString());
  ASSERT_FALSE(button.isChecked());
  field = 2;
  emit bar.UpdateChildren();
  EXPECT_TRUE(button.isChecked());
  // With mask -1 the whole word is compared, so 3 does not count as set for the value 2 although
  // it contains that bit.
  field = 3;
  emit board.window().ParameterChanged();
  EXPECT_FALSE(button.isChecked()) << "the window's ParameterChanged reaches the buttons through the bar";
}

// Return and loss of focus each send the text, even if it was sent before, so one typed 3 goes out
// twice.
TEST(ParameterSpinBox, SendsItsTextOnReturnAndWhenLeft)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cDrawingSettings& settings = board.settings();
  settings.swapLevel = 2147483647;
  cParameterSpinBox box(&BarOf(board), ocSwapLevel, 0, 2147483647, &settings.swapLevel,
                        QStringLiteral("Select or enter swaplevel"));
  EXPECT_EQ(box.value(), 2147483647) << "the whole range shows the field";
  EXPECT_EQ(box.statusTip(), QStringLiteral("Select or enter swaplevel"));
  QStringList sent;
  QObject::connect(&box, &cParameterSpinBox::ParameterSet,
                   [&sent](ePrimitiveAttributes code, const QString& text) {
                     sent << QStringLiteral("%1 %2").arg(code).arg(text);
                   });
  // The typed digit must replace the selected text; added to the ten digits of 2147483647 it would
  // leave the range.
  box.selectAll();
  QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
  QApplication::sendEvent(&box, &three);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&box, &enter);
  // 26 is the numeric value of ocSwapLevel, printed in front of the text.
  EXPECT_EQ(sent, QStringList{QStringLiteral("26 3")});
  EXPECT_EQ(settings.swapLevel, 3) << "the window let the settings take the text";
  QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&box, &away);
  EXPECT_EQ(sent, (QStringList{QStringLiteral("26 3"), QStringLiteral("26 3")}));
  settings.swapLevel = 12;
  emit BarOf(board).UpdateChildren();
  EXPECT_EQ(box.value(), 12);
}
