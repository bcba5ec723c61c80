// The content service's records of managed libraries and their assets, as its lists
// answer them: a JSON object whose members are the records, each with "id", "type",
// "name", "user_name", "user_id", "summary", "description", its "save_points" and the
// data of the hub that holds it ("hub", "hub_name", "is_hub_owner", "is_hub_member",
// "hub_deleted").
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

struct tLibraryInfo {
  // "symbol", "footprint", "component" (a device set), "package" (a 3D package) or
  // "library".
  QString type;
  // "urn:velm.kelvo:<type>:<id>", then "/<version>" of the newest saved version.
  QString urn;
  QString name;
  QString userName;
  QString userId;
  QString summary;
  QString description;
  // The newest saved version, -1 without any.
  int version = -1;
  // The hub and the user's role in it; meaningful only with hubInformationPresent.
  int hub = 0;
  bool userIsOwner = false;
  bool userIsMember = false;
  bool hubDeleted = false;
  // All five hub members were in the record.
  bool hubInformationPresent = false;
};

// A library's newest saved version.
struct tLibraryVersion {
  // "urn:velm.kelvo:library:<id>", then "/<version>" when a saved version was found.
  QString urn;
  QString name;
  int version = -1;
};

// Appends one record per member of the JSON object, in ascending key order; bytes that
// are no JSON object append nothing.
void ParseLibraryInfoList(const QByteArray& json, QList<tLibraryInfo>& list);
// Fills the record from one member's object. A hub that is not deleted and has a name
// is written to the default settings as "Lbr.Folder.<hub>.name", ".user_is_owner" and
// ".user_is_member".
void ReadLibraryInfo(const QJsonObject& object, tLibraryInfo& info);
// Appends the newest saved version of each library of the JSON object, in ascending key
// order.
void ParseLibraryVersionList(const QByteArray& json, QList<tLibraryVersion>& list);

// An id or number of a record as a text: the service sends them as texts from some of
// its parts and as numbers from others. An integral number gives its decimal text,
// anything else but a string an empty text.
QString JsonIdToText(const QJsonValue& value);
