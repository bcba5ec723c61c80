// SIGNAL in a board window: pads typed as element and pad names or clicked, joined into
// one signal with airwires, one undo step per connected pad; refusals change nothing.
#include "commands/d_signal.h"

#include "../application/window_cleanup.h"
#include "commands/scriptreader.h"
#include "commands/undo.h"
#include "dialogs/filedialog.h"
#include "dialog_driver.h"
#include "join_dialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "geometry/units.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/drawfile.h"
#include "model/o_contac.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "process_runner.h"
#include "status_texts.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace SignalCommandTest {

constexpr int32_t kMm = 320000;

QByteArray Fixture(const char* name)
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/") + QLatin1String(name));
}

class SignalCommand : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    path = home.filePath(QStringLiteral("board.brd"));
    ASSERT_TRUE(WriteFileBytes(path, Fixture("signal.brd")));
    window = OpenFileEditorWindow(path);
    ASSERT_NE(window, nullptr);
    // 40 mm square on a 1000 pixel canvas.
    Canvas().SetSurfaceSize(1000, 1000);
    Canvas().SetViewArea(0, 40 * kMm, 0, 40 * kMm);
    before = Written();
  }
  void TearDown() override
  {
    SetConfirmMode(cmOff);
    CloseEditorWindowsAndPanel();
  }

  cDrawWindow& Canvas() { return *window->GetDrawWindow(); }
  oBoard* Board() { return window->GetDrawing()->GetBoard(); }
  cUndoHandler& Log() { return Canvas().GetUndoHandler(); }
  QString Written() { return window->GetDrawing()->WriteString(); }
  void Type(const QString& text)
  {
    answers.Clear();
    TypeCommandLine(window, text);
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, double xMm, double yMm)
  {
    const int px = RoundToInt(Canvas().GetDisplayDevice()->WorldToPixelX(xMm * kMm));
    const int py = RoundToInt(Canvas().GetDisplayDevice()->WorldToPixelY(yMm * kMm));
    const QMouseEvent event(type, QPointF(px, py), button, buttons, Qt::NoModifier);
    Canvas().SetCursorPosition(px, py, true);
    QueueCommand(window->GetQueue(), new cEvent(event, px, py), false);
    window->ProcessEvents();
  }
  void Click(double xMm, double yMm, Qt::MouseButton button = Qt::LeftButton)
  {
    Mouse(QEvent::MouseButtonPress, button, button, xMm, yMm);
    Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, xMm, yMm);
  }
  // The signal as "NAME class: element.pad ... / n airwires". The board works its
  // airwires out again after each change, so a signal of n unrouted pads has n - 1.
  QString Describe(const char* name)
  {
    const oSignal* signal = Board()->FindSignal(QString::fromLatin1(name));
    if (!signal)
      return QString();
    QStringList pads;
    int airwires = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next()) {
      if (const oContactRef* reference = child->ToContactRef())
        pads << reference->GetElement()->GetName() + QLatin1Char('.') + reference->GetContact()->GetName();
      if (const oWire* wire = child->ToWire())
        airwires += wire->layer == 19 && wire->width == 0;
    }
    return QStringLiteral("%1 %2: %3 / %4").arg(signal->GetName()).arg(signal->netClass).arg(pads.join(QLatin1Char(' '))).arg(airwires);
  }
  // The descriptions of the steps undone, from the last one.
  QStringList UndoAll()
  {
    QStringList steps;
    while (Log().CanUndo())
      steps << Log().Undo(false).section(QStringLiteral(" ("), 0, 0);
    return steps;
  }

  QTemporaryDir home;
  QString path;
  cEditorWindow* window = nullptr;
  cMessageAnswers answers;
  QString before;
};

