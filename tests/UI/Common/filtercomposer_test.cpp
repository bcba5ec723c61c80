// The condition rows and the composer of the filter tab: what a row offers and writes
// for its property, the indentation rules, the text the rows make and the rows an
// expression makes.
#include "filter_fixture.h"

#include "UI/Common/designmanagerfiltertab.h"
#include "UI/Common/filtercomposer.h"
#include "UI/Common/filterconditionrow.h"
#include "UI/QueryFilter/filterproperties.h"
#include "model/drawfile.h"
#include "UI/QueryFilter/o_queryfilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace FilterFixture;

namespace FilterComposerTest {

// The texts come in the combo's own order, so comparing them with a QStringList checks order and
// completeness as well as membership.
QStringList Items(const QComboBox* combo)
{
  QStringList items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  return items;
}

// One condition row: property, value, first and last operator (empty: the default),
// level.
struct tRowSpec {
  const char* property;
  const char* value;
  // MakeRows looks at the first character to see whether an operator is given, so "no operator"
  // has to be an empty string; a null pointer would be dereferenced. The same goes for last.
  const char* first;
  const char* last;
  int level;
};

// A tab on a loaded drawing, without a window: the composer and its rows need nothing
// more.
struct tTab {
  // onBoard picks the file name and the text together, because the two have to describe the same
  // kind of drawing. The loader's report only surfaces in the failure message.
  explicit tTab(bool onBoard)
  {
    QString report;
    drawing.reset(LoadDrawingFromXml(onBoard ? QStringLiteral("filter.brd") : QStringLiteral("filter.sch"),
                                     onBoard ? ManagerBoard::Text() : ManagerSchematic::Text(), &report));
    EXPECT_TRUE(drawing) << report.toStdString();
    tab.Initialise(drawing.get(), QString());
  }
  FilterComposer* composer() { return tab.GetComposer(); }
  // A reference to the tab's own list, not a copy: what MakeRows appends here is what the composer
  // lays out and turns into text.
  QList<FilterConditionRow*>& rows() { return tab.GetConditionRows(); }
  // Replaces the rows by new ones at the levels, each with its property and value.
  void MakeRows(const std::vector<tRowSpec>& specs)
  {
    composer()->ClearRows();
    for (const tRowSpec& spec : specs) {
      auto* row = new FilterConditionRow(&tab, drawing.get());
      // Held up while the row is filled, so that selecting the property, the value and the
      // operators does not compose a half-filled row into the tab's expression. The quiet lowering
      // below composes nothing either, so after MakeRows the stored expression is still the
      // earlier one until a click, an edit or UpdateFromComposer renews it.
      row->RaiseUpdateCounter();
      // The property goes first because it decides which controls the row has and which operators
      // it offers; the value and the operators are then set on the controls that belong to it.
      SelectComboItemByText(row->TypeCombo(), QLatin1String(spec.property));
      row->SetFieldText(QLatin1String(spec.value));
      if (*spec.first)
        SelectComboItemByText(row->FirstOperatorCombo(), QLatin1String(spec.first));
      if (*spec.last)
        SelectComboItemByText(row->LastOperatorCombo(), QLatin1String(spec.last));
      row->SetIndentLevel(spec.level);
      row->LowerUpdateCounterQuietly();
      rows().append(row);
    }
    // Laid out once, after the last row is in the list: which operator combos show depends on the
    // levels of neighbouring rows, so a layout made halfway would judge a row without its
    // successor.
    composer()->BuildLayout();
  }
  std::vector<int> Levels()
  {
    std::vector<int> levels;
    for (FilterConditionRow* row : rows())
      levels.push_back(row->GetIndentLevel());
    return levels;
  }

  cMessageAnswers answers;
  // Declared before the tab and therefore destroyed after it, since the tab and its rows were
  // handed this drawing as a raw pointer.
  std::unique_ptr<oDrawing> drawing;
  DesignManagerFilterTab tab;
};

}  // namespace FilterComposerTest

using namespace FilterComposerTest;

// ---- Rows ----

