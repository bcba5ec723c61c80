/*
 * Builds a board drawing from a schematic: elements with copied packages, an outline, an
 * arrangement beside that outline, and signals that join the pads. CreateBoard drives the steps in
 * a fixed order, since the outline is sized from the elements, the signals look elements up by
 * name, and the airwires need the finished signals. m_elements, keyed by the hierarchical part
 * name, links the created elements to the module tree. The arrangement packs rectangles in rows;
 * with module instances, a tree of cModVertex packs each module first and then treats it as one
 * rectangle in its parent.
 */
#include "checks/sch2brd.h"

#include "checks/calcrat.h"
#include "checks/consist.h"
#include "checks/designrules.h"
#include "checks/supplylist.h"
#include "cstools.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_list.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/o_variant.h"
#include "model/o_wire.h"
#include "settings.h"
#include "texttools.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

// Grid waiting for the next arrangement; it counts while PendingBoardGridValid is set, and
// TakeArrangementGrid uses it up.
cGridSnap PendingBoardGrid;
bool PendingBoardGridValid = false;

// Hands out the pending grid once: the flag is cleared on each call, so a second call without a
// new grid returns a default cGridSnap.
cGridSnap TakeArrangementGrid()
{
  cGridSnap grid;
  if (PendingBoardGridValid)
    grid = PendingBoardGrid;
  PendingBoardGridValid = false;
  return grid;
}

// Named, so that the helpers meet no namesake in the build batch of this file.
namespace Sch2BrdDetail {

// Saturates instead of wrapping, because the difference of two 32-bit coordinates can need 33
// bits.
int32_t ClampToInt32(int64_t value)
{
  return int32_t(std::max<int64_t>(std::numeric_limits<int32_t>::min(),
                                   std::min<int64_t>(std::numeric_limits<int32_t>::max(), value)));
}

// Rounded to the nearest grid line, then one step on when that lies on the wrong side.
int32_t SnapUp(const cGridSnap& grid, int64_t value)
{
  return grid.SnapTowards(ClampToInt32(value), 1);
}
int32_t SnapDown(const cGridSnap& grid, int64_t value)
{
  return grid.SnapTowards(ClampToInt32(value), -1);
}

} // namespace Sch2BrdDetail

// ---- cPlacementRect ----

bool cPlacementRect::IsBefore(const cPlacementRect& a, const cPlacementRect& b)
{
  // Taller rectangles come first, then wider ones, then the natural order of the names. A 5 wide
  // by 10 high one precedes a 20 by 8 one, and this keeps rows of similar height together. The
  // differences are taken in 64 bits because top minus bottom may not fit into 32.
  const int64_t heightA = int64_t(a.top) - a.bottom;
  const int64_t heightB = int64_t(b.top) - b.bottom;
  if (heightA != heightB)
    return heightA > heightB;
  const int64_t widthA = int64_t(a.right) - a.left;
  const int64_t widthB = int64_t(b.right) - b.left;
  if (widthA != widthB)
    return widthA > widthB;
  return MakeNaturalSortKey(a.name) < MakeNaturalSortKey(b.name);
}

// ---- cPlacementList ----

void cPlacementList::Add(const QString& name, int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  // The list owns the rectangle from here on; Clear deletes it.
  rects.push_back(new cPlacementRect(name, left, bottom, right, top));
}

void cPlacementList::Clear()
{
  for (cPlacementRect* rect : rects)
    delete rect;
  rects.clear();
  cursor = 0;
}

void cPlacementList::Arrange(int32_t x0, int32_t y0, int direction, const cGridSnap& grid, int32_t rowWidth)
{
  Sort();
  Pack(x0, y0, direction, grid, rowWidth);
}

void cPlacementList::Sort()
{
  // Stable, so rectangles that compare equal keep the order in which they were added and the same
  // input gives the same arrangement.
  std::stable_sort(rects.begin(), rects.end(), [](const cPlacementRect* a, const cPlacementRect* b) {
    return cPlacementRect::IsBefore(*a, *b);
  });
}

// Width of a row that makes the block roughly square: the root of the summed areas, each with its
// right and top edges snapped up to the grid. Four rectangles of 10 by 10 that already lie on the
// grid give 400, hence a row width of 20 and two rows of two.
int32_t cPlacementList::SquareRowWidth(const std::vector<const cPlacementRect*>& rects, const cGridSnap& grid)
{
  double area = 0;
  for (const cPlacementRect* rect : rects)
    area += (double(Sch2BrdDetail::SnapUp(grid, rect->right)) - rect->left) *
            (double(Sch2BrdDetail::SnapUp(grid, rect->top)) - rect->bottom);
  // Still a double here, so that a huge sum is compared with the limit before it is narrowed to 32
  // bits.
  const double width = std::trunc(std::sqrt(std::max(area, 0.0)));
  return width >= PlacementLimit ? PlacementLimit : int32_t(width);
}

