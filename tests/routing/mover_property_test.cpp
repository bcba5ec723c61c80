// The object mover on seeded boards: many random moves of wires, vias and elements in
// each move mode, each checked for what must hold of any move, and the speed record of
// carrying an element over the large board.
#include "mover_fixture.h"

#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_via.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace MoverTest {

using OrthoMoverTest::P;
using OrthoMoverTest::Units;

namespace {

// The contacts of the signal by island: what the copper joins (a graph built afresh
// from the signal's children) and, with airwires, what the airwires join as well. Each
// contact maps to the first name of its island, so that two partitions compare equal.
std::map<QString, QString> Islands(oSignal* signal, bool withAirwires)
{
  cConnectivityGraph graph;
  std::vector<const oWire*> airwires, routed;
  std::vector<std::pair<QString, const oContact*>> contacts;
  ForEachObject(signal->GetChildren(), [&](oAny* child) {
    graph.AddObject(child);
    if (const oWire* wire = child->ToWire())
      (wire->IsAirWire() ? airwires : routed).push_back(wire);
    if (const oContactRef* reference = child->ToContactRef())
      if (reference->GetContact() && reference->GetElement())
        contacts.emplace_back(reference->GetElement()->GetName() + QLatin1Char('.') + reference->GetContact()->GetName(),
                              reference->GetContact());
  });
  std::unordered_map<tVertexPosition, int, tVertexPositionHash> ids;
  std::vector<int> parent;
  const auto id = [&](const tVertexPosition& key) {
    const auto found = ids.find(key);
    if (found != ids.end())
      return found->second;
    ids.emplace(key, int(parent.size()));
    parent.push_back(int(parent.size()));
    return int(parent.size()) - 1;
  };
  std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
  const auto unite = [&](int a, int b) { parent[root(a)] = root(b); };
  for (const auto& edge : graph.GetAllEdges())
    unite(id(edge.from), id(edge.to));
  std::vector<int> contactIds;
  for (const auto& [name, contact] : contacts) {
    const std::vector<tVertexPosition> positions = graph.GetGraphPositions(contact, false);
    contactIds.push_back(positions.empty() ? -1 : id(positions.front()));
  }
  // An airwire joins the copper at its ends: what stands or ends there, a routed wire
  // that runs through the point, and the airwires that end there too (joining wires in
  // line turns the piece at an airwire's end into an airwire, which keeps the
  // connection from the joint on).
  if (withAirwires) {
    for (const oWire* airwire : airwires)
      for (const tPoint end : {airwire->OneEnd(), airwire->OtherEnd()})
        id(tVertexPosition{end.x, end.y, uint8_t(airwire->layer)});
    for (const oWire* airwire : airwires) {
      std::vector<int> ends;
      for (const auto& [key, index] : ids)
        if ((key.x == airwire->x1 && key.y == airwire->y1) || (key.x == airwire->x2 && key.y == airwire->y2))
          ends.push_back(index);
      for (const oWire* wire : routed)
        for (const tPoint end : {airwire->OneEnd(), airwire->OtherEnd()})
          if (wire->GetEndAt(end) < 0 && wire->GetDistanceTo(end.x, end.y) == 0)
            for (const tPoint at : {wire->OneEnd(), wire->OtherEnd()})
              if (const auto found = ids.find(tVertexPosition{at.x, at.y, uint8_t(wire->layer)});
                  found != ids.end())
                ends.push_back(found->second);
      for (std::size_t i = 1; i < ends.size(); ++i)
        unite(ends[0], ends[i]);
    }
  }
  std::map<int, QString> first;
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    const int island = contactIds[i] < 0 ? -int(i) - 2 : root(contactIds[i]);
    QString& name = first[island];
    if (name.isEmpty() || contacts[i].first < name)
      name = contacts[i].first;
  }
  std::map<QString, QString> islands;
  for (std::size_t i = 0; i < contacts.size(); ++i)
    islands[contacts[i].first] = first[contactIds[i] < 0 ? -int(i) - 2 : root(contactIds[i])];
  return islands;
}

std::map<QString, std::map<QString, QString>> BoardIslands(oBoard* board, bool withAirwires)
{
  std::map<QString, std::map<QString, QString>> islands;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    if (oSignal* signal = object->ToSignal())
      islands[signal->name] = Islands(signal, withAirwires);
  });
  return islands;
}

