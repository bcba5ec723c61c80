// Route paths on small boards: how a chain is oriented, its ends, layer and widths, how
// a run of it is replaced inside an undo step, and the flag marks on its objects and
// its signal.
#include "route_board.h"

#include "commands/undo.h"
#include "model/o_drawin.h"
#include "routing/routepath.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace RoutePathTest {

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

using RoutePaths = tFreshPolygonMap;

// How many reports of the route path were shown.
int Reports(const tRouteBoard& board)
{
  // The shown messages are told apart by the source file name in their text, so a message from
  // another part of the board code is not counted.
  int count = 0;
  for (const cMessageAnswers::Shown& shown : board.answers.Messages())
    if (shown.text.contains(QLatin1String("routing/routepath.cpp")))
      ++count;
  return count;
}

// The copper of a signal in list order: its wires and vias, without contact references.
std::vector<oAny*> Copper(tRouteBoard& board, const char* signal)
{
  // Air wires are left out along with contact references. The list holds the board's own objects,
  // not copies, so a path made from it works on the board itself.
  std::vector<oAny*> found;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.Signal(signal)->GetChildren())); oAny* child = it.Current();
       it.Next())
    if ((child->ToWire() && !child->ToWire()->IsAirWire()) || child->ToVia())
      found.push_back(child);
  return found;
}

// Points are compared as text in the form the rows use, such as "10,20", so a failure shows
// millimetres and not board units.
QString PointName(tPoint point)
{
  return tRouteBoard::Mms(point.x) + QLatin1Char(',') + tRouteBoard::Mms(point.y);
}

// ---------------------------------------------------------------------------------
// Orienting: the signal's copper in file order becomes a path.

struct tOrientRow {
  const char* name;
  // The signal's children as board text. Their order here is the order in which the path's
  // constructor gets them.
  QString copper;
  // The path's objects after orienting, its two ends, and whether a report came.
  const char* objects;
  // The ends as the path reports them. They are expected even in rows that end in a report, where
  // the chain does not hang together.
  const char* start;
  const char* end;
  bool reported;
};

// The constructor does the orienting, and it looks at neighbours in the list. A wire drawn the
// wrong way is turned so that its first end lies where the object before it ends. Where no end
// fits, the object stays in the path as it was drawn and a report is shown.
TEST_F(RoutePaths, UpdateOrientsTheChainAndTakesItsEnds)
{
  // In the first row the second wire runs 20,20>15,20 and is turned to 15,20>20,20, so the path
  // ends at 20,20. In the row with a later pair, the second wire ends at 20,20 but the third has
  // its ends at 15,20 and 15,25. Neither fits, so it stays as drawn, a report comes, and the path
  // still ends at the third wire's 15,25.
  const tOrientRow rows[] = {
      {"drawn towards each other", Wire(10, 20, 15, 20) + Wire(20, 20, 15, 20),
       "W 10,20>15,20 L1; W 15,20>20,20 L1", "10,20", "20,20", false},
      {"already in order", Wire(10, 20, 15, 20) + Wire(15, 20, 20, 25), "W 10,20>15,20 L1; W 15,20>20,25 L1", "10,20",
       "20,25", false},
      {"meeting at their first ends in the first pair", Wire(15, 20, 10, 20) + Wire(15, 20, 20, 20),
       "W 10,20>15,20 L1; W 15,20>20,20 L1", "10,20", "20,20", false},
      {"both drawn backwards in the first pair", Wire(15, 20, 10, 20) + Wire(20, 20, 15, 20),
       "W 10,20>15,20 L1; W 15,20>20,20 L1", "10,20", "20,20", false},
      {"meeting at their first ends in a later pair", Wire(10, 20, 15, 20) + Wire(15, 20, 20, 20) + Wire(15, 20, 15, 25),
       "W 10,20>15,20 L1; W 15,20>20,20 L1; W 15,20>15,25 L1", "10,20", "15,25", true},
      {"two wires that do not meet", Wire(10, 20, 15, 20) + Wire(16, 20, 20, 20), "W 10,20>15,20 L1; W 16,20>20,20 L1",
       "10,20", "20,20", true},
      {"wire whose first end is at the via", Wire(20, 20, 15, 20) + Via(20, 20), "W 15,20>20,20 L1; V 20,20", "15,20",
       "20,20", false},
      {"via then a wire whose second end is at it", Via(20, 20) + Wire(15, 20, 20, 20), "V 20,20; W 20,20>15,20 L1",
       "20,20", "15,20", false},
      {"via then a wire away from it", Via(20, 20) + Wire(15, 20, 16, 20), "V 20,20; W 15,20>16,20 L1", "20,20",
       "16,20", true},
      {"two vias are not related", Via(20, 20) + Via(30, 20), "V 20,20; V 30,20", "20,20", "30,20", false},
  };
  for (const tOrientRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new board for each row, because orienting turns the wires of the board itself, and because
    // the reports counted below must come from this row alone.
    tRouteBoard board(Text(Signal("N", row.copper)));
    const cRoutePath path(Copper(board, "N"));
    EXPECT_EQ(tRouteBoard::Names(path.objects), QLatin1String(row.objects));
    EXPECT_EQ(PointName(path.startPoint), QLatin1String(row.start));
    EXPECT_EQ(PointName(path.endPoint), QLatin1String(row.end));
    EXPECT_EQ(path.theSignal, board.Signal("N"));
    // Rows say whether a report came, not how many, so the number of messages for one broken chain
    // is left open.
    EXPECT_EQ(Reports(board) > 0, row.reported);
  }
}

