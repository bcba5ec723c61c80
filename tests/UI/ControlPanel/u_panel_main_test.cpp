// The control panel's main area: the top-level entries built from the folder
// settings, the tree's renaming and updates, the toolbar's pages and update notice.
#include "analytics_recorder.h"
#include "application/version.h"
#include "../../application/window_cleanup.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "cstools.h"
#include "files.h"
#include "kelvoopt.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "UI/textwindow.h"
#include "url_catcher.h"
#include "webapi/googleanalytics.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Every folder setting points below a temporary folder, without the installation's.
class PanelFolders : public ::testing::Test {
protected:
  // The folders are redirected here, before a test builds a tree or a panel, because the top-level
  // entries are made from these settings.
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(home.isValid());
    settings.push_back(std::make_unique<cScopedSetting>("Directories.UseSystemDirs", "0"));
    // The tree keeps its sort column and order there; each test starts from none.
    settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.Header1", nullptr));
    // Only the settings are written; none of the eight folders is created. Tests of missing
    // folders depend on that and check it first.
    for (const char* kind : {"Lbr", "Dbl", "Dru", "Ulp", "Scr", "Cam", "SimModels", "Epf"})
      Set(kind, Folder(kind));
  }
  // The kind doubles as the folder's name directly below the temporary folder, so Folder("Scr")
  // ends in /Scr. The path is only put together; callers that need the folder must make it.
  QString Folder(const char* kind) const { return home.path() + QStringLiteral("/") + QLatin1String(kind); }
  // The scoped setting is kept in the fixture's list, so the value lasts until the fixture goes,
  // not until the calling block ends. A second call for the same kind adds another setting that
  // takes effect over the first, which is how tests replace what SetUp chose.
  void Set(const char* kind, const QString& value)
  {
    settings.push_back(std::make_unique<cScopedSetting>(QStringLiteral("Directories.") + QLatin1String(kind), value));
  }
  // Reads column 0 from top to bottom as the tree stands now, so a call after sortItems gives the
  // sorted order.
  static QStringList TopLevelNames(const QTreeWidget& tree)
  {
    QStringList names;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
      names << tree.topLevelItem(i)->text(0);
    return names;
  }

  // Declared before the settings so that it is destroyed after them: while a setting still names a
  // path below this folder, the folder exists.
  QTemporaryDir home;
  std::vector<std::unique_ptr<cScopedSetting>> settings;
  FileDialogContextHandler contexts;
  cFileDialogAnswer dialogs;
};

// The order belongs to the kind of entry, not to its text: sorted by name, CAM Jobs would come
// first, yet Libraries leads and Projects ends the list. A descending sort must give the exact
// reverse.
TEST_F(PanelFolders, TopLevelEntriesKeepTheirKindOrderInBothDirections)
{
  cPanelTree tree(nullptr);
  BuildTopLevelItems(&tree);
  const QStringList all{"Libraries",     "Design Blocks", "Design Rules", "User Language Programs",
                        "Scripts",       "CAM Jobs",      "SPICE Models", "Projects"};
  EXPECT_EQ(TopLevelNames(tree), all);
  tree.sortItems(0, Qt::DescendingOrder);
  QStringList reversed(all.crbegin(), all.crend());
  EXPECT_EQ(TopLevelNames(tree), reversed);
  ASSERT_NE(tree.GetProjectsItem(), nullptr);
  EXPECT_EQ(tree.GetProjectsItem()->text(0), QStringLiteral("Projects"));
}

// The tree takes back the widths it had when the last run ended; the fit to the entries
// that follows may widen the Name column to whole names but never narrows it.
TEST_F(PanelFolders, TheNameColumnKeepsTheWidthOfTheLastRunWhenItFitsTheEntries)
{
  // One stored header state and the width expected for the Name column. In the second row, 0:300
  // gives column 0 a width of 300, which is kept because the entries need no more. In the third,
  // 0:40 is too narrow, so the width the entries need wins.
  struct tCase {
    const char* stored;
    int width;  // 0: as wide as the entries need
  };
  for (const tCase& c : {tCase{nullptr, 0}, tCase{"1 0:300 1:20 2:104 3:120", 300},
                         tCase{"1 0:40 1:20 2:104 3:120", 0}}) {
    SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
    // Set before the tree exists so that the tree finds it. As it is declared first it is also
    // destroyed last, after the tree that uses the same key.
    const cScopedSetting stored("ControlPanel.Header1", c.stored);
    cPanelTree tree(nullptr);
    BuildTopLevelItems(&tree);
    // The tree is given a size, shown and its events are run before anything is measured, because
    // column widths settle only with the layout of a shown view.
    tree.resize(700, 400);
    tree.show();
    QApplication::processEvents();
    const int needed = tree.NameColumnNeeds();
    // Keeps the third row meaningful: if the entries needed 40 or less, the stored width would be
    // enough and no widening would be tested.
    EXPECT_GT(needed, 40);
    EXPECT_EQ(tree.columnWidth(0), c.width ? c.width : needed);
    tree.hide();
  }
}

