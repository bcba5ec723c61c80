// Running real programs: recursion that would never end, the usage text, the stop
// request and the order of what a program hands back.
#include "ulp/ul_main.h"
#include "ulp/ul_nodes.h"
#include "ulp/ul_sym.h"

#include "message_answers.h"
#include "peak_probe.h"
#include "scoped_setting.h"
#include "ulp_fixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstdio>

using namespace UlpTest;

namespace {

struct tOutcome {
  int result = 0;
  QString command;
  cUlpErrorRecord error;
  QStringList messages;
};

tOutcome RunProgram(const QByteArray& text)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString program = folder.Write(QStringLiteral("p.ulp"), text);
  tOutcome outcome;
  {
    tRun run({program});
    outcome.result = RunUlp(run.scope);
    outcome.command = GetUlpExitCommand(run.scope);
    outcome.error = run.Context().GetLastError();
  }
  outcome.messages = answers.Texts();
  return outcome;
}

} // namespace

TEST(UlpRecursion, EndlessRecursionEndsTheProgramNotTheProcess)
{
  const tOutcome outcome = RunProgram("int f(int n) { return f(n + 1); }\n"
                                      "int x = 1;\n"
                                      "f(0);\n"
                                      "exit(\"never\");\n");
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.command, QString()) << "nothing after the failing call ran";
  ASSERT_EQ(outcome.messages.size(), 1) << outcome.messages.join(QStringLiteral("\n")).toStdString();
  const QRegularExpression text(QStringLiteral("^Function calls nested too deeply \\((\\d+) levels\\)$"));
  const QRegularExpressionMatch match = text.match(outcome.error.text);
  ASSERT_TRUE(match.hasMatch()) << outcome.error.text.toStdString();
  EXPECT_GT(match.captured(1).toInt(), 100);
  EXPECT_LE(match.captured(1).toInt(), 5000);
  // The call that went one level too deep: the one inside the function.
  EXPECT_EQ(outcome.error.line, 1);
  EXPECT_EQ(outcome.error.column, 23);
}

TEST(UlpRecursion, AHundredLevelsRunAndTheGuardIsResetForTheNextRun)
{
  for (int run = 0; run < 2; ++run) {
    const tOutcome outcome = RunProgram("int calls = 0;\n"
                                        "void r(int n) { calls++; if (n > 0) r(n - 1); }\n"
                                        "r(99);\n"
                                        "r(99);\n"
                                        "exit(calls);\n");
    EXPECT_EQ(outcome.result, 200) << outcome.messages.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(outcome.messages.isEmpty());
  }
}

TEST(UlpUsage, TheUsageTextIsTheChosenStringAndNothingRuns)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString program = folder.Write(QStringLiteral("p.ulp"), "#usage \"fr: Bonjour\", \"en: Hello\"\n"
                                                                  "int q = unknown;\n");
  tRun run({program});
  EXPECT_EQ(GetUlpUsageText(run.scope), QStringLiteral("Hello")) << "parsing stops at the directive";
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(UlpUsage, ASecondUsageIsAnError)
{
  const tOutcome outcome = RunProgram("#usage \"a\"\n#usage \"b\"\n");
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.error.text, QStringLiteral("'#usage' is already set"));
  EXPECT_EQ(outcome.error.line, 2);
}

TEST(UlpUsage, ARequiredNewerVersionIsTheUsageText)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  tRun run({folder.Write(QStringLiteral("p.ulp"), "#require 9.0700\n#usage \"x\"\n")});
  EXPECT_EQ(GetUlpUsageText(run.scope), QStringLiteral("Requires KELVO version 9.7.0 or higher"));
}

// ---- References through which built-ins and dialog controls write ----

namespace {

cUlpSymbol* Symbol(const char* name)
{
  return GetUlpSymbolTable()->LookupOrDeclare(name);
}

} // namespace

