/*
 * Checks the page that the inspector shows for a whole drawing, and above all how its board table
 * keeps up with edits. The page builds the table when its section is unfolded, and its observer
 * brings the values up to date when the outermost undo step ends. Tests find out whether a refresh
 * happened by writing "stale" into a cell and looking whether the text survives. Results are
 * compared with a newly built cBoardInformation where fixed numbers would tie a test to the
 * fixture's geometry.
 */
#include "UI/Inspector/drawinginspector.h"

#include "UI/Inspector/boardinformation.h"
#include "model/o_via.h"
#include "dialogs/widgets/foldwidget.h"
#include "settings.h"

#include "inspector_fixture.h"
#include "inspector_undo.h"
#include "screenshot.h"

#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The texts of the page's own labels, those inside the fold's title and table aside.
QStringList DrawingPageLabels(const cDrawingInspector& page)
{
  // findChildren descends through all levels, so on a board's page the list also has the labels
  // nested in the section. Such pages are therefore asked for the count of one text, while the
  // full list is compared for pages without a section.
  QStringList texts;
  for (const QLabel* label : page.findChildren<QLabel*>())
    texts << label->text();
  return texts;
}

// The width cell of the board's table, which a moved element changes.
QTableWidgetItem* DrawingPageWidthCell(const cDrawingInspector& page)
{
  // The page has no table until its section has been unfolded, and the result is null then. Row 0,
  // column 3 is the value beside "Width:".
  cBoardInformation* info = page.GetBoardInformation();
  return info ? info->GetTable()->item(0, 3) : nullptr;
}

// The count of elements on the bottom side, which mirroring an element changes.
QTableWidgetItem* DrawingPageBottomCell(const cDrawingInspector& page)
{
  // Row 5 is "Bottom:" in the group Elements, and it is null under the same condition as the width
  // cell.
  cBoardInformation* info = page.GetBoardInformation();
  return info ? info->GetTable()->item(5, 3) : nullptr;
}

} // namespace

// The page must manage without a board: the header is its one label, there is no section to
// unfold, and Apply has nothing to report.
TEST(DrawingInspector, DrawingsThatAreNoBoardShowOnlyThatNothingIsSelected)
{
  cMessageAnswers answers;
  InspectorFixture::tInspectedSchematic schematic;
  oDrawing library;
  library.InitNewDrawing(QStringLiteral("l"), emLibrary);
  const struct {
    const char* what;
    oDrawing* drawing;
  } cases[] = {{"a schematic", schematic.drawing.get()}, {"a library", &library}};
  for (const auto& c : cases) {
    ASSERT_NE(c.drawing, nullptr) << c.what;
    cDrawingInspector page(c.drawing, cInspectorViewState());
    EXPECT_EQ(DrawingPageLabels(page), QStringList{QStringLiteral("<b>Nothing Selected</b>")}) << c.what;
    EXPECT_EQ(page.GetBoardInformationFold(), nullptr) << c.what;
    EXPECT_EQ(page.findChild<cBoardInformation*>(), nullptr) << c.what;
    EXPECT_FALSE(page.Apply()) << c.what;
  }
}

