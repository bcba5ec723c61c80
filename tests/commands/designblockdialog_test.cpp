// The design block dialog of WRITE DBL, INFO and the control panel's "Edit": the
// sheets and board previews of a block made from a board and its three-sheet
// schematic, the read-only built-in attributes, the file name it asks for (or not),
// and "Edit", which hands the block to the editors.
#include "../application/window_cleanup.h"
#include "dialog_driver.h"
#include "file_dialog_answer.h"
#include "dialogs/u_attribute.h"
#include "dialogs/widgets/treewidget.h"
#include "editor/editorwindow.h"
#include "editor/objectviewer.h"
#include "editor/windowfiles.h"
#include "file_contents.h"
#include "file_windows.h"
#include "files.h"
#include "library/preparedbldialog.h"
#include "message_answers.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/writereq.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace DesignBlockDialogTest {

QString Fixture(const char* name)
{
  const QString file = QLatin1String(name);
  // A board and its schematic of three sheets that the consistency check accepts.
  if (file.startsWith(QLatin1String("pair.")))
    return QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base") + file.mid(4);
  if (file.endsWith(QLatin1String(".dbl")))
    return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/pastefile/") + file;
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + file;
}

// Answers the file dialog with the name given (null: cancelled).
struct tFileDialogAnswer : cFileDialogAnswer {
  explicit tFileDialogAnswer(const QString& name) { answer = name; }
};

// Joins the first column of the top-level rows with "|". A null tree gives the same empty string
// as a tree without rows, so a test that must tell them apart has to look at the pointer itself.
QString Rows(const QTreeWidget* tree)
{
  QStringList rows;
  for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
    rows << tree->topLevelItem(i)->text(0);
  return rows.join(QLatin1Char('|'));
}

// Gives each test its own folder with copies of the fixtures, and points both directory settings
// at it.
class DesignBlockDialog : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Windows left open by an earlier test would be found by the lookup by file extension in the
    // "Edit" test.
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    // The tests work on copies, so the fixtures stay as they are and can serve as the reference
    // for an unchanged file. The two "pair" files keep one base name in one folder.
    for (const char* name : {"pair.brd", "pair.sch", "design.sch", "block.dbl"})
      ASSERT_TRUE(WriteFileBytes(Path(name), ReadFileBytes(Fixture(name))));
  }
  // Runs before the members are destroyed, so the windows close while the folder and the settings
  // still exist.
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  // Cleaned, because the tests compare paths as strings and one file must have one spelling.
  QString Path(const char* name) const { return QDir::cleanPath(folder.filePath(QLatin1String(name))); }

  // Must stay declared before the settings: their initialisers read its path, and in the reverse
  // order of destruction they are gone before the folder is removed.
  QTemporaryDir folder;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cScopedSetting blocks{QStringLiteral("Directories.Dbl"), folder.path()};
  cMessageAnswers answers;
};


