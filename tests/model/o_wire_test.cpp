/*
 * Exercises wires on their own and inside boards, signals, nets, buses and polygons. A wire's
 * kind, and with it its rights, drawing and file form, follows from its owner and layer together,
 * so most tests start by building an owner and hanging wires in it. Edits such as joining,
 * splitting and changing the layer work on the owner's child list, and their result is read back
 * from there with WiresOf. Coordinates are whole units, 320000 to the millimetre, and curves are
 * stored in millionths of a degree, positive for counter-clockwise. Some tests change program-wide
 * settings and put them back afterwards.
 */
#include "analytics_recorder.h"
#include "model/o_wire.h"

#include "commands/scriptreader.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "geometry/contour.h"
#include "geometry/shapes.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_net.h"
#include "model/o_polygo.h"
#include "model/o_segmen.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/parsexml.h"
#include "cstools.h"
#include "kelvorc.h"
#include "geometry/gridsnap.h"
#include "webapi/googleanalytics.h"
#include "output/anyplotdevice.h"

#include "test_objects.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace o_wire_test {

// A board drawing with its layers: the owner that wire readers and layer changes need.
struct tBoardDrawing {
  oDrawing drawing;
  oBoard* board = new oBoard(nullptr);
  tBoardDrawing()
  {
    drawing.AddBoardLayers();
    drawing.InstallRootObject(board);
  }
  oSignal* AddSignal(const QString& name)
  {
    oSignal* signal = new oSignal(nullptr);
    signal->SetName(name);
    board->Add(signal);
    return signal;
  }
};

// Collects the direct children that are wires, in list order, which several tests rely on by
// index. Other children answer null to ToWire and are skipped. The result is a snapshot, so it has
// to be taken again after an edit.
std::vector<oWire*> WiresOf(const oStructured* owner)
{
  std::vector<oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire())
      wires.push_back(wire);
  return wires;
}

// Reads one element as a child of the owner. The result is null when the reader drops or refuses
// the wire. Warnings and error are overwritten on each call, so a list that is used again holds
// the last read alone.
oWire* ReadWire(const QString& element, oAny* owner, QStringList* warnings = nullptr, QString* error = nullptr)
{
  cXmlReadContext context(element);
  // ReadXmlWire expects the context to stand on the start tag, so the document start is skipped
  // first. The end check stops the loop for text without an element.
  while (!context.atEnd() && !context.isStartElement())
    context.readNext();
  oWire* wire = oWire::ReadXmlWire(context, owner);
  if (warnings)
    *warnings = context.GetWarnings();
  if (error)
    *error = context.hasError() ? context.errorString() : QString();
  return wire;
}

// Creates a round-capped wire and hangs it in the owner, if there is one. Without an owner the
// wire stays with the caller.
oWire* MakeWire(oAny* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width = 100, int layer = 1,
                double degrees = 0)
{
  oWire* wire = new oWire(owner);
  wire->SetWithCurve(x1, y1, x2, y2, width, layer, 0, degrees, true);
  if (owner)
    owner->Add(wire);
  return wire;
}

// One owner of each wire kind.
struct tWireOwners {
  // The outer containers are plain members, while the segments and the polygon are created on the
  // heap and hung into them by the constructor. The polygon sits in a signal, so its wires are
  // edges although they are also below a signal.
  oSignal signal;
  oNet net;
  oSegment* netSegment = new oSegment(nullptr);
  oBus bus;
  oSegment* busSegment = new oSegment(nullptr);
  oPolygon* polygon = new oPolygon(nullptr);
  tWireOwners()
  {
    net.Add(netSegment);
    bus.Add(busSegment);
    signal.Add(polygon);
  }
};

} // namespace o_wire_test

using namespace o_wire_test;

// Each element is read and written again, and the text must come back unchanged. That holds only
// if default values are left out and coordinates lose nothing: 0.000003125 millimetres is exactly
// one drawing unit. A round cap is the default of an arc and is not written, a flat one is.
TEST(WireXml, RoundTripsWithEveryOptionalAttribute)
{
  tBoardDrawing setup;
  oSignal* signal = setup.AddSignal(QStringLiteral("GND"));
  const struct {
    const char* name;
    bool inSignal;
    const char* element;
  } cases[] = {
      {"straight", false, R"(<wire x1="1" y1="2" x2="3" y2="4" width="0.1524" layer="21"/>)"},
      {"styled flat arc, locked", false,
       R"(<wire x1="0" y1="0" x2="10" y2="0" width="0.5" layer="21" style="dashdot" curve="-90.5" cap="flat" locked="yes"/>)"},
      {"round arc writes no cap", true, R"(<wire x1="0" y1="0" x2="10" y2="0" width="0.5" layer="1" curve="45"/>)"},
      {"airwire with a span", true, R"(<wire x1="0" y1="0" x2="10" y2="5" width="0" layer="19" extent="1-16"/>)"},
      {"longdash", false, R"(<wire x1="-1.5" y1="0" x2="10" y2="0.000003125" width="0" layer="21" style="longdash"/>)"},
  };
  for (const auto& c : cases) {
    QStringList warnings;
    oWire* wire = ReadWire(QString::fromUtf8(c.element), c.inSignal ? static_cast<oAny*>(signal) : setup.board, &warnings);
    ASSERT_NE(wire, nullptr) << c.name;
    EXPECT_TRUE(warnings.isEmpty()) << c.name << ": " << warnings.join('|').toStdString();
    EXPECT_EQ(TestObjects::WrittenXml(*wire), QString::fromUtf8(c.element) + QLatin1Char('\n')) << c.name;
  }
}

TEST(WireXml, CurvesLoseWholeTurnsAndBadOnesBecomeStraight)
{
  tBoardDrawing setup;
  const struct {
    const char* curve;
    int32_t stored;
    bool warned;
  } cases[] = {
      {"90", 90000000, false},         {"360", 0, false},          {"-370.5", -10500000, false},
      {"720.25", 250000, false},       {"-359.9999999", 0, true},  {"359.99999995", 0, true},
      {"nan", 0, true},                {"inf", 0, true},           {"1e300", 0, false},
      {"0.0000001", 0, false},
  };
  for (const auto& c : cases) {
    QStringList warnings;
    const QString element =
        QStringLiteral(R"(<wire x1="0" y1="0" x2="10" y2="0" width="0.2" layer="21" curve="%1"/>)").arg(c.curve);
    oWire* wire = ReadWire(element, setup.board, &warnings);
    ASSERT_NE(wire, nullptr) << c.curve;
    EXPECT_EQ(wire->curve, c.stored) << c.curve;
    EXPECT_EQ(!warnings.isEmpty(), c.warned) << c.curve << ": " << warnings.join('|').toStdString();
    double cx, cy, radius = 0;
    if (wire->IsArc()) {
      wire->GetArcCenter(cx, cy, &radius);
      // A small curve over a long chord gives a huge circle, and its radius still has to fit a
      // 32-bit integer. The 0.25 degree arc over 3200000 units comes to about 733 million.
      EXPECT_LT(radius, 2147483648.0) << c.curve;
    }
  }
}

// Covers input that is repaired with a warning and input that yields no wire. An attribute that
// does not suit the wire is ignored and the rest is kept: the airwire comes out with width 0,
// while 0.2 millimetres on a track is stored as 64000.
TEST(WireXml, RepairsAndRefusals)
{
  tBoardDrawing setup;
  oSignal* signal = setup.AddSignal(QStringLiteral("VCC"));
  const int before = int(WiresOf(setup.board).size());
  // A zero-length arc is dropped without a message; a zero-length straight wire stays.
  QStringList warnings;
  EXPECT_EQ(ReadWire(QStringLiteral(R"(<wire x1="1" y1="1" x2="1" y2="1" width="0.2" layer="21" curve="90"/>)"),
                     setup.board, &warnings),
            nullptr);
  EXPECT_TRUE(warnings.isEmpty());
  // The dropped arc must not remain as a child of the board, so the count is checked as well as
  // the null result.
  EXPECT_EQ(int(WiresOf(setup.board).size()), before);
  EXPECT_NE(ReadWire(QStringLiteral(R"(<wire x1="1" y1="1" x2="1" y2="1" width="0.2" layer="21"/>)"), setup.board),
            nullptr);
  EXPECT_EQ(int(WiresOf(setup.board).size()), before + 1);

  const struct {
    const char* name;
    bool inSignal;
    const char* element;
    const char* warning;
    int32_t width;
    uint8_t extent;
  } cases[] = {
      {"airwire width", true, R"(<wire x1="0" y1="0" x2="1" y2="0" width="0.2" layer="19"/>)",
       "ignoring attribute  width=\"0.2\" in tag <wire>", 0, 1},
      {"span on a track", true, R"(<wire x1="0" y1="0" x2="1" y2="0" width="0.2" layer="1" extent="1-2"/>)",
       "ignoring attribute  extent=\"1-2\" in tag <wire>", 64000, 1},
      {"unknown attribute", false, R"(<wire x1="0" y1="0" x2="1" y2="0" width="0.2" layer="21" colour="red"/>)",
       "unknown attribute 'colour' in tag <wire>", 64000, 1},
  };
  for (const auto& c : cases) {
    oWire* wire = ReadWire(QString::fromUtf8(c.element), c.inSignal ? static_cast<oAny*>(signal) : setup.board, &warnings);
    ASSERT_NE(wire, nullptr) << c.name;
    ASSERT_EQ(warnings.size(), 1) << c.name;
    // The start of the message is left open and just its end is compared.
    EXPECT_TRUE(warnings[0].endsWith(QString::fromUtf8(c.warning))) << c.name << ": " << warnings[0].toStdString();
    EXPECT_EQ(wire->width, c.width) << c.name;
    EXPECT_EQ(wire->extent, c.extent) << c.name;
  }

  // Without a valid layer the read stops.
  for (const char* element : {R"(<wire x1="0" y1="0" x2="1" y2="0" width="0.2"/>)",
                              R"(<wire x1="0" y1="0" x2="1" y2="0" width="0.2" layer="91"/>)"}) {
    QString error;
    EXPECT_EQ(ReadWire(QString::fromUtf8(element), setup.board, &warnings, &error), nullptr) << element;
    EXPECT_EQ(error, QStringLiteral("invalid/missing attribute 'layer' in tag <wire>")) << element;
  }
}

// For a chord of 2000 and 90 degrees the centre lies 1000 to the left of the chord and the radius
// is 1000 times the square root of 2. Beyond a half circle, as with 270 degrees, the centre
// changes sides.
TEST(WireGeometry, ArcCentreAnglesAndLength)
{
  const double pi = M_PI;
  const struct {
    const char* name;
    int32_t x1, y1, x2, y2;
    double degrees;
    double cx, cy, radius, start, end, length;
  } cases[] = {
      {"quarter", 0, 0, 2000, 0, 90, 1000, 1000, 1000 * M_SQRT2, 1.25 * pi, 1.75 * pi, 0.5 * pi * 1000 * M_SQRT2},
      {"negative quarter", 0, 0, 2000, 0, -90, 1000, -1000, 1000 * M_SQRT2, 0.25 * pi, 0.75 * pi,
       0.5 * pi * 1000 * M_SQRT2},
      {"half", 1000, 0, -1000, 0, 180, 0, 0, 1000, 0, pi, 1000 * pi},
      {"negative half", 1000, 0, -1000, 0, -180, 0, 0, 1000, pi, 2 * pi, 1000 * pi},
      {"three quarters", 0, 0, 2000, 0, 270, 1000, -1000, 1000 * M_SQRT2, 0.75 * pi, 2.25 * pi,
       1.5 * pi * 1000 * M_SQRT2},
      {"straight", 0, 0, 3000, 4000, 0, 0, 0, 0, 0, 0, 5000},
  };
  for (const auto& c : cases) {
    oWire wire;
    wire.SetWithCurve(c.x1, c.y1, c.x2, c.y2, 0, 1, 0, c.degrees, true);
    double start, end, radius;
    // The angles run counter-clockwise from start to end for clockwise arcs too, so there the
    // start angle belongs to the second end. The end angle may pass a full turn: the three quarter
    // arc ends at 2.25 pi. A straight wire gives zeros.
    wire.GetArcAngles(start, end, &radius);
    if (wire.IsArc()) {
      double cx, cy;
      wire.GetArcCenter(cx, cy);
      EXPECT_NEAR(cx, c.cx, 1e-6) << c.name;
      EXPECT_NEAR(cy, c.cy, 1e-6) << c.name;
    }
    EXPECT_NEAR(radius, c.radius, 1e-6) << c.name;
    EXPECT_NEAR(start, c.start, 1e-9) << c.name;
    EXPECT_NEAR(end, c.end, 1e-9) << c.name;
    EXPECT_NEAR(wire.GetLength(), c.length, 1e-6) << c.name;
  }
  oWire point;
  point.Set(5, 5, 5, 5, 0, 1, 0);
  EXPECT_EQ(point.GetLength(), 0);
}

// Reversing swaps the ends and has to negate the curve as well. With the ends alone swapped the
// arc would bulge to the other side of the chord and have another centre.
TEST(WireGeometry, ReversedArcCoversTheSamePoints)
{
  oWire wire;
  wire.SetWithCurve(0, 0, 2000, 0, 0, 1, 0, 120, true);
  oWire reversed(wire);
  reversed.Reverse();
  double cx, cy, rx, ry, r1, r2;
  wire.GetArcCenter(cx, cy, &r1);
  reversed.GetArcCenter(rx, ry, &r2);
  EXPECT_NEAR(cx, rx, 1e-6);
  EXPECT_NEAR(cy, ry, 1e-6);
  EXPECT_EQ(reversed.OneEnd(), wire.OtherEnd());
  EXPECT_EQ(reversed.curve, -wire.curve);
}

// Distances are measured to the centre line: a point 300 above a wire of width 100 is 300 away.
// Beyond an end the end itself counts, so (1300, 400) gives 500 from a 300 by 400 triangle. The
// same holds for a point outside an arc's sweep, where (0, -1500) is 1802 from either end.
TEST(WireGeometry, DistanceToStraightAndArcWires)
{
  oWire straight;
  straight.Set(0, 0, 1000, 0, 100, 1, 0);
  oWire arc; // upper half circle of radius 1000 about the origin
  arc.SetWithCurve(1000, 0, -1000, 0, 100, 1, 0, 180, true);
  const struct {
    const oWire* wire;
    int32_t x, y, distance;
  } cases[] = {
      {&straight, 500, 300, 300}, {&straight, 1300, 400, 500}, {&straight, -30, -40, 50},
      {&arc, 0, 1500, 500},       {&arc, 0, 0, 1000},          {&arc, 1000, 0, 0},
      {&arc, 0, -1500, 1802},     {&arc, 700, 700, 11},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.wire->GetDistanceTo(c.x, c.y), c.distance) << c.x << "," << c.y;
}

