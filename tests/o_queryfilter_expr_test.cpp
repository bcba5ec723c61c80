// Query filter expressions: how a text splits into conditions and an index expression,
// which texts are valid, and what a filter finds in a small schematic and board.
#include "o_queryfilter.h"

#include "booleanexpression.h"
#include "file_contents.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_schema.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace QueryFilterExpressionTest {

// A failed load is recorded here together with the reader's report, and null is returned. The
// caller owns the drawing and passes it on as a raw pointer, so it has to outlive the filters made
// for it.
std::unique_ptr<oDrawing> Load(const char* name)
{
  QString report;
  const QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/") + QLatin1String(name)));
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QLatin1String(name), text, &report));
  EXPECT_TRUE(drawing) << report.toStdString();
  return drawing;
}

// Puts a whole list of conditions into one string that a table can state: (Width > 10mil) becomes
// Width|>|10mil|(Width > 10mil), and further conditions follow after a semicolon.
QString Describe(const QList<QueryCondition>& conditions)
{
  QStringList parts;
  // All four fields go in with a single arg call, so a percent sign in a value such as 10k 5% is
  // not taken for a place marker.
  for (const QueryCondition& c : conditions)
    parts << QStringLiteral("%1|%2|%3|%4").arg(c.name, c.op, c.value, c.text);
  return parts.join(QLatin1Char(';'));
}

TEST(QueryFilterExpression, SplitsIntoConditionsAndAnIndexExpression)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> schematic = Load("groups.sch");
  // Names and object types are matched in any case: width gives the name Width, while the text
  // keeps the spelling of the input. The name of an object type is turned into its number, Wire
  // into 36, and an unknown one such as Wiring makes the split fail.
  struct tCase {
    const char* expression;
    // The blank after an operator counts: (IsLocked = ) splits with an empty value, (IsLocked =)
    // does not.
    bool splits;
    // Null for texts that do not split; the loop leaves such a case before it reads this or the
    // index.
    const char* conditions;
    // Each condition is replaced by its position in the list. One with a comparison takes its
    // brackets along, so !(Width = 5mil) leaves !0; one without leaves them behind, so !(IsLocked)
    // gives !(0), and its condition carries the operator != as well.
    const char* index;
  } const cases[] = {
    {"(Width > 10mil)", true, "Width|>|10mil|(Width > 10mil)", "0"},
    {"(width>10mil)", true, "Width|>|10mil|(width>10mil)", "0"},
    {"!(IsLocked)", true, "IsLocked|!=||!IsLocked", "!(0)"},
    {"(OnLayer Top) OR (OnLayer Bottom)", true, "OnLayer|=|Top|OnLayer Top;OnLayer|=|Bottom|OnLayer Bottom", "(0) OR (1)"},
    {"!(Width = 5mil)", true, "Width|=|5mil|(Width = 5mil)", "!0"},
    {"(ObjectType = buswire)", true, "ObjectType|=|4|(ObjectType = buswire)", "0"},
    {"(Value = 10k 5%)", true, "Value|=|10k 5%|(Value = 10k 5%)", "0"},
    {"(IsLocked = )", true, "IsLocked|=||(IsLocked = )", "0"},
    {"(Width > 1) (Width < 3)", true, "Width|>|1|(Width > 1);Width|<|3|(Width < 3)", "0 1"},
    {"(ObjectType = Wire) AND ((Width >= 0.2mm) OR !(IsLocked))", true,
     "ObjectType|=|36|(ObjectType = Wire);Width|>=|0.2mm|(Width >= 0.2mm);IsLocked|!=||!IsLocked", "0 AND (1 OR !(2))"},
    {"(ObjectType = Wiring)", false, nullptr, nullptr},
    {"(Width 5)", false, nullptr, nullptr},
    {"(OnLayer)", false, nullptr, nullptr},
    {"(IsLocked Top)", false, nullptr, nullptr},
    {"(Foo = 1)", false, nullptr, nullptr},
    {"(IsLocked =)", false, nullptr, nullptr},
    {"(IsLocked =) AND (Width > 1)", false, nullptr, nullptr},
    {"(Width > 1) XOR (Width < 3)", false, nullptr, nullptr},
  };
  for (const tCase& c : cases) {
    QList<QueryCondition> conditions;
    QString index;
    EXPECT_EQ(oQueryFilter::ParseConditions(QLatin1String(c.expression), conditions, schematic.get(), index), c.splits)
      << c.expression << " gave " << index.toStdString();
    if (!c.splits)
      continue;
    EXPECT_EQ(Describe(conditions), QLatin1String(c.conditions)) << c.expression;
    EXPECT_EQ(index, QLatin1String(c.index)) << c.expression;
  }
}

