// The leaf built-ins that reach outside the program: output files, reading and listing
// files, signatures, system commands, the stop request during sleep, XML errors and web
// requests against a local server.
#include "expired_certificate.h"
#include "ulp/ul_main.h"

#include "editor/basewindow.h"
#include "editor/currentwindow.h"
#include "editor/drawwindow.h"
#include "model/o_board.h"
#include "model/o_schema.h"
#include "model/o_variant.h"
#include "../model/drawing_pair.h"
#include "local_http_server.h"
#include "message_answers.h"
#include "ulp_fixture.h"
#include "webapi/networkaccess.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QString>

#include <functional>

using namespace UlpTest;

namespace {

// Turns an int into its decimal text inside a program.
const char* const BuiltinNumFunction =
    "string num(int n) { string s = \"\", d; int m = n < 0 ? -n : n; do { d = \"\"; d += '0' + m % 10; s = d + s; "
    "m /= 10; } while (m); if (n < 0) s = \"-\" + s; return s; }\n";

struct tBuiltinOutcome {
  int result = 0;
  QString command;
  cUlpErrorRecord error;
  QStringList messages;
};

// Runs the program with the given arguments after it; the answers of the caller (if
// any) answer its questions.
tBuiltinOutcome RunBuiltinProgram(tProgramFolder& folder, const QByteArray& text, const QStringList& arguments = {},
                    cMessageAnswers* answers = nullptr, oDrawing* drawing = nullptr)
{
  std::unique_ptr<cMessageAnswers> own;
  if (!answers) {
    own.reset(new cMessageAnswers);
    answers = own.get();
  }
  const QString program = folder.Write(QStringLiteral("p.ulp"), QByteArray(BuiltinNumFunction) + text);
  tBuiltinOutcome outcome;
  {
    tRun run(QStringList{program} + arguments, drawing);
    outcome.result = RunUlp(run.scope);
    outcome.command = GetUlpExitCommand(run.scope);
    outcome.error = run.Context().GetLastError();
  }
  outcome.messages = answers->Texts();
  return outcome;
}

QByteArray ReadWholeFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString JoinedTexts(const QStringList& texts)
{
  return texts.join(QStringLiteral("\n"));
}

} // namespace

TEST(UlpOutput, WritesTextFilesAndRefusesDesignFilesUnlessForced)
{
  tProgramFolder folder;
  const QString dir = folder.Path(QStringLiteral("files"));
  QDir().mkpath(dir);
  tBuiltinOutcome outcome = RunBuiltinProgram(folder,
                                "output(argv[1] + \"/out.txt\", \"wt\") { printf(\"a%d\\n\", 1); printf(\"%s\", \"b\"); }\n"
                                "exit(num(fileerror()));\n",
                                {dir});
  EXPECT_EQ(outcome.command, QStringLiteral("0")) << JoinedTexts(outcome.messages).toStdString();
  EXPECT_EQ(ReadWholeFile(dir + QStringLiteral("/out.txt")), QByteArray("a1\nb")) << "a Linux line end in text mode";

  outcome = RunBuiltinProgram(folder, "output(argv[1] + \"/X.brd\") printf(\"b\");\nexit(\"ran on\");\n", {dir});
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.error.text, QStringLiteral("Extension of '%1' is not allowed in an output statement, because it "
                                               "could overwrite a board file (use 'F' in the output mode to disable "
                                               "this check)")
                                    .arg(QDir::toNativeSeparators(dir + QStringLiteral("/X.brd")).toLower()));
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/X.brd")));

  outcome = RunBuiltinProgram(folder, "output(argv[1] + \"/x.brd\", \"wtF\") printf(\"b\");\nexit(\"done\");\n", {dir});
  EXPECT_EQ(outcome.command, QStringLiteral("done")) << JoinedTexts(outcome.messages).toStdString();
  EXPECT_EQ(ReadWholeFile(dir + QStringLiteral("/x.brd")), QByteArray("b"));

  outcome = RunBuiltinProgram(folder, "output(argv[1] + \"/bin.dat\", \"wb\") printf(\"%c%c\", 0x141, 10);\n", {dir});
  EXPECT_EQ(ReadWholeFile(dir + QStringLiteral("/bin.dat")), QByteArray("\x41\n")) << "binary mode keeps the low bytes";
}

