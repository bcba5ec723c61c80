// The client of the content server that holds managed library assets: the export of a
// 3D package asset as a library file. The server's address is the setting
// "Web.ContentServer".
#pragma once

#include <QString>

#include <memory>

class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;

class cContentServer
{
public:
  static cContentServer& Instance();

  // The server's address, without a trailing "/".
  QString GetAddress() const;
  // Starts the GET of the asset's export as a library file; version -1 asks for the
  // newest. The reply belongs to the caller, who deletes it (deleteLater) once it has
  // finished; its body is the library file as UTF-8 text.
  QNetworkReply* ExportPackage(const QString& assetId, int version);
  // Starts the GET of "<address>/Health", whose JSON answer tells in its member
  // "status" whether the service works; the reply is the caller's, as above.
  QNetworkReply* CheckHealth();
  // Whether the finished reply came without a network error (an HTTP error status is
  // one too).
  static bool CheckReply(QNetworkReply* reply);
  // The finished reply's body as a JSON object; false when it is none.
  static bool ParseJsonReply(QNetworkReply* reply, QJsonObject& object);

private:
  cContentServer();
  ~cContentServer();

  std::unique_ptr<QNetworkAccessManager> manager;
};