// WRITE DBL opens a modal dialog, so everything to be done in it is queued beforehand and runs
// while TypeCommandLine has not yet returned. The results go into locals that are checked
// afterwards.
TEST_F(DesignBlockDialog, ABoardAndItsThreeSheetsArePreviewedAndWrittenAsOneBlock)
{
  cEditorWindow* board = OpenFileEditorWindow(Path("pair.brd"));
  ASSERT_NE(board, nullptr);
  ASSERT_NE(OpenFileEditorWindow(Path("pair.sch")), nullptr);
  tFileDialogAnswer file(Path("made.dbl"));
  cModalDriver driver;
  QString sheets, okText;
  // builtinFixed starts true because it is narrowed with && row by row. The other three start at
  // the value that fails, so they also show when the queued function ended early.
  bool boardKept = false, thirdShown = false, builtinFixed = true, otherEditable = false;
  QStringList attributeNames;
  // An ASSERT in here leaves only this function, not the test. The captures by reference hold
  // because the dialog runs within the same test body.
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<cPrepareDblDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Generate Design Block"));
    sheets = DesignBlockDialogTest::Rows(dialog->GetSheetsTree());
    ASSERT_NE(dialog->GetBoardPreview(), nullptr);
    ASSERT_NE(dialog->GetSheetPreview(), nullptr);
    // Remembered to show below that choosing another sheet does not exchange the board's object.
    oAny* boardShown = dialog->GetBoardPreview()->GetObject();
    EXPECT_NE(boardShown, nullptr);
    const std::vector<oSheet*> all = dialog->GetDesignBlock()->GetSchematic(false)->GetSchematic()->GetAllSheets();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(dialog->GetSheetPreview()->GetObject(), all[0]);
    // Rows and sheets are taken to be in the same order: row 2 must show all[2].
    dialog->GetSheetsTree()->setCurrentItem(dialog->GetSheetsTree()->topLevelItem(2));
    thirdShown = dialog->GetSheetPreview()->GetObject() == all[2];
    boardKept = dialog->GetBoardPreview()->GetObject() == boardShown;
    okText = dialog->GetOkButton()->text();
    cMenuAttributes* list = dialog->GetAttributeList();
    for (int i = 0; i < list->GetTree()->topLevelItemCount(); ++i) {
      // The cast is unchecked and relies on the list filling its tree with cAttrListItem rows.
      auto* row = static_cast<cAttrListItem*>(list->GetTree()->topLevelItem(i));
      attributeNames << row->GetName();
      if (DesignBlockBuiltinAttributes.contains(row->GetName()))
        builtinFixed = builtinFixed && row->IsFixed();
    }
    // A built-in row can be neither changed nor removed.
    list->GetTree()->setCurrentItem(list->GetTree()->topLevelItem(0));
    builtinFixed = builtinFixed && !list->GetDelButton()->isEnabled() && !list->GetChangeButton()->isEnabled();
    // Called directly, past the disabled button. That it removed nothing shows in the two
    // attributes counted in the written file.
    list->Del();
    otherEditable = list->GetNewButton()->isEnabled();
    dialog->GetDescriptionEditor()->GetEdit()->setPlainText(QStringLiteral("Three sheets and a board"));
    dialog->resize(1028, 720);
    SaveScreenshot(dialog, "design_block_dialog");
    // Asks for the file name, which the answer above supplies, and closes the dialog so that the
    // command can return.
    dialog->Ok();
  });
  TypeCommandLine(board, QStringLiteral("WRITE DBL"));
  EXPECT_EQ(driver.Handled(), 1);
  // The third sheet is the one of module DIV.
  EXPECT_EQ(sheets, QStringLiteral("Sheet: 1|Sheet: 2|DIV: 1"));
  EXPECT_TRUE(thirdShown);
  EXPECT_TRUE(boardKept) << "choosing a sheet leaves the board preview";
  EXPECT_EQ(okText, QStringLiteral("Save as..."));
  // Sorted so that the comparison does not depend on the order of the rows.
  attributeNames.sort();
  // The board has every signal routed: no AIRWIRES to count.
  EXPECT_EQ(attributeNames, (QStringList{"BOARDSIZE", "LAYERS"}));
  EXPECT_TRUE(builtinFixed);
  EXPECT_TRUE(otherEditable);
  EXPECT_EQ(file.asked, QStringList{"Select a file name for the design block"});
  EXPECT_EQ(answers.Texts(), QStringList());
  // Loaded anew from the disk, so the checks below see what was written and not the dialog's own
  // block.
  std::unique_ptr<oDesignblock> written(LoadDesignBlockFile(Path("made.dbl"), false));
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->GetDescription(), QStringLiteral("Three sheets and a board"));
  EXPECT_EQ(written->GetBoardCount(), 1);
  EXPECT_EQ(written->GetAttributes().size(), 2);
}

// The dialog is built directly and not executed, so no driver is needed. A schematic with one
// sheet gets no tree at all, not an empty one.
TEST_F(DesignBlockDialog, ASingleSheetHasNoSheetList)
{
  cEditorWindow* schematic = OpenFileEditorWindow(Path("design.sch"));
  ASSERT_NE(schematic, nullptr);
  cPrepareDblDialog dialog(schematic, false);
  ASSERT_TRUE(dialog.IsValid());
  EXPECT_EQ(dialog.GetSheetsTree(), nullptr);
  ASSERT_NE(dialog.GetSheetPreview(), nullptr);
  // Checked by itself, since two null pointers would pass the comparison that follows.
  EXPECT_NE(dialog.GetSheetPreview()->GetObject(), nullptr);
  EXPECT_EQ(dialog.GetSheetPreview()->GetObject(),
            dialog.GetDesignBlock()->GetSchematic(false)->GetSchematic()->GetAllSheets().front());
  EXPECT_EQ(dialog.GetBoardPreview(), nullptr) << "no board, no board preview";
}

