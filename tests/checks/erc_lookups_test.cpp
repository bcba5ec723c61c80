/*
 * Checks that findings of the schematic check are placed correctly and that a segment's wires are
 * sorted into connected pieces. Each test builds a small drawing, then compares exact integer
 * results from the lookup functions or from cSegmentWireGraph. A lookup that finds nothing must
 * fill the whole location with INT_MIN, so the failure cases matter as much as the hits. The graph
 * tests build it from one segment and then read its nodes, edges and pieces.
 */
#include "checks/erc.h"

#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_pinref.h"

#include "../model/board_editing.h"
#include "../model/test_schematic.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using TestSchematic::tSchematicDrawing;

// Drawing units in one millimetre; the expected positions below are multiples of it.
constexpr int32_t kMillimetre = 320000;
constexpr int32_t kMark = 406400;

// A part of one gate "G" whose symbol has the pins 1 and 2 at (254000, 0) and
// (508000, 0).
struct tLookups {
  // Two sheets, numbered from 1, so that tests can tell a hit on one sheet from a hit on the
  // other.
  tSchematicDrawing schematic{2};
  oDevice* device = nullptr;
  oSymbol* symbol = nullptr;

  // The gate needs both the device set and the symbol, so it is added last. Every part made by
  // Part() shares this one device, and so the same symbol and pins.
  tLookups()
  {
    device = schematic.AddDevice(QStringLiteral("R"));
    symbol = schematic.AddSymbol(device);
    schematic.AddGate(device->GetDeviceSet(), QStringLiteral("G"), symbol, 0);
  }
  oPin* Pin(int number) { return symbol->FindPin(QString::number(number)); }
  oPart* Part(const QString& name) { return schematic.AddPart(name, device); }
  // The reference gets its instance and pin before it goes into the segment. Insertion order is
  // part of what the tests vary, so call this at the point where the pin should appear.
  oPinRef* PinRef(oSegment* segment, oInstance* instance, oPin* pin)
  {
    auto* reference = new oPinRef(segment);
    reference->Set(instance, pin);
    segment->Insert(reference);
    return reference;
  }
  oJunction* Junction(oSegment* segment, int32_t x, int32_t y)
  {
    auto* junction = new oJunction(segment);
    junction->Set(x, y, kNetLayer);
    segment->Insert(junction);
    return junction;
  }
  // Makes a separate net on the given sheet even if another sheet already has one of that name,
  // which is how a test spreads one net name over two sheets.
  oNet* Net(const QString& name, int sheet)
  {
    auto* net = new oNet(schematic.Sheet(sheet));
    net->SetNameAndClass(name, 0);
    schematic.Sheet(sheet)->Insert(net);
    return net;
  }
};

void ExpectMark(const cErcLocation& location, int32_t x, int32_t y, const char* what)
{
  EXPECT_EQ(location.x, x) << what;
  EXPECT_EQ(location.y, y) << what;
  EXPECT_EQ(location.halfWidth, kMark) << what;
  EXPECT_EQ(location.halfHeight, kMark) << what;
}

// All four fields must be INT_MIN. Checking each one also catches values left over from an earlier
// successful lookup into the same location.
void ExpectNone(const cErcLocation& location, const char* what)
{
  EXPECT_EQ(location.x, INT_MIN) << what;
  EXPECT_EQ(location.y, INT_MIN) << what;
  EXPECT_EQ(location.halfWidth, INT_MIN) << what;
  EXPECT_EQ(location.halfHeight, INT_MIN) << what;
}

} // namespace

