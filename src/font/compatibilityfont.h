// The compatibility stroke font that drawings marked to keep the old vector font are
// drawn and measured with. It is one block in the stroked-font file layout carried in the
// program and read in place.
#pragma once

#include <QString>

class cVectorTextLayout;

// Where the parts of a stroked-font block are, found once at start-up.
struct cCompatibilityFontInfo
{
  const unsigned char *block = nullptr;
  int headerOffset = 0;
  int firstCode = 0;
  int lastCode = -1;
  const unsigned char *offsetTable = nullptr; // one little-endian word per character
  const unsigned char *widthTable = nullptr;  // one byte per character
  const unsigned char *strokeData = nullptr;
  int capitalHeight = 0;
  double strokeScaleFactor = 0; // times the size less the stroke width
  double widthScaleFactor = 0;  // times the size
};

// Reads the header of a block; false when the description terminator is missing from
// its first 128 bytes.
bool LocateCompatibilityFont(const unsigned char *block, int size, cCompatibilityFontInfo &info);

// Prepares the program's block; stops the program with exit status 3 when it is damaged.
void InitCompatibilityFont();
const cCompatibilityFontInfo &CompatibilityFont();

// The font code of a character: its Latin-1 value when inside the font, a few Greek and
// mathematical signs at their legacy codes, else "?".
unsigned char MapToFontCode(QChar c);

// The legacy-font side of one text layout.
class cCompatibilityFontLayout
{
public:
  explicit cCompatibilityFontLayout(cVectorTextLayout *layout);

  int GetLineWidth(const QString &text) const;
  int GetCharWidth() const;
  // The position of the next character's strokes in the block, 0 at the end of the text
  // and for a character without a glyph.
  int NextChar();
  // Codes: 128 move, 64 move keeping the direction, 192 line, 0 end of the glyph.
  int NextStroke(int &x, int &y);
  unsigned char CurrentChar() const { return current; }

  double strokeScale = 0;
  double widthScale = 0;

private:
  int AdvanceOf(unsigned char code) const;

  cVectorTextLayout *layout;
  int glyphPos = 0;
  unsigned char current = 0;
};
