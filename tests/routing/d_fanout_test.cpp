// FANOUT on a board of its own (data/fanout.brd): U1, an eight-lead SMD package at
// (20, 20) with its leads 1 at (19, 16) and 5 at (21, 24); R1 and R2, two-SMD parts at
// (10, 40) and (30, 40); U2, a 6 x 6 ball grid at (45, 15). GND joins U1.1 and R1.1 by
// an airwire, N2 joins U1.5 and R2.1 by a top wire from (29, 40) up to (29, 30) and an
// airwire on to the lead; the other leads and balls have one signal each. The board's
// via rules make vias small enough to sit between the balls. The stand-in engine breaks
// out every pin of a component it is told to by a short wire and a via clear of the pads.
#include "quickroute_fixture.h"
#include "command_line_run.h"

#include "beep_count.h"
#include "parameter_bar_build.h"
#include "message_answers.h"
#include "routing/d_fanout.h"
#include "routing/d_quickrouteairwire.h"
#include "routing/d_quickroutemulti.h"
#include "routing/d_quickroutesignal.h"
#include "settings.h"
#include "u_ctrl/parameterbar.h"
#include "u_ctrl/parameterbuttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using QuickRoute::tFakeEngine;
using QuickRoute::tQuickRouteBoard;

QByteArray FanoutBoardText()
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/routing/data/fanout.brd"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The breakout lines of every script the engine ran, and whether any script set a
// clearance rule.
QStringList FanoutBreakouts(const tFakeEngine& engine)
{
  return engine.Log().filter(QStringLiteral("breakout component "));
}

bool FanoutSetsClearance(const tFakeEngine& engine)
{
  return !engine.Log().filter(QStringLiteral("(type via_via)")).isEmpty();
}

int FanoutViaCount(tQuickRouteBoard& b)
{
  return b.BoardXml().count(QStringLiteral("<via "));
}

// The merged breakout breaks no design rule, and one undo gives the board back.
void FanoutCleanAndUndone(tQuickRouteBoard& b, const QString& before)
{
  QuickRoute::ExpectCleanAndUndone(b, before, "the fanout's merge");
}

cCmdFanout* RunningFanout(tQuickRouteBoard& b)
{
  return dynamic_cast<cCmdFanout*>(b.running());
}

// AUTO stands in for itself: it keeps its words, and whether the command it nests in
// was suspended then, and ends with its line.
class tFanoutAutoSpy : public cCommand
{
public:
  explicit tFanoutAutoSpy(QStringList* words, bool* outerSuspended) : words(words), outerSuspended(outerSuspended) {}
  eCommandState WordParameter(const QString& text) override
  {
    *words << text;
    *outerSuspended = GetOuterCommand() && GetOuterCommand()->GetSuspendCount() > 0;
    return csContinue;
  }
  eCommandState AfterParameters() override { return csFinished; }

private:
  QStringList* words;
  bool* outerSuspended;
};

// The bar's button of that label, once the bar is built for the running command.
cParameterButton* FanoutBarButton(tQuickRouteBoard& b, const QString& label)
{
  cParameterBar* bar = b.window->GetParameterBar();
  ParameterBarBuild::WaitForBuild(*bar);
  for (cParameterButton* button : bar->findChildren<cParameterButton*>())
    if (button->text() == label)
      return button;
  return nullptr;
}

bool FanoutBarChecked(tQuickRouteBoard& b, const QString& label)
{
  const cParameterButton* button = FanoutBarButton(b, label);
  return button && button->isChecked();
}

// A user's click: press and release over the button's middle.
void FanoutClickButton(QAbstractButton* button)
{
  const QPointF middle = QRectF(button->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, middle, button->mapToGlobal(middle.toPoint()), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, middle, button->mapToGlobal(middle.toPoint()), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  QApplication::sendEvent(button, &release);
}

} // namespace

