// The command-line machinery: option kinds, token sources, usage text and the later
// reading and overriding of option values.
#include "options.h"

#include "file_contents.h"
#include "options_capture.h"
#include "scoped_environment.h"

#include <QTemporaryDir>
#include <cfloat>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

namespace {

// A small option set with one option of every kind.
class cSampleArgs : public cArguments {
public:
  // A program path is put in front, so the tests pass just the real arguments. The default
  // variable name matters too: tokens found in that variable are parsed before the arguments, so a
  // value set outside the test would change the results.
  explicit cSampleArgs(const QStringList& arguments, const QString& environmentVariable = QStringLiteral("KELVO_SAMPLE_OPTIONS"))
    : cArguments(QStringLiteral("SAMPLE banner"), QStringLiteral("sample"), QStringList{ QStringLiteral("/bin/sample") } + arguments,
                 QStringLiteral("[file...]"), environmentVariable)
  {
    // Each option is tied to a member by its address. The option puts the default there, and the
    // same address later serves to look the option up when its value is read or replaced.
    AddOption(new cOptionFlag('N', QStringLiteral("No prompts"), &flagN, false));
    AddOption(new cOptionFlag('q', QStringLiteral("Quick"), &flagQ, false));
    AddOption(new cOptionFlag('c', QStringLiteral("Coordinates"), &flagC, true));
    AddOption(new cOptionString('S', QStringLiteral("Script"), &script, "default.scr"));
    AddOption(new cOptionString('C', QStringLiteral("Command"), &command, nullptr));
    AddOption(new cOptionFile('F', QStringLiteral("File"), &file, nullptr));
    // A limit at the end of the type's range counts as open, which decides the wording of the
    // error. Velocity, with 0 to DBL_MAX, reports "must be >= 0"; Tilt, with two real limits,
    // reports "must be in the range -1...1".
    AddOption(new cOptionDouble('s', QStringLiteral("Scale"), &scale, 1.0, -DBL_MAX, DBL_MAX));
    AddOption(new cOptionDouble('v', QStringLiteral("Velocity"), &velocity, 0.0, 0.0, DBL_MAX));
    AddOption(new cOptionDouble('r', QStringLiteral("Ratio"), &ratio, 0.5, -DBL_MAX, 2.0));
    AddOption(new cOptionDouble('t', QStringLiteral("Tilt"), &tilt, 0.0, -1.0, 1.0));
    // One option feeds two variables. The sign of the parameter selects which of them is written,
    // and the value is stored without the sign.
    AddOption(new cOptionDoubles('E', QStringLiteral("Tolerance"), &minus, &plus, 0.0, -1.0, 1.0));
    AddOption(new cOptionLong('l', QStringLiteral("Level"), &level, 5, 0, 100));
    AddOption(new cOptionLong('L', QStringLiteral("Large"), &large, 0, INT_MIN, INT_MAX));
    AddOption(new cOptionLong('k', QStringLiteral("Count"), &count, 7, 3, INT_MAX));
    // Lengths are stored as integers with 8128000 steps to the inch, which is 320000 to the
    // millimetre. A number without a unit is taken in the unit the help text names, so -x-1 stores
    // -8128000 and -p0.5 stores 160000.
    AddOption(new cOptionUnit('h', QStringLiteral("Height (inch)"), &height, 12.0, 3, 1.0, 1e10));
    AddOption(new cOptionUnit('p', QStringLiteral("Pen (mm)"), &pen, 0.0, 1, 0.0, 10.0));
    AddOption(new cOptionUnit('x', QStringLiteral("Offset (inch)"), &offset, 0.0, 3, -1e10, 1e10));
    // Two entries longer than the length of 6 given to the option. The trailing 6 and 7 must not
    // turn up in the table, which shows that the copy stops at the length.
    static const unsigned char defaults[8] = { 9, 1, 2, 3, 4, 5, 6, 7 };
    AddOption(new cOptionUcharA('P', QStringLiteral("Pen (layer=pen)"), table, defaults, 1, 6, 0, 200));
    // Using this letter fails the parse without any message and without setting the error flag.
    AddOption(new cOptionObsolete('a'));
  }
  bool HandleArgument(const char* token) override
  {
    // One word is handed to the base class, which reports it as an unknown argument and fails the
    // parse. Every other word is collected, and returning true lets the parse go on.
    if (QByteArray(token) == "reject")
      return cArguments::HandleArgument(token);
    positional.push_back(QByteArray(token));
    return true;
  }

  // These have no initializers and get their first values from the options, so a new member must
  // have its option added before anything reads it.
  bool flagN, flagQ, flagC;
  QString script, command, file;
  double scale, velocity, ratio, tilt, minus, plus;
  int level, large, count, height, pen, offset;
  // The fill is in place before the constructor body runs, so an entry that still holds 0xEE
  // afterwards is one that no default reached.
  unsigned char table[7] = { 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE };
  std::vector<QByteArray> positional;
};

QString WriteTextFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
  const QString path = dir.filePath(name);
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and so can't be used
  // in a function that returns one.
  EXPECT_TRUE(WriteFileBytes(path, content)) << path.toStdString();
  return path;
}

