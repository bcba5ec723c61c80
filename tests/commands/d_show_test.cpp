// SHOW through an editor window on a board: names and patterns, the status line, the
// message for names found nowhere (a line without ";" leaves SHOW running), clicks with and without Ctrl, and "@".
#include "edit_board.h"

#include "commands/d_show.h"
#include "model/o_multip.h"
#include "status_texts.h"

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
