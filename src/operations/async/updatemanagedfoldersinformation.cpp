/*
 * Turns the service's folder list into settings. SendRequest starts the request, and
 * HandleNoErrorReply sorts the listed folders by role, adds their names to the collected result
 * and has WriteRole store one role at a time. The update signal and the success come last, when
 * the settings are already saved.
 */
#include "operations/async/updatemanagedfoldersinformation.h"

#include "kelvoassert.h"
#include "kelvorc.h"
#include "webapi/contentserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

#include <stdexcept>

namespace ManagedFolders {

const char* const Prefix = "Lbr.Folder.";

// Writes the folders of one role ("1") and takes that role from every other folder the
// store knows by name ("0"); names stay.
void WriteRole(cSettingsStore& store, const QHash<int, QString>& folders, const QString& roleSuffix)
{
  const QString prefix = QLatin1String(Prefix);
  for (auto it = folders.begin(); it != folders.end(); ++it) {
    const QString key = prefix + QString::number(it.key());
    store.Set(key + QStringLiteral(".name"), it.value());
    store.Set(key + roleSuffix, QStringLiteral("1"));
  }
  // Names are the index of known folders: a folder with a stored name is found here, even if the
  // current list lacks it.
  static const QRegularExpression nameKey(QStringLiteral("^.*\\.name$"));
  for (QString rest : store.GetList(prefix)) {
    if (!nameKey.match(rest).hasMatch())
      continue;
    rest.remove(QStringLiteral(".name"));
    bool number = false;
    // The text must survive the round trip through int: "7" does, while "007" gives 7 and is
    // passed over.
    const int id = rest.toInt(&number);
    // Only keys this transaction could have written name a folder.
    if (!number || rest != QString::number(id) || folders.contains(id))
      continue;
    store.Set(prefix + rest + roleSuffix, QStringLiteral("0"));
  }
  store.Save();
}

} // namespace ManagedFolders

cUpdateManagedFolderInformation::cUpdateManagedFolderInformation()
{
  SetName(QStringLiteral("Update Managed Folder Information"));
}

cUpdateManagedFolderInformation::~cUpdateManagedFolderInformation() = default;

void cUpdateManagedFolderInformation::SendRequest()
{
  if (RefuseWithoutSession())
    return;
  TakeRequest(cContentServer::Instance().ListMemberOrOwnerHubs());
}

QVariant cUpdateManagedFolderInformation::GetResult()
{
  QVariantMap folders;
  // The keys are text, so the map orders them as such: "10" comes before "9".
  for (auto it = allFolders.begin(); it != allFolders.end(); ++it)
    folders.insert(QString::number(it.key()), it.value());
  return folders;
}

void cUpdateManagedFolderInformation::HandleNoErrorReply()
{
  QJsonObject answer;
  try {
    answer = ParseJsonReply(reply).object();
  } catch (const std::runtime_error&) {
    // An unreadable reply becomes an empty object and so fails the array test below. An empty
    // array passes it, and the known folders then lose both roles.
    answer = QJsonObject();
  }
  const QJsonValue hubs = answer.value(QLatin1String("hubs"));
  if (!hubs.isArray()) {
    FailWith(TR("Invalid managed folders list received from server"));
    return;
  }
  QHash<int, QString> owned;
  QHash<int, QString> membered;
  QHash<int, QString> listed;
  for (const QJsonValue& value : hubs.toArray()) {
    const QJsonObject hub = value.toObject();
    const int id = hub.value(QLatin1String("id")).toInt();
    const QString name = hub.value(QLatin1String("name")).toString();
    // Ownership wins: a folder flagged as both is stored as owned, and its member role is cleared.
    if (hub.value(QLatin1String("isOwner")).toBool())
      owned.insert(id, name);
    else if (hub.value(QLatin1String("isMember")).toBool())
      membered.insert(id, name);
    listed.insert(id, name);
  }
  // Only a good list changes anything.
  for (auto it = listed.begin(); it != listed.end(); ++it)
    allFolders.insert(it.key(), it.value());
  cSettingsStore& store = GetDefaultSettingsStore();
  // A folder 7 that went from owned to membered gets "0" for the owner role here and "1" for the
  // member role in the next call.
  ManagedFolders::WriteRole(store, owned, QStringLiteral(".user_is_owner"));
  ManagedFolders::WriteRole(store, membered, QStringLiteral(".user_is_member"));
  emit cContentServer::Instance().ManagedFolderInformationUpdated();
  SucceedWithStep();
}
