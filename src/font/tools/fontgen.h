// The font generator: builds every glyph of the vector font from the hand-made designs,
// the Hershey shapes and the Unicode decompositions, and the compatibility font from
// the vector font.
#pragma once

#include "glyphshape.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace FontGen {

class cHersheyFont;

// One glyph in font units: ink from x = 0 to width, bearings around it.
struct Glyph
{
  Shape shape;
  double left = 5, right = 5;
  int fixedWidth = -1;  // the width that the final glyph must have, -1 when free
  bool exact = false;   // stored as drawn
  bool placeholder = false;
};

// One finished glyph: integer metrics and the encoded stroke bytes.
struct EncodedGlyph
{
  unsigned code;
  int left, width, right;
  std::vector<unsigned char> bytes;
  bool placeholder;
};

class cFontBuilder
{
public:
  explicit cFontBuilder(const std::string &hersheyFolder);
  ~cFontBuilder();

  // Every character of the font in code order; throws std::runtime_error when a glyph
  // breaks the rules of the table.
  std::vector<EncodedGlyph> BuildVectorFont();
  // The compatibility font block, from the finished vector font.
  std::vector<unsigned char> BuildCompatibilityFont(const std::vector<EncodedGlyph> &vectorFont);

  static std::vector<unsigned> CharacterSet();

  // The finished glyph of a character, built on first use.
  const Glyph &Resolve(unsigned code);
  // Glyphs side by side with their own spacing, as one glyph.
  Glyph Sequence(const std::vector<unsigned> &codes);
  // A base letter with combining marks placed on it; false when a mark is unknown.
  bool WithMarks(unsigned base, const std::vector<unsigned> &marks, Glyph &glyph);
  Glyph HersheyGreek(char ascii);

private:
  bool Build(unsigned code, Glyph &glyph);
  bool FromDecomposition(unsigned code, Glyph &glyph);
  Glyph Placeholder(unsigned code);
  Glyph Hershey(const cHersheyFont &font, char ascii, double left = 4, double right = 4);
  EncodedGlyph Encode(unsigned code, const Glyph &glyph);

  std::unique_ptr<cHersheyFont> simplex, greek;
  std::map<unsigned, Glyph> done;
  std::set<unsigned> busy;
};

void Normalise(Glyph &glyph);

} // namespace FontGen
