// The design-block chooser of PASTE: the folders as a tree, blocks that open into their
// schematic, sheets and boards, the search over names, descriptions and attributes,
// the preview, and the choice of a block file.
#include "commands/pastedbldialog.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "message_answers.h"
#include "scoped_setting.h"
#include "screenshot.h"

#include "editor/objectviewer.h"
#include "library/patterncombobox.h"
#include "model/o_designblock.h"
#include "u_ctrl/textbrowser.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace PasteDblDialogTest {

// Gives the full path of a file in the test data; the name is read as Latin-1.
QString BlockFixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/pastefile/") + QLatin1String(name);
}

// Two folders: the first with block and a sub-folder holding board-only, the second
// with a copy of block named filter; a hidden folder and a text file are left out.
class tBlockFolders
{
public:
  // Members are built before this body runs, so dir already exists here although it is declared
  // last. Folders are made first because the files are written into them.
  tBlockFolders()
  {
    QDir(dir.path()).mkpath(QStringLiteral("one/mech"));
    QDir(dir.path()).mkpath(QStringLiteral("one/.hidden"));
    QDir(dir.path()).mkpath(QStringLiteral("two"));
    WriteFileBytes(dir.filePath(QStringLiteral("one/block.dbl")), ReadFileBytes(BlockFixture("block.dbl")));
    WriteFileBytes(dir.filePath(QStringLiteral("one/mech/board-only.dbl")),
                   ReadFileBytes(BlockFixture("board-only.dbl")));
    // This is a valid block, so only its hidden folder can be the reason for leaving it out. The
    // text file below is the opposite case: a visible folder, but no block file.
    WriteFileBytes(dir.filePath(QStringLiteral("one/.hidden/secret.dbl")), ReadFileBytes(BlockFixture("block.dbl")));
    WriteFileBytes(dir.filePath(QStringLiteral("one/notes.txt")), QByteArray("no block"));
    // The same bytes as block under another name, so the label "filter" can come only from the
    // file name.
    WriteFileBytes(dir.filePath(QStringLiteral("two/filter.dbl")), ReadFileBytes(BlockFixture("block.dbl")));
  }
  // Only the folders of the setting: the installation's examples stay out.
  cScopedSetting noSystemFolders{"Directories.UseSystemDirs", "0"};
  QString One() const { return dir.filePath(QStringLiteral("one")); }
  QString Two() const { return dir.filePath(QStringLiteral("two")); }

  // Removes the folders when it is destroyed, so a tBlockFolders has to outlive the dialogs that
  // read from it. The tests declare it first for that reason.
  QTemporaryDir dir;
};

// Lists direct children only, in tree order. The parent must not be null.
QStringList Labels(QTreeWidgetItem* parent)
{
  QStringList labels;
  for (int i = 0; i < parent->childCount(); ++i)
    labels << parent->child(i)->text(0);
  return labels;
}

QStringList TopLabels(QTreeWidget* tree)
{
  QStringList labels;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    labels << tree->topLevelItem(i)->text(0);
  return labels;
}

// Walks the whole tree depth first, hidden entries included, and returns the first exact match or
// null.
QTreeWidgetItem* Find(QTreeWidget* tree, const QString& label)
{
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0) == label)
      return *it;
  return nullptr;
}

// The labels of the folder and block entries that are shown, in tree order.
QStringList Shown(QTreeWidget* tree)
{
  QStringList labels;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    // The cast is unchecked: each item of the tree has to be a cDblTreeItem.
    const auto* entry = static_cast<cDblTreeItem*>(*it);
    // Boards, schematics and sheets are skipped, so the result does not depend on which blocks
    // have been opened.
    if (entry->GetType() != cDblTreeItem::dtFolder && entry->GetType() != cDblTreeItem::dtBlock)
      continue;
    bool hidden = false;
    // isHidden() tells only an item's own flag. An entry under a hidden folder is out of sight
    // without being flagged, so the parents are asked too.
    for (QTreeWidgetItem* up = *it; up; up = up->parent())
      hidden = hidden || up->isHidden();
    if (!hidden)
      labels << (*it)->text(0);
  }
  return labels;
}

// Setting the text is not enough here; the Return key starts the search, as it does for a user.
void RunSearch(cPasteDblDialog& dialog, const QString& text)
{
  cPatternComboBox* combo = dialog.GetSearchBar()->GetComboBox();
  combo->setEditText(text);
  PressKey(combo, Qt::Key_Return);
}

} // namespace PasteDblDialogTest

using namespace PasteDblDialogTest;

TEST(PasteDblDialog, OneFolderListsItsBlocksAtTheTopAndTwoFoldersAreEntries)
{
  tBlockFolders folders;
  {
    // The inner block ends the dialog and this setting before the two-folder setting below is
    // made, so the two never overlap.
    cScopedSetting setting(QStringLiteral("Directories.Dbl"), folders.One());
    cPasteDblDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Paste Design Block"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Dialog.AddDesignblock"));
    // With a single folder there is no entry "one". Its contents move to the top, without .hidden
    // and notes.txt.
    EXPECT_EQ(TopLabels(dialog.GetTree()), (QStringList{"block", "mech"}));
    EXPECT_EQ(Labels(Find(dialog.GetTree(), QStringLiteral("mech"))), QStringList{"board-only"});
  }
  // A semicolon separates the folders of the setting.
  cScopedSetting setting(QStringLiteral("Directories.Dbl"), folders.One() + QLatin1Char(';') + folders.Two());
  cPasteDblDialog dialog(nullptr);
  EXPECT_EQ(TopLabels(dialog.GetTree()), (QStringList{"one", "two"}));
  EXPECT_EQ(Labels(Find(dialog.GetTree(), QStringLiteral("two"))), QStringList{"filter"});
}

