/*
 * Feeds small configuration texts to the parser and compares the parameters, line numbers and
 * messages that come out. Reading cases mostly pass through ReadSection, which puts the text into
 * a temporary file, seeks a section and lets a recording subclass collect what the parser hands to
 * its handler. Writing cases send sections through a parser into a file, close it and read it back
 * the same way. The parser works on a stream owned by the test, so the stream must stay open for
 * as long as the parser uses it.
 */
#include "cfgparser.h"
#include "file_contents.h"
#include "message_answers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace CfgParserTest {
// One parameter as the handler received it, with the parser's line number at that moment.
struct cParameter {
  QString name, value, index;
  int line;
  // QString's own comparison treats null and empty as equal. The isNull checks keep them apart, so
  // a parameter without an index differs from one with an empty index, and "Empty =" must deliver
  // an empty value, not a null one.
  bool operator==(const cParameter& other) const
  {
    return name == other.name && value == other.value && index == other.index && line == other.line &&
           value.isNull() == other.value.isNull() && index.isNull() == other.index.isNull();
  }
};

// Lets gtest print a parameter when a comparison fails. A null index is written as "null" so that
// it can be told from an empty one.
std::ostream& operator<<(std::ostream& out, const cParameter& p)
{
  return out << p.name.toStdString() << "[" << (p.index.isNull() ? "null" : p.index.toStdString()) << "]=<"
             << p.value.toStdString() << ">@" << p.line;
}

// Records what it is given; refuses the name "BAD".
class cRecordingParser : public cCfgParser {
public:
  using cCfgParser::cCfgParser;
  // Called by the parser for each parameter it has read. Names arrive in upper case, so "Bad" in a
  // file is refused as "BAD"; returning false makes the parser report an unknown parameter and
  // stop.
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override
  {
    if (name == QLatin1String("BAD"))
      return false;
    // Makes the handler read from the stream itself, to show that the parser can cope with it. The
    // test with SkipLine expects the parameter on the following line to arrive all the same.
    if (name == QLatin1String("SKIPLINE"))
      ReadTextLine(GetStream());
    parameters.push_back({name, value, index, GetLineNumber()});
    return true;
  }
  std::vector<cParameter> parameters;
};

// A file written from text and opened for reading for the life of the object.
class cCfgFile {
public:
  // Writes the text first and then opens it in binary mode, so that carriage returns reach the
  // parser as they stand. The stream stays null if opening fails.
  explicit cCfgFile(const QByteArray& text, const QString& name = QStringLiteral("test.cfg"))
  {
    path = dir.filePath(name);
    WriteFileBytes(path, text);
    stream = std::fopen(QFile::encodeName(path).constData(), "rb");
  }
  // The body closes the stream before the members are destroyed, and so before the temporary
  // directory is removed with the file in it.
  ~cCfgFile()
  {
    if (stream)
      std::fclose(stream);
  }
  // A copy would hold the same stream and close it a second time.
  cCfgFile(const cCfgFile&) = delete;
  cCfgFile& operator=(const cCfgFile&) = delete;

  QTemporaryDir dir;
  QString path;
  std::FILE* stream = nullptr;
};

// Builds an expected parameter. Leaving the index out gives a null string, which stands for a name
// without brackets. The texts end at the first zero character, so values holding one need another
// way.
cParameter P(const char* name, const char* value, int line, const char* index = nullptr)
{
  return {QString::fromLatin1(name), QString::fromLatin1(value),
          index ? QString::fromLatin1(index) : QString(), line};
}

// Reads section label of text; the parameters it got, whether the read succeeded, and
// the messages shown.
struct cReadResult {
  std::vector<cParameter> parameters;
  // False both when the section was not found and when reading it failed; the messages tell the
  // two apart.
  bool ok;
  QStringList messages;
};

