/*
 * Each item replays its stored values through one raw primitive of the device. Positions are
 * already transformed, so only rectangles and octagons still pass on a transformation, a rotation
 * without offset.
 */
#include "output/plotitems.h"

#include "geometry/plotitemgrid.h"

#include <cstdio>
#include <cstdlib>

void* cPlotItemMem::operator new(size_t size, cPlotItemGrid& grid)
{
  return grid.Allocate(size);
}

void cPlotItemMem::operator delete(void* item)
{
  // The destructor has already run by now. _Exit ends the program without running exit handlers or
  // static destructors.
  std::fprintf(stderr, "Plot item %p deleted on its own\n", item);
  std::_Exit(99);
}

cPlotItem::~cPlotItem() = default;

// A plain item is replayed without drawing anything.
void cPlotItem::DrawOn(AnyPlotDevice&) {}

#include "output/anyplotdevice.h"

void cPlotLine::DrawOn(AnyPlotDevice& device)
{
  device.RawLine(x, y, x2, y2, width, layer);
}

void cPlotRectangle::DrawOn(AnyPlotDevice& device)
{
  device.RawRectangle(x, y, width, height, layer, roundness, cTransformation(rotation, 0, 0));
}

void cPlotCircle::DrawOn(AnyPlotDevice& device)
{
  // The cast keeps 16 bits: 0x0105 stays whole here, where the items with a byte layer would hold
  // 0x05.
  device.RawCircle(x, y, radius, width, uint16_t(layer));
}

void cPlotArc::DrawOn(AnyPlotDevice& device)
{
  device.RawArc(x, y, radius, width, start, sweep, cap, layer);
}

void cPlotPie::DrawOn(AnyPlotDevice& device)
{
  device.RawPie(x, y, diameter, uint16_t(layer));
}

void cPlotOctagon::DrawOn(AnyPlotDevice& device)
{
  device.RawOctagon(x, y, diameter, layer, cTransformation(rotation, 0, 0));
}

void cPlotSpline::DrawOn(AnyPlotDevice& device)
{
  device.RawSpline(controls, width, layer, IdentityTransformation);
}

void cPlotDrill::DrawOn(AnyPlotDevice& device)
{
  device.RawDrill(x, y, diameter, layer);
}
