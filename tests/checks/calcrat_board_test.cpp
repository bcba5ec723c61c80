/*
 * Checks the airwires on small boards written as text, on a seeded board and on random ones. The
 * helpers build the text of a signal, EditBoard turns it into a board, and Recalculate runs the
 * calculation as one undoable step, after which the tests read the airwires back from the signal's
 * children. Other tests go below that and ask for the collected points of the islands and for the
 * free ends of wires. The last one covers the run over all signals and its cancelling by the user.
 * Coordinates are given in millimetres and compared in board units through kMm.
 */
#include "checks/calcrat.h"
#include "checks/dfvias.h"
#include "checks/ratsnestobserver.h"
#include "editor/currentwindow.h"
#include "editor/basewindow.h"
#include "model/layerset.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/routetoolutils.h"

#include "../model/board_editing.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QIcon>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace BoardEditingTest;

// The width is the same for every track, as the tests here turn only on where a track ends and on
// which layer.
QString Wire(double x1, double y1, double x2, double y2, int layer = 1)
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.2\" layer=\"%5\"/>\n")
    .arg(x1)
    .arg(y1)
    .arg(x2)
    .arg(y2)
    .arg(layer);
}

// By default the via spans layers 1 to 16, so it meets tracks on any copper layer used here.
QString Via(double x, double y, const char* extent = "1-16")
{
  return QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"%3\" drill=\"0.4\"/>\n").arg(x).arg(y).arg(QLatin1String(extent));
}

QString Ref(const char* element, const char* pad)
{
  return QStringLiteral("<contactref element=\"%1\" pad=\"%2\"/>\n").arg(QLatin1String(element), QLatin1String(pad));
}

QString Signal(const char* name, const QString& inside)
{
  return QStringLiteral("<signal name=\"%1\">\n").arg(QLatin1String(name)) + inside + QStringLiteral("</signal>\n");
}

// Reads the signal's children afresh on each call. The pointers are good only until the airwires
// are next recalculated or undone, so the tests call this again after either.
std::vector<oWire*> Airwires(const oSignal* signal)
{
  std::vector<oWire*> airwires;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire(); wire && wire->IsAirWire())
      airwires.push_back(wire);
  return airwires;
}

// The count is set from inside the step, which keeps the calculation and the changes it makes to
// the signal in one entry that a single Undo takes back.
uint32_t Recalculate(tEditBoard& board, oSignal* signal)
{
  uint32_t count = 0;
  board.Step([&] { count = CalculateRatsnest(board.Board(), signal, nullptr); });
  return count;
}

cLayerSet AllCopperAndUnrouted()
{
  cLayerSet layers;
  layers.InsertRange(1, 16);
  layers.Insert(WireKinds::UnroutedLayer);
  return layers;
}

}  // namespace

// Elements: A and B (P2, pads at x +- 2 mm) 10 mm apart, C and D further right.
TEST(Airwires, IslandsOfASignal)
{
  const QString elements = Element("A", "P2", 0, 0) + Element("B", "P2", 10, 0) + Element("C", "P2", 20, 0) +
                           Element("D", "P2", 30, 0);
  struct tCase {
    const char* name;
    QString inside;
    uint32_t airwires;
  };
  // The expected number is the number of islands less one. In the case with a track between B and
  // C, pad 1 of B lies at x = 8 and pad 1 of C at x = 18; the track from 8 to 18 makes them one
  // island beside A, so one airwire is left. The closed loop has no open end to offer as a point
  // and needs none, which leaves the pads of A and B.
  const tCase cases[] = {
    {"one island", Ref("A", "2") + Ref("B", "1") + Wire(2, 0, 8, 0), 0},
    {"two islands", Ref("A", "2") + Ref("B", "1"), 1},
    {"four islands", Ref("A", "1") + Ref("B", "1") + Ref("C", "1") + Ref("D", "1"), 3},
    {"three islands, two joined by a track", Ref("A", "1") + Ref("B", "1") + Ref("C", "1") + Wire(8, 0, 18, 0), 1},
    {"a track with open ends is an island", Ref("A", "1") + Wire(0, 5, 5, 5), 1},
    {"a via is an island", Ref("A", "1") + Via(5, 5), 1},
    {"a closed loop of tracks has no point", Ref("A", "1") + Ref("B", "1") + Wire(0, 5, 5, 5) + Wire(5, 5, 5, 9) +
                                                 Wire(5, 9, 0, 5),
     1},
  };
  for (const tCase& c : cases) {
    tEditBoard board(EditBoard(elements, Signal("N", c.inside)));
    oSignal* signal = board.Sig("N");
    ASSERT_NE(signal, nullptr) << c.name;
    EXPECT_EQ(Recalculate(board, signal), c.airwires) << c.name;
    EXPECT_EQ(Airwires(signal).size(), c.airwires) << c.name;
    // The signal now holds the airwires of the first run. Were they taken for connections, its
    // islands would count as joined and the result would drop to 0; were they kept, the number of
    // children would grow.
    EXPECT_EQ(Recalculate(board, signal), c.airwires) << c.name << ": again, the old airwires replaced";
    EXPECT_EQ(Airwires(signal).size(), c.airwires) << c.name;
  }
}