// The signals with an island that fell apart (islands that join, because moved copper
// now touches copper of its signal, are no fault), with both partitions.
std::string IslandChanges(const std::map<QString, std::map<QString, QString>>& before,
                          const std::map<QString, std::map<QString, QString>>& after)
{
  std::string text;
  const auto describe = [](const std::map<QString, QString>& islands) {
    QString line;
    for (const auto& [contact, island] : islands)
      line += contact + QLatin1String("->") + island + QLatin1Char(' ');
    return line.toStdString();
  };
  for (const auto& [name, islands] : before) {
    const auto found = after.find(name);
    const std::map<QString, QString> none;
    const std::map<QString, QString>& now = found == after.end() ? none : found->second;
    std::map<QString, QString> joined;
    bool split = false;
    for (const auto& [contact, island] : islands) {
      const auto at = now.find(contact);
      const QString after = at == now.end() ? QString() : at->second;
      const auto [entry, added] = joined.emplace(island, after);
      split = split || after.isEmpty() || (!added && entry->second != after);
    }
    if (split)
      text += name.toStdString() + ": " + describe(islands) + "| now " + describe(now) + "\n";
  }
  return text;
}

std::vector<oWire*> RoutedWires(oBoard* board)
{
  std::vector<oWire*> wires;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    ForEachObject(object->ToSignal()->GetChildren(), [&](oAny* child) {
      if (oWire* wire = child->ToWire(); wire && !wire->IsAirWire())
        wires.push_back(wire);
    });
  });
  return wires;
}

bool Parallel(tPoint a, tPoint b)
{
  return !OrthoMover::IsNotParallel(tPoint(0, 0), a, tPoint(0, 0), b);
}

bool AlongAllowedDirection(tPoint direction)
{
  for (const tPoint& allowed : OrthoMover::AllowedDirections)
    if (Parallel(direction, allowed))
      return true;
  return false;
}

tPoint DirectionOf(const oWire* wire)
{
  return tPoint(wire->x2 - wire->x1, wire->y2 - wire->y1);
}

} // namespace

// One seeded move of the property runs: what moved, from where to where.
struct tSeededMove {
  oAny* object = nullptr;
  tPoint pick;
  tPoint target;
  int round = 0;
  std::string Describe() const
  {
    return "round " + std::to_string(round) + ": " + object->GetTypeName().toStdString() + " picked at " +
           std::to_string(pick.x) + "," + std::to_string(pick.y) + " to " + std::to_string(target.x) + "," +
           std::to_string(target.y);
  }
};

// 200 seeded moves of a via, a routed wire (by an end or the middle) or an element on a
// 40-element board, each carried over two positions and placed as MOVE does; before
// and after runs before and after each move. The moves are drawn from seed + mode.
// A run stops at its first failed expectation, or when stop is set.
void RunSeededMoves(int mode, const std::function<void(tEditBoard&, const tSeededMove&)>& before,
                    const std::function<void(tEditBoard&, const tSeededMove&)>& after, uint32_t seed = 77,
                    const bool* stop = nullptr)
{
  // Failures of runs before this one do not stop it.
  const bool failedBefore = ::testing::Test::HasFailure();
  tEditBoard board(MakeSeededBoardText(3, 40, 0));
  ASSERT_NE(board.Board(), nullptr);
  std::mt19937 random(uint32_t(seed + mode));
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::vector<oAny*> candidates;
    const std::vector<oWire*> wires = RoutedWires(board.Board());
    ForEachObject(board.Board()->GetSignals(), [&](oAny* object) {
      ForEachObject(object->ToSignal()->GetChildren(), [&](oAny* child) {
        if (child->ToVia())
          candidates.push_back(child);
      });
    });
    const std::size_t vias = candidates.size();
    candidates.insert(candidates.end(), wires.begin(), wires.end());
    const std::size_t elementsFrom = candidates.size();
    ForEachObject(board.Board()->GetElements(), [&](oAny* element) { candidates.push_back(element); });
    ASSERT_GT(candidates.size(), elementsFrom);
    const int kind = int(random() % 3);
    std::size_t index = 0;
    if (kind == 0 && vias > 0)
      index = random() % vias;
    else if (kind == 1 && elementsFrom > vias)
      index = vias + random() % (elementsFrom - vias);
    else
      index = elementsFrom + random() % (candidates.size() - elementsFrom);
    tSeededMove move;
    move.round = round;
    move.object = candidates[index];
    if (oWire* wire = move.object->ToWire()) {
      const int part = int(random() % 3);
      move.pick = part == 0 ? wire->OneEnd()
                            : part == 1 ? wire->OtherEnd()
                                        : tPoint(int32_t((int64_t(wire->x1) + wire->x2) / 2),
                                                 int32_t((int64_t(wire->y1) + wire->y2) / 2));
    } else {
      move.object->GetCenter(move.pick.x, move.pick.y);
    }
    const auto offset = [&] { return Units(0.25 * (int(random() % 33) - 16)); };
    move.target = tPoint(move.pick.x + offset(), move.pick.y + offset());
    before(board, move);
    {
      tCarry carry(board, move.object, move.pick, mode);
      carry.To(tPoint(move.pick.x + Units(0.5), move.pick.y - Units(0.5)));
      carry.To(move.target);
      carry.Place();
    }
    after(board, move);
    if ((!failedBefore && ::testing::Test::HasFailure()) || (stop && *stop))
      return;
  }
}

