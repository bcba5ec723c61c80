// The "Drills" page of the manufacturing fly-out: the rows the grouping options give,
// how they read, and the drills of a row pointed at in the board editor.
#include "cam_ui/mfgflyout.h"

#include "cam_ui/processor/drillcollector.h"
#include "commands/d_show.h"
#include "editor/drawwindow.h"
#include "legacyobserverhelper.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "screenshot.h"

#include "mfgflyout_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include <functional>

namespace MfgFlyOutDrillsTest {

using namespace MfgFlyOutTest;

// A row keeps two values under this role: its tDrillGroup in the item of column 0 and its walking
// position in the item of column 1. The texts tell how a row reads; the drills behind it and the
// step reached are read through this role by Group() and Position().
constexpr int Role = cManufacturingFlyOut::DrillGroupRole;

// The drill options as the user sets them; each change refills the table.
struct tOptions {
  // The defaults put all three kinds together and merge equal sizes, so {} in a test means that
  // state. The cases fill the members by position, so their order matters: {true, false, false}
  // sets vias, pth and holes and leaves the tolerance on.
  bool vias = true, pth = true, holes = true, tolerance = true;
  const char* text = "0";
  bool mm = true;
};

// Works through the form's own widgets, looked up by object name, so the signal connections are
// tested along with the grouping. findChild returns null for a name the form does not have, so
// these names must follow the form.
void SetOptions(cManufacturingFlyOut* flyOut, const tOptions& options)
{
  flyOut->findChild<QCheckBox*>(QStringLiteral("drillGroupVias"))->setChecked(options.vias);
  flyOut->findChild<QCheckBox*>(QStringLiteral("drillGroupPTH"))->setChecked(options.pth);
  flyOut->findChild<QCheckBox*>(QStringLiteral("drillGroupHoles"))->setChecked(options.holes);
  flyOut->findChild<QCheckBox*>(QStringLiteral("drillToleranceEnabled"))->setChecked(options.tolerance);
  // Index 0 is millimetres and index 1 mil; the tests depend on this order of the entries.
  flyOut->findChild<QComboBox*>(QStringLiteral("drillUnitComboBox"))->setCurrentIndex(options.mm ? 0 : 1);
  auto* edit = flyOut->findChild<QLineEdit*>(QStringLiteral("drillTolerance"));
  edit->setText(QLatin1String(options.text));
  // QLineEdit::setText does not emit editingFinished, so it is sent by hand. Coming last, it finds
  // all options set, and it is sent even when no checkbox changed, where setChecked would emit
  // nothing.
  emit edit->editingFinished();
}

// Each row's four texts joined by " | ".
QStringList Rows(const QStandardItemModel* model)
{
  QStringList rows;
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList cells;
    // A cell without an item gives "-" rather than a null access, so a row filled only in part
    // shows up in the comparison, for example as "PTH | - | - | -".
    for (int c = 0; c < 4; ++c)
      cells << (model->item(r, c) ? model->item(r, c)->text() : QStringLiteral("-"));
    rows << cells.join(QStringLiteral(" | "));
  }
  return rows;
}

// From 0 up the position is the index of the drill shown alone; -1 and -2 both mean that all
// drills of the row are shown. A role that was not set would read as 0, since an invalid QVariant
// converts to 0, so a -1 proves that the fill stored it.
int Position(const cManufacturingFlyOut* flyOut, int row)
{
  return flyOut->GetDrillTableModel()->item(row, 1)->data(Role).toInt();
}

tDrillGroup Group(const cManufacturingFlyOut* flyOut, int row)
{
  return flyOut->GetDrillTableModel()->item(row, 0)->data(Role).value<tDrillGroup>();
}

// Vias, pad drills and holes of one diameter, blind vias, and holes 0.8 to 0.85 mm.
QString DrillTableBoard()
{
  // The TH element brings two plated drills of 0.8 mm. With the via and the hole of that size this
  // makes four drills of three kinds. Two of the vias are both 0.6 mm and differ only in their
  // layers, which must keep them in separate rows.
  return BoardText(Element("T", "TH", 20, 20),
                   Signal("S", Via(40, 20, 0.8) + Via(50, 20, 0.6, "2-15") + Via(60, 20, 0.6)),
                   Outline(0, 0, 100, 50) + Hole(70, 20, 0.8) + Hole(80, 20, 0.85) + Hole(90, 20, 1.2));
}

