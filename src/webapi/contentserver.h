// The client of the content server that holds managed library assets (the export of a
// 3D package asset as a library file, the managed folders of the user), of the cloud
// platform's data behind the server's two proxies (hubs, projects, folders, lineages)
// and of the MCAD web service. Every request is asynchronous: an operation returns the
// running reply, and its user checks it once it has finished (CheckReply and the like).
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <stdexcept>

class QHttpMultiPart;
class QImage;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// A cloud request that failed: the reply's error text, its network error code and its
// HTTP status (0 when it has none).
class cKilnorReplyError : public std::runtime_error
{
public:
  cKilnorReplyError(const QString& text, int networkError, int httpStatus);
  int GetNetworkError() const { return networkError; }
  int GetHttpStatus() const { return httpStatus; }

private:
  int networkError;
  int httpStatus;
};

// A cloud request that went through with an answer of the wrong form.
class cKilnorInvalidResponseError : public std::runtime_error
{
public:
  explicit cKilnorInvalidResponseError(const QString& text);
};

// Failures of cloud requests travel from the slot that read the reply to the window that
// shows them as exception pointers, also through queued signals.
Q_DECLARE_METATYPE(std::exception_ptr)

// Returns when the finished reply came without a network error (an HTTP error status is
// one too); throws cKilnorReplyError otherwise.
void CheckReply(QNetworkReply* reply);
// As CheckReply, but the error's text is the member "Message" of the reply's JSON body
// (empty when the body is no JSON object or has no such member): the MCAD web service
// tells there why it refused a request.
void CheckReplyMessage(QNetworkReply* reply);
// The finished reply's body as a JSON document holding an object; throws
// cKilnorReplyError for a failed reply and cKilnorInvalidResponseError ("Expected JSON")
// for any other body.
QJsonDocument ParseJsonReply(QNetworkReply* reply);

class cContentServer : public QObject
{
  Q_OBJECT
public:
  // The one client, made on first use with the content API and MCAD web service of the
  // selected environment. When the endpoints are resolved anew (a test's own service),
  // it takes their new addresses and cookies.
  static cContentServer& Instance();
  // The client of a content service and an MCAD web service. A selected development
  // environment adds "QA" to the proxies' names for the beta back ends, and takes the
  // MCAD address from KELVO_ZUNT_URL when that is not empty.
  cContentServer(const QString& contentUrl, const QString& zuntUrl, QObject* parent = nullptr);
  ~cContentServer() override;

  // The content service's base address.
  QString GetAddress() const { return contentUrl; }
  // The proxy of the cloud platform's data management (hubs, projects, folders).
  QString GetDataManagementProxyAddress() const { return dataManagementProxyUrl; }
  // The proxy of the cloud platform's work-in-progress storage (lineages).
  QString GetWorkInProgressProxyAddress() const { return workInProgressProxyUrl; }
  QString GetZuntAddress() const { return zuntUrl; }
  QNetworkAccessManager& GetPlainManager() const { return *plainManager; }
  QNetworkAccessManager& GetCachedManager() const { return *cachedManager; }

  // The request primitives. Each parses the address as user input, follows
  // redirections (never to a less safe scheme) and returns the running reply, which
  // the caller deletes (deleteLater) once it has finished. Only GETs carry the
  // program's User-Agent. A null content type sets no Content-Type (for a multipart
  // body the network layer then gives its own with the boundary); an empty one sets an
  // empty header. A multipart body becomes the reply's, deleted with it.
  static QNetworkReply* SendGetRequest(QNetworkAccessManager& manager, const QString& url);
  QNetworkReply* Get(const QString& url);
  // Through the disk cache, within the network layer's cache rules.
  QNetworkReply* GetCached(const QString& url);
  QNetworkReply* Post(const QString& url, const QByteArray& body, const QString& contentType);
  QNetworkReply* PostMultipart(const QString& url, QHttpMultiPart* multipart, const QString& contentType);
  QNetworkReply* Put(const QString& url, const QByteArray& body, const QString& contentType);
  QNetworkReply* PutMultipart(const QString& url, QHttpMultiPart* multipart, const QString& contentType);
  QNetworkReply* Delete(const QString& url);

