// The views the web engine object makes for the services' pages: their profile, their
// channel objects, their user agent and the new windows their pages ask for.
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include "dialog_driver.h"
#include "url_catcher.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

// Two tests drive CreateView on the engine that cWebAPI hands out. The first makes one view with
// neither profile nor object and one with both, and reads back what the page ended up with. The
// second runs a script that opens a window and checks that the address reaches the URL catcher
// while the view stays put. Both pass an empty, non-null cookie domain, which asks for no session
// cookie; a null one would mean the content API's host.
TEST(WebEngineViews, AViewGetsItsProfileChannelAndUserAgent)
{
  cWebAPIEngine& engine = *cWebAPI::Instance().GetEngine();
  // Declared ahead of the views so that it outlives them: a web channel does not own the objects
  // registered with it.
  QObject bridge;
  {
    // No profile: one of its own in memory; no object: no channel.
    std::unique_ptr<QWebEngineView> view(
      engine.CreateView(QUrl(QStringLiteral("about:blank")), nullptr, QString(), nullptr, QStringLiteral(""), QString()));
    ASSERT_NE(view, nullptr);
    QWebEngineProfile* profile = view->page()->profile();
    EXPECT_TRUE(profile->isOffTheRecord());
    EXPECT_NE(profile, QWebEngineProfile::defaultProfile());
    EXPECT_EQ(view->page()->webChannel(), nullptr);
    EXPECT_EQ(view->contextMenuPolicy(), Qt::PreventContextMenu);
    // The private profile goes after its page.
    QPointer<QWebEngineProfile> guarded(profile);
    // From here the raw profile pointer may dangle; only the guarded one, which turns null on
    // deletion, may be looked at. The deletion may need the event loop, hence the wait.
    view.reset();
    EXPECT_TRUE(ProcessEventsUntil([&guarded] { return guarded.isNull(); }));
  }
  {
    QWebEngineProfile* shared = engine.GetPackageEditorProfile();
    EXPECT_EQ(shared->storageName(), QStringLiteral("PackageEditor"));
    EXPECT_EQ(shared->persistentStoragePath(), GetWebCacheDirectory() + QStringLiteral("/PackageEditor"));
    EXPECT_EQ(engine.GetPackageEditorProfile(), shared) << "one profile for all its views";
    std::unique_ptr<QWebEngineView> view(engine.CreateView(QUrl(QStringLiteral("about:blank")), &bridge,
                                                           QStringLiteral("Bridge"), shared, QStringLiteral(""),
                                                           QStringLiteral("KelvoTest/1.0")));
    EXPECT_EQ(view->page()->profile(), shared);
    ASSERT_NE(view->page()->webChannel(), nullptr);
    EXPECT_EQ(view->page()->webChannel()->registeredObjects().value(QStringLiteral("Bridge")), &bridge);
    // The user agent belongs to the profile, not to the view, so the shared profile still carries
    // this one after the view is gone.
    EXPECT_EQ(shared->httpUserAgent(), QStringLiteral("KelvoTest/1.0"));
  }
}

TEST(WebEngineViews, ALinkThatWantsANewWindowGoesToTheBrowser)
{
  tUrlCatcher browser(QStringLiteral("https"));
  std::unique_ptr<QWebEngineView> view(cWebAPI::Instance().GetEngine()->CreateView(
    QUrl(QStringLiteral("about:blank")), nullptr, QString(), nullptr, QStringLiteral(""), QString()));
  view->resize(300, 200);
  view->show();
  bool loaded = false;
  // Connected before setHtml, which loads asynchronously, so the signal cannot be missed.
  QObject::connect(view.get(), &QWebEngineView::loadFinished, [&loaded](bool) { loaded = true; });
  view->setHtml(QStringLiteral("<html><body>page</body></html>"));
  ASSERT_TRUE(ProcessEventsUntil([&loaded] { return loaded; }, 20000));
  const QUrl page = view->url();
  // The script runs in the page's own process and this call returns at once, so the result has to
  // be waited for.
  view->page()->runJavaScript(QStringLiteral("window.open('https://example.org/terms', '_blank')"));
  ASSERT_TRUE(ProcessEventsUntil([&browser] { return !browser.opened.isEmpty(); }, 20000));
  EXPECT_EQ(browser.opened[0], QUrl(QStringLiteral("https://example.org/terms")));
  EXPECT_EQ(view->url(), page) << "the view itself stays";
}
