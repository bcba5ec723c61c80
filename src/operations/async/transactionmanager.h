// The one registry of running transactions. Each is registered under a key naming what
// it works on (a library's path, "ManagedFoldersUpdate", ...); the transactions of a key
// form a queue of which only the head runs, so two operations on one thing never run
// at once, and any window can find the running one by its key.
#pragma once

#include "operations/async/networktransaction.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class cTransactionManager : public QObject {
  Q_OBJECT
public:
  static cTransactionManager& Instance();

  // Queues the transaction under the key and starts it when it is the key's only entry.
  // A time-out (ms, 0 for none) cancels it once it has run that long. The manager
  // deletes the transaction after it has ended. Ids count from 1 across all keys.
  qint64 Register(const QString& key, cTransaction* transaction, int timeoutMs);
  // The running transaction of the key, or null.
  cTransaction* GetFirst(const QString& key) const;
  cTransaction* Find(const QString& key, qint64 id) const;
  // The ids of the key's queue, the running one first.
  QList<qint64> GetEntries(const QString& key) const;

signals:
  void NewTransactionStarted(const QString& BaseTree);

public slots:
  void TransactionFinished(const QString& BaseTree, qint64 Id);

private:
  struct tEntry {
    qint64 id = 0;
    cTransaction* transaction = nullptr;
    int timeoutMs = 0;
  };

  cTransactionManager() = default;
  void StartHead(const QString& key);
  void TimedOut(const QString& key, qint64 id);

  qint64 counter = 0;
  QHash<QString, QList<tEntry>> queues;
};
