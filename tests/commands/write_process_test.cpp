// The built program edits and saves a design without anybody at it: the command of
// -C runs in the editor window of the file, and only its QUIT, or a file that does
// not load, ends the run (the window-closing test switch is taken out of the
// environment, so a run that never quits fails on the time limit).
#include "file_contents.h"
#include "model/drawfile.h"
#include "model/parsexml.h"
#include "model/o_drawin.h"
#include "filelocation.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include <unistd.h>

namespace WriteProcessTest {

const char* const Fixtures[] = {"design.brd", "design.sch", "design.lbr"};

QString FixturePath(const QString& name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + name;
}

// The lines where two texts differ, for a readable failure; empty when they are equal.
std::string DifferingLines(const QString& actual, const QString& expected)
{
  const QStringList a = actual.split(QLatin1Char('\n')), b = expected.split(QLatin1Char('\n'));
  std::string report;
  for (int i = 0; i < std::max(a.size(), b.size()); ++i)
    if (a.value(i) != b.value(i))
      report += "line " + std::to_string(i + 1) + ": " + a.value(i).toStdString() + "\n  expected: " +
                b.value(i).toStdString() + "\n";
  return report;
}

// An ordinary user can pass neither through the test run's private temporary folder nor,
// perhaps, into the build folder (a checkout in an administrator's home folder): where a
// test runs the program without privileges, its folders lie below the system's own
// temporary folder, and so does a copy of the program's folder.
QString RunFolderTemplate()
{
  return (geteuid() == 0 ? QStringLiteral("/tmp") : QDir::tempPath()) + QStringLiteral("/kelvo-headless-XXXXXX");
}

bool CopyFolder(const QString& from, const QString& to)
{
  if (!QDir().mkpath(to))
    return false;
  const QDir source(from);
  for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString target = to + QLatin1Char('/') + entry.fileName();
    if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
      return false;
  }
  return true;
}

class EditHeadless : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(work.isValid() && home.isValid()); }

  // A copy of the fixture in the test's folder.
  QString Copy(const QString& fixture, const QString& folder = QString())
  {
    const QString target = (folder.isEmpty() ? work.path() : folder) + QLatin1Char('/') + fixture;
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(FixturePath(fixture), target));
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
  }
  // With withoutPrivileges an administrator runs the program as an ordinary user, for
  // whom file permissions count.
  cProcessResult Run(const QString& command, const QString& file, bool withoutPrivileges = false)
  {
    const cProcessOptions options = commands_test::HeadlessRunOptions(home.path());
    const QStringList arguments = {QStringLiteral("-C"), command, file};
    cProcessResult run;
    if (withoutPrivileges && geteuid() == 0) {
      cProcessOptions unprivileged = options;
      // The run's home folders are made here, open to the ordinary user: the program
      // keeps its settings and library lists there.
      QStringList folders = {home.path(), work.path()};
      for (const char* sub : {"config", "data", "cache", "tmp"})
        folders << home.filePath(QString::fromLatin1(sub));
      for (const QString& folder : folders) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
      }
      // The test run's own runtime folder is closed to the ordinary user.
      unprivileged.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
      const QString program = work.filePath(QStringLiteral("program"));
      EXPECT_TRUE(CopyFolder(QFileInfo(KelvoBinary()).absolutePath(), program));
      unprivileged.environment.insert(QStringLiteral("LD_LIBRARY_PATH"), program);
      run = RunProcess(QStringLiteral("setpriv"),
                       QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups"),
                                   program + QLatin1Char('/') + QFileInfo(KelvoBinary()).fileName()} +
                         arguments,
                       unprivileged);
    } else {
      run = RunKelvo(arguments, options);
    }
    return commands_test::ExpectRunEnded(run);
  }

  QTemporaryDir work{RunFolderTemplate()};
  QTemporaryDir home{RunFolderTemplate()};
};

} // namespace WriteProcessTest

using namespace WriteProcessTest;

