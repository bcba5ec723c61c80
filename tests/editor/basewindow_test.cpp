// The main-window base: kinds and their settings prefix, window numbers, menus and
// titles, help requests, activity reports, docks and the saved layout.
#include "analytics_recorder.h"
#include "signed_in_user.h"
#include "activity_timer.h"
#include "application/version.h"
#include "editor/basewindow.h"
#include "editor/currentwindow.h"
#include "editor/dockwidget.h"
#include "editor/windowfiles.h"
#include "file_contents.h"
#include "help.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "messages.h"
#include "scoped_environment.h"
#include "screenshot.h"
#include "url_catcher.h"
#include "editor/aboutkelvodialog.h"
#include "u_ctrl/bannernotification.h"
#include "webapi/googleanalytics.h"
#include "webapi/webapi.h"

#include <QApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace basewindow_test {

// A main window with a document title that records what reaches its display.
class tWindow : public cBaseWindow {
public:
  // By default this is a numbered board window with an empty title. The help topic passed on is 0,
  // so these windows have no Help menu.
  explicit tWindow(int kind = wkBoard, const QString& title = QString(), bool noNumber = false)
      : cBaseWindow(kind, QIcon(), 0, noNumber), title(title)
  {
    // The base class deletes a window when it is closed. The windows of these tests mostly live on
    // the stack or in a unique_ptr, where that would delete them twice.
    setAttribute(Qt::WA_DeleteOnClose, false);
  }
  // The short form is the first character, so "doc3" gives "d", which the title test expects as
  // the icon text.
  QString GetDocumentTitle(bool full) const override { return full ? title : title.left(1); }
  // Records what gets through to the display, after the base class has held back or merged
  // reports. A null message is passed on but not recorded; an empty one that is not null would be.
  bool PerformShowActivity(const QString& message) override
  {
    if (!message.isNull())
      messages << message;
    return cBaseWindow::PerformShowActivity(message);
  }
  // Replaces the display altogether, so the list holds exactly the pairs that the base class
  // decided to show, in their order.
  void PerformShowProgress(int total, int current) override { progress.push_back({total, current}); }
  // Answers from a flag instead of asking the user, and counts the calls, so a test can tell a
  // window that agreed from one that was not asked.
  bool CanClose(int reason, bool ask) override
  {
    Q_UNUSED(reason);
    Q_UNUSED(ask);
    ++asked;
    return !refuse;
  }
  // Notes the key before the base class handles it, so keys that the base class ignores are
  // recorded too.
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override
  {
    parsed << name;
    return cBaseWindow::ParseParameter(name, value, index);
  }

  QString title;
  QStringList messages;
  std::vector<std::pair<int, int>> progress;
  QStringList parsed;
  int asked = 0;
  bool refuse = false;
};

// With no other window open, the window at index i gets the number i + 1 and the title "doc" with
// the same number. Tests that rely on this first assert that the window list is empty.
std::vector<std::unique_ptr<tWindow>> MakeWindows(int count)
{
  std::vector<std::unique_ptr<tWindow>> windows;
  for (int i = 0; i < count; ++i)
    windows.push_back(std::make_unique<tWindow>(wkBoard, QStringLiteral("doc%1").arg(i + 1)));
  return windows;
}

} // namespace basewindow_test

using namespace basewindow_test;

