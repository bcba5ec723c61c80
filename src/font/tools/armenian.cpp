// Armenian capitals and small letters, drawn on the font grid from a few shared pieces:
// the cup of U+057D, the arch of U+0578, stems and the small hooks over their tops.
#include "letterparts.h"

namespace FontGen {

namespace {

using namespace LetterParts;

// The doubled cup of U+0561, x from 0 to 2 w; the left arm rises to yl.
std::string ArmenianTwinCup(int w, int yl, int yr = 24)
{
  return Cup(0, w, yl, yr, w / 2) + Cup(w, 2 * w, w / 2 + 4, yr, w / 2);
}

// The double arch of U+0569 with legs down to yl (left) and 0.
std::string ArmenianTwinArch(int w, int yl, int top = 24)
{
  return Arch(0, w, yl, 0, top, w / 2) + Arch(w, 2 * w, top - w / 2 - 4, 0, top, w / 2);
}

// The open top of U+0577 and U+0579, ending at (14, 17) going down.
const char *const armenianShaTop = "M0,18 L0,19 A5,24 L9,24 A14,19 ";

const std::map<unsigned, Letter> &ArmenianLetters()
{
  static const std::map<unsigned, Letter> letters = {
    // Capitals.
    {0x0531, {6, 3, Move(0, 36) + Line(0, 8) + Arc(8, 0) + Line(25, 0) + Bar(20, 36, 20, 0)}},
    {0x0532, {6, 4, Bar(0, 36, 0, 0) + Cup(0, 20, 14, 20, 8) + HookLeft(20, 20, 3) + Bar(0, 36, 8, 36)}},
    {0x0533, {6, 6, HookLeft(0, 20, 3) + Cup(0, 20, 20, 36, 8)}},
    {0x0534, {6, 3, Arch(0, 20, 0, 0, 36, 8) + Foot(20, 0, 3)}},
    {0x0535, {6, 4, HookRight(0, 33, 3) + Cup(0, 20, 33, 20, 8) + Line(0, 20)}},
    {0x0536, {6, 2, HookLeft(0, 20, 3) + Cup(0, 20, 20, 36, 8) + Bar(14, 10, 26, 10)}},
    {0x0537, {3, 4, HookRight(4, 33, 3) + Cup(4, 24, 33, 20, 8) + Line(4, 20) + Bar(0, 27, 9, 27)}},
    {0x0538, {3, 3, Arch(4, 24, 0, 0, 36, 8) + Bar(0, 0, 8, 0) + Foot(24, 0, 3)}},
    {0x0539, {3, 5, Arch(4, 16, 0, 0, 36, 6) + Arch(16, 28, 26, 0, 36, 6) + Bar(0, 0, 8, 0)}},
    {0x053A, {3, 6, Bar(4, 36, 4, 0) + Arch(4, 22, 12, 0, 24, 7) + Bar(0, 6, 8, 6)}},
    {0x053B, {6, 6, Bar(0, 36, 0, 0) + Arch(0, 18, 12, 0, 24, 7)}},
    {0x053C, {6, 4, Cup(0, 18, 36, 10, 8)}},
    {0x053D, {6, 6, Cup(0, 12, 36, 22, 6) + Cup(12, 24, 10, 22, 6)}},
    {0x053E, {5, 6, Bowl(0, 20, 0, 22) + Bar(20, 11, 20, 33) + HookLeft(20, 33, 3)}},
    {0x053F, {6, 6, Cup(0, 20, 36, 18, 8) + Bar(20, 36, 20, 18) + Bar(20, 28, 14, 28)}},
    {0x0540, {6, 6, HookLeft(0, 33, 3) + Bar(0, 33, 0, 0) + Arch(0, 20, 12, 0, 24, 8)}},
    {0x0541, {5, 4, Move(14, 36) + Line(6, 36) + Arc(0, 30) + Line(0, 8) + Arc(8, 0) + Line(12, 0) + Arc(20, 8) + Line(20, 20) + HookLeft(20, 20, 3)}},
    {0x0542, {6, 2, Arch(0, 20, 0, 4, 36, 8) + Arc(24, 0) + Line(26, 0)}},
    {0x0543, {6, 4, HookLeft(0, 20, 3) + Cup(0, 20, 20, 36, 8) + Bar(14, 30, 26, 30)}},
    {0x0544, {6, 4, Cup(0, 20, 30, 31, 8) + HookLeft(20, 31, 3)}},
    {0x0545, {3, 5, HookLeft(6, 30, 3) + Cup(6, 22, 30, 12, 8)}},
    {0x0546, {6, 6, HookLeft(0, 31, 3) + Cup(0, 20, 31, 24, 8)}},
    {0x0547, {5, 4, "M0,28 L0,29 A7,36 L13,36 A20,29 L20,27 A16,21 L0,0 L14,0 A20,6 L20,8"}},
    {0x0548, {6, 6, Arch(0, 20, 0, 0, 36, 8)}},
    {0x0549, {5, 2, "M0,28 L0,29 A7,36 L13,36 A20,29 L20,0 L26,0"}},
    {0x054A, {6, 6, Arch(0, 24, 0, 0, 36, 8) + Bar(12, 36, 12, 0)}},
    {0x054B, {5, 2, "M0,28 L0,29 A7,36 L13,36 A20,29 L20,0 L26,0 " + Bar(12, 14, 26, 14)}},
    {0x054C, {3, 3, Arch(4, 24, 0, 0, 36, 8) + Foot(24, 0, 3) + Bar(0, 18, 12, 18)}},
    {0x054D, {6, 6, Cup(0, 20, 36, 36, 8)}},
    {0x054E, {3, 3, Cup(4, 24, 36, 36, 8) + Bar(0, 36, 8, 36) + Bar(20, 36, 28, 36)}},
    {0x054F, {6, 6, Cup(0, 12, 24, 24, 6) + Cup(12, 24, 10, 36, 6)}},
    {0x0550, {6, 6, Arch(0, 20, 0, 14, 36, 8)}},
    {0x0551, {6, 6, Cup(0, 20, 36, 36, 8) + Bar(0, 22, 12, 22)}},
    {0x0552, {4, 4, HookLeft(6, 33, 3) + Bar(6, 33, 6, 0) + Bar(2, 0, 12, 0)}},
    {0x0553, {5, 5, Cup(0, 24, 30, 30, 8) + Bar(12, 36, 12, 0)}},
    {0x0554, {3, 4, "M4,0 L4,36 L16,36 A24,28 L24,24 A16,16 L4,16 " + Bar(0, 7, 10, 7)}},
    {0x0555, {4, 5, "M3,10 L3,26 A23,26 L23,10 A3,10 " + Bar(5, 33, 0, 38)}},
    {0x0556, {3, 3, "M12,0 L12,31 A17,36 L20,36 M12,28 L6,28 A0,22 L0,12 A6,6 L12,6 "
                    "M12,28 L18,28 A24,22 L24,12 A18,6 L12,6"}},

    // Small letters.
    {0x0561, {5, 3, Cup(0, 10, 24, 24, 5) + "M10,9 L10,5 A15,0 L24,0 " + Bar(20, 24, 20, 0)}},
    {0x0562, {6, 4, Bar(0, 24, 0, -12) + Cup(0, 16, 10, 21) + HookLeft(16, 21)}},
    {0x0563, {8, 6, HookLeft(0, 21) + Cup(0, 16, 21, 10) + Bar(16, 24, 16, -12)}},
    {0x0564, {6, 6, Cup(0, 16, 24, 36)}},
    {0x0565, {6, 6, HookRight(0, 33) + Cup(0, 16, 33, 24) + Bar(16, 24, 16, -12)}},
    {0x0566, {8, 3, HookLeft(0, 21) + Cup(0, 16, 21, 10) + Bar(16, 24, 16, -12) + Bar(11, -5, 21, -5)}},
    {0x0567, {3, 6, HookRight(4, 33) + Cup(4, 20, 33, 24) + Bar(0, 28, 8, 28)}},
    {0x0568, {6, 3, Arch(0, 16, -12, 0) + Foot(16)}},
    {0x0569, {6, 6, ArmenianTwinArch(10, -12)}},
    {0x056A, {3, 6, Bar(4, 36, 4, -12) + Arch(4, 20, 12, 0) + Bar(0, -6, 8, -6)}},
    {0x056B, {6, 6, Bar(0, 36, 0, 0) + Arch(0, 16, 12, 0)}},
    {0x056C, {6, 4, Cup(0, 16, 36, 12)}},
    {0x056D, {6, 6, ArmenianTwinCup(10, 36)}},
    {0x056E, {5, 6, Bowl(0, 16, 0, 24) + Bar(16, 12, 16, 32) + HookLeft(16, 32)}},
    {0x056F, {6, 6, Bar(0, 24, 0, -12) + Cup(0, 16, 12, 36)}},
    {0x0570, {6, 6, HookLeft(0, 33) + Bar(0, 33, 0, 0) + Arch(0, 16, 12, 0)}},
    {0x0571, {5, 3, Cup(0, 16, 24, 24) + Bar(0, 24, 7, 33) + Foot(16, 0)}},
    {0x0572, {6, 3, Arch(0, 16, 0, -8) + Arc(20, -12) + Line(22, -12)}},
    {0x0573, {8, 6, HookLeft(0, 21) + Cup(0, 16, 21, 36)}},
    {0x0574, {6, 6, Cup(0, 16, 24, 31) + HookLeft(16, 31, 3)}},
    {0x0575, {4, 5, HookLeft(8, 21) + Bar(8, 21, 8, -6) + Arc(2, -12) + Line(0, -12)}},
    {0x0576, {8, 6, HookLeft(0, 21) + Cup(0, 16, 21, 24)}},
    {0x0577, {5, 4, std::string(armenianShaTop) + "L14,17 A11,12 L0,0 L10,0 A16,6 L16,8"}},
    {0x0578, {6, 6, Arch(0, 16, 0, 0)}},
    {0x0579, {5, 5, std::string(armenianShaTop) + "L14,-6 A8,-12 L4,-12"}},
    {0x057A, {8, 6, HookLeft(0, 21) + Cup(0, 10, 21, 24, 5) + Cup(10, 20, 9, 24, 5)}},
    {0x057B, {5, 3, std::string(armenianShaTop) + "L14,-6 A8,-12 L4,-12 " + Bar(6, 6, 20, 6)}},
    {0x057C, {6, 3, Arch(0, 16, 0, 0) + Foot(16) + Bar(0, 0, 0, -6)}},
    {0x057D, {6, 6, Cup(0, 16, 24, 24)}},
    {0x057E, {6, 6, Bar(0, 24, 0, -12) + Cup(0, 16, 12, 24)}},
    {0x057F, {6, 6, Bar(0, 24, 0, -12) + ArmenianTwinCup(10, 12)}},
    {0x0580, {6, 6, Arch(0, 16, -12, 0)}},
    {0x0581, {6, 6, Cup(0, 16, 24, 10) + Bar(16, 24, 16, -6) + Arc(10, -12) + Line(8, -12)}},
    {0x0582, {8, 5, HookLeft(0, 21) + Bar(0, 21, 0, 0)}},
    {0x0583, {6, 6, ArmenianTwinCup(10, 24) + Bar(10, 36, 10, -12)}},
    {0x0584, {6, 5, Bar(0, 24, 0, -12) + Arch(0, 16, 12, 10) + Arc(10, 4) + Line(0, 4) + Bar(-4, -5, 6, -5)}},
    {0x0585, {6, 5, Bowl(0, 16, 0, 24) + Bar(2, 21, -3, 26)}},
    // The ligature of U+0565 and U+0582 shares the middle stroke.
    {0x0587, {6, 5, HookRight(0, 33) + Cup(0, 10, 33, 24, 5) + Bar(10, 24, 10, -12) + Cup(10, 20, 9, 21, 5) + HookLeft(20, 21)}},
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
