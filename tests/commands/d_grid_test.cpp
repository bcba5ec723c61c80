// GRID typed into editor windows, its named settings in the GRID popup, the grid
// dialog and the live grid panel: the drawing's grid as its written <grid> element.
#include "commands/commands.h"
#include "commands/d_grid.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "process_runner.h"
#include "draw_window.h"
#include "editor/drawwindow.h"
#include "geometry/gridsnap.h"
#include "kelvorc.h"
#include "model/o_grid.h"
#include "model/o_librar.h"
#include "model/o_symbol.h"
#include "model/parsexml.h"
#include "screenshot.h"
#include "settings.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace GridCommandTest {

using DrawCommandTest::edBoard;
using DrawCommandTest::edPackage;
using DrawCommandTest::edSheet;
using DrawCommandTest::tDrawWindow;

// Key prefix of the board editor's stored aliases. Each alias has its own key, the prefix plus a
// dot and a number, so the first one is Brd.CommandPopup.Grid.1; the fixture writes such keys and
// StoredAliases reads them back.
const char* const kBoardAliases = "Brd.CommandPopup.Grid";

// The board default as the drawing writes it.
const char* const kBoardDefault = "<grid distance=\"50\" unitdist=\"mil\" unit=\"mil\" style=\"lines\" multiple=\"1\" "
                                  "display=\"no\" altdistance=\"5\" altunitdist=\"mil\" altunit=\"mil\"/>";

QString GridElement(const oGrid& grid)
{
  QString text;
  {
    cXmlWriter writer(&text);
    grid.WriteXml(writer);
  }
  return text.trimmed();
}

// The board default with some attributes replaced: "distance=\"1\" unit=\"mm\"".
QString BoardDefaultWith(const QStringList& attributes)
{
  QString element = QLatin1String(kBoardDefault);
  for (const QString& attribute : attributes) {
    const QString name = attribute.section(QLatin1Char('='), 0, 0);
    // The leading blank and the trailing =" pin the whole name: distance can't match inside
    // altdistance, nor unit the start of unitdist.
    const int at = element.indexOf(QLatin1Char(' ') + name + QLatin1String("=\""));
    EXPECT_GE(at, 0) << name.toStdString();
    // The first quote after at opens the value and the next one closes it. For unit="mil" with its
    // blank at 0 the quotes are at 6 and 10, so the 10 characters from 1 on are replaced and the
    // blank stays.
    const int end = element.indexOf(QLatin1Char('"'), element.indexOf(QLatin1Char('"'), at) + 1);
    element.replace(at + 1, end - at, attribute);
  }
  return element;
}

// Lists the store as number=name;text, such as 1=coarse; mil 100. The list holds what follows the
// prefix in each key, so mid(1) drops the dot for display while the lookup needs it.
QStringList StoredAliases()
{
  QStringList entries;
  for (const QString& rest : KelvoRc.GetList(QLatin1String(kBoardAliases)))
    entries << rest.mid(1) + QLatin1Char('=') + KelvoRc.GetString(QLatin1String(kBoardAliases) + rest);
  return entries;
}

// The settings are global to the test program, so an alias left behind would turn up in the next
// case. All three prefixes are cleared because the tests open board, schematic and library
// windows.
void ClearAliases()
{
  for (const char* prefix : {"Brd.CommandPopup.Grid", "Sch.CommandPopup.Grid", "Lbr.CommandPopup.Grid"})
    KelvoRc.RemoveWithPrefix(QLatin1String(prefix));
}

const QString kTooSmallHint = QStringLiteral("\nFor smallest possible value please use option 'Finest'.");

// Clears the stored aliases round each test, and Open clears them again for each case, since a
// test runs its whole table inside one SetUp and TearDown.
class GridCommand : public ::testing::Test
{
protected:
  void SetUp() override { ClearAliases(); }
  void TearDown() override { ClearAliases(); }

