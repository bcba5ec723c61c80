// The control panel's services to the rest of the program and its timers: the file
// question asked before a file is touched, the backup timer and what goes with the
// panel.
#include "analytics_recorder.h"
#include "wait_until.h"
#include "../../application/window_cleanup.h"
#include "dialogs/u_text.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "files.h"
#include "message_answers.h"
#include "messages.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/textwindow.h"
#include "u_ctrl/bannernotification.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "webapi/googleanalytics.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QWindow>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVariantList>

#include <gtest/gtest.h>

namespace {

// Starts each test with the editor windows and the panel closed and with a file that holds one
// line. A test that needs the panel makes it through cControlPanel::Instance(); one that doesn't
// leaves cControlPanel::Existing() null.
class PanelServices : public ::testing::Test {
protected:
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    // A fatal failure here skips the test body, but TearDown still runs, so TearDown can't count
    // on an open window.
    ASSERT_TRUE(folder.isValid());
    file = folder.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(WriteFileBytes(file, "first\n"));
  }
  void TearDown() override
  {
    // The pointer is null when the test opened no window or the window has gone. The change is
    // marked as saved before the window is deleted, so nothing unsaved is left to ask about.
    if (window) {
      window->GetEditor()->document()->setModified(false);
      delete window.data();
    }
    CloseEditorWindowsAndPanel();
  }
  // A text window on the file with an unsaved change.
  void OpenModified()
  {
    // The cast gives null for a window of another type. A failed ASSERT returns from this helper
    // alone, and the calling test carries on.
    window = qobject_cast<cTextWindow*>(OpenFileWindow(file, 0, QStringLiteral("first\n"), nullptr));
    ASSERT_TRUE(window);
    // The edit changes the document but not the disk: the file still reads "first\n", which later
    // checks use to tell whether something was saved.
    window->GetEditor()->append(QStringLiteral("second"));
    ASSERT_TRUE(window->GetEditor()->document()->isModified());
  }

  // Members are destroyed in reverse order, so the message answers go first and the folder with
  // its file goes last.
  QTemporaryDir folder;
  QString file;
  QPointer<cTextWindow> window;
  cMessageAnswers answers;
};

TEST_F(PanelServices, WithoutAPanelAFileMayBeUsedWithoutAQuestion)
{
  OpenModified();
  // Opening a text window must not bring up the panel by itself; otherwise the next check would
  // test the case with a panel.
  ASSERT_EQ(cControlPanel::Existing(), nullptr);
  EXPECT_TRUE(ConfirmCloseFile(file));
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST_F(PanelServices, AModifiedTextWindowIsAskedAndCancelKeepsItOpenAndModified)
{
  // Instance() makes the panel, and that is the one difference from the test above: with it the
  // same modified file leads to a question.
  ASSERT_NE(cControlPanel::Instance(), nullptr);
  OpenModified();
  // The answer has to be in place before the call, because the question is asked and answered
  // inside ConfirmCloseFile.
  answers.Answer(mbCancel);
  EXPECT_FALSE(ConfirmCloseFile(file));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Contains(QStringLiteral("not saved!"))) << answers.Texts().join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->GetEditor()->document()->isModified());
  EXPECT_EQ(ReadFileBytes(file), QByteArray("first\n")) << "nothing was saved";

  // Answered No the file may be used, and the window still stays.
  answers.Answer(mbNo);
  // No gives up the change for the caller's purpose but neither saves nor closes, so the result is
  // true while the window lives on.
  EXPECT_TRUE(ConfirmCloseFile(file));
  EXPECT_TRUE(window);
  // A file no window shows asks nothing.
  answers.Clear();
  EXPECT_TRUE(ConfirmCloseFile(folder.filePath(QStringLiteral("other.txt"))));
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(PanelBackupTimer, RunsAtTheStoredIntervalAndStopsForZero)
{
  // A null entry stands for a setting that is not stored. Minutes become milliseconds: "7" gives 7
  // * 60000 = 420000, and the missing setting falls back to 5 minutes, 300000.
  const struct {
    const char* stored;
    bool active;
    int interval;
  } cases[] = {
      {"7", true, 7 * 60000},
      {"0", false, 0},
      {nullptr, true, 5 * 60000},
  };
  for (const auto& c : cases) {
    // A panel left from the round before would be handed out again by Instance(), with the
    // interval it already had. It must go before the next value is set.
    CloseEditorWindowsAndPanel();
    const cScopedSetting interval{"Option.AutoBackupInterval", c.stored};
    cControlPanel* panel = cControlPanel::Instance();
    QTimer* timer = panel->GetBackupTimer();
    EXPECT_EQ(timer->isActive(), c.active) << (c.stored ? c.stored : "missing");
    // A stopped timer's interval has no meaning here, so the 0 in the row for "0" is not compared.
    if (c.active)
      EXPECT_EQ(timer->interval(), c.interval) << (c.stored ? c.stored : "missing");
    if (!c.stored)
      EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.AutoBackupInterval")), QStringLiteral("5"))
        << "the default is stored";
    // The same rule holds while the panel runs, whatever it started with: 0 stops the timer, and 2
    // starts it again at 120000 ms.
    panel->SetAutoBackupInterval(0);
    EXPECT_FALSE(timer->isActive());
    panel->SetAutoBackupInterval(2);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2 * 60000);
  }
  CloseEditorWindowsAndPanel();
}

