// EDIT through the control panel's windows, on copies of the design fixtures: the
// drawing, sheet and module forms, the sheet rearrangement, the names it refuses, the
// library's edit dialog with its add form and its import, and a script that goes on
// in the window EDIT opened.
#include "../application/window_cleanup.h"
#include "application_sheet.h"
#include "commands/d_edit.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_designblock.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/writereq.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"
#include "library_table.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QScreen>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace EditCommandTest {

// The path of a pristine fixture. The tests read it and write their own copy through Path(), so
// the original stays fit for comparison, as the script test does with design.brd.
// KELVO_TEST_DATA_DIR has to be a string literal, because it is joined to the folder part at
// compile time.
QString Fixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name);
}

// The editor windows that show a drawing, by the file they show.
QStringList OpenFiles()
{
  // Windows that are closing or hold no drawing are passed over. topLevelWidgets() promises no
  // order, so the list is sorted, and whoever compares against it must write the expected names in
  // sorted order too.
  QStringList files;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* editor = qobject_cast<cEditorWindow*>(widget))
      if (!editor->IsClosing() && editor->GetDrawing())
        files << QDir::cleanPath(editor->GetDrawing()->GetFilePath());
  files.sort();
  return files;
}

// Compares whole strings, so the path must come in already cleaned, as Path() returns it. The
// answer is null when no live window shows that file, which callers check before they use it.
cEditorWindow* WindowOf(const QString& path)
{
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* editor = qobject_cast<cEditorWindow*>(widget))
      if (!editor->IsClosing() && editor->GetDrawing() && QDir::cleanPath(editor->GetDrawing()->GetFilePath()) == path)
        return editor;
  return nullptr;
}

// A command that notes the words it is given, built in place of COPY and PACKAGE.
class tNotingCommand : public cCommand
{
public:
  // The list is borrowed, not owned: it has to outlive each command built with it.
  explicit tNotingCommand(QStringList* log) : log(log) {}
  eCommandState WordParameter(const QString& text) override
  {
    // Notes the command and its word as one entry, for example "COPY A.sym@/l/x.lbr". An entry is
    // made when the word arrives, so the log shows the order in which the commands really ran.
    log->append(GetCommandName(GetCode()).toUpper() + QLatin1Char(' ') + text);
    // As COPY does, the copied device set becomes the one edited, which PACKAGE needs.
    if (GetCode() == cmdCopy)
      if (const oLibrary* library = GetDrawing()->GetLibrary())
        if (oDeviceSet* set = library->FindDeviceSet(text.section(QLatin1Char('.'), 0, 0)))
          GetDrawing()->SetCurrentObject(set);
    return csNotForMe;
  }

private:
  QStringList* log;
};

// Builds noting commands in place of COPY and PACKAGE and notes each EDIT, into run;
// answers the previous builder.
cCommandBuilder NoteImportCommands(QStringList& run)
{
  // The builder keeps a reference to run, so the caller must put the previous builder back before
  // its list goes out of scope. For other codes it answers null and builds nothing itself.
  return SetCommandBuilderHook([&run](int code) -> cCommand* {
    if (code == cmdCopy || code == cmdPackage)
      return new tNotingCommand(&run);
    // EDIT is noted when it is built, not when it gets a word, and null is returned so that the
    // real command still runs: the import tests depend on its dialog opening. Each EDIT that is
    // built therefore adds one entry.
    if (code == cmdEdit)
      run << QStringLiteral("EDIT");
    return nullptr;
  });
}

