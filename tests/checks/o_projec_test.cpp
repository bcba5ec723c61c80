/*
 * Pairs a board drawing with a schematic drawing through oProject and checks when the link becomes
 * active, how it is lost, and how events and partner lookups pass through it. The window fixtures
 * put each drawing into an editor window, so that undo logs, annotation indicators and message
 * boxes can be read once SetSchematic and SetBoard have run. A spy subclass of oProject replaces
 * the event handlers and records event types, which shows what an inactive, suspended or busy
 * project lets through. The partner tests work on bare drawings and compare the names that a
 * lookup returns. tPairedWindows and tPartnerDesign take both drawings out of the project in their
 * destructors, while the drawings still exist.
 */
#include "checks/o_projec.h"

#include "Document/DocumentManager.h"
#include "commands/undo.h"
#include "editor/alertdisplay.h"
#include "editor/editorwindow.h"
#include "editor/editorwindowcore.h"
#include "geometry/nametable.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_modinst.h"
#include "model/o_multip.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_sheet.h"
#include "model/o_module.h"
#include "model/o_signal.h"
#include "u_ctrl/annotationindicator.h"

#include "../model/library_objects.h"
#include "../model/drawing_pair.h"
#include "../model/test_schematic.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both texts are compared with the message box character by character, so a change of wording or
// line breaks in the program has to be repeated here.
const QString kShortWarning = QStringLiteral("No forward-/backannotation will be performed!");
const QString kLongWarning = QStringLiteral(
    "Board and schematic are not consistent!\n\nNo forward-/backannotation will be performed!\n\n"
    "Use the ERC command to get a detailed error report.");

// The returned handle keeps the document alive. The fixture holds one and the window gets another
// through SetDocument, so both must be dropped before the document goes.
ManagedRef NewDocument(const char* type)
{
  cDocumentManager& manager = cDocumentManager::Instance();
  return manager.CreateNewDocument(manager.FindTypeById(type));
}

// A board and a schematic shown in their editor windows, not yet paired.
struct tWindows {
  // Members are built in this order and destroyed in reverse: the answers are in place before the
  // first document exists and outlast both windows, and the windows go before the handles of the
  // documents they show.
  cMessageAnswers answers;
  ManagedRef boardDocument = NewDocument("board");
  ManagedRef schematicDocument = NewDocument("schematic");
  cEditorWindow boardWindow{wkBoard};
  cEditorWindow schematicWindow{wkSchematic};
  oLibrary library;

  // The file paths are set here, ahead of any pairing, because the project compares them when it
  // decides whether the two drawings belong together.
  tWindows(const QString& boardPath, const QString& schematicPath)
  {
    boardWindow.SetDocument(boardDocument);
    schematicWindow.SetDocument(schematicDocument);
    Board()->SetFilePath(boardPath);
    Schematic()->SetFilePath(schematicPath);
    // A log records the link only when there is a step before it to undo.
    Board()->BeginUndoStep(QStringLiteral("edit"));
    Board()->AddObject(new TestObjects::tItem(QStringLiteral("x"), 1), Board()->GetBoard(), nullptr);
    Board()->EndUndoStep();
    Schematic()->BeginUndoStep(QStringLiteral("edit"));
    Schematic()->AddObject(new oSheet(Schematic()->GetSchematic()), Schematic()->GetSchematic(), nullptr);
    Schematic()->EndUndoStep();
  }
  oDrawing* Board() { return boardDocument->GetDrawing(); }
  oDrawing* Schematic() { return schematicDocument->GetDrawing(); }
  cUndoHandler& BoardLog() { return boardWindow.GetDrawWindow()->GetUndoHandler(); }
  cUndoHandler& SchematicLog() { return schematicWindow.GetDrawWindow()->GetUndoHandler(); }
  int BoardState() { return boardWindow.GetAnnotationIndicator()->GetState(); }
  int SchematicState() { return schematicWindow.GetAnnotationIndicator()->GetState(); }
  // An element of no part that a signal uses: the consistency check refuses the pair.
  void MakeInconsistent()
  {
    oPackage* package = LibraryObjects::AddPackage(library, QStringLiteral("R0805"));
    // This one pad gives the element its only contact. It has to be in the package before
    // ApplyPackage, since GetContacts().front() further down needs a list that is not empty.
    LibraryObjects::AddSmd(*package, QStringLiteral("1"), 0, 0);
    oBoard* board = Board()->GetBoard();
    auto* element = new oElement(board);
    element->SetName(QStringLiteral("R8"));
    element->ApplyPackage(package);
    board->Insert(element);
    auto* signal = new oSignal(board);
    signal->SetName(QStringLiteral("N$1"));
    board->Insert(signal);
    auto* reference = new oContactRef(signal);
    reference->Set(element, element->GetContacts().front()->ToContact());
    signal->Insert(reference);
  }
  // Each step as its description, and the kinds of its events after a colon.
  static QStringList Steps(cUndoHandler& log)
  {
    // The step text is split at tabs and its second field is the description. Event kinds are
    // appended with no separator, so the digits of several events run together. Steps named "edit"
    // are the fixture's own preparation and are listed without kinds.
    QStringList steps;
    for (int i = 0; i < log.GetStepCount(); ++i) {
      QString step = log.GetStep(i)->text.section(QLatin1Char('\t'), 1, 1);
      if (step != QLatin1String("edit")) {
        step += QLatin1Char(':');
        for (const cUndoEvent* event : log.GetStep(i)->events)
          step += QString::number(event->kind);
      }
      steps << step;
    }
    return steps;
  }
};

