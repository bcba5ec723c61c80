// What the file items of the control panel's tree do beyond opening: the menus of each
// kind and which entries an open editor enables, the commands they hand to the editor
// windows, examples opened as copies, design rules and design block descriptions
// edited from the tree.
#include "../../application/window_cleanup.h"
#include "checks/designrules.h"
#include "commands/commands.h"
#include "controls/iconset.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindows.h"
#include "editor/windowfiles.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "file_windows.h"
#include "files.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "print/print.h"
#include "process_runner.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The entries of the menu, a disabled one followed by " (off)", a checked one by " (on)".
QStringList Entries(QMenu* menu)
{
  // The caller gives the menu up here: it is deleted on return, after its texts were copied out. A
  // separator reads "-", so an entry's place in the list counts the separators too.
  std::unique_ptr<QMenu> owned(menu);
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    QString text = action->isSeparator() ? QStringLiteral("-") : action->text();
    if (!action->isEnabled())
      text += QStringLiteral(" (off)");
    if (action->isChecked())
      text += QStringLiteral(" (on)");
    texts << text;
  }
  return texts;
}

// What the window's queue holds: command codes as numbers, words as they are.
QStringList Queued(cEditorWindow* window)
{
  QStringList entries;
  // The entries are only looked at, not taken out, so the window can still carry them out
  // afterwards and a test may ask twice.
  const CommandQueue& queue = window->GetQueue();
  for (int i = 0; i < queue.Count(); ++i) {
    const cEvent* entry = queue.At(i);
    entries << (entry->code == evWord ? entry->GetText() : QString::number(entry->code));
  }
  return entries;
}

// The path is relative to the test data folder. Tests work on copies of these files and leave the
// data itself as it is.
QString Fixture(const char* path)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(path);
}

// Gives each test a temporary home folder, an empty tree and a start without editor windows. Tests
// put files under Path(), fetch a tree item for one with Item(), trigger it, and then look at the
// window queues, the files on disk or the recorded messages.
class PanelFileActions : public ::testing::Test {
protected:
  static void SetUpTestSuite() { LoadSvgIcons(GetProgramFolder()); }
  void SetUp() override
  {
    // Windows left by an earlier test would enable menu entries and receive commands, so they go
    // before anything else is set up.
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(home.isValid());
    // Paths are compared as plain strings with those of the tree and the windows. Resolving links
    // first keeps a linked temporary folder from giving one file two spellings.
    root = QDir(home.path()).canonicalPath();
    panel = cControlPanel::Instance();
  }
  void TearDown() override
  {
    // The items go first, while the windows and the panel they act on are still there.
    tree.clear();
    CloseTextWindows();
    CloseEditorWindowsAndPanel();
  }
  QString Path(const QString& name) const { return root + QLatin1Char('/') + name; }
  void Copy(const char* fixture, const QString& target)
  {
    // QFile::copy does not overwrite, so the target must not exist yet; tests that use a name
    // twice remove the file first. A failure here ends only this helper, not the test that called
    // it.
    ASSERT_TRUE(QFile::copy(Fixture(fixture), target)) << fixture;
  }
  // The tree's item of the file in its folder.
  cPanelTreeFile* Item(const QString& file)
  {
    // The new folder entry belongs to the tree. Each call adds another one, and tree.clear()
    // deletes them together with the items handed out, so a pointer from here must not be used
    // after a clear.
    auto* entry = new cPanelTreeDir(&tree, QStringLiteral("Entry"), QFileInfo(file).absolutePath(), QString(),
                                    QStringLiteral("*"), 'Z', false);
    // Expanding comes before the search, since the loop sees only the children that exist at that
    // moment.
    entry->setExpanded(true);
    // Subfolders drop out by the cast, and a file matches by its full path. Without a match the
    // result is null, which callers check before they use the item.
    for (int i = 0; i < entry->childCount(); ++i)
      if (auto* item = dynamic_cast<cPanelTreeFile*>(entry->child(i)); item && item->GetPath(false, QString()) == file)
        return item;
    return nullptr;
  }
  cEditorWindow* OpenEditor(const char* fixture, const QString& name)
  {
    Copy(fixture, Path(name));
    return OpenFileEditorWindow(Path(name));
  }