TEST(FanoutCommand, WordsOfTheLineChooseModeDirectionAndWhatIsFannedOut)
{
  const QString devicePrompt = QStringLiteral("Left-Click on device to fanout the device's pins.");
  const QString signalPrompt = QStringLiteral("Left-Click on airwire, wire, pad, or via to fanout the signal's pins.");
  const struct {
    const char* line;
    int modeBefore;
    QStringList breakouts; // in the engine's scripts, in order
    const char* step;      // the undo step of the fanout, or none
    int vias;              // one per pin of the fanned-out signal or device
    QStringList messages;
    int modeAfter;
    int directionAfter;
    bool clearance; // a via clearance rule in the script
  } rows[] = {
    {"FANOUT DEVICE U1", 1, {"breakout component \"U1\" rectangle OUT"}, "Fanout Device", 8, {}, 0, 0, true},
    {"fanout device u1", 1, {"breakout component \"U1\" rectangle OUT"}, "Fanout Device", 8, {}, 0, 0, true},
    {"FANOUT SIGNAL GND", 0,
     {"breakout component \"U1\" rectangle OUT", "breakout component \"R1\" rectangle OUT"}, "Fanout Signal", 2, {},
     1, 0, true},
    // One name per line: the device wins over a signal named after it.
    {"FANOUT DEVICE U1 SIGNAL GND", 0, {"breakout component \"U1\" rectangle OUT"}, "Fanout Device", 8, {}, 1, 0, true},
    // A name that is not found forgets the one before it.
    {"FANOUT DEVICE U1 X99", 0, {}, nullptr, 0, {"Device X99 not found"}, 0, 0, false},
    {"FANOUT SIGNAL GND nope", 0, {}, nullptr, 0, {"Signal nope not found"}, 1, 0, false},
    {"FANOUT U1", 2, {}, nullptr, 0, {"Unknown argument U1 to fanout command"}, 2, 0, false},
    // Direction words never start a fanout, in any case of letters.
    {"FANOUT OUT", 0, {}, nullptr, 0, {}, 0, 0, false},
    {"FANOUT in", 0, {}, nullptr, 0, {}, 0, 1, false},
    {"FANOUT Alternate", 0, {}, nullptr, 0, {}, 0, 2, false},
    {"FANOUT IN U1", 0, {"breakout component \"U1\" rectangle IN"}, "Fanout Device", 8, {}, 0, 1, true},
    {"FANOUT ALTERNATE U1", 0, {"breakout component \"U1\" rectangle OUT_IN"}, "Fanout Device", 8, {}, 0, 2, false},
    // A grid array breaks out as a butterfly, without the clearance rule.
    {"FANOUT DEVICE U2", 0, {"breakout component \"U2\" butterfly"}, "Fanout Device", 36, {}, 0, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    tFakeEngine engine;
    tQuickRouteBoard b(FanoutBoardText());
    b.drawing()->GetSettings().fanoutTarget = row.modeBefore;
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    b.Type(QString::fromLatin1(row.line));
    cCmdFanout* fanout = RunningFanout(b);
    ASSERT_NE(fanout, nullptr) << "the command goes on after its line";
    EXPECT_EQ(b.answers.Texts(), row.messages);
    EXPECT_EQ(FanoutBreakouts(engine), row.breakouts);
    EXPECT_EQ(FanoutSetsClearance(engine), row.clearance);
    EXPECT_EQ(b.drawing()->GetSettings().fanoutTarget, row.modeAfter);
    EXPECT_EQ(b.drawing()->GetSettings().fanoutViaPlacement, row.directionAfter);
    EXPECT_EQ(fanout->GetNamedElement(), nullptr);
    EXPECT_EQ(fanout->GetNamedSignal(), nullptr);
    if (row.messages.isEmpty() && row.modeAfter < 2)
      EXPECT_EQ(fanout->GetPrompt(), row.modeAfter == 0 ? devicePrompt : signalPrompt);
    if (!row.step) {
      EXPECT_EQ(b.UndoSteps(), steps);
      EXPECT_EQ(b.BoardXml(), before);
      continue;
    }
    EXPECT_EQ(b.UndoSteps(), steps + 1);
    EXPECT_EQ(b.UndoText(), QLatin1String(row.step));
    EXPECT_NE(b.BoardXml(), before);
    EXPECT_EQ(FanoutViaCount(b), row.vias);
    FanoutCleanAndUndone(b, before);
  }
}

TEST(FanoutCommand, ClicksFanOutByModeAndTheMenuChoiceLastsOneClick)
{
  tFakeEngine engine;
  tQuickRouteBoard b(FanoutBoardText());
  b.Type(QStringLiteral("FANOUT DEVICE"));
  ASSERT_NE(RunningFanout(b), nullptr);

  // The menu's "Fanout Signal" in device mode: the click near the GND airwire, off any
  // copper, fans out the signal ...
  cCmdFanout::SetFanoutModeFromMenu(QStringLiteral("Fanout Signal"));
  b.ClickAt(14.3, 28);
  EXPECT_EQ(FanoutBreakouts(engine), QStringList({"breakout component \"U1\" rectangle OUT",
                                                  "breakout component \"R1\" rectangle OUT"}));
  EXPECT_EQ(b.UndoText(), QStringLiteral("Fanout Signal"));
  EXPECT_EQ(cCmdFanout::fanoutModeOverride, -1);
  EXPECT_EQ(b.drawing()->GetSettings().fanoutTarget, 0) << "the drawing's mode stays";

  // ... and the next click is a device's again.
  engine.ClearLog();
  b.ClickAt(45, 15);
  EXPECT_EQ(FanoutBreakouts(engine), QStringList({"breakout component \"U2\" butterfly"}));
  EXPECT_EQ(b.UndoText(), QStringLiteral("Fanout Device"));

  // A click in device mode where no element is fans out nothing.
  engine.ClearLog();
  const int steps = b.UndoSteps();
  b.ClickAt(55, 55);
  EXPECT_EQ(FanoutBreakouts(engine), QStringList());
  EXPECT_EQ(b.UndoSteps(), steps);
  EXPECT_TRUE(b.answers.Messages().isEmpty()) << b.answers.Texts().join('\n').toStdString();
  b.window->EndCommand(true);
}

TEST(FanoutCommand, AFanoutThatMergesNothingBeepsAndChangesNothing)
{
  tFakeEngine engine;
  tQuickRouteBoard b(FanoutBoardText());
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  cBeepCount beeps;
  engine.SetNextResult(QByteArray());
  b.Type(QStringLiteral("FANOUT DEVICE U1;"));
  EXPECT_EQ(FanoutBreakouts(engine), QStringList{QStringLiteral("breakout component \"U1\" rectangle OUT")});
  EXPECT_EQ(beeps.Count(), 1);
  EXPECT_EQ(b.BoardXml(), before);
  EXPECT_EQ(b.UndoSteps(), steps);
  EXPECT_TRUE(b.answers.Messages().isEmpty());
}

TEST(FanoutCommand, SignalClicksFindWiresAndAirwiresAlsoWithTheirLayerHidden)
{
  const struct {
    const char* what;
    double x, y;
    bool hideAirwires;
    QStringList breakouts;
  } rows[] = {
    {"the wire of N2", 29, 35, false,
     {"breakout component \"U1\" rectangle OUT", "breakout component \"R2\" rectangle OUT"}},
    {"beside the GND airwire", 14.3, 28, false,
     {"breakout component \"U1\" rectangle OUT", "breakout component \"R1\" rectangle OUT"}},
    {"beside the GND airwire, layer 19 hidden", 14.3, 28, true,
     {"breakout component \"U1\" rectangle OUT", "breakout component \"R1\" rectangle OUT"}},
    // 1.5 mm is 30 pixels at the fixture's zoom: out of reach.
    {"far from every airwire", 15.5, 28, true, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    tFakeEngine engine;
    tQuickRouteBoard b(FanoutBoardText());
    if (row.hideAirwires)
      b.Type(QStringLiteral("DISPLAY -19;"));
    b.Type(QStringLiteral("FANOUT SIGNAL"));
    cCmdFanout* fanout = RunningFanout(b);
    ASSERT_NE(fanout, nullptr);
    const QString before = b.BoardXml();
    b.ClickAt(row.x, row.y);
    EXPECT_EQ(FanoutBreakouts(engine), row.breakouts);
    if (row.breakouts.isEmpty()) {
      EXPECT_EQ(b.BoardXml(), before);
      continue;
    }
    EXPECT_EQ(b.UndoText(), QStringLiteral("Fanout Signal"));
    FanoutCleanAndUndone(b, before);
  }
}

TEST(FanoutCommand, TheBgaButtonHandsOverToAutoAndComesBackInDeviceMode)
{
  QStringList autoWords;
  bool fanoutSuspended = false;
  const cCommandBuilder previous = SetCommandBuilderHook([&autoWords, &fanoutSuspended](int code) -> cCommand* {
    return code == cmdAuto ? new tFanoutAutoSpy(&autoWords, &fanoutSuspended) : nullptr;
  });
  tFakeEngine engine;
  {
    tQuickRouteBoard b(FanoutBoardText());
    // Wide enough for the whole bar, none of it folded away.
    b.window->resize(2400, 800);
    b.window->show();
    b.Type(QStringLiteral("FANOUT SIGNAL"));
    cCmdFanout* fanout = RunningFanout(b);
    ASSERT_NE(fanout, nullptr);
    cParameterButton* bga = FanoutBarButton(b, QStringLiteral("BGA Autorouter"));
    ASSERT_NE(bga, nullptr) << "the bar shows FANOUT's modes";
    EXPECT_TRUE(bga->isVisible());
    EXPECT_TRUE(FanoutBarChecked(b, QStringLiteral("Fanout Signal")));
    FanoutClickButton(bga);
    b.window->ProcessEvents();
    EXPECT_EQ(autoWords, QStringList{QStringLiteral("bga")});
    EXPECT_TRUE(fanoutSuspended) << "AUTO runs nested in FANOUT";
    EXPECT_EQ(b.running(), fanout) << "FANOUT goes on after AUTO";
    EXPECT_EQ(b.drawing()->GetSettings().fanoutTarget, 0);
    EXPECT_TRUE(FanoutBarChecked(b, QStringLiteral("Fanout Device"))) << "the bar shows the device mode";
    EXPECT_EQ(FanoutBreakouts(engine), QStringList());
    b.ClickAt(45, 15);
    EXPECT_EQ(FanoutBreakouts(engine), QStringList({"breakout component \"U2\" butterfly"}));
  }
  SetCommandBuilderHook(previous);
}

// A schematic in an editor window of its own, for commands that only boards take.
class tFanoutSheetWindow
{
public:
  tFanoutSheetWindow()
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    document = manager.CreateNewDocument(manager.FindTypeById("schematic"));
    window = std::make_unique<cEditorWindow>(wkSchematic);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
  }
  ~tFanoutSheetWindow() { window->EndCommand(true); }

  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;
};

// What a refused start must leave as it was.
struct tFanoutUntouched {
  QString xml;
  int layer;
  int steps;
  int mode;
  int direction;
};

tFanoutUntouched FanoutUntouched(cEditorWindow& window)
{
  oDrawing* drawing = window.GetDrawing();
  const cDrawingSettings& settings = drawing->GetSettings();
  return {EditBoard::XmlOf(drawing->GetRootObject()), settings.GetCurrentLayer(),
          window.GetDrawWindow()->GetUndoHandler().GetUndoPosition(), settings.fanoutTarget,
          settings.fanoutViaPlacement};
}

// Started on a drawing where it cannot work, the command object refuses with its
// message and leaves the drawing, its current layer, its fanout settings and the undo
// log as they were.
TEST(FanoutCommand, StartRefusesOutsideABoardAndWithoutARouteLayer)
{
  const struct {
    const char* what;
    const char* command;
    cCommand* (*make)();
    bool board; // else a schematic
    const char* message;
  } rows[] = {
    {"FANOUT in a schematic", "FANOUT", [] { return static_cast<cCommand*>(new cCmdFanout); }, false,
     "The Fanout command can only be used in a board!"},
    {"FANOUT with no signal layer in use", "FANOUT", [] { return static_cast<cCommand*>(new cCmdFanout); }, true,
     "Can't activate Route layers!"},
    {"QROUTEAIRWIRE in a schematic", "QROUTEAIRWIRE",
     [] { return static_cast<cCommand*>(new cCmdQuickRouteAirWire); }, false,
     "The Route command can only be used in a board!"},
    {"QROUTESIGNAL in a schematic", "QROUTESIGNAL", [] { return static_cast<cCommand*>(new cCmdQuickRouteSignal); },
     false, "The Route command can only be used in a board!"},
    {"QROUTEMULTI in a schematic", "QROUTEMULTI", [] { return static_cast<cCommand*>(new cCmdQuickRouteMulti); },
     false, "The Route command can only be used in a board!"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<tQuickRouteBoard> board;
    std::unique_ptr<tFanoutSheetWindow> sheet;
    cEditorWindow* window = nullptr;
    if (row.board) {
      // None of the board's signal layers in use, and the current layer off them.
      QByteArray text = FanoutBoardText();
      for (const char* number : {"1", "2", "15", "16"}) {
        const QByteArray layer = QByteArray("<layer number=\"") + number + "\"";
        const int at = text.indexOf(layer);
        text.replace(text.indexOf("active=\"yes\"", at), 12, "active=\"no\"");
      }
      board = std::make_unique<tQuickRouteBoard>(text);
      board->drawing()->GetSettings().SetCurrentLayer(20);
      window = board->window.get();
    } else {
      sheet = std::make_unique<tFanoutSheetWindow>();
      window = sheet->window.get();
    }
    ASSERT_NE(window->GetDrawing(), nullptr);
    const tFanoutUntouched before = FanoutUntouched(*window);
    {
      cMessageAnswers answers;
      std::unique_ptr<cCommand> command(row.make());
      command->Link(window, window->GetDrawWindow(), &window->GetQueue(), FindCommandByName(row.command));
      EXPECT_EQ(command->Start(), cCommand::csError);
      EXPECT_EQ(answers.Texts(), QStringList{QLatin1String(row.message)});
    }
    const tFanoutUntouched after = FanoutUntouched(*window);
    EXPECT_EQ(after.xml.toStdString(), before.xml.toStdString());
    EXPECT_EQ(after.layer, before.layer);
    EXPECT_EQ(after.steps, before.steps);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.direction, before.direction);
    if (!board)
      continue;
    // Typed, the same: the message, and no command left running.
    board->Type(QStringLiteral("FANOUT DEVICE U1;"));
    EXPECT_EQ(board->answers.Texts(), QStringList{QLatin1String(row.message)});
    EXPECT_EQ(board->running(), nullptr);
    EXPECT_EQ(FanoutUntouched(*window).xml.toStdString(), before.xml.toStdString());
  }
}

// kelvo -C runs the same line on the board and writes what the editor here writes.
TEST(FanoutProcess, TheCommandLineFanoutWritesTheBoardTheEditorMakes)
{
  tFakeEngine engine;
  const char* const line = "FANOUT DEVICE U1";
  const CommandLineRun::tResult run =
    CommandLineRun::Run(FanoutBoardText(), QStringLiteral("fanout.brd"), QLatin1String(line));
  EXPECT_FALSE(run.process.timedOut);
  EXPECT_EQ(run.process.exitCode, 0) << run.process.standardError.constData();

  tQuickRouteBoard b(FanoutBoardText());
  const QString untouched = b.BoardXml();
  b.Type(QString::fromLatin1(line) + QLatin1Char(';'));
  b.window->EndCommand(true);
  const QString expected = b.BoardXml();
  EXPECT_NE(expected, untouched) << "the fanout changed nothing";
  EXPECT_EQ(run.board.toStdString(), expected.trimmed().toStdString());
}
