// One web request that a caller waits for while the user interface keeps running: GET
// or POST, a timeout that every received part restarts, at most one redirection and
// never to a less safe scheme, a progress dialog with a cancel button once the request
// takes longer than two seconds, and SSL problems put to the user as a question. The
// error of the last request is kept for the whole process.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QProgressDialog;
class QTimer;
class QWidget;

class cNetworkAccessManager {
public:
  // Starts the request at once; postData null sends a GET.
  cNetworkAccessManager(QWidget* parent, const QUrl& url, const QByteArray* postData, int timeoutSeconds,
                        const QString& contentType);
  ~cNetworkAccessManager();
  cNetworkAccessManager(const cNetworkAccessManager&) = delete;
  cNetworkAccessManager& operator=(const cNetworkAccessManager&) = delete;

  // For callers that do not wait: told once when the request has ended, from inside
  // the network layer's signal, so the object must not be deleted right there.
  void SetFinishedHandler(std::function<void()> handler) { onFinished = std::move(handler); }
  // Background requests never put a progress dialog in front of the user.
  void SuppressProgress();

  bool IsFinished() const { return finished; }
  bool HasFailed() const { return failed; }
  // The URL as the user is shown it: without user name and password.
  QString GetDisplayUrl() const;
  // The progress dialog's text.
  QString GetProgressLabel() const;

  // The reply, decoded by its character set (UTF-8 when it names none).
  QString ReadAllText();
  QByteArray ReadAllBytes();
  // The next line without its line feed; a null text at the end of the reply.
  QString ReadLineText();

  // The last request's error: a blank, the network layer's code, a blank and its
  // description, then the SSL errors met; empty when it succeeded.
  static QString GetErrorText();
  static void ClearErrorText();

private:
  void Finish();
  void ShowProgress();
  QString Decode(const QByteArray& bytes) const;

  std::unique_ptr<QNetworkAccessManager> manager;
  QNetworkReply* reply = nullptr;
  QTimer* timeout = nullptr;
  QTimer* progressDelay = nullptr;
  QProgressDialog* progress = nullptr;
  QWidget* parent;
  QUrl url;
  QByteArray received;
  int readPosition = 0;
  QByteArray charset;
  QStringList sslErrors;
  bool finished = false;
  bool failed = false;
  std::function<void()> onFinished;
};