// Fills rows from (x0, y0): direction 1 runs right and up, 2 left and up, 3 left and down, 4 right
// and down. With direction 1, origin 0, row width 20 and four on-grid squares from 0 to 10, the
// offsets become (0,0), (10,0), (0,10) and (10,10). The offsets are what must be added to a
// rectangle's own coordinates, not the position of its corner.
void cPlacementList::Pack(int32_t x0, int32_t y0, int direction, const cGridSnap& grid, int32_t rowWidth)
{
  // Any other value falls back to right and up.
  if (direction < 1 || direction > 4)
    direction = 1;
  // Zero asks for a width that makes the block about square.
  if (rowWidth == 0)
    rowWidth = SquareRowWidth(std::vector<const cPlacementRect*>(rects.begin(), rects.end()), grid);
  int64_t originX = x0;
  int64_t originY = y0;
  int64_t x = originX;
  int64_t base = originY;
  // The outermost edge reached so far, in the direction the rows grow; it becomes the base of the
  // next row, so a row is as high as its tallest rectangle.
  int64_t far = originY;
  for (cursor = 0; cursor < Count(); ++cursor) {
    cPlacementRect* rect = rects[size_t(cursor)];
    // Runs again for the same rectangle after a row break or a change of quadrant, with the
    // offsets calculated from the new start.
    for (;;) {
      const bool toTheRight = direction == 1 || direction == 4;
      const bool upwards = direction == 1 || direction == 2;
      // Snapping goes away from the rectangle placed before, so the grid can widen a gap but not
      // make neighbours overlap.
      const int32_t offsetX = toTheRight ? Sch2BrdDetail::SnapUp(grid, x - rect->left)
                                         : Sch2BrdDetail::SnapDown(grid, x - rect->right);
      const int32_t offsetY = upwards ? Sch2BrdDetail::SnapUp(grid, base - rect->bottom)
                                      : Sch2BrdDetail::SnapDown(grid, base - rect->top);
      const int64_t end = toTheRight ? int64_t(offsetX) + rect->right : int64_t(offsetX) + rect->left;
      const bool fits = toTheRight ? end <= originX + rowWidth && end <= PlacementLimit
                                   : end >= originX - rowWidth && end >= -int64_t(PlacementLimit);
      // The first rectangle of a row is accepted even when it is wider than the row. Without the
      // test of x, such a rectangle would start new rows forever.
      if (x != originX && !fits) {
        x = originX;
        base = far;
        continue;
      }
      rect->offsetX = offsetX;
      rect->offsetY = offsetY;
      far = upwards ? std::max<int64_t>(far, int64_t(offsetY) + rect->top)
                    : std::min<int64_t>(far, int64_t(offsetY) + rect->bottom);
      x = end;
      // The first row of a block is exempt from the overflow test below. This also ends the loop
      // after a change of quadrant, which puts base back to originY.
      if (base == originY)
        break;
      // A block that runs past the limit goes on in the next quadrant, starting again
      // with the rectangle that ran over.
      if (direction == 2 && far > PlacementLimit) {
        // Mirrors the start to the other side of the x axis. A start at y = 0 stays there, and the
        // rows then grow down instead of up.
        originY = -originY;
        direction = 3;
      } else if (direction == 3 && far < -int64_t(PlacementLimit)) {
        originX = -originX;
        direction = 4;
      } else if (direction == 4 && far < -int64_t(PlacementLimit)) {
        originX = -originX;
        originY = -originY;
        direction = 2;
      } else {
        break;
      }
      x = originX;
      // Drops the extent that the overrunning rectangle added, so the new quadrant starts from its
      // own origin.
      base = far = originY;
    }
  }
}

// Returns the offsets of the first rectangle with this name, so names have to be unique within a
// list. If either offset lies beyond the limit, both come back as 0 and the result is still true:
// the object then stays where it is. False means the name is not in the list.
bool cPlacementList::FindPlacement(const QString& name, int32_t& offsetX, int32_t& offsetY) const
{
  for (const cPlacementRect* rect : rects) {
    if (rect->name != name)
      continue;
    const bool inside = std::abs(int64_t(rect->offsetX)) <= PlacementLimit &&
                        std::abs(int64_t(rect->offsetY)) <= PlacementLimit;
    offsetX = inside ? rect->offsetX : 0;
    offsetY = inside ? rect->offsetY : 0;
    return true;
  }
  return false;
}