TEST(PanelLifetime, ThePrivateTemporaryFolderGoesWithThePanel)
{
  CloseEditorWindowsAndPanel();
  ASSERT_NE(cControlPanel::Instance(), nullptr);
  const QString root = cTempFolder::Instance().GetRoot();
  // With a file left inside, the folder can't go by a plain removal of an empty directory; its
  // contents have to be deleted too.
  ASSERT_TRUE(WriteFileBytes(root + QStringLiteral("/left.txt"), "x"));
  ASSERT_TRUE(QFileInfo(root).isDir());
  CloseEditorWindowsAndPanel();
  EXPECT_FALSE(QFileInfo::exists(root));
  // The next use makes a new one.
  const QString next = cTempFolder::Instance().GetRoot();
  EXPECT_TRUE(QFileInfo(next).isDir());
}

// Searches the window's children at every depth and returns the first exact match, or null. The
// text includes the mnemonic mark, so "by &name" is found and "by name" is not.
QAction* FindAction(const QWidget* window, const QString& text)
{
  for (QAction* action : window->findChildren<QAction*>())
    if (action->text() == text)
      return action;
  return nullptr;
}

TEST(PanelViewMenu, TheChosenSortOrderIsStoredAndCheckedAgainAtTheNextStart)
{
  CloseEditorWindowsAndPanel();
  // "0" is the order by name and "1" the order by type, as the checks below show. The scope keeps
  // the setting of the test run from leaking in.
  const cScopedSetting sort{"ControlPanel.View.Sort", "0"};
  cControlPanel* panel = cControlPanel::Instance();
  QAction* byName = FindAction(panel, QStringLiteral("by &name"));
  QAction* byType = FindAction(panel, QStringLiteral("by &type"));
  ASSERT_TRUE(byName && byType);
  EXPECT_TRUE(byName->isChecked());
  int sorted = 0;
  QObject::connect(panel, &cControlPanel::SortTree, [&] { ++sorted; });
  byType->trigger();
  EXPECT_EQ(sorted, 1);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("ControlPanel.View.Sort")), QStringLiteral("1"));
  EXPECT_FALSE(byName->isChecked()) << "one order at a time";
  CloseEditorWindowsAndPanel();

  panel = cControlPanel::Instance();
  int again = 0;
  // Connected after the panel is built, so this counts what slotCheckState sends and not what
  // construction may have sent.
  QObject::connect(panel, &cControlPanel::SortTree, [&] { ++again; });
  EXPECT_TRUE(FindAction(panel, QStringLiteral("by &type"))->isChecked());
  panel->slotCheckState(nullptr);
  EXPECT_EQ(again, 0) << "checking the stored order sorts nothing";
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("ControlPanel.View.Sort")), QStringLiteral("1"));
  CloseEditorWindowsAndPanel();
}

