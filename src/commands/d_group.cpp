/*
 * Lets the user gather objects of a drawing into its group by clicking them, dragging a rectangle
 * or setting polygon corners. Click records the press, and DragMove and Release decide what it
 * becomes, steered by m_state (replace, add, toggled, all) and m_mode (plain or one of the two
 * design block modes). Rectangles, polygons and the word ALL meet in AddPolygonPoint, which closes
 * the outline and marks the objects inside. After each change the order is KeepTransferred,
 * UpdateSelection, ShowGroup, so that selection and display follow the group marks. Start has to
 * run first, because it creates the polygon that the others fill.
 */
#include "commands/d_group.h"

#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "geometry/gridsnap.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/designblockpair.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "model/o_rectangle.h"
#include "model/o_schema.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QHash>

#include <algorithm>
#include <climits>

// The position of the latest press, written by each Click.
tPoint LastGroupPoint;
// Set once the default tool has spent a click on clearing an existing group, so that the next
// click begins a polygon. Start sets it back.
bool GroupDeselectionDone = false;

namespace GroupCommandDetail {

// A click toggles one object as if an area covered all of it.
constexpr int32_t WholeArea = 640000000;
// GROUP ALL covers this square rather than the whole coordinate range.
constexpr int32_t AllLow = -536870912;
// The bounds are -2^29 and 2^29 - 1, so a side of the square is 1073741823 units long, which still
// fits a signed 32-bit integer. A square over the full range would overflow when its width is
// computed.
constexpr int32_t AllHigh = 536870911;
// The drag rectangle is one the command creates: its corners are kept as dragged.
constexpr uint32_t CreatingFlag = 0x2000;

// Collects the grouped objects that the user can select and notes whether the
// selection differs from them.
class cSelectionDecomposer : public cDecomposer
{
public:
  // The layer flags are borrowed from the drawing's settings, so the visitor must not outlive the
  // drawing.
  cSelectionDecomposer(oDrawing* drawing, const oAny* editObject)
      : m_drawing(drawing), m_layers(drawing->GetSettings().GetLayerInfo().flags), m_editObject(editObject)
  {
  }

  // Returning true makes Walk go on to the children, returning false ends this branch.
  bool Visit(oAny* object, const cTransformation&) override
  {
    if (object == m_editObject)
      return true;
    const bool selectable = object->IsVisible(m_layers);
    const bool grouped = (object->GetFlags() & ofSelected) != 0;
    // A grouped object stands for everything below it, so its children are not collected
    // separately. One that is not selected yet is enough to make the selection out of date.
    if (selectable && grouped) {
      collected.push_back(object);
      changed = changed || !m_drawing->IsObjectSelected(object);
      return false;
    }
    // The opposite difference: still selected, but no longer in the group.
    if (selectable && m_drawing->IsObjectSelected(object))
      changed = true;
    if (object->ToText() || object->ToDevice() || object->ToDeviceSet())
      return false;
    // A package or symbol is entered only when the edited object is one itself. Elsewhere its
    // inner parts are not collected one by one.
    if (object->ToPackage() && !m_editObject->ToPackage())
      return false;
    if (object->ToSymbol() && !m_editObject->ToSymbol())
      return false;
    return true;
  }
  bool IgnoresGeneratedObjects() const override { return true; }

  std::vector<oAny*> collected;
  bool changed = false;

private:
  oDrawing* m_drawing;
  const uint8_t* m_layers;
  const oAny* m_editObject;
};

// Visits the object and, as the visitor asks, everything below it.
void Walk(oAny* object, cDecomposer& visitor)
{
  // Parents come before their children, and the same identity transformation is passed at each
  // depth, so a visitor must not expect it to tell where a nested object lies.
  if (!visitor.Visit(object, IdentityTransformation))
    return;
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      Walk(child, visitor);
}

// A single bit of ofSelected is enough, so a wire grouped at only one end counts as grouped.
bool IsGrouped(const oAny* object)
{
  return (object->GetFlags() & ofSelected) != 0;
}

} // namespace GroupCommandDetail

