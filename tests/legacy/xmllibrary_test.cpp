/*
 * Builds old binary libraries record by record, converts them to XML and compares the text, the
 * update report and the messages with fixed expectations. Most tests start from AcceptanceLibrary,
 * change a fresh copy of the spec, let LibraryFile turn it into records and convert that through
 * the fixture; Read then passes the XML to the program's own reader, which must accept it without
 * a warning. Conversion also works through state outside the fixture, namely the replaced names,
 * the supply layers, the autorouter passes and the active report, and some tests check it after
 * the call. Two tests take another path: one runs the whole program on an old file, the other
 * writes only the library of a board.
 */
#include "legacy/autorouterpasses.h"
#include "legacy/legacyconv.h"
#include "legacy/legacyreader.h"
#include "legacy/legacyobjects.h"
#include "legacy/updatereport.h"
#include "legacy/xmldrawing.h"
#include "legacy/xmllibrary.h"
#include "legacy/xmlvalues.h"
#include "legacyblocks.h"
#include "legacyfixtures.h"
#include "libraryfixtures.h"

#include "conversioncheck.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>

namespace Update60Functions {
namespace {

using namespace libraryfixtures;

// Coordinates are raw units of which 10000 make a millimetre, so an x1 of -50800 is expected as
// -5.08 in the XML. Inside a polygon the same record type serves as an edge.
void Wire(cLegacyFileWriter& w, int layer, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
  const tWireRec wire(w.Record(w.Add(WireType)));
  wire.SetLayer(unsigned(layer));
  wire.SetRawX1(x1);
  wire.SetRawY1(y1);
  wire.SetRawX2(x2);
  wire.SetRawY2(y2);
  wire.SetWidth(2540);
}

// The position is left unset, and the tests expect such a text at x 0, y 0. The index is kept
// because SetName needs it as well as the record.
void Text(cLegacyFileWriter& w, int layer, const QByteArray& text)
{
  const std::size_t index = w.Add(TextType);
  const tTextRec t(w.Record(index));
  t.SetLayer(unsigned(layer));
  // The size is stored halved and the ratio sits above it from bit 18: 8890 stands for 17780 raw
  // units and comes out as size 1.778, the 8 as ratio 8.
  t.SetSizeField(8890u | (8u << 18));
  w.SetName(index, tTextRec::TextField(), text);
}

// Two packages (pads, smds, a polygon, texts), three symbols and a device set of two
// gates and two devices with technologies.
tLibrarySpec AcceptanceLibrary()
{
  // The order in which packages, symbols, gates and pins are added matters, because devices, gates
  // and connects refer to them by position counted from one. Inserting an entry in the middle
  // shifts those references and the expected texts of several tests.
  tLibrarySpec spec;
  spec.name = "amps";
  // The doubled backslash puts the two characters backslash and n into the old file; the converter
  // is expected to turn them into a real line break.
  spec.description = "Operational amplifiers\\nand their packages";
  spec.packages.push_back({"DIL8", "Dual in line", [](cLegacyFileWriter& w) {
                             Wire(w, 21, -50800, -30000, 50800, -30000);
                             AddPad(w, "1", -38100, -38100);
                             AddPad(w, "2", -12700, -38100);
                             Text(w, 25, ">NAME");
                             // The polygon record comes first and its edges follow as plain wires,
                             // so its index has to be kept until they have all been added.
                             const std::size_t polygon = w.Add(PolygonType);
                             tPolygonRec(w.Record(polygon)).SetWidth(2540);
                             tPolygonRec(w.Record(polygon)).SetLayer(1);
                             Wire(w, 1, 0, 0, 20000, 0);
                             Wire(w, 1, 20000, 0, 20000, 20000);
                             Wire(w, 1, 20000, 20000, 0, 0);
                             // This call follows the last edge. The three wires are expected as
                             // the vertices (0,0), (2,0) and (2,2), the start of each edge, and
                             // not as wires of the package.
                             w.CountRun(polygon);
                           }});
  // The empty description is expected to yield no description element: the first smd follows the
  // package tag directly.
  spec.packages.push_back({"SO8", "", [](cLegacyFileWriter& w) {
                             const std::size_t first = w.Mark();
                             AddSmd(w, "1", -19050, -27000);
                             AddSmd(w, "2", -6350, -27000);
                             // The loop visits the records added since the mark, which are the two
                             // smds. It has to run before the text is added, or the text record
                             // would be written to as if it were an smd.
                             for (std::size_t i = first; i < w.Mark(); ++i) {
                               tSmdRec(w.Record(i)).SetDx(6000);
                               tSmdRec(w.Record(i)).SetDy(15000);
                               tSmdRec(w.Record(i)).SetLayer(1);
                             }
                             Text(w, 27, ">VALUE");
                           }});
  // Only pins count when a connect names a pin by number. The wire in front does not shift them,
  // so +IN is 1, -IN is 2 and OUT is 3.
  spec.symbols.push_back({"OPAMP", "", [](cLegacyFileWriter& w) {
                            Wire(w, 94, -50800, 50800, -50800, -50800);
                            AddPin(w, "+IN", -76200, 25400);
                            AddPin(w, "-IN", -76200, -25400);
                            AddPin(w, "OUT", 76200, 0);
                            Text(w, 95, ">NAME");
                          }});
  spec.symbols.push_back({"PWR", "", [](cLegacyFileWriter& w) {
                            AddPin(w, "V+", 0, 50800);
                            AddPin(w, "V-", 0, -50800);
                          }});
  // No gate uses this symbol; it is here to have a frame converted. Its far corner of 2000000 by
  // 1000000 raw units becomes 200 by 100.
  spec.symbols.push_back({"FRAME", "", [](cLegacyFileWriter& w) {
                            const tFrameRec frame(w.Record(w.Add(FrameType)));
                            frame.SetLayer(94);
                            frame.SetX2(2000000);
                            frame.SetY2(1000000);
                            frame.SetColumns(4);
                            frame.SetRows(3);
                            frame.SetBorders(0x0F);
                          }});
  tDeviceSetSpec set;
  set.name = "LM358*";
  set.prefix = "IC";
  set.description = "Dual amplifier";
  set.userValue = true;
  // With this format the low four bits of a connect entry number the pin and the bits above them
  // the gate, both counted from one. The position of the entry is the pad: 0x13 as the first entry
  // joins pad 1 to gate A, pin 3, which is OUT.
  set.format = 0x84;
  // After the name come the symbol counted from one, the add level and the position. Gate P thus
  // takes symbol 2, PWR, with level 3, written as request, at x 254000, written as 25.4.
  set.gates = {{"A", 1, 2, 0, 0, 0}, {"P", 2, 3, 254000, 0, 0}};
  // Attributes MF and TOL; technologies '' and L, each with a constant and a variable value.
  set.devices.push_back({"N", 1, QByteArray("\x01MF\x01TOL\x04\x03TI\x02" "5%\x04L\x03NS\x02" "1%"), {0x13, 0x21}, 0});
  // These technologies have no attributes: 0xC1 and 0xC2 are the letters A and B with the top bit
  // set, and each comes out as an empty technology element. The entries 0x11 and 0x22 join pad 1
  // to +IN of gate A and pad 2 to V- of gate P.
  set.devices.push_back({"D", 2, QByteArray("\xC1\xC2"), {0x11, 0x22}, 0});
  spec.deviceSets.push_back(set);
  return spec;
}

// Adds library helpers to the general conversion fixture. The members messages, report and dir
// used in the tests are not declared here but inherited, and report holds the update report of the
// conversion, not the warnings of the XML reader.
class XmlLibraryTest : public cConversionTest {
protected:
  // This overload hides the inherited one, so the base class has to be named in the call.
  QString PathOf(const char* name) const { return cConversionTest::PathOf(QLatin1String(name)); }

