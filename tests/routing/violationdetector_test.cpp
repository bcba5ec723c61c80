// The violation detector on small boards: the pair test at and near the clearance, the
// neighbours of an object and the layers they come from, the circle split into arcs,
// the closest violation and the track to push; then against the design rule check on
// seeded pairs of copper.
#include "route_board.h"

#include "checks/designrules.h"
#include "geometry/locator.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_smd.h"
#include "routing/anypolymap.h"
#include "routing/contourmaker.h"
#include "routing/obstructionpolygon.h"
#include "routing/routetoolutils.h"
#include "routing/violationdetector.h"

#include "../model/board_file.h"
#include "message_answers.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <random>
#include <vector>

namespace ViolationDetectorTest {

// Named one by one: a unity batch also sees the other fixtures' writers.
using RouteBoard::At;
using RouteBoard::Mm;
using RouteBoard::Ref;
using RouteBoard::Signal;
using RouteBoard::Text;
using RouteBoard::tFreshPolygonMap;
using RouteBoard::tRouteBoard;
using RouteBoard::Via;
using RouteBoard::Wire;

using Violations = tFreshPolygonMap;

// The fixture's design rules with one distance for every pair kind.
void SetClearances(tRouteBoard& board, int32_t distance)
{
  cDesignRules& rules = *board.drawing()->GetDesignRules();
  rules.mdWireWire = rules.mdWirePad = rules.mdWireVia = distance;
  rules.mdCopperDimension = distance;
}

// ---------------------------------------------------------------------------------
// One pair

TEST_F(Violations, AWireAtItsClearanceFromAnSmdDoesNotViolate)
{
  // The SMD of E1 lies at 13,10 mm, 1 mm square: its top side is at 10.5 mm.
  tRouteBoard board(Text(Signal("A", Wire(12, 12, 14, 12)) + Signal("B", Ref("2"))));
  const int32_t clearance = 3200;
  SetClearances(board, clearance);
  oWire* wire = board.WireOf("A", 0);
  oAny* smd = board.Contact("2");
  const int32_t top = Mm(10.5);
  const int32_t atClearance = top + wire->width / 2 + clearance;
  const struct {
    int32_t closer;
    bool violates;
  } rows[] = {{-10, false}, {0, false}, {4, false}, {5, true}, {100, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.closer);
    oAnyPolyMap::Instance().Clear();
    wire->y1 = wire->y2 = atClearance - row.closer;
    tPoint point(7, 7);
    EXPECT_EQ(Violates(wire, smd), row.violates);
    EXPECT_EQ(Violates(smd, wire, &point), row.violates) << "either order";
    if (row.violates) {
      EXPECT_EQ(point.y, wire->y1);
      EXPECT_GE(point.x, Mm(12.4) - clearance) << "where the line enters the grown SMD";
      EXPECT_LT(point.x, Mm(13));
    } else {
      EXPECT_EQ(point, tPoint(-1, -1));
    }
  }
  EXPECT_TRUE(board.answers.Messages().isEmpty());
}

// The pair test against the interior test of the grown shape alone, for wires at every
// angle that cross a long diagonal track of another signal, or end or pass a few units
// inside or outside any edge of its band, its rounded ends included: the reach of the
// band from the track, which answers first for most wires near a track, never changes
// an answer.
TEST_F(Violations, ThePairTestAgreesWithTheInteriorTestOfATracksBand)
{
  tRouteBoard board(Text(Signal("A", Wire(10, 10, 12, 10)) + Signal("B", Wire(20, 20, 40, 35))));
  SetClearances(board, 3200);
  oWire* wire = board.WireOf("A", 0);
  oWire* track = board.WireOf("B", 0);
  const tObstructionPolygonPtr shape = GetRouteObstructionPolygon(track, wire->Signal(), 1, wire->width - 8);
  const tRing& ring = shape->polygon.outer();
  ASSERT_GE(ring.size(), 4u);
  std::mt19937 random(186);
  std::uniform_real_distribution<double> along(0, 1), turn(0, 2 * M_PI), off(-4, 4), length(0, 4000);
  int violating = 0, beside = 0;
  for (int trial = 0; trial < 600; ++trial) {
    // A point a few units off the band's outline (or on the track itself), and a wire
    // through it or ending there.
    const size_t k = size_t(trial) % ring.size();
    const tDoublePoint& u = ring[k];
    const tDoublePoint& v = ring[(k + 1) % ring.size()];
    // Every fourth point near a corner of the outline, where the reach is taken.
    const double ex = v.x() - u.x(), ey = v.y() - u.y(), el = std::hypot(ex, ey);
    const double t = trial % 4 == 2 ? along(random) * 20 / el : along(random);
    const double o = off(random);
    const double px = trial % 5 == 0 ? track->x1 + t * (double(track->x2) - track->x1) : u.x() + t * ex - ey / el * o;
    const double py = trial % 5 == 0 ? track->y1 + t * (double(track->y2) - track->y1) : u.y() + t * ey + ex / el * o;
    // Along the edge half the time: a wire beside the band, or inside it.
    const double angle = trial % 2 ? std::atan2(ey, ex) : turn(random);
    const double before = trial % 3 ? length(random) : 0, after = length(random);
    wire->x1 = int32_t(std::lround(px - before * std::cos(angle)));
    wire->y1 = int32_t(std::lround(py - before * std::sin(angle)));
    wire->x2 = int32_t(std::lround(px + after * std::cos(angle)));
    wire->y2 = int32_t(std::lround(py + after * std::sin(angle)));
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << wire->x1 << "," << wire->y1 << " to "
                                      << wire->x2 << "," << wire->y2);
    const bool interior = IntersectsInterior(MakeLineString(wire), ring);
    EXPECT_EQ(Violates(wire, track), interior);
    violating += interior;
    beside += !interior;
  }
  // Both answers come up often enough for the comparison to mean something.
  EXPECT_GT(violating, 100);
  EXPECT_GT(beside, 100);
}

// The reach that the searches allow a wire's grown shape, against the reach of the shape
// itself from the wire's centre line: wires at every angle and along the axes and
// diagonals, with odd and even ends, from the shortest that have a bound to long ones,
// narrow and wide, grown by small, large and negative distances, in both outline kinds.
TEST_F(Violations, AWiresGrownShapeNeverReachesBeyondItsBound)
{
  tRouteBoard board(Text(Signal("A", Wire(10, 10, 12, 10))));
  oWire* wire = board.WireOf("A", 0);
  struct tCase {
    const char* name;
    int32_t kind;
    int32_t maxWidth, minDistance, maxDistance;
  };
  const std::vector<tCase> cases = {
      {"bands, narrow", 1, 400, -200, 400},
      {"bands, wide", 1, Mm(3), 0, Mm(2)},
      {"grown extent boxes", 0, Mm(3), -200, Mm(2)},
  };
  std::mt19937 random(1861);
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::uniform_int_distribution<int32_t> width(0, test.maxWidth), distance(test.minDistance, test.maxDistance),
        start(-Mm(5), Mm(5)), span(-Mm(4), Mm(4)), shortSpan(-9, 9);
    std::uniform_real_distribution<double> nearAxis(-0.1, 0.1);
    int measured = 0, nearBound = 0;
    for (int trial = 0; trial < 1500; ++trial) {
      wire->x1 = start(random);
      wire->y1 = start(random);
      const int32_t dx = trial % 3 ? span(random) : shortSpan(random);
      // Along an axis, along a diagonal, near an axis (as near as the extent box stands
      // for) or at any angle.
      const int32_t dy = trial % 5 == 0   ? 0
                         : trial % 5 == 1 ? dx
                         : trial % 5 == 2 ? int32_t(std::lround(dx * nearAxis(random)))
                         : trial % 3      ? span(random)
                                          : shortSpan(random);
      wire->x2 = wire->x1 + dx;
      wire->y2 = wire->y1 + dy;
      wire->width = width(random);
      const int32_t grownBy = distance(random);
      double bound = 0;
      if (!GetWireShapeReachBound(wire, test.kind, grownBy, bound)) {
        EXPECT_LT(std::max(std::abs(dx), std::abs(dy)), 4) << "a wire of four units or more has a bound";
        continue;
      }
      oAnyPolyMap::Instance().Clear();
      const tObstructionPolygonPtr shape = GetObstructionPolygon(wire, 1, test.kind, grownBy);
      if (shape->polygon.outer().empty())
        continue;
      const double reach = shape->GetReachFrom(wire->OneEnd(), wire->OtherEnd());
      SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << wire->x1 << "," << wire->y1 << " to "
                                        << wire->x2 << "," << wire->y2 << " width " << wire->width << " by "
                                        << grownBy);
      EXPECT_LE(reach, bound);
      ++measured;
      nearBound += reach > bound / 2;
    }
    EXPECT_GT(measured, 1000);
    // The bound stays close enough to the shapes to answer for most wires beside them.
    EXPECT_GT(nearBound, measured / 2);
  }
}

