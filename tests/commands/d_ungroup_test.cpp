// UNGROUP in a schematic editor window and the design managers' entry point in a board:
// the group goes, its members stay without the reference, inner groups stay groups;
// names that are no group, or nothing selected, change nothing.
#include "commands/d_ungroup.h"

#include "group_windows.h"
#include "model/o_boardgroup.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace UngroupTest {

using namespace PersistentGroups;

// Sheet 1 with groups made by the command line: G1 of R1 and R2, G2 of R2, and the
// non-selectable NS of R1 and R3 (two sheets).
void MakeGroups(tGroupWindow& w)
{
  w.Select({w.Part("R1"), w.Part("R2")});
  w.Type(QStringLiteral("NEWGROUP G1"));
  w.drawing()->ClearSelection();
  w.Select({w.Part("R2")});
  w.Type(QStringLiteral("NEWGROUP G2"));
  w.drawing()->ClearSelection();
  w.Select({w.Part("R1"), w.Part("R3")});
  w.Type(QStringLiteral("NEWGROUP NS 0"));
  w.drawing()->ClearSelection();
  ASSERT_EQ(w.GroupNames(), QStringList({"G1", "G2", "NS"})) << w.answers.Texts().join('|').toStdString();
  w.answers.Clear();
}

TEST(UngroupCommand, NamedGroupsGoAndTheirMembersStay)
{
  struct tCase {
    const char* line;
    QStringList groups;
    QStringList refsR1;
    QStringList refsR2;
    const char* message;
  } const cases[] = {
    {"UNGROUP G1", {"G2", "NS"}, {"NS"}, {"G2"}, nullptr},
    {"UNGROUP g1 ns", {"G2"}, {}, {"G2"}, nullptr},
    {"UNGROUP G2 G1", {"NS"}, {"NS"}, {}, nullptr},
    {"UNGROUP R1", {"G1", "G2", "NS"}, {"G1", "NS"}, {"G1", "G2"}, "Object is not a group!"},
    // The unknown name drops the rest of the line, G2 and the end of line alike.
    {"UNGROUP NOSUCH G2", {"G1", "G2", "NS"}, {"G1", "NS"}, {"G1", "G2"}, "Unknown part: NOSUCH"},
  };
  for (const tCase& c : cases) {
    tGroupWindow w("groups.sch", wkSchematic);
    MakeGroups(w);
    const QString before = w.Xml();
    const int steps = w.UndoSteps();
    w.Type(QLatin1String(c.line));
    EXPECT_EQ(w.GroupNames(), c.groups) << c.line;
    EXPECT_EQ(RefNames(w.Part("R1")), c.refsR1) << c.line;
    EXPECT_EQ(RefNames(w.Part("R2")), c.refsR2) << c.line;
    ASSERT_NE(w.Part("R1"), nullptr) << c.line;
    ASSERT_NE(w.Part("R3"), nullptr) << c.line;
    if (c.message) {
      EXPECT_EQ(w.answers.Texts(), QStringList(QLatin1String(c.message))) << c.line;
      EXPECT_EQ(w.Xml(), before) << c.line;
      EXPECT_EQ(w.UndoSteps(), steps) << c.line;
      continue;
    }
    EXPECT_TRUE(w.answers.Messages().isEmpty()) << c.line << w.answers.Texts().join('|').toStdString();
    // Each named group is a step of its own; undoing them all restores everything.
    const int made = w.UndoSteps() - steps;
    EXPECT_EQ(made, 3 - c.groups.size()) << c.line;
    for (int i = 0; i < made; ++i)
      w.Undo();
    EXPECT_EQ(w.Xml(), before) << c.line;
  }
}

TEST(UngroupCommand, EndOfLineRemovesTheSelectedGroupsOrSaysThereAreNone)
{
  tGroupWindow w("groups.sch", wkSchematic);
  MakeGroups(w);
  const QString before = w.Xml();
  w.Type(QStringLiteral("UNGROUP"));
  EXPECT_EQ(w.answers.Texts(), QStringList("No groups are selected."));
  EXPECT_EQ(w.Xml(), before);
  EXPECT_EQ(w.running()->GetPrompt(), QStringLiteral("Left-click group to ungroup"));
  w.answers.Clear();
  // Both selectable groups selected: one step removes them.
  w.drawing()->SetObjectSelected(w.Group("G1"), true);
  w.drawing()->SetObjectSelected(w.Group("G2"), true);
  const int steps = w.UndoSteps();
  w.Type(QStringLiteral("UNGROUP"));
  EXPECT_EQ(w.GroupNames(), QStringList("NS"));
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.answers.Texts().join('|').toStdString();
  EXPECT_EQ(w.canvas().GetUndoHandler().GetStep(steps)->text.section(QLatin1Char('\t'), 1, 1), QStringLiteral("Ungroup"));
  ExpectOneStep(w, before, steps, QStringLiteral("UNGROUP of the selection"));
}

TEST(UngroupCommand, InnerGroupsStayGroups)
{
  tGroupWindow w("groups.sch", wkSchematic);
  MakeGroups(w);
  w.Type(QStringLiteral("EDITGROUP ADD G2 TO NS"));
  ASSERT_EQ(RefNames(w.Group("G2")), QStringList("NS")) << w.answers.Texts().join('|').toStdString();
  w.Type(QStringLiteral("UNGROUP NS"));
  ASSERT_NE(w.Group("G2"), nullptr);
  EXPECT_TRUE(RefNames(w.Group("G2")).isEmpty());
  EXPECT_EQ(MemberNames(w.Group("G2")), QStringList("R2"));
  EXPECT_EQ(RefNames(w.Part("R3")), QStringList());
}

TEST(UngroupEntryPoint, BoardGroupKeepsItsMembersAndRefusesOtherObjects)
{
  tGroupWindow w("groups.brd", wkBoard);
  oBoard* board = w.board();
  auto* group = new oBoardGroup(board);
  group->SetName(QStringLiteral("BG"));
  board->Insert(group);
  oAny* r1 = board->FindElement(QStringLiteral("R1"));
  std::vector<oAny*> members{r1};
  for (oAny* child : Children(board->FindSignal(QStringLiteral("S1"))))
    if (child->ToVia() || child->ToWire())
      members.push_back(child);
  for (oAny* member : members)
    ASSERT_TRUE(group->InsertMember(member));
  const QString before = w.Xml();
  const int steps = w.UndoSteps();

  w.drawing()->BeginUndoStep(QStringLiteral("Ungroup"));
  RunUngroupCommand(w.drawing(), r1);
  EXPECT_EQ(w.answers.Texts(), QStringList("Object is not a group!"));
  RunUngroupCommand(w.drawing(), group);
  w.drawing()->EndUndoStep();

  EXPECT_TRUE(w.GroupNames().isEmpty());
  std::vector<oAny*> present = Children(board->FindSignal(QStringLiteral("S1")));
  present.push_back(board->FindElement(QStringLiteral("R1")));
  for (oAny* member : members) {
    EXPECT_TRUE(RefNames(member).isEmpty()) << member->GetTypeName().toStdString();
    EXPECT_NE(std::find(present.begin(), present.end(), member), present.end()) << member->GetTypeName().toStdString();
  }
  ASSERT_NE(board->FindElement(QStringLiteral("R1")), nullptr);
  ExpectOneStep(w, before, steps, QStringLiteral("board ungroup"));
}

} // namespace UngroupTest
