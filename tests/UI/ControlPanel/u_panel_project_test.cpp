// The project file "kelvo.epf": what the control panel writes, what reading it back
// restores, and the questions around saving and closing a project.
#include "../../application/window_cleanup.h"
#include "dialogs/u_text.h"
#include "editor/basewindow.h"
#include "editor/windowfiles.h"
#include "file_contents.h"
#include "files.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "library_table.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/textwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// This is the smallest content that opens as a project: the main section with a version. Tests
// append to it, and what they add before the next section header, such as a Desktop line, still
// belongs to [Kelvo].
const QByteArray kProjectFile = "[Kelvo]\nVersion=\"09 06 02\"\n";

// Gives each test a temporary home with one project folder "proj" in it. Most tests write a
// kelvo.epf there, open it through the panel, and then compare either the text that was saved or
// the windows, libraries and settings that came back.
class PanelProjectFile : public ::testing::Test {
protected:
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(home.isValid());
    // The temporary path may contain symbolic links. Resolving them here lets the tests compare
    // paths as plain text with those the program writes or reports.
    root = QDir(home.path()).canonicalPath();
    project = root + QStringLiteral("/proj");
    ASSERT_TRUE(QDir().mkpath(project));
    ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"), kProjectFile));
    panel = cControlPanel::Instance();
  }
  void TearDown() override
  {
    CloseTextWindows();
    CloseEditorWindowsAndPanel();
  }
  QString ProjectFileText() const { return QString::fromUtf8(ReadFileBytes(project + QStringLiteral("/kelvo.epf"))); }
  // Prepending turns the order of the window list around, so the name that comes last in that list
  // is the first one here.
  QStringList TextWindowFiles() const
  {
    QStringList files;
    for (cBaseWindow* window : cBaseWindow::GetWindowList())
      if (auto* text = qobject_cast<cTextWindow*>(window))
        files.prepend(GetFileNamePart(text->GetFileName()));
    return files;
  }

  QTemporaryDir home;
  QString root;
  QString project;
  // This member takes its value from home, so home has to be declared above it. Members are
  // destroyed in reverse order, which puts the variable back before the folder is deleted.
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  // Opening and closing a project writes this key, so it is scoped to keep the setting from before
  // the test.
  cScopedSetting projectDir{"Project.Dir", ""};
  cScopedSetting editor{"Interface.ExternalTextEditor", ""};
  cMessageAnswers answers;
  cControlPanel* panel = nullptr;
};

