// The only code that turns routed copper of a board back into the unrouted state: a
// wire becomes an airwire, a via disappears (a zero-length airwire keeps what it
// joined), a polygon loses its poured fill and shows its outline only. RIPUP, its quick
// actions, REROUTE and the board design manager all rip up through these functions.
// They keep no state; the board, its undo log and its settings are reached through the
// objects passed in, and none of them takes ownership of anything.
//
// Every result tells whether something was handed to a ripup operation. The undo steps
// opened here are named "ripup" and nest in a step the caller has already opened.
#pragma once

#include <map>
#include <set>
#include <vector>

class oAny;
class oContact;
class oElement;
class oPolygon;
class oSignal;
class oVia;
class oWire;

namespace RipupToolUtils {

// The object itself when it is a signal, else the signal that owns it (for a pad or
// SMD, the signal it is connected to); null when there is none.
oSignal* GetSignal(const oAny* object);

// Drops the calculated fill (the outline stays) without an undo step: the board
// recomputes fills. False for null.
bool RipupPolygon(oPolygon* polygon);
// Turns the wire into an airwire unless it is one or is locked; true for every wire of
// a signal, also the ones left as they were.
bool RipupWire(oWire* wire);
// Removes the via, leaving a zero-length airwire over its span where it joined two or
// more objects. False for a locked via or one without signal.
bool RipupVia(oVia* via);
// The polygon that owns the object (an outline edge rips up its whole polygon), else
// the object as a wire, else as a via.
bool RipupObject(oAny* object);
// The whole-signal ripup, without an undo step of its own. Unless wiresAlways, the fills
// of the polygons on shown layers go first, and a signal without contact references
// keeps its wires and vias. With polygonsOnly only those fills go (and the answer is
// false). A non-zero statusMask takes only the wires and vias sharing a status bit with
// it. True when a wire or via was ripped up.
bool RipupSignalCopper(oSignal* signal, bool wiresAlways, unsigned statusMask, bool polygonsOnly);
// Merges the signal's wire segments on every layer but the airwires' (when the option
// "Option.Optimizing" is on), as a ripup of whole signals leaves them.
void OptimizeWires(oSignal* signal);
// The signal of the object, in one step, then its wires optimised. False without signal.
bool RipupSignal(oAny* object);
// The copper physically connected to the object, up to pads and SMDs (and vias, with
// sameLayerOnly, which are kept then). True when the walk found anything.
bool RipupConnectedCopper(oAny* object, bool sameLayerOnly);
bool RipupObjects(const std::vector<oAny*>& objects);
// The connected copper of all listed objects, collected first and ripped up once.
bool RipupConnectedCopperOfObjects(const std::vector<oAny*>& objects, bool sameLayerOnly);
// The connected copper of every routed wire at the contact.
bool RipupContactConnections(oContact* contact, bool sameLayerOnly);
// RipupContactConnections on the same layer for every contact of the element.
bool RipupElementConnections(oElement* element);
// Every connection of the element's contacts, in one step: the routed copper from each
// contact across vias and layers up to the next pad or SMD, so that the part's
// connections can be routed anew while the rest of its signals stays. True when
// anything was ripped up.
bool RipupPartConnections(oElement* element);
// The copper on the paths between the contacts of a and the contacts of b, in one step.
// True when anything was ripped up.
bool RipupBetweenComponents(oElement* a, oElement* b);
// For each contact of the element that is connected to a signal: the signal goes into
// the set and the contact into the signal's list.
void CollectContactsBySignal(oElement* element, std::set<oSignal*>& signalSet,
                             std::map<oSignal*, std::vector<oContact*>>& contacts);

} // namespace RipupToolUtils