TEST(Options, DefaultsAreSetAtConstruction)
{
  cSampleArgs args({});
  const cParseOutcome run = RunParse(args);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // The program path alone does not count as an argument.
  EXPECT_FALSE(args.HasSeenArguments());
  EXPECT_FALSE(args.flagN);
  EXPECT_TRUE(args.flagC);
  EXPECT_EQ(args.script, QStringLiteral("default.scr"));
  // A nullptr default leaves the string null, so a caller can tell "not given" from an empty text.
  EXPECT_TRUE(args.command.isNull());
  EXPECT_EQ(args.scale, 1.0);
  EXPECT_EQ(args.level, 5);
  EXPECT_EQ(args.height, 12 * 8128000);
  const unsigned char expectedTable[7] = { 9, 1, 2, 3, 4, 5, 0xEE };
  EXPECT_EQ(0, std::memcmp(args.table, expectedTable, 7)) << "only the first 'length' entries are copied";
}

// One row: the arguments, whether the parse succeeds and the exact standard error.
struct cErrorCase {
  QStringList arguments;
  bool ok;
  const char* err;
};

TEST(Options, ErrorTextsAndResults)
{
  // A few rows need arithmetic. -h0.5 is half an inch, below the minimum of 1 inch, which the
  // message prints as 1000.0mil. -P4294967299 is 2^32 + 3 and would pass as index 3 if it were cut
  // to 32 bits. 300 inches make 2438400000 steps, more than an int holds, so that text is invalid
  // even though the option's own limit is far higher; -264 inches make -2145792000 and still fit.
  const cErrorCase cases[] = {
    { { "-" }, false, "Missing option character\n" },
    { { "-Z" }, false, "Unknown option: -Z\n" },
    { { "-NZ" }, false, "Unknown option: -Z\n" },
    { { "-N?" }, false, "Unknown option: -?\n" },
    { { "-S" }, false, "Missing parameter for option -S\n" },
    { { "reject" }, false, "Unknown argument: reject\n" },
    { { "-l" , "x" }, false, "invalid parameter for option -l: x\n" },
    { { "-l12x" }, false, "invalid parameter for option -l: 12x\n" },
    { { "-l101" }, false, "Parameter for option -l must be in the range 0...100\n" },
    { { "-l-1" }, false, "Parameter for option -l must be in the range 0...100\n" },
    { { "-k2" }, false, "Parameter for option -k must be >= 3\n" },
    { { "-v-1" }, false, "Parameter for option -v must be >= 0\n" },
    { { "-r2.5" }, false, "Parameter for option -r must be <= 2\n" },
    { { "-t1.5" }, false, "Parameter for option -t must be in the range -1...1\n" },
    { { "-t0.1x" }, false, "invalid parameter for option -t: 0.1x\n" },
    { { "-h0.5" }, false, "Parameter for option -h must be >= 1000.0mil\n" },
    { { "-p11mm" }, false, "Parameter for option -p must be in the range 0.0mil...10.0mm\n" },
    { { "-h12cm" }, false, "invalid parameter for option -h: 12cm\n" },
    { { "-P0=1" }, false, "Index for option -P must be in the range 1...6\ninvalid parameter for option -P: 0=1\n" },
    { { "-P7=1" }, false, "Index for option -P must be in the range 1...6\ninvalid parameter for option -P: 7=1\n" },
    { { "-P3=201" }, false, "Parameter for option -P must be in the range 0...200\n" },
    { { "-P3" }, false, "invalid parameter for option -P: 3\n" },
    { { "-P", "" }, false, "invalid parameter for option -P: \n" },
    { { "-Px=1" }, false, "invalid parameter for option -P: x=1\n" },
    { { "-a" }, false, "" },
    { { "-Fno/such/file" }, false, "Can't open 'no/such/file'\n" },
    { { "@" }, false, "Missing argument file name\n" },
    { { "@no/such/file.args" }, false, "Can't open argument file 'no/such/file.args'\n" },
    // Texts that have no value in the variable's type get a range or parameter message,
    // never a wrapped number.
    { { "-L5000000000" }, false, "Parameter for option -L must be <= 2147483647\n" },
    { { "-L-5000000000" }, false, "Parameter for option -L must be >= -2147483648\n" },
    { { "-L99999999999999999999999" }, false, "Parameter for option -L must be <= 2147483647\n" },
    { { "-P4294967299=1" }, false, "Index for option -P must be in the range 1...6\ninvalid parameter for option -P: 4294967299=1\n" },
    { { "-snan" }, false, "invalid parameter for option -s: nan\n" },
    { { "-sinf" }, false, "Parameter for option -s must be <= 1.79769e+308\n" },
    { { "-v-inf" }, false, "Parameter for option -v must be >= 0\n" },
    { { "-s1e999" }, false, "Parameter for option -s must be <= 1.79769e+308\n" },
    { { "-hnan" }, false, "invalid parameter for option -h: nan\n" },
    { { "-hinf" }, false, "invalid parameter for option -h: inf\n" },
    { { "-x300inch" }, false, "invalid parameter for option -x: 300inch\n" },
    // Accepted: an empty number reads as 0 when 0 is allowed.
    { { "-l", "" }, true, "" },
    { { "-s0" }, true, "" },
    { { "-x-264inch" }, true, "" },
  };
  for (const cErrorCase& c : cases) {
    // Each row gets a new object, because a parse writes into the bound variables and one row's
    // values would otherwise leak into the next.
    cSampleArgs args(c.arguments);
    const cParseOutcome run = RunParse(args);
    const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(run.ok, c.ok) << label;
    EXPECT_EQ(run.err, c.err) << label;
    // Errors go to standard error alone; the usage text is what goes to standard output.
    EXPECT_EQ(run.out, "") << label;
  }
}

