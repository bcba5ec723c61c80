/*
 * Checks the combo boxes for drawing parameters: which entries they list, which one is selected,
 * what they send and what reaches the settings. Lists are filled by free Fill functions or by the
 * boxes' constructors, and Update selects again from the current value. Number, size and rotation
 * boxes send their text with ParameterSet, and the window passes it on to the settings. The wire
 * bend and via pattern boxes store the choice themselves first and then send an empty text, so
 * listeners must read the settings.
 */
#include "u_ctrl/parametercombobox.h"

#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "commands/d_rotate.h"
#include "parameter_window.h"
#include "scoped_setting.h"
#include "settings.h"
#include "u_ctrl/toolbar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <climits>

using namespace ParameterControlTest;

namespace {

QStringList Texts(const QComboBox& box)
{
  QStringList texts;
  for (int i = 0; i < box.count(); ++i)
    texts << box.itemText(i);
  return texts;
}

// What a box sends, as "code text".
struct tSent {
  explicit tSent(cParameterComboBox& box)
  {
    // The lambda appends to this object, so it must not be moved and must outlive the box's last
    // signal. An empty text leaves only the code and a blank, as in "116 ".
    QObject::connect(&box, &cParameterComboBox::ParameterSet, [this](ePrimitiveAttributes code, const QString& text) {
      lines << QStringLiteral("%1 %2").arg(code).arg(text);
    });
  }
  QStringList lines;
};

// The user moves one entry down with the arrow key, as on a closed list.
void PressDown(QComboBox& box)
{
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&box, &down);
}

// The user chooses the entry: the one above becomes current, then the arrow key moves
// onto it, which activates it.
void Choose(QComboBox& box, int index)
{
  // Entry 0 has none above it to start from. A failed ASSERT leaves only this helper; the calling
  // test goes on.
  ASSERT_GT(index, 0);
  // setCurrentIndex does not emit activated, so this step does not count as a choice by the user;
  // only the key press does.
  box.setCurrentIndex(index - 1);
  PressDown(box);
}

}  // namespace

// The height is the icon size plus 2, here 20 + 2 = 22, and it is set both on the box and, by
// style sheet, on the entries of its list.
TEST(ParameterComboBox, HeightFollowsTheIconSize)
{
  cScopedSetting size("Interface.IconSize", "20");
  tDrawWindow board(DrawCommandTest::edBoard);
  // The numbers below hold only for this size, so the test stops here if the shared size did not
  // follow the setting.
  ASSERT_EQ(cToolBar::GetSharedIconSize(), 20);
  int value = 3;
  cParameterComboBox4Numbers box(&BarOf(board), &board.settings(), ocRows, 1, 6, &value, QStringLiteral("Rank"),
                                 QString(), nullptr, 1);
  EXPECT_EQ(box.minimumHeight(), 22);
  EXPECT_EQ(box.styleSheet(), QStringLiteral("cParameterComboBox QAbstractItemView::item { height:22px; }"));
  // The box is never shown, so the style sheet has to be applied by hand, to the box and to its
  // view, before the row height can be measured.
  box.ensurePolished();
  box.view()->ensurePolished();
  EXPECT_EQ(box.view()->sizeHintForRow(0), 22) << "the list's entries are as high as the box";
  EXPECT_EQ(box.statusTip(), QStringLiteral("Rank")) << "no status tip: the tool tip";
}