TEST(Airwires, TwoPadsTenMillimetresApart)
{
  // Pad 2 of A lies at x = 0 + 2 and pad 1 of B at x = 14 - 2, hence the ends at 2 and 12 mm
  // below.
  tEditBoard board(EditBoard(Element("A", "P2", 0, 0) + Element("B", "P2", 14, 0),
                             Signal("N", Ref("A", "2") + Ref("B", "1"))));
  oSignal* signal = board.Sig("N");
  ASSERT_EQ(Recalculate(board, signal), 1u);
  const std::vector<oWire*> airwires = Airwires(signal);
  ASSERT_EQ(airwires.size(), 1u);
  const oWire* airwire = airwires.front();
  EXPECT_EQ(airwire->layer, WireKinds::UnroutedLayer);
  EXPECT_EQ(airwire->width, 0);
  // Both pairs are put in order first, because either pad may be the airwire's first end.
  EXPECT_EQ(std::minmax(airwire->x1, airwire->x2), std::minmax(12 * kMm, 2 * kMm));
  EXPECT_EQ(airwire->y1, 0);
  EXPECT_EQ(airwire->y2, 0);
  EXPECT_EQ(airwire->extent, ViaSpanBetween(0xF0, 0xF0));

  // Undo takes the airwire away with the step that made it.
  board.Log().Undo(false);
  EXPECT_TRUE(Airwires(signal).empty());
}

TEST(Airwires, ZeroLengthAirwireByTheLayerGap)
{
  // A track on layer 1 ends on the bottom SMD of E without a via: a zero-length airwire,
  // chosen before the pad of A further away.
  tEditBoard board(EditBoard(Element("A", "P2", 0, 0) + Element("E", "S1", 5, 5),
                             Signal("N", Ref("A", "2") + Ref("E", "1") + Wire(2, 0, 5, 5, 1) + Wire(5, 5, 20, 5, 16))));
  oSignal* signal = board.Sig("N");
  // Besides the zero distance at 5,5 the nearest choice is the pad of A at 2,0, about 5.8 mm away.
  // The layer-1 track already joins that pad to the point at 5,5, so only the step between the
  // layers is open.
  ASSERT_EQ(Recalculate(board, signal), 1u);
  const oWire* airwire = Airwires(signal).front();
  EXPECT_EQ(std::make_pair(airwire->x1, airwire->y1), std::make_pair(airwire->x2, airwire->y2));
  EXPECT_EQ(airwire->x1, 5 * kMm);
  EXPECT_EQ(airwire->extent, 0xF0) << "from layer 1 to layer 16";
  // An airwire whose ends coincide must still count as needed, since it stands for a missing
  // connection between layers.
  EXPECT_TRUE(signal->IsAirwireNeeded(airwire));
}