TEST_F(SignalCommand, TypedPadsMakeOneSignalWithAirwires)
{
  const struct {
    const char* line;
    const char* signal;
    const char* described;
    QStringList steps;
  } cases[] = {
      {"SIGNAL GND R1 1 R2 1 C1 2;", "GND", "GND 0: R2.1 R1.1 C1.2 / 2", {"Signal", "Signal"}},
      {"signal gnd r1 1 r2 1;", "GND", "GND 0: R2.1 R1.1 / 1", {"Signal"}},
      {"SIGNAL VCC R1 1;", "VCC", "VCC 1: R2.2 C1.1 / 0", {}},
      {"SIGNAL VCC R1 1 R1 2;", "VCC", "VCC 1: R2.2 C1.1 R1.2 R1.1 / 3", {"Signal"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Type(QString::fromLatin1(c.line));
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Describe(c.signal), QString::fromLatin1(c.described));
    EXPECT_EQ(UndoAll(), c.steps);
    EXPECT_EQ(Written(), before);
  }
}

TEST_F(SignalCommand, RefusedLinesChangeNothing)
{
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"SIGNAL GND R9 1;", "Unknown element R9 in signal GND"},
      {"SIGNAL GND R1 99;", "Unknown pad 99 of element R1 in signal GND"},
      {"SIGNAL 'G D' R1 1;", "Invalid or reserved character ' ' in signal name: 'G D'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Type(QString::fromLatin1(c.line));
    EXPECT_EQ(answers.Texts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(Written(), before);
    EXPECT_FALSE(Log().CanUndo());
  }
}

TEST_F(SignalCommand, JoiningAnotherSignalAsksWithTheSignalsDialog)
{
  const struct {
    const char* what;
    bool accept;
    const char* gnd;
    const char* vcc;
  } cases[] = {
      {"Cancel removes the empty new signal", false, "", "VCC 1: R2.2 C1.1 / 0"},
      {"OK joins under the chosen name and its class", true, "GND 0: R2.2 C1.1 R1.1 / 2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cModalDriver driver;
    driver.Queue([&](QWidget* modal) {
      auto* dialog = qobject_cast<cCombineNetsDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Connect Signals?"));
      EXPECT_EQ(dialog->GetName(), QStringLiteral("GND"));
      AnswerJoin(dialog, c.accept);
    });
    Type(QStringLiteral("SIGNAL GND R1 1 R2 2;"));
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(Describe("GND"), QString::fromLatin1(c.gnd));
    EXPECT_EQ(Describe("VCC"), QString::fromLatin1(c.vcc));
    if (!c.accept) {
      EXPECT_EQ(Written(), before);
    } else {
      Log().Undo(false);
      EXPECT_EQ(Written(), before) << "one step for the joined pad";
    }
    UndoAll();
  }
}

TEST_F(SignalCommand, RefusedInABoardWithASchematic)
{
  CloseEditorWindowsAndPanel();
  const QString pair = home.filePath(QStringLiteral("pair.brd"));
  ASSERT_TRUE(WriteFileBytes(pair, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.brd"))));
  ASSERT_TRUE(WriteFileBytes(home.filePath(QStringLiteral("pair.sch")),
                             ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.sch"))));
  window = OpenFileEditorWindow(pair);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(OpenFileEditorWindow(home.filePath(QStringLiteral("pair.sch"))), nullptr);
  ASSERT_NE(window->GetDrawing()->GetPartner(), nullptr);
  before = Written();
  Type(QStringLiteral("SIGNAL GND R1 2 R3 1;"));
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("Can't backannotate this operation.\n\nPlease do this in the schematic!")});
  EXPECT_EQ(Written(), before);
}

TEST_F(SignalCommand, ClickedPadsBuildTheSignalAndTheSamePadEndsIt)
{
  Type(QStringLiteral("SIGNAL"));
  Click(9.05, 30);
  EXPECT_EQ(Written(), before) << "a first pad alone changes nothing";
  Click(9.05, 20);
  Click(30.95, 20);
  EXPECT_EQ(Describe("S$1"), QStringLiteral("S$1 0: R2.1 R1.1 C1.2 / 2"));
  // The last pad again: the signal is complete, and the next pad starts another.
  Click(30.95, 20);
  Click(10.95, 30);
  Click(10.95, 30);
  EXPECT_EQ(Describe("S$2"), QString());
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  Log().Undo(false);
  EXPECT_EQ(Describe("S$1"), QStringLiteral("S$1 0: R2.1 R1.1 / 1"));
}

TEST_F(SignalCommand, AClickedPadOfASignalLendsItsNameAndClass)
{
  Type(QStringLiteral("SIGNAL"));
  Click(10.95, 20);
  EXPECT_EQ(window->GetDrawing()->GetSettings().netClass, 1) << "the class of VCC while it is built";
  Click(9.05, 30);
  EXPECT_EQ(Describe("VCC"), QStringLiteral("VCC 1: R2.2 C1.1 R1.1 / 2"));
  EXPECT_TRUE(answers.Texts().isEmpty());
  QueueCommand(window->GetQueue(), new cEvent(evCancel), false);
  window->ProcessEvents();
  EXPECT_EQ(window->GetDrawing()->GetSettings().netClass, 0) << "restored when the signal ends";
}

TEST_F(SignalCommand, ASingleClickedPadIsDroppedOnEscape)
{
  Type(QStringLiteral("SIGNAL"));
  Click(9.05, 30);
  QueueCommand(window->GetQueue(), new cEvent(evCancel), false);
  window->ProcessEvents();
  window->EndCommand(true);
  EXPECT_EQ(Written(), before);
  EXPECT_FALSE(Log().CanUndo());
}

TEST_F(SignalCommand, AmbiguousClicksAreResolvedByCycling)
{
  cStatusTexts status;
  Type(QStringLiteral("SIGNAL"));
  // Exactly between the two pads of R1.
  Click(10, 30);
  ASSERT_EQ(Written(), before);
  auto* command = dynamic_cast<cCmdSignal*>(window->GetCurrentCommand());
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(command->GetPadPicker().IsChoosing());
  ASSERT_EQ(command->GetPadPicker().GetCandidates().size(), 2u);
  oContact* first = command->GetPadPicker().GetCurrentPad();
  EXPECT_EQ(Canvas().GetHighlightObject(), first);
  Click(10, 30, Qt::RightButton);
  oContact* second = command->GetPadPicker().GetCurrentPad();
  ASSERT_NE(second, first);
  EXPECT_EQ(Canvas().GetHighlightObject(), second);
  const QString expected = QStringLiteral("Select 'Element: R1, %1'? (left=yes, right=next, ESC=cancel)").arg(second->GetInfoText());
  EXPECT_TRUE(status.texts.contains(expected)) << status.texts.join(QLatin1Char('|')).toStdString();
  Click(10, 30);
  EXPECT_FALSE(command->GetPadPicker().IsChoosing());
  Click(9.05, 20);
  EXPECT_EQ(Describe("S$1"), QStringLiteral("S$1 0: R2.1 R1.%1 / 1").arg(second->GetName()));
}

TEST_F(SignalCommand, AmbiguousTypedPointsAreReported)
{
  Type(QStringLiteral("SIGNAL (10 30) (10 30) (9.05 20);"));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Pad selection at (10 30) is ambiguous!")});
  // The choice stands at the first candidate, which the next point takes.
  EXPECT_EQ(Describe("S$1"), QStringLiteral("S$1 0: R2.1 R1.1 / 1"));
}

TEST_F(SignalCommand, AScriptLineWithOnePadGivesItASignal)
{
  const QString script = home.filePath(QStringLiteral("one.scr"));
  ASSERT_TRUE(WriteFileBytes(script, "SIGNAL OUT R1 2;\n"));
  // The application keeps one; SCRIPT resolves its file name through it.
  FileDialogContextHandler fileDialogs;
  window->slotCommand(QStringLiteral("SCRIPT '%1'").arg(script));
  for (int pass = 0; pass < 100 && (!window->GetQueue().IsEmpty() || IsScriptRunning()); ++pass)
    QApplication::processEvents();
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Describe("OUT"), QStringLiteral("OUT 0: R1.2 / 0"));
}

TEST(SignalCommandProcess, AConsoleRunWritesTheSignal)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString board = home.filePath(QStringLiteral("b.brd"));
  ASSERT_TRUE(WriteFileBytes(board, Fixture("signal.brd")));
  // The window stays open until the commands have run.
  cProcessOptions options;
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run =
      RunKelvo({QStringLiteral("-C"), QStringLiteral("SIGNAL GND R1 1 R2 1 C1 2; WRITE; QUIT"), board}, options);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("b.brd"), QString::fromUtf8(ReadFileBytes(board)), nullptr));
  ASSERT_TRUE(drawing && drawing->GetBoard());
  const oSignal* signal = drawing->GetBoard()->FindSignal(QStringLiteral("GND"));
  ASSERT_NE(signal, nullptr);
  int references = 0, airwires = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next()) {
    references += child->ToContactRef() != nullptr;
    airwires += child->ToWire() && child->ToWire()->layer == 19;
  }
  EXPECT_EQ(references, 3);
  EXPECT_EQ(airwires, 2);
}

} // namespace SignalCommandTest