TEST(MfgFlyOutDrills, TheGroupingOptionsGiveTheRows)
{
  tFlyOutEditor editor(DrillTableBoard());
  editor.Show();
  cManufacturingFlyOut* flyOut = editor.FlyOut();
  QStandardItemModel* model = flyOut->GetDrillTableModel();
  // Together, the 0.8 mm drills count 2 pads + 1 via + 1 hole = 4. With one kind ticked only that
  // kind is listed; with none, every kind is listed in rows of its own. Mil values are rounded:
  // 0.8 / 0.0254 = 31.496 gives 31, and 0.6 mm gives 24. At a tolerance of 0.05 mm the holes of
  // 0.8 and 0.85 share a row showing both ends, while 1.2 stays apart.
  struct tCase {
    const char* name;
    tOptions options;
    QStringList rows;
  } cases[] = {
      {"all kinds, equal sizes merged",
       {},
       {"NPTH | 1 | 1.200 | 47", "NPTH | 1 | 0.850 | 33", "VIA/PTH/NPTH | 4 | 0.800 | 31",
        "VIA | 1 | 0.600 | 24", "VIA 2-15 | 1 | 0.600 | 24"}},
      {"only vias",
       {true, false, false},
       {"VIA | 1 | 0.800 | 31", "VIA | 1 | 0.600 | 24", "VIA 2-15 | 1 | 0.600 | 24"}},
      {"no kind together: holes, then pads, then vias",
       {false, false, false},
       {"NPTH | 1 | 1.200 | 47", "NPTH | 1 | 0.850 | 33", "NPTH | 1 | 0.800 | 31", "PTH | 2 | 0.800 | 31",
        "VIA | 1 | 0.800 | 31", "VIA | 1 | 0.600 | 24", "VIA 2-15 | 1 | 0.600 | 24"}},
      {"merging off: one row a hole",
       {false, false, true, false},
       {"NPTH | 1 | 1.200 | 47", "NPTH | 1 | 0.850 | 33", "NPTH | 1 | 0.800 | 31"}},
      {"merged within 0.05 mm",
       {false, false, true, true, "0.05"},
       {"NPTH | 1 | 1.200 | 47", "NPTH | 2 | 0.800 - 0.850 | 31 - 33"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetOptions(flyOut, c.options);
    EXPECT_EQ(Rows(model), c.rows);
    for (int row = 0; row < model->rowCount(); ++row) {
      // The count is a text and the group is stored data; comparing them shows that the cell
      // counts the same drills a walk steps through.
      EXPECT_EQ(Group(flyOut, row).size(), model->item(row, 1)->text().toUInt()) << "the row keeps its group";
      EXPECT_EQ(Position(flyOut, row), -1);
    }
  }
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Count"));
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Metric [mm]"));
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Imperial [mil]"));
  // value(0) yields an invalid index with row -1 when nothing is selected, so a missing selection
  // fails the check instead of reading past the list.
  EXPECT_EQ(flyOut->DrillsTableView()->selectionModel()->selectedRows().value(0).row(), 0)
      << "row 0 selected";
}

// The tolerance comes back in units of 1/320000 mm: 0.1 mm is 32000, and 4 mil is 0.1016 mm, hence
// 32512. Empty, unreadable and negative texts count as 0, which still merges equal sizes. Unticked
// gives -1, a value apart from 0 because it stands for no merging at all.
TEST(MfgFlyOutDrills, TheToleranceIsReadInTheChosenUnit)
{
  tFlyOutEditor editor(DrillTableBoard());
  struct tCase {
    const char* text;
    bool mm;
    bool enabled;
    int32_t tolerance;
  } cases[] = {
      {"0.1", true, true, 32000}, {"4", false, true, 32512},  {"", true, true, 0},
      {"x", true, true, 0},       {"0", false, true, 0},      {"-1", true, true, 0},
      {"0.1", true, false, -1},   {"0.0001", true, true, 32},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.mm ? " mm" : " mil"));
    tOptions options;
    options.text = c.text;
    options.mm = c.mm;
    options.tolerance = c.enabled;
    SetOptions(editor.FlyOut(), options);
    EXPECT_EQ(editor.FlyOut()->GetDrillTolerance(), c.tolerance);
  }
  SetOptions(editor.FlyOut(), {true, false, true});
  EXPECT_EQ(editor.FlyOut()->GetDrillTypes(), (std::vector<int32_t>{NPTH, VIA}))
      << "holes, pads, vias in that order";
}

