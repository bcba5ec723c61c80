// The autorouter's parameter set: the passes with their cost factors and limits, the
// general values shared by all passes, and the layer maps of the pass being routed.
#pragma once

#include "cfgparser.h"
#include "checks/dfvias.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class cDesignRules;
class cFile;
class cXmlReadContext;

// Lengths in internal units.
constexpr int kArUnitsPerMm = 320000;
constexpr int kArUnitsPerMil = 8128;
constexpr int kArMinRoutingGrid = 6400;   // 0.02 mm
constexpr int kArMaxRoutingGrid = 812800; // 100 mil
constexpr uint32_t kArPassStamp = 0x20090130;
// Pass names of files run from Default (0) to Optimize38.
constexpr int kArMaxPassIndex = 41;

// Direction codes of the preferred directions.
enum eArDirection : uint8_t {
  ardAny = 0,
  ardNotRouted = 2,
  ardVertical = 8,
  ardHorizontal = 10,
  ardDiagonalRising = 12,
  ardDiagonalFalling = 14,
  ardAutomatic = 16,
};

// The via shapes of tpViaShape; only round and octagon are routed.
enum eArViaShape : int32_t { arvSquare = 0, arvRound = 1, arvOctagon = 2, arvLong = 3, arvOffset = 4 };

// One pass record. It is stored byte for byte in the job file, so its layout is
// fixed: packed, little-endian.
#pragma pack(push, 1)
struct tArPassParams {
  uint64_t next = 0; // the link of the record in the job file; unused in memory
  uint8_t Active = 0;
  int32_t index = 0;
  // The general block (bytes 13 to 72): only that of the first record of a list counts.
  double RoutingGrid = 0;
  int32_t AutoGrid = 0;
  int32_t Efforts = 0;
  int32_t VorUdodadVariant = 0;
  uint8_t PrefDir[16] = {};
  int32_t tpViaShape = 0;
  int32_t windowMargin = 0;
  int32_t wireWidth = 0;
  int32_t viaDiameterOuter = 0;
  int32_t viaDiameterInner = 0;
  int32_t viaDrill = 0;
  // The pass's own values.
  int32_t cfVia = 0;
  int32_t cfNonPref = 0;
  int32_t cfChangeDir = 0;
  int32_t cfOrthStep = 0;
  int32_t cfDiagStep = 0;
  int32_t cfExtdStep = 0;
  int32_t cfBonusStep = 0;
  int32_t cfMalusStep = 0;
  int32_t cfPadImpact = 0;
  int32_t cfSmdImpact = 0;
  int32_t cfBusImpact = 0;
  int32_t cfPolygon = 0;
  int32_t cfHugging = 0;
  int32_t cfAvoid = 0;
  int32_t cfBase[16] = {};
  uint32_t mnVias = 0;
  uint32_t mnSegments = 0;
  uint32_t mnExtdSteps = 0;
  uint32_t mnRipupLevel = 0;
  uint32_t mnRipupSteps = 0;
  uint32_t mnRipupTotal = 0;
  uint32_t stamp = 0;
};
#pragma pack(pop)

static_assert(sizeof(tArPassParams) == 221, "the pass record is a job-file record");
static_assert(offsetof(tArPassParams, RoutingGrid) == 13, "general block starts at 13");
static_assert(offsetof(tArPassParams, PrefDir) == 33, "PrefDir at 33");
static_assert(offsetof(tArPassParams, cfVia) == 73, "cfVia at 73");
static_assert(offsetof(tArPassParams, cfPolygon) == 117, "cfPolygon at 117");
static_assert(offsetof(tArPassParams, cfBase) == 129, "cfBase at 129");
static_assert(offsetof(tArPassParams, mnVias) == 193, "mnVias at 193");
static_assert(offsetof(tArPassParams, stamp) == 217, "stamp at 217");

// The record is packed, so most of its integers lie off their natural alignment; a
// field reached through a member pointer is copied byte-wise, as the compiler does for a
// field it names.
template <class T> inline T FieldOf(const tArPassParams& record, T tArPassParams::*member)
{
  T value;
  std::memcpy(&value, &(record.*member), sizeof value);
  return value;
}
template <class T> inline void SetFieldOf(tArPassParams& record, T tArPassParams::*member, T value)
{
  std::memcpy(&(record.*member), &value, sizeof value);
}

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "job-file records are little-endian as they lie in memory");

constexpr size_t kArGeneralBlockStart = offsetof(tArPassParams, RoutingGrid);
constexpr size_t kArGeneralBlockEnd = offsetof(tArPassParams, cfVia);

// A pass list, ordered by pass index when built here; the first record is normally
// Follow-me and holds the general values of the list.
using tArPassList = std::vector<tArPassParams>;

