/*
 * Finds the tables inside a stroked-font block and reads character widths and pen strokes straight
 * from its bytes. The located pointers sit in one shared store, filled at start-up or on first
 * use. A layout object maps each character to a font code, looks up its advance or glyph position,
 * and scales the result to the text size. NextChar has to select a character before NextStroke or
 * GetCharWidth is called, and it moves the index kept in the owning text layout.
 */
#include "font/compatibilityfont.h"

#include "font/textlayout.h"
#include "font/vectorfontdata.h"

#include <cstdlib>

namespace {

cCompatibilityFontInfo &CompatibilityFontInfoStore()
{
  static cCompatibilityFontInfo info;
  return info;
}

int CompatibilityWord(const unsigned char *at)
{
  // Little-endian whatever the host.
  return at[0] | (at[1] << 8);
}

// Bit 7 belongs to the stroke code; the other seven bits are a two's complement number from -64 to
// 63. So 0x3F gives 63, 0x40 gives -64 and 0x7F gives -1.
int CompatibilitySigned7(unsigned char byte)
{
  const int v = byte & 0x7F;
  return (v & 0x40) ? v - 0x80 : v;
}

} // namespace

bool LocateCompatibilityFont(const unsigned char *block, int size, cCompatibilityFontInfo &info)
{
  int terminator = -1;
  for (int i = 0; i < size && i < 128; ++i) {
    if (block[i] == 0x1A) {
      terminator = i;
      break;
    }
  }
  // The two bytes after the terminator hold the header offset, so both must lie inside the block.
  // info is written only after both checks pass and stays untouched on failure.
  if (terminator < 0 || terminator + 3 > size)
    return false;
  const int h = CompatibilityWord(block + terminator + 1);
  if (h + 16 > size)
    return false;
  info.block = block;
  info.headerOffset = h;
  const int count = block[h + 1];
  info.firstCode = block[h + 4];
  info.lastCode = info.firstCode + count - 1;
  info.offsetTable = block + h + 16;
  // The widths follow the offset words directly: with 3 characters the offsets take 6 bytes and
  // the widths start 22 bytes after the header.
  info.widthTable = block + h + 16 + 2 * count;
  info.strokeData = block + h + CompatibilityWord(block + h + 5);
  info.capitalHeight = block[h + 8];
  info.strokeScaleFactor = 1.16766467 / info.capitalHeight;
  info.widthScaleFactor = 1.0742514964 / info.capitalHeight;
  return true;
}

void InitCompatibilityFont()
{
  if (!LocateCompatibilityFont(VectorFontData::compatibilityFontBlock,
                               VectorFontData::compatibilityFontBlockSize, CompatibilityFontInfoStore()))
    std::exit(3);
}

const cCompatibilityFontInfo &CompatibilityFont()
{
  // A null block means not yet located, so a caller that runs before the start-up initialiser
  // still gets a filled store.
  if (!CompatibilityFontInfoStore().block)
    InitCompatibilityFont();
  return CompatibilityFontInfoStore();
}

unsigned char MapToFontCode(QChar c)
{
  // Characters above 0xFF become 0 here and go on to the switch. Codes below firstCode are
  // returned as they are; AdvanceOf and NextChar do the full range check.
  const int latin1 = c.unicode() <= 0xFF ? c.unicode() : 0;
  if (latin1 != 0 && latin1 <= CompatibilityFont().lastCode)
    return (unsigned char)latin1;
  switch (c.unicode()) {
  case 915: return 212;
  case 931: return 245;
  case 937: return 219;
  case 945: return 211;
  case 946: return 223;
  case 947: return 254;
  case 948: return 217;
  case 956: return 181;
  case 960: return 210;
  case 963: return 213;
  case 8709: return 221;
  case 8712: return 175;
  case 8734: return 253;
  case 8804: return 190;
  case 8805: return 143;
  default: return '?';
  }
}

cCompatibilityFontLayout::cCompatibilityFontLayout(cVectorTextLayout *layout)
  : layout(layout)
{
  const cCompatibilityFontInfo &font = CompatibilityFont();
  const int size = layout->size;
  // Reads size and strokeWidth, so the layout must have set both before it creates this object. A
  // stroke as wide as the text would bring the scale to zero or below, hence the fallback to the
  // full size.
  strokeScale = font.strokeScaleFactor * (layout->strokeWidth < size ? size - layout->strokeWidth : size);
  widthScale = font.widthScaleFactor * size;
}

int cCompatibilityFontLayout::AdvanceOf(unsigned char code) const
{
  const cCompatibilityFontInfo &font = CompatibilityFont();
  if (code < font.firstCode || code > font.lastCode)
    return 0;
  return font.widthTable[code - font.firstCode];
}

int cCompatibilityFontLayout::GetLineWidth(const QString &text) const
{
  qint64 widest = 0, line = 0;
  for (int i = text.size() - 1; i >= 0; --i) {
    if (text[i] == QLatin1Char('\n')) {
      widest = std::max(widest, line);
      line = 0;
    } else {
      line += AdvanceOf(MapToFontCode(text[i]));
    }
  }
  widest = std::max(widest, line);
  // Scaling the sum truncates once, while GetCharWidth truncates per character. Two advances of 10
  // at scale 1.26 give 25 here but 12 + 12 = 24 there.
  return ClampTextWidth(double(widest) * widthScale);
}

int cCompatibilityFontLayout::GetCharWidth() const
{
  if (layout->charIndex < 0 || layout->charIndex >= layout->text.size())
    return 0;
  const unsigned char code = current == '\n' ? ' ' : current;
  return int(AdvanceOf(code) * widthScale);
}

int cCompatibilityFontLayout::NextChar()
{
  const cCompatibilityFontInfo &font = CompatibilityFont();
  glyphPos = 0;
  layout->charIndex = layout->charIndex < 0 ? 0 : layout->charIndex + 1;
  if (layout->charIndex < layout->text.size()) {
    const QChar c = layout->text[layout->charIndex];
    current = c == QLatin1Char('\n') ? (unsigned char)'\n' : MapToFontCode(c);
    const unsigned char code = current == '\n' ? ' ' : current;
    if (code >= font.firstCode && code <= font.lastCode)
      glyphPos = int(font.strokeData - font.block) +
                 CompatibilityWord(font.offsetTable + 2 * (code - font.firstCode));
  }
  return glyphPos;
}

int cCompatibilityFontLayout::NextStroke(int &x, int &y)
{
  if (glyphPos == 0)
    return 0;
  const unsigned char *at = CompatibilityFont().block + glyphPos;
  // The top bit of the first byte gives 128 and that of the second gives 64. The pair 0x85 0x8A is
  // thus code 192 with x 5 and y 10 before scaling.
  const int code = (at[0] & 0x80) | ((at[1] & 0x80) >> 1);
  // glyphPos stays on the end pair, so further calls keep returning 0 until NextChar moves on.
  if (code == 0)
    return 0;
  x = int(CompatibilitySigned7(at[0]) * strokeScale);
  y = int(CompatibilitySigned7(at[1]) * strokeScale);
  glyphPos += 2;
  return code;
}
