// A stand-in for the library web service on 127.0.0.1, for tests of the program's
// dealings with it. While it is in scope the setting "Web.LibraryService" points at it
// and a user is signed in and online (both are put back afterwards).
//
// It answers, under "/api/v1":
//   GET /assets?type=<type>&ids=<id>,<id>   the records of the listed assets of that type
//   GET /folders                             the folder records
//   GET /assets/<type>/<id>/<version>/library  the library file stored for that version
// Any other request, and a path made to fail, gets the status set for it (404 without).
// Held downloads get no answer until released (or the fake goes); so do all requests
// while everything is held. Paths may be given a delay before their answer, or have
// their connection dropped without one. Each request is recorded whole.
#pragma once

#include "kelvorc.h"
#include "local_http_server.h"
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
    hadAddress = KelvoRc.Contains(AddressKey());
    if (hadAddress)
      oldAddress = KelvoRc.GetString(AddressKey());
    KelvoRc.Set(AddressKey(), Url());
    cWebAPI& api = cWebAPI::Instance();
    oldState = api.GetState();
    wasSignedIn = api.IsSignedIn();
    api.SetSignedInUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"));
    api.SetState(cWebAPI::StateConnected);
  }
  ~tLibraryServiceFake()
  {
    KelvoRc.Set(AddressKey(), hadAddress ? oldAddress : QString());
    cWebAPI& api = cWebAPI::Instance();
    if (!wasSignedIn)
      api.ClearSignedInUser();
    api.SetState(oldState);
  }
  tLibraryServiceFake(const tLibraryServiceFake&) = delete;
  tLibraryServiceFake& operator=(const tLibraryServiceFake&) = delete;

  QString Url() const { return server.Url(QString()); }

  // An asset the service knows, with its save points 1 to latestVersion (none for -1)
  // and the folder that holds it (none for a folder id of -1).
  void SetAsset(const QString& type, const QString& id, const QString& name, int latestVersion,
                const tFolder& folder = tFolder())
  {
    QJsonObject record{{QStringLiteral("id"), id},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("user"), QStringLiteral("Ada Byron")},
                       {QStringLiteral("user_id"), QStringLiteral("7")}};
    QJsonArray snapshots;
    for (int version = 1; version <= latestVersion; ++version)
      snapshots.append(QJsonObject{{QStringLiteral("version"), version}});
    record.insert(QStringLiteral("savedSnapshot"), snapshots);
    if (folder.id != -1) {
      record.insert(QStringLiteral("hub"), QString::number(folder.id));
      record.insert(QStringLiteral("hub_name"), folder.name);
      record.insert(QStringLiteral("is_hub_owner"), folder.owner);
      record.insert(QStringLiteral("is_hub_member"), folder.member);
      record.insert(QStringLiteral("hub_deleted"), folder.deleted);
    }
    assets[type + QLatin1Char(':') + id] = record;
  }
  void SetFolders(const QList<tFolder>& list)
  {
    folders = QJsonArray();
    for (const tFolder& folder : list)
      folders.append(QJsonObject{{QStringLiteral("hub"), QString::number(folder.id)},
                                 {QStringLiteral("hub_name"), folder.name},
                                 {QStringLiteral("is_hub_owner"), folder.owner},
                                 {QStringLiteral("is_hub_member"), folder.member},
                                 {QStringLiteral("hub_deleted"), folder.deleted}});
  }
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
    const QList<QPair<QPointer<QTcpSocket>, QString>> waiting = held;
    held.clear();
    for (const auto& entry : waiting)
      if (entry.first) {
        entry.first->write(Answer(entry.second));
        entry.first->disconnectFromHost();
      }
  }
  int HeldCount() const { return held.size(); }

  struct tRecorded {
    QByteArray method;
    QString path; // with the query
    QByteArray headers;
    QByteArray body;
  };
  const QList<tRecorded>& Recorded() const { return recorded; }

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
  static QString AddressKey() { return QStringLiteral("Web.LibraryService"); }

  static bool Matches(const QString& target, const QString& prefix) { return QUrl(target).path().startsWith(prefix); }

  QByteArray Take(const tHttpRequest& request)
  {
    recorded << tRecorded{request.method, request.path, request.headers, request.body};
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
    if (holdAll || (hold && files.contains(QUrl(request.path).path()))) {
      held << qMakePair(QPointer<QTcpSocket>(request.socket), request.path);
      return QByteArray();
    }
    return Answer(request.path);
  }

  QByteArray Answer(const QString& target) const
  {
    const QUrl url(target);
    const QString path = url.path();
    for (auto it = failures.begin(); it != failures.end(); ++it)
      if (path.startsWith(it.key()))
        return Reply(it.value(), "text/plain", "failed");
    if (path == QLatin1String("/api/v1/assets")) {
      const QUrlQuery query(url);
      const QString type = query.queryItemValue(QStringLiteral("type"));
      QJsonArray records;
      for (const QString& id : query.queryItemValue(QStringLiteral("ids")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (assets.contains(type + QLatin1Char(':') + id))
          records.append(assets.value(type + QLatin1Char(':') + id));
      return Reply(200, "application/json", QJsonDocument(records).toJson());
    }
    if (path == QLatin1String("/api/v1/folders"))
      return Reply(200, "application/json", QJsonDocument(folders).toJson());
    if (files.contains(path))
      return Reply(200, "application/xml", files.value(path));
    return Reply(404, "text/plain", "not found");
  }

  static QByteArray Reply(int status, const char* type, const QByteArray& body)
  {
    return HttpReply(QByteArray::number(status) + (status == 200 ? " OK" : " Error"),
                     QByteArray("Content-Type: ") + type + "\r\n", body);
  }

  tHttpServer server{[this](const tHttpRequest& request) { return Take(request); }};
  QHash<QString, QJsonObject> assets;
  QJsonArray folders;
  QHash<QString, QByteArray> files;
  QMap<QString, int> failures;
  bool hold = false;
  bool holdAll = false;
  QMap<QString, int> delays;
  QStringList drops;
  QList<tRecorded> recorded;
  QList<QPair<QPointer<QTcpSocket>, QString>> held;
  bool hadAddress = false;
  QString oldAddress;
  int oldState = 0;
  bool wasSignedIn = false;
};