  // The converted text, or the null text when the converter refused.
  QString Convert(const tLibrarySpec& spec, const char* name = "old.lbr")
  {
    return ConvertFile(LibraryFile(spec), name);
  }

  // For tests that prepare the frame, layers or grid of the file themselves before adding the
  // library. The base class is named because Convert of this class takes a spec and hides the
  // inherited one.
  QString ConvertFile(const cLegacyFileWriter& writer, const char* name = "old.lbr")
  {
    return cConversionTest::Convert(writer, QLatin1String(name));
  }

  // The library between its tags, from the converted text.
  static QString LibraryPart(const QString& text)
  {
    const int start = text.indexOf(QLatin1String("<library"));
    const int end = text.indexOf(QLatin1String("</library>"));
    // The 11 covers the ten characters of the closing tag and the line break after it. If either
    // tag is missing the result is a null string, so a later search for an expected part fails
    // instead of matching text outside the library.
    return start < 0 || end < 0 ? QString() : text.mid(start, end - start + 11);
  }

  // The caller owns the drawing, and the pointer is null when the reader gives none back. Warnings
  // go to readerReport, so a test has to check both the pointer and that text.
  std::unique_ptr<oDrawing> Read(const QString& text, QString& readerReport)
  {
    cXmlReadContext reader(text);
    return std::unique_ptr<oDrawing>(ReadXmlRoot(reader, QString(), PathOf("new.lbr"), cFileLocation(), &readerReport));
  }
};

// Checks the sample in stages: the frame of the XML text, validity by lint, loading by the reader,
// a stable second writing, and last the library's content in order.
TEST_F(XmlLibraryTest, ALibraryConvertsIntoAReadableXmlLibrary)
{
  const QString text = Convert(AcceptanceLibrary());
  ASSERT_FALSE(text.isNull()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_TRUE(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM "
                                            "\"kelvo.dtd\">\n<kelvo version=\"6.49\">\n<drawing>\n<settings>\n")));
  EXPECT_TRUE(text.endsWith(QLatin1String("</library>\n</drawing>\n</kelvo>\n")));