// Three lists are emptied after SetUp filled them. Design Blocks and Projects lose their entries,
// while Libraries keeps its own, so code may count on a Libraries entry but not on the others.
TEST_F(PanelFolders, AnEmptyListHasNoEntryButTheLibrariesAreAlwaysThere)
{
  Set("Dbl", QString(QLatin1String("")));
  Set("Lbr", QString(QLatin1String("")));
  Set("Epf", QString(QLatin1String("")));
  cPanelTree tree(nullptr);
  BuildTopLevelItems(&tree);
  const QStringList names = TopLevelNames(tree);
  EXPECT_FALSE(names.contains(QStringLiteral("Design Blocks")));
  EXPECT_FALSE(names.contains(QStringLiteral("Projects")));
  EXPECT_TRUE(names.contains(QStringLiteral("Libraries")));
  // Callers of GetProjectsItem have to expect null, since the item exists only when the project
  // list names a folder.
  EXPECT_EQ(tree.GetProjectsItem(), nullptr);
  // Built again, the entries are made anew and nothing is left of the old ones.
  BuildTopLevelItems(&tree);
  // Comparing the whole list also catches doubled entries, which a second build would leave if it
  // did not remove the first ones.
  EXPECT_EQ(TopLevelNames(tree), names);
}

// Asking for the list is what makes the folder: GetPanelDirectories returns the setting's value
// and, on the way, creates a missing user folder with a DESCRIPTION file in it.
TEST_F(PanelFolders, AMissingFolderIsMadeWithItsDescriptionAndNothingIsAskedWithoutAFileToOffer)
{
  cMessageAnswers answers;
  const QString scripts = Folder("Scr");
  // Were the folder already there, the checks below would pass without anything having been made.
  ASSERT_FALSE(QFileInfo::exists(scripts));
  EXPECT_EQ(GetPanelDirectories(QStringLiteral("Scr")), scripts);
  EXPECT_TRUE(QFileInfo(scripts).isDir());
  // Compared byte by byte, so a change in wording, markup or line breaks shows up here. The list's
  // name goes into both the heading and the sentence.
  EXPECT_EQ(ReadFileBytes(scripts + QStringLiteral("/DESCRIPTION")),
            QByteArray("<b>User SCR Scripts</b>\n<p>\nThis folder contains user SCR Scripts files."));
  GetPanelDirectories(QStringLiteral("Cam"));
  GetPanelDirectories(QStringLiteral("Dru"));
  EXPECT_EQ(ReadFileBytes(Folder("Cam") + QStringLiteral("/DESCRIPTION")),
            QByteArray("<b>User CAM Files</b>\n<p>\nThis folder contains user CAM Files files."));
  // The program brings no script and no rules in these lists: a question could only
  // open a file dialog on an empty folder.
  EXPECT_TRUE(dialogs.asked.isEmpty()) << dialogs.asked.join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

// The script and the rules that the program brings (here in a folder below the test
// program's own) are offered once for a new user folder, by a question that says what
// it does; what the user chooses is copied, or a message says why not.
TEST_F(PanelFolders, TheStartupFilesThatTheProgramBringsAreOfferedWithAQuestionThatSaysWhatItDoes)
{
  // The folder has to lie inside the program's own folder, because only files from there may be
  // copied as start-up files. Qt replaces the XXXXXX with a unique ending and removes the folder
  // when the test ends.
  QTemporaryDir supplied(GetProgramFolder() + QStringLiteral("/supplied-XXXXXX"));
  ASSERT_TRUE(supplied.isValid());
  // A precondition for every row: if this folder did not count as the program's, the rows that
  // expect a copy would fail for a reason unrelated to the question.
  ASSERT_TRUE(IsInProgramFolder(supplied.path()));
  ASSERT_TRUE(WriteFileBytes(supplied.filePath(QStringLiteral("kelvo.scr")), "GRID MM;\n"));
  ASSERT_TRUE(WriteFileBytes(supplied.filePath(QStringLiteral("default.dru")), "description = 'rules'\n"));
  ASSERT_TRUE(WriteFileBytes(supplied.filePath(QStringLiteral("other.scr")), "GRID INCH;\n"));
  // A real, readable script that lies outside the program's folder, so its refusal can only come
  // from where it lies.
  const QString outside = home.path() + QStringLiteral("/mine.scr");
  ASSERT_TRUE(WriteFileBytes(outside, "GRID MIL;\n"));
  // Yes copies the offered file, No copies nothing, and mbIgnore stands for the button that opens
  // the file dialog. In the fourth row the dialog returns other.scr, and its text GRID INCH; ends
  // up in the user folder under the name kelvo.scr: the chosen file gives the content, the offered
  // file gives the name.
  const struct {
    const char* kind;
    const char* file;
    int answer;
    const char* chosen;     // the file dialog's answer after Choose File...
    const char* question;   // the beginning of the question
    const char* copied;     // what the user folder holds afterwards; null: nothing
    const char* message;    // a part of the message shown after the question
  } cases[] = {
      {"Scr", "kelvo.scr", mbYes, nullptr, "Copy the start-up script into your folder?", "GRID MM;\n", nullptr},
      {"Dru", "default.dru", mbYes, nullptr, "Copy the default design rules into your folder?",
       "description = 'rules'\n", nullptr},
      {"Scr", "kelvo.scr", mbNo, nullptr, "Copy the start-up script into your folder?", nullptr, nullptr},
      {"Scr", "kelvo.scr", mbIgnore, "other.scr", "Copy the start-up script", "GRID INCH;\n", nullptr},
      {"Scr", "kelvo.scr", mbIgnore, "<outside>", "Copy the start-up script", nullptr,
       "only a file that comes with the program is copied here"},
      {"Dru", "default.dru", mbIgnore, "missing.dru", "Copy the default design rules", nullptr, "is not a file"},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.answer) + " " + (c.chosen ? c.chosen : ""));
    // Each row gets a folder that does not exist yet, round1, round2 and so on, because the offer
    // is made only when the folder is new.
    const QString user = home.path() + QStringLiteral("/round%1").arg(++round);
    // The setting holds a list separated by semicolons. The first folder is the user's and gets
    // created; the second is where the file to offer is found.
    Set(c.kind, user + QLatin1Char(';') + supplied.path());
    cMessageAnswers answers;
    // The answer has to be in place before GetPanelDirectories runs, as the question is asked and
    // answered inside that call.
    answers.Answer(c.answer);
    // The dialog recorder belongs to the fixture and is shared by all rows; without clearing it,
    // the count below would include dialogs of earlier rows.
    dialogs.asked.clear();
    // Without a choice the dialog answers with a null string. The marker <outside> stands for the
    // script in the home folder; other names are taken from the supplied folder, where missing.dru
    // does not exist and so leads to the "is not a file" message.
    dialogs.answer = !c.chosen ? QString()
                     : QLatin1String(c.chosen) == QLatin1String("<outside>")
                         ? outside
                         : supplied.filePath(QLatin1String(c.chosen));
    GetPanelDirectories(QLatin1String(c.kind));
    // Stops the row here when no question came, since first() must not be called on an empty list.
    ASSERT_GE(answers.Messages().size(), 1);
    EXPECT_TRUE(answers.Messages().first().text.startsWith(QLatin1String(c.question)))
        << answers.Messages().first().text.toStdString();
    EXPECT_TRUE(answers.Messages().first().text.contains(QDir::toNativeSeparators(user)))
        << "it names the folder it copies into";
    // The file dialog may open only after the button that asks for it; Yes and No settle the
    // matter without one.
    EXPECT_EQ(dialogs.asked.size(), c.answer == mbIgnore ? 1 : 0);
    // The target carries the offered file's name whatever was chosen, so a copy of other.scr is
    // looked for as kelvo.scr.
    const QString target = user + QLatin1Char('/') + QLatin1String(c.file);
    if (c.copied)
      EXPECT_EQ(ReadFileBytes(target), QByteArray(c.copied));
    else
      EXPECT_FALSE(QFileInfo::exists(target));
    // A refused choice gives two messages, the question and then an error that says why. Success
    // and a plain No end with the question alone.
    if (c.message) {
      ASSERT_EQ(answers.Messages().size(), 2);
      EXPECT_TRUE(answers.Messages().at(1).text.contains(QLatin1String(c.message)))
          << answers.Messages().at(1).text.toStdString();
      EXPECT_TRUE(answers.Messages().at(1).flags & mkError);
    } else {
      EXPECT_EQ(answers.Messages().size(), 1) << answers.Texts().join(QLatin1Char('\n')).toStdString();
    }
    // The folder is there now: it is not offered again.
    GetPanelDirectories(QLatin1String(c.kind));
    // The count must not grow on the second call, not even after No or a refused file: declining
    // once is final for that folder.
    EXPECT_EQ(answers.Messages().size(), c.message ? 2 : 1);
  }
}