// Follows one page through folded, unfolded, folded and unfolded again. The table is built at the
// first unfolding and the same object is kept from then on.
TEST(DrawingInspector, BoardInformationIsBuiltOnItsFirstUnfoldingAndKeptWhenFolded)
{
  cMessageAnswers answers;
  InspectorFixture::tInspectedBoard shown;
  ASSERT_TRUE(shown.Board());

  // A default view state leaves the section unfolded, so the constructor has to build the table
  // itself, without a click.
  cDrawingInspector open(shown.drawing.get(), cInspectorViewState());
  ASSERT_NE(open.GetBoardInformationFold(), nullptr);
  EXPECT_EQ(open.GetBoardInformationFold()->GetTitleLabel()->text(), QStringLiteral("<b>Board Information</b>"));
  ASSERT_NE(open.GetBoardInformation(), nullptr) << "an unfolded section shows its table at once";
  EXPECT_EQ(open.GetBoardInformationFold()->GetWidget(), open.GetBoardInformation());
  // Row 3 holds the total of elements, which is 3 on the fixture's board; an unfilled table would
  // fail here.
  EXPECT_EQ(open.GetBoardInformation()->GetTable()->item(3, 3)->text(), QStringLiteral("3")) << "filled";

  cInspectorViewState state;
  state.SetFolded(cInspectorViewState::sectionBoardInformation, true);
  cDrawingInspector page(shown.drawing.get(), state);
  ASSERT_NE(page.GetBoardInformationFold(), nullptr);
  EXPECT_TRUE(page.GetBoardInformationFold()->IsFolded());
  EXPECT_EQ(page.GetBoardInformation(), nullptr) << "a folded section builds no table";
  EXPECT_EQ(page.findChild<cBoardInformation*>(), nullptr);

  // The click goes through the section's own button, so it covers both the recording of the new
  // state and the building of the table.
  page.GetBoardInformationFold()->GetButton()->click();
  EXPECT_FALSE(page.GetViewState().IsFolded(cInspectorViewState::sectionBoardInformation));
  cBoardInformation* built = page.GetBoardInformation();
  ASSERT_NE(built, nullptr) << "unfolding builds the table";
  EXPECT_EQ(page.GetBoardInformationFold()->GetWidget(), built);
  // Counts the tables among all descendants of the page, which would reveal a second one that
  // GetBoardInformation does not return.
  EXPECT_EQ(page.findChildren<cBoardInformation*>().size(), 1);
  EXPECT_EQ(built->GetTable()->item(3, 3)->text(), QStringLiteral("3")) << "and fills it";

  page.GetBoardInformationFold()->GetButton()->click();
  EXPECT_TRUE(page.GetViewState().IsFolded(cInspectorViewState::sectionBoardInformation));
  EXPECT_EQ(page.GetBoardInformation(), built) << "folding only hides the table";
  EXPECT_TRUE(built->isHidden());
  page.GetBoardInformationFold()->GetButton()->click();
  EXPECT_EQ(page.GetBoardInformation(), built);
  EXPECT_EQ(page.findChildren<cBoardInformation*>().size(), 1) << "unfolding again builds no second table";
}

// The folded state travels by value: SaveState writes it into an object of the caller, and the
// next page is created from that.
TEST(DrawingInspector, FoldedStateGoesOnToTheNextPage)
{
  cMessageAnswers answers;
  InspectorFixture::tInspectedBoard shown;
  cInspectorViewState carried;
  {
    // The inner scope destroys the first page before its state is used, so the state must not
    // depend on the page that saved it.
    cDrawingInspector page(shown.drawing.get(), cInspectorViewState());
    page.GetBoardInformationFold()->GetButton()->click();
    page.SaveState(carried);
  }
  EXPECT_TRUE(carried.IsFolded(cInspectorViewState::sectionBoardInformation));
  // The factory returns the base type, and the unique_ptr owns the page; the cast below gives a
  // second, non-owning view of it.
  std::unique_ptr<cInspector> next(cInspector::CreateForObject(shown.drawing.get(), carried, false));
  auto* page = dynamic_cast<cDrawingInspector*>(next.get());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->GetBoardInformationFold(), nullptr);
  EXPECT_TRUE(page->GetBoardInformationFold()->IsFolded());
  EXPECT_EQ(page->GetBoardInformation(), nullptr);

  // A state handed in later rebuilds the page with it.
  cInspectorViewState open = carried;
  open.SetFolded(cInspectorViewState::sectionBoardInformation, false);
  // SetState rebuilds the contents, so the section and its table are fetched again afterwards
  // instead of being kept in variables across the call.
  page->SetState(open);
  ASSERT_NE(page->GetBoardInformationFold(), nullptr);
  EXPECT_FALSE(page->GetBoardInformationFold()->IsFolded());
  EXPECT_NE(page->GetBoardInformation(), nullptr);
  EXPECT_EQ(DrawingPageLabels(*page).count(QStringLiteral("<b>Nothing Selected</b>")), 1) << "one header";
}