TEST(FilterConditionRow, ANewRowOffersTheObjectTypesWithTheDrawingsOwnTypeSelected)
{
  for (const bool onBoard : {false, true}) {
    tTab t(onBoard);
    FilterConditionRow row(&t.tab, t.drawing.get());
    EXPECT_EQ(row.TypeCombo()->currentText(), QStringLiteral("ObjectType")) << onBoard;
    EXPECT_EQ(Items(row.OperatorCombo()), QStringList({"=", "!="})) << onBoard;
    EXPECT_EQ(row.TargetCombo()->currentText(), onBoard ? QStringLiteral("Device") : QStringLiteral("Part"));
    EXPECT_EQ(Items(row.TargetCombo()), GetFilterObjectTypeNames(t.drawing.get())) << onBoard;
    // isHidden() rather than isVisible(): the row is never shown here, so isVisible() would be
    // false for each control, while isHidden() on a child still tells whether the row itself hid
    // it.
    EXPECT_FALSE(row.TargetCombo()->isHidden());
    EXPECT_TRUE(row.FieldEdit()->isHidden());
    EXPECT_TRUE(row.NegationBox()->isHidden());
    // The four first, then what applies to the drawing's kind in the table's order.
    const QStringList properties = Items(row.TypeCombo());
    EXPECT_EQ(properties.mid(0, 4), QStringList({"ObjectType", "Name", "Value", "InFilter"}));
    // The two kinds differ in content and not just in number: IsLocked is offered for boards only,
    // InNet for schematics only.
    EXPECT_EQ(properties.size(), onBoard ? 26 : 24);
    EXPECT_EQ(properties.contains(QStringLiteral("IsLocked")), onBoard);
    EXPECT_EQ(properties.contains(QStringLiteral("InNet")), !onBoard);
  }
}

TEST(FilterConditionRow, EachKindOfPropertyShowsItsOwnControlsAndWritesItsOwnText)
{
  tTab t(true);
  FilterConditionRow row(&t.tab, t.drawing.get());
  // With both operators hidden the row's text is the bare condition in parentheses, which the
  // trimmed comparisons below rely on.
  row.HideFirstOperator();
  row.HideLastOperator();

  SelectComboItemByText(row.TypeCombo(), QStringLiteral("IsLocked"));
  EXPECT_TRUE(row.OperatorCombo()->isHidden());
  EXPECT_TRUE(row.TargetCombo()->isHidden());
  EXPECT_TRUE(row.FieldEdit()->isHidden());
  EXPECT_FALSE(row.NegationBox()->isHidden());
  EXPECT_EQ(row.ConditionText().trimmed(), QStringLiteral("(IsLocked)"));
  // Negation puts the exclamation mark in front of the whole parenthesised condition and wraps
  // both again, so (IsLocked) becomes (!(IsLocked)).
  row.NegationBox()->setChecked(true);
  EXPECT_EQ(row.ConditionText().trimmed(), QStringLiteral("(!(IsLocked))"));

  // A comparison takes no negation: the box is cleared as it goes.
  SelectComboItemByText(row.TypeCombo(), QStringLiteral("Width"));
  EXPECT_FALSE(row.NegationBox()->isChecked());
  EXPECT_TRUE(row.NegationBox()->isHidden());
  EXPECT_EQ(Items(row.OperatorCombo()), QStringList({"=", "!=", "<", "<=", ">", ">="}));
  EXPECT_FALSE(row.FieldEdit()->isHidden());
  EXPECT_TRUE(row.TargetCombo()->isHidden());
  // Showing the operator is enough to have it written: its combo stands at AND by default. This
  // comparison is not trimmed, so the blanks around the empty value and before AND count too.
  row.ShowLastOperator();
  EXPECT_EQ(row.ConditionText(), QStringLiteral("(Width = ) AND"));
  // The row writes its text even when the value is empty; whether the text is usable is decided
  // separately by the expression check.
  EXPECT_FALSE(IsValidFilterExpression(row.ConditionText(), t.drawing.get()));
  row.SetFieldText(QStringLiteral("0.2mm"));
  SelectComboItemByText(row.OperatorCombo(), QStringLiteral(">="));
  row.ShowFirstOperator();
  SelectComboItemByText(row.LastOperatorCombo(), QStringLiteral("OR"));
  EXPECT_EQ(row.ConditionText(), QStringLiteral("AND (Width >= 0.2mm) OR"));

  // A membership criterion with its value, negated.
  SelectComboItemByText(row.TypeCombo(), QStringLiteral("OnSignal"));
  row.SetFieldText(QStringLiteral("GND"));
  row.NegationBox()->setChecked(true);
  row.HideFirstOperator();
  row.HideLastOperator();
  EXPECT_EQ(row.ConditionText().trimmed(), QStringLiteral("(!(OnSignal GND))"));

  SelectComboItemByText(row.TypeCombo(), QStringLiteral("ViaShape"));
  // A property with a fixed set of values offers them in the target combo and starts at the first,
  // so such a row has a value without anything being typed.
  EXPECT_EQ(Items(row.TargetCombo()), QStringList({"square", "round", "octagon", "long", "offset"}));
  EXPECT_EQ(row.TargetCombo()->currentIndex(), 0);
}

