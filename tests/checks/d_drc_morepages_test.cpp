// The Sizes, Annular Ring, Shapes, Supply, Masks and Misc tabs of the design rules
// dialog: what typed text stores, what is refused, the bit boxes and shape combos,
// the drawings that follow the focus, and the Misc page without any drawing.
#include "checks/d_drc.h"
#include "checks/designrules.h"
#include "model/o_board.h"

#include "../model/undoable_drawing.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "qt_print.h"
#include "screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QSpacerItem>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace DesignRulesMorePagesTest {

// Drives the later tabs of the design rules dialog against a copy of a board's rules and checks
// what ends up in that copy. Controls are reached by tab title and grid position, so the row and
// column numbers in the tables below must follow the page layouts. Some controls write to the
// rules object at once, while typed values are checked and read after AcceptItems. Tests that need
// real focus or screenshots queue a callback first and then run the dialog modally; the callback
// ends by rejecting the dialog. The constant turns mils into stored units, so 3mil is 24384.
constexpr int OneMil = 8128;

// Matches the shown title exactly and returns the first tab that bears it. A renamed tab gives
// nullptr, which the qobject_cast calls in the tests pass on as nullptr.
QWidget* FindTab(const cDesignRulesDialog& dialog, const QString& title)
{
  QTabWidget* tabs = dialog.GetTabWidget();
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == title)
      return tabs->widget(i);
  return nullptr;
}

// Only the layout set directly on the content widget counts. A widget that is no cDesignRulesPage,
// or a page whose content uses another kind of layout, gives nullptr; Misc needs its own lookup
// for that reason.
QGridLayout* Grid(QWidget* page)
{
  auto* rulesPage = qobject_cast<cDesignRulesPage*>(page);
  return rulesPage ? qobject_cast<QGridLayout*>(rulesPage->GetContentWidget()->layout()) : nullptr;
}

// Returns nullptr for an empty cell and also for one that holds a spacer, because a spacer item
// has no widget. Tests that must tell these two apart ask the grid itself. A widget spanning
// several columns is found from whichever of them is asked for.
QWidget* GridCell(QWidget* page, int row, int column)
{
  QGridLayout* grid = Grid(page);
  QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
  return item ? item->widget() : nullptr;
}

QString LabelAt(QWidget* page, int row, int column)
{
  auto* label = qobject_cast<QLabel*>(GridCell(page, row, column));
  return label ? label->text() : QStringLiteral("<no label>");
}

// The Misc page's two edits stand in a grid inside its column.
QWidget* MiscEdit(const cDesignRulesDialog& dialog, int row)
{
  // The search goes through nested layouts and takes the first grid that has something in column 1
  // of the wanted row. Another grid added to this page ahead of the present one could therefore
  // change what is found.
  QWidget* misc = FindTab(dialog, "Misc");
  for (QGridLayout* grid : misc->findChildren<QGridLayout*>())
    if (QLayoutItem* item = grid->itemAtPosition(row, 1))
      return item->widget();
  return nullptr;
}

// Finds the box by its full caption, so the tests do not depend on where it stands on the page. An
// unknown caption gives nullptr.
QCheckBox* MiscBox(const cDesignRulesDialog& dialog, const QString& text)
{
  for (QCheckBox* box : FindTab(dialog, "Misc")->findChildren<QCheckBox*>())
    if (box->text() == text)
      return box;
  return nullptr;
}

// The rules are copied from the drawing, so a test may alter them before it builds a dialog
// without touching the board's own. The board must stay the first member: the answers reference
// and the copied rules are both initialised from it.
class DesignRulesMorePages : public ::testing::Test {
protected:
  TestObjects::tUndoableDrawing board{new oBoard()};
  cMessageAnswers& answers = board.answers;
  cDesignRules rules{*board.drawing.GetDesignRules()};
};

// The tests stay inside the namespace: the helpers' names are common ones.