// Goes through the cases in turn: an empty step, a nested change, another empty step, and a change
// while the section is folded.
TEST(DrawingInspector, OnlyStepsThatChangeTheDrawingRefreshTheTable)
{
  cMessageAnswers answers;
  InspectorFixture::tInspectedBoard shown;
  cDrawingInspector page(shown.drawing.get(), cInspectorViewState());
  // This pointer is used across the refreshes, so the test relies on the table rewriting the text
  // of its cells and not replacing the items.
  QTableWidgetItem* width = DrawingPageWidthCell(page);
  ASSERT_NE(width, nullptr);
  const QString stale = QStringLiteral("stale");
  oElement* element = shown.Element("E3");
  ASSERT_NE(element, nullptr);
  // Moves the element right by the distance in internal units, as one step.
  const auto moveRight = [&shown, element](int32_t distance) {
    // The centre is read before the change and captured by value, so the new position is computed
    // from the old one.
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    shown.drawing->BeginUndoStep(QStringLiteral("Move"));
    shown.drawing->ModifyObject(element, [element, x, y, distance] { element->SetPosition(x + distance, y); });
    shown.drawing->EndUndoStep(0);
  };

  // A refresh would overwrite this text, so finding it later means that nothing was written in
  // between.
  width->setText(stale);
  shown.drawing->BeginUndoStep(QStringLiteral("Nothing"));
  shown.drawing->EndUndoStep(0);
  EXPECT_EQ(width->text(), stale) << "a step without changes leaves the table alone";
  EXPECT_FALSE(page.GetObserver()->IsDirty());

  shown.drawing->BeginUndoStep(QStringLiteral("Outer"));
  // The move opens and ends its own step inside "Outer", so the inner end must not trigger the
  // refresh. The distance is 20 times 320000 units, which is 20 mm.
  moveRight(20 * 320000);
  EXPECT_EQ(width->text(), stale) << "nothing is refreshed before the outermost step ends";
  shown.drawing->EndUndoStep(0);
  // A new widget counts the board as it is now and supplies the expected text.
  cBoardInformation fresh(shown.Board());
  EXPECT_EQ(width->text(), fresh.GetTable()->item(0, 3)->text()) << "the moved element widens the board";
  EXPECT_FALSE(page.GetObserver()->IsDirty());

  width->setText(stale);
  shown.drawing->BeginUndoStep(QStringLiteral("Nothing"));
  shown.drawing->EndUndoStep(0);
  EXPECT_EQ(width->text(), stale) << "the change was reported once; the next empty step refreshes nothing";

  // A folded section has no table to refresh, and the step leaves it unbuilt.
  page.GetBoardInformationFold()->GetButton()->click();
  moveRight(320000);
  // The table built before the folding still exists, so its unchanged cell shows that the step
  // wrote nothing into it.
  EXPECT_EQ(width->text(), stale);
  EXPECT_EQ(page.findChildren<cBoardInformation*>().size(), 1);
}

TEST(DrawingInspector, ScreenshotOfABoardsPage)
{
  cMessageAnswers answers;
  InspectorFixture::tInspectedBoard shown;
  cDrawingInspector page(shown.drawing.get(), cInspectorViewState());
  // The page is in no window that would size it, so the picture gets a fixed size here.
  page.resize(460, 420);
  const QImage picture = SaveScreenshot(&page, QStringLiteral("drawing_inspector_board"));
  EXPECT_GT(CountInk(picture), 0);
}