TEST(FilterConditionRow, NoChangeReachesTheTabWhileTheRowIsFilled)
{
  tTab t(false);
  t.MakeRows({{"Name", "R1", "", "", 0}});
  FilterConditionRow* row = t.rows().first();
  // MakeRows left nothing in the tab's expression, so it is composed once here to give the guarded
  // edits a known text to be compared with.
  t.tab.UpdateFromComposer();
  ASSERT_EQ(t.tab.GetStoredExpression(), QStringLiteral("(Name = R1)"));

  row->RaiseUpdateCounter();
  row->SetFieldText(QStringLiteral("R2"));
  SelectComboItemByText(row->OperatorCombo(), QStringLiteral("!="));
  EXPECT_EQ(t.tab.GetStoredExpression(), QStringLiteral("(Name = R1)"));
  row->LowerUpdateCounterQuietly();

  // Unguarded, every edit is composed into the tab's expression at once.
  row->SetFieldText(QStringLiteral("R3"));
  // The != was chosen while the row was guarded and shows up only now, with the first unguarded
  // edit. R2 never reached the expression, because composing reads the controls as they stand at
  // that moment.
  EXPECT_EQ(t.tab.GetStoredExpression(), QStringLiteral("(Name != R3)"));
}

TEST(FilterConditionRow, IndentingStaysWithinOneLevelBelowTheRowAbove)
{
  tTab t(false);
  t.MakeRows({{"Name", "A", "", "AND", 0}, {"Name", "B", "", "AND", 1}, {"Name", "C", "", "AND", 2}, {"Name", "D", "", "", 2}});
  // The first row cannot be indented.
  t.rows().at(0)->IndentButton()->click();
  EXPECT_EQ(t.Levels(), std::vector<int>({0, 1, 2, 2}));
  // Below a level-2 row, level 3 is the most.
  t.rows().at(3)->IndentButton()->click();
  // The first click took this row from 2 to 3. A second would need level 4, but the row above is
  // at 2 and allows 2 + 1 = 3, so nothing changes.
  t.rows().at(3)->IndentButton()->click();
  EXPECT_EQ(t.Levels(), std::vector<int>({0, 1, 2, 3}));
  // Outdenting below 0 does nothing.
  t.rows().at(0)->OutdentButton()->click();
  EXPECT_EQ(t.Levels(), std::vector<int>({0, 1, 2, 3}));
  // A row as deep as the most its row above allows stays.
  t.rows().at(1)->IndentButton()->click();
  // Row 2 is at level 2 below a row at level 1, which is already the limit; row 1 likewise is at 1
  // below a row at 0.
  t.rows().at(2)->IndentButton()->click();
  EXPECT_EQ(t.Levels(), std::vector<int>({0, 1, 2, 3}));

  // Indenting a row carries the rows after it that are at least as deep along.
  t.MakeRows({{"Name", "A", "", "AND", 0}, {"Name", "B", "", "AND", 1}, {"Name", "C", "", "AND", 1},
              {"Name", "D", "", "OR", 2}, {"Name", "E", "", "", 0}});
  // Row 2 goes from 1 to 2. Row 3 was at 2, at least as deep as row 2 before the click, and
  // follows to 3. Row 4 at level 0 ends the run and stays.
  t.rows().at(2)->IndentButton()->click();
  EXPECT_EQ(t.Levels(), std::vector<int>({0, 1, 2, 3, 0}));
  // The spacer has 20 for each level and 20 more as a base, which makes 60 at level 2 and 80 at
  // level 3.
  EXPECT_EQ(t.rows().at(2)->Spacer()->width(), 20 * 2 + 20);
  EXPECT_EQ(t.rows().at(3)->Spacer()->width(), 20 * 3 + 20);
}

