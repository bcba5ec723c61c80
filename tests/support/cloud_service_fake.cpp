/*
 * Finds an answer for an HTTP request in the list of routes, and builds the paths that the routes
 * of a test name. The server hands a request to Answer, which goes through the routes from the
 * newest back and lets Takes decide whether one fits. The finished reply is returned at once, or
 * an empty array is returned and the reply reaches the request's socket later, from a timer or
 * from ReleaseHeld.
 */
#include "cloud_service_fake.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

tCloudServiceFake::tCloudServiceFake() = default;

void tCloudServiceFake::AddJson(const QString& target, const QByteArray& body, int status, const QByteArray& method)
{
  tCloudRoute route;
  route.method = method;
  route.target = target;
  route.status = status;
  route.headers = "Content-Type: application/json\r\n";
  route.body = body;
  AddRoute(route);
}

QStringList tCloudServiceFake::Targets(const QByteArray& method) const
{
  QStringList targets;
  for (const tHttpRecorded& request : server.Recorded())
    if (request.method == method)
      targets << request.path;
  return targets;
}

QString tCloudServiceFake::HubsPath()
{
  return QStringLiteral("/content/actions/kilnorDmProxy/project/v1/hubs");
}

QString tCloudServiceFake::HubProjectsPath(const QString& hubId)
{
  return QStringLiteral("/content/actions/kilnorDmProxy/project/v1/hubs/%1/projects").arg(hubId);
}

QString tCloudServiceFake::ProjectFolderPath(const QString& projectId, const QString& folderId)
{
  return QStringLiteral("/content/actions/kilnorDmProxy/data/v1/projects/%1/folders/%2").arg(projectId, folderId);
}

QString tCloudServiceFake::FolderContentsPath()
{
  return QStringLiteral("/zunt/API/Halcyn/GetFolderContents");
}

QString tCloudServiceFake::LineagePath(const QString& lineageUrn)
{
  return QStringLiteral("/content/actions/wipProxy/storage/v3/lineages/") + lineageUrn;
}

QString tCloudServiceFake::CreateFolderPath()
{
  return QStringLiteral("/zunt/API/Halcyn/CreateFolder");
}

QString tCloudServiceFake::ManagedFoldersPath()
{
  return QStringLiteral("/content/hubs/memberownerof");
}

namespace CloudServiceFake {

bool Takes(const tCloudRoute& route, const tHttpRequest& request)
{
  if (route.method != request.method)
    return false;
  // Both targets are parsed as URLs so that path and query are compared apart: a route "/a?x=1"
  // takes "/a?y=2&x=1" but not "/a?x=2". Paths are compared encoded, so "%2F" within a name stays
  // different from a separating slash.
  const QUrl wanted(route.target);
  const QUrl asked(request.path);
  if (wanted.path(QUrl::FullyEncoded) != asked.path(QUrl::FullyEncoded))
    return false;
  const QUrlQuery askedQuery(asked);
  for (const auto& item : QUrlQuery(wanted).queryItems(QUrl::FullyDecoded))
    if (!askedQuery.hasQueryItem(item.first) ||
        askedQuery.queryItemValue(item.first, QUrl::FullyDecoded) != item.second)
      return false;
  return true;
}

} // namespace CloudServiceFake

void tCloudServiceFake::ReleaseHeld()
{
  // This stays set: held routes asked from now on skip the hold, and a delay they also carry then
  // applies.
  heldReleased = true;
  // The list is emptied before anything is written, so a second call sends no answer twice.
  const auto answers = heldAnswers;
  heldAnswers.clear();
  for (const auto& held : answers)
    if (held.first) {
      // The socket pointer turns null when the client's connection object is gone; such an answer
      // is dropped.
      held.first->write(held.second);
      held.first->disconnectFromHost();
    }
}

QByteArray tCloudServiceFake::Answer(const tHttpRequest& request)
{
  // Searching backwards lets a test override an earlier route by adding another for the same
  // target.
  for (int i = routes.size() - 1; i >= 0; --i) {
    const tCloudRoute& route = routes.at(i);
    if (!CloudServiceFake::Takes(route, request))
      continue;
    const QByteArray answer = HttpReply(QByteArray::number(route.status) + (route.status < 400 ? " OK" : " Error"),
                                        route.headers, route.body);
    QPointer<QTcpSocket> socket(request.socket);
    if (route.held && !heldReleased) {
      heldAnswers.append({socket, answer});
      return QByteArray();
    }
    if (route.delayMs <= 0)
      return answer;
    // The lambda holds its own copies of the guarded socket and the reply and nothing of this
    // object, so it may fire after the fake has gone.
    QTimer::singleShot(route.delayMs, [socket, answer] {
      if (socket) {
        socket->write(answer);
        socket->disconnectFromHost();
      }
    });
    return QByteArray();
  }
  return HttpReply("404 Not Found", "Content-Type: application/json\r\n", "{\"Message\": \"no route\"}");
}