TEST_F(EditHeadless, UnchangedDesignsSaveByteForByte)
{
  for (const char* name : Fixtures) {
    const QString fixture = QString::fromLatin1(name);
    const QByteArray original = ReadFileBytes(FixturePath(fixture));
    const QString copy = Copy(fixture);
    const QString backup = copy.left(copy.size() - 2) + QStringLiteral("#1");

    // The drawing is unchanged and its file is there: WRITE leaves it alone.
    cProcessResult run = Run(QStringLiteral("WRITE; QUIT"), copy);
    EXPECT_EQ(run.exitCode, 0) << name << run.standardError.constData();
    EXPECT_EQ(ReadFileBytes(copy), original) << name;
    EXPECT_FALSE(QFileInfo::exists(backup)) << name;

    // Named, it is written again, the file it replaces kept as the numbered backup.
    run = Run(QStringLiteral("WRITE '%1'; QUIT").arg(copy), copy);
    EXPECT_EQ(run.exitCode, 0) << name << run.standardError.constData();
    EXPECT_EQ(ReadFileBytes(copy), original) << name;
    EXPECT_EQ(ReadFileBytes(backup), original) << name;

    // Under another name: a second file with the same bytes.
    const QString other = work.filePath(QStringLiteral("other") + fixture.mid(fixture.lastIndexOf(QLatin1Char('.'))));
    run = Run(QStringLiteral("WRITE @%1; QUIT").arg(other), copy);
    EXPECT_EQ(run.exitCode, 0) << name << run.standardError.constData();
    EXPECT_EQ(ReadFileBytes(other), original) << name;
    EXPECT_EQ(ReadFileBytes(copy), original) << name;
  }
}

TEST_F(EditHeadless, SetCommandsChangeOnlyTheirOptionsOutput)
{
  const QString copy = Copy(QStringLiteral("design.brd"));
  const cProcessResult run =
    Run(QStringLiteral("SET CONFIRM YES; SET VECTOR_FONT ON; SET USED_LAYERS 16 1; WRITE; QUIT"), copy);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QString saved = QString::fromUtf8(ReadFileBytes(copy));

  // The fixture with the font switched and the two layers named in front.
  QString expected = QString::fromUtf8(ReadFileBytes(FixturePath(QStringLiteral("design.brd"))));
  expected.replace(QLatin1String("<setting alwaysvectorfont=\"no\"/>"),
                   QLatin1String("<setting alwaysvectorfont=\"yes\"/>"));
  const QString top = QStringLiteral("<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n");
  const QString bottom =
    QStringLiteral("<layer number=\"16\" name=\"Bottom\" color=\"1\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n");
  ASSERT_TRUE(expected.contains(top + bottom));
  expected.replace(top + bottom, bottom + top);
  EXPECT_EQ(DifferingLines(saved, expected), "");

  QProcess xmllint;
  xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), copy});
  ASSERT_TRUE(xmllint.waitForFinished(30000));
  EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().constData();

  // Read back in this process as the files are (no user setting replaces their font):
  // the same board, and the layers in number order again, as reading keeps them.
  QString report;
  const auto read = [&](const QString& text) {
    cXmlReadContext reader(text);
    return std::unique_ptr<oDrawing>(ReadXmlRoot(reader, QString(), copy, cFileLocation(copy), &report));
  };
  const std::unique_ptr<oDrawing> reloaded = read(saved);
  const std::unique_ptr<oDrawing> fixture = read(QString::fromUtf8(ReadFileBytes(FixturePath(QStringLiteral("design.brd")))));
  ASSERT_TRUE(reloaded && fixture) << report.toStdString();
  EXPECT_TRUE(reloaded->GetAlwaysVectorFont());
  EXPECT_TRUE(reloaded->GetRootObject()->Equals(fixture->GetRootObject()));
  expected.replace(bottom + top, top + bottom);
  EXPECT_EQ(DifferingLines(reloaded->WriteString(), expected), "");
}

