/*
 * Checks the value nodes of the program language one by one: which operands an operator accepts,
 * what it computes, how arrays grow and how sequences get their value. The nodes are built
 * directly in C++ by small helpers, so no program is parsed. Failures are reported to the current
 * run context and not just by return value, which is why each test keeps a tValues alive while it
 * works with nodes. Its Reset must come between cases that report, and Message gives the text that
 * was shown. Expected results mostly stand in tables, where a null message means that nothing may
 * be reported.
 */
#include "ulp/ul_nodes.h"

#include "ulp/ul_main.h"
#include "ulp/ul_scan.h"
#include "ulp/ul_sym.h"

#include "message_answers.h"
#include "scoped_setting.h"
#include "ulp_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <memory>

using namespace UlpTest;

namespace {

// Two object types that differ from each other, so that assignments between unlike objects can be
// tried.
enum : uint8_t { tWire = 53, tArc = 6 };

// A run context for nodes built in C++: reports are recorded, and the error flag is
// cleared before each case so that every case can report.
struct tValues {
  // The order of the members matters: the run's initializer writes its program into the folder,
  // and the answers are in place before the run starts.
  tProgramFolder folder;
  cMessageAnswers answers;
  tRun run{{folder.Write(QStringLiteral("p.ulp"), "")}};

  void Reset()
  {
    // Clears the error flag alone; another flag, such as urExit, would stay set for the following
    // cases.
    run.Context().ClearRunFlags(urError);
    answers.Clear();
  }
  // Empty if no message was shown, even if the context still remembers an error from an earlier
  // case.
  QString Message() const { return answers.Messages().isEmpty() ? QString() : run.scope.context->GetLastError().text; }
};

std::unique_ptr<cUlpNode> Node(uint8_t type, uint8_t flags = ufExpression)
{
  return std::make_unique<cUlpNode>(MakeUlpKind(type, flags));
}

std::unique_ptr<cUlpNode> Int(int v)
{
  auto node = Node(utInt);
  node->SetInt(v, false);
  return node;
}

std::unique_ptr<cUlpNode> Real(double v)
{
  auto node = Node(utReal);
  node->SetReal(v);
  return node;
}

std::unique_ptr<cUlpNode> Text(const QString& v)
{
  // The node hands out a pointer to its own string, so writing through it sets the value.
  auto node = Node(utString);
  *node->GetStringValue() = v;
  return node;
}

// The accepted right operand kinds of a row, for left numeric, real and string: N, R
// and S for numeric, real and string.
struct tOperatorRow {
  // Either a plain character such as '+' or a token code such as utShiftLeft.
  int op;
  const char* numeric;
  const char* real;
  const char* string;
};

} // namespace

