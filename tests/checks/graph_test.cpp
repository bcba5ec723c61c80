/*
 * Drives the cGraph template, mostly with int keys, string pointers as edge data and 32-bit
 * weights, and checks what it answers after vertices and edges come, change and go. Several tests
 * start from the path graph that Chain builds, edit it and compare the keys left, sorted first so
 * that the graph's own order does not matter. Larger runs compare it with a std::set kept beside
 * it, or search a very long chain on a thread with a small stack. No graph is shared between
 * tests, and where an edge carries a string, that string is static and compared by address.
 */
#include "checks/graph.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <random>
#include <set>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using tIntGraph = cGraph<int, const char*, uint32_t>;
using tPaths = std::vector<std::vector<int>>;

// Joins neighbouring keys with edges of weight 1 and no data, each pointing from the smaller key
// to the larger. Chain(1, 3) has the vertices 1, 2, 3 and the edges 1-2 and 2-3; a range with from
// above to gives an empty graph.
tIntGraph Chain(int from, int to)
{
  tIntGraph graph;
  for (int key = from; key <= to; ++key) {
    graph.AddVertex(key, 0);
    // Both ends must exist before the edge, as AddEdge does nothing when a vertex is missing; the
    // first key has no predecessor to join.
    if (key > from)
      graph.AddEdge(key - 1, key, 1, nullptr);
  }
  return graph;
}

tPaths Sorted(tPaths paths)
{
  // Paths compare element by element, so {1, 2, 3} comes before {1, 4, 3}; expected lists have to
  // be written in this order.
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(GraphHash, Fnv1aOverTheKeyBytes)
{
  // Published FNV-1a 64 values for the single bytes 0x00 and 'a'.
  EXPECT_EQ(tFnv1aHash<uint8_t>()(0), std::size_t(0xaf63bd4c8601b7dfull));
  // Byte 0 alone could not tell FNV-1a from FNV-1, since an xor with 0 gives the same product in
  // either order; the byte 'a' can, because there it matters that the xor comes before the
  // multiplication.
  EXPECT_EQ(tFnv1aHash<uint8_t>()(uint8_t('a')), std::size_t(0xaf63dc4c8601ec8cull));
  EXPECT_NE(tFnv1aHash<uint8_t>()(1), tFnv1aHash<uint8_t>()(2));
}

TEST(Graph, VerticesAndEdges)
{
  // Edge data is a const char*, so the comparisons below ask for the same address and not for
  // equal text.
  static const char kFirst[] = "first";
  static const char kSecond[] = "second";
  tIntGraph graph;
  graph.AddVertex(1, 5);
  graph.AddVertex(1, 7);  // an existing vertex only takes the new weight
  EXPECT_EQ(graph.VertexCount(), 1u);
  EXPECT_EQ(graph.GetVertexWeight(1), 7u);

  graph.AddEdge(1, 2, 3, kFirst);  // vertex 2 is missing: nothing happens
  EXPECT_EQ(graph.EdgeCount(), 0u);

  graph.AddVertex(2, 0);
  graph.AddEdge(1, 2, 3, kFirst);
  graph.AddEdge(2, 1, 9, kSecond);  // the reverse joins the same two: only the weight changes
  ASSERT_EQ(graph.EdgeCount(), 1u);
  tIntGraph::tEdgeRecord record;
  // The search goes from 2 to 1, yet the record reports the direction the edge was first added
  // with, its newest weight and its first data.
  ASSERT_TRUE(graph.FindEdge(2, 1, record));
  EXPECT_EQ(record.from, 1);
  EXPECT_EQ(record.to, 2);
  EXPECT_EQ(record.weight, 9u);
  EXPECT_EQ(record.data, kFirst);
  EXPECT_TRUE(graph.FindEdge(1, 2, record, true));
  EXPECT_FALSE(graph.FindEdge(2, 1, record, true));
  EXPECT_FALSE(graph.FindEdge(1, 3, record));

  // A null list stands both for a missing vertex and for one without edges, so callers must test
  // it before asking for its size.
  EXPECT_EQ(graph.GetIncidentEdges(3), nullptr);
  graph.AddVertex(3, 0);
  EXPECT_EQ(graph.GetIncidentEdges(3), nullptr);  // present but without edges
  auto incident = graph.GetIncidentEdges(2);
  ASSERT_NE(incident, nullptr);
  EXPECT_EQ(incident->size(), 1u);

  std::vector<int> keys = graph.GetAllPositions();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(graph.GetAllEdges().size(), 1u);
}

TEST(Graph, RemovingEdgesAndVertices)
{
  struct tCase {
    const char* name;
    bool removeVertex;
    // Its meaning depends on the call: RemoveEdge then also drops ends left without edges, while
    // RemoveVertex then spares a vertex that still has some.
    bool flag;
    std::vector<int> keysLeft;
    std::size_t edgesLeft;
  };
  // The cases start from the chain 1-2-3. Taking edge 1-2 isolates 1 but not 2, which still has
  // 2-3, so the flag drops 1 alone; vertex 2 has two edges, so it stays when only isolated
  // vertices may go.
  const tCase cases[] = {
    {"edge, ends stay", false, false, {1, 2, 3}, 1},
    {"edge, isolated ends dropped", false, true, {2, 3}, 1},
    {"vertex with its edges", true, false, {1, 3}, 0},
    {"vertex only if isolated", true, true, {1, 2, 3}, 2},
  };
  for (const tCase& c : cases) {
    tIntGraph graph = Chain(1, 3);
    if (c.removeVertex)
      graph.RemoveVertex(2, c.flag);
    else
      graph.RemoveEdge(2, 1, c.flag);  // found in either direction
    std::vector<int> keys = graph.GetAllPositions();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keysLeft) << c.name;
    EXPECT_EQ(graph.EdgeCount(), c.edgesLeft) << c.name;
  }
  tIntGraph graph = Chain(1, 3);
  graph.RemoveEdge(1, 3);
  graph.RemoveVertex(9);
  EXPECT_EQ(graph.EdgeCount(), 2u);
  EXPECT_EQ(graph.VertexCount(), 3u);
}

