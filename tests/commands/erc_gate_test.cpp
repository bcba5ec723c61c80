// ERC: its last step compares the schematic with the open board of its name and links or
// unlinks the pair for annotation. The pairs are the consistency check's fixture files,
// opened in windows through the control panel as a user opens them.
#include "commands/d_erc.h"
#include "file_windows.h"

#include "checks/d_errors.h"
#include "checks/erc.h"
#include "checks/o_projec.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "u_ctrl/annotationindicator.h"
#include "UI/ControlPanel/u_panel.h"

#include "../application/window_cleanup.h"
#include "erc_list_reset.h"
#include "file_contents.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "activity_timer.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>
#include <vector>

namespace erc_gate_test {

// These texts are compared whole with the messages that were shown, so blank lines and full stops
// count. kProjectLongMessage is built on kGateMessage, and a change to the shared part therefore
// changes both expectations.
const QString kGateMessage =
    QStringLiteral("Board and schematic are not consistent!\n\nNo forward-/backannotation will be performed!");
const QString kProjectLongMessage = kGateMessage + QStringLiteral("\n\nUse the ERC command to get a detailed error report.");
const QString kProjectShortMessage = QStringLiteral("No forward-/backannotation will be performed!");
const QString kOverrideQuestion = QStringLiteral("Board and schematic are not consistent!\nDo you wish to perform "
                                                 "forward-/backannotation anyway (at your own risk)?");
const QString kImplicitPowerWarning =
    QStringLiteral("There is an inconsistency with implicit power pins!\n\nForward-/backannotation will still be "
                   "performed,\nbut the supply pin configuration needs to be checked!");
// This is only the tail of the status line. The tests compare it with endsWith, so the text before
// the dash is left open.
const QString kConsistentSummary = QStringLiteral(" - board and schematic are consistent.");

// A replacement in the text of the board file of the pair; each must occur once.
struct tPlant {
  // Both pointers refer to string literals, so a tPlant owns nothing and can be copied into the
  // rows freely.
  const char* from;
  const char* to;
};

// R1's element shows another value than its part.
const tPlant kValueDiffers{"value=\"10k\"", "value=\"22k\""};
// The implicit supply pin VCC of IC1 (pad 8) sits in GND on the board: only a
// difference of implicit power pins, which leaves the pair consistent.
const tPlant kImplicitPadOut{"<contactref element=\"IC1\" pad=\"8\"/>\n", ""};
// Puts the contact back right after the opening tag of GND. It must come after kImplicitPadOut in
// a row: applied first, it would leave two such contacts in the text, so the count of one in
// WritePair would fail and the removal would take both.
const tPlant kImplicitPadIntoGnd{"<signal name=\"GND\">\n", "<signal name=\"GND\">\n<contactref element=\"IC1\" pad=\"8\"/>\n"};

// The directory macro is joined to the path by literal concatenation, so it has to expand to a
// string literal.
QString FixtureText(const char* name)
{
  return QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/") + QLatin1String(name)));
}

// A consistency finding as "code|s1|...|s6".
QString FindingLine(const cErcError* finding)
{
  QStringList fields{QString::number(finding->GetCode())};
  // Text fields count from 1 and empty ones stay in the line, so there are always six separators.
  // A value difference with three texts reads 307|R1|10k|22k||| for this reason.
  for (int i = 1; i <= 6; ++i)
    fields << finding->GetTextField(i);
  return fields.join(QLatin1Char('|'));
}

QStringList ConsistencyFindings()
{
  // Findings of other types are skipped, so the expected lists depend only on the comparison of
  // the pair. The order of the program's list is kept and is part of what the rows check.
  QStringList lines;
  const cErcErrorHandler& list = cErcErrorHandler::Instance();
  for (int i = 0; i < list.GetErrorCount(false); ++i)
    if (list.GetError(i)->GetType() == cError::ERROR_TYPE_CONSISTENCY)
      lines << FindingLine(list.GetError(i));
  return lines;
}

// Holds what a run needs around its windows: a temporary directory for the pair, the environment
// pointing at it, and the recorder and answerer of messages. TearDown closes the windows before
// these members are destroyed, so the files and the answers outlive every window a test opened.
class ErcGate : public ::testing::Test
{
protected:
  // An ASSERT that fails in SetUp keeps the test body from running, so no test writes a pair
  // without a usable directory.
  void SetUp() override { ASSERT_TRUE(home.isValid()); }
  void TearDown() override { Close(); }
  // Runs after each table row and again from TearDown, so it also has to work with nothing open.
  // The ERC list is one instance for the whole program and is reset here, after the windows are
  // gone, so that the next row starts without the findings of this one.
  void Close()
  {
    CloseEditorWindowsAndPanel();
    tErcListReset::Reset();
  }

