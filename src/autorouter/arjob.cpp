#include "autorouter/arjob.h"

#include "autorouter/armain.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "editor/drawwindow.h"
#include "geometry/contour.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_multip.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_spline.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/overlapislands.h"
#include "output/plotting.h"

#include <QHash>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <cmath>

namespace {

constexpr uint8_t mbNotRouted = 255;

oDrawing* SetupDrawing(const cAutoMain& job)
{
  return job.boardWindow ? job.boardWindow->GetDrawing() : nullptr;
}

int RouterIndex(const cAutoMain& job, int layer)
{
  return layer >= 1 && layer <= 16 ? job.LayerMap()[layer] : mbNotRouted;
}

bool IsRoutedLayer(const cAutoMain& job, int layer)
{
  return RouterIndex(job, layer) != mbNotRouted;
}

// "%1 (%2)" with the layer's name, the name empty when the drawing has no such layer.
QString LayerWithName(const oDrawing* drawing, int layer)
{
  const QString name = drawing && drawing->FindLayer(layer) ? drawing->GetLayerName(layer) : QString();
  return QStringLiteral("%1 (%2)").arg(layer).arg(name);
}

bool IsIdentity(const cTransformation& t)
{
  return t.rotation.word == 0 && t.offsetX == 0 && t.offsetY == 0 && !t.hasOrigin;
}

// A wire as an arc or a straight wire of the segment.
void AddWireOrArc(cAutoMain& job, tSegment& segment, const oWire& wire, int index, bool shape)
{
  if (wire.IsArc()) {
    double cx = 0, cy = 0;
    wire.GetArcCenter(cx, cy);
    AddArc(job, segment, wire.x1, wire.y1, wire.x2, wire.y2, cx, cy, wire.width, index,
           wire.IsCounterClockwise(), wire.cap == 1, shape);
  } else {
    AddWire(job, segment, wire.x1, wire.y1, wire.x2, wire.y2, wire.width, index, shape);
  }
}

void AddPadRecord(cAutoMain& job, tSegment& segment, const oPad& pad, int32_t routeGroup)
{
  int32_t x = 0, y = 0;
  pad.GetCenter(x, y);
  uint16_t rotation = pad.GetRotation().word;
  AddPad(job, segment, x, y, pad.GetDiameter(1), pad.GetDiameter(2), pad.GetDiameter(16), pad.GetDrill(),
         pad.GetShape(1), pad.GetShape(16), rotation, routeGroup);
}

void AddSmdRecord(cAutoMain& job, tSegment& segment, const oSmd& smd, int roundness, int32_t routeGroup)
{
  int32_t x = 0, y = 0;
  smd.GetCenter(x, y);
  uint16_t rotation = smd.GetRotation().word;
  AddSmd(job, segment, x, y, smd.GetDx(), smd.GetDy(), RouterIndex(job, smd.GetLayer()), roundness, rotation,
         routeGroup);
}

// The signal's number in the board's list, from 1; its board signal by number.
oSignal* BoardSignalAt(const oBoard& board, int number)
{
  int position = 0;
  oSignal* found = nullptr;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    if (++position == number)
      found = object->ToSignal();
  });
  return found;
}

} // namespace

// ---- the steps of the set-up

bool PrepareParameters(cAutoMain& job)
{
  job.ResetGeneral();
  job.ResetLayerMap();
  if (job.GetPasses().empty())
    return false;
  return job.SetupLayers(job.GetPasses().front());
}

bool CheckRoutingLayers(cAutoMain& job)
{
  oDrawing* drawing = SetupDrawing(job);
  if (!drawing || !job.designRules)
    return false;
  const cLayerSet& setup = job.designRules->GetSetupLayers();
  const uint8_t* flags = drawing->GetSettings().GetLayerInfo().flags;
  cLayerSet shown;
  for (int index = 0; index <= job.LastRouterLayer(); ++index) {
    const int layer = job.LayerOrder()[index];
    if (layer < 1 || layer > 16)
      continue;
    shown.Insert(layer);
    if (!setup.Contains(layer)) {
      cAutoMain::ReportJobError(TR("The layer '%1' is not available in the layer setup.\n"
                                   "You can either disable the layer here or enable it in the Design Rules.")
                                    .arg(LayerWithName(drawing, layer)));
      return false;
    }
    if ((flags[layer] & 0x03) != 0x03) {
      cAutoMain::ReportJobError(TR("Can't route a deactivated layer: %1").arg(LayerWithName(drawing, layer)));
      return false;
    }
  }
  job.boardWindow->ShowLayers(shown);
  return true;
}