using namespace GroupCommandDetail;

// ---- The polygon being defined ----

cTempGroupObject::cTempGroupObject(oAny* owner) : oAnyPseudo(owner) {}

// Builds the edge from corner index to the one after it, so index + 1 must be a valid corner.
// Without drawing settings the edge goes on layer 1.
void cTempGroupObject::MakeEdge(oWire& wire, size_t index) const
{
  const cDrawingSettings* settings = GetDrawingSettings();
  const tPoint a = m_points[index], b = m_points[index + 1];
  wire.Set(a.x, a.y, b.x, b.y, 0, settings ? settings->GetCurrentLayer() : 1, 0);
}

void cTempGroupObject::Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
                            const cTransformation& transformation)
{
  // Four corners give three edges; the outline stays open until the closing corner is added.
  // Writing i + 1 < size keeps the loop from running on an empty list, where size - 1 would wrap
  // around to a huge unsigned number.
  for (size_t i = 0; i + 1 < m_points.size(); ++i) {
    oWire edge(Parent());
    MakeEdge(edge, i);
    edge.Draw(device, settings, transformation);
  }
}

// With fewer than two corners there is no edge, and the result is the box as constructed.
cBox cTempGroupObject::GetBoundingBox() const
{
  cBox box;
  for (size_t i = 0; i + 1 < m_points.size(); ++i) {
    oWire edge(Parent());
    MakeEdge(edge, i);
    box.Unite(edge.GetBoundingBox());
  }
  return box;
}

// ---- The command ----

cCmdGroup::cCmdGroup() = default;

cCmdGroup::~cCmdGroup()
{
  // Balances the one raise made in Start, however many times Start has run.
  if (m_definitionCounted && drawWindow)
    drawWindow->LowerRubberBandCounter();
  // This must come before the polygon is deleted, since it takes the polygon out of the window's
  // highlight. It also turns snapping back on, and the empty text keeps it silent.
  ResetDefinition(QString());
  if (drawWindow && m_polygon)
    drawWindow->RemoveOverlayObject(m_polygon);
  delete m_polygon;
  m_polygon = nullptr;
  if (oDrawing* drawing = GetDrawing(); drawing && m_definitionCounted)
    drawing->GetSettings().rotation = m_savedRotation;
  // A continuation that ends in any way, even by being cancelled, must release the other editor
  // from waiting.
  if (m_mode == gmPartnerContinuation && editorWindow)
    if (cEditorWindow* partner = editorWindow->GetPartnerWindow())
      partner->SetWaitingForPartner(false);
}

QString cCmdGroup::StartPrompt() const
{
  return TR("Left-click & drag to define group (or left-click to start defining a group polygon)");
}

QString cCmdGroup::DesignBlockPrompt(bool suspended) const
{
  const oDrawing* drawing = GetDrawing();
  const bool partner = drawing && drawing->GetPartner();
  if (m_mode == gmDesignBlock && partner)
    return suspended ? TR("Ctrl right-click to continue selection in the other editor.")
                     : TR("Ctrl+right-click to continue selection in the other editor.");
  return suspended ? TR("Ctrl right-click to finish selection.") : TR("Ctrl+right-click to finish selection.");
}

bool cCmdGroup::HasPolygonPoints() const
{
  return m_polygon && !m_polygon->GetPoints().empty();
}

// m_snappingOff remembers what this command did to the grid. A request for the state already in
// force returns early, so that each Disable is matched by one Enable and repeated calls from
// Start, Reset and ResetDefinition do no harm.
void cCmdGroup::SetSnapping(bool on)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || on == !m_snappingOff)
    return;
  cGridSnap& grid = drawing->GetSettings().GetGridSnap();
  if (on)
    grid.Enable();
  else
    grid.Disable();
  m_snappingOff = !on;
}