// Windows paired by a project; the project goes first and lets both drawings go.
struct tPairedWindows : tWindows {
  oProject project;

  // The name check is switched before Pair() runs, so that it is already in force when the second
  // drawing arrives.
  tPairedWindows(const QString& boardPath, const QString& schematicPath, bool checkNames = true)
      : tWindows(boardPath, schematicPath)
  {
    project.SetCheckFileNames(checkNames);
  }
  // Kept apart from the constructor so that a test can change the drawings first, as
  // MakeInconsistent() does. The link is decided once both drawings are in, here with the board as
  // the second one.
  void Pair()
  {
    project.SetSchematic(Schematic());
    project.SetBoard(Board());
  }
  // The body of a destructor runs before members and base are destroyed, so both drawings still
  // exist when the project releases them. A test may have taken the board out already; setting
  // nullptr a second time has to be harmless.
  ~tPairedWindows()
  {
    project.SetBoard(nullptr);
    project.SetSchematic(nullptr);
  }
};

// File names are judged first, then content. "/p/b.brd" and "/p/B.sch" pair, so the case of the
// base name does not count, while "/q/b.sch" is refused for its directory alone. With the name
// check off even b and c pair. A name mismatch ends in kAnnotationNotPossible with the short text,
// an inconsistent pair with matching names in kAnnotationNotActive with the long one.
TEST(ProjectPair, PairsByFileNameAndConsistency)
{
  struct Case {
    const char* board;
    const char* schematic;
    bool checkNames;
    bool inconsistent;
    bool active;
    int state;
    // Null means that no message box at all may appear.
    const QString* warning;
  } cases[] = {
      {"/p/b.brd", "/p/B.sch", true, false, true, kAnnotationActive, nullptr},
      {"/p/b.brd", "/p/c.sch", true, false, false, kAnnotationNotPossible, &kShortWarning},
      {"/p/b.brd", "/q/b.sch", true, false, false, kAnnotationNotPossible, &kShortWarning},
      {"/p/b.brd", "/p/c.sch", false, false, true, kAnnotationActive, nullptr},
      {"/p/a.brd", "/p/a.sch", true, true, false, kAnnotationNotActive, &kLongWarning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.board), QLatin1String(c.schematic)).toStdString());
    tPairedWindows pair(QLatin1String(c.board), QLatin1String(c.schematic), c.checkNames);
    if (c.inconsistent)
      pair.MakeInconsistent();
    // The consistency check runs as part of pairing, so the stray element has to be on the board
    // before this call.
    pair.Pair();
    EXPECT_EQ(pair.project.IsActive(), c.active);
    EXPECT_EQ(pair.BoardState(), c.state);
    EXPECT_EQ(pair.SchematicState(), c.state);
    // A refused pair has no partner, although the project was given both drawings.
    EXPECT_EQ(pair.project.GetPartnerDrawing(pair.Board()), c.active ? pair.Schematic() : nullptr);
    EXPECT_EQ(pair.BoardLog().GetPartner(), c.active ? &pair.SchematicLog() : nullptr);
    EXPECT_EQ(pair.SchematicLog().GetPartner(), c.active ? &pair.BoardLog() : nullptr);
    const QStringList shown = pair.answers.Texts();
    if (c.warning) {
      // This has to be an ASSERT: front() on an empty list is undefined, so the test must stop
      // here when no message came.
      ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
      EXPECT_EQ(shown.front(), *c.warning);
      EXPECT_EQ(pair.answers.Messages().front().flags, 0x402);
    } else {
      EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
    }
    // One link event per drawing, the board's first; the partner log holds its place.
    QStringList boardSteps{QStringLiteral("edit")};
    QStringList schematicSteps{QStringLiteral("edit")};
    // Each log grows by two steps and both stay equally long. The board's link is 13 in its own
    // log and 7 in the schematic's, then the schematic's link is 13 in its own log and 7 in the
    // board's. A refused pair records nothing.
    if (c.active) {
      boardSteps << QStringLiteral("Consistency:13") << QStringLiteral("Consistency:7");
      schematicSteps << QStringLiteral("Consistency:7") << QStringLiteral("Consistency:13");
    }
    EXPECT_EQ(tWindows::Steps(pair.BoardLog()), boardSteps);
    EXPECT_EQ(tWindows::Steps(pair.SchematicLog()), schematicSteps);
  }
}

