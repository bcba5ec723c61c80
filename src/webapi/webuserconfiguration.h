// The user's three data-collection choices, held by the online account: the desktop
// analytics program, Google Analytics and personalised communication. Loaded from and
// saved to the content server, and mirrored in the settings keys
// "System.Analytics.DesktopAnalyticsProgram", "System.Analytics.GoogleAnalytics" and
// "System.Analytics.Communication" whenever the service confirmed them.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QNetworkReply;

class cWebUserConfiguration : public QObject {
  Q_OBJECT
public:
  // Errors of one load or save; empty when it went through.
  using tCompletion = std::function<void(const QStringList& errors)>;

  // The flags as the settings keys hold them (0 when missing, and then stored).
  explicit cWebUserConfiguration(QObject* parent = nullptr);
  // A load or save still running ends without calling back.
  ~cWebUserConfiguration() override;

  bool GetCommunication() const { return communication; }
  bool GetDesktopAnalyticsProgram() const { return desktopAnalyticsProgram; }
  bool GetGoogleAnalytics() const { return googleAnalytics; }
  void SetCommunication(bool on) { communication = on; }
  void SetDesktopAnalyticsProgram(bool on) { desktopAnalyticsProgram = on; }
  void SetGoogleAnalytics(bool on) { googleAnalytics = on; }
  bool IsBusy() const { return pending > 0; }

  // Fetches the signed-in user's two records. Choices the account never made take
  // their defaults, which are then saved at once. False (and the completion dropped)
  // while another load or save runs.
  bool Load(tCompletion completion);
  // Sends the three choices; each record the service took is stored in the settings.
  bool Save(tCompletion completion);

  // The records' addresses below the content server, for the user's id.
  static QString OptInUrl(const QString& userId);
  static QString AnalyticsUrl(const QString& userId);

private:
  // A finished reply's JSON object; a record not there yet is an empty one. An error
  // text is added to the list otherwise, for a load the status text without the point.
  QJsonObject ReadRecord(QNetworkReply* reply, bool load);
  void Track(QNetworkReply* reply);
  void LoadDone();
  void StoreSettings(bool optIn, bool analytics) const;

  bool communication = false;
  bool desktopAnalyticsProgram = false;
  bool googleAnalytics = false;
  bool communicationUpdated = false;
  int pending = 0;
  QStringList errors;
  QJsonObject optInRecord;
  QJsonObject analyticsRecord;
  tCompletion completion;
  QList<QPointer<QNetworkReply>> replies;
};
