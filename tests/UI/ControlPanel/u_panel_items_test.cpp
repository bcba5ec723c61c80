// The rows of the control panel's tree over small folders: what a folder lists, in
// which order, and how a refresh follows the disk.
#include "controls/iconset.h"
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "file_contents.h"
#include "files.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "UI/textwindow.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTextEdit>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test an empty folder on disk and a tree of its own. A test writes files, puts an
// entry over the folder with Entry() and compares the rows with what is on disk; the tree changes
// only when it is cleared, expanded or refreshed, so the order of writing and refreshing is part
// of what is tested.
class PanelTreeItems : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // The used marks are the program's icons.
    LoadSvgIcons(GetProgramFolder());
  }
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    // The canonical form matters where the temporary folder lies behind a symbolic link: root is
    // compared with the paths and titles the entries report, and those comparisons are by exact
    // text.
    root = QDir(folder.path()).canonicalPath();
  }
  QString Path(const QString& name) const { return root + QLatin1Char('/') + name; }
  // A failed ASSERT in here or in MakeDir only leaves the helper; the test is marked as failed but
  // runs on. Names may contain a subfolder, which the callers make first.
  void Write(const QString& name, const QByteArray& bytes = "text\n") { ASSERT_TRUE(WriteFileBytes(Path(name), bytes)); }
  void MakeDir(const QString& name) { ASSERT_TRUE(QDir().mkpath(Path(name))); }
  // A top-level entry over the one folder, expanded.
  cPanelTreeDir* Entry(const QString& filter = QStringLiteral("*"), char type = 'Z')
  {
    // The tree owns the entry. tree.clear() deletes it, so tests that clear the tree call Entry()
    // again instead of keeping the old pointer.
    auto* item = new cPanelTreeDir(&tree, QStringLiteral("Entry"), root, QString(), filter, type, false);
    item->setExpanded(true);
    return item;
  }
  // Lists the direct children only, in the order the tree holds them, so comparing the result also
  // checks the sorting.
  static QStringList Names(const QTreeWidgetItem* item)
  {
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
      names << item->child(i)->text(0);
    return names;
  }

  QTemporaryDir folder;
  QString root;
  // The tree keeps its sort order there when it goes; the next test starts from none.
  cScopedSetting header{"ControlPanel.Header1", nullptr};
  // Has to stay below header: members are destroyed in reverse order, so the tree stores its sort
  // order while header is still there to put the setting back.
  cPanelTree tree{nullptr};
};

TEST_F(PanelTreeItems, NamesSortNaturallyFoldersFirstAndByTypeWhenAsked)
{
  // Digits compare as numbers and case is ignored, so A2 comes before a9 and a9 before a10. With
  // sort "1" the extension decides first, which moves z.brd ahead of the .sch files. Descending
  // order turns the whole list round, and the folder goes last.
  for (const char* name : {"a10.sch", "a9.sch", "A2.sch", "z.brd"})
    Write(QLatin1String(name));
  MakeDir(QStringLiteral("zeta"));
  const struct {
    const char* sort;
    Qt::SortOrder order;
    QStringList expected;
  } cases[] = {
      {"0", Qt::AscendingOrder, {"zeta", "A2.sch", "a9.sch", "a10.sch", "z.brd"}},
      {"1", Qt::AscendingOrder, {"zeta", "z.brd", "A2.sch", "a9.sch", "a10.sch"}},
      {"0", Qt::DescendingOrder, {"z.brd", "a10.sch", "a9.sch", "A2.sch", "zeta"}},
  };
  for (const auto& c : cases) {
    // Set before the entry is built and valid for one round only, so that both the listing and the
    // explicit sort below work under the setting of this case.
    const cScopedSetting sort{"ControlPanel.View.Sort", c.sort};
    tree.clear();
    tree.header()->setSortIndicator(0, c.order);
    cPanelTreeDir* entry = Entry();
    tree.sortItems(0, c.order);
    EXPECT_EQ(Names(entry), c.expected) << c.sort << " " << int(c.order);
  }
}

