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
#include <string>
#include <map>
#include <random>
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
  std::vector<const oWire*> airwires;
  std::vector<std::pair<QString, const oContact*>> contacts;
  ForEachObject(signal->GetChildren(), [&](oAny* child) {
    graph.AddObject(child);
    if (const oWire* wire = child->ToWire(); wire && wire->IsAirWire())
      airwires.push_back(wire);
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
  if (withAirwires)
    for (const oWire* airwire : airwires) {
      std::vector<int> ends;
      for (const auto& [key, index] : ids)
        if ((key.x == airwire->x1 && key.y == airwire->y1) || (key.x == airwire->x2 && key.y == airwire->y2))
          ends.push_back(index);
      for (std::size_t i = 1; i < ends.size(); ++i)
        unite(ends[0], ends[i]);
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
  std::string Describe() const
  {
    return object->GetTypeName().toStdString() + " picked at " + std::to_string(pick.x) + "," +
           std::to_string(pick.y) + " to " + std::to_string(target.x) + "," + std::to_string(target.y);
  }
};

// 200 seeded moves of a via, a routed wire (by an end or the middle) or an element on a
// 40-element board, each carried over two positions and placed as MOVE does; before
// and after runs before and after each move. The moves are drawn from seed + mode.
void RunSeededMoves(int mode, const std::function<void(tEditBoard&, const tSeededMove&)>& before,
                    const std::function<void(tEditBoard&, const tSeededMove&)>& after, uint32_t seed = 77)
{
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
    if (::testing::Test::HasFailure())
      return;
  }
}

// In every mode no island of a signal falls apart, airwires counted: a via or contact
// that leaves the pad or via it stood on is joined to it by an airwire in every mode,
// and Disconnect joins by airwires whatever it leaves behind. Free and Preserve_Angles
// leave no routed wire of zero length.
TEST(MoverProperty, SeededMovesKeepTheConnections)
{
  for (int mode : {cMover::mmPreserveAngles, cMover::mmFree, cMover::mmDisconnect}) {
    SCOPED_TRACE(mode);
    std::map<QString, std::map<QString, QString>> islands;
    RunSeededMoves(
        mode, [&](tEditBoard& board, const tSeededMove&) { islands = BoardIslands(board.Board(), true); },
        [&](tEditBoard& board, const tSeededMove& move) {
          const std::string changes = IslandChanges(islands, BoardIslands(board.Board(), true));
          EXPECT_TRUE(changes.empty()) << move.Describe() << "\n" << changes;
          if (mode == cMover::mmDisconnect)
            return;
          for (const oWire* wire : RoutedWires(board.Board()))
            EXPECT_FALSE(wire->OneEnd() == wire->OtherEnd())
                << move.Describe() << ": a routed wire of zero length at " << wire->x1 << "," << wire->y1;
        });
  }
}

// In Preserve_Angles a wire keeps its direction or runs in one of the four allowed ones
// (or square to its old one, where a leg closes up to a moved free end); a wire the
// move made runs along a direction its signal had. Among the moves are contacts and
// vias carried across the line of a slanted stationary wire they meet, moves stopped on
// a chain wire less than a degree off the moved wire, or short of a pad's legs, and
// moved wires squeezed to a point. Each seed draws its own 200 moves: 77 is the one the
// other property runs use.
class MoverPropertySeeds : public ::testing::TestWithParam<uint32_t> {};

TEST_P(MoverPropertySeeds, SeededPreserveAnglesMovesKeepDirections)
{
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
          EXPECT_TRUE(kept || AlongAllowedDirection(now))
              << move.Describe() << ": wire " << wire->x1 << "," << wire->y1 << " " << wire->x2 << "," << wire->y2
              << (was == directions.end() ? " (new)" : " (was otherwise)");
        }
      },
      GetParam());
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