// The form that takes objects of any kind tests each kind and reports a contact reference, but
// does not drop it: the path still has both objects. The form that takes wires has nothing to
// test.
TEST_F(RoutePaths, TheKindTestReportsForeignObjectsAndKeepsThem)
{
  tRouteBoard board(Text(Signal("N", Ref("1") + Wire(10, 10, 15, 10))));
  oAny* reference = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.Signal("N")->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (child->ToContactRef())
      reference = child;
  ASSERT_TRUE(reference);
  const cRoutePath checked(std::vector<oAny*>{board.WireOf("N", 0), reference});
  EXPECT_EQ(checked.size(), 2u);
  EXPECT_GE(Reports(board), 1);

  // Without this the reports of the first path would be counted against the second.
  board.answers.Clear();
  const cRoutePath wires(std::vector<oWire*>{board.WireOf("N", 0)});
  EXPECT_EQ(Reports(board), 0) << "the wire form does no kind test";
}

// With one object there is no chain to orient, so a via gives both ends from its one location. The
// signal comes from the object too.
TEST_F(RoutePaths, OneObjectPathsTakeTheirEndsAndLayer)
{
  tRouteBoard board(Text(Signal("N", Ref("1") + Ref("2") + Via(20, 20) + Wire(10, 10, 13, 10))));
  oVia* via = board.ViaOf("N", 0);
  const cRoutePath vias(std::vector<oAny*>{via});
  EXPECT_EQ(vias.startPoint, via->Location());
  EXPECT_EQ(vias.endPoint, via->Location());
  EXPECT_EQ(vias.theSignal, board.Signal("N"));
  // A path without wires gets its layer from what it holds: 18 for the via, 17 and 1 for the two
  // contacts, and 0 for the via together with contact 2. None of these cases is reported.
  EXPECT_EQ(vias.GetLayer(), 18);
  EXPECT_EQ(vias.GetMaxWidth(), 0) << "a path of vias only has no width";
  EXPECT_TRUE(vias.HasVia());

  EXPECT_EQ(cRoutePath(std::vector<oAny*>{board.Contact("1")}).GetLayer(), 17);
  EXPECT_EQ(cRoutePath(std::vector<oAny*>{board.Contact("2")}).GetLayer(), 1);
  EXPECT_EQ(cRoutePath(std::vector<oAny*>{via, board.Contact("2")}).GetLayer(), 0);
  EXPECT_EQ(Reports(board), 0);

  // An empty path has no signal or ends yet. The first appended via must supply them, just as the
  // constructor would.
  cRoutePath appended;
  appended.AppendVia(via);
  EXPECT_EQ(appended.startPoint, via->Location());
  EXPECT_EQ(appended.theSignal, board.Signal("N"));
  EXPECT_EQ(Reports(board), 0);
}