// State 7 stands for a value outside the known range and must look like state 0. One window serves
// all rows, so the order matters: row 7 follows row 4 and thereby also shows that the severed
// alert is cleared again by the next state.
TEST(ProjectPair, TheIndicatorShowsEachStateWithItsToolTip)
{
  struct Case {
    int state;
    const char* tip;
    QIcon::Mode mode;
  } cases[] = {
      {0, "f/b annotation is not available", QIcon::Disabled}, {1, "f/b annotation is active", QIcon::Active},
      {2, "f/b annotation is not possible", QIcon::Normal},    {3, "f/b annotation is not active", QIcon::Selected},
      {4, "f/b annotation has been severed", QIcon::Selected}, {7, "f/b annotation is not available", QIcon::Disabled},
  };
  cEditorWindow window(wkBoard);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    window.AnnotationStateChanged(c.state);
    EXPECT_EQ(window.GetAnnotationIndicator()->toolTip(), QLatin1String(c.tip));
    EXPECT_EQ(window.GetAnnotationIndicator()->GetIconMode(), c.mode);
    EXPECT_EQ(window.GetCore()->GetAlertDisplay()->GetText(), c.state == 4 ? QStringLiteral("F/B Annotation has been severed!") : QString());
  }
}

TEST(ProjectPair, UndoingTheConsistencyStepTurnsAnnotationOffAndRedoDoesNotTurnItOn)
{
  tPairedWindows pair(QStringLiteral("/p/a.brd"), QStringLiteral("/p/a.sch"));
  pair.Pair();
  ASSERT_TRUE(pair.project.IsActive());
  // Drops what was collected so far, so that the warning found below can only come from the undo.
  pair.answers.Clear();
  // The last step in the schematic's log is its own link step, so a single undo is enough to take
  // the link away. Redo puts the step back but does not bring the link back with it.
  pair.SchematicLog().Undo(false);
  EXPECT_FALSE(pair.project.IsActive());
  EXPECT_EQ(pair.SchematicState(), kAnnotationNotActive);
  EXPECT_TRUE(pair.answers.Contains(kShortWarning)) << "event 1 without a drawing";
  pair.SchematicLog().Redo(false);
  EXPECT_FALSE(pair.project.IsActive());
}

