// Polls the library service's import of an uploaded asset until the service reports
// it done or failed, turning the reported progress into steps. It polls without limit:
// the transaction manager's time-out or the user ends it.
#pragma once

#include "operations/async/networktransaction.h"

#include <QString>
#include <QTimer>

class cManageAssetStatusCheck : public cNetworkTransaction {
  Q_OBJECT
public:
  cManageAssetStatusCheck(const QString& kind, const QString& assetId);

  void SetAssetId(const QString& id) { assetId = id; }
  static constexpr int PollMs = 250;

public slots:
  void Start() override;
  void Cancel() override;
  QVariant GetResult() override { return QVariant(); }
  void HandleNoErrorReply() override;

private:
  QString kind;
  QString assetId;
  QTimer pollTimer;
};
