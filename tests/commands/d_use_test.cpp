// USE typed into a schematic: names, patterns, folders and the option words mark the
// libraries of the table of contents in use for every window; without words it opens
// the library manager; and a kelvo -C run reports a word that names no library.
#include "commands/d_use.h"
#include "dialogs/filedialog.h"
#include "library/lbrtoc.h"
#include "library/librarydialogs.h"
#include "library/librariesinuse.h"

#include "dialog_driver.h"
#include "file_windows.h"
#include "headless_run.h"
#include "process_runner.h"
#include "screenshot.h"
#include "scoped_setting.h"
#include "update_pair.h"
#include "library_table.h"

#include <QTabWidget>
#include <QTreeWidget>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace UseTest {

using UpdateTest::NamesInUse;
using UpdateTest::tUpdatePair;

TEST(UseCommand, WordsMarkExactlyTheNamedLibraries)
{
  const struct {
    const char* line;
    const char* inUse;  // base names, sorted, joined by blanks
    const char* messages;
  } cases[] = {
    {"USE -* rcl ref-packages", "rcl ref-packages", ""},
    // Names and patterns ignore case and the extension.
    {"USE -* RCL.lbr r*", "rcl rcl2 ref-packages", ""},
    {"USE -rcl", "rcl2 ref-packages spare", ""},
    {"USE -* -rcl", "", ""},
    {"USE - nothing* rcl", "rcl rcl2 ref-packages spare", "Can't open nothing*"},
    {"USE -* - nothing* rcl", "rcl", "Can't open nothing*"},
    // A folder with a pattern, a folder alone.
    {"USE -* $DIR/a/s*", "spare", ""},
    {"USE -* $DIR/b", "rcl", ""},
    {"USE -* $DIR/b/nothing", "", "Can't open $DIR/b/nothing"},
    {"USE -* * -spare", "rcl rcl2 ref-packages", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tUpdatePair pair(false);
    const QString before = pair.SchematicXml();
    const QString line = QString::fromLatin1(c.line).replace(QStringLiteral("$DIR"), pair.dir.path());
    pair.TypeInSchematic(line);
    EXPECT_EQ(NamesInUse().join(QLatin1Char(' ')), QString::fromLatin1(c.inUse));
    EXPECT_EQ(pair.Messages(), QString::fromLatin1(c.messages).replace(QStringLiteral("$DIR"), pair.dir.path()));
    EXPECT_EQ(pair.SchematicXml(), before);
    EXPECT_FALSE(pair.Log(pair.schematicWindow).CanUndo());
  }
}

TEST(UseCommand, AfterTwoDashesALeadingDashBelongsToTheName)
{
  tUpdatePair pair(false);
  pair.Copy(QStringLiteral("a/rcl.lbr"));
  WriteFileBytes(pair.Path(QStringLiteral("a/-old.lbr")), ReadFileBytes(pair.Path(QStringLiteral("a/spare.lbr"))));
  StartLibraryTable();
  pair.TypeInSchematic(QStringLiteral("USE -*"));
  pair.TypeInSchematic(QStringLiteral("USE -- -old"));
  EXPECT_EQ(NamesInUse(), QStringList{QStringLiteral("-old")});
  EXPECT_EQ(pair.Messages(), QString());
  // Without the two dashes the same word takes a library named old out of use.
  pair.TypeInSchematic(QStringLiteral("USE -old"));
  EXPECT_EQ(pair.Messages(), QStringLiteral("Can't open old"));
  EXPECT_EQ(NamesInUse(), QStringList{QStringLiteral("-old")});
}

TEST(UseCommand, TheMarksAreWhatTheAddDialogOffers)
{
  tUpdatePair pair(false);
  pair.TypeInSchematic(QStringLiteral("USE -* rcl2"));
  ASSERT_EQ(GetLibrariesInUse().size(), 1);
  EXPECT_EQ(GetLibrariesInUse().first().GetFilePath(), QFileInfo(pair.Path(QStringLiteral("a/rcl2.lbr"))).absoluteFilePath());
  // A file taken in by its path stays in the table of contents outside the folders.
  pair.TypeInSchematic(QStringLiteral("USE ") + pair.Path(QStringLiteral("b/rcl.lbr")));
  EXPECT_EQ(NamesInUse(), (QStringList{QStringLiteral("rcl"), QStringLiteral("rcl2")}));
  EXPECT_EQ(pair.Messages(), QString());
}

TEST(UseCommand, WithoutWordsTheLibraryManagerOpensAndCancelChangesNothing)
{
  tUpdatePair pair(false);
  pair.TypeInSchematic(QStringLiteral("USE -* rcl"));
  const auto showTab = [](cManageLibrariesDialog* manager, const QString& title) {
    QTabWidget* tabs = manager->GetTabWidget();
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == title)
        tabs->setCurrentIndex(i);
    return manager->GetTreeOfTab(cManageLibrariesDialog::GetTabKind(title));
  };
  cModalDriver driver;
  int rows = -1;
  driver.Queue([&rows, &showTab](QWidget* modal) {
    auto* manager = qobject_cast<cManageLibrariesDialog*>(modal);
    ASSERT_NE(manager, nullptr);
    rows = manager->GetTreeOfTab(cManageLibrariesDialog::tkInUse)->topLevelItemCount() +
           manager->GetTreeOfTab(cManageLibrariesDialog::tkAvailable)->topLevelItemCount();
    SaveScreenshot(manager, QStringLiteral("use_library_manager"));
    // Selected, but no action taken.
    QTreeWidget* available = showTab(manager, QStringLiteral("Available"));
    for (int row = 0; row < available->topLevelItemCount(); ++row)
      available->topLevelItem(row)->setSelected(true);
    manager->reject();
  });
  pair.TypeInSchematic(QStringLiteral("USE"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(NamesInUse(), QStringList{QStringLiteral("rcl")});

  // Its actions put libraries in and out of use at once.
  driver.Queue([&showTab](QWidget* modal) {
    auto* manager = qobject_cast<cManageLibrariesDialog*>(modal);
    ASSERT_NE(manager, nullptr);
    QTreeWidget* inUse = showTab(manager, QStringLiteral("In Use"));
    for (int row = 0; row < inUse->topLevelItemCount(); ++row)
      inUse->topLevelItem(row)->setSelected(true);
    manager->GetToggleButton()->click();
    QTreeWidget* available = showTab(manager, QStringLiteral("Available"));
    available->clearSelection();
    for (int row = 0; row < available->topLevelItemCount(); ++row)
      available->topLevelItem(row)->setSelected(available->topLevelItem(row)->text(1) == QLatin1String("spare"));
    manager->GetToggleButton()->click();
    manager->reject();
  });
  pair.TypeInSchematic(QStringLiteral("USE"));
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(NamesInUse(), QStringList{QStringLiteral("spare")});
}

TEST(UseCommand, TheProgramReportsAWordThatNamesNoLibrary)
{
  tUpdatePair pair(false);
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("USE -* nosuch rcl; WRITE; QUIT"), pair.Path(QStringLiteral("pair.sch"))},
             pair.RunOptions()));
  // The word that names no library fails the command, and the run; the rest of the
  // line still runs.
  EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
  const QString output = QString::fromUtf8(run.standardOutput + run.standardError);
  EXPECT_TRUE(output.contains(QStringLiteral("Can't open nosuch"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("\nThe USE command failed\n"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("Can't open rcl"))) << output.toStdString();
}


// A library file that came into the library folder after the table of contents was read
// is found by its name, and one written by the program itself is in use at once: in the
// same run, ADD places a package of it.
TEST(UseCommand, ALibraryNewInTheLibraryFolderIsFoundByItsName)
{
  tUpdatePair pair(false);
  WriteFileBytes(pair.Path(QStringLiteral("a/fresh.lbr")), ReadFileBytes(pair.Path(QStringLiteral("a/spare.lbr"))));
  pair.TypeInSchematic(QStringLiteral("USE -* fresh"));
  EXPECT_EQ(pair.Messages(), QString());
  EXPECT_EQ(NamesInUse(), QStringList{QStringLiteral("fresh")});

  cProcessOptions options = pair.RunOptions();
  const QString library = pair.dir.filePath(QStringLiteral("run/KELVO/libraries/mylib.lbr"));
  const QString board = pair.Path(QStringLiteral("board.brd"));
  const QString script = QStringLiteral("WRITE '@%1'; EDIT '%2'; ADD R0805@mylib Q1 (20 20); WRITE; QUIT").arg(library, board);
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), script, pair.Path(QStringLiteral("a/rcl.lbr"))}, options));
  const QString output = QString::fromUtf8(run.standardOutput + run.standardError);
  EXPECT_EQ(run.exitCode, 0) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("not found"))) << output.toStdString();
  // The library window goes on with the renamed library without opening it again.
  EXPECT_FALSE(output.contains(QStringLiteral("Can't open"))) << output.toStdString();
  ASSERT_TRUE(QFileInfo::exists(library)) << output.toStdString();
  const QByteArray written = ReadFileBytes(board);
  EXPECT_TRUE(written.contains("<element name=\"Q1\" library=\"mylib\" package=\"R0805\"")) << written.constData();
}