TEST(MfgFlyOutDrills, ABoardWithoutDrillsLeavesOnlyTheHeader)
{
  tFlyOutEditor editor(DrillTableBoard());
  editor.Show();
  QStandardItemModel* model = editor.FlyOut()->GetDrillTableModel();
  // If the table had no rows to begin with, the zero count after the refill would prove nothing.
  ASSERT_GT(model->rowCount(), 0);
  // The same fly-out over a board without drills.
  tFlyOutEditor bare(BoardText(QString(), QString(), Outline(0, 0, 10, 10)));
  bare.Show();
  EXPECT_EQ(bare.FlyOut()->GetDrillTableModel()->rowCount(), 0);
  // Only the collector gets the other drawing; the refill comes from SetOptions, whose
  // editingFinished is sent even though the options are the defaults.
  editor.FlyOut()->GetDrillCollector()->SetDrawing(bare.window.GetDrawing());
  SetOptions(editor.FlyOut(), {});
  EXPECT_EQ(model->rowCount(), 0) << "the rows of the earlier fill are gone";
  // QStandardItemModel::clear() would remove the header together with the rows, so emptying the
  // table has to drop the rows alone.
  EXPECT_EQ(model->columnCount(), 4);
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Imperial [mil]"));
}

// A hole of 2 mm and three 0.6 mm vias: row 0 the hole, row 1 the vias.
struct tHighlightEditor : tFlyOutEditor {
  // The tests below address the hole and the vias by row number, so the rows are checked right
  // after showing. ASSERT macros cannot be used in a constructor, so a mismatch is reported here
  // and the test still goes on.
  tHighlightEditor()
      : tFlyOutEditor(BoardText(QString(),
                                Signal("S", Via(20, 20, 0.6) + Via(30, 20, 0.6) + Via(40, 20, 0.6)),
                                Outline(0, 0, 60, 40) + Hole(50, 30, 2)))
  {
    Show();
    EXPECT_EQ(Rows(FlyOut()->GetDrillTableModel()),
              (QStringList{"NPTH | 1 | 2.000 | 79", "VIA | 3 | 0.600 | 24"}));
  }
  // The object the canvas draws as a highlight, null when there is none. Its address tells the two
  // states apart: equal to Container() when all drills of the row are shown, equal to one drill's
  // object when that drill is shown alone.
  oAny* Shown() const { return const_cast<cEditorWindow&>(window).GetDrawWindow()->GetPseudoObject(); }
  const oAny* Container() const { return &FlyOut()->GetDrillHighlight(); }
  oAny* ViaAt(int index) const { return Group(FlyOut(), 1)[size_t(index)].object; }
  void Select(int row) { FlyOut()->DrillsTableView()->selectRow(row); }
  // Emits only the view's clicked signal and leaves the selection alone. A mouse click on an
  // unselected row causes both, which the tests imitate with Select() followed by Click().
  void Click(int row)
  {
    emit FlyOut()->DrillsTableView()->clicked(FlyOut()->GetDrillTableModel()->index(row, 0));
  }
  void Next() { FlyOut()->NextDrillAction()->trigger(); }
  void Previous() { FlyOut()->PreviousDrillAction()->trigger(); }
  QPushButton* Button(const char* name) const
  {
    return FlyOut()->findChild<QPushButton*>(QLatin1String(name));
  }
};