// Each test works on fresh copies in a temporary folder of its own, to which the project, library
// and design block settings also point. Names given without a folder are thus looked for and
// created there, and a test may rewrite a file before it opens it.
class EditCommand : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Windows another test left open would count among the files shown.
    CloseEditorWindowsAndPanel();
    // Checked first, since each copy below is written into this folder.
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"design.brd", "design.sch", "design.lbr", "two_sheets.sch", "modules.sch"})
      ASSERT_TRUE(WriteFileBytes(Path(name), ReadFileBytes(Fixture(name))));
    // The pair that the consistency check accepts.
    for (const char* name : {"brd", "sch"})
      ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("pair.") + QLatin1String(name)),
                                 ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.") +
                                               QLatin1String(name))));
  }
  // Runs before the fixture's members are destroyed, so the windows are closed while the folder
  // with their files and the scoped settings still exist.
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  // Cleaned in the same way as the window paths in OpenFiles() and WindowOf(), so that the strings
  // can be compared directly.
  QString Path(const char* name) const { return QDir::cleanPath(folder.filePath(QLatin1String(name))); }
  cEditorWindow* Open(const char* name)
  {
    cEditorWindow* window = OpenFileEditorWindow(Path(name));
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. A
    // failure is recorded but the null is still returned, so each caller has to check the window
    // itself.
    EXPECT_NE(window, nullptr) << name;
    return window;
  }
  // Answers 0 when the drawing has no current sheet, which none of the expected numbers, 1 and 2,
  // can be mistaken for.
  static int ShownSheet(cEditorWindow* window)
  {
    const oSheet* sheet = window->GetDrawing()->GetCurrentSheet();
    return sheet ? sheet->GetNumber() : 0;
  }

  FileDialogContextHandler contexts;
  // Must stay above the settings below: members are initialized in the order of declaration, and
  // those initializers read folder.path().
  QTemporaryDir folder;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cScopedSetting libraries{QStringLiteral("Directories.Lbr"), folder.path()};
  cScopedSetting blocks{QStringLiteral("Directories.Dbl"), folder.path()};
  cMessageAnswers answers;
};

} // namespace EditCommandTest

using EditCommandTest::EditCommand;

