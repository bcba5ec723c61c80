/*
 * Holds the names a user program can use: hash tables for keywords, object types, members and
 * built-in constants, filled from the static lists, and a stack of scopes for names the program
 * introduces. LookupOrDeclare resolves a name and enters an unknown one at once as undefined;
 * Define or SetKind later gives that entry its kind. PushScope and PopScope come in pairs and also
 * save and restore the context's declaration type. The table owns its entries and deletes them
 * with their scope or with itself, so a pointer to an entry must not be kept longer than that.
 */
#include "ulp/ul_sym.h"

#include "application/version.h"
#include "directories.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "ulp/ul_main.h"
#include "ulp/ul_nodes.h"
#include "ulp/ul_scan.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cfloat>
#include <climits>

namespace UlpSymbols {

// One spelling of a keyword. A token may have several rows, as kwFootprint has with "footprint"
// and "package".
struct cKeyword {
  const char* name;
  int token;
};

// The order matters for GetKeywordName, which stops at the first row of a token: "footprint"
// stands before "package" and is therefore the name that messages show. For lookups the order
// makes no difference, since the constructor spreads the rows over hash buckets.
const cKeyword Keywords[] = {
    {"void", kwVoid},
    {"char", kwChar},
    {"int", kwInt},
    {"real", kwReal},
    {"numeric", kwNumeric},
    {"string", kwString},
    {"break", kwBreak},
    {"continue", kwContinue},
    {"do", kwDo},
    {"else", kwElse},
    {"enum", kwEnum},
    {"for", kwFor},
    {"if", kwIf},
    {"while", kwWhile},
    {"switch", kwSwitch},
    {"case", kwCase},
    {"default", kwDefault},
    {"return", kwReturn},
    {"output", kwOutput},
    {"fileerror", kwFileerror},
    {"exit", kwExit},
    {"sort", kwSort},
    {"system", kwSystem},
    {"country", kwCountry},
    {"language", kwLanguage},
    {"lookup", kwLookup},
    {"status", kwStatus},
    {"palette", kwPalette},
    {"cfgget", kwCfgget},
    {"cfgset", kwCfgset},
    {"printf", kwPrintf},
    {"sprintf", kwSprintf},
    {"filesize", kwFilesize},
    {"filetime", kwFiletime},
    {"filedir", kwFiledir},
    {"filename", kwFilename},
    {"fileext", kwFileext},
    {"filesetext", kwFilesetext},
    {"fileglob", kwFileglob},
    {"fileread", kwFileread},
    {"fdlsignature", kwFdlsignature},
    {"neterror", kwNeterror},
    {"netget", kwNetget},
    {"netpost", kwNetpost},
    {"xmlattribute", kwXmlattribute},
    {"xmlattributes", kwXmlattributes},
    {"xmlelement", kwXmlelement},
    {"xmlelements", kwXmlelements},
    {"xmltags", kwXmltags},
    {"xmltext", kwXmltext},
    {"isalnum", kwIsalnum},
    {"isalpha", kwIsalpha},
    {"iscntrl", kwIscntrl},
    {"isdigit", kwIsdigit},
    {"isgraph", kwIsgraph},
    {"islower", kwIslower},
    {"isprint", kwIsprint},
    {"ispunct", kwIspunct},
    {"isspace", kwIsspace},
    {"isupper", kwIsupper},
    {"isxdigit", kwIsxdigit},
    {"toupper", kwToupper},
    {"tolower", kwTolower},
    {"strchr", kwStrchr},
    {"strrchr", kwStrrchr},
    {"strstr", kwStrstr},
    {"strrstr", kwStrrstr},
    {"strxstr", kwStrxstr},
    {"strupr", kwStrupr},
    {"strlwr", kwStrlwr},
    {"strlen", kwStrlen},
    {"strtol", kwStrtol},
    {"strtod", kwStrtod},
    {"strsub", kwStrsub},
    {"strsplit", kwStrsplit},
    {"strjoin", kwStrjoin},
    {"sleep", kwSleep},
    {"time", kwTime},
    {"timems", kwTimems},
    {"t2day", kwT2day},
    {"t2dayofweek", kwT2dayofweek},
    {"t2hour", kwT2hour},
    {"t2minute", kwT2minute},
    {"t2month", kwT2month},
    {"t2second", kwT2second},
    {"t2year", kwT2year},
    {"t2string", kwT2string},
    {"urnbase", kwUrnbase},
    {"urnversion", kwUrnversion},
    {"u2inch", kwU2inch},
    {"u2mil", kwU2mil},
    {"u2mic", kwU2mic},
    {"u2mm", kwU2mm},
    {"inch2u", kwInch2u},
    {"mil2u", kwMil2u},
    {"mic2u", kwMic2u},
    {"mm2u", kwMm2u},
    {"abs", kwAbs},
    {"min", kwMin},
    {"max", kwMax},
    {"ceil", kwCeil},
    {"floor", kwFloor},
    {"round", kwRound},
    {"trunc", kwTrunc},
    {"frac", kwFrac},
    {"sin", kwSin},
    {"cos", kwCos},
    {"tan", kwTan},
    {"asin", kwAsin},
    {"acos", kwAcos},
    {"atan", kwAtan},
    {"exp", kwExp},
    {"log", kwLog},
    {"log10", kwLog10},
    {"pow", kwPow},
    {"sqrt", kwSqrt},
    {"dlgFileOpen", kwDlgFileOpen},
    {"dlgFileSave", kwDlgFileSave},
    {"dlgDirectory", kwDlgDirectory},
    {"dlgMessageBox", kwDlgMessageBox},
    {"dlgAccept", kwDlgAccept},
    {"dlgReject", kwDlgReject},
    {"dlgReset", kwDlgReset},
    {"dlgRedisplay", kwDlgRedisplay},
    {"dlgSelectionChanged", kwDlgSelectionChanged},
    {"dlgCell", kwDlgCell},
    {"dlgCheckBox", kwDlgCheckBox},
    {"dlgComboBox", kwDlgComboBox},
    {"dlgDialog", kwDlgDialog},
    {"dlgGridLayout", kwDlgGridLayout},
    {"dlgGroup", kwDlgGroup},
    {"dlgHBoxLayout", kwDlgHBoxLayout},
    {"dlgIntEdit", kwDlgIntEdit},
    {"dlgLabel", kwDlgLabel},
    {"dlgListBox", kwDlgListBox},
    {"dlgListView", kwDlgListView},
    {"dlgPushButton", kwDlgPushButton},
    {"dlgRadioButton", kwDlgRadioButton},
    {"dlgRealEdit", kwDlgRealEdit},
    {"dlgSpacing", kwDlgSpacing},
    {"dlgSpinBox", kwDlgSpinBox},
    {"dlgStretch", kwDlgStretch},
    {"dlgStringEdit", kwDlgStringEdit},
    {"dlgTabPage", kwDlgTabPage},
    {"dlgTabWidget", kwDlgTabWidget},
    {"dlgTextEdit", kwDlgTextEdit},
    {"dlgTextView", kwDlgTextView},
    {"dlgVBoxLayout", kwDlgVBoxLayout},
    {"project", kwProject},
    {"board", kwBoard},
    {"schematic", kwSchematic},
    {"sheet", kwSheet},
    {"module", kwModule},
    {"library", kwLibrary},
    {"deviceset", kwDeviceset},
    {"footprint", kwFootprint},
    {"package", kwFootprint},
    {"symbol", kwSymbol},
    {"ingroup", kwIngroup},
    {"clrgroup", kwClrgroup},
    {"setgroup", kwSetgroup},
    {"variant", kwVariant},
    {"setvariant", kwSetvariant},};

// The code is stored in the symbol entry and reaches the parser as the intValue of an object type
// token.
struct cObjectType {
  const char* name;
  uint8_t code;
};

// Two names may share a code: UL_PACKAGE and UL_FOOTPRINT are both 32 and so have the same
// members. The codes run from 6 to 53 without a gap.
const cObjectType ObjectTypes[] = {
    {"UL_ARC", 6},        {"UL_AREA", 7},        {"UL_ATTRIBUTE", 8},   {"UL_BOARD", 9},
    {"UL_BUS", 10},       {"UL_CIRCLE", 11},     {"UL_CLASS", 12},      {"UL_CONTACT", 13},
    {"UL_CONTACTREF", 14}, {"UL_DEVICE", 15},    {"UL_DEVICESET", 16},  {"UL_DIMENSION", 17},
    {"UL_ELEMENT", 18},   {"UL_ERROR", 19},      {"UL_FRAME", 20},      {"UL_GATE", 21},
    {"UL_GRID", 22},      {"UL_HOLE", 23},       {"UL_INSTANCE", 24},   {"UL_JUNCTION", 25},
    {"UL_LABEL", 26},     {"UL_LAYER", 27},      {"UL_LIBRARY", 28},    {"UL_MODULE", 29},
    {"UL_MODULEINST", 30}, {"UL_NET", 31},       {"UL_PACKAGE", 32},    {"UL_FOOTPRINT", 32},
    {"UL_PACKAGE3D", 33}, {"UL_PAD", 34},        {"UL_PART", 35},       {"UL_PIN", 36},
    {"UL_PINREF", 37},    {"UL_POLYGON", 38},    {"UL_PORT", 39},       {"UL_PORTREF", 40},
    {"UL_RECTANGLE", 41}, {"UL_SCHEMATIC", 42},  {"UL_SEGMENT", 43},    {"UL_SHEET", 44},
    {"UL_SIGNAL", 45},    {"UL_SMD", 46},        {"UL_SPLINE", 47},     {"UL_SYMBOL", 48},
    {"UL_TEXT", 49},      {"UL_VARIANT", 50},    {"UL_VARIANTDEF", 51}, {"UL_VIA", 52},
    {"UL_WIRE", 53},
};

// The number is the index into MemberTypes and the bit position in the member sets. It must fit in
// one byte, because the symbol entry keeps it in its code field; the list ends at 192.
struct cMember {
  const char* name;
  int number;
};

// In ASCII order; "footprint" and "footprints" share the numbers of "package" and
// "packages".
const cMember Members[] = {
    {"activedevice", 0},
    {"activetechnology", 1},
    {"addlevel", 2},
    {"airwireshidden", 3},
    {"align", 4},
    {"allnets", 5},
    {"allparts", 6},
    {"alwaysvectorfont", 7},
    {"angle", 8},
    {"angle1", 9},
    {"angle2", 10},
    {"arc", 11},
    {"arcs", 12},
    {"area", 13},
    {"area2", 14},
    {"attribute", 15},
    {"attributes", 16},
    {"border", 17},
    {"bus", 18},
    {"busses", 19},
    {"cap", 20},
    {"checked", 21},
    {"circles", 22},
    {"class", 23},
    {"classes", 24},
    {"clearance", 25},
    {"code", 26},
    {"color", 27},
    {"column", 28},
    {"columns", 29},
    {"constant", 30},
    {"contact", 31},
    {"contactrefs", 32},
    {"contacts", 33},
    {"contours", 34},
    {"curve", 35},
    {"defaultvalue", 36},
    {"description", 37},
    {"device", 38},
    {"devices", 39},
    {"deviceset", 40},
    {"devicesets", 41},
    {"diameter", 42},
    {"dimensions", 43},
    {"direction", 44},
    {"display", 45},
    {"distance", 46},
    {"dots", 47},
    {"drill", 48},
    {"drillsymbol", 49},
    {"dtype", 50},
    {"dx", 51},
    {"dy", 52},
    {"editable", 53},
    {"element", 54},
    {"elements", 55},
    {"elongation", 56},
    {"end", 57},
    {"errors", 58},
    {"extlength", 59},
    {"extoffset", 60},
    {"extwidth", 61},
    {"fill", 62},
    {"fillings", 63},
    {"flags", 64},
    {"font", 65},
    {"footprint", 107},
    {"footprints", 109},
    {"frames", 66},
    {"function", 67},
    {"gate", 68},
    {"gates", 69},
    {"grid", 70},
    {"headline", 71},
    {"holes", 72},
    {"id", 73},
    {"instance", 74},
    {"instances", 75},
    {"isolate", 76},
    {"junctions", 77},
    {"labels", 78},
    {"layer", 79},
    {"layers", 80},
    {"length", 81},
    {"libraries", 82},
    {"library", 83},
    {"librarylocallymodified", 84},
    {"libraryurn", 85},
    {"libraryversion", 86},
    {"linedistance", 87},
    {"locallymodified", 88},
    {"locked", 89},
    {"mirror", 90},
    {"module", 91},
    {"moduleinst", 92},
    {"moduleinsts", 93},
    {"modulename", 94},
    {"modulepart", 95},
    {"modulepath", 96},
    {"modules", 97},
    {"modulevariant", 98},
    {"multiple", 99},
    {"name", 100},
    {"net", 101},
    {"nets", 102},
    {"number", 103},
    {"offset", 104},
    {"on", 105},
    {"orphans", 106},
    {"package", 107},
    {"package3d", 108},
    {"packages", 109},
    {"packages3d", 110},
    {"pad", 111},
    {"part", 112},
    {"parts", 113},
    {"pieces", 114},
    {"pin", 115},
    {"pinrefs", 116},
    {"pins", 117},
    {"polygons", 118},
    {"populate", 119},
    {"port", 120},
    {"portrefs", 121},
    {"ports", 122},
    {"pour", 123},
    {"precision", 124},
    {"prefix", 125},
    {"radius", 126},
    {"rank", 127},
    {"ratio", 128},
    {"rectangles", 129},
    {"roundness", 130},
    {"route", 131},
    {"routetag", 132},
    {"row", 133},
    {"rows", 134},
    {"s1", 135},
    {"s2", 136},
    {"s3", 137},
    {"s4", 138},
    {"s5", 139},
    {"s6", 140},
    {"segments", 141},
    {"shape", 142},
    {"sheet", 143},
    {"sheets", 144},
    {"signal", 145},
    {"signals", 146},
    {"signature", 147},
    {"size", 148},
    {"smashed", 149},
    {"smd", 150},
    {"spacing", 151},
    {"spin", 152},
    {"splines", 153},
    {"start", 154},
    {"state", 155},
    {"style", 156},
    {"swaplevel", 157},
    {"symbol", 158},
    {"symbols", 159},
    {"technologies", 160},
    {"technology", 161},
    {"text", 162},
    {"texts", 163},
    {"thermals", 164},
    {"type", 165},
    {"unit", 166},
    {"unitdist", 167},
    {"urn", 168},
    {"used", 169},
    {"value", 170},
    {"variantdef", 171},
    {"variantdefs", 172},
    {"variants", 173},
    {"verticaltext", 174},
    {"vias", 175},
    {"visible", 176},
    {"width", 177},
    {"wires", 178},
    {"x", 179},
    {"x1", 180},
    {"x2", 181},
    {"x3", 182},
    {"xc", 183},
    {"xref", 184},
    {"xreflabel", 185},
    {"xrefpart", 186},
    {"xrefs", 187},
    {"y", 188},
    {"y1", 189},
    {"y2", 190},
    {"y3", 191},
    {"yc", 192},
};

// The value type of each member number, then the end marker.
const uint8_t MemberTypes[] = {
    15, 4, 2, 2, 2, 159, 163, 2, 3, 3, 3, 6, 134, 7, 7, 4, 136, 2, 4, 138, 2, 2, 139, 12, 140, 2, 2, 2,
    4, 2, 2, 13, 142, 141, 181, 3, 4, 4, 15, 143, 16, 144, 2, 145, 2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 18,
    146, 2, 2, 147, 2, 2, 2, 2, 181, 2, 2, 148, 2, 21, 149, 22, 4, 151, 4, 24, 152, 2, 153, 154, 2,
    155, 2, 156, 4, 2, 4, 2, 2, 2, 2, 2, 29, 30, 158, 4, 35, 4, 157, 4, 2, 4, 4, 159, 2, 2, 2, 2, 32,
    33, 160, 161, 34, 35, 163, 181, 36, 165, 164, 166, 2, 39, 168, 167, 2, 2, 4, 2, 2, 2, 169, 2, 2, 4,
    4, 2, 4, 4, 4, 4, 4, 4, 171, 2, 2, 172, 4, 173, 4, 2, 2, 46, 2, 2, 175, 2, 2, 2, 2, 48, 176, 4, 4,
    49, 177, 2, 2, 2, 2, 4, 2, 4, 51, 179, 178, 2, 180, 2, 2, 181, 2, 2, 2, 2, 2, 2, 4, 4, 149, 2, 2,
    2, 2, 2
    , UlpMemberCount};


// One row of the table below. UL_AREA, for example, lists 180, 189, 181 and 190, which are x1, y1,
// x2 and y2 in Members. An object type without a row ends up with an empty set, so IsMemberOf
// denies it all members.
struct cMemberSet {
  int type;
  // Each number must be below UlpMemberCount; std::bitset::set throws for a position beyond its
  // size.
  std::vector<int> members;
};

// The members each object type accepts: data members, then loop members.
const cMemberSet MemberSets[] = {
  {UL_ARC, {9, 10, 20, 79, 126, 177, 180, 189, 181, 190, 183, 192}},
  {UL_AREA, {180, 189, 181, 190}},
  {UL_ATTRIBUTE, {30, 36, 45, 100, 162, 170}},
  {UL_BOARD, {7, 13, 21, 37, 70, 71, 100, 174, 12, 16, 22, 24, 43, 55, 58, 66, 72, 80, 82, 118, 129, 146, 153, 163, 172, 178}},
  {UL_BUS, {100, 141}},
  {UL_CIRCLE, {79, 126, 177, 179, 188}},
  {UL_CLASS, {25, 48, 100, 103, 177}},
  {UL_CONTACT, {100, 111, 145, 150, 179, 188, 118, 178}},
  {UL_CONTACTREF, {31, 54, 131, 132}},
  {UL_DEVICE, {1, 13, 37, 71, 83, 85, 86, 100, 107, 125, 160, 170, 16, 69, 110}},
  {UL_DEVICESET, {0, 13, 37, 71, 83, 84, 85, 86, 88, 100, 125, 168, 170, 39, 69}},
  {UL_DIMENSION, {50, 59, 60, 61, 79, 124, 128, 148, 166, 176, 177, 180, 189, 181, 190, 182, 191, 163, 178}},
  {UL_ELEMENT, {8, 15, 28, 89, 90, 100, 107, 108, 119, 133, 149, 152, 170, 179, 188, 16, 163, 173}},
  {UL_ERROR, {13, 14, 26, 37, 79, 94, 135, 136, 137, 138, 139, 140, 143, 147, 155, 165, 179, 188, 34}},
  {UL_FRAME, {17, 29, 79, 134, 180, 189, 181, 190, 163, 178}},
  {UL_GATE, {2, 100, 157, 158, 179, 188}},
  {UL_GRID, {46, 47, 99, 105, 166, 167}},
  {UL_HOLE, {42, 48, 49, 179, 188}},
  {UL_INSTANCE, {8, 28, 68, 90, 100, 112, 133, 143, 149, 170, 179, 188, 16, 163, 187}},
  {UL_JUNCTION, {42, 179, 188}},
  {UL_LABEL, {8, 79, 90, 152, 162, 179, 184, 188, 178}},
  {UL_LAYER, {27, 62, 100, 103, 169, 176}},
  {UL_LIBRARY, {37, 53, 70, 71, 73, 100, 39, 41, 80, 109, 110, 159}},
  {UL_MODULE, {37, 51, 52, 71, 100, 125, 113, 122, 144, 172}},
  {UL_MODULEINST, {8, 28, 90, 91, 98, 100, 104, 133, 143, 149, 179, 188, 163, 178}},
  {UL_NET, {23, 28, 100, 133, 116, 121, 141}},
  {UL_PACKAGE, {13, 37, 71, 83, 84, 85, 86, 88, 100, 168, 12, 22, 33, 43, 66, 72, 118, 129, 163, 178}},
  {UL_PACKAGE3D, {37, 71, 83, 85, 86, 100, 168}},
  {UL_PAD, {8, 42, 48, 49, 56, 64, 100, 142, 145, 179, 188}},
  {UL_PART, {15, 38, 40, 91, 95, 96, 100, 108, 119, 170, 16, 75, 173}},
  {UL_PIN, {8, 31, 44, 67, 81, 100, 101, 131, 157, 176, 179, 188, 22, 33, 163, 178}},
  {UL_PINREF, {74, 112, 115}},
  {UL_POLYGON, {76, 79, 106, 123, 127, 151, 164, 177, 34, 63, 178}},
  {UL_PORT, {17, 18, 44, 100, 101, 179, 188, 102, 163, 178}},
  {UL_PORTREF, {92, 120}},
  {UL_RECTANGLE, {8, 79, 180, 189, 181, 190}},
  {UL_SCHEMATIC, {7, 21, 37, 70, 71, 100, 174, 185, 186, 5, 6, 16, 24, 58, 80, 82, 97, 102, 113, 144, 172}},
  {UL_SEGMENT, {77, 78, 116, 121, 163, 178}},
  {UL_SHEET, {13, 37, 71, 103, 12, 19, 22, 43, 66, 75, 93, 102, 113, 118, 129, 163, 178}},
  {UL_SIGNAL, {3, 23, 100, 12, 32, 118, 175, 178}},
  {UL_SMD, {8, 51, 52, 64, 79, 100, 130, 145, 179, 188}},
  {UL_SPLINE, {79, 177, 178}},
  {UL_SYMBOL, {13, 37, 71, 83, 84, 85, 86, 88, 100, 168, 12, 22, 43, 66, 117, 118, 129, 163, 178}},
  {UL_TEXT, {4, 8, 65, 79, 87, 90, 128, 148, 152, 170, 179, 188, 178}},
  {UL_VARIANT, {119, 161, 170, 171}},
  {UL_VARIANTDEF, {100}},
  {UL_VIA, {42, 48, 49, 57, 64, 142, 154, 179, 188}},
  {UL_WIRE, {11, 20, 35, 79, 156, 177, 180, 189, 181, 190, 114}},
};

struct cIntConstant {
  const char* name;
  // The symbol entries point at this field instead of copying it, so the array has to live as long
  // as any symbol table. Being static data, it does.
  int value;
};

// Programs read these names as integer literals: the scanner replaces ALIGN_CENTER by 4 before the
// parser sees it. Different names may carry the same number, since a lookup goes from name to
// value and not back.
const cIntConstant IntConstants[] = {
    {"KELVO_VERSION", 9},
    {"KELVO_RELEASE", 6},
    {"EXIT_SUCCESS", 0},
    {"EXIT_FAILURE", -1},
    {"INT_MAX", 2147483647},
    {"INT_MIN", INT_MIN},
    {"ALIGN_BOTTOM_LEFT", 0},
    {"ALIGN_BOTTOM_CENTER", 1},
    {"ALIGN_BOTTOM_RIGHT", 2},
    {"ALIGN_CENTER_LEFT", 3},
    {"ALIGN_CENTER", 4},
    {"ALIGN_CENTER_RIGHT", 5},
    {"ALIGN_TOP_LEFT", 6},
    {"ALIGN_TOP_CENTER", 7},
    {"ALIGN_TOP_RIGHT", 8},
    {"ALWAYS_VECTOR_FONT_GUI", 2},
    {"ALWAYS_VECTOR_FONT_PERSISTENT", 1},
    {"ATTRIBUTE_DISPLAY_FLAG_OFF", 0},
    {"ATTRIBUTE_DISPLAY_FLAG_NAME", 2},
    {"ATTRIBUTE_DISPLAY_FLAG_VALUE", 1},
    {"CAP_FLAT", 0},
    {"CAP_ROUND", 1},
    {"CONTACT_ROUTE_ALL", 0},
    {"CONTACT_ROUTE_ANY", 1},
    {"DIMENSION_PARALLEL", 0},
    {"DIMENSION_HORIZONTAL", 1},
    {"DIMENSION_VERTICAL", 2},
    {"DIMENSION_RADIUS", 3},
    {"DIMENSION_DIAMETER", 4},
    {"DIMENSION_ANGLE", 5},
    {"DIMENSION_LEADER", 6},
    {"ERROR_STATE_ACTIVE", 0},
    {"ERROR_STATE_PROCESSED", 1},
    {"ERROR_STATE_APPROVED", 2},
    {"ERROR_TYPE_NONE", 0},
    {"ERROR_TYPE_WARNING", 1},
    {"ERROR_TYPE_ERROR", 2},
    {"ERROR_TYPE_CONSISTENCY", 3},
    {"FONT_VECTOR", 0},
    {"FONT_PROPORTIONAL", 1},
    {"FONT_FIXED", 2},
    {"FRAME_BORDER_BOTTOM", 1},
    {"FRAME_BORDER_RIGHT", 2},
    {"FRAME_BORDER_TOP", 4},
    {"FRAME_BORDER_LEFT", 8},
    {"GATE_ADDLEVEL_MUST", 0},
    {"GATE_ADDLEVEL_CAN", 1},
    {"GATE_ADDLEVEL_NEXT", 2},
    {"GATE_ADDLEVEL_REQUEST", 3},
    {"GATE_ADDLEVEL_ALWAYS", 4},
    {"GRID_UNIT_MIC", 0},
    {"GRID_UNIT_MM", 1},
    {"GRID_UNIT_MIL", 2},
    {"GRID_UNIT_INCH", 3},
    {"LAYER_TOP", 1},
    {"LAYER_BOTTOM", 16},
    {"LAYER_PADS", 17},
    {"LAYER_VIAS", 18},
    {"LAYER_UNROUTED", 19},
    {"LAYER_DIMENSION", 20},
    {"LAYER_TPLACE", 21},
    {"LAYER_BPLACE", 22},
    {"LAYER_TORIGINS", 23},
    {"LAYER_BORIGINS", 24},
    {"LAYER_TNAMES", 25},
    {"LAYER_BNAMES", 26},
    {"LAYER_TVALUES", 27},
    {"LAYER_BVALUES", 28},
    {"LAYER_TSTOP", 29},
    {"LAYER_BSTOP", 30},
    {"LAYER_TCREAM", 31},
    {"LAYER_BCREAM", 32},
    {"LAYER_TFINISH", 33},
    {"LAYER_BFINISH", 34},
    {"LAYER_TGLUE", 35},
    {"LAYER_BGLUE", 36},
    {"LAYER_TTEST", 37},
    {"LAYER_BTEST", 38},
    {"LAYER_TKEEPOUT", 39},
    {"LAYER_BKEEPOUT", 40},
    {"LAYER_TRESTRICT", 41},
    {"LAYER_BRESTRICT", 42},
    {"LAYER_VRESTRICT", 43},
    {"LAYER_DRILLS", 44},
    {"LAYER_HOLES", 45},
    {"LAYER_MILLING", 46},
    {"LAYER_MEASURES", 47},
    {"LAYER_DOCUMENT", 48},
    {"LAYER_REFERENCE", 49},
    {"LAYER_TDOCU", 51},
    {"LAYER_BDOCU", 52},
    {"LAYER_NETS", 91},
    {"LAYER_BUSSES", 92},
    {"LAYER_PINS", 93},
    {"LAYER_SYMBOLS", 94},
    {"LAYER_NAMES", 95},
    {"LAYER_VALUES", 96},
    {"LAYER_INFO", 97},
    {"LAYER_GUIDE", 98},
    {"LAYER_USER", 100},
    {"BUS_NAME_LENGTH", 20},
    {"CONTACT_NAME_LENGTH", 8},
    {"DEVICE_NAME_LENGTH", 10},
    {"DEVICE_PREFIX_LENGTH", 3},
    {"ELEMENT_NAME_LENGTH", 8},
    {"ELEMENT_VALUE_LENGTH", 14},
    {"GATE_NAME_LENGTH", 8},
    {"INSTANCE_NAME_LENGTH", 16},
    {"LAYER_NAME_LENGTH", 9},
    {"LIBRARY_NAME_LENGTH", 8},
    {"NET_NAME_LENGTH", 8},
    {"PACKAGE_NAME_LENGTH", 8},
    {"PAD_NAME_LENGTH", 8},
    {"PART_NAME_LENGTH", 8},
    {"PART_VALUE_LENGTH", 14},
    {"PIN_NAME_LENGTH", 10},
    {"PORT_NAME_LENGTH", 14},
    {"SIGNAL_NAME_LENGTH", 8},
    {"SMD_NAME_LENGTH", 8},
    {"SYMBOL_NAME_LENGTH", 8},
    {"MODULE_BORDER_BOTTOM", 0},
    {"MODULE_BORDER_RIGHT", 1},
    {"MODULE_BORDER_TOP", 2},
    {"MODULE_BORDER_LEFT", 3},
    {"PAD_FLAG_FIRST", 8},
    {"PAD_FLAG_STOP", 1},
    {"PAD_FLAG_THERMALS", 4},
    {"PAD_SHAPE_SQUARE", 0},
    {"PAD_SHAPE_ROUND", 1},
    {"PAD_SHAPE_OCTAGON", 2},
    {"PAD_SHAPE_LONG", 3},
    {"PAD_SHAPE_OFFSET", 4},
    {"PAD_SHAPE_ANNULUS", 5},
    {"PAD_SHAPE_THERMAL", 6},
    {"PALETTE_TYPES", 3},
    {"PALETTE_BLACK", 0},
    {"PALETTE_WHITE", 1},
    {"PALETTE_COLORED", 2},
    {"PALETTE_ENTRIES", 64},
    {"PIN_DIRECTION_NC", 0},
    {"PIN_DIRECTION_IN", 1},
    {"PIN_DIRECTION_OUT", 2},
    {"PIN_DIRECTION_IO", 3},
    {"PIN_DIRECTION_OC", 4},
    {"PIN_DIRECTION_PWR", 5},
    {"PIN_DIRECTION_PAS", 6},
    {"PIN_DIRECTION_HIZ", 7},
    {"PIN_DIRECTION_SUP", 8},
    {"PIN_FUNCTION_FLAG_NONE", 0},
    {"PIN_FUNCTION_FLAG_DOT", 1},
    {"PIN_FUNCTION_FLAG_CLK", 2},
    {"PIN_LENGTH_POINT", 0},
    {"PIN_LENGTH_SHORT", 1},
    {"PIN_LENGTH_MIDDLE", 2},
    {"PIN_LENGTH_LONG", 3},
    {"PIN_VISIBLE_FLAG_OFF", 0},
    {"PIN_VISIBLE_FLAG_PAD", 1},
    {"PIN_VISIBLE_FLAG_PIN", 2},
    {"POLYGON_POUR_SOLID", 0},
    {"POLYGON_POUR_HATCH", 1},
    {"POLYGON_POUR_CUTOUT", 2},
    {"SMD_FLAG_CREAM", 2},
    {"SMD_FLAG_STOP", 1},
    {"SMD_FLAG_THERMALS", 4},
    {"VERTICAL_TEXT_UP", 0},
    {"VERTICAL_TEXT_DOWN", 1},
    {"VIA_FLAG_STOP", 1},
    {"VIA_SHAPE_SQUARE", 0},
    {"VIA_SHAPE_ROUND", 1},
    {"VIA_SHAPE_OCTAGON", 2},
    {"VIA_SHAPE_ANNULUS", 5},
    {"VIA_SHAPE_THERMAL", 6},
    {"WIRE_STYLE_CONTINUOUS", 0},
    {"WIRE_STYLE_LONGDASH", 1},
    {"WIRE_STYLE_SHORTDASH", 2},
    {"WIRE_STYLE_DASHDOT", 3},
};

struct cRealConstant {
  const char* name;
  // Reached through a pointer from the symbol entry, like the integer constants.
  double value;
};

// The limits come from <cfloat>. REAL_MIN is therefore the smallest positive normalised value, not
// the most negative one, and REAL_EPSILON is the distance from 1.0 to the next double.
const cRealConstant RealConstants[] = {
    {"PI", 3.141592653589793},
    {"REAL_EPSILON", DBL_EPSILON},
    {"REAL_MAX", DBL_MAX},
    {"REAL_MIN", DBL_MIN},
};

// The string constants computed once per process; kelvo_epf is the table's own.
struct cStringConstants {
  QByteArray signature;
  QByteArray path;
  // The resolved folder of the executable, with links followed where that works.
  QByteArray dir;
  // The first of these that is not empty: the KELVO_HOME environment variable, the user's
  // documents folder, the program folder.
  QByteArray home;
  QByteArray os;
};

// A function-local static, so the values are computed when the first symbol table is built and
// stay the same for the rest of the process. A later change of KELVO_HOME has no effect.
// QCoreApplication must exist by the time of the first call, because the executable path is asked
// from it. The entries of every table point into this one object.
const cStringConstants& StringConstants()
{
  static const cStringConstants values = [] {
    cStringConstants v;
    const QString executable = QCoreApplication::applicationFilePath();
    QString folder = QFileInfo(executable).canonicalPath();
    // canonicalPath gives an empty string when the file cannot be found, so there is a second
    // source for the folder.
    if (folder.isEmpty())
      folder = GetProgramFolder();
    v.signature = GetProgramBanner().toLatin1();
    v.path = executable.toLocal8Bit();
    v.dir = folder.toLocal8Bit();
    QString home = qEnvironmentVariable("KELVO_HOME");
    if (home.isEmpty())
      home = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Runs after folder has its final value, because the folder is the last resort for the home
    // directory too.
    if (home.isEmpty())
      home = folder;
    v.home = home.toLocal8Bit();
    v.os = GetOsName().toLatin1();
    return v;
  }();
  return values;
}

} // namespace UlpSymbols

