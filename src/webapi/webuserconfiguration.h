// The user's three data-collection choices, held by the online account: the desktop
// analytics program, Google Analytics and personalised communication. Loaded from and
// saved to the content server, and mirrored in the settings keys
// "System.Analytics.DesktopAnalyticsProgram", "System.Analytics.GoogleAnalytics" and
// "System.Analytics.Communication" whenever the service confirmed them. The service
// keeps them in two documents: the user profile ("optin") and the program preferences
// ("desktopAnalyticsProgram", "googleAnalytics", "communicationUpdated", and
// "anonymousAnalytics", the default of both analytics choices).
#pragma once

#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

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
  // That the communication choice was made (a load that finds it unset switches
  // communication on).
  void SetCommunicationUpdated(bool on) { communicationUpdated = on; }
  bool IsBusy() const { return busy; }

  // Fetches the signed-in user's profile and program preferences (a document the
  // service does not hold yet is an empty one). Choices the account never made take
  // their defaults, each reported as a usage event, and are then saved at once. False,
  // with the completion dropped and never called, while another load or save runs.
  bool Load(tCompletion completion);
  // Sends the three choices; each document the service took is stored in the settings.
  bool Save(tCompletion completion);

private:
  void LoadReplyFinished(QNetworkReply* reply, std::unique_ptr<QJsonDocument>& document,
                         const tCompletion& completion);
  void LoadDone(const tCompletion& completion);
  void SaveReplyFinished(QNetworkReply* reply, bool preferences, const tCompletion& completion);
  void Track(QNetworkReply* reply);
  void Finish(const tCompletion& completion);

  bool communication = false;
  bool desktopAnalyticsProgram = false;
  bool googleAnalytics = false;
  bool communicationUpdated = false;
  std::unique_ptr<QJsonDocument> preferencesDocument;
  std::unique_ptr<QJsonDocument> profileDocument;
  int pendingRequests = 0;
  QStringList errors;
  bool busy = false;
  QList<QPointer<QNetworkReply>> replies;
};
