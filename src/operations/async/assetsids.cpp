/*
 * Names asset kinds for display and fetches several assets with one request. Start sends the list,
 * HandleNoErrorReply keeps the raw answer, and GetRecords parses that answer anew at each call.
 */
#include "operations/async/assetsids.h"

#include "kelvoassert.h"
#include "webapi/contentserver.h"

QString GetAssetTypeDisplayName(const QString& kind)
{
  if (kind == QLatin1String("libraries"))
    return TR("library");
  if (kind == QLatin1String("packages"))
    return TR("3D package");
  if (kind == QLatin1String("components"))
    return TR("device");
  if (kind == QLatin1String("symbols"))
    return TR("symbol");
  if (kind == QLatin1String("footprints"))
    return TR("footprint");
  return QString();
}

cDownloadAssetList::cDownloadAssetList(const QList<QPair<QString, QString>>& assets) : assets(assets) {}

cDownloadAssetList::cDownloadAssetList(const QString& kind, const QStringList& ids)
{
  for (const QString& id : ids)
    assets.append(qMakePair(kind, id));
}

void cDownloadAssetList::Start()
{
  if (RefuseWithoutSession())
    return;
  TakeRequest(cContentServer::Instance().GetResources(assets));
}

void cDownloadAssetList::HandleNoErrorReply()
{
  // The answer is stored before Success is emitted, so a listener can fetch the result or the
  // records from within the signal.
  data = reply->readAll();
  reply = nullptr;
  emit Success();
}

QList<tLibraryInfo> cDownloadAssetList::GetRecords() const
{
  QList<tLibraryInfo> records;
  ParseLibraryInfoList(data, records);
  return records;
}
