// The pad shapes of one hole seen through several layers: a short list of distinct
// (shape, diameter) pairs, and the drawing of one such ring.
#pragma once

#include "geometry/primitiv.h"

#include <cstdint>
#include <vector>

class AnyPlotDevice;

// Pad shape codes.
enum ePadShape : int { psSquare = 0, psRound = 1, psOctagon = 2, psLong = 3, psOffset = 4 };

// Process-wide factors of the size functions, brought up to date by ShapeStackInit.
int ShapeOuterSize(int shape, int size);
int ShapeFlatSize(int shape, int size);
int ShapeLength(int shape, int size);
// 1 when a covers b, 2 when b covers a, 0 when neither can be said.
int ShapeCovers(int shapeA, int sizeA, int shapeB, int sizeB);

const int kShapeListEnd = 7;

// The shapes of one object on the layers it shows, none covering another (with the
// no-covering flag: only distinct ones). A caller pushes at most 16.
class cShapeStack
{
public:
  struct cEntry {
    int shape;
    int32_t diameter;
  };

  cShapeStack(bool noCovering, int elongationLong, int elongationOffset);

  void Add(int shape, int32_t diameter);
  bool IsEmpty() const { return shapes[0] == kShapeListEnd; }
  std::vector<cEntry> GetEntries() const;
  // The length the elongation percentages add to a long or offset pad of that size.
  int GetElongation(int shape, int32_t diameter) const;

  int shapes[17];
  int sizes[17];
  uint8_t noCovering;
  int32_t cursor;

private:
  int elongationLong;
  int elongationOffset;
};
using ShapeStack = cShapeStack;

cShapeStack& ShapeStackInit(cShapeStack& stack, bool noCovering, int longPercent, int offsetPercent);
void ShapeStackPush(cShapeStack& stack, int shape, int size);
bool ShapeStackNext(cShapeStack& stack, int& shape, int& size);

// One entry per copper layer at most; shape kShapeListEnd ends the list.
struct tUniqueShape {
  int shape;
  uint8_t flag;
  int size;
};
bool AddUniqueShape(tUniqueShape* list, int shape, int size, uint8_t flag);

// One ring of diameter + 2 x frame: a rectangle, a filled circle, an octagon, or for
// long and offset pads a line of the ring's width and the elongation's length; nothing
// for any other shape code.
void DrawPadShape(AnyPlotDevice& device, int shape, int32_t x, int32_t y, int32_t diameter, int32_t frame,
                  cRotation rotation, uint16_t layer, int32_t elongation);
