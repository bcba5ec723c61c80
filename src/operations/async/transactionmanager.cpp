#include "operations/async/transactionmanager.h"

cTransaction::~cTransaction() = default;

cTransactionManager& cTransactionManager::Instance()
{
  static cTransactionManager* instance = new cTransactionManager;
  return *instance;
}

int cTransactionManager::Register(const QString& name, cTransaction* transaction, int flags)
{
  Q_UNUSED(flags);
  auto& list = transactions[name];
  const bool first = list.empty();
  list.emplace_back(transaction);
  if (first)
    emit TransactionAnnounced(name);
  return ++lastId;
}

int cTransactionManager::GetCount(const QString& name) const
{
  const auto it = transactions.find(name);
  return it == transactions.end() ? 0 : int(it->second.size());
}

cTransaction* cTransactionManager::GetFirst(const QString& name) const
{
  const auto it = transactions.find(name);
  return it == transactions.end() || it->second.empty() ? nullptr : it->second.front().get();
}

void cTransactionManager::Finish(cTransaction* transaction)
{
  for (auto it = transactions.begin(); it != transactions.end(); ++it) {
    auto& list = it->second;
    for (auto entry = list.begin(); entry != list.end(); ++entry)
      if (entry->get() == transaction) {
        entry->release()->deleteLater();
        list.erase(entry);
        if (list.empty())
          transactions.erase(it);
        return;
      }
  }
}