// The objects are destroyed in reverse order, so the parser is gone before the file closes its
// stream. The message collector exists before the seek and thus catches the seek's messages too.
cReadResult ReadSection(const QByteArray& text, const char* label = "MAIN")
{
  cCfgFile file(text);
  cRecordingParser parser(file.stream, QStringLiteral("test.cfg"));
  cMessageAnswers answers;
  cReadResult result;
  // The second argument asks for a message when the label is unknown; a test below passes false
  // and expects none.
  if (parser.SeekLabel(QString::fromLatin1(label), true))
    result.ok = parser.ReadParameters();
  else
    result.ok = false;
  // Copied after a failure as well, so that tests can check what was delivered before the error.
  result.parameters = parser.parameters;
  result.messages = answers.Texts();
  return result;
}
}  // namespace CfgParserTest
using namespace CfgParserTest;

TEST(CfgParser, ParameterLineForms)
{
  // The seek ignores case and passes over [Other], so Width = 99 must not appear. A semicolon
  // starts a comment after a blank or at the start of the value, but "10;x" keeps it. A backslash
  // escapes a quote inside the string, while the one before the last quote of the Folder line is
  // part of the value. An unquoted value ends at the first blank, which leaves "=" for the Layer
  // line.
  const cReadResult result = ReadSection("; a comment before any section\n"
                                         "[Other]\n"
                                         "Width = 99\n"
                                         "[main]\n"
                                         "Width = 10 ; comment\n"
                                         "WIDTH=10\n"
                                         "  width 10  \n"
                                         "\n"
                                         "; comment inside\n"
                                         "Width = 10;x\n"
                                         "Text[de] = \"Hallo\"\n"
                                         "Quote = \"a\\\"b\"\n"
                                         "Path = \"C:\\dir\\x\"\n"
                                         "Folder = \"C:\\dir\\\"\n"
                                         "Empty = ;rest is a comment\n"
                                         "Spaced = \"with blanks\" ; comment\n"
                                         "Joined = \"abc\" \\\n"
                                         "  \"def\" \\\n"
                                         "\"ghi\"\n"
                                         "Layer[a[1]] = = x y\n"
                                         "[Next]\n"
                                         "After = 1\n");
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.messages.isEmpty()) << result.messages.join(QLatin1Char('|')).toStdString();
  // Blank and comment lines deliver nothing but are counted, which is why the numbers jump from 7
  // to 10.
  const std::vector<cParameter> expected = {
      P("WIDTH", "10", 5),          P("WIDTH", "10", 6),
      P("WIDTH", "10", 7),          P("WIDTH", "10;x", 10),
      P("TEXT", "Hallo", 11, "de"), P("QUOTE", "a\"b", 12),
      P("PATH", "C:\\dir\\x", 13),  P("FOLDER", "C:\\dir\\", 14),
      P("EMPTY", "", 15),           P("SPACED", "with blanks", 16),
      P("JOINED", "abcdefghi", 19), P("LAYER", "=", 20, "a[1]"),
  };
  EXPECT_EQ(result.parameters, expected);
}

TEST(CfgParser, SectionEndsAtALabelAWordOrTheEndOfTheFile)
{
  // The word STOP has no value and ends the section without an error, so B is not read. The third
  // text has carriage returns and no line end after its last value, and both parameters must still
  // arrive clean of them.
  const struct {
    const char* text;
    std::vector<cParameter> expected;
  } cases[] = {
      {"[MAIN]\nA=1\nSTOP\nB=2\n", {P("A", "1", 2)}},
      {"[MAIN]\nA=1\n[NEXT]\nB=2\n", {P("A", "1", 2)}},
      {"[MAIN]\r\nA=1\r\nB=\"2\"", {P("A", "1", 2), P("B", "2", 3)}},
      {"[MAIN]\n", {}},
  };
  for (const auto& c : cases) {
    const cReadResult result = ReadSection(c.text);
    EXPECT_TRUE(result.ok) << c.text;
    EXPECT_EQ(result.parameters, c.expected) << c.text;
  }
}

