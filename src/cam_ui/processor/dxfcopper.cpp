// The copper of the outer layers in a DXF file: the copper objects of one signal on
// one layer become integer polygons, Clipper unites them, and every boundary of the
// union is a closed polyline whose runs along round pads, vias, track ends and
// rounded pour corners turn back into arcs with the help of circles collected on the
// way. Element contacts without a signal are united per layer.
#include "cam_ui/processor/dxf.h"

#include "cam_ui/processor/coppershapes.h"

#include "autorouter/shapestack.h"
#include "cam_ui/processor/dxffile.h"
#include "checks/designrules.h"
#include "geometry/convexsplit.h"
#include "geometry/polywrapper.h"
#include "geometry/shapes.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_multip.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QChar>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// Only the outer layers go into the file.
constexpr int CopperLayers[] = {1, 16};

// The contacts of every element's placed package on the layer: per element first its
// SMDs, then its pads.
template <typename Visit> void ForEachContact(const oBoard& board, int layer, Visit visit)
{
  ForEachObject(board.GetElements(), [&](oAny* object) {
    oElement* element = object->ToElement();
    oPackage* package = element ? element->GetPlacedPackage() : nullptr;
    if (!package)
      return;
    const cObjectListList lists = package->GetChildLists();
    for (cObjectList* list : lists)
      ForEachObject(*list, [&](oAny* child) {
        if (child->ToSmd() && child->IsOnLayer(layer))
          visit(child);
      });
    for (cObjectList* list : lists)
      ForEachObject(*list, [&](oAny* child) {
        if (child->ToPad() && child->IsOnLayer(layer))
          visit(child);
      });
  });
}

// The united paths, each as a polyline with arcs where it runs along a hint.
void AddUnion(cDxfEntitiesSection& entities, ClipperLib::Clipper& collector, const std::vector<ArcCircle>& hints,
              const QString& layerName)
{
  ClipperLib::Paths united;
  collector.Execute(ClipperLib::ctUnion, united, ClipperLib::pftPositive, ClipperLib::pftPositive);
  if (united.empty())
    return;
  const cArcCircleIndex index(hints);
  for (const ClipperLib::Path& path : united) {
    std::vector<ClipperLib::IntPoint> points;
    cDxfPolyline polyline;
    polyline.layerName = layerName;
    PathToArcPolyline(points, polyline.bulges, path, index);
    polyline.points.reserve(points.size());
    for (const ClipperLib::IntPoint& p : points)
      polyline.points.emplace_back(int64_t(p.X), int64_t(p.Y));
    entities.AddPolyline(polyline);
  }
}

}  // namespace

QString CleanDxfLayerName(const QString& name)
{
  static const QString removed = QString::fromUtf16(u"`~!@#$%^&*()\u2014+=|:;<>\u00AB\u00BB,.?/{}'\"\\");
  QString cleaned;
  cleaned.reserve(name.size());
  for (const QChar c : name)
    if (!removed.contains(c))
      cleaned += c;
  return cleaned;
}

std::vector<tContourList> cDxf::GetCopperContours(const oAny* object, int layer) const
{
  return GetContactContours(object, layer);
}

ClipperLib::Paths cDxf::GetCopperPaths(const oAny* object, int layer) const
{
  return GetContactPaths(object, layer);
}

