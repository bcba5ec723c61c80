/*
 * Turns presses and the SPACE key into operations that a concrete route command can override, and
 * runs the line that picks several objects at once. High contrast is saved and switched off on
 * construction, swapped by Suspend and Resume, and put back on destruction. SPACE goes from
 * KeyPress through Space or SpaceWithCtrl to StepCurrentLayer, which lets StepRouteLayer search
 * the usable layers. The picking line runs through Begin, Update on each move, then TakeSelection
 * or Clear; without a window, Update selects nothing.
 */
#include "routing/d_routebase.h"

#include "editor/drawwindow.h"
#include "editor/palettes.h"
#include "kelvoassert.h"
#include "model/dflayers.h"
#include "model/layerset.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "routing/contourmaker.h"
#include "settings.h"

namespace RouteBaseDetail {

constexpr int SpaceKey = 32;
constexpr int PadsLayer = 17;
constexpr int ViasLayer = 18;
constexpr int32_t SelectLineWidth = 100;

// Whether the line, as a two-point polyline, crosses the object's copper on the layer.
bool CrossesCopper(const oWire& line, const oAny* object, int layer)
{
  std::vector<tPoint> outline;
  if (!MakeObstacleOutline(object, layer, 0, outline))
    return false;
  tRing ring;
  for (const tPoint& point : outline)
    ring.push_back(tDoublePoint(point.x, point.y));
  tLineString segment;
  segment.push_back(tDoublePoint(line.x1, line.y1));
  segment.push_back(tDoublePoint(line.x2, line.y2));
  return IntersectsInterior(segment, ring);
}

} // namespace RouteBaseDetail

// ---------------------------------------------------------------------------------
// cCmdRouteBase

cCmdRouteBase::cCmdRouteBase() : savedHighContrast(OptionVariables.highContrast ? 1 : 0)
{
  // The initializer has to save the switch before this call overwrites it.
  ApplyHighContrast(false);
}

cCmdRouteBase::~cCmdRouteBase()
{
  ApplyHighContrast(savedHighContrast != 0);
}

void cCmdRouteBase::ApplyHighContrast(bool on)
{
  // Only the in-memory switch changes: the user's stored setting stays as it is.
  OptionVariables.highContrast = on;
  RecomputeHighlightColours();
  if (drawWindow)
    drawWindow->InvalidateAll(false);
}

bool cCmdRouteBase::WantsRawMouse(const cEvent&)
{
  return true;
}

cCommand::eCommandState cCmdRouteBase::Click(int32_t x, int32_t y, uint32_t flags)
{
  // The handler's result is dropped: a typed point keeps the command running whether or not it hit
  // something.
  RawLeftPress(tPoint(x, y), flags);
  return csContinue;
}

void cCmdRouteBase::KeyPress(int key, uint32_t modifiers)
{
  if (key != RouteBaseDetail::SpaceKey)
    return;
  // On macOS Qt reports the Command key as Control and the Control key as Meta, so either one
  // counts.
  if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
    SpaceWithCtrl(modifiers);
  else
    Space(modifiers);
}

void cCmdRouteBase::Suspend(bool takesCanvas)
{
  cCommand::Suspend(takesCanvas);
  // A nested command that leaves the canvas to this one keeps the route display; any
  // other shows the user's own.
  ApplyHighContrast(takesCanvas ? false : savedHighContrast != 0);
}

void cCmdRouteBase::Resume()
{
  cCommand::Resume();
  // While another suspension is still open, the switch stays as the last Suspend left it.
  if (GetSuspendCount() == 0)
    ApplyHighContrast(false);
}

void cCmdRouteBase::SpaceWithCtrl(uint32_t modifiers)
{
  Space(modifiers);
}

void cCmdRouteBase::Space(uint32_t modifiers)
{
  StepCurrentLayer((modifiers & Qt::ShiftModifier) == 0);
}

void cCmdRouteBase::GetLayerChoices(cLayerSet& choices)
{
  choices.Clear();
}

void cCmdRouteBase::ChangeRouteLayer(int) {}

