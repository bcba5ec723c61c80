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
    // Asomtavruli, on the capital height; a few letters of the reference reach above it
    // or below the baseline, and are drawn within the two lines here.
    // A round body open at its upper right, hanging from a top bar.
    {0x10A0, {4, 4, Bar(0, 36, 24, 36) + "M12,36 L4,30 A0,22 L0,12 A12,0 A24,12 L24,20"}},
    // A stem with a foot, a bowl hanging from the left of its middle.
    {0x10A1, {4, 3, "M19,36 L19,0 L26,0 M9,36 L5,32 L3,28 L2,24 L3,20 L6,17 L10,15 L14,15 L19,17"}},
    // An arch hooked down on its left; the right leg steps out into a foot with a tick.
    {0x10A2, {5, 4, "M5,24 L2,28 " + Arch(2, 16, 28, 6, 36, 7) + "L23,6 L23,0"}},
    // A round body under a top bar, the two joined in the middle.
    {0x10A3, {4, 4, Bowl(0, 24, 0, 30) + Bar(0, 36, 24, 36) + Bar(12, 36, 12, 30)}},
    // An arch hooked down on its left over a long right leg.
    {0x10A4, {5, 5, "M6,18 L2,24 " + Arch(2, 18, 24, 0, 36, 8)}},
    // A small hooked arch on a stem with a flag to the right.
    {0x10A5, {5, 4, "M4,22 L1,27 " + Arch(1, 14, 27, 0, 36, 6) + Bar(14, 28, 24, 28) + Line(24, 12)}},
    // A b whose stem starts with a flag to the left.
    {0x10A6, {5, 5, "M0,36 L8,36 L8,8 A16,0 A24,8 L24,20 A16,28 L8,28"}},
    // A big bowl closed by a stem on its right, the stem with a flag.
    {0x10A7, {5, 4, "M17,36 L12,36 A0,24 L0,12 A12,0 L17,0 " + Bar(17, 36, 17, 0) + Bar(17, 28, 25, 28) + Line(25, 12)}},
    // A 7: a small tick, a short bar and the stem.
    {0x10A8, {5, 5, "M0,38 L0,34 L12,34 L12,0"}},
    // A stem with a loop at its middle that runs on down into a second stem.
    {0x10A9, {6, 5, "M0,36 L0,14 A8,6 A16,14 L16,22 A8,30 L0,28 " + Bar(16, 14, 16, 0)}},
    // U+10A6 with a leg down from the left of its flag.
    {0x10AA, {5, 5, "M0,24 L0,36 L8,36 L8,8 A16,0 A24,8 L24,20 A16,28 L8,28"}},
    // U+10BB with a bar to the left of its top.
    {0x10AB, {5, 5, "M5,36 L16,36 L16,8 A8,0 A0,8 L0,18 A8,26 L24,26 L24,0"}},
    // An h whose stem bends over into a bar to the right at the top.
    {0x10AC, {6, 5, "M0,0 L0,31 A5,36 L16,36 " + Arch(0, 16, 22, 0, 27, 8)}},
    // A Q: a round body above a tail that hooks to the right under its middle.
    {0x10AD, {4, 4, Bowl(0, 22, 8, 36) + "M11,8 L11,4 A15,0 A19,4 L19,6"}},
    // A u with a flag to the left at the top of its left arm.
    {0x10AE, {5, 5, "M0,36 L9,36 " + Cup(9, 23, 36, 36, 7)}},
    // A stem with a bowl hanging from a short bar at the top of its left.
    {0x10AF, {5, 5, "M0,36 L9,36 L5,32 L2,27 L2,23 L4,19 L8,16 L12,15 L18,18 " + Bar(18, 36, 18, 0)}},
    // A stem that ends in a hook turned up on the left, with a flag to the right.
    {0x10B0, {5, 4, "M16,36 L16,8 A8,0 A0,8 L0,14 L4,21 " + Bar(16, 28, 24, 28) + Line(24, 3)}},
    // A u whose left arm is tall and whose right arm turns in at its end.
    {0x10B1, {6, 5, Cup(0, 17, 36, 18, 8) + Line(15, 23)}},
    // A P on a foot.
    {0x10B2, {6, 4, "M16,0 L0,0 L0,36 L10,36 A19,27 A10,18 L0,18"}},
    // A Q: a round body with a tail at its lower right that curls back under it.
    {0x10B3, {4, 4, Bowl(0, 22, 8, 36) + "M18,11 L21,8 A17,0 L14,0"}},
    {0x10B4, {4, 4, Bowl(0, 20, 8, 28) + Bar(10, 36, 10, 0)}},
    // A stem crossed by a bar turned up on the left and down on the right.
    {0x10B5, {5, 5, "M0,31 L0,25 L22,25 L22,16 " + Bar(12, 36, 12, 0)}},
    // An arch.
    {0x10B6, {6, 6, Arch(0, 20, 0, 0, 36, 10)}},
    // A cup on the left that rises into a full stem on the right.
    {0x10B7, {5, 5, "M0,36 L0,24 A8,16 L12,16 L20,19 " + Bar(20, 36, 20, 0)}},
    // U+10B7 whose stem ends in a hook turned up on the left.
    {0x10B8, {5, 5, "M0,36 L0,24 A8,16 L12,16 L20,19 M20,36 L20,8 A12,0 L8,0 A0,8 L0,11"}},
    {0x10B9, {6, 6, Bar(0, 36, 0, 0) + "M0,20 L20,20 L20,0"}},
    // A C with its top turned down and a short stem at its lower right.
    {0x10BA, {5, 5, "M20,30 L20,31 A15,36 L8,36 A0,28 L0,8 A8,0 L12,0 A20,6 " + Bar(20, 19, 20, 0)}},
    // A stem that runs down into a bowl on its left, with a flag to the right.
    {0x10BB, {5, 5, "M16,36 L16,8 A8,0 A0,8 L0,18 A8,26 L24,26 L24,0"}},
    // A P with a second arm below its bowl, turned down.
    {0x10BC, {6, 5, "M0,0 L0,36 L10,36 A18,28 A10,20 L0,20 M0,13 L14,13 L14,6"}},
    // An S with its ends turned in.
    {0x10BD, {5, 5, "M18,28 L18,29 A11,36 A4,29 A11,21 A20,10 A10,0 A0,10 L0,14"}},
    // An L with an arm coming down from the upper right to its middle.
    {0x10BE, {6, 5, "M0,36 L0,0 L16,0 M20,36 L20,25 A12,17 L0,17"}},
    // A top bar over a cross, one leg shorter than the other.
    {0x10BF, {4, 4, "M0,36 L24,36 M5,36 L18,3 M22,36 L2,0"}},
    // A u hanging from a flag with a leg; its right arm is short.
    {0x10C0, {5, 5, "M0,23 L0,36 L9,36 " + Cup(9, 23, 36, 28, 7)}},
    // A stem with a shoulder that ends in a small foot.
    {0x10C1, {6, 4, "M0,36 L0,0 M0,27 L6,27 A12,21 L12,15 L17,15"}},
    // A small loop at the top and a large open bowl below it, joined by a spine.
    {0x10C2, {5, 5, "M14,31 L14,32 A10,36 A6,32 A11,26 A21,12 A10,0 A0,10 L0,14 A5,21"}},
    // A stem with a cup on its left that starts from a flag.
    {0x10C3, {5, 5, "M0,28 L7,28 L7,23 A13,17 L18,17 " + Bar(18, 36, 18, 0)}},
    // A u on a stem.
    {0x10C4, {5, 5, Cup(0, 16, 36, 36, 8, 16) + Bar(8, 16, 8, 0)}},
    // A stem with a bowl to the right at its top and one to the left at its foot, each
    // closed by a bar that runs on past the stem.
    {0x10C5, {5, 4, "M3,24 L15,24 A21,30 A15,36 A10,31 L10,5 A5,0 A0,5 L0,9 A5,14 L20,14"}},
    // A reversed S with its ends turned in.
    {0x10C7, {5, 5, "M2,28 L2,29 A9,36 A16,29 A9,21 A0,10 A10,0 A20,10 L20,14"}},
    // A Z with a tick down from its top.
    {0x10CD, {5, 5, "M0,31 L0,36 L20,36 L0,0 L21,0"}},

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