bool cDxf::ExportCopper()
{
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return true;
  // The pours must be there before they can be outlined; a failed calculation has
  // been reported by it.
  if (!board->CalculatePolygons(true, 0, false, IdentityTransformation))
    return false;
  cDxfEntitiesSection& entities = *document->GetEntitiesSection();
  const cDesignRules* rules = drawing->GetDesignRules();

  for (const int layer : CopperLayers) {
    ClipperLib::Clipper unconnected;
    ClipperLib::Clipper contacts;
    std::vector<ArcCircle> hints;
    ForEachContact(*board, layer, [&](oAny* contact) {
      if (const oPad* pad = contact->ToPad())
        AddPadArcCircles(hints, *pad, layer, layer, rules);
      const ClipperLib::Paths paths = GetCopperPaths(contact, layer);
      if (!contact->Signal())
        unconnected.AddPaths(paths, ClipperLib::ptSubject, true);
      contacts.AddPaths(paths, ClipperLib::ptSubject, true);
    });
    AddUnion(entities, unconnected, hints, QStringLiteral("%1_copper").arg(layer));
    if (options->exportElements)
      AddUnion(entities, contacts, hints, layer == 1 ? QStringLiteral("top_elements") : QStringLiteral("bottom_elements"));
  }

  // Each signal's contacts on each layer, in the order of the walk over the elements.
  std::unordered_map<const oAny*, std::vector<oAny*>> signalContacts[2];
  for (size_t l = 0; l < 2; ++l)
    ForEachContact(*board, CopperLayers[l], [&](oAny* contact) {
      if (const oAny* signal = contact->Signal())
        signalContacts[l][signal].push_back(contact);
    });

  ForEachObject(board->GetSignals(), [&](oAny* object) {
    oSignal* signal = object->ToSignal();
    if (!signal)
      return;
    for (size_t l = 0; l < 2; ++l) {
      const int layer = CopperLayers[l];
      ClipperLib::Clipper collector;
      std::vector<ArcCircle> hints;
      ForEachObject(signal->GetChildren(), [&](oAny* child) {
        const oWire* wire = child->ToWire();
        if (!wire || wire->GetLayer() != layer)
          return;
        if (wire->curve != 0) {
          ClipperLib::Paths paths;
          tContourList outline = CopperOutlineOf(*wire, layer, 0);
          AppendCopperRings(paths, outline.get());
          collector.AddPaths(paths, ClipperLib::ptSubject, true);
          return;
        }
        // The cap is not consulted: a track in the file always has round ends.
        collector.AddPaths(StrokeStraightLine(wire->x1, wire->y1, wire->x2, wire->y2, wire->width), ClipperLib::ptSubject, true);
        hints.push_back({wire->x1, wire->y1, wire->width});
        hints.push_back({wire->x2, wire->y2, wire->width});
      });
      ForEachObject(signal->GetChildren(), [&](oAny* child) {
        const oPolygon* polygon = child->ToPolygon();
        if (!polygon || polygon->GetLayer() != layer || !polygon->IsCalculated())
          return;
        const int32_t width = std::max(polygon->width, MinimumPourWidth);
        const cContour* fill = polygon->GetCalculatedData();
        collector.AddPaths(PenCoveredArea(fill, width, CopperArcTolerance), ClipperLib::ptSubject, true);
        for (const cContour* ring = fill; !ring->IsTerminator(); ring = ring->Next())
          for (int32_t i = 0; i + 1 < ring->GetCount(); ++i) {
            const tPoint a = ring->GetPoint(i), b = ring->GetPoint(i + 1);
            hints.push_back({a.x, a.y, width});
            hints.push_back({b.x, b.y, width});
          }
      });
      ForEachObject(signal->GetChildren(), [&](oAny* child) {
        const oVia* via = child->ToVia();
        if (!via)
          return;
        const int first = (via->GetSpan() & 0x0F) + 1;
        const int last = (via->GetSpan() >> 4) + 1;
        const oLayer* present = drawing->FindLayer(layer);
        if (layer < first || layer > last || !present || !present->IsActive())
          return;
        ClipperLib::Paths paths;
        tContourList outline = CopperOutlineOf(*via, layer, 0);
        AppendCopperRings(paths, outline.get());
        if (via->GetShape(layer) == psRound) {
          int32_t x, y;
          via->GetCenter(x, y);
          hints.push_back({x, y, via->GetDiameter(layer)});
        }
        collector.AddPaths(paths, ClipperLib::ptSubject, true);
      });
      const auto contacts = signalContacts[l].find(signal);
      if (contacts != signalContacts[l].end())
        for (oAny* contact : contacts->second) {
          if (const oPad* pad = contact->ToPad())
            AddPadArcCircles(hints, *pad, layer, layer, rules);
          collector.AddPaths(GetCopperPaths(contact, layer), ClipperLib::ptSubject, true);
        }
      const QString name = options->signalsOnIndividualLayers
                               ? QStringLiteral("%1_copper_%2").arg(layer).arg(CleanDxfLayerName(signal->GetName()))
                               : QStringLiteral("%1_copper").arg(layer);
      AddUnion(entities, collector, hints, name);
    }
  });
  return true;
}
