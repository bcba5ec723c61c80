// The obstruction layer: which objects obstruct a route on which layer, what becomes of
// contacts, movable wires and dimension circles, the point test at the distance less
// 4, and a layer that has nothing to build.
#include "obstruction_board.h"

#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "routing/obstrlayer.h"
#include "routing/obstrlayout.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <optional>

namespace ObstrLayerTest {

using namespace ObstructionBoard;
using RouteBoard::At;
using RouteBoard::tFreshPolygonMap;

using ObstructionLayers = tFreshPolygonMap;

constexpr int32_t RouteWidth = Mm(0.2);

// A short name for the tables: "W L1" a wire, "A L1" an arc, "R41" a rectangle, "H" a
// hole, "C20" a circle, "V1-16" a via, "P:F" and "S:M" a pad or an SMD with its element.
QString Describe(const oAny* object)
{
  if (const oWire* wire = object->ToWire())
    return QStringLiteral("%1 L%2").arg(wire->curve ? QStringLiteral("A") : QStringLiteral("W")).arg(wire->layer);
  if (object->ToRectangle())
    return QStringLiteral("R%1").arg(object->GetLayer());
  if (object->ToHole())
    return QStringLiteral("H");
  if (object->ToCircle())
    return QStringLiteral("C%1").arg(object->GetLayer());
  if (const oVia* via = object->ToVia())
    return QStringLiteral("V%1-%2").arg((via->GetSpan() & 0x0F) + 1).arg((via->GetSpan() >> 4) + 1);
  if (const oContact* contact = object->ToContact()) {
    const oElement* element = contact->GetOwnerElement();
    return (contact->GetLayer() == 17 ? QStringLiteral("P:") : QStringLiteral("S:")) +
           (element ? element->GetName() : QStringLiteral("?"));
  }
  return object->GetTypeName();
}

QStringList Collected(cObstructionLayer& layer)
{
  std::vector<oAny*> objects;
  layer.CollectObstructionObjects(objects);
  QStringList names;
  for (const oAny* object : objects)
    names << Describe(object);
  return names;
}

QStringList Indexed(const cObstructionLayer& layer)
{
  QStringList names;
  for (const tObstructionPolygonPtr& polygon : layer.GetPolygons())
    names << Describe(polygon->object);
  return names;
}

TEST_F(ObstructionLayers, EachRoutingLayerTakesItsOwnObjectsPadsRestrictsAndHoles)
{
  tObstructionBoard board(Text(Element("A", "PAD", 5, 5) + Element("F", "PAD", 10, 5) + Element("M", "SMD", 15, 5),
                               Signal("S", Ref("A")) +
                                   Signal("T", WireW(2, 10, 8, 10, 0.2, 1) + WireW(2, 11, 8, 11, 0.2, 2) +
                                                   WireW(2, 12, 8, 12, 0.2, 16) + Via(20, 10, "1-16") +
                                                   Via(22, 10, "15-16")),
                               WireW(2, 20, 8, 20, 0.2, 1) + WireW(2, 21, 8, 21, 0.2, 2) +
                                   WireW(2, 22, 8, 22, 0.2, 16) + WireW(2, 23, 8, 23, 0.2, 21) +
                                   QStringLiteral("<rectangle x1=\"30\" y1=\"1\" x2=\"31\" y2=\"2\" layer=\"41\"/>\n"
                                                  "<rectangle x1=\"32\" y1=\"1\" x2=\"33\" y2=\"2\" layer=\"42\"/>\n"
                                                  "<rectangle x1=\"34\" y1=\"1\" x2=\"35\" y2=\"2\" layer=\"43\"/>\n"
                                                  "<hole x=\"36\" y=\"5\" drill=\"1\"/>\n")));
  struct tRow {
    int layer;
    QStringList expected;
  } rows[] = {
      {1, {"W L1", "R41", "H", "W L1", "V1-16", "P:F", "S:M"}},
      {2, {"W L2", "H", "W L2", "V1-16", "P:F"}},
      {16, {"W L16", "R42", "H", "W L16", "V1-16", "V15-16", "P:F"}},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.layer);
    cObstructionLayer layer(board.Signal("S"), row.layer, RouteWidth);
    EXPECT_EQ(Collected(layer), row.expected);
  }
}

