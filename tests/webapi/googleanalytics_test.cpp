// Usage analytics against the recorder's collection service on 127.0.0.1: what is sent
// and when nothing is, the parameters of each hit in order, the time limit, encoded
// values, the client id file and the page object.
#include "analytics_recorder.h"
#include "local_http_server.h"
#include "scoped_setting.h"
#include "wait_until.h"

#include "application/version.h"
#include "files.h"
#include "kelvorc.h"
#include "webapi/googleanalytics.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace GoogleAnalyticsTest {

using tHit = std::function<void(GoogleAnalytics&, GoogleAnalytics::HitCallback)>;

struct tHitKind {
  const char* what;
  tHit send;
};

const tHitKind HitKinds[] = {
    {"event", [](GoogleAnalytics& a, GoogleAnalytics::HitCallback c) { a.SendEventWithCallback("c", "a", "l", 1, 0, c); }},
    {"page view", [](GoogleAnalytics& a, GoogleAnalytics::HitCallback c) { a.PageViewWithCallback("p", 0, c, 0); }},
    {"screen view", [](GoogleAnalytics& a, GoogleAnalytics::HitCallback c) { a.ScreenViewWithCallback("s", c); }},
    {"exception", [](GoogleAnalytics& a, GoogleAnalytics::HitCallback c) { a.SendExceptionWithCallback("e", true, c); }},
};

QStringList ItemNames(const QString& target)
{
  QStringList names;
  for (const auto& item : QUrlQuery(QUrl(target)).queryItems())
    names << item.first;
  return names;
}

QString Item(const QString& target, const char* name)
{
  return QUrlQuery(QUrl(target)).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

class Analytics : public ::testing::Test {
protected:
  void SetUp() override { recorder.TakePendingHits(); }
  void TearDown() override
  {
    recorder.SetEnabled(false);
    recorder.TakePendingHits();
  }
  tAnalyticsRecorder& recorder = AnalyticsRecorder();
};

// Until the user agreed, nothing goes out: the consent reads 0 when it was never set.
TEST_F(Analytics, WithoutConsentNothingIsSentAndTheConsentIsStoredAsZero)
{
  KelvoRc.Remove(QStringLiteral("System.Analytics.GoogleAnalytics"));
  GoogleAnalytics& analytics = GoogleAnalytics::Instance();
  EXPECT_TRUE(analytics.IsDisabled());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("System.Analytics.GoogleAnalytics")), QStringLiteral("0"));
  analytics.SendEvent("c", "a", "l", 1);
  analytics.PageView("p");
  EXPECT_TRUE(recorder.Targets().isEmpty());
}

// Offline or declined, no hit of any kind is sent and each callback runs at once with
// false.
TEST_F(Analytics, SuppressedHitsCallBackAtOnceWithoutFailure)
{
  const struct {
    const char* what;
    const char* offline;
    const char* consent;
  } states[] = {{"offline", "1", "1"}, {"declined", "0", "0"}};
  for (const auto& state : states) {
    cScopedSetting offline("Option.Offline", state.offline);
    cScopedSetting consent("System.Analytics.GoogleAnalytics", state.consent);
    for (const tHitKind& kind : HitKinds) {
      SCOPED_TRACE(std::string(state.what) + " " + kind.what);
      std::optional<bool> failed;
      kind.send(GoogleAnalytics::Instance(), [&failed](bool result) { failed = result; });
      ASSERT_TRUE(failed.has_value()) << "at once";
      EXPECT_FALSE(*failed);
    }
    EXPECT_TRUE(recorder.Targets().isEmpty()) << state.what;
  }
}

