/*
 * Tests the drawing's editing operations together with undo, layer locators, selection, layers,
 * set-up and paired drawings. Most tests bracket edits with BeginUndoStep and EndUndoStep, then
 * walk the window's log back and forth and compare the child lists, the locator results and the
 * reports a recording observer collected. A drawing has to be initialised and shown in a window
 * before its steps reach a log. Objects handed to a drawing are freed by it or by the log, so
 * tests count destructions through a shared counter. Misuse shows up as text gathered by
 * cMessageAnswers, which many tests expect to stay empty.
 */
#include "Document/DocumentSelection.h"
#include "Document/Observer.h"
#include "checks/designrules.h"
#include "checks/o_projec.h"
#include "commands/undo.h"
#include "geometry/locator.h"
#include "editor/drawwindow.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_hole.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_via.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "model/o_signal.h"
#include "model/objecttypes.h"
#include "optionvariables.h"

#include "message_answers.h"
#include "scoped_setting.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using TestObjects::tBox;
using TestObjects::tItem;

namespace {

// A track whose box is the box of its two ends; counts its destructions.
class tTrack : public oWire
{
public:
  // Without a counter the destruction goes unnoticed, which suits tracks that live on a test's
  // stack.
  tTrack(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int aLayer, int* deaths = nullptr) : deaths(deaths)
  {
    Set(ax1, ay1, ax2, ay2, 0, aLayer, 0);
  }
  tTrack(const tTrack& other) = default;
  ~tTrack() override
  {
    if (deaths)
      ++*deaths;
  }
  // The copy constructor takes the counter pointer along, so it is cleared here. Otherwise freeing
  // a copy would raise the count, and a test could not tell it from the loss of the track itself.
  oAny* Duplicate() const override
  {
    tTrack* copy = new tTrack(*this);
    copy->deaths = nullptr;
    return copy;
  }
  // The ends may come in either order, and line width adds nothing. A track from (100, 100) to
  // (200, 200) has exactly that box, which the one-unit cases of the locator tests rely on.
  cBox GetBoundingBox() const override
  {
    return cBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  }
  // Points at a counter owned by the test, or is null when nobody counts this track.
  int* deaths;
};

// Collects every report and counts the step ends.
class tRecorder : public cObserver
{
public:
  tRecorder() : cObserver(okDrawingChange) {}
  // It only counts and leaves the collected changes in place, so they pile up over several steps
  // until a test calls ClearChanges.
  void ProcessChanges() override { ++done; }
  // Runs for a redo as well as for an undo, so one undo followed by one redo leaves the counter at
  // 2.
  void ProcessUndoneChanges() override { ++undone; }
  void OnObjectSelected(oAny* object) override { selected.push_back(object); }
  void OnObjectsDeselected(const std::vector<oAny*>& objects) override { deselectedLists.push_back(objects); }
  int done = 0;
  int undone = 0;
  std::vector<oAny*> selected;
  // One entry for each report: the outer size counts the reports, the inner sizes the objects in
  // them.
  std::vector<std::vector<oAny*>> deselectedLists;
};

// A board shown in a window, with an observer listening. The drawing outlives the
// window, whose log owns what the steps took out.
struct BoardFixture : ::testing::Test {
  // Declared first, so it is constructed before the drawing and the window and destroyed after
  // them.
  cMessageAnswers answers;
  oDrawing drawing;
  cDrawWindow window;
  tRecorder recorder;
  int deaths = 0;