TEST_F(Violations, APairWithoutAStraightSignalWireIsReported)
{
  tRouteBoard board(Text(Signal("A", Ref("1") + Via(20, 20)) + Signal("B", Ref("2"))));
  EXPECT_FALSE(Violates(board.ViaOf("A", 0), board.Contact("2")));
  EXPECT_EQ(board.answers.Messages().size(), 1);
}

// ---------------------------------------------------------------------------------
// Neighbours

// The board's own objects of one type name in list order.
std::vector<oAny*> PlainObjects(tRouteBoard& board, const char* type)
{
  std::vector<oAny*> found;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (child->GetTypeName() == QLatin1String(type))
      found.push_back(child);
  return found;
}

QString Neighbours(tRouteBoard& board, oAny* object, int layer)
{
  std::vector<oAny*> out;
  CollectObjectsInBox(object, layer, GetNeighbourhoodBox(object), out);
  return tRouteBoard::Names(out);
}

TEST_F(Violations, TheCheckLayersFollowTheObjectAndItsLayer)
{
  tRouteBoard board(Text(Signal("A", Wire(20, 20, 25, 20) + Via(30, 30, "2-3"))));
  const auto layers = [](const cLayerSet& set) {
    QStringList numbers;
    for (int layer = 0; layer < 256; ++layer)
      if (set.Contains(layer))
        numbers << QString::number(layer);
    return numbers.join(QLatin1Char(' '));
  };
  const std::vector<oWire*> wires = board.Children<oWire>("A", &oAny::ToWire);
  EXPECT_EQ(layers(GetCheckLayers(wires[0], 1)), QStringLiteral("1 17 18 20 41 45"));
  EXPECT_EQ(layers(GetCheckLayers(wires[0], 16)), QStringLiteral("16 17 18 20 42 45"));
  EXPECT_EQ(layers(GetCheckLayers(wires[0], 2)), QStringLiteral("2 17 18 20 45"));
  EXPECT_EQ(layers(GetCheckLayers(board.ViaOf("A", 0), 2)), QStringLiteral("2 3 43"));
  EXPECT_EQ(layers(GetCheckLayers(board.Contact("2"), 1)), QStringLiteral("1"));
  EXPECT_EQ(layers(GetCheckLayers(wires[0], 20)), QString()) << "no copper layer, no check layers";
  EXPECT_EQ(layers(GetCheckLayers(wires[0], 17)), QString());
}

TEST_F(Violations, NeighboursAreOfOtherSignalsAndNoSignalPolygons)
{
  const QString polygon = QStringLiteral("<polygon width=\"0.2\" layer=\"1\">\n<vertex x=\"19\" y=\"19\"/>\n"
                                         "<vertex x=\"19\" y=\"21\"/>\n<vertex x=\"21\" y=\"21\"/>\n"
                                         "<vertex x=\"21\" y=\"19\"/>\n</polygon>\n");
  QString plainPolygon = polygon;
  plainPolygon.replace(QLatin1String("x=\"19\""), QLatin1String("x=\"18\""));
  tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20) + Wire(20, 15, 20, 25)) + Signal("B", polygon) +
                             Signal("C", Wire(15, 20.1, 25, 20.1)),
                         plainPolygon));
  SetClearances(board, 3200);
  std::vector<oAny*> near;
  CollectObjectsInBox(board.WireOf("A", 0), 1, GetNeighbourhoodBox(board.WireOf("A", 0)), near);
  ASSERT_EQ(near.size(), 2u) << tRouteBoard::Names(near).toStdString();
  const auto found = std::find_if(near.begin(), near.end(), [](oAny* object) { return object->ToPolygon(); });
  ASSERT_NE(found, near.end());
  EXPECT_EQ((*found)->Signal(), nullptr) << "the plain polygon, not B's";
  EXPECT_NE(std::find(near.begin(), near.end(), board.WireOf("C", 0)), near.end());
  EXPECT_TRUE(HasViolation(board.WireOf("C", 0))) << "C's wire runs 0.1 mm beside A's";
  oWire* crossing = board.WireOf("A", 1);
  const QString nearCrossing = Neighbours(board, crossing, 1);
  EXPECT_FALSE(nearCrossing.contains(QLatin1String("W 15,20>25,20"))) << "a wire of its own signal";
}

// The vias of the board's signals, in list order.
std::vector<oAny*> SignalVias(tRouteBoard& board)
{
  std::vector<oAny*> vias;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* item = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next())
      if (object->ToVia())
        vias.push_back(object);
  return vias;
}

// The reach that the searches allow the grown shape of a via, pad or SMD, against the
// shape's points: pads of every shape, SMDs square and rounded, turned by the package
// and by the element, on both outer layers, grown by small, large and negative
// distances in both outline kinds; then wires that pass them at every distance against
// the interior test of the shape alone.
TEST_F(Violations, AContactsGrownShapeNeverReachesBeyondItsBound)
{
  // The package has contacts 1 and 2 already.
  QString contacts;
  int number = 2;
  for (const char* shape : {"square", "round", "octagon", "long", "offset"})
    for (const char* turn : {"R0", "R30", "R45", "R90", "R137"}) {
      ++number;
      contacts += QStringLiteral("<pad name=\"%1\" x=\"%2\" y=\"0\" drill=\"0.6\" diameter=\"1.4\" shape=\"%3\" rot=\"%4\"/>\n")
                      .arg(number)
                      .arg(4 * number)
                      .arg(QLatin1String(shape), QLatin1String(turn));
    }
  for (int roundness : {0, 40, 100})
    for (const char* turn : {"R0", "R30", "R45", "R137"}) {
      ++number;
      contacts += QStringLiteral("<smd name=\"%1\" x=\"%2\" y=\"8\" dx=\"%3\" dy=\"1.1\" layer=\"1\" roundness=\"%4\" rot=\"%5\"/>\n")
                      .arg(number)
                      .arg(4 * number - 100)
                      .arg(roundness == 40 ? 1.1 : 2.3)
                      .arg(roundness)
                      .arg(QLatin1String(turn));
    }
  QString text = QString::fromUtf8(Text(Signal("A", Wire(10, 10, 12, 10)) + Signal("V", Via(30, 40) + Via(50, 40))));
  text.replace(QStringLiteral("</package>"), contacts + QStringLiteral("</package>"));
  text.replace(QStringLiteral("y=\"10\"/>\n</elements>"), QStringLiteral("y=\"10\" rot=\"R17\"/>\n</elements>"));
  tRouteBoard board(text.toUtf8());
  ASSERT_TRUE(board.board());
  std::vector<oAny*> objects;
  for (int k = 1; k <= number; ++k)
    if (oAny* contact = board.Contact(QByteArray::number(k).constData()))
      objects.push_back(contact);
  ASSERT_EQ(objects.size(), size_t(number));
  ASSERT_TRUE(board.answers.Messages().isEmpty());
  const std::vector<oAny*> vias = SignalVias(board);
  ASSERT_EQ(vias.size(), 2u);
  objects.insert(objects.end(), vias.begin(), vias.end());
  int measured = 0;
  for (oAny* object : objects) {
    SCOPED_TRACE(tRouteBoard::Name(object).toStdString());
    for (int32_t kind : {1, 0})
      for (int layer : {1, 16})
        for (int32_t distance : {-100, 0, 3200, Mm(0.5), Mm(2)}) {
          tDoublePoint centre;
          double reach = 0;
          ASSERT_TRUE(GetContactShapeReachBound(object, distance, centre, reach));
          oAnyPolyMap::Instance().Clear();
          const tObstructionPolygonPtr shape = GetObstructionPolygon(object, uint8_t(layer), kind, distance);
          for (const tDoublePoint& point : shape->polygon.outer())
            EXPECT_LE(std::hypot(point.x() - centre.x(), point.y() - centre.y()), reach)
                << "kind " << kind << ", layer " << layer << ", distance " << distance;
          measured += !shape->polygon.outer().empty();
        }
  }
  EXPECT_GT(measured, int(objects.size()) * 10);

  // Wires at every angle through points round each contact, near its shape and far.
  oWire* wire = board.WireOf("A", 0);
  std::mt19937 random(1863);
  std::uniform_real_distribution<double> turn(0, 2 * M_PI), off(0, Mm(4)), length(0, Mm(3));
  int violating = 0, beside = 0;
  for (int32_t clearance : {Mm(0.1), Mm(0.6)}) {
    SetClearances(board, clearance);
    oAnyPolyMap::Instance().Clear();
    for (oAny* object : objects) {
      const cBox extent = object->GetExtent();
      for (int trial = 0; trial < 40; ++trial) {
        const double angle = turn(random), away = off(random), direction = turn(random);
        const double px = extent.GetCenterX() + away * std::cos(angle), py = extent.GetCenterY() + away * std::sin(angle);
        const double before = length(random), after = length(random);
        wire->x1 = int32_t(std::lround(px - before * std::cos(direction)));
        wire->y1 = int32_t(std::lround(py - before * std::sin(direction)));
        wire->x2 = int32_t(std::lround(px + after * std::cos(direction)));
        wire->y2 = int32_t(std::lround(py + after * std::sin(direction)));
        const tObstructionPolygonPtr shape =
            GetRouteObstructionPolygon(object, wire->Signal(), uint8_t(wire->layer), wire->width - 8);
        const bool plain = IntersectsInterior(MakeLineString(wire), shape->polygon.outer());
        EXPECT_EQ(Violates(wire, object), plain) << tRouteBoard::Name(object).toStdString() << " trial " << trial;
        violating += plain;
        beside += !plain;
      }
    }
  }
  EXPECT_GT(violating, 100);
  EXPECT_GT(beside, 100);
}


