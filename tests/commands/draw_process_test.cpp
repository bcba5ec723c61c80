// The built program draws into a board without anybody at it: the drawing commands of
// -C run in the board's window, WRITE saves and QUIT ends the run.
#include "../application/window_cleanup.h"
#include "draw_window.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "editor/editorwindow.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DrawHeadless, TypedCircleAndRectangleAreSavedWithTheBoard)
{
  QTemporaryDir work, home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  const QString fixture = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd");
  const QString board = work.filePath(QStringLiteral("b.brd"));
  ASSERT_TRUE(QFile::copy(fixture, board));
  QFile(board).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("CIRCLE 0.2 (0 0) (3 4); RECT (0 0) (10 5); WRITE; QUIT"), board},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();

  // Exactly the two new objects, in the order they were drawn, on the board's current
  // layer; everything else as it was.
  const QString inserted = DrawCommandTest::InsertedLines(QString::fromUtf8(ReadFileBytes(fixture)),
                                                          QString::fromUtf8(ReadFileBytes(board)));
  const QStringList lines = inserted.split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2) << inserted.toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<circle x=\"0\" y=\"0\" radius=\"5\" width=\"0.2\" layer=\"")))
    << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("<rectangle x1=\"0\" y1=\"0\" x2=\"10\" y2=\"5\" layer=\"")))
    << lines[1].toStdString();
  EXPECT_EQ(lines[0].section(QLatin1Char('"'), 9, 9), lines[1].section(QLatin1Char('"'), 9, 9))
    << "both on the current layer";
}

TEST(DrawHeadless, ATypedWireMakesItsSignalAsInTheWindow)
{
  QTemporaryDir work, home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  // The design fixture, which the program saves byte for byte, without a signal GND.
  QByteArray fixture = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
  ASSERT_TRUE(fixture.contains("<signal name=\"GND\" class=\"1\">"));
  fixture.replace("<signal name=\"GND\" class=\"1\">", "<signal name=\"AGND\" class=\"1\">");
  const QString board = work.filePath(QStringLiteral("b.brd"));
  ASSERT_TRUE(WriteFileBytes(board, fixture));
  const QString line = QStringLiteral("WIRE 'GND' 0.4 (0 0) (10 0)");

  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), line + QStringLiteral("; WRITE; QUIT"), board},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QByteArray written = ReadFileBytes(board);
  // A board window starts on the Top layer, which the fixture has in use.
  EXPECT_EQ(DrawCommandTest::InsertedLines(QString::fromUtf8(fixture), QString::fromUtf8(written)),
            QStringLiteral("<signal name=\"GND\">\n"
                           "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.4\" layer=\"1\"/>\n"
                           "</signal>"));

  // The same line typed into a window of the fixture gives the same file text.
  const QString inProcess = work.filePath(QStringLiteral("w.brd"));
  ASSERT_TRUE(WriteFileBytes(inProcess, fixture));
  cMessageAnswers answers;
  cEditorWindow* window = OpenFileEditorWindow(inProcess);
  ASSERT_NE(window, nullptr);
  TypeCommandLine(window, line + QLatin1Char(';'));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(window->GetDrawing()->WriteString().toUtf8(), written);
  CloseEditorWindowsAndPanel();
}