// The centre is computed from two ends and a typed angle. The angle must be neither zero nor a
// whole turn or more; otherwise the function answers false and the outputs are not to be used. For
// 270 degrees the centre lies on the opposite side of the chord from 90.
TEST(WireGeometry, ArcCentreFromATypedAngle)
{
  const struct {
    double degrees;
    bool valid;
    int32_t cx, cy;
  } cases[] = {{90, true, 1000, 1000}, {-90, true, 1000, -1000}, {180, true, 1000, 0},
               {270, true, 1000, -1000}, {0, false, 0, 0}, {360, false, 0, 0}, {-400, false, 0, 0}};
  for (const auto& c : cases) {
    int32_t cx = 0, cy = 0;
    bool ccw = false;
    EXPECT_EQ(ComputeArcCenter(0, 0, 2000, 0, c.degrees, cx, cy, ccw), c.valid) << c.degrees;
    if (c.valid) {
      EXPECT_EQ(cx, c.cx) << c.degrees;
      EXPECT_EQ(cy, c.cy) << c.degrees;
    }
  }
}

namespace o_wire_test {
// Run cuts the wire according to its style and passes each piece to ProcessPiece. Just the rounded
// length is kept here, so a pattern can be compared as a plain list of numbers.
class tPieceCollector : public cWireStyleProcessor {
public:
  using cWireStyleProcessor::cWireStyleProcessor;
  void ProcessPiece(const oWire& piece) override { lengths.push_back(std::lround(piece.GetLength())); }
  std::vector<long> lengths;
};
} // namespace o_wire_test

// Dash lengths scale with the width and the pattern is fitted to the wire. With width 64000 a
// short dash is 384000 long; five of them leave 1280000 of the 3200000 units for four gaps of
// 320000. A long-dashed wire needs room for two dashes and a gap: 3200000 is too short and stays
// whole, 3360000 is cut.
TEST(WireStyles, DashPatterns)
{
  const struct {
    const char* name;
    int style;
    int32_t length, width;
    std::vector<long> pieces;
  } cases[] = {
      {"continuous", 0, 3200000, 64000, {3200000}},
      {"shortdash", 2, 3200000, 64000, {384000, 384000, 384000, 384000, 384000}},
      {"longdash too short for a gap", 1, 3200000, 64000, {3200000}},
      {"longdash", 1, 3360000, 64000, {1440000, 1440000}},
      {"dashdot", 3, 3200000, 64000, {1360000, 41600, 1360000}},
  };
  for (const auto& c : cases) {
    oWire wire;
    wire.Set(0, 0, c.length, 0, c.width, 21, c.style);
    tPieceCollector collector(&wire, nullptr);
    collector.Run();
    ASSERT_EQ(collector.lengths.size(), c.pieces.size()) << c.name;
    // Dash positions are rounded to whole units at both ends, so a piece may differ by a unit or
    // two.
    for (size_t i = 0; i < c.pieces.size(); ++i)
      EXPECT_NEAR(collector.lengths[i], c.pieces[i], 2) << c.name << " piece " << i;
  }
  // Pieces of an arc stay on its circle, from the first end to the second.
  oWire arc;
  arc.SetWithCurve(3200000, 0, -3200000, 0, 64000, 21, 2, 180, true);
  tPieceCollector collector(&arc, nullptr);
  collector.Run();
  EXPECT_GT(collector.lengths.size(), 5u);
}

// Neither layer nor owner decides the kind alone. Layer 19 makes an airwire only inside a signal,
// and a wire on layer 91 counts as a net wire in a net segment but not in a bus segment. The pick
// mask of an airwire and that of a locked wire lack the bit 0x8000 which the other rows have.
TEST(WireKinds, KindsFollowTheOwner)
{
  tWireOwners owners;
  oSignal& signal = owners.signal;
  oSegment* netSegment = owners.netSegment;
  oSegment* busSegment = owners.busSegment;
  oPolygon& polygon = *owners.polygon;
  const struct {
    const char* name;
    oAny* owner;
    int layer;
    bool air, net, bus, edge;
    uint32_t pickMask;
  } cases[] = {
      {"airwire", &signal, 19, true, false, false, false, 8578},
      {"track", &signal, 1, false, false, false, false, 41346},
      {"net wire", netSegment, 91, false, true, false, false, 41346},
      {"bus wire", busSegment, 92, false, false, true, false, 41346},
      {"net layer in a bus", busSegment, 91, false, false, false, false, 41346},
      {"polygon edge", &polygon, 1, false, false, false, true, 41346},
      {"unowned on 19", nullptr, 19, false, false, false, false, 41346},
  };
  for (const auto& c : cases) {
    oWire* wire = new oWire(c.owner);
    wire->Set(0, 0, 100, 0, 10, c.layer, 0);
    EXPECT_EQ(wire->IsAirWire(), c.air) << c.name;
    EXPECT_EQ(wire->IsNetWire(), c.net) << c.name;
    EXPECT_EQ(wire->IsBusWire(), c.bus) << c.name;
    EXPECT_EQ(wire->IsPolygonEdge(), c.edge) << c.name;
    EXPECT_EQ(wire->GetPickMask(), c.pickMask) << c.name;
    wire->locked = true;
    EXPECT_EQ(wire->GetPickMask(), 8578u) << c.name;
    // The wire got its owner through the constructor alone and was never added to the owner's
    // list, so it is deleted here.
    delete wire;
  }
  // Rights: a straight wire has no cap to change, a polygon edge neither.
  oWire straight(nullptr);
  // The numbers passed to CanChangeProperty are the kinds used in the table of rights further
  // down: 1 is the width, 2 the style, 3 the cap.
  straight.Set(0, 0, 10, 0, 1, 21, 0);
  EXPECT_FALSE(straight.CanChangeProperty(3));
  oWire edge(&polygon);
  edge.SetWithCurve(0, 0, 10, 0, 1, 1, 0, 90, true);
  EXPECT_FALSE(edge.CanChangeProperty(3));
  EXPECT_FALSE(edge.CanChangeProperty(2));
  oWire air(&signal);
  air.Set(0, 0, 10, 0, 0, 19, 0);
  EXPECT_FALSE(air.CanChangeProperty(1));
  EXPECT_TRUE(air.Empty() == false);
  // Bringing both ends together makes an ordinary wire empty, while an airwire still links two
  // things at the same place and must survive a cleanup of empty wires.
  air.x2 = 0;
  EXPECT_FALSE(air.Empty()); // a zero-length airwire is not empty
  straight.x2 = 0;
  EXPECT_TRUE(straight.Empty());
}

// Optimize joins wires that lie on one line, share an end and agree in width and layer. Of two
// identical wires the wider one stays. Overlapping wires from a shared end are turned into two
// that no longer overlap: 0 to 1000 and 0 to 500 become 0 to 500 and 500 to 1000.
TEST(WireJoining, CollinearPiecesJoinAndOthersStay)
{
  const struct {
    const char* name;
    std::vector<std::vector<int32_t>> wires; // x1 y1 x2 y2 width layer curve-degrees
    std::vector<std::vector<int32_t>> expected; // remaining x1 y1 x2 y2 width, in list order
  } cases[] = {
      {"end to end", {{0, 0, 1000, 0, 10, 1, 0}, {1000, 0, 3000, 0, 10, 1, 0}}, {{3000, 0, 0, 0, 10}}},
      {"diagonal chain",
       {{0, 0, 100, 100, 10, 1, 0}, {100, 100, 300, 300, 10, 1, 0}, {300, 300, 400, 400, 10, 1, 0}},
       {{0, 0, 400, 400, 10}}},
      {"overlapping from a shared end", {{0, 0, 1000, 0, 10, 1, 0}, {0, 0, 500, 0, 10, 1, 0}},
       {{500, 0, 1000, 0, 10}, {0, 0, 500, 0, 10}}},
      {"identical, wider survives", {{0, 0, 1000, 0, 10, 1, 0}, {1000, 0, 0, 0, 12, 1, 0}}, {{1000, 0, 0, 0, 12}}},
      {"different widths", {{0, 0, 1000, 0, 10, 1, 0}, {1000, 0, 2000, 0, 12, 1, 0}},
       {{0, 0, 1000, 0, 10}, {1000, 0, 2000, 0, 12}}},
      {"different layers", {{0, 0, 1000, 0, 10, 1, 0}, {1000, 0, 2000, 0, 10, 16, 0}},
       {{0, 0, 1000, 0, 10}, {1000, 0, 2000, 0, 10}}},
      {"a corner", {{0, 0, 1000, 0, 10, 1, 0}, {1000, 0, 1000, 1000, 10, 1, 0}},
       {{0, 0, 1000, 0, 10}, {1000, 0, 1000, 1000, 10}}},
      {"an arc", {{0, 0, 1000, 0, 10, 1, 0}, {1000, 0, 2000, 0, 10, 1, 90}},
       {{0, 0, 1000, 0, 10}, {1000, 0, 2000, 0, 10}}},
      // Products near 4e17 differ by one: only exact integers see that these bend.
      {"almost parallel, far out",
       {{-640000000, -639999999, 0, 0, 10, 1, 0}, {0, 0, 639999999, 639999998, 10, 1, 0}},
       {{-640000000, -639999999, 0, 0, 10}, {0, 0, 639999999, 639999998, 10}}},
  };
  cLayerSet layers;
  // The range includes layers 1 and 16, so the row with different layers is refused because the
  // layers differ and not because one of them is left out.
  layers.InsertRange(1, 16);
  for (const auto& c : cases) {
    tBoardDrawing board;
    oSignal& signal = *board.AddSignal(QStringLiteral("S"));
    for (const auto& w : c.wires)
      MakeWire(&signal, w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    signal.Optimize(layers);
    const std::vector<oWire*> left = WiresOf(&signal);
    ASSERT_EQ(left.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < left.size(); ++i) {
      const auto& e = c.expected[i];
      // A join may turn a wire round, so both directions are accepted. The position in the list
      // and the width still have to match.
      const bool same = left[i]->x1 == e[0] && left[i]->y1 == e[1] && left[i]->x2 == e[2] && left[i]->y2 == e[3];
      const bool reversed = left[i]->x1 == e[2] && left[i]->y1 == e[3] && left[i]->x2 == e[0] && left[i]->y2 == e[1];
      EXPECT_TRUE(same || reversed) << c.name << " wire " << i << ": " << left[i]->x1 << "," << left[i]->y1 << " "
                                    << left[i]->x2 << "," << left[i]->y2;
      EXPECT_EQ(left[i]->width, e[4]) << c.name;
    }
  }
}

// While the global deferral is not zero, Optimize leaves the wires alone and sets the value to 1
// as a note that it was asked. The 5 is chosen to make that change visible.
TEST(WireJoining, DeferredOptimizeOnlyRecordsTheRequest)
{
  tBoardDrawing board;
    oSignal& signal = *board.AddSignal(QStringLiteral("S"));
  MakeWire(&signal, 0, 0, 1000, 0);
  MakeWire(&signal, 1000, 0, 2000, 0);
  cLayerSet layers;
  layers.Insert(1);
  OptimizeDeferral = 5;
  signal.Optimize(layers);
  EXPECT_EQ(OptimizeDeferral, 1);
  EXPECT_EQ(WiresOf(&signal).size(), 2u);
  // The deferral must be back at zero before Optimize works again. It is shared by the whole
  // program, so leaving it set would also stop later tests from joining.
  OptimizeDeferral = 0;
  signal.Optimize(layers);
  EXPECT_EQ(WiresOf(&signal).size(), 1u);
}

// A straight wire is cut even 3 units from its end, but a point on the end itself cuts nothing,
// since one part would have no length. A point 10 units beside the wire is ignored. The arc, asked
// with a tolerance of 5, stays whole when the point is 3 units from its end.
TEST(WireSplitting, SplitWiresAtAPointOnTheWire)
{
  const struct {
    const char* name;
    double degrees;
    int32_t x, y;
    size_t wires;
  } cases[] = {
      {"straight, near an end", 0, 3, 0, 2},
      {"straight, middle", 0, 500, 0, 2},
      {"at an end", 0, 1000, 0, 1},
      {"off the wire", 0, 500, 10, 1},
      {"arc, 3 from an end", 180, 1000 - 3, 0, 1},
  };
  cLayerSet layers;
  layers.Insert(1);
  for (const auto& c : cases) {
    oSignal signal;
    if (c.degrees == 0)
      MakeWire(&signal, 0, 0, 1000, 0);
    else
      MakeWire(&signal, 1000, 0, -1000, 0, 100, 1, c.degrees);
    signal.SplitWiresAt(layers, c.x, c.y, c.degrees == 0 ? 0 : 5);
    const std::vector<oWire*> wires = WiresOf(&signal);
    ASSERT_EQ(wires.size(), c.wires) << c.name;
    // The parts follow each other in the list and meet exactly at the point, and the second one
    // still ends where the uncut wire did.
    if (c.wires == 2) {
      EXPECT_EQ(wires[0]->OtherEnd(), tPoint(c.x, c.y)) << c.name;
      EXPECT_EQ(wires[1]->OneEnd(), tPoint(c.x, c.y)) << c.name;
      EXPECT_EQ(wires[1]->OtherEnd(), tPoint(1000, 0)) << c.name;
    }
  }
}

// Cutting with a gap asks for a place and a gap width. Here the width given is 0 and the gap comes
// out as 100, the wire's own width: it reaches from 450 to 550 around the cut. The callback is
// told the end on each side of the gap.
TEST(WireSplitting, SplitAtCutsAGap)
{
  // Outside a signal the cut wire goes; inside one it bridges the gap as an airwire.
  for (bool inSignal : {false, true}) {
    tBoardDrawing setup;
    oStructured* owner = inSignal ? static_cast<oStructured*>(setup.AddSignal(QStringLiteral("A"))) : setup.board;
    oWire* wire = MakeWire(owner, 0, 0, 1000, 0, 100, inSignal ? 1 : 21);
    std::vector<oWire*> pieces;
    std::vector<tPoint> gapEnds;
    ASSERT_TRUE(wire->SplitAt(500, 0, 0, &pieces, [&](oWire*, oWire*, tPoint p) { gapEnds.push_back(p); }));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->OtherEnd(), tPoint(450, 0));
    EXPECT_EQ(pieces[1]->OneEnd(), tPoint(550, 0));
    EXPECT_EQ(gapEnds, (std::vector<tPoint>{tPoint(450, 0), tPoint(550, 0)}));
    const std::vector<oWire*> left = WiresOf(owner);
    if (inSignal) {
      ASSERT_EQ(left.size(), 3u);
      EXPECT_TRUE(wire->IsAirWire());
      EXPECT_EQ(wire->OneEnd(), tPoint(450, 0));
      EXPECT_EQ(wire->OtherEnd(), tPoint(550, 0));
      EXPECT_EQ(wire->width, 0);
    } else {
      EXPECT_EQ(left.size(), 2u);
      // On a board the cut wire has left the list, so the pointer is just compared and not
      // followed.
      EXPECT_EQ(std::count(left.begin(), left.end(), wire), 0);
    }
  }
  // Points that do not project inside the wire, or an arc narrower than the gap.
  oSignal signal;
  // A cut needs its place inside the wire. The projections at -10 and 1010 lie beyond the ends,
  // and a gap of 200 is as wide as the whole arc of radius 100.
  oWire* straight = MakeWire(&signal, 0, 0, 1000, 0);
  EXPECT_FALSE(straight->SplitAt(-10, 0, 0));
  EXPECT_FALSE(straight->SplitAt(1010, 50, 0));
  oWire* arc = MakeWire(&signal, 100, 0, -100, 0, 10, 1, 180);
  EXPECT_FALSE(arc->SplitAt(0, 100, 200));
  // A refused cut must leave the owner as it was, with just the two wires that were put in.
  EXPECT_EQ(WiresOf(&signal).size(), 2u);
}

