// The data-collection dialog against a fake content server on 127.0.0.1: offline,
// loading, changing and saving the three choices, the usage events of changed ones,
// failures that keep the dialog open, and a cancel while the answer is still out.
#include "analytics_recorder.h"
#include "webapi/usersession.h"
#include "signed_in_user.h"
#include "scoped_deployment.h"
#include "dialog_driver.h"
#include "kelvorc.h"
#include "local_http_server.h"
#include "screenshot.h"
#include "UI/Options/optionsdatacollection.h"
#include "webapi/googleanalytics.h"
#include "webapi/webapi.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

namespace {

const char* const Keys[] = {"System.Analytics.Communication", "System.Analytics.DesktopAnalyticsProgram",
                            "System.Analytics.GoogleAnalytics"};

class DataCollection : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (const char* key : Keys) {
      const QString name = QLatin1String(key);
      saved.append({name, KelvoRc.Contains(name), KelvoRc.GetString(name)});
      KelvoRc.Remove(name);
    }
    content.emplace(std::initializer_list<QPair<QString, QString>>{{QStringLiteral("contentApi"), server.Url(QStringLiteral("/api"))}});
    cWebAPI::Instance();
    SignInTestUser(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("ann@example.com"));
    SetTestUserId(QStringLiteral("u 1"));
    SetTestConnectionState(cWebAPI::StateConnected);
    AnalyticsRecorder().SetEnabled(true);
    AnalyticsRecorder().TakePendingHits();
  }
  void TearDown() override
  {
    for (const tSaved& entry : saved)
      if (entry.had)
        KelvoRc.Set(entry.key, entry.value);
      else
        KelvoRc.Remove(entry.key);
    cUserSession::Instance().SignOut();
    SetTestConnectionState(0);
    AnalyticsRecorder().TakePendingHits();
    AnalyticsRecorder().SetEnabled(false);
  }
  // The events of the dialog's category sent so far, as "action=label".
  static QStringList Events()
  {
    QStringList events;
    for (const QString& hit : AnalyticsRecorder().PendingHits())
      if (hit.startsWith(QLatin1String("t=event&ec=data-communication&"))) {
        const QStringList parts = hit.split(QLatin1Char('&'));
        events << parts.value(2).mid(3) + QLatin1Char('=') + QUrl::fromPercentEncoding(parts.value(3).mid(3).toLatin1()).left(40);
      }
    return events;
  }
  static void Click(QWidget* label)
  {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &press);
    QCoreApplication::sendEvent(label, &release);
  }
  static QString Key(const char* key) { return KelvoRc.GetString(QLatin1String(key)); }

  struct tSaved {
    QString key;
    bool had;
    QString value;
  };
  QList<tSaved> saved;
  // The profile is read and written at two addresses, the preferences at one.
  const QString profilePath = QStringLiteral("/api/actions/kilnorUserProxy/userprofile/v1/users/@me");
  const QString optInPath = QStringLiteral("/api/actions/kilnorUserProxy/identity/v1/users/@me/profile");
  const QString analyticsPath = QStringLiteral("/api/actions/preferences/kelvo");
  QByteArray optInRecord = R"({"optin": false})";
  QByteArray analyticsRecord = R"({"desktopAnalyticsProgram": false, "googleAnalytics": true, "communicationUpdated": true})";
  QByteArray loadStatus = "200 OK";
  QByteArray analyticsSaveStatus = "200 OK";
  bool silent = false;
  QList<QPointer<QTcpSocket>> waiting;
  QStringList waitingPaths;
  // Answers the requests held back as the server would have.
  void AnswerWaiting()
  {
    for (int i = 0; i < waiting.size(); ++i)
      if (waiting[i]) {
        waiting[i]->write(HttpReply("200 OK", "Content-Type: application/json\r\n",
                                    waitingPaths[i] == profilePath ? optInRecord : analyticsRecord));
        waiting[i]->disconnectFromHost();
      }
    waiting.clear();
    waitingPaths.clear();
    silent = false;
  }
  QMap<QString, QByteArray> posted;
  tHttpServer server{[this](const tHttpRequest& request) {
    if (silent) {
      waiting << request.socket;
      waitingPaths << request.path;
      return QByteArray();
    }
    if (request.method == "PUT") {
      posted[request.path] = request.body;
      const QByteArray status = request.path == analyticsPath ? analyticsSaveStatus : QByteArray("200 OK");
      return HttpReply(status, "Content-Type: application/json\r\n", "{}");
    }
    if (request.path == profilePath)
      return HttpReply(loadStatus, "Content-Type: application/json\r\n", optInRecord);
    if (request.path == analyticsPath)
      return HttpReply(loadStatus, "Content-Type: application/json\r\n", analyticsRecord);
    return HttpReply("404 Not Found", QByteArray(), QByteArray());
  }};
  std::optional<cScopedDeployment> content;
};

