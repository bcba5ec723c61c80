/*
 * Cuts wires along a line given by two points and, on request, removes the pieces on one side of
 * it. Start sets up an outline object; Click, Release and PlaceAttached feed AddPoint, whose first
 * point attaches a wire to the cursor and whose second one does the slicing. CollectHits then
 * gathers the crossed wires, Cut splits each and sorts the pieces into left and right, and
 * RemovePieces deletes the side chosen by the slice mode. All cuts and removals of one slice form
 * a single undo step.
 */
#include "commands/d_slice.h"

#include "commands/d_drawline.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "geometry/geomutils.h"
#include "geometry/gridsnap.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_multip.h"
#include "model/o_segmen.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QSet>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SliceCommand {

// Crossings are computed in whole units; a wire that far from one still passes it.
constexpr int32_t kCrossingTolerance = 2;

// A point of the piece away from its ends, to tell its side of the slice line by.
tPoint MiddleOf(const oWire& wire)
{
  // The sum is taken in 64 bits because two large 32-bit coordinates can overflow: 2000000000
  // twice is already too much.
  if (!wire.IsArc())
    return tPoint(int32_t((int64_t(wire.x1) + wire.x2) / 2), int32_t((int64_t(wire.y1) + wire.y2) / 2));
  // For an arc the point at the middle angle is used, as the middle of the chord is not on the arc
  // and may lie across the slice line.
  double cx = 0, cy = 0, r = 0, start = 0, end = 0;
  wire.GetArcCenter(cx, cy, &r);
  wire.GetArcAngles(start, end);
  const double middle = (start + end) / 2;
  return tPoint(RoundToInt(cx + r * std::cos(middle)), RoundToInt(cy + r * std::sin(middle)));
}

struct tCollect {
  const oWire* slice = nullptr;
  const uint8_t* layerFlags = nullptr;
  std::vector<std::pair<oWire*, std::vector<tPoint>>> hits;
};

// Only records the wire and its crossing points. Splitting here would change the child lists while
// they are being walked, so Cut runs later. Airwires, locked wires, polygon edges and wires on
// hidden layers are passed over.
bool CollectHit(void* argument, oAny* object)
{
  auto* collect = static_cast<tCollect*>(argument);
  oWire* wire = object->ToWire();
  if (!wire || wire->IsAirWire() || wire->IsLocked())
    return false;
  const oAny* owner = wire->Parent();
  if (owner && owner->ToPolygon())
    return false;
  if (!wire->IsVisible(collect->layerFlags))
    return false;
  std::vector<tPoint> points;
  if (!wire->Intersect(collect->slice, &points) || points.empty())
    return false;
  collect->hits.push_back({wire, points});
  return true;
}

// The wire of the segment that stands for the piece: the piece itself, a wire equal to
// it, or else the wire that took it over (both its ends lie on it); null for none.
oWire* WireInSegment(oSegment* segment, const oWire* piece)
{
  oWire* target = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current();
       it.Next()) {
    oWire* wire = child->ToWire();
    if (!wire)
      continue;
    // An exact match ends the search at once. A wire that merely covers both ends is remembered
    // below, but the loop goes on in case an exact one follows.
    if (wire == piece || wire->Equals(piece))
      return wire;
    if (!target && wire->GetDistanceTo(piece->x1, piece->y1) == 0 && wire->GetDistanceTo(piece->x2, piece->y2) == 0)
      target = wire;
  }
  return target;
}

} // namespace SliceCommand

// ---- the outline

void cTempSliceObject::MakeSegment(size_t index, oWire& segment) const
{
  // Segment i joins points i-1 and i, so the index must start at 1, and n points give n-1
  // segments.
  const cDrawingSettings* settings = GetDrawingSettings();
  const tPoint& from = m_points[index - 1];
  const tPoint& to = m_points[index];
  segment.Set(from.x, from.y, to.x, to.y, settings ? settings->wireWidth.GetCurrent() : 0, 0, 0);
}