  BoardFixture()
  {
    // The recorder joins last, so nothing done while the board is set up can reach its counters
    // and each test starts from zero.
    drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
    window.SetDrawing(&drawing);
    drawing.AddObserver(&recorder);
    drawing.GetObserverManager()->enabled = true;
  }
  cUndoHandler& Log() { return window.GetUndoHandler(); }
  oBoard* Board() { return drawing.GetBoard(); }
  // With null as the third argument the track goes behind its siblings, so Children returns tracks
  // in the order they were added. The drawing takes over the pointer; the test may use it as long
  // as neither the drawing nor the log has freed it.
  tTrack* AddTrack(oAny* parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer = 1)
  {
    tTrack* track = new tTrack(x1, y1, x2, y2, layer, &deaths);
    drawing.AddObject(track, parent, nullptr);
    return track;
  }
  // Joins all child lists of the owner into one vector, list by list and in stored order, so a
  // comparison checks position as well as presence.
  std::vector<oAny*> Children(oAny* owner)
  {
    std::vector<oAny*> result;
    for (cObjectList* list : owner->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        result.push_back(child);
    return result;
  }
  // Searches a single layer; BSEND closes the list of layer numbers.
  std::vector<oAny*> At(int32_t x, int32_t y, int layer = 1)
  {
    std::vector<oAny*> found;
    drawing.FindObjectsAtPoint(x, y, cLayerSet{layer, cLayerSet::BSEND}, found);
    return found;
  }
};

// Puts an insertion, a change and a removal into one step, so that undo and redo must handle all
// three as a unit and keep the child order, the geometry and the locators in agreement.
TEST_F(BoardFixture, InsertChangeAndRemoveInOneStepUndoAndRedoAsOne)
{
  drawing.BeginUndoStep(QStringLiteral("setup"));
  tTrack* first = AddTrack(Board(), 0, 0, 100, 0);
  tTrack* second = AddTrack(Board(), 0, 50, 100, 50);
  drawing.EndUndoStep();
  ASSERT_EQ(recorder.done, 1);

  drawing.BeginUndoStep(QStringLiteral("edit"));
  tTrack* third = AddTrack(Board(), 0, 90, 100, 90);
  // The change is passed in as a function, so ModifyObject has control both before and after it
  // runs. The log can then restore y 50, and the locator entry can follow the track to y 60.
  drawing.ModifyObject(second, [second] { second->y1 = second->y2 = 60; });
  drawing.RemoveObject(first, false);
  EXPECT_EQ(recorder.done, 1) << "nothing is processed before the step ends";
  drawing.EndUndoStep();
  EXPECT_EQ(recorder.done, 2) << "observers are told once per step";
  EXPECT_EQ(Children(Board()), (std::vector<oAny*>{second, third}));
  ASSERT_EQ(Log().GetStepCount(), 2);
  // One event each for the insertion, the change and the removal.
  EXPECT_EQ(Log().GetStep(1)->events.size(), 3u);

  EXPECT_TRUE(Log().Undo(false).startsWith(QStringLiteral("edit (")));
  EXPECT_EQ(recorder.undone, 1);
  // The pointers are the same as before the removal: undo puts the original object back and does
  // not build a new one.
  EXPECT_EQ(Children(Board()), (std::vector<oAny*>{first, second})) << "the removed track is back before its successor";
  EXPECT_EQ(second->y1, 50);
  EXPECT_EQ(third->Parent(), Board()) << "a taken object still names its owner";
  EXPECT_EQ(At(50, 90), std::vector<oAny*>{});
  // The restored track must be in the locator again and not just in the child list.
  EXPECT_EQ(At(50, 0), std::vector<oAny*>{first});

  Log().Redo(false);
  EXPECT_EQ(recorder.undone, 2);
  EXPECT_EQ(Children(Board()), (std::vector<oAny*>{second, third}));
  EXPECT_EQ(second->y1, 60);
  EXPECT_EQ(At(50, 60), std::vector<oAny*>{second}) << "the changed track is found at its new place";
  EXPECT_EQ(At(50, 50), std::vector<oAny*>{});
  // Objects that are out of the drawing belong to the log, so going back and forth deletes none of
  // them.
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// Steps nest: an inner end closes nothing, and both tracks land in the one step of the outermost
// pair, so a single undo removes them together.
TEST_F(BoardFixture, NestedStepsTellTheObserversOnceAtTheOutermostEnd)
{
  drawing.BeginUndoStep(QStringLiteral("outer"));
  drawing.BeginUndoStep(QStringLiteral("inner"));
  AddTrack(Board(), 0, 0, 10, 0);
  drawing.EndUndoStep();
  EXPECT_EQ(recorder.done, 0);
  AddTrack(Board(), 0, 5, 10, 5);
  drawing.EndUndoStep();
  EXPECT_EQ(recorder.done, 1);
  ASSERT_EQ(Log().GetStepCount(), 1);
  Log().Undo(false);
  EXPECT_TRUE(Children(Board()).empty());

  // A trial step tells the observers that a step was undone.
  drawing.BeginUndoStep(QStringLiteral("trial"));
  AddTrack(Board(), 0, 0, 10, 0);
  // The argument 1 ends the step as a trial. The count of undone steps was 1 from the undo above
  // and becomes 2, while the count of finished steps stays at 1.
  drawing.EndUndoStep(1);
  EXPECT_EQ(recorder.undone, 2);
  EXPECT_EQ(recorder.done, 1);
}

// The log compares its position with the saved one, so undo counts as a modification and the redo
// that returns to the saved position takes it back.
TEST_F(BoardFixture, UndoAfterSaveMarksTheDrawingChanged)
{
  drawing.BeginUndoStep(QStringLiteral("add"));
  AddTrack(Board(), 0, 0, 10, 0);
  drawing.EndUndoStep();
  Log().SetSavedPosition();
  EXPECT_FALSE(Log().IsModified());
  Log().Undo(false);
  EXPECT_TRUE(Log().IsModified());
  Log().Redo(false);
  EXPECT_FALSE(Log().IsModified());
}

// An owner that loses its last child goes with it, unless the keep flag is set or the owner is the
// board.
TEST_F(BoardFixture, RemovingTheLastChildRemovesItsOwnerInTheSameStep)
{
  drawing.BeginUndoStep(QStringLiteral("setup"));
  tBox* holder = new tBox(QStringLiteral("signal"));
  drawing.AddObject(holder, Board(), nullptr);
  tTrack* track = AddTrack(holder, 0, 0, 10, 0);
  drawing.EndUndoStep();

  drawing.BeginUndoStep(QStringLiteral("delete"));
  drawing.RemoveObject(track, false);
  drawing.EndUndoStep();
  EXPECT_TRUE(Children(Board()).empty());
  ASSERT_EQ(Log().GetStepCount(), 2);
  // The track and its emptied holder, both in the step that removed the track, so one undo brings
  // back the two of them.
  EXPECT_EQ(Log().GetStep(1)->events.size(), 2u);

  Log().Undo(false);
  EXPECT_EQ(Children(Board()), std::vector<oAny*>{holder});
  EXPECT_EQ(Children(holder), std::vector<oAny*>{track});

  // With the keep flag, and from a board, nothing above goes.
  drawing.BeginUndoStep(QStringLiteral("keep"));
  // The holder is empty after this but stays on the board, ready for the next step to remove it.
  drawing.RemoveObject(track, true);
  drawing.EndUndoStep();
  EXPECT_EQ(Children(Board()), std::vector<oAny*>{holder});
  drawing.BeginUndoStep(QStringLiteral("board"));
  drawing.RemoveObject(holder, false);
  drawing.EndUndoStep();
  EXPECT_EQ(drawing.GetBoard(), Board());
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST_F(BoardFixture, DroppedStepsFreeTheirObjectsAfterTheObserversForgetThem)
{
  drawing.BeginUndoStep(QStringLiteral("setup"));
  tTrack* kept = AddTrack(Board(), 0, 0, 10, 0);
  tTrack* removed = AddTrack(Board(), 0, 20, 10, 20);
  drawing.EndUndoStep();
  // The recorder does not clear itself, so the objects reported by the set-up step would spoil the
  // counts checked below.
  recorder.ClearChanges();

  drawing.BeginUndoStep(QStringLiteral("change"));
  drawing.ModifyObject(kept, [kept] { kept->x2 = 30; });
  drawing.RemoveObject(removed, false);
  drawing.EndUndoStep();
  ASSERT_EQ(recorder.GetChangedObjects().size(), 1);
  ASSERT_TRUE(recorder.GetRemovedObjects().contains(removed));

  // Redo truncation: the undone change's old copy goes with the step.
  Log().Undo(false);
  // The undo reports the restored track as changed, and that entry is what the next step has to
  // clear away.
  EXPECT_TRUE(recorder.GetChangedObjects().contains(kept));
  drawing.BeginUndoStep(QStringLiteral("other"));
  // A new step after an undo makes the undone one unreachable, so the log drops it along with what
  // it kept. The removed track was put back by the undo, so it can be removed again here and is
  // still alive.
  drawing.RemoveObject(removed, false);
  drawing.EndUndoStep();
  EXPECT_FALSE(recorder.GetChangedObjects().contains(kept)) << "the observer forgot the old copy";
  EXPECT_EQ(deaths, 0);

  // Clear: the removed track goes, and no observer keeps it.
  ASSERT_TRUE(recorder.GetRemovedObjects().contains(removed));
  // Clearing the log deletes what its steps had taken out. Just the removed track dies, since the
  // other one is still on the board.
  Log().Clear(false);
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(recorder.GetRemovedObjects().contains(removed));
}

TEST_F(BoardFixture, MovingKeepsTheSelectionAndTakingWithDeselectClearsIt)
{
  drawing.BeginUndoStep(QStringLiteral("setup"));
  tBox* from = new tBox(QStringLiteral("a"));
  tBox* to = new tBox(QStringLiteral("b"));
  drawing.AddObject(from, Board(), nullptr);
  drawing.AddObject(to, Board(), nullptr);
  tTrack* track = AddTrack(from, 0, 0, 10, 0);
  // The sibling that follows the moved track: undo has to put the track back in front of it and
  // not at the end of the list.
  AddTrack(from, 0, 5, 10, 5);
  drawing.EndUndoStep();
  drawing.SelectTree(track);

  drawing.BeginUndoStep(QStringLiteral("move"));
  drawing.MoveObject(track, to, false);
  drawing.EndUndoStep();
  EXPECT_EQ(track->Parent(), to);
  EXPECT_TRUE(drawing.IsObjectSelected(track));
  Log().Undo(false);
  EXPECT_EQ(track->Parent(), from);
  EXPECT_EQ(Children(from).front(), track) << "moved back before its old successor";
  Log().Redo(false);
  EXPECT_EQ(track->Parent(), to);

  drawing.BeginUndoStep(QStringLiteral("take"));
  // Selects the box with the moved track inside, so that taking the box must clear the selection
  // of the whole tree and not only of its top.
  drawing.SelectTree(to);
  // The box was added to the board last, so nothing follows it and the result is null. A null
  // result therefore does not mean failure by itself.
  oAny* next = drawing.TakeObject(to, true);
  EXPECT_EQ(next, nullptr);
  EXPECT_FALSE(drawing.IsObjectSelected(track));
  EXPECT_FALSE(drawing.IsObjectSelected(to));
  EXPECT_EQ(to->GetFlags() & 4095, 0u);
  // Puts the box back within the same step, so it does not end the test without an owner.
  drawing.InsertObject(to, Board(), nullptr);
  drawing.EndUndoStep();
}

TEST_F(BoardFixture, MisuseOfTheOperationsIsReported)
{
  // Lives on the stack, so none of the refused calls may take it over or delete it.
  tTrack loose(0, 0, 1, 1, 1);
  EXPECT_EQ(drawing.TakeObject(&loose, true), nullptr);
  drawing.AddObject(&loose, nullptr, nullptr);
  drawing.RemoveObject(&loose, false);
  drawing.EndUndoStep();
  // One message for each call: taking, adding and removing a track without an owner, and ending a
  // step that was never begun. The text names the source file that noticed the misuse, the drawing
  // operations for the first and the undo log for the last.
  ASSERT_EQ(answers.Messages().size(), 4);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("model/docmds.cpp")));
  EXPECT_TRUE(answers.Messages()[3].text.contains(QStringLiteral("commands/undo.cpp")));
  EXPECT_EQ(loose.Parent(), nullptr);
}

// ---- Locators ----

TEST_F(BoardFixture, FindObjectsAtPointTakesFiveUnitsAroundThePoint)
{
  tTrack* track = AddTrack(Board(), 100, 100, 200, 200);
  // The search goes by the box, widened by five units on each side with the edges included, so 100
  // to 200 becomes 95 to 205. The track is a diagonal, and (95, 150) is found although it is far
  // from the line itself.
  const struct {
    int32_t x, y;
    bool found;
  } cases[] = {
      {150, 150, true}, {95, 150, true}, {94, 150, false}, {205, 205, true}, {206, 150, false}, {150, 94, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(At(c.x, c.y) == std::vector<oAny*>{track}, c.found) << c.x << "," << c.y;
  EXPECT_TRUE(At(150, 150, 16).empty()) << "other layers are not searched";
}

// Covers three reasons for staying out: the layer number, the kind of object, and a drawing that
// is not a board.
TEST_F(BoardFixture, ObjectsOutsideTheLocatorsAreNotEntered)
{
  tTrack* onMissingLayer = AddTrack(Board(), 0, 0, 10, 0, 60);
  EXPECT_FALSE(onMissingLayer->IsIndexed());
  // Its layer 1 would do; it is left out because of its kind.
  tItem* plain = new tItem(QStringLiteral("x"), 1);
  drawing.AddObject(plain, Board(), nullptr);
  EXPECT_FALSE(plain->IsIndexed());

  oDrawing schematic;
  schematic.InitNewDrawing(QStringLiteral("s"), emSchematic);
  ASSERT_EQ(schematic.GetSchematic()->GetSheets().Count(), 1);
  oAny* sheet = schematic.GetSchematic()->GetSheets().First();
  tTrack* line = new tTrack(0, 0, 10, 0, 94);
  schematic.AddObject(line, sheet, nullptr);
  EXPECT_FALSE(line->IsIndexed()) << "only boards have locator entries";
}

TEST_F(BoardFixture, RebuildingTheLocatorsEntersEachObjectOnce)
{
  tTrack* a = AddTrack(Board(), 0, 0, 10, 0);
  // Lies on the same spot as the first track but on another layer, so the result shows the layer
  // order.
  tTrack* b = AddTrack(Board(), 0, 0, 10, 0, 16);
  // Rebuilding twice shows that the old entries are dropped first; otherwise the same track would
  // be entered again each time.
  drawing.RebuildLocators();
  drawing.RebuildLocators();
  std::vector<oAny*> found;
  // The corners are given upper right first, and the search must accept that. The tracks have
  // boxes without height and are found all the same.
  drawing.FindObjectsInArea(10, 10, -10, -10, cLayerSet{1, 16, cLayerSet::BSEND}, found);
  EXPECT_EQ(found, (std::vector<oAny*>{a, b})) << "ascending layer order";
  EXPECT_EQ(drawing.FindLayer(1)->GetObjectCount(), 1);
}

// Which kinds the locators take, the same whether an object is added or the locators are
// rebuilt: a kind lost from the check leaves it unfindable on the board.
TEST_F(BoardFixture, TheLocatorsTakeTheLocatableKindsOnly)
{
  oCircle* circle = new oCircle;
  circle->SetLayer(21);
  oRectangle* rectangle = new oRectangle;
  rectangle->SetLayer(21);
  oPolygon* polygon = new oPolygon;
  polygon->layer = 21;
  struct tCase {
    const char* what;
    oAny* object;
    oAny* parent;
    bool entered;
  };
  // The polygon stands before its outline wire, so the wire is added to an owner that is already
  // on the board. The wire is of a kind that is otherwise entered; under a polygon it is not.
  const std::vector<tCase> cases = {
      {"via", new oVia, Board(), true},
      {"hole", new oHole, Board(), true},
      {"circle", circle, Board(), true},
      {"rectangle", rectangle, Board(), true},
      {"polygon", polygon, Board(), true},
      {"plain wire", new tTrack(0, 0, 10, 0, 1), Board(), true},
      {"outline wire of a polygon", new tTrack(0, 0, 10, 0, 1), polygon, false},
      {"item of no locatable kind", new tItem(QStringLiteral("x"), 1), Board(), false},
  };
  for (const tCase& entry : cases)
    drawing.AddObject(entry.object, entry.parent, nullptr);
  // The first pass checks what AddObject entered. The rebuild at its end produces the state that
  // the second pass checks against the same table.
  for (const char* when : {"added", "rebuilt"}) {
    for (const tCase& entry : cases)
      EXPECT_EQ(entry.object->IsIndexed(), entry.entered) << entry.what << ", " << when;
    drawing.RebuildLocators();
  }
}

// Exercises the locator on its own, without a drawing. The tracks are on the stack: the locator
// only refers to them and must not delete them.
TEST(Locator, QueriesAndRemoval)
{
  cMessageAnswers answers;
  cLocator locator;
  tTrack boxed(100, 100, 200, 200, 1);
  tTrack other(300, 300, 400, 400, 1);
  locator.Insert(&boxed);
  locator.Insert(&other);
  // Touching counts as meeting: a query that starts at (200, 200) shares just the corner and finds
  // the track. One that ends at 99 misses by a unit, and 201 to 299 falls between the two tracks.
  const struct {
    cBox query;
    size_t count;
  } boxes[] = {
      {cBox(200, 200, 250, 250), 1}, {cBox(0, 0, 99, 99), 0}, {cBox(0, 0, 500, 500), 2}, {cBox(201, 0, 299, 500), 0},
  };
  for (const auto& c : boxes) {
    std::vector<oAny*> found;
    locator.QueryBox(c.query, found);
    EXPECT_EQ(found.size(), c.count) << c.query.left << "," << c.query.bottom;
  }
  // The falling segments keep x + y constant. The box covers sums from 200 to 400, so 250, 300 and
  // 301 all cross it, even though the end points lie outside. The level and upright ones test the
  // edges, where 100 touches and 99 or 201 misses.
  const struct {
    tPoint from, to;
    bool hit;
  } segments[] = {
      {{0, 300}, {300, 0}, true},     // through the corner (200, 100)... and (100, 200)
      {{50, 250}, {250, 50}, true},   // across the box
      {{0, 301}, {301, 0}, true},     // just inside the corner
      {{0, 99}, {500, 99}, false},    // parallel, one unit below
      {{0, 100}, {500, 100}, true},   // along the bottom edge
      {{250, 0}, {0, 250}, true},     // crosses the corner region diagonally
      {{201, 0}, {201, 250}, false},  // parallel, one unit right
      {{0, 0}, {99, 0}, false},
  };
  for (const auto& c : segments) {
    std::vector<oAny*> found;
    locator.QuerySegment(c.from, c.to, found);
    // Only the first track is looked for, so a hit on the other one could not pass for the
    // expected result.
    const bool hit = std::find(found.begin(), found.end(), &boxed) != found.end();
    EXPECT_EQ(hit, c.hit) << c.from.x << "," << c.from.y << " - " << c.to.x << "," << c.to.y;
  }

  // The cached box takes the object out after its geometry changed.
  boxed.x2 = 900;
  EXPECT_TRUE(locator.Remove(&boxed));
  EXPECT_TRUE(answers.Messages().isEmpty());
  // A second removal returns false and also raises a message, so callers must not use Remove to
  // find out whether an object is entered.
  EXPECT_FALSE(locator.Remove(&boxed));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("geometry/locator.cpp")));

  locator.Clear();
  std::vector<oAny*> found;
  locator.QueryBox(cBox(0, 0, 1000, 1000), found);
  EXPECT_TRUE(found.empty());
  // Clear forgets the entries without touching the objects, so the track can be entered again, and
  // the count starts from zero.
  locator.Insert(&other);
  EXPECT_EQ(locator.Count(), 1);
}

// An object with an empty box counts as entered and can be removed, yet no query returns it.
TEST(Locator, ObjectsWithoutExtentAreKeptOutOfTheTreeButRemovable)
{
  cMessageAnswers answers;
  cLocator locator;
  TestObjects::tItem empty(QStringLiteral("new"), 1);
  // Guards the premise: if a new item had an extent, the checks below would prove nothing.
  ASSERT_TRUE(empty.GetBoundingBox().IsEmpty());
  tTrack boxed(100, 100, 200, 200, 1);
  locator.Insert(&empty);
  locator.Insert(&boxed);
  EXPECT_EQ(locator.Count(), 2);
  std::vector<oAny*> found;
  locator.QueryBox(DrawingArea, found);
  EXPECT_EQ(found, std::vector<oAny*>{&boxed}) << "nothing meets an empty box";
  found.clear();
  locator.QuerySegment({-1000, -1000}, {1000, 1000}, found);
  EXPECT_EQ(found, std::vector<oAny*>{&boxed});

  // Gaining extent later: removal still goes by the cached, empty box.
  empty.box = cBox(0, 0, 10, 10);
  EXPECT_TRUE(locator.Remove(&empty));
  EXPECT_FALSE(locator.Remove(&empty));
  EXPECT_EQ(answers.Messages().size(), 1) << "the second removal is an internal error";
  EXPECT_EQ(locator.Count(), 1);
  // The item has an extent by now, so it is entered as an ordinary object, and Clear must bring
  // the count from 2 down to 0.
  locator.Insert(&empty);
  locator.Clear();
  EXPECT_EQ(locator.Count(), 0);
}

// ---- Selection ----

TEST_F(BoardFixture, SelectingATreeReportsEachObjectOnce)
{
  tBox* holder = new tBox(QStringLiteral("h"));
  drawing.AddObject(holder, Board(), nullptr);
  tTrack* a = AddTrack(holder, 0, 0, 10, 0);
  tTrack* b = AddTrack(holder, 0, 5, 10, 5);
  EXPECT_FALSE(drawing.IsObjectChildSelected(holder));
  drawing.SelectTree(holder);
  EXPECT_EQ(recorder.selected, (std::vector<oAny*>{a, b, holder})) << "children first";
  EXPECT_TRUE(drawing.IsObjectSelected(a));
  EXPECT_TRUE(holder->HasFlags(ofSelected));
  // Selecting also marks the owners above, so a walk down from the board can tell where something
  // is selected.
  EXPECT_TRUE(Board()->HasFlags(ofContainsSelected));
  drawing.SelectTree(holder);
  EXPECT_EQ(recorder.selected.size(), 3u) << "a second select reports nothing";

  // The three objects go out in one report and not in three.
  drawing.ClearSelection();
  ASSERT_EQ(recorder.deselectedLists.size(), 1u);
  EXPECT_EQ(recorder.deselectedLists[0].size(), 3u);
  EXPECT_EQ(a->GetFlags() & ofAllSelection, 0u);
  drawing.ClearSelection();
  EXPECT_EQ(recorder.deselectedLists.size(), 1u) << "an empty selection sends no report";

  // Selected under a selected owner: flagged but not in the set.
  drawing.SetObjectSelected(holder, true);
  // Cleared by hand, so that finding the flag set again below proves the next call passes it up to
  // the board, even though the track itself does not join the set.
  Board()->ClearFlags(ofContainsSelected);
  drawing.SetObjectSelected(a, true);
  EXPECT_FALSE(drawing.IsObjectSelected(a));
  EXPECT_TRUE(holder->HasFlags(ofContainsSelected));
  EXPECT_TRUE(Board()->HasFlags(ofContainsSelected));
  EXPECT_TRUE(drawing.IsObjectChildSelected(holder));
  // Empty lists must send no report, so the count stays at the one from the first clearing.
  drawing.SelectObjects({});
  drawing.DeselectObjects({});
  EXPECT_EQ(recorder.deselectedLists.size(), 1u);
}

// The flag is set before the object goes in, so adding the object has to bring the selection into
// line with it.
TEST_F(BoardFixture, InsertedObjectWithSelectionBitsJoinsTheSelectionWhenVisible)
{
  tTrack* shown = new tTrack(0, 0, 10, 0, 1);
  shown->SetFlags(ofSelected);
  drawing.AddObject(shown, Board(), nullptr);
  EXPECT_TRUE(drawing.IsObjectSelected(shown));
  // Switches off layer 16 before the second track is added, so the two tracks differ only in
  // whether their layer is shown.
  drawing.GetSettings().GetLayerInfo().flags[16] = 0;
  tTrack* hidden = new tTrack(0, 0, 10, 0, 16);
  hidden->SetFlags(ofSelected);
  drawing.AddObject(hidden, Board(), nullptr);
  EXPECT_FALSE(drawing.IsObjectSelected(hidden));
}

// Deleting a member only queues its removal from the group; the group lets go when a normal step
// ends. The link is cut on the group's side alone, and the object keeps its side so that undo can
// join the two again.
TEST_F(BoardFixture, PersistentGroupsLetGoOfDeletedMembersAtTheStepEnd)
{
  oBaseGroup* group = new oBaseGroup;
  drawing.AddObject(group, Board(), nullptr);
  tTrack* track = AddTrack(Board(), 0, 0, 10, 0);
  ASSERT_TRUE(group->InsertMember(track));

  drawing.BeginUndoStep(QStringLiteral("delete"));
  drawing.RemoveObject(track, false);
  EXPECT_TRUE(group->GetPendingRemovals().contains(track));
  drawing.EndUndoStep(1);
  EXPECT_TRUE(group->Contains(track)) << "a trial step flushes nothing";
  // An empty step is enough, since the flush belongs to the end of the step and not to its
  // contents.
  drawing.BeginUndoStep(QStringLiteral("again"));
  drawing.EndUndoStep();
  EXPECT_FALSE(group->Contains(track));
  EXPECT_TRUE(group->GetPendingRemovals().isEmpty());
  EXPECT_TRUE(track->IsInGroup(group)) << "the deleted object keeps its reference for undo";
}

// ---- Layers ----

TEST_F(BoardFixture, LayersAreFoundByNumberAndName)
{
  ASSERT_NE(drawing.FindLayer(1), nullptr);
  // Letter case does not matter, as both spellings of top reach layer 1. A shortened name is
  // accepted only with the prefix flag: the same two letters give layer 2 with it and nothing
  // without it. The number 0 stands for no layer found.
  const struct {
    const char* name;
    bool prefix;
    int number;
  } cases[] = {
      {"top", false, 1}, {"TOP", true, 1}, {"Ro", true, 2}, {"Ro", false, 0}, {"nothing", true, 0}, {"bot", true, 16},
  };
  for (const auto& c : cases) {
    const oLayer* layer = drawing.FindLayerByName(QString::fromLatin1(c.name), c.prefix);
    EXPECT_EQ(layer ? layer->GetLayer() : 0, c.number) << c.name;
  }
}

TEST_F(BoardFixture, MergingSchematicLayersLeavesThemHidden)
{
  oDrawing schematic;
  schematic.InitNewDrawing(QStringLiteral("s"), emSchematic);
  EXPECT_EQ(drawing.FindLayer(91), nullptr);
  // The result tells whether a layer was added, so the same call returns false the second time.
  EXPECT_TRUE(drawing.MergeLayers(schematic.GetSchematic()));
  const oLayer* nets = drawing.FindLayer(91);
  ASSERT_NE(nets, nullptr);
  EXPECT_FALSE(nets->IsActive());
  EXPECT_FALSE(nets->IsLayerVisible());
  EXPECT_FALSE(drawing.MergeLayers(schematic.GetSchematic())) << "nothing left to add";
  // An object that has no layers to offer is accepted and adds nothing.
  tItem loose;
  EXPECT_FALSE(drawing.MergeLayers(&loose));
}

TEST(DrawingLayers, RefreshingTheTableHidesInnerLayersWithoutLayerObjects)
{
  oDrawing drawing;
  drawing.AddDefaultLayer(1, "Top", true, 1, 4);
  drawing.AddDefaultLayer(16, "Bottom", true, 1, 1);
  uint8_t* flags = drawing.GetSettings().GetLayerInfo().flags;
  // Layer 5 has no layer object here. The refresh must clear all its bits but the lowest, turning
  // 0x0F into 0x01, while layer 1, which has an object, keeps the 0x02 bit.
  flags[5] = 0x0F;
  drawing.RefreshLayerTable();
  EXPECT_EQ(flags[5], 0x01);
  EXPECT_EQ(flags[1] & 0x02, 0x02);
}

// ---- Set-up ----

TEST(DrawingSetUp, ANewBoardTakesTheLayerSetupOfItsRules)
{
  cMessageAnswers answers;
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  cDesignRules rules;
  rules.SetLayerSetup(QStringLiteral("(1*2*15*16)"));
  drawing.SetDesignRules(rules, true);
  // Layers left out of the set-up still exist but are inactive: 3 and 14 must be found and be
  // switched off.
  const struct {
    int layer;
    bool active;
  } cases[] = {{1, true}, {2, true}, {3, false}, {14, false}, {15, true}, {16, true}};
  for (const auto& c : cases) {
    const oLayer* layer = drawing.FindLayer(c.layer);
    ASSERT_NE(layer, nullptr) << c.layer;
    EXPECT_EQ(layer->IsActive(), c.active) << c.layer;
  }
  EXPECT_EQ(drawing.GetDesignRules()->GetLayerSetup(), QStringLiteral("(1*2*15*16)"));
  EXPECT_EQ(drawing.GetSettings().GetMode(), int(emBoard));
  EXPECT_EQ(drawing.GetSettings().GetSelectionFilter()->GetTypes(), drawing.GetSettings().GetDefaultSelectionTypes());
  EXPECT_EQ(drawing.GetCurrentObject(), drawing.GetBoard());
  const oLayer* nets = drawing.FindLayer(91);
  EXPECT_EQ(nets, nullptr);

  // A set-up that does not parse changes no layer.
  drawing.ApplyLayerSetup(QStringLiteral("(1*17)"));
  EXPECT_TRUE(drawing.FindLayer(2)->IsActive());
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(DrawingSetUp, LayerStackTexts)
{
  // The last two numbers are a layer the stack has and one it lacks; they are read only for valid
  // texts and are 0 otherwise. Refused are a layer above 16, a missing bracket, a doubled sign, an
  // empty text, a letter and blanks.
  const struct {
    const char* text;
    bool valid;
    int contains;
    int lacks;
  } cases[] = {
      {"(1*16)", true, 16, 2},       {"[2:1+2*15+16:15]", true, 15, 3}, {"(1*2)+(15*16)", true, 15, 4},
      {"(1*17)", false, 0, 0},       {"(1*16", false, 0, 0},            {"1**16", false, 0, 0},
      {"", false, 0, 0},             {"(1*x)", false, 0, 0},            {"1 * 16", false, 0, 0},
  };
  for (const auto& c : cases) {
    cLayerStack stack{QString::fromLatin1(c.text)};
    EXPECT_EQ(stack.ParseSetup(), c.valid) << c.text;
    if (c.valid) {
      EXPECT_TRUE(stack.IsPresent(c.contains)) << c.text;
      EXPECT_FALSE(stack.IsPresent(c.lacks)) << c.text;
    }
  }
}

// The rules are ignored entirely: no layer 2 appears, and the drawing keeps its own set-up text.
TEST(DrawingSetUp, DesignRulesOnASchematicChangeNothing)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("s"), emSchematic);
  cDesignRules rules;
  rules.SetLayerSetup(QStringLiteral("(1*2*15*16)"));
  drawing.SetDesignRules(rules, true);
  EXPECT_EQ(drawing.FindLayer(2), nullptr);
  EXPECT_EQ(drawing.GetDesignRules()->GetLayerSetup(), QStringLiteral("(1*16)"));
}

TEST(DrawingSetUp, NewDrawingsOfEachKind)
{
  // The options are set before the drawings are made, because InitNewDrawing reads them.
  cScopedSetting labels("Option.XrefLabelFormat", "%F%N/%S");
  cScopedSetting vectorFont("Interface.VectorFont", "1");
  oDrawing schematic;
  schematic.InitNewDrawing(QStringLiteral("s"), emSchematic);
  ASSERT_NE(schematic.GetSchematic(), nullptr);
  EXPECT_EQ(schematic.GetSchematic()->GetSheets().Count(), 1);
  EXPECT_EQ(schematic.GetSchematic()->GetXrefLabelFormat(), QStringLiteral("%F%N/%S"));
  const oGrid expected = MakeSchematicDefaultGrid();
  EXPECT_EQ(schematic.GetGrid().GetDistance(), expected.GetDistance());
  EXPECT_EQ(schematic.GetGrid().GetUnit(), expected.GetUnit());
  EXPECT_EQ(schematic.GetGrid().GetAltDistance(), expected.GetAltDistance());
  EXPECT_EQ(schematic.GetSettings().GetMode(), int(emSchematic));
  EXPECT_TRUE(schematic.GetAlwaysVectorFont());
  EXPECT_FALSE(schematic.FindLayer(1)) << "a schematic has no board layers";

  oDrawing library;
  library.InitNewDrawing(QStringLiteral("l"), emLibrary);
  ASSERT_NE(library.GetLibrary(), nullptr);
  // The option is still switched on here, so the library must be overriding it.
  EXPECT_FALSE(library.GetAlwaysVectorFont()) << "never for a library";
  // A library carries both ranges, the board layers and the schematic ones.
  EXPECT_NE(library.FindLayer(1), nullptr);
  EXPECT_NE(library.FindLayer(94), nullptr);
  EXPECT_EQ(library.GetCurrentObject(), nullptr);

  cMessageAnswers answers;
  oDrawing odd;
  // A mode that fits none of the three kinds leaves the drawing without a root object.
  odd.InitNewDrawing(QStringLiteral("x"), 3);
  EXPECT_EQ(odd.GetRootObject(), nullptr);
}

TEST(DrawingSetUp, DrawOptionsAndMoveMemory)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  drawing.AssignVerticalText(1);
  cDrawOptions options;
  drawing.FillDrawOptions(options);
  EXPECT_TRUE(options.boardSide);
  EXPECT_EQ(options.verticalText, 1);

