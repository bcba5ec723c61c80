// The value boxes of dialogs: what each shows for its bound variable, what a choice and
// a confirmation store, what they refuse with which message, and that a refresh shows
// the variable again without counting as a choice.
#include "comboboxsetups/comboboxsetups.h"

#include "../commands/draw_window.h"
#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "message_answers.h"
#include "settings.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using DrawCommandTest::edBoard;
using DrawCommandTest::tDrawWindow;

QStringList Items(const QComboBox& box)
{
  QStringList texts;
  for (int i = 0; i < box.count(); ++i)
    texts << box.itemText(i);
  return texts;
}

// Types the text into an editable box and has it activated, as Return does.
void TypeAndActivate(QComboBox& box, const QString& text)
{
  box.setEditText(text);
  // Both signals are sent because the boxes differ in what they react to: tests below drive number
  // boxes with textActivated() alone and size boxes with activated() alone. Typing does not select
  // an entry, so the index sent may not belong to the text.
  emit box.textActivated(text);
  emit box.activated(box.currentIndex());
}

} // namespace

TEST(ComboBoxSetups, NumbersInARangeSelectRefreshAndCheckTheRange)
{
  int value = 50;
  cComboBox4Numbers box(true, 0, 100, 0, &value, "%", 1);
  EXPECT_TRUE(box.isEditable());
  // Both ends of the range are listed, so 0 to 100 makes 101 entries.
  EXPECT_EQ(box.count(), 101);
  EXPECT_EQ(box.currentText(), QStringLiteral("50 %"));
  int changed = 0;
  QObject::connect(&box, &cComboBoxSetup::ValueChanged, [&changed] { ++changed; });
  // The box is bound to the variable by pointer, so the variable must outlive it. A direct write
  // like this one is shown once Refresh() has run.
  value = 20;
  box.Refresh();
  EXPECT_EQ(box.currentText(), QStringLiteral("20 %"));
  EXPECT_EQ(changed, 0) << "a refresh is no choice";

  const struct {
    const char* typed;
    bool accepted;
    int stored;
  } cases[] = {
    {"150", false, 20},
    {"abc", false, 20}, // no number at all
    {"75 %", true, 75},
    {"-1", false, 20},
  };
  for (const auto& c : cases) {
    // Reset for each round, because an accepted text changes the variable: after "75 %" the
    // refusal of "-1" would otherwise leave 75 and not the 20 in the table.
    value = 20;
    cMessageAnswers answers;
    box.setEditText(QLatin1String(c.typed));
    // The flag works both ways: it goes in as true so that the box checks its text, and comes back
    // false if the text is refused.
    bool ok = true;
    box.Accept(&ok, true);
    EXPECT_EQ(ok, c.accepted) << c.typed;
    EXPECT_EQ(value, c.stored) << c.typed;
    EXPECT_EQ(answers.Texts(),
              c.accepted ? QStringList()
                         : QStringList{QStringLiteral("Invalid value: '%1'\n\n(valid range is 0..100)").arg(c.typed)})
      << c.typed;
  }
  // A box whose dialog already refused does not check again.
  box.setEditText(QStringLiteral("150"));
  cMessageAnswers quiet;
  bool ok = false;
  box.Accept(&ok, true);
  EXPECT_TRUE(quiet.Texts().isEmpty());

  // A chosen number in the range is stored and announced; one outside is refused with
  // the message, not announced, and the box shows the stored number again.
  int refused = 0;
  QObject::connect(&box, &cComboBoxSetup::ValueRefused, [&refused] { ++refused; });
  value = 20;
  TypeAndActivate(box, QStringLiteral("30"));
  cMessageAnswers answers;
  TypeAndActivate(box, QStringLiteral("300"));
  EXPECT_EQ(value, 30);
  // This counter runs from the start of the test. A count of 1 therefore also says that accepting
  // "75 %" stored without announcing, and that the two signals sent for "30" announced only once.
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Invalid value: '300'\n\n(valid range is 0..100)")});
  EXPECT_EQ(box.currentText(), QStringLiteral("30 %"));
}