TEST(UlpValues, TheOperatorTableDecidesEveryCombination)
{
  // An empty entry refuses that left operand altogether. For '+', the string entry "NS" lets a
  // string take a number or a string but no real, while the numeric entry "NR" means that a number
  // cannot take a string on its right.
  const tOperatorRow rows[] = {
      {'+', "NR", "NR", "NS"},
      {'-', "NR", "NR", ""},
      {'*', "NR", "NR", ""},
      {'/', "NR", "NR", ""},
      {'=', "NR", "NR", "S"},
      {'%', "N", "", ""},
      {'&', "N", "", ""},
      {'^', "N", "", ""},
      {'|', "N", "", ""},
      {utShiftLeft, "N", "", ""},
      {utShiftRight, "N", "", ""},
      {utLess, "NR", "NR", "S"},
      {utLessEqual, "NR", "NR", "S"},
      {utEqual, "NR", "NR", "S"},
      {utGreaterEqual, "NR", "NR", "S"},
      {utGreater, "NR", "NR", "S"},
      {utNotEqual, "NR", "NR", "S"},
      {utAddAssign, "NR", "NR", "NS"},
      {utSubtractAssign, "NR", "NR", ""},
      {utMultiplyAssign, "NR", "NR", ""},
      {utDivideAssign, "NR", "NR", ""},
      {utModuloAssign, "N", "", ""},
      {utShiftLeftAssign, "N", "", ""},
      {utShiftRightAssign, "N", "", ""},
      {utAndAssign, "N", "", ""},
      {utXorAssign, "N", "", ""},
      {utOrAssign, "N", "", ""},
      {':', "NR", "NR", "S"},
      {utTypeCast, "NR", "NR", "S"},
  };
  // The object type and void appear only on the right here and must be refused by each row.
  const uint8_t types[] = {utChar, utInt, utReal, utString, tWire, utVoid};
  // Relies on utChar and utInt being the lowest value types. It has no letter for void, so the
  // expectation below tests for void separately.
  auto letter = [](uint8_t type) { return type <= utInt ? 'N' : type == utReal ? 'R' : type == utString ? 'S' : '-'; };
  tValues v;
  for (const tOperatorRow& row : rows) {
    // Relies on the codes of the six comparison operators lying next to each other, from utLess to
    // utNotEqual.
    const bool comparison = row.op >= utLess && row.op <= utNotEqual;
    for (uint8_t left : {utChar, utInt, utReal, utString}) {
      const char* accepted = left <= utInt ? row.numeric : left == utReal ? row.real : row.string;
      for (uint8_t right : types) {
        // Needed in the innermost loop, because an error left from one combination would keep the
        // next from reporting.
        v.Reset();
        auto l = Node(left);
        auto r = Node(right);
        const uint8_t result = l->CheckBinaryOperator(row.op, r.get(), true);
        const bool ok = right != utVoid && std::strchr(accepted, letter(right)) != nullptr && letter(right) != '-';
        SCOPED_TRACE(testing::Message() << "op " << row.op << " left " << int(left) << " right " << int(right));
        if (ok) {
          // A comparison gives an int; anything else gives the higher of the two types. Int and
          // real make real, and so does assigning a real to an int: the check returns the type of
          // the operation, not of the target.
          EXPECT_EQ(result, comparison ? static_cast<uint8_t>(utInt) : std::max(left, right));
          EXPECT_TRUE(v.answers.Messages().isEmpty());
        } else {
          EXPECT_EQ(result, 0);
          EXPECT_EQ(v.Message(), QStringLiteral("Invalid combination of operator and operands"));
        }
        EXPECT_EQ(l->CheckBinaryOperator(row.op, r.get(), false), result) << "the same answer without a report";
      }
    }
  }
  // The rows outside the table, and objects.
  const struct {
    // Logical operators take mixed operands, objects included, and give an int, but refuse void.
    // Objects can otherwise only be assigned, and only to the same type.
    int op;
    uint8_t left;
    uint8_t right;
    uint8_t result;
    const char* message;
  } others[] = {
      {utAnd, utString, tWire, utInt, nullptr},
      {utOr, tWire, utReal, utInt, nullptr},
      {utOr, utVoid, utInt, 0, "Invalid combination of operator and operands"},
      {'=', tWire, tWire, tWire, nullptr},
      {'=', tWire, tArc, 0, "Only objects of the same type can be assigned to each other"},
      {'=', tWire, utInt, 0, "Only objects of the same type can be assigned to each other"},
      {'+', tWire, tWire, 0, "Invalid combination of operator and operands"},
      {'=', utInt, tWire, 0, "Invalid combination of operator and operands"},
      {'?', utInt, utInt, 0, "Invalid operator"},
      {'?', tWire, tWire, 0, "Invalid combination of operator and operands"},
  };
  for (const auto& c : others) {
    v.Reset();
    auto l = Node(c.left);
    auto r = Node(c.right);
    // The unknown operator '?' is called invalid between two ints, but between two objects the
    // combination is reported instead, so objects do not get as far as the operator lookup.
    EXPECT_EQ(l->CheckBinaryOperator(c.op, r.get(), true), c.result) << c.op << " " << int(c.left);
    EXPECT_EQ(v.Message(), c.message ? QString::fromLatin1(c.message) : QString()) << c.op << " " << int(c.left);
  }
}