// Steps run from min and stop at or before max: 0 to 35 by 10 ends at 30, and -127 to 127 by 1
// gives 255 entries. Step 0 lists only the two ends, or one entry if they are equal. In these
// cases the box is editable just where the step is 1.
TEST(ParameterComboBox, NumberRanges)
{
  QComboBox box;
  struct Case {
    const char* what;
    int min;
    int max;
    int step;
    const char* suffix;
    int current;
    int count;
    const char* first;
    const char* last;
    bool editable;
    const char* selected;
  } cases[] = {
    {"columns", -127, 127, 1, nullptr, 8, 255, "-127", "127", true, "8"},
    {"step 0: the ends only", 0, 100, 0, nullptr, 100, 2, "0", "100", false, "100"},
    {"step 0 on one number", 5, 5, 0, nullptr, 5, 1, "5", "5", false, "5"},
    {"suffix", 0, 100, 1, "%", 50, 101, "0 %", "100 %", true, "50 %"},
    {"step 10", 0, 35, 10, nullptr, 20, 4, "0", "30", false, "20"},
    {"whole int range, step 0", 0, INT_MAX, 0, nullptr, 0, 2, "0", "2147483647", false, "0"},
    {"ends at the largest int", INT_MAX - 2, INT_MAX, 1, nullptr, INT_MAX, 3, "2147483645", "2147483647", true,
     "2147483647"},
    {"from the smallest to the largest int", INT_MIN, INT_MAX, 0, nullptr, 1, 2, "-2147483648", "2147483647", false,
     ""},
  };
  for (const Case& c : cases) {
    // The same box serves all cases, so each fill must replace the entries and the editable state
    // of the one before. The ranges up to INT_MAX need care in the filling loop: an int stepped
    // past 2147483647 overflows, and INT_MAX - INT_MIN does not fit an int either.
    FillNumberRange(&box, c.min, c.max, c.current, nullptr, c.suffix, c.step);
    ASSERT_EQ(box.count(), c.count) << c.what;
    EXPECT_EQ(box.itemText(0), QLatin1String(c.first)) << c.what;
    EXPECT_EQ(box.itemText(box.count() - 1), QLatin1String(c.last)) << c.what;
    EXPECT_EQ(box.isEditable(), c.editable) << c.what;
    // A current value without an entry, such as 1 between the two ends of the int range, leaves
    // index -1, which is compared as an empty text.
    EXPECT_EQ(box.currentIndex() >= 0 ? box.itemText(box.currentIndex()) : QString(), QLatin1String(c.selected))
      << c.what;
  }
  const int given = 2;
  FillNumberRange(&box, 0, 6, 4, &given, nullptr, 1);
  EXPECT_EQ(box.currentText(), QStringLiteral("2")) << "a given value wins over the one in force";
}

TEST(ParameterComboBox, NumbersBoxFindsTheValueBehindItsSuffix)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  int ratio = 8;
  cParameterComboBox4Numbers box(&BarOf(board), &board.settings(), ocRatio, 0, 100, &ratio,
                                 QStringLiteral("Select text ratio"), QStringLiteral("Ratio"), "%", 1);
  EXPECT_EQ(box.currentText(), QStringLiteral("8 %"));
  EXPECT_EQ(box.statusTip(), QStringLiteral("Ratio"));
  ratio = 50;
  box.Update();
  EXPECT_EQ(box.currentText(), QStringLiteral("50 %"));
  // Update only moves the selection; the 101 entries for 0 to 100 are neither doubled nor dropped.
  EXPECT_EQ(box.count(), 101);
  // Outside 0 to 100, so no entry matches and the selection stays on the last match.
  ratio = 500;
  box.Update();
  EXPECT_EQ(box.currentText(), QStringLiteral("50 %")) << "no entry holds the value: nothing changes";
}

// An entry is the class number and its name, and classes without a name are left out, so only 0
// and 3 appear. Numbers in the list therefore do not equal the entry indexes.
TEST(ParameterComboBox, NetClassesWithNamesOnly)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cDesignRules rules;
  rules.SetNetClass(cNetClass(3, QStringLiteral("Power")), 3);
  cDrawingSettings& settings = board.settings();
  settings.netClass = 3;
  cParameterComboBox4NetClasses box(&BarOf(board), &settings, &rules, ocClass, QStringLiteral("Select net class"));
  EXPECT_EQ(Texts(box), (QStringList{QStringLiteral("0 default"), QStringLiteral("3 Power")}));
  EXPECT_EQ(box.currentText(), QStringLiteral("3 Power"));
  // A given class wins over the one in force, which is still 3 here.
  const int given = 0;
  FillNetClassList(&box, settings, &rules, &given);
  EXPECT_EQ(box.currentText(), QStringLiteral("0 default"));
  // Unlike the number box, which keeps its old selection when the value has no entry, this box
  // drops the selection.
  settings.netClass = 5;
  box.Update();
  EXPECT_EQ(box.currentIndex(), -1) << "a class without a name is no entry to select";
}

