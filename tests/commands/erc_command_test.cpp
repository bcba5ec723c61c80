// ERC: the command, its run and its summary, and the gate and value passes.
#include "commands/d_erc.h"

#include "Document/DocumentManager.h"
#include "checks/d_errors.h"
#include "checks/erc.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "model/writereq.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"

#include "application_sheet.h"
#include "command_window.h"
#include "screenshot.h"
#include "erc_list_reset.h"
#include "file_contents.h"
#include "filelocation.h"
#include "file_windows.h"
#include "activity_timer.h"
#include "status_texts.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <climits>
#include <functional>

using CommandTest::tDrawingWindow;

namespace erc_command_test {

// A schematic editor that keeps every status text it is asked to show.
class tStatusSpy : public cEditorWindow
{
public:
  tStatusSpy() : cEditorWindow(wkSchematic)
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    document = manager.CreateNewDocument(manager.FindTypeById("schematic"));
    SetDocument(document);
    ClearCommandQueue(GetQueue());
  }
  ~tStatusSpy() override { EndCommand(true); }
  bool PerformShowActivity(const QString& message) override
  {
    if (!message.isEmpty())
      texts << message;
    return cEditorWindow::PerformShowActivity(message);
  }
  void Type(const QString& text)
  {
    TypeCommandLine(this, text);
  }
  cMessageAnswers answers;
  ManagedRef document;
  QStringList texts;
};

using tListReset = tErcListReset;

// Parts built straight into the schematic of a window, outside undo: device set "Q" of
// the gates A to D (add level next) and E (must), device set "R" of one gate that needs
// a value, "K" of one gate that needs none.
struct tDesign {
  oSchematicBase* base;
  oLibrary* library = nullptr;
  oSymbol* symbol = nullptr;

  explicit tDesign(oSchematicBase* base) : base(base)
  {
    library = new oLibrary(base->GetTopSchematic() ? const_cast<oSchematic*>(base->GetTopSchematic()) : nullptr);
    library->SetLibraryRef(cLibraryRef(QStringLiteral("erc"), QString()));
    const_cast<oSchematic*>(base->GetTopSchematic())->Insert(library);
    symbol = new oSymbol(library);
    symbol->SetName(QStringLiteral("S"));
    library->Insert(symbol);
  }
  oDevice* Device(const QString& name, const QList<QPair<QString, int>>& gates, bool userValue)
  {
    auto* set = new oDeviceSet(library);
    set->SetName(name);
    set->AssignUserValue(userValue);
    library->Insert(set);
    for (const auto& gate : gates) {
      auto* added = new oGate(set);
      added->SetName(gate.first);
      added->SetSymbol(symbol);
      added->SetAddLevel(gate.second);
      set->Insert(added);
    }
    auto* device = new oDevice(set);
    device->SetName(QString(""));
    set->Insert(device);
    return device;
  }
  oPart* Part(oSchematicBase* owner, const QString& name, oDevice* device, const QString& value = QString())
  {
    auto* part = new oPart(owner);
    part->SetName(name);
    part->SetDevice(device);
    if (!value.isNull())
      part->SetOwnValue(value);
    owner->Insert(part);
    return part;
  }
  oInstance* Place(oPart* part, const QString& gate, int sheet, int32_t x)
  {
    oSheet* holder = part->Parent()->ToSchematicBase()->GetSheet(sheet);
    auto* instance = new oInstance(holder);
    instance->Set(x, 0, cRotation(), part, part->GetDeviceSet()->FindGate(gate));
    holder->Insert(instance);
    return instance;
  }
};

// R1 placed on sheet 1 without the value its device set asks for: a schematic with one
// finding ("Part R1 has no value").
void PlaceResistorWithoutValue(oSchematic* schematic)
{
  tDesign design(schematic);
  oDevice* resistor = design.Device(QStringLiteral("R"), {{"G$1", addNext}}, true);
  design.Place(design.Part(schematic, QStringLiteral("R1"), resistor), QStringLiteral("G$1"), 1, 0);
}

QString Line(const cErcError* finding)
{
  return QStringLiteral("%1|%2|%3|%4|%5|%6")
      .arg(finding->GetCode())
      .arg(finding->GetSheet().ToString())
      .arg(finding->GetX() == INT_MIN ? QStringLiteral("-") : QStringLiteral("S"))
      .arg(finding->GetTextField(1), finding->GetTextField(2), finding->GetTextField(3));
}

