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

#include "geometry/primitiv.h"

// The recorded forms of the device's high-level primitives: their transformed values,
// replayed through the matching raw primitive. The layer keeps its low byte, except in
// circles and pies.
class cPlotLine : public cPlotItem {
public:
  cPlotLine(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t aWidth, uint8_t aLayer)
      : cPlotItem(ax1, ay1), x2(ax2), y2(ay2), width(aWidth), layer(aLayer) {}
  int32_t GetEndX() const override { return x2; }
  int32_t GetEndY() const override { return y2; }
  bool IsLine() const override { return true; }
  void DrawOn(AnyPlotDevice& device) override;
  int32_t x2, y2, width;
  uint8_t layer;
};

// The base of the shapes that keep their rotation word.
class cPlotItemRot : public cPlotItem {
public:
  cPlotItemRot(int32_t ax, int32_t ay, cRotation aRotation) : cPlotItem(ax, ay), rotation(aRotation) {}
  cRotation rotation;
};

class cPlotRectangle : public cPlotItemRot {
public:
  cPlotRectangle(int32_t ax, int32_t ay, int32_t aWidth, int32_t aHeight, uint8_t aLayer, uint8_t aRoundness,
                 cRotation aRotation)
      : cPlotItemRot(ax, ay, aRotation), width(aWidth), height(aHeight), layer(aLayer), roundness(aRoundness) {}
  void DrawOn(AnyPlotDevice& device) override;
  int32_t width, height;
  uint8_t layer, roundness;
};

class cPlotCircle : public cPlotItem {
public:
  cPlotCircle(int32_t ax, int32_t ay, int32_t aRadius, int32_t aWidth, int32_t aLayer)
      : cPlotItem(ax, ay), radius(aRadius), width(aWidth), layer(aLayer) {}
  void DrawOn(AnyPlotDevice& device) override;
  int32_t radius, width, layer;
};

class cPlotArc : public cPlotItem {
public:
  cPlotArc(int32_t ax, int32_t ay, int32_t aRadius, int32_t aWidth, double aStart, double aSweep, uint8_t aCap,
           uint8_t aLayer)
      : cPlotItem(ax, ay), radius(aRadius), width(aWidth), start(aStart), sweep(aSweep), cap(aCap),
        layer(aLayer) {}
  void DrawOn(AnyPlotDevice& device) override;
  int32_t radius, width;
  double start, sweep;
  uint8_t cap, layer;
};

class cPlotSpline : public cPlotItem {
public:
  cPlotSpline(const tPoint points[4], int32_t aWidth, uint8_t aLayer)
      : cPlotItem(points[0].x, points[0].y), width(aWidth), layer(aLayer)
  {
    for (int i = 0; i < 4; ++i)
      controls[i] = points[i];
  }
  void DrawOn(AnyPlotDevice& device) override;
  tPoint controls[4];
  int32_t width;
  uint8_t layer;
};

// A filled disc.
class cPlotPie : public cPlotItem {
public:
  cPlotPie(int32_t ax, int32_t ay, int32_t aDiameter, int32_t aLayer)
      : cPlotItem(ax, ay), diameter(aDiameter), layer(aLayer) {}
  void DrawOn(AnyPlotDevice& device) override;
  int32_t diameter, layer;
};

class cPlotOctagon : public cPlotItemRot {
public:
  cPlotOctagon(int32_t ax, int32_t ay, int32_t aDiameter, uint8_t aLayer, cRotation aRotation)
      : cPlotItemRot(ax, ay, aRotation), diameter(aDiameter), layer(aLayer) {}
  void DrawOn(AnyPlotDevice& device) override;
  int32_t diameter;
  uint8_t layer;
};

class cPlotDrill : public cPlotItem {
public:
  cPlotDrill(int32_t ax, int32_t ay, int32_t aDiameter, uint8_t aLayer)
      : cPlotItem(ax, ay), diameter(aDiameter), layer(aLayer) {}
  void DrawOn(AnyPlotDevice& device) override;
  int32_t diameter;
  uint8_t layer;
};
