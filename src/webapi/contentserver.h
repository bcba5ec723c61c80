// The client of the content server that holds managed library assets: the export of a
// 3D package asset as a library file. The server's address is the setting
// "Web.ContentServer".
#pragma once

#include <QString>

#include <memory>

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

private:
  cContentServer();
  ~cContentServer();

  std::unique_ptr<QNetworkAccessManager> manager;
};
