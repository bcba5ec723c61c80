// The library table of contents: what the scan of a library file lists, how libraries
// are put in and out of use, how they are found, and the one loaded library.
#include "library/lbrtoc.h"

#include "editor/objectviewer.h"
#include "file_contents.h"
#include "../application/window_cleanup.h"
#include "kelvorc.h"
#include "library/u_lbr.h"
#include "scoped_setting.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/textwindow.h"
#include "filelocation.h"
#include "managed_toc_entry.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

namespace LbrTocTest {

// A library file as the writer lays it out: one start tag per line.
QByteArray Library(const char* version, const QByteArray& body, const char* description = nullptr)
{
  // The version ends up in the kelvo tag, and the scan treats files differently by it: the cases
  // below give one body to 8.6.0 and to 8.7.0 and expect different links. The body goes in as it
  // is, so it must be well-formed XML by itself.
  QByteArray text = QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"") + version +
                    "\">\n<drawing>\n<layers>\n"
                    "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
                    "</layers>\n<library>\n";
  // A null description leaves the tag out altogether. TwoLibrariesOfOneNameShowTheirPaths relies
  // on that for the library whose line is its path alone.
  if (description)
    text += QByteArray("<description>") + description + "</description>\n";
  return text + body + "</library>\n</drawing>\n</kelvo>\n";
}

// Builds packages that hold one smd and no pad. Names are inserted without escaping, so they must
// not contain XML special characters; an empty list gives an empty packages section.
QByteArray Packages(const QStringList& names)
{
  // For the names A and B the result is one packages section with two package elements in that
  // order, which the scan lists as two records.
  QByteArray text = "<packages>\n";
  for (const QString& name : names)
    text += "<package name=\"" + name.toUtf8() + "\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                                                 "</package>\n";
  return text + "</packages>\n";
}

// Turns locations into strings that gtest can compare and print. GetId gives the file path for a
// plain library and the URN for a managed one. The order is kept, so comparisons with the result
// also check the order of the table.
QStringList Paths(const QList<cLibraryUniqueIdentifier>& locations)
{
  QStringList ids;
  for (const cLibraryUniqueIdentifier& location : locations)
    ids << location.GetId();
  return ids;
}

