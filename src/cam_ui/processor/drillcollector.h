// The holes of a board and the facts every manufacturing output needs about it: which
// holes, of which kind, between which copper layers, how they group into tools, and
// the statistics of the manufacturing preview and the Gerber job file (outline,
// copper layers and thickness, drill spans, SMD pads, components, signals, the
// thinnest trace). Also the drill table as CSV and JSON, and the outline and drill
// holes drawn into a preview.
#pragma once

#include "geometry/primitiv.h"

#include <QChar>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class AnyPlotDevice;
class oAny;
class oBoard;
class oDrawing;

// The kind of a hole.
enum eDrillType : int32_t {
  // The drill of a through-hole pad of an element's package (plated).
  PTH = 0,
  // A hole of the board or of an element's package (not plated).
  NPTH = 1,
  // A via of a signal, of an element's package or of the board.
  VIA = 2,
};

// One hole. The pointers lead into the design and hold only until it changes.
struct tDrill {
  int32_t diameter = 0;
  // The first and last copper layer the hole reaches.
  uint8_t startLayer = 0;
  uint8_t endLayer = 0;
  int32_t type = PTH;
  // The via, hole or pad that makes the hole.
  oAny* object = nullptr;
  // The signal of a signal via, the element of an object of an element's package; null
  // for the board's own vias and holes.
  oAny* owner = nullptr;
  // The centre in board coordinates.
  int32_t x = 0;
  int32_t y = 0;
};

// The holes of one tool: equal spans, diameters within the grouping tolerance, the
// largest first.
class tDrillGroup : public std::vector<tDrill> {
public:
  using std::vector<tDrill>::vector;

  // 0 for an empty group.
  int32_t GetMaxDiameter() const;
  // 2147483647 for an empty group.
  int32_t GetMinDiameter() const;
  bool HasDrillType(int32_t type) const;
};

Q_DECLARE_METATYPE(tDrillGroup)

// The group the mechanical outputs file a hole under: "drills_via_%1_%2" with the
// via's first and last layer, "drills_NPTH" or "drills_PTH".
QString DrillGroupName(const tDrill& drill);

// Gathers what it is asked for from the board drawing only when asked, in six groups
// (outline, layers, SMD pads, components, drills, signals) that are each computed once
// and then kept. It does not watch the drawing: after a change the client calls
// ResetFlags or SetDrawing, or makes a new collector. Main thread only; every query
// may recompute.
class cDrillCollector {
public:
  explicit cDrillCollector(oDrawing* drawing);

  // Both mark every group out of date.
  void SetDrawing(oDrawing* drawing);
  void ResetFlags();

  // ---- drills
  // The drills of the types, taken type by type, whose layers match start and end (255
  // matches any layer), grouped: a drill joins the current group while the group's
  // largest diameter exceeds its own by no more than the tolerance and its layers are
  // those of the group's first drill. Tolerance -1 gives every drill a group of its
  // own. The groups come with descending diameters.
  std::vector<tDrillGroup> GetDrillGroups(int32_t tolerance, std::vector<int32_t> types, int32_t startLayer,
                                          int32_t endLayer);
  // The smallest and largest diameter among the drills of the types; (0, 0) when there
  // is none.
  std::pair<int32_t, int32_t> GetDrillRange(const std::vector<int32_t>& types);
  int CountDrills(int32_t type);
  int GetDrillCount();

  // ---- outline
  bool HasBoardOutline();
  // In square internal units; 0 without outline.
  double GetBoardArea();
  // The empty box without outline.
  cBox GetBoundingBox();
  double GetBoundingBoxArea();

  // ---- layer stack
  // The copper layers of the layer setup, ascending.
  std::vector<uint32_t> GetCopperLayers();
  int32_t GetCopperLayerCount();
  int32_t GetBoardThickness();
  // The drill spans (first, last layer) the layer setup allows, by first and then by
  // last layer.
  std::vector<std::pair<int32_t, int32_t>> GetLayerSpans();

