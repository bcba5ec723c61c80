// The sheets of a schematic in its editor window: switching to a sheet and making a
// missing one, modules made on the way, stepping through all sheets, the views kept per
// sheet, and what the window shows meanwhile.
#include "Document/DocumentManager.h"
#include "checks/d_errors.h"
#include "checks/erc.h"
#include "commands/scriptreader.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindows.h"
#include "erc_list_reset.h"
#include "file_windows.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "screenshot.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace SchematicSheetsTest {

// Three main sheets and the module MEM with two, shown in a window on sheet 1.
struct tSheets {
  // A new schematic already has one sheet, so the two added here make three. The window opens on
  // sheet 1 only when the whole structure stands, and reports are collected after that, so told
  // starts empty.
  tSheets()
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    document = manager.CreateNewDocument(manager.FindTypeById("schematic"));
    oSchematic* schematic = document->GetDrawing()->GetSchematic();
    schematic->Add(new oSheet(nullptr));
    schematic->Add(new oSheet(nullptr));
    auto* module = new oModule(schematic);
    module->SetName(QStringLiteral("MEM"));
    schematic->Add(module);
    module->Add(new oSheet(nullptr));
    module->Add(new oSheet(nullptr));
    window = new cSchematicEditorWindow(document, 1);
    ClearCommandQueue(window->GetQueue());
    window->GetDrawWindow()->SetSurfaceSize(600, 400);
    // Each report becomes one string of kind, first sheet and second sheet, such as "3 .s0 .s4".
    // The receiver is the member context, which is declared last and so destroyed first; the
    // connection ends with it, before the list it writes to goes away.
    QObject::connect(window.data(), &cEditorWindow::SheetOrganisation, &context,
                     [this](eSheetOrganisation kind, const cSheetID& first, const cSheetID& second, const oSchematic*) {
                       told << QStringLiteral("%1 %2 %3").arg(int(kind)).arg(first.ToString(), second.ToString());
                     });
  }
  // The window may already be gone; then the QPointer is null and nothing is left to do. Otherwise
  // the running command is ended before the window is deleted. This happens in the body, while
  // answers and document are still alive.
  ~tSheets()
  {
    if (window) {
      window->EndCommand(true);
      delete window.data();
    }
  }
  oDrawing* drawing() { return window->GetDrawing(); }
  oSchematic* schematic() { return drawing()->GetSchematic(); }
  QString Current() { return drawing()->GetCurrentSheet()->GetSheetID().ToString(); }

  // Declared first, so it exists before the constructor body opens the window and outlives the
  // window's deletion.
  cMessageAnswers answers;
  ManagedRef document;
  QPointer<cSchematicEditorWindow> window;
  QStringList told;
  QObject context;
};

TEST(SchematicSheets, ASheetBeyondTheLastIsAddedInAStepThatUndoTakesBack)
{
  tSheets s;
  ASSERT_EQ(s.Current(), QStringLiteral(".s1"));
  cUndoHandler& undo = s.window->GetDrawWindow()->GetUndoHandler();
  const int steps = undo.GetStepCount();
  // Sheet 7 does not exist, but a number past the end means the next free one: with three sheets
  // present the new one becomes sheet 4, and no gap is left.
  ASSERT_TRUE(s.window->EditSheet(cSheetID(7, QString()), true, true));
  EXPECT_EQ(s.schematic()->GetSheetCount(), 4);
  EXPECT_EQ(s.Current(), QStringLiteral(".s4"));
  EXPECT_EQ(s.told, QStringList{QStringLiteral("3 .s0 .s4")}) << "shown: no sheet before, sheet 4 now";
  ASSERT_EQ(undo.GetStepCount(), steps + 1);
  // Steps are indexed from 0, so the count taken before the switch is the index of the step it
  // added.
  const cUndoStep* step = undo.GetStep(steps);
  EXPECT_TRUE(step->text.contains(QStringLiteral("New sheet")));
  oAny* first = s.schematic()->GetSheet(1);
  oAny* fourth = s.schematic()->GetSheet(4);
  std::vector<std::pair<int, oAny*>> events;
  for (const cUndoEvent* event : step->events)
    events.emplace_back(event->kind, event->first);
  // The switch is recorded on both sides of the insertion, sheet 1 before it and sheet 4 after it,
  // so undo has a sheet to go back to when sheet 4 leaves and redo has one to go forward to. Order
  // and object pointers must both match.
  const std::vector<std::pair<int, oAny*>> expected{
    {cUndoEvent::ShowSheet, first}, {cUndoEvent::Inserted, fourth}, {cUndoEvent::ShowSheet, fourth}};
  EXPECT_EQ(events, expected);
  TypeCommandLine(s.window, QStringLiteral("UNDO;"));
  EXPECT_EQ(s.schematic()->GetSheetCount(), 3);
  EXPECT_EQ(s.Current(), QStringLiteral(".s1"));
  TypeCommandLine(s.window, QStringLiteral("REDO;"));
  EXPECT_EQ(s.schematic()->GetSheetCount(), 4);
  EXPECT_EQ(s.Current(), QStringLiteral(".s4"));
  EXPECT_TRUE(s.answers.Messages().isEmpty()) << s.answers.Texts().join('\n').toStdString();
}