  // The order of these members matters: the folder must exist before kelvoHome reads its path.
  // Destruction runs the other way round, so the tree goes first and the environment is restored
  // before the folder is deleted.
  QTemporaryDir home;
  QString root;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cScopedSetting project{"Project.Dir", ""};
  cScopedSetting header{"ControlPanel.Header1", nullptr};
  cMessageAnswers answers;
  cControlPanel* panel = nullptr;
  cPanelTree tree{nullptr};
};

// Builds the menu of each file twice, first with no editor open and then with a board window, and
// compares all its texts in order. Only entries for a board, and the library's general update, may
// lose their " (off)" in between.
TEST_F(PanelFileActions, EachKindOffersItsEntriesEnabledByTheOpenEditors)
{
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("files"))));
  // The files under test have a folder of their own; the board opened for the second pass is put
  // beside it, in the root.
  const QString files = Path(QStringLiteral("files/"));
  ASSERT_TRUE(WriteFileBytes(files + QStringLiteral("run.scr"), "GRID 3.5;\n"));
  ASSERT_TRUE(WriteFileBytes(files + QStringLiteral("tool.ulp"), "exit(0);\n"));
  ASSERT_TRUE(WriteFileBytes(files + QStringLiteral("notes.txt"), "notes\n"));
  ASSERT_TRUE(WriteFileBytes(files + QStringLiteral("job.cam"), "{}\n"));
  ASSERT_TRUE(cDesignRules().WriteDruFile(files + QStringLiteral("rules.dru")));
  Copy("model/data/design.lbr", files + QStringLiteral("parts.lbr"));
  Copy("model/data/design.brd", files + QStringLiteral("x.brd"));
  // These five entries start the menu of each kind here, and the cases append what is special to
  // theirs.
  const QStringList file{"&Open", "Show in Explorer", "&Rename", "&Delete", "&Copy"};
  const struct {
    const char* name;
    QStringList withoutEditors;
    QStringList withBoard;
  } cases[] = {
      {"notes.txt", file + QStringList{"-", "&Print"}, file + QStringList{"-", "&Print"}},
      {"job.cam", file, file},
      {"x.brd", file + QStringList{"-", "&Print..."}, file + QStringList{"-", "&Print..."}},
      {"run.scr",
       file + QStringList{"-", "&Print", "-", "Execute in &Schematic (off)", "Execute in &Board (off)",
                          "Execute in &Library (off)"},
       file + QStringList{"-", "&Print", "-", "Execute in &Schematic (off)", "Execute in &Board",
                          "Execute in &Library (off)"}},
      {"tool.ulp",
       file + QStringList{"-", "&Print", "-", "Run in &Schematic (off)", "Run in &Board (off)",
                          "Run in &Library (off)"},
       file + QStringList{"-", "&Print", "-", "Run in &Schematic (off)", "Run in &Board", "Run in &Library (off)"}},
      {"rules.dru", file + QStringList{"-", "Load into &Board (off)"}, file + QStringList{"-", "Load into &Board"}},
      {"parts.lbr",
       file + QStringList{"-", "&Use", "U&pdate (off)", "Update in &Library (off)", "-", "Create &managed library"},
       file + QStringList{"-", "&Use", "U&pdate", "Update in &Library (off)", "-", "Create &managed library"}},
  };
  // The pass without editors must come first, because the board window opened for the second one
  // stays open until the end of the test.
  for (const bool board : {false, true}) {
    if (board)
      ASSERT_TRUE(OpenEditor("model/data/design.brd", QStringLiteral("open.brd")));
    for (const auto& c : cases) {
      // A new item is made for each file and pass, and the tree is emptied after it, so no menu
      // can depend on what an earlier item remembered.
      cPanelTreeFile* item = Item(files + QLatin1String(c.name));
      ASSERT_TRUE(item) << c.name;
      EXPECT_EQ(Entries(item->ContextMenu()), board ? c.withBoard : c.withoutEditors) << c.name;
      tree.clear();
    }
  }
  // The use entry shows the library's mark as it is now.
  auto* library = dynamic_cast<cPanelTreeFileLbr*>(Item(files + QStringLiteral("parts.lbr")));
  ASSERT_TRUE(library);
  // The mark is set before the menu is built, because the menu takes the state over when it is
  // made.
  library->ToggleUsed();
  std::unique_ptr<QMenu> menu(library->ContextMenu());
  // The menu is never popped up, so it has to be given its size by hand before a picture of it can
  // be taken.
  menu->adjustSize();
  EXPECT_GT(CountInk(SaveScreenshot(menu.get(), QStringLiteral("control_panel_library_menu"))), 0);
  // Entries() deletes the menu it gets, so the pointer is released to it; keeping it here as well
  // would delete the menu twice.
  EXPECT_TRUE(Entries(menu.release()).contains(QStringLiteral("&Use (on)")));
}

