/*
 * Keeps named secrets in the desktop's Secret Service over the D-Bus session bus, and in memory
 * when that service cannot take them. Storing opens a session with the service and creates an item
 * in the default collection; reading searches items by their attributes, unlocks them if needed
 * and fetches the first one. The in-memory map is shared by storing, reading and removing, and it
 * is looked at before the service. Calls to the service block with a time limit, and a failed one
 * leads to the fallback or an empty result instead of an exception.
 */
#include "webapi/credentialstore.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMap>
#include <QVariantMap>

namespace CredentialStore {
const char* const Service = "org.freedesktop.secrets";
const char* const ServicePath = "/org/freedesktop/secrets";
const char* const ServiceInterface = "org.freedesktop.Secret.Service";
// This path is the alias of the user's default collection, so the collection's real name need not
// be known.
const char* const CollectionPath = "/org/freedesktop/secrets/aliases/default";
const char* const CollectionInterface = "org.freedesktop.Secret.Collection";
const char* const ItemInterface = "org.freedesktop.Secret.Item";
// A bus that does not answer must not hold the program up.
constexpr int TimeoutMs = 3000;

using tAttributes = QMap<QString, QString>;

// These two attributes are the key of an item: FindItems searches with exactly the pair that Store
// wrote. Changing either one would leave secrets stored earlier out of reach.
tAttributes Attributes(const QString& name)
{
  return {{QStringLiteral("application"), QStringLiteral("kelvo")}, {QStringLiteral("name"), name}};
}

// Blocks the calling thread until the answer comes or TimeoutMs has passed. A timeout or a missing
// service comes back as an error message, so callers test the result with Succeeded before reading
// its arguments.
QDBusMessage Call(const QString& path, const char* interface, const char* method, const QVariantList& arguments)
{
  QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(Service), path, QLatin1String(interface),
                                                        QLatin1String(method));
  message.setArguments(arguments);
  return QDBusConnection::sessionBus().call(message, QDBus::Block, TimeoutMs);
}

bool Succeeded(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ReplyMessage; }

// A path of "/" means no prompt is needed; a prompt would ask the user, which a
// program that stores its secrets in passing does not do.
bool NeedsPrompt(const QDBusObjectPath& prompt) { return !prompt.path().isEmpty() && prompt.path() != QLatin1String("/"); }
}  // namespace CredentialStore


// The order of the members is the wire format of a Secret Service secret: session path,
// parameters, value, content type. The reading operator below must keep the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const tDBusSecret& secret)
{
  argument.beginStructure();
  argument << secret.session << secret.parameters << secret.value << secret.contentType;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, tDBusSecret& secret)
{
  argument.beginStructure();
  argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
  argument.endStructure();
  return argument;
}

cCredentialStore& cCredentialStore::Instance()
{
  static cCredentialStore store;
  return store;
}

cCredentialStore::cCredentialStore()
{
  // QtDBus can only put these types into a message once they are registered; without this, the
  // search by attributes and the creation of an item would fail.
  qDBusRegisterMetaType<tDBusSecret>();
  qDBusRegisterMetaType<CredentialStore::tAttributes>();
}

bool cCredentialStore::IsProtected()
{
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface())
    return false;
  // Asks whether the name has an owner on the bus right now; a failed query counts as no.
  const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(QLatin1String(CredentialStore::Service));
  return registered.isValid() && registered.value();
}

