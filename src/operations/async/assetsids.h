// The kinds of assets the library service keeps, and the lookup of several assets of
// any kinds in one request.
#pragma once

#include "operations/async/networktransaction.h"
#include "webapi/assetrecords.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The display name of an asset kind ("libraries", "packages", "components", "symbols",
// "footprints"); a null text for any other word.
QString GetAssetTypeDisplayName(const QString& kind);

// Its result is the service's answer as it came; the caller reads it.
class cDownloadAssetList : public cNetworkTransaction {
  Q_OBJECT
public:
  explicit cDownloadAssetList(const QList<QPair<QString, QString>>& assets);
  // One pair of the kind for each id, in the list's order.
  cDownloadAssetList(const QString& kind, const QStringList& ids);
  const QList<QPair<QString, QString>>& GetAssets() const { return assets; }
  // The answer read as the service's asset records; none when it is no such answer.
  QList<tLibraryInfo> GetRecords() const;

public slots:
  void Start() override;
  QVariant GetResult() override { return data; }
  void HandleNoErrorReply() override;

private:
  QList<QPair<QString, QString>> assets;
  QByteArray data;
};
