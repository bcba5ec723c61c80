#include "operations/async/networktransaction.h"

#include "kelvoassert.h"
#include "webapi/contentserver.h"
#include "webapi/libraryservice.h"

#include <stdexcept>

// ---- cTransaction ----

cTransaction::cTransaction() = default;

cTransaction::~cTransaction() = default;

bool cTransaction::IsCancelable()
{
  return false;
}

bool cTransaction::CancelIfPossible()
{
  if (!IsCancelable())
    return false;
  Cancel();
  return true;
}

int cTransaction::GetProgress()
{
  return currentProgress;
}

// ---- cNetworkTransaction ----

cNetworkTransaction::cNetworkTransaction()
{
  answerTimer.setSingleShot(true);
  answerTimer.setInterval(AnswerTimeoutMs);
  connect(&answerTimer, &QTimer::timeout, this, [this] {
    if (!reply)
      return;
    timedOut = true;
    reply->abort();
  });
}

cNetworkTransaction::~cNetworkTransaction()
{
  // A transaction dropped while its request runs takes the request with it, silently.
  if (reply) {
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
  }
}

bool cNetworkTransaction::RefuseWithoutSession()
{
  if (LibraryService::IsSignedInAndOnline())
    return false;
  // Reported from the event loop, as a failed request would be: owners connect after
  // they start, and a sequence must not run its next member inside this start.
  QTimer::singleShot(0, this, [this] { emit Fail(TR("You are not signed in to the web services.")); });
  return true;
}

bool cNetworkTransaction::StartGet(const QUrl& url)
{
  if (RefuseWithoutSession())
    return false;
  TakeRequest(cContentServer::Instance().Get(url.toString(QUrl::FullyEncoded)));
  return true;
}

void cNetworkTransaction::TakeRequest(QNetworkReply* started)
{
  reply = started;
  timedOut = false;
  if (!started)
    return;
  connect(started, &QNetworkReply::finished, this, &cNetworkTransaction::Finished);
  answerTimer.start();
}

void cNetworkTransaction::Finished()
{
  answerTimer.stop();
  QNetworkReply* done = reply;
  if (!done)
    return;
  const QNetworkReply::NetworkError code = done->error();
  if (code == QNetworkReply::NoError) {
    // The reply stays readable until control returns to the event loop.
    done->deleteLater();
    try {
      HandleNoErrorReply();
    } catch (const std::exception& error) {
      // Every reader is meant to catch the REST client's exceptions itself; one that
      // slips through still ends the transaction instead of the event loop.
      emit Fail(TR("Transaction %1 failed: %2").arg(name, QString::fromUtf8(error.what())));
    }
    return;
  }
  // Failed replies are not kept for the life of the network manager either.
  done->deleteLater();
  if (code == QNetworkReply::OperationCanceledError && !timedOut) {
    emit Canceled();
    return;
  }
  const QNetworkReply::NetworkError reported = timedOut ? QNetworkReply::TimeoutError : code;
  const QString why = timedOut ? TR("The service did not answer in %1 seconds.").arg(AnswerTimeoutMs / 1000)
                               : done->errorString();
  const QString text = TR("Transaction %1 failed: %2").arg(name, why);
  emit Fail(text);
  emit FailExtended(reported, text);
}

void cNetworkTransaction::Cancel()
{
  if (!reply)
    return;
  answerTimer.stop();
  QNetworkReply* running = reply;
  // Aborting finishes the reply with "operation canceled", so Canceled comes before
  // this returns.
  running->abort();
  running->deleteLater();
}

void cNetworkTransaction::SucceedWithStep()
{
  currentProgress = endProgress;
  emit Step(currentProgress);
  reply = nullptr;
  emit Success();
}

void cNetworkTransaction::FailWith(const QString& text)
{
  reply = nullptr;
  emit Fail(text);
}

// ---- cSequencedTransaction ----

cSequencedTransaction::cSequencedTransaction(const QString& sequenceName)
{
  name = sequenceName;
  endProgress = 0;
  const auto ended = [this] { running = false; };
  connect(this, &cTransaction::Success, this, ended);
  connect(this, &cTransaction::Fail, this, ended);
  connect(this, &cTransaction::Canceled, this, ended);
}

cSequencedTransaction::~cSequencedTransaction() = default;

void cSequencedTransaction::Add(cTransaction* member)
{
  if (!member)
    return;
  if (members.isEmpty()) {
    startProgress = member->GetStartProgress();
    currentProgress = startProgress;
  }
  endProgress += member->GetEndProgress();
  members.append(member);
}

void cSequencedTransaction::Start()
{
  running = true;
  if (members.isEmpty()) {
    emit Success();
    return;
  }
  cTransaction* member = members.first();
  connect(member, &cTransaction::Success, this, &cSequencedTransaction::TransactionFinished);
  connect(member, &cTransaction::Fail, this, &cSequencedTransaction::TransactionFailure);
  connect(member, &cTransaction::Step, this, &cSequencedTransaction::RelayStep);
  connect(member, &cTransaction::Status, this, &cTransaction::Status);
  connect(member, &cTransaction::Canceled, this, &cTransaction::Canceled);
  member->Start();
}

void cSequencedTransaction::RelayStep(int size)
{
  emit Step(size + currentProgress);
}

void cSequencedTransaction::TransactionFinished()
{
  if (members.isEmpty())
    return;
  cTransaction* member = members.takeFirst();
  member->deleteLater();
  // A finished member says no more to the chain, whatever it emits later.
  disconnect(member, nullptr, this, nullptr);
  currentProgress += member->GetEndProgress() - member->GetStartProgress();
  result = member->GetResult();
  Start();
}

void cSequencedTransaction::TransactionFailure(const QString& ErrorInfo)
{
  for (cTransaction* member : members) {
    disconnect(member, nullptr, this, nullptr);
    member->deleteLater();
  }
  members.clear();
  emit Fail(ErrorInfo);
}

void cSequencedTransaction::Cancel()
{
  if (members.isEmpty())
    return;
  cTransaction* first = members.takeFirst();
  first->Cancel();
  disconnect(first, nullptr, this, nullptr);
  first->deleteLater();
  for (cTransaction* member : members)
    member->deleteLater();
  members.clear();
  // A member waiting between two requests has nothing in flight to abort and ends
  // without a word; the chain must still end, or whoever queues behind it waits for
  // ever.
  if (running)
    emit Canceled();
}

int cSequencedTransaction::GetProgress()
{
  return members.isEmpty() ? currentProgress : currentProgress + members.first()->GetProgress();
}
