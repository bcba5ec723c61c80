// What an editor window makes of keys: Escape, Delete on a group, the clipboard keys
// and the keys that go to the running command.
#include "../commands/command_window.h"
#include "commands/d_group.h"
#include "editor/editorwindow.h"

#include <QKeyEvent>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace CommandTest;

namespace EditorKeysTest {

// A command that logs the keys it gets and may pretend to offer a choice of objects.
class tKeyCommand : public tSpyCommand
{
public:
  explicit tKeyCommand(QStringList* log) : tSpyCommand(log), log(log) {}
  void KeyPress(int key, uint32_t modifiers) override
  {
    log->append(QStringLiteral("Key %1 %2").arg(key).arg(modifiers, 0, 16));
  }
  bool IsChoosingObject() override { return choosing; }
  void CancelObjectChoice() override
  {
    log->append(QStringLiteral("CancelChoice"));
    choosing = false;
  }
  bool choosing = false;

private:
  QStringList* log;
};

// A board window with a wire in it; the code given runs as a key-logging command.
struct tKeyWindow {
  explicit tKeyWindow(int running, bool withGroup, bool choosing = false)
  {
    UseMillimetres(w.drawing());
    w.Type(QStringLiteral("WIRE (0 0) (10 10);"));
    if (withGroup)
      w.Type(QStringLiteral("GROUP ALL;"));
    previous = SetCommandBuilderHook([this, running, choosing](int code) -> cCommand* {
      if (code != running)
        return nullptr;
      auto* command = new tKeyCommand(&w.log);
      command->choosing = choosing;
      return command;
    });
    if (running) {
      const cCommandTableEntry* record = FindCommandByCode(running);
      w.Type(record->GetName());
    }
    w.log.clear();
    QObject::connect(&w.window, &cEditorWindow::RunCommand, &context, [this](const QString& text) { run << text; });
  }
  ~tKeyWindow()
  {
    w.window.EndCommand(true);
    SetCommandBuilderHook(previous);
  }
  // The press as the keyboard sends it; answers whether the window took it.
  bool Press(int key, Qt::KeyboardModifiers modifiers)
  {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    event.setAccepted(true);
    w.window.HandleKeyPress(&event);
    return event.isAccepted();
  }
  std::vector<int> Queued()
  {
    std::vector<int> codes;
    for (int i = 0; i < w.window.GetQueue().Count(); ++i)
      codes.push_back(w.window.GetQueue().At(i)->code);
    return codes;
  }

  tCommandWindow w;
  QStringList run;
  QObject context;
  cCommandBuilder previous;
};

TEST(EditorKeys, KeysBecomeCommandsOrKeyEntries)
{
  struct tCase {
    const char* name;
    int running;
    bool group;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool accepted;
    QStringList run;
    QStringList log;
    cGroupAction action;
  };
  const QString escape = QStringLiteral("Key %1 0").arg(int(Qt::Key_Escape));
  const QString del = QStringLiteral("Key %1 0").arg(int(Qt::Key_Delete));
  const QString ctrlSpace = QStringLiteral("Key %1 %2").arg(int(Qt::Key_Space)).arg(uint(Qt::ControlModifier), 0, 16);
  const tCase cases[] = {
    {"Delete with GROUP and a group", cmdGroup, true, Qt::Key_Delete, Qt::NoModifier, true, {"DELETE"}, {}, {1, cmdDelete, 0}},
    {"Backspace with GROUP and a group", cmdGroup, true, Qt::Key_Backspace, Qt::NoModifier, true, {"DELETE"}, {}, {1, cmdDelete, 0}},
    {"Ctrl+Delete with GROUP and a group", cmdGroup, true, Qt::Key_Delete, Qt::ControlModifier, true, {"DELETE"}, {}, {1, cmdDelete, 0}},
    {"Delete with GROUP and no group", cmdGroup, false, Qt::Key_Delete, Qt::NoModifier, true, {}, {del}, {}},
    {"Delete with another command and a group", cmdMove, true, Qt::Key_Delete, Qt::NoModifier, true, {}, {del}, {}},
    {"Ctrl+A", 0, false, Qt::Key_A, Qt::ControlModifier, true, {"GROUP ALL"}, {}, {}},
    {"Ctrl+C with a group", 0, true, Qt::Key_C, Qt::ControlModifier, true, {"COPY"}, {}, {1, cmdCopy, 0}},
    {"Ctrl+X with a group", 0, true, Qt::Key_X, Qt::ControlModifier, true, {"CUT"}, {}, {1, cmdCut, 0}},
    {"Ctrl+C without a group", 0, false, Qt::Key_C, Qt::ControlModifier, false, {}, {}, {}},
    {"Ctrl+X without a group", 0, false, Qt::Key_X, Qt::ControlModifier, false, {}, {}, {}},
    {"Ctrl+V", 0, false, Qt::Key_V, Qt::ControlModifier, true, {"PASTE"}, {}, {}},
    {"Ctrl+Space", cmdMove, false, Qt::Key_Space, Qt::ControlModifier, true, {}, {ctrlSpace}, {}},
    {"another Ctrl key", cmdMove, false, Qt::Key_Z, Qt::ControlModifier, false, {}, {}, {}},
    {"Escape while RIPUP runs", cmdRipup, false, Qt::Key_Escape, Qt::NoModifier, true, {}, {escape}, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    GroupAction = cGroupAction();
    tKeyWindow k(c.running, c.group);
    ASSERT_EQ(k.w.drawing()->GetGroup() != nullptr, c.group);
    EXPECT_EQ(k.Press(c.key, c.modifiers), c.accepted);
    EXPECT_EQ(k.run, c.run);
    EXPECT_EQ(k.w.log, c.log);
    EXPECT_EQ(GroupAction.state, c.action.state);
    EXPECT_EQ(GroupAction.command, c.action.command);
    EXPECT_EQ(GroupAction.origin, c.action.origin);
    // A command the key runs waits in the queue for the window's next run.
    if (!c.run.isEmpty()) {
      EXPECT_EQ(k.Queued().front(), FindCommandByName(qPrintable(c.run.front().section(QLatin1Char(' '), 0, 0)))->code);
    }
    GroupAction = cGroupAction();
  }
}

TEST(EditorKeys, EscapeCancelsTheChoiceOrTheCommand)
{
  struct tCase {
    const char* name;
    bool choosing;
    bool groupDefault;
    bool groupKept;
  };
  const tCase cases[] = {
    // Only the choice goes: the command itself goes on.
    {"a choice is offered", true, false, true},
    // The cancel entry reaches the command, which the spy leaves running.
    {"no choice", false, false, true},
    // Group-default mode: the group goes and GROUP starts afresh.
    {"no choice in group-default mode", false, true, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tKeyWindow k(cmdGroup, true, c.choosing);
    OptionVariables.groupDefault = c.groupDefault;
    GroupDeselectionDone = false;
    EXPECT_TRUE(k.Press(Qt::Key_Escape, Qt::NoModifier));
    OptionVariables.groupDefault = false;
    // A cancelled choice is all that happens; otherwise the cancel entry resets the
    // command.
    if (c.choosing)
      EXPECT_EQ(k.w.log, QStringList{QStringLiteral("CancelChoice")});
    else
      EXPECT_TRUE(k.w.log.contains(QStringLiteral("Reset 1 1"))) << k.w.log.join('|').toStdString();
    EXPECT_EQ(k.w.drawing()->GetGroup() != nullptr, c.groupKept);
    EXPECT_EQ(GroupDeselectionDone, !c.groupKept);
    EXPECT_TRUE(k.run.isEmpty());
  }
}

} // namespace EditorKeysTest