namespace Sch2BrdDetail {

// The area an element covers on the board while it still sits at the origin.
void GetElementBox(const oElement* element, int32_t& left, int32_t& bottom, int32_t& right, int32_t& top)
{
  const cBox box = element->GetBoundingBox();
  left = box.left;
  bottom = box.bottom;
  right = box.right;
  top = box.top;
}

// Grows the box of the vertex to take in the given one. The arguments are 64-bit because callers
// add an offset to a coordinate; the result saturates at the 32-bit limits.
void ExtendBox(cModVertex& vertex, int64_t left, int64_t bottom, int64_t right, int64_t top)
{
  vertex.left =
      int32_t(std::max<int64_t>(std::numeric_limits<int32_t>::min(), std::min<int64_t>(vertex.left, left)));
  vertex.bottom = int32_t(
      std::max<int64_t>(std::numeric_limits<int32_t>::min(), std::min<int64_t>(vertex.bottom, bottom)));
  vertex.right =
      int32_t(std::min<int64_t>(std::numeric_limits<int32_t>::max(), std::max<int64_t>(vertex.right, right)));
  vertex.top =
      int32_t(std::min<int64_t>(std::numeric_limits<int32_t>::max(), std::max<int64_t>(vertex.top, top)));
}

// Moves an element that lies unrotated at its place to (x, y), its placed package with
// it. allAttributes: every attribute goes to the new origin; otherwise only those that
// stand for placeholder texts of the package follow.
void MoveElement(oElement* element, int32_t x, int32_t y, bool allAttributes)
{
  oDrawing* drawing = element->GetOwnerDrawing();
  // The element leaves the locator before its coordinates change and goes back at the end, at its
  // new place. The flag remembers whether it was there, so an element that was not indexed does
  // not become so.
  const bool indexed = drawing && drawing->TakeOutOfLocator(element);
  int32_t oldX = 0, oldY = 0;
  element->GetCenter(oldX, oldY);
  element->SetPosition(x, y);
  if (allAttributes) {
    for (cObjectListIterator it(const_cast<cObjectList&>(element->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (oAttribute* attribute = child->ToAttribute())
        attribute->SetOrigin(x, y);
  }
  // The placed package holds board coordinates of its own, so it is shifted by the difference
  // between the new and old centre, not by the new position.
  element->TransformPlacedPackage(
      cTransformation(cRotation(), int32_t(int64_t(x) - oldX), int32_t(int64_t(y) - oldY)));
  // Comes after the shift because these attributes follow placeholder texts of the package, which
  // must already be at their new place.
  if (!allAttributes)
    element->RepositionAttributes();
  element->NotifyChanged(nullptr);
  if (indexed)
    drawing->AddToLocator(element);
}

// Collects the entries of a list that the given cast accepts, in list order; others are left out.
// The result is a separate vector, so the caller does not hold an iterator on the list while it
// works.
template <class T> std::vector<T*> ListOf(const cObjectList& list, T* (oAny::*cast)())
{
  std::vector<T*> result;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    if (T* typed = (object->*cast)())
      result.push_back(typed);
  return result;
}

std::vector<oSheet*> SheetsOf(const oSchematicBase* container)
{
  return ListOf<oSheet>(container->GetSheets(), &oAny::ToSheet);
}
std::vector<oPart*> PartsOf(const oSchematicBase* container)
{
  return ListOf<oPart>(container->GetParts(), &oAny::ToPart);
}

// Joins gate and pin name with a dot, as in "A.VCC", so that the pads of one pin share a tag that
// differs from those of other pins of the same part.
QString RouteTagOf(const oAny* gate, const oAny* pin)
{
  return gate->GetName() + QLatin1Char('.') + pin->GetName();
}

} // namespace Sch2BrdDetail

// ---- cModVertex ----

cModVertex* cModVertex::AddChild(std::vector<cModVertex*>& all, const QString& name, oModInst* instance,
                                 cModVertex* parent)
{
  // The vertex is entered in two lists: the parent's children give the tree, while "all" is the
  // list from which the caller deletes the vertices.
  auto* child = new cModVertex(name, instance, parent);
  if (parent)
    parent->children.push_back(child);
  all.push_back(child);
  return child;
}

// Path from the top down, with a colon after each name: instance M2 inside M1 gives "M1:M2:". The
// root has no parent and adds nothing. Siblings use this as their key in the parent's placement
// list, where the closing colon sets them apart from an element called M1.
QString cModVertex::GetPathName() const
{
  QString path;
  for (const cModVertex* vertex = this; vertex && vertex->parent; vertex = vertex->parent)
    path.prepend(vertex->name + QLatin1Char(':'));
  return path;
}

QString cModVertex::GetHierarchicalName(const QString& partName) const
{
  // The path is filled from the innermost instance outwards and leaves out the root, which stands
  // for the schematic itself.
  cModInstPath path;
  for (const cModVertex* vertex = this; vertex && vertex->parent; vertex = vertex->parent)
    if (vertex->instance)
      path.push_back(vertex->instance);
  return GetHierarchicalNameThroughPath(path, partName);
}

// Works from the bottom up: a child is arranged first, in coordinates of its own, and its finished
// box then takes part in this vertex's packing like an element. Nothing is moved on the board yet;
// the offsets stay in the placement lists until SetCoordinates applies them.
void cModVertex::Arrange(int32_t x0, int32_t y0, int direction, const cGridSnap& grid, int32_t rowWidth)
{
  for (cModVertex* child : children) {
    child->Arrange(x0, y0, direction, grid, rowWidth);
    placements.Add(child->GetPathName(), child->left, child->bottom, child->right, child->top);
  }
  for (const oElement* element : elements) {
    int32_t l = 0, b = 0, r = 0, t = 0;
    Sch2BrdDetail::GetElementBox(element, l, b, r, t);
    placements.Add(element->GetName(), l, b, r, t);
  }
  placements.Arrange(x0, y0, direction, grid, rowWidth);
  // The box starts as the single point of the start position, so a module without elements still
  // has a valid, empty area there.
  left = right = x0;
  bottom = top = y0;
  for (const oElement* element : elements) {
    int32_t dx = 0, dy = 0;
    if (!placements.FindPlacement(element->GetName(), dx, dy)) {
      std::fputs("cModVertex::Arrange: can't find element\n", stderr);
      continue;
    }
    int32_t x = 0, y = 0, l = 0, b = 0, r = 0, t = 0;
    element->GetCenter(x, y);
    Sch2BrdDetail::GetElementBox(element, l, b, r, t);
    // The placement is the element's new centre, while its box is still around the old one, so the
    // box moves by the difference. For an element at the origin this is the placement itself.
    const int64_t mx = int64_t(dx) - x;
    const int64_t my = int64_t(dy) - y;
    Sch2BrdDetail::ExtendBox(*this, l + mx, b + my, r + mx, t + my);
  }
  for (const cModVertex* child : children) {
    int32_t dx = 0, dy = 0;
    if (!placements.FindPlacement(child->GetPathName(), dx, dy)) {
      std::fputs("cModVertex::Arrange: can't find module instance\n", stderr);
      continue;
    }
    const int64_t mx = int64_t(dx) - child->offsetX;
    const int64_t my = int64_t(dy) - child->offsetY;
    Sch2BrdDetail::ExtendBox(*this, child->left + mx, child->bottom + my, child->right + mx, child->top + my);
  }
}

// Works from the top down, adding up the offsets on the way: a module placed at (-100, 50) with an
// element at (-10, 5) inside it puts that element at (-110, 55). Arrange must have run before,
// since the placements come from there.
void cModVertex::SetCoordinates(int32_t x, int32_t y)
{
  for (oElement* element : elements) {
    int32_t dx = 0, dy = 0;
    if (!placements.FindPlacement(element->GetName(), dx, dy)) {
      std::fputs("cModVertex::SetCoordinates: can't find element\n", stderr);
      continue;
    }
    // The attributes are all set to the new origin here, unlike in the arrangement without
    // modules.
    Sch2BrdDetail::MoveElement(element, int32_t(int64_t(x) + dx), int32_t(int64_t(y) + dy), true);
  }
  for (cModVertex* child : children) {
    int32_t dx = 0, dy = 0;
    if (!placements.FindPlacement(child->GetPathName(), dx, dy)) {
      std::fputs("cModVertex::SetCoordinates: can't find module instance\n", stderr);
      continue;
    }
    child->SetCoordinates(int32_t(int64_t(x) + dx), int32_t(int64_t(y) + dy));
  }
}

// ---- cSch2Brd ----

namespace Sch2BrdDetail {

// Start of the rows: 12.7 mm left of the board outline.
constexpr int32_t ArrangementStartX = -4064000;
// The outline of a new board without elements: 100 mm by 80 mm.
constexpr int32_t InitialBoardWidth = 32000000;
// Height and width are in units of 1/320000 mm, so 80 mm is 80 * 320000 = 25600000.
constexpr int32_t InitialBoardHeight = 25600000;

// What an element takes of the board: its package without the name and value texts,
// which are placed anew and which, on a small part, are larger than the part itself.
cBox BodyBox(const oElement* element)
{
  cBox body;
  if (const oPackage* package = element->GetPlacedPackage())
    for (cObjectListIterator it(const_cast<cObjectList&>(package->GetChildren())); oAny* child = it.Current(); it.Next())
      if (!child->ToText()) {
        // Empty boxes are left out so that they cannot stretch the body to a place where nothing
        // is drawn. If no box remains, the box of the whole element is used instead.
        const cBox box = child->GetBoundingBox();
        if (!box.IsEmpty())
          body.Unite(box);
      }
  return body.IsEmpty() ? element->GetBoundingBox() : body;
}

// The outline of a board with elements: 5 by 4, in steps of 5 by 4 mm, twice the area
// of the parts' bodies (room to place and route them), and the largest of them with
// 2 mm all round, from 40 by 32 mm up to the size without elements. An outline much
// larger than the parts is one the user must take apart edge by edge.
std::pair<int32_t, int32_t> InitialBoardSize(oBoard* board)
{
  constexpr double mm = 320000.0;
  double area = 0;
  double widest = 0, tallest = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* object = it.Current(); it.Next()) {
    const cBox box = BodyBox(object->ToElement());
    if (box.IsEmpty())
      continue;
    const double width = double(box.right) - box.left, height = double(box.top) - box.bottom;
    area += width * height;
    widest = std::max(widest, width);
    tallest = std::max(tallest, height);
  }
  if (area <= 0)
    return {InitialBoardWidth, InitialBoardHeight};
  // One step is 5 by 4 mm, so k steps cover 20 * k * k square mm. Ten parts of 10 by 10 mm have
  // 1000 square mm; doubled and divided by 20 this gives 100, so k is 10 and the board is 50 by 40
  // mm.
  double steps = std::sqrt(2.0 * area / (20.0 * mm * mm));
  // The margin of 4 mm is 2 mm on either side. A single part of 40 by 40 mm needs 12.6 steps by
  // its area, 8.8 by its width and 11 by its height, so the area decides and the board gets 13
  // steps, 65 by 52 mm.
  steps = std::max({steps, (widest + 4 * mm) / (5 * mm), (tallest + 4 * mm) / (4 * mm)});
  // The tiny subtraction keeps a rounding error from lifting an exact 10 to 11. The upper bound of
  // 20 wins over the other two conditions, so a part wider than 96 mm does not get its full
  // margin.
  const int k = std::clamp(int(std::ceil(steps - 1e-9)), 8, 20);
  return {int32_t(k * 5 * mm), int32_t(k * 4 * mm)};
}

} // namespace Sch2BrdDetail

cSch2Brd::cSch2Brd(oDrawing* schematicDrawing)
    : m_schematicDrawing(schematicDrawing),
      m_schematic(schematicDrawing ? schematicDrawing->GetSchematic() : nullptr)
{
}

// Returns the new drawing, or null when there is no schematic, the user declines to overwrite, or
// the device check fails. These exits come before the drawing is allocated, so they leave nothing
// behind.
oDrawing* cSch2Brd::CreateBoard(const QString& fileName)
{
  if (!m_schematic)
    return nullptr;
  if (QFileInfo::exists(fileName) &&
      ShowMessage(mkWarning | mkSecondIsDefault | mbYes | mbNo,
                  TR("File '%1' already exists.\n\nOverwrite?").arg(fileName)) != mbYes)
    return nullptr;
  cBusyCursor busy;
  if (!CheckDevices()) {
    ShowStatusMessageResetProgress(TR("Stopped!"));
    Beep();
    return nullptr;
  }
  // The old file stays until the new drawing is written over it with the usual backup:
  // the new board lives only in memory so far.
  ShowStatusMessage(TR("Creating board %1...").arg(fileName));
  auto* drawing = new oDrawing(0, nullptr);
  drawing->InitNewDrawing(m_schematicDrawing->GetName(), emBoard);
  drawing->MergeLayers(m_schematicDrawing);
  oBoard* board = drawing->GetBoard();
  CopyVariantDefs(board);
  CreateElements(board);
  // Needs the elements while they still lie at the origin; only their sizes count, so the
  // arrangement can follow later.
  const auto [width, height] = Sch2BrdDetail::InitialBoardSize(board);
  const int32_t corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
  // The modulo closes the outline: the fourth wire runs from (0, height) back to (0, 0).
  for (int i = 0; i < 4; ++i) {
    auto* wire = new oWire(board);
    wire->Set(corners[i][0], corners[i][1], corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], 0, 20, 0);
    board->Add(wire);
  }
  // Sets m_grid as well, which the drawing takes over below.
  ArrangeBoard(board);
  // Runs before ConnectNets, so a signal that both of them use is created here and keeps the net
  // class found here.
  ConnectPowerPins(board, m_schematic);
  ConnectNets(board);
  drawing->SetGridFromSnap(m_grid);
  board->SetCurrentVariant(m_schematicDrawing->GetSettings().currentVariant, false);
  ShowStatusMessage(TR("Processing signals..."));
  {
    cBusyCursor ratsnestBusy;
    // Comes after both connecting steps because airwires are calculated from the contact
    // references of the signals.
    CalculateRatsnest(board, nullptr, nullptr);
  }
  drawing->SetName(StripFileExtension(GetFileNamePart(fileName)));
  drawing->SetFilePath(fileName);
  // The user chose this name by asking for the board: WRITE saves under it, replacing
  // an old file with the usual backup, and does not ask for a name first.
  drawing->SetFileNameUnconfirmed(false);
  {
    cConsistencyChecker checker(drawing, m_schematicDrawing, nullptr);
    if (checker.RunConsistencyCheck())
      drawing->PostProjectEvent(true);
  }
  ShowStatusMessage(QString(""));
  LoadDefaultDesignRules(drawing);
  drawing->ApplyLayerSetup(QString());
  return drawing;
}

// Shows the problems one at a time. OK goes on to the next part and Cancel ends the search, but a
// single problem makes the result false either way.
bool cSch2Brd::CheckDevices()
{
  ShowStatusMessage(TR("Checking devices..."));
  bool passed = true;
  for (const oPart* part : Sch2BrdDetail::PartsOf(m_schematic)) {
    const oDevice* device = part->GetDevice();
    const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
    // Devices without pins have nothing to connect and pass without a package.
    if (!set || !set->HasPins())
      continue;
    QString text;
    if (device->GetPackage()) {
      const QString problem = device->CheckPinsConnected();
      // A missing package is an error unless the device is a supply or external one; those get no
      // element and are skipped later as well.
      if (!problem.isEmpty())
        text = TR("ERROR: %1 %2!").arg(part->GetName(), problem);
    } else if (!device->IsSupplyDevice() && !device->IsExternal()) {
      text = TR("ERROR: %1 has no package!").arg(part->GetName());
    }
    if (text.isEmpty())
      continue;
    passed = false;
    if (ShowMessage(mkError | mbOk | mbCancel, text) != mbOk)
      break;
  }
  return passed;
}

// Gives the board its own copies of the variant definitions and records in m_variantDefs which
// copy belongs to which original.
void cSch2Brd::CopyVariantDefs(oBoard* board)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_schematic->GetVariantDefs()));
       oAny* object = it.Current(); it.Next()) {
    const oVariantDef* definition = object->ToVariantDef();
    if (!definition)
      continue;
    auto* copy = static_cast<oVariantDef*>(definition->Duplicate());
    copy->SetOwner(board);
    board->Add(copy);
    m_variantDefs[definition] = copy;
  }
}

