// One web request that a caller waits for while the user interface keeps running: a GET,
// or a POST of a text, with a time-out that every sign of progress restarts, a progress
// dialog with a cancel button once the request takes longer than two seconds, at most
// one followed redirection (never to a less safe scheme), and a question to the user
// about a server certificate past its expiry date. The error of the last request is
// kept for the whole process.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>

class QProgressDialog;
class QWidget;

class cNetworkAccessManager : public QNetworkAccessManager {
  Q_OBJECT
public:
  // Starts the request at once. A null post data text sends a GET, any other (also an
  // empty one) a POST of its UTF-8 bytes; a null content type sends
  // "text/html; charset=utf-8". Only a parent widget gets a progress dialog.
  cNetworkAccessManager(QWidget* parent, const QString& url, const QString& postData, int timeoutSeconds,
                        const QString& contentType);
  ~cNetworkAccessManager() override;

  // For callers that do not wait: told once when the request has ended, from inside
  // the network layer's signal, so the object must not be deleted right there.
  void SetFinishedHandler(std::function<void()> handler) { onFinished = std::move(handler); }
  // Background requests never put a progress dialog in front of the user.
  void SuppressProgress();

  bool IsFinished() const { return finished; }
  bool IsRedirected() const { return redirected; }
  // 0, the network layer's error code, or 1000 + the SSL error code of a refused
  // certificate.
  int GetErrorCode() const { return errorCode; }
  bool HasFailed() const { return errorCode != 0; }
  // The URL as the user is shown it: without user name and password.
  QString GetDisplayUrl() const;
  // The progress dialog's text.
  QString GetProgressLabel() const { return GetDisplayUrl(); }

  // The rest of the body decoded by DecodeReplyText; empty without a reply.
  QString ReadAllText();
  // The next line of the body, its line end included; empty at the end.
  QString ReadLineText();
  // The rest of the body as it came.
  QByteArray ReadAllBytes();
  // The bytes decoded by the charset of the reply's Content-Type; UTF-8 without one,
  // without a reply or for a charset no codec knows.
  QString DecodeReplyText(const QByteArray& bytes) const;

  // The last request's error: a blank, the code, a blank and the description, then the
  // refused SSL errors after "\nSSL error(s):\n", each followed by a line feed; empty
  // after a request that succeeded.
  static QString GetErrorText();
  static void SetErrorText(unsigned code, const QString& text);
  static void ClearErrorText();

private slots:
  void slotError(QNetworkReply::NetworkError code);
  void DownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
  void Finished();
  void End();
  void Timeout();
  void SslErrors(const QList<QSslError>& errors);

private:
  void SendRequest();
  void Finish();
  bool HasBody() const;
  // A text of the network layer with the URL shown without its user information and
  // any password as "***".
  QString Clean(const QString& text) const;

  QString url;
  QVariant contentType;
  QString postData;
  bool finished = false;
  bool redirected = false;
  int errorCode = 0;
  QTimer timer;
  QNetworkRequest request;
  QProgressDialog* progress = nullptr;
  QNetworkReply* reply = nullptr;
  std::function<void()> onFinished;
  bool told = false;
};
