#include "model/o_board.h"

#include "model/o_boardgroup.h"
#include "model/o_basegroup.h"
#include "model/o_multip.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "board_editing.h"

#include <gtest/gtest.h>

using namespace BoardEditingTest;

namespace {

// R1 and R2 joined in N1 by a top wire from R1.2 to R2.1; R3 unconnected.
QString ThreeElements()
{
  return EditBoard(Element("R1", "P2", 0, 0) + Element("R2", "P2", 10, 0) + Element("R3", "P2", 20, 10),
                   QStringLiteral("<signal name=\"N1\">\n<contactref element=\"R1\" pad=\"2\"/>\n"
                                  "<contactref element=\"R2\" pad=\"1\"/>\n"
                                  "<wire x1=\"2\" y1=\"0\" x2=\"8\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n"
                                  "</signal>\n"));
}

} // namespace

TEST(BoardEditing, DeletingElementsFollowsThePartnerSchematic)
{
  const QString refusal = QStringLiteral("Can't backannotate this operation.\nPlease do this in the schematic!");
  struct tCase {
    bool withSchematic;
    const char* element;
    int result;
  } const cases[] = {
      {true, "R1", -1},  // connected: the schematic would have to follow
      {true, "R3", 1},   // unconnected
      {false, "R1", 1},  // without schematic everything goes
  };
  for (const tCase& test : cases) {
    tEditBoard board(ThreeElements(), test.withSchematic);
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    oElement* element = board.Elem(test.element);
    int result = 0;
    board.Step([&] { result = board.Board()->DeleteChild(element); });
    EXPECT_EQ(result, test.result) << test.element << " " << test.withSchematic;
    EXPECT_EQ(board.Elem(test.element) != nullptr, test.result != 1) << test.element;
    EXPECT_EQ(board.answers.Texts().contains(refusal), test.result == -1) << board.answers.Texts().join('|').toStdString();
    if (test.result == 1 && QLatin1String(test.element) == QLatin1String("R1")) {
      // The references to the deleted element go with it; the copper stays.
      EXPECT_EQ(ContactNames(board.Sig("N1")), QStringList{QStringLiteral("R2.1")});
      EXPECT_EQ(CountChildren(board.Sig("N1"), "Wire"), 1);
    } else {
      EXPECT_EQ(ContactNames(board.Sig("N1")).size(), 2);
    }
  }
}

TEST(BoardEditing, AGroupWithAnUndeletableMemberAsksFirst)
{
  for (const int answer : {int(mbCancel), int(mbOk)}) {
    const QString text =
        EditBoard(Element("R1", "P2", 0, 0).replace(QLatin1String("/>"), QLatin1String(" grouprefs=\"G\"/>")) +
                      Element("R3", "P2", 20, 10).replace(QLatin1String("/>"), QLatin1String(" grouprefs=\"G\"/>")) +
                      Element("R2", "P2", 10, 0),
                  QStringLiteral("<signal name=\"N1\">\n<contactref element=\"R1\" pad=\"2\"/>\n"
                                 "<contactref element=\"R2\" pad=\"1\"/>\n</signal>\n"),
                  QString(), QStringLiteral("<board_group name=\"G\"/>\n"));
    tEditBoard board(text, true);
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    oBoardGroup* group = board.Board()->FindGroup(QStringLiteral("G"));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetMembers().size(), 2);
    board.answers.Answer(answer);
    int result = 0;
    board.Step([&] { result = board.Board()->DeleteChild(group); });
    ASSERT_FALSE(board.answers.Messages().isEmpty());
    EXPECT_TRUE(board.answers.Messages().front().text.startsWith(
        QStringLiteral("This group contains elements or signals that cannot be deleted,as the operation")));
    EXPECT_TRUE(board.Elem("R1")) << "the connected element stays either way";
    if (answer == mbCancel) {
      EXPECT_EQ(result, -2);
      EXPECT_TRUE(board.Elem("R3"));
      EXPECT_TRUE(board.Board()->FindGroup(QStringLiteral("G")));
      EXPECT_EQ(group->GetMembers().size(), 2);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_FALSE(board.Elem("R3")) << "the deletable member goes with the group";
      EXPECT_FALSE(board.Board()->FindGroup(QStringLiteral("G")));
      EXPECT_EQ(ContactNames(board.Sig("N1")).size(), 2);
    }
  }
}

