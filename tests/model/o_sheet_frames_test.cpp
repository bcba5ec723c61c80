// Frame references: the frame cells of placed gates, module instances and net ends that
// the sheets record for the cross-reference texts.
#include "model/o_sheet.h"

#include "model/o_frame.h"
#include "model/o_label.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "optionvariables.h"
#include "settings.h"

#include "primitive_sheet.h"
#include "recording_device.h"

#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

namespace o_sheet_frames_test {

using TestObjects::mm;
using TestSchematic::tSchematicDrawing;

// A frame of 100 mm by 80 mm at the origin; the inner area starts a strip further in.
constexpr int32_t kInner = oFrame::StripWidth;
constexpr int32_t kWidth = 100 * mm;
constexpr int32_t kHeight = 80 * mm;

oFrame* AddFrame(oAny* owner, int columns, int rows)
{
  auto* frame = new oFrame(owner);
  frame->Set(0, 0, kWidth, kHeight, 94, columns, rows, oFrame::AllBorders);
  owner->Insert(frame);
  return frame;
}

// The x of the middle of column n (counted from the left) of a frame of that many columns.
int32_t ColumnMiddle(int n, int columns)
{
  const int32_t width = (kWidth - 2 * kInner) / columns;
  return kInner + (n - 1) * width + width / 2;
}

int32_t RowMiddle(int n, int rows)
{
  const int32_t height = (kHeight - 2 * kInner) / rows;
  return kHeight - kInner - (n - 1) * height - height / 2;
}

struct tFramed : tSchematicDrawing {
  oPart* part = nullptr;
  tFramed()
  {
    oDevice* device = AddDevice(QStringLiteral("R"));
    AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), AddSymbol(device), 0);
    part = AddPart(QStringLiteral("R1"), device);
  }
  oInstance* PlaceAt(int32_t x, int32_t y) { return Place(part, QStringLiteral("G$1"), x, y, cRotation()); }
  // A net with one wire and, for each label point, a label (the first one a
  // cross-reference label when asked).
  oNet* AddNetWith(const QString& name, tPoint a, tPoint b, std::initializer_list<tPoint> labels, bool firstXref)
  {
    oNet* net = AddNet(name);
    auto* segment = net->GetChildren().First()->ToSegment();
    segment->GetChildren().First()->ToWire()->Set(a.x, a.y, b.x, b.y, 48768, 91, 0);
    bool xref = firstXref;
    for (const tPoint& point : labels) {
      auto* label = new oLabel(segment);
      label->Set(point.x, point.y, 177800, 8, 0, cRotation(), 95, xref);
      segment->Insert(label);
      xref = false;
    }
    return net;
  }
};

std::pair<int, int> CellOf(const oNet* net, int kind)
{
  uint8_t column = 0, row = 0;
  net->GetFrameReference(column, row, kind);
  return {column, row};
}

std::pair<int, int> CellOf(const oInstance* instance)
{
  int column = -1, row = -1;
  instance->GetFramePosition(column, row);
  return {column, row};
}

} // namespace o_sheet_frames_test

using namespace o_sheet_frames_test;