TEST_F(ObstructionLayers, OwnContactsNeverObstructForeignOnesBringTheirShapeCopper)
{
  // A and B carry a wire on the top layer attached to their pad; C belongs to no signal.
  tObstructionBoard board(Text(Element("A", "PADW", 5, 5) + Element("B", "PADW", 5, 15) + Element("C", "PADW", 5, 25),
                               Signal("S", Ref("A")) + Signal("T", Ref("B"))));
  struct tRow {
    int layer;
    QStringList expected;
  } rows[] = {
      {1, {"P:B", "W L1", "P:C", "W L1"}},
      // The attached wires lie on the top layer only.
      {2, {"P:B", "P:C"}},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.layer);
    cObstructionLayer layer(board.Signal("S"), row.layer, RouteWidth);
    ASSERT_TRUE(layer.Build());
    EXPECT_EQ(Indexed(layer), row.expected);
    for (const tObstructionPolygonPtr& polygon : layer.GetPolygons()) {
      EXPECT_NE(polygon->object->GetOwnerElement(), board.Element("A")) << "the routed signal's own copper";
      EXPECT_FALSE(polygon->polygon.outer().empty());
    }
  }
}

TEST_F(ObstructionLayers, InPushModeOnlyTheWiresThePusherMayMoveAreLeftOut)
{
  tObstructionBoard board(Text(Element("A", "PAD", 5, 5),
                               Signal("S", Ref("A")) +
                                   Signal("T", WireW(10, 5, 20, 5, 0.2) +
                                                   WireW(10, 8, 20, 8, 0.2, 1, QStringLiteral(" locked=\"yes\"")) +
                                                   WireW(10, 11, 20, 11, 0.2, 1, QStringLiteral(" curve=\"90\"")) +
                                                   WireW(10, 14, 20, 14, 0.2))));
  board.Wires("T").back()->SetRouteMark(1);
  struct tRow {
    int mode;
    QStringList expected;
  } rows[] = {
      {1, {"W L1", "W L1", "A L1", "W L1"}},
      // The locked wire, the arc and the anchored wire stay.
      {2, {"W L1", "A L1", "W L1"}},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.mode);
    board.SetObstacleMode(row.mode);
    cObstructionLayer layer(board.Signal("S"), 1, RouteWidth);
    ASSERT_TRUE(layer.Build());
    EXPECT_EQ(Indexed(layer), row.expected);
    if (row.mode == 2)
      for (const tObstructionPolygonPtr& polygon : layer.GetPolygons())
        EXPECT_NE(polygon->object, board.Wires("T").front()) << "the movable wire";
  }
  board.Wires("T").back()->SetRouteMark(0);
}

// A path handled without a push must go round the wires the pusher could move: the
// layout builds its layer for the caller's answer, whatever the drawing's mode, and
// builds it again when a later path is handled the other way.
TEST_F(ObstructionLayers, TheLayoutLeavesOutThePushableWiresOnlyForAPathThatPushes)
{
  tObstructionBoard board(Text(Element("A", "PAD", 5, 5),
                               Signal("S", Ref("A")) +
                                   Signal("T", WireW(10, 5, 20, 5, 0.2) +
                                                   WireW(10, 8, 20, 8, 0.2, 1, QStringLiteral(" locked=\"yes\"")))));
  const QStringList all{"W L1", "W L1"}, locked{"W L1"};
  struct tRow {
    int drawingMode;
    std::optional<bool> pushing;
    QStringList built, followed;
  } rows[] = {
      {2, std::nullopt, locked, all},
      {2, false, all, locked},
      {1, std::nullopt, all, locked},
      {1, true, locked, all},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(QStringLiteral("mode %1, pushing %2")
                     .arg(row.drawingMode)
                     .arg(row.pushing ? int(*row.pushing) : -1)
                     .toStdString());
    board.SetObstacleMode(row.drawingMode);
    cObstructionLayout layout;
    layout.SetLayer(board.Signal("S"), 1, RouteWidth, row.pushing);
    ASSERT_TRUE(layout.GetLayer());
    EXPECT_EQ(Indexed(*layout.GetLayer()), row.built);
    const bool pushed = layout.GetLayer()->ArePushableWiresLeftOut();
    // The same answer keeps the layer; the other one builds it anew.
    const cObstructionLayer* before = layout.GetLayer();
    layout.FollowPushing(pushed);
    EXPECT_EQ(layout.GetLayer(), before);
    layout.FollowPushing(!pushed);
    ASSERT_TRUE(layout.GetLayer());
    EXPECT_EQ(layout.GetLayer()->GetRoutedSignal(), board.Signal("S"));
    EXPECT_EQ(layout.GetLayer()->GetWidth(), RouteWidth);
    EXPECT_EQ(Indexed(*layout.GetLayer()), row.followed);
  }
  // The answer is the one the layer was built with: a later change of the drawing's mode
  // does not make a walkaround layer one that pushes.
  board.SetObstacleMode(1);
  cObstructionLayout layout;
  layout.SetLayer(board.Signal("S"), 1, RouteWidth);
  board.SetObstacleMode(2);
  ASSERT_TRUE(layout.GetLayer());
  EXPECT_FALSE(layout.GetLayer()->ArePushableWiresLeftOut());
  layout.FollowPushing(true);
  EXPECT_EQ(Indexed(*layout.GetLayer()), locked);
}