TEST(SchematicSheets, SwitchingWithoutRecordingLeavesTheLogAlone)
{
  struct tCase {
    const char* name;
    cSheetID sheet;
    bool record;
    const char* shown;
    int newSteps;
  };
  // Each case starts on .s1 with three main sheets and two in MEM. A number beyond the end is cut
  // to the next free one, so 9 gives .s4 and 5 in MEM gives MEM.m3; number 0 is taken as 1.
  const tCase cases[] = {
    {"an existing sheet, recorded", cSheetID(2, QString()), true, ".s2", 1},
    {"an existing sheet", cSheetID(2, QString()), false, ".s2", 0},
    {"number 0 is sheet 1", cSheetID(0, QString()), false, ".s1", 0},
    {"a new sheet", cSheetID(9, QString()), false, ".s4", 1},
    {"a module sheet", cSheetID(2, QStringLiteral("MEM")), true, "MEM.m2", 1},
    {"a new module sheet", cSheetID(5, QStringLiteral("MEM")), false, "MEM.m3", 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tSheets s;
    cUndoHandler& undo = s.window->GetDrawWindow()->GetUndoHandler();
    const int steps = undo.GetStepCount();
    EXPECT_TRUE(s.window->EditSheet(c.sheet, c.record, true));
    EXPECT_EQ(s.Current(), QLatin1String(c.shown));
    // A new sheet brackets itself even unrecorded: the step is empty, and dropped.
    EXPECT_LE(undo.GetStepCount() - steps, c.newSteps);
    // Recorded cases must meet newSteps exactly; for the others it is only an upper limit. So "an
    // existing sheet" with 0 allows no step at all, while "a new sheet" with 1 passes with no step
    // or with one.
    if (c.record) {
      EXPECT_EQ(undo.GetStepCount() - steps, c.newSteps);
    }
  }
}

TEST(SchematicSheets, NextAndPreviousRunThroughAllSheetsWithoutWrappingAround)
{
  struct tCase {
    const char* name;
    cSheetID from;
    bool forward;
    bool moved;
    const char* shown;
  };
  // The order is .s1, .s2, .s3, MEM.m1, MEM.m2. Stepping crosses from the main sheets into the
  // module and back, but at either end it returns false and stays where it is.
  const tCase cases[] = {
    {"from the last main sheet into the module", cSheetID(3, QString()), true, true, "MEM.m1"},
    {"back from the module", cSheetID(1, QStringLiteral("MEM")), false, true, ".s3"},
    {"forward on sheet 1", cSheetID(1, QString()), true, true, ".s2"},
    {"back on sheet 1", cSheetID(1, QString()), false, false, ".s1"},
    {"forward on the very last", cSheetID(2, QStringLiteral("MEM")), true, false, "MEM.m2"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tSheets s;
    ASSERT_TRUE(s.window->EditSheet(c.from, false, true));
    // Reaching the start sheet may itself have been reported, so the list is emptied to count just
    // the step's own report.
    s.told.clear();
    EXPECT_EQ(s.window->slotSelectNext(c.forward), c.moved);
    EXPECT_EQ(s.Current(), QLatin1String(c.shown));
    EXPECT_EQ(s.told.size(), c.moved ? 1 : 0);
  }
}

TEST(SchematicSheets, AMissingModuleIsMadeWhenAScriptRunsOrTheUserAgrees)
{
  struct tCase {
    const char* name;
    bool script;
    int answer;
    bool made;
    int questions;
  };
  const tCase cases[] = {
    {"while a script runs", true, 0, true, 0},
    {"the user agrees", false, mbYes, true, 1},
    {"the user declines", false, mbNo, false, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.scr"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("GRID;\n");
    file.close();
    tSheets s;
    cUndoHandler& undo = s.window->GetDrawWindow()->GetUndoHandler();
    const int steps = undo.GetStepCount();
    std::unique_ptr<cScriptReader> reader;
    if (c.script) {
      // Opening the reader on the drawing is what makes a script count as running; the test does
      // not execute its one GRID line. The reader must stay open across EditModuleSheet and is
      // closed right after it.
      reader = std::make_unique<cScriptReader>(path, s.drawing());
      ASSERT_TRUE(reader->Open());
    }
    // An answer of 0 means that none is queued, as no question is expected while a script runs.
    if (c.answer)
      s.answers.Answer(c.answer);
    // The question quotes the name with its .mod ending, but the module is stored as AMP without
    // it, which is why the lookup below uses the bare name. The new module starts with its sheet
    // 1, shown as AMP.m1.
    EXPECT_EQ(s.window->EditModuleSheet(QStringLiteral("AMP.mod"), 1, true, true), c.made);
    reader.reset();
    EXPECT_EQ(s.answers.Messages().size(), c.questions) << s.answers.Texts().join(QLatin1Char('\n')).toStdString();
    if (c.questions) {
      EXPECT_EQ(s.answers.Messages()[0].text, QStringLiteral("Create new module 'AMP.mod'?"));
    }
    EXPECT_EQ(s.schematic()->FindModule(QStringLiteral("AMP")) != nullptr, c.made);
    EXPECT_EQ(s.Current(), QLatin1String(c.made ? "AMP.m1" : ".s1"));
    // The sheet's step holds the new sheet; the module itself is in no step.
    EXPECT_EQ(undo.GetStepCount() - steps, c.made ? 1 : 0);
  }
}

TEST(SchematicSheets, SelectingAFindingSwitchesOnlyToASheetThatExists)
{
  struct tCase {
    const char* name;
    cSheetID sheet;
    const char* shown;
  };
  // The schematic has three main sheets and MEM has two, so sheet 5, module OLD and MEM's sheet 3
  // are missing. EditSheet would add a missing sheet; selecting a finding must leave the window on
  // .s1 instead.
  const tCase cases[] = {
    {"a sheet of the schematic", cSheetID(2, QString()), ".s2"},
    {"a module's sheet", cSheetID(2, QStringLiteral("MEM")), "MEM.m2"},
    {"a sheet removed since the run", cSheetID(5, QString()), ".s1"},
    {"a module renamed since the run", cSheetID(1, QStringLiteral("OLD")), ".s1"},
    {"a module's sheet removed since the run", cSheetID(3, QStringLiteral("MEM")), ".s1"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the sheets, so the reset object is destroyed after the window and its
    // document.
    tErcListReset reset;
    tSheets s;
    cErcErrorList run;
    run.push_back(new cErcError(113, c.sheet, 0, 0, 10, 10, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN,
                                QStringLiteral("R1")));
    cErcErrorHandler::Instance().TakeOverErrors(run, s.schematic());
    s.window->slotShowErrorWindow(cCommand::sewErc);
    cMenuErrors* errors = s.window->GetErrorsWindow();
    ASSERT_TRUE(errors);
    QTreeWidgetItem* warnings = errors->GetSection(cMenuErrors::SectionWarnings);
    ASSERT_EQ(warnings->childCount(), 1);
    // The whole design as text, to compare after the selection; the counts alone would miss a
    // change inside a sheet or module.
    const QString before = s.drawing()->WriteString();
    errors->GetTree()->setCurrentItem(warnings->child(0));
    EXPECT_EQ(s.Current(), QLatin1String(c.shown));
    EXPECT_TRUE(s.answers.Texts().isEmpty()) << s.answers.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(s.schematic()->GetSheetCount(), 3);
    EXPECT_EQ(s.schematic()->GetModules().Count(), 1);
    EXPECT_EQ(s.drawing()->WriteString(), before) << "selecting changes nothing of the design";
    EXPECT_EQ(cErcErrorHandler::Instance().GetCurrentError(), 0) << "the finding is shown all the same";
  }
}

TEST(SchematicSheets, ASheetShowsItsLastViewAndANewOneIsFitted)
{
  tSheets s;
  cDrawWindow* canvas = s.window->GetDrawWindow();
  ASSERT_TRUE(s.window->EditSheet(cSheetID(2, QString()), false, true));
  canvas->SetViewCenter(1000000, 2000000);
  canvas->SetViewSize(300000, 200000);
  int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // Read back from the canvas, because the area it settles on for this centre and size is what
  // must return later, not the numbers passed in.
  canvas->GetViewArea(x1, x2, y1, y2);
  ASSERT_TRUE(s.window->EditSheet(cSheetID(1, QString()), false, true));
  int32_t f1 = 0, f2 = 0, g1 = 0, g2 = 0;
  canvas->GetViewArea(f1, f2, g1, g2);
  EXPECT_NE(std::make_pair(f1, g1), std::make_pair(x1, y1)) << "sheet 1 was never shown with that view";
  ASSERT_TRUE(s.window->EditSheet(cSheetID(2, QString()), false, true));
  int32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  canvas->GetViewArea(a1, a2, b1, b2);
  EXPECT_EQ(a1, x1);
  EXPECT_EQ(a2, x2);
  EXPECT_EQ(b1, y1);
  EXPECT_EQ(b2, y2);
  // Sheet 3 was never visited: it shows as a fit does.
  ASSERT_TRUE(s.window->EditSheet(cSheetID(3, QString()), false, true));
  int32_t c1 = 0, c2 = 0, d1 = 0, d2 = 0;
  canvas->GetViewArea(c1, c2, d1, d2);
  // The area was taken before this fit. If sheet 3 was already fitted when it appeared, fitting
  // again changes nothing and both areas are equal.
  canvas->FitDrawing(false);
  int32_t e1 = 0, e2 = 0, h1 = 0, h2 = 0;
  canvas->GetViewArea(e1, e2, h1, h2);
  EXPECT_EQ(std::make_tuple(c1, c2, d1, d2), std::make_tuple(e1, e2, h1, h2));
  // Both have the sheet number 2; were the module name left out of the key, the two sheets would
  // share one stored view.
  EXPECT_NE(s.window->MakeSheetViewKey(cSheetID(2, QString())), s.window->MakeSheetViewKey(cSheetID(2, QStringLiteral("MEM"))));
}

TEST(SchematicSheets, TheWindowOnSheetTwoWithStatusAndProgress)
{
  tSheets s;
  ASSERT_TRUE(s.window->EditSheet(cSheetID(2, QString()), false, true));
  // Typed coordinates in millimetres.
  s.drawing()->GetSettings().GetGridSnap().Set(unitMm, unitMm, 1.0, unitMm, unitMm, 0.1);
  TypeCommandLine(s.window, QStringLiteral("NET (0 0) (60 0) (60 40);"));
  TypeCommandLine(s.window, QStringLiteral("NET (0 20) (40 20);"));
  TypeCommandLine(s.window, QStringLiteral("WINDOW FIT;"));
  s.window->PerformShowActivity(QStringLiteral("Checking sheet 2"));
  s.window->SetStatusDetail(QStringLiteral("of 3"));
  // The total comes first, then the part done: 2 of 3 is 66.6 percent, cut down to the 66 that the
  // window title shows.
  s.window->PerformShowProgress(3, 2);
  s.window->resize(900, 600);
  const QImage picture = SaveScreenshot(s.window, QStringLiteral("schematic-editor-sheet-2"));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(s.window->GetStatusMessageLabel()->text(), QStringLiteral("Checking sheet 2 of 3"));
  EXPECT_TRUE(s.window->windowTitle().contains(QStringLiteral("(66%)"))) << s.window->windowTitle().toStdString();
  EXPECT_EQ(s.Current(), QStringLiteral(".s2"));
}

} // namespace SchematicSheetsTest
