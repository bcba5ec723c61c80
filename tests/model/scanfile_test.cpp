/*
 * Tests the quick readers that take a description or a library's table of contents from a design
 * file. The data files lie in the test data directory; variants of them are written to a temporary
 * folder. A scan fills the cLbrTocLibrary it is given, and the tests then look up packages, 3D
 * packages, symbols and device sets in it and follow the pointers between these records. Whether
 * technologies are listed is a program-wide switch, which a test that changes it has to set back.
 */
#include "model/scanfile.h"

#include "file_contents.h"
#include "library/lbrtoc.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace scanfile_test {

QString ScanData(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name);
}

struct DescriptionCase {
  const char* file;
  const char* description;
};

TEST(FastScanning, DescriptionsComeFromBeforeTheLibrariesOrPackages)
{
  // The last four expect an empty text, so the result alone does not tell why a file has no
  // description.
  const DescriptionCase cases[] = {
    {"described.brd", "Main \"board\"\nsecond line"},
    {"scan.lbr", "Parts & pieces\nof <b>many</b> kinds \u00e4"},
    {"late.sch", ""},
    {"plain.xml", ""},
    {"empty.brd", ""},
    {"missing.brd", ""},
  };
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ReadFileDescription(ScanData(c.file)).toStdString(), std::string(c.description));
  }

  // The extension decides, not the content.
  QTemporaryDir folder;
  const QString renamed = folder.filePath(QStringLiteral("board.sch"));
  ASSERT_TRUE(WriteFileBytes(renamed, ReadFileBytes(ScanData("described.brd"))));
  EXPECT_EQ(ReadFileDescription(renamed), QStringLiteral("Main \"board\"\nsecond line"));
}

// An entry of a private table to scan into.
struct tScanEntry {
  cLbrToc toc;
  // Takes the address of toc and therefore stands after it: members are built in the order of
  // declaration and destroyed in reverse, so toc outlives library.
  cLbrTocLibrary library{&toc, cLibraryUniqueIdentifier(QStringLiteral("/libs/scan.lbr")), false};
};

TEST(FastScanning, XmlFilesStartWithAnAngleBracket)
{
  EXPECT_TRUE(IsXmlDesignFile(ScanData("scan.lbr")));
  EXPECT_FALSE(IsXmlDesignFile(ScanData("empty.brd")));
  EXPECT_FALSE(IsXmlDesignFile(ScanData("legacy.sch")));
  EXPECT_FALSE(IsXmlDesignFile(ScanData("missing.lbr")));

  tScanEntry entry;
  // A board is no library: the scan answers false and leaves the entry without packages, as does
  // the XML scan of the next file.
  EXPECT_FALSE(ScanLibraryFile(ScanData("described.brd"), entry.library));
  EXPECT_FALSE(ScanXmlLibraryFile(ScanData("missing.lbr"), entry.library));
  EXPECT_TRUE(entry.library.packages.isEmpty());
}

TEST(FastScanning, LibraryContentsAreListedWithTheirAttributes)
{
  tScanEntry entry;
  cLbrTocLibrary& library = entry.library;
  ASSERT_TRUE(ScanLibraryFile(ScanData("scan.lbr"), library));
  EXPECT_EQ(library.description, QStringLiteral("Parts & pieces\nof <b>many</b> kinds &auml;"));

  ASSERT_EQ(library.packages.size(), 2);
  const tTocPackage* flat = library.FindPackageRecord(QStringLiteral("FLAT"));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->library, &library);
  EXPECT_EQ(flat->urn, QStringLiteral("urn:x:pkg:1"));
  EXPECT_EQ(flat->description, QString());
  EXPECT_FALSE(flat->modified || flat->hasPads || flat->hasSmds);
  const tTocPackage* dip = library.FindPackageRecord(QStringLiteral("DIP8"));
  ASSERT_NE(dip, nullptr);
  EXPECT_EQ(dip->description, QStringLiteral("Dual in line"));
  EXPECT_TRUE(dip->modified) << "the attribute counts whatever its value";
  EXPECT_TRUE(dip->hasPads);
  EXPECT_TRUE(dip->hasSmds);

  ASSERT_EQ(library.packages3d.size(), 1) << "one without URN, one repeating a URN";
  const tTocPackage3d* body = library.FindPackage3dRecord(QStringLiteral("urn:x:3d:1"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->name, QStringLiteral("BODY"));
  EXPECT_EQ(body->type, QStringLiteral("model"));
  EXPECT_EQ(body->description, QStringLiteral("A body"));
  EXPECT_EQ(body->packages, QList<tTocPackage*>{library.FindPackageRecord(QStringLiteral("DIP8"))})
    << "a package instance without name serves no package";

  ASSERT_EQ(library.symbols.size(), 1);
  const tTocSymbol* symbol = library.FindSymbolRecord(QStringLiteral("R&C"));
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->description, QStringLiteral("Resistor"));
  EXPECT_EQ(symbol->urn, QStringLiteral("urn:x:sym:1"));

  ASSERT_EQ(library.deviceSets.size(), 1) << "a device set without devices is left out";
  const tTocDeviceSet& set = *library.deviceSets[0];
  EXPECT_EQ(set.name, QStringLiteral("RES"));
  EXPECT_EQ(set.description, QStringLiteral("Resistors"));
  EXPECT_EQ(set.urn, QStringLiteral("urn:x:ds:1"));
  ASSERT_EQ(set.devices.size(), 3);
  struct Expected {
    const char* name;
    const char* package;
    QString technology;
    int urns;
  };
  // A device is listed once for each technology: -0204 has the empty one and HQ, -SMD has none,
  // which makes three entries of two devices.
  const Expected expected[] = {
    {"-0204", "DIP8", QStringLiteral(""), 1},
    {"-0204", "DIP8", QStringLiteral("HQ"), 1},
    {"-SMD", "FLAT", QString(), 0},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const tTocDevice& device = *set.devices[i];
    EXPECT_EQ(device.deviceSet, &set);
    EXPECT_EQ(device.variantName, QLatin1String(expected[i].name));
    ASSERT_NE(device.package, nullptr);
    EXPECT_EQ(device.package->name, QLatin1String(expected[i].package));
    EXPECT_EQ(device.technology, expected[i].technology);
    // QString takes a null and an empty string as equal, so the line above cannot tell the empty
    // technology of the first entry from the null one of -SMD; this one can.
    EXPECT_EQ(device.technology.isNull(), expected[i].technology.isNull());
    EXPECT_EQ(device.packages3d.size(), expected[i].urns);
  }
  // Attributes belong to the technology, not to the device: the first two entries are both -0204,
  // yet only the one with the empty technology has any.
  EXPECT_EQ(set.devices[0]->attributes.value(QStringLiteral("POWER")), QStringLiteral("0.25W"));
  EXPECT_TRUE(set.devices[0]->attributes.contains(QStringLiteral("TOL")));
  EXPECT_TRUE(set.devices[1]->attributes.isEmpty());
}

