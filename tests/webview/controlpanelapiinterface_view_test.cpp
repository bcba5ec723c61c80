// The control panel's page object where the web engine runs: a confirmed sign-out (it
// clears the web engine's named profiles), and going online while the sign-in window is
// open, which only brings that window to the front.
#include "analytics_recorder.h"
#include "message_answers.h"
#include "scoped_setting.h"
#include "signed_in_user.h"
#include "signin_service_fake.h"
#include "wait_until.h"

#include "UI/ControlPanel/controlpanelapiinterface.h"
#include "kelvorc.h"
#include "webapi/loginwindow.h"
#include "messages.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QMenuBar>
#include <QPointer>

#include <gtest/gtest.h>

namespace ControlPanelApiViewTest {

// Takes the pending hits, so a later call sees only newer clicks. A hit ending in
// "&el=sign-out&x=1" gives "sign-out".
QStringList ControlPanelClicks()
{
  QStringList labels;
  for (const QString& hit : AnalyticsRecorder().TakePendingHits())
    if (hit.contains(QLatin1String("ec=controlpanel&ea=click")))
      labels << hit.section(QLatin1String("&el="), 1).section(QLatin1Char('&'), 0, 0);
  return labels;
}

void CloseSignInWindow()
{
  // Asked first because Instance() can bring a window into being, as the test below uses it.
  if (!cLoginWindow::Exists())
    return;
  QPointer<cLoginWindow> window = cLoginWindow::Instance();
  window->close();
  // The pointer turns null only when the window object is destroyed, which may need further events
  // after close(). Waiting for it keeps the window out of later tests.
  ProcessEventsUntil([&window] { return window.isNull(); }, 5000);
}

TEST(PageApiView, AConfirmedSignOutForgetsTheUser)
{
  tSignInServiceFake service;
  cScopedSetting offline("Option.Offline", "0");
  AnalyticsRecorder().SetEnabled(true);
  AnalyticsRecorder().TakePendingHits();
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("ada@example.com"));
  SetTestConnectionState(cWebAPI::StateConnected);
  cMessageAnswers answers;
  // Queued before SignOut(), which asks its question and returns the outcome within the same call.
  answers.Answer(mbYes);
  cControlPanelAPIInterface api;
  EXPECT_TRUE(api.SignOut());
  EXPECT_EQ(answers.Texts(), QStringList{"Do you really want to sign out?"});
  EXPECT_FALSE(cUserSession::Instance().IsSignedIn());
  EXPECT_EQ(ControlPanelClicks(), QStringList{"sign-out"});
  // The connection state belongs to the shared cWebAPI object, so it is put back for the tests
  // that follow.
  SetTestConnectionState(cWebAPI::StateUnknown);
  AnalyticsRecorder().SetEnabled(false);
}

TEST(PageApiView, GoingOnlineWithTheSignInWindowOpenOnlyShowsIt)
{
  tSignInServiceFake service;
  // Consent given while online, then offline.
  AnalyticsRecorder().SetEnabled(true);
  AnalyticsRecorder().TakePendingHits();
  cScopedSetting offline("Option.Offline", "1");
  // The window exists from here on but is still hidden; that alone counts as an open sign-in.
  QPointer<cLoginWindow> window = cLoginWindow::Instance();
  ASSERT_FALSE(window->isVisible());
  cControlPanelAPIInterface api;
  int changes = 0;
  QObject::connect(&cWebAPI::Instance(), &cWebAPI::ConnectionChanged, &api, [&changes] { ++changes; });
  ASSERT_TRUE(cLoginWindow::Exists());
  ASSERT_EQ(KelvoRc.GetString(QStringLiteral("Option.Offline")), QStringLiteral("1"));
  // setProperty() returns true only for a declared property, so this guards the name. The option
  // still reads "1" afterwards: going online waits for the sign-in.
  ASSERT_TRUE(api.setProperty("Online", true));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Offline")), QStringLiteral("1"));
  EXPECT_TRUE(ProcessEventsUntil([&] { return window && window->isVisible(); }));
  // Gives a late ConnectionChanged time to arrive before the count is checked.
  RunPast(200);
  EXPECT_EQ(changes, 0) << "no determination of the connection";
  EXPECT_TRUE(ControlPanelClicks().isEmpty());

  // A sign-in asked for by a page shows the window without its menus.
  api.SignIn();
  // The same window is used again and not replaced, since the pointer taken at the start is still
  // set.
  ASSERT_TRUE(window);
  EXPECT_TRUE(ProcessEventsUntil([&] { return window->findChildren<QMenuBar*>().isEmpty(); }));
  CloseSignInWindow();
  AnalyticsRecorder().SetEnabled(false);
}

} // namespace ControlPanelApiViewTest