TEST(ParameterComboBox, LengthListsAndKeywords)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cDrawingSettings& settings = board.settings();
  // The list is emptied first so that the expected texts depend only on the two widths added here.
  settings.wireWidth.Clear();
  settings.wireWidth.Add(320000, false);
  // Added last, so it is the current width, yet the box lists by size: 160000 is 0.5 and stands
  // before 320000, which is 1.
  settings.wireWidth.Add(160000, false);
  cParameterComboBox4Sizes widths(&BarOf(board), &settings, ocWidth, &settings.wireWidth, QStringLiteral("Width"));
  EXPECT_EQ(Texts(widths), settings.wireWidth.GetTexts());
  EXPECT_TRUE(widths.isEditable());
  EXPECT_EQ(widths.currentText(), QStringLiteral("0.5")) << "the most recent width";
  // This width is not in the settings' list. The fill puts it into the box in its place by size,
  // as 2, and selects it.
  const int other = 640000;
  FillSizeList(&widths, settings.wireWidth, &other);
  EXPECT_EQ(Texts(widths), (QStringList{"0.5", "1", "2"}));
  EXPECT_EQ(widths.currentText(), QStringLiteral("2"));

  // An index into WireStyleWords, counted from 0, so 2 selects the third word.
  const int index = 2;
  cParameterComboBox4Strings styles(&BarOf(board), &settings, ocStyle, WireStyleWords, &index,
                                    QStringLiteral("Style"));
  EXPECT_EQ(Texts(styles), (QStringList{"continuous", "longdash", "shortdash", "dashdot"}));
  EXPECT_EQ(styles.currentText(), QStringLiteral("shortdash"));
  // The index variable still says 2, so an Update that selected from it would go back to
  // shortdash.
  styles.setCurrentIndex(0);
  styles.Update();
  EXPECT_EQ(styles.currentText(), QStringLiteral("continuous")) << "the keyword box selects nothing on Update";
  // The last argument limits the list to the first two words, and a null index leaves nothing
  // selected.
  FillStringList(&styles, WireStyleWords, nullptr, 2);
  EXPECT_EQ(Texts(styles), (QStringList{"continuous", "longdash"}));
  EXPECT_EQ(styles.currentIndex(), -1);
}

// Leaving the box sends its text only if it differs from the text on entering. The spin box, by
// contrast, sends whenever it loses the focus.
TEST(ParameterComboBox, FocusSendsOnlyAChangedText)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cDrawingSettings& settings = board.settings();
  cParameterComboBox4Sizes box(&BarOf(board), &settings, ocWidth, &settings.wireWidth, QStringLiteral("Width"));
  tSent sent(box);
  // sendEvent delivers at once and does not take ownership, so the same two events can be sent
  // repeatedly from the stack.
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&box, &in);
  QApplication::sendEvent(&box, &out);
  EXPECT_TRUE(sent.lines.isEmpty()) << "an unchanged box sends nothing";
  QApplication::sendEvent(&box, &in);
  // setEditText alone sends nothing; the text goes out when the focus leaves. At 320000 units for
  // 1, 0.75 is stored as 240000.
  box.setEditText(QStringLiteral("0.75"));
  QApplication::sendEvent(&box, &out);
  EXPECT_EQ(sent.lines, QStringList{QStringLiteral("1 0.75")});
  EXPECT_EQ(settings.wireWidth.GetCurrent(), 240000) << "the window let the settings take it";
}

// A layer is listed only if it is in the allowed set and both low bits of its flags are set.
TEST(ParameterComboBox, LayerListShowsExistingAllowedLayers)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cDrawingSettings& settings = board.settings();
  cLayerInfo& table = settings.GetLayerInfo();
  table.flags[2] |= 0x03;
  // Clearing one of the two bits is enough to take layer 15 off the list, although the set allows
  // it.
  table.flags[15] &= uint8_t(~0x02);
  cLayerSet allowed;
  allowed.InsertRange(1, 16);
  allowed.Insert(21);
  // This is 0x110; the box must look up the low byte, 0x10, and so select layer 16.
  settings.SetCurrentLayer(16 + 0x100);
  cParameterComboBox4Layers2 box(&BarOf(board), &board.canvas(), allowed, QStringLiteral("Select layer"));
  ASSERT_GT(box.count(), 0);
  EXPECT_TRUE(box.itemText(0).startsWith(QStringLiteral("1 "))) << box.itemText(0).toStdString();
  QStringList numbers;
  // An entry starts with the layer number followed by a blank, so the part before the first blank
  // is the number.
  for (int i = 0; i < box.count(); ++i)
    numbers << box.itemText(i).section(QLatin1Char(' '), 0, 0);
  for (const QString& number : numbers) {
    const int layer = number.toInt();
    EXPECT_TRUE(allowed.Contains(layer)) << layer;
    EXPECT_EQ(table.flags[layer] & 0x03, 0x03) << layer;
  }
  EXPECT_FALSE(numbers.contains(QStringLiteral("15"))) << "a layer the drawing does not have";
  EXPECT_TRUE(numbers.contains(QStringLiteral("21")));
  EXPECT_FALSE(numbers.contains(QStringLiteral("20"))) << "a layer outside the allowed set";
  EXPECT_EQ(box.itemData(box.currentIndex()).toInt(), 16) << "the current layer by its low byte";
  EXPECT_EQ(box.iconSize().width(), cToolBar::GetSharedIconSize());

  // A null canvas is accepted and gives an empty list.
  cParameterComboBox4Layers2 without(&BarOf(board), nullptr, allowed, QStringLiteral("Select layer"));
  EXPECT_EQ(without.count(), 0);
}

