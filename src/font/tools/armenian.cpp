// Armenian capitals and small letters, drawn on the font grid from a few shared pieces
// (the cup of U+057D, the arch of U+0578, stems and the small hooks over their tops) and
// from strokes of their own, after the letterforms of a common sans-serif reference.
#include "letterparts.h"

namespace FontGen {

namespace {

using namespace LetterParts;

const std::map<unsigned, Letter> &ArmenianLetters()
{
  static const std::map<unsigned, Letter> letters = {
    // Capitals.
    {0x0531, {6, 3, Move(0, 36) + Line(0, 8) + Arc(8, 0) + Line(25, 0) + Bar(20, 36, 20, 0)}},
    // An arch over the top closed by a bar at the middle.
    {0x0532, {6, 5, "M0,0 L0,28 A8,36 L12,36 A20,28 L20,18 L0,18"}},
    // A bowl at the top whose left side turns into a bar through the full stem.
    {0x0533, {5, 3, "M20,0 L20,28 A12,36 L8,36 A0,28 L0,23 A5,18 L26,18"}},
    // A short left leg, the arch and a full right stem: with a bar at the middle, or
    // (U+0542) a foot.
    {0x0534, {5, 3, Arch(0, 20, 24, 0, 36, 8) + Bar(20, 16, 27, 16)}},
    {0x0535, {6, 4, HookRight(0, 33, 3) + Cup(0, 20, 33, 20, 8) + Line(0, 20)}},
    // A 2 that stands on a base with a small upright at its left end.
    {0x0536, {5, 3, "M0,27 L0,28 A8,36 L12,36 A20,28 L20,26 A17,20 L3,5 M0,8 L0,0 L23,0"}},
    {0x0537, {6, 4, "M7,36 L0,36 L0,0 L18,0 M0,18 L15,18"}},
    // An arch whose right side stops at the middle, on a base.
    {0x0538, {6, 4, "M20,16 L20,28 A12,36 L8,36 A0,28 L0,0 L21,0"}},
    // A stem under an arch whose right side closes into the loop of a schwa.
    {0x0539, {6, 4, "M0,0 L0,26 A10,36 L14,36 A24,26 L24,9 A15,0 A7,9 L7,16 L29,16"}},
    // A round bowl and a full stem, crossed near the top.
    {0x053A, {5, 3, Bowl(0, 20, 0, 22) + Bar(20, 0, 20, 36) + Bar(14, 30, 26, 30)}},
    {0x053B, {6, 6, Bar(0, 36, 0, 0) + Arch(0, 18, 12, 0, 24, 7)}},
    {0x053C, {6, 4, "M0,36 L0,0 L18,0"}},
    // A full stem, then a cup of its own on the x-height.
    {0x053D, {6, 6, Bar(0, 36, 0, 0) + Cup(7, 23, 24, 24, 8)}},
    // A bowl with a stroke rising from its top to the upper left.
    {0x053E, {5, 5, Bowl(0, 20, 0, 24) + "M1,36 L9,36 L17,20"}},
    // The left arm stops at the middle; the right one is a full stem.
    {0x053F, {6, 6, Cup(0, 20, 36, 36, 8, 14) + Bar(20, 22, 20, 0)}},
    // A zigzag like "<".
    {0x0540, {5, 4, "M16,36 L2,20 A2,16 L22,0"}},
    // A 2 whose foot loops back before it leaves to the lower right.
    {0x0541, {5, 3, "M0,27 L0,28 A8,36 L12,36 A20,28 L20,26 A17,20 L6,13 A5,3 A14,8 L23,0"}},
    {0x0542, {5, 3, Arch(0, 20, 24, 4, 36, 8) + Arc(24, 0) + Line(27, 0)}},
    // A triangle whose sides cross above its apex.
    {0x0543, {4, 4, "M12,36 L24,0 L0,0 L16,36"}},
    {0x0544, {6, 4, Cup(0, 20, 30, 31, 8) + HookLeft(20, 31, 3)}},
    // A 3 with a flat top.
    {0x0545, {5, 5, "M0,36 L11,36 A19,28 A11,20 L5,20 M9,20 D10,20 A20,10 A10,0 L8,0 A0,8"}},
    {0x0546, {6, 6, HookLeft(0, 31, 3) + Cup(0, 20, 31, 20, 8)}},
    // A tick over a reversed C.
    {0x0547, {5, 5, "M1,36 L10,29 M3,26 L9,26 A20,13 A9,0 L0,0"}},
    {0x0548, {6, 6, Arch(0, 20, 0, 0, 36, 8)}},
    // A reversed C that runs out to the lower left.
    {0x0549, {5, 5, "M0,27 L0,28 A8,36 L12,36 A20,28 L20,20 A7,4 L1,0"}},
    // A short left leg, the arch, a middle stroke hanging from it and a full right stem.
    {0x054A, {5, 5, Arch(0, 24, 24, 0, 36, 8) + Bar(12, 36, 12, 14)}},
    // A 2 whose right side comes down to the base bar, with a loop hanging off it to
    // the left at the middle.
    {0x054B, {5, 3, "M0,27 L0,28 A8,36 L12,36 A20,28 L20,10 A10,0 "
                    "M20,19 L8,19 A4,15 A8,11 L10,11 A17,3 M0,5 L0,0 L24,0"}},
    // The arch with a bar to the right low on its right leg.
    {0x054C, {6, 3, Arch(0, 20, 0, 0, 36, 8) + Bar(20, 8, 27, 8)}},
    {0x054D, {6, 6, Cup(0, 20, 36, 36, 8)}},
    // U+053F with a foot.
    {0x054E, {6, 3, Cup(0, 20, 36, 36, 8, 14) + Bar(20, 22, 20, 0) + Line(27, 0)}},
    // An S with its ends turned in.
    {0x054F, {5, 5, "M20,32 L20,33 A17,36 L8,36 A0,28 A8,20 L12,20 A20,10 A12,0 L3,0 A0,3 L0,4"}},
    {0x0550, {6, 6, Arch(0, 20, 0, 14, 36, 8)}},
    // Two bowls stacked, the upper one open on its left.
    {0x0551, {5, 5, "M2,27 L2,28 A10,36 A18,28 A10,20 A0,10 A10,0 A20,10 A10,20"}},
    // A stem with an arm to the right near its top.
    {0x0552, {6, 4, Bar(0, 0, 0, 36) + Bar(0, 28, 16, 28)}},
    {0x0553, {4, 4, Bowl(0, 24, 6, 30) + Bar(12, 36, 12, 0)}},
    {0x0554, {3, 4, "M4,0 L4,36 L16,36 A24,28 L24,24 A16,16 L4,16 " + Bar(0, 7, 10, 7)}},
    {0x0555, {5, 5, "M0,11 L0,25 A22,25 L22,11 A0,11"}},
    {0x0556, {3, 3, "M12,0 L12,31 A17,36 L20,36 M12,28 L6,28 A0,22 L0,12 A6,6 L12,6 "
                    "M12,28 L18,28 A24,22 L24,12 A18,6 L12,6"}},

    // Small letters.
    {0x0561, {5, 3, Cup(0, 10, 24, 24, 5) + "M10,9 L10,5 A15,0 L24,0 " + Bar(20, 24, 20, 0)}},
    // An arch closed by a bar, on a stem that descends.
    {0x0562, {6, 5, "M0,-12 L0,18 A6,24 L10,24 A16,18 L16,10 L0,10"}},
    // A round bowl with a descending stem that has a short bar to its right.
    {0x0563, {5, 4, Bowl(0, 16, 0, 24) + Bar(16, 12, 16, -12) + Bar(16, -3, 22, -3)}},
    // A short left leg, the arch, and a descending right stem with a short bar.
    {0x0564, {6, 4, Arch(0, 16, 12, -12) + Bar(16, -4, 22, -4)}},
    // An ascender with a closed bowl at its foot.
    {0x0565, {6, 6, "M0,36 L0,6 A6,0 L10,0 A16,6 L16,18 L0,18"}},
    // The bowl of U+0563 whose stem ends in a foot.
    {0x0566, {5, 3, Bowl(0, 16, 0, 24) + Bar(16, 12, 16, -12) + Line(22, -12)}},
    {0x0567, {6, 4, "M0,36 L0,0 L16,0 M0,18 L13,18"}},
    // An arch whose left leg descends to a foot on the descender line.
    {0x0568, {6, 4, "M16,10 L16,18 A10,24 L6,24 A0,18 L0,-12 L17,-12"}},
    {0x0569, {6, 4, "M0,-12 L0,18 A6,24 L12,24 A18,18 L18,7 A11,0 A5,7 L5,12 L22,12"}},
    {0x056A, {5, 3, Bowl(0, 16, 0, 24) + Bar(16, 0, 16, 36) + Bar(12, 30, 22, 30)}},
    {0x056B, {6, 6, Bar(0, 36, 0, -12) + Arch(0, 16, 12, 0)}},
    // A stem from the x-height to the descender line with a foot to the right.
    {0x056C, {6, 4, "M0,24 L0,-12 L10,-12"}},
    // A long stem, then a cup of its own.
    {0x056D, {6, 6, Bar(0, 36, 0, -12) + Cup(6, 20, 24, 24, 6)}},
    {0x056E, {5, 5, Bowl(0, 18, 0, 22) + "M10,22 L4,31 L4,34 L11,36"}},
    // A cup whose right arm is a stem from the ascender to the descender.
    {0x056F, {6, 6, Cup(0, 16, 24, 36, 6, 4) + Bar(16, 10, 16, -12)}},
    {0x0570, {6, 6, HookLeft(0, 33) + Bar(0, 33, 0, 0) + Arch(0, 16, 12, 0)}},
    {0x0571, {5, 3, Cup(0, 16, 24, 24) + Bar(0, 24, 7, 33) + Foot(16, 0)}},
    {0x0572, {6, 3, Arch(0, 16, 0, -8) + Arc(20, -12) + Line(22, -12)}},
    // A bowl whose left side rises to a hook turned to the right.
    {0x0573, {5, 5, Bowl(0, 16, 0, 22) + "M16,36 L8,36 A0,28 L0,11"}},
    {0x0574, {6, 6, Cup(0, 16, 24, 31) + HookLeft(16, 31, 3)}},
    {0x0575, {4, 5, HookLeft(8, 21) + Bar(8, 21, 8, -6) + Arc(2, -12) + Line(0, -12)}},
    {0x0576, {6, 6, HookLeft(0, 33) + Cup(0, 16, 33, 24)}},
    {0x0577, {5, 4, "M0,18 L0,19 A5,24 L9,24 A14,19 L14,17 A11,12 L0,0 L10,0 A16,6 L16,8"}},
    {0x0578, {6, 6, Arch(0, 16, 0, 0)}},
    // A stroke from above the x-height that curls round to the left and runs out
    // along the descender line.
    {0x0579, {5, 5, "M13,30 L3,19 L7,15 L3,11 L1,5 L1,-3 L3,-8 L7,-11 L12,-12 L16,-12"}},
    {0x057A, {5, 6, Cup(0, 10, 24, 24, 5) + Cup(10, 20, 9, 24, 5) + Bar(20, 24, 20, -12)}},
    // A small 2 whose foot loops below the baseline.
    {0x057B, {5, 3, "M0,17 L0,18 A6,24 L10,24 A16,18 L16,15 A13,9 L3,-3 A4,-11 A11,-8 L19,-12"}},
    {0x057C, {6, 3, Arch(0, 16, 0, 0) + Foot(16)}},
    {0x057D, {6, 6, Cup(0, 16, 24, 24)}},
    // U+056F with a foot.
    {0x057E, {6, 3, Cup(0, 16, 24, 36, 6, 4) + Bar(16, 10, 16, -12) + Line(22, -12)}},
    // A u joined to an n.
    {0x057F, {6, 6, "M0,24 L0,5 A5,0 A10,5 L10,19 A15,24 A20,19 L20,0"}},
    {0x0580, {6, 6, Arch(0, 16, -12, 0)}},
    {0x0581, {6, 6, Bowl(0, 16, 0, 24) + Bar(16, 12, 16, -6) + Arc(10, -12) + Line(2, -12)}},
    {0x0582, {6, 4, "M0,24 L0,0 L12,0"}},
    // A u, a long stem and an n.
    {0x0583, {6, 6, "M0,24 L0,5 A5,0 A10,5 " + Bar(10, 36, 10, -12) + "M10,18 L10,19 A15,24 A20,19 L20,0"}},
    {0x0584, {6, 5, Bar(0, 24, 0, -12) + Arch(0, 16, 12, 10) + Arc(10, 4) + Line(0, 4) + Bar(-4, -5, 6, -5)}},
    {0x0585, {5, 5, "M0,8 L0,16 A16,16 L16,8 A0,8"}},
    // The ligature of U+0565 and U+0582: a tall stroke and a short one on one base.
    {0x0587, {6, 4, "M0,36 L0,6 A6,0 L24,0 " + Bar(12, 22, 12, 0)}},
    {0x0586, {5, 5, "M10,-12 L10,31 A15,36 L17,36 M10,24 L6,24 A0,18 L0,6 A6,0 L10,0 "
                    "M10,24 L14,24 A20,18 L20,6 A14,0 L10,0"}},

    // Signs and punctuation.
    {0x0559, {4, 4, "M4,36 L2,34 L1,31 L2,28 L4,26"}},
    {0x055A, {4, 4, "M1,36 L1,38 L3,38 L3,34 L0,30"}},
    {0x055B, {4, 4, "M0,28 L7,36"}},
    {0x055C, {4, 4, "M0,28 L0,30 A10,30 L10,28"}},
    {0x055D, {4, 4, "M0,36 L7,28"}},
    {0x055E, {4, 4, "M3,28 L2,28 A2,36 L6,36 A6,30"}},
    {0x055F, {4, 4, "M0,30 L3,34 L6,34 L10,30 L13,30 L16,34"}},
    {0x0589, {6, 6, Dot(0, 0) + Dot(0, 20)}},
    {0x058A, {4, 4, "M0,18 L3,15 L13,15 L16,18"}},
    {0x058F, {3, 3, Arch(2, 22, 0, 0, 36, 8) + Bar(0, 8, 24, 8) + Bar(0, 15, 24, 15)}},
  };
  return letters;
}

} // namespace

bool BuildArmenian(unsigned code, Glyph &glyph)
{
  return BuildFromLetters(ArmenianLetters(), code, glyph);
}

} // namespace FontGen