TEST(WireSplitting, SplitAlongSeveralPoints)
{
  tBoardDrawing setup;
  oWire* wire = MakeWire(setup.board, 0, 0, 3000, 0, 0, 21);
  // Two points on the wire give three pieces. With an empty list there is nothing to cut and the
  // answer is false.
  EXPECT_TRUE(wire->SplitAlong({tPoint(1000, 0), tPoint(2000, 0)}, 100));
  std::vector<oWire*> left = WiresOf(setup.board);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_FALSE(wire->SplitAlong({}, 100));
}

// A wire on a signal layer belongs in a signal, one on other layers directly on the board, so
// changing the layer can change the parent. A loose wire moved to layer 1 gets a new signal with a
// name of its own.
TEST(WireEditing, ChangeLayerMovesBetweenBoardAndSignals)
{
  tBoardDrawing setup;
  oWire* loose = MakeWire(setup.board, 0, 0, 1000, 0, 100, 21);
  loose->ChangeLayer(1);
  ASSERT_NE(loose->Parent(), nullptr);
  oSignal* created = loose->Parent()->ToSignal();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Parent(), setup.board);
  EXPECT_FALSE(created->GetName().isEmpty());
  EXPECT_EQ(loose->layer, 1);

  oSignal* signal = setup.AddSignal(QStringLiteral("CLK"));
  oWire* track = MakeWire(signal, 0, 0, 1000, 0, 100, 1);
  const struct {
    int layer;
    bool inSignal;
  } steps[] = {{16, true}, {21, false}, {16, true}};
  // The steps build on each other: 1 to 16 stays among signal layers, 21 moves the wire out to the
  // board, and 16 brings it into a signal again.
  for (const auto& s : steps) {
    track->ChangeLayer(s.layer);
    EXPECT_EQ(track->layer, s.layer);
    ASSERT_NE(track->Parent(), nullptr);
    EXPECT_EQ(track->Parent()->ToSignal() != nullptr, s.inSignal) << s.layer;
  }
  // A layer outside the allowed set changes nothing.
  track->ChangeLayer(256);
  EXPECT_EQ(track->layer, 16);
}

// Ripup turns a routed wire into an airwire with width 0 and the span 0xF0. It answers false and
// changes nothing for a locked wire, and false again for one that already is an airwire.
TEST(WireEditing, RipupMakesAnAirwire)
{
  oSignal signal;
  oWire* wire = MakeWire(&signal, 0, 0, 1000, 0, 100, 1, 45);
  wire->locked = true;
  EXPECT_FALSE(wire->Ripup());
  EXPECT_EQ(wire->layer, 1);
  wire->locked = false;
  EXPECT_TRUE(wire->Ripup());
  EXPECT_TRUE(wire->IsAirWire());
  EXPECT_EQ(wire->width, 0);
  EXPECT_EQ(wire->extent, 0xF0);
  EXPECT_FALSE(wire->Ripup());
}

namespace o_wire_test {
// Records the calls a wire makes when it is drawn instead of painting anything, so tests can
// compare plain numbers. The brush is dropped.
class tLineDevice : public AnyPlotDevice {
public:
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
            const QBrush& = QBrush()) override
  {
    lines.push_back({x1, y1, x2, y2, width, layer});
  }
  void Arc(double x, double y, double radius, int width, double start, double sweep, uint8_t cap, uint16_t layer,
           const QBrush& = QBrush()) override
  {
    // An arc is stored twice, as width and layer for simple checks and with its full shape for
    // exact ones.
    arcs.push_back({width, layer});
    arcShapes.push_back({x, y, radius, double(width), start, sweep, double(cap), double(layer)});
  }
  std::vector<std::vector<int32_t>> lines;
  std::vector<std::vector<int32_t>> arcs;
  std::vector<std::vector<double>> arcShapes; // every argument but the brush
};
} // namespace o_wire_test

// An airwire without length would be invisible as a line, so it is drawn as two crossing diagonals
// that reach 162560 units to either side of its point.
TEST(WireDrawing, ZeroLengthAirwireIsACrossAndStylesAreCut)
{
  oSignal signal;
  oWire* air = MakeWire(&signal, 1000, 2000, 1000, 2000, 0, 19);
  tLineDevice device;
  air->Draw(device, nullptr, IdentityTransformation);
  const int32_t d = 162560;
  EXPECT_EQ(device.lines, (std::vector<std::vector<int32_t>>{{1000 - d, 2000 - d, 1000 + d, 2000 + d, 65024, 19},
                                                             {1000 - d, 2000 + d, 1000 + d, 2000 - d, 65024, 19}}));
  // The owning signal can hide its airwires; the wire looks this up when it is drawn and then
  // makes no call at all.
  signal.airwiresHidden = true;
  device.lines.clear();
  air->Draw(device, nullptr, IdentityTransformation);
  EXPECT_TRUE(device.lines.empty());

  oWire dashed;
  dashed.Set(0, 0, 3200000, 0, 64000, 21, 2);
  dashed.Draw(device, nullptr, IdentityTransformation);
  // The same length, width and style as the short-dash row of the pattern test, so five dashes
  // reach the device as five lines.
  EXPECT_EQ(device.lines.size(), 5u);
  oWire arc;
  arc.SetWithCurve(0, 0, 2000, 0, 50, 21, 0, 90, true);
  arc.Draw(device, nullptr, IdentityTransformation);
  EXPECT_EQ(device.arcs, (std::vector<std::vector<int32_t>>{{50, 21}}));
}

// Tracks and net wires share the number 36. A wire that fits none of the special kinds gets 16,
// for instance on the net layer inside a bus, or on layer 19 without an owner.
TEST(WireKinds, TypeNumbersOfTheWireKinds)
{
  tWireOwners owners;
  oSignal& signal = owners.signal;
  oSegment* netSegment = owners.netSegment;
  oSegment* busSegment = owners.busSegment;
  oPolygon* polygon = owners.polygon;
  oBoard board;
  const struct {
    const char* name;
    oAny* owner;
    int layer;
    int type;
  } cases[] = {
      {"airwire", &signal, 19, 0},      {"bus wire", busSegment, 92, 4}, {"polygon edge", polygon, 1, 26},
      {"track", &signal, 1, 36},        {"net wire", netSegment, 91, 36}, {"board line", &board, 21, 16},
      {"net layer in a bus", busSegment, 91, 16}, {"no owner", nullptr, 19, 16},
  };
  for (const auto& c : cases) {
    oWire wire(c.owner);
    wire.Set(0, 0, 10, 0, 1, c.layer, 0);
    EXPECT_EQ(wire.GetTypeId(), c.type) << c.name;
  }
}

// The answer is a bit mask: 1 for the first end, 2 for the second, 3 for both, which means the
// wire is held by its middle. The end zones cover an eighth of the length, so on 1000 units 125
// still picks the first end and 126 picks both.
TEST(WireGeometry, PickedEndsAndNearestPoints)
{
  oWire wire;
  wire.Set(0, 0, 1000, 0, 10, 1, 0);
  const struct {
    int32_t x, y;
    int ends;
  } picks[] = {{0, 0, 1}, {125, 0, 1}, {126, 0, 3}, {500, 50, 3}, {875, 0, 2}, {1000, 10, 2}, {874, 0, 3}};
  for (const auto& p : picks)
    EXPECT_EQ(wire.GetPickedEnds(p.x, p.y), p.ends) << p.x;
  // The nearest point is the foot of the perpendicular, held at an end when the foot would fall
  // outside the wire.
  const struct {
    tPoint in, out;
  } nearest[] = {{{300, 77}, {300, 0}}, {{-50, 5}, {0, 0}}, {{2000, -9}, {1000, 0}}};
  for (const auto& n : nearest)
    EXPECT_EQ(wire.GetNearestPoint(n.in, false, 0), n.out) << n.in.x;
  oWire steep;
  steep.Set(0, 0, 100, 1000, 10, 1, 0);
  // The foot lies at 0.495 of the wire, about (49.5, 495.05), and is rounded to whole units.
  EXPECT_EQ(steep.GetNearestPoint(tPoint(0, 500), false, 0), tPoint(50, 495));
}

// On an arc the straight distance to the ends misleads, so the position along the arc decides. The
// point (985, 174) lies 10 degrees into the quarter and picks the first end; (866, 500) lies at 30
// degrees and picks both. The lower half circles show that the middle is taken on the side where
// the arc really runs.
TEST(WireGeometry, PickedEndsOfArcsMeasureFromTheArcsMiddle)
{
  // Points on circles of radius 1000 about the origin.
  const struct {
    const char* name;
    int32_t x1, y1, x2, y2;
    double degrees;
    int32_t x, y;
    int ends;
  } cases[] = {
      {"quarter, near the first end", 1000, 0, 0, 1000, 90, 985, 174, 1},
      {"quarter, a third of the way", 1000, 0, 0, 1000, 90, 866, 500, 3},
      {"quarter, near the second end", 1000, 0, 0, 1000, 90, 174, 985, 2},
      {"upper half, near the first end", 1000, 0, -1000, 0, 180, 990, 141, 1},
      {"upper half, a sixth of the way", 1000, 0, -1000, 0, 180, 866, 500, 3},
      {"upper half, five sixths of the way", 1000, 0, -1000, 0, 180, -866, 500, 3},
      {"lower half, a sixth of the way", 1000, 0, -1000, 0, -180, 866, -500, 3},
      {"lower half, five sixths of the way", 1000, 0, -1000, 0, -180, -866, -500, 3},
      {"lower half, near the second end", 1000, 0, -1000, 0, -180, -990, -141, 2},
  };
  for (const auto& c : cases) {
    oWire arc;
    arc.SetWithCurve(c.x1, c.y1, c.x2, c.y2, 10, 1, 0, c.degrees, true);
    EXPECT_EQ(arc.GetPickedEnds(c.x, c.y), c.ends) << c.name;
  }
}

// The bounding box normally equals the extent, which is the radius of 1000 plus half the width of
// 100. With one end marked for dragging the arc may change to an unknown size, so the box becomes
// the whole drawing area.
TEST(WireGeometry, BoxesFollowTheDragMarks)
{
  oWire arc;
  arc.SetWithCurve(1000, 0, -1000, 0, 100, 1, 0, 180, true);
  const cBox extent = arc.GetExtent();
  EXPECT_EQ(extent, cBox(-1050, -50, 1050, 1050));
  EXPECT_EQ(arc.GetBoundingBox(), extent);
  arc.SetFlags(0x10);
  EXPECT_EQ(arc.GetBoundingBox(), DrawingArea);
  arc.SetFlags(0x20);
  // With both ends marked the arc moves as a whole and keeps its shape, so its own box is enough
  // again.
  EXPECT_EQ(arc.GetBoundingBox(), extent);
  arc.ClearFlags(0x30);
  arc.SetFlags(0x2000);
  // With this flag the box covers the full circle, including the lower half that the arc does not
  // run through.
  EXPECT_EQ(arc.GetBoundingBox(), cBox(-1050, -1050, 1050, 1050));
  oWire air;
  oSignal signal;
  oWire* point = MakeWire(&signal, 5, 5, 5, 5, 0, 19);
  // The cross that stands for a point-like airwire reaches 162560 units plus half its line width
  // of 65024, together 195072.
  EXPECT_EQ(point->GetExtent(), cBox(5 - 195072, 5 - 195072, 5 + 195072, 5 + 195072));
}

// The search walks in steps of 320, in y and x by turns, until the callback reports a free place.
// The start is not tried itself: a place that is free at once is (0, 320). Far out the walk goes
// towards smaller values so that it does not leave the drawing area.
TEST(WireEditing, ParkingPointSearchEnds)
{
  const struct {
    const char* name;
    tPoint start;
    int occupiedSteps; // steps that still find an object
    tPoint expected;
  } cases[] = {
      {"free at once", {0, 0}, 0, {0, 320}},
      {"third step", {0, 0}, 2, {320, 640}},
      {"far out steps back", {8128000, 9000000}, 1, {8127680, 8999680}},
      // Inside a pour every point is taken: the walk still ends.
      {"always occupied", {0, 0}, 1 << 30, {320 * (FreeWirePointSteps / 2), 320 * (FreeWirePointSteps / 2)}},
  };
  for (const auto& c : cases) {
    int calls = 0;
    // The callback counts its calls and reports an object for the first few of them, so the number
    // of steps taken is known exactly.
    const tPoint p = FindFreeWirePoint(c.start, [&](tPoint) { return calls++ < c.occupiedSteps; });
    EXPECT_EQ(p, c.expected) << c.name;
    // The limit on the steps is what ends the walk when no place is free. Half of the steps go to
    // each axis, which gives the last expected point.
    EXPECT_LE(calls, FreeWirePointSteps) << c.name;
  }
}

// Mirroring negates x, turns the sense of the arc and moves the wire from layer 1 to layer 16. The
// later steps go on with the same arc, so their expected points build on the earlier ones.
TEST(WireEditing, TransformMirrorsTheCurveAndMovesTheEnds)
{
  tBoardDrawing setup;
  oSignal* signal = setup.AddSignal(QStringLiteral("M"));
  oWire* arc = MakeWire(signal, 0, 0, 1000, 0, 10, 1, 90);
  cTransformation mirror(cRotation(cRotation::MirrorBit), 0, 0);
  arc->TransformUndoable(mirror, false);
  EXPECT_EQ(arc->OneEnd(), tPoint(0, 0));
  EXPECT_EQ(arc->OtherEnd(), tPoint(-1000, 0));
  EXPECT_EQ(arc->curve, -90000000);
  EXPECT_EQ(arc->layer, 16);
  cTransformation shift(cRotation(), 500, 0);
  arc->TransformUndoable(shift, false);
  EXPECT_EQ(arc->OneEnd(), tPoint(500, 0));
  // Only the second end marked: the first stays and the arc is fitted again.
  arc->SetFlags(0x20);
  arc->TransformUndoable(cTransformation(cRotation(), 0, 300), false);
  EXPECT_EQ(arc->OneEnd(), tPoint(500, 0));
  EXPECT_EQ(arc->OtherEnd(), tPoint(-500, 300));
  EXPECT_NE(arc->curve, 0);
  arc->ClearFlags(0xF0);
  // A wire that became empty leaves its owner.
  oWire* straight = MakeWire(signal, 0, 0, 1000, 0, 10, 1);
  straight->SetFlags(0x20);
  // The marked end moves by -1000 onto the first one. A straight wire without length has no place
  // in a signal, so it is removed during the transformation.
  straight->TransformUndoable(cTransformation(cRotation(), -1000, 0), false);
  const std::vector<oWire*> left = WiresOf(signal);
  EXPECT_EQ(std::count(left.begin(), left.end(), straight), 0);
}