TEST(ProjectPair, LosingAMemberSeversTheLink)
{
  for (bool closeWindow : {false, true}) {
    SCOPED_TRACE(closeWindow ? "board window closed" : "board drawing destroyed");
    // A fresh set for each round, because the first round leaves the link severed and the log
    // shortened.
    auto windows = std::make_unique<tPairedWindows>(QStringLiteral("/p/a.brd"), QStringLiteral("/p/a.sch"));
    tPairedWindows& pair = *windows;
    pair.Pair();
    ASSERT_TRUE(pair.project.IsActive());
    // A step of the board alone: the schematic's log holds its place only.
    pair.Board()->BeginUndoStep(QStringLiteral("route"));
    pair.Board()->AddObject(new TestObjects::tItem(QStringLiteral("w"), 1), pair.Board()->GetBoard(), nullptr);
    pair.Board()->EndUndoStep();
    // Establishes the starting point: of the four steps, the two with kind 7 belong to the board
    // and only hold a place here.
    ASSERT_EQ(tWindows::Steps(pair.SchematicLog()),
              (QStringList{QStringLiteral("edit"), QStringLiteral("Consistency:7"), QStringLiteral("Consistency:13"),
                           QStringLiteral("route:7")}));
    if (closeWindow) {
      pair.project.SetBoard(nullptr);
    } else {
      // The document goes with the last handle; the drawing tells its owner.
      pair.boardWindow.SetDocument(ManagedRef());
      // The window has given up its handle, so this drops the last one. From here on nothing in
      // this round may go through Board(), which reads boardDocument.
      pair.boardDocument = ManagedRef();
    }
    EXPECT_EQ(pair.project.GetBoardDrawing(), nullptr);
    EXPECT_FALSE(pair.project.IsActive());
    EXPECT_EQ(pair.SchematicState(), kAnnotationSevered);
    EXPECT_EQ(pair.schematicWindow.GetCore()->GetAlertDisplay()->GetText(), QStringLiteral("F/B Annotation has been severed!"));
    EXPECT_EQ(pair.SchematicLog().GetPartner(), nullptr);
    // Asked of the class and not of this project, so the severed state is still known where no
    // project object is at hand.
    EXPECT_EQ(oProject::GetStartState(), kAnnotationSevered);
    // What only the board could undo is no longer offered in the schematic.
    EXPECT_EQ(tWindows::Steps(pair.SchematicLog()), (QStringList{QStringLiteral("edit"), QStringLiteral("Consistency:13")}));
    // The two steps of kind 7 are gone, which leaves two of the four. Both are done, so the
    // position stands at the end of the shortened log.
    EXPECT_EQ(pair.SchematicLog().GetUndoPosition(), 2);
  }
}

// The project is destroyed with both drawings still in it; no SetBoard(nullptr) comes first. Its
// destructor alone has to unpair the logs and clear the board's parent, or the surviving windows
// would keep pointers to an object that is gone.
TEST(ProjectPair, AProjectThatGoesUnpairsTheUndoLogs)
{
  tWindows windows(QStringLiteral("/p/a.brd"), QStringLiteral("/p/a.sch"));
  {
    oProject project;
    project.SetSchematic(windows.Schematic());
    project.SetBoard(windows.Board());
    // Without this the checks after the block would also pass for logs that had never been paired.
    ASSERT_EQ(windows.BoardLog().GetPartner(), &windows.SchematicLog());
  }
  EXPECT_EQ(windows.BoardLog().GetPartner(), nullptr);
  EXPECT_EQ(windows.SchematicLog().GetPartner(), nullptr);
  EXPECT_EQ(windows.Board()->Parent(), nullptr);
}

// The current tables are reached through free functions without arguments, so the choice is shared
// by the whole program and would outlive the project if it were not reset. Addresses are compared
// because it matters which table is in use, not what it contains.
TEST(ProjectPair, AnActiveProjectThatGoesLeavesTheBoardItsOwnNameTables)
{
  tWindows windows(QStringLiteral("/p/a.brd"), QStringLiteral("/p/a.sch"));
  {
    oProject project;
    project.SetSchematic(windows.Schematic());
    project.SetBoard(windows.Board());
    ASSERT_TRUE(project.IsActive());
    EXPECT_EQ(&CurrentPartTable(), &PartNameTable()) << "elements named like parts while paired";
    EXPECT_EQ(&CurrentNetTable(), &NetNameTable());
  }
  EXPECT_EQ(&CurrentPartTable(), &ElementNameTable()) << "a lone board's elements are E$ again";
  EXPECT_EQ(&CurrentNetTable(), &SignalNameTable());
}

TEST(ProjectPair, HostedModeShowsNoBoxAndReportOffAlwaysEndsInactive)
{
  tPairedWindows pair(QStringLiteral("/p/a.brd"), QStringLiteral("/p/a.sch"));
  pair.Pair();
  ASSERT_TRUE(pair.project.IsActive());
  // The drawings have not changed since they were found consistent, so the false result and the
  // lost link come from the argument alone. The same pair passes again with true.
  EXPECT_FALSE(pair.project.CheckConsistency(false));
  EXPECT_EQ(pair.BoardState(), kAnnotationNotActive);
  EXPECT_TRUE(pair.project.CheckConsistency(true));
  pair.answers.Clear();
  // The event carries no drawing, the same case as in the undo test. HandleEvent returning true
  // means only that the event was taken care of; the link is off afterwards and the short warning
  // is shown, even for a consistent pair.
  cProjectEvent recheck(peReevaluateLink);
  EXPECT_TRUE(pair.project.HandleEvent(recheck));
  EXPECT_FALSE(pair.project.IsActive());
  EXPECT_EQ(pair.answers.Texts(), QStringList{kShortWarning});
}