// Nobody answers a question in a run without windows, nor in a run of a -C command,
// which may show windows but waits for nobody: the folder is made all the same.
TEST_F(PanelFolders, AHeadlessRunIsNeverAskedAboutTheStartupFiles)
{
  QTemporaryDir supplied(GetProgramFolder() + QStringLiteral("/supplied-XXXXXX"));
  ASSERT_TRUE(supplied.isValid());
  ASSERT_TRUE(WriteFileBytes(supplied.filePath(QStringLiteral("kelvo.scr")), "GRID MM;\n"));
  cMessageAnswers answers;
  {
    // The list names a folder with a script to offer, so in an attended run the question would
    // come. The silence checked at the end is therefore due to the kind of run.
    Set("Scr", Folder("Scr") + QLatin1Char(';') + supplied.path());
    // The flag is global and is taken back before the second block; left on, it would keep that
    // block silent and hide whether the -C command does so by itself.
    SetUnattendedRun(true);
    GetPanelDirectories(QStringLiteral("Scr"));
    SetUnattendedRun(false);
    EXPECT_TRUE(QFileInfo(Folder("Scr")).isDir());
  }
  {
    // A new folder name is needed because the first block has already made the other one, and an
    // existing folder is offered nothing anyway.
    const QString user = home.path() + QStringLiteral("/scripts2");
    Set("Scr", user + QLatin1Char(';') + supplied.path());
    cArgsKelvo args(QString(), QStringLiteral("kelvo"),
                    {QStringLiteral("kelvo"), QStringLiteral("-C"), QStringLiteral("QUIT;")}, QString(),
                    QStringLiteral("KELVO_PANEL_MAIN_TEST_UNSET"));
    // Both checks come before the arguments are made known to the program, so a failure that
    // leaves the test early cannot leave a pointer to them behind.
    ASSERT_TRUE(args.Parse());
    ASSERT_FALSE(args.command.isNull());
    SetArgsKelvo(&args);
    GetPanelDirectories(QStringLiteral("Scr"));
    // The arguments are a local object of this block, so the program's pointer to them has to be
    // cleared before the block ends.
    SetArgsKelvo(nullptr);
    EXPECT_TRUE(QFileInfo(user).isDir());
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(dialogs.asked.isEmpty());
}

// An item that may be renamed and records what it was asked.
class RenamableItem : public cPanelTreeBase {
public:
  // The item starts with the name "old" and is handed to the tree, which deletes it; tests keep
  // only a plain pointer. The accept flag fixes the outcome of each later Rename.
  RenamableItem(QTreeWidget* tree, bool accept)
      : cPanelTreeBase(tree, QStringLiteral("old"), nullptr, nullptr, true, false), accept(accept)
  {
  }
  bool CanRename() const override { return true; }
  bool Rename(const QString& newName) override
  {
    // Recorded before the answer is given, so refused names are listed too and a test can tell
    // "asked and refused" from "never asked".
    asked << newName;
    return accept;
  }
  bool accept;
  QStringList asked;
};

// StartRename remembers the old name, and the next text set in column 0 counts as what the user
// typed. The item is then asked through Rename, and if it refuses, the old text comes back.
TEST(PanelTreeRename, AnEmptyOrRefusedNameRestoresTheOldOne)
{
  // The first row would accept any name, yet expects no question: an empty text is turned down by
  // the tree before the item hears of it.
  const struct {
    const char* typed;
    bool accept;
    const char* shown;
    QStringList asked;
  } cases[] = {
      {"", true, "old", {}},
      {"new", false, "old", {"new"}},
      {"new", true, "new", {"new"}},
  };
  for (const auto& c : cases) {
    cPanelTree tree(nullptr);
    auto* item = new RenamableItem(&tree, c.accept);
    tree.setCurrentItem(item);
    ASSERT_TRUE(item->StartRename());
    // The remembered name is static, shared by all trees and not kept per item. It has to be empty
    // again after each rename, or the next ordinary text change would be taken for one.
    EXPECT_EQ(cPanelTree::GetRenameText(), QStringLiteral("old"));
    item->setText(0, QLatin1String(c.typed));
    EXPECT_EQ(item->text(0), QLatin1String(c.shown)) << c.typed;
    EXPECT_EQ(item->asked, c.asked) << c.typed;
    EXPECT_TRUE(cPanelTree::GetRenameText().isEmpty());
    // A change that does not come from the editor is no rename.
    item->setText(0, QStringLiteral("other"));
    EXPECT_EQ(item->asked, c.asked) << c.typed;
  }
  // The same name again asks the item nothing.
  cPanelTree tree(nullptr);
  auto* item = new RenamableItem(&tree, true);
  ASSERT_TRUE(item->StartRename());
  item->setText(0, QStringLiteral("old"));
  EXPECT_TRUE(item->asked.isEmpty());
}

// An item view puts its in-place editor into the viewport as a line edit. Hidden ones are passed
// over, because a closed editor may linger until it is deleted.
bool EditorOpen(const QTreeWidget& tree)
{
  for (const QLineEdit* editor : tree.viewport()->findChildren<QLineEdit*>())
    if (editor->isVisible())
      return true;
  return false;
}

TEST(PanelTreeRename, F2OnAnItemThatKeepsItsNameOpensNoEditor)
{
  QTemporaryDir folder;
  ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("sub"))));
  // The open project's folder with work in it keeps its name.
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("sub/kelvo.epf")), "[Kelvo]\n"));
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("sub/board.brd")), "b"));
  // Makes the subfolder the open project, which together with the board in it is what forbids the
  // renaming.
  const cScopedSetting project{"Project.Dir", folder.filePath(QStringLiteral("sub")).toUtf8().constData()};
  cMessageAnswers answers;
  cPanelTree tree(nullptr);
  auto* entry = new cPanelTreeDir(&tree, QStringLiteral("Entry"), folder.path(), QString(), QStringLiteral("*"), 'Z',
                                  false);
  // Expanding the entry is what reads the folder; the child checked next comes from the disk.
  entry->setExpanded(true);
  ASSERT_EQ(entry->childCount(), 1);
  QTreeWidgetItem* sub = entry->child(0);
  // An editable item is one for which Qt's own F2 handling would open an editor. Only because of
  // this flag does the missing editor below show that the panel's tree steps in first.
  ASSERT_TRUE(sub->flags() & Qt::ItemIsEditable) << "the view itself would edit it";
  tree.show();
  tree.setCurrentItem(sub);
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(&tree, &f2);
  // The key must be reported as handled even though no editor opens, otherwise it would travel on
  // to the parent widgets.
  EXPECT_TRUE(f2.isAccepted());
  EXPECT_FALSE(EditorOpen(tree));
  EXPECT_TRUE(cPanelTree::GetRenameText().isEmpty());
  EXPECT_TRUE(answers.Contains(QStringLiteral("Close your current project before renaming it.")));

  // The counter-check: the same key on an item that may be renamed does open an editor, which also
  // proves that EditorOpen can see one.
  auto* renamable = new RenamableItem(&tree, true);
  tree.setCurrentItem(renamable);
  QKeyEvent again(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(&tree, &again);
  EXPECT_TRUE(EditorOpen(tree));
  EXPECT_EQ(cPanelTree::GetRenameText(), QStringLiteral("old"));
}