TEST_F(DesignRulesMorePages, TheTabsInTheirOrderWithTheirFirstFields)
{
  // The dialog gets the address of the rules and edits that object directly. In these tests the
  // rules are declared before the dialog, so they outlive it.
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  QTabWidget* tabs = dialog.GetTabWidget();
  QStringList titles;
  for (int i = 0; i < tabs->count(); ++i)
    titles << tabs->tabText(i);
  // The whole list is compared, so a tab that is added, dropped or moved fails here even if the
  // pages themselves are unchanged.
  EXPECT_EQ(titles, QStringList({"File", "Layers", "Clearance", "Distance", "Sizes", "Annular Ring", "Shapes",
                                 "Supply", "Masks", "Misc"}));
  EXPECT_NE(qobject_cast<cDesignRulesPageSizes*>(FindTab(dialog, "Sizes")), nullptr);
  EXPECT_NE(qobject_cast<cDesignRulesPageRestring*>(FindTab(dialog, "Annular Ring")), nullptr);
  EXPECT_NE(qobject_cast<cDesignRulesPageShapes*>(FindTab(dialog, "Shapes")), nullptr);
  EXPECT_NE(qobject_cast<cDesignRulesPageSupply*>(FindTab(dialog, "Supply")), nullptr);
  EXPECT_NE(qobject_cast<cDesignRulesPageMasks*>(FindTab(dialog, "Masks")), nullptr);
  EXPECT_NE(qobject_cast<cDesignRulesPageMisc*>(FindTab(dialog, "Misc")), nullptr);

  // Where the first field of a page stands. Annular Ring, Shapes and Masks have headings in row 0,
  // so their first field is in row 1, while Sizes and Supply begin with a field in row 0.
  struct First {
    const char* page;
    int row;
    int column;
  } firsts[] = {{"Sizes", 0, 1}, {"Annular Ring", 1, 2}, {"Shapes", 1, 2}, {"Supply", 0, 1}, {"Masks", 1, 1}};
  for (const First& first : firsts) {
    auto* page = qobject_cast<cDesignRulesPage*>(FindTab(dialog, first.page));
    ASSERT_NE(page, nullptr) << first.page;
    // The page must already know its first field before the dialog has been shown. The next check
    // is needed as well, since two null pointers would compare equal here.
    EXPECT_EQ(page->GetFocusedField(), GridCell(page, first.row, first.column)) << first.page;
    EXPECT_NE(page->GetFocusedField(), nullptr) << first.page;
    EXPECT_EQ(page->GetPictureLabel()->size(), QSize(200, 200)) << first.page;
  }
  // Misc is checked apart from the table because its edits are not in the content widget's own
  // grid and it has no picture label.
  auto* misc = qobject_cast<cDesignRulesPage*>(FindTab(dialog, "Misc"));
  EXPECT_EQ(misc->GetFocusedField(), MiscEdit(dialog, 0));
  EXPECT_NE(qobject_cast<cUnitEdit*>(MiscEdit(dialog, 0)), nullptr);
  EXPECT_NE(qobject_cast<cRealEdit*>(MiscEdit(dialog, 1)), nullptr);
  EXPECT_EQ(misc->GetPictureLabel(), nullptr);

  cModalDriver driver;
  // The callback has to be queued before Execute, which does not return until the dialog is
  // closed. It runs while the dialog is up, when tabs can really take the focus.
  driver.Queue([&](QWidget*) {
    const char* pages[][2] = {{"Sizes", "design_rules_sizes"},   {"Annular Ring", "design_rules_annular_ring"},
                              {"Shapes", "design_rules_shapes"}, {"Supply", "design_rules_supply"},
                              {"Masks", "design_rules_masks"},   {"Misc", "design_rules_misc"}};
    for (const auto& page : pages) {
      auto* rulesPage = qobject_cast<cDesignRulesPage*>(FindTab(dialog, page[0]));
      tabs->setCurrentWidget(rulesPage);
      // Changing the tab moves the focus through the event loop, so the test waits for it instead
      // of checking straight away.
      EXPECT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() == rulesPage->GetFocusedField(); }, 2000))
          << page[0];
      // Misc has no picture label and is left out here; on the other five pages the focused field
      // must have brought up a drawing.
      if (rulesPage->GetPictureLabel()) {
        EXPECT_NE(rulesPage->GetCurrentPicture(), nullptr) << page[0];
      }
      // Lets pending layout and paint work finish, so that the picture shows the page just chosen.
      QApplication::processEvents();
      EXPECT_EQ(SaveScreenshot(&dialog, page[1]).size(), dialog.size());
    }
    // Closes the dialog so that Execute below can return.
    dialog.reject();
  });
  dialog.Execute();
  // One handled dialog proves that the callback ran; otherwise the expectations inside it would
  // have been skipped unnoticed.
  EXPECT_EQ(driver.Handled(), 1);
}