TEST(UlpReferences, AReferenceNamesAVariableOrAnElementAndAnInstanceRestoresItsValue)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  tRun run({folder.Write(QStringLiteral("p.ulp"), "")});
  cUlpSymbolTable& symbols = *GetUlpSymbolTable();
  cUlpVariableInit number(symbols, QStringLiteral("n"), MakeUlpKind(utInt, ufVariable));
  cUlpArrayVariableInit names(symbols, QStringLiteral("a"), MakeUlpKind(utString, ufVariable));
  names.SetStrings({QStringLiteral("zero"), QStringLiteral("one")});
  number.SetInt(4, false);

  cUlpVarRef plain(Symbol("n"), nullptr, false);
  EXPECT_EQ(plain.GetVariable(), &number);
  EXPECT_EQ(plain.GetIndexedArray(), nullptr);
  EXPECT_EQ(plain.GetWholeArray(), nullptr);
  EXPECT_EQ(plain.GetIndexValue(), -1);
  cUlpVarRef whole(Symbol("a"), nullptr, true);
  EXPECT_EQ(whole.GetWholeArray(), &names);
  cUlpVarRef element(Symbol("a"), new cUlpLiteralInt(1), false);
  EXPECT_EQ(element.GetIndexedArray(), &names);
  EXPECT_EQ(element.GetIndexValue(), 1);
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QStringLiteral("\n")).toStdString();

  cUlpVarRefInstance boundNumber(&plain);
  EXPECT_EQ(boundNumber.GetInt(false), 4);
  boundNumber.SetInt(9, true);
  EXPECT_EQ(number.GetInt(false), 9) << "stored through to the variable";
  boundNumber.RestoreCapturedValue();
  EXPECT_EQ(number.GetInt(false), 4);

  cUlpVarRefInstance boundElement(&element);
  EXPECT_EQ(*boundElement.GetStringValue(), QStringLiteral("one"));
  *boundElement.GetStringValue() = QStringLiteral("uno");
  boundElement.StoreValue();
  cUlpNode read(MakeUlpKind(utString, ufExpression));
  names.ReadElement(1, &read);
  EXPECT_EQ(*read.GetStringValue(), QStringLiteral("uno"));
  boundElement.RestoreCapturedValue();
  names.ReadElement(1, &read);
  EXPECT_EQ(*read.GetStringValue(), QStringLiteral("one"));
}

TEST(UlpReferences, ReferencesRefuseConstantsMissingIndexesAndIndexedPlainVariables)
{
  struct tCase {
    const char* name;
    bool indexed;
    bool wholeArray;
    const char* message;
  } cases[] = {
      {"path_lbr", false, true, "Can't modify constant 'path_lbr'"},
      {"a", false, false, "Missing index for 'a[]'"},
      {"n", true, false, "'n' is not an array"},
  };
  for (const tCase& c : cases) {
    tProgramFolder folder;
    cMessageAnswers answers;
    tRun run({folder.Write(QStringLiteral("p.ulp"), "")});
    cUlpSymbolTable& symbols = *GetUlpSymbolTable();
    cUlpVariableInit number(symbols, QStringLiteral("n"), MakeUlpKind(utInt, ufVariable));
    cUlpArrayVariableInit names(symbols, QStringLiteral("a"), MakeUlpKind(utString, ufVariable));
    cUlpVarRef reference(Symbol(c.name), c.indexed ? new cUlpLiteralInt(0) : nullptr, c.wholeArray);
    EXPECT_EQ(run.Context().GetLastError().text, QString::fromUtf8(c.message)) << c.name;
  }
}

TEST(UlpParser, NestingBeyondTheParsersStackIsMemoryExhausted)
{
  const QByteArray deep = "int x = " + QByteArray(20000, '(') + "1" + QByteArray(20000, ')') + ";\n";
  const tOutcome outcome = RunProgram(deep);
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.error.text, QStringLiteral("memory exhausted"));
  const QByteArray nested = "int x = " + QByteArray(500, '(') + "1" + QByteArray(500, ')') + ";\nexit(x + 1);\n";
  EXPECT_EQ(RunProgram(nested).result, 2) << "moderate nesting is fine";
}

