// Asynchronous operations (mostly requests to the library service), registered by name.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class cTransaction : public QObject {
  Q_OBJECT
public:
  ~cTransaction() override;
};

class cTransactionManager : public QObject {
  Q_OBJECT
public:
  static cTransactionManager& Instance();
  // Takes the transaction and returns its running id (from 1). The first transaction
  // under a name announces the name.
  int Register(const QString& name, cTransaction* transaction, int flags);
  int GetCount(const QString& name) const;
  // The first transaction still registered under the name, or null.
  cTransaction* GetFirst(const QString& name) const;
  // A transaction that has done its work leaves the manager; it is deleted once control
  // returns to the event loop, so that it may call this from its own signals.
  void Finish(cTransaction* transaction);

signals:
  void TransactionAnnounced(const QString& name);

private:
  cTransactionManager() = default;
  int lastId = 0;
  std::map<QString, std::vector<std::unique_ptr<cTransaction>>> transactions;
};
