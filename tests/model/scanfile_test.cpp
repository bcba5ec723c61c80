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

TEST(FastScanning, XmlFilesStartWithAnAngleBracket)
{
  EXPECT_TRUE(IsXmlDesignFile(ScanData("scan.lbr")));
  EXPECT_FALSE(IsXmlDesignFile(ScanData("empty.brd")));
  EXPECT_FALSE(IsXmlDesignFile(ScanData("legacy.sch")));
  EXPECT_FALSE(IsXmlDesignFile(ScanData("missing.lbr")));

  cLbrTocLibrary library;
  EXPECT_FALSE(ScanLibraryFile(ScanData("described.brd"), library));
  EXPECT_FALSE(ScanXmlLibraryFile(ScanData("missing.lbr"), library));
  EXPECT_TRUE(library.packages.empty());
}

TEST(FastScanning, LibraryContentsAreListedWithTheirAttributes)
{
  cLbrTocLibrary library;
  ASSERT_TRUE(ScanLibraryFile(ScanData("scan.lbr"), library));
  EXPECT_EQ(library.description, QStringLiteral("Parts & pieces\nof <b>many</b> kinds &auml;"));
  EXPECT_FALSE(library.completedAsOld);

  ASSERT_EQ(library.packages.size(), 2u);
  const cLbrTocPackage& flat = library.packages[0];
  EXPECT_EQ(flat.name, QStringLiteral("FLAT"));
  EXPECT_EQ(flat.urn, QStringLiteral("urn:x:pkg:1"));
  EXPECT_EQ(flat.description, QString());
  EXPECT_FALSE(flat.locallyModified || flat.hasPads || flat.hasSmds);
  const cLbrTocPackage& dip = library.packages[1];
  EXPECT_EQ(dip.name, QStringLiteral("DIP8"));
  EXPECT_EQ(dip.description, QStringLiteral("Dual in line"));
  EXPECT_TRUE(dip.locallyModified) << "the attribute counts whatever its value";
  EXPECT_TRUE(dip.hasPads);
  EXPECT_TRUE(dip.hasSmds);

  ASSERT_EQ(library.packages3d.size(), 1u) << "one without URN, one repeating a URN";
  EXPECT_EQ(library.packages3d[0]->name, QStringLiteral("BODY"));
  EXPECT_EQ(library.packages3d[0]->type, QStringLiteral("model"));
  EXPECT_EQ(library.packages3d[0]->description, QStringLiteral("A body"));
  EXPECT_EQ(library.packages3d[0]->packageNames, (QStringList{QStringLiteral("DIP8"), QString()}));

  ASSERT_EQ(library.symbols.size(), 1u);
  EXPECT_EQ(library.symbols[0].name, QStringLiteral("R&C"));
  EXPECT_EQ(library.symbols[0].description, QStringLiteral("Resistor"));
  EXPECT_EQ(library.symbols[0].urn, QStringLiteral("urn:x:sym:1"));

  ASSERT_EQ(library.deviceSets.size(), 1u) << "a device set without devices is left out";
  const cLbrTocDeviceSet& set = *library.deviceSets[0];
  EXPECT_EQ(set.name, QStringLiteral("RES"));
  EXPECT_EQ(set.description, QStringLiteral("Resistors"));
  EXPECT_EQ(set.urn, QStringLiteral("urn:x:ds:1"));
  ASSERT_EQ(set.devices.size(), 3u);
  struct Expected {
    const char* name;
    const char* package;
    QString technology;
    int urns;
  };
  const Expected expected[] = {
    {"-0204", "DIP8", QStringLiteral(""), 1},
    {"-0204", "DIP8", QStringLiteral("HQ"), 1},
    {"-SMD", "FLAT", QString(), 0},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const cLbrTocDevice& device = *set.devices[i];
    EXPECT_EQ(device.name, QLatin1String(expected[i].name));
    EXPECT_EQ(device.package, QLatin1String(expected[i].package));
    EXPECT_EQ(device.technology, expected[i].technology);
    EXPECT_EQ(device.technology.isNull(), expected[i].technology.isNull());
    EXPECT_EQ(device.packages3dUrns.size(), expected[i].urns);
  }
  EXPECT_EQ(set.devices[0]->attributes.value(QStringLiteral("POWER")), QStringLiteral("0.25W"));
  EXPECT_TRUE(set.devices[0]->attributes.contains(QStringLiteral("TOL")));
  EXPECT_TRUE(set.devices[1]->attributes.isEmpty());
}

TEST(FastScanning, WithoutTechnologiesEachDeviceIsListedOnce)
{
  bool& scanTechnologies = LbrTocScanTechnologies();
  scanTechnologies = false;
  cLbrTocLibrary library;
  const bool scanned = ScanXmlLibraryFile(ScanData("scan.lbr"), library);
  scanTechnologies = true;
  ASSERT_TRUE(scanned);
  ASSERT_EQ(library.deviceSets.size(), 1u);
  ASSERT_EQ(library.deviceSets[0]->devices.size(), 2u);
  EXPECT_TRUE(library.deviceSets[0]->devices[0]->technology.isNull());
  EXPECT_EQ(library.deviceSets[0]->devices[0]->packages3dUrns, QStringList{QStringLiteral("urn:x:3d:1")});
}

TEST(FastScanning, LibrariesOlderThan87AreCompleted)
{
  const char* const versions[][2] = {{"8.6.0", "1"}, {"8.6", "1"}, {"8.7", "0"}, {"9.6.2", "0"}, {"", "1"}};
  QTemporaryDir folder;
  const QByteArray original = ReadFileBytes(ScanData("scan.lbr"));
  for (const auto& version : versions) {
    SCOPED_TRACE(version[0]);
    QByteArray text = original;
    text.replace("<kelvo version=\"8.7.0\">",
                 *version[0] ? QByteArray("<kelvo version=\"") + version[0] + "\">" : QByteArray("<kelvo>"));
    const QString path = folder.filePath(QStringLiteral("v.lbr"));
    ASSERT_TRUE(WriteFileBytes(path, text));
    cLbrTocLibrary library;
    ASSERT_TRUE(ScanXmlLibraryFile(path, library));
    EXPECT_EQ(library.completedAsOld, version[1][0] == '1');
  }
}

TEST(FastScanning, LongLinesArriveInPiecesAndDescriptionsSpanThem)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("long.brd"));
  const QByteArray longText(2500, 'x');
  ASSERT_TRUE(WriteFileBytes(path, "<kelvo version=\"9.6.2\">\n<description>" + longText + "</description>\n"));
  EXPECT_EQ(ReadFileDescription(path), QString::fromLatin1(longText));
}

}  // namespace scanfile_test