// The steps share one editor and each starts where the one before ended, so a step added in
// between changes the positions expected after it. Selecting gives -2 and the first click -1, both
// showing all drills; thus the click that selects a row does not already step into it. Further
// clicks give 0, 1, 2 and 0 again. Going back, -2, -1 and 0 all lead to 2, the last of the three
// vias.
TEST(MfgFlyOutDrills, SelectingAndClickingWalkThroughTheDrillsOfARow)
{
  tHighlightEditor editor;
  cManufacturingFlyOut* flyOut = editor.FlyOut();
  EXPECT_EQ(editor.Shown(), editor.Container()) << "the first fill selects row 0 and shows its drills";
  // 'A' all drills of the row, else the via of that index alone.
  struct tStep {
    const char* name;
    std::function<void()> act;
    int position;
    char shown;
  } steps[] = {
      {"select the vias", [&] { editor.Select(1); }, -2, 'A'},
      {"the selecting click shows them all again", [&] { editor.Click(1); }, -1, 'A'},
      {"click: the first", [&] { editor.Click(1); }, 0, '0'},
      {"click: the second", [&] { editor.Click(1); }, 1, '1'},
      {"click: the third", [&] { editor.Click(1); }, 2, '2'},
      {"click: wraps to the first", [&] { editor.Click(1); }, 0, '0'},
      {"previous from the first: the last", [&] { editor.Previous(); }, 2, '2'},
      {"next from the last: the first", [&] { editor.Next(); }, 0, '0'},
      {"another row, then the vias again",
       [&] {
         // The detour over row 0 is needed: selecting a row that is already selected changes no
         // selection, so the position would not return to -2.
         editor.Select(0);
         editor.Select(1);
       },
       -2, 'A'},
      {"previous from all shown: the last", [&] { editor.Previous(); }, 2, '2'},
      {"shown again, clicked once",
       [&] {
         editor.Select(0);
         editor.Select(1);
         editor.Click(1);
       },
       -1, 'A'},
      {"previous from -1: the last", [&] { editor.Previous(); }, 2, '2'},
  };
  for (const tStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(Position(flyOut, 1), step.position);
    if (step.shown == 'A') {
      EXPECT_EQ(editor.Shown(), editor.Container());
      // Asserted rather than expected, because the loop below indexes three drills.
      ASSERT_EQ(flyOut->GetDrillHighlight().GetDrills().size(), 3u);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(flyOut->GetDrillHighlight().GetDrills()[size_t(i)].object, editor.ViaAt(i));
    } else {
      EXPECT_EQ(editor.Shown(), editor.ViaAt(step.shown - '0'));
    }
  }
  const cBox box = flyOut->GetDrillHighlight().GetBoundingBox();
  for (const tDrill& drill : flyOut->GetDrillHighlight().GetDrills()) {
    EXPECT_TRUE(box.left < drill.x && drill.x < box.right && box.bottom < drill.y && drill.y < box.top)
        << "the box holds every drill";
  }
  // A row whose group is empty changes nothing.
  flyOut->GetDrillTableModel()->item(1, 0)->setData(QVariant::fromValue(tDrillGroup()), Role);
  oAny* before = editor.Shown();
  // Only column 0 was overwritten, so the position is still the 2 of the last step. Neither call
  // may index into the empty group, move the position or put another object on the canvas.
  flyOut->StepDrillHighlight(1, false, 1);
  flyOut->StepDrillHighlight(1, true, 1);
  EXPECT_EQ(Position(flyOut, 1), 2);
  EXPECT_EQ(editor.Shown(), before);
}

TEST(MfgFlyOutDrills, AnotherCommandRunningKeepsTheCanvasAsItIs)
{
  tHighlightEditor editor;
  editor.Run(QStringLiteral("MOVE"));
  ASSERT_TRUE(editor.window.GetCurrentCommand());
  ASSERT_FALSE(dynamic_cast<cCmdShow*>(editor.window.GetCurrentCommand()));
  // Takes away the highlight left by the first fill, so that the null expected below shows that
  // selecting, clicking and stepping drew nothing.
  editor.window.GetDrawWindow()->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  editor.Select(1);
  editor.Click(1);
  editor.Next();
  EXPECT_EQ(editor.Shown(), nullptr);
  // The value is still the one from the fill: under another command, selecting does not even set
  // -2.
  EXPECT_EQ(Position(editor.FlyOut(), 1), -1) << "no step was taken";
  editor.window.slotCancelCommand();
}

