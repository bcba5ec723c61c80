// WRITE in the windows of a board and schematic pair and of a library, on copies of the
// design fixtures: copies, renames, version 7 copies and design blocks, with the
// questions and the file dialog answered in place of the user.
#include "../application/window_cleanup.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace WriteFormsTest {

// Maps a test file name to its source in the test data. A name starting with "pair." keeps only
// what follows the first four characters, so "pair.brd" gives ".brd" and ends as consist-base.brd;
// other names, such as "design.sch", are looked up unchanged in model/data.
QString Fixture(const char* name)
{
  const QString file = QLatin1String(name);
  // The pair that the consistency check accepts, so that the two drawings are partners.
  if (file.startsWith(QLatin1String("pair.")))
    return QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base") + file.mid(4);
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + file;
}

// Collects the status texts shown while it exists. The constructor swaps in its own hook and the
// destructor puts the previous one back, so nested hooks have to end in reverse order.
class tStatusTexts
{
public:
  tStatusTexts()
  {
    // The lambda holds this object's address, so the object must stay in place while the hook is
    // installed.
    previous = SetStatusTextHook([this](const QString& text) { texts << text; });
  }
  ~tStatusTexts() { SetStatusTextHook(previous); }
  QStringList texts;

private:
  cStatusTextHook previous;
};

// Answers file dialogs with one fixed string for as long as it lives and records the caption of
// each request, so a test can check both that it was asked and how often.
class tFileDialogAnswer
{
public:
  explicit tFileDialogAnswer(const QString& answer)
  {
    // The answer is captured by value because the constructor's argument may be a temporary that
    // is gone when the dialog is requested.
    previous = SetFileDialogHook([this, answer](const QString& caption, const QString&, const QString&) {
      asked << caption;
      return answer;
    });
  }
  ~tFileDialogAnswer() { SetFileDialogHook(previous); }
  QStringList asked;

private:
  cFileDialogHook previous;
};

class WriteForms : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Windows another test left open would count among the files shown.
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    // WRITE changes files, so the tests work on copies in the temporary folder and use the
    // fixtures as the unchanged reference to compare against.
    for (const char* name : {"design.brd", "design.sch", "design.lbr", "pair.brd", "pair.sch"})
      ASSERT_TRUE(WriteFileBytes(Path(name), ReadFileBytes(Fixture(name))));
  }
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  // The path is cleaned because tests compare it as text with the drawing's file path and with
  // status messages.
  QString Path(const char* name) const { return QDir::cleanPath(folder.filePath(QLatin1String(name))); }
  // The board window with its schematic partner open beside it.
  cEditorWindow* OpenPair()
  {
    cEditorWindow* board = OpenFileEditorWindow(Path("pair.brd"));
    EXPECT_NE(OpenFileEditorWindow(Path("pair.sch")), nullptr);
    EXPECT_TRUE(board && board->GetDrawing()->GetPartnerDrawing(nullptr));
    return board;
  }
  // The ASSERT here returns from this helper only; the calling test carries on after a failure.
  void Change(cEditorWindow* window)
  {
    TypeCommandLine(window, QStringLiteral("WIRE 0.4 (5 5) (10 5);"));
    ASSERT_TRUE(HasUnsavedChanges(window->GetDrawing()));
  }

  FileDialogContextHandler contexts;
  // Declared before the settings below, whose initializers read its path. Destruction runs in
  // reverse, so the settings end before the folder is removed.
  QTemporaryDir folder;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cScopedSetting libraries{QStringLiteral("Directories.Lbr"), folder.path()};
  cScopedSetting blocks{QStringLiteral("Directories.Dbl"), folder.path()};
  cMessageAnswers answers;
  tStatusTexts status;
};

} // namespace WriteFormsTest

using WriteFormsTest::WriteForms;

TEST_F(WriteForms, AChangedDrawingIsSavedAndSaysSo)
{
  cEditorWindow* board = OpenFileEditorWindow(Path("design.brd"));
  ASSERT_NE(board, nullptr);
  Change(board);
  TypeCommandLine(board, QStringLiteral("WRITE"));
  EXPECT_TRUE(status.texts.contains(QStringLiteral("'%1' saved.").arg(Path("design.brd")))) << status.texts.join('|').toStdString();
  // Differing from the fixture shows that the wire reached the file and not just the status line.
  EXPECT_NE(ReadFileBytes(Path("design.brd")), ReadFileBytes(WriteFormsTest::Fixture("design.brd")));
  EXPECT_FALSE(HasUnsavedChanges(board->GetDrawing()));
  EXPECT_EQ(answers.Texts(), QStringList());
}

TEST_F(WriteForms, ACopyOfAPairAsksForThePartnerAndKeepsTheName)
{
  const struct {
    int answer;
    bool schematicCopied;
  } cases[] = {{mbYes, true}, {mbNo, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    cEditorWindow* board = OpenPair();
    ASSERT_NE(board, nullptr);
    // Texts from the previous pass must go, as the check below expects exactly one question.
    answers.Clear();
    answers.Answer(c.answer);
    TypeCommandLine(board, QStringLiteral("WRITE '%1'").arg(Path("copy.brd")));
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Do you also want to save the schematic?")});
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(Path("copy.brd"))), board->GetDrawing()->WriteString());
    EXPECT_EQ(QFileInfo::exists(Path("copy.sch")), c.schematicCopied);
    EXPECT_EQ(board->GetDrawing()->GetFilePath(), Path("pair.brd"));
    // Windows and copies go after each pass. A copy.sch left by the Yes pass would make the No
    // pass fail its check that no schematic was copied.
    CloseEditorWindowsAndPanel();
    QFile::remove(Path("copy.brd"));
    QFile::remove(Path("copy.sch"));
  }
}