// A straight wire of length 2000 whose middle is lifted by 500 becomes an arc of radius (1000*1000
// + 500*500) / (2*500) = 1250, with its centre at 500 - 1250 = -750. The half circle has its
// middle at y -1000; lowered by 250 it gives a radius of 1025 and a centre at -225.
TEST(WireEditing, DraggedByItsMiddleAWireKeepsTheArcItWasDrawnAs)
{
  // The ends stay and the arc runs through the shifted middle, as the drag showed it;
  // a shift along a straight wire leaves it straight.
  const struct {
    const char* name;
    double degrees;
    cTransformation shift;
    bool arc;
    double cx, cy, radius;
  } cases[] = {
      {"straight, middle lifted", 0, cTransformation(cRotation(), 0, 500), true, 1000, -750, 1250},
      {"straight, middle lowered", 0, cTransformation(cRotation(), 0, -500), true, 1000, 750, 1250},
      {"straight, shifted along itself", 0, cTransformation(cRotation(), 300, 0), false, 0, 0, 0},
      {"half circle, middle lowered", 180, cTransformation(cRotation(), 0, -250), true, 1000, -225, 1025},
  };
  for (const auto& c : cases) {
    tBoardDrawing setup;
    oSignal* signal = setup.AddSignal(QStringLiteral("M"));
    oWire* wire = MakeWire(signal, 0, 0, 2000, 0, 10, 1, c.degrees);
    wire->SetFlags(0x40);
    int32_t x1, y1, x2, y2;
    double cx, cy, r;
    bool ccw;
    // The geometry shown while dragging is taken first, from the still unchanged wire, because the
    // transformation below replaces the ends and curve it is computed from.
    wire->GetDrawGeometry(c.shift, x1, y1, x2, y2, cx, cy, r, ccw);
    wire->TransformUndoable(c.shift, false);
    wire->ClearFlags(0xF0);
    EXPECT_EQ(wire->OneEnd(), tPoint(0, 0)) << c.name;
    EXPECT_EQ(wire->OtherEnd(), tPoint(2000, 0)) << c.name;
    ASSERT_EQ(wire->IsArc(), c.arc) << c.name;
    if (!c.arc)
      continue;
    double ax, ay, radius;
    wire->GetArcCenter(ax, ay, &radius);
    EXPECT_NEAR(ax, c.cx, 0.5) << c.name;
    EXPECT_NEAR(ay, c.cy, 0.5) << c.name;
    EXPECT_NEAR(radius, c.radius, 0.5) << c.name;
    // The stored arc is the one that was drawn while dragging.
    EXPECT_NEAR(ax, cx, 0.5) << c.name;
    EXPECT_NEAR(ay, cy, 0.5) << c.name;
    EXPECT_EQ(wire->IsCounterClockwise(), ccw) << c.name;
  }
}

// MarkAtPoint decides what a move will take along. Picked at its second end the wire gets that
// end's mark, 0x20. A layer set without the wire's layer gives false, and so does a locked wire.
TEST(WireEditing, MarkingAtAPointForAMove)
{
  oBoard board;
  oWire* wire = MakeWire(&board, 0, 0, 1000, 0, 10, 21);
  cLayerSet layers;
  layers.Insert(21);
  uint8_t flag = 0;
  EXPECT_TRUE(wire->MarkAtPoint(1000, 0, layers, false, 0, flag));
  EXPECT_EQ(wire->GetFlags() & 0x2F0, 0x220u);
  // The marks of the first pick would mix with the next check, so they are cleared before the
  // refusals are tried.
  wire->ClearFlags(0xFFF);
  cLayerSet other;
  other.Insert(1);
  EXPECT_FALSE(wire->MarkAtPoint(1000, 0, other, false, 0, flag));
  wire->locked = true;
  EXPECT_FALSE(wire->MarkAtPoint(0, 0, layers, false, 0, flag));
  wire->locked = false;
  // A marked wire picked near its middle with the middle option is dragged as a whole.
  wire->SetFlags(ofMarked);
  EXPECT_TRUE(wire->MarkAtPoint(500, 0, layers, false, 0x4000000, flag));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(wire->GetFlags() & 0x40, 0x40u);
}

// The route starts at (1000, 0), in the middle of an existing wire. That wire has to be cut there,
// or the route would touch it without a common end. The route pieces are local objects, so the
// signal has to hold copies of them.
TEST(WireContainers, RoutedWiresAreInsertedAndJoined)
{
  tBoardDrawing board;
    oSignal& signal = *board.AddSignal(QStringLiteral("S"));
  MakeWire(&signal, 0, 0, 2000, 0, 10, 1);
  oWire a(nullptr), b(nullptr);
  a.Set(1000, 0, 1000, 1000, 10, 1, 0);
  b.Set(1000, 1000, 1000, 2000, 10, 1, 0);
  EXPECT_TRUE(signal.InsertRoutedWires({&a, &b}));
  // The old wire is split where the route starts; the two route pieces join.
  const std::vector<oWire*> wires = WiresOf(&signal);
  ASSERT_EQ(wires.size(), 3u);
  int vertical = 0;
  for (const oWire* w : wires)
    if (w->x1 == 1000 && w->x2 == 1000) {
      ++vertical;
      // The two vertical pieces of 1000 became a single wire of 2000, in either direction.
      EXPECT_EQ(std::abs(w->y2 - w->y1), 2000);
    }
  EXPECT_EQ(vertical, 1);
}

// Replaces wires of the signal by copies of a route, at the same place in the list, so the wire
// after them stays last. Route pieces without length are left out: three are passed and two
// arrive.
TEST(WireContainers, ReplaceWiresPutsTheRouteInPlace)
{
  tBoardDrawing board;
    oSignal& signal = *board.AddSignal(QStringLiteral("S"));
  oWire* first = MakeWire(&signal, 0, 0, 1000, 0);
  oWire* second = MakeWire(&signal, 1000, 0, 2000, 0);
  oWire* last = MakeWire(&signal, 2000, 0, 3000, 0);
  oWire r1(nullptr), r2(nullptr), empty(nullptr);
  r1.Set(0, 0, 1000, 500, 10, 1, 0);
  r2.Set(1000, 500, 2000, 0, 10, 1, 0);
  empty.Set(5, 5, 5, 5, 10, 1, 0);
  // Without a wire to replace, or with one that does not belong to the signal, the answer is null
  // and nothing is put in.
  EXPECT_EQ(signal.ReplaceWires(std::vector<oWire*>{}, {&r1}, false), nullptr);
  oWire stranger(nullptr);
  EXPECT_EQ(signal.ReplaceWires(&stranger, {&r1}, false), nullptr);
  oWire* result = signal.ReplaceWires({first, second}, {&r1, &empty, &r2}, false);
  ASSERT_NE(result, nullptr);
  const std::vector<oWire*> wires = WiresOf(&signal);
  ASSERT_EQ(wires.size(), 3u);
  EXPECT_EQ(wires[0]->OtherEnd(), tPoint(1000, 500));
  EXPECT_EQ(wires[1], result);
  EXPECT_EQ(wires[2], last);
  // Reversed: the copies come out in reverse order, each turned round.
  oWire* reversed = signal.ReplaceWires({wires[0], wires[1]}, {&r1, &r2}, true);
  const std::vector<oWire*> after = WiresOf(&signal);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0]->OneEnd(), tPoint(2000, 0));
  EXPECT_EQ(after[1]->OtherEnd(), tPoint(0, 0));
  EXPECT_EQ(after[0], reversed); // the last one added
}

// A wire gives the polygon calculation its outline, widened on both sides by an extension. A wire
// on another layer gives nothing and the answer is false. With option bit 1 a straight wire is
// passed as a line shape that carries its width, otherwise as a polygon.
TEST(WireDrawing, PolygonContribution)
{
  tContourList block(NewContour(4096));
  oWire straight;
  straight.Set(0, 0, 1000, 0, 100, 1, 0);
  EXPECT_FALSE(straight.AddToPolygonCalculator(*block, 10, 16, 0));
  ASSERT_TRUE(straight.AddToPolygonCalculator(*block, 10, 1, 1));
  EXPECT_TRUE(block->IsLineShape());
  EXPECT_EQ(block->GetPoint(2).x, 120); // width plus twice the extension
  ASSERT_TRUE(straight.AddToPolygonCalculator(*block, 10, 1, 0));
  EXPECT_EQ(block->GetShapeKind(), 'p');
  // Half the width of 100 plus the extension of 10 makes 60 on each side, and at the ends as well.
  EXPECT_EQ(block->GetBoundingBox(), cBox(-60, -60, 1060, 60));
  oWire arc;
  arc.SetWithCurve(1000, 0, -1000, 0, 100, 1, 0, 180, true);
  ASSERT_TRUE(arc.AddToPolygonCalculator(*block, 0, 1, 0));
  const cBox box = block->GetBoundingBox(true);
  // The band holds the true outer edge of the half ring, polygonised outside it.
  EXPECT_GE(box.top, 1050);
  EXPECT_LE(box.top, 1110);
  EXPECT_GE(box.right, 1050);
  EXPECT_LE(box.right, 1110);
  EXPECT_GE(box.bottom, -60);
}

namespace o_wire_test {
// Every point of a contour list, contour after contour.
std::vector<tPoint> AllContourPoints(const cContour* list)
{
  std::vector<tPoint> points;
  // The list ends with a terminator record and not with a null pointer, so the terminator is what
  // stops the loop.
  for (const cContour* c = list; !c->IsTerminator(); c = c->Next())
    for (int32_t i = 0; i < c->GetCount(); ++i)
      points.push_back(c->GetPoint(i));
  return points;
}
} // namespace o_wire_test

// The outline made by the wire is compared point by point with one built directly in the expected
// mode. That ties the option bits to the mode without writing down any coordinates.
TEST(WireDrawing, PolygonContributionToleranceFollowsTheOptions)
{
  // Option bit 0x4 clears bit 0 of the fine mode, 0x8 then bit 1 as well; 0x8 alone
  // changes nothing.
  const struct {
    int options;
    int mode;
  } cases[] = {{0, tmFine}, {0x8, tmFine}, {0x4, tmCoarse}, {0xC, tmMedium}, {0x2, tmFine}};
  oWire straight;
  straight.Set(0, 0, 3000000, 0, 2000000, 1, 0);
  oWire arc;
  arc.SetWithCurve(3000000, 0, -3000000, 0, 1000000, 1, 0, 180, false);
  std::vector<size_t> straightCounts;
  for (const auto& c : cases) {
    tContourList fromWire(NewContour(ArcScratchRecords));
    tContourList direct(NewContour(ArcScratchRecords));
    ASSERT_TRUE(straight.AddToPolygonCalculator(*fromWire, 100, 1, c.options)) << c.options;
    // The width passed here is 2000000 plus the extension of 100 on both sides.
    direct->SetRoundedLine(0, 0, 3000000, 0, 2000200, c.mode);
    EXPECT_EQ(AllContourPoints(fromWire.get()), AllContourPoints(direct.get())) << c.options;
    straightCounts.push_back(AllContourPoints(fromWire.get()).size());

    ASSERT_TRUE(arc.AddToPolygonCalculator(*fromWire, 100, 1, c.options)) << c.options;
    BuildArcContour(direct.get(), ArcScratchRecords, 0, 0, 3000000, 500000, 100, 0, M_PI, true, false, c.mode,
                    c.mode);
    EXPECT_EQ(AllContourPoints(fromWire.get()), AllContourPoints(direct.get())) << c.options;
  }
  // The modes really differ for a line this wide.
  EXPECT_GT(straightCounts[0], straightCounts[3]);
  EXPECT_GT(straightCounts[3], straightCounts[2]);
}

// JoinWires gives the surviving wire or null, and on null both wires stay. Style and cap must
// agree, even where the cap does not show on a straight wire. Two airwires join, but one without
// length is kept, since it marks a link at its point.
TEST(WireJoining, RefusalsAndAirwires)
{
  enum { Track, Air, ZeroAir };
  const struct {
    const char* name;
    int firstKind, secondKind;
    int secondStyle, secondCap;
    bool joined;
  } cases[] = {
      {"tracks", Track, Track, 0, 1, true},
      {"different style", Track, Track, 2, 1, false},
      {"different cap", Track, Track, 0, 0, false},
      {"airwires", Air, Air, 0, 1, true},
      {"airwire and a zero-length one", Air, ZeroAir, 0, 1, false},
      {"zero-length airwire first", ZeroAir, Air, 0, 1, false},
  };
  for (const auto& c : cases) {
    tBoardDrawing board;
    oSignal& signal = *board.AddSignal(QStringLiteral("S"));
    const auto make = [&](int kind, int32_t x1, int32_t x2) {
      if (kind == Track)
        return MakeWire(&signal, x1, 0, x2, 0, 10, 1);
      if (kind == Air)
        return MakeWire(&signal, x1, 0, x2, 0, 0, 19);
      // A zero-length airwire uses just the first x, so its second target is ignored and both ends
      // lie on the meeting point.
      return MakeWire(&signal, x1, 0, x1, 0, 0, 19);
    };
    oWire* a = make(c.firstKind, 0, 1000);
    oWire* b = make(c.secondKind, 1000, 2500);
    b->style = c.secondStyle;
    b->cap = c.secondCap;
    oWire* survivor = signal.JoinWires(a, b);
    EXPECT_EQ(survivor != nullptr, c.joined) << c.name;
    EXPECT_EQ(WiresOf(&signal).size(), c.joined ? 1u : 2u) << c.name;
    if (survivor) {
      const bool spans = (survivor->OneEnd() == tPoint(0, 0) && survivor->OtherEnd() == tPoint(2500, 0)) ||
                         (survivor->OneEnd() == tPoint(2500, 0) && survivor->OtherEnd() == tPoint(0, 0));
      EXPECT_TRUE(spans) << c.name;
    }
  }
}

