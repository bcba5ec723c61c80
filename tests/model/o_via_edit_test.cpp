/*
 * Checks that edits to a via can be undone and redone, and that setting the value it already has
 * records nothing. The fixture places a via on a signal inside an undo step. Step then wraps one
 * edit in a step of its own and compares the change count of the log before and after, which tells
 * a real change from a skipped one.
 */
#include "autorouter/shapestack.h"
#include "model/o_via.h"

#include "signal_board.h"

#include <functional>

namespace o_via_edit_test {

struct ViaEdits : SignalBoardTest::SignalBoardFixture {
  ViaEdits()
  {
    // The via is added in a separate step, so one Undo in a test reverts the edit and leaves the
    // via in place.
    drawing.BeginUndoStep(QStringLiteral("via"));
    via = new oVia();
    via->Set(1000, 1000, 600000, 300000, psRound, ThroughViaSpan, false);
    signal->Add(via);
    drawing.EndUndoStep();
  }
  // Runs one change as its own undo step; answers whether the drawing changed.
  bool Step(const std::function<void()>& change)
  {
    const uint32_t before = Log().GetChangeCount();
    drawing.BeginUndoStep(QStringLiteral("change"));
    change();
    drawing.EndUndoStep();
    return Log().GetChangeCount() != before;
  }
  oVia* via = nullptr;
};

} // namespace o_via_edit_test

using o_via_edit_test::ViaEdits;

TEST_F(ViaEdits, EachChangeIsUndoableAndSkippedWhenTheValueStays)
{
  struct Case {
    const char* what;
    std::function<void(oVia*)> change;
    std::function<int(const oVia*)> read;
    int before, after;
  };
  const Case cases[] = {
      {"diameter", [](oVia* v) { v->ChangeDiameter(700000); }, [](const oVia* v) { return v->GetNominalDiameter(); },
       600000, 700000},
      {"drill", [](oVia* v) { v->ChangeDrill(400000); }, [](const oVia* v) { return v->GetDrill(); }, 300000, 400000},
      {"shape", [](oVia* v) { v->ChangeShape(psOctagon); }, [](const oVia* v) { return v->GetNominalShape(); },
       psRound, psOctagon},
      {"stop", [](oVia* v) { v->ChangeStop(true); }, [](const oVia* v) { return int(v->GetAlwaysStop()); }, 0, 1},
      {"span", [](oVia* v) { v->ChangeViaLength(MakeViaSpan(0, 1)); }, [](const oVia* v) { return int(v->GetSpan()); },
       ThroughViaSpan, MakeViaSpan(0, 1)},
      {"locked", [](oVia* v) { EXPECT_TRUE(v->SetLocked(true)); }, [](const oVia* v) { return int(v->IsLocked()); },
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.read(via), c.before);
    EXPECT_TRUE(Step([&] { c.change(via); }));
    EXPECT_EQ(c.read(via), c.after);
    // The same value again records nothing.
    EXPECT_FALSE(Step([&] { c.change(via); }));
    Log().Undo(false);
    EXPECT_EQ(c.read(via), c.before);
    Log().Redo(false);
    EXPECT_EQ(c.read(via), c.after);
    // The cases share one via, so the redone edit is taken back and the next case starts from the
    // initial state.
    Log().Undo(false);
  }
}

TEST_F(ViaEdits, PadOnlyShapesAreIgnored)
{
  for (int shape : {psLong, psOffset}) {
    SCOPED_TRACE(shape);
    // psLong and psOffset leave both the shape and the log as they were; psSquare below shows that
    // the same call does change the shape.
    EXPECT_FALSE(Step([&] { via->ChangeShape(shape); }));
    EXPECT_EQ(via->GetNominalShape(), psRound);
  }
  EXPECT_TRUE(Step([&] { via->ChangeShape(psSquare); }));
  EXPECT_EQ(via->GetNominalShape(), psSquare);
}
