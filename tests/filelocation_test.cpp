/*
 * Pins down how cFileLocation derives its names and decides matches for its two kinds, local files
 * and managed items. A local file is identified by its path, from which a base name and a
 * lower-case, forward-slash comparison form are derived. A managed item is identified by its URN
 * instead. Most tests run a table of cases through one method, streaming the inputs into the
 * failure message so that a failing row can be recognised. The case rules differ between the
 * methods, so a change to one comparison should be checked against the tables of the others.
 */
#include "filelocation.h"
#include "model/o_librar.h"

#include <gtest/gtest.h>

namespace FileLocationTest {
// Fills the fields directly instead of going through the path constructor, so filePath, baseName
// and normalizedPath keep their default values unless a test sets them. With the default display
// name the item counts as non-empty.
cFileLocation Managed(const QString& urn, const QString& displayName = QStringLiteral("Shown"))
{
  cFileLocation location;
  location.kind = cFileLocation::flManagedItem;
  location.urn = urn;
  location.displayName = displayName;
  return location;
}
}  // namespace FileLocationTest
using namespace FileLocationTest;

// The original spelling survives in the file path and the id; only normalizedPath is folded. The
// base name ends at the last dot, so "board.v2.brd" gives "board.v2", and "dir/.cam" gives an
// empty name because nothing precedes its dot.
TEST(FileLocation, LocalPathGivesBaseNameAndComparisonForm)
{
  const struct {
    const char* path;
    const char* baseName;
    const char* normalized;
  } cases[] = {
      {"C:/Lib/Parts.LBR", "Parts", "c:/lib/parts.lbr"},
      {"c:\\lib\\parts.lbr", "parts", "c:/lib/parts.lbr"},
      {"/home/u/board.v2.brd", "board.v2", "/home/u/board.v2.brd"},
      {"Makefile", "Makefile", "makefile"},
      {"dir/.cam", "", "dir/.cam"},
  };
  for (const auto& c : cases) {
    const cFileLocation location(QString::fromLatin1(c.path));
    EXPECT_EQ(location.kind, cFileLocation::flLocalFile) << c.path;
    EXPECT_EQ(location.GetFilePath(), QString::fromLatin1(c.path)) << c.path;
    EXPECT_EQ(location.GetId(), QString::fromLatin1(c.path)) << c.path;
    EXPECT_EQ(location.GetBaseName(), QString::fromLatin1(c.baseName)) << c.path;
    EXPECT_EQ(location.normalizedPath, QString::fromLatin1(c.normalized)) << c.path;
    EXPECT_FALSE(location.IsEmpty()) << c.path;
  }
}

TEST(FileLocation, DefaultIsEmptyAndCopiesCarryEveryField)
{
  const cFileLocation empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.number, -1);
  EXPECT_EQ(empty.flag, 0);
  EXPECT_TRUE(empty.GetFilePath().isEmpty());
  EXPECT_TRUE(empty.GetBaseName().isEmpty());

  cFileLocation managed = Managed(QStringLiteral("urn:lib:1"), QStringLiteral("Cloud lib"));
  managed.number = 7;
  managed.flag = 1;
  // Declared first and assigned on the next line so that the assignment operator runs;
  // initialising it from managed would run the copy constructor instead.
  cFileLocation copy;
  copy = managed;
  EXPECT_EQ(copy.kind, cFileLocation::flManagedItem);
  EXPECT_EQ(copy.GetUrn(), QStringLiteral("urn:lib:1"));
  EXPECT_EQ(copy.GetId(), QStringLiteral("urn:lib:1"));
  EXPECT_EQ(copy.GetDisplayName(), QStringLiteral("Cloud lib"));
  EXPECT_EQ(copy.number, 7);
  EXPECT_EQ(copy.flag, 1);
  EXPECT_FALSE(copy.IsEmpty());
  // A managed item is empty by its display name, whatever its URN.
  EXPECT_TRUE(Managed(QStringLiteral("urn:x"), QString()).IsEmpty());
}

// For a managed item SetFileName must change nothing, not even fill in normalizedPath, which is
// still empty afterwards. For a local file it must refresh the derived fields along with the path.
TEST(FileLocation, SetFileNameLeavesManagedItemsAlone)
{
  cFileLocation managed = Managed(QStringLiteral("urn:lib:1"));
  managed.filePath = QStringLiteral("cache/a.lbr");
  managed.baseName = QStringLiteral("a");
  managed.SetFileName(QStringLiteral("/other/b.lbr"));
  EXPECT_EQ(managed.filePath, QStringLiteral("cache/a.lbr"));
  EXPECT_EQ(managed.baseName, QStringLiteral("a"));
  EXPECT_TRUE(managed.normalizedPath.isEmpty());

  cFileLocation local(QStringLiteral("/x/One.lbr"));
  local.SetFileName(QStringLiteral("/y/Two.sch"));
  EXPECT_EQ(local.GetBaseName(), QStringLiteral("Two"));
  EXPECT_EQ(local.normalizedPath, QStringLiteral("/y/two.sch"));
}

