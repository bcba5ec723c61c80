// Usage analytics of the program: the process-wide client that posts measurement hits.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class GoogleAnalytics {
public:
  static GoogleAnalytics& Instance();

  // Analytics is off until the user agrees to it; while off nothing is sent.
  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }

  // Queues an exception hit with its description and fatal mark; the caller never
  // waits for it and gets no result.
  void SendException(const QString& description, bool fatal);
  // Queues an event hit.
  void SendEvent(const QString& category, const QString& action, const QString& label, int value);

  // Where a page view stands in the visit.
  enum tSessionControl { scNone, scStart, scEnd };
  // Queues a page view; done runs once the hit is complete: when the sender has taken
  // it, or at once while analytics is off.
  void PageViewWithCallback(const QString& page, tSessionControl session, std::function<void()> done);
  void ScreenView(const QString& screen);

  // Hits waiting to be posted, oldest first, and their removal by the sender.
  const QStringList& PendingHits() const { return pending; }
  QStringList TakePendingHits();

private:
  GoogleAnalytics() = default;
  bool enabled = false;
  QStringList pending;
  // Completion calls of the hits still pending, run when the sender takes them.
  QList<std::function<void()>> completions;
};