TEST_F(WriteForms, AVersion7CopyLeavesTheDrawingAsItIs)
{
  cEditorWindow* board = OpenFileEditorWindow(Path("design.brd"));
  ASSERT_NE(board, nullptr);
  Change(board);
  TypeCommandLine(board, QStringLiteral("WRITE 7 '%1'").arg(Path("old.brd")));
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_TRUE(ReadFileBytes(Path("old.brd")).contains("<kelvo version=\"7.7.0\">"));
  EXPECT_EQ(board->GetDrawing()->GetFilePath(), Path("design.brd"));
  // Writing the copy does not count as saving: the change is still pending and design.brd still
  // equals its fixture.
  EXPECT_TRUE(HasUnsavedChanges(board->GetDrawing()));
  EXPECT_EQ(ReadFileBytes(Path("design.brd")), ReadFileBytes(WriteFormsTest::Fixture("design.brd")));

  // Onto its own file the copy asks first; Cancel writes nothing.
  answers.Answer(mbCancel);
  TypeCommandLine(board, QStringLiteral("WRITE 7 '%1'").arg(Path("design.brd")));
  // Fatal on purpose, since the next line indexes the first text. One is the right count because
  // no question had been asked before this command.
  ASSERT_EQ(answers.Texts().size(), 1);
  EXPECT_TRUE(answers.Texts()[0].startsWith(QStringLiteral("Are you sure you want to save the KELVO 7.x copy")));
  EXPECT_EQ(ReadFileBytes(Path("design.brd")), ReadFileBytes(WriteFormsTest::Fixture("design.brd")));
}

TEST_F(WriteForms, ALibraryWrittenUnderANewNameGoesOnThere)
{
  // A QPointer turns null if the window is deleted while events are processed, which the wait
  // below tests before using it.
  QPointer<cEditorWindow> library = OpenFileEditorWindow(Path("design.lbr"));
  ASSERT_TRUE(library);
  TypeCommandLine(library, QStringLiteral("WRITE '%1'").arg(Path("renamed.lbr")));
  EXPECT_TRUE(ProcessEventsUntil([&] {
    return library && library->GetDrawing()->GetFilePath() == Path("renamed.lbr") && !library->IsClosing();
  }));
  EXPECT_TRUE(QFileInfo::exists(Path("renamed.lbr")));
  EXPECT_EQ(answers.Texts(), QStringList());
}

TEST_F(WriteForms, ANamedDesignBlockHoldsTheBoardAndTheSchematic)
{
  cEditorWindow* board = OpenPair();
  ASSERT_NE(board, nullptr);
  TypeCommandLine(board, QStringLiteral("WRITE DBL b.dbl"));
  EXPECT_EQ(answers.Texts(), QStringList());
  // The command gave a bare name; the block is expected in the test folder, where the project and
  // design block settings both point.
  std::unique_ptr<oDesignblock> block(LoadDesignBlockFile(Path("b.dbl"), false));
  ASSERT_TRUE(block);
  EXPECT_EQ(block->GetBoardCount(), 1);
  ASSERT_NE(block->GetSchematic(false), nullptr);
  // Equal element counts show that the block received the board's content and not just an empty
  // board.
  EXPECT_EQ(block->GetBoard(0, false)->GetBoard()->GetElements().Count(),
            board->GetDrawing()->GetBoard()->GetElements().Count());
  // The drawings stay where they were, under their own names.
  EXPECT_EQ(board->GetDrawing()->GetFilePath(), Path("pair.brd"));
  EXPECT_EQ(ReadFileBytes(Path("pair.brd")), ReadFileBytes(WriteFormsTest::Fixture("pair.brd")));
}

TEST_F(WriteForms, ACancelledBlockNameWritesNothing)
{
  cEditorWindow* board = OpenPair();
  ASSERT_NE(board, nullptr);
  // An empty file name stands for a cancelled dialog. The object lives to the end of the test, so
  // it covers the whole command.
  WriteFormsTest::tFileDialogAnswer cancel{QString()};
  TypeCommandLine(board, QStringLiteral("WRITE DBL *"));
  EXPECT_EQ(cancel.asked, QStringList{QStringLiteral("Select a file name for the Design Block")});
  EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.dbl")}), QStringList());
  // Cancelling must also end the command, not leave it active in the window.
  EXPECT_EQ(board->GetCurrentCommand(), nullptr);
}

TEST_F(WriteForms, TheBlockDialogOpensForAnAbbreviatedOption)
{
  cEditorWindow* schematic = OpenFileEditorWindow(Path("design.sch"));
  ASSERT_NE(schematic, nullptr);
  QString title;
  cModalDriver driver;
  // Queued before the command is typed, because the modal dialog has to be closed from within
  // while the command runs. The title is read before the dialog is rejected, and it stays empty if
  // no dialog appears, which fails the check below.
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    static_cast<QDialog*>(dialog)->reject();
  });
  TypeCommandLine(schematic, QStringLiteral("WRITE d"));
  EXPECT_EQ(title, QStringLiteral("Generate Design Block"));
  EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.dbl")}), QStringList());
  EXPECT_EQ(answers.Texts(), QStringList());
}