// The choice goes by kind and not by order of insertion: a wire beats a junction, a junction beats
// a pin, and a label gives no place.
TEST(ErcLookups, SegmentIsFoundAtItsFirstWireElseJunctionElsePin)
{
  tLookups t;
  oPart* part = t.Part(QStringLiteral("R1"));
  // Turned a quarter: the pin's box at (x, y) of the symbol lands at (-y, x) about the
  // instance's origin.
  oInstance* instance = t.schematic.Place(part, QStringLiteral("G"), 10 * kMillimetre, 20 * kMillimetre, cRotation(1024));
  oNet* net = t.Net(QStringLiteral("N1"), 1);

  oSegment* labelAndPin = t.schematic.Segment(net);
  auto* label = new oLabel(labelAndPin);
  label->Set(kMillimetre, kMillimetre, kMillimetre, 8, 0, cRotation(), kNetLayer, false);
  labelAndPin->Insert(label);
  t.PinRef(labelAndPin, instance, t.Pin(2));
  const cBox pinBox = t.Pin(2)->GetBoundingBox();
  ExpectMark(LocateSegment(labelAndPin), 10 * kMillimetre - pinBox.GetCenterY(), 20 * kMillimetre + pinBox.GetCenterX(),
             "a label and a pin reference: at the pin");

  oSegment* junctionFirst = t.schematic.Segment(net);
  t.PinRef(junctionFirst, instance, t.Pin(1));
  // Inserted after the pin reference on purpose: the junction must still win.
  t.Junction(junctionFirst, 3 * kMillimetre, 4 * kMillimetre);
  ExpectMark(LocateSegment(junctionFirst), 3 * kMillimetre, 4 * kMillimetre, "a junction before any pin");
  t.schematic.Wire(junctionFirst, 0, 0, 5, -7);
  // The centre of (0, 0) to (5, -7) is (2.5, -3.5), which gives (2, -3). Rounding down would give
  // -4 for y, so a shift in place of the division would fail here.
  ExpectMark(LocateSegment(junctionFirst), 2, -3, "the wire's centre, rounded toward zero, before all else");

  oSegment* empty = t.schematic.Segment(net);
  ExpectNone(LocateSegment(empty), "nothing to locate");
}

// A net name is looked up sheet by sheet, passing over nets and segments that give no place, and
// the sheet of the hit is handed back through the last argument.
TEST(ErcLookups, NetIsFoundOnTheFirstSheetWhereOneOfItsSegmentsIsFound)
{
  tLookups t;
  oNet* bare = t.Net(QStringLiteral("N1"), 1);
  t.schematic.Segment(bare);  // a segment that gives no place
  oNet* placed = t.Net(QStringLiteral("N1"), 2);
  t.schematic.Segment(placed);
  t.schematic.Wire(t.schematic.Segment(placed), 2 * kMillimetre, 0, 4 * kMillimetre, 0);
  t.Net(QStringLiteral("EMPTY"), 1);

  // Starts with a value that no result can have, so the checks below prove that the lookup
  // overwrites it on success and on failure alike.
  cSheetID sheet(7, QStringLiteral("X"));
  ExpectMark(LocateNet(t.schematic.Schematic(), QStringLiteral("N1"), sheet), 3 * kMillimetre, 0,
             "the net of sheet 1 gives no place");
  EXPECT_EQ(sheet, cSheetID(2, QString()));

  for (const char* name : {"EMPTY", "NOWHERE"}) {
    sheet = cSheetID(7, QStringLiteral("X"));
    ExpectNone(LocateNet(t.schematic.Schematic(), QString::fromLatin1(name), sheet), name);
    EXPECT_EQ(sheet, cSheetID(0, QString())) << name;
  }
}

TEST(ErcLookups, PartIsFoundByItsPlacedGateWithTheGatesOwnExtents)
{
  tLookups t;
  oPart* placed = t.Part(QStringLiteral("R1"));
  oPart* unplaced = t.Part(QStringLiteral("R2"));
  oInstance* instance = t.schematic.Place(placed, QStringLiteral("G"), 10 * kMillimetre, 20 * kMillimetre, cRotation(), 2);
  const cBox box = instance->GetBoundingBox();
  ASSERT_FALSE(box.IsEmpty());

  cErcLocation location;
  EXPECT_EQ(LocatePart(placed, nullptr, location), t.schematic.Sheet(2));
  EXPECT_EQ(location.x, box.GetCenterX());
  EXPECT_EQ(location.y, box.GetCenterY());
  EXPECT_EQ(location.halfWidth, (box.right - box.left) / 2);
  EXPECT_EQ(location.halfHeight, (box.top - box.bottom) / 2);

  EXPECT_EQ(LocatePart(unplaced, nullptr, location), nullptr);
  ExpectNone(location, "placed nowhere");
  // Unlike the search over all sheets, which returns null for an unplaced part, a search limited
  // to one sheet returns that sheet and shows the miss only in the location. Callers must test the
  // location too.
  EXPECT_EQ(LocatePart(placed, t.schematic.Sheet(1), location), t.schematic.Sheet(1))
      << "the sheet given is named even when the part is not on it";
  ExpectNone(location, "not on the sheet given");
}

