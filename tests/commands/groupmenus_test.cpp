// The "Add To" and "Remove From" menus built for objects of a schematic: which groups
// they offer, sorted and each once, and the edit an entry makes in one undo step.
#include "commands/groupmenus.h"

#include "group_windows.h"

#include <QAction>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace GroupMenuTest {

using namespace PersistentGroups;

// G1 holding R1 and the group G3, which holds R2; G2 empty; NS not selectable.
void MakeGroups(tGroupWindow& w)
{
  w.Type(QStringLiteral("NEWGROUP G1; NEWGROUP G2; NEWGROUP G3; NEWGROUP NS 0"));
  w.Type(QStringLiteral("EDITGROUP ADD R1 G3 TO G1; EDITGROUP ADD R2 TO G3"));
  ASSERT_EQ(MemberNames(w.Group("G1")), QStringList({"G3", "R1"})) << w.answers.Texts().join('|').toStdString();
  w.answers.Clear();
}

template <typename tMenu>
QStringList Entries(tMenu& menu, const std::vector<oAny*>& objects)
{
  menu.ClearObjects();
  for (oAny* object : objects)
    menu.AddObject(object);
  menu.BuildMenu();
  QStringList texts;
  for (const QAction* action : menu.actions())
    texts << action->text();
  return texts;
}

TEST(GroupMenus, OfferEachGroupOnceSortedAndNeverIntoItself)
{
  tGroupWindow w("groups.sch", wkSchematic);
  MakeGroups(w);
  oAny* r1 = w.Part("R1");
  oAny* r2 = w.Part("R2");
  oAny* g1 = w.Group("G1");
  oAny* g3 = w.Group("G3");
  oAny* ns = w.Group("NS");
  struct tCase {
    const char* what;
    std::vector<oAny*> objects;
    QStringList add;
    QStringList remove;
  } const cases[] = {
    {"R1", {r1}, {"G2", "G3", "NS"}, {"G1"}},
    {"R1 and R2", {r1, r2}, {"G1", "G2", "G3", "NS"}, {"G1", "G3"}},
    {"G1, which holds G3", {g1}, {"G2", "NS"}, {}},
    {"G3 inside G1", {g3}, {"G2", "NS"}, {"G1"}},
    {"NS, not selectable", {ns}, {}, {}},
    {"nothing", {}, {}, {}},
  };
  for (const tCase& c : cases) {
    cMenuAddToGroup add(QStringLiteral("Add To"));
    cMenuRemoveFromGroup remove(QStringLiteral("Remove From"));
    EXPECT_EQ(Entries(add, c.objects), c.add) << c.what;
    EXPECT_EQ(Entries(remove, c.objects), c.remove) << c.what;
    // Built again, the menu holds the same entries and no more.
    EXPECT_EQ(Entries(add, c.objects), c.add) << c.what;
  }
}

TEST(GroupMenus, AnEntryEditsTheMembershipsInOneStep)
{
  tGroupWindow w("groups.sch", wkSchematic);
  MakeGroups(w);
  cMenuAddToGroup add(QStringLiteral("Add To"));
  ASSERT_EQ(Entries(add, {w.Part("R1"), w.Part("R2")}), QStringList({"G1", "G2", "G3", "NS"}));
  QString before = w.Xml();
  int steps = w.UndoSteps();
  add.actions().at(1)->trigger();
  EXPECT_EQ(MemberNames(w.Group("G2")), QStringList({"R1", "R2"}));
  EXPECT_EQ(w.canvas().GetUndoHandler().GetStep(steps)->text.section(QLatin1Char('\t'), 1, 1), QStringLiteral("Add To Group"));
  ExpectOneStep(w, before, steps, QStringLiteral("Add To"));

  cMenuRemoveFromGroup remove(QStringLiteral("Remove From"));
  ASSERT_EQ(Entries(remove, {w.Part("R1"), w.Part("R2")}), QStringList({"G1", "G2", "G3"}));
  before = w.Xml();
  steps = w.UndoSteps();
  remove.actions().at(1)->trigger();
  EXPECT_TRUE(MemberNames(w.Group("G2")).isEmpty());
  EXPECT_EQ(w.canvas().GetUndoHandler().GetStep(steps)->text.section(QLatin1Char('\t'), 1, 1), QStringLiteral("Remove From Group"));
  ExpectOneStep(w, before, steps, QStringLiteral("Remove From"));
  // R1 is no member of G3: only R2 leaves it, and nobody is reported as left behind.
  remove.actions().at(2)->trigger();
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.answers.Texts().join('|').toStdString();
  EXPECT_TRUE(MemberNames(w.Group("G3")).isEmpty());
}

} // namespace GroupMenuTest