bool BuildViaSpanTable(cAutoMain& job)
{
  cViaSpanTable& table = job.ViaSpanTable();
  SetViaSpanDefaults(table);
  cViaSpanTable board;
  InitViaSpanTable(board);
  if (job.designRules) {
    cLayerStack stack(job.designRules->GetLayerSetup(), &board, nullptr);
    stack.ParseSetup();
  }
  const int last = job.LastRouterLayer();
  for (int i = 0; i <= last; ++i)
    for (int j = 0; j < i; ++j) {
      const int a = job.LayerOrder()[i], b = job.LayerOrder()[j];
      for (int entry = 0;; ++entry) {
        const cViaSpan span = GetViaSpanEntry(board, a, b, entry);
        if (!IsValidViaSpan(span))
          break;
        const int first = RouterIndex(job, (span & 0x0F) + 1), lastIndex = RouterIndex(job, (span >> 4) + 1);
        const cViaSpan routerSpan = MakeViaSpan(first, lastIndex);
        SetViaSpanEntry(table, i, j, routerSpan);
        SetViaSpanEntry(table, j, i, routerSpan);
      }
    }
  table.nonThrough = board.nonThrough;
  return true;
}

void SetRoutingArea(cAutoMain& job, const oBoard& board)
{
  const cBox box = board.GetBoundingBox();
  const double grid = job.WorkingRecord().RoutingGrid;
  const double half = job.HalfGrid();
  // The quotient in 32 bits: a board far from the origin keeps its objects on the grid.
  auto offset = [&](int32_t low) {
    const int32_t steps = int32_t(std::trunc((half - low) / grid));
    return int32_t(std::trunc((double(steps) + 2) * grid));
  };
  job.SetGridOffsets(offset(box.left), offset(box.bottom));
  job.SetArea(box.left, box.bottom, box.right, box.top);
  job.boardBox[0] = box.left;
  job.boardBox[1] = box.bottom;
  job.boardBox[2] = box.right;
  job.boardBox[3] = box.top;
}

int ClassifyLayer(cAutoMain& job, int layer)
{
  if (IsRoutedLayer(job, layer))
    return 1;
  if (job.LastRouterLayer() == 0)
    return 0;
  oDrawing* drawing = SetupDrawing(job);
  if (!drawing || !drawing->FindLayer(layer))
    return -1;
  job.unroutedLayers.Insert(layer);
  return 0;
}

int ClipViaSpan(cAutoMain& job, int& first, int& last)
{
  if (job.LastRouterLayer() == 0) {
    const int routed = job.LayerOrder()[0];
    if (first <= routed && routed <= last) {
      first = last = routed;
      return 1;
    }
    return 0;
  }
  const int given = first;
  while (first <= last && !IsRoutedLayer(job, first))
    ++first;
  if (first > last) {
    for (int layer = given; layer <= last; ++layer)
      job.unroutedLayers.Insert(layer);
    return 0;
  }
  while (last > first && !IsRoutedLayer(job, last))
    --last;
  return 1;
}

// ---- the layout

bool AddSignalToLayout(cAutoMain& job, oSignal* boardSignal, tSignal* routerSignal)
{
  cLayerSet layers;
  layers.InsertRange(1, 16);
  const cBoardOverlapListPtr list = BuildOverlapList(boardSignal, layers);
  const std::vector<std::vector<oAny*>> groups = GetOverlapIslands(list.get());
  if (groups.empty())
    return true;
  return AddSignalGroups(job, groups, routerSignal);
}