// An undo is a change like any other: the table shows the board as the undo left it,
// whether the user's UNDO ran or the undo log was stepped back directly, and the
// refresh happens once.
TEST(DrawingInspector, AnUndoneStepRefreshesTheTableOnce)
{
  // Each way of undoing starts from a board and a page of its own, so one way cannot profit from
  // the refresh of another.
  for (const InspectorUndo::tUndoWay& c : InspectorUndo::UndoWays()) {
    SCOPED_TRACE(c.how);
    EditBoard::tEditBoard b(false);
    cDrawingInspector page(b.drawing(), cInspectorViewState());
    QTableWidgetItem* bottom = DrawingPageBottomCell(page);
    ASSERT_NE(bottom, nullptr);
    // The starting value is asserted because the steps below count on 0, then 1 after the
    // mirroring, then 0 again after the undo.
    ASSERT_EQ(bottom->text(), QStringLiteral("0"));
    oElement* element = b.Element("R1");
    ASSERT_NE(element, nullptr);
    b.drawing()->BeginUndoStep(QStringLiteral("Mirror"));
    b.drawing()->ModifyObject(element, [element] { element->SetRotation(cRotation(cRotation::MirrorBit)); });
    b.drawing()->EndUndoStep(0);
    ASSERT_EQ(bottom->text(), QStringLiteral("1"));
    c.undo(b);
    // Looks at the element first, which separates an undo that did not restore the board from a
    // table that did not follow it.
    EXPECT_FALSE(element->GetRotation().IsMirrored());
    EXPECT_EQ(bottom->text(), QStringLiteral("0")) << "the table shows the board after the undo";
    EXPECT_FALSE(page.GetObserver()->IsDirty());
    // Once: a later empty step finds nothing to refresh.
    bottom->setText(QStringLiteral("stale"));
    b.drawing()->BeginUndoStep(QStringLiteral("Nothing"));
    b.drawing()->EndUndoStep(0);
    EXPECT_EQ(bottom->text(), QStringLiteral("stale"));
  }
}

namespace {

// Every value cell of the table, top to bottom.
std::string DrawingPageValues(const QTableWidget& table)
{
  // Spacer rows have no value item and are passed over, so the string joins the eleven values of
  // the fourteen rows in their order.
  QStringList values;
  for (int row = 0; row < table.rowCount(); ++row)
    if (const QTableWidgetItem* value = table.item(row, 3))
      values << value->text();
  return values.join(QStringLiteral(" | ")).toStdString();
}

// What a fresh count of the board shows.
std::string FreshBoardValues(oBoard* board)
{
  // The temporary widget lives until the end of the full expression, and the result is a string of
  // its own, so nothing refers to the table once it is gone.
  return DrawingPageValues(*cBoardInformation(board).GetTable());
}

// The observers of a step run in no fixed order, and the airwires that the ratsnest
// makes at the end of a step or an undo may reach the table after the table was
// written: the next step shows them. Empty steps let every late change arrive.
void Settle(oDrawing* drawing, const cDrawingChangeObserver& observer)
{
  // Stops at the first clean state and gives up after three empty steps. The check below then
  // fails if a change is still waiting, instead of the loop running on.
  for (int step = 0; step < 3 && observer.IsDirty(); ++step) {
    drawing->BeginUndoStep(QStringLiteral("Settle"));
    drawing->EndUndoStep(0);
  }
  EXPECT_FALSE(observer.IsDirty());
}

oWire* AddTrack(InspectorFixture::tInspectedBoard& shown, tPoint a, tPoint b, int layer)
{
  // The wire is complete before Add hands it to the signal, and it is not deleted here afterwards.
  // The width of 320000 / 4 = 80000 units is 0.25 mm. Callers need an open undo step, which the
  // test's loop provides.
  auto* wire = new oWire();
  wire->SetEnds(a, b);
  wire->width = 320000 / 4;
  wire->layer = layer;
  shown.Signal()->Add(wire);
  return wire;
}

} // namespace

