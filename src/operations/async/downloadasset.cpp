/*
 * Requests the export of one asset and keeps the answer as UTF-8 text.
 */
#include "operations/async/downloadasset.h"

#include "kelvoassert.h"
#include "webapi/contentserver.h"

cDownloadAsset::cDownloadAsset(const QString& kind, const QString& assetId, int version)
    : kind(kind), assetId(assetId), version(version)
{
  SetName(TR("%1 downloader").arg(kind));
}

void cDownloadAsset::Start()
{
  if (RefuseWithoutSession())
    return;
  TakeRequest(cContentServer::Instance().ExportResource(kind, assetId, version));
}

void cDownloadAsset::HandleNoErrorReply()
{
  // Read before SucceedWithStep, which clears the reply and emits Success, where listeners may
  // already fetch the result.
  content = QString::fromUtf8(reply->readAll());
  SucceedWithStep();
}