bool AddSignalGroups(cAutoMain& job, const std::vector<std::vector<oAny*>>& groups, tSignal* routerSignal)
{
  oDrawing* drawing = SetupDrawing(job);
  const cDesignRules* rules = job.designRules;
  int32_t routeGroups = 0;
  tSegment* segment = nullptr;
  tSegment* firstSegment = nullptr;
  bool segmentUsed = true;
  for (const std::vector<oAny*>& group : groups) {
    if (segmentUsed) {
      segment = NewSegmentLocked(job, routerSignal->segments);
      if (!segment)
        return false;
      if (!firstSegment)
        firstSegment = segment;
    }
    segmentUsed = false;
    QHash<QString, int32_t> tags;
    auto fixed = [&](tSegment& target) {
      target.flags |= kSegFixed;
      if (&target == segment)
        segmentUsed = true;
    };
    for (oAny* object : group) {
      if (!job.PollStop())
        return false;
      if (oWire* wire = object->ToWire()) {
        const int kind = ClassifyLayer(job, wire->layer);
        if (kind < 0)
          return false;
        if (kind == 0)
          continue;
        fixed(*segment);
        AddWireOrArc(job, *segment, *wire, RouterIndex(job, wire->layer), false);
      } else if (oContactRef* reference = object->ToContactRef()) {
        oContact* contact = reference->GetContact();
        if (!contact)
          continue;
        int32_t routeGroup = 0;
        const QString tag = reference->GetRouteTag();
        if (!tag.isEmpty()) {
          if (!tags.contains(tag))
            tags.insert(tag, ++routeGroups);
          routeGroup = tags.value(tag);
        }
        if (oPad* pad = contact->ToPad()) {
          segmentUsed = true;
          AddPadRecord(job, *segment, *pad, routeGroup);
        } else if (oSmd* smd = contact->ToSmd()) {
          const int layer = smd->GetLayer();
          if (layer == 1 || layer == 16) {
            const int kind = ClassifyLayer(job, layer);
            if (kind < 0)
              return false;
            if (kind == 1) {
              segmentUsed = true;
              const int roundness =
                  rules ? rules->GetSmdRoundness(smd->GetDx(), smd->GetDy(), smd->GetRoundness())
                        : smd->GetRoundness();
              AddSmdRecord(job, *segment, *smd, roundness, routeGroup);
            } else if (drawing && drawing->FindLayer(layer) &&
                       cAutoMain::AskJobQuestion(mkWarning | mbYes | mbNo,
                                                 TR("Unreachable smd-pad in layer %1.\n\nContinue?")
                                                     .arg(LayerWithName(drawing, layer))) != mbYes) {
              return false;
            }
          }
        }
        if (const oContainer* shape = contact->GetAttachedWires()) {
          for (oAny* item : shape->GetItems()) {
            if (!item)
              continue;
            if (oWire* wire = item->ToWire()) {
              const int kind = ClassifyLayer(job, wire->layer);
              if (kind < 0)
                return false;
              if (kind == 1) {
                fixed(*segment);
                AddWireOrArc(job, *segment, *wire, RouterIndex(job, wire->layer), true);
              }
            } else if (oPolygon* polygon = item->ToPolygon()) {
              const int kind = ClassifyLayer(job, polygon->layer);
              if (kind < 0)
                return false;
              if (kind == 1) {
                fixed(*segment);
                tContourList contour = polygon->GetContour(nullptr);
                AddPolygon(job, *segment, contour.get(), polygon->width / 2, uint32_t(polygon->isolate),
                           RouterIndex(job, polygon->layer), true);
              }
            }
          }
        }
      } else if (oVia* via = object->ToVia()) {
        const cViaSpan span = via->GetSpan();
        int first = (span & 0x0F) + 1, last = (span >> 4) + 1;
        if (!ClipViaSpan(job, first, last))
          continue;
        fixed(*segment);
        const int32_t drill = via->GetDrill();
        const bool micro = rules && rules->IsMicroViaSpan(span, rules->GetSetupLayers(), drill);
        const int32_t outer =
            rules ? rules->GetViaDiameter(1, drill, via->GetNominalDiameter(), micro) : via->GetDiameter(1);
        const int32_t inner =
            rules ? rules->GetViaDiameter(2, drill, via->GetNominalDiameter(), micro) : via->GetDiameter(2);
        const int shape = rules ? rules->GetViaShape(1, via->GetNominalShape()) : via->GetShape(1);
        int32_t x = 0, y = 0;
        via->GetCenter(x, y);
        AddVia(job, *segment, x, y, outer, inner, drill, RouterIndex(job, first), RouterIndex(job, last),
               uint32_t(shape));
      } else if (oPolygon* polygon = object->ToPolygon()) {
        const int kind = ClassifyLayer(job, polygon->layer);
        if (kind < 0)
          return false;
        if (kind == 0)
          continue;
        const cContour* fill = polygon->GetCalculatedData();
        const bool ownPiece = segmentUsed || (fill && (fill->GetFlags() & cContour::EngineOuter));
        tSegment* target = ownPiece ? segment : firstSegment;
        fixed(*target);
        AddPolygon(job, *target, fill, polygon->width / 2, uint32_t(polygon->isolate),
                   RouterIndex(job, polygon->layer), false);
      }
    }
  }
  return true;
}