TEST_F(PanelTreeItems, BackupsDescriptionsAndTheProjectFileAreNotListed)
{
  const cScopedSetting extended{"ControlPanel.View.Extended", "0"};
  for (const char* name : {"board.b#1", "lib.l##", "sheet.s#9", "rules.d#2", "DESCRIPTION", "kelvo.epf", "board.brd",
                           "notes", "keep.b#0"})
    Write(QLatin1String(name));
  // The length is given because the bytes are not meant as a string: two control bytes and four
  // letters make 6. The control bytes keep the file from counting as text, and its extension is
  // not one of the known kinds.
  Write(QStringLiteral("binary.dat"), QByteArray("\x01\x02text", 6));
  cPanelTreeDir* entry = Entry();
  QStringList names = Names(entry);
  // Sorted here so that the comparison is about which files are listed and not about the order of
  // the tree.
  names.sort();
  // "notes" holds text; "keep.b#0" is no backup copy; the binary file needs the
  // extended view.
  EXPECT_EQ(names, (QStringList{"board.brd", "keep.b#0", "notes"}));
  for (int i = 0; i < entry->childCount(); ++i)
    if (entry->child(i)->text(0) == QLatin1String("notes"))
      EXPECT_NE(dynamic_cast<cPanelTreeFileTxt*>(entry->child(i)), nullptr) << "text content makes a text item";

  // Takes over from the "0" set above. The tree is cleared and filled again because the rows
  // already there were chosen under the old setting. The project file stays hidden in the extended
  // view as well.
  const cScopedSetting on{"ControlPanel.View.Extended", "1"};
  tree.clear();
  entry = Entry();
  EXPECT_TRUE(Names(entry).contains(QStringLiteral("binary.dat")));
  EXPECT_FALSE(Names(entry).contains(QStringLiteral("kelvo.epf")));
}

TEST_F(PanelTreeItems, EachKnownExtensionGetsItsKind)
{
  const struct {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so each case can carry its
    // own type check.
    bool (*is)(QTreeWidgetItem*);
  } cases[] = {
      {"a.brd", [](QTreeWidgetItem* i) { return dynamic_cast<cPanelTreeFileBrd*>(i) != nullptr; }},
      {"a.SCH", [](QTreeWidgetItem* i) { return dynamic_cast<cPanelTreeFileSch*>(i) != nullptr; }},
      {"a.lbr", [](QTreeWidgetItem* i) { return dynamic_cast<cPanelTreeFileLbr*>(i) != nullptr; }},
      {"a.dbl", [](QTreeWidgetItem* i) { return dynamic_cast<cPanelTreeFileDbl*>(i) != nullptr; }},
      {"a.cam", [](QTreeWidgetItem* i) { return dynamic_cast<cPanelTreeFileCam*>(i) != nullptr; }},
      {"a.dru", [](QTreeWidgetItem* i) { return dynamic_cast<cPanelTreeFileDru*>(i) != nullptr; }},
      {"a.scr", [](QTreeWidgetItem* i) { return dynamic_cast<cPanelTreeFileScr*>(i) != nullptr; }},
      {"a.ulp", [](QTreeWidgetItem* i) { return dynamic_cast<cPanelTreeFileUlp*>(i) != nullptr; }},
      {"a.mdl", [](QTreeWidgetItem* i) { return dynamic_cast<cPanelTreeFileMdl*>(i) != nullptr; }},
      {"a.txt", [](QTreeWidgetItem* i) { return dynamic_cast<cPanelTreeFileTxt*>(i) != nullptr; }},
      {"a.pdf", [](QTreeWidgetItem* i) {
         // The cast alone would also accept the special file kinds derived from cPanelTreeFile;
         // IsGeneric() tells that none of them was chosen.
         auto* file = dynamic_cast<cPanelTreeFile*>(i);
         return file && file->IsGeneric();
       }},
  };
  for (const auto& c : cases) {
    tree.clear();
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    // One control byte is no text, so the kind can only come from the name. a.txt still has to
    // become a text item, and a.SCH shows that the case of the extension does not matter.
    Write(QLatin1String(c.name), QByteArray("\x01", 1));
    cPanelTreeDir* entry = Entry();
    ASSERT_EQ(entry->childCount(), 1) << c.name;
    EXPECT_TRUE(c.is(entry->child(0))) << c.name;
    // The static casts rely on each case giving some kind of cPanelTreeFile. They go down to that
    // class first and then up to its base, where the type letter is asked for; it is 'F' for each
    // kind of file.
    EXPECT_EQ(static_cast<cPanelTreeBase*>(static_cast<cPanelTreeFile*>(entry->child(0)))->GetTypeChar(), 'F')
        << c.name;
  }
}