// With consent each hit is one GET whose parameters come in the protocol's order.
TEST_F(Analytics, EachHitIsOneGetWithItsParametersInOrder)
{
  const QStringList common{"v", "tid", "cid", "ul", "ua", "ds", "an", "av"};
  const struct {
    const char* what;
    std::function<void(GoogleAnalytics&)> send;
    QStringList session; // the session control items
    QStringList own;
    QStringList values; // name=value pairs of the hit's own items
  } cases[] = {
      {"event", [](GoogleAnalytics& a) { a.SendEvent("cam", "processed", "PCB_ZIP", -1); }, {},
       {"t", "ec", "ea", "el", "ev"}, {"t=event", "ec=cam", "ea=processed", "el=PCB_ZIP", "ev=-1"}},
      {"event ending the session", [](GoogleAnalytics& a) { a.SendEvent("x", "y", "", 0, GoogleAnalytics::scEnd); },
       {"sc"}, {"t", "ec", "ea", "el", "ev"}, {"ev=0", "el="}},
      {"page view starting it", [](GoogleAnalytics& a) { a.PageView("controlpanel", GoogleAnalytics::scStart); },
       {"sc"}, {"t", "dh", "dp", "cd"}, {"t=pageview", "dp=controlpanel", "cd=controlpanel"}},
      {"screen view", [](GoogleAnalytics& a) { a.ScreenView("controlpanel"); }, {}, {"t", "cd"},
       {"t=screenview", "cd=controlpanel"}},
      {"exception", [](GoogleAnalytics& a) { a.SendException("a.cpp:7", false); }, {}, {"t", "exd", "exf"},
       {"t=exception", "exd=a.cpp:7", "exf=0"}},
      {"fatal exception", [](GoogleAnalytics& a) { a.SendException("x", true); }, {}, {"t", "exd", "exf"},
       {"exf=1"}},
  };
  recorder.SetEnabled(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.TakePendingHits();
    c.send(GoogleAnalytics::Instance());
    const QStringList targets = recorder.Targets();
    ASSERT_EQ(targets.size(), 1);
    const QString target = targets.first();
    EXPECT_TRUE(target.startsWith(QLatin1String("/collect?v=1&tid=UA-"))) << target.toStdString();
    // The offscreen platform has a primary screen, so the size is there.
    EXPECT_EQ(ItemNames(target), common + c.session + QStringList{"sr"} + c.own) << target.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+x\\d+$")).match(Item(target, "sr")).hasMatch());
    EXPECT_EQ(Item(target, "ds"), QStringLiteral("Desktop"));
    EXPECT_EQ(Item(target, "an"), QStringLiteral("Kelvo"));
    EXPECT_EQ(Item(target, "av"), GetVersionString());
    EXPECT_EQ(Item(target, "ua"), QStringLiteral("Kelvo/%1 (%2)").arg(GetVersionString(), GoogleAnalytics::GetOsDescription()));
    EXPECT_FALSE(QUuid::fromString(Item(target, "cid")).isNull());
    for (const QString& pair : c.values)
      EXPECT_EQ(Item(target, pair.section('=', 0, 0).toLatin1().constData()), pair.section('=', 1))
          << pair.toStdString();
    if (c.session.isEmpty())
      continue;
    EXPECT_EQ(Item(target, "sc"), QString::fromLatin1(QString(c.what).contains("end") ? "end" : "start"));
  }
}

// Values from downloaded pages may hold "&" and "=": each stays one value.
TEST_F(Analytics, TextsArriveAsOneEncodedValueEach)
{
  recorder.SetEnabled(true);
  GoogleAnalytics::Instance().SendEvent("a&b=c", "x=1&t=pageview", "a&b=c", 3);
  const QStringList targets = recorder.Targets();
  ASSERT_EQ(targets.size(), 1);
  EXPECT_TRUE(targets.first().contains(QLatin1String("&el=a%26b%3Dc&"))) << targets.first().toStdString();
  EXPECT_EQ(Item(targets.first(), "el"), QStringLiteral("a&b=c"));
  EXPECT_EQ(Item(targets.first(), "ea"), QStringLiteral("x=1&t=pageview"));
  EXPECT_EQ(QUrlQuery(QUrl(targets.first())).allQueryItemValues(QStringLiteral("t")), QStringList{"event"});
  EXPECT_FALSE(ItemNames(targets.first()).contains(QStringLiteral("b")));
}

