/*
 * Runs small programs through the scanner and compares the tokens, the reported error and its
 * position with what is expected. A test writes its files into a temporary folder, makes a run
 * context current on the program, and lets ScanAll() read up to the end of the main file. Scanner
 * and symbol table are reached through free functions that work on the current run, so settings on
 * the table or the context come after the run is made and before the scan. Error details are read
 * from the context afterwards, while the run still exists.
 */
#include "ulp/ul_scan.h"

#include "UI/textwindow.h"
#include "dialogs/u_text.h"
#include "ulp/ul_main.h"
#include "ulp/ul_nodes.h"
#include "ulp/ul_sym.h"

#include "message_answers.h"
#include "scoped_setting.h"
#include "ulp_fixture.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace UlpTest;

namespace {

struct tScanOutcome {
  QStringList tokens;
  QString message;
  int line = 0;
};

// Scans the program from a file of its own; the member context, when given, is set
// before the first name is read.
tScanOutcome Scan(const QByteArray& program, int memberContext = 0)
{
  // The order of these locals matters at the end of the function: the run is released first, then
  // the message recorder, and the folder last, after closing windows opened on its files.
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString path = folder.Write(QStringLiteral("p.ulp"), program);
  tRun run({path});
  // The context belongs to the table of the current run, so it cannot be set before the run
  // exists. One name uses it up: with 53, "x1 x1" gives a member and then a new name.
  if (memberContext)
    GetUlpSymbolTable()->SetMemberContext(memberContext);
  tScanOutcome outcome;
  outcome.tokens = ScanAll();
  // The last error is looked at only if a message was recorded, so a scan without one keeps the
  // defaults.
  if (!answers.Messages().isEmpty()) {
    outcome.message = run.Context().GetLastError().text;
    outcome.line = run.Context().GetLastError().line;
  }
  EXPECT_LE(answers.Messages().size(), 1) << "one error per run";
  return outcome;
}

} // namespace

