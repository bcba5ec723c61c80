/*
 * Reads drills, outline, layer stack, SMDs, components and signals from a board, and writes the
 * drills out as CSV, JSON, preview drawings and names. Each set of values has its own out-of-date
 * flag: a getter calls its update method, which asks Refresh for the board and reads it only if
 * the flag is set. Changes to the board are not noticed until the flags are reset. Drills are
 * collected once, then filtered, sorted and grouped for each request, and the text output works on
 * these groups.
 */
#include "cam_ui/processor/drillcollector.h"

#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "editor/displaydevice.h"
#include "geometry/contour.h"
#include "geometry/units.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QJsonArray>
#include <QLatin1String>

#include <algorithm>
#include <climits>

namespace DrillCollection {

// The fly-out keeps a group per row of its drill table in the row's item data.
const int DrillGroupMetaType = qRegisterMetaType<tDrillGroup>("tDrillGroup");

// Every object of a package, whichever of its lists holds it.
template <typename Visit> void ForEachPackageObject(oPackage* package, Visit visit)
{
  // An absent package counts as an empty one, so callers can pass what the element returns without
  // a test.
  if (package)
    for (cObjectList* list : package->GetChildLists())
      ForEachObject(*list, visit);
}

tDrill MakeDrill(int32_t type, oAny* object, oAny* owner, int32_t diameter, int startLayer, int endLayer)
{
  tDrill drill;
  drill.diameter = diameter;
  drill.startLayer = uint8_t(startLayer);
  drill.endLayer = uint8_t(endLayer);
  drill.type = type;
  drill.object = object;
  drill.owner = owner;
  object->GetCenter(drill.x, drill.y);
  return drill;
}

// The span packs two layers into one value, each less one: the start in the low four bits, the end
// above them. 0xF0 gives 0 + 1 = 1 and 15 + 1 = 16, a via through all layers.
tDrill MakeViaDrill(oVia* via, oAny* owner)
{
  const cViaSpan span = via->GetSpan();
  return MakeDrill(VIA, via, owner, via->GetDrill(), (span & 0x0F) + 1, (span >> 4) + 1);
}

// Null stands for no drawing, no root object and a root that is no board, so callers handle all
// three alike.
oBoard* BoardOf(const oDrawing* drawing)
{
  if (!drawing)
    return nullptr;
  oAny* root = drawing->GetRootObject();
  return root ? root->ToBoard() : nullptr;
}

oBoard* BoardOfObject(const oAny* object)
{
  return object ? BoardOf(object->GetOwnerDrawing()) : nullptr;
}

// One millimetre is 320000 units. The three factors have to agree: 8128000 units times 3.125e-6 is
// 25.4 mm, and a mil is a thousandth of that inch.
constexpr double MmPerUnit = 3.125e-6;
constexpr double UnitsPerInch = 8128000;
constexpr double UnitsPerMil = 8128;

// Six fixed decimals, with a point whatever the user's locale is, so that the output can be read
// back by other programs. A single unit still shows, as 0.000003 mm.
QString Number(double value)
{
  return QStringLiteral("%1").arg(value, 0, 'f', 6);
}

QString Bool(bool value)
{
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The preview's pen for outlines: 0.254 mm.
constexpr int32_t OutlineWidth = 81280;
constexpr uint16_t OutlineLayer = 20;
constexpr uint16_t DrillHoleLayer = 2;

void DrawContour(const cContour* contour, AnyPlotDevice& device)
{
  if (!contour)
    return;
  // Joins neighbouring points only. The closing edge appears only if the contour repeats its first
  // point at the end, and a single point draws nothing.
  for (int32_t i = 0; i + 1 < contour->GetCount(); ++i) {
    const tPoint from = contour->GetPoint(i);
    const tPoint to = contour->GetPoint(i + 1);
    device.Line(from.x, from.y, to.x, to.y, OutlineWidth, OutlineLayer);
  }
}

} // namespace DrillCollection

// ---- tDrillGroup

int32_t tDrillGroup::GetMaxDiameter() const
{
  int32_t largest = 0;
  for (const tDrill& drill : *this)
    largest = std::max(largest, drill.diameter);
  return largest;
}

int32_t tDrillGroup::GetMinDiameter() const
{
  // An empty group gives INT_MAX here but 0 for the largest diameter, which is why the list
  // writers leave empty groups out.
  int32_t smallest = INT_MAX;
  for (const tDrill& drill : *this)
    smallest = std::min(smallest, drill.diameter);
  return smallest;
}

bool tDrillGroup::HasDrillType(int32_t type) const
{
  return std::any_of(begin(), end(), [type](const tDrill& drill) { return drill.type == type; });
}

// ---- refreshing

cDrillCollector::cDrillCollector(oDrawing* drawing) : drawing(drawing)
{
  ResetFlags();
}

void cDrillCollector::SetDrawing(oDrawing* newDrawing)
{
  // Setting the same drawing again also resets every flag and so forces a new reading after the
  // board has changed.
  drawing = newDrawing;
  ResetFlags();
}

void cDrillCollector::ResetFlags()
{
  std::fill(std::begin(outOfDate), std::end(outOfDate), true);
}

// Hands out the board only when the group has to be read. Null means either that the values are
// current or that there is no board, and in both cases the caller leaves its values alone.
oBoard* cDrillCollector::Refresh(eGroup group)
{
  using namespace DrillCollection;
  if (!outOfDate[group])
    return nullptr;
  // The flag falls before the board is looked up, so a drawing without a board is not tried again
  // until the flags are reset.
  outOfDate[group] = false;
  // Without a board the values stay what they were.
  return BoardOf(drawing);
}

// ---- drills

namespace DrillCollection {
// Counts the scopes that are open, since they may be nested. This and the list below are plain
// globals shared by all collectors, so scopes and collectors belong on one thread.
int keptDrillsDepth = 0;
// The holes of each board collected in the scope, in the order the boards came.
std::vector<std::pair<const oBoard*, std::vector<tDrill>>> keptDrills;
} // namespace DrillCollection

cKeptDrillsScope::cKeptDrillsScope()
{
  ++DrillCollection::keptDrillsDepth;
}

cKeptDrillsScope::~cKeptDrillsScope()
{
  using namespace DrillCollection;
  // Only the end of the outermost scope drops the copies; an inner one leaves them for the scope
  // around it.
  if (--keptDrillsDepth == 0)
    keptDrills.clear();
}

void cDrillCollector::Collect()
{
  using namespace DrillCollection;
  oBoard* board = Refresh(DrillsGroup);
  if (!board)
    return;
  // Boards are told apart by address alone. Inside a scope a second collector gets the first one's
  // drills even if the board was edited meanwhile, so a scope must not span changes to the board.
  if (keptDrillsDepth > 0)
    for (const auto& kept : keptDrills)
      if (kept.first == board) {
        drills = kept.second;
        return;
      }
  CollectFrom(board);
  if (keptDrillsDepth > 0)
    keptDrills.emplace_back(board, drills);
}

// The order of the result is fixed: vias of signals, of elements and of the board, then holes of
// elements and of the board, then pads. Later sorting is stable, so this order still decides
// between equal drills.
void cDrillCollector::CollectFrom(oBoard* board)
{
  using namespace DrillCollection;
  drills.clear();
  ForEachObject(board->GetSignals(), [&](oAny* signal) {
    ForEachObject(signal->ToSignal()->GetChildren(), [&](oAny* object) {
      if (oVia* via = object->ToVia())
        drills.push_back(MakeViaDrill(via, signal));
    });
  });
  // The elements' packages in one walk: their vias, holes and pads each keep their own
  // run, in the order the kinds always came (a walk per kind cost three times as much).
  std::vector<tDrill> elementHoles, elementPads;
  ForEachObject(board->GetElements(), [&](oAny* object) {
    oElement* element = object->ToElement();
    // The placed package is walked here, because MakeDrill takes each object's centre as the
    // drill's position on the board. Holes and pads go through the whole stack, hence layers 1 to
    // 16.
    ForEachPackageObject(element->GetPlacedPackage(), [&](oAny* child) {
      if (oVia* via = child->ToVia())
        drills.push_back(MakeViaDrill(via, element));
      else if (oHole* hole = child->ToHole())
        elementHoles.push_back(MakeDrill(NPTH, hole, element, hole->GetDrill(), 1, 16));
      else if (oPad* pad = child->ToPad())
        elementPads.push_back(MakeDrill(PTH, pad, element, pad->GetDrill(), 1, 16));
    });
  });
  ForEachObject(board->GetChildren(), [&](oAny* object) {
    if (oVia* via = object->ToVia())
      drills.push_back(MakeViaDrill(via, nullptr));
  });
  // The element holes wait until all vias are in, and the element pads until the board's own holes
  // are in.
  drills.insert(drills.end(), elementHoles.begin(), elementHoles.end());
  ForEachObject(board->GetChildren(), [&](oAny* object) {
    if (oHole* hole = object->ToHole())
      drills.push_back(MakeDrill(NPTH, hole, nullptr, hole->GetDrill(), 1, 16));
  });
  drills.insert(drills.end(), elementPads.begin(), elementPads.end());
}

// A layer of 255 accepts every layer. Types are taken in the order given, and a type listed twice
// brings its drills in twice.
std::vector<tDrillGroup> cDrillCollector::GetDrillGroups(int32_t tolerance, std::vector<int32_t> types,
                                                         int32_t startLayer, int32_t endLayer)
{
  Collect();
  std::vector<tDrill> taken;
  for (int32_t type : types)
    for (const tDrill& drill : drills)
      if (drill.type == type && (startLayer == 255 || drill.startLayer == startLayer) &&
          (endLayer == 255 || drill.endLayer == endLayer))
        taken.push_back(drill);
  // With the largest diameter first, the front of a group is also its largest drill, and the
  // difference taken below can't be negative.
  std::stable_sort(taken.begin(), taken.end(), [](const tDrill& a, const tDrill& b) {
    if (a.diameter != b.diameter)
      return a.diameter > b.diameter;
    if (a.startLayer != b.startLayer)
      return a.startLayer < b.startLayer;
    return a.endLayer < b.endLayer;
  });
  // Each drill is measured against the group's largest diameter, not against its
  // neighbour, so that a group never spans more than the tolerance.
  std::vector<tDrillGroup> groups;
  for (const tDrill& drill : taken) {
    if (!groups.empty()) {
      tDrillGroup& group = groups.back();
      const tDrill& first = group.front();
      // With a tolerance of 30 and diameters 500, 480 and 460, 480 joins the group of 500, but 460
      // is 40 below 500 and opens a new one, although it is only 20 below 480. A negative
      // tolerance puts each drill in a group of its own.
      if (int64_t(first.diameter) - drill.diameter <= tolerance && first.startLayer == drill.startLayer &&
          first.endLayer == drill.endLayer) {
        group.push_back(drill);
        continue;
      }
    }
    groups.push_back(tDrillGroup{drill});
  }
  return groups;
}

std::pair<int32_t, int32_t> cDrillCollector::GetDrillRange(const std::vector<int32_t>& types)
{
  const std::vector<tDrillGroup> groups = GetDrillGroups(0, types, 255, 255);
  // Without this the smallest value would come back as INT_MAX when no drill matches.
  if (groups.empty())
    return {0, 0};
  int32_t smallest = INT_MAX;
  int32_t largest = 0;
  for (const tDrillGroup& group : groups) {
    smallest = std::min(smallest, group.GetMinDiameter());
    largest = std::max(largest, group.GetMaxDiameter());
  }
  return {smallest, largest};
}

int cDrillCollector::CountDrills(int32_t type)
{
  Collect();
  return int(std::count_if(drills.begin(), drills.end(),
                           [type](const tDrill& drill) { return drill.type == type; }));
}

int cDrillCollector::GetDrillCount()
{
  Collect();
  return int(drills.size());
}

// ---- outline

void cDrillCollector::UpdateOutline()
{
  oBoard* board = Refresh(OutlineGroup);
  if (!board)
    return;
  const std::shared_ptr<oBoardShape> shape = board->GetBoardShape();
  if (!shape) {
    // A board gets its shape object later; the next query tries again.
    hasOutline = false;
    // Refresh has just cleared the flag, so it has to be set again here. A board that has its
    // shape but no outline keeps the cleared flag instead.
    outOfDate[OutlineGroup] = true;
    return;
  }
  const oBoardShape::tContour outline = shape->GetOutline();
  if (!outline || outline->GetCount() == 0) {
    hasOutline = false;
    return;
  }
  hasOutline = true;
  // Starts from the default box, which has to be inside out for the minimum and maximum to take
  // hold at the first point. GetBoundingBoxArea tests for such a box before it multiplies.
  bounds = cBox();
  for (int32_t i = 0; i < outline->GetCount(); ++i) {
    const tPoint point = outline->GetPoint(i);
    bounds.left = std::min(bounds.left, point.x);
    bounds.bottom = std::min(bounds.bottom, point.y);
    bounds.right = std::max(bounds.right, point.x);
    bounds.top = std::max(bounds.top, point.y);
  }
  area = ContourListArea(outline.get(), false);
}

bool cDrillCollector::HasBoardOutline()
{
  UpdateOutline();
  return hasOutline;
}

double cDrillCollector::GetBoardArea()
{
  UpdateOutline();
  return area;
}

cBox cDrillCollector::GetBoundingBox()
{
  UpdateOutline();
  return bounds;
}

double cDrillCollector::GetBoundingBoxArea()
{
  UpdateOutline();
  if (bounds.right < bounds.left)
    return 0;
  // Computed in double, since a box of 160 by 100 mm is 51200000 by 32000000 units, far too much
  // for a 32-bit product.
  return (double(bounds.right) - bounds.left) * (double(bounds.top) - bounds.bottom);
}

// ---- layer stack

void cDrillCollector::UpdateLayers()
{
  if (!Refresh(LayersGroup))
    return;
  const cDesignRules* rules = drawing->GetDesignRules();
  if (!rules)
    return;
  // A stack of its own: parsing it leaves the drawing's tables alone.
  cLayerStack stack(rules->GetLayerSetup());
  // The setup has to be parsed before the layers and the thickness are asked for, as both come
  // from this stack.
  stack.ParseSetup();
  copperLayers.clear();
  for (uint32_t layer = 1; layer <= 16; ++layer)
    if (stack.IsPresent(int(layer)))
      copperLayers.push_back(layer);
  copperLayerCount = int32_t(copperLayers.size());
  thickness = rules->GetBoardThickness(stack);
  layerSpans.clear();
  // The invalid span is the starting value for the walk; each call moves it on to the next via
  // type in the settings until none is left. Both layers are unpacked as in MakeViaDrill.
  cViaSpan span = InvalidViaSpan;
  while (NextViaType(drawing->GetSettings().viaSpans, span))
    layerSpans.emplace_back((span & 0x0F) + 1, (span >> 4) + 1);
}

std::vector<uint32_t> cDrillCollector::GetCopperLayers()
{
  UpdateLayers();
  return copperLayers;
}

int32_t cDrillCollector::GetCopperLayerCount()
{
  UpdateLayers();
  return copperLayerCount;
}

int32_t cDrillCollector::GetBoardThickness()
{
  UpdateLayers();
  return thickness;
}

std::vector<std::pair<int32_t, int32_t>> cDrillCollector::GetLayerSpans()
{
  UpdateLayers();
  return layerSpans;
}

// ---- SMD pads and components

void cDrillCollector::UpdateSmdPads()
{
  using namespace DrillCollection;
  oBoard* board = Refresh(SmdPadsGroup);
  if (!board)
    return;
  // The counts are cleared only once a board is at hand, so they either keep their old values or
  // are counted anew from zero.
  smdPadsTop = 0;
  smdPadsBottom = 0;
  ForEachObject(board->GetElements(), [&](oAny* object) {
    const oElement* element = object->ToElement();
    const bool mirrored = element->GetRotation().IsMirrored();
    // The library package's SMDs: a mirrored element turns layer 16 to the top.
    ForEachPackageObject(element->GetPackage(), [&](oAny* child) {
      if (const oSmd* smd = child->ToSmd()) {
        const int topLayer = mirrored ? 16 : 1;
        // Each SMD counts on exactly one side: whatever is not on the layer that ends up on top
        // goes to the bottom.
        ++(smd->GetLayer() == topLayer ? smdPadsTop : smdPadsBottom);
      }
    });
  });
}

uint32_t cDrillCollector::GetTopSmdPadCount()
{
  UpdateSmdPads();
  return smdPadsTop;
}

uint32_t cDrillCollector::GetBottomSmdPadCount()
{
  UpdateSmdPads();
  return smdPadsBottom;
}

// Gives the count per square centimetre. The area is in square units, so the factor applies twice
// and 100 square millimetres make one square centimetre: 400 pads on a board of 100 by 80 mm are
// 400 / 80 = 5. The outline is refreshed first, because the area is read directly.
double cDrillCollector::Density(uint32_t count)
{
  using namespace DrillCollection;
  UpdateOutline();
  return count / (area * MmPerUnit * MmPerUnit / 100);
}

double cDrillCollector::GetTopSmdPadDensity()
{
  return Density(GetTopSmdPadCount());
}

double cDrillCollector::GetBottomSmdPadDensity()
{
  return Density(GetBottomSmdPadCount());
}

void cDrillCollector::UpdateComponents()
{
  using namespace DrillCollection;
  oBoard* board = Refresh(ComponentsGroup);
  if (!board)
    return;
  componentsTop = componentsBottom = 0;
  smdComponentsTop = smdComponentsBottom = 0;
  thtComponentsTop = thtComponentsBottom = 0;
  ForEachObject(board->GetElements(), [&](oAny* object) {
    const oElement* element = object->ToElement();
    // An element without a package is not counted at all, not even in the totals.
    if (!element->GetPackage())
      return;
    bool hasPad = false;
    bool hasSmd = false;
    ForEachPackageObject(element->GetPackage(), [&](oAny* child) {
      hasPad = hasPad || child->ToPad();
      hasSmd = hasSmd || child->ToSmd();
    });
    const bool bottom = element->GetRotation().IsMirrored();
    ++(bottom ? componentsBottom : componentsTop);
    // A pad decides over an SMD: a component with both counts as through-hole only. One with
    // neither appears just in the total, so the two kinds need not add up to it.
    if (hasPad)
      ++(bottom ? thtComponentsBottom : thtComponentsTop);
    else if (hasSmd)
      ++(bottom ? smdComponentsBottom : smdComponentsTop);
  });
}

uint32_t cDrillCollector::GetTopComponentCount()
{
  UpdateComponents();
  return componentsTop;
}

uint32_t cDrillCollector::GetBottomComponentCount()
{
  UpdateComponents();
  return componentsBottom;
}

double cDrillCollector::GetTopComponentDensity()
{
  return Density(GetTopComponentCount());
}

double cDrillCollector::GetBottomComponentDensity()
{
  return Density(GetBottomComponentCount());
}

uint32_t cDrillCollector::GetTopSmdComponentCount()
{
  UpdateComponents();
  return smdComponentsTop;
}

uint32_t cDrillCollector::GetBottomSmdComponentCount()
{
  UpdateComponents();
  return smdComponentsBottom;
}

uint32_t cDrillCollector::GetTopThtComponentCount()
{
  UpdateComponents();
  return thtComponentsTop;
}

uint32_t cDrillCollector::GetBottomThtComponentCount()
{
  UpdateComponents();
  return thtComponentsBottom;
}

// ---- signals

void cDrillCollector::UpdateSignals()
{
  using namespace DrillCollection;
  oBoard* board = Refresh(SignalsGroup);
  if (!board)
    return;
  signalCount = 0;
  // Stays at INT_MAX if there is no wire on layers 1 to 16, so callers have to expect that value.
  minTraceWidth = INT_MAX;
  const auto takeWire = [&](oAny* object) {
    if (const oWire* wire = object->ToWire())
      if (wire->GetLayer() >= 1 && wire->GetLayer() <= 16)
        minTraceWidth = std::min(minTraceWidth, wire->width);
  };
  ForEachObject(board->GetSignals(), [&](oAny* signal) {
    ++signalCount;
    ForEachObject(signal->ToSignal()->GetChildren(), takeWire);
  });
  // Wires that lie directly on the board count towards the narrowest width but belong to no
  // signal.
  ForEachObject(board->GetChildren(), takeWire);
}

int32_t cDrillCollector::GetSignalCount()
{
  UpdateSignals();
  return signalCount;
}

int32_t cDrillCollector::GetMinTraceWidth()
{
  UpdateSignals();
  return minTraceWidth;
}

// ---- the drill table as text

QStringList WriteDrillTableCsv(const std::vector<tDrillGroup>& groups, QChar separator)
{
  // The header comes even without groups. Fields are not quoted; numbers use a point and positions
  // use blanks and brackets, so a comma or semicolon as separator splits nothing.
  QStringList lines;
  lines << QStringList({QStringLiteral("via"), QStringLiteral("NPTH"), QStringLiteral("PTH"),
                        QStringLiteral("count"), QStringLiteral("start_layer"), QStringLiteral("end_layer"),
                        QStringLiteral("metric_min_mm"), QStringLiteral("metric_max_mm"),
                        QStringLiteral("imperial_min_in"), QStringLiteral("imperial_max_in"),
                        QStringLiteral("positions_mm"), QStringLiteral("positions_in")})
               .join(separator);
  for (const tDrillGroup& group : groups)
    if (!group.empty())
      lines << DrillGroupCsvRow(group, separator);
  return lines;
}

QString DrillGroupCsvRow(const tDrillGroup& group, QChar separator)
{
  using namespace DrillCollection;
  if (group.empty())
    return QString();
  QString millimetres;
  QString inches;
  for (const tDrill& drill : group) {
    // Positions follow one another without a separator, each in its own brackets. An x of 320000
    // gives 1.000000 here and 0.039370 in the inch column.
    millimetres += QStringLiteral("(%1 %2)").arg(Number(drill.x * MmPerUnit), Number(drill.y * MmPerUnit));
    inches += QStringLiteral("(%1 %2)").arg(Number(drill.x / UnitsPerInch), Number(drill.y / UnitsPerInch));
  }
  const int32_t smallest = group.GetMinDiameter();
  const int32_t largest = group.GetMaxDiameter();
  // The three type columns are independent, since one group can mix kinds. The layers are read
  // from the first drill, as GetDrillGroups only joins drills with the same pair of layers.
  return QStringList({Bool(group.HasDrillType(VIA)), Bool(group.HasDrillType(NPTH)),
                      Bool(group.HasDrillType(PTH)), QString::number(group.size()),
                      QString::number(group.front().startLayer), QString::number(group.front().endLayer),
                      Number(smallest * MmPerUnit), Number(largest * MmPerUnit),
                      Number(smallest / UnitsPerInch), Number(largest / UnitsPerInch), millimetres, inches})
      .join(separator);
}

QJsonValue DrillGroupsToJson(const std::vector<tDrillGroup>& groups)
{
  QJsonArray array;
  for (const tDrillGroup& group : groups)
    if (!group.empty())
      array.append(DrillGroupToJson(group));
  return QJsonObject{{QStringLiteral("drill_groups"), array}, {QStringLiteral("count"), int(groups.size())}};
}

QJsonObject DrillGroupToJson(const tDrillGroup& group)
{
  using namespace DrillCollection;
  QJsonArray drills;
  for (const tDrill& drill : group)
    drills.append(DrillToJson(drill));
  const int32_t smallest = group.GetMinDiameter();
  const int32_t largest = group.GetMaxDiameter();
  // Lengths go out as strings with six decimals, while the count is a JSON number. A diameter of
  // 96000 units reads "0.300000" in millimetres and "11.811024" in mils.
  return {{QStringLiteral("drills"), drills},
          {QStringLiteral("max_diameter_mm"), Number(largest * MmPerUnit)},
          {QStringLiteral("min_diameter_mm"), Number(smallest * MmPerUnit)},
          {QStringLiteral("max_diameter_mil"), Number(largest / UnitsPerMil)},
          {QStringLiteral("min_diameter_mil"), Number(smallest / UnitsPerMil)},
          {QStringLiteral("count"), int(group.size())}};
}

QJsonObject DrillToJson(const tDrill& drill)
{
  using namespace DrillCollection;
  QJsonObject object{{QStringLiteral("start_layer"), int(drill.startLayer)},
                     {QStringLiteral("end_layer"), int(drill.endLayer)},
                     {QStringLiteral("diameter_mm"), Number(drill.diameter * MmPerUnit)},
                     {QStringLiteral("diameter_mil"), Number(drill.diameter / UnitsPerMil)},
                     {QStringLiteral("x_mm"), Number(drill.x * MmPerUnit)},
                     {QStringLiteral("y_mm"), Number(drill.y * MmPerUnit)},
                     {QStringLiteral("x_mil"), Number(drill.x / UnitsPerMil)},
                     {QStringLiteral("y_mil"), Number(drill.y / UnitsPerMil)}};
  switch (drill.type) {
  case PTH:
    object.insert(QStringLiteral("drill_type"), QStringLiteral("PTH"));
    break;
  case NPTH:
    object.insert(QStringLiteral("drill_type"), QStringLiteral("NPTH"));
    break;
  case VIA:
    object.insert(QStringLiteral("drill_type"), QStringLiteral("VIA"));
    break;
  // For any other type the drill_type key is left out, and the rest of the object is still
  // returned.
  default:
    break;
  }
  return object;
}

// ---- previews

void DrawBoardOutline(const oAny* object, AnyPlotDevice& device)
{
  using namespace DrillCollection;
  if (const oBoard* board = BoardOfObject(object))
    if (const std::shared_ptr<oBoardShape> shape = board->GetBoardShape())
      DrawContour(shape->GetOutline().get(), device);
}

void DrawBoardCutouts(const oAny* object, AnyPlotDevice& device)
{
  using namespace DrillCollection;
  if (const oBoard* board = BoardOfObject(object))
    if (const std::shared_ptr<oBoardShape> shape = board->GetBoardShape())
      for (const oBoardShape::tContour& contour : shape->GetInnerContours())
        DrawContour(contour.get(), device);
}

void DrawDrillHoles(const oAny* object, AnyPlotDevice& device, const std::vector<int32_t>& types,
                    int32_t startLayer, int32_t endLayer)
{
  using namespace DrillCollection;
  if (!object)
    return;
  // A new collector starts with all flags set, so each call reads the board afresh, unless a
  // kept-drills scope already holds its drills.
  cDrillCollector collector(object->GetOwnerDrawing());
  auto* display = dynamic_cast<cDisplayDevice*>(&device);
  // The drills come sorted from large to small, so where they overlap a smaller dot is drawn after
  // the larger one.
  for (const tDrillGroup& group : collector.GetDrillGroups(-1, types, startLayer, endLayer))
    for (const tDrill& drill : group) {
      // Marker mode is known only to display devices. It is switched off again after each dot so
      // that nothing drawn later inherits it.
      if (display)
        display->SetMarkerMode(true);
      device.Dot(drill.x, drill.y, drill.diameter, DrillHoleLayer);
      if (display)
        display->SetMarkerMode(false);
    }
}

QString DrillGroupName(const tDrill& drill)
{
  if (drill.type == VIA) {
    int first = drill.startLayer;
    int last = drill.endLayer;
    // The via's current span goes before the layers noted in the drill, which serve only when the
    // object is absent or no via. A span of 0xF0 gives drills_via_1_16.
    if (const oVia* via = drill.object ? drill.object->ToVia() : nullptr) {
      first = (via->GetSpan() & 0x0F) + 1;
      last = (via->GetSpan() >> 4) + 1;
    }
    return QStringLiteral("drills_via_%1_%2").arg(first).arg(last);
  }
  // Every type other than VIA and NPTH gets the plated name.
  return drill.type == NPTH ? QStringLiteral("drills_NPTH") : QStringLiteral("drills_PTH");
}
