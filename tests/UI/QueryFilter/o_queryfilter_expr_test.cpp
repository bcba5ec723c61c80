// Query filter expressions: how a text splits into conditions and an index expression,
// which texts are valid, and what a filter finds in a small schematic and board.
#include "UI/QueryFilter/o_queryfilter.h"

#include "UI/QueryFilter/booleanexpression.h"
#include "../../commands/headless_run.h"
#include "UI/QueryFilter/filterproperties.h"
#include "file_contents.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_schema.h"
#include "model/objecttypes.h"
#include "process_runner.h"
#include "qt_print.h"
#include "scoped_setting.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace QueryFilterExpressionTest {

std::unique_ptr<oDrawing> Load(const char* name)
{
  QString report;
  const QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/") + QLatin1String(name)));
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QLatin1String(name), text, &report));
  EXPECT_TRUE(drawing) << report.toStdString();
  return drawing;
}

QString Describe(const QList<QueryCondition>& conditions)
{
  QStringList parts;
  for (const QueryCondition& c : conditions)
    parts << QStringLiteral("%1|%2|%3|%4").arg(c.name, c.op, c.value, c.text);
  return parts.join(QLatin1Char(';'));
}

// The language under both of its names: the conditions split off, the skeleton left
// (also when the split stops part way) and the verdict of the validity check.
TEST(QueryFilterExpression, OneTableThroughBothNames)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> schematic = Load("groups.sch");
  const std::unique_ptr<oDrawing> board = Load("groups.brd");
  struct tCase {
    char drawing;  // 'S' schematic, 'B' board
    const char* expression;
    bool splits;
    const char* conditions;
    const char* skeleton;
    bool valid;
  } const cases[] = {
    {'S', "(Width > 10mil)", true, "Width|>|10mil|(Width > 10mil)", "0", true},
    {'S', "(width>10mil)", true, "Width|>|10mil|(width>10mil)", "0", true},
    {'S', "(name = r*)", true, "Name|=|r*|(name = r*)", "0", true},
    {'S', "!(IsLocked)", true, "IsLocked|!=||!IsLocked", "(0)", true},
    {'S', "(OnLayer Top) OR (OnLayer Bottom)", true, "OnLayer|=|Top|OnLayer Top;OnLayer|=|Bottom|OnLayer Bottom",
     "(0) OR (1)", true},
    {'B', "(OnLayer Top) or (OnLayer Bottom)", true, "OnLayer|=|Top|OnLayer Top;OnLayer|=|Bottom|OnLayer Bottom",
     "(0) or (1)", true},
    // A "!" before a condition is taken into its operator; one before a group stays in
    // the skeleton, where it negates the group.
    {'S', "!(Width = 5mil)", true, "Width|!=|5mil|!(Width = 5mil)", "0", true},
    {'S', "! (Width < 5mil)", true, "Width|>=|5mil|!(Width < 5mil)", "0", true},
    {'S', "!(Name = R*)", true, "Name|!=|R*|!(Name = R*)", "0", true},
    {'S', "!(Name != R*)", true, "Name|=|R*|!(Name != R*)", "0", true},
    {'B', "!(Width = 5mil) AND (Name = R*)", true, "Width|!=|5mil|!(Width = 5mil);Name|=|R*|(Name = R*)", "0 AND 1",
     true},
    {'B', "!((IsLocked) OR (IsMirrored))", true, "IsLocked|=||IsLocked;IsMirrored|=||IsMirrored", "!((0) OR (1))",
     true},
    // Object types by the drawing's names without blanks; "Part" is the gate instance.
    {'S', "(ObjectType = buswire)", true, "ObjectType|=|4|(ObjectType = buswire)", "0", true},
    {'S', "(ObjectType = part)", true, "ObjectType|=|13|(ObjectType = part)", "0", true},
    {'B', "(ObjectType = device)", true, "ObjectType|=|8|(ObjectType = device)", "0", true},
    {'S', "(ObjectType = Device)", false, "", "(ObjectType = Device)", false},
    {'B', "(ObjectType = Part)", false, "", "(ObjectType = Part)", false},
    {'S', "(ObjectType = Bus Wire)", false, "", "(ObjectType = Bus Wire)", false},
    {'S', "(ObjectType = Wiring)", false, "", "(ObjectType = Wiring)", false},
    {'S', "(Value = 10k 5%)", true, "Value|=|10k 5%|(Value = 10k 5%)", "0", true},
    {'S', "(Value = '10k*')", true, "Value|=|'10k*'|(Value = '10k*')", "0", true},
    // Double quotes and parentheses are no value characters.
    {'S', "(Value = \"10k\")", false, "", "(Value = \"10k\")", false},
    {'S', "(Name = R(1))", false, "", "(Name = R(1))", false},
    // A function property may be compared; forms the property lacks fail.
    {'S', "(InNet = GND)", true, "InNet|=|GND|(InNet = GND)", "0", true},
    {'S', "(IsLocked MOSI)", false, "", "(IsLocked MOSI)", false},
    {'S', "(IsLocked Top)", false, "", "(IsLocked Top)", false},
    {'S', "(HasPin)", false, "", "(HasPin)", false},
    {'S', "(OnLayer)", false, "", "(OnLayer)", false},
    {'S', "(Width 5)", false, "", "(Width 5)", false},
    {'S', "(OnNet GND)", false, "", "(OnNet GND)", false},
    {'S', "(Foo = 1)", false, "", "(Foo = 1)", false},
    // One blank before ")" is a flag; two make a function with a blank argument.
    {'B', "(IsLocked )", true, "IsLocked|=||IsLocked ", "(0)", true},
    {'B', "(IsLocked  )", false, "", "(IsLocked  )", false},
    {'S', "(IsLocked = )", true, "IsLocked|=||(IsLocked = )", "0", true},
    {'S', "(IsLocked =)", false, "", "(IsLocked =)", false},
    {'S', "(IsLocked =) AND (Width > 1)", false, "Width|>|1|(Width > 1)", "(IsLocked =) AND 0", false},
    {'S', "(Width > 1) XOR (Width < 3)", false, "Width|>|1|(Width > 1);Width|<|3|(Width < 3)", "0 XOR 1", false},
    {'B', "(Width > 1) AND (Width < 5)", true, "Width|>|1|(Width > 1);Width|<|5|(Width < 5)", "0 AND 1", true},
    {'S', "!(InNet GND) OR (IsLocked)", true, "InNet|!=|GND|!InNet GND;IsLocked|=||IsLocked", "(0) OR (1)", true},
    {'S', "(ObjectType = Wire) AND ((Width >= 0.2mm) OR !(IsLocked))", true,
     "ObjectType|=|36|(ObjectType = Wire);Width|>=|0.2mm|(Width >= 0.2mm);IsLocked|!=||!IsLocked", "0 AND (1 OR (2))",
     true},
    // Twice, it asks what it asked; every "!" of a chain counts, blanks between or not.
    {'S', "!!(IsLocked)", true, "IsLocked|=||IsLocked", "(0)", true},
    {'S', "!!!(IsLocked)", true, "IsLocked|!=||!IsLocked", "(0)", true},
    {'S', "! ! (Width = 5mil)", true, "Width|=|5mil|(Width = 5mil)", "0", true},
    {'B', "!!!!(Name = R*) AND ! !(IsLocked)", true, "Name|=|R*|(Name = R*);IsLocked|=||IsLocked", "0 AND (1)", true},
    {'B', "!! (IsLocked) OR !!!(Width > 1)", true, "IsLocked|=||IsLocked;Width|<=|1|!(Width > 1)", "(0) OR 1", true},
    // A "!" before a group that holds a condition in parentheses of its own stays.
    {'B', "!(Width > 1) OR !( !(IsLocked))", true, "Width|<=|1|!(Width > 1);IsLocked|!=||!IsLocked", "0 OR !((1))",
     true},
    // Taken out between two numbers, a "!" leaves them joined.
    {'B', "(IsLocked) OR (IsMirrored) OR (Width > 1) OR !(0!2)", true,
     "IsLocked|=||IsLocked;IsMirrored|=||IsMirrored;Width|<=|1|!(Width > 1)", "(0) OR (1) OR 2 OR !(02)", false},
    {'S', "!((Width > 1) OR !(Name = A))", true, "Width|>|1|(Width > 1);Name|!=|A|!(Name = A)", "!(0 OR 1)", true},
    // Splits, but fails the checks behind the split.
    {'S', "(Width > 1) (Width < 3)", true, "Width|>|1|(Width > 1);Width|<|3|(Width < 3)", "0 1", false},
    {'B', "(IsLocked)AND(IsMirrored)", true, "IsLocked|=||IsLocked;IsMirrored|=||IsMirrored", "(0)AND(1)", false},
    {'S', "(Name = A) AND AND (Name = B)", true, "Name|=|A|(Name = A);Name|=|B|(Name = B)", "0 AND AND 1", false},
    {'S', "((Name = A)", true, "Name|=|A|(Name = A)", "(0", false},
    {'B', "(Width > 1)) AND (Width < 3)", true, "Width|>|1|(Width > 1);Width|<|3|(Width < 3)", "0) AND 1", false},
    {'S', "(Name = A) AND", false, "Name|=|A|(Name = A)", "0 AND", false},
    // The second and third criteria are passed over in place of the closing parenthesis.
    {'S', "((Name = A) (Name = B) AND )", true, "Name|=|A|(Name = A);Name|=|B|(Name = B)", "(0 1 AND )", true},
    // Passes every check but the parse: an OR before any operand.
    {'S', " OR OR ((Name = A) (Name = B) (Name = C))", true,
     "Name|=|A|(Name = A);Name|=|B|(Name = B);Name|=|C|(Name = C)", " OR OR (0 1 2)", false},
    {'S', "AND OR ()", false, "", "AND OR ()", false},
    {'S', "", false, "", "", false},
    {'B', "Width > 1", false, "", "Width > 1", false},
  };
  for (const tCase& c : cases) {
    const QString text = QLatin1String(c.expression);
    const oDrawing* drawing = c.drawing == 'S' ? schematic.get() : board.get();
    QList<QueryCondition> conditions;
    QString skeleton;
    EXPECT_EQ(oQueryFilter::ParseConditions(text, conditions, drawing, skeleton), c.splits) << c.expression;
    EXPECT_EQ(Describe(conditions), QLatin1String(c.conditions)) << c.expression;
    EXPECT_EQ(skeleton, QLatin1String(c.skeleton)) << c.expression;
    EXPECT_EQ(oQueryFilter::IsValidExpression(text, drawing), c.valid) << c.expression;

    QList<FilterCondition> extracted;
    QString extractedSkeleton;
    EXPECT_EQ(ExtractFilterConditions(text, extractedSkeleton, drawing, extracted), c.splits) << c.expression;
    EXPECT_EQ(Describe(extracted), Describe(conditions)) << c.expression;
    EXPECT_EQ(extractedSkeleton, skeleton) << c.expression;
    EXPECT_EQ(IsValidFilterExpression(text, drawing), c.valid) << c.expression;
  }
}

