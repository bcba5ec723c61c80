// POLYGONIZE, POLYGONIZECOPY and Alt clicks on closed chains of wires and on polygon
// edges in a package and a board: the polygon or the wires they make in one undo step,
// the layer the copy asks for, and the chains they refuse without touching anything.
#include "commands/d_polygonize.h"
#include "commands/menulayer.h"
#include "dialog_driver.h"
#include "Document/DocumentSelection.h"
#include "beep_count.h"
#include "draw_window.h"
#include "file_contents.h"
#include "model/layerselect.h"
#include "model/o_board.h"
#include "model/o_list.h"
#include "model/o_multip.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace DrawCommandTest;

namespace PolygonizeTest {

// Copies the pointers to the direct children, in list order; the objects still belong to the
// drawing. A null owner, or one that isn't structured, gives an empty vector, which the helpers
// below turn into a count of 0 or no polygons.
std::vector<oAny*> PolygonizeChildrenOf(oAny* owner)
{
  std::vector<oAny*> children;
  oStructured* structured = owner ? owner->ToStructured() : nullptr;
  if (!structured)
    return children;
  for (cObjectListIterator it(const_cast<cObjectList&>(structured->GetChildren())); oAny* child = it.Current();
       it.Next())
    children.push_back(child);
  return children;
}

// Counts wires directly below the owner. The edges of a polygon are wires too but lie one level
// deeper, so a square turned into a polygon counts 0 here.
int PolygonizeCountWires(oAny* owner)
{
  int count = 0;
  for (oAny* child : PolygonizeChildrenOf(owner))
    count += child->ToWire() != nullptr;
  return count;
}

std::vector<oPolygon*> PolygonizePolygonsOf(oAny* owner)
{
  std::vector<oPolygon*> polygons;
  for (oAny* child : PolygonizeChildrenOf(owner))
    if (oPolygon* polygon = child->ToPolygon())
      polygons.push_back(polygon);
  return polygons;
}

// The corners of the polygon, in millimetres, sorted.
QStringList PolygonizeCorners(const oPolygon* polygon)
{
  // In a closed ring each corner is the start of one edge, so the start points are enough. Sorting
  // them as text makes the result independent of the first corner and of the direction round the
  // outline.
  QStringList corners;
  for (const oWire* edge : polygon->Wires())
    corners << QStringLiteral("%1 %2").arg(edge->x1 / double(mm)).arg(edge->y1 / double(mm));
  corners.sort();
  return corners;
}

// Already in text order, where "0 10" comes before "10 0"; the lists compared with it are sorted
// the same way.
const QStringList PolygonizeSquareCorners{"0 0", "0 10", "10 0", "10 10"};

// A package's objects can be picked once the selection filter takes the footprint's
// kinds, as the footprint editor sets it up.
void PolygonizePickFootprintObjects(tDrawWindow& w)
{
  w.settings().GetSelectionFilter()->SetTypes(cDrawingSettings(emFootprint).GetDefaultSelectionTypes());
}

// The square (0 0)-(10 10) of 0.2 mm wires on tPlace of a package.
void PolygonizeDrawSquare(tDrawWindow& w)
{
  PolygonizePickFootprintObjects(w);
  w.settings().SetCurrentLayer(21);
  // Five points with the first repeated give four separate wires that meet end to end.
  w.Type(QStringLiteral("LINE 0.2 (0 0) (10 0) (10 10) (0 10) (0 0)"));
  w.Type(QStringLiteral("LINE"));
}

// Starts the command by its code, as a menu or a button does.
void PolygonizeStartCommand(tDrawWindow& w, int code)
{
  // The event is queued and then processed at once, so the command is running when the function
  // returns.
  QueueCommand(w.window().GetQueue(), new cEvent(code), false);
  w.window().ProcessEvents();
}

// Chooses the layer in the next layer popup, or cancels it for 0.
void PolygonizeAnswerLayerPopup(cModalDriver& driver, int layer)
{
  // The layer is captured by value because the popup opens after this function has returned.
  driver.Queue([layer](QWidget* dialog) {
    auto* popup = qobject_cast<cMenuLayer*>(dialog);
    ASSERT_NE(popup, nullptr);
    if (layer == 0) {
      popup->reject();
      return;
    }
    QTreeWidget* list = popup->GetList();
    // Finds the row by its layer number, not its position. If no row has that layer, the popup's
    // own choice stays.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (cLayerSelectList::GetRowLayer(list->topLevelItem(i)) == layer)
        list->setCurrentItem(list->topLevelItem(i));
    popup->Ok();
  });
}

} // namespace PolygonizeTest