TEST_F(DesignRulesMorePages, LabelsHeadingsAndDescriptions)
{
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  QWidget* sizes = FindTab(dialog, "Sizes");
  QWidget* ring = FindTab(dialog, "Annular Ring");
  QWidget* shapes = FindTab(dialog, "Shapes");
  QWidget* supply = FindTab(dialog, "Supply");
  QWidget* masks = FindTab(dialog, "Masks");
  // One expected label with its page and cell. The entries with empty text, such as row 2 of
  // Shapes, stand for labels that are present only as blank rows between groups.
  struct Label {
    QWidget* page;
    int row;
    int column;
    const char* text;
  } labels[] = {
      {sizes, 0, 0, "Minimum Width"},    {sizes, 1, 0, "Minimum Drill"},    {sizes, 2, 0, "Min. Micro Via"},
      {sizes, 3, 0, "Min. Blind Via Ratio"},
      {ring, 0, 2, "Min"},               {ring, 0, 3, "%"},                 {ring, 0, 4, "Max"},
      {ring, 0, 5, "Diameter"},          {ring, 1, 0, "<b>Pads</b>"},       {ring, 1, 1, "Top"},
      {ring, 2, 1, "Inner"},             {ring, 3, 1, "Bottom"},            {ring, 6, 0, "<b>Vias</b>"},
      {ring, 6, 1, "Outer"},             {ring, 7, 1, "Inner"},             {ring, 9, 0, "<b>Micro&nbsp;Vias</b>"},
      {ring, 9, 1, "Outer"},             {ring, 10, 1, "Inner"},
      {shapes, 0, 0, "<b>Smds</b>"},     {shapes, 0, 2, "Min"},             {shapes, 0, 3, "%"},
      {shapes, 0, 4, "Max"},             {shapes, 1, 1, "Roundness"},       {shapes, 2, 0, ""},
      {shapes, 3, 0, "<b>Pads</b>"},     {shapes, 3, 3, "Shape"},           {shapes, 4, 1, "Top"},
      {shapes, 5, 1, "Bottom"},          {shapes, 6, 1, "First"},           {shapes, 7, 2, "Long"},
      {shapes, 7, 3, "Offset"},          {shapes, 8, 1, "Elongation %"},
      {supply, 0, 0, "Thermal isolation"}, {supply, 1, 0, ""},
      {masks, 0, 1, "Min"},              {masks, 0, 2, "%"},                {masks, 0, 3, "Max"},
      {masks, 1, 0, "Stop"},             {masks, 2, 0, "Cream"},            {masks, 3, 0, ""},
      {masks, 4, 0, "Limit"},
  };
  // The row and column are added to the message because several pages share texts such as "Min"
  // and "Top", which alone would not tell where a mismatch is.
  for (const Label& label : labels)
    EXPECT_EQ(LabelAt(label.page, label.row, label.column), QString::fromLatin1(label.text))
        << label.row << "," << label.column;
  EXPECT_TRUE(qobject_cast<QLabel*>(GridCell(ring, 0, 3))->alignment() & Qt::AlignHCenter);
  // The spacers between the groups of rings; row 4 stays empty.
  for (int row : {5, 8}) {
    // The grid is asked directly because GridCell gives nullptr for a spacer just as for an empty
    // cell. The spacers in rows 5 and 8 part pads from vias and vias from micro vias.
    QLayoutItem* item = Grid(ring)->itemAtPosition(row, 0);
    ASSERT_NE(item, nullptr) << row;
    ASSERT_NE(item->spacerItem(), nullptr) << row;
    EXPECT_EQ(item->spacerItem()->sizeHint(), QSize(0, 10)) << row;
  }
  for (int column = 0; column < 6; ++column)
    EXPECT_EQ(Grid(ring)->itemAtPosition(4, column), nullptr) << column;
  // The shape combos span three columns.
  int row, column, rowSpan, columnSpan;
  // Looks up the layout item of the upper combo and reads back its place and span. With a span of
  // three it covers columns 2 to 4, the ones headed Min, % and Max higher up on the page.
  Grid(shapes)->getItemPosition(Grid(shapes)->indexOf(GridCell(shapes, 4, 2)), &row, &column, &rowSpan, &columnSpan);
  EXPECT_EQ(columnSpan, 3);
  // Row 1 of Supply holds only a blank label; its stretch lets that row take up spare height
  // between the isolation field and the thermals box.
  EXPECT_EQ(Grid(supply)->rowStretch(1), 1);

  // Only the beginning and the end of each description are compared, so wording in the middle may
  // change freely. For Shapes both strings are the same, which a text of just that one line
  // satisfies.
  const struct {
    const char* page;
    const char* start;
    const char* end;
  } descriptions[] = {
      {"Sizes", "<hr><b>Minimum Sizes</b> of objects in signal layers and of drill holes.", "is the value to enter here."},
      {"Annular Ring",
       "<hr><b>Annular Rings</b> for pads and vias are defined in percent of the drill diameter (limited by "
       "<b>Min</b> and <b>Max</b>).",
       "by a larger drill value in the net classes)."},
      {"Shapes", "<hr><b>Shapes</b> of pads and smds.", "<hr><b>Shapes</b> of pads and smds."},
      {"Supply", "<hr>The <b>Thermal isolation</b> parameter is used when subtracting pad shapes from signal polygons.",
       "vias will be connected to signal polygons via thermals."},
      {"Masks", "<hr><b>Mask</b> values are defined in percent of the smaller dimension of smds, pads and vias",
       "<p><b>Cream</b> masks are generated for smds only."},
      {"Misc", "The <b>Gap factor</b> is multiplied with the clearance used in the differential pair",
       "determines the distance between the loops of the meander."},
  };
  for (const auto& description : descriptions) {
    const QString text = qobject_cast<cDesignRulesPage*>(FindTab(dialog, description.page))->GetDescriptionLabel()->text();
    EXPECT_TRUE(text.startsWith(QString::fromLatin1(description.start))) << description.page << ": " << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromLatin1(description.end))) << description.page << ": " << text.toStdString();
  }
  QStringList boxes;
  // findChildren returns direct children in the order they were added to their parent, so this
  // comparison fixes the order of the boxes as well as their captions.
  for (QCheckBox* box : FindTab(dialog, "Misc")->findChildren<QCheckBox*>())
    boxes << box->text();
  EXPECT_EQ(boxes, QStringList({"Check font", "Check angle", "Check restrict", "Check stop mask",
                                "Check values layers", "Check names layers", "Check for wire stubs",
                                "Check width of polygons"}));
}