TEST(Options, ReportedErrorsSetTheErrorFlagOnlyForParserMessages)
{
  // Messages of the parser itself set the flag; the messages of a parameter only fail
  // the parse.
  const struct {
    QStringList arguments;
    bool flag;
  } cases[] = {
    { { "-Z" }, true }, { { "-" }, true }, { { "@" }, true }, { { "-l101" }, false }, { { "-Fmissing" }, false },
    { { "-a" }, false },
  };
  for (const auto& c : cases) {
    cSampleArgs args(c.arguments);
    // The outcome is dropped because every row here fails. What differs is whether the failure
    // also raised the flag.
    RunParse(args);
    EXPECT_EQ(args.HasError(), c.flag) << c.arguments.join(QLatin1Char(' ')).toStdString();
  }
}

TEST(Options, ValuesOfEveryKind)
{
  QTemporaryDir dir;
  // The file option opens its file during the parse, so a value that is to be accepted needs a
  // file that really exists.
  const QString readable = WriteTextFile(dir, QStringLiteral("run.scr"), "SET\n");
  // Mixes the ways of writing a parameter: in the same token, in the next one, with a unit, and
  // with a leading minus that belongs to the number. "-Cdisplay all" is a single token, so its
  // space is kept.
  cSampleArgs args({ "-Nq", "-c-", "-S", "first.scr", "-Cdisplay all", "-F" + readable, "-s-2.5", "-v3", "-E-0.25",
                     "-l", "42", "-L-17", "-h25.4mm", "-p0.5", "-x-1", "-P3=77", "-P6=200", "one", "two" });
  const cParseOutcome run = RunParse(args);
  ASSERT_TRUE(run.ok) << run.err;
  EXPECT_TRUE(args.HasSeenArguments());
  EXPECT_TRUE(args.flagN);
  EXPECT_TRUE(args.flagQ);
  EXPECT_FALSE(args.flagC);
  EXPECT_EQ(args.script, QStringLiteral("first.scr"));
  EXPECT_EQ(args.command, QStringLiteral("display all"));
  EXPECT_EQ(args.file, readable);
  EXPECT_EQ(args.scale, -2.5);
  EXPECT_EQ(args.velocity, 3.0);
  // The minus sign selects the variable and is not part of the value: -0.25 is stored as 0.25, and
  // the plus side keeps its default.
  EXPECT_EQ(args.minus, 0.25);
  EXPECT_EQ(args.plus, 0.0);
  EXPECT_EQ(args.level, 42);
  EXPECT_EQ(args.large, -17);
  // 25.4 mm is exactly one inch, so this checks that a written unit takes precedence over the
  // option's own.
  EXPECT_EQ(args.height, 8128000);
  EXPECT_EQ(args.pen, 160000);
  EXPECT_EQ(args.offset, -8128000);
  EXPECT_EQ(args.table[3], 77);
  EXPECT_EQ(args.table[6], 200) << "an index equal to the length is accepted";
  // An entry that no argument named keeps its default.
  EXPECT_EQ(args.table[1], 1);
  ASSERT_EQ(args.positional.size(), 2u);
  EXPECT_EQ(args.positional[0], QByteArray("one"));
  EXPECT_EQ(args.positional[1], QByteArray("two"));
}

