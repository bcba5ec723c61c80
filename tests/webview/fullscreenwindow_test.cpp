// The full-screen window of web pages, on a real (virtual) display: the web engine does
// not run on the offscreen platform.
#include "dialogs/widgets/fullscreenwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>
#include <memory>

namespace {

// Waits, processing events, until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000)
{
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before the time, so one that already holds succeeds without waiting,
  // and one that becomes true during the last pause still counts.
  while (!condition()) {
    if (timer.elapsed() > milliseconds)
      return false;
    QTest::qWait(20);
  }
  return true;
}

// A web view in a window of its own that answers its page's full-screen requests the
// way the program's views do: it accepts them, opens a full-screen window when asked to
// enter and closes the one it holds when asked to leave.
struct tPageWindow {
  QWidget top;
  // Owned by top as its child. A test may delete it earlier, since a destroyed widget takes itself
  // off its parent's list.
  QWebEngineView* view = new QWebEngineView(&top);
  QPointer<FullScreenWindow> fullScreen;
  int callbacks = 0;
  int enterRequests = 0;
  int leaveRequests = 0;

  tPageWindow()
  {
    // The position and size are compared after full screen, when the window has to be back where
    // it was.
    top.setGeometry(100, 120, 400, 300);
    view->setGeometry(0, 0, 400, 300);
    view->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // Connected to the page and not to the view, because the page moves into the full-screen
    // window's view and its request to leave has to arrive here too. The handler keeps the address
    // of this object, which must therefore stay in place.
    QObject::connect(view->page(), &QWebEnginePage::fullScreenRequested, [this](QWebEngineFullScreenRequest request) {
      request.accept();
      if (request.toggleOn()) {
        ++enterRequests;
        if (!fullScreen) {
          fullScreen = new FullScreenWindow(view);
          fullScreen->SetOnClose([this] {
            ++callbacks;
            // Cleared by the callback, as the window may live on for a while after it. The request
            // to leave that follows then finds no window to close, and the next request to enter
            // opens a new one.
            fullScreen = nullptr;
          });
        }
      } else {
        ++leaveRequests;
        if (fullScreen)
          fullScreen->close();
      }
    });
    bool loaded = false;
    QObject::connect(view, &QWebEngineView::loadFinished, [&loaded](bool) { loaded = true; });
    // The button fills the whole 400 by 300 view, so a click at (200, 150) hits it.
    view->setHtml(QStringLiteral("<html><body style='margin:0'><button id='b' style='width:100%;height:300px' "
                                 "onclick='document.documentElement.requestFullscreen()'>full</button>"
                                 "</body></html>"));
    top.show();
    WaitFor([&loaded] { return loaded; });
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
  }
  // The page asks for full screen after a real click, as the engine wants a user gesture.
  bool EnterFullScreen()
  {
    // The web engine takes mouse input in an inner widget, reached as the focus proxy; a click
    // sent to the view itself would not get to the page.
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    return WaitFor([this] { return !fullScreen.isNull(); });
  }
};

} // namespace

struct FullScreenWindowTest : ::testing::Test {
  // The version is static and would carry over to the next test. The destructor also runs after a
  // failed assertion.
  ~FullScreenWindowTest() override { FullScreenWindow::SetProductVersionForTests(QString()); }
};

TEST(FullScreenVersions, SystemsFrom1013OnCloseAfterADelay)
{
  struct tCase {
    const char* version;
    bool delayed;
  };
  // The major number decides first: "11.2" is delayed although its minor number is below 13, and
  // "12" needs none. With 10 the minor number counts, so "10" and "10.12.6" are not delayed.
  // Further parts are ignored, and a text without numbers means no delay.
  for (const tCase& c : {tCase{"12", true}, tCase{"10", false}, tCase{"10.13", true}, tCase{"10.12.6", false},
                         tCase{"10.13.0.0", true}, tCase{"11.2", true}, tCase{"unknown", false}, tCase{"", false}}) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(FullScreenWindow::NeedsDelayedClose(QLatin1String(c.version)), c.delayed);
  }
}

TEST_F(FullScreenWindowTest, EscapeHandsThePageBackAndRestoresTheSourceWindow)
{
  // A version below 10.13 selects the branch that closes at once.
  FullScreenWindow::SetProductVersionForTests(QStringLiteral("10.12"));
  tPageWindow page;
  QWebEnginePage* shown = page.view->page();
  const QRect saved = page.top.geometry();
  ASSERT_TRUE(page.EnterFullScreen());
  EXPECT_EQ(page.enterRequests, 1) << "the page asked for full screen";
  // A pointer of the test's own, because the callback clears page.fullScreen before the window is
  // gone.
  QPointer<FullScreenWindow> window = page.fullScreen.data();
  EXPECT_TRUE(WaitFor([&] { return window->isFullScreen() && !page.top.isVisible(); }));
  // The page object itself is moved and not loaded again in a second view.
  EXPECT_EQ(window->findChild<QWebEngineView*>()->page(), shown);

  // Key events need an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([&] { return window.isNull(); })) << "the window deletes itself";
  EXPECT_EQ(page.callbacks, 1);
  EXPECT_EQ(page.view->page(), shown);
  EXPECT_TRUE(page.top.isVisible());
  EXPECT_EQ(page.top.geometry(), saved);
  EXPECT_TRUE(WaitFor([&] { return page.leaveRequests == 1; })) << "the page left full screen";
  // Checked again after the page's request to leave, which must not lead to a second close.
  EXPECT_EQ(page.callbacks, 1);
}

TEST_F(FullScreenWindowTest, DestroyingTheSourceViewClosesTheWindowWithoutTheCallback)
{
  FullScreenWindow::SetProductVersionForTests(QStringLiteral("10.12"));
  tPageWindow page;
  ASSERT_TRUE(page.EnterFullScreen());
  QPointer<FullScreenWindow> window = page.fullScreen.data();
  delete page.view;
  // Cleared by hand, as a plain pointer does not notice the deletion.
  page.view = nullptr;
  EXPECT_TRUE(WaitFor([&] { return window.isNull(); }));
  // With the source view gone there is nothing to hand the page back to, and the callback stays
  // silent.
  EXPECT_EQ(page.callbacks, 0);
}

TEST_F(FullScreenWindowTest, TheDelayedBranchIgnoresTheFirstCloseAndAcceptsASecondWithoutHandingBackAgain)
{
  // Selects the delayed branch: the first close gives the page back and leaves full screen, but
  // the window itself stays for a time.
  FullScreenWindow::SetProductVersionForTests(QStringLiteral("12"));
  tPageWindow page;
  QWebEnginePage* shown = page.view->page();
  ASSERT_TRUE(page.EnterFullScreen());
  QPointer<FullScreenWindow> window = page.fullScreen.data();
  // close() returns false when the window ignores its close event.
  EXPECT_FALSE(window->close()) << "the first close is refused";
  ASSERT_FALSE(window.isNull());
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_EQ(page.view->page(), shown) << "the page is back at once";
  EXPECT_EQ(page.callbacks, 1);
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(WaitFor([&] { return window.isNull(); }));
  // Still 1, because the page was already handed back by the first close.
  EXPECT_EQ(page.callbacks, 1);

  // Left alone, the window goes by itself after the delay.
  ASSERT_TRUE(page.EnterFullScreen());
  // Taken anew: the second entry made another window, which also shows that the view can go full
  // screen again.
  window = page.fullScreen.data();
  window->close();
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(WaitFor([&] { return window.isNull(); }, 5000));
  // One callback for each of the two windows; the delayed end of the second adds none.
  EXPECT_EQ(page.callbacks, 2);
}
