// The default tool's drag of a part or a wire on the demonstration board, an autorouted
// board, taken back and made again as a user does it with the mouse in a board window
// under the program's style sheet: the second drag moves the object as the first did,
// the wires stay attached to what they meet, the board reads back with the first drag's
// findings, and each drag, each Move-tool move, is one "Move" step. A click that shakes
// a little stays a click.
#include "application_sheet.h"
#include "../application/window_cleanup.h"
#include "board_drag.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "filelocation.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "optionvariables.h"
#include "scoped_setting.h"
#include "status_texts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace DefaultToolUndoTest {

constexpr double InternalPerMm = 320000.0;

QString DemonstrationBoard()
{
  return QStringLiteral(KELVO_SOURCE_ROOT "/resources/install/examples/projects/examples/led-driver/led-driver.brd");
}

class DefaultToolUndo : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    OptionVariables.groupDefault = true;
    Open(QStringLiteral("Preserve_Angles"));
  }
  void TearDown() override
  {
    CloseEditorWindowsAndPanel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OptionVariables.groupDefault = savedGroupDefault;
  }
  // A fresh copy of the demonstration board in a board window, in the move mode.
  void Open(const QString& moveMode)
  {
    CloseEditorWindowsAndPanel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    path = folder.filePath(QStringLiteral("led-driver-%1.brd").arg(++opened));
    ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(DemonstrationBoard())));
    window = OpenFileEditorWindow(path);
    ASSERT_NE(window, nullptr);
    window->resize(1000, 700);
    window->show();
    QApplication::processEvents();
    mouse = std::make_unique<cBoardMouse>(window);
    // A grid on which the pick points lie, so that the pixel a point falls on cannot
    // snap it to another grid point.
    TypeCommandLine(window, QStringLiteral("GRID MM 0.5; SET MOVE_MODE %1; WINDOW (3.5 21.5) 5;").arg(moveMode));
    QApplication::processEvents();
    answers.Clear();
    status.texts.clear();
  }
  oBoard* Board() const { return window->GetDrawing()->GetBoard(); }
  cUndoHandler& Log() const { return *window->GetDrawing()->GetWindowUndoHandler(); }
  void Escape()
  {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    window->HandleKeyPress(&press);
    window->ProcessEvents();
    QApplication::processEvents();
  }
  QString Command() const
  {
    const cCommand* command = window->GetCurrentCommand();
    return command ? GetCommandName(command->GetCode()) : QString();
  }
  // The steps that can be undone.
  QStringList Steps() const
  {
    int current = 0;
    return Log().GetStepList(current).mid(0, current);
  }
  int MoveSteps() const { return Steps().filter(QStringLiteral("Move")).size(); }
  tBoardMm Origin(const char* name) const
  {
    oElement* element = Board()->FindElement(QLatin1String(name));
    int32_t x = 0, y = 0;
    if (element)
      element->GetCenter(x, y);
    return {x / InternalPerMm, y / InternalPerMm};
  }
  QString Assertions() const { return answers.Texts().filter(QStringLiteral("unexpected condition")).join('\n'); }

  tApplicationSheet sheet;
  QTemporaryDir folder;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cMessageAnswers answers;
  cStatusTexts status;
  cEditorWindow* window = nullptr;
  std::unique_ptr<cBoardMouse> mouse;
  QString path;
  int opened = 0;
  bool savedGroupDefault = OptionVariables.groupDefault;
};

// Drag, Ctrl+Z, the same drag again: the board after the second drag is the board after
// the first, the wires follow both times, and the board written then reads back so.
TEST_F(DefaultToolUndo, ASecondDragAfterAnUndoMovesAsTheFirst)
{
  // LED1's own wires, and the dragged wire, come close to others where they follow, so
  // only R1's board is clean of findings; the others have after the second drag those
  // after the first. The wire's drag replaces the inspector's page of the selection while
  // the objects of the last one are taken back.
  const struct {
    const char* what;
    tBoardMm from, by;
    bool clean;
  } drags[] = {
      {"R1 by its origin", {3.5, 21.5}, {2, 0}, true},
      {"LED1 by its origin", {3.5, 25.5}, {2, 0}, false},
      {"a VCC wire of R1 by its middle", {6, 20.5}, {0, -1}, false},
  };
  // Few movements are a fast hand: the pointer is far from the press when the part is
  // taken up.
  for (const int movements : {12, 3})
    for (const char* mode : {"Preserve_Angles", "Free"})
      for (const auto& drag : drags) {
        SCOPED_TRACE(std::string(drag.what) + ", " + mode + ", " + std::to_string(movements) + " movements");
        Open(QString::fromLatin1(mode));
        const QStringList original = BoardLayout(Board());
        mouse->Drag(drag.from, drag.by, movements);
        const QStringList first = BoardLayout(Board());
        EXPECT_NE(first, original) << "the first drag moves";
        EXPECT_EQ(LooseWireEnds(Board()), QStringList());
        EXPECT_EQ(MoveSteps(), 1) << Steps().join('|').toStdString();
        TypeCommandLine(window, QStringLiteral("WRITE;"));
        std::unique_ptr<oDrawing> afterFirst(LoadDrawingFile(path, cFileLocation(path), false, true));
        ASSERT_NE(afterFirst, nullptr);
        const QStringList findings = BoardDrcFindings(afterFirst.get());
        if (drag.clean)
          EXPECT_EQ(findings, QStringList());
        ASSERT_TRUE(mouse->Undo());
        EXPECT_EQ(LayoutDifferences(original, BoardLayout(Board())), QStringList());
        mouse->Drag(drag.from, drag.by, movements);
        EXPECT_EQ(Assertions(), QString());
        EXPECT_EQ(LayoutDifferences(first, BoardLayout(Board())), QStringList()) << "the second drag moves as the first";
        EXPECT_EQ(LooseWireEnds(Board()), QStringList());
        EXPECT_EQ(MoveSteps(), 1) << Steps().join('|').toStdString();
        EXPECT_FALSE(status.texts.contains(QStringLiteral("Group is empty!")));
        TypeCommandLine(window, QStringLiteral("WRITE;"));
        std::unique_ptr<oDrawing> written(LoadDrawingFile(path, cFileLocation(path), false, true));
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(LayoutDifferences(first, BoardLayout(written->GetBoard())), QStringList());
        EXPECT_EQ(BoardDrcFindings(written.get()), findings);
        EXPECT_EQ(LooseWireEnds(written->GetBoard()), QStringList());
      }
}