TEST_F(RoutePaths, AViaOfAnotherSignalIsReportedAndStays)
{
  // The via lies at 20,20, exactly where the wire ends, so the position fits and the other signal
  // is the one thing left to report.
  tRouteBoard board(Text(Signal("N", Wire(10, 20, 20, 20)) + Signal("M", Via(20, 20))));
  cRoutePath path(std::vector<oWire*>{board.WireOf("N", 0)});
  path.AppendVia(board.ViaOf("M", 0));
  EXPECT_EQ(path.size(), 2u);
  EXPECT_EQ(Reports(board), 1);
}

TEST_F(RoutePaths, WidthArcAndWiresOfAMixedPath)
{
  // The two wires differ in width and only the second is curved, so the widest wire and the arc
  // come from different objects. The via at the end has no wire width and must not disturb the
  // layer, which stays 2.
  tRouteBoard board(Text(Signal(
      "N", QStringLiteral("<wire x1=\"10\" y1=\"20\" x2=\"15\" y2=\"20\" width=\"0.4\" layer=\"2\"/>\n") +
               QStringLiteral("<wire x1=\"15\" y1=\"20\" x2=\"20\" y2=\"20\" width=\"0.2\" layer=\"2\" curve=\"90\"/>\n") +
               Via(20, 20))));
  const std::vector<oAny*> copper = Copper(board, "N");
  const cRoutePath path(copper);
  EXPECT_EQ(path.GetMaxWidth(), Mm(0.4));
  EXPECT_TRUE(path.HasArc());
  EXPECT_TRUE(path.HasVia());
  EXPECT_EQ(path.GetLayer(), 2);
  EXPECT_FALSE(cRoutePath(std::vector<oAny*>{copper[0]}).HasArc());

  // The list starts with one wire already in it, to show that GetWires appends and does not clear.
  // That wire therefore appears twice in the result.
  std::vector<oWire*> wires{board.WireOf("N", 1)};
  path.GetWires(wires);
  EXPECT_EQ(tRouteBoard::Names(wires), QStringLiteral("W 15,20>20,20 L2; W 10,20>15,20 L2; W 15,20>20,20 L2"))
      << "appended behind what the list held";
}

// Reversing turns round the order of the list and also each wire in it. With the order alone
// changed, the chain would read 15,20>20,20 and then 10,20>15,20, and neighbours would no longer
// meet.
TEST_F(RoutePaths, ReversingSwapsTheEndsAndReorientsTheChain)
{
  tRouteBoard board(Text(Signal("N", Wire(10, 20, 15, 20) + Wire(15, 20, 20, 20))));
  cRoutePath one(std::vector<oWire*>{board.WireOf("N", 0)});
  one.Reverse();
  EXPECT_EQ(tRouteBoard::Names(one.objects), QStringLiteral("W 15,20>10,20 L1"));
  EXPECT_EQ(PointName(one.startPoint), QStringLiteral("15,20"));
  EXPECT_EQ(PointName(one.endPoint), QStringLiteral("10,20"));

  // A second board is needed, since the first wire of the first board has just been turned round.
  tRouteBoard second(Text(Signal("N", Wire(10, 20, 15, 20) + Wire(15, 20, 20, 20))));
  cRoutePath two(Copper(second, "N"));
  two.Reverse();
  EXPECT_EQ(tRouteBoard::Names(two.objects), QStringLiteral("W 20,20>15,20 L1; W 15,20>10,20 L1"));
  EXPECT_EQ(PointName(two.startPoint), QStringLiteral("20,20"));
  EXPECT_EQ(PointName(two.endPoint), QStringLiteral("10,20"));
  EXPECT_EQ(Reports(second), 0);

  // With no objects to take ends from, the two points are simply swapped: the end was 0,0 and
  // becomes the start.
  cRoutePath empty;
  empty.startPoint = tPoint(1, 2);
  empty.Reverse();
  EXPECT_EQ(empty.startPoint, tPoint(0, 0));
  EXPECT_EQ(empty.endPoint, tPoint(1, 2));
}