namespace {

// "first op first op ... first" with the given number of terms.
QByteArray Chain(const QByteArray& first, const QByteArray& op, int terms)
{
  QByteArray text;
  text.reserve(terms * (first.size() + op.size()));
  for (int k = 0; k < terms; ++k) {
    if (k > 0)
      text += op;
    text += first;
  }
  return text;
}

} // namespace

// A chain of left-associative operators nests its tree one level per operator; however
// long, it runs, and it is freed also when the program never runs.
TEST(UlpParser, LongOperatorChainsRunAndAreFreedWithoutEndingTheProcess)
{
  const struct {
    const char* what;
    QByteArray program;
    int result;
    QString error;
  } cases[] = {
      {"300,000 sums", "int a = " + Chain("1", " + ", 300000) + ";\nexit(a);\n", 300000, QString()},
      {"150,000 sums", "int a = " + Chain("1", " + ", 150000) + ";\nexit(a);\n", 150000, QString()},
      {"operators of every level alternate",
       "int a = " + Chain("2 * 3 - 5", " + ", 100000) + ";\nexit(a == 100000 && 1 << 2 + 1 == 8);\n", 1, QString()},
      {"|| stops at its first true operand",
       "int n = 0;\nint a = " + Chain("0", " || ", 200000) + " || 1 || (n = 5);\nexit(a * 10 + n);\n", 10,
       QString()},
      {"&& stops at its first false operand",
       "int n = 0;\nint a = " + Chain("1", " && ", 200000) + " && 0 && (n = 5);\nexit(a * 10 + n + 2);\n", 2,
       QString()},
      {"a syntax error after the chain frees it",
       "int a = " + Chain("1", " + ", 300000) + ";\nint b = ;\n", -1, QStringLiteral("syntax error")},
      {"a type error in the chain: the program never runs",
       "int a = " + Chain("1", " + ", 300000) + " + \"x\";\nexit(1);\n", -1,
       QStringLiteral("Invalid combination of operator and operands")},
  };
  for (const auto& c : cases) {
    const tOutcome outcome = RunProgram(c.program);
    EXPECT_EQ(outcome.result, c.result) << c.what << ": " << outcome.messages.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(outcome.error.text, c.error) << c.what;
  }
}

TEST(UlpUsage, TheUsageTextOfAProgramWithALongChainIsRead)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  tRun run({folder.Write(QStringLiteral("p.ulp"), "int a = " + Chain("1", " + ", 300000) + ";\n#usage \"Sums\"\n")});
  EXPECT_EQ(GetUlpUsageText(run.scope), QStringLiteral("Sums"));
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// Conditional expressions nest to the right, as parentheses do: beyond the parser's
// stack they are memory exhausted, below it they run.
TEST(UlpParser, LongConditionalChainsAreMemoryExhaustedBeyondTheParsersStack)
{
  const tOutcome deep = RunProgram("int a = " + Chain("0 ? 1 :", " ", 300000) + " 7;\nexit(a);\n");
  EXPECT_EQ(deep.result, -1);
  EXPECT_EQ(deep.error.text, QStringLiteral("memory exhausted"));
  const tOutcome moderate = RunProgram("int a = " + Chain("0 ? 1 :", " ", 2000) + " 7;\nexit(a);\n");
  EXPECT_EQ(moderate.result, 7) << moderate.messages.join(QStringLiteral("\n")).toStdString();
}