// Mode 1 has neither previews nor an "Edit" button, mode 2 has both. A file of the user keeps its
// own name on Ok; only the shipped one asks and ends up as saved.dbl.
TEST_F(DesignBlockDialog, ModifyFormsAskForAFileOnlyWhereTheyMust)
{
  // A copy in the temporary folder counts as shipped with the program.
  const QString shipped =
      QDir(cTempFolder::Instance().GetSubFolder(QStringLiteral("dbltest"))).filePath(QStringLiteral("block.dbl"));
  ASSERT_TRUE(WriteFileBytes(shipped, ReadFileBytes(Fixture("block.dbl"))));
  const struct {
    const char* what;
    QString path;
    int mode;
    const char* ok;
    bool asks;
    bool previews;
  } cases[] = {
      {"INFO", Path("block.dbl"), 1, "Save", false, false},
      {"a file of the user", Path("block.dbl"), 2, "Save", false, true},
      {"a file shipped with the program", shipped, 2, "Save as...", true, true},
  };
  // The first two cases accept a dialog on the same block.dbl without changing a text, so the
  // description expected below holds for each of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so that asked counts the questions of this dialog alone.
    tFileDialogAnswer file(Path("saved.dbl"));
    cPrepareDblDialog dialog(c.path, c.mode);
    ASSERT_TRUE(dialog.IsValid());
    EXPECT_EQ(dialog.GetOkButton()->text(), QLatin1String(c.ok));
    EXPECT_EQ(dialog.GetBoardPreview() != nullptr || dialog.GetSheetPreview() != nullptr, c.previews);
    // The button is searched by its exact text, because the dialog has other push buttons, such as
    // the one for Ok.
    EXPECT_EQ(dialog.findChild<QPushButton*>() && [&] {
      for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Edit"))
          return true;
      return false;
    }(), c.mode == 2);
    EXPECT_EQ(dialog.GetDescriptionEditor()->GetText(), QStringLiteral("A resistor to ground"));
    dialog.Ok();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(file.asked.size(), c.asks ? 1 : 0);
    EXPECT_EQ(dialog.GetFileName(), c.asks ? Path("saved.dbl") : c.path);
  }
  // Unloadable and unnamed files make no dialog.
  const struct {
    QString path;
    const char* message;
  } invalid[] = {
      {QString(), "Can't modify an unnamed Design Block"},
      {Path("missing.dbl"), "Unable to load Design Block from file %1"},
  };
  for (const auto& c : invalid) {
    answers.Clear();
    cPrepareDblDialog dialog(c.path, 2);
    EXPECT_FALSE(dialog.IsValid());
    // The texts are compared only after this call, so construction and Execute together must give
    // the message exactly once.
    EXPECT_FALSE(dialog.Execute());
    const QString message = QString::fromLatin1(c.message);
    // Only the second message has a place for the path; arg() on a text without one would make Qt
    // print a warning.
    EXPECT_EQ(answers.Texts(), QStringList{message.contains(QLatin1String("%1")) ? message.arg(c.path) : message});
  }
}

TEST_F(DesignBlockDialog, ACancelledFileDialogKeepsTheDialogAndItsTexts)
{
  cEditorWindow* board = OpenFileEditorWindow(Path("pair.brd"));
  ASSERT_NE(board, nullptr);
  // The braces matter: with round brackets this line would declare a function instead of an
  // object.
  tFileDialogAnswer cancel{QString()};
  cPrepareDblDialog dialog(board, false);
  ASSERT_TRUE(dialog.IsValid());
  dialog.GetDescriptionEditor()->GetEdit()->setPlainText(QStringLiteral("typed"));
  dialog.Ok();
  EXPECT_EQ(cancel.asked.size(), 1);
  EXPECT_NE(dialog.result(), int(QDialog::Accepted));
  EXPECT_EQ(dialog.GetDescriptionEditor()->GetText(), QStringLiteral("typed"));
  EXPECT_EQ(dialog.GetFileName(), folder.path()) << "a new block's name is still its folder";
  EXPECT_EQ(dialog.GetDesignBlock()->GetDescription(), QString()) << "nothing applied yet";
}