TEST(QueryFilterExpression, AtMostThousandAndOneConditions)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> board = Load("groups.brd");
  for (const int count : {1001, 1002}) {
    QStringList parts;
    for (int i = 0; i < count; ++i)
      parts << QStringLiteral("(Width > %1)").arg(i);
    const QString text = parts.join(QStringLiteral(" OR "));
    QList<QueryCondition> conditions;
    QString index;
    EXPECT_EQ(oQueryFilter::ParseConditions(text, conditions, board.get(), index), count == 1001) << count;
    QList<FilterCondition> extracted;
    QString skeleton;
    EXPECT_EQ(ExtractFilterConditions(text, skeleton, board.get(), extracted), count == 1001) << count;
    EXPECT_EQ(IsValidFilterExpression(text, board.get()), count == 1001) << count;
  }
}

// A chain of "!" before a condition asks the condition or its opposite by the chain's
// length, however long: every "!" is taken out, and a number that follows without a
// condition of its own keeps them all.
TEST(QueryFilterExpression, LongChainsOfNegationsCountEveryOne)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> board = Load("groups.brd");
  struct tCase {
    const char* condition;
    int bangs;
    const char* conditions;
    const char* skeleton;
  } const cases[] = {
    {"(IsLocked)", 3000, "IsLocked|=||IsLocked", "(0)"},
    {"(IsLocked)", 3001, "IsLocked|!=||!IsLocked", "(0)"},
    {"(Width > 1)", 3000, "Width|>|1|(Width > 1)", "0"},
    {"(Width > 1)", 3001, "Width|<=|1|!(Width > 1)", "0"},
    {"(OnLayer Top)", 2999, "OnLayer|!=|Top|!OnLayer Top", "(0)"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.bangs);
    SCOPED_TRACE(c.condition);
    for (const char* between : {"", " "}) {
      QStringList bangs;
      for (int i = 0; i < c.bangs; ++i)
        bangs << QStringLiteral("!");
      const QString text = bangs.join(QLatin1String(between)) + QLatin1String(c.condition);
      QList<QueryCondition> conditions;
      QString skeleton;
      EXPECT_TRUE(oQueryFilter::ParseConditions(text, conditions, board.get(), skeleton));
      EXPECT_EQ(Describe(conditions), QLatin1String(c.conditions));
      EXPECT_EQ(skeleton, QLatin1String(c.skeleton));
      EXPECT_TRUE(oQueryFilter::IsValidExpression(text, board.get()));
    }
  }
  // Before a bare number, no condition is there to take them.
  const QString loose = QStringLiteral("(IsLocked) AND ") + QString(3000, QLatin1Char('!')) + QStringLiteral("5");
  QList<QueryCondition> conditions;
  QString skeleton;
  EXPECT_TRUE(oQueryFilter::ParseConditions(loose, conditions, board.get(), skeleton));
  EXPECT_EQ(skeleton, QStringLiteral("(0) AND ") + QString(3000, QLatin1Char('!')) + QStringLiteral("5"));
  EXPECT_EQ(Describe(conditions), QStringLiteral("IsLocked|=||IsLocked"));
}