TEST(CfgParser, ErrorsCarryFileAndLine)
{
  const struct {
    const char* text;
    const char* message;
    std::vector<cParameter> before;
  } cases[] = {
      {"[MAIN]\nA=1\nB = \"abc\n", "test.cfg(3): Missing closing '\"'", {P("A", "1", 2)}},
      {"[MAIN]\nB = \"abc\" word\n", "test.cfg(2): Syntax error!", {}},
      {"[MAIN]\nB = \"abc\" \\\nword\n", "test.cfg(3): Missing continuation line!", {}},
      {"[MAIN]\nB = \"abc\" \\\n", "test.cfg(2): Missing continuation line!", {}},
      {"[MAIN]\nB = \"abc\\\n", "test.cfg(2): Missing character after '\\'", {}},
      {"[MAIN]\n\n@ ;no label\n", "test.cfg(3): Syntax error!", {}},
      {"[MAIN]\nA=1\nBad=2\nC=3\n", "test.cfg(3): Unknown parameter or invalid value", {P("A", "1", 2)}},
  };
  for (const auto& c : cases) {
    const cReadResult result = ReadSection(c.text);
    EXPECT_FALSE(result.ok) << c.text;
    // Comparing the whole list also demands that each error is shown only once.
    EXPECT_EQ(result.messages, QStringList{QString::fromLatin1(c.message)}) << c.text;
    EXPECT_EQ(result.parameters, c.before) << c.text;
  }
}

TEST(CfgParser, UnknownLabelsAreShownButAreNoParseError)
{
  const cReadResult missingSection = ReadSection("[MAIN]\nA=1\n", "NONE");
  EXPECT_FALSE(missingSection.ok);
  EXPECT_EQ(missingSection.messages, QStringList{QStringLiteral("File: test.cfg\nUnknown label: NONE")});

  // An include of a missing section ends the reading without an error status.
  const cReadResult missingInclude = ReadSection("[MAIN]\nA=1\n@NOPE\nB=2\n");
  EXPECT_TRUE(missingInclude.ok);
  EXPECT_EQ(missingInclude.parameters, std::vector<cParameter>{P("A", "1", 2)});
  EXPECT_EQ(missingInclude.messages, QStringList{QStringLiteral("test.cfg(3): Unknown label: NOPE")});

  cCfgFile file("[MAIN]\nA=1\n");
  cRecordingParser parser(file.stream, QStringLiteral("test.cfg"));
  cMessageAnswers answers;
  // A quiet seek that fails shows nothing and leaves the status at 0, so a caller may try a label
  // without spoiling the parser.
  EXPECT_FALSE(parser.SeekLabel(QStringLiteral("NONE"), false));
  EXPECT_TRUE(answers.Messages().isEmpty());
  EXPECT_EQ(parser.GetStatus(), 0);
}

TEST(CfgParser, IncludesReadAnotherSectionAndComeBack)
{
  const cReadResult result = ReadSection("[MAIN]\n"
                                         "A=1\n"
                                         "@other ; the shared part\n"
                                         "B=2\n"
                                         "[OTHER]\n"
                                         "X=9\n"
                                         "@Third\n"
                                         "Y=8\n"
                                         "[THIRD]\n"
                                         "Z=7\n"
                                         "[END]\n");
  EXPECT_TRUE(result.ok);
  const std::vector<cParameter> expected = {P("A", "1", 2), P("X", "9", 6), P("Z", "7", 10), P("Y", "8", 8),
                                            P("B", "2", 4)};
  EXPECT_EQ(result.parameters, expected);

  // An included section that runs to the end of the file ends there; the including
  // sections go on after their include lines, and the outermost ends at its label.
  const cReadResult toEnd = ReadSection("[MAIN]\nA=1\n@LAST\nB=2\n[LAST]\nX=1\n");
  EXPECT_TRUE(toEnd.ok);
  EXPECT_EQ(toEnd.parameters, (std::vector<cParameter>{P("A", "1", 2), P("X", "1", 6), P("B", "2", 4)}));
  // The innermost section hits the end of the file with no line end, and two levels still have to
  // continue from earlier positions.
  const cReadResult twoDeep = ReadSection("[MAIN]\n@MID\nA=1\n[MID]\n@LAST\nB=2\n[LAST]\nX=1");
  EXPECT_TRUE(twoDeep.ok);
  EXPECT_EQ(twoDeep.parameters, (std::vector<cParameter>{P("X", "1", 8), P("B", "2", 6), P("A", "1", 3)}));
}