void cCmdGroup::ShowGroup()
{
  oDrawing* drawing = GetDrawing();
  if (drawWindow && drawing)
    drawWindow->SetPseudoObject(drawing->GetGroup(), false, false, IdentityTransformation, false);
}

// The window stops showing the group before the drawing gives it up, so that it is not left with a
// pointer to a group the drawing no longer has.
void cCmdGroup::DropGroup()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  if (drawWindow && drawWindow->GetPseudoObject() == drawing->GetGroup())
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  drawing->SetGroup(nullptr);
}

// Keeps an existing group. Without a current object none is created, so callers must still expect
// GetGroup to return null.
void cCmdGroup::EnsureGroup()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetGroup() || !drawing->GetCurrentObject())
    return;
  drawing->SetGroup(new oGroup(drawing->GetCurrentObject(), true));
}

// Makes the drawing's selection equal to the grouped objects and leaves it untouched when they
// already agree. If A and B are grouped while A and C are selected, B and C both count as changes,
// and the selection is rebuilt as A and B.
void cCmdGroup::UpdateSelection()
{
  oDrawing* drawing = GetDrawing();
  oAny* editObject = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!editObject)
    return;
  cSelectionDecomposer visitor(drawing, editObject);
  Walk(editObject, visitor);
  if (!visitor.changed)
    return;
  // Clearing the selection clears the group bits everywhere: the grouped objects keep
  // theirs, so that a wire stays grouped at only one end.
  QHash<oAny*, uint32_t> bits;
  for (oAny* object : visitor.collected)
    bits.insert(object, object->GetFlags() & ofSelected);
  drawing->ClearSelection();
  for (oAny* object : visitor.collected)
    object->SetFlags(bits.value(object));
  drawing->SelectObjects(visitor.collected);
}

// Abandons the outline being drawn but keeps the group and the empty polygon object for the next
// attempt. A message that is not empty is shown with a beep.
void cCmdGroup::ResetDefinition(const QString& message)
{
  // The wire and the rectangle are deleted below, so neither attached nor savedAttached may still
  // point to one of them.
  if (attached && (attached == m_rubberWire || attached == m_rectangle))
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  if (savedAttached == m_rubberWire || savedAttached == m_rectangle)
    savedAttached = nullptr;
  if (drawWindow) {
    if (m_rubberWire)
      drawWindow->RemoveOverlayObject(m_rubberWire);
    if (m_rectangle)
      drawWindow->RemoveOverlayObject(m_rectangle);
  }
  delete m_rubberWire;
  m_rubberWire = nullptr;
  delete m_rectangle;
  m_rectangle = nullptr;
  HideDragBand();
  if (drawWindow && m_polygon && drawWindow->GetHighlightObject() == m_polygon)
    drawWindow->SetHighlightObject(nullptr, 0);
  if (m_polygon)
    m_polygon->ClearPoints();
  SetSnapping(true);
  if (!message.isEmpty()) {
    ShowStatusMessageResetProgress(message);
    Beep();
  }
}

// The drag may go in any direction, so the corners are sorted: a press at (100, 50) with the
// cursor at (20, 80) gives the box 20, 50, 100, 80.
void cCmdGroup::ShowDragBand(int32_t x, int32_t y)
{
  if (!drawWindow)
    return;
  drawWindow->SetRubberBandBox(cBox(std::min(m_pressX, x), std::min(m_pressY, y), std::max(m_pressX, x),
                                    std::max(m_pressY, y)),
                               false);
  m_bandShown = true;
}

// Clears the band only if this command has shown one, so that a band set by something else is left
// alone.
void cCmdGroup::HideDragBand()
{
  if (m_bandShown && drawWindow)
    drawWindow->SetRubberBand(0, 0, 0, 0);
  m_bandShown = false;
}

QString cCmdGroup::EmptyGroupMessage() const
{
  // The default tool's drag over nothing only leaves nothing selected, as on any
  // desktop; a GROUP the user chose says that its area held nothing.
  return IsGroupDefaultOn() && m_mode == gmPlain ? QString() : TR("Group is empty!");
}

