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
  std::fprintf(stderr, "Plot item %p deleted on its own\n", item);
  std::_Exit(99);
}

cPlotItem::~cPlotItem() = default;

void cPlotItem::DrawOn(AnyPlotDevice&) {}
