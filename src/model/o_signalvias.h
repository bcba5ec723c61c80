// Automatic vias while a move places what it carried.
#pragma once

// While a move places what it carried, the ends of its wires ask for the vias they
// need but take none away: a via the move carried, or one at an end it moved, stays
// even where it joins nothing now. A move that turned wires to the other side
// (mirrored) changes their layers, and a via they leave joining nothing goes as after
// any change of a wire's layer.
class cMoveViaPlacement
{
public:
  explicit cMoveViaPlacement(bool layersChanged);
  ~cMoveViaPlacement();
  cMoveViaPlacement(const cMoveViaPlacement&) = delete;
  cMoveViaPlacement& operator=(const cMoveViaPlacement&) = delete;

  // Whether wire ends may take vias away now.
  static bool RemovesVias();

private:
  int m_previous;
};