// The neighbour search asks the drawing's layers one by one, without the layer search's
// dropping of repeats: it gives the same objects in the same order, as each object is
// filed under one layer only, vias and pads too.
TEST_F(Violations, TheNeighbourSearchFindsWhatTheLayerSearchFinds)
{
  tRouteBoard board(MakeSeededBoardText(3, 120, 2).toUtf8());
  ASSERT_TRUE(board.board());
  // Vias stand for the search: their layers reach every copper layer, pads, vias and
  // the via restrict layer.
  const std::vector<oAny*> vias = SignalVias(board);
  ASSERT_GT(vias.size(), 10u);
  std::mt19937 random(186);
  std::uniform_int_distribution<int32_t> side(Mm(0.5), Mm(30));
  int crowded = 0;
  for (int k = 0; k < 60; ++k) {
    SCOPED_TRACE(k);
    oAny* via = vias[size_t(k) % vias.size()];
    const cBox around = via->GetExtent();
    const cBox box(around.left - side(random), around.bottom - side(random), around.right + side(random),
                   around.top + side(random));
    std::vector<oAny*> expected, found;
    board.drawing()->ForLayersInSet(box, GetCheckLayers(via, 1), expected);
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [via](oAny* o) {
                                    return o == via || o->Signal() == via->Signal() || (o->ToPolygon() && o->Signal());
                                  }),
                   expected.end());
    CollectObjectsInBox(via, 1, box, found);
    EXPECT_EQ(found, expected);
    crowded += found.size() > 10;
  }
  EXPECT_GT(crowded, 10);
}

TEST_F(Violations, AWireOfItsOwnSignalNeverViolates)
{
  tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20) + Wire(20, 15, 20, 25))));
  SetClearances(board, 3200);
  EXPECT_FALSE(HasViolation(board.WireOf("A", 0)));
  tViolationList records;
  CollectViolations(board.WireOf("A", 0), 1, records, true);
  EXPECT_TRUE(records.empty());
}

// A search told what earlier ones found passes over the neighbours it names: planted
// answers that the board contradicts show which neighbours were not tested again.
TEST_F(Violations, KnownNeighboursArePassedOverAndNewOnesAdded)
{
  tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20)) + Signal("B", Wire(15, 20.1, 25, 20.1)) +
                         Signal("C", Wire(15, 20.22, 25, 20.22))));
  SetClearances(board, 3200);
  oWire* wire = board.WireOf("A", 0);
  const oAny* b = board.WireOf("B", 0);
  const oAny* c = board.WireOf("C", 0);
  std::vector<oAny*> near;
  CollectObjectsInBox(wire, 1, GetNeighbourhoodBox(wire), near);
  ASSERT_EQ(near.size(), 2u) << tRouteBoard::Names(near).toStdString();
  ASSERT_TRUE(Violates(wire, board.WireOf("B", 0)));
  ASSERT_FALSE(Violates(wire, board.WireOf("C", 0)));
  const auto sorted = [](std::vector<const oAny*> list) {
    std::sort(list.begin(), list.end());
    return list;
  };
  struct tRow {
    const char* what;
    std::vector<const oAny*> clear;
    const oAny* violator;
    bool violates;
    std::vector<const oAny*> clearAfter;
    const oAny* violatorAfter;
  };
  const tRow rows[] = {
      {"nothing known: B is found", {}, nullptr, true, {}, b},
      {"B known clear: C is tested and added", {b}, nullptr, false, sorted({b, c}), nullptr},
      {"B known clear, C known in the way: no test", {b}, c, true, {b}, c},
      {"both known clear", sorted({b, c}), nullptr, false, sorted({b, c}), nullptr},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    // The known neighbours alone: no remembered wire in the way answers first.
    ForgetViolatorGuesses();
    tKnownNeighbours known;
    known.clear = row.clear;
    known.violator = row.violator;
    EXPECT_EQ(HasViolation(wire, known), row.violates);
    EXPECT_EQ(known.violator, row.violatorAfter);
    if (row.violatorAfter == b && !row.violator) {
      // Only what came before B in the search's order was tested and found clear.
      const bool cFirst = near.front() == c;
      EXPECT_EQ(known.clear, cFirst ? std::vector<const oAny*>{c} : std::vector<const oAny*>{});
    } else {
      EXPECT_EQ(known.clear, row.clearAfter);
    }
    EXPECT_TRUE(HasViolation(wire)) << "the search alone";
  }
}

// The wire found in the way of a wire answers first for the next wire with the same
// ends, width, layer and signal, before any neighbour is tested: only while its signal
// holds it on the board, where the search would meet it, and while the pair is still in
// the way. The caller's known clear neighbours stay clear.
TEST_F(Violations, AWireFoundInTheWayAnswersFirstWhileItIsThereAndInTheWay)
{
  // Clear wires on both sides of the violator B, so that the search meets some of them
  // before it.
  tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20)) + Signal("C", Wire(15, 20.22, 25, 20.22)) +
                         Signal("D", Wire(15, 19.78, 25, 19.78)) + Signal("B", Wire(15, 20.1, 25, 20.1)) +
                         Signal("E", Wire(14, 20.25, 26, 20.25)) + Signal("F", Wire(14, 19.75, 26, 19.75))));
  SetClearances(board, 3200);
  oWire* wire = board.WireOf("A", 0);
  oWire* b = board.WireOf("B", 0);
  ASSERT_TRUE(Violates(wire, b));
  std::vector<oAny*> near;
  CollectObjectsInBox(wire, 1, GetNeighbourhoodBox(wire), near);
  ASSERT_EQ(near.size(), 5u) << tRouteBoard::Names(near).toStdString();
  ASSERT_NE(near.front(), b) << "the search meets a clear wire before the violator: " << tRouteBoard::Names(near).toStdString();
  for (oAny* other : near)
    ASSERT_EQ(Violates(wire, other), other == b) << tRouteBoard::Name(other).toStdString();

  ForgetViolatorGuesses();
  {
    tKnownNeighbours known;
    ASSERT_TRUE(HasViolation(wire, known));
    EXPECT_EQ(known.violator, b);
    EXPECT_FALSE(known.clear.empty()) << "with nothing remembered the search tests what comes before B";
  }
  {
    tKnownNeighbours known;
    ASSERT_TRUE(HasViolation(wire, known));
    EXPECT_EQ(known.violator, b);
    ASSERT_TRUE(known.place);
    EXPECT_TRUE(known.clear.empty()) << "B answered before any neighbour was tested";
  }
  {
    // A wire outside the index, with the same ends, width, layer and signal.
    oWire probe;
    probe.SetOwner(board.Signal("A"));
    probe.Set(wire->x1, wire->y1, wire->x2, wire->y2, wire->width, wire->layer, 0);
    tKnownNeighbours known;
    EXPECT_TRUE(HasViolation(&probe, known));
    EXPECT_TRUE(known.clear.empty());
    EXPECT_TRUE(HasViolation(&probe));
    probe.SetOwner(nullptr);
  }
  {
    // What the caller knows to be clear stays clear: the search passes over B.
    tKnownNeighbours known;
    known.clear = {b};
    EXPECT_FALSE(HasViolation(wire, known));
    EXPECT_EQ(known.violator, nullptr);
  }

  // B moved out of the way in place: the same object, still on the board, is tested
  // again and the search answers.
  const int32_t away = Mm(5);
  board.drawing()->ModifyObject(b, [b, away] { b->Set(b->x1, b->y1 + away, b->x2, b->y2 + away, b->width, b->layer, 0); });
  EXPECT_FALSE(HasViolation(wire));
  {
    tKnownNeighbours known;
    EXPECT_FALSE(HasViolation(wire, known));
    EXPECT_EQ(known.clear.size(), 4u) << "every neighbour tested";
  }
  // Back in the way, found by the search, and then taken off the board with its signal:
  // the remembered wire is no longer there to answer.
  board.drawing()->ModifyObject(b, [b, away] { b->Set(b->x1, b->y1 - away, b->x2, b->y2 - away, b->width, b->layer, 0); });
  ASSERT_TRUE(HasViolation(wire));
  oAny* signalB = board.Signal("B");
  board.drawing()->RemoveObject(b, false);
  ASSERT_FALSE(board.board()->GetSignals().Contains(signalB));
  EXPECT_FALSE(HasViolation(wire));
  tKnownNeighbours known;
  EXPECT_FALSE(HasViolation(wire, known));
  EXPECT_EQ(known.clear.size(), 4u);
}