QStringList Lines()
{
  QStringList lines;
  const cErcErrorHandler& list = cErcErrorHandler::Instance();
  for (int i = 0; i < list.GetErrorCount(false); ++i)
    lines << Line(list.GetError(i));
  return lines;
}

} // namespace erc_command_test

using namespace erc_command_test;

TEST(ErcCommand, SegmentContactKinds)
{
  struct tCase {
    int32_t a, b, c, d, h, o, m, l;
    int result;
    int32_t x, y;
  };
  const tCase cases[] = {
    {0, 0, 10, 0, 20, 5, 30, 5, 0, 0, 0},        // apart
    {0, 0, 10, 0, 0, 0, -5, -5, 1, 0, 0},        // at A's start
    {0, 0, 0, 10, 0, 10, 10, 10, 2, 0, 10},      // at A's end
    {5, 5, 5, 5, 5, 5, 9, 9, 3, 5, 5},           // a point A on B's start
    {0, 0, 0, 10, 0, 5, 0, 20, 4, 0, 7},         // vertical overlap: its middle
    {0, 0, 0, 10, 0, 0, 0, 5, 5, 0, 2},          // the overlap starts at A's start
    {0, 0, 0, 10, 0, 10, 0, 5, 6, 0, 7},         // the overlap ends at A's end
    {0, 0, 10, 0, 0, 0, 10, 0, 7, 5, 0},         // the same segment: A's middle
    {0, 0, 0, 10, -5, 4, 5, 4, 8, 0, 4},         // a horizontal B crosses a vertical A
    {0, 0, 10, 0, 4, -5, 4, 5, 8, 4, 0},         // a vertical B crosses a horizontal A
    {0, 0, 10, 0, 5, 0, 20, 0, 4, 7, 0},         // horizontal overlap
    {0, 0, 10, 10, 5, 5, 20, 5, 0, 0, 0},        // slanted A touches only at its ends
    {0, 0, 0, 10, 0, 20, 0, 30, 0, 0, 0},        // collinear but apart
  };
  for (const tCase& c : cases) {
    int32_t x = 0, y = 0;
    const int result = GetSegmentContact(c.a, c.b, c.c, c.d, c.h, c.o, c.m, c.l, x, y);
    SCOPED_TRACE(testing::Message() << c.a << "," << c.b << "-" << c.c << "," << c.d << " against " << c.h << ","
                                    << c.o << "-" << c.m << "," << c.l);
    EXPECT_EQ(result, c.result);
    if (c.result) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
  }
}

TEST(ErcCommand, RunShowsEveryProgressTextInOrderAndTheSummary)
{
  tListReset reset;
  tStatusSpy w;
  cStatusTexts given;
  w.Type(QStringLiteral("ERC;"));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
  const QStringList expected{
    "Checking pins...", "Checking ports...", "Checking nets...", "Checking busses...", "Checking MUST gates...",
    "Checking junctions...", "Checking wires...", "Checking pin overlaps...", "Checking values...",
    "Checking implicit net connectivity...", "Checking nets from busses...", "Checking invisibly connected pins...",
    "Checking segments connectivity...", "Checking net and bus labeling...", "Checking consistency...",
    "No errors/warnings."};
  QStringList texts;
  for (const QString& text : given.texts)
    if (!text.isEmpty() && (texts.isEmpty() || texts.back() != text))
      texts << text;
  EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
  // The status line shows them under the caption of the run: a burst gives the first
  // three at once, and the timer the last one.
  WaitForActivityTimer();
  QStringList captioned;
  for (const QString& text : expected)
    captioned << QStringLiteral("ERC: ") + text;
  ASSERT_GE(w.texts.size(), 4);
  EXPECT_EQ(w.texts.mid(0, 3), captioned.mid(0, 3));
  EXPECT_EQ(w.texts.last(), captioned.last());
  EXPECT_EQ(w.GetDrawing()->GetSchematic()->GetErcFlag(), 1);
  EXPECT_FALSE(w.GetErrorsWindow()) << "no finding, no errors window";
}