TEST(Airwires, PointsOfIslands)
{
  struct tCase {
    const char* name;
    const char* signalName;
    QString inside;
    std::vector<std::pair<int, int>> points;  // group and flags, in order
  };
  const QString elements = Element("A", "P2", 0, 0) + Element("B", "P2", 10, 0) + Element("P", "P2", 0, 20);
  // Pads and vias are expected with flags 1, an open wire end with 0. In the first case the track
  // starts on pad 1 of B at 8,0 and ends free at 8,5, so B's island has two points. A signal that
  // is one island has nothing to join and is expected to yield none.
  const tCase cases[] = {
    {"pads and an open wire end", "N", Ref("A", "1") + Ref("B", "1") + Wire(8, 0, 8, 5), {{1, 1}, {2, 1}, {2, 0}}},
    {"a via", "N", Ref("A", "1") + Via(5, 5), {{1, 1}, {2, 1}}},
    {"one island", "N", Ref("A", "1") + Wire(-2, 0, 2, 0) + Ref("A", "2"), {}},
  };
  for (const tCase& c : cases) {
    tEditBoard board(EditBoard(elements, Signal(c.signalName, c.inside)));
    tRatsnestData record;
    const bool collected = CollectSignalPoints(record, board.Sig(c.signalName), AllCopperAndUnrouted());
    // An empty list in the case stands for a collection that reports false.
    EXPECT_EQ(collected, !c.points.empty()) << c.name;
    // The islands' flags, whichever island the list numbers first.
    const auto byIsland = [](const std::vector<std::pair<int, int>>& points) {
      // Gathers the flags by group, then drops the group numbers and sorts, so two lists are equal
      // when they describe the same islands. The first case, {1, 1}, {2, 1}, {2, 0}, becomes {0,
      // 1} and {1}.
      std::map<int, std::vector<int>> islands;
      for (const auto& point : points)
        islands[point.first].push_back(point.second);
      std::vector<std::vector<int>> flags;
      for (auto& island : islands) {
        std::sort(island.second.begin(), island.second.end());
        flags.push_back(island.second);
      }
      std::sort(flags.begin(), flags.end());
      return flags;
    };
    std::vector<std::pair<int, int>> points;
    for (const tRatsnestPoint& point : record.Points())
      points.emplace_back(point.group, point.flags);
    EXPECT_EQ(byIsland(points), byIsland(c.points)) << c.name;
  }
}

// A point offered twice to one island keeps one entry marked repeated; on a signal of a
// differential pair such points go where the island keeps another.
TEST(Airwires, RepeatedPointsOfADifferentialPair)
{
  struct tCase {
    const char* name;
    const char* signalName;
    std::size_t points;
  };
  // The board has a signal D_N in both cases, so the name alone makes the difference: D_P forms a
  // pair with it, D does not.
  const tCase cases[] = {
    {"plain signal", "D", 3},
    {"differential pair", "D_P", 2},
  };
  for (const tCase& c : cases) {
    // Two wire ends meet the via's point from its island only through the via; the
    // second open end lies on the via again.
    const QString inside = Ref("A", "1") + Via(5, 5) + Wire(5, 5, 5, 5.5, 2) + Wire(5, 5.5, 5, 5, 3);
    tEditBoard board(EditBoard(Element("A", "P2", 0, 0), Signal(c.signalName, inside) + Signal("D_N", Ref("A", "2"))));
    oSignal* signal = board.Sig(c.signalName);
    ASSERT_NE(signal, nullptr);
    tRatsnestData record;
    ASSERT_TRUE(CollectSignalPoints(record, signal, AllCopperAndUnrouted())) << c.name;
    EXPECT_EQ(record.Points().size(), c.points) << c.name;
  }
}

