/*
 * Builds the glyphs that are drawn in code: arrows, mathematical, technical and currency signs,
 * the logotype, the two replacement glyphs and the circled digits. BuildGenerated tries the arrow
 * table, then the sign table, then the special codes, and returns false for a code that none of
 * them holds. The codes in these groups do not overlap, so the order of the tests does not affect
 * the result. A table row holds its strokes as text, which is parsed each time the glyph is built;
 * arrows are also mirrored and turned. The special glyphs take letters and digits from the
 * builder, then scale them into a frame or hand them on to be encircled.
 */
#include "recipes.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace FontGen {

namespace {

// Arrows are drawn pointing right around the centre (14, 18) and turned into place.
struct ArrowRecipe
{
  const char *strokes; // rightward form; "@XXXX" takes another arrow's rightward form
  // The table uses multiples of 45 only. Any angle that is not a multiple of 90 also makes
  // ArrowShape shrink the arrow to 0.8.
  int angle;           // counter-clockwise degrees
  // Not the same as a turn by 180, which also swaps top and bottom. The barb of harpoonUp at
  // (20,26) is mirrored to (8,26), still above the shaft, while a half turn would take it to
  // (8,10), below it. Every mirrored row has angle 0.
  bool mirror;         // mirrored left to right before turning
};

// The pattern for the other forms: the shaft lies on y = 18 from x = 0 to the tip at x = 28, with
// barbs 8 units back and 8 to either side. It is symmetric about y = 18, so here a half turn and a
// mirroring give the same arrow.
const char *const arrowRight = "M0,18 L28,18 M20,26 L28,18 L20,10";
const char *const arrowBoth = "M0,18 L28,18 M20,26 L28,18 L20,10 M8,26 L0,18 L8,10";
const char *const arrowDouble = "M0,24 L26,24 M0,12 L26,12 M18,32 L28,18 L18,4";
const char *const arrowDoubleBoth = "M6,24 L22,24 M6,12 L22,12 M18,32 L28,18 L18,4 M10,32 L0,18 L10,4";
// The wave swings 4 units to either side of y = 18 and is back on it at x = 24, so the last 4
// units run level into the tip. It rises first at the tail; mirroring keeps that, a half turn
// would make it dip first.
const char *const arrowWave = "M0,18 L4,22 L8,18 L12,14 L16,18 L20,22 L24,18 L28,18 M20,26 L28,18 L20,10";
// The second head is the first one moved back by 6, with its tip on the shaft at x = 22.
const char *const arrowTwoHeads = "M0,18 L28,18 M20,26 L28,18 L20,10 M14,26 L22,18 L14,10";
const char *const arrowTail = "M0,18 L28,18 M20,26 L28,18 L20,10 M0,26 L6,18 L0,10";
const char *const arrowFromBar = "M0,18 L28,18 M20,26 L28,18 L20,10 M0,26 L0,10";
// The tip stops at x = 26, which leaves a gap of 2 before the bar at x = 28. The whole form still
// fills 0 to 28, so the mirrored one has its bar exactly at x = 0.
const char *const arrowToBar = "M0,18 L26,18 M18,26 L26,18 L18,10 M28,26 L28,10";
const char *const arrowHook = "M8,26 L4,26 A4,18 L28,18 M20,26 L28,18 L20,10";
const char *const arrowLoop = "M0,18 L28,18 M20,26 L28,18 L20,10 M13,26 D12,26 A12,18 A12,26";
// The stroke crosses the shaft at the centre (14,18), so a half turn would map it onto itself;
// only mirroring reverses its slant for the left arrow.
const char *const arrowStroke = "M0,18 L28,18 M20,26 L28,18 L20,10 M12,10 L16,26";
// Two harpoon forms are needed because mirroring swaps left and right only. A quarter turn takes
// the upper barb to the left of the shaft, so the upward harpoon with its barb on the right is
// made from harpoonDown.
const char *const harpoonUp = "M0,18 L28,18 L20,26";
const char *const harpoonDown = "M0,18 L28,18 L20,10";
// The shafts lie 8 above and 8 below y = 18. A quarter turn therefore puts them at x = 6, pointing
// up, and at x = 22, pointing down.
const char *const arrowPair = "M0,26 L28,26 M20,32 L28,26 L20,20 M28,10 L0,10 M8,16 L0,10 L8,4";
const char *const arrowTwin = "M0,26 L28,26 M20,32 L28,26 L20,20 M0,10 L28,10 M20,16 L28,10 L20,4";
const char *const arrowTriple = "M0,28 L26,28 M0,18 L28,18 M0,8 L26,8 M16,36 L28,18 L16,0";
const char *const arrowDashed = "M0,18 L5,18 M9,18 L14,18 M18,18 L28,18 M20,26 L28,18 L20,10";
// An outline, not a filled shape: the last point repeats the first, (0,12), to close it.
const char *const arrowWhite = "M0,12 L16,12 L16,4 L28,18 L16,32 L16,24 L0,24 L0,12";

// The table is built on the first call and lives until the program ends, so references and
// iterators into it stay valid.
const std::map<unsigned, ArrowRecipe> &Arrows()
{
  // Covers U+2190 to U+21EB without a gap. Forms without a constant of their own are written out
  // in their row, and bent or circling arrows are drawn in their final position with angle 0.
  // Parts may lie outside 0 to 28: the bar of U+21A8 at x = -4, from y = 8 to 28, becomes after
  // the quarter turn a level bar at y = 0 from x = 4 to 24, under the arrow. A map holds one row
  // per code, so of two rows with the same code one would be dropped without a message.
  static const std::map<unsigned, ArrowRecipe> arrows = {
    {0x2190, {arrowRight, 180, false}}, {0x2191, {arrowRight, 90, false}},
    {0x2192, {arrowRight, 0, false}}, {0x2193, {arrowRight, 270, false}},
    {0x2194, {arrowBoth, 0, false}}, {0x2195, {arrowBoth, 90, false}},
    {0x2196, {arrowRight, 135, false}}, {0x2197, {arrowRight, 45, false}},
    {0x2198, {arrowRight, 315, false}}, {0x2199, {arrowRight, 225, false}},
    {0x219A, {arrowStroke, 0, true}}, {0x219B, {arrowStroke, 0, false}},
    {0x219C, {arrowWave, 0, true}}, {0x219D, {arrowWave, 0, false}},
    {0x219E, {arrowTwoHeads, 0, true}}, {0x219F, {arrowTwoHeads, 90, false}},
    {0x21A0, {arrowTwoHeads, 0, false}}, {0x21A1, {arrowTwoHeads, 270, false}},
    {0x21A2, {arrowTail, 0, true}}, {0x21A3, {arrowTail, 0, false}},
    {0x21A4, {arrowFromBar, 0, true}}, {0x21A5, {arrowFromBar, 90, false}},
    {0x21A6, {arrowFromBar, 0, false}}, {0x21A7, {arrowFromBar, 270, false}},
    {0x21A8, {"M0,18 L28,18 M20,26 L28,18 L20,10 M8,26 L0,18 L8,10 M-4,28 L-4,8", 90, false}},
    {0x21A9, {arrowHook, 0, true}}, {0x21AA, {arrowHook, 0, false}},
    {0x21AB, {arrowLoop, 0, true}}, {0x21AC, {arrowLoop, 0, false}},
    {0x21AD, {"M0,18 L4,22 L8,18 L12,14 L16,18 L20,22 L24,18 L28,18 M20,26 L28,18 L20,10 M8,26 L0,18 L8,10", 0, false}},
    {0x21AE, {"M0,18 L28,18 M20,26 L28,18 L20,10 M8,26 L0,18 L8,10 M12,10 L16,26", 0, false}},
    {0x21AF, {"M10,36 L2,18 L16,18 L8,0 M8,8 L8,0 L14,5", 0, false}},
    {0x21B0, {"M20,0 L20,28 L0,28 M8,36 L0,28 L8,20", 0, false}},
    {0x21B1, {"M20,0 L20,28 L0,28 M8,36 L0,28 L8,20", 0, true}},
    {0x21B2, {"M20,36 L20,8 L0,8 M8,16 L0,8 L8,0", 0, false}},
    {0x21B3, {"M20,36 L20,8 L0,8 M8,16 L0,8 L8,0", 0, true}},
    {0x21B4, {"M0,30 L20,30 L20,0 M12,8 L20,0 L28,8", 0, false}},
    {0x21B5, {"M28,36 L28,14 L0,14 M8,22 L0,14 L8,6", 0, false}},
    {0x21B6, {"M28,6 D28,7 A0,7 M-6,13 L0,7 L6,13", 0, false}},
    {0x21B7, {"M28,6 D28,7 A0,7 M-6,13 L0,7 L6,13", 0, true}},
    {0x21B8, {"M0,36 L28,36 M4,30 L22,12 M4,30 L4,20 M4,30 L14,30", 0, false}},
    {0x21B9, {"M0,26 L28,26 M0,32 L0,20 M8,32 L0,26 L8,20 M0,10 L28,10 M28,16 L28,4 M20,16 L28,10 L20,4", 0, false}},
    {0x21BA, {"M13,30 D14,30 A14,6 A4,24 M9,35 L14,30 L9,25", 0, true}},
    {0x21BB, {"M13,30 D14,30 A14,6 A4,24 M9,35 L14,30 L9,25", 0, false}},
    {0x21BC, {harpoonUp, 0, true}}, {0x21BD, {harpoonDown, 0, true}},
    {0x21BE, {harpoonDown, 90, false}}, {0x21BF, {harpoonUp, 90, false}},
    {0x21C0, {harpoonUp, 0, false}}, {0x21C1, {harpoonDown, 0, false}},
    {0x21C2, {harpoonUp, 270, false}}, {0x21C3, {harpoonDown, 270, false}},
    {0x21C4, {arrowPair, 0, false}}, {0x21C5, {arrowPair, 90, false}},
    {0x21C6, {arrowPair, 0, true}}, {0x21C7, {arrowTwin, 0, true}},
    {0x21C8, {arrowTwin, 90, false}}, {0x21C9, {arrowTwin, 0, false}},
    {0x21CA, {arrowTwin, 270, false}},
    {0x21CB, {"M28,22 L0,22 L8,30 M0,14 L28,14 L20,6", 0, false}},
    {0x21CC, {"M0,22 L28,22 L20,30 M28,14 L0,14 L8,6", 0, false}},
    {0x21CD, {"M0,24 L26,24 M0,12 L26,12 M18,32 L28,18 L18,4 M12,4 L16,32", 0, true}},
    {0x21CE, {"M6,24 L22,24 M6,12 L22,12 M18,32 L28,18 L18,4 M10,32 L0,18 L10,4 M12,4 L16,32", 0, false}},
    {0x21CF, {"M0,24 L26,24 M0,12 L26,12 M18,32 L28,18 L18,4 M12,4 L16,32", 0, false}},
    {0x21D0, {arrowDouble, 180, false}}, {0x21D1, {arrowDouble, 90, false}},
    {0x21D2, {arrowDouble, 0, false}}, {0x21D3, {arrowDouble, 270, false}},
    {0x21D4, {arrowDoubleBoth, 0, false}}, {0x21D5, {arrowDoubleBoth, 90, false}},
    {0x21D6, {arrowDouble, 135, false}}, {0x21D7, {arrowDouble, 45, false}},
    {0x21D8, {arrowDouble, 315, false}}, {0x21D9, {arrowDouble, 225, false}},
    {0x21DA, {arrowTriple, 0, true}}, {0x21DB, {arrowTriple, 0, false}},
    {0x21DC, {arrowWave, 0, true}}, {0x21DD, {arrowWave, 0, false}},
    {0x21DE, {"M0,18 L28,18 M20,26 L28,18 L20,10 M8,12 L8,24 M14,12 L14,24", 90, false}},
    {0x21DF, {"M0,18 L28,18 M20,26 L28,18 L20,10 M8,12 L8,24 M14,12 L14,24", 270, false}},
    {0x21E0, {arrowDashed, 0, true}}, {0x21E1, {arrowDashed, 90, false}},
    {0x21E2, {arrowDashed, 0, false}}, {0x21E3, {arrowDashed, 270, false}},
    {0x21E4, {arrowToBar, 0, true}}, {0x21E5, {arrowToBar, 0, false}},
    {0x21E6, {arrowWhite, 180, false}}, {0x21E7, {arrowWhite, 90, false}},
    {0x21E8, {arrowWhite, 0, false}}, {0x21E9, {arrowWhite, 270, false}},
    {0x21EA, {"M0,12 L16,12 L16,4 L28,18 L16,32 L16,24 L0,24 L0,12 M-4,8 L-4,28", 90, false}},
    {0x21EB, {"M0,12 L16,12 L16,4 L28,18 L16,32 L16,24 L0,24 L0,12 M-4,4 L-4,32 M-4,4 L-8,4 L-8,32 L-4,32", 90, false}},
  };
  return arrows;
}

// Mathematical, technical and other signs drawn here (bearings, strokes).
struct SignDesign
{
  // Space beside the ink in font units, copied unchanged into the glyph.
  int left, right;
  const char *strokes;
};

const std::map<unsigned, SignDesign> &Signs()
{
  // Letter-like signs stand on y = 0 and reach the capital height of 36; crossing bars may go
  // beyond, as in U+20B5 from -4 to 40. Some strokes start left of x = 0, such as the lower bar of
  // U+20A3 at -4, and nothing here moves them. Related signs repeat their strokes instead of
  // sharing them: the upper tilde of U+2243 also stands in U+2244, U+2248 and U+2249, so a change
  // to its form has to be made in each of these rows.
  static const std::map<unsigned, SignDesign> signs = {
    {0x2205, {4, 4, "M13,30 D12,30 A12,6 A12,30 M2,2 L22,34"}},
    {0x2207, {3, 3, "M0,36 L12,0 L24,36 L0,36"}},
    {0x221A, {3, 3, "M0,18 L6,18 L12,0 L20,40 L26,40"}},
    {0x221B, {3, 3, "M0,18 L6,18 L12,0 L20,40 L26,40 M0,36 L5,36 L2,32 L5,30 L5,28 L3,26 L0,26"}},
    {0x221C, {3, 3, "M0,18 L6,18 L12,0 L20,40 L26,40 M4,26 L4,36 L0,29 L6,29"}},
    {0x221D, {5, 5, "M24,26 L18,26 L8,10 L4,10 A0,14 L0,22 A4,26 L8,26 L18,10 L24,10"}},
    {0x221E, {5, 5, "M12,18 L18,26 L24,26 A28,22 L28,14 A24,10 L18,10 L12,18 L6,26 L4,26 A0,22 L0,14 A4,10 L6,10 L12,18"}},
    {0x2220, {4, 4, "M24,32 L0,0 L24,0"}},
    {0x2241, {5, 5, "M0,16 L4,20 L8,20 L16,14 L20,14 L24,18 M4,4 L20,30"}},
    {0x2242, {5, 5, "M0,24 L24,24 M0,8 L4,12 L8,12 L16,6 L20,6 L24,10"}},
    {0x2243, {5, 5, "M0,22 L4,26 L8,26 L16,20 L20,20 L24,24 M0,10 L24,10"}},
    {0x2244, {5, 5, "M0,22 L4,26 L8,26 L16,20 L20,20 L24,24 M0,10 L24,10 M4,2 L20,32"}},
    {0x2245, {5, 5, "M0,26 L4,30 L8,30 L16,24 L20,24 L24,28 M0,16 L24,16 M0,6 L24,6"}},
    {0x2246, {5, 5, "M0,26 L4,30 L8,30 L16,24 L20,24 L24,28 M0,16 L24,16 M0,6 L24,6 M8,0 L16,22"}},
    {0x2247, {5, 5, "M0,26 L4,30 L8,30 L16,24 L20,24 L24,28 M0,16 L24,16 M0,6 L24,6 M4,0 L20,34"}},
    {0x2248, {5, 5, "M0,22 L4,26 L8,26 L16,20 L20,20 L24,24 M0,10 L4,14 L8,14 L16,8 L20,8 L24,12"}},
    {0x2249, {5, 5, "M0,22 L4,26 L8,26 L16,20 L20,20 L24,24 M0,10 L4,14 L8,14 L16,8 L20,8 L24,12 M4,2 L20,32"}},
    {0x224A, {5, 5, "M0,28 L4,32 L8,32 L16,26 L20,26 L24,30 M0,16 L4,20 L8,20 L16,14 L20,14 L24,18 M0,4 L24,4"}},
    {0x224B, {5, 5, "M0,30 L4,34 L8,34 L16,28 L20,28 L24,32 M0,16 L4,20 L8,20 L16,14 L20,14 L24,18 M0,2 L4,6 L8,6 L16,0 L20,0 L24,4"}},
    {0x224C, {5, 5, "M24,26 L20,30 L16,30 L8,24 L4,24 L0,28 M0,16 L24,16 M0,6 L24,6"}},
    {0x2250, {5, 5, "M0,22 L24,22 M0,12 L24,12 M11,30 L11,32 L13,32 L13,30 L11,30"}},
    {0x2259, {5, 5, "M0,22 L24,22 M0,12 L24,12 M6,28 L12,36 L18,28"}},
    {0x2260, {5, 5, "M0,12 L24,12 M0,24 L24,24 M4,2 L20,34"}},
    {0x2261, {5, 5, "M0,8 L24,8 M0,18 L24,18 M0,28 L24,28"}},
    {0x2262, {5, 5, "M0,8 L24,8 M0,18 L24,18 M0,28 L24,28 M4,0 L20,36"}},
    {0x2263, {5, 5, "M0,4 L24,4 M0,14 L24,14 M0,24 L24,24 M0,34 L24,34"}},
    {0x2264, {5, 5, "M24,32 L0,20 L24,8 M0,2 L24,2"}},
    {0x2265, {5, 5, "M0,32 L24,20 L0,8 M0,2 L24,2"}},
    {0x22C5, {5, 5, "M0,17 L0,19 L2,19 L2,17 L0,17"}},
    {0x22CD, {5, 5, "M24,22 L20,26 L16,26 L8,20 L4,20 L0,24 M0,10 L24,10"}},
    {0x2300, {4, 4, "M13,30 D12,30 A12,6 A12,30 M0,0 L24,36"}},
    {0x2308, {6, 4, "M6,40 L0,40 L0,-4"}}, {0x2309, {4, 6, "M0,40 L6,40 L6,-4"}},
    {0x230A, {6, 4, "M0,40 L0,-4 L6,-4"}}, {0x230B, {4, 6, "M6,40 L6,-4 L0,-4"}},
    {0x2310, {5, 5, "M24,18 L0,18 L0,10"}},
    {0x2312, {4, 4, "M0,10 D0,11 A28,11"}},
    {0x2313, {4, 4, "M0,10 D0,11 A28,11 L0,11"}},
    {0x2314, {4, 4, "M0,12 L14,0 L28,12 M0,12 D2,14 A26,14 L28,12"}},
    {0x2316, {4, 4, "M13,28 D12,28 A12,8 A12,28 M12,36 L12,0 M-6,18 L30,18"}},
    // A circle between two parallel slants.
    {0x232D, {4, 4, "M16,26 D15,26 A15,10 A15,26 M0,4 L10,32 M20,4 L30,32"}},
    {0x232F, {4, 4, "M0,26 L24,26 M0,10 L24,10 M0,18 L7,18 M10,18 L14,18 M17,18 L24,18"}},
    // Two slanted arrows standing on a base line.
    {0x2330, {4, 4, "M0,4 L30,4 M6,4 L14,28 M10,24 L14,28 L15,23 M16,4 L24,28 M20,24 L24,28 L25,23"}},
    {0x2332, {4, 4, "M0,36 L0,0 L28,18 L0,36 M-4,18 L32,18"}},
    {0x2333, {4, 4, "M0,30 L28,8 L0,8"}},
    {0x2334, {4, 4, "M0,20 L0,8 L24,8 L24,20"}},
    {0x2335, {4, 4, "M0,28 L12,8 L24,28"}},
    {0x2375, {5, 5, "M0,24 L0,8 A12,8 L12,14 M12,14 L12,8 A24,8 L24,24"}},
    {0x23CA, {4, 4, "M12,36 L12,8 M0,8 L24,8"}},
    {0x23DA, {4, 4, "M14,36 L14,20 M0,20 L28,20 M5,12 L23,12 M10,4 L18,4"}},
    {0x23E4, {2, 2, "M0,18 L36,18"}},
    {0x23E5, {4, 4, "M0,8 L24,8 L32,28 L8,28 L0,8"}},
    {0x25A1, {4, 4, "M0,0 L0,28 L28,28 L28,0 L0,0"}},
    {0x25CB, {4, 4, "M15,32 D14,32 A14,4 A14,32"}},
    {0x25CE, {4, 4, "M15,32 D14,32 A14,4 A14,32 M15,26 D14,26 A14,10 A14,26"}},
    {0x2639, {3, 3, "M19,37 D18,37 A18,-1 A18,37 M11,26 L11,28 L13,28 L13,26 L11,26 M23,26 L23,28 L25,28 L25,26 L23,26 M8,6 L10,10 L14,12 L22,12 L26,10 L28,6"}},
    {0x263A, {3, 3, "M19,37 D18,37 A18,-1 A18,37 M11,26 L11,28 L13,28 L13,26 L11,26 M23,26 L23,28 L25,28 L25,26 L23,26 M8,14 L10,10 L14,8 L22,8 L26,10 L28,14"}},
    {0x27C2, {4, 4, "M12,36 L12,0 M0,0 L24,0"}},
    {0x2AFD, {4, 4, "M0,-2 L12,38 M8,-2 L20,38"}},
    // Currency signs.
    {0x20A0, {4, 4, "M16,36 L8,36 A0,28 L0,8 A8,0 L16,0 M8,18 L8,0 L20,0 M8,18 L18,18"}},
    {0x20A1, {5, 4, "M16,0 L8,0 A0,8 L0,28 A8,36 L16,36 M6,-4 L10,40 M10,-4 L14,40"}},
    {0x20A2, {5, 4, "M16,0 L8,0 A0,8 L0,28 A8,36 L16,36 M8,0 L8,12 A14,18 L16,18"}},
    {0x20A3, {6, 4, "M0,0 L0,36 L16,36 M0,18 L12,18 M-4,8 L8,8"}},
    {0x20A4, {5, 4, "M18,36 L10,36 A4,30 L4,0 L18,0 M0,18 L12,18 M0,12 L12,12 M4,0 L0,0"}},
    {0x20A5, {6, 6, "M0,0 L0,24 L7,24 A12,19 L12,0 M12,0 L12,19 A17,24 L19,24 A24,19 L24,0 M6,-4 L18,30"}},
    {0x20A6, {6, 6, "M0,0 L0,36 L20,0 L20,36 M-4,22 L24,22 M-4,14 L24,14"}},
    {0x20A7, {6, 4, "M0,0 L0,36 L8,36 A14,30 L14,26 A8,20 L0,20 M18,30 L18,4 A21,0 M14,24 L24,24"}},
    {0x20A8, {6, 4, "M0,0 L0,36 L8,36 A14,30 L14,26 A8,20 L0,20 M6,20 L14,0 M34,16 L22,16 A18,12 A22,8 L30,8 A34,4 A30,0 L18,0"}},
    {0x20A9, {3, 3, "M0,36 L8,0 L16,28 L24,0 L32,36 M-2,22 L34,22 M-2,14 L34,14"}},
    {0x20AA, {5, 5, "M0,0 L0,28 L14,28 A20,22 L20,10 M8,0 L8,20 M8,0 L22,0 A28,6 L28,28"}},
    {0x20AB, {5, 6, "M16,36 L16,6 L6,6 A0,12 L0,18 A6,24 L16,24 M10,32 L20,32 M0,0 L16,0"}},
    {0x20AC, {5, 4, "M20,36 L10,36 A2,28 L2,8 A10,0 L20,0 M-2,22 L14,22 M-2,14 L14,14"}},
    {0x20AD, {6, 4, "M0,0 L0,36 M20,36 L0,14 M7,22 L20,0 M-4,18 L12,18"}},
    {0x20AE, {3, 3, "M0,36 L20,36 M10,36 L10,0 M4,16 L16,24 M4,8 L16,16"}},
    {0x20AF, {5, 5, "M0,0 L0,36 L10,36 A20,26 L20,10 A10,0 L0,0 M26,0 L26,12 A32,18"}},
    // The script Pf of the German penny: a swash, a loop at the top and a curved foot.
    {0x20B0, {4, 4, "M0,14 L3,18 L6,18 L10,14 L14,20 L17,26 L18,31 L16,35 L12,36 L9,33 L9,28 L12,22 L16,16 L18,10 L17,4 L14,0 L10,0"}},
    {0x20B1, {6, 4, "M0,0 L0,36 L12,36 A20,28 L20,24 A12,16 L0,16 M-4,30 L22,30 M-4,22 L22,22"}},
    {0x20B2, {6, 6, "M20,36 L8,36 A0,28 L0,8 A8,0 L12,0 A20,8 L20,16 L12,16 M10,-4 L10,40"}},
    {0x20B3, {3, 3, "M0,0 L12,36 L24,0 M-2,12 L26,12 M-2,20 L26,20"}},
    {0x20B4, {4, 4, "M2,30 L2,31 A8,36 L14,36 A20,30 L20,26 L0,10 L0,6 A6,0 L14,0 A20,6 M-2,22 L22,22 M-2,14 L22,14"}},
    {0x20B5, {5, 4, "M16,0 L8,0 A0,8 L0,28 A8,36 L16,36 M8,-4 L8,40"}},
    // The livre tournois: l and t joined, crossed by one bar.
    {0x20B6, {3, 3, "M0,36 L0,4 A4,0 L6,0 M12,30 L12,4 A16,0 L18,0 M6,22 L20,22"}},
    // The spesmilo: an S that runs into an m.
    {0x20B7, {4, 4, "M16,34 L14,36 L6,36 A0,30 A6,24 L10,24 A16,18 L16,6 A10,0 L0,0 M16,16 L18,22 L21,24 L24,22 L25,18 L25,0 M25,18 L26,22 L29,24 L32,22 L33,18 L33,0"}},
    {0x20B8, {3, 3, "M0,36 L20,36 M0,28 L20,28 M10,28 L10,0"}},
    {0x20B9, {4, 4, "M0,36 L20,36 M0,28 L20,28 M0,36 L8,36 A14,30 L14,26 A8,20 L0,20 L14,0"}},
    {0x20BA, {4, 4, "M6,36 L6,0 L10,0 A20,10 L20,14 M0,14 L14,22 M0,22 L14,30"}},
    {0x20BB, {4, 4, "M0,0 L0,30 A6,36 A12,30 L12,0 M12,29 L12,30 A18,36 A24,30 L24,4 A28,0 L30,0 M-3,14 L27,14"}},
    {0x20BC, {4, 4, "M0,0 L0,10 A20,10 L20,0 M10,20 L10,0"}},
    {0x20BD, {4, 4, "M4,0 L4,36 L12,36 A20,28 L20,24 A12,16 L0,16 M0,8 L14,8"}},
    {0x20BE, {4, 4, "M4,0 L24,0 M22,16 L22,12 A12,2 L10,2 A0,12 L0,16 A10,26 L12,26 M8,26 L8,36 M14,26 L14,36"}},
  };
  return signs;
}

// Parses a rightward form, mirrors it if asked, then scales and turns it about (14,18) in one
// step. The mirroring must come first: a right arrow that is mirrored and then turned by 90 points
// down, in the other order it points up.
Shape ArrowShape(const std::string &strokes, int angle, bool mirror)
{
  Shape shape = ParseShape(strokes);
  // Maps x to 28 - x, which leaves the centre x = 14 in place, so the turn below needs no other
  // centre.
  if (mirror)
    shape = Transform(shape, -1, 0, 0, 1, 28, 0);
  const double a = angle * M_PI / 180;
  const double c = std::cos(a), s = std::sin(a);
  // Diagonal arrows are shortened so that they keep the height of the others.
  const double k = angle % 90 != 0 ? 0.8 : 1.0;
  // The last two arguments are the shift that brings the centre back to (14,18) after scaling and
  // turning about the origin. At 90 degrees the tip (28,18) goes to (14,32) and the tail (0,18) to
  // (14,4). At 45 degrees the tip's distance of 14 shrinks to 11.2, and it lands near (21.9,25.9).
  return Transform(shape, k * c, -k * s, k * s, k * c, 14 - k * (c * 14 - s * 18), 18 - k * (s * 14 + c * 18));
}

} // namespace