TEST(PanelViewMenu, RefreshAndExtendedModeReachTheTreeThroughItsOneChannel)
{
  CloseEditorWindowsAndPanel();
  const cScopedSetting extended{"ControlPanel.View.Extended", "1"};
  cControlPanel* panel = cControlPanel::Instance();
  QList<QVariantList> tree;
  // Records the arguments of each signal in order, so one comparison covers both strings and the
  // three flags.
  QObject::connect(panel, &cControlPanel::UpdateTree,
                   [&](const QString& path, const QString& second, bool a, bool b, bool c) {
                     tree.append(QVariantList{path, second, a, b, c});
                   });
  FindAction(panel, QStringLiteral("&Refresh"))->trigger();
  QAction* mode = FindAction(panel, QStringLiteral("&Extended mode"));
  ASSERT_TRUE(mode);
  EXPECT_TRUE(mode->isChecked());
  mode->trigger();
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("ControlPanel.View.Extended")), QStringLiteral("0"));
  // One signal for each trigger: the refresh sends an empty path with the second flag set, the
  // mode change sends "*" with no flag set.
  ASSERT_EQ(tree.size(), 2);
  EXPECT_EQ(tree[0], (QVariantList{QString(), QString(), false, true, false}));
  EXPECT_EQ(tree[1], (QVariantList{QStringLiteral("*"), QString(), false, false, false}));
  CloseEditorWindowsAndPanel();
}

// The panel's usage period: a page view starting it and a screen view when it is built,
// a page view ending it when it closes, whose end the close waits for.
TEST(PanelClosing, ThePanelStartsAndEndsItsUsagePeriod)
{
  CloseEditorWindowsAndPanel();
  tAnalyticsRecorder& analytics = AnalyticsRecorder();
  // Hits left by earlier tests are dropped before recording is switched on, so the lists below
  // hold this panel's hits.
  analytics.TakePendingHits();
  analytics.SetEnabled(true);
  QPointer<cControlPanel> panel = cControlPanel::Instance();
  // Taken before the close, which separates the opening hits from the closing one.
  QStringList opening = analytics.TakePendingHits();
  panel->close();
  EXPECT_EQ(GoogleAnalytics::Instance().GetHitsInFlight(), 0) << "the close waited for the closing hit";
  const QStringList hits = analytics.TakePendingHits();
  analytics.SetEnabled(false);
  CloseEditorWindowsAndPanel();
  const QString page = QStringLiteral("t=pageview&dh=http%3A%2F%2Fwww.velmonte.com&dp=controlpanel&cd=controlpanel");
  // The order of the two opening hits is not part of the rule. Sorted, "t=pageview" comes before
  // "t=screenview", as in the expected list.
  opening.sort();
  EXPECT_EQ(opening, (QStringList{page + QStringLiteral("&sc=start"), QStringLiteral("t=screenview&cd=controlpanel")}));
  EXPECT_TRUE(hits.contains(page + QStringLiteral("&sc=end"))) << hits.join(' ').toStdString();
  EXPECT_FALSE(hits.contains(page + QStringLiteral("&sc=start"))) << "sent once";
}

TEST(PanelClosing, AHitCallsBackOnceAtItsEndAndAtOnceWhileAnalyticsIsOff)
{
  tAnalyticsRecorder& analytics = AnalyticsRecorder();
  analytics.TakePendingHits();
  analytics.SetEnabled(false);
  QList<bool> results;
  // With analytics off the callback runs inside the call itself, with failed as false, so a caller
  // that waits for it is not held up.
  GoogleAnalytics::Instance().PageViewWithCallback(QStringLiteral("p"), GoogleAnalytics::scNone,
                                                   [&](bool failed) { results << failed; }, 0);
  EXPECT_EQ(results, QList<bool>{false}) << "off: at once";
  EXPECT_TRUE(analytics.PendingHits().isEmpty()) << "off: nothing sent";
  analytics.SetEnabled(true);
  GoogleAnalytics::Instance().PageViewWithCallback(QStringLiteral("a b"), GoogleAnalytics::scNone,
                                                   [&](bool failed) { results << failed; }, 0);
  EXPECT_EQ(results.size(), 1) << "on: at the hit's end";
  // Taking the hits lets the pending one end, which brings the second result. The space in "a b"
  // arrives encoded as %20.
  EXPECT_EQ(analytics.TakePendingHits(),
            QStringList{QStringLiteral("t=pageview&dh=http%3A%2F%2Fwww.velmonte.com&dp=a%20b&cd=a%20b")});
  EXPECT_EQ(results, (QList<bool>{false, false}));
  // Gives a second callback for the same hit time to show up before the count is checked again.
  RunPast(100);
  EXPECT_EQ(results.size(), 2) << "a callback runs once";
  analytics.SetEnabled(false);
}

}  // namespace

