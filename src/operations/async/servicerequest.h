// A background request to the library service that reports through signals. The
// service serves signed-in users only: without a session the request fails at once
// (from the event loop, like any other failure) and nothing goes out.
#pragma once

#include "operations/async/transactionmanager.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

class cNetworkAccessManager;

class cServiceRequest : public cTransaction {
  Q_OBJECT
public:
  cServiceRequest();
  ~cServiceRequest() override;
  // Starts the request; one at a time, a new start drops a running one.
  void Execute();
  // Drops a running request, which then reports nothing.
  void Abort();
  bool IsRunning() const { return request != nullptr; }

signals:
  void Success();
  void Fail(const QString& error);

protected:
  virtual QUrl GetUrl() const = 0;
  // The reply of a request that went through; false with the error text when it
  // cannot be used.
  virtual bool TakeReply(const QByteArray& reply, QString& error) = 0;

private:
  void Finished();

  std::unique_ptr<cNetworkAccessManager> request;
};
