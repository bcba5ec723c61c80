// The design rules and net classes that an older board carries in its trailing blocks,
// or that an older design-rules text file gives: the record they are read into, in the
// older drawings' own units (0.1 micrometre), and the blocks they come from.
#pragma once

#include <QString>

class QTextStream;

#include <cstddef>
#include <cstdint>

namespace Update60Functions {

class AnyObject;
class BoardObject;
class DrawingObject;
struct tUpdateProgress;

enum : std::uint32_t {
  NetClassStartMarker = 0x87654321u,
  NetClassEndMarker = 0x89ABCDEFu,
  DesignRulesStartMarker = 0x12345678u,
  DesignRulesEndMarker = 0xFEDCBA98u,
};

struct tNetClass {
  enum : int { Classes = 8, PayloadSize = 48 };

  QString name;
  // The payload: markers, sizes and clearances, contiguous as the block holds them.
  std::uint32_t startMarker = NetClassStartMarker;
  std::int32_t width = 0;
  std::int32_t drill = 0;
  std::int32_t clearance[Classes] = {};
  std::uint32_t endMarker = NetClassEndMarker;
};

// Empty name, sizes and clearances 0, both markers set.
void InitNetClass(tNetClass& netClass);

// How a value of the parameter block is stored and how a text gives it.
enum class tRuleKind {
  Length, // int32 in 0.1 micrometre
  Integer, // int32
  Real, // double
  Flag, // byte, 1 when the text's integer is non-zero
  Byte, // byte, the low 8 bits of the text's integer
};

struct tRuleField {
  const char* name;
  int offset;
  tRuleKind kind;
};

struct tDesignRules {
  enum : int { ParamsSize = 430, CopperLayers = 16, IsolateLayers = 15 };
  // Byte offsets of the parameter block.
  enum Offset : int {
    startMarker = 0,
    mdWireWire = 4,
    mdWirePad = 8,
    mdWireVia = 12,
    mdPadPad = 16,
    mdPadVia = 20,
    mdViaVia = 24,
    mdSmdPad = 28,
    mdSmdVia = 32,
    mdSmdSmd = 36,
    mdViaViaSameLayer = 40,
    mnLayersViaInSmd = 44,
    mdCopperDimension = 48,
    mdDrill = 56,
    mdSmdStop = 64,
    msWidth = 68,
    msDrill = 72,
    msMicroVia = 76,
    msBlindViaRatio = 80,
    rvPadTop = 88,
    rvPadInner = 96,
    rvPadBottom = 104,
    rvViaOuter = 112,
    rvViaInner = 120,
    rvMicroViaOuter = 128,
    rvMicroViaInner = 136,
    rlMinPadTop = 144,
    rlMaxPadTop = 148,
    rlMinPadInner = 152,
    rlMaxPadInner = 156,
    rlMinPadBottom = 160,
    rlMaxPadBottom = 164,
    rlMinViaOuter = 168,
    rlMaxViaOuter = 172,
    rlMinViaInner = 176,
    rlMaxViaInner = 180,
    rlMinMicroViaOuter = 184,
    rlMaxMicroViaOuter = 188,
    rlMinMicroViaInner = 192,
    rlMaxMicroViaInner = 196,
    psTop = 200,
    psBottom = 204,
    psFirst = 208,
    mvStopFrame = 212,
    mvCreamFrame = 220,
    mlMinStopFrame = 228,
    mlMaxStopFrame = 232,
    mlMinCreamFrame = 236,
    mlMaxCreamFrame = 240,
    mlViaStopLimit = 244,
    srRoundness = 248,
    srMinRoundness = 256,
    srMaxRoundness = 260,
    slThermalIsolate = 284,
    slThermalsForVias = 290,
    checkGrid = 291,
    checkAngle = 292,
    maxErrors = 293, // not aligned
    checkFont = 297,
    checkRestrict = 298,
    useDiameter = 299,
    psElongationLong = 300,
    psElongationOffset = 301,
    mtCopper = 302, // 16 lengths
    mtIsolate = 366, // 15 lengths
    endMarker = 426,
  };

  // The built-in rules: name "default", the default description, layer setup
  // "(1*16)", empty net classes (class 0 named "default") and the default parameters.
  tDesignRules();

  QString name;
  QString description;
  QString layerSetup;
  tNetClass netClasses[tNetClass::Classes];
  // In host order; the file blocks hold the same layout least significant byte first.
  unsigned char params[ParamsSize];

  std::int32_t Int(int offset) const;
  void SetInt(int offset, std::int32_t value);
  double Real(int offset) const;
  void SetReal(int offset, double value);
  unsigned Byte(int offset) const { return params[offset]; }
  void SetByte(int offset, unsigned value) { params[offset] = static_cast<unsigned char>(value); }
  std::int32_t Copper(int layer) const { return Int(mtCopper + 4 * (layer - 1)); }
  std::int32_t Isolate(int layer) const { return Int(mtIsolate + 4 * (layer - 1)); }
};

// The named fields of the parameter block (neither the markers, the reserved fields
// nor the two thickness lists) in the order the XML writes them; null-terminated.
extern const tRuleField designRuleFields[];
const tRuleField* FindRuleField(const QString& name);

// Reverses every field of the parameter block by its width.
void SwapDesignRules(unsigned char* params);
// Reverses width, drill, clearances and markers.
void SwapNetClass(tNetClass& netClass);

// One design-rules block into rules, which holds the defaults on entry; false when the
// block is damaged (a text without its terminator, a wrong length, a wrong marker),
// rules then partly filled.
bool ReadDesignRulesBlock(tDesignRules& rules, const char* data, std::size_t n);
// Name, description, layer setup and parameters; the net classes stay.
void SetDesignRules(tDesignRules& target, const tDesignRules& source);

// One net class block into netClass (empty on entry): the class number, or -1 when
// the block is damaged.
int ReadNetClassBlock(tNetClass& netClass, const char* data, std::size_t n);
void SetNetClass(tDesignRules& rules, const tNetClass& netClass, int number);

// "default.dru" of the first design-rules folder applied to the drawing's rules over
// the built-in defaults; false (nothing changed) when there is none or it is damaged.
bool LoadDefaultDru(DrawingObject& drawing);

// The length in millimetres or, when that needs as many decimals or more, in mil (or
// inch), with at least minDecimals decimals: 2032 is "8mil", 6000 "0.6mm".
QString FormatRuleLength(std::int32_t value, int minDecimals, bool inch);

// The content of the <designrules> element: descriptions by language, then every
// parameter in its own format.
QString WriteDesignRuleParams(const tDesignRules& rules);

// The <designrules> element of the board's drawing: its rules' name and parameters.
void WriteDesignRules(QTextStream& stream, BoardObject& board);
// The <classes> element of the board's or schematic's drawing: all eight net classes.
void WriteNetClasses(QTextStream& stream, AnyObject& owner);

// Annular rings of 0 (left over from much older files) are set to their defaults and
// reported; always true.
bool CheckAnnularRing(tUpdateProgress& progress, DrawingObject& drawing);

} // namespace Update60Functions
