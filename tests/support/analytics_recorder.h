// The collection service of usage analytics as tests see it: a local server on
// 127.0.0.1 that every hit of the program goes to once the recorder is first used, and
// that records each hit whole. Hits are told in the order the program sent them (each
// has a connection of its own, so they may arrive in another), and only once they
// arrived. Process-wide, like the analytics client itself.
#pragma once

#include <QString>
#include <QStringList>

class tHttpServer;

class tAnalyticsRecorder {
public:
  tAnalyticsRecorder();

  // The user's consent ("System.Analytics.GoogleAnalytics"), with the program online.
  void SetEnabled(bool on);
  bool IsEnabled() const;
  // The hits that arrived, each from its type on ("t=event&ec=...&ev=1"), a session
  // control of the common part appended ("&sc=start"); first every hit on its way is
  // waited for.
  QStringList PendingHits();
  QStringList TakePendingHits();
  // The whole request targets of the hits that arrived, "/collect?v=1&tid=..." each, in
  // the order they were sent.
  QStringList Targets();

private:
  void WaitForHitsInFlight();

  tHttpServer* server;
  // The targets as the program sent them.
  QStringList sent;
  int taken = 0;
};

tAnalyticsRecorder& AnalyticsRecorder();