namespace {

TEST(PanelWindow, TheTitleNamesTheProjectFolderWhenThereIsOne)
{
  CloseEditorWindowsAndPanel();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("amp"));
  const struct {
    const char* project;
    QString full;
    QString icon;
  } cases[] = {
      {nullptr, QStringLiteral("Control Panel"), QString()},
      {"", QStringLiteral("Control Panel"), QString()},
      {"set", QStringLiteral("Control Panel - ") + QDir::toNativeSeparators(path), QStringLiteral("amp")},
  };
  for (const auto& c : cases) {
    // fromLatin1 turns a null pointer into a null string and "" into an empty one, so the first
    // two rows differ in the setting but expect the same title. The third row puts in the full
    // path.
    const cScopedSetting project{QStringLiteral("Project.Dir"),
                                 c.project && *c.project ? path : QString::fromLatin1(c.project)};
    cControlPanel* panel = cControlPanel::Instance();
    EXPECT_EQ(panel->GetDocumentTitle(true), c.full);
    // The short form is the last part of the folder's path, "amp", and is empty without a project.
    EXPECT_EQ(panel->GetDocumentTitle(false), c.icon);
    EXPECT_TRUE(panel->windowTitle().startsWith(c.full + QStringLiteral(" - KELVO "))) << panel->windowTitle().toStdString();
    CloseEditorWindowsAndPanel();
  }
}