// Typed text, whether the dialog accepts it, and what the rules then hold.
TEST_F(DesignRulesMorePages, TypedTextAndTheStoredValue)
{
  using Getter = std::function<double(const cDesignRules&)>;
  // One typed text and its outcome. For a refused text the expected number is the value the rules
  // held before, for instance 48768, which is 6 mil, when "-1" is typed as the minimum width.
  struct Case {
    const char* page;
    int row;  // -1: the Misc page's edits by their row
    // For Misc entries this holds the row of the page's inner grid: -1 and 1 together lead to the
    // gap factor.
    int column;
    const char* text;
    bool accepted;
    // Reads one rule as a double, so that lengths held as integers and ratios held as fractions go
    // through the same comparison. Integers of this size convert to double exactly.
    Getter value;
    double expected;
  };
  const Getter padTop = [](const cDesignRules& r) { return r.rvPadTop; };
  const Getter minPadTop = [](const cDesignRules& r) { return double(r.rlMinPadTop); };
  const Getter maxMicro = [](const cDesignRules& r) { return double(r.rlMaxMicroViaInner); };
  const Getter width = [](const cDesignRules& r) { return double(r.msWidth); };
  const Getter ratio = [](const cDesignRules& r) { return r.msBlindViaRatio; };
  const Getter elongationLong = [](const cDesignRules& r) { return double(r.psElongationLong); };
  const Getter elongationOffset = [](const cDesignRules& r) { return double(r.psElongationOffset); };
  const Getter roundness = [](const cDesignRules& r) { return r.srRoundness; };
  const Getter isolation = [](const cDesignRules& r) { return double(r.slThermalIsolate); };
  const Getter stop = [](const cDesignRules& r) { return r.mvStopFrame; };
  const Getter cream = [](const cDesignRules& r) { return r.mvCreamFrame; };
  const Getter limit = [](const cDesignRules& r) { return double(r.mlViaStopLimit); };
  const Getter lengthDifference = [](const cDesignRules& r) { return double(r.dpMaxLengthDifference); };
  const Getter gap = [](const cDesignRules& r) { return r.dpGapFactor; };
  // The entries sit on and just beyond the limits: elongation takes 200 but not 201, roundness 100
  // but not 101, and the gap factor 1 and 20 but not 0.5 or 25. Percent fields are stored as
  // fractions, so "40" becomes 0.4, whereas the elongations are stored as typed, so "200" stays
  // 200.
  const Case cases[] = {
      {"Annular Ring", 1, 3, "25", true, padTop, 0.25},
      {"Annular Ring", 1, 3, "-1", false, padTop, 0.25},
      {"Annular Ring", 1, 2, "-1", false, minPadTop, 81280},
      {"Annular Ring", 1, 2, "3mil", true, minPadTop, 3 * OneMil},
      {"Annular Ring", 10, 4, "7mil", true, maxMicro, 7 * OneMil},
      {"Sizes", 0, 1, "-1", false, width, 48768},
      {"Sizes", 0, 1, "8mil", true, width, 8 * OneMil},
      {"Sizes", 3, 1, "-0.5", false, ratio, 0.5},
      {"Sizes", 3, 1, "0.75", true, ratio, 0.75},
      {"Shapes", 8, 2, "201", false, elongationLong, 100},
      {"Shapes", 8, 2, "-1", false, elongationLong, 100},
      {"Shapes", 8, 2, "200", true, elongationLong, 200},
      {"Shapes", 8, 3, "0", true, elongationOffset, 0},
      {"Shapes", 1, 3, "101", false, roundness, 0},
      {"Shapes", 1, 3, "100", true, roundness, 1.0},
      {"Supply", 0, 1, "12mil", true, isolation, 12 * OneMil},
      {"Masks", 1, 2, "100", true, stop, 1.0},
      {"Masks", 1, 2, "40", true, stop, 0.4},
      {"Masks", 2, 2, "-10", false, cream, 0},
      {"Masks", 4, 1, "20mil", true, limit, 20 * OneMil},
      {"Misc", -1, 0, "-1", false, lengthDifference, 3200000},
      {"Misc", -1, 0, "5mil", true, lengthDifference, 5 * OneMil},
      {"Misc", -1, 1, "0.5", false, gap, 2.5},
      {"Misc", -1, 1, "25", false, gap, 2.5},
      {"Misc", -1, 1, "1", true, gap, 1.0},
      {"Misc", -1, 1, "20", true, gap, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.text);
    // A fresh copy for each entry keeps the entries independent: the refused "-1" for the top pad
    // ring expects the original 0.25, not something left behind by the entry before it.
    cDesignRules edited(rules);
    cDesignRulesDialog dialog(nullptr, &edited, &board.window, false);
    QWidget* widget = c.row < 0 ? MiscEdit(dialog, c.column) : GridCell(FindTab(dialog, c.page), c.row, c.column);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    ASSERT_NE(edit, nullptr);
    // Old messages are dropped, so that text number 0 below can only come from this entry.
    answers.Clear();
    edit->setText(QString::fromLatin1(c.text));
    // setText only fills the edit; this call checks the content and reports whether it was taken.
    // The stored value is compared in both outcomes, so a refusal that still wrote something would
    // be noticed.
    EXPECT_EQ(dialog.AcceptItems(true), c.accepted);
    EXPECT_DOUBLE_EQ(c.value(edited), c.expected);
    if (!c.accepted) {
      // value(0) yields an empty string when no message was shown, so a silent refusal fails the
      // check instead of reading past the end of the list.
      EXPECT_TRUE(answers.Texts().value(0).contains(QStringLiteral("is not in the valid"))) << answers.Texts().value(0).toStdString();
    }
  }
}

