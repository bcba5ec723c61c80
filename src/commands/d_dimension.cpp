/*
 * Draws dimensions click by click. Click creates a dimension that the command owns and attaches to
 * the cursor, ApplyParameters snaps it to the picked object, and PlaceAttached fixes what remains
 * and hands the finished dimension to the drawing. While the cursor moves, the dimension reads
 * snapTarget and secondPointFollows through the static pointer to the placing command. The current
 * type lives in the drawing's settings; once it differs from the dimension's own, the next
 * ApplyParameters call snaps again from the first click.
 */
#include "commands/d_dimension.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_instan.h"
#include "model/o_rectangle.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QString>

const cCmdDimension* cCmdDimension::placing = nullptr;

namespace {

// Marks a dimension under construction: its next point follows the cursor.
constexpr uint32_t kUnderConstruction = 0x2000;
// What the first click may snap to: objects that carry this pick bit, found with the
// pick kind the context menu uses.
constexpr uint32_t kSnapObjects = 0x2000;
constexpr int kSnapPickKind = 116;

enum eRectanglePart { rpNone, rpCorner, rpEdge };

// The corner or edge of the rectangle that lies at the point: the outer thirds of its
// width and height choose a side, both together a corner. The ends come from the
// corners as the rectangle's rotation puts them.
eRectanglePart RectanglePartAt(const oRectangle& rectangle, tPoint point, tPoint ends[2])
{
  // Each side is a pair of bits and counts only when both are set. Marks of 0xE0 contain 0xC0 and
  // 0xA0, so right and top both hold and the result is corner 0; 0xC0 alone is the right edge.
  const uint32_t marks = rectangle.ClassifyPoint(point.x, point.y);
  const bool right = (marks & 0xC0) == 0xC0, left = (marks & 0x30) == 0x30;
  const bool top = (marks & 0xA0) == 0xA0, bottom = (marks & 0x50) == 0x50;
  // (x2, y2), (x1, y2), (x1, y1), (x2, y1).
  tPoint corners[4];
  rectangle.GetCorners(corners);
  const bool horizontal = left || right, vertical = top || bottom;
  if (horizontal && vertical) {
    ends[0] = ends[1] = corners[right ? (top ? 0 : 3) : (top ? 1 : 2)];
    return rpCorner;
  }
  // An edge runs from its x1 or y1 end to its x2 or y2 end: the left one goes from (x1, y1) to
  // (x1, y2).
  if (left)
    ends[0] = corners[2], ends[1] = corners[1];
  else if (right)
    ends[0] = corners[3], ends[1] = corners[0];
  else if (bottom)
    ends[0] = corners[2], ends[1] = corners[3];
  else if (top)
    ends[0] = corners[1], ends[1] = corners[0];
  else
    return rpNone;
  return rpEdge;
}

tPoint CenterOf(const oAny& object)
{
  int32_t x = 0, y = 0;
  object.GetCenter(x, y);
  return tPoint(x, y);
}

} // namespace

cCmdDimension::cCmdDimension()
{
  placing = this;
}

cCmdDimension::~cCmdDimension()
{
  if (drawWindow)
    drawWindow->HideSnapMarker();
  DropDimension();
  // A newer command may have registered itself by now, and its pointer must stay.
  if (placing == this)
    placing = nullptr;
}

// The cursor holds a plain pointer to the dimension, so it is detached before the object is freed.
void cCmdDimension::DropDimension()
{
  if (m_dimension && attached == m_dimension.get())
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  m_dimension.reset();
  snapTarget = nullptr;
  secondPointFollows = false;
}

cCommand::eCommandState cCmdDimension::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetCurrentDeviceSet())
    return Error(TR("The Dimension command can't be used in a device set!"));
  m_firstX = m_firstY = 0;
  snapClicks = true;
  // Dimensions go on any layer; the current one stays.
  SetLayerSet(cLayerSet(), true);
  SetPrompt(TR("Left-click to start dimension"));
  return csContinue;
}

cCommand::eCommandState cCmdDimension::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (drawing && SetDimensionType(drawing->GetSettings(), text)) {
    // Without a dimension in progress the new type simply waits in the settings for the next first
    // click.
    if (m_dimension)
      QueueEvent(evParameterChanged);
    return csContinue;
  }
  return Error(TR("Invalid option: %1").arg(text));
}

cCommand::eCommandState cCmdDimension::Click(int32_t x, int32_t y, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  snapTarget = nullptr;
  m_picked = nullptr;
  // Ctrl takes the point as it is, whatever lies there.
  if (!(flags & pmControl)) {
    oAny* pending = nullptr;
    m_picked = PickObject(x, y, cLayerSet(), cLayerSet(), kSnapObjects, kSnapPickKind, false, &pending);
    // No object but a pending one means that the pick is not settled yet, so no dimension is
    // started.
    if (!m_picked && pending)
      return csContinue;
  }
  m_firstX = x;
  m_firstY = y;
  oAny* picked = m_picked;
  DropDimension();
  m_picked = picked;
  m_dimension = std::make_unique<oDimension>(drawing->GetCurrentObject());
  const tPoint point(x, y);
  // All three points start at the click and the snapping moves those it can tell. The new
  // dimension lacks the construction flag, so ApplyParameters does not return early; attaching
  // comes after it, with the points already snapped.
  m_dimension->SetPoints(point, point, point);
  ApplyParameters(true);
  SelectObject(m_dimension.get(), true);
  SetPrompt(TR("Left-click to draw dimension"));
  return csContinue;
}