namespace {

int ViaCount(oBoard* board)
{
  int count = 0;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    ForEachObject(object->ToSignal()->GetChildren(),
                  [&](oAny* child) { count += child->ToVia() != nullptr; });
  });
  return count;
}

bool ViaAt(oBoard* board, tPoint point)
{
  bool found = false;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    ForEachObject(object->ToSignal()->GetChildren(), [&](oAny* child) {
      tPoint at;
      if (child->ToVia() && (child->GetCenter(at.x, at.y), at == point))
        found = true;
    });
  });
  return found;
}

// What the first move of the seeded run in the mode broke, empty when none broke
// anything: an island of a signal that fell apart, airwires counted (a via or contact
// that leaves the pad or via it stood on is joined to it by an airwire in every mode,
// and Disconnect joins by airwires whatever it leaves behind); a via that went (a move
// keeps the vias it carries and those at the ends it moves, and a carried via lands on
// the cursor); and, in Free and Preserve_Angles, a routed wire of zero length.
std::string SeededConnectionFaults(int mode, uint32_t seed)
{
  std::string faults;
  bool stop = false;
  std::map<QString, std::map<QString, QString>> islands;
  int vias = 0;
  RunSeededMoves(
      mode,
      [&](tEditBoard& board, const tSeededMove&) {
        islands = BoardIslands(board.Board(), true);
        vias = ViaCount(board.Board());
      },
      [&](tEditBoard& board, const tSeededMove& move) {
        std::string text = IslandChanges(islands, BoardIslands(board.Board(), true));
        const int now = ViaCount(board.Board());
        if (now < vias)
          text += "the board has " + std::to_string(now) + " vias, " + std::to_string(vias) + " before\n";
        if (move.object->ToVia() && !ViaAt(board.Board(), move.target))
          text += "no via where the carried one was placed\n";
        if (mode != cMover::mmDisconnect)
          for (const oWire* wire : RoutedWires(board.Board()))
            if (wire->OneEnd() == wire->OtherEnd())
              text += "a routed wire of zero length at " + std::to_string(wire->x1) + "," +
                      std::to_string(wire->y1) + "\n";
        if (!text.empty())
          faults = move.Describe() + "\n" + text;
        stop = !faults.empty();
      },
      seed, &stop);
  return faults;
}

// The seeds of the sweep below: KELVO_MOVER_SEEDS of them from 0, 300 without it.
int SweepSeedCount()
{
  const int count = qEnvironmentVariableIntValue("KELVO_MOVER_SEEDS");
  return count > 0 ? count : 300;
}

} // namespace

// Every move of the seeded runs keeps what SeededConnectionFaults looks for, in every
// mode, on a table of seeds: 77 is the one the other property runs use; the others each
// broke a connection once: a carried via that went (111), a chain's ends cut at
// different points (128, 237), and a wire stretched to the far end of the board (286).
class MoverConnectionSeeds : public ::testing::TestWithParam<uint32_t> {};

TEST_P(MoverConnectionSeeds, SeededMovesKeepTheConnections)
{
  for (int mode : {cMover::mmPreserveAngles, cMover::mmFree, cMover::mmDisconnect}) {
    SCOPED_TRACE(mode);
    const std::string faults = SeededConnectionFaults(mode, GetParam());
    EXPECT_TRUE(faults.empty()) << faults;
  }
}

INSTANTIATE_TEST_SUITE_P(MoverProperty, MoverConnectionSeeds, ::testing::Values(77u, 111u, 128u, 237u, 286u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "Seed" + std::to_string(info.param);
                         });