TEST_F(RoutePaths, WiresOfTheBoardTurnedRoundComeBackWithUndo)
{
  // The second wire is drawn towards the first, the third hangs on backwards.
  tRouteBoard board(Text(Signal("N", Wire(10, 20, 15, 20) + Wire(20, 20, 15, 20) + Wire(25, 20, 20, 20))));
  const QString before = board.BoardXml();
  // The step must be open before the path is made, because the constructor already turns the
  // second wire. A turn made before the step would not come back with the undo below.
  board.drawing()->BeginUndoStep(QStringLiteral("Route"));
  cRoutePath path(std::vector<oAny*>{board.WireOf("N", 0), board.WireOf("N", 1)});
  EXPECT_EQ(tRouteBoard::Names(path.objects), QStringLiteral("W 10,20>15,20 L1; W 15,20>20,20 L1"));
  // The wire is looked for at the path's end, 20,20. It is drawn 25,20>20,20 and gets turned as
  // well, so that it continues the chain.
  oWire* after = path.GetWireAfterEnd();
  ASSERT_EQ(after, board.WireOf("N", 2));
  EXPECT_EQ(tRouteBoard::Name(after), QStringLiteral("W 20,20>25,20 L1"));
  cRoutePath one(std::vector<oWire*>{board.WireOf("N", 0)});
  one.Reverse();
  board.drawing()->EndUndoStep();
  EXPECT_NE(board.BoardXml(), before);
  // One undo takes back all three turns: the second wire by the constructor, the third by
  // GetWireAfterEnd and the first by Reverse.
  board.canvas().GetUndoHandler().Undo(false);
  EXPECT_EQ(board.BoardXml(), before);
}

// ---------------------------------------------------------------------------------
// Replacing a run

// A wire that counts its deletion.
class tCountedWire : public oWire {
public:
  // The model gives width and layer. Its ends are replaced and flags are cleared, so a flag found
  // on the wire later was set by the code under test.
  tCountedWire(const oWire& model, tPoint a, tPoint b, int* deaths) : oWire(model), m_deaths(deaths)
  {
    SetEnds(a, b);
    ClearFlags(~0u);
  }
  ~tCountedWire() override { ++*m_deaths; }

private:
  // Not owned. The counter must outlive the wire, as the destructor writes to it.
  int* m_deaths;
};

struct tReplaceBoard {
  // Before the board: the board's undo log deletes counted wires when it goes.
  int deaths = 0;
  tRouteBoard board{Text(Signal("N", Ref("1") + Wire(10, 10, 15, 10) + Wire(15, 10, 20, 10) + Wire(20, 10, 25, 10)))};
  // Made from the board, so it must be declared after it. Copper leaves out the contact reference,
  // which makes this a path of exactly the three wires.
  cRoutePath path{Copper(board, "N")};

  // Reads the path's present list: after a replacement the same index can give another wire. Tests
  // keep the pointer first when they need the old one.
  oWire* Old(size_t index) { return path.objects[index]->ToWire(); }
  // The new wire is in no signal and belongs to the caller until a replacement takes it in. If
  // that is refused, the caller has to delete it.
  tCountedWire* New(double x1, double y1, double x2, double y2)
  {
    return new tCountedWire(*Old(0), At(x1, y1), At(x2, y2), &deaths);
  }
  // Compares pointers and does not look into the object, so it can also be asked about a wire that
  // has been taken out.
  bool InSignal(oAny* object)
  {
    const std::vector<oAny*> copper = Copper(board, "N");
    return std::find(copper.begin(), copper.end(), object) != copper.end();
  }
};

