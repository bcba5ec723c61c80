// The pad shapes of one hole seen through several layers: a short list of distinct
// (shape, diameter) pairs, and the drawing of one such ring.
#pragma once

#include "geometry/primitiv.h"

#include <cstdint>
#include <vector>

class AnyPlotDevice;

// Pad shape codes.
enum ePadShape : int { psSquare = 0, psRound = 1, psOctagon = 2, psLong = 3, psOffset = 4 };

class cShapeStack
{
public:
  struct cEntry {
    int shape;
    int32_t diameter;
  };

  // merge: keep every distinct pair; otherwise a pair that another one covers is
  // dropped. The elongations in percent give the length of long and offset pads.
  cShapeStack(bool merge, int elongationLong, int elongationOffset);

  void Add(int shape, int32_t diameter);
  bool IsEmpty() const { return entries.empty(); }
  const std::vector<cEntry>& GetEntries() const { return entries; }
  int GetElongation(int shape, int32_t diameter) const;

  // Whether the outline of the first pair contains that of the second.
  static bool Covers(const cEntry& outer, const cEntry& inner);

private:
  bool merge;
  int elongationLong;
  int elongationOffset;
  std::vector<cEntry> entries;
};

// One ring of diameter + 2 x frame: a rectangle, a filled circle, an octagon, or for
// long and offset pads a line of the ring's width and the elongation's length; nothing
// for any other shape code.
void DrawPadShape(AnyPlotDevice& device, int shape, int32_t x, int32_t y, int32_t diameter, int32_t frame,
                  cRotation rotation, uint16_t layer, int32_t elongation);