// Sets the modification time through an open file, as QFile::setFileTime requires. A failed ASSERT
// returns from this helper only: the test is marked as failed, but the caller goes on.
void SetTime(const QString& path, const QDateTime& time)
{
  QFile file(path);
  // ReadWrite keeps the contents. WriteOnly alone would truncate the library that was just
  // written.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Files older than the given age, so that the loader trusts their time.
void Age(const QString& path, int seconds)
{
  // The seconds count backwards from now, so a smaller age is a newer file: Age(file, 60) followed
  // later by Age(file, 30) moves the time forward by about half a minute, which shows as a change.
  SetTime(path, QDateTime::currentDateTime().addSecs(-seconds));
}

// Scans single files through entries that the fixture owns. Members are destroyed in reverse
// order, so the entries go before the table whose address they were given, and the folder with the
// files goes last. Keep the declarations in this order.
class LbrTocScan : public ::testing::Test {
protected:
  // ListTechnologies() hands out a reference to a flag that is shared beyond this fixture. Setting
  // it back here keeps a test that ended early from changing what the next scan lists.
  void TearDown() override { ListTechnologies() = true; }
  // The entry of a private table after a scan of the file.
  cLbrTocLibrary& Scan(const QByteArray& contents)
  {
    // The counter is raised first, so the files are scan1.lbr, scan2.lbr and so on. No two scans
    // of a test share a path, and an earlier entry keeps its own file.
    const QString path = folder.filePath(QStringLiteral("scan%1.lbr").arg(++count));
    EXPECT_TRUE(WriteFileBytes(path, contents));
    // The vector holds pointers, so its growth moves those and not the entries. The reference
    // returned from an earlier Scan stays valid after later ones.
    entries.push_back(std::make_unique<cLbrTocLibrary>(&toc, cLibraryUniqueIdentifier(path), false));
    entries.back()->Refresh();
    return *entries.back();
  }
  QTemporaryDir folder;
  cLbrToc toc;
  std::vector<std::unique_ptr<cLbrTocLibrary>> entries;
  int count = 0;
};

// Runs a table of small library bodies through Scan and hands the resulting entry to the check of
// the case. An ASSERT inside a check leaves that lambda only, so the remaining cases still run.
TEST_F(LbrTocScan, TheRecordRulesOfTheScan)
{
  // Two packages share the name P: the first is empty, the second has a pad. The pad is what shows
  // which of them made the record.
  const QByteArray devicePackage = "<packages>\n<package name=\"P\"/>\n<package name=\"P\">\n<pad name=\"1\"/>\n"
                                   "</package>\n</packages>\n";
  // The device set name has a star where the technology goes. The unnamed technology carries the
  // attribute V=1 and LS carries none, so a mix-up of the two devices would show in their
  // attributes.
  const QByteArray twoTechnologies =
    devicePackage +
    "<devicesets>\n<deviceset name=\"D*\">\n<devices>\n<device name=\"-A\" package=\"P\">\n<technologies>\n"
    "<technology name=\"\">\n<attribute name=\"V\" value=\"1\"/>\n</technology>\n<technology name=\"LS\"/>\n"
    "</technologies>\n</device>\n</devices>\n</deviceset>\n</devicesets>\n";
  // 3D packages without package instances: one used by a device, one named as a package.
  const QByteArray unlisted3d =
    "<packages>\n<package name=\"A\"/>\n<package name=\"N\"/>\n</packages>\n<packages3d>\n"
    "<package3d name=\"U\" urn=\"urn:u:3d:1\"/>\n<package3d name=\"N\" urn=\"urn:u:3d:2\"/>\n</packages3d>\n"
    "<devicesets>\n<deviceset name=\"D\">\n<devices>\n<device name=\"\" package=\"A\">\n<package3dinstances>\n"
    "<package3dinstance package3d_urn=\"urn:u:3d:1\"/>\n</package3dinstances>\n</device>\n</devices>\n"
    "</deviceset>\n</devicesets>\n";
  // One case of the table: the version and body make the file, listTechnologies is the flag during
  // the scan, and what names the case in failure messages.
  struct tCase {
    const char* what;
    const char* version;
    QByteArray body;
    bool listTechnologies;
    std::function<void(const cLbrTocLibrary&)> check;
  } cases[] = {
    {"the first package of a name wins", "9.6.2", devicePackage, true,
     [](const cLbrTocLibrary& library) {
       // One record for two elements of the same name. It has no pads because it comes from the
       // first, empty P.
       ASSERT_EQ(library.packages.size(), 1);
       EXPECT_FALSE(library.FindPackageRecord(QStringLiteral("P"))->hasPads);
     }},
    {"two device sets of one name stay two", "9.6.2",
     "<devicesets>\n<deviceset name=\"D\">\n<devices>\n<device name=\"\"/>\n</devices>\n</deviceset>\n"
     "<deviceset name=\"D\">\n<devices>\n<device name=\"\"/>\n</devices>\n</deviceset>\n</devicesets>\n",
     true,
     [](const cLbrTocLibrary& library) {
       // Unlike packages, device sets are not merged or dropped by name; the pointers must differ
       // as well, so one record listed twice would fail.
       ASSERT_EQ(library.deviceSets.size(), 2);
       EXPECT_NE(library.deviceSets[0], library.deviceSets[1]);
     }},
    {"a device per technology while they are listed", "9.6.2", twoTechnologies, true,
     [](const cLbrTocLibrary& library) {
       ASSERT_EQ(library.deviceSets.size(), 1);
       const QList<tTocDevice*>& devices = library.deviceSets[0]->devices;
       ASSERT_EQ(devices.size(), 2);
       // The technology replaces the star and the device name follows: "D*" with "" and "-A" gives
       // "D-A", and with "LS" it gives "DLS-A".
       EXPECT_EQ(devices[0]->fullName, QStringLiteral("D-A"));
       EXPECT_EQ(devices[0]->attributes.value(QStringLiteral("V")), QStringLiteral("1"));
       EXPECT_EQ(devices[1]->fullName, QStringLiteral("DLS-A"));
       EXPECT_EQ(devices[1]->technology, QStringLiteral("LS"));
       // The device holds the very record that the lookup by name returns, not a copy, so pointers
       // can be compared.
       EXPECT_EQ(devices[1]->package, library.FindPackageRecord(QStringLiteral("P")));
     }},
    {"one device without technology otherwise", "9.6.2", twoTechnologies, false,
     [](const cLbrTocLibrary& library) {
       ASSERT_EQ(library.deviceSets.size(), 1);
       const QList<tTocDevice*>& devices = library.deviceSets[0]->devices;
       ASSERT_EQ(devices.size(), 1);
       // The technology must be null and not merely empty: an empty string is a technology without
       // a name, as in the listed case above. The attribute V=1 is not taken over either.
       EXPECT_TRUE(devices[0]->technology.isNull());
       EXPECT_TRUE(devices[0]->attributes.isEmpty());
     }},
    {"a 3D package twice with one URN is one record with both lists", "9.6.2",
     "<packages>\n<package name=\"A\"/>\n<package name=\"B\"/>\n</packages>\n<packages3d>\n"
     "<package3d name=\"X\" urn=\"urn:u:3d:1\" locally_modified=\"no\">\n<packageinstances>\n"
     "<packageinstance name=\"A\"/>\n</packageinstances>\n</package3d>\n"
     "<package3d name=\"Y\" urn=\"urn:u:3d:1\">\n<packageinstances>\n<packageinstance name=\"B\"/>\n"
     "</packageinstances>\n</package3d>\n</packages3d>\n",
     true,
     [](const cLbrTocLibrary& library) {
       // The URN decides what is one 3D package. X and Y have different names but the same URN, so
       // they share one record.
       ASSERT_EQ(library.packages3d.size(), 1);
       const tTocPackage3d* record = library.FindPackage3dRecord(QStringLiteral("urn:u:3d:1"));
       // The first element gives the name, so Y appears nowhere in the record.
       EXPECT_EQ(record->name, QStringLiteral("X"));
       EXPECT_TRUE(record->modified);
       // X lists A and Y lists B; the merged list holds both, in file order.
       EXPECT_EQ(record->packages, (QList<tTocPackage*>{library.FindPackageRecord(QStringLiteral("A")),
                                                        library.FindPackageRecord(QStringLiteral("B"))}));
     }},
    {"an 8.6 file links 3D packages by their devices and names", "8.6.0",
     unlisted3d,
     true,
     [](const cLbrTocLibrary& library) {
       // No package is called U. The link comes from device D, which uses package A and names the
       // URN ending in 3d:1, so A becomes the package of that 3D record.
       EXPECT_EQ(library.FindPackage3dRecord(QStringLiteral("urn:u:3d:1"))->packages,
                 QList<tTocPackage*>{library.FindPackageRecord(QStringLiteral("A"))});
       // No device uses the URN ending in 3d:2. Its 3D package is called N like a package of the
       // file, and the equal name makes the link.
       EXPECT_EQ(library.FindPackage3dRecord(QStringLiteral("urn:u:3d:2"))->packages,
                 QList<tTocPackage*>{library.FindPackageRecord(QStringLiteral("N"))});
       // A link found by name counts as a package instance too, although the file has no
       // packageinstance element.
       EXPECT_TRUE(library.FindPackage3dRecord(QStringLiteral("urn:u:3d:2"))->hasPackageInstances);
     }},
    {"an 8.7 file counts only the package instances", "8.7.0",
     unlisted3d,
     true,
     [](const cLbrTocLibrary& library) {
       // This is the body of the 8.6 case. With 8.7.0 neither the device nor the equal name makes
       // a link, so both lists stay empty.
       EXPECT_TRUE(library.FindPackage3dRecord(QStringLiteral("urn:u:3d:1"))->packages.isEmpty());
       EXPECT_TRUE(library.FindPackage3dRecord(QStringLiteral("urn:u:3d:2"))->packages.isEmpty());
       // The device still refers to its 3D package: the version changes the list kept by the 3D
       // record, not the one kept by the device.
       ASSERT_EQ(library.deviceSets[0]->devices[0]->packages3d.size(), 1);
     }},
    {"an empty package name and an unknown 3D URN name no records", "9.6.2",
     "<packages>\n<package name=\"A\"/>\n</packages>\n<devicesets>\n<deviceset name=\"D\">\n<devices>\n"
     "<device name=\"\" package=\"\">\n<package3dinstances>\n<package3dinstance package3d_urn=\"urn:u:3d:9\"/>\n"
     "</package3dinstances>\n</device>\n</devices>\n</deviceset>\n</devicesets>\n",
     true,
     [](const cLbrTocLibrary& library) {
       ASSERT_EQ(library.deviceSets.size(), 1);
       // QList::value gives a null pointer when the list is empty, so a missing device fails the
       // next check instead of reading past the end.
       const tTocDevice* device = library.deviceSets[0]->devices.value(0);
       ASSERT_NE(device, nullptr);
       // The device itself is kept; only its links are left empty, so code that reads
       // tTocDevice::package has to expect null.
       EXPECT_EQ(device->package, nullptr);
       EXPECT_TRUE(device->packages3d.isEmpty());
     }},
    {"edit marks are taken off URNs and count as modified", "9.6.2",
     "<packages>\n<package name=\"A\" urn=\"urn:velm.kelvo:package:1/4+\"/>\n</packages>\n<packages3d>\n"
     "<package3d name=\"T\" urn=\"urn:velm.kelvo:package3d:1/2+\"/>\n</packages3d>\n",
     true,
     [](const cLbrTocLibrary& library) {
       const tTocPackage* package = library.FindPackageRecord(QStringLiteral("A"));
       // The URN is stored as package:1/4+ and recorded as package:1/4. The plus sign survives
       // only as the modified flag.
       EXPECT_EQ(package->urn, QStringLiteral("urn:velm.kelvo:package:1/4"));
       EXPECT_TRUE(package->modified);
       // A 3D package keeps its URN as stored and counts only its attribute.
       const tTocPackage3d* package3d = library.FindPackage3dRecord(QStringLiteral("urn:velm.kelvo:package3d:1/2+"));
       ASSERT_NE(package3d, nullptr);
       // The element has no locally_modified attribute, and the plus sign at the end of its URN
       // does not make up for it.
       EXPECT_FALSE(package3d->modified);
     }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag has to be set before Scan, because the refresh in there builds the device records.
    // It is put back before the check, which only reads what was recorded.
    ListTechnologies() = c.listTechnologies;
    const cLbrTocLibrary& library = Scan(Library(c.version, c.body));
    ListTechnologies() = true;
    EXPECT_TRUE(library.scanned);
    c.check(library);
  }
}

// When the file is gone, a refresh empties the lists but leaves scanned and fileTime as the last
// successful scan set them.
TEST_F(LbrTocScan, AFileThatGoesKeepsItsScanState)
{
  cLbrTocLibrary& library = Scan(Library("9.6.2", Packages({QStringLiteral("A")})));
  ASSERT_EQ(library.packages.size(), 1);
  // Taken as a copy: library is a reference to the entry, and the refresh below could change its
  // fileTime.
  const QDateTime scannedAt = library.fileTime;
  ASSERT_TRUE(scannedAt.isValid());
  ASSERT_TRUE(QFile::remove(library.GetLocalPath()));
  library.Refresh();
  EXPECT_TRUE(library.packages.isEmpty());
  EXPECT_TRUE(library.scanned);
  EXPECT_EQ(library.fileTime, scannedAt);
}

// Works on the one shared table, which the free functions such as UseLibraryFile change as well.
// It is cleared before and after a test so that entries do not pass from one test to another; the
// files live in a folder of the test's own.
class LbrTocTable : public ::testing::Test {
protected:
  void SetUp() override { toc.Clear(); }
  void TearDown() override { toc.Clear(); }
  QString Write(const QString& name, const QByteArray& contents)
  {
    // The name may contain folders, as in "d/a.lbr", so they are created first. The returned path
    // is absolute, the form in which the tests compare it with the table.
    const QString path = folder.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(WriteFileBytes(path, contents));
    return QFileInfo(path).absoluteFilePath();
  }
  // The paths or URNs in table order; tests compare the whole list, so a surplus entry fails as
  // well as a missing one.
  QStringList InUse() const { return Paths(toc.GetLibrariesInUse()); }
  QTemporaryDir folder;
  cLbrToc& toc = cLbrToc::Instance();
};

// Puts a folder in use twice, with a new and a changed file in between, and then out of use. The
// file in the other folder is there to show that only the named directory is affected.
TEST_F(LbrTocTable, ADirectoryComesInAndGoesOutOfUse)
{
  const QString a = Write(QStringLiteral("d/a.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  const QString other = Write(QStringLiteral("e/x.lbr"), Library("9.6.2", Packages({QStringLiteral("X")})));
  const cLibraryUniqueIdentifier directory(folder.filePath(QStringLiteral("d")));
  UseLibraryFile(true, other);
  // The connection ends with this object. The table outlives the test and the lambda refers to a
  // local counter, so without such a context the clearing in TearDown could still call it.
  QObject receiver;
  int updated = 0;
  QObject::connect(&toc, &cLbrToc::LibrariesStatusUpdated, &receiver, [&updated] { ++updated; });
  UseLibraryLocation(true, directory);
  EXPECT_EQ(InUse(), (QStringList{other, a}));
  EXPECT_EQ(updated, 1);
  // A new file of the directory comes in; the known one is rescanned.
  const QString b = Write(QStringLiteral("d/b.lbr"), Library("9.6.2", Packages({QStringLiteral("B")})));
  Write(QStringLiteral("d/a.lbr"), Library("9.6.2", Packages({QStringLiteral("A"), QStringLiteral("A2")})));
  // The time of the rewritten file is moved ten seconds back, so it differs from that of the first
  // version even if both were written within the same tick.
  Age(a, 10);
  UseLibraryLocation(true, directory);
  // Known libraries keep their place and the new one is added at the end.
  EXPECT_EQ(InUse(), (QStringList{other, a, b}));
  // Two packages instead of one show that the file was read again and not just kept in the list.
  EXPECT_EQ(toc.FindLibrary(cLibraryUniqueIdentifier(a))->packages.size(), 2);
  UseLibraryLocation(false, directory);
  // Only the use ends. The entries of the directory stay in the table, as the next check shows,
  // and can be put in use again.
  EXPECT_EQ(InUse(), QStringList{other});
  EXPECT_EQ(Paths(toc.GetAllLibraryLocations()), (QStringList{other, a, b}));
}

// Using a file that no longer exists removes its entry completely; it does not merely go out of
// use.
TEST_F(LbrTocTable, AFileDeletedSinceItWasListedLeavesWhenUsedAgain)
{
  const QString file = Write(QStringLiteral("gone.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  UseLibraryFile(true, file);
  ASSERT_EQ(InUse(), QStringList{file});
  ASSERT_TRUE(QFile::remove(file));
  UseLibraryFile(true, file);
  EXPECT_TRUE(toc.GetAllLibraryLocations().isEmpty());
  // Nor does a file that is not there come in.
  UseLibraryFile(true, file);
  EXPECT_TRUE(toc.GetAllLibraryLocations().isEmpty());
}

// A URN without any data still gets an entry when it is put in use, so the request is not lost and
// the missing library can be shown. The entry is in use and unavailable at the same time.
TEST_F(LbrTocTable, AnUnknownUrnInUseGetsAPlaceholder)
{
  const cLibraryUniqueIdentifier managed(QStringLiteral("urn:velm.kelvo:library:77"), 2, 0, QStringLiteral("far"));
  UseLibraryLocation(true, managed);
  const cLbrTocLibrary* placeholder = toc.FindLibrary(managed);
  ASSERT_NE(placeholder, nullptr);
  // The name "far" given with the location is not used; the placeholder has a fixed name and tells
  // its URN in the description.
  EXPECT_EQ(placeholder->GetName(), QStringLiteral("Unknown Library"));
  EXPECT_EQ(placeholder->description,
            QStringLiteral("No local or remote data found for library (urn:velm.kelvo:library:77)"));
  EXPECT_TRUE(placeholder->inUse);
  EXPECT_FALSE(placeholder->IsAvailable());
  // The hub id tells two states apart: 0 for the placeholder, which is in the table, and -2 for
  // library 78, for which there is no entry.
  EXPECT_EQ(toc.GetLibraryHubId(managed), 0);
  EXPECT_EQ(toc.GetLibraryHubId(cLibraryUniqueIdentifier(QStringLiteral("urn:velm.kelvo:library:78"), 2, 0,
                                                         QStringLiteral("none"))),
            -2);
  // Found by its URN in any letter case, but only when unavailable ones count.
  EXPECT_TRUE(toc.FindLibraries(QStringLiteral("URN:VELM.KELVO:LIBRARY:77"), false, false).isEmpty());
  EXPECT_EQ(Paths(toc.FindLibraries(QStringLiteral("URN:VELM.KELVO:LIBRARY:77"), true, false)),
            QStringList{QStringLiteral("urn:velm.kelvo:library:77")});
  // Without a local copy there is no file, and the path is empty. Callers have to test for that
  // before they open it.
  EXPECT_EQ(toc.GetLocationFilePath(managed), QString());
}

// The path is added to the description line only where a name alone would be ambiguous. The third
// library shares a folder with the second but not its name, so its line stays plain.
TEST_F(LbrTocTable, TwoLibrariesOfOneNameShowTheirPaths)
{
  const QString one = Write(QStringLiteral("one/rcl.lbr"), Library("9.6.2", Packages({QStringLiteral("A")}), "Resistors"));
  const QString two = Write(QStringLiteral("two/rcl.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  const QString other = Write(QStringLiteral("two/other.lbr"), Library("9.6.2", Packages({QStringLiteral("A")}), "Other"));
  UseLibraryFile(true, one);
  UseLibraryFile(true, two);
  UseLibraryFile(true, other);
  // The lookups go by path, because the name rcl would match both libraries.
  cLbrTocLibrary* first = toc.FindLibrary(cLibraryUniqueIdentifier(one));
  cLbrTocLibrary* second = toc.FindLibrary(cLibraryUniqueIdentifier(two));
  ASSERT_TRUE(first && second);
  // The lines come from the contents, read on the first refresh.
  for (cLbrTocLibrary* library : toc.GetLibraries())
    library->Refresh();
  EXPECT_TRUE(first->duplicateName);
  EXPECT_TRUE(second->duplicateName);
  // Description, a space and the path in parentheses. The second library has no description, so
  // its line starts directly with the parenthesis, without a leading space.
  EXPECT_EQ(first->GetDescriptionLine(), QStringLiteral("Resistors (%1)").arg(one));
  EXPECT_EQ(second->GetDescriptionLine(), QStringLiteral("(%1)").arg(two));
  EXPECT_EQ(toc.FindLibrary(cLibraryUniqueIdentifier(other))->GetDescriptionLine(), QStringLiteral("Other"));
}

// Two files are in the table and a third, loose, lies only on the disk. The cases show when a
// search stays within the table and when it goes to a folder.
TEST_F(LbrTocTable, LibrariesAreFoundByNamePatternAndPath)
{
  const QString rcl = Write(QStringLiteral("a/rcl.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  const QString rcx = Write(QStringLiteral("a/RCX.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  const QString loose = Write(QStringLiteral("b/rcb.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  UseLibraryFile(true, rcl);
  UseLibraryFile(true, rcx);
  // The text searched for, whether a star in it is a wildcard, and the paths expected in order.
  // Letter case is ignored: "rc*" finds RCX.lbr and "RCL.LBR" finds rcl.lbr. Without wildcards
  // "rc*" is an ordinary name, which nothing has.
  struct tCase {
    QString spec;
    bool wildcards;
    QStringList found;
  } cases[] = {
    {QStringLiteral("rc*"), true, {rcl, rcx}},
    {QStringLiteral("rc*"), false, {}},
    {QStringLiteral("RCL.LBR"), false, {rcl}},
    {QStringLiteral("rcl"), true, {rcl}},
    {rcx, false, {rcx}},
    // Files the table does not hold: with wildcards those of the folder, else the path.
    {folder.filePath(QStringLiteral("b/rc*")), true, {loose}},
    {folder.filePath(QStringLiteral("b")), true, {loose}},
    {folder.filePath(QStringLiteral("b/none.lbr")), false, {folder.filePath(QStringLiteral("b/none.lbr"))}},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(Paths(toc.FindLibraries(c.spec, false, c.wildcards)), c.found) << c.spec.toStdString();
  // The upper-case path finds the entry, and the answer is the path as it was entered, not as it
  // was asked for.
  EXPECT_EQ(toc.FindLocationByLocalPath(rcx.toUpper()).GetFilePath(), rcx);
  // The searches above returned this file from its folder, but that did not enter it in the table.
  EXPECT_TRUE(toc.FindLocationByLocalPath(loose).IsEmpty());
}

// Three libraries are called rcl: a plain file, a managed one with a downloaded copy and a managed
// one without. The last is found only when unavailable libraries are asked for.
TEST_F(LbrTocTable, ManagedLibrariesCountOnlyWithTheirLocalCopy)
{
  const QString copy = Write(QStringLiteral("cache/7/rcl.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  const QString local = Write(QStringLiteral("libs/rcl.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  UseLibraryFile(true, local);
  const cLibraryUniqueIdentifier present(QStringLiteral("urn:velm.kelvo:library:7"), 3, 0, QStringLiteral("rcl"));
  const cLibraryUniqueIdentifier absent(QStringLiteral("urn:velm.kelvo:library:8"), 3, 0, QStringLiteral("rcl"));
  // The path is the local copy and 12 is the hub id that GetLibraryHubId returns below. The second
  // entry has neither a path nor a copy.
  AddManagedTocEntry(present, copy, true, 12);
  AddManagedTocEntry(absent, QString(), false);
  EXPECT_EQ(Paths(toc.FindLibrariesByName(QStringLiteral("rcl"), false, false)),
            (QStringList{local, present.GetUrn()}));
  EXPECT_EQ(Paths(toc.FindLibrariesByName(QStringLiteral("rcl"), true, false)),
            (QStringList{local, present.GetUrn(), absent.GetUrn()}));
  // The location itself holds only the URN; the path comes from the entry in the table.
  EXPECT_EQ(toc.GetLocationFilePath(present), copy);
  EXPECT_EQ(toc.GetLibraryHubId(present), 12);
  // A file put in use by the path of a downloaded copy is that managed library.
  UseLibraryFile(false, copy);
  // The call named the path of the copy, yet the managed entry went out of use. The plain library
  // of the same name is untouched, and there are still three entries, so the path did not get one
  // of its own.
  EXPECT_FALSE(toc.IsLibraryInUse(present));
  EXPECT_TRUE(toc.IsLibraryFileInUse(local));
  EXPECT_EQ(toc.GetAllLibraryLocations().size(), 3);
}

// Follows one entry through a change, a rename and a removal. The pointer taken at the start is
// used again after the file was invalidated and refreshed, so the entry must not be replaced by a
// new one.
TEST_F(LbrTocTable, ChangedAndRenamedFilesAreFollowed)
{
  const QString file = Write(QStringLiteral("lib.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  UseLibraryFile(true, file);
  cLbrTocLibrary* library = toc.FindLibrary(cLibraryUniqueIdentifier(file));
  ASSERT_NE(library, nullptr);
  // The refresh records the time of the file, against which the following calls judge whether it
  // changed.
  library->Refresh();
  EXPECT_FALSE(toc.InvalidateChangedLibraries(file)) << "unchanged";
  Write(QStringLiteral("lib.lbr"), Library("9.6.2", Packages({QStringLiteral("A"), QStringLiteral("B")})));
  // Thirty seconds back is clearly another time than the one recorded, whatever the resolution of
  // the file system.
  Age(file, 30);
  EXPECT_TRUE(toc.InvalidateChangedLibraries(file));
  // Invalidating only clears the recorded time. The contents are read by the refresh that follows,
  // which then finds both packages.
  EXPECT_FALSE(library->fileTime.isValid());
  library->Refresh();
  EXPECT_EQ(library->packages.size(), 2);
  const QString renamed = folder.filePath(QStringLiteral("renamed.lbr"));
  // The test moves no file itself; the entry gets its new path from this call alone. An empty new
  // name, as in the call below, removes the entry.
  LibraryFileRenamed(file, renamed);
  EXPECT_EQ(Paths(toc.GetAllLibraryLocations()), QStringList{renamed});
  LibraryFileRenamed(renamed, QString());
  EXPECT_TRUE(toc.GetAllLibraryLocations().isEmpty());
}

// A library written where the library directories or the project's folder reach enters
// the table at once, in use; one written elsewhere waits for USE with its path.
TEST_F(LbrTocTable, ALibraryWrittenIntoALibraryOrProjectFolderIsInUseAtOnce)
{
  const QString libraries = folder.filePath(QStringLiteral("libraries"));
  const QString project = folder.filePath(QStringLiteral("project"));
  // Both folders exist before the settings name them. The third case uses a folder that neither
  // setting covers.
  QDir().mkpath(libraries);
  QDir().mkpath(project);
  const cScopedSetting lbr("Directories.Lbr", libraries.toUtf8().constData());
  const cScopedSetting dir("Project.Dir", project.toUtf8().constData());
  // Both folders bring a library into use, but fromLibraryDirectory is set only for the one in the
  // library directories; a project library is in use without it.
  const struct {
    const char* file;
    bool inUse;
    bool fromLibraryDirectory;
  } cases[] = {
      {"libraries/mylib.lbr", true, true},
      {"project/projlib.lbr", true, false},
      {"elsewhere/other.lbr", false, false},
  };
  for (const auto& c : cases) {
    // The cases share the table, so it is emptied for each; the checks below compare the complete
    // list.
    toc.Clear();
    const QString path = Write(QString::fromLatin1(c.file), Library("9.6.2", Packages({QStringLiteral("R0805")})));
    const QString name = QFileInfo(path).completeBaseName();
    // Writing the file is not enough: before the notification the name is unknown, even with
    // unavailable libraries included.
    ASSERT_TRUE(FindLibrariesByName(name, true, false).isEmpty()) << c.file;
    NotifyFileSaved(nullptr, path);
    EXPECT_EQ(InUse(), c.inUse ? QStringList{path} : QStringList()) << c.file;
    if (!c.inUse)
      continue;
    EXPECT_EQ(Paths(FindLibrariesByName(name, false, false)), QStringList{path}) << c.file;
    cLbrTocLibrary* library = toc.FindLibrary(cLibraryUniqueIdentifier(path));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->fromLibraryDirectory, c.fromLibraryDirectory) << c.file;
    // Being in the table does not mean that the contents were read; the refresh makes sure of it
    // before the packages are checked.
    library->Refresh();
    EXPECT_TRUE(library->packages.contains(QStringLiteral("R0805"))) << c.file;
    // Written again: still one entry.
    NotifyFileSaved(nullptr, path);
    EXPECT_EQ(toc.GetAllLibraryLocations().size(), 1) << c.file;
  }
}

// The panel's channel for written files: the table of contents first (the extension
// compared as a path), then the tree with the paths and flags as they came.
TEST_F(LbrTocTable, AWrittenFileReachesTheTreeAfterItsLibraryWasRefreshed)
{
  // Starts without a panel, so that Instance() below creates a new one with no connections from
  // earlier tests.
  CloseEditorWindowsAndPanel();
  cControlPanel* panel = cControlPanel::Instance();
  // Creating the panel fills the table from the library path, so the clearing has to come after
  // it.
  toc.Clear();
  // The extension is in capitals on purpose: the notification has to recognise the file as a
  // library all the same.
  const QString file = Write(QStringLiteral("X.LBR"), Library("9.6.2", Packages({QStringLiteral("A")})));
  UseLibraryFile(true, file);
  cLbrTocLibrary* library = toc.FindLibrary(cLibraryUniqueIdentifier(file));
  ASSERT_NE(library, nullptr);
  // The file is made old before the refresh, because the time of a recently written one is not
  // kept. The valid fileTime is needed as the starting point: its loss is what the test observes.
  Age(file, 60);
  library->Refresh();
  ASSERT_TRUE(library->fileTime.isValid());
  Write(QStringLiteral("X.LBR"), Library("9.6.2", Packages({QStringLiteral("A"), QStringLiteral("B")})));
  Age(file, 30);

  // What one signal delivered. The last flag is not part of the signal: it notes whether the entry
  // was already invalidated at the moment the tree was told.
  struct tHeard {
    QString path, second;
    bool a, b, c, refreshed;
  };
  QList<tHeard> heard;
  // The lambda runs during the notification, so it sees the state between the two steps. Reading
  // fileTime after the call would not show which came first.
  QObject::connect(panel, &cControlPanel::UpdateTree, panel,
                   [&](const QString& path, const QString& second, bool a, bool b, bool c) {
                     heard.append({path, second, a, b, c, !library->fileTime.isValid()});
                   });
  NotifyFileChanged(panel, file, QStringLiteral("other"), true, false, true);
  ASSERT_EQ(heard.size(), 1);
  EXPECT_TRUE(heard[0].refreshed) << "the table of contents hears first";
  EXPECT_EQ(heard[0].path, file);
  EXPECT_EQ(heard[0].second, QStringLiteral("other"));
  EXPECT_TRUE(heard[0].a);
  EXPECT_FALSE(heard[0].b);
  EXPECT_TRUE(heard[0].c);

  // Every flag pattern passes untouched; the short form is the panel with none.
  const struct {
    // Together with the call above, these patterns give each of the three flags both values, so
    // swapped or dropped arguments would show.
    bool a, b, c;
  } flags[] = {{false, true, false}, {false, false, true}, {true, true, true}};
  // Emptied so that the index of a signal equals the index of its pattern: 0 to 2 come from the
  // loop and 3 from the short form.
  heard.clear();
  for (const auto& f : flags)
    NotifyFileChanged(panel, QString(), QString(), f.a, f.b, f.c);
  NotifyFileChanged(folder.filePath(QStringLiteral("a.brd")));
  ASSERT_EQ(heard.size(), 4);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(heard[i].a == flags[i].a && heard[i].b == flags[i].b && heard[i].c == flags[i].c) << i;
  EXPECT_EQ(heard[3].path, folder.filePath(QStringLiteral("a.brd")));
  EXPECT_TRUE(heard[3].second.isEmpty());
  EXPECT_FALSE(heard[3].a || heard[3].b || heard[3].c);
  // The connected lambda refers to locals of this test, so the panel is closed before they go out
  // of scope.
  CloseEditorWindowsAndPanel();
}

// A time stamp cannot prove that a recently written file is unchanged. Such a file is loaded
// without recording its time, which makes the next access load it again; an older file stays
// loaded.
TEST_F(LbrTocTable, ARecentFileIsLoadedAgainOnTheNextAccess)
{
  const QString file = Write(QStringLiteral("lib.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  UseLibraryFile(true, file);
  cLbrTocLibrary* library = toc.FindLibrary(cLibraryUniqueIdentifier(file));
  ASSERT_TRUE(LoadLibraryDrawing(library));
  EXPECT_FALSE(library->fileTime.isValid()) << "written just now";
  // Written again within the same second: the next access must see it.
  const QDateTime stamp = QFileInfo(file).lastModified();
  Write(QStringLiteral("lib.lbr"), Library("9.6.2", Packages({QStringLiteral("A"), QStringLiteral("NEW")})));
  SetTime(file, stamp);
  ASSERT_TRUE(LoadLibraryDrawing(library));
  EXPECT_NE(GetLoadedLibraryDrawing()->GetLibrary()->FindPackage(QStringLiteral("NEW")), nullptr);

  // An old file stays loaded while its time does not change.
  Age(file, 10);
  ASSERT_TRUE(LoadLibraryDrawing(library));
  // The same address after the second call means that the drawing was kept and not built again.
  const oDrawing* loaded = GetLoadedLibraryDrawing();
  EXPECT_TRUE(library->fileTime.isValid());
  ASSERT_TRUE(LoadLibraryDrawing(library));
  EXPECT_EQ(GetLoadedLibraryDrawing(), loaded);
}

// Goes from a record of the scan to the object in the loaded library. The scan itself makes only
// records; GetPackage loads the drawing when it is asked.
TEST_F(LbrTocTable, RecordsLookUpTheirObjectsInTheLoadedLibrary)
{
  const QString file = Write(QStringLiteral("lib.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  Age(file, 10);
  UseLibraryFile(true, file);
  cLbrTocLibrary* library = toc.FindLibrary(cLibraryUniqueIdentifier(file));
  library->Refresh();
  const tTocPackage* record = library->FindPackageRecord(QStringLiteral("A"));
  ASSERT_NE(record, nullptr);
  oPackage* package = record->GetPackage();
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->GetName(), QStringLiteral("A"));

  // A file that does not load takes its library out of use.
  ASSERT_TRUE(WriteFileBytes(file, "<kelvo version=\"9.6.2\"><drawing><library><packages"));
  // Five seconds instead of ten: the time differs from the recorded one, so the broken contents
  // are read instead of the drawing that is still loaded.
  Age(file, 5);
  EXPECT_EQ(record->GetPackage(), nullptr);
  // The failed load has three effects: no object for the record, the library out of use, and no
  // loaded drawing, not even the previous one.
  EXPECT_FALSE(library->inUse);
  EXPECT_EQ(GetLoadedLibraryDrawing(), nullptr);
}

// Entries belong to a folder by their last number: the first and third to 4, the second to 5. They
// start in use, and the calls switch those of one folder that have a local copy.
TEST_F(LbrTocTable, AManagedFolderGoesInAndOutOfUseAsOne)
{
  const QString one = Write(QStringLiteral("cache/1/one.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  const QString two = Write(QStringLiteral("cache/2/two.lbr"), Library("9.6.2", Packages({QStringLiteral("B")})));
  const cLibraryUniqueIdentifier first(QStringLiteral("urn:velm.kelvo:library:1"), 1, 1, QStringLiteral("one"));
  const cLibraryUniqueIdentifier second(QStringLiteral("urn:velm.kelvo:library:2"), 1, 0, QStringLiteral("two"));
  const cLibraryUniqueIdentifier listed(QStringLiteral("urn:velm.kelvo:library:3"), 1, 0, QStringLiteral("three"));
  cLbrTocLibrary* a = AddManagedTocEntry(first, one, true, 4);
  AddManagedTocEntry(second, two, true, 5);
  AddManagedTocEntry(listed, QString(), false, 4);
  QObject receiver;
  int updated = 0;
  QObject::connect(&toc, &cLbrToc::LibrariesStatusUpdated, &receiver, [&updated] { ++updated; });
  EXPECT_TRUE(toc.UseManagedFolder(false, 4));
  // Library 1 has left. Library 2 is in another folder, and library 3 is in folder 4 but has no
  // copy.
  EXPECT_EQ(Paths(toc.GetLibrariesInUse()), (QStringList{second.GetUrn(), listed.GetUrn()}))
    << "a library without local copy is left as it is";
  // No entry belongs to folder 99, so the call reports false and sends no signal; the count stays
  // at the one from folder 4.
  EXPECT_FALSE(toc.UseManagedFolder(false, 99));
  EXPECT_EQ(updated, 1);
  UseManagedFolder(true, 4);
  EXPECT_TRUE(a->inUse);
  // Nothing had read the file up to here: putting the folder in use scans it, and the package is
  // listed without a separate refresh.
  EXPECT_TRUE(a->scanned) << "refreshed when put in use";
  EXPECT_EQ(a->packages.size(), 1);
  // Dropped with its entry kept: no longer in use, downloaded or edited.
  DropLibrary(first, true);
  EXPECT_FALSE(a->inUse || a->IsDownloaded() || a->location.flag != 0);
  // With false the entry itself is removed, so library 2 is missing from the complete list while
  // library 1 is still in it.
  DropLibrary(second, false);
  EXPECT_EQ(Paths(toc.GetAllLibraryLocations()), (QStringList{first.GetUrn(), listed.GetUrn()}));
}

// Checks the way from a 3D record to its object and to the viewer, first with a good file and then
// with one that cannot be loaded.
TEST_F(LbrTocTable, AThumbnailViewerIsHiddenWhenTheLibraryDoesNotLoad)
{
  const QString file = Write(QStringLiteral("lib.lbr"), Library("9.6.2", Packages({QStringLiteral("A")}) +
                                                                   "<packages3d>\n<package3d name=\"T\" urn=\"urn:velm.kelvo:package3d:5/1\"/>\n"
                                                                   "</packages3d>\n"));
  Age(file, 10);
  UseLibraryFile(true, file);
  cLbrTocLibrary* library = toc.FindLibrary(cLibraryUniqueIdentifier(file));
  library->Refresh();
  const tTocPackage3d* record = library->FindPackage3dRecord(QStringLiteral("urn:velm.kelvo:package3d:5/1"));
  ASSERT_NE(record, nullptr);
  // With true the library is loaded if necessary; with false only the one already loaded is
  // searched. The order matters: the second call finds the object because the first has loaded it.
  ASSERT_NE(library->FindPackage3d(record, true), nullptr);
  EXPECT_EQ(library->FindPackage3d(record, false), library->FindPackage3d(record, true));
  cAssetThumbnailViewer viewer;
  // The viewer is visible beforehand, so being hidden afterwards must come from the failed load.
  viewer.show();
  ASSERT_TRUE(WriteFileBytes(file, "not a library"));
  Age(file, 5);
  library->ShowPackage3dThumbnail(record, &viewer);
  EXPECT_TRUE(viewer.isHidden());
  EXPECT_EQ(library->FindPackage3d(record, false), nullptr) << "nothing is loaded";
}

// There is one loaded library for all tables. A private table sets it aside while it exists and
// brings it back when it is destroyed, so work on the private one does not disturb the user of the
// shared one.
TEST_F(LbrTocTable, APrivateTableLeavesTheLoadedLibraryAsItFoundIt)
{
  const QString file = Write(QStringLiteral("lib.lbr"), Library("9.6.2", Packages({QStringLiteral("A")})));
  const QString other = Write(QStringLiteral("other.lbr"), Library("9.6.2", Packages({QStringLiteral("B")})));
  Age(file, 10);
  UseLibraryFile(true, file);
  ASSERT_TRUE(LoadLibraryDrawing(toc.FindLibrary(cLibraryUniqueIdentifier(file))));
  const oDrawing* loaded = GetLoadedLibraryDrawing();
  {
    // The block ends the life of the private table before the last checks, which need its
    // destructor to have run.
    cLbrToc privateToc;
    EXPECT_EQ(GetLoadedLibraryDrawing(), nullptr);
    // Called on the object itself, because the free functions work on the shared table.
    privateToc.UpdateLibraries(true, cLibraryUniqueIdentifier(other), false);
    ASSERT_TRUE(LoadLibraryDrawing(privateToc.FindLibrary(cLibraryUniqueIdentifier(other))));
    EXPECT_NE(GetLoadedLibraryDrawing()->GetLibrary()->FindPackage(QStringLiteral("B")), nullptr);
  }
  EXPECT_EQ(GetLoadedLibraryDrawing(), loaded);
  // Looking up a package shows that the drawing is still usable and that not just its address was
  // restored.
  EXPECT_NE(GetLoadedLibraryDrawing()->GetLibrary()->FindPackage(QStringLiteral("A")), nullptr);
}

// Creating the control panel is what fills the table at start-up. There is no fixture here, so the
// test does the clearing before and after by itself.
TEST(LbrTocStartUp, TheControlPanelBuildsTheTableFromTheLibraryPath)
{
  QTemporaryDir folder;
  const QString file = QDir(folder.path()).filePath(QStringLiteral("start.lbr"));
  ASSERT_TRUE(WriteFileBytes(file, Library("9.6.2", Packages({QStringLiteral("A")}))));
  // Has to be set before the panel is created, since the panel reads the library path at that
  // moment.
  const cScopedSetting libraries{QStringLiteral("Directories.Lbr"), folder.path()};
  CloseEditorWindowsAndPanel();
  cLbrToc::Instance().Clear();
  cSettingsStore& librarySettings = GetDefaultSettingsStore();
  // Creating the panel points the shared settings store to libraries.rc. The old name is kept to
  // put it back at the end, so that other tests do not work on that file.
  const QString oldFile = librarySettings.GetFileName();
  ASSERT_NE(cControlPanel::Instance(), nullptr);
  EXPECT_EQ(Paths(GetLibrariesInUse()), QStringList{QFileInfo(file).absoluteFilePath()});
  EXPECT_EQ(librarySettings.GetFileName(), GetManagedLibraryDirectory() + QStringLiteral("/libraries.rc"))
    << "the library settings are loaded first";
  CloseEditorWindowsAndPanel();
  cLbrToc::Instance().Clear();
  librarySettings.SetFileName(oldFile);
}

// Not a test of correctness: how long building and refreshing a table of 300 library
// files (about 30 MB) takes against reading their bytes.
TEST(LbrTocBenchmark, DISABLED_BuildingAndRefreshingATableOf300Libraries)
{
  // The DISABLED_ prefix makes googletest skip this unless disabled tests are asked for. The 300
  // files have the same contents: 300 packages and 80 device sets each.
  QTemporaryDir folder;
  QByteArray body = "<packages>\n";
  for (int i = 0; i < 300; ++i)
    body += "<package name=\"P" + QByteArray::number(i) + "\">\n<description>A package</description>\n" +
            QByteArray("<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n").repeated(3) +
            "<pad name=\"2\" x=\"1\" y=\"0\" drill=\"0.8\"/>\n</package>\n";
  body += "</packages>\n<devicesets>\n";
  for (int i = 0; i < 80; ++i)
    body += "<deviceset name=\"D" + QByteArray::number(i) + "\">\n<devices>\n<device name=\"\" package=\"P" +
            QByteArray::number(i) + "\">\n<technologies>\n<technology name=\"\">\n"
            "<attribute name=\"V\" value=\"1\"/>\n</technology>\n</technologies>\n</device>\n</devices>\n"
            "</deviceset>\n";
  body += "</devicesets>\n";
  const QByteArray contents = Library("9.6.2", body);
  qint64 total = 0;
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("lib%1.lbr").arg(i)), contents));
    total += contents.size();
  }
  QElapsedTimer timer;
  timer.start();
  qint64 bytes = 0;
  for (int i = 0; i < 300; ++i) {
    QFile file(folder.filePath(QStringLiteral("lib%1.lbr").arg(i)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bytes += file.readAll().size();
  }
  // At least one nanosecond, because the value is a divisor below.
  const qint64 reading = qMax<qint64>(1, timer.nsecsElapsed());
  // Comparing the sizes makes sure that the measured loop really read everything.
  ASSERT_EQ(bytes, total);
  timer.restart();
  // A private table keeps the measurement free of entries from elsewhere. The time covers both
  // listing the folder and reading the contents in the refresh.
  cLbrToc toc;
  toc.UpdateLibraries(true, cLibraryUniqueIdentifier(folder.path()), false);
  for (cLbrTocLibrary* library : toc.GetLibraries())
    library->Refresh();
  const qint64 building = timer.nsecsElapsed();
  // Checked after the time was taken, so the checks do not count. They show that the whole folder
  // was listed and that its contents were scanned.
  ASSERT_EQ(toc.GetLibraries().size(), 300);
  ASSERT_EQ(toc.GetLibraries()[0]->packages.size(), 300);
  // Measures what a refresh costs when no file has changed since the one before.
  timer.restart();
  for (cLbrTocLibrary* library : toc.GetLibraries())
    library->Refresh();
  const qint64 unchanged = timer.nsecsElapsed();
  // Nanoseconds divided by 1e6 are milliseconds, and bytes divided by 1e6 are megabytes. The
  // factors are relative to plain reading: 150 ms of building against 50 ms of reading prints as
  // 3.0 times.
  std::printf("300 libraries, %.1f MB: reading the bytes %.1f ms; building the table %.1f ms (%.1f times); "
              "refreshing it unchanged %.1f ms (%.2f times)\n",
              total / 1e6, reading / 1e6, building / 1e6, double(building) / reading, unchanged / 1e6,
              double(unchanged) / reading);
}

} // namespace LbrTocTest