// Searches upwards from dtParallel, so the lowest type in the set wins: with type 5 and the set
// {0, 1, 2, 6}, the settings change to 0. The dimension itself keeps its type until
// ApplyParameters runs again.
void cCmdDimension::ApplyAllowedTypes(const cLayerSet& types)
{
  m_allowedTypes = types;
  cDrawingSettings& settings = GetDrawing()->GetSettings();
  if (types.Contains(settings.dimensionType))
    return;
  for (int type = oDimension::dtParallel; type <= oDimension::dtAngle; ++type)
    if (types.Contains(type)) {
      settings.dimensionType = type;
      QueueEvent(evParameterChanged);
      return;
    }
}

void cCmdDimension::ApplyParameters(bool first)
{
  oDrawing* drawing = GetDrawing();
  if (!m_dimension || !drawing)
    return;
  const cDrawingSettings& settings = drawing->GetSettings();
  oDimension& dimension = *m_dimension;
  dimension.SetLayer(settings.GetCurrentLayer());
  dimension.SetTextRatio(settings.textRatio);
  dimension.SetTextSize(settings.textSize.GetCurrent());
  dimension.SetLines(settings.dimensionLineWidth.GetCurrent(), settings.extensionLineWidth.GetCurrent(),
                     settings.extensionLineLength.GetCurrent(), settings.extensionLineOffset.GetCurrent());
  dimension.SetUnit(settings.dimensionUnit, settings.dimensionUnitShown, settings.dimensionPrecision);
  // A change of layer or line widths keeps what the dimension measures; only a new
  // type snaps it again.
  if (dimension.HasFlags(kUnderConstruction) && dimension.GetType() == settings.dimensionType)
    return;
  // What an earlier type left behind, such as a circle as snapTarget, must not outlast the change
  // of type.
  snapTarget = nullptr;
  m_allowedTypes.Clear();
  dimension.SetType(settings.dimensionType);
  dimension.SetFlags(kUnderConstruction);

  const tPoint click(m_firstX, m_firstY);
  const tPoint p2 = dimension.GetPoint(1), p3 = dimension.GetPoint(2);
  bool pending = true;
  if (const oWire* wire = m_picked ? m_picked->ToWire() : nullptr) {
    // A result of 3 means that the wire as a whole was hit and not one of its ends.
    const int part = wire->GetPickedEnds(click.x, click.y);
    if (part == 3 && wire->IsArc()) {
      // The set of one type forces radius on the first click. The wider set after it contains
      // radius, so it changes nothing now but lets the user step to the other types.
      if (first)
        ApplyAllowedTypes(cLayerSet(oDimension::dtRadius));
      ApplyAllowedTypes({0, 1, 2, 3, cLayerSet::BSEND});
      snapTarget = m_picked;
      pending = false;
    } else if (part == 3) {
      ApplyAllowedTypes({0, 1, 2, cLayerSet::BSEND});
      // Both measured points are known, so only the third is left to follow the cursor.
      dimension.SetPoints(wire->OneEnd(), wire->OtherEnd(), p3);
      pending = false;
    } else {
      dimension.SetPoints(wire->GetEndPoint(part == 2), p2, p3);
    }
  } else if (m_picked && (m_picked->ToCircle() || m_picked->ToHole())) {
    if (first)
      ApplyAllowedTypes(cLayerSet(oDimension::dtDiameter));
    ApplyAllowedTypes({0, 1, 2, 4, cLayerSet::BSEND});
    // These are the live settings, so a switch to diameter made just above already counts here.
    // With another type the centre is only the first point, and the second still follows.
    if (settings.dimensionType == oDimension::dtDiameter) {
      snapTarget = m_picked;
      pending = false;
    } else {
      dimension.SetPoints(CenterOf(*m_picked), p2, p3);
    }
  } else if (const oRectangle* rectangle = m_picked ? m_picked->ToRectangle() : nullptr) {
    if (first)
      ApplyAllowedTypes(cLayerSet(oDimension::dtParallel));
    ApplyAllowedTypes({0, 1, 2, 6, cLayerSet::BSEND});
    tPoint ends[2];
    switch (RectanglePartAt(*rectangle, click, ends)) {
    case rpEdge:
      dimension.SetPoints(ends[0], ends[1], p3);
      // An edge supplies both points, so type 6, which stays allowed at a corner, is taken out
      // again.
      ApplyAllowedTypes({0, 1, 2, cLayerSet::BSEND});
      pending = false;
      break;
    case rpCorner:
      dimension.SetPoints(ends[0], p2, p3);
      break;
    case rpNone:
      break;
    }
  } else if (m_picked && (m_picked->ToElement() || m_picked->ToInstance())) {
    ApplyAllowedTypes({0, 1, 2, 6, cLayerSet::BSEND});
    dimension.SetPoints(CenterOf(*m_picked), p2, p3);
  }
  secondPointFollows = pending;
}