TEST(PasteDblDialog, ABlockOpensIntoItsSchematicSheetsAndBoardsWithAPreview)
{
  tBlockFolders folders;
  cScopedSetting setting(QStringLiteral("Directories.Dbl"), folders.One());
  cPasteDblDialog dialog(nullptr);
  QTreeWidgetItem* block = Find(dialog.GetTree(), QStringLiteral("block"));
  ASSERT_TRUE(block);
  // The policy shows the expand arrow whether or not the item has children yet, so a closed block
  // can be seen to open.
  EXPECT_EQ(block->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  block->setExpanded(true);
  EXPECT_EQ(Labels(block), (QStringList{"Board", "Schematic"}));
  EXPECT_EQ(Labels(Find(dialog.GetTree(), QStringLiteral("Schematic"))), QStringList{"Sheet: 1"});

  // Making the block current fills the preview, the description and the attribute table together.
  dialog.GetTree()->setCurrentItem(block);
  EXPECT_TRUE(dialog.GetPreview()->GetObject()) << "a schematic editor previews the first sheet";
  EXPECT_EQ(dialog.GetDescriptionView()->toPlainText(), QStringLiteral("A resistor to ground"));
  ASSERT_EQ(dialog.GetAttributeTable()->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.GetAttributeTable()->topLevelItem(0)->text(0), QStringLiteral("PURPOSE"));
  EXPECT_EQ(dialog.GetAttributeTable()->topLevelItem(0)->text(1), QStringLiteral("pull down"));
  SaveScreenshot(&dialog, QStringLiteral("paste_design_block"));

  // A double click on a sheet chooses its block.
  dialog.UseItem(Find(dialog.GetTree(), QStringLiteral("Sheet: 1")));
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  // The file is that of the block containing the sheet; the sheet itself leaves no trace in the
  // name.
  EXPECT_EQ(dialog.GetFileName(), folders.dir.filePath(QStringLiteral("one/block.dbl")));
}

TEST(PasteDblDialog, OkWithoutABlockSaysSoAndStaysOpen)
{
  tBlockFolders folders;
  cScopedSetting setting(QStringLiteral("Directories.Dbl"), folders.One());
  // Has to exist before OK is pressed, so that the message is recorded.
  cMessageAnswers answers;
  cPasteDblDialog dialog(nullptr);
  // mech is a folder, so there is a current entry but no block to take.
  dialog.GetTree()->setCurrentItem(Find(dialog.GetTree(), QStringLiteral("mech")));
  dialog.Ok();
  EXPECT_TRUE(answers.Contains(QStringLiteral("No Design Block selected.")));
  EXPECT_TRUE(dialog.GetFileName().isEmpty());
  EXPECT_NE(dialog.result(), int(QDialog::Accepted));
}

TEST(PasteDblDialog, SearchMatchesWordsAlternativesAndWildcardsInTheCheckedScopes)
{
  tBlockFolders folders;
  cScopedSetting setting(QStringLiteral("Directories.Dbl"), folders.One());
  // Names are searched even with both scopes off: "bl?ck" still finds block. Words must all match,
  // so "resistor mounting" finds no block, while "||" needs one side: "ground" finds block by its
  // description and "outline" brings in board-only. "pull" is in an attribute only and finds
  // nothing with that scope unchecked. The folder mech stays shown in each case, even with no
  // block under it.
  const struct {
    const char* text;
    bool description;
    bool attributes;
    QStringList shown;
  } cases[] = {
      {"", true, true, {"block", "mech", "board-only"}},
      {"resistor", true, true, {"block", "mech"}},
      {"resistor", false, true, {"mech"}},
      {"pull down", true, true, {"block", "mech"}},
      {"pull", true, false, {"mech"}},
      {"mech*", true, true, {"mech", "board-only"}},
      {"bl?ck", false, false, {"block", "mech"}},
      {"resistor mounting", true, true, {"mech"}},
      {"ground || outline", true, true, {"block", "mech", "board-only"}},
      {"b*-only", false, false, {"mech", "board-only"}},
  };
  for (const auto& c : cases) {
    // A new dialog per case, so no filter is left over from the search before.
    cPasteDblDialog dialog(nullptr);
    // Scope box 0 covers descriptions and box 1 attributes.
    dialog.GetSearchBar()->GetScopeBox(0)->setChecked(c.description);
    dialog.GetSearchBar()->GetScopeBox(1)->setChecked(c.attributes);
    RunSearch(dialog, QString::fromLatin1(c.text));
    EXPECT_EQ(Shown(dialog.GetTree()), c.shown) << c.text;
  }
  cPasteDblDialog dialog(nullptr);
  RunSearch(dialog, QStringLiteral("nothing-like-this"));
  // The message appears in the description view, not in a message box, and the preview is empty.
  EXPECT_EQ(dialog.GetDescriptionView()->toHtml().contains(QStringLiteral("Sorry, no match!")), true);
  EXPECT_FALSE(dialog.GetPreview()->GetObject());
}