TEST(FilterPropertyRegistry, InputAndListKindsOfTheThirtyOneNames)
{
  using P = FilterPropertyInfo;
  struct tCase {
    const char* name;
    int code;
    int inputKind;
    int listKind;
    int valueType;
    bool ordered;
  } const cases[] = {
    {"ObjectType", 1, 2, 2, 0, false},      {"Value", 2, 1, 0, 3, true},         {"Name", 3, 1, 0, 5, false},
    {"DeviceName", 4, 1, 0, 5, false},      {"Width", 5, 1, 0, 2, true},         {"Length", 6, 1, 0, 2, true},
    {"PositionX", 7, 1, 0, 2, true},        {"PositionY", 8, 1, 0, 2, true},     {"Rotation", 9, 1, 0, 1, true},
    {"PadCount", 10, 1, 0, 1, true},        {"ViaShape", 11, 2, 2, 0, false},    {"PadShape", 12, 2, 2, 0, false},
    {"InLibrary", 13, 1, 0, 5, false},      {"InNetClass", 14, 1, 0, 5, false},  {"InFilter", 15, 1, 0, 5, false},
    {"IsLocked", 16, 0, 0, 0, false},       {"IsMemberOfBus", 17, 1, 0, 5, false}, {"IsSimReady", 18, 0, 0, 0, false},
    {"RequiresSpiceModel", 19, 0, 0, 0, false}, {"IsMirrored", 20, 0, 0, 0, false}, {"OnLayer", 21, 1, 0, 5, false},
    {"InNet", 22, 1, 0, 5, false},          {"OnSignal", 23, 1, 0, 5, false},    {"OnSheet", 24, 1, 0, 5, false},
    {"InModule", 25, 1, 0, 5, false},       {"HasAttribute", 26, 1, 0, 5, false}, {"HasSpiceModel", 27, 1, 0, 5, false},
    {"HasFootprint", 28, 1, 0, 5, false},   {"Has3dModel", 29, 0, 0, 0, false},  {"HasPin", 30, 1, 0, 5, false},
    {"HasPad", 31, 1, 0, 5, false},
  };
  const FilterPropertyRegistry& registry = FilterPropertyRegistry::Instance();
  EXPECT_EQ(registry.GetProperties().size(), std::size(cases));
  for (const tCase& c : cases) {
    const QString name = QLatin1String(c.name);
    const P* info = GetFilterPropertyInfo(name);
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_EQ(info->code, c.code) << c.name;
    EXPECT_EQ(GetFilterPropertyInputKind(name), c.inputKind) << c.name;
    EXPECT_EQ(info->listKind, c.listKind) << c.name;
    EXPECT_EQ(info->valueType, c.valueType) << c.name;
    // Two lists shared by all entries, not a copy each.
    EXPECT_EQ(info->operators, c.ordered ? &registry.OrderingOperators() : &registry.EqualityOperators()) << c.name;
    // Flags take no value; only fixed lists are offered as drop-downs.
    EXPECT_EQ(info->form == P::fpFlag, c.inputKind == P::fiNone) << c.name;
    EXPECT_EQ(c.inputKind == P::fiList, c.listKind == P::flFixedList) << c.name;
    EXPECT_EQ(CanonicalFilterPropertyName(name.toLower()), name);
    EXPECT_EQ(CanonicalFilterPropertyName(name.toUpper()), name);
  }
  EXPECT_EQ(registry.EqualityOperators(), QStringList({"=", "!="}));
  EXPECT_EQ(registry.OrderingOperators(), QStringList({"=", "!=", "<", "<=", ">", ">="}));
  // Lookups are exact; only the spelling ignores case.
  EXPECT_EQ(GetFilterPropertyInfo(QStringLiteral("name")), nullptr);
  EXPECT_EQ(GetFilterPropertyInputKind(QStringLiteral("name")), -1);
  EXPECT_EQ(GetFilterPropertyInputKind(QStringLiteral("OnNet")), -1);
  EXPECT_EQ(CanonicalFilterPropertyName(QStringLiteral("OnNet")), QStringLiteral("OnNet"));
}

TEST(FilterPropertyRegistry, ObjectTypeNamesFollowTheDrawing)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> schematic = Load("groups.sch");
  const std::unique_ptr<oDrawing> board = Load("groups.brd");
  EXPECT_TRUE(GetFilterObjectTypeNames(nullptr).isEmpty());
  const QStringList boardNames = GetFilterObjectTypeNames(board.get());
  const QStringList schematicNames = GetFilterObjectTypeNames(schematic.get());
  EXPECT_TRUE(boardNames.contains(QStringLiteral("Device")) && !boardNames.contains(QStringLiteral("Part")));
  EXPECT_TRUE(schematicNames.contains(QStringLiteral("Part")) && !schematicNames.contains(QStringLiteral("Device")));
  EXPECT_TRUE(schematicNames.contains(QStringLiteral("BusWire")) && !boardNames.contains(QStringLiteral("BusWire")));
  for (const QStringList& names : {boardNames, schematicNames}) {
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    // Every name offered is one a condition can use.
    for (const QString& name : names) {
      EXPECT_FALSE(name.contains(QLatin1Char(' '))) << name.toStdString();
      EXPECT_NE(FindObjectTypeByCompactName(name), otNone) << name.toStdString();
    }
  }
  EXPECT_EQ(FindObjectTypeByCompactName(QStringLiteral("Part")), 13);
  EXPECT_EQ(FindObjectTypeByCompactName(QStringLiteral("Device")), 8);
}

TEST(BooleanExpressionParser, AndBindsMoreStronglyAndNotNegatesItsOperand)
{
  struct tCase {
    const char* text;
    std::vector<bool> values;
    bool parses;
    bool result;
  } const cases[] = {
    {"0 OR 1 AND 2", {true, false, false}, true, true},
    {"(0 OR 1) AND 2", {true, false, false}, true, false},
    {"!0", {true}, true, false},
    {"!(0)", {false}, true, true},
    {"!!0", {true}, true, true},
    {"!((0) OR (1))", {false, true}, true, false},
    {"!((0) OR (1))", {false, false}, true, true},
    {"!(0) AND 1", {false, true}, true, true},
    {"0 and 1", {true, true}, true, true},
    {"T AND 0", {true}, true, true},
    {"F OR 0", {false}, true, false},
    {"0 OR 1", {true, false}, true, true},
    {"0 1", {true, true}, false, false},
    // A trailing AND takes the tree built so far as its right operand.
    {"0 AND", {true}, true, true},
    {"0 AND", {false}, true, false},
    // An unclosed parenthesis is the callers' check.
    {"(0", {true}, true, true},
  };
  for (const tCase& c : cases) {
    BooleanExpressionParser parser;
    parser.SetText(QLatin1String(c.text));
    BooleanExpression* tree = parser.Parse();
    EXPECT_EQ(tree != nullptr, c.parses) << c.text;
    if (!tree)
      continue;
    parser.SetTerminalValues(c.values);
    EXPECT_EQ(tree->Evaluate(), c.result) << c.text;
  }
}

