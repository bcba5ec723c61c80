/*
 * Checks persistent groups, whose membership is stored twice: the group has a set of members, and
 * the object has a list of the groups it is in. The tests change membership through direct calls,
 * through names, through reading files and through undoable steps, and then compare both sides,
 * because a change to one alone leaves them inconsistent. Most run on a board shown in a window,
 * which makes undo and redo available and records messages. The last test loads whole documents,
 * in which a repeated group name must refuse the file.
 */
#include "model/o_basegroup.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_frame.h"
#include "model/o_hole.h"
#include "model/o_module.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"

#include "autorouter/shapestack.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/parsexml.h"

#include "board_file.h"
#include "file_contents.h"
#include "message_answers.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace o_basegroup_test {

// A group that may itself join groups, as the groups of boards and sheets may.
class tNestableGroup : public oBaseGroup
{
public:
  explicit tNestableGroup(const QString& name) { SetName(name); }
  // Without this answer the group could not become a member itself, which the cycle tests depend
  // on.
  bool IsGroupableType() const override { return true; }
  // Copies as the derived type, so a duplicate remains groupable.
  oAny* Duplicate() const override { return new tNestableGroup(*this); }
};

// A board shown in a window, so that changes are undoable; messages are recorded.
struct tGroupBoard {
  // Destruction runs backwards: loose objects first, then the window, then the drawing it shows,
  // and the answers last.
  cMessageAnswers answers;
  oDrawing drawing;
  cDrawWindow window;
  // Objects made outside the drawing, freed with the fixture.
  std::vector<std::unique_ptr<oAny>> loose;

  tGroupBoard()
  {
    drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
    window.SetDrawing(&drawing);
  }
  oBoard* Board() { return drawing.GetBoard(); }
  cUndoHandler& Log() { return window.GetUndoHandler(); }
  // The drawing takes the object in an undo step of its own. A later Undo therefore reaches just
  // the step the test opened itself and leaves the setup in place.
  template <class T> T* Add(T* object)
  {
    drawing.BeginUndoStep(QStringLiteral("add"));
    drawing.AddObject(object, Board(), nullptr);
    drawing.EndUndoStep();
    return object;
  }
  oBaseGroup* Group(const QString& name) { return Add(new tNestableGroup(name)); }
  oWire* Wire()
  {
    oWire* wire = new oWire;
    wire->Set(0, 0, 254000, 0, 1524, 21, 0);
    return Add(wire);
  }
  oText* Text()
  {
    oText* text = new oText;
    text->Set(0, 0, 127000, 8, tfVector, cRotation(), 21, QStringLiteral("T"), 0);
    return Add(text);
  }
  oVia* Via()
  {
    oVia* via = new oVia;
    via->Set(0, 0, 0, 60000, psRound, MakeViaSpan(1, 16), false);
    return Add(via);
  }
};

// Reads the object's side of the membership. Sorted, so the tests do not depend on the order of
// joining.
QStringList SortedGroupNames(const oAny* object)
{
  QStringList names = object->GetGroupRefNames();
  names.sort();
  return names;
}

// Reads the groups' side by asking each group given for the object. Compared with
// SortedGroupNames, it reveals a membership held on one side alone. The cast is there because the
// set holds non-const pointers; the object is not changed.
QStringList SortedMembershipNames(const std::vector<oBaseGroup*>& groups, const oAny* object)
{
  QStringList names;
  for (const oBaseGroup* group : groups)
    if (group->GetMembers().contains(const_cast<oAny*>(object)))
      names << group->GetName();
  names.sort();
  return names;
}

// A failed internal check is recognised by the name of the source file in its message.
bool ReportedFailedCheck(const cMessageAnswers& answers)
{
  return answers.Contains(QStringLiteral("o_basegroup.cpp"));
}

} // namespace o_basegroup_test

using namespace o_basegroup_test;