  // Board and schematic share the directory and the base name and differ only in the extension,
  // which is what makes them a pair.
  QString Path(const char* extension) const { return home.filePath(QStringLiteral("pair") + QLatin1String(extension)); }
  // The base pair with the plants in its board.
  void WritePair(const std::vector<tPlant>& plants)
  {
    QString board = FixtureText("consist-base.brd");
    for (const tPlant& plant : plants) {
      // QString::replace changes every occurrence. The count makes sure that a plant hits exactly
      // one place, and reports a fixture whose text no longer contains it.
      EXPECT_EQ(board.count(QString::fromUtf8(plant.from)), 1) << plant.from;
      board.replace(QString::fromUtf8(plant.from), QString::fromUtf8(plant.to));
    }
    // The same two paths are overwritten for each row, so the windows of the row before must be
    // closed first. ASSERT returns from the helper without a value, which is why WritePair returns
    // void.
    ASSERT_TRUE(WriteFileBytes(Path(".brd"), board.toUtf8()));
    ASSERT_TRUE(WriteFileBytes(Path(".sch"), FixtureText("consist-base.sch").toUtf8()));
  }
  cEditorWindow* Open(const char* extension) { return OpenFileEditorWindow(Path(extension)); }
  static void Type(cEditorWindow* window, const QString& text) { TypeCommandLine(window, text); }
  static int State(cEditorWindow* window) { return window->GetAnnotationIndicator()->GetState(); }
  static QString Tip(cEditorWindow* window) { return window->GetAnnotationIndicator()->toolTip(); }
  static oProject* Project() { return cControlPanel::Instance()->GetProject(); }
  QString Shown() const { return answers.Texts().join(QStringLiteral(" || ")); }
  // The steps of the window's log in which its drawing recorded the link.
  static int ConsistencySteps(cEditorWindow* window)
  {
    // Counts events, not steps: two link events in one step would give 2. An event whose first
    // object is another drawing does not count, so each window answers for its own side of the
    // link.
    const cUndoHandler& log = window->GetDrawWindow()->GetUndoHandler();
    int steps = 0;
    for (int i = 0; i < log.GetStepCount(); ++i)
      for (const cUndoEvent* event : log.GetStep(i)->events)
        if (event->kind == cUndoEvent::ProjectLinked && event->first == window->GetDrawing())
          ++steps;
    return steps;
  }

