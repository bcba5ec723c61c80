// Georgian: the round capitals (Asomtavruli) on the capital height, and the letters of
// everyday writing (Mkhedruli) on the x-height with their ascenders and descenders. A
// few letters are turned or mirrored forms of others.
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
// The doubled cup of U+10DA and its relatives.
const std::string georgianTwinCup = Cup(0, 10, 24, 24, 5) + Cup(10, 20, 9, 24, 5);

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
    {0x10D0, {5, 5, Cup(0, 16, 14, 24, 8) + HookRight(0, 14)}},
    {0x10D1, {5, 5, "M8,36 L6,36 A0,30 L0,8 A8,0 A16,8 L16,16 A8,24 A0,16"}},
    {0x10D2, {5, 5, georgianRound + Bar(16, 12, 16, 30) + HookLeft(16, 30, 4)}},
    {0x10D3, {5, 5, Cup(0, 16, 14, 30, 8) + HookRight(0, 14) + HookLeft(16, 30, 5)}},
    {0x10D4, {5, 5, "M0,24 L10,24 A16,18 L16,6 A10,0 L0,0 M6,12 L16,12"}},
    {0x10D5, {5, 5, georgianVin}},
    {0x10D6, {5, 5, georgianVin + Bar(0, 18, 0, 30) + HookRight(0, 30)}},
    {0x10D7, {6, 5, georgianOn + HookUnderRight(0, 0, 3)}},
    {0x10D8, {5, 5, GeorgianHump()}},
    {0x10D9, {5, 5, "@m10D5"}},
    {0x10DA, {5, 5, HookRight(0, 30, 3) + Cup(0, 10, 30, 24, 5) + Cup(10, 20, 9, 24, 5)}},
    {0x10DB, {5, 5, Arch(0, 16, 0, -8, 24, 8) + Arc(12, -12) + Line(10, -12)}},
    {0x10DC, {5, 5, georgianRound + Bar(16, 12, 16, 30) + Arc(10, 36) + Line(8, 36)}},
    {0x10DD, {5, 5, georgianOn}},
    {0x10DE, {3, 5, georgianVin + Bar(-3, 12, 8, 12)}},
    {0x10DF, {5, 5, georgianZhar}},
    {0x10E0, {5, 5, Arch(0, 16, 6, 0, 24, 8) + HookUnderRight(0, 6)}},
    {0x10E1, {5, 5, Cup(0, 16, 18, 24, 8) + HookLeft(16, 24, 3)}},
    {0x10E2, {5, 5, georgianRound + Bar(8, 24, 8, 33) + HookRight(8, 33)}},
    {0x10E3, {5, 5, Cup(0, 16, 24, 24, 8) + Bar(8, 0, 8, -8) + Arc(4, -12) + Line(2, -12)}},
    {0x10E4, {5, 5, georgianRound + Bar(8, 36, 8, -12)}},
    {0x10E5, {5, 5, georgianVin + Bar(0, 36, 0, 18)}},
    {0x10E6, {5, 5, Cup(0, 16, 30, 24, 8) + HookRight(0, 30, 5)}},
    {0x10E7, {7, 5, HookLeft(0, 21) + Cup(0, 16, 21, 10, 8) + Bar(16, 24, 16, -6) + Arc(10, -12) + Line(8, -12)}},
    {0x10E8, {5, 5, georgianOn + Bar(0, 0, 0, 30) + HookRight(0, 30)}},
    {0x10E9, {6, 5, Bar(0, 36, 0, 0) + GeorgianHump()}},
    {0x10EA, {5, 5, "M12,24 L6,24 A0,18 L0,6 A6,0 L10,0 A16,6 L16,36"}},
    {0x10EB, {5, 3, georgianRound + Bar(16, 12, 16, 36) + Bar(12, 30, 20, 30)}},
    {0x10EC, {5, 5, Cup(0, 10, 24, 24, 5) + Cup(10, 20, 9, 30, 5) + HookLeft(20, 30)}},
    {0x10ED, {5, 5, georgianTwinCup + Bar(10, 6, 10, -12)}},
    {0x10EE, {7, 5, HookLeft(0, 33) + Bar(0, 33, 0, 0) + GeorgianHump()}},
    {0x10EF, {5, 3, georgianZhar + Bar(10, -4, 20, -4)}},
    {0x10F0, {5, 5, georgianVin + Bar(0, 18, 0, 30) + HookLeft(0, 30)}},
    {0x10F1, {5, 5, "M0,24 L10,24 A16,18 L16,6 A10,0 L0,0 M6,12 L16,12 " + Bar(8, 0, 8, -12)}},
    {0x10F2, {5, 5, GeorgianHump() + Bar(16, 4, 16, -12)}},
    {0x10F3, {5, 5, georgianVin + Bar(0, 6, 0, -12)}},
    {0x10F4, {4, 5, Bar(3, 36, 3, 0) + GeorgianHump(3) + Bar(0, 28, 8, 28)}},
    {0x10F5, {5, 5, georgianOn + Bar(10, 24, 10, 34)}},
    {0x10F6, {5, 5, georgianRound + Bar(8, 36, 8, -12) + Bar(2, -6, 14, -6)}},
    {0x10F7, {5, 5, "@t10D4"}},
    {0x10F8, {5, 5, "@t10E1"}},
    {0x10F9, {5, 5, "@t10D2"}},
    {0x10FA, {5, 5, Arch(0, 10, 0, 0, 24, 5) + Arch(10, 20, 14, -12, 24, 5)}},
    {0x10FB, {5, 5, Dot(0, 0) + Dot(10, 0) + Dot(5, 10)}},
    {0x10FD, {5, 5, "@t10DC"}},
    {0x10FE, {5, 5, "@m10E7"}},
    {0x10FF, {5, 5, "@m10DD"}},
  };
  return letters;
}

} // namespace

bool BuildGeorgian(unsigned code, Glyph &glyph)
{
  return BuildFromLetters(GeorgianLetters(), code, glyph);
}

} // namespace FontGen