TEST_F(RoutePaths, ReplacingTheMiddleWireOfThreeByTwo)
{
  tReplaceBoard fixture;
  oWire* middle = fixture.Old(1);
  // The new wires start without flags, so finding this one on both of them afterwards shows that
  // the replacement passes it on from the removed run.
  middle->SetFlags(0x20000);
  const QString before = fixture.board.BoardXml();

  // The second of the three wires has both ends at 17,12. It is still in the list here, and
  // ReplaceSubPath removes it from there, which leaves two wires to insert.
  cRoutePath added(std::vector<oAny*>{fixture.New(15, 10, 17, 12), fixture.New(17, 12, 17, 12),
                                      fixture.New(17, 12, 20, 10)});
  const cRoutePath removed(std::vector<oAny*>{middle});
  oDrawing* drawing = fixture.board.drawing();
  drawing->BeginUndoStep(QStringLiteral("ROUTE"));
  fixture.path.ReplaceSubPath(added, removed, true);
  drawing->EndUndoStep();

  EXPECT_EQ(fixture.deaths, 1) << "the zero-length wire is deleted before the insertion";
  EXPECT_EQ(added.size(), 2u);
  EXPECT_EQ(tRouteBoard::Names(fixture.path.objects),
            QStringLiteral("W 10,10>15,10 L1; W 15,10>17,12 L1; W 17,12>20,10 L1; W 20,10>25,10 L1"));
  for (size_t i : {1, 2}) {
    EXPECT_TRUE(fixture.path.objects[i]->HasFlags(0x20000)) << i;
    EXPECT_TRUE(fixture.InSignal(fixture.path.objects[i])) << i;
  }
  EXPECT_FALSE(fixture.InSignal(middle));
  // The ends are updated here, yet stay the same, because the first and last wire were not part of
  // the run.
  EXPECT_EQ(PointName(fixture.path.startPoint), QStringLiteral("10,10"));
  EXPECT_EQ(PointName(fixture.path.endPoint), QStringLiteral("25,10"));
  EXPECT_EQ(Reports(fixture.board), 0);

  fixture.board.canvas().GetUndoHandler().Undo(false);
  EXPECT_EQ(fixture.board.BoardXml(), before);
}

TEST_F(RoutePaths, ReplacingTheWholePathKeepsItsSignal)
{
  int deaths = 0;
  tRouteBoard board(Text(Signal("N", Wire(10, 10, 15, 10))));
  cRoutePath path(Copper(board, "N"));
  cRoutePath added(std::vector<oAny*>{new tCountedWire(*path.objects[0]->ToWire(), At(10, 10), At(16, 10), &deaths)});
  // A copy, because the call changes the path while it still needs to know the run to take out.
  const cRoutePath removed = path;
  board.drawing()->BeginUndoStep(QStringLiteral("ROUTE"));
  path.ReplaceSubPath(added, removed, false);
  board.drawing()->EndUndoStep();
  ASSERT_TRUE(board.Signal("N")) << "the signal outlives the moment it held no wire";
  EXPECT_EQ(tRouteBoard::Names(Copper(board, "N")), QStringLiteral("W 10,10>16,10 L1"));
  // The last wire now ends at 16,10, but the path keeps 15,10. A caller that passes false has to
  // set the ends itself.
  EXPECT_EQ(PointName(path.endPoint), QStringLiteral("15,10")) << "the ends stay without the update flag";
}

