// The painter's operation on one cell: what a cell that an outline covers becomes, by
// the paint mode and the run it lies in (0 the object, 1 the ring vias keep clear of,
// 10 a corner that diagonal steps may not cross).
#include "autorouter/armain.h"

void cAutoMain::PaintCell(int x, int y, int type)
{
  if (x < 0 || y < 0 || x > matrix.MaxX() || y > matrix.MaxY())
    return;
  matrix.paintedX1 = std::min<int16_t>(matrix.paintedX1, int16_t(x));
  matrix.paintedY1 = std::min<int16_t>(matrix.paintedY1, int16_t(y));
  matrix.paintedX2 = std::max<int16_t>(matrix.paintedX2, int16_t(x));
  matrix.paintedY2 = std::max<int16_t>(matrix.paintedY2, int16_t(y));
  const int layers = matrix.Layers();
  auto forListed = [&](auto change) {
    for (int i = 0; i < paint.layerCount; ++i)
      if (paint.layers[i] < layers)
        change(int(paint.layers[i]));
  };
  if (type == 1) {
    if (paint.mode == 5) {
      for (int l = 0; l < layers; ++l)
        matrix.MarkViaCell(x, y, l);
    } else if (paint.mode == 0 || ((paint.mode == 1 || paint.mode == 2) && !paint.tracks)) {
      forListed([&](int l) { matrix.MarkViaCell(x, y, l); });
    }
    return;
  }
  if (type == 10) {
    forListed([&](int l) { matrix.MarkViaCell(x, y, l); });
    return;
  }
  if (type != 0)
    return;
  const tArPassParams& work = WorkingRecord();
  switch (paint.mode) {
  case 0:
    forListed([&](int l) { matrix.MarkCell(x, y, l); });
    break;
  case 1:
  case 2:
    forListed([&](int l) {
      if (paint.tracks)
        matrix.MarkWireCell(x, y, l);
      else
        matrix.MarkCell(x, y, l);
      if (paint.mode == 1 && paint.adding && SearchSet() && !QueueSeed(*this, x, y, l))
        paint.seedRefused = true;
    });
    break;
  case 3:
    forListed([&](int l) { matrix.PromoteTerminal(x, y, l); });
    break;
  case 5:
    for (int l = 0; l < layers; ++l)
      matrix.MarkViaCell(x, y, l);
    break;
  case 6:
    forListed([&](int l) { matrix.AddCost(x, y, l, paint.adding ? work.cfAvoid : -work.cfAvoid); });
    break;
  case 7:
    forListed([&](int l) { matrix.AddCost(x, y, l, paint.adding ? work.cfPolygon : -work.cfPolygon); });
    break;
  default:
    break;
  }
}

void cAutoMain::PaintCostCell(int x, int y)
{
  if (paint.mode != 0) {
    PaintCell(x, y, 0);
    return;
  }
  if (paint.layerCount > 0) {
    const int32_t impact = WorkingRecord().cfPolygon;
    matrix.AddCost(x, y, paint.layers[0], paint.adding ? impact : -impact);
  }
}