// A search that found its violator answers again from the same place without a search
// while no index changes: the search would meet the same neighbours in the same order.
// Any other place, or a change of an index, searches again.
TEST_F(Violations, AViolatorFoundFromOnePlaceAnswersUntilThePlaceOrAnIndexChanges)
{
  tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20)) + Signal("B", Wire(15, 20.1, 25, 20.1)) +
                         Signal("C", Wire(15, 20.22, 25, 20.22))));
  SetClearances(board, 3200);
  oWire* wire = board.WireOf("A", 0);
  oWire* b = board.WireOf("B", 0);
  const oAny* c = board.WireOf("C", 0);
  ASSERT_TRUE(Violates(wire, b));
  ASSERT_FALSE(Violates(wire, board.WireOf("C", 0)));

  tKnownNeighbours known;
  ASSERT_TRUE(HasViolation(wire, known));
  EXPECT_EQ(known.violator, b);
  ASSERT_TRUE(known.place);
  EXPECT_EQ(known.place->indexChanges, cLocator::Changes());
  EXPECT_EQ(known.place->indexed, wire) << "an indexed object leaves itself out of its search";
  const std::vector<const oAny*> clearBefore = known.clear;
  EXPECT_TRUE(HasViolation(wire, known));
  EXPECT_EQ(known.clear, clearBefore) << "nothing tested again";

  // Probes outside the index, like the glossing's wires: from another place each is
  // searched and answers for itself (on the violator, of its signal, A is in the way).
  struct tRow {
    const char* what;
    int32_t gaps;
    const char* signal;
    bool violates;
  };
  const tRow rows[] = {
      {"the same place", 0, "A", true},
      {"moved clear of both by forty gaps", -40, "A", false},
      {"moved onto the violator, of its own signal", 1, "B", true},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    tKnownNeighbours probeKnown;
    oWire probe;
    probe.SetOwner(board.Signal("A"));
    probe.Set(wire->x1, wire->y1, wire->x2, wire->y2, wire->width, wire->layer, 0);
    ASSERT_TRUE(HasViolation(&probe, probeKnown));
    ASSERT_EQ(probeKnown.violator, b);
    ASSERT_TRUE(probeKnown.place);
    EXPECT_EQ(probeKnown.place->indexed, nullptr);
    probe.SetOwner(board.Signal(row.signal));
    const int32_t dy = row.gaps * (b->y1 - wire->y1);
    probe.Set(wire->x1, wire->y1 + dy, wire->x2, wire->y2 + dy, wire->width, wire->layer, 0);
    EXPECT_EQ(HasViolation(&probe, probeKnown), row.violates);
    tKnownNeighbours fresh;
    EXPECT_EQ(HasViolation(&probe, fresh), row.violates) << "a search with nothing known";
    probe.SetOwner(nullptr);
  }

  // Taking the violator out changes an index: the wire is searched again and C, now
  // its only neighbour, is tested.
  const uint64_t before = cLocator::Changes();
  board.drawing()->RemoveObject(b, false);
  EXPECT_GT(cLocator::Changes(), before);
  EXPECT_FALSE(HasViolation(wire, known));
  EXPECT_TRUE(std::binary_search(known.clear.begin(), known.clear.end(), c));
}

// The searches of one handled path keep the rules' largest clearance while a scope is
// open: each board's own, and never past the outermost scope's end.
TEST_F(Violations, AClearanceScopeAnswersForEachBoardAndEndsWithItsOutermostScope)
{
  tRouteBoard first(Text(Signal("A", Wire(15, 20, 25, 20))));
  tRouteBoard second(Text(Signal("B", Wire(15, 20, 25, 20))));
  SetClearances(first, 300000);
  SetClearances(second, 500000);
  const auto clearanceOf = [](tRouteBoard& board) {
    int clearance = -1;
    EXPECT_TRUE(GetRouteMaxClearance(board.drawing(), clearance));
    return clearance;
  };
  oWire* wire = first.WireOf("A", 0);
  const cBox unscoped = GetNeighbourhoodBox(wire);
  EXPECT_EQ(unscoped.right - wire->GetExtent().right, 300000);
  {
    const cMaxClearanceScope outer;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      EXPECT_EQ(clearanceOf(first), 300000);
      EXPECT_EQ(clearanceOf(second), 500000) << "another board's rules in the same scope";
    }
    {
      const cMaxClearanceScope inner;
      EXPECT_EQ(clearanceOf(first), 300000);
    }
    EXPECT_EQ(clearanceOf(second), 500000) << "the inner scope's end leaves the outer one open";
    const cBox scoped = GetNeighbourhoodBox(wire);
    EXPECT_TRUE(scoped.left == unscoped.left && scoped.bottom == unscoped.bottom && scoped.right == unscoped.right &&
                scoped.top == unscoped.top);
  }
  SetClearances(first, 400000);
  EXPECT_EQ(clearanceOf(first), 400000) << "no answer outlives the scope";
  EXPECT_EQ(GetNeighbourhoodBox(wire).right - wire->GetExtent().right, 400000);
}

TEST_F(Violations, AnObjectOffTheCopperLayersHasNoNeighbours)
{
  tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20)) + Signal("B", Wire(20, 15, 20, 25)),
                         Wire(15, 20, 25, 20, 20)));
  std::vector<oAny*> plain = PlainObjects(board, "Wire");
  ASSERT_FALSE(plain.empty());
  oAny* outline = plain.front();
  ASSERT_EQ(outline->GetLayer(), 20);
  EXPECT_EQ(Neighbours(board, outline, 20), QString());
  EXPECT_FALSE(HasViolation(outline));
  EXPECT_TRUE(HasViolation(board.WireOf("A", 0))) << "the copper crossing is found";
}

TEST_F(Violations, AWireAcrossADimensionCircleMeetsBothArcs)
{
  const QString circle = QStringLiteral("<circle x=\"20\" y=\"20\" radius=\"2\" width=\"0.1\" layer=\"20\"/>\n");
  // Only the lower half of the circle comes near: the wire crosses it twice below
  // the centre.
  tRouteBoard board(Text(Signal("A", Wire(15, 18.6, 25, 18.6)), circle));
  SetClearances(board, 3200);
  oAny* dimension = PlainObjects(board, "Circle").front();
  const int plainBefore = board.board()->GetChildren().Count();
  tPoint point;
  EXPECT_TRUE(Violates(board.WireOf("A", 0), dimension)) << "the second arc is tested when the first misses";
  EXPECT_TRUE(Violates(board.WireOf("A", 0), dimension, &point));
  EXPECT_EQ(point.y, Mm(18.6));
  EXPECT_LT(point.x, Mm(20)) << "the crossing nearest to the wire's first end";
  EXPECT_EQ(board.board()->GetChildren().Count(), plainBefore) << "the arcs never enter the board";

  EXPECT_TRUE(HasViolation(board.WireOf("A", 0)));
}

// ---------------------------------------------------------------------------------
// The closest violation

TEST_F(Violations, AHoleHitFirstIsTheWholeAnswer)
{
  tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20)) + Signal("B", Wire(23, 15, 23, 25)),
                         QStringLiteral("<hole x=\"17\" y=\"20\" drill=\"1\"/>\n")));
  SetClearances(board, 3200);
  std::vector<oAny*> out{board.WireOf("B", 0)};
  uint8_t layer = 0;
  int32_t width = -1;
  tViolationList records;
  EXPECT_TRUE(FindClosestViolation({board.WireOf("A", 0)}, 1, out, layer, width, records));
  ASSERT_EQ(out.size(), 2u) << "the hole is appended";
  EXPECT_EQ(tRouteBoard::Name(out[1]), QStringLiteral("Hole"));
  EXPECT_EQ(layer, 1);
  EXPECT_EQ(width, -1) << "no width for a hole";
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(records.front().violator, out[1]) << "the nearer violation comes first";
}

TEST_F(Violations, NoViolationLeavesTheOutputsAlone)
{
  tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20)) + Signal("B", Wire(15, 30, 25, 30))));
  std::vector<oAny*> out{board.WireOf("B", 0)};
  uint8_t layer = 77;
  int32_t width = 77;
  tViolationList records;
  EXPECT_TRUE(FindClosestViolation({board.WireOf("A", 0)}, 1, out, layer, width, records));
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(layer, 77);
  EXPECT_EQ(width, 77);
  EXPECT_TRUE(records.empty());
}

struct tPushRow {
  const char* name;
  QString blocker;
  bool complete;
  const char* track;
};

