// The glyph table of the built-in vector font: per character three spacing numbers and
// a string of two-byte strokes (move, line, tangent arc, direction) on a small grid.
#pragma once

#include <QHash>

// How a stroke pair is to be drawn; what cVectorTextLayout::NextStroke reports.
enum class StrokeCode : int {
  End = 0,
  Move = 128,
  Line = 192,
  Arc = 193,
  Direction = 194,
};

struct cGlyphMetrics
{
  signed char leftBearing = 0;
  signed char width = 0;
  signed char rightBearing = 0;
};

// A glyph's stroke string, read in place from the font data.
struct cGlyphStrokes
{
  const unsigned char *bytes = nullptr;
  int length = 0; // always even
};

class cVectorFontGlyphs
{
public:
  static constexpr int capHeight = 36;
  static constexpr int baselineOffset = 20;
  static constexpr int nominalStrokePercent = 10;

  // Both tables are keyed by the same characters; look characters up through
  // GetGlyphChar so that every lookup succeeds.
  static const QHash<char16_t, cGlyphMetrics> &Metrics();
  static const QHash<char16_t, cGlyphStrokes> &Strokes();

  static cGlyphMetrics GetMetrics(char16_t c);
  static cGlyphStrokes GetStrokes(char16_t c);
};

// The character itself when the font has it, else the replacement character U+FFFD.
char16_t GetGlyphChar(char16_t c);

// Loads the glyph data into the tables; runs once at start-up, later calls do nothing.
void FillVectorFontTables();

// Decodes one stroke pair in font units (y already relative to the baseline).
StrokeCode DecodeStrokePair(unsigned char b1, unsigned char b2, int &x, int &y);