TEST(BaseWindow, KindsNameTheirSettings)
{
  // 9 and -1 stand for no kind and give an empty name instead of reading past a table.
  const struct {
    int kind;
    const char* name;
  } cases[] = {{wkBoard, "Brd"},   {wkCam, "Cam"},       {wkControlPanel, "Epf"}, {wkHelp, "Hlp"},
               {wkLibrary, "Lbr"}, {wkSchematic, "Sch"}, {wkScript, "Scr"},       {wkText, "Txt"},
               {wkUlp, "Ulp"},     {9, ""},              {-1, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(GetWindowKindName(c.kind), QString::fromLatin1(c.name)) << c.kind;
  // A plain base window on the heap, without the attribute change that tWindow makes, so that
  // deletion on close can be seen through the QPointer.
  QPointer<cBaseWindow> window = new cBaseWindow(wkSchematic, QIcon(), 0);
  EXPECT_EQ(window->MakeSettingsKey(), QStringLiteral("Window.Sch."));
  EXPECT_EQ(window->MakeDockSettingsKey(QStringLiteral("Sheets")), QStringLiteral("Window.Sch.Dock.Sheets."));
  EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
  window->close();
  // Closing merely schedules the deletion. Such events wait for an event loop, and the test runs
  // none, so they are delivered here by type.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST(BaseWindow, MenusGoInFrontOfWindowAndAHelpTopicAddsHelp)
{
  // The empty text is the separator between Window and Help. InsertMenu is called after the
  // constructor has made these menus, so File and Edit have to be put in front of Window, not
  // appended.
  const struct {
    int topic;
    QStringList menus;
  } cases[] = {{0, {"&File", "&Edit", "&Window"}}, {12, {"&File", "&Edit", "&Window", "", "&Help"}}};
  for (const auto& c : cases) {
    cBaseWindow window(wkBoard, QIcon(), c.topic);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.InsertMenu(QStringLiteral("&File"));
    window.InsertMenu(QStringLiteral("&Edit"));
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
      titles << action->text();
    EXPECT_EQ(titles, c.menus) << c.topic;
  }
}

TEST(BaseWindow, HelpRequestsGoToTheManualWithTheWindowsOwnTopicForZero)
{
  cHelpSystem helpSystem;
  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString manual = folder.filePath(QStringLiteral("kelvo.htm"));
  // One named anchor per page, with the names 1 to 5, so that a help topic can be compared
  // directly with the page the window shows.
  QByteArray text = "<body>\n";
  for (int page = 1; page <= 5; ++page)
    text += "<a name=\"" + QByteArray::number(page) + "\">\npage\n";
  ASSERT_TRUE(WriteFileBytes(manual, text + "</body>\n"));
  // The help window has to exist before it can be given a manual, so it is opened first and then
  // pointed at the temporary file.
  ShowHelp(0);
  ASSERT_NE(GetHelpWindow(), nullptr);
  GetHelpWindow()->SetHelpFile(manual);

  cBaseWindow window(wkBoard, QIcon(), 4);
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  // The order matters, because a negative context leaves the page where it is: -1 stays on page 2
  // from the step before, and -3 stays on page 5. In between, 0 goes to page 4, the topic the
  // window was built with.
  const struct {
    int context;
    int page;
  } cases[] = {{2, 2}, {-1, 2}, {0, 4}, {5, 5}, {-3, 5}};
  for (const auto& c : cases) {
    window.Help(c.context);
    ASSERT_NE(GetHelpWindow(), nullptr);
    EXPECT_EQ(GetHelpWindow()->GetContent()->GetCurrentPage(), c.page) << c.context;
  }
  // The help window belongs to no test window and would stay open; a later test asserts that there
  // is none when it begins.
  delete GetHelpWindow();
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(BaseWindow, LayoutIsSavedUnderTheKindAndShownMaximisedWhenLeftSo)
{
  // Keys left by an earlier run would let the checks below pass without anything being saved.
  KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Txt."));
  {
    cBaseWindow window(wkText, QIcon(), 0);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(333, 222);
    window.showMaximized();
    window.SaveLayout();
  }
  EXPECT_FALSE(KelvoRc.GetString(QStringLiteral("Window.Txt.Layout")).isEmpty());
  EXPECT_FALSE(KelvoRc.GetString(QStringLiteral("Window.Txt.Position")).isEmpty());
  cBaseWindow again(wkText, QIcon(), 0);
  again.setAttribute(Qt::WA_DeleteOnClose, false);
  // Restoring reads the saved state while the window is still hidden, and ShowRestored then
  // applies the maximised part. The two calls belong together in this order.
  again.RestoreLayout();
  again.ShowRestored();
  EXPECT_TRUE(again.isMaximized());
  // The keys contain the kind, so the maximised text window must have no effect on a library
  // window.
  cBaseWindow other(wkLibrary, QIcon(), 0);
  other.setAttribute(Qt::WA_DeleteOnClose, false);
  other.RestoreLayout();
  other.ShowRestored();
  EXPECT_FALSE(other.isMaximized());
}

// ---- Numbers and titles ----

TEST(BaseWindow, NumbersAreTheLowestFreeAndAProjectMayAskForOne)
{
  // Numbers are given out across all open windows, so a leftover window would shift every number
  // expected below.
  ASSERT_TRUE(cBaseWindow::GetWindowList().isEmpty()) << "a window of an earlier test is still open";
  auto windows = MakeWindows(3);
  EXPECT_EQ(windows[0]->GetWindowNumber(), 1);
  EXPECT_EQ(windows[1]->GetWindowNumber(), 2);
  EXPECT_EQ(windows[2]->GetWindowNumber(), 3);
  EXPECT_EQ(cBaseWindow::GetWindowList().first(), windows[2].get()) << "the newest window comes first";
  // Destroying window 2 leaves a gap between 1 and 3, and the next window has to fill it instead
  // of becoming number 4.
  windows[1].reset();
  tWindow again;
  EXPECT_EQ(again.GetWindowNumber(), 2);

  // NUMBER of a project section: the number asked for, else the next free one above.
  const struct {
    const char* what;
    int taken;  // a window holds this number first; 0 for none
    const char* value;
    int number;
  } cases[] = {{"free", 0, "6", 6}, {"taken", 6, "6", 7}, {"negative", 0, "-1", 10}};
  for (const auto& c : cases) {
    std::unique_ptr<tWindow> holder;
    if (c.taken) {
      // The holder first receives 4 and is then moved to 6. That frees 4 again for the window
      // under test, which is asserted below.
      holder = std::make_unique<tWindow>();
      holder->SetWindowNumber(c.taken);
      ASSERT_EQ(holder->GetWindowNumber(), c.taken);
    }
    tWindow window;
    ASSERT_EQ(window.GetWindowNumber(), 4);
    EXPECT_TRUE(window.ParseParameter(QStringLiteral("NUMBER"), QLatin1String(c.value), QString()));
    EXPECT_EQ(window.GetWindowNumber(), c.number) << c.what;
    EXPECT_TRUE(window.IsRestoring()) << c.what;
  }
  // A window that is on screen keeps its number; the control panel never gets one.
  tWindow shown;
  // Number 7 is free at this point, so the request can fail for no other reason than that the
  // window is on screen.
  shown.show();
  const int number = shown.GetWindowNumber();
  shown.ParseParameter(QStringLiteral("NUMBER"), QStringLiteral("7"), QString());
  EXPECT_EQ(shown.GetWindowNumber(), number);
  tWindow panel(wkControlPanel, QStringLiteral("Panel"), true);
  panel.SetWindowNumber(5);
  EXPECT_EQ(panel.GetWindowNumber(), 0);
}

TEST(BaseWindow, WindowMenuListsTheControlPanelFirstThenByNumber)
{
  ASSERT_TRUE(cBaseWindow::GetWindowList().isEmpty());
  auto windows = MakeWindows(10);
  tWindow panel(wkControlPanel, QStringLiteral("Control Panel"), true);
  ASSERT_EQ(windows[9]->GetWindowNumber(), 10);
  // The menu is filled on request, so it is updated by hand before its entries are read. The ten
  // windows and the control panel make eleven entries.
  windows[4]->UpdateWindowMenu();
  const QList<QAction*> entries = windows[4]->GetWindowMenu()->actions();
  ASSERT_EQ(entries.size(), 11);
  // Each entry carries its window number as data. Numbers 0 to 9 get an Alt shortcut and an
  // underlined letter or digit; 10 has no single digit key and gets neither, nor does its text
  // show the number.
  const struct {
    int number;
    const char* text;
    const char* shortcut;
  } expected[] = {{0, "&Control Panel", "Alt+0"}, {1, "&1 doc1", "Alt+1"}, {2, "&2 doc2", "Alt+2"},
                  {3, "&3 doc3", "Alt+3"},         {4, "&4 doc4", "Alt+4"}, {5, "&5 doc5", "Alt+5"},
                  {6, "&6 doc6", "Alt+6"},         {7, "&7 doc7", "Alt+7"}, {8, "&8 doc8", "Alt+8"},
                  {9, "&9 doc9", "Alt+9"},         {10, "doc10", ""}};
  for (int i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i]->data().toInt(), expected[i].number) << i;
    EXPECT_EQ(entries[i]->text(), QLatin1String(expected[i].text)) << i;
    EXPECT_EQ(entries[i]->shortcut().toString(), QLatin1String(expected[i].shortcut)) << i;
  }
  // Every other window learns of the one that was asked.
  EXPECT_EQ(windows[0]->GetWindowMenu()->actions().size(), 2);

  // Choosing an entry brings that window up.
  windows[4]->SwitchToWindow(entries[3]);
  EXPECT_TRUE(windows[2]->isVisible());
  EXPECT_FALSE(windows[1]->isVisible());
}

TEST(BaseWindow, TitleShowsNumberProgressDocumentVersionAndConnection)
{
  ASSERT_TRUE(cBaseWindow::GetWindowList().isEmpty());
  auto windows = MakeWindows(3);
  tWindow& window = *windows[2];
  // The progress text is placed in brackets between the number and the document title: "3 (42%)
  // doc3".
  window.SetTitleProgress(QStringLiteral("42%"));
  const QString program = QStringLiteral(" - KELVO ") + GetVersionString();
  // Of the states tried, 4 is the one without the offline mark. The environment name comes last
  // and has to match exactly: "BETA" appears in braces, while "beta" is left out.
  const struct {
    int state;
    const char* environment;  // null: not set
    QString title;
  } cases[] = {
    {0, nullptr, QStringLiteral("3 (42%) doc3") + program + QStringLiteral(" [OFFLINE]")},
    {3, nullptr, QStringLiteral("3 (42%) doc3") + program + QStringLiteral(" [OFFLINE]")},
    {4, nullptr, QStringLiteral("3 (42%) doc3") + program},
    {4, "BETA", QStringLiteral("3 (42%) doc3") + program + QStringLiteral(" {BETA}")},
    {1, "STAGING", QStringLiteral("3 (42%) doc3") + program + QStringLiteral(" [OFFLINE] {STAGING}")},
    {4, "beta", QStringLiteral("3 (42%) doc3") + program},  // not a known name
  };
  for (const auto& c : cases) {
    // The variable is set for one round and goes with the object, so no environment name is left
    // when the titles are compared after the loop.
    cScopedEnvironment environment("KELVODEVENVIRONMENT", c.environment ? QLatin1String(c.environment) : QString());
    SetTestConnectionState(c.state);
    // Setting the state need not change it from one case to the next, and a change of the variable
    // is not announced, so the title is rebuilt explicitly.
    window.UpdateTitle();
    EXPECT_EQ(window.windowTitle(), c.title) << c.state << " " << (c.environment ? c.environment : "");
  }
  // A change of the connection is announced, and the titles follow it.
  SetTestConnectionState(0);
  EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" [OFFLINE]")));
  SetTestConnectionState(4);
  EXPECT_TRUE(window.windowTitle().endsWith(GetVersionString()));
  SetTestConnectionState(0);
  EXPECT_EQ(window.windowIconText(), QStringLiteral("d"));
  // The first argument puts the ampersand for a menu in front of the number, and clearing the
  // progress removes its brackets as well. The control panel has no number, so its name gets the
  // ampersand unless the second argument asks for the 0.
  EXPECT_EQ(window.MakeTitle(true, false), QStringLiteral("&3 (42%) doc3"));
  window.SetTitleProgress(QString());
  EXPECT_EQ(window.MakeTitle(true, false), QStringLiteral("&3 doc3"));
  tWindow panel(wkControlPanel, QStringLiteral("Panel"), true);
  EXPECT_EQ(panel.MakeTitle(true, false), QStringLiteral("&Panel"));
  EXPECT_EQ(panel.MakeTitle(true, true), QStringLiteral("&0 Panel"));
}