// A compound assignment that fails while it runs reports where it stands, not where
// its variable was declared (here in an included file).
TEST(UlpAssignments, ARunTimeErrorOfACompoundAssignmentIsReportedAtTheAssignment)
{
  const struct {
    const char* declaration;
    const char* assignment;
  } cases[] = {
      {"int total = 6;", "total /= count;"},
      {"int total = 6;", "total %= count;"},
      {"real total = 6;", "total /= count;"},
      {"int total[];", "total[1] /= count;"},
  };
  for (const auto& c : cases) {
    tProgramFolder folder;
    cMessageAnswers answers;
    folder.Write(QStringLiteral("globals.ulp"), QByteArray(c.declaration) + "\nint count = 0;\n");
    const QString program =
        folder.Write(QStringLiteral("m.ulp"), QByteArray("#include \"globals.ulp\"\nint x = 1;\n\n  ") + c.assignment +
                                                  "\nexit(\"after\");\n");
    tRun run({program});
    EXPECT_EQ(RunUlp(run.scope), -1) << c.assignment;
    EXPECT_EQ(GetUlpExitCommand(run.scope), QString()) << c.assignment;
    const cUlpErrorRecord& error = run.Context().GetLastError();
    EXPECT_EQ(error.text, QStringLiteral("Division by zero")) << c.assignment;
    EXPECT_EQ(QFileInfo(error.fileName).fileName().toStdString(), "m.ulp") << c.assignment;
    EXPECT_EQ(error.line, 4) << c.assignment;
    EXPECT_EQ(error.column, 3) << c.assignment;
    EXPECT_EQ(answers.Messages().size(), 1) << c.assignment;
  }
}

// Strings count against the memory budget as arrays do: forty strings of 16 MB each
// (UTF-16) are far beyond a budget of 64 MB, and the program ends with the budget's
// message while the process holds little more than the budget.
TEST(UlpMemory, StringsAProgramHoldsCountAgainstItsBudget)
{
  cScopedSetting limit{"Option.UlpMemoryLimit", "64"};
  const cPeakProbe probe;
  const tOutcome outcome = RunProgram("string big = \"x\";\n"
                                      "while (strlen(big) < 8 * 1024 * 1024)\n"
                                      "  big += big;\n"
                                      "string keep[];\n"
                                      "int i;\n"
                                      "for (i = 0; i < 40; i++)\n"
                                      "  keep[i] = big + \"y\";\n"
                                      "exit(\"kept\");\n");
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.command, QString());
  EXPECT_EQ(outcome.error.text, QStringLiteral("Out of memory: a user program may use at most 64 MB"));
  EXPECT_EQ(outcome.error.line, 7);
  EXPECT_LT(probe.Added(), 2 * 64 * 1024) << "kB added to the resident set at its peak";
}

// What a run frees is given back: strings of 4 MB, made and dropped in turn, stay within
// the budget however often (the program holds a few at a time, each expression its
// last value).
TEST(UlpMemory, StringsThatAreFreedAreGivenBack)
{
  cScopedSetting limit{"Option.UlpMemoryLimit", "64"};
  const tOutcome outcome = RunProgram("string big = \"x\";\n"
                                      "while (strlen(big) < 2 * 1024 * 1024)\n"
                                      "  big += big;\n"
                                      "string keep[];\n"
                                      "int i;\n"
                                      "for (i = 0; i < 200; i++) {\n"
                                      "  keep[i % 3] = big + \"y\";\n"
                                      "  string s = big + \"z\";\n"
                                      "}\n"
                                      "exit(strlen(keep[0]));\n");
  EXPECT_EQ(outcome.result, 2 * 1024 * 1024 + 1) << outcome.error.line << ": " << outcome.error.text.toStdString();
  EXPECT_TRUE(outcome.messages.isEmpty());
}

namespace {
// A program of one string assignment: "a" and then terms more "+"a"".
QByteArray ChainOfLetters(int terms)
{
  QByteArray text = "string s = \"a\"";
  for (int i = 0; i < terms; ++i)
    text += "+\"a\"";
  return text + ";\nexit(strlen(s));\n";
}
} // namespace

