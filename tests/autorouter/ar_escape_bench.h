// Work graphs of escape escapeSignals drawn by hand: named vertices, the signal's terminals
// as parts of their own (the last one the escape part), and edges that stand for a
// straight wire of the grid when both ends lie on a layer, or for nothing otherwise.
#pragma once

#include "ar_bga_fixture.h"

#include "autorouter/arvoronoi_route.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct tEscapeSignal {
  cRouterSignal* signal = nullptr;
  WorkGraph* graph = nullptr;
  std::map<std::string, WorkVertex*> vertices;
  std::map<std::string, WorkEdge*> edges;
  WorkVertex* V(const std::string& name) const { return vertices.at(name); }
  WorkEdge* E(const std::string& a, const std::string& b) const { return edges.at(a + "-" + b); }
};

struct tEscapeBench {
  tEscapeBench() { UseHandDrawnEscapeRules(rules); }
  // Terminals "t0" .. "t<n-1>"; the last is the escape part's.
  tEscapeSignal& Signal(int terminalCount, int netClass = 0)
  {
    escapeSignals.emplace_back(new tEscapeSignal);
    tEscapeSignal& made = *escapeSignals.back();
    made.signal = f.AddSignal(netClass);
    made.signal->variants.append(new cRouteVariant(made.signal));
    made.graph = &made.signal->variants.front()->workGraph;
    for (int n = 0; n < terminalCount; ++n) {
      auto* part = new cSignalPart(nullptr);
      part->escapeFlag = n + 1 == terminalCount ? 1 : 0;
      made.signal->parts.append(part);
      cRouterVertex* at = f.job.routerGraph.AddRouterVertex(nullptr, part);
      part->terminalRouterVertex = at;
      WorkVertex* work = AddWorkVertex(*made.graph, at);
      part->terminalWorkVertex = work;
      made.graph->terminals.append(work);
      made.vertices["t" + std::to_string(n)] = work;
    }
    return made;
  }
  // A plain vertex; with a layer, at (x, y) on that layer's grid.
  WorkVertex* Plain(tEscapeSignal& s, const std::string& name, int layer = -1, int32_t x = 0, int32_t y = 0)
  {
    cConnectivityVertex* at = layer >= 0 ? AddConnectivityVertex(f.Grid(layer), x, y) : nullptr;
    cRouterVertex* router = f.job.routerGraph.AddRouterVertex(at, nullptr);
    if (at != nullptr)
      at->routerVertex = router;
    WorkVertex* work = AddWorkVertex(*s.graph, router);
    s.vertices[name] = work;
    return work;
  }
  // A via vertex of the type at (x, y); its edges are via edges.
  WorkVertex* Via(tEscapeSignal& s, const std::string& name, cBgaViaType* type, int32_t x = 0, int32_t y = 0)
  {
    cViaRouterVertex* router = f.job.routerGraph.AddViaVertex(type, 0, 0, x, y);
    WorkVertex* work = AddWorkVertex(*s.graph, router);
    s.vertices[name] = work;
    return work;
  }
  // The grid position of a plain vertex on a layer.
  void At(tEscapeSignal& s, const std::string& name, int32_t i, int32_t j)
  {
    cConnectivityVertex* at = s.V(name)->routerVertex->connectivityVertex;
    at->index1 = i;
    at->index2 = j;
  }
  // The pad of terminal part n lies at the plain vertex.
  void PadAt(tEscapeSignal& s, int n, const std::string& name)
  {
    cConnectivityVertex* at = s.V(name)->routerVertex->connectivityVertex;
    auto* point = new cContactPoint(at->x, at->y);
    point->vertex = at;
    ownedPoints.emplace_back(point);
    s.signal->parts[n]->contactPoints.append(point);
  }
  // A router edge stands behind the work edge when both ends lie on a grid, when one is
  // a via (a via edge) or when a length is given.
  WorkEdge* Edge(tEscapeSignal& s, const std::string& a, const std::string& b, double length = -1)
  {
    WorkVertex* va = s.V(a);
    WorkVertex* vb = s.V(b);
    cConnectivityVertex* ca = va->routerVertex->connectivityVertex;
    cConnectivityVertex* cb = vb->routerVertex->connectivityVertex;
    const bool via = va->routerVertex->IsVia() || vb->routerVertex->IsVia();
    cRouterEdge* router = nullptr;
    if ((ca != nullptr && cb != nullptr) || via || length >= 0) {
      router = f.job.routerGraph.AddRouterEdge(va->routerVertex, vb->routerVertex);
      if (ca != nullptr && cb != nullptr && !via)
        router->chain.push_back(AddConnectivityEdge(*ca->graph, ca->x, ca->y, cb->x, cb->y, ca, cb));
      router->viaEdge = via ? 1 : 0;
      router->length = length >= 0 ? length : 0;
    }
    WorkEdge* work = AddWorkEdge(*s.graph, va, vb, router);
    if (router != nullptr)
      work->routerEdges.push_back(router);
    s.edges[a + "-" + b] = work;
    return work;
  }
  // Edges given as "a-b c-d:100 ..." (a length after the colon); the vertices not made
  // yet become plain ones off the grid.
  void Edges(tEscapeSignal& s, const std::string& list)
  {
    size_t at = 0;
    while (at < list.size()) {
      size_t end = list.find(' ', at);
      if (end == std::string::npos)
        end = list.size();
      const std::string pair = list.substr(at, end - at);
      at = end + 1;
      if (pair.empty())
        continue;
      const size_t dash = pair.find('-');
      const size_t colon = pair.find(':');
      const std::string a = pair.substr(0, dash);
      const std::string b =
          pair.substr(dash + 1, colon == std::string::npos ? std::string::npos : colon - dash - 1);
      for (const std::string& name : {a, b})
        if (s.vertices.count(name) == 0)
          Plain(s, name);
      Edge(s, a, b, colon == std::string::npos ? -1 : std::stod(pair.substr(colon + 1)));
    }
  }
  QList<cRouterSignal*> SignalList() const
  {
    QList<cRouterSignal*> list;
    for (const auto& made : escapeSignals)
      list.append(made->signal);
    return list;
  }

  // The chosen edges of the signal by name, in name order.
  static std::vector<std::string> Chosen(const tEscapeSignal& s)
  {
    std::vector<std::string> chosen;
    for (const auto& named : s.edges)
      if (named.second->chosen != 0)
        chosen.push_back(named.first);
    return chosen;
  }
  // Chooses exactly the edges named, as "a-b c-d".
  static void Choose(tEscapeSignal& s, const std::string& list)
  {
    for (auto& named : s.edges)
      named.second->chosen = 0;
    size_t at = 0;
    while (at < list.size()) {
      size_t end = list.find(' ', at);
      if (end == std::string::npos)
        end = list.size();
      if (end > at)
        s.edges.at(list.substr(at, end - at))->chosen = 1;
      at = end + 1;
    }
  }

  tBgaFieldJob f{2};
  cDesignRules& rules = f.rules;
  std::vector<std::unique_ptr<tEscapeSignal>> escapeSignals;
  std::vector<std::unique_ptr<cContactPoint>> ownedPoints;
};