TEST_F(EditCommand, TheOtherHalfOfThePairOpensByItsExtension)
{
  const struct {
    const char* from;
    const char* line;
    // Every file expected to be open afterwards, including the one the command was typed in, in
    // the sorted order of OpenFiles().
    QStringList opened;
  } cases[] = {
      {"pair.sch", "EDIT .brd", {"pair.brd", "pair.sch"}},
      {"pair.brd", "EDIT .sch", {"pair.brd", "pair.sch"}},
      // The board's own extension in a board: nothing to do.
      {"pair.brd", "EDIT .brd", {"pair.brd"}},
      {"design.lbr", "EDIT two_sheets.sch", {"design.lbr", "two_sheets.sch"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    cEditorWindow* window = Open(c.from);
    ASSERT_NE(window, nullptr);
    TypeCommandLine(window, QLatin1String(c.line));
    QStringList expected;
    for (const QString& name : c.opened)
      expected << Path(name.toLatin1().constData());
    EXPECT_EQ(EditCommandTest::OpenFiles(), expected);
    EXPECT_EQ(answers.Texts(), QStringList());
    // Closed within the loop, so that the next case does not count the windows of this one.
    CloseEditorWindowsAndPanel();
  }
}

TEST_F(EditCommand, ABoardAskedForInALibraryAloneIsANewUntitledOne)
{
  cEditorWindow* library = Open("design.lbr");
  ASSERT_NE(library, nullptr);
  TypeCommandLine(library, QStringLiteral("EDIT .brd"));
  cEditorWindow* board = EditCommandTest::WindowOf(Path("untitled.brd"));
  ASSERT_NE(board, nullptr) << EditCommandTest::OpenFiles().join(' ').toStdString();
  EXPECT_NE(board->GetDrawing()->GetBoard(), nullptr);
  // The new board has a path in the project folder, by which WindowOf() finds it, but the name
  // counts as unconfirmed and no file of that name is on the disk yet.
  EXPECT_TRUE(board->GetDrawing()->IsFileNameUnconfirmed());
  EXPECT_FALSE(QFileInfo::exists(Path("untitled.brd")));
}

// Without a project a drawing named without a folder goes where File > New puts it,
// the projects folder, not into the program's working folder.
TEST_F(EditCommand, ADrawingNamedWithoutAFolderGoesToTheProjectsFolderWithoutAProject)
{
  // Covers the fixture's own Project.Dir for this test, which would otherwise give the drawing a
  // project folder to go to.
  const cScopedSetting noProject("Project.Dir", nullptr);
  const QString projects = Path("projects");
  ASSERT_TRUE(QDir().mkpath(projects));
  const cScopedSetting epf(QStringLiteral("Directories.Epf"), projects);
  const cScopedSetting system("Directories.UseSystemDirs", "0");
  for (const char* line : {"EDIT t.sch", "EDIT t.brd"}) {
    SCOPED_TRACE(line);
    cEditorWindow* library = Open("design.lbr");
    ASSERT_NE(library, nullptr);
    TypeCommandLine(library, QLatin1String(line));
    // The last three characters of the line are the extension: "EDIT t.sch" gives "sch", and so
    // the path projects/t.sch.
    const QString expected = QDir(projects).filePath(QStringLiteral("t.") + QLatin1String(line).right(3));
    EXPECT_NE(EditCommandTest::WindowOf(expected), nullptr) << EditCommandTest::OpenFiles().join(' ').toStdString();
    CloseEditorWindowsAndPanel();
  }
}

TEST_F(EditCommand, SheetsAreShownAndRearrangedInOneStep)
{
  cEditorWindow* window = Open("two_sheets.sch");
  ASSERT_NE(window, nullptr);
  oSchematic* schematic = window->GetDrawing()->GetSchematic();
  // The description serves as the mark by which the sheet is recognized after its number has
  // changed. It must not be empty, because the first sheet's description is, and the two could
  // then not be told apart.
  const QString second = schematic->GetSheet(2)->GetDescription();
  ASSERT_FALSE(second.isEmpty());

  const struct {
    const char* line;
    int shown;
  } shows[] = {{"EDIT .s2", 2}, {"EDIT .S1", 1}};
  for (const auto& c : shows) {
    TypeCommandLine(window, QLatin1String(c.line));
    EXPECT_EQ(ShownSheet(window), c.shown) << c.line;
  }
  // Asking for sheets that exist shows them and adds none.
  EXPECT_EQ(schematic->GetSheetCount(), 2);

  cUndoHandler& log = window->GetDrawWindow()->GetUndoHandler();
  // Two references make the line a rearrangement: the old sheet 2 becomes sheet 1 and the old
  // sheet 1 becomes sheet 2. The window then shows number 1.
  TypeCommandLine(window, QStringLiteral("EDIT .s2 .s1"));
  EXPECT_EQ(schematic->GetSheet(1)->GetDescription(), second);
  EXPECT_EQ(ShownSheet(window), 1);
  // A single UNDO has to bring back both sheets, which shows that the whole rearrangement was one
  // step.
  TypeCommandLine(window, QStringLiteral("UNDO"));
  EXPECT_EQ(schematic->GetSheet(2)->GetDescription(), second);
  EXPECT_TRUE(schematic->GetSheet(1)->GetDescription().isEmpty());
  // No second step of the rearrangement may be left on top of the log. CanUndo() is asked first,
  // so that an empty log is not asked to describe a step.
  EXPECT_FALSE(log.CanUndo() && log.DescribeStep(QString(), false).contains(QStringLiteral("Rearrange sheets")));

  // An invalid reference changes nothing.
  TypeCommandLine(window, QStringLiteral("EDIT .s2 x"));
  EXPECT_EQ(schematic->GetSheet(2)->GetDescription(), second);
  EXPECT_EQ(answers.Texts(), QStringList());

  // Not a sheet: the name of a schematic file, which the one schematic window takes.
  for (const char* opened : {".s0.sch", ".sx.sch"}) {
    // The table holds the file that results, and cutting off the four characters of ".sch" gives
    // what is typed: ".s0.sch" becomes "EDIT .s0". From here on the window shows other files, so
    // the schematic pointer taken above is no longer used.
    TypeCommandLine(window, QStringLiteral("EDIT ") + QLatin1String(opened).chopped(4));
    EXPECT_EQ(EditCommandTest::WindowOf(Path(opened)), window) << opened;
    EXPECT_EQ(ShownSheet(window), 1) << opened;
  }
  EXPECT_EQ(answers.Texts(), QStringList());
}

TEST_F(EditCommand, AModuleSheetIsShownByItsName)
{
  cEditorWindow* window = Open("modules.sch");
  ASSERT_NE(window, nullptr);
  // The module is found although its name is typed in lower case: "amp" selects AMP, and "m1" its
  // sheet 1.
  TypeCommandLine(window, QStringLiteral("EDIT amp.m1"));
  const oModule* module = window->GetDrawing()->GetCurrentModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->GetName(), QStringLiteral("AMP"));
  EXPECT_EQ(ShownSheet(window), 1);
  EXPECT_EQ(answers.Texts(), QStringList());
}

TEST_F(EditCommand, NamesAndKindsItCannotUseAreReported)
{
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"EDIT 'a b'", "Invalid or reserved character ' ' in library object name: 'a b'"},
      {"EDIT x.foo", "Unknown drawing type: .foo"},
      {"EDIT nothing", "Don't know what to edit!"},
  };
  cEditorWindow* library = Open("design.lbr");
  ASSERT_NE(library, nullptr);
  for (const auto& c : cases) {
    // The answers collect over the whole test, so they are emptied for each case to leave just the
    // message of its own line.
    answers.Clear();
    TypeCommandLine(library, QLatin1String(c.line));
    EXPECT_EQ(answers.Texts(), QStringList{QLatin1String(c.message)}) << c.line;
    // A refused line must also end the command, not leave EDIT active and waiting for more words.
    EXPECT_EQ(library->GetCurrentCommand(), nullptr) << c.line;
  }
}

