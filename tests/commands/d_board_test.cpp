// BOARD from a schematic opened through the control panel: the grid words, the refused
// grids that open nothing, the board created on Yes with the rest of the line running in
// the board's window, and a run through kelvo -C.
#include "commands/d_board.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "optionvariables.h"

#include "../application/window_cleanup.h"
#include "command_window.h"
#include "file_contents.h"
#include "file_windows.h"
#include "headless_run.h"
#include "message_answers.h"
#include "modules_window.h"
#include "placing_window.h"
#include "process_runner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace BoardTest {

// The schematic of modules as a file of its own, opened in its editor window.
class tSchematicFile
{
public:
  // The fixture is copied into a temporary directory, so that a WRITE or a new board lands there.
  // The window stays null when opening fails; a constructor cannot end the test, so each test
  // asserts the window first. Messages from the opening are cleared, which leaves just those of
  // the command.
  tSchematicFile()
  {
    OptionVariables.groupDefault = false;
    schematic = dir.filePath(QStringLiteral("modules.sch"));
    board = dir.filePath(QStringLiteral("modules.brd"));
    WriteFileBytes(schematic, ReadFileBytes(ModulesTest::ModulesFixture()));
    window = OpenFileEditorWindow(schematic);
    if (window)
      ClearCommandQueue(window->GetQueue());
    answers.Clear();
  }
  // Closing the windows comes first, while the message answers and the directory still exist; the
  // members go only after this body has run.
  ~tSchematicFile()
  {
    CloseEditorWindowsAndPanel();
    OptionVariables.groupDefault = savedGroupDefault;
  }
  // Types the line; what the schematic hands to another window runs once the event
  // loop turns.
  void Type(const QString& text)
  {
    TypeCommandLine(window, text);
    // Several turns, because work run in one turn can post more for the next; the fixed count ends
    // the wait even when nothing happens.
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }
  bool BoardIsOpen() const { return FindWindowForFile(board, false) != nullptr; }

  FileDialogContextHandler fileDialogs;
  cMessageAnswers answers;
  QTemporaryDir dir;
  QString schematic;
  QString board;
  cEditorWindow* window = nullptr;

private:
  // Initialised before the constructor's body sets the option to false, so it holds the value from
  // outside the test for the destructor.
  bool savedGroupDefault = OptionVariables.groupDefault;
};

TEST(BoardCommand, RefusedGridsOpenNothing)
{
  // "10 furlong" comes back as "10furlong": the words are joined without the blank before the grid
  // is refused.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    {"BOARD 50", "Invalid grid size: 50"},
    {"BOARD 10.1mm", "Invalid grid size: 10.1mm"},
    {"BOARD 0mm", "Invalid grid size: 0mm"},
    {"BOARD 10 furlong", "Invalid grid size: 10furlong"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tSchematicFile f;
    ASSERT_NE(f.window, nullptr);
    f.Type(QString::fromLatin1(c.line));
    // One message and no more: a bad grid ends the command before the question about the missing
    // board is asked.
    EXPECT_EQ(f.answers.Texts(), QStringList{QString::fromLatin1(c.message)}) << "no question about a board";
    EXPECT_FALSE(f.BoardIsOpen());
    EXPECT_FALSE(QFileInfo::exists(f.board));
  }
}

