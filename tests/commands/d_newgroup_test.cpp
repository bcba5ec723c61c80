// NEWGROUP in a schematic editor window, and the design managers' entry point in a
// schematic and a board: the group's name, selectable flag and members, the refusals
// that leave the design as it was, the New Group dialog, and one undo step that takes
// the group and every member's reference back.
#include "commands/d_newgroup.h"

#include "dialog_driver.h"
#include "group_windows.h"
#include "model/o_boardgroup.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_schematicgroup.h"
#include "model/o_signal.h"
#include "model/o_text.h"
#include "model/o_signal.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace NewGroupTest {

using namespace PersistentGroups;

// The schematic's own objects by a short word: parts by name, "text" the note on
// sheet 1, "edge" the polygon's first edge.
std::vector<oAny*> Objects(tGroupWindow& w, const QStringList& words)
{
  // Objects come back in the order of the words, but one word may add several: "text" takes every
  // text directly on sheet 1, so a row that uses it relies on the fixture having one note there.
  std::vector<oAny*> objects;
  for (const QString& word : words) {
    if (word == QLatin1String("text")) {
      for (oAny* child : Children(w.Sheet(1)))
        if (child->ToText())
          objects.push_back(child);
    } else if (word == QLatin1String("edge")) {
      // One edge is handed over, not the outline, so that a member list with all the edges shows
      // the command itself fetched the rest.
      objects.push_back(w.PolygonEdges(w.Sheet(1)).front());
    } else {
      // Any word other than the two above is looked up as a part name. The temporary byte array
      // lives until the call returns, which is as long as its pointer is needed.
      objects.push_back(w.Part(word.toLatin1().constData()));
    }
  }
  return objects;
}

// One typed line and its outcome. A null group means a refusal, and then selectable and members
// are not looked at. A null message demands that nothing was reported; message and group are
// independent, so a row may have both, as the G4 rows do.
struct tLineCase {
  const char* line;
  QStringList selected;
  // The group the line makes, or null when it is refused.
  const char* group;
  bool selectable;
  QStringList members;
  const char* message;
};