TEST_F(EditCommand, AScriptGoesOnInTheWindowItOpened)
{
  cEditorWindow* window = Open("design.brd");
  ASSERT_NE(window, nullptr);
  TypeCommandLine(window, QStringLiteral("EDIT other.brd; DISPLAY NONE 1; WRITE"));
  // The commands after EDIT may still be running from the event loop when the typing returns.
  // WRITE comes last, so the file's appearance shows that the script got through.
  ASSERT_TRUE(ProcessEventsUntil([&] { return QFileInfo::exists(Path("other.brd")); }));
  const QByteArray written = ReadFileBytes(Path("other.brd"));
  // DISPLAY NONE 1 switches all layers off and then layer 1 on. Layer 1 visible and layer 16
  // hidden in the written file show that it acted on the new board before WRITE did.
  EXPECT_TRUE(written.contains("<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\""));
  EXPECT_TRUE(written.contains("<layer number=\"16\" name=\"Bottom\" color=\"1\" fill=\"1\" visible=\"no\""));
  // The first window saw none of it.
  EXPECT_EQ(ReadFileBytes(Path("design.brd")), ReadFileBytes(EditCommandTest::Fixture("design.brd")));
  // The first window's board must not even be marked as changed, which comparing the files alone
  // would not show.
  EXPECT_FALSE(HasUnsavedChanges(window->GetDrawing()));
}

TEST_F(EditCommand, TheLibraryDialogListsEachKindAndNamesTheChoice)
{
  cEditorWindow* library = Open("design.lbr");
  ASSERT_NE(library, nullptr);
  // The number selects the kind, here 1 for footprints, and TO92 is the object being edited. The
  // last argument is false for the edit dialog and true for the add form built further down.
  cMenuEditLibrary dialog(library, library->GetDrawing()->GetLibrary(), 1, QStringLiteral("TO92"), false);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit"));
  const auto names = [&dialog](int index) {
    QStringList texts;
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("list%1").arg(index));
    // A list that is not found gives an empty answer, so the comparison fails instead of the test
    // crashing.
    for (int row = 0; list && row < list->topLevelItemCount(); ++row)
      texts << list->topLevelItem(row)->text(0);
    return texts;
  };
  // The index is the same for lists, name fields and import types: 0 is device sets, 1 footprints
  // and 2 symbols.
  EXPECT_EQ(names(0), (QStringList{"BC547", "R"}));
  EXPECT_EQ(names(1), (QStringList{"R0805", "TO92"}));
  EXPECT_EQ(names(2), (QStringList{"NPN", "R"}));
  // The object being edited is current in its list, and is the result.
  EXPECT_EQ(dialog.GetResult(), QStringLiteral("TO92.fpt"));
  // A typed name on another tab gets that tab's extension, in the validator's form.
  dialog.EditTabChanged(0);
  auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("name0"));
  ASSERT_NE(field, nullptr);
  TypeText(field, QStringLiteral("74 00.dev"));
  // The blank is dropped, and the extension that was typed is not added a second time: "74 00.dev"
  // gives "7400.dev".
  EXPECT_EQ(dialog.GetResult(), QStringLiteral("7400.dev"));
  SaveScreenshot(&dialog, QStringLiteral("edit-library"));

  cMenuEditLibrary add(library, library->GetDrawing()->GetLibrary(), 2, QString(), true);
  EXPECT_EQ(add.windowTitle(), QStringLiteral("Add Symbol"));
  // The add form offers no existing objects, just the name field of its kind.
  EXPECT_EQ(add.findChild<QTreeWidget*>(), nullptr);
  TypeText(add.findChild<QLineEdit*>(QStringLiteral("name2")), QStringLiteral("op amp"));
  EXPECT_EQ(add.GetResult(), QStringLiteral("OPAMP.sym"));
}