TEST(Options, FlagsGroupAndParametersFollowInTheTokenOrTheNext)
{
  // A + or - behind a flag letter belongs to that letter, and the token then goes on: "-N+q-"
  // turns N on and q off. A letter that takes a parameter uses up the rest of its token, or the
  // whole next token if nothing is left. That holds even when the next token looks like an option,
  // so "-NqS" followed by "-x" makes "-x" the script name and leaves the offset alone.
  const struct {
    QStringList arguments;
    bool n, q, c;
    const char* script;
  } cases[] = {
    { { "-Nq" }, true, true, true, "default.scr" },
    { { "-N+q-" }, true, false, true, "default.scr" },
    { { "-N", "-N-" }, false, false, true, "default.scr" },
    { { "-c-N" }, true, false, false, "default.scr" },
    { { "-Sfile.scr" }, false, false, true, "file.scr" },
    { { "-S", "file.scr" }, false, false, true, "file.scr" },
    { { "-NSfile.scr" }, true, false, true, "file.scr" },
    { { "-NqS", "-x" }, true, true, true, "-x" },
  };
  for (const auto& c : cases) {
    cSampleArgs args(c.arguments);
    const cParseOutcome run = RunParse(args);
    const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(run.ok) << label << ": " << run.err;
    EXPECT_EQ(args.flagN, c.n) << label;
    EXPECT_EQ(args.flagQ, c.q) << label;
    EXPECT_EQ(args.flagC, c.c) << label;
    EXPECT_EQ(args.script, QString::fromLatin1(c.script)) << label;
  }
}

TEST(Options, DoublesSetMinusPlusOrBoth)
{
  // Without a sign both variables get the value. With one, the other variable keeps what it had,
  // here the default 0.
  const struct {
    const char* parameter;
    double minus, plus;
  } cases[] = { { "0.05", 0.05, 0.05 }, { "+0.05", 0.0, 0.05 }, { "-0.05", 0.05, 0.0 }, { "0", 0.0, 0.0 } };
  for (const auto& c : cases) {
    cSampleArgs args({ "-E", QString::fromLatin1(c.parameter) });
    ASSERT_TRUE(RunParse(args).ok) << c.parameter;
    EXPECT_EQ(args.minus, c.minus) << c.parameter;
    EXPECT_EQ(args.plus, c.plus) << c.parameter;
  }
  // Later tokens refine earlier ones: the first sets both sides to 0.1, then the second replaces
  // the plus side alone.
  cSampleArgs both({ "-E0.1", "-E+0.2" });
  ASSERT_TRUE(RunParse(both).ok);
  EXPECT_EQ(both.minus, 0.1);
  EXPECT_EQ(both.plus, 0.2);
}

TEST(Options, RejectedValuesAreStillStored)
{
  // The value is stored before its range is checked. After a failed parse a variable can therefore
  // lie outside its limits, and callers must look at the result of the parse before they use it.
  cSampleArgs doubleArgs({ "-v-1" });
  EXPECT_FALSE(RunParse(doubleArgs).ok);
  EXPECT_EQ(doubleArgs.velocity, -1.0);
  cSampleArgs longArgs({ "-l150" });
  EXPECT_FALSE(RunParse(longArgs).ok);
  EXPECT_EQ(longArgs.level, 150);
  cSampleArgs unitArgs({ "-h0.5" });
  EXPECT_FALSE(RunParse(unitArgs).ok);
  // Half an inch, 0.5 * 8128000, was converted and stored although the minimum is one inch.
  EXPECT_EQ(unitArgs.height, 4064000);
  // The table keeps its entry; the rejected value only reaches the scratch number.
  cSampleArgs tableArgs({ "-P2=250" });
  EXPECT_FALSE(RunParse(tableArgs).ok);
  EXPECT_EQ(tableArgs.table[2], 2);
}

TEST(Options, UsageRequests)
{
  // A token that begins with "?" asks for the usage as "-?" does. The parse stops there, which is
  // why the unknown -Z in the last row is never reported.
  for (const QStringList& arguments : { QStringList{ "-?" }, QStringList{ "?" }, QStringList{ "?anything" },
                                        QStringList{ "one", "-?", "-Z" } }) {
    cSampleArgs args(arguments);
    const cParseOutcome run = RunParse(args);
    const std::string label = arguments.join(QLatin1Char(' ')).toStdString();
    // A request for the usage is no error, yet the parse returns false, so a caller that stops on
    // false has nothing further to print.
    EXPECT_FALSE(run.ok) << label;
    EXPECT_EQ(run.err, "") << label;
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // tests for a prefix; the option list behind it is left to the column test.
    EXPECT_EQ(run.out.rfind("SAMPLE banner\nSyntax: sample [options] [file...]\n", 0), 0u) << label << run.out;
  }
}

// A set of n flag options, for the layout of the usage text.
class cFlagArgs : public cArguments {
public:
  // The argument list already holds "-?", so any parse of this object prints the usage. Letters
  // run from A to Z and then a to z, so n must not exceed 52.
  explicit cFlagArgs(int n)
    : cArguments(QStringLiteral("B"), QStringLiteral("prog"), { QStringLiteral("prog"), QStringLiteral("-?") },
                 QStringLiteral("[x]"), QStringLiteral("KELVO_SAMPLE_OPTIONS")),
      flags(new bool[size_t(n) + 1])
  {
    // Added in reverse so that the listing shows the sorting.
    for (int i = n - 1; i >= 0; --i) {
      // Index 0 gives 'A', 25 gives 'Z' and 26 gives 'a'. Upper case sorts first, so the sorted
      // position of an option equals its index, and the expected text can be built from the index
      // alone.
      const char letter = char(i < 26 ? 'A' + i : 'a' + i - 26);
      bool* flag = &flags[size_t(i)];
      // Even indices default to on and odd ones to off, so that both signs appear in the listing.
      AddOption(new cOptionFlag(letter, QStringLiteral("Help %1").arg(i), flag, i % 2 == 0));
    }
  }
  std::unique_ptr<bool[]> flags;
};

