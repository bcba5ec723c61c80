/*
 * Runs changes of parts, nets and gates through undo steps and checks which parts the observer
 * gathers and when the gates' digital flags follow. The fixture registers the observer with the
 * drawing's manager, and the tests read the gathered set inside the step and again after it. A
 * step's end is what empties the set and updates the gates; undo just fills it. The last checks
 * switch the manager off and call the observer directly, to have one known part in the set.
 */
#include "checks/partobserver.h"

#include "model/o_spicepinmapping.h"

#include "../model/test_schematic.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A part with one gate on each of two sheets, a second part and a net, watched by a
// part observer as a schematic editor window would set it up.
struct tWatchedSchematic : TestSchematic::tSchematicDrawing {
  cMessageAnswers answers;
  cPartObserver observer;
  oPart* part = nullptr;
  oPart* other = nullptr;
  std::vector<oInstance*> gates;
  oNet* net = nullptr;

  // Parts, gates and net are made before the observer is registered, so building the drawing
  // leaves nothing in its set.
  tWatchedSchematic() : tSchematicDrawing(2)
  {
    oDevice* device = AddDevice(QStringLiteral("U"));
    oSymbol* symbol = AddSymbol(device);
    AddGate(device->GetDeviceSet(), QStringLiteral("A"), symbol, 0);
    AddGate(device->GetDeviceSet(), QStringLiteral("B"), symbol, 0);
    part = AddPart(QStringLiteral("U1"), device);
    other = AddPart(QStringLiteral("U2"), device);
    gates = {Place(part, QStringLiteral("A"), 0, 0, cRotation(), 1),
             Place(part, QStringLiteral("B"), 0, 0, cRotation(), 2)};
    net = AddNet(QStringLiteral("N$1"));
    drawing.GetObserverManager()->enabled = true;
    drawing.GetObserverManager()->AddObserver(&observer);
    observer.Enable();
  }
  // The observer is a member and is destroyed before the base with its drawing, so the manager has
  // to let go of the pointer here.
  ~tWatchedSchematic() { drawing.GetObserverManager()->RemoveObserver(&observer); }
  // A digital model for the part, as a change of the part.
  void GiveDigitalModel(oPart* target)
  {
    drawing.ModifyObject(target, [target] {
      auto mapping = std::make_shared<oSpicePinMapping>();
      mapping->SetModel(QStringLiteral("M"), QStringLiteral(".MODEL INV1 D_INVERTER(RISE_DELAY=1N)"));
      mapping->SetPinOrder(QStringLiteral("A"), QStringLiteral("1"), 1);
      target->AssignSpicePinMapping(mapping);
    });
  }
  int DigitalGates() const
  {
    int count = 0;
    for (const oInstance* gate : gates)
      count += gate->IsDigital() ? 1 : 0;
    return count;
  }
};

TEST(PartObserver, CollectsChangedPartsAndUpdatesTheirGatesAtTheEndOfTheStep)
{
  enum Change { Model, ModelTenTimes, ModelThenDelete, WireAndNet, OtherPartOnly };
  struct Case {
    const char* what;
    Change change;
    int collectedDuringStep;
    int digitalAfterStep;
  } cases[] = {
      {"a model change", Model, 1, 2},
      {"ten changes of one part", ModelTenTimes, 1, 2},
      {"changed, then deleted", ModelThenDelete, 0, 0},
      {"wires and nets", WireAndNet, 0, 0},
      {"a part without placed gates", OtherPartOnly, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tWatchedSchematic s;
    EXPECT_EQ(s.observer.GetKind(), okParts);
    // Starts at -1, which no case expects, so a step that never ran its body fails the checks.
    int collected = -1;
    int digitalBeforeEnd = -1;
    s.Step([&] {
      switch (c.change) {
      case Model:
        s.GiveDigitalModel(s.part);
        break;
      case ModelTenTimes:
        for (int i = 0; i < 10; ++i)
          s.GiveDigitalModel(s.part);
        break;
      case ModelThenDelete:
        s.GiveDigitalModel(s.other);
        // The deletion takes the part out of the set again, hence 0 collected although the model
        // change came first.
        s.drawing.RemoveObject(s.other, false);
        break;
      case WireAndNet:
        s.drawing.ModifyObject(s.net, [] {});
        s.drawing.ModifyObject(s.net->GetChildren().First(), [] {});
        s.drawing.ModifyObject(s.gates[0], [] {});
        break;
      case OtherPartOnly:
        s.GiveDigitalModel(s.other);
        break;
      }
      // Read inside the step, because its end empties the set; ten changes of U1 still give 1.
      collected = s.observer.GetChangedParts().size();
      digitalBeforeEnd = s.DigitalGates();
    });
    EXPECT_EQ(collected, c.collectedDuringStep);
    EXPECT_EQ(digitalBeforeEnd, 0) << "not before the step ends";
    EXPECT_EQ(s.DigitalGates(), c.digitalAfterStep);
    EXPECT_TRUE(s.observer.GetChangedParts().isEmpty());
  }
}

TEST(PartObserver, PartsChangedByUndoWaitForTheNextStepAndDroppedStepsForgetTheirParts)
{
  tWatchedSchematic s;
  s.Step([&] { s.GiveDigitalModel(s.part); });
  ASSERT_EQ(s.DigitalGates(), 2);
  // The undo takes the model away and puts U1 in the set, but both gates keep their flags until a
  // step ends.
  s.Log().Undo(false);
  EXPECT_EQ(s.observer.GetChangedParts(), QSet<oPart*>{s.part}) << "undo does not process";
  EXPECT_EQ(s.DigitalGates(), 2);
  // This step touches just the net, so the drop from 2 digital gates to 0 comes from U1, left
  // waiting by the undo.
  s.Step([&] { s.drawing.ModifyObject(s.net, [] {}); });
  EXPECT_TRUE(s.observer.GetChangedParts().isEmpty());
  EXPECT_EQ(s.DigitalGates(), 0) << "the next step brings the undone model's flags back";

  // With the manager off the change itself goes unnoticed; the direct call below is what collects
  // U2.
  s.drawing.GetObserverManager()->enabled = false;
  s.GiveDigitalModel(s.other);
  s.drawing.GetObserverManager()->enabled = true;
  s.observer.OnObjectChanged(s.other, nullptr);
  s.drawing.GetObserverManager()->ForgetObjects({s.other});
  EXPECT_TRUE(s.observer.GetChangedParts().isEmpty());
}

} // namespace