TEST(ErcLookups, PinPositionFollowsTheInstancesRotationAndMirror)
{
  tLookups t;
  oPart* part = t.Part(QStringLiteral("R1"));
  struct tCase {
    uint16_t rotation;
    int32_t x, y;  // where pin 2 at (508000, 0) lands about the origin (10 mm, 20 mm)
  };
  // A quarter turn is 1024 and 0x1000 is the mirror flag. The last case fixes the order: turning
  // (508000, 0) gives (0, 508000), which mirroring in x leaves alone, while mirroring first would
  // end at (0, -508000).
  const tCase cases[] = {
    {0, 508000, 0},       {1024, 0, 508000},          {2048, -508000, 0},
    {3072, 0, -508000},   {0x1000, -508000, 0},       {0x1000 | 1024, 0, 508000},
  };
  for (const tCase& c : cases) {
    oInstance* instance = t.schematic.Place(part, QStringLiteral("G"), 10 * kMillimetre, 20 * kMillimetre, cRotation(c.rotation));
    const tPoint point = GetPinPosition(instance, t.Pin(2));
    EXPECT_EQ(point.x, 10 * kMillimetre + c.x) << c.rotation;
    EXPECT_EQ(point.y, 20 * kMillimetre + c.y) << c.rotation;
  }
}

// Here the order of the signal's contents decides between wire and via, unlike the fixed ranking
// for segments. Contact references are passed over even when listed first, and a null board counts
// as nothing found.
TEST(ErcLookups, SignalIsFoundAtItsFirstWireOrVia)
{
  using namespace BoardEditingTest;
  const QString elements = Element("E1", "P2", 10, 10);
  const QString signalText = QStringLiteral(
      "<signal name=\"WIRED\">\n<contactref element=\"E1\" pad=\"1\"/>\n"
      "<wire x1=\"1\" y1=\"2\" x2=\"5\" y2=\"2\" width=\"0.2\" layer=\"1\"/>\n"
      "<via x=\"20\" y=\"20\" extent=\"1-16\" drill=\"0.6\"/>\n</signal>\n"
      "<signal name=\"VIA\">\n<via x=\"20\" y=\"21\" extent=\"1-16\" drill=\"0.6\"/>\n"
      "<wire x1=\"1\" y1=\"3\" x2=\"5\" y2=\"3\" width=\"0.2\" layer=\"1\"/>\n</signal>\n"
      "<signal name=\"PADS\">\n<contactref element=\"E1\" pad=\"2\"/>\n</signal>\n");
  tEditBoard board(EditBoard(elements, signalText));
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  ExpectMark(LocateSignal(board.Board(), QStringLiteral("WIRED")), 3 * kMillimetre, 2 * kMillimetre, "the wire before the via");
  ExpectMark(LocateSignal(board.Board(), QStringLiteral("VIA")), 20 * kMillimetre, 21 * kMillimetre, "the via before the wire");
  ExpectNone(LocateSignal(board.Board(), QStringLiteral("PADS")), "contact references only");
  ExpectNone(LocateSignal(board.Board(), QStringLiteral("NONE")), "no signal");
  ExpectNone(LocateSignal(nullptr, QStringLiteral("WIRED")), "no board");
}

namespace {

struct tWire {
  int32_t x1, y1, x2, y2;
};

} // namespace

// When there are several pieces, the one with the most wires is left unreported and the others are
// flagged; on a tie the earliest is spared. With edge counts 1, 1, 2, 1 only the third piece stays
// unflagged.
TEST(ErcLookups, WireGraphSplitsASegmentIntoItsConnectedPieces)
{
  struct tCase {
    const char* what;
    std::vector<tWire> wires;
    int pieces;
    // For more than one piece: the edge count and the flag of each piece.
    std::vector<size_t> edges;
    std::vector<bool> reported;
  };
  const tCase cases[] = {
    {"no wire", {}, 0, {}, {}},
    {"end to end", {{0, 0, 10, 0}, {10, 0, 10, 10}}, 1, {}, {}},
    {"crossing without a shared end", {{0, 0, 10, 0}, {5, -5, 5, 5}}, 2, {1, 1}, {false, true}},
    {"three single wires and a piece of two",
     {{0, 0, 10, 0}, {20, 0, 30, 0}, {40, 0, 50, 0}, {50, 0, 50, 10}, {60, 0, 70, 0}},
     4,
     {1, 1, 2, 1},
     {true, true, false, true}},
    {"four single wires: the first wins", {{0, 0, 1, 0}, {2, 0, 3, 0}, {4, 0, 5, 0}, {6, 0, 7, 0}}, 4,
     {1, 1, 1, 1}, {false, true, true, true}},
    {"a wire closed on itself stands alone", {{0, 0, 10, 0}, {40, 40, 40, 40}}, 2, {1, 1}, {false, true}},
    {"a wire closed on itself at another's end", {{0, 0, 10, 0}, {10, 0, 10, 0}}, 1, {}, {}},
    {"the second piece is larger", {{0, 0, 1, 0}, {5, 0, 6, 0}, {6, 0, 6, 1}}, 2, {1, 2}, {true, false}},
  };
  for (const tCase& c : cases) {
    tSchematicDrawing schematic;
    auto* net = new oNet(schematic.Sheet());
    schematic.Sheet()->Insert(net);
    oSegment* segment = schematic.Segment(net);
    for (const tWire& wire : c.wires)
      schematic.Wire(segment, wire.x1, wire.y1, wire.x2, wire.y2);
    cSegmentWireGraph graph(segment);
    ASSERT_EQ(graph.Build(), c.pieces) << c.what;
    // For zero or one piece the expected list is empty although Build() may return 1, since pieces
    // are kept only when the segment is split. The assertion also keeps the loop below within
    // bounds.
    ASSERT_EQ(graph.GetPieces().size(), c.edges.size()) << c.what;
    for (size_t i = 0; i < c.edges.size(); ++i) {
      EXPECT_EQ(graph.GetPieces()[i]->edges.size(), c.edges[i]) << c.what << " piece " << i;
      EXPECT_EQ(graph.GetPieces()[i]->reported, c.reported[i]) << c.what << " piece " << i;
    }
    // Every wire counts as an edge, even one whose two ends coincide and even when no pieces are
    // kept.
    EXPECT_EQ(graph.GetEdges().size(), c.wires.size()) << c.what;
  }
}

