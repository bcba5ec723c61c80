// REMOVE: sheets of the top schematic and of a module with the sheet shown after them,
// modules with their instances, files of the project and library folders, library
// objects that no device set uses; the refusals that change nothing; the prompt; and a
// run through kelvo -C.
#include "commands/d_remove.h"

#include "UI/textwindow.h"
#include "model/o_module.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "headless_run.h"
#include "names_window.h"
#include "process_runner.h"
#include "scoped_setting.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace RemoveTest {

using NamesTest::NamesFixture;
using NamesTest::SheetNets;
using NamesTest::tNamesLibrary;
using NamesTest::tNamesSchematic;
using NamesTest::TypeRefused;
using PlacingTest::FirstDifference;

// Runs the line and checks that one undo step brings the written drawing back.
void TypeAndUndo(PlacingTest::tPlacingWindow& w, const QString& line, const std::function<void()>& check)
{
  // Works on the written XML, so state that isn't saved with the drawing, such as the shown sheet,
  // has to be tested by the check callback. The callback runs between the command and the undo and
  // sees the changed drawing; when the helper returns, the drawing is back as it was.
  const QString before = w.Xml();
  const int position = w.undo().GetUndoPosition();
  w.Type(line);
  check();
  // Stops here when the line recorded no step or several, since a single undo would then not match
  // this line. An ASSERT leaves just this helper; the calling test goes on with its next
  // statement.
  ASSERT_EQ(w.undo().GetUndoPosition(), position + 1) << line.toStdString();
  EXPECT_FALSE(w.undo().Undo(false).isEmpty());
  EXPECT_EQ(FirstDifference(w.Xml(), before), "") << line.toStdString();
}

// The files the program says it changed.
struct tChangedFiles {
  tChangedFiles()
  {
    // The lambda holds this, so the destructor has to take the listener out again before the
    // object is gone. Notices of a kind other than 0 are dropped.
    id = AddFileChangeListener([this](int kind, const QString& path) {
      if (kind == 0)
        paths << path;
    });
  }
  ~tChangedFiles() { RemoveFileChangeListener(id); }
  int id;
  QStringList paths;
};

TEST(RemoveCommand, ASheetGoesAndTheShownSheetKeepsShowing)
{
  tNamesSchematic w;
  // The sheet on show lies behind the one to be removed, so its number has to fall from 3 to 2
  // while the sheet itself stays the same.
  w.Show(3, QString());
  TypeAndUndo(w, QStringLiteral("REMOVE .s2"), [&w] {
    EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Remove sheet .s2?")});
    EXPECT_EQ(SheetNets(w.schematic()), QStringLiteral("S1 S3"));
    EXPECT_EQ(w.Shown(), cSheetID(2, QString())) << "the former third sheet, now the second";
  });
  // Runs after the helper's undo: S2 has to come back between its neighbours, not at the end.
  EXPECT_EQ(SheetNets(w.schematic()), QStringLiteral("S1 S2 S3"));
}

TEST(RemoveCommand, TheSheetViewsHearOfTheRemovalAndOfTheSheetShownAfterIt)
{
  tNamesSchematic w;
  w.Show(3, QString());
  // Collects each signal as its kind followed by the two sheet names, so a whole notice can be
  // compared as one string.
  QStringList heard;
  QObject::connect(w.window.get(), &cEditorWindow::SheetOrganisation,
                   [&heard](eSheetOrganisation kind, const cSheetID& first, const cSheetID& second, const oSchematic*) {
                     heard << QStringLiteral("%1 %2 %3").arg(int(kind)).arg(first.ToString(), second.ToString());
                   });
  w.Type(QStringLiteral("REMOVE .s1"));
  // Only the first and the last notice are pinned; others may come in between. Sheet 3 was shown
  // and sheet 1 goes, so the last notice names .s2 twice, the number the shown sheet has now.
  ASSERT_GE(heard.size(), 2) << heard.join('|').toStdString();
  EXPECT_EQ(heard.first(), QStringLiteral("1 .s1 .s0")) << heard.join('|').toStdString();
  EXPECT_EQ(heard.last(), QStringLiteral("3 .s2 .s2")) << heard.join('|').toStdString();
  EXPECT_EQ(w.Shown(), cSheetID(2, QString()));
}

