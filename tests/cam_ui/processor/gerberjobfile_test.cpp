// The Gerber job file: its document as Python's json module reads it, the order and
// indentation of its text, its lengths, no thickness for the built-in stack, its path,
// and a failed write that keeps the file of an earlier run.
#include "webapi/usersession.h"
#include "signed_in_user.h"
#include "cam_ui/processor/gerberjobfile.h"
#include "checks/designrules.h"

#include "../../output/cam_demo.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "output/p_gerberx2plotdevice.h"
#include "webapi/webapi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

// What Python's json module reads from a file: every value by its path ("/Overall/Size/X")
// as json.dumps gives it back, and the member names of every object in file order.
struct tParsed {
  // A path the document lacks has no entry, and value() then gives an empty string. An empty JSON
  // string is stored as two quote marks, so the two cases stay apart.
  QMap<QString, QString> values;
  QMap<QString, QStringList> keys;
  QString error;
};

// The pairs hook hands each object over as a list of name and value pairs, which keeps the order
// of the members in the file. walk() therefore takes a list for an object, and the document has to
// be free of JSON arrays. Every finding is one line of three fields with tabs between them: kind,
// path and text. json.dumps() escapes tabs and line ends inside a string, so a value cannot split
// its own line.
tParsed ParseWithPython(const QString& path)
{
  static const char script[] =
      "import json, sys\n"
      "def walk(o, p):\n"
      "    if isinstance(o, list):\n"
      "        print('keys\\t%s\\t%s' % (p, ','.join(k for k, _ in o)))\n"
      "        for k, v in o:\n"
      "            walk(v, p + '/' + k)\n"
      "    else:\n"
      "        print('value\\t%s\\t%s' % (p, json.dumps(o)))\n"
      "walk(json.load(open(sys.argv[1], encoding='utf-8'), object_pairs_hook=lambda pairs: pairs), '')\n";
  tParsed parsed;
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
  // Malformed JSON makes Python leave with a non-zero exit code, so it comes back as an error and
  // not as a result without members. If the interpreter cannot be started there is no standard
  // error to read, and errorString() gives the reason.
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    parsed.error = QString::fromLocal8Bit(python.readAllStandardError()) + python.errorString();
    return parsed;
  }
  for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    // The output ends with a line end, so the last piece of the split is empty and has one field
    // instead of three.
    if (fields.size() != 3)
      continue;
    if (fields[0] == QLatin1String("keys"))
      parsed.keys[fields[1]] = fields[2].split(QLatin1Char(','));
    else
      parsed.values[fields[1]] = fields[2];
  }
  return parsed;
}

// The folder is declared first and so destroyed last, after the drawing and the header that holds
// the file in it.
struct GerberJobFile : ::testing::Test {
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    // These flags ask for the optional members. A test that wants one left out clears its flag
    // before it writes.
    header.generateJobFile = header.jobOwner = header.jobProjectId = header.jobBoardThickness = true;
    // The tests do not open this QFile themselves. It carries the path, and they read the result
    // back through fileName().
    header.jobFile = std::make_shared<QFile>(folder.filePath(QStringLiteral("gerber_job.gbrjob")));
  }
  // The session is one instance for the whole process: a user left signed in would turn up as the
  // owner in a later test. gtest calls TearDown() after a failed assertion too.
  void TearDown() override { cUserSession::Instance().SignOut(); }

  void LoadCamDemo()
  {
    QString report;
    drawing = output_test::LoadBoardText(output_test::CamDemoText(), &report);
    ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  }

  // Writes the job file with the header as it stands now, expects no message, and parses the
  // result. It may be called several times in a test, each time over the same path. The checks are
  // EXPECT_ macros because ASSERT_ ones need a function that returns void.
  tParsed WriteAndParse()
  {
    cMessageAnswers answers;
    EXPECT_TRUE(cGerberJobFile(*drawing, header, layers).Write());
    EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
    const tParsed parsed = ParseWithPython(header.jobFile->fileName());
    EXPECT_TRUE(parsed.error.isEmpty()) << qPrintable(parsed.error);
    return parsed;
  }

  QTemporaryDir folder;
  std::unique_ptr<oDrawing> drawing;
  cGerberX2ConfigHeader header;
  std::vector<cGerberX2LayerConfig> layers;
};