// Counts the events that reach each kind of handler.
class tSpyProject : public oProject
{
public:
  // Types in order of arrival, repeats included, so a comparison with a list checks order and
  // number as well as presence.
  QList<int> seen;
  // May stay empty; Note() then only records.
  std::function<void(cProjectEvent&)> onEvent;

protected:
  // The type is recorded before the callback runs, so an event that got through from inside the
  // callback would stand after the one that caused it.
  void Note(cProjectEvent& event)
  {
    seen << event.type;
    if (onEvent)
      onEvent(event);
  }
  // The overrides do not call the base class, so an event that passes the gate is noted but
  // changes nothing in either drawing.
  void AnnotatePartsAndElements(cProjectEvent& event) override { Note(event); }
  void AnnotateNetsAndSignals(cProjectEvent& event) override { Note(event); }
  void AnnotateModuleInstances(cProjectEvent& event) override { Note(event); }
  void CollectPartnerNames(cProjectEvent& event) override { Note(event); }
};

struct tSpyPair : TestObjects::tProjectPair<tSpyProject> {
  // The event is handed to the board and not to the project, so it also has to find its way up to
  // the owner. The result tells whether it was handled, which is not the same as having reached a
  // handler.
  bool Send(int type)
  {
    cProjectEvent event(type, board->GetBoard());
    return board->GetBoard()->HandleEvent(event);
  }
};

TEST(ProjectEvents, TheGate)
{
  {
    SCOPED_TRACE("inactive");
    tSpyPair pair;
    pair.project.SetBoard(pair.board);
    // With only a board in the project there is no link, and the event is reported as not handled.
    // Compare the suspended case below, where it is dropped but counts as handled.
    EXPECT_FALSE(pair.Send(peNetRenamed));
    EXPECT_TRUE(pair.project.seen.isEmpty());
    EXPECT_EQ(pair.project.GetPartnerDrawing(pair.board), nullptr);
    pair.project.SetSchematic(pair.schematic);
  }
  {
    SCOPED_TRACE("suspended twice, resumed once");
    tSpyPair pair;
    pair.Pair();
    ASSERT_TRUE(pair.project.IsActive());
    // Suspensions are counted: the count goes to 1, 2 and back to 1, and the project stays closed
    // until the second resume brings it to 0.
    EXPECT_TRUE(pair.Send(peSuspendAnnotation));
    EXPECT_TRUE(pair.Send(peSuspendAnnotation));
    EXPECT_TRUE(pair.Send(peResumeAnnotation));
    EXPECT_EQ(pair.project.GetSuspendCount(), 1);
    EXPECT_EQ(pair.project.GetPartnerDrawing(pair.board), nullptr);
    EXPECT_TRUE(pair.Send(peNetRenamed)) << "skipped counts as handled";
    EXPECT_TRUE(pair.project.seen.isEmpty());
    EXPECT_TRUE(pair.Send(peResumeAnnotation));
    EXPECT_EQ(pair.project.GetPartnerDrawing(pair.board), pair.schematic);
    EXPECT_TRUE(pair.Send(peNetRenamed));
    // One entry, although peNetRenamed was sent twice: the event dropped during the suspension is
    // not delivered later.
    EXPECT_EQ(pair.project.seen, QList<int>{peNetRenamed});
  }
  {
    SCOPED_TRACE("raised by a handler");
    tSpyPair pair;
    pair.Pair();
    // The callback runs while the project is still inside the handler, which is what IsBusy()
    // reports. An event raised then returns true but is not dispatched, so a change made in answer
    // to an event does not bounce between the drawings.
    pair.project.onEvent = [&](cProjectEvent& event) {
      EXPECT_TRUE(pair.project.IsBusy());
      if (event.type == pePartRenamed) {
        cProjectEvent echo(peElementRenamed);
        EXPECT_TRUE(pair.board->GetBoard()->HandleEvent(echo));
        // A suspension inside a handler still balances.
        EXPECT_TRUE(pair.Send(peSuspendAnnotation));
        EXPECT_TRUE(pair.Send(peResumeAnnotation));
      }
    };
    EXPECT_TRUE(pair.Send(pePartRenamed));
    EXPECT_EQ(pair.project.seen, QList<int>{pePartRenamed});
    EXPECT_FALSE(pair.project.IsBusy());
    EXPECT_EQ(pair.project.GetSuspendCount(), 0);
  }
}

