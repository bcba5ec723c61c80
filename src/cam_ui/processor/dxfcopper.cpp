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
#include "output/regionwork.h"

#include <QChar>

#include <algorithm>
#include <deque>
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

}  // namespace

// Named, not anonymous: the copper work below keeps unions, and it is declared outside
// this file.
namespace DxfCopperDetail {

// The copper of one layer of the file that Clipper unites: what was gathered on the
// thread that walks the board, in the order the walk met it, and the polylines a helper
// makes of it. Pours come as their fill rings, grown by their pen in the helper.
struct tCopperUnion {
  // A straight track: its ends and width.
  struct tStroke {
    int32_t x1, y1, x2, y2, width;
  };
  struct tPiece {
    ClipperLib::Paths paths;
    // The pen's width when the paths are a pour's fill rings; 0 when they are copper.
    int32_t penWidth = 0;
    // Tracks stroked after the paths.
    std::vector<tStroke> strokes;
  };
  QString layerName;
  std::vector<tPiece> pieces;
  std::vector<ArcCircle> hints;
  // The file's unit, for the text of the polylines.
  int32_t unit = 0;
  // The polylines of the union and their text.
  QList<cDxfPolyline> polylines;
  QString text;

  void AddCopper(const ClipperLib::Paths& paths)
  {
    // Paths one after the other go into Clipper as they would one by one.
    if (pieces.empty() || pieces.back().penWidth != 0 || !pieces.back().strokes.empty())
      pieces.emplace_back();
    pieces.back().paths.insert(pieces.back().paths.end(), paths.begin(), paths.end());
  }
  void AddStroke(const tStroke& stroke)
  {
    if (pieces.empty() || pieces.back().penWidth != 0)
      pieces.emplace_back();
    pieces.back().strokes.push_back(stroke);
  }
  void AddPour(ClipperLib::Paths fillRings, int32_t width) { pieces.push_back({std::move(fillRings), width, {}}); }

  // The union, each of its paths as a polyline with arcs where it runs along a hint:
  // pure computation on the gathered copy.
  void Unite()
  {
    ClipperLib::Clipper collector;
    for (tPiece& piece : pieces) {
      if (piece.penWidth != 0)
        piece.paths = PenCoveredAreaOfRings(std::move(piece.paths), piece.penWidth, CopperArcTolerance);
      collector.AddPaths(piece.paths, ClipperLib::ptSubject, true);
      for (const tStroke& stroke : piece.strokes)
        collector.AddPaths(StrokeStraightLine(stroke.x1, stroke.y1, stroke.x2, stroke.y2, stroke.width),
                           ClipperLib::ptSubject, true);
    }
    pieces.clear();
    ClipperLib::Paths united;
    collector.Execute(ClipperLib::ctUnion, united, ClipperLib::pftPositive, ClipperLib::pftPositive);
    if (united.empty())
      return;
    const cArcCircleIndex index(hints);
    const QVariant layer(layerName);
    std::vector<ClipperLib::IntPoint> points;
    polylines.reserve(int(united.size()));
    for (const ClipperLib::Path& path : united) {
      cDxfPolyline polyline;
      polyline.layerName = layer;
      PathToArcPolyline(points, polyline.bulges, path, index);
      polyline.points.reserve(points.size());
      for (const ClipperLib::IntPoint& p : points)
        polyline.points.emplace_back(int64_t(p.X), int64_t(p.Y));
      polylines.append(std::move(polyline));
    }
    text = cDxfEntitiesSection::PolylinesText(polylines, 0, polylines.size(), unit);
  }

  void AddTo(cDxfEntitiesSection& entities)
  {
    entities.AddPolylines(std::move(polylines), std::move(text), unit);
  }
};

}  // namespace DxfCopperDetail

using DxfCopperDetail::tCopperUnion;