bool BuildLayout(cAutoMain& job, oBoard& board, tLayout*& layout)
{
  job.unroutedLayers.Clear();
  FreeLayout(job, layout);
  layout = NewLayout(job);
  if (!layout)
    return false;
  bool anySignal = false;
  ForEachObject(board.GetSignals(), [&](oAny* object) { anySignal = anySignal || object->ToSignal(); });
  if (!anySignal)
    return false;
  {
    QMutexLocker lock(job.Mutex());
    layout->obstacles->flags = uint8_t((layout->obstacles->flags & ~kSegKindMask) | kSegObstacle | kSegFixed);
    layout->outlines->flags = uint8_t((layout->outlines->flags & ~kSegKindMask) | kSegOutline);
    layout->routeRestricts->flags =
        uint8_t((layout->routeRestricts->flags & ~kSegKindMask) | kSegRouteRestrict);
    layout->viaRestricts->flags = uint8_t((layout->viaRestricts->flags & ~kSegKindMask) | kSegViaRestrict);
  }
  cAddNc visitor(job, *layout);
  board.Accept(visitor, IdentityTransformation);
  if (visitor.error)
    return false;
  QStringList pairs;
  int number = 0;
  bool ok = true;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    oSignal* signal = object->ToSignal();
    ++number;
    if (!ok || !signal)
      return;
    const bool selected = (signal->GetFlags() & kArRoutingMark) != 0;
    tSignal* routerSignal = NewSignal(job, *layout, number, signal->GetNetClass(), !selected);
    if (!routerSignal || !AddSignalToLayout(job, signal, routerSignal)) {
      ok = false;
      return;
    }
    if (selected && signal->GetDiffPairPartner() && routerSignal->segments && routerSignal->segments->next)
      pairs << signal->GetName();
  });
  if (!ok)
    return false;
  oDrawing* drawing = SetupDrawing(job);
  QStringList unrouted;
  for (int layer = 1; layer <= 16; ++layer)
    if (job.unroutedLayers.Contains(layer))
      unrouted << (drawing && drawing->FindLayer(layer)
                       ? QStringLiteral("%1 (%2)").arg(layer).arg(drawing->GetLayerName(layer))
                       : QString::number(layer));
  if (!unrouted.isEmpty() &&
      cAutoMain::AskJobQuestion(
          mkWarning | mbYes | mbNo | mkSecondIsDefault,
          TR("Layer %1 used but not enabled!\n\nObjects therein may collide with vias placed "
             "by the autorouter.\n\nDo you wish to run the autorouter anyway?")
              .arg(unrouted.join(QStringLiteral(", ")))) != mbYes)
    return false;
  if (!pairs.isEmpty()) {
    pairs.removeDuplicates();
    if (pairs.size() > 4) {
      pairs = pairs.mid(0, 4);
      pairs << QStringLiteral("...");
    }
    if (cAutoMain::AskJobQuestion(
            mkWarning | mbYes | mbNo | mkSecondIsDefault,
            TR("You are about to auto-route the differential pair signals\n %1\nDifferential "
               "pairs should always be routed manually.\n\nDo you wish to continue?")
                .arg(pairs.join(QStringLiteral(", ")))) != mbYes)
      return false;
  }
  return true;
}

// ---- the board's other copper

cAddNc::cAddNc(cAutoMain& job, tLayout& layout)
    : m_job(job), m_obstacles(layout.obstacles), m_outlines(layout.outlines),
      m_routeRestricts(layout.routeRestricts), m_viaRestricts(layout.viaRestricts)
{
}