  // The directory must be declared before kelvoHome, whose initializer reads its path. Destruction
  // runs the other way round, so the variable is released while the directory still exists.
  QTemporaryDir home;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cMessageAnswers answers;
};

// The pair as a row sees it before ERC is typed in the schematic window.
struct tOpenPair {
  // Stays null in the row without a board. Element() dereferences it unchecked and is meant for
  // rows that open one.
  cEditorWindow* board = nullptr;
  cEditorWindow* schematic = nullptr;
  oElement* Element(const char* name) const
  {
    return board->GetDrawing()->GetBoard()->FindElement(QLatin1String(name));
  }
};


TEST_F(ErcGate, LinksConsistentPairsAndStopsAnnotationOfInconsistentOnes)
{
  // A pair that differs when it is opened stays unlinked, as the second test asserts. Setting the
  // value afterwards gives a pair that is consistent but not yet linked, and only ERC can then
  // account for the link.
  const auto mendValue = [](tOpenPair& pair) { pair.Element("R1")->SetValue(QStringLiteral("10k")); };
  const struct {
    const char* what;
    std::vector<tPlant> plants;
    bool withBoard;
    std::function<void(tOpenPair&)> prepare;  // after opening, before ERC
    const char* allowOverride;
    int answer;  // the answer queued for the question; 0 for none
    QStringList messages;
    QStringList findings;
    bool checked;
    bool consistent;
    bool linked;
    int state;  // both indicators; ignored without a board
  } cases[] = {
    {"no board open", {}, false, nullptr, "0", 0, {}, {}, false, false, false, 0},
    {"consistent and unlinked", {kValueDiffers}, true, mendValue, "0", 0, {}, {}, true, true, true, kAnnotationActive},
    {"consistent, with an implicit supply pin on another signal",
     {kValueDiffers, kImplicitPadOut, kImplicitPadIntoGnd},
     true,
     mendValue,
     "0",
     0,
     {kImplicitPowerWarning},
     {"301|IC1|P|VCC|8|VCC|GND"},
     true,
     true,
     true,
     kAnnotationActive},
    {"inconsistent, no override", {kValueDiffers}, true, nullptr, "0", 0, {kGateMessage}, {"307|R1|10k|22k|||"}, true,
     false, false, kAnnotationNotActive},
    {"a linked pair made inconsistent while annotation was suspended",
     {},
     true,
     [](tOpenPair& pair) {
       // This pair opens without a plant. Annotation is suspended before the edit and resumed
       // after the step has ended, so the part keeps 10k while the element gets 22k, which is what
       // the expected finding 307 shows.
       oDrawing* drawing = pair.board->GetDrawing();
       SendProjectEvent(drawing, peSuspendAnnotation);
       drawing->BeginUndoStep(QStringLiteral("Value"));
       pair.Element("R1")->ChangeValue(QStringLiteral("22k"));
       drawing->EndUndoStep(0);
       SendProjectEvent(drawing, peResumeAnnotation);
     },
     "0",
     0,
     {kProjectShortMessage, kGateMessage},
     {"307|R1|10k|22k|||"},
     true,
     false,
     false,
     kAnnotationNotActive},
    {"inconsistent, override allowed and refused", {kValueDiffers}, true, nullptr, "1", mbNo,
     {kOverrideQuestion, kGateMessage}, {"307|R1|10k|22k|||"}, true, false, false, kAnnotationNotActive},
    // The project finds the pair inconsistent itself and refuses: the user hears that,
    // and not that annotation goes on with implicit power pins.
    {"inconsistent with an implicit supply pin difference, override allowed and taken",
     {kValueDiffers, kImplicitPadOut, kImplicitPadIntoGnd},
     true,
     nullptr,
     "1",
     mbYes,
     {kOverrideQuestion, kProjectLongMessage},
     {"307|R1|10k|22k|||", "301|IC1|P|VCC|8|VCC|GND"},
     true,
     false,
     false,
     kAnnotationNotActive},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WritePair(c.plants);
    // Set before the windows open and held until the end of the row, so it covers opening as well
    // as the ERC run.
    cScopedSetting allowOverride("Erc.AllowUserOverrideConsistencyCheck", c.allowOverride);
    tOpenPair pair;
    if (c.withBoard) {
      ASSERT_TRUE(pair.board = Open(".brd"));
    }
    ASSERT_TRUE(pair.schematic = Open(".sch"));
    if (c.prepare)
      c.prepare(pair);
    // Drops the messages from opening and preparing, such as the one a differing pair gives when
    // its second file opens. What the row expects is therefore what ERC itself shows.
    answers.Clear();
    if (c.answer)
      answers.Answer(c.answer);

    Type(pair.schematic, QStringLiteral("ERC;"));
    // Compared as joined standard strings, so a failure prints both texts readably and a wrong
    // order fails as well as a wrong message.
    EXPECT_EQ(Shown().toStdString(), c.messages.join(QStringLiteral(" || ")).toStdString());
    EXPECT_EQ(ConsistencyFindings().join(QLatin1Char('\n')).toStdString(), c.findings.join(QLatin1Char('\n')).toStdString());
    const cErcErrorHandler& list = cErcErrorHandler::Instance();
    EXPECT_EQ(list.IsConsistencyChecked(), c.checked);
    EXPECT_EQ(list.IsConsistent(), c.consistent);
    WaitForActivityTimer();
    // Compares two booleans: an inconsistent or unchecked pair must not end its status line with
    // the summary.
    EXPECT_EQ(pair.schematic->GetStatusLine().endsWith(kConsistentSummary), c.consistent)
        << pair.schematic->GetStatusLine().toStdString();
    EXPECT_EQ(Project()->IsActive(), c.linked);
    if (pair.board) {
      EXPECT_EQ(State(pair.board), c.state);
      EXPECT_EQ(State(pair.schematic), c.state);
      // Asked with its own drawing, the board must name the schematic as partner when linked, and
      // nothing otherwise.
      EXPECT_EQ(pair.board->GetDrawing()->GetPartnerDrawing(pair.board->GetDrawing()),
                c.linked ? pair.schematic->GetDrawing() : nullptr);
    }
    Close();
  }
}

TEST_F(ErcGate, AUserMendsAnInconsistentPairAndTheSecondErcLinksIt)
{
  WritePair({kValueDiffers});
  cEditorWindow* board = Open(".brd");
  cEditorWindow* schematic = Open(".sch");
  ASSERT_TRUE(board && schematic);
  // Opening alone already compares the pair and gives the long message once, before any ERC.
  EXPECT_EQ(answers.Texts(), QStringList{kProjectLongMessage});
  EXPECT_FALSE(Project()->IsActive());
  EXPECT_EQ(Tip(board), QStringLiteral("f/b annotation is not active"));
  EXPECT_EQ(Tip(schematic), QStringLiteral("f/b annotation is not active"));

  answers.Clear();
  Type(schematic, QStringLiteral("ERC;"));
  EXPECT_EQ(answers.Texts(), QStringList{kGateMessage});
  cMenuErrors* errors = schematic->GetErrorsWindow();
  ASSERT_TRUE(errors);
  EXPECT_TRUE(errors->isVisible());
  const QTreeWidget* tree = errors->GetTree();
  const QTreeWidgetItem* section = nullptr;
  // The heading carries the number of findings, so a section with any other count is not taken and
  // the assertion below stops the test. Sections of other kinds are passed over.
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->text(0) == QStringLiteral("Consistency errors (1)"))
      section = tree->topLevelItem(i);
  ASSERT_TRUE(section) << "no consistency section with one finding";
  ASSERT_EQ(section->childCount(), 1);
  SaveScreenshot(errors, QStringLiteral("erc_gate_errors"));
  EXPECT_TRUE(section->child(0)->text(0).contains(QStringLiteral("R1"))) << section->child(0)->text(0).toStdString();
  EXPECT_EQ(ConsistencyFindings(), QStringList{QStringLiteral("307|R1|10k|22k|||")});
  EXPECT_FALSE(Project()->IsActive());