using namespace UlpSymbols;

// A shift-and-fold hash over the bytes. For "x1" it computes 120 * 16 + 49 = 1969 and reduces that
// to a bucket number. Each lookup and each insertion must use this same function, or an entry
// would be searched for in the wrong chain.
unsigned UlpHash(const QByteArray& name)
{
  uint32_t h = 0;
  for (char ch : name) {
    // The cast keeps bytes above 127 from being added as negative numbers where char is signed.
    h = h * 16 + static_cast<uint8_t>(ch);
    // In a name made of letters, the seventh character is the first to reach the top four bits.
    // They are folded back into bits 4 to 7 and then cleared, which keeps h below 2^28, so the
    // next multiplication by 16 loses nothing.
    const uint32_t g = h & 0xF0000000u;
    if (g != 0)
      h = (h ^ (g >> 24)) & 0x0FFFFFFFu;
  }
  return h % UlpHashBuckets;
}

// The marker after the last type has the value UlpMemberCount and must sit exactly at that index.
// If a type is missing or one too many, the marker moves and the test fails. The size is compared
// first, so a table that is too short is not read past its end. The test covers the length of the
// list, not the order of the types.
bool CheckUlpMemberTypes(const uint8_t* types, int size)
{
  return size > UlpMemberCount && types[UlpMemberCount] == UlpMemberCount;
}

