/*
 * Looks up spacing and strokes of a character in two hash tables filled from the generated glyph
 * records. Every lookup passes through FillVectorFontTables, which does its work once, and a
 * character without a glyph is first replaced by U+FFFD.
 */
#include "font/vectorfont.h"

#include "font/vectorfontdata.h"

namespace {

// A static inside a function is created at first use, so start-up code in other files can already
// rely on it.
QHash<char16_t, cGlyphMetrics> &VectorFontMetricsTable()
{
  static QHash<char16_t, cGlyphMetrics> table;
  return table;
}

QHash<char16_t, cGlyphStrokes> &VectorFontStrokeTable()
{
  static QHash<char16_t, cGlyphStrokes> table;
  return table;
}

} // namespace

const QHash<char16_t, cGlyphMetrics> &cVectorFontGlyphs::Metrics()
{
  FillVectorFontTables();
  return VectorFontMetricsTable();
}

const QHash<char16_t, cGlyphStrokes> &cVectorFontGlyphs::Strokes()
{
  FillVectorFontTables();
  return VectorFontStrokeTable();
}

cGlyphMetrics cVectorFontGlyphs::GetMetrics(char16_t c)
{
  return Metrics().value(GetGlyphChar(c));
}

cGlyphStrokes cVectorFontGlyphs::GetStrokes(char16_t c)
{
  return Strokes().value(GetGlyphChar(c));
}

char16_t GetGlyphChar(char16_t c)
{
  return cVectorFontGlyphs::Metrics().contains(c) ? c : char16_t(0xFFFD);
}

void FillVectorFontTables()
{
  QHash<char16_t, cGlyphMetrics> &metrics = VectorFontMetricsTable();
  // Metrics with content mark both tables as filled.
  if (!metrics.isEmpty())
    return;
  QHash<char16_t, cGlyphStrokes> &strokes = VectorFontStrokeTable();
  metrics.reserve(VectorFontData::glyphRecordCount);
  strokes.reserve(VectorFontData::glyphRecordCount);
  for (int i = 0; i < VectorFontData::glyphRecordCount; ++i) {
    const VectorFontData::GlyphRecord &r = VectorFontData::glyphRecords[i];
    const char16_t c = char16_t(r.code);
    metrics.insert(c, cGlyphMetrics{r.leftBearing, r.width, r.rightBearing});
    strokes.insert(c, cGlyphStrokes{VectorFontData::strokeBytes + r.strokeOffset, r.strokeLength});
  }
}

StrokeCode DecodeStrokePair(unsigned char b1, unsigned char b2, int &x, int &y)
{
  x = b1 & 0x7F;
  // The low seven bits hold the position, the top bits the kind: 0x8A, 0x38 gives x 10, y 56 - 20
  // = 36 and Line. The offset allows y down to -20.
  y = (b2 & 0x7F) - cVectorFontGlyphs::baselineOffset;
  if (b1 & 0x80)
    return (b2 & 0x80) ? StrokeCode::Arc : StrokeCode::Line;
  return (b2 & 0x80) ? StrokeCode::Direction : StrokeCode::Move;
}

namespace {
// The tables are filled before anything can measure a text.
const bool vectorFontTablesFilled = (FillVectorFontTables(), true);
}
