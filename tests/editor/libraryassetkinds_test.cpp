// What the library editor relies on of its objects: the extensions and type names by
// which commands and files name them, the state of a new asset, and the library it
// belongs to.
#include "library_window.h"
#include "model/o_device.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace LibraryAssetKindsTest {

TEST(LibraryAssetKinds, ExtensionsAndTypeNames)
{
  struct tCase {
    std::unique_ptr<oAny> object;
    const char* extension;
    const char* typeName;
  };
  tCase cases[] = {
    {std::make_unique<oDeviceSet>(), ".dev", "DeviceSet"},
    {std::make_unique<oPackage>(), ".fpt", "Package"},
    {std::make_unique<oSymbol>(), ".sym", "Symbol"},
    {std::make_unique<oModule>(), ".mod", "Module"},
    // A 3D package is no asset the editor opens: it has no extension of its own.
    {std::make_unique<oPackage3d>(), "", "Package3d"},
  };
  for (tCase& c : cases) {
    SCOPED_TRACE(c.typeName);
    EXPECT_EQ(c.object->GetFileExtension(), QLatin1String(c.extension));
    EXPECT_EQ(c.object->GetTypeName(), QLatin1String(c.typeName));
    // A duplicate is of the same kind and keeps the name.
    c.object->SetName(QStringLiteral("N1"));
    std::unique_ptr<oAny> copy(c.object->Duplicate());
    EXPECT_EQ(copy->GetTypeName(), QLatin1String(c.typeName));
    EXPECT_EQ(copy->GetName(), QStringLiteral("N1"));
  }
}

TEST(LibraryAssetKinds, ANewAssetIsEmptyAndBelongsToNoLibrary)
{
  oPackage package;
  EXPECT_EQ(package.GetOwnLibraryVersion(), -1);
  EXPECT_EQ(package.GetLatestVersion(), -1);
  EXPECT_EQ(package.GetDeclinedVersion(), -1);
  EXPECT_FALSE(package.GetOwnLibraryLocallyModified());
  EXPECT_FALSE(package.IsLocallyModified());
  EXPECT_FALSE(package.IsUpdateAvailable());
  EXPECT_TRUE(package.GetName().isEmpty());
  EXPECT_TRUE(package.GetUrn().isEmpty());
  EXPECT_TRUE(package.GetDescription().isEmpty());
  EXPECT_EQ(package.GetLibrary(), nullptr);
  EXPECT_FALSE(package.HasValidBox());
  // In a library the asset finds it.
  tLibraryWindow lbr;
  EXPECT_EQ(lbr.library()->FindPackage(QStringLiteral("R0805"))->GetLibrary(), lbr.library());
  EXPECT_EQ(lbr.library()->FindSymbol(QStringLiteral("A1"))->GetLibrary(), lbr.library());
}

} // namespace LibraryAssetKindsTest
