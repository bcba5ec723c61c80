/*
 * Checks the XML text written for the drawing primitives of a package, and the arithmetic that
 * places and turns them. An element test hands a fill callback to OnePackageLibrary, which builds
 * a legacy library in memory around the records it adds. Written then saves that library to a
 * temporary file, reads it back and returns the text of WritePrimitives. The out-of-range mark is
 * state shared by all of this, so it is reset before a test and between the cases that expect one.
 * The placement tests at the end need no file and call Placement and CombineRotation directly.
 */
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/xmlprimitives.h"
#include "legacy/xmlvalues.h"
#include "legacyfilewriter.h"
#include "libraryfixtures.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Update60Functions {
namespace {

using tSection = cLegacyFileWriter::tSection;
using tFill = std::function<void(cLegacyFileWriter&)>;

// A library whose only package holds what fill adds.
cLegacyFileWriter OnePackageLibrary(const tFill& fill)
{
  // Records lie in the order they are added, a container before its contents. The package is added
  // right after the list, which is why its index is packages + 1 further down.
  cLegacyFileWriter w;
  w.AddFrame({1, 16, 21});
  libraryfixtures::DressFrame(w);
  const std::size_t library = w.Add(LibraryType);
  const std::size_t packages = w.Add(MacroLibraryType);
  const std::size_t package = w.Add(MacroType);
  w.SetName(package, tMacroRec::NameField(), "P");
  fill(w);
  // Counting starts here, after fill has added its records, and goes from the inner container
  // outwards. Counted earlier, the package's run would miss what fill adds.
  w.CountRun(package);
  w.CountSection(packages, tSection::ListItems, packages + 1);
  tListRec(w.Record(packages)).SetItemCount(1);
  w.CountSection(library, tSection::LibraryPackages, packages);
  return w;
}

tPrimitive& Added(cLegacyFileWriter& w, int type)
{
  return w.Record(w.Add(type));
}

class XmlPrimitivesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Both are kept outside the fixture and would otherwise carry over from the test that ran
    // before.
    ReplacedNames().clear();
    ResetValueOutOfRange();
  }

  // The elements WritePrimitives writes for the package.
  QString Written(const cLegacyFileWriter& writer)
  {
    // Cases of one test share this path, so each call writes over the file of the case before.
    // Failures come back as a text in parentheses instead of an assertion, and then show up as a
    // mismatch under the case's trace.
    const QString path = dir.filePath(QStringLiteral("primitives.lbr"));
    DrawingObject drawing;
    if (!writer.Write(path) || !ReadLegacyFile(drawing, path, false))
      return QStringLiteral("(not read)");
    LibraryObject* library = drawing.GetLibrary();
    MacroLibraryObject packages;
    MacroObject package;
    if (!library || !library->GetPackageLibrary(packages) || !packages.FirstItem(package))
      return QStringLiteral("(no package)");
    QString text;
    QTextStream stream(&text);
    WritePrimitives(stream, package);
    stream.flush();
    return text;
  }

  // Lives as long as one test; its destructor removes the directory with the file in it.
  QTemporaryDir dir;
};

void Wire(cLegacyFileWriter& w, int layer, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int style, int kind)
{
  // Coordinates go in raw because kind decides how they are read: kind 0x81, for example, packs a
  // centre into them. Ten thousand units make 1 in the XML, so -25400 is written as -2.54, and the
  // fixed width of 1000 as 0.1.
  const tWireRec wire(Added(w, WireType));
  wire.SetLayer(unsigned(layer));
  wire.SetRawX1(x1);
  wire.SetRawY1(y1);
  wire.SetRawX2(x2);
  wire.SetRawY2(y2);
  wire.SetWidth(1000);
  wire.SetStyle(unsigned(style));
  wire.SetKind(unsigned(kind));
}