// With no URL the name is null. With several, the first one's local path is taken and the rest are
// ignored, whatever their file types.
TEST(PanelTreeDrops, OnlyTheFirstUrlCounts)
{
  QMimeData data;
  EXPECT_TRUE(cPanelTree::GetDroppedFileName(&data).isNull());
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/a/first.brd")), QUrl::fromLocalFile(QStringLiteral("/b/c.sch")),
                QUrl::fromLocalFile(QStringLiteral("/d/e.lbr"))});
  EXPECT_EQ(cPanelTree::GetDroppedFileName(&data), QStringLiteral("/a/first.brd"));
}

// Adds a main area of its own, without the surrounding panel window, to the redirected folders.
class PanelMainArea : public PanelFolders {
protected:
  void SetUp() override
  {
    // Must come first: cPanelMain fills its tree from the folder settings, which until then are
    // those of earlier tests or the user.
    PanelFolders::SetUp();
    main = std::make_unique<cPanelMain>(nullptr);
    // The buttons are found by object name, so renaming one in the program breaks these tests at
    // the check below.
    home_ = main->findChild<QPushButton*>(QStringLiteral("ControlPanelStartPageBtn"));
    preview = main->findChild<QPushButton*>(QStringLiteral("ControlPanelPreviewBtn"));
    update = main->findChild<QPushButton*>(QStringLiteral("ControlPanelUpdateBtn"));
    ASSERT_TRUE(home_ && preview && update);
  }
  // A toolbar shows or hides an added widget through its action, so the action is asked. The
  // button's own isVisible() would be false in any case here, as the main area is never shown on
  // screen. False is also the answer when the button is not on the toolbar.
  bool UpdateShown() const
  {
    auto* bar = main->findChild<QToolBar*>(QStringLiteral("ControlPanelToolBar"));
    for (QAction* action : bar->actions())
      if (bar->widgetForAction(action) == update)
        return action->isVisible();
    return false;
  }

