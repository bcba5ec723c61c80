// The raw glyph data of the two stroke fonts. The definitions are generated at build time
// by the font generator (src/font/tools) into the build folder; the program reads them
// only through cVectorFontGlyphs and the compatibility font.
#pragma once

namespace VectorFontData {

struct GlyphRecord
{
  unsigned short code;
  signed char leftBearing, width, rightBearing;
  int strokeOffset; // into strokeBytes
  int strokeLength; // bytes, always even
};

extern const GlyphRecord glyphRecords[];
extern const int glyphRecordCount;
extern const unsigned char strokeBytes[];
extern const int strokeByteCount;

// The compatibility font as one block in the stroked-font file layout.
extern const unsigned char compatibilityFontBlock[];
extern const int compatibilityFontBlockSize;

} // namespace VectorFontData