TEST(BaseWindow, DialogParentAndActivationFollowTheWindowList)
{
  ASSERT_TRUE(cBaseWindow::GetWindowList().isEmpty());
  auto windows = MakeWindows(2);
  for (auto& window : windows)
    window->showMinimized();
  QApplication::processEvents();
  // An active window would be an obvious parent. Clearing it makes the choice depend on the window
  // list, and it is cleared again after each showNormal, which may activate the window.
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(GetDialogParent(), nullptr) << "all windows minimised";
  windows[0]->showNormal();
  QApplication::setActiveWindow(nullptr);
  // windows[1] comes first in the list but is still minimised, so it is passed over and the next
  // window is taken.
  EXPECT_EQ(GetDialogParent(), windows[0].get());
  windows[1]->showNormal();
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(GetDialogParent(), windows[1].get()) << "the newest window comes first";

  // Activating a window puts it first in the list.
  QEvent activate(QEvent::WindowActivate);
  // The event is sent directly, so the new order of the list does not depend on a window manager
  // granting the activation.
  QApplication::sendEvent(windows[0].get(), &activate);
  EXPECT_EQ(cBaseWindow::GetWindowList(), (QList<cBaseWindow*>{windows[0].get(), windows[1].get()}));
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(GetDialogParent(), windows[0].get());

  // In the background a hidden window comes up minimised; in front it is restored.
  const struct {
    bool shownBefore;
    bool background;
    bool minimised;
  } cases[] = {{false, true, true}, {false, false, false}, {true, true, false}};
  for (const auto& c : cases) {
    tWindow window;
    if (c.shownBefore)
      window.show();
    ActivateWindow(&window, c.background);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.isMinimized(), c.minimised) << c.shownBefore << c.background;
  }
}

TEST(BaseWindow, ClosingAsksTheWindowAndAllWindowsStopAtTheFirstRefusal)
{
  ASSERT_TRUE(cBaseWindow::GetWindowList().isEmpty());
  auto windows = MakeWindows(3);  // listed 3, 2, 1
  windows[1]->refuse = true;
  // The counter goes up once per window asked. Window 3 agrees and window 2 refuses, which makes
  // two, and window 1 is not reached.
  const unsigned before = CloseCounter();
  EXPECT_FALSE(QueryCloseAllWindows(1, true));
  EXPECT_EQ(CloseCounter(), before + 2);
  EXPECT_EQ(windows[2]->asked, 1);
  EXPECT_EQ(windows[1]->asked, 1);
  EXPECT_EQ(windows[0]->asked, 0) << "asked after the refusal";

  // A refused close keeps the window listed; an accepted one leaves the list at once.
  EXPECT_FALSE(windows[1]->close());
  EXPECT_TRUE(cBaseWindow::GetWindowList().contains(windows[1].get()));
  EXPECT_TRUE(windows[0]->close());
  EXPECT_FALSE(cBaseWindow::GetWindowList().contains(windows[0].get()));
  // With the refusal lifted, both windows still listed agree and the query succeeds. It does not
  // close them; they are still there for the step below.
  windows[1]->refuse = false;
  EXPECT_TRUE(QueryCloseAllWindows(1, true));

  // The control panel closes every numbered window without asking.
  auto* numbered = new tWindow;
  numbered->refuse = true;
  QPointer<tWindow> watched(numbered);
  tWindow panel(wkControlPanel, QStringLiteral("Panel"), true);
  // This window was closed above and is no longer in the list, so the call below would not find
  // it. It is deleted here, while the listed ones are handed over.
  windows[0].reset();
  for (auto& window : windows)
    window.release();  // deleted by the close below
  CloseAllNumberedWindows();
  EXPECT_TRUE(watched.isNull());
  EXPECT_EQ(cBaseWindow::GetWindowList(), QList<cBaseWindow*>{&panel});
}

// A window whose own work lets events through: a report while it is built (a board
// that says its pours are not computed) or later (a design that loads and shows its
// progress). Its destructor counts a deletion that came while its work was still on
// the stack: that work then goes on in freed memory.
namespace basewindow_test {
// Both are shared between the window, the close that runs inside its report, and the test. The
// pointer is a QPointer, so it turns null when the window is deleted.
int goneUnderOwnWork = 0;
QPointer<cBaseWindow> lastBusyWindow;

class tBusyWindow : public tWindow {
public:
  explicit tBusyWindow(bool reportWhileBuilt)
  {
    // The base class tWindow switched deletion on close off; here it is wanted, because the way
    // the window goes is what is tested.
    setAttribute(Qt::WA_DeleteOnClose, true);
    // Has to be set before Work(): the close can run while the constructor is still on the stack,
    // when the caller of new has no pointer yet.
    lastBusyWindow = this;
    if (reportWhileBuilt)
      Work();
  }
  ~tBusyWindow() override
  {
    if (working > 0)
      ++goneUnderOwnWork;
  }
  // The counter is up for as long as this function is on the stack, which is how the destructor
  // recognises a deletion that came too early. The guard is a local variable, so it can still be
  // read if the window is gone.
  void Work()
  {
    const QPointer<tBusyWindow> self(this);
    ++working;
    // With the test switch on, this report processes events, so a close queued beforehand runs
    // inside this call.
    ReportActivity(QStringLiteral("Loading"));
    if (!self)
      return;  // counted by the destructor; nothing of the window may be touched
    // Serves as proof that the work carried on in a living window; the test looks for this text as
    // the last message.
    messages << QStringLiteral("went on");
    --working;
  }
  int working = 0;
};

// Ties the switch to a scope, so it is turned off again even when an ASSERT leaves the test early.
// Otherwise every later test would process events in its reports.
struct tEveryReportProcessesEvents {
  tEveryReportProcessesEvents() { SetEveryReportProcessesEvents(true); }
  ~tEveryReportProcessesEvents() { SetEveryReportProcessesEvents(false); }
};
}  // namespace basewindow_test