TEST_F(DataCollection, SignedOutShowsTheOfflineTextAndOnlyCancel)
{
  SetTestConnectionState(2);
  OptionsDataCollection dialog(nullptr);
  EXPECT_TRUE(dialog.GetStatusLabel()->text().contains(QStringLiteral("Kelvo is offline")));
  EXPECT_TRUE(dialog.GetStatusLabel()->text().contains(QStringLiteral("Please log in and try again.")));
  EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
  EXPECT_FALSE(dialog.GetDesktopAnalyticsBox()->isEnabled());
  ProcessEventsUntil([] { return false; }, 200);
  EXPECT_EQ(server.Requests(), 0);
  EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
}

TEST_F(DataCollection, LoadChangeOneChoiceAndOkSendsOneEventAndSavesAllThree)
{
  silent = true;
  cModalDriver driver;
  bool titleIgnoredWhileLoading = false;
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<OptionsDataCollection*>(widget);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(ProcessEventsUntil([this] { return waiting.size() == 2; }));
    const bool before = dialog->GetDesktopAnalyticsBox()->isChecked();
    Click(dialog->GetDesktopAnalyticsTitle());
    titleIgnoredWhileLoading = dialog->GetDesktopAnalyticsBox()->isChecked() == before;
    AnswerWaiting();
    ASSERT_TRUE(ProcessEventsUntil([dialog] { return dialog->GetOkButton()->isEnabled(); }));
    EXPECT_TRUE(dialog->GetStatusLabel()->text().contains(QStringLiteral("Latest data communication")));
    EXPECT_FALSE(dialog->GetDesktopAnalyticsBox()->isChecked());
    EXPECT_TRUE(dialog->GetGoogleAnalyticsBox()->isChecked());
    EXPECT_FALSE(dialog->GetCommunicationBox()->isChecked());
    Click(dialog->GetDesktopAnalyticsTitle());
    EXPECT_TRUE(dialog->GetDesktopAnalyticsBox()->isChecked());
    ClickButton(dialog, QStringLiteral("OK"));
    EXPECT_TRUE(dialog->GetStatusLabel()->text().contains(QStringLiteral("Saving settings ...")));
    EXPECT_FALSE(dialog->GetOkButton()->isEnabled());
  });
  OptionsDataCollection dialog(nullptr);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_TRUE(titleIgnoredWhileLoading);
  EXPECT_EQ(Events(), QStringList{QStringLiteral("desktop-analytics=enable")});
  EXPECT_EQ(QJsonDocument::fromJson(posted.value(optInPath)).object(), (QJsonObject{{"optin", false}}));
  EXPECT_EQ(QJsonDocument::fromJson(posted.value(analyticsPath)).object(),
            (QJsonObject{{"desktopAnalyticsProgram", true}, {"googleAnalytics", true}, {"communicationUpdated", true}}));
  EXPECT_EQ(Key("System.Analytics.DesktopAnalyticsProgram"), QStringLiteral("1"));
  EXPECT_EQ(Key("System.Analytics.GoogleAnalytics"), QStringLiteral("1"));
  EXPECT_EQ(Key("System.Analytics.Communication"), QStringLiteral("0"));
}

// A failed save keeps the dialog and the user's choices; the second OK reports no
// choice twice and still saves everything.
TEST_F(DataCollection, AFailedSaveKeepsTheDialogAndASecondOkSendsNoEventTwice)
{
  analyticsSaveStatus = "500 Internal Server Error";
  cModalDriver driver;
  QString failedStatus;
  QStringList eventsAfterFailure;
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<OptionsDataCollection*>(widget);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(ProcessEventsUntil([dialog] { return dialog->GetOkButton()->isEnabled(); }));
    // The communication choice has no clickable title: only its box.
    dialog->GetCommunicationBox()->click();
    dialog->GetGoogleAnalyticsBox()->click();
    ClickButton(dialog, QStringLiteral("OK"));
    ASSERT_TRUE(ProcessEventsUntil([dialog] { return dialog->GetOkButton()->isEnabled(); }));
    EXPECT_TRUE(dialog->isVisible());
    failedStatus = dialog->GetStatusLabel()->text();
    EXPECT_TRUE(dialog->GetCommunicationBox()->isChecked());
    EXPECT_FALSE(dialog->GetGoogleAnalyticsBox()->isChecked());
    eventsAfterFailure = Events();
    analyticsSaveStatus = "200 OK";
    ClickButton(dialog, QStringLiteral("OK"));
  });
  OptionsDataCollection dialog(nullptr);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_TRUE(failedStatus.contains(QStringLiteral("Can't connect to the server:")));
  // A refused save is a network error, with the network layer's text.
  EXPECT_TRUE(failedStatus.contains(QStringLiteral("<p> * Network error: "))) << failedStatus.toStdString();
  EXPECT_TRUE(failedStatus.contains(QStringLiteral("Internal Server Error"))) << failedStatus.toStdString();
  ASSERT_EQ(eventsAfterFailure.size(), 3) << eventsAfterFailure.join(' ').toStdString();
  EXPECT_EQ(eventsAfterFailure.mid(0, 2),
            (QStringList{QStringLiteral("communication=enable"), QStringLiteral("google-analytics=disable")}));
  EXPECT_TRUE(eventsAfterFailure[2].startsWith(QStringLiteral("status=<b>Can't connect")));
  EXPECT_EQ(Events(), eventsAfterFailure) << "the second OK sent no event again";
  EXPECT_EQ(Key("System.Analytics.Communication"), QStringLiteral("1"));
  EXPECT_EQ(Key("System.Analytics.GoogleAnalytics"), QStringLiteral("0"));
}