TEST(Options, UsageTextColumns)
{
  // Builds one cell of the listing. The sign shows the flag's default, and the help is padded to
  // 30 characters so that a second column lines up; the padding stays at the end of a line too.
  const auto entry = [](int i) {
    const char letter = char(i < 26 ? 'A' + i : 'a' + i - 26);
    return QString::asprintf(" -%c%-3s  %-30s", letter, i % 2 == 0 ? "+" : "-", qPrintable(QStringLiteral("Help %1").arg(i)))
      .toStdString();
  };
  // Up to 21 options stand in one column. From 22 on there are two, with the row count rounded up:
  // 22 options take 11 rows and 23 take 12.
  const struct {
    int options;
    int rows;
  } cases[] = { { 21, 21 }, { 22, 11 }, { 23, 12 }, { 3, 3 } };
  for (const auto& c : cases) {
    cFlagArgs args(c.options);
    const cParseOutcome run = RunParse(args);
    EXPECT_FALSE(run.ok);
    std::string expected = "B\nSyntax: prog [options] [x]\n";
    const bool two = c.options > 21;
    for (int row = 0; row < c.rows; ++row) {
      expected += " " + entry(row);
      // Options run down the first column and then down the second, so row r shows options r and r
      // + rows. With 23 options the last row, 11, has no partner, because 11 + 12 is already 23.
      if (two && row + c.rows < c.options)
        expected += entry(row + c.rows);
      expected += "\n";
    }
    EXPECT_EQ(run.out, expected) << c.options << " options";
  }
  // Without options the syntax line has no "[options] ".
  cFlagArgs none(0);
  EXPECT_EQ(RunParse(none).out, "B\nSyntax: prog [x]\n");
}

TEST(Options, OptionsAreSortedByLetterUpperCaseFirst)
{
  bool a = false, b = false, c = false, d = false;
  // No tokens are needed: the options are ordered as they are added, and the list can be walked
  // without a parse.
  cArguments args(QString(), QString(), {}, QString(), QStringLiteral("KELVO_SAMPLE_OPTIONS"));
  args.AddOption(new cOptionFlag('b', QStringLiteral("first b"), &a, false));
  args.AddOption(new cOptionFlag('Z', QStringLiteral("Z"), &b, false));
  args.AddOption(new cOptionFlag('b', QStringLiteral("second b"), &c, false));
  args.AddOption(new cOptionFlag('a', QStringLiteral("a"), &d, false));
  std::string letters;
  // For a letter that was added twice the search gives the one added first, since equal letters
  // keep the order in which they came.
  cOption* firstB = args.FindOption('b');
  ASSERT_NE(firstB, nullptr);
  EXPECT_EQ(firstB->help, QStringLiteral("first b"));
  // Z has the lowest character code of the four, so following the links from it visits the whole
  // list.
  for (cOption* option = args.FindOption('Z'); option; option = option->next)
    letters += option->letter;
  EXPECT_EQ(letters, "Zabb");
  EXPECT_EQ(firstB->next->help, QStringLiteral("second b"));
  EXPECT_EQ(args.FindOption('q'), nullptr);
}

TEST(Options, ResponseFilesQuotingAndNesting)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Line ends and spaces both separate tokens, so the indentation before the second word does not
  // become part of it.
  const QString inner = WriteTextFile(dir, QStringLiteral("inner.args"), "-q\n  second\n");
  // The nested file's tokens take the place of its @ token. Quotes keep a space inside a token,
  // and a backslash before a quote makes it a plain character. The empty pair of quotes yields no
  // positional argument, and the white space at the end yields no further token.
  const QString outer = WriteTextFile(
    dir, QStringLiteral("outer.args"),
    "first \"two words\" @" + inner.toLocal8Bit() + "\n -C \"say \\\"hi\\\"\"  \"\" last\r\n\t");
  cSampleArgs args({ "@" + outer, "after" });
  const cParseOutcome run = RunParse(args);
  ASSERT_TRUE(run.ok) << run.err;
  EXPECT_TRUE(args.flagQ);
  EXPECT_EQ(args.command, QStringLiteral("say \"hi\""));
  // The word from the nested file stands between those of the outer one, and the argument after
  // the response file comes last.
  std::vector<QByteArray> expected = { "first", "two words", "second", "last", "after" };
  EXPECT_EQ(args.positional, expected);
}