TEST_F(XmlPrimitivesTest, EveryKindOfPrimitiveAsItsElement)
{
  // Style and kind work together in the wire rows. With kind 1, style 0xF3 holds a layer range,
  // each digit one below its layer: 3 and 15 give 4-16. For arcs, 0x20 means counter-clockwise,
  // 0x10 gives flat ends, and the low digit is the line style, so 0x21 is a longdash. Both 0x78
  // rows run from (0, 0) to (1, 1) around (0, 1): 90 degrees one way, -270 the other. A wire on
  // layer 0 yields no element at all.
  const struct {
    const char* kind;
    tFill fill;
    const char* xml;
  } cases[] = {
    {"straight wire", [](cLegacyFileWriter& w) { Wire(w, 1, 0, 0, 10000, -25400, 2, 0); },
     "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"-2.54\" width=\"0.1\" layer=\"1\" style=\"shortdash\"/>\n"},
    {"wire with a layer range", [](cLegacyFileWriter& w) { Wire(w, 1, 0, 0, 10000, 0, 0xF3, 1); },
     "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"1\" style=\"continuous\" extent=\"4-16\"/>\n"},
    {"counter-clockwise quarter arc", [](cLegacyFileWriter& w) { Wire(w, 21, 0, 0, 10000, 10000, 0x21, 0x78); },
     "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" width=\"0.1\" layer=\"21\" style=\"longdash\" curve=\"90.000000\" "
     "cap=\"round\"/>\n"},
    {"clockwise arc with flat ends", [](cLegacyFileWriter& w) { Wire(w, 21, 0, 0, 10000, 10000, 0x10, 0x78); },
     "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" width=\"0.1\" layer=\"21\" style=\"continuous\" curve=\"-270.000000\" "
     "cap=\"flat\"/>\n"},
    // Packed: the centre's y (0) in the top bytes, end points in the low 24 bits.
    {"packed arc around a stored centre", [](cLegacyFileWriter& w) { Wire(w, 21, 10000, 0, 0, 10000, 0x20, 0x81); },
     "<wire x1=\"1\" y1=\"0\" x2=\"0\" y2=\"1\" width=\"0.1\" layer=\"21\" style=\"continuous\" curve=\"90.000000\" "
     "cap=\"round\"/>\n"},
    {"arc kind without a centre rule", [](cLegacyFileWriter& w) { Wire(w, 21, 10000, 0, 0, 10000, 0x20, 0x76); },
     "<wire x1=\"1\" y1=\"0\" x2=\"0\" y2=\"1\" width=\"0.1\" layer=\"21\" style=\"continuous\" curve=\"90.000000\" "
     "cap=\"round\"/>\n"},
    {"wire on layer 0", [](cLegacyFileWriter& w) { Wire(w, 0, 0, 0, 10000, 0, 0, 0); }, ""},
    {"circle",
     [](cLegacyFileWriter& w) {
       const tCircleRec c(Added(w, CircleType));
       c.SetLayer(21);
       c.SetX(10000);
       c.SetY(20000);
       c.SetRadius(5000);
       c.SetWidth(2540);
     },
     "<circle x=\"1\" y=\"2\" radius=\"0.5\" width=\"0.254\" layer=\"21\"/>\n"},
    {"pad",
     [](cLegacyFileWriter& w) {
       // A full turn is 4096 units, so 1024 becomes R90. Flags 0x05 switch stop and thermals to
       // no. The blank in the name is replaced by '_', and y, which is not set, is written as 0.
       const std::size_t index = w.Add(PadType);
       const tPadRec p(w.Record(index));
       p.SetShape(2);
       p.SetX(-12700);
       p.SetDrill(8000);
       p.SetDiameter(13000);
       p.SetRotation(1024);
       p.SetPadFlags(0x05);
       w.SetName(index, tPadRec::NameField(), "1 A");
     },
     "<pad name=\"1_A\" x=\"-1.27\" y=\"0\" drill=\"0.8\" diameter=\"1.3\" shape=\"octagon\" rot=\"R90\" stop=\"no\" "
     "thermals=\"no\" first=\"no\"/>\n"},
    {"first pad",
     [](cLegacyFileWriter& w) {
       // Flag 0x08 alone makes this the first pad and leaves stop and thermals at yes. The
       // ampersand is a valid name character: it is escaped for XML, not replaced.
       const std::size_t index = w.Add(PadType);
       const tPadRec p(w.Record(index));
       p.SetShape(4);
       p.SetPadFlags(0x08);
       w.SetName(index, tPadRec::NameField(), "A&B");
     },
     "<pad name=\"A&amp;B\" x=\"0\" y=\"0\" drill=\"0\" diameter=\"0\" shape=\"offset\" rot=\"R0\" stop=\"yes\" "
     "thermals=\"yes\" first=\"yes\"/>\n"},
    {"via",
     [](cLegacyFileWriter& w) {
       tPrimitive& r = Added(w, ViaType);
       const tViaRec v(r);
       v.SetShape(1);
       v.SetX(10000);
       v.SetY(10000);
       v.SetDrill(6000);
       v.SetDiameter(12000);
       // Each hex digit is one less than its layer: 0 and 15 give the extent 1-16.
       v.SetLayerRange(0xF0);
       // Written straight into the record's bytes; it is what turns alwaysstop to yes.
       r.bytes[17] = 0x01;
     },
     "<via x=\"1\" y=\"1\" extent=\"1-16\" drill=\"0.6\" diameter=\"1.2\" shape=\"round\" alwaysstop=\"yes\"/>\n"},
    {"smd",
     [](cLegacyFileWriter& w) {
       const std::size_t index = w.Add(SmdType);
       const tSmdRec s(w.Record(index));
       s.SetRoundness(25);
       s.SetLayer(16);
       s.SetX(5000);
       s.SetDx(12000);
       s.SetDy(6000);
       // 0x1000 is the mirror bit and 2048 half a turn, together MR180.
       s.SetRotation(0x1000 + 2048);
       s.SetSmdFlags(0x02);
       w.SetName(index, tSmdRec::NameField(), "2");
     },
     "<smd name=\"2\" x=\"0.5\" y=\"0\" dx=\"1.2\" dy=\"0.6\" layer=\"16\" roundness=\"25\" rot=\"MR180\" stop=\"yes\" "
     "thermals=\"yes\" cream=\"no\"/>\n"},
    {"text",
     [](cLegacyFileWriter& w) {
       const std::size_t index = w.Add(TextType);
       const tTextRec t(w.Record(index));
       t.SetFont(1);
       t.SetLayer(21);
       t.SetX(10000);
       // The low bits hold half the size, 8890 * 2 = 17780 or 1.778, and the ratio starts at bit
       // 18.
       t.SetSizeField(8890u | (12u << 18));
       // 0x4000 is the spin bit, written as the S in SR90.
       t.SetRotation(0x4000 + 1024);
       // The text holds a backslash followed by n, which must come out as a real line break.
       w.SetName(index, tTextRec::TextField(), "a\\nb<c");
     },
     "<text x=\"1\" y=\"0\" size=\"1.778\" layer=\"21\" font=\"proportional\" ratio=\"12\" rot=\"SR90\">a\nb&lt;c</text>\n"},
    {"rectangle",
     [](cLegacyFileWriter& w) {
       const tRectRec r(Added(w, RectType));
       r.SetLayer(1);
       r.SetX1(-10000);
       r.SetY1(-10000);
       r.SetX2(10000);
       r.SetY2(5000);
       r.SetRotation(512);
     },
     "<rectangle x1=\"-1\" y1=\"-1\" x2=\"1\" y2=\"0.5\" layer=\"1\" rot=\"R45\"/>\n"},
    {"frame",
     [](cLegacyFileWriter& w) {
       const tFrameRec f(Added(w, FrameType));
       f.SetLayer(21);
       f.SetX2(2000000);
       f.SetY2(1000000);
       // A negative count has to keep its sign through the file and into the XML.
       f.SetColumns(-4);
       f.SetRows(3);
       f.SetBorders(0x0A);
     },
     "<frame x1=\"0\" y1=\"0\" x2=\"200\" y2=\"100\" columns=\"-4\" rows=\"3\" layer=\"21\" border-left=\"yes\" "
     "border-top=\"no\" border-right=\"yes\" border-bottom=\"no\"/>\n"},
    {"pin",
     [](cLegacyFileWriter& w) {
       const std::size_t index = w.Add(PinType);
       const tPinRec p(w.Record(index));
       // The low bits select the function dotclk, the top two bits the visibility.
       p.SetLook(0x80 | 0x03);
       p.SetX(-50800);
       // Three values share this byte: 5 is the direction pwr, 0x20 the length middle, and the top
       // two bits count quarter turns, 3 * 90 = 270.
       p.SetShape(0xC0 | 0x20 | 5);
       p.SetSwapLevel(7);
       w.SetName(index, tPinRec::NameField(), "VCC");
     },
     "<pin name=\"VCC\" x=\"-5.08\" y=\"0\" visible=\"pin\" length=\"middle\" direction=\"pwr\" function=\"dotclk\" "
     "swaplevel=\"7\" rot=\"R270\"/>\n"},
    {"junction",
     [](cLegacyFileWriter& w) {
       const tJunctionRec j(Added(w, JunctionType));
       // A layer is set although the junction element has no layer attribute.
       j.SetLayer(91);
       j.SetX(5000);
       j.SetY(-5000);
     },
     "<junction x=\"0.5\" y=\"-0.5\"/>\n"},
    {"label",
     [](cLegacyFileWriter& w) {
       const tLabelRec l(Added(w, LabelType));
       l.SetFont(2);
       l.SetLayer(95);
       l.SetSizeField(8890u | (8u << 18));
       l.SetCrossReference(true);
     },
     "<label x=\"0\" y=\"0\" size=\"1.778\" layer=\"95\" font=\"fixed\" ratio=\"8\" rot=\"R0\" xref=\"yes\"/>\n"},
    {"hole",
     [](cLegacyFileWriter& w) {
       const tHoleRec h(Added(w, HoleType));
       h.SetX(30000);
       h.SetDrill(32000);
     },
     "<hole x=\"3\" y=\"0\" drill=\"3.2\"/>\n"},
    {"polygon",
     [](cLegacyFileWriter& w) {
       // The wires after the polygon are its outline and belong to it through CountRun, which
       // therefore comes last. Each wire gives one vertex, its start point, and an arc's curve is
       // put on that same vertex. The flag bits 0x06 hold the rank, 6 / 2 = 3.
       const std::size_t index = w.Add(PolygonType);
       const tPolygonRec p(w.Record(index));
       p.SetWidth(5000);
       p.SetSpacing(12700);
       p.SetIsolate(2000);
       p.SetLayer(1);
       p.SetPolygonFlags(0x01 | 0x06 | 0x40);
       Wire(w, 1, 0, 0, 10000, 0, 0, 0);
       // A half circle back to the start around (0.5, 0).
       Wire(w, 1, 10000, 0, 0, 0, 0x20, 0x7E);
       w.CountRun(index);
     },
     "<polygon width=\"0.5\" layer=\"1\" spacing=\"1.27\" pour=\"hatch\" isolate=\"0.2\" orphans=\"yes\" thermals=\"no\" "
     "rank=\"3\">\n<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"1\" y=\"0\" curve=\"180.000000\"/>\n"
     "</polygon>\n"},
    {"polygon outside the signal layers",
     [](cLegacyFileWriter& w) {
       // The record says layer 20, its outline wire layer 16, and the wire's layer is the one
       // written. Isolate and the rank bits are set as above but come out as 0. The end point of
       // the single wire adds no vertex.
       const std::size_t index = w.Add(PolygonType);
       const tPolygonRec p(w.Record(index));
       p.SetIsolate(2000);
       p.SetLayer(20);
       p.SetPolygonFlags(0x06 | 0x80);
       Wire(w, 16, 0, 0, 10000, 0, 0, 0);
       w.CountRun(index);
     },
     "<polygon width=\"0\" layer=\"16\" spacing=\"0\" pour=\"solid\" isolate=\"0\" orphans=\"no\" thermals=\"yes\" "
     "rank=\"0\">\n<vertex x=\"0\" y=\"0\"/>\n</polygon>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The whole text is compared, so a missing, extra or reordered attribute fails the case.
    EXPECT_EQ(Written(OnePackageLibrary(c.fill)), QString::fromUtf8(c.xml));
    EXPECT_TRUE(ValueOutOfRange().isEmpty());
  }
}

TEST_F(XmlPrimitivesTest, KindsAreWrittenInTheirOrderEachInRecordOrder)
{
  // The kinds are deliberately interleaved, with holes first and last, so that record order and
  // written order differ.
  const QString text = Written(OnePackageLibrary([](cLegacyFileWriter& w) {
    tHoleRec(Added(w, HoleType)).SetX(10000);
    Wire(w, 1, 0, 0, 10000, 0, 0, 0);
    const std::size_t pad = w.Add(PadType);
    w.SetName(pad, tPadRec::NameField(), "P1");
    const std::size_t smd = w.Add(SmdType);
    w.SetName(smd, tSmdRec::NameField(), "S1");
    tHoleRec(Added(w, HoleType)).SetX(20000);
    const std::size_t second = w.Add(PadType);
    w.SetName(second, tPadRec::NameField(), "P2");
    Wire(w, 2, 0, 0, 20000, 0, 0, 0);
  }));
  QStringList tags;
  // Cuts each line after its second blank-separated field, which is enough to tell the elements
  // apart: the tag and its first attribute.
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    tags.append(line.section(QLatin1Char(' '), 0, 1));
  EXPECT_EQ(tags.join(QLatin1Char('|')),
            QStringLiteral("<wire x1=\"0\"|<wire x1=\"0\"|<pad name=\"P1\"|<pad name=\"P2\"|<smd name=\"S1\"|"
                           "<hole x=\"1\"|<hole x=\"2\""));
  // Both wires start at x1=0 and look the same in the shortened tags, so the second is looked up
  // by its end and layer.
  EXPECT_TRUE(text.contains(QLatin1String("x2=\"2\" y2=\"0\" width=\"0.1\" layer=\"2\"")));
}

TEST_F(XmlPrimitivesTest, ValuesOutsideTheirTablesAreMarked)
{
  // A mark is the name of the table followed by the value that was not found in it.
  const struct {
    const char* kind;
    tFill fill;
    const char* mark;
  } cases[] = {
    {"line style", [](cLegacyFileWriter& w) { Wire(w, 1, 0, 0, 1, 1, 4, 0); }, "line style 4"},
    {"pad shape", [](cLegacyFileWriter& w) { tPadRec(Added(w, PadType)).SetShape(5); }, "pad shape 5"},
    {"pin direction", [](cLegacyFileWriter& w) { tPinRec(Added(w, PinType)).SetShape(9); }, "pin direction 9"},
    {"font", [](cLegacyFileWriter& w) { tTextRec(Added(w, TextType)).SetFont(3); }, "font 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ResetValueOutOfRange();
    // The text itself is of no interest here; the call is made for the mark it leaves behind.
    Written(OnePackageLibrary(c.fill));
    EXPECT_EQ(ValueOutOfRange(), QLatin1String(c.mark));
  }
}

TEST(XmlPlacementTest, PlacedPoints)
{
  // The point is turned first, then mirrored in x, then moved by (1000, 2000). For 0x1000 + 1024,
  // (100, 20) turns to (-20, 100), is mirrored to (20, 100) and lands on (1020, 2100). Mirroring
  // before the turn would give (980, 1900).
  const struct {
    std::uint16_t rotation;
    std::int32_t px, py;
    std::int32_t x, y;
  } cases[] = {
    {0, 100, 20, 1100, 2020},
    {1024, 100, 20, 980, 2100},
    {2048, 100, 20, 900, 1980},
    {3072, 100, 20, 1020, 1900},
    {0x1000, 100, 20, 900, 2020},
    {0x1000 + 1024, 100, 20, 1020, 2100},
    // 45 degrees: (100, 0) goes to (70.7, 70.7), truncated.
    {512, 100, 0, 1070, 2070},
    {0x1000 + 512, 100, 0, 930, 2070},
  };
  for (const auto& c : cases) {
    const Placement placement(c.rotation, 1000, 2000);
    std::int32_t x = 0, y = 0;
    placement.PlacePoint(c.px, c.py, x, y);
    EXPECT_EQ(x, c.x) << c.rotation;
    EXPECT_EQ(y, c.y) << c.rotation;
  }
  // Only angles off the right angles need the sine and cosine.
  EXPECT_EQ(Placement(1024, 0, 0).sine, 0.0);
  EXPECT_NEAR(Placement(512, 0, 0).sine, std::sqrt(0.5), 1e-12);
}

TEST(XmlPlacementTest, CombinedRotations)
{
  // Angles add up modulo 4096: 3072 + 2048 = 5120 gives 1024. For a mirrored text the placement's
  // angle is subtracted, so 0 - 1024 gives 3072. The mirror and spin bits cancel when both sides
  // have them: spin with spin and mirror leaves only the mirror.
  const struct {
    std::uint16_t text, placed, result;
  } cases[] = {
    {1024, 1024, 2048},
    {3072, 2048, 1024},
    {0x4000, 0x1000, 0x5000},
    {0x4000 + 1024, 0x5000, 0x1000 + 1024},
    // A mirrored text turns the other way.
    {0x1000, 1024, 0x1000 + 3072},
    {0x1000 + 1024, 0x1000 + 1024, 0},
    {0x1000 + 1024, 1024, 0x1000},
    // Off the right angles through degrees: 45 + 90 = 135 degrees, 1536.
    {512, 1024, 1536},
    // 0.1 + 0.1 degrees give 0.2 degrees, rounded to 2.
    {1, 1, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CombineRotation(c.text, c.placed), c.result) << c.text << " " << c.placed;
}

} // namespace
} // namespace Update60Functions
