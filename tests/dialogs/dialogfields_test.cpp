// The number fields: what they accept, what they store and show, and how they refuse.
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "message_answers.h"
#include "qt_print.h"
#include "scoped_setting.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>
#include <climits>
#include <gtest/gtest.h>

namespace DialogFieldsTest {
// One Accept of a field whose text was typed, answered as the row asks.
struct Row {
  const char* what;
  QString typed;
  int answer;       // the message's button: mbOk keeps the text, mbCancel shows the value
  // The flag after Accept, which is handed in as true.
  bool accepted;
  QString message;  // empty: none
  QString shown;    // the text afterwards
};

// Runs one row against a field. The variable is passed by reference and must be the one the field
// is bound to, because it is compared after Accept has stored into it. Field and variable keep
// their state between calls, so a row starts from what the rows before it left.
template <typename Field, typename Value>
void Check(Field& field, const Row& row, const Value& variable, const Value& expected)
{
  cMessageAnswers answers;
  answers.Answer(row.answer);
  // Setting the text by code bypasses the validator, so Accept also gets texts that could not be
  // typed.
  field.setText(row.typed);
  bool ok = true;
  field.Accept(&ok, true);
  EXPECT_EQ(ok, row.accepted) << row.what;
  // No messages join to an empty string, so a row with an empty message demands that none
  // appeared. A second message would add a '|' and fail.
  EXPECT_EQ(answers.Texts().join(QLatin1Char('|')), row.message) << row.what;
  EXPECT_EQ(variable, expected) << row.what;
  EXPECT_EQ(field.text(), row.shown) << row.what;
  for (const auto& shown : answers.Messages())
    EXPECT_EQ(shown.flags, mkError | mbOk | mbCancel) << row.what;
}

// Lengths shown in millimetres.
struct DialogFields : ::testing::Test {
  // As a member of the fixture the setting is in place before a test body builds its first field.
  cScopedSetting metric{"Interface.PreferredUnit", "2"};
};
}  // namespace DialogFieldsTest

using namespace DialogFieldsTest;

TEST(IntEdit, AcceptsDecimalIntegersInItsRange)
{
  int value = 50;
  cIntEdit field(&value, 1, 100);
  EXPECT_EQ(field.text(), QStringLiteral("50"));
  const QString range = QStringLiteral("'0' is not in the valid\nrange '1..100'");
  const struct {
    Row row;
    // What the variable holds after the row. A refused text leaves the last accepted value: 50
    // until "007" stores 7, then 100, which the final row still expects.
    int expected;
  } rows[] = {
      {{"empty text changes nothing", "", mbOk, true, "", ""}, 50},
      {{"a lone minus", "-", mbOk, false, "'-' is not a valid number", "-"}, 50},
      {{"below the range, Ok keeps the text", "0", mbOk, false, range, "0"}, 50},
      {{"below the range, Cancel shows the value", "0", mbCancel, false, range, "50"}, 50},
      {{"above the range", "101", mbOk, false, "'101' is not in the valid\nrange '1..100'", "101"}, 50},
      {{"leading zeros are kept as typed", "007", mbOk, true, "", "007"}, 7},
      {{"the upper bound", "100", mbOk, true, "", "100"}, 100},
      {{"beyond 32 bits", "99999999999", mbOk, false, "'99999999999' is not in the valid\nrange '1..100'",
        "99999999999"},
       100},
  };
  for (const auto& r : rows)
    Check(field, r.row, value, r.expected);
}

TEST(IntEdit, ItsValidatorRefusesLettersAndTheFocusComesBackOnlyWhenReported)
{
  int value = 5;
  cDialog dialog(nullptr, QStringLiteral("Int"), 0, true);
  // The range reaches below zero and the validator lets a minus through, while the "a" is dropped.
  // The lone minus left over is what Accept refuses in both passes below.
  auto* field = new cIntEdit(&value, -100, 100);
  auto* other = new QLineEdit;
  dialog.GetContentLayout()->addWidget(field);
  dialog.GetContentLayout()->addWidget(other);
  field->clear();
  TypeText(field, QStringLiteral("a-"));
  EXPECT_EQ(field->text(), QStringLiteral("-"));
  const struct {
    bool report;
    bool focusBack;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    cMessageAnswers answers;
    // Each pass moves the focus away first, otherwise a return could not be told from a focus that
    // never left.
    other->setFocus();
    bool ok = true;
    field->Accept(&ok, c.report);
    EXPECT_FALSE(ok);
    EXPECT_EQ(answers.Messages().size(), c.report ? 1 : 0);
    const auto focusBack = [&]() { return dialog.focusWidget() == field; };
    // The focus comes back through the event loop, so the test has to wait for it. An expected
    // return ends the wait early and gets a generous limit; its absence can only be shown by
    // waiting to the end, so that limit is short.
    EXPECT_EQ(ProcessEventsUntil(focusBack, c.focusBack ? 10000 : 150), c.focusBack) << c.report;
  }
}

