// The README's commands, run as a reader runs them, so that it cannot go stale: every
// shell block says whether it runs here ("<!-- runs -->" on the line before it) or is
// the set-up ("<!-- set-up -->", ./run.sh and ./test.sh, which .ci/run runs). The runnable
// blocks run in order in one shell, in a folder that stands for the checkout (its "build"
// the build of these tests), with a fresh home and no display; a command ends with
// exit code 0 unless its line says "# exit code N". The README's links lead to files.
#include "install_data.h"

#include "file_contents.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace readme_commands {

enum eBlockKind { bkRuns, bkSetUp, bkUnmarked };

struct tShellBlock {
  eBlockKind kind = bkUnmarked;
  int firstLine = 0;  // of the README, counted from 1, the first line inside the fence
  QStringList lines;
};

QString ReadmePath()
{
  return QStringLiteral(KELVO_SOURCE_ROOT "/README.md");
}

QStringList ReadmeLines()
{
  return QString::fromUtf8(ReadFileBytes(ReadmePath())).split(QLatin1Char('\n'));
}

std::vector<tShellBlock> ShellBlocks(const QStringList& lines)
{
  std::vector<tShellBlock> blocks;
  for (int i = 0; i < lines.size(); ++i) {
    const QString fence = lines[i].trimmed();
    if (!fence.startsWith(QLatin1String("```")))
      continue;
    const QString language = fence.mid(3).trimmed();
    int end = i + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1String("```")))
      ++end;
    if (language == QLatin1String("sh") || language == QLatin1String("bash") || language == QLatin1String("shell")) {
      tShellBlock block;
      const QString marker = i > 0 ? lines[i - 1].trimmed() : QString();
      block.kind = marker == QLatin1String("<!-- runs -->")     ? bkRuns
                   : marker == QLatin1String("<!-- set-up -->") ? bkSetUp
                                                                 : bkUnmarked;
      block.firstLine = i + 2;
      block.lines = lines.mid(i + 1, end - i - 1);
      blocks.push_back(block);
    }
    i = end;
  }
  return blocks;
}

// A block's commands, continuation lines joined, without blank and comment lines, each
// with the README line it starts on.
std::vector<std::pair<int, QString>> Commands(const tShellBlock& block)
{
  std::vector<std::pair<int, QString>> commands;
  QString pending;
  int start = 0;
  for (int i = 0; i < block.lines.size(); ++i) {
    const QString line = block.lines[i];
    if (pending.isEmpty()) {
      if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
        continue;
      start = block.firstLine + i;
    }
    if (line.endsWith(QLatin1Char('\\'))) {
      pending += line.left(line.size() - 1) + QLatin1Char(' ');
      continue;
    }
    commands.emplace_back(start, pending + line);
    pending.clear();
  }
  if (!pending.isEmpty())
    commands.emplace_back(start, pending);
  return commands;
}

// The script that runs the commands and stops at the first one whose exit code is not
// the one its line expects, naming it.
QString Script(const std::vector<tShellBlock>& blocks)
{
  static const QRegularExpression expected(QStringLiteral("#.*\\bexit code (\\d+)\\s*$"));
  QString script = QStringLiteral("set -u\n");
  for (const tShellBlock& block : blocks) {
    if (block.kind != bkRuns)
      continue;
    for (const auto& command : Commands(block)) {
      const QRegularExpressionMatch match = expected.match(command.second);
      const QString code = match.hasMatch() ? match.captured(1) : QStringLiteral("0");
      QString shown = command.second;
      shown.replace(QLatin1Char('\''), QLatin1String("'\\''"));
      script += command.second + QLatin1Char('\n');
      script += QStringLiteral("rc=$?; if [ $rc -ne %1 ]; then echo 'README line %2 ended with exit code '$rc', not %1: "
                               "%3' >&2; exit 100; fi\n")
                    .arg(code)
                    .arg(command.first)
                    .arg(shown);
    }
  }
  return script;
}

}  // namespace readme_commands

using namespace readme_commands;

// Every shell block is marked, the set-up block holds only the two set-up commands, and
// the README shows no command in an unmarked (indented) code block.
TEST(ReadmeCommands, EveryShellBlockIsMarkedAndTheSetUpIsTheTwoCommands)
{
  const QStringList lines = ReadmeLines();
  ASSERT_GT(lines.size(), 20) << qPrintable(ReadmePath());
  const std::vector<tShellBlock> blocks = ShellBlocks(lines);
  int runs = 0, setUp = 0;
  for (const tShellBlock& block : blocks) {
    EXPECT_NE(block.kind, bkUnmarked) << "README line " << block.firstLine
                                      << ": mark the block <!-- runs --> or <!-- set-up -->";
    runs += block.kind == bkRuns;
    if (block.kind != bkSetUp)
      continue;
    ++setUp;
    for (const auto& command : Commands(block))
      EXPECT_TRUE(command.second.startsWith(QLatin1String("./run.sh")) ||
                  command.second.startsWith(QLatin1String("./test.sh")))
          << "README line " << command.first << ": " << qPrintable(command.second);
  }
  EXPECT_GE(runs, 1);
  EXPECT_EQ(setUp, 1);
  static const QRegularExpression indented(QStringLiteral("^    +(\\./|kelvo |build/|cmake |python3 )"));
  for (int i = 0; i < lines.size(); ++i)
    EXPECT_FALSE(indented.match(lines[i]).hasMatch()) << "README line " << i + 1 << ": a command outside a marked block";
}

// The runnable commands run as written and end as their lines say; the files they
// promise are there afterwards.
TEST(ReadmeCommands, TheRunnableCommandsRunAsWritten)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString checkout = folder.filePath(QStringLiteral("checkout"));
  const QString home = folder.filePath(QStringLiteral("home"));
  ASSERT_TRUE(QDir().mkpath(checkout));
  ASSERT_TRUE(QDir().mkpath(home));
  const QString build = QFileInfo(InstalledProgramFolder()).dir().absolutePath();
  ASSERT_TRUE(QFile::link(build, checkout + QStringLiteral("/build"))) << qPrintable(build);
  const QString script = Script(ShellBlocks(ReadmeLines()));
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("readme.sh")), script.toUtf8()));

  cProcessOptions options;
  options.home = home;
  options.workingDirectory = checkout;
  options.timeoutMs = 600000;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KELVO_TEST_CLOSE_WINDOWS_MS"})
    options.environment.insert(QLatin1String(name), QString());
  const cProcessResult run =
      RunProcess(QStringLiteral("/bin/bash"), {folder.filePath(QStringLiteral("readme.sh"))}, options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData() << "\n" << run.standardOutput.constData() << "\n"
                             << qPrintable(script);
}

// Every link and picture of the README that names a file of the tree finds it.
TEST(ReadmeCommands, TheReadmesLinksLeadToFilesOfTheTree)
{
  const QString text = QString::fromUtf8(ReadFileBytes(ReadmePath()));
  static const QRegularExpression link(QStringLiteral("\\]\\(([^)#\\s]+)[^)]*\\)"));
  int files = 0;
  for (auto it = link.globalMatch(text); it.hasNext();) {
    const QString target = it.next().captured(1);
    if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:")))
      continue;
    ++files;
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(KELVO_SOURCE_ROOT "/") + target)) << qPrintable(target);
  }
  EXPECT_GE(files, 3);
}
