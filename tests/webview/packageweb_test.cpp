// The package generator's page in the program's web view: a page of our own, served
// by the stand-in library service, talks to the bridge through the web channel as the
// service's page does.
#include "page_script.h"
#include "signed_in_user.h"
#include "library/packageweb.h"

#include "dialog_driver.h"
#include "kelvorc.h"
#include "library_service_fake.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "url_catcher.h"
#include "webapi/libraryservice.h"
#include "webapi/webapi.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QString>
#include <QTextEdit>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

const char* const PagePath = "/package-generator/v1/index.html";

QByteArray ReadFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stand-in service with the package generator's page, signed in with a session.
struct tGeneratorService {
  tGeneratorService()
  {
    service.SetPage(QLatin1String(PagePath),
                    ReadFile(QStringLiteral(KELVO_TEST_DATA_DIR "/webview/data/package_generator.html")));
    // The web channel's own script, as the service's page brings it along.
    service.SetPage(QStringLiteral("/package-generator/v1/qwebchannel.js"),
                    ReadFile(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
    SetTestSessionToken(QStringLiteral("token-of-ada"));
  }
  ~tGeneratorService() { SetTestSessionToken(QString()); }

  tLibraryServiceFake service;
};

// The page has loaded and its channel is open.
bool WaitForPage(QWebEngineView* view)
{
  return ProcessEventsUntil([view] { return view->title() == QLatin1String("ready"); }, 20000);
}

} // namespace

TEST(PackageWebPage, ThePageSavesThroughTheBridgeWithTheSessionCookie)
{
  tGeneratorService generator;
  ASSERT_FALSE(ReadFile(QStringLiteral(":/qtwebchannel/qwebchannel.js")).isEmpty());
  cScopedSetting descriptions("Option.ProvidePackageVersionDescriptions", "1");
  const QUrl address(GetPackageGeneratorAssetUrl(QStringLiteral("123"), 3, false, -1));
  cMenuPackageWebWithDescription dialog(nullptr, QStringLiteral("Editing package P"), address);
  QWebEngineView* view = dialog.GetWebWidget()->GetView();
  ASSERT_NE(view, nullptr);
  dialog.show();
  ASSERT_TRUE(WaitForPage(view)) << view->title().toStdString();

  // The page's request carried the service's session cookie, and the engine's own
  // user agent rather than the program's.
  QByteArray headers;
  for (const auto& request : generator.service.Recorded())
    if (request.path.startsWith(QLatin1String(PagePath)))
      headers = request.headers;
  EXPECT_TRUE(headers.contains("ondrelix_session=token-of-ada")) << headers.constData();
  EXPECT_TRUE(headers.contains("Chrome/")) << headers.constData();

  QPushButton* ok = dialog.GetOkButton();
  EXPECT_FALSE(ok->isEnabled());
  RunPageScript(view, QStringLiteral("adder.EnableSave(true)"));
  ASSERT_TRUE(ProcessEventsUntil([ok] { return ok->isEnabled(); }));
  // The page has painted once its text is there and a frame or two have passed.
  QTest::qWait(300);
  const QImage shot = SaveWindowScreenshot(&dialog, QStringLiteral("packageweb_editing_dialog"));
  EXPECT_GT(CountInk(shot), 1000) << "the page is drawn";

  // A link of the page goes to the browser, resolved against the page.
  {
    tUrlCatcher browser;
    RunPageScript(view, QStringLiteral("adder.OpenUrlInBrowser({url: 'help/guide.html'})"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !browser.opened.isEmpty(); }));
    EXPECT_EQ(browser.opened[0], QUrl(generator.service.Url() + QStringLiteral("/package-generator/v1/help/guide.html")));
  }

  // OK asks for the description, the page saves with it and reports the asset, which
  // closes the dialog.
  cModalDriver driver;
  driver.Queue([](QWidget* ask) {
    ask->findChild<QTextEdit*>()->setPlainText(QStringLiteral("First cut"));
    static_cast<cDialog*>(ask)->GetOkButton()->click();
  });
  ok->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.isVisible(); }));
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  EXPECT_EQ(dialog.GetSelectedAsset(), QStringLiteral("urn:velm.kelvo:package:123/2"));
  EXPECT_EQ(RunPageScript(view, QStringLiteral("window.descriptions.join('|')")).toString(), QStringLiteral("First cut"));
}

TEST(PackageWebPage, ASignInWhileThePageIsOpenReachesItsCookie)
{
  tGeneratorService generator;
  cOndrelixWidget widget(QUrl(GetPackageGeneratorAssetUrl(QStringLiteral("7"), 2, false, -1)), nullptr);
  QWebEngineView* view = widget.GetView();
  ASSERT_NE(view, nullptr);
  widget.resize(600, 400);
  widget.show();
  ASSERT_TRUE(WaitForPage(view));
  SetTestSessionToken(QStringLiteral("token-after-sign-in"));
  RunPageScript(view, QStringLiteral("document.title = 'reloading'"));
  view->reload();
  ASSERT_TRUE(WaitForPage(view));
  QByteArray headers;
  for (const auto& request : generator.service.Recorded())
    if (request.path.startsWith(QLatin1String(PagePath)))
      headers = request.headers;
  EXPECT_TRUE(headers.contains("ondrelix_session=token-after-sign-in")) << headers.constData();
}