// Each row runs in a window of its own, so a name such as G1 can be used again without clashing
// with the group of an earlier row.
TEST(NewGroupCommand, LinesMakeNamedGroupsOrAreRefusedWithoutChange)
{
  // Words after the name are read as base 2 numbers, any non-zero value means selectable, and the
  // last valid one wins. "10" is 2 and gives true; "1 0" ends at false; in "0 2" the 0 sets false,
  // the 2 is reported, and false stays.
  const tLineCase cases[] = {
    {"NEWGROUP G1;", {}, "G1", true, {}, nullptr},
    {"NEWGROUP G1", {"R1", "R2"}, "G1", true, {"R1", "R2"}, nullptr},
    {"NEWGROUP g1 0", {"R1"}, "G1", false, {"R1"}, nullptr},
    {"NEWGROUP G2 10", {}, "G2", true, {}, nullptr},
    {"NEWGROUP G2 1 0", {}, "G2", false, {}, nullptr},
    {"NEWGROUP 'A B'", {"R1"}, nullptr, false, {}, "Invalid or reserved character ' ' in group name: 'A B'"},
    {"NEWGROUP A&B", {}, nullptr, false, {}, "Invalid or reserved character '&' in group name: 'A&B'"},
    {"NEWGROUP R1", {}, nullptr, false, {}, "Name 'R1' already exists"},
    {"NEWGROUP r3", {}, nullptr, false, {}, "Name 'R3' already exists"},
    // A word that is no number in base 2 is reported, and the group is still made.
    {"NEWGROUP G4 X", {"R2"}, "G4", true, {"R2"}, "Command format error!"},
    {"NEWGROUP G4 0 2", {}, "G4", false, {}, "Command format error!"},
    // Two sheets make no selectable group.
    {"NEWGROUP G5", {"R1", "R3"}, nullptr, false, {},
     "Cannot check Selectable property: A selectable group may not contain objects on multiple sheets."},
    {"NEWGROUP G5 0", {"R1", "R3"}, "G5", false, {"R1", "R3"}, nullptr},
    // Texts and gates join; a polygon edge brings its whole outline.
    {"NEWGROUP G6", {"text", "edge"}, "G6", true, {"Text", "Wire", "Wire", "Wire"}, nullptr},
  };
  for (const tLineCase& c : cases) {
    tGroupWindow w("groups.sch", wkSchematic);
    w.Select(Objects(w, c.selected));
    // Text and step count are taken after the selection is made, so only the command's own effect
    // is compared.
    const QString before = w.Xml();
    const int steps = w.UndoSteps();
    w.Type(QLatin1String(c.line));
    if (c.message)
      EXPECT_TRUE(w.answers.Contains(QLatin1String(c.message)))
        << c.line << ": " << w.answers.Texts().join(QLatin1Char('|')).toStdString();
    else
      EXPECT_TRUE(w.answers.Messages().isEmpty()) << c.line << ": " << w.answers.Texts().join(QLatin1Char('|')).toStdString();
    // A refusal has no group to inspect, so the row ends here with three checks: no group, the
    // same text, and no added undo step. The continue also keeps the null name away from the
    // lookup below.
    if (!c.group) {
      EXPECT_TRUE(w.GroupNames().isEmpty()) << c.line;
      EXPECT_EQ(w.Xml(), before) << c.line;
      EXPECT_EQ(w.UndoSteps(), steps) << c.line << ": a refusal left an undo step";
      continue;
    }
    oBaseGroup* group = w.Group(c.group);
    // The checks below dereference the group, so a missing one must end the test; the remaining
    // rows are then not run.
    ASSERT_NE(group, nullptr) << c.line;
    // Comparing the whole list, rather than looking for one name, also catches a second group made
    // by mistake.
    EXPECT_EQ(w.GroupNames(), QStringList(QLatin1String(c.group))) << c.line;
    EXPECT_EQ(group->IsSelectable(), c.selectable) << c.line;
    EXPECT_EQ(MemberNames(group), c.members) << c.line;
    // Membership is stored on both sides: the group lists its members and each member refers back
    // to the group. Here each member must name this group and no other.
    for (oAny* member : group->GetMembers())
      EXPECT_EQ(RefNames(member), QStringList(QLatin1String(c.group))) << c.line;
    // The count from before the command is the index of the first step added after it. The step's
    // text is split at tabs, and its second field holds the command's name.
    EXPECT_EQ(w.canvas().GetUndoHandler().GetStep(steps)->text.section(QLatin1Char('\t'), 1, 1), QStringLiteral("Newgroup")) << c.line;
    ExpectOneStep(w, before, steps, QLatin1String(c.line));
  }
}

// The flag of an inner group limits the outer one: INNER is made with 0, so G3 is refused with 1
// and accepted with 0.
TEST(NewGroupCommand, SelectableGroupInsideNeedsSelectableSubGroups)
{
  tGroupWindow w("groups.sch", wkSchematic);
  w.Select(Objects(w, {"R1"}));
  w.Type(QStringLiteral("NEWGROUP INNER 0"));
  oBaseGroup* inner = w.Group("INNER");
  ASSERT_NE(inner, nullptr);
  // R1 is still selected from making INNER. Clearing first leaves R2 as the only selected part.
  w.drawing()->ClearSelection();
  w.drawing()->SetObjectSelected(w.Part("R2"), true);
  // The probe cannot hold a group the drawing's selection cannot hold; hand it in.
  cCmdNewGroup command;
  // The command is built by hand instead of being started from the command line, so it has to be
  // linked to its window, canvas, queue and table entry before it is given words.
  command.Link(w.window.get(), &w.canvas(), &w.window->GetQueue(), FindCommandByCode(cmdNewgroup));
  command.Reset();
  // Words go in as they would be typed: the name first, then the selectable flag.
  command.WordParameter(QStringLiteral("G3"));
  command.WordParameter(QStringLiteral("1"));
  const QString before = w.Xml();
  // A refusal shows as a null result, besides the message and the unchanged text.
  EXPECT_EQ(command.CreateSchematicGroup({inner, w.Part("R2")}), nullptr);
  EXPECT_TRUE(w.answers.Contains(
    QStringLiteral("Cannot check Selectable property: All sub-groups of a selectable group must also be selectable.")));
  EXPECT_EQ(w.Xml(), before);
  // The same members without the flag make a group that holds the inner one.
  command.WordParameter(QStringLiteral("0"));
  // The same command object still holds the name G3 from its first word; the later 0 replaces the
  // earlier 1, so only the flag differs between the two calls.
  oBaseGroup* outer = command.CreateSchematicGroup({inner, w.Part("R2")});
  ASSERT_NE(outer, nullptr);
  // INNER counts as one member under its own name. R1, which it holds, does not appear in the
  // outer group's list.
  EXPECT_EQ(MemberNames(outer), QStringList({"INNER", "R2"}));
  EXPECT_EQ(RefNames(inner), QStringList("G3"));
}