// A name that leads to a design file through a link is refused as the design's own
// name is; "F" in the mode still writes, through the link into the file it leads to.
TEST(UlpOutput, ALinkToADesignFileIsRefusedUnlessForced)
{
  tProgramFolder folder;
  const QString dir = folder.Path(QStringLiteral("links"));
  QDir().mkpath(dir);
  ASSERT_TRUE(QFile(dir + QStringLiteral("/x.sch")).open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile::link(QStringLiteral("x.sch"), dir + QStringLiteral("/l.txt")));
  tBuiltinOutcome outcome =
      RunBuiltinProgram(folder, "output(argv[1] + \"/l.txt\") printf(\"b\");\nexit(\"ran on\");\n", {dir});
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.error.text,
            QStringLiteral("File '%1' leads to '%2', a schematic file, which an output statement may not overwrite "
                           "(use 'F' in the output mode to disable this check)")
                .arg(QDir::toNativeSeparators(dir + QStringLiteral("/l.txt")).toLower(),
                     QDir::toNativeSeparators(QFileInfo(dir + QStringLiteral("/x.sch")).canonicalFilePath())));
  EXPECT_EQ(ReadWholeFile(dir + QStringLiteral("/x.sch")), QByteArray());

  outcome = RunBuiltinProgram(folder, "output(argv[1] + \"/l.txt\", \"wtF\") printf(\"b\");\nexit(\"done\");\n",
                              {dir});
  EXPECT_EQ(outcome.command, QStringLiteral("done")) << JoinedTexts(outcome.messages).toStdString();
  EXPECT_EQ(ReadWholeFile(dir + QStringLiteral("/x.sch")), QByteArray("b"));
  EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/l.txt")).isSymLink());
}

TEST(UlpOutput, ModeFromAVariableStopsTheRunAndWritesNothing)
{
  tProgramFolder folder;
  const tBuiltinOutcome outcome =
      RunBuiltinProgram(folder, "string m = \"wx\";\noutput(argv[1], m) printf(\"a\");\nexit(\"ran on\");\n",
                 {folder.Path(QStringLiteral("o.txt"))});
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.command, QString());
  EXPECT_EQ(outcome.error.text, QStringLiteral("Invalid filemode 'wx' in output statement"));
  EXPECT_EQ(outcome.error.line, 3) << "the line of the output statement, after the helper's";
  EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("o.txt"))));
}

TEST(UlpOutput, NestedStatementsWriteToTheInnermostFile)
{
  tProgramFolder folder;
  const QString dir = folder.Path(QStringLiteral("nest"));
  QDir().mkpath(dir);
  tBuiltinOutcome outcome = RunBuiltinProgram(folder,
                                "output(argv[1] + \"/outer.txt\") {\n"
                                "  printf(\"1\");\n"
                                "  output(argv[1] + \"/inner.txt\") printf(\"2\");\n"
                                "  printf(\"3\");\n"
                                "}\n"
                                "exit(\"done\");\n",
                                {dir});
  EXPECT_EQ(outcome.command, QStringLiteral("done")) << JoinedTexts(outcome.messages).toStdString();
  EXPECT_EQ(ReadWholeFile(dir + QStringLiteral("/outer.txt")), QByteArray("13"));
  EXPECT_EQ(ReadWholeFile(dir + QStringLiteral("/inner.txt")), QByteArray("2"));

  outcome = RunBuiltinProgram(folder, "output(argv[1] + \"/same.txt\") output(argv[1] + \"/SAME.txt\") printf(\"x\");\n", {dir});
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.error.text, QStringLiteral("File '%1' is already opened in a previous output statement")
                                    .arg(QDir::toNativeSeparators(dir + QStringLiteral("/same.txt")).toLower()));
}

TEST(UlpPrintf, AHugeWidthIsReportedAgainstTheMemoryBudget)
{
  tProgramFolder folder;
  const tBuiltinOutcome outcome = RunBuiltinProgram(folder, "string s;\nsprintf(s, \"%*d\", 2000000000, 1);\nexit(\"ran on\");\n");
  EXPECT_EQ(outcome.result, -1);
  EXPECT_TRUE(outcome.error.text.startsWith(QStringLiteral("Out of memory"))) << outcome.error.text.toStdString();
  EXPECT_EQ(outcome.error.line, 3);
}

