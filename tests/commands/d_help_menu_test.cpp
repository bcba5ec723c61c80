// HELP and MENU typed into an editor window: the help topic the window is asked for,
// and the texts its command-text menu receives.
#include "commands/commands.h"
#include "commands/d_help.h"
#include "draw_window.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "headless_run.h"
#include "kelvorc.h"
#include "scoped_setting.h"
#include "u_ctrl/commandtextmenu.h"
#include "u_ctrl/pulldownmenu.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// MENU of 200,000 entries read by the program from a script, as words and as one text:
// the run ends, the bar's bound said once. Each entry the bar took cost work over all
// before it: such a run did not end within minutes.
TEST(MenuCommand, AScriptOfTwoHundredThousandEntriesEnds)
{
  QStringList entries;
  for (int i = 0; i < 200000; ++i)
    entries << QStringLiteral("B%1").arg(i);
  const struct {
    const char* what;
    QString line;
  } cases[] = {
    {"words", QStringLiteral("MENU ") + entries.join(QLatin1Char(' ')) + QLatin1Char(';')},
    {"one text", QStringLiteral("MENU '") + entries.join(QLatin1Char('|')) + QStringLiteral("';")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir run, home;
    ASSERT_TRUE(run.isValid() && home.isValid());
    const QString board = run.filePath(QStringLiteral("design.brd"));
    ASSERT_TRUE(WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))));
    const QString script = run.filePath(QStringLiteral("menu.scr"));
    ASSERT_TRUE(WriteFileBytes(script, (c.line + QLatin1Char('\n')).toUtf8()));
    const cProcessResult result = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"), QStringLiteral("SCRIPT '%1'; QUIT").arg(script), board},
               commands_test::HeadlessRunOptions(home.path())));
    // The entries beyond the bar's room are refused, which fails the run; the run ends.
    EXPECT_EQ(result.exitCode, 1);
    const QString output = QString::fromUtf8(result.standardOutput + result.standardError);
    EXPECT_TRUE(output.contains(QStringLiteral("\nThe MENU command failed\n"))) << output.left(2000).toStdString();
    EXPECT_EQ(output.count(QStringLiteral("More than %1 buttons and separators in MENU command")
                             .arg(cCommandTextMenu::MaxBarEntries)),
              1);
  }
}

} // namespace HelpMenuTest