TEST(NewGroupCommand, TypedPointGroupsTheObjectOrTheWholeSelection)
{
  struct tCase {
    const char* line;
    QStringList members;
  } const cases[] = {
    // The note at (10 30) is not selected: it goes alone.
    {"NEWGROUP G7 (10 30)", {"Text"}},
    // R1 is selected: the whole selection goes.
    {"NEWGROUP G7 (10 10.889)", {"R1", "R2"}},
  };
  for (const tCase& c : cases) {
    tGroupWindow w("groups.sch", wkSchematic);
    // Both rows start from the same selection, so the typed point alone decides which objects are
    // grouped.
    w.Select(Objects(w, {"R1", "R2"}));
    w.Type(QLatin1String(c.line));
    oBaseGroup* group = w.Group("G7");
    ASSERT_NE(group, nullptr) << c.line << ": " << w.answers.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(MemberNames(group), c.members) << c.line;
    EXPECT_EQ(w.GroupNames(), QStringList("G7")) << c.line << ": one point makes one group";
  }
}

// The dialog of a creation without a name: typed name, selectable box, its refusals.
TEST(NewGroupDialog, NamesTheGroupAndRefusesEmptyOrTakenNames)
{
  tGroupWindow w("groups.sch", wkSchematic);
  // R1 and R3 are on different sheets, which is why the selectable box is expected to start
  // unchecked.
  w.Select(Objects(w, {"R1", "R3"}));
  cModalDriver driver;
  // Starts at the value that fails the check below, so a handler that never ran cannot pass for an
  // unchecked box.
  bool startedChecked = true;
  // The handler is queued before the line is typed, because the dialog is modal and has to be
  // answered while the command is still waiting for it.
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<cDlgNewGroup*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Group"));
    EXPECT_TRUE(dialog->GetNameField()->text().isEmpty());
    // Read before the steps below change the box, since the starting state is what matters.
    startedChecked = dialog->GetSelectableBox()->isChecked();
    SaveScreenshot(dialog, QStringLiteral("new-group-dialog"));
    // Empty, then taken, then selectable over two sheets: each keeps the dialog open.
    ClickButton(dialog, QStringLiteral("OK"));
    dialog->GetNameField()->setText(QStringLiteral("r2"));
    ClickButton(dialog, QStringLiteral("OK"));
    dialog->GetNameField()->setText(QStringLiteral("pair"));
    dialog->GetSelectableBox()->setChecked(true);
    ClickButton(dialog, QStringLiteral("OK"));
    EXPECT_TRUE(dialog->isVisible());
    dialog->GetSelectableBox()->setChecked(false);
    ClickButton(dialog, QStringLiteral("OK"));
  });
  w.Type(QStringLiteral("NEWGROUP;"));
  // One dialog in all: the three refused OKs kept the same one open rather than starting another.
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_FALSE(startedChecked) << "objects on two sheets cannot form a selectable group";
  // The exact list also proves the order, one message for each refused OK and none for the
  // accepted one.
  EXPECT_EQ(w.answers.Texts(),
            QStringList({"Group name is empty!", "Name 'R2' already exists",
                         "Cannot check Selectable property: A selectable group may not contain objects on "
                         "multiple sheets."}));
  // The name was typed as "pair"; it is stored in upper case.
  oBaseGroup* group = w.Group("PAIR");
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->IsSelectable());
  EXPECT_EQ(MemberNames(group), QStringList({"R1", "R3"}));
}