// The program is closed (the panel closes every numbered window, or the window's own
// close) while a window reports from inside its work: the window leaves the list at
// once, goes only when its work has returned, and is gone after the loop ran.
TEST(BaseWindow, AWindowClosedInsideItsOwnReportGoesOnlyWhenItsWorkHasReturned)
{
  ASSERT_TRUE(cBaseWindow::GetWindowList().isEmpty());
  const struct {
    const char* name;
    bool whileBuilt;
    bool closeAll;
  } cases[] = {{"built, panel closes all", true, true},
               {"built, own close", true, false},
               {"loading, panel closes all", false, true},
               {"loading, own close", false, false}};
  const tEveryReportProcessesEvents everyReport;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    goneUnderOwnWork = 0;
    tWindow panel(wkControlPanel, QStringLiteral("Panel"), true);
    // Queued with a zero timer before the work starts, so it first runs when the report processes
    // events. It finds the window through lastBusyWindow, since in the first two cases the
    // constructor has not returned yet.
    const auto close = [closeAll = c.closeAll] {
      if (closeAll)
        CloseAllNumberedWindows();
      else if (lastBusyWindow)
        lastBusyWindow->close();
    };
    if (c.whileBuilt) {
      QTimer::singleShot(0, close);
      // The result of new is not kept: the window is closed during its own construction and
      // deletes itself later.
      new tBusyWindow(true);
    } else {
      auto* window = new tBusyWindow(false);
      QTimer::singleShot(0, close);
      window->Work();
    }
    EXPECT_EQ(goneUnderOwnWork, 0) << "deleted under its own work";
    // The work has returned and the window was closed, but it must still exist here, because its
    // deletion is due with the deferred events delivered below. Without this check the next line
    // would read through a null pointer.
    ASSERT_FALSE(lastBusyWindow.isNull());
    EXPECT_EQ(static_cast<tBusyWindow*>(lastBusyWindow.data())->messages.last(), QStringLiteral("went on"));
    EXPECT_EQ(cBaseWindow::GetWindowList(), QList<cBaseWindow*>{&panel}) << "still listed after its close";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lastBusyWindow.isNull()) << "left over after the loop";
    // Does nothing when the check above held, since deleting null is allowed. After a failure it
    // removes the window, so the next case starts with a clean list.
    delete lastBusyWindow.data();
  }
}

TEST(BaseWindow, HelpMenuHasGeneralContextDocumentationAddedEntriesAndAbout)
{
  cBaseWindow window(wkBoard, QIcon(), 26);
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  window.AddHelpEntry(QStringLiteral("&Text Editor"), 28);
  window.AddHelpEntry(QStringLiteral("&User Language"), 194);
  QStringList texts;
  // The data of an entry is its help topic. Context has 0, which Help() turns into the window's
  // own topic, here 26. Documentation and About have -1, and -9 merely marks the separators in
  // this list.
  QList<int> topics;
  for (QAction* action : window.GetHelpMenu()->actions()) {
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    topics << (action->isSeparator() ? -9 : action->data().toInt());
  }
  EXPECT_EQ(texts, (QStringList{"&General", "Context", "Documentation", "-", "&Text Editor", "&User Language", "-",
                                "&About KELVO"}));
  EXPECT_EQ(topics, (QList<int>{1, 0, -1, -9, 28, 194, -9, -1}));
  EXPECT_EQ(window.GetHelpMenu()->actions()[1]->shortcut(), QKeySequence(Qt::Key_F1));
  // Without a help topic there is no Help menu, and entries go nowhere.
  cBaseWindow plain(wkBoard, QIcon(), 0);
  plain.setAttribute(Qt::WA_DeleteOnClose, false);
  plain.AddHelpEntry(QStringLiteral("x"), 3);
  EXPECT_EQ(plain.GetHelpMenu(), nullptr);
}

// Help > Documentation hands the manual to the desktop, and says so when there is
// none; the menu entry never stays silent.
TEST(BaseWindow, DocumentationOpensTheManualOrSaysWhyNot)
{
  QTemporaryDir dir;
  const QString manual = dir.filePath(QStringLiteral("kelvo.htm"));
  ASSERT_TRUE(WriteFileBytes(manual, "<html><body>manual</body></html>"));
  // Catches requests to open file addresses, so the test can read them and no program of the
  // desktop is started.
  tUrlCatcher files(QStringLiteral("file"));
  cMessageAnswers answers;
  EXPECT_TRUE(cBaseWindow::OpenDocumentation(manual));
  EXPECT_EQ(files.opened, QList<QUrl>{QUrl::fromLocalFile(manual)});
  EXPECT_EQ(answers.Texts(), QStringList());
  files.opened.clear();
  // Three ways to have no manual: an empty path, a file that does not exist, and a folder. The
  // folder does exist, so a check for mere existence would not be enough.
  for (const QString& missing : {QString(), dir.filePath(QStringLiteral("doc/none.htm")), dir.path()}) {
    answers.Clear();
    EXPECT_FALSE(cBaseWindow::OpenDocumentation(missing)) << missing.toStdString();
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("The program's manual is not installed.")});
  }
  EXPECT_TRUE(files.opened.isEmpty());

  cBaseWindow window(wkBoard, QIcon(), 26);
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  answers.Clear();
  // Entry 2 is Documentation, after General and Context. What follows depends on the machine, so
  // the expectation is chosen by whether a manual is installed there.
  window.GetHelpMenu()->actions()[2]->trigger();
  const QString installed = cHelpWindow::FindHelpFile();
  if (!QFileInfo(installed).isFile())
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("The program's manual is not installed.")});
  else
    EXPECT_EQ(files.opened, QList<QUrl>{QUrl::fromLocalFile(installed)})
        << installed.toStdString() << " " << answers.Texts().join('|').toStdString();
}

// A desktop without a program for the manual: Help > Documentation shows the manual in
// the help window, at its start, and has nothing to complain about.
TEST(BaseWindow, DocumentationWithoutADesktopViewerOpensTheHelpWindowAtTheManualsStart)
{
  QTemporaryDir dir;
  const QString manual = dir.filePath(QStringLiteral("kelvo.htm"));
  QByteArray pages = "<html><body>\n";
  for (int page = 1; page <= 5; ++page)
    pages += "<a name=\"" + QByteArray::number(page) + "\"></a>\n<p>page " + QByteArray::number(page) + "</p>\n";
  ASSERT_TRUE(WriteFileBytes(manual, pages + "</body></html>\n"));
  // The offscreen platform hands no file to a program of the desktop.
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  cHelpSystem helpSystem;
  cMessageAnswers answers;
  ASSERT_EQ(GetHelpWindow(), nullptr);
  // The help window open elsewhere in the manual, or not open at all.
  for (const int shownBefore : {0, 4}) {
    SCOPED_TRACE(shownBefore);
    if (shownBefore) {
      ShowHelp(shownBefore);
      ASSERT_NE(GetHelpWindow(), nullptr);
      GetHelpWindow()->SetHelpFile(manual);
      GetHelpWindow()->ShowTopic(shownBefore, true);
      ASSERT_EQ(GetHelpWindow()->GetContent()->GetCurrentPage(), shownBefore);
    }
    answers.Clear();
    EXPECT_TRUE(cBaseWindow::OpenDocumentation(manual));
    EXPECT_EQ(answers.Texts(), QStringList()) << answers.Texts().join('|').toStdString();
    cHelpWindow* help = GetHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    if (shownBefore)
      EXPECT_EQ(help->GetContent()->GetCurrentPage(), 1);
    // Removes the window, so the second round opens its own one and later tests find none.
    delete help;
  }
}

