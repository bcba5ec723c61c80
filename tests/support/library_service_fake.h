// A stand-in for the library web service on 127.0.0.1, for tests of the program's
// dealings with it. While it is in scope the library service, its web applications and
// the content API of the deployment table point at it and a user is signed in and
// online (both are put back afterwards).
//
// It answers, under "/api/v1":
//   GET /assets/<type>/<id>/<version>/library  the library file stored for that version
// and, as the content server (the content API points at "/content" here):
//   GET  /hubs/memberownerof                     the managed folders of the user
//   GET  /actions/multiResource?<kind>:<id>&...  the records of the listed assets, by id
//   POST /<kind>/<id>/import                     an empty JSON object
//   GET  /<kind>/<id>/import/status              the queued status answers, then "done"
//   POST /<kind>                                 the creation answer ({"id": "1000"})
//   GET  /<kind>/<id>/export?...                 the document stored for that version, else
//                                                for the asset
//   GET  /packages/<id>/thumbnail?version=<v>    the picture stored for the asset
//   GET  /libraries?start=<n>                    the page of the library list set for n
//   GET  /libraries/<id>                         the library's metadata, when set
//   DELETE /<kind>/<id>                          an empty JSON object
// and the web pages set for their paths (SetPage), such as the package generator's.
// Any other request, and a path made to fail, gets the status set for it (404 without).
// Held downloads (and held exports) get no answer until released (or the fake goes); so do all requests
// while everything is held. Paths may be given a delay before their answer, or have
// their connection dropped without one. Each request is recorded whole.
#pragma once

#include "webapi/usersession.h"
#include "signed_in_user.h"
#include "kelvorc.h"
#include "local_http_server.h"
#include "scoped_deployment.h"
#include "operations/async/transactionmanager.h"
#include "webapi/webapi.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <initializer_list>
#include <memory>

// A managed folder as the service reports it.
struct tLibraryServiceFolder {
  int id = -1;
  QString name;
  bool owner = false;
  bool member = false;
  bool deleted = false;
};

class tLibraryServiceFake {
public:
  using tFolder = tLibraryServiceFolder;

  tLibraryServiceFake()
  {
    DropQueuedMonitorBatches();
    deployment = std::make_unique<cScopedDeployment>(std::initializer_list<QPair<QString, QString>>{
        {QStringLiteral("libraryService"), Url()},
        {QStringLiteral("packageApps"), Url()},
        {QStringLiteral("libraryEditor"), Url()},
        {QStringLiteral("contentApi"), ContentUrl()}});
    cWebAPI& api = cWebAPI::Instance();
    oldState = api.GetConnectionState();
    wasSignedIn = cUserSession::Instance().IsSignedIn();
    SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"));
    SetTestConnectionState(cWebAPI::StateConnected);
  }
  ~tLibraryServiceFake()
  {
    DropQueuedMonitorBatches();
    deployment.reset();
    if (!wasSignedIn)
      cUserSession::Instance().SignOut();
    SetTestConnectionState(oldState);
  }
  tLibraryServiceFake(const tLibraryServiceFake&) = delete;
  tLibraryServiceFake& operator=(const tLibraryServiceFake&) = delete;

  QString Url() const { return server.Url(QString()); }
  // The content server's base address.
  QString ContentUrl() const { return server.Url(QStringLiteral("/content")); }
  // The path of the asset list request for these pairs, as CountRequests takes it.
  static QString MultiResourcePath(const QList<QPair<QString, QString>>& pairs)
  {
    QString path = QStringLiteral("/content/actions/multiResource?");
    for (const auto& pair : pairs)
      path += pair.first + QLatin1Char(':') + pair.second + QLatin1Char('&');
    return path;
  }