TEST_F(RoutePaths, AReplacementWithoutItsRunChangesNothing)
{
  // The runs are made by functions because they point at objects of the fixture, which is built
  // anew for each row.
  const std::vector<std::pair<const char*, std::function<std::vector<oAny*>(tReplaceBoard&)>>> rows = {
      {"run not in the path",
       [](tReplaceBoard& f) { return std::vector<oAny*>{f.board.Contact("1")}; }},
      {"positions in the wrong order", [](tReplaceBoard& f) { return std::vector<oAny*>{f.Old(2), f.Old(0)}; }},
  };
  for (const auto& [name, run] : rows) {
    SCOPED_TRACE(name);
    tReplaceBoard fixture;
    const cRoutePath removed(run(fixture));
    // Taken after the run's path is made, since making a path can turn wires round and that would
    // show up as a change.
    const QString before = fixture.board.BoardXml();
    const std::vector<oAny*> objects = fixture.path.objects;
    tCountedWire* fresh = fixture.New(15, 10, 17, 12);
    cRoutePath added(std::vector<oAny*>{fresh});
    // The third wire followed by the first is no chain, so making that run can report by itself.
    // Only reports of the replacement may count.
    fixture.board.answers.Clear();
    fixture.path.ReplaceSubPath(added, removed, true);
    EXPECT_GE(Reports(fixture.board), 1);
    EXPECT_EQ(fixture.path.objects, objects);
    EXPECT_EQ(fixture.board.BoardXml(), before);
    EXPECT_FALSE(fixture.InSignal(fresh));
    // A refused replacement does not take over the new wires, so the test still owns this one.
    delete fresh;
  }
}

TEST_F(RoutePaths, WithoutASignalInsertionAndRemovalDoNothing)
{
  tReplaceBoard fixture;
  const QString before = fixture.board.BoardXml();
  // A path made without objects has no signal. Each of the two calls reports that once and leaves
  // the board alone, although the objects passed in do have a signal.
  cRoutePath lost;
  const cRoutePath some(std::vector<oAny*>{fixture.Old(0)});
  fixture.board.answers.Clear();
  lost.RemoveObjectsFromSignal(some);
  lost.AddObjectsToSignal(some);
  EXPECT_EQ(Reports(fixture.board), 2);
  EXPECT_EQ(fixture.board.BoardXml(), before);

  fixture.board.answers.Clear();
  lost.RemoveObjectsFromSignal(cRoutePath());
  EXPECT_EQ(Reports(fixture.board), 0) << "an empty other path asks for no signal";
}

// ---------------------------------------------------------------------------------
// Flags

TEST_F(RoutePaths, FlagsGoOnAndOffTheObjectsAndTheSignal)
{
  tReplaceBoard fixture;
  oSignal* signal = fixture.board.Signal("N");
  fixture.path.SetFlags(0x20200);
  for (oAny* object : fixture.path.objects)
    EXPECT_EQ(object->GetFlags() & 0x20200, 0x20200u);
  // The mask holds two bits, 0x20000 and 0x200. Comparing the masked value makes sure that both
  // are on, for the objects and for the signal.
  EXPECT_EQ(signal->GetFlags() & 0x20200, 0x20200u);

  fixture.path.ClearFlags(0x20200);
  for (oAny* object : fixture.path.objects)
    EXPECT_FALSE(object->HasFlags(0x20200));
  EXPECT_FALSE(signal->HasFlags(0x20200)) << "no mark is left on the signal for the next walk";
  // Looks over the whole board, so a mark left on something outside the path would be found as
  // well.
  EXPECT_TRUE(fixture.board.Marked(0x20200).isEmpty()) << fixture.board.Marked(0x20200).join(QLatin1Char(';')).toStdString();
}

TEST_F(RoutePaths, DeleteObjectsEmptiesTheList)
{
  tReplaceBoard fixture;
  // These wires are put in no signal, so the list is their only holder and DeleteObjects must
  // delete them as well as empty it.
  std::vector<oAny*> list{fixture.New(1, 1, 2, 2), fixture.New(2, 2, 3, 3)};
  DeleteObjects(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(fixture.deaths, 2);
}

} // namespace RoutePathTest
