// REROUTE: routes existing copper again with the quick-route engine. The user names or
// clicks an element, a pad or SMD, or a wire; the wire paths that leave the contacts
// concerned are walked on their own layers and taken away (and the vias that only
// served as fanout vias), and the engine is asked to fan out and route them afresh.
// Everything one action does is one undo step.
#pragma once

#include "geometry/primitiv.h"
#include "routing/d_routebase.h"

#include <cstdint>
#include <vector>

class cConnectivityGraph;
class oAny;
class oContact;
class oElement;
class oWire;
struct ContactData;
struct PinPairs;

class cCmdReroute : public cCmdRouteBase
{
public:
  cCmdReroute();
  ~cCmdReroute() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  // The left-button press, with the unsnapped drawing point.
  bool RawLeftPress(tPoint point, uint32_t modifiers) override;
  void LayerChanged() override;
  void UpdatePrompt() override;

  // The three actions, each one undo step described by the command's name.
  void RerouteElement(oElement* element);
  void RerouteContact(oContact* contact);
  void RerouteWire(oWire* wire);

  // The element the picker chooses at the point, or null.
  oElement* PickElementAt(tPoint point);
  // Where a route would start at the point, among reroutable objects only.
  using cCommand::FindObjectAt;
  oAny* FindObjectAt(tPoint point);

  // What the next word means: 0 an ordinary word, 1 an element name (after "Device"),
  // 2 an element and pin name (after "Pin").
  int argumentKind = 0;

private:
  // The paths of all the contacts in one undo step and one engine job of each kind.
  void RerouteContacts(oAny* inDrawing, const std::vector<oContact*>& contacts);
  // With pending, a choice among several elements that waits for the user is told.
  oElement* PickElementAt(tPoint point, oAny** pending);
};

// A routed wire of a signal (not an airwire) or a pad or SMD of a signal.
bool IsReroutable(oAny* object);

// Where a path walk stands: the point, the layer it travels on and the object there.
struct tWalkPosition {
  tPoint point;
  uint8_t layer = 0;
  oAny* object = nullptr;
};

// Appends the records of every wire path that leaves the contact; the path's wires and
// the vias that join nothing else are removed from the signal on the way.
void CollectPathsFromContact(oContact* contact, std::vector<ContactData>& fanouts, std::vector<PinPairs>& pinPairs);
// Depth first from the position along the start contact's copper: every wire passed is
// removed, each branch ends in one record (a fanout via, a via that stays, another
// contact, or an open end), and a branch back to the start records nothing.
void WalkPath(oContact* start, int width, const cConnectivityGraph& graph, const tWalkPosition& position,
              std::vector<ContactData>& fanouts, std::vector<PinPairs>& pinPairs);
// A wire's width, else the width of the first wire the object joins, else the
// drawing's current wire width.
int GetPathWidth(const cConnectivityGraph& graph, const oAny* object);