// "Default", "Follow-me", "Busses", "Route", "Optimize1", ...
QString GetPassName(int index);
// The index of a pass name (0 to kArMaxPassIndex), -1 for any other text.
int PassIndexOfName(const QString& name);
tArPassParams* FindPass(tArPassList& list, int index);
const tArPassParams* FindPass(const tArPassList& list, int index);
void FreePassList(tArPassList& list);
bool CopyPassList(const tArPassList& source, tArPassList& list);
// Copies the general block of source over that of target.
void CopyGeneralBlock(const tArPassParams& source, tArPassParams& target);

// A length with the unit "mm" or "mil" (the default); the exact value through value.
// INT_MIN for a text that is no length.
int ParseLength(const QString& text, double* value);
// A length in the unit that needs fewer decimals: 406400 is "50mil", 320000 "1mm".
QString FormatLengthMmMil(double value);
// One character of "-|/\*0a".
bool ParseDirection(const QString& text, uint8_t& code);
// The character of a direction code; '-' for a code outside the table.
char DirectionChar(uint8_t code);
QString ViaShapeName(int shape);

// Writes the text control file (".ctl"); false without a Route pass or on a write error.
bool WriteControlFile(const QString& path, const tArPassList& list, bool extended);

class cArParams
{
public:
  cArParams();
  virtual ~cArParams() = default;
  cArParams(const cArParams&) = default;
  cArParams& operator=(const cArParams&) = default;

  // The working record: the general values and, by index, the pass defaults.
  void ResetGeneral();
  void SetPassDefaults(int index);
  // Resets the general values and the layer maps and makes sure the list holds the
  // passes 1 to 3, or with basicOnly clear and an empty list 1 to 7.
  void InitPasses(bool basicOnly);
  // Inserts a record with the defaults of index after the last one not above it.
  tArPassParams& AddPass(tArPassList& list, int index);
  void ClearPasses() { FreePassList(m_passes); }
  void CopyPassesFrom(const cArParams& other) { CopyPassList(other.m_passes, m_passes); }
  const tArPassList& GetPasses() const { return m_passes; }
  tArPassList& Passes() { return m_passes; }
  void SetPasses(const tArPassList& passes) { m_passes = passes; }

  // The pass of that index with the first record's general block laid over it.
  bool GetPass(int index, tArPassParams& record) const;
  // Sets the integer and half grid from the record; false with a message outside
  // 6400 to 812800.
  bool CheckRoutingGrid(const tArPassParams& record);
  void ResetLayerMap();
  bool SetupLayers(const tArPassParams& record);
  // Loads a pass into the working record for the engine: general values, the routing
  // grid checked, costs scaled to the grid, per-layer arrays in router order.
  bool PreparePass(int index, bool force, double gridOverride);
  // Walks the router layers of one preferred direction by rising base cost; a cursor
  // 0xC0 | code starts the walk.
  bool FindLayerWithDirection(uint8_t& cursor) const;

  // Reads a text control file into list; on any error the list stays as it was.
  bool ReadControlFile(const QString& path, tArPassList& list, cDesignRules* designRules, bool extended);
  // The content of a board file's <autorouter> element.
  QString XmlText() const;
  // Reads one <pass> element of a board file into list.
  void ReadPassElement(cXmlReadContext& reader, cDesignRules* designRules, tArPassList& list);

  // The block of the job file.
  bool Save(cFile& file) const;
  bool Load(cFile& file);

  tArPassParams& WorkingRecord() { return m_work; }
  const tArPassParams& WorkingRecord() const { return m_work; }
  int IntegerGrid() const { return m_grid; }
  int HalfGrid() const { return m_halfGrid; }
  uint8_t LastRouterLayer() const { return m_lastLayer; }
  void SetLastRouterLayer(uint8_t layer) { m_lastLayer = layer; }
  // For each pair of router layers the spans a via may take between them.
  const cViaSpanTable& ViaSpanTable() const { return m_viaSpans; }
  cViaSpanTable& ViaSpanTable() { return m_viaSpans; }
  const uint8_t* LayerOrder() const { return m_layerOrder; }
  const uint8_t* LayerMap() const { return m_layerMap; }
  // Where the board lies on the routing grid (the job set-up places it).
  int32_t XOffset() const { return m_xOffset; }
  int32_t YOffset() const { return m_yOffset; }
  void SetGridOffsets(int32_t x, int32_t y)
  {
    m_xOffset = x;
    m_yOffset = y;
  }
  // The part of the board the router works on: x1, y1, x2, y2 in board units.
  const int32_t* Area() const { return m_area; }
  void SetArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
  {
    m_area[0] = x1;
    m_area[1] = y1;
    m_area[2] = x2;
    m_area[3] = y2;
  }

protected:
  // Owned by the layer set-up of the design rules; kept here as an opaque block.
  cViaSpanTable m_viaSpans{};
  int32_t m_area[4] = {}; // x1, y1, x2, y2 in board units
  tArPassParams m_work;
  uint8_t m_layerOrder[16] = {};
  uint8_t m_layerMap[17] = {};
  int32_t m_xOffset = 0;
  int32_t m_yOffset = 0;
  int32_t m_grid = 0;
  int32_t m_halfGrid = 0;
  uint8_t m_lastLayer = 0;
  tArPassList m_passes;
};
