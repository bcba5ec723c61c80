// The object mover: moves one object, or a group of objects, of a drawing by a
// rotation and an offset, and keeps the electrical connections of what moves.
//
// Its callers run every Move inside an undo step of their own and undo that step
// before the next Move, so every Move starts from the unmoved drawing; the mover opens
// no steps itself. Finish completes a placement and tells whether the moved objects
// may stay where they are.
//
// What moves: a group that the caller passes (the drawing's group) with all of its
// members, or a single object, for which the mover builds and owns a group of its own.
// The wires of a board signal that meet what moves depend on the move mode: in Free
// mode (and in every rotated move) their ends follow and the wires stretch; in
// Preserve_Angles mode the orthogonal mover re-routes them so that they keep their
// directions, unless their whole signal moves; in Disconnect mode they stay and
// airwires join them to what moved. Airwires ending at moved points follow in every
// mode.
//
// While the mover lives the connectivity graphs of the signals it touches are frozen
// at the unmoved state (every Move and the orthogonal movers read them), and the live
// DRC skips the moving objects; both come back when the mover is released.
#pragma once

#include "geometry/primitiv.h"
#include "routing/orthomover.h"

#include <QHash>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class oAny;
class oContact;
class oDrawing;
class oGroup;
class oSegment;
class oSignal;
class oWire;

class cMover
{
public:
  // The move modes of a board.
  enum : int {
    mmPreserveAngles = 0,
    mmFree = 1,
    mmDisconnect = 2,
  };

  // A point of the drawing; the key of the airwire cache and of remembered airwires.
  using tMoverPoint = std::pair<int32_t, int32_t>;
  // Airwires that ended at a point.
  using tAirwiresByPoint = std::vector<std::pair<tMoverPoint, std::vector<oWire*>>>;

  // In disconnect mode: where a moved object met something that stays.
  struct tStationaryConnection {
    oAny* object = nullptr;
    // 1 when the object is a wire whose first end does not lie at the point.
    int32_t endIndex = 0;
    int32_t x = 0;
    int32_t y = 0;
  };
  // Two pins (or ports) of different instances that touch on one net segment.
  struct tPinContact {
    oSegment* segment = nullptr;
    oAny* instance = nullptr;
    oAny* pin = nullptr;
    oAny* otherInstance = nullptr;
    oAny* otherPin = nullptr;
  };

  // start: the grid-snapped point of the pick; pick: the point as clicked, which
  // decides what of the object was grabbed (a wire's end or middle). clickFlags are the
  // modifier bits of the pick; they go to the marking.
  cMover(oDrawing* drawing, int32_t startX, int32_t startY, int32_t pickX, int32_t pickY, oAny* object, int moveMode,
         uint32_t clickFlags);
  ~cMover();
  cMover(const cMover&) = delete;
  cMover& operator=(const cMover&) = delete;

  // Moves everything so that the reference point lands on (x, y), turned by the
  // rotation, with the state of the Ctrl and Shift keys. Always true.
  bool Move(int32_t x, int32_t y, cRotation rotation, bool control, bool shift);
  // Completes a placement: every moved object is asked whether it may stay (the first
  // refusal refuses the whole), the accepted group gets its board fixes for the final
  // rotation, and the owners of the members join their wires.
  bool Finish(cRotation rotation);
  // A new start point, which the reference point follows.
  void SetStart(int32_t x, int32_t y);
  void SetMoveMode(int mode);
  int GetMoveMode() const { return m_moveMode; }

  // What is being moved: the caller's group or the mover's own.
  oGroup* GetGroup() const { return m_group; }
  oAny* GetMovedObject() const { return m_object; }
  bool IsGroupMove() const { return m_ownGroup == nullptr; }
  int32_t GetReferenceX() const { return m_referenceX; }
  int32_t GetReferenceY() const { return m_referenceY; }

  // 0xC0F for a moved group, 0x100 for a single object.
  uint32_t GetMoveMask() const;
  // Whether the object moves; a contact moves with its element.
  bool IsObjectMoving(const oAny* object) const;
  // Whether the object goes with this move: it moves, is dragged along, or is a contact
  // of an element that does.
  bool IsCarried(const oAny* object) const;
  // Whether some of the owner's objects stay; true for owners that are neither signal
  // nor polygon.
  bool HasStationaryPart(const oAny* owner) const;
  bool IsPreserveAnglesActive(cRotation rotation) const;

  // ---- The preparation, as the tests look at it ----
  const std::vector<oAny*>& GetRigidList() const { return m_rigid; }
  cOrthoMover* GetOrthoMover(const oAny* owner) const;
  std::size_t GetOrthoMoverCount() const { return m_orthoMovers.size(); }
  bool IsDraggingEnd() const { return m_draggedEnd; }
  bool IsBending() const { return m_bend; }
  uint32_t GetPartialMarks() const { return m_partialMarks; }
  const std::vector<std::vector<oAny*>>& GetConnectionGroups() const { return m_connectionGroups; }
  const std::vector<tPinContact>& GetPinContacts() const { return m_pinContacts; }