TEST(BaseWindow, ReadOnlyBannerShowsForResourceFilesOnly)
{
  // Supplies the two things the banner depends on: a banner installed in the place of the menu
  // bar, and an answer to the read-only question that the test can change. The main window takes
  // ownership of the banner.
  struct tBannerWindow : tWindow {
    tBannerWindow()
    {
      banner = new cBannerNotification(this);
      setMenuWidget(banner);
    }
    bool IsReadOnlyResource() const override { return readOnly; }
    cBannerNotification* Banner() const { return banner; }
    bool readOnly = false;
  } window;
  window.show();
  // The first state comes back at the end, to show that a banner once hidden can be shown again.
  const struct {
    bool readOnly;
    bool shown;
  } cases[] = {{true, true}, {false, false}, {true, true}};
  for (const auto& c : cases) {
    window.readOnly = c.readOnly;
    window.UpdateReadOnlyBanner();
    EXPECT_EQ(!window.Banner()->isHidden(), c.shown) << c.readOnly;
  }
  EXPECT_TRUE(window.Banner()->GetMessageLabel()->text().startsWith(
      QStringLiteral("Resources and example files are opened in read-only mode.")));
}

TEST(BaseWindow, AboutDialogShowsTheAboutPageAndEscapeClosesIt)
{
  tWindow window;
  window.show();
  // Drops what earlier actions have queued, so the single hit expected at the end can come from
  // nothing but this dialog.
  AnalyticsRecorder().TakePendingHits();
  AnalyticsRecorder().SetEnabled(true);
  cAboutKelvoDialog dialog(&window);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About KELVO"));
  // Equal minimum and maximum sizes make the dialog a fixed 800 by 400.
  EXPECT_EQ(dialog.minimumSize(), QSize(800, 400));
  EXPECT_EQ(dialog.maximumSize(), QSize(800, 400));
  ASSERT_NE(dialog.GetPage(), nullptr);
  EXPECT_EQ(dialog.GetPage()->windowTitle(), QStringLiteral("About Kelvo"));
  EXPECT_EQ(dialog.GetOkButton(), nullptr);
  EXPECT_EQ(dialog.GetCancelButton(), nullptr);
  bool closedByEscape = false;
  // Run() blocks until the dialog closes, so the key has to be sent from its event loop. The
  // dialog reacts to the release of Escape, and the flag records at once whether that closed it.
  QTimer::singleShot(0, &dialog, [&] {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &release);
    closedByEscape = !dialog.isVisible();
  });
  QTimer::singleShot(2000, &dialog, &QDialog::reject);  // stops a dialog Escape did not close
  dialog.Run();
  EXPECT_TRUE(closedByEscape);
  // Recording is switched off before the ASSERT below, which could otherwise leave the test with
  // it still on.
  const QStringList hits = AnalyticsRecorder().TakePendingHits();
  AnalyticsRecorder().SetEnabled(false);
  ASSERT_EQ(hits.size(), 1);
  EXPECT_EQ(hits[0], QStringLiteral("t=event&ec=controlpanel&ea=click&el=about-kelvo&ev=0"));
}

TEST(BaseWindow, LeavingTheProgramClosesTheControlPanelFirst)
{
  tWindow editor;
  tWindow panel(wkControlPanel, QStringLiteral("Control Panel"), true);
  editor.show();
  panel.show();
  // Picked in a window's menu, the close waits for the loop: the window that asked is
  // still busy with the click.
  editor.LeaveProgram();
  EXPECT_TRUE(panel.isVisible());
  QCoreApplication::processEvents();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_TRUE(editor.isVisible()) << "the control panel's close handles the others";
  EXPECT_FALSE(cBaseWindow::GetWindowList().contains(&panel));
  // The control panel has left the list by now, so the same call takes its other way and closes
  // the editor itself, again when the loop next runs.
  editor.LeaveProgram();
  EXPECT_TRUE(editor.isVisible());
  QCoreApplication::processEvents();
  EXPECT_FALSE(editor.isVisible()) << "without control panel every window closes";
}

// ---- Activity ----

TEST(Activity, MessagesAreShownThreeAtOnceThenByTheTimer)
{
  tWindow window;
  // In the first case "four" has to wait for the timer. In the second, the repeated "a" does not
  // use up one of the three places, so "c" is still shown at once.
  const struct {
    QStringList reported;
    QStringList atOnce;
  } cases[] = {
    {{"one", "two", "three", "four"}, {"one", "two", "three"}},
    {{"a", "a", "b", "c"}, {"a", "b", "c"}},  // the same message twice counts once
  };
  for (const auto& c : cases) {
    WaitForActivityTimer();  // a quiet period resets the counts
    window.messages.clear();
    for (const QString& message : c.reported)
      window.ReportActivity(message);
    EXPECT_EQ(window.messages, c.atOnce);
    WaitForActivityTimer();
    // After the timer has run, every different message has been shown once and in the order
    // reported; none is lost by the delay.
    QStringList all = c.reported;
    all.removeDuplicates();
    EXPECT_EQ(window.messages, all);
  }
  // A header stands in front of every message.
  WaitForActivityTimer();
  window.SetHeader(QStringLiteral("Saving: "));
  window.ReportActivity(QStringLiteral("board"));
  EXPECT_EQ(window.GetActivityMessage(), QStringLiteral("Saving: board"));
}

TEST(Activity, ProgressIsShownWhenTheWholePercentageChanges)
{
  using Steps = std::vector<std::pair<int, int>>;
  // At a total of 1000, the values 1 and 5 are both 0 percent, so 5 is dropped, and 10 is shown as
  // 1 percent. A negative total moves the last value on by its size: three reports of -5 lead from
  // 0 to 15, the last of them shown by the timer. The end, 0 of 0, is shown as well.
  const struct {
    const char* what;
    Steps reported;
    Steps atOnce;
    Steps all;
  } cases[] = {
    {"same percent", {{1000, 1}, {1000, 5}, {1000, 10}}, {{1000, 1}, {1000, 10}}, {{1000, 1}, {1000, 10}}},
    {"advancing", {{100, 0}, {-5, 0}, {-5, 0}, {-5, 0}}, {{100, 0}, {100, 5}, {100, 10}},
     {{100, 0}, {100, 5}, {100, 10}, {100, 15}}},
    {"wide", {{2147483647, 1073741824}, {2147483647, 1073741825}, {2147483647, 1095216660}},
     {{2147483647, 1073741824}, {2147483647, 1095216660}}, {{2147483647, 1073741824}, {2147483647, 1095216660}}},
    {"ended", {{100, 50}, {0, 0}}, {{100, 50}, {0, 0}}, {{100, 50}, {0, 0}}},
  };
  for (const auto& c : cases) {
    tWindow window;
    for (const auto& step : c.reported)
      window.ReportProgress(step.first, step.second);
    EXPECT_EQ(window.progress, c.atOnce) << c.what;
    WaitForActivityTimer();
    EXPECT_EQ(window.progress, c.all) << c.what;
  }
  // Fractions are cut off, so 5 of 1000 is 0. A total of 0 gives 0 instead of a division by zero,
  // and 150 of 100 is not limited to 100. The first row would overflow 32 bits if it were
  // multiplied by 100 as an int.
  const struct {
    int total;
    int current;
    int percent;
  } percents[] = {{2147483647, 1073741824, 50}, {1000, 5, 0}, {1000, 10, 1}, {0, 5, 0}, {100, 150, 150}};
  for (const auto& p : percents)
    EXPECT_EQ(cBaseWindow::ProgressPercent(p.total, p.current), p.percent) << p.total << " " << p.current;
}

TEST(Activity, TipsGiveWayToTheMessageBeforeThem)
{
  tWindow window;
  window.ReportActivity(QStringLiteral("Ready"));
  window.ShowTip(QStringLiteral("Drag to move"));
  EXPECT_EQ(window.messages.last(), QStringLiteral("Drag to move"));
  // A tip reaches the display but does not replace the stored message, which is why RemoveTip can
  // show "Ready" again.
  EXPECT_EQ(window.GetActivityMessage(), QStringLiteral("Ready"));
  window.RemoveTip();
  EXPECT_EQ(window.messages, (QStringList{"Ready", "Drag to move", "Ready"}));
}