void cTempSliceObject::Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
                            const cTransformation& transformation)
{
  DrawWireChain(
    Parent(), m_points.size(), [this](size_t i, oWire& segment) { MakeSegment(i, segment); }, device, settings,
    transformation);
}

// Uses the same segments as Draw, so the box fits what is drawn, line width included.
cBox cTempSliceObject::GetBoundingBox() const
{
  return WireChainBox(Parent(), m_points.size(), [this](size_t i, oWire& segment) { MakeSegment(i, segment); });
}

// ---- the command

cCmdSlice::cCmdSlice() = default;

cCmdSlice::~cCmdSlice()
{
  // Without a completed Start there is no raised overlay counter to lower and no saved rotation to
  // restore.
  if (!m_started)
    return;
  if (drawWindow)
    drawWindow->LowerOverlayCounter();
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  ClearOutline();
  EnsureSnapping();
  // The window must let go of the outline before it is freed below.
  if (drawWindow && drawWindow->GetPseudoObject() == m_outline.get())
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  m_outline.reset();
  // Right clicks turned the rotation for objects that SLICE never places.
  if (oDrawing* drawing = GetDrawing()) {
    drawing->GetSettings().rotation = m_savedRotation;
    UpdateActiveWindow(ParameterDisplayAspect);
  }
}

cCommand::eCommandState cCmdSlice::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  m_savedRotation = drawing->GetSettings().rotation;
  snapClicks = true;
  // Read before Begin, which switches the grid snap on if it was off.
  m_snapping = drawing->GetSettings().GetGridSnap().IsEnabled();
  Begin();
  m_started = true;
  if (drawWindow) {
    drawWindow->RaiseOverlayCounter();
    drawWindow->SetPseudoObject(m_outline.get(), false, false, IdentityTransformation, false);
  }
  SetPrompt(TR("Left-click to start defining a slice line"));
  return csContinue;
}

// Sets up a fresh outline. If the window shows the old one as its pseudo object, the new one takes
// its place, and the highlight is removed, before the move assignment frees the old outline.
void cCmdSlice::Begin()
{
  oDrawing* drawing = GetDrawing();
  m_restarted = false;
  m_left.clear();
  m_right.clear();
  m_hits.clear();
  const bool pseudo = drawWindow && m_outline && drawWindow->GetPseudoObject() == m_outline.get();
  auto outline = std::make_unique<cTempSliceObject>(drawing->GetCurrentObject());
  if (pseudo)
    drawWindow->SetPseudoObject(outline.get(), false, false, IdentityTransformation, false);
  ShowOutline(false);
  m_outline = std::move(outline);
  m_pressX = m_pressY = 0;
  m_pointAdded = false;
  // CollectHit tests visibility against this copy, not against the live settings. The size is that
  // of the member, so the source must hold at least as many bytes.
  std::memcpy(m_layerFlags, drawing->GetSettings().GetLayerInfo().flags, sizeof m_layerFlags);
  EnsureSnapping();
}

// Acts only while m_snapping is false; once the snap is on, later calls return at once.
void cCmdSlice::EnsureSnapping()
{
  if (m_snapping)
    return;
  if (oDrawing* drawing = GetDrawing()) {
    drawing->GetSettings().GetGridSnap().Enable();
    m_snapping = true;
  }
}

cCommand::eCommandState cCmdSlice::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  cDrawingSettings& settings = drawing->GetSettings();
  if (IsNumericText(text)) {
    if (!SetWireWidth(settings, text))
      return Error(QString());
    return csContinue;
  }
  // The mode words are exact: "l" is no mode.
  const char* const words[] = {"None", "L", "R"};
  // The position in the list is the stored mode: 0 keeps everything, 1 removes the left pieces and
  // 2 the right ones.
  for (int mode = 0; mode < 3; ++mode)
    if (text == QLatin1String(words[mode])) {
      settings.sliceMode = mode;
      QueueEvent(evParameterChanged);
      return csContinue;
    }
  return cCommand::WordParameter(text);
}

// A press only notes its position; Release adds the point. Clearing m_restarted lets the release
// of this press count again after a Reset.
cCommand::eCommandState cCmdSlice::Click(int32_t x, int32_t y, uint32_t)
{
  m_pressX = x;
  m_pressY = y;
  m_restarted = false;
  return csContinue;
}

