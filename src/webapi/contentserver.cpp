#include "webapi/contentserver.h"

#include "kelvorc.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

namespace ContentServer {

const char* const AddressKey = "Web.ContentServer";
const char* const DefaultAddress = "https://content.velmonte.com/api/v1";

} // namespace ContentServer

cContentServer& cContentServer::Instance()
{
  static cContentServer server;
  return server;
}

cContentServer::cContentServer() : manager(std::make_unique<QNetworkAccessManager>()) {}

cContentServer::~cContentServer() = default;

QString cContentServer::GetAddress() const
{
  QString address = KelvoRc.GetString(QString::fromLatin1(ContentServer::AddressKey),
                                      QString::fromLatin1(ContentServer::DefaultAddress));
  while (address.endsWith(QLatin1Char('/')))
    address.chop(1);
  return address;
}

QNetworkReply* cContentServer::ExportPackage(const QString& assetId, int version)
{
  QUrl url(GetAddress() + QStringLiteral("/assets/") + QString::fromLatin1(QUrl::toPercentEncoding(assetId)) +
           QStringLiteral("/export"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("format"), QStringLiteral("lbr"));
  if (version >= 0)
    query.addQueryItem(QStringLiteral("version"), QString::number(version));
  url.setQuery(query);
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "application/xml");
  return manager->get(request);
}

QNetworkReply* cContentServer::CheckHealth()
{
  QNetworkRequest request(QUrl(QStringLiteral("%1/Health").arg(GetAddress())));
  request.setRawHeader("Accept", "application/json");
  return manager->get(request);
}

QNetworkReply* cContentServer::Get(const QUrl& url)
{
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kelvo/" KELVO_VERSION_TEXT));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  return manager->get(request);
}

QNetworkReply* cContentServer::Post(const QUrl& url, const QByteArray& body, const QString& contentType)
{
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  if (!contentType.isNull())
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  return manager->post(request, body);
}

cKilnorReplyError::cKilnorReplyError(const QString& text, int networkError, int httpStatus)
  : std::runtime_error(text.toStdString()), networkError(networkError), httpStatus(httpStatus)
{
}

cKilnorInvalidResponseError::cKilnorInvalidResponseError(const QString& text) : std::runtime_error(text.toStdString())
{
}

void CheckReply(QNetworkReply* reply)
{
  if (!reply)
    throw cKilnorReplyError(QStringLiteral("No reply"), QNetworkReply::UnknownNetworkError, 0);
  if (reply->error() != QNetworkReply::NoError)
    throw cKilnorReplyError(reply->errorString(), reply->error(),
                            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
}

QJsonDocument ParseJsonReply(QNetworkReply* reply)
{
  CheckReply(reply);
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    throw cKilnorInvalidResponseError(QStringLiteral("Expected JSON"));
  return document;
}
