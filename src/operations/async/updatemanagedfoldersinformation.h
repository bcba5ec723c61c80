// Refreshes the information of the managed library folders in the background.
#pragma once

#include "operations/async/transactionmanager.h"

class cUpdateManagedFolderInformation : public cTransaction {
  Q_OBJECT
public:
  cUpdateManagedFolderInformation();
  ~cUpdateManagedFolderInformation() override;
};