// The paste entry depends on the loaded block: it is missing before Display(), present but off
// while no editor is open, and on with a board window. Its wording follows the contents of the
// file.
TEST_F(PanelFileActions, ADesignBlockOffersItsPasteOnceThePreviewLoadedIt)
{
  const struct {
    const char* fixture;
    const char* entry;
  } cases[] = {
      {"commands/data/pastefile/block.dbl", "&Add to drawing"},
      {"commands/data/pastefile/board-only.dbl", "&Add to board"},
  };
  for (const auto& c : cases) {
    const QString file = Path(GetFileNamePart(QLatin1String(c.fixture)));
    Copy(c.fixture, file);
    auto* item = dynamic_cast<cPanelTreeFileDbl*>(Item(file));
    ASSERT_TRUE(item) << c.fixture;
    // The missing entry is looked for by "&Add" alone, which covers both wordings.
    EXPECT_FALSE(Entries(item->ContextMenu()).join(QLatin1Char('|')).contains(QStringLiteral("&Add"))) << c.fixture;
    item->Display();
    ASSERT_TRUE(item->GetDesignBlock()) << c.fixture;
    // mid(5) skips the five common entries, so what is compared is the separator and the paste
    // entry, for example "-" and "&Add to board (off)".
    EXPECT_EQ(Entries(item->ContextMenu()).mid(5), (QStringList{"-", QLatin1String(c.entry) + QStringLiteral(" (off)")}))
        << c.fixture;
    tree.clear();
    // The name block.dbl is needed again below, and the copy would fail if the file were still
    // there.
    QFile::remove(file);
  }
  // With a board window open, both kinds go to the board.
  cEditorWindow* board = OpenEditor("model/data/design.brd", QStringLiteral("open.brd"));
  ASSERT_TRUE(board);
  const QString file = Path(QStringLiteral("block.dbl"));
  Copy("commands/data/pastefile/block.dbl", file);
  auto* item = dynamic_cast<cPanelTreeFileDbl*>(Item(file));
  ASSERT_TRUE(item);
  item->Display();
  // The text has no " (off)" behind it, which also shows that the open board enables the entry.
  EXPECT_EQ(Entries(item->ContextMenu()).last(), QStringLiteral("&Add to drawing"));
  // Whatever opening the window left in the queue would otherwise be compared along with the
  // paste.
  ClearCommandQueue(board->GetQueue());
  item->PasteToDrawing();
  // This is the command as if typed: its code, the word "dbl" for the kind of file, the full path
  // as one word, and the end of the line that completes it.
  EXPECT_EQ(Queued(board), (QStringList{QString::number(cmdPaste), "dbl", file, QString::number(evEndOfLine)}));

  // The file changed: what the menu offers waits for the next preview of it.
  ASSERT_TRUE(QFile::remove(file));
  Copy("commands/data/pastefile/board-only.dbl", file);
  // The item stays the same and keeps its path. Refreshing drops the block loaded from the old
  // contents, so the menu cannot offer a paste that no longer fits the file.
  ASSERT_TRUE(item->Refresh(file, false));
  EXPECT_FALSE(item->GetDesignBlock());
  item->Display();
  EXPECT_EQ(Entries(item->ContextMenu()).last(), QStringLiteral("&Add to board"));
}