TEST_F(PanelTreeItems, TheNameFilterOfTheTreeLimitsTheFiles)
{
  Write(QStringLiteral("a.lbr"));
  Write(QStringLiteral("b.brd"));
  MakeDir(QStringLiteral("sub"));
  // The pattern applies to files only. The folder "sub" does not match "*.lbr" and is listed all
  // the same, while b.brd is left out.
  cPanelTreeDir* entry = Entry(QStringLiteral("*.lbr"), 'A');
  EXPECT_EQ(Names(entry), (QStringList{"sub", "a.lbr"}));
}

TEST_F(PanelTreeItems, RefreshAddsANewFileRemovesAGoneFolderAndIgnoresOtherTrees)
{
  Write(QStringLiteral("a.txt"));
  MakeDir(QStringLiteral("gone"));
  cPanelTreeDir* entry = Entry();
  ASSERT_EQ(Names(entry), (QStringList{"gone", "a.txt"}));

  // Both files are on disk before the refresh. Only b.txt is named in the call, so c.txt must stay
  // out of the list until the full re-scan at the end.
  Write(QStringLiteral("b.txt"));
  Write(QStringLiteral("c.txt"));
  EXPECT_TRUE(entry->Refresh(Path(QStringLiteral("b.txt")), false));
  EXPECT_EQ(Names(entry), (QStringList{"gone", "a.txt", "b.txt"})) << "exactly the file named";

  // A change elsewhere leaves the entry as it is.
  EXPECT_TRUE(entry->Refresh(QStringLiteral("/elsewhere/x/c.txt"), false));
  EXPECT_EQ(entry->childCount(), 3);

  ASSERT_TRUE(QDir(Path(QStringLiteral("gone"))).removeRecursively());
  // The path no longer exists at this point. Naming it is enough for the entry to drop the item,
  // and the call still returns true.
  EXPECT_TRUE(entry->Refresh(Path(QStringLiteral("gone")), false));
  EXPECT_EQ(Names(entry), (QStringList{"a.txt", "b.txt"}));

  // A full re-scan finds what was written meanwhile, each file once.
  EXPECT_TRUE(entry->Refresh(QString(), false));
  EXPECT_EQ(Names(entry), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(PanelTreeItems, CollapsingAndExpandingAgainKeepsOneItemPerFileAndOpenSubfolders)
{
  MakeDir(QStringLiteral("sub"));
  Write(QStringLiteral("sub/inner.txt"));
  Write(QStringLiteral("a.txt"));
  cPanelTreeDir* entry = Entry();
  // Folders sort before files, so the first child is "sub" and not a.txt. The pointer is kept to
  // see later whether the item survives.
  QTreeWidgetItem* sub = entry->child(0);
  ASSERT_EQ(sub->text(0), QStringLiteral("sub"));
  sub->setExpanded(true);
  ASSERT_EQ(Names(sub), QStringList{"inner.txt"});
  // Two rounds, so that items added again on each expansion would show up as repeats in the list.
  for (int round = 0; round < 2; ++round) {
    entry->setExpanded(false);
    entry->setExpanded(true);
  }
  EXPECT_EQ(Names(entry), (QStringList{"sub", "a.txt"}));
  // The pointers are compared, since a new item with the same name would pass a check by text but
  // would have lost its open state. This has to be an ASSERT because the lines below read through
  // sub.
  ASSERT_EQ(entry->child(0), sub) << "the same item stays";
  EXPECT_TRUE(sub->isExpanded());
  EXPECT_EQ(Names(sub), QStringList{"inner.txt"});
}

TEST_F(PanelTreeItems, ATopLevelEntryDropsRepeatsAndMissingFoldersAndStandsForTheOneLeft)
{
  // Four parts for one folder: the path itself, its upper-case form, a folder that does not exist
  // and the lower-case form. One is left, in the first spelling, and the entry then stands for
  // that folder itself instead of holding it as a child.
  const QString list = root + QLatin1Char(';') + root.toUpper() + QLatin1Char(';') + Path(QStringLiteral("missing")) +
                       QLatin1Char(';') + root.toLower();
  // Only a case-insensitive file system would find the other spellings; they are the
  // same folder by name all the same.
  auto* entry = new cPanelTreeDir(&tree, QStringLiteral("Entry"), list, QString(), QStringLiteral("*"), 'Z', false);
  EXPECT_FALSE(entry->IsSeveral());
  EXPECT_EQ(entry->GetPath(false, QString()), root);
  EXPECT_TRUE(entry->IsRoot());

  QTemporaryDir other;
  const QString two = root + QLatin1Char(';') + other.path();
  // With two different folders the entry has no path of its own and gets one child for each, in
  // the order of the list. The children are there without expanding the entry, they have the type
  // letters 'a' and 'b' instead of the 'E' of their parent, and both count as roots.
  auto* pair = new cPanelTreeDir(&tree, QStringLiteral("Pair"), two, QString(), QStringLiteral("*.scr"), 'E', false);
  EXPECT_TRUE(pair->IsSeveral());
  EXPECT_TRUE(pair->GetPath(false, QString()).isEmpty());
  ASSERT_EQ(pair->childCount(), 2);
  auto* first = static_cast<cPanelTreeDir*>(pair->child(0));
  auto* second = static_cast<cPanelTreeDir*>(pair->child(1));
  EXPECT_EQ(first->GetPath(false, QString()), root);
  EXPECT_EQ(first->GetTypeChar(), 'a');
  EXPECT_EQ(second->GetTypeChar(), 'b');
  EXPECT_TRUE(first->IsRoot() && second->IsRoot());
  QMenu* menu = pair->ContextMenu();
  EXPECT_EQ(menu, nullptr) << "a script entry over two folders has no menu";
  // The EXPECT above does not stop the test, so a menu that was returned against expectation is
  // freed here; deleting null does nothing.
  delete menu;
}

TEST_F(PanelTreeItems, AFolderDescribesItselfAndAProjectFolderShowsItsMark)
{
  // The blanks around the first line are there to be trimmed. The description keeps the tags and
  // line ends, while the summary is the first line without tags: "My parts". The text in "plain"
  // has no tags, so each of its lines gets a break, and the last line also gets the line end it
  // lacks.
  Write(QStringLiteral("DESCRIPTION"), "  <b>My parts</b>  \nsecond line\n");
  MakeDir(QStringLiteral("proj"));
  Write(QStringLiteral("proj/kelvo.epf"), "[Kelvo]\n");
  MakeDir(QStringLiteral("plain"));
  Write(QStringLiteral("plain/DESCRIPTION"), "Only text\nand more");
  // No project is open to begin with, so "proj" is recognised as a project by its kelvo.epf alone
  // and is not yet used.
  const cScopedSetting project{"Project.Dir", nullptr};
  cPanelTreeDir* entry = Entry();
  EXPECT_EQ(entry->text(2), QStringLiteral("My parts"));
  EXPECT_EQ(entry->GetDescription(), QStringLiteral("<b>My parts</b>\nsecond line\n"));
  // The children are sorted by name, "plain" before "proj", and DESCRIPTION is not listed, which
  // fixes these two positions.
  auto* projectItem = static_cast<cPanelTreeDir*>(entry->child(1));
  auto* plainItem = static_cast<cPanelTreeDir*>(entry->child(0));
  ASSERT_EQ(projectItem->text(0), QStringLiteral("proj"));
  EXPECT_TRUE(projectItem->IsProject());
  EXPECT_FALSE(projectItem->IsUsed());
  EXPECT_FALSE(projectItem->icon(1).isNull()) << "a project shows the used mark";
  EXPECT_TRUE(projectItem->GetDescription().startsWith(QStringLiteral("<b>Empty Project</b>")));
  EXPECT_FALSE(plainItem->IsProject());
  EXPECT_EQ(plainItem->GetDescription(), QStringLiteral("Only text<br>\nand more<br>\n")) << "plain text gets breaks";

  // The open project is shown as used, after a refresh too.
  const cScopedSetting open{"Project.Dir", Path(QStringLiteral("proj")).toUtf8().constData()};
  // The setting alone changes nothing in the rows. The re-scan must update the existing item, as
  // projectItem is read again right after it.
  EXPECT_TRUE(entry->Refresh(QString(), false));
  EXPECT_TRUE(projectItem->IsUsed());
}

// A new project says "Empty Project" until it holds a file: after a schematic, a
// board and a library it no longer does. The used marks tell what a click does.
TEST_F(PanelTreeItems, AProjectThatGetsFilesIsNoLongerEmptyAndItsMarksSayWhatAClickDoes)
{
  MakeDir(QStringLiteral("proj"));
  Write(QStringLiteral("proj/kelvo.epf"), "[Kelvo]\n");
  const cScopedSetting closed{"Project.Dir", nullptr};
  cPanelTreeDir* entry = Entry();
  auto* projectItem = static_cast<cPanelTreeDir*>(entry->child(0));
  ASSERT_TRUE(projectItem->IsProject());
  EXPECT_EQ(projectItem->text(2), QStringLiteral("Empty Project"));
  EXPECT_EQ(projectItem->toolTip(1), QStringLiteral("Click to open this project"));
  // The library is a real one because it is put to use further down. For the schematic and the
  // board two bytes are enough, since only their presence counts here.
  const QByteArray library = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.lbr"));
  ASSERT_FALSE(library.isEmpty());
  for (const char* name : {"proj/first.sch", "proj/first.brd", "proj/mylib.lbr"}) {
    Write(QLatin1String(name), QLatin1String(name).endsWith(QLatin1String(".lbr")) ? library : QByteArray("x\n"));
    // The refresh goes to the entry above the project and names a file inside it, while the
    // project is still closed. The summary of the closed project has to change nevertheless.
    EXPECT_TRUE(entry->Refresh(Path(QLatin1String(name)), false));
    EXPECT_NE(projectItem->text(2), QStringLiteral("Empty Project")) << name;
    EXPECT_FALSE(projectItem->GetDescription().contains(QStringLiteral("Empty Project"))) << name;
  }
  const cScopedSetting open{"Project.Dir", Path(QStringLiteral("proj")).toUtf8().constData()};
  EXPECT_TRUE(entry->Refresh(QString(), false));
  EXPECT_EQ(projectItem->toolTip(1), QStringLiteral("The open project: click to close it"));

  // The library's item is looked for among the children, so the project is opened first. The loop
  // goes by name instead of position because the schematic and the board are listed too.
  projectItem->setExpanded(true);
  cPanelTreeFileLbr* libraryItem = nullptr;
  for (int i = 0; i < projectItem->childCount(); ++i)
    if (projectItem->child(i)->text(0) == QStringLiteral("mylib.lbr"))
      libraryItem = dynamic_cast<cPanelTreeFileLbr*>(projectItem->child(i));
  ASSERT_NE(libraryItem, nullptr);
  const QString unused = QStringLiteral("Not in use: click to use this library, so that ADD lists its parts");
  const QString used = QStringLiteral("In use: ADD lists the parts of this library. Click to stop using it");
  // Whether a new library starts in use is not assumed; the tooltip only has to agree with
  // IsUsed(), both before and after the toggle.
  EXPECT_EQ(libraryItem->toolTip(1), libraryItem->IsUsed() ? used : unused);
  const bool before = libraryItem->IsUsed();
  libraryItem->ToggleUsed();
  EXPECT_NE(libraryItem->IsUsed(), before);
  EXPECT_EQ(libraryItem->toolTip(1), libraryItem->IsUsed() ? used : unused);
  // Takes the library out of use whichever state the toggle left, and does so while its file still
  // exists.
  UseLibraryFile(false, Path(QStringLiteral("proj/mylib.lbr")));
  // Projects are emptied again: the next description comes back.
  QFile::remove(Path(QStringLiteral("proj/first.sch")));
  QFile::remove(Path(QStringLiteral("proj/first.brd")));
  QFile::remove(Path(QStringLiteral("proj/mylib.lbr")));
  EXPECT_TRUE(entry->Refresh(QString(), false));
  EXPECT_EQ(projectItem->text(2), QStringLiteral("Empty Project"));
  // The library list is one instance for the whole process and outlives this test. It is tidied
  // last, when the file is gone and the library counts as missing.
  cLbrToc::Instance().RemoveMissingLibraries();
}

TEST_F(PanelTreeItems, AChangedDescriptionFileIsReadAgainOnRefresh)
{
  Write(QStringLiteral("DESCRIPTION"), "first");
  cPanelTreeDir* entry = Entry();
  EXPECT_EQ(entry->text(2), QStringLiteral("first"));
  // The text is stored exactly as given, without a line end added.
  ASSERT_TRUE(entry->WriteDescription(QStringLiteral("second")));
  EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("DESCRIPTION"))), QByteArray("second"));
  QFile::remove(Path(QStringLiteral("DESCRIPTION")));
  // DESCRIPTION has no row of its own, but a refresh that names it makes the folder read its
  // summary again.
  EXPECT_TRUE(entry->Refresh(Path(QStringLiteral("DESCRIPTION")), false));
  EXPECT_EQ(entry->text(2), QString()) << "a removed description empties the summary";
}