TEST(ErcCommand, MustGatesAndValuesAreFoundTopSchematicFirst)
{
  tListReset reset;
  tDrawingWindow w(wkSchematic, "schematic");
  oSchematic* schematic = w.drawing()->GetSchematic();
  schematic->Insert(new oSheet(schematic));
  tDesign design(schematic);
  oDevice* quad = design.Device(QStringLiteral("Q"),
                                {{"A", addNext}, {"B", addNext}, {"C", addNext}, {"D", addNext}}, false);
  oDevice* quadMust = design.Device(QStringLiteral("QM"),
                                    {{"A", addNext}, {"B", addNext}, {"E", addMust}, {"F", addRequest},
                                     {"G", addCan}, {"H", addAlways}},
                                    false);
  oDevice* resistor = design.Device(QStringLiteral("R"), {{"G$1", addNext}}, true);
  oDevice* fixed = design.Device(QStringLiteral("K"), {{"G$1", addNext}}, false);
  design.Place(design.Part(schematic, QStringLiteral("U1"), quad), QStringLiteral("B"), 1, 0);
  oPart* u2 = design.Part(schematic, QStringLiteral("U2"), quadMust);
  design.Place(u2, QStringLiteral("B"), 2, 0);
  design.Place(u2, QStringLiteral("A"), 2, 2540000);
  design.Place(design.Part(schematic, QStringLiteral("R1"), resistor), QStringLiteral("G$1"), 1, 5080000);
  design.Place(design.Part(schematic, QStringLiteral("R2"), resistor, QStringLiteral("10k")), QStringLiteral("G$1"), 1,
               7620000);
  design.Place(design.Part(schematic, QStringLiteral("K1"), fixed, QString("")), QStringLiteral("G$1"), 1, 10160000);
  design.Part(schematic, QStringLiteral("R3"), resistor);  // placed nowhere

  w.Type(QStringLiteral("ERC;"));
  EXPECT_EQ(Lines().join(QLatin1Char('\n')).toStdString(),
            QStringList({"210|.s2|S|E|U2|QM", "113|.s1|S|R1||", "113|.s0|-|R3||"}).join(QLatin1Char('\n')).toStdString());
  // The summary, under the run's caption, once the window's activity timer showed it.
  WaitForActivityTimer();
  EXPECT_EQ(w.window->GetStatusLine(), QStringLiteral("ERC: 1 error, 2 warnings."));
  ASSERT_TRUE(w.window->GetErrorsWindow());
  EXPECT_TRUE(w.window->GetErrorsWindow()->isVisible());

  // Approved, the same findings come back approved and the window stays hidden.
  cErcErrorHandler& list = cErcErrorHandler::Instance();
  for (int i = 0; i < list.GetErrorCount(false); ++i)
    list.GetError(i)->SetState(cError::ERROR_STATE_APPROVED);
  w.Type(QStringLiteral("ERC;"));
  EXPECT_EQ(list.GetErrorCount(false), 3);
  EXPECT_EQ(list.GetErrorCount(true), 0);
  WaitForActivityTimer();
  EXPECT_EQ(w.window->GetStatusLine(), QStringLiteral("ERC: 1 error, 2 warnings, all approved."));
  EXPECT_FALSE(w.window->GetErrorsWindow()->isVisible());
}

TEST(ErcCommand, OnlyASchematicOrABoardWithItsSchematicOpenIsChecked)
{
  tListReset reset;
  cErcErrorHandler& list = cErcErrorHandler::Instance();
  list.AddError(new cErcError(113, cSheetID(1, QString()), 0, 0, 1, 1, INT_MIN, 0, 0, 0, QStringLiteral("R9")));
  for (const auto& kind : {std::make_pair(wkLibrary, "library"), std::make_pair(wkBoard, "board")}) {
    SCOPED_TRACE(kind.second);
    tDrawingWindow w(kind.first, kind.second);
    // Something is being edited, so that the command starts.
    w.drawing()->SetCurrentObject(w.drawing()->GetRootObject());
    w.Type(QStringLiteral("ERC;"));
    EXPECT_TRUE(w.answers.Contains(QStringLiteral("The Erc command can only be used with a schematic!")))
        << w.answers.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(list.GetErrorCount(false), 1) << "the list stays as it was";
  }
}