// The list of angles is shared by all rotation boxes, so 45, added by building the first box, is
// offered by the second as well. Angles are stored with 4096 units to a full turn: 512 is 45
// degrees, 256 is 22.5.
TEST(ParameterComboBox, RotationAnglesGrowForGood)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cDrawingSettings& settings = board.settings();
  settings.rotation = cRotation(uint16_t(512));
  cParameterComboBoxRotation first(&BarOf(board), &settings);
  EXPECT_EQ(first.currentText(), QStringLiteral("45"));
  settings.rotation = cRotation(uint16_t(cRotation::MirrorBit | cRotation::HalfTurn));
  cParameterComboBoxRotation second(&BarOf(board), &settings);
  const QStringList texts = Texts(second);
  EXPECT_TRUE(texts.contains(QStringLiteral("45"))) << texts.join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(texts.indexOf(QStringLiteral("45")) + 1, texts.indexOf(QStringLiteral("90"))) << "in ascending order";
  EXPECT_EQ(second.currentText(), QStringLiteral("180")) << "the mirror bit is no part of the angle";
  EXPECT_TRUE(cParameterComboBoxRotation::GetSharedAngles().contains(45.0));

  // A drag rotation shows its angle without extending the list.
  const bool dragWas = cCmdRotate::DragActive;
  // While this flag is set, Update shows an angle that is not in the list as plain text and adds
  // it neither to the box nor to the shared list.
  cCmdRotate::DragActive = true;
  // 1911 * 360 / 4096 is 167.96, which the box shows rounded as 168.
  settings.rotation = cRotation(uint16_t(cRotation::MirrorBit | 1911));  // 167.96 degrees
  second.Update();
  // Put back before the checks, since the flag is global and would otherwise affect the boxes of
  // later tests.
  cCmdRotate::DragActive = dragWas;
  EXPECT_EQ(second.currentText(), QStringLiteral("168"));
  EXPECT_EQ(Texts(second), texts);
  EXPECT_FALSE(cParameterComboBoxRotation::GetSharedAngles().contains(168.0));

  tSent sent(second);
  second.setEditText(QStringLiteral("22.5"));
  // Setting the edit text does not raise textActivated, so the signal of a confirmed entry is sent
  // by hand.
  emit second.textActivated(second.currentText());
  EXPECT_EQ(sent.lines, QStringList{QStringLiteral("50 22.5")}) << "a typed angle goes out unchanged";
  EXPECT_EQ(settings.rotation.word, cRotation::MirrorBit | 256) << "the mirror letter stays in front";
}

// One entry can stand for several bends, so a bend may be found at more than one index, and the
// last match wins.
TEST(ParameterComboBox, WireBendBoxSelectsTheLastEntryHoldingTheBend)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cDrawingSettings& settings = board.settings();
  settings.SetBendScheme(0);
  const cWireBendTable table = settings.GetWireBendTable();
  QStringList icons;
  for (const tWireBendEntry& entry : table)
    icons << entry.iconKey;
  EXPECT_EQ(icons, (QStringList{"WireBend0", "WireBend1", "WireBend2", "WireBend5", "WireBend6", "WireBend7"}));
  // Bend 5 is held by WireBend5 at index 3 and by WireBend6 at index 4, so index 4 is selected.
  settings.wireBend = 5;
  cParameterComboBox4WireBendShapes box(&BarOf(board), &settings, QStringLiteral("Select Wire Bend"), table);
  EXPECT_EQ(box.count(), 6);
  EXPECT_EQ(box.currentIndex(), 4) << "WireBend6 stands for 5 as well and comes last";
  EXPECT_TRUE(box.itemText(0).isEmpty());
  tSent sent(box);
  // Entry 3 stores bend 5, and showing that bend again moves the selection on to entry 4. The
  // visible entry need not be the one just chosen.
  Choose(box, 3);
  EXPECT_EQ(settings.wireBend, 5) << "the WireBend5 entry stores its own bend";
  EXPECT_EQ(sent.lines, QStringList{QStringLiteral("116 ")});
  EXPECT_EQ(box.currentIndex(), 4) << "shown again: the last entry holding the bend";
  // The first entry holds bend 4 besides its own, so index 0 is selected.
  settings.wireBend = 4;
  box.Update();
  EXPECT_EQ(box.currentIndex(), 0);
  settings.wireBend = 8;
  box.Update();
  EXPECT_EQ(box.currentIndex(), 0) << "a bend of no entry leaves the selection";

  cMessageAnswers answers;
  // Six entries have the indexes 0 to 5, so 6 is the first one outside the table.
  box.SetWireBend(6);
  EXPECT_TRUE(answers.Contains(QStringLiteral("parametercombobox.cpp"))) << "an internal error";
  EXPECT_EQ(settings.wireBend, 8) << "nothing stored";
}