// Fills the four built-in tables, which no other method here adds to, then the member sets, and
// finally opens the outermost scope.
cUlpSymbolTable::cUlpSymbolTable()
    : keywords(UlpHashBuckets, nullptr), objectTypes(UlpHashBuckets, nullptr), members(UlpHashBuckets, nullptr),
      constants(UlpHashBuckets, nullptr)
{
  const cStringConstants& strings = StringConstants();
  const QString project = GetProjectDirectory();
  // With no project open the constant kelvo_epf still exists but holds an empty string, so a
  // program that uses the name still gets a string constant.
  kelvoEpf = project.isEmpty() ? QByteArray() : (project + QStringLiteral("/kelvo.epf")).toLocal8Bit();

  // The token is split over two bytes: for kwChar, 0x121, the flags get the class bits with 1 and
  // the code gets 0x21. Only five high bits have room beside the class.
  for (const cKeyword& keyword : Keywords)
    Enter(keywords, keyword.name, static_cast<uint8_t>(usKeyword | (keyword.token >> 8 & 0x1f)),
          static_cast<uint8_t>(keyword.token & 0xff));
  for (const cObjectType& objectType : ObjectTypes)
    Enter(objectTypes, objectType.name, usObjectType, objectType.code);
  for (const cMember& member : Members)
    Enter(members, member.name, usMember, static_cast<uint8_t>(member.number));
  // The type in the code field tells UlpNameToken which pointer of the value to read, so the two
  // must be set together and agree.
  for (const cIntConstant& constant : IntConstants)
    Enter(constants, constant.name, usConstant | ufConstant, utInt)->value.intValue = &constant.value;
  for (const cRealConstant& constant : RealConstants)
    Enter(constants, constant.name, usConstant | ufConstant, utReal)->value.realValue = &constant.value;
  // The first five values belong to the process-wide object, but kelvo_epf points at a member of
  // this table. That ties its entry to this very object and not to a copy of it.
  const struct {
    const char* name;
    const QByteArray* value;
  } stringConstants[] = {{"KELVO_SIGNATURE", &strings.signature}, {"KELVO_PATH", &strings.path},
                         {"KELVO_DIR", &strings.dir},             {"KELVO_HOME", &strings.home},
                         {"OS_SIGNATURE", &strings.os},           {"kelvo_epf", &kelvoEpf}};
  for (const auto& constant : stringConstants)
    Enter(constants, constant.name, usConstant | ufConstant, utString)->value.stringValue = constant.value;

  BuildMemberSets();
  // The outermost scope. LookupOrDeclare, Define and TableOf use scopes.back() without a test, so
  // at least one scope has to exist from here on; PopScope refuses to remove this one.
  scopes.push_back(cScope{cBuckets(UlpHashBuckets, nullptr), 0});
}