TEST(MfgFlyOutDrills, ShowDrillsSwitchesTheShowCommandOnAndOff)
{
  tHighlightEditor editor;
  cManufacturingFlyOut* flyOut = editor.FlyOut();
  QAction* show = flyOut->ShowDrillsAction();
  EXPECT_FALSE(show->isChecked());
  EXPECT_FALSE(editor.Button("btnDrillsTableShowDrillsNext")->isEnabled()) << "walking needs SHOW";
  EXPECT_FALSE(editor.Button("btnDrillsTableShowDrillsPrevious")->isEnabled());
  // Collects the command texts the window is given, so the test sees what each press issues as
  // well as the state it leads to.
  QStringList run;
  QObject::connect(&editor.window, &cEditorWindow::RunCommand, flyOut,
                   [&run](const QString& text) { run << text; });
  show->trigger();
  // The command goes through the window's queue, so the checks wait until that is idle rather than
  // relying on SHOW being current when trigger() returns.
  ProcessEventsUntil([&] { return editor.window.IsQueueIdle(); });
  ASSERT_TRUE(dynamic_cast<cCmdShow*>(editor.window.GetCurrentCommand())) << "SHOW runs";
  EXPECT_EQ(run, QStringList{QStringLiteral("SHOW")});
  EXPECT_TRUE(show->isChecked());
  EXPECT_TRUE(editor.Button("btnDrillsTableShowDrillsNext")->isEnabled());
  EXPECT_TRUE(editor.Button("btnDrillsTableShowDrillsPrevious")->isEnabled());
  EXPECT_EQ(editor.Shown(), editor.Container()) << "SHOW shows the selected row's drills";
  editor.Next();
  EXPECT_EQ(editor.Shown(), flyOut->GetDrillHighlight().GetDrills().front().object)
      << "walking works under SHOW";

  // Pressed again while SHOW runs: GROUP, which ends SHOW.
  show->trigger();
  ProcessEventsUntil([&] { return editor.window.IsQueueIdle(); });
  EXPECT_EQ(run, (QStringList{QStringLiteral("SHOW"), QStringLiteral("GROUP")}));
  EXPECT_FALSE(dynamic_cast<cCmdShow*>(editor.window.GetCurrentCommand()));
  EXPECT_FALSE(show->isChecked());
  EXPECT_FALSE(editor.Button("btnDrillsTableShowDrillsNext")->isEnabled());
  EXPECT_FALSE(editor.Button("btnDrillsTableShowDrillsPrevious")->isEnabled());
  // GROUP is ended here so that the editor does not close with a command waiting.
  editor.window.slotCancelCommand();
}

TEST(MfgFlyOutDrills, AnEditDropsTheHighlightOfTheBoardAsItWas)
{
  tHighlightEditor editor;
  // Row 0 stays selected through the refill, so nothing shows its drills anew.
  ASSERT_EQ(editor.Shown(), editor.Container());
  ASSERT_EQ(editor.FlyOut()->GetDrillHighlight().GetDrills().size(), 1u);
  // The hole may go with the edit: the canvas must not draw it from the old records.
  emit GetSettingsObserver()->InformMod(editor.window.GetDrawing()->GetBoard());
  EXPECT_EQ(editor.Shown(), nullptr);
  EXPECT_TRUE(editor.FlyOut()->GetDrillHighlight().GetDrills().empty());
  // An edit of another window leaves it.
  editor.Click(0);
  // Two clicks reach the only hole from either start: from -2 by way of -1 to 0, from -1 to 0 and
  // then round to 0 again.
  editor.Click(0);
  oAny* hole = Group(editor.FlyOut(), 0).front().object;
  ASSERT_EQ(editor.Shown(), hole);
  // The observer is shared by the windows, so a report about this second board reaches the first
  // fly-out too, which has to tell by the board that it is not concerned.
  tFlyOutEditor other(BoardText(QString(), Signal("S", Via(5, 5, 0.3))));
  emit GetSettingsObserver()->InformMod(other.window.GetDrawing()->GetBoard());
  EXPECT_EQ(editor.Shown(), hole);
}

