// The copper of one worker layer for the exchange document: element contacts without a
// signal in the first pass, each signal's wires, pours, vias and contacts in the second,
// every union's boundaries with their arcs restored from the circles met on the way.
// Workers of several layers run at once: they only read the drawing, walk its lists
// without pinning them and hand finished records to the board's locked stores.
#include "cam_ui/processor/bxml.h"

#include "cam_ui/processor/dxf.h"

#include "autorouter/shapestack.h"
#include "checks/designrules.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QChar>

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace BxmlCopper {

const oBoard* BoardOf(const oDrawing* drawing)
{
  const oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root ? const_cast<oAny*>(root)->ToBoard() : nullptr;
}

// The layer whose pad shapes a worker layer takes, 0 when pads give it nothing.
int PadLayer(int layer)
{
  switch (layer) {
  case 1:
  case 16:
  case 29:
  case 30:
    return layer;
  case 17:
    return 1;
  default:
    return 0;
  }
}

struct tSmdCorner {
  int32_t diameter;
  int32_t radius;
};

tSmdCorner CornerOf(const oSmd& smd)
{
  const int64_t shorter = std::min(2 * int64_t(smd.GetDx()), 2 * int64_t(smd.GetDy()));
  const int64_t product = int64_t(smd.GetEffectiveRoundness()) * shorter;
  return {int32_t(product / 200), int32_t(product / 400)};
}

bool IsRound(const oSmd& smd)
{
  return smd.GetDx() == smd.GetDy() && smd.GetEffectiveRoundness() == 100;
}

// The four corner circles in the SMD's unrotated frame.
void AddSmdCorners(std::vector<ArcCircle>& candidates, const oSmd& smd)
{
  int32_t x, y;
  smd.GetCenter(x, y);
  const tSmdCorner corner = CornerOf(smd);
  const int64_t hw = smd.GetDx() / 2, hh = smd.GetDy() / 2, c = corner.radius;
  candidates.push_back({x - hw + c, y + hh - c, corner.diameter});
  candidates.push_back({x - hw + c, y - hh + c, corner.diameter});
  candidates.push_back({x + hw - c, y - hh + c, corner.diameter});
  candidates.push_back({x + hw - c, y + hh - c, corner.diameter});
}

void AddPositive(ClipperLib::Clipper& clipper, ClipperLib::Paths paths)
{
  for (ClipperLib::Path& path : paths)
    if (!ClipperLib::Orientation(path))
      ClipperLib::ReversePath(path);
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
}

// The candidates without repeats: a pour gives each inner vertex twice, and a circle
// met again cannot be the first that fits, so the recovery finds the same circles.
std::vector<ArcCircle> WithoutRepeats(const std::vector<ArcCircle>& candidates)
{
  struct tKeyHash {
    size_t operator()(const std::tuple<int64_t, int64_t, int32_t>& key) const
    {
      return std::hash<int64_t>()(std::get<0>(key) * 1000003 ^ std::get<1>(key)) ^ std::hash<int32_t>()(std::get<2>(key));
    }
  };
  std::unordered_set<std::tuple<int64_t, int64_t, int32_t>, tKeyHash> seen;
  std::vector<ArcCircle> kept;
  kept.reserve(candidates.size());
  for (const ArcCircle& candidate : candidates)
    if (seen.emplace(candidate.x, candidate.y, candidate.diameter).second)
      kept.push_back(candidate);
  return kept;
}

void AddUnion(cBxmlBoard& board, ClipperLib::Clipper& clipper, const std::vector<ArcCircle>& candidates,
              const QString& group)
{
  ClipperLib::Paths united;
  clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftPositive, ClipperLib::pftPositive);
  if (united.empty())
    return;
  const std::vector<ArcCircle> distinct = WithoutRepeats(candidates);
  const cArcCircleIndex index(distinct);
  for (const ClipperLib::Path& path : united) {
    tBxmlPolygon polygon;
    polygon.groupName = group;
    PathToArcPolyline(polygon.vertices, polygon.bulges, path, index);
    board.AddPolygon(polygon);
  }
}