TEST(UlpFiles, GlobListsFoldersFirstWithoutDotEntries)
{
  tProgramFolder folder;
  const QString dir = folder.Path(QStringLiteral("glob"));
  folder.Write(QStringLiteral("glob/b.txt"), "b");
  folder.Write(QStringLiteral("glob/A.txt"), "a");
  folder.Write(QStringLiteral("glob/.hidden"), "h");
  folder.Write(QStringLiteral("glob/sub/c.txt"), "c");
  const QString absolute = QFileInfo(dir).absoluteFilePath();
  tBuiltinOutcome outcome = RunBuiltinProgram(folder, "string a[];\nint n = fileglob(a, argv[1] + \"/\");\n"
                                        "exit(num(n) + \"|\" + strjoin(a, '|'));\n",
                                {dir});
  EXPECT_EQ(outcome.command, QStringLiteral("3|%1/sub/|%1/A.txt|%1/b.txt").arg(absolute))
      << JoinedTexts(outcome.messages).toStdString();

  outcome = RunBuiltinProgram(folder, "string a[];\nint n = fileglob(a, argv[1] + \"/*.txt\");\nexit(num(n) + \"|\" + a[0]);\n",
                       {dir});
  EXPECT_EQ(outcome.command, QStringLiteral("2|%1/A.txt").arg(absolute));
}

TEST(UlpFiles, ReadsTextLinesAndBytes)
{
  tProgramFolder folder;
  const QString crlf = folder.Write(QStringLiteral("crlf.txt"), "a\r\nb\r\n");
  const QString lines = folder.Write(QStringLiteral("lines.txt"), "x\r\ny\n\nlast");
  const QString bytes = folder.Write(QStringLiteral("bytes.bin"), QByteArray("\x01\x02\xff", 3));
  const tBuiltinOutcome outcome = RunBuiltinProgram(folder,
                                      "string s, l[];\nchar c[];\n"
                                      "int n = fileread(s, argv[1]);\n"
                                      "int m = fileread(l, argv[2]);\n"
                                      "int k = fileread(c, argv[3]);\n"
                                      "exit(num(n) + \"[\" + s + \"] \" + num(m) + \"[\" + l[0] + l[1] + l[2] + l[3] + \"] \" + "
                                      "num(k) + \" \" + num(c[0]) + \" \" + num(c[2]) + \" \" + num(c[3]));\n",
                                      {crlf, lines, bytes});
  EXPECT_EQ(outcome.command, QStringLiteral("4[a\nb\n] 4[xylast] 3 1 255 0")) << JoinedTexts(outcome.messages).toStdString();
}

TEST(UlpFiles, AFailedReadIsReportedOnceByFileError)
{
  tProgramFolder folder;
  const QString missing = folder.Path(QStringLiteral("missing.txt"));
  cMessageAnswers answers;
  const tBuiltinOutcome outcome = RunBuiltinProgram(folder,
                                      "string s;\nint n = fileread(s, argv[1]);\nint first = fileerror();\n"
                                      "exit(num(n) + \" \" + num(first) + \" \" + num(fileerror()));\n",
                                      {missing}, &answers);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.command, QStringLiteral("0 5 0"));
  ASSERT_EQ(outcome.messages.size(), 1);
  EXPECT_TRUE(outcome.messages[0].contains(QStringLiteral("Can't open '%1'").arg(missing)))
      << outcome.messages[0].toStdString();
}

TEST(UlpFiles, SignatureIsBase64OfHmacSha1)
{
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QStringLiteral("import hmac,hashlib,base64; print(base64.b64encode(hmac.new("
                                                     "b'key', b'abc', hashlib.sha1).digest()).decode())")});
  ASSERT_TRUE(python.waitForFinished(30000));
  const QString expected = QString::fromLatin1(python.readAllStandardOutput()).trimmed();
  ASSERT_EQ(expected.size(), 28);
  tProgramFolder folder;
  const tBuiltinOutcome outcome = RunBuiltinProgram(folder, "exit(fdlsignature(\"abc\", \"key\"));\n");
  EXPECT_EQ(outcome.command, expected);
}