// A hit ends with its reply, with a network error as a failure, or at its time limit; it
// is never repeated.
TEST_F(Analytics, CallbacksTellTheEndOfEachHitOnce)
{
  recorder.SetEnabled(true);
  tHttpServer silent([](const tHttpRequest&) { return QByteArray(); });
  const QString own = GoogleAnalytics::GetCollectionEndpoint();
  const struct {
    const char* what;
    QString endpoint;
    int limitMs;
    bool failed;
    int atLeastMs;
  } cases[] = {
      {"answered", own, 0, false, 0},
      {"answered within its limit", own, 5000, false, 0},
      {"nobody listens", QStringLiteral("http://127.0.0.1:%1/collect").arg(UnusedLocalPort()), 0, true, 0},
      {"a silent service and a limit", silent.Url(QStringLiteral("/collect")), 300, true, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GoogleAnalytics::SetCollectionEndpoint(c.endpoint);
    int calls = 0;
    bool failed = false;
    QElapsedTimer clock;
    clock.start();
    GoogleAnalytics::Instance().PageViewWithCallback("p", GoogleAnalytics::scEnd,
                                                     [&](bool result) { ++calls; failed = result; }, c.limitMs);
    EXPECT_TRUE(ProcessEventsUntil([&calls] { return calls > 0; }, 10000));
    const qint64 took = clock.elapsed();
    RunPast(400);
    GoogleAnalytics::SetCollectionEndpoint(own);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(failed, c.failed);
    EXPECT_GE(took, c.atLeastMs);
    EXPECT_EQ(GoogleAnalytics::Instance().GetHitsInFlight(), 0);
  }
  EXPECT_EQ(silent.Requests(), 1) << "a failed hit is not sent again";
}

// The client id file: made with a new braced UUID, taking over the settings' id, and
// holding a valid id after a start that found a bad one.
TEST(AnalyticsClientId, TheIdFileIsMadeCarriedOverAndRepaired)
{
  const QString path = GetAppDataDirectory() + QStringLiteral("/ga.ini");
  const QString earlier = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
  struct tCase {
    const char* what;
    const char* fileId;   // null: no file
    const char* settingId; // null: no setting
    const char* expected; // null: a new braced UUID
  };
  const QByteArray earlierId = earlier.toLatin1();
  const tCase cases[] = {
      {"a first run", nullptr, nullptr, nullptr},
      {"the settings' id taken over", nullptr, earlierId.constData(), earlierId.constData()},
      {"a bad id replaced", "not-a-uuid", nullptr, nullptr},
      {"a good id kept", "{6f1c2e7a-3b5d-4c8e-9a0f-1b2c3d4e5f60}", earlierId.constData(),
       "{6f1c2e7a-3b5d-4c8e-9a0f-1b2c3d4e5f60}"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(path);
    if (c.fileId) {
      QSettings file(path, QSettings::IniFormat);
      file.setValue(QStringLiteral("CID"), QString::fromLatin1(c.fileId));
    }
    cScopedSetting setting("System.Analytics.CID", c.settingId);
    const QString id = GoogleAnalytics::GetClientId();
    if (c.expected) {
      EXPECT_EQ(id, QLatin1String(c.expected));
    } else {
      EXPECT_TRUE(id.startsWith('{') && id.endsWith('}')) << id.toStdString();
      EXPECT_FALSE(QUuid::fromString(id).isNull()) << id.toStdString();
      EXPECT_NE(id, QLatin1String("not-a-uuid"));
    }
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("CID")).toString(), id);
    EXPECT_EQ(GoogleAnalytics::GetClientId(), id) << "the next start keeps it";
  }
}

TEST(AnalyticsSystem, TheSystemIsNamedByTheKernelsVersion)
{
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^X11; Linux \\d+\\.\\d+; x86_64$"))
                  .match(GoogleAnalytics::GetOsDescription())
                  .hasMatch())
      << GoogleAnalytics::GetOsDescription().toStdString();
}

// Pages reach the client through its page object.
TEST_F(Analytics, ThePageObjectForwardsAndTellsWhetherAnalyticsIsOff)
{
  GoogleAnalyticsAPIInterface page;
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    recorder.SetEnabled(on);
    EXPECT_EQ(page.property("Offline").toBool(), !on);
    page.Event("c", "a", "l", 2);
    page.Pageview("p");
    page.ScreenView("s");
    page.Exception("e", false);
    QStringList types;
    for (const QString& target : recorder.Targets())
      types << Item(target, "t");
    // Each hit has a connection of its own: they may arrive in any order.
    types.sort();
    EXPECT_EQ(types, on ? QStringList({"event", "exception", "pageview", "screenview"}) : QStringList());
    recorder.TakePendingHits();
  }
}

} // namespace GoogleAnalyticsTest