TEST(RemoveCommand, ModuleSheetsGoAndTheWindowFollows)
{
  // The rows cover each place the removed sheet can have relative to the shown one. Showing 2 and
  // removing 2 falls back to sheet 1. Showing 1 and removing 1 stays at number 1, which is now A2.
  // Showing 3 and removing 1 keeps A3 under number 2. Removing a later sheet leaves the view
  // alone. A name without a module, such as .m1, means the module on show, and the question
  // repeats the name as typed, amp.m1 included.
  const struct {
    int shown;
    const char* line;
    const char* question;
    const char* nets;
    int after;
    const char* afterNets;
  } cases[] = {
    {2, "REMOVE AMP.m2", "Remove sheet AMP.m2?", "A1 A3", 1, "A1"},
    {1, "REMOVE .m1", "Remove sheet .m1?", "A2 A3", 1, "A2"},
    {3, "REMOVE amp.m1", "Remove sheet amp.m1?", "A2 A3", 2, "A3"},
    {1, "REMOVE .m3", "Remove sheet .m3?", "A1 A2", 1, "A1"},
  };
  for (const auto& row : cases) {
    tNamesSchematic w;
    w.Show(row.shown, QStringLiteral("AMP"));
    // Fetched before the command and used in the check: the rows take sheets out of the module but
    // leave the module itself in the schematic.
    oModule* amp = w.schematic()->FindModule(QStringLiteral("AMP"));
    TypeAndUndo(w, QLatin1String(row.line), [&] {
      EXPECT_EQ(w.answers.Texts(), QStringList{QLatin1String(row.question)});
      EXPECT_EQ(SheetNets(amp), QLatin1String(row.nets)) << row.line;
      EXPECT_EQ(w.Shown(), cSheetID(row.after, QStringLiteral("AMP"))) << row.line;
      // The sheet number alone can't tell a sheet that moved up from its predecessor, so the net
      // on the current sheet is checked too.
      EXPECT_EQ(w.drawing()->GetCurrentSheet()->GetNets().First()->GetName(), QLatin1String(row.afterNets));
    });
  }
}

TEST(RemoveCommand, SheetReferencesThatNameNothingRemovableChangeNothing)
{
  // The same text .m1 gives different refusals by what is shown: with a sheet of the top schematic
  // on show there is no module to complete the name, while with M2 shown it resolves and fails
  // because M2 has just one sheet. Module names with one sheet are refused from outside as well,
  // as M1.m1 shows.
  const struct {
    int shown;
    const char* module;
    const char* line;
    const char* message;
  } cases[] = {
    {1, "", "REMOVE .m2", "No module name specified in: .m2"},
    {1, "", "REMOVE other.s2", "Schematic not loaded: other"},
    {1, "", "REMOVE .s4", "Sheet not found: .s4"},
    {1, "", "REMOVE AMP.m7", "Sheet not found: AMP.m7"},
    {1, "", "REMOVE M1.m1", "Can't remove the only sheet M1.m1"},
    {1, "M2", "REMOVE .m1", "Can't remove the only sheet .m1"},
  };
  for (const auto& row : cases) {
    // A new window for each row, so the list of answers holds that row's message and nothing else.
    tNamesSchematic w;
    w.Show(row.shown, QLatin1String(row.module));
    TypeRefused(w, QLatin1String(row.line));
    EXPECT_EQ(w.answers.Texts(), QStringList{QLatin1String(row.message)}) << row.line;
  }

  // The schematic used above has three top sheets and can't reach the rule that the last top sheet
  // stays, so this part uses a drawing with a single sheet.
  PlacingTest::tPlacingWindow single(wkSchematic, "schematic");
  ASSERT_TRUE(single.window->EditSheet(cSheetID(1, QString())));
  TypeRefused(single, QStringLiteral("REMOVE .s1"));
  EXPECT_EQ(single.answers.Texts(), QStringList{QStringLiteral("Can't remove the only sheet .s1")});
  ASSERT_NE(single.drawing()->GetCurrentSheet(), nullptr);

  tNamesSchematic no;
  // The No has to be queued before the line is typed, because the question comes up while the
  // command runs.
  no.answers.Answer(mbNo);
  TypeRefused(no, QStringLiteral("REMOVE .s2"));
}