// Flag 1 marks the first end as selected and 2 the second. The left wire grows over the right one,
// so its second end is now the right wire's far end and must take over that end's selection, while
// a mark on the vanished shared end is dropped. The first end's own mark stays.
TEST(WireJoining, TheJoinedWireKeepsTheFarEndsSelection)
{
  const struct {
    const char* name;
    uint32_t leftFlags, rightFlags;
    uint32_t expected; // the joined wire's end bits
  } cases[] = {
      {"far end selected", 0x0, 0x2, 0x2},
      {"shared end selected", 0x2, 0x1, 0x0},
      {"both ends selected: left as it was", 0x2, 0x3, 0x2},
      {"nothing selected", 0x1, 0x0, 0x1},
  };
  for (const auto& c : cases) {
    tBoardDrawing board;
    oSignal& signal = *board.AddSignal(QStringLiteral("S"));
    oWire* left = MakeWire(&signal, 0, 0, 2000, 0);
    oWire* right = MakeWire(&signal, 2000, 0, 3000, 0);
    left->SetFlags(c.leftFlags);
    right->SetFlags(c.rightFlags);
    ASSERT_EQ(signal.JoinWires(left, right), left) << c.name;
    EXPECT_EQ(left->OtherEnd(), tPoint(3000, 0)) << c.name;
    EXPECT_EQ(left->GetFlags() & 0x3, c.expected) << c.name;
  }
}

// An airwire may end where two tracks meet. Joining them removes that common end, so the absorbed
// wire stays as an airwire to keep the connection. Without such an airwire it goes away.
TEST(WireJoining, ASignalKeepsItsAirwireConnectionWhereTheWiresMeet)
{
  for (bool airwireThere : {false, true}) {
    tBoardDrawing board;
    oSignal& signal = *board.AddSignal(QStringLiteral("S"));
    oWire* left = MakeWire(&signal, 0, 0, 1000, 0);
    oWire* right = MakeWire(&signal, 1000, 0, 2000, 0);
    if (airwireThere)
      MakeWire(&signal, 1000, 0, 5000, 5000, 0, 19);
    ASSERT_EQ(signal.JoinWires(left, right), left);
    EXPECT_EQ(left->OtherEnd(), tPoint(2000, 0));
    const std::vector<oWire*> wires = WiresOf(&signal);
    const bool rightStays = std::count(wires.begin(), wires.end(), right) == 1;
    EXPECT_EQ(rightStays, airwireThere);
    if (rightStays) {
      EXPECT_TRUE(right->IsAirWire());
    }
  }
}

namespace o_wire_test {
// Sets the wire optimisation switch for one test and puts the store back afterwards.
struct tOptimizingSwitch {
  cSettingsStore& store = KelvoRc;
  const QString key = QStringLiteral("Option.Optimizing");
  // The members are initialised in the order they are declared, so the old state is read before a
  // test can change the setting.
  const bool had = store.Contains(key);
  const QString old = store.GetString(key);
  void Set(bool on) { store.SetBool(key, on); }
  ~tOptimizingSwitch()
  {
    // A key that was absent before is removed and not set to an empty text, so the store again
    // knows no value for it.
    if (had)
      store.Set(key, old);
    else
      store.Remove(key);
  }
};
} // namespace o_wire_test

// With the switch on, the two free pieces become one and the locked one remains, which makes two
// wires. With it off, the three real wires stay. The wire without length at (500, 500) is gone in
// both cases.
TEST(WireJoining, WithoutOptimizingOnlyZeroLengthWiresGo)
{
  tOptimizingSwitch optimizingSwitch;
  cLayerSet layers;
  layers.Insert(1);
  for (bool optimizing : {true, false}) {
    optimizingSwitch.Set(optimizing);
    tBoardDrawing board;
    oSignal& signal = *board.AddSignal(QStringLiteral("S"));
    MakeWire(&signal, 0, 0, 1000, 0);
    MakeWire(&signal, 1000, 0, 2000, 0);
    MakeWire(&signal, 500, 500, 500, 500);
    // A locked piece is never joined.
    oWire* locked = MakeWire(&signal, 2000, 0, 3000, 0);
    // The locked piece lies on the same line and shares an end, so the lock is the one thing that
    // keeps it from being joined.
    locked->locked = true;
    signal.Optimize(layers);
    EXPECT_EQ(WiresOf(&signal).size(), optimizing ? 2u : 3u) << optimizing;
    EXPECT_EQ(locked->OneEnd(), tPoint(2000, 0));
  }
}

// An airwire has no style and does not pass on its lock. The two are handled differently: the lock
// is accepted quietly and left out when writing, while the style is refused with a warning during
// reading.
TEST(WireXml, AirwiresDropWhatTheyCannotCarry)
{
  tBoardDrawing setup;
  oSignal* signal = setup.AddSignal(QStringLiteral("N1"));
  // A locked airwire keeps its flag but never writes it.
  QStringList warnings;
  oWire* locked = ReadWire(QStringLiteral(R"(<wire x1="0" y1="0" x2="1" y2="0" width="0" layer="19" locked="yes"/>)"),
                           signal, &warnings);
  ASSERT_NE(locked, nullptr);
  EXPECT_TRUE(warnings.isEmpty());
  EXPECT_TRUE(locked->locked);
  EXPECT_EQ(TestObjects::WrittenXml(*locked),
            QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0\" layer=\"19\"/>\n"));
  // A style on an airwire is reported in its written form and dropped.
  oWire* styled = ReadWire(QStringLiteral(R"(<wire x1="0" y1="0" x2="1" y2="0" width="0" layer="19" style="dashdot"/>)"),
                           signal, &warnings);
  ASSERT_NE(styled, nullptr);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].endsWith(QStringLiteral("ignoring attribute  style=\"dashdot\" in tag <wire>")))
      << warnings[0].toStdString();
  EXPECT_EQ(styled->style, 0);
}

// The reader reports a zero-length arc and a zero-length straight wire under different names. A
// zero-length airwire is normal and reports nothing.
TEST(WireXml, ZeroLengthWiresAreReportedToTheAnalytics)
{
  tBoardDrawing setup;
  oSignal* signal = setup.AddSignal(QStringLiteral("Z"));
  tAnalyticsRecorder& analytics = AnalyticsRecorder();
  const bool wasEnabled = analytics.IsEnabled();
  analytics.SetEnabled(true);
  // Hits left by earlier tests are taken out first, because the recorder is shared and the counts
  // below must cover one read each.
  analytics.TakePendingHits();
  const struct {
    const char* name;
    bool inSignal;
    const char* element;
    bool kept;
    const char* event; // empty: none
  } cases[] = {
      {"arc", false, R"(<wire x1="1" y1="1" x2="1" y2="1" width="0.2" layer="21" curve="90"/>)", false,
       "oWire-ParseXml-ZeroLengthArc"},
      {"straight", false, R"(<wire x1="1" y1="1" x2="1" y2="1" width="0.2" layer="21"/>)", true,
       "oWire-ParseXml-ZeroLength"},
      {"airwire", true, R"(<wire x1="1" y1="1" x2="1" y2="1" width="0" layer="19"/>)", true, ""},
      {"ordinary", false, R"(<wire x1="1" y1="1" x2="2" y2="1" width="0.2" layer="21"/>)", true, ""},
  };
  for (const auto& c : cases) {
    oWire* wire = ReadWire(QString::fromUtf8(c.element), c.inSignal ? static_cast<oAny*>(signal) : setup.board);
    EXPECT_EQ(wire != nullptr, c.kept) << c.name;
    const QStringList hits = analytics.TakePendingHits();
    if (*c.event) {
      ASSERT_EQ(hits.size(), 1) << c.name;
      EXPECT_EQ(hits[0], QStringLiteral("t=exception&exd=%1&exf=0").arg(QString::fromUtf8(c.event))) << c.name;
    } else {
      EXPECT_TRUE(hits.isEmpty()) << c.name;
    }
  }
  // Other tests use the same recorder, so its former state is put back.
  analytics.SetEnabled(wasEnabled);
}

// From (1000, 0) to (0, 1000) about the origin the way is 90 degrees counter-clockwise or 270
// clockwise, and the direction picks which. Direction 2 makes a straight wire, which gets a round
// cap even though a flat one was asked for.
TEST(WireSetters, ArcsFromCentresCurvesAndMovedEnds)
{
  const struct {
    const char* name;
    int direction;
    bool roundCap;
    int32_t curve;
    int cap;
  } byCentre[] = {
      {"counter-clockwise", 1, false, 90000000, 0},
      {"clockwise", 0, true, -270000000, 1},
      {"straight", 2, false, 0, 1},
  };
  for (const auto& c : byCentre) {
    oWire wire;
    wire.extent = 0x30;
    wire.locked = true;
    wire.SetArcByCenter(1000, 0, 0, 1000, 0, 0, 10, 21, 2, c.direction, c.roundCap);
    EXPECT_EQ(wire.curve, c.curve) << c.name;
    EXPECT_EQ(wire.cap, c.cap) << c.name;
    EXPECT_EQ(wire.OtherEnd(), tPoint(0, 1000)) << c.name;
    EXPECT_EQ(wire.style, 2) << c.name;
    EXPECT_EQ(wire.extent, 0x30) << c.name; // the plain setters leave the span and the lock
    EXPECT_TRUE(wire.locked) << c.name;
  }
  oWire flat;
  // The curve is 0.4 millionths of a degree and rounds to 0, so the flat cap that was asked for
  // does not apply.
  flat.SetWithCurve(0, 0, 10, 0, 1, 21, 0, 0.0000004, false);
  EXPECT_EQ(flat.curve, 0);
  EXPECT_EQ(flat.cap, 1); // nothing is left of the curve: a straight wire ends round
  flat.SetWithCurve(0, 0, 10, 0, 1, 21, 0, -45.5, false);
  EXPECT_EQ(flat.curve, -45500000);
  EXPECT_EQ(flat.cap, 0);

  // Moving an end of a quarter circle about the origin: with keep arc the centre stays.
  const struct {
    const char* name;
    double degrees;
    bool second, keepArc;
    tPoint to;
    int32_t curve;
  } moves[] = {
      {"second end round the same centre", 90, true, true, {-1000, 0}, 180000000},
      {"first end round the same centre", 90, false, true, {0, -1000}, 180000000},
      {"clockwise keeps its sign", -270, true, true, {-1000, 0}, -180000000},
      {"without keep arc", 90, true, false, {-1000, 0}, 90000000},
      {"straight", 0, true, true, {-1000, 0}, 0},
  };
  for (const auto& m : moves) {
    oWire wire;
    wire.SetWithCurve(1000, 0, 0, 1000, 10, 21, 0, m.degrees, true);
    wire.MoveEnd(m.second, m.to, m.keepArc);
    EXPECT_EQ(wire.GetEndPoint(m.second), m.to) << m.name;
    EXPECT_EQ(wire.curve, m.curve) << m.name;
  }
}

// Equality covers geometry, width, span, cap, style and layer. The lock and the route mark do not
// count, though copying and exchanging do carry the route mark along.
TEST(WireSetters, CopiesComparisonsAndRouteMarks)
{
  oWire original;
  original.SetWithCurve(1, 2, 3, 4, 5, 21, 2, 30, false);
  original.extent = 0x20;
  const struct {
    const char* name;
    void (*change)(oWire&);
    bool equal;
  } cases[] = {
      {"copy", [](oWire&) {}, true},
      {"locked", [](oWire& w) { w.locked = true; }, true},
      {"route mark", [](oWire& w) { w.routeMark = 3; }, true},
      {"curve", [](oWire& w) { w.curve = 1; }, false},
      {"x1", [](oWire& w) { w.x1 = 0; }, false},
      {"y1", [](oWire& w) { w.y1 = 0; }, false},
      {"x2", [](oWire& w) { w.x2 = 0; }, false},
      {"y2", [](oWire& w) { w.y2 = 0; }, false},
      {"width", [](oWire& w) { w.width = 0; }, false},
      {"extent", [](oWire& w) { w.extent = 1; }, false},
      {"cap", [](oWire& w) { w.cap = 1; }, false},
      {"style", [](oWire& w) { w.style = 0; }, false},
      {"layer", [](oWire& w) { w.layer = 1; }, false},
  };
  for (const auto& c : cases) {
    // The duplicate belongs to the caller, so the smart pointer frees it after each row.
    std::unique_ptr<oAny> copy(original.Duplicate());
    ASSERT_NE(copy->ToWire(), nullptr);
    c.change(*copy->ToWire());
    EXPECT_EQ(original.Equals(copy.get()), c.equal) << c.name;
  }
  TestObjects::tItem item(QStringLiteral("I"), 21);
  EXPECT_FALSE(original.Equals(&item));
  EXPECT_FALSE(original.Equals(nullptr));

  oWire other;
  other.Set(7, 8, 9, 10, 11, 1, 0);
  other.locked = true;
  other.routeMark = 4;
  oWire saved(original);
  // Exchange swaps the contents of two wires, lock and route mark included. Afterwards the other
  // wire equals the copy saved before.
  original.Exchange(&other);
  EXPECT_FALSE(original.Equals(&saved));
  EXPECT_EQ(original.OneEnd(), tPoint(7, 8));
  EXPECT_TRUE(original.locked);
  EXPECT_EQ(original.routeMark, 4);
  EXPECT_TRUE(other.Equals(&saved));
  EXPECT_FALSE(other.locked);
  original.Exchange(&item); // not a wire: nothing happens
  EXPECT_EQ(original.OneEnd(), tPoint(7, 8));
  oWire assigned;
  assigned.CopyFrom(original);
  EXPECT_TRUE(assigned.Equals(&original));
  EXPECT_EQ(assigned.routeMark, 4);

  // Airwires never carry a route mark.
  oSignal signal;
  oWire air(&signal), track(&signal);
  air.Set(0, 0, 10, 0, 0, 19, 0);
  track.Set(0, 0, 10, 0, 10, 1, 0);
  // Setting a mark on an airwire has no visible effect. For the track the question is asked again
  // on reading: once it moves to layer 19 its mark reads 0.
  air.SetRouteMark(2);
  track.SetRouteMark(2);
  EXPECT_EQ(air.GetRouteMark(), 0);
  EXPECT_EQ(track.GetRouteMark(), 2);
  track.layer = 19; // an airwire now: the mark it had is not reported
  EXPECT_EQ(track.GetRouteMark(), 0);
}