// ---- Composer ----

TEST(FilterComposer, OutdentingALevelOneRowBringsItsLevelTwoRowsAlong)
{
  tTab t(false);
  t.MakeRows({{"Name", "A", "", "AND", 0}, {"Name", "B", "", "AND", 1}, {"Name", "C", "", "OR", 2}, {"Name", "D", "", "", 2}});
  // B drops from 1 to 0. If C and D stayed at 2 they would be two levels below B, more than the
  // one level allowed, so both come down to 1.
  t.rows().at(1)->OutdentButton()->click();
  EXPECT_EQ(t.Levels(), std::vector<int>({0, 0, 1, 1}));
  EXPECT_EQ(t.tab.GetStoredExpression(), QStringLiteral("(Name = A) AND ((Name = B) AND ((Name = C) OR (Name = D)))"));
}

// A row followed by deeper rows opens a parenthesis before itself that also encloses those rows,
// and the deeper rows get a pair of their own. For levels 0, 1, 1 that gives (R1 AND (10k OR 1))
// around the conditions' own parentheses.
TEST(FilterComposer, LevelsBecomeParentheses)
{
  struct tCase {
    std::vector<tRowSpec> rows;
    const char* text;
  };
  // In the second case the OR comes from the last row's first operator: the row before it is
  // deeper, so the operator belongs to the row that returns to level 0. The single row at level 1
  // still gets its own pair of parentheses.
  const tCase cases[] = {
    {{{"Name", "R1", "", "AND", 0}, {"Value", "10k", "", "OR", 1}, {"Width", "1", "", "", 1}},
     "((Name = R1) AND ((Value = 10k) OR (Width = 1)))"},
    {{{"Name", "R1", "", "AND", 0}, {"Value", "10k", "", "", 1}, {"Width", "1", "OR", "", 0}},
     "((Name = R1) AND ((Value = 10k))) OR (Width = 1)"},
    {{{"IsMirrored", "", "", "", 0}}, "(IsMirrored)"},
    {{{"Name", "R1", "", "OR", 0}, {"Name", "R2", "", "", 0}}, "(Name = R1) OR (Name = R2)"},
  };
  for (const tCase& c : cases) {
    tTab t(false);
    t.MakeRows(c.rows);
    EXPECT_EQ(t.composer()->ComposeText(), QLatin1String(c.text)) << c.text;
    EXPECT_TRUE(IsValidFilterExpression(t.composer()->ComposeText(), t.drawing.get())) << c.text;
  }
  // The negated flag of a single row.
  tTab t(false);
  t.MakeRows({{"IsMirrored", "", "", "", 0}});
  t.rows().first()->NegationBox()->setChecked(true);
  EXPECT_EQ(t.composer()->ComposeText(), QStringLiteral("(!(IsMirrored))"));
}

TEST(FilterComposer, OperatorsShowWhereTheRowsMeet)
{
  tTab t(false);
  t.MakeRows({{"Name", "A", "", "AND", 0}, {"Name", "B", "", "OR", 1}, {"Name", "C", "", "", 1}, {"Name", "D", "", "", 0}});
  // Each meeting of two rows has one operator. It is the upper row's last operator when the next
  // row is as deep or deeper, as for A to B and B to C, and the lower row's first operator when
  // the level drops, as from C at 1 to D at 0.
  const bool first[] = {false, false, false, true};
  const bool last[] = {true, true, false, false};
  for (int i = 0; i < 4; ++i) {
    // Both the flag and the combo's hidden state are compared, so that the two cannot drift apart
    // unnoticed.
    EXPECT_EQ(t.rows().at(i)->IsFirstOperatorShown(), first[i]) << i;
    EXPECT_EQ(!t.rows().at(i)->FirstOperatorCombo()->isHidden(), first[i]) << i;
    EXPECT_EQ(t.rows().at(i)->IsLastOperatorShown(), last[i]) << i;
  }
}

