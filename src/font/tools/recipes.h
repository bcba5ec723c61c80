// Glyphs made from other glyphs or drawn here beyond Basic Latin: Greek, Cyrillic,
// symbols, lookalikes, turned and mirrored letters, small capitals.
#pragma once

#include "fontgen.h"

namespace FontGen {

// False when there is no recipe for the character.
bool BuildFromRecipe(unsigned code, cFontBuilder &builder, Glyph &glyph);

// Families drawn by rule: arrows, enclosed digits, mathematical and technical signs.
bool BuildGenerated(unsigned code, cFontBuilder &builder, Glyph &glyph);

// The glyph scaled into a circle.
Glyph EncircledGlyph(const Glyph &inner);

bool IsDoubleStruck(unsigned code);
// A second stem beside the first, the mark of the double-struck letters.
Glyph DoubleStruck(const Glyph &glyph);

} // namespace FontGen
