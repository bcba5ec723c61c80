/*
 * Runs one request at a time through a network object of its own: Execute starts it, and Finished
 * passes the reply to TakeReply and emits the outcome.
 */
#include "operations/async/servicerequest.h"

#include "messages.h"
#include "webapi/libraryservice.h"
#include "webapi/networkaccess.h"

#include <QTimer>

namespace ServiceRequest {
const int TimeoutSeconds = 30;
}

cServiceRequest::cServiceRequest() = default;

cServiceRequest::~cServiceRequest() = default;

void cServiceRequest::Execute()
{
  Abort();
  if (!LibraryService::IsSignedInAndOnline()) {
    QTimer::singleShot(0, this, [this] { emit Fail(TR("You are not signed in to the web services.")); });
    return;
  }
  request = std::make_unique<cNetworkAccessManager>(nullptr, GetUrl(), nullptr, ServiceRequest::TimeoutSeconds,
                                                    QString());
  request->SuppressProgress();
  // Lets the queued call notice that Abort has emptied the request in the meantime; Finished would
  // otherwise dereference a null pointer.
  cNetworkAccessManager* running = request.get();
  // The handler runs inside the network layer's own signal: the request is ended
  // from the event loop, where it may be deleted.
  request->SetFinishedHandler([this, running] {
    QTimer::singleShot(0, this, [this, running] {
      if (request.get() == running)
        Finished();
    });
  });
}

void cServiceRequest::Abort()
{
  request.reset();
}

void cServiceRequest::Finished()
{
  // Moved out first, so that IsRunning is already false and a slot may call Execute again while
  // the outcome is being emitted.
  std::unique_ptr<cNetworkAccessManager> done = std::move(request);
  if (done->HasFailed()) {
    emit Fail(cNetworkAccessManager::GetErrorText().trimmed());
    return;
  }
  QString error;
  if (TakeReply(done->ReadAllBytes(), error))
    emit Success();
  else
    emit Fail(error);
}