TEST_F(GerberJobFile, TheDemonstrationBoardIsDescribedInMillimetres)
{
  LoadCamDemo();
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Lovelace"),
                                      QStringLiteral("ada@example.com"));
  // The header's part kind does not reach the job file.
  header.part = cGerberX2ConfigHeader::PartArray;
  const tParsed parsed = WriteAndParse();
  // The values are compared as json.dumps() prints them, so strings carry their quotes and a whole
  // number has no decimal point: a size written as 100.0 would come back as "100.0" and fail. The
  // drawing's name is put between quotes unchanged, which suits a name without characters that
  // JSON escapes.
  const QMap<QString, QString> expected{
      {"/Header/Part", "\"Single\""},
      {"/Header/GenerationSoftware/Vendor", "\"Velmonte\""},
      {"/Header/GenerationSoftware/Application", "\"KELVO\""},
      {"/Header/GenerationSoftware/Version", "\"9.6.2\""},
      {"/Header/Comment", "\"All values are metric (mm)\""},
      {"/Overall/LayerNumber", "2"},
      {"/Overall/BoardThickness", "1.6"},
      {"/Overall/Size/X", "100"},
      {"/Overall/Size/Y", "80"},
      {"/Overall/Owner", "\"Ada Lovelace <ada@example.com>\""},
      {"/Overall/Name/ProjectId", QStringLiteral("\"%1\"").arg(drawing->GetName())},
  };
  for (auto it = expected.begin(); it != expected.end(); ++it)
    EXPECT_EQ(parsed.values.value(it.key()), it.value()) << qPrintable(it.key());
  // The creation date differs from run to run, so its form is checked instead: date, T, time in
  // whole seconds and a closing Z, inside the quotes of json.dumps().
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\"$"))
                  .match(parsed.values.value(QStringLiteral("/Header/CreationDate")))
                  .hasMatch())
      << qPrintable(parsed.values.value(QStringLiteral("/Header/CreationDate")));
  // The one value beyond the expected ones is the creation date. The count makes a member nobody
  // expected fail the test.
  EXPECT_EQ(parsed.values.size(), expected.size() + 1) << qPrintable(QStringList(parsed.values.keys()).join(' '));

  // Members in name order, four blanks per level.
  EXPECT_EQ(parsed.keys.value(QString()), QStringList({"Header", "Overall"}));
  EXPECT_EQ(parsed.keys.value(QStringLiteral("/Header")),
            QStringList({"Comment", "CreationDate", "GenerationSoftware", "Part"}));
  EXPECT_EQ(parsed.keys.value(QStringLiteral("/Header/GenerationSoftware")),
            QStringList({"Application", "Vendor", "Version"}));
  EXPECT_EQ(parsed.keys.value(QStringLiteral("/Overall")),
            QStringList({"BoardThickness", "LayerNumber", "Name", "Owner", "Size"}));
  // Parsing loses the blanks and the spelling of numbers, so the text itself is checked too. A
  // thickness written as 1.6000000000000001 would parse to the same double as 1.6 and pass above,
  // but not here. Application lies three levels deep and has twelve blanks, BoardThickness two
  // levels and eight.
  const QString text = QString::fromUtf8(ReadFileBytes(header.jobFile->fileName()));
  EXPECT_TRUE(text.startsWith(QStringLiteral("{\n    \"Header\": {\n        \"Comment\": ")));
  EXPECT_TRUE(text.contains(QStringLiteral("\n            \"Application\": \"KELVO\",\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\n        \"BoardThickness\": 1.6,\n")));
}