// Returns true with the glyph filled in, or false with the glyph untouched, so the caller can go
// on to another source. Apart from the circled digits, which replace the whole glyph, a branch
// sets only some fields and the others keep the values that the caller passed in. The builder is
// asked for other characters on the way, so none of those may in turn be made from the code being
// built.
bool BuildGenerated(unsigned code, cFontBuilder &builder, Glyph &glyph)
{
  const auto arrow = Arrows().find(code);
  if (arrow != Arrows().end()) {
    // The turned shape need not start at x = 0: the plain up arrow covers x = 6 to 22, since its
    // barbs lie 8 to either side of the centre. It is handed on like that.
    glyph.shape = ArrowShape(arrow->second.strokes, arrow->second.angle, arrow->second.mirror);
    glyph.left = glyph.right = 4;
    return true;
  }
  const auto sign = Signs().find(code);
  if (sign != Signs().end()) {
    glyph.shape = ParseShape(sign->second.strokes);
    glyph.left = sign->second.left;
    glyph.right = sign->second.right;
    return true;
  }
  if (code == 0xE000) {
    // The logotype: the name in a rounded frame.
    glyph.shape = ParseShape("M8,-6 L117,-6 A125,2 L125,34 A117,42 L8,42 A0,34 L0,2 A8,-6");
    const Glyph name = builder.Sequence({'K', 'E', 'L', 'V', 'O'});
    const Bounds b = ShapeBounds(name.shape);
    // Stretches the name to a width of exactly 100, whatever its letters measure; a natural width
    // of 80 would give 1.25. The name must have some width, as it is the divisor.
    const double k = 100 / b.Width();
    // The scaled name is always 100 wide, so the shift in x comes to 62.5 - 50 = 12.5, an equal
    // margin on both sides of the 125 wide frame as long as the ink of the name starts at x = 0.
    // Capitals 36 high become 28.8 and, raised by 3.6, stand from 3.6 to 32.4, centred on y = 18
    // like the frame, which runs from -6 to 42.
    Append(glyph.shape, Translate(Scale(name.shape, k, 0.8), 62.5 - b.Width() * k / 2, 3.6));
    glyph.left = glyph.right = 6;
    // Equal to the width of the frame drawn above; the two have to change together.
    glyph.fixedWidth = 125;
    return true;
  }
  if (code == 0xFFFD || code == 0xFFFC) {
    // The replacement glyph: a question mark in a diamond; the object replacement: a
    // dashed frame around OBJ.
    Glyph inner = code == 0xFFFD ? builder.Resolve('?') : builder.Sequence({'O', 'B', 'J'});
    // The inner glyph is a copy, so the finished question mark kept by the builder is not changed.
    // Its bounds are taken before scaling, which is why the shift below multiplies them by k.
    const Bounds b = ShapeBounds(inner.shape);
    const double k = code == 0xFFFD ? 0.55 : 0.4;
    glyph.shape = code == 0xFFFD
      ? ParseShape("M19,37 L38,18 L19,-1 L0,18 L19,37")
      : ParseShape("M0,0 L0,6 M0,12 L0,24 M0,30 L0,36 L6,36 M12,36 L24,36 M30,36 L36,36 L36,30 "
                   "M36,24 L36,12 M36,6 L36,0 L30,0 M24,0 L12,0 M6,0 L0,0");
    // Moves the middle of the scaled ink to the middle of the frame. The diamond is 38 wide with
    // its centre at (19,18), the dashed frame 36 wide with its centre at (18,18), hence the 1
    // taken off for U+FFFC. Ink from x = 0 to 70 at 0.4 has its middle at 14, so it is moved by 19
    // - 14 - 1 = 4 and covers 4 to 32.
    Append(glyph.shape, Translate(Scale(inner.shape, k, k), 19 - (b.x0 + b.x1) * k / 2 - (code == 0xFFFC ? 1 : 0),
                                  18 - (b.y0 + b.y1) * k / 2));
    glyph.left = glyph.right = 4;
    // Only the diamond has a set width, that of its outline; the dashed frame leaves the field as
    // it was.
    if (code == 0xFFFD)
      glyph.fixedWidth = 38;
    return true;
  }
  // Dingbat circled digits one to ten.
  if (code >= 0x2780 && code <= 0x2789) {
    // U+2780 gives '1' and U+2788 gives '9'. The same sum for U+2789 would give the colon that
    // follows '9' in the character set, so ten is put together from two digits.
    glyph = code == 0x2789 ? builder.Sequence({'1', '0'}) : builder.Resolve('1' + code - 0x2780);
    glyph = EncircledGlyph(glyph);
    return true;
  }
  return false;
}

} // namespace FontGen