// GetEndAt gives 0 or 1 for an end and -1 for other points. When both ends coincide the first one
// wins. GetOtherEnd answers false for a point that is no end, and its output then has no meaning.
TEST(WireGeometry, EndQueries)
{
  oWire wire;
  wire.Set(0, 0, 1000, 0, 10, 1, 0);
  oWire point;
  point.Set(5, 5, 5, 5, 10, 1, 0);
  const struct {
    const oWire* wire;
    int32_t x, y;
    int end;
  } ends[] = {{&wire, 0, 0, 0}, {&wire, 1000, 0, 1}, {&wire, 500, 0, -1}, {&point, 5, 5, 0}};
  for (const auto& e : ends) {
    EXPECT_EQ(e.wire->GetEndAt(e.x, e.y), e.end) << e.x;
    EXPECT_EQ(e.wire->GetEndAt(tPoint(e.x, e.y)), e.end) << e.x;
    tPoint other;
    EXPECT_EQ(e.wire->GetOtherEnd(tPoint(e.x, e.y), other), e.end >= 0) << e.x;
    if (e.end >= 0) {
      // GetEndPoint takes true for the second end, so a hit on the first end is compared with the
      // second.
      EXPECT_EQ(other, e.wire->GetEndPoint(e.end == 0)) << e.x;
    }
  }
  EXPECT_EQ(wire.GetEndPoints(), (std::vector<tPoint>{tPoint(0, 0), tPoint(1000, 0)}));
  // A tie of the truncated distances goes to the first end.
  EXPECT_TRUE(wire.IsNearerToSecondEnd(tPoint(501, 0)));
  EXPECT_FALSE(wire.IsNearerToSecondEnd(tPoint(500, 0)));
  EXPECT_FALSE(wire.IsNearerToSecondEnd(tPoint(500, 20)));

  // A common end counts only on the same layer. When both ends are shared, the first end of the
  // wire that is asked is returned, whatever the direction of the other one.
  const struct {
    const char* name;
    int32_t x1, y1, x2, y2;
    int layer;
    bool shared;
    tPoint common;
  } commons[] = {
      {"second end to first", 1000, 0, 1000, 500, 1, true, {1000, 0}},
      {"first end to second", -300, 0, 0, 0, 1, true, {0, 0}},
      {"both ends, the first wins", 1000, 0, 0, 0, 1, true, {0, 0}},
      {"another layer", 1000, 0, 1000, 500, 2, false, {}},
      {"apart", 1, 1, 2, 2, 1, false, {}},
  };
  for (const auto& c : commons) {
    oWire other;
    other.Set(c.x1, c.y1, c.x2, c.y2, 10, c.layer, 0);
    tPoint common;
    EXPECT_EQ(wire.GetCommonEnd(&other, common), c.shared) << c.name;
    if (c.shared) {
      EXPECT_EQ(common, c.common) << c.name;
    }
  }

  // Tangents point out of the wire; an arc's turn the radius by a quarter.
  const struct {
    const char* name;
    double degrees;
    int end;
    tPoint tangent;
  } tangents[] = {
      {"straight first", 0, 0, {0, -1000}}, {"straight second", 0, 1, {0, 1000}},
      {"ccw first", 180, 0, {0, -1000}},    {"ccw second", 180, 1, {0, -1000}},
      {"cw first", -180, 0, {0, 1000}},     {"cw second", -180, 1, {0, 1000}},
      {"no such end", 180, 2, {0, 0}},
  };
  for (const auto& t : tangents) {
    oWire arc; // half circles of radius 1000 about the origin
    if (t.degrees == 0)
      arc.Set(1000, 0, 1000, 1000, 10, 1, 0);
    else
      arc.SetWithCurve(1000, 0, -1000, 0, 10, 1, 0, t.degrees, true);
    EXPECT_EQ(arc.GetEndTangent(t.end), t.tangent) << t.name;
  }
}

// The number of segments is meant for a full circle: 16 of them make steps of 22.5 degrees, so a
// quarter has four steps and five points. A short arc still gets one step, and a straight wire
// just its two ends. The points run from the first end to the second.
TEST(WireGeometry, ArcPolylines)
{
  const struct {
    const char* name;
    int32_t x1, y1, x2, y2;
    double degrees;
    int segments;
    bool shifted;
    std::vector<tPoint> points;
  } cases[] = {
      {"quarter", 1000, 0, 0, 1000, 90, 16, false,
       {{1000, 0}, {924, 383}, {707, 707}, {383, 924}, {0, 1000}}},
      {"clockwise quarter", 0, 1000, 1000, 0, -90, 16, false,
       {{0, 1000}, {383, 924}, {707, 707}, {924, 383}, {1000, 0}}},
      {"shifted", 1000, 0, 0, 1000, 90, 8, true, {{1010, 20}, {717, 727}, {10, 1020}}},
      {"one step", 1000, 0, 940, 342, 20, 16, false, {{1000, 0}, {940, 342}}},
      {"straight", 0, 0, 500, 0, 0, 16, false, {{0, 0}, {500, 0}}},
  };
  // The shift is applied to the finished points: (707, 707) becomes (717, 727).
  const cTransformation shift(cRotation(), 10, 20);
  for (const auto& c : cases) {
    oWire wire;
    wire.SetWithCurve(c.x1, c.y1, c.x2, c.y2, 10, 1, 0, c.degrees, true);
    EXPECT_EQ(wire.GetArcPolyline(c.segments, c.shifted ? &shift : nullptr), c.points) << c.name;
  }
}

// The wire that is asked may be an arc, the one passed in may not: the row against an arc reports
// no crossing. On the circle of radius 1000 a line at y 500 crosses at x -866 and 866, and the
// points come in the order of the passed wire. A wire without length works as a test for a single
// point.
TEST(WireGeometry, Crossings)
{
  oWire straight;
  straight.Set(0, 0, 1000, 1000, 10, 1, 0);
  oWire upper; // the upper half of the circle of radius 1000 about the origin
  upper.SetWithCurve(1000, 0, -1000, 0, 10, 1, 0, 180, true);
  const struct {
    const char* name;
    const oWire* wire;
    int32_t x1, y1, x2, y2;
    double degrees;
    std::vector<tPoint> points;
  } cases[] = {
      {"crossing", &straight, 0, 1000, 1000, 0, 0, {{500, 500}}},
      {"touching at an end", &straight, 1000, 1000, 2000, 0, 0, {{1000, 1000}}},
      {"parallel", &straight, 0, 10, 1000, 1010, 0, {}},
      {"short of it", &straight, 0, 1000, 400, 600, 0, {}},
      {"against an arc", &straight, 0, 1000, 1000, 0, 90, {}},
      {"line through the arc", &upper, -2000, 500, 2000, 500, 0, {{-866, 500}, {866, 500}}},
      {"line ending inside", &upper, -2000, 500, 0, 500, 0, {{-866, 500}}},
      {"below the arc", &upper, -2000, -500, 2000, -500, 0, {}},
      {"tangent", &upper, -2000, 1000, 2000, 1000, 0, {{0, 1000}}},
      {"missing the circle", &upper, -2000, 1500, 2000, 1500, 0, {}},
      {"point on the arc", &upper, 0, 1000, 0, 1000, 0, {{0, 1000}}},
      {"point inside", &upper, 0, 999, 0, 999, 0, {}},
  };
  for (const auto& c : cases) {
    oWire other;
    other.SetWithCurve(c.x1, c.y1, c.x2, c.y2, 10, 1, 0, c.degrees, true);
    std::vector<tPoint> points;
    EXPECT_EQ(c.wire->Intersect(&other, &points), !c.points.empty()) << c.name;
    EXPECT_EQ(points, c.points) << c.name;
    // The list of points is optional and must not influence the answer.
    EXPECT_EQ(c.wire->Intersect(&other), !c.points.empty()) << c.name;
  }
}

// With snapping the result has to be a grid point that lies exactly on the line. For slope one
// half those are (0, 0), (2g, g), (4g, 2g) and so on; from x 3.3g the nearest is 4g, at 0.7 steps
// against 1.3.
TEST(WireGeometry, NearestPointSnapsWhereTheLineMeetsTheGrid)
{
  cGridSnap grid;
  const int32_t g = RoundToInt(grid.GetStep(0));
  // The test points are fractions of the grid step cut to whole units, so the step must be large
  // enough for the cut not to matter.
  ASSERT_GT(g, 100);
  oWire wire; // slope one half: every second grid column has the line on a grid point
  wire.Set(0, 0, 10 * g, 5 * g, 10, 1, 0);
  const tPoint near(int32_t(3.3 * g), int32_t(1.65 * g));
  const tPoint foot = wire.GetNearestPoint(near, false, 0);
  EXPECT_LE(std::abs(foot.x - near.x), 1);
  EXPECT_LE(std::abs(foot.y - near.y), 1);
  EXPECT_EQ(wire.GetNearestPoint(near, true, 0), tPoint(4 * g, 2 * g));
  // Near an end the end itself is the nearest grid point of the line.
  EXPECT_EQ(wire.GetNearestPoint(tPoint(int32_t(0.7 * g), int32_t(0.35 * g)), true, 0), tPoint(0, 0));
  // No grid point of the line within a grid step: the foot stays.
  oWire steep;
  // Over a height of ten steps the line moves just a third of a step sideways, so around its
  // middle it meets no grid point.
  steep.Set(0, 0, g / 3, 10 * g, 10, 1, 0);
  const tPoint onSteep = steep.GetNearestPoint(tPoint(g / 6, 5 * g), false, 0);
  EXPECT_EQ(steep.GetNearestPoint(tPoint(g / 6, 5 * g), true, 0), onSteep);
}

// Two wires connect when they share an end on the same layer; crossing is not enough. A via
// connects at an end when its span covers the layer of the wire.
TEST(WireObject, ConnectionsPointsAndThermalSpokes)
{
  tBoardDrawing setup;
  oSignal* signal = setup.AddSignal(QStringLiteral("S"));
  oWire* wire = MakeWire(signal, 0, 0, 1000, 0, 10, 1);
  oWire* mask = MakeWire(signal, 0, 0, 1000, 0, 10, 29);
  const struct {
    const char* name;
    const oWire* wire;
    int32_t x, y;
    cViaSpan span;
    bool connected;
  } vias[] = {
      {"via at an end", wire, 1000, 0, 0xF0, true},
      {"via elsewhere", wire, 500, 0, 0xF0, false},
      {"via of other layers", wire, 1000, 0, 0x21, false},
      // The via's stop mask is no copper of its span.
      {"via under a mask wire", mask, 1000, 0, 0xF0, false},
  };
  for (const auto& v : vias) {
    oVia via(nullptr);
    via.Set(v.x, v.y, 20000, 10000, 0, v.span, true);
    if (v.wire == mask) {
      EXPECT_TRUE(via.IsOnLayer(29)); // the via answers for its stop mask
    }
    EXPECT_EQ(v.wire->IsConnectedTo(&via), v.connected) << v.name;
  }
  const struct {
    const char* name;
    int32_t x1, y1, x2, y2;
    int layer;
    bool connected;
  } wires[] = {
      {"shared end", 1000, 0, 1000, 500, 1, true},
      {"other layer", 1000, 0, 1000, 500, 16, false},
      {"crossing only", 500, -10, 500, 10, 1, false},
  };
  for (const auto& w : wires) {
    oWire other;
    other.Set(w.x1, w.y1, w.x2, w.y2, 10, w.layer, 0);
    EXPECT_EQ(wire->IsConnectedTo(&other), w.connected) << w.name;
  }
  TestObjects::tItem item(QStringLiteral("I"), 1);
  EXPECT_FALSE(wire->IsConnectedTo(&item));
  EXPECT_FALSE(wire->IsConnectedTo(nullptr));

  oWire* air = MakeWire(signal, 0, 0, 1000, 0, 0, 19);
  // A track on layer 1 connects for its own layer and for 0, 17 and 19, but not for 16. An airwire
  // accepts 1 and 16 alike, as well as 0 and 17, but not 19, so two airwires do not connect by
  // this question.
  const struct {
    const oWire* wire;
    int32_t x;
    int layer;
    bool at;
  } points[] = {
      {wire, 0, 1, true},   {wire, 1000, 19, true}, {wire, 0, 17, true}, {wire, 0, 0, true},
      {wire, 0, 16, false}, {wire, 0, 21, false},   {wire, 500, 1, false}, {air, 0, 1, true},
      {air, 1000, 16, true}, {air, 0, 17, true},    {air, 0, 0, true},   {air, 0, 19, false},
      {air, 0, 21, false},
  };
  for (const auto& p : points)
    EXPECT_EQ(p.wire->ConnectsAt(p.x, 0, p.layer), p.at) << (p.wire == air ? "airwire " : "wire ") << p.x << " on " << p.layer;

  // Thermal spokes: both ends in turn, then nothing.
  int state = 1;
  int32_t x = -1, y = -1;
  EXPECT_TRUE(wire->GetThermalSpokePoint(state, x, y, 1));
  EXPECT_EQ(tPoint(x, y), tPoint(0, 0));
  EXPECT_EQ(state, 2);
  EXPECT_TRUE(wire->GetThermalSpokePoint(state, x, y, 1));
  EXPECT_EQ(tPoint(x, y), tPoint(1000, 0));
  EXPECT_EQ(state, 0);
  EXPECT_FALSE(wire->GetThermalSpokePoint(state, x, y, 1));
  state = 7;
  EXPECT_FALSE(wire->GetThermalSpokePoint(state, x, y, 1));
  EXPECT_EQ(state, 0);
  state = 1;
  // On another layer the answer is false and the state stays untouched, unlike the end of the
  // loop, which leaves 0.
  EXPECT_FALSE(wire->GetThermalSpokePoint(state, x, y, 16));
  EXPECT_EQ(state, 1);
}

// A null transformation changes nothing and still answers true. A quarter turn takes (1000, 0) to
// (0, 1000) before the shift by 5 and leaves the curve alone, while mirroring negates it. The
// layer changes from 21 to 22 just for the wire that has a drawing.
TEST(WireObject, PlainTransformMirrorsThroughTheDrawingsTable)
{
  tBoardDrawing setup;
  oWire* inDrawing = MakeWire(setup.board, 0, 0, 1000, 0, 10, 21, 90);
  oWire loose;
  loose.SetWithCurve(0, 0, 1000, 0, 10, 21, 0, 90, true);
  EXPECT_TRUE(loose.Transform(nullptr));
  EXPECT_EQ(loose.OtherEnd(), tPoint(1000, 0));
  const cTransformation turn(cRotation(cRotation::QuarterTurn), 5, 0);
  EXPECT_TRUE(loose.Transform(&turn));
  EXPECT_EQ(loose.OneEnd(), tPoint(5, 0));
  EXPECT_EQ(loose.OtherEnd(), tPoint(5, 1000));
  EXPECT_EQ(loose.curve, 90000000);
  const cTransformation mirror(cRotation(cRotation::MirrorBit), 0, 0);
  EXPECT_TRUE(loose.Transform(&mirror));
  EXPECT_EQ(loose.curve, -90000000);
  EXPECT_EQ(loose.layer, 21); // no drawing, no mirror table
  EXPECT_TRUE(inDrawing->Transform(&mirror));
  EXPECT_EQ(inDrawing->OtherEnd(), tPoint(-1000, 0));
  EXPECT_EQ(inDrawing->curve, -90000000);
  EXPECT_EQ(inDrawing->layer, 22);
}

// The point about which a wire is moved or turned depends on its marks. An arc at rest gives the
// centre of its circle, one marked end gives that end, and both ends or the middle give the point
// halfway along the arc. A straight wire gives its midpoint.
TEST(WireGeometry, CentreForMovingAndRotating)
{
  const struct {
    const char* name;
    double degrees;
    uint32_t marks;
    tPoint centre;
  } cases[] = {
      {"straight", 0, 0, {500, 0}},
      {"arc not being moved", 180, 0, {0, 0}},
      {"first end only", 180, 0x10, {1000, 0}},
      {"second end only", 180, 0x20, {-1000, 0}},
      {"both ends", 180, 0x30, {0, 1000}},
      {"middle", 180, 0x40, {0, 1000}},
      {"straight by its middle", 0, 0x40, {500, 0}},
  };
  for (const auto& c : cases) {
    oWire wire;
    if (c.degrees == 0)
      wire.Set(0, 0, 1000, 0, 10, 1, 0);
    else
      wire.SetWithCurve(1000, 0, -1000, 0, 10, 1, 0, c.degrees, true);
    wire.SetFlags(c.marks);
    int32_t x, y;
    wire.GetCenter(x, y);
    EXPECT_EQ(tPoint(x, y), c.centre) << c.name;
  }
}

