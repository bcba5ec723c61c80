// Refreshes the information of the managed library folders in the background: the
// service lists the folders of the user (as records with "hub", "hub_name",
// "is_hub_owner", "is_hub_member" and "hub_deleted"), which become the settings
// "Lbr.Folder.<id>.name", ".user_is_owner" and ".user_is_member". Folders the service
// no longer lists, or lists as deleted, lose their settings.
#pragma once

#include "operations/async/networktransaction.h"

#include <QVariantMap>

class cUpdateManagedFolderInformation : public cNetworkTransaction {
  Q_OBJECT
public:
  cUpdateManagedFolderInformation();
  ~cUpdateManagedFolderInformation() override;

public slots:
  void Start() override;
  // The folders listed, by id: their names.
  QVariant GetResult() override { return folders; }
  void HandleNoErrorReply() override;

private:
  QVariantMap folders;
};
