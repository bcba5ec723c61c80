// A fake of the desktop's Secret Service for the credential store's tests, served on a
// private session bus that the test program runs itself on (dbus-run-session), never
// on the desktop's bus.
#pragma once

#include "webapi/credentialstore.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

// Whether this run is the one on the private bus.
bool OnPrivateBus();
// Runs the tests of the filter of this program again on a private bus of their own and
// answers their output; exitCode gets the program's exit code.
QString RunOnPrivateBus(const QString& filter, int& exitCode);

// The parts of the Secret Service protocol the store uses: plain sessions, items of
// the default collection found by their attributes, their secrets and their removal.
class cFakeSecretService : public QDBusVirtualObject {
public:
  struct tItem {
    QMap<QString, QString> attributes;
    QByteArray secret;
    QString label;
  };

  QString introspect(const QString&) const override { return QString(); }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  QMap<QString, tItem> Items();
  int Calls(const char* member);

private:
  QMutex mutex;
  QMap<QString, tItem> items;
  QMap<QString, int> calls;
  int made = 0;
};

// The fake serves from a thread of its own, since the store waits for its answers.
// Tests of the fixture run only on the private bus and are skipped elsewhere.
class SecretServiceOnBus : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  QThread thread;
  std::unique_ptr<cFakeSecretService> service;
};