TEST(WireGeometry, GeometryWhileDragged)
{
  // Dragged by its middle: the ends stay and the arc runs through the shifted middle;
  // the turn of the move does not carry the grip round.
  oWire straight;
  straight.Set(0, 0, 2000, 0, 10, 1, 0);
  straight.SetFlags(0x40);
  int32_t x1, y1, x2, y2;
  double cx, cy, r;
  bool ccw;
  // The middle at (1000, 0) is shifted to (1000, 500). If the quarter turn were applied to it too,
  // it would swing about the origin and give quite another arc.
  straight.GetDrawGeometry(cTransformation(cRotation(cRotation::QuarterTurn), 0, 500), x1, y1, x2, y2, cx, cy, r, ccw);
  EXPECT_EQ(tPoint(x1, y1), tPoint(0, 0));
  EXPECT_EQ(tPoint(x2, y2), tPoint(2000, 0));
  EXPECT_EQ(cx, 1000);
  EXPECT_EQ(cy, -750);
  EXPECT_EQ(r, 1250);
  EXPECT_FALSE(ccw); // bulging to the left of the chord: clockwise

  // One end dragged: the arc keeps its shape, scaled to the new chord.
  const struct {
    // Doubling the chord to 4000 doubles the rest: the centre goes from (1000, 1000) to (2000,
    // 2000). A refitted radius comes out as a whole number, 2828, 707 or 1414, while an arc that
    // is merely shifted keeps its exact one.
    const char* name;
    cTransformation transformation;
    uint32_t marks;
    tPoint first, second;
    double cx, cy, radius;
    bool ccw;
  } arcs[] = {
      {"second end out", cTransformation(cRotation(), 2000, 0), 0x20, {0, 0}, {4000, 0}, 2000, 2000, 2828, true},
      {"first end in", cTransformation(cRotation(), 1000, 0), 0x10, {1000, 0}, {2000, 0}, 1500, 500, 707, true},
      {"second end mirrored", cTransformation(cRotation(cRotation::MirrorBit), 0, 0), 0x20, {0, 0}, {-2000, 0},
       -1000, 1000, 1414, false},
      {"whole arc shifted", cTransformation(cRotation(), 10, 20), 0, {10, 20}, {2010, 20}, 1010, 1020,
       1000 * M_SQRT2, true},
  };
  for (const auto& a : arcs) {
    oWire arc;
    arc.SetWithCurve(0, 0, 2000, 0, 10, 1, 0, 90, true);
    arc.SetFlags(a.marks);
    arc.GetDrawGeometry(a.transformation, x1, y1, x2, y2, cx, cy, r, ccw);
    EXPECT_EQ(tPoint(x1, y1), a.first) << a.name;
    EXPECT_EQ(tPoint(x2, y2), a.second) << a.name;
    EXPECT_NEAR(cx, a.cx, 1e-6) << a.name;
    EXPECT_NEAR(cy, a.cy, 1e-6) << a.name;
    EXPECT_NEAR(r, a.radius, 1e-6) << a.name;
    EXPECT_EQ(ccw, a.ccw) << a.name;
  }

  // A refit that would put the centre beyond the drawing area stops at its edge.
  oWire flat;
  // At 0.001 degrees over 2000 units the radius is already about 115 million. Scaling the chord a
  // thousandfold would put the centre far outside, so its y is held at 640000000 while its x stays
  // over the middle of the chord.
  flat.SetWithCurve(0, 0, 2000, 0, 10, 1, 0, 0.001, true);
  double fx, fy, fr;
  flat.GetArcCenter(fx, fy, &fr);
  flat.ScaleArcToEnds(tPoint(0, 0), tPoint(2000000, 0), fx, fy, false, fr);
  EXPECT_EQ(fy, 640000000);
  EXPECT_EQ(fx, 1000000);
}

namespace o_wire_test {
// Holds copies of the values to check, so nothing refers to a piece after its call has ended.
struct tPiece {
  tPoint first, second;
  int32_t curve;
  int cap, style, width, layer;
};

class tPieceRecorder : public cWireStyleProcessor {
public:
  using cWireStyleProcessor::cWireStyleProcessor;
  void ProcessPiece(const oWire& piece) override
  {
    pieces.push_back({piece.OneEnd(), piece.OtherEnd(), piece.curve, piece.cap, piece.style, piece.width, piece.layer});
  }
  std::vector<tPiece> pieces;
};

// Cuts a wire and gives its pieces in the order in which they were produced. The device is
// optional and matters where the pattern depends on the size of a pixel.
std::vector<tPiece> CutWire(const oWire& wire, AnyPlotDevice* device = nullptr)
{
  tPieceRecorder recorder(&wire, device);
  recorder.Run();
  return recorder.pieces;
}

// A screen on which two pixels are 50 drawing units.
class tCoarseScreen : public AnyPlotDevice {
public:
  int UnscaleX(int value) override { return value * 25; }
};
} // namespace o_wire_test

// The dash-dot pattern is symmetric about the middle at 1600000: the dot reaches 20800 to either
// side with a round cap and 80000 with a flat one. A style number without a pattern of its own is
// cut like dash-dot.
TEST(WireStyles, PiecesRunFromTheFirstEndToTheSecond)
{
  const int32_t L = 3200000;
  const struct {
    const char* name;
    int style, cap;
    std::vector<std::pair<int32_t, int32_t>> pieces; // x of both ends
  } cases[] = {
      {"dashdot, round cap", 3, 1, {{0, 1360000}, {1579200, 1620800}, {1840000, L}}},
      {"dashdot, flat cap", 3, 0, {{0, 1360000}, {1520000, 1680000}, {1840000, L}}},
      {"unknown style cut as dashdot", 7, 1, {{0, 1360000}, {1579200, 1620800}, {1840000, L}}},
      {"shortdash", 2, 1,
       {{0, 384000}, {704000, 1088000}, {1408000, 1792000}, {2112000, 2496000}, {2816000, L}}},
  };
  for (const auto& c : cases) {
    oWire wire;
    wire.Set(0, 0, L, 0, 64000, 21, c.style);
    wire.cap = c.cap;
    const std::vector<tPiece> pieces = CutWire(wire);
    ASSERT_EQ(pieces.size(), c.pieces.size()) << c.name;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_NEAR(pieces[i].first.x, c.pieces[i].first, 1) << c.name << " piece " << i;
      EXPECT_NEAR(pieces[i].second.x, c.pieces[i].second, 1) << c.name << " piece " << i;
      // The pieces are continuous themselves, or drawing them would cut them again. On a straight
      // wire they come out with a round cap even where the wire has a flat one.
      EXPECT_EQ(pieces[i].style, 0) << c.name;
      EXPECT_EQ(pieces[i].cap, 1) << c.name;
      EXPECT_EQ(pieces[i].width, 64000) << c.name;
      EXPECT_EQ(pieces[i].layer, 21) << c.name;
    }
    EXPECT_EQ(pieces.back().second, tPoint(L, 0)) << c.name; // the last dash reaches the end exactly
  }
  // A styled wire of no length is one piece.
  oWire tiny;
  tiny.Set(5, 5, 5, 5, 64000, 21, 2);
  const std::vector<tPiece> pieces = CutWire(tiny);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].first, tPoint(5, 5));
  EXPECT_EQ(pieces[0].second, tPoint(5, 5));
}

// The gap is twice the wire's width, and the dashes share what is left. With width 400 and length
// 9000, nine gaps of 800 leave 1800 for ten dashes of 180. Without a width two screen pixels take
// its place: 50 units, gaps of 100 and seven dashes sharing 400.
TEST(WireStyles, DottedPolygonEdgesFollowTheScreen)
{
  const struct {
    const char* name;
    int32_t width, length;
    bool screen, continuous;
    size_t pieces;
    double dash;
  } cases[] = {
      {"no device", 400, 9000, false, false, 10, 180},
      {"two pixels of 25 units", 0, 1000, true, false, 7, 400.0 / 7},
      {"drawn continuous", 400, 9000, false, true, 1, 9000},
  };
  // The option is program-wide, so its value is saved here and written back after the loop.
  const bool saved = CachedOptions.drawUnprocessedPolygonEdgesContinuous;
  for (const auto& c : cases) {
    CachedOptions.drawUnprocessedPolygonEdgesContinuous = c.continuous;
    oWire edge;
    edge.Set(0, 0, c.length, 0, c.width, 1, WireKinds::CutoutStyle);
    tCoarseScreen screen;
    const std::vector<tPiece> pieces = CutWire(edge, c.screen ? &screen : nullptr);
    ASSERT_EQ(pieces.size(), c.pieces) << c.name;
    for (const tPiece& piece : pieces)
      EXPECT_NEAR(piece.second.x - piece.first.x, c.dash, 1) << c.name;
  }
  CachedOptions.drawUnprocessedPolygonEdgesContinuous = saved;
}

// Both arcs start at (R, 0) and end at (-R, 0), one above the axis and one below. Their pieces
// must match with y and curve negated, in the same order, so the sense of the arc does not change
// where the dashes fall.
TEST(WireStyles, ClockwiseAndCounterClockwiseArcsMirrorEachOther)
{
  const int32_t R = 3200000;
  oWire upper, lower;
  upper.SetWithCurve(R, 0, -R, 0, 64000, 21, 2, 180, false);
  lower.SetWithCurve(R, 0, -R, 0, 64000, 21, 2, -180, false);
  const std::vector<tPiece> up = CutWire(upper), down = CutWire(lower);
  ASSERT_GT(up.size(), 5u);
  ASSERT_EQ(up.size(), down.size());
  EXPECT_EQ(up.front().first, tPoint(R, 0));
  EXPECT_EQ(down.front().first, tPoint(R, 0));
  EXPECT_EQ(up.back().second, tPoint(-R, 0));
  EXPECT_EQ(down.back().second, tPoint(-R, 0));
  for (size_t i = 0; i < up.size(); ++i) {
    EXPECT_EQ(down[i].first, tPoint(up[i].first.x, -up[i].first.y)) << i;
    EXPECT_EQ(down[i].second, tPoint(up[i].second.x, -up[i].second.y)) << i;
    EXPECT_GT(up[i].curve, 0) << i;
    EXPECT_EQ(down[i].curve, -up[i].curve) << i;
    EXPECT_EQ(up[i].cap, 0) << i; // a flat arc gives flat dashes
    // The ends are rounded to whole units, so they may lie up to one unit off the circle.
    EXPECT_NEAR(std::hypot(double(up[i].second.x), double(up[i].second.y)), R, 1) << i;
    EXPECT_GE(up[i].first.y, 0) << i;
  }
}

// A continuous quarter arc reaches the device as one call with centre, radius, start angle 0 and a
// sweep of pi/2 in radians. A dashed wire becomes one line per dash; the last runs from 2816000 to
// the end at 3200000.
TEST(WireStyles, TheDrawerHandsPiecesToTheDevice)
{
  tLineDevice device;
  oWire arc;
  arc.SetWithCurve(1000, 0, 0, 1000, 10, 21, 0, 90, false);
  cWireStyleDrawer(&arc, &device).Run();
  ASSERT_EQ(device.arcShapes.size(), 1u);
  const std::vector<double> expected{0, 0, 1000, 10, 0, M_PI / 2, 0, 21};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(device.arcShapes[0][i], expected[i], 1e-6) << i;
  EXPECT_TRUE(device.lines.empty());

  oWire dashed;
  dashed.Set(0, 0, 0, 3200000, 64000, 22, 2);
  cWireStyleDrawer(&dashed, &device).Run();
  ASSERT_EQ(device.lines.size(), 5u);
  EXPECT_EQ(device.lines[0], (std::vector<int32_t>{0, 0, 0, 384000, 64000, 22}));
  EXPECT_EQ(device.lines[4], (std::vector<int32_t>{0, 2816000, 0, 3200000, 64000, 22}));
  // Without a device nothing is drawn and nothing breaks.
  cWireStyleDrawer(&dashed, nullptr).Run();
}

// The writer can be told to leave out the lock. It also notes whether a locked attribute was
// really written, so the note must stay unset when the lock is omitted, even though the wire is
// locked.
TEST(WireXml, WriterOptionsDecideOnLockAndSelection)
{
  oWire wire;
  wire.Set(0, 0, 320000, 0, 32000, 21, 0);
  wire.locked = true;
  const QString plain = QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1\" layer=\"21\"");
  for (bool omit : {false, true}) {
    QString text;
    bool used = false;
    {
      cXmlWriter writer(&text);
      writer.SetOmit(xoLocked, omit);
      wire.WriteXml(writer);
      // The question has to be asked while the writer still exists, whereas the text is compared
      // after its scope has ended.
      used = writer.WasUsed(xuLocked);
    }
    EXPECT_EQ(text, plain + (omit ? QString() : QStringLiteral(" locked=\"yes\"")) + QStringLiteral("/>\n")) << omit;
    EXPECT_EQ(used, !omit) << omit;
  }
  // A selection writes only what is selected.
  EXPECT_EQ(TestObjects::WrittenXml(wire, true), QString());
  wire.SetFlags(ofSelected);
  EXPECT_EQ(TestObjects::WrittenXml(wire, true), plain + QStringLiteral(" locked=\"yes\"/>\n"));
}

// With a round cap half the width of 100 reaches below the chord, so the box starts at -50; a flat
// cap stops at 0. For an odd width the half is cut down: 101 adds 50 on each side.
TEST(WireGeometry, ExtentOfArcEnds)
{
  const struct {
    const char* name;
    int cap;
    cBox extent;
  } cases[] = {
      {"round ends reach below the chord", 1, cBox(-1050, -50, 1050, 1050)},
      {"flat ends stop at it", 0, cBox(-1050, 0, 1050, 1050)},
  };
  for (const auto& c : cases) {
    oWire arc; // the upper half of the circle of radius 1000 about the origin
    arc.SetWithCurve(1000, 0, -1000, 0, 100, 1, 0, 180, c.cap == 1);
    EXPECT_EQ(arc.GetExtent(), c.extent) << c.name;
  }
  oWire straight;
  straight.Set(0, 0, 1000, 500, 101, 1, 0);
  EXPECT_EQ(straight.GetExtent(), cBox(-50, -50, 1050, 550));
}

