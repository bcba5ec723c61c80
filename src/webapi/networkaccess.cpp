#include "webapi/networkaccess.h"

#include "kelvoassert.h"
#include "messages.h"
#include "webapi/webapi.h"

#include <QDateTime>
#include <QLocale>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QTextCodec>
#include <QUrl>
#include <QWidget>

namespace NetworkState {
// The process-wide report of the last request, and the URLs whose expired
// certificate the user accepted during this run.
QString lastError;
QStringList sslErrors;
QSet<QString> tolerated;
} // namespace NetworkState

cNetworkAccessManager::cNetworkAccessManager(QWidget* parent, const QString& address, const QString& post,
                                             int timeoutSeconds, const QString& type)
    : url(address), contentType(type.isNull() ? QStringLiteral("text/html; charset=utf-8") : type), postData(post)
{
  if (parent) {
    progress = new QProgressDialog(parent);
    progress->setValue(0);
    progress->setMinimumDuration(2000);
    connect(progress, &QProgressDialog::canceled, this, &cNetworkAccessManager::End);
  }
  timer.setSingleShot(true);
  timer.setInterval(timeoutSeconds * 1000);
  connect(&timer, &QTimer::timeout, this, &cNetworkAccessManager::Timeout);
  ClearErrorText();
  if (progress)
    progress->setLabelText(GetDisplayUrl());
  SendRequest();
  timer.start();
}

cNetworkAccessManager::~cNetworkAccessManager()
{
  delete progress;
  // The replies go with the base class; none may call back into a half-destroyed object.
  for (QNetworkReply* child : findChildren<QNetworkReply*>()) {
    child->disconnect(this);
    if (child->isRunning())
      child->abort();
  }
}

QString cNetworkAccessManager::GetDisplayUrl() const
{
  return QUrl::fromUserInput(url).toString(QUrl::RemoveUserInfo);
}

QString cNetworkAccessManager::Clean(const QString& text) const
{
  const QUrl parsed = QUrl::fromUserInput(url);
  QString cleaned = text;
  for (const QString& form : {url, parsed.toString(), parsed.toString(QUrl::FullyEncoded), parsed.toDisplayString()})
    if (!form.isEmpty())
      cleaned.replace(form, GetDisplayUrl());
  if (!parsed.password().isEmpty())
    cleaned.replace(parsed.password(), QStringLiteral("***"));
  return cleaned;
}

void cNetworkAccessManager::SendRequest()
{
  request = QNetworkRequest(QUrl::fromUserInput(url));
  request.setRawHeader("User-Agent", GetUserAgent().toLatin1());
  request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  // Redirections are followed here, once, and never to a less safe scheme.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  reply = postData.isNull() ? get(request) : post(request, postData.toUtf8());
  connect(reply, &QNetworkReply::finished, this, &cNetworkAccessManager::Finished);
  connect(reply, &QNetworkReply::errorOccurred, this, &cNetworkAccessManager::slotError);
  connect(reply, &QNetworkReply::downloadProgress, this, &cNetworkAccessManager::DownloadProgress);
  connect(reply, &QNetworkReply::sslErrors, this, &cNetworkAccessManager::SslErrors);
}

void cNetworkAccessManager::slotError(QNetworkReply::NetworkError code)
{
  if (sender() != reply)
    return;
  errorCode = code;
  SetErrorText(static_cast<unsigned>(code), Clean(reply->errorString()));
}

void cNetworkAccessManager::DownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
  if (sender() != reply)
    return;
  timer.start();
  if (bytesTotal != 0 && progress)
    progress->setValue(static_cast<int>(bytesReceived * 100 / bytesTotal));
}

void cNetworkAccessManager::Finished()
{
  if (sender() != reply || finished)
    return;
  const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
  if (target.isValid() && GetErrorText().isEmpty() && !redirected) {
    const QUrl current = QUrl::fromUserInput(url);
    const QUrl next = current.resolved(target.toUrl());
    if (current.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https")) {
      // A request over TLS never goes on in the clear.
      errorCode = QNetworkReply::InsecureRedirectError;
      SetErrorText(static_cast<unsigned>(errorCode), TR("Redirection from %1 to a less secure address refused")
                                                        .arg(GetDisplayUrl()));
      Finish();
      return;
    }
    QNetworkReply* old = reply;
    old->disconnect(this);
    old->close();
    old->deleteLater();
    url = next.toString();
    ClearErrorText();
    SendRequest();
    redirected = true;
    return;
  }
  Finish();
}

