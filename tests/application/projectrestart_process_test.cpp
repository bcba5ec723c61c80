// The built program started twice on one project: the second start opens the board
// window again that the first run's project file kept.
#include "file_contents.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Picks the window titles out of the program's error output, one per line that begins with the
// marker; 16 is the marker's length, so "visible window: Control Panel" yields "Control Panel".
// Repeated titles are kept, which lets the counts below catch a window opened twice.
QStringList VisibleWindows(const QByteArray& standardError)
{
  QStringList windows;
  for (const QByteArray& line : standardError.split('\n'))
    if (line.startsWith("visible window: "))
      windows << QString::fromUtf8(line.mid(16));
  return windows;
}

TEST(ProjectRestart, ASecondStartOnTheProjectReopensTheBoardWindowTheFirstLeft)
{
  QTemporaryDir home;
  const QString project = QDir(home.path()).filePath(QStringLiteral("my project"));
  ASSERT_TRUE(QDir().mkpath(project));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"),
                          project + QStringLiteral("/design.brd")));
  const QString projectFile = project + QStringLiteral("/kelvo.epf");
  // File names the board relative to the project's folder, not to the working directory, which is
  // home for both runs.
  ASSERT_TRUE(WriteFileBytes(projectFile, "[Kelvo]\nVersion=\"09 06 02\"\nGlobals=\"Globals\"\nDesktop=\"Desktop\"\n\n"
                                          "[Globals]\nAutoSaveProject=1\n\n"
                                          "[Win_1]\nType=\"Board Editor\"\nNumber=1\nFile=\"design.brd\"\n\n"
                                          "[Desktop]\nWindow=\"Win_1\"\n"));
  cProcessOptions options;
  options.home = home.path();
  options.workingDirectory = home.path();
  options.timeoutMs = 60000;
  // The first start quits from its board window, which writes the project with that
  // window; the second is a user's start, whose windows the test switch closes.
  cProcessOptions quitting = options;
  // Set on a copy, so the second run does not get this variable.
  quitting.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult first = RunKelvo({QStringLiteral("-C"), QStringLiteral("QUIT"), projectFile}, quitting);
  ASSERT_TRUE(first.started);
  ASSERT_FALSE(first.timedOut);
  EXPECT_EQ(first.exitCode, 0) << first.standardError.constData();
  const QString written = QString::fromUtf8(ReadFileBytes(projectFile));
  // The text written above has no Platform line, so finding one shows that the first run rewrote
  // the file. The Type and File lines were there from the start and show that the window survived
  // the rewrite.
  EXPECT_TRUE(written.contains(QStringLiteral("Platform=\"Linux\"\n"))) << written.toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("Type=\"Board Editor\"\n"))) << written.toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("File=\"design.brd\"\n"))) << written.toStdString();

  // Starts from the file as the first run left it; nothing is written in between.
  const cProcessResult second = RunKelvo({projectFile}, options);
  ASSERT_TRUE(second.started);
  ASSERT_FALSE(second.timedOut);
  EXPECT_EQ(second.exitCode, 0) << second.standardError.constData();
  const QStringList windows = VisibleWindows(second.standardError);
  EXPECT_EQ(windows.filter(QStringLiteral("design.brd")).size(), 1) << second.standardError.constData();
  // Chained filters: one title must contain both texts.
  EXPECT_EQ(windows.filter(QStringLiteral("Control Panel - ")).filter(QStringLiteral("my project")).size(), 1)
      << second.standardError.constData();
}

}  // namespace
