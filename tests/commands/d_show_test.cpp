// SHOW through an editor window on a board: names and patterns, the status line, the
// message for names found nowhere (a line without ";" leaves SHOW running), clicks with and without Ctrl, "@",
// and SHOW in a script or on the program's command line, which changes nothing.
#include "edit_board.h"

#include "commands/d_show.h"
#include "dialogs/filedialog.h"
#include "model/o_multip.h"
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"
#include "status_texts.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace EditBoard;

namespace ShowTest {

std::set<oAny*> Shown(tEditBoard& fixture)
{
  std::set<oAny*> objects;
  if (auto* container = dynamic_cast<oContainer*>(fixture.canvas().GetPseudoObject()))
    for (oAny* object : container->GetItems())
      objects.insert(object);
  return objects;
}

QString LastStatus(const cStatusTexts& status)
{
  return status.texts.isEmpty() ? QString() : status.texts.last();
}

} // namespace ShowTest

using namespace ShowTest;

TEST(ShowCommand, NamesAndPatternsShowWhatTheyMatch)
{
  const struct {
    const char* line;
    std::vector<const char*> elements;
    std::vector<const char*> signalNames;
    const char* status;  // null: the single object's info text
  } cases[] = {
      {"SHOW r1", {"R1"}, {}, nullptr},
      {"SHOW R*", {"R1", "R2"}, {}, "R*: Elements: 2 (R1, R2)"},
      {"SHOW s1 R2", {"R2"}, {"S1"}, " S1 R2"},
      {"SHOW R[2]", {"R2"}, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tEditBoard fixture(false);
    cStatusTexts status;
    const QString before = fixture.BoardXml();
    fixture.Type(QString::fromLatin1(c.line));
    std::set<oAny*> expected;
    for (const char* name : c.elements)
      expected.insert(fixture.Element(name));
    for (const char* name : c.signalNames)
      expected.insert(fixture.Signal(name));
    EXPECT_EQ(Shown(fixture), expected);
    const QString wanted = c.status ? QString::fromLatin1(c.status) : (*expected.begin())->GetInfoText();
    EXPECT_EQ(LastStatus(status), wanted);
    EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join('|').toStdString();
    ASSERT_TRUE(fixture.running());
    EXPECT_EQ(fixture.running()->GetCode(), cmdShow) << "SHOW stays for more names";
    EXPECT_EQ(fixture.BoardXml(), before) << "nothing in the design changes";
  }
}

TEST(ShowCommand, ANameFoundNowhereIsReportedWithItsBlank)
{
  tEditBoard fixture(false);
  fixture.Type(QStringLiteral("SHOW X"));
  EXPECT_EQ(fixture.answers.Texts(), QStringList{QStringLiteral("Not found:  X")});
  EXPECT_EQ(fixture.canvas().GetPseudoObject(), nullptr);
  fixture.answers.Clear();
  fixture.Type(QStringLiteral("R1 X Y"));
  EXPECT_EQ(fixture.answers.Texts(), QStringList{QStringLiteral("Not found:  X Y")});
  EXPECT_EQ(Shown(fixture), std::set<oAny*>{fixture.Element("R1")}) << "what was found is shown all the same";
}

TEST(ShowCommand, EachLineStartsAfreshAndEndingRemovesTheHighlight)
{
  tEditBoard fixture(false);
  fixture.Type(QStringLiteral("SHOW R1"));
  fixture.Type(QStringLiteral("R2"));
  EXPECT_EQ(Shown(fixture), std::set<oAny*>{fixture.Element("R2")});
  fixture.window->EndCommand(true);
  EXPECT_EQ(fixture.canvas().GetPseudoObject(), nullptr);
}

TEST(ShowCommand, EscapeDropsTheHighlightAndTheStatusText)
{
  tEditBoard fixture(false);
  cStatusTexts status;
  fixture.Type(QStringLiteral("SHOW R1"));
  ASSERT_EQ(Shown(fixture), std::set<oAny*>{fixture.Element("R1")});
  ASSERT_FALSE(LastStatus(status).isEmpty());
  QueueCommand(fixture.window->GetQueue(), new cEvent(evCancel), false);
  fixture.window->ProcessEvents();
  EXPECT_EQ(fixture.canvas().GetPseudoObject(), nullptr);
  EXPECT_EQ(LastStatus(status), QString());
  ASSERT_TRUE(fixture.running());
  EXPECT_EQ(fixture.running()->GetCode(), cmdShow) << "SHOW waits for the next name";
  fixture.Type(QStringLiteral("R2"));
  EXPECT_EQ(Shown(fixture), std::set<oAny*>{fixture.Element("R2")});
}

TEST(ShowCommand, CtrlClicksToggleAndAPlainClickReplaces)
{
  tEditBoard fixture(false);
  cStatusTexts status;
  fixture.Type(QStringLiteral("SHOW R2"));
  ASSERT_EQ(Shown(fixture), std::set<oAny*>{fixture.Element("R2")});
  // A wire of the signal shows the signal.
  fixture.ClickAt(20, 20);
  EXPECT_EQ(Shown(fixture), std::set<oAny*>{fixture.Signal("S1")}) << "a plain click replaces";
  EXPECT_EQ(LastStatus(status), fixture.Signal("S1")->GetInfoText());
  fixture.ClickAt(20, 20, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_TRUE(Shown(fixture).empty());
  EXPECT_EQ(LastStatus(status), QString()) << "removing empties the status line";
  fixture.ClickAt(20, 20, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(Shown(fixture), std::set<oAny*>{fixture.Signal("S1")});
}

TEST(ShowCommand, TheAtSignFitsTheViewToTheShownObjects)
{
  tEditBoard fixture(false);
  int32_t x1, x2, y1, y2;
  fixture.canvas().GetViewArea(x1, x2, y1, y2);
  const int32_t width = x2 - x1;
  fixture.Type(QStringLiteral("SHOW R2 @"));
  const cBox box = fixture.Element("R2")->GetBoundingBox();
  fixture.canvas().GetViewArea(x1, x2, y1, y2);
  EXPECT_LT(x2 - x1, width / 4) << "zoomed in onto the element";
  EXPECT_LE(x1, box.left);
  EXPECT_GE(x2, box.right);
  EXPECT_LE(y1, box.bottom);
  EXPECT_GE(y2, box.top);
}

// A ";" ends SHOW through Finish, and its highlight goes with it; a script that shows
// something changes nothing in the design either.
TEST(ShowCommand, AScriptedShowEndsAtItsSemicolonAndChangesNothing)
{
  tEditBoard fixture(false);
  // The program keeps one; SCRIPT asks its file name through it.
  FileDialogContextHandler fileDialogs;
  QTemporaryDir folder;
  const QString script = folder.filePath(QStringLiteral("show.scr"));
  ASSERT_TRUE(WriteFileBytes(script, "SHOW R1;\n"));
  const QString before = fixture.BoardXml();
  const int undoPosition = fixture.canvas().GetUndoHandler().GetUndoPosition();
  fixture.Type(QStringLiteral("SCRIPT '%1'").arg(script));
  EXPECT_TRUE(fixture.answers.Messages().isEmpty()) << fixture.answers.Texts().join('|').toStdString();
  EXPECT_EQ(fixture.running(), nullptr);
  EXPECT_EQ(fixture.canvas().GetPseudoObject(), nullptr) << "the ended command's set is no longer drawn";
  EXPECT_EQ(fixture.BoardXml(), before);
  EXPECT_EQ(fixture.canvas().GetUndoHandler().GetUndoPosition(), undoPosition) << "nothing to undo";
}

TEST(ShowCommand, TheProgramWritesTheSameBoardWithOrWithoutShow)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QByteArray written[2];
  const char* lines[] = {"WRITE; QUIT", "SHOW R1; WRITE; QUIT"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(lines[i]);
    const QString board = home.filePath(QStringLiteral("show%1.brd").arg(i));
    ASSERT_TRUE(WriteFileBytes(board, QByteArray(BoardText())));
    const cProcessResult run = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"), QString::fromLatin1(lines[i]), board}, commands_test::HeadlessRunOptions(home.path())));
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    written[i] = ReadFileBytes(board);
  }
  EXPECT_FALSE(written[0].isEmpty());
  EXPECT_EQ(written[1], written[0]);
}