// A chain of string terms keeps no partial result: 10,000 one-letter terms fit a budget
// of 16 MB, which the partial results of every node together would take many times.
TEST(UlpMemory, AChainOfStringTermsKeepsOnlyItsLastResult)
{
  cScopedSetting limit{"Option.UlpMemoryLimit", "16"};
  const cPeakProbe probe;
  const tOutcome outcome = RunProgram(ChainOfLetters(10000));
  EXPECT_EQ(outcome.result, 10001) << outcome.error.line << ": " << outcome.error.text.toStdString();
  EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join('\n').toStdString();
  EXPECT_LT(probe.Added(), 16 * 1024) << "kB added to the resident set at its peak";
  // Run again, the chain's nodes start from their last results.
  EXPECT_EQ(RunProgram("string t = \"b\";\nint i;\nstring s;\nfor (i = 0; i < 3; i++)\n"
                       "  s = t + \"c\" + t + \"d\";\nexit(s);\n")
                .command,
            QStringLiteral("bcbd"));
}

// Once the budget's error is reported the program ends: the rest of the expression is
// not evaluated (a term's function is not called again), and the user program that
// called it ends with the error.
TEST(UlpMemory, AfterTheBudgetsErrorTheExpressionStopsAtOnce)
{
  cScopedSetting limit{"Option.UlpMemoryLimit", "64"};
  tProgramFolder folder;
  const QString calls = folder.Path(QStringLiteral("calls.txt"));
  QByteArray chain;
  for (int i = 0; i < 200; ++i)
    chain += " + big + f()";
  const tOutcome outcome = RunProgram("string big = \"x\";\n"
                                      "while (strlen(big) < 4 * 1024 * 1024)\n"
                                      "  big += big;\n"
                                      "string f() {\n"
                                      "  output(\"" + calls.toUtf8() + "\", \"at\") printf(\"called\\n\");\n"
                                      "  return \"y\";\n"
                                      "}\n"
                                      "string s = big" + chain + ";\n"
                                      "exit(\"done\");\n");
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.command, QString());
  EXPECT_EQ(outcome.error.text, QStringLiteral("Out of memory: a user program may use at most 64 MB"));
  EXPECT_EQ(outcome.messages.size(), 1) << outcome.messages.join('\n').toStdString();
  // 8 MB a term in UTF-16: the budget is spent within the first ten terms.
  QFile file(calls);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const int called = file.readAll().count('\n');
  EXPECT_GT(called, 0);
  EXPECT_LT(called, 10);
}

// An element of a string array grows in place as a variable does: a text of 12 times a
// million characters (24 MB in UTF-16) fits a budget of 64 MB, where a copy of the
// element read out beside the grown text would take both at once and exceed it.
TEST(UlpMemory, AStringElementGrowsInPlaceAsAVariableDoes)
{
  cScopedSetting limit{"Option.UlpMemoryLimit", "64"};
  struct tCase {
    const char* definition;
    const char* target;
  } const cases[] = {
    {"string s;", "s"},
    {"string a[];", "a[0]"},
    {"string a[] = {\"x\", \"y\"};", "a[1]"},
    {"string a[];", "a[7]"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.target);
    const QByteArray target = c.target;
    const tOutcome outcome = RunProgram(QByteArray(c.definition) + "\nstring c = \"x\";\n"
                                        "while (strlen(c) < 1024 * 1024)\n"
                                        "  c += c;\n" + target + " = \"\";\n"
                                        "int i;\n"
                                        "for (i = 0; i < 12; i++)\n"
                                        "  " + target + " += c;\n"
                                        "exit(strlen(" + target + "));\n");
    EXPECT_EQ(outcome.result, 12 * 1024 * 1024) << outcome.error.line << ": " << outcome.error.text.toStdString();
    EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.join('\n').toStdString();
  }
}