TEST_F(Violations, TheTrackToPushMustHoldEveryViolatingWireOfTheSignal)
{
  const tPushRow rows[] = {
      {"a straight chain", Wire(10, 25, 20, 25) + Wire(20, 25, 30, 25), true, "W 10,25>20,25 L1; W 20,25>30,25 L1"},
      {"a junction that the track does not pass",
       Wire(10, 25, 20, 25) + Wire(20, 25, 30, 25) + Wire(20, 25, 20, 35), false, "W 10,25>20,25 L1"},
      {"a chain through a via", Wire(10, 25, 20, 25) + Via(20, 25) + Wire(20, 25, 30, 25), true,
       "W 10,25>20,25 L1; V 20,25; W 20,25>30,25 L1"},
  };
  for (const tPushRow& row : rows) {
    SCOPED_TRACE(row.name);
    oAnyPolyMap::Instance().Clear();
    tRouteBoard board(Text(Signal("A", Wire(5, 25.1, 35, 25.1)) + Signal("B", row.blocker)));
    SetClearances(board, 3200);
    std::vector<oAny*> out;
    uint8_t layer = 0;
    int32_t width = 0;
    tViolationList records;
    EXPECT_EQ(FindClosestViolation({board.WireOf("A", 0)}, 1, out, layer, width, records), row.complete);
    EXPECT_EQ(tRouteBoard::Names(out), QLatin1String(row.track));
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(width, Mm(0.2));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(tRouteBoard::Name(records.front().violator), QStringLiteral("W 10,25>20,25 L1"))
        << "nearest the path's start";
    for (const tViolation& record : records)
      EXPECT_EQ(record.violator->Signal(), board.Signal("B"));
    EXPECT_TRUE(board.Marked(ofVisited).isEmpty());
  }
}

TEST_F(Violations, RecordsOfTheFirstObjectAreSortedByTheirDistance)
{
  // Two blockers cross the path at 18 and at 22 mm; the order of the board lists the
  // farther one first.
  tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20) + Wire(25, 20, 30, 20)) +
                         Signal("B", Wire(22, 15, 22, 25) + Wire(18, 15, 18, 25) + Wire(28, 15, 28, 25))));
  SetClearances(board, 3200);
  std::vector<oAny*> out;
  uint8_t layer = 0;
  int32_t width = 0;
  tViolationList records;
  FindClosestViolation({board.WireOf("A", 0), board.WireOf("A", 1)}, 1, out, layer, width, records);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(tRouteBoard::Name(records[0].violator), QStringLiteral("W 18,15>18,25 L1"));
  EXPECT_EQ(tRouteBoard::Name(records[1].violator), QStringLiteral("W 22,15>22,25 L1"));
  EXPECT_EQ(records[0].object, board.WireOf("A", 0));
  EXPECT_EQ(records[2].object, board.WireOf("A", 1));
  EXPECT_EQ(records[2].point, tPoint(-1, -1)) << "points only until the first violation";
}

// Of the objects after the first that meets a violator, only violators of the closest
// one's signal are recorded; after a closest violator of no signal, which goes alone to
// the track, none are: they could not change it.
TEST_F(Violations, LaterObjectsRecordOnlyTheClosestViolatorsSignal)
{
  const QString hole = QStringLiteral("<hole x=\"17\" y=\"20\" drill=\"1\"/>\n");
  struct tRow {
    const char* name;
    QString others, plain;
    QStringList records;  // violators (H: the hole), each object's in turn, sorted within it
  };
  const std::vector<tRow> rows = {
      {"two signals cross the first wire, the nearer one is kept",
       Signal("B", Wire(18, 15, 18, 25) + Wire(28, 15, 28, 25)) + Signal("C", Wire(22, 15, 22, 25) + Wire(32, 15, 32, 25)),
       QString(),
       {"W 18,15>18,25 L1", "W 28,15>28,25 L1"}},
      {"a hole is closest: the first wire's records alone",
       Signal("B", Wire(28, 15, 28, 25)) + Signal("C", Wire(22, 15, 22, 25) + Wire(32, 15, 32, 25)), hole,
       {"H", "W 22,15>22,25 L1"}},
      {"the first wire meets nothing: the second one's nearest decides",
       Signal("B", Wire(28, 15, 28, 25)) + Signal("C", Wire(32, 15, 32, 25)), QString(), {"W 28,15>28,25 L1"}},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20) + Wire(25, 20, 35, 20)) + row.others, row.plain));
    SetClearances(board, 3200);
    std::vector<oAny*> out;
    uint8_t layer = 0;
    int32_t width = 0;
    tViolationList records;
    FindClosestViolation({board.WireOf("A", 0), board.WireOf("A", 1)}, 1, out, layer, width, records);
    QStringList found, current;
    const oAny* object = records.empty() ? nullptr : records.front().object;
    for (const tViolation& record : records) {
      if (record.object != object) {
        current.sort();
        found << current;
        current.clear();
        object = record.object;
      }
      current << (record.violator->Signal() ? tRouteBoard::Name(record.violator) : QStringLiteral("H"));
    }
    current.sort();
    found << current;
    EXPECT_EQ(found, row.records);
  }
  // Asked for one signal, the collection passes over the others.
  tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20)) + Signal("B", Wire(18, 15, 18, 25)) +
                         Signal("C", Wire(22, 15, 22, 25))));
  SetClearances(board, 3200);
  for (const char* only : {"B", "C"}) {
    tViolationList records;
    CollectViolations(board.WireOf("A", 0), 1, records, false, board.Signal(only));
    ASSERT_EQ(records.size(), 1u) << only;
    EXPECT_EQ(records[0].violator, board.WireOf(only, 0));
  }
}

TEST_F(Violations, CollectViolationsSkipsRebounders)
{
  tRouteBoard board(Text(Signal("A", Wire(15, 20, 25, 20)) + Signal("B", Wire(18, 15, 18, 25) + Wire(22, 15, 22, 25))));
  SetClearances(board, 3200);
  board.WireOf("B", 0)->SetFlags(0x8000);
  tViolationList records;
  CollectViolations(board.WireOf("A", 0), 1, records, false);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].violator, board.WireOf("B", 1));
  EXPECT_TRUE(HasViolation(board.WireOf("A", 0)));
  board.WireOf("B", 1)->SetFlags(0x8000);
  EXPECT_TRUE(HasViolation(board.WireOf("A", 0))) << "the rebounder mark plays no part here";
  board.WireOf("B", 0)->ClearFlags(0x8000);
  board.WireOf("B", 1)->ClearFlags(0x8000);

  // Neither of two locked wires may move: no record, though they cross.
  board.WireOf("A", 0)->locked = true;
  board.WireOf("B", 0)->locked = true;
  board.WireOf("B", 1)->locked = true;
  records.clear();
  CollectViolations(board.WireOf("A", 0), 1, records, false);
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(HasViolation(board.WireOf("A", 0))) << "movability plays no part here";
}

// The straight copper wires of the board's signals, in list order.
std::vector<oWire*> SignalCopperWires(tRouteBoard& board)
{
  std::vector<oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* item = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next())
      if (oWire* wire = object->ToWire(); wire && !wire->IsAirWire() && wire->curve == 0 && wire->layer <= 16)
        wires.push_back(wire);
  return wires;
}

// Everything a search gives, to compare two searches by.
QString SearchText(bool complete, const std::vector<oAny*>& out, uint8_t layer, int32_t width,
                   const tViolationList& records)
{
  QStringList parts{QString::number(complete), tRouteBoard::Names(out), QString::number(layer), QString::number(width)};
  for (const tViolation& record : records)
    parts << QStringLiteral("%1 / %2 @ %3,%4")
                 .arg(tRouteBoard::Name(record.object), record.violator->Signal() ? tRouteBoard::Name(record.violator)
                                                                                  : record.violator->GetTypeName())
                 .arg(record.point.x)
                 .arg(record.point.y);
  return parts.join(QLatin1Char('\n'));
}

// The records of the closest violation as its steps give them one object at a time:
// points until the first object with records, sorted, then only the closest signal's.
tViolationList RecordsStepByStep(const std::vector<oAny*>& objects, int layer)
{
  tViolationList records;
  const oSignal* closest = nullptr;
  for (oAny* object : objects) {
    const bool first = records.empty();
    CollectViolations(object, layer, records, first, closest);
    if (first && !records.empty()) {
      const tPoint start = GetFirstEnd(object);
      const auto distance = [start](const tViolation& record) {
        return std::hypot(double(record.point.x) - start.x, double(record.point.y) - start.y);
      };
      std::stable_sort(records.begin(), records.end(),
                       [&](const tViolation& a, const tViolation& b) { return distance(a) < distance(b); });
      closest = records.front().violator->Signal();
      if (!closest)
        break;
    }
  }
  if (closest)
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [closest](const tViolation& record) { return record.violator->Signal() != closest; }),
                  records.end());
  return records;
}