TEST(ErcLookups, WireGraphNumbersNodesInOrderAndCentresPiecesOnTheirFirstWire)
{
  tSchematicDrawing schematic;
  auto* net = new oNet(schematic.Sheet());
  schematic.Sheet()->Insert(net);
  oSegment* segment = schematic.Segment(net);
  schematic.Wire(segment, 0, 0, 9, 0);
  schematic.Wire(segment, 20, 0, 31, -5);
  schematic.Wire(segment, 9, 0, 9, 9);
  cSegmentWireGraph graph(segment);
  ASSERT_EQ(graph.Build(), 2);
  // The wire ends in order of appearance, each once: (0,0) (9,0) (20,0) (31,-5) (9,9).
  std::vector<int> pieces;
  for (const cSegmentWireGraph::tNode* node : graph.GetNodes())
    pieces.push_back(node->piece);
  // Piece numbers start at 1, so piece n is entry n - 1 of GetPieces(). The last node, (9, 9),
  // belongs to piece 1 because the third wire joins it to (9, 0).
  EXPECT_EQ(pieces, (std::vector<int>{1, 1, 2, 2, 1}));
  ASSERT_EQ(graph.GetNodes()[1]->edges.size(), 2u) << "the node where two wires meet";
  EXPECT_EQ(graph.GetPieces()[0]->x, 4);
  EXPECT_EQ(graph.GetPieces()[0]->y, 0);
  // The wire from (20, 0) to (31, -5) has its centre at (25.5, -2.5), rounded toward zero to (25,
  // -2). Piece 1 likewise takes 4 from its first wire alone, and its second wire does not shift
  // it.
  EXPECT_EQ(graph.GetPieces()[1]->x, 25);
  EXPECT_EQ(graph.GetPieces()[1]->y, -2);
  EXPECT_TRUE(graph.GetPieces()[1]->reported);

  // Built again, it holds the same; cleared, nothing.
  ASSERT_EQ(graph.Build(), 2);
  // Still five and not ten: Build() starts afresh instead of adding to the earlier result.
  EXPECT_EQ(graph.GetNodes().size(), 5u);
  graph.Clear();
  EXPECT_TRUE(graph.GetNodes().empty());
  EXPECT_TRUE(graph.GetEdges().empty());
  EXPECT_TRUE(graph.GetPieces().empty());
}

// A walk that recursed once per wire would go 20000 calls deep here, so this guards the graph
// against long chains as well as checking the count.
TEST(ErcLookups, WireGraphTakesALongChainAsOnePiece)
{
  tSchematicDrawing schematic;
  auto* net = new oNet(schematic.Sheet());
  schematic.Sheet()->Insert(net);
  oSegment* segment = schematic.Segment(net);
  // Listed from the far end, so that every new wire meets the chain only at its end.
  constexpr int kWires = 20000;
  for (int i = kWires; i > 0; --i)
    schematic.Wire(segment, i * 10, 0, (i - 1) * 10, 0);
  cSegmentWireGraph graph(segment);
  EXPECT_EQ(graph.Build(), 1);
  EXPECT_TRUE(graph.GetPieces().empty());
  // Neighbouring wires share a node, so a chain of n wires has n + 1 nodes: 20001 here, not 40000.
  EXPECT_EQ(graph.GetNodes().size(), size_t(kWires + 1));
}
