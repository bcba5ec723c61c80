/*
 * Builds small boards and checks how a board group reads, writes, gathers members, locks and is
 * deleted. The file tests send XML fragments through the loader and compare objects, reports and
 * written text, while the others make groups and wires in code on a board fixture. Edits that a
 * test later takes back lie between BeginUndoStep and EndUndoStep, so that one Undo call reverts
 * the whole step. Membership is held on both sides, by the group and by the member, and many
 * checks ask both. The last two tests delete whole groups, first beside a schematic that restricts
 * what may go, then with a polygon among the members.
 */
#include "UI/Inspector/PropertySet.h"
#include "checks/o_projec.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "messages.h"
#include "model/o_attribute.h"
#include "model/o_boardgroup.h"
#include "model/o_elemen.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_polygo.h"
#include "model/properties.h"
#include "model/o_wire.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"

#include "board_file.h"
#include "drawing_pair.h"
#include "message_answers.h"
#include "signal_board.h"
#include "test_objects.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using SignalBoard = SignalBoardTest::SignalBoardFixture;

namespace BoardGroupTest {

// The <groups> section and the plain objects of a board document.
tLoadedBoard LoadGroups(const QString& groups, const QString& plain = QString())
{
  // The fragments are spliced into an empty board body by text replacement. QString::replace
  // leaves the text alone when its pattern is absent, so the patterns must match the template's
  // tags and newlines exactly.
  return LoadBoard(BoardDocument([&](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") + plain + QStringLiteral("</plain>\n"));
    // The opening elements tag is the anchor, so the groups section lands right before it and the
    // elements section itself stays as it was.
    body.replace(QLatin1String("<elements>\n"), QStringLiteral("<groups>\n") + groups + QStringLiteral("</groups>\n<elements>\n"));
    return body;
  }));
}

// Returns what stands between the groups tags of the written drawing, or a null string when no
// such section was written. The 9 is the length of the opening tag with its newline, so a single
// written group comes back exactly as its own lines.
QString WrittenGroups(const oDrawing& drawing)
{
  const QString text = drawing.WriteString();
  const int start = text.indexOf(QLatin1String("<groups>\n"));
  const int end = text.indexOf(QLatin1String("</groups>\n"));
  return start < 0 ? QString() : text.mid(start + 9, end - start - 9);
}

// A board in a window with groups made in code.
struct tBoardGroupBoard : SignalBoard {
  // Name and selectable flag are set before the undo step opens, so the step covers only the
  // adding. The returned pointer is never deleted by the tests, which go on using it after the
  // group has left the board and come back by undo.
  oBoardGroup* Group(const QString& name, bool selectable = true)
  {
    auto* group = new oBoardGroup();
    group->SetName(name);
    group->SetSelectable(selectable);
    drawing.BeginUndoStep(QStringLiteral("group"));
    drawing.GetBoard()->Add(group);
    drawing.EndUndoStep();
    return group;
  }
  // Draws a horizontal wire from x 0 to 1000 at the given height, in an undo step of its own;
  // callers pass different heights to keep their wires apart.
  oWire* Line(int32_t y)
  {
    drawing.BeginUndoStep(QStringLiteral("line"));
    oWire* wire = SignalBoardTest::AddTrack(drawing.GetBoard(), 0, y, 1000, y, 21);
    drawing.EndUndoStep();
    return wire;
  }
};

} // namespace BoardGroupTest

using namespace BoardGroupTest;

TEST(BoardGroupFile, GroupsReadAndWriteThemselves)
{
  // The rows with a second text show what is normalised: g2 comes back as G2, selectable="yes" is
  // the default and is not written, and a description given as attribute is written as a child
  // tag. When both forms are present, the child's text wins.
  const struct {
    const char* text;
    const char* written; // null: the text itself
  } cases[] = {
      {"<board_group name=\"G1\"/>\n", nullptr},
      {"<board_group name=\"g2\" selectable=\"yes\"/>\n", "<board_group name=\"G2\"/>\n"},
      {"<board_group name=\"G3\" selectable=\"no\"/>\n", nullptr},
      {"<board_group name=\"G4\">\n<description>Power &amp; ground</description>\n</board_group>\n", nullptr},
      {"<board_group name=\"G5\" description=\"attribute\">\n<description>child</description>\n</board_group>\n",
       "<board_group name=\"G5\">\n<description>child</description>\n</board_group>\n"},
      {"<board_group name=\"G6\" description=\"only the attribute\"/>\n",
       "<board_group name=\"G6\">\n<description>only the attribute</description>\n</board_group>\n"},
  };
  for (const auto& c : cases) {
    const tLoadedBoard loaded = LoadGroups(QLatin1String(c.text));
    ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
    // An empty report means that the lower-case name and the description attribute are accepted
    // without any warning.
    EXPECT_EQ(loaded.report, QString()) << c.text;
    EXPECT_EQ(WrittenGroups(*loaded.drawing), QLatin1String(c.written ? c.written : c.text));
  }
}

