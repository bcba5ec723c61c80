/*
 * Turns the JSON lists of the content service into library records and version records. Both list
 * parsers walk the members through MembersInKeyOrder, take the version from NewestSavePoint and
 * append it to the URN with WithVersion. Reading a full library record also has a side effect: it
 * writes the hub's name and the user's roles to the default settings store.
 */
#include "webapi/assetrecords.h"

#include "kelvorc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace AssetRecords {

// JSON numbers arrive as doubles, so 5 and 5.0 pass while 5.5 and the text "5" do not. The bound
// lies just under 2^53, up to which a double holds each integer exactly.
bool IsIntegral(const QJsonValue& value)
{
  if (!value.isDouble())
    return false;
  const double number = value.toDouble();
  return std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.0e15;
}

// The newest saved version: the last "savedSnapshot" whose version is an integral
// number, -1 without one.
int NewestSavePoint(const QJsonObject& object)
{
  const QJsonArray points = object.value(QLatin1String("save_points")).toArray();
  // Position decides, not the highest number: the list is searched from its end, and points of
  // another type or without an integral version are passed over. A missing list is an empty array
  // and gives -1.
  for (int i = points.size() - 1; i >= 0; --i) {
    const QJsonObject point = points.at(i).toObject();
    const QJsonValue version = point.value(QLatin1String("version"));
    if (point.value(QLatin1String("type")).toString() == QLatin1String("savedSnapshot") && IsIntegral(version))
      return int(version.toDouble());
  }
  return -1;
}

QString WithVersion(const QString& urn, int version)
{
  return version < 0 ? urn : urn + QLatin1Char('/') + QString::number(version);
}

// The members of the object, ascending by key; empty for bytes that are no JSON object.
QList<QJsonObject> MembersInKeyOrder(const QByteArray& json)
{
  QList<QJsonObject> members;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return members;
  const QJsonObject object = document.object();
  QStringList keys = object.keys();
  // The order is that of texts, so "10" comes before "9".
  std::sort(keys.begin(), keys.end());
  // A member that is no object becomes an empty object and still yields a record, with empty texts
  // and version -1.
  for (const QString& key : keys)
    members << object.value(key).toObject();
  return members;
}

} // namespace AssetRecords

QString JsonIdToText(const QJsonValue& value)
{
  // The integer cast keeps all digits; formatting the double itself would turn 12345678 into
  // "1.23457e+07".
  if (AssetRecords::IsIntegral(value))
    return QString::number(qint64(value.toDouble()));
  return value.toString();
}

void ReadLibraryInfo(const QJsonObject& object, tLibraryInfo& info)
{
  const QString id = JsonIdToText(object.value(QLatin1String("id")));
  info.type = object.value(QLatin1String("type")).toString();
  info.name = object.value(QLatin1String("name")).toString();
  info.userName = object.value(QLatin1String("user_name")).toString();
  info.userId = object.value(QLatin1String("user_id")).toString();
  info.summary = object.value(QLatin1String("summary")).toString();
  info.description = object.value(QLatin1String("description")).toString();
  info.version = AssetRecords::NewestSavePoint(object);
  // Needs type and version filled in first. Type "symbol", id 12 and version 3 give
  // "urn:velm.kelvo:symbol:12/3"; version -1 leaves out "/3".
  info.urn = AssetRecords::WithVersion(QStringLiteral("urn:velm.kelvo:%1:%2").arg(info.type, id), info.version);
  // One missing member ends the reading here: the hub fields keep the values the caller passed in,
  // and no setting is written.
  for (const char* member : {"is_hub_owner", "is_hub_member", "hub", "hub_deleted", "hub_name"})
    if (!object.contains(QLatin1String(member)))
      return;
  info.hubDeleted = object.value(QLatin1String("hub_deleted")).toBool(false);
  // A deleted hub gives the user neither role, whatever the record says.
  info.userIsOwner = object.value(QLatin1String("is_hub_owner")).toBool(false) && !info.hubDeleted;
  info.userIsMember = object.value(QLatin1String("is_hub_member")).toBool(false) && !info.hubDeleted;
  info.hub = object.value(QLatin1String("hub")).toInt(0);
  info.hubInformationPresent = true;
  const QJsonValue hubName = object.value(QLatin1String("hub_name"));
  // The hub fields are already set at this point; a null name or a deleted hub just skips the
  // settings.
  if (info.hubDeleted || hubName.isNull())
    return;
  const QString key = QStringLiteral("Lbr.Folder.") + QString::number(info.hub);
  cSettingsStore& store = GetDefaultSettingsStore();
  store.Set(key + QStringLiteral(".name"), hubName.toString());
  store.Set(key + QStringLiteral(".user_is_owner"), info.userIsOwner ? QStringLiteral("1") : QStringLiteral("0"));
  store.Set(key + QStringLiteral(".user_is_member"), info.userIsMember ? QStringLiteral("1") : QStringLiteral("0"));
}

void ParseLibraryInfoList(const QByteArray& json, QList<tLibraryInfo>& list)
{
  // Records that share a hub write the same settings keys one after the other, in key order.
  for (const QJsonObject& member : AssetRecords::MembersInKeyOrder(json)) {
    tLibraryInfo info;
    ReadLibraryInfo(member, info);
    list << info;
  }
}

void ParseLibraryVersionList(const QByteArray& json, QList<tLibraryVersion>& list)
{
  for (const QJsonObject& member : AssetRecords::MembersInKeyOrder(json)) {
    tLibraryVersion record;
    record.version = AssetRecords::NewestSavePoint(member);
    // Reads no hub data, so unlike ParseLibraryInfoList this leaves the settings alone.
    record.urn = AssetRecords::WithVersion(
        QStringLiteral("urn:velm.kelvo:library:") + JsonIdToText(member.value(QLatin1String("id"))), record.version);
    record.name = member.value(QLatin1String("name")).toString();
    list << record;
  }
}