  // ---- Connection upkeep ----
  // The airwires of the signal's that end at the old point follow it to the new one.
  void StretchAirwires(tPoint oldPoint, tPoint newPoint, oSignal* signal);
  // The signal's airwires that ended at the point in the unmoved drawing.
  const std::vector<oWire*>& GetAirwiresAt(oSignal* signal, tPoint point);
  // Writes an orthogonal mover's courses into the owner's wires.
  void ApplyOrthogonalResult(oAny* owner, const tOrthoResultMap& result);
  // Every remembered airwire end goes to the nearest of the new points.
  void ReattachAirwires(oSignal* signal, const tAirwiresByPoint& remembered, const std::vector<tPoint>& newPoints);
  // Bends the wire into the arc through its moved midpoint.
  void BendWire(oWire* wire);
  // The orthogonal movers re-route each signal on its own. Where two signals' new
  // courses would meet (on one run, crossing, or closer than the clearance) and their
  // copper there did not before, the tracks from the moved pads of one of them are laid
  // anew around the other's; the results of signals that keep apart stay as they are.
  void KeepSignalsApart(std::vector<std::pair<oAny*, tOrthoResultMap>>& results);

private:
  void Setup();
  void Prepare();
  // With final the marks of the move are gone from the drawing afterwards.
  void Release(bool final);
  void Reset();
  void SaveMemberMarks();
  void RestoreMemberMarks();
  void PrepareObject();
  void ClassifyMembers();
  void FreezeConnectivity();
  void ThawConnectivity();
  // Adds the airwires that join again the pads of a signal that its copper and airwires
  // joined before the move and no longer do.
  void KeepIslandsJoined();
  void SwitchLiveDrc(bool moving);

  void CollectStationaryConnections();
  void CollectConnectionGroups();
  void CollectPinContacts();
  void MatchPinContacts(oAny* instance, oAny* other);
  void AddPinContactWires();
  void AddConnectionGroupAirwires();
  void AddDisconnectionAirwires();
  void RemoveDegenerateAirwires();
  // A new airwire of the signal from a to b.
  void AddAirwire(oSignal* signal, tPoint a, tPoint b);
  // Copper that stays where it is: a routed wire of a signal without an orthogonal
  // mover, or a pad of an element that does not move (by its box; a = b its centre).
  // The box of a wire is the area its copper covers, so that a step looks only at the
  // copper near its new courses.
  struct tStandingCopper {
    tPoint a, b;
    int32_t width = 0;
    int layer = 0;
    bool pad = false;
    cBox box;
    const oSignal* signal = nullptr;
  };
  // Collected once a preparation, from the unmoved drawing.
  const std::vector<tStandingCopper>& GetStandingCopper();

  oDrawing* m_drawing;
  int32_t m_startX;
  int32_t m_startY;
  int32_t m_pickX;
  int32_t m_pickY;
  oAny* m_object;
  int m_moveMode;
  uint32_t m_clickFlags;
  int32_t m_referenceX;
  int32_t m_referenceY;
  // The conditions the current preparation was made under.
  bool m_preserveAngles;
  bool m_disconnect;
  bool m_control = false;
  bool m_shift = false;
  // A wire end was picked in preserve-angles mode.
  bool m_draggedEnd = false;
  // Ctrl on a wire's middle bends the wire instead of moving it.
  bool m_bend = false;
  // Marks that replace the moved objects' own when only a part of an object moves.
  uint32_t m_partialMarks = 0;
  // The transformation of the running Move.
  cTransformation m_transformation;
  oGroup* m_group = nullptr;
  oGroup* m_ownGroup = nullptr;
  tOrderedMap<oAny*, std::unique_ptr<cOrthoMover>, tFnv1aHash<oAny*>> m_orthoMovers;
  std::vector<oAny*> m_rigid;
  tOrderedSet<oAny*, tFnv1aHash<oAny*>> m_rigidSet;
  std::vector<tPinContact> m_pinContacts;
  std::vector<std::vector<oAny*>> m_connectionGroups;
  tOrderedMap<oSignal*, std::vector<tStationaryConnection>, tFnv1aHash<oSignal*>> m_stationaryConnections;
  tOrderedMap<oSignal*, std::map<tMoverPoint, std::vector<oWire*>>, tFnv1aHash<oSignal*>> m_airwireCache;
  tOrderedSet<oWire*, tFnv1aHash<oWire*>> m_stretchedWires;
  std::vector<tStandingCopper> m_standingCopper;
  bool m_standingCopperCollected = false;
  // The signals whose graphs this preparation froze.
  std::vector<oSignal*> m_frozenSignals;
  // The pads of each re-routed signal with the island each lay in before the move.
  tOrderedMap<oSignal*, std::vector<std::pair<const oContact*, int>>, tFnv1aHash<oSignal*>> m_padIslands;
  // The flags word of every member as marking left it.
  QHash<oAny*, uint32_t> m_savedMarks;
};