// The number rows of the inspector: ratio, line distance, rank, roundness, columns and
// rows. A typed text that is no number of the range is reported with the range, stored
// nowhere, announced as no change, and the box shows the stored value again.
TEST(ComboBoxSetups, ARefusedNumberIsReportedAndShowsTheStoredValueAgain)
{
  // Four of the texts are just one step outside their range: 32 above 31, 0 below 1, -128 below
  // -127 and 27 above 26. Text without digits and empty text are refused with the same message.
  const struct {
    int min, max, stored;
    const char* suffix;
    const char* typed;
    const char* shown;
  } cases[] = {
      {0, 250, 50, "%", "999", "50 %"},   {0, 31, 8, "%", "32", "8 %"},   {1, 6, 1, nullptr, "0", "1"},
      {0, 100, 0, "%", "abc", "0 %"},     {-127, 127, 3, nullptr, "-128", "3"},
      {-26, 26, -2, nullptr, "27 rows", "-2"}, {0, 250, 50, "%", "", "50 %"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    cMessageAnswers answers;
    int value = c.stored;
    cComboBox4Numbers combo(true, c.min, c.max, value, &value, c.suffix, 1);
    int changes = 0, refusals = 0;
    QObject::connect(&combo, &cComboBox4Numbers::ValueChanged, [&] { ++changes; });
    QObject::connect(&combo, &cComboBox4Numbers::ValueRefused, [&] { ++refusals; });
    combo.setEditText(QLatin1String(c.typed));
    // Only the text signal is sent here, and it has to be enough for one refusal, one message and
    // the return to the stored value.
    emit combo.textActivated(QLatin1String(c.typed));
    EXPECT_EQ(value, c.stored);
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Invalid value: '%1'\n\n(valid range is %2..%3)")
                                               .arg(QLatin1String(c.typed))
                                               .arg(c.min)
                                               .arg(c.max)});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(refusals, 1);
    // The text comes back with its suffix, such as "50 %", or as the bare number where the suffix
    // is null.
    EXPECT_EQ(combo.currentText(), QLatin1String(c.shown));
  }
}

TEST(ComboBoxSetups, NumberListAndKeywords)
{
  int step = 180;
  // The false in first place makes this box read-only, which shows as a disabled widget; the boxes
  // built with true can be used.
  cComboBox4Numbers list(false, QVector<int>{0, 90, 180, 270}, 0, &step, nullptr);
  EXPECT_FALSE(list.isEditable());
  EXPECT_EQ(Items(list), (QStringList{"0", "90", "180", "270"}));
  EXPECT_EQ(list.currentText(), QStringLiteral("180"));
  EXPECT_FALSE(list.isEnabled());
  EXPECT_TRUE(list.IsReadOnly());
  // A chosen entry is stored and told, as in the range form.
  int listChanged = 0;
  QObject::connect(&list, &cComboBoxSetup::ValueChanged, [&listChanged] { ++listChanged; });
  // setCurrentIndex() does not send the signals of a user's choice, so the test sends one itself.
  // That reaches the box even though it is disabled.
  list.setCurrentIndex(3);
  emit list.textActivated(list.itemText(3));
  EXPECT_EQ(step, 270);
  EXPECT_EQ(listChanged, 1);

  static const char* const styles[] = {"continuous", "longdash", "shortdash", "dashdot", nullptr};
  int style = 2;
  // The count of 3 ends the list before "dashdot", although the table goes on to its null entry.
  // The variable holds the position, so 2 selects "shortdash".
  cComboBox4Strings strings(true, styles, &style, 3);
  EXPECT_EQ(Items(strings), (QStringList{"continuous", "longdash", "shortdash"}));
  EXPECT_EQ(strings.currentText(), QStringLiteral("shortdash"));
  int changed = 0;
  QObject::connect(&strings, &cComboBoxSetup::ValueChanged, [&changed] { ++changed; });
  // The current index is still 2 at this point, so the 1 that gets stored must come from the
  // signal's argument.
  emit strings.activated(1);
  EXPECT_EQ(style, 1);
  style = 0;
  strings.Refresh();
  EXPECT_EQ(strings.currentIndex(), 0);
  EXPECT_EQ(changed, 1);

  int position = 1;
  cComboBox4QStrings texts(true, QStringList{"a", "b", "c"}, &position);
  EXPECT_EQ(texts.currentText(), QStringLiteral("b"));
  texts.setCurrentIndex(2);
  emit texts.activated(2);
  EXPECT_EQ(position, 2);
  // The keyword table above moved to entry 0 on a refresh. This box stays on entry 2 although its
  // variable now says 0.
  position = 0;
  texts.Refresh();
  EXPECT_EQ(texts.currentIndex(), 2) << "keywords given as texts never refresh";
  // Unbound boxes show and store nothing.
  cComboBox4QStrings unbound(true, QStringList{"a", "b"}, nullptr);
  int silent = 0;
  QObject::connect(&unbound, &cComboBoxSetup::ValueChanged, [&silent] { ++silent; });
  emit unbound.activated(1);
  EXPECT_EQ(silent, 0);

  // Read-only is disabled, and back.
  strings.SetReadOnly(true);
  EXPECT_FALSE(strings.isEnabled());
  EXPECT_TRUE(strings.IsReadOnly());
  strings.SetReadOnly(false);
  EXPECT_FALSE(strings.IsReadOnly());
}