TEST(SheetFrames, NegativeCountsNumberTheColumnsAndRowsFromTheOtherSide)
{
  const struct {
    int columns, rows;
    int expectedColumns[4];
    int expectedRows[4];
  } cases[] = {
    {4, 4, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {-4, 4, {4, 3, 2, 1}, {1, 2, 3, 4}},
    {4, -4, {1, 2, 3, 4}, {4, 3, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    tFramed s;
    AddFrame(s.Sheet(), c.columns, c.rows);
    std::vector<oInstance*> gates;
    for (int n = 1; n <= 4; ++n)
      gates.push_back(s.PlaceAt(ColumnMiddle(n, 4), RowMiddle(n, 4)));
    for (int n = 0; n < 4; ++n)
      EXPECT_EQ(CellOf(gates[size_t(n)]), std::make_pair(c.expectedColumns[n], c.expectedRows[n])) << n;
  }
}

TEST(SheetFrames, PointsOutsideTheFrameTakeTheNearestEdgeField)
{
  tFramed s;
  AddFrame(s.Sheet(), 4, 3);
  oInstance* left = s.PlaceAt(-10 * mm, RowMiddle(2, 3));
  oInstance* below = s.PlaceAt(ColumnMiddle(2, 4), -10 * mm);
  oInstance* aboveRight = s.PlaceAt(kWidth + mm, kHeight + mm);
  EXPECT_EQ(CellOf(left), std::make_pair(1, 2));
  EXPECT_EQ(CellOf(below), std::make_pair(2, 3));
  EXPECT_EQ(CellOf(aboveRight), std::make_pair(4, 1));
  EXPECT_EQ(s.part->GetName(), QStringLiteral("R1"));
}

TEST(SheetFrames, NetEndsPreferCrossReferenceLabelsThenLabelsThenWireEnds)
{
  tFramed s;
  AddFrame(s.Sheet(), 4, 4);
  const auto at = [](int column, int row) { return tPoint(ColumnMiddle(column, 4), RowMiddle(row, 4)); };
  // A cross-reference label in column 3 and plain labels further left and right.
  oNet* xref = s.AddNetWith(QStringLiteral("X"), at(1, 1), at(4, 4), {at(3, 2), at(1, 2), at(4, 2)}, true);
  // Plain labels only: the leftmost and the rightmost.
  oNet* labelled = s.AddNetWith(QStringLiteral("L"), at(1, 1), at(4, 4), {at(2, 3), at(3, 1), at(1, 4)}, false);
  // No label: the wire ends; the corners are the box of the wire ends.
  oNet* bare = s.AddNetWith(QStringLiteral("W"), at(3, 1), at(2, 4), {}, false);

  const struct {
    const oNet* net;
    int kind;
    std::pair<int, int> cell;
  } cases[] = {
    {xref, 0, {3, 2}},     {xref, 1, {3, 2}},     {xref, 2, {1, 1}},     {xref, 3, {4, 4}},
    {labelled, 0, {1, 4}}, {labelled, 1, {3, 1}}, {bare, 0, {2, 4}},     {bare, 1, {3, 1}},
    {bare, 2, {2, 1}},     {bare, 3, {3, 4}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CellOf(c.net, c.kind), c.cell) << c.net->GetName().toStdString() << " kind " << c.kind;

  // A change empties the tables; the next question computes them again.
  cDrawingSettings& settings = s.drawing.GetSettings();
  ASSERT_TRUE(settings.frameCellsValid[0]);
  s.Step([&] { bare->GetChildren().First()->ToSegment()->GetChildren().First()->ToWire()->MoveEnd(false, at(4, 1), true); });
  s.Schematic()->NotifyChanged(nullptr);
  EXPECT_FALSE(settings.frameCellsValid[0]);
  EXPECT_TRUE(settings.frameCells[0].isEmpty());
  EXPECT_EQ(CellOf(bare, 1), std::make_pair(4, 1));
}

TEST(SheetFrames, ASheetWithoutFrameUsesTheFrameOfAPlacedSymbolMovedWithIt)
{
  tFramed s;
  oSymbol* frameSymbol = s.part->GetDeviceSet()->GetGates().First()->ToGate()->GetSymbol();
  AddFrame(frameSymbol, 4, 4);
  // The frame comes with the gate placed at (200 mm, 0); a second gate lies in its
  // column 2, row 3.
  oInstance* framed = s.PlaceAt(200 * mm, 0);
  oInstance* inside = s.PlaceAt(200 * mm + ColumnMiddle(2, 4), RowMiddle(3, 4));
  EXPECT_EQ(CellOf(inside), std::make_pair(2, 3));
  EXPECT_EQ(CellOf(framed), std::make_pair(1, 4));
  const TestObjects::tScopedValue<QString> format(OptionVariables.xrefPartFormat.text, QStringLiteral("/%S.%C%R"));
  EXPECT_EQ(inside->GetXrefLabel(), QStringLiteral("/1.2C"));

  // Without any frame nothing is recorded, but the tables count as filled.
  tFramed bare;
  oInstance* gate = bare.PlaceAt(0, 0);
  EXPECT_EQ(CellOf(gate), std::make_pair(0, 0));
  EXPECT_TRUE(bare.drawing.GetSettings().frameCellsValid[2]);
}

TEST(SheetFrames, AModuleNetAskingFirstFillsTheTopSheetsToo)
{
  tFramed s;
  AddFrame(s.Sheet(), 4, 4);
  auto* module = new oModule(s.Schematic());
  module->SetName(QStringLiteral("AMP"));
  s.Schematic()->Insert(module);
  auto* moduleSheet = new oSheet(module);
  module->Insert(moduleSheet);
  AddFrame(moduleSheet, 2, 2);
  auto* inner = new oNet(moduleSheet);
  inner->SetNameAndClass(QStringLiteral("IN"), 0);
  moduleSheet->Insert(inner);
  auto* instance = new oModInst(s.Sheet());
  s.Step([&] { instance->Set(ColumnMiddle(3, 4), RowMiddle(2, 4), cRotation(), QStringLiteral("M1"), module, nullptr); });
  s.Sheet()->Insert(instance);

  EXPECT_EQ(CellOf(inner, 0), std::make_pair(0, 0)) << "a net without wires or labels has no ends";
  int column = 0, row = 0;
  instance->GetFramePosition(column, row);
  EXPECT_EQ(std::make_pair(column, row), std::make_pair(3, 2));
}