// What "+=" and character changes make of string elements, as they always made: every
// element its own text, elements beyond the end made on the way, another holder of the
// text left as it was, and the value of the assignment the grown text.
TEST(UlpStringElements, AppendsAndCharacterChangesGiveTheSameTexts)
{
  struct tCase {
    const char* program;
    const char* result;
  } const cases[] = {
    {"string a[];\nint i;\nfor (i = 0; i < 6; i++) a[i % 3] += i % 2 ? \"x\" : \"y\";\n"
     "exit(strjoin(a, ','));\n",
     "yx,xy,yx"},
    {"string a[] = {\"p\", \"q\"};\nint i;\nfor (i = 0; i < 3; i++) { a[1] += \"r\"; a[0] += a[1]; }\n"
     "exit(strjoin(a, ','));\n",
     "pqrqrrqrrr,qrrr"},
    // Beyond the end: the elements between are there and empty.
    {"string a[] = {\"p\"};\na[3] += \"z\";\na[3] += \"w\";\nexit(strjoin(a, ',') + \"|\" + a[2] + \"|\");\n",
     "p,,,zw||"},
    {"string a[];\na[2] += \"n\";\nexit(strjoin(a, '.'));\n", "..n"},
    // A copy taken before keeps its text; the element appended to itself doubles.
    {"string a[] = {\"ab\"};\nstring t = a[0];\na[0] += \"c\";\na[0] += a[0];\nexit(t + \"|\" + a[0]);\n",
     "ab|abcabc"},
    // The value of the assignment is the element's new text.
    {"string a[] = {\"k\"};\nstring r = (a[0] += \"l\") + \"!\";\nexit(r + \"|\" + a[0]);\n", "kl!|kl"},
    // Characters of elements, changed after appends and then appended to.
    {"string a[];\nint i;\nfor (i = 0; i < 4; i++) a[1] += \"abc\";\na[1][1] = 'X';\na[1][2]++;\n"
     "a[1][13] = 'E';\na[1] += \"!\";\nexit(a[1]);\n",
     "aXdabcabcabc E!"},
    {"string a[] = {\"abcdef\"};\nstring t = a[0];\na[0][3] = 0;\na[0] += \"+\";\nexit(t + \"|\" + a[0]);\n",
     "abcdef|abc+"},
    {"string a[] = {\"m\", \"n\"};\nchar c = a[0][0]++;\na[0] += \"o\";\nsprintf(a[1], \"%c%s\", c, a[0]);\n"
     "exit(strjoin(a, ','));\n",
     "no,mno"},
  };
  for (const tCase& c : cases) {
    const tOutcome outcome = RunProgram(c.program);
    EXPECT_EQ(outcome.command, QLatin1String(c.result)) << c.program << outcome.error.text.toStdString();
    EXPECT_TRUE(outcome.messages.isEmpty()) << c.program << outcome.messages.join('\n').toStdString();
  }
  // A negative index is refused as before, the element untouched.
  const tOutcome negative = RunProgram("string a[] = {\"v\"};\nint i = -1;\na[i] += \"w\";\nexit(a[0]);\n");
  EXPECT_EQ(negative.result, -1);
  EXPECT_EQ(negative.error.text, QStringLiteral("Negative array index used"));
  EXPECT_EQ(negative.error.line, 3);
  const tOutcome second = RunProgram("string a[] = {\"v\"};\nint i = -1;\na[0][i] = 'w';\nexit(a[0]);\n");
  EXPECT_EQ(second.error.text, QStringLiteral("Second array index is negative"));
}