namespace SignalCommandTest {

TEST_F(SignalCommand, ClickingAPadOfAnotherSignalAsksAndCancelLeavesNothing)
{
  cModalDriver driver;
  driver.Queue([](QWidget* modal) {
    auto* dialog = qobject_cast<cCombineNetsDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    const QStringList rows = OfferedNames(dialog);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("GND"), QStringLiteral("VCC")}));
    ASSERT_NE(dialog->GetClassButtons(), nullptr) << "GND and VCC are of different classes";
    dialog->GetCancelButton()->click();
  });
  Type(QStringLiteral("SIGNAL GND"));
  Click(9.05, 30);
  Click(10.95, 20);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(Board()->FindSignal(QStringLiteral("GND")), nullptr);
  EXPECT_EQ(Written(), before);
  EXPECT_EQ(window->GetCurrentCommand(), nullptr) << "the refusal ends the command";
}

} // namespace SignalCommandTest

namespace SignalCommandTest {

// Joining into a hierarchical name of the partner schematic: the board of the checks'
// pair, whose schematic places the module DIV as M1 and M2.
TEST_F(SignalCommand, HierarchicalNamesOfThePartnerSchematic)
{
  const struct {
    const char* what;
    bool loose;
    const char* names;
    bool forced;
    int answer;
    bool joined;
    const char* message;
  } cases[] = {
      {"a board signal joins after OK", true, "LOOSE M1:OUT", false, mbOk, true,
       "OK to add signal(s) to hierarchical signal 'M1:OUT' ?"},
      {"Cancel refuses", true, "LOOSE M1:OUT", false, mbCancel, false,
       "OK to add signal(s) to hierarchical signal 'M1:OUT' ?"},
      {"a missing partner of a hierarchical name", false, "LOOSE M1:OUT", false, mbOk, false,
       "Can't backannotate this operation.\n\nPlease do this in the schematic!"},
      {"forced with the hierarchical name not first", true, "LOOSE M1:OUT", true, mbOk, false, nullptr},
      {"two schematic nets", true, "SIG OUT", false, mbOk, false,
       "Can't backannotate this operation.\n\nPlease do this in the schematic!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseEditorWindowsAndPanel();
    const QString pair = home.filePath(QStringLiteral("pair.brd"));
    ASSERT_TRUE(WriteFileBytes(pair, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.brd"))));
    ASSERT_TRUE(WriteFileBytes(home.filePath(QStringLiteral("pair.sch")),
                               ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base.sch"))));
    window = OpenFileEditorWindow(pair);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(OpenFileEditorWindow(home.filePath(QStringLiteral("pair.sch"))), nullptr);
    oDrawing* drawing = window->GetDrawing();
    if (c.loose) {
      auto* loose = new oSignal(Board());
      loose->SetName(QStringLiteral("LOOSE"));
      auto* wire = new oWire(loose);
      wire->Set(0, 0, kMm, 0, 25400, 1, 0);
      loose->Insert(wire);
      Board()->Insert(loose);
    }
    before = Written();
    answers.Clear();
    answers.Answer(c.answer);
    QString name = QStringLiteral("LOOSE");
    drawing->BeginUndoStep(QStringLiteral("Name"));
    const bool joined = ConnectSignals(Board(), QString::fromLatin1(c.names), name, c.forced);
    drawing->EndUndoStep();
    EXPECT_EQ(joined, c.joined);
    EXPECT_EQ(answers.Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    if (c.joined) {
      EXPECT_EQ(name, QStringLiteral("M1:OUT"));
      EXPECT_EQ(Board()->FindSignal(QStringLiteral("LOOSE")), nullptr);
      EXPECT_NE(Board()->FindSignal(QStringLiteral("M1:OUT")), nullptr);
    } else {
      EXPECT_EQ(Written(), before);
    }
  }
}

} // namespace SignalCommandTest