// The drills of elements, turned and not, and of a hole package: whether a row shows all
// its drills or one, the canvas draws each where the board has it, inside the outline.
TEST(MfgFlyOutDrills, AnElementsDrillsShowWhereTheBoardHasThem)
{
  tFlyOutEditor editor(BoardText(Element("T1", "TH", 30, 20, "R90") + Element("T2", "TH", 70, 30) +
                                     Element("H", "HOLE", 50, 35),
                                 QString(), Outline(0, 0, 100, 50)));
  editor.Show();
  cManufacturingFlyOut* flyOut = editor.FlyOut();
  cDrawWindow* canvas = editor.window.GetDrawWindow();
  ASSERT_EQ(Rows(flyOut->GetDrillTableModel()), (QStringList{"NPTH | 1 | 3.000 | 118", "PTH | 4 | 0.800 | 31"}));
  // Drill positions and boxes are in units of 1/320000 mm, so the 100 x 50 mm outline is scaled to
  // match.
  const cBox board(0, 0, 100 * 320000, 50 * 320000);
  const auto holds = [](const cBox& box, int32_t x, int32_t y) {
    return box.left <= x && x <= box.right && box.bottom <= y && y <= box.top;
  };
  const auto inside = [](const cBox& box, const cBox& outer) {
    return outer.left <= box.left && box.right <= outer.right && outer.bottom <= box.bottom && box.top <= outer.top;
  };
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    const tDrillGroup group = Group(flyOut, row);
    flyOut->DrillsTableView()->selectRow(row);
    ASSERT_EQ(canvas->GetPseudoObject(), &flyOut->GetDrillHighlight());
    // A highlight object's box is in its own coordinates. The canvas draws it through the pseudo
    // placement, so the box must take the same path before it is compared with board positions.
    const cBox all = canvas->GetPseudoObject()->GetBoundingBox().Transformed(canvas->GetPseudoPlacement());
    EXPECT_TRUE(inside(all, board)) << "all the row's drills";
    for (size_t i = 0; i < group.size(); ++i) {
      SCOPED_TRACE(i);
      const tDrill& drill = group[i];
      EXPECT_TRUE(holds(all, drill.x, drill.y));
      // Each click after the selecting one shows the next drill alone.
      emit flyOut->DrillsTableView()->clicked(flyOut->GetDrillTableModel()->index(row, 0));
      // Row 1 starts at -2 after its selection, so its first drill takes two clicks, through -1 to
      // 0. Row 0 was already selected by the fill and may start at -1, but with a single drill the
      // second click wraps to the same one.
      if (i == 0)
        emit flyOut->DrillsTableView()->clicked(flyOut->GetDrillTableModel()->index(row, 0));
      ASSERT_EQ(canvas->GetPseudoObject(), drill.object);
      // This catches a placement left over from the previous drill: T1 is turned by 90 degrees and
      // T2 is not, so each needs its own for the box to hold drill.x and drill.y.
      const cBox one = drill.object->GetBoundingBox().Transformed(canvas->GetPseudoPlacement());
      EXPECT_TRUE(holds(one, drill.x, drill.y)) << "the drill alone";
      EXPECT_TRUE(inside(one, board));
    }
  }
}

TEST(MfgFlyOutDrills, Screenshots)
{
  tHighlightEditor editor;
  editor.window.resize(1600, 1000);
  editor.Run(QStringLiteral("WINDOW FIT;"));
  editor.Select(1);
  // Makes sure the picture is taken with the three vias highlighted and not of the bare board.
  ASSERT_EQ(editor.Shown(), editor.Container());
  RunPast(100);
  SaveScreenshot(&editor.window, QStringLiteral("mfgflyout_drills_highlighted"));
  auto* tabs = editor.FlyOut()->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
  tabs->setCurrentWidget(editor.FlyOut()->findChild<QWidget*>(QStringLiteral("tabDrills")));
  SaveScreenshot(editor.FlyOut(), QStringLiteral("mfgflyout_drills_tab"));
}

} // namespace MfgFlyOutDrillsTest