// Type 1, peReevaluateLink, is left out because it can turn the link off, and all later types
// would then be refused.
TEST(ProjectEvents, EachTypeIsDispatchedOnce)
{
  tSpyPair pair;
  pair.Pair();
  for (int type = 2; type <= 43; ++type) {
    if (type == peDrawingDestroyed)
      continue;
    EXPECT_TRUE(pair.Send(type)) << type;
    // Has to be undone at once: peSuspendAnnotation is 38, and types 39 to 43 would otherwise be
    // skipped and missing from the list. peResumeAnnotation, 35, comes earlier with nothing
    // suspended, and 36 and 37 still arrive, so a surplus resume does not upset the count.
    if (type == peSuspendAnnotation) {
      EXPECT_TRUE(pair.Send(peResumeAnnotation));
    }
  }
  // Suspend, resume and peGroupAttributeChanged return true above but reach no handler, so they
  // are not expected here.
  QList<int> expected;
  for (int type = 2; type <= 43; ++type)
    if (type != peDrawingDestroyed && type != peGroupAttributeChanged && type != peResumeAnnotation &&
        type != peSuspendAnnotation)
      expected << type;
  EXPECT_EQ(pair.project.seen, expected);
}

// Fixes the numeric values, because other tests use them as plain numbers: the dispatch loop runs
// from 2 to 43, and the texts for element changes begin with 6 and 7. A value inserted in the
// middle of the enumeration would shift those after it and fail here.
TEST(ProjectEvents, EventCodesOfTheTable)
{
  const std::pair<int, int> codes[] = {
      {peReevaluateLink, 1},      {pePinSwapped, 2},           {peDrawingDestroyed, 3},  {peBoardAttributeChanged, 4},
      {peElementRemoving, 5},     {peElementRenamed, 6},       {peElementValueChanged, 7}, {peCollectUsedNames, 9},
      {peModInstAdded, 10},       {peModInstVariantChanged, 13}, {peNetClassChanged, 14}, {peNetRenamed, 19},
      {pePartInserted, 20},       {pePartDeviceChanged, 29},   {pePinRefInserted, 30},   {pePortRefRemoving, 34},
      {peResumeAnnotation, 35},   {peSignalsMerged, 36},       {peSignalRenamed, 37},    {peSuspendAnnotation, 38},
      {peVariantChanged, 39},     {peVariantDefRemoving, 43},
  };
  for (const auto& code : codes)
    EXPECT_EQ(code.first, code.second);
}

TEST(ProjectEvents, ElementNameAndValueReachTheProjectAsEvents)
{
  tSpyPair pair;
  pair.Pair();
  auto* element = new oElement(pair.board->GetBoard());
  element->SetName(QStringLiteral("R1"));
  pair.board->GetBoard()->Insert(element);
  QStringList texts;
  // Installed only after the element is named and inserted, so the list starts with the first
  // Change call.
  pair.project.onEvent = [&](cProjectEvent& event) {
    // The overload of arg() with two strings fills %2 and %3 in one pass, so a percent sign inside
    // the first text is not taken for a place marker.
    texts << QStringLiteral("%1 %2 %3").arg(event.type).arg(event.text1, event.text2);
  };
  element->ChangeName(QStringLiteral("R2"));
  element->ChangeValue(QStringLiteral("10k"));
  // A rename carries the old and the new name. A value change carries the element's name, already
  // R2 by then, and the new value, not the old one.
  EXPECT_EQ(texts, (QStringList{QStringLiteral("6 R1 R2"), QStringLiteral("7 R2 10k")}));
}

