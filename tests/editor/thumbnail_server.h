// The thumbnail server on 127.0.0.1: "/thumb.png" a PNG picture, "/missing.png" a 404,
// "/slow.png" a reply that starts, goes on a little later and never ends.
#pragma once

#include "local_http_server.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QTcpSocket>
#include <QTimer>

class tThumbnailServer : public tHttpServer {
public:
  tThumbnailServer() : tHttpServer([this](const tHttpRequest& request) { return Answer(request); })
  {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
  }

  QByteArray png;

private:
  QByteArray Answer(const tHttpRequest& request) const
  {
    if (request.path == QLatin1String("/thumb.png"))
      return HttpReply("200 OK", "Content-Type: image/png\r\n", png);
    if (request.path != QLatin1String("/slow.png"))
      return HttpReply("404 Not Found", "", "not found");
    // A tenth of the picture, and the rest never.
    QTcpSocket* socket = request.socket;
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(png.size()) + "\r\n\r\n" + png.left(png.size() / 10));
    // More a while later: the network layer reports progress at most every 100 ms.
    const QByteArray more = png.mid(png.size() / 10, png.size() / 10);
    QTimer::singleShot(250, socket, [socket, more]() { socket->write(more); });
    return QByteArray();
  }
};