// Calls each slot by its name, as a menu entry's signal would reach it, and checks that the
// command lands in the queue of the intended window and in no other. The end of the test lets one
// script run for real.
TEST_F(PanelFileActions, ScriptsProgramsAndLibraryUpdatesGoToTheEditorOfTheirKind)
{
  cEditorWindow* board = OpenEditor("model/data/design.brd", QStringLiteral("x.brd"));
  cEditorWindow* library = OpenEditor("model/data/design.lbr", QStringLiteral("parts.lbr"));
  ASSERT_TRUE(board && library);
  const QString script = Path(QStringLiteral("run.scr"));
  const QString program = Path(QStringLiteral("tool.ulp"));
  ASSERT_TRUE(WriteFileBytes(script, "GRID 3.5;\n"));
  ASSERT_TRUE(WriteFileBytes(program, "exit(0);\n"));
  const QString lbr = Path(QStringLiteral("parts.lbr"));
  const QString scr = QString::number(cmdScript), run = QString::number(cmdRun), update = QString::number(cmdUpdate);
  const QString end = QString::number(evEndOfLine);
  // Each case names the file whose item is asked, the slot, the window that must get the command,
  // and the queue expected there: code, path, end of line.
  const struct {
    QString file;
    const char* slot;
    cEditorWindow* target;
    QStringList queued;
  } cases[] = {
      {script, "ExecInBrd", board, {scr, script, end}},
      {script, "ExecInLbr", library, {scr, script, end}},
      {program, "RunInBrd", board, {run, program, end}},
      {program, "RunInLbr", library, {run, program, end}},
      // Without a schematic the board is updated itself.
      {lbr, "UpdateInBrdOrSch", board, {update, lbr, end}},
      {lbr, "UpdateInLbr", library, {update, lbr, end}},
  };
  for (const auto& c : cases) {
    // Both queues are emptied for each case, so a command found in the wrong window can only come
    // from this call.
    ClearCommandQueue(board->GetQueue());
    ClearCommandQueue(library->GetQueue());
    cPanelTreeFile* item = Item(c.file);
    ASSERT_TRUE(item) << c.slot;
    // invokeMethod returns false when the item has no slot of that name, so a renamed slot fails
    // here and not as an empty queue further down.
    ASSERT_TRUE(QMetaObject::invokeMethod(item, c.slot)) << c.slot;
    EXPECT_EQ(Queued(c.target), c.queued) << c.slot;
    EXPECT_TRUE(Queued(c.target == board ? library : board).isEmpty()) << c.slot << " reached the other window";
    tree.clear();
  }
  // No schematic window: executing there does nothing anywhere.
  ClearCommandQueue(board->GetQueue());
  ASSERT_TRUE(QMetaObject::invokeMethod(Item(script), "ExecInSch"));
  EXPECT_TRUE(Queued(board).isEmpty());
  tree.clear();

  // The script really runs in the board.
  ASSERT_TRUE(QMetaObject::invokeMethod(Item(script), "ExecInBrd"));
  // Both conditions are needed: the queue may already be empty while the last command is still at
  // work. The limit of 1000 rounds turns a command that never ends into a failed check instead of
  // a hanging test.
  for (int i = 0; i < 1000 && (!board->GetQueue().IsEmpty() || board->GetCurrentCommand()); ++i)
    QCoreApplication::processEvents();
  // 3.5 is the value written into run.scr above, so the file was read and its line carried out,
  // not just queued.
  EXPECT_DOUBLE_EQ(board->GetDrawing()->GetGrid().GetDistance(), 3.5);
}

// Board and schematic share the base name x and open as a pair. Queuing the update in both windows
// would do the work twice on the board, so only the schematic may receive it.
TEST_F(PanelFileActions, ALibraryUpdateOfAPairGoesToTheSchematicAlone)
{
  Copy("model/data/design.brd", Path(QStringLiteral("x.brd")));
  Copy("model/data/design.sch", Path(QStringLiteral("x.sch")));
  // The answer has to be ready before the file is opened, since a message box shown on the way
  // would wait for it.
  answers.Answer(mbOk);
  auto* schematic = qobject_cast<cEditorWindow*>(OpenFileWindow(panel, Path(QStringLiteral("x.sch"))));
  ASSERT_TRUE(schematic);
  cEditorWindow* board = schematic->GetPartnerWindow();
  ASSERT_TRUE(board) << "the board came along";
  // The queues are emptied only after both windows are open, so that nothing from opening the pair
  // is taken for the update.
  ClearCommandQueue(schematic->GetQueue());
  ClearCommandQueue(board->GetQueue());
  const QString lbr = Path(QStringLiteral("parts.lbr"));
  Copy("model/data/design.lbr", lbr);
  auto* item = dynamic_cast<cPanelTreeFileLbr*>(Item(lbr));
  ASSERT_TRUE(item);
  item->UpdateInBrdOrSch();
  EXPECT_EQ(Queued(schematic), (QStringList{QString::number(cmdUpdate), lbr, QString::number(evEndOfLine)}));
  EXPECT_TRUE(Queued(board).isEmpty()) << "annotation carries it to the board";
}