TEST(IntEdit, ChangesAreStoredAndTold)
{
  int value = 5;
  cIntEdit field(&value, 1, 100);
  QList<int> told;
  QObject::connect(&field, &cIntEdit::ValueChanged, [&](int v) { told << v; });
  field.setText(QStringLiteral("5"));
  field.Accept(nullptr, true);
  // The accepted 5 equals the stored value, so nothing is told.
  EXPECT_TRUE(told.isEmpty());
  field.setText(QStringLiteral("6"));
  PressKey(&field, Qt::Key_Return);
  EXPECT_EQ(value, 6);
  field.Restore();
  EXPECT_EQ(value, 5);
  EXPECT_EQ(field.text(), QStringLiteral("5"));
  // Enter told the 6 and Restore the 5, so listeners also hear of a value that is brought back.
  EXPECT_EQ(told, QList<int>({6, 5}));
  field.SetRange(10, 20);
  EXPECT_EQ(field.Minimum(), 10);
  EXPECT_EQ(field.Maximum(), 20);
}

TEST(RealEdit, APercentageIsShownAndTypedScaledBy100)
{
  double value = 0.25;
  // The bounds apply to the stored value, not to the percentage. 0.25 is shown as 25%, and a typed
  // 150 means 1.5, which is above 1; the message gives the range as 0..100%.
  cRealEdit field(&value, QStringLiteral("%"), 0, 1);
  EXPECT_EQ(field.text(), QStringLiteral("25%"));
  const struct {
    Row row;
    double expected;
  } rows[] = {
      {{"without the unit", "40", mbOk, true, "", "40%"}, 0.4},
      {{"with the unit", "60%", mbOk, true, "", "60%"}, 0.6},
      {{"out of range", "150", mbOk, false, "'150' is not in the valid\nrange '0..100%'", "150"}, 0.6},
      {{"out of range, Cancel", "150%", mbCancel, false, "'150' is not in the valid\nrange '0..100%'", "60%"},
       0.6},
      {{"not a number", "4x", mbOk, false, "'4x' is not a valid number", "4x"}, 0.6},
      {{"empty", "", mbOk, true, "", ""}, 0.6},
  };
  // The rows build on each other: "60%" stores 0.6, which the refused and empty texts after it
  // leave alone and which Cancel shows again.
  for (const auto& r : rows)
    Check(field, r.row, value, r.expected);
}

TEST(RealEdit, RewritesAcceptedTextAndShowsADotForTheLocalesDecimalComma)
{
  double value = 1;
  cRealEdit plain(&value, 0, 10);
  // Accepted text is replaced by the stored number in its short form, unlike in the integer field,
  // which keeps "007".
  Check(plain, {"rewritten", "1.50000", mbOk, true, "", "1.5"}, value, 1.5);
  // The range message of a field without unit.
  Check(plain, {"range", "11", mbOk, false, "'11' is not in the valid\nrange '0..10'", "11"}, value, 1.5);
  // A default-constructed QLocale takes the current default, kept here so that it can be put back.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  double german = 0;
  cRealEdit field(&german, 0, 10);
  // The German locale is needed only while the field is built. Restoring it at once shows that the
  // field keeps the comma from then, and spares the later tests.
  QLocale::setDefault(before);
  field.clear();
  TypeText(&field, QStringLiteral("2,5"));
  EXPECT_EQ(field.text(), QStringLiteral("2.5"));
  field.Accept(nullptr, false);
  EXPECT_EQ(german, 2.5);
}