TEST(UlpScanner, TokensValuesAndMessages)
{
  // The rows fix the edge cases of number and character reading. A leading 0 does not mean octal,
  // so "0777" is 777. Decimals wrap at 32 bits: 2147483648 gives -2147483648 without an error, one
  // more gives -2147483647 with one. Too long a hex number becomes -1. Octal escapes are not
  // limited to three digits: '\1010' is 8 * 65 + 0 = 520, while in a string only the low byte
  // remains, 520 - 512 = 8.
  const struct {
    const char* program;
    // Tokens in the form DescribeToken() gives them. After an error the scan goes on, so a row
    // with a message can still list tokens that follow the faulty place.
    QStringList tokens;
    const char* message;
    // Counted from 1. An unterminated string is reported on the line where it opens, an
    // unterminated comment on the line where the file ends.
    int line;
    // Object type number set before the scan, or 0 for none. Type 53 has a member x1, type 11 has
    // not, so there the same text is a new name.
    int memberContext;
  } cases[] = {
      {"0777", {"int 777"}, nullptr, 0, 0},
      {"08", {"int 8"}, nullptr, 0, 0},
      {"0x", {"int 0", "new x"}, nullptr, 0, 0},
      {"2147483648", {"int -2147483648"}, nullptr, 0, 0},
      {"\n2147483649", {"int -2147483647"}, "error in constant", 2, 0},
      {"0xFFFFFFFF 0x7fffffff", {"int -1", "int 2147483647"}, nullptr, 0, 0},
      {"0x123456789", {"int -1"}, nullptr, 0, 0},
      {"1. .5 1.e5 2E-1", {"real 1", "real 0.5", "real 100000", "real 0.20000000000000001"}, nullptr, 0, 0},
      {"1e", {"int 1", "new e"}, nullptr, 0, 0},
      {"1..5", {"real 1", "real 0.5"}, nullptr, 0, 0},
      {"'ab'", {"int 97"}, "error in character constant", 1, 0},
      {"''", {"int 63"}, "error in character constant", 1, 0},
      {"'\\101' '\\x41' 'A'", {"int 65", "int 65", "int 65"}, nullptr, 0, 0},
      {"'\\1010'", {"int 520"}, nullptr, 0, 0},
      {"\"\\1010\"", {"string \x08"}, nullptr, 0, 0},
      {"'\\x414'", {"int 1044"}, nullptr, 0, 0},
      {"'\\xg'", {"int 120"}, "error in character constant", 1, 0},
      {"'\xc3\xa9' \"\xc3\xa9\" \"\xe9\"", {"int 233", "string \xc3\xa9", "string \xc3\xa9"}, nullptr, 0, 0},
      {"\"a\\tb\\\\\\\"\"", {"string a\tb\\\""}, nullptr, 0, 0},
      {"\"ab\\\ncd\" x", {"string abcd", "new x"}, nullptr, 0, 0},
      {"\"a\\0b\"", {"string a"}, nullptr, 0, 0},
      {"\n\"ab\nc", {"string ab", "new c"}, "unterminated string", 2, 0},
      {"x // note", {"new x"}, "end of file in comment", 1, 0},
      {"x // note\ny", {"new x", "new y"}, nullptr, 0, 0},
      {"/* a\n b", {}, "end of file in comment", 2, 0},
      {"/* a\n */ b /* c */", {"new b"}, nullptr, 0, 0},
      {"a $ b", {"new a", "new b"}, "unknown character '$'", 1, 0},
      {"\x0c", {}, "unknown character '\x0c'", 1, 0},
      {"a->b", {"new a", "-", ">", "new b"}, nullptr, 0, 0},
      {"a<<=b>>c!=d", {"new a", "<<=", "new b", ">>", "new c", "!=", "new d"}, nullptr, 0, 0},
      {"board package footprint PI", {"kw board", "kw footprint", "kw footprint", "real 3.1415926535897931"},
       nullptr, 0, 0},
      {"UL_WIRE UL_FOOTPRINT EXIT_FAILURE", {"type 53", "type 32", "int -1"}, nullptr, 0, 0},
      {"x1 x1", {"member x1", "new x1"}, nullptr, 0, 53},
      {"x1", {"new x1"}, nullptr, 0, 11},
      {"argc undeclared", {"var argc", "new undeclared"}, nullptr, 0, 0},
      {"#usage \"u\"\n#require 9.5", {"#usage", "string u", "#require", "real 9.5"}, nullptr, 0, 0},
      {"x; #include \"a.inc\"", {"new x", ";", "new include", "string a.inc"}, "unknown character '#'", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const tScanOutcome outcome = Scan(c.program, c.memberContext);
    EXPECT_EQ(outcome.tokens, c.tokens);
    // A null message in the row turns into an empty text, which equals the empty message of an
    // outcome without error.
    EXPECT_EQ(outcome.message, c.message ? QString::fromLatin1(c.message) : QString());
    EXPECT_EQ(outcome.line, c.line);
  }
}

// Keywords and built-in constants win over the program's own names. Both names are passed to
// Define() before the scan, yet they still come out as keyword and value.
TEST(UlpScanner, AReservedNameCannotBeDeclared)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  tRun run({folder.Write(QStringLiteral("p.ulp"), "board PI")});
  cUlpSymbolTable* symbols = GetUlpSymbolTable();
  symbols->Define("board", MakeUlpKind(2, 1));
  symbols->Define("PI", MakeUlpKind(2, 1));
  EXPECT_EQ(ScanAll(), (QStringList{"kw board", "real 3.1415926535897931"}));
}