// Also runs again after an area that held nothing, so it must be repeatable: the rotation is saved
// and the rubber band counter raised only until m_definitionCounted is set. A second save could
// replace the rotation that the destructor has to restore.
cCommand::eCommandState cCmdGroup::Start()
{
  GroupAction.state = 0;
  m_stop = false;
  // In plain mode the state goes back to gsNothing, and DragMove and Release do nothing until the
  // next Click. The design block modes keep their state, so areas already gathered are not
  // replaced after an empty one.
  if (m_mode != gmDesignBlock && m_mode != gmPartnerContinuation)
    m_state = gsNothing;
  GroupDeselectionDone = false;
  oDrawing* drawing = GetDrawing();
  if (!m_definitionCounted && drawing)
    m_savedRotation = drawing->GetSettings().rotation;
  if (drawWindow)
    drawWindow->SetHighlightObject(nullptr, 0);
  if (drawWindow && m_polygon)
    drawWindow->RemoveOverlayObject(m_polygon);
  delete m_polygon;
  m_polygon = new cTempGroupObject(drawing ? drawing->GetCurrentObject() : nullptr);
  m_pressX = m_pressY = 0;
  m_picked = nullptr;
  SetSnapping(false);
  if (!m_definitionCounted && drawWindow) {
    drawWindow->RaiseRubberBandCounter();
    m_definitionCounted = true;
  }
  UpdateSelection();
  ShowGroup();
  SetPrompt(StartPrompt());
  return csContinue;
}

cCommand::eCommandState cCmdGroup::WordParameter(const QString& text)
{
  const QString word = text.toUpper();
  if (word == QLatin1String("ALL")) {
    m_state = gsAll;
    if (m_polygon)
      m_polygon->ClearPoints();
    // The default tool may spend the first corner on clearing an old group. The three corners left
    // are still enough to close, and the closing call below supplies the first corner again, so
    // the square stays complete.
    const tPoint corners[] = {{AllLow, AllLow}, {AllLow, AllHigh}, {AllHigh, AllHigh}, {AllHigh, AllLow}};
    for (const tPoint& corner : corners)
      AddPolygonPoint(corner.x, corner.y, false, 0);
    SetPrompt(StartPrompt());
    return AddPolygonPoint(AllLow, AllLow, true, 0);
  }
  // The second word is the one RightClick queues in the partner's window when the selection
  // continues there.
  if (word == QLatin1String("@CON") || word == QLatin1String("@@CON")) {
    m_state = gsReplace;
    m_mode = word == QLatin1String("@CON") ? gmDesignBlock : gmPartnerContinuation;
    SetPrompt(StartPrompt() + QStringLiteral(". ") + DesignBlockPrompt(false));
    return csContinue;
  }
  return cCommand::WordParameter(text);
}

void cCmdGroup::GroupWholeObject(oAny* object)
{
  SelectWholeObject(object, GetDrawing());
}

// Must run before UpdateSelection, so that the selection is built from the group as the pair has
// left it.
void cCmdGroup::KeepTransferred()
{
  if (m_mode != gmPartnerContinuation)
    return;
  oDrawing* drawing = GetDrawing();
  oGroup* group = drawing && drawing->GetGroup() ? drawing->GetGroup()->ToGroup() : nullptr;
  if (cDesignBlockPair* pair = group ? group->GetDesignBlockPair() : nullptr)
    pair->RestrictPartnerGroup();
}

