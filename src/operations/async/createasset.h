// Creates a new, empty asset of a kind on the library service; its result is the new
// asset's id.
#pragma once

#include "operations/async/networktransaction.h"

#include <QString>
#include <QVariant>

class cCreateAsset : public cNetworkTransaction {
  Q_OBJECT
public:
  // A null hub creates the asset in no hub; an empty name gives it none.
  cCreateAsset(const QString& kind, const QString& hub, const QString& assetName);

public slots:
  void Start() override;
  QVariant GetResult() override { return result; }
  void HandleNoErrorReply() override;

private:
  QString kind;
  QString hub;
  QString assetName;
  QVariant result;
};