TEST(Airwires, IsFreeWireEnd)
{
  // M's track ends on N's free end at 9,5: it does not connect there.
  tEditBoard board(EditBoard(Element("A", "P2", 0, 0),
                             Signal("N", Ref("A", "1") + Wire(-2, 0, 5, 0, 1) + Wire(5, 0, 5, 5, 1) + Wire(5, 5, 9, 5, 2) +
                                             Wire(5, 5, 5, 9, 2)) +
                                 Signal("M", Wire(9, 5, 12, 5, 2) + Ref("A", "2"))));
  oSignal* signal = board.Sig("N");
  std::vector<oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire())
      wires.push_back(wire);
  // The cases pick wires by their place in this list, so it must hold exactly the four tracks of N
  // in the order they were written.
  ASSERT_EQ(wires.size(), 4u);
  // The same answers from ends that know every wire beforehand, M's too.
  cFreeWireEnds noted;
  // M's wires are noted as well, although the answers are asked for N. M's track touches 9,5 on
  // the same layer as N's, and the end must stay free because the two belong to different signals.
  for (const char* name : {"N", "M"})
    for (cObjectListIterator it(const_cast<cObjectList&>(board.Sig(name)->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (oWire* wire = child->ToWire())
        noted.NoteWire(wire);
  struct tCase {
    const char* name;
    int wire;
    double x, y;
    bool open;
  };
  // In this order the answers kept for a point must not serve a wire on another layer:
  // the layer-1 wire ends free beside the two layer-2 wires that meet each other there.
  const tCase cases[] = {
    {"on the pad", 0, -2, 0, false},
    {"meets the next track", 0, 5, 0, false},
    {"the other end of that track", 1, 5, 0, false},
    {"another layer only", 1, 5, 5, true},
    {"meets a track of its layer where another layer's ends", 2, 5, 5, false},
    {"free end", 2, 9, 5, true},
    {"the far end of the fourth", 3, 5, 9, true},
  };
  // Starts with no wire noted and serves all the cases in turn, so what it kept for one case is
  // still there for the next. The point 5,5 is asked first for the layer-1 wire, which is free,
  // then for a layer-2 wire, which is not.
  cFreeWireEnds ends;
  for (const tCase& c : cases) {
    // Rounds to the nearest unit; a plain cast would cut off the fraction and could miss the
    // wire's end by one.
    const tPoint point(int32_t(std::lround(c.x * kMm)), int32_t(std::lround(c.y * kMm)));
    EXPECT_EQ(IsFreeWireEnd(wires[size_t(c.wire)], point), c.open) << c.name;
    EXPECT_EQ(ends.IsFree(wires[size_t(c.wire)], point), c.open) << c.name << ", asked of the kept answers";
    EXPECT_EQ(noted.IsFree(wires[size_t(c.wire)], point), c.open) << c.name << ", asked of the noted wires";
  }
  // A wire that belongs to no signal has nothing to connect to, so all three ways must call its
  // end free. The kept answers must also accept a null wire.
  oWire loose;
  noted.NoteWire(&loose);
  EXPECT_TRUE(IsFreeWireEnd(&loose, tPoint(0, 0)));
  EXPECT_TRUE(noted.IsFree(&loose, tPoint(0, 0)));
  EXPECT_TRUE(ends.IsFree(&loose, tPoint(0, 0)));
  EXPECT_TRUE(ends.IsFree(nullptr, tPoint(0, 0)));
}

// On a seeded board, whose tracks meet at bends, vias and pads, every end of every wire,
// the airwires' too, answers as the plain search does once every wire of the board is
// noted.
TEST(Airwires, NotedWireEndsAnswerAsTheSearchOnASeededBoard)
{
  tEditBoard board(MakeSeededBoardText(5, 150, 2));
  ASSERT_TRUE(board.Board());
  board.Drawing().BeginUndoStep(QStringLiteral("airwires"));
  for (cObjectListIterator it(const_cast<cObjectList&>(board.Board()->GetSignals())); oAny* item = it.Current(); it.Next())
    CalculateSignalAirwires(item->ToSignal());
  board.Drawing().EndUndoStep();
  std::vector<oWire*> wires;
  // Collected only after the airwires are made, so that they are among the wires noted and asked
  // about.
  for (cObjectListIterator it(const_cast<cObjectList&>(board.Board()->GetSignals())); oAny* item = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next())
      if (oWire* wire = object->ToWire())
        wires.push_back(wire);
  cFreeWireEnds noted;
  // All wires are noted before the first question. An answer given halfway through could call an
  // end free whose neighbour had not been noted yet.
  for (const oWire* wire : wires)
    noted.NoteWire(wire);
  int open = 0, closed = 0, airwires = 0;
  for (const oWire* wire : wires) {
    airwires += wire->IsAirWire();
    for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()}) {
      const bool free = IsFreeWireEnd(wire, end);
      EXPECT_EQ(noted.IsFree(wire, end), free) << "wire on layer " << wire->layer << " at " << end.x << "," << end.y;
      open += free;
      closed += !free;
    }
  }
  // These lower bounds make sure that both answers, and airwires too, turn up often enough for the
  // comparison to mean something.
  EXPECT_GT(open, 40);
  EXPECT_GT(closed, 300);
  EXPECT_GT(airwires, 40);
}