TEST(BoardGroupFile, ReaderReportsAndTheMissingName)
{
  // These mistakes are warnings only: the board still loads, and the three messages stand together
  // in one report.
  const tLoadedBoard warned =
      LoadGroups(QStringLiteral("<board_group name=\"G\" selectable=\"maybe\" colour=\"red\">\n<gadget/>\n</board_group>\n"));
  ASSERT_TRUE(warned.Board()) << warned.report.toStdString();
  for (const char* text : {"invalid value 'maybe' for attribute 'selectable' in tag <board_group>",
                           "unknown attribute 'colour' in tag <board_group>", "skipped unexpected tag <gadget>"})
    EXPECT_TRUE(warned.report.contains(QLatin1String(text))) << text << "\n" << warned.report.toStdString();
  // The value 'maybe' is dropped and the group keeps the default, which is selectable.
  EXPECT_TRUE(warned.Board()->FindGroup(QStringLiteral("G"))->IsSelectable());

  // A group without a usable name is fatal, unlike the mistakes above: no drawing comes back at
  // all. A name with a space counts as missing, in keeping with grouprefs, where spaces separate
  // the names.
  for (const char* text : {"<board_group/>\n", "<board_group name=\"two words\"/>\n"}) {
    const tLoadedBoard refused = LoadGroups(QLatin1String(text));
    EXPECT_EQ(refused.drawing, nullptr) << text;
    EXPECT_TRUE(refused.report.contains(QLatin1String("invalid/missing attribute 'name' in tag <board_group>")))
        << refused.report.toStdString();
  }
}

TEST(BoardGroupFile, GroupReferencesBindBothSidesOnceTheFileIsRead)
{
  // INNER names OUTER one line before OUTER is read, so references can only be bound after the
  // groups exist. The wire's list has two spaces between its names, which yields an empty name
  // beside the unknown NONE.
  const tLoadedBoard loaded = LoadGroups(
      QStringLiteral("<board_group name=\"INNER\" grouprefs=\"OUTER\"/>\n<board_group name=\"OUTER\"/>\n"
                     "<board_group name=\"A\" grouprefs=\"B\"/>\n<board_group name=\"B\" grouprefs=\"A\"/>\n"),
      QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0\" layer=\"21\" grouprefs=\"OUTER  NONE\"/>\n"
                     "<hole x=\"5\" y=\"5\" drill=\"1\" grouprefs=\"OUTER\"/>\n"));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  oBoard* board = loaded.Board();
  oBoardGroup* inner = board->FindGroup(QStringLiteral("INNER"));
  oBoardGroup* outer = board->FindGroup(QStringLiteral("OUTER"));
  ASSERT_TRUE(inner && outer);
  EXPECT_TRUE(outer->Contains(inner)) << "a group named before it was read";
  EXPECT_TRUE(inner->IsInGroup(outer));
  oAny* wire = board->GetChildren().First();
  EXPECT_TRUE(outer->Contains(wire));
  EXPECT_EQ(wire->GetGroupRefs().size(), 1) << "unknown and empty names find nothing";
  oAny* hole = nullptr;
  // The iterator takes a non-const list, hence the cast; the loop only reads.
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToHole())
      hole = child;
  ASSERT_TRUE(hole);
  EXPECT_TRUE(outer->Contains(hole)) << "a hole names a group written after it";
  EXPECT_TRUE(hole->IsInGroup(outer));

  // Of a cyclic pair one side binds; no membership is left one-sided.
  oBoardGroup* a = board->FindGroup(QStringLiteral("A"));
  oBoardGroup* b = board->FindGroup(QStringLiteral("B"));
  // Being unequal means that exactly one of the two holds the other: both would be a cycle, and
  // neither would lose a valid reference. The next two lines check that container and member agree
  // in either direction.
  EXPECT_NE(a->Contains(b), b->Contains(a));
  EXPECT_EQ(a->Contains(b), b->IsInGroup(a));
  EXPECT_EQ(b->Contains(a), a->IsInGroup(b));
  // Writing, loading and writing again must give the same text, so the reference that was not
  // bound does not reappear in a changed form.
  EXPECT_EQ(loaded.drawing->WriteString(), LoadBoard(loaded.drawing->WriteString()).drawing->WriteString());
}

