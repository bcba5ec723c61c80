// Georgian: the round capitals (Asomtavruli) on the capital height, and the letters of
// everyday writing (Mkhedruli) on the x-height with their ascenders and descenders,
// after the letterforms of a common sans-serif reference. A few letters are turned or
// mirrored forms of others.
#include "letterparts.h"

namespace FontGen {

namespace {

using namespace LetterParts;

// The open "3" of U+10D5 that several letters build on: x 0 to 16, on the x-height.
const std::string georgianVin = "M0,18 L0,19 A5,24 L9,24 A14,19 L14,17 A9,12 L6,12 "
                                "M9,12 L10,12 A16,6 A10,0 L6,0 A0,6 ";
// Its variant whose lower bowl runs down into a descender (U+10DF).
const std::string georgianZhar = "M0,18 L0,19 A5,24 L9,24 A14,19 L14,17 A9,12 L6,12 "
                                 "M9,12 L10,12 A16,6 L16,-6 A10,-12 L6,-12 A0,-6 ";
// The two humps of U+10DD, the right leg curling in at the foot.
const std::string georgianOn = Arch(0, 10, 0, 0, 24, 5) + Arch(10, 20, 14, 4, 24, 5) + Arc(16, 0) + Line(14, 0);
// The single hump of U+10D8 with the same curl.
std::string GeorgianHump(int x0 = 0, int yr = 4) { return Arch(x0, x0 + 16, 0, yr, 24, 8) + Arc(x0 + 12, yr - 4) + Line(x0 + 10, yr - 4); }
// The round body on the x-height.
const std::string georgianRound = Bowl(0, 16, 0, 24);

const std::map<unsigned, Letter> &GeorgianLetters()
{
  static const std::map<unsigned, Letter> letters = {
    // Asomtavruli.
    {0x10A0, {5, 6, Bowl(0, 16, 16, 36) + Bar(16, 26, 16, 0)}},
    {0x10A1, {6, 5, Bar(0, 36, 0, 0) + Bowl(0, 18, 14, 36) + Bar(0, 0, 10, 0)}},
    {0x10A2, {5, 6, "M0,24 L0,36 L18,36 L18,0 L8,0"}},
    {0x10A3, {5, 4, Bowl(0, 18, 0, 18) + Bar(18, 9, 18, 36) + Line(8, 36)}},
    {0x10A4, {6, 3, "M0,36 L0,0 L20,0 L20,36 M20,18 L26,18"}},
    {0x10A5, {5, 5, Bowl(0, 18, 18, 36) + Bar(9, 18, 9, 0) + Bar(3, 0, 15, 0)}},
    {0x10A6, {5, 5, Bar(0, 36, 18, 36) + Bar(9, 36, 9, 18) + Bowl(0, 18, 0, 18)}},
    {0x10A7, {4, 4, Bowl(0, 24, 6, 30) + Bar(12, 36, 12, 0) + Bar(0, 18, 24, 18)}},
    {0x10A8, {4, 6, HookLeft(10, 30, 4) + Bar(10, 30, 10, 0) + Bar(4, 0, 16, 0)}},
    {0x10A9, {5, 4, Bowl(0, 18, 18, 36) + Bar(18, 27, 18, 0) + Line(8, 0)}},
    {0x10AA, {5, 5, Arch(0, 20, 0, 0, 36, 10) + Bar(0, 14, 20, 14)}},
    {0x10AB, {6, 5, Bar(0, 36, 0, 0) + Bowl(0, 18, 0, 18)}},
    {0x10AC, {4, 6, "M0,36 L18,36 L18,0 M18,18 L6,18"}},
    {0x10AD, {5, 5, "M0,10 L0,26 A20,26 L20,10 A0,10 " + Bar(10, 36, 10, 26)}},
    {0x10AE, {5, 5, Cup(0, 20, 36, 36, 10) + Bar(0, 24, 20, 24)}},
    {0x10AF, {5, 5, Bar(0, 36, 20, 36) + Bar(10, 36, 10, 20) + Cup(0, 20, 20, 20, 10)}},
    {0x10B0, {6, 5, "M0,0 L0,36 L10,36 A20,26 L20,24 A10,14 L0,14"}},
    {0x10B1, {6, 4, "M20,36 L0,36 L0,0 L20,0 L20,18 L8,18"}},
    {0x10B2, {5, 5, Bowl(0, 18, 0, 18) + Bar(9, 18, 9, 36) + Bar(3, 36, 15, 36)}},
    {0x10B3, {4, 4, "M0,36 L10,18 L20,36 M10,18 L10,0 " + Bar(4, 0, 16, 0)}},
    {0x10B4, {4, 4, Bowl(0, 20, 8, 28) + Bar(10, 36, 10, 0)}},
    {0x10B5, {6, 5, Bowl(0, 16, 0, 16) + Bar(0, 8, 0, 36) + Line(12, 36)}},
    {0x10B6, {6, 5, "M0,0 L0,36 L20,36 L20,18 L0,18"}},
    {0x10B7, {5, 5, "M6,36 L20,36 L20,10 A0,10 L0,14"}},
    {0x10B8, {5, 5, Cup(0, 20, 36, 36, 10) + Bar(10, 36, 10, 18)}},
    {0x10B9, {6, 6, Bar(0, 36, 0, 0) + "M0,20 L20,20 L20,0"}},
    {0x10BA, {5, 5, "M0,36 L20,36 L20,18 L0,18 L0,0 L20,0"}},
    {0x10BB, {5, 5, Bowl(0, 16, 20, 36) + Bar(8, 20, 8, 0) + Bar(0, 8, 16, 8)}},
    {0x10BC, {6, 6, "M0,36 L0,0 L20,0 L20,36 M10,0 L10,24"}},
    {0x10BD, {6, 6, "M0,0 L0,36 L20,36 L20,0 M10,36 L10,12"}},
    {0x10BE, {5, 5, Bowl(0, 20, 2, 34) + Bar(0, 18, 20, 18)}},
    {0x10BF, {4, 4, Bar(10, 36, 10, 0) + Bar(0, 36, 20, 36) + Bar(0, 18, 20, 18)}},
    {0x10C0, {5, 5, Cup(0, 20, 36, 24, 10) + Bar(0, 24, 20, 24)}},
    {0x10C1, {4, 4, Bowl(0, 14, 0, 14) + Bowl(14, 28, 0, 14) + Bar(14, 7, 14, 36)}},
    {0x10C2, {5, 6, Bowl(0, 18, 0, 18) + Bar(18, 9, 18, 36)}},
    {0x10C3, {5, 5, "M0,36 L18,36 L9,18 " + Bowl(0, 18, 0, 18)}},
    {0x10C4, {4, 4, "M0,36 L10,18 L20,36 M0,0 L10,18 L20,0 " + Bar(0, 18, 20, 18)}},
    {0x10C5, {5, 4, Bowl(0, 16, 20, 36) + Bar(8, 20, 8, 0) + Line(18, 0)}},
    {0x10C7, {6, 4, Bar(10, 36, 10, 6) + HookUnderLeft(10, 6, 4)}},
    {0x10CD, {5, 5, Bowl(0, 20, 0, 20) + Bar(0, 10, 0, 36) + Bar(20, 10, 20, 36)}},

    // Mkhedruli.
    // A small hump that runs on into an open bowl.
    {0x10D0, {5, 5, "M0,12 L0,19 A5,24 A10,19 L10,6 A16,0 A22,6 L22,16"}},
    // A round bowl with an ascender rising from its top, bowed to the right and leaning
    // back to the left.
    {0x10D1, {5, 5, georgianRound + "M7,22 D8,24 A5,36"}},
    // A small loop on top of a round bowl that hangs below the baseline.
    {0x10D2, {5, 5, "M4,17 L4,18 A10,24 A16,18 A10,12 A0,2 A10,-8 A20,2 A10,12"}},
    // A small loop and a hump, the hump's right side sweeping down to the left.
    {0x10D3, {5, 5, "M8,14 A4,10 A0,14 L0,16 A4,20 A8,16 L8,17 A15,24 A22,17 L22,4 A12,-6 L3,-11"}},
    // A reversed C that reaches below the baseline, both ends turned in.
    {0x10D4, {5, 5, "M0,19 L0,20 A4,24 L12,24 A18,18 L18,-4 A12,-10 L6,-10 A0,-4 L0,-2"}},
    {0x10D5, {5, 5, georgianVin}},
    // An 8 with the ascender's height.
    {0x10D6, {5, 5, "M10,36 D9,36 A9,20 A9,36 M11,20 D10,20 A10,0 A10,20"}},
    {0x10D7, {6, 5, georgianOn + HookUnderRight(0, 0, 3)}},
    {0x10D8, {5, 5, GeorgianHump()}},
    // An ezh with a rounded top.
    {0x10D9, {5, 5, "M0,20 L0,21 A3,24 L14,24 L5,10 L8,10 A16,2 L16,-4 A8,-12 L6,-12 A0,-6"}},
    // Three humps; the first one's left side runs down and out to the lower right.
    {0x10DA, {5, 5, Arch(0, 8, 2, 16, 22, 4) + Arch(8, 16, 16, 16, 22, 4) + Arch(16, 24, 16, 8, 22, 4) +
                    "M0,3 L0,2 A6,-4 L20,-12"}},
    // A round bowl with an ascender on the right turned to the left at the top.
    {0x10DB, {5, 5, georgianRound + Bar(16, 12, 16, 30) + Arc(10, 36) + Line(8, 36)}},
    // The same with the ascender on the left, turned to the right.
    {0x10DC, {5, 5, georgianRound + Bar(0, 12, 0, 30) + Arc(6, 36) + Line(8, 36)}},
    {0x10DD, {5, 5, georgianOn}},
    // A small upper bowl with a flick above it, on an open lower bowl.
    {0x10DE, {5, 5, "M4,34 L9,26 M8,26 D9,26 A15,20 A9,14 L8,14 M0,12 L0,6 A6,0 L14,0 A20,6 L20,8 A14,14 L8,14"}},
    // A descending stem with a small curl on its left.
    {0x10DF, {5, 5, "M18,27 L18,-6 A12,-12 L6,-12 A0,-6 L0,-2 M18,24 L12,24 A6,18 A12,12 L14,12"}},
    // Two humps and a flourish rising from their middle.
    {0x10E0, {5, 5, Arch(0, 14, 0, 13, 21, 7) + Arch(14, 24, 13, 4, 19, 5) + "M12,20 L12,31 A16,35 L19,35"}},
    // A cup whose left arm rises to the ascender; the right arm turns in.
    {0x10E1, {5, 5, Cup(0, 16, 36, 18, 8) + HookLeft(16, 18, 2)}},
    // A tall round body with a stroke hanging into it.
    {0x10E2, {5, 5, Bowl(0, 20, -12, 24) + Bar(10, 36, 10, 10)}},
    // A cup that hangs below the baseline, with a hook on its left arm.
    {0x10E3, {5, 5, HookRight(0, 22, 2) + Cup(0, 18, 22, 24, 9, -12)}},
    // A small round lobe and a descending 3.
    {0x10E4, {5, 5, Bowl(0, 10, 13, 23) + "M10,18 L10,19 A15,24 A20,19 A15,14 L13,14 "
                    "M14,14 D15,14 A22,4 L22,-4 A14,-12 L10,-12 A4,-6"}},
    // A stem from the ascender to the descender with a small curl on its left.
    {0x10E5, {5, 5, "M18,36 L18,-6 A12,-12 L6,-12 A0,-6 L0,-2 M18,24 L12,24 A6,18 A12,12 L14,12"}},
    // Two humps, the right one's right side sweeping down to the left.
    {0x10E6, {5, 5, Arch(0, 8, 10, 16, 20, 4) + "M8,16 L8,17 A15,24 A22,17 L22,4 A12,-6 L3,-11"}},
    {0x10E7, {7, 5, HookLeft(0, 21) + Cup(0, 16, 21, 10, 8) + Bar(16, 24, 16, -6) + Arc(10, -12) + Line(8, -12)}},
    // U+10DB with its top hooked over and down.
    {0x10E8, {5, 5, georgianRound + Bar(16, 12, 16, 30) + Arc(10, 36) + Arc(4, 30) + Line(4, 28)}},
    {0x10E9, {6, 5, Bar(0, 36, 0, 0) + GeorgianHump()}},
    // A bowl hanging below the baseline with a small curl at its upper right.
    {0x10EA, {5, 5, "M0,20 L0,-4 A8,-12 L12,-12 A20,-4 L20,8 A14,14 L12,14 A8,18 A12,22 L14,22"}},
    // A round bowl with a straight ascender.
    {0x10EB, {5, 5, georgianRound + Bar(16, 12, 16, 36)}},
    // U+10DC with a notch in its top.
    {0x10EC, {5, 5, georgianRound + "M0,12 L0,30 A6,36 L8,36 L11,33 L14,36 L16,36"}},
    // A stem crossed near the top that runs into a descending 3.
    {0x10ED, {5, 5, Bar(7, 36, 7, 24) + Bar(2, 30, 12, 30) + georgianZhar}},
    // An ascender with a round bowl.
    {0x10EE, {5, 5, Bar(0, 36, 0, 12) + georgianRound}},
    // A descending 3 with a rising stroke crossed by a slant.
    {0x10EF, {5, 5, georgianZhar + "M5,24 L12,32 " + Bar(0, 13, 20, 21)}},
    {0x10F0, {5, 5, georgianVin + Bar(0, 18, 0, 30) + HookLeft(0, 30)}},
    // A stem from the ascender down into a bowl, the bowl's right side rising in three
    // lobes with notches between them and a curl at the top.
    {0x10F1, {5, 5, "M0,36 L0,8 A8,0 A16,8 L16,10 A10,16 L7,16 M7,16 L11,16 A16,21 A11,26 L7,26 "
                    "M10,26 D11,26 A15,30 A11,34 A9,36"}},
    // A loop whose two legs cross at the foot.
    {0x10F2, {5, 5, "M2,0 L13,9 L16,14 L16,18 L14,22 L10,24 L6,22 L4,18 L4,14 L7,9 L18,0"}},
    // An ezh with a flat top.
    {0x10F3, {5, 5, "M0,20 L0,24 L16,24 L6,10 L8,10 A16,2 L16,-4 A8,-12 L6,-12 A0,-6"}},
    // A small curl on top of a descending 3.
    {0x10F4, {5, 5, "M12,36 L7,36 A3,32 A7,28 L8,28 " + georgianZhar}},
    // A round bowl with a crossed middle ascender.
    {0x10F5, {5, 5, Bowl(0, 18, 0, 22) + Bar(9, 22, 9, 36) + Bar(4, 30, 14, 30)}},
    // Two bowls side by side: the left one open at its foot, its right side running on
    // as a stem into the descender; the right one closed on that stem.
    {0x10F6, {5, 5, "M8,0 L7,0 A0,7 L0,15 A7,22 A14,15 L14,-6 A8,-12 L6,-12 "
                    "M14,14 L14,15 A21,22 A28,15 L28,7 A21,0 A14,7"}},
    // A curl at the upper right that swings down into a bowl.
    {0x10F7, {5, 5, "M16,20 L15,23 L12,24 L9,23 L8,20 L10,16 L14,12 L16,8 L16,4 L13,1 L8,0 L4,1 L1,4 L1,8 L4,11 L8,12"}},
    // A stem from the x-height into a cup below the baseline, with a bowl hanging from
    // the x-height on its right.
    {0x10F8, {5, 5, "M0,24 L0,-4 A8,-12 A16,-4 L16,1 M8,24 L9,24 A16,17 L16,15 A9,8 L0,8"}},
    {0x10F9, {5, 5, "@t10D2"}},
    // A bowl open to the lower right whose left side runs out to the lower right below
    // the baseline, crossed there by a short stroke: a bowl on an inverted v.
    {0x10FA, {5, 5, "M14,11 L14,15 A7,22 A0,15 L0,14 A8,2 L14,-3 M3,-3 L8,2"}},
    // Two dots on the left and one between them on the right.
    {0x10FB, {5, 5, Dot(0, 4) + Dot(0, 18) + Dot(8, 11)}},
    // A tall S.
    {0x10FD, {5, 5, "M16,26 L16,27 A9,34 A2,27 A9,19 A18,9 A9,0 A0,9 L0,12"}},
    // A round bowl whose sides cross at its top and run out into two level horns.
    {0x10FE, {4, 4, "M22,27 L17,27 L5,18 A17,18 L5,27 L0,27"}},
    // A wide round o.
    {0x10FF, {5, 5, "M0,10 L0,14 A20,14 L20,10 A0,10"}},
  };
  return letters;
}

} // namespace

bool BuildGeorgian(unsigned code, Glyph &glyph)
{
  return BuildFromLetters(GeorgianLetters(), code, glyph);
}

} // namespace FontGen