TEST(PanelTreeFiles, TextFilesAreThoseWithoutControlBytes)
{
  QTemporaryDir folder;
  // Tab, line feed, carriage return and form feed are allowed; the zero byte, the bell and byte 1
  // are not. High bytes pass even if they are not valid UTF-8. An empty file counts as text, a
  // missing one does not. "a\0b" needs its length, or the array would end at the zero byte and
  // hold just "a".
  const struct {
    QByteArray bytes;
    bool text;
  } cases[] = {
      {QByteArray(), true},
      {"plain text\r\n\tand tabs\f", true},
      {"\xc3\xa4 umlaut and \xff high bytes", true},
      {QByteArray("a\0b", 3), false},
      {"bell\a", false},
      {QByteArray(2000, 'x') + QByteArray("\x01", 1), true},  // beyond the first 1024 bytes
  };
  int n = 0;
  for (const auto& c : cases) {
    // The files are named 0, 1, 2 and so on, so no case reads what another one wrote.
    const QString path = folder.filePath(QString::number(n++));
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    EXPECT_EQ(IsTextFile(path), c.text) << c.bytes.left(20).toStdString();
  }
  EXPECT_FALSE(IsTextFile(folder.filePath(QStringLiteral("missing"))));
  EXPECT_FALSE(IsTextFile(folder.path())) << "a folder cannot be read as a file";
}