TEST_F(PanelProjectFile, TheWindowsAndLibrariesComeBackAsTheyWereWritten)
{
  // One library lies inside the project and one outside, because they are written differently: the
  // first as "lbr/in.lbr", relative to the project, the second with its whole path.
  const QString outside = root + QStringLiteral("/libs");
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/lbr")));
  for (const QString& library : {project + QStringLiteral("/lbr/in.lbr"), outside + QStringLiteral("/out.lbr")})
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.lbr"), library));
  const cScopedSetting libraries{"Directories.Lbr", (project + QStringLiteral("/lbr;") + outside).toUtf8().constData()};
  // Declared after the folder setting, so the scope begins with both library folders in place and
  // ends before the setting is restored.
  const tLibraryTableScope table;
  ASSERT_TRUE(panel->OpenProject(project, false));
  for (const char* name : {"first.txt", "second.txt", "third.txt"}) {
    ASSERT_TRUE(WriteFileBytes(project + QLatin1Char('/') + QLatin1String(name), "text\n"));
    ASSERT_TRUE(OpenFileWindow(panel, project + QLatin1Char('/') + QLatin1String(name)));
  }
  ASSERT_TRUE(panel->SaveProject(project));
  const QString text = ProjectFileText();
  // The file that was opened had no [Globals] section, so AutoSaveProject=1 shows that a project
  // saves itself unless its file says otherwise. The platform line ties this expectation to Linux.
  EXPECT_TRUE(text.startsWith(QStringLiteral("[Kelvo]\nVersion=\"09 06 02\"\nPlatform=\"Linux\"\nGlobals=\"Globals\"\n"
                                             "Desktop=\"Desktop\"\n\n[Globals]\nAutoSaveProject=1\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\nUsedLibrary=\"lbr/in.lbr\"\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\nUsedLibrary=\"%1/out.lbr\"\n").arg(outside))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\n[Desktop]\nScreen=\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("Window=\"Win_1\"\nWindow=\"Win_2\"\nWindow=\"Win_3\"\nWindow=\"Win_4\"\n")));
  // One section a window, the least recently activated first.
  QStringList order;
  for (cBaseWindow* window : cBaseWindow::GetWindowList())
    if (auto* textWindow = qobject_cast<cTextWindow*>(window))
      order.prepend(GetFileNamePart(textWindow->GetFileName()));
  ASSERT_EQ(order.size(), 3);
  EXPECT_LT(text.indexOf(order[0]), text.indexOf(order[1]));
  EXPECT_LT(text.indexOf(order[1]), text.indexOf(order[2]));

  // Reading it back: the text windows come in the order of the Window lines, and only
  // the libraries of the file are in use, the relative one found in the project.
  CloseTextWindows();
  // This library is taken out of use first. Otherwise it would still be in use from the earlier
  // steps, and the check below would pass even if the project file were ignored.
  UseLibraryFile(false, outside + QStringLiteral("/out.lbr"));
  ASSERT_TRUE(panel->OpenProject(project, true));
  QStringList restored = TextWindowFiles();
  // The names are sorted because this check is about which windows came back and not about their
  // order.
  restored.sort();
  EXPECT_EQ(restored, (QStringList{"first.txt", "second.txt", "third.txt"}));
  EXPECT_TRUE(IsLibraryFileInUse(project + QStringLiteral("/lbr/in.lbr")));
  EXPECT_TRUE(IsLibraryFileInUse(outside + QStringLiteral("/out.lbr")));
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
}

// A folder beside the project whose name differs only in letter case is another
// folder here: its library is written with its whole path, and reading the file back
// puts that library in use, not one of the same name inside the project.
TEST_F(PanelProjectFile, ALibraryInAFolderNamedLikeTheProjectButForCaseKeepsItsWholePath)
{
  const QString beside = root + QStringLiteral("/PROJ");
  ASSERT_TRUE(QDir().mkpath(beside));
  // Where case is ignored, both names lead to one folder and the test would have nothing to
  // distinguish. It then stops here with a clear message.
  ASSERT_FALSE(QFileInfo(beside).canonicalFilePath() == QFileInfo(project).canonicalFilePath())
      << "a file system that ignores case";
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.lbr"), beside + QStringLiteral("/a.lbr")));
  // This copy is the trap. If the path were compared without regard to case, the library in "PROJ"
  // would be written as "a.lbr", and reading that back would find this file instead.
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.lbr"), project + QStringLiteral("/a.lbr")));
  // Only the folder beside the project is searched for libraries, so the copy inside the project
  // can come into use only through a wrongly shortened line in the project file.
  const cScopedSetting libraries{"Directories.Lbr", beside.toUtf8().constData()};
  const tLibraryTableScope table;
  ASSERT_TRUE(panel->OpenProject(project, false));
  ASSERT_TRUE(IsLibraryFileInUse(beside + QStringLiteral("/a.lbr")));
  ASSERT_TRUE(panel->SaveProject(project));
  const QString text = ProjectFileText();
  EXPECT_TRUE(text.contains(QStringLiteral("\nUsedLibrary=\"%1/a.lbr\"\n").arg(beside))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("\nUsedLibrary=\"a.lbr\"\n"))) << text.toStdString();

  // Out of use before the file is read, so that only the UsedLibrary line can bring it back.
  UseLibraryFile(false, beside + QStringLiteral("/a.lbr"));
  ASSERT_TRUE(panel->OpenProject(project, true));
  EXPECT_TRUE(IsLibraryFileInUse(beside + QStringLiteral("/a.lbr")));
  EXPECT_FALSE(IsLibraryFileInUse(project + QStringLiteral("/a.lbr")));
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
}

