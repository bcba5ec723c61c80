// A board shown in a window with one signal, so that edits of the signal's objects are
// undone through the window's log, and what the signal's connectivity graph answers.
#pragma once

#include "checks/connectivitygraph.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include "message_answers.h"

#include <gtest/gtest.h>

#include <vector>

namespace SignalBoardTest {

inline oWire* AddTrack(oAny* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer)
{
  auto* wire = new oWire();
  wire->Set(x1, y1, x2, y2, 100, layer, 0);
  owner->Add(wire);
  return wire;
}

// What the signal's graph holds at the point on the layer.
inline std::vector<oAny*> GraphAt(const oSignal& signal, int32_t x, int32_t y, int layer)
{
  std::vector<oAny*> found;
  signal.GetConnectivityGraph().CollectObjectsAt(x, y, layer, found);
  return found;
}

struct SignalBoardFixture : ::testing::Test {
  cMessageAnswers answers;
  oDrawing drawing;
  cDrawWindow window;
  oSignal* signal = nullptr;

  SignalBoardFixture()
  {
    drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
    window.SetDrawing(&drawing);
    drawing.BeginUndoStep(QStringLiteral("setup"));
    signal = new oSignal();
    signal->name = QStringLiteral("N1");
    drawing.AddObject(signal, drawing.GetBoard(), nullptr);
    drawing.EndUndoStep();
  }
  cUndoHandler& Log() { return window.GetUndoHandler(); }
  oWire* AddTrack(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer)
  {
    return SignalBoardTest::AddTrack(signal, x1, y1, x2, y2, layer);
  }
  std::vector<oAny*> At(int32_t x, int32_t y, int layer) { return GraphAt(*signal, x, y, layer); }
  std::vector<oAny*> Children()
  {
    std::vector<oAny*> result;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next())
      result.push_back(child);
    return result;
  }
};

} // namespace SignalBoardTest