TEST(BooleanExpressionParser, TheTreeReadsBackWithItsPrecedenceOrFailsWithoutOperands)
{
  struct tCase {
    const char* text;
    const char* tree;  // null: no tree
  } const cases[] = {
    {"0 AND 1 OR 2", "((0 AND 1) OR 2)"},
    {"0 OR 1 AND 2", "(0 OR (1 AND 2))"},
    {"0 AND 1 AND 2", "((0 AND 1) AND 2)"},
    {"0 OR 1 OR 2", "((0 OR 1) OR 2)"},
    {"0 and 1", "(0 AND 1)"},
    {"0 Or 1 and t", "(0 OR (1 AND T))"},
    {"f oR T", "(F OR T)"},
    {"!(0) OR (1)", "(!(0) OR 1)"},
    {"!((0) OR (1))", "!((0 OR 1))"},
    {"(0", "0"},
    {"-1", "-1"},
    {"+2 AND 0", "(+2 AND 0)"},
    // What builds nothing leaves the tree built so far in its place.
    {"(0 1 AND )", "(0 AND 0)"},
    {"0 AND ! x", "(0 AND !(0))"},
    {"0 OR (x)", "(0 OR 0)"},
    {"0 AND (Foo)", "(0 AND 0)"},
    // Left-over tokens.
    {"0 1", nullptr},
    {"0 )", nullptr},
    {"0 AND (Foo=1)", nullptr},
    // Nothing built.
    {"", nullptr},
    {"()", nullptr},
    {"x", nullptr},
    // An operand missing altogether.
    {"foo AND 0", nullptr},
    {"(foo) OR 1", nullptr},
    {" OR OR (0 1 2)", nullptr},
    {"! foo", nullptr},
    {"AND", nullptr},
  };
  for (const tCase& c : cases) {
    BooleanExpressionParser parser;
    parser.SetText(QLatin1String(c.text));
    const BooleanExpression* tree = parser.Parse();
    EXPECT_EQ(tree != nullptr, c.tree != nullptr) << c.text;
    EXPECT_EQ(parser.GetRoot(), tree) << c.text;
    if (tree && c.tree)
      EXPECT_EQ(tree->ToString(), QLatin1String(c.tree)) << c.text;
    else
      EXPECT_TRUE(parser.GetTerminals().empty()) << c.text;
  }
}

TEST(BooleanExpressionParser, EverySignIsATokenOfItsOwn)
{
  struct tCase {
    const char* text;
    QStringList tokens;
  } const cases[] = {
    {"0 AND (Foo=1)", {"0", "AND", "(", "Foo", "=", "1", ")"}},
    {"a<=b", {"a", "<", "=", "b"}},
    {"(Foo!=1)", {"(", "Foo", "!", "=", "1", ")"}},
    {"!(0)OR  (1)", {"!", "(", "0", ")", "OR", "(", "1", ")"}},
    {"x>=y<z", {"x", ">", "=", "y", "<", "z"}},
    {"", {}},
  };
  for (const tCase& c : cases) {
    BooleanExpressionParser parser;
    parser.SetText(QLatin1String(c.text));
    EXPECT_EQ(parser.GetTokens(), c.tokens) << c.text;
  }
}

TEST(BooleanExpressionParser, TerminalsTakeTheBitsThereAreAndLeavesStartFalseButTrue)
{
  BooleanExpressionParser parser;
  parser.SetText(QStringLiteral("0 AND 1"));
  BooleanExpression* tree = parser.Parse();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(parser.GetTerminals().size(), 2u);
  parser.SetTerminalValues({true, true});
  EXPECT_TRUE(tree->Evaluate());
  // Fewer bits: terminal 1 keeps its true.
  parser.SetTerminalValues({false});
  EXPECT_FALSE(tree->Evaluate());
  parser.SetTerminalValues({true});
  EXPECT_TRUE(tree->Evaluate());
  // More bits: the extra ones are ignored.
  parser.SetTerminalValues({true, true, false, false});
  EXPECT_TRUE(tree->Evaluate());
  parser.SetTerminalValues({true, false, true});
  EXPECT_FALSE(tree->Evaluate());

  // A negative index has no place of its own: it is appended and takes the bit there.
  parser.SetText(QStringLiteral("0 OR -1"));
  tree = parser.Parse();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(parser.GetTerminals().size(), 2u);
  EXPECT_EQ(parser.GetTerminals()[1]->text, QStringLiteral("-1"));
  parser.SetTerminalValues({false, true});
  EXPECT_TRUE(tree->Evaluate());
  parser.SetTerminalValues({false, false});
  EXPECT_FALSE(tree->Evaluate());

  // Leaves start false unless their text is "true"; constants answer their letter.
  struct tLeaf {
    BooleanExpression::eKind kind;
    const char* text;
    bool value;
  } const leaves[] = {
    {BooleanExpression::bkTerminal, "true", true},  {BooleanExpression::bkTerminal, "True", false},
    {BooleanExpression::bkTerminal, "1", false},    {BooleanExpression::bkTerminal, "", false},
    {BooleanExpression::bkConstant, "T", true},     {BooleanExpression::bkConstant, "F", false},
  };
  for (const tLeaf& leaf : leaves)
    EXPECT_EQ(BooleanExpression(leaf.kind, QLatin1String(leaf.text)).Evaluate(), leaf.value) << leaf.text;
  // Unparsed leaves keep their start: before any bits, 0 AND 1 is false.
  parser.SetText(QStringLiteral("T AND 0"));
  tree = parser.Parse();
  ASSERT_NE(tree, nullptr);
  EXPECT_FALSE(tree->Evaluate());
}

// A node reachable twice is still released once: run under AddressSanitizer, a double
// release or a use after a new parse fails here.
TEST(BooleanExpressionParser, SharedOperandsAreOwnedOnce)
{
  // The value with every terminal true: a "!" over a shared operand negates it.
  const struct {
    const char* text;
    bool value;
  } cases[] = {{"(0 1 AND )", true}, {"0 AND ! x", false}, {"((0 1 AND ) 2 OR ) AND ! (x)", true}, {"0 OR (x) OR (y)", true}};
  BooleanExpressionParser reused;
  for (const auto& c : cases) {
    const char* text = c.text;
    BooleanExpressionParser parser;
    parser.SetText(QLatin1String(text));
    BooleanExpression* tree = parser.Parse();
    ASSERT_NE(tree, nullptr) << text;
    EXPECT_TRUE(tree->left == tree->right || (tree->right && tree->right->left == tree->left)) << text;
    parser.SetTerminalValues({true, true, true});
    EXPECT_EQ(tree->Evaluate(), c.value) << text;
    // A second parse releases the first tree before it builds the next.
    reused.SetText(QLatin1String(text));
    ASSERT_NE(reused.Parse(), nullptr) << text;
    ASSERT_EQ(reused.Parse()->ToString(), tree->ToString()) << text;
  }
}