  // A remembered move takes the auxiliary object when the current object changes.
  tItem* carried = new tItem(QStringLiteral("group"));
  // RememberMove stores the offset first; changing the current object then moves the carried item
  // into the memory and leaves the group empty.
  drawing.SetGroup(carried);
  drawing.RememberMove(7, 8);
  drawing.SetCurrentObject(drawing.GetBoard());
  int32_t x = 0, y = 0;
  EXPECT_EQ(drawing.GetRememberedMove(&x, &y), carried);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(drawing.GetGroup(), nullptr);
  // Ignored: as long as an object is remembered, a new offset would no longer belong to it, so 7
  // and 8 stay.
  drawing.RememberMove(1, 1);
  drawing.GetRememberedMove(&x, &y);
  EXPECT_EQ(x, 7) << "an object is remembered already";
}

// ---- Partner drawings ----

struct PairFixture : ::testing::Test {
  cMessageAnswers answers;
  oProject project;
  // Held by pointer and passed to the project, so the destructor has to take them out again before
  // deleting them.
  oDrawing* board = new oDrawing;
  oDrawing* schematic = new oDrawing;
  cDrawWindow boardWindow;
  cDrawWindow schematicWindow;
  tRecorder boardRecorder;
  tRecorder schematicRecorder;

  PairFixture()
  {
    board->InitNewDrawing(QStringLiteral("x"), emBoard);
    board->SetFilePath(QStringLiteral("x.brd"));
    schematic->InitNewDrawing(QStringLiteral("x"), emSchematic);
    schematic->SetFilePath(QStringLiteral("x.sch"));
    project.SetBoard(board);
    project.SetSchematic(schematic);
    boardWindow.SetDrawing(board);
    schematicWindow.SetDrawing(schematic);
    // Both directions are needed: a step taken back from either window has to reach the other log.
    boardWindow.GetUndoHandler().SetPartner(&schematicWindow.GetUndoHandler());
    schematicWindow.GetUndoHandler().SetPartner(&boardWindow.GetUndoHandler());
    board->AddObserver(&boardRecorder);
    schematic->AddObserver(&schematicRecorder);
    board->GetObserverManager()->enabled = true;
    schematic->GetObserverManager()->enabled = true;
  }
  // The windows let go first, so neither still shows a drawing when it is deleted. Setting null in
  // the project hands back the previous drawing, which is then deleted here.
  ~PairFixture() override
  {
    boardWindow.SetDrawing(nullptr);
    schematicWindow.SetDrawing(nullptr);
    delete project.SetBoard(nullptr);
    delete project.SetSchematic(nullptr);
  }
};