// Each object of every element's placed package, elements in board order.
template <typename Visit> void ForEachPlacedObject(const oBoard& board, Visit visit)
{
  ForEachObjectUnpinned(board.GetElements(), [&](oAny* object) {
    const oElement* element = object->ToElement();
    const oPackage* package = element ? element->GetPlacedPackage() : nullptr;
    if (package)
      ForEachObjectUnpinned(package->GetChildren(), visit);
  });
}

// What both workers start from; false when there is no board to collect.
struct tWorkerStart {
  const oBoard* pcb = nullptr;
  int padLayer = 0;
  const cDesignRules* rules = nullptr;
};

bool StartWorker(const oDrawing* drawing, const cBxmlBoard* board, int layer, tWorkerStart& start)
{
  start.pcb = BoardOf(drawing);
  start.padLayer = PadLayer(layer);
  start.rules = drawing ? drawing->GetDesignRules() : nullptr;
  return start.pcb && board;
}

} // namespace BxmlCopper

void CollectUnconnectedCopper(int layer, const oDrawing* drawing, cBxmlBoard* board, const tBxmlConfig* configuration,
                              const cBxml*)
{
  using namespace BxmlCopper;
  tWorkerStart start;
  if (!StartWorker(drawing, board, layer, start))
    return;
  ClipperLib::Clipper copper;
  ClipperLib::Clipper elements;
  std::vector<ArcCircle> candidates;
  const QString copperGroup = QStringLiteral("%1_copper").arg(layer);
  ForEachPlacedObject(*start.pcb, [&](oAny* object) {
    if (const oSmd* smd = object->ToSmd()) {
      if (!smd->IsOnLayer(layer) || smd->Signal())
        return;
      if (IsRound(*smd)) {
        int32_t x, y;
        smd->GetCenter(x, y);
        board->AddCircle({x, y, copperGroup, CornerOf(*smd).diameter});
        return;
      }
      const ClipperLib::Paths paths = GetContactPaths(smd, layer);
      AddSmdCorners(candidates, *smd);
      AddPositive(copper, paths);
      AddPositive(elements, paths);
    } else if (const oPad* pad = object->ToPad()) {
      if (start.padLayer == 0 || !pad->IsOnLayer(start.padLayer))
        return;
      const ClipperLib::Paths paths = GetContactPaths(pad, start.padLayer);
      AddPadArcCircles(candidates, *pad, layer, start.padLayer, start.rules);
      AddPositive(elements, paths);
      if (!pad->Signal())
        AddPositive(copper, paths);
    }
  });
  AddUnion(*board, copper, candidates, copperGroup);
  if (configuration && configuration->elementsOutline && (layer == 1 || layer == 16))
    AddUnion(*board, elements, candidates,
             layer == 1 ? QStringLiteral("top_elements") : QStringLiteral("bottom_elements"));
}