// The same for the file of a window: it keeps its whole path, and reading the project
// back opens that file, not the one of the same name inside the project.
TEST_F(PanelProjectFile, AWindowOfAFolderNamedLikeTheProjectButForCaseKeepsItsWholePath)
{
  const QString beside = root + QStringLiteral("/PROJ");
  ASSERT_TRUE(QDir().mkpath(beside));
  ASSERT_FALSE(QFileInfo(beside).canonicalFilePath() == QFileInfo(project).canonicalFilePath())
      << "a file system that ignores case";
  const struct {
    const char* what;
    const char* name;
    const char* source;  // the fixture copied; null: a line of text
  } cases[] = {
      {"a text window", "note.txt", nullptr},
      {"a library window", "a.lbr", KELVO_TEST_DATA_DIR "/model/data/design.lbr"},
  };
  // The windows' files as they are spelt: finding a window by its file ignores case.
  const auto windowFiles = [] {
    QStringList files;
    for (cBaseWindow* window : cBaseWindow::GetWindowList())
      if (!window->windowFilePath().isEmpty())
        files << window->windowFilePath();
    return files;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts without windows from the one before. The panel is closed as well, so its
    // pointer has to be fetched again before it is used.
    CloseTextWindows();
    CloseEditorWindowsAndPanel();
    panel = cControlPanel::Instance();
    answers.Clear();
    const QString name = QLatin1String(c.name);
    const QString outside = beside + QLatin1Char('/') + name;
    const QString inside = project + QLatin1Char('/') + name;
    // Both files get the same content, so their paths are all that tells the right one from the
    // wrong one.
    for (const QString& path : {outside, inside}) {
      if (c.source) {
        ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(QString::fromUtf8(c.source))));
      } else {
        ASSERT_TRUE(WriteFileBytes(path, "text\n"));
      }
    }
    // The round before saved its own window into this file, so the bare project is written again.
    ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"), kProjectFile));
    ASSERT_TRUE(panel->OpenProject(project, false));
    ASSERT_TRUE(OpenFileWindow(panel, outside));
    ASSERT_EQ(windowFiles(), QStringList{outside});
    ASSERT_TRUE(panel->SaveProject(project));
    const QString text = ProjectFileText();
    EXPECT_TRUE(text.contains(QStringLiteral("\nFile=\"%1\"\n").arg(outside))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("\nFile=\"%1\"\n").arg(name))) << text.toStdString();

    // Everything is closed before the project is read back, so the single window found afterwards
    // must come from the File line.
    CloseTextWindows();
    CloseEditorWindowsAndPanel();
    panel = cControlPanel::Instance();
    ASSERT_TRUE(panel->OpenProject(project, true));
    EXPECT_EQ(windowFiles(), QStringList{outside});
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  }
}