TEST(RemoveCommand, AModuleGoesWithAllItsInstancesInOneStep)
{
  // AMP is placed in the schematic, so the question mentions its instances. The search for any
  // moduleinst tag is enough because the instances in this drawing all belong to AMP.
  tNamesSchematic w;
  TypeAndUndo(w, QStringLiteral("REMOVE AMP.mod"), [&w] {
    EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Remove module AMP with all its instances?")});
    EXPECT_EQ(w.schematic()->FindModule(QStringLiteral("AMP")), nullptr);
    EXPECT_FALSE(w.Xml().contains(QStringLiteral("<moduleinst"))) << w.Xml().toStdString();
  });
  // After the undo inside the helper the instance has to be back along with its module.
  EXPECT_TRUE(w.Xml().contains(QStringLiteral("<moduleinst name=\"AMP1\" module=\"AMP\"")));

  tNamesSchematic shown;
  // The removed module is the one on show and has no instances: the question is the short one, and
  // the window has to move to the first top sheet. The name is typed in lower case, which still
  // finds M1 and is repeated as typed in the question.
  shown.Show(1, QStringLiteral("M1"));
  TypeAndUndo(shown, QStringLiteral("REMOVE m1.mod"), [&shown] {
    EXPECT_EQ(shown.answers.Texts(), QStringList{QStringLiteral("Remove module m1?")});
    EXPECT_EQ(shown.schematic()->FindModule(QStringLiteral("M1")), nullptr);
    EXPECT_EQ(shown.Shown(), cSheetID(1, QString())) << "the window leaves the removed module";
  });

  tNamesSchematic no;
  no.answers.Answer(mbNo);
  TypeRefused(no, QStringLiteral("REMOVE AMP.mod"));
  // An unknown module is refused without a message, which is why the list below still holds just
  // the question about AMP.
  TypeRefused(no, QStringLiteral("REMOVE NONE.mod"));
  EXPECT_EQ(no.answers.Texts(), QStringList{QStringLiteral("Remove module AMP with all its instances?")});
}

TEST(RemoveCommand, FilesAreDeletedFromTheirFoldersAfterYes)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString projects = QDir(folder.path()).filePath(QStringLiteral("projects"));
  const QString libraries = QDir(folder.path()).filePath(QStringLiteral("libs"));
  QDir(folder.path()).mkpath(QStringLiteral("projects"));
  QDir(folder.path()).mkpath(QStringLiteral("libs"));
  // Both folders are redirected into the temporary one, so a bare name such as old.brd can't
  // resolve to a file of the person running the test. The two settings end before the folder is
  // deleted, as they are declared after it.
  cScopedSetting projectSetting(QStringLiteral("Project.Dir"), projects);
  cScopedSetting librarySetting(QStringLiteral("Directories.Lbr"), libraries);
  const struct {
    const char* name;
    const QString* folder;
    const char* kind;
  } cases[] = {
    {"old.brd", &projects, "Board"},
    {"old.sch", &projects, "Schematic"},
    {"old.lbr", &libraries, "Library"},
  };
  // Each name goes through three runs that depend on their order: answered with No while the file
  // exists, then confirmed, then typed again when the file is gone.
  for (const auto& row : cases) {
    PlacingTest::tPlacingWindow w(wkBoard, "board");
    tChangedFiles changed;
    const QString path = QDir(*row.folder).filePath(QLatin1String(row.name));
    const QString question = QStringLiteral("Remove %1 %2?").arg(QLatin1String(row.kind), path);
    ASSERT_TRUE(WriteFileBytes(path, "<kelvo/>"));
    w.answers.Answer(mbNo);
    TypeRefused(w, QStringLiteral("REMOVE ") + QLatin1String(row.name));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(w.answers.Texts(), QStringList{question});
    w.answers.Clear();
    // other.brd doesn't exist, so if the second name were taken too, a further question or message
    // would show up in the list.
    w.Type(QStringLiteral("REMOVE ") + QLatin1String(row.name) + QStringLiteral(" other.brd"));
    EXPECT_EQ(w.answers.Texts(), QStringList{question}) << "one name is taken, the rest dropped";
    EXPECT_FALSE(QFileInfo::exists(path)) << row.name;
    // The listener has been on since before the refused run, so a single path here also proves
    // that the refusal reported no change.
    EXPECT_EQ(changed.paths, QStringList{path});
    w.answers.Clear();
    w.Type(QStringLiteral("REMOVE ") + QLatin1String(row.name));
    // The message gives the full path although a bare name was typed, which shows the folder that
    // was searched.
    EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("File not found: ") + path});
    EXPECT_FALSE(w.undo().CanUndo()) << "nothing is recorded";
  }

  // Any other name is a file as given.
  PlacingTest::tPlacingWindow w(wkBoard, "board");
  // The file lies beside the projects and libs folders, so it is found by its own path and not
  // through either setting. The quotes keep the path together as one name.
  const QString notes = QDir(folder.path()).filePath(QStringLiteral("notes.txt"));
  ASSERT_TRUE(WriteFileBytes(notes, "x"));
  w.Type(QStringLiteral("REMOVE '%1'").arg(notes));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Remove File %1?").arg(notes)});
  EXPECT_FALSE(QFileInfo::exists(notes));
}