TEST(UlpValues, UnaryOperatorsAreCheckedByOperandKind)
{
  // Logical not accepts strings and objects and gives an int, whereas a sign keeps the operand's
  // type, so a char stays a char. Complement and decrement refuse a real.
  const struct {
    int op;
    uint8_t operand;
    uint8_t result;
    const char* message;
  } cases[] = {
      {'!', utString, utInt, nullptr},
      {'!', tWire, utInt, nullptr},
      {'!', utVoid, 0, "Operand can't be void"},
      {'-', utReal, utReal, nullptr},
      {'+', utChar, utChar, nullptr},
      {'-', utString, 0, "Invalid combination of operator and operand"},
      {'-', tWire, 0, "Invalid combination of operator and operand"},
      {'~', utInt, utInt, nullptr},
      {'~', utReal, 0, "Invalid combination of operator and operand"},
      {utIncrement, utChar, utChar, nullptr},
      {utDecrement, utReal, 0, "Invalid combination of operator and operand"},
      {'*', utInt, 0, "Invalid operator"},
  };
  tValues v;
  for (const auto& c : cases) {
    v.Reset();
    auto operand = Node(c.operand);
    EXPECT_EQ(operand->CheckUnaryOperator(c.op), c.result) << c.op << " " << int(c.operand);
    EXPECT_EQ(v.Message(), c.message ? QString::fromLatin1(c.message) : QString()) << c.op << " " << int(c.operand);
  }
}

TEST(UlpValues, ModifiableAndArgumentChecks)
{
  tValues v;
  auto constant = Node(utString, ufConstant);
  // The name is set because the message quotes it.
  constant->SetName(QStringLiteral("usage"));
  EXPECT_FALSE(cUlpNode::CheckModifiable(constant.get()));
  EXPECT_EQ(v.Message(), QStringLiteral("Can't modify constant 'usage'"));
  auto variable = Node(utString, ufVariable);
  EXPECT_TRUE(cUlpNode::CheckModifiable(variable.get()));

  // The wording depends on what is required: a missing string is named as such, while a string
  // given for a number is a failed conversion. An int passes where a real is wanted.
  const struct {
    uint8_t required;
    uint8_t argument;
    bool ok;
    const char* message;
  } cases[] = {
      {utString, utString, true, nullptr},
      {utString, utInt, false, "Argument 2 in call to 'strlen()' must be a string"},
      {utReal, utInt, true, nullptr},
      {utInt, utString, false, "Can't convert argument 2 in call to 'strlen()'"},
  };
  for (const auto& c : cases) {
    v.Reset();
    auto argument = Node(c.argument);
    // The 2 is the argument's position, which shows up in the message along with the function's
    // name.
    EXPECT_EQ(cUlpNode::CheckArgument(kwStrlen, 2, c.required, argument.get()), c.ok);
    EXPECT_EQ(v.Message(), c.message ? QString::fromLatin1(c.message) : QString());
  }
}

TEST(UlpValues, IntArithmeticWrapsAndTruncates)
{
  // Results wrap at 32 bits without a report: 65536 * 65536 is 2 to the power 32 and leaves 0.
  // Division truncates toward zero, so -7 / 2 is -3 with remainder -1. Only the low five bits of a
  // shift count matter: 33 acts as 1, and 1 becomes 2. INT_MIN / -1 needs care, as the true
  // quotient does not fit an int and the plain C++ division is undefined.
  const struct {
    int left;
    int op;
    int right;
    int result;
  } cases[] = {
      {7, '/', 2, 3},
      {-7, '/', 2, -3},
      {-7, '%', 2, -1},
      {1, utShiftLeft, 33, 2},
      {-8, utShiftRight, 1, -4},
      {INT_MIN, '/', -1, INT_MIN},
      {INT_MIN, '%', -1, 0},
      {INT_MAX, '+', 1, INT_MIN},
      {INT_MIN, '-', 1, INT_MAX},
      {65536, '*', 65536, 0},
      {1, utShiftLeft, 31, INT_MIN},
      {6, '&', 3, 2},
      {6, '^', 3, 5},
      {6, '|', 3, 7},
      {'a', '+', 'b', 195},
      {2, utLess, 3, 1},
      {3, utLessEqual, 2, 0},
      {3, utNotEqual, 3, 0},
  };
  tValues v;
  for (const auto& c : cases) {
    v.Reset();
    auto l = Int(c.left);
    auto r = Int(c.right);
    auto node = Node(utInt);
    node->EvaluateBinary(l.get(), c.op, r.get());
    EXPECT_EQ(node->GetInt(false), c.result) << c.left << " " << c.op << " " << c.right;
    EXPECT_TRUE(v.answers.Messages().isEmpty());
  }
  // Two chars give a char, taken modulo 256.
  auto a = Node(utChar);
  a->SetInt(200, false);
  auto b = Node(utChar);
  b->SetInt(100, false);
  auto sum = Node(utChar);
  sum->EvaluateBinary(a.get(), '+', b.get());
  // 200 + 100 is 300, and 300 - 256 leaves 44.
  EXPECT_EQ(sum->GetInt(false), 44);
}