TEST(RealEdit, AnUnknownUnitIsOnlyShown)
{
  // The constructor prints the message, so the capture must start before the field exists.
  testing::internal::CaptureStderr();
  double value = 2;
  cRealEdit field(&value, QStringLiteral("dB"), 0, 10);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown unit 'dB'\n");
  EXPECT_EQ(field.text(), QStringLiteral("2dB"));
  // The unknown unit is cut off without any scaling: "3dB" stores 3.
  Check(field, {"typed with the unit", "3dB", mbOk, true, "", "3dB"}, value, 3.0);
}

TEST_F(DialogFields, UnitEditReadsLengthsInTheTypedOrTheLastShownUnit)
{
  // One millimetre is 320000 units, so this is 1.5 mm.
  int value = 480000;
  cUnitEdit field(&value, 0, 640000000);
  EXPECT_EQ(field.text(), QStringLiteral("1.5mm"));
  const struct {
    Row row;
    // A mil is 8128 units, so "10mil" stores 81280 and is shown as 81280 / 320000 = 0.254mm. The
    // bare "1" after the inch row gives 320000, because the rewritten text counts and not the unit
    // typed before. The upper bound of 640000000 appears in messages as 2000, in millimetres.
    int expected;
  } rows[] = {
      {{"bare number in the unit shown", "2", mbOk, true, "", "2mm"}, 640000},
      {{"mil", "10mil", mbOk, true, "", "0.254mm"}, 81280},
      {{"inch, rewritten in millimetres", "0.1in", mbOk, true, "", "2.54mm"}, 812800},
      {{"bare number after the rewrite: millimetres again", "1", mbOk, true, "", "1mm"}, 320000},
      {{"ambiguous unit", "5m", mbOk, false, "'m' is not a valid unit'", "5m"}, 320000},
      {{"ambiguous unit, Cancel", "5mi", mbCancel, false, "'mi' is not a valid unit'", "1mm"}, 320000},
      {{"beyond 32 bits", "99999999999mm", mbOk, false, "'99999999999mm' is not in the valid\nrange '0..2000'",
        "99999999999mm"},
       320000},
      {{"negative", "-1mm", mbOk, false, "'-1mm' is not in the valid\nrange '0..2000'", "-1mm"}, 320000},
      {{"no number", "-mm", mbOk, false, "'-mm' is not a valid number", "-mm"}, 320000},
      {{"empty", "", mbOk, true, "", ""}, 320000},
  };
  for (const auto& r : rows)
    Check(field, r.row, value, r.expected);
}

TEST_F(DialogFields, UnitEditRefusesAnUnknownUnitSetByCode)
{
  int value = 320000;
  cUnitEdit field(&value, -640000000, 640000000);
  // Typing cannot get there: the validator refuses it.
  field.clear();
  TypeText(&field, QStringLiteral("5xyz"));
  EXPECT_EQ(field.text(), QStringLiteral("5"));
  // Text set by code gets past the validator, so Accept must refuse the unit itself and leave the
  // variable alone.
  Check(field, {"unknown unit", "5xyz", mbOk, false, "'xyz' is not a valid unit'", "5xyz"}, value, 320000);
}

TEST_F(DialogFields, UnitEditWithFixedUnitSourceShowsAndReadsBareNumbersInItsUnit)
{
  cGridSnap grid;
  grid.SetDisplayUnit(unitMil);
  int value = 8128;
  cUnitEdit field(&value, 0, 640000000);
  // The field keeps a pointer to the grid, which is declared first and so outlives it.
  field.fixedUnitSource = &grid;
  // The text was made before the source was set. Setting the value again shows it in the grid's
  // unit: 8128 is 1 mil.
  field.SetValue(value);
  EXPECT_EQ(field.text(), QStringLiteral("1"));
  Check(field, {"bare number in mil", "10", mbOk, true, "", "10"}, value, 81280);
  // 1 mm is stored as 320000 and shown in the grid's unit without its name: 320000 / 8128 =
  // 39.37008.
  Check(field, {"an explicit unit still counts", "1mm", mbOk, true, "", "39.37008"}, value, 320000);
}