  // Gives both managers new cookie jars with the session token of the signed-in user
  // (empty without one) as "CS_SESSION", for the content service's host and the MCAD
  // service's host. A cookie is secure when its service is reached over https, so the
  // token never goes out in the clear; the plain-http local services keep it usable.
  // Runs at construction and at every change of the user session.
  void ApplySessionCookies();
  // Sets the process-wide proxy from the settings "System.Proxy.*": type 0 (the
  // default) the system's configuration, 1 none, 2 an HTTP and 3 a SOCKS5 proxy of the
  // server and port (8080), with the user and the password of the credential store
  // when "System.Proxy.Auth" is not 0.
  static void ApplyProxySettings();

  // The cloud's data, each a GET whose reply is the caller's as for Get. Ids and URNs
  // come from the cloud's own answers; they are percent-encoded into the address (colons
  // kept), so that one can never name another resource or add a query item.
  //
  // "<data management>/project/v1/hubs": the hubs the user reaches.
  QNetworkReply* ListProjectHubs();
  // "<data management>/project/v1/hubs/<hub>/projects".
  QNetworkReply* ListHubProjects(const QString& hubId);
  // "<data management>/data/v1/projects/<project>/folders/<folder>".
  QNetworkReply* GetProjectFolder(const QString& projectId, const QString& folderId);
  // "<MCAD>/API/Halcyn/GetFolderContents?folderUrn=<urn>&offset=<n>&limit=<n>": one page
  // of a folder's sub-folders and files.
  QNetworkReply* GetFolderContents(const QString& folderUrn, int offset, int limit);
  // "<data management>/data/v1/projects/<project>/items/<item>".
  QNetworkReply* GetProjectItem(const QString& projectId, const QString& itemId);
  // "<work in progress>/storage/v3/lineages/<urn>": a file's lineage with its tip version.
  QNetworkReply* GetLineage(const QString& lineageUrn);
  // "<work in progress>/storage/v3/versionedfiles/<id>".
  QNetworkReply* GetVersionedFile(const QString& fileId);
  // "<address>/hubs/memberownerof": the managed folders the user owns or is a member of.
  QNetworkReply* ListMemberOrOwnerHubs();
  static QString MemberOrOwnerHubsUrl();
  // POST "<MCAD>/API/Halcyn/CreateFolder?parentUrn=<urn>&folderName=<name>&createProject=
  // <true|false>" with the body "text" as "application/vnd.api+json". The typed name is
  // percent-encoded, so that an "&" or "#" in it stays part of the name.
  QNetworkReply* CreateFolder(const QString& parentUrn, const QString& folderName, bool createProject);
  // The MCAD web service's transfers. Ids, URNs and GUIDs come from the cloud's answers
  // or our own and go out as cloud pieces (see above); names and descriptions the user
  // typed are percent-encoded whole (every byte but letters, digits and "-._~").
  //
  // POST "<MCAD>/API/Halcyn/CreatePCBFromKelvo?folderUrn=..&pcbGuid=..&changeGuid=..
  // &lineageTitle=..&versionDescription=..": a new design in the folder, a multipart
  // form of the exchange document as "Kelvo.pcbxml" and the board's four preview images.
  QNetworkReply* CreatePCBFromKelvo(const QString& folderUrn, const QString& designName, const QString& featureGuid,
                                    const QString& changeGuid, const QByteArray& document,
                                    const QString& description);
  // PUT "<MCAD>/API/Halcyn/UpdatePCBFromKelvo?qx7Urn=..&pcbGuid=..&changeGuid=..
  // &versionDescription=..": a new version of the linked design. A link to a 3D
  // document sends the exchange document as "Kelvo.pcbxml" with four images, a feature
  // link the board file as "Kelvo.brd" with the top and bottom images only.
  QNetworkReply* UpdatePCBFromKelvo(const QString& designFileUrn, const QString& featureGuid,
                                    const QString& changeGuid, const QByteArray& document, const QString& description,
                                    bool pcb3d);
  // Appends the PNG pictures of the board shown in the first open board editor window
  // ("topImage.png", "bottomImage.png", with silkscreen also "topSilkscreenImage.png" and
  // "bottomSilkscreenImage.png"), as the manufacturing preview renders them; a picture
  // that comes out empty is left out, and nothing is added without such a window.
  static void AddBoardPreviewImages(QHttpMultiPart* multipart, bool silkscreen);
  // Appends the image as a PNG part under that Content-Disposition; an image that does
  // not encode to at least one byte adds nothing.
  static void AddPngPart(QHttpMultiPart* multipart, const QImage& image, const QString& disposition);
  // The file name of a form-data part as its quoted string: a backslash before each
  // quote and backslash, and line breaks and other control characters as "_", so that a
  // drawing's name can neither end the value nor add parameters or header lines.
  static QString QuotedFileName(const QString& fileName);
  // POST "<MCAD>/API/Halcyn/PublishToHalcynTeam?folderUrn=..&versionDescription=..": the
  // design files of the multipart form into a team folder, the board's top and bottom
  // images appended. The form goes with the reply.
  QNetworkReply* PublishToHalcynTeam(const QString& folderUrn, QHttpMultiPart* multipart, const QString& description);
  // GET "<MCAD>/API/Halcyn/PublishJobStatus?jobId=..".
  QNetworkReply* GetPublishJobStatus(const QString& jobId);
  // DELETE "<MCAD>/API/Halcyn/CancelPublishJob?jobId=..".
  QNetworkReply* CancelPublishJob(const QString& jobId);
  // GET "<MCAD>/API/Halcyn/TranslationJobStatus?jobId=..".
  QNetworkReply* GetTranslationJobStatus(const QString& jobId);
  // DELETE "<MCAD>/API/Halcyn/CancelTranslationJob?jobId=..".
  QNetworkReply* CancelTranslationJob(const QString& jobId);
  // GET "<MCAD>/API/Halcyn/CreateKelvoFromPCB?qx7Urn=..&pcbGuid=..": the linked design as
  // a board file, its change GUID in the header "x-change-guid".
  QNetworkReply* CreateKelvoFromPCB(const QString& designFileUrn, const QString& featureGuid);
  // POST "<MCAD>/API/Halcyn/Generate3dDesign?format=step" of the board file as
  // "Kelvo.brd": a STEP model job.
  QNetworkReply* Generate3dDesign(const QByteArray& boardText);
  // GET "<MCAD>/API/Halcyn/PollGenerationStatus?jobId=..": a JSON status or the model.
  QNetworkReply* PollGenerationStatus(const QString& jobId);
  // Every byte of the UTF-8 text but letters, digits and "-._~" as "%" and two hex
  // digits.
  static QString EncodeQueryValue(const QString& text);