// A group's members are a set, in the order of the pointers' hash. SortInDrawingOrder
// gives objects in any order back in the order a walk over the drawing's lists meets
// them, each holder before what it holds; objects of no holder and null come first, as
// they were given. GetMemberGroups gives a group's groups in the order of the list it
// is given, and those that list does not hold in drawing order.
TEST(BoardGroupFile, ObjectsSortIntoTheOrderOfTheDrawingsLists)
{
  // The groups are written in the order Z, M, A so that sorting by name cannot pass for the order
  // of the lists.
  const tLoadedBoard loaded = LoadGroups(
      QStringLiteral(
          "<board_group name=\"ALL\"/>\n<board_group name=\"Z\" grouprefs=\"ALL\"/>\n"
          "<board_group name=\"M\" grouprefs=\"ALL\"/>\n<board_group name=\"A\" grouprefs=\"ALL\"/>\n"),
      QStringLiteral(
          "<wire x1=\"0\" y1=\"20\" x2=\"5\" y2=\"20\" width=\"0\" layer=\"21\" grouprefs=\"ALL\"/>\n"
          "<hole x=\"5\" y=\"5\" drill=\"1\"/>\n"
          "<polygon width=\"0.2\" layer=\"21\">\n<vertex x=\"0\" y=\"0\"/>\n<vertex x=\"10\" y=\"0\"/>\n"
          "<vertex x=\"10\" y=\"10\"/>\n</polygon>\n"
          "<text x=\"1\" y=\"2\" size=\"1.5\" layer=\"21\">T</text>\n"));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  oBoard* board = loaded.Board();
  std::vector<oAny*> walked;
  // Walks depth first and records a child before descending into it, which gives the order of
  // holder before held. The function calls itself through the captured reference, so it needs a
  // named std::function rather than auto.
  const std::function<void(oAny*)> collect = [&walked, &collect](oAny* holder) {
    for (cObjectList* list : holder->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
        walked.push_back(child);
        collect(child);
      }
  };
  collect(board);
  // The count is 4 + 3 + 4 = 11: wire, hole, polygon and text, the edges between three vertices,
  // and ALL, Z, M and A. It is a lower bound, as the board may hold further objects.
  ASSERT_GE(walked.size(), 11u) << "four objects, the outline's three edges and four groups";

  // This wire belongs to no list of the drawing, so the walk cannot meet it.
  const std::unique_ptr<oWire> loose(new oWire);
  // A fixed seed repeats the same shuffles from run to run, so a failing round can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::vector<oAny*> given = walked;
    std::shuffle(given.begin(), given.end(), random);
    // The loose wire goes in at index 3 and null behind it at index 6. Both must move to the front
    // and keep that order, which is how the expected list starts.
    given.insert(given.begin() + 3, loose.get());
    given.insert(given.begin() + 6, nullptr);
    SortInDrawingOrder(given);
    std::vector<oAny*> expected{loose.get(), nullptr};
    expected.insert(expected.end(), walked.begin(), walked.end());
    EXPECT_EQ(given, expected);
  }

  oBoardGroup* all = board->FindGroup(QStringLiteral("ALL"));
  ASSERT_TRUE(all);
  ASSERT_EQ(all->GetMemberCount(false), 4) << "the wire and three groups";
  const std::vector<oAny*> groups{board->FindGroup(QStringLiteral("Z")),
                                  board->FindGroup(QStringLiteral("M")),
                                  board->FindGroup(QStringLiteral("A"))};
  // The same three groups are asked for through two lists. GetGroups holds them and sets their
  // order itself; GetChildren holds none of them, so the fallback to drawing order is what the
  // second check sees.
  EXPECT_EQ(all->GetMemberGroups(board->GetGroups()), groups);
  EXPECT_EQ(all->GetMemberGroups(board->GetChildren()), groups) << "none listed there: the drawing's order";
  EXPECT_TRUE(board->FindGroup(QStringLiteral("Z"))->GetMemberGroups(board->GetGroups()).empty());
}

TEST_F(tBoardGroupBoard, SelectableChangesKeepSubGroupsSelectable)
{
  oBoardGroup* outer = Group(QStringLiteral("OUTER"));
  oBoardGroup* inner = Group(QStringLiteral("INNER"));
  oBoardGroup* hidden = Group(QStringLiteral("HIDDEN"), false);
  // Both pairs are valid: a selectable group inside a selectable one, and a plain wire inside a
  // group that is not selectable.
  ASSERT_TRUE(outer->InsertMember(inner));
  ASSERT_TRUE(hidden->InsertMember(Line(0)));

  // OUTER is selectable and holds INNER, so INNER may not be switched off. The refusal returns
  // false, shows a message and leaves the flag as it was.
  EXPECT_FALSE(inner->ChangeGroupSelectable(false));
  EXPECT_TRUE(answers.Texts().contains(QStringLiteral(
      "Cannot uncheck Selectable property: All sub-groups of a selectable group must also be selectable.")))
      << answers.Texts().join('\n').toStdString();
  EXPECT_TRUE(inner->IsSelectable());
  EXPECT_TRUE(inner->CheckSelectableChange(true, true)) << "the value it has";
  // TOP may hold HIDDEN because neither is selectable; switching TOP on would leave it with a
  // sub-group that is not.
  oBoardGroup* top = Group(QStringLiteral("TOP"), false);
  ASSERT_TRUE(top->InsertMember(hidden));
  // The message count is taken first so that the silent check can be told from
  // ChangeGroupSelectable, which refuses for the same reason but adds a message.
  const int messages = answers.Texts().size();
  EXPECT_FALSE(top->CheckSelectableChange(true, true));
  EXPECT_EQ(answers.Texts().size(), messages) << "quiet";
  EXPECT_FALSE(top->ChangeGroupSelectable(true));
  EXPECT_EQ(answers.Texts().last(), QStringLiteral(
      "Cannot check Selectable property: All sub-groups of a selectable group must also be selectable."));
  EXPECT_FALSE(top->IsSelectable());

  drawing.BeginUndoStep(QStringLiteral("selectable"));
  // The rule binds in one direction only: OUTER lies in no group itself, so it may be switched off
  // while INNER stays selectable.
  EXPECT_TRUE(outer->ChangeGroupSelectable(false));
  drawing.EndUndoStep();
  EXPECT_FALSE(outer->IsSelectable());
  EXPECT_EQ(outer->GetOriginX(), 0);
  Log().Undo(false);
  EXPECT_TRUE(outer->IsSelectable());
  EXPECT_FALSE(hidden->SetLocked(true)) << "a group that is not selectable is not locked";
}

