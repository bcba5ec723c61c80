// kelvo -C runs a user program in the editor of the file it opens: the command the
// program hands back is carried out before the rest of the line.
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace RunProcessTest {

class RunProgramHeadless : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(work.isValid() && home.isValid()); }

  // The tests let WRITE save over the opened file, so they work on a copy. QFile::copy takes over
  // the permissions of the source, which may be read-only, and fails if the target exists: one
  // call per test.
  QString Copy()
  {
    const QString target = work.filePath(QStringLiteral("copy.brd"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"), target));
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
  }
  // The file is closed when the QFile goes out of scope, so the text is on disk before a run reads
  // it. EXPECT is used because ASSERT cannot return from a function with a result.
  QString Program(const QString& name, const QByteArray& text)
  {
    const QString path = work.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  cProcessResult Run(const QString& command, const QString& file)
  {
    return commands_test::ExpectRunEnded(
        RunKelvo({QStringLiteral("-C"), command, file}, commands_test::HeadlessRunOptions(home.path())));
  }

  QTemporaryDir work;
  QTemporaryDir home;
};

} // namespace RunProcessTest

using namespace RunProcessTest;

// WRITE stands after RUN in the line, so the setting is in the file only if the program's command
// ran between the two.
TEST_F(RunProgramHeadless, TheProgramsCommandIsSaved)
{
  const QString copy = Copy();
  const QString program = Program(QStringLiteral("vf.ulp"), "exit(\"SET VECTOR_FONT ON;\");\n");
  const cProcessResult run = Run(QStringLiteral("RUN '%1'; WRITE; QUIT").arg(program), copy);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QByteArray saved = ReadFileBytes(copy);
  EXPECT_TRUE(saved.contains("<setting alwaysvectorfont=\"yes\"/>")) << run.standardError.constData();
}

TEST_F(RunProgramHeadless, ASyntaxErrorIsShownOnStandardErrorAndChangesNothing)
{
  const QString copy = Copy();
  // Read before the run, since the line contains a WRITE.
  const QByteArray original = ReadFileBytes(copy);
  const QString program = Program(QStringLiteral("bad.ulp"), "int x;\nx = = 1;\nexit(\"SET VECTOR_FONT ON;\");\n");
  const cProcessResult run = Run(QStringLiteral("RUN '%1'; WRITE; QUIT").arg(program), copy);
  EXPECT_TRUE(run.standardError.contains(QDir::toNativeSeparators(program).toUtf8() + "(2)"))
      << run.standardError.constData();
  EXPECT_TRUE(run.standardError.contains("syntax error")) << run.standardError.constData();
  EXPECT_EQ(ReadFileBytes(copy), original);
}