TEST(UlpValues, DivisionByZeroKeepsThePreviousValue)
{
  const struct {
    uint8_t type;
    double left;
    double right;
    int op;
  } cases[] = {{utInt, 5, 0, '/'}, {utInt, 5, 0, '%'}, {utReal, 1.0, 0, '/'}, {utReal, 1, 0.0, '/'}};
  tValues v;
  for (const auto& c : cases) {
    // Two starting values are needed: with 0 alone, a node that was reset to zero would look the
    // same as one left untouched.
    for (double previous : {0.0, 42.0}) {
      v.Reset();
      auto l = c.type == utInt ? Int(static_cast<int>(c.left)) : Real(c.left);
      auto r = c.type == utInt ? Int(static_cast<int>(c.right)) : Real(c.right);
      auto node = Node(c.type);
      // Set and read back as a real for the int cases too, so that one comparison serves both
      // types.
      node->SetReal(previous);
      node->EvaluateBinary(l.get(), c.op, r.get());
      EXPECT_EQ(node->GetReal(), previous);
      EXPECT_EQ(v.Message(), QStringLiteral("Division by zero"));
    }
  }
  v.Reset();
  auto target = Int(9);
  auto zero = Int(0);
  // Here the target is also the left operand, and it must keep its 9 when the division fails.
  target->ApplyAssignment(zero.get(), utDivideAssign);
  EXPECT_EQ(target->GetInt(false), 9);
  EXPECT_EQ(v.Message(), QStringLiteral("Division by zero"));
}

