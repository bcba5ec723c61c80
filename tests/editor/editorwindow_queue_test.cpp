// How input reaches the running command through an editor window's queue: typed text
// and its comments, mouse moves that outdate each other, the click that activates the
// window, starting, nesting and cancelling commands, and the limits of a run.
#include "../commands/command_window.h"
#include "commands/scriptreader.h"
#include "editor/editorwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace CommandTest;

namespace EditorQueueTest {

std::vector<int> QueuedCodes(const CommandQueue& queue)
{
  std::vector<int> codes;
  for (int i = 0; i < queue.Count(); ++i)
    codes.push_back(queue.At(i)->code);
  return codes;
}

int CountMouseEntries(const CommandQueue& queue)
{
  int count = 0;
  for (int i = 0; i < queue.Count(); ++i)
    count += queue.At(i)->code == evMouse;
  return count;
}

cEvent* MouseEntry(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int px, int py)
{
  const QMouseEvent event(type, QPointF(px, py), button, buttons, Qt::NoModifier);
  return new cEvent(event, px, py);
}

// Lets the event loop run for a while, so that timers fire.
void RunEventLoop(int milliseconds)
{
  QElapsedTimer clock;
  clock.start();
  do
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  while (clock.elapsed() < milliseconds);
}

// The command codes the window announced, in order, while this record lives.
struct tCommandChanges {
  explicit tCommandChanges(cEditorWindow& window)
  {
    QObject::connect(&window, &cEditorWindow::CommandChanged, &context, [this](Events code) { codes.push_back(code); });
  }
  std::vector<int> codes;
  QObject context;
};


TEST(EditorQueue, TextAfterASemicolonWaitsUntilTheCommandBeforeItIsDone)
{
  struct tCase {
    const char* name;
    const char* text;
    QStringList expected;
  };
  const tCase cases[] = {
    // '#' is an ordinary character in the typed command, but starts a comment in the
    // rest of the line, which is tokenized only when its turn comes.
    {"plain", "move r1; window fit",
     {"Start", "Word r1", "Finish", "deleted Move", "Start", "Word fit", "deleted Window"}},
    {"hash before the semicolon", "move a#b; window fit",
     {"Start", "Word a#b", "Finish", "deleted Move", "Start", "Word fit", "deleted Window"}},
    {"hash after the semicolon", "move r1; window x#y",
     {"Start", "Word r1", "Finish", "deleted Move", "Start", "Word x", "deleted Window"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tCommandWindow w;
    std::vector<int> queuedAtWord;
    w.Spy(cmdMove, [&](tSpyCommand& spy) {
      spy.onWord = [&](const QString&) {
        queuedAtWord = QueuedCodes(w.window.GetQueue());
        return cCommand::csContinue;
      };
    });
    w.Spy(cmdWindow);
    w.Type(QString::fromLatin1(c.text));
    EXPECT_EQ(w.log, c.expected);
    // While MOVE takes its word, WINDOW is still one text entry behind MOVE's ";".
    EXPECT_EQ(queuedAtWord, (std::vector<int>{evEndOfCommand, evCommandText}));
  }
}

TEST(EditorQueue, AWaitingMoveIsOutdatedByTheNextMouseEntryUnlessItPans)
{
  struct tCase {
    const char* name;
    Qt::MouseButtons buttons;
    QEvent::Type next;
    int mouseEntriesLeft;
  };
  const tCase cases[] = {
    {"three moves without buttons", Qt::NoButton, QEvent::MouseMove, 1},
    {"three moves with the left button", Qt::LeftButton, QEvent::MouseMove, 1},
    {"three moves with the right button", Qt::RightButton, QEvent::MouseMove, 1},
    {"three moves with the middle button", Qt::MiddleButton, QEvent::MouseMove, 3},
    {"three moves with left and middle button", Qt::LeftButton | Qt::MiddleButton, QEvent::MouseMove, 3},
    {"two moves and a press", Qt::NoButton, QEvent::MouseButtonPress, 1},
    {"two panning moves and a press", Qt::MiddleButton, QEvent::MouseButtonPress, 3},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tCommandWindow w;
    int left = -1;
    int lastType = -1;
    w.Spy(cmdMove, [&](tSpyCommand& spy) {
      // The mouse keeps moving while the command's step is busy.
      spy.onClick = [&](int32_t, int32_t) {
        if (left >= 0)
          return;
        w.window.slotMouseEvent(MouseEntry(QEvent::MouseMove, Qt::NoButton, c.buttons, 10, 10));
        w.window.slotMouseEvent(MouseEntry(QEvent::MouseMove, Qt::NoButton, c.buttons, 20, 20));
        if (c.next == QEvent::MouseMove)
          w.window.slotMouseEvent(MouseEntry(QEvent::MouseMove, Qt::NoButton, c.buttons, 30, 30));
        else
          w.window.slotMouseEvent(MouseEntry(c.next, Qt::LeftButton, c.buttons | Qt::LeftButton, 30, 30));
        left = CountMouseEntries(w.window.GetQueue());
        lastType = GetLastQueued(w.window.GetQueue())->GetMouseEvent()->type();
      };
    });
    w.Type(QStringLiteral("move (1 1)"));
    EXPECT_EQ(left, c.mouseEntriesLeft);
    EXPECT_EQ(lastType, int(c.next));
  }
}

TEST(EditorQueue, ALeftPressJustAfterActivationOnlyActivatesTheWindow)
{
  struct tCase {
    const char* name;
    bool typedPoint;
    bool activated;
    bool reachesCommand;
  };
  const tCase cases[] = {
    {"left press after activation", false, true, false},
    {"typed point after activation", true, true, true},
    {"left press long after activation", false, false, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tCommandWindow w;
    w.Spy(cmdMove);
    w.Type(QStringLiteral("move"));
    w.log.clear();
    if (c.activated) {
      QEvent activation(QEvent::WindowActivate);
      QCoreApplication::sendEvent(&w.window, &activation);
      EXPECT_TRUE(w.window.IsActivationGuardRunning());
    }
    if (c.typedPoint)
      w.Type(QStringLiteral("(1 1)"));
    else
      w.window.slotMouseEvent(MouseEntry(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 100, 100));
    const bool reached = !w.log.isEmpty();
    EXPECT_EQ(reached, c.reachesCommand) << w.log.join(QStringLiteral(", ")).toStdString();
  }
  // The guard lasts a tenth of a second.
  tCommandWindow w;
  QEvent activation(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&w.window, &activation);
  RunEventLoop(150);
  EXPECT_FALSE(w.window.IsActivationGuardRunning());
}

TEST(EditorQueue, CommandsNestReplaceAndAnnounceTheirCodesAndHelp)
{
  struct tCase {
    const char* name;
    const char* second;
    std::vector<int> announced;
    int runningAfter;
  };
  const tCase cases[] = {
    // WINDOW nests: its ";" ends it and MOVE runs on with its help topic.
    {"WINDOW during MOVE", "window;", {cmdMove, cmdWindow, cmdMove}, cmdMove},
    // Typing the running command's name replaces it.
    {"MOVE during MOVE", "move", {cmdMove, cmdMove}, cmdMove},
    {"WINDOW during WINDOW", "window", {cmdWindow, cmdWindow}, cmdWindow},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tCommandWindow w;
    w.Spy(cmdMove);
    w.Spy(cmdWindow);
    tCommandChanges changes(w.window);
    const char* first = c.runningAfter == cmdWindow ? "window" : "move";
    w.Type(QString::fromLatin1(first));
    w.Type(QString::fromLatin1(c.second));
    EXPECT_EQ(changes.codes, c.announced);
    ASSERT_NE(w.window.GetCurrentCommand(), nullptr);
    EXPECT_EQ(w.window.GetCurrentCommand()->GetCode(), c.runningAfter);
    EXPECT_EQ(w.window.GetHelpTopic(), GetCommandHelpTopic(c.runningAfter));
    EXPECT_TRUE(w.window.IsStopButtonOn());
    // With the last command gone the window's own topic is back, and Stop is off.
    w.window.EndCommand(true);
    EXPECT_EQ(w.window.GetHelpTopic(), w.window.GetDefaultHelpTopic());
    EXPECT_EQ(w.window.GetDefaultHelpTopic(), 26);
    EXPECT_FALSE(w.window.IsStopButtonOn());
  }
}

TEST(EditorQueue, CancelEndsTheCommandWhenIdleAndDropsTheQueueDuringAStep)
{
  // Idle: only the running command ends; the one it interrupted runs on.
  {
    tCommandWindow w;
    w.Spy(cmdMove);
    w.Spy(cmdWindow);
    w.Type(QStringLiteral("move"));
    w.Type(QStringLiteral("window"));
    w.window.slotCancelCommand();
    ASSERT_NE(w.window.GetCurrentCommand(), nullptr);
    EXPECT_EQ(w.window.GetCurrentCommand()->GetCode(), cmdMove);
    EXPECT_FALSE(w.window.IsCancelRequested());
  }
  // During a step: the queue is dropped to the next end of an undo step, and a ";"
  // ends the command once the step returns.
  tCommandWindow w;
  std::vector<int> queuedAfterCancel;
  bool requested = false;
  w.Spy(cmdMove, [&](tSpyCommand& spy) {
    spy.onClick = [&](int32_t, int32_t) {
      if (!queuedAfterCancel.empty())
        return;
      w.window.slotCancelCommand();
      requested = w.window.IsCancelRequested();
      queuedAfterCancel = QueuedCodes(w.window.GetQueue());
    };
  });
  CommandQueue& queue = w.window.GetQueue();
  QueueCommand(queue, new cEvent(evBeginUndoStep, QStringLiteral("step")), false);
  QueueCommand(queue, new cEvent(cmdMove), false);
  QueueCommand(queue, new cEvent(evPoint, 1000, 1000, 0), false);
  QueueCommand(queue, new cEvent(evPoint, 2000, 2000, 0), false);
  QueueCommand(queue, new cEvent(evPoint, 3000, 3000, 0), false);
  QueueCommand(queue, new cEvent(evEndUndoStep), false);
  QueueCommand(queue, new cEvent(evWord, QStringLiteral("after")), false);
  w.window.ProcessEvents();
  EXPECT_TRUE(requested);
  EXPECT_EQ(queuedAfterCancel, (std::vector<int>{evEndUndoStep, evWord, evEndOfCommand}));
  EXPECT_FALSE(w.window.IsCancelRequested());
  EXPECT_EQ(w.window.GetCurrentCommand(), nullptr);
  EXPECT_EQ(w.log.filter(QStringLiteral("Click")).size(), 1);
}

TEST(EditorQueue, TheEndOfAScriptSwitchesStopOff)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("run.scr"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("move\n");
  file.close();
  tCommandWindow w;
  w.Spy(cmdMove);
  w.window.EnableStopButton(false);
  std::vector<bool> stopStates;
  // What still waited behind the script when Stop went off.
  int queuedAtStopOff = -1;
  QObject context;
  QObject::connect(&w.window, &cEditorWindow::EnableButton, &context, [&](Events code, bool on) {
    if (code != StopButtonCode)
      return;
    stopStates.push_back(on);
    if (!on)
      queuedAtStopOff = w.window.GetQueue().Count();
  });
  QueueCommand(w.window.GetQueue(), new cEvent(new cScriptReader(path, w.drawing())), false);
  QueueCommand(w.window.GetQueue(), new cEvent(evParameterChanged), false);
  w.window.ProcessEvents();
  EXPECT_EQ(w.log.value(0), QStringLiteral("Start"));
  // MOVE kept Stop on until the script was read to its end; the entry after the script
  // still waited then.
  EXPECT_EQ(stopStates, (std::vector<bool>{true, false}));
  EXPECT_EQ(queuedAtStopOff, 1);
  EXPECT_FALSE(w.window.IsStopButtonOn());
}

TEST(EditorQueue, IdleMouseEntriesOpenTheContextMenuOrStartGroup)
{
  struct tCase {
    const char* name;
    bool groupDefault;
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    QStringList expected;
    int runningAfter;
  };
  const tCase cases[] = {
    // A passing INFO, never started, offers the object's menu.
    {"right press", false, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
     {"deleted Info"}, 0},
    {"left press", false, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, 0},
    {"plain move in group-default mode", true, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {"Start"}, cmdGroup},
    {"panning move in group-default mode", true, QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, {}, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tCommandWindow w;
    OptionVariables.groupDefault = c.groupDefault;
    w.Spy(cmdInfo);
    w.Spy(cmdGroup);
    w.Mouse(c.type, c.button, c.buttons, 100, 100);
    EXPECT_EQ(w.log, c.expected);
    const cCommand* running = w.window.GetCurrentCommand();
    EXPECT_EQ(running ? running->GetCode() : 0, c.runningAfter);
  }
}

TEST(EditorQueue, PlainMovesWithNoCommandShowTheCoordinates)
{
  tCommandWindow w;
  QStringList texts;
  QObject context;
  QObject::connect(&w.window, &cEditorWindow::CoordinatesChanged, &context,
                   [&](const QString& coordinates, const QString&) { texts << coordinates; });
  w.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 100, 100);
  w.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, 200, 200);
  ASSERT_EQ(texts.size(), 1);
  QString expected;
  QString relative;
  w.canvas().GetCoordinateTexts(100, 100, expected, relative, 0);
  EXPECT_EQ(texts.first(), expected);
  EXPECT_FALSE(expected.isEmpty());
}

TEST(EditorQueue, NestedRunRequestsAddAtMostTenPasses)
{
  struct tCase {
    int nestedRequests;
    int passes;
  };
  const tCase cases[] = {{0, 1}, {3, 4}, {10, 11}, {12, 11}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.nestedRequests);
    tCommandWindow w;
    // Every pass ends by switching Stop off while no command runs; here each end of a
    // pass switches it on again and asks for another run from inside the running one.
    int passes = 0;
    QObject context;
    QObject::connect(&w.window, &cEditorWindow::EnableButton, &context, [&](Events code, bool on) {
      if (code != StopButtonCode || on)
        return;
      ++passes;
      w.window.EnableStopButton(true);
      if (passes <= c.nestedRequests)
        w.window.ProcessEvents();
    });
    w.window.EnableStopButton(true);
    QueueCommand(w.window.GetQueue(), new cEvent(evParameterChanged), false);
    w.window.ProcessEvents();
    EXPECT_EQ(passes, c.passes);
  }
}

TEST(EditorQueue, QueuesAreHandedOverAndCommandsPutInFront)
{
  tCommandWindow w;
  cEditorWindow other(wkBoard);
  CommandQueue& queue = w.window.GetQueue();
  QueueCommand(queue, new cEvent(evWord, QStringLiteral("rest")), false);
  QueueCommand(queue, new cEvent(evEndOfLine), false);
  // The new window of a command takes over what the old one still had to do.
  QueueCommand(other.GetQueue(), new cEvent(evWord, QStringLiteral("first")), false);
  other.TakeOverQueue(&queue);
  EXPECT_EQ(QueuedCodes(queue), (std::vector<int>{evQueueHandedOver}));
  EXPECT_EQ(QueuedCodes(other.GetQueue()), (std::vector<int>{evWord, evWord, evEndOfLine}));
  other.TakeOverQueue(&other.GetQueue());
  EXPECT_EQ(other.GetQueue().Count(), 3);
  ClearCommandQueue(other.GetQueue());
  // A command with one argument goes ahead of everything queued.
  ClearCommandQueue(queue);
  QueueCommand(queue, new cEvent(evWord, QStringLiteral("queued")), false);
  w.window.QueueCommandWithName(cmdEdit, QStringLiteral("R1.dev"));
  EXPECT_EQ(QueuedCodes(queue), (std::vector<int>{cmdEdit, evWord, evEndOfLine, evWord}));
  EXPECT_EQ(queue.At(1)->GetText(), QStringLiteral("R1.dev"));
  ClearCommandQueue(queue);
}

TEST(EditorQueue, AHeldRunBlockDefersTheRun)
{
  tCommandWindow w;
  w.Spy(cmdMove);
  {
    cQueueRunBlock block;
    w.window.slotCommand(QStringLiteral("move"));
    RunEventLoop(30);
    EXPECT_TRUE(w.log.isEmpty());
    EXPECT_EQ(w.window.GetQueue().Count(), 2);
  }
  RunEventLoop(30);
  EXPECT_EQ(w.log, (QStringList{QStringLiteral("Start"), QStringLiteral("AfterParameters")}));
  EXPECT_TRUE(w.window.GetQueue().IsEmpty());
}

TEST(EditorQueue, CancellingIsOfferedWhileAScriptRunsOrCommandsWait)
{
  tCommandWindow w;
  EXPECT_FALSE(w.window.UserCanCancel());
  QueueCommand(w.window.GetQueue(), new cEvent(evEndOfLine), false);
  EXPECT_FALSE(w.window.UserCanCancel());
  QueueCommand(w.window.GetQueue(), new cEvent(evWord, QStringLiteral("x")), true);
  EXPECT_TRUE(w.window.UserCanCancel());
  ClearCommandQueue(w.window.GetQueue());
}

} // namespace EditorQueueTest