  const QString file = PathOf("converted.lbr");
  {
    // The inner block destroys the file object before the lint runs, which closes the file and
    // flushes its buffer. Without it the lint could see an incomplete file.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
  }
  EXPECT_EQ(XmlLintErrors(file), QString());

  QString readerReport;
  std::unique_ptr<oDrawing> drawing = Read(text, readerReport);
  ASSERT_TRUE(drawing) << readerReport.toStdString();
  EXPECT_EQ(readerReport.toStdString(), "");
  // The drawing is written, read back and written again, and the two written texts must be equal.
  // The converter's own text is not part of that comparison, so the two writers need not format
  // alike.
  const QString written = drawing->WriteString();
  QString secondReport;
  std::unique_ptr<oDrawing> again = Read(written, secondReport);
  ASSERT_TRUE(again) << secondReport.toStdString();
  EXPECT_EQ(secondReport.toStdString(), "");
  EXPECT_EQ(again->WriteString().toStdString(), written.toStdString());

  // What the library holds, element by element, in the order written.
  const char* const expected[] = {
    "<library name=\"amps\">\n<description>Operational amplifiers\nand their packages</description>\n<packages>\n",
    "<package name=\"DIL8\">\n<description>Dual in line</description>\n<wire x1=\"-5.08\" y1=\"-3\" x2=\"5.08\"",
    "<pad name=\"1\" x=\"-3.81\" y=\"-3.81\"",
    "<pad name=\"2\" x=\"-1.27\" y=\"-3.81\"",
    "<text x=\"0\" y=\"0\" size=\"1.778\" layer=\"25\" font=\"vector\" ratio=\"8\" rot=\"R0\">&gt;NAME</text>\n",
    "<polygon width=\"0.254\" layer=\"1\"",
    "<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"2\" y=\"0\"/>\n<vertex x=\"2\" y=\"2\"/>\n</polygon>\n</package>\n",
    "<package name=\"SO8\">\n<smd name=\"1\" x=\"-1.905\" y=\"-2.7\" dx=\"0.6\" dy=\"1.5\" layer=\"1\"",
    "<smd name=\"2\"",
    "</packages>\n<symbols>\n<symbol name=\"OPAMP\">\n<wire",
    "<pin name=\"+IN\" x=\"-7.62\" y=\"2.54\"",
    "<pin name=\"-IN\"",
    "<pin name=\"OUT\"",
    "<symbol name=\"PWR\">\n<pin name=\"V+\"",
    "<symbol name=\"FRAME\">\n<frame x1=\"0\" y1=\"0\" x2=\"200\" y2=\"100\" columns=\"4\" rows=\"3\" layer=\"94\"",
    "</symbols>\n<devicesets>\n<deviceset name=\"LM358*\" prefix=\"IC\" uservalue=\"yes\">\n<description>Dual "
    "amplifier</description>\n<gates>\n",
    "<gate name=\"A\" symbol=\"OPAMP\" x=\"0\" y=\"0\" addlevel=\"next\" swaplevel=\"0\"/>\n",
    "<gate name=\"P\" symbol=\"PWR\" x=\"25.4\" y=\"0\" addlevel=\"request\" swaplevel=\"0\"/>\n</gates>\n<devices>\n",
    "<device name=\"N\" package=\"DIL8\">\n<connects>\n<connect gate=\"A\" pin=\"OUT\" pad=\"1\"/>\n"
    "<connect gate=\"P\" pin=\"V+\" pad=\"2\"/>\n</connects>\n<technologies>\n<technology name=\"\">\n"
    "<attribute name=\"MF\" value=\"TI\" constant=\"yes\"/>\n<attribute name=\"TOL\" value=\"5%\" constant=\"no\"/>\n"
    "</technology>\n<technology name=\"L\">\n<attribute name=\"MF\" value=\"NS\" constant=\"yes\"/>\n"
    "<attribute name=\"TOL\" value=\"1%\" constant=\"no\"/>\n</technology>\n</technologies>\n</device>\n",
    "<device name=\"D\" package=\"SO8\">\n<connects>\n<connect gate=\"A\" pin=\"+IN\" pad=\"1\"/>\n"
    "<connect gate=\"P\" pin=\"V-\" pad=\"2\"/>\n</connects>\n<technologies>\n<technology name=\"A\"/>\n"
    "<technology name=\"B\"/>\n</technologies>\n</device>\n</devices>\n</deviceset>\n</devicesets>\n</library>",
  };
  const QString library = LibraryPart(text);
  int at = 0;
  for (const char* part : expected) {
    // Each search starts where the previous part was found, so the parts must appear in the listed
    // order, though other text may lie between them.
    const int found = library.indexOf(QString::fromUtf8(part), at);
    EXPECT_GE(found, 0) << part << "\nafter: " << library.mid(at, 300).toStdString();
    // A missing part leaves the position as it was, so one failure does not make all later parts
    // fail too.
    if (found >= 0)
      at = found;
  }
  // Nothing was changed on the way: no report.
  EXPECT_TRUE(report.isNull()) << report.toStdString();
}

// Every case makes one kind of change to the sample and names a text that must then appear and,
// where given, one that must not. References that lead nowhere are dropped while the rest stays:
// 0x14 asks for pin 4 of a symbol with three pins and 0x31 for gate 3 of two, yet the second
// entry, 0x21, still joins pad 2 to V+.
TEST_F(XmlLibraryTest, WhatTheLibraryWritersLeaveOutOrRepair)
{
  // A null absent text means that the case has nothing to rule out.
  const struct {
    const char* kind;
    std::function<void(tLibrarySpec&)> change;
    const char* present;
    const char* absent;
  } cases[] = {
    {"no symbol list", [](tLibrarySpec& s) { s.symbolList = false; s.deviceList = false; }, "</packages>\n</library>",
     "<symbols"},
    {"an empty symbol list", [](tLibrarySpec& s) { s.symbols.clear(); s.deviceSets.clear(); },
     "</packages>\n<symbols>\n</symbols>\n<devicesets>\n</devicesets>\n</library>", nullptr},
    {"an unnamed gate", [](tLibrarySpec& s) { s.deviceSets[0].gates[0].name.clear(); },
     "<gate name=\"G$$1\" symbol=\"OPAMP\"", "gate=\"A\""},
    {"the unnamed gate in connects", [](tLibrarySpec& s) { s.deviceSets[0].gates[0].name.clear(); },
     "<connect gate=\"G$$1\" pin=\"OUT\" pad=\"1\"/>", nullptr},
    {"a device named ''", [](tLibrarySpec& s) { s.deviceSets[0].devices[1].name = "''"; },
     "<device name=\"\" package=\"SO8\">", nullptr},
    {"only the technology '' and no attributes", [](tLibrarySpec& s) { s.deviceSets[0].devices[1].technologies = "\x80"; },
     "</connects>\n</device>\n</devices>", nullptr},
    {"an empty technology field", [](tLibrarySpec& s) { s.deviceSets[0].devices[1].technologies.clear(); },
     "</connects>\n</device>\n</devices>", nullptr},
    {"the technology '' with attributes",
     [](tLibrarySpec& s) { s.deviceSets[0].devices[0].technologies = QByteArray("\x01MF\x04\x03TI"); },
     "<technologies>\n<technology name=\"\">\n<attribute name=\"MF\" value=\"TI\" constant=\"yes\"/>\n</technology>\n"
     "</technologies>",
     nullptr},
    {"an empty connect table", [](tLibrarySpec& s) { s.deviceSets[0].devices[0].entries.clear(); },
     "<device name=\"N\" package=\"DIL8\">\n<connects>\n</connects>\n", nullptr},
    {"a device without package", [](tLibrarySpec& s) { s.deviceSets[0].devices[1].package = 9; },
     "<device name=\"D\">\n<technologies>", nullptr},
    {"a gate whose symbol is gone", [](tLibrarySpec& s) { s.deviceSets[0].gates[1].symbol = 7; },
     "<connect gate=\"A\" pin=\"OUT\" pad=\"1\"/>\n</connects>", "<gate name=\"P\""},
    {"a connect to a pin the symbol lacks", [](tLibrarySpec& s) { s.deviceSets[0].devices[0].entries = {0x14, 0x21}; },
     "<connects>\n<connect gate=\"P\" pin=\"V+\" pad=\"2\"/>\n</connects>", "pin=\"OUT\""},
    {"a connect to a gate the set lacks", [](tLibrarySpec& s) { s.deviceSets[0].devices[0].entries = {0x31, 0x21}; },
     "<connects>\n<connect gate=\"P\" pin=\"V+\" pad=\"2\"/>\n</connects>", nullptr},
    {"a prefix with a blank", [](tLibrarySpec& s) { s.deviceSets[0].prefix = "IC 1"; }, "prefix=\"IC_1\"", nullptr},
    {"a package name with a blank", [](tLibrarySpec& s) { s.packages[1].name = "SO 8"; },
     "<device name=\"D\" package=\"SO_8\">", "\"SO 8\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The sample is built anew for each case, so changes do not add up from one case to the next.
    tLibrarySpec spec = AcceptanceLibrary();
    c.change(spec);
    const QString text = Convert(spec);
    // A refused conversion ends the whole test here, while a text that does not match only marks
    // its case as failed and lets the others run.
    ASSERT_FALSE(text.isNull());
    const QString library = LibraryPart(text);
    EXPECT_TRUE(library.contains(QString::fromUtf8(c.present))) << library.toStdString();
    if (c.absent) {
      EXPECT_FALSE(library.contains(QString::fromUtf8(c.absent))) << library.toStdString();
    }
    // What the library holds still reads without a warning.
    QString readerReport;
    // Even with parts left out or names repaired, the result must load without a warning, so
    // nothing may be left in it that refers to a dropped gate or package.
    EXPECT_TRUE(Read(text, readerReport));
    EXPECT_EQ(readerReport.toStdString(), "");
  }
}

// Three names need repair: an empty gate name, a control character in a package name and a blank
// in a prefix. The whole report is compared, so its wording, line breaks and order count.
TEST_F(XmlLibraryTest, RepairedNamesAreReportedAfterTheLibrary)
{
  tLibrarySpec spec = AcceptanceLibrary();
  spec.deviceSets[0].prefix = "IC 1";
  spec.deviceSets[0].gates[0].name.clear();
  // The literal is split because a hex escape takes in every hex digit that follows: written in
  // one piece, the 8 would become part of the character code.
  spec.packages[0].name = QByteArray("DIL\x01" "8");
  const QString text = Convert(spec);
  ASSERT_FALSE(text.isNull());
  EXPECT_TRUE(LibraryPart(text).contains(QLatin1String("<package name=\"DIL_8\">")));
  // The lines are expected in ascending order of the old names, not in the order of the XML, where
  // the package comes before the gate. The empty old name of the gate is shown as a pair of quotes
  // with nothing between.
  EXPECT_EQ(report, QStringLiteral("Update from version 5.50\n\nReplaced invalid characters by '_' in the following "
                                   "names:\n '%1'   ->   'G$$1'\n 'DIL\x01" "8'   ->   'DIL_8'\n 'IC 1'   ->   'IC_1'\n\n")
                      .arg(QString()));
  // The list of replaced names lives outside the fixture. It must be empty after the conversion,
  // or the names of one file could turn up in the report of the next.
  EXPECT_TRUE(ReplacedNames().empty());
  QString readerReport;
  EXPECT_TRUE(Read(text, readerReport));
  EXPECT_EQ(readerReport.toStdString(), "");
}

// Follows supply layers through all their effects: the new names in the layer list, the notice in
// the report, the table of supply layers and the settings of the autorouter passes.
TEST_F(XmlLibraryTest, SupplyLayersAreRenamedAndReported)
{
  cLegacyFileWriter writer;
  // The layer records follow the list in order from index 4, so 5 is layer 2, 6 is layer 15, 7 is
  // layer 16 and 8 is layer 20. Changing the list moves the indexes used below.
  writer.AddFrame({1, 2, 15, 16, 20, 21});
  DressFrame(writer);
  // Layers 2 and 15 are supply layers, 16 is not one whatever its name; the drawing
  // already has a layer gnd$, so $GND needs a second mark.
  writer.SetName(5, tLayerRec::NameField(), "$GND");
  writer.SetName(6, tLayerRec::NameField(), "$VCC");
  writer.SetName(7, tLayerRec::NameField(), "$BOT");
  // The clash is found without regard to case: $GND would become GND$, which gnd$ already takes,
  // so it ends as GND$$, while $VCC simply becomes VCC$.
  writer.SetName(8, tLayerRec::NameField(), "gnd$");
  // With these flags layer 2 is expected as neither visible nor active, unlike layer 1. Its colour
  // and fill must survive the renaming.
  tLayerRec(writer.Record(5)).SetLayerFlags(0x04);
  tLayerRec(writer.Record(5)).SetColor(5);
  tLayerRec(writer.Record(5)).SetFill(9);
  tDrawingRec(writer.Header()).SetAlwaysVectorFont(true);
  AddLibrary(writer, AcceptanceLibrary());
  // Two autorouter passes that route on the supply layers and on the bottom layer.
  for (const int type : {int(RoutePassType), int(RoutePassType) + 1}) {
    tAutorouterPass pass;
    pass.active = 1;
    pass.type = type;
    pass.routingGrid = 127000;
    pass.versionMarker = AutorouterPassMarker;
    // The arrays are indexed by layer number less one. Layer 16 gets the same values as the two
    // supply layers, so the checks below can tell a change limited to supply layers from one made
    // everywhere.
    for (int layer : {2, 15, 16}) {
      pass.prefDir[layer - 1] = 2;
      pass.cfBase[layer - 1] = 5;
    }
    writer.AddBlock(AutorouterBlockTag, legacyblocks::AutorouterBlock(pass));
  }
  const QString text = ConvertFile(writer);
  ASSERT_FALSE(text.isNull());
  EXPECT_TRUE(text.contains(QLatin1String("<setting alwaysvectorfont=\"yes\"/>")));
  EXPECT_TRUE(text.contains(QLatin1String("<layer number=\"1\" name=\"Top\" color=\"0\" fill=\"0\" visible=\"yes\" "
                                          "active=\"yes\"/>\n<layer number=\"2\" name=\"GND$$\" color=\"5\" fill=\"9\" "
                                          "visible=\"no\" active=\"no\"/>\n<layer number=\"15\" name=\"VCC$\"")));
  EXPECT_TRUE(text.contains(QLatin1String("<layer number=\"16\" name=\"$BOT\"")));
  // The report names the layers without their dollar sign, and the change from $GND to GND$$ is
  // not listed among replaced names.
  EXPECT_EQ(report.toStdString(), QStringLiteral("Update from version 5.50\n\nThis drawing contains supply layer(s)\nGND, VCC\nfor which "
                                   "signal polygons have been generated during the update to this version of Kelvo.\n"
                                   "PLEASE RUN RATSNEST TO VERIFY THAT ALL PADS ARE STILL CONNECTED TO THEIR SIGNALS!\n\n"
                                   "Objects in supply layer(s) have been found.\nPlease check if still needed or if "
                                   "inversion (e.g. to cutout polygons) is necessary.\n").toStdString());
  // The table is keyed by the bare signal name, neither the old $GND nor the new GND$$, and gives
  // the layer number.
  EXPECT_EQ(SupplyLayers().at(QStringLiteral("GND")), 2);
  EXPECT_EQ(SupplyLayers().at(QStringLiteral("VCC")), 15);
  // The autorouter keeps away from the supply layers in every pass, not elsewhere.
  int passes = 0;
  // The converted passes are reached through a linked list outside the fixture. On supply layers
  // the 2 and 5 set above must have become 0 and 99.
  for (const tAutorouterPass* pass = PassList(); pass; pass = pass->next, ++passes) {
    for (int layer : {2, 15}) {
      EXPECT_EQ(pass->prefDir[layer - 1], 0) << layer;
      EXPECT_EQ(pass->cfBase[layer - 1], 99) << layer;
    }
    // Index 15 is layer 16, whose values must be unchanged.
    EXPECT_EQ(pass->prefDir[15], 2);
    EXPECT_EQ(pass->cfBase[15], 5);
  }
  // Without this count an empty list would skip the loop and its checks unnoticed.
  EXPECT_EQ(passes, 2);
}

TEST_F(XmlLibraryTest, TheGridAsStored)
{
  cLegacyFileWriter writer;
  writer.AddFrame({1, 21});
  DressFrame(writer);
  // Record 3 is the grid in a file begun with AddFrame, ahead of the layer records.
  const tGridRec grid(writer.Record(3));
  grid.SetDisplay(0x03);
  // The expected text has four different units, mic, mm, mil and inch, so a mix-up between the
  // main and alternate grid or between distance and display unit would show.
  grid.SetUnits(0xE4);
  grid.SetMultiple(2);
  grid.SetDistance(0.05);
  grid.SetAltDistance(0.025);
  AddLibrary(writer, AcceptanceLibrary());
  const QString text = ConvertFile(writer);
  // Distances are expected with six decimals, and the layers tag at the end fixes the place of the
  // grid directly before the layer list.
  EXPECT_TRUE(text.contains(QLatin1String("<grid distance=\"0.050000\" unitdist=\"mic\" unit=\"mm\" style=\"dots\" "
                                          "multiple=\"2\" display=\"yes\" altdistance=\"0.025000\" altunitdist=\"mil\" "
                                          "altunit=\"inch\"/>\n<layers>\n")))
      << text.left(600).toStdString();
}

// One bad value must refuse the whole file and leave no trace in the caller's variables or in
// shared state. The converter is called directly here, since the test needs its own stream and
// report.
TEST_F(XmlLibraryTest, AValueOutsideItsTableRefusesTheFile)
{
  tLibrarySpec spec = AcceptanceLibrary();
  spec.symbols[1].fill = [](cLegacyFileWriter& w) {
    AddPin(w, "V+");
    // The mark less one is the record just added, so the shape has to be set before the next pin
    // is added.
    tPinRec(w.Record(w.Mark() - 1)).SetShape(0x0B);
    AddPin(w, "V-");
  };
  const QString path = PathOf("bad.lbr");
  ASSERT_TRUE(LibraryFile(spec).Write(path));
  // Text and report are filled beforehand to show that a refusal leaves both alone, which empty
  // strings could not tell from being cleared.
  QString text = QStringLiteral("kept");
  QTextStream stream(&text);
  QString updateReport = QStringLiteral("untouched");
  EXPECT_FALSE(ConvertLegacyDrawing(stream, path, updateReport, false));
  // The stream buffers its output; without the flush, text written before the refusal could go
  // unnoticed in the comparison.
  stream.flush();
  EXPECT_EQ(text, QLatin1String("kept"));
  EXPECT_EQ(updateReport, QLatin1String("untouched"));
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Inconsistent data in file %1!").arg(path)});
  // A refusal takes a different way out of the conversion than success, so the clearing of the
  // shared state is checked here as well.
  EXPECT_TRUE(ReplacedNames().empty());
  EXPECT_EQ(ActiveUpdateReport(), nullptr);
}

// Runs the program itself on an old file, so that loading, converting, showing the report and
// saving are tested together.
TEST_F(XmlLibraryTest, TheLoaderShowsTheReportOfAConvertedLibrary)
{
  tLibrarySpec spec = AcceptanceLibrary();
  spec.deviceSets[0].prefix = "IC 1";
  const QString path = PathOf("old.lbr");
  ASSERT_TRUE(LibraryFile(spec).Write(path));
  cProcessOptions options;
  // The home directory lies in the temporary directory, so the run neither reads nor changes the
  // settings of the user.
  options.home = dir.filePath(QStringLiteral("home"));
  QDir().mkpath(options.home);
  // The WRITE command gives a relative name, so this directory decides where new.lbr ends up.
  options.workingDirectory = dir.path();
  // The run ends with its QUIT, not when its windows are shown.
  options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("WRITE @new.lbr; QUIT"), path}, options);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  // Both output streams are joined, so the checks do not depend on which of them the report is
  // printed to.
  const QString output = QString::fromLocal8Bit(run.standardOutput + run.standardError);
  EXPECT_TRUE(output.contains(QLatin1String("KELVO update report"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("File: %1").arg(path))) << output.toStdString();
  EXPECT_TRUE(output.contains(QLatin1String("Update from version 5.50"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QLatin1String(" 'IC 1'   ->   'IC_1'"))) << output.toStdString();

  // This file comes from the program's normal writer, not from the converter. The repaired prefix
  // in it shows that the converted library was really loaded and then saved.
  const QString written = PathOf("new.lbr");
  ASSERT_TRUE(QFileInfo::exists(written)) << output.toStdString();
  EXPECT_EQ(XmlLintErrors(written), QString());
  QFile file(written);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString xml = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(xml.contains(QLatin1String("<deviceset name=\"LM358*\" prefix=\"IC_1\"")));
  QString readerReport;
  EXPECT_TRUE(Read(xml, readerReport));
  EXPECT_EQ(readerReport.toStdString(), "");
}

// Reads a board into its objects and writes its first library straight to a stream, without a full
// conversion. The whole text is compared, so a symbols or devicesets element would fail the test.
TEST_F(XmlLibraryTest, ABoardsLibraryHoldsOnlyItsPackages)
{
  const QString path = PathOf("board.brd");
  ASSERT_TRUE(legacyfixtures::BoardFile().Write(path));
  DrawingObject drawing;
  ASSERT_TRUE(ReadLegacyFile(drawing, path, false));
  BoardObject* board = drawing.GetBoard();
  ASSERT_NE(board, nullptr);
  MacroLibraryObject packages;
  ASSERT_TRUE(board->FirstLibrary(packages));
  QString text;
  QTextStream stream(&text);
  WritePackageLibrary(stream, packages);
  stream.flush();
  // Attributes are written even when their value is zero, including layer 0, so none of them may
  // be dropped as a default.
  EXPECT_EQ(text.toStdString(),
            "<library name=\"demo\">\n<packages>\n<package name=\"R0805\">\n"
            "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"0\" dy=\"0\" layer=\"0\" roundness=\"0\" rot=\"R0\" stop=\"yes\" "
            "thermals=\"yes\" cream=\"yes\"/>\n"
            "<smd name=\"2\" x=\"0\" y=\"0\" dx=\"0\" dy=\"0\" layer=\"0\" roundness=\"0\" rot=\"R0\" stop=\"yes\" "
            "thermals=\"yes\" cream=\"yes\"/>\n</package>\n<package name=\"TP\">\n"
            "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0\" diameter=\"0\" shape=\"square\" rot=\"R0\" stop=\"yes\" "
            "thermals=\"yes\" first=\"no\"/>\n</package>\n</packages>\n</library>\n");
}

} // namespace
} // namespace Update60Functions