TEST(BooleanExpressionParser, NestingBeyondTheBoundFailsInsteadOfOverflowingTheStack)
{
  const int depth = BooleanExpressionParser::kMaxDepth;
  struct tCase {
    QString text;
    bool parses;
  } const cases[] = {
    {QString(depth, QLatin1Char('(')) + QLatin1Char('0'), true},
    {QString(depth + 1, QLatin1Char('(')) + QLatin1Char('0'), false},
    {QString(depth - 1, QLatin1Char('!')) + QLatin1Char('0'), true},
    {QString(100000, QLatin1Char('!')) + QLatin1Char('0'), false},
    {QStringList(QVector<QString>(depth, QStringLiteral("0")).toList()).join(QStringLiteral(" AND ")), true},
    {QStringList(QVector<QString>(depth + 1, QStringLiteral("0")).toList()).join(QStringLiteral(" OR ")), false},
  };
  for (const tCase& c : cases) {
    BooleanExpressionParser parser;
    parser.SetText(c.text);
    EXPECT_EQ(parser.Parse() != nullptr, c.parses) << c.text.left(20).toStdString() << " of " << c.text.size();
  }
}

// The names (or type names) of what a filter finds, sorted.
QStringList Found(oDrawing* drawing, const QString& expression, bool* recursion = nullptr,
                  const QString& filterName = QString())
{
  oQueryFilter filter(drawing, expression);
  filter.SetName(filterName);
  QList<FilterResult> results;
  filter.Apply(results);
  if (recursion)
    *recursion = filter.IsRecursionDetected();
  QStringList names;
  for (const FilterResult& result : results) {
    const QString name = result.object->GetName();
    names << (name.isEmpty() ? result.object->GetTypeName() : name) +
               (result.parent ? QLatin1Char('@') + result.parent->GetName() : QString());
  }
  names.sort();
  return names;
}

TEST(QueryFilterEvaluation, BoardObjectsByTheirProperties)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> board = Load("groups.brd");
  struct tCase {
    const char* expression;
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
  EXPECT_TRUE(all.contains(QStringLiteral("1@R1")) && all.contains(QStringLiteral("S1")) &&
              all.contains(QStringLiteral("Text")))
    << all.join(QLatin1Char(' ')).toStdString();
}

TEST(QueryFilterEvaluation, SchematicObjectsAndNestedFilters)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> schematic = Load("groups.sch");
  auto add = [&](const char* name, const char* expression) {
    auto* filter = new oQueryFilter(schematic.get(), QLatin1String(expression));
    filter->SetName(QLatin1String(name));
    schematic->AddQueryFilter(filter);
  };
  add("PARTS", "(ObjectType = Part)");
  add("SELF", "(InFilter self)");
  add("A", "(InFilter B)");
  add("B", "(InFilter A)");
  struct tCase {
    const char* expression;
    QStringList found;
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
  EXPECT_TRUE(all.contains(QStringLiteral("A1")) && all.contains(QStringLiteral("IN@A1")) &&
              all.contains(QStringLiteral("OUT@A1")) && all.contains(QStringLiteral("R5")))
    << all.join(QLatin1Char(' ')).toStdString();
}

TEST(QueryFilterEvaluation, PatternsMatchWholeTextsIgnoringCase)
{
  struct tCase {
    const char* pattern;
    const char* text;
    bool matches;
  } const cases[] = {
    {"r1", "R1", true},     {"R1", "R12", false},  {"R12", "R1", false}, {"", "", true},
    {"", "R", false},       {"R1*", "r12", true},  {"R1*", "R1", true},  {"R1*", "R", false},
    {"*", "", true},        {"*1", "R1", true},    {"*1", "R12", false}, {"R?", "r1", true},
    {"R?", "R12", false},   {"R*2", "R112", true}, {"[AB]1", "b1", true}, {"[AB]1", "C1", false},
    {"AMP:*", "amp:2", true}, {"10k 1%", "10K 1%", true},
  };
  // A null text is the empty one.
  EXPECT_TRUE(oQueryFilter::MatchPattern(QStringLiteral("="), QStringLiteral("*"), QString()));
  EXPECT_TRUE(oQueryFilter::MatchPattern(QStringLiteral("="), QString(""), QString()));
  EXPECT_FALSE(oQueryFilter::MatchPattern(QStringLiteral("="), QStringLiteral("A*"), QString()));
  for (const tCase& c : cases) {
    EXPECT_EQ(oQueryFilter::MatchPattern(QStringLiteral("="), QLatin1String(c.pattern), QLatin1String(c.text)), c.matches)
      << c.pattern << " " << c.text;
    for (const char* other : {"!=", "<", ">="})
      EXPECT_EQ(oQueryFilter::MatchPattern(QLatin1String(other), QLatin1String(c.pattern), QLatin1String(c.text)),
                !c.matches)
        << other << " " << c.pattern << " " << c.text;
  }
}

TEST(QueryFilterEvaluation, LengthsReadTheirUnitOrTheDrawingsUnit)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> board = Load("groups.brd");
  const oQueryFilter filter(board.get(), QString());
  struct tCase {
    const char* text;
    int32_t length;
  } const cases[] = {
    {"10mil", 81280}, {"1mm", 320000}, {"2 MIC", 640}, {"0.1inch", 812800}, {"10", 3200000}, {"abc", 0},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(filter.ParseLength(QLatin1String(c.text)), c.length) << c.text;
}