// The copper of the file as gathered so far: the unions in file order, those of a signal
// with polygons on their layer left for the pours when the work began before them.
struct cDxfCopperWork {
  struct tWaiting {
    tCopperUnion* copper;
    oSignal* signal;
    size_t layer;
  };
  std::deque<tCopperUnion> unions;
  std::vector<tWaiting> waiting;
  // Each signal's contacts on each layer, in the order of the walk over the elements.
  std::unordered_map<const oAny*, std::vector<oAny*>> signalContacts[2];
  // Declared after the unions its tasks write, so that it ends first.
  cCamWorkQueue work;

  // The unit of the file that the polylines' texts are made in.
  int32_t unit = 0;

  cDxfCopperWork(cCamWorkQueue::tPriority priority, int32_t unit) : work(priority), unit(unit) {}
  void Unite(tCopperUnion& copper)
  {
    copper.unit = unit;
    work.Add([&copper] { copper.Unite(); });
  }
};

void cDxfCopperWorkDeleter::operator()(cDxfCopperWork* work) const
{
  delete work;
}

namespace {

bool HasPolygonOnLayer(const oSignal& signal, int layer)
{
  bool found = false;
  ForEachObject(signal.GetChildren(), [&](oAny* child) {
    const oPolygon* polygon = child->ToPolygon();
    found = found || (polygon && polygon->GetLayer() == layer);
  });
  return found;
}

void GatherSignalCopper(const oDrawing& drawing, const cDxfOptions& options, cDxfCopperWork& work,
                        oSignal& signal, size_t layerIndex, tCopperUnion& copper)
{
  const int layer = CopperLayers[layerIndex];
  const cDesignRules* rules = drawing.GetDesignRules();
  std::vector<ArcCircle>& hints = copper.hints;
  ForEachObject(signal.GetChildren(), [&](oAny* child) {
    const oWire* wire = child->ToWire();
    if (!wire || wire->GetLayer() != layer)
      return;
    if (wire->curve != 0) {
      ClipperLib::Paths paths;
      tContourList outline = CopperOutlineOf(*wire, layer, 0);
      AppendCopperRings(paths, outline.get());
      copper.AddCopper(paths);
      return;
    }
    // The cap is not consulted: a track in the file always has round ends.
    copper.AddStroke({wire->x1, wire->y1, wire->x2, wire->y2, wire->width});
    hints.push_back({wire->x1, wire->y1, wire->width});
    hints.push_back({wire->x2, wire->y2, wire->width});
  });
  ForEachObject(signal.GetChildren(), [&](oAny* child) {
    const oPolygon* polygon = child->ToPolygon();
    if (!polygon || polygon->GetLayer() != layer || !polygon->IsCalculated())
      return;
    const int32_t width = std::max(polygon->width, MinimumPourWidth);
    const cContour* fill = polygon->GetCalculatedData();
    copper.AddPour(FillRings(fill), width);
    for (const cContour* ring = fill; !ring->IsTerminator(); ring = ring->Next())
      for (int32_t i = 0; i + 1 < ring->GetCount(); ++i) {
        const tPoint a = ring->GetPoint(i), b = ring->GetPoint(i + 1);
        hints.push_back({a.x, a.y, width});
        hints.push_back({b.x, b.y, width});
      }
  });
  ForEachObject(signal.GetChildren(), [&](oAny* child) {
    const oVia* via = child->ToVia();
    if (!via)
      return;
    const int first = (via->GetSpan() & 0x0F) + 1;
    const int last = (via->GetSpan() >> 4) + 1;
    const oLayer* present = drawing.FindLayer(layer);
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
    copper.AddCopper(paths);
  });
  const auto contacts = work.signalContacts[layerIndex].find(&signal);
  if (contacts != work.signalContacts[layerIndex].end())
    for (oAny* contact : contacts->second) {
      if (const oPad* pad = contact->ToPad())
        AddPadArcCircles(hints, *pad, layer, layer, rules);
      copper.AddCopper(GetContactPaths(contact, layer));
    }
  copper.layerName = options.signalsOnIndividualLayers
                         ? QStringLiteral("%1_copper_%2").arg(layer).arg(CleanDxfLayerName(signal.GetName()))
                         : QStringLiteral("%1_copper").arg(layer);
}

// The board is walked here; each layer's union is found by helper threads from its copy
// as soon as it is gathered, and the polylines go into the file in the walk's order, the
// same on any number of threads. Before the pours, a signal with a polygon on a layer
// waits with that layer's copper.
void GatherCopper(const oDrawing& drawing, const cDxfOptions& options, oBoard& board, cDxfCopperWork& copper,
                  bool poursCalculated)
{
  const cDesignRules* rules = drawing.GetDesignRules();
  for (const int layer : CopperLayers) {
    tCopperUnion& unconnected = copper.unions.emplace_back();
    unconnected.layerName = QStringLiteral("%1_copper").arg(layer);
    tCopperUnion* contacts = nullptr;
    if (options.exportElements) {
      contacts = &copper.unions.emplace_back();
      contacts->layerName = layer == 1 ? QStringLiteral("top_elements") : QStringLiteral("bottom_elements");
    }
    std::vector<ArcCircle> hints;
    ForEachContact(board, layer, [&](oAny* contact) {
      if (const oPad* pad = contact->ToPad())
        AddPadArcCircles(hints, *pad, layer, layer, rules);
      // The copper of a contact with a signal goes into its signal's union.
      const bool alone = !contact->Signal();
      if (!alone && !contacts)
        return;
      const ClipperLib::Paths paths = GetContactPaths(contact, layer);
      if (alone)
        unconnected.AddCopper(paths);
      if (contacts)
        contacts->AddCopper(paths);
    });
    unconnected.hints = hints;
    copper.Unite(unconnected);
    if (contacts) {
      contacts->hints = std::move(hints);
      copper.Unite(*contacts);
    }
  }

  for (size_t l = 0; l < 2; ++l)
    ForEachContact(board, CopperLayers[l], [&](oAny* contact) {
      if (const oAny* signal = contact->Signal())
        copper.signalContacts[l][signal].push_back(contact);
    });

  ForEachObject(board.GetSignals(), [&](oAny* object) {
    oSignal* signal = object->ToSignal();
    if (!signal)
      return;
    for (size_t l = 0; l < 2; ++l) {
      tCopperUnion& united = copper.unions.emplace_back();
      if (!poursCalculated && HasPolygonOnLayer(*signal, CopperLayers[l])) {
        copper.waiting.push_back({&united, signal, l});
        continue;
      }
      GatherSignalCopper(drawing, options, copper, *signal, l, united);
      copper.Unite(united);
    }
  });
}

} // namespace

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