using namespace PolygonizeTest;

TEST(PolygonizeCommand, AClosedSquareBecomesAPolygon)
{
  tDrawWindow w(edPackage);
  PolygonizeDrawSquare(w);
  ASSERT_EQ(PolygonizeCountWires(w.editObject()), 4);
  // The point lies in the middle of the bottom wire; the other three must be found by following
  // the ends. The text handed back holds what the command added, so width and layer can be read
  // from it.
  const QString inserted = RunAndUndo(w, {QStringLiteral("POLYGONIZE (5 0)")}, 1, "replace");
  EXPECT_TRUE(inserted.contains(QStringLiteral("<polygon width=\"0.2\" layer=\"21\">"))) << inserted.toStdString();
  EXPECT_EQ(PolygonizeCountWires(w.editObject()), 0);
  const std::vector<oPolygon*> polygons = PolygonizePolygonsOf(w.editObject());
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(PolygonizeCorners(polygons[0]), PolygonizeSquareCorners);
  EXPECT_EQ(polygons[0]->Wires().size(), 4u);
  EXPECT_EQ(inserted.count(QStringLiteral("<vertex")), 4);
  // The outline is one closed ring.
  const std::vector<oWire*> edges = polygons[0]->Wires();
  // The sorted corners don't show how the edges are joined, so each end is compared with the next
  // start. The remainder wraps round: after edge 3 comes edge 0.
  for (size_t i = 0; i < edges.size(); ++i)
    EXPECT_EQ(edges[i]->OtherEnd(), edges[(i + 1) % edges.size()]->OneEnd()) << i;
  EXPECT_TRUE(w.messages().isEmpty());
}

TEST(PolygonizeCommand, ACopyKeepsTheWiresAndAsksForTheLayer)
{
  // Layer 0 stands for cancelling the popup. The Alt case starts the plain POLYGONIZE and must
  // still behave like the copy command.
  const struct {
    const char* name;
    bool alt;
    int layer;
  } cases[] = {
    {"copy to bPlace", false, 22},
    {"Alt click to bPlace", true, 22},
    {"copy cancelled", false, 0},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    PolygonizeDrawSquare(w);
    const QString before = w.Xml();
    const int steps = w.undo().GetStepCount();
    cModalDriver driver;
    // The answer has to be waiting before the click, since the popup is modal and opens while the
    // click is handled.
    PolygonizeAnswerLayerPopup(driver, c.layer);
    // Created after the square is drawn, so that it counts the beeps of the command alone.
    cBeepCount beeps;
    if (c.alt) {
      w.Type(QStringLiteral("POLYGONIZE"));
      w.Click(5 * mm, 0, Qt::LeftButton, Qt::AltModifier);
    } else {
      PolygonizeStartCommand(w, cmdPolygonizeCopy);
      ASSERT_NE(dynamic_cast<cCmdPolygonize*>(w.command()), nullptr) << c.name;
      EXPECT_EQ(dynamic_cast<cCmdPolygonize*>(w.command())->GetMode(), 0) << c.name;
      w.Type(QStringLiteral("(5 0)"));
    }
    EXPECT_EQ(driver.Handled(), 1) << c.name;
    // The wires must survive in every case, whether the copy is made or cancelled.
    EXPECT_EQ(PolygonizeCountWires(w.editObject()), 4) << c.name;
    const std::vector<oPolygon*> polygons = PolygonizePolygonsOf(w.editObject());
    // Cancelling beeps once, like a refused chain.
    EXPECT_EQ(beeps.Count(), c.layer == 0 ? 1 : 0) << c.name;
    if (c.layer == 0) {
      EXPECT_TRUE(polygons.empty()) << c.name;
      EXPECT_EQ(w.Xml(), before) << c.name;
      // A cancelled copy must not leave an empty undo step behind either.
      EXPECT_EQ(w.undo().GetStepCount(), steps) << c.name;
      continue;
    }
    ASSERT_EQ(polygons.size(), 1u) << c.name;
    EXPECT_EQ(polygons[0]->GetLayer(), c.layer) << c.name;
    for (const oWire* edge : polygons[0]->Wires())
      EXPECT_EQ(edge->GetLayer(), c.layer) << c.name;
    EXPECT_EQ(PolygonizeCorners(polygons[0]), PolygonizeSquareCorners) << c.name;
    // Checked with an ASSERT before undoing: without a step of its own for the copy, Undo would
    // take back the drawing of the square.
    ASSERT_EQ(w.undo().GetStepCount(), steps + 1) << c.name;
    const QString after = w.Xml();
    w.undo().Undo(false);
    EXPECT_EQ(w.Xml(), before) << c.name;
    w.undo().Redo(false);
    EXPECT_EQ(w.Xml(), after) << c.name;
  }
}