TEST_F(PanelProjectFile, ClosingRewritesTheFileOnlyWhenTheProjectSavesItself)
{
  for (const int autoSave : {0, 1}) {
    const QByteArray written = kProjectFile + "\n[Globals]\nAutoSaveProject=" + QByteArray::number(autoSave) + "\n";
    ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"), "[Kelvo]\nVersion=\"09 06 02\"\nGlobals=\"Globals\"\n"
                                                                      "\n[Globals]\nAutoSaveProject=" +
                                                                          QByteArray::number(autoSave) + "\n"));
    // The bytes are kept because with AutoSaveProject=0 the file must stay exactly as it was, and
    // not merely equal in meaning.
    const QByteArray before = ReadFileBytes(project + QStringLiteral("/kelvo.epf"));
    ASSERT_TRUE(panel->OpenProject(project, false)) << autoSave;
    EXPECT_EQ(panel->IsAutoSaveProject(), autoSave != 0);
    ASSERT_TRUE(panel->CloseProject());
    const QString after = ProjectFileText();
    // The file written above has no Platform line, so finding one proves that closing the project
    // rewrote the file.
    if (autoSave)
      EXPECT_TRUE(after.contains(QStringLiteral("Platform=\"Linux\"")) && after.contains(QStringLiteral("AutoSaveProject=1")))
          << after.toStdString();
    else
      EXPECT_EQ(after.toUtf8(), before);
    // Closing clears the remembered project in both cases, whether or not the file was saved.
    EXPECT_TRUE(KelvoRc.GetString(QStringLiteral("Project.Dir")).isEmpty());
    Q_UNUSED(written);
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PanelProjectFile, AnOlderFileAsksOnceBeforeItIsOverwritten)
{
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"), "[Kelvo]\nVersion=\"09 05 00\"\n"));
  ASSERT_TRUE(panel->OpenProject(project, false));
  // The version is packed as two hexadecimal bytes: "09 05 00" gives 0x0905, with 09 in the high
  // byte and 05 in the low one. The third number does not appear in it.
  EXPECT_EQ(panel->GetProjectFileVersion(), 0x0905);
  const QString question = QStringLiteral("Overwrite project file 'kelvo.epf' from different version of Kelvo?");
  // No keeps the file and goes on; Cancel stops; Yes writes it, and then no more asking.
  answers.Answer(mbNo);
  // A result of true means that the caller may go on, not that the file was written: after No the
  // old version is still in it. Only Cancel gives false here.
  EXPECT_TRUE(panel->SaveProject(project));
  EXPECT_TRUE(ProjectFileText().contains(QStringLiteral("09 05 00")));
  answers.Answer(mbCancel);
  EXPECT_FALSE(panel->SaveProject(project));
  answers.Answer(mbYes);
  EXPECT_TRUE(panel->SaveProject(project));
  EXPECT_TRUE(ProjectFileText().contains(QStringLiteral("Version=\"09 06 02\"")));
  EXPECT_TRUE(panel->SaveProject(project));
  // Four saves lead to three questions. The Yes put the current version into the file, so the last
  // save had no reason to ask.
  EXPECT_EQ(answers.Texts(), (QStringList{question, question, question}));
}

TEST_F(PanelProjectFile, AFolderThatWentAsksWhetherToLeaveTheProject)
{
  ASSERT_TRUE(panel->OpenProject(project, false));
  // The folder disappears while the project is open, so saving has no place to write to and has to
  // ask instead.
  ASSERT_TRUE(QDir(project).removeRecursively());
  const QString question =
      QStringLiteral("The directory\n%1\nno longer exists!\n\nOk to leave this project without saving it?")
          .arg(QDir::toNativeSeparators(project));
  answers.Answer(mbNo);
  EXPECT_FALSE(panel->SaveProject(project));
  answers.Answer(mbYes);
  // As with an older file, true lets the caller continue although nothing was saved. No gave false
  // and kept the project open to the user.
  EXPECT_TRUE(panel->SaveProject(project));
  EXPECT_EQ(answers.Texts(), (QStringList{question, question}));
  EXPECT_FALSE(QFileInfo::exists(project)) << "nothing is made again";
}

TEST_F(PanelProjectFile, AFileWithoutItsMainSectionOpensNoProject)
{
  // The version line is valid, and only the name of the section is different, so the refusal must
  // come from the missing [Kelvo] section.
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"), "[Other]\nVersion=\"09 06 02\"\n"));
  EXPECT_FALSE(panel->OpenProject(project, false));
  // A failed opening must not leave the folder in the setting, or it would name a project that is
  // not open.
  EXPECT_TRUE(KelvoRc.GetString(QStringLiteral("Project.Dir")).isEmpty());
  // No file at all: the same.
  ASSERT_TRUE(QFile::remove(project + QStringLiteral("/kelvo.epf")));
  EXPECT_FALSE(panel->OpenProject(project, false));
  EXPECT_TRUE(KelvoRc.GetString(QStringLiteral("Project.Dir")).isEmpty());
}