TEST(Activity, ReportsGoToTheInnermostScopeAndTheConsoleWithout)
{
  tWindow outer;
  tWindow inner;
  {
    // The scopes nest: leaving the inner one makes the outer window current again, and leaving
    // both means there is no current window.
    ActivityWindowScope first(&outer);
    {
      ActivityWindowScope second(&inner);
      EXPECT_EQ(GetCurrentMainWindow(), &inner);
      EXPECT_TRUE(ShowActivityText(QStringLiteral("inner"), false));
      // The colon and the blank are added by the call; a null text removes the header, as seen
      // with the outer window below.
      SetActivityHeader(QStringLiteral("Plot"));
      EXPECT_EQ(inner.GetActivityHeader(), QStringLiteral("Plot: "));
      ReportActivityProgress(10, 5);
      EXPECT_EQ(inner.progress, (std::vector<std::pair<int, int>>{{10, 5}}));
    }
    EXPECT_EQ(GetCurrentMainWindow(), &outer);
    ShowActivityText(QStringLiteral("outer"), false);
    SetActivityHeader(QString());
    EXPECT_TRUE(outer.GetActivityHeader().isEmpty());
  }
  EXPECT_EQ(GetCurrentMainWindow(), nullptr);
  EXPECT_EQ(inner.messages, QStringList{"inner"});
  EXPECT_EQ(outer.messages, QStringList{"outer"});
  EXPECT_FALSE(UserCanCancelActivity());

  // The console bar: header, ": ", the filled part and the rest, only when it changes.
  ShowActivityText(QStringLiteral("Reading"), true);
  std::FILE* start = std::tmpfile();
  WriteConsoleProgress(1, 1, start);  // whatever was drawn before, the bar is full now
  std::fclose(start);
  // Builds the expected line: a carriage return, the header, 30 cells of bar, and blanks up to 76
  // characters, counting the carriage return.
  const auto bar = [](int filled) {
    return (QStringLiteral("\rReading: ") + QString(filled, QLatin1Char('=')) + QString(30 - filled, QLatin1Char('-')))
        .leftJustified(76)
        .toLatin1();
  };
  // Each row depends on the bar left by the one before it. 5 of 10 fills 15 cells; the repeat
  // prints nothing, nor does the large pair, which is also one half. 25 of 10 is held at 30 cells,
  // a negative value at 0, and a total of 0 draws an empty bar.
  const struct {
    int total;
    int current;
    QByteArray printed;
  } cases[] = {{10, 5, bar(15)}, {10, 5, ""}, {2147483647, 1073741824, ""}, {10, 25, bar(30)},
               {100, -50, bar(0)}, {2147483647, 2147483647, bar(30)}, {0, 7, bar(0)}};
  for (const auto& c : cases) {
    std::FILE* file = std::tmpfile();
    WriteConsoleProgress(c.total, c.current, file);
    std::fflush(file);
    // After the writing, the file position is the number of bytes printed, so it has to be read
    // before the rewind. It is 0 when the bar did not change, and the result is then an empty
    // array.
    QByteArray written(int(std::ftell(file)), '\0');
    std::rewind(file);
    written.resize(int(std::fread(written.data(), 1, size_t(written.size()), file)));
    std::fclose(file);
    EXPECT_EQ(written, c.printed) << c.total << " " << c.current;
  }
}

// ---- Docks ----

namespace basewindow_test {
// A dock with a state of its own.
class tStateDock : public DockWidget {
public:
  using DockWidget::DockWidget;
  // Hands over a short key; for a dock named "Jobs" in a CAM window it is stored as
  // Window.Cam.Dock.Jobs.Zoom.
  void SaveState(cStateSetter setter) override { setter(QStringLiteral("Zoom"), QStringLiteral("3")); }
};
} // namespace basewindow_test

TEST(Docks, TabbedDocksHideTheirBarUntilTheyStandAlone)
{
  tWindow window;
  window.setCentralWidget(new QTextEdit);
  auto* sheets = new DockWidget(QStringLiteral("Sheets"), &window);
  auto* filter = new DockWidget(QStringLiteral("Selection Filter"), &window);
  sheets->setWidget(new QLabel(QStringLiteral("sheets")));
  filter->setWidget(new QLabel(QStringLiteral("filter")));
  window.addDockWidget(Qt::LeftDockWidgetArea, sheets);
  window.addDockWidget(Qt::LeftDockWidgetArea, filter);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(sheets->titleBarWidget(), sheets->GetTitleWidget()) << "alone: the own bar";
  EXPECT_EQ(sheets->GetTitleWidget()->GetBar()->objectName(), QStringLiteral("ShowTitleDockWidget"));
  EXPECT_EQ(sheets->GetTitleWidget()->GetCloseButton()->objectName(), QStringLiteral("DockWidgetTitleBtn"));
  EXPECT_EQ(sheets->objectName(), QStringLiteral("Sheets"));

  window.tabifyDockWidget(sheets, filter);
  QApplication::processEvents();
  for (DockWidget* dock : {sheets, filter}) {
    // Makes the dock look at its state now, so the test does not depend on when it would notice
    // the tabs by itself.
    dock->CheckTabbed();
    EXPECT_TRUE(dock->IsTabbed()) << dock->objectName().toStdString();
    EXPECT_EQ(dock->titleBarWidget(), dock->GetTitleWidget()->GetEmptyBar()) << dock->objectName().toStdString();
  }
  // Floating brings the bar back; the pop-out button floats and docks again.
  const struct {
    const char* what;
    bool floating;
  } steps[] = {{"popped out", true}, {"docked again", false}};
  for (const auto& step : steps) {
    // The same button works both ways: the first click floats the dock, the second puts it back
    // into the window.
    filter->GetTitleWidget()->GetPopoutButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(filter->isFloating(), step.floating) << step.what;
    if (step.floating) {
      EXPECT_FALSE(filter->IsTabbed()) << step.what;
      EXPECT_EQ(filter->titleBarWidget(), filter->GetTitleWidget()) << step.what;
    }
  }
}

TEST(Docks, CloseButtonMarksTheDockClosedUntilItIsShownAgain)
{
  tWindow window;
  auto* dock = new DockWidget(QStringLiteral("Inspector"), &window);
  window.addDockWidget(Qt::RightDockWidgetArea, dock);
  window.show();
  QApplication::processEvents();
  dock->GetTitleWidget()->GetCloseButton()->click();
  // Being closed is kept apart from being hidden: the close button sets the mark, and show() takes
  // it back.
  EXPECT_TRUE(dock->IsClosed());
  EXPECT_FALSE(dock->isVisible());
  dock->show();
  EXPECT_FALSE(dock->IsClosed());
  EXPECT_TRUE(dock->isVisible());
  // A dock without title has no bar of its own.
  DockWidget bare(&window);
  EXPECT_EQ(bare.GetTitleWidget(), nullptr);
  EXPECT_TRUE(bare.objectName().isEmpty());
}

// ---- Layout ----

