// The built program pastes without anybody at it: in a -C run, CUT and PASTE go
// through the clipboard of the process, and the saved board holds a second copy of
// what the group held, moved by the paste's point.
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace PasteProcessTest {

struct tElement {
  QString package;
  double x = 0;
  double y = 0;
};

// The package and origin of every element of a board file, in file order.
QVector<tElement> ElementsOf(const QString& text)
{
  static const QRegularExpression element(
      QStringLiteral("<element name=\"[^\"]*\" library=\"[^\"]*\" package=\"([^\"]*)\"[^>]* x=\"([-0-9.]+)\" "
                     "y=\"([-0-9.]+)\""));
  QVector<tElement> elements;
  for (auto it = element.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    elements.append({match.captured(1), match.captured(2).toDouble(), match.captured(3).toDouble()});
  }
  return elements;
}

} // namespace PasteProcessTest

using namespace PasteProcessTest;

TEST(PasteProcess, AGroupCutAndPastedInAScriptRunIsSavedTwice)
{
  QTemporaryDir work, home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  // The board alone: without its schematic the pads may be pasted.
  const QString board = work.filePath(QStringLiteral("design.brd"));
  WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  const QVector<tElement> before = ElementsOf(QString::fromUtf8(ReadFileBytes(board)));
  ASSERT_FALSE(before.isEmpty());

  const cProcessResult run = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"), QStringLiteral("GROUP ALL; CUT (0 0); PASTE (50 0); WRITE; QUIT"), board},
               commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();

  const QVector<tElement> after = ElementsOf(QString::fromUtf8(ReadFileBytes(board)));
  ASSERT_EQ(after.size(), 2 * before.size()) << run.standardError.constData();
  for (int i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].package, before[i].package) << i;
    EXPECT_DOUBLE_EQ(after[i].x, before[i].x) << i << ": the original stays";
    EXPECT_EQ(after[before.size() + i].package, before[i].package) << i;
    EXPECT_DOUBLE_EQ(after[before.size() + i].x, before[i].x + 50) << i;
    EXPECT_DOUBLE_EQ(after[before.size() + i].y, before[i].y) << i;
  }
}
