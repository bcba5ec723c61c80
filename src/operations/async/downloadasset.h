// Downloads one asset of the library service as a library document, in its newest or
// a given version. The document is not checked here: its user decides.
#pragma once

#include "operations/async/networktransaction.h"

#include <QString>

class cDownloadAsset : public cNetworkTransaction {
  Q_OBJECT
public:
  // Version -1 asks for the newest.
  cDownloadAsset(const QString& kind, const QString& assetId, int version);

public slots:
  void Start() override;
  QVariant GetResult() override { return content; }
  void HandleNoErrorReply() override;

private:
  QString kind;
  QString assetId;
  int version;
  QString content;
};