void cSch2Brd::CreateElements(oBoard* board)
{
  ShowStatusMessage(TR("Processing elements..."));
  m_elements.clear();
  // Sorted by name and unique: the parts of the schematic itself go in first, and a hierarchical
  // entry of the same name then replaces such a part along with its variant.
  std::map<QString, cHierarchicalPart> parts;
  for (oPart* part : Sch2BrdDetail::PartsOf(m_schematic))
    parts[part->GetName()] = cHierarchicalPart{part, nullptr};
  cHierarchicalPartMap hierarchical;
  m_schematic->CollectHierarchicalParts(hierarchical, nullptr, nullptr, nullptr);
  // The multimap holds the entry made last first among equal names.
  for (auto it = hierarchical.begin(); it != hierarchical.end(); it = hierarchical.upper_bound(it->first))
    parts[it->first] = it->second;
  for (const auto& [name, entry] : parts) {
    const oPart* part = entry.part;
    const oDevice* device = part ? part->GetDevice() : nullptr;
    const oPackage* package = device ? device->GetPackage() : nullptr;
    // Parts without a package, such as supply symbols, have nothing to place on a board.
    if (!package)
      continue;
    oPackage* copy = package->CopyIntoDrawing(board, nullptr);
    if (!copy)
      continue;
    oPackage3d* copy3d =
        part->GetPackage3d() ? part->GetPackage3d()->CopyIntoDrawing(board, nullptr) : nullptr;
    auto* element = new oElement(board);
    // The element starts unrotated at the origin, and the measuring and moving during the
    // arrangement rely on that. Value and population come from the variant that belongs to the
    // entry, which can differ between instances of one module.
    element->Set(0, 0, cRotation(), name, part->GetValue(entry.variant), copy, copy3d,
                 part->GetOverridePackage3dUrn(), part->GetOverridePackageUrn());
    element->SetPopulate(part->GetPopulate(entry.variant));
    m_elements[name] = element;
    board->Add(element);
    oElement::CreateAttributesFromPart(element, part, entry.variant);
  }
}

