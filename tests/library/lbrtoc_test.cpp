// The library table of contents of the process: where libraries are found by name and
// by URN, and which file a managed library is opened from.
#include "library/lbrtoc.h"

#include "filelocation.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace {

cFileLocation Managed(const char* urn, const char* name)
{
  cFileLocation location;
  location.kind = cFileLocation::flManagedItem;
  location.urn = QLatin1String(urn);
  location.displayName = QLatin1String(name);
  return location;
}

QStringList Ids(const QList<cFileLocation>& locations)
{
  QStringList ids;
  for (const cFileLocation& location : locations)
    ids << location.GetId();
  return ids;
}

class LbrToc : public ::testing::Test {
protected:
  void SetUp() override
  {
    toc.AddLocation(cFileLocation(QStringLiteral("/libs/one/rcl.lbr")));
    toc.AddLocation(Managed("urn:velm.kelvo:library:7", "rcl"), QStringLiteral("/cache/7/rcl.lbr"), true);
    toc.AddLocation(Managed("urn:velm.kelvo:library:8", "rcl"), QStringLiteral("/cache/8/rcl.lbr"), false);
    toc.AddLocation(cFileLocation(QStringLiteral("/libs/two/RCL.lbr")));
    toc.AddLocation(cFileLocation(QStringLiteral("/libs/two/other.lbr")));
  }
  void TearDown() override { toc.Clear(); }
  cLbrToc& toc = cLbrToc::Instance();
};

TEST_F(LbrToc, NamesAndUrnsFindLocalLibrariesAndManagedOnesPresentLocally)
{
  struct tCase {
    const char* name;
    int flags;
    QStringList found;
  } byName[] = {
    {"rcl", 0, {"/libs/one/rcl.lbr", "urn:velm.kelvo:library:7", "/libs/two/RCL.lbr"}},
    {"RCL.LBR", 0, {"/libs/one/rcl.lbr", "urn:velm.kelvo:library:7", "/libs/two/RCL.lbr"}},
    {"rcl", 1, {"/libs/one/rcl.lbr", "urn:velm.kelvo:library:7", "urn:velm.kelvo:library:8", "/libs/two/RCL.lbr"}},
    {"none", 0, {}},
  };
  for (const tCase& c : byName)
    EXPECT_EQ(Ids(toc.FindLibrariesByName(QLatin1String(c.name), c.flags)), c.found) << c.name << " " << c.flags;
  EXPECT_EQ(Ids(toc.FindLibrariesByUrn(QStringLiteral("URN:velm.kelvo:library:7"))),
            QStringList({"urn:velm.kelvo:library:7"}));
  EXPECT_EQ(Ids(toc.FindLibrariesByUrn(QStringLiteral("urn:velm.kelvo:library:8"))), QStringList());
  EXPECT_EQ(Ids(toc.FindLibrariesByUrn(QStringLiteral("urn:velm.kelvo:library:8"), 1)),
            QStringList({"urn:velm.kelvo:library:8"}));
}

TEST_F(LbrToc, AManagedLibraryIsShownByItsLocalFile)
{
  EXPECT_EQ(toc.GetLibraryDisplayName(Managed("urn:velm.kelvo:library:7", "rcl")), QStringLiteral("/cache/7/rcl.lbr"));
  EXPECT_EQ(toc.GetLibraryDisplayName(cFileLocation(QStringLiteral("/libs/two/other.lbr"))),
            QStringLiteral("/libs/two/other.lbr"));
  // A managed library the table does not hold keeps its own name.
  EXPECT_EQ(toc.GetLibraryDisplayName(Managed("urn:velm.kelvo:library:9", "far")), QStringLiteral("far"));
}

} // namespace
