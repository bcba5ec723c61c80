// A stand-in for the MCAD web service and for the cloud platform's data behind the
// library service's two proxies, on 127.0.0.1. While it is in scope the content API of
// the deployment table points at its "/content" (so the proxies lie at
// "/content/actions/kilnorDmProxy" and "/content/actions/wipProxy") and, with the
// development back end "STAGING" selected, KELVO_ZUNT_URL at its "/zunt".
//
// It answers from a table of routes: a route names a method and a target, a path with
// optional query items that the request must carry with the same values (others may
// come along); its answer is a status, further header lines, a body and an optional
// delay, or a hold: a held answer waits until the test releases it, so a test can act
// while a request is surely still open however slow the machine. The route added last wins. A request no route takes gets 404 with
// {"Message": "no route"}. Every request is recorded whole by the server.
#pragma once

#include "scoped_deployment.h"
#include "local_http_server.h"
#include "scoped_environment.h"
#include "scoped_setting.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpSocket>
#include <QString>
#include <QStringList>

struct tCloudRoute {
  QByteArray method = "GET";
  QString target;
  int status = 200;
  QByteArray headers; // each line ending in CR LF
  QByteArray body;
  int delayMs = 0;
  bool held = false;
};

class tCloudServiceFake {
public:
  tCloudServiceFake();
  tCloudServiceFake(const tCloudServiceFake&) = delete;
  tCloudServiceFake& operator=(const tCloudServiceFake&) = delete;

  void AddRoute(const tCloudRoute& route) { routes << route; }
  // Sends the held answers of the requests that came so far; later requests of held
  // routes are answered at once.
  void ReleaseHeld();
  // A JSON answer of the route.
  void AddJson(const QString& target, const QByteArray& body, int status = 200, const QByteArray& method = "GET");

  QString Url(const QString& path) const { return server.Url(path); }
  const QList<tHttpRecorded>& Recorded() const { return server.Recorded(); }
  // The targets of the requests of that method, in the order they came.
  QStringList Targets(const QByteArray& method = "GET") const;

  // The paths the program's requests take on this fake.
  static QString HubsPath();
  static QString HubProjectsPath(const QString& hubId);
  static QString ProjectFolderPath(const QString& projectId, const QString& folderId);
  static QString FolderContentsPath();
  static QString LineagePath(const QString& lineageUrn);
  static QString CreateFolderPath();
  static QString ManagedFoldersPath();

private:
  QByteArray Answer(const tHttpRequest& request);

  QList<tCloudRoute> routes;
  QList<QPair<QPointer<QTcpSocket>, QByteArray>> heldAnswers;
  bool heldReleased = false;
  tHttpServer server{[this](const tHttpRequest& request) { return Answer(request); }};
  cScopedDeployment address{{QStringLiteral("contentApi"), server.Url(QStringLiteral("/content"))}};
  cScopedEnvironment environment{"KELVODEVENVIRONMENT", QStringLiteral("STAGING")};
  cScopedEnvironment zunt{"KELVO_ZUNT_URL", server.Url(QStringLiteral("/zunt"))};
};