void cCmdGroup::ToggleObject(oAny* object, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  EnsureGroup();
  // Whether the click removes or adds is the clicked object's own state.
  const bool remove = IsGrouped(object);
  oAny* taken = object;
  oAny* owner = object->Parent();
  // The clicked part can stand for something larger. For an edge of a polygon inside a package, a
  // plain toggle takes the polygon, and with Shift the package. A polygon without a parent is
  // taken itself.
  if (flags & pmShift) {
    if (owner)
      taken = owner->ToPolygon() && owner->Parent() ? owner->Parent() : owner;
  } else if (owner && owner->ToPolygon()) {
    taken = owner;
  }
  if (remove) {
    if (m_mode == gmPartnerContinuation) {
      oGroup* group = drawing->GetGroup() ? drawing->GetGroup()->ToGroup() : nullptr;
      cDesignBlockPair* pair = group ? group->GetDesignBlockPair() : nullptr;
      // The pair can refuse to let an object go, and then nothing changes.
      if (pair && !pair->CanDeselect(taken))
        return;
    }
    taken->ClearFlagsRecursive(ofSelected);
    drawing->DeselectTree(taken);
    taken->ChildSelectionChanged(false);
  } else {
    GroupWholeObject(taken);
    taken->ChildSelectionChanged(IsGrouped(taken));
  }
  KeepTransferred();
  UpdateSelection();
  ShowGroup();
}

// Without Ctrl nothing is grouped yet, because the press may turn into a drag. Ctrl toggles at
// once, and gsToggled then makes DragMove and Release ignore the rest of the press.
cCommand::eCommandState cCmdGroup::Click(int32_t x, int32_t y, uint32_t flags)
{
  m_pressX = x;
  m_pressY = y;
  LastGroupPoint = tPoint(x, y);
  m_stop = false;
  const bool control = (flags & pmControl) != 0;
  oAny* pending = nullptr;
  m_picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false, &pending);
  if (!m_picked && pending && !control) {
    // Without Ctrl the highlighted candidate is taken at once.
    m_picked = pending;
    CancelObjectChoice();
  }
  if (control) {
    m_state = gsToggled;
    if (m_picked)
      ToggleObject(m_picked, flags);
    return csContinue;
  }
  // Adding is sticky: after one click with Shift, later clicks without it add too, until Start or
  // a new state ends it.
  if ((flags & pmShift) || m_mode == gmPartnerContinuation)
    m_state = gsAdd;
  else if (m_state != gsAdd)
    m_state = gsReplace;
  return csContinue;
}

bool cCmdGroup::DragMove(int32_t x, int32_t y, uint32_t flags)
{
  if (m_state == gsNothing || m_state == gsToggled || m_state == gsAll)
    return false;
  if (GroupAction.state != 0 && GroupAction.command == cmdMove)
    return false;
  // While polygon corners are being set, moving the mouse must not start a rectangle as well.
  if (m_rubberWire || HasPolygonPoints())
    return false;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  if (m_picked && IsGroupDefaultOn() && !(flags & pmShift)) {
    // A hand that shakes while it clicks has not dragged: within the drag distance the
    // press stays a click, which selects the object on release.
    if (!IsDrag(x, y))
      return true;
    // Dragging an object outside the group moves that object alone, so the old group is dropped
    // first. Dragging a member keeps the group, and all of it moves.
    if (!IsGrouped(m_picked) && !m_picked->HasFlags(ofContainsSelected | ofGroupSelected))
      DropGroup();
    EnsureGroup();
    drawing->SelectTree(m_picked);
    // Each owner up to the top is marked, so that the selected object below it can be found from
    // any level.
    for (oAny* owner = m_picked->Parent(); owner; owner = owner->Parent())
      owner->SetFlags(ofContainsSelected);
    UpdateSelection();
    ShowGroup();
    // From here on the drag belongs to MOVE: DragMove and Release check this record and stay out
    // of the way.
    GroupAction.state = 1;
    GroupAction.command = cmdMove;
    GroupAction.origin = cmdGroup;
    return false;
  }
  // Reset has discarded the definition during this press; the rest of the drag is swallowed until
  // the next Click.
  if (m_stop)
    return true;
  if (m_rectangle) {
    m_rectangle->SetSecondPoint(x, y);
    ShowDragBand(x, y);
    return true;
  }
  if (!IsDrag(x, y))
    return true;
  CancelObjectChoice();
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  m_rectangle = new oRectangle();
  m_rectangle->SetFlags(CreatingFlag);
  m_rectangle->Set(m_pressX, m_pressY, m_pressX, m_pressY, drawing->GetSettings().GetCurrentLayer(), DefaultRotation);
  m_rectangle->SetSecondPoint(x, y);
  movesAttached = true;
  SetCurrentObject(m_rectangle, m_pressX, m_pressY, DefaultRotation, false, flags, false);
  ShowDragBand(x, y);
  return true;
}

