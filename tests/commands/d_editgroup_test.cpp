// EDITGROUP in a schematic editor window, and its entry points in a board: memberships
// added and removed in one undo step, the refusals of the command line that edit
// nothing, and what the groups refuse reported object by object.
#include "commands/d_editgroup.h"

#include "group_windows.h"
#include "model/o_boardgroup.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace EditGroupTest {

using namespace PersistentGroups;

// G1 and G2 empty and selectable, G3 holding R2 inside G1, NS not selectable and empty.
void MakeGroups(tGroupWindow& w)
{
  w.Type(QStringLiteral("NEWGROUP G1; NEWGROUP G2; NEWGROUP NS 0"));
  w.Select({w.Part("R2")});
  w.Type(QStringLiteral("NEWGROUP G3"));
  w.drawing()->ClearSelection();
  oBaseGroup* g1 = w.Group("G1");
  ASSERT_NE(g1, nullptr);
  ASSERT_TRUE(g1->InsertMember(w.Group("G3")));
  ASSERT_EQ(w.GroupNames(), QStringList({"G1", "G2", "NS", "G3"})) << w.answers.Texts().join('|').toStdString();
  w.answers.Clear();
}

// "name: member member" for every group, in the container's order.
QStringList Memberships(tGroupWindow& w)
{
  QStringList lines;
  for (const QString& name : w.GroupNames())
    lines << name + QStringLiteral(": ") + MemberNames(w.Group(name.toLatin1().constData())).join(QLatin1Char(' '));
  return lines;
}

TEST(EditGroupCommand, LinesEditMembershipsInOneStepOrAreRefused)
{
  struct tCase {
    const char* line;
    QStringList memberships;
    QStringList messages;
  } const cases[] = {
    {"EDITGROUP ADD R1 R2 TO G1 G2", {"G1: G3 R1 R2", "G2: R1 R2", "NS: ", "G3: R2"}, {}},
    {"EDITGROUP add r1 to g1", {"G1: G3 R1", "G2: ", "NS: ", "G3: R2"}, {}},
    {"EDITGROUP REMOVE R2 FROM G3", {"G1: G3", "G2: ", "NS: ", "G3: "}, {}},
    // The mode may change again; the last one counts.
    {"EDITGROUP REMOVE R1 ADD TO G2", {"G1: G3", "G2: R1", "NS: ", "G3: R2"}, {}},
    {"EDITGROUP ADD R1 TO G2 ADD", {"G1: G3", "G2: R1", "NS: ", "G3: R2"}, {}},
    // A name after TO that is no group is passed over.
    {"EDITGROUP ADD R1 TO R2 G2", {"G1: G3", "G2: R1", "NS: ", "G3: R2"}, {}},
    {"EDITGROUP ADD R1 TO R2", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {"Groups not found"}},
    {"EDITGROUP ADD R1", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {"Groups not found"}},
    {"EDITGROUP ADD TO G1", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {"Objects not found"}},
    {"EDITGROUP R1", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {"Specify to ADD, MOVE or REMOVE in EDITGROUP command."}},
    // MOVE is a name like any other.
    {"EDITGROUP MOVE R1 TO G1", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {"Unknown part: MOVE"}},
    {"EDITGROUP ADD R1 FROM G1", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {"CLI command format error!"}},
    {"EDITGROUP R1 TO G1", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {"CLI command format error!"}},
    {"EDITGROUP TO G1", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {"CLI command format error!"}},
    {"EDITGROUP REMOVE R2 TO G3", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {"CLI command format error!"}},
    // An unknown name drops the rest of the line and its end.
    {"EDITGROUP ADD R1 NOSUCH TO G1", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {"Unknown part: NOSUCH"}},
    // What the groups refuse is reported; the rest goes through.
    {"EDITGROUP ADD NS R1 TO G2", {"G1: G3", "G2: R1", "NS: ", "G3: R2"},
     {"Cannot add non-selectable group NS to selectable group G2."}},
    {"EDITGROUP ADD G1 TO G3", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {"Object G1 was not added to group G3."}},
    {"EDITGROUP ADD G3 TO G1", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {}},
    {"EDITGROUP ADD R1 R2 TO NS", {"G1: G3", "G2: ", "NS: R1 R2", "G3: R2"}, {}},
    // Only an object that is still a member is reported.
    {"EDITGROUP REMOVE R1 FROM G3", {"G1: G3", "G2: ", "NS: ", "G3: R2"}, {}},
    // The end of the command edits as the end of the line does.
    {"EDITGROUP ADD R1 R2 TO NS;", {"G1: G3", "G2: ", "NS: R1 R2", "G3: R2"}, {}},
  };
  for (const tCase& c : cases) {
    tGroupWindow w("groups.sch", wkSchematic);
    MakeGroups(w);
    const QString before = w.Xml();
    const QStringList memberships = Memberships(w);
    const int steps = w.UndoSteps();
    w.Type(QLatin1String(c.line));
    EXPECT_EQ(w.answers.Texts(), c.messages) << c.line;
    EXPECT_EQ(Memberships(w), c.memberships) << c.line;
    for (const QString& line : Memberships(w)) {
      const QString group = line.section(QLatin1Char(':'), 0, 0);
      for (oAny* member : w.Group(group.toLatin1().constData())->GetMembers())
        EXPECT_TRUE(RefNames(member).contains(group)) << c.line << ": " << group.toStdString();
    }
    if (Memberships(w) == memberships) {
      EXPECT_EQ(w.Xml(), before) << c.line;
      continue;
    }
    EXPECT_EQ(w.canvas().GetUndoHandler().GetStep(steps)->text.section(QLatin1Char('\t'), 1, 1),
              QStringLiteral("Editgroup"))
      << c.line;
    ExpectOneStep(w, before, steps, QLatin1String(c.line));
  }
}

