// Usage analytics of the program: the process-wide client that sends Measurement
// Protocol hits (events, page views, screen views, exceptions), each one GET at once,
// never queued, stored or repeated. Nothing is sent while the program is offline or
// until the user agreed to usage analytics.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class GoogleAnalytics {
public:
  // Called exactly once per hit asked for: true when it failed (a network error, or the
  // time limit ran out), false otherwise, also when the hit was suppressed.
  using HitCallback = std::function<void(bool failed)>;
  // Session control of page views and events.
  enum tSessionControl { scNone = 0, scStart = 1, scEnd = 2 };

  static GoogleAnalytics& Instance();
  virtual ~GoogleAnalytics();

  void SendEvent(const QString& category, const QString& action, const QString& label, int value,
                 int sessionControl = scNone);
  void SendEventWithCallback(const QString& category, const QString& action, const QString& label, int value,
                             int sessionControl, HitCallback callback);
  void PageView(const QString& page, int sessionControl = scNone);
  // A time limit in ms (0: none) after which the hit counts as failed.
  void PageViewWithCallback(const QString& page, int sessionControl, HitCallback callback, int timeLimitMs);
  void ScreenView(const QString& screen);
  void ScreenViewWithCallback(const QString& screen, HitCallback callback);
  void SendException(const QString& description, bool fatal);
  void SendExceptionWithCallback(const QString& description, bool fatal, HitCallback callback);

  // True while the program is offline ("Option.Offline") or the user has not agreed to
  // usage analytics ("System.Analytics.GoogleAnalytics" 0, also when it was never set).
  bool IsDisabled() const;

  // The common start of every hit: the collection address, protocol, property, client,
  // language, user agent, data source, application, session control and screen size.
  QString BuildHit(int sessionControl) const;
  // Sends the hit; the callback runs once it ended or the time limit (ms, 0: none) ran out.
  void PostHit(const QString& hit, HitCallback callback, int timeLimitMs);
  // Hits sent whose callback has not run yet.
  int GetHitsInFlight() const { return hitsInFlight; }

  // The anonymous client id kept as "CID" in "/ga.ini" of the application data folder.
  static QString GetClientId();
  // "X11; Linux <major>.<minor>; x86_64" of the kernel's version.
  static QString GetOsDescription();

  // Where hits go: the Measurement Protocol's collection address, or a test's own.
  static QString GetCollectionEndpoint();
  static void SetCollectionEndpoint(const QString& url);
  // Told each hit as it is sent, in the order they go out (their replies may come in
  // any order); for tests that check the order of what they caused.
  static void SetSentHitObserver(std::function<void(const QString& hit)> observer);

private:
  GoogleAnalytics();

  QString clientId;
  QString trackingId;
  int hitsInFlight = 0;
};

// The analytics client as embedded pages see it on their web channel ("GoogleAnalytics").
class GoogleAnalyticsAPIInterface : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Offline READ IsOffline CONSTANT)
public:
  GoogleAnalyticsAPIInterface();

  Q_INVOKABLE void Pageview(const QString& Page);
  Q_INVOKABLE void ScreenView(const QString& Screen);
  Q_INVOKABLE void Event(const QString& Category, const QString& Action, const QString& Label, int Value);
  Q_INVOKABLE void Exception(const QString& Description, bool Fatal);
  bool IsOffline() const;

private:
  GoogleAnalytics* analytics;
};
