#include "conversioncheck.h"
#include "shortfixtures.h"

#include "legacy/legacyconv.h"
#include "legacy/legacyobjects.h"
#include "legacy/recordrewrites.h"
#include "legacy/updatereport.h"

#include "library/lbrtoc.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <functional>

namespace Update60Functions {
namespace oldestconversiontests {
namespace {

// What 3.40 saved: the records the 12-byte conversion makes of a file, as 2.90 laid
// them out, with the fields rewritten that changed from 2.91 to 3.34 (section counts
// widened, arcs in their 3.02 form, layer fill and colour exchanged); everything
// else kept the 2.90 layouts until 3.62.
QByteArray As340(const cShortRecordWriter& writer, const QString& path)
{
  if (!writer.Write(path))
    return QByteArray();
  DrawingObject drawing;
  tUpdateProgress progress;
  if (!ReadLegacyRecords(drawing, path, progress))
    return QByteArray();
  drawing.record = drawing.FirstRecord();
  WidenSectionCounts(progress, drawing);
  ReencodeArcs(progress, drawing);
  ShiftEmptyNameRecords(progress, drawing);
  SwapLayerFillAndColour(progress, drawing);
  ClearPointPinVisibility(progress, drawing);
  drawing.record->bytes[8] = 3;
  drawing.record->bytes[9] = 40;
  QByteArray bytes;
  tPrimitive* record = drawing.FirstRecord();
  // The store's records, not the drawing object's own run.
  for (long i = 0; i < drawing.cMemoryManager::RecordCount(); ++i, record = drawing.NextRecord(record))
    bytes.append(reinterpret_cast<const char*>(record->bytes), sizeof record->bytes);
  return bytes;
}

class OldestConversionTest : public cConversionTest {};

TEST_F(OldestConversionTest, DrawingsFrom260OnConvertLoadAndRoundTrip)
{
  struct tCase {
    const char* what;
    std::function<cShortRecordWriter(int)> file;
    int minor; // of 2.xx; 40 with the 3.40 layouts
    bool as340;
    const char* name;
    QStringList expected;   // fragments of the converted text
    QStringList reportLines; // fragments of the report
  };
  const QStringList boardContent = {
      "<element name=\"R1\" library=\"RES\" package=\"R0805\" value=\"10k\"",
      "<element name=\"TP1\" library=\"RES\" package=\"TP\"",
      "<smd name=\"1\"",
      "<pad name=\"TP\"",
      "<signal name=\"GND\"",
      "<contactref element=\"R1\" pad=\"1\"/>",
      "<contactref element=\"TP1\" pad=\"TP\"/>",
      "<contactref element=\"R1\" pad=\"2\"/>",
      "shape=\"octagon\"",
      ">Kelvo test board</text>",
      "<hole ",
      "<circle ",
      "<rectangle ",
      "curve=\"",
  };
  const QStringList boardReport = {"Skipped pad outside of package at (50 50)!",
                                   "X/YLongOct via at (800 500) changed to Octagon!"};
  const QStringList schematicContent = {
      "<part name=\"R1\" library=\"RES\" deviceset=\"R\" device=\"\" technology=\"\" value=\"10k\"/>",
      // Its value is its device's name, which goes without saying.
      "<part name=\"R2\" library=\"RES\" deviceset=\"R\" device=\"\" technology=\"\"/>",
      "<instance part=\"R1\" gate=\"G$1\"",
      "<bus name=\"D[0..3]\">",
      "<net name=\"N$1\"",
      "<pinref part=\"R1\" gate=\"G$1\" pin=\"2\"/>",
      "<pinref part=\"R2\" gate=\"G$1\" pin=\"1\"/>",
      ">Kelvo test sheet</text>",
  };
  const QStringList libraryContent = {
      "<package name=\"R0805\">",
      "<package name=\"TP\">",
      "<symbol name=\"R\">",
      "<pin name=\"1\"",
      "<deviceset name=\"R\" prefix=\"R\"",
      "<gate name=\"G$1\" symbol=\"R\"",
      "<device name=\"\" package=\"R0805\">",
      "<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>",
      "<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>",
  };
  const tCase cases[] = {
      {"board of 2.60", shortfixtures::BoardFile, 60, false, "old.brd", boardContent, boardReport},
      {"board of 2.89", shortfixtures::BoardFile, 89, false, "old.brd", boardContent, boardReport},
      {"board of 3.40", shortfixtures::BoardFile, 75, true, "old.brd", boardContent, {}},
      {"schematic of 2.60", shortfixtures::SchematicFile, 60, false, "old.sch", schematicContent, {}},
      {"schematic of 2.89", shortfixtures::SchematicFile, 89, false, "old.sch", schematicContent, {}},
      {"schematic of 3.40", shortfixtures::SchematicFile, 75, true, "old.sch", schematicContent, {}},
      {"library of 2.60", shortfixtures::LibraryFile, 60, false, "old.lbr", libraryContent, {}},
      {"library of 2.89", shortfixtures::LibraryFile, 89, false, "old.lbr", libraryContent, {}},
      {"library of 3.40", shortfixtures::LibraryFile, 75, true, "old.lbr", libraryContent, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    const cShortRecordWriter writer = c.file(c.minor);
    const QString name = QString::fromLatin1(c.name);
    const QByteArray bytes = c.as340 ? As340(writer, PathOf(QStringLiteral("short-") + name)) : writer.Bytes();
    ASSERT_FALSE(bytes.isEmpty());
    const QString text = ConvertBytes(bytes, name);
    ASSERT_FALSE(text.isNull()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(CheckDesign(text, QStringLiteral("new") + name.mid(3)).toStdString(), "");
    for (const QString& fragment : c.expected)
      EXPECT_TRUE(text.contains(fragment)) << fragment.toStdString() << "\n" << text.toStdString();
    // Every file older than 2.90 is read as the 2.90 records made of it, but the report
    // names the file's own version.
    const QString version = c.as340 ? QStringLiteral("3.40") : QStringLiteral("2.%1").arg(c.minor);
    if (!c.reportLines.isEmpty())
      EXPECT_TRUE(report.startsWith(QStringLiteral("Update from version ") + version)) << report.toStdString();
    for (const QString& line : c.reportLines)
      EXPECT_TRUE(report.contains(line)) << line.toStdString() << "\n" << report.toStdString();
    // A via of the long shapes is reported only where the 12-byte conversion met it.
    EXPECT_EQ(report.contains(QLatin1String("X/YLongOct")), !c.as340 && name.endsWith(".brd"));
  }
}

TEST_F(OldestConversionTest, ALibraryOf260ListsItsContentsSilently)
{
  const QString path = PathOf(QStringLiteral("res.lbr"));
  ASSERT_TRUE(shortfixtures::LibraryFile(60).Write(path));
  cLbrToc toc;
  cLbrTocLibrary library(&toc, cLibraryUniqueIdentifier(path), false);
  ASSERT_TRUE(ReadLegacyLibraryContents(path, library));
  QStringList packages;
  for (const tTocPackage* package : library.packages)
    packages << package->name + (package->hasSmds ? "+smds" : "") + (package->hasPads ? "+pads" : "");
  // The table keeps its packages by name in a hash, whose order changes from run to run.
  packages.sort();
  EXPECT_EQ(packages, (QStringList{"R0805+smds", "TP+pads"}));
  ASSERT_EQ(library.deviceSets.size(), 1);
  EXPECT_EQ(library.deviceSets.front()->name, QStringLiteral("R"));
  // The library manager's reading shows nothing, not even the conversion's report.
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(OldestConversionTest, ABoardOf260ConvertsThroughTheCommandLine)
{
  const QString path = PathOf(QStringLiteral("old.brd"));
  ASSERT_TRUE(shortfixtures::BoardFile(60).Write(path));
  const cProcessResult run = WriteConvertedOnCommandLine(path);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QString output = QString::fromLocal8Bit(run.standardOutput + run.standardError);
  // The report names the file's own version, though its records were read as those of
  // 2.90, and what the 12-byte conversion changed.
  EXPECT_TRUE(output.contains(QLatin1String("Update from version 2.60"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QLatin1String("2.90"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QLatin1String("X/YLongOct via at (800 500) changed to Octagon!"))) << output.toStdString();
  const QString written = PathOf(QStringLiteral("conv.brd"));
  ASSERT_TRUE(QFileInfo::exists(written)) << output.toStdString();
  QFile file(written);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_EQ(CheckDesign(text, QStringLiteral("conv.brd")).toStdString(), "");
  EXPECT_TRUE(text.contains(QLatin1String("<element name=\"R1\""))) << text.toStdString();
}

} // namespace
} // namespace oldestconversiontests
} // namespace Update60Functions