// A device that never ends is read up to the budget: fileread() then reports the
// budget's error and the program ends, for a string, an array of lines and one of
// characters alike; a regular file is read whole as before.
TEST(UlpMemory, ReadingADeviceThatNeverEndsStopsAtTheBudget)
{
  cScopedSetting limit{"Option.UlpMemoryLimit", "16"};
  for (const char* target : {"string s", "string s[]", "char s[]"}) {
    SCOPED_TRACE(target);
    const cPeakProbe probe;
    const tOutcome outcome = RunProgram(QByteArray(target) + ";\nint n = fileread(s, \"/dev/zero\");\n"
                                                              "exit(n);\n");
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.error.text, QStringLiteral("Out of memory: a user program may use at most 16 MB"));
    EXPECT_LT(probe.Added(), 4 * 16 * 1024) << "kB added to the resident set at its peak";
  }
  tProgramFolder folder;
  const QString lines = folder.Write(QStringLiteral("lines.txt"), "one\r\ntwo\n\nlast");
  const tOutcome read = RunProgram("string s[];\nint n = fileread(s, \"" + lines.toUtf8() +
                                   "\");\nstring t; sprintf(t, \"%d %s|%s|%s|%s\", n, s[0], s[1], s[2], s[3]);\n"
                                   "exit(t);\n");
  EXPECT_EQ(read.command, QStringLiteral("4 one|two||last")) << read.error.text.toStdString();
}

// "s += t" grows the text of s in place, and "a[0] += t" the text of the element: the
// time of an append against a plain QString append of the same text, both measured in
// this run. The program's own loop and statements are measured without the append (the
// same constant assigned instead, as many times) and taken off; each turn of the loop
// appends several times, so that what the machine's other work adds to the loop is spread
// over many appends.
TEST(UlpStringSpeed, DISABLED_AppendingToAStringGrowsItInPlace)
{
  constexpr int turns = 20000;
  constexpr int perTurn = 10;
  constexpr int appends = turns * perTurn;
  constexpr int rounds = 5;
  // The best of a few rounds each: what the machine's other work adds is left out.
  qint64 cppTime = LLONG_MAX, bareTime = LLONG_MAX, grownTime = LLONG_MAX, elementTime = LLONG_MAX;
  const QByteArray loop = "string s; string a[]; string t; int i;\nfor (i = 0; i < " + QByteArray::number(turns) +
                          "; i++) {\n";
  QByteArray assignments, additions, elementAdditions;
  for (int k = 0; k < perTurn; ++k) {
    assignments += "  t = \"abcdefghij\";\n";
    additions += "  s += \"abcdefghij\";\n";
    elementAdditions += "  a[0] += \"abcdefghij\";\n";
  }
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    QString reference;
    for (int i = 0; i < appends; ++i)
      reference += QLatin1String("abcdefghij");
    cppTime = std::min(cppTime, timer.nsecsElapsed());
    ASSERT_EQ(reference.size(), 10 * appends);
    timer.restart();
    const tOutcome bare = RunProgram(loop + assignments + "}\nexit(strlen(t));\n");
    bareTime = std::min(bareTime, timer.nsecsElapsed());
    ASSERT_EQ(bare.result, 10);
    timer.restart();
    const tOutcome grown = RunProgram(loop + additions + "}\nexit(strlen(s));\n");
    grownTime = std::min(grownTime, timer.nsecsElapsed());
    ASSERT_EQ(grown.result, 10 * appends);
    timer.restart();
    const tOutcome element = RunProgram(loop + elementAdditions + "}\nexit(strlen(a[0]));\n");
    elementTime = std::min(elementTime, timer.nsecsElapsed());
    ASSERT_EQ(element.result, 10 * appends);
  }
  const double perReference = double(cppTime) / appends;
  const auto row = [&](const char* what, qint64 time) {
    const double perAppend = double(time - bareTime) / appends;
    std::printf("appends %d to %s: QString %.1f ns, program with assignments %.1f ns, program with appends %.1f ns "
                "(per statement); append beyond an assignment %.1f ns, ratio %.2f\n",
                appends, what, perReference, double(bareTime) / appends, double(time) / appends, perAppend,
                perReference > 0 ? perAppend / perReference : 0.0);
  };
  row("a variable", grownTime);
  row("an array element", elementTime);
}
