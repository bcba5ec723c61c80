// The first start with an empty home folder: the control panel makes the user folders,
// offers the start-up script and the default design rules that the installation brings
// (from its example folders, with the shipped name proposed), copies what the user
// accepts, asks nothing the next time, and lists what the installation brings. A run of
// a command (-C) or of a CAM job (-X) asks nothing and copies nothing.
//
// The panel is built in this test program, whose program folder is not the
// installation's: the example folders of the installation are copied into a temporary
// folder inside this program's folder, and the folder lists are the program's default
// lists with that folder standing for the program folder.
#include "install_data.h"

#include "../application/window_cleanup.h"
#include "application_sheet.h"
#include "commands/scriptreader.h"
#include "controls/iconset.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "file_contents.h"
#include "files.h"
#include "message_answers.h"
#include "messages.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace FirstStartTest {

// A folder kind of the panel: its directory setting, its entry in the tree, the
// user folder below the home and the example folder of the installation.
struct tKind {
  const char* setting;
  const char* entry;
  const char* filter;
  QString (*defaults)(int flags);
};

const tKind kinds[] = {
    {"Dbl", "Design Blocks", "*.dbl", GetDesignBlockDirectories},
    {"Dru", "Design Rules", "*.dru", GetDesignRulesDirectories},
    {"Ulp", "User Language Programs", "*.ulp", GetUlpDirectories},
    {"Scr", "Scripts", "*.scr", GetScriptDirectories},
    {"Cam", "CAM Jobs", "*.cam", GetCamDirectories},
    {"SimModels", "SPICE Models", "*.mdl", GetSimulationModelDirectories},
    {"Epf", "Projects", "*", GetProjectsDirectories},
};

// What a dialog of the first start was asked with.
struct tFileDialogRequest {
  QString caption;
  QString folder;
  QString pattern;
};

QStringList ChildNames(const QTreeWidgetItem* item)
{
  QStringList names;
  for (int i = 0; item && i < item->childCount(); ++i)
    names << item->child(i)->text(0);
  return names;
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& name)
{
  for (int i = 0; item && i < item->childCount(); ++i)
    if (item->child(i)->text(0) == name)
      return item->child(i);
  return nullptr;
}

QTreeWidgetItem* TopLevelNamed(QTreeWidget* tree, const QString& name)
{
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->text(0) == name)
      return tree->topLevelItem(i);
  return nullptr;
}

// The item of the folder given by its path, below the entry.
QTreeWidgetItem* FolderItem(QTreeWidgetItem* entry, const QString& folder)
{
  for (int i = 0; entry && i < entry->childCount(); ++i)
    if (auto* item = dynamic_cast<cPanelTreeBase*>(entry->child(i)))
      if (ComparePaths(item->GetPath(false, QString()), folder) == 0)
        return item;
  return nullptr;
}

