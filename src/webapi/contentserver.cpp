#include "webapi/contentserver.h"

#include "application/version.h"
#include "kelvorc.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QHttpMultiPart>
#include <QHttpPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

namespace ContentServer {

const char* const AddressKey = "Web.ContentServer";
const char* const DefaultAddress = "https://content.velmonte.com/api/v1";

// A piece of a request address: everything outside the unreserved characters is
// percent-encoded, so "/", "?", "#" and "&" stay inside their piece.
QString Piece(const QString& text)
{
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString Address()
{
  return cContentServer::Instance().GetAddress();
}

// An id or URN of the cloud inside a path or a query value: as Piece, but the colons of
// URNs stay as they are.
QString CloudPiece(const QString& text)
{
  return QString::fromLatin1(QUrl::toPercentEncoding(text, ":"));
}

QString ProxySuffix()
{
  return GetDevEnvironment().startsWith(QLatin1String("BETA")) ? QStringLiteral("QA") : QString();
}

QString WithoutTrailingSlash(QString address)
{
  while (address.endsWith(QLatin1Char('/')))
    address.chop(1);
  return address;
}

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

QString cContentServer::GetDataManagementProxyAddress() const
{
  return GetAddress() + QStringLiteral("/actions/kilnorDmProxy") + ContentServer::ProxySuffix();
}

QString cContentServer::GetWorkInProgressProxyAddress() const
{
  return GetAddress() + QStringLiteral("/actions/wipProxy") + ContentServer::ProxySuffix();
}

QString cContentServer::GetZuntAddress() const
{
  if (!qgetenv("KELVODEVENVIRONMENT").isEmpty()) {
    const QString own = qEnvironmentVariable("KELVO_ZUNT_URL");
    if (!own.isEmpty())
      return ContentServer::WithoutTrailingSlash(own);
  }
  return ContentServer::WithoutTrailingSlash(GetZuntServiceUrl());
}

QNetworkReply* cContentServer::ListProjectHubs()
{
  return Get(QUrl(GetDataManagementProxyAddress() + QStringLiteral("/project/v1/hubs")));
}

QNetworkReply* cContentServer::ListHubProjects(const QString& hubId)
{
  return Get(QUrl(QStringLiteral("%1/project/v1/hubs/%2/projects")
                      .arg(GetDataManagementProxyAddress(), ContentServer::CloudPiece(hubId))));
}

QNetworkReply* cContentServer::GetProjectFolder(const QString& projectId, const QString& folderId)
{
  return Get(QUrl(QStringLiteral("%1/data/v1/projects/%2/folders/%3")
                      .arg(GetDataManagementProxyAddress(), ContentServer::CloudPiece(projectId),
                           ContentServer::CloudPiece(folderId))));
}

QNetworkReply* cContentServer::GetFolderContents(const QString& folderUrn, int offset, int limit)
{
  // One pass: a later arg() would take the "%3" of an encoded "=" in the URN for a marker.
  return Get(QUrl(QStringLiteral("%1/API/Halcyn/GetFolderContents?folderUrn=%2&offset=%3&limit=%4")
                      .arg(GetZuntAddress(), ContentServer::CloudPiece(folderUrn), QString::number(offset),
                           QString::number(limit))));
}

QNetworkReply* cContentServer::GetLineage(const QString& lineageUrn)
{
  return Get(QUrl(QStringLiteral("%1/storage/v3/lineages/%2")
                      .arg(GetWorkInProgressProxyAddress(), ContentServer::CloudPiece(lineageUrn))));
}

QString cContentServer::MemberOrOwnerHubsUrl()
{
  return ContentServer::Address() + QStringLiteral("/hubs/memberownerof");
}

QNetworkReply* cContentServer::ListMemberOrOwnerHubs()
{
  return Get(QUrl(MemberOrOwnerHubsUrl()));
}

QNetworkReply* cContentServer::CreateFolder(const QString& parentUrn, const QString& folderName, bool createProject)
{
  const QString url = QStringLiteral("%1/API/Halcyn/CreateFolder?parentUrn=%2&folderName=%3&createProject=%4")
                          .arg(GetZuntAddress(), ContentServer::Piece(parentUrn), ContentServer::Piece(folderName),
                               createProject ? QStringLiteral("true") : QStringLiteral("false"));
  return Post(QUrl(url), QByteArrayLiteral("text"), QStringLiteral("application/vnd.api+json"));
}

QNetworkReply* cContentServer::ExportPackage(const QString& assetId, int version)
{
  return ExportResource(QStringLiteral("packages"), assetId, version);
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
  request.setRawHeader("User-Agent", GetUserAgent().toLatin1());
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  return manager->get(request);
}

QNetworkReply* cContentServer::Delete(const QUrl& url)
{
  QNetworkRequest request(url);
  request.setRawHeader("User-Agent", GetUserAgent().toLatin1());
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  return manager->deleteResource(request);
}

QNetworkReply* cContentServer::Post(const QUrl& url, const QByteArray& body, const QString& contentType)
{
  QNetworkRequest request(url);
  request.setRawHeader("User-Agent", GetUserAgent().toLatin1());
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  if (!contentType.isNull())
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  return manager->post(request, body);
}

cKilnorReplyError::cKilnorReplyError(const QString& text, int networkError, int httpStatus)
    : std::runtime_error(text.toStdString()), networkError(networkError), httpStatus(httpStatus)
{
}

cKilnorInvalidResponseError::cKilnorInvalidResponseError(const QString& text)
    : std::runtime_error(text.toStdString())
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

void CheckReplyMessage(QNetworkReply* reply)
{
  if (!reply)
    throw cKilnorReplyError(QStringLiteral("No reply"), QNetworkReply::UnknownNetworkError, 0);
  if (reply->error() == QNetworkReply::NoError)
    return;
  const QJsonDocument body = QJsonDocument::fromJson(reply->readAll());
  throw cKilnorReplyError(body.object().value(QLatin1String("Message")).toString(), reply->error(),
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

QString cContentServer::ResourceExportUrl(const QString& kind, const QString& id, int version)
{
  QString url = ContentServer::Address() + QLatin1Char('/') + ContentServer::Piece(kind) + QLatin1Char('/') +
                ContentServer::Piece(id) + QStringLiteral("/export?type=kelvo&datamodel_version=") +
                GetVersionString();
  if (version != -1)
    url += QStringLiteral("&version=%1").arg(version);
  return url;
}

QString cContentServer::MultiResourceUrl(const QList<QPair<QString, QString>>& pairs)
{
  QString url = ContentServer::Address() + QStringLiteral("/actions/multiResource?");
  for (const auto& pair : pairs)
    url += QStringLiteral("%1:%2&").arg(ContentServer::Piece(pair.first), ContentServer::Piece(pair.second));
  return url;
}

QString cContentServer::PackageThumbnailUrl(const QString& id, const QString& version)
{
  return QStringLiteral("%1/packages/%2/thumbnail?version=%3")
      .arg(ContentServer::Address(), ContentServer::Piece(id), ContentServer::Piece(version));
}

QByteArray cContentServer::CreateResourceBody(const QString& hub, const QString& name)
{
  QByteArray body = "{";
  if (!hub.isNull()) {
    body += " \"hub\": " + hub.toUtf8();
    if (!name.isEmpty())
      body += ",";
  }
  if (!name.isEmpty()) {
    // The name as the body of a JSON string, escaped as JSON requires.
    const QByteArray quoted = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
    body += " \"name\": " + quoted.mid(1, quoted.size() - 2);
  }
  body += "}";
  return body;
}

QNetworkReply* cContentServer::Import(const QString& kind, const QString& id, const QString& fileName,
                                      const QByteArray& data)
{
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; filename=\"%1\"").arg(fileName));
  part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml"));
  part.setBody(data);
  multipart->append(part);
  QNetworkRequest request(
      QUrl(QStringLiteral("%1/%2/%3/import")
               .arg(ContentServer::Address(), ContentServer::Piece(kind), ContentServer::Piece(id))));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = manager->post(request, multipart);
  multipart->setParent(reply);
  return reply;
}

QNetworkReply* cContentServer::GetImportStatus(const QString& kind, const QString& id)
{
  return Get(QUrl(QStringLiteral("%1/%2/%3/import/status")
                      .arg(ContentServer::Address(), ContentServer::Piece(kind), ContentServer::Piece(id))));
}

QNetworkReply* cContentServer::CreateResource(const QString& path, const QString& hub, const QString& name)
{
  return Post(QUrl(ContentServer::Address() + QLatin1Char('/') + ContentServer::Piece(path)),
              CreateResourceBody(hub, name), QStringLiteral("application/json"));
}

QNetworkReply* cContentServer::ExportResource(const QString& kind, const QString& id, int version)
{
  return Get(QUrl(ResourceExportUrl(kind, id, version)));
}

QNetworkReply* cContentServer::GetLibraryList(int start)
{
  return Get(QUrl(QStringLiteral("%1/libraries?start=%2").arg(GetAddress()).arg(start)));
}

QNetworkReply* cContentServer::ExportLibrary(const QString& id, int version)
{
  return ExportResource(QStringLiteral("libraries"), id, version);
}

QNetworkReply* cContentServer::GetLibrary(const QString& id)
{
  return Get(QUrl(GetAddress() + QStringLiteral("/libraries/") + ContentServer::Piece(id)));
}

QNetworkReply* cContentServer::GetResources(const QList<QPair<QString, QString>>& pairs)
{
  return Get(QUrl(MultiResourceUrl(pairs)));
}

QNetworkReply* cContentServer::GetPackageThumbnail(const QString& id, const QString& version)
{
  return Get(QUrl(PackageThumbnailUrl(id, version)));
}