TEST(UlpValues, RealsStringsAndConversions)
{
  tValues v;
  {
    auto l = Real(1.5);
    auto r = Int(2);
    auto node = Node(utReal);
    node->EvaluateBinary(l.get(), '*', r.get());
    EXPECT_EQ(node->GetReal(), 3.0);
    auto nan = Real(std::numeric_limits<double>::quiet_NaN());
    auto compared = Node(utInt);
    // A NaN is unequal even to itself, so equality gives 0 and inequality gives 1.
    compared->EvaluateBinary(nan.get(), utEqual, nan.get());
    EXPECT_EQ(compared->GetInt(false), 0);
    compared->EvaluateBinary(nan.get(), utNotEqual, nan.get());
    EXPECT_EQ(compared->GetInt(false), 1);
    EXPECT_TRUE(nan->IsTrue()) << "a NaN is true";
  }
  // Strings are ordered by character code, not by numeric value or alphabet: "10" comes before "9"
  // because '1' is less than '9', and "B" (66) comes before "a" (97).
  const struct {
    const char* left;
    int op;
    const char* right;
    int result;
  } comparisons[] = {{"10", utLess, "9", 1}, {"B", utLess, "a", 1}, {"a", utEqual, "a", 1}, {"a", utGreater, "b", 0}};
  for (const auto& c : comparisons) {
    auto l = Text(QString::fromLatin1(c.left));
    auto r = Text(QString::fromLatin1(c.right));
    auto node = Node(utInt);
    node->EvaluateBinary(l.get(), c.op, r.get());
    EXPECT_EQ(node->GetInt(false), c.result) << c.left << " " << c.right;
  }
  {
    auto l = Text(QStringLiteral("ab"));
    auto node = Node(utString);
    // A number added to a string counts as a character code, so 65 appends "A" and not "65".
    auto code = Int(65);
    node->EvaluateBinary(l.get(), '+', code.get());
    EXPECT_EQ(*node->GetStringValue(), QStringLiteral("abA"));
    auto c = Text(QStringLiteral("c"));
    // Evaluating again replaces the node's earlier "abA"; the compound assignments below append to
    // what is there: "abc", then "A", then "c".
    node->EvaluateBinary(l.get(), '+', c.get());
    EXPECT_EQ(*node->GetStringValue(), QStringLiteral("abc"));
    node->ApplyAssignment(code.get(), utAddAssign);
    node->ApplyAssignment(c.get(), utAddAssign);
    EXPECT_EQ(*node->GetStringValue(), QStringLiteral("abcAc"));
  }
  // The fraction is cut off toward zero, and a real beyond the int range stops at the nearest
  // limit instead of wrapping as int arithmetic does.
  const struct {
    double from;
    int to;
  } conversions[] = {{2.9, 2}, {-2.9, -2}, {1e20, INT_MAX}, {-1e20, INT_MIN}};
  for (const auto& c : conversions) {
    // Starts at 7, a value no row expects, so that an assignment that did nothing would be
    // noticed.
    auto target = Int(7);
    auto source = Real(c.from);
    target->AssignFrom(source.get(), true);
    EXPECT_EQ(target->GetInt(false), c.to) << c.from;
  }
  {
    auto text = Text(QStringLiteral("x"));
    auto number = Int(5);
    EXPECT_FALSE(text->AssignFrom(number.get(), true)) << "a string takes no number";
    EXPECT_EQ(*text->GetStringValue(), QStringLiteral("x"));
    auto c = Node(utChar);
    // 0x141 is 321; a char keeps the low byte, 0x41.
    auto big = Int(0x141);
    c->AssignFrom(big.get(), true);
    EXPECT_EQ(c->GetInt(false), 0x41);
  }
  {
    // Negating INT_MIN and incrementing INT_MAX wrap around, like the binary operators.
    const struct {
      int op;
      int operand;
      int result;
    } unary[] = {{'-', 5, -5}, {'-', INT_MIN, INT_MIN}, {'~', 0, -1}, {utIncrement, INT_MAX, INT_MIN}, {utDecrement, 0, -1},
                 {'!', 0, 1}, {'!', 3, 0}};
    for (const auto& c : unary) {
      auto operand = Int(c.operand);
      auto node = Node(utInt);
      node->EvaluateUnary(c.op, operand.get());
      EXPECT_EQ(node->GetInt(false), c.result) << c.op << " " << c.operand;
    }
    auto x = Real(2.5);
    auto negated = Node(utReal);
    negated->EvaluateUnary('-', x.get());
    EXPECT_EQ(negated->GetReal(), -2.5);
  }
  {
    // The calculation is done in real and truncated at the end: 1 - 0.5 is 0.5, stored as 0.
    // Truncating the operand first would give 1 - 0, which is 1.
    const struct {
      int op;
      int start;
      double operand;
      int result;
    } compound[] = {{utAddAssign, 1, 2.6, 3}, {utMultiplyAssign, 3, 4, 12}, {utModuloAssign, 7, 3, 1},
                    {utShiftLeftAssign, 1, 33, 2}, {utOrAssign, 4, 1, 5}, {utSubtractAssign, 1, 0.5, 0}};
    for (const auto& c : compound) {
      auto target = Int(c.start);
      // Fractions occur only in the add and subtract rows. The others pass an int, which modulo,
      // shift and bitwise or insist on.
      auto source = c.op == utAddAssign || c.op == utSubtractAssign ? Real(c.operand) : Int(static_cast<int>(c.operand));
      target->ApplyAssignment(source.get(), c.op);
      EXPECT_EQ(target->GetInt(false), c.result) << c.op;
    }
  }
  // Covers the whole test, since nothing was reset on the way: even the refused assignment of a
  // number to a string is silent.
  EXPECT_TRUE(v.answers.Messages().isEmpty());
}