// The wide sweep: every seed from 0 on in every mode, each failing seed named.
TEST(MoverProperty, DISABLED_SeededMovesKeepTheConnectionsOnEverySeed)
{
  const int count = SweepSeedCount();
  int failed = 0;
  for (int mode : {cMover::mmPreserveAngles, cMover::mmFree, cMover::mmDisconnect})
    for (int seed = 0; seed < count; ++seed) {
      const std::string faults = SeededConnectionFaults(mode, uint32_t(seed));
      if (faults.empty())
        continue;
      ++failed;
      ADD_FAILURE() << "mode " << mode << ", seed " << seed << ": " << faults;
    }
  std::printf("%d of %d seeded runs broke a connection\n", failed, 3 * count);
}

// A round of seed 58: a track's middle wire from pad E1.3 carried up onto the line of
// a stationary wire of its signal that runs on to E9.1 and E33.2. The new course lies
// on top of that wire; joining the wires in line when the move is placed leaves that
// wire's end in the middle of the joined course. The pads stay joined, by copper or by
// an airwire.
TEST(MoverProperty, ATrackCarriedOntoAWireOfItsSignalKeepsThePadsJoined)
{
  const QString library =
      QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"PAD\">\n"
                     "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"0.6\" dy=\"0.6\" layer=\"1\"/>\n"
                     "</package>\n</packages>\n</library>\n</libraries>\n");
  QString elements;
  QString signal;
  for (const auto& [name, x, y] : {std::tuple<const char*, double, double>{"E33", 395, 10},
                                   {"E9", 103.25, 8.75},
                                   {"E1", 10.7, 7.3},
                                   {"E11", 128, 6.5}}) {
    elements += BoardEditingTest::Element(name, "PAD", x, y);
    signal += OrthoMoverTest::Ref(name, "1");
  }
  const auto wire = [](double x1, double y1, double x2, double y2) {
    return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.254\" layer=\"1\"/>\n")
        .arg(QString::number(x1, 'g', 12), QString::number(y1, 'g', 12), QString::number(x2, 'g', 12),
             QString::number(y2, 'g', 12));
  };
  signal += wire(395, 10, 393.75, 8.75) + wire(393.75, 8.75, 103.25, 8.75) + wire(103.25, 8.75, 10.7, 8.75) +
            wire(10.7, 8.75, 10.7, 7.3) + wire(10.7, 7.3, 127.98205, 7.3) + wire(128, 6.5, 127.98205, 7.3);
  tEditBoard board(
      BoardEditingTest::EditBoard(elements, OrthoMoverTest::Signal(signal), QString(), QString(), library));
  ASSERT_NE(board.Board(), nullptr);
  oSignal* track = board.Sig("N");
  oWire* carried = OrthoMoverTest::WireBetween(track, P(10.7, 7.3), P(127.98205, 7.3));
  ASSERT_NE(carried, nullptr);
  const auto islands = BoardIslands(board.Board(), true);
  const tPoint pick((carried->x1 + carried->x2) / 2, carried->y1);
  {
    tCarry carry(board, carried, pick, cMover::mmPreserveAngles);
    carry.To(tPoint(pick.x + Units(0.5), pick.y - Units(0.5)));
    carry.To(tPoint(pick.x + Units(3.75), pick.y + Units(1.5)));
    carry.Place();
  }
  EXPECT_EQ(IslandChanges(islands, BoardIslands(board.Board(), true)), std::string());
  EXPECT_TRUE(board.answers.Messages().isEmpty())
      << board.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

// In Preserve_Angles a wire keeps its direction or runs in one of the four allowed ones
// (or square to its old one, where a leg closes up to a moved free end); a wire the
// move made runs along a direction its signal had. Among the moves are contacts and
// vias carried across the line of a slanted stationary wire they meet, moves stopped on
// a chain wire less than a degree off the moved wire, or short of a pad's legs, and
// moved wires squeezed to a point. Each seed draws its own 200 moves: 77 is the one the
// other property runs use.
namespace {

// The first move of the seeded Preserve_Angles run that left a wire in no direction it
// may take, empty when none did.
std::string SeededDirectionFaults(uint32_t seed)
{
  std::string faults;
  bool stop = false;
  std::unordered_map<const oWire*, tPoint> directions;
  RunSeededMoves(
      cMover::mmPreserveAngles,
      [&](tEditBoard& board, const tSeededMove&) {
        directions.clear();
        for (const oWire* wire : RoutedWires(board.Board()))
          directions[wire] = DirectionOf(wire);
      },
      [&](tEditBoard& board, const tSeededMove& move) {
        for (const oWire* wire : RoutedWires(board.Board())) {
          const tPoint now = DirectionOf(wire);
          const auto along = [&](tPoint old) { return Parallel(now, old) || Parallel(now, tPoint(-old.y, old.x)); };
          const auto was = directions.find(wire);
          bool kept = was != directions.end() && along(was->second);
          if (was == directions.end())
            for (const auto& [other, direction] : directions)
              kept = kept || (other->Parent() == wire->Parent() && along(direction));
          if (!kept && !AlongAllowedDirection(now))
            faults += move.Describe() + ": wire " + std::to_string(wire->x1) + "," +
                      std::to_string(wire->y1) + " " + std::to_string(wire->x2) + "," +
                      std::to_string(wire->y2) +
                      (was == directions.end() ? " (new)\n" : " (was otherwise)\n");
        }
        stop = !faults.empty();
      },
      seed, &stop);
  return faults;
}

} // namespace

