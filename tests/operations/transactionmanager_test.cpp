/*
 * Drives the one process-wide transaction manager, mostly with scripted transactions that wait,
 * succeed, fail or cancel on demand. Registering puts a transaction into its key's queue, and a
 * transaction that finds the queue empty starts inside that call. When the head ends, by whichever
 * signal, the next one starts, and the ended one is gone once the event loop has run. Because the
 * tests share the manager, they compare ids relative to each other and look at the queues of their
 * own keys. Time-outs run in real time, so those tests must keep the event loop turning.
 */
#include "operations/async/libraryassets.h"
#include "operations/async/transactionmanager.h"

#include "library_service_fake.h"
#include "transaction_probes.h"
#include "wait_until.h"

#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

namespace TransactionManagerTest {

using tScript = tScriptedTransaction;

// The manager lives for the whole process: each test takes keys of its own.
QString NewKey()
{
  return QUuid::createUuid().toString();
}

// The keys the manager announced, in order.
struct tStarts {
  tStarts()
  {
    connection = QObject::connect(&cTransactionManager::Instance(), &cTransactionManager::NewTransactionStarted,
                                  [this](const QString& key) { keys << key; });
  }
  ~tStarts() { QObject::disconnect(connection); }
  int Count(const QString& key) const { return keys.count(key); }
  QStringList keys;
  // Kept because the lambda captures this and the connection has no context object. The manager
  // outlives the struct, so without the disconnect a later start would append to a destroyed list.
  QMetaObject::Connection connection;
};

TEST(TransactionManager, OneKeyRunsItsQueueOneAfterTheOther)
{
  cTransactionManager& manager = cTransactionManager::Instance();
  const QString key = NewKey();
  tStarts starts;
  QPointer<tScript> first = new tScript(0, 10, tScript::Wait);
  QPointer<tScript> second = new tScript(0, 10, tScript::Wait);
  const qint64 id1 = manager.Register(key, first, 0);
  const qint64 id2 = manager.Register(key, second, 0);
  EXPECT_EQ(id2, id1 + 1);
  // Register starts the head itself: no event loop has run yet, and the first is already started
  // while the second waits.
  EXPECT_EQ(first->starts, 1);
  EXPECT_EQ(second->starts, 0);
  EXPECT_EQ(starts.Count(key), 1);
  EXPECT_EQ(manager.GetFirst(key), first.data());
  EXPECT_EQ(manager.GetEntries(key), (QList<qint64>{id1, id2}));
  EXPECT_EQ(manager.Find(key, id2), second.data());
  EXPECT_EQ(manager.Find(key, id2 + 1000), nullptr);

  // Each ending advances the queue by one: Fail as well as Success or Canceled.
  first->Finish(tScript::Failure);
  EXPECT_EQ(second->starts, 1) << "started inside the first one's ending signal";
  EXPECT_EQ(starts.Count(key), 2);
  EXPECT_EQ(manager.GetEntries(key), QList<qint64>{id2});
  second->Cancel();
  RunPast(20);
  EXPECT_TRUE(first.isNull() && second.isNull()) << "the manager deletes what has ended";
  EXPECT_EQ(manager.GetFirst(key), nullptr);
  EXPECT_TRUE(manager.GetEntries(key).isEmpty());
  EXPECT_EQ(manager.Find(key, id1), nullptr);
  EXPECT_EQ(starts.Count(key), 2);
}

TEST(TransactionManager, KeysRunAtOnceAndIdsCountAcrossThem)
{
  cTransactionManager& manager = cTransactionManager::Instance();
  const QString a = NewKey(), b = NewKey();
  tStarts starts;
  auto* one = new tScript(0, 10, tScript::Wait);
  auto* two = new tScript(0, 10, tScript::Wait);
  auto* three = new tScript(0, 10, tScript::Wait);
  const qint64 id1 = manager.Register(a, one, 0);
  const qint64 id2 = manager.Register(b, two, 0);
  const qint64 id3 = manager.Register(a, three, 0);
  // The counter belongs to the manager, not to a key, and earlier tests may have moved it on, so
  // the first id has a lower bound and no exact value.
  EXPECT_GE(id1, 1);
  EXPECT_EQ(id2, id1 + 1);
  EXPECT_EQ(id3, id2 + 1);
  EXPECT_EQ(one->starts, 1);
  EXPECT_EQ(two->starts, 1);
  EXPECT_EQ(three->starts, 0);
  EXPECT_EQ(starts.keys, (QStringList{a, b}));
  one->Finish(tScript::Succeed);
  two->Finish(tScript::Succeed);
  // This one can finish because the end of the first transaction under the same key has just
  // started it.
  three->Finish(tScript::Succeed);
  EXPECT_TRUE(manager.GetEntries(a).isEmpty() && manager.GetEntries(b).isEmpty());
}

// A time-out cancels a request the service leaves unanswered; the queue moves on, and
// the event loop runs all the while.
TEST(TransactionManager, ATimeOutCancelsTheHeadAndStartsTheNext)
{
  tLibraryServiceFake service;
  // The service keeps the request open without a reply, which leaves the time-out as the way for
  // it to end.
  service.HoldAll(true);
  cTransactionManager& manager = cTransactionManager::Instance();
  const QString key = NewKey();
  auto* request = new cDownloadAssetList(QStringLiteral("packages"), {QStringLiteral("7")});
  QStringList said;
  QObject::connect(request, &cTransaction::Canceled, [&] { said << QStringLiteral("Canceled"); });
  QObject::connect(request, &cTransaction::Fail, [&](const QString& t) { said << t; });
  auto* next = new tScript(0, 10, tScript::Wait);
  manager.Register(key, request, 200);
  manager.Register(key, next, 0);
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(20);
  ASSERT_TRUE(ProcessEventsUntil([&] { return next->starts == 1; }, 5000));
  EXPECT_EQ(said, QStringList{QStringLiteral("Canceled")});
  EXPECT_EQ(service.HeldCount(), 1) << "the service never answered";
  // Within the 200 ms time-out a 20 ms timer can fire about ten times. Five leaves room for a slow
  // machine, while a wait that blocked the event loop would give almost none.
  EXPECT_GE(ticks, 5) << "the window's timers ran while the request waited";
  next->Finish(tScript::Succeed);
  service.Release();
}

// Cancelling what has nothing in flight ends nothing by itself: the chain ends itself,
// and a lone transaction is ended by the manager, so the key's queue moves on either way
// and each transaction ends once.
TEST(TransactionManager, ATimeOutOnATransactionBetweenRequestsStillMovesTheQueue)
{
  cTransactionManager& manager = cTransactionManager::Instance();
  for (const bool chained : {true, false}) {
    SCOPED_TRACE(chained ? "sequence" : "lone transaction");
    const QString key = NewKey();
    auto* waiting = new tScript(0, 10, tScript::Wait);
    waiting->nothingInFlight = true;
    cTransaction* head = waiting;
    if (chained) {
      auto* sequence = new cSequencedTransaction(QStringLiteral("Create managed library"));
      sequence->Add(waiting);
      sequence->Add(new tScript(10, 100));
      head = sequence;
    }
    int canceled = 0;
    QObject::connect(head, &cTransaction::Canceled, [&] { ++canceled; });
    auto* next = new tScript(0, 10);
    // This transaction ends by itself and the manager then deletes it, possibly before the
    // condition below is looked at again. The guarded pointer turns null in that case, which also
    // proves that the queue reached it.
    QPointer<tScript> nextAlive = next;
    manager.Register(key, head, 100);
    manager.Register(key, next, 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return nextAlive.isNull() || nextAlive->starts == 1; }, 5000));
    EXPECT_EQ(canceled, 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return manager.GetEntries(key).isEmpty(); }, 5000));
  }
}

// A transaction that ended before its time-out is not touched by it.
TEST(TransactionManager, AnEndedTransactionIsNotCancelledLater)
{
  cTransactionManager& manager = cTransactionManager::Instance();
  const QString key = NewKey();
  auto* quick = new tScript(0, 10);
  int canceled = 0;
  QObject::connect(quick, &cTransaction::Canceled, [&] { ++canceled; });
  QPointer<tScript> later = new tScript(0, 10, tScript::Wait);
  later->nothingInFlight = true;
  manager.Register(key, quick, 50);
  manager.Register(key, later, 0);
  // Runs well past the 50 ms given to the first transaction. By then the second is the head, so a
  // time-out tied to the key instead of to its transaction would show up in the second one's
  // cancel count.
  RunPast(150);
  EXPECT_EQ(canceled, 0);
  ASSERT_FALSE(later.isNull());
  EXPECT_EQ(later->cancels, 0) << "the next head has no time-out of its own";
  EXPECT_EQ(manager.GetFirst(key), later.data());
  later->Finish(tScript::Succeed);
}

} // namespace TransactionManagerTest
