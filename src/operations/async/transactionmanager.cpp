/*
 * Runs queued operations one at a time per key. Register starts an entry that finds its queue
 * empty; the ending signals lead to TransactionFinished, which removes the head and starts the
 * next. A time-out takes the same path by way of cancellation.
 */
#include "operations/async/transactionmanager.h"

#include <QTimer>

cTransactionManager& cTransactionManager::Instance()
{
  static cTransactionManager instance;
  return instance;
}

qint64 cTransactionManager::Register(const QString& key, cTransaction* transaction, int timeoutMs)
{
  const qint64 id = ++counter;
  QList<tEntry>& queue = queues[key];
  queue.append(tEntry{id, transaction, timeoutMs});
  if (queue.size() == 1)
    StartHead(key);
  return id;
}

cTransaction* cTransactionManager::GetFirst(const QString& key) const
{
  const auto it = queues.constFind(key);
  // A key whose queue has run dry keeps its empty list, so a missing key and an empty queue both
  // mean that nothing runs.
  return it == queues.constEnd() || it->isEmpty() ? nullptr : it->first().transaction;
}

cTransaction* cTransactionManager::Find(const QString& key, qint64 id) const
{
  const auto it = queues.constFind(key);
  if (it == queues.constEnd())
    return nullptr;
  for (const tEntry& entry : *it)
    if (entry.id == id)
      return entry.transaction;
  return nullptr;
}

QList<qint64> cTransactionManager::GetEntries(const QString& key) const
{
  QList<qint64> ids;
  const auto it = queues.constFind(key);
  if (it != queues.constEnd())
    for (const tEntry& entry : *it)
      ids << entry.id;
  return ids;
}

void cTransactionManager::StartHead(const QString& key)
{
  // A copy, because slots and Start may register or end transactions, which changes the hash under
  // a reference.
  const tEntry head = queues.value(key).first();
  emit NewTransactionStarted(key);
  const qint64 id = counter;
  const auto finished = [this, key, id] { TransactionFinished(key, id); };
  // Connected before Start, so that an operation ending within Start is noticed too.
  connect(head.transaction, &cTransaction::Success, this, finished, Qt::DirectConnection);
  connect(head.transaction, &cTransaction::Canceled, this, finished, Qt::DirectConnection);
  connect(head.transaction, &cTransaction::Fail, this, finished, Qt::DirectConnection);
  // The time counts from here, so an entry's wait in the queue uses none of it.
  if (head.timeoutMs != 0) {
    // The timer lives on the transaction, so one that ended earlier is not touched.
    const qint64 entryId = head.id;
    QTimer::singleShot(head.timeoutMs, head.transaction, [this, key, entryId] { TimedOut(key, entryId); });
  }
  head.transaction->Start();
}

void cTransactionManager::TimedOut(const QString& key, qint64 id)
{
  const auto isHead = [&] {
    const auto it = queues.constFind(key);
    return it != queues.constEnd() && !it->isEmpty() && it->first().id == id;
  };
  if (!isHead())
    return;
  cTransaction* transaction = queues.value(key).first().transaction;
  // Cancel may emit Canceled at once, which removes the entry through the direct connection; hence
  // the second head test below.
  transaction->Cancel();
  // A transaction with nothing in flight ends nothing when cancelled; it is ended here,
  // or its key's queue would never move again.
  if (isHead())
    emit transaction->Canceled();
}

void cTransactionManager::TransactionFinished(const QString& BaseTree, qint64 Id)
{
  Q_UNUSED(Id);
  auto it = queues.find(BaseTree);
  if (it == queues.end() || it->isEmpty())
    return;
  const tEntry head = it->takeFirst();
  // An ended transaction reaches the queue no more, whatever it emits later.
  disconnect(head.transaction, nullptr, this, nullptr);
  // Deferred, because this runs inside a signal of that same transaction.
  head.transaction->deleteLater();
  if (!queues.value(BaseTree).isEmpty())
    StartHead(BaseTree);
}
