/*
 * Requests are served from the event loop of the server's thread, so a test must let that loop run
 * to get an answer. incomingConnection takes a socket from Accept, gathers bytes until a request
 * is whole, records it and calls the handler. The TLS server replaces only Accept and Scheme, so
 * the same parsing works on decrypted bytes.
 */
#include "local_http_server.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>

#include <memory>

tHttpServer::tHttpServer(tHandler handler) : handler(std::move(handler))
{
  // Port 0 lets the system pick a free port, which Url reads back through serverPort.
  listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
}

QString tHttpServer::Url(const QString& path, const char* scheme) const
{
  const QString name = scheme ? QString::fromLatin1(scheme) : Scheme();
  return QStringLiteral("%1://127.0.0.1:%2%3").arg(name).arg(serverPort()).arg(path);
}

QString tHttpServer::Scheme() const
{
  return QStringLiteral("http");
}

QTcpSocket* tHttpServer::Accept(qintptr descriptor)
{
  auto* socket = new QTcpSocket(this);
  socket->setSocketDescriptor(descriptor);
  return socket;
}

void tHttpServer::incomingConnection(qintptr descriptor)
{
  ++connections;
  QTcpSocket* socket = Accept(descriptor);
  // A request may arrive in several pieces, so each connection has its own buffer, kept alive by
  // the lambda.
  auto buffer = std::make_shared<QByteArray>();
  connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
    *buffer += socket->readAll();
    // Every request line starts with a method in capitals; a TLS greeting starts with a
    // record type byte.
    if (!buffer->isEmpty() && !((*buffer)[0] >= 'A' && (*buffer)[0] <= 'Z')) {
      socket->abort();
      return;
    }
    const int end = buffer->indexOf("\r\n\r\n");
    if (end < 0)
      return;
    const int lineEnd = buffer->indexOf("\r\n");
    // Skips the request line's CR LF and keeps that of the last header: with lineEnd 14 and end
    // 20, the 6 bytes from 16 on are taken.
    const QByteArray headers = buffer->mid(lineEnd + 2, end - lineEnd);
    static const QRegularExpression length(QStringLiteral("(?:^|\\n)Content-Length: *(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = length.match(QString::fromLatin1(headers));
    const int bodySize = match.hasMatch() ? match.captured(1).toInt() : 0;
    // The 4 is the CR LF CR LF that ends the headers: with end at 40 and a Content-Length of 5, 49
    // bytes must be there. Without that header the body counts as empty.
    if (buffer->size() < end + 4 + bodySize)
      return;
    const QList<QByteArray> words = buffer->left(lineEnd).split(' ');
    tHttpRequest request;
    request.method = words.value(0);
    request.path = QString::fromLatin1(words.value(1));
    request.headers = headers;
    request.body = buffer->mid(end + 4, bodySize);
    request.socket = socket;
    buffer->remove(0, end + 4 + bodySize);
    // Counted and recorded before the handler runs, so a handler that looks at the counts finds
    // its own request included.
    ++requests;
    requestsByPath[request.path] += 1;
    paths << request.path;
    lastBody = request.body;
    recorded << tHttpRecorded{request.method, request.path, request.headers, request.body};
    const QByteArray answer = handler(request);
    if (!answer.isEmpty()) {
      socket->write(answer);
      // The socket closes only after the pending answer is written.
      socket->disconnectFromHost();
    }
  });
  // A handler that keeps the socket for a late answer must not use it after the disconnect.
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

tHttpsServer::tHttpsServer(tHandler handler, const QSslCertificate& certificate, const QSslKey& key)
    : tHttpServer(std::move(handler)), certificate(certificate), key(key)
{
}

QString tHttpsServer::Scheme() const
{
  return QStringLiteral("https");
}

QTcpSocket* tHttpsServer::Accept(qintptr descriptor)
{
  auto* socket = new QSslSocket(this);
  socket->setSocketDescriptor(descriptor);
  socket->setLocalCertificate(certificate);
  socket->setPrivateKey(key);
  // The handshake uses the certificate and key, so both are set before it starts.
  socket->startServerEncryption();
  return socket;
}

QByteArray HttpReply(const QByteArray& status, const QByteArray& headers, const QByteArray& body)
{
  return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

quint16 UnusedLocalPort()
{
  QTcpServer probe;
  probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}
