// The note on libraries, doc/library.txt of the program folder, that the control panel's
// Libraries entry points to: the entry's description names it, and the menu entries the
// two name are the ones the Libraries entry's context menu has.
#include "install_data.h"

#include "file_contents.h"
#include "file_dialog_answer.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// The texts of a menu's entries as the user reads them, without their shortcut marks.
QStringList EntryTexts(QMenu* menu)
{
  QStringList texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator())
      texts << action->text().remove(QLatin1Char('&'));
  return texts;
}

}  // namespace

TEST(LibraryNote, TheLibrariesEntryPointsToTheNoteAndBothNameItsMenuEntries)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  cScopedSetting libraries("Directories.Lbr", home.path());
  // A new user folder's start-up offers are cancelled, as they are without a display.
  cFileDialogAnswer offers;
  cPanelTree tree(nullptr);
  BuildTopLevelItems(&tree);
  ASSERT_GT(tree.topLevelItemCount(), 0);
  auto* entry = dynamic_cast<cPanelTreeBase*>(tree.topLevelItem(0));
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->text(0), QStringLiteral("Libraries"));
  const std::unique_ptr<QMenu> menu(entry->ContextMenu());
  ASSERT_TRUE(menu);
  const QStringList entries = EntryTexts(menu.get());

  const QString description = entry->GetDescription();
  EXPECT_TRUE(description.contains(QStringLiteral("library.txt in the doc folder"))) << qPrintable(description);
  const QString note = QString::fromUtf8(ReadFileBytes(InstalledPath(QStringLiteral("doc/library.txt"))));
  ASSERT_FALSE(note.isEmpty());

  // Every quoted text of the description and the note that names a menu entry (one
  // beginning with "Open" or "Use") is one of the entry's menu.
  const QRegularExpression quoted(QStringLiteral("\"((?:Open|Use)[a-z ]+)\""));
  for (const QString& text : {description, note}) {
    int found = 0;
    for (auto match = quoted.globalMatch(text); match.hasNext(); ++found) {
      const QString name = match.next().captured(1);
      EXPECT_TRUE(entries.contains(name)) << qPrintable(name) << " is no entry of: " << qPrintable(entries.join('|'));
    }
    EXPECT_GT(found, 0) << qPrintable(text);
  }
  EXPECT_TRUE(note.contains(QStringLiteral("\"Use all\""))) << qPrintable(note);
}