TEST(PolygonizeCommand, ChainsWithoutExactlyOneLoopAreRefused)
{
  // The open chain lacks the wire from (0 10) back to (0 0). In the two squares four wires meet at
  // (10 10), so the way on isn't unique. The point (35 30) does hit the circle, on its edge, but a
  // circle is no wire.
  const struct {
    const char* name;
    QStringList drawing;
    const char* line;
  } cases[] = {
    {"an open chain", {"LINE 0.2 (0 0) (10 0) (10 10) (0 10)"}, "POLYGONIZE (5 0)"},
    {"two squares sharing a corner",
     {"LINE 0.2 (0 0) (10 0) (10 10) (0 10) (0 0)", "LINE 0.2 (10 10) (20 10) (20 20) (10 20) (10 10)"},
     "POLYGONIZE (5 0)"},
    {"a click on nothing", {"LINE 0.2 (0 0) (10 0) (10 10) (0 10) (0 0)"}, "POLYGONIZE (50 50)"},
    {"a circle", {"CIRCLE 0.2 (30 30) (35 30)"}, "POLYGONIZE (35 30)"},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    PolygonizePickFootprintObjects(w);
    w.settings().SetCurrentLayer(21);
    for (const QString& line : c.drawing)
      w.Type(line);
    w.Type(QStringLiteral("LINE"));
    // The drawing itself makes undo steps, so text and step count are taken after it.
    const QString before = w.Xml();
    const int steps = w.undo().GetStepCount();
    cBeepCount beeps;
    w.Type(QString::fromLatin1(c.line));
    // A refusal is heard and not written: one beep, and further down no message.
    EXPECT_EQ(beeps.Count(), 1) << c.name;
    EXPECT_EQ(w.Xml(), before) << c.name;
    EXPECT_EQ(w.undo().GetStepCount(), steps) << c.name;
    EXPECT_TRUE(w.messages().isEmpty()) << c.name << ": " << w.messages().join(QLatin1Char('|')).toStdString();
  }
}