  // Starts the GET of the asset's export as a library file; version -1 asks for the
  // newest. The reply belongs to the caller, who deletes it (deleteLater) once it has
  // finished; its body is the library file as UTF-8 text.
  QNetworkReply* ExportPackage(const QString& assetId, int version);
  // GET "<address>/libraries?start=<start>": the page of the managed-library list that
  // begins at that index; the reply is the caller's, as above.
  QNetworkReply* ListLibraries(int start);
  // GET "<address>/libraries/<id>"; a library is deleted with Delete on this address.
  QNetworkReply* GetLibrary(const QString& id);
  static QString LibraryUrl(const QString& id);
  // GET of one version of a managed library as a library file (-1: the newest); the
  // reply is the caller's, as above.
  QNetworkReply* ExportLibrary(const QString& id, int version);
  QNetworkReply* ExportFootprint(const QString& id, int version);
  QNetworkReply* ExportSymbol(const QString& id, int version);
  QNetworkReply* ExportComponent(const QString& id, int version);
  static QString LibraryExportUrl(const QString& id, int version);
  static QString PackageExportUrl(const QString& id, int version);
  static QString FootprintExportUrl(const QString& id, int version);
  static QString SymbolExportUrl(const QString& id, int version);
  static QString ComponentExportUrl(const QString& id, int version);
  // GET "<address>/packages/<id>".
  QNetworkReply* GetPackage(const QString& id);
  static QString PackageUrl(const QString& id);
  // The multi-resource list of ids that share one type ("library", "package").
  QNetworkReply* GetResourcesOfType(const QString& type, const QStringList& ids);
  QNetworkReply* GetLibraries(const QStringList& ids);
  QNetworkReply* GetPackages(const QStringList& ids);
  // GET "<address>/hubs", "<address>/hubs/<hub>" and "<address>/hubs/memberof".
  QNetworkReply* ListHubs();
  QNetworkReply* GetHub(unsigned int hub);
  QNetworkReply* ListMemberHubs();
  static QString MemberHubsUrl();
  // The program preferences of the signed-in user ("<address>/actions/preferences/kelvo")
  // and the user's profile behind the identity proxy; the PUTs send the document as
  // compact JSON.
  QNetworkReply* GetPreferences();
  QNetworkReply* PutPreferences(const QJsonDocument& document);
  QNetworkReply* GetUserProfile();
  QNetworkReply* PutUserProfile(const QJsonDocument& document);
  // Starts the refresh of the managed folders' settings as the transaction
  // "ManagedFoldersUpdate"; its end announces ManagedFolderInformationUpdated.
  static void RequestManagedFoldersUpdate();
  // Starts the GET of "<MCAD>/Health", whose JSON answer tells in its member "status"
  // whether the MCAD web service works; the reply is the caller's, as above.
  QNetworkReply* CheckHealth();