TEST_F(PanelFileActions, DesignRulesLoadIntoTheOpenBoard)
{
  cEditorWindow* board = OpenEditor("model/data/design.brd", QStringLiteral("x.brd"));
  ASSERT_TRUE(board);
  cDesignRules rules;
  rules.mdWireWire = 12345;
  const QString file = Path(QStringLiteral("fine.dru"));
  ASSERT_TRUE(rules.WriteDruFile(file));
  // Makes sure the value is new to the board; if it already held 12345, the check at the end would
  // pass without any loading.
  ASSERT_NE(board->GetDrawing()->GetDesignRules()->mdWireWire, 12345);
  auto* item = dynamic_cast<cPanelTreeFileDru*>(Item(file));
  ASSERT_TRUE(item);
  // The rules are in the drawing as soon as the call returns: no events are processed before the
  // check.
  item->LoadIntoBrd();
  EXPECT_EQ(board->GetDrawing()->GetDesignRules()->mdWireWire, 12345);
}

// Examples of the program's own, in a folder inside the program folder.
class PanelExamples : public PanelFileActions {
protected:
  // The base class goes first: it closes old windows and sets the root that Path() needs.
  void SetUp() override
  {
    PanelFileActions::SetUp();
    ASSERT_TRUE(examples.isValid());
    folder = QDir(examples.path()).canonicalPath() + QStringLiteral("/demo");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The tests depend on the folder counting as the program's own. The file asked about does not
    // exist yet, so the answer comes from the path alone.
    ASSERT_TRUE(IsInProgramFolder(folder + QStringLiteral("/x.brd")));
  }
  // QTemporaryDir replaces the XXXXXX with random characters and removes the folder with its
  // contents afterwards. The program folder must be writable for these tests.
  QTemporaryDir examples{GetProgramFolder() + QStringLiteral("/examples-XXXXXX")};
  QString folder;
};

TEST_F(PanelExamples, AnExampleBoardOpensAsACopyWithItsSchematic)
{
  Copy("model/data/design.brd", folder + QStringLiteral("/x.brd"));
  Copy("model/data/design.sch", folder + QStringLiteral("/x.sch"));
  // The bytes are kept from before the opening, as the measure for both the example and its copy
  // after the save.
  const QByteArray original = ReadFileBytes(folder + QStringLiteral("/x.brd"));
  cPanelTreeFile* item = Item(folder + QStringLiteral("/x.brd"));
  ASSERT_TRUE(item);
  answers.Answer(mbYes);
  item->DefaultAction();
  // Only the kind is given, since the path of the copy is not known in advance; it is read from
  // the window's drawing next.
  auto* board = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".brd"), false));
  ASSERT_TRUE(board);
  const QString opened = board->GetDrawing()->GetFilePath();
  EXPECT_TRUE(cTempFolder::Instance().Contains(opened)) << opened.toStdString();
  EXPECT_EQ(GetFileNamePart(opened), QStringLiteral("x.brd"));
  EXPECT_TRUE(QFileInfo::exists(QFileInfo(opened).dir().filePath(QStringLiteral("x.sch")))) << "the whole folder came";
  auto* schematic = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".sch"), false));
  ASSERT_TRUE(schematic) << "the partner opened: " << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(cTempFolder::Instance().Contains(schematic->GetDrawing()->GetFilePath()));

  // Work done on the copy never reaches the example: it is saved under a name of the
  // user's.
  ClearCommandQueue(board->GetQueue());
  TypeCommandLine(board, QStringLiteral("WIRE (0 0) (10 10);"));
  // Without a real change the WRITE below would prove nothing about where changed work ends up.
  ASSERT_TRUE(board->GetDrawing()->IsChangedSinceSave());
  cFileDialogAnswer chooser;
  // The chosen name lies in the test's home folder, outside both the examples and the folder of
  // the copies.
  chooser.answer = Path(QStringLiteral("mine.brd"));
  TypeCommandLine(board, QStringLiteral("WRITE;"));
  EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("/x.brd")), original);
  EXPECT_EQ(ReadFileBytes(opened), original);
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("mine.brd"))))
      << chooser.asked.join(QLatin1Char('|')).toStdString() << answers.Texts().join(QLatin1Char('|')).toStdString();
}

