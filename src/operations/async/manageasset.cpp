/*
 * Uploads a document into an existing asset, from a file or from bytes in memory. Each constructor
 * sets up a loader, and Start runs it first, so that both sources end in the same data member
 * before the import request is sent.
 */
#include "operations/async/manageasset.h"

#include "kelvoassert.h"
#include "operations/async/assetsids.h"
#include "webapi/contentserver.h"

#include <QFile>
#include <QFileInfo>

cManageAsset::cManageAsset(const QString& kind, const QString& assetId, const QString& fileName,
                           const QString& filePath)
    : kind(kind), assetId(assetId), fileName(fileName)
{
  // The path is captured by value because the loader runs in Start, after the constructor's
  // argument may be gone.
  loader = [this, filePath] {
    if (!QFileInfo::exists(filePath)) {
      emit Fail(TR("File '%2' doesn't exist.").arg(filePath));
      return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
      emit Fail(TR("Can't open file '%1'.").arg(filePath));
      return false;
    }
    data = file.readAll();
    return true;
  };
}

cManageAsset::cManageAsset(const QString& kind, const QString& assetId, const QString& fileName,
                           const QByteArray& data)
    : kind(kind), assetId(assetId), fileName(fileName), data(data)
{
  SetName(GetAssetTypeDisplayName(kind));
  loader = [] { return true; };
}

void cManageAsset::Start()
{
  if (!loader())
    return;
  if (RefuseWithoutSession())
    return;
  TakeRequest(cContentServer::Instance().Import(kind, assetId, fileName, data));
  emit Status(TR("Uploading %1...").arg(GetAssetTypeDisplayName(kind)));
}

void cManageAsset::HandleNoErrorReply()
{
  try {
    // Only the exception matters here; the parsed answer is not used.
    ParseJsonReply(reply);
  } catch (const std::runtime_error& error) {
    FailWith(TR("Error managing [%1] asset '%2': %3").arg(kind, fileName, QString::fromUtf8(error.what())));
    return;
  }
  // Cleared before the signals, so that a Cancel called from a listener finds no request to abort.
  reply = nullptr;
  emit Step(endProgress);
  emit Success();
}