TEST(Graph, NeighboursListAVertexOncePerEdge)
{
  cGraph<int, int, uint32_t> graph;
  for (int key : {1, 2, 3})
    graph.AddVertex(key, 0);
  graph.AddEdge(1, 2, 0, 0);
  graph.AddEdge(3, 1, 0, 0);
  auto neighbours = graph.GetNeighbours(*graph.FindVertex(1));
  std::vector<int> keys;
  for (auto* vertex : neighbours)
    keys.push_back(vertex->key);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{2, 3}));
}

TEST(Graph, ExtractSubgraphStopsAtButKeepsStopVertices)
{
  static const char kData[] = "wire";
  tIntGraph graph = Chain(1, 5);
  graph.AddVertex(9, 0);
  graph.AddEdge(4, 3, 2, kData);  // same pair as 3-4: only the weight changes, the data stays

  struct tCase {
    int start;
    int stopAt;
    std::vector<int> keys;
  };
  // From 3 with 4 as the stop, 4 is taken in but not passed, so 5 stays out while 2 and 1 are
  // reached the other way. Key 0 is not in the graph, so there nothing stops the walk.
  const tCase cases[] = {
    {3, 5, {1, 2, 3, 4, 5}},
    {3, 4, {1, 2, 3, 4}},
    {1, 1, {1}},  // the start itself stops the walk
    {9, 0, {9}},
    {7, 0, {}},  // no such vertex: empty
  };
  for (const tCase& c : cases) {
    auto part = graph.ExtractSubgraph(c.start, [&](const int& key) { return key == c.stopAt; });
    std::vector<int> keys = part->GetAllPositions();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys) << "from " << c.start;
  }
  // A null predicate stops nowhere: the part holds 1 to 5 with their four edges, and the lone
  // vertex 9 stays behind.
  auto part = graph.ExtractSubgraph(1, nullptr);
  tIntGraph::tEdgeRecord record;
  ASSERT_TRUE(part->FindEdge(3, 4, record, true));  // the edge keeps its direction and weight
  EXPECT_EQ(record.weight, 2u);
  EXPECT_EQ(part->EdgeCount(), 4u);
}