TEST(ErcCommand, InABoardWindowTheSchematicOfItsNameIsChecked)
{
  tListReset reset;
  QTemporaryDir folder;
  const QString data = QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base");
  const QString pair = folder.filePath(QStringLiteral("pair"));
  for (const char* extension : {".sch", ".brd"})
    ASSERT_TRUE(WriteFileBytes(pair + QLatin1String(extension), ReadFileBytes(data + QLatin1String(extension))));
  // Another schematic is open as well; it is not the one checked.
  tDrawingWindow other(wkSchematic, "schematic");
  cDocumentManager& manager = cDocumentManager::Instance();
  const ManagedRef schematicDocument =
      manager.OpenDocument((pair + QStringLiteral(".sch")).toStdString(), cFileLocation(), odEditorMode);
  const ManagedRef boardDocument =
      manager.OpenDocument((pair + QStringLiteral(".brd")).toStdString(), cFileLocation(), odEditorMode);
  ASSERT_TRUE(schematicDocument && boardDocument);
  cEditorWindow schematicWindow(wkSchematic);
  schematicWindow.SetDocument(schematicDocument);
  ClearCommandQueue(schematicWindow.GetQueue());
  cEditorWindow boardWindow(wkBoard);
  boardWindow.SetDocument(boardDocument);
  ClearCommandQueue(boardWindow.GetQueue());
  cMessageAnswers answers;

  boardWindow.slotCommand(QStringLiteral("ERC;"));
  boardWindow.ProcessEvents();
  oSchematic* schematic = schematicWindow.GetDrawing()->GetSchematic();
  EXPECT_EQ(schematic->GetErcFlag(), 1);
  EXPECT_EQ(other.drawing()->GetSchematic()->GetErcFlag(), 0);
  EXPECT_TRUE(cErcErrorHandler::Instance().HoldsApprovalsOf(schematic));
  // The pair is the consistency check's consistent one: the board it was compared
  // with is this board.
  EXPECT_TRUE(cErcErrorHandler::Instance().IsConsistencyChecked());
  WaitForActivityTimer();
  EXPECT_TRUE(boardWindow.GetStatusLine().endsWith(QStringLiteral(" - board and schematic are consistent.")))
      << boardWindow.GetStatusLine().toStdString();
  EXPECT_FALSE(answers.Contains(QStringLiteral("The Erc command can only be used with a schematic!")));
  boardWindow.EndCommand(true);
  schematicWindow.EndCommand(true);
}

// The ERC window's consistency line follows the pair: once the board of a schematic
// checked alone is open, it no longer says that no board is loaded.
TEST(ErcCommand, TheConsistencyLineFollowsTheBoardThatOpensAfterTheRun)
{
  tListReset reset;
  tApplicationSheet sheet;
  QTemporaryDir folder;
  const QString data = QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base");
  const QString pair = folder.filePath(QStringLiteral("pair"));
  for (const char* extension : {".sch", ".brd"})
    ASSERT_TRUE(WriteFileBytes(pair + QLatin1String(extension), ReadFileBytes(data + QLatin1String(extension))));
  cDocumentManager& manager = cDocumentManager::Instance();
  const ManagedRef schematicDocument =
      manager.OpenDocument((pair + QStringLiteral(".sch")).toStdString(), cFileLocation(), odEditorMode);
  ASSERT_TRUE(schematicDocument);
  cEditorWindow schematicWindow(wkSchematic);
  schematicWindow.SetDocument(schematicDocument);
  ClearCommandQueue(schematicWindow.GetQueue());
  cMessageAnswers answers;
  schematicWindow.slotCommand(QStringLiteral("ERC;"));
  schematicWindow.ProcessEvents();
  cMenuErrors* errors = schematicWindow.GetErrorsWindow();
  ASSERT_NE(errors, nullptr);
  EXPECT_EQ(errors->GetSection(cMenuErrors::SectionConsistency)->text(0),
            QStringLiteral("Consistency not checked (no board loaded)"));

  const ManagedRef boardDocument =
      manager.OpenDocument((pair + QStringLiteral(".brd")).toStdString(), cFileLocation(), odEditorMode);
  ASSERT_TRUE(boardDocument);
  cEditorWindow boardWindow(wkBoard);
  boardWindow.SetDocument(boardDocument);
  ClearCommandQueue(boardWindow.GetQueue());
  EXPECT_EQ(errors->GetSection(cMenuErrors::SectionConsistency)->text(0),
            QStringLiteral("Consistency not checked (run the ERC again to check the board)"));
  SaveScreenshot(errors, QStringLiteral("erc_window_after_the_board_opened"));
  // A new run checks the pair.
  schematicWindow.slotCommand(QStringLiteral("ERC;"));
  schematicWindow.ProcessEvents();
  EXPECT_EQ(errors->GetSection(cMenuErrors::SectionConsistency)->text(0),
            QStringLiteral("Board and schematic are consistent"));
  boardWindow.EndCommand(true);
  schematicWindow.EndCommand(true);
}

