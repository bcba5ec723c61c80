// The built program opens, switches, saves and closes drawings without anybody at it:
// the command of -C runs in the window of the file it names and goes on in the windows
// it opens, and only its QUIT ends the run.
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace FileProcessTest {

class FileCommandsHeadless : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(work.isValid() && home.isValid());
    const QString data = QStringLiteral(KELVO_TEST_DATA_DIR);
    for (const auto& [source, target] : {std::pair{"/model/data/design.brd", "design.brd"},
                                        std::pair{"/model/data/design.sch", "design.sch"},
                                        std::pair{"/checks/data/consist-base.brd", "pair.brd"},
                                        std::pair{"/checks/data/consist-base.sch", "pair.sch"}})
      ASSERT_TRUE(WriteFileBytes(Path(target), ReadFileBytes(data + QLatin1String(source))));
  }
  QString Path(const char* name) const { return QDir::cleanPath(work.filePath(QLatin1String(name))); }
  cProcessResult Run(const QString& command, const char* file)
  {
    const cProcessResult run = RunKelvo({QStringLiteral("-C"), command, Path(file)},
                                        commands_test::HeadlessRunOptions(home.path()));
    return commands_test::ExpectRunEnded(run);
  }

  QTemporaryDir work;
  QTemporaryDir home;
};

} // namespace FileProcessTest

using FileProcessTest::FileCommandsHeadless;

TEST_F(FileCommandsHeadless, AVersion7CopyIsWellFormed)
{
  const cProcessResult run = Run(QStringLiteral("WRITE 7 %1; QUIT").arg(Path("old.brd")), "design.brd");
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_EQ(XmlLintErrors(Path("old.brd")), QString());
  EXPECT_TRUE(ReadFileBytes(Path("old.brd")).contains("<kelvo version=\"7.7.0\">"));
  EXPECT_EQ(ReadFileBytes(Path("design.brd")),
            ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
}

TEST_F(FileCommandsHeadless, TheRestOfTheLineGoesOnInTheWindowEditOpened)
{
  const QByteArray board = ReadFileBytes(Path("design.brd"));
  // The layer display is no change that WRITE would save by itself: the schematic is
  // saved under a name.
  const cProcessResult run =
    Run(QStringLiteral("EDIT .sch; DISPLAY NONE 91; WRITE @%1; QUIT").arg(Path("shown.sch")), "design.brd");
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QByteArray schematic = ReadFileBytes(Path("shown.sch"));
  EXPECT_TRUE(schematic.contains("<layer number=\"91\" name=\"Nets\" color=\"2\" fill=\"1\" visible=\"yes\""));
  EXPECT_TRUE(schematic.contains("<layer number=\"94\" name=\"Symbols\" color=\"4\" fill=\"1\" visible=\"no\""));
  EXPECT_EQ(XmlLintErrors(Path("shown.sch")), QString());
  EXPECT_EQ(ReadFileBytes(Path("design.brd")), board);
}

TEST_F(FileCommandsHeadless, SavingAsRenamesBothHalvesOfThePair)
{
  const cProcessResult run = Run(QStringLiteral("EDIT .sch; EDIT .brd; WRITE @%1; QUIT").arg(Path("b2.brd")), "pair.brd");
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_TRUE(QFileInfo::exists(Path("b2.brd")));
  EXPECT_TRUE(QFileInfo::exists(Path("b2.sch")));
  EXPECT_EQ(XmlLintErrors(Path("b2.sch")), QString());
}

// b.brd and B.sch pair up, their names compared without letter case. A plain WRITE
// saves each half into its own file; WRITE under a new name gives the partner that
// name too.
TEST_F(FileCommandsHeadless, APairWhoseNamesDifferInCaseIsSavedIntoItsOwnFiles)
{
  const struct {
    const char* commands;
    // The files of the folder after the run.
    QStringList files;
    // The files that hold the new name, which annotation gave both halves.
    QStringList changed;
  } cases[] = {
      {"EDIT b.brd; NAME R1 R9; WRITE; EDIT B.sch; WRITE; QUIT", {"B.s#1", "B.sch", "b.b#1", "b.brd"},
       {"B.sch", "b.brd"}},
      {"EDIT b.brd; NAME R1 R9; WRITE @c.brd; QUIT", {"B.sch", "b.brd", "c.brd", "c.sch"}, {"c.brd", "c.sch"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    QTemporaryDir pair;
    ASSERT_TRUE(pair.isValid());
    const QString data = QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base");
    const QByteArray board = ReadFileBytes(data + QLatin1String(".brd"));
    const QByteArray schematic = ReadFileBytes(data + QLatin1String(".sch"));
    ASSERT_TRUE(WriteFileBytes(pair.filePath(QStringLiteral("b.brd")), board));
    ASSERT_TRUE(WriteFileBytes(pair.filePath(QStringLiteral("B.sch")), schematic));
    cProcessOptions options = commands_test::HeadlessRunOptions(home.path());
    options.workingDirectory = pair.path();
    const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
      {QStringLiteral("-C"), QString::fromLatin1(c.commands), pair.filePath(QStringLiteral("B.sch"))}, options));
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(QDir(pair.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.files);
    for (const QString& name : {QStringLiteral("b.brd"), QStringLiteral("B.sch"), QStringLiteral("c.brd"),
                                QStringLiteral("c.sch")}) {
      const QString path = pair.filePath(name);
      if (!QFileInfo::exists(path))
        continue;
      const QString written = QString::fromUtf8(ReadFileBytes(path));
      EXPECT_EQ(written.contains(QLatin1String("name=\"R9\"")), c.changed.contains(name)) << name.toStdString();
      EXPECT_EQ(XmlLintErrors(path), QString()) << name.toStdString();
    }
  }
}

// WRITE through a symbolic link saves into the file the link leads to, keeps its
// backup beside that file, and leaves the link a link.
TEST_F(FileCommandsHeadless, WritingThroughALinkSavesTheFileItLeadsTo)
{
  ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("real")));
  const QByteArray before = ReadFileBytes(Path("design.brd"));
  ASSERT_TRUE(WriteFileBytes(Path("real/r.brd"), before));
  ASSERT_TRUE(QFile::link(QStringLiteral("real/r.brd"), Path("l.brd")));
  const cProcessResult run = Run(QStringLiteral("LAYER 200 a; WRITE; QUIT"), "l.brd");
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_TRUE(QFileInfo(Path("l.brd")).isSymLink());
  const QByteArray saved = ReadFileBytes(Path("real/r.brd"));
  EXPECT_TRUE(saved.contains("<layer number=\"200\" name=\"a\"")) << saved.left(2000).constData();
  EXPECT_EQ(ReadFileBytes(Path("l.brd")), saved);
  EXPECT_EQ(ReadFileBytes(Path("real/r.b#1")), before);
  EXPECT_FALSE(QFileInfo::exists(Path("l.b#1")) || QFileInfo(Path("l.b#1")).isSymLink());
  EXPECT_EQ(XmlLintErrors(Path("real/r.brd")), QString());
}