// On empty ground a dimension takes three clicks: Click sets the first point, the first call here
// fixes the second and the next call places it. After a straight wire or a rectangle edge the
// first call already places it, so two clicks do.
cCommand::eCommandState cCmdDimension::PlaceAttached(int32_t, int32_t, uint32_t, cRotation)
{
  oDrawing* drawing = GetDrawing();
  oAny* owner = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!m_dimension || !owner)
    return csContinue;
  if (secondPointFollows) {
    // That point is fixed; the dimension's next one follows the cursor.
    secondPointFollows = false;
    SelectObject(m_dimension.get(), true);
    return csContinue;
  }
  drawing->BeginUndoStep(GetCommandLine(QString()));
  // Cleared before the dimension enters the drawing, where it would otherwise still count as under
  // construction. The release below gives up ownership, since the owner takes the object over.
  m_dimension->ClearFlags(kUnderConstruction);
  m_dimension->Normalize();
  oDimension* dimension = m_dimension.release();
  owner->Add(dimension);
  drawing->EndUndoStep();
  dimension->Redraw(IdentityTransformation, drawWindow);
  snapTarget = nullptr;
  m_picked = nullptr;
  SetPrompt(TR("Left-click to start dimension"));
  return csContinue;
}

// Steps to the next allowed type, or backwards with Shift: from 2 with {0, 1, 2, 6} allowed, 3, 4
// and 5 are passed over and 6 is taken. Only the settings change here.
cCommand::eCommandState cCmdDimension::RightClick(int32_t, int32_t, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csContinue;
  cDrawingSettings& settings = drawing->GetSettings();
  int type = settings.dimensionType;
  // Seven steps go round once; an allowed set without any type stops there.
  for (int step = 0; step < 7; ++step) {
    type = (flags & pmShift) ? (type == oDimension::dtParallel ? oDimension::dtLeader : type - 1)
                             : (type == oDimension::dtLeader ? oDimension::dtParallel : type + 1);
    if (m_allowedTypes.IsEmpty() || m_allowedTypes.Contains(type))
      break;
  }
  settings.dimensionType = type;
  QueueEvent(evParameterChanged);
  return csContinue;
}

cCommand::eCommandState cCmdDimension::MiddleClick(int32_t, int32_t, uint32_t)
{
  if (oDrawing* drawing = GetDrawing())
    ChooseLayer(layers, drawing->GetSettings().GetCurrentLayer());
  return csContinue;
}

// Passes false, so that a change of parameters does not force the picked object's preferred type a
// second time.
void cCmdDimension::LayerChanged()
{
  ApplyParameters(false);
}

// Without discard nothing is dropped, so the dimension can be taken up again.
void cCmdDimension::Reset(bool, bool discard)
{
  if (!discard)
    return;
  // Escape: the dimension being drawn goes, also where it was kept for a resumption.
  if (savedAttached == m_dimension.get())
    savedAttached = nullptr;
  m_dimension.reset();
  snapTarget = nullptr;
  secondPointFollows = false;
  m_picked = nullptr;
  m_allowedTypes.Clear();
  if (drawWindow)
    drawWindow->HideSnapMarker();
}

// Must agree with the snapping in ApplyParameters, because the marker shows where a first point
// would land. The middle of a wire or of a rectangle edge gives false, as it has no single point
// to offer.
bool cCmdDimension::FindSnapPoint(const oAny* object, tPoint point, tPoint& snap)
{
  if (!object)
    return false;
  if (const oWire* wire = object->ToWire()) {
    const int part = wire->GetPickedEnds(point.x, point.y);
    if (part == 3)
      return false;
    snap = wire->GetEndPoint(part == 2);
    return true;
  }
  if (object->ToCircle() || object->ToHole() || object->ToElement() || object->ToInstance()) {
    snap = CenterOf(*object);
    return true;
  }
  if (const oRectangle* rectangle = object->ToRectangle()) {
    tPoint ends[2];
    if (RectanglePartAt(*rectangle, point, ends) != rpCorner)
      return false;
    snap = ends[0];
    return true;
  }
  return false;
}

// The old marker goes first, so with Ctrl, over empty ground or exactly on the snap point none is
// shown. The search uses the same pick bit and kind as Click, so that both find the same sort of
// object.
void cCmdDimension::SnapHookAttached(int32_t rawX, int32_t rawY, int32_t, int32_t, uint32_t modifiers)
{
  if (!drawWindow)
    return;
  drawWindow->HideSnapMarker();
  if (modifiers & pmControl)
    return;
  const tPoint point(rawX, rawY);
  const oAny* object = FindObjectAt(rawX, rawY, cLayerSet(), cLayerSet(), kSnapObjects, kSnapPickKind);
  tPoint snap;
  if (FindSnapPoint(object, point, snap) && snap != point)
    drawWindow->ShowSnapMarker(snap.x, snap.y);
}
