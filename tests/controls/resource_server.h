// The text browser's picture server on 127.0.0.1: "/red.png" and "/n/<number>.png" a red
// picture, "/empty" an empty body, anything else a 404.
#pragma once

#include "local_http_server.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

class tResourceServer : public tHttpServer {
public:
  tResourceServer() : tHttpServer([this](const tHttpRequest& request) { return Answer(request); })
  {
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(QColor(220, 0, 0));
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
  }

  QByteArray png;

private:
  QByteArray Answer(const tHttpRequest& request) const
  {
    if (request.path == QLatin1String("/red.png") || request.path.startsWith(QLatin1String("/n/")))
      return HttpReply("200 OK", "", png);
    if (request.path == QLatin1String("/empty"))
      return HttpReply("200 OK", "", QByteArray());
    return HttpReply("404 Not Found", "", "not found");
  }
};