cCommand::eCommandState cCmdGroup::Release(int32_t x, int32_t y, uint32_t flags, cRotation, int button)
{
  if (m_state == gsNothing || m_state == gsToggled || m_state == gsAll)
    return csContinue;
  if (GroupAction.state != 0 && GroupAction.command == cmdMove)
    return csContinue;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csContinue;
  if (m_rectangle) {
    // The rectangle must leave the cursor before it is deleted below.
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
    HideDragBand();
    m_rectangle->SetSecondPoint(x, y);
    const int32_t x1 = m_rectangle->GetX1(), y1 = m_rectangle->GetY1();
    const int32_t x2 = m_rectangle->GetX2(), y2 = m_rectangle->GetY2();
    // A rectangle without width or height encloses nothing and is handled like an empty area.
    // Otherwise, a drag from (0, 0) to (10, 5) stores (0, 0), (0, 5), (10, 5) and (10, 0), and the
    // closing call adds (0, 0) again.
    if (x1 != x2 && y1 != y2) {
      for (const tPoint& corner : {tPoint(x1, y1), tPoint(x1, y2), tPoint(x2, y2), tPoint(x2, y1)})
        m_polygon->AddPoint(corner);
      delete m_rectangle;
      m_rectangle = nullptr;
      const eCommandState state = AddPolygonPoint(x1, y1, true, flags);
      if (m_mode == gmPartnerContinuation && m_state == gsReplace)
        m_state = gsAdd;
      return state;
    }
    ResetDefinition(EmptyGroupMessage());
    Start();
    return csContinue;
  }
  if (m_stop || button == Qt::RightButton)
    return csContinue;
  // With the default tool, a click on an object takes it whole and the command goes on. A click on
  // nothing, or any click of a GROUP the user chose, becomes a polygon corner further down.
  if (IsGroupDefaultOn() && m_picked) {
    if (m_state != gsAdd)
      DropGroup();
    EnsureGroup();
    GroupWholeObject(m_picked);
    KeepTransferred();
    UpdateSelection();
    ShowGroup();
    ShowStatusMessage(QString());
    return csContinue;
  }
  if (IsGroupDefaultOn()) {
    UpdateSelection();
    ShowGroup();
  }
  const eCommandState state = AddPolygonPoint(x, y, false, flags);
  if (drawWindow && HasPolygonPoints())
    drawWindow->SetHighlightObject(m_polygon, 1);
  return state;
}

// Placing the rubber wire that hangs on the cursor sets the next corner; the rotation has no
// meaning here.
cCommand::eCommandState cCmdGroup::PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation)
{
  return AddPolygonPoint(x, y, false, flags);
}