TEST_F(EditCommand, ImportCommandsRunFromTheLastOneQueued)
{
  const struct {
    const char* what;
    int type;
    // First the objects, each with the library it comes from, then by device set the variants to
    // leave out: {"R", {"V2"}} becomes "PACKAGE -V2#".
    cLibraryImportChoice choice;
    // The commands in the order they are queued, against run, the order they are carried out. The
    // last one queued runs first, so PACKAGE is listed before COPY: it needs the device set that
    // COPY brings in.
    QStringList listed;
    // In the case with two symbols a further EDIT follows the copies; with a single object there
    // is none.
    QStringList run;
  } cases[] = {
      {"two symbols",
       2,
       {{{"A", "/l/x.lbr"}, {"B.sym", "/l/y.lbr"}}, {}},
       {"COPY A.sym@/l/x.lbr", "COPY B.sym@/l/y.lbr"},
       {"COPY B.sym@/l/y.lbr", "COPY A.sym@/l/x.lbr", "EDIT"}},
      {"one symbol", 2, {{{"A", "/l/x.lbr"}}, {}}, {"COPY A.sym@/l/x.lbr"}, {"COPY A.sym@/l/x.lbr"}},
      {"a device set with one of two variants",
       0,
       {{{"R", "/l/x.lbr"}}, {{"R", {"V2"}}}},
       {"PACKAGE -V2#", "COPY R.dev@/l/x.lbr"},
       {"COPY R.dev@/l/x.lbr", "PACKAGE -V2#"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList listed;
    for (const auto& command : BuildLibraryImportCommands(c.type, c.choice))
      listed << GetCommandName(command.first).toUpper() + QLatin1Char(' ') + command.second;
    EXPECT_EQ(listed, c.listed);

    cEditorWindow* library = Open("design.lbr");
    ASSERT_NE(library, nullptr);
    QStringList run;
    const cCommandBuilder previousBuilder = EditCommandTest::NoteImportCommands(run);
    // Stands in for the dialog that chooses the objects, so that this test covers just the
    // queueing. The libraries named in the cases need not exist, since the noting commands open no
    // file.
    const cLibraryImportChooser previousChooser =
      SetLibraryImportChooserHook([&c](QWidget*, int type, const QString&, cLibraryImportChoice& choice) {
        EXPECT_EQ(type, c.type);
        choice = c.choice;
        return true;
      });
    cModalDriver driver;
    // Queued before the command is typed, because the dialog is modal and has to be answered while
    // EDIT is running it.
    driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Import...")); });
    TypeCommandLine(library, c.type == 0 ? QStringLiteral("EDIT *.dev") : QStringLiteral("EDIT *.sym"));
    // The imports run from the queue after the dialog has closed. The wait ends when the queue is
    // empty or after two seconds, and the comparison below then shows what is missing.
    ProcessEventsUntil([&] { return library->GetQueue().IsEmpty(); }, 2000);
    // Both hooks hold references to variables of this round, so they are put back before those go
    // out of scope.
    SetLibraryImportChooserHook(previousChooser);
    SetCommandBuilderHook(previousBuilder);
    // The EDIT that ran the dialog comes first.
    EXPECT_EQ(run, QStringList{QStringLiteral("EDIT")} + c.run);
    CloseEditorWindowsAndPanel();
  }
}

TEST_F(EditCommand, TheImportChoosesInTheAddDialogOfTheLibrariesInUse)
{
  const QString source = Path("ttl.lbr");
  ASSERT_TRUE(WriteFileBytes(source, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/library/data/ttl.lbr"))));
  // The edited library has an LED of its own, so that the noting COPY makes it the set
  // that PACKAGE works on.
  QByteArray design = ReadFileBytes(Path("design.lbr"));
  // The set is inserted before the closing tag of the device sets. The file has to be rewritten
  // before the window opens it.
  design.replace("</devicesets>", "<deviceset name=\"LED\" prefix=\"D\">\n<gates>\n<gate name=\"G\" symbol=\"R\" "
                                  "x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n<device name=\"3MM\">\n<technologies>\n"
                                  "<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n</deviceset>\n"
                                  "</devicesets>");
  ASSERT_TRUE(WriteFileBytes(Path("design.lbr"), design));
  tLibraryTableScope table;
  const struct {
    const char* what;
    const char* line;
    // A variant's row is named by set and variant together, so LED3MM is variant 3MM of LED. With
    // 3MM and 5MM selected, SMD is left over and gives "PACKAGE -SMD#"; with all three, or the
    // set's own row, nothing is left out and COPY alone is enough.
    QStringList rows;  // selected in the dialog
    QStringList run;   // the commands as they run, after the EDIT that opened the dialog
  } cases[] = {
      {"two symbols", "EDIT *.sym", {"NAND", "PWR"}, {"COPY PWR.sym@%1", "COPY NAND.sym@%1", "EDIT"}},
      {"a device set by two of its three variants",
       "EDIT *.dev",
       {"LED3MM", "LED5MM"},
       {"COPY LED.dev@%1", "PACKAGE -SMD#"}},
      {"a device set by all its variants", "EDIT *.dev", {"LED3MM", "LED5MM", "LEDSMD"}, {"COPY LED.dev@%1"}},
      {"a device set chosen whole", "EDIT *.dev", {"LED"}, {"COPY LED.dev@%1"}},
      {"a footprint", "EDIT *.fpt", {"DIL14"}, {"COPY DIL14.fpt@%1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cEditorWindow* library = Open("design.lbr");
    ASSERT_NE(library, nullptr);
    QStringList run;
    const cCommandBuilder previousBuilder = EditCommandTest::NoteImportCommands(run);
    QString title;
    cModalDriver driver;
    driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Import...")); });
    // The second dialog, opened by the Import button of the first. An ASSERT that fails in here
    // leaves just this function and not the test, so the results are checked again after the
    // command.
    driver.Queue([&](QWidget* dialog) {
      title = dialog->windowTitle();
      auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("DeviceTree"));
      ASSERT_TRUE(tree);
      // The rows of ttl, not those of the edited library.
      QTreeWidgetItem* ttl = tree->findItems(QStringLiteral("ttl"), Qt::MatchExactly).value(0);
      // value(0) gives null when nothing was found, where indexing an empty list would not be
      // allowed.
      ASSERT_TRUE(ttl);
      for (const QString& row : c.rows) {
        // A name can occur under several libraries, so each match is followed up through its
        // parents, and the first one that lies under ttl is taken.
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItem* candidate : tree->findItems(row, Qt::MatchExactly | Qt::MatchRecursive))
          for (QTreeWidgetItem* up = candidate; up && !item; up = up->parent())
            if (up == ttl)
              item = candidate;
        ASSERT_TRUE(item) << row.toStdString();
        // Adds to the selection row by row, so several rows can be chosen before OK.
        item->setSelected(true);
      }
      ClickButton(dialog, QStringLiteral("OK"));
    });
    TypeCommandLine(library, QLatin1String(c.line));
    ProcessEventsUntil([&] { return library->GetQueue().IsEmpty(); }, 2000);
    SetCommandBuilderHook(previousBuilder);
    // Both dialogs must have come up; otherwise the title and the commands below would say little.
    EXPECT_EQ(driver.Handled(), 2);
    EXPECT_EQ(title, QString::fromLatin1(c.line).endsWith(QLatin1String(".sym")) ? QStringLiteral("Import Symbol")
                     : QString::fromLatin1(c.line).endsWith(QLatin1String(".fpt")) ? QStringLiteral("Import Footprint")
                                                                                    : QStringLiteral("Import Device"));
    QStringList expected{QStringLiteral("EDIT")};
    // The source path is known only at run time and takes the place of %1. Entries without the
    // mark, such as PACKAGE and EDIT, are left as they are, since arg() warns when it finds
    // nothing to replace.
    for (const QString& command : c.run)
      expected << (command.contains(QLatin1String("%1")) ? command.arg(source) : command);
    EXPECT_EQ(run, expected);
    CloseEditorWindowsAndPanel();
  }
}

TEST_F(EditCommand, ADesignBlockIsConfirmedWrittenAndOpened)
{
  for (const char* name : {"pair.brd", "pair.sch"})
    ASSERT_NE(Open(name), nullptr);
  // The block is written with both halves of the pair open. They are then closed, so that the
  // windows found later can only come from EDIT.
  TypeCommandLine(EditCommandTest::WindowOf(Path("pair.brd")), QStringLiteral("WRITE DBL b.dbl"));
  ASSERT_TRUE(QFileInfo::exists(Path("b.dbl")));
  CloseEditorWindowsAndPanel();

  cEditorWindow* library = Open("design.lbr");
  ASSERT_NE(library, nullptr);
  QString title;
  cModalDriver driver;
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    // A stored block is saved under its own name.
    ClickButton(dialog, QStringLiteral("Save"));
  });
  TypeCommandLine(library, QStringLiteral("EDIT b.dbl"));
  EXPECT_EQ(title, QStringLiteral("Modify Design block"));
  // Checked before the panel is used below, as it holds the design block being edited.
  ASSERT_NE(cControlPanel::Existing(), nullptr);
  const oDesignblock* block = cControlPanel::Existing()->GetDesignBlockEdit();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(QDir::cleanPath(block->GetFileName()), Path("b.dbl"));
  // The block opens as two drawings, named by its full file name with a further extension:
  // b.dbl.brd and b.dbl.sch.
  cEditorWindow* board = EditCommandTest::WindowOf(Path("b.dbl") + QStringLiteral(".brd"));
  cEditorWindow* schematic = EditCommandTest::WindowOf(Path("b.dbl") + QStringLiteral(".sch"));
  ASSERT_NE(board, nullptr) << EditCommandTest::OpenFiles().join(' ').toStdString();
  ASSERT_NE(schematic, nullptr);
  // The start-up scripts, newest first as they nest.
  for (cEditorWindow* window : {schematic, board})
    ClearCommandQueue(window->GetQueue());
  EXPECT_NE(board->GetDrawing()->GetBoard(), nullptr);
  EXPECT_NE(schematic->GetDrawing()->GetSchematic(), nullptr);
}

TEST_F(EditCommand, LibraryObjectsOpenByNameKindOrUrn)
{
  // A device set that shares the footprint TO92's name.
  QByteArray shared = ReadFileBytes(EditCommandTest::Fixture("design.lbr"));
  // Both changes are made in the file's text before it is opened: BC547 takes the footprint's
  // name, and the footprint gets the URN that a case below looks up.
  shared.replace("<deviceset name=\"BC547\"", "<deviceset name=\"TO92\"");
  shared.replace("<package name=\"TO92\"", "<package name=\"TO92\" urn=\"urn:velm.kelvo:footprint:77/2\"");
  ASSERT_TRUE(WriteFileBytes(Path("design.lbr"), shared));
  cEditorWindow* library = Open("design.lbr");
  ASSERT_NE(library, nullptr);
  oDrawing* drawing = library->GetDrawing();
  // Puts kind and name into one string, such as "symbol R", so that a right name of the wrong kind
  // fails as well. No current object means that the library itself is being edited.
  const auto edited = [drawing]() -> QString {
    const oAny* object = drawing->GetCurrentObject();
    if (!object)
      return QStringLiteral("library");
    const char* kind = object->ToPackage() ? "footprint" : object->ToSymbol() ? "symbol" : object->ToDeviceSet() ? "device set" : "?";
    return QLatin1String(kind) + QLatin1Char(' ') + object->GetName();
  };
  // The cases run in one window and build on each other, so their order matters. "EDIT NPN" finds
  // a symbol because R.sym was edited just before, and the URN of nothing must leave the footprint
  // of the line above in place.
  const struct {
    const char* line;
    const char* edited;
  } cases[] = {
      {"EDIT r0805.fpt", "footprint R0805"},
      {"EDIT R.sym", "symbol R"},
      // The kind comes from the object being edited.
      {"EDIT NPN", "symbol NPN"},
      {"EDIT;", "library"},
      // Then from the library: the footprint before the device set of its name.
      {"EDIT TO92", "footprint TO92"},
      {"EDIT R.sym", "symbol R"},
      {"EDIT urn:velm.kelvo:footprint:77/2", "footprint TO92"},
      // A URN of nothing in the library opens nothing.
      {"EDIT urn:velm.kelvo:footprint:78/1", "footprint TO92"},
      {"EDIT TO92.dev", "device set TO92"},
      {"EDIT R.pac", "footprint R"},
  };
  for (const auto& c : cases) {
    answers.Clear();
    TypeCommandLine(library, QLatin1String(c.line));
    EXPECT_EQ(edited(), QLatin1String(c.edited)) << c.line << " " << answers.Texts().join('|').toStdString();
  }
}

TEST_F(EditCommand, ANewObjectIsAskedForInUpperCase)
{
  cEditorWindow* library = Open("design.lbr");
  ASSERT_NE(library, nullptr);
  TypeCommandLine(library, QStringLiteral("EDIT 7400.dev"));
  // ASSERT, because the text is read by its index next. One question is asked, and the set exists
  // afterwards.
  ASSERT_EQ(answers.Texts().size(), 1);
  EXPECT_TRUE(answers.Texts()[0].contains(QStringLiteral("7400"))) << answers.Texts()[0].toStdString();
  const oAny* object = library->GetDrawing()->GetCurrentObject();
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->ToDeviceSet(), nullptr);
  EXPECT_EQ(object->GetName(), QStringLiteral("7400"));

  // The add form names a new symbol.
  cModalDriver driver;
  QString title;
  driver.Queue([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    // Field 2 belongs to symbols. The blank is dropped and the letters are raised, so "op amp"
    // creates OPAMP.
    TypeText(dialog->findChild<QLineEdit*>(QStringLiteral("name2")), QStringLiteral("op amp"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  TypeCommandLine(library, QStringLiteral("EDIT *.sym+"));
  EXPECT_EQ(title, QStringLiteral("Add Symbol"));
  // Read again, because the earlier pointer is the device set 7400, not the symbol just created.
  object = library->GetDrawing()->GetCurrentObject();
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->ToSymbol(), nullptr);
  EXPECT_EQ(object->GetName(), QStringLiteral("OPAMP"));
}

TEST_F(EditCommand, ANameGivenInTheAddDialogCreatesTheObjectWithoutASecondQuestion)
{
  cEditorWindow* library = Open("design.lbr");
  ASSERT_NE(library, nullptr);
  const struct {
    const char* command;
    // The number of the name field in the dialog, which has to match the kind in the command: 1
    // for .fpt, 2 for .sym and 0 for .dev.
    int field;
    const char* typed;
    QString name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    bool (*ofKind)(const oAny*);
  } cases[] = {
      {"EDIT *.fpt+", 1, "r 1206", QStringLiteral("R1206"), [](const oAny* o) { return o->ToPackage() != nullptr; }},
      {"EDIT *.sym+", 2, "cap", QStringLiteral("CAP"), [](const oAny* o) { return o->ToSymbol() != nullptr; }},
      {"EDIT *.dev+", 0, "c", QStringLiteral("C"), [](const oAny* o) { return o->ToDeviceSet() != nullptr; }},
  };
  for (const auto& c : cases) {
    answers.Clear();
    cModalDriver driver;
    driver.Queue([&c](QWidget* dialog) {
      TypeText(dialog->findChild<QLineEdit*>(QStringLiteral("name%1").arg(c.field)), QString::fromLatin1(c.typed));
      ClickButton(dialog, QStringLiteral("OK"));
    });
    TypeCommandLine(library, QString::fromLatin1(c.command));
    // The name was already given in the dialog, so no question may follow it.
    EXPECT_EQ(answers.Texts(), QStringList()) << c.command;
    const oAny* object = library->GetDrawing()->GetCurrentObject();
    ASSERT_NE(object, nullptr) << c.command;
    EXPECT_TRUE(c.ofKind(object)) << c.command;
    EXPECT_EQ(object->GetName(), c.name) << c.command;
  }
  // A name typed on the command line is still asked for, after the dialog had its turn.
  answers.Clear();
  TypeCommandLine(library, QStringLiteral("EDIT L.sym"));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Create new symbol 'L'?")});
}

// The Add buttons sit at the foot of the library window: the dialog opened from there,
// under the program's style sheet, shows whole on the screen, its buttons included.
TEST_F(EditCommand, TheAddDialogOpenedAtTheFootOfTheScreenShowsItsButtons)
{
  tApplicationSheet sheet;
  // As on the first opening: no size kept from before.
  cScopedSetting keptSize{QStringLiteral("Dialog.EditAdd.Size"), QString()};
  cEditorWindow* library = Open("design.lbr");
  ASSERT_NE(library, nullptr);
  // The part of the screen left free by task bars and the like, which is where the dialog has to
  // fit.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (const QPoint cursor : {QPoint(area.center().x(), area.bottom() - 2), area.bottomRight() - QPoint(2, 2)}) {
    // Set before the command is typed, first at the middle of the lower edge and then in the lower
    // right corner, where a dialog opened at the cursor would have the least room.
    QCursor::setPos(cursor);
    cModalDriver driver;
    // Both are measured while the dialog is open, as it is gone when the command returns. If no OK
    // button is found its rectangle stays null, which contains() rejects, so the test fails.
    QRect frame, okButton;
    driver.Queue([&](QWidget* dialog) {
      // The frame geometry counts the title bar and borders too, so the window as a whole has to
      // fit.
      frame = dialog->frameGeometry();
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("OK"))
          okButton = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
      SaveScreenshot(dialog, QStringLiteral("edit-add-footprint"));
      // Cancel creates no footprint, so the second cursor position starts from the same library.
      ClickButton(dialog, QStringLiteral("Cancel"));
    });
    TypeCommandLine(library, QStringLiteral("EDIT *.fpt+"));
    ASSERT_EQ(driver.Handled(), 1);
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_TRUE(area.contains(okButton)) << okButton.y() << "+" << okButton.height();
  }
}