  // As a member of the derived fixture it is destroyed before the settings and the temporary
  // folder of the base.
  std::unique_ptr<cPanelMain> main;
  QPushButton* home_ = nullptr;
  QPushButton* preview = nullptr;
  QPushButton* update = nullptr;
};

TEST_F(PanelMainArea, TheStartPageShowsFirstAndSelectingAnItemShowsThePreview)
{
  EXPECT_EQ(main->objectName(), QStringLiteral("ControlPanel.Splitter"));
  ASSERT_NE(cPanelDisplay::Instance(), nullptr);
  ASSERT_NE(cPanelDisplayList::Instance(), nullptr);
  EXPECT_TRUE(home_->isChecked());
  EXPECT_EQ(main->GetStack()->currentIndex(), 0);
  // Page 0 of the stack is the start page and page 1 the preview. Selecting an item is enough to
  // switch; no button is clicked.
  main->GetTree()->setCurrentItem(main->GetTree()->topLevelItem(0));
  EXPECT_EQ(main->GetStack()->currentIndex(), 1);
  EXPECT_TRUE(preview->isChecked());
  EXPECT_FALSE(home_->isChecked());
  EXPECT_TRUE(cPanelDisplay::Instance()->toPlainText().contains(QStringLiteral("Managed libraries")))
      << "the Libraries entry describes itself";
  home_->click();
  EXPECT_EQ(main->GetStack()->currentIndex(), 0);
  // Clicking the checked button unchecks it and leaves the page on screen.
  home_->click();
  EXPECT_FALSE(home_->isChecked());
  EXPECT_EQ(main->GetStack()->currentIndex(), 0);
}

