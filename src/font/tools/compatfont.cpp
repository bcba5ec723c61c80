// The compatibility font: the older stroked-font block with 223 characters from code 32,
// seven units to the capital, lines only. Its shapes are the vector font's, reduced to
// that grid; the exclamation mark and the capital A keep their historic strokes, and
// the infinity sign is drawn on the grid itself.
#include "fontgen.h"

#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace FontGen {

namespace {

const int compatFirst = 32;
const int compatCount = 223;
const int compatCapHeight = 7;
const int compatHeaderOffset = 0x80;

// The character each font code shows where it is not the Latin-1 one.
unsigned CompatSource(int code)
{
  static const std::map<int, unsigned> special = {
    {127, 0x25A1}, {128, 0x20AC}, {129, 0x25A1}, {130, 0x201A}, {131, 0x0192}, {132, 0x201E},
    {133, 0x2026}, {134, 0x2020}, {135, 0x2021}, {136, 0x02C6}, {137, 0x2030}, {138, 0x0160},
    {139, 0x2039}, {140, 0x0152}, {141, 0x25A1}, {142, 0x017D}, {143, 0x2265}, {144, 0x25A1},
    {145, 0x2018}, {146, 0x2019}, {147, 0x201C}, {148, 0x201D}, {149, 0x2022}, {150, 0x2013},
    {151, 0x2014}, {152, 0x02DC}, {153, 0x2122}, {154, 0x0161}, {155, 0x203A}, {156, 0x0153},
    {157, 0x25A1}, {158, 0x017E}, {159, 0x0178}, {160, 0x0020}, {173, 0x002D},
    // The legacy character set puts Greek and mathematical signs at these codes.
    {175, 0x03F5}, {181, 0x03BC}, {190, 0x2264}, {210, 0x03C0}, {211, 0x03B1}, {212, 0x0393},
    {213, 0x03C3}, {217, 0x03B4}, {219, 0x03A9}, {221, 0x2205}, {223, 0x03B2}, {245, 0x03A3},
    {253, 0x221E}, {254, 0x03B3},
  };
  const auto it = special.find(code);
  return it == special.end() ? unsigned(code) : it->second;
}

struct CompatStep
{
  bool line;
  int x, y;
};

// The historic strokes of two characters, kept as they were, and the infinity sign,
// whose two loops the reduction to this grid would cross into a bow tie.
const std::map<int, std::vector<CompatStep>> &FixedCompatGlyphs()
{
  static const std::map<int, std::vector<CompatStep>> fixed = {
    {'!', {{false, 0, 1}, {true, 0, 0}, {false, 0, 7}, {true, 0, 3}}},
    {'A', {{false, 0, 0}, {true, 0, 4}, {true, 2, 6}, {true, 4, 4}, {true, 4, 0},
           {false, 0, 3}, {true, 4, 3}}},
    {253, {{false, 3, 3}, {true, 2, 4}, {true, 1, 4}, {true, 0, 3}, {true, 1, 2}, {true, 2, 2}, {true, 3, 3},
           {true, 4, 4}, {true, 5, 4}, {true, 6, 3}, {true, 5, 2}, {true, 4, 2}, {true, 3, 3}}},
  };
  return fixed;
}

const std::map<int, int> &FixedCompatAdvances()
{
  static const std::map<int, int> advances = {{'!', 2}, {'A', 6}, {253, 8}};
  return advances;
}

std::vector<CompatStep> ReduceGlyph(const EncodedGlyph &glyph)
{
  Shape shape;
  for (size_t i = 0; i + 1 < glyph.bytes.size(); i += 2) {
    const unsigned char b1 = glyph.bytes[i], b2 = glyph.bytes[i + 1];
    const int kind = (b1 & 0x80) ? ((b2 & 0x80) ? StrokePen::Arc : StrokePen::Line)
                                 : ((b2 & 0x80) ? StrokePen::Direction : StrokePen::Move);
    shape.push_back({kind, double(b1 & 0x7F), double((b2 & 0x7F) - 20)});
  }
  const double k = double(compatCapHeight) / 36;
  std::vector<CompatStep> steps;
  int lastX = INT32_MIN, lastY = INT32_MIN;
  StrokePen::Walk(shape, [&](const StrokePen::Segment &seg) {
    const int x0 = int(std::lround(seg.x0 * k)), y0 = int(std::lround(seg.y0 * k));
    const int x1 = int(std::lround(seg.x1 * k)), y1 = int(std::lround(seg.y1 * k));
    if (x0 != lastX || y0 != lastY) {
      steps.push_back({false, x0, y0});
      lastX = x0;
      lastY = y0;
    }
    if (x1 != lastX || y1 != lastY || steps.back().line == false) {
      // A stroke that shrinks to a point stays visible as a dot one unit high.
      if (x1 == lastX && y1 == lastY && !steps.empty() && !steps.back().line)
        steps.push_back({true, x1, y1 + 1});
      else if (x1 != lastX || y1 != lastY)
        steps.push_back({true, x1, y1});
      lastX = x1;
      lastY = y1;
    }
  }, 0.6);
  // Drop dots that only repeat a point a line already reaches.
  std::vector<CompatStep> cleaned;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!steps[i].line && (i + 1 == steps.size() || !steps[i + 1].line))
      continue;
    cleaned.push_back(steps[i]);
  }
  return cleaned;
}

