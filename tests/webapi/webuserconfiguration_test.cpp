// The user's data-use preferences against a fake content service: first-time defaults
// with their usage events and the save that follows, answers that keep the settings,
// errors listed once, and the refusal while busy.
#include "analytics_recorder.h"
#include "cloud_service_fake.h"
#include "local_http_server.h"
#include "scoped_deployment.h"
#include "scoped_setting.h"
#include "wait_until.h"

#include "kelvorc.h"
#include "webapi/googleanalytics.h"
#include "webapi/webuserconfiguration.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <gtest/gtest.h>

namespace WebUserConfigurationTest {

// The profile is read on this path and written on another, so a route or a recorded request for it
// is told apart by path alone.
const QString ProfileGet = QStringLiteral("/content/actions/kilnorUserProxy/userprofile/v1/users/@me");
const QString ProfilePut = QStringLiteral("/content/actions/kilnorUserProxy/identity/v1/users/@me/profile");
// This one path serves both GET and PUT, so its routes and recorded requests have to be told apart
// by the method.
const QString Preferences = QStringLiteral("/content/actions/preferences/kelvo");

// The order here (desktop, google, communication) is the order of SettingValues() and of the flags
// and settings columns in the case tables. Reordering the keys without the tables would compare
// the wrong settings.
const char* const Keys[] = {"System.Analytics.DesktopAnalyticsProgram", "System.Analytics.GoogleAnalytics",
                            "System.Analytics.Communication"};

// Reads the stored texts, "0" or "1" in these tests, and not the flags of a configuration object,
// so a test can check the two separately.
QStringList SettingValues()
{
  QStringList values;
  for (const char* key : Keys)
    values << KelvoRc.GetString(QLatin1String(key));
  return values;
}

// Runs one load (or save) to its completion; nullopt when it never came.
std::optional<QStringList> RunToEnd(cWebUserConfiguration& configuration, bool load)
{
  // An empty optional means the completion never ran, while an empty list means it ran without
  // errors. Callers assert has_value() before they look at the list.
  std::optional<QStringList> result;
  const auto done = [&result](const QStringList& errors) { result = errors; };
  EXPECT_TRUE(load ? configuration.Load(done) : configuration.Save(done));
  // Waiting for the completion alone would not do: a load may be followed by a save, and the
  // callers look at the settings and the PUT requests as soon as this returns. The outcome of the
  // wait is not checked here; a completion that never came shows as nullopt.
  ProcessEventsUntil([&] { return result.has_value() && !configuration.IsBusy(); }, 10000);
  return result;
}

// Gives the body of the first request with this method and path. A request that was not sent and a
// body that is no JSON object both give an empty object, which differs from the non-empty objects
// the tests expect.
QJsonObject BodyOf(const tCloudServiceFake& fake, const QByteArray& method, const QString& target)
{
  for (const tHttpRecorded& request : fake.Recorded())
    if (request.method == method && request.path == target)
      return QJsonDocument::fromJson(request.body).object();
  return QJsonObject();
}

// The desktop and communication settings start at "0" through the members below. The Google
// setting follows the recorder: switching it on leaves "1" there, which the failed load and the
// save below count on as their starting value.
class UserProfile : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Enabled first and drained afterwards, so that hits left over from earlier, or caused by the
    // enabling, are not counted as events of the test.
    AnalyticsRecorder().SetEnabled(true);
    AnalyticsRecorder().TakePendingHits();
  }
  void TearDown() override
  {
    AnalyticsRecorder().TakePendingHits();
    AnalyticsRecorder().SetEnabled(false);
  }
  // The actions of the usage events sent, sorted: each hit has a connection of its own.
  static QStringList EventActions()
  {
    QStringList actions;
    // A hit with "ec=data-communication&ea=init-default&el=x" gives "init-default": the first cut
    // keeps what follows "&ea=", the second ends it at the next "&". Hits of other categories are
    // skipped.
    for (const QString& hit : AnalyticsRecorder().PendingHits())
      if (hit.contains(QLatin1String("ec=data-communication")))
        actions << hit.section(QLatin1String("&ea="), 1).section(QLatin1Char('&'), 0, 0);
    actions.sort();
    return actions;
  }

  // Fixture members are built once per test, before SetUp(), and not once per table row. A test
  // whose rows need a fresh start has to set the values again inside its loop.
  cScopedSetting desktop{"System.Analytics.DesktopAnalyticsProgram", "0"};
  cScopedSetting communication{"System.Analytics.Communication", "0"};
};