// An include directive is replaced by the tokens of its file, and a file already read, the main
// file included, adds nothing the second time. Files are compared by location rather than
// spelling: "a.inc" and "./a.inc" count as one. A missing file is reported on the line of the
// directive and scanning continues behind it.
TEST(UlpIncludes, FilesAreReadOnceFromWhereTheyAreFound)
{
  const struct {
    const char* title;
    QList<QPair<QString, QByteArray>> files;  // the first is the program
    QStringList tokens;
    const char* message;
    int line;
  } cases[] = {
      {"blanks before the directive",
       {{"p.ulp", " \t# include \"a.inc\"\nx"}, {"a.inc", "y\n"}},
       {"new y", "new x"},
       nullptr,
       0},
      {"text after the directive",
       {{"p.ulp", "#include \"a.inc\" x"}, {"a.inc", "y"}},
       {"new y", "new x"},
       nullptr,
       0},
      {"the same file twice",
       {{"p.ulp", "#include \"a.inc\"\n#include \"./a.inc\"\nx"}, {"a.inc", "y\n"}},
       {"new y", "new x"},
       nullptr,
       0},
      {"the main file itself", {{"p.ulp", "#include \"p.ulp\"\nz"}}, {"new z"}, nullptr, 0},
      {"a byte-order mark", {{"p.ulp", "#include \"a.inc\"\n"}, {"a.inc", "\xEF\xBB\xBFy"}}, {"new y"}, nullptr, 0},
      {"a folder part", {{"p.ulp", "#include \"lib/a.inc\"\n"}, {"lib/a.inc", "y"}}, {"new y"}, nullptr, 0},
      {"a missing file",
       {{"p.ulp", "\n#include \"nope.inc\"\nx"}},
       {"new x"},
       "Unable to open the include file 'nope.inc'",
       2},
      {"a name across a line end",
       {{"p.ulp", "#include \"a\n.inc\"\n"}},
       {".", "new inc", "string "},
       "Missing closing \" in include statement",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    tProgramFolder folder;
    cMessageAnswers answers;
    QString program;
    for (const auto& file : c.files) {
      const QString path = folder.Write(file.first, file.second);
      // The first file written becomes the program; the others are there to be included.
      if (program.isEmpty())
        program = path;
    }
    tRun run({program});
    EXPECT_EQ(ScanAll(), c.tokens);
    EXPECT_EQ(answers.Messages().isEmpty() ? QString() : run.Context().GetLastError().text,
              c.message ? QString::fromLatin1(c.message) : QString());
    if (c.message) {
      EXPECT_EQ(run.Context().GetLastError().line, c.line);
    }
  }
}

TEST(UlpIncludes, FilesOfTheProgramFoldersSettingAreFound)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  folder.Write(QStringLiteral("elsewhere/a.inc"), "y");
  // Two folders separated by a semicolon. The first is just a path and is not created, so the
  // search has to go on to the second. The file is not beside the program either, which leaves the
  // setting as the way to find it.
  cScopedSetting programs{QStringLiteral("Directories.Ulp"), folder.Path(QStringLiteral("none")) + QLatin1Char(';') +
                                                                 folder.Path(QStringLiteral("elsewhere"))};
  tRun run({folder.Write(QStringLiteral("p.ulp"), "#include \"a.inc\"\n")});
  EXPECT_EQ(ScanAll(), QStringList{"new y"});
  EXPECT_TRUE(answers.Messages().isEmpty());
  // The folder that does not exist is counted too.
  EXPECT_EQ(run.Context().GetIncludeDirectories().size(), 2);
}