QDBusObjectPath cCredentialStore::OpenSession()
{
  using namespace CredentialStore;
  const QDBusMessage reply = Call(QLatin1String(ServicePath), ServiceInterface, "OpenSession",
                                  {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
  if (!Succeeded(reply) || reply.arguments().size() < 2)
    return QDBusObjectPath();
  // The reply holds the output of the negotiation first and the session's path second. An empty
  // path is the sign of failure that Store and Read test for.
  return qvariant_cast<QDBusObjectPath>(reply.arguments().at(1));
}

QList<QDBusObjectPath> cCredentialStore::FindItems(const QString& name, bool unlock)
{
  using namespace CredentialStore;
  const QDBusMessage reply =
      Call(QLatin1String(ServicePath), ServiceInterface, "SearchItems", {QVariant::fromValue(Attributes(name))});
  if (!Succeeded(reply) || reply.arguments().size() < 2)
    return {};
  // SearchItems answers with two lists, the unlocked items and the locked ones.
  QList<QDBusObjectPath> items = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
  const QList<QDBusObjectPath> locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
  if (unlock && !locked.isEmpty()) {
    const QDBusMessage unlocked =
        Call(QLatin1String(ServicePath), ServiceInterface, "Unlock", {QVariant::fromValue(locked)});
    // Unlock returns the items it could open without asking the user. Those that need a prompt are
    // left out, since the prompt is never started. With unlock off, the locked items are returned
    // as they are.
    if (Succeeded(unlocked) && !unlocked.arguments().isEmpty())
      items += qdbus_cast<QList<QDBusObjectPath>>(unlocked.arguments().at(0));
  } else {
    items += locked;
  }
  return items;
}

bool cCredentialStore::Store(const QString& name, const QString& secret)
{
  using namespace CredentialStore;
  // An empty secret means none, so it deletes the entry instead of storing an empty one; Read
  // gives an empty text for a missing entry anyway.
  if (secret.isEmpty()) {
    Remove(name);
    return true;
  }
  if (IsProtected()) {
    const QDBusObjectPath session = OpenSession();
    if (!session.path().isEmpty()) {
      QVariantMap properties;
      properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"), QStringLiteral("Kelvo: ") + name);
      properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
                        QVariant::fromValue(Attributes(name)));
      const tDBusSecret value{session, QByteArray(), secret.toUtf8(), QStringLiteral("text/plain; charset=utf8")};
      // The final true asks the service to replace an item with the same attributes, so storing a
      // name twice leaves one item with the newer secret.
      const QDBusMessage reply = Call(QLatin1String(CollectionPath), CollectionInterface, "CreateItem",
                                      {properties, QVariant::fromValue(value), true});
      // The second value of the reply is the prompt's path. If a prompt would be needed, the item
      // has not been created, and the secret goes to memory below.
      if (Succeeded(reply) && reply.arguments().size() >= 2 &&
          !NeedsPrompt(qvariant_cast<QDBusObjectPath>(reply.arguments().at(1)))) {
        // Read prefers memory, so a value left there by an earlier fallback would hide the one
        // just stored.
        memory.remove(name);
        return true;
      }
    }
  }
  // Reached when the service is absent or a step above failed. The result false tells the caller
  // that the secret lasts only as long as this object.
  memory.insert(name, secret);
  return false;
}

QString cCredentialStore::Read(const QString& name)
{
  using namespace CredentialStore;
  // Memory comes first because it holds a value only when the last attempt to store it elsewhere
  // failed, which makes it newer than an item the service may still have.
  if (memory.contains(name))
    return memory.value(name);
  if (!IsProtected())
    return QString();
  const QList<QDBusObjectPath> items = FindItems(name, true);
  if (items.isEmpty())
    return QString();
  // The service hands out a secret only within a session, so one is opened here, after the search
  // has shown that there is something to fetch.
  const QDBusObjectPath session = OpenSession();
  if (session.path().isEmpty())
    return QString();
  const QDBusMessage reply =
      Call(items.first().path(), ItemInterface, "GetSecret", {QVariant::fromValue(session)});
  if (!Succeeded(reply) || reply.arguments().isEmpty())
    return QString();
  const tDBusSecret secret = qdbus_cast<tDBusSecret>(reply.arguments().at(0));
  return QString::fromUtf8(secret.value);
}

void cCredentialStore::Remove(const QString& name)
{
  using namespace CredentialStore;
  memory.remove(name);
  if (!IsProtected())
    return;
  // Searches without unlocking, so that removing a secret does not open the user's keyring; locked
  // matches are still sent a Delete. The loop covers every match, not just the first that Read
  // would use.
  for (const QDBusObjectPath& item : FindItems(name, false))
    Call(item.path(), ItemInterface, "Delete", {});
}