TEST(PanelTreeFiles, BackupCopiesAreRecognisedByTheirExtension)
{
  // A backup ends in a dot, one of the small letters b, l, s or d, a '#' and then a digit from 1
  // to 9 or a second '#'. So x.b#1 and x.s## match, while x.b#0, the capital in x.B#1, the letter
  // in x.c#1 and the missing dot in b#1 do not.
  const struct {
    const char* name;
    bool backup;
  } cases[] = {
      {"x.b#1", true}, {"x.l#9", true}, {"x.s##", true}, {"x.d#3", true}, {"x.b#0", false},
      {"x.B#1", false}, {"x.c#1", false}, {"x.brd", false}, {"b#1", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsBackupFile(QLatin1String(c.name)), c.backup) << c.name;
}

}  // namespace

namespace {

TEST_F(PanelTreeItems, AnEditedDescriptionIsWrittenAndShownAndAnUnchangedOneIsNot)
{
  Write(QStringLiteral("DESCRIPTION"), "  <b>Old</b>\n");
  cPanelTreeDir* entry = Entry();
  // The cases build on each other over the same file. Accepting without a change must leave the
  // leading blanks in the file, a rejected edit must leave file and summary alone, and only the
  // last case replaces the text.
  const struct {
    const char* typed;  // null: accepted as it came
    bool accept;
    QByteArray stored;
    const char* summary;
  } cases[] = {
      {nullptr, true, "  <b>Old</b>\n", "Old"},
      {"<b>New</b> text", false, "  <b>Old</b>\n", "Old"},
      {"<b>New</b> text", true, "<b>New</b> text", "New text"},
  };
  for (const auto& c : cases) {
    cModalDriver driver;
    QString title;
    QString shown;
    // Queued before EditDescription() is called, because that call returns only when the dialog
    // has closed; the handler runs while it waits.
    driver.Queue([&](QWidget* dialog) {
      auto* editor = qobject_cast<cHtmlEditor*>(dialog);
      ASSERT_TRUE(editor);
      title = editor->windowTitle();
      shown = editor->GetEdit()->toPlainText();
      if (c.typed)
        editor->GetEdit()->setPlainText(QLatin1String(c.typed));
      if (c.accept) {
        editor->GetOkButton()->click();
      } else {
        // The document is marked as unchanged before the dialog is rejected, so a check for
        // unsaved edits finds none. Only one handler is queued, so only one dialog can be
        // answered.
        editor->GetEdit()->document()->setModified(false);
        editor->done(QDialog::Rejected);
      }
    });
    entry->EditDescription();
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(title, QStringLiteral("Description of ") + root);
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("DESCRIPTION"))), c.stored) << (c.typed ? c.typed : "as it came");
    EXPECT_EQ(entry->text(2), QLatin1String(c.summary)) << (c.typed ? c.typed : "as it came");
  }
}

}  // namespace