TEST(FastScanning, WithoutTechnologiesEachDeviceIsListedOnce)
{
  // A reference to the program-wide switch itself. It is set back before the first ASSERT, since a
  // failing ASSERT leaves the test at once and would keep technologies off for the tests that
  // follow.
  bool& listTechnologies = ListTechnologies();
  listTechnologies = false;
  tScanEntry entry;
  const bool scanned = ScanXmlLibraryFile(ScanData("scan.lbr"), entry.library);
  listTechnologies = true;
  ASSERT_TRUE(scanned);
  ASSERT_EQ(entry.library.deviceSets.size(), 1);
  const tTocDeviceSet& set = *entry.library.deviceSets[0];
  ASSERT_EQ(set.devices.size(), 2);
  EXPECT_TRUE(set.devices[0]->technology.isNull());
  EXPECT_TRUE(set.devices[0]->attributes.isEmpty());
  EXPECT_EQ(set.devices[0]->packages3d,
            QSet<tTocPackage3d*>{entry.library.FindPackage3dRecord(QStringLiteral("urn:x:3d:1"))});
}

TEST(FastScanning, LibrariesOlderThan87LinkTheir3dPackagesAfterTheScan)
{
  // The second 3D package of the URN lists no instances, which leaves the record without
  // them: only the link of older files gives it the package of the device that uses it.
  const char* const versions[][2] = {{"8.6.0", "1"}, {"8.6", "1"}, {"8.7", "0"}, {"9.6.2", "0"}, {"", "1"}};
  QTemporaryDir folder;
  const QByteArray original = ReadFileBytes(ScanData("scan.lbr"));
  for (const auto& version : versions) {
    SCOPED_TRACE(version[0]);
    // replace changes the text in place, so each round starts from a fresh copy of the original.
    QByteArray text = original;
    // The last case has no version attribute at all and is expected to be treated like a file
    // older than 8.7.
    text.replace("<kelvo version=\"8.7.0\">",
                 *version[0] ? QByteArray("<kelvo version=\"") + version[0] + "\">" : QByteArray("<kelvo>"));
    text.replace("<packageinstance name=\"DIP8\"/>", "");
    const QString path = folder.filePath(QStringLiteral("v.lbr"));
    ASSERT_TRUE(WriteFileBytes(path, text));
    tScanEntry entry;
    ASSERT_TRUE(ScanXmlLibraryFile(path, entry.library));
    const tTocPackage3d* body = entry.library.FindPackage3dRecord(QStringLiteral("urn:x:3d:1"));
    ASSERT_NE(body, nullptr);
    // The second column holds the digit 1 where the link is expected: for 8.6.0, 8.6 and no
    // version, but not from 8.7 on.
    const bool linked = version[1][0] == '1';
    EXPECT_EQ(body->hasPackageInstances, linked);
    EXPECT_EQ(body->packages.size(), linked ? 1 : 0);
  }
}

TEST(FastScanning, LongLinesArriveInPiecesAndDescriptionsSpanThem)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("long.brd"));
  const QByteArray longText(2500, 'x');
  // The kelvo element is left open, so the description has to be found without reading a complete
  // document. The 2500 characters stand on one line and are compared whole, which shows a lost or
  // doubled piece.
  ASSERT_TRUE(WriteFileBytes(path, "<kelvo version=\"9.6.2\">\n<description>" + longText + "</description>\n"));
  EXPECT_EQ(ReadFileDescription(path), QString::fromLatin1(longText));
}

}  // namespace scanfile_test