// Random boards: pads of P2 elements on a grid, some joined by tracks between their
// centres, some with dangling tracks. The airwires must join every island with one
// airwire fewer than there are islands.
TEST(Airwires, RandomBoardsAreJoinedIntoOneTree)
{
  // The fixed seed gives the same twelve boards on each run, so a failing round can be repeated.
  // The draws are reduced by plain remainders, as the standard distributions may differ between
  // libraries.
  std::mt19937 random(20261217);
  for (int round = 0; round < 12; ++round) {
    const int elements = 1 + int(random() % 30);
    QString elementText, inside;
    std::vector<std::pair<double, double>> pads;
    for (int e = 0; e < elements; ++e) {
      const QByteArray name = QByteArray("E") + QByteArray::number(e);
      // Six elements to a row, 10 mm apart, with rows 7 mm apart: element 13 lies at 10,14. Its
      // pads are entries 26 and 27 of the list, as each element adds two.
      const double x = (e % 6) * 10.0, y = (e / 6) * 7.0;
      elementText += Element(name.constData(), "P2", x, y);
      inside += Ref(name.constData(), "1") + Ref(name.constData(), "2");
      pads.push_back({x - 2, y});
      pads.push_back({x + 2, y});
    }
    const int count = int(pads.size());
    std::vector<int> parent(static_cast<size_t>(count));
    std::iota(parent.begin(), parent.end(), 0);
    // Finds the representative of a pad's island by following parents to an entry that is its own
    // parent, and shortens the path on the way back. It calls itself, which is why it needs a
    // named std::function.
    std::function<int(int)> root = [&](int i) {
      return parent[size_t(i)] == i ? i : parent[size_t(i)] = root(parent[size_t(i)]);
    };
    const int tracks = int(random() % uint32_t(count));
    for (int t = 0; t < tracks; ++t) {
      const int a = int(random() % uint32_t(count)), b = int(random() % uint32_t(count));
      if (a == b)
        continue;
      // The model joins only the two pads at the track's ends. A track along a row also runs over
      // pads in between, and the expected count rests on these not being joined by it. The layer
      // does not enter the model, since a pad of P2 is reached from layer 1 as well as from 16.
      inside += Wire(pads[size_t(a)].first, pads[size_t(a)].second, pads[size_t(b)].first, pads[size_t(b)].second,
                     random() % 2 ? 1 : 16);
      parent[size_t(root(a))] = root(b);
    }
    std::vector<std::pair<std::pair<double, double>, int>> danglingEnds;
    for (int t = 0; t < 3; ++t) {
      const int a = int(random() % uint32_t(count));
      // The free end is 0.5 mm beside the pad and 3.1, 4.1 or 5.1 mm above it, less than the 7 mm
      // to the next row, so it meets no pad and no other free end. It belongs to the island of its
      // pad and leaves the number of islands as it is.
      const std::pair<double, double> end{pads[size_t(a)].first + 0.5, pads[size_t(a)].second + 3.1 + t};
      inside += Wire(pads[size_t(a)].first, pads[size_t(a)].second, end.first, end.second);
      danglingEnds.push_back({end, a});
    }
    int islands = 0;
    // Each island has exactly one entry that is its own parent. There is at least one element, so
    // the count is at least 1 and the subtraction below cannot wrap.
    for (int i = 0; i < count; ++i)
      islands += root(i) == i ? 1 : 0;

    tEditBoard board(EditBoard(elementText, Signal("N", inside)));
    oSignal* signal = board.Sig("N");
    ASSERT_NE(signal, nullptr);
    ASSERT_EQ(Recalculate(board, signal), uint32_t(islands - 1)) << "round " << round;
    // Airwires end at pads or at the open ends of the dangling tracks.
    std::map<std::pair<int32_t, int32_t>, int> padAt;
    // Rounded to whole units so that the keys can match the airwires' integer coordinates exactly.
    const auto units = [](const std::pair<double, double>& point) {
      return std::make_pair(int32_t(std::lround(point.first * kMm)), int32_t(std::lround(point.second * kMm)));
    };
    for (int i = 0; i < count; ++i)
      padAt[units(pads[size_t(i)])] = i;
    for (const auto& dangling : danglingEnds)
      padAt[units(dangling.first)] = dangling.second;
    for (const oWire* airwire : Airwires(signal)) {
      const auto first = padAt.find({airwire->x1, airwire->y1});
      const auto second = padAt.find({airwire->x2, airwire->y2});
      ASSERT_TRUE(first != padAt.end() && second != padAt.end()) << "round " << round << ": airwires join pads";
      // Both ends must still be in different sets when the airwire is looked at; otherwise it
      // would close a loop. Only then are the sets merged, so each airwire is judged against those
      // before it.
      EXPECT_NE(root(first->second), root(second->second)) << "round " << round << ": joins two islands";
      parent[size_t(root(first->second))] = root(second->second);
    }
    // With every airwire merged, a single root for all pads shows that nothing was left out.
    for (int i = 1; i < count; ++i)
      EXPECT_EQ(root(i), root(0)) << "round " << round << ", pad " << i << " not reached";
  }
}

