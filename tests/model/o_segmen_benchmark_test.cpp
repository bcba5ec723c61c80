// The time to delete one wire out of a long net segment, against the time to load that
// segment, for segments of several lengths: the delete grows no faster than the
// segment.
#include "Document/Observer.h"
#include "editor/drawwindow.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_board.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include <QElapsedTimer>
#include <QFile>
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

// The wire of the given index among the wires of the parent's children, or null.
oWire* NthWire(const oStructured* parent, int index)
{
  oWire* found = nullptr;
  int wire = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(parent->GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToWire() && wire++ == index)
      found = child->ToWire();
  return found;
}

// Deletes the wire out of its parent in one undo step; the milliseconds that took.
double TimedDelete(oDrawing* drawing, oStructured* parent, oWire* wire)
{
  QElapsedTimer clock;
  clock.start();
  drawing->BeginUndoStep(QStringLiteral("Delete"));
  parent->DeleteChild(wire, 1, false);
  drawing->EndUndoStep();
  return double(clock.nsecsElapsed()) / 1e6;
}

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
  oWire* middle = NthWire(segment, qEnvironmentVariableIsSet("KELVO_SEGMENT_LAST") ? wires - 1 : wires / 2);
  EXPECT_TRUE(middle);
  if (!middle)
    return {loadMs, 0};
  const double deleteMs = TimedDelete(drawing.get(), segment, middle);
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

namespace SegmentBenchmarkTest {

// The tests' board with signal LONG of zigzag tracks on layer 1 and no contact
// references: rows of 100 tracks 1 mm across and 0.5 mm up or down, the rows 1 mm apart
// and joined at alternate ends by one more track.
QString LongSignalBoard(int wires)
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(file.readAll());
  QString tracks = QStringLiteral("<signal name=\"LONG\">\n");
  const auto track = [&tracks](double x1, double y1, double x2, double y2) {
    tracks += QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.2\" layer=\"1\"/>\n")
                  .arg(x1)
                  .arg(y1)
                  .arg(x2)
                  .arg(y2);
  };
  int count = 0;
  for (int row = 0; count < wires; ++row) {
    for (int k = 0; k < 100 && count < wires; ++k, ++count) {
      const double x1 = row % 2 ? 100 - k : k, x2 = row % 2 ? 99 - k : k + 1;
      track(x1, row + (k % 2 ? 0.5 : 0), x2, row + (k % 2 ? 0 : 0.5));
    }
    if (count < wires) {
      track(row % 2 ? 0 : 100, row, row % 2 ? 0 : 100, row + 1);
      ++count;
    }
  }
  return text.replace(QStringLiteral("</signals>"), tracks + QStringLiteral("</signal>\n</signals>"));
}

// The load of the board and one delete of a track in the middle of the first row, in
// one step that the live check processes when it is on.
tMeasure MeasureBoard(int wires, bool liveCheck)
{
  cMessageAnswers answers;
  const QString text = LongSignalBoard(wires);
  QString report;
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("long.brd"), text, &report));
  const double loadMs = double(clock.nsecsElapsed()) / 1e6;
  EXPECT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  if (!drawing || !drawing->GetBoard())
    return {1, 0};
  cDrawWindow window;
  window.SetDrawing(drawing.get());
  drawing->GetObserverManager()->enabled = true;
  oBoard* board = drawing->GetBoard();
  board->EnableLiveDrc(liveCheck);
  oSignal* signal = board->FindSignal(QStringLiteral("LONG"));
  oWire* middle = NthWire(signal, 50);
  EXPECT_TRUE(middle);
  if (!middle)
    return {loadMs, 0};
  const double deleteMs = TimedDelete(drawing.get(), signal, middle);
  // The signal falls into its two halves.
  int longSignals = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* each = it.Current(); it.Next())
    longSignals += each->GetName() != QLatin1String("GND") && each->GetName() != QLatin1String("N$1");
  EXPECT_EQ(longSignals, 2);
  return {loadMs, deleteMs};
}

} // namespace SegmentBenchmarkTest

// The same for a board signal of tracks without contact references: the delete cuts the
// signal in two, and the live check then asks each shape of the two halves whether its
// signal has references. The check's share is the delete with the check on less the
// delete with it off.
TEST(SegmentBenchmark, DISABLED_DeletingOneTrackThatCutsALongBoardSignal)
{
  double worstGrowth = 0;
  double previousShare = 0;
  int previousWires = 0;
  for (int wires : {10000, 20000, 40000}) {
    tMeasure best{1e30, 1e30}, off{1e30, 1e30};
    for (int run = 0; run < 3; ++run) {
      const tMeasure measured = MeasureBoard(wires, true);
      best.loadMs = std::min(best.loadMs, measured.loadMs);
      best.deleteMs = std::min(best.deleteMs, measured.deleteMs);
      off.deleteMs = std::min(off.deleteMs, MeasureBoard(wires, false).deleteMs);
    }
    const double share = std::max(best.deleteMs - off.deleteMs, 0.001);
    std::printf("%6d tracks: load %.2f ms, delete %.3f ms (check off %.3f ms), delete/load %.4f, "
                "the check's share/load %.4f",
                wires, best.loadMs, best.deleteMs, off.deleteMs, best.deleteMs / best.loadMs, share / best.loadMs);
    if (previousWires) {
      const double growth = (share / previousShare) / (double(wires) / previousWires);
      std::printf(", the share grew %.2fx for %.2fx the tracks", share / previousShare, double(wires) / previousWires);
      worstGrowth = std::max(worstGrowth, growth);
    }
    std::printf("\n");
    previousShare = share;
    previousWires = wires;
  }
  // No worse than linear in the signal, with room for the noise of a shared machine.
  EXPECT_LE(worstGrowth, 1.5);
}