int cCmdRouteBase::StepRouteLayer(const cLayerSet& choices, int fromLayer, bool forward) const
{
  const oDrawing* drawing = GetDrawing();
  // An empty set has to leave here, before its last layer is asked for.
  if (!drawing || choices.IsEmpty())
    return fromLayer;
  const cLayerInfo& info = drawing->GetSettings().GetLayerInfo();
  const int end = choices.Last();
  int layer = fromLayer;
  // One turn through 0 .. end meets every layer of the set once, the from layer last.
  for (int step = 0; step <= end; ++step) {
    // With layers 1 and 16 and a start at 1, forward runs 2 to 16 and stops there if 16 is shown;
    // otherwise it wraps through 0 back to 1. A start above the end, such as 20, enters at 0 in
    // either direction.
    layer += forward ? 1 : -1;
    if (layer > end)
      layer = 0;
    else if (layer < 0)
      layer = end;
    if (choices.Contains(layer) && info.IsShown(layer))
      return layer;
  }
  return fromLayer;
}

void cCmdRouteBase::StepCurrentLayer(bool forward)
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const int current = drawing->GetSettings().GetCurrentLayer();
  SetCurrentLayer(StepRouteLayer(GetUsableRouteLayers(), current, forward), true);
}

cLayerSet cCmdRouteBase::GetUsableRouteLayers() const
{
  return GetLayerSet() & SignalLayers;
}

// ---------------------------------------------------------------------------------
// cSelectLine

cSelectLine::cSelectLine(cDrawWindow* window) : window(window), selection(new oContainer) {}

cSelectLine::~cSelectLine()
{
  // Clear resets what the window was given before the selection is freed, so the window must
  // outlive this object.
  Clear();
  delete selection;
}

void cSelectLine::Begin(tPoint point)
{
  KELVO_ASSERT(!selectLine);
  if (selectLine)
    Clear();
  selectLine = new oWire();
  selectLine->Set(point.x, point.y, point.x, point.y, RouteBaseDetail::SelectLineWidth, 0, 0);
  if (window) {
    window->SetHighlightObject(nullptr, 0);
    RepaintWindowArea(window, selectLine->GetBoundingBox());
  }
}

void cSelectLine::Update(tPoint point, uint32_t)
{
  if (!selectLine || !window)
    return;
  // Passed once before and once after the end moves, so the window meets both the old and the new
  // position.
  window->SetTrackedWire(selectLine, IdentityTransformation);
  selectLine->SetEnd(point);
  window->SetTrackedWire(selectLine, IdentityTransformation);
  // Rebuilt on every move, so an object the line no longer crosses drops out.
  selection->Clear();
  const oDrawing* drawing = window->GetDrawing();
  if (!drawing)
    return;
  const int current = drawing->GetSettings().GetCurrentLayer();
  std::vector<oAny*> candidates;
  // The two ends span a box: for a line from (0, 0) to (1000, 1000) an object near (900, 100) may
  // be found though the line misses it, hence the outline test below.
  drawing->FindObjectsInArea(selectLine->x1, selectLine->y1, selectLine->x2, selectLine->y2,
                             cLayerSet{current, RouteBaseDetail::PadsLayer, RouteBaseDetail::ViasLayer}, candidates);
  // Pads and vias are tested with their copper on the current layer as well.
  for (oAny* object : candidates)
    if (object->Signal() && !object->ToPolygon() && RouteBaseDetail::CrossesCopper(*selectLine, object, current))
      selection->Add(object);
  window->SetHighlightObject(selection, 1);
}

std::vector<oAny*> cSelectLine::TakeSelection()
{
  std::vector<oAny*> taken;
  for (oAny* object : selection->GetItems())
    if (object->Signal())
      taken.push_back(object);
  // Empties the selection, so the pointers are copied out first.
  Clear();
  return taken;
}

void cSelectLine::Clear()
{
  if (window) {
    // A different wire that the window tracks by now is left alone.
    if (selectLine && window->GetTrackedWire() == selectLine)
      window->SetTrackedWire(nullptr, IdentityTransformation);
    window->SetHighlightObject(nullptr, 0);
  }
  delete selectLine;
  // Null means no line is drawn, which Begin and Update test; a second Clear is harmless.
  selectLine = nullptr;
  selection->Clear();
}
