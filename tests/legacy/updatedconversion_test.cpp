/*
 * Builds a small board, a schematic and a library, rewrites their records into the layouts of
 * older versions and converts them to XML. AsVersion turns a newly written file into an older one,
 * so that the same drawings serve several versions. The tests send such a file through the
 * conversion, compare messages, report and text, and hand the text to CheckDesign, where an empty
 * result means success. The last test takes the same path through a separate process and judges
 * its output and the file it writes.
 */
#include "legacy/recordlayouts.h"
#include "conversioncheck.h"
#include "drawingfixtures.h"

#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace Update60Functions {
namespace updatedconversiontests {
namespace {

using namespace drawingfixtures;
using libraryfixtures::tDeviceSetSpec;
using libraryfixtures::tLibrarySpec;

// Saved by an older version: the header's version, the instances' placement as that
// version kept it (byte 13: 1 for the listing sheet, else the sheet) and the
// schematic's count of definitions where it kept it.
cLegacyFileWriter AsVersion(cLegacyFileWriter writer, std::uint16_t version)
{
  // The version word holds the major number in its high byte and the minor in its low one: 0x043C
  // is 4.60 and 0x0363 is 3.99. Comparing the words as integers in the conditions below therefore
  // orders the versions.
  tDrawingRec(writer.Header()).SetVersion(version);
  for (int i = 0; i < writer.RecordCount(); ++i) {
    tPrimitive& record = writer.Record(std::size_t(i));
    if (record.Type() == InstanceType && version < 0x043C) {
      const std::uint16_t placement = RecordU16(record, 12);
      // The shift moves the sheet from the low byte into byte 13 and leaves byte 12 zero: 0xFFFF
      // becomes 0x0100, and a placement of 2 becomes 0x0200. The mask keeps seven bits of the
      // number.
      SetRecordU16(record, 12, std::uint16_t((placement == 0xFFFF ? 1u : placement & 0x7Fu) << 8));
    } else if (record.Type() == SchematicType && version < 0x043A) {
      // Before 4.58 the definitions were counted at 20.
      SetRecordU32(record, 20, RecordU32(record, 12));
      SetRecordU32(record, 12, 0);
    } else if (record.Type() == GridType && version < 0x040A) {
      // Before 4.10 the grid had no alternate distance: the unit of its distance at
      // 16, the unit it is shown in at 17, the display flags at 18.
      const tGridRec grid(record);
      // The three values are copied out first, because grid stands on the same record whose bytes
      // 16 to 23 the memset then clears.
      const unsigned units[] = {unsigned(grid.UnitDist()), unsigned(grid.Unit()), grid.Display()};
      std::memset(record.bytes + 16, 0, 8);
      for (int b = 0; b < 3; ++b)
        record.bytes[16 + b] = std::uint8_t(units[b]);
      record.bytes[2] = 0;
      record.bytes[3] = 0;
    }
  }
  return writer;
}

// Lengths are ten-thousandths of a millimetre: 100000 is 10 mm. Elements name their package, and
// contacts their element and pad, by a position counted from 1, so reordering packages or elements
// changes what they refer to. IC1 with package 2 is the one element on SO8, and so the one the
// polygon report lists.
tBoardSpec OlderBoard()
{
  tBoardSpec spec;
  for (int layer : {1, 16, 17, 20, 21, 25, 27})
    spec.layers.push_back({layer, QByteArray()});
  tPackageListSpec list;
  list.name = "ref";
  list.packages.push_back({"R0805", "", [](cLegacyFileWriter& w) {
                             AddTopSmd(w, "1", -10000, 0);
                             AddTopSmd(w, "2", 10000, 0);
                           }});
  // A copper polygon in a package: reported for the elements that use it.
  list.packages.push_back({"SO8", "", [](cLegacyFileWriter& w) {
                             AddTopSmd(w, "1", 0, 0);
                             // The polygon is kept by index while its edges are appended, and
                             // CountRun comes after the last of them, so that the run it counts
                             // holds the three wires.
                             const std::size_t polygon = w.Add(PolygonType);
                             tPolygonRec(w.Record(polygon)).SetLayer(1);
                             tPolygonRec(w.Record(polygon)).SetPolygonFlags(7 << 1);
                             AddWire(w, 1, 0, 0, 10000, 0);
                             AddWire(w, 1, 10000, 0, 0, 10000);
                             AddWire(w, 1, 0, 10000, 0, 0);
                             w.CountRun(polygon);
                           }});
  spec.libraries.push_back(list);
  spec.primitives = [](cLegacyFileWriter& w) { AddWire(w, 20, 0, 0, 500000, 0); };
  spec.elements.push_back({"R1", "10k", 1, 100000, 100000, 0, 0, {}});
  spec.elements.push_back({"IC1", "", 2, 200000, 100000, 0, 0, {}});
  spec.boardSignals.push_back({"GND", {{{1, 1}}, {{2, 1}}}, [](cLegacyFileWriter& w) {
                                 AddWire(w, 1, 90000, 100000, 200000, 100000);
                                 const std::size_t polygon = w.Add(PolygonType);
                                 tPolygonRec(w.Record(polygon)).SetLayer(16);
                                 tPolygonRec(w.Record(polygon)).SetPolygonFlags(1 << 1);
                                 AddWire(w, 16, 0, 0, 50000, 0);
                                 AddWire(w, 16, 50000, 0, 0, 50000);
                                 AddWire(w, 16, 0, 50000, 0, 0);
                                 w.CountRun(polygon);
                               }});
  return spec;
}

// version: a nameless definition only where the updates remove it.
tSchematicSpec OlderSchematic(std::uint16_t version)
{
  tLibrarySpec library;
  library.name = "parts";
  tDeviceSetSpec resistor;
  resistor.name = "R";
  resistor.prefix = "R";
  resistor.gates = {{"G", 1, 0, 0, 0, 0}};
  resistor.devices.push_back({"", 1, QByteArray(), {0x11, 0x12}, 0});
  library.deviceSets.push_back(resistor);
  library.symbols.push_back({"RES", "", [](cLegacyFileWriter& w) {
                               libraryfixtures::AddPin(w, "1", -25400, 0);
                               libraryfixtures::AddPin(w, "2", 25400, 0);
                               AddText(w, TextType, 95, ">NAME");
                               AddText(w, TextType, 96, ">VALUE", 0, -10000);
                             }});
  library.packages.push_back({"R0805", "", [](cLegacyFileWriter& w) {
                                AddTopSmd(w, "1", -10000, 0);
                                AddTopSmd(w, "2", 10000, 0);
                              }});
  tSchematicSpec spec;
  spec.definitions = {{"*", "AUTHOR=me"}};
  if (version < 0x0504)
    spec.definitions.push_back({"*", "=NONAME"});
  spec.libraries.push_back(library);
  tSheetSpec sheet;
  sheet.parts.push_back({"R1", 1, 1, 0, "10k", {{1, 0xFFFF, 0, 0, 0, false, {}}}});
  sheet.parts.push_back({"R2", 1, 1, 0, "1k", {{1, 0xFFFF, 254000, 0, 0, false, {}}}});
  // The net joins pin 2 of R1 to pin 1 of R2, the two that face each other: R1's pin lies at x =
  // 2.54 mm, R2's at 25.4 - 2.54 = 22.86 mm.
  sheet.nets.push_back({"N$1", 0, {{{{{1, 1, 2}}, {{2, 1, 1}}}, true}}});
  spec.sheets.push_back(sheet);
  return spec;
}

class UpdatedConversionTest : public cConversionTest {};

TEST_F(UpdatedConversionTest, OlderBoardsAndSchematicsConvertLoadAndRoundTrip)
{
  // reportVersion is null where no report is expected; polygonReport says whether the report must
  // list IC1 as an element with a copper polygon.
  struct tCase {
    const char* what;
    bool board;
    std::uint16_t version;
    const char* reportVersion;
    bool polygonReport;
  };
  // The versions lie on both sides of the limits in AsVersion: 4.59 is the last with the old
  // placement of instances, 4.55 also has the count of definitions at 20, and 4.01 and 3.99 have
  // the old grid as well. The board of 4.60 keeps the newer layout and changes in its version word
  // alone.
  const tCase cases[] = {
      {"board of 4.60", true, 0x043C, "4.60", true},
      {"board of 4.56", true, 0x0438, "4.56", true},
      {"board of 5.50", true, 0x0532, nullptr, false},
      {"schematic of 5.04", false, 0x0504, nullptr, false},
      // No step of a schematic reports what it changed.
      {"schematic of 4.59", false, 0x043B, nullptr, false},
      {"schematic of 4.55", false, 0x0437, nullptr, false},
      // The name syntax, the smashed marks, package indices and the grid's and wires'
      // layouts of before 4.10 are brought forward too.
      {"board of 4.54", true, 0x0436, "4.54", true},
      {"board of 4.01", true, 0x0401, "4.01", true},
      {"board of 3.99", true, 0x0363, "3.99", true},
      {"schematic of 4.54", false, 0x0436, nullptr, false},
      {"schematic of 4.01", false, 0x0401, nullptr, false},
      {"schematic of 3.99", false, 0x0363, nullptr, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // One fixture serves the whole loop, so messages of an earlier case would otherwise count
    // against this one.
    messages.Clear();
    const QString name = c.board ? QStringLiteral("old.brd") : QStringLiteral("old.sch");
    const QString text =
        Convert(AsVersion(c.board ? BoardFile(OlderBoard()) : SchematicFile(OlderSchematic(c.version)), c.version), name);
    ASSERT_FALSE(text.isNull()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    // name.mid(3) keeps the extension: old.sch is checked as new.sch.
    EXPECT_EQ(CheckDesign(text, QStringLiteral("new") + name.mid(3)).toStdString(), "");
    // A drawing that no step changed has no report.
    if (c.reportVersion)
      EXPECT_TRUE(report.startsWith(QStringLiteral("Update from version %1").arg(QLatin1String(c.reportVersion))))
          << report.toStdString();
    else
      EXPECT_TRUE(report.isNull()) << report.toStdString();
    // A null report contains nothing, so the rows without a report need false here.
    EXPECT_EQ(report.contains(QLatin1String("  IC1, SO8, ref")), c.polygonReport) << report.toStdString();
    if (!c.board) {
      // Older than 5.04: the schematic layers are added; the nameless definition goes.
      EXPECT_EQ(text.contains(QLatin1String("name=\"SimResults\"")), c.version < 0x0504);
      // At 5.04 this holds because OlderSchematic left the definition out; for the older versions
      // it shows that the update removed it.
      EXPECT_FALSE(text.contains(QLatin1String("NONAME")));
      // Both parts stay placed on the sheet whatever form their placement had.
      EXPECT_TRUE(text.contains(QLatin1String("<instance part=\"R1\" gate=\"G\"")));
      EXPECT_TRUE(text.contains(QLatin1String("<instance part=\"R2\" gate=\"G\"")));
    }
  }
}

TEST_F(UpdatedConversionTest, OlderLibrariesConvertLoadAndRoundTrip)
{
  for (std::uint16_t version : {std::uint16_t(0x0363), std::uint16_t(0x0401), std::uint16_t(0x0436)}) {
    // The trace shows the word as a decimal number: 867 for 3.99, 1025 for 4.01 and 1078 for 4.54.
    SCOPED_TRACE(version);
    messages.Clear();
    const QString text = Convert(AsVersion(libraryfixtures::LibraryFile(PartsLibrary()), version), QStringLiteral("old.lbr"));
    ASSERT_FALSE(text.isNull()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(CheckDesign(text, QStringLiteral("new.lbr")).toStdString(), "");
    EXPECT_TRUE(text.contains(QLatin1String("<deviceset name=\"74*00\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("<symbol name=\"NAND\">"))) << text.toStdString();
  }
}

TEST_F(UpdatedConversionTest, AnOlderBoardConvertsThroughTheCommandLine)
{
  const QString path = PathOf(QStringLiteral("old.brd"));
  ASSERT_TRUE(AsVersion(BoardFile(OlderBoard()), 0x043C).Write(path));
  // The conversion runs in another process, where the fixture's messages can't catch anything;
  // exit code, streams and the written file have to tell how it went.
  const cProcessResult run = WriteConvertedOnCommandLine(path);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  // The report text window, shown without a display, prints its text.
  const QString output = QString::fromLocal8Bit(run.standardOutput + run.standardError);
  // Both streams are joined, so it doesn't matter which one carries the report. What comes before
  // its heading is cut off, so that the fragments below have to stand in the report and not in
  // some earlier output.
  const int at = output.indexOf(QLatin1String("KELVO update report"));
  ASSERT_GE(at, 0) << output.toStdString();
  const QString shown = output.mid(at);
  EXPECT_TRUE(shown.contains(QStringLiteral("File: %1").arg(path))) << output.toStdString();
  EXPECT_TRUE(shown.contains(QLatin1String("Update from version 4.60"))) << output.toStdString();
  EXPECT_TRUE(shown.contains(QLatin1String("  IC1, SO8, ref"))) << output.toStdString();
  const QString written = PathOf(QStringLiteral("conv.brd"));
  ASSERT_TRUE(QFileInfo::exists(written)) << output.toStdString();
  QFile file(written);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(CheckDesign(QString::fromUtf8(file.readAll()), QStringLiteral("conv.brd")).toStdString(), "");
}

} // namespace
} // namespace updatedconversiontests
} // namespace Update60Functions