void PutWord(std::vector<unsigned char> &block, size_t at, int value)
{
  block[at] = (unsigned char)(value & 0xFF);
  block[at + 1] = (unsigned char)((value >> 8) & 0xFF);
}

} // namespace

std::vector<unsigned char> cFontBuilder::BuildCompatibilityFont(const std::vector<EncodedGlyph> &vectorFont)
{
  std::map<unsigned, const EncodedGlyph *> byCode;
  for (const EncodedGlyph &g : vectorFont)
    byCode[g.code] = &g;

  std::vector<unsigned char> strokes;
  std::vector<int> offsets, advances;
  const double k = double(compatCapHeight) / 36;
  for (int code = compatFirst; code < compatFirst + compatCount; ++code) {
    std::vector<CompatStep> steps;
    int advance;
    const auto fixed = FixedCompatGlyphs().find(code);
    if (fixed != FixedCompatGlyphs().end()) {
      steps = fixed->second;
      advance = FixedCompatAdvances().at(code);
    } else {
      const auto it = byCode.find(CompatSource(code));
      if (it == byCode.end())
        throw std::runtime_error("compatibility font: no vector glyph for code " + std::to_string(code));
      const EncodedGlyph &g = *it->second;
      steps = ReduceGlyph(g);
      advance = std::max(1, int(std::lround((g.left + g.width + g.right) * k)));
    }
    offsets.push_back(int(strokes.size()));
    advances.push_back(advance);
    steps.push_back({false, advance, 0});
    for (const CompatStep &s : steps) {
      if (s.x < -64 || s.x > 63 || s.y < -64 || s.y > 63)
        throw std::runtime_error("compatibility font: point outside the grid at code " + std::to_string(code));
      strokes.push_back((unsigned char)(0x80 | (s.x & 0x7F)));
      strokes.push_back((unsigned char)((s.line ? 0x80 : 0) | (s.y & 0x7F)));
    }
    strokes.push_back(0);
    strokes.push_back(0);
  }

  const int strokeOffset = 16 + 3 * compatCount;
  std::vector<unsigned char> block(compatHeaderOffset + strokeOffset, 0);
  const unsigned char signature[] = {0x50, 0x4B, 0x08, 0x08};
  std::memcpy(block.data(), signature, 4);
  const char description[] = "Kelvo compatibility stroke font: seven units to the capital, lines only.";
  std::memcpy(block.data() + 4, description, sizeof description - 1);
  const size_t terminator = 89; // where the description ends
  block[terminator] = 0x1A;
  PutWord(block, terminator + 1, compatHeaderOffset);
  std::memcpy(block.data() + terminator + 3, "KCMP", 4);
  const int dataSize = strokeOffset + int(strokes.size());
  PutWord(block, terminator + 7, dataSize);
  block[terminator + 9] = 1;
  block[terminator + 10] = 0;
  block[terminator + 11] = 1;
  block[terminator + 12] = 0;
  const size_t h = compatHeaderOffset;
  block[h] = 0x2B;
  PutWord(block, h + 1, compatCount);
  block[h + 4] = compatFirst;
  PutWord(block, h + 5, strokeOffset);
  block[h + 7] = 0;
  block[h + 8] = compatCapHeight;
  block[h + 9] = 0;
  block[h + 10] = (unsigned char)(-2 & 0xFF);
  for (int i = 0; i < compatCount; ++i) {
    PutWord(block, h + 16 + 2 * i, offsets[i]);
    block[h + 16 + 2 * compatCount + i] = (unsigned char)advances[i];
  }
  block.insert(block.end(), strokes.begin(), strokes.end());
  return block;
}

} // namespace FontGen