// Walks the bucket chains and sorts the result, because the order in the table follows the hash
// and means nothing to a reader. Second spellings such as "package" are listed as names of their
// own. A class that has no built-in table yields the names of the innermost scope.
QStringList cUlpSymbolTable::GetBuiltInNames(uint8_t symbolClass) const
{
  QStringList names;
  for (const cUlpSymbol* bucket : TableOf(symbolClass))
    for (const cUlpSymbol* entry = bucket; entry; entry = entry->next)
      names << QString::fromLatin1(entry->name);
  names.sort();
  return names;
}

cUlpSymbolTable::~cUlpSymbolTable()
{
  for (cScope& scope : scopes)
    FreeTable(scope.buckets);
  FreeTable(keywords);
  FreeTable(objectTypes);
  FreeTable(members);
  FreeTable(constants);
}

// Turns the readable lists into one bitset for each object type, so that IsMemberOf is a single
// bit test. The type list is checked first, since the member numbers are used as indexes into it.
void cUlpSymbolTable::BuildMemberSets()
{
  if (!CheckUlpMemberTypes(MemberTypes, static_cast<int>(sizeof(MemberTypes))))
    Abort(QStringLiteral("Inconsistent member name list!"));
  // Starts with all sets empty; types that have no row in MemberSets stay that way.
  memberSets.assign(UlpObjectTypeCount, std::bitset<UlpMemberCount>());
  for (const cMemberSet& set : MemberSets)
    for (int member : set.members)
      memberSets[set.type].set(member);
}