cCommand::eCommandState cCmdGroup::AddPolygonPoint(int32_t x, int32_t y, bool close, uint32_t flags)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_polygon)
    return csContinue;
  if (m_state == gsReplace && (flags & pmShift))
    m_state = gsAdd;
  const std::vector<tPoint>& points = m_polygon->GetPoints();
  const tPoint point(x, y);
  // Closing needs three stored corners, and is asked for by close or by hitting the first or the
  // latest corner again. With two corners, a right-click only adds the third, and the next one
  // closes the polygon.
  if (points.size() > 2 && (close || point == points.back() || point == points.front())) {
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
    m_polygon->AddPoint(point);
    if (m_rubberWire && drawWindow)
      drawWindow->SetHighlightObject(m_polygon, 1);
    cBusyCursor busy;
    const std::vector<tPoint> corners = m_polygon->GetPoints();
    tContourList contour(NewContour(int32_t(corners.size()) + 4));
    if (!contour)
      return csContinue;
    cBox box;
    for (const tPoint& corner : corners) {
      contour->AddPoint(corner);
      box.Unite(cBox(corner.x, corner.y, corner.x, corner.y));
    }
    contour->Close(-1);
    // Replacing drops the old group only now, when the area is complete. In a continuation just
    // the first area replaces, and later ones add to it.
    if (m_state == gsReplace) {
      DropGroup();
      if (m_mode == gmPartnerContinuation)
        m_state = gsAdd;
    }
    EnsureGroup();
    oAny* editObject = drawing->GetCurrentObject();
    const uint32_t grouped =
        editObject ? editObject->SelectInPolygon(box.left, box.right, box.bottom, box.top, contour.get(),
                                                 drawing->GetSettings().GetLayerInfo().flags, m_state == gsAdd)
                   : 0;
    if (grouped) {
      if (IsGroupDefaultOn())
        EndProgress();
      KeepTransferred();
      UpdateSelection();
      ShowGroup();
      // The design block modes keep running, so that more areas can be added until
      // Ctrl+right-click ends the selection.
      if (m_mode == gmDesignBlock || m_mode == gmPartnerContinuation) {
        ResetDefinition(QString());
        return csContinue;
      }
      // The default tool goes idle only when nothing but an end marker or a mouse event is
      // waiting. A queued word, or more than one event, belongs to further input, and the command
      // then finishes normally.
      bool onlyEnd = true;
      if (queue) {
        const int count = queue->Count();
        if (count > 1)
          onlyEnd = false;
        else if (count == 1) {
          const int code = queue->At(0)->code;
          onlyEnd = code == evEndOfLine || code == evEndOfCommand || code == evMouse;
        }
      }
      return IsGroupDefaultOn() && onlyEnd ? csFinishedToIdle : csFinished;
    }
    ResetDefinition(EmptyGroupMessage());
    Start();
    return csContinue;
  }
  if (m_rectangle) {
    m_polygon->AddPoint(point);
    return csContinue;
  }
  const oAny* group = drawing->GetGroup();
  // With the default tool, the first click beside an existing group only clears it and stores no
  // corner. The next click finds GroupDeselectionDone set and starts the polygon.
  if (!IsGroupDefaultOn() || GroupDeselectionDone || !group || group->Empty()) {
    m_polygon->AddPoint(point);
    if (drawWindow)
      drawWindow->SetHighlightObject(m_polygon, 1);
    if (!m_rubberWire)
      m_rubberWire = new oWire();
    // The wire starts with no length at the new corner, and its free end then follows the cursor.
    m_rubberWire->Set(x, y, x, y, 0, drawing->GetSettings().GetCurrentLayer(), 0);
    movesAttached = true;
    SetCurrentObject(m_rubberWire, x, y, DefaultRotation, false, flags, true);
  } else if (m_mode != gmPartnerContinuation) {
    GroupDeselectionDone = true;
    drawing->ClearSelection();
    ShowGroup();
  }
  SetPrompt(TR("Left-click to define group polygon edges (right-click closes polygon)"));
  return csContinue;
}

