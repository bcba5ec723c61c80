// What a program's exit command does to the drawing it ran on, in a real kelvo process.
#include "file_contents.h"
#include "process_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ul_exit_test {

QStringList Lines(const QString& path)
{
  return QString::fromUtf8(ReadFileBytes(path)).split(QLatin1Char('\n'));
}

// Runs kelvo with the commands on a copy of the demonstration board in the folder.
void RunOnBoard(const QString& folder, const QString& commands)
{
  const QString board = folder + QStringLiteral("/demo.brd");
  ASSERT_TRUE(
      WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd"))));
  cProcessOptions options;
  // The windows stay open until the commands have run.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), commands, board}, options);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
}

TEST(UlpExitCommand, AnExitCommandThatSetsTheVectorFontChangesOnlyThatOption)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The board as kelvo writes it unchanged (an unchanged drawing is only written under
  // a name of its own), to compare with.
  const QString plain = dir.filePath(QStringLiteral("plain"));
  const QString changed = dir.filePath(QStringLiteral("changed"));
  ASSERT_TRUE(QDir().mkpath(plain) && QDir().mkpath(changed));
  RunOnBoard(plain, QStringLiteral("WRITE %1/unchanged.brd; QUIT").arg(plain));
  const QStringList before = Lines(plain + QStringLiteral("/unchanged.brd"));
  const QString program = dir.filePath(QStringLiteral("font.ulp"));
  ASSERT_TRUE(WriteFileBytes(program, "exit(\"SET VECTOR_FONT ON; WRITE;\");\n"));
  RunOnBoard(changed, QStringLiteral("RUN %1; QUIT").arg(program));
  const QStringList after = Lines(changed + QStringLiteral("/demo.brd"));

  ASSERT_GT(before.size(), 100);
  ASSERT_EQ(after.size(), before.size());
  QStringList differences;
  for (int k = 0; k < before.size(); ++k)
    if (before[k] != after[k])
      differences << before[k] + QStringLiteral(" -> ") + after[k];
  EXPECT_EQ(differences.join(QLatin1Char('\n')).toStdString(),
            "<setting alwaysvectorfont=\"no\"/> -> <setting alwaysvectorfont=\"yes\"/>");
}

} // namespace ul_exit_test