TEST(EditGroupCommand, NeedsAGroupToEdit)
{
  tGroupWindow w("groups.sch", wkSchematic);
  const QString before = w.Xml();
  w.Type(QStringLiteral("EDITGROUP ADD R1 TO G1"));
  EXPECT_EQ(w.answers.Texts(),
            QStringList("No groups exist. The EDITGROUP command can only be used on existing groups!"));
  EXPECT_EQ(w.Xml(), before);
}

TEST(EditGroupEntryPoints, BoardGroupsTakeElementsViasAndWholePolygons)
{
  tGroupWindow w("groups.brd", wkBoard);
  oBoard* board = w.board();
  auto* group = new oBoardGroup(board);
  group->SetName(QStringLiteral("BG"));
  board->Insert(group);
  oAny* signal = board->FindSignal(QStringLiteral("S1"));
  std::vector<oAny*> objects{board->FindElement(QStringLiteral("R1")), signal, w.PolygonEdges(signal).front()};
  for (oAny* child : Children(signal))
    if (child->ToVia())
      objects.push_back(child);
  const QString before = w.Xml();
  const int steps = w.UndoSteps();
  w.drawing()->BeginUndoStep(QStringLiteral("Add To Group"));
  AddObjectsToGroups(objects, {group, nullptr});
  w.drawing()->EndUndoStep();
  // The signal is of no groupable type and is dropped without a word.
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.answers.Texts().join('|').toStdString();
  EXPECT_EQ(MemberNames(group), QStringList({"R1", "Via", "Wire", "Wire", "Wire", "Wire"}));
  for (oAny* edge : w.PolygonEdges(signal))
    EXPECT_EQ(RefNames(edge), QStringList("BG"));
  ExpectOneStep(w, before, steps, QStringLiteral("board addition"));

  const QString added = w.Xml();
  w.drawing()->BeginUndoStep(QStringLiteral("Remove From Group"));
  RemoveObjectsFromGroups({w.PolygonEdges(signal).back(), objects.front()}, {group});
  w.drawing()->EndUndoStep();
  EXPECT_EQ(MemberNames(group), QStringList({"Via"}));
  for (oAny* edge : w.PolygonEdges(signal))
    EXPECT_TRUE(RefNames(edge).isEmpty());
  ExpectOneStep(w, added, steps + 1, QStringLiteral("board removal"));

  w.drawing()->BeginUndoStep(QStringLiteral("Edit Group"));
  EXPECT_FALSE(RemoveObjectFromGroup(objects.front(), group)) << "R1 is no member any more";
  EXPECT_FALSE(RemoveObjectFromGroup(objects.front(), nullptr));
  w.drawing()->EndUndoStep();
}

} // namespace EditGroupTest