void cNetworkAccessManager::Finish()
{
  timer.stop();
  if (progress)
    progress->reset();
  finished = true;
  if (onFinished && !told) {
    told = true;
    onFinished();
  }
}

void cNetworkAccessManager::End()
{
  if (reply)
    reply->close();
  Finish();
}

void cNetworkAccessManager::Timeout()
{
  End();
}

void cNetworkAccessManager::SslErrors(const QList<QSslError>& errors)
{
  if (sender() != reply)
    return;
  QList<QSslError> ignored;
  for (const QSslError& error : errors) {
    if (error.error() == QSslError::CertificateExpired) {
      bool accepted = NetworkState::tolerated.contains(url);
      if (!accepted) {
        // The user's time to answer is no silence of the server.
        const bool running = timer.isActive();
        timer.stop();
        accepted = ShowMessage(mkWarning | mbOk | mbCancel,
                               TR("An SSL error occurred: ") + error.errorString() + QStringLiteral(".\n") +
                                   TR("This could be a security issue or due to a known SSL problem\n"
                                      "on some Windows platforms. Continue anyway?")) == mbOk;
        if (running)
          timer.start();
      }
      if (accepted) {
        NetworkState::tolerated.insert(url);
        ignored << error;
        continue;
      }
    }
    QString description = error.errorString();
    const QSslCertificate certificate = error.certificate();
    if (!certificate.isNull())
      description += TR("\n   (Certificate issuer '%1', Expiration date %2).")
                         .arg(certificate.issuerInfo(QSslCertificate::Organization).join(QLatin1Char(' ')),
                              QLocale::system().toString(certificate.expiryDate().date(), QLocale::ShortFormat));
    const int code = 1000 + static_cast<int>(error.error());
    if (errorCode == 0)
      errorCode = code;
    NetworkState::sslErrors << QStringLiteral("   %1 %2").arg(QString::number(code), description);
  }
  if (!ignored.isEmpty())
    reply->ignoreSslErrors(ignored);
}

void cNetworkAccessManager::SuppressProgress()
{
  delete progress;
  progress = nullptr;
}

QString cNetworkAccessManager::DecodeReplyText(const QByteArray& bytes) const
{
  QTextCodec* codec = nullptr;
  if (reply) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^;\"\\s]+)"));
    const QRegularExpressionMatch match =
        charset.match(reply->header(QNetworkRequest::ContentTypeHeader).toString());
    if (match.hasMatch())
      codec = QTextCodec::codecForName(match.captured(1).toLatin1());
  }
  if (!codec)
    codec = QTextCodec::codecForName("UTF-8");
  return codec->toUnicode(bytes);
}

QString cNetworkAccessManager::ReadAllText()
{
  return HasBody() ? DecodeReplyText(reply->readAll()) : QString();
}

QString cNetworkAccessManager::ReadLineText()
{
  return HasBody() ? DecodeReplyText(reply->readLine()) : QString();
}

QByteArray cNetworkAccessManager::ReadAllBytes()
{
  return HasBody() ? reply->readAll() : QByteArray();
}

bool cNetworkAccessManager::HasBody() const
{
  // A reply closed by the time-out or the cancel button has nothing left to read.
  return reply && reply->isOpen();
}

QString cNetworkAccessManager::GetErrorText()
{
  QString text = NetworkState::lastError;
  if (!NetworkState::sslErrors.isEmpty()) {
    text += QStringLiteral("\nSSL error(s):\n");
    for (const QString& entry : NetworkState::sslErrors)
      text += entry + QLatin1Char('\n');
  }
  return text;
}

void cNetworkAccessManager::SetErrorText(unsigned code, const QString& text)
{
  NetworkState::lastError = QStringLiteral(" %1 %2").arg(QString::number(code), text);
}

void cNetworkAccessManager::ClearErrorText()
{
  NetworkState::lastError.clear();
  NetworkState::sslErrors.clear();
}
