// Refreshes the information of the managed library folders in the background: the
// service lists the folders of the user (as records with "hub", "hub_name",
// "is_hub_owner", "is_hub_member" and "hub_deleted"), which become the settings
// "Lbr.Folder.<id>.name", ".user_is_owner" and ".user_is_member". Folders the service
// no longer lists, or lists as deleted, lose their settings.
#pragma once

#include "operations/async/servicerequest.h"

class cUpdateManagedFolderInformation : public cServiceRequest {
  Q_OBJECT
public:
  cUpdateManagedFolderInformation();
  ~cUpdateManagedFolderInformation() override;

protected:
  QUrl GetUrl() const override;
  bool TakeReply(const QByteArray& reply, QString& error) override;
};