TEST(PersistentGroups, InsertMemberAndTakeMemberChangeBothSides)
{
  struct Case {
    const char* what;
    bool add; // InsertMember, else TakeMember
    // Brings group and object into the state under test and returns the object to pass on, which
    // may be null or the group itself.
    std::function<oAny*(tGroupBoard&, oBaseGroup*)> prepare;
    bool answer;
    bool memberAfter;
    bool referenceAfter;
    // Set where the two sides disagree beforehand. The call then reports it, but still completes
    // its own side and answers true.
    bool reported;
  };
  const Case cases[] = {
    {"a wire joins", true, [](tGroupBoard& b, oBaseGroup*) { return b.Wire(); }, true, true, true, false},
    {"a member joins only once", true,
     [](tGroupBoard& b, oBaseGroup* g) {
       oWire* wire = b.Wire();
       // Makes the tested call a repeat: it answers false, but both sides stay as they were.
       g->InsertMember(wire);
       return wire;
     },
     false, true, true, false},
    {"nothing", true, [](tGroupBoard&, oBaseGroup*) { return nullptr; }, false, false, false, false},
    {"the group itself", true, [](tGroupBoard&, oBaseGroup* g) { return g; }, false, false, false, false},
    {"an object of a kind boards do not group", true,
     [](tGroupBoard& b, oBaseGroup*) { return b.Add(new TestObjects::tItem(QStringLiteral("x"), 21)); }, false,
     false, false, false},
    {"a wire outside any drawing", true,
     [](tGroupBoard& b, oBaseGroup*) {
       // Never added to the drawing, so the fixture has to own it.
       b.loose.emplace_back(new oWire);
       return b.loose.back().get();
     },
     false, false, false, false},
    {"an object that names the group already", true,
     [](tGroupBoard& b, oBaseGroup* g) {
       oWire* wire = b.Wire();
       // Writes the wire's side alone; the tested InsertMember then adds the missing group side.
       wire->InsertToGroupsList(g);
       return wire;
     },
     true, true, true, true},
    {"a member leaves", false,
     [](tGroupBoard& b, oBaseGroup* g) {
       oWire* wire = b.Wire();
       g->InsertMember(wire);
       return wire;
     },
     true, false, false, false},
    {"an object that is no member", false, [](tGroupBoard& b, oBaseGroup*) { return b.Wire(); }, false, false,
     false, false},
    {"nothing leaves", false, [](tGroupBoard&, oBaseGroup*) { return nullptr; }, false, false, false, false},
    {"a member that does not name the group", false,
     [](tGroupBoard& b, oBaseGroup* g) {
       oWire* wire = b.Wire();
       // Writes the group's side alone, so TakeMember finds a member with no reference back to the
       // group.
       g->AddMember(wire);
       return wire;
     },
     true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tGroupBoard board;
    oBaseGroup* group = board.Group(QStringLiteral("G"));
    oAny* object = c.prepare(board, group);
    // Counted after the preparation, so members it added are not mistaken for an effect of the
    // call.
    const int membersBefore = group->GetMembers().size();
    EXPECT_EQ(c.add ? group->InsertMember(object) : group->TakeMember(object), c.answer);
    EXPECT_EQ(ReportedFailedCheck(board.answers), c.reported) << board.answers.Texts().join('\n').toStdString();
    // Without an object there is no second side to look at; all that can be checked is that the
    // group kept its size.
    if (!object) {
      EXPECT_EQ(group->GetMembers().size(), membersBefore);
      continue;
    }
    EXPECT_EQ(group->GetMembers().contains(object), c.memberAfter);
    EXPECT_EQ(object->IsInGroup(group), c.referenceAfter);
  }
}

TEST(PersistentGroups, GroupsNeverContainEachOtherInACycle)
{
  // A holds B, B holds C.
  struct Case {
    const char* what;
    // Index of the group that tries to join; the next field is the index of the group asked to
    // take it in.
    int outer;
    int inner;
    bool joins;
  };
  const Case cases[] = {
    {"a group into itself", 0, 0, false},
    {"the outer group into its member", 0, 1, false},
    {"the outer group into a sub-group two levels down", 0, 2, false},
    {"the middle group into its member", 1, 2, false},
    {"a sub-group as a direct member as well", 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tGroupBoard board;
    oBaseGroup* groups[] = {board.Group(QStringLiteral("A")), board.Group(QStringLiteral("B")),
                            board.Group(QStringLiteral("C"))};
    // Inserted from the top down, and asserted because without this chain the refusals below would
    // prove nothing.
    ASSERT_TRUE(groups[0]->InsertMember(groups[1]));
    ASSERT_TRUE(groups[1]->InsertMember(groups[2]));
    // Reaches C through B and does not include A itself.
    EXPECT_EQ(groups[0]->GetSubGroupsRecursive(), (QSet<oBaseGroup*>{groups[1], groups[2]}));
    oBaseGroup* target = groups[c.inner];
    oBaseGroup* joining = groups[c.outer];
    // What counts is whether the joining group already contains the target. C may join A directly
    // although it is in A through B, since C does not contain A; A may not join C.
    EXPECT_EQ(target->InsertMember(joining), c.joins);
    EXPECT_EQ(target->GetMembers().contains(joining), c.joins);
    EXPECT_EQ(joining->IsInGroup(target), c.joins);
    // A refused cycle is an ordinary answer and raises no message.
    EXPECT_TRUE(board.answers.Messages().isEmpty());
  }
}

TEST(PersistentGroups, NamesJoinTheGroupsOfTheBoard)
{
  struct Case {
    const char* text;
    QStringList joined;
  };
  const Case cases[] = {
    {"A  B", {"A", "B"}},        // the empty name between the blanks joins no group
    {"B A X", {"A", "B"}},       // a name of no group is passed over
    {"A A", {"A"}},
    {"a", {}},                   // names are compared exactly
    {" ", {}},
    {"", {}},
    {"A B ", {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    tGroupBoard board;
    // A group without a name must not catch the empty parts of the text.
    const std::vector<oBaseGroup*> groups = {board.Group(QStringLiteral("A")), board.Group(QStringLiteral("B")),
                                             board.Group(QString())};
    oWire* wire = board.Wire();
    // The text is split at blanks, so "A  B" gives "A", "" and "B". The nameless group must not
    // match the empty part, and "A A" joins once.
    wire->SetGroupRefsFromNames(QString::fromLatin1(c.text));
    EXPECT_EQ(SortedGroupNames(wire), c.joined);
    EXPECT_EQ(SortedMembershipNames(groups, wire), c.joined);
  }
}

TEST(PersistentGroups, NamesJoinNothingForObjectsThatCannotBeGrouped)
{
  tGroupBoard board;
  oBaseGroup* group = board.Group(QStringLiteral("A"));
  // Belongs to no drawing, so there is no board in which to look up its names.
  oWire loose;
  loose.Set(0, 0, 100, 0, 10, 21, 0);
  loose.SetGroupRefsFromNames(QStringLiteral("A"));
  // The opposite case: it is on the board where group A exists, but its kind is not grouped there.
  TestObjects::tItem* item = board.Add(new TestObjects::tItem(QStringLiteral("x"), 21));
  item->SetGroupRefsFromNames(QStringLiteral("A"));
  EXPECT_TRUE(group->GetMembers().isEmpty());
  EXPECT_TRUE(loose.GetGroupRefs().isEmpty());
  EXPECT_TRUE(item->GetGroupRefs().isEmpty());
}

namespace o_basegroup_test {

// A schematic that keeps plain persistent groups among its children.
class tGroupSchematic : public oSchematic
{
public:
  // Sends groups to the extra list and everything else to the ordinary ones. GetChildLists has to
  // name the same list, or a walk over the children would miss the groups.
  cObjectList* FindList(const oAny* object) override
  {
    return object->ToBaseGroup() ? &groups : oSchematic::FindList(object);
  }
  cObjectListList GetChildLists() override { return oSchematic::GetChildLists() << &groups; }
  cObjectList groups;
};

} // namespace o_basegroup_test

TEST(PersistentGroups, NamesOfASchematicObjectAreLookedUpInItsSchematic)
{
  oDrawing drawing(emSchematic);
  auto* schematic = new tGroupSchematic;
  drawing.InstallRootObject(schematic);
  // The line will sit in this sheet while the group sits beside the sheet in the schematic, so the
  // lookup has to go beyond the line's direct owner.
  auto* sheet = new oSheet(schematic);
  schematic->Insert(sheet);
  auto* group = new oBaseGroup(schematic);
  group->SetName(QStringLiteral("S"));
  schematic->Insert(group);
  auto* line = new oWire(sheet);
  line->Set(0, 0, 254000, 0, 1524, 94, 0);
  sheet->Insert(line);
  // Asserted first, because names join nothing for an object that cannot be grouped and the
  // failure below would mislead.
  ASSERT_TRUE(line->IsGroupableType());
  // There is no group T, so that name is passed over and S remains.
  line->SetGroupRefsFromNames(QStringLiteral("S T"));
  EXPECT_EQ(line->GetGroupRefNames(), QStringList{QStringLiteral("S")});
  EXPECT_TRUE(group->GetMembers().contains(line));
}

namespace o_basegroup_test {

// Reads <board> into a board: its <wire>, <text> and <via> children through their
// readers, and a <group name="..."/> child as a persistent group of that name.
void ReadTestBoard(cXmlReadContext& reader, oDrawing* drawing, const cFileLocation&)
{
  auto* board = new oBoard;
  // The board joins the drawing and gets its layers before a child is read, so the element readers
  // work on a board that is already in place.
  drawing->SetBoard(board);
  drawing->AddBoardLayers();
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QStringRef tag = reader.name();
    if (tag == QLatin1String("wire")) {
      oWire::ReadXmlWire(reader, board);
    } else if (tag == QLatin1String("text")) {
      ReadXmlText(reader, board);
    } else if (tag == QLatin1String("via")) {
      ReadXmlVia(reader, board);
    } else if (tag == QLatin1String("hole")) {
      ReadXmlHole(reader, board);
    } else if (tag == QLatin1String("circle")) {
      ReadXmlCircle(reader, board);
    } else if (tag == QLatin1String("rectangle")) {
      ReadXmlRectangle(reader, board);
    } else if (tag == QLatin1String("frame")) {
      ReadXmlFrame(reader, board);
    } else if (tag == QLatin1String("dimension")) {
      ReadXmlDimension(reader, board);
    } else {
      // Any tag not listed above ends up here and becomes a group.
      auto* group = new oBaseGroup(board);
      group->SetName(reader.attributes().value(QLatin1String("name")).toString());
      board->Insert(group);
      // Just the attribute was read, so the reader must still be moved to the end of this element
      // before the next child.
      reader.SkipXmlElement();
    }
  }
}

} // namespace o_basegroup_test

TEST(PersistentGroups, ReadObjectsJoinTheirGroupsOnceTheFileIsRead)
{
  // The order has to follow the walk over the board's child lists below, as read[i] is compared
  // with objects[i]. Each text is also the exact form the writer must produce.
  const QStringList objects = {
    QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"2.54\" y2=\"0\" width=\"0.1524\" layer=\"21\" grouprefs=\"A B\"/>\n"),
    QStringLiteral("<text x=\"1.27\" y=\"2.54\" size=\"1.778\" layer=\"21\" grouprefs=\"A B\">T</text>\n"),
    QStringLiteral("<via x=\"1.27\" y=\"1.27\" extent=\"1-16\" drill=\"0.6\" grouprefs=\"A B\"/>\n"),
    QStringLiteral("<hole x=\"1\" y=\"2\" drill=\"3\" grouprefs=\"A B\"/>\n"),
    QStringLiteral("<circle x=\"0\" y=\"0\" radius=\"1\" width=\"0\" layer=\"21\" grouprefs=\"A B\"/>\n"),
    QStringLiteral("<rectangle x1=\"0\" y1=\"0\" x2=\"1\" y2=\"2\" layer=\"21\" grouprefs=\"A B\"/>\n"),
    QStringLiteral("<frame x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" columns=\"4\" rows=\"3\" layer=\"20\" "
                   "grouprefs=\"A B\"/>\n"),
    QStringLiteral("<dimension x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" x3=\"5\" y3=\"5\" textsize=\"3.5\" "
                   "layer=\"21\" grouprefs=\"A B\"/>\n"),
  };
  // Registration outlasts this test, so the reader it replaces is kept and put back later.
  const cDrawingElementReader previous = RegisterDrawingElementReader(QStringLiteral("board"), ReadTestBoard);
  // The groups come after their members, as in a board file.
  const QString file = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n"
                                      "<drawing>\n<board>\n") +
                       objects.join(QString()) +
                       QStringLiteral("<group name=\"A\"/>\n<group name=\"B\"/>\n<group name=\"C\"/>\n"
                                      "</board>\n</drawing>\n</kelvo>\n");
  cXmlReadContext reader(file);
  QString report;
  std::unique_ptr<oDrawing> drawing(ReadXmlRoot(reader, QString(), QStringLiteral("g.brd"), cFileLocation(), &report));
  // Restored before the first assertion: a failing ASSERT leaves the test at once and would leave
  // the test reader registered for whatever runs next.
  RegisterDrawingElementReader(QStringLiteral("board"), previous);
  ASSERT_TRUE(drawing) << report.toStdString();
  EXPECT_TRUE(report.isEmpty()) << report.toStdString();
  // The groups follow their members in the file, so the names can be resolved only after reading.
  // An empty queue shows that no such work is left over.
  EXPECT_TRUE(drawing->GetPostLoadActions().empty());

  std::vector<oAny*> read;
  std::vector<oBaseGroup*> groups;
  // Sorts the children into groups and other objects while keeping the order of the lists.
  for (cObjectList* list : drawing->GetBoard()->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      if (oBaseGroup* group = child->ToBaseGroup())
        groups.push_back(group);
      else
        read.push_back(child);
    }
  // Both sizes are asserted because the loop below indexes objects with the positions of read.
  ASSERT_EQ(read.size(), size_t(objects.size()));
  ASSERT_EQ(groups.size(), 3u);
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(objects[int(i)].toStdString());
    EXPECT_EQ(SortedGroupNames(read[i]), (QStringList{"A", "B"}));
    // C is among the groups but no object names it, so a "C" in this list would mean a false join.
    EXPECT_EQ(SortedMembershipNames(groups, read[i]), (QStringList{"A", "B"}));
    EXPECT_EQ(TestObjects::WrittenXml(*read[i]), objects[int(i)]);
  }
}