TEST(PolygonizeCommand, APolygonEdgeTurnsThePolygonIntoWires)
{
  // The number of polygons left afterwards; the wires are made in both cases.
  const struct {
    const char* name;
    int code;
    int polygons;
  } cases[] = {
    {"replace", cmdPolygonize, 0},
    {"copy", cmdPolygonizeCopy, 1},
  };
  for (const auto& c : cases) {
    tDrawWindow w(edPackage);
    PolygonizePickFootprintObjects(w);
    w.settings().SetCurrentLayer(21);
    w.Type(QStringLiteral("POLYGON 0.2 (0 0) (10 0) (10 10) (0 10) (0 0)"));
    w.Type(QStringLiteral("LINE"));
    ASSERT_EQ(PolygonizePolygonsOf(w.editObject()).size(), 1u) << c.name;
    PolygonizeStartCommand(w, c.code);
    // The command is already running, so the line is nothing but the point on the bottom edge. No
    // layer popup is answered in this direction, not even for the copy.
    RunAndUndo(w, {QStringLiteral("(5 0)")}, 1, c.name);
    EXPECT_EQ(int(PolygonizePolygonsOf(w.editObject()).size()), c.polygons) << c.name;
    EXPECT_EQ(PolygonizeCountWires(w.editObject()), 4) << c.name;
    QStringList starts;
    for (oAny* child : PolygonizeChildrenOf(w.editObject()))
      if (const oWire* wire = child->ToWire()) {
        starts << QStringLiteral("%1 %2").arg(wire->x1 / double(mm)).arg(wire->y1 / double(mm));
        EXPECT_EQ(wire->style, 0) << c.name;
        // 0.2 mm in internal units, at 320000 to the millimetre. The 0.4 mm ring below gives
        // 128000 by the same rule.
        EXPECT_EQ(wire->width, 64000) << c.name;
      }
    starts.sort();
    EXPECT_EQ(starts, PolygonizeSquareCorners) << c.name;
  }
}

TEST(PolygonizeCommand, ASignalOfOnlyTheRingKeepsThePolygon)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("ring.brd"));
  // RING consists of nothing but the four wires of the square, so replacing them takes away
  // everything the signal had. AIR holds a single wire on layer 19, Unrouted.
  ASSERT_TRUE(WriteFileBytes(path, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="19" name="Unrouted" color="6" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<signals>
<signal name="RING">
<wire x1="0" y1="0" x2="10" y2="0" width="0.4" layer="1"/>
<wire x1="10" y1="0" x2="10" y2="10" width="0.4" layer="1"/>
<wire x1="10" y1="10" x2="0" y2="10" width="0.4" layer="1"/>
<wire x1="0" y1="10" x2="0" y2="0" width="0.4" layer="1"/>
</signal>
<signal name="AIR">
<wire x1="20" y1="0" x2="30" y2="0" width="0" layer="19"/>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)"));
  tDrawWindow w(edBoard, path);
  oBoard* board = w.drawing()->GetBoard();
  ASSERT_NE(board, nullptr);
  // Removing the wires and adding the polygon is one step, and the signal must not vanish in
  // between for having lost its last wire.
  RunAndUndo(w, {QStringLiteral("POLYGONIZE (5 0)")}, 1, "ring");
  oSignal* ring = board->FindSignal(QStringLiteral("RING"));
  ASSERT_NE(ring, nullptr) << "the signal stays in the board";
  EXPECT_EQ(PolygonizeCountWires(ring), 0);
  const std::vector<oPolygon*> polygons = PolygonizePolygonsOf(ring);
  ASSERT_EQ(polygons.size(), 1u);
  // Width and layer are taken over from the wires of the ring.
  EXPECT_EQ(polygons[0]->width, 128000);
  EXPECT_EQ(polygons[0]->GetLayer(), 1);
  EXPECT_EQ(PolygonizeCorners(polygons[0]), PolygonizeSquareCorners);
  for (const oWire* edge : polygons[0]->Wires())
    EXPECT_EQ(edge->style, 15) << "the dotted edges of a signal polygon";

  // An airwire is no chain.
  const QString before = w.Xml();
  // The point is the middle of the airwire from (20 0) to (30 0), so there is a wire to hit and
  // the command must pass it over.
  w.Type(QStringLiteral("POLYGONIZE (25 0)"));
  EXPECT_EQ(w.Xml(), before);
}