TEST(QueryFilterEvaluation, UnitsValuesAnglesAndShapesOnABoard)
{
  cMessageAnswers answers;
  // The board's grid unit is mil; its wires are 0.2, 0.254 and 0.1 mm wide and 20 mm long.
  const std::unique_ptr<oDrawing> board = Load("filters.brd");
  const QStringList wires{"Wire@S1", "Wire@S1", "Wire@S1"};
  struct tCase {
    const char* expression;
    QStringList found;
  } const cases[] = {
    {"(ObjectType = Wire) AND (Width >= 0.2mm)", {"Wire@S1", "Wire@S1"}},
    {"(ObjectType = Wire) AND (Width >= 200mic)", {"Wire@S1", "Wire@S1"}},
    // A bare number is in the grid's unit: 8 mil lies between 0.2 and 0.254 mm.
    {"(ObjectType = Wire) AND (Width > 8)", {"Wire@S1"}},
    {"(ObjectType = Wire) AND (Width > abc)", wires},
    // Bounds beyond 32 bits stay beyond every width instead of wrapping round.
    {"(Width > 1000inch)", {}},
    {"(ObjectType = Wire) AND (Width < 1000inch)", wires},
    {"(ObjectType = Wire) AND (Width > -1000inch)", wires},
    // Lengths compare as the numbers shown, in the grid's unit (787.4 mil), without units.
    {"(ObjectType = Wire) AND (Length > 700)", wires},
    {"(ObjectType = Wire) AND (Length > 800)", {}},
    {"(Length > 5mm)", {}},
    // 4k7 is no component value; 10k 1% is read as its first word.
    {"(ObjectType = Device) AND (Value > 1k)", {"R1", "R2", "R5", "R6"}},
    {"(Value = 4R7)", {"R3"}},
    {"(Value = 10k)", {"R5", "R6"}},
    {"(Value = '10k*')", {"R5", "R6"}},
    {"(Value = '10K')", {"R5"}},
    {"(ObjectType = Device) AND (Rotation = 90)", {"R2", "R3"}},
    {"(ObjectType = Device) AND (IsMirrored)", {"R3"}},
    {"(ObjectType = Device) AND !(IsMirrored)", {"C1", "J1", "R1", "R2", "R4", "R5", "R6"}},
    {"(PadShape = oct)", {"A@J1"}},
    {"(PadShape > round)", {"A@J1", "C@J1"}},
    {"(PadShape = x)", {}},
    // No value is the first keyword, and no pad here is square.
    {"(PadShape != )", {"A@J1", "B@J1", "C@J1"}},
    {"(ViaShape = o) OR (ViaShape = r)", {"Via@S1", "Via@S1"}},
    {"(ViaShape = o) AND (PositionX < 42mm)", {"Via@S1"}},
    {"(PadCount = 3)", {"J1"}},
    {"(PadCount = abc)", {}},
    // A count beyond 32 bits is the nearest end of the range, not the far one.
    {"(PadCount < 1e12)", {"C1", "J1", "R1", "R2", "R3", "R4", "R5", "R6"}},
    {"(PadCount > 1e12)", {}},
    {"(PadCount > -1e12) AND (PadCount < 3)", {"C1", "R1", "R2", "R3", "R4", "R5", "R6"}},
    {"(ObjectType = Device) AND (HasPad b)", {"J1"}},
    // C1 names a 3D package it has not loaded.
    {"(ObjectType = Device) AND (Has3dModel)", {"C1"}},
    {"(ObjectType = Device) AND (InLibrary FIX) AND (Name = R*) AND !(HasFootprint TH*)",
     {"R1", "R2", "R3", "R4", "R5", "R6"}},
    // A property of schematics is false on a board, negated or not.
    {"(InNet *)", {}},
    {"!(InNet *)", {}},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(Found(board.get(), QLatin1String(c.expression)), c.found) << c.expression;
  // A package outside any library is in the library of no name.
  oPackage* package = board->GetBoard()->FindElement(QStringLiteral("J1"))->GetPackage();
  oAny* library = package->Parent();
  package->SetOwner(nullptr);
  EXPECT_EQ(Found(board.get(), QStringLiteral("(ObjectType = Device) AND (InLibrary *)")),
            QStringList({"C1", "J1", "R1", "R2", "R3", "R4", "R5", "R6"}));
  EXPECT_EQ(Found(board.get(), QStringLiteral("(ObjectType = Device) AND !(InLibrary ?*)")), QStringList("J1"));
  package->SetOwner(library);
  const oQueryFilter filter(board.get(), QString());
  struct tLength {
    const char* text;
    int32_t length;
  } const lengths[] = {
    {"8", 65024}, {"1000inch", INT32_MAX}, {"-1000inch", INT32_MIN}, {"1e12mm", INT32_MAX}, {"0.5mil", 4064},
  };
  for (const tLength& c : lengths)
    EXPECT_EQ(filter.ParseLength(QLatin1String(c.text)), c.length) << c.text;
}

TEST(QueryFilterEvaluation, NetsSheetsModulesAndModelsOnASchematic)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> schematic = Load("filters.sch");
  struct tCase {
    const char* expression;
    QStringList found;
  } const cases[] = {
    // Only objects on nets answer; all of them lie on another net than GND.
    {"!(InNet GND)", {"Wire@D0", "Wire@D3", "Wire@VCC"}},
    {"(InNet vcc)", {"Wire@VCC"}},
    {"(ObjectType = Part) AND (OnSheet 1)", {"G1", "Q1", "R1", "X1"}},
    {"(OnSheet AMP:1)", {"R5"}},
    {"(OnSheet amp:*) OR (OnSheet AMP:2)", {"R5"}},
    {"(ObjectType = Part) AND !(OnSheet AMP:1)", {"G1", "Q1", "R1", "X1"}},
    // Neither having nor needing a model answers false, negated or not.
    {"!(HasSpiceModel *)", {"Q1"}},
    // A property of boards is false on a schematic, negated or not.
    {"(IsLocked)", {}},
    {"!(IsLocked)", {}},
    {"(PadCount > 0)", {}},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(Found(schematic.get(), QLatin1String(c.expression)), c.found) << c.expression;
  // Every object is either on a sheet or not.
  const QStringList all = Found(schematic.get(), QString());
  QStringList split = Found(schematic.get(), QStringLiteral("(OnSheet *)")) +
                      Found(schematic.get(), QStringLiteral("!(OnSheet *)"));
  split.sort();
  EXPECT_EQ(split, all);
  EXPECT_TRUE(Found(schematic.get(), QStringLiteral("!(OnSheet *)")).contains(QStringLiteral("IN@A1")));
}

TEST(QueryFilterEvaluation, ReferencesToFiltersEndEveryCycle)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> schematic = Load("groups.sch");
  auto add = [&](const char* name, const char* expression) {
    auto* filter = new oQueryFilter(schematic.get(), QLatin1String(expression));
    filter->SetName(QLatin1String(name));
    schematic->AddQueryFilter(filter);
  };
  add("A3", "(InFilter B3)");
  add("B3", "(InFilter C3)");
  add("C3", "(InFilter a3)");
  // X reaches a filter that names itself, P a pair below it.
  add("X", "(InFilter Y) OR (Name = R1)");
  add("Y", "(InFilter Z)");
  add("Z", "(InFilter Z)");
  add("P", "(InFilter Q)");
  add("Q", "(InFilter R)");
  add("R", "(InFilter Q)");
  add("TWO", "(Name = R1) (Name = R2)");
  add("HALF", "(Name = R1) AND (Foo)");
  add("ORPHAN", " OR OR ((Name = R1) (Name = R2) (Name = R3))");
  cScopedSetting global("Sch.Filter.SECOND", "(Name = R2)");
  cScopedSetting board("Brd.Filter.THIRD", "(Name = R3)");
  const QStringList all = Found(schematic.get(), QString());
  struct tCase {
    const char* expression;
    const char* name;
    QStringList found;
    bool recursion;
  } const cases[] = {
    {"(InFilter ME)", "me", {}, true},
    {"(InFilter A3)", "", {}, true},
    {"(InFilter b3)", "", {}, true},
    {"(InFilter X)", "", {"R1"}, true},
    {"(InFilter P)", "", {}, true},
    {"!(InFilter NOSUCH)", "", {}, false},
    // An expression that does not parse selects nothing; its negation everything.
    {"(InFilter TWO)", "", {}, false},
    {"!(InFilter TWO)", "", all, false},
    {"(InFilter ORPHAN)", "", {}, false},
    // What was split off before the unknown property decides.
    {"(InFilter HALF)", "", {"R1"}, false},
    {"(Name = R1) AND (Foo)", "", {"R1"}, false},
    {"(Name = R1) AND (Foo = 1)", "", {}, false},
    {"(InFilter second)", "", {"R2"}, false},
    {"(InFilter THIRD)", "", {}, false},
  };
  // The criterion passed over stands in for the closing parenthesis.
  EXPECT_EQ(Found(schematic.get(), QStringLiteral("((Name = R1) (Name = R2) AND )")),
            Found(schematic.get(), QStringLiteral("(Name = R1)")));
  // A "!" before a comparison asks the opposite operator; before a group it takes what
  // the group does not.
  EXPECT_EQ(Found(schematic.get(), QStringLiteral("!(Name = R1)")), Found(schematic.get(), QStringLiteral("(Name != R1)")));
  QStringList rest = all;
  for (const QString& named : Found(schematic.get(), QStringLiteral("(Name = R1)")))
    rest.removeOne(named);
  EXPECT_EQ(Found(schematic.get(), QStringLiteral("!((Name = R1))")), rest);
  for (const tCase& c : cases) {
    bool recursion = false;
    EXPECT_EQ(Found(schematic.get(), QLatin1String(c.expression), &recursion, QLatin1String(c.name)), c.found)
      << c.expression;
    EXPECT_EQ(recursion, c.recursion) << c.expression;
  }
}