TEST(PersistentGroups, ChangeGroupRefsLeavesTheGroupsNotNamedWithUndo)
{
  struct Case {
    const char* what;
    std::function<oAny*(tGroupBoard&)> make;
  };
  const Case cases[] = {
    {"wire", [](tGroupBoard& b) { return b.Wire(); }},
    {"text", [](tGroupBoard& b) { return b.Text(); }},
    {"via", [](tGroupBoard& b) { return b.Via(); }},
    {"hole", [](tGroupBoard& b) { return b.Add(new oHole); }},
    {"circle", [](tGroupBoard& b) { return b.Add(new oCircle); }},
    {"rectangle", [](tGroupBoard& b) { return b.Add(new oRectangle); }},
    {"frame", [](tGroupBoard& b) { return b.Add(new oFrame); }},
    {"dimension", [](tGroupBoard& b) { return b.Add(new oDimension); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tGroupBoard board;
    const std::vector<oBaseGroup*> groups = {board.Group(QStringLiteral("A")), board.Group(QStringLiteral("B")),
                                             board.Group(QStringLiteral("C")), board.Group(QStringLiteral("X"))};
    oAny* object = c.make(board);
    // Joined outside the step below, so undoing that step returns to exactly these three groups.
    object->SetGroupRefsFromNames(QStringLiteral("A B C"));
    ASSERT_EQ(SortedGroupNames(object), (QStringList{"A", "B", "C"}));

    board.drawing.BeginUndoStep(QStringLiteral("change"));
    // The names say what to keep: from A, B and C the object leaves A and C.
    object->ChangeGroupRefs({QStringLiteral("B"), QStringLiteral("X")});
    board.drawing.EndUndoStep();
    // X is named but never joined.
    EXPECT_EQ(SortedGroupNames(object), QStringList{"B"});
    EXPECT_EQ(SortedMembershipNames(groups, object), QStringList{"B"});

    // Undo and redo are checked on both sides, since restoring the object's list without the
    // groups' sets would go unnoticed otherwise.
    board.Log().Undo(false);
    EXPECT_EQ(SortedGroupNames(object), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(SortedMembershipNames(groups, object), (QStringList{"A", "B", "C"}));
    board.Log().Redo(false);
    EXPECT_EQ(SortedGroupNames(object), QStringList{"B"});
    EXPECT_EQ(SortedMembershipNames(groups, object), QStringList{"B"});

    board.drawing.BeginUndoStep(QStringLiteral("leave all"));
    // An empty list keeps nothing, so the object leaves its last group as well.
    object->ChangeGroupRefs({});
    board.drawing.EndUndoStep();
    EXPECT_TRUE(object->GetGroupRefs().isEmpty());
    EXPECT_TRUE(SortedMembershipNames(groups, object).isEmpty());
    EXPECT_TRUE(board.answers.Messages().isEmpty()) << board.answers.Texts().join('\n').toStdString();
  }
}

TEST(PersistentGroups, ThreeLevelsDownIsStillACycle)
{
  tGroupBoard board;
  oBaseGroup* groups[] = {board.Group(QStringLiteral("A")), board.Group(QStringLiteral("B")),
                          board.Group(QStringLiteral("C")), board.Group(QStringLiteral("D"))};
  // Builds the chain A, B, C, D, in which each group holds the next.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(groups[i]->InsertMember(groups[i + 1]));
  // AddMember makes the cycle test itself: A is refused although D is three levels below it. Null
  // and the group itself are refused in the same way.
  EXPECT_FALSE(groups[3]->AddMember(groups[0]));
  EXPECT_FALSE(groups[3]->AddMember(nullptr));
  EXPECT_FALSE(groups[3]->AddMember(groups[3]));
  EXPECT_TRUE(groups[3]->GetMembers().isEmpty());
  EXPECT_TRUE(groups[0]->ContainsRecursive(groups[3]));
  // Contains looks at direct members alone, so D is found from A just by the recursive query.
  EXPECT_FALSE(groups[0]->Contains(groups[3]));
}

TEST(PersistentGroups, UndoableAddsChangeBothSidesOnceEach)
{
  tGroupBoard board;
  oBaseGroup* group = board.Group(QStringLiteral("G"));
  oWire* wire = board.Wire();
  oText* text = board.Text();
  board.drawing.BeginUndoStep(QStringLiteral("group"));
  // False means that at least one object was refused; wire and text have joined all the same.
  EXPECT_FALSE(group->AddObjects({wire, text, wire})) << "the repeat is refused";
  board.drawing.EndUndoStep();
  EXPECT_EQ(group->GetMembers(), (QSet<oAny*>{wire, text}));
  EXPECT_TRUE(wire->IsInGroup(group));
  // A group counts as filled through its members, even though it owns no children.
  EXPECT_FALSE(group->Empty()) << "members without children";

  board.Log().Undo(false);
  EXPECT_TRUE(group->GetMembers().isEmpty());
  EXPECT_FALSE(wire->IsInGroup(group));
  EXPECT_FALSE(text->IsInGroup(group));
  board.Log().Redo(false);
  EXPECT_TRUE(group->Contains(text));
  EXPECT_TRUE(text->IsInGroup(group));

  board.drawing.BeginUndoStep(QStringLiteral("ungroup"));
  // Removal within a step clears both sides too, and the undo below has to bring both back.
  EXPECT_TRUE(group->RemoveObject(text));
  board.drawing.EndUndoStep();
  EXPECT_FALSE(text->IsInGroup(group));
  board.Log().Undo(false);
  EXPECT_TRUE(group->Contains(text));
  EXPECT_TRUE(text->IsInGroup(group));
}

TEST(PersistentGroups, DeletedMembersLeaveAtTheEndOfTheStepAndComeBackWithUndo)
{
  tGroupBoard board;
  oBaseGroup* group = board.Group(QStringLiteral("G"));
  oWire* wire = board.Wire();
  oVia* via = board.Via();
  board.drawing.BeginUndoStep(QStringLiteral("group"));
  ASSERT_TRUE(group->AddObjects({wire, via}));
  board.drawing.EndUndoStep();

  board.drawing.BeginUndoStep(QStringLiteral("delete"));
  // The wire is deleted from the drawing, not taken from the group; leaving the group follows from
  // that by the end of the step.
  board.drawing.RemoveObject(wire, false);
  board.drawing.EndUndoStep();
  EXPECT_EQ(group->GetMembers(), QSet<oAny*>{via});
  // Nothing may stay queued once the step has ended, or a later step could remove a member again
  // that undo brought back.
  EXPECT_TRUE(group->GetPendingRemovals().isEmpty());

  board.Log().Undo(false);
  EXPECT_EQ(group->GetMembers(), (QSet<oAny*>{wire, via}));
  EXPECT_TRUE(wire->IsInGroup(group));
  // Undo has to return the wire to the board as well as to the group.
  EXPECT_TRUE(board.Board()->HasChild(wire));
  EXPECT_TRUE(group->GetPendingRemovals().isEmpty());
}

TEST(PersistentGroups, CopiesHaveNoMembersWhileSnapshotsKeepThem)
{
  tGroupBoard board;
  oBaseGroup* group = board.Group(QStringLiteral("G"));
  oBaseGroup* inner = board.Group(QStringLiteral("I"));
  oBaseGroup* second = board.Group(QStringLiteral("J"));
  oWire* wire = board.Wire();
  for (oAny* member : std::vector<oAny*>{inner, second, wire})
    ASSERT_TRUE(group->InsertMember(member));
  // With true the two inner groups are left out and the wire remains; with false all three members
  // count.
  EXPECT_EQ(group->GetMemberCount(true), 1) << "the groups are not counted";
  EXPECT_EQ(group->GetMemberCount(false), 3);
  EXPECT_EQ(group->GetObjectsRecursive(), QSet<oAny*>{wire});

  // A copy is a new group: it keeps the name but has neither members nor groups of its own.
  std::unique_ptr<oAny> copy(group->CopyTo(cTransformation()));
  EXPECT_TRUE(copy->ToBaseGroup()->GetMembers().isEmpty());
  EXPECT_TRUE(copy->GetGroupRefs().isEmpty());
  EXPECT_EQ(copy->GetName(), QStringLiteral("G"));
  // A snapshot keeps the member set, but the members go on naming the original alone. Its
  // membership is thus one-sided on purpose, and it still equals the group.
  std::unique_ptr<oAny> snapshot(group->Duplicate());
  EXPECT_EQ(snapshot->ToBaseGroup()->GetMembers(), group->GetMembers());
  EXPECT_FALSE(wire->IsInGroup(snapshot.get())) << "members do not know the snapshot";
  EXPECT_TRUE(snapshot->Equals(group));
}

TEST(PersistentGroups, APolygonOutlineJoinsAndLeavesAsAWhole)
{
  tGroupBoard board;
  oBaseGroup* group = board.Group(QStringLiteral("G"));
  auto* polygon = new oPolygon();
  polygon->layer = 21;
  const tPoint corners[] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  for (int i = 0; i < 4; ++i) {
    auto* edge = new oWire(polygon);
    // The remainder closes the outline: the edge for i = 3 runs from corner 3 back to corner 0.
    edge->Set(corners[i].x, corners[i].y, corners[(i + 1) % 4].x, corners[(i + 1) % 4].y, 0, 21, 0);
    polygon->Insert(edge);
  }
  // Added after its edges are in, so the whole outline enters the drawing in one step.
  board.Add(polygon);
  std::vector<oAny*> edges;
  for (cObjectListIterator it(const_cast<cObjectList&>(polygon->GetChildren())); oAny* edge = it.Current(); it.Next())
    edges.push_back(edge);

  // A plain wire on the board has no siblings, so nothing joins.
  EXPECT_FALSE(group->AddPolygonSiblings({board.Wire()})) << "no polygon edge";
  board.drawing.BeginUndoStep(QStringLiteral("group"));
  // One edge is enough to bring in all four.
  EXPECT_TRUE(group->AddPolygonSiblings({edges[1]}));
  board.drawing.EndUndoStep();
  EXPECT_EQ(group->GetMembers(), QSet<oAny*>(edges.begin(), edges.end()));
  for (oAny* edge : edges)
    EXPECT_TRUE(edge->IsInGroup(group));
  // This edge was not named before, but it joined with edges[1], so there is nothing left to add.
  EXPECT_FALSE(group->AddPolygonSiblings({edges[2]})) << "the outline is in already";

  board.drawing.BeginUndoStep(QStringLiteral("ungroup"));
  // Any edge may stand for the outline on the way out too; undo then returns all four.
  EXPECT_TRUE(group->RemovePolygonSiblings({edges[3]}));
  board.drawing.EndUndoStep();
  EXPECT_TRUE(group->GetMembers().isEmpty());
  board.Log().Undo(false);
  EXPECT_EQ(group->GetMemberCount(false), 4);
}

TEST(PersistentGroupFile, ARepeatedGroupNameRefusesTheFileInSchematicModuleAndBoard)
{
  enum Where { InSchematic, InModule, OnBoard };
  const auto fixture = [](const char* name) {
    return QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name)));
  };
  // Puts the group list into an otherwise complete document, at the place that matches the case.
  // If the text searched for were absent, replace would change nothing, and the cases that should
  // load would fail when their groups are looked up.
  const auto document = [&](Where where, const QString& groups) {
    const QString list = QStringLiteral("<groups>\n") + groups + QStringLiteral("</groups>\n");
    if (where == OnBoard)
      return BoardFileTest::BoardDocument([&](const QString& empty) {
        QString body = empty;
        body.replace(QLatin1String("<elements>\n"), list + QStringLiteral("<elements>\n"));
        return body;
      });
    if (where == InModule) {
      QString text = fixture("modules.sch");
      // This text ends the module's variant definitions, so the list lands inside the module and
      // not at schematic level.
      const QString variants = QStringLiteral("<variantdef name=\"LOW\"/>\n</variantdefs>\n");
      text.replace(variants, variants + list);
      return text;
    }
    QString text = fixture("two_sheets.sch");
    text.replace(QLatin1String("<parts>\n"), list + QStringLiteral("<parts>\n"));
    return text;
  };
  // Looks at the level where the list was placed, so a module's group that ended up in the
  // schematic would not count.
  const auto found = [](const oDrawing* drawing, Where where, const QString& name) -> bool {
    if (where == OnBoard)
      return drawing->GetBoard()->FindGroup(name);
    const oSchematic* schematic = drawing->GetSchematic();
    if (where == InSchematic)
      return schematic->FindGroup(name);
    const oAny* module = schematic->GetModules().First();
    // Gives false when the schematic has no module.
    return module && module->ToModule()->FindGroup(name);
  };
  const struct {
    const char* what;
    Where where;
    const char* groups;
    const char* error;  // null: the file loads with both groups
  } cases[] = {
    {"one name in two cases", InSchematic,
     "<schematic_group name=\"POWER\"/>\n<schematic_group name=\"power\"/>\n",
     "redefinition of name 'POWER' in tag <schematic_group>"},
    {"two names", InSchematic, "<schematic_group name=\"POWER\"/>\n<schematic_group name=\"NOTES\"/>\n", nullptr},
    {"one name in a module", InModule,
     "<schematic_group name=\"POWER\"/>\n<schematic_group name=\"power\"/>\n",
     "redefinition of name 'POWER' in tag <schematic_group>"},
    {"two names in a module", InModule,
     "<schematic_group name=\"POWER\"/>\n<schematic_group name=\"NOTES\"/>\n", nullptr},
    {"one name on a board", OnBoard, "<board_group name=\"G1\"/>\n<board_group name=\"G1\"/>\n",
     "redefinition of name 'G1' in tag <board_group>"},
    {"two names on a board", OnBoard, "<board_group name=\"G1\"/>\n<board_group name=\"G2\"/>\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString report;
    const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(
        QLatin1String(c.where == OnBoard ? "g.brd" : "g.sch"), document(c.where, QLatin1String(c.groups)), &report));
    // A repeated name costs the whole drawing, not just the second group. In schematics and
    // modules "power" repeats "POWER", as the names are compared after conversion to upper case.
    if (c.error) {
      EXPECT_FALSE(drawing);
      EXPECT_TRUE(report.contains(QLatin1String(c.error))) << report.toStdString();
      continue;
    }
    ASSERT_TRUE(drawing) << report.toStdString();
    // Two different names must load without a word in the report, and both groups must then be
    // found.
    EXPECT_EQ(report, QString());
    const QStringList names = c.where == OnBoard ? QStringList{QStringLiteral("G1"), QStringLiteral("G2")}
                                                 : QStringList{QStringLiteral("POWER"), QStringLiteral("NOTES")};
    for (const QString& name : names)
      EXPECT_TRUE(found(drawing.get(), c.where, name)) << name.toStdString();
  }
}