class MoverPropertySeeds : public ::testing::TestWithParam<uint32_t> {};

TEST_P(MoverPropertySeeds, SeededPreserveAnglesMovesKeepDirections)
{
  const std::string faults = SeededDirectionFaults(GetParam());
  EXPECT_TRUE(faults.empty()) << faults;
}

// The wide sweep of the directions: every seed from 0 on, each failing seed named.
TEST(MoverProperty, DISABLED_SeededPreserveAnglesMovesKeepDirectionsOnEverySeed)
{
  const int count = SweepSeedCount();
  int failed = 0;
  for (int seed = 0; seed < count; ++seed) {
    const std::string faults = SeededDirectionFaults(uint32_t(seed));
    if (faults.empty())
      continue;
    ++failed;
    ADD_FAILURE() << "seed " << seed << ": " << faults;
  }
  std::printf("%d of %d seeded runs left a wire in a direction it may not take\n", failed, count);
}

INSTANTIATE_TEST_SUITE_P(MoverProperty, MoverPropertySeeds,
                         ::testing::Values(77u, 7u, 15u, 20u, 23u, 31u, 35u, 73u, 197u, 237u, 243u, 356u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "Seed" + std::to_string(info.param);
                         });

// An element with the most routed connections of the seeded board of 2,000 elements
// carried in Preserve_Angles mode over 200 cursor positions as MOVE carries it (each
// position undoes the one before): the median and worst time of a position beside the
// time the board took to load. A position should take no more than 16 ms.
TEST(MoverProperty, DISABLED_CarryBenchmark)
{
  QElapsedTimer timer;
  timer.start();
  tEditBoard board(MakeSeededBoardText(1, 2000, 8));
  const qint64 loadNs = timer.nsecsElapsed();
  ASSERT_NE(board.Board(), nullptr);
  oElement* carried = nullptr;
  int best = -1;
  ForEachObject(board.Board()->GetElements(), [&](oAny* object) {
    oElement* element = object->ToElement();
    int routed = 0;
    for (oAny* contact : element->GetContacts())
      if (oSignal* signal = contact->Signal()) {
        std::vector<oAny*> connected;
        signal->GetConnectivityGraph().GetObjectsConnectedTo(contact, connected, false);
        for (oAny* other : connected)
          routed += other->ToWire() && !other->ToWire()->IsAirWire();
      }
    if (routed > best) {
      best = routed;
      carried = element;
    }
  });
  ASSERT_NE(carried, nullptr);
  tPoint origin;
  carried->GetCenter(origin.x, origin.y);
  timer.restart();
  tCarry carry(board, carried, origin, cMover::mmPreserveAngles);
  const qint64 prepareNs = timer.nsecsElapsed();
  std::vector<qint64> times;
  for (int i = 0; i < 200; ++i) {
    const tPoint at(origin.x + Units(0.25 * (i % 20)), origin.y + Units(0.25 * (i / 20)));
    timer.restart();
    carry.To(at);
    times.push_back(timer.nsecsElapsed());
  }
  carry.Revert();
  carry.Drop();
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2] / 1e6, worst = times.back() / 1e6;
  std::printf("mover: %s with %d routed connections carried over 200 positions: median %.2f ms, worst %.2f ms "
              "(target 16 ms), preparation %.2f ms; board load %.1f ms; ratio median/load %.4f\n",
              qPrintable(carried->GetName()), best, median, worst, prepareNs / 1e6, loadNs / 1e6,
              median / std::max(loadNs / 1e6, 1e-9));
}

} // namespace MoverTest
