// A small HTTP/1.1 server on 127.0.0.1 for the tests of the program's web clients (web
// services, downloads, the user language's net functions). Each request, headers and
// body read whole, goes to the handler; a non-empty answer is written and the connection
// closed, an empty one leaves the connection silent (the handler may write to the socket
// itself, later). A connection that does not open with an HTTP request line, such as a
// TLS greeting sent to the plain server, is closed at once.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

struct tHttpRequest {
  QByteArray method;
  QString path;       // the request target, query included
  QByteArray headers; // the header lines after the request line
  QByteArray body;
  QTcpSocket* socket = nullptr;
};

// A request as the server received it.
struct tHttpRecorded {
  QByteArray method;
  QString path; // the request target, query included
  QByteArray headers;
  QByteArray body;
};

class tHttpServer : public QTcpServer {
public:
  using tHandler = std::function<QByteArray(const tHttpRequest& request)>;

  explicit tHttpServer(tHandler handler);

  // The address of a path on this server; another scheme than the server's own gives
  // the address a client would use to try that scheme on this port.
  QString Url(const QString& path, const char* scheme = nullptr) const;
  int Requests() const { return requests; }
  int Requests(const QString& path) const { return requestsByPath.value(path); }
  int Connections() const { return connections; }
  QStringList Paths() const { return paths; }
  QByteArray LastBody() const { return lastBody; }
  // Every request, whole, in the order they came.
  const QList<tHttpRecorded>& Recorded() const { return recorded; }

protected:
  virtual QString Scheme() const;
  virtual QTcpSocket* Accept(qintptr descriptor);
  void incomingConnection(qintptr descriptor) override;

private:
  tHandler handler;
  int requests = 0;
  int connections = 0;
  QHash<QString, int> requestsByPath;
  QStringList paths;
  QByteArray lastBody;
  QList<tHttpRecorded> recorded;
};

// The same server behind TLS with the given certificate and key.
class tHttpsServer : public tHttpServer {
public:
  tHttpsServer(tHandler handler, const QSslCertificate& certificate, const QSslKey& key);

protected:
  QString Scheme() const override;
  QTcpSocket* Accept(qintptr descriptor) override;

private:
  QSslCertificate certificate;
  QSslKey key;
};

// A whole response: status line ("200 OK"), further header lines (each ending in CR LF),
// the body with its length.
QByteArray HttpReply(const QByteArray& status, const QByteArray& headers, const QByteArray& body);

// A port of 127.0.0.1 on which nothing listens (for "cannot connect" cases).
quint16 UnusedLocalPort();