  // The user has added a sheet to the schematic meanwhile, and sets the element's value
  // equal to the part's; annotation is off, so neither side hears of the other's edit.
  oDrawing* schematicDrawing = schematic->GetDrawing();
  // With this sheet and the value edit below, each drawing has a step of its own that the other
  // did not take part in. The link must still come about over these separate histories.
  schematicDrawing->BeginUndoStep(QStringLiteral("Sheet"));
  schematicDrawing->AddObject(new oSheet(schematicDrawing->GetSchematic()), schematicDrawing->GetSchematic(), nullptr);
  schematicDrawing->EndUndoStep(0);
  oDrawing* boardDrawing = board->GetDrawing();
  boardDrawing->BeginUndoStep(QStringLiteral("Value"));
  boardDrawing->GetBoard()->FindElement(QStringLiteral("R1"))->ChangeValue(QStringLiteral("10k"));
  boardDrawing->EndUndoStep(0);
  answers.Clear();
  Type(schematic, QStringLiteral("ERC;"));
  EXPECT_TRUE(answers.Texts().isEmpty()) << Shown().toStdString();
  EXPECT_TRUE(ConsistencyFindings().isEmpty());
  WaitForActivityTimer();
  EXPECT_TRUE(schematic->GetStatusLine().endsWith(kConsistentSummary)) << schematic->GetStatusLine().toStdString();
  ASSERT_TRUE(Project()->IsActive());
  EXPECT_EQ(Tip(board), QStringLiteral("f/b annotation is active"));
  EXPECT_EQ(Tip(schematic), QStringLiteral("f/b annotation is active"));
  // The link is recorded exactly once on each side, although it was ERC in the schematic window
  // that made it.
  EXPECT_EQ(ConsistencySteps(board), 1);
  EXPECT_EQ(ConsistencySteps(schematic), 1);

  // Linked, a part rename renames the element in the same step.
  schematicDrawing->BeginUndoStep(QStringLiteral("Name"));
  // Only the schematic opens a step here. The element's new name must come from annotation.
  schematicDrawing->GetSchematic()->FindPart(QStringLiteral("R1"))->ChangeName(QStringLiteral("R11"));
  schematicDrawing->EndUndoStep(0);
  EXPECT_TRUE(boardDrawing->GetBoard()->FindElement(QStringLiteral("R11")));
  EXPECT_FALSE(boardDrawing->GetBoard()->FindElement(QStringLiteral("R1")));
  // Undo is called on the schematic's log alone and must bring back both names, which shows that
  // the board's rename belongs to the same step.
  schematic->GetDrawWindow()->GetUndoHandler().Undo(false);
  EXPECT_TRUE(boardDrawing->GetBoard()->FindElement(QStringLiteral("R1"))) << "undone with the part's rename";
  EXPECT_TRUE(schematicDrawing->GetSchematic()->FindPart(QStringLiteral("R1")));
}

} // namespace erc_gate_test