TEST(Options, ResponseFileErrors)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString self = dir.filePath(QStringLiteral("self.args"));
  // The word in front of the self reference is handled before the error is found, so one
  // positional argument is expected and the word behind it is not reached.
  WriteTextFile(dir, QStringLiteral("self.args"), "one @" + self.toLocal8Bit() + " two");
  const QString unclosed = WriteTextFile(dir, QStringLiteral("unclosed.args"), "one \"two");
  // Its own name as the very last token, with nothing after it.
  const QString last = dir.filePath(QStringLiteral("last.args"));
  WriteTextFile(dir, QStringLiteral("last.args"), "-q @" + last.toLocal8Bit());
  // The two files name each other, so this path has to be known before either file is written.
  const QString a = dir.filePath(QStringLiteral("a.args"));
  const QString b = WriteTextFile(dir, QStringLiteral("b.args"), "@" + a.toLocal8Bit());
  WriteTextFile(dir, QStringLiteral("a.args"), "@" + b.toLocal8Bit());

  const struct {
    QString argument;
    std::string err;
    // How many words were handed over before the error, which shows where the parse stopped.
    size_t positional;
  } cases[] = {
    { "@" + self, "Can't recursively open argument file '" + self.toStdString() + "'\n", 1 },
    { "@" + unclosed, "Missing closing '\"'\n", 1 },
    { "@" + last, "Can't recursively open argument file '" + last.toStdString() + "'\n", 0 },
    { "@" + a, "Can't recursively open argument file '" + a.toStdString() + "'\n", 0 },
  };
  for (const auto& c : cases) {
    // The second argument would be added to the positional ones if the parse went on after a
    // failed response file.
    cSampleArgs args({ c.argument, "never" });
    const cParseOutcome run = RunParse(args);
    EXPECT_FALSE(run.ok) << c.argument.toStdString();
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(args.positional.size(), c.positional) << c.argument.toStdString();
  }
  // A token of the longest length passes; one character more is refused before the
  // rest is read.
  const QString longest = WriteTextFile(dir, QStringLiteral("longest.args"), QByteArray(32767, 'x') + " y");
  const QString tooLong = WriteTextFile(dir, QStringLiteral("toolong.args"), QByteArray(32768, 'x') + " y");
  cSampleArgs fits({ "@" + longest });
  ASSERT_TRUE(RunParse(fits).ok);
  // The short word behind the long token must arrive as well, which shows that reading goes on
  // correctly after a token of full length.
  ASSERT_EQ(fits.positional.size(), 2u);
  EXPECT_EQ(fits.positional[0].size(), 32767);
  cSampleArgs refused({ "@" + tooLong, "never" });
  const cParseOutcome overlong = RunParse(refused);
  EXPECT_FALSE(overlong.ok);
  EXPECT_EQ(overlong.err, "Argument too long (more than 32767 characters)\n");
  EXPECT_TRUE(refused.positional.empty());

  // A file read to its end may be named again.
  const QString once = WriteTextFile(dir, QStringLiteral("once.args"), "x");
  cSampleArgs twice({ "@" + once, "@" + once });
  ASSERT_TRUE(RunParse(twice).ok);
  EXPECT_EQ(twice.positional.size(), 2u);
}

TEST(Options, EnvironmentVariableComesFirst)
{
  const struct {
    QByteArray environment;
    QStringList arguments;
    bool n, q;
    // Where the value of N is expected to come from. A flag that nobody set reports osDefault,
    // also when other options were given.
    int nSource;
    const char* command;
  } cases[] = {
    { QByteArray(), {}, false, false, osDefault, nullptr },
    { QByteArray(""), {}, false, false, osDefault, nullptr },
    { QByteArray("-N"), {}, true, false, osEnvironment, nullptr },
    { QByteArray("-N"), { "-N-" }, false, false, osCommandLine, nullptr },
    { QByteArray("  -q \"-Cfit all\" "), { "-N" }, true, true, osCommandLine, "fit all" },
    { QByteArray("-Cone"), { "-Ctwo" }, false, false, osDefault, "two" },
  };
  for (const auto& c : cases) {
    // Set before the arguments object exists, so the variable is in place for its construction as
    // well as for the parse. The text is split as in a response file: quotes keep "-Cfit all"
    // together, and extra spaces do not matter.
    cScopedEnvironment env("KELVO_SAMPLE_OPTIONS", QString::fromLatin1(c.environment));
    cSampleArgs args(c.arguments);
    const cParseOutcome run = RunParse(args);
    const std::string label = c.environment.toStdString() + " | " + c.arguments.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(run.ok) << label << run.err;
    // Environment tokens are handled before the command line, so the latter wins wherever both
    // name an option: N switched on by the variable is switched off again by -N-.
    EXPECT_EQ(args.flagN, c.n) << label;
    EXPECT_EQ(args.flagQ, c.q) << label;
    bool value = false;
    EXPECT_EQ(args.GetOptionValue(&value, &args.flagN), c.nSource) << label;
    // Qt compares a null string and an empty one as equal, so the rows without a command accept
    // either.
    EXPECT_EQ(args.command, c.command ? QString::fromLatin1(c.command) : QString()) << label;
  }
}

