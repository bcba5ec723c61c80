#include "operations/async/updatemanagedfoldersinformation.h"

// The library service is not reached yet, so there is nothing to refresh.
cUpdateManagedFolderInformation::cUpdateManagedFolderInformation() = default;

cUpdateManagedFolderInformation::~cUpdateManagedFolderInformation() = default;