// The third argument is the button's label. If it is empty, the label is made from the version,
// and a version that is not newer changes nothing.
TEST_F(PanelMainArea, OnlyANewerVersionShowsTheUpdateButton)
{
  const QVersionNumber own = QVersionNumber::fromString(GetVersionString());
  // Leaving out the last part makes a smaller version: from 3.1.4 it would give 3.1, while the
  // newer one below would be 4.0.0.
  const QString older = QVersionNumber(own.majorVersion(), own.minorVersion()).toString();
  main->SetUpdateAvailable(GetVersionString(), QStringLiteral("http://127.0.0.1/x"), QStringLiteral("Same"));
  main->SetUpdateAvailable(older, QStringLiteral("http://127.0.0.1/x"), QString());
  EXPECT_FALSE(UpdateShown());
  EXPECT_TRUE(update->text().isEmpty());

  // Moves to the preview first, so that the start page seen afterwards is the work of the notice
  // and not just the page that was there from the start.
  main->GetTree()->setCurrentItem(main->GetTree()->topLevelItem(0));
  const QString newer = QVersionNumber(own.majorVersion() + 1, 0, 0).toString();
  main->SetUpdateAvailable(newer, QStringLiteral("http://127.0.0.1/new"), QString());
  EXPECT_TRUE(UpdateShown());
  EXPECT_EQ(update->text(), QStringLiteral("Update to ") + newer);
  EXPECT_EQ(main->GetStack()->currentIndex(), 0) << "the notice shows the start page";
  main->SetUpdateAvailable(older, QStringLiteral("http://127.0.0.1/x"), QStringLiteral("Old"));
  EXPECT_EQ(update->text(), QStringLiteral("Update to ") + newer) << "an earlier notice stays";
}