TEST_F(tBoardGroupBoard, AnOutlineEdgeJoinsWithItsPolygonAndLockingNeedsTheWholeOutline)
{
  oBoardGroup* group = Group(QStringLiteral("G"));
  auto* polygon = new oPolygon();
  // The outline is completed before the polygon goes onto the board, so the undo step adds it as a
  // whole.
  polygon->layer = 21;
  const tPoint corners[] = {{0, 0}, {1000, 0}, {1000, 1000}};
  for (int i = 0; i < 3; ++i) {
    auto* edge = new oWire(polygon);
    // The index wraps with % 3 to close the outline: the last edge runs from corner 2 at (1000,
    // 1000) back to corner 0 at (0, 0).
    edge->Set(corners[i].x, corners[i].y, corners[(i + 1) % 3].x, corners[(i + 1) % 3].y, 0, 21, 0);
    polygon->Insert(edge);
  }
  drawing.BeginUndoStep(QStringLiteral("polygon"));
  drawing.GetBoard()->Add(polygon);
  drawing.EndUndoStep();
  oAny* edge = polygon->GetChildren().First();
  oWire* line = Line(5000);

  drawing.BeginUndoStep(QStringLiteral("join"));
  // Handing over one edge brings in the whole outline, so two objects make 3 + 1 = 4 members.
  EXPECT_TRUE(group->AddObjects({edge, line}));
  drawing.EndUndoStep();
  EXPECT_EQ(group->GetMemberCount(false), 4);
  drawing.BeginUndoStep(QStringLiteral("lock"));
  EXPECT_TRUE(group->SetLocked(true));
  drawing.EndUndoStep();
  EXPECT_TRUE(polygon->IsLocked());
  EXPECT_TRUE(line->IsLocked());

  drawing.BeginUndoStep(QStringLiteral("leave"));
  // Removing works like joining: one edge takes all three out, and only the line is left.
  EXPECT_TRUE(group->RemoveObject(edge));
  drawing.EndUndoStep();
  EXPECT_EQ(group->GetMembers(), QSet<oAny*>{line});
  // InsertMember puts in just the object it is given, unlike AddObjects. That leaves the group
  // with one edge of three, the state the unlocking below needs.
  ASSERT_TRUE(group->InsertMember(edge));
  drawing.BeginUndoStep(QStringLiteral("unlock"));
  group->SetLocked(false);
  drawing.EndUndoStep();
  EXPECT_TRUE(polygon->IsLocked()) << "one edge is not the whole outline";
  EXPECT_FALSE(line->IsLocked());
}

// A paint record carries values together with marks that say which of them apply. A refused name
// makes the call return false but does not stop the other marked values.
TEST_F(tBoardGroupBoard, PaintRollerRefusesTakenNamesAndKeepsTheRest)
{
  oBoardGroup* group = Group(QStringLiteral("G"));
  Group(QStringLiteral("OTHER"));
  auto* element = new oElement();
  element->SetName(QStringLiteral("R1"));
  drawing.BeginUndoStep(QStringLiteral("element"));
  drawing.GetBoard()->Add(element);
  drawing.EndUndoStep();
  CurrentPartTable().Reset(true);

  // R1 is taken by an element and OTHER by a group; both block the new name with the same message.
  for (const char* name : {"R1", "OTHER"}) {
    PrimitiveAttributeValues record;
    record.name = QLatin1String(name);
    record.selectable = false;
    for (int kind : {pkName, pkGroupSelectable})
      record.Mark(kind);
    drawing.BeginUndoStep(QStringLiteral("paint"));
    EXPECT_FALSE(group->ApplyPaintRoller(record)) << name;
    drawing.EndUndoStep();
    EXPECT_EQ(group->GetName(), QStringLiteral("G"));
    EXPECT_TRUE(answers.Texts().contains(QStringLiteral("Group name '%1' already exists!").arg(QLatin1String(name))));
    EXPECT_FALSE(group->IsSelectable()) << "the other kinds still apply";
    // The refused call has still switched the flag off. It is set back so that the next name again
    // starts from a selectable group.
    group->SetSelectable(true);
  }
  // Only the name is marked here, so the call can succeed in full and return true.
  PrimitiveAttributeValues record;
  record.name = QStringLiteral("FRESH");
  record.Mark(pkName);
  EXPECT_TRUE(group->ApplyPaintRoller(record));
  EXPECT_EQ(group->GetName(), QStringLiteral("FRESH"));
}