// Without module instances the elements are packed as one flat list; otherwise a tree is built in
// which the root holds the elements of the schematic's own parts. The tree lives for this call:
// deleting the vertices at the end leaves the elements with the board.
void cSch2Brd::ArrangeBoard(oBoard* board)
{
  std::vector<cModVertex*> all;
  cModVertex* root = cModVertex::AddChild(all, QString(), nullptr, nullptr);
  for (const oPart* part : Sch2BrdDetail::PartsOf(m_schematic)) {
    const auto found = m_elements.find(part->GetName());
    if (found != m_elements.end())
      root->elements.push_back(found->second);
  }
  BuildModuleTree(all, root, m_schematic);
  if (root->children.empty()) {
    ArrangeElements(board);
  } else {
    m_grid = TakeArrangementGrid();
    // One row width, from the area of the elements on all levels, serves the whole tree. Passing 0
    // instead would make each module choose a width from its own contents.
    double area = 0;
    for (const cModVertex* vertex : all)
      for (const oElement* element : vertex->elements) {
        int32_t l = 0, b = 0, r = 0, t = 0;
        Sch2BrdDetail::GetElementBox(element, l, b, r, t);
        area += (double(m_grid.SnapTowards(r, 1)) - l) * (double(m_grid.SnapTowards(t, 1)) - b);
      }
    const double width = std::trunc(std::sqrt(std::max(area, 0.0)));
    const int32_t rowWidth = width >= PlacementLimit ? PlacementLimit : int32_t(width);
    // Direction 2 fills to the left and up from a start left of the outline, so the parts end up
    // beside the board and not on it.
    root->Arrange(Sch2BrdDetail::ArrangementStartX, 0, 2, m_grid, rowWidth);
    // Zero, because the start is already in the placements. It is not counted twice for a module:
    // the right edge of its box is the start itself, so the first module packed on a grid line
    // gets offset 0.
    root->SetCoordinates(0, 0);
  }
  for (cModVertex* vertex : all)
    delete vertex;
}