class FirstStart : public ::testing::Test {
protected:
  static void SetUpTestSuite() { LoadSvgIcons(GetProgramFolder()); }
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(IsInProgramFolder(program.path()));
    ASSERT_TRUE(CopyFileTree(InstalledPath(QStringLiteral("examples")), program.filePath(QStringLiteral("examples"))));
    settings.push_back(std::make_unique<cScopedSetting>("Directories.UseSystemDirs", "0"));
    settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.Header1", nullptr));
    settings.push_back(std::make_unique<cScopedSetting>("ControlPanel.View.Extended", nullptr));
    settings.push_back(std::make_unique<cScopedSetting>("Project.Dir", nullptr));
    settings.push_back(std::make_unique<cScopedSetting>(
        QStringLiteral("Directories.Lbr"), GetLibraryDirectories(dsUnexpanded | dsIgnoreSetting | dsWithSystem)));
    for (const tKind& kind : kinds) {
      QString list = kind.defaults(dsUnexpanded | dsIgnoreSetting | dsWithSystem);
      ASSERT_TRUE(list.contains(QLatin1String("$ZAZEREDA/examples/"))) << list.toStdString();
      list.replace(QLatin1String("$ZAZEREDA"), program.path());
      settings.push_back(
          std::make_unique<cScopedSetting>(QStringLiteral("Directories.") + QLatin1String(kind.setting), list));
    }
    previousHook = SetFileDialogHook([this](const QString& caption, const QString& folder, const QString& pattern) {
      requests.push_back({caption, folder, pattern});
      return chooser ? chooser(folder, pattern) : QString();
    });
  }
  void TearDown() override
  {
    CloseEditorWindowsAndPanel();
    SetFileDialogHook(previousHook);
  }

  // A new empty home for the next start.
  void NewHome()
  {
    homes.push_back(std::make_unique<QTemporaryDir>());
    ASSERT_TRUE(homes.back()->isValid());
    home = QDir(homes.back()->path()).canonicalPath();
    // The home before goes back first, then this one is set.
    environment.reset();
    environment = std::make_unique<cScopedEnvironment>("KELVO_HOME", home);
  }
  // A window start: the control panel as the start opens it.
  cControlPanel* Start()
  {
    CloseEditorWindowsAndPanel();
    cControlPanel* panel = cControlPanel::Instance();
    panel->resize(1100, 700);
    panel->show();
    QApplication::processEvents();
    return panel;
  }
  QString User(const char* folder) const { return home + QStringLiteral("/KELVO/") + QLatin1String(folder); }
  QString Example(const char* folder) const
  {
    return program.path() + QStringLiteral("/examples/") + QLatin1String(folder) + QStringLiteral("/examples");
  }

  QTemporaryDir program{GetProgramFolder() + QStringLiteral("/first-start-XXXXXX")};
  std::vector<std::unique_ptr<QTemporaryDir>> homes;
  QString home;
  std::unique_ptr<cScopedEnvironment> environment;
  std::vector<std::unique_ptr<cScopedSetting>> settings;
  FileDialogContextHandler contexts;
  std::vector<tFileDialogRequest> requests;
  // Answers a file dialog from its folder and proposed name; none: Cancel.
  std::function<QString(const QString& folder, const QString& pattern)> chooser;
  cFileDialogHook previousHook;
};

// Copy, Choose File... with the proposed file, and Don't Copy: the first start asks
// for the rules and then the script, each in the installation's example folder with
// the shipped file proposed; the accepted file is the shipped one in the user's folder,
// and the next start asks nothing, whatever was answered.
TEST_F(FirstStart, TheShippedScriptAndRulesAreOfferedOnceAndCopiedAsAccepted)
{
  const struct {
    int answer;
    bool copied;
  } cases[] = {{mbYes, true}, {mbIgnore, true}, {mbNo, false}};
  chooser = [](const QString& folder, const QString& pattern) { return folder + QLatin1Char('/') + pattern; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    NewHome();
    requests.clear();
    cMessageAnswers answers;
    answers.Answer(c.answer);
    answers.Answer(c.answer);
    Start();
    ASSERT_EQ(answers.Messages().size(), 2) << answers.Texts().join(QLatin1Char('\n')).toStdString();
    const struct {
      const char* question;
      const char* caption;
      const char* folder;
      const char* name;
    } offers[] = {{"Copy the default design rules into your folder?", "Design Rules", "design rules", "default.dru"},
                  {"Copy the start-up script into your folder?", "Script", "scripts", "kelvo.scr"}};
    for (int i = 0; i < 2; ++i) {
      const auto& offer = offers[i];
      SCOPED_TRACE(offer.name);
      const QString text = answers.Messages().at(i).text;
      EXPECT_TRUE(text.startsWith(QLatin1String(offer.question))) << text.toStdString();
      const QString shipped = Example(offer.folder) + QLatin1Char('/') + QLatin1String(offer.name);
      EXPECT_TRUE(text.contains(QDir::toNativeSeparators(shipped))) << text.toStdString();
      EXPECT_TRUE(text.contains(QDir::toNativeSeparators(User(offer.folder)))) << text.toStdString();
      if (c.answer == mbIgnore) {
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[i].caption, QLatin1String(offer.caption));
        EXPECT_EQ(QDir(requests[i].folder).canonicalPath(), QDir(Example(offer.folder)).canonicalPath());
        EXPECT_EQ(requests[i].pattern, QLatin1String(offer.name));
      }
      const QString copy = User(offer.folder) + QLatin1Char('/') + QLatin1String(offer.name);
      if (c.copied) {
        const QByteArray installed = ReadFileBytes(shipped);
        EXPECT_FALSE(installed.isEmpty());
        EXPECT_EQ(ReadFileBytes(copy), installed);
      } else {
        EXPECT_FALSE(QFileInfo::exists(copy));
      }
    }
    if (c.answer != mbIgnore) {
      EXPECT_TRUE(requests.empty());
    }
    // Every user folder of the lists is there now, with its description.
    for (const char* folder : {"design blocks", "design rules", "ulps", "scripts", "cam", "spice", "projects"})
      EXPECT_TRUE(QFileInfo(User(folder) + QStringLiteral("/DESCRIPTION")).isFile()) << folder;

    answers.Clear();
    requests.clear();
    Start();
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(requests.empty());
  }
}