// A design block of the consistency check's pair with a description and an attribute
// of its own, opened in the editors: WRITE with a name writes the block (description and
// attributes kept), WRITE alone writes it into its own file, and the close question
// names the block's file.
TEST_F(FileCommandsHeadless, AnOpenDesignBlockIsSavedAsTheBlock)
{
  const auto drawingOf = [this](const char* name) {
    const QByteArray text = ReadFileBytes(Path(name));
    const int from = text.indexOf("<drawing>");
    return text.mid(from, text.indexOf("</drawing>") + 11 - from);
  };
  const QByteArray block = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                           "<kelvo version=\"9.6.2\">\n<designblock>\n<description>Block &amp; desc</description>\n"
                           "<attributes>\n<attribute name=\"AUTHOR\" value=\"me\"/>\n</attributes>\n<drawings>\n" +
                           drawingOf("pair.sch") + drawingOf("pair.brd") + "</drawings>\n</designblock>\n</kelvo>\n";
  const struct {
    const char* what;
    const char* commands;
    const char* written;  // the file the block is to be found in
    bool changed;         // whether the block's own file changed
    const char* question;  // null: no question about unsaved changes
  } cases[] = {
      {"written under a name", "WRITE '@OUT@'; QUIT", "out.dbl", false, nullptr},
      {"written into its own file", "WIRE (0 0) (10 10); WRITE; QUIT", "blk.dbl", true, nullptr},
      {"closed with a change", "WIRE (0 0) (10 10); QUIT", "blk.dbl", false, "blk.dbl not saved!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(Path("blk.dbl"), block));
    QFile::remove(Path("out.dbl"));
    const cProcessResult run = Run(QString::fromLatin1(c.commands).replace(QStringLiteral("@OUT@"), Path("out.dbl")), "blk.dbl");
    const QByteArray written = ReadFileBytes(Path(c.written));
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(written.contains("<description>Block &amp; desc</description>"));
    EXPECT_TRUE(written.contains("<attribute name=\"AUTHOR\" value=\"me\"/>"));
    // The block's own file is written only when the block is saved there.
    EXPECT_EQ(ReadFileBytes(Path("blk.dbl")) != block, c.changed);
    EXPECT_FALSE(run.standardError.contains(".dbl.sch not saved")) << run.standardError.constData();
    if (c.question) {
      EXPECT_TRUE(run.standardError.contains(c.question)) << run.standardError.constData();
    } else {
      EXPECT_FALSE(run.standardError.contains("not saved")) << run.standardError.constData();
      EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    }
  }
}

// Boxes and menus that nobody can answer in a run without windows: each says its text
// once on the console and takes its escape answer, and the run ends by itself well
// within ten seconds.
TEST_F(FileCommandsHeadless, WhatNobodyCanAnswerTakesItsEscapeAnswer)
{
  ASSERT_TRUE(WriteFileBytes(Path("mb.ulp"), "int r = dlgMessageBox(\"hello\", \"+Yes\", \"-No\");\n"));
  ASSERT_TRUE(WriteFileBytes(Path("dlg.ulp"), "int r = dlgDialog(\"Asking\") { dlgPushButton(\"+OK\") dlgAccept(); };\n"));
  ASSERT_TRUE(WriteFileBytes(Path("bus.sch"), R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="92" name="Busses" color="1" fill="1" visible="yes" active="yes"/>
</layers>
<schematic>
<sheets>
<sheet>
<busses>
<bus name="DATA:D[0..7],CLK">
<segment>
<wire x1="0" y1="30" x2="60" y2="30" width="0.762" layer="92"/>
</segment>
</bus>
</busses>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)"));
  const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
  const QByteArray foreign = "bob\nfarhost\n01.01.2026 10:00.00\n";
  const QByteArray own = (user + QLatin1Char('\n') + QSysInfo::machineHostName() + "\n01.01.2026 10:00.00\n").toUtf8();
  const struct {
    const char* what;
    const char* file;
    QString commands;
    QByteArray lock;  // the lock file of the board; empty: none
    const char* locking;  // Option.FileLocking in the user settings; null: not given
    const char* said;   // the text said once on the console
  } cases[] = {
      {"a board locked by another user", "design.brd", QStringLiteral("LAYER 200 a; WRITE; QUIT"), foreign, nullptr,
       "File locking"},
      {"the same with locking on", "design.brd", QStringLiteral("LAYER 200 a; WRITE; QUIT"), foreign, "1",
       "File locking"},
      {"a lock left by a crash of one's own", "design.brd", QStringLiteral("LAYER 200 a; WRITE; QUIT"), own, "1",
       "File locking"},
      {"a message box of a user program", "design.brd", QStringLiteral("RUN '%1'; QUIT").arg(Path("mb.ulp")), {}, nullptr,
       "hello"},
      {"a dialog of a user program", "design.brd", QStringLiteral("RUN '%1'; QUIT").arg(Path("dlg.ulp")), {}, nullptr,
       "Dialog 'Kelvo: Asking' rejected: no window can be shown."},
      {"the bus member menu of NET", "bus.sch", QStringLiteral("SET CONFIRM YES; NET (45 -10) (45 30); QUIT"), {},
       nullptr, "Menu 'DATA:D[0..7],CLK' rejected: no window can be shown."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString lock = Path(".design.brd.lck");
    QFile::remove(lock);
    if (!c.lock.isEmpty()) {
      ASSERT_TRUE(WriteFileBytes(lock, c.lock));
    }
    QStringList arguments;
    if (c.locking) {
      ASSERT_TRUE(WriteFileBytes(Path("user.rc"), QByteArray("Option.FileLocking = \"") + c.locking + "\"\n"));
      arguments << QStringLiteral("-U") << Path("user.rc");
    }
    cProcessOptions options = commands_test::HeadlessRunOptions(home.path());
    options.timeoutMs = 10000;
    const cProcessResult run = commands_test::ExpectRunEnded(
      RunKelvo(arguments << QStringLiteral("-C") << c.commands << Path(c.file), options));
    const QByteArray said = run.standardOutput + run.standardError;
    EXPECT_EQ(said.count(c.said), 1) << said.constData();
  }
}

// A -C command runs in the first editor window. With no drawing named on the command
// line nobody but a user at the panel could open one: the run says so and ends by
// itself, the command not run and nothing written.
TEST_F(FileCommandsHeadless, ACommandWithoutADrawingEndsTheRun)
{
  const struct {
    const char* what;
    QStringList arguments;
  } cases[] = {
      {"QUIT without prompts", {QStringLiteral("-N"), QStringLiteral("-C"), QStringLiteral("QUIT")}},
      {"an edit and a save", {QStringLiteral("-C"), QStringLiteral("LAYER 200 a; WRITE @x.brd; QUIT")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    cProcessOptions options = commands_test::HeadlessRunOptions(home.path());
    options.timeoutMs = 10000;
    options.workingDirectory = folder.path();
    const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(c.arguments, options));
    EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
    const QByteArray said = run.standardOutput + run.standardError;
    EXPECT_EQ(said.count("No drawing is open to run the command in"), 1) << said.constData();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  }
}