namespace {

QStringList MenuTexts(QMenu* menu)
{
  QStringList texts;
  if (!menu)
    return {QStringLiteral("<none>")};
  for (const QAction* action : menu->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  delete menu;
  return texts;
}

TEST_F(PanelTreeItems, EachFolderOffersTheEntriesOfItsKind)
{
  MakeDir(QStringLiteral("proj"));
  Write(QStringLiteral("proj/kelvo.epf"), "[Kelvo]\n");
  MakeDir(QStringLiteral("plain"));
  const cScopedSetting project{"Project.Dir", nullptr};
  cPanelTreeDir* projects = Entry();
  auto* plain = static_cast<cPanelTreeDir*>(projects->child(0));
  auto* proj = static_cast<cPanelTreeDir*>(projects->child(1));
  ASSERT_EQ(proj->text(0), QStringLiteral("proj"));
  EXPECT_EQ(MenuTexts(proj->ContextMenu()), (QStringList{"&Open Project", "&New", "-", "&Rename", "&Copy", "&Delete",
                                                         "&Edit Description", "-", "&Use all", "Use &none",
                                                         "&Search in folder"}));
  EXPECT_EQ(MenuTexts(plain->ContextMenu()), (QStringList{"New &Folder", "New &Project", "-", "&Rename", "&Copy",
                                                          "&Delete", "&Edit Description", "-", "&Use all", "Use &none",
                                                          "&Search in folder"}));
  // A project's New menu makes files only in the open project.
  for (const bool open : {false, true}) {
    // A null setting means that no project is open. The entries of the New menu are the same both
    // times; only whether the menu is enabled differs.
    const cScopedSetting current{"Project.Dir", open ? Path(QStringLiteral("proj")).toUtf8().constData() : nullptr};
    std::unique_ptr<QMenu> menu(proj->ContextMenu());
    // Position 1 is "&New", as the list compared above shows.
    QMenu* newMenu = menu->actions().at(1)->menu();
    ASSERT_TRUE(newMenu);
    // Read before the next line, since MenuTexts deletes the submenu. A deleted QObject leaves its
    // parent's list of children, so the unique_ptr does not delete it again with the outer menu.
    EXPECT_EQ(newMenu->isEnabled(), open);
    EXPECT_EQ(MenuTexts(newMenu), (QStringList{"&Schematic", "&Board", "&Library", "-", "CAM &Job", "-", "&DAZ",
                                               "S&cript", "&Text", "-", "&Folder", "&Project"}));
  }

  // Deletes the entries above; projects, plain and proj must not be used from here on.
  tree.clear();
  // A top-level entry stands for a configured path, so its menu has no Rename, Copy or Delete,
  // unlike the folders inside an entry.
  auto* libraries = new cPanelTreeDir(&tree, QStringLiteral("Libraries"), root, QString(), QStringLiteral("*.lbr"), 'A',
                                      false);
  EXPECT_EQ(MenuTexts(libraries->ContextMenu()),
            (QStringList{"New &Folder", "-", "&Edit Description", "-", "Open library &manager", "&Use all",
                         "Use &none", "&Search in folder"}));
  auto* scripts = new cPanelTreeDir(&tree, QStringLiteral("Scripts"), root, QString(), QStringLiteral("*.scr"), 'E',
                                    false);
  EXPECT_EQ(MenuTexts(scripts->ContextMenu()), (QStringList{"New &Folder", "-", "&Edit Description", "&Search in folder"}));
  // A folder of the program's examples is never changed from the tree, only copied.
  auto* examples = new cPanelTreeDir(&tree, QStringLiteral("Examples"), GetProgramFolder() + QStringLiteral("/bin"),
                                     QString(), QStringLiteral("*.scr"), 'E', false);
  // Checked first because the short menu depends on it. The entry has the same filter and type
  // letter as the scripts entry, so the place of the folder alone makes the difference.
  ASSERT_TRUE(examples->IsInProgramDir());
  EXPECT_EQ(MenuTexts(examples->ContextMenu()), QStringList{"&Copy"});
}

TEST_F(PanelTreeItems, TheLibraryManagerOfTheLibrariesEntryTellsTheTreeOfChangesAfterwards)
{
  auto* libraries = new cPanelTreeDir(&tree, QStringLiteral("Libraries"), root, QString(), QStringLiteral("*.lbr"), 'A',
                                      false);
  // Holds the menu until the end of the test, as the action triggered below belongs to it.
  std::unique_ptr<QMenu> menu(libraries->ContextMenu());
  QAction* open = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == QLatin1String("Open library &manager"))
      open = action;
  ASSERT_NE(open, nullptr);
  QStringList told;
  QString shownWith;
  // The listener refers to the local list told, so it is removed again before the list goes out of
  // scope.
  const int listener = AddFileChangeListener([&](int kind, const QString& path) {
    told << QStringLiteral("%1:%2").arg(kind).arg(path);
  });
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    // Notes what was told up to the moment the dialog is open. Nothing after the bar means that no
    // change had been reported by then.
    shownWith = dialog->windowTitle() + QLatin1Char('|') + told.join(QLatin1Char(','));
    qobject_cast<QDialog*>(dialog)->reject();
  });
  open->trigger();
  RemoveFileChangeListener(listener);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(shownWith, QStringLiteral("Library Manager|")) << "nothing told while it runs";
  // Exactly one message, with an empty path, and it comes even though the dialog was rejected.
  EXPECT_EQ(told, QStringList{QStringLiteral("0:")});
}