TEST(CfgParser, IncludesNestNinetyEightLevelsDeep)
{
  // Section Si includes S(i+1); the last one holds the value.
  const auto chain = [](int includes) {
    QByteArray text;
    for (int i = 0; i < includes; ++i)
      text += "[S" + QByteArray::number(i) + "]\n@S" + QByteArray::number(i + 1) + "\n";
    text += "[S" + QByteArray::number(includes) + "]\nV=deep\n";
    return text;
  };
  const cReadResult deepest = ReadSection(chain(98), "S0");
  EXPECT_TRUE(deepest.ok);
  EXPECT_EQ(deepest.parameters, std::vector<cParameter>{P("V", "deep", 198)});
  EXPECT_TRUE(deepest.messages.isEmpty());

  const cReadResult tooDeep = ReadSection(chain(99), "S0");
  EXPECT_FALSE(tooDeep.ok);
  EXPECT_TRUE(tooDeep.parameters.empty());
  EXPECT_EQ(tooDeep.messages, QStringList{QStringLiteral("test.cfg(198): Nesting level too deep!")});

  const cReadResult selfInclude = ReadSection("[MAIN]\nA=1\n@main\n");
  EXPECT_FALSE(selfInclude.ok);
  // A section including itself is stopped by the same limit: A is read once at the start and once
  // for each of the 98 permitted includes.
  EXPECT_EQ(selfInclude.parameters.size(), 99u);
  EXPECT_EQ(selfInclude.messages, QStringList{QStringLiteral("test.cfg(3): Nesting level too deep!")});
}

TEST(CfgParser, HandlersMayReadAheadAndParsersTakeOver)
{
  const cReadResult result = ReadSection("[MAIN]\nSkipLine=1\nA=2\n");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.parameters, (std::vector<cParameter>{P("SKIPLINE", "1", 2), P("A", "2", 3)}));

  // A second parser continues where the first one stands, line numbers included.
  cCfgFile file("[MAIN]\nA=1\n@SUB\nB=2\n[SUB]\nX=1\nY=2\n[END]\n");
  cRecordingParser first(file.stream, QStringLiteral("test.cfg"));
  ASSERT_TRUE(first.SeekLabel(QStringLiteral("MAIN"), false));
  QString name, value, index;
  // A result of 1 means that a parameter was read. The second call follows the include by itself
  // and answers X, not the include line.
  ASSERT_EQ(first.ReadParameterLine(name, value, index), 1);
  ASSERT_EQ(first.ReadParameterLine(name, value, index), 1);
  EXPECT_EQ(name, QStringLiteral("X"));
  // Starts without a stream and a file name; both come from the parser it takes over from.
  cRecordingParser second(nullptr, QString());
  EXPECT_TRUE(second.ReadParameters(&first));
  EXPECT_EQ(second.GetFileName(), QStringLiteral("test.cfg"));
  // B can arrive after Y only if the pending include was taken over along with the stream.
  EXPECT_EQ(second.parameters, (std::vector<cParameter>{P("Y", "2", 7), P("B", "2", 4)}));
}