TEST(UlpSystem, CommandsRunWithoutAShellAndGiveTheirExitCodes)
{
  tProgramFolder folder;
  const QString target = folder.Path(QStringLiteral("f"));
  const tBuiltinOutcome outcome =
      RunBuiltinProgram(folder,
                 "exit(num(system(\"false\")) + \" \" + num(system(\"sh -c 'exit 3'\")) + \" \" + "
                 "num(system(\"no-such-command-of-kelvo\")) + \" \" + num(system(\"echo a > \" + argv[1])));\n",
                 {target});
  EXPECT_EQ(outcome.command, QStringLiteral("1 3 -1 0")) << JoinedTexts(outcome.messages).toStdString();
  EXPECT_FALSE(QFileInfo::exists(target)) << "'>' reached echo as an argument; no shell redirected it";
}

TEST(UlpSystem, AStopRequestEndsSleep)
{
  // The user presses Stop once the program sleeps.
  struct cStoppingWindow : cBaseWindow {
    cStoppingWindow() : cBaseWindow(wkBoard, QIcon(), 0) { clock.start(); }
    bool PerformShowActivity(const QString&) override { return clock.elapsed() < 1500; }
    QElapsedTimer clock;
  } window;
  ActivityWindowScope current(&window);
  tProgramFolder folder;
  const tBuiltinOutcome outcome = RunBuiltinProgram(folder, "sleep(60);\nexit(\"slept\");\n");
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.command, QString()) << "the program was canceled before its next statement";
}

TEST(UlpVariant, TheDefaultVariantRoundTripsAndABoardWithoutSchematicEndsTheProgram)
{
  {
    TestObjects::tDrawingPair pair;
    cDrawWindow boardWindow;
    cDrawWindow schematicWindow;
    boardWindow.SetDrawing(pair.board);
    schematicWindow.SetDrawing(pair.schematic);
    boardWindow.GetUndoHandler().SetPartner(&schematicWindow.GetUndoHandler());
    schematicWindow.GetUndoHandler().SetPartner(&boardWindow.GetUndoHandler());
    for (oAny* owner : {static_cast<oAny*>(pair.board->GetBoard()), static_cast<oAny*>(pair.schematic->GetSchematic())}) {
      auto* definition = new oVariantDef(owner);
      definition->SetName(QStringLiteral("A"));
      owner->Insert(definition);
    }
    pair.schematic->SetCurrentVariant(QStringLiteral("A"), false, true, true);
    tProgramFolder folder;
    const tBuiltinOutcome outcome = RunBuiltinProgram(
        folder,
        "string before = variant();\nint ok = setvariant(\"''\");\n"
        "exit(before + \" \" + num(ok) + \" \" + variant() + \" \" + num(setvariant(\"A\")) + variant());\n",
        {}, nullptr, pair.schematic);
    EXPECT_EQ(outcome.command, QStringLiteral("A 1 '' 1A")) << JoinedTexts(outcome.messages).toStdString();
    boardWindow.SetDrawing(nullptr);
    schematicWindow.SetDrawing(nullptr);
  }
  oDrawing board;
  board.InitNewDrawing(QStringLiteral("alone"), emBoard);
  tProgramFolder folder;
  cMessageAnswers answers;
  const tBuiltinOutcome outcome =
      RunBuiltinProgram(folder, "int ok = setvariant(\"''\");\nexit(\"ran on\");\n", {}, &answers, &board);
  EXPECT_EQ(outcome.result, -2);
  EXPECT_EQ(outcome.command, QString());
  ASSERT_EQ(outcome.messages.size(), 1);
  EXPECT_TRUE(outcome.messages[0].contains(QStringLiteral("only possible\ntogether with the corresponding schematic")))
      << outcome.messages[0].toStdString();
}