TEST(Options, ResponseFileTokensKeepTheSourceThatNamedThem)
{
  QTemporaryDir dir;
  const QString file = WriteTextFile(dir, QStringLiteral("opts.args"), "-q");
  {
    // The inner block ends the life of this variable setting before the next one for the same name
    // begins.
    cScopedEnvironment env("KELVO_SAMPLE_OPTIONS", "@" + file);
    cSampleArgs args({ "-N" });
    ASSERT_TRUE(RunParse(args).ok);
    bool value = false;
    // The token stands in a file, but it was the variable that named the file, so the environment
    // counts as its source.
    EXPECT_EQ(args.GetOptionValue(&value, &args.flagQ), osEnvironment);
    EXPECT_EQ(args.GetOptionValue(&value, &args.flagN), osCommandLine);
  }
  cScopedEnvironment env("KELVO_SAMPLE_OPTIONS", QString());
  cSampleArgs args({ "@" + file });
  ASSERT_TRUE(RunParse(args).ok);
  bool value = false;
  EXPECT_EQ(args.GetOptionValue(&value, &args.flagQ), osCommandLine);
}

TEST(Options, GetOptionValueReportsValueAndSource)
{
  cSampleArgs args({ "-l17", "-Sx.scr", "-E+0.3", "-P2=9" });
  ASSERT_TRUE(RunParse(args).ok);
  int level = -1;
  // The option is found by the address of its variable. The value is copied to the first argument,
  // and the return value tells which source set it.
  EXPECT_EQ(args.GetOptionValue(&level, &args.level), osCommandLine);
  EXPECT_EQ(level, 17);
  QString script;
  EXPECT_EQ(args.GetOptionValue(&script, &args.script), osCommandLine);
  EXPECT_EQ(script, QStringLiteral("x.scr"));
  double plus = 0, minus = -1;
  EXPECT_EQ(args.GetOptionValue(&plus, &args.plus), osCommandLine);
  EXPECT_EQ(plus, 0.3);
  // The two sides of a pair share one source. The argument set the plus side alone, yet the minus
  // side reports the command line too; the start value of -1 shows that its 0.0 was really copied.
  EXPECT_EQ(args.GetOptionValue(&minus, &args.minus), osCommandLine);
  EXPECT_EQ(minus, 0.0);
  unsigned char table[7] = {};
  EXPECT_EQ(args.GetOptionValue(table, args.table), osCommandLine);
  // All seven entries are copied, index 6 included, although the option's length is 6 and no
  // default was given for that index.
  EXPECT_EQ(0, std::memcmp(table, args.table, 7));
  double scale = 0;
  EXPECT_EQ(args.GetOptionValue(&scale, &args.scale), osDefault);
  EXPECT_EQ(scale, 1.0);
  // No option bound to the address: 0 and the destination untouched.
  int unbound = 0;
  int destination = 1234;
  EXPECT_EQ(args.GetOptionValue(&destination, &unbound), osDefault);
  EXPECT_EQ(destination, 1234);
}

TEST(Options, SetOptionValueRespectsTheProtectionLevel)
{
  // The rule tested below: a new value is refused when the recorded source has reached the
  // protection level and the new source lies under it. Otherwise the value is stored. The level is
  // a property of the whole argument set, not of one option.
  cSampleArgs args({ "-l17", "-k9" });
  ASSERT_TRUE(RunParse(args).ok);
  EXPECT_EQ(args.GetProtectionLevel(), 4);
  int value = 0;
  // At the initial level command-line values (source 3) may be replaced.
  const int deviceValue = 60;
  args.SetOptionValue(&deviceValue, &args.level, 2);
  EXPECT_EQ(args.level, 60);
  EXPECT_EQ(args.GetOptionValue(&value, &args.level), 2);
  // Lowered to 3, a command-line value is protected from lower sources ...
  args.SetProtectionLevel(3);
  args.SetOptionValue(&deviceValue, &args.count, 2);
  EXPECT_EQ(args.count, 9);
  EXPECT_EQ(args.GetOptionValue(&value, &args.count), osCommandLine);
  // ... but not from sources at or above the level, and defaults always take part.
  const int fileValue = 11;
  args.SetOptionValue(&fileValue, &args.count, 5);
  EXPECT_EQ(args.count, 11);
  EXPECT_EQ(args.GetOptionValue(&value, &args.count), 5);
  args.SetOptionValue(&fileValue, &args.large, 1);
  // This option was not given, so its recorded source is the default, which is below the level,
  // and even the weak source 1 may set it.
  EXPECT_EQ(args.large, 11);
  EXPECT_EQ(args.GetOptionValue(&value, &args.large), 1);
  // Source 0 stores the value but keeps the recorded source.
  const int other = 33;
  args.SetOptionValue(&other, &args.level, 0);
  EXPECT_EQ(args.level, 33);
  EXPECT_EQ(args.GetOptionValue(&value, &args.level), 2);
  args.SetProtectionLevel(4);
  // Values of every kind.
  const QString text = QStringLiteral("set.scr");
  args.SetOptionValue(&text, &args.script, 5);
  EXPECT_EQ(args.script, text);
  const double half = 0.5;
  // The address passed decides which side of the pair is replaced; the other keeps its value.
  args.SetOptionValue(&half, &args.plus, 5);
  EXPECT_EQ(args.plus, 0.5);
  EXPECT_EQ(args.minus, 0.0);
  const unsigned char pen = 42;
  // The last argument is an index into the table, and the pointer then refers to a single value.
  args.SetOptionValue(&pen, args.table, 5, 4);
  EXPECT_EQ(args.table[4], 42);
  const unsigned char whole[7] = { 1, 1, 1, 1, 1, 1, 1 };
  // With -1 as the index the whole table is replaced, so the pointer must refer to as many entries
  // as the table holds.
  args.SetOptionValue(whole, args.table, 5, -1);
  EXPECT_EQ(0, std::memcmp(args.table, whole, 7));
  const bool on = true;
  args.SetOptionValue(&on, &args.flagQ, 5);
  EXPECT_TRUE(args.flagQ);
}