TEST_F(DialogFields, UnitEditWithClampFlagTakesTheNearestBound)
{
  const int minimum = 3200;  // 0.01 mm
  const int maximum = 3200000;  // 10 mm
  // Too large lengths become the maximum, even those beyond 32 bits, and zero or negative ones the
  // minimum. A positive length below the minimum is not raised: 0.001 mm stays 320.
  const struct {
    const char* typed;
    int expected;
  } rows[] = {
      {"20mm", maximum},
      {"99999999999mm", maximum},
      {"0", minimum},
      {"-5mm", minimum},
      {"0.001mm", 320},  // positive, below the minimum: as typed
      {"5mm", 1600000},
  };
  for (const auto& r : rows) {
    // Each row starts afresh from 32000, which no row expects, so a row that stored nothing would
    // fail.
    int value = 32000;
    cUnitEdit field(&value, minimum, maximum);
    field.clampFlag = true;
    cMessageAnswers answers;
    field.setText(QString::fromLatin1(r.typed));
    bool ok = true;
    field.Accept(&ok, false);
    EXPECT_TRUE(ok) << r.typed;
    EXPECT_EQ(value, r.expected) << r.typed;
    EXPECT_TRUE(answers.Messages().isEmpty()) << r.typed;
  }
}

TEST_F(DialogFields, UnitEditInchFlagShowsImperialLengthsInInch)
{
  // Replaces the fixture's millimetres for this test and must precede the fields, which choose
  // their unit as they show a value.
  cScopedSetting imperial("Interface.PreferredUnit", "1");
  cUnitEdit mil(812800, 0, INT_MAX);
  EXPECT_EQ(mil.text(), QStringLiteral("100mil"));
  cUnitEdit inch(0, 0, INT_MAX);
  inch.inchFlag = true;
  // The flag is set after construction, so the value is set again to be shown with it: 812800 is
  // 100 mil or 0.1 inch.
  inch.SetValue(812800);
  EXPECT_EQ(inch.text(), QStringLiteral("0.1inch"));
}

TEST(FieldsReadOnly, LookLikeLabels)
{
  cIntEdit field(1, 0, 10);
  // Taken before the switch, to show at the end that the field was not transparent from the start.
  const QColor base = field.palette().color(QPalette::Base);
  field.SetReadOnly(true);
  EXPECT_TRUE(field.IsReadOnly());
  EXPECT_EQ(field.palette().color(QPalette::Base), QColor(Qt::transparent));
  EXPECT_EQ(field.palette().color(QPalette::Text), field.palette().color(QPalette::WindowText));
  field.SetReadOnly(false);
  EXPECT_FALSE(field.IsReadOnly());
  EXPECT_NE(base, QColor(Qt::transparent));
}

TEST(FieldsHooks, RunAroundKeysAndLossOfFocus)
{
  using Setter = void (cDialogItem::*)(std::function<void()>);
  // The inspector's suspend and resume pair is the before-edit and after-edit pair.
  const struct {
    const char* what;
    // Pointers to the setters let one body test both pairs, which must behave alike.
    Setter before;
    Setter after;
  } pairs[] = {
      {"before and after edit", &cDialogItem::SetBeforeEditHook, &cDialogItem::SetAfterEditHook},
      {"suspend and resume", &cDialogItem::SetSuspendHook, &cDialogItem::SetResumeHook},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.what);
    int value = 1;
    cDialog dialog(nullptr, QStringLiteral("Hooks"), 0, true);
    auto* field = new cIntEdit(&value, 0, 100);
    auto* other = new QLineEdit;
    dialog.GetContentLayout()->addWidget(field);
    dialog.GetContentLayout()->addWidget(other);
    // The hooks log the variable's value as they run, which shows whether they were called before
    // or after storing.
    QStringList calls;
    (field->*pair.before)([&]() { calls << QStringLiteral("before:") + QString::number(value); });
    (field->*pair.after)([&]() { calls << QStringLiteral("after:") + QString::number(value); });
    field->clear();
    TypeText(field, QStringLiteral("7"));
    // One key runs both hooks, and the variable is still 1 in the second because typing stores
    // nothing. clear() by code ran neither.
    EXPECT_EQ(calls, QStringList({"before:1", "after:1"}));
    calls.clear();
    // Focus events reach only a visible dialog, so it must be shown before the focus is moved.
    dialog.show();
    field->setFocus();
    QApplication::processEvents();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(value, 7);
    // Losing the focus stores the 7 between the two hooks: the first still sees 1, the second
    // already 7. Showing the dialog and entering the field added no calls.
    EXPECT_EQ(calls, QStringList({"before:1", "after:7"}));
  }
}
