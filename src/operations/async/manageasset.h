// The upload of a library document into an existing asset of the library service; the
// service then imports it on its side (see the status check).
#pragma once

#include "operations/async/networktransaction.h"

#include <QByteArray>
#include <QString>

#include <functional>

class cManageAsset : public cNetworkTransaction {
  Q_OBJECT
public:
  // The file is read when the transaction starts.
  cManageAsset(const QString& kind, const QString& assetId, const QString& fileName, const QString& filePath);
  // The data is taken over now.
  cManageAsset(const QString& kind, const QString& assetId, const QString& fileName, const QByteArray& data);

  // For chains that create the asset earlier in the same chain.
  void SetAssetId(const QString& id) { assetId = id; }

public slots:
  void Start() override;
  QVariant GetResult() override { return QVariant(); }
  void HandleNoErrorReply() override;

private:
  QString kind;
  QString assetId;
  QString fileName;
  QByteArray data;
  // Fills the data; false when it has already reported why it could not.
  std::function<bool()> loader;
};
