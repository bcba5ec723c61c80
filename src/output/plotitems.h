// Recorded drawing operations of a plot device, replayed later in nearest-neighbour
// order. Items live in the blocks of the plot item grid that records them and are
// released with it, never one by one.
#pragma once

#include <cstddef>
#include <cstdint>

class AnyPlotDevice;
class cPlotItemGrid;

class cPlotItemMem {
public:
  static void* operator new(size_t size, cPlotItemGrid& grid);
  // Only reached when a constructor throws; the grid's reset takes the bytes back.
  static void operator delete(void*, cPlotItemGrid&) {}
  // Deleting a single item is a programming error: the program ends.
  static void operator delete(void* item);
};

class cPlotItem : public cPlotItemMem {
public:
  cPlotItem(int32_t startX, int32_t startY) : x(startX), y(startY) {}
  virtual ~cPlotItem();

  virtual int32_t GetEndX() const { return 0; }
  virtual int32_t GetEndY() const { return 0; }
  virtual bool IsLine() const { return false; }
  virtual void DrawOn(AnyPlotDevice& device);

  int32_t x;
  int32_t y;
  bool drawn = false;
};
