// The speed of "RIPUP;" answered Yes on the seeded board of 2,000 elements, beside a
// plain loop of the wires' and vias' own ripups over the same objects in one undo step,
// measured in the same run on a second copy of the board. Each copy's window finishes
// its start-up before its clock starts, as it has when a user types the command.
#include "route_board.h"

#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_signal.h"
#include "routing/anypolymap.h"

#include "seeded_board.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

size_t CountAirwires(oBoard* board)
{
  size_t count = 0;
  for (cObjectListIterator all(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = all.Current(); all.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->ToSignal()->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (oWire* wire = child->ToWire(); wire && wire->IsAirWire())
        ++count;
  return count;
}

// A new board window leaves work to its event loop: the design manager chooses its first
// device class and lists that class's devices, sizes its columns to the rows, and turns
// sorting on a second later. The command's first cancel poll lets pending events run,
// so without this the command's figure carried the whole list of 2,000 devices, and the
// plain loop, which polls nothing, did not.
void LetTheWindowSettle()
{
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 1500)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

TEST(RipupBenchmark, DISABLED_RipupAllOnTheSeededBoard)
{
  oAnyPolyMap::Instance().Clear();
  const QByteArray text = MakeSeededBoardText(1, 2000, 8).toUtf8();

  RouteBoard::tRouteBoard command(text);
  ASSERT_TRUE(command.board());
  const size_t airwiresBefore = CountAirwires(command.board());
  LetTheWindowSettle();
  QElapsedTimer timer;
  timer.start();
  {
    cMessageAnswers answers;
    answers.Answer(mbYes);
    command.Type(QStringLiteral("RIPUP;"));
  }
  const qint64 commandNs = timer.nsecsElapsed();
  const size_t made = CountAirwires(command.board()) - airwiresBefore;
  const uint64_t hash = HashText(command.BoardXml());

  RouteBoard::tRouteBoard plain(text);
  std::vector<oAny*> copper;
  for (cObjectListIterator all(const_cast<cObjectList&>(plain.board()->GetSignals())); oAny* signal = all.Current();
       all.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->ToSignal()->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (child->ToWire() || child->ToVia())
        copper.push_back(child);
  LetTheWindowSettle();
  timer.restart();
  plain.drawing()->BeginUndoStep(QStringLiteral("Ripup"));
  for (oAny* object : copper) {
    if (oWire* wire = object->ToWire())
      wire->Ripup();
    else if (oVia* via = object->ToVia())
      via->Ripup();
  }
  plain.drawing()->EndUndoStep();
  const qint64 plainNs = timer.nsecsElapsed();

  std::printf("RIPUP; on the seeded board: %.2f ms, %zu airwires made, hash %016llx\n", commandNs / 1e6, made,
              static_cast<unsigned long long>(hash));
  std::printf("plain loop of wire and via ripups over %zu objects: %.2f ms; ratio %.2f\n", copper.size(),
              plainNs / 1e6, plainNs > 0 ? double(commandNs) / double(plainNs) : 0.0);
  EXPECT_GT(made, 0u);
  oAnyPolyMap::Instance().Clear();
}