// Compares the full name within the chain, because different names can share a bucket. Case
// counts: "Board" does not find "board".
cUlpSymbol* cUlpSymbolTable::Find(const cBuckets& table, const QByteArray& name)
{
  for (cUlpSymbol* entry = table[UlpHash(name)]; entry; entry = entry->next)
    if (entry->name == name)
      return entry;
  return nullptr;
}

// Does not look for an existing entry of the same name. The new one goes to the head of its chain
// and would hide an older one, so LookupOrDeclare and Define search before they call this. The
// entry belongs to the table until FreeTable deletes it.
cUlpSymbol* cUlpSymbolTable::Enter(cBuckets& table, const QByteArray& name, uint8_t flags, uint8_t code)
{
  auto* entry = new cUlpSymbol;
  entry->name = name;
  entry->flags = flags;
  entry->code = code;
  cUlpSymbol*& head = table[UlpHash(name)];
  entry->next = head;
  head = entry;
  return entry;
}

// Works through a reference to each bucket head, so the buckets are null afterwards and a second
// call finds nothing to delete. What an entry's value points to is not deleted here.
void cUlpSymbolTable::FreeTable(cBuckets& table)
{
  for (cUlpSymbol*& head : table) {
    while (head) {
      cUlpSymbol* next = head->next;
      delete head;
      head = next;
    }
  }
}