void CollectSignalCopper(int layer, const oDrawing* drawing, cBxmlBoard* board, const tBxmlConfig* configuration,
                         const cBxml*)
{
  using namespace BxmlCopper;
  tWorkerStart start;
  if (!StartWorker(drawing, board, layer, start))
    return;
  const int viaLayer = layer == 17 || layer == 18 ? 1 : layer;
  const oLayer* present = drawing->FindLayer(layer);
  const bool layerActive = present && present->IsActive();

  // The contacts of each signal on this layer in the order of the walk over the
  // elements: one walk instead of one per signal.
  std::unordered_map<const oAny*, std::vector<oAny*>> contacts;
  ForEachPlacedObject(*start.pcb, [&](oAny* object) {
    if (const oSmd* smd = object->ToSmd()) {
      if (smd->IsOnLayer(layer) && smd->Signal())
        contacts[smd->Signal()].push_back(object);
    } else if (const oPad* pad = object->ToPad()) {
      if (start.padLayer != 0 && pad->Signal() && pad->IsOnLayer(start.padLayer))
        contacts[pad->Signal()].push_back(object);
    }
  });

  ForEachObjectUnpinned(start.pcb->GetSignals(), [&](oAny* entry) {
    const oSignal* signal = entry->ToSignal();
    if (!signal)
      return;
    ClipperLib::Clipper clipper;
    std::vector<ArcCircle> candidates;
    bool hasPolygon = false;
    ForEachObjectUnpinned(signal->GetChildren(), [&](oAny* object) {
      if (const oWire* wire = object->ToWire()) {
        if (wire->GetLayer() == layer) {
          if (wire->IsArc()) {
            ClipperLib::Paths paths;
            tContourList outline = CopperOutlineOf(*wire, layer, 0);
            AppendCopperRings(paths, outline.get());
            AddPositive(clipper, paths);
          } else {
            AddPositive(clipper, StrokeStraightLine(wire->x1, wire->y1, wire->x2, wire->y2, wire->width));
            candidates.push_back({wire->x1, wire->y1, wire->width});
            candidates.push_back({wire->x2, wire->y2, wire->width});
          }
        }
      }
      if (const oPolygon* polygon = object->ToPolygon()) {
        if (polygon->GetLayer() == layer && polygon->IsCalculated()) {
          const int32_t width = std::max(polygon->width, MinimumPourWidth);
          const cContour* fill = polygon->GetCalculatedData();
          AddPositive(clipper, PenCoveredArea(fill, width, CopperArcTolerance));
          for (const cContour* ring = fill; !ring->IsTerminator(); ring = ring->Next())
            for (int32_t i = 0; i + 1 < ring->GetCount(); ++i) {
              const tPoint a = ring->GetPoint(i), b = ring->GetPoint(i + 1);
              candidates.push_back({a.x, a.y, width});
              candidates.push_back({b.x, b.y, width});
            }
          hasPolygon = true;
        }
      }
      if (const oVia* via = object->ToVia()) {
        const int first = (via->GetSpan() & 0x0F) + 1;
        const int last = (via->GetSpan() >> 4) + 1;
        const bool reaches = layer == 29 || layer == 30 || layer == 18 || (layer >= first && layer <= last);
        if (reaches && layerActive) {
          ClipperLib::Paths paths;
          tContourList outline = CopperOutlineOf(*via, viaLayer, 0);
          AppendCopperRings(paths, outline.get());
          if (via->GetShape(layer) == psRound) {
            int32_t x, y;
            via->GetCenter(x, y);
            candidates.push_back({x, y, via->GetDiameter(viaLayer)});
          }
          AddPositive(clipper, paths);
        }
      }
    });
    const auto own = contacts.find(signal);
    if (own != contacts.end())
      for (oAny* object : own->second) {
        if (const oSmd* smd = object->ToSmd()) {
          const ClipperLib::Paths paths = GetContactPaths(smd, layer);
          if (IsRound(*smd)) {
            int32_t x, y;
            smd->GetCenter(x, y);
            candidates.push_back({x, y, CornerOf(*smd).diameter});
          } else {
            AddSmdCorners(candidates, *smd);
          }
          AddPositive(clipper, paths);
        } else if (const oPad* pad = object->ToPad()) {
          AddPadArcCircles(candidates, *pad, layer, start.padLayer, start.rules);
          AddPositive(clipper, GetContactPaths(pad, start.padLayer));
        }
      }
    QString group;
    if (configuration && configuration->signalsOnIndividualLayers)
      group = QStringLiteral("%1_copper_%2").arg(layer).arg(CleanDxfLayerName(signal->GetName()));
    else if (!candidates.empty() && hasPolygon)
      group = QStringLiteral("%1_copper_polygon").arg(layer);
    else
      group = QStringLiteral("%1_copper").arg(layer);
    AddUnion(*board, clipper, candidates, group);
  });
}
