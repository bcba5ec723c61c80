/*
 * Builds glyphs from short text recipes and offers helpers that circle or double a finished glyph.
 * BuildFromRecipe tries the families drawn by rule first, then looks the code up in a constant
 * table, cuts the recipe into an operation and its argument, and writes the resulting shape and
 * bearings into the caller's glyph. Recipes that start from another character fetch it through the
 * builder, so one recipe can rest on another as long as the references never run in a circle.
 * Coordinates have the baseline at 0, the height of small letters at 24 and that of capitals at
 * 36. EncircledGlyph and DoubleStruck work on the glyph they are given and do not use the table.
 */
#include "recipes.h"

#include <cstdlib>
#include <map>
#include <stdexcept>

namespace FontGen {

namespace {

// Recipe notation:
//   =XXXX            the glyph of U+XXXX
//   D l,r:strokes    drawn here, bearings l and r
//   add:XXXX|strokes the glyph of U+XXXX with more strokes in its own frame
//   sc:XXXX          small capital of U+XXXX
//   t:XXXX / T:XXXX  turned (180 degrees) lower-case / capital
//   mx:XXXX          mirrored left to right
//   my:XXXX / My:XXXX upside down, lower-case / capital
//   gk:c / mh:c      Hershey Greek / mathematics glyph at the position of ASCII c
//   seq:XXXX,YYYY    side by side
//   over:XXXX,YYYY   the second centred on the first
//   desc:XXXX        with a descender on its right foot
//   sup:XXXX / sub:XXXX  raised / lowered small form
const std::map<unsigned, const char *> &Recipes()
{
  // The map is built on the first call and lives until the program ends, so the returned reference
  // stays valid. A std::map holds one entry per code and drops a repeated one silently, so look
  // for an existing entry before adding one. Entries can lean on each other: 0493 adds a bar to
  // 0433, the small capital of 0413, which copies 0393, which is drawn here. Strokes after "add:"
  // use the finished frame of their base, so the bar lies at height 12 in 0493 but at 18 in 0492,
  // whose base is a full capital.
  static const std::map<unsigned, const char *> recipes = {
    // Latin-1 and Latin extensions that do not decompose.
    {0x00A1, "My:0021"},
    {0x00A2, "add:0063|M8,28 L8,-4"},
    {0x00A3, "D5,4:M18,36 L10,36 A4,30 L4,0 L18,0 M0,18 L12,18 M4,0 L0,0"},
    {0x00A4, "D4,4:M4,9 D4,10 A20,26 A4,10 M0,6 L4,10 M20,10 L24,6 M4,26 L0,30 M20,26 L24,30"},
    {0x00A5, "D3,3:M0,36 L12,18 L24,36 M12,18 L12,0 M4,12 L20,12 M4,20 L20,20"},
    {0x00A6, "D6,6:M0,-6 L0,14 M0,22 L0,42"},
    {0x00A7, "D5,5:M15,36 L5,36 A0,31 A5,26 L10,26 A15,21 A10,16 L0,16 M15,24 L5,24 A0,19 A5,14 L10,14 A15,9 A10,4 L0,4"},
    {0x00A9, "D4,4:M20,37 D19,37 A19,-1 A19,37 M26,12 L17,12 A12,17 L12,21 A17,26 L26,26"},
    {0x00AB, "D5,5:M8,24 L0,14 L8,4 M18,24 L10,14 L18,4"},
    {0x00AC, "D5,5:M0,18 L24,18 L24,10"},
    {0x00AD, "D0,0:M0,0"},
    {0x00AE, "D4,4:M20,37 D19,37 A19,-1 A19,37 M13,8 L13,30 L21,30 A25,26 L25,23 A21,19 L13,19 M19,19 L25,8"},
    {0x00B0, "D4,4:M5,36 D4,36 A4,26 A4,36"},
    {0x00B1, "D5,5:M0,22 L24,22 M12,10 L12,34 M0,2 L24,2"},
    {0x00B5, "D6,6:M0,24 L0,6 A6,0 L16,0 M16,24 L16,0 M0,6 L0,-12"},
    {0x00B6, "D5,5:M20,0 L20,36 L8,36 A0,28 L0,24 A8,16 L14,16 M14,0 L14,36"},
    {0x00B7, "D5,5:M0,17 L0,19 L2,19 L2,17 L0,17"},
    {0x00BB, "D5,5:M0,24 L8,14 L0,4 M10,24 L18,14 L10,4"},
    {0x00BF, "T:003F"},
    {0x00C6, "D3,4:M0,0 L16,36 L32,36 M16,36 L16,0 L32,0 M16,18 L28,18 M3,9 L16,9"},
    {0x00D0, "add:0044|M-3,18 L8,18"},
    {0x00D7, "D5,5:M2,8 L22,28 M2,28 L22,8"},
    {0x00D8, "add:004F|M0,0 L20,36"},
    {0x00DE, "D6,4:M0,0 L0,36 M0,28 L12,28 A20,20 L20,16 A12,8 L0,8"},
    {0x00DF, "D6,5:M0,0 L0,30 A6,36 L10,36 A16,30 L16,26 A10,20 L8,20 M10,20 L12,20 A18,14 L18,6 A12,0 L6,0"},
    {0x00E6, "D5,5:M14,0 L6,0 A0,6 L0,18 A6,24 L14,24 L14,0 M14,12 L28,12 L28,18 A22,24 L20,24 A14,18 M14,6 A20,0 L28,0"},
    {0x00F0, "D5,5:M16,20 L16,8 A0,8 L0,16 A16,16 M16,20 L6,34 M6,28 L14,32"},
    {0x00F7, "D5,5:M0,18 L24,18 M11,6 L11,8 L13,8 L13,6 L11,6 M11,28 L11,30 L13,30 L13,28 L11,28"},
    {0x00F8, "add:006F|M0,0 L16,24"},
    {0x00FE, "D6,5:M0,36 L0,-12 M0,24 L10,24 A16,18 L16,6 A10,0 L0,0"},
    {0x0110, "add:0044|M-3,18 L8,18"},
    {0x0111, "add:0064|M10,30 L20,30"},
    {0x0126, "add:0048|M-3,28 L23,28"},
    {0x0127, "add:0068|M-3,30 L8,30"},
    {0x0131, "D5,5:M0,0 L0,24"},
    {0x0138, "sc:004B"},
    {0x0141, "add:004C|M-3,14 L8,22"},
    {0x0142, "add:006C|M-3,16 L4,22"},
    {0x014A, "D6,6:M0,0 L0,36 L20,0 L20,-6 A14,-12 L12,-12"},
    {0x014B, "D6,6:M0,0 L0,24 L10,24 A16,18 L16,-6 A10,-12 L8,-12"},
    {0x0152, "D5,4:M32,0 L8,0 A0,8 L0,28 A8,36 L32,36 M16,36 L16,0 M16,18 L28,18"},
    {0x0153, "D5,5:M14,12 L14,6 A8,0 L6,0 A0,6 L0,18 A6,24 L8,24 A14,18 L14,12 L28,12 L28,18 A22,24 L20,24 A14,18 M14,6 A20,0 L28,0"},
    {0x0166, "add:0054|M4,18 L16,18"},
    {0x0167, "add:0074|M0,14 L10,14"},
    {0x017F, "D3,2:M0,0 L0,31 A5,36 L8,36"},
    {0x0180, "add:0062|M-3,30 L6,30"},
    {0x0189, "add:0044|M-3,18 L8,18"},
    {0x018F, "T:0065"},
    {0x0192, "D3,3:M0,-12 L3,-12 A7,-8 L7,31 A12,36 L15,36 M2,24 L12,24"},
    {0x0197, "add:0049|M0,18 L8,18"},
    {0x019A, "add:006C|M-3,20 L4,20"},
    {0x01B5, "add:005A|M3,18 L17,18"},
    {0x01B6, "add:007A|M3,12 L13,12"},
    {0x01B7, "D4,4:M0,36 L20,36 L9,22 L12,22 A20,14 L20,8 A12,0 L8,0 A0,8"},
    {0x01C0, "D6,6:M0,-6 L0,42"},
    {0x01C1, "D6,6:M0,-6 L0,42 M6,-6 L6,42"},
    {0x01C2, "D4,4:M6,-6 L6,42 M0,14 L12,14 M0,22 L12,22"},
    {0x01C3, "=0021"},
    {0x01DD, "t:0065"},
    {0x01E4, "add:0047|M14,8 L24,8"},
    {0x01E5, "add:0067|M10,-4 L20,-4"},
    {0x0237, "D-2,5:M8,24 L8,-6 A2,-12 L0,-12"},
    {0x0250, "t:0061"},
    {0x0254, "mx:0063"},
    {0x0258, "mx:0065"},
    {0x0259, "t:0065"},
    {0x025B, "D5,4:M14,24 L6,24 A0,18 A6,12 L10,12 M6,12 A0,6 A6,0 L14,0"},
    {0x025C, "mx:025B"},
    {0x0261, "=0067"},
    {0x0262, "sc:0047"},
    {0x0265, "t:0068"},
    {0x0266, "D6,6:M0,0 L0,30 A6,36 L8,36 M0,24 L10,24 A16,18 L16,0"},
    {0x0268, "add:0069|M-3,12 L5,12"},
    {0x026A, "sc:0049"},
    {0x026F, "t:006D"},
    {0x0274, "sc:004E"},
    {0x0275, "add:006F|M0,12 L16,12"},
    {0x0276, "sc:0152"},
    {0x0279, "t:0072"},
    {0x0280, "sc:0052"},
    {0x0281, "My:0280"},
    {0x0283, "D3,3:M0,-12 L3,-12 A7,-8 L7,31 A12,36 L15,36"},
    {0x0287, "t:0074"},
    {0x0288, "D3,4:M4,36 L4,-6 A10,-12 L12,-12 M0,24 L12,24"},
    {0x0289, "add:0075|M-3,12 L19,12"},
    {0x028A, "D4,4:M0,24 L4,24 L4,20 L0,14 L0,8 A16,8 L16,14 L12,20 L12,24 L16,24"},
    {0x028C, "t:0076"},
    {0x028D, "t:0077"},
    {0x028E, "t:0079"},
    {0x028F, "sc:0059"},
    {0x0292, "D4,4:M0,24 L16,24 L6,12 L8,12 A16,4 L16,-4 A8,-12 L6,-12 A0,-6"},
    {0x0294, "D4,4:M0,28 L0,30 A6,36 L10,36 A16,30 L16,27 A13,22 L10,20 L8,18 L8,0"},
    {0x0295, "mx:0294"},
    {0x0298, "add:004F|M9,17 L9,19 L11,19 L11,17 L9,17"},
    {0x0299, "sc:0042"},
    {0x029C, "sc:0048"},
    {0x029F, "sc:004C"},
    {0x02BC, "D4,4:M1,36 L1,40 L3,40 L3,36 L0,32"},
    {0x02C8, "D4,4:M0,44 L0,34"},
    {0x02CC, "D4,4:M0,-2 L0,-12"},
    {0x02D0, "D4,4:M0,24 L4,18 L8,24 L0,24 M0,0 L4,6 L8,0 L0,0"},
    {0x02D1, "D4,4:M0,24 L4,18 L8,24 L0,24"},

    // Greek.
    {0x0391, "=0041"}, {0x0392, "=0042"}, {0x0393, "D6,4:M0,0 L0,36 L16,36"},
    {0x0394, "D3,3:M0,0 L12,36 L24,0 L0,0"}, {0x0395, "=0045"}, {0x0396, "=005A"},
    {0x0397, "=0048"}, {0x0398, "add:004F|M5,18 L15,18"}, {0x0399, "=0049"},
    {0x039A, "=004B"}, {0x039B, "D3,3:M0,0 L12,36 L24,0"}, {0x039C, "=004D"},
    {0x039D, "=004E"}, {0x039E, "D5,5:M0,36 L20,36 M3,18 L17,18 M0,0 L20,0"},
    {0x039F, "=004F"}, {0x03A0, "D6,6:M0,0 L0,36 L20,36 L20,0"}, {0x03A1, "=0050"},
    {0x03A3, "D4,4:M20,36 L0,36 L10,18 L0,0 L20,0"}, {0x03A4, "=0054"}, {0x03A5, "=0059"},
    {0x03A6, "D3,3:M12,36 L12,0 M18,27 L6,27 A0,21 L0,15 A6,9 L18,9 A24,15 L24,21 A18,27"},
    {0x03A7, "=0058"},
    {0x03A8, "D3,3:M0,36 L0,22 A8,14 L16,14 A24,22 L24,36 M12,36 L12,0"},
    {0x03A9, "D4,4:M0,0 L7,0 L7,4 L2,10 L0,16 L0,26 A20,26 L20,16 L18,10 L13,4 L13,0 L20,0"},
    {0x03B1, "gk:a"}, {0x03B2, "gk:b"}, {0x03B3, "gk:g"}, {0x03B4, "gk:d"}, {0x03B5, "=025B"},
    {0x03B6, "gk:z"}, {0x03B7, "gk:h"}, {0x03B8, "gk:q"}, {0x03B9, "D5,5:M0,24 L0,4 A4,0 L6,0"}, {0x03BA, "sc:004B"},
    {0x03BB, "gk:l"}, {0x03BC, "=00B5"}, {0x03BD, "=0076"}, {0x03BE, "gk:x"}, {0x03BF, "=006F"},
    {0x03C0, "D4,4:M0,24 L20,24 M5,24 L5,0 M15,24 L15,4 A19,0"},
    {0x03C1, "D6,5:M0,-12 L0,18 A6,24 L10,24 A16,18 L16,6 A10,0 L0,0"},
    {0x03C2, "D5,4:M14,24 L6,24 A0,18 L0,8 A6,2 L8,2 A12,-2 L12,-6 L9,-10"},
    {0x03C3, "D5,4:M20,24 L6,24 A0,18 L0,6 A6,0 L10,0 A16,6 L16,18 A10,24"},
    {0x03C4, "D4,4:M0,24 L16,24 M8,24 L8,4 A12,0 L14,0"},
    {0x03C5, "D6,6:M0,24 L0,8 A16,8 L16,24"},
    {0x03C6, "gk:f"}, {0x03C7, "gk:c"}, {0x03C8, "gk:y"}, {0x03C9, "gk:w"},
    {0x03D0, "gk:b"}, {0x03D1, "gk:q"}, {0x03D2, "=0059"}, {0x03D5, "=03C6"},
    {0x03D6, "add:03C9|M-2,24 L20,24"},
    {0x03DC, "=0046"}, {0x03DD, "sc:0046"},
    {0x03F0, "=03BA"}, {0x03F1, "=03C1"}, {0x03F2, "=0063"}, {0x03F3, "=006A"},
    {0x03F4, "=0398"}, {0x03F5, "D5,4:M14,24 L6,24 A0,18 L0,6 A6,0 L14,0 M0,12 L10,12"},
    {0x03F6, "mx:03F5"}, {0x03F9, "=0043"}, {0x03FA, "=004D"}, {0x03FB, "sc:004D"},
    {0x03FD, "mx:0043"}, {0x03FE, "add:0043|M7,17 L7,19 L9,19 L9,17 L7,17"},
    {0x03FF, "add:03FD|M7,17 L7,19 L9,19 L9,17 L7,17"},

    // Cyrillic.
    {0x0402, "D3,4:M0,36 L16,36 M6,36 L6,0 M6,22 L14,22 A22,14 L22,6 A16,0 L14,0"},
    {0x0404, "D5,4:M16,36 L8,36 A0,28 L0,8 A8,0 L16,0 M0,18 L12,18"},
    {0x0405, "=0053"}, {0x0406, "=0049"}, {0x0408, "=004A"},
    {0x0409, "D3,4:M0,0 L2,0 L4,6 L6,36 L16,36 L16,0 L24,0 A30,6 L30,12 A24,18 L16,18"},
    {0x040A, "D6,4:M0,0 L0,36 M0,18 L16,18 M16,36 L16,0 L24,0 A30,6 L30,12 A24,18 L16,18"},
    {0x040B, "D3,6:M0,36 L16,36 M6,36 L6,0 M6,22 L14,22 A22,14 L22,0"},
    {0x040F, "D6,6:M0,36 L0,0 L20,0 L20,36 M10,0 L10,-6"},
    {0x0410, "=0041"},
    {0x0411, "D6,4:M18,36 L0,36 L0,0 L12,0 A20,8 L20,12 A12,20 L0,20"},
    {0x0412, "=0042"}, {0x0413, "=0393"},
    {0x0414, "D3,3:M0,-6 L0,0 L24,0 L24,-6 M4,0 L8,36 L20,36 L20,0"},
    {0x0415, "=0045"},
    {0x0416, "D3,3:M14,0 L14,36 M0,36 L14,18 L28,36 M0,0 L14,18 L28,0"},
    {0x0417, "D4,5:M0,36 L12,36 A18,30 L18,26 A12,20 L6,20 M12,20 L13,20 A20,13 L20,7 A13,0 L0,0"},
    {0x0418, "mx:004E"}, {0x041A, "=004B"},
    {0x041B, "D4,6:M0,0 L4,2 L6,8 L8,36 L20,36 L20,0"},
    {0x041C, "=004D"}, {0x041D, "=0048"}, {0x041E, "=004F"}, {0x041F, "=03A0"},
    {0x0420, "=0050"}, {0x0421, "=0043"}, {0x0422, "=0054"},
    {0x0423, "D3,3:M0,36 L12,12 M24,36 L10,2 L8,0 L4,0"},
    {0x0424, "=03A6"}, {0x0425, "=0058"},
    {0x0426, "D6,3:M0,36 L0,0 L20,0 L20,36 M20,0 L24,0 L24,-6"},
    {0x0427, "D6,6:M0,36 L0,24 A8,16 L20,16 M20,36 L20,0"},
    {0x0428, "D6,6:M0,36 L0,0 L28,0 L28,36 M14,36 L14,0"},
    {0x0429, "D6,3:M0,36 L0,0 L28,0 L28,36 M14,36 L14,0 M28,0 L32,0 L32,-6"},
    {0x042A, "D3,4:M0,36 L6,36 L6,0 L18,0 A26,8 L26,12 A18,20 L6,20"},
    {0x042B, "D6,6:M0,36 L0,0 L12,0 A20,8 L20,12 A12,20 L0,20 M28,36 L28,0"},
    {0x042C, "D6,4:M0,36 L0,0 L12,0 A20,8 L20,12 A12,20 L0,20"},
    {0x042D, "D4,5:M0,36 L8,36 A16,28 L16,8 A8,0 L0,0 M4,18 L16,18"},
    {0x042E, "D6,5:M0,36 L0,0 M0,18 L8,18 M8,10 L8,26 A24,26 L24,10 A8,10"},
    {0x042F, "mx:0052"},
    {0x0430, "=0061"},
    {0x0431, "D5,5:M16,36 L6,36 A0,30 L0,6 A6,0 L10,0 A16,6 L16,14 A10,20 L0,20"},
    {0x0432, "sc:0412"}, {0x0433, "sc:0413"}, {0x0434, "sc:0414"}, {0x0435, "=0065"},
    {0x0436, "sc:0416"}, {0x0437, "sc:0417"}, {0x0438, "sc:0418"}, {0x043A, "sc:041A"},
    {0x043B, "sc:041B"}, {0x043C, "sc:041C"}, {0x043D, "sc:041D"}, {0x043E, "=006F"},
    {0x043F, "sc:041F"}, {0x0440, "=0070"}, {0x0441, "=0063"}, {0x0442, "sc:0422"},
    {0x0443, "=0079"},
    {0x0444, "D5,5:M12,36 L12,-12 M6,24 L18,24 A24,18 L24,6 A18,0 L6,0 A0,6 L0,18 A6,24"},
    {0x0445, "=0078"}, {0x0446, "sc:0426"}, {0x0447, "sc:0427"}, {0x0448, "sc:0428"},
    {0x0449, "sc:0429"}, {0x044A, "sc:042A"}, {0x044B, "sc:042B"}, {0x044C, "sc:042C"},
    {0x044D, "sc:042D"}, {0x044E, "sc:042E"}, {0x044F, "sc:042F"},
    {0x0452, "D4,5:M3,36 L3,0 M0,30 L10,30 M3,24 L11,24 A17,18 L17,-6 A11,-12 L9,-12"},
    {0x0454, "sc:0404"}, {0x0455, "=0073"}, {0x0456, "=0069"}, {0x0458, "=006A"},
    {0x0459, "sc:0409"}, {0x045A, "sc:040A"},
    {0x045B, "D4,6:M3,36 L3,0 M0,30 L10,30 M3,24 L11,24 A17,18 L17,0"},
    {0x045F, "sc:040F"},
    {0x0460, "=0057"}, {0x0461, "=0077"},
    {0x0462, "D3,4:M0,28 L14,28 M6,36 L6,0 L16,0 A24,8 L24,12 A16,20 L6,20"},
    {0x0463, "D3,4:M0,30 L12,30 M6,36 L6,0 L14,0 A20,6 L20,8 A14,14 L6,14"},
    {0x046A, "D3,3:M0,0 L0,6 L8,18 L20,18 L28,6 L28,0 M14,0 L14,18 M8,18 L0,36 L28,36 L20,18"},
    {0x046B, "sc:046A"},
    {0x0470, "=03A8"}, {0x0471, "=03C8"}, {0x0472, "=0398"}, {0x0473, "add:006F|M0,12 L16,12"},
    {0x0474, "D3,3:M0,36 L12,0 L22,32 A28,36"}, {0x0475, "sc:0474"},
    {0x047A, "=004F"}, {0x047B, "=006F"},
    {0x0480, "D5,4:M16,36 L8,36 A0,28 L0,18 A8,10 L12,10 M8,10 L8,-6"}, {0x0481, "sc:0480"},
    {0x0482, "D4,4:M0,0 L16,24 M8,30 L6,22 M4,14 L0,8 M8,0 L22,20 M18,-4 L14,4"},
    {0x0490, "D6,4:M0,0 L0,36 L16,36 L16,42"}, {0x0491, "D6,4:M0,0 L0,24 L12,24 L12,30"},
    {0x0492, "add:0393|M-3,18 L8,18"}, {0x0493, "add:0433|M-3,12 L8,12"},
    {0x0496, "desc:0416"}, {0x0497, "desc:0436"}, {0x049A, "desc:041A"}, {0x049B, "desc:043A"},
    {0x04A2, "desc:041D"}, {0x04A3, "desc:043D"}, {0x04AA, "add:0421|M8,0 L8,-6"},
    {0x04AB, "add:0441|M7,0 L7,-6"}, {0x04AE, "=0059"}, {0x04AF, "D4,4:M0,24 L8,0 L16,24 M8,0 L8,-12"},
    {0x04B0, "add:0059|M4,12 L20,12"}, {0x04B1, "add:04AF|M2,-4 L14,-4"},
    {0x04B2, "desc:0425"}, {0x04B3, "desc:0445"}, {0x04B6, "desc:0427"}, {0x04B7, "desc:0447"},
    {0x04BA, "D6,6:M0,36 L0,0 M0,20 L12,20 A20,12 L20,0"}, {0x04BB, "=0068"},
    {0x04C0, "=0049"}, {0x04CF, "=006C"},
    {0x04D4, "=00C6"}, {0x04D5, "=00E6"}, {0x04D8, "T:0065"}, {0x04D9, "t:0065"},
    {0x04E0, "=01B7"}, {0x04E1, "=0292"}, {0x04E8, "=0398"}, {0x04E9, "add:006F|M0,12 L16,12"},

    // Punctuation.
    {0x2010, "D4,4:M0,16 L12,16"}, {0x2012, "D4,4:M0,16 L20,16"}, {0x2013, "D2,2:M0,16 L20,16"},
    {0x2014, "D2,2:M0,16 L36,16"}, {0x2015, "D0,0:M0,16 L40,16"}, {0x2016, "D6,6:M0,-6 L0,42 M6,-6 L6,42"},
    {0x2017, "D4,4:M0,-4 L16,-4 M0,-8 L16,-8"},
    {0x2018, "D4,4:M2,28 L2,26 L0,26 L0,30 L3,34"}, {0x2019, "D4,4:M1,36 L1,38 L3,38 L3,34 L0,30"},
    {0x201A, "=002C"}, {0x201B, "mx:2019"},
    {0x201C, "seq:2018,2018"}, {0x201D, "seq:2019,2019"}, {0x201E, "seq:002C,002C"},
    {0x201F, "seq:201B,201B"},
    {0x2020, "D4,4:M8,36 L8,-4 M0,26 L16,26"}, {0x2021, "D4,4:M8,36 L8,-4 M0,26 L16,26 M0,8 L16,8"},
    {0x2022, "D5,5:M5,23 D4,23 A4,13 A4,23"}, {0x2023, "D5,5:M0,24 L10,18 L0,12 L0,24"},
    {0x2024, "=002E"}, {0x2027, "=00B7"},
    {0x2030, "seq:0025,006F"}, {0x2031, "seq:0025,006F,006F"},
    {0x2032, "D3,3:M6,36 L2,26"}, {0x2035, "mx:2032"}, {0x2036, "seq:2035,2035"},
    {0x2037, "seq:2035,2035,2035"}, {0x2038, "D3,3:M0,-12 L6,-4 L12,-12"},
    {0x2039, "D5,5:M8,24 L0,14 L8,4"}, {0x203A, "D5,5:M0,24 L8,14 L0,4"},
    {0x203B, "D3,3:M2,4 L22,28 M2,28 L22,4 M11,16 L13,16 M0,16 L2,16 M22,16 L24,16 M12,28 L12,30 M12,2 L12,4"},
    {0x203D, "add:003F|M8,34 L8,14"},
    {0x203E, "D4,4:M0,42 L16,42"}, {0x203F, "D2,2:M0,-4 L0,-4 A20,-4"},
    {0x2040, "D2,2:M0,40 L0,40 A20,40"},
    {0x2041, "D4,4:M0,-8 L6,4 M3,-2 L12,14"},
    {0x2042, "D2,2:M12,36 L12,24 M6,33 L18,27 M6,27 L18,33 M4,18 L4,6 M-2,15 L10,9 M-2,9 L10,15 M20,18 L20,6 M14,15 L26,9 M14,9 L26,15"},
    {0x2043, "D4,4:M0,16 L10,16"}, {0x2044, "D2,2:M0,-2 L16,38"},
    {0x2045, "add:005B|M0,18 L6,18"}, {0x2046, "add:005D|M0,18 L6,18"},
    {0x204A, "D4,4:M0,24 L14,24 L14,-6"}, {0x204B, "mx:00B6"},
    {0x204C, "D4,4:M12,6 L6,6 A0,12 A6,18 L12,18 M12,24 L12,0"}, {0x204D, "mx:204C"},
    {0x204E, "D4,4:M8,10 L8,-8 M0,4 L16,-4 M0,-4 L16,4"}, {0x204F, "=003B"},
    {0x2050, "D2,2:M0,40 L0,40 A20,40 M0,-4 L0,-4 A20,-4"},
    {0x2051, "D4,4:M8,36 L8,24 M0,34 L16,26 M0,26 L16,34 M8,16 L8,4 M0,14 L16,6 M0,6 L16,14"},
    {0x2052, "D4,4:M0,0 L16,36 M0,30 L0,32 L2,32 L2,30 L0,30 M14,4 L14,6 L16,6 L16,4 L14,4"},
    {0x2053, "=007E"}, {0x2054, "My:203F"},
    {0x2055, "D4,4:M8,30 L8,6 M0,26 L16,10 M0,10 L16,26 M0,18 L16,18"},
    {0x2056, "D5,5:M0,0 L0,2 L2,2 L2,0 L0,0 M6,16 L6,18 L8,18 L8,16 L6,16 M12,0 L12,2 L14,2 L14,0 L12,0"},
    {0x2057, "seq:2032,2032,2032,2032"},
    {0x2058, "D5,5:M6,30 L6,32 L8,32 L8,30 L6,30 M0,16 L0,18 L2,18 L2,16 L0,16 M12,16 L12,18 L14,18 L14,16 L12,16 M6,2 L6,4 L8,4 L8,2 L6,2"},
    {0x2059, "D5,5:M0,30 L0,32 L2,32 L2,30 L0,30 M12,30 L12,32 L14,32 L14,30 L12,30 M6,16 L6,18 L8,18 L8,16 L6,16 M0,2 L0,4 L2,4 L2,2 L0,2 M12,2 L12,4 L14,4 L14,2 L12,2"},
    {0x205A, "D5,5:M0,30 L0,32 L2,32 L2,30 L0,30 M0,2 L0,4 L2,4 L2,2 L0,2"},
    {0x205B, "D5,5:M6,30 L6,32 L8,32 L8,30 L6,30 M0,16 L0,18 L2,18 L2,16 L0,16 M12,16 L12,18 L14,18 L14,16 L12,16 M6,2 L6,4 L8,4 L8,2 L6,2"},
    {0x205C, "D4,4:M8,34 L8,2 M0,26 L16,10 M0,10 L16,26 M0,18 L16,18"},
    {0x205D, "D5,5:M0,30 L0,32 L2,32 L2,30 L0,30 M0,16 L0,18 L2,18 L2,16 L0,16 M0,2 L0,4 L2,4 L2,2 L0,2"},
    {0x205E, "D5,5:M0,34 L0,36 L2,36 L2,34 L0,34 M0,22 L0,24 L2,24 L2,22 L0,22 M0,10 L0,12 L2,12 L2,10 L0,10 M0,-2 L0,0 L2,0 L2,-2 L0,-2"},
  };
  return recipes;
}

unsigned ParseCode(const std::string &text)
{
  // Reading stops at the first character that is not a hex digit. Text without any digits gives 0
  // and no error.
  return unsigned(std::strtoul(text.c_str(), nullptr, 16));
}

// Cuts the list at its commas and keeps order and repeats: "0025,006F,006F" gives three codes, the
// last two equal. The result has at least one element, because an empty text yields a single 0.
std::vector<unsigned> ParseCodes(const std::string &text)
{
  std::vector<unsigned> codes;
  size_t start = 0;
  // The test is <= so that an empty text, or the empty rest after a final comma, still gets a
  // turn. substr allows a start equal to the size and returns an empty string there.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    codes.push_back(ParseCode(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return codes;
}

} // namespace

// Returns false when neither a rule nor the table knows the code. The branches differ in what they
// set: a drawn recipe (D) writes only shape and bearings and keeps whatever else the caller's
// glyph holds, while the others assign a whole glyph first. Callers should therefore pass a fresh
// Glyph.
bool BuildFromRecipe(unsigned code, cFontBuilder &builder, Glyph &glyph)
{
  // The rules come first, so a table entry for a code that BuildGenerated handles has no effect.
  if (BuildGenerated(code, builder, glyph))
    return true;
  const auto it = Recipes().find(code);
  if (it == Recipes().end())
    return false;
  const std::string recipe = it->second;
  const size_t colon = recipe.find(':');
  // An alias has no colon, so "=0041" is cut after its first character into "=" and "0041". The
  // others split at the first colon: "D5,4:M18,36 L10,36" gives "D5,4" and "M18,36 L10,36", which
  // leaves the bearings inside op for the branch that needs them.
  const std::string op = recipe[0] == '=' ? "=" : recipe.substr(0, colon);
  const std::string arg = recipe[0] == '=' ? recipe.substr(1) : recipe.substr(colon + 1);
  // Fetches the character a recipe starts from. The lambda hands back its own copy, so the
  // scaling, turning and appending below do not reach the glyph that the builder resolved.
  auto base = [&](const std::string &text) {
    Glyph g = builder.Resolve(ParseCode(text));
    // Without these two resets a derived character would take over fixedWidth and exact from its
    // base.
    g.fixedWidth = -1;
    g.exact = false;
    return g;
  };
  if (op == "=") {
    glyph = base(arg);
  } else if (op[0] == 'D') {
    // This branch is chosen by the first letter alone, because op also carries the numbers; "desc"
    // starts with a small d and does not land here. A bearing that sscanf cannot read stays at 4.
    // Negative values are allowed: "D-2,5" gives -2 on the left and 5 on the right.
    int left = 4, right = 4;
    std::sscanf(op.c_str() + 1, "%d,%d", &left, &right);
    glyph.shape = ParseShape(arg);
    glyph.left = left;
    glyph.right = right;
  } else if (op == "add") {
    const size_t bar = arg.find('|');
    // For "0063|M8,28 L8,-4" the base is 0063, and the strokes after the bar are appended as they
    // stand, neither scaled nor shifted. The bearings remain those of the base even where a stroke
    // passes its edge, like the bar of 00D0 that starts at -3.
    glyph = base(arg.substr(0, bar));
    Append(glyph.shape, ParseShape(arg.substr(bar + 1)));
  } else if (op == "sc") {
    glyph = base(arg);
    // The height factor brings a capital from 36 down to 24, while the width keeps 85 percent so
    // that the letter does not look pinched: (20,36) becomes (17,24). Parts below the baseline
    // shrink as well, from -6 to -4. The literals must stay floating point, since 24 / 36 in
    // integers is 0 and would flatten the glyph. The bearings are not scaled.
    glyph.shape = Scale(glyph.shape, 0.85, 24.0 / 36.0);
  } else if (op == "t" || op == "T") {
    glyph = base(arg);
    // The bounds have to be read before the turn, because their right edge is what the new x
    // positions are counted from.
    const Bounds b = ShapeBounds(glyph.shape);
    // A half turn sends x to x1 - x and y to 24 - y, or to 36 - y for T. With x1 at 16, the point
    // (0,24) of a small letter lands on (16,0), so the letter stands on the baseline again, and a
    // descender at -12 becomes an ascender at 36.
    glyph.shape = Transform(glyph.shape, -1, 0, 0, -1, b.x1, op == "t" ? 24 : 36);
    // The former left side now faces right, so the bearings change places too. Otherwise a letter
    // with uneven bearings would sit too close to one neighbour.
    std::swap(glyph.left, glyph.right);
  } else if (op == "mx") {
    glyph = base(arg);
    // Only x is reflected, as x1 - x, so a shape that runs from 0 to x1 stays in that span and
    // needs no further shift. The bounds are those of the unmirrored shape, since the arguments
    // are evaluated before the assignment.
    glyph.shape = Transform(glyph.shape, -1, 0, 0, 1, ShapeBounds(glyph.shape).x1, 0);
    std::swap(glyph.left, glyph.right);
  } else if (op == "my" || op == "My") {
    glyph = base(arg);
    // Flips about a horizontal line: for My, y becomes 36 - y, so what stood on the baseline in
    // 0021 hangs from the capital height in 00A1. Left and right stay where they are, so the
    // bearings are not swapped.
    glyph.shape = Transform(glyph.shape, 1, 0, 0, -1, 0, op == "my" ? 24 : 36);
  } else if (op == "gk") {
    // The Hershey glyph is taken over whole and not through base, so its fixedWidth and exact stay
    // as the builder returns them. Only the first character of the argument counts.
    glyph = builder.HersheyGreek(arg[0]);
  } else if (op == "mh") {
    glyph = builder.HersheyMath(arg[0]);
  } else if (op == "seq") {
    // The codes are passed on in reading order, and a code may repeat: 2037 sets 2035 three times.
    // Spacing between the parts is left to the builder.
    glyph = builder.Sequence(ParseCodes(arg));
  } else if (op == "over") {
    const std::vector<unsigned> codes = ParseCodes(arg);
    glyph = base(arg.substr(0, 4));
    const Bounds b = InkBounds(glyph.shape);
    for (size_t i = 1; i < codes.size(); ++i) {
      const Glyph &o = builder.Resolve(codes[i]);
      const Bounds ob = InkBounds(o.shape);
      Append(glyph.shape, Translate(o.shape, (b.x0 + b.x1 - ob.x0 - ob.x1) / 2,
                                    (b.y0 + b.y1 - ob.y0 - ob.y1) / 2));
    }
  } else if (op == "desc") {
    glyph = base(arg);
    // The tail starts at the right edge, so the bounds must be taken before it is appended.
    const Bounds b = ShapeBounds(glyph.shape);
    // Draws four units to the right along the baseline and then six down. For 0496 the base 0416
    // ends at 28, which gives "M28,0 L32,0 L32,-6", the same tail that 0429 has drawn by hand. The
    // edge is cut to a whole number for the text, so an edge at 23.8 starts the tail at 23,
    // slightly inside the letter and still touching it.
    Append(glyph.shape, ParseShape("M" + std::to_string(int(b.x1)) + ",0 L" +
                                   std::to_string(int(b.x1) + 4) + ",0 L" +
                                   std::to_string(int(b.x1) + 4) + ",-6"));
    // Three of the four units the tail sticks out are taken from the right bearing, so 0416 with a
    // bearing of 3 becomes 0496 with 0. The following letter then moves away only a little.
    glyph.right -= 3;
  } else if (op == "sup" || op == "sub") {
    glyph = base(arg);
    glyph.shape = Translate(Scale(glyph.shape, 0.6, 0.6), 0, op == "sup" ? 18 : -8);
    glyph.left = glyph.left * 0.6 + 1;
    glyph.right = glyph.right * 0.6 + 1;
  } else {
    // A misspelt operation ends here with the whole recipe in the message, instead of leaving an
    // empty glyph. A text without a colon also arrives here, with all of it in op, unless it
    // starts with "=" or D.
    throw std::runtime_error("unknown recipe \"" + recipe + "\"");
  }
  return true;
}

// Returns a new glyph made of the circle followed by the shrunken strokes of inner. Only the shape
// of inner is used; its bearings are ignored, because the circle decides the spacing.
Glyph EncircledGlyph(const Glyph &inner)
{
  Glyph g;
  // Two half circles between (19,37) and (19,-1), so the centre is (19,18) and the radius 19. The
  // numbers in the scaling and centring below depend on this circle and must change with it.
  g.shape = ParseShape("M20,37 D19,37 A19,-1 A19,37");
  const Bounds b = InkBounds(inner.shape);
  // The smallest factor wins. Ink 20 wide and 36 high allows 1.3 and 0.61, so the cap of 0.6
  // applies; ink 52 wide is held to 0.5. Even a box that fills both limits, 26 by 22, has its
  // corners about 17 from the centre and stays inside the circle. The lower bound of 1.0 avoids a
  // division by zero for a bare upright, which has no width.
  const double k = std::min({0.6, 26 / std::max(1.0, b.Width()), 22 / std::max(1.0, b.Height())});
  Shape content = Scale(inner.shape, k, k);
  // The bounds belong to the unscaled shape, so their centre is multiplied by k to find it in the
  // scaled one. Ink from (0,0) to (20,36) at 0.6 has its centre at (6,10.8) and is moved by
  // (13,7.2) to reach (19,18).
  const double cx = (b.x0 + b.x1) / 2 * k, cy = (b.y0 + b.y1) / 2 * k;
  Append(g.shape, Translate(content, 19 - cx, 18 - cy));
  g.left = g.right = 3;
  return g;
}

// The codes are listed singly because the double-struck signs are scattered among other letterlike
// symbols: seven capitals between 2102 and 2124, then 213C to 2140 and 2145 to 2149.
bool IsDoubleStruck(unsigned code)
{
  switch (code) {
  case 0x2102: case 0x210D: case 0x2115: case 0x2119: case 0x211A: case 0x211D: case 0x2124:
  case 0x213C: case 0x213D: case 0x213E: case 0x213F: case 0x2140:
  case 0x2145: case 0x2146: case 0x2147: case 0x2148: case 0x2149:
    return true;
  default:
    return false;
  }
}

// Works on a copy and keeps the bearings, so the added stroke changes the ink but not the left and
// right spacing values.
Glyph DoubleStruck(const Glyph &glyph)
{
  // Doubles the leftmost upright stroke three units to the right.
  Glyph g = glyph;
  // Reads from the parameter and not from g, so appending to g.shape cannot invalidate s.
  const Shape &s = glyph.shape;
  // Each stroke is compared with the end point of the one before it, so the loop starts at 1. A
  // shape with fewer than two strokes skips it.
  for (size_t i = 1; i < s.size(); ++i) {
    // An upright is a straight line that drifts less than 0.5 sideways and is more than 12 long.
    // The test for Line matters: half of a circle can also end right above its start, and a Move
    // draws nothing.
    if (s[i].kind == StrokePen::Line && std::fabs(s[i].x - s[i - 1].x) < 0.5 &&
        std::fabs(s[i].y - s[i - 1].y) > 12) {
      // The first match in stroke order is doubled, and the return after it keeps it to one stem.
      // In "M0,0 L0,36 L16,36" that is the stroke from (0,0) to (0,36), which gains a parallel
      // from (3,0) to (3,36).
      Append(g.shape, {{StrokePen::Move, s[i - 1].x + 3, s[i - 1].y},
                       {StrokePen::Line, s[i].x + 3, s[i].y}});
      return g;
    }
  }
  // No upright stroke: a second copy of the whole outline, a little to the right.
  Append(g.shape, Translate(glyph.shape, 2, 0));
  return g;
}

} // namespace FontGen