// A name counts only when the other drawing has it and the asking one does not. FID1 exists on the
// board alone, so it is taken for the part; R1 is the part's own name, so it is not. Seen from the
// board the two swap roles. For the module instance FID1 is free, since an element's name does not
// stand in its way.
TEST(ProjectPartner, IsNameTakenInPartnerOnly)
{
  TestSchematic::tSchematicDrawing s;
  // The drawing's present owner is detached first, so that the project can take that place.
  s.drawing.SetOwner(nullptr);
  s.drawing.SetFilePath(QStringLiteral("x.sch"));
  cMessageAnswers answers;
  oDrawing board;
  board.InitNewDrawing(QStringLiteral("x"), emBoard);
  board.SetFilePath(QStringLiteral("x.brd"));
  auto* element = new oElement(board.GetBoard());
  element->SetName(QStringLiteral("FID1"));
  board.GetBoard()->Insert(element);
  oPart* part = s.AddPart(QStringLiteral("R1"), s.AddDevice(QStringLiteral("R")));
  auto* module = new oModule(s.Schematic());
  module->SetName(QStringLiteral("M"));
  s.Schematic()->Insert(module);
  auto* instance = new oModInst(s.Sheet());
  instance->SetName(QStringLiteral("M1"));
  instance->SetModule(module);
  s.Sheet()->Insert(instance);
  EXPECT_FALSE(s.drawing.IsNameTakenInPartnerOnly(part, QStringLiteral("FID1"))) << "no project";
  oProject project;
  project.SetBoard(&board);
  project.SetSchematic(&s.drawing);
  // FID1 has no part, yet the pair is accepted: no signal uses the element, unlike the one
  // MakeInconsistent() builds.
  ASSERT_TRUE(project.IsActive()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  struct Case {
    oDrawing* drawing;
    oAny* object;
    const char* name;
    bool taken;
  } cases[] = {
      {&s.drawing, part, "FID1", true},  {&s.drawing, part, "R1", false}, {&s.drawing, part, "M1", false},
      {&board, element, "R1", true},     {&board, element, "FID1", false}, {&s.drawing, instance, "FID1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.drawing->IsNameTakenInPartnerOnly(c.object, QLatin1String(c.name)), c.taken);
  }
  project.SetBoard(nullptr);
  project.SetSchematic(nullptr);
  // Comes after the project has let the drawing go, so that the recorder is the owner left in
  // place.
  s.drawing.SetOwner(&s.recorder);
}

// A schematic with a part R1 placed on sheet 1 and a module M placed twice (M1, M2)
// whose sheet holds net N and part R5, paired with a board that has the counterparts.
struct tPartnerDesign {
  // Declared first so that messages from the pairing in the constructor are already caught. The
  // project stands after both drawings and is therefore destroyed before them.
  cMessageAnswers answers;
  TestSchematic::tSchematicDrawing s;
  oDrawing board;
  oProject project;
  oInstance* gate = nullptr;
  oModule* module = nullptr;
  oSheet* moduleSheet = nullptr;
  oNet* moduleNet = nullptr;
  oNet* topNet = nullptr;
  oModInst* m1 = nullptr;

  tPartnerDesign()
  {
    s.drawing.SetOwner(nullptr);
    s.drawing.SetFilePath(QStringLiteral("x.sch"));
    board.InitNewDrawing(QStringLiteral("x"), emBoard);
    board.SetFilePath(QStringLiteral("x.brd"));
    // The drawings are paired while nearly empty, and the design is filled in afterwards. That is
    // how X9 and OTHER can exist without a counterpart while the link stays active: no check runs
    // after they are added.
    project.SetBoard(&board);
    project.SetSchematic(&s.drawing);
    oDevice* device = s.AddDevice(QStringLiteral("R"));
    oLibrary* library = device->GetDeviceSet()->Parent()->ToLibrary();
    // Without a package the parts would have no counterpart on a board, and the module instance
    // would lead to no element.
    device->AssignPackage(LibraryObjects::AddPackage(*library, QStringLiteral("R0805")));
    s.AddGate(device->GetDeviceSet(), QStringLiteral("G$1"), s.AddSymbol(device), 0);
    gate = s.Place(s.AddPart(QStringLiteral("R1"), device), QStringLiteral("G$1"), 0, 0, cRotation());
    topNet = s.AddNet(QStringLiteral("TOP"));
    module = new oModule(s.Schematic());
    module->SetName(QStringLiteral("M"));
    s.Schematic()->Insert(module);
    moduleSheet = new oSheet(module);
    module->Insert(moduleSheet);
    moduleNet = new oNet(moduleSheet);
    moduleNet->SetNameAndClass(QStringLiteral("N"), 0);
    moduleSheet->Insert(moduleNet);
    auto* inner = new oPart(module);
    inner->SetName(QStringLiteral("R5"));
    inner->SetDevice(device);
    module->Insert(inner);
    for (const char* name : {"M1", "M2"}) {
      auto* instance = new oModInst(s.Sheet());
      instance->SetName(QLatin1String(name));
      instance->SetModule(module);
      s.Sheet()->Insert(instance);
      // Keeps the first instance, M1, the only one whose inner part gets an element below.
      if (!m1)
        m1 = instance;
    }
    // Counterparts of objects inside a module are named instance, colon, local name. There is no
    // M2:R5, and X9 has no part. Among the signals both M1:N and M2:N exist, so one module net has
    // two partners, while OTHER has no net.
    for (const char* name : {"R1", "M1:R5", "X9"})
      AddElement(QLatin1String(name));
    for (const char* name : {"TOP", "M1:N", "M2:N", "OTHER"})
      AddSignal(QLatin1String(name));
  }
  ~tPartnerDesign()
  {
    project.SetBoard(nullptr);
    project.SetSchematic(nullptr);
    s.drawing.SetOwner(&s.recorder);
  }
  void AddElement(const QString& name)
  {
    auto* element = new oElement(board.GetBoard());
    element->SetName(name);
    board.GetBoard()->Insert(element);
  }
  void AddSignal(const QString& name)
  {
    auto* signal = new oSignal(board.GetBoard());
    signal->SetName(name);
    board.GetBoard()->Insert(signal);
  }
  // Writes the returned object before the bar and the collected ones after it. The net N gives
  // "M1:N|M1:N,M2:N" with a container and "M1:N|" without, and "-" stands for no partner.
  QString Names(oAny* object, bool withContainer)
  {
    oContainer container;
    oAny* first = project.FindPartnerObjects(object, withContainer ? &container : nullptr);
    QStringList names;
    for (oAny* item : container.GetItems())
      names << item->GetName();
    return (first ? first->GetName() : QStringLiteral("-")) + QLatin1Char('|') + names.join(QLatin1Char(','));
  }
};

// A lookup returns one partner, and the container, when given, receives all of them. From the
// board the sheet being edited decides: with the module sheet current, signal M2:N leads to net N,
// found by the part of its name after the colon.
TEST(ProjectPartner, FindPartnerObjects)
{
  tPartnerDesign d;
  ASSERT_TRUE(d.project.IsActive()) << d.answers.Texts().join(QLatin1Char('|')).toStdString();
  oBoard* board = d.board.GetBoard();
  struct Case {
    const char* what;
    oAny* object;
    // Null selects the top-level sheet.
    oSheet* currentSheet;
    const char* alone;
    const char* collected;
  } cases[] = {
      {"gate instance: its part's element", d.gate, nullptr, "R1|", "R1|R1"},
      {"part", d.gate->GetPart(), nullptr, "R1|", "R1|R1"},
      {"element: its part", board->FindElement(QStringLiteral("R1")), nullptr, "R1|", "R1|R1"},
      {"element of no part", board->FindElement(QStringLiteral("X9")), nullptr, "-|", "-|"},
      {"top-level net", d.topNet, nullptr, "TOP|", "TOP|TOP"},
      {"module net: every existing hierarchical signal", d.moduleNet, nullptr, "M1:N|", "M1:N|M1:N,M2:N"},
      {"module instance: the elements of its parts with packages", d.m1, nullptr, "M1:R5|", "M1:R5|M1:R5"},
      {"signal on the current sheet", board->FindSignal(QStringLiteral("TOP")), d.s.Sheet(), "TOP|", "TOP|TOP"},
      {"signal on a module sheet through its short name", board->FindSignal(QStringLiteral("M2:N")), d.moduleSheet,
       "N|", "N|N"},
      {"signal of no net", board->FindSignal(QStringLiteral("OTHER")), d.moduleSheet, "-|", "-|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set anew for each row, or the sheet of the row before would still be current and decide
    // where signals are looked up.
    d.s.drawing.SetCurrentObject(c.currentSheet ? c.currentSheet : d.s.Sheet());
    EXPECT_EQ(d.Names(c.object, false), QLatin1String(c.alone));
    EXPECT_EQ(d.Names(c.object, true), QLatin1String(c.collected));
  }
  // Turns the link off without touching the design, so the R1 found above must now give nothing,
  // whether the project is asked directly or through the object.
  d.project.CheckConsistency(false);
  EXPECT_EQ(d.project.FindPartnerObjects(d.gate, nullptr), nullptr) << "inactive";
  EXPECT_EQ(d.gate->FindPartnerObjects(nullptr, nullptr), nullptr) << "asked through the owner chain";
}

} // namespace