TEST(ErcCommand, ApprovalsOfAnotherSchematicDoNotCarryOver)
{
  tListReset reset;
  tDrawingWindow a(wkSchematic, "schematic");
  tDrawingWindow b(wkSchematic, "schematic");
  for (tDrawingWindow* w : {&a, &b})
    PlaceResistorWithoutValue(w->drawing()->GetSchematic());
  // B was shown last with its finding approved.
  b.Type(QStringLiteral("ERC;"));
  cErcErrorHandler& list = cErcErrorHandler::Instance();
  ASSERT_EQ(list.GetErrorCount(false), 1);
  list.GetError(0)->SetState(cError::ERROR_STATE_APPROVED);
  ASSERT_EQ(list.GetApprovedErrors().size(), 1);

  a.Type(QStringLiteral("ERC;"));
  ASSERT_EQ(list.GetErrorCount(false), 1);
  EXPECT_FALSE(list.GetError(0)->IsApproved()) << "B's approval is not A's";
  EXPECT_TRUE(list.HoldsApprovalsOf(a.drawing()->GetSchematic()));
  WaitForActivityTimer();
  EXPECT_EQ(a.window->GetStatusLine(), QStringLiteral("ERC: 0 errors, 1 warning."));
}

// The run keeps in the schematic the approvals of the findings that came back: dropping
// others is a change of the drawing, recorded in an undo step; keeping them all is none.
TEST(ErcCommand, ARunThatDropsApprovalsChangesTheSchematicUndoably)
{
  const QString stale = QStringLiteral("113\t1\t50.8\t20.32\tR9\t\t\t\t\t");
  const struct {
    const char* name;
    bool approveFound;
    bool approveStale;
    bool changed;
  } cases[] = {
      {"a stale approval among recurring ones", true, true, true},
      {"only a stale approval", false, true, true},
      {"only recurring approvals", true, false, false},
      {"no approvals", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tListReset reset;
    tDrawingWindow w(wkSchematic, "schematic");
    oSchematic* schematic = w.drawing()->GetSchematic();
    PlaceResistorWithoutValue(schematic);
    w.Type(QStringLiteral("ERC;"));
    cErcErrorHandler& list = cErcErrorHandler::Instance();
    ASSERT_EQ(list.GetErrorCount(false), 1);
    const QString found = list.GetError(0)->GetTextForm();
    ASSERT_NE(found, stale);
    cUndoHandler& undo = w.window->GetDrawWindow()->GetUndoHandler();
    ASSERT_FALSE(HasUnsavedChanges(w.drawing()));
    const int steps = undo.GetStepCount();

    // As reading the file and showing it in the window leave them.
    QStringList approved;
    if (c.approveStale)
      approved << stale;
    if (c.approveFound)
      approved << found;
    schematic->SetApprovedErrors(approved);
    list.SetApprovedErrors(approved, schematic);
    w.Type(QStringLiteral("ERC;"));
    EXPECT_EQ(schematic->GetApprovedErrors(), c.approveFound ? QStringList{found} : QStringList());
    EXPECT_EQ(list.GetApprovedErrors(), schematic->GetApprovedErrors());
    EXPECT_EQ(HasUnsavedChanges(w.drawing()), c.changed);
    EXPECT_EQ(undo.GetStepCount(), steps + (c.changed ? 1 : 0));
    if (c.changed) {
      undo.Undo(false);
      EXPECT_EQ(schematic->GetApprovedErrors(), approved);
      EXPECT_FALSE(HasUnsavedChanges(w.drawing()));
    }
  }
}

// A file may hold an approval in a form of its own (here without the empty fields at its
// end): the run finds it again, and nothing changed.
TEST(ErcCommand, ARecurringApprovalInAnEquivalentFormChangesNothing)
{
  tListReset reset;
  tDrawingWindow w(wkSchematic, "schematic");
  oSchematic* schematic = w.drawing()->GetSchematic();
  PlaceResistorWithoutValue(schematic);
  w.Type(QStringLiteral("ERC;"));
  cErcErrorHandler& list = cErcErrorHandler::Instance();
  ASSERT_EQ(list.GetErrorCount(false), 1);
  QString stored = list.GetError(0)->GetTextForm();
  while (stored.endsWith(QLatin1Char('\t')))
    stored.chop(1);
  schematic->SetApprovedErrors({stored});
  list.SetApprovedErrors({stored}, schematic);
  cUndoHandler& undo = w.window->GetDrawWindow()->GetUndoHandler();
  const int steps = undo.GetStepCount();
  w.Type(QStringLiteral("ERC;"));
  ASSERT_EQ(list.GetErrorCount(false), 1);
  EXPECT_TRUE(list.GetError(0)->IsApproved());
  WaitForActivityTimer();
  EXPECT_EQ(w.window->GetStatusLine(), QStringLiteral("ERC: 0 errors, 1 warning, all approved."));
  EXPECT_FALSE(HasUnsavedChanges(w.drawing()));
  EXPECT_EQ(undo.GetStepCount(), steps);
}

TEST(ErcCommand, ARunAfterTheUserClearedTheListShowsWhatItFound)
{
  tListReset reset;
  tDrawingWindow w(wkSchematic, "schematic");
  oSchematic* schematic = w.drawing()->GetSchematic();
  PlaceResistorWithoutValue(schematic);
  cErcErrorHandler& list = cErcErrorHandler::Instance();
  // ERRORS CLEAR, and the window's "Cl&ear all" after the second run.
  const std::function<void()> clearings[] = {
    [&w] { w.Type(QStringLiteral("ERRORS CLEAR;")); },
    [&w] { w.window->GetErrorsWindow()->ClearErrors(); },
  };
  for (const auto& clear : clearings) {
    w.Type(QStringLiteral("ERC;"));
    ASSERT_TRUE(w.window->GetErrorsWindow());
    clear();
    ASSERT_TRUE(list.IsClearedByUser());
    w.Type(QStringLiteral("ERC;"));
    EXPECT_FALSE(list.IsClearedByUser()) << "a run starts a list of its own";
    cMenuErrors* window = w.window->GetErrorsWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetSection(cMenuErrors::SectionConsistency)->text(0),
              QStringLiteral("Consistency not checked (no board loaded)"));
    EXPECT_FALSE(window->GetSection(cMenuErrors::SectionWarnings)->isHidden());
    EXPECT_EQ(window->GetSection(cMenuErrors::SectionWarnings)->text(0), QStringLiteral("Warnings (1)"));
    ASSERT_EQ(window->GetSection(cMenuErrors::SectionWarnings)->childCount(), 1);
    window->GetTree()->setCurrentItem(window->GetSection(cMenuErrors::SectionWarnings)->child(0));
    EXPECT_TRUE(window->GetApproveButton()->isEnabled());
  }
}

TEST(ErcCommand, ABoardWithoutAFileNameHasNoSchematicOfItsName)
{
  tListReset reset;
  // An open schematic with a finding that is not the board's.
  tDrawingWindow schematicWindow(wkSchematic, "schematic");
  oSchematic* schematic = schematicWindow.drawing()->GetSchematic();
  PlaceResistorWithoutValue(schematic);
  tDrawingWindow board(wkBoard, "board");
  ASSERT_TRUE(board.drawing()->GetFilePath().isEmpty());
  board.drawing()->SetCurrentObject(board.drawing()->GetRootObject());

  board.Type(QStringLiteral("ERC;"));
  EXPECT_TRUE(board.answers.Contains(QStringLiteral("The Erc command can only be used with a schematic!")))
      << board.answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(schematic->GetErcFlag(), 0) << "the unrelated schematic is not checked";
  EXPECT_EQ(cErcErrorHandler::Instance().GetErrorCount(false), 0);

  // Nor does the board hand the ERC list's window on to that schematic's window.
  board.window->slotShowErrorWindow(cCommand::sewErc);
  EXPECT_FALSE(schematicWindow.window->GetErrorsWindow());
}
