#include "webapi/assetrecords.h"

#include "urns.h"
#include "webapi/libraryservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

QString LibraryServiceText(const QJsonValue& value)
{
  if (value.isDouble())
    return QString::number(qint64(value.toDouble()));
  return value.toString();
}

namespace AssetRecords {

int Number(const QJsonValue& value, int fallback)
{
  if (value.isDouble())
    return int(value.toDouble());
  bool ok = false;
  const int number = value.toString().toInt(&ok);
  return ok ? number : fallback;
}

} // namespace AssetRecords

using namespace AssetRecords;

bool ParseLibraryAssetRecords(const QByteArray& reply, QList<cLibraryAssetData>& records, QString& error)
{
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    error = parseError.errorString();
    return false;
  }
  // The service answers an object whose members are the assets under their ids; a
  // plain list of records is read as well.
  QJsonArray list;
  if (document.isObject()) {
    const QJsonObject byId = document.object();
    for (auto it = byId.begin(); it != byId.end(); ++it) {
      QJsonObject record = it.value().toObject();
      if (!record.contains(QLatin1String("id")))
        record.insert(QStringLiteral("id"), it.key());
      list.append(record);
    }
  } else if (document.isArray()) {
    list = document.array();
  } else {
    error = QStringLiteral("the reply is no list of assets");
    return false;
  }
  for (const QJsonValue& value : list) {
    if (!value.isObject()) {
      error = QStringLiteral("the reply is no list of assets");
      return false;
    }
    const QJsonObject record = value.toObject();
    const QString id = LibraryServiceText(record.value(QLatin1String("id")));
    if (id.isEmpty())
      continue;
    cLibraryAssetData data;
    data.type = record.value(QLatin1String("type")).toString();
    data.name = record.value(QLatin1String("name")).toString();
    data.userName = record.value(QLatin1String("user")).toString();
    data.userId = LibraryServiceText(record.value(QLatin1String("user_id")));
    data.summary = record.value(QLatin1String("summary")).toString();
    data.description = record.value(QLatin1String("description")).toString();
    for (const QJsonValue& snapshot : record.value(QLatin1String("savedSnapshot")).toArray())
      data.latestVersion = qMax(data.latestVersion, Number(snapshot.toObject().value(QLatin1String("version")), -1));
    const QString urnBase = QStringLiteral("%1:%2:%3").arg(QLatin1String(UrnNamespace), data.type, id);
    data.urn = data.latestVersion < 0 ? urnBase : BuildUrn(data.type, id, data.latestVersion);
    const QJsonValue folder = record.value(QLatin1String("hub"));
    data.folderPresent = !folder.isUndefined() && !folder.isNull();
    if (data.folderPresent) {
      data.folderId = Number(folder, -1);
      data.folderName = record.value(QLatin1String("hub_name")).toString();
      data.userIsOwner = record.value(QLatin1String("is_hub_owner")).toBool();
      data.userIsMember = record.value(QLatin1String("is_hub_member")).toBool();
      data.folderDeleted = record.value(QLatin1String("hub_deleted")).toBool();
    }
    records << data;
  }
  return true;
}

QUrl GetLibraryServiceApiUrl(const QString& path, const QUrlQuery& query)
{
  QUrl url(GetLibraryServiceUrl() + QStringLiteral("/api/v1") + path);
  if (!query.isEmpty())
    url.setQuery(query);
  return url;
}