TEST(RemoveCommand, UnusedLibraryObjectsGoAndTheUndoLogIsCleared)
{
  // Here the question uses the object's own spelling: p2.fpt asks about P2.fpt. A 3D package is
  // named by its urn, and the question shows its name BODY without a suffix, while the lookup
  // afterwards uses BODY.p3d.
  const struct {
    const char* line;
    const char* question;
    const char* gone;
  } cases[] = {
    {"REMOVE SPARE.sym", "Remove Symbol SPARE.sym?", "SPARE.sym"},
    {"REMOVE p2.fpt", "Remove Footprint P2.fpt?", "P2.fpt"},
    {"REMOVE R.dev", "Remove Device R.dev?", "R.dev"},
    {"REMOVE urn:velm.kelvo:package:901/1", "Remove 3D Package BODY?", "BODY.p3d"},
  };
  for (const auto& row : cases) {
    tNamesLibrary w;
    // Records a step first. Without it the undo log would be empty anyway, and the check at the
    // end of the row would prove nothing.
    w.Type(QStringLiteral("DESCRIPTION * Before"));
    ASSERT_TRUE(w.undo().CanUndo());
    w.Type(QLatin1String(row.line));
    EXPECT_EQ(w.answers.Texts(), QStringList{QLatin1String(row.question)}) << row.line;
    QString kind;
    EXPECT_EQ(w.library()->FindAssetByFileName(QLatin1String(row.gone), kind), nullptr) << row.line;
    EXPECT_FALSE(w.undo().CanUndo()) << row.line;
  }

  // The edited device set goes, and the window edits nothing.
  tNamesLibrary edited;
  // The device set has to be open in the window before it is removed; removing one that isn't
  // being edited wouldn't touch the current object.
  ASSERT_TRUE(edited.window->EditDeviceSet(QStringLiteral("C")));
  edited.Type(QStringLiteral("REMOVE C.dev"));
  EXPECT_EQ(edited.library()->FindDeviceSet(QStringLiteral("C")), nullptr);
  EXPECT_EQ(edited.drawing()->GetCurrentObject(), nullptr);
}

TEST(RemoveCommand, UsedAndUnknownLibraryObjectsStay)
{
  // One window serves three refusals, so the answers are cleared between them. For RES.sym just
  // the start of the message and one user are compared: the symbol is used by device set R, which
  // has to be listed as R.dev.
  tNamesLibrary w;
  TypeRefused(w, QStringLiteral("REMOVE RES.sym"));
  ASSERT_EQ(w.answers.Texts().size(), 1);
  EXPECT_TRUE(w.answers.Texts().first().startsWith(
    QStringLiteral("Symbol RES.sym is in use by the following parts and cannot be deleted:\n\n")))
    << w.answers.Texts().first().toStdString();
  EXPECT_TRUE(w.answers.Texts().first().contains(QStringLiteral("R.dev")));
  w.answers.Clear();
  TypeRefused(w, QStringLiteral("REMOVE P1.fpt"));
  EXPECT_TRUE(w.answers.Contains(QStringLiteral("Footprint P1.fpt is in use"))) << w.answers.Texts().join('|').toStdString();
  w.answers.Clear();
  TypeRefused(w, QStringLiteral("REMOVE nothing.xyz"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral(" not found: nothing.xyz")});
}