// A choice missing from the preferences is filled in, reported by one event and makes the load
// save. The desktop and Google choices fall back to "anonymousAnalytics", or to true without it.
// Communication takes the profile's "optin" only when "communicationUpdated" is true; otherwise it
// becomes true, whatever the opt-in says.
TEST_F(UserProfile, TheLoadFillsDefaultsReportsThemAndSavesWhenItHadTo)
{
  struct tCase {
    const char* what;
    int profileStatus;
    QByteArray profile;
    int preferencesStatus;
    QByteArray preferences;
    QStringList flags; // desktop, google, communication
    // Listed in alphabetical order, as EventActions() returns them: "init-default" comes before
    // "init-desktop-analytics-program-default", since f sorts before s.
    QStringList events;
    // True exactly in the rows that expect events: a filled-in default is what the load has to
    // save.
    bool saved;
  };
  // In the second row both analytics choices are missing, so "anonymousAnalytics": false makes
  // them "0" with an event each, while the update mark lets "optin": true give "1" without an
  // event. In the last row the mark is missing, so "optin": false is passed over, communication
  // becomes "1" and "init-default" is sent.
  const tCase cases[] = {
      {"a user without documents", 404, "{}", 404, "{}", {"1", "1", "1"},
       {"init-default", "init-desktop-analytics-program-default", "init-google-analytics-default"}, true},
      {"anonymous analytics declined", 200, R"({"optin": true})", 200,
       R"({"anonymousAnalytics": false, "communicationUpdated": true})", {"0", "0", "1"},
       {"init-desktop-analytics-program-default", "init-google-analytics-default"}, true},
      {"everything chosen, communication declined", 200, R"({"optin": false})", 200,
       R"({"desktopAnalyticsProgram": true, "googleAnalytics": false, "communicationUpdated": true})",
       {"1", "0", "0"}, {}, false},
      {"everything declined", 200, R"({"optin": false})", 200,
       R"({"desktopAnalyticsProgram": false, "googleAnalytics": false, "communicationUpdated": true})",
       {"0", "0", "0"}, {}, false},
      {"communication never updated", 200, R"({"optin": false})", 200,
       R"({"desktopAnalyticsProgram": false, "googleAnalytics": true})", {"0", "1", "1"}, {"init-default"}, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case's answer may have declined analytics.
    AnalyticsRecorder().SetEnabled(true);
    AnalyticsRecorder().TakePendingHits();
    tCloudServiceFake fake;
    fake.AddJson(ProfileGet, c.profile, c.profileStatus);
    fake.AddJson(Preferences, c.preferences, c.preferencesStatus);
    // The PUT answers are there in the rows without a save too, so whether one happens depends
    // only on what the load found.
    fake.AddJson(ProfilePut, "{}", 200, "PUT");
    fake.AddJson(Preferences, "{}", 200, "PUT");
    cWebUserConfiguration configuration;
    const std::optional<QStringList> errors = RunToEnd(configuration, true);
    ASSERT_TRUE(errors.has_value());
    // The 404 of the first row must not show up here: a document that does not exist yet counts as
    // empty.
    EXPECT_EQ(*errors, QStringList());
    EXPECT_EQ(SettingValues(), c.flags);
    // The object's flags and the stored settings have to agree after a load, so both are compared
    // with the same row.
    EXPECT_EQ(QStringList({configuration.GetDesktopAnalyticsProgram() ? "1" : "0",
                           configuration.GetGoogleAnalytics() ? "1" : "0",
                           configuration.GetCommunication() ? "1" : "0"}),
              c.flags);
    EXPECT_EQ(EventActions(), c.events);
    // The exact list fixes the order, profile before preferences, and shows that neither is
    // fetched twice.
    EXPECT_EQ(fake.Targets("GET"), QStringList({ProfileGet, Preferences}));
    // A save sends two requests, one to the profile and one to the preferences.
    EXPECT_EQ(fake.Targets("PUT").size(), c.saved ? 2 : 0);
    if (!c.saved)
      continue;
    // The opt-in carries the communication flag. The comparison is exact, so an additional member
    // in the body would fail it too.
    EXPECT_EQ(BodyOf(fake, "PUT", ProfilePut), (QJsonObject{{"optin", c.flags[2] == "1"}}));
    // The mark is sent as true whatever the flags are. With it the next load takes the stored
    // opt-in; without it that load would set communication back to the default.
    EXPECT_EQ(BodyOf(fake, "PUT", Preferences), (QJsonObject{{"desktopAnalyticsProgram", c.flags[0] == "1"},
                                                             {"googleAnalytics", c.flags[1] == "1"},
                                                             {"communicationUpdated", true}}));
  }
}

// A load with a failed request changes neither the flags nor the settings and does not
// save; the same text of both requests is listed once.
TEST_F(UserProfile, AFailedLoadKeepsEverythingAndListsEachErrorOnce)
{
  struct tCase {
    const char* what;
    int profileStatus;
    int preferencesStatus;
    QStringList errors; // null entries: "Network error: " and any text
  };
  const tCase cases[] = {
      {"no content", 204, 200, {"Wrong HTTP code: 204"}},
      {"no content twice", 204, 204, {"Wrong HTTP code: 204"}},
      {"a server error", 200, 500, {QString()}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    AnalyticsRecorder().TakePendingHits();
    tCloudServiceFake fake;
    for (const auto& route : {qMakePair(ProfileGet, c.profileStatus), qMakePair(Preferences, c.preferencesStatus)}) {
      tCloudRoute answer;
      answer.target = route.first;
      answer.status = route.second;
      // A 204 carries no content, so its route stays without a body and a content type.
      if (route.second != 204) {
        answer.headers = "Content-Type: application/json\r\n";
        // Both requests get this body. The opt-in and the desktop choice are true against stored
        // values of "0", so a load that applied the one good answer of the first row would show in
        // the settings.
        answer.body = R"({"optin": true, "desktopAnalyticsProgram": true, "googleAnalytics": true})";
      }
      fake.AddRoute(answer);
    }
    cWebUserConfiguration configuration;
    const std::optional<QStringList> errors = RunToEnd(configuration, true);
    ASSERT_TRUE(errors.has_value());
    // Asserted, because the loop below indexes the list by the expected count.
    ASSERT_EQ(errors->size(), c.errors.size()) << errors->join('|').toStdString();
    for (int i = 0; i < c.errors.size(); ++i)
      if (c.errors[i].isNull())
        EXPECT_TRUE(errors->at(i).startsWith(QLatin1String("Network error: "))) << errors->at(i).toStdString();
      else
        EXPECT_EQ(errors->at(i), c.errors[i]);
    // The consent to analytics is on for the events; nothing else was there.
    EXPECT_EQ(SettingValues(), QStringList({"0", "1", "0"}));
    // The flag equals the stored "1", although the load that should have filled it failed.
    EXPECT_TRUE(configuration.GetGoogleAnalytics());
    EXPECT_TRUE(EventActions().isEmpty());
    EXPECT_TRUE(fake.Targets("PUT").isEmpty());
  }
  // Nobody answers at all: both requests fail alike and are listed once.
  cScopedDeployment nowhere{{QStringLiteral("contentApi"),
                             QStringLiteral("http://127.0.0.1:%1/content").arg(UnusedLocalPort())}};
  cWebUserConfiguration configuration;
  const std::optional<QStringList> errors = RunToEnd(configuration, true);
  ASSERT_TRUE(errors.has_value());
  // Asserted, because first() needs an entry.
  ASSERT_EQ(errors->size(), 1) << errors->join('|').toStdString();
  EXPECT_TRUE(errors->first().startsWith(QLatin1String("Network error: ")));
}

// Only a 404 means there is no document yet: an answer of 200 whose body is no JSON
// object, or whose choices are not true or false, is an error of the load, and the
// user's stored choices stay, here and on the server.
TEST_F(UserProfile, AGarbledAnswerIsAnErrorAndKeepsTheStoredChoices)
{
  // A null counts as a wrong value and not as a missing member: it is named as an error, where a
  // missing choice would get its default. Errors of the profile come before those of the
  // preferences, hence "optin" first. In the last row "anonymousAnalytics" would stand in for two
  // missing choices, yet it is named once.
  const struct {
    const char* what;
    QByteArray profile;
    QByteArray preferences;
    QStringList named;  // the members the errors name, in order; empty: any invalid reply
  } cases[] = {
      {"the preferences cut short", R"({"optin": false})", R"({"desktopAnalyticsProgram": false, "googleAnalytics": fal)"},
      {"the profile cut short", R"({"optin": fal)", R"({"desktopAnalyticsProgram": false, "googleAnalytics": false,
       "communicationUpdated": true})"},
      {"bodies that are no JSON", "<html/>", "oops"},
      {"an array", R"({"optin": false})", "[false]"},
      {"an empty body", "", R"({"desktopAnalyticsProgram": false, "googleAnalytics": false})"},
      {"choices given as numbers", R"({"optin": 0})",
       R"({"desktopAnalyticsProgram": 0, "googleAnalytics": 0, "communicationUpdated": true})",
       {"optin", "desktopAnalyticsProgram", "googleAnalytics"}},
      {"choices given as texts", R"({"optin": "false"})",
       R"({"desktopAnalyticsProgram": "false", "googleAnalytics": "false", "communicationUpdated": true})",
       {"optin", "desktopAnalyticsProgram", "googleAnalytics"}},
      {"choices given as null", R"({"optin": null})",
       R"({"desktopAnalyticsProgram": null, "googleAnalytics": null, "communicationUpdated": true})",
       {"optin", "desktopAnalyticsProgram", "googleAnalytics"}},
      {"only the opt-in a number", R"({"optin": 0})",
       R"({"desktopAnalyticsProgram": false, "googleAnalytics": false, "communicationUpdated": true})", {"optin"}},
      {"the update mark a text", R"({"optin": false})",
       R"({"desktopAnalyticsProgram": false, "googleAnalytics": false, "communicationUpdated": "true"})",
       {"communicationUpdated"}},
      {"the analytics default a number", R"({"optin": false})",
       R"({"anonymousAnalytics": 0, "communicationUpdated": true})", {"anonymousAnalytics"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed because enabling the recorder left "1" here. With all three settings at "0", a
    // default of "1" applied by mistake would be noticed.
    cScopedSetting google{"System.Analytics.GoogleAnalytics", "0"};
    // Set again in each row, so that a row which changed them cannot make the next one fail as
    // well.
    KelvoRc.Set(QStringLiteral("System.Analytics.DesktopAnalyticsProgram"), QStringLiteral("0"));
    KelvoRc.Set(QStringLiteral("System.Analytics.Communication"), QStringLiteral("0"));
    AnalyticsRecorder().TakePendingHits();
    tCloudServiceFake fake;
    fake.AddJson(ProfileGet, c.profile);
    fake.AddJson(Preferences, c.preferences);
    fake.AddJson(ProfilePut, "{}", 200, "PUT");
    fake.AddJson(Preferences, "{}", 200, "PUT");
    cWebUserConfiguration configuration;
    const std::optional<QStringList> errors = RunToEnd(configuration, true);
    ASSERT_TRUE(errors.has_value());
    EXPECT_FALSE(errors->isEmpty());
    for (const QString& error : *errors)
      EXPECT_TRUE(error.startsWith(QLatin1String("Invalid reply: "))) << error.toStdString();
    // Where the body does not parse as an object, only the prefix of the text is checked; where
    // single members are wrong, the whole list is compared, with its order and count.
    if (!c.named.isEmpty()) {
      QStringList expected;
      for (const QString& name : c.named)
        expected << QStringLiteral("Invalid reply: \"%1\" is not true or false").arg(name);
      EXPECT_EQ(*errors, expected);
    }
    EXPECT_EQ(SettingValues(), QStringList({"0", "0", "0"}));
    // The flag has to match the stored "0", as it matches the stored "1" after the failed load
    // above.
    EXPECT_FALSE(configuration.GetGoogleAnalytics());
    EXPECT_TRUE(EventActions().isEmpty());
    EXPECT_TRUE(fake.Targets("PUT").isEmpty());
  }
}

// Each setting follows its own request's success; a missing document is an error here.
TEST_F(UserProfile, ASaveWritesWhatTheServiceTook)
{
  // The preferences request decides about the desktop and Google settings, the profile request
  // about communication.
  struct tCase {
    const char* what;
    int profileStatus;
    int preferencesStatus;
    QStringList settings;
    QStringList errors; // null entries: "Network error: " and any text
  };
  // Before each save the settings are "0", "1", "0". When the preferences get a 404, the first two
  // stay and only communication becomes "1". When the profile gets a 204, communication stays "0"
  // and the others change to "1" and "0". The text for the 204 ends with a full stop here, unlike
  // that of a load.
  const tCase cases[] = {
      {"both taken", 200, 200, {"1", "0", "1"}, {}},
      {"the preferences unknown", 200, 404, {"0", "1", "1"}, {QString()}},
      {"the profile answered without content", 204, 200, {"1", "0", "0"}, {"Wrong HTTP code: 204."}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    KelvoRc.Set(QStringLiteral("System.Analytics.DesktopAnalyticsProgram"), QStringLiteral("0"));
    KelvoRc.Set(QStringLiteral("System.Analytics.Communication"), QStringLiteral("0"));
    // A row whose preferences were taken leaves the Google setting at "0"; enabling the recorder
    // puts it back to "1" for the next.
    AnalyticsRecorder().SetEnabled(true);
    tCloudServiceFake fake;
    for (const auto& route : {qMakePair(ProfilePut, c.profileStatus), qMakePair(Preferences, c.preferencesStatus)}) {
      tCloudRoute answer;
      answer.method = "PUT";
      answer.target = route.first;
      answer.status = route.second;
      // The answers have no body, so a status of 200 is enough for a save to count as taken.
      fake.AddRoute(answer);
    }
    cWebUserConfiguration configuration;
    // Each value is the opposite of the stored one, so a setting that was written can be told from
    // one that was left alone.
    configuration.SetDesktopAnalyticsProgram(true);
    configuration.SetGoogleAnalytics(false);
    configuration.SetCommunication(true);
    const std::optional<QStringList> errors = RunToEnd(configuration, false);
    ASSERT_TRUE(errors.has_value());
    ASSERT_EQ(errors->size(), c.errors.size()) << errors->join('|').toStdString();
    for (int i = 0; i < c.errors.size(); ++i)
      if (c.errors[i].isNull())
        EXPECT_TRUE(errors->at(i).startsWith(QLatin1String("Network error: "))) << errors->at(i).toStdString();
      else
        EXPECT_EQ(errors->at(i), c.errors[i]);
    EXPECT_EQ(SettingValues(), c.settings);
    // A save sends the flags as they are, without reading the documents first.
    EXPECT_TRUE(fake.Targets("GET").isEmpty());
    // Both requests go out even when one of them fails.
    ASSERT_EQ(fake.Recorded().size(), 2);
    for (const tHttpRecorded& request : fake.Recorded())
      EXPECT_TRUE(request.headers.contains("Content-Type: application/json")) << request.headers.constData();
  }
}

// While a load runs, neither a second load nor a save starts, and their completions
// never run.
TEST_F(UserProfile, LoadAndSaveAreRefusedWhileBusy)
{
  tCloudServiceFake fake;
  tCloudRoute slow;
  slow.target = ProfileGet;
  slow.headers = "Content-Type: application/json\r\n";
  // A profile without "optin" is no error: the result below is expected to be empty.
  slow.body = "{}";
  slow.delayMs = 300;
  fake.AddRoute(slow);
  // Each choice and the update mark are present, so the load has no default to fill in and no save
  // of its own. A PUT seen at the end could then only come from the refused call.
  fake.AddJson(Preferences, R"({"desktopAnalyticsProgram": true, "googleAnalytics": true, "communicationUpdated": true})");
  cWebUserConfiguration configuration;
  int refusedCalls = 0;
  std::optional<QStringList> result;
  ASSERT_TRUE(configuration.Load([&result](const QStringList& errors) { result = errors; }));
  EXPECT_TRUE(configuration.IsBusy());
  EXPECT_FALSE(configuration.Save([&refusedCalls](const QStringList&) { ++refusedCalls; }));
  EXPECT_FALSE(configuration.Load([&refusedCalls](const QStringList&) { ++refusedCalls; }));
  ASSERT_TRUE(ProcessEventsUntil([&] { return result.has_value(); }, 10000));
  // The condition never holds, so events run for the full 100 ms and a late completion of a
  // refused call would still be counted.
  ProcessEventsUntil([] { return false; }, 100);
  EXPECT_EQ(*result, QStringList());
  EXPECT_EQ(refusedCalls, 0);
  EXPECT_FALSE(configuration.IsBusy());
  // Two requests belong to the first load; a second load that had started would have added its
  // own.
  EXPECT_EQ(fake.Targets("GET").size(), 2);
  EXPECT_TRUE(fake.Targets("PUT").isEmpty());
}

} // namespace WebUserConfigurationTest
