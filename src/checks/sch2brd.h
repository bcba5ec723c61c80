// Building a board from its schematic, and the packer that lays the new elements out
// in rows beside the board outline. The packer is general: it takes named rectangles,
// so that pasting can use it to put elements beside a board as well.
#pragma once

#include "geometry/gridsnap.h"

#include <QString>

#include <cstdint>
#include <vector>

// No placement may reach beyond plus or minus this (2000 mm).
constexpr int32_t PlacementLimit = 640000000;

// The grid that the BOARD command hands to the next board creation. The arrangement
// uses it once when it is valid and clears the flag either way.
extern cGridSnap PendingBoardGrid;
extern bool PendingBoardGridValid;

// The grid of an arrangement: the pending board grid when valid, the default grid
// otherwise; the pending grid is used up.
cGridSnap TakeArrangementGrid();

class cPlacementRect
{
public:
  cPlacementRect(const QString& name, int32_t left, int32_t bottom, int32_t right, int32_t top)
    : name(name), left(left), bottom(bottom), right(right), top(top) {}

  // Taller first, then wider, then by the natural order of the names.
  static bool IsBefore(const cPlacementRect& a, const cPlacementRect& b);

  QString name;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
};

class cPlacementList
{
public:
  cPlacementList() = default;
  cPlacementList(const cPlacementList&) = delete;
  cPlacementList& operator=(const cPlacementList&) = delete;
  ~cPlacementList() { Clear(); }

  void Add(const QString& name, int32_t left, int32_t bottom, int32_t right, int32_t top);
  void Clear();
  int Count() const { return int(rects.size()); }
  const cPlacementRect* At(int index) const { return rects[size_t(index)]; }

  // Direction 1: rows grow to the right and stack upwards; 2: to the left, upwards;
  // 3: to the left, downwards; 4: to the right, downwards. Any other value is 1. A row
  // width of 0 makes the packed area roughly square.
  void Arrange(int32_t x0, int32_t y0, int direction, const cGridSnap& grid, int32_t rowWidth);
  void Sort();
  void Pack(int32_t x0, int32_t y0, int direction, const cGridSnap& grid, int32_t rowWidth);
  // The offsets of the first rectangle of that name; both 0 when they lie beyond the
  // limit.
  bool FindPlacement(const QString& name, int32_t& offsetX, int32_t& offsetY) const;

  // The square root of the grid-rounded areas, at most the limit.
  static int32_t SquareRowWidth(const std::vector<const cPlacementRect*>& rects, const cGridSnap& grid);

private:
  std::vector<cPlacementRect*> rects;
  int cursor = 0;
};
