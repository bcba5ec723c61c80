// Whether the user may edit a library: local files always, managed libraries by the
// rights the library settings record in the managed folder the table of contents
// holds them in, library references of user programs only through an available copy.
#include "library/managedlibraries.h"

#include "filelocation.h"
#include "library/lbrtoc.h"
#include "library_settings.h"
#include "managed_folder_rights.h"
#include "model/o_librar.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace ManagedLibraryEditability {

cLibraryUniqueIdentifier Managed(const QString& urn)
{
  return cLibraryUniqueIdentifier(urn, 3, 0, QStringLiteral("Parts"));
}

TEST(ManagedLibraryEditability, ByTheRightsInTheLibrarysFolder)
{
  struct tCase {
    const char* what;
    bool inTable;
    bool downloaded;
    bool owner;
    bool member;
    bool editable;
    // A user program's reference to it.
    bool referenceEditable;
  } cases[] = {
    {"owner", true, true, true, false, true, true},
    {"member", true, true, false, true, true, true},
    {"neither owner nor member", true, true, false, false, false, false},
    {"owner, but no local copy", true, false, true, false, true, false},
    {"not in the table", false, false, true, true, false, false},
  };
  tLibrarySettings settings;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString urn = settings.Urn(QStringLiteral("editability"));
    const cLibraryUniqueIdentifier location = Managed(urn);
    tManagedFolderRights rights(61, c.owner, c.member);
    std::unique_ptr<tManagedTocEntry> entry;
    if (c.inTable)
      entry = std::make_unique<tManagedTocEntry>(location, settings.dir.filePath(QStringLiteral("p.lbr")),
                                                 c.downloaded, 61);
    EXPECT_EQ(location.IsEditable(), c.editable);
    EXPECT_EQ(IsLibraryRefEditable(cLibraryRef(QStringLiteral("Parts"), urn)), c.referenceEditable);
  }
}

TEST(ManagedLibraryEditability, LocalFilesAndReferencesWithoutUrnAreEditable)
{
  tLibrarySettings settings;
  EXPECT_TRUE(cLibraryUniqueIdentifier(settings.dir.filePath(QStringLiteral("local.lbr"))).IsEditable());
  EXPECT_TRUE(IsLibraryRefEditable(cLibraryRef(QStringLiteral("local"), QString())));
  // Rights of another folder say nothing about this library's.
  tManagedFolderRights other(62, true, true);
  const QString urn = settings.Urn(QStringLiteral("elsewhere"));
  const tManagedTocEntry entry(Managed(urn), settings.dir.filePath(QStringLiteral("e.lbr")), true, 63);
  EXPECT_FALSE(Managed(urn).IsEditable());
}

TEST(ManagedLibraryEditability, AMissingRightIsNotStored)
{
  tLibrarySettings settings;
  EXPECT_FALSE(UserMayEditManagedFolder(QStringLiteral("64")));
  EXPECT_FALSE(settings.store.Contains(QStringLiteral("Lbr.Folder.64.user_is_owner")));
  EXPECT_FALSE(settings.store.Contains(QStringLiteral("Lbr.Folder.64.user_is_member")));
}

} // namespace ManagedLibraryEditability