// The copied start-up script is the one the editors run: the user's folder comes
// before the example folder, and it holds the preset layer groups that the Display
// popup refers the user to.
TEST_F(FirstStart, TheCopiedStartupScriptIsTheOneTheEditorsRun)
{
  NewHome();
  cMessageAnswers answers;
  Start();
  const QString copy = User("scripts") + QStringLiteral("/kelvo.scr");
  ASSERT_TRUE(QFileInfo(copy).isFile()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
  const cScriptReader reader{QString()};
  EXPECT_EQ(reader.GetFileName(), copy);
  const QByteArray script = ReadFileBytes(copy);
  for (const char* preset : {"Preset_Top", "Preset_Bottom", "Preset_Standard"})
    EXPECT_TRUE(script.contains(preset)) << preset;
}

// After the first start the tree lists under each entry the user's folder (with the
// copied files) and the installation's example folder with every file it ships of the
// entry's kind, the demonstration project under Projects, and no folder description.
TEST_F(FirstStart, TheControlPanelListsWhatTheInstallationBrings)
{
  NewHome();
  cMessageAnswers answers;
  cControlPanel* panel = Start();
  cPanelTree* tree = panel->GetMain()->GetTree();
  const struct {
    const char* entry;
    const char* user;
    const char* examples;
    const char* filter;
    std::vector<const char*> names;  // what the example folder must show at least
  } listings[] = {
      {"Design Blocks", "design blocks", "design blocks", "*.dbl", {}},
      {"Design Rules", "design rules", "design rules", "*.dru", {"default.dru"}},
      {"User Language Programs", "ulps", "ulps", "*.ulp", {}},
      {"Scripts", "scripts", "scripts", "*.scr", {"kelvo.scr"}},
      {"CAM Jobs", "cam", "cam", "*.cam", {}},
      {"SPICE Models", "spice", "spice", "*.mdl", {}},
      {"Projects", "projects", "projects", "*", {"led-driver"}},
  };
  for (const auto& listing : listings) {
    SCOPED_TRACE(listing.entry);
    QTreeWidgetItem* entry = TopLevelNamed(tree, QLatin1String(listing.entry));
    ASSERT_NE(entry, nullptr);
    entry->setExpanded(true);
    QTreeWidgetItem* user = FolderItem(entry, User(listing.user));
    QTreeWidgetItem* examples = FolderItem(entry, Example(listing.examples));
    ASSERT_NE(user, nullptr) << ChildNames(entry).join(QLatin1Char(',')).toStdString();
    ASSERT_NE(examples, nullptr) << ChildNames(entry).join(QLatin1Char(',')).toStdString();
    user->setExpanded(true);
    examples->setExpanded(true);
    const QStringList shown = ChildNames(examples);
    for (const char* name : listing.names)
      EXPECT_TRUE(shown.contains(QLatin1String(name))) << name << " in " << shown.join(QLatin1Char(',')).toStdString();
    // Every file the installation ships there of the kind, and nothing else.
    QStringList shipped;
    const QDir folder(Example(listing.examples));
    shipped << folder.entryList(QDir::AllDirs | QDir::NoDotAndDotDot);
    for (const QString& file : folder.entryList({QLatin1String(listing.filter)}, QDir::Files))
      if (file != QLatin1String("DESCRIPTION"))
        shipped << file;
    EXPECT_FALSE(shipped.isEmpty()) << "the installation ships nothing in " << folder.path().toStdString();
    QStringList sortedShown = shown;
    sortedShown.sort(Qt::CaseInsensitive);
    shipped.sort(Qt::CaseInsensitive);
    EXPECT_EQ(sortedShown, shipped);
    EXPECT_FALSE(ChildNames(user).contains(QStringLiteral("DESCRIPTION")));
  }
  QTreeWidgetItem* scripts = FolderItem(TopLevelNamed(tree, QStringLiteral("Scripts")), User("scripts"));
  EXPECT_TRUE(ChildNames(scripts).contains(QStringLiteral("kelvo.scr"))) << "the copy";
  QTreeWidgetItem* rules = FolderItem(TopLevelNamed(tree, QStringLiteral("Design Rules")), User("design rules"));
  EXPECT_TRUE(ChildNames(rules).contains(QStringLiteral("default.dru"))) << "the copy";

  QTreeWidgetItem* demo =
      ChildNamed(FolderItem(TopLevelNamed(tree, QStringLiteral("Projects")), Example("projects")), QStringLiteral("led-driver"));
  ASSERT_NE(demo, nullptr);
  demo->setExpanded(true);
  const QStringList files = ChildNames(demo);
  for (const char* name : {"led-driver.sch", "led-driver.brd"})
    EXPECT_TRUE(files.contains(QLatin1String(name))) << name << " in " << files.join(QLatin1Char(',')).toStdString();
  EXPECT_FALSE(files.contains(QStringLiteral("kelvo.epf")));
}

// A picture of the control panel after the first start, under the program's style
// sheet, with the demonstration project's board selected and previewed.
TEST_F(FirstStart, TheDemonstrationBoardIsPreviewedInThePanel)
{
  const tApplicationSheet sheet;
  NewHome();
  cMessageAnswers answers;
  cControlPanel* panel = Start();
  cPanelTree* tree = panel->GetMain()->GetTree();
  // The examples of a few kinds open beside the project.
  const struct {
    const char* entry;
    const char* folder;
  } opened[] = {{"Design Rules", "design rules"}, {"Scripts", "scripts"}, {"CAM Jobs", "cam"}};
  for (const auto& open : opened) {
    QTreeWidgetItem* entry = TopLevelNamed(tree, QLatin1String(open.entry));
    ASSERT_NE(entry, nullptr) << open.entry;
    entry->setExpanded(true);
    QTreeWidgetItem* examples = FolderItem(entry, Example(open.folder));
    ASSERT_NE(examples, nullptr) << open.entry;
    examples->setExpanded(true);
  }
  QTreeWidgetItem* projects = TopLevelNamed(tree, QStringLiteral("Projects"));
  ASSERT_NE(projects, nullptr);
  projects->setExpanded(true);
  QTreeWidgetItem* examples = FolderItem(projects, Example("projects"));
  ASSERT_NE(examples, nullptr);
  examples->setExpanded(true);
  QTreeWidgetItem* demo = ChildNamed(examples, QStringLiteral("led-driver"));
  ASSERT_NE(demo, nullptr);
  demo->setExpanded(true);
  QTreeWidgetItem* board = ChildNamed(demo, QStringLiteral("led-driver.brd"));
  ASSERT_NE(board, nullptr);
  tree->resizeColumnToContents(0);
  tree->setCurrentItem(board);
  tree->scrollToItem(board);
  // The pane settles its size a moment after the layout; the board is drawn again then.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 400)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(cPanelDisplay::Instance()->HasImage(QStringLiteral("CP_board.xpm")));
  EXPECT_TRUE(cPanelDisplay::Instance()->toPlainText().contains(QStringLiteral("Size: ")));
  const QImage shot = SaveScreenshot(panel, QStringLiteral("first_start_control_panel_demo_board"));
  EXPECT_GT(CountInk(shot), 0);
}

// The program's own default lists name the installation's example folders, where the
// build laid the shipped start-up files: a window start from the build finds them.
TEST(FirstStartLayout, TheDefaultFolderListsNameTheExampleFoldersThatHoldTheStartupFiles)
{
  const struct {
    QString (*defaults)(int flags);
    const char* folder;
    const char* file;
  } cases[] = {{GetScriptDirectories, "scripts", "kelvo.scr"}, {GetDesignRulesDirectories, "design rules", "default.dru"}};
  for (const auto& c : cases) {
    const QString examples = QStringLiteral("$ZAZEREDA/examples/%1/examples").arg(QLatin1String(c.folder));
    const QStringList list = c.defaults(dsUnexpanded | dsIgnoreSetting | dsWithSystem).split(QLatin1Char(';'));
    EXPECT_TRUE(list.contains(examples)) << list.join(QLatin1Char(';')).toStdString();
    EXPECT_TRUE(QFileInfo(InstalledPath(QStringLiteral("examples/%1/examples/%2").arg(c.folder, c.file))).isFile())
        << c.file;
  }
}

// Runs of a command and of a CAM job, each with a fresh home, never wait on the
// start-up questions and copy nothing: they end by themselves, the user folders made
// or not, without the start-up files.
TEST(FirstStartHeadless, ACommandOrCamRunAsksNothingAndCopiesNothing)
{
  QTemporaryDir output;
  ASSERT_TRUE(output.isValid());
  const QString board = InstalledPath(QStringLiteral("examples/projects/examples/led-driver/led-driver.brd"));
  ASSERT_TRUE(QFileInfo(board).isFile());
  const struct {
    const char* name;
    QStringList arguments;
    bool panel;  // the run opens the control panel, which makes the user folders
  } runs[] = {
      {"-C", {QStringLiteral("-C"), QStringLiteral("QUIT;"), board}, true},
      {"-X", {QStringLiteral("-X"), QStringLiteral("-dGERBER_RS274X"), QStringLiteral("-o"),
              output.filePath(QStringLiteral("top.gbr")), board, QStringLiteral("Top")}, false},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    cProcessOptions options;
    options.home = home.path();
    options.timeoutMs = 60000;
    options.environment.insert(QStringLiteral("KELVO_HOME"), home.path());
    const cProcessResult result = RunKelvo(run.arguments, options);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << "a run waited on a question";
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    for (const char* question : {"Copy the start-up script", "Copy the default design rules"}) {
      EXPECT_FALSE(result.standardError.contains(question)) << result.standardError.toStdString();
    }
    // The folders are made as in a window start, the question answered as a cancel.
    for (const char* folder : {"KELVO/scripts", "KELVO/design rules"})
      EXPECT_EQ(QFileInfo(home.filePath(QLatin1String(folder))).isDir(), run.panel) << folder;
    for (const char* copy : {"KELVO/scripts/kelvo.scr", "KELVO/design rules/default.dru"})
      EXPECT_FALSE(QFileInfo::exists(home.filePath(QLatin1String(copy)))) << copy;
    if (!run.panel) {
      EXPECT_GT(QFileInfo(output.filePath(QStringLiteral("top.gbr"))).size(), 0) << "the job was run";
    }
  }
}

// The run is closed while the start file's board window is still being built: with
// every report letting events through, the close comes from inside the window's
// constructor for sure (a busy machine meets it now and then). The run ends by itself
// and cleanly, and says nothing of a file it could not load.
TEST(FirstStartHeadless, AClosedWhileTheStartFileIsBuiltEndsCleanly)
{
  const QString board = InstalledPath(QStringLiteral("examples/projects/examples/led-driver/led-driver.brd"));
  ASSERT_TRUE(QFileInfo(board).isFile());
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  cProcessOptions options;
  options.home = home.path();
  options.timeoutMs = 60000;
  options.environment.insert(QStringLiteral("KELVO_HOME"), home.path());
  options.environment.insert(QStringLiteral("KELVO_TEST_EVERY_REPORT_PROCESSES_EVENTS"), QStringLiteral("1"));
  const cProcessResult result = RunKelvo({QStringLiteral("-C"), QStringLiteral("QUIT;"), board}, options);
  ASSERT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut) << "the run waited on a window";
  EXPECT_FALSE(result.crashed) << result.standardError.toStdString();
  EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
  EXPECT_FALSE(result.standardError.contains("Can't load")) << result.standardError.toStdString();
}

}  // namespace FirstStartTest