TEST_F(DesignRulesMorePages, PercentFieldsShowTheStoredFractionTimesHundred)
{
  // Both fractions are set before the dialog is built, because the test reads the text the fields
  // start with: 0.3 must appear as "30" and 0.125 as "12.5", with the decimal kept.
  rules.rvPadTop = 0.3;
  rules.mvCreamFrame = 0.125;
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  EXPECT_EQ(qobject_cast<QLineEdit*>(GridCell(FindTab(dialog, "Annular Ring"), 1, 3))->text(), QStringLiteral("30"));
  EXPECT_EQ(qobject_cast<QLineEdit*>(GridCell(FindTab(dialog, "Masks"), 2, 2))->text(), QStringLiteral("12.5"));
}

TEST_F(DesignRulesMorePages, TheDiameterBoxesChangeOnlyTheirBit)
{
  // The two boxes stand in the inner pad row and the inner via row of the Diameter column. Their
  // masks, 0x02 and 0x10, share one byte with bits that must survive a click.
  const struct {
    int row;
    int bit;
  } boxes[] = {{2, 0x02}, {7, 0x10}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.bit);
    // Both tested bits are clear in the three starting values, so the box begins unticked. 13 is
    // binary 1101: the pad box makes it 15 and the via box 29. The second value has the other six
    // bits set and would show one of them being lost; 0 would show one being added.
    for (uint8_t start : {uint8_t(13), uint8_t(0xFF & ~0x12), uint8_t(0)}) {
      rules.useDiameter = start;
      cDesignRules edited(rules);
      cDesignRulesDialog dialog(nullptr, &edited, &board.window, false);
      auto* box = qobject_cast<QCheckBox*>(GridCell(FindTab(dialog, "Annular Ring"), b.row, 5));
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->text().isEmpty());
      EXPECT_FALSE(box->isChecked());
      // A click reaches the byte without AcceptItems: the first sets the bit and the second must
      // bring back exactly the starting value.
      box->click();
      EXPECT_EQ(edited.useDiameter, start | b.bit);
      box->click();
      EXPECT_EQ(edited.useDiameter, start);
      box->click();
      // The third click leaves the bit set, and accepting the dialog must not undo or widen that
      // change.
      EXPECT_TRUE(dialog.AcceptItems(true));
      EXPECT_EQ(edited.useDiameter, start | b.bit);
    }
  }
  // No other box on the page.
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  EXPECT_EQ(FindTab(dialog, "Annular Ring")->findChildren<QCheckBox*>().size(), 2);
}

