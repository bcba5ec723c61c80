// The strokes of a vector-font glyph as the tests read them back from the table.
#pragma once

#include "font/strokepen.h"
#include "font/vectorfont.h"

#include <vector>

struct FontTestStroke
{
  // A StrokePen kind, not a StrokeCode.
  int kind;
  double x, y;
};

// Kinds are translated to StrokePen's own, so the result can go straight into StrokePen::Walk.
inline std::vector<FontTestStroke> DecodeGlyph(char16_t c)
{
  const cGlyphStrokes s = cVectorFontGlyphs::GetStrokes(c);
  std::vector<FontTestStroke> out;
  // Two bytes make one stroke; a lone last byte is dropped, so a length of 5 gives two strokes.
  for (int i = 0; i + 1 < s.length; i += 2) {
    int x, y;
    const StrokeCode code = DecodeStrokePair(s.bytes[i], s.bytes[i + 1], x, y);
    const int kind = code == StrokeCode::Move ? StrokePen::Move
                     : code == StrokeCode::Line ? StrokePen::Line
                     : code == StrokeCode::Arc ? StrokePen::Arc
                                               : StrokePen::Direction;
    out.push_back({kind, double(x), double(y)});
  }
  return out;
}