TEST_F(GerberJobFile, OptionalMembersStayOutWhenTheirFactIsMissing)
{
  drawing.reset(new oDrawing);
  drawing->InitNewDrawing(QStringLiteral("bare"), emBoard);
  header.jobBoardThickness = false;
  header.jobProjectId = false;
  // The owner's flag is still set from SetUp() in this first write, and what is missing is the
  // user.
  const tParsed parsed = WriteAndParse();
  EXPECT_EQ(parsed.keys.value(QStringLiteral("/Overall")), QStringList({"LayerNumber"}))
      << "no outline: no Size; nobody signed in: no Owner";
  EXPECT_EQ(parsed.values.value(QStringLiteral("/Header/Part")), QStringLiteral("\"Single\""));

  // The owner's flag alone does not name anybody.
  header.jobOwner = false;
  // Now the other way round: a user is signed in, but the flag is clear. Together the two writes
  // show that the owner needs both.
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("a@b"));
  EXPECT_EQ(WriteAndParse().keys.value(QStringLiteral("/Overall")), QStringList({"LayerNumber"}));
}

// The built-in thicknesses describe no board a house makes (two copper layers on
// 0.15 mm, 0.22 mm in all): the job file of a board that kept them for every layer of
// its stack gives no thickness. One thickness of the stack set by the user gives the
// stack's; one outside the stack changes nothing.
TEST_F(GerberJobFile, TheBuiltInStackGivesNoBoardThickness)
{
  // Thicknesses are set in units of 1/320000 mm. 489600 is 1.53 mm, which with two coppers of
  // 0.035 mm makes 1.6. 22400 is 0.07 mm, and 0.035 + 0.15 + 0.07 makes 0.255. The copper index is
  // the layer number less... see the cases: index 15 is the bottom, layer 16.
  const struct {
    const char* what;
    const char* setup;
    std::function<void(cDesignRules&)> change;
    const char* thickness;  // as json.dumps gives it; empty: none
  } cases[] = {
      {"two layers, built in", "(1*16)", [](cDesignRules&) {}, ""},
      {"four layers, built in", "(1+2*15+16)", [](cDesignRules&) {}, ""},
      {"a 1.53 mm core", "(1*16)", [](cDesignRules& rules) { rules.mtIsolate[0] = 489600; }, "1.6"},
      {"70 um bottom copper", "(1*16)", [](cDesignRules& rules) { rules.mtCopper[15] = 22400; }, "0.255"},
      {"an inner prepreg of four layers", "(1+2*15+16)", [](cDesignRules& rules) { rules.mtIsolate[14] = 48000; },
       "0.59"},
      {"only a layer the stack lacks", "(1*16)",
       [](cDesignRules& rules) {
         rules.mtIsolate[5] = 320000;
         rules.mtCopper[4] = 22400;
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a new drawing, so a thickness changed in one does not reach the next.
    // The change has to go into the rules fetched from the drawing, since the temporary passed to
    // CopyDesignRules() is gone after that statement.
    drawing.reset(new oDrawing);
    drawing->InitNewDrawing(QStringLiteral("stack"), emBoard);
    drawing->CopyDesignRules(cDesignRules(drawing.get()));
    cDesignRules& rules = *drawing->GetDesignRules();
    rules.SetLayerSetup(QLatin1String(c.setup));
    c.change(rules);
    const tParsed parsed = WriteAndParse();
    // For an empty thickness this compares with the empty string a missing path gives; the next
    // check makes sure the member itself is absent.
    EXPECT_EQ(parsed.values.value(QStringLiteral("/Overall/BoardThickness")), QLatin1String(c.thickness));
    EXPECT_EQ(parsed.keys.value(QStringLiteral("/Overall")).contains(QStringLiteral("BoardThickness")),
              *c.thickness != 0);
    EXPECT_FALSE(ReadFileBytes(header.jobFile->fileName()).contains("\"BoardThickness\": 0.22"));
  }
}

TEST(GerberJobFileFigures, LengthsAreMillimetresRoundedAtTheSixthDecimal)
{
  // One millimetre is 320000 units. 12345 units are 0.038578125 mm and become 0.038578. 4 units
  // are 0.0000125 mm, a tie that is rounded away from zero to 0.000013, and -4 mirrors it. 2 units
  // are 0.00000625 mm and become 0.000006. EXPECT_EQ compares the doubles exactly, so an unrounded
  // quotient would fail.
  const struct {
    int64_t units;
    double millimetres;
  } cases[] = {{12345, 0.038578}, {-12345, -0.038578}, {512000, 1.6},  {32000000, 100},
               {4, 0.000013},     {-4, -0.000013},     {2, 0.000006}, {0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(GerberJobMillimetres(c.units), c.millimetres) << c.units;
}

TEST(GerberJobFileFigures, ThePathFollowsTheOutputsPrefix)
{
  // Blanks around the prefix are dropped, and its leading slash does not make the path absolute,
  // not even when the folder is empty. A blank prefix adds no folder level and no double slash.
  const struct {
    const char* folder;
    const char* prefix;
    const char* path;
  } cases[] = {
      {"out", "/gerber", "out/gerber/gerber_job.gbrjob"},
      {"out", "gerber", "out/gerber/gerber_job.gbrjob"},
      {"out", "  /gerber ", "out/gerber/gerber_job.gbrjob"},
      {"out", "", "out/gerber_job.gbrjob"},
      {"out", "   ", "out/gerber_job.gbrjob"},
      {"/work/out/", "CAMOutputs/GerberFiles", "/work/out/CAMOutputs/GerberFiles/gerber_job.gbrjob"},
      {"", "/gerber", "gerber/gerber_job.gbrjob"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetGerberJobFilePath(QLatin1String(c.folder), QLatin1String(c.prefix)), QLatin1String(c.path))
        << c.folder << " " << c.prefix;
}

TEST_F(GerberJobFile, TheOutputListNamesTheJobFile)
{
  LoadCamDemo();
  EXPECT_EQ(cGerberJobFile(*drawing, header, layers).GetOutputFiles(), QStringList{header.jobFile->fileName()});
}

TEST_F(GerberJobFile, AFailedWriteKeepsTheEarlierFile)
{
  LoadCamDemo();
  const QString path = header.jobFile->fileName();
  const QByteArray earlier = "{\n    \"Header\": \"of an earlier run, long enough to matter\"\n}\n";
  ASSERT_TRUE(WriteFileBytes(path, earlier));

  // Files may grow to 64 bytes only: the new document cannot be written completely.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond the
  // limit fails with an error that Write() can report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // The soft limit alone is lowered. The hard limit stays, so the process may raise the soft one
  // again without privileges.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = true;
  cMessageAnswers answers;
  {
    written = cGerberJobFile(*drawing, header, layers).Write();
  }
  // The limit holds for the whole process, so it is lifted before the checks, whose output may
  // itself go to a file. The signal's handler comes back after that.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_TRUE(answers.Texts().contains(QStringLiteral("Cannot write Gerber Job output.")))
      << qPrintable(answers.Texts().join('|'));
  EXPECT_EQ(ReadFileBytes(path), earlier);
  // Hidden files are listed as well, so a leftover temporary file with a leading dot would be
  // seen.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("gerber_job.gbrjob")})
      << "the temporary file is gone";
}

TEST_F(GerberJobFile, AJobFileThatCannotBeOpenedIsReported)
{
  LoadCamDemo();
  // The folder the file is to go into is a file.
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("gerber")), "a file"));
  // The path becomes gerber/gerber_job.gbrjob in the test's folder. As gerber is a plain file
  // there, the folder can be neither created nor entered.
  header.jobFile = std::make_shared<QFile>(GetGerberJobFilePath(folder.path(), QStringLiteral("/gerber")));
  cMessageAnswers answers;
  EXPECT_FALSE(cGerberJobFile(*drawing, header, layers).Write());
  EXPECT_TRUE(answers.Texts().contains(QStringLiteral("Cannot write Gerber Job output.")))
      << qPrintable(answers.Texts().join('|'));
  EXPECT_FALSE(QFileInfo::exists(header.jobFile->fileName()));
}

}  // namespace
