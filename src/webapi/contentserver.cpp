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

bool cContentServer::CheckReply(QNetworkReply* reply)
{
  return reply && reply->error() == QNetworkReply::NoError;
}

bool cContentServer::ParseJsonReply(QNetworkReply* reply, QJsonObject& object)
{
  if (!reply)
    return false;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return false;
  object = document.object();
  return true;
}