TEST_F(ObstructionLayers, ADimensionCircleObstructsAsItsTwoArcsWhileTheLayerLives)
{
  tObstructionBoard board(Text(Element("A", "PAD", 5, 5), Signal("S", Ref("A")),
                               QStringLiteral("<circle x=\"20\" y=\"15\" radius=\"5\" width=\"0.1\" layer=\"20\"/>\n")));
  {
    cObstructionLayer layer(board.Signal("S"), 1, RouteWidth);
    ASSERT_TRUE(layer.Build());
    EXPECT_EQ(Indexed(layer), QStringList({"A L20", "A L20"}));
    ASSERT_EQ(layer.GetTemporaryObjects().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(layer.GetPolygons()[i]->object, layer.GetTemporaryObjects()[i].get());
      EXPECT_FALSE(layer.GetTemporaryObjects()[i]->IsListedInOwner()) << "the arcs are in no list of the board";
    }
    // The circle's inside is free, its line is not.
    EXPECT_TRUE(layer.IsPointFree(At(20, 15)));
    EXPECT_FALSE(layer.IsPointFree(At(25, 15)));
    EXPECT_FALSE(layer.IsPointFree(At(20, 10)));
    // A rebuild makes the arcs anew instead of piling them up.
    ASSERT_TRUE(layer.Build());
    EXPECT_EQ(layer.GetTemporaryObjects().size(), 2u);
  }
  // The arcs went with the layer; the board still holds its circle.
  int circles = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetChildren())); oAny* object = it.Current();
       it.Next())
    circles += object->ToCircle() != nullptr;
  EXPECT_EQ(circles, 1);
}

TEST_F(ObstructionLayers, APointIsFreeUpToFourUnitsInsideAnExtentBox)
{
  // Bend style 0 takes the extent boxes of axis-aligned objects.
  tObstructionBoard board(Text(Element("A", "PAD", 5, 5) + Element("M", "SMD", 20, 15), Signal("S", Ref("A"))), 0);
  cObstructionLayer layer(board.Signal("S"), 1, RouteWidth);
  ASSERT_TRUE(layer.Build());
  ASSERT_EQ(layer.GetPolygons().size(), 1u);
  const cObstructionPolygon& box = *layer.GetPolygons().front();
  EXPECT_EQ(box.mode, 0);
  ASSERT_EQ(box.polygon.outer().size(), 4u);
  // The SMD is 1.2 mm square; the box grows by half the width and the wire-to-pad rule.
  const int32_t right = At(20, 15).x + Mm(0.6) + RouteWidth / 2 + Mm(0.2);
  double maxX = -1e12;
  for (const tDoublePoint& point : box.polygon.outer())
    maxX = std::max(maxX, point.x());
  ASSERT_EQ(maxX, double(right));
  struct tRow {
    int32_t inside;
    bool free;
  } rows[] = {{-1, true}, {0, true}, {3, true}, {4, true}, {5, false}, {100, false}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.inside);
    EXPECT_EQ(layer.IsPointFree(tPoint(right - row.inside, At(20, 15).y)), row.free);
  }
}