TEST(RemoveCommand, WithoutANameThePromptAsksForOne)
{
  // The label depends on the kind of window: sheets are offered in a schematic, objects in a
  // library, and a board offers files alone.
  const struct {
    int kind;
    const char* label;
  } cases[] = {
    {wkSchematic, "Name of the file or sheet to remove:"},
    {wkLibrary, "Name of the file or object to remove:"},
    {wkBoard, "Name of the file to remove:"},
  };
  for (const auto& row : cases) {
    const char* type = row.kind == wkSchematic ? "schematic" : row.kind == wkLibrary ? "library" : "board";
    PlacingTest::tPlacingWindow w(row.kind, type);
    if (row.kind == wkSchematic)
      ASSERT_TRUE(w.window->EditSheet(cSheetID(1, QString())));
    cModalDriver driver;
    QString label;
    // The handler is queued before REMOVE is typed, because the dialog is modal and typing doesn't
    // return until it closes. The label is copied out, since the dialog may be gone when it is
    // compared.
    driver.Queue([&label](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Remove"));
      label = dialog->findChild<QLabel*>()->text();
      EXPECT_EQ(dialog->findChild<QLineEdit*>()->maxLength(), 259);
      ClickButton(dialog, QStringLiteral("Cancel"));
    });
    TypeRefused(w, QStringLiteral("REMOVE"));
    EXPECT_EQ(label, QLatin1String(row.label));
    // Cancelling is silent: neither a question nor an error follows.
    EXPECT_TRUE(w.answers.Texts().isEmpty());
  }

  // The other way out of the prompt: a name entered there is treated like one typed in the line,
  // so .s3 removes the third sheet.
  tNamesSchematic w;
  cModalDriver driver;
  QueuePromptAnswers(driver, {QStringLiteral(".s3")}, QStringLiteral("Remove"));
  w.Type(QStringLiteral("REMOVE"));
  EXPECT_EQ(SheetNets(w.schematic()), QStringLiteral("S1 S2"));
}

TEST(RemoveCommand, TheNavigatorsFormRemovesLikeTheCommand)
{
  tNamesSchematic w;
  // Takes the drawing and a name directly, with no command line typed, and works on module AMP
  // while the window shows something else.
  RunRemoveCommand(w.drawing(), QStringLiteral("AMP.m3"));
  EXPECT_EQ(SheetNets(w.schematic()->FindModule(QStringLiteral("AMP"))), QStringLiteral("A1 A2"));
}

TEST(RemoveCommand, TheProgramRemovesASheetFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // The run works on a copy in the temporary folder, because WRITE saves over the file it was
  // started with and the fixture has to stay as it is.
  const QString schematic = home.filePath(QStringLiteral("hier.sch"));
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(NamesFixture("hier.sch"))));
  // CONFIRM YES has to come first, as nobody is there to answer the questions of the two REMOVE
  // commands. WRITE has to come before QUIT, since the checks read the saved file.
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("SET CONFIRM YES; REMOVE .s2; REMOVE M2.mod; WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  EXPECT_FALSE(saved.contains(QStringLiteral("<net name=\"S2\""))) << saved.toStdString();
  // The neighbours S3 and M1 have to be in the file still; otherwise an empty drawing would pass
  // the two negative checks.
  EXPECT_TRUE(saved.contains(QStringLiteral("<net name=\"S3\""))) << saved.toStdString();
  EXPECT_FALSE(saved.contains(QStringLiteral("<module name=\"M2\""))) << saved.toStdString();
  EXPECT_TRUE(saved.contains(QStringLiteral("<module name=\"M1\""))) << saved.toStdString();
}

} // namespace RemoveTest
