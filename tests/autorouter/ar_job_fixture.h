// Pieces of the autorouter's job fixtures.
#pragma once

#include "autorouter/armain.h"
#include "autorouter/armatrix.h"
#include "autorouter/arparams.h"

#include <cstdint>
#include <vector>

// Every cell's state and cost byte, layer by layer, row by row.
inline std::vector<uint8_t> ArMatrixBytes(const cArMatrix& matrix)
{
  std::vector<uint8_t> bytes;
  for (int l = 0; l < matrix.Layers(); ++l)
    for (int y = 0; y <= matrix.MaxY(); ++y)
      for (int x = 0; x <= matrix.MaxX(); ++x) {
        bytes.push_back(matrix.GetCell(x, y, l));
        bytes.push_back(uint8_t(matrix.GetCost(x, y, l)));
      }
  return bytes;
}

// Routes on the top and bottom layer only, on the grid given in board units, the grid's
// origin at 0, 0.
inline bool ArSetupTwoLayers(cAutoMain& job, int32_t grid)
{
  tArPassParams head;
  for (uint8_t& code : head.PrefDir)
    code = 2;
  head.PrefDir[0] = 0;
  head.PrefDir[15] = 0;
  if (!job.SetupLayers(head))
    return false;
  tArPassParams& w = job.WorkingRecord();
  w.RoutingGrid = grid;
  job.CheckRoutingGrid(w);
  job.SetGridOffsets(0, 0);
  return true;
}