// Deleting a group deletes its members too, except locked ones, which stay on the board and leave
// the group.
TEST_F(tBoardGroupBoard, DeletingAGroupTakesItsUnlockedMembersAndUndoBringsThemBack)
{
  oBoardGroup* group = Group(QStringLiteral("G"));
  oWire* loose = Line(0);
  oWire* fixed = Line(1000);
  drawing.BeginUndoStep(QStringLiteral("group"));
  // Both wires join first and one is locked afterwards, within the same step; undoing the deletion
  // later does not touch this step.
  ASSERT_TRUE(group->AddObjects({loose, fixed}));
  fixed->SetLocked(true);
  drawing.EndUndoStep();

  oBoard* board = drawing.GetBoard();
  drawing.BeginUndoStep(QStringLiteral("delete"));
  board->DeleteChild(group, 1, false);
  drawing.EndUndoStep();
  EXPECT_FALSE(board->HasChild(group));
  EXPECT_FALSE(board->HasChild(loose));
  EXPECT_TRUE(board->HasChild(fixed)) << "locked members stay";
  EXPECT_FALSE(fixed->IsInGroup(group));

  Log().Undo(false);
  EXPECT_TRUE(board->HasChild(group));
  EXPECT_TRUE(board->HasChild(loose));
  // Undo restores the very same objects, so the old pointers still compare equal. The set on the
  // group and the back references on the wires are checked apart, since both sides had been
  // cleared.
  EXPECT_EQ(group->GetMembers(), (QSet<oAny*>{loose, fixed}));
  EXPECT_TRUE(loose->IsInGroup(group));
  EXPECT_TRUE(fixed->IsInGroup(group));

  // The mode is on for this one deletion only. No ASSERT stands before it is switched off again,
  // so the test cannot return early with it still set.
  UngroupMode = true;
  drawing.BeginUndoStep(QStringLiteral("ungroup"));
  board->DeleteChild(group, 1, false);
  drawing.EndUndoStep();
  UngroupMode = false;
  EXPECT_TRUE(board->HasChild(loose)) << "UNGROUP keeps every member";
  EXPECT_FALSE(loose->IsInGroup(group));
}

// An empty group has an empty box, and its centre is defined only while it is selectable.
TEST(BoardGroup, BoxCentreAndInfo)
{
  oBoardGroup group;
  EXPECT_TRUE(group.GetBoundingBox().IsEmpty());
  int32_t x = 7, y = 7;
  group.GetCenter(x, y);
  EXPECT_EQ(group.GetInfoText(), QStringLiteral("Board Group: "));
  group.SetSelectable(false);
  // x is set to 7 again because the first call may have changed it; when the group is not
  // selectable, GetCenter must leave its arguments untouched.
  x = 7;
  group.GetCenter(x, y);
  EXPECT_EQ(x, 7) << "a group that is not selectable has no centre";
  // The caller owns the duplicate. It equals its source until its description changes, which shows
  // that Equals takes the description into account.
  std::unique_ptr<oAny> copy(group.Duplicate());
  EXPECT_TRUE(copy->Equals(&group));
  static_cast<oBoardGroup*>(copy.get())->SetDescription(QStringLiteral("d"));
  EXPECT_FALSE(copy->Equals(&group));
  // The description is the inspector's: the brief form leaves it out.
  for (bool brief : {false, true}) {
    // A fresh record for each form keeps marks of the first call from showing up in the second.
    PrimitiveAttributeValues record;
    copy->GetProperties(record, brief);
    EXPECT_EQ(record.Has(pkDescription), !brief) << brief;
    EXPECT_EQ(record.description, brief ? QString() : QStringLiteral("d")) << brief;
    EXPECT_TRUE(record.Has(pkGroupSelectable)) << brief;
  }
}