TEST(Graph, FindAllPaths)
{
  struct tCase {
    const char* name;
    std::vector<std::pair<int, int>> edges;
    int start;
    int target;
    tPaths paths;
  };
  // Edges are walked in either direction and a path visits a vertex at most once. With the
  // diagonal 2-4 the square gains 1-2-4-3 and 1-4-2-3; a start that is its own target yields no
  // path.
  const tCase cases[] = {
    {"to itself", {{1, 2}}, 1, 1, {}},
    {"chain", {{1, 2}, {3, 2}}, 1, 3, {{1, 2, 3}}},
    {"square, opposite corners", {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, 1, 3, {{1, 2, 3}, {1, 4, 3}}},
    {"unreachable", {{1, 2}, {3, 4}}, 1, 4, {}},
    {"missing start", {{1, 2}}, 7, 2, {}},
    {"square with a diagonal",
     {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {2, 4}},
     1,
     3,
     {{1, 2, 3}, {1, 2, 4, 3}, {1, 4, 2, 3}, {1, 4, 3}}},
  };
  for (const tCase& c : cases) {
    tIntGraph graph;
    for (const auto& edge : c.edges) {
      graph.AddVertex(edge.first, 0);
      graph.AddVertex(edge.second, 0);
      graph.AddEdge(edge.first, edge.second, 0, nullptr);
    }
    EXPECT_EQ(Sorted(graph.FindAllPaths(c.start, [&](const int& key) { return key == c.target; })), c.paths)
      << c.name;
  }
}

// Thread entry. The graph is built, searched and destroyed on this thread, so all of that has to
// fit its stack; the outcome goes back through the string behind out.
void* FindAlongLongChain(void* out)
{
  tIntGraph graph = Chain(0, 30000);
  tPaths paths = graph.FindAllPaths(0, [](const int& key) { return key == 30000; });
  auto* result = static_cast<std::string*>(out);
  // The count is tested first, since the later branches index paths[0]. Keys 0 to 30000 make 30001
  // vertices.
  if (paths.size() != 1)
    *result = "paths: " + std::to_string(paths.size());
  else if (paths[0].size() != 30001 || paths[0].front() != 0 || paths[0].back() != 30000)
    *result = "path length " + std::to_string(paths[0].size());
  else
    *result = "ok";
  return nullptr;
}

TEST(Graph, FindAllPathsOnALongChainFitsASmallStack)
{
  // A track of 30,000 short wires must not run the search out of a 256 KiB stack.
  std::string result;
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, &FindAlongLongChain, &result), 0);
  // The thread writes into the local result, so it must have ended before the string is read or
  // goes out of scope.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(result, "ok");
}

TEST(Graph, ComponentsAreCachedUntilTheGraphChanges)
{
  tIntGraph graph = Chain(1, 3);
  graph.AddVertex(7, 0);
  graph.AddVertex(8, 0);
  graph.AddEdge(8, 7, 4, nullptr);
  graph.AddVertex(10, 0);
  EXPECT_EQ(graph.CacheFlags() & tIntGraph::kComponentsValid, 0u);

  auto components = graph.GetConnectedComponents();
  ASSERT_EQ(components.size(), 3u);
  EXPECT_NE(graph.CacheFlags() & tIntGraph::kComponentsValid, 0u);
  std::vector<std::vector<int>> keys;
  std::size_t edges = 0;
  for (const tIntGraph* component : components) {
    std::vector<int> own = component->GetAllPositions();
    std::sort(own.begin(), own.end());
    keys.push_back(own);
    edges += component->EdgeCount();
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::vector<int>>{{1, 2, 3}, {7, 8}, {10}}));
  EXPECT_EQ(edges, 3u);
  // The lists hold pointers, so equality means nothing was rebuilt.
  EXPECT_EQ(graph.GetConnectedComponents(), components);  // the same cached graphs

  graph.AddEdge(3, 7, 0, nullptr);
  EXPECT_EQ(graph.CacheFlags() & tIntGraph::kComponentsValid, 0u);
  EXPECT_EQ(graph.GetConnectedComponents().size(), 2u);
}

// Either direction names the edge; its data stays, and the component cache is dropped.
TEST(Graph, SettingEdgeWeights)
{
  static const char kData[] = "list";
  tIntGraph graph = Chain(1, 3);
  graph.AddVertex(9, 0);
  graph.AddEdge(1, 9, 4, kData);
  // Called just to fill the cache, so that its loss can be seen after the change; the same is done
  // again before SetAllEdgeWeights.
  graph.GetConnectedComponents();
  ASSERT_NE(graph.CacheFlags() & tIntGraph::kComponentsValid, 0u);

  EXPECT_TRUE(graph.SetEdgeWeight(9, 1, 40));
  EXPECT_EQ(graph.CacheFlags() & tIntGraph::kComponentsValid, 0u);
  tIntGraph::tEdgeRecord record;
  ASSERT_TRUE(graph.FindEdge(1, 9, record, true));
  EXPECT_EQ(record.weight, 40u);
  EXPECT_EQ(record.data, kData);
  EXPECT_FALSE(graph.SetEdgeWeight(1, 3, 7)) << "not joined";
  EXPECT_FALSE(graph.SetEdgeWeight(1, 77, 7)) << "no such vertex";
  EXPECT_EQ(graph.EdgeCount(), 3u) << "nothing was added";

  graph.GetConnectedComponents();
  graph.SetAllEdgeWeights(0xFFFFFFFFu);
  EXPECT_EQ(graph.CacheFlags() & tIntGraph::kComponentsValid, 0u);
  for (const tIntGraph::tEdgeRecord& edge : graph.GetAllEdges())
    EXPECT_EQ(edge.weight, 0xFFFFFFFFu);
  EXPECT_EQ(graph.GetVertexWeight(9), 0u) << "vertex weights stay";
}