// An open polygon takes precedence: the click closes it. Without corners it ends the command or,
// in a design block mode, passes the selection on.
cCommand::eCommandState cCmdGroup::RightClick(int32_t x, int32_t y, uint32_t flags)
{
  if (HasPolygonPoints())
    return AddPolygonPoint(x, y, true, flags);
  EnsureGroup();
  oDrawing* drawing = GetDrawing();
  oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  cEditorWindow* partnerWindow = editorWindow ? editorWindow->GetPartnerWindow() : nullptr;
  switch (m_mode) {
  case gmDesignBlock:
    if (partner) {
      oGroup* group = drawing->GetGroup() ? drawing->GetGroup()->ToGroup() : nullptr;
      cDesignBlockPair* pair = group ? group->GetDesignBlockPair() : nullptr;
      // Without a pair, or when its check fails, GROUP stays active and the user can change the
      // selection and try again.
      if (!pair || !pair->CheckIndependence())
        return csContinue;
      pair->BuildPartnerGroup();
      UpdateSelection();
      ShowGroup();
      // This half of the selection is done. The partner's window gets its own GROUP in
      // continuation mode, and this window waits until that one ends.
      if (partnerWindow)
        partnerWindow->QueueCommandWithName(cmdGroup, QStringLiteral("@@CON"));
      if (editorWindow)
        editorWindow->SetWaitingForPartner(true);
      return csFinished;
    }
    QueueDesignBlockWrite(editorWindow);
    return csFinished;
  case gmPartnerContinuation:
    if (partner && partnerWindow) {
      partnerWindow->SetWaitingForPartner(false);
      // The continuation runs in the second window, so the write is queued in its partner, where
      // the selection began.
      QueueDesignBlockWrite(partnerWindow);
    } else {
      ShowError(TR("No consistent drawing pair loaded."));
    }
    return csFinished;
  default:
    return csFinished;
  }
}

// Queues the command line that writes the selection as a design block, ahead of anything already
// waiting in the window's queue.
void cCmdGroup::QueueDesignBlockWrite(cEditorWindow* window)
{
  if (!window)
    return;
  CommandQueue entries;
  QueueCommand(entries, new cEvent(cmdWrite), false);
  QueueCommand(entries, new cEvent(evWord, QStringLiteral("dbl")), false);
  QueueCommand(entries, new cEvent(evWord, QStringLiteral("selection")), false);
  QueueCommand(entries, new cEvent(evEndOfLine), false);
  if (window == editorWindow) {
    // GROUP ends with this answer; what it queued is the next command, not the rest
    // of its own line.
    parametersComplete = true;
    if (queue)
      QueueCommandsFirst(*queue, entries);
    return;
  }
  QueueCommandsFirst(window->GetQueue(), entries);
  window->QueueEventFirst(nullptr);
}

// A discard throws away the outline and stops the current press through m_stop. With neither flag
// set, snapping is switched off again for a definition that goes on.
void cCmdGroup::Reset(bool first, bool discard)
{
  if (discard) {
    ResetDefinition(QString());
    m_stop = true;
    QString prompt = StartPrompt();
    if (m_mode == gmDesignBlock || m_mode == gmPartnerContinuation)
      prompt += QStringLiteral(". ") + DesignBlockPrompt(true);
    SetPrompt(prompt);
  }
  SetSnapping(first || discard);
}

// Passes the cursor position to the schematic for its hover display. This needs a current sheet,
// and the result is false in each case, so the movement is not used up here.
bool cCmdGroup::RawMouseMove(tPoint point, uint32_t)
{
  oDrawing* drawing = GetDrawing();
  if (oSchematicBase* schematic = drawing && drawing->GetCurrentSheet() ? drawing->GetCurrentSchematicBase() : nullptr)
    schematic->UpdateGroupHover(point.x, point.y);
  return false;
}

// Unless forced, a GROUP the user chose leaves the outer command in place; only the default tool
// removes it.
void cCmdGroup::DeleteOuterCommand(bool force)
{
  if (!force && !IsGroupDefaultOn())
    return;
  cCommand::DeleteOuterCommand(force);
}

// Leaving GROUP without having done anything clears the selection and the group. Any other state,
// or a finished design block selection, keeps them for the next command.
void cCmdGroup::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const bool designBlock =
      (m_mode == gmDesignBlock && !drawing->GetPartner()) || m_mode == gmPartnerContinuation;
  if ((drawing->GetGroup() && designBlock) || m_state != gsNothing)
    return;
  drawing->ClearSelection();
  DropGroup();
}