// The search for the closest violation against its steps taken one object at a time,
// and with a memo of pair answers against the search without one, on a seeded board
// while the memo is kept through changes that must not be answered from it: wires moved
// or widened where they lie (the same serial), other rules, the other bend style, the
// polygon map emptied, rebounder marks. Lists of one to four wires and vias in both
// orders make a pair first tested without its point come first, where its point is
// asked for, and give the later objects' shared search objects on other layers.
TEST_F(Violations, SearchesWithRememberedPairsAnswerAsSearchesWithout)
{
  tRouteBoard board(MakeSeededBoardText(3, 120, 2).toUtf8());
  ASSERT_TRUE(board.board());
  board.drawing()->GetSettings().wireBend = 1;
  const std::vector<oWire*> wires = SignalCopperWires(board);
  ASSERT_GT(wires.size(), 100u);
  const std::vector<oAny*> vias = SignalVias(board);
  ASSERT_GT(vias.size(), 10u);
  std::mt19937 random(186);
  const auto pick = [&] { return wires[random() % wires.size()]; };
  const auto shift = [&random] { return std::uniform_int_distribution<int32_t>(-Mm(0.3), Mm(0.3))(random); };
  struct tRound {
    const char* change;
    std::function<void()> apply;
  };
  const std::vector<tRound> rounds = {
      {"nothing changed", [] {}},
      {"nothing changed again", [] {}},
      {"wires moved where they lie",
       [&] {
         for (int k = 0; k < 40; ++k) {
           oWire* wire = pick();
           wire->x1 += shift();
           wire->y2 += shift();
         }
       }},
      {"other clearances", [&] { SetClearances(board, 12000); }},
      {"wires widened where they lie, the polygon map emptied",
       [&] {
         for (int k = 0; k < 40; ++k)
           pick()->width += Mm(0.3);
         oAnyPolyMap::Instance().Clear();
       }},
      {"the right-angle bend style", [&] { board.drawing()->GetSettings().wireBend = 0; }},
      {"rebounder marks", [&] {
         board.drawing()->GetSettings().wireBend = 1;
         for (int k = 0; k < 60; ++k)
           pick()->SetFlags(0x8000);
       }},
  };
  cPairAnswerMemo memo;
  int violating = 0;
  for (const tRound& round : rounds) {
    SCOPED_TRACE(round.change);
    round.apply();
    for (int probe = 0; probe < 60; ++probe) {
      std::vector<oAny*> objects;
      const oWire* first = pick();
      objects.push_back(const_cast<oWire*>(first));
      for (size_t more = random() % 3; more > 0; --more)
        objects.push_back(pick());
      if (random() % 4 == 0)
        objects.insert(objects.begin() + 1, vias[random() % vias.size()]);
      for (bool reversed : {false, true}) {
        if (reversed)
          std::reverse(objects.begin(), objects.end());
        QString results[2];
        const int layerOfList = objects.front()->GetLayer();
        for (int withMemo = 0; withMemo < 2; ++withMemo) {
          std::vector<oAny*> out;
          uint8_t layer = 0;
          int32_t width = 0;
          tViolationList records;
          const bool complete =
              FindClosestViolation(objects, layerOfList, out, layer, width, records, withMemo ? &memo : nullptr);
          results[withMemo] = SearchText(complete, out, layer, width, records);
          violating += withMemo && !records.empty();
          if (!withMemo)
            ASSERT_EQ(SearchText(true, {}, 0, 0, records).toStdString(),
                      SearchText(true, {}, 0, 0, RecordsStepByStep(objects, layerOfList)).toStdString())
                << "probe " << probe;
        }
        ASSERT_EQ(results[1].toStdString(), results[0].toStdString()) << "probe " << probe;
      }
    }
  }
  EXPECT_GT(violating, 100) << "the searches find enough to compare";
  EXPECT_GT(memo.Size(), 0u);
}

// The distance between two segments by the nearest points, in long doubles: the
// reference the one-sided test must never contradict.
long double ReferenceSegmentDistance(tPoint p, tPoint q, tPoint a, tPoint b)
{
  const auto toSegment = [](tPoint c, tPoint a, tPoint b) {
    const long double dx = (long double)b.x - a.x, dy = (long double)b.y - a.y, squared = dx * dx + dy * dy;
    long double t = squared > 0 ? (((long double)c.x - a.x) * dx + ((long double)c.y - a.y) * dy) / squared : 0;
    t = std::clamp(t, (long double)0, (long double)1);
    return std::hypot((long double)c.x - (a.x + t * dx), (long double)c.y - (a.y + t * dy));
  };
  const auto turn = [](tPoint a, tPoint b, tPoint c) {
    const long double value = ((long double)b.x - a.x) * ((long double)c.y - a.y) - ((long double)b.y - a.y) * ((long double)c.x - a.x);
    return value > 0 ? 1 : value < 0 ? -1 : 0;
  };
  if (p != q && a != b && turn(p, q, a) * turn(p, q, b) <= 0 && turn(a, b, p) * turn(a, b, q) <= 0)
    return 0;
  return std::min(std::min(toSegment(p, a, b), toSegment(q, a, b)), std::min(toSegment(a, p, q), toSegment(b, p, q)));
}

// The one-sided test answers for a short wire beside a long track, the usual pair of a
// crowded board, and says nothing where the segments cross, touch, meet end to end, lie
// on one line or come within the bound. Seeded pairs at several scales, with bounds at
// and about their distance, never find it claiming a pair apart that comes within the
// bound.
TEST(SegmentsApart, OneSideOfTheOtherLineAnswersOnlyWhatTheNearestPointsSay)
{
  const struct {
    const char* name;
    tPoint p, q, a, b;
    double bound;
    bool apart;
  } rows[] = {
      {"a short wire beside a long track", {1000, 5000}, {3000, 5000}, {-90000, 0}, {90000, 100}, 4000, true},
      {"the same wire within the bound", {1000, 5000}, {3000, 5000}, {-90000, 0}, {90000, 100}, 5000, false},
      {"a unit beyond the bound is not enough", {0, 1001}, {10, 1001}, {-500, 0}, {500, 0}, 1000, false},
      {"two units beyond the bound", {0, 1002}, {10, 1002}, {-500, 0}, {500, 0}, 1000, true},
      {"the tracks cross", {0, -50}, {0, 50}, {-50, 0}, {50, 0}, 0, false},
      {"an end on the other line", {0, 0}, {0, 50}, {-50, 0}, {50, 0}, 0, false},
      {"one line, apart along it", {0, 0}, {10, 0}, {5000, 0}, {6000, 0}, 10, false},
      {"beyond the track's end only", {7000, -10}, {7000, 10}, {0, 0}, {5000, 0}, 100, true},
      {"a point beside a track", {0, 300}, {0, 300}, {-100, 0}, {100, 0}, 100, true},
      {"a point on a track", {0, 0}, {0, 0}, {-100, 0}, {100, 0}, 0, false},
      {"far coordinates", {2000000000, 2000000000}, {2000001000, 2000000000}, {-2000000000, -2000000000},
       {2000000000, 1999990000}, 5000, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AreSegmentsSurelyFurtherApart(row.p, row.q, row.a, row.b, row.bound), row.apart);
    EXPECT_EQ(AreSegmentsSurelyFurtherApart(row.a, row.b, row.p, row.q, row.bound), row.apart) << "either way round";
    if (row.apart) {
      EXPECT_GT(ReferenceSegmentDistance(row.p, row.q, row.a, row.b), row.bound + 1);
    }
  }
  std::mt19937 random(2027);
  int apart = 0, claimedApart = 0;
  for (int32_t scale : {50, 100000, 100000000, 1000000000}) {
    std::uniform_int_distribution<int32_t> coordinate(-scale, scale);
    for (int k = 0; k < 20000; ++k) {
      const tPoint p(coordinate(random), coordinate(random)), a(coordinate(random), coordinate(random));
      // Short wires beside long ones, nearly parallel ones and points among them.
      const int32_t reach = std::max(1, scale >> (random() % 12));
      std::uniform_int_distribution<int32_t> offset(-reach, reach);
      const tPoint q = k % 7 == 0 ? p : tPoint(p.x + offset(random), p.y + offset(random));
      const auto along = [scale](int32_t from, int64_t by) {
        return int32_t(std::clamp<int64_t>(from + by, -2 * int64_t(scale), 2 * int64_t(scale)));
      };
      const tPoint b = k % 3 == 0 ? tPoint(along(a.x, int64_t(q.x - p.x) * 9 + offset(random) / 64),
                                           along(a.y, int64_t(q.y - p.y) * 9 + offset(random) / 64))
                                  : tPoint(coordinate(random), coordinate(random));
      const long double distance = ReferenceSegmentDistance(p, q, a, b);
      // Bounds a unit or more below the distance may be answered; at the distance or
      // half a unit below it, only a test off by more than its unit could claim them.
      const double offsets[] = {-3, -2, -1, -0.5, 0};
      const double bound = k % 2 ? double(distance) + offsets[random() % 5] : double(distance) * (0.5 + (random() % 100) / 100.0);
      const bool claimed = AreSegmentsSurelyFurtherApart(p, q, a, b, bound);
      claimedApart += claimed;
      apart += distance > bound + 1;
      if (claimed) {
        ASSERT_GT(distance, (long double)bound) << "scale " << scale << ", pair " << k;
      }
    }
  }
  EXPECT_GT(claimedApart, apart / 2) << "the test answers for many of the pairs apart";
}