TEST(BoardEditing, ShowSummarisesSignalsElementsAndGroups)
{
  tEditBoard board(ThreeElements());
  ASSERT_TRUE(board.Board());
  oContainer hits;
  const QString text = board.Board()->FindObjectsByPattern(QStringLiteral("*"), &hits);
  EXPECT_EQ(text, QStringLiteral("*: ") + board.Sig("N1")->GetInfoText() +
                      QStringLiteral(" / Elements: 3 (R1, R2, R3)"));
  EXPECT_EQ(board.Board()->FindObjectsByPattern(QStringLiteral("r?"), nullptr),
            QStringLiteral("r?: Elements: 3 (R1, R2, R3)"))
      << "matched without regard to case";
  EXPECT_EQ(board.Board()->FindObjectsByPattern(QStringLiteral("R2"), nullptr), board.Elem("R2")->GetInfoText())
      << "one match gives its own text without the pattern";
  EXPECT_EQ(board.Board()->FindObjectsByPattern(QStringLiteral("X*"), nullptr), QString());
}

TEST(BoardEditing, SevenMatchesListFiveNames)
{
  QString elements;
  for (const char* name : {"C7", "C1", "C2", "C3", "C4", "C5", "C6"})
    elements += Element(name, "P2", 0, 0);
  tEditBoard board(EditBoard(elements, QString()));
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  EXPECT_EQ(board.Board()->FindObjectsByPattern(QStringLiteral("C*"), nullptr),
            QStringLiteral("C*: Elements: 7 (C1, C2, C3, C4, C5, ...)"));
}

TEST(BoardEditing, FindingObjectsByName)
{
  tEditBoard board(EditBoard(Element("R1", "P2", 0, 0), QString(), QString(),
                             QStringLiteral("<board_group name=\"SEL\" selectable=\"yes\"/>\n<board_group name=\"HID\" selectable=\"no\"/>\n")));
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  struct tCase {
    const char* name;
    const char* found;  // type name of the answer, or null
    const char* message;
  } const cases[] = {
      {"R1", "Element", ""},
      {"SEL", "BoardGroup", ""},
      {"HID", nullptr, "Non-selectable group: HID"},
      {"R1>FOO", nullptr, "Element 'R1' has no attribute or accessible placeholder 'FOO'"},
      {">R1", nullptr, "Unknown element: >R1"},
      {"X", nullptr, "Unknown element: X"},
  };
  for (const tCase& test : cases) {
    QString message;
    const oAny* found = board.Board()->FindObjectByName(QString::fromLatin1(test.name), message);
    EXPECT_EQ(found ? found->GetTypeName() : QString(), test.found ? QString::fromLatin1(test.found) : QString())
        << test.name;
    EXPECT_EQ(message, QString::fromLatin1(test.message)) << test.name;
  }
}

TEST(BoardEditing, MoveToSignalMakesTheSignalWithTheOldClass)
{
  tEditBoard board(ThreeElements());
  ASSERT_TRUE(board.Board());
  board.Step([&] { board.Sig("N1")->ChangeNetClass(2); });
  oAny* wire = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.Sig("N1")->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (child->ToWire())
      wire = child;
  ASSERT_TRUE(wire);
  board.Step([&] { board.Board()->MoveToSignal(wire, QStringLiteral("NEW")); });
  ASSERT_TRUE(board.Sig("NEW"));
  EXPECT_EQ(board.Sig("NEW")->netClass, 2);
  EXPECT_EQ(wire->Parent(), board.Sig("NEW"));
  EXPECT_EQ(CountChildren(board.Sig("N1"), "Wire"), 0);
}

// ---- Moving pads between signals ----