TEST(UlpValues, ElementStoresGrowAndCheckTheirIndex)
{
  tValues v;
  cUlpNode array(MakeUlpKind(utInt, ufVariable | ufArray));
  array.MakeElementStore(false);
  ASSERT_NE(array.GetElementStore(), nullptr);
  EXPECT_EQ(array.GetElementStore()->GetCapacity(), 10);
  auto element = Int(5);
  auto index = Int(1000);
  // An index past the end is no error: the read enlarges the store and delivers 0, overwriting the
  // 5 in the element.
  EXPECT_TRUE(array.ReadElementChecked(index.get(), element.get()));
  // Growth goes beyond what the index strictly needs, which would be 1001.
  EXPECT_EQ(array.GetElementStore()->GetCapacity(), 1136);
  EXPECT_EQ(element->GetInt(false), 0);
  auto seven = Int(7);
  EXPECT_TRUE(array.WriteElementChecked(index.get(), seven.get()));
  EXPECT_TRUE(array.ReadElement(1000, element.get()));
  EXPECT_EQ(element->GetInt(false), 7);
  EXPECT_EQ(cUlpElementStore::GrownCapacity(0, 5), 6) << "an empty store grows to the index";

  // Unlike an index that is too large, a negative one is refused, by reads and writes alike.
  auto negative = Int(-1);
  EXPECT_FALSE(array.ReadElementChecked(negative.get(), element.get()));
  EXPECT_EQ(v.Message(), QStringLiteral("Negative array index used"));
  v.Reset();
  EXPECT_FALSE(array.WriteElementChecked(negative.get(), seven.get()));
  EXPECT_EQ(v.Message(), QStringLiteral("Negative array index used"));

  cUlpNode strings(MakeUlpKind(utString, ufVariable | ufArray));
  strings.MakeElementStore(true);
  EXPECT_TRUE(strings.GetElementStore()->IsNumeric());
  auto text = Text(QString());
  // Reading index 20 makes the used count 21, the index plus one, although nothing was written.
  strings.ReadElement(20, text.get());
  EXPECT_EQ(strings.GetElementStore()->GetUsed(), 21) << "a read raises the used count";
  auto word = Text(QStringLiteral("w"));
  strings.WriteElement(3, word.get());
  // Cuts the used count to 2 and drops what was stored from there on, so the "w" at index 3 does
  // not reappear when that index is read again.
  strings.GetElementStore()->ClearFrom(2);
  EXPECT_EQ(strings.GetElementStore()->GetUsed(), 2);
  strings.ReadElement(3, text.get());
  EXPECT_EQ(*text->GetStringValue(), QString());

  cUlpNode wires(MakeUlpKind(tWire, ufVariable | ufArray));
  wires.MakeElementStore(false);
  auto wire = Node(tWire);
  wire->SetObjectRef(MakeBlankObjectRef());
  wire->GetObjectRef()->technology = QStringLiteral("T");
  wires.WriteElement(2, wire.get());
  auto read = Node(tWire);
  wires.ReadElement(2, read.get());
  ASSERT_NE(read->GetObjectRef(), nullptr);
  // The values match but the pointers differ, so changing the record that was read leaves the
  // original wire alone.
  EXPECT_NE(read->GetObjectRef(), wire->GetObjectRef()) << "a copy of the record";
  EXPECT_EQ(read->GetObjectRef()->technology, QStringLiteral("T"));
  // Element 3 was never written. Reading it must also remove the reference that the previous read
  // left in the node.
  wires.ReadElement(3, read.get());
  EXPECT_EQ(read->GetObjectRef(), nullptr);
}