// Resolves in a fixed order: a member if one is expected, then the built-in names, then the scopes
// from the inside out, and at last a new entry. It does not return null. Because built-in names
// come before the scopes, a program cannot hide a keyword or a built-in constant with a variable
// of its own.
cUlpSymbol* cUlpSymbolTable::LookupOrDeclare(const QByteArray& name)
{
  // Members are tried first because some are keywords as well: "library" is member 83 when the
  // type is UL_DEVICE and the keyword kwLibrary elsewhere.
  if (memberContext) {
    const int type = memberContext;
    // Cleared before the search, so it applies to one name only, even when that name turns out not
    // to be a member and is looked up in the ordinary way.
    memberContext = 0;
    if (cUlpSymbol* member = Find(members, name))
      if (IsMemberOf(type, member->code))
        return member;
  }
  for (const cBuckets* table : {&keywords, &objectTypes, &constants})
    if (cUlpSymbol* entry = Find(*table, name))
      return entry;
  // The innermost scope comes first, so a local name hides the same name further out.
  for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope)
    if (cUlpSymbol* entry = Find(scope->buckets, name))
      return entry;
  // Kind 0 marks the name as seen but not yet defined. It goes into the innermost scope, where
  // Define looks for it, and disappears with that scope if nothing defines it.
  return Enter(scopes.back().buckets, name, 0, 0);
}