namespace {

// R1 (pads at -2 and 2) and R2 (8 and 12); signal A holds R1.1, R1.2 and R2.1: a stub
// on R1.1 and a chain R1.2 - via - R2.1 through the bottom layer.
QString ChainBoard()
{
  return EditBoard(Element("R1", "P2", 0, 0) + Element("R2", "P2", 10, 0) + Element("S", "S1", 30, 0),
                   QStringLiteral("<signal name=\"A\">\n<contactref element=\"R1\" pad=\"1\"/>\n"
                                  "<contactref element=\"R1\" pad=\"2\"/>\n<contactref element=\"R2\" pad=\"1\"/>\n"
                                  "<wire x1=\"-2\" y1=\"0\" x2=\"-2\" y2=\"5\" width=\"0.2\" layer=\"1\"/>\n"
                                  "<wire x1=\"2\" y1=\"0\" x2=\"4\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n"
                                  "<via x=\"4\" y=\"0\" extent=\"1-16\" drill=\"0.4\"/>\n"
                                  "<wire x1=\"4\" y1=\"0\" x2=\"6\" y2=\"0\" width=\"0.2\" layer=\"16\"/>\n"
                                  "<wire x1=\"6\" y1=\"0\" x2=\"8\" y2=\"0\" width=\"0.2\" layer=\"16\"/>\n"
                                  "</signal>\n"
                                  "<signal name=\"C\">\n<contactref element=\"S\" pad=\"1\"/>\n"
                                  "<contactref element=\"R2\" pad=\"2\"/>\n"
                                  "<wire x1=\"30\" y1=\"0\" x2=\"35\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n"
                                  "<wire x1=\"30\" y1=\"0\" x2=\"30\" y2=\"5\" width=\"0.2\" layer=\"16\"/>\n"
                                  "</signal>\n"));
}

} // namespace

TEST(BoardEditing, MovingPadsTakesTheCopperThatServesOnlyThem)
{
  struct tCase {
    const char* name;
    const char* source;
    std::vector<std::pair<const char*, const char*>> pads;
    const char* target;  // null: disconnect
    QStringList sourceContacts;
    int sourceWires, sourceVias;
    QStringList targetContacts;
    int targetWires, targetVias;
  } const cases[] = {
      {"the chain moves with its via", "A", {{"R1", "2"}, {"R2", "1"}}, "B", {"R1.1"}, 1, 0, {"R1.2", "R2.1"}, 3, 1},
      {"copper between a staying and a moving pad is cut", "A", {{"R2", "1"}}, "B", {"R1.1", "R1.2"}, 3, 1,
       {"R2.1"}, 0, 0},
      {"a null target deletes what served the pads", "A", {{"R1", "2"}, {"R2", "1"}}, nullptr, {"R1.1"}, 1, 0, {},
       0, 0},
      {"a top wire does not touch a bottom SMD", "C", {{"S", "1"}}, "D", {"R2.2"}, 1, 0, {"S.1"}, 1, 0},
  };
  for (const tCase& test : cases) {
    tEditBoard board(ChainBoard());
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    QMultiHash<oElement*, QString> contacts;
    for (const auto& [element, pad] : test.pads)
      contacts.insert(board.Elem(element), QString::fromLatin1(pad));
    bool moved = false;
    board.Step([&] {
      moved = board.Board()->MovePadsToSignal(contacts, QString::fromLatin1(test.source),
                                              test.target ? QString::fromLatin1(test.target) : QString(), 3);
    });
    EXPECT_TRUE(moved) << test.name;
    const oSignal* source = board.Sig(test.source);
    ASSERT_TRUE(source) << test.name;
    EXPECT_EQ(ContactNames(source), test.sourceContacts) << test.name;
    EXPECT_EQ(CountChildren(source, "Wire"), test.sourceWires) << test.name;
    EXPECT_EQ(CountChildren(source, "Via"), test.sourceVias) << test.name;
    const oSignal* target = test.target ? board.Sig(test.target) : nullptr;
    EXPECT_EQ(target != nullptr, test.target != nullptr) << test.name;
    if (target) {
      EXPECT_EQ(target->netClass, 3) << "a new target takes the class: " << test.name;
      EXPECT_EQ(ContactNames(target), test.targetContacts) << test.name;
      EXPECT_EQ(CountChildren(target, "Wire"), test.targetWires) << test.name;
      EXPECT_EQ(CountChildren(target, "Via"), test.targetVias) << test.name;
    }
    // One undo brings the board back.
    board.Log().Undo(false);
    EXPECT_EQ(ContactNames(board.Sig(test.source)).size(), test.source == QLatin1String("A") ? 3 : 2) << test.name;
  }
}