TEST_F(EditHeadless, AFailingSaveIsReportedAndLeavesTheFileAlone)
{
  const QString folder = work.filePath(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString copy = Copy(QStringLiteral("design.brd"), folder);
  const QByteArray original = ReadFileBytes(copy);
  QFile::setPermissions(copy, QFileDevice::Permissions(0x6444));
  // The save writes a temporary file beside the target, which the folder refuses.
  QFile::setPermissions(folder, QFileDevice::Permissions(0x5555));
  const cProcessResult run = Run(QStringLiteral("WRITE '%1'; QUIT").arg(copy), copy, true);
  QFile::setPermissions(folder, QFileDevice::Permissions(0x7700));
  // The file was read and only its save failed.
  EXPECT_TRUE(run.standardError.contains("Can't write '" + QDir::toNativeSeparators(copy).toUtf8() + "'"))
    << run.standardError.constData();
  EXPECT_FALSE(run.standardError.contains("Can't open")) << run.standardError.constData();
  EXPECT_FALSE(run.standardError.contains("Can't load")) << run.standardError.constData();
  EXPECT_EQ(ReadFileBytes(copy), original);
  // A failed save does not end the run; QUIT does, and the exit code says the save
  // failed.
  EXPECT_EQ(run.exitCode, 1);
}

// An output that its user may not write is named as not written, and the run fails;
// the file keeps its bytes.
TEST_F(EditHeadless, AnExportOverAReadOnlyFileFailsTheRun)
{
  const QString copy = Copy(QStringLiteral("design.brd"));
  QFile::setPermissions(copy, QFileDevice::Permissions(0x6444));
  const QString target = work.filePath(QStringLiteral("prot.txt"));
  ASSERT_TRUE(WriteFileBytes(target, "kept\n"));
  QFile::setPermissions(target, QFileDevice::Permissions(0x4444));
  const cProcessResult run = Run(QStringLiteral("EXPORT NETLIST '%1'; QUIT").arg(target), copy, true);
  const QString said = QString::fromLocal8Bit(run.standardError);
  EXPECT_TRUE(said.contains(QStringLiteral("Can't write '%1' (access denied)").arg(target))) << run.standardError.constData();
  EXPECT_TRUE(said.contains(QStringLiteral("\n%1 not written\n").arg(target))) << run.standardError.constData();
  EXPECT_EQ(run.exitCode, 1);
  QFile::setPermissions(target, QFileDevice::Permissions(0x6644));
  EXPECT_EQ(ReadFileBytes(target), QByteArray("kept\n"));
}

// A save under another name whose question nobody answers saves nothing, and the run's
// exit code says so; answered, it saves both drawings of the pair, which read back.
TEST_F(EditHeadless, ASaveUnderANewNameThatNobodyConfirmsSaysItFailed)
{
  // The demonstration project's pair: consistent, so that it saves as a pair.
  const QString project = QFileInfo(KelvoBinary()).absolutePath() + QStringLiteral("/examples/projects/examples/led-driver/");
  for (const char* name : {"led-driver.brd", "led-driver.sch"})
    ASSERT_TRUE(QFile::copy(project + QLatin1String(name), work.filePath(QLatin1String(name))));
  const QString board = work.filePath(QStringLiteral("led-driver.brd"));
  const QString copy = work.filePath(QStringLiteral("copy.brd"));
  const QString command = QStringLiteral("WRITE '%1'; QUIT").arg(copy);
  const struct {
    const char* what;
    QByteArray input;  // the answers on standard input
    int exitCode;
    bool saved;
  } cases[] = {
      {"no answer: the question of the schematic is cancelled", "", 1, false},
      {"yes: both are saved", "y\n", 0, true},
      {"the copy now exists and nobody answers the overwrite question", "y\n", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cProcessOptions options = commands_test::HeadlessRunOptions(home.path());
    options.input = c.input;
    const QByteArray before = QFileInfo::exists(copy) ? ReadFileBytes(copy) : QByteArray();
    const cProcessResult run =
        commands_test::ExpectRunEnded(RunKelvo({QStringLiteral("-C"), command, board}, options));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError.constData();
    EXPECT_EQ(QFileInfo::exists(copy), c.saved);
    if (!before.isEmpty()) {
      EXPECT_EQ(ReadFileBytes(copy), before) << "nothing replaced it";
    }
  }
  for (const char* name : {"copy.brd", "copy.sch"}) {
    QString report;
    const QString path = work.filePath(QLatin1String(name));
    const std::unique_ptr<oDrawing> drawing(
        LoadDrawingFromXml(QFileInfo(path).fileName(), QString::fromUtf8(ReadFileBytes(path)), &report));
    EXPECT_NE(drawing, nullptr) << name << ": " << qPrintable(report);
  }
}

// A save onto a folder, or into a folder that does not exist, fails with the reason on
// standard error and the run's exit code says so, whether the drawing was changed or
// not; the folder and the drawing's own file stay as they were.
TEST_F(EditHeadless, ASaveOntoAFolderSaysItFailed)
{
  const struct {
    const char* what;
    const char* target;  // below the run's folder
    const char* edit;
    const char* shown;  // what the message names, below the run's folder
  } cases[] = {
    {"onto a folder, unchanged", "dir.brd", "", "dir.brd'"},
    {"onto a folder, changed", "dir.brd", "LAYER 200 x; ", "dir.brd'"},
    {"onto a folder named without its extension", "dir", "", "dir.brd'"},
    // The temporary file beside the target is what can't be made.
    {"into a missing folder", "missing/x.brd", "", "missing/x."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString copy = Copy(QStringLiteral("design.brd"));
    const QByteArray original = ReadFileBytes(copy);
    const QString folder = work.filePath(QStringLiteral("dir.brd"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = work.filePath(QString::fromLatin1(c.target));
    const cProcessResult run = Run(QStringLiteral("%1WRITE '%2'; QUIT").arg(QLatin1String(c.edit), target), copy);
    const QString shown = QDir::toNativeSeparators(work.filePath(QString::fromLatin1(c.shown)));
    EXPECT_TRUE(QString::fromLocal8Bit(run.standardError).contains(QStringLiteral("Can't open '") + shown))
      << run.standardError.constData();
    EXPECT_FALSE(run.standardError.contains("rejected")) << "no dialog: " << run.standardError.constData();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(ReadFileBytes(copy), original);
  }
}

namespace WriteProcessTest {

// The report that loading the text gives in this process, as the run must show it.
QString LoadReport(const QString& path, const QByteArray& bytes)
{
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(path, QString::fromUtf8(bytes), &report));
  return report;
}

} // namespace WriteProcessTest

// Nobody can see the report window of a run without a display, nor open another file
// in its place: the run shows why on standard error and ends, the command never run.
TEST_F(EditHeadless, AFileThatDoesNotLoadEndsTheRunWithItsReason)
{
  const QByteArray board = ReadFileBytes(FixturePath(QStringLiteral("design.brd")));
  const int cut = board.indexOf("<signal name=\"N$1\">") + 10;
  const struct {
    const char* name;
    QByteArray bytes;
    const char* reason;
    bool xmlReport;
  } cases[] = {
    {"truncated.brd", board.left(cut), "Premature end of document.", true},
    {"foreign.brd", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<drawing/>\n", "This is not an KELVO file.", true},
    {"board.sch", board, "contains Board data, which doesn't match the filename extension!", false},
    {"old.brd", ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/legacy.sch")),
     "Error reading file", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    const QString path = folder.filePath(QLatin1String(c.name));
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    const cProcessResult run = Run(QStringLiteral("WRITE @%1; QUIT").arg(folder.filePath(QStringLiteral("out.brd"))), path);
    const QString errors = QString::fromLocal8Bit(run.standardError);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
    EXPECT_TRUE(errors.contains(QLatin1String(c.reason))) << run.standardError.constData();
    if (c.xmlReport) {
      const QString report = LoadReport(path, c.bytes);
      EXPECT_TRUE(report.contains(QLatin1String(c.reason))) << report.toStdString();
      EXPECT_TRUE(errors.contains(QLatin1Char('\n') + report + QLatin1Char('\n'))) << report.toStdString();
    }
    EXPECT_TRUE(errors.endsWith(QStringLiteral("\nCan't load %1\n").arg(path))) << run.standardError.constData();
    // The command never ran: the file is as it was and nothing was written beside it.
    EXPECT_EQ(ReadFileBytes(path), c.bytes);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(c.name)});
  }
}

// A file that opens a text window, not an editor window, has nobody to run the command
// in: the run says so and ends instead of waiting for ever, the file as it was.
TEST_F(EditHeadless, AFileThatOpensNoEditorWindowEndsTheRun)
{
  for (const char* name : {"notes.txt", "data.xml", "run.scr"}) {
    SCOPED_TRACE(name);
    const QString path = work.filePath(QLatin1String(name));
    const QByteArray bytes = "GRID MM;\n";
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    const cProcessResult run = Run(QStringLiteral("WRITE; QUIT"), path);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
    EXPECT_TRUE(QString::fromLocal8Bit(run.standardError)
                    .endsWith(QStringLiteral("\n%1 opens no editor window: the commands were not run\n").arg(path)))
        << run.standardError.constData();
    EXPECT_EQ(ReadFileBytes(path), bytes);
  }
}

TEST_F(EditHeadless, LoadWarningsGoToStandardErrorAndTheCommandRuns)
{
  QByteArray bytes = ReadFileBytes(FixturePath(QStringLiteral("design.brd")));
  bytes.replace("</settings>\n", "</settings>\n<gadget size=\"3\"/>\n");
  bytes.replace("<polygon width=\"0.254\" layer=\"16\" rank=\"2\">", "<polygon width=\"0.254\" layer=\"16\" rank=\"9\">");
  const QString path = work.filePath(QStringLiteral("warned.brd"));
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  const QString other = work.filePath(QStringLiteral("other.brd"));

  const cProcessResult run = Run(QStringLiteral("WRITE @%1; QUIT").arg(other), path);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QString errors = QString::fromLocal8Bit(run.standardError);
  const QString report = LoadReport(path, bytes);
  EXPECT_EQ(report, QStringLiteral("Loading %1 ...\n\nWarning(s):\n\nline 9: skipped unexpected tag <gadget>\nline 236: "
                                   "invalid value '9' for attribute 'rank' in tag <polygon>\n\n")
                      .arg(path));
  EXPECT_TRUE(errors.contains(QLatin1Char('\n') + report + QLatin1Char('\n'))) << run.standardError.constData();
  EXPECT_FALSE(errors.contains(QLatin1String("Can't load"))) << run.standardError.constData();
  // The command ran on what was read: the unknown element left out, the rank its default.
  EXPECT_EQ(ReadFileBytes(path), bytes);
  const QByteArray fixture = ReadFileBytes(FixturePath(QStringLiteral("design.brd")));
  EXPECT_EQ(ReadFileBytes(other),
            QByteArray(fixture).replace("layer=\"16\" rank=\"2\">", "layer=\"16\">"));
}

// With a display the report window is there to be read and the panel to open another
// file: the run waits for its user as before (here the test switch closes the windows).
TEST_F(EditHeadless, WithADisplayTheReportStaysInItsWindow)
{
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  if (xvfb.isEmpty())
    GTEST_SKIP() << "xvfb-run missing";
  const QByteArray board = ReadFileBytes(FixturePath(QStringLiteral("design.brd")));
  const QByteArray truncated = board.left(board.indexOf("<signals>"));
  const QString path = work.filePath(QStringLiteral("truncated.brd"));
  ASSERT_TRUE(WriteFileBytes(path, truncated));
  cProcessOptions options;
  options.home = home.path();
  // Over a fresh home the control panel would offer the start-up script and design
  // rules for the folders it makes, in a file dialog that nobody answers here.
  for (const char* folder : {"scripts", "design rules"})
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/Documents/KELVO/") + QLatin1String(folder)));
  options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QStringLiteral("1000"));
  const cProcessResult run =
    RunProcess(xvfb, {QStringLiteral("-a"), KelvoBinary(), QStringLiteral("-C"), QStringLiteral("WRITE; QUIT"), path}, options);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_TRUE(run.standardError.contains(QStringLiteral("visible window: Text Editor - %1.rpt\n").arg(path).toUtf8()))
    << run.standardError.constData();
  EXPECT_FALSE(run.standardError.contains("Premature end of document.")) << run.standardError.constData();
  EXPECT_FALSE(run.standardError.contains("Can't load")) << run.standardError.constData();
  EXPECT_EQ(ReadFileBytes(path), truncated);
}