// One user action, one undo step: a drag right after the board opened, a drag after an
// undo, a move with the Move tool before and after an undo; then a click on a part that
// shakes within the drag distance selects the part and moves nothing.
TEST_F(DefaultToolUndo, EachMoveIsOneStepAndAShakingClickMovesNothing)
{
  const tBoardMm r1 = Origin("R1");
  const QStringList original = BoardLayout(Board());

  const struct {
    const char* how;
    bool moveTool;
    int movements;
    // The movements go halfway; the release comes at the end, as when the movements
    // before it were merged while the program was busy.
    bool releasedBeyond;
  } moves[] = {{"a drag", false, 12, false},
               {"a drag released at its first movement", false, 1, false},
               {"a drag released beyond its last movement", false, 4, true},
               {"the Move tool", true, 8, false}};
  double movedByTool = 0;
  for (const auto& move : moves) {
    SCOPED_TRACE(move.how);
    for (const char* when : {"first", "after an undo"}) {
      SCOPED_TRACE(when);
      const QPoint from = mouse->Pixel(r1), to = mouse->Pixel({r1.x + 2, r1.y});
      if (move.moveTool) {
        TypeCommandLine(window, QStringLiteral("MOVE"));
        mouse->Press(from);
        mouse->Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, from);
        for (int i = 1; i <= move.movements; ++i)
          mouse->Send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, from + (to - from) * i / move.movements);
        mouse->Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, to);
        mouse->Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
      } else if (move.releasedBeyond) {
        mouse->Press(from);
        for (int i = 1; i <= move.movements; ++i)
          mouse->Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
                      mouse->Pixel({r1.x + 1.0 * i / move.movements, r1.y}));
        mouse->Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, mouse->Pixel({r1.x + 2, r1.y}));
      } else {
        mouse->Drag(r1, {2, 0}, move.movements);
      }
      EXPECT_EQ(Assertions(), QString());
      if (!move.moveTool)
        EXPECT_EQ(Command(), QStringLiteral("Group")) << "the drag ends in the default tool";
      const tBoardMm moved = Origin("R1");
      EXPECT_NEAR(moved.y, r1.y, 1e-6);
      if (!move.moveTool) {
        EXPECT_NEAR(moved.x, r1.x + 2, 1e-6);
      } else if (std::string(when) == "first") {
        EXPECT_GT(moved.x, r1.x + 0.25) << "the Move tool moves R1";
        movedByTool = moved.x;
      } else {
        EXPECT_NEAR(moved.x, movedByTool, 1e-6) << "after an undo as before it";
      }
      EXPECT_EQ(Steps().size(), 1) << Steps().join('|').toStdString();
      EXPECT_EQ(MoveSteps(), 1) << Steps().join('|').toStdString();
      EXPECT_FALSE(status.texts.contains(QStringLiteral("Group is empty!"))) << status.texts.join('|').toStdString();
      EXPECT_EQ(LooseWireEnds(Board()), QStringList());
      ASSERT_TRUE(mouse->Undo());
      EXPECT_EQ(LayoutDifferences(original, BoardLayout(Board())), QStringList());
      if (move.moveTool)
        Escape();
    }
  }

  // After them all, a click on R1 that shakes within the drag distance.
  const QPoint at = mouse->Pixel(r1);
  mouse->Press(at);
  mouse->Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at + QPoint(2, 1));
  mouse->Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at + QPoint(2, 1));
  EXPECT_EQ(LayoutDifferences(original, BoardLayout(Board())), QStringList()) << "a shaking click moves nothing";
  EXPECT_EQ(Steps(), QStringList());
  oElement* element = Board()->FindElement(QStringLiteral("R1"));
  ASSERT_NE(element, nullptr);
  EXPECT_TRUE(element->HasFlags(ofSelected)) << "the click selects the part";
}

} // namespace DefaultToolUndoTest
