/*
 * Builds the request addresses of the content service, of the two proxies below it and of the Zunt
 * service, and sends the requests. GET requests go through SendGetRequest and the other verbs
 * through Send; both return the reply at once, without waiting for the answer. One network manager
 * works without a cache, the other with a disk cache, and both carry the session cookie, which is
 * rebuilt when the addresses or the session change. Once a reply has finished, CheckReply,
 * CheckReplyMessage or ParseJsonReply turns a failure into an exception.
 */
#include "webapi/contentserver.h"

#include "application/version.h"
#include "kelvorc.h"
#include "operations/async/transactionmanager.h"
#include "operations/async/updatemanagedfoldersinformation.h"
#include "files.h"
#include "webapi/credentialstore.h"
#include "webapi/endpoints.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QHttpMultiPart>
#include <QHttpPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

namespace ContentServer {

// A piece of a request address: everything outside the unreserved characters is
// percent-encoded, so "/", "?", "#" and "&" stay inside their piece.
QString Piece(const QString& text)
{
  // The text is encoded as UTF-8 first, so the result is plain ASCII and the Latin-1 conversion
  // loses nothing: "a/b" becomes "a%2Fb".
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString Address()
{
  // Goes through Instance(), so a changed endpoint is picked up before the address is read.
  return cContentServer::Instance().GetAddress();
}

// An id or URN of the cloud inside a path or a query value: as Piece, but the colons of
// URNs stay as they are.
QString CloudPiece(const QString& text)
{
  // "urn:a:b/1" becomes "urn:a:b%2F1": the slash before a version is still encoded and does not
  // split the path.
  return QString::fromLatin1(QUrl::toPercentEncoding(text, ":"));
}

QString WithoutTrailingSlash(QString address)
{
  // Paths are appended with their own leading "/", so a slash left here would double it.
  while (address.endsWith(QLatin1Char('/')))
    address.chop(1);
  return address;
}

} // namespace ContentServer

cContentServer& cContentServer::Instance()
{
  static cContentServer* server = nullptr;
  static int generation = -1;
  // Created on first use and not deleted here, so the returned reference stays valid until the
  // program ends.
  if (!server) {
    generation = GetEndpointGeneration();
    server = new cContentServer(GetContentApiUrl(), GetZuntServiceUrl());
  } else if (generation != GetEndpointGeneration()) {
    // The existing object gets the new addresses instead of being replaced, so references, signal
    // connections and running replies survive. The check runs on a call of Instance(); a caller
    // that keeps the reference does not notice a change by itself.
    generation = GetEndpointGeneration();
    server->SetAddresses(GetContentApiUrl(), GetZuntServiceUrl());
  }
  return *server;
}

cContentServer::cContentServer(const QString& contentUrl, const QString& zuntUrl, QObject* parent)
    : QObject(parent), plainManager(std::make_unique<QNetworkAccessManager>()),
      cachedManager(std::make_unique<QNetworkAccessManager>())
{
  // The cache belongs to its manager and goes away with it.
  auto* cache = new QNetworkDiskCache(cachedManager.get());
  cache->setCacheDirectory(GetAppDataDirectory() + QStringLiteral("/cache"));
  // The default is 50 MiB: 50 * 1024 * 1024 bytes.
  cache->setMaximumCacheSize(KelvoRc.GetInt(QStringLiteral("Option.ThumbnailsDiskCacheBytes"), 52428800));
  cachedManager->setCache(cache);
  // A login, logout or other session change reaches the cookies through this signal, with no new
  // addresses needed.
  connect(&cUserSession::Instance(), &cUserSession::Changed, this, &cContentServer::ApplySessionCookies);
  // Comes last because it ends in ApplySessionCookies, which needs both managers.
  SetAddresses(contentUrl, zuntUrl);
}

cContentServer::~cContentServer() = default;

void cContentServer::SetAddresses(const QString& content, const QString& zunt)
{
  // Trimmed before the proxy addresses are derived from it. All addresses are assigned afresh on
  // each call, so the "QA" below cannot pile up when the endpoints change again.
  contentUrl = ContentServer::WithoutTrailingSlash(content);
  workInProgressProxyUrl = contentUrl + QStringLiteral("/actions/wipProxy");
  dataManagementProxyUrl = contentUrl + QStringLiteral("/actions/kilnorDmProxy");
  zuntUrl = ContentServer::WithoutTrailingSlash(zunt);
  // Only a selected development environment redirects the proxies and the MCAD
  // service; an ordinary user's stray variables change nothing.
  const QString environment = GetDevEnvironment();
  if (!environment.isEmpty()) {
    // A prefix test: any environment whose name begins with "BETA" takes the QA proxies.
    if (environment.startsWith(QLatin1String("BETA"))) {
      workInProgressProxyUrl += QStringLiteral("QA");
      dataManagementProxyUrl += QStringLiteral("QA");
    }
    // Inside a development environment this variable wins over the address passed in, which stays
    // in force when the variable is unset or empty.
    const QString own = qEnvironmentVariable("KELVO_ZUNT_URL");
    if (!own.isEmpty())
      zuntUrl = ContentServer::WithoutTrailingSlash(own);
  }
  // The cookies are bound to the hosts, so they are rebuilt once the addresses are final.
  ApplySessionCookies();
}

void cContentServer::ApplySessionCookies()
{
  const QByteArray token = GetSessionToken().toUtf8();
  for (QNetworkAccessManager* manager : {plainManager.get(), cachedManager.get()}) {
    // Each manager needs a jar of its own, as setCookieJar takes ownership. The new jar replaces
    // the old one whole, so cookies that servers have set since are dropped as well.
    auto* jar = new QNetworkCookieJar;
    for (const QString& address : {contentUrl, zuntUrl}) {
      const QUrl url(address);
      // An empty or unparsable address has no host to bind a cookie to.
      if (url.host().isEmpty())
        continue;
      QNetworkCookie cookie("CS_SESSION", token);
      // Without a leading dot the domain matches this host alone, not its subdomains. If both
      // addresses share a host, the second cookie replaces the first.
      cookie.setDomain(url.host());
      cookie.setPath(QStringLiteral("/"));
      // A secure cookie is not sent over plain http, so an http address needs the flag off to get
      // its session.
      cookie.setSecure(url.scheme() == QLatin1String("https"));
      jar->insertCookie(cookie);
    }
    manager->setCookieJar(jar);
  }
}

// Sets the proxy for the whole application, not just for the two managers here. Type 0 follows the
// system, 1 connects directly, 2 is an HTTP proxy and 3 a SOCKS5 proxy; other values leave the
// choice to Qt's default type.
void cContentServer::ApplyProxySettings()
{
  const int type = KelvoRc.GetInt(QStringLiteral("System.Proxy.Type"), 0, false);
  if (type == 0) {
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    return;
  }
  if (type == 1) {
    // The system configuration has to be switched off explicitly, or it would still be consulted
    // after an earlier type 0.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    return;
  }
  const QNetworkProxy::ProxyType kind = type == 2   ? QNetworkProxy::HttpProxy
                                        : type == 3 ? QNetworkProxy::Socks5Proxy
                                                    : QNetworkProxy::DefaultProxy;
  QNetworkProxy proxy(kind, KelvoRc.GetStringWithDefault(QStringLiteral("System.Proxy.Server"), ""),
                      static_cast<quint16>(KelvoRc.GetInt(QStringLiteral("System.Proxy.Port"), 8080, false)));
  // The user name comes from the settings, the password from the credential store, and both are
  // read just when authentication is switched on.
  if (KelvoRc.GetInt(QStringLiteral("System.Proxy.Auth"), 0) != 0) {
    proxy.setUser(KelvoRc.GetStringWithDefault(QStringLiteral("System.Proxy.User"), ""));
    proxy.setPassword(cCredentialStore::Instance().Read(ProxyPasswordName()));
  }
  // Setting an application proxy also ends the use of the system configuration, so this path needs
  // no separate call for it.
  QNetworkProxy::setApplicationProxy(proxy);
}

// Chooses the form of the request by what is passed: a multipart first, then a body, and with
// neither a DELETE. In that last case verb is not used, so a request of another kind must bring a
// body, even an empty one.
QNetworkReply* cContentServer::Send(const QByteArray& verb, const QString& url, const QByteArray* body,
                                    QHttpMultiPart* multipart, const QString& contentType)
{
  QNetworkRequest request(QUrl::fromUserInput(url));
  // Redirects are followed, but not from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  // Null and empty differ: a null type leaves the header to Qt, which for a multipart writes the
  // type together with its boundary.
  if (!contentType.isNull())
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  QNetworkReply* reply = nullptr;
  if (multipart) {
    reply = plainManager->sendCustomRequest(request, verb, multipart);
    // The multipart is read while the request is being sent, so it has to outlive this call. The
    // reply becomes its owner, and the caller must not delete it.
    multipart->setParent(reply);
  } else if (body) {
    // The manager keeps its own copy of the bytes, so the caller's body may go out of scope at
    // once.
    reply = plainManager->sendCustomRequest(request, verb, *body);
  } else {
    reply = plainManager->deleteResource(request);
  }
  return reply;
}

// Shared by Get and GetCached, which differ in the manager they pass: the same headers and
// redirect rule apply with and without the disk cache.
QNetworkReply* cContentServer::SendGetRequest(QNetworkAccessManager& manager, const QString& url)
{
  QNetworkRequest request(QUrl::fromUserInput(url));
  request.setRawHeader("User-Agent", GetUserAgent().toLatin1());
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  return manager.get(request);
}

QNetworkReply* cContentServer::Get(const QString& url)
{
  return SendGetRequest(*plainManager, url);
}

QNetworkReply* cContentServer::GetCached(const QString& url)
{
  // Answers may come from the disk cache and be older than the server's state, so this suits
  // content that does not change under its address.
  return SendGetRequest(*cachedManager, url);
}

QNetworkReply* cContentServer::Post(const QString& url, const QByteArray& body, const QString& contentType)
{
  return Send("POST", url, &body, nullptr, contentType);
}

QNetworkReply* cContentServer::PostMultipart(const QString& url, QHttpMultiPart* multipart, const QString& contentType)
{
  // Ownership of the multipart passes to the reply in Send. A caller that gives a content type
  // must include the boundary itself.
  return Send("POST", url, nullptr, multipart, contentType);
}

QNetworkReply* cContentServer::Put(const QString& url, const QByteArray& body, const QString& contentType)
{
  return Send("PUT", url, &body, nullptr, contentType);
}

QNetworkReply* cContentServer::PutMultipart(const QString& url, QHttpMultiPart* multipart, const QString& contentType)
{
  return Send("PUT", url, nullptr, multipart, contentType);
}

QNetworkReply* cContentServer::Delete(const QString& url)
{
  // The two null pointers select the DELETE branch of Send.
  return Send("DELETE", url, nullptr, nullptr, QString());
}

QNetworkReply* cContentServer::ListProjectHubs()
{
  // The hubs of the data management proxy, whose ids ListHubProjects takes; ListHubs asks the
  // content service for its own hubs instead.
  return Get(GetDataManagementProxyAddress() + QStringLiteral("/project/v1/hubs"));
}

QNetworkReply* cContentServer::ListHubProjects(const QString& hubId)
{
  return Get(QStringLiteral("%1/project/v1/hubs/%2/projects")
                      .arg(GetDataManagementProxyAddress(), ContentServer::CloudPiece(hubId)));
}

QNetworkReply* cContentServer::GetProjectFolder(const QString& projectId, const QString& folderId)
{
  // Both ids go in with a single arg() call, so percent signs from the encoding of the first are
  // not taken for place markers.
  return Get(QStringLiteral("%1/data/v1/projects/%2/folders/%3")
                      .arg(GetDataManagementProxyAddress(), ContentServer::CloudPiece(projectId),
                           ContentServer::CloudPiece(folderId)));
}

QNetworkReply* cContentServer::GetFolderContents(const QString& folderUrn, int offset, int limit)
{
  // One pass: a later arg() would take the "%3" of an encoded "=" in the URN for a marker.
  return Get(QStringLiteral("%1/API/Halcyn/GetFolderContents?folderUrn=%2&offset=%3&limit=%4")
                      .arg(GetZuntAddress(), ContentServer::CloudPiece(folderUrn), QString::number(offset),
                           QString::number(limit)));
}

QNetworkReply* cContentServer::GetProjectItem(const QString& projectId, const QString& itemId)
{
  return Get(QStringLiteral("%1/data/v1/projects/%2/items/%3")
                      .arg(GetDataManagementProxyAddress(), ContentServer::CloudPiece(projectId),
                           ContentServer::CloudPiece(itemId)));
}

QNetworkReply* cContentServer::GetVersionedFile(const QString& fileId)
{
  // Goes through the work-in-progress proxy, as GetLineage does, whereas projects, folders and
  // items use the data management proxy.
  return Get(QStringLiteral("%1/storage/v3/versionedfiles/%2")
                 .arg(GetWorkInProgressProxyAddress(), ContentServer::CloudPiece(fileId)));
}

QNetworkReply* cContentServer::GetLineage(const QString& lineageUrn)
{
  return Get(QStringLiteral("%1/storage/v3/lineages/%2")
                      .arg(GetWorkInProgressProxyAddress(), ContentServer::CloudPiece(lineageUrn)));
}

QString cContentServer::MemberOrOwnerHubsUrl()
{
  return ContentServer::Address() + QStringLiteral("/hubs/memberownerof");
}

QNetworkReply* cContentServer::ListMemberOrOwnerHubs()
{
  return Get(MemberOrOwnerHubsUrl());
}

QNetworkReply* cContentServer::CreateFolder(const QString& parentUrn, const QString& folderName, bool createProject)
{
  // All values go in with one arg() call: the name "A B" becomes "A%20B", whose "%20" a further
  // arg() would take for a marker. Piece also encodes the colons of the parent URN.
  const QString url = QStringLiteral("%1/API/Halcyn/CreateFolder?parentUrn=%2&folderName=%3&createProject=%4")
                          .arg(GetZuntAddress(), ContentServer::Piece(parentUrn), ContentServer::Piece(folderName),
                               createProject ? QStringLiteral("true") : QStringLiteral("false"));
  // The parameters travel in the address; the body is a fixed text that carries none of them.
  return Post(url, QByteArrayLiteral("text"), QStringLiteral("application/vnd.api+json"));
}

QNetworkReply* cContentServer::ExportPackage(const QString& assetId, int version)
{
  return Get(PackageExportUrl(assetId, version));
}

QNetworkReply* cContentServer::CheckHealth()
{
  return Get(GetZuntAddress() + QStringLiteral("/Health"));
}

// Keeps the Qt error code and the HTTP status beside the text, so a handler can tell a refused
// request from a lost connection. The text is stored as UTF-8.
cKilnorReplyError::cKilnorReplyError(const QString& text, int networkError, int httpStatus)
    : std::runtime_error(text.toStdString()), networkError(networkError), httpStatus(httpStatus)
{
}

// Based directly on std::runtime_error, so a handler for cKilnorReplyError does not catch it: the
// request succeeded, but its content was not as expected.
cKilnorInvalidResponseError::cKilnorInvalidResponseError(const QString& text)
    : std::runtime_error(text.toStdString())
{
}

// Does not wait. A reply still running reports no error yet and would pass, so call this after it
// has finished.
void CheckReply(QNetworkReply* reply)
{
  if (!reply)
    throw cKilnorReplyError(QStringLiteral("No reply"), QNetworkReply::UnknownNetworkError, 0);
  // The status is 0 when no HTTP answer arrived, since the missing attribute converts to 0. The
  // body stays unread.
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
  // Takes the error text from the server's JSON answer instead of Qt's description. This uses up
  // the body; a body without a "Message" text gives an exception with an empty text. On success
  // the body is left for the caller.
  const QJsonDocument body = QJsonDocument::fromJson(reply->readAll());
  throw cKilnorReplyError(body.object().value(QLatin1String("Message")).toString(), reply->error(),
                          reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
}

QJsonDocument ParseJsonReply(QNetworkReply* reply)
{
  CheckReply(reply);
  QJsonParseError error;
  // Reads the body to its end, so a second call on the same reply would find nothing and throw. An
  // empty body and a JSON array are refused too.
  const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    throw cKilnorInvalidResponseError(QStringLiteral("Expected JSON"));
  return document;
}

QString cContentServer::ResourceExportUrl(const QString& kind, const QString& id, int version)
{
  // For "symbols", "12" and version 3 the path is "/symbols/12/export" and the query ends in
  // "&version=3".
  QString url = ContentServer::Address() + QLatin1Char('/') + ContentServer::Piece(kind) + QLatin1Char('/') +
                ContentServer::Piece(id) + QStringLiteral("/export?type=kelvo&datamodel_version=") +
                GetVersionString();
  // -1, which GetUrnVersion and tLibraryInfo use for no version, leaves the parameter out.
  if (version != -1)
    url += QStringLiteral("&version=%1").arg(version);
  return url;
}

QString cContentServer::MultiResourceUrl(const QList<QPair<QString, QString>>& pairs)
{
  QString url = ContentServer::Address() + QStringLiteral("/actions/multiResource?");
  // The pairs ("library", "12") and ("package", "7") give "library:12&package:7&". A colon inside
  // a piece is encoded, so the one between type and id stays unambiguous; an empty list leaves
  // nothing after the "?".
  for (const auto& pair : pairs)
    url += QStringLiteral("%1:%2&").arg(ContentServer::Piece(pair.first), ContentServer::Piece(pair.second));
  return url;
}

QString cContentServer::PackageThumbnailUrl(const QString& id, const QString& version)
{
  return QStringLiteral("%1/packages/%2/thumbnail?version=%3")
      .arg(ContentServer::Address(), ContentServer::Piece(id), ContentServer::Piece(version));
}

// Hub "42" and name "A" give { "hub": 42, "name": "A"}; with neither the result is {}. A null hub
// is left out, while an empty name counts as none.
QByteArray cContentServer::CreateResourceBody(const QString& hub, const QString& name)
{
  QByteArray body = "{";
  if (!hub.isNull()) {
    // The hub goes in without quotes, so it must already be valid JSON, such as the digits of a
    // number.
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

QString cContentServer::QuotedFileName(const QString& fileName)
{
  QString quoted = QStringLiteral("\"");
  // Quotes and backslashes get a backslash in front, so a"b becomes "a\"b". Control characters,
  // line breaks among them, turn into "_", which keeps the header on one line.
  for (const QChar c : fileName) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c.unicode() < 0x20 || c.unicode() == 0x7f ? QChar(QLatin1Char('_')) : c;
  }
  return quoted + QLatin1Char('"');
}

QNetworkReply* cContentServer::Import(const QString& kind, const QString& id, const QString& fileName,
                                      const QByteArray& data)
{
  // Not deleted here: Send hands it to the reply.
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; filename=%1").arg(QuotedFileName(fileName)));
  part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml"));
  part.setBody(data);
  multipart->append(part);
  // The null content type lets Qt write the multipart header with the boundary it generated.
  return PostMultipart(QStringLiteral("%1/%2/%3/import").arg(GetAddress(), ContentServer::Piece(kind), ContentServer::Piece(id)),
                       multipart, QString());
}

QNetworkReply* cContentServer::GetImportStatus(const QString& kind, const QString& id)
{
  return Get(QStringLiteral("%1/%2/%3/import/status")
                      .arg(ContentServer::Address(), ContentServer::Piece(kind), ContentServer::Piece(id)));
}

QNetworkReply* cContentServer::CreateResource(const QString& path, const QString& hub, const QString& name)
{
  // The path is encoded as a single piece, so it names one segment; a "/" in it would not separate
  // two.
  return Post(ContentServer::Address() + QLatin1Char('/') + ContentServer::Piece(path),
              CreateResourceBody(hub, name), QStringLiteral("application/json"));
}

QNetworkReply* cContentServer::ExportResource(const QString& kind, const QString& id, int version)
{
  return Get(ResourceExportUrl(kind, id, version));
}

QNetworkReply* cContentServer::ListLibraries(int start)
{
  return Get(QStringLiteral("%1/libraries?start=%2").arg(GetAddress()).arg(start));
}

QNetworkReply* cContentServer::ExportLibrary(const QString& id, int version)
{
  return Get(LibraryExportUrl(id, version));
}

QString cContentServer::LibraryUrl(const QString& id)
{
  return ContentServer::Address() + QStringLiteral("/libraries/") + ContentServer::Piece(id);
}

QNetworkReply* cContentServer::GetLibrary(const QString& id)
{
  return Get(LibraryUrl(id));
}

QString cContentServer::LibraryExportUrl(const QString& id, int version)
{
  // Export paths use plural kinds such as "libraries", whereas the multi-resource query uses the
  // singular "library".
  return ResourceExportUrl(QStringLiteral("libraries"), id, version);
}

QString cContentServer::PackageExportUrl(const QString& id, int version)
{
  return ResourceExportUrl(QStringLiteral("packages"), id, version);
}

QString cContentServer::FootprintExportUrl(const QString& id, int version)
{
  return ResourceExportUrl(QStringLiteral("footprints"), id, version);
}

QString cContentServer::SymbolExportUrl(const QString& id, int version)
{
  return ResourceExportUrl(QStringLiteral("symbols"), id, version);
}

QString cContentServer::ComponentExportUrl(const QString& id, int version)
{
  return ResourceExportUrl(QStringLiteral("components"), id, version);
}

QNetworkReply* cContentServer::ExportFootprint(const QString& id, int version)
{
  return Get(FootprintExportUrl(id, version));
}

QNetworkReply* cContentServer::ExportSymbol(const QString& id, int version)
{
  return Get(SymbolExportUrl(id, version));
}

QNetworkReply* cContentServer::ExportComponent(const QString& id, int version)
{
  return Get(ComponentExportUrl(id, version));
}

QString cContentServer::PackageUrl(const QString& id)
{
  return ContentServer::Address() + QStringLiteral("/packages/") + ContentServer::Piece(id);
}

QNetworkReply* cContentServer::GetPackage(const QString& id)
{
  return Get(PackageUrl(id));
}

QNetworkReply* cContentServer::GetResourcesOfType(const QString& type, const QStringList& ids)
{
  QList<QPair<QString, QString>> pairs;
  // The order and any duplicates of the ids are kept. An empty list still sends a request, with no
  // pairs in it.
  for (const QString& id : ids)
    pairs.append(qMakePair(type, id));
  return GetResources(pairs);
}

QNetworkReply* cContentServer::GetLibraries(const QStringList& ids)
{
  return GetResourcesOfType(QStringLiteral("library"), ids);
}

QNetworkReply* cContentServer::GetPackages(const QStringList& ids)
{
  return GetResourcesOfType(QStringLiteral("package"), ids);
}

QNetworkReply* cContentServer::ListHubs()
{
  return Get(GetAddress() + QStringLiteral("/hubs"));
}

QNetworkReply* cContentServer::GetHub(unsigned int hub)
{
  return Get(GetAddress() + QStringLiteral("/hubs/") + QString::number(hub));
}

QString cContentServer::MemberHubsUrl()
{
  return ContentServer::Address() + QStringLiteral("/hubs/memberof");
}

QNetworkReply* cContentServer::ListMemberHubs()
{
  return Get(MemberHubsUrl());
}

QNetworkReply* cContentServer::GetPreferences()
{
  return Get(GetAddress() + QStringLiteral("/actions/preferences/kelvo"));
}

QNetworkReply* cContentServer::PutPreferences(const QJsonDocument& document)
{
  return Put(GetAddress() + QStringLiteral("/actions/preferences/kelvo"), document.toJson(QJsonDocument::Compact),
             QStringLiteral("application/json"));
}

QNetworkReply* cContentServer::GetUserProfile()
{
  return Get(GetAddress() + QStringLiteral("/actions/kilnorUserProxy/userprofile/v1/users/@me"));
}

QNetworkReply* cContentServer::PutUserProfile(const QJsonDocument& document)
{
  // Writing uses the identity path of the user proxy, while GetUserProfile reads from its
  // userprofile path.
  return Put(GetAddress() + QStringLiteral("/actions/kilnorUserProxy/identity/v1/users/@me/profile"),
             document.toJson(QJsonDocument::Compact), QStringLiteral("application/json"));
}

void cContentServer::RequestManagedFoldersUpdate()
{
  // The transaction itself announces the rewritten settings when its list came.
  cTransactionManager::Instance().Register(QStringLiteral("ManagedFoldersUpdate"), new cUpdateManagedFolderInformation,
                                           0);
}

QNetworkReply* cContentServer::GetResources(const QList<QPair<QString, QString>>& pairs)
{
  return Get(MultiResourceUrl(pairs));
}

QNetworkReply* cContentServer::GetPackageThumbnail(const QString& id, const QString& version)
{
  // The version is part of the address and so of the cache key: a new version is fetched afresh
  // instead of showing the stored image of the old one.
  return GetCached(PackageThumbnailUrl(id, version));
}