// Makes one string for each action: a submenu's text stands in brackets and a disabled action gets
// " (off)". A disabled entry "(empty)" thus reads "(empty) (off)".
QStringList EntryTexts(const QMenu* menu)
{
  QStringList texts;
  for (const QAction* action : menu->actions())
    texts << (action->menu() ? QStringLiteral("[%1]").arg(action->text()) : action->text()) +
                 (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
  return texts;
}

TEST(PanelProjectsMenu, FoldersAreListedOnceAndProjectFoldersAreEntries)
{
  QTemporaryDir home;
  const QString a = home.filePath(QStringLiteral("A"));
  const QString b = home.filePath(QStringLiteral("B"));
  // A project folder is one that holds kelvo.epf: amp, which also has a subfolder, and inner,
  // which lies one level down in group. The folders bare and empty hold none.
  for (const QString& folder : {a + QStringLiteral("/amp/sub"), a + QStringLiteral("/group/inner"),
                                b + QStringLiteral("/bare"), a + QStringLiteral("/empty")})
    ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(WriteFileBytes(a + QStringLiteral("/amp/kelvo.epf"), "[Kelvo]\n"));
  ASSERT_TRUE(WriteFileBytes(a + QStringLiteral("/group/inner/kelvo.epf"), "[Kelvo]\n"));

  QMenu open;
  cFileOpenProjectsMenu menu(&open, QString());
  // The first row lists A, an empty part, A again in lower case, and B: the empty part and the
  // repeat drop out, and each remaining folder becomes a submenu. A single folder is not wrapped
  // in a submenu; its contents are listed directly.
  const struct {
    QString folders;
    QStringList entries;
  } cases[] = {
      {a + QStringLiteral(";;") + a.toLower() + QLatin1Char(';') + b, {"[A]", "[B]"}},
      // A project folder with subfolders is one entry; a folder with none gives nothing.
      {a, {"amp", "[group]"}},
      {QString(QLatin1String("")), {"(empty) (off)"}},
      {home.filePath(QStringLiteral("missing")), {"(empty) (off)"}},
      {b, {"(empty) (off)"}},
  };
  for (const auto& c : cases) {
    const cScopedSetting projects{QStringLiteral("Directories.Epf"), c.folders};
    // The order matters: the parent's signal makes the list due for a rebuild, and the menu's own
    // signal then builds it from the current setting.
    emit open.aboutToShow();
    emit menu.aboutToShow();
    EXPECT_EQ(EntryTexts(&menu), c.entries) << c.folders.toStdString();
  }
  const cScopedSetting projects{QStringLiteral("Directories.Epf"), a};
  emit open.aboutToShow();
  emit menu.aboutToShow();
  EXPECT_EQ(menu.actions().first()->data().toString(), a + QStringLiteral("/amp"));
  // Not shown again from its parent, the list stays as it was built.
  const cScopedSetting changed{QStringLiteral("Directories.Epf"), b};
  // The setting now names B, which would give "(empty) (off)" if the list were built anew.
  emit menu.aboutToShow();
  EXPECT_EQ(EntryTexts(&menu), (QStringList{"amp", "[group]"}));
  // A submenu fills itself once, when first shown.
  QMenu* group = menu.actions().at(1)->menu();
  emit group->aboutToShow();
  EXPECT_EQ(EntryTexts(group), QStringList{"inner"});
}

// A text window that, asked whether it may close, lets another close request through.
TEST_F(PanelServices, AConfirmationAskedAgainFromInsideAnswersYesWithoutAsking)
{
  cControlPanel* panel = cControlPanel::Instance();
  OpenModified();
  // Stays -1 if the hook never runs, which tells that case from a nested answer of no (0) or yes
  // (1).
  int inner = -1;
  int asked = 0;
  // Runs while the outer CanClose waits for its answer. If the nested call asked as well, it would
  // enter this hook again, so asked staying at 1 shows that it returned by itself.
  const cMessageHook previous = SetMessageHook([&](int, const QString&) {
    ++asked;
    inner = panel->CanClose(0, true) ? 1 : 0;
    return int(mbCancel);
  });
  const bool answer = panel->CanClose(0, true);
  // The hook refers to locals of this test, so the previous one is put back before they go out of
  // scope.
  SetMessageHook(previous);
  EXPECT_FALSE(answer) << "the window refused";
  EXPECT_EQ(inner, 1) << "the nested question is answered at once";
  EXPECT_EQ(asked, 1) << "and asks no window";
}

TEST_F(PanelServices, SaveAllSavesEveryWindowWithoutAsking)
{
  cControlPanel* panel = cControlPanel::Instance();
  OpenModified();
  // Unlike the closing question above, this action writes the change to disk without a message and
  // leaves the window open.
  QAction* saveAll = FindAction(panel, QStringLiteral("Save a&ll"));
  ASSERT_TRUE(saveAll);
  saveAll->trigger();
  EXPECT_TRUE(answers.Messages().isEmpty());
  EXPECT_TRUE(ReadFileBytes(file).contains("second")) << ReadFileBytes(file).constData();
  EXPECT_FALSE(window->GetEditor()->document()->isModified());
  EXPECT_TRUE(window) << "nothing closes";
}

TEST(PanelWindow, TheDefaultFolderNoticeIsShownOnce)
{
  CloseEditorWindowsAndPanel();
  // The setting goes through three states: "1" shows the notice, showing it removes the key, and
  // the next panel finds no key, stores "0" and shows nothing.
  const cScopedSetting notice{"Directories.UseDefault", "1"};
  cControlPanel* panel = cControlPanel::Instance();
  cBannerNotification* banner = panel->GetMain()->GetBanner();
  EXPECT_TRUE(banner->GetMessageLabel()->text().contains(QStringLiteral("<b>Documents/KELVO</b>")));
  EXPECT_FALSE(banner->isHidden());
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Directories.UseDefault")));
  CloseEditorWindowsAndPanel();
  panel = cControlPanel::Instance();
  EXPECT_TRUE(panel->GetMain()->GetBanner()->GetMessageLabel()->text().isEmpty());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Directories.UseDefault")), QStringLiteral("0"))
      << "stored with its default when missing";
  CloseEditorWindowsAndPanel();
}

TEST(PanelWindow, TheMenuBarReadsFileViewWindowHelp)
{
  CloseEditorWindowsAndPanel();
  cControlPanel* panel = cControlPanel::Instance();
  QStringList titles;
  for (QAction* action : panel->menuBar()->actions())
    titles << action->text();
  // The first three titles are checked in order; Window and Help may stand anywhere after them,
  // with other menus between.
  EXPECT_EQ(titles.mid(0, 3), (QStringList{"&File", "&View", "&Options"}));
  EXPECT_TRUE(titles.contains(QStringLiteral("&Window")) && titles.contains(QStringLiteral("&Help")));
  QAction* close = FindAction(panel, QStringLiteral("&Close project"));
  ASSERT_TRUE(close);
  EXPECT_FALSE(close->isEnabled()) << "no project is open";
  for (const char* entry : {"&Schematic...", "&Board...", "CAM &Job...", "S&cript", "Open &recent projects",
                            "&Control Panel"})
    EXPECT_TRUE(FindAction(panel, QLatin1String(entry))) << entry;
  EXPECT_EQ(FindAction(panel, QStringLiteral("E&xit"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
  CloseEditorWindowsAndPanel();
}

TEST(PanelWindow, TheOptionsMenuNamesItsFiveDialogs)
{
  CloseEditorWindowsAndPanel();
  cControlPanel* panel = cControlPanel::Instance();
  QMenu* options = nullptr;
  for (QAction* action : panel->menuBar()->actions())
    if (action->text() == QLatin1String("&Options"))
      options = action->menu();
  ASSERT_NE(options, nullptr);
  QStringList entries;
  for (QAction* action : options->actions())
    entries << action->text();
  // The whole list is compared, so a new, renamed or moved entry in this menu needs a change here.
  EXPECT_EQ(entries, (QStringList{"&Directories...", "&Backup / Locking...", "&User interface...", "&Proxy settings...",
                                  "Data &collection and use..."}));
  CloseEditorWindowsAndPanel();
}

}  // namespace

namespace {

TEST(PanelWindow, AcceptedUserInterfaceOptionsReachEveryWindow)
{
  CloseEditorWindowsAndPanel();
  cControlPanel* panel = cControlPanel::Instance();
  int adjusted = 0;
  QObject::connect(panel, &cControlPanel::AdjustUserInterface, [&] { ++adjusted; });
  QAction* options = FindAction(panel, QStringLiteral("&User interface..."));
  ASSERT_TRUE(options);
  cModalDriver driver;
  // The handlers are queued before the triggers, because a trigger does not return until its modal
  // dialog is closed. The first dialog is cancelled and the second accepted, so only the second
  // sends the signal.
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
  options->trigger();
  EXPECT_EQ(adjusted, 0) << "cancelled";
  options->trigger();
  EXPECT_EQ(adjusted, 1);
  EXPECT_EQ(driver.Handled(), 2);
  CloseEditorWindowsAndPanel();
}

}  // namespace

namespace {

TEST(PanelWindow, TheStyleSheetFollowsTheNativeWindowToAnotherScreen)
{
  CloseEditorWindowsAndPanel();
  cControlPanel* panel = cControlPanel::Instance();
  EXPECT_TRUE(panel->testAttribute(Qt::WA_DeleteOnClose));
  // windowHandle() is null until a widget has a native window, and the screen change is a signal
  // of that window.
  QWindow* native = panel->windowHandle();
  ASSERT_NE(native, nullptr) << "the panel has its native window from the start";
  const QString before = panel->styleSheet();
  // Sent by hand, so the test needs no second screen: the panel has to set its sheet anew on the
  // signal, even for the primary screen.
  emit native->screenChanged(QGuiApplication::primaryScreen());
  EXPECT_NE(panel->styleSheet(), before) << "the sheet of the screen's pixel ratio";
  CloseEditorWindowsAndPanel();
}

}  // namespace