TEST(Layout, TheLastClosedWindowOfAKindLeavesItsLayoutForTheNext)
{
  // The exact list of keys is compared below, so nothing of an earlier run may remain.
  KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Cam."));
  {
    tWindow first(wkCam);
    first.resize(500, 400);
    auto* dock = new tStateDock(QStringLiteral("Jobs"), &first);
    first.addDockWidget(Qt::LeftDockWidgetArea, dock);
    new tStateDock(QString(), &first);  // unnamed: saves nothing
    tWindow second(wkCam);
    second.resize(700, 300);
    // Both windows write the same keys, so the second call replaces Layout and Position. The dock
    // key written by the first stays, because the second window has no dock to overwrite it.
    first.SaveLayout();
    second.SaveLayout();
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Window.Cam.Layout")), QString::fromLatin1(second.saveState(0).toBase64()));
  }
  EXPECT_EQ(KelvoRc.GetList(QStringLiteral("Window.Cam.")),
            (QStringList{"Dock.Jobs.Zoom", "Layout", "Position"}));
  tWindow next(wkCam);
  next.RestoreLayout();
  // 700 by 300 is the size of the second window, the last one saved, and not the 500 by 400 of the
  // first.
  EXPECT_EQ(next.size(), QSize(700, 300));
  // Keys reach the parser upper-cased; the docks' own are accepted and ignored.
  EXPECT_EQ(next.parsed, (QStringList{"DOCK.JOBS.ZOOM", "LAYOUT", "POSITION"}));
  EXPECT_FALSE(next.IsRestoring()) << "a normally built window is not left restoring";
  next.show();
  QApplication::processEvents();
  int x, y, width, height;
  bool maximised;
  next.GetNormalGeometry(x, y, width, height, maximised);
  EXPECT_EQ(QSize(width, height), QSize(700, 300));

  // Without saved keys a window keeps its built size.
  KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Ulp."));
  // 1200 by 800 is the size a window is built with. Other tests here use it too, as the sign that
  // nothing was restored.
  tWindow fresh(wkUlp);
  fresh.RestoreLayout();
  EXPECT_EQ(fresh.size(), QSize(1200, 800));
  EXPECT_TRUE(fresh.parsed.isEmpty());
  KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Cam."));
}

TEST(Layout, AMaximisedWindowKeepsItsNormalPosition)
{
  tWindow window;
  window.show();
  window.move(100, 120);
  QApplication::processEvents();
  window.showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(window.isMaximized());
  // If the maximised window stood at the same point, the comparison below could not tell the
  // normal position from the current one.
  ASSERT_NE(window.pos(), QPoint(100, 120)) << "maximising moves the window";
  int x, y, width, height;
  bool maximised;
  window.GetNormalGeometry(x, y, width, height, maximised);
  EXPECT_EQ(QPoint(x, y), QPoint(100, 120));
  EXPECT_EQ(QSize(width, height), QSize(1200, 800));
  EXPECT_TRUE(maximised);
}

TEST(Layout, AWindowOnScreenKeepsItsPlaceAndARestoredOneShowsAsLeft)
{
  tWindow saved;
  saved.resize(640, 480);
  const QString position = QString::fromLatin1(saved.saveGeometry().toBase64());
  // Gives the test access to the flag that a saved maximised state leaves for ShowRestored.
  struct tRestoredWindow : tWindow {
    void AskMaximised() { maximisePending = true; }
  };
  // A window already on screen ignores the stored size and stays at 1200 by 800. The maximised one
  // takes the size first and keeps it as its normal size.
  const struct {
    bool shown;
    bool maximised;
    QSize size;
  } cases[] = {{false, false, QSize(640, 480)}, {true, false, QSize(1200, 800)}, {false, true, QSize(640, 480)}};
  for (const auto& c : cases) {
    tRestoredWindow window;
    if (c.shown)
      window.show();
    if (c.maximised)
      window.AskMaximised();
    EXPECT_TRUE(window.ParseParameter(QStringLiteral("POSITION"), position, QString()));
    EXPECT_EQ(window.size(), c.size) << c.shown << c.maximised;
    EXPECT_TRUE(window.IsRestoring());
    window.ShowRestored();
    EXPECT_FALSE(window.IsRestoring());
    EXPECT_TRUE(window.isVisible());
    // Both state flags are set in the maximised case: the window is minimised, and the maximised
    // flag waits for it to be opened.
    EXPECT_EQ(window.isMinimized(), c.maximised) << "a maximised window comes up minimised first";
    EXPECT_EQ(bool(window.windowState() & Qt::WindowMaximized), c.maximised);
  }
}

// A start of the program: the window of the kind is built, takes its saved place and
// is shown; a window put back at a wrong place would drift further at every start.
void ShowAsAtStart(tWindow& window)
{
  // The place has to be restored before the window is shown, because a window on screen ignores a
  // stored position.
  window.RestoreLayout();
  window.ShowRestored();
  QApplication::processEvents();
}

// A stored position: the Base64 of QWidget::saveGeometry in the form its major version
// wrote, with the frame the window manager told or guessed.
QString SavedGeometryBytes(quint16 major, const QRect& frame, const QRect& client, bool maximised)
{
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  // Fixes the encoding of the rectangles and numbers, so the bytes do not vary with the Qt version
  // the test is built with.
  stream.setVersion(QDataStream::Qt_4_0);
  // The fields have no names, so their order is the format. The frame comes before the client
  // area, followed by the screen number and the flags for maximised and full screen. Version 2
  // adds the screen width, and version 3 the client area once more.
  stream << quint32(0x1D9D0CB) << major << quint16(0) << frame << client << qint32(0) << quint8(maximised ? 1 : 0)
         << quint8(0);
  if (major > 1)
    stream << qint32(QGuiApplication::primaryScreen()->geometry().width());
  if (major > 2)
    stream << client;
  return QString::fromLatin1(bytes.toBase64());
}

// A window close to the top of the screen's free area, where a window without a
// frame (no window manager) or with a thin title bar sits, came back pushed down to
// 20 pixels below it.
TEST(Layout, AWindowComesBackWhereItWasAtEveryStart)
{
  const QString key = QStringLiteral("Window.Brd.Position");
  // The rectangles below are given relative to the free area of the screen, so a panel at its top
  // or left does not change what "at the top" means.
  const QPoint origin = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
  const struct {
    const char* what;
    QRect geometry;
    bool shown;
    bool maximised;
  } cases[] = {
      {"shown", QRect(60, 80, 500, 350), true, false},
      {"at the top of the screen", QRect(40, 8, 500, 350), true, false},
      // Closed before its frame was known: the frame is the client area then.
      {"saved before it was shown", QRect(30, 4, 420, 300), false, false},
      {"maximised", QRect(70, 90, 400, 300), true, true},
      {"maximised from the top of the screen", QRect(70, 6, 400, 300), true, true},
  };
  for (const auto& item : cases) {
    auto c = item;
    c.geometry.translate(origin);
    SCOPED_TRACE(c.what);
    KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Brd."));
    {
      tWindow first;
      first.setGeometry(c.geometry);
      if (c.shown)
        first.show();
      if (c.maximised)
        first.showMaximized();
      QApplication::processEvents();
      ASSERT_EQ(first.isMaximized(), c.maximised);
      first.SaveLayout();
      first.close();
    }
    // Each start saves what it was given, so an error of a few pixels would add up over the three
    // rounds and not merely show once.
    for (int start = 1; start <= 3; ++start) {
      SCOPED_TRACE(start);
      tWindow next;
      ShowAsAtStart(next);
      EXPECT_EQ(next.isMaximized(), c.maximised);
      // For a maximised window this is the place it would return to. It is compared before
      // showNormal and the real geometry after it, since either could be wrong alone.
      EXPECT_EQ(next.normalGeometry(), c.geometry);
      if (c.maximised) {
        next.showNormal();
        QApplication::processEvents();
      }
      EXPECT_EQ(next.geometry(), c.geometry) << KelvoRc.GetString(key).toStdString();
      // Puts the window back to the state it was started in, so the next round again restores a
      // maximised one.
      if (c.maximised)
        next.showMaximized();
      QApplication::processEvents();
      next.SaveLayout();
      next.close();
    }
  }
  KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Brd."));
}