TEST(ComboBoxSetups, LayersListedByNumberInThreePlaces)
{
  tDrawWindow board(edBoard);
  cLayerSet layers;
  layers.Insert(1);
  layers.Insert(16);
  layers.Insert(21);
  uint8_t layer = 16;
  cComboBox4Layers box(true, &board.canvas(), layers, &layer);
  const QStringList items = Items(box);
  // This is a lower bound and not the size of the set. It has to be fatal, since front() on an
  // empty list is not allowed.
  ASSERT_GE(items.size(), 2);
  // The number is padded to three places, so 1 gets two blanks in front and 16 gets one.
  EXPECT_EQ(items.front(), QStringLiteral("  1 Top"));
  EXPECT_EQ(box.currentText(), QStringLiteral(" 16 Bottom"));
  EXPECT_FALSE(box.itemIcon(0).isNull()) << "each layer shows its swatch";
  int changed = 0;
  QObject::connect(&box, &cComboBoxSetup::ValueChanged, [&changed] { ++changed; });
  layer = 1;
  box.Refresh();
  EXPECT_EQ(box.currentText(), QStringLiteral("  1 Top"));
  emit box.textActivated(QStringLiteral(" 16 Bottom"));
  EXPECT_EQ(layer, 16);
  emit box.textActivated(QStringLiteral("Bottom"));
  EXPECT_EQ(layer, 16) << "a text without a number stores nothing";
  // One count is for " 16 Bottom" and one for the text without a number. The refresh before them
  // added none.
  EXPECT_EQ(changed, 2) << "and still announces";
}

TEST(ComboBoxSetups, NetClassesSkipUnnamedOnes)
{
  cDrawingSettings settings;
  cDesignRules rules;
  rules.GetNetClass(0)->SetName(QStringLiteral("default"));
  rules.GetNetClass(1)->SetName(QStringLiteral("power"));
  // The gap makes position and class number differ: class 3 stands at index 2. A box that mixed up
  // the two would fail the checks below.
  rules.GetNetClass(2)->SetName(QString());
  rules.GetNetClass(3)->SetName(QStringLiteral("signal"));
  int number = 0;
  cComboBox4NetClasses box(true, &settings, &rules, &number);
  EXPECT_EQ(Items(box), (QStringList{"0 default", "1 power", "3 signal"}));
  number = 3;
  box.Refresh();
  EXPECT_EQ(box.currentIndex(), 2);
  // The class is found by the number at the start of the text, not by the current index, which is
  // still 2.
  emit box.textActivated(QStringLiteral("1 power"));
  EXPECT_EQ(number, 1);
}

