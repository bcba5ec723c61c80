#include "operations/async/manageassetstatuscheck.h"

#include "kelvoassert.h"
#include "webapi/contentserver.h"

#include <QJsonObject>

cManageAssetStatusCheck::cManageAssetStatusCheck(const QString& kind, const QString& assetId)
    : kind(kind), assetId(assetId)
{
  SetName(QStringLiteral("Status Check"));
  SetStatusText(TR("Creating server side asset..."));
  pollTimer.setSingleShot(true);
  pollTimer.setInterval(PollMs);
  // Polls keep their distance: a coarse timer may fire a few per cent early.
  pollTimer.setTimerType(Qt::PreciseTimer);
  connect(&pollTimer, &QTimer::timeout, this, &cManageAssetStatusCheck::Start);
}

void cManageAssetStatusCheck::Start()
{
  if (RefuseWithoutSession())
    return;
  TakeRequest(cContentServer::Instance().GetImportStatus(kind, assetId));
  emit Status(GetStatusText());
}

void cManageAssetStatusCheck::Cancel()
{
  const bool inFlight = reply != nullptr;
  cNetworkTransaction::Cancel();
  // Only a waiting check that is still polling ends here; an aborted request reports
  // Canceled itself.
  const bool waiting = pollTimer.isActive();
  pollTimer.stop();
  if (!inFlight && waiting)
    emit Canceled();
}

void cManageAssetStatusCheck::HandleNoErrorReply()
{
  QJsonObject answer;
  try {
    answer = ParseJsonReply(reply).object();
  } catch (const std::runtime_error&) {
    // A malformed answer is no failure: the next poll follows.
    reply = nullptr;
    pollTimer.start();
    return;
  }
  reply = nullptr;
  const QString status = answer.value(QLatin1String("status")).toString();
  if (status == QLatin1String("failed")) {
    emit Fail(status);
    return;
  }
  if (status == QLatin1String("done")) {
    SucceedWithStep();
    return;
  }
  const auto number = [&](const char* key) {
    const QJsonValue value = answer.value(QLatin1String(key));
    return value.isDouble() ? value.toInt(-1) : -1;
  };
  const int progress = number("progress");
  const int total = number("total");
  if (progress != -1 && total != -1 && total != 0) {
    // Truncating toward zero; the product is taken wide so that a large count cannot
    // overflow.
    currentProgress = startProgress + int(qint64(endProgress - startProgress) * progress / total);
    emit Step(currentProgress);
  }
  pollTimer.start();
}