cCommand::eCommandState cCmdSlice::Release(int32_t x, int32_t y, uint32_t, cRotation, int button)
{
  // No point is added for a release after a Reset, for button 2, or when PlaceAttached already
  // took the point on the press.
  if (m_restarted || button == 2 || m_pointAdded) {
    m_pointAdded = false;
    return csContinue;
  }
  const eCommandState state = AddPoint(x, y);
  ShowOutline(m_outline && !m_outline->Points().empty());
  return state;
}

cCommand::eCommandState cCmdSlice::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation)
{
  if (!m_outline || m_outline->Points().empty())
    return csContinue;
  // A mouse press is followed by its release, which must not add the point again; a
  // typed point has none.
  m_pointAdded = !typedPoint;
  return AddPoint(x, y);
}

cCommand::eCommandState cCmdSlice::AddPoint(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing && m_outline))
    return csContinue;
  cDrawingSettings& settings = drawing->GetSettings();
  std::vector<tPoint>& points = m_outline->Points();
  if (points.empty()) {
    // The first point starts a wire of zero length, which is attached to the cursor to show the
    // slice line.
    points.push_back(tPoint(x, y));
    ShowOutline(true);
    m_sliceWire.SetOwner(drawing->GetCurrentObject());
    m_sliceWire.Set(x, y, x, y, settings.wireWidth.GetCurrent(), 0, 0);
    SelectObject(&m_sliceWire, true);
    SetPrompt(TR("Left-click to define slice line"));
    return csContinue;
  }
  // The wire is taken off the cursor before it gets its final ends, because CollectHits uses this
  // same object for the crossings.
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  m_sliceWire.Set(points.front().x, points.front().y, x, y, settings.wireWidth.GetCurrent(), 0, 0);
  points.push_back(tPoint(x, y));
  cBusyCursor busy;
  CollectHits();
  // Checked before the undo step is opened, so a slice that hits nothing leaves no step behind.
  if (m_hits.empty()) {
    ClearOutline();
    EnsureSnapping();
    ShowStatusMessageResetProgress(TR("No lines sliced!"));
    Beep();
    Begin();
    SetPrompt(TR("Left-click to start defining a slice line"));
    return csContinue;
  }
  drawing->BeginUndoStep(GetCommandLine(QString()) + QLatin1Char(' '));
  // Every hit is cut before anything is removed: removal can join or free wires that later entries
  // of m_hits still point to.
  for (const tHit& hit : m_hits)
    Cut(hit);
  if (settings.sliceMode == 1 || settings.sliceMode == 2)
    RemovePieces(settings.sliceMode == 1 ? m_left : m_right);
  drawing->EndUndoStep();
  emit RefreshEditorWindowCore(false);
  ResetLookupTables();
  ClearOutline();
  // These lists hold plain pointers to wires that may just have been deleted, so they must not
  // outlive the slice.
  m_hits.clear();
  m_left.clear();
  m_right.clear();
  SetPrompt(TR("Left-click to start defining a slice line"));
  return csContinue;
}

void cCmdSlice::CollectHits()
{
  m_hits.clear();
  oDrawing* drawing = GetDrawing();
  oAny* target = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!target)
    return;
  SliceCommand::tCollect collect;
  collect.slice = &m_sliceWire;
  collect.layerFlags = m_layerFlags;
  target->ForEach(&collect, &SliceCommand::CollectHit);
  for (auto& found : collect.hits)
    m_hits.push_back({found.first, found.second});
}