TEST_F(PanelProjectFile, ClosingIsRefusedWhileAProjectIsBeingOpened)
{
  // A text window of the project closes the project while it is restored.
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/notes.txt"), "notes\n"));
  ASSERT_TRUE(panel->OpenProject(project, false));
  ASSERT_TRUE(OpenFileWindow(panel, project + QStringLiteral("/notes.txt")));
  ASSERT_TRUE(panel->SaveProject(project));
  CloseTextWindows();
  // The flag starts as true so that the expected false can only come from the CloseProject call
  // made while the project is opening.
  bool closed = true;
  bool asked = false;
  // The tree signal is used to get control in the middle of OpenProject. The asked flag limits
  // this to the first signal, since later ones could arrive when closing is no longer refused. The
  // assertion on asked afterwards makes sure that the attempt took place.
  QObject::connect(panel, &cControlPanel::UpdateTree, panel, [&] {
    if (!asked) {
      asked = true;
      closed = panel->CloseProject();
    }
  });
  ASSERT_TRUE(panel->OpenProject(project, true));
  ASSERT_TRUE(asked);
  EXPECT_FALSE(closed);
  // Cleaning the path removes a trailing separator, so the comparison does not depend on how the
  // folder was stored.
  EXPECT_EQ(QDir::cleanPath(KelvoRc.GetString(QStringLiteral("Project.Dir"))), project);
}

TEST_F(PanelProjectFile, TheDesktopSizeIsKeptOnlyWhenBothSidesAreGiven)
{
  // The size is kept outside the panel and outlasts a project, so it is cleared before the first
  // case and again at the end.
  SetStoredScreenSize(QSize());
  // The cases build on each other and their order matters. The first stores 1234 by 567; "0 480"
  // has a zero side and "800" has only one side, so both leave that size alone. The last case
  // replaces it and shows that extra spaces do no harm.
  const struct {
    const char* screen;
    QSize kept;
  } cases[] = {
      {"1234 567", QSize(1234, 567)},
      {"0 480", QSize(1234, 567)},
      {"800", QSize(1234, 567)},
      {"  1920   1080 ", QSize(1920, 1080)},
  };
  for (const auto& c : cases) {
    // The Desktop line lands in the main section and names the section that holds the Screen
    // entry.
    ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"),
                               kProjectFile + "Desktop=\"Desktop\"\n\n[Desktop]\nScreen=\"" + c.screen + "\"\n"));
    ASSERT_TRUE(panel->OpenProject(project, true)) << c.screen;
    EXPECT_EQ(GetStoredScreenSize(), c.kept) << c.screen;
  }
  SetStoredScreenSize(QSize());
}