namespace {

// A window that reports the user's cancel from the given poll on.
class tCancellingWindow : public cBaseWindow
{
public:
  // The first poll has number 1, so cancelAt = 1 refuses at once, while cancelAt = 3 lets two
  // polls pass and refuses the third and all later ones.
  explicit tCancellingWindow(int cancelAt) : cBaseWindow(wkBoard, QIcon(), 0), m_cancelAt(cancelAt) {}
  bool PerformShowActivity(const QString& message) override
  {
    cBaseWindow::PerformShowActivity(message);
    return ++m_polls < m_cancelAt;
  }

private:
  int m_cancelAt;
  int m_polls = 0;
};

}  // namespace

TEST(Airwires, AllSignalsAndCancel)
{
  const QString elements = Element("A", "P2", 0, 0) + Element("B", "P2", 10, 0) + Element("C", "P2", 20, 0);
  const QString signalText = Signal("S1", Ref("A", "1") + Ref("B", "1")) +
                             Signal("S2", Ref("A", "2") + Ref("B", "2") + Ref("C", "2")) + Signal("S3", Ref("C", "1"));
  struct tCase {
    const char* name;
    int cancelAt;  // poll at which the user cancels, 0 for never
    uint32_t result;
    std::vector<std::size_t> airwires;
  };
  // Without a cancel the result is the sum over the signals, 1 + 2 + 0. A cancel at the first poll
  // leaves the old airwire of S1 and of S2 in place. In the last case S2 has already lost its old
  // airwire and has no new one.
  const tCase cases[] = {
    {"all signals", 0, 3, {1, 2, 0}},
    {"cancelled at once", 1, kRatsnestCancelled, {1, 1, 0}},
    {"cancelled after the first signal", 3, kRatsnestCancelled, {1, 0, 0}},
  };
  for (const tCase& c : cases) {
    tEditBoard board(EditBoard(elements, signalText));
    // Switched off before the old airwires go in, so the counts below come from those and from the
    // one call to CalculateRatsnest.
    board.Board()->GetRatsNestObserver()->Disable();
    // Old airwires that a cancel before the start keeps.
    board.Step([&] {
      for (const char* name : {"S1", "S2"}) {
        auto* airwire = new oWire();
        airwire->Set(0, 0, 1, 1, 0, WireKinds::UnroutedLayer, 0);
        board.Sig(name)->Add(airwire);
      }
    });
    // Declared before the scope, so the window is destroyed after the scope that refers to it.
    // With cancelAt 0 neither is made.
    std::unique_ptr<tCancellingWindow> window;
    std::unique_ptr<ActivityWindowScope> scope;
    if (c.cancelAt) {
      window = std::make_unique<tCancellingWindow>(c.cancelAt);
      scope = std::make_unique<ActivityWindowScope>(window.get());
    }
    uint32_t result = 0;
    board.Step([&] { result = CalculateRatsnest(board.Board(), nullptr, nullptr); });
    EXPECT_EQ(result, c.result) << c.name;
    std::vector<std::size_t> airwires;
    for (const char* name : {"S1", "S2", "S3"})
      airwires.push_back(Airwires(board.Sig(name)).size());
    EXPECT_EQ(airwires, c.airwires) << c.name;
  }
}