  // The answers of the import status requests, in order; "done" once they are used up.
  void QueueImportStatus(const QByteArray& answer) { importStatus << answer; }
  // The body the upload of a document answers.
  void SetImportAnswer(const QByteArray& answer) { importAnswer = answer; }
  // The body the creation of an asset answers.
  void SetCreateAnswer(const QByteArray& answer) { createAnswer = answer; }
  void SetExport(const QString& kind, const QString& id, const QByteArray& contents)
  {
    exports[QStringLiteral("/content/%1/%2/export").arg(kind, id)] = contents;
  }
  // The document the export of that one version answers, before the asset's own.
  void SetExportOfVersion(const QString& kind, const QString& id, int version, const QByteArray& contents)
  {
    exports[QStringLiteral("/content/%1/%2/export#%3").arg(kind, id).arg(version)] = contents;
  }
  // The raw "Content-Disposition" header the export of the asset answers with (empty:
  // none).
  void SetExportDisposition(const QString& kind, const QString& id, const QByteArray& header)
  {
    const QString path = QStringLiteral("/content/%1/%2/export").arg(kind, id);
    if (header.isEmpty())
      dispositions.remove(path);
    else
      dispositions[path] = header;
  }
  // The metadata of a managed library: its save points, each a "savedSnapshot" of
  // that version, and the folder that holds it (none for a folder id of -1).
  void SetLibraryMetadata(const QString& id, const QString& name, const QList<int>& versions,
                          const tFolder& folder = tFolder())
  {
    QJsonArray points;
    for (int version : versions)
      points.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("savedSnapshot")},
                                {QStringLiteral("version"), version}});
    QJsonObject record{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("user_name"), QStringLiteral("Ada Byron")},
                       {QStringLiteral("user_id"), QStringLiteral("7")},
                       {QStringLiteral("summary"), QStringLiteral("Parts of Ada")},
                       {QStringLiteral("description"), QStringLiteral("Resistors and more")},
                       {QStringLiteral("save_points"), points}};
    if (folder.id != -1) {
      record.insert(QStringLiteral("hub"), QString::number(folder.id));
      record.insert(QStringLiteral("hub_name"), folder.name);
    }
    SetLibraryMetadataBody(id, QJsonDocument(record).toJson());
  }
  void SetLibraryMetadataBody(const QString& id, const QByteArray& body)
  {
    metadata[QStringLiteral("/content/libraries/") + id] = body;
  }
  void SetThumbnail(const QString& id, const QByteArray& contents)
  {
    exports[QStringLiteral("/content/packages/%1/thumbnail").arg(id)] = contents;
  }

  // An asset the service knows, with its save points 1 to latestVersion (none for -1)
  // and the folder that holds it (none for a folder id of -1).
  void SetAsset(const QString& type, const QString& id, const QString& name, int latestVersion,
                const tFolder& folder = tFolder())
  {
    QJsonObject record{{QStringLiteral("id"), id},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("user_name"), QStringLiteral("Ada Byron")},
                       {QStringLiteral("user_id"), QStringLiteral("7")}};
    QJsonArray snapshots;
    for (int version = 1; version <= latestVersion; ++version)
      snapshots.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("savedSnapshot")},
                                   {QStringLiteral("version"), version}});
    record.insert(QStringLiteral("save_points"), snapshots);
    if (folder.id != -1) {
      record.insert(QStringLiteral("hub"), folder.id);
      record.insert(QStringLiteral("hub_name"), folder.name);
      record.insert(QStringLiteral("is_hub_owner"), folder.owner);
      record.insert(QStringLiteral("is_hub_member"), folder.member);
      record.insert(QStringLiteral("hub_deleted"), folder.deleted);
    }
    assets[type + QLatin1Char(':') + id] = record;
  }
  // The record the details request of an asset answers, exactly as given.
  void SetAssetRecord(const QString& kind, const QString& id, const QJsonObject& record)
  {
    assets[kind + QLatin1Char(':') + id] = record;
  }
  // The body of the managed-library list page that starts at start.
  void SetLibraryListPage(int start, const QByteArray& body) { listPages[start] = body; }
  // The folders the user owns or is a member of; deleted ones are not listed.
  void SetFolders(const QList<tFolder>& list)
  {
    QJsonArray hubs;
    for (const tFolder& folder : list)
      if (!folder.deleted)
        hubs.append(QJsonObject{{QStringLiteral("id"), folder.id},
                                {QStringLiteral("name"), folder.name},
                                {QStringLiteral("isOwner"), folder.owner},
                                {QStringLiteral("isMember"), folder.member}});
    SetFoldersBody(QJsonDocument(QJsonObject{{QStringLiteral("hubs"), hubs}}).toJson());
  }
  // The folder list's body exactly as given.
  void SetFoldersBody(const QByteArray& body) { folders = body; }
  // The path of the folder list request.
  static QString FoldersPath() { return QStringLiteral("/content/hubs/memberownerof"); }
  // A web page the service serves at the path (without the query).
  void SetPage(const QString& path, const QByteArray& html) { pages[path] = html; }
  // The library file the download of that asset version answers.
  void SetLibraryFile(const QString& type, const QString& id, int version, const QByteArray& contents)
  {
    files[QStringLiteral("/api/v1/assets/%1/%2/%3/library").arg(type, id).arg(version)] = contents;
  }
  // Requests whose path starts with the prefix get this status (0 takes it away).
  void SetFailure(const QString& pathPrefix, int status)
  {
    if (status == 0)
      failures.remove(pathPrefix);
    else
      failures[pathPrefix] = status;
  }
  // Downloads of library files wait for Release.
  void HoldDownloads(bool on) { hold = on; }
  // Every request waits for Release.
  void HoldAll(bool on) { holdAll = on; }
  // Exports of assets (the content server's ".../export") wait for Release.
  void HoldExports(bool on) { holdExports = on; }
  // Requests whose path starts with the prefix are answered that many ms late (0 takes
  // it away).
  void SetDelay(const QString& pathPrefix, int ms)
  {
    if (ms == 0)
      delays.remove(pathPrefix);
    else
      delays[pathPrefix] = ms;
  }
  // Requests whose path starts with the prefix have their connection closed unanswered.
  void DropConnections(const QString& pathPrefix, bool on = true)
  {
    if (on)
      drops << pathPrefix;
    else
      drops.removeAll(pathPrefix);
  }
  void Release()
  {
    hold = false;
    holdAll = false;
    holdExports = false;
    const QList<QPair<QPointer<QTcpSocket>, QString>> waiting = held;
    held.clear();
    for (const auto& entry : waiting)
      if (entry.first) {
        entry.first->write(Answer(entry.second));
        entry.first->disconnectFromHost();
      }
  }
  int HeldCount() const { return held.size(); }

  using tRecorded = tHttpRecorded;
  const QList<tRecorded>& Recorded() const { return server.Recorded(); }
  // The paths of the requests of that method, in the order they came.
  QStringList RequestsOf(const QByteArray& method) const
  {
    QStringList paths;
    for (const tRecorded& request : server.Recorded())
      if (request.method == method)
        paths << request.path;
    return paths;
  }

  // The paths with their queries, in the order they came.
  QStringList Requests() const { return server.Paths(); }
  int CountRequests(const QString& pathPrefix) const
  {
    int count = 0;
    for (const QString& request : server.Paths())
      if (request.startsWith(pathPrefix))
        ++count;
    return count;
  }