TEST(UlpXml, MalformedXmlIsReportedAndOkGoesOn)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  answers.Answer(mbOk);
  const tBuiltinOutcome outcome = RunBuiltinProgram(folder, "string t = xmltext(\"<a>\\n<b></a>\", \"a/b\");\nexit(\"[\" + t + \"]\");\n",
                                      {}, &answers);
  EXPECT_EQ(outcome.command, QStringLiteral("[]"));
  ASSERT_EQ(outcome.messages.size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("XML-Error \\(2, \\d+\\): ")).match(outcome.messages[0]).hasMatch())
      << outcome.messages[0].toStdString();

  cMessageAnswers cancel;
  cancel.Answer(mbCancel);
  const tBuiltinOutcome stopped = RunBuiltinProgram(folder, "string t = xmltext(\"<a>\", \"a\");\nexit(\"ran on\");\n", {}, &cancel);
  EXPECT_EQ(stopped.result, -1);
  EXPECT_EQ(stopped.command, QString());
}

// ---------------------------------------------------------------------------------
// Web requests against a server on this machine

TEST(UlpNet, RepliesFillStringsArraysAndCharArrays)
{
  tHttpServer server([](const tHttpRequest& request) {
    if (request.path == QLatin1String("/post"))
      return HttpReply("200 OK", "Content-Type: text/plain\r\n", "got " + request.body);
    return HttpReply("200 OK", "Content-Type: text/plain; charset=utf-8\r\n", "l1\nl2\n\xc3\xa4\n");
  });
  tProgramFolder folder;
  const tBuiltinOutcome outcome = RunBuiltinProgram(folder,
                                      "string a[], s, p;\nchar c[];\n"
                                      "int n = netget(a, argv[1]);\nint m = netget(s, argv[1], 5);\n"
                                      "int k = netget(c, argv[1]);\nint q = netpost(p, argv[2], \"data\");\n"
                                      "exit(num(n) + a[0] + a[2] + \" \" + num(m) + \" \" + num(k) + \" \" + num(q) + p + "
                                      "\"[\" + neterror() + \"]\");\n",
                                      {server.Url(QStringLiteral("/lines")), server.Url(QStringLiteral("/post"))});
  EXPECT_EQ(outcome.command, QString::fromUtf8("3l1\xc3\xa4 8 9 8got data[]")) << JoinedTexts(outcome.messages).toStdString();
  EXPECT_EQ(server.LastBody(), QByteArray("data"));
}

TEST(UlpNet, FailuresGiveMinusOneAndTheErrorText)
{
  tHttpServer silent([](const tHttpRequest&) { return QByteArray(); });
  tProgramFolder folder;
  const QString unreachable = QStringLiteral("http://127.0.0.1:%1/x").arg(UnusedLocalPort());
  const tBuiltinOutcome outcome = RunBuiltinProgram(folder,
                                      "string s, e1, e2;\nint a = netget(s, argv[1], 1);\ne1 = neterror();\n"
                                      "int b = netget(s, argv[2]);\ne2 = neterror();\n"
                                      "exit(num(a) + \" \" + num(b) + \"|\" + e1 + \"|\" + e2);\n",
                                      {silent.Url(QStringLiteral("/x")), unreachable});
  const QStringList parts = outcome.command.split(QLatin1Char('|'));
  ASSERT_EQ(parts.size(), 3) << outcome.command.toStdString();
  EXPECT_EQ(parts[0], QStringLiteral("-1 -1"));
  EXPECT_FALSE(parts[1].isEmpty()) << "the timeout has its text";
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^ \\d+ \\S")).match(parts[2]).hasMatch()) << parts[2].toStdString();
}

TEST(UlpNet, OneRedirectionIsFollowedAndASecondIsNot)
{
  tHttpServer server([](const tHttpRequest& request) {
    const QString& path = request.path;
    if (path == QLatin1String("/one"))
      return HttpReply("302 Found", "Location: /end\r\n", "");
    if (path == QLatin1String("/two"))
      return HttpReply("302 Found", "Location: /one\r\n", "");
    return HttpReply("200 OK", "Content-Type: text/plain\r\n", "ok");
  });
  tProgramFolder folder;
  const tBuiltinOutcome outcome = RunBuiltinProgram(folder, "string s, t;\nexit(num(netget(s, argv[1])) + s + \" \" + num(netget(t, argv[2])));\n",
                                      {server.Url(QStringLiteral("/one")), server.Url(QStringLiteral("/two"))});
  // The second redirection ends the request with the redirecting reply's own body.
  EXPECT_EQ(outcome.command, QStringLiteral("2ok 0"));
  EXPECT_EQ(server.Requests(QStringLiteral("/end")), 1) << "never reached from /two";
}