TEST(FilterComposer, SkeletonDepthsBecomeLevels)
{
  struct tCase {
    // An expression with each condition replaced by its index, leaving only parentheses and
    // operators.
    const char* skeleton;
    int count;
    std::vector<int> levels;
  };
  // Levels are not plain parenthesis depths. In the first case the depths are 1, 2, 2 and the
  // levels 0, 1, 1: the first row starts at 0. In "(((0 AND 1) OR 2) AND 3)" the depths 3, 3, 2, 1
  // all end at 0, because a level does not go below 0 when the depth falls under that of the first
  // row.
  const tCase cases[] = {
    {"(0 AND (1 OR 2))", 3, {0, 1, 1}},
    {"(0 AND (1)) OR 2", 3, {0, 1, 0}},
    {"0 AND (1)", 2, {0, 1}},
    // A jump of two levels is brought to one, and what was as deep moves with it.
    {"0 AND ((1 OR 2) AND 3)", 4, {0, 1, 1, 1}},
    {"(((0 AND 1) OR 2) AND 3)", 4, {0, 0, 0, 0}},
    {"((0)) OR 1", 2, {0, 0}},
  };
  for (const tCase& c : cases) {
    const QList<int> levels = FilterComposer::ConditionLevels(QLatin1String(c.skeleton), c.count);
    EXPECT_EQ(std::vector<int>(levels.begin(), levels.end()), c.levels) << c.skeleton;
  }
}

TEST(FilterComposer, AnExpressionBecomesRowsAndComesBackTheSame)
{
  const char* const texts[] = {
    "((Name = R1) AND ((Value = 10k) OR (Width = 1)))",
    "((Name = R1) AND ((Value = 10k))) OR (Width = 1)",
    "(Name = R*) AND (!(InNet GND))",
  };
  for (const char* text : texts) {
    tTab t(false);
    QString skeleton;
    QList<FilterCondition> conditions;
    ASSERT_TRUE(ExtractFilterConditions(QLatin1String(text), skeleton, t.drawing.get(), conditions)) << text;
    t.composer()->ClearRows();
    t.composer()->LoadExpression(conditions, skeleton);
    t.composer()->BuildLayout();
    ASSERT_EQ(t.rows().size(), conditions.size()) << text;
    // The composed text is parsed again instead of being compared with the input, because
    // different parentheses can stand for the same rows: "((0)) OR 1" and "0 OR 1" both give the
    // levels 0, 0.
    const QString composed = t.composer()->ComposeText();
    QString again;
    QList<FilterCondition> reparsed;
    ASSERT_TRUE(ExtractFilterConditions(composed, again, t.drawing.get(), reparsed)) << composed.toStdString();
    EXPECT_EQ(reparsed.size(), conditions.size()) << text;
    // Bounded by both sizes, since the size check above does not end the test and a shorter second
    // list would be read past its end.
    for (int i = 0; i < conditions.size() && i < reparsed.size(); ++i) {
      EXPECT_EQ(reparsed[i].name, conditions[i].name) << text;
      EXPECT_EQ(reparsed[i].op, conditions[i].op) << text;
      EXPECT_EQ(reparsed[i].value, conditions[i].value) << text;
    }
    EXPECT_EQ(FilterComposer::ConditionLevels(again, reparsed.size()),
              FilterComposer::ConditionLevels(skeleton, conditions.size()))
        << text;
  }
}