// The low five bits of kind become flags and the high byte becomes the code. The result is
// non-null in all cases: after a duplicate has been reported, the caller gets the existing entry
// with its old kind.
cUlpSymbol* cUlpSymbolTable::Define(const QByteArray& name, uint16_t kind)
{
  // Searches the innermost scope alone. When the name is known from an outer scope, a new entry is
  // made that hides the outer one until this scope is closed.
  cUlpSymbol* entry = Find(scopes.back().buckets, name);
  if (!entry)
    return Enter(scopes.back().buckets, name, static_cast<uint8_t>(kind & 0x1f), static_cast<uint8_t>(kind >> 8));
  if (entry->IsUndefined()) {
    // Entered by the scanner when it first read the name.
    SetKind(entry, kind);
    return entry;
  }
  if (cUlpContext* context = GetUlpContext())
    context->ReportError(TR("Symbol '%1' is already defined").arg(QString::fromLatin1(name)), QString(), 0,
                         mkError | mbOk);
  return entry;
}

// Keeps the class bits and replaces the rest: a kind of 0x0203 sets the code to 2 and the lower
// flags to 3. Flags set earlier are lost unless kind contains them. A null entry is ignored.
void cUlpSymbolTable::SetKind(cUlpSymbol* entry, uint16_t kind)
{
  if (!entry)
    return;
  entry->flags = static_cast<uint8_t>((entry->flags & usClassMask) | (kind & 0x1f));
  entry->code = static_cast<uint8_t>(kind >> 8);
}

