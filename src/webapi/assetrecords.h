// The library service's records of its assets, as its asset list answers them: a JSON
// array of objects with the asset's "id", "type", "name", "user", "user_id", "summary",
// "description", its save points "savedSnapshot" (each with a "version") and the data
// of the managed folder that holds it ("hub", "hub_name", "is_hub_owner",
// "is_hub_member", "hub_deleted").
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

struct cLibraryAssetData {
  // "symbol", "footprint", "component" (a device set), "package" (a 3D package) or
  // "library".
  QString type;
  // The asset's URN in the latest saved version; without save points, without version.
  QString urn;
  QString name;
  QString userName;
  QString userId;
  QString summary;
  QString description;
  // The highest version among the save points, -1 without any.
  int latestVersion = -1;
  int folderId = -1;
  QString folderName;
  bool userIsOwner = false;
  bool userIsMember = false;
  bool folderDeleted = false;
  // Whether the record carried folder data at all.
  bool folderPresent = false;
};

// The records of the reply; false with the error text for a reply that is no JSON
// array of objects. Records without an id are left out.
bool ParseLibraryAssetRecords(const QByteArray& reply, QList<cLibraryAssetData>& records, QString& error);

// An id or number of a record as a text: the service sends them as texts from some of
// its parts and as numbers from others.
QString LibraryServiceText(const QJsonValue& value);

// An address of the service's programming interface: the service address from the
// settings, "/api/v1" and the path, with the query.
QUrl GetLibraryServiceApiUrl(const QString& path, const QUrlQuery& query = QUrlQuery());
