// What the inspector's design observer costs for the changes of a big step, with
// every element of the seeded board selected and inspected.
#include "UI/Inspector/anypropertiesinspector.h"

#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include "inspector_fixture.h"
#include "message_answers.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace anypropertiesinspector_benchmark_test {

using namespace InspectorFixture;

// GoogleTest skips tests whose name starts with DISABLED_ unless told to run them, so the timing
// costs nothing in a normal run.
TEST(AnyPropertiesInspectorBenchmark, DISABLED_ChangedWiresJudgedAgainstCollected)
{
  cMessageAnswers answers;
  tInspectedDrawing board(QStringLiteral("seeded.brd"), MakeSeededBoardText(1, 2000, 8));
  ASSERT_TRUE(board.drawing && board.drawing->GetBoard());
  QList<oAny*> elements;
  for (oAny* element : InspectedEntries(board.drawing->GetBoard()->GetElements())) {
    // The elements are both selected in the drawing and handed to the page, since the observer has
    // to judge each change against them.
    board.drawing->SetObjectSelected(element, true);
    elements << element;
  }
  std::vector<oWire*> wires;
  for (oAny* signal : InspectedEntries(board.drawing->GetBoard()->GetSignals()))
    for (oAny* child : InspectedEntries(signal->ToSignal()->GetChildren()))
      if (oWire* wire = child->ToWire())
        wires.push_back(wire);
  // These floors guard against a board that came out too small for the times to mean anything.
  ASSERT_GE(elements.size(), 2000);
  ASSERT_GT(wires.size(), 1000u);

  tTestInspector page(elements, board.drawing.get());
  cInspectorDesignChangeObserver* observer = page.GetObserver();
  ASSERT_NE(observer, nullptr);
  // The reference: an observer that only collects what changed, as every observer does.
  cObserver collector(okDrawingChange);
  // Both measurements are fed the same wires and end by emptying their observer, so no run
  // inherits the changes of the one before.
  const double collected = BestOf(5, [&] {
    for (oWire* wire : wires)
      collector.OnObjectChanged(wire, nullptr);
    collector.ClearChanges();
  });
  const double judged = BestOf(5, [&] {
    for (oWire* wire : wires)
      observer->OnObjectChanged(wire, nullptr);
    observer->ProcessChanges();
  });
  // The times only compare if the page was not rebuilt meanwhile; a refresh would be measured
  // along with the judging.
  EXPECT_EQ(page.refreshes, 0) << "no wire concerns the selected elements";
  std::printf("inspector observer: %zu changed wires with %d elements selected: %.3f ms against %.3f ms for "
              "collecting them, ratio %.2f\n",
              wires.size(), int(elements.size()), judged, collected, judged / collected);
}

} // namespace anypropertiesinspector_benchmark_test