// Local files compare by normalized path, so case and slash direction do not matter, but the
// extension does. Managed items compare by URN with case significant: "urn:a" differs from
// "URN:A", while display name, number and flag are ignored. Locations of different kinds are
// unequal even when their paths agree.
TEST(FileLocation, Equality)
{
  const cFileLocation localUpper(QStringLiteral("C:/Lib/Parts.LBR"));
  cFileLocation managedA = Managed(QStringLiteral("urn:a"), QStringLiteral("A"));
  managedA.number = 1;
  cFileLocation managedA2 = Managed(QStringLiteral("urn:a"), QStringLiteral("Other name"));
  managedA2.number = 2;
  managedA2.flag = 1;
  // A managed item whose path happens to be that of the local file.
  cFileLocation managedWithPath = Managed(QStringLiteral("urn:a"));
  managedWithPath.filePath = localUpper.filePath;

  const struct {
    cFileLocation a;
    cFileLocation b;
    bool equal;
  } cases[] = {
      {localUpper, cFileLocation(QStringLiteral("c:\\lib\\parts.lbr")), true},
      {localUpper, cFileLocation(QStringLiteral("C:/Lib/Parts.brd")), false},
      {localUpper, cFileLocation(QStringLiteral("C:/Lib2/Parts.LBR")), false},
      {cFileLocation(), cFileLocation(QString()), true},
      {managedA, managedA2, true},
      {managedA, Managed(QStringLiteral("URN:A")), false},
      {managedWithPath, localUpper, false},
  };
  // Each pair is tried in both orders because equality must be symmetric, and != must stay the
  // exact opposite of ==.
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.GetId().toStdString() << " / " << c.b.GetId().toStdString();
    EXPECT_EQ(c.b == c.a, c.equal) << c.a.GetId().toStdString() << " / " << c.b.GetId().toStdString();
    EXPECT_EQ(c.a != c.b, !c.equal) << c.a.GetId().toStdString() << " / " << c.b.GetId().toStdString();
  }
}

// Unlike operator==, MatchesUrn ignores case, so "URN:lib:abc" finds "urn:Lib:Abc".
TEST(FileLocation, MatchesUrnOnlyForManagedItems)
{
  const cFileLocation managed = Managed(QStringLiteral("urn:Lib:Abc"));
  EXPECT_TRUE(managed.MatchesUrn(QStringLiteral("URN:lib:abc")));
  EXPECT_FALSE(managed.MatchesUrn(QStringLiteral("urn:lib:abd")));
  // The path of a local file is its id, yet it never matches as a URN.
  const cFileLocation local(QStringLiteral("urn:lib:abc"));
  EXPECT_FALSE(local.MatchesUrn(QStringLiteral("urn:lib:abc")));
}

// A local file matches when the reference has no URN and its name equals the base name, ignoring
// case; "Parts.lbr" fails because the reference's extension is not removed. A managed item
// compares only URNs, case included, so an item without a URN matches a reference without one
// whatever the name says.
TEST(FileLocation, MatchesLibraryReference)
{
  const cFileLocation local(QStringLiteral("/libs/Parts.lbr"));
  const cFileLocation managed = Managed(QStringLiteral("urn:lib:1"));
  const cFileLocation managedNoUrn = Managed(QString());
  // The rows hold pointers to the locations above, which must therefore outlive the table.
  const struct {
    const cFileLocation* location;
    const char* name;
    const char* urn;
    bool matches;
  } cases[] = {
      {&local, "parts", "", true},
      {&local, "PARTS", "", true},
      {&local, "Parts.lbr", "", false},
      // A reference with a URN is never matched by name.
      {&local, "Parts", "urn:lib:1", false},
      {&managed, "anything", "urn:lib:1", true},
      {&managed, "Parts", "URN:LIB:1", false},
      {&managed, "Parts", "", false},
      {&managedNoUrn, "Parts", "", true},
      {&managedNoUrn, "Parts", "urn:lib:1", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        c.location->MatchesLibraryRef(cLibraryRef(QString::fromLatin1(c.name), QString::fromLatin1(c.urn))),
        c.matches)
        << c.location->GetId().toStdString() << " " << c.name << " " << c.urn;
}

// The pattern's extension goes; the rest must match the whole base name, ignoring case.
TEST(FileLocation, MatchesNamePatternWithAndWithoutWildcards)
{
  // Only the last extension is cut from the pattern: "MY.PARTS.lbr" becomes "MY.PARTS" and still
  // matches "my.parts". "c*" fails on "Rcl" because a match has to start at the first character.
  // With wildcard off, an asterisk is an ordinary character, so "rc*" matches only a base name
  // spelled that way.
  const struct {
    const char* baseName;
    const char* pattern;
    bool wildcard;
    bool matches;
  } cases[] = {
      {"Rcl", "rc*.lbr", true, true},
      {"Ref-packages", "rc*.lbr", true, false},
      {"Rcl", "r?l", true, true},
      {"Rcl", "c*", true, false},
      {"Rcl", "rcl.lbr", false, true},
      {"Rcl", "rc*.lbr", false, false},
      {"rc*", "rc*.lbr", false, true},
      {"Rcl", "rc", false, false},
      {"my.parts", "MY.PARTS.lbr", false, true},
  };
  for (const auto& c : cases) {
    cFileLocation location(QStringLiteral("/lib/%1.lbr").arg(QLatin1String(c.baseName)));
    // Checks that the constructor gave back the intended base name, since the match result below
    // would mean nothing otherwise. A failed ASSERT leaves the test at once, skipping the
    // remaining rows.
    ASSERT_EQ(location.GetBaseName(), QLatin1String(c.baseName));
    EXPECT_EQ(location.MatchesNamePattern(QLatin1String(c.pattern), c.wildcard), c.matches)
        << c.baseName << " against " << c.pattern << (c.wildcard ? " as a pattern" : " as text");
  }
}