// Follows the ownership of the block: the dialog has it first, StartEdit passes it to the control
// panel, and it must outlive the dialog.
TEST_F(DesignBlockDialog, EditHandsTheBlockToTheEditorsAndMarksItUnsaved)
{
  cControlPanel* panel = cControlPanel::Instance();
  ASSERT_NE(panel, nullptr);
  tFileDialogAnswer file(Path("never.dbl"));
  // Held by pointer so that the dialog can be destroyed in the middle of the test.
  auto dialog = std::make_unique<cPrepareDblDialog>(Path("block.dbl"), 2);
  ASSERT_TRUE(dialog->IsValid());
  oDesignblock* block = dialog->GetDesignBlock();
  dialog->GetDescriptionEditor()->GetEdit()->setPlainText(QStringLiteral("changed"));
  dialog->StartEdit();
  EXPECT_TRUE(dialog->IsEditStarted());
  EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
  EXPECT_EQ(file.asked, QStringList()) << "no file dialog";
  EXPECT_EQ(panel->GetDesignBlockEdit(), block);
  dialog.reset(); // leaves the block to the editors
  EXPECT_EQ(panel->GetDesignBlockEdit(), block);
  // Reads through the pointer taken before the dialog went, which is valid only because the
  // editors now hold the block. It also shows that StartEdit applied the typed text.
  EXPECT_EQ(block->GetDescription(), QStringLiteral("changed"));
  auto* schematic = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".sch"), false));
  ASSERT_NE(schematic, nullptr);
  EXPECT_TRUE(HasUnsavedChanges(schematic->GetDrawing()));
  EXPECT_EQ(ReadFileBytes(Path("block.dbl")), ReadFileBytes(Fixture("block.dbl"))) << "nothing written";
}

// The second argument true makes the block from the grouped objects instead of the whole drawing.
// Three states are tried in turn: no group, groups that do not match, and a schematic without a
// board.
TEST_F(DesignBlockDialog, ASelectionBecomesCopiesThatTheBlockOwns)
{
  cEditorWindow* board = OpenFileEditorWindow(Path("pair.brd"));
  ASSERT_NE(board, nullptr);
  cEditorWindow* schematic = OpenFileEditorWindow(Path("pair.sch"));
  ASSERT_NE(schematic, nullptr);
  // Nothing grouped: no parts to make a block of.
  {
    // An empty selection makes the dialog invalid without a message, unlike the inconsistent one
    // below.
    cPrepareDblDialog dialog(board, true);
    EXPECT_FALSE(dialog.IsValid());
    EXPECT_EQ(answers.Texts(), QStringList());
  }
  // The schematic's group covers its first sheet, the board's every element: the two
  // copies do not agree.
  TypeCommandLine(board, QStringLiteral("GROUP ALL;"));
  TypeCommandLine(schematic, QStringLiteral("GROUP ALL;"));
  {
    cPrepareDblDialog dialog(board, true);
    EXPECT_FALSE(dialog.IsValid());
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(answers.Texts(), QStringList{"Internal error: selection is inconsistent!"});
  }
  cEditorWindow* single = OpenFileEditorWindow(Path("design.sch"));
  ASSERT_NE(single, nullptr);
  TypeCommandLine(single, QStringLiteral("GROUP ALL;"));
  // Opening a schematic beside the pair warns of the lost annotation.
  answers.Clear();
  auto dialog = std::make_unique<cPrepareDblDialog>(single, true);
  ASSERT_TRUE(dialog->IsValid()) << answers.Texts().join('|').toStdString();
  const oDrawing* copy = dialog->GetDesignBlock()->GetSchematic(false);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, single->GetDrawing()) << "a copy, not the window's drawing";
  EXPECT_EQ(dialog->GetDesignBlock()->GetBoardCount(), 0);
  // The copy goes with the block; the window keeps its drawing.
  dialog.reset();
  // Reaches into the window's drawing after the block is gone, which would fail if the block had
  // owned that drawing.
  EXPECT_NE(single->GetDrawing()->GetSchematic(), nullptr);
  EXPECT_EQ(answers.Texts(), QStringList());
}

} // namespace DesignBlockDialogTest
