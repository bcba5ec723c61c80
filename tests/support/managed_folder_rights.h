// The user's rights in one managed folder, as the library settings record them, for
// one scope; the folder's rights are gone afterwards.
#pragma once

#include "kelvorc.h"

#include <QString>

class tManagedFolderRights {
public:
  tManagedFolderRights(int folderId, bool owner, bool member = false)
      : prefix(QStringLiteral("Lbr.Folder.%1.").arg(folderId))
  {
    cSettingsStore& store = GetDefaultSettingsStore();
    store.SetInt(prefix + QStringLiteral("user_is_owner"), owner ? 1 : 0);
    store.SetInt(prefix + QStringLiteral("user_is_member"), member ? 1 : 0);
  }
  ~tManagedFolderRights()
  {
    cSettingsStore& store = GetDefaultSettingsStore();
    store.Remove(prefix + QStringLiteral("user_is_owner"));
    store.Remove(prefix + QStringLiteral("user_is_member"));
  }
  tManagedFolderRights(const tManagedFolderRights&) = delete;
  tManagedFolderRights& operator=(const tManagedFolderRights&) = delete;

private:
  QString prefix;
};

// A managed library in the table of contents, held in a managed folder of its own in
// which the user may edit or not: what makes a managed library editable.
#include "managed_toc_entry.h"

class tManagedLibraryRights {
public:
  tManagedLibraryRights(const cLibraryUniqueIdentifier& location, const QString& localPath, int folderId,
                        bool editable)
      : rights(folderId, editable), entry(location, localPath, true, folderId)
  {
  }

private:
  tManagedFolderRights rights;
  tManagedTocEntry entry;
};