TEST(FilterComposer, TheOperatorsOfAnIndexAreReadAtItsOwnPlace)
{
  // Twelve conditions: 1 must not be found inside 10 or 11.
  QString text = QStringLiteral("(Name = N0) AND (Name = N1) OR ((Name = N2)");
  // N3 to N9 join the group opened before N2, which closes ahead of the pair N10 and N11. This
  // puts index 1 between two different operators and index 10 directly behind an opening
  // parenthesis.
  for (int i = 3; i < 10; ++i)
    text += QStringLiteral(" AND (Name = N%1)").arg(i);
  text += QStringLiteral(") AND ((Name = N10) OR (Name = N11))");
  tTab t(false);
  QString skeleton;
  QList<FilterCondition> conditions;
  ASSERT_TRUE(ExtractFilterConditions(text, skeleton, t.drawing.get(), conditions)) << skeleton.toStdString();
  ASSERT_EQ(conditions.size(), 12);
  // The search text includes the blanks on both sides, so it cannot match within 10 or 11; adding
  // 1 steps over the leading blank to the digit itself.
  EXPECT_EQ(FilterComposer::IndexPosition(skeleton, 1), skeleton.indexOf(QStringLiteral(" 1 ")) + 1);
  EXPECT_EQ(FilterComposer::OperatorBefore(skeleton, 1), QStringLiteral("AND"));
  EXPECT_EQ(FilterComposer::OperatorAfter(skeleton, 1), QStringLiteral("OR"));
  EXPECT_EQ(FilterComposer::OperatorAfter(skeleton, 10), QStringLiteral("OR"));
  // An opening parenthesis stands between this AND and the index, so looking for the operator has
  // to pass over it.
  EXPECT_EQ(FilterComposer::OperatorBefore(skeleton, 10), QStringLiteral("AND"));
  // Twelve conditions have the indices 0 to 11, so 12 is the first one absent and gives -1.
  EXPECT_EQ(FilterComposer::IndexPosition(skeleton, 12), -1);

  t.composer()->ClearRows();
  t.composer()->LoadExpression(conditions, skeleton);
  t.composer()->BuildLayout();
  ASSERT_EQ(t.rows().size(), 12);
  // The next row, N2, is deeper, so the OR between them is kept in row 1's last operator.
  EXPECT_EQ(t.rows().at(1)->LastOperatorCombo()->currentText(), QStringLiteral("OR"));
  EXPECT_EQ(t.rows().at(1)->FieldEdit()->text(), QStringLiteral("N1"));
}

TEST(FilterComposer, AddingPutsANameRowBelowAtTheSameLevel)
{
  tTab t(false);
  t.MakeRows({{"Name", "A", "", "AND", 0}, {"Name", "B", "", "", 1}});
  t.rows().at(1)->AddButton()->click();
  ASSERT_EQ(t.rows().size(), 3);
  EXPECT_EQ(t.rows().at(2)->GetIndentLevel(), 1);
  // Unlike a row constructed on its own, which starts at ObjectType, the added row is switched to
  // Name and therefore shows the text field.
  EXPECT_EQ(t.rows().at(2)->TypeCombo()->currentText(), QStringLiteral("Name"));
  EXPECT_FALSE(t.rows().at(2)->FieldEdit()->isHidden());
}

TEST(FilterComposer, ARowRemovedByItsOwnButtonGoesOnTheNextTurn)
{
  tTab t(false);
  t.MakeRows({{"Name", "A", "", "AND", 0}, {"Name", "B", "", "AND", 1}, {"Name", "C", "", "", 2}});
  // QPointer turns null when the row is destroyed, which lets the test tell a row that is merely
  // hidden and off the list from one that is gone.
  QPointer<FilterConditionRow> removed = t.rows().at(1);
  t.tab.show();
  QCoreApplication::processEvents();
  // A real click: the button's own signal asks for its row's removal, and the button
  // goes on handling its release afterwards.
  QTest::mouseClick(removed->RemoveButton(), Qt::LeftButton);
  // The row has to outlive the click because its button is still handling the release; destroying
  // it within the signal would leave that handler working on a deleted button.
  ASSERT_FALSE(removed.isNull());
  EXPECT_TRUE(removed->isHidden());
  ASSERT_EQ(t.rows().size(), 2);
  EXPECT_FALSE(t.rows().contains(removed.data()));
  // The deeper row after it comes up one level.
  EXPECT_EQ(t.Levels(), std::vector<int>({0, 1}));
  // With B gone, C stands below A at level 0 and may be at most at 1, so it moves from 2 to 1. One
  // row deeper than A still makes the inner pair of parentheses.
  EXPECT_EQ(t.tab.GetStoredExpression(), QStringLiteral("((Name = A) AND ((Name = C)))"));
  // Delivers the pending deferred deletions explicitly, as no event loop is running here that
  // would do it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(removed.isNull());

  // The only row stays.
  t.MakeRows({{"Name", "A", "", "", 0}});
  QPointer<FilterConditionRow> only = t.rows().first();
  only->RemoveButton()->click();
  // Flushed here as well: had the click queued a deletion, it would take effect now, so a pointer
  // that is still set shows that none was queued.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(only.isNull());
  EXPECT_EQ(t.rows().size(), 1);
}