TEST(ComboBoxSetups, LengthsStoreAtOnceAndRefusedOnesAreNotAnnounced)
{
  cDrawingSettings settings;
  cParameterList& widths = settings.wireWidth;
  int width = 96000;
  cComboBox4Sizes box(true, &widths, &width);
  EXPECT_TRUE(box.isEditable());
  // The expected text is taken from the list itself, so the test does not depend on the unit in
  // which the lengths are written.
  EXPECT_EQ(box.currentText(), widths.GetTexts(nullptr, &width).at(box.currentIndex()));
  int changed = 0, refused = 0;
  QObject::connect(&box, &cComboBoxSetup::ValueChanged, [&changed] { ++changed; });
  QObject::connect(&box, &cComboBoxSetup::ValueRefused, [&refused] { ++refused; });
  // Takes an entry that is not the current one: the second if the first is shown, otherwise the
  // first. The list needs two entries for this.
  const QString other = box.itemText(box.currentIndex() == 0 ? 1 : 0);
  box.setCurrentText(other);
  emit box.activated(box.currentIndex());
  EXPECT_NE(width, 96000) << "chosen and stored";
  EXPECT_EQ(changed, 1);
  const int chosen = width;
  {
    cMessageAnswers answers;
    TypeAndActivate(box, QStringLiteral("99999"));
    EXPECT_EQ(answers.Texts().size(), 1) << "the list's own message";
    // value(0) gives an empty string when there is no message, so this line then fails with a
    // report, where at(0) would stop the whole program.
    EXPECT_TRUE(answers.Texts().value(0).startsWith(QStringLiteral("Invalid"))) << answers.Texts().value(0).toStdString();
  }
  EXPECT_EQ(width, chosen);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(refused, 1);
  // The box shows the stored width again.
  EXPECT_EQ(box.currentText(), other);
  {
    cMessageAnswers answers;
    // The refused text has to be typed again, because the box went back to the stored width after
    // the first refusal.
    box.setEditText(QStringLiteral("99999"));
    bool ok = true;
    box.Accept(&ok, true);
    EXPECT_FALSE(ok) << "and again when the dialog is confirmed";
  }
  width = 96000;
  box.Refresh();
  EXPECT_EQ(changed, 1);

  // Pairs: a refused pair is not announced either.
  {
    int pair[2] = {32000, 64000};
    cComboBox4Sizes2 pairs(true, &settings.smdSize, pair);
    int pairChanges = 0, pairRefusals = 0;
    QObject::connect(&pairs, &cComboBoxSetup::ValueChanged, [&] { ++pairChanges; });
    QObject::connect(&pairs, &cComboBoxSetup::ValueRefused, [&] { ++pairRefusals; });
    cMessageAnswers answers;
    TypeAndActivate(pairs, QStringLiteral("abc"));
    // Neither half of the pair may change when the text is refused.
    EXPECT_EQ(pair[0], 32000);
    EXPECT_EQ(pair[1], 64000);
    EXPECT_EQ(pairChanges, 0);
    EXPECT_EQ(pairRefusals, 1);
    EXPECT_EQ(answers.Texts().size(), 1);
  }

  // Pairs likewise.
  int pair[2] = {0, 0};
  cComboBox4Sizes2 pairs(true, &settings.smdSize, pair);
  box.setEditText(QString());
  pairs.setEditText(QStringLiteral("1 x 2"));
  bool ok = true;
  pairs.Accept(&ok, true);
  EXPECT_TRUE(ok);
  EXPECT_GT(pair[0], 0) << "in the list's unit";
  // The size of the unit is not spelled out here, so only the ratio is checked: "1 x 2" must store
  // a second length exactly twice the first.
  EXPECT_EQ(pair[1], 2 * pair[0]);
}

