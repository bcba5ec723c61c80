// Frame cells of a board's elements: the column and row of the drawing frame field
// that holds each element's origin, computed for all elements at once and kept in the
// drawing's settings until the board changes.
#include "model/o_board.h"

#include "model/o_elemen.h"
#include "model/o_frame.h"
#include "model/o_macro.h"
#include "model/o_sheet.h"
#include "settings.h"

namespace BoardFrameCells {

// The table of the drawing's placed objects: on a board, its elements.
constexpr int PlacedObjects = 4;
constexpr int PlacedObjectsValid = 2;

// The board's own frame, else the first one in the package of an element, placed with
// that element.
const oFrame* FindBoardFrame(oBoard& board, const cObjectList& plain, cTransformation& placement)
{
  placement = IdentityTransformation;
  if (const oFrame* frame = oFrame::FindFirst(plain))
    return frame;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.GetElements())); oAny* object = it.Current(); it.Next()) {
    const oElement* element = object->ToElement();
    oPackage* package = element ? element->GetPackage() : nullptr;
    if (const oFrame* frame = package ? oFrame::FindFirst(package->GetChildren()) : nullptr) {
      element->GetTransformation(placement);
      return frame;
    }
  }
  return nullptr;
}

} // namespace BoardFrameCells

using namespace BoardFrameCells;

void oBoard::CalculateFrameCells()
{
  cDrawingSettings* settings = GetDrawingSettings();
  if (!settings)
    return;
  QHash<const oAny*, uint16_t>& cells = settings->frameCells[PlacedObjects];
  cells.clear();
  cTransformation placement;
  if (const oFrame* frame = FindBoardFrame(*this, ChildList(), placement)) {
    const oFrame::FieldLayout layout = oFrame::MakeFieldLayout(*frame, placement);
    for (cObjectListIterator it(m_elements); oAny* object = it.Current(); it.Next()) {
      int32_t x, y;
      object->GetCenter(x, y);
      int column = 0, row = 0;
      oFrame::FindField(layout, x, y, column, row);
      cells.insert(object, MakeFrameCell(column, row));
    }
  }
  settings->frameCellsValid[PlacedObjectsValid] = true;
}

void oElement::GetFrameCell(int& column, char& row) const
{
  column = 0;
  row = 0;
  cDrawingSettings* settings = GetDrawingSettings();
  oBoard* board = GetBoard();
  if (!settings || !board)
    return;
  if (!settings->frameCellsValid[PlacedObjectsValid])
    board->CalculateFrameCells();
  const uint16_t cell = settings->frameCells[PlacedObjects].value(this, 0);
  column = cell >> 8;
  const int rowNumber = cell & 0xFF;
  row = rowNumber ? char('A' + rowNumber - 1) : 0;
}
