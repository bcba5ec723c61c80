// The autorouter setup of an older board: a list of passes read from its trailing
// blocks or from the older sectioned control file beside it, or built from defaults,
// and written as the differences of each pass from the pass it refers to.
#pragma once

#include "cfgparser.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class QTextStream;

namespace Update60Functions {

struct tDesignRules;

enum : std::uint32_t { AutorouterPassMarker = 0x20090130u };
enum : int { AutorouterLayers = 16, RoutePassType = 3, SupplyLayerBaseCost = 99 };

struct tAutorouterPass {
  tAutorouterPass* next = nullptr;
  std::uint8_t active = 0;
  std::int32_t type = 0;
  double routingGrid = 0; // 0.1 micrometre
  std::uint8_t prefDir[AutorouterLayers] = {};
  std::uint8_t viaShape = 0;
  std::int32_t spare[5] = {};
  std::int32_t cfVia = 0, cfNonPref = 0, cfChangeDir = 0, cfOrthStep = 0, cfDiagStep = 0, cfExtdStep = 0,
               cfBonusStep = 0, cfMalusStep = 0, cfPadImpact = 0, cfSmdImpact = 0, cfBusImpact = 0, cfPolygon = 0,
               cfHugging = 0, cfAvoid = 0;
  std::int32_t cfBase[AutorouterLayers] = {};
  std::int32_t mnVias = 0, mnSegments = 0, mnExtdSteps = 0, mnRipupLevel = 0, mnRipupSteps = 0, mnRipupTotal = 0;
  std::uint32_t versionMarker = 0;

  // Everything but the link.
  void CopyValues(const tAutorouterPass& other);
};

// "Default", "Follow-me", "Busses", "Route", "Optimize1", ...
QString PassName(int type);

// The process-wide list the blocks fill and the writer writes.
tAutorouterPass* PassList();
// The record in which passes are put together before they join a list.
tAutorouterPass& WorkingPass();
// The working record with the defaults of type; its routing grid and the spare words
// after the first stay.
void InitPassDefaults(int type);
// The working record cleared, its routing grid 50 mil.
void ResetPassRecord();
// A pass of type with the defaults, after the last pass of the global list whose type
// is not above it.
tAutorouterPass* AppendPass(int type);
// Follow-me, Busses, Route and Optimize1 to Optimize4 with their defaults.
void CreateDefaultPasses();
void ClearPassList();
void FreePassList(tAutorouterPass* head);
tAutorouterPass* FindPass(tAutorouterPass* list, int type);

// One autorouter block (202 bytes, or 198 of the older form) as a new pass (the
// caller's), or null when the block is damaged.
tAutorouterPass* ReadAutorouterBlock(const char* data, std::size_t n);
// Appends a pass read from a block at the end of the global list.
void AppendBlockPass(tAutorouterPass* pass);

// The preferred-direction code of one of "-|/\*0", -1 for anything else.
int ParsePrefDir(const QString& value);
// The index of code in "-|/\*0"; codes without a character count as '-'.
int PrefDirIndex(int code);
// 1 (round) or 2 (octagon) for a value naming one of them (a prefix of the first
// matching pad shape), else -1.
int ParseViaShape(const QString& value);
// A length of a control file: a number and "mm", "mil" or nothing (mil); the rounded
// value in 0.1 micrometre, or 0x80000000, and the exact product.
std::int32_t ParseCtlLength(const QString& text, double& exact);

// The reader of an older autorouter control file: each pass's section sets the
// working record; the design-rule keys go into rules.
class cArParamParser : public cCfgParser {
public:
  cArParamParser(std::FILE* stream, const QString& fileName, tDesignRules* rules);
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

private:
  tDesignRules* rules;
};

// The control file with the drawing's name and the extension ".ctl" as the global
// list; true without such a file.
bool ReadControlFile(const QString& drawingPath, tDesignRules* rules);
// Replaces list by the passes of the control file at path; false (the list as it
// was) when it cannot be opened.
bool ParseControlFile(const QString& path, tAutorouterPass*& list, tDesignRules* rules);

// The autorouter leaves a supply layer (2 to 15) alone: in every pass of the global
// list it has no preferred direction and the highest base cost.
void SetSupplyLayerInPasses(int layer);
// The <autorouter> element of the global list, filled with the defaults when empty;
// the defaults get the supply layers of the drawing's layers as well.
void WriteAutorouter(QTextStream& stream);
// The passes of list: the Default pass from the first pass and the Route pass, then
// each pass as its differences from the pass it refers to. Empty without a Route pass.
QString WriteAutorouterPasses(tAutorouterPass* list);
QString WriteDefaultPass(const tAutorouterPass& first, const tAutorouterPass& route);
QString WritePass(const tAutorouterPass* reference, const tAutorouterPass& pass);
// "50mil", "1mm": millimetres when they need fewer decimals than mil.
QString FormatGridLength(double grid);

} // namespace Update60Functions
