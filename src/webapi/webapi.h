// The owner of the program's online session: the web engine that makes every embedded
// page, the user's profile kept by the service, and the connection state that the
// program consults before it offers an online feature.
#pragma once

#include <QObject>
#include <QString>

#include "webapi/endpoints.h"

#include <memory>

class cWebAPIEngine;
class cWebUserConfiguration;
class QNetworkReply;

class cWebAPI : public QObject {
  Q_OBJECT
public:
  // The one owner, created on first use (on the user-interface thread).
  static cWebAPI& Instance();
  ~cWebAPI() override;

  // 0 not determined or being determined, 1 offline by choice, 2 unreachable, 3 no
  // confirmed session, 4 signed in and online.
  enum : int { StateUnknown = 0, StateOffline = 1, StateUnreachable = 2, StateNotConfirmed = 3, StateConnected = 4 };

  // Null without a GUI application (console and hosted modes).
  cWebAPIEngine* GetEngine() const { return engine.get(); }
  cWebUserConfiguration& GetUserConfiguration() const { return *userConfiguration; }
  int GetConnectionState() const { return state; }
  bool IsRefreshing() const { return refreshing; }
  // Stores a state without announcing it (a completed sign-in sets 4 this way).
  void SetConnectionState(int newState) { state = newState; }
  // Starts a determination of the state: ConnectionChanged at its start (state 0) and
  // at its end, also when the end brings the state it had before. With "Option.Offline"
  // set it ends at once in 1 without a request; otherwise one GET of the sign-in check
  // with the session cookie: 200 with a JSON object whose "signedIn" is true gives 4,
  // any other answer 3, a network or proxy failure or no answer in time 2.
  void RefreshConnectionState();
  // How long the check waits for its answer; 20 s unless a test shortens it.
  static void SetConnectionCheckTimeout(int milliseconds);

  // The id of the signed-in user; empty while nobody is signed in.
  static QString GetSignedInUserId();

signals:
  void ConnectionChanged();

private:
  cWebAPI();
  void EndDetermination(int result);
  void LoadProfileAfterSignIn();

  std::unique_ptr<cWebUserConfiguration> userConfiguration;
  std::unique_ptr<cWebAPIEngine> engine;
  int state = StateUnknown;
  bool refreshing = false;
  // The determination running; a newer one makes an older one's answer void.
  QNetworkReply* check = nullptr;
  // A determination ended in 4: the profile is loaded at the next change of the session.
  bool profileLoadDue = false;
};

// The session token of the signed-in user, empty when nobody is signed in.
QString GetSessionToken();

// The name the proxy password is kept under in the credential store.
QString ProxyPasswordName();

// The text every request of the program names itself with: "Kelvo/<version>
// (<operating system>; <interface language>)", made once per run.
QString GetUserAgent();