// Adds a vertex for each module instance on the container's sheets and descends into its module. A
// module used twice gets two vertices with different paths, and each finds its own elements,
// because the lookup goes by the hierarchical name through that path. This name has to agree with
// the keys that CreateElements stored.
void cSch2Brd::BuildModuleTree(std::vector<cModVertex*>& all, cModVertex* vertex,
                               const oSchematicBase* container)
{
  for (oSheet* sheet : Sch2BrdDetail::SheetsOf(container))
    for (cObjectListIterator it(sheet->GetModInsts()); oAny* object = it.Current(); it.Next()) {
      oModInst* instance = object->ToModInst();
      const oModule* module = instance ? instance->GetModule() : nullptr;
      if (!module)
        continue;
      cModVertex* child = cModVertex::AddChild(all, instance->GetName(), instance, vertex);
      for (const oPart* part : Sch2BrdDetail::PartsOf(module)) {
        const auto found = m_elements.find(child->GetHierarchicalName(part->GetName()));
        if (found != m_elements.end())
          child->elements.push_back(found->second);
      }
      BuildModuleTree(all, child, module);
    }
}

void cSch2Brd::ArrangeElements(oBoard* board)
{
  cPlacementList list;
  const std::vector<oElement*> elements =
      Sch2BrdDetail::ListOf<oElement>(board->GetElements(), &oAny::ToElement);
  for (const oElement* element : elements) {
    int32_t l = 0, b = 0, r = 0, t = 0;
    Sch2BrdDetail::GetElementBox(element, l, b, r, t);
    list.Add(element->GetName(), l, b, r, t);
  }
  m_grid = TakeArrangementGrid();
  // Row width 0 leaves the choice to Pack, which makes the block about square.
  list.Arrange(Sch2BrdDetail::ArrangementStartX, 0, 2, m_grid, 0);
  for (oElement* element : elements) {
    int32_t dx = 0, dy = 0;
    // Without modules the attributes that stand for package placeholders follow their texts, and
    // the others keep their place.
    if (list.FindPlacement(element->GetName(), dx, dy))
      Sch2BrdDetail::MoveElement(element, dx, dy, false);
  }
}

