// HELP and MENU typed into an editor window: the help topic the window is asked for,
// and the texts its command-text menu receives.
#include "commands/commands.h"
#include "commands/d_help.h"
#include "draw_window.h"
#include "editor/editorwindow.h"
#include "kelvorc.h"
#include "scoped_setting.h"
#include "u_ctrl/pulldownmenu.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace HelpMenuTest {

using DrawCommandTest::edBoard;
using DrawCommandTest::tDrawWindow;

// The help topics HELP asks the window for, while in scope.
class tHelpRecorder
{
public:
  tHelpRecorder()
  {
    previous = SetCommandBuilderHook([this](int code) -> cCommand* {
      if (code != cmdHelp)
        return nullptr;
      auto* help = new cCmdHelp;
      QObject::connect(help, &cCommand::RequestHelp, [this](int topic) { topics << topic; });
      return help;
    });
  }
  ~tHelpRecorder() { SetCommandBuilderHook(previous); }
  QList<int> topics;

private:
  cCommandBuilder previous;
};

// What the test machine's missing help system says is no message of HELP's.
QStringList WithoutHelpSystem(QStringList messages)
{
  messages.removeAll(QStringLiteral("Help system not available!"));
  return messages;
}

TEST(HelpCommand, AsksForTheTopicOfTheFirstWord)
{
  ASSERT_NE(GetCommandHelpTopic(cmdMove), GetCommandHelpTopic(cmdGrid));
  const struct {
    const char* line;
    QList<int> topics;
    QStringList messages;
  } cases[] = {
    {"HELP", {0}, {}},
    {"HELP;", {0}, {}},
    {"HELP MOVE", {GetCommandHelpTopic(cmdMove)}, {}},
    {"help mov", {GetCommandHelpTopic(cmdMove)}, {}},
    {"HELP XYZ", {}, {"No help available for 'XYZ'"}},
    // HELP has finished before MOVE is read; MOVE does not start either.
    {"HELP GRID MOVE", {GetCommandHelpTopic(cmdGrid)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tDrawWindow w(edBoard);
    tHelpRecorder recorder;
    w.Type(QLatin1String(c.line));
    EXPECT_EQ(recorder.topics, c.topics);
    EXPECT_EQ(WithoutHelpSystem(w.messages()), c.messages);
    EXPECT_EQ(w.command(), nullptr);
  }
}

TEST(MenuCommand, HandsTheWindowItsTextsInOrder)
{
  const struct {
    const char* what;
    QStringList lines;
    QStringList texts;
    bool running;
  } cases[] = {
    {"words and a quoted text", {"MENU Move Copy 'Grid mm'"}, {"Move", "Copy", "Grid mm"}, false},
    {"MENU; gives the default contents",
     {"MENU Move", "MENU;"},
     QString("Add Change Copy Delete Display Grid Group Move Name Quit Rect Route Script Show Signal Slice Split Text "
             "Value Via Window ; Wire Write Edit")
       .split(' '),
     false},
    {"MENU ended by Enter keeps waiting", {"MENU"}, {"Old"}, true},
    {"and takes the entries of the next line", {"MENU", "'Move' Delete"}, {"Move", "Delete"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cScopedSetting shown("Interface.CommandTexts", "0");
    tDrawWindow w(edBoard);
    w.window().GetCommandTextMenu()->SetTexts({QStringLiteral("Old")});
    for (const QString& line : c.lines)
      w.Type(line);
    EXPECT_EQ(w.messages(), QStringList());
    EXPECT_EQ(w.window().GetCommandTextMenu()->GetTexts(), c.texts);
    EXPECT_EQ(w.command() != nullptr, c.running);
    if (c.running)
      EXPECT_EQ(w.command()->GetPrompt(), QStringLiteral("Type in the new menu contents"));
    else
      EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Interface.CommandTexts")), QStringLiteral("1"));
  }
}

} // namespace HelpMenuTest
