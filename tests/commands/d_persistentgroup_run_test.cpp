// The persistent group commands run by the built program with -C on a copy of the
// schematic: the file it writes equals the one the editor window writes after the same
// lines, and a refused line is reported on standard error and leaves the file as it was.
#include "file_contents.h"
#include "group_windows.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace PersistentGroupRunTest {

using namespace PersistentGroups;

cProcessResult RunLines(const QString& lines, const QString& schematic, const QTemporaryDir& home)
{
  return commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), lines, schematic}, commands_test::HeadlessRunOptions(home.path())));
}

const char* const kLines[] = {
  "NEWGROUP G1; NEWGROUP g2 0; UNGROUP G1",
  "NEWGROUP G1 0; NEWGROUP G2; EDITGROUP ADD R1 R2 TO G1; EDITGROUP ADD R2 TO G2; EDITGROUP REMOVE R1 FROM G1",
  "NEWGROUP G1 0; EDITGROUP ADD R1 R2 TO G1; NEWGROUP G2 0; EDITGROUP ADD G1 TO G2; UNGROUP G2",
  // A filter's results are the selection that the new group is made of.
  "FILTER '(ObjectType = Part) AND (Name != R3)'; NEWGROUP G1",
};

TEST(PersistentGroupRun, TheProgramWritesWhatTheEditorWritesForTheSameLines)
{
  for (const char* lines : kLines) {
    SCOPED_TRACE(lines);
    QTemporaryDir editor, run, home;
    ASSERT_TRUE(editor.isValid() && run.isValid() && home.isValid());
    QString expected;
    {
      tGroupWindow w("groups.sch", wkSchematic);
      w.Type(QLatin1String(lines) + QLatin1Char(';'));
      ASSERT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('\n')).toStdString();
      ASSERT_FALSE(w.GroupNames().isEmpty());
      const QString target = editor.filePath(QStringLiteral("groups.sch"));
      QString error;
      ASSERT_TRUE(w.drawing()->Save(target, false, false, error, false, false)) << error.toStdString();
      expected = QString::fromUtf8(ReadFileBytes(target));
    }
    const QString schematic = run.filePath(QStringLiteral("groups.sch"));
    ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(Fixture("groups.sch"))));
    const cProcessResult result = RunLines(QStringLiteral("%1; WRITE; QUIT").arg(QLatin1String(lines)), schematic, home);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(schematic)), expected) << result.standardError.constData();
  }
}

TEST(PersistentGroupRun, TheProgramReportsABadParameterAndLeavesTheFileAsItWas)
{
  struct tCase {
    const char* line;
    const char* message;
  } const cases[] = {
    {"NEWGROUP R1", "Name 'R1' already exists"},
    {"NEWGROUP 'A B'", "Invalid or reserved character ' ' in group name: 'A B'"},
    {"UNGROUP R2", "Object is not a group!"},
    {"FILTER RUN G NOSUCH", "not found, operation cancelled."},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.line);
    QTemporaryDir run, home;
    ASSERT_TRUE(run.isValid() && home.isValid());
    const QString schematic = run.filePath(QStringLiteral("groups.sch"));
    ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(Fixture("groups.sch"))));
    // The file in the form the program writes it.
    RunLines(QStringLiteral("WRITE; QUIT"), schematic, home);
    const QByteArray written = ReadFileBytes(schematic);
    const cProcessResult result = RunLines(QStringLiteral("%1; WRITE; QUIT").arg(QLatin1String(c.line)), schematic, home);
    // The refused command fails the run, which goes on to its QUIT.
    EXPECT_EQ(result.exitCode, 1) << result.standardError.constData();
    EXPECT_TRUE(result.standardError.contains(c.message)) << result.standardError.constData();
    EXPECT_TRUE(result.standardError.contains(" command failed\n")) << result.standardError.constData();
    EXPECT_EQ(ReadFileBytes(schematic), written);
  }
}

} // namespace PersistentGroupRunTest