// Connects supply pins that have no drawn net. The net name depends on the sheet, so a gate that
// is placed uses its own sheet, while one that is not borrows the sheet of an instance of the same
// part. A part with no instance in this container is left out.
void cSch2Brd::ConnectPowerPins(oBoard* board, const oSchematicBase* container)
{
  ShowStatusMessage(TR("Processing power pins..."));
  const SheetSupplyList supplies(container);
  // Placed gates by part and gate name, joined with a tab, so the loop over the gates below need
  // not search the sheets for each of them.
  QHash<QString, oInstance*> instances;
  for (oSheet* sheet : Sch2BrdDetail::SheetsOf(container))
    for (cObjectListIterator it(sheet->GetInstances()); oAny* object = it.Current(); it.Next())
      if (oInstance* instance = object->ToInstance())
        if (instance->GetPart() && instance->GetGate())
          instances.insert(
              instance->GetPart()->GetName() + QLatin1Char('\t') + instance->GetGate()->GetName(), instance);
  const oModule* module = container->ToModule();
  for (const oPart* part : Sch2BrdDetail::PartsOf(container)) {
    const oDevice* device = part->GetDevice();
    const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
    if (!set || !device->GetPackage())
      continue;
    // The instance lookup is done at most once for a part and only if it has an unplaced gate; the
    // flag is separate because the sheet found may be null.
    bool firstLookedUp = false;
    const oSheet* firstSheet = nullptr;
    for (cObjectListIterator gates(const_cast<cObjectList&>(set->GetGates())); oAny* object = gates.Current();
         gates.Next()) {
      const oGate* gate = object->ToGate();
      const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
      if (!symbol)
        continue;
      const oInstance* placed =
          instances.value(part->GetName() + QLatin1Char('\t') + gate->GetName(), nullptr);
      const oSheet* sheet = nullptr;
      if (placed) {
        sheet = placed->Parent() ? placed->Parent()->ToSheet() : nullptr;
      } else {
        if (!firstLookedUp) {
          const oInstance* any = container->FindInstance(part, nullptr);
          firstSheet = any && any->Parent() ? any->Parent()->ToSheet() : nullptr;
          firstLookedUp = true;
        }
        sheet = firstSheet;
      }
      if (!sheet)
        continue;
      for (const oPin* pin : symbol->GetPins()) {
        // A placed gate is judged by its instance on the sheet; for an unplaced one there is no
        // instance, and the pin's own kind decides.
        const bool counts = placed ? supplies.IsImplicitSupplyPin(placed, pin) : IsPowerPin(part, gate, pin);
        if (!counts)
          continue;
        const QString netName = supplies.GetSupplyNetName(sheet->GetNumber(), pin->GetDisplayName());
        std::vector<oContact*> pads;
        int route = 0;
        if (!device->GetPadsOfPin(gate, pin, pads, route) || pads.empty())
          continue;
        HierarchyNameList entries;
        if (module) {
          // A module's net can stand for a different signal in each instance, so this yields one
          // entry per resulting element and signal. Nets of the schematic itself keep their names
          // and need a single entry.
          module->ResolveNetThroughInstances(entries, netName, part, container->GetNetClass(netName, 0),
                                             nullptr, nullptr);
        } else {
          HierarchyNameEntry entry;
          entry.partName = part->GetName();
          entry.netName = netName;
          entry.netClass = uint8_t(m_schematic->GetNetClass(netName, 0));
          entries.append(entry);
        }
        for (const HierarchyNameEntry& entry : entries)
          AddContactRefs(board, entry.netName, entry.partName, pads, route,
                         Sch2BrdDetail::RouteTagOf(gate, pin), entry.netClass);
      }
    }
  }
  // The modules are visited from the top call alone, once each. Nested instances are covered by
  // resolving names, so recursing from a module would connect the same pins again.
  if (container == m_schematic)
    for (cObjectListIterator it(const_cast<cObjectList&>(m_schematic->GetModules()));
         oAny* object = it.Current(); it.Next())
      if (const oModule* child = object->ToModule())
        ConnectPowerPins(board, child);
}