// The owner does not report which wires a split creates, so its children are noted beforehand and
// any wire not among them afterwards is a new piece.
void cCmdSlice::Cut(const tHit& hit)
{
  oWire* wire = hit.wire;
  oStructured* owner = wire->Parent() ? wire->Parent()->ToStructured() : nullptr;
  if (!owner)
    return;
  QSet<oAny*> before;
  for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetChildren())); oAny* child = it.Current(); it.Next())
    before.insert(child);
  const cLayerSet layer(wire->GetLayer());
  for (const tPoint& point : hit.points)
    owner->SplitWiresAt(layer, point.x, point.y, SliceCommand::kCrossingTolerance);
  std::vector<oWire*> pieces;
  for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* piece = child->ToWire(); piece && !before.contains(piece))
      pieces.push_back(piece);
  // Crossings at the wire's own ends cut nothing: no pieces then.
  if (pieces.empty())
    return;
  // The original wire lives on as one of the pieces, but it was in the earlier set and has to be
  // added by hand.
  pieces.push_back(wire);
  const tPoint a = m_sliceWire.OneEnd(), b = m_sliceWire.OtherEnd();
  for (oWire* piece : pieces) {
    const tPoint p = SliceCommand::MiddleOf(*piece);
    // The sign tells the side, seen from the first point towards the second. With a line from
    // (0,0) to (0,10), a middle at (-5,5) gives -50 and is left, (5,5) gives 50 and is right. A
    // middle exactly on the line gives 0 and joins neither list, so that piece stays in every
    // mode. Doubles keep the products from overflowing.
    const double cross =
      (double(b.y) - a.y) * (double(p.x) - b.x) - (double(b.x) - a.x) * (double(p.y) - b.y);
    if (cross < 0)
      m_left.push_back(piece);
    else if (cross > 0)
      m_right.push_back(piece);
  }
}

void cCmdSlice::RemovePieces(const std::vector<oWire*>& pieces)
{
  // Removing a wire lets a signal or a net segment join and split what is left, which
  // would change or free the pieces not yet removed: each owner loses all its pieces in
  // one go.
  std::vector<std::pair<oAny*, std::vector<oWire*>>> byOwner;
  for (oWire* piece : pieces) {
    oAny* owner = piece->Parent();
    if (!owner)
      continue;
    oWire* target = piece;
    // In a net segment the piece may have been merged into another wire, so the wire now standing
    // for it is looked up.
    if (oSegment* segment = owner->ToSegment())
      target = SliceCommand::WireInSegment(segment, piece);
    if (!target)
      continue;
    auto entry = std::find_if(byOwner.begin(), byOwner.end(), [owner](const auto& e) { return e.first == owner; });
    if (entry == byOwner.end())
      entry = byOwner.insert(byOwner.end(), {owner, {}});
    // Two pieces can lead to the same wire when one took over both, and it must be deleted only
    // once.
    if (std::find(entry->second.begin(), entry->second.end(), target) == entry->second.end())
      entry->second.push_back(target);
  }
  for (auto& [owner, wires] : byOwner) {
    if (oSegment* segment = owner->ToSegment()) {
      segment->DeleteWires(wires);
    } else if (oSignal* signal = owner->ToSignal()) {
      signal->DeleteChildren(std::vector<oAny*>(wires.begin(), wires.end()), true);
    } else {
      for (oWire* wire : wires)
        owner->DeleteChild(wire, 1, false);
    }
  }
}

// With both flags set the started line is dropped, and m_restarted keeps the next release from
// starting a new one. A discard without first changes nothing; the other cases just see to the
// grid snap.
void cCmdSlice::Reset(bool first, bool discard)
{
  if (first && discard) {
    if (attached)
      SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
    ClearOutline();
    EnsureSnapping();
    m_restarted = true;
    SetPrompt(TR("Left-click to start defining a slice line"));
    return;
  }
  if (first || (!first && !discard))
    EnsureSnapping();
}

void cCmdSlice::ShowOutline(bool on)
{
  if (!drawWindow || !m_outline)
    return;
  if (on)
    drawWindow->SetHighlightObject(m_outline.get(), 1);
  else if (drawWindow->GetHighlightObject() == m_outline.get())
    drawWindow->SetHighlightObject(nullptr, 0);
}

// Empties the outline but keeps the object, so the next point is again taken as the first of a
// line.
void cCmdSlice::ClearOutline()
{
  ShowOutline(false);
  if (m_outline)
    m_outline->Points().clear();
}