  // The requests on managed assets. Kinds are the plural words of the service's paths
  // ("libraries", "packages", ...). Ids and kinds come from library files and URNs:
  // they are percent-encoded into the address, so that none can name another resource
  // than its own; the plain ids the service issues go out unchanged.
  //
  // POST "<address>/<kind>/<id>/import", a multipart document of one part with the
  // data as "application/xml" under the file name.
  QNetworkReply* Import(const QString& kind, const QString& id, const QString& fileName, const QByteArray& data);
  // GET "<address>/<kind>/<id>/import/status".
  QNetworkReply* GetImportStatus(const QString& kind, const QString& id);
  // POST "<address>/<path>" of a JSON object with the hub (a null text: none) and the
  // name (empty: none).
  QNetworkReply* CreateResource(const QString& path, const QString& hub, const QString& name);
  // GET of the asset's export as a library document; version -1 asks for the newest.
  QNetworkReply* ExportResource(const QString& kind, const QString& id, int version);
  // GET "<address>/actions/multiResource?" with "<kind>:<id>&" per pair, in order.
  QNetworkReply* GetResources(const QList<QPair<QString, QString>>& pairs);
  // GET "<address>/packages/<id>/thumbnail?version=<version>", through the disk cache.
  QNetworkReply* GetPackageThumbnail(const QString& id, const QString& version);

  static QString ResourceExportUrl(const QString& kind, const QString& id, int version);
  static QString MultiResourceUrl(const QList<QPair<QString, QString>>& pairs);
  static QString PackageThumbnailUrl(const QString& id, const QString& version);
  // The body CreateResource sends.
  static QByteArray CreateResourceBody(const QString& hub, const QString& name);

signals:
  // The managed folder settings were rewritten from the service's list; folder lists
  // shown to the user are read again.
  void ManagedFolderInformationUpdated();

private:
  // Takes the addresses (and their cookies) from the two arguments.
  void SetAddresses(const QString& content, const QString& zunt);
  QNetworkReply* Send(const QByteArray& verb, const QString& url, const QByteArray* body, QHttpMultiPart* multipart,
                      const QString& contentType);

  QString contentUrl;
  QString workInProgressProxyUrl;
  QString dataManagementProxyUrl;
  QString zuntUrl;
  std::unique_ptr<QNetworkAccessManager> plainManager;
  std::unique_ptr<QNetworkAccessManager> cachedManager;
};