TEST(QueryFilterExpression, AtMostThousandAndOneConditions)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> board = Load("groups.brd");
  // The last accepted count and the first refused one; with 1001 conditions the positions run from
  // 0 to 1000.
  for (const int count : {1001, 1002}) {
    QStringList parts;
    for (int i = 0; i < count; ++i)
      parts << QStringLiteral("(Width > %1)").arg(i);
    QList<QueryCondition> conditions;
    QString index;
    EXPECT_EQ(oQueryFilter::ParseConditions(parts.join(QStringLiteral(" OR ")), conditions, board.get(), index),
              count == 1001)
      << count;
  }
}

// A valid text has to split and its index expression has to parse. (Width > 1) (Width < 3) splits
// into 0 1 but is not valid, since nothing joins the two.
TEST(QueryFilterExpression, ValidityNeedsBalancedJoinedConditions)
{
  cMessageAnswers answers;
  // The drawing matters as well: the object type Part works in the schematic tests below but is
  // refused for a board.
  const std::unique_ptr<oDrawing> board = Load("groups.brd");
  struct tCase {
    const char* expression;
    // The empty text is not valid here, although a filter with an empty expression does work and
    // finds everything.
    bool valid;
  } const cases[] = {
    {"(Width > 1)", true},
    {"(ObjectType = Wire) AND ((Width >= 0.2mm) OR !(IsLocked))", true},
    {"(OnLayer Top) or (OnLayer Bottom)", true},
    {"!(Width = 5mil) AND (Name = R*)", true},
    {"(Width > 1) (Width < 3)", false},
    {"((Width > 1)", false},
    {"(Width > 1)) AND (Width < 3)", false},
    {"(Width > 1) AND", false},
    {"(Width > 1) AND AND (Width < 3)", false},
    {"", false},
    {"Width > 1", false},
    {"(ObjectType = Part)", false},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(oQueryFilter::IsValidExpression(QLatin1String(c.expression), board.get()), c.valid) << c.expression;
}

// NOT leaves the value as it is: !0 with a true value gives true. For a condition such as
// !(IsLocked) the negation lies in its operator !=, and negating here too would cancel it.
TEST(BooleanExpressionParser, AndBindsMoreStronglyAndNotPassesItsOperandOn)
{
  struct tCase {
    const char* text;
    // A number in the text picks the entry at that position. With true, false, false the text 0 OR
    // 1 AND 2 is true OR (false AND false), which is true; with brackets around the OR it is true
    // AND false, which is false. T and F are constants and use no entry.
    std::vector<bool> values;
    bool parses;
    bool result;
  } const cases[] = {
    {"0 OR 1 AND 2", {true, false, false}, true, true},
    {"(0 OR 1) AND 2", {true, false, false}, true, false},
    {"!0", {true}, true, true},
    {"!(0)", {false}, true, false},
    {"0 and 1", {true, true}, true, true},
    {"T AND 0", {true}, true, true},
    {"F OR 0", {false}, true, false},
    {"0 1", {true, true}, false, false},
    {"0 AND", {true}, false, false},
    {"(0", {true}, false, false},
  };
  for (const tCase& c : cases) {
    BooleanExpressionParser parser;
    parser.SetText(QLatin1String(c.text));
    // Null when the text does not parse, for instance with a missing operator, operand or bracket.
    BooleanExpression* tree = parser.Parse();
    EXPECT_EQ(tree != nullptr, c.parses) << c.text;
    if (!tree)
      continue;
    // The values come after parsing, as the tree is built from the positions alone; they have to
    // be set before Evaluate.
    parser.SetTerminalValues(c.values);
    EXPECT_EQ(tree->Evaluate(), c.result) << c.text;
  }
}

// The names (or type names) of what a filter finds, sorted.
QStringList Found(oDrawing* drawing, const QString& expression, bool* recursion = nullptr)
{
  oQueryFilter filter(drawing, expression);
  QList<FilterResult> results;
  filter.Apply(results);
  // Read after Apply, because a loop between filters shows only while they are evaluated.
  if (recursion)
    *recursion = filter.IsRecursionDetected();
  QStringList names;
  for (const FilterResult& result : results) {
    const QString name = result.object->GetName();
    // An object without a name is given by its type, and one with a parent gets the parent's name
    // after an @: a wire of signal S1 becomes Wire@S1, a device R1 stays R1.
    names << (name.isEmpty() ? result.object->GetTypeName() : name) +
               (result.parent ? QLatin1Char('@') + result.parent->GetName() : QString());
  }
  // Sorting makes the result independent of the order in which the filter collects. Duplicates
  // stay, so the number of objects is checked too.
  names.sort();
  return names;
}

TEST(QueryFilterEvaluation, BoardObjectsByTheirProperties)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> board = Load("groups.brd");
  // The two width cases enclose one value: the wire is wider than 0.2 mm but not wider than 10
  // mil, which is 0.254 mm. Name patterns ignore case, so r* finds R1 and R2, and quotes around a
  // value are not part of it.
  struct tCase {
    const char* expression;
    // Has to be written in sorted order, with one entry per object: four edges of a polygon give
    // Wire@S1 four times.
    QStringList found;
  } const cases[] = {
    {"None", {}},
    {"(ObjectType = Device)", {"R1", "R2"}},
    {"(Name = r*) AND (ObjectType = Device)", {"R1", "R2"}},
    {"(Name != R1) AND (ObjectType = Device)", {"R2"}},
    {"(Value > 10k) AND (ObjectType = Device)", {"R2"}},
    {"(Value = '22K')", {"R2"}},
    {"(ObjectType = Wire) AND (Width > 0.2mm)", {"Wire@S1"}},
    {"(ObjectType = Wire) AND (Width > 10mil)", {}},
    {"(ObjectType = Via) AND (OnSignal S1)", {"Via@S1"}},
    {"(ObjectType = PolygonEdge) AND (OnLayer Bottom)", {"Wire@S1", "Wire@S1", "Wire@S1", "Wire@S1"}},
    {"(ObjectType = Device) AND (PositionX > 20)", {"R2"}},
    {"(ObjectType = Device) AND (HasFootprint r08*)", {"R1", "R2"}},
    {"(ObjectType = Device) AND !(HasFootprint SO*)", {"R1", "R2"}},
    {"(PadCount = 2)", {"R1", "R2"}},
    {"(ObjectType = Text) OR (ViaShape = r)", {"Text", "Via@S1"}},
    {"(InNet A)", {}},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(Found(board.get(), QLatin1String(c.expression)), c.found) << c.expression;
  // The empty expression finds everything collected, each sub-object with its parent.
  const QStringList all = Found(board.get(), QString());
  // Only samples are looked for, so the fixture may gain objects; 1@R1 is the object named 1 whose
  // parent is R1.
  EXPECT_TRUE(all.contains(QStringLiteral("1@R1")) && all.contains(QStringLiteral("S1")) &&
              all.contains(QStringLiteral("Text")))
    << all.join(QLatin1Char(' ')).toStdString();
}

TEST(QueryFilterEvaluation, SchematicObjectsAndNestedFilters)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> schematic = Load("groups.sch");
  // Stores a named filter in the schematic, where InFilter looks it up by name. The case does not
  // matter: SELF is found as self and PARTS as parts.
  auto add = [&](const char* name, const char* expression) {
    auto* filter = new oQueryFilter(schematic.get(), QLatin1String(expression));
    filter->SetName(QLatin1String(name));
    schematic->AddQueryFilter(filter);
  };
  add("PARTS", "(ObjectType = Part)");
  add("SELF", "(InFilter self)");
  // B does not exist yet when A is added; the name is looked up only when the filter is applied. A
  // and B then lead to each other, as SELF leads to itself.
  add("A", "(InFilter B)");
  add("B", "(InFilter A)");
  struct tCase {
    const char* expression;
    QStringList found;
    // Reaching a filter again while it is being evaluated ends with an empty result and this flag.
    // A name that does not exist also gives an empty result, with or without the !, but leaves the
    // flag false.
    bool recursion;
  } const cases[] = {
    {"(ObjectType = Part)", {"R1", "R2", "R3"}, false},
    {"(ObjectType = Part) AND (OnSheet 2)", {"R3"}, false},
    {"(ObjectType = Part) AND !(OnSheet 1)", {"R3"}, false},
    {"(Value > 10k)", {"R2"}, false},
    // 4k7 reads as no number at all.
    {"(Value < 5k)", {}, false},
    {"(Value < 15k)", {"R1"}, false},
    {"(DeviceName = R)", {"R1", "R2", "R3"}, false},
    {"(InFilter parts) AND (Name = R2)", {"R2"}, false},
    {"(InFilter NOSUCH)", {}, false},
    {"!(InFilter NOSUCH)", {}, false},
    {"(IsLocked)", {}, false},
    {"!(IsLocked)", {}, false},
    {"(InFilter SELF)", {}, true},
    {"(InFilter A)", {}, true},
    {"(HasPin 1) AND (Name = R1)", {"R1"}, false},
  };
  for (const tCase& c : cases) {
    bool recursion = false;
    EXPECT_EQ(Found(schematic.get(), QLatin1String(c.expression), &recursion), c.found) << c.expression;
    EXPECT_EQ(recursion, c.recursion) << c.expression;
  }
}

