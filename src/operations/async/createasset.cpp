/*
 * Sends one creation request and turns the JSON answer into the transaction's result, the new id
 * as text.
 */
#include "operations/async/createasset.h"

#include "kelvoassert.h"
#include "webapi/contentserver.h"

#include <QJsonObject>

cCreateAsset::cCreateAsset(const QString& kind, const QString& hub, const QString& assetName)
    : kind(kind), hub(hub), assetName(assetName)
{
  SetName(QStringLiteral("%1 Creation").arg(kind));
}

void cCreateAsset::Start()
{
  if (RefuseWithoutSession())
    return;
  TakeRequest(cContentServer::Instance().CreateResource(kind, hub, assetName));
}

void cCreateAsset::HandleNoErrorReply()
{
  QJsonObject answer;
  try {
    answer = ParseJsonReply(reply).object();
  } catch (const std::runtime_error& error) {
    FailWith(TR("Error creating asset type %1: %2").arg(kind, QString::fromUtf8(error.what())));
    return;
  }
  if (!answer.contains(QLatin1String("id"))) {
    FailWith(TR("Invalid server answer for %1 creation").arg(kind));
    return;
  }
  // Whole numbers go through qint64 because QString::number on a double keeps six significant
  // digits: 1234567 would become "1.23457e+06" instead of "1234567". The caller gets a text in
  // both cases.
  const QJsonValue id = answer.value(QLatin1String("id"));
  // The service sends ids as numbers from some of its parts and as texts from others.
  result = id.isDouble() ? QString::number(qint64(id.toDouble())) : id.toString();
  SucceedWithStep();
}