TEST(ParameterComboBox, ViaPatternIsStoredBeforeTheWindowHearsOfIt)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cDrawingSettings& settings = board.settings();
  settings.viaPattern = 0;
  cParameterComboBox4ViaPattern box(&BarOf(board), &settings, QStringLiteral("Select Via Pattern"));
  EXPECT_EQ(box.count(), 4);
  EXPECT_EQ(box.currentIndex(), 0);
  QStringList seen;
  QObject::connect(&box, &cParameterComboBox::ParameterSet,
                   [&](ePrimitiveAttributes code, const QString& text) {
                     // The pattern is read while the signal is being delivered, so the recorded
                     // line proves that the new value was stored before the announcement.
                     seen << QStringLiteral("%1 '%2' pattern %3").arg(code).arg(text).arg(settings.viaPattern);
                   });
  PressDown(box);
  PressDown(box);
  EXPECT_EQ(seen, (QStringList{"116 '' pattern 1", "116 '' pattern 2"}));
  settings.viaPattern = 3;
  emit BarOf(board).UpdateChildren();
  EXPECT_EQ(box.currentIndex(), 3);

  cMessageAnswers answers;
  // Four entries allow 0 to 3. An index outside resets the pattern to 0, whereas SetWireBend
  // leaves the stored bend alone.
  box.SetViaPattern(7);
  EXPECT_FALSE(answers.Messages().isEmpty()) << "an index outside the list is an internal error";
  EXPECT_EQ(settings.viaPattern, 0);

  settings.viaShape = 2;
  cParameterComboBox4ViaShapes shapes(&BarOf(board), &settings, QStringLiteral("Select Via Shape"));
  EXPECT_EQ(shapes.count(), 3);
  EXPECT_EQ(shapes.currentIndex(), 2);
  Choose(shapes, 1);
  EXPECT_EQ(settings.viaShape, 1);
  EXPECT_EQ(shapes.currentIndex(), 1);
}

// Spans are made from layers counted from 0 and shown counted from 1: MakeViaSpan(0, 15) reads
// "1-16". The list is ordered by its layers, not by the order in which the spans were added.
TEST(ParameterComboBox, ViaSpansOfTheLayerSetup)
{
  tDrawWindow board(DrawCommandTest::edBoard);
  cDrawingSettings& settings = board.settings();
  InitViaSpanTable(settings.viaSpans);
  ASSERT_TRUE(AddViaSpan(settings.viaSpans, MakeViaSpan(0, 15), false));
  ASSERT_TRUE(AddViaSpan(settings.viaSpans, MakeViaSpan(0, 1), true));
  ASSERT_TRUE(AddViaSpan(settings.viaSpans, MakeViaSpan(14, 15), true));
  const QStringList allowed{"1-2", "1-16", "15-16"};
  struct Case {
    const char* what;
    cViaSpan inForce;
    bool given;
    cViaSpan span;
    QStringList texts;
    int selected;
  } cases[] = {
    {"the span in force", MakeViaSpan(0, 15), false, 0, allowed, 1},
    {"a disallowed span in force", MakeViaSpan(1, 2), false, 0, allowed, -1},
    {"a given allowed span", MakeViaSpan(0, 15), true, MakeViaSpan(14, 15), allowed, 2},
    {"a given disallowed span", MakeViaSpan(0, 15), true, MakeViaSpan(1, 2),
     allowed + QStringList{"2-3 (not in layer setup)"}, 3},
  };
  QComboBox box;
  for (const Case& c : cases) {
    settings.viaLayers = c.inForce;
    // A disallowed span in force gets no entry and leaves index -1. If it is given explicitly, it
    // is appended with a remark and selected, so the caller's value stays visible.
    FillViaSpanList(&box, settings, c.given ? &c.span : nullptr);
    EXPECT_EQ(Texts(box), c.texts) << c.what;
    EXPECT_EQ(box.currentIndex(), c.selected) << c.what;
  }
  settings.viaLayers = MakeViaSpan(1, 2);
  cParameterComboBox4ViaLength lengths(&BarOf(board), &settings);
  EXPECT_EQ(lengths.currentIndex(), -1);
  EXPECT_EQ(lengths.toolTip(), QStringLiteral("Select via layers"));
}