bool cAddNc::Visit(oAny* object, const cTransformation& transformation)
{
  if (object->GetFlags() & 0x10000)
    return false;
  if (oContact* contact = object->ToContact()) {
    if (contact->Signal())
      return false;
    if (oPad* pad = contact->ToPad()) {
      AddPadRecord(m_job, *m_obstacles, *pad, 0);
    } else if (oSmd* smd = contact->ToSmd()) {
      const int layer = smd->GetLayer();
      if (layer == 1 || layer == 16) {
        const int kind = ClassifyLayer(m_job, layer);
        if (kind < 0)
          error = true;
        else if (kind == 1)
          AddSmdRecord(m_job, *m_obstacles, *smd, smd->GetEffectiveRoundness(), 0);
      }
    }
    if (const oContainer* shape = contact->GetAttachedWires()) {
      m_inContactShape = true;
      for (oAny* item : shape->GetItems())
        if (item)
          Visit(item, transformation);
      m_inContactShape = false;
    }
    return false;
  }
  // Everything else in board coordinates for the time of the call.
  std::unique_ptr<oAny> copy;
  if (!IsIdentity(transformation) && object->Transform(nullptr)) {
    copy.reset(object->CopyTo(transformation));
    if (copy)
      object = copy.get();
  }
  if (oVia* via = object->ToVia()) {
    const cViaSpan span = via->GetSpan();
    int first = (span & 0x0F) + 1, last = (span >> 4) + 1;
    if (ClipViaSpan(m_job, first, last) == 1) {
      int32_t x = 0, y = 0;
      via->GetCenter(x, y);
      AddVia(m_job, *m_obstacles, x, y, via->GetDiameter(1), via->GetDiameter(2), via->GetDrill(),
             RouterIndex(m_job, first), RouterIndex(m_job, last), uint32_t(via->GetShape(1)));
    }
    return false;
  }
  if (object->ToWire() || object->ToPolygon() || object->ToCircle() || object->ToRectangle()) {
    AddPlain(object);
    return false;
  }
  if (oText* text = object->ToText()) {
    const int layer = text->GetLayer();
    int32_t left, bottom, right, top;
    if (layer >= 1 && layer <= 16 && text->ComputeExtentBox(left, bottom, right, top)) {
      int32_t x = 0, y = 0;
      text->GetCenter(x, y);
      const int32_t cx = int32_t((int64_t(left) + right) / 2) - x,
                    cy = int32_t((int64_t(bottom) + top) / 2) - y;
      int32_t rx = cx, ry = cy;
      cTransformation(text->GetRotation(), 0, 0).TransformPoint(rx, ry);
      const int kind = ClassifyLayer(m_job, layer);
      if (kind < 0)
        error = true;
      else if (kind == 1) {
        uint16_t rotation = text->GetRotation().word;
        AddRect(m_job, *m_obstacles, left + rx - cx, bottom + ry - cy, right + rx - cx, top + ry - cy,
                RouterIndex(m_job, layer), rotation);
      }
    }
    return false;
  }
  if (oElement* element = object->ToElement()) {
    m_element = element;
    return true;
  }
  if (object->ToSignal())
    return false;
  return true;
}

void cAddNc::AddPlain(oAny* object)
{
  const int layer = object->GetLayer();
  if (layer >= 1 && layer <= 16) {
    const int kind = ClassifyLayer(m_job, layer);
    if (kind < 0)
      error = true;
    else if (kind == 1)
      AddShape(object, *m_obstacles, RouterIndex(m_job, layer), m_inContactShape);
  } else if (layer == 20) {
    for (int index = 0; index <= m_job.LastRouterLayer(); ++index)
      AddShape(object, *m_outlines, index, false);
  } else if (layer == 41 || layer == 42) {
    const int board = layer == 41 ? 1 : 16;
    const int kind = ClassifyLayer(m_job, board);
    if (kind < 0)
      error = true;
    else if (kind == 1)
      AddShape(object, *m_routeRestricts, RouterIndex(m_job, board), false);
  } else if (layer == 43) {
    AddShape(object, *m_viaRestricts, 0, false);
  }
}

void cAddNc::AddShape(oAny* object, tSegment& segment, int layer, bool contactShape)
{
  if (const oSpline* spline = object->ToSpline()) {
    // The router knows straight pieces only; they go into the records at once.
    for (oWire* piece : spline->ToWalkPieces()) {
      AddWireOrArc(m_job, segment, *piece, layer, false);
      delete piece;
    }
  } else if (oWire* wire = object->ToWire()) {
    AddWireOrArc(m_job, segment, *wire, layer, false);
  } else if (oPolygon* polygon = object->ToPolygon()) {
    const cContour* fill = polygon->GetCalculatedData();
    tContourList outline;
    if (!fill) {
      outline = polygon->GetContour(nullptr);
      fill = outline.get();
    }
    AddPolygon(m_job, segment, fill, polygon->width / 2, uint32_t(polygon->isolate), layer, contactShape);
  } else if (oCircle* circle = object->ToCircle()) {
    AddCircle(m_job, segment, circle->GetX(), circle->GetY(), circle->GetRadius(), circle->GetWidth(), layer);
  } else if (oRectangle* rect = object->ToRectangle()) {
    uint16_t rotation = rect->GetRotation().word;
    AddRect(m_job, segment, rect->GetX1(), rect->GetY1(), rect->GetX2(), rect->GetY2(), layer, rotation);
  }
}

