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
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace BxmlCopper {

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

// The recovery ends an arc at the last point it fits and may leave a short chord before
// the next arc of the same circle, so a rounded corner would come back as several short
// arcs. Runs of arcs and such chords on one circle are joined and cut again into arcs of
// at most a quarter turn; a chord joins only when its arc strays from it by no more
// than the recovery's own tolerance, so the enclosed area stays within it.
namespace {
constexpr double kBxmlArcTolerance = 8000;
constexpr double kBxmlQuarterTurn = 1.5707963267948966;

double BxmlSweepAbout(const ArcCircle& circle, const ClipperLib::IntPoint& from, const ClipperLib::IntPoint& to)
{
  const double ax = double(from.X - circle.x), ay = double(from.Y - circle.y);
  const double bx = double(to.X - circle.x), by = double(to.Y - circle.y);
  return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}
} // namespace

void JoinArcsOfOneCircle(tBxmlPolygon& polygon, const cArcCircleIndex& index)
{
  const size_t n = polygon.vertices.size();
  if (n < 2 || polygon.bulges.size() != n)
    return;
  const std::vector<ArcCircle>& circles = index.GetCircles();
  const std::vector<ClipperLib::IntPoint>& v = polygon.vertices;
  const std::vector<double>& b = polygon.bulges;
  std::vector<int> circleOf(n);
  for (size_t i = 0; i < n; ++i)
    circleOf[i] = index.Find(v[i]);
  // sweep[i]: the turn of segment i about its circle; joins[i]: segment i lies on it.
  std::vector<double> sweep(n, 0);
  std::vector<char> joins(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const size_t next = (i + 1) % n;
    if (circleOf[i] < 0 || circleOf[i] != circleOf[next])
      continue;
    const ArcCircle& circle = circles[size_t(circleOf[i])];
    if (b[i] != 0) {
      sweep[i] = 4 * std::atan(b[i]);
      joins[i] = 1;
      continue;
    }
    const double radius = std::fabs(double(circle.diameter)) / 2;
    const double half = std::hypot(double(v[next].X - v[i].X), double(v[next].Y - v[i].Y)) / 2;
    if (half == 0 || half > radius)
      continue;
    if (radius - std::sqrt(radius * radius - half * half) > kBxmlArcTolerance)
      continue;
    sweep[i] = BxmlSweepAbout(circle, v[i], v[next]);
    joins[i] = 1;
  }
  // Neighbouring segments stay in one run only when they turn the same way.
  auto linked = [&](size_t before, size_t after) {
    return joins[before] && joins[after] && circleOf[before] == circleOf[after] &&
           (sweep[before] > 0) == (sweep[after] > 0);
  };
  size_t start = 0;
  for (size_t i = 0; i < n; ++i)
    if (!linked((i + n - 1) % n, i)) {
      start = i;
      break;
    }
  struct tRun {
    size_t first, length;
    bool arcs;
  };
  std::vector<tRun> runs;
  for (size_t done = 0; done < n;) {
    const size_t first = (start + done) % n;
    size_t length = 1;
    if (joins[first])
      while (done + length < n && linked((first + length - 1) % n, (first + length) % n))
        ++length;
    bool arcs = false;
    for (size_t k = 0; k < length && joins[first]; ++k)
      arcs = arcs || b[(first + k) % n] != 0;
    runs.push_back({first, length, arcs});
    done += length;
  }
  // A run's end that stops short of where the straight side beside it touches the circle
  // moves along that side to the touching point, so the arc covers the whole corner.
  std::vector<ClipperLib::IntPoint> w = v;
  auto touching = [&](const ArcCircle& circle, const ClipperLib::IntPoint& from, const ClipperLib::IntPoint& to,
                      bool moveTo, ClipperLib::IntPoint& foot) {
    const double dx = double(to.X - from.X), dy = double(to.Y - from.Y), square = dx * dx + dy * dy;
    if (square == 0)
      return false;
    const double t = (double(circle.x - from.X) * dx + double(circle.y - from.Y) * dy) / square;
    if (moveTo ? (t <= 0 || t > 1) : (t < 0 || t >= 1))
      return false;
    const double fx = double(from.X) + t * dx, fy = double(from.Y) + t * dy;
    const double away = std::hypot(fx - double(circle.x), fy - double(circle.y));
    if (std::fabs(away - std::fabs(double(circle.diameter)) / 2) > kBxmlArcTolerance)
      return false;
    foot = {ClipperLib::cInt(std::llround(fx)), ClipperLib::cInt(std::llround(fy))};
    return true;
  };
  const bool closedRun = runs.size() == 1 && runs[0].length == n;
  if (!closedRun)
    for (const tRun& run : runs) {
      if (!run.arcs)
        continue;
      const ArcCircle& circle = circles[size_t(circleOf[run.first])];
      const size_t before = (run.first + n - 1) % n, last = (run.first + run.length) % n;
      ClipperLib::IntPoint foot;
      if (b[before] == 0 && touching(circle, v[before], v[run.first], true, foot))
        w[run.first] = foot;
      if (b[last] == 0 && touching(circle, v[last], v[(last + 1) % n], false, foot))
        w[last] = foot;
    }
  std::vector<ClipperLib::IntPoint> points;
  std::vector<double> bulges;
  points.reserve(n);
  bulges.reserve(n);
  for (const tRun& run : runs) {
    if (!run.arcs) {
      for (size_t k = 0; k < run.length; ++k) {
        points.push_back(w[(run.first + k) % n]);
        bulges.push_back(b[(run.first + k) % n]);
      }
      continue;
    }
    const ArcCircle& circle = circles[size_t(circleOf[run.first])];
    const size_t last = (run.first + run.length) % n;
    double total = BxmlSweepAbout(circle, w[run.first], v[run.first]) + BxmlSweepAbout(circle, v[last], w[last]);
    for (size_t k = 0; k < run.length; ++k)
      total += sweep[(run.first + k) % n];
    // Equal shares of at most a quarter turn each, cut at points on the circle.
    const size_t pieces = std::max<size_t>(1, size_t(std::ceil(std::fabs(total) / kBxmlQuarterTurn - 0.01)));
    const double share = total / double(pieces);
    const double radius = std::fabs(double(circle.diameter)) / 2;
    const double begin = std::atan2(double(w[run.first].Y - circle.y), double(w[run.first].X - circle.x));
    for (size_t piece = 0; piece < pieces; ++piece) {
      if (piece == 0) {
        points.push_back(w[run.first]);
      } else {
        const double angle = begin + share * double(piece);
        points.push_back({ClipperLib::cInt(std::llround(double(circle.x) + radius * std::cos(angle))),
                          ClipperLib::cInt(std::llround(double(circle.y) + radius * std::sin(angle)))});
      }
      bulges.push_back(std::tan(share / 4));
    }
  }
  polygon.vertices = std::move(points);
  polygon.bulges = std::move(bulges);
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
    JoinArcsOfOneCircle(polygon, index);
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
  start.pcb = drawing ? drawing->GetBoard() : nullptr;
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