TEST(CfgParser, SectionListAndSingleParameters)
{
  cCfgFile file("; header\n"
                "[First]\n"
                "Name = one\n"
                "@Second\n"
                "Name = \"two\"\n"
                "name = three\n"
                "[Second] ; the second\n"
                "Other = x\n"
                "[Third]\n");
  cCfgParser parser(file.stream, QStringLiteral("test.cfg"));
  // Names are listed as written, in file order. Second appears once although First includes it.
  EXPECT_EQ(parser.ListSections(),
            (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}));
  // The last assignment wins, so NAME in First is "three" and not "one". Labels are found in any
  // case, but the name must be given in upper case, as the parser delivers it: "Name" finds
  // nothing. OTHER is found in First through its include.
  const struct {
    const char* label;
    const char* name;
    const char* value;
  } cases[] = {
      {"FIRST", "NAME", "three"}, {"first", "OTHER", "x"},     {"Second", "OTHER", "x"},
      {"First", "Name", nullptr}, {"Fourth", "NAME", nullptr}, {"Third", "NAME", nullptr},
  };
  for (const auto& c : cases) {
    const QString value =
        GetSectionParameter(parser, QString::fromLatin1(c.label), QString::fromLatin1(c.name));
    // A parameter not found must answer a null string; comparing with an empty one would not
    // notice the difference.
    if (c.value)
      EXPECT_EQ(value, QString::fromLatin1(c.value)) << c.label << " " << c.name;
    else
      EXPECT_TRUE(value.isNull()) << c.label << " " << c.name;
  }

  // Nothing is listed once the parse has failed.
  cCfgFile broken("[A]\nX = \"open\n[B]\n");
  cCfgParser failed(broken.stream, QStringLiteral("b.cfg"));
  cMessageAnswers answers;
  ASSERT_TRUE(failed.SeekLabel(QStringLiteral("A"), false));
  EXPECT_FALSE(failed.ReadParameters());
  EXPECT_TRUE(failed.ListSections().isEmpty());
}

TEST(CfgParser, WrittenFilesReadBack)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.cfg"));
  std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
  ASSERT_NE(out, nullptr);
  // Made without a stream: the section header call hands over the file, and the calls after it
  // write there. A header must therefore come first.
  cCfgParser writer;
  const int list[] = {1, -20, 300};
  EXPECT_TRUE(writer.WriteSectionHeader(out, QStringLiteral("Job"), QStringLiteral("Gerber")));
  writer.WriteParameter(QStringLiteral("Quote"), QStringLiteral("say \"hi\""));
  writer.WriteParameter(QStringLiteral("EndQuote"), QStringLiteral("a\""));
  writer.WriteParameter(QStringLiteral("Folder"), QStringLiteral("C:\\dir\\"));
  writer.WriteParameter(QStringLiteral("Equal"), QStringLiteral("x = \"y\""));
  // A text with language tags is split into one line per language, with the language as index. The
  // lines come out with de before en, although the text has them the other way round.
  writer.WriteParameter(QStringLiteral("Prompt"),
                        QStringLiteral("<language en>Top</language><language de>Oben \"x\"</language>"));
  writer.WriteIntList(QStringLiteral("List"), list, 3);
  EXPECT_TRUE(writer.WriteSectionHeader(out, QString()));
  EXPECT_TRUE(writer.WriteSectionHeader(out, QStringLiteral("Ünïcode"), QString()));
  writer.WriteLine(QStringLiteral("Name =  \"v\""));
  // Closing flushes the buffered output; reading the file earlier could miss its end.
  std::fclose(out);

  // Without a type no Type line is written, and WriteLine drops the blanks between the equals sign
  // and the quote. The section name is expected in UTF-8. Its literal is split before "code"
  // because the c would otherwise be read as a further digit of the hex escape.
  EXPECT_EQ(ReadFileBytes(path).toStdString(), std::string("[Job]\n"
                                                           "Type=\"Gerber\"\n"
                                                           "Quote=\"say \\\"hi\\\"\"\n"
                                                           "EndQuote=\"a\\\"\"\n"
                                                           "Folder=\"C:\\dir\\\"\n"
                                                           "Equal=\"x = \\\"y\\\"\"\n"
                                                           "Prompt[de]=\"Oben \\\"x\\\"\"\n"
                                                           "Prompt[en]=\"Top\"\n"
                                                           "List=\" 1 -20 300\"\n"
                                                           "\n"
                                                           "[\xC3\x9Cn\xC3\xAF"
                                                           "code]\n"
                                                           "Name =\"v\"\n"));

  // Type comes back as an ordinary parameter, and the list as plain text with its leading blank.
  // The next label keeps the last section out.
  const cReadResult result = ReadSection(ReadFileBytes(path), "job");
  EXPECT_TRUE(result.ok);
  const std::vector<cParameter> expected = {
      P("TYPE", "Gerber", 2),      P("QUOTE", "say \"hi\"", 3), P("ENDQUOTE", "a\"", 4),
      P("FOLDER", "C:\\dir\\", 5), P("EQUAL", "x = \"y\"", 6),  P("PROMPT", "Oben \"x\"", 7, "de"),
      P("PROMPT", "Top", 8, "en"), P("LIST", " 1 -20 300", 9),
  };
  EXPECT_EQ(result.parameters, expected);
}

