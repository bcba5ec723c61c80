// The copper of the outer layers in a DXF file: the copper objects of one signal on
// one layer become integer polygons, Clipper unites them, and every boundary of the
// union is a closed polyline whose runs along round pads, vias, track ends and
// rounded pour corners turn back into arcs with the help of circles collected on the
// way. Element contacts without a signal are united per layer.
#include "cam_ui/processor/dxf.h"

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
// Internal units (about 0.8 micrometres): fine enough for the arc recovery to find
// the rim of every circle again.
constexpr double ArcTolerance = 250;
// Just below one micrometre: a pour stroked with less would lose its area.
constexpr int32_t MinimumPourWidth = 319;
// Room for the finest rounded outline a single object gives.
constexpr int32_t OutlineRecords = 16384;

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

// The object's outline on the layer as a new contour list; null when it has none.
tContourList OutlineOf(const oAny& object, int layer, int options)
{
  tContourList block(NewContour(OutlineRecords));
  if (!block || !object.AddToPolygonCalculator(*block, 0, layer, options))
    return nullptr;
  return block;
}

// Every ring of the list as a counter-clockwise path. A circle or a round-ended line
// stored in its compact form comes as its polygon.
void AppendRings(ClipperLib::Paths& paths, const cContour* list)
{
  if (!list)
    return;
  for (const cContour* ring = list; !ring->IsTerminator(); ring = ring->Next()) {
    tContourList expanded;
    const cContour* source = ring;
    if (ring == list && (ring->IsCircleShape() || ring->IsLineShape())) {
      expanded.reset(NewContour(OutlineRecords));
      if (!expanded)
        continue;
      if (ring->IsLineShape()) {
        const tPoint a = ring->GetPoint(0), b = ring->GetPoint(1);
        expanded->SetRoundedLine(a.x, a.y, b.x, b.y, ring->GetPoint(2).x, tmFine);
      } else {
        const tPoint centre = ring->GetPoint(0);
        expanded->SetCircle(centre.x, centre.y, 2 * ring->GetPoint(1).x, tmFine);
      }
      source = expanded.get();
    }
    ClipperLib::Path path;
    path.reserve(size_t(source->GetCount()));
    for (int32_t i = 0; i < source->GetCount(); ++i) {
      const tPoint p = source->GetPoint(i);
      path.emplace_back(ClipperLib::cInt(p.x), ClipperLib::cInt(p.y));
    }
    // Stored rings repeat their first point at the end.
    if (path.size() > 1 && path.front() == path.back())
      path.pop_back();
    if (ClipperLib::Area(path) < 0)
      std::reverse(path.begin(), path.end());
    paths.push_back(std::move(path));
  }
}

// The circles a pad's outline follows on the layer.
void AddPadHints(std::vector<ArcCircle>& hints, const oPad& pad, int layer, const cDesignRules* rules)
{
  const int shape = pad.GetShape(layer);
  const int32_t diameter = pad.GetDiameter(layer);
  int32_t x, y;
  pad.GetCenter(x, y);
  if (shape == psRound) {
    hints.push_back({x, y, diameter});
  } else if (shape == psLong || shape == psOffset) {
    const int elongation = rules ? rules->GetPadElongation(shape, diameter) : 0;
    int32_t dx = 0, dy = 0;
    if (elongation != 0) {
      cTransformation turn;
      turn.rotation.word = uint16_t(pad.GetRotation().GetEffectiveAngle() & cRotation::AngleMask);
      turn.UpdateSinCos();
      turn.TransformPoint(elongation / 2, 0, dx, dy);
    }
    const int64_t firstX = shape == psLong ? int64_t(x) - dx : x;
    const int64_t firstY = shape == psLong ? int64_t(y) - dy : y;
    hints.push_back({firstX, firstY, diameter});
    hints.push_back({firstX + 2 * int64_t(dx), firstY + 2 * int64_t(dy), diameter});
  }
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

// A round-ended stroke of the straight wire; nothing for a wire of width 0 or 1.
ClipperLib::Paths StrokeWire(const oWire& wire)
{
  ClipperLib::ClipperOffset offset(2, ArcTolerance);
  offset.AddPath({{wire.x1, wire.y1}, {wire.x2, wire.y2}}, ClipperLib::jtRound, ClipperLib::etClosedLine);
  ClipperLib::Paths stroke;
  offset.Execute(stroke, double(wire.width / 2));
  return stroke;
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
  std::vector<tContourList> result;
  const oContact* contact = object ? object->ToContact() : nullptr;
  if (!contact)
    return result;
  const oContainer* container = contact->GetAttachedWires();
  if (container) {
    tContourList united = UnitePolygonOutlines(contact, 0, layer, 0, container, IdentityTransformation);
    if (united)
      if (cContour* pieces = TriangulateContours(united.get(), true))
        united.reset(pieces);
    if (united)
      result.push_back(std::move(united));
  }
  if (result.empty())
    if (tContourList own = OutlineOf(*object, layer, 1))
      result.push_back(std::move(own));
  if (!result.empty() && container)
    for (const oAny* item : container->GetItems())
      if (const oWire* wire = item->ToWire()) {
        const int blocking = wire->GetPolygonBlockingLayer(layer);
        if (blocking != 0)
          if (tContourList outline = OutlineOf(*wire, blocking, 0))
            result.push_back(std::move(outline));
      }
  return result;
}

ClipperLib::Paths cDxf::GetCopperPaths(const oAny* object, int layer) const
{
  ClipperLib::Paths paths;
  for (const tContourList& list : GetCopperContours(object, layer))
    AppendRings(paths, list.get());
  return paths;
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
        AddPadHints(hints, *pad, layer, rules);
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
          tContourList outline = OutlineOf(*wire, layer, 0);
          AppendRings(paths, outline.get());
          collector.AddPaths(paths, ClipperLib::ptSubject, true);
          return;
        }
        // The cap is not consulted: a track in the file always has round ends.
        collector.AddPaths(StrokeWire(*wire), ClipperLib::ptSubject, true);
        hints.push_back({wire->x1, wire->y1, wire->width});
        hints.push_back({wire->x2, wire->y2, wire->width});
      });
      ForEachObject(signal->GetChildren(), [&](oAny* child) {
        const oPolygon* polygon = child->ToPolygon();
        if (!polygon || polygon->GetLayer() != layer || !polygon->IsCalculated())
          return;
        const int32_t width = std::max(polygon->width, MinimumPourWidth);
        const cContour* fill = polygon->GetCalculatedData();
        collector.AddPaths(PenCoveredArea(fill, width, ArcTolerance), ClipperLib::ptSubject, true);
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
        tContourList outline = OutlineOf(*via, layer, 0);
        AppendRings(paths, outline.get());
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
            AddPadHints(hints, *pad, layer, rules);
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