void cDxf::BeginBeforePours()
{
  copperWork.reset();
  if (oBoard* board = drawing ? drawing->GetBoard() : nullptr) {
    copperWork.reset(
        new cDxfCopperWork(cCamWorkQueue::tPriority::Background, document->GetEntitiesSection()->GetUnit()));
    GatherCopper(*drawing, *options, *board, *copperWork, false);
  }
}

bool cDxf::ExportCopper()
{
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return true;
  // The pours must be there before they can be outlined; a failed calculation has
  // been reported by it.
  if (!board->CalculatePolygons(true, 0, false, IdentityTransformation)) {
    copperWork.reset();
    return false;
  }
  // The work begun before the pours has the rest gathered now; both ways give the
  // unions in the same order from the same copper.
  const std::unique_ptr<cDxfCopperWork, cDxfCopperWorkDeleter> copper(
      copperWork ? copperWork.release()
                 : new cDxfCopperWork(cCamWorkQueue::tPriority::Ordinary,
                                      document->GetEntitiesSection()->GetUnit()));
  if (copper->unions.empty())
    GatherCopper(*drawing, *options, *board, *copper, true);
  for (const cDxfCopperWork::tWaiting& waiting : copper->waiting) {
    GatherSignalCopper(*drawing, *options, *copper, *waiting.signal, waiting.layer, *waiting.copper);
    copper->Unite(*waiting.copper);
  }
  copper->waiting.clear();
  copper->work.Wait();
  cDxfEntitiesSection& entities = *document->GetEntitiesSection();
  for (tCopperUnion& united : copper->unions)
    united.AddTo(entities);
  return true;
}