// Every value WriteParameter writes reads back unchanged, a backslash in front of a
// quote included, and the parameter written after it still reads; lines the program
// wrote before, and hand-written forms, read as they did.
TEST(CfgParser, EveryWrittenValueReadsBackAndSoDoesWhatFollows)
{
  // Combines backslashes and quotes at the start, in the middle and at the end of a value, where
  // an escaped quote and a closing one are easily mistaken for each other.
  const char* const values[] = {"a\\\"b", "\\\"", "x\\", "C:\\dir\\", "q\"", "\"", "a\\\\\"b\\\"c", "\\\\\"",
                                "end\\\\", "\\", "plain"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v.cfg"));
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(out, nullptr);
    cCfgParser writer;
    EXPECT_TRUE(writer.WriteSectionHeader(out, QStringLiteral("MAIN")));
    writer.WriteParameter(QStringLiteral("Value"), QString::fromLatin1(value));
    // Written behind each value to show that its closing quote was recognised; an open string
    // would swallow or spoil this line.
    writer.WriteParameter(QStringLiteral("After"), QStringLiteral("a"));
    std::fclose(out);
    const cReadResult result = ReadSection(ReadFileBytes(path));
    EXPECT_TRUE(result.ok) << ReadFileBytes(path).constData();
    EXPECT_TRUE(result.messages.isEmpty()) << result.messages.join(QStringLiteral("\n")).toStdString();
    // Stops the test here on a wrong count, as the lines below index into the list.
    ASSERT_EQ(result.parameters.size(), 2u) << ReadFileBytes(path).constData();
    EXPECT_EQ(result.parameters[0].value, QString::fromLatin1(value)) << ReadFileBytes(path).constData();
    EXPECT_EQ(result.parameters[1].name, QStringLiteral("AFTER"));
    EXPECT_EQ(result.parameters[1].value, QStringLiteral("a"));
  }
  // What loaded before loads the same; a line that ends in a backslash inside a string
  // now goes on at the next line's quote, where it used to be an error.
  const cReadResult old = ReadSection("[MAIN]\nA = \"a\\\\\"\nB = \"x\\\"\"\nC = \"C:\\dir\\\"\nD = \"y\\\\z\"\n");
  EXPECT_TRUE(old.ok);
  const std::vector<cParameter> expected = {P("A", "a\\\\", 2), P("B", "x\"", 3), P("C", "C:\\dir\\", 4),
                                            P("D", "y\\\\z", 5)};
  EXPECT_EQ(old.parameters, expected);
  // The next line does not start with a quote, so the string cannot go on there and exactly one
  // error is shown.
  const cReadResult broken = ReadSection("[MAIN]\nA = \"a\\\nB = 1\n");
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(broken.messages.size(), 1);
}