// A "!" negates what follows it: a comparison of every kind as its opposite operator
// does (objects without the property stay out, as with every negated condition), and a
// group as the objects the group does not take.
TEST(QueryFilterEvaluation, ANegationAsksTheOppositeOfEveryComparisonAndOfAGroup)
{
  cMessageAnswers answers;
  const std::unique_ptr<oDrawing> board = Load("filters.brd");
  const std::unique_ptr<oDrawing> schematic = Load("groups.sch");
  struct tCase {
    char drawing;
    const char* negated;
    const char* same;
  } const cases[] = {
    {'B', "!(ObjectType = Wire)", "(ObjectType != Wire)"},
    {'B', "!(Name = R*)", "(Name != R*)"},
    {'B', "!(Name != R*)", "(Name = R*)"},
    {'B', "!(Value > 1k) AND (ObjectType = Device)", "(Value <= 1k) AND (ObjectType = Device)"},
    {'B', "!(Value = '10K')", "(Value != '10K')"},
    {'B', "!(Width >= 0.2mm)", "(Width < 0.2mm)"},
    {'B', "!(Width < 0.2mm)", "(Width >= 0.2mm)"},
    {'B', "!(Width <= 8)", "(Width > 8)"},
    {'B', "!(Length > 700)", "(Length <= 700)"},
    {'B', "!(PositionX < 20)", "(PositionX >= 20)"},
    {'B', "!(PositionY > 5)", "(PositionY <= 5)"},
    {'B', "!(Rotation = 90) AND (ObjectType = Device)", "(Rotation != 90) AND (ObjectType = Device)"},
    {'B', "!(PadCount = 2)", "(PadCount != 2)"},
    {'B', "!(ViaShape = r)", "(ViaShape != r)"},
    {'B', "!(PadShape = o)", "(PadShape != o)"},
    {'B', "!(OnSignal = S1)", "(OnSignal != S1)"},
    {'B', "! (IsMirrored = ) AND (ObjectType = Device)", "(IsMirrored != ) AND (ObjectType = Device)"},
    {'S', "!(DeviceName = R)", "(DeviceName != R)"},
    {'S', "!(InNet = GND)", "(InNet != GND)"},
    // Written twice, it asks what it asked.
    {'B', "!!(ObjectType = Wire)", "(ObjectType = Wire)"},
    {'B', "!!(IsMirrored)", "(IsMirrored)"},
  };
  for (const tCase& c : cases) {
    oDrawing* drawing = c.drawing == 'S' ? schematic.get() : board.get();
    const QStringList found = Found(drawing, QLatin1String(c.negated));
    EXPECT_EQ(found, Found(drawing, QLatin1String(c.same))) << c.negated;
    EXPECT_TRUE(oQueryFilter::IsValidExpression(QLatin1String(c.negated), drawing)) << c.negated;
  }
  // A group: everything collected that the group does not take.
  const QStringList all = Found(board.get(), QString());
  for (const char* group : {"((ObjectType = Device) OR (ObjectType = Via))", "((Width > 8) AND (Name = *))",
                            "((IsMirrored))", "((ObjectType = Wire) AND !(Width > 8))"}) {
    QStringList rest = all;
    for (const QString& taken : Found(board.get(), QLatin1String(group)))
      rest.removeOne(taken);
    EXPECT_EQ(Found(board.get(), QLatin1Char('!') + QLatin1String(group)), rest) << group;
  }
  // The design manager's board: S3 has two wires and a via.
  QString report;
  const QString panel = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/UI/BrdDesignManager/data/panel.brd")));
  std::unique_ptr<oDrawing> panelBoard(LoadDrawingFromXml(QStringLiteral("panel.brd"), panel, &report));
  ASSERT_TRUE(panelBoard) << report.toStdString();
  EXPECT_EQ(Found(panelBoard.get(), QStringLiteral("!(ObjectType = Wire) AND (OnSignal S3)")), QStringList{"Via@S3"});
  EXPECT_EQ(Found(panelBoard.get(), QStringLiteral("(ObjectType = Wire) AND (OnSignal S3)")),
            (QStringList{"Wire@S3", "Wire@S3"}));
}