private:

  // The asset monitors of library windows queue their batches under one key; those of
  // earlier tests' windows would otherwise run against this service, or the next.
  static void DropQueuedMonitorBatches()
  {
    cTransactionManager& transactions = cTransactionManager::Instance();
    const QString monitorKey = QStringLiteral("LibraryAssetMonitor");
    for (int i = 0; i < 10000; ++i) {
      cTransaction* head = transactions.GetFirst(monitorKey);
      if (!head)
        break;
      head->Cancel();
      // One with nothing in flight (refused while signed out) is ended here.
      if (transactions.GetFirst(monitorKey) == head)
        emit head->Canceled();
    }
  }

  static bool Matches(const QString& target, const QString& prefix) { return QUrl(target).path().startsWith(prefix); }

  QByteArray Take(const tHttpRequest& request)
  {
    for (const QString& prefix : drops)
      if (Matches(request.path, prefix)) {
        QPointer<QTcpSocket> socket(request.socket);
        // Not inside the server's own read of the socket.
        QTimer::singleShot(0, [socket] {
          if (socket)
            socket->abort();
        });
        return QByteArray();
      }
    for (auto it = delays.begin(); it != delays.end(); ++it)
      if (Matches(request.path, it.key())) {
        QPointer<QTcpSocket> socket(request.socket);
        const QByteArray answer = Answer(request.path);
        QTimer::singleShot(it.value(), [socket, answer] {
          if (socket) {
            socket->write(answer);
            socket->disconnectFromHost();
          }
        });
        return QByteArray();
      }
    if (holdAll || (hold && files.contains(QUrl(request.path).path())) ||
        (holdExports && QUrl(request.path).path().endsWith(QLatin1String("/export")))) {
      held << qMakePair(QPointer<QTcpSocket>(request.socket), request.path);
      return QByteArray();
    }
    if (request.method == "DELETE")
      return DeleteAnswer(request.path);
    return Answer(request.path);
  }

  QByteArray Answer(const QString& target)
  {
    const QUrl url(target);
    const QString path = url.path();
    for (auto it = failures.begin(); it != failures.end(); ++it)
      if (path.startsWith(it.key()))
        return Reply(it.value(), "text/plain", "failed");
    if (path == QLatin1String("/content/actions/multiResource")) {
      QJsonObject records;
      for (const QString& pair : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString key = QUrl::fromPercentEncoding(pair.toUtf8());
        if (assets.contains(key))
          records.insert(key.section(QLatin1Char(':'), 1), assets.value(key));
      }
      return Reply(200, "application/json", QJsonDocument(records).toJson());
    }
    if (path == QLatin1String("/content/libraries")) {
      const int start = QUrlQuery(url).queryItemValue(QStringLiteral("start")).toInt();
      if (listPages.contains(start))
        return Reply(200, "application/json", listPages.value(start));
    }
    if (path.startsWith(QLatin1String("/content/"))) {
      const QStringList parts = path.mid(9).split(QLatin1Char('/'));
      if (parts.size() == 3 && parts[2] == QLatin1String("import"))
        return Reply(200, "application/json", importAnswer);
      if (parts.size() == 4 && parts[2] == QLatin1String("import") && parts[3] == QLatin1String("status")) {
        const QByteArray answer = importStatus.isEmpty() ? QByteArray("{\"status\": \"done\"}") : importStatus.takeFirst();
        return Reply(200, "application/json", answer);
      }
      if (parts.size() == 1)
        return Reply(200, "application/json", createAnswer);
      const QString ofVersion = path + QLatin1Char('#') + QUrlQuery(url).queryItemValue(QStringLiteral("version"));
      if (exports.contains(path) || exports.contains(ofVersion))
        return HttpReply("200 OK",
                         "Content-Type: application/octet-stream\r\n" +
                           (dispositions.contains(path) ? "Content-Disposition: " + dispositions.value(path) + "\r\n"
                                                        : QByteArray()),
                         exports.value(ofVersion, exports.value(path)));
      if (metadata.contains(path))
        return Reply(200, "application/json", metadata.value(path));
    }
    if (path == FoldersPath())
      return Reply(200, "application/json", folders);
    if (files.contains(path))
      return Reply(200, "application/xml", files.value(path));
    if (pages.contains(path))
      return Reply(200, "text/html; charset=utf-8", pages.value(path));
    return Reply(404, "text/plain", "not found");
  }

  QByteArray DeleteAnswer(const QString& target) const
  {
    const QString path = QUrl(target).path();
    for (auto it = failures.begin(); it != failures.end(); ++it)
      if (path.startsWith(it.key()))
        return Reply(it.value(), "text/plain", "failed");
    if (path.startsWith(QLatin1String("/content/")) && path.mid(9).split(QLatin1Char('/')).size() == 2)
      return Reply(200, "application/json", "{}");
    return Reply(404, "text/plain", "not found");
  }

  static QByteArray Reply(int status, const char* type, const QByteArray& body)
  {
    return HttpReply(QByteArray::number(status) + (status == 200 ? " OK" : " Error"),
                     QByteArray("Content-Type: ") + type + "\r\n", body);
  }

  tHttpServer server{[this](const tHttpRequest& request) { return Take(request); }};
  QHash<QString, QJsonObject> assets;
  QByteArray folders = "{\"hubs\": []}";
  QHash<QString, QByteArray> files;
  QHash<QString, QByteArray> pages;
  QMap<QString, int> failures;
  bool hold = false;
  bool holdAll = false;
  bool holdExports = false;
  QMap<QString, int> delays;
  QStringList drops;
  QList<QPair<QPointer<QTcpSocket>, QString>> held;
  std::unique_ptr<cScopedDeployment> deployment;
  QList<QByteArray> importStatus;
  QByteArray createAnswer = "{\"id\": \"1000\"}";
  QByteArray importAnswer = "{}";
  QHash<QString, QByteArray> exports;
  QHash<QString, QByteArray> dispositions;
  QHash<QString, QByteArray> metadata;
  QMap<int, QByteArray> listPages;
  int oldState = 0;
  bool wasSignedIn = false;
};