// Each call needs a matching PopScope, even when it returns false. The outermost scope counts
// towards UlpMaxScopes.
bool cUlpSymbolTable::PushScope()
{
  cUlpContext* context = GetUlpContext();
  if (static_cast<int>(scopes.size()) >= UlpMaxScopes) {
    // Counted, so that the parser's matching PopScope takes nothing away; the error
    // keeps the program from running.
    ++refusedScopes;
    if (context)
      context->ReportError(TR("Too many nested blocks"), QString(), 0, mkError | mbOk);
    return false;
  }
  // The declaration type in force is stored with the new scope, so that declarations inside a
  // block cannot change the one outside it; PopScope writes it back.
  scopes.push_back(cScope{cBuckets(UlpHashBuckets, nullptr), context ? context->declarationType : 0});
  return true;
}

void cUlpSymbolTable::PopScope()
{
  // Refused scopes are the innermost ones, so they are the first to close. With one scope refused,
  // the first PopScope only lowers the counter and the next one removes a real scope.
  if (refusedScopes > 0) {
    --refusedScopes;
    return;
  }
  // The outermost scope stays until the destructor; a surplus call has no effect.
  if (scopes.size() <= 1)
    return;
  // Has to happen before pop_back, which destroys the saved type together with the scope.
  if (cUlpContext* context = GetUlpContext())
    context->declarationType = scopes.back().declarationType;
  // The buckets hold raw pointers, so removing the scope alone would leak its entries. Pointers to
  // symbols of this scope end here.
  FreeTable(scopes.back().buckets);
  scopes.pop_back();
}

// The reverse of the keyword lookup, done by a plain search through the list. A token without a
// row gives a null string.
QString cUlpSymbolTable::GetKeywordName(int token) const
{
  for (const cKeyword& keyword : Keywords)
    if (keyword.token == token)
      return QString::fromLatin1(keyword.name);
  return QString();
}

QString cUlpSymbolTable::GetMemberName(int member) const
{
  // The last name of a number is its own: "package", not its second name "footprint".
  QString name;
  // The loop runs on after a match so that the later row wins: 107 is first "footprint" and then
  // "package".
  for (const cMember& entry : Members)
    if (entry.number == member)
      name = QString::fromLatin1(entry.name);
  return name;
}

// Answers 0 for a number outside the list, so callers may pass an unchecked member number.
uint8_t cUlpSymbolTable::GetMemberType(int member)
{
  return member >= 0 && member < UlpMemberCount ? MemberTypes[member] : 0;
}

// Both numbers are checked before the bitset is touched. The order matters: the vector does not
// check its index, and std::bitset::test throws for a position out of range.
bool cUlpSymbolTable::IsMemberOf(int objectType, int member) const
{
  return objectType >= 0 && objectType < UlpObjectTypeCount && member >= 0 && member < UlpMemberCount &&
         memberSets[objectType].test(member);
}

// Finds built-in constants only; variables and other names of the program are not considered, and
// an unknown name gives null.
const cUlpSymbol* cUlpSymbolTable::FindConstant(const QByteArray& name) const
{
  return Find(constants, name);
}

// Any class other than the four built-in ones means the names of the program, and of those just
// the innermost scope.
const cUlpSymbolTable::cBuckets& cUlpSymbolTable::TableOf(uint8_t symbolClass) const
{
  return symbolClass == usKeyword      ? keywords
         : symbolClass == usObjectType ? objectTypes
         : symbolClass == usMember     ? members
         : symbolClass == usConstant   ? constants
                                       : scopes.back().buckets;
}

// For the names of a program this includes entries that the scanner has made but nothing has
// defined yet.
int cUlpSymbolTable::CountEntries(uint8_t symbolClass) const
{
  int count = 0;
  for (const cUlpSymbol* head : TableOf(symbolClass))
    for (const cUlpSymbol* entry = head; entry; entry = entry->next)
      ++count;
  return count;
}