// Turns drawn connections into contact references, in two passes: first the nets on the
// schematic's own sheets, then the pin references inside modules, whose nets must be resolved to a
// signal for each instance.
void cSch2Brd::ConnectNets(oBoard* board)
{
  ShowStatusMessage(TR("Processing nets..."));
  oDrawing* drawing = board->GetOwnerDrawing();
  // The signals store a net class by number, so the board takes over the schematic's classes to
  // give those numbers the same meaning.
  if (drawing && drawing->GetDesignRules() && m_schematicDrawing->GetDesignRules()) {
    QVector<const cNetClass*> classes;
    for (const cNetClass* netClass : m_schematicDrawing->GetDesignRules()->GetNetClassPointers())
      classes.append(netClass);
    drawing->GetDesignRules()->SetNetClasses(classes);
  }
  for (oSheet* sheet : Sch2BrdDetail::SheetsOf(m_schematic))
    for (cObjectListIterator nets(sheet->GetNets()); oAny* netObject = nets.Current(); nets.Next()) {
      const oNet* net = netObject->ToNet();
      if (!net)
        continue;
      for (cObjectListIterator segments(const_cast<cObjectList&>(net->GetChildren()));
           oAny* entry = segments.Current(); segments.Next()) {
        const oSegment* segment = entry->ToSegment();
        if (!segment)
          continue;
        for (cObjectListIterator objects(const_cast<cObjectList&>(segment->GetChildren()));
             oAny* object = objects.Current(); objects.Next()) {
          const oPinRef* reference = object->ToPinRef();
          const oInstance* instance = reference ? reference->GetInstance() : nullptr;
          const oPart* part = instance ? instance->GetPart() : nullptr;
          const oGate* gate = instance ? instance->GetGate() : nullptr;
          const oDevice* device = part ? part->GetDevice() : nullptr;
          if (!device || !gate || !reference->GetPin())
            continue;
          std::vector<oContact*> pads;
          int route = 0;
          if (device->GetPadsOfPin(gate, reference->GetPin(), pads, route) && !pads.empty())
            AddContactRefs(board, net->GetName(), part->GetName(), pads, route,
                           Sch2BrdDetail::RouteTagOf(gate, reference->GetPin()), net->GetNetClass());
        }
      }
    }
  for (const oPinRef* reference : m_schematic->GetAllPinRefs()) {
    const oInstance* instance = reference->GetInstance();
    const oPart* part = instance ? instance->GetPart() : nullptr;
    const oGate* gate = instance ? instance->GetGate() : nullptr;
    // Null for a part of the schematic itself, whose pins the first pass has already connected;
    // the test below skips it so that they do not get a second reference.
    const oModule* module = part && part->Parent() ? part->Parent()->ToModule() : nullptr;
    const oAny* segment = reference->Parent();
    const oNet* net = segment && segment->Parent() ? segment->Parent()->ToNet() : nullptr;
    const oDevice* device = part ? part->GetDevice() : nullptr;
    if (!module || !net || !gate || !device || !reference->GetPin())
      continue;
    std::vector<oContact*> pads;
    int route = 0;
    if (!device->GetPadsOfPin(gate, reference->GetPin(), pads, route) || pads.empty())
      continue;
    HierarchyNameList entries;
    module->ResolveNetThroughInstances(entries, net->GetName(), part, net->GetNetClass(), nullptr, nullptr);
    for (const HierarchyNameEntry& entry : entries)
      AddContactRefs(board, entry.netName, entry.partName, pads, route,
                     Sch2BrdDetail::RouteTagOf(gate, reference->GetPin()), entry.netClass);
  }
}

void cSch2Brd::AddContactRefs(oBoard* board, const QString& signalName, const QString& elementName,
                              const std::vector<oContact*>& pads, int routeMode, const QString& routeTag,
                              int netClass)
{
  // Signals are shared by name: the first call creates the signal and fixes its net class, and
  // later calls add to it whatever class they bring. The signal is created even if the element
  // turns out to be missing.
  oSignal* signal = board->FindSignal(signalName);
  if (!signal) {
    signal = new oSignal(board);
    signal->SetName(signalName);
    signal->netClass = uint8_t(netClass);
    board->Add(signal);
  }
  QStringList names;
  for (const oContact* pad : pads)
    if (pad)
      names.append(pad->GetName());
  // Natural order puts pad 2 before pad 10, so the references follow the pad numbers and not the
  // order in which the device lists them.
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return MakeNaturalSortKey(a) < MakeNaturalSortKey(b);
  });
  oElement* element = board->FindElement(elementName);
  oPackage* placed = element ? element->GetPlacedPackage() : nullptr;
  if (!placed)
    return;
  for (const QString& name : names) {
    // The pads come from the device's package, while a reference must point into the copy placed
    // on the board, so they are matched by name.
    oContact* contact = placed->FindContact(name);
    if (!contact)
      continue;
    auto* reference = new oContactRef(signal);
    // The tag is stored for route mode 1 alone; in the other modes it stays empty.
    reference->Set(element, contact, routeMode == 1 ? routeTag : QString());
    signal->Add(reference);
  }
}
