/*
 * Checks how the application object picks its run mode, starts up inside a host process and leaves
 * that process again. The hosted tests share a fixture that points KELVO_HOME at a temporary
 * folder, so that variable has to be set before an application object is built. Message and log
 * captures are created around the step they watch, and inner scopes end an object's life where the
 * test looks at what remains. Runs that end the process, or would leave lasting counts behind,
 * happen in a child process whose exit code and stderr text are matched.
 */
#include "application/kelvoapp.h"
#include "application/kelvoapp_private.h"
#include "controls/iconset.h"
#include "output/drillsymbols.h"
#include "files.h"
#include "icon_sheet.h"
#include "kept_start_up_values.h"
#include "log_capture.h"
#include "message_answers.h"
#include "optionvariables.h"
#include "process_runner.h"
#include "kelvorc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Drops the bundles as the library's unloading would; outside every namespace, where
// the registration functions are.
static void DropResourceBundles()
{
  // The macro turns each name into a function call, so the names have to match those the resource
  // collections were compiled under; a wrong one fails at link time.
  Q_CLEANUP_RESOURCE(webpages);
  Q_CLEANUP_RESOURCE(qss);
  Q_CLEANUP_RESOURCE(fonts);
  Q_CLEANUP_RESOURCE(cam);
  Q_CLEANUP_RESOURCE(sim_ui_vendor);
  Q_CLEANUP_RESOURCE(sim_ui);
  Q_CLEANUP_RESOURCE(flyouts);
}

namespace KelvoAppTest {
// A host that embeds the program: the test's own Qt application object stays the only
// one, and the arguments are the host's.
struct cHost {
  // argv[0] points into this object's own writable buffer, so a copied cHost would still refer to
  // the original's text. The null entry after the single argument follows the usual main()
  // convention.
  int argc = 1;
  char program[16] = "host";
  char* argv[2] = {program, nullptr};
};

}  // namespace KelvoAppTest
using namespace KelvoAppTest;

// Only a whole argument equal to -X counts, in upper case and at any position, even index 0. It
// changes amGui alone: amHosted with -X stays amHosted, and amConsole needs no switch.
TEST(ApplicationMode, StandAloneDashXSelectsTheConsoleRun)
{
  const struct {
    int requested;
    std::vector<const char*> arguments;
    int mode;
  } cases[] = {
      {Application::amGui, {"kelvo"}, Application::amGui},
      {Application::amGui, {"kelvo", "-X"}, Application::amConsole},
      {Application::amGui, {"kelvo", "board.brd", "-dCAMJOB", "-X"}, Application::amConsole},
      {Application::amGui, {"kelvo", "-Xq"}, Application::amGui},
      {Application::amGui, {"kelvo", "-qX"}, Application::amGui},
      {Application::amGui, {"kelvo", "-x"}, Application::amGui},
      {Application::amGui, {"kelvo", "X"}, Application::amGui},
      {Application::amGui, {"-X"}, Application::amConsole},
      {Application::amHosted, {"kelvo", "-X"}, Application::amHosted},
      {Application::amConsole, {"kelvo"}, Application::amConsole},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    // This argv has no closing null entry, so ChooseMode has to stop at the count it is given.
    for (const char* a : c.arguments)
      argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(Application::cKelvoAppPrivate::ChooseMode(c.requested, int(argv.size()), argv.data()), c.mode)
        << c.arguments.back();
  }
}

// The test framework builds a new fixture for each test, so each one starts with its own empty
// home folder. TearDown runs before the members are destroyed, so the variable is put back before
// the folder goes.
class HostedApplication : public ::testing::Test {
protected:
  void SetUp() override
  {
    oldHome = qgetenv("KELVO_HOME");
    qputenv("KELVO_HOME", home.path().toLocal8Bit());
  }
  void TearDown() override
  {
    // qgetenv returns a null array for an unset variable but a merely empty one for a variable set
    // to nothing. Testing isNull keeps the two apart, so an unset variable ends up unset again.
    if (oldHome.isNull())
      qunsetenv("KELVO_HOME");
    else
      qputenv("KELVO_HOME", oldHome);
  }
  QTemporaryDir home;
  QByteArray oldHome;
  // Kept in the fixture so that argc and argv outlive an application object built in a test body.
  cHost host;
};