TEST_F(PanelMainArea, AnUpdateFindsTheSameItemAgainAndARebuildEmptiesThePreview)
{
  const QString libraries = Folder("Lbr");
  ASSERT_TRUE(WriteFileBytes(libraries + QStringLiteral("/parts.lbr"), "x"));
  cPanelTree* tree = main->GetTree();
  auto* entry = dynamic_cast<cPanelTreeBase*>(tree->topLevelItem(0));
  ASSERT_NE(entry, nullptr);
  // Libraries: the user folder and the managed libraries.
  entry->setExpanded(true);
  ASSERT_GE(entry->childCount(), 1);
  auto* folder = dynamic_cast<cPanelTreeBase*>(entry->child(0));
  ASSERT_NE(folder, nullptr);
  // The item holds the canonical path, which differs from the setting's when the temporary folder
  // is reached through a symbolic link.
  EXPECT_EQ(folder->GetPath(false, QString()), QDir(libraries).canonicalPath());
  EXPECT_TRUE(cPanelTree::SelectItemByPath(entry, libraries + QStringLiteral("/parts.lbr"), false, true));
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("parts.lbr"));
  // The key is noted as text because an update may replace the items; a pointer to the old current
  // item could not be relied on afterwards.
  const QString key = cPanelTree::GetItemKey(dynamic_cast<cPanelTreeBase*>(tree->currentItem()));

  ASSERT_TRUE(WriteFileBytes(libraries + QStringLiteral("/more.lbr"), "x"));
  // The slot is called by its name through Qt's meta-object system, so the compiler does not check
  // it: a changed name or argument list shows up only at run time. Within one thread the call is
  // finished when it returns.
  QMetaObject::invokeMethod(tree, "slotUpdate", Q_ARG(QString, libraries + QStringLiteral("/more.lbr")),
                            Q_ARG(QString, QString()), Q_ARG(bool, false), Q_ARG(bool, false), Q_ARG(bool, false));
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("parts.lbr")) << "found again by its key";
  EXPECT_EQ(cPanelTree::GetItemKey(dynamic_cast<cPanelTreeBase*>(tree->currentItem())), key);
  EXPECT_EQ(folder->childCount(), 2) << "the written library joined its folder";

  // Puts known text into the preview, so that its being empty after the rebuild says something.
  cPanelDisplay::Instance()->setHtml(QStringLiteral("<p>shown</p>"));
  // The name "*" asks for a rebuild of the whole tree instead of an update for one file. The item
  // pointers from above are not used after it, and no item is current any more.
  QMetaObject::invokeMethod(tree, "slotUpdate", Q_ARG(QString, QStringLiteral("*")), Q_ARG(QString, QString()),
                            Q_ARG(bool, false), Q_ARG(bool, false), Q_ARG(bool, false));
  EXPECT_TRUE(cPanelDisplay::Instance()->toPlainText().isEmpty());
  EXPECT_EQ(tree->currentItem(), nullptr);
}

}  // namespace

namespace {

TEST_F(PanelFolders, AFileToldThroughTheOneArgumentFormReachesTheTree)
{
  cControlPanel* panel = cControlPanel::Instance();
  cPanelTree* tree = panel->GetMain()->GetTree();
  QTreeWidgetItem* projects = tree->topLevelItem(tree->topLevelItemCount() - 1);
  ASSERT_EQ(projects->text(0), QStringLiteral("Projects"));
  const QString folder = Folder("Epf") + QStringLiteral("/amp");
  ASSERT_TRUE(QDir().mkpath(folder));
  projects->setExpanded(true);
  ASSERT_EQ(projects->childCount(), 1);
  QTreeWidgetItem* amp = projects->child(0);
  // Opened while still empty, so the board that appears later can only have come through the
  // notification, not through a first reading of the folder.
  amp->setExpanded(true);
  EXPECT_EQ(amp->childCount(), 0);

  const QString written = folder + QStringLiteral("/amp.brd");
  ASSERT_TRUE(WriteFileBytes(written, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))));
  NotifyFileChanged(written);
  ASSERT_EQ(amp->childCount(), 1);
  EXPECT_EQ(amp->child(0)->text(0), QStringLiteral("amp.brd"));
  // Removed and told again, the item goes.
  ASSERT_TRUE(QFile::remove(written));
  // The same call as for the new file: whether an item is added or removed depends on whether the
  // file exists when the tree is told.
  NotifyFileChanged(written);
  EXPECT_EQ(amp->childCount(), 0);
  // The panel is a single shared instance and would outlive this test's temporary folder and
  // settings, so it is closed while both still exist.
  CloseEditorWindowsAndPanel();
}

}  // namespace