// ---- the whole set-up, the run and the results

bool PrepareJob(cAutoMain& job, cDrawWindow* window, bool removeAirwires, double gridOverride,
                bool skipPolygons)
{
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return false;
  job.boardWindow = window;
  job.newViaDiameter = 0;
  job.designRules = drawing->GetDesignRules();
  if (!PrepareParameters(job) || !CheckRoutingLayers(job) || !BuildViaSpanTable(job))
    return false;
  if (!job.PreparePass(gridOverride == 0.0 ? 3 : 1, true, gridOverride))
    return false;
  if (!skipPolygons && !board->CalculatePolygons(true, kArRoutingMark, true, IdentityTransformation))
    return false;
  if (removeAirwires)
    board->RemoveAirwires(kArRoutingMark);
  if (!skipPolygons)
    window->InvalidateAll(false);
  SetRoutingArea(job, *board);
  return BuildLayout(job, *board, job.layout);
}

int RunJob(cAutoMain& job)
{
  if (!JobLoop(job))
    return -1;
  bool stopped;
  {
    QMutexLocker lock(job.Mutex());
    stopped = job.StopRequested();
  }
  if (!SaveJobState(job, false))
    return -1;
  return stopped ? -2 : 1;
}

bool WriteResults(cAutoMain& job, tLayout& layout, oBoard& board)
{
  // Every number first: a result is written whole or not at all.
  for (const tSignal* signal = layout.signalList; signal; signal = signal->next)
    if (!BoardSignalAt(board, signal->number))
      return false;
  cLayerSet all;
  all.InsertRange(1, 255);
  for (tSignal* signal = layout.signalList; signal; signal = signal->next) {
    oSignal* boardSignal = BoardSignalAt(board, signal->number);
    std::vector<tArMeetingPoint> meetings;
    for (tSegment* segment = signal->segments; segment; segment = segment->next)
      for (tSegment* piece = segment; piece; piece = piece->chain)
        AddRoutedObjects(job, *piece, boardSignal, &meetings);
    for (const tArMeetingPoint& meeting : meetings)
      boardSignal->SplitWiresAt(meeting.layers, meeting.x, meeting.y, 0);
    boardSignal->Optimize(all);
  }
  return true;
}

void AddRoutedObjects(cAutoMain& job, tSegment& segment, oSignal* boardSignal,
                      std::vector<tArMeetingPoint>* meetings)
{
  const auto meet = [&](const cLayerSet& layers, int32_t x, int32_t y) {
    if (meetings)
      meetings->push_back({layers, x, y});
    else
      boardSignal->SplitWiresAt(layers, x, y, 0);
  };
  for (const tWire* wire = segment.wires; wire; wire = wire->next) {
    if ((wire->flags & (kObjNew | kObjRippedUp)) != kObjNew)
      continue;
    if (wire->x1 == wire->x2 && wire->y1 == wire->y2)
      continue;
    const int layer = wire->layer < 16 ? job.LayerOrder()[wire->layer] : 0;
    auto* board = new oWire(boardSignal);
    board->Set(wire->x1, wire->y1, wire->x2, wire->y2, wire->width, layer, 0);
    if (wire->flags & kObjMeetsExisting) {
      cLayerSet layers;
      layers.Insert(layer);
      meet(layers, wire->x1, wire->y1);
      meet(layers, wire->x2, wire->y2);
    }
    boardSignal->Add(board);
    board->Redraw(IdentityTransformation, nullptr);
  }
  for (const tVia* via = segment.vias; via; via = via->next) {
    if ((via->flags & (kObjNew | kObjRippedUp)) != kObjNew)
      continue;
    const int first = via->firstLayer < 16 ? job.LayerOrder()[via->firstLayer] : 1;
    const int last = via->lastLayer < 16 ? job.LayerOrder()[via->lastLayer] : 16;
    const cViaSpan span = MakeViaSpan(first - 1, last - 1);
    auto* board = new oVia(boardSignal);
    board->Set(via->x, via->y, job.newViaDiameter, via->drill, int(via->shape), span, false);
    if (via->flags & kObjMeetsExisting)
      meet(GetLayerSpanSet(span), via->x, via->y);
    boardSignal->Add(board);
    board->Redraw(IdentityTransformation, nullptr);
  }
}
