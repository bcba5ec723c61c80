#include "operations/async/updatemanagedfoldersinformation.h"

#include "kelvorc.h"
#include "webapi/assetrecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QStringList>

namespace ManagedFolders {
const char* const Prefix = "Lbr.Folder.";
} // namespace ManagedFolders

cUpdateManagedFolderInformation::cUpdateManagedFolderInformation()
{
  SetName(QStringLiteral("Update Managed Folder Information"));
}

cUpdateManagedFolderInformation::~cUpdateManagedFolderInformation() = default;

void cUpdateManagedFolderInformation::Start()
{
  StartGet(GetLibraryServiceApiUrl(QStringLiteral("/folders")));
}

void cUpdateManagedFolderInformation::HandleNoErrorReply()
{
  using namespace ManagedFolders;
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
    FailWith(parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                          : QStringLiteral("the reply is no list of folders"));
    return;
  }
  folders.clear();
  cSettingsStore& store = GetDefaultSettingsStore();
  const QString prefix = QLatin1String(Prefix);
  QSet<QString> listed;
  for (const QJsonValue& value : document.array()) {
    const QJsonObject folder = value.toObject();
    const QString id = LibraryServiceText(folder.value(QLatin1String("hub")));
    // An id becomes part of a settings key: only plain ones are taken.
    bool numeric = false;
    id.toLongLong(&numeric);
    if (!numeric || folder.value(QLatin1String("hub_deleted")).toBool())
      continue;
    listed.insert(id);
    const QString key = prefix + id;
    store.Set(key + QStringLiteral(".name"), folder.value(QLatin1String("hub_name")).toString(), 0);
    store.SetBool(key + QStringLiteral(".user_is_owner"), folder.value(QLatin1String("is_hub_owner")).toBool());
    store.SetBool(key + QStringLiteral(".user_is_member"), folder.value(QLatin1String("is_hub_member")).toBool());
    folders.insert(id, folder.value(QLatin1String("hub_name")).toString());
  }
  for (const QString& key : store.GetList(prefix)) {
    const QString id = key.section(QLatin1Char('.'), 0, 0);
    if (!listed.contains(id))
      store.Set(prefix + key, QString(), 0);
  }
  SucceedWithStep();
}