TEST_F(ObstructionLayers, ALayerWithoutRoutedSignalBuildsNothingAndAnswersFalse)
{
  tObstructionBoard board(Text(Element("A", "PAD", 5, 5), Signal("S", Ref("A") + WireW(5, 5, 15, 5, 0.2))));
  cObstructionLayer layer(nullptr, 1, RouteWidth);
  EXPECT_FALSE(layer.Build());
  EXPECT_FALSE(layer.IsBuilt());
  EXPECT_FALSE(layer.IsPointFree(At(30, 30)));
  tWireList wires = {board.Wires("S").front()}, toRemove = {nullptr}, toAdd = {nullptr};
  EXPECT_FALSE(layer.WalkAround(wires, toRemove, toAdd));
  EXPECT_TRUE(toRemove.empty());
  EXPECT_TRUE(toAdd.empty());
  // A layout without a layer answers the same.
  cObstructionLayout layout;
  EXPECT_FALSE(layout.IsPointFree(At(30, 30)));
}

TEST_F(ObstructionLayers, ObstructionsAreReadOnceAtTheBuild)
{
  tObstructionBoard board(Text(Element("A", "PAD", 5, 5), Signal("S", Ref("A")) + Signal("T", WireW(10, 5, 20, 5, 0.2))));
  cObstructionLayout layout;
  ASSERT_TRUE(layout.SetLayer(board.Signal("S"), 1, RouteWidth));
  EXPECT_FALSE(layout.IsPointFree(At(15, 5)));
  EXPECT_TRUE(layout.IsPointFree(At(15, 10)));
  // A wire that appears later does not reach the layer until it is made again.
  board.drawing()->BeginUndoStep(QStringLiteral("Route"));
  oWire* wire = new oWire(board.Signal("T"));
  wire->Set(At(10, 10).x, At(10, 10).y, At(20, 10).x, At(20, 10).y, RouteWidth, 1, 0);
  board.Signal("T")->Add(wire);
  board.drawing()->EndUndoStep();
  EXPECT_TRUE(layout.IsPointFree(At(15, 10)));
  ASSERT_TRUE(layout.SetLayer(board.Signal("S"), 1, RouteWidth));
  EXPECT_FALSE(layout.IsPointFree(At(15, 10)));
}

// A layer whose query index names a polygon that is not in the list.
class tStaleEntryLayer : public cObstructionLayer {
public:
  using cObstructionLayer::cObstructionLayer;
  void AddStaleEntry(tPoint at)
  {
    const tDoubleBox box(tDoublePoint(at.x - 100, at.y - 100), tDoublePoint(at.x + 100, at.y + 100));
    queryIndex.insert(PolyEntry(box, uint32_t(obstrPolyList.size() + 3)));
    spatialIndex.insert(PolyEntry(box, uint32_t(obstrPolyList.size() + 3)));
  }
};

TEST_F(ObstructionLayers, AnIndexPastThePolygonListIsReportedAndSkipped)
{
  tObstructionBoard board(Text(Element("A", "PAD", 5, 5) + Element("F", "PAD", 20, 15), Signal("S", Ref("A"))));
  tStaleEntryLayer layer(board.Signal("S"), 1, RouteWidth);
  ASSERT_TRUE(layer.Build());
  layer.AddStaleEntry(At(10, 15));
  layer.AddStaleEntry(At(20, 15));
  const int before = board.answers.Messages().size();
  EXPECT_TRUE(layer.IsPointFree(At(10, 15)));
  ASSERT_EQ(board.answers.Messages().size(), before + 1);
  EXPECT_TRUE(board.answers.Messages().back().text.contains(QLatin1String("routing/obstrlayer")));
  // The real obstruction comes first in index order and still holds its point.
  EXPECT_FALSE(layer.IsPointFree(At(20, 15)));
  // The walkaround's searches skip it too.
  tLineString line;
  line.push_back(tDoublePoint(At(8, 15).x, At(8, 15).y));
  line.push_back(tDoublePoint(At(12, 15).x, At(12, 15).y));
  tIntersection from;
  from.point = line.front();
  tLayerViolation violation;
  EXPECT_FALSE(layer.FindNextViolation(line, from, violation));
  EXPECT_EQ(board.answers.Messages().size(), before + 2);
}

} // namespace ObstrLayerTest