// A library written by the library editor into the project's folder is in use for the
// project's schematic at once.
TEST(UseCommand, ALibraryWrittenIntoTheProjectsFolderIsInUseAtOnce)
{
  tUpdatePair pair(false);
  const QString project = pair.Path(QStringLiteral("project"));
  ASSERT_TRUE(QDir().mkpath(project));
  const cScopedSetting projectDir(QStringLiteral("Project.Dir"), project);
  cEditorWindow* library = OpenFileEditorWindow(pair.Path(QStringLiteral("b/rcl.lbr")));
  ASSERT_NE(library, nullptr);
  const QString written = project + QStringLiteral("/projlib.lbr");
  pair.Type(library, QStringLiteral("WRITE '@%1'").arg(written));
  ASSERT_TRUE(QFileInfo::exists(written)) << pair.Messages().toStdString();
  pair.TypeInSchematic(QStringLiteral("ADD R@projlib 'R7' (1 1)"));
  EXPECT_EQ(pair.Messages(), QString());
  EXPECT_TRUE(pair.SchematicXml().contains(QStringLiteral("<part name=\"R7\" library=\"projlib\"")))
      << pair.SchematicXml().toStdString();
}

TEST(UseCommand, TheManagersFileQuestionTakesExistingLibraryFiles)
{
  tUpdatePair pair(false, false);
  // The program's folder memory of file questions, which the application holds.
  FileDialogContextHandler contexts;
  const QString existing = pair.Path(QStringLiteral("b/rcl.lbr"));
  QString caption;
  QString answer = existing;
  const cFileDialogHook previous = SetFileDialogHook([&](const QString& title, const QString&, const QString&) {
    caption = title;
    return answer;
  });
  QStringList names;
  EXPECT_TRUE(AskLibrariesToUse(names));
  EXPECT_EQ(caption, QStringLiteral("Use"));
  EXPECT_EQ(names, QStringList{existing});
  answer = QString();
  names.clear();
  EXPECT_FALSE(AskLibrariesToUse(names)) << "cancelled";
  EXPECT_TRUE(names.isEmpty());
  SetFileDialogHook(previous);
}

} // namespace UseTest
