// Refreshes the information of the managed library folders in the background: the
// library service lists the folders the user owns or is a member of ("hubs", each with
// "id", "name", "isOwner" and "isMember"), which become the settings
// "Lbr.Folder.<id>.name", ".user_is_owner" and ".user_is_member" of the default settings
// store. A folder known from before that the service no longer lists keeps its name and
// loses both roles.
#pragma once

#include "operations/async/networktransaction.h"

#include <QHash>
#include <QString>
#include <QVariant>

class cUpdateManagedFolderInformation : public cNetworkTransaction {
  Q_OBJECT
public:
  cUpdateManagedFolderInformation();
  ~cUpdateManagedFolderInformation() override;

public slots:
  // Sends the request; the transaction's signals tell how it ended.
  void SendRequest();
  void Start() override { SendRequest(); }
  // Every folder any reply listed, by id (decimal text): its name.
  QVariant GetResult() override;
  void HandleNoErrorReply() override;

private:
  QHash<int, QString> allFolders;
};
