// A small HTTP server on 127.0.0.1 for the thumbnail downloads: "/thumb.png" a PNG
// picture, "/missing.png" a 404, "/slow.png" a reply that starts, goes on a little later and never ends.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <functional>

class tThumbnailServer
{
public:
  tThumbnailServer()
  {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this]() {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        sockets << socket;
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket]() { Answer(socket); });
      }
    });
  }
  ~tThumbnailServer()
  {
    for (const QPointer<QTcpSocket>& socket : sockets)
      if (socket)
        socket->abort();
  }
  QString Url(const char* path) const
  {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(QString::fromLatin1(path));
  }
  int Requests(const char* path) const { return requests.value(QByteArray(path)); }

  QByteArray png;

private:
  void Answer(QTcpSocket* socket)
  {
    const QByteArray request = socket->readAll();
    const QByteArray path = request.split(' ').value(1);
    requests[path] += 1;
    if (path == "/thumb.png") {
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(png.size()) + "\r\n\r\n" + png);
      socket->disconnectFromHost();
    } else if (path == "/slow.png") {
      // A tenth of the picture, and the rest never.
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(png.size()) + "\r\n\r\n" + png.left(png.size() / 10));
      // More a while later: the network layer reports progress at most every 100 ms.
      QTimer::singleShot(250, socket, [this, socket]() { socket->write(png.mid(png.size() / 10, png.size() / 10)); });
    } else {
      socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
      socket->disconnectFromHost();
    }
  }

  QTcpServer server;
  QList<QPointer<QTcpSocket>> sockets;
  QHash<QByteArray, int> requests;
};

// Runs the event loop until the condition holds, at most the time given.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 5000)
{
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > milliseconds)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}