TEST(BoardCommand, TheGridIsMadeOfAllWords)
{
  // "50 mil" and "50mil" must give the same step, 50 * InternalPerMil, and the unit is matched
  // whatever its case, as "IN" shows.
  const struct {
    const char* line;
    double step;
    int unit;
  } cases[] = {
    {"BOARD 50 mil", 50 * InternalPerMil, unitMil},
    {"BOARD 50mil", 50 * InternalPerMil, unitMil},
    {"BOARD 10mm", 10 * InternalPerMm, unitMm},
    {"BOARD 0.1 IN", 0.1 * InternalPerInch, unitInch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tSchematicFile f;
    ASSERT_NE(f.window, nullptr);
    // No board is made: the grid is what the command left for the creation.
    f.answers.Answer(mbNo);
    f.Type(QString::fromLatin1(c.line));
    ASSERT_EQ(f.answers.Texts().size(), 1);
    EXPECT_TRUE(f.answers.Texts().first().startsWith(QStringLiteral("The board "))) << "the creation was offered";
    // The grid is read through the class, as declining leaves no board window to read it from.
    EXPECT_DOUBLE_EQ(cCmdBoard::GetBoardGrid()->GetStep(0), c.step);
    EXPECT_EQ(cCmdBoard::GetBoardGrid()->GetDisplayUnit(), c.unit);
    EXPECT_FALSE(f.BoardIsOpen());
  }
}

TEST(BoardCommand, OnlySchematicsHaveABoard)
{
  PlacingTest::tPlacingWindow w(wkBoard, "board");
  w.Type(QStringLiteral("BOARD"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The Board command can only be used in a schematic!")});
}

TEST(BoardCommand, TheRestOfTheLineRunsInTheNewBoard)
{
  tSchematicFile f;
  ASSERT_NE(f.window, nullptr);
  // Taken before the line runs: a WRITE that ran in the schematic's window could change this file,
  // and the comparison at the end would show it.
  const QByteArray schematicBytes = ReadFileBytes(f.schematic);
  // A board that exists only in memory has WRITE ask for a name, unless it is given.
  f.Type(QStringLiteral("BOARD 50mil; WRITE '%1';").arg(f.board));
  // No answer was queued, and the board is created all the same, so the answering object accepts
  // the question by default.
  ASSERT_EQ(f.answers.Texts().size(), 1);
  EXPECT_EQ(f.answers.Texts().first(),
            QStringLiteral("The board %1 does not exist.\n\nCreate from schematic?").arg(f.board));
  EXPECT_TRUE(f.BoardIsOpen());
  ASSERT_TRUE(QFileInfo::exists(f.board)) << "WRITE ran in the board window";
  EXPECT_TRUE(ReadFileBytes(f.board).contains("<board>"));
  EXPECT_EQ(ReadFileBytes(f.schematic), schematicBytes) << "the schematic was not written";
}

TEST(BoardCommand, AnExistingBoardIsOnlyOpened)
{
  tSchematicFile f;
  ASSERT_NE(f.window, nullptr);
  f.Type(QStringLiteral("BOARD; WRITE '%1';").arg(f.board));
  ASSERT_TRUE(QFileInfo::exists(f.board));
  const QByteArray written = ReadFileBytes(f.board);
  // The windows are closed so that the second half starts from the file on disk; a board still
  // open would only be found, not opened.
  CloseEditorWindowsAndPanel();
  f.window = OpenFileEditorWindow(f.schematic);
  ASSERT_NE(f.window, nullptr);
  ClearCommandQueue(f.window->GetQueue());
  f.answers.Clear();
  // The grid is checked even when the board exists and needs no creating.
  f.Type(QStringLiteral("BOARD 50; WRITE;"));
  EXPECT_EQ(f.answers.Texts(), QStringList{QStringLiteral("Invalid grid size: 50")});
  f.answers.Clear();
  f.Type(QStringLiteral("BOARD"));
  EXPECT_TRUE(f.answers.Texts().isEmpty()) << "no question for a board that exists";
  EXPECT_TRUE(f.BoardIsOpen());
  EXPECT_EQ(ReadFileBytes(f.board), written);
}

TEST(BoardCommand, TheProgramSwitchesToTheBoardFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("modules.sch"));
  const QString board = home.filePath(QStringLiteral("modules.brd"));
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(ModulesTest::ModulesFixture())));
  const QByteArray schematicBytes = ReadFileBytes(schematic);
  cProcessOptions options = commands_test::HeadlessRunOptions(home.path());
  // Yes to creating the board from the schematic.
  options.input = "y\n";
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("BOARD 50mil; WRITE; QUIT"), schematic}, options));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  // WRITE gets no name here, unlike in the window test, yet the board must land beside the
  // schematic under the same base name.
  ASSERT_TRUE(QFileInfo::exists(board)) << run.standardError.toStdString();
  EXPECT_TRUE(ReadFileBytes(board).contains("<board>"));
  EXPECT_EQ(ReadFileBytes(schematic), schematicBytes) << "WRITE ran in the board window";
}

} // namespace BoardTest