TEST_F(PanelProjectFile, FileNewProjectMakesAndOpensANumberedProjectInTheProjectsFolder)
{
  const QString projects = root + QStringLiteral("/projects");
  // The plain name is already taken, so the new project must become "New_Project_2": the numbering
  // begins with 2 and the existing folder is left alone.
  ASSERT_TRUE(QDir().mkpath(projects + QStringLiteral("/New_Project")));
  // The panel from SetUp is closed and fetched again only when the projects folder is set, so the
  // one under test has never worked with another folder.
  CloseEditorWindowsAndPanel();
  const cScopedSetting folders{"Directories.Epf", projects.toUtf8().constData()};
  panel = cControlPanel::Instance();
  QAction* entry = nullptr;
  // The text alone is not enough, as an entry that opens a submenu may carry the same one. The
  // entry wanted here is the one without a menu.
  for (QAction* action : panel->findChildren<QAction*>())
    if (action->text() == QLatin1String("&Project") && !action->menu())
      entry = action;
  ASSERT_TRUE(entry) << "File > New > Project";
  QMenu* fileNew = nullptr;
  // An action can be shown by several widgets. The first of them that is a menu is taken and kept.
  for (QWidget* widget : entry->associatedWidgets())
    fileNew = fileNew ? fileNew : qobject_cast<QMenu*>(widget);
  ASSERT_TRUE(fileNew);
  ASSERT_EQ(fileNew->actions().value(0), entry) << "the first entry of File > New";
  EXPECT_TRUE(fileNew->actions().value(1)->isSeparator());
  // The menu has never been popped up, so it is given its proper size before the picture is taken.
  fileNew->adjustSize();
  EXPECT_GT(CountInk(SaveScreenshot(fileNew, QStringLiteral("control_panel_file_new_menu"))), 0);
  entry->trigger();
  const QString made = projects + QStringLiteral("/New_Project_2");
  EXPECT_TRUE(QFileInfo::exists(made + QStringLiteral("/kelvo.epf")));
  EXPECT_EQ(QDir::cleanPath(KelvoRc.GetString(QStringLiteral("Project.Dir"))), made);
  // Hidden files aside, the new folder must hold the project file and nothing else, neither files
  // nor subfolders.
  EXPECT_EQ(QDir(made).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"kelvo.epf"});
}

TEST_F(PanelProjectFile, ALoneBoardOfTheProjectAsksForItsSchematic)
{
  // Cutting two characters off "x.brd" leaves "brd", so design.brd is copied as x.brd and
  // design.sch as x.sch. The common base name makes them a matching pair.
  for (const char* name : {"x.brd", "x.sch"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.") + QLatin1String(name).mid(2),
                            project + QLatin1Char('/') + QLatin1String(name)));
  // The desktop lists only the board. The schematic lies beside it in the project but has no
  // window section, which is what leads to the question.
  const QByteArray file = kProjectFile + "Desktop=\"Desktop\"\n\n[Win_1]\nType=\"Board Editor\"\nNumber=1\n"
                                         "File=\"x.brd\"\n\n[Desktop]\nWindow=\"Win_1\"\n";
  const QString question =
      QStringLiteral("Do you also want to load %1?").arg(QDir::toNativeSeparators(project + QStringLiteral("/x.sch")));
  const QString warning = QStringLiteral("No forward-/backannotation will be performed!");
  // With the option at "0", No leaves the schematic closed and brings the warning, while Yes loads
  // it without one. With "1" it is loaded without asking, so the No queued for that case must have
  // no effect.
  const struct {
    const char* autoLoad;
    int answer;
    bool loaded;
    QStringList asked;
  } cases[] = {
      {"0", mbNo, false, {question, warning}},
      {"0", mbYes, true, {question}},
      {"1", mbNo, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.autoLoad) + " " + std::to_string(c.answer));
    CloseEditorWindowsAndPanel();
    panel = cControlPanel::Instance();
    ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"), file));
    const cScopedSetting autoLoad{"Option.AutoLoadMatchingDrawingFile", c.autoLoad};
    // Answers left unused by the round before would otherwise be given to this round's questions,
    // and old texts would mix with the new ones.
    answers.Clear();
    answers.Answer(c.answer);
    // The second answer is for the warning that follows a No. In the other cases it is there for
    // any message that comes after the pair is loaded.
    answers.Answer(mbOk);
    ASSERT_TRUE(panel->OpenProject(project, true));
    ASSERT_TRUE(FindWindowForFile(project + QStringLiteral("/x.brd"), false));
    EXPECT_EQ(FindWindowForFile(project + QStringLiteral("/x.sch"), false) != nullptr, c.loaded);
    // Consistency notes of the pair may follow; the questions come first.
    EXPECT_EQ(answers.Texts().mid(0, c.asked.size()), c.asked);
    EXPECT_FALSE(answers.Texts().mid(c.asked.size()).contains(question));
  }
}

}  // namespace
