/*
 * Converts boards built in memory to XML and checks what becomes of supply layers, attributes,
 * smashed elements, names and arcs. The tests vary a board spec from the fixtures; ConvertBoard
 * turns it into a file and the file into text, which is searched for fragments and read again by
 * CheckDesign or the design-rule check. Supply layers, global attributes and autorouter passes are
 * shared state, which some tests look at after a run. Lengths in the specs are ten-thousandths of
 * a millimetre, and the XML gives millimetres.
 */
#include "legacy/autorouterpasses.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/xmlboard.h"
#include "legacy/xmldrawing.h"
#include "legacy/xmlprimitives.h"
#include "legacy/xmlvalues.h"
#include "conversioncheck.h"
#include "drawingfixtures.h"
#include "legacyblocks.h"

#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"

#include <cmath>
#include <functional>
#include <memory>

namespace Update60Functions {
namespace {

using namespace drawingfixtures;
using libraryfixtures::AddPad;

class XmlBoardTest : public cConversionTest {
protected:
  QString ConvertBoard(const cLegacyFileWriter& writer) { return Convert(writer, QStringLiteral("old.brd")); }
  QString ConvertBoard(const tBoardSpec& spec) { return ConvertBoard(BoardFile(spec)); }
};

TEST_F(XmlBoardTest, ABoardConvertsIntoAReadableXmlBoard)
{
  const QString text = ConvertBoard(BaseBoard());
  ASSERT_FALSE(text.isNull()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(CheckDesign(text, QStringLiteral("new.brd")).toStdString(), "");
  const QString board = Between(text, QStringLiteral("<board>"), QStringLiteral("</board>\n"));
  // The fragments must appear in this order. R1's PARTNO has no value in the text, since it equals
  // the global one; MF has no global counterpart and carries its own.
  const char* const expected[] = {
    "<board>\n<plain>\n<wire x1=\"0\" y1=\"0\" x2=\"50\" y2=\"0\" width=\"0.254\" layer=\"20\"",
    "</plain>\n<libraries>\n<library name=\"ref\">\n<packages>\n<package name=\"R0805\">\n",
    "</packages>\n</library>\n</libraries>\n<attributes>\n<attribute name=\"PARTNO\" value=\"123\"/>\n"
    "<attribute name=\"AUTHOR\" value=\"me\"/>\n</attributes>\n<classes>\n",
    "</classes>\n<designrules name=\"default\">\n",
    "</designrules>\n<autorouter>\n",
    "</autorouter>\n<elements>\n<element name=\"R1\" library=\"ref\" package=\"R0805\" value=\"10k\" x=\"10\" y=\"10\" "
    "locked=\"no\" smashed=\"no\" rot=\"R0\">\n"
    "<attribute name=\"NAME\" x=\"10\" y=\"11\" size=\"1.778\" layer=\"25\" font=\"vector\" ratio=\"8\" rot=\"R0\"/>\n"
    "<attribute name=\"PARTNO\" x=\"10\" y=\"9\" size=\"1.778\" layer=\"27\" font=\"vector\" ratio=\"8\" rot=\"R0\" "
    "display=\"both\"/>\n"
    "<attribute name=\"MF\" value=\"acme\" x=\"10\" y=\"7\" size=\"1.778\" layer=\"27\" font=\"vector\" ratio=\"8\" "
    "rot=\"R0\" display=\"value\"/>\n</element>\n"
    "<element name=\"TP1\" library=\"ref\" package=\"TP\" value=\"\" x=\"20\" y=\"10\" locked=\"yes\" smashed=\"no\" "
    "rot=\"R0\"/>\n</elements>\n<signals>\n"
    "<signal name=\"GND\" class=\"0\" airwireshidden=\"no\">\n<contactref element=\"R1\" pad=\"1\"/>\n"
    "<contactref element=\"TP1\" pad=\"1\"/>\n<wire x1=\"9\" y1=\"10\" x2=\"20\" y2=\"10\" width=\"0.254\" layer=\"1\"",
    "<via x=\"30\" y=\"15\" extent=\"1-16\" drill=\"0.6\" diameter=\"1.2\" shape=\"round\" alwaysstop=\"no\"/>\n"
    "</signal>\n<signal name=\"N$1\" class=\"0\" airwireshidden=\"no\">\n<contactref element=\"R1\" pad=\"2\"/>\n"
    "</signal>\n<signal name=\"MY_NET\" class=\"0\" airwireshidden=\"no\">\n</signal>\n</signals>\n</board>\n",
  };
  int at = 0;
  for (const char* part : expected) {
    const int found = board.indexOf(QString::fromUtf8(part), at);
    EXPECT_GE(found, 0) << part << "\nafter: " << board.mid(at, 500).toStdString();
    if (found >= 0)
      at = found;
  }
  // No supply layers, no supply polygons; the element without its package is gone
  // with its contact reference.
  EXPECT_FALSE(board.contains(QLatin1String("<polygon")));
  // The search is case-sensitive, so the coordinates x1 don't count as the element X1.
  EXPECT_FALSE(board.contains(QLatin1String("X1")));
  EXPECT_FALSE(board.contains(QLatin1String("name=\"VALUE\"")));
  EXPECT_TRUE(SupplyLayers().empty());
  EXPECT_TRUE(GlobalAttributes().empty());
  // The signal's blank, which the reader would refuse, is repaired and reported.
  EXPECT_EQ(report, QStringLiteral("Update from version 5.50\n\nReplaced invalid characters by '_' in the following "
                                   "names:\n 'MY NET'   ->   'MY_NET'\n\n"));
}

// Adds layers to the base board. A name that starts with $ makes a layer a supply layer for the
// signal named by the rest: $GND stands for GND.
tBoardSpec WithSupplyLayers(std::initializer_list<std::pair<int, QByteArray>> layers)
{
  tBoardSpec spec = BaseBoard();
  for (const auto& layer : layers)
    spec.layers.push_back(layer);
  return spec;
}

// A supply polygon of the default width over the box given in millimetres.
std::string SupplyPolygon(int layer, const char* minX, const char* minY, const char* maxX, const char* maxY,
                          const char* width = "0.254")
{
  // Four values make four corners, as %3 to %6 are each used twice. They run counter-clockwise
  // from the lower left, and the first isn't repeated: 0, 0, 50, 30 gives (0, 0), (50, 0), (50,
  // 30), (0, 30).
  return QStringLiteral("<polygon width=\"%1\" layer=\"%2\" pour=\"solid\" isolate=\"0\" orphans=\"yes\" thermals=\"yes\">\n"
                        "<vertex x=\"%3\" y=\"%4\"/>\n<vertex x=\"%5\" y=\"%4\"/>\n<vertex x=\"%5\" y=\"%6\"/>\n"
                        "<vertex x=\"%3\" y=\"%6\"/>\n</polygon>\n")
      .arg(QLatin1String(width))
      .arg(layer)
      .arg(QLatin1String(minX), QLatin1String(minY), QLatin1String(maxX), QLatin1String(maxY))
      .toStdString();
}

TEST_F(XmlBoardTest, TheEdgeCasesOfTheBoardWriter)
{
  const std::string gndPolygon = SupplyPolygon(2, "0", "0", "50", "30");
  // A signal drawn in the board is written with its class, one made for a supply layer with just
  // its name. An absent text whose tag closes right after the name GND therefore finds a second
  // GND made for the layer, but not the drawn one.
  const struct {
    const char* kind;
    std::function<cLegacyFileWriter()> file;
    std::string present;
    std::string absent;
  } cases[] = {
    {"a supply layer named after a signal", [] { return BoardFile(WithSupplyLayers({{2, "$GND"}})); },
     "alwaysstop=\"no\"/>\n" + gndPolygon + "</signal>\n<signal name=\"N$1\"", "<signal name=\"GND\">"},
    {"a supply layer without a signal of its name", [] { return BoardFile(WithSupplyLayers({{15, "$VCC"}})); },
     "<signal name=\"MY_NET\" class=\"0\" airwireshidden=\"no\">\n</signal>\n<signal name=\"VCC\">\n" +
         SupplyPolygon(15, "0", "0", "50", "30") + "</signal>\n</signals>",
     "layer=\"2\" pour"},
    {"a supply layer in lower case", [] { return BoardFile(WithSupplyLayers({{2, "$gnd"}})); },
     "alwaysstop=\"no\"/>\n" + gndPolygon + "</signal>", ""},
    {"a signal whose name differs in case gets the polygon",
     [] {
       // Names are compared without case: the layer $GND finds the signal Gnd, which keeps its
       // spelling, and no second signal is made.
       tBoardSpec spec = WithSupplyLayers({{2, "$GND"}});
       spec.boardSignals[0].name = "Gnd";
       return BoardFile(spec);
     },
     "<signal name=\"Gnd\" class=\"0\" airwireshidden=\"no\">\n<contactref element=\"R1\" pad=\"1\"/>\n"
     "<contactref element=\"TP1\" pad=\"1\"/>\n<wire x1=\"9\" y1=\"10\" x2=\"20\" y2=\"10\" width=\"0.254\" layer=\"1\" "
     "style=\"continuous\"/>\n<via x=\"30\" y=\"15\" extent=\"1-16\" drill=\"0.6\" diameter=\"1.2\" shape=\"round\" "
     "alwaysstop=\"no\"/>\n" + gndPolygon + "</signal>",
     "<signal name=\"GND\">"},
    {"an outline arc bulging beyond its ends",
     [] {
       // The half circle runs counter-clockwise from (0, 0) to (20, 0) mm about (10, 0) and so
       // passes below, down to y = -10. The via at (30, 15) sets the opposite corner; its centre
       // counts, not its diameter of 1.2.
       tBoardSpec spec = WithSupplyLayers({{2, "$GND"}});
       spec.primitives = [](cLegacyFileWriter& w) { AddWire(w, 20, 0, 0, 200000, 0, 126, 0x20); };
       return BoardFile(spec);
     },
     SupplyPolygon(2, "0", "-10", "30", "15"), ""},
    {"the same arc clockwise",
     [] {
       // Clockwise it passes above, up to y = 10, which lies below the via's 15 and so doesn't
       // widen the box.
       tBoardSpec spec = WithSupplyLayers({{2, "$GND"}});
       spec.primitives = [](cLegacyFileWriter& w) { AddWire(w, 20, 0, 0, 200000, 0, 126, 0); };
       return BoardFile(spec);
     },
     SupplyPolygon(2, "0", "0", "30", "15"), ""},
    {"an arc on another layer",
     [] {
       // Without a wire on layer 20 the box comes from the pad of TP1 at (20, 10) and the via at
       // (30, 15). The GND wire that starts at x = 9 and the smds of R1 don't count, or the box
       // would start further left.
       tBoardSpec spec = WithSupplyLayers({{2, "$GND"}});
       spec.primitives = [](cLegacyFileWriter& w) { AddWire(w, 21, 0, 0, 200000, 0, 126, 0x20); };
       return BoardFile(spec);
     },
     SupplyPolygon(2, "20", "10", "30", "15"), ""},
    {"the pads of a turned element",
     [] {
       // Package and element at index 1 are the test point. Its pad lies 5.08 mm to the right of
       // the origin, and a quarter turn takes it to (20, 10 + 5.08), so the box runs from the
       // via's y of 15 up to 15.08.
       tBoardSpec spec = WithSupplyLayers({{2, "$GND"}});
       spec.primitives = {};
       spec.libraries[0].packages[1].fill = [](cLegacyFileWriter& w) { AddPad(w, "1", 50800, 0); };
       spec.elements[1].rotation = 1024;
       return BoardFile(spec);
     },
     SupplyPolygon(2, "20", "15", "30", "15.08"), ""},
    {"nothing to take the extents from",
     [] {
       // Without outline, test point and via the box stays at its starting values, the minimum
       // above the maximum: 8388607 and -8388608 in file units, the limits of a signed 24-bit
       // number. The polygon is written all the same.
       tBoardSpec spec = WithSupplyLayers({{2, "$GND"}});
       spec.primitives = {};
       spec.elements.resize(1);
       spec.boardSignals[0].primitives = {};
       return BoardFile(spec);
     },
     SupplyPolygon(2, "838.8607", "838.8607", "-838.8608", "-838.8608"), ""},
    {"the width of the signal's wider net class",
     [] {
       // The class gives a width of 5080, which is 0.508 mm and more than the default of 0.254, so
       // the polygon of the default width must be gone.
       tBoardSpec spec = WithSupplyLayers({{2, "$GND"}});
       spec.boardSignals[0].netClass = 1;
       cLegacyFileWriter w = BoardFile(spec);
       w.AddBlock(NetClassBlockTag, legacyblocks::NetClassBlock("wide", 1, legacyblocks::NetClassPayload(5080, 0, {0, 0})));
       return w;
     },
     "alwaysstop=\"no\"/>\n" + SupplyPolygon(2, "0", "0", "50", "30", "0.508"), gndPolygon},
    {"PARTNO with a value of its own",
     [] {
       tBoardSpec spec = BaseBoard();
       spec.elements[0].children = [](cLegacyFileWriter& w) { AddText(w, AttributeType, 27, "PARTNO=456", 100000, 90000); };
       return BoardFile(spec);
     },
     "<attribute name=\"PARTNO\" value=\"456\" x=\"10\" y=\"9\"", ""},
    {"PARTNO without a global one",
     [] {
       // This definition belongs to R1 alone and isn't global, so the value is written with the
       // element although it is the same 123.
       tBoardSpec spec = BaseBoard();
       spec.definitions = {{"*", "AUTHOR=me"}, {"R1", "PARTNO=123"}};
       return BoardFile(spec);
     },
     "<attribute name=\"PARTNO\" value=\"123\" x=\"10\" y=\"9\"", ""},
    {"an attribute without a name",
     [] {
       tBoardSpec spec = BaseBoard();
       spec.elements[0].children = [](cLegacyFileWriter& w) { AddText(w, AttributeType, 27, "=5", 100000, 90000); };
       return BoardFile(spec);
     },
     "rot=\"R0\"/>\n<element name=\"TP1\"", "<attribute name=\"\""},
    {"a smashed element's placeholders",
     [] {
       // Flag 0x01 marks the element as smashed. Without texts of its own it gets the package's
       // placeholder, 2 mm above the element's origin.
       tBoardSpec spec = BaseBoard();
       spec.elements[0].flags = 0x01;
       spec.elements[0].children = {};
       return BoardFile(spec);
     },
     "smashed=\"yes\" rot=\"R0\">\n<attribute name=\"DRAWING_NAME\" x=\"10\" y=\"12\" size=\"1.778\" layer=\"51\" "
     "font=\"vector\" ratio=\"8\" rot=\"R0\"/>\n</element>",
     "name=\"VALUE\""},
    {"a mirrored smashed element's placeholders",
     [] {
       tBoardSpec spec = BaseBoard();
       spec.elements[0].flags = 0x01;
       // 0x1000 mirrors the element: the placeholder moves from layer 51 to 52 and its rotation
       // becomes MR0.
       spec.elements[0].rotation = 0x1000;
       spec.elements[0].children = {};
       return BoardFile(spec);
     },
     "<attribute name=\"DRAWING_NAME\" x=\"10\" y=\"12\" size=\"1.778\" layer=\"52\" font=\"vector\" ratio=\"8\" "
     "rot=\"MR0\"/>",
     ""},
    {"element and pad names with blanks are repaired",
     [] {
       // The contact reference has to follow both new names, or it would name an element and a pad
       // that the text doesn't have.
       tBoardSpec spec = BaseBoard();
       spec.elements[1].name = "TP 1";
       spec.libraries[0].packages[1].fill = [](cLegacyFileWriter& w) { AddPad(w, "A 1", 0, 0); };
       return BoardFile(spec);
     },
     "<contactref element=\"TP_1\" pad=\"A_1\"/>", "\"TP 1\""},
    {"hidden airwires", [] {
       tBoardSpec spec = BaseBoard();
       spec.boardSignals[1].airwiresHidden = true;
       return BoardFile(spec);
     },
     "<signal name=\"N$1\" class=\"0\" airwireshidden=\"yes\">", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const QString text = ConvertBoard(c.file());
    ASSERT_FALSE(text.isNull()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    const QString board = Between(text, QStringLiteral("<board>"), QStringLiteral("</board>\n"));
    EXPECT_TRUE(board.contains(QString::fromStdString(c.present))) << board.toStdString();
    // Every string contains the empty one, so a case without an absent text has to skip this
    // check.
    if (!c.absent.empty()) {
      EXPECT_FALSE(board.contains(QString::fromStdString(c.absent))) << board.toStdString();
    }
    EXPECT_EQ(CheckDesign(text, QStringLiteral("new.brd")).toStdString(), "");
    EXPECT_TRUE(SupplyLayers().empty());
  }
}

// A board without autorouter blocks or control file gets the default passes when it is
// written, after its layers: they keep away from its supply layers all the same.
TEST_F(XmlBoardTest, TheDefaultAutorouterPassesKeepAwayFromSupplyLayers)
{
  const QString text = ConvertBoard(WithSupplyLayers({{2, "$GND"}, {15, "$VCC"}}));
  ASSERT_FALSE(text.isNull()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(CheckDesign(text, QStringLiteral("new.brd")).toStdString(), "");
  const QString autorouter = Between(text, QStringLiteral("<autorouter>"), QStringLiteral("</autorouter>"));
  ASSERT_FALSE(autorouter.isEmpty()) << text.toStdString();
  for (const char* layer : {"2", "15"}) {
    SCOPED_TRACE(layer);
    EXPECT_TRUE(autorouter.contains(QStringLiteral("<param name=\"PrefDir.%1\" value=\"*\"/>").arg(layer)));
    EXPECT_TRUE(autorouter.contains(QStringLiteral("<param name=\"cfBase.%1\" value=\"99\"/>").arg(layer)));
    // The two searches above succeed if a single pass has the value; this one shows that no pass
    // is left with the default of 1.
    EXPECT_FALSE(autorouter.contains(QStringLiteral("<param name=\"cfBase.%1\" value=\"1\"/>").arg(layer)))
        << autorouter.toStdString();
  }
  // An inner layer that is no supply layer keeps the defaults.
  EXPECT_TRUE(autorouter.contains(QLatin1String("<param name=\"cfBase.3\" value=\"1\"/>")));
  // The passes are still in PassList after the conversion. Their arrays count from 0, so layer 15
  // is at index 14 and cfBase[2] is layer 3. A prefDir of 0 is what the text shows as an asterisk.
  int passes = 0;
  for (const tAutorouterPass* pass = PassList(); pass; pass = pass->next, ++passes) {
    for (int layer : {2, 15}) {
      EXPECT_EQ(pass->prefDir[layer - 1], 0) << layer;
      EXPECT_EQ(pass->cfBase[layer - 1], 99) << layer;
    }
    EXPECT_EQ(pass->cfBase[2], 1);
  }
  EXPECT_EQ(passes, 7);
}

// The kinds of the design-rule check's findings on the design that text holds, sorted.
QStringList DrcFindings(const QString& text, const QString& path)
{
  cXmlReadContext reader(text);
  QString readerReport;
  std::unique_ptr<oDrawing> drawing(ReadXmlRoot(reader, QString(), path, cFileLocation(), &readerReport));
  // The reason is returned as if it were a finding, so the caller's comparison fails and shows it.
  if (!drawing)
    return {QStringLiteral("not read: ") + readerReport};
  // The error list is one shared instance, so it is emptied before the run, and after it emptied
  // again with its area reset.
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.ClearErrors(true);
  {
    // The run object goes with this block, before the list is read. The four limits take in the
    // whole coordinate range.
    cDrcRun run(drawing->GetDesignRules(), drawing.get(), drawing->GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
                INT32_MAX, INT32_MAX);
    run.Run();
  }
  QStringList kinds;
  for (int i = 0; i < list.GetErrorCount(false); ++i)
    kinds << cDrcPolygon::GetKindName(list.GetError(i)->GetKind());
  list.ClearErrors(true);
  list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  kinds.sort();
  return kinds;
}

TEST_F(XmlBoardTest, AConvertedBoardPassesTheDesignRuleCheck)
{
  // As drawn: the wire of GND crosses R1's second smd, and the test point's pad has no
  // drill. Drawn clean, the converted board has no finding at all.
  const struct {
    const char* kind;
    std::function<void(tBoardSpec&)> change;
    // The kinds in sorted order, joined by blanks: the first case has two, Drill Size for the pad
    // and Overlap for the wire.
    const char* findings;
  } cases[] = {
    {"as drawn", [](tBoardSpec&) {}, "Drill Size Overlap"},
    {"drawn clean", [](tBoardSpec& spec) { spec = CleanBoard(); }, ""},
    {"drawn clean with supply layers",
     [](tBoardSpec& spec) {
       spec = CleanBoard();
       spec.layers.push_back({2, "$GND"});
       spec.layers.push_back({15, "$VCC"});
     },
     ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    tBoardSpec spec = BaseBoard();
    c.change(spec);
    const QString text = ConvertBoard(spec);
    ASSERT_FALSE(text.isNull());
    EXPECT_EQ(DrcFindings(text, PathOf(QStringLiteral("new.brd"))).join(QLatin1Char(' ')).toStdString(), c.findings);
  }
}

TEST(XmlBoardArcs, AnglesOfArcsRunCounterClockwiseFromStartToEnd)
{
  cLegacyFileWriter w;
  // The angles run counter-clockwise whatever the wire's direction. From (20, 0) to (0, 0) mm,
  // style 0x20 gives 0 to pi about (10, 0); the clockwise arc passes below, so its ends are
  // swapped into pi to 2 pi, which keeps the end above the start. Kind 34 is no arc and gives
  // zeros.
  const struct {
    int kind;
    int style;
    std::int32_t x1, y1, x2, y2;
    double start, end;
    std::int32_t radius;
  } cases[] = {
    // A half circle above (counter-clockwise from the right end) and its reverse.
    {126, 0x20, 200000, 0, 0, 0, 0, M_PI, 100000},
    {126, 0, 200000, 0, 0, 0, M_PI, 2 * M_PI, 100000},
    // From the left end counter-clockwise passes below.
    {126, 0x20, 0, 0, 200000, 0, M_PI, 2 * M_PI, 100000},
    {34, 0, 0, 0, 200000, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const tWireRec rec(w.Record(w.Add(WireType)));
    rec.SetKind(unsigned(c.kind));
    rec.SetStyle(unsigned(c.style));
    rec.SetRawX1(c.x1);
    rec.SetRawY1(c.y1);
    rec.SetRawX2(c.x2);
    rec.SetRawY2(c.y2);
    WireObject wire;
    // wire only borrows the writer's record, and the pointer is cleared before wire is destroyed.
    wire.record = &rec.Record();
    const tArcAngles angles = ArcAngles(wire);
    wire.record = nullptr;
    EXPECT_NEAR(angles.start, c.start, 1e-9) << c.kind << " " << c.style;
    EXPECT_NEAR(angles.end, c.end, 1e-9) << c.kind << " " << c.style;
    EXPECT_EQ(angles.radius, c.radius);
  }
}

} // namespace
} // namespace Update60Functions
