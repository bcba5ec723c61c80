/*
 * Plays the desktop's secret service over D-Bus, on a session bus started for the test alone.
 * RunOnPrivateBus starts the running test program again under dbus-run-session with a marker in
 * its environment, and only there does the fixture set the service up. The service lives in a
 * thread of its own, so that a test may block in a D-Bus call while handleMessage answers it. The
 * stored items and the call counts are shared between the two threads and are reached under the
 * mutex.
 */
#include "fake_secret_service.h"

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMutexLocker>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

// RunOnPrivateBus sets the variable for its child process. Without it the fixture skips and so
// does not claim the service's name on the user's own session bus.
bool OnPrivateBus() { return !qEnvironmentVariableIsEmpty("KELVO_TEST_PRIVATE_BUS"); }

QString RunOnPrivateBus(const QString& filter, int& exitCode)
{
  // Stays -1 when the runner is missing or the time runs out; a crash gives -1 as well.
  exitCode = -1;
  const QString runner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
  if (runner.isEmpty())
    return QStringLiteral("dbus-run-session (package dbus-daemon) is missing");
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("KELVO_TEST_PRIVATE_BUS"), QStringLiteral("1"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The "--" ends the runner's own options; what follows is the program to start and its
  // arguments.
  child.start(runner, {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                       QStringLiteral("--gtest_filter=") + filter});
  if (!child.waitForFinished(120000)) {
    child.kill();
    // Waits for the killed process to end, so that the object is not destroyed with it still
    // running.
    child.waitForFinished();
    return QStringLiteral("the run on the private bus did not end");
  }
  exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  return QString::fromLocal8Bit(child.readAll());
}

bool cFakeSecretService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
  QMutexLocker lock(&mutex);
  const QString member = message.member();
  const QVariantList arguments = message.arguments();
  QVariantList answer;
  // Counted before the member is looked at, so calls that go unanswered below count too.
  ++calls[member];
  if (member == QLatin1String("OpenSession")) {
    answer << QVariant::fromValue(QDBusVariant(QString()))
           << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/session/s1")));
  } else if (member == QLatin1String("SearchItems")) {
    // The attributes must be equal as a whole: a search for {a: 1} does not find an item with {a:
    // 1, b: 2}.
    const auto wanted = qdbus_cast<QMap<QString, QString>>(arguments.value(0));
    QList<QDBusObjectPath> found;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
      if (it->attributes == wanted)
        found << QDBusObjectPath(it.key());
    // The reply holds the unlocked matches, then the locked ones; here every item counts as
    // unlocked.
    answer << QVariant::fromValue(found) << QVariant::fromValue(QList<QDBusObjectPath>());
  } else if (member == QLatin1String("CreateItem")) {
    const QVariantMap properties = qdbus_cast<QVariantMap>(arguments.value(0));
    const tDBusSecret secret = qdbus_cast<tDBusSecret>(arguments.value(1));
    tItem item;
    item.attributes =
        qdbus_cast<QMap<QString, QString>>(properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes")));
    item.label = properties.value(QStringLiteral("org.freedesktop.Secret.Item.Label")).toString();
    item.secret = secret.value;
    QString path;
    // An item with the same attributes is overwritten at its old path, whatever the call's replace
    // argument says. The first item gets ".../login/1", storing its attributes again keeps that
    // path, and other attributes get ".../login/2".
    for (auto it = items.cbegin(); it != items.cend(); ++it)
      if (it->attributes == item.attributes)
        path = it.key();
    if (path.isEmpty())
      path = QStringLiteral("/org/freedesktop/secrets/collection/login/%1").arg(++made);
    items[path] = item;
    // The path "/" tells the caller that no prompt is needed.
    answer << QVariant::fromValue(QDBusObjectPath(path)) << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
  } else if (member == QLatin1String("GetSecret")) {
    // The item is named by the object path the call is addressed to; the argument is the session,
    // which is only handed back in the answer.
    const auto it = items.constFind(message.path());
    if (it == items.cend())
      return connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject"),
                                                      QStringLiteral("no item")));
    const tDBusSecret secret{qvariant_cast<QDBusObjectPath>(arguments.value(0)), QByteArray(), it->secret,
                             QStringLiteral("text/plain")};
    answer << QVariant::fromValue(secret);
  } else if (member == QLatin1String("Delete")) {
    // Removing a path that holds no item is answered as a success too.
    items.remove(message.path());
    answer << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
  } else {
    // False leaves the message unhandled, and Qt replies to the caller with an error.
    return false;
  }
  return connection.send(message.createReply(answer));
}

QMap<QString, cFakeSecretService::tItem> cFakeSecretService::Items()
{
  QMutexLocker lock(&mutex);
  // The caller gets a copy taken under the lock, which later calls on the bus do not change.
  return items;
}

int cFakeSecretService::Calls(const char* member)
{
  QMutexLocker lock(&mutex);
  return calls.value(QLatin1String(member));
}

void SecretServiceOnBus::SetUp()
{
  if (!OnPrivateBus())
    GTEST_SKIP() << "runs on a private bus only, started by a test of the same program";
  // Qt D-Bus can only read and write these types in messages once they are registered, so this
  // comes before the service takes calls.
  qDBusRegisterMetaType<tDBusSecret>();
  qDBusRegisterMetaType<QMap<QString, QString>>();
  // The thread must be running before the blocking call below, which waits for its event loop.
  thread.start();
  service = std::make_unique<cFakeSecretService>();
  service->moveToThread(&thread);
  // Registered from the service's own thread, where its calls arrive.
  bool registered = false;
  QMetaObject::invokeMethod(
      service.get(),
      [this, &registered] {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-secrets"));
        // The name is claimed last, so a client that finds it finds the objects in place. SubPath
        // also brings the calls to the item paths below the root to handleMessage.
        registered = bus.isConnected() &&
                     bus.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), service.get(),
                                               QDBusConnection::SubPath) &&
                     bus.registerService(QStringLiteral("org.freedesktop.secrets"));
      },
      Qt::BlockingQueuedConnection);
  ASSERT_TRUE(registered);
}

void SecretServiceOnBus::TearDown()
{
  // TearDown runs after a skipped SetUp too, when there is nothing to undo.
  if (!OnPrivateBus())
    return;
  QDBusConnection bus(QStringLiteral("fake-secrets"));
  bus.unregisterService(QStringLiteral("org.freedesktop.secrets"));
  bus.unregisterObject(QStringLiteral("/org/freedesktop/secrets"), QDBusConnection::UnregisterTree);
  QDBusConnection::disconnectFromBus(QStringLiteral("fake-secrets"));
  thread.quit();
  // The service is destroyed from this thread, so its own thread must have ended first; otherwise
  // a call could still be running in it.
  thread.wait();
  service.reset();
}