TEST_F(tBoardGroupBoard, PlaceholdersBecomeAttributesOnceAndNameIsTheGroups)
{
  // The group is made by hand instead of through Group() because the texts must already be inside
  // it when it is added to the board; adding is what turns them into attributes.
  auto* group = new oBoardGroup();
  group->SetName(QStringLiteral("G"));
  // Three spellings of the same placeholder, in mixed case: the suffix ~ gives adName, no suffix
  // adValue and ! adOff. The fourth names an attribute the group does not have.
  const char* const texts[] = {">NAME~", ">name", ">Name!", ">TOL"};
  int32_t y = 0;
  for (const char* text : texts) {
    auto* placeholder = new oText(group);
    // y grows before it is passed, so the texts stand at 320000, 640000, 960000 and 1280000 and do
    // not overlap in position.
    placeholder->Set(0, y += 320000, 320000, 8, 0, cRotation(), 21, QLatin1String(text), 0);
    group->Insert(placeholder);
  }
  drawing.BeginUndoStep(QStringLiteral("group"));
  drawing.GetBoard()->Add(group);
  drawing.EndUndoStep();
  EXPECT_TRUE(group->AreAttributesPlaced());
  std::vector<int> displays;
  for (cObjectListIterator it(const_cast<cObjectList&>(group->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oAttribute* attribute = child->ToAttribute()) {
      EXPECT_EQ(attribute->GetName(), QStringLiteral("NAME"));
      displays.push_back(attribute->GetDisplay());
    }
  EXPECT_EQ(displays, (std::vector<int>{adName, adValue, adOff})) << "TOL has no attribute to show";
  // NAME takes its value from the group's own name; none was given to the attributes.
  EXPECT_EQ(group->GetAttributeValue(QStringLiteral("NAME"), false), QStringLiteral("G"));

  drawing.BeginUndoStep(QStringLiteral("attribute"));
  // Now that TOL has a value, its placeholder can become an attribute as well; it was left over
  // when the group was added.
  group->AddPlaceholderAttributes(QStringLiteral("TOL"), QStringLiteral("5%"));
  drawing.EndUndoStep();
  ASSERT_TRUE(group->FindAttribute(QStringLiteral("TOL"), false));
  EXPECT_EQ(group->GetAttributeValue(QStringLiteral("TOL"), false), QStringLiteral("5%"));
  EXPECT_EQ(group->FindAttribute(QStringLiteral("NAME"), true), nullptr) << "reserved names are skipped";
}

// Repositioning drops the NAME attribute, which was the only content of the group. A group with
// neither children nor members is then removed from the board, and one undo has to bring back
// both.
TEST_F(tBoardGroupBoard, RepositioningThatEmptiesTheGroupRemovesItAtTheEnd)
{
  oBoardGroup* group = Group(QStringLiteral("G"));
  auto* reserved = new oAttribute();
  reserved->Set(0, 0, 320000, 8, 0, cRotation(), 21, adValue, QStringLiteral("NAME"), QString(), 0);
  drawing.BeginUndoStep(QStringLiteral("attribute"));
  group->Add(reserved);
  drawing.EndUndoStep();
  drawing.BeginUndoStep(QStringLiteral("reposition"));
  EXPECT_TRUE(group->RepositionAttributes());
  drawing.EndUndoStep();
  EXPECT_FALSE(drawing.GetBoard()->HasChild(group)) << "no children and no members left";
  Log().Undo(false);
  EXPECT_TRUE(drawing.GetBoard()->HasChild(group));
  // The pointer itself is compared: undo puts back the same attribute, not a copy.
  EXPECT_EQ(group->FindAttribute(QStringLiteral("NAME"), false), reserved);
}

// With a schematic beside the board, a member that the schematic accounts for cannot be deleted
// from the board side. The user is asked once: Cancel leaves everything in place, OK deletes the
// rest and releases that member from the group.
TEST(BoardGroupDeletion, MembersTheSchematicCannotFollowLeaveTheGroupOnOkAndCancelKeepsAll)
{
  // A connected element, and one that no contact binds but whose part only a module
  // instance places (the module's R1 at offset 100 is R101).
  const struct {
    const char* label;
    const char* element;
    bool connected;
  } cases[] = {
      {"connected", "R1", true},
      {"placed by a module instance", "R101", false},
  };
  const QString refusal = QStringLiteral("Can't backannotate this operation.\nPlease do this in the schematic!");
  for (const auto& c : cases) {
    const QString name = QLatin1String(c.element);
    const QString library = QStringLiteral(
        "<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"P\">\n"
        "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n</package>\n</packages>\n</library>\n"
        "</libraries>\n");
    // The group gets three members: a plain wire, the element and a routed wire in signal S. Only
    // the connected case adds a contactref to S; in the other the routed wire is all the signal
    // has.
    const QString text = BoardDocument([&](const QString& empty) {
      QString body = empty;
      body.replace(QLatin1String("<libraries>\n</libraries>\n"), library);
      body.replace(QLatin1String("<plain>\n</plain>\n"),
                   QStringLiteral("<plain>\n<wire x1=\"0\" y1=\"5\" x2=\"5\" y2=\"5\" width=\"0\" layer=\"21\" "
                                  "grouprefs=\"G\"/>\n</plain>\n"));
      body.replace(QLatin1String("<elements>\n</elements>\n"),
                   QStringLiteral("<groups>\n<board_group name=\"G\"/>\n</groups>\n<elements>\n<element name=\"%1\" "
                                  "library=\"lib\" package=\"P\" x=\"0\" y=\"0\" grouprefs=\"G\"/>\n</elements>\n")
                       .arg(name));
      body.replace(QLatin1String("<signals>\n</signals>\n"),
                   QStringLiteral("<signals>\n<signal name=\"S\">\n%1"
                                  "<wire x1=\"0\" y1=\"0\" x2=\"3\" y2=\"0\" width=\"0.2\" layer=\"1\" grouprefs=\"G\"/>\n"
                                  "</signal>\n</signals>\n")
                       .arg(c.connected ? QStringLiteral("<contactref element=\"%1\" pad=\"1\"/>\n").arg(name)
                                        : QString()));
      return body;
    });
    tLoadedBoard loaded = LoadBoard(text);
    ASSERT_TRUE(loaded.Board()) << c.label << ": " << loaded.report.toStdString();
    oDrawing* drawing = loaded.drawing.get();
    oBoard* board = loaded.Board();
    oBoardGroup* group = board->FindGroup(QStringLiteral("G"))->ToBoardGroup();
    oElement* element = board->FindElement(name);
    ASSERT_EQ(group->GetMemberCount(false), 3) << c.label;

    cMessageAnswers answers;
    // The variables are captured by reference, so after the board is loaded again the same lambda
    // acts on the new drawing, board and group.
    const auto deleteGroup = [&] {
      drawing->BeginUndoStep(QStringLiteral("delete"));
      const int result = board->DeleteChild(group, 1, false);
      drawing->EndUndoStep();
      return result;
    };
    EXPECT_EQ(deleteGroup(), 1) << c.label << ": without a schematic everything may go";
    EXPECT_FALSE(board->HasChild(element)) << c.label;

    // Once more, now with a schematic beside the board.
    loaded = LoadBoard(text);
    // The first deletion has used up the board, so a second copy was loaded. The earlier pointers
    // belong to the former drawing and have to be fetched anew before use.
    drawing = loaded.drawing.get();
    board = loaded.Board();
    group = board->FindGroup(QStringLiteral("G"))->ToBoardGroup();
    element = board->FindElement(name);
    oAny* line = board->GetChildren().First();
    ASSERT_TRUE(line && line->ToWire() && group->Contains(line)) << c.label;
    TestObjects::tConsistentProject project;
    std::unique_ptr<oDrawing> schematic(new oDrawing);
    schematic->InitNewDrawing(QStringLiteral("t"), emSchematic);
    // The schematic takes the board's base name: a board file a.brd would give a.sch. The partner
    // lookup is asserted further down, before anything is deleted.
    schematic->SetFilePath(QFileInfo(drawing->GetFilePath()).completeBaseName() + QStringLiteral(".sch"));
    oSchematic* top = schematic->GetSchematic();
    auto* module = new oModule(top);
    module->SetName(QStringLiteral("M"));
    top->Insert(module);
    module->Insert(new oSheet(module));
    auto* part = new oPart(module);
    part->SetName(QStringLiteral("R1"));
    module->Insert(part);
    auto* instance = new oModInst(top->GetSheet(1));
    instance->SetName(QStringLiteral("A"));
    instance->SetModule(module);
    // The offset is added to the number in the part name, so R1 inside the module appears as R101
    // on the board.
    instance->SetOffset(100);
    top->GetSheet(1)->Insert(instance);
    // Confirms that the two cases differ as intended: R101 is known only through the module
    // instance, while R1 is no hierarchical name and is held by its contact alone.
    ASSERT_EQ(top->IsHierarchicalPartName(name), !c.connected) << c.label;
    project.SetBoard(drawing);
    project.SetSchematic(schematic.get());
    std::vector<oAny*> undeletable;
    ASSERT_TRUE(board->GetPartnerDrawing(nullptr));
    ASSERT_EQ(element->HasContactRefs(), c.connected) << c.label;
    ASSERT_TRUE(group->Contains(element));
    group->CollectUndeletableMembers(undeletable);
    EXPECT_EQ(undeletable, std::vector<oAny*>{element}) << c.label << ": a routed wire may go, this element not";

    // The answer must be set before the call, because the question comes up while DeleteChild
    // runs. Cancel gives the result -2, and the group keeps its three members.
    answers.Answer(mbCancel);
    EXPECT_EQ(deleteGroup(), -2) << c.label;
    EXPECT_TRUE(answers.Contains(QStringLiteral("cannot be deleted"))) << c.label;
    EXPECT_TRUE(board->HasChild(group)) << c.label;
    EXPECT_TRUE(board->HasChild(line)) << c.label;
    EXPECT_EQ(group->GetMemberCount(false), 3) << c.label << ": Cancel changes nothing";

    answers.Answer(mbOk);
    EXPECT_EQ(deleteGroup(), 1) << c.label;
    EXPECT_FALSE(board->HasChild(group)) << c.label;
    EXPECT_FALSE(board->HasChild(line)) << c.label << ": the other members go";
    EXPECT_TRUE(board->HasChild(element)) << c.label;
    EXPECT_FALSE(element->IsInGroup(group)) << c.label;
    EXPECT_FALSE(answers.Texts().contains(refusal)) << c.label << ": the question was asked before";
    // A signal left with nothing goes with its last wire.
    const oSignal* signal = board->FindSignal(QStringLiteral("S"));
    // In the connected case the contactref keeps S alive after its wire is gone; in the other S
    // had only that wire and disappears with it.
    EXPECT_EQ(signal != nullptr, c.connected) << c.label;
    int routed = 0, references = 0;
    if (signal)
      for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
           it.Next()) {
        const oWire* wire = child->ToWire();
        // Air wires are not counted, so a connection line left in the signal would not be taken
        // for routed copper.
        routed += wire && !wire->IsAirWire() ? 1 : 0;
        references += child->ToContactRef() ? 1 : 0;
      }
    EXPECT_EQ(routed, 0) << c.label << ": the routed wire went";
    EXPECT_EQ(references, c.connected ? 1 : 0) << c.label << ": the reference stays";

    const QString written = drawing->WriteString();
    // The schematic is declared after the project and so is destroyed before it. Detaching both
    // drawings here keeps the project from holding pointers to objects that are gone.
    project.SetBoard(nullptr);
    project.SetSchematic(nullptr);
    EXPECT_FALSE(written.contains(QLatin1String("grouprefs"))) << c.label << ": nothing rejoins on reload";
    const tLoadedBoard reloaded = LoadBoard(written);
    ASSERT_TRUE(reloaded.Board());
    EXPECT_TRUE(reloaded.Board()->FindElement(name)->GetGroupRefs().isEmpty()) << c.label;
  }
}

// A polygon is a member through its outline wires; the polygon leaves the board with its
// last edge that may go, and none of its other edges may be deleted a second time.
TEST(BoardGroupDeletion, AGroupHoldingAPolygonDeletesItOnceAndUndoGivesTheFileBack)
{
  // Each of the two marks is run with an unlocked and with a locked polygon, so neither the way
  // the group was marked nor the lock may change how often an edge is deleted.
  const struct {
    const char* label;
    uint32_t mark;
    bool locked;
  } cases[] = {
      {"picked", 0x100, false},
      {"selected", 0x0F, false},
      {"picked, locked polygon", 0x100, true},
      {"selected, locked polygon", 0x0F, true},
  };
  for (const auto& c : cases) {
    const QString polygon =
        QStringLiteral("<polygon width=\"0.2\" layer=\"21\"%1 grouprefs=\"G\">\n<vertex x=\"0\" y=\"0\"/>\n"
                       "<vertex x=\"10\" y=\"0\"/>\n<vertex x=\"10\" y=\"10\"/>\n<vertex x=\"0\" y=\"10\"/>\n"
                       "</polygon>\n")
            .arg(c.locked ? QStringLiteral(" locked=\"yes\"") : QString());
    const tLoadedBoard loaded =
        LoadGroups(QStringLiteral("<board_group name=\"G\"/>\n"),
                   QStringLiteral("<wire x1=\"0\" y1=\"20\" x2=\"5\" y2=\"20\" width=\"0\" layer=\"21\" "
                                  "grouprefs=\"G\"/>\n") +
                       polygon);
    ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
    cMessageAnswers answers;
    cDrawWindow window;
    // The window supplies the undo handler used below, so the drawing is attached before the first
    // step begins.
    window.SetDrawing(loaded.drawing.get());
    oDrawing* drawing = loaded.drawing.get();
    oBoard* board = loaded.Board();
    oBoardGroup* group = board->FindGroup(QStringLiteral("G"))->ToBoardGroup();
    // Four vertices make four edges, and with the plain wire that gives 4 + 1 = 5 members.
    ASSERT_EQ(group->GetMemberCount(false), 5) << c.label;
    oPolygon* shape = nullptr;
    oWire* line = nullptr;
    // Outline edges are children of the polygon and not of the board, so the only wire this loop
    // meets is the plain one.
    for (cObjectListIterator it(const_cast<cObjectList&>(board->GetChildren())); oAny* child = it.Current(); it.Next()) {
      shape = child->ToPolygon() ? child->ToPolygon() : shape;
      line = child->ToWire() ? child->ToWire() : line;
    }
    ASSERT_TRUE(shape && line) << c.label;
    ASSERT_EQ(shape->IsLocked(), c.locked) << c.label;
    const QString before = drawing->WriteString();

    group->SetFlags(c.mark);
    drawing->BeginUndoStep(QStringLiteral("delete"));
    const int result = board->DeleteChild(group, 1, false);
    drawing->EndUndoStep();
    EXPECT_EQ(result, 1) << c.label;
    // The locked polygon is passed over without a question or message, and the deletion still
    // reports 1.
    EXPECT_TRUE(answers.Messages().isEmpty()) << c.label << ": " << answers.Texts().join('|').toStdString();
    EXPECT_FALSE(board->HasChild(group)) << c.label;
    EXPECT_FALSE(board->HasChild(line)) << c.label;
    EXPECT_EQ(board->HasChild(shape), c.locked) << c.label << ": only a locked polygon stays";
    const QString after = drawing->WriteString();
    // A polygon that stays must also have left the group, otherwise its reference would be written
    // without a group to match.
    EXPECT_FALSE(after.contains(QLatin1String("grouprefs"))) << c.label;
    EXPECT_EQ(after.contains(QLatin1String("<polygon")), c.locked) << c.label;

    window.GetUndoHandler().Undo(false);
    // Comparing whole files covers membership, lock and order of objects at once. Redo must then
    // arrive at exactly the text the deletion had left.
    EXPECT_EQ(drawing->WriteString().toStdString(), before.toStdString()) << c.label;
    EXPECT_EQ(group->GetMemberCount(false), 5) << c.label;
    window.GetUndoHandler().Redo(false);
    EXPECT_EQ(drawing->WriteString().toStdString(), after.toStdString()) << c.label;
    window.SetDrawing(nullptr);
  }
}
