// The colours the pictures of drawings show: a layer's palette entry laid over the
// palette's background with the entry's alpha, and counts of pixels near a colour.
#pragma once

#include "editor/palettes.h"
#include "model/o_drawin.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <cmath>
#include <cstdlib>

inline QColor BlendedLayerColour(int palette, const oDrawing* drawing, int layer)
{
  const QColor background = PaletteColor(palette, 0, false);
  const QColor colour = PaletteColor(palette, drawing->GetSettings().GetLayerInfo().colour[layer], false);
  const double a = colour.alphaF();
  return QColor(int(std::lround(colour.red() * a + background.red() * (1 - a))),
                int(std::lround(colour.green() * a + background.green() * (1 - a))),
                int(std::lround(colour.blue() * a + background.blue() * (1 - a))));
}

// Within three steps in each of red, green and blue.
inline bool NearColour(const QColor& a, const QColor& b)
{
  return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
         std::abs(a.blue() - b.blue()) <= 3;
}

inline int CountNearColour(const QImage& picture, const QRect& area, const QColor& colour)
{
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += NearColour(picture.pixelColor(x, y), colour) ? 1 : 0;
  return count;
}
