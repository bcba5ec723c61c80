// A small HTTP server on 127.0.0.1 for the text browser's downloads: "/red.png" and
// "/n/<number>.png" a red picture, "/empty" an empty body, anything else a 404. Each
// path's requests and every connection are counted; a connection that sends no HTTP
// request (a TLS greeting) is closed at once.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

class tResourceServer {
public:
  tResourceServer()
  {
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(QColor(220, 0, 0));
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this]() {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        ++connections;
        sockets << socket;
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket]() { Answer(socket); });
      }
    });
  }
  ~tResourceServer()
  {
    for (const QPointer<QTcpSocket>& socket : sockets)
      if (socket)
        socket->abort();
  }
  QString Url(const QString& path, const char* scheme = "http") const
  {
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(QLatin1String(scheme)).arg(server.serverPort()).arg(path);
  }
  int Requests(const QString& path) const { return requests.value(path.toLatin1()); }

  QByteArray png;
  int connections = 0;

private:
  void Answer(QTcpSocket* socket)
  {
    const QByteArray request = socket->readAll();
    if (!request.startsWith("GET ")) {
      socket->abort();
      return;
    }
    const QByteArray path = request.split(' ').value(1);
    requests[path] += 1;
    if (path == "/red.png" || path.startsWith("/n/"))
      Reply(socket, "200 OK", png);
    else if (path == "/empty")
      Reply(socket, "200 OK", QByteArray());
    else
      Reply(socket, "404 Not Found", "not found");
  }
  static void Reply(QTcpSocket* socket, const char* status, const QByteArray& body)
  {
    socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
  }

  QTcpServer server;
  QList<QPointer<QTcpSocket>> sockets;
  QHash<QByteArray, int> requests;
};