// The demonstration project as a new user meets it: its board opened from the tree,
// the switch to the schematic, then File > Save as... there, and back on the board, by
// the menus and by the typed "WRITE @". Each window proposes its own drawing and kind,
// also after the other one asked.
TEST_F(PanelExamples, SaveAsInTheExampleCopysSchematicProposesTheSchematic)
{
  const QString demo = QStringLiteral(KELVO_SOURCE_ROOT "/resources/install/examples/projects/examples/led-driver/");
  for (const char* name : {"led-driver.brd", "led-driver.sch", "kelvo.epf"})
    ASSERT_TRUE(QFile::copy(demo + QLatin1String(name), folder + QLatin1Char('/') + QLatin1String(name))) << name;
  cPanelTreeFile* item = Item(folder + QStringLiteral("/led-driver.brd"));
  ASSERT_TRUE(item);
  answers.Answer(mbYes);
  item->DefaultAction();
  // These pointers become null when a window is deleted, and the steps below refer to them rather
  // than copy them, so a window lost in one step is noticed at the start of the next.
  QPointer<cEditorWindow> board = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".brd"), false));
  QPointer<cEditorWindow> schematic = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".sch"), false));
  ASSERT_TRUE(board && schematic) << answers.Texts().join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(cTempFolder::Instance().Contains(schematic->GetDrawing()->GetFilePath()));
  board->ProcessEvents();
  schematic->ProcessEvents();
  // The text must match in full, with its "&" marks, and the first action found wins. An entry
  // whose wording changed gives null, which the steps check.
  const auto entry = [](cEditorWindow* window, const QString& text) {
    QAction* found = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
      if (!found && action->text() == text)
        found = action;
    return found;
  };
  QStringList asked;
  QStringList folders;
  // Takes the place of the file dialog: it records title, proposed name, filters and folder, and
  // the empty list it returns counts as a cancel. So nothing is saved, and each step starts from
  // the same two files.
  const cFileDialogContextHook previous = SetFileDialogContextHook([&](FileDialogContext& context) {
    asked << context.title + QStringLiteral(": ") + GetFileNamePart(context.fileName) + QLatin1Char(' ') +
               context.filters;
    // The proposed name may come with or without a folder of its own; made absolute against the
    // dialog's directory, both forms can be compared.
    folders << QFileInfo(MakeAbsolutePath(context.fileName, context.directory)).absolutePath();
    return QStringList();
  });
  // The third step repeats the first, to show that the board's proposal in between does not stick
  // to the schematic.
  const struct {
    const char* what;
    QPointer<cEditorWindow>& from;
    const char* switchText;
    QPointer<cEditorWindow>& to;
    const char* proposed;
  } steps[] = {
      {"to the schematic", board, "S&witch to schematic", schematic, "Save as: led-driver.sch Schematics (*.sch)"},
      {"back to the board", schematic, "S&witch to board", board, "Save as: led-driver.brd Boards (*.brd)"},
      {"to the schematic again", board, "S&witch to schematic", schematic,
       "Save as: led-driver.sch Schematics (*.sch)"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(step.from && step.to);
    QAction* switching = entry(step.from, QLatin1String(step.switchText));
    ASSERT_TRUE(switching);
    switching->trigger();
    step.from->ProcessEvents();
    step.to->ProcessEvents();
    EXPECT_EQ(qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".sch"), false)), schematic.data())
        << "the switch shows the pair's other window, it opens no new one";
    QAction* saveAs = entry(step.to, QStringLiteral("Save &as..."));
    ASSERT_TRUE(saveAs);
    // Emptied after the switch, so that the two entries expected below come from this step's menu
    // entry and typed command alone.
    asked.clear();
    folders.clear();
    saveAs->trigger();
    step.to->ProcessEvents();
    TypeCommandLine(step.to, QStringLiteral("WRITE @;"));
    EXPECT_EQ(asked, (QStringList{QLatin1String(step.proposed), QLatin1String(step.proposed)})) << "the menu's, then the typed";
    EXPECT_EQ(folders.size(), 2);
    if (folders.size() == 2)
      EXPECT_EQ(folders[0], folders[1]) << "both in the user's folder for the kind";
  }
  // The hook refers to local variables of this test, so it must be gone before they are.
  SetFileDialogContextHook(previous);
  EXPECT_TRUE(cTempFolder::Instance().Contains(board->GetDrawing()->GetFilePath())) << "a cancelled Save As saves nothing";
  EXPECT_TRUE(cTempFolder::Instance().Contains(schematic->GetDrawing()->GetFilePath()));
}