// The table follows the edits of routing without counting the board again: after each
// step, and after its undo, it shows what a fresh count of the board shows.
TEST(DrawingInspector, TheTableFollowsEditsAsAFreshCountSeesThem)
{
  // One millimetre in internal units. The largest coordinate used is 90 * mm = 28800000, well
  // within int32_t. As a constexpr value it can be used in the lambdas below without being
  // captured.
  constexpr int32_t mm = 320000;
  // The edit receives the fixture and changes its board inside a step that the loop has already
  // opened, so it opens none itself.
  struct tCase {
    const char* what;
    std::function<void(InspectorFixture::tInspectedBoard&)> edit;
  };
  // The edits aim at the size above all. An object beyond an edge can simply widen the board, but
  // when the object that makes an edge goes or moves inwards, the new edge depends on the objects
  // that remain.
  const std::vector<tCase> cases = {
      {"a track beyond the right edge", [](auto& s) { AddTrack(s, {40 * mm, 40 * mm}, {60 * mm, 40 * mm}, 1); }},
      {"an airwire inside the board", [](auto& s) { AddTrack(s, {5 * mm, 5 * mm}, {6 * mm, 6 * mm}, 19); }},
      {"the track that makes the left edge goes", [](auto& s) { s.Signal()->RemoveChild(s.Wire(), true); }},
      {"the track that makes the left edge moves in",
       [](auto& s) {
         oWire* wire = s.Wire();
         s.drawing->ModifyObject(wire, [wire] { wire->SetEnds({5 * mm, 20 * mm}, {10 * mm, 20 * mm}); });
       }},
      {"the track moves beyond the bottom edge",
       [](auto& s) {
         oWire* wire = s.Wire();
         s.drawing->ModifyObject(wire, [wire] { wire->SetEnds({0, -20 * mm}, {10 * mm, -20 * mm}); });
       }},
      {"the track becomes an airwire",
       [](auto& s) {
         oWire* wire = s.Wire();
         // The layer is a plain field, so its assignment goes through ModifyObject like the setter
         // calls of the other cases.
         s.drawing->ModifyObject(wire, [wire] { wire->layer = 19; });
       }},
      {"a track added and taken away again",
       [](auto& s) { s.Signal()->RemoveChild(AddTrack(s, {0, 0}, {90 * mm, 90 * mm}, 1), true); }},
      {"the via that makes the top right corner goes", [](auto& s) { s.Signal()->RemoveChild(s.Via(), true); }},
      {"a via beyond the top edge",
       [](auto& s) {
         // As with AddTrack, the via gets its values before it is added. Its centre lies at y = 70
         // mm, or 22400000 units.
         auto* via = new oVia(s.Signal());
         via->Set(20 * mm, 70 * mm, mm, mm / 2, 1, 0xF0, false);
         s.Signal()->Add(via);
       }},
      {"an element mirrored and the track moved",
       [](auto& s) {
         // Two objects change within one step, so a single refresh has to bring both the side
         // counts and the size up to date.
         oElement* element = s.Element("E1");
         s.drawing->ModifyObject(element, [element] { element->SetRotation(cRotation(cRotation::MirrorBit)); });
         oWire* wire = s.Wire();
         s.drawing->ModifyObject(wire, [wire] { wire->SetEnds({-5 * mm, 20 * mm}, {10 * mm, 20 * mm}); });
       }},
  };
  for (const tCase& c : cases) {
    cMessageAnswers answers;
    InspectorFixture::tInspectedBoard shown;
    ASSERT_TRUE(shown.Board());
    cDrawingInspector page(shown.drawing.get(), cInspectorViewState());
    ASSERT_NE(page.GetBoardInformation(), nullptr);
    const std::string before = DrawingPageValues(*page.GetBoardInformation()->GetTable());
    // Remembers the length of the undo log before the edit, as the mark to which it is stepped
    // back later.
    const int steps = shown.Log().GetStepCount();
    shown.drawing->BeginUndoStep(QStringLiteral("Edit"));
    c.edit(shown);
    shown.drawing->EndUndoStep(0);
    // Has to come before the table is read, since late airwires could otherwise make it differ
    // from the fresh count.
    Settle(shown.drawing.get(), *page.GetObserver());
    const std::string after = DrawingPageValues(*page.GetBoardInformation()->GetTable());
    // Guards the comparison that follows: if an edit had no visible effect, a table that does not
    // follow edits would pass it too.
    EXPECT_NE(after, before) << c.what << ": the edit shows";
    EXPECT_EQ(after, FreshBoardValues(shown.Board())) << c.what;
    // Undoes as many steps as the log has gained, whether they came from the edit or from
    // settling: with 2 steps before and 4 now, Undo runs twice. The count is read once at the
    // start, so the loop does not depend on how Undo changes it.
    for (int step = shown.Log().GetStepCount(); step > steps; --step)
      shown.Log().Undo(false);
    Settle(shown.drawing.get(), *page.GetObserver());
    // The expected values are again a fresh count of the board as the undo left it, not the string
    // taken before the edit.
    EXPECT_EQ(DrawingPageValues(*page.GetBoardInformation()->GetTable()), FreshBoardValues(shown.Board()))
        << c.what << ", undone";
  }
}