TEST_F(PanelTreeItems, FindingAPathOpensOnlyTheFoldersOnTheWayAndClosesThemWhenItIsNotThere)
{
  MakeDir(QStringLiteral("a/b"));
  MakeDir(QStringLiteral("other"));
  Write(QStringLiteral("a/b/deep.txt"));
  auto* entry = new cPanelTreeDir(&tree, QStringLiteral("Entry"), root, QString(), QStringLiteral("*"), 'Z', false);
  ASSERT_FALSE(entry->isExpanded());
  // The folders on the way have to be opened to look inside them. As the file is not found, the
  // entry is closed again and the tree looks as before.
  EXPECT_FALSE(cPanelTree::SelectItemByPath(entry, Path(QStringLiteral("a/b/missing.txt")), false, true));
  EXPECT_FALSE(entry->isExpanded()) << "closed again";
  // The folders are written "A/B" here and "a/b" on disk, so the search ignores case.
  EXPECT_TRUE(cPanelTree::SelectItemByPath(entry, Path(QStringLiteral("A/B/deep.txt")), false, true));
  ASSERT_NE(tree.currentItem(), nullptr);
  EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("deep.txt"));
  QTreeWidgetItem* other = entry->child(1);
  ASSERT_EQ(other->text(0), QStringLiteral("other"));
  EXPECT_FALSE(other->isExpanded()) << "a folder off the way stays closed";
  // Without expanding, a closed folder is not searched.
  entry->child(0)->setExpanded(false);
  EXPECT_FALSE(cPanelTree::SelectItemByPath(entry, Path(QStringLiteral("a/b/deep.txt")), false, false));
}

}  // namespace
