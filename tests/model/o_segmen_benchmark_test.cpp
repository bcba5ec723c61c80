// The time to delete one wire out of a long net segment, against the time to load that
// segment, for segments of several lengths: the delete grows no faster than the
// segment.
#include "editor/drawwindow.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"

#include <QElapsedTimer>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace SegmentBenchmarkTest {

// A sheet with net N1 of one segment: a zigzag of wires, each 1 mm across and 1 mm up
// or down from the one before, 100 to a row, the rows 3 mm apart and joined at
// alternate ends. No two wires that meet run on in one line, so nothing is joined;
// with collinear set, the wires run straight along the rows instead.
QString SnakeSchematic(int wires, bool collinear)
{
  QString text = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n<kelvo version=\"9.6.2\">\n"
      "<drawing>\n<layers>\n<layer number=\"91\" name=\"Nets\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "</layers>\n<schematic>\n<sheets>\n<sheet>\n<nets>\n<net name=\"N1\" class=\"0\">\n<segment>\n");
  int x = 0, row = 0, step = 1;
  const auto y = [collinear, &row](int atX) { return row * 3 + (collinear ? 0 : (atX & 1)); };
  for (int i = 0; i < wires; ++i) {
    int nx = x + step, y1 = y(x), y2 = 0;
    if (nx < 0 || nx > 100) {
      nx = x;
      ++row;
      step = -step;
    }
    y2 = y(nx);
    text += QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.1524\" layer=\"91\"/>\n")
                .arg(x)
                .arg(y1)
                .arg(nx)
                .arg(y2);
    x = nx;
  }
  return text + QStringLiteral("</segment>\n</net>\n</nets>\n</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
}

struct tMeasure {
  double loadMs;
  double deleteMs;
};

tMeasure Measure(int wires, bool collinear)
{
  cMessageAnswers answers;
  const QString text = SnakeSchematic(wires, collinear);
  QString report;
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("snake.sch"), text, &report));
  const double loadMs = double(clock.nsecsElapsed()) / 1e6;
  EXPECT_TRUE(drawing) << report.toStdString();
  if (!drawing)
    return {1, 0};
  cDrawWindow window;
  window.SetDrawing(drawing.get());
  oSheet* sheet = drawing->GetSchematic()->GetSheet(1);
  oNet* net = sheet->FindNet(QStringLiteral("N1"));
  oSegment* segment = net->GetChildren().First()->ToSegment();
  // A wire in the middle of the snake.
  oWire* middle = nullptr;
  int index = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToWire() && index++ == (qEnvironmentVariableIsSet("KELVO_SEGMENT_LAST") ? wires - 1 : wires / 2))
      middle = child->ToWire();
  EXPECT_TRUE(middle);
  if (!middle)
    return {loadMs, 0};
  clock.restart();
  drawing->BeginUndoStep(QStringLiteral("Delete"));
  segment->DeleteChild(middle, 1, false);
  drawing->EndUndoStep();
  const double deleteMs = double(clock.nsecsElapsed()) / 1e6;
  // The snake falls into its two halves.
  int segments = 0;
  for (cObjectListIterator it(sheet->GetNets()); oAny* each = it.Current(); it.Next())
    segments += each->ToNet()->GetChildren().Count();
  EXPECT_EQ(segments, qEnvironmentVariableIsSet("KELVO_SEGMENT_LAST") ? 1 : 2);
  return {loadMs, deleteMs};
}

// The lengths measured; KELVO_SEGMENT_WIRES names a single one.
std::vector<int> Lengths()
{
  const int single = qEnvironmentVariableIntValue("KELVO_SEGMENT_WIRES");
  if (single > 0)
    return {single};
  return {2500, 5000, 10000, 20000};
}

} // namespace SegmentBenchmarkTest

using namespace SegmentBenchmarkTest;

// KELVO_SEGMENT_LAST deletes the last wire (no split) instead of the middle one, and
// KELVO_SEGMENT_COLLINEAR lays the wires in straight rows, which the delete joins.
TEST(SegmentBenchmark, DISABLED_DeletingOneWireOfALongSegment)
{
  const bool collinear = qEnvironmentVariableIsSet("KELVO_SEGMENT_COLLINEAR");
  double worstGrowth = 0;
  double previousDelete = 0;
  int previousWires = 0;
  for (int wires : Lengths()) {
    tMeasure best{1e30, 1e30};
    for (int run = 0; run < 3; ++run) {
      const tMeasure measured = Measure(wires, collinear);
      best.loadMs = std::min(best.loadMs, measured.loadMs);
      best.deleteMs = std::min(best.deleteMs, measured.deleteMs);
    }
    std::printf("%6d wires: load %.2f ms, delete %.3f ms, delete/load %.4f", wires, best.loadMs, best.deleteMs,
                best.deleteMs / best.loadMs);
    if (previousWires) {
      const double growth = (best.deleteMs / previousDelete) / (double(wires) / previousWires);
      std::printf(", delete grew %.2fx for %.2fx the wires", best.deleteMs / previousDelete,
                  double(wires) / previousWires);
      worstGrowth = std::max(worstGrowth, growth);
    }
    std::printf("\n");
    previousDelete = best.deleteMs;
    previousWires = wires;
  }
  // No worse than linear in the segment, with room for the noise of a shared machine.
  EXPECT_LE(worstGrowth, 1.5);
}
