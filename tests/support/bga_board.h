// A board for the BGA escape router: one ball-grid array "U1" of size x size round SMD
// balls at 1 mm pitch in the middle of a four-layer board with an outline, design rules
// that let a thin wire pass between two balls and a via stand between four, and seeded
// signals: most balls a signal of their own, some signals over two or three neighbouring
// balls, a few balls unconnected, and each signal on to a test point "T<n>" of its
// own on a ring round the field. The same arguments always give the same text.
#pragma once

#include <QString>

#include <cstdint>

struct tBgaBoardShape {
  int size = 10;
  uint32_t seed = 1;
  // Balls in odd rows on the bottom layer instead of the top.
  bool splitLayers = false;
  // Clear: the top layer, where the balls are, is not routed.
  bool topRouted = true;
};

QString MakeBgaBoardText(const tBgaBoardShape& shape);
// The number of the board's signals.
int CountBgaBoardSignals(const QString& boardText);