TEST_F(HostedApplication, RunsStartUpWithoutAQtObjectAndExecuteReturns255)
{
  // Has to exist before the object is built, as the check at the end is about messages shown
  // during start-up.
  cMessageAnswers answers;
  EXPECT_EQ(Application::GetApplicationObject(), nullptr);
  EXPECT_FALSE(Application::IsHostedMode());
  {
    Application::cKelvoApp app(host.argc, host.argv, Application::amHosted);
    EXPECT_EQ(Application::GetApplicationObject(), &app);
    EXPECT_TRUE(Application::IsHostedMode());
    EXPECT_TRUE(app.IsHostedMode());
    EXPECT_FALSE(app.IsGuiMode());
    EXPECT_FALSE(app.IsConsoleMode());
    EXPECT_EQ(app.GetMode(), int(Application::amHosted));
    // The path comes from the running Qt application, not from the host's argv[0], which is just
    // "host".
    EXPECT_EQ(app.GetProgramFilePath(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(app.GetProgramName(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    EXPECT_EQ(app.GetProgramDirectory(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(app.GetResourceDirectory(), app.GetProgramDirectory());
    EXPECT_EQ(app.GetHomeDirectory(), home.path());
    // The placeholders now stand for the application object's folders.
    EXPECT_EQ(ExpandPathVariables(QStringLiteral("$HOME/lbr")), home.path() + QStringLiteral("/lbr"));
    EXPECT_EQ(ExpandPathVariables(QStringLiteral("$ZAZEREDA/bin")), app.GetProgramDirectory() + QStringLiteral("/bin"));

    // Capturing begins after start-up, so the exact comparison below covers only what Execute
    // logs.
    cLogCapture log;
    EXPECT_EQ(app.Execute(), 255);
    EXPECT_EQ(log.Warnings(),
              QStringList{QStringLiteral("Called Application::cKelvoApp::Execute but no Qt application object was created!")});
  }
  // Destroying the object has to clear the global pointer, or later callers would reach a dead
  // object.
  EXPECT_EQ(Application::GetApplicationObject(), nullptr);
  // The whole icon set lies beside the test program, so start-up showed nothing.
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(HostedApplication, StartUpReadsTheOptionVariablesAndDrillSymbols)
{
  const cKeptStartUpValues kept;
  // Values no settings file holds: after start-up the variables show what the store
  // holds, whatever earlier runs of this process saved there.
  OptionVariables.minTextSize = -12345;
  DrillSymbols.width = -32;
  {
    Application::cKelvoApp app(host.argc, host.argv, Application::amHosted);
    EXPECT_EQ(OptionVariables.minTextSize, KelvoRc.GetInt(QStringLiteral("Option.MinTextSize"), 0, false));
    EXPECT_NE(OptionVariables.minTextSize, -12345);
    // The variable holds 32 times the stored number, so a stored 2 appears as 64. The starting
    // value -32 would match a stored -1.
    EXPECT_EQ(DrillSymbols.width, 32 * KelvoRc.GetInt(QStringLiteral("Option.Drill.Symbol.Width"), 0, false));
    // Guards the equality above, which would also hold without any reading if the store happened
    // to contain -1.
    EXPECT_NE(DrillSymbols.width, -32);
  }
}

TEST_F(HostedApplication, HomeFolderFollowsLinksOfKelvoHome)
{
  QTemporaryDir links;
  const QString link = links.filePath(QStringLiteral("home-link"));
  ASSERT_EQ(symlink(QFile::encodeName(home.path()).constData(), QFile::encodeName(link).constData()), 0);
  // Replaces the value from SetUp; TearDown still restores the one from before the test.
  qputenv("KELVO_HOME", link.toLocal8Bit());
  Application::cKelvoApp app(host.argc, host.argv, Application::amHosted);
  EXPECT_EQ(app.GetHomeDirectory(), home.path());
}

// A second application object replaces the first after the report, and its start-up
// then meets the first one's help system, which may exist only once.
TEST_F(HostedApplication, ASecondObjectIsReportedAndStopsAtTheSecondHelpSystem)
{
  // Returning mbOk from the hook lets the run go on past the first report to the abort, which ends
  // the child with code 1. The "first done" line directly before the report in the pattern proves
  // that the second object caused it.
  EXPECT_EXIT(
      {
        SetMessageHook([](int, const QString& text) {
          std::fprintf(stderr, "[%s]\n", text.toLocal8Bit().constData());
          return mbOk;
        });
        auto first = std::make_unique<Application::cKelvoApp>(host.argc, host.argv, Application::amHosted);
        std::fprintf(stderr, "first done\n");
        auto second = std::make_unique<Application::cKelvoApp>(host.argc, host.argv, Application::amHosted);
      },
      ::testing::ExitedWithCode(1),
      "first done\n\\[[^]]*File: \\.\\./\\.\\./src/application/kelvoapp_private\\.cpp, Line [^]]*\\]\n"
      "\\[ABORT: Multiple calls to cHelpSystem\\(\\)!\\]");
}

TEST_F(HostedApplication, StartUpRegistersTheResourceBundlesAgain)
{
  // One file under each of the five roots (and both compiled-in font folders).
  const QStringList files = {QStringLiteral(":/flyouts/icons/Manufacturing.svg"),
                             QStringLiteral(":/flyouts/icons/HalcynSyncUpToDate.svg"),
                             QStringLiteral(":/sim_ui/simulation/css/style.css"),
                             QStringLiteral(":/sim_ui/simulation/js/dygraph.js"),
                             QStringLiteral(":/cam/fonts/Arimo-Regular.ttf"),
                             QStringLiteral(":/cam/job_templates/template_empty.cam"),
                             QStringLiteral(":/qss/hig_master.css"),
                             QStringLiteral(":/qss/fonts/OpenSans-Bold.ttf"),
                             QStringLiteral(":/resources/release-notes.json"),
                             QStringLiteral(":/resources/breakout/PlacePadsDiagram.svg"),
                             QStringLiteral(":/resources/breakout/PlacePinsDiagram.svg"),
                             QStringLiteral(":/resources/breakout/PlaceSmdsDiagram.svg")};
  // Stops the test before anything is dropped if a file is absent from the outset, since its
  // absence later would then prove nothing.
  for (const QString& file : files)
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  DropResourceBundles();
  // Shows that the bundles are really gone, so finding the files again can only be due to
  // start-up.
  for (const QString& file : files)
    EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
  {
    Application::cKelvoApp app(host.argc, host.argv, Application::amHosted);
    for (const QString& file : files)
      EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  }
  // A second start-up registers nothing twice: the files stay, once.
  Application::cKelvoApp again(host.argc, host.argv, Application::amHosted);
  for (const QString& file : files)
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

TEST_F(HostedApplication, StartUpFillsTheIconSetWithoutAMessage)
{
  // The installed program's own folder is complete.
  EXPECT_TRUE(LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath()));

  cMessageAnswers answers;
  cLogCapture log;
  // Declared outside the scope because the pictures are compared after the object is gone; the
  // icon set has to outlive it.
  QString icons;
  {
    Application::cKelvoApp app(host.argc, host.argv, Application::amHosted);
    icons = app.GetProgramDirectory() + QStringLiteral("/bin/icons/");
  }
  EXPECT_FALSE(answers.Contains(QStringLiteral("SVG icons"))) << answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(log.Warnings().filter(QStringLiteral("Missing SVG icon")).isEmpty());
  // The count belongs to the process, so zero also covers the direct LoadSvgIcons call above and
  // earlier loads.
  EXPECT_EQ(GetMissingSvgIconCount(), 0);

  struct Case {
    const QIcon* icon;
    QIcon::Mode mode;
    const char* file;
  };
  const Case cases[] = {
    {&SvgIcons::Undo, QIcon::Normal, "Undo.svg"},
    // Drawn pale, not derived from the normal picture by the style.
    {&SvgIcons::Undo, QIcon::Disabled, "Undo_D.svg"},
    {&SvgIcons::Annotation, QIcon::Active, "Annotation_A.svg"},
    {&SvgIcons::Annotation, QIcon::Selected, "Annotation_S.svg"},
    {&SvgIcons::ZoomSelect, QIcon::Normal, "ZoomSelect.svg"},
  };
  for (const Case& c : cases) {
    const QImage drawn = RenderSvgFile(icons + QString::fromLatin1(c.file), 20);
    // QImage treats pictures of different formats as unequal, so the icon's picture is first
    // converted to the format of the freshly drawn one.
    EXPECT_EQ(c.icon->pixmap(QSize(20, 20), c.mode).toImage().convertToFormat(drawn.format()), drawn) << c.file;
  }
}

// A folder without pictures: start-up tells the user once which folder it looked in
// and goes on. Run apart, as the count of missing files lasts for the whole process.
TEST(IconSetStartUp, AnEmptyIconFolderIsReportedOnceByName)
{
  // The block has to end through std::exit, as a statement that merely returns fails this kind of
  // check. The pattern accepts any temporary path but fixes the count at 361, so it has to follow
  // changes to the number of icon files looked for.
  EXPECT_EXIT(
      {
        QTemporaryDir program;
        int shown = 0;
        SetMessageHook([&shown](int, const QString& text) {
          // Counts calls, so shown=1 proves that all the missing files share a single message.
          ++shown;
          std::fprintf(stderr, "[%s]\n", text.toLocal8Bit().constData());
          return mbOk;
        });
        const bool complete = Application::cKelvoAppPrivate::LoadIconSet(program.path());
        std::fprintf(stderr, "complete=%d shown=%d missing=%d\n", int(complete), shown, GetMissingSvgIconCount());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "\\[Could not load the full set of SVG icons from\n'/[^']*/bin/icons/'\\.\n"
      "Substitutes are taken from the non-scalable 'Classic icons'\\.\\]\n"
      "complete=0 shown=1 missing=361\n");
}