TEST_F(DesignRulesMorePages, ShapeCombosAndTheThermalsBox)
{
  // Set before the dialog is built, to check the way from rule to combo: a stored 1 must select
  // entry 2, "round".
  rules.psBottom = 1;
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  QWidget* shapes = FindTab(dialog, "Shapes");
  auto* top = qobject_cast<QComboBox*>(GridCell(shapes, 4, 2));
  auto* bottom = qobject_cast<QComboBox*>(GridCell(shapes, 5, 2));
  auto* first = qobject_cast<QComboBox*>(GridCell(shapes, 6, 2));
  ASSERT_TRUE(top && bottom && first);
  // These follow the special first entry, so the stored number is the combo index minus one:
  // square is 0, round 1 and octagon 2, while the first entry is stored as -1.
  const QStringList rest{"square", "round", "octagon"};
  EXPECT_EQ(top->itemText(0), QStringLiteral("As in library"));
  EXPECT_EQ(bottom->itemText(0), QStringLiteral("As in library"));
  EXPECT_EQ(first->itemText(0), QStringLiteral("Not special"));
  for (QComboBox* combo : {top, bottom, first})
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(combo->itemText(i + 1), rest[i]);
  EXPECT_EQ(bottom->currentText(), QStringLiteral("round"));
  EXPECT_EQ(first->currentText(), QStringLiteral("Not special"));
  // Index 3 is "octagon" and must be stored as 2. The combos write on the change itself, since
  // AcceptItems is not called in this test.
  top->setCurrentIndex(3);
  EXPECT_EQ(rules.psTop, 2);
  top->setCurrentIndex(0);
  EXPECT_EQ(rules.psTop, -1);
  // Index 1 gives 0, a real shape. Zero must therefore not be read as "no shape chosen", which is
  // what -1 means.
  first->setCurrentIndex(1);
  EXPECT_EQ(rules.psFirst, 0);
  first->setCurrentIndex(0);
  EXPECT_EQ(rules.psFirst, -1);

  auto* thermals = qobject_cast<QCheckBox*>(GridCell(FindTab(dialog, "Supply"), 2, 0));
  ASSERT_NE(thermals, nullptr);
  EXPECT_EQ(thermals->text(), QStringLiteral("Generate thermals for vias"));
  EXPECT_FALSE(thermals->isChecked());
  thermals->click();
  EXPECT_TRUE(rules.slThermalsForVias);
  thermals->click();
  EXPECT_FALSE(rules.slThermalsForVias);
}

