// One connected run of copper of a single signal as the interactive router edits it: an
// ordered chain of wires, vias and contacts from a start point to an end point. The path
// owns none of its objects; they belong to the signal, or are new objects that the path
// inserts into the signal when it takes them in.
#pragma once

#include "geometry/primitiv.h"

#include <cstdint>
#include <vector>

class oAny;
class oSignal;
class oVia;
class oWire;

class cRoutePath {
public:
  cRoutePath() = default;
  // Reports every object that is no wire, via or contact (it stays in the path), then
  // orients the chain.
  explicit cRoutePath(const std::vector<oAny*>& list);
  // A chain of wires, taken without the kind test, then oriented.
  explicit cRoutePath(const std::vector<oWire*>& wires);

  // Orients the chain so that each object continues where the one before ends, then
  // takes the ends and the signal from the first and the last object. An empty path
  // keeps what it had.
  void Update();
  // When the path was empty, its ends become the via's position.
  void AppendVia(oVia* Via);
  // Replaces the run of this path from the first to the last object of PathToDelete
  // that this path holds by the objects of PathToAdd, in the path and in the signal,
  // inside the caller's undo step. PathToAdd must arrive oriented; its zero-length
  // wires are deleted first. The inserted objects take the flag bits of the first
  // object replaced.
  void ReplaceSubPath(cRoutePath& PathToAdd, const cRoutePath& PathToDelete, bool updateEnds);
  void Reverse();

  // The layer of the first wire; without wires, that of a single pad (17), SMD or
  // via (18); 0 otherwise.
  int GetLayer() const;
  // The widest wire, 0 without wires.
  int32_t GetMaxWidth() const;
  bool HasArc() const;
  bool HasVia() const;
  // The one wire of the signal that continues the path beyond its first (last) end,
  // turned to end (start) there unless it belongs to the path; null when the end
  // object is no straight wire or anything but exactly one wire meets that point.
  oWire* GetWireBeforeStart() const;
  oWire* GetWireAfterEnd() const;
  // Whether the signal has a differential-pair partner.
  bool IsDiffPair() const;
  // Appends the wires in path order; the list is not emptied first.
  void GetWires(std::vector<oWire*>& wires) const;

  // Each with undo and a repaint of the object's area; nothing for an empty other path.
  void AddObjectsToSignal(const cRoutePath& other);
  void RemoveObjectsFromSignal(const cRoutePath& other);
  // Drops every wire of the other path whose ends coincide, and deletes it.
  static void RemoveZeroLengthWires(cRoutePath& other);

  // On every object of the path and on the signal, without undo.
  void SetFlags(uint32_t bits);
  void ClearFlags(uint32_t bits);

  bool empty() const { return objects.empty(); }
  size_t size() const { return objects.size(); }

  std::vector<oAny*> objects;
  tPoint startPoint;
  tPoint endPoint;
  oSignal* theSignal = nullptr;

private:
  // Makes each pair of neighbours continue one another; only the first pair may turn
  // its first wire round.
  void Orient();
  void RemoveFromSignal(const cRoutePath& other, bool keepEmptySignal);
};

// Deletes every object of the list and empties it.
void DeleteObjects(std::vector<oAny*>& list);
// A wire of the board turns round as a change of the caller's undo step, so that undo
// gives the file back as it was; a new wire that is in no list yet just turns.
void TurnWireRound(oWire* wire);
