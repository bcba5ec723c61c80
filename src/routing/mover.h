// The object mover: moves one object, or a group of objects, of a drawing by a
// rotation and an offset, and drags along the wire ends that meet what moves.
//
// Its callers run every Move inside an undo step of their own and undo that step
// before the next Move, so every Move starts from the unmoved drawing; the mover opens
// no steps itself. Finish completes a placement and tells whether the moved objects
// may stay where they are.
//
// What moves: a group that the caller passes (the drawing's group) with all of its
// members, or a single object, for which the mover builds and owns a group of its own.
// Wires of other objects whose ends lie at moved connection points are stretched.
// Every move mode moves freely for now: keeping wire angles, disconnecting with
// airwires and the upkeep of airwires belong to the routing engine's later parts.
#pragma once

#include "geometry/primitiv.h"

#include <QHash>

#include <cstdint>

class oAny;
class oDrawing;
class oGroup;

class cMover
{
public:
  // The move modes of a board.
  enum : int {
    mmPreserveAngles = 0,
    mmFree = 1,
    mmDisconnect = 2,
  };

  // start: the grid-snapped point of the pick; pick: the point as clicked, which
  // decides what of the object was grabbed (a wire's end or middle). clickFlags are the
  // modifier bits of the pick: with Ctrl and no handle grabbed the object's reference
  // point becomes the point that follows the cursor.
  cMover(oDrawing* drawing, int32_t startX, int32_t startY, int32_t pickX, int32_t pickY, oAny* object, int moveMode,
         uint32_t clickFlags);
  ~cMover();
  cMover(const cMover&) = delete;
  cMover& operator=(const cMover&) = delete;

  // Moves everything so that the reference point lands on (x, y), turned by the
  // rotation. Always true.
  bool Move(int32_t x, int32_t y, cRotation rotation, bool control, bool shift);
  // Completes a placement: every moved object is asked whether it may stay (the first
  // refusal refuses the whole), and the owners of accepted objects join their wires.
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

private:
  void Setup();
  void Prepare();
  // With final the marks of the move are gone from the drawing afterwards.
  void Release(bool final);
  void SaveMemberMarks();
  void RestoreMemberMarks();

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
  // Ctrl on a wire's middle bends the wire instead of moving it.
  bool m_bend = false;
  oGroup* m_group = nullptr;
  oGroup* m_ownGroup = nullptr;
  // The flags word of every member as marking left it.
  QHash<oAny*, uint32_t> m_savedMarks;
};