// A value may hold a zero character, as the reader takes it from a file; the line is
// written whole, so that the file reads back, its closing quote and all.
TEST(CfgParser, AValueWithAZeroCharacterIsWrittenWhole)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("zero.cfg"));
  std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
  ASSERT_NE(out, nullptr);
  cCfgParser writer;
  // The zero is added as a QChar because a conversion from a plain C string would end at it.
  const QString value = QStringLiteral("T") + QChar(0) + QStringLiteral("x");
  EXPECT_TRUE(writer.WriteSectionHeader(out, QStringLiteral("MAIN")));
  writer.WriteParameter(QStringLiteral("Name"), value);
  writer.WriteParameter(QStringLiteral("After"), QStringLiteral("a"));
  std::fclose(out);
  // The length is given because the constructor would otherwise stop at the zero: 7 bytes for the
  // label line, 11 for Name and 10 for After make 28.
  EXPECT_EQ(ReadFileBytes(path), QByteArray("[MAIN]\nName=\"T\0x\"\nAfter=\"a\"\n", 28));
  const cReadResult result = ReadSection(ReadFileBytes(path));
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.messages.isEmpty()) << result.messages.join(QStringLiteral("\n")).toStdString();
  ASSERT_EQ(result.parameters.size(), 2u);
  EXPECT_TRUE(result.parameters[0].value == value) << result.parameters[0];
  EXPECT_EQ(result.parameters[1], P("AFTER", "a", 3));
}

TEST(CfgParser, SmallParsers)
{
  // Three answers: 0 for the words of no, 1 for those of yes, and -1 for anything else, the empty
  // text included. Case does not matter, but the whole word must match, so "onn" is refused.
  const struct {
    const char* text;
    int value;
  } bools[] = {{"0", 0},  {"no", 0}, {"Off", 0}, {"1", 1},   {"YES", 1},
               {"on", 1}, {"2", -1}, {"", -1},   {"onn", -1}};
  for (const auto& c : bools)
    EXPECT_EQ(ParseBool(QString::fromLatin1(c.text)), c.value) << c.text;

  // The index runs from 1 to the maximum, so 0 and 256 both give -1. The name must match in case
  // and may not be empty, and only digits may follow the point: "+3" is refused although it is a
  // number.
  const struct {
    const char* text;
    const char* name;
    int maximum;
    int value;
  } indexed[] = {
      {"Layer.16", "Layer", 255, 16}, {"Layer.255", "Layer", 255, 255}, {"Layer.256", "Layer", 255, -1},
      {"Layer.0", "Layer", 255, -1},  {"Layer.x", "Layer", 255, -1},    {"Layer.", "Layer", 255, -1},
      {"layer.1", "Layer", 255, -1},  {"Layer16", "Layer", 255, -1},    {".16", "", 255, -1},
      {"Layer.-1", "Layer", 255, -1}, {"Layer.1.2", "Layer", 255, -1},  {"Layer.+3", "Layer", 255, -1},
  };
  for (const auto& c : indexed)
    EXPECT_EQ(ParseIndexedName(QString::fromLatin1(c.text), QString::fromLatin1(c.name), c.maximum), c.value)
        << c.text;

  // The fourth element is there to show that nothing is written past the count of 3. A word that
  // is no number, like x, fills its place with 0, and the words left over after the third do not
  // turn the result false.
  int values[4] = {-1, -1, -1, -1};
  EXPECT_TRUE(ParseIntList(QStringLiteral("  5 x  -7\t12 99"), values, 3));
  EXPECT_EQ(values[0], 5);
  EXPECT_EQ(values[1], 0);
  EXPECT_EQ(values[2], -7);
  EXPECT_EQ(values[3], -1);
}