TEST_F(DesignRulesMorePages, TheMiscSwitches)
{
  const struct {
    const char* text;
    // A pointer to a bool member of the parameters lets one loop body read and flip whichever
    // switch the entry names, in the original rules and in the edited copy.
    bool cDesignRuleParameters::*member;
  } switches[] = {
      {"Check font", &cDesignRuleParameters::checkFont},
      {"Check angle", &cDesignRuleParameters::checkAngle},
      {"Check restrict", &cDesignRuleParameters::checkRestrict},
      {"Check stop mask", &cDesignRuleParameters::checkStop},
      {"Check values layers", &cDesignRuleParameters::checkValues},
      {"Check names layers", &cDesignRuleParameters::checkNames},
      {"Check for wire stubs", &cDesignRuleParameters::checkWireStubs},
      {"Check width of polygons", &cDesignRuleParameters::checkPolygonWidth},
  };
  for (const auto& s : switches) {
    SCOPED_TRACE(s.text);
    cDesignRules edited(rules);
    cDesignRulesDialog dialog(nullptr, &edited, &board.window, false);
    QCheckBox* box = MiscBox(dialog, QString::fromLatin1(s.text));
    ASSERT_NE(box, nullptr);
    // Taken from the untouched rules, so the test holds for switches that start on as well as for
    // those that start off.
    EXPECT_EQ(box->isChecked(), rules.*s.member);
    box->click();
    EXPECT_EQ(edited.*s.member, !(rules.*s.member));
    cDesignRules expected(rules);
    // The expected rules are the original ones with this one switch flipped. If a box were wired
    // to a second switch too, Differs would report it.
    expected.*s.member = !(rules.*s.member);
    // The name is taken over from the edited rules, so that a name changed by the edit cannot
    // count as a difference.
    expected.SetName(edited.GetName());
    EXPECT_FALSE(edited.Differs(expected)) << "only its own switch";
  }
  // Unticked and accepted, the names check is off.
  cDesignRules edited(rules);
  cDesignRulesDialog dialog(nullptr, &edited, &board.window, false);
  // The single click below turns the check off only if it starts on, so that is made sure of
  // first.
  ASSERT_TRUE(rules.checkNames);
  MiscBox(dialog, "Check names layers")->click();
  EXPECT_TRUE(dialog.AcceptItems(true));
  EXPECT_FALSE(edited.checkNames);
}

TEST_F(DesignRulesMorePages, TheDefaultMicroViaDrillMakesNoMicroVias)
{
  const cLayerSet layers{1, 16, cLayerSet::BSEND};
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  auto* microVia = qobject_cast<cUnitEdit*>(GridCell(FindTab(dialog, "Sizes"), 2, 1));
  ASSERT_NE(microVia, nullptr);
  // The default is about 393 mil, far above the minimum drill, and it has to pass AcceptItems as
  // it stands.
  EXPECT_EQ(microVia->GetValue(), 3196800);
  EXPECT_TRUE(dialog.AcceptItems(true));
  EXPECT_GT(rules.msMicroVia, rules.msDrill);
  EXPECT_FALSE(rules.IsMicroViaSpan(0x10, layers, 0));
  // The same dialog is used again after an accepted pass. With 32512 stored, the very span refused
  // above now counts as a micro via.
  microVia->setText(QStringLiteral("4mil"));
  EXPECT_TRUE(dialog.AcceptItems(true));
  EXPECT_EQ(rules.msMicroVia, 4 * OneMil);
  EXPECT_TRUE(rules.IsMicroViaSpan(0x10, layers, 0));
}

