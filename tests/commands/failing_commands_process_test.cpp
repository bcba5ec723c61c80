// A run of -C commands without anybody at it ends with exit code 1 when one of its
// commands failed, and says which one: an output it could not write, a script or a
// user program that is not there, a point out of range, a command nobody knows. A run
// whose commands all did their work ends with 0 and says nothing of the kind.
#include "run_folder.h"

#include "file_contents.h"
#include "texttools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

namespace failing_commands_test {

using commands_test::tRunFolder;

// The folder of the runs.
QString FolderOf(const tRunFolder& folder)
{
  return QFileInfo(folder.Path(QStringLiteral("x"))).absolutePath();
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> Contents(const tRunFolder& folder)
{
  QMap<QString, QByteArray> files;
  const QDir dir(FolderOf(folder));
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
    files[name] = ReadFileBytes(dir.filePath(name));
  return files;
}

std::string Describe(const cProcessResult& run)
{
  return "exit " + std::to_string(run.exitCode) + "\n" + run.standardOutput.toStdString() +
         run.standardError.toStdString();
}

} // namespace failing_commands_test

using namespace failing_commands_test;

// An output that cannot be written, be it into a folder that is not there, onto a
// folder, or by a name no print file may have, is named as not written, the command
// as failed, and nothing is written anywhere.
TEST(FailingCommands, AnOutputThatCannotBeWrittenFailsTheRun)
{
  const struct {
    const char* design;
    const char* command;  // %1: the quoted absolute name
    const char* name;     // below the folder
    const char* said;     // the reason, with %1 the name
    const char* failed;
  } cases[] = {
      {"design.brd", "EXPORT NETLIST %1", "nofolder/x.txt", "Can't open '%1'", "EXPORT"},
      {"design.brd", "EXPORT PARTLIST %1", "nofolder/x.txt", "Can't open '%1'", "EXPORT"},
      {"design.brd", "EXPORT PINLIST %1", "nofolder/x.txt", "Can't open '%1'", "EXPORT"},
      {"design.lbr", "EXPORT SCRIPT %1", "nofolder/x.scr", "Can't open '%1'", "EXPORT"},
      {"design.lbr", "EXPORT DIRECTORY %1", "nofolder/x.txt", "Can't open '%1'", "EXPORT"},
      {"design.brd", "EXPORT IMAGE %1 50", "nofolder/x.png", "Cannot open device for writing", "EXPORT"},
      // A folder, which no user may write over, whose name would open a file dialog.
      {"design.brd", "EXPORT NETLIST %1", "folder.txt", "", "EXPORT"},
      {"design.brd", "EXPORT IMAGE %1 50", "folder.png", "", "EXPORT"},
      {"design.brd", "PRINT FILE %1", "y.brd", "Invalid suffix for output filename: %1", "PRINT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromLatin1(c.command).arg(QLatin1String(c.name)).toStdString());
    tRunFolder folder;
    folder.Copy(QStringLiteral("model/data/") + QLatin1String(c.design));
    ASSERT_TRUE(QDir(FolderOf(folder)).mkpath(QStringLiteral("folder.txt")));
    ASSERT_TRUE(QDir(FolderOf(folder)).mkpath(QStringLiteral("folder.png")));
    const QMap<QString, QByteArray> before = Contents(folder);
    const QString name = QDir::toNativeSeparators(folder.Path(QLatin1String(c.name)));
    const cProcessResult run =
        folder.Run(QString::fromLatin1(c.command).arg(QuoteForScript(name)) + QStringLiteral("; QUIT"),
                   QLatin1String(c.design));
    const QString said = folder.Output();
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    if (*c.said)
      EXPECT_TRUE(said.contains(QString::fromLatin1(c.said).replace(QStringLiteral("%1"), name))) << Describe(run);
    EXPECT_TRUE(said.contains(QStringLiteral("\n%1 not written\n").arg(name))) << Describe(run);
    EXPECT_TRUE(said.contains(QStringLiteral("\nThe %1 command failed\n").arg(QLatin1String(c.failed))))
        << Describe(run);
    EXPECT_EQ(Contents(folder), before);
    EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("nofolder"))));
    EXPECT_EQ(QDir(folder.Path(QStringLiteral("folder.txt"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
  }
}

// Each command that fails fails the run, at the top of the line and in a script, and
// the run names it; the commands before and after it still run.
TEST(FailingCommands, EveryCommandThatFailsFailsTheRun)
{
  const struct {
    const char* commands;
    const char* said;    // the reason
    const char* failed;  // the command named as failed; empty when the reason names it
  } cases[] = {
      {"SCRIPT 'nothere.scr'", "nothere.scr", "SCRIPT"},
      {"RUN 'nothere.ulp'", "nothere.ulp", "RUN"},
      {"GRID MM; WIRE 0.3 (5000 0) (0 0)", "Coordinates (5000 0) are out of range!", "WIRE"},
      {"GRID MM; SCRIPT '%1/far.scr'", "far.scr, Line 2:\n\nCoordinates (5000 0) are out of range!", "WIRE"},
      {"GRID MM; NOSUCHCOMMAND 1", "Unknown command: NOSUCHCOMMAND", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    tRunFolder folder;
    folder.Copy(QStringLiteral("model/data/design.brd"));
    ASSERT_TRUE(folder.Write(QStringLiteral("far.scr"), "GRID MM;\nWIRE 0.3 (5000 0) (0 0);\n"));
    const QString list = QDir::toNativeSeparators(folder.Path(QStringLiteral("after.txt")));
    const cProcessResult run =
        folder.Run(QString::fromLatin1(c.commands).replace(QStringLiteral("%1"), FolderOf(folder)) +
                       QStringLiteral("; EXPORT PARTLIST %1; QUIT").arg(QuoteForScript(list)),
                   QStringLiteral("design.brd"));
    const QString said = folder.Output();
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_TRUE(said.contains(QLatin1String(c.said))) << Describe(run);
    if (*c.failed)
      EXPECT_TRUE(said.contains(QStringLiteral("\nThe %1 command failed\n").arg(QLatin1String(c.failed))))
          << Describe(run);
    else
      EXPECT_FALSE(said.contains(QStringLiteral(" command failed"))) << Describe(run);
    // The commands after it ran.
    EXPECT_TRUE(ReadFileBytes(list).startsWith("Partlist\n")) << Describe(run);
  }
  // The same commands that do their work end the run with 0.
  tRunFolder folder;
  folder.Copy(QStringLiteral("model/data/design.brd"));
  ASSERT_TRUE(folder.Write(QStringLiteral("near.scr"), "GRID MM;\nWINDOW (10 10);\n"));
  const QString list = QDir::toNativeSeparators(folder.Path(QStringLiteral("after.txt")));
  const cProcessResult run =
      folder.Run(QStringLiteral("GRID MM; SCRIPT %1; EXPORT PARTLIST %2; QUIT")
                     .arg(QuoteForScript(folder.Path(QStringLiteral("near.scr"))), QuoteForScript(list)),
                 QStringLiteral("design.brd"));
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_FALSE(folder.Output().contains(QStringLiteral("failed"))) << Describe(run);
  EXPECT_TRUE(ReadFileBytes(list).startsWith("Partlist\n")) << Describe(run);
}

// A script that is being read is kept as the job file of a CAM run is: no EXPORT may
// write over it, be it the script that runs the EXPORT or one it runs in. The failed
// command stops the scripts, which never read a text that was not theirs.
TEST(FailingCommands, NoExportWritesOverAScriptBeingRead)
{
  const struct {
    const char* design;
    const char* command;  // %1: the quoted outer script
    const char* output;
    bool nested;          // run by a script that the outer one runs
  } cases[] = {
      {"design.lbr", "EXPORT SCRIPT %1", "Script", false},
      {"design.lbr", "EXPORT SCRIPT %1", "Script", true},
      {"design.sch", "EXPORT NETSCRIPT %1", "NetScript", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1%2").arg(QLatin1String(c.command), c.nested ? " nested" : "").toStdString());
    tRunFolder folder;
    folder.Copy(QStringLiteral("model/data/") + QLatin1String(c.design));
    const QString outer = QDir::toNativeSeparators(folder.Path(QStringLiteral("run.scr")));
    const QString inner = QDir::toNativeSeparators(folder.Path(QStringLiteral("inner.scr")));
    const QByteArray exported = QString::fromLatin1(c.command).arg(QuoteForScript(outer)).toUtf8() + ";\n";
    if (c.nested) {
      ASSERT_TRUE(folder.Write(QStringLiteral("inner.scr"), exported));
      ASSERT_TRUE(folder.Write(QStringLiteral("run.scr"), "SCRIPT " + QuoteForScript(inner).toUtf8() + ";\nGRID MM;\n"));
    } else {
      ASSERT_TRUE(folder.Write(QStringLiteral("run.scr"), exported + "GRID MM;\n"));
    }
    const QMap<QString, QByteArray> before = Contents(folder);
    const cProcessResult run =
        folder.Run(QStringLiteral("SCRIPT %1; QUIT").arg(QuoteForScript(outer)), QLatin1String(c.design));
    const QString said = folder.Output();
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_TRUE(said.contains(QStringLiteral("The output '%1' names the file '%2', which is in use and which no "
                                             "output may replace.")
                                  .arg(QLatin1String(c.output), outer)))
        << Describe(run);
    EXPECT_TRUE(said.contains(QStringLiteral("\n%1 not written\n").arg(outer))) << Describe(run);
    EXPECT_TRUE(said.contains(QStringLiteral("\nThe EXPORT command failed\n"))) << Describe(run);
    EXPECT_FALSE(said.contains(QStringLiteral("Unknown command"))) << Describe(run);
    // The scripts and the design are as they were: nothing of an exported script ran.
    EXPECT_EQ(Contents(folder), before);
  }
}