// Saved filters that refer to each other: a chain longer than the nesting allows ends
// as a circular reference does, one that fans out to the same filters again and again
// decides each of them once per object, and a fan-out whose end leads back to its start
// ends as soon as it has done more than any real design asks.
TEST(QueryFilterEvaluation, ReferencesToFiltersAreBoundedInDepthAndWork)
{
  cMessageAnswers answers;
  struct tCase {
    const char* what;
    int count;
    const char* link;  // %1 the next filter's name
    const char* last;
    bool found;        // what the last filter finds, or nothing
    bool recursion;
  } const cases[] = {
    {"a chain too deep", 8000, "(InFilter C%1)", "(Name = R1)", false, true},
    {"a chain deep enough", 200, "(InFilter C%1)", "(Name = R1)", true, false},
    {"a fan-out to nothing", 24, "(InFilter C%1) OR (InFilter C%1) OR (InFilter C%1)", "(Name = ZZZ)", true, false},
    {"a fan-out to one part", 24, "(InFilter C%1) OR (InFilter C%1) OR (InFilter C%1)", "(Name = Q1)", true, false},
    {"a fan-out with negations", 24, "!(InFilter C%1) AND !(InFilter C%1)", "(Name = Q1)", true, false},
    {"a fan-out back to its start", 24, "(InFilter C%1) OR (InFilter C%1) OR (InFilter C%1)", "(InFilter C0)", false,
     true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<oDrawing> schematic = Load("filters.sch");
    ASSERT_TRUE(schematic);
    for (int i = 0; i <= c.count; ++i) {
      auto* filter = new oQueryFilter(schematic.get(), i < c.count ? QString::fromLatin1(c.link).arg(i + 1)
                                                                   : QLatin1String(c.last));
      filter->SetName(QStringLiteral("C%1").arg(i));
      schematic->AddQueryFilter(filter);
    }
    const QStringList expected = c.found ? Found(schematic.get(), QLatin1String(c.last)) : QStringList();
    EXPECT_EQ(c.found && QLatin1String(c.last) != QLatin1String("(Name = ZZZ)"), !expected.isEmpty());
    // The same answers a second time: nothing is left over from the first run.
    for (int run = 0; run < 2; ++run) {
      bool recursion = false;
      EXPECT_EQ(Found(schematic.get(), QStringLiteral("(InFilter C0)"), &recursion), expected) << run;
      EXPECT_EQ(recursion, c.recursion) << run;
    }
  }
}

// FILTER and NEWGROUP run by the program on a board: a width bound beyond 32 bits lets
// no wire into the group, and its opposite every wire.
TEST(QueryFilterEvaluation, TheProgramGroupsWhatAFilterBeyondTheRangeSelects)
{
  struct tCase {
    const char* filter;
    int grouped;
  } const cases[] = {
    {"(Width > 1000inch)", 0},
    {"(ObjectType = Wire) AND (Width < 1000inch)", 3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.filter);
    QTemporaryDir run, home;
    ASSERT_TRUE(run.isValid() && home.isValid());
    const QString file = run.filePath(QStringLiteral("filters.brd"));
    ASSERT_TRUE(WriteFileBytes(file, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/filters.brd"))));
    const cProcessResult result = commands_test::ExpectRunEnded(RunKelvo(
      {QStringLiteral("-C"), QStringLiteral("FILTER '%1'; NEWGROUP G1; WRITE; QUIT").arg(QLatin1String(c.filter)), file},
      commands_test::HeadlessRunOptions(home.path())));
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    const QString written = QString::fromUtf8(ReadFileBytes(file));
    EXPECT_TRUE(written.contains(QLatin1String("name=\"G1\""))) << written.toStdString();
    // The routed wires; the airwires on the unrouted layer are the board's own.
    const QRegularExpression wire(QStringLiteral("<wire [^>]*layer=\"(1|16)\"[^>]*>"));
    int wires = 0;
    int grouped = 0;
    for (auto it = wire.globalMatch(written); it.hasNext();) {
      const QString tag = it.next().captured(0);
      ++wires;
      grouped += tag.contains(QLatin1String("grouprefs=\"G1\"")) ? 1 : 0;
    }
    EXPECT_EQ(wires, 3);
    EXPECT_EQ(grouped, c.grouped) << written.toStdString();
  }
}

// Filters read by the program from a script and from the board, of 200,000 signs and
// terms: each run ends, a chain of "!" grouping what its length asks, and the terms
// refused as more conditions than an expression may have. Every "!" made the reading
// start over, and every condition searched all the rest of the text again: such runs
// did not end within a minute.
TEST(QueryFilterEvaluation, FiltersOfHundredsOfThousandsOfSignsAndTermsEnd)
{
  const QString chained = QString(200000, QLatin1Char('!'));
  const QString odd = QString(199999, QLatin1Char('!'));
  QStringList terms;
  for (int i = 0; i < 100000; ++i)
    terms << QStringLiteral("(IsLocked) AND (Width > 1)");
  struct tCase {
    const char* what;
    QString filter;
    bool saved;
    int grouped;        // -1: refused
  } const cases[] = {
    {"an even chain before a comparison", chained + QStringLiteral("(ObjectType = Wire)"), false, 3},
    {"an odd chain before a comparison", odd + QStringLiteral("(ObjectType = Wire)"), false, 0},
    {"an odd chain before a flag", odd + QStringLiteral("(IsLocked)"), false, 3},
    {"a saved filter of an even chain", chained + QStringLiteral("(ObjectType = Wire)"), true, 3},
    {"a saved filter of an odd chain", odd + QStringLiteral("(IsLocked)"), true, 3},
    {"terms joined by AND and OR", terms.join(QStringLiteral(" OR ")), false, -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir run, home;
    ASSERT_TRUE(run.isValid() && home.isValid());
    const QString file = run.filePath(QStringLiteral("filters.brd"));
    QString board = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/filters.brd")));
    if (c.saved)
      board.replace(QStringLiteral("</drawing>"),
                    QStringLiteral("<filters>\n<filter name=\"f1\" expression=\"%1\"/>\n</filters>\n</drawing>").arg(c.filter));
    ASSERT_TRUE(WriteFileBytes(file, board.toUtf8()));
    const QString script = run.filePath(QStringLiteral("filter.scr"));
    const QString command = c.saved ? QStringLiteral("FILTER RUN f1;") : QStringLiteral("FILTER '%1';").arg(c.filter);
    ASSERT_TRUE(WriteFileBytes(script, (command + QStringLiteral("\nNEWGROUP G1;\nWRITE;\n")).toUtf8()));
    const cProcessResult result = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"), QStringLiteral("SCRIPT '%1'; QUIT").arg(script), file},
               commands_test::HeadlessRunOptions(home.path())));
    // A refused filter fails the run.
    EXPECT_EQ(result.exitCode, c.grouped < 0 ? 1 : 0);
    const QString output = QString::fromUtf8(result.standardOutput + result.standardError);
    EXPECT_EQ(output.contains(QLatin1String("Invalid Filter expression")), c.grouped < 0);
    EXPECT_EQ(output.contains(QLatin1String("\nThe FILTER command failed\n")), c.grouped < 0);
    const QString written = QString::fromUtf8(ReadFileBytes(file));
    EXPECT_EQ(written.contains(QStringLiteral("expression=\"%1\"").arg(c.filter)), c.saved);
    const QRegularExpression wire(QStringLiteral("<wire [^>]*layer=\"(1|16)\"[^>]*>"));
    int grouped = 0;
    for (auto it = wire.globalMatch(written); it.hasNext();)
      grouped += it.next().captured(0).contains(QLatin1String("grouprefs=\"G1\"")) ? 1 : 0;
    EXPECT_EQ(grouped, std::max(c.grouped, 0));
  }
}

} // namespace QueryFilterExpressionTest
