// Frame references: the cells of the drawing frame in which the placed gates, module
// instances and the ends of the nets of a sheet lie, recorded in the drawing's tables
// for the cross-reference texts of labels and parts.
#include "model/o_sheet.h"

#include "model/o_frame.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_label.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_symbol.h"
#include "model/o_wire.h"
#include "settings.h"

#include <algorithm>
#include <limits>

namespace SheetFrames {

// The table kinds of the drawing settings: a net's left and right end, the top-left
// and bottom-right corners of its wire ends, and the placed objects.
enum : int { kLeftEnd = 0, kRightEnd = 1, kTopLeft = 2, kBottomRight = 3, kPlaced = 4 };

// The end points of one net: labels rank before wire ends, cross-reference labels
// before other labels.
class cNetEnds
{
public:
  enum : int { rankXrefLabel = 0, rankLabel = 1, rankWire = 2, rankNone = 3 };

  void AddLabel(tPoint point, bool xref)
  {
    const int rank = xref ? rankXrefLabel : rankLabel;
    if (rank < m_rank) {
      m_rank = rank;
      m_left = m_right = point;
      return;
    }
    if (rank > m_rank)
      return;
    if (point.x < m_left.x)
      m_left = point;
    if (point.x > m_right.x)
      m_right = point;
  }
  void AddWireEnd(tPoint point)
  {
    m_low.x = std::min(m_low.x, point.x);
    m_low.y = std::min(m_low.y, point.y);
    m_high.x = std::max(m_high.x, point.x);
    m_high.y = std::max(m_high.y, point.y);
    m_hasWireEnd = true;
    if (m_rank < rankWire)
      return;
    if (m_rank == rankNone) {
      m_rank = rankWire;
      m_left = m_right = point;
      return;
    }
    if (point.x < m_left.x || (point.x == m_left.x && point.y > m_left.y))
      m_left = point;
    if (point.x > m_right.x || (point.x == m_right.x && point.y < m_right.y))
      m_right = point;
  }
  bool HasEnds() const { return m_rank != rankNone; }
  bool HasWireEnd() const { return m_hasWireEnd; }
  tPoint Left() const { return m_left; }
  tPoint Right() const { return m_right; }
  tPoint TopLeft() const { return tPoint(m_low.x, m_high.y); }
  tPoint BottomRight() const { return tPoint(m_high.x, m_low.y); }

private:
  int m_rank = rankNone;
  tPoint m_left{0, 0};
  tPoint m_right{0, 0};
  bool m_hasWireEnd = false;
  tPoint m_low{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  tPoint m_high{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
};

cNetEnds FindNetEnds(const oNet* net)
{
  cNetEnds ends;
  for (cObjectListIterator segments(const_cast<cObjectList&>(net->GetChildren())); oAny* object = segments.Current();
       segments.Next()) {
    oSegment* segment = object->ToSegment();
    if (!segment)
      continue;
    cObjectList& children = const_cast<cObjectList&>(segment->GetChildren());
    for (cObjectListIterator it(children); oAny* child = it.Current(); it.Next())
      if (const oLabel* label = child->ToLabel()) {
        int32_t x = 0, y = 0;
        label->GetCenter(x, y);
        ends.AddLabel(tPoint(x, y), label->IsXref());
      }
    for (cObjectListIterator it(children); oAny* child = it.Current(); it.Next())
      if (const oWire* wire = child->ToWire()) {
        ends.AddWireEnd(wire->GetEndPoint(true));
        ends.AddWireEnd(wire->GetEndPoint(false));
      }
  }
  return ends;
}

// Set while the schematic or a module fills the tables: a net asking for its cell in
// the meantime gets what is there.
int FillingFramePositions = 0;

} // namespace SheetFrames

uint16_t MakeFrameCell(int column, int row)
{
  return uint16_t(((column & 0xFF) << 8) | (row & 0xFF));
}

uint16_t GetFrameCell(const oAny* object, int kind)
{
  using namespace SheetFrames;
  cDrawingSettings* settings = object ? object->GetDrawingSettings() : nullptr;
  if (!settings || kind < kLeftEnd || kind > kPlaced)
    return 0;
  const bool valid = kind == kPlaced ? settings->frameCellsValid[2]
                                     : settings->frameCellsValid[0] && settings->frameCellsValid[1];
  // The top schematic fills the tables for its modules too: a module alone would mark
  // them valid with the top sheets left out.
  const oSchematicBase* container = valid ? nullptr : object->GetSchematicBase();
  if (const oSchematic* top = container ? container->GetTopSchematic() : nullptr)
    const_cast<oSchematic*>(top)->UpdateFramePositions();
  return settings->frameCells[kind].value(object, 0);
}

const oFrame* oSheet::FindFrame(cTransformation& placement) const
{
  placement = IdentityTransformation;
  oSheet* sheet = const_cast<oSheet*>(this);
  if (const oFrame* frame = oFrame::FindFirst(sheet->GetChildren()))
    return frame;
  for (cObjectListIterator it(sheet->GetInstances()); oAny* object = it.Current(); it.Next()) {
    const oInstance* instance = object->ToInstance();
    const oGate* gate = instance->GetGate();
    const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
    if (!symbol)
      continue;
    if (const oFrame* frame = oFrame::FindFirst(symbol->GetChildren())) {
      instance->GetTransformation(placement);
      return frame;
    }
  }
  return nullptr;
}

void oSheet::UpdateFramePositions()
{
  using namespace SheetFrames;
  cDrawingSettings* settings = GetDrawingSettings();
  if (!settings)
    return;
  cTransformation placement;
  if (const oFrame* frame = FindFrame(placement)) {
    const oFrame::FieldLayout layout = oFrame::MakeFieldLayout(*frame, placement);
    const auto cell = [&layout](tPoint point) {
      int column = 0, row = 0;
      oFrame::FindField(layout, point.x, point.y, column, row);
      return MakeFrameCell(column, row);
    };
    auto& tables = settings->frameCells;
    for (cObjectList* list : {&m_instances, &m_modInsts})
      for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next()) {
        int32_t x = 0, y = 0;
        object->GetCenter(x, y);
        tables[kPlaced].insert(object, cell(tPoint(x, y)));
      }
    for (cObjectListIterator it(m_nets); oAny* object = it.Current(); it.Next()) {
      const cNetEnds ends = FindNetEnds(object->ToNet());
      if (ends.HasEnds()) {
        tables[kLeftEnd].insert(object, cell(ends.Left()));
        tables[kRightEnd].insert(object, cell(ends.Right()));
      }
      if (ends.HasWireEnd()) {
        tables[kTopLeft].insert(object, cell(ends.TopLeft()));
        tables[kBottomRight].insert(object, cell(ends.BottomRight()));
      }
    }
  }
  // Kinds 0, 1 and the placed objects; the corner kinds have no flag of their own.
  std::fill(std::begin(settings->frameCellsValid), std::end(settings->frameCellsValid), true);
}

void oSchematicBase::UpdateFramePositions()
{
  if (SheetFrames::FillingFramePositions > 0)
    return;
  ++SheetFrames::FillingFramePositions;
  for (cObjectListIterator it(m_sheets); oAny* sheet = it.Current(); it.Next())
    sheet->ToSheet()->UpdateFramePositions();
  --SheetFrames::FillingFramePositions;
}

void oSchematic::UpdateFramePositions()
{
  oSchematicBase::UpdateFramePositions();
  for (cObjectListIterator it(m_modules); oAny* module = it.Current(); it.Next())
    module->ToModule()->UpdateFramePositions();
}