// Every pair of a seeded board's wires and their neighbours, in both bend styles, by a
// small and a large clearance and with some wires made wide, against the interior test
// of the neighbour's grown shape alone: the answers that the two centre lines give
// without the shape are the full test's, with the pair's point asked for or not, and
// in the searches with and without a memo of answers.
TEST_F(Violations, EveryPairOfASeededBoardAnswersAsTheInteriorTestOfItsShape)
{
  tRouteBoard board(MakeSeededBoardText(5, 120, 2).toUtf8());
  ASSERT_TRUE(board.board());
  std::vector<oWire*> wires = SignalCopperWires(board);
  ASSERT_GT(wires.size(), 100u);
  std::mt19937 random(1862);
  for (size_t k = 0; k < wires.size(); k += 7)
    wires[k]->width += Mm(1.2);
  if (wires.size() > 160)
    wires.resize(160);
  int violating = 0, clear = 0;
  cPairAnswerMemo memo;
  for (int bend : {1, 0}) {
    for (int32_t clearance : {Mm(0.1), Mm(0.8)}) {
      SCOPED_TRACE(::testing::Message() << "bend style " << bend << ", clearance " << clearance);
      board.drawing()->GetSettings().wireBend = bend;
      SetClearances(board, clearance);
      oAnyPolyMap::Instance().Clear();
      for (oWire* wire : wires) {
        std::vector<oAny*> neighbours;
        CollectObjectsInBox(wire, wire->layer, GetNeighbourhoodBox(wire), neighbours);
        const tLineString line = MakeLineString(wire);
        std::vector<oAny*> expected;
        for (oAny* neighbour : neighbours) {
          if (const oCircle* circle = neighbour->ToCircle(); circle && circle->GetLayer() == 20)
            continue;
          const tObstructionPolygonPtr shape =
              GetRouteObstructionPolygon(neighbour, wire->Signal(), uint8_t(wire->layer), wire->width - 8);
          const bool plain = IntersectsInterior(line, shape->polygon.outer());
          SCOPED_TRACE((tRouteBoard::Name(wire) + QStringLiteral(" against ") + tRouteBoard::Name(neighbour)).toStdString());
          tPoint point;
          EXPECT_EQ(Violates(wire, neighbour), plain);
          EXPECT_EQ(Violates(wire, neighbour, &point), plain);
          // A wire neighbour is the wire of the pair the other way round, with its own
          // width: the test is of its centre line against the first wire's shape.
          if (const oWire* other = neighbour->ToWire(); other && other->curve == 0 && other->Signal())
            EXPECT_EQ(Violates(neighbour, wire),
                      IntersectsInterior(MakeLineString(other), GetRouteObstructionPolygon(wire, other->Signal(),
                                                                                           uint8_t(other->layer),
                                                                                           other->width - 8)
                                                                    ->polygon.outer()));
          else
            EXPECT_EQ(Violates(neighbour, wire), plain);
          if (plain && (IsMovableWire(wire) || IsMovableWire(neighbour)))
            expected.push_back(neighbour);
          violating += plain;
          clear += !plain;
        }
        for (cPairAnswerMemo* with : {static_cast<cPairAnswerMemo*>(nullptr), &memo}) {
          tViolationList records;
          CollectViolations(wire, wire->layer, records, random() % 2 == 0, nullptr, with);
          std::vector<oAny*> found;
          for (const tViolation& record : records)
            found.push_back(record.violator);
          EXPECT_EQ(tRouteBoard::Names(found).toStdString(), tRouteBoard::Names(expected).toStdString()) << tRouteBoard::Name(wire).toStdString();
        }
      }
    }
  }
  EXPECT_GT(violating, 200);
  EXPECT_GT(clear, violating);
}

// The memo's table against a plain map of the same answers: keys that differ in one
// field only, keys asked for again with another answer, misses, and a table filled past
// its most answers, which forgets them all at once and takes the next one.
TEST(PairAnswerMemo, TheTableAnswersAsAPlainMapOfItsAnswers)
{
  using tKey = cPairAnswerMemo::tKey;
  using tAnswer = cPairAnswerMemo::tAnswer;
  const auto order = [](const tKey& a, const tKey& b) {
    return std::make_tuple(a.serial, a.layer, a.kind, a.distance, a.a.x, a.a.y, a.b.x, a.b.y) <
           std::make_tuple(b.serial, b.layer, b.kind, b.distance, b.a.x, b.a.y, b.b.x, b.b.y);
  };
  std::map<tKey, tAnswer, decltype(order)> plain(order);
  cPairAnswerMemo memo;
  std::mt19937 random(1871);
  // Few values a field, so that keys often share all fields but one.
  const auto small = [&random] { return int32_t(random() % 5) - 2; };
  const auto key = [&] {
    tKey made;
    made.serial = small();
    made.layer = 1 + int32_t(random() % 2);
    made.kind = int32_t(random() % 2);
    made.distance = Mm(0.2) + small();
    made.a = tPoint(small(), small());
    made.b = tPoint(small() * 1000, small());
    return made;
  };
  const auto same = [](const tAnswer& a, const tAnswer& b) {
    return a.hit == b.hit && a.pointKnown == b.pointKnown && a.point == b.point;
  };
  int found = 0, missed = 0;
  for (int step = 0; step < 60000; ++step) {
    const tKey asked = key();
    const tAnswer* answer = memo.Find(asked);
    const auto expected = plain.find(asked);
    ASSERT_EQ(answer != nullptr, expected != plain.end()) << "step " << step;
    if (answer) {
      ASSERT_TRUE(same(*answer, expected->second)) << "step " << step;
      ++found;
    } else {
      ++missed;
    }
    if (random() % 3 == 0) {
      tAnswer stored;
      stored.hit = random() % 2;
      stored.pointKnown = random() % 2;
      stored.point = tPoint(small(), small());
      memo.Store(asked, stored);
      plain[asked] = stored;
    }
    ASSERT_EQ(memo.Size(), plain.size());
  }
  EXPECT_GT(found, 5000);
  EXPECT_GT(missed, 1000);

  // Filled to its most answers, the next new answer comes alone into an empty table.
  memo.Clear();
  tKey filler;
  for (size_t k = 0; k < cPairAnswerMemo::MaxAnswers; ++k) {
    filler.serial = int32_t(k);
    memo.Store(filler, tAnswer{true, false, tPoint(-1, -1)});
  }
  EXPECT_EQ(memo.Size(), cPairAnswerMemo::MaxAnswers);
  filler.serial = 7;
  ASSERT_TRUE(memo.Find(filler));
  tKey last;
  last.serial = -5;
  memo.Store(last, tAnswer{false, true, tPoint(3, 4)});
  EXPECT_EQ(memo.Size(), 1u);
  EXPECT_FALSE(memo.Find(filler));
  ASSERT_TRUE(memo.Find(last));
  EXPECT_EQ(memo.Find(last)->point, tPoint(3, 4));
}

// ---------------------------------------------------------------------------------
// Against the design rule check: seeded pairs of a straight wire of signal A<i> beside
// a pad, SMD, via or wire of signal B<i>, each pair in a cell of its own.

constexpr int32_t kMmUnits = 320000;
constexpr int32_t kClearance = 64000;
constexpr int32_t kCell = 5 * kMmUnits;

QString Number(int32_t units)
{
  return QString::number(units / double(kMmUnits), 'f', 9);
}

enum ePairKind { pkSquarePad, pkSmd, pkWire, pkRoundPad, pkVia, pkAngledWire, pkKinds };

struct tPair {
  ePairKind kind;
  tPoint centre;
  bool vertical = false;
  double angle = 0;
  // The distance between the centre line of A and the centre of B.
  int32_t offset = 0;
  oWire* wire = nullptr;
  oAny* other = nullptr;
  double gap = 0;
  bool drcFinding = false;
};

bool IsAxisPair(ePairKind kind)
{
  return kind == pkSquarePad || kind == pkSmd || kind == pkWire;
}