// A step made on the board appears in both logs, and undo from the schematic's log must take the
// track off the board.
TEST_F(PairFixture, PartnerLogsStepInLockstep)
{
  ASSERT_EQ(board->GetPartner(), schematic);
  board->BeginUndoStep(QStringLiteral("ADD"));
  tTrack* track = new tTrack(0, 0, 10, 0, 1);
  board->AddObject(track, board->GetBoard(), nullptr);
  board->EndUndoStep();
  EXPECT_EQ(boardRecorder.done, 1);
  EXPECT_EQ(schematicRecorder.done, 1) << "the partner's observers hear of the step";

  cUndoHandler& schematicLog = schematicWindow.GetUndoHandler();
  int current = 0;
  const QStringList steps = schematicLog.GetStepList(current);
  ASSERT_EQ(steps.size(), 1);
  // The partner's list puts a B in front of a step that was made in the board; the board's own
  // description carries no such hint.
  EXPECT_TRUE(steps[0].startsWith(QStringLiteral("BADD (")));
  EXPECT_TRUE(schematicLog.DescribeStep(schematicLog.GetStep(0)->text, false).endsWith(QStringLiteral(", in the board)")));
  const cUndoHandler& boardLog = boardWindow.GetUndoHandler();
  EXPECT_FALSE(boardLog.DescribeStep(boardLog.GetStep(0)->text, false).contains(QStringLiteral(", in the")));

  schematicLog.Undo(false);
  EXPECT_EQ(board->GetBoard()->GetChildren().Count(), 0);
  EXPECT_EQ(boardWindow.GetUndoHandler().GetUndoPosition(), 0);
  EXPECT_EQ(schematicLog.GetUndoPosition(), 0);
  // One undo runs in two logs and each tells both drawings, so each recorder counts 2.
  EXPECT_EQ(boardRecorder.undone, 2) << "each log's undo tells both drawings";
  schematicLog.Redo(false);
  EXPECT_EQ(board->GetBoard()->GetChildren().Count(), 1);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

} // namespace