// Both limits include the main file: ten files open at once, and fifty files in one run.
TEST(UlpIncludes, NestingAndCountAreLimited)
{
  {
    SCOPED_TRACE("ten levels");
    tProgramFolder folder;
    cMessageAnswers answers;
    for (int k = 1; k <= 10; ++k)
      folder.Write(QStringLiteral("f%1.inc").arg(k), QStringLiteral("\n#include \"f%1.inc\"\n").arg(k + 1).toLatin1());
    const QString program = folder.Write(QStringLiteral("p.ulp"), "#include \"f1.inc\"\n");
    tRun run({program});
    ScanAll();
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(run.Context().GetLastError().text, QStringLiteral("Too many nested include files"));
    EXPECT_EQ(run.Context().GetLastError().fileName, folder.Path(QStringLiteral("f9.inc")));
    EXPECT_EQ(run.Context().GetLastError().line, 2);
  }
  {
    SCOPED_TRACE("51 files");
    tProgramFolder folder;
    cMessageAnswers answers;
    QByteArray program;
    for (int k = 1; k <= 50; ++k) {
      folder.Write(QStringLiteral("i%1.inc").arg(k), QStringLiteral("v%1").arg(k).toLatin1());
      program += QStringLiteral("#include \"i%1.inc\"\n").arg(k).toLatin1();
    }
    tRun run({folder.Write(QStringLiteral("p.ulp"), program)});
    const QStringList tokens = ScanAll();
    EXPECT_EQ(tokens.size(), 49);
    // value() returns an empty text when the list is too short, so a wrong count fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(tokens.value(48), QStringLiteral("new v49"));
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(run.Context().GetLastError().text, QStringLiteral("Too many include files"));
    EXPECT_EQ(run.Context().GetLastError().line, 50);
  }
}

TEST(UlpIncludes, AnErrorTwoIncludesDeepNamesBothIncludingFilesAndPlacesTheCursor)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString b = folder.Write(QStringLiteral("b.inc"), "x\n  y $");
  const QString a = folder.Write(QStringLiteral("a.inc"), "\n\n#include \"b.inc\"\n");
  const QString program = folder.Write(QStringLiteral("p.ulp"), "\n#include \"a.inc\"\n");
  {
    tRun run({program});
    ScanAll();
    ASSERT_EQ(answers.Messages().size(), 1);
    // The including files are listed from the outside in, the main program first, each with the
    // line of its directive.
    EXPECT_EQ(answers.Messages()[0].text, QStringLiteral("<html>%1(2):<br><br>unknown character '$'<br><br>Included "
                                                         "by:<br>%2(2)<br>%3(3)</html>")
                                              .arg(b, program, a));
    const cUlpErrorRecord& error = run.Context().GetLastError();
    EXPECT_EQ(error.fileName, b);
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(error.column, 5);
    EXPECT_TRUE(run.Context().GetRunFlags() & urError);
  }
  // Without a control panel no window is expected, and the test ends with the message checks.
  if (!HasControlPanel())
    return;
  auto* window = qobject_cast<cTextWindow*>(FindTextWindow(b));
  ASSERT_NE(window, nullptr) << "the file opens in the text window";
  int line = -1;
  int column = -1;
  window->GetEditor()->GetCursorPosition(line, column);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 4);
}

TEST(UlpIncludes, AUsageRequestOpensNoIncludeFileAndShowsNothing)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  folder.Write(QStringLiteral("a.inc"), "y");
  tRun run({folder.Write(QStringLiteral("p.ulp"), "#include \"a.inc\"\n#include \"nope\"\n$ x")});
  // Set before the first token is read. Then include directives are passed over without opening a
  // file, so neither the name in a.inc nor the absent file shows up, and the '$' is dropped
  // without a message.
  run.Context().SetCheckOnly(true);
  EXPECT_EQ(ScanAll(), QStringList{"new x"});
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(UlpIncludes, AfterTheMainFileAnErrorIsAnUnexpectedEnd)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString program = folder.Write(QStringLiteral("p.ulp"), "x\ny\n");
  tRun run({program});
  ScanAll();
  // The depth is 0-based with the main file at 0, so -1 says that no file is open any more.
  EXPECT_EQ(run.Context().GetIncludeDepth(), -1);
  run.Context().ReportError(QStringLiteral("syntax error"), QString(), 0, mkError | mbOk);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages()[0].text, QStringLiteral("<html>%1(3): Unexpected end of file</html>").arg(program));
}