QString SeededPairsBoard(std::vector<tPair>& pairs)
{
  const int32_t width = 64000;
  QString elements, signalText;
  for (size_t i = 0; i < pairs.size(); ++i) {
    tPair& pair = pairs[i];
    const tPoint c = pair.centre;
    // The direction of A and the normal along which it lies beside B.
    const double angle = pair.vertical ? M_PI / 2 : pair.angle;
    const double tx = std::cos(angle), ty = std::sin(angle);
    const double nx = -ty, ny = tx;
    const double half = 2.0 * kMmUnits;
    const auto end = [&](double along, double across) {
      return tPoint(int32_t(std::lround(c.x + along * tx + across * nx)), int32_t(std::lround(c.y + along * ty + across * ny)));
    };
    const tPoint a1 = end(-half, pair.offset), a2 = end(half, pair.offset);
    const QString name = QString::number(i);
    signalText += QStringLiteral("<signal name=\"A%1\">\n<wire x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\" width=\"%6\" "
                                 "layer=\"1\"/>\n</signal>\n")
                      .arg(name, Number(a1.x), Number(a1.y), Number(a2.x), Number(a2.y), Number(width));
    QString inside;
    switch (pair.kind) {
    case pkSquarePad:
    case pkRoundPad:
    case pkSmd: {
      const char* package = pair.kind == pkSquarePad ? "SQ" : pair.kind == pkRoundPad ? "RD" : "SM";
      elements += QStringLiteral("<element name=\"E%1\" library=\"seed\" package=\"%2\" value=\"\" x=\"%3\" y=\"%4\"/>\n")
                      .arg(name, QLatin1String(package), Number(c.x), Number(c.y));
      inside = QStringLiteral("<contactref element=\"E%1\" pad=\"1\"/>\n").arg(name);
      break;
    }
    case pkVia:
      inside = QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"1-16\" drill=\"0.4\" shape=\"round\"/>\n")
                   .arg(Number(c.x), Number(c.y));
      break;
    case pkWire:
    case pkAngledWire: {
      const tPoint b1 = end(-half, 0), b2 = end(half, 0);
      inside = QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.3\" layer=\"1\"/>\n")
                   .arg(Number(b1.x), Number(b1.y), Number(b2.x), Number(b2.y));
      break;
    }
    default:
      break;
    }
    signalText += QStringLiteral("<signal name=\"B%1\">\n").arg(name) + inside + QStringLiteral("</signal>\n");
  }
  return BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 QStringLiteral("<libraries>\n<library name=\"seed\">\n<packages>\n"
                                "<package name=\"SQ\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.4\" diameter=\"1\" "
                                "shape=\"square\"/>\n</package>\n"
                                "<package name=\"RD\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.4\" diameter=\"1\" "
                                "shape=\"round\"/>\n</package>\n"
                                "<package name=\"SM\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1.2\" dy=\"0.8\" "
                                "layer=\"1\"/>\n</package>\n"
                                "</packages>\n</library>\n</libraries>\n"));
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n") + elements + QStringLiteral("</elements>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n") + signalText + QStringLiteral("</signals>\n"));
    return body;
  });
}

// Half the extent of B across A's direction: the distance from B's centre to the side
// that A runs beside.
double HalfExtentAcross(const tPair& pair)
{
  if (const oWire* wire = pair.other->ToWire())
    return wire->width / 2.0;
  if (const oVia* via = pair.other->ToVia())
    return via->GetDiameter(1) / 2.0;
  if (const oPad* pad = pair.other->ToPad())
    return pad->GetDiameter(1) / 2.0;
  if (const oSmd* smd = pair.other->ToSmd())
    return (pair.vertical ? smd->GetDx() : smd->GetDy()) / 2.0;
  return 0;
}

void FindPairObjects(oBoard* board, size_t i, tPair& pair)
{
  pair.wire = nullptr;
  pair.other = nullptr;
  oSignal* a = board->FindSignal(QStringLiteral("A%1").arg(i));
  oSignal* b = board->FindSignal(QStringLiteral("B%1").arg(i));
  if (!a || !b)
    return;
  for (cObjectListIterator it(const_cast<cObjectList&>(a->GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToWire() && !child->ToWire()->IsAirWire())
      pair.wire = child->ToWire();
  for (cObjectListIterator it(const_cast<cObjectList&>(b->GetChildren())); oAny* child = it.Current(); it.Next())
    if ((child->ToWire() && !child->ToWire()->IsAirWire()) || child->ToVia())
      pair.other = child;
  if (!pair.other)
    if (oElement* element = board->FindElement(QStringLiteral("E%1").arg(i)))
      pair.other = element->GetPlacedPackage()->FindContact(QStringLiteral("1"));
}

// The check finds a clearance only where the grown outlines overlap in a region with an
// area; a sliver along the limit gives none, so the exact comparison leaves out a band
// this wide inside the limit as well.
constexpr double kSliverBand = 1000;

TEST_F(Violations, EveryClearanceFindingOfTheDesignRuleCheckIsAViolation)
{
  std::mt19937 random(184);
  std::vector<tPair> pairs(300);
  for (size_t i = 0; i < pairs.size(); ++i) {
    tPair& pair = pairs[i];
    pair.kind = ePairKind(i % pkKinds);
    pair.centre = tPoint(int32_t((i % 20) * kCell + kCell), int32_t((i / 20) * kCell + kCell));
    pair.vertical = IsAxisPair(pair.kind) && random() % 2;
    pair.angle = IsAxisPair(pair.kind) ? 0 : std::uniform_real_distribution<double>(0, M_PI)(random);
  }
  cMessageAnswers answers;
  // The board's rules decide the copper size of B: a first board tells it, then A is
  // placed beside B at about the clearance.
  std::vector<double> extents(pairs.size());
  {
    BoardFileTest::tLoadedBoard probe = BoardFileTest::LoadBoard(SeededPairsBoard(pairs));
    ASSERT_TRUE(probe.Board()) << probe.report.toStdString();
    for (size_t i = 0; i < pairs.size(); ++i) {
      FindPairObjects(probe.Board(), i, pairs[i]);
      ASSERT_TRUE(pairs[i].other) << i;
      extents[i] = HalfExtentAcross(pairs[i]);
    }
  }
  std::uniform_int_distribution<int32_t> around(-20000, 20000);
  for (size_t i = 0; i < pairs.size(); ++i)
    pairs[i].offset = int32_t(std::lround(extents[i])) + 32000 + kClearance + around(random);

  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(SeededPairsBoard(pairs));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  oDrawing& drawing = *loaded.drawing;
  // Exact outlines: the extent boxes of the right-angle bend styles cover more.
  drawing.GetSettings().wireBend = 1;
  cDesignRules& rules = *drawing.GetDesignRules();
  rules.mdWireWire = rules.mdWirePad = rules.mdWireVia = kClearance;
  oAnyPolyMap::Instance().Clear();
  for (size_t i = 0; i < pairs.size(); ++i) {
    tPair& pair = pairs[i];
    FindPairObjects(loaded.Board(), i, pair);
    ASSERT_TRUE(pair.wire && pair.other) << i;
    // The gap between the copper of A and the copper of B across A's direction.
    const double across = std::fabs((double(pair.wire->x1) - pair.centre.x) * -std::sin(pair.vertical ? M_PI / 2 : pair.angle) +
                                    (double(pair.wire->y1) - pair.centre.y) * std::cos(pair.vertical ? M_PI / 2 : pair.angle));
    pair.gap = across - pair.wire->width / 2.0 - HalfExtentAcross(pair);
  }

  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.ClearErrors(true);
  {
    cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
                INT32_MAX, INT32_MAX);
    ASSERT_TRUE(run.Run());
  }
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    const cDrcPolygon* finding = list.GetError(i);
    if (finding->GetKind() != dkClearance && finding->GetKind() != dkOverlap)
      continue;
    const cBox& box = finding->GetBox();
    const int column = (box.GetCenterX() - kCell / 2) / kCell, row = (box.GetCenterY() - kCell / 2) / kCell;
    const size_t index = size_t(row * 20 + column);
    ASSERT_LT(index, pairs.size());
    pairs[index].drcFinding = true;
  }
  list.ClearErrors(true);
  list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);

  int findings = 0, exact = 0, checked = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const tPair& pair = pairs[i];
    if (std::fabs(pair.gap - kClearance) <= 8)
      continue;
    ++checked;
    const bool violates = Violates(pair.wire, pair.other);
    findings += pair.drcFinding;
    if (pair.drcFinding)
      EXPECT_TRUE(violates) << "pair " << i << " kind " << pair.kind << " gap " << pair.gap;
    if (IsAxisPair(pair.kind) && std::fabs(pair.gap - kClearance) > kSliverBand) {
      ++exact;
      EXPECT_EQ(violates, pair.drcFinding) << "pair " << i << " kind " << pair.kind << " gap " << pair.gap;
      EXPECT_EQ(violates, pair.gap < kClearance) << "pair " << i << " kind " << pair.kind << " gap " << pair.gap;
    }
  }
  EXPECT_GT(checked, 290);
  EXPECT_GT(findings, 60) << "the seeds put many pairs inside their clearance";
  EXPECT_LT(findings, checked - 60) << "and many outside";
  EXPECT_GT(exact, 120);
  oAnyPolyMap::Instance().Clear();
}

} // namespace ViolationDetectorTest