TEST(ComboBoxSetups, ViaSpansOutsideTheSetupAreKept)
{
  // A board's settings know the spans of its layer setup.
  tDrawWindow board(edBoard);
  cDrawingSettings& settings = board.settings();
  // The span counts layers from 0 and the text counts them from 1, so 1 and 4 are shown as "2-5".
  // As the layer setup lacks this span, the box adds it as its last entry.
  cViaSpan span = MakeViaSpan(1, 4);
  cComboBox4ViaLength box(true, &settings, &span);
  EXPECT_EQ(box.currentText(), QStringLiteral("2-5 (not in layer setup)"));
  EXPECT_EQ(box.currentIndex(), box.count() - 1);
  bool ok = true;
  {
    cMessageAnswers answers;
    // Confirming the dialog with the unlisted span untouched must neither complain nor alter it.
    box.Accept(&ok, true);
    EXPECT_TRUE(answers.Texts().isEmpty());
  }
  EXPECT_TRUE(ok);
  EXPECT_EQ(span, MakeViaSpan(1, 4));
  // A through via is allowed: choosing it stores and announces.
  int changed = 0;
  QObject::connect(&box, &cComboBoxSetup::ValueChanged, [&changed] { ++changed; });
  const int through = box.findText(QStringLiteral("1-16"));
  // findText() gives -1 for a missing text, which must not go on to be used as an index.
  ASSERT_GE(through, 0);
  box.setCurrentIndex(through);
  emit box.activated(through);
  EXPECT_EQ(span, ThroughViaSpan);
  emit box.activated(through);
  EXPECT_EQ(changed, 1) << "the same span again is no change";
  // A box built on this span showed the added entry, but a refresh to the same span leaves "1-16"
  // selected.
  span = MakeViaSpan(1, 4);
  box.Refresh();
  EXPECT_EQ(box.currentIndex(), through) << "the added entry does not read as the span alone";
}

// A variable that another editor set to a value outside the list: the refreshed box
// offers and shows what a box built afresh on it does, and drops the entry it no
// longer needs.
TEST(ComboBoxSetups, SizesRefreshedToAValueOutsideTheListShowItAsANewBoxDoes)
{
  cDrawingSettings settings;
  int width = 96000;
  // These two boxes live through all the cases, so an entry that an earlier case added and a
  // refresh failed to remove would still be in them.
  cComboBox4Sizes widths(true, &settings.wireWidth, &width);
  int pair[2] = {32000, 64000};
  cComboBox4Sizes2 pairs(true, &settings.smdSize, pair);
  int changed = 0;
  QObject::connect(&widths, &cComboBoxSetup::ValueChanged, [&changed] { ++changed; });
  QObject::connect(&pairs, &cComboBoxSetup::ValueChanged, [&changed] { ++changed; });
  // The order matters: the middle case returns to the starting values after 123457 and its pair,
  // so a leftover entry would show up against the new box. The last case tries a negative width
  // and a pair of zeros.
  const struct {
    int width;
    int pair[2];
  } cases[] = {{123457, {12345, 67891}}, {96000, {32000, 64000}}, {-5, {0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    width = c.width;
    pair[0] = c.pair[0];
    pair[1] = c.pair[1];
    widths.Refresh();
    pairs.Refresh();
    // The new boxes are bound to the same variables and serve as the expected result, so no list
    // texts need to be written out here.
    const cComboBox4Sizes freshWidths(true, &settings.wireWidth, &width);
    const cComboBox4Sizes2 freshPairs(true, &settings.smdSize, pair);
    EXPECT_EQ(Items(widths), Items(freshWidths));
    EXPECT_EQ(widths.currentText(), freshWidths.currentText());
    EXPECT_EQ(Items(pairs), Items(freshPairs));
    EXPECT_EQ(pairs.currentText(), freshPairs.currentText());
  }
  EXPECT_EQ(changed, 0) << "a refresh announces nothing";
}