TEST(UlpValues, GrowthBeyondTheMemoryBudgetEndsTheProgramNotTheProcess)
{
  // A null limit leaves the setting without a value, and the message then names 1024 MB. With a
  // limit of 1, index 300000 goes over the budget and 200000 stays within it.
  const struct {
    const char* limit;
    int index;
    const char* message;
  } cases[] = {
      {nullptr, 2000000000, "Out of memory: a user program may use at most 1024 MB"},
      {"1", 300000, "Out of memory: a user program may use at most 1 MB"},
      {"1", 200000, nullptr},
  };
  for (const auto& c : cases) {
    // Set before the run is created and released after it, so the limit holds for the run's whole
    // life.
    cScopedSetting limit{"Option.UlpMemoryLimit", c.limit};
    tValues v;
    cUlpNode array(MakeUlpKind(utInt, ufVariable | ufArray));
    array.MakeElementStore(false);
    auto index = Int(c.index);
    auto one = Int(1);
    // Returns true even when the growth was refused. The failure shows only in the error flag and
    // the message, so a caller cannot rely on the return value here.
    EXPECT_TRUE(array.WriteElementChecked(index.get(), one.get()));
    EXPECT_EQ(v.Message(), c.message ? QString::fromLatin1(c.message) : QString()) << c.index;
    EXPECT_EQ(bool(v.run.Context().GetRunFlags() & urError), c.message != nullptr);
    // A refused growth leaves the store at no more than its starting capacity of 10.
    EXPECT_EQ(array.GetElementStore()->GetCapacity() > 10, c.message == nullptr);
  }
  {
    cScopedSetting limit{"Option.UlpMemoryLimit", "1"};
    tValues v;
    // At two bytes a character, one copy takes 600000 bytes and fits into 1 MB; joining two takes
    // 1200000 and does not.
    auto text = Text(QString(300000, QLatin1Char('x')));
    auto node = Node(utString);
    node->EvaluateBinary(text.get(), '+', text.get());
    // A refused concatenation gives an empty result, whereas the refused compound assignment below
    // keeps the target's old text, even with the target as its own operand.
    EXPECT_EQ(node->GetStringValue()->size(), 0);
    EXPECT_EQ(v.Message(), QStringLiteral("Out of memory: a user program may use at most 1 MB"));
    v.Reset();
    text->ApplyAssignment(text.get(), utAddAssign);
    EXPECT_EQ(text->GetStringValue()->size(), 300000);
    EXPECT_EQ(v.Message(), QStringLiteral("Out of memory: a user program may use at most 1 MB"));
  }
}

TEST(UlpValues, SequencesCollectAndTypedOnesTakeTheirLastElement)
{
  tValues v;
  // Nothing to collect gives no sequence at all, so callers have to expect null.
  EXPECT_EQ(MakeUlpSequence(nullptr, nullptr, false), nullptr);
  // Released because the sequence takes the node over; the test later deletes just the list.
  cUlpNode* first = Int(1).release();
  cUlpNode* list = MakeUlpSequence(first, nullptr, true);
  ASSERT_NE(list, first) << "a single node is wrapped";
  // An existing sequence is extended, not nested: the count below is 2. The returned pointer is
  // used from here on.
  list = MakeUlpSequence(list, Real(2.5).release(), true);
  std::unique_ptr<cUlpNode> owner(list);
  auto* sequence = static_cast<cUlpSequence*>(list);
  EXPECT_EQ(sequence->GetCount(), 2);
  // The type follows the last element: an int and then a real make a real sequence.
  EXPECT_EQ(sequence->GetType(), utReal);
  EXPECT_EQ(sequence->GetFlags() & ufSequence, ufSequence);
  // Has to run before the value is read, as executing is what brings the last element's 2.5 into
  // the sequence.
  EXPECT_TRUE(sequence->Execute());
  EXPECT_EQ(sequence->GetReal(), 2.5);

  // Without the typed flag the sequence is void, whatever its elements are. A null first operand
  // is accepted and just the second node goes in.
  std::unique_ptr<cUlpNode> statements(MakeUlpSequence(nullptr, Int(3).release(), false));
  EXPECT_EQ(statements->GetType(), utVoid);
  // With the exit flag set, Execute returns false, which tells the caller to stop. Placed last
  // because the flag stays on the context.
  v.run.Context().SetRunFlags(urExit);
  EXPECT_FALSE(statements->Execute());
}