TEST_F(PanelExamples, AnExampleOpensNothingWhenTheBoardWindowKeepsItsUnsavedBoard)
{
  Copy("model/data/design.brd", folder + QStringLiteral("/x.brd"));
  cEditorWindow* board = OpenEditor("model/data/design.brd", QStringLiteral("mine.brd"));
  ASSERT_TRUE(board);
  TypeCommandLine(board, QStringLiteral("WIRE (0 0) (10 10);"));
  ASSERT_TRUE(board->GetDrawing()->IsChangedSinceSave());
  cPanelTreeFile* item = Item(folder + QStringLiteral("/x.brd"));
  ASSERT_TRUE(item);
  // The cancel answers the question about the unsaved board. It must stop the whole opening: the
  // window keeps mine.brd and no second question follows.
  answers.Answer(mbCancel);
  item->DefaultAction();
  EXPECT_EQ(qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".brd"), false)), board);
  EXPECT_TRUE(board->ShowsFile(Path(QStringLiteral("mine.brd"))));
  EXPECT_EQ(answers.Messages().size(), 1) << "asked once about the unsaved board";
}

TEST_F(PanelExamples, ExampleRulesAreSavedUnderANewNameAndTheUsersOwnOnlyWhenChanged)
{
  cDesignRules rules;
  rules.mdWireWire = 7777;
  const QString example = folder + QStringLiteral("/demo.dru");
  ASSERT_TRUE(rules.WriteDruFile(example));
  const QByteArray original = ReadFileBytes(example);
  const QString target = Path(QStringLiteral("mine.dru"));
  // Makes the test's own folder the one for design rules while the test runs.
  const cScopedSetting druFolders{"Directories.Dru", root.toUtf8().constData()};
  cFileDialogAnswer chooser;
  chooser.answer = target;
  cModalDriver driver;
  // The confirming button reads "Save as..." too, beside the dialog's own one.
  QList<int> saveButtons;
  // Runs while the modal dialog is open: counts the buttons with this text, then accepts the
  // dialog. The two counts are compared with each other later, so the test need not know how many
  // such buttons the dialog itself has.
  const auto countSaveButtons = [&saveButtons](QWidget* dialog) {
    int count = 0;
    for (const QPushButton* push : dialog->findChildren<QPushButton*>())
      count += push->text() == QLatin1String("Save as...") ? 1 : 0;
    if (saveButtons.isEmpty())
      SaveScreenshot(dialog, QStringLiteral("design_rules_of_an_example"));
    saveButtons << count;
    QMetaObject::invokeMethod(dialog, "Ok");
  };
  // Queued before the action, because DefaultAction() returns only after the dialog is closed.
  driver.Queue(countSaveButtons);
  auto* item = dynamic_cast<cPanelTreeFileDru*>(Item(example));
  ASSERT_TRUE(item);
  item->DefaultAction();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(chooser.asked, QStringList{"Save as"});
  EXPECT_EQ(ReadFileBytes(example), original) << "the example stays as it came";
  // Reading the new file back shows that the rules themselves were written, not just a file of
  // that name.
  cDesignRules saved;
  ASSERT_TRUE(saved.ReadDruFile(target));
  EXPECT_EQ(saved.mdWireWire, 7777);

  // The user's own file, accepted unchanged, is not written again.
  tree.clear();
  // The file is dated 100 seconds back, because a rewrite right after the first save could
  // otherwise carry the same time and go unnoticed.
  const QDateTime written = QFileInfo(target).lastModified();
  {
    // Append opens the file without emptying it, and the time can only be set on an open file. The
    // block closes it again before the item reads it.
    QFile stamped(target);
    ASSERT_TRUE(stamped.open(QIODevice::Append));
    ASSERT_TRUE(stamped.setFileTime(written.addSecs(-100), QFileDevice::FileModificationTime));
  }
  driver.Queue(countSaveButtons);
  item = dynamic_cast<cPanelTreeFileDru*>(Item(target));
  ASSERT_TRUE(item);
  item->DefaultAction();
  // The driver counts over its whole life, so 2 means one dialog for the example and one for this
  // file.
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(QFileInfo(target).lastModified(), written.addSecs(-100));
  EXPECT_EQ(chooser.asked.size(), 1) << "no name is asked for the user's own file";
  ASSERT_EQ(saveButtons.size(), 2);
  // If the dialog has one such button of its own, the example's shows 2 and the user's file 1.
  EXPECT_EQ(saveButtons[0], saveButtons[1] + 1) << "only the example's dialog saves under a new name";
}