  // ---- SMD pads and components; densities are per square centimetre of the
  // outline's area and mean nothing without an outline
  uint32_t GetTopSmdPadCount();
  uint32_t GetBottomSmdPadCount();
  double GetTopSmdPadDensity();
  double GetBottomSmdPadDensity();
  uint32_t GetTopComponentCount();
  uint32_t GetBottomComponentCount();
  double GetTopComponentDensity();
  double GetBottomComponentDensity();
  // Components whose package has SMDs and no through-hole pads.
  uint32_t GetTopSmdComponentCount();
  uint32_t GetBottomSmdComponentCount();
  // Components whose package has through-hole pads.
  uint32_t GetTopThtComponentCount();
  uint32_t GetBottomThtComponentCount();

  // ---- signals
  int32_t GetSignalCount();
  // The narrowest wire on a copper layer; 2147483647 when there is none.
  int32_t GetMinTraceWidth();

private:
  enum eGroup {
    OutlineGroup,
    LayersGroup,
    SmdPadsGroup,
    ComponentsGroup,
    DrillsGroup,
    SignalsGroup,
    GroupCount
  };

  // The board when the group is out of date and there is a board to compute it from;
  // the group's flag is cleared whenever this is called.
  oBoard* Refresh(eGroup group);
  void Collect();
  void CollectFrom(oBoard* board);
  void UpdateOutline();
  void UpdateLayers();
  void UpdateSmdPads();
  void UpdateComponents();
  void UpdateSignals();
  double Density(uint32_t count);

  oDrawing* drawing = nullptr;
  bool hasOutline = false;
  double area = 0;
  cBox bounds;
  int32_t thickness = 0;
  uint32_t smdPadsTop = 0;
  uint32_t smdPadsBottom = 0;
  int32_t copperLayerCount = 0;
  std::vector<uint32_t> copperLayers;
  std::vector<std::pair<int32_t, int32_t>> layerSpans;
  uint32_t componentsTop = 0;
  uint32_t componentsBottom = 0;
  uint32_t smdComponentsTop = 0;
  uint32_t smdComponentsBottom = 0;
  uint32_t thtComponentsTop = 0;
  uint32_t thtComponentsBottom = 0;
  std::vector<tDrill> drills;
  int32_t signalCount = 0;
  int32_t minTraceWidth = 0;
  bool outOfDate[GroupCount];
};

// While a scope lives, in which no board changes, the holes collected first for a board
// serve every later collector of that board: a job's check, its drill files, the DXF's
// drills and the Gerber job file each walked every package of the board again. Scopes
// nest; the holes are let go when the outermost ends. Main thread only.
class cKeptDrillsScope {
public:
  cKeptDrillsScope();
  ~cKeptDrillsScope();
  cKeptDrillsScope(const cKeptDrillsScope&) = delete;
  cKeptDrillsScope& operator=(const cKeptDrillsScope&) = delete;
};

// ---- the drill table as text

// The header line, then one line per non-empty group: the three kinds held, the count,
// the first drill's layers, the diameters in millimetres and inches, and every
// position in both units. Numbers with six decimals, nothing quoted.
QStringList WriteDrillTableCsv(const std::vector<tDrillGroup>& groups, QChar separator);
QString DrillGroupCsvRow(const tDrillGroup& group, QChar separator);
// An object with the non-empty groups under "drill_groups" and the number of groups
// passed in under "count"; lengths as texts in millimetres and mils.
QJsonValue DrillGroupsToJson(const std::vector<tDrillGroup>& groups);
QJsonObject DrillGroupToJson(const tDrillGroup& group);
QJsonObject DrillToJson(const tDrill& drill);

// ---- previews; the drawing is that of the object's owner chain

// The detected outer outline, point to point without a closing line, 0.254 mm wide on
// layer 20.
void DrawBoardOutline(const oAny* object, AnyPlotDevice& device);
// Every inner contour of the outline, drawn the same way.
void DrawBoardCutouts(const oAny* object, AnyPlotDevice& device);
// Every drill of the types and layers as a filled dot of its diameter on layer 2; a
// screen device is in marker mode for each dot.
void DrawDrillHoles(const oAny* object, AnyPlotDevice& device, const std::vector<int32_t>& types,
                    int32_t startLayer, int32_t endLayer);