TEST(Options, TableEntriesKeepTheSourceThatSetThem)
{
  // One later call to set a table entry, made after the parse and in the order listed.
  struct cOffer {
    int index;
    unsigned char value;
    int source;
  };
  const struct {
    QStringList arguments;
    int protectionLevel;
    std::vector<cOffer> offers;
    std::vector<std::pair<int, int>> expectedEntries; // index, value
    std::vector<std::pair<int, int>> expectedSources; // index, source
    // The table as a whole reports the strongest source found among its entries: with entry 2 from
    // source 3 and entry 3 from source 0 it reports 3.
    int tableSource;
  } cases[] = {
    // An entry the user gave stays; the other entries still take the defaults.
    { { "-P2=50" }, 3, { { 2, 9, 0 }, { 3, 9, 0 } }, { { 2, 50 }, { 3, 9 } }, { { 2, 3 }, { 3, 0 } }, osCommandLine },
    // A stronger source replaces it.
    { { "-P2=50" }, 3, { { 2, 9, 5 } }, { { 2, 9 } }, { { 2, 5 }, { 3, 0 } }, 5 },
    // Below the protection level the user's entry gives way as every other option does.
    { { "-P2=50" }, 4, { { 2, 9, 0 } }, { { 2, 9 } }, { { 2, 3 } }, osCommandLine },
    // An entry set at the level protects itself alone, whatever the other entries.
    { {}, 3, { { 4, 60, 3 }, { 4, 61, 0 }, { 5, 70, 0 } }, { { 4, 60 }, { 5, 70 } }, { { 4, 3 }, { 5, 0 } }, 3 },
    // A weaker entry gives way to defaults.
    { {}, 3, { { 2, 9, 2 }, { 2, 11, 0 } }, { { 2, 11 } }, { { 2, 2 } }, 2 },
    // Two entries on the command line: both protected, the table reports the line.
    { { "-P1=7", "-P6=8" }, 3, { { 1, 9, 0 }, { 6, 9, 0 }, { 5, 9, 0 } }, { { 1, 7 }, { 6, 8 }, { 5, 9 } },
      { { 1, 3 }, { 6, 3 }, { 5, 0 } }, osCommandLine },
  };
  for (const auto& c : cases) {
    const QString name = c.arguments.join(' ') + QStringLiteral(" level %1").arg(c.protectionLevel);
    cSampleArgs args(c.arguments);
    ASSERT_TRUE(RunParse(args).ok) << qPrintable(name);
    // Set after the parse, so the entries from the command line already carry their source when
    // the offers arrive. For "-P2=50" at level 3, an offer of 9 from source 0 is refused for entry
    // 2 and taken for entry 3. At level 4 entry 2 takes the 9 as well, but source 0 does not
    // overwrite the record, so its source stays 3.
    args.SetProtectionLevel(c.protectionLevel);
    for (const cOffer& offer : c.offers)
      args.SetOptionValue(&offer.value, args.table, offer.source, offer.index);
    for (const auto& entry : c.expectedEntries)
      EXPECT_EQ(args.table[entry.first], entry.second) << qPrintable(name) << " entry " << entry.first;
    const cOption* option = args.FindOption('P');
    ASSERT_NE(option, nullptr);
    for (const auto& entry : c.expectedSources)
      EXPECT_EQ(option->GetSource(entry.first), entry.second) << qPrintable(name) << " entry " << entry.first;
    unsigned char table[7] = {};
    // The copy of the table is not looked at here; the call is made for the source it returns.
    EXPECT_EQ(args.GetOptionValue(table, args.table), c.tableSource) << qPrintable(name);
  }
}

} // namespace