TEST_F(PanelFileActions, ADesignBlocksDescriptionIsEditedInItsDialogAndWrittenBack)
{
  const QString file = Path(QStringLiteral("block.dbl"));
  Copy("commands/data/pastefile/block.dbl", file);
  cPanelTreeFile* item = Item(file);
  ASSERT_TRUE(item);
  // The third column shows the description stored in the file, before any dialog was opened.
  EXPECT_EQ(item->text(2), QStringLiteral("A resistor to ground"));
  cModalDriver driver;
  QString title;
  // Plays the user: notes the title, replaces the text and accepts. It is queued first because the
  // action blocks while the dialog is open.
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    auto* text = dialog->findChild<QTextEdit*>();
    ASSERT_TRUE(text);
    text->setPlainText(QStringLiteral("A pull-down"));
    QMetaObject::invokeMethod(dialog, "Ok");
  });
  item->DefaultAction();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Modify Design block"));
  // The block is loaded from disk again, so the check sees what was written and not what the
  // dialog or the item holds.
  std::unique_ptr<oDesignblock> read(LoadDesignBlockFile(file, true));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetDescription(), QStringLiteral("A pull-down"));
  EXPECT_FALSE(FindWindowForFile(QStringLiteral(".brd"), false)) << "no editor opens for it";
}

TEST_F(PanelFileActions, ATextPrintsAsStoredAfterItsPrintDialog)
{
  const QString file = Path(QStringLiteral("notes.txt"));
  // Latin-1 bytes: the file is printed byte for byte, not read as UTF-8.
  ASSERT_TRUE(WriteFileBytes(file, "Bias at 20 mA\ncaf\xe9 line\n"));
  auto* item = dynamic_cast<cPanelTreeFileTxt*>(Item(file));
  ASSERT_TRUE(item);
  // This printer is shared by the whole program. The output file set here sends the pages to a
  // PDF, and the name is cleared after printing so that later users of the printer don't write to
  // it.
  QPrinter& printer = GetProgramPrinter();
  const QString pdf = Path(QStringLiteral("out.pdf"));
  printer.setOutputFileName(pdf);
  cModalDriver driver;
  // Cancelled, nothing is printed.
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  item->Print();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_FALSE(QFileInfo::exists(pdf));
  driver.Queue([](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "Ok"); });
  item->Print();
  printer.setOutputFileName(QString());
  EXPECT_EQ(driver.Handled(), 2);
  // Needs the pdftotext tool on the machine. The "-" sends the text to standard output, where it
  // is read as UTF-8.
  const cProcessResult result = RunProcess(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
  const QString text = QString::fromUtf8(result.standardOutput);
  EXPECT_TRUE(text.contains(QStringLiteral("Bias at 20 mA"))) << text.toStdString();
  // The byte E9 is é in Latin-1. Read as UTF-8 it would begin a longer sequence that the following
  // space breaks off, and the letter would turn into U+FFFD, which the next check excludes.
  EXPECT_TRUE(text.contains(QStringLiteral("caf\u00e9 line"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QChar(0xfffd))) << "no byte was lost as an invalid character";
}

}  // namespace
