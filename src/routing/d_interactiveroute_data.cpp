#include "routing/d_interactiveroute.h"

#include "model/o_signal.h"
#include "model/o_via.h"

// ---------------------------------------------------------------------------------
// tRouteData

tRouteData::~tRouteData()
{
  for (oWire* wire : lastGoodRoute.wires)
    delete wire;
  for (oWire* wire : hockeyStick)
    if (!wire->Parent())
      delete wire;
}

tRouteData::tRouteData(tRouteData&& other) noexcept
    : signal(other.signal), startObj(other.startObj), lastRouteObj(other.lastRouteObj), airWire(other.airWire),
      width(other.width), stubWire(std::move(other.stubWire)), hockeyStick(std::move(other.hockeyStick)),
      ratsnest(std::move(other.ratsnest)), routeStateHistory(std::move(other.routeStateHistory)),
      lastGoodRoute(std::move(other.lastGoodRoute))
{
  other.hockeyStick.clear();
  other.lastGoodRoute.wires.clear();
}

tRouteData& tRouteData::operator=(tRouteData&& other) noexcept
{
  if (this != &other) {
    tRouteData gone(std::move(*this));
    signal = other.signal;
    startObj = other.startObj;
    lastRouteObj = other.lastRouteObj;
    airWire = other.airWire;
    width = other.width;
    stubWire = std::move(other.stubWire);
    hockeyStick = std::move(other.hockeyStick);
    other.hockeyStick.clear();
    ratsnest = std::move(other.ratsnest);
    routeStateHistory = std::move(other.routeStateHistory);
    lastGoodRoute = std::move(other.lastGoodRoute);
    other.lastGoodRoute.wires.clear();
  }
  return *this;
}

// ---------------------------------------------------------------------------------
// Route data and route state

bool cCmdInteractiveRoute::StartRouteAt(tPoint, oAny*, uint32_t, tRouteData&, bool)
{
  return false;
}

void cCmdInteractiveRoute::InitRouteData(tRouteData&, tPoint, oSignal*, oAny*, oWire*) {}

void cCmdInteractiveRoute::CollectRouteChain(const tRouteData&, std::vector<oAny*>& chain)
{
  chain.clear();
}

oAny* cCmdInteractiveRoute::GetAnchorObject(const tRouteData& route) const
{
  return route.routeStateHistory.size() == 1 ? route.startObj : route.lastRouteObj;
}

oAny* cCmdInteractiveRoute::GetRouteEndObject(const tRouteData& route)
{
  return route.startObj;
}

tPoint cCmdInteractiveRoute::GetCurrentEndPoint(const tRouteData& route)
{
  return GetOpenEndPoint(route);
}

tPoint cCmdInteractiveRoute::GetOpenEndPoint(const tRouteData& route) const
{
  if (route.stubWire)
    return tPoint(route.stubWire->x2, route.stubWire->y2);
  return route.routeStateHistory.empty() ? tPoint() : route.routeStateHistory.back().mouseClick;
}

bool cCmdInteractiveRoute::CommitClick(tRouteData&, uint32_t)
{
  return false;
}

void cCmdInteractiveRoute::RouteClick(tPoint, uint32_t) {}

void cCmdInteractiveRoute::BackUpClick(tRouteData&) {}

void cCmdInteractiveRoute::BackUpLastClick() {}

void cCmdInteractiveRoute::SwapRouteEnd(tRouteData&) {}

void cCmdInteractiveRoute::SwapRouteEnds() {}

void cCmdInteractiveRoute::ClearLastGoodRoute(tRouteData& route)
{
  for (oWire* wire : route.lastGoodRoute.wires)
    delete wire;
  route.lastGoodRoute.wires.clear();
  route.lastGoodRoute.isValid = false;
}

void cCmdInteractiveRoute::FinishRoute(tRouteData&) {}