TEST_F(DesignRulesMorePages, EachFieldShowsItsRowsDrawingAndMiscShowsNone)
{
  // A field and the key of the drawing it must show. Fields in one row share a key, as Min, % and
  // Max do for a ring, and the box in the Supply page shares the drawing of the isolation field.
  struct Field {
    const char* page;
    int row;
    int column;
    const char* key;
  };
  const Field fields[] = {
      {"Sizes", 0, 1, "msWidth"},
      {"Sizes", 1, 1, "msDrill"},
      {"Sizes", 2, 1, "msMicroVia"},
      {"Sizes", 3, 1, "msBlindViaRatio"},
      {"Annular Ring", 1, 2, "rvPadTop"},
      {"Annular Ring", 1, 3, "rvPadTop"},
      {"Annular Ring", 1, 4, "rvPadTop"},
      {"Annular Ring", 2, 3, "rvPadInner"},
      {"Annular Ring", 3, 4, "rvPadBottom"},
      {"Annular Ring", 6, 2, "rvViaOuter"},
      {"Annular Ring", 7, 3, "rvViaInner"},
      {"Annular Ring", 9, 4, "rvMicroViaOuter"},
      {"Annular Ring", 10, 2, "rvMicroViaInner"},
      {"Shapes", 1, 2, "srRoundness"},
      {"Shapes", 1, 3, "srRoundness"},
      {"Shapes", 1, 4, "srRoundness"},
      {"Shapes", 4, 2, "psTop"},
      {"Shapes", 5, 2, "psBottom"},
      {"Shapes", 6, 2, "psFirst"},
      {"Shapes", 8, 2, "psElongationLong"},
      {"Shapes", 8, 3, "psElongationOffset"},
      {"Supply", 0, 1, "slThermalIsolate"},
      {"Supply", 2, 0, "slThermalIsolate"},
      {"Masks", 1, 1, "mvStopFrame"},
      {"Masks", 1, 2, "mvStopFrame"},
      {"Masks", 1, 3, "mvStopFrame"},
      {"Masks", 2, 1, "mvCreamFrame"},
      {"Masks", 2, 2, "mvCreamFrame"},
      {"Masks", 2, 3, "mvCreamFrame"},
      {"Masks", 4, 1, "mlViaStopLimit"},
  };
  QStringList keys;
  QVector<const RulePicture*> pictures;
  for (const Field& field : fields) {
    const RulePicture* picture = GetRulePicture(QString::fromLatin1(field.key));
    ASSERT_NE(picture, nullptr) << field.key;
    // A shared key is looked at once only; without this skip the uniqueness check below would fail
    // at the second field of a row.
    if (keys.contains(QString::fromLatin1(field.key)))
      continue;
    keys << QString::fromLatin1(field.key);
    EXPECT_FALSE(pictures.contains(picture)) << field.key;
    pictures << picture;
    QImage image;
    // Decodes the embedded data, so a damaged or empty picture is caught here and not as a blank
    // label in the dialog.
    ASSERT_TRUE(image.loadFromData(picture->data, int(picture->size), "PNG")) << field.key;
    EXPECT_EQ(image.size(), QSize(202, 202)) << field.key;
  }

  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  cModalDriver driver;
  driver.Queue([&](QWidget*) {
    const RulePicture* previous = nullptr;
    for (const Field& field : fields) {
      SCOPED_TRACE(std::string(field.page) + " " + field.key);
      auto* page = qobject_cast<cDesignRulesPage*>(FindTab(dialog, field.page));
      dialog.GetTabWidget()->setCurrentWidget(page);
      QWidget* widget = GridCell(page, field.row, field.column);
      ASSERT_NE(widget, nullptr);
      // Start from another drawing, so that the change is seen.
      if (previous == GetRulePicture(QString::fromLatin1(field.key)))
        page->ShowParameter(nullptr, GetRulePicture(QStringLiteral("mdDrill")));
      widget->setFocus(Qt::MouseFocusReason);
      const RulePicture* picture = GetRulePicture(QString::fromLatin1(field.key));
      // The drawing follows the focus event, which arrives through the event loop, so the
      // comparison is repeated until it holds or the time is up.
      EXPECT_TRUE(ProcessEventsUntil([&] { return page->GetCurrentPicture() == picture; }, 2000));
      EXPECT_EQ(page->GetFocusedField(), widget);
      previous = picture;
    }
    // Misc: no drawing, whichever control has the focus.
    auto* misc = qobject_cast<cDesignRulesPage*>(FindTab(dialog, "Misc"));
    dialog.GetTabWidget()->setCurrentWidget(misc);
    // The two edits are listed first and the boxes added after them, so both kinds of control are
    // given the focus in turn.
    QList<QWidget*> controls{MiscEdit(dialog, 0), MiscEdit(dialog, 1)};
    for (QCheckBox* box : misc->findChildren<QCheckBox*>())
      controls << box;
    for (QWidget* control : controls) {
      control->setFocus(Qt::MouseFocusReason);
      EXPECT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() == control; }, 2000));
      EXPECT_EQ(misc->GetPictureLabel(), nullptr);
      EXPECT_EQ(misc->GetCurrentPicture(), nullptr);
      // Looks at the labels as well as at the page's own answers, so a drawing put into some other
      // label of the page would also be found.
      for (QLabel* label : misc->findChildren<QLabel*>())
        EXPECT_TRUE(label->pixmap(Qt::ReturnByValue).isNull());
    }
    dialog.reject();
  });
  dialog.Execute();
  EXPECT_EQ(driver.Handled(), 1);
}

}  // namespace DesignRulesMorePagesTest