  // A window whose drawing has the board default grid, with these aliases stored.
  static std::unique_ptr<tDrawWindow> Open(DrawCommandTest::eEditor editor, const QStringList& aliases = {})
  {
    ClearAliases();
    for (int k = 0; k < aliases.size(); ++k)
      KelvoRc.Set(QStringLiteral("%1.%2").arg(QLatin1String(kBoardAliases)).arg(k + 1), aliases[k]);
    auto window = std::make_unique<tDrawWindow>(editor);
    GridSettings::CopyValues(window->drawing()->GetGrid(), MakeBoardDefaultGrid());
    // The snapping holds a step of its own, so it is set from the same grid; otherwise drawing and
    // snapping could disagree before a line is typed.
    window->settings().GetGridSnap().SetFromGrid(window->drawing()->GetGrid());
    return window;
  }
  static QString Grid(tDrawWindow& window) { return GridElement(window.drawing()->GetGrid()); }
};

// Types one line per fresh window and compares the whole element, so a field that changes without
// being listed fails too. An error refuses the line as a whole: GRID 10 5 2 leaves neither the 10
// nor the 5 behind.
TEST_F(GridCommand, WordsSetEveryField)
{
  const struct {
    const char* line;
    // Words apply from left to right, so later ones win: on lines off ends with the display off,
    // and De after mm 2 brings back the default. A second number is the multiple of the main size,
    // but after ALT it replaces the first, so ALT 5 2 gives 2.
    QStringList changed;  // attributes that differ from the board default
    QStringList messages;
  } cases[] = {
    // A unit after the number only changes what is shown; before it, what is counted.
    {"GRID 1 mm", {"distance=\"1\"", "unit=\"mm\""}, {}},
    {"GRID mm 1", {"distance=\"1\"", "unitdist=\"mm\"", "unit=\"mm\""}, {}},
    {"GRID 10 5", {"distance=\"10\"", "multiple=\"5\""}, {}},
    {"GRID 10 5 2", {}, {"Too many grid options: 2"}},
    {"GRID 10 2.5", {}, {"Invalid grid option: 2.5"}},
    {"GRID 10 0", {}, {"Invalid grid option: 0"}},
    {"GRID ALT 5 2", {"altdistance=\"2\""}, {}},
    {"GRID ALT ON", {}, {"Invalid grid option: ON"}},
    {"GRID ALT mm 1", {"altdistance=\"1\"", "altunitdist=\"mm\"", "altunit=\"mm\""}, {}},
    {"GRID ALT FINEST", {"altdistance=\"0.003125\"", "altunitdist=\"mic\""}, {}},
    {"GRID FINEST", {"distance=\"0.003125\"", "unitdist=\"mic\""}, {}},
    {"GRID F", {"distance=\"0.003125\"", "unitdist=\"mic\""}, {}},
    {"GRID mic 0.001", {}, {"Grid size too small: 0.001." + kTooSmallHint}},
    {"GRID ALT mm 0.000001", {}, {"Grid size too small: 0.000001." + kTooSmallHint}},
    {"GRID 50mil", {}, {"Invalid grid option: 50mil"}},
    {"GRID inf", {}, {"Invalid grid option: inf"}},
    {"GRID nan", {}, {"Invalid grid option: nan"}},
    {"GRID -1", {}, {"Invalid grid option: -1"}},
    {"GRID ON DOTS", {"display=\"yes\"", "style=\"dots\""}, {}},
    {"GRID O D", {"display=\"yes\"", "style=\"dots\""}, {}},
    {"GRID on lines off", {}, {}},
    {"GRID m 5", {"distance=\"5\"", "unitdist=\"mic\"", "unit=\"mic\""}, {}},
    {"GRID I 0.1", {"distance=\"0.1\"", "unitdist=\"inch\"", "unit=\"inch\""}, {}},
    {"GRID MM 1 5 ON ALT MIL 10",
     {"distance=\"1\"", "unitdist=\"mm\"", "unit=\"mm\"", "multiple=\"5\"", "display=\"yes\"", "altdistance=\"10\""},
     {}},
    {"GRID mm 2 De", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto w = Open(edBoard);
    const int steps = w->undo().GetStepCount();
    w->Type(QLatin1String(c.line));
    EXPECT_EQ(w->messages(), c.messages);
    EXPECT_EQ(Grid(*w), BoardDefaultWith(c.changed));
    EXPECT_EQ(w->command(), nullptr);
    EXPECT_EQ(w->undo().GetStepCount(), steps) << "grids are no undo steps";
    // The snapping follows the drawing's grid.
    const oGrid& grid = w->drawing()->GetGrid();
    // The step is the distance times the factor of unitdist, not of the shown unit: after GRID 1
    // mm it is that of 1 mil, after GRID mm 1 that of 1 mm.
    EXPECT_DOUBLE_EQ(w->settings().GetGridSnap().GetStep(0), grid.GetDistance() * UnitFactors[grid.GetUnitDist()]);
  }
}

// FINEST writes 0.003125 mic, which makes one unit at 320 units per mic. The comparison is exact
// because a step rounded to just under 1 would fall below the smallest size that GRID accepts;
// 0.001 mic is 0.32 units and is refused.
TEST_F(GridCommand, FinestIsExactlyOneUnit)
{
  auto w = Open(edBoard);
  w->Type(QStringLiteral("GRID FINEST"));
  EXPECT_EQ(w->settings().GetGridSnap().GetStep(0), 1.0);
}

// After two toggles the grid before the last change had its display on. Had GRID; stored it as
// Last, the final line would switch the display on again, so an unchanged default shows that
// nothing was stored.
TEST_F(GridCommand, GridAloneTogglesTheDisplayAndStoresNoLast)
{
  auto w = Open(edBoard);
  // The semicolon matters: GRID without it opens the dialog, as the RunDialog tests rely on.
  w->Type(QStringLiteral("GRID;"));
  EXPECT_EQ(Grid(*w), BoardDefaultWith({"display=\"yes\""}));
  w->Type(QStringLiteral("GRID;"));
  EXPECT_EQ(Grid(*w), QLatin1String(kBoardDefault));
  w->Type(QStringLiteral("GRID Last"));
  EXPECT_EQ(Grid(*w), QLatin1String(kBoardDefault)) << "no Last to go back to";
}

TEST_F(GridCommand, AliasesAreStoredRunAndRemoved)
{
  // An alias text reads like a GRID line: counted unit, size, multiple, style, display, shown
  // unit, then alt with its counted unit, size and shown unit. The order carries meaning, as a
  // unit before a number is the one it counts in and a unit after it is only shown.
  const QString defaultText = QStringLiteral("mil 50 1 Lines Off mil alt mil 5 mil");
  const struct {
    const char* what;
    QStringList stored;
    // What follows the name decides: @ stores the full grid, words up to a semicolon are stored as
    // typed with their leading blank, and a semicolon straight after the name removes the alias.
    QStringList lines;
    QStringList changed;
    // Removing an alias renumbers the rest: with coarse as 1 and fine as 2, = coarse; leaves fine
    // as 1.
    QStringList after;
    QStringList messages;
  } cases[] = {
    {"= coarse @ stores the present grid", {}, {"GRID = coarse @"}, {}, {"1=coarse;" + defaultText}, {}},
    {"words before = go into the text, not the drawing",
     {},
     {"GRID mm 2 = fine @"},
     {},
     {"1=fine;mm 2 1 Lines Off mm alt mil 5 mil"},
     {}},
    {"words after the name, with a leading blank", {}, {"GRID = coarse mil 100;"}, {}, {"1=coarse; mil 100"}, {}},
    {"the beginning of a name runs it",
     {"coarse; mil 100"},
     {"GRID co"},
     {"distance=\"100\""},
     {"1=coarse; mil 100"},
     {}},
    {"an alias text gives every field back",
     {"all;mm 1.5 4 Dots On inch alt mic 20 mm"},
     {"GRID all"},
     {"distance=\"1.5\"", "unitdist=\"mm\"", "unit=\"inch\"", "multiple=\"4\"", "style=\"dots\"", "display=\"yes\"",
      "altdistance=\"20\"", "altunitdist=\"mic\"", "altunit=\"mm\""},
     {"1=all;mm 1.5 4 Dots On inch alt mic 20 mm"},
     {}},
    {"= coarse; removes it", {"coarse; mil 100", "fine; mil 10"}, {"GRID = coarse;"}, {}, {"1=fine; mil 10"}, {}},
    {"Last goes back", {}, {"GRID 10", "GRID Last"}, {}, {}, {}},
    {"a second Last swaps again", {}, {"GRID 10", "GRID Last", "GRID last"}, {"distance=\"10\""}, {}, {}},
    {"= on is refused by the popup",
     {},
     {"GRID = on @"},
     {},
     {},
     {"'on' is an option keyword and can't be used as an alias name!"}},
    {"so is a unit", {}, {"GRID = MM @"}, {}, {}, {"'MM' is an option keyword and can't be used as an alias name!"}},
    {"a name must be a name", {}, {"GRID = 2x @"}, {}, {}, {"Invalid alias name: '2x'"}},
    {"aliases naming each other",
     {"xone; xtwo", "xtwo; xone"},
     {"GRID xone"},
     {},
     {"1=xone; xtwo", "2=xtwo; xone"},
     {"Alias nesting level exceeded!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = Open(edBoard, c.stored);
    QStringList messages;
    // The lines share one window because Last depends on the line before: 10 is set, Last returns
    // to 50, and a second Last swaps back to 10.
    for (const QString& line : c.lines) {
      w->Type(line);
      messages << w->messages();
    }
    EXPECT_EQ(messages, c.messages);
    // Grid and store are checked together: defining an alias must leave the drawing alone, and
    // running one must leave the store alone. Aliases that name each other end in the message with
    // both untouched.
    EXPECT_EQ(Grid(*w), BoardDefaultWith(c.changed));
    EXPECT_EQ(StoredAliases(), c.after);
  }
}

TEST_F(GridCommand, NewAsksForTheNameUntilThePopupTakesIt)
{
  const struct {
    const char* what;
    QStringList answers;  // typed into the prompts in turn; an empty one cancels
    QStringList after;
    QStringList messages;
  } cases[] = {
    {"a unit is refused and asked again",
     {"inch", "coarse"},
     {"1=coarse;mil 50 1 Lines Off mil alt mil 5 mil"},
     {"'inch' is an option keyword and can't be used as an alias name!"}},
    {"cancel stores nothing", {""}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = Open(edBoard);
    cModalDriver driver;
    // Queued before the line is typed, because the prompt is modal and Type doesn't return until
    // it has been answered.
    QueuePromptAnswers(driver, c.answers, QStringLiteral("New alias"));
    w->Type(QStringLiteral("GRID = ?"));
    // Equal counts mean that a refused name led to one more prompt and that an accepted name or a
    // cancel led to none.
    EXPECT_EQ(driver.Handled(), c.answers.size());
    EXPECT_EQ(w->messages(), c.messages);
    EXPECT_EQ(StoredAliases(), c.after);
    EXPECT_EQ(Grid(*w), QLatin1String(kBoardDefault));
    EXPECT_EQ(w->command(), nullptr);
  }
}

TEST_F(GridCommand, AGridBelowOneUnitFromTheFileIsNotTakenOver)
{
  const struct {
    // At 320 units per mic, 0.001 is 0.32 units and 0.0001 is 0.032, while the 5 beside them is
    // 1600; one size per case is too small, and the message names it.
    double distance, altDistance;  // in mic
    const char* message;
  } cases[] = {
    {0.001, 5, "Grid size too small: 0.001."},
    {5, 0.0001, "Alternate grid size too small: 0.0001."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto w = Open(edBoard);
    oGrid& grid = w->drawing()->GetGrid();
    // Sets the grid directly, past the checks of the command, to get a drawing that holds such a
    // size.
    grid.Set(c.distance, 1, unitMic, unitMic, c.altDistance, unitMic, unitMic);
    const QString before = Grid(*w);
    w->Type(QStringLiteral("GRID ON;"));
    EXPECT_EQ(w->messages(), QStringList{QLatin1String(c.message) + kTooSmallHint});
    EXPECT_EQ(Grid(*w), before);
  }
}

TEST_F(GridCommand, DefaultFollowsTheKindOfTheEditedObject)
{
  const char* const schematicDefault = "<grid distance=\"0.1\" unitdist=\"inch\" unit=\"inch\" style=\"lines\" "
                                       "multiple=\"1\" display=\"no\" altdistance=\"0.01\" altunitdist=\"inch\" "
                                       "altunit=\"inch\"/>";
  const struct {
    const char* what;
    DrawCommandTest::eEditor editor;
    bool symbol;
    const char* expected;
  } cases[] = {
    {"board", edBoard, false, kBoardDefault},
    {"footprint", edPackage, false, kBoardDefault},
    {"symbol", edPackage, true, schematicDefault},
    {"sheet", edSheet, false, schematicDefault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = Open(c.editor);
    if (c.symbol) {
      oLibrary* library = w->drawing()->GetLibrary();
      auto* symbol = new oSymbol(library);
      symbol->SetName(QStringLiteral("S"));
      library->Insert(symbol);
      // Making the symbol current is what turns the expected default from 50 mil to 0.1 inch in
      // the same kind of window.
      w->drawing()->SetCurrentObject(symbol);
    }
    // Moves the grid away from both defaults first. Open has already set the board default, so
    // DEFAULT on a board would otherwise pass without doing anything.
    w->Type(QStringLiteral("GRID mm 1 ON"));
    w->Type(QStringLiteral("GRID DEFAULT"));
    EXPECT_EQ(w->messages(), QStringList());
    EXPECT_EQ(Grid(*w), QLatin1String(c.expected));
  }
}

// ---------------------------------------------------------------------------------
// The dialog and the panel

// Runs the line; the action drives the grid dialog that it opens.
void RunDialog(tDrawWindow& w, const QString& line, const std::function<void(cMenuGrid*)>& action)
{
  cModalDriver driver;
  // The action must close the dialog itself with OK or Cancel, since Type returns only when the
  // modal dialog has ended. It is queued first for the same reason.
  driver.Queue([&action](QWidget* dialog) {
    auto* grid = qobject_cast<cMenuGrid*>(dialog);
    ASSERT_NE(grid, nullptr);
    action(grid);
  });
  w.Type(line);
  EXPECT_EQ(driver.Handled(), 1);
}

TEST_F(GridCommand, TheDialogShowsSizesInTheChosenUnitAndKeepsTheStep)
{
  const struct {
    const char* what;
    const char* line;
    std::function<void(cMenuGrid*)> action;
    QStringList changed;
    QStringList after;  // stored aliases
  } cases[] = {
    {"mil to mm shows 1.27 and keeps 50 mil",
     "GRID",
     [](cMenuGrid* dialog) {
       cGridSettingsWidget* settings = dialog->GetSettings();
       // 50 mil are 50 x 0.0254 = 1.27 mm. Only the shown unit is written, so the distance stays
       // 50 counted in mil and is not rounded through the displayed text.
       settings->GetUnitBox()->setCurrentIndex(unitMm);
       EXPECT_EQ(settings->GetSizeEdit()->text(), QStringLiteral("1.27"));
       EXPECT_EQ(settings->GetAltEdit()->text(), QStringLiteral("5")) << "the alternate unit stays";
       dialog->GetOkButton()->click();
     },
     {"unit=\"mm\""},
     {}},
    {"a typed size counts in the shown unit",
     "GRID",
     [](cMenuGrid* dialog) {
       cGridSettingsWidget* settings = dialog->GetSettings();
       settings->GetUnitBox()->setCurrentIndex(unitMm);
       // A typed size moves the counting unit too: unitdist becomes mm together with distance 2,
       // whereas the case above changes only unit.
       settings->GetSizeEdit()->setText(QStringLiteral("2"));
       settings->GetMultipleEdit()->setText(QStringLiteral("3"));
       settings->GetDisplayGroup()->SetValue(0, true);
       settings->GetStyleGroup()->SetValue(0, true);
       dialog->GetOkButton()->click();
     },
     {"distance=\"2\"", "unitdist=\"mm\"", "unit=\"mm\"", "multiple=\"3\"", "display=\"yes\"", "style=\"dots\""},
     {}},
    {"Finest",
     "GRID",
     [](cMenuGrid* dialog) {
       dialog->GetSettings()->GetFinestButton()->click();
       dialog->GetSettings()->GetAltFinestButton()->click();
       dialog->GetOkButton()->click();
     },
     {"distance=\"0.003125\"", "unitdist=\"mic\"", "altdistance=\"0.003125\"", "altunitdist=\"mic\""},
     {}},
    {"Cancel changes nothing",
     "GRID",
     [](cMenuGrid* dialog) {
       dialog->GetSettings()->GetSizeEdit()->setText(QStringLiteral("7"));
       dialog->GetCancelButton()->click();
     },
     {},
     {}},
    {"an alias line ended by Enter stores the dialog's grid",
     "GRID = coarse mil 100",
     [](cMenuGrid* dialog) {
       // The dialog edits the grid of the alias: 25 replaces the 100 of the line, and OK writes
       // the full text to the store instead of the drawing.
       dialog->GetSettings()->GetSizeEdit()->setText(QStringLiteral("25"));
       dialog->GetOkButton()->click();
     },
     {},
     {"1=coarse;mil 25 1 Lines Off mil alt mil 5 mil"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = Open(edBoard);
    RunDialog(*w, QLatin1String(c.line), c.action);
    EXPECT_EQ(w->messages(), QStringList());
    EXPECT_EQ(Grid(*w), BoardDefaultWith(c.changed));
    EXPECT_EQ(StoredAliases(), c.after);
    EXPECT_EQ(w->command(), nullptr);
  }
  // Default goes back to the board default from the grid set above.
  auto w = Open(edBoard);
  w->Type(QStringLiteral("GRID mm 1 ON"));
  RunDialog(*w, QStringLiteral("GRID"), [](cMenuGrid* dialog) {
    ClickButton(dialog, QStringLiteral("&Default"));
    EXPECT_EQ(dialog->GetSettings()->GetSizeEdit()->text(), QStringLiteral("50"));
    dialog->GetOkButton()->click();
  });
  EXPECT_EQ(Grid(*w), QLatin1String(kBoardDefault));
}

TEST_F(GridCommand, TheDialogRefusesAMultipleOutOfRangeAndShowsTheHintInSchematics)
{
  auto w = Open(edBoard);
  cMessageAnswers answers;
  RunDialog(*w, QStringLiteral("GRID"), [&answers](cMenuGrid* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Grid"));
    EXPECT_EQ(dialog->GetSettings()->GetHint(), nullptr) << "boards get no hint";
    dialog->GetSettings()->GetMultipleEdit()->setText(QStringLiteral("0"));
    dialog->GetOkButton()->click();
    EXPECT_TRUE(dialog->isVisible()) << "the refused value keeps the dialog open";
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("'0' is not in the valid\nrange '1..100000'")});
    // After the refusal the dialog is still open, so it has to be cancelled for Type to return.
    dialog->GetCancelButton()->click();
  });
  EXPECT_EQ(Grid(*w), QLatin1String(kBoardDefault));

  auto sheet = Open(edSheet);
  RunDialog(*sheet, QStringLiteral("GRID"), [](cMenuGrid* dialog) {
    QLabel* hint = dialog->GetSettings()->GetHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("It's strongly recommended to use the default grid in schematics."));
    dialog->adjustSize();
    const QImage picture = SaveScreenshot(dialog, QStringLiteral("grid-dialog"));
    EXPECT_FALSE(picture.isNull());
    dialog->GetCancelButton()->click();
  });
}

TEST_F(GridCommand, TheLivePanelWritesTheDrawingAndKeepsAStepOfAtLeastOneUnit)
{
  auto w = Open(edBoard);
  cGridSettingsWidget panel(nullptr, &w->canvas(), &w->drawing()->GetGrid(), false);
  const auto enter = [](QLineEdit* edit, const char* text) {
    edit->setText(QLatin1String(text));
    // setText doesn't emit editingFinished, so the signal that Enter or leaving the field would
    // give is sent by hand.
    emit edit->editingFinished();
  };
  // The cases share one panel and one drawing, so their order counts: each expected list includes
  // what earlier cases changed, such as the 25 of the first.
  const struct {
    const char* what;
    std::function<void()> change;
    QStringList changed;
  } cases[] = {
    {"a size", [&] { enter(panel.GetSizeEdit(), "25"); }, {"distance=\"25\""}},
    {"a size of 0 keeps the step", [&] { enter(panel.GetSizeEdit(), "0"); }, {"distance=\"25\""}},
    {"a negative one too", [&] { enter(panel.GetSizeEdit(), "-3"); }, {"distance=\"25\""}},
    {"below one unit too, without a message",
     [&] {
       // Switching the shown unit keeps 25 mil; 0.001 then counts in mic, 0.32 units, and is
       // dropped without a message, while the command reports the same size.
       panel.GetUnitBox()->setCurrentIndex(unitMic);
       enter(panel.GetSizeEdit(), "0.001");
     },
     {"distance=\"25\"", "unit=\"mic\""}},
    {"the display", [&] { panel.GetDisplayGroup()->SetValue(0, true); }, {"distance=\"25\"", "unit=\"mic\"",
                                                                          "display=\"yes\""}},
    {"the alternate size", [&] { enter(panel.GetAltEdit(), "2"); }, {"distance=\"25\"", "unit=\"mic\"",
                                                                     "display=\"yes\"", "altdistance=\"2\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(w->messages(), QStringList());
    EXPECT_EQ(Grid(*w), BoardDefaultWith(c.changed));
    EXPECT_GE(w->settings().GetGridSnap().GetStep(0), 1.0);
  }
  // The command's change reaches the panel through the window.
  w->Type(QStringLiteral("GRID mm 1"));
  // The signal is emitted here by hand; the panel takes it as the cue to read the grid again and
  // shows 1 for 1 mm.
  emit w->window().ParameterChanged();
  EXPECT_EQ(panel.GetSizeEdit()->text(), QStringLiteral("1"));
  const QImage picture = SaveScreenshot(&panel, QStringLiteral("grid-panel"));
  EXPECT_FALSE(picture.isNull());
}

TEST(GridCommandProcess, AScriptedGridIsWrittenWithTheBoard)
{
  QTemporaryDir folder;
  const QString board = folder.filePath(QStringLiteral("design.brd"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"), board));
  // QFile::copy carries the permissions over, so a read-only source would give a board that WRITE
  // can't save.
  QFile::setPermissions(board, QFile::ReadOwner | QFile::WriteOwner);
  cProcessOptions options;
  // The window stays until the commands have run.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  // Runs the program as a process of its own on the copy. WRITE must come before QUIT, which ends
  // the process and lets the exit code be checked.
  const cProcessResult run = RunKelvo(
    {QStringLiteral("-C"), QStringLiteral("GRID MM 1 5 ON ALT MIL 10; WINDOW FIT; WRITE; QUIT"), board}, options);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QByteArray written = ReadFileBytes(board);
  const int at = written.indexOf("<grid ");
  ASSERT_GE(at, 0) << written.constData();
  EXPECT_EQ(written.mid(at, written.indexOf("/>", at) + 2 - at),
            QByteArray("<grid distance=\"1\" unitdist=\"mm\" unit=\"mm\" style=\"lines\" multiple=\"5\" display=\"yes\" "
                       "altdistance=\"10\" altunitdist=\"mil\" altunit=\"mil\"/>"));
}

} // namespace GridCommandTest