// A lock closes the layer, the ends and the curve but leaves width, style and cap open. An airwire
// allows a change of its groups alone. A polygon edge has neither style nor cap to change, even
// when it is an arc.
TEST(WireEditing, RightsFollowTheWireKind)
{
  tBoardDrawing setup;
  oSignal* signal = setup.AddSignal(QStringLiteral("S"));
  oPolygon* polygon = new oPolygon(nullptr);
  setup.board->Add(polygon);
  enum { Track, Arc, LockedArc, Airwire, EdgeArc, BoardWire };
  const struct {
    const char* name;
    int kind;
    // Rights to the layer, width, style, cap, first end, second end, curve, groups.
    std::vector<bool> rights;
  } cases[] = {
      {"straight track", Track, {true, true, true, false, true, true, true, true}},
      {"arc", Arc, {true, true, true, true, true, true, true, true}},
      {"locked arc", LockedArc, {false, true, true, true, false, false, false, true}},
      {"airwire", Airwire, {false, false, false, false, false, false, false, true}},
      {"polygon edge arc", EdgeArc, {true, true, false, false, true, true, true, true}},
      {"board wire", BoardWire, {true, true, true, false, true, true, true, true}},
  };
  const int kinds[] = {0, 1, 2, 3, 69, 72, 76, 112};
  for (const auto& c : cases) {
    oStructured* owner = c.kind == EdgeArc ? static_cast<oStructured*>(polygon)
                         : c.kind == BoardWire ? static_cast<oStructured*>(setup.board)
                                               : static_cast<oStructured*>(signal);
    oWire* wire = MakeWire(owner, 0, 0, 1000, 0, c.kind == Airwire ? 0 : 100, c.kind == Airwire ? 19 : 1,
                           c.kind == Arc || c.kind == LockedArc || c.kind == EdgeArc ? 90 : 0);
    // The lock is set after the wire has been built and added, so it does not interfere with
    // giving the wire its shape.
    wire->locked = c.kind == LockedArc;
    for (size_t i = 0; i < std::size(kinds); ++i)
      EXPECT_EQ(wire->CanChangeProperty(kinds[i]), bool(c.rights[i])) << c.name << " kind " << kinds[i];
  }
}

// A board wire may use the drawing's layers except 91 and 92, while a polygon edge on the board
// may use those too. Airwires and net wires are bound to one layer. A wire in a segment that has
// no layer yet gets the answer from its owner: 91 in a net, 92 in a bus.
TEST(WireEditing, AllowedLayersFollowTheOwner)
{
  tBoardDrawing setup;
  uint8_t* flags = setup.drawing.GetSettings().GetLayerInfo().flags;
  // Both layers are made usable first. Otherwise they would be missing from the drawing's set
  // anyway, and leaving them out for the board wire would show nothing.
  flags[91] |= lfUsable;
  flags[92] |= lfUsable;
  oSignal* signal = setup.AddSignal(QStringLiteral("S"));
  oPolygon* boardPolygon = new oPolygon(nullptr);
  setup.board->Add(boardPolygon);
  oPolygon* signalPolygon = new oPolygon(nullptr);
  signal->Add(signalPolygon);
  tWireOwners owners;
  oSegment* netSegment = owners.netSegment;
  oSegment* busSegment = owners.busSegment;
  enum { All, Only };
  const struct {
    const char* name;
    oStructured* owner;
    int layer;
    int rule; // All: the drawing's layers (minus the listed ones); Only: just the listed ones
    std::vector<int> listed;
  } cases[] = {
      {"board wire", setup.board, 21, All, {91, 92}},
      {"board polygon edge", boardPolygon, 21, All, {}},
      {"signal track", signal, 1, All, {}},
      {"signal polygon edge", signalPolygon, 1, All, {}},
      {"airwire", signal, 19, Only, {19}},
      {"net wire", netSegment, 91, Only, {91}},
      {"net wire without a layer", netSegment, 0, Only, {91}},
      {"bus wire without a layer", busSegment, 0, Only, {92}},
  };
  const cLayerSet drawingLayers = setup.board->GetAllowedLayers();
  ASSERT_TRUE(drawingLayers.Contains(91));
  for (const auto& c : cases) {
    oWire* wire = MakeWire(c.owner, 0, 0, 1000, 0, 100, c.layer);
    cLayerSet expected;
    if (c.rule == All) {
      expected = drawingLayers;
      for (int l : c.listed)
        expected.Remove(l);
    } else {
      for (int l : c.listed)
        expected.Insert(l);
    }
    const cLayerSet allowed = wire->GetAllowedLayers();
    // The range goes one past each side of the valid numbers, so both questions are also asked for
    // layers that cannot exist.
    for (int l = -1; l <= 256; ++l) {
      EXPECT_EQ(allowed.Contains(l), expected.Contains(l)) << c.name << " layer " << l;
      // The file reader's question for one layer answers alike.
      EXPECT_EQ(wire->AllowsLayer(l), expected.Contains(l)) << c.name << " layer " << l;
    }
    // A single allowed layer leaves nothing to change.
    EXPECT_EQ(wire->CanChangeProperty(0), c.rule == All) << c.name;
  }
}

// An edit that is refused or sets the value a wire already has must not record anything, or the
// user would get an undo step without effect. Refusals are silent too: no message may appear.
TEST(WireEditing, RefusedAndUnchangedEditsLeaveNoUndoRecord)
{
  const struct {
    const char* name;
    // Each function gets the four wires and uses just the one it is about, so the table can mix
    // wire kinds freely.
    std::function<void(oWire* track, oWire* arc, oWire* air, oWire* edge)> edit;
    bool recorded;
  } cases[] = {
      {"new width", [](oWire* t, oWire*, oWire*, oWire*) { t->ChangeWidth(50); }, true},
      {"same width", [](oWire* t, oWire*, oWire*, oWire*) { t->ChangeWidth(100); }, false},
      {"airwire width", [](oWire*, oWire*, oWire* a, oWire*) { a->ChangeWidth(50); }, false},
      {"new style", [](oWire* t, oWire*, oWire*, oWire*) { t->ChangeStyle(1); }, true},
      {"polygon edge style", [](oWire*, oWire*, oWire*, oWire* e) { e->ChangeStyle(1); }, false},
      {"arc cap", [](oWire*, oWire* r, oWire*, oWire*) { r->ChangeCap(0); }, true},
      {"straight cap", [](oWire* t, oWire*, oWire*, oWire*) { t->ChangeCap(0); }, false},
      {"lock", [](oWire* t, oWire*, oWire*, oWire*) { EXPECT_TRUE(t->SetLocked(true)); }, true},
      {"unlock unlocked", [](oWire* t, oWire*, oWire*, oWire*) { EXPECT_TRUE(t->SetLocked(false)); }, false},
      {"lock airwire", [](oWire*, oWire*, oWire* a, oWire*) { EXPECT_FALSE(a->SetLocked(true)); }, false},
      {"lock polygon edge", [](oWire*, oWire*, oWire*, oWire* e) { EXPECT_FALSE(e->SetLocked(true)); }, false},
      {"same layer", [](oWire* t, oWire*, oWire*, oWire*) { t->ChangeLayer(1); }, false},
      {"airwire layer", [](oWire*, oWire*, oWire* a, oWire*) { a->ChangeLayer(1); }, false},
      {"other layer", [](oWire* t, oWire*, oWire*, oWire*) { t->ChangeLayer(16); }, true},
      {"ripup of an airwire", [](oWire*, oWire*, oWire* a, oWire*) { EXPECT_FALSE(a->Ripup()); }, false},
      {"ripup of a locked track",
       [](oWire* t, oWire*, oWire*, oWire*) {
         // The flag is written directly and not through SetLocked, which would record a change of
         // its own and spoil the check.
         t->locked = true;
         EXPECT_FALSE(t->Ripup());
       },
       false},
  };
  for (const auto& c : cases) {
    cMessageAnswers answers;
    tBoardDrawing setup;
    oSignal* signal = setup.AddSignal(QStringLiteral("S"));
    oPolygon* polygon = new oPolygon(nullptr);
    setup.board->Add(polygon);
    oWire* track = MakeWire(signal, 0, 0, 1000, 0, 100, 1);
    oWire* arc = MakeWire(signal, 0, 0, 1000, 0, 100, 1, 90);
    oWire* air = MakeWire(signal, 0, 0, 0, 1000, 0, 19);
    oWire* edge = MakeWire(polygon, 0, 0, 1000, 0, 100, 21);
    // Recording starts once the drawing is in a window.
    cDrawWindow window;
    window.SetDrawing(&setup.drawing);
    setup.drawing.BeginUndoStep(QStringLiteral("edit"));
    c.edit(track, arc, air, edge);
    setup.drawing.EndUndoStep();
    EXPECT_EQ(window.GetUndoHandler().CanUndo(), c.recorded) << c.name;
    EXPECT_TRUE(answers.Messages().isEmpty()) << c.name;
    // The window lets go of the drawing before either of them is destroyed.
    window.SetDrawing(nullptr);
  }
}

// Tidying here means cutting the old wire where the route begins. It is skipped only if optimising
// is off and a script is running, which an opened reader or a nested one stands for. A reader that
// exists but was never opened does not count as a running script.
TEST(WireContainers, RoutedWiresAreTidiedUnlessAScriptRunsWithoutOptimizing)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString script = dir.filePath(QStringLiteral("route.scr"));
  {
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("WIRE;\n");
  }
  enum { NoReader, IdleReader, OpenReader, NestedReader };
  const struct {
    const char* name;
    bool optimizing;
    int reader;
    bool tidied;
  } cases[] = {
      {"optimizing, no script", true, NoReader, true},
      {"optimizing, script open", true, OpenReader, true},
      {"not optimizing, no script", false, NoReader, true},
      {"not optimizing, reader without a file", false, IdleReader, true},
      {"not optimizing, script open", false, OpenReader, false},
      {"not optimizing, nested script", false, NestedReader, false},
  };
  tOptimizingSwitch optimizingSwitch;
  for (const auto& c : cases) {
    optimizingSwitch.Set(c.optimizing);
    std::unique_ptr<cScriptReader> outer, inner;
    // The outer reader has to exist before the inner one is created, since that is what makes the
    // inner one nested. Neither is opened in this row.
    if (c.reader == NestedReader)
      outer.reset(new cScriptReader(script));
    if (c.reader != NoReader)
      inner.reset(new cScriptReader(script));
    if (c.reader == OpenReader) {
      ASSERT_TRUE(inner->Open()) << c.name;
    }
    tBoardDrawing board;
    oSignal& signal = *board.AddSignal(QStringLiteral("S"));
    MakeWire(&signal, 0, 0, 2000, 0, 10, 1);
    oWire a(nullptr), b(nullptr);
    a.Set(1000, 0, 1000, 1000, 10, 1, 0);
    b.Set(1000, 1000, 1000, 2000, 10, 1, 0);
    EXPECT_TRUE(signal.InsertRoutedWires({&a, &b})) << c.name;
    int horizontal = 0, vertical = 0;
    // Untouched, the old wire counts as one horizontal and the route as two vertical pieces. The
    // cut makes two horizontals, and joining turns the two verticals into one.
    for (const oWire* w : WiresOf(&signal))
      ++(w->y1 == w->y2 ? horizontal : vertical);
    // Tidied: the old wire is cut where the route starts; the route's pieces become one
    // wire only when the optimisation itself is on.
    EXPECT_EQ(horizontal, c.tidied ? 2 : 1) << c.name;
    EXPECT_EQ(vertical, c.tidied && c.optimizing ? 1 : 2) << c.name;
    // The readers are released in the reverse order of their creation, and before the next row
    // starts.
    inner.reset();
    outer.reset();
  }
}

// The pieces and the callbacks follow the circle counter-clockwise whichever way the arc runs,
// while each piece keeps the direction of its wire. So the clockwise arc lists the right-hand
// piece first, running from the gap to (1000, 0).
TEST(WireSplitting, SplitAtCutsAGapIntoArcs)
{
  // The upper half circle of radius 1000 about the origin; a gap of 200 spans 0.1 rad
  // on either side of the cut.
  const tPoint left(-1000, 0), right(1000, 0);
  const tPoint before(100, 995), after(-100, 995); // at pi/2 - 0.1 and pi/2 + 0.1
  const struct {
    const char* name;
    bool counterClockwise;
    tPoint cut;
    std::vector<std::pair<tPoint, tPoint>> pieces; // first and second end of each
    std::vector<tPoint> gapEnds; // what the callback gets, in order
  } cases[] = {
      {"counter-clockwise", true, {0, 1000}, {{right, before}, {after, left}}, {before, after}},
      {"clockwise", false, {0, 1000}, {{before, right}, {left, after}}, {before, after}},
      // Near the start: no room for the first piece; the callback gets the arc's end there.
      {"near the start", true, {999, 50}, {{{989, 149}, left}}, {right, {989, 149}}},
  };
  for (const auto& c : cases) {
    for (bool inSignal : {false, true}) {
      tBoardDrawing setup;
      oStructured* owner =
        inSignal ? static_cast<oStructured*>(setup.AddSignal(QStringLiteral("A"))) : setup.board;
      // The width is 0 here, so the gap of 200 comes from the argument and not from the wire.
      oWire* arc = c.counterClockwise ? MakeWire(owner, 1000, 0, -1000, 0, 0, inSignal ? 1 : 21, 180)
                                      : MakeWire(owner, -1000, 0, 1000, 0, 0, inSignal ? 1 : 21, -180);
      std::vector<oWire*> pieces;
      std::vector<tPoint> gapEnds;
      std::vector<bool> nullPieces;
      ASSERT_TRUE(arc->SplitAt(c.cut.x, c.cut.y, 200, &pieces, [&](oWire* wire, oWire* piece, tPoint p) {
        EXPECT_EQ(wire, arc);
        gapEnds.push_back(p);
        nullPieces.push_back(piece == nullptr);
      })) << c.name;
      const auto& expected = c.pieces;
      ASSERT_EQ(pieces.size(), expected.size()) << c.name;
      for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i]->OneEnd(), expected[i].first) << c.name << " piece " << i;
        EXPECT_EQ(pieces[i]->OtherEnd(), expected[i].second) << c.name << " piece " << i;
        EXPECT_TRUE(pieces[i]->IsArc()) << c.name;
      }
      // A missing piece is reported as null at the arc's own end.
      EXPECT_EQ(gapEnds, c.gapEnds) << c.name;
      // The callback comes twice in each case, so the number of null pieces is two less the number
      // of pieces made. Near the start the cut lies at 0.05 rad, less than the 0.1 needed, and the
      // first piece is missing.
      EXPECT_EQ(std::count(nullPieces.begin(), nullPieces.end(), true), 2 - long(pieces.size())) << c.name;
      const std::vector<oWire*> left = WiresOf(owner);
      EXPECT_EQ(std::count(left.begin(), left.end(), arc), inSignal ? 1 : 0) << c.name;
      if (inSignal) {
        // The cut arc bridges the gap straight, as an airwire.
        EXPECT_TRUE(arc->IsAirWire()) << c.name;
        EXPECT_FALSE(arc->IsArc()) << c.name;
      }
    }
  }
}