TEST(BoardEditing, MovingEveryPadEmptiesAndRemovesTheSource)
{
  tEditBoard board(ChainBoard());
  ASSERT_TRUE(board.Board());
  QMultiHash<oElement*, QString> contacts;
  contacts.insert(board.Elem("R1"), QStringLiteral("1"));
  contacts.insert(board.Elem("R1"), QStringLiteral("2"));
  contacts.insert(board.Elem("R2"), QStringLiteral("1"));
  board.Step([&] { board.Board()->MovePadsToSignal(contacts, QStringLiteral("A"), QStringLiteral("B"), 0); });
  EXPECT_FALSE(board.Sig("A"));
  EXPECT_EQ(CountChildren(board.Sig("B"), "Wire"), 4);
  EXPECT_FALSE(board.Board()->MovePadsToSignal(contacts, QStringLiteral("NONE"), QStringLiteral("E"), 0))
      << "an unknown source";
  EXPECT_TRUE(board.Sig("E")) << "the target is made first";
}

TEST(BoardEditing, SwappingContactsExchangesTheirSignalsAndCopper)
{
  tEditBoard board(ChainBoard());
  ASSERT_TRUE(board.Board());
  // R2.1 (in A, with a bottom wire ending on it) and R2.2 (in C).
  board.Step([&] {
    board.Board()->SwapContacts(board.Elem("R2"), board.Contact("R2", "1"), board.Elem("R2"), board.Contact("R2", "2"));
  });
  EXPECT_TRUE(ContactNames(board.Sig("A")).contains(QStringLiteral("R2.2")));
  EXPECT_TRUE(ContactNames(board.Sig("C")).contains(QStringLiteral("R2.1")));
  bool followed = false;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.Sig("A")->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (const oWire* wire = child->ToWire())
      followed = followed || wire->OtherEnd() == tPoint(12 * kMm, 0);
  EXPECT_TRUE(followed) << "the wire end moved from pad 1 to pad 2";
}

TEST(BoardEditing, RemovingAirwiresFollowsTheMaskAndNetClassesAreLookedUp)
{
  tEditBoard board(EditBoard(
      Element("R1", "P2", 0, 0) + Element("R2", "P2", 10, 0),
      QStringLiteral("<signal name=\"A\">\n<contactref element=\"R1\" pad=\"2\"/>\n<contactref element=\"R2\" pad=\"1\"/>\n"
                     "<wire x1=\"2\" y1=\"0\" x2=\"8\" y2=\"0\" width=\"0\" layer=\"19\"/>\n</signal>\n"
                     "<signal name=\"B\">\n<wire x1=\"0\" y1=\"5\" x2=\"8\" y2=\"5\" width=\"0\" layer=\"19\"/>\n"
                     "</signal>\n")));
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  EXPECT_TRUE(board.Board()->IsNetClassUsed(0));
  EXPECT_FALSE(board.Board()->IsNetClassUsed(3));
  board.Sig("A")->SetFlags(0x4);
  bool removed = false;
  board.Step([&] { removed = board.Board()->RemoveAirwires(0x4); });
  EXPECT_TRUE(removed);
  EXPECT_EQ(CountChildren(board.Sig("A"), "Wire"), 0) << "the marked signal";
  EXPECT_EQ(ContactNames(board.Sig("A")).size(), 2);
  EXPECT_EQ(CountChildren(board.Sig("B"), "Wire"), 1) << "the other keeps its airwire";
  board.Step([&] { removed = board.Board()->RemoveAirwires(0); });
  EXPECT_TRUE(removed);
  EXPECT_FALSE(board.Sig("B")) << "a signal left empty goes";
  board.Step([&] { removed = board.Board()->RemoveAirwires(0); });
  EXPECT_FALSE(removed);
}