// With R1 alone the box starts checked, the counterpart of the two-sheet selection above. Cancel
// must leave neither a group nor an undo step.
TEST(NewGroupDialog, CancelCreatesNothing)
{
  tGroupWindow w("groups.sch", wkSchematic);
  w.Select(Objects(w, {"R1"}));
  const QString before = w.Xml();
  const int steps = w.UndoSteps();
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    EXPECT_TRUE(qobject_cast<cDlgNewGroup*>(dialog)->GetSelectableBox()->isChecked());
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  w.Type(QStringLiteral("NEWGROUP"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(w.Xml(), before);
  EXPECT_EQ(w.UndoSteps(), steps);
}

// The design managers hand over objects of any kind; only groupable ones join.
TEST(NewGroupEntryPoint, BoardGroupsOfElementsViasWiresAndTexts)
{
  struct tCase {
    const char* what;
    QStringList kinds;
    QStringList members;
  } const cases[] = {
    {"elements, via and wire", {"R1", "R2", "via", "wire"}, {"R1", "R2", "Via", "Wire"}},
    {"pads, signals and texts", {"pad", "signal", "text"}, {"Text"}},
    {"one polygon edge", {"edge"}, {"Wire", "Wire", "Wire", "Wire"}},
  };
  for (const tCase& c : cases) {
    tGroupWindow w("groups.brd", wkBoard);
    oBoard* board = w.board();
    std::vector<oAny*> objects;
    for (const QString& kind : c.kinds) {
      oAny* signal = board->FindSignal(QStringLiteral("S1"));
      if (kind == QLatin1String("via") || kind == QLatin1String("wire")) {
        // Only direct children of S1 are looked at, so the edges of its polygon are not picked up
        // as wires.
        for (oAny* child : Children(signal))
          if ((kind == QLatin1String("via") && child->ToVia()) || (kind == QLatin1String("wire") && child->ToWire()))
            objects.push_back(child);
      } else if (kind == QLatin1String("edge")) {
        // A single edge goes in and four wires are expected back, the whole outline.
        objects.push_back(w.PolygonEdges(signal).front());
      } else if (kind == QLatin1String("signal")) {
        objects.push_back(signal);
      } else if (kind == QLatin1String("pad")) {
        oElement* element = board->FindElement(QStringLiteral("R1"));
        // The contacts of R1's package are handed over although they cannot join; the row expects
        // the text alone to remain.
        for (oAny* child : Children(element->GetPackage()))
          if (child->ToContact())
            objects.push_back(child);
      } else if (kind == QLatin1String("text")) {
        for (oAny* child : Children(board))
          if (child->ToText())
            objects.push_back(child);
      } else {
        objects.push_back(board->FindElement(kind));
      }
    }
    const QString before = w.Xml();
    const int steps = w.UndoSteps();
    cModalDriver driver;
    driver.Queue([](QWidget* widget) {
      auto* dialog = qobject_cast<cDlgNewGroup*>(widget);
      ASSERT_NE(dialog, nullptr);
      dialog->GetNameField()->setText(QStringLiteral("bg"));
      ClickButton(dialog, QStringLiteral("OK"));
    });
    // The entry point is called directly here, so the test opens and closes the undo step around
    // it; the check at the end expects exactly one.
    w.drawing()->BeginUndoStep(QStringLiteral("New Group"));
    RunNewGroupCommand(w.drawing(), objects);
    w.drawing()->EndUndoStep();
    EXPECT_EQ(driver.Handled(), 1) << c.what;
    oBaseGroup* group = w.Group("BG");
    ASSERT_NE(group, nullptr) << c.what;
    // The kind of group follows the drawing: a board gets a board group.
    EXPECT_NE(group->ToBoardGroup(), nullptr) << c.what;
    EXPECT_EQ(MemberNames(group), c.members) << c.what;
    for (oAny* member : group->GetMembers())
      EXPECT_EQ(RefNames(member), QStringList("BG")) << c.what;
    ExpectOneStep(w, before, steps, QLatin1String(c.what));
  }
}

// The group would hold R2, yet the name r1 is refused because an element R1 exists. The comparison
// ignores case.
TEST(NewGroupEntryPoint, BoardNamesShareTheElementsNameSpace)
{
  tGroupWindow w("groups.brd", wkBoard);
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    auto* dialog = qobject_cast<cDlgNewGroup*>(widget);
    ASSERT_NE(dialog, nullptr);
    dialog->GetNameField()->setText(QStringLiteral("r1"));
    ClickButton(dialog, QStringLiteral("OK"));
    EXPECT_TRUE(dialog->isVisible());
    // The refused name leaves the modal dialog open, so it has to be cancelled for the call below
    // to return.
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  const QString before = w.Xml();
  RunNewGroupCommand(w.drawing(), {w.board()->FindElement(QStringLiteral("R2"))});
  EXPECT_EQ(w.answers.Texts(), QStringList("Name 'R1' already exists"));
  EXPECT_EQ(w.Xml(), before);
}

} // namespace NewGroupTest