namespace {

TEST(DrawingUndo, UndoBringsTheOptionsInLineWithTheSchematicFormats)
{
  cMessageAnswers answers;
  cScopedSetting stored("Option.XrefLabelFormat", "%F%N");
  // The option is global and undo overwrites it, so it is copied here and put back at the end. The
  // checks between are of the kind that continue after a failure, which keeps the restoring line
  // reachable.
  const cStringWithFallback saved = OptionVariables.xrefLabelFormat;
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("s"), emSchematic);
  cDrawWindow window;
  window.SetDrawing(&drawing);
  oAny* sheet = drawing.GetSchematic()->GetSheets().First();
  drawing.BeginUndoStep(QStringLiteral("add"));
  drawing.AddObject(new tItem(QStringLiteral("x"), 94), sheet, nullptr);
  drawing.EndUndoStep();
  // Set outside any step, so the undo below does not revert it. Undo must instead copy the
  // schematic's format to the option in memory and to the stored one.
  drawing.GetSchematic()->AssignXrefLabelFormat(QStringLiteral("%N:%S"));
  window.GetUndoHandler().Undo(false);
  EXPECT_EQ(OptionVariables.xrefLabelFormat.text, QStringLiteral("%N:%S"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.XrefLabelFormat")), QStringLiteral("%N:%S"));
  OptionVariables.xrefLabelFormat = saved;
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(DrawingUndo, ProjectLinkEventSurvivesInItsStep)
{
  cMessageAnswers answers;
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  cDrawWindow window;
  window.SetDrawing(&drawing);
  cUndoHandler& log = window.GetUndoHandler();
  // The log is still empty, so a link event has nothing to attach to and creates no step.
  log.AddProjectLinkEvent(&drawing);
  EXPECT_EQ(log.GetStepCount(), 0) << "nothing to undo: no link event";

  drawing.BeginUndoStep(QStringLiteral("add"));
  drawing.AddObject(new tItem(QStringLiteral("x"), 1), drawing.GetBoard(), nullptr);
  drawing.EndUndoStep();
  drawing.BeginUndoStep(QStringLiteral("Consistency"));
  log.AddProjectLinkEvent(&drawing);
  drawing.EndUndoStep();
  ASSERT_EQ(log.GetStepCount(), 2);
  ASSERT_EQ(log.GetStep(1)->events.size(), 1u);
  EXPECT_EQ(log.GetStep(1)->events[0]->kind, int(cUndoEvent::ProjectLinked));
  // The log holds two steps but one change: a step that contains only a link does not count.
  EXPECT_EQ(log.GetChangeCount(), 1u) << "a link is no change";
  // Undo and redo switch the kind of the same event back and forth; the event itself stays in its
  // step.
  log.Undo(false);
  EXPECT_EQ(log.GetStep(1)->events[0]->kind, int(cUndoEvent::ProjectLinkUndone));
  log.Redo(false);
  EXPECT_EQ(log.GetStep(1)->events[0]->kind, int(cUndoEvent::ProjectLinked));
  EXPECT_TRUE(answers.Messages().isEmpty());
}

} // namespace

namespace {

// Here the window outlives its drawing, so the deletion has to reset the window's pointer and
// empty its log.
TEST(DrawingUndo, ADrawingDestroyedWhileShownLeavesItsWindow)
{
  cDrawWindow window;
  auto* drawing = new oDrawing;
  drawing->InitNewDrawing(QStringLiteral("b"), emBoard);
  window.SetDrawing(drawing);
  drawing->BeginUndoStep(QStringLiteral("add"));
  tItem* item = new tItem(QStringLiteral("x"), 1);
  drawing->AddObject(item, drawing->GetBoard(), nullptr);
  // Added and removed in one step, so the log is holding an object of the drawing when the drawing
  // is deleted.
  drawing->RemoveObject(item, false);
  drawing->EndUndoStep();
  ASSERT_EQ(window.GetUndoHandler().GetStepCount(), 1);
  delete drawing;
  EXPECT_EQ(window.GetDrawing(), nullptr);
  EXPECT_EQ(window.GetUndoHandler().GetStepCount(), 0);
}

} // namespace

// A signal that goes into the board with its objects, as a paste puts it, and comes out
// whole, as the undo of that paste takes it: its objects leave the index with it. Left
// behind they are found by the live check as neighbours, and once the redo step is
// dropped the index points at deleted tracks.
TEST_F(BoardFixture, ASignalTakenOutWholeTakesItsObjectsOutOfTheIndex)
{
  oSignal* signal = new oSignal;
  signal->SetName(QStringLiteral("S"));
  tTrack* track = new tTrack(0, 0, 100, 0, 1, &deaths);
  // The signal is put together by hand before it reaches the drawing, so the track gets no locator
  // entry yet. Adding the signal has to enter everything below it.
  track->SetOwner(signal);
  signal->Insert(track, nullptr);
  drawing.BeginUndoStep(QStringLiteral("paste"));
  drawing.AddObject(signal, Board(), nullptr);
  drawing.EndUndoStep();
  ASSERT_TRUE(track->IsIndexed());
  EXPECT_EQ(At(50, 0), std::vector<oAny*>{track});

  Log().Undo(false);
  EXPECT_FALSE(track->IsIndexed());
  EXPECT_EQ(At(50, 0), std::vector<oAny*>{});
  Log().Redo(false);
  EXPECT_EQ(At(50, 0), std::vector<oAny*>{track}) << "back once";
  // The count would be 2 if the redo entered the track once for the signal and once more for
  // itself.
  EXPECT_EQ(drawing.FindLayer(1)->GetObjectCount(), 1);

  // Moved to another owner, the signal's track keeps one entry.
  tBox* holder = new tBox(QStringLiteral("holder"));
  drawing.BeginUndoStep(QStringLiteral("move"));
  drawing.AddObject(holder, Board(), nullptr);
  drawing.MoveObject(signal, holder, true);
  drawing.EndUndoStep();
  EXPECT_EQ(At(50, 0), std::vector<oAny*>{track});
  EXPECT_EQ(drawing.FindLayer(1)->GetObjectCount(), 1);
  Log().Undo(false);
  EXPECT_EQ(drawing.FindLayer(1)->GetObjectCount(), 1);

  // Undone and dropped by a new step, the track is deleted: nothing of it is found.
  Log().Undo(false);
  drawing.BeginUndoStep(QStringLiteral("other"));
  AddTrack(Board(), 0, 500, 100, 500);
  drawing.EndUndoStep();
  // Dropping the undone paste deletes the signal and the track within it, hence one death.
  Log().DropRedoSteps();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(At(50, 0), std::vector<oAny*>{});
  // The single entry is the new track at y 500 and not a leftover of the deleted one.
  EXPECT_EQ(drawing.FindLayer(1)->GetObjectCount(), 1);
}