// An expired certificate is put to the user once per URL; an accepted one is taken
// without a question for that URL for the rest of the run. A refused one fails with
// its code and description. TLS is never redirected to plain http.
TEST(UlpNet, AnExpiredCertificateIsAskedOncePerUrlAndHttpsIsNeverRedirectedToPlainHttp)
{
  tProgramFolder folder;
  QTemporaryDir certificates;
  const tExpiredCertificate expired = MakeExpiredCertificate(certificates.path());
  ASSERT_TRUE(expired.error.isEmpty()) << expired.error.toStdString();
  cTrustedCertificate trust(expired.authority);

  tHttpServer plain([](const tHttpRequest&) { return HttpReply("200 OK", "", "clear"); });
  const QString target = plain.Url(QStringLiteral("/secret"));
  tHttpsServer secure([target](const tHttpRequest&) {
    return HttpReply("302 Found", "Location: " + target.toLatin1() + "\r\n", "");
  }, expired.certificate, expired.key);
  const char* const program = "string s;\nint n = netpost(s, argv[1], \"password=1\");\nexit(num(n) + neterror());\n";

  cMessageAnswers answers;
  answers.Answer(mbOk);
  const tBuiltinOutcome outcome = RunBuiltinProgram(folder, program, {secure.Url(QStringLiteral("/start"))}, &answers);
  EXPECT_EQ(secure.Requests(), 1) << "the question was answered OK and the request went on";
  EXPECT_TRUE(outcome.command.startsWith(QStringLiteral("-1 "))) << outcome.command.toStdString();
  EXPECT_EQ(plain.Requests(), 0) << "nothing was sent in the clear";
  ASSERT_EQ(outcome.messages.size(), 1);
  EXPECT_TRUE(outcome.messages[0].startsWith(QStringLiteral("An SSL error occurred: "))) << outcome.messages[0].toStdString();
  EXPECT_TRUE(outcome.messages[0].endsWith(QStringLiteral("Continue anyway?"))) << outcome.messages[0].toStdString();

  cMessageAnswers refusing;
  refusing.Answer(mbCancel);
  const tBuiltinOutcome refused = RunBuiltinProgram(folder, program, {secure.Url(QStringLiteral("/again"))}, &refusing);
  EXPECT_EQ(refused.messages.size(), 1) << "another URL is asked anew";
  EXPECT_EQ(secure.Requests(), 1) << "after Cancel the request was not sent";
  EXPECT_TRUE(refused.command.startsWith(QStringLiteral("-1 "))) << refused.command.toStdString();
  EXPECT_TRUE(refused.command.contains(QStringLiteral("\nSSL error(s):\n   1006 "))) << refused.command.toStdString();
  EXPECT_TRUE(refused.command.contains(QStringLiteral("Kelvo Test"))) << "the issuer is named";

  cMessageAnswers none;
  const tBuiltinOutcome again = RunBuiltinProgram(folder, program, {secure.Url(QStringLiteral("/start"))}, &none);
  EXPECT_TRUE(again.messages.isEmpty()) << "the accepted URL is not asked again";
  EXPECT_EQ(secure.Requests(), 2);
  EXPECT_EQ(plain.Requests(), 0);
}

TEST(UlpNet, APasswordInTheUrlIsNeverShown)
{
  const QString url = QStringLiteral("http://user:s3cr3t@127.0.0.1:%1/x").arg(UnusedLocalPort());
  {
    cNetworkAccessManager request(nullptr, url, QString(), 5, QString());
    EXPECT_FALSE(request.GetProgressLabel().contains(QStringLiteral("s3cr3t")));
    EXPECT_TRUE(request.GetProgressLabel().contains(QStringLiteral("127.0.0.1")));
    while (!request.IsFinished())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  tProgramFolder folder;
  const tBuiltinOutcome outcome = RunBuiltinProgram(folder, "string s;\nnetget(s, argv[1]);\nexit(neterror());\n", {url});
  EXPECT_FALSE(outcome.command.isEmpty());
  EXPECT_FALSE(outcome.command.contains(QStringLiteral("s3cr3t"))) << outcome.command.toStdString();
  EXPECT_FALSE(JoinedTexts(outcome.messages).contains(QStringLiteral("s3cr3t")));
}