// Every version of saveGeometry's form gives the client area it held, whatever frame it
// guessed.
TEST(Layout, AStoredPositionGivesTheClientAreaItHeld)
{
  const QPoint origin = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
  const QRect client = QRect(50, 70, 450, 320).translated(origin);
  const QRect atTop = QRect(50, 10, 450, 320).translated(origin);
  // A frame as the window manager reports it: borders and a title bar.
  const QRect framed = client.adjusted(-4, -24, 4, 4);
  QString shownForm;
  {
    // One case uses the bytes that the Qt in use writes itself, so the hand-made ones are not the
    // sole measure.
    tWindow shown;
    shown.setGeometry(client);
    shown.show();
    QApplication::processEvents();
    shownForm = QString::fromLatin1(shown.saveGeometry().toBase64());
  }
  const struct {
    const char* what;
    QString value;
    QRect client;
    bool maximised;
  } cases[] = {
      {"saved by a shown window", shownForm, client, false},
      {"version 3, frame not yet told", SavedGeometryBytes(3, client, client, false), client, false},
      {"version 3, framed", SavedGeometryBytes(3, framed, client, false), client, false},
      {"version 3, at the top of the screen", SavedGeometryBytes(3, atTop, atTop, false), atTop, false},
      {"version 2", SavedGeometryBytes(2, client, client, false), client, false},
      {"version 1", SavedGeometryBytes(1, framed, client, false), client, false},
      {"maximised", SavedGeometryBytes(3, client, client, true), client, true},
      {"maximised from the top of the screen", SavedGeometryBytes(3, atTop, atTop, true), atTop, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Sch."));
    // Position is the one key stored, so no saved dock layout has a part in the result.
    KelvoRc.Set(QStringLiteral("Window.Sch.Position"), c.value);
    tWindow window(wkSchematic);
    ShowAsAtStart(window);
    EXPECT_EQ(window.isMaximized(), c.maximised);
    EXPECT_EQ(window.normalGeometry(), c.client);
    if (c.maximised) {
      window.showNormal();
      QApplication::processEvents();
    }
    EXPECT_EQ(window.geometry(), c.client);
    window.close();
  }
  // Data of no known form leaves the window as it was built.
  for (const char* value : {"", "AAAA", "10 20 abc 30", "10 20 0 0", "1 2 3 4 sideways"}) {
    SCOPED_TRACE(value);
    KelvoRc.Set(QStringLiteral("Window.Sch.Position"), QLatin1String(value));
    tWindow window(wkSchematic);
    // The window is not shown here; its size right after restoring already tells whether the text
    // was taken for a position.
    window.RestoreLayout();
    EXPECT_EQ(window.size(), QSize(1200, 800));
  }
  KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Sch."));
}

TEST(Layout, AWindowStoredOffEveryScreenComesBackOnThePrimaryScreen)
{
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Starts 2000 pixels beyond the right edge and 1500 below the bottom, so no part of it touches
  // the free area.
  const QRect away(area.right() + 2000, area.bottom() + 1500, 400, 300);
  const struct {
    const char* what;
    QString value;
    QSize size;
  } cases[] = {
      {"beside and below", SavedGeometryBytes(3, away, away, false), QSize(400, 300)},
      {"above the screen", SavedGeometryBytes(3, QRect(100, area.top() - 400, 400, 300),
                                              QRect(100, area.top() - 400, 400, 300), false), QSize(400, 300)},
      {"in the second form", SavedGeometryBytes(2, away, away, false), QSize(400, 300)},
      {"larger than the screen",
       SavedGeometryBytes(3, QRect(-9000, -9000, area.width() + 300, area.height() + 200),
                          QRect(-9000, -9000, area.width() + 300, area.height() + 200), false),
       area.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KelvoRc.Set(QStringLiteral("Window.Lbr.Position"), c.value);
    tWindow window(wkLibrary);
    ShowAsAtStart(window);
    // A window that fits keeps its size and is just moved. One 300 wider and 200 higher than the
    // free area is cut down to that area.
    EXPECT_EQ(window.size(), c.size);
    EXPECT_TRUE(area.contains(window.geometry().topLeft()))
        << window.geometry().x() << ' ' << window.geometry().y();
    window.close();
  }
  // A window partly on the screen keeps its place.
  const QRect partly(area.right() - 100, area.top() + 50, 400, 300);
  KelvoRc.Set(QStringLiteral("Window.Lbr.Position"), SavedGeometryBytes(3, partly, partly, false));
  tWindow window(wkLibrary);
  ShowAsAtStart(window);
  EXPECT_EQ(window.geometry(), partly);
  KelvoRc.RemoveWithPrefix(QStringLiteral("Window.Lbr."));
}

// ---- A look at it ----

TEST(Screenshot, WindowWithTabbedAndFloatingDocksAndItsWindowMenu)
{
  auto windows = MakeWindows(2);
  tWindow& window = *windows[1];
  window.InsertMenu(QStringLiteral("&File"));
  window.InsertMenu(QStringLiteral("&Edit"));
  window.setCentralWidget(new QTextEdit(QStringLiteral("drawing")));
  auto* sheets = new DockWidget(QStringLiteral("Sheets"), &window);
  auto* filter = new DockWidget(QStringLiteral("Selection Filter"), &window);
  auto* inspector = new DockWidget(QStringLiteral("Inspector"), &window);
  for (DockWidget* dock : {sheets, filter, inspector}) {
    dock->setWidget(new QLabel(dock->objectName()));
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
  }
  window.tabifyDockWidget(sheets, filter);
  window.resize(900, 600);
  // The floating dock is placed in screen coordinates, so the window is put at the corner to bring
  // the dock at 620, 320 over its lower right part.
  window.move(0, 0);
  window.show();
  QApplication::processEvents();
  inspector->setFloating(true);
  inspector->setGeometry(620, 320, 240, 160);
  sheets->CheckTabbed();
  filter->CheckTabbed();
  QMenu* menu = window.GetWindowMenu();
  // Entry 2 of the menu bar is Window, after File and Edit. popup() returns at once, unlike
  // exec(), so the test can go on while the menu is open.
  menu->popup(window.mapToGlobal(window.menuBar()->actionGeometry(window.menuBar()->actions()[2]).bottomLeft()));
  QApplication::processEvents();
  ASSERT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(sheets->titleBarWidget(), sheets->GetTitleWidget()->GetEmptyBar());
  EXPECT_EQ(inspector->titleBarWidget(), inspector->GetTitleWidget());

  // The popups are windows of their own: put them onto the picture of the window.
  QPixmap picture(window.frameGeometry().size().expandedTo(QSize(900, 600)));
  picture.fill(Qt::darkGray);
  {
    // The block ends the painter before the pixmap is used further. The window is drawn first and
    // the dock and menu over it, each moved by the window's own position to turn screen
    // coordinates into picture coordinates.
    QPainter painter(&picture);
    for (QWidget* part : std::initializer_list<QWidget*>{&window, inspector, menu})
      painter.drawPixmap(part->geometry().topLeft() - window.geometry().topLeft(), part->grab());
  }
  QLabel shot;
  shot.setPixmap(picture);
  shot.resize(picture.size());
  SaveScreenshot(&shot, QStringLiteral("basewindow_docks_window_menu"));
  menu->hide();
}