namespace {

TEST_F(PanelFolders, ClickingAProjectOpensItAndClickingItAgainClosesIt)
{
  // The test starts with no project open, whatever the settings held before.
  const cScopedSetting project{"Project.Dir", nullptr};
  const QString folder = Folder("Epf") + QStringLiteral("/amp");
  ASSERT_TRUE(QDir().mkpath(folder));
  // The project file is what makes the folder count as a project, as IsProject confirms below.
  ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/kelvo.epf"), "[Kelvo]\nVersion=\"09 06 02\"\n"));
  cControlPanel* panel = cControlPanel::Instance();
  cPanelTree* tree = panel->GetMain()->GetTree();
  QTreeWidgetItem* projects = tree->topLevelItem(tree->topLevelItemCount() - 1);
  projects->setExpanded(true);
  ASSERT_EQ(projects->childCount(), 1);
  auto* amp = dynamic_cast<cPanelTreeDir*>(projects->child(0));
  ASSERT_TRUE(amp && amp->IsProject());
  QAction* close = nullptr;
  for (QAction* action : panel->findChildren<QAction*>())
    if (action->text() == QLatin1String("&Close project"))
      close = action;
  ASSERT_TRUE(close);
  EXPECT_FALSE(close->isEnabled());

  // DefaultAction works as a switch: the first call stores the folder's canonical path in
  // Project.Dir, the second empties it again. The used mark, the menu entry and the window title
  // have to follow in both directions.
  amp->DefaultAction();
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Project.Dir")), QDir(folder).canonicalPath());
  EXPECT_TRUE(amp->IsUsed()) << "the open project shows as used";
  EXPECT_TRUE(close->isEnabled());
  EXPECT_TRUE(panel->GetDocumentTitle(true).endsWith(QDir::toNativeSeparators(QDir(folder).canonicalPath())));

  amp->DefaultAction();
  EXPECT_TRUE(KelvoRc.GetString(QStringLiteral("Project.Dir")).isEmpty());
  EXPECT_FALSE(amp->IsUsed());
  EXPECT_FALSE(close->isEnabled());
  EXPECT_EQ(panel->GetDocumentTitle(true), QStringLiteral("Control Panel"));
  CloseEditorWindowsAndPanel();
}

}  // namespace

namespace {

TEST_F(PanelMainArea, TheHomeAndUpdateButtonsAreCountedInTheUsageAnalytics)
{
  tAnalyticsRecorder& analytics = AnalyticsRecorder();
  // Throws away what earlier tests and the building of the main area may have left waiting, so
  // that the list below holds only this test's hits.
  analytics.TakePendingHits();
  analytics.SetEnabled(true);
  tUrlCatcher browser;
  // This gives the first start-page hit. The update notice brings up the start page as well and
  // gives the second, and the press on the button gives the third.
  main->ShowStartPage();
  main->SetUpdateAvailable(QStringLiteral("99.0.0"), QStringLiteral("http://127.0.0.1:1/update"),
                           QStringLiteral("Get it"));
  // The signal is sent directly because the button reacts to being pressed, not to a completed
  // click. The address then goes to the catcher instead of a browser.
  emit update->pressed();
  const QStringList hits = analytics.TakePendingHits();
  // The recorder is shared by the whole program and is switched off again before the results are
  // compared.
  analytics.SetEnabled(false);
  EXPECT_EQ(hits, (QStringList{QStringLiteral("t=event&ec=controlpanel&ea=click&el=start-page&ev=0"),
                               QStringLiteral("t=event&ec=controlpanel&ea=click&el=start-page&ev=0"),
                               QStringLiteral("t=event&ec=controlpanel&ea=click&el=update&ev=0")}));
  EXPECT_EQ(update->text(), QStringLiteral("Get it"));
  EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:1/update"))});
}

TEST(PanelProcesses, TheProgramsThePanelStartedAreEndedTogether)
{
  // Programs earlier tests started stay listed, as the panel never deletes them.
  const int before = cProcess::Running().size();
  // A process is listed from its construction on; neither of these has been started when the count
  // is checked.
  cProcess first;
  cProcess second;
  EXPECT_EQ(cProcess::Running().size(), before + 2);
  // Thirty seconds is far longer than the five allowed below, so a program that merely ran to its
  // end could not pass for one that was ended.
  first.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  second.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(first.waitForStarted() && second.waitForStarted());
  TerminateExternalProcesses();
  EXPECT_TRUE(first.waitForFinished(5000));
  EXPECT_TRUE(second.waitForFinished(5000));
  // QProcess reports a program killed by a signal as a crash, which sets it apart from a normal
  // exit.
  EXPECT_EQ(first.exitStatus(), QProcess::CrashExit) << "ended by a signal";
  {
    // Its construction and destruction cancel out. The two ended processes still count, because
    // the list follows the objects' lifetime and not whether their programs run.
    cProcess gone;
  }
  EXPECT_EQ(cProcess::Running().size(), before + 2) << "a deleted process leaves the list";
}

}  // namespace