TEST(QueryFilterEvaluation, BussesNetClassesModulesAndSimulation)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> schematic = Load("filters.sch");
  struct tCase {
    const char* expression;
    // The cases with != that also name an object type narrow the result to wires or parts, so that
    // other objects that pass the inequality do not appear.
    QStringList found;
  } const cases[] = {
    // A bus with an alias answers to the alias, one without to its name.
    {"(IsMemberOfBus DATA)", {"Wire@D0"}},
    // Brackets are pattern characters, so the name is matched through wildcards; D0 is
    // carried by both busses.
    {"(IsMemberOfBus D?0*)", {"Wire@D0", "Wire@D3"}},
    {"(IsMemberOfBus D*)", {"Wire@D0", "Wire@D3"}},
    {"(IsMemberOfBus != DATA) AND (ObjectType = Wire)", {"Wire@D3", "Wire@VCC"}},
    {"(InNetClass Power)", {"Wire@VCC"}},
    {"(InNetClass != Power) AND (ObjectType = Wire)", {"Wire@D0", "Wire@D3"}},
    {"(InModule AMP)", {"R5"}},
    {"(InModule != AMP) AND (ObjectType = Part)", {"G1", "Q1", "R1", "X1"}},
    // The prefix comes from SPICEPREFIX or the first letter; grounds need no model.
    {"(RequiresSpiceModel)", {"Q1"}},
    {"(IsSimReady)", {"G1"}},
    // Only a part that needs a model (or names one) answers; Q1 names none.
    {"(HasSpiceModel *)", {}},
    {"(HasSpiceModel != BC547)", {"Q1"}},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(Found(schematic.get(), QLatin1String(c.expression)), c.found) << c.expression;
  // A module instance brings its module's ports along; the module's own sheet is walked too.
  const QStringList all = Found(schematic.get(), QString());
  // R5 lies on the sheet of the module AMP, while IN and OUT are ports listed under the instance
  // A1 as their parent.
  EXPECT_TRUE(all.contains(QStringLiteral("A1")) && all.contains(QStringLiteral("IN@A1")) &&
              all.contains(QStringLiteral("OUT@A1")) && all.contains(QStringLiteral("R5")))
    << all.join(QLatin1Char(' ')).toStdString();
}

TEST(QueryFilterEvaluation, LengthsReadTheirUnitOrTheDrawingsUnit)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> board = Load("groups.brd");
  // The expression is empty because only ParseLength is used; the board supplies the unit for
  // numbers without one.
  const oQueryFilter filter(board.get(), QString());
  struct tCase {
    const char* text;
    // One millimetre is 320000 steps, so 10mil is 0.254 * 320000 = 81280 and 2 MIC is 0.002 *
    // 320000 = 640. The bare 10 gives 3200000, which is 10 mm and shows the unit of this board. A
    // text without a number gives 0. An int32_t reaches about 6710 mm on this scale.
    int32_t length;
  } const cases[] = {
    {"10mil", 81280}, {"1mm", 320000}, {"2 MIC", 640}, {"0.1inch", 812800}, {"10", 3200000}, {"abc", 0},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(filter.ParseLength(QLatin1String(c.text)), c.length) << c.text;
}

} // namespace QueryFilterExpressionTest