TEST(Graph, CopiesShareEdgeData)
{
  static const char kData[] = "list";
  tIntGraph graph;
  graph.AddVertex(1, 6);
  graph.AddVertex(2, 0);
  graph.AddEdge(1, 2, 5, kData);
  tIntGraph copy(graph);
  graph.RemoveVertex(1);
  tIntGraph::tEdgeRecord record;
  ASSERT_TRUE(copy.FindEdge(1, 2, record, true));
  EXPECT_EQ(record.data, kData);
  EXPECT_EQ(record.weight, 5u);
  EXPECT_EQ(copy.GetVertexWeight(1), 6u);
  EXPECT_FALSE(graph.HasVertex(1));
}

TEST(Graph, ManyVerticesComeAndGo)
{
  // Keys that crowd into few slots and many removals: every key added and not removed
  // since must still be found, and no other.
  std::mt19937 random(99);
  tIntGraph graph;
  std::set<int> expected;
  for (int round = 0; round < 20000; ++round) {
    // 600 different keys, all multiples of 1024, so their low ten bits are equal.
    const int key = int(random() % 600) * 1024;
    if (random() % 3 == 0) {
      graph.RemoveVertex(key);
      expected.erase(key);
    } else {
      graph.AddVertex(key, uint32_t(round));
      expected.insert(key);
      // An edge needs both ends. For key 0 the neighbour would be -1024, which is never in the
      // set.
      if (expected.count(key - 1024)) {
        graph.AddEdge(key - 1024, key, 1, nullptr);
      }
    }
    if (round % 997 == 0) {
      std::vector<int> keys = graph.GetAllPositions();
      std::sort(keys.begin(), keys.end());
      ASSERT_EQ(keys, std::vector<int>(expected.begin(), expected.end())) << "round " << round;
    }
  }
  for (int key = 0; key < 600 * 1024; key += 1024)
    ASSERT_EQ(graph.HasVertex(key), expected.count(key) != 0) << key;
  EXPECT_EQ(graph.VertexCount(), expected.size());
  std::size_t edges = 0;
  for (int key : expected)
    if (auto incident = graph.GetIncidentEdges(key))
      edges += incident->size();
  EXPECT_EQ(edges, 2 * graph.EdgeCount()) << "every edge is seen from both ends";
}

TEST(Graph, AHubKeepsItsEdgesAsItsListGrowsShrinksAndIsUsedAgain)
{
  // A vertex holds a few edges in itself and more on the heap: every count across those
  // steps, with edges taken out between, must leave exactly the spokes still joined.
  const struct {
    int spokes;
    std::vector<int> removed;
  } cases[] = {
      {1, {}}, {3, {2}}, {4, {}}, {4, {1, 4}}, {7, {3, 5, 6}}, {13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const auto& c : cases) {
    tIntGraph graph;
    graph.AddVertex(0, 0);
    for (int spoke = 1; spoke <= c.spokes; ++spoke) {
      graph.AddVertex(spoke, 0);
      graph.AddEdge(0, spoke, uint32_t(spoke), nullptr);
    }
    std::set<int> joined;
    for (int spoke = 1; spoke <= c.spokes; ++spoke)
      joined.insert(spoke);
    for (int spoke : c.removed) {
      // Given against the stored direction. The spoke itself must stay: with {4, {1, 4}} vertex 1
      // has lost its last edge and is joined to 100 further down.
      graph.RemoveEdge(spoke, 0);
      joined.erase(spoke);
    }
    std::set<int> seen;
    for (auto* vertex : graph.GetNeighbours(*graph.FindVertex(0)))
      seen.insert(vertex->key);
    EXPECT_EQ(seen, joined) << c.spokes << " spokes";
    EXPECT_EQ(graph.EdgeCount(), joined.size()) << c.spokes << " spokes";
    for (int spoke : joined) {
      tIntGraph::tEdgeRecord record;
      ASSERT_TRUE(graph.FindEdge(spoke, 0, record)) << spoke;
      EXPECT_EQ(record.weight, uint32_t(spoke));
    }
    // The hub's place is handed out again: the new vertex starts without edges.
    graph.RemoveVertex(0);
    EXPECT_EQ(graph.EdgeCount(), 0u) << c.spokes << " spokes";
    graph.AddVertex(100, 0);
    EXPECT_EQ(graph.GetIncidentEdges(100), nullptr) << c.spokes << " spokes";
    graph.AddEdge(100, 1, 5, nullptr);
    ASSERT_NE(graph.GetIncidentEdges(100), nullptr);
    EXPECT_EQ(graph.GetIncidentEdges(100)->size(), 1u) << c.spokes << " spokes";
  }
}

}  // namespace