TEST_F(DataCollection, ALoadThatFailsListsTheErrorsAndOffersOnlyCancel)
{
  loadStatus = "503 Service Unavailable";
  cModalDriver driver;
  QString status;
  bool okEnabled = true;
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<OptionsDataCollection*>(widget);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(ProcessEventsUntil(
        [dialog] { return dialog->GetStatusLabel()->text().contains(QStringLiteral("Can't connect")); }));
    status = dialog->GetStatusLabel()->text();
    okEnabled = dialog->GetOkButton()->isEnabled() || dialog->GetDesktopAnalyticsBox()->isEnabled();
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  OptionsDataCollection dialog(nullptr);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_FALSE(okEnabled);
  EXPECT_TRUE(status.startsWith(QStringLiteral("<b style='color:#FF0000'>")));
  // A refused request is a network error, told with the network layer's text of each.
  EXPECT_EQ(status.count(QStringLiteral("<p> * Network error: ")), 2) << status.toStdString();
  EXPECT_TRUE(status.contains(QStringLiteral("Service Unavailable"))) << status.toStdString();
  EXPECT_TRUE(posted.isEmpty());
}

// An account that never chose takes the defaults, says so and saves them at once.
TEST_F(DataCollection, AnAccountWithoutChoicesTakesAndSavesTheDefaults)
{
  optInRecord = "{}";
  analyticsRecord = R"({"anonymousAnalytics": false})";
  OptionsDataCollection dialog(nullptr);
  ASSERT_TRUE(ProcessEventsUntil([&dialog] { return dialog.GetOkButton()->isEnabled(); }));
  EXPECT_FALSE(dialog.GetDesktopAnalyticsBox()->isChecked());
  EXPECT_FALSE(dialog.GetGoogleAnalyticsBox()->isChecked());
  EXPECT_TRUE(dialog.GetCommunicationBox()->isChecked());
  EXPECT_EQ(Events(), (QStringList{QStringLiteral("init-desktop-analytics-program-default="),
                                   QStringLiteral("init-google-analytics-default="), QStringLiteral("init-default=")}));
  EXPECT_EQ(QJsonDocument::fromJson(posted.value(analyticsPath)).object(),
            (QJsonObject{{"desktopAnalyticsProgram", false}, {"googleAnalytics", false}, {"communicationUpdated", true}}));
  EXPECT_EQ(Key("System.Analytics.Communication"), QStringLiteral("1"));
}

TEST_F(DataCollection, CancelWhileWaitingClosesAndTheLateAnswerChangesNothing)
{
  silent = true;
  {
    cModalDriver driver;
    driver.Queue([this](QWidget* widget) {
      auto* dialog = qobject_cast<OptionsDataCollection*>(widget);
      ASSERT_TRUE(dialog);
      ASSERT_TRUE(ProcessEventsUntil([this] { return waiting.size() == 2; }));
      EXPECT_TRUE(dialog->GetStatusLabel()->text().contains(QStringLiteral("Waiting for latest data...")));
      ClickButton(dialog, QStringLiteral("Cancel"));
    });
    OptionsDataCollection dialog(nullptr);
    EXPECT_FALSE(dialog.Execute());
  }
  const QByteArray late = HttpReply("200 OK", "Content-Type: application/json\r\n",
                                    R"({"optin": true, "desktopAnalyticsProgram": true, "googleAnalytics": false})");
  for (const QPointer<QTcpSocket>& socket : waiting)
    if (socket)
      socket->write(late);
  ProcessEventsUntil([] { return false; }, 300);
  // Each key as it was: the consent to analytics is on for the events' sake.
  const struct {
    const char* key;
    const char* value;
  } kept[] = {{"System.Analytics.Communication", "0"},
              {"System.Analytics.DesktopAnalyticsProgram", "0"},
              {"System.Analytics.GoogleAnalytics", "1"}};
  for (const auto& entry : kept)
    EXPECT_EQ(Key(entry.key), QLatin1String(entry.value)) << entry.key;
  EXPECT_TRUE(Events().isEmpty());
}

TEST_F(DataCollection, Screenshot)
{
  OptionsDataCollection dialog(nullptr);
  ASSERT_TRUE(ProcessEventsUntil([&dialog] { return dialog.GetOkButton()->isEnabled(); }));
  EXPECT_GT(CountInk(SaveScreenshot(&dialog, QStringLiteral("options_data_collection"))), 2000);
}

}  // namespace
