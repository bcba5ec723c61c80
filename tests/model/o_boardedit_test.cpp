/*
 * Exercises the editing operations of a board on small boards built from XML text: deleting,
 * finding, moving pads and copper between signals, swapping contacts, splitting signals, renaming
 * libraries, switching variants and clearing marks. A test loads a board, stops if loading failed,
 * runs the change inside Step so that it forms one undo step, and then compares contact
 * references, wire and via counts, net classes or message texts with expected values. The
 * BoardAnnotation tests work on a pair of board and schematic instead, whose nets and pins name
 * the pads to move. Many tests are tables of cases; some build a new board for each case, while
 * others run the cases on one board, so that their order matters.
 */
#include "model/o_board.h"

#include "file_contents.h"
#include "model/drawfile.h"
#include "model/o_boardgroup.h"
#include "model/o_basegroup.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_multip.h"
#include "model/o_net.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_pinref.h"
#include "model/o_polygo.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_variant.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "settings.h"

#include "board_editing.h"
#include "recording_device.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace BoardEditingTest;

namespace {

// R1 and R2 joined in N1 by a top wire from R1.2 to R2.1; R3 unconnected.
QString ThreeElements()
{
  // P2 has its pads 2 mm to the left and right of its origin. With R1 at 0 and R2 at 10 the wire
  // from x=2 to x=8 therefore runs exactly from pad R1.2 to pad R2.1. R3 is in no signal, which
  // makes it the counterpart for everything that depends on being connected.
  return EditBoard(Element("R1", "P2", 0, 0) + Element("R2", "P2", 10, 0) + Element("R3", "P2", 20, 10),
                   QStringLiteral("<signal name=\"N1\">\n<contactref element=\"R1\" pad=\"2\"/>\n"
                                  "<contactref element=\"R2\" pad=\"1\"/>\n"
                                  "<wire x1=\"2\" y1=\"0\" x2=\"8\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n"
                                  "</signal>\n"));
}

} // namespace

// Whether an element may be deleted on the board alone depends on two things together: a schematic
// that belongs to the board, and a signal that refers to the element. Only when both hold does
// DeleteChild return -1 and show the refusal; with either one lacking it returns 1 and the element
// goes.
TEST(BoardEditing, DeletingElementsFollowsThePartnerSchematic)
{
  // Compared as a whole entry of the list of shown texts, so the line break counts as well.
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
    // Taken before the step, because DeleteChild wants the object and not its name.
    oElement* element = board.Elem(test.element);
    int result = 0;
    board.Step([&] { result = board.Board()->DeleteChild(element); });
    EXPECT_EQ(result, test.result) << test.element << " " << test.withSchematic;
    // Looked up by name again: the board's own answer counts here, not the pointer from before the
    // deletion.
    EXPECT_EQ(board.Elem(test.element) != nullptr, test.result != 1) << test.element;
    EXPECT_EQ(board.answers.Texts().contains(refusal), test.result == -1) << board.answers.Texts().join('|').toStdString();
    if (test.result == 1 && QLatin1String(test.element) == QLatin1String("R1")) {
      // The references to the deleted element go with it; the copper stays.
      EXPECT_EQ(ContactNames(board.Sig("N1")), QStringList{QStringLiteral("R2.1")});
      EXPECT_EQ(CountChildren(board.Sig("N1"), "Wire"), 1);
    } else {
      // Reached both when R1 was refused and when R3 went. R3 has no reference in N1, so N1 keeps
      // its two in either case.
      EXPECT_EQ(ContactNames(board.Sig("N1")).size(), 2);
    }
  }
}

// A group holding one connected and one unconnected element is deleted on a board with a
// schematic. The user is asked before anything changes: Cancel gives -2 and leaves group and
// members alone, OK gives 1, removes what can be removed and dissolves the group around the member
// that stays.
TEST(BoardEditing, AGroupWithAnUndeletableMemberAsksFirst)
{
  // The casts give both list entries the type int, which is also what Answer takes and what the
  // comparison below uses.
  for (const int answer : {int(mbCancel), int(mbOk)}) {
    // The replacement works on the text of R1 and R3 separately, before the parts are joined. R2
    // is added unchanged and so stays outside the group, although it shares N1 with R1.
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
    // Were a member missing here, the results below could be right for the wrong reason.
    ASSERT_EQ(group->GetMembers().size(), 2);
    // The answer has to be set before the step, since the question comes up while DeleteChild is
    // running.
    board.answers.Answer(answer);
    int result = 0;
    board.Step([&] { result = board.Board()->DeleteChild(group); });
    ASSERT_FALSE(board.answers.Messages().isEmpty());
    // Only the beginning of the first message is compared; the rest of its text is left open.
    EXPECT_TRUE(board.answers.Messages().front().text.startsWith(
        QStringLiteral("This group contains elements or signals that cannot be deleted,as the operation")));
    EXPECT_TRUE(board.Elem("R1")) << "the connected element stays either way";
    // The return value -2 for a cancelled question differs from the -1 of a refused element, so a
    // caller can tell the two apart.
    if (answer == mbCancel) {
      EXPECT_EQ(result, -2);
      EXPECT_TRUE(board.Elem("R3"));
      EXPECT_TRUE(board.Board()->FindGroup(QStringLiteral("G")));
      // The pointer from before the step is used only in this branch, where the group is still on
      // the board.
      EXPECT_EQ(group->GetMembers().size(), 2);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_FALSE(board.Elem("R3")) << "the deletable member goes with the group";
      EXPECT_FALSE(board.Board()->FindGroup(QStringLiteral("G")));
      EXPECT_EQ(ContactNames(board.Sig("N1")).size(), 2);
    }
  }
}

// FindObjectsByPattern builds a text from the matches: a single match of a kind gives its own info
// text, several elements give a count with their names. The pattern is put in front once there is
// more than one match in all, and no match gives an empty text.
TEST(BoardEditing, ShowSummarisesSignalsElementsAndGroups)
{
  tEditBoard board(ThreeElements());
  ASSERT_TRUE(board.Board());
  // The container is optional: the calls further down pass null and still get their text.
  oContainer hits;
  const QString text = board.Board()->FindObjectsByPattern(QStringLiteral("*"), &hits);
  // The star matches the one signal and the three elements. The signal's part is taken from
  // GetInfoText, so this test fixes how the parts are put together and not how a signal describes
  // itself.
  EXPECT_EQ(text, QStringLiteral("*: ") + board.Sig("N1")->GetInfoText() +
                      QStringLiteral(" / Elements: 3 (R1, R2, R3)"));
  // The question mark stands for one character, so r? matches R1, R2 and R3 but not N1. With no
  // signal among the matches the separator is missing too.
  EXPECT_EQ(board.Board()->FindObjectsByPattern(QStringLiteral("r?"), nullptr),
            QStringLiteral("r?: Elements: 3 (R1, R2, R3)"))
      << "matched without regard to case";
  EXPECT_EQ(board.Board()->FindObjectsByPattern(QStringLiteral("R2"), nullptr), board.Elem("R2")->GetInfoText())
      << "one match gives its own text without the pattern";
  EXPECT_EQ(board.Board()->FindObjectsByPattern(QStringLiteral("X*"), nullptr), QString());
}

// The list of names is cut after five, while the count still gives all seven. C6 and C7 are
// covered by the dots.
TEST(BoardEditing, SevenMatchesListFiveNames)
{
  QString elements;
  // C7 comes first in the file yet is not among the five names shown, which proves that the names
  // are sorted before the list is cut. The common position of the elements plays no part in the
  // search.
  for (const char* name : {"C7", "C1", "C2", "C3", "C4", "C5", "C6"})
    elements += Element(name, "P2", 0, 0);
  tEditBoard board(EditBoard(elements, QString()));
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  EXPECT_EQ(board.Board()->FindObjectsByPattern(QStringLiteral("C*"), nullptr),
            QStringLiteral("C*: Elements: 7 (C1, C2, C3, C4, C5, ...)"));
}

// FindObjectByName accepts the name of an element or group, or an element and an attribute joined
// by a greater-than sign. It returns the object with an empty message, or null with a message that
// says why.
TEST(BoardEditing, FindingObjectsByName)
{
  // Written out by hand because the element needs attributes inside it. The two differ in their
  // display setting, so one can be found and the other is reported as not visible.
  const QString element = QStringLiteral(
      "<element name=\"R1\" library=\"lib\" package=\"P2\" value=\"\" x=\"0\" y=\"0\">\n"
      "<attribute name=\"SHOWN\" value=\"a\" x=\"0\" y=\"0\" size=\"1.778\" layer=\"27\"/>\n"
      "<attribute name=\"HIDDEN\" value=\"b\" x=\"0\" y=\"0\" size=\"1.778\" layer=\"27\" display=\"off\"/>\n"
      "</element>\n");
  tEditBoard board(EditBoard(element, QString(), QString(),
                             QStringLiteral("<board_group name=\"SEL\" selectable=\"yes\"/>\n<board_group name=\"HID\" selectable=\"no\"/>\n")));
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  // The odd spellings have fixed answers. A name ending in the separator asks for an attribute
  // with an empty name, while one starting with it is taken whole as the name of an element, as
  // the message for >R1 shows. An unknown name is reported as an unknown element, even though
  // groups are searched as well.
  struct tCase {
    const char* name;
    const char* found;  // type name of the answer, or null
    const char* message;
  } const cases[] = {
      {"R1", "Element", ""},
      {"SEL", "BoardGroup", ""},
      {"HID", nullptr, "Non-selectable group: HID"},
      {"R1>FOO", nullptr, "Element 'R1' has no attribute or accessible placeholder 'FOO'"},
      {"R1>SHOWN", "Attribute", ""},
      {"R1>HIDDEN", nullptr, "Attribute 'HIDDEN' of element 'R1' is not visible"},
      {"R1>", nullptr, "Element 'R1' has no attribute or accessible placeholder ''"},
      {">R1", nullptr, "Unknown element: >R1"},
      {"X", nullptr, "Unknown element: X"},
  };
  for (const tCase& test : cases) {
    // Created anew for each case, so a message left by the previous name can't be mistaken for
    // this one's.
    QString message;
    const oAny* found = board.Board()->FindObjectByName(QString::fromLatin1(test.name), message);
    // A null result is turned into an empty string on both sides, so one comparison covers found
    // and not found.
    EXPECT_EQ(found ? found->GetTypeName() : QString(), test.found ? QString::fromLatin1(test.found) : QString())
        << test.name;
    EXPECT_EQ(message, QString::fromLatin1(test.message)) << test.name;
  }
}

// A signal made by MoveToSignal takes the net class of the signal the object came from. Class 2 is
// set first, since a signal left at its default could not show where the class came from.
TEST(BoardEditing, MoveToSignalMakesTheSignalWithTheOldClass)
{
  tEditBoard board(ThreeElements());
  ASSERT_TRUE(board.Board());
  board.Step([&] { board.Sig("N1")->ChangeNetClass(2); });
  oAny* wire = nullptr;
  // The iterator wants a list that isn't const, hence the cast; the loop itself changes nothing.
  // N1 has a single wire, so it does not matter that the last one found is kept.
  for (cObjectListIterator it(const_cast<cObjectList&>(board.Sig("N1")->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (child->ToWire())
      wire = child;
  ASSERT_TRUE(wire);
  board.Step([&] { board.Board()->MoveToSignal(wire, QStringLiteral("NEW")); });
  ASSERT_TRUE(board.Sig("NEW"));
  EXPECT_EQ(board.Sig("NEW")->netClass, 2);
  // The same object now hangs under the new signal: the wire is moved and not replaced by a copy.
  EXPECT_EQ(wire->Parent(), board.Sig("NEW"));
  EXPECT_EQ(CountChildren(board.Sig("N1"), "Wire"), 0);
}

// ---- Moving pads between signals ----

namespace {

// R1 (pads at -2 and 2) and R2 (8 and 12); signal A holds R1.1, R1.2 and R2.1: a stub
// on R1.1 and a chain R1.2 - via - R2.1 through the bottom layer.
QString ChainBoard()
{
  // Signal A has four wires and one via: the stub at x=-2 and the chain 2 - 4 on top, via at 4,
  // then 4 - 6 - 8 on layer 16. In signal C two wires start at S.1 (30, 0), one on layer 1 and one
  // on layer 16, and S.1 is an SMD on layer 16. No copper of C reaches R2.2 at x=12.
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

// MovePadsToSignal has to decide for each piece of copper whether it follows the pads, stays or is
// deleted. Copper reaching only moving pads goes along, copper reaching only staying pads remains,
// and a connection between a moving and a staying pad is broken.
TEST(BoardEditing, MovingPadsTakesTheCopperThatServesOnlyThem)
{
  // Traced with signal A, four wires and one via: moving R1.2 and R2.1 takes the chain's three
  // wires and its via and leaves the stub. Moving R2.1 alone would join A and B through the chain,
  // so one wire is removed, three stay with the via, and B starts without copper. Without a target
  // the chain is deleted and only the stub is left.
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
    // A multi hash, because one element can contribute several pads under the same key.
    QMultiHash<oElement*, QString> contacts;
    for (const auto& [element, pad] : test.pads)
      contacts.insert(board.Elem(element), QString::fromLatin1(pad));
    bool moved = false;
    // The last argument is the class for a target that has yet to be made. A null string as target
    // means that the pads are only disconnected.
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
    // With no target in the case there must be no new signal either, which the comparison below
    // covers by comparing the two null states.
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
    // A started with three references and C with two. One undo is enough because the pads, the
    // copper and the new signal were all changed within one step.
    EXPECT_EQ(ContactNames(board.Sig(test.source)).size(), test.source == QLatin1String("A") ? 3 : 2) << test.name;
  }
}

// When no reference stays behind, nothing holds copper back either: all four wires, stub included,
// go to B and the empty A is removed from the board.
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
  // A result of false does not mean that the board is unchanged. The source NONE doesn't exist and
  // nothing is moved, but signal E is there afterwards.
  EXPECT_FALSE(board.Board()->MovePadsToSignal(contacts, QStringLiteral("NONE"), QStringLiteral("E"), 0))
      << "an unknown source";
  EXPECT_TRUE(board.Sig("E")) << "the target is made first";
}

// The same two pads as in the chain case above, but with PartDeletionInProgress set. Now only the
// references change signal; all four wires and the via stay in A, although three of the wires and
// the via would otherwise have gone along.
TEST(BoardEditing, WhileASchematicPartIsDeletedOnlyThePadsMove)
{
  tEditBoard board(ChainBoard());
  ASSERT_TRUE(board.Board());
  QMultiHash<oElement*, QString> contacts;
  contacts.insert(board.Elem("R1"), QStringLiteral("2"));
  contacts.insert(board.Elem("R2"), QStringLiteral("1"));
  // The flag lives outside the board, so it must be set back right after the step. Left on, it
  // would change what later tests in the same process see.
  PartDeletionInProgress = true;
  board.Step([&] { board.Board()->MovePadsToSignal(contacts, QStringLiteral("A"), QStringLiteral("B"), 0); });
  PartDeletionInProgress = false;
  EXPECT_EQ(ContactNames(board.Sig("B")), (QStringList{QStringLiteral("R1.2"), QStringLiteral("R2.1")}));
  EXPECT_EQ(CountChildren(board.Sig("A"), "Wire"), 4) << "the copper stays where it was";
  EXPECT_EQ(CountChildren(board.Sig("A"), "Via"), 1);
  EXPECT_EQ(CountChildren(board.Sig("B"), "Wire"), 0);
}

// After a swap each contact is listed in the other's signal, and the copper that ended on a
// contact's old place is drawn to the place of the one that took over its signal.
TEST(BoardEditing, SwappingContactsExchangesTheirSignalsAndCopper)
{
  tEditBoard board(ChainBoard());
  ASSERT_TRUE(board.Board());
  // R2.1 (in A, with a bottom wire ending on it) and R2.2 (in C).
  board.Step([&] {
    // Both contacts belong to R2, which is allowed: the element is passed with each contact, and
    // the two may be the same.
    board.Board()->SwapContacts(board.Elem("R2"), board.Contact("R2", "1"), board.Elem("R2"), board.Contact("R2", "2"));
  });
  EXPECT_TRUE(ContactNames(board.Sig("A")).contains(QStringLiteral("R2.2")));
  EXPECT_TRUE(ContactNames(board.Sig("C")).contains(QStringLiteral("R2.1")));
  // The last bottom wire of A ran from (6, 0) to (8, 0), where R2.1 lies. R2.2 is now the one in
  // A, so the wire's second end has to be at (12, 0).
  bool followed = false;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.Sig("A")->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (const oWire* wire = child->ToWire())
      followed = followed || wire->OtherEnd() == tPoint(12 * kMm, 0);
  EXPECT_TRUE(followed) << "the wire end moved from pad 1 to pad 2";
}

// RemoveAirwires takes a mask of flags: a mask other than zero limits it to signals that carry the
// flag, zero covers all signals. It returns whether it removed something.
TEST(BoardEditing, RemovingAirwiresFollowsTheMaskAndNetClassesAreLookedUp)
{
  // Wires on layer 19 are the airwires. A has two references besides its airwire, B has nothing
  // else, and this difference decides which of them survives being cleared.
  tEditBoard board(EditBoard(
      Element("R1", "P2", 0, 0) + Element("R2", "P2", 10, 0),
      QStringLiteral("<signal name=\"A\">\n<contactref element=\"R1\" pad=\"2\"/>\n<contactref element=\"R2\" pad=\"1\"/>\n"
                     "<wire x1=\"2\" y1=\"0\" x2=\"8\" y2=\"0\" width=\"0\" layer=\"19\"/>\n</signal>\n"
                     "<signal name=\"B\">\n<wire x1=\"0\" y1=\"5\" x2=\"8\" y2=\"5\" width=\"0\" layer=\"19\"/>\n"
                     "</signal>\n")));
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  // Neither signal names a class, so both have class 0 and class 3 has no user.
  EXPECT_TRUE(board.Board()->IsNetClassUsed(0));
  EXPECT_FALSE(board.Board()->IsNetClassUsed(3));
  // Only A is marked, so the first call must leave B alone.
  board.Sig("A")->SetFlags(0x4);
  bool removed = false;
  board.Step([&] { removed = board.Board()->RemoveAirwires(0x4); });
  EXPECT_TRUE(removed);
  EXPECT_EQ(CountChildren(board.Sig("A"), "Wire"), 0) << "the marked signal";
  EXPECT_EQ(ContactNames(board.Sig("A")).size(), 2);
  EXPECT_EQ(CountChildren(board.Sig("B"), "Wire"), 1) << "the other keeps its airwire";
  // With mask 0 the airwire of B goes too, and B with it because nothing is left inside. A stays
  // on the board without wires, held by its two references.
  board.Step([&] { removed = board.Board()->RemoveAirwires(0); });
  EXPECT_TRUE(removed);
  EXPECT_FALSE(board.Sig("B")) << "a signal left empty goes";
  // No airwire is left by now, so the same call has to report false.
  board.Step([&] { removed = board.Board()->RemoveAirwires(0); });
  EXPECT_FALSE(removed);
}

// ---- Pads of schematic nets ----

namespace {

// The design fixture's board (R1 and Q1 with N$1 joining R1.2 and Q1.2 by one wire)
// and its schematic, changed so that N$1 has class 3 and a segment for each of its two
// pins, and GND also lists Q1's pin C (pad 3, in no signal of the board).
struct tDesignPair {
  // Members are constructed in the order written here, so this one is in place before the
  // constructor's body loads the two files.
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> board;
  std::unique_ptr<oDrawing> schematic;
  // Declared after the drawings and therefore destroyed before them: the window refers to the
  // board's drawing through a plain pointer and must not outlive it.
  cDrawWindow window;

  tDesignPair()
  {
    const QString dir = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/");
    QString sch = QString::fromUtf8(ReadFileBytes(dir + QStringLiteral("design.sch")));
    // The inserted text ends the segment after R1's pin and opens another, so whatever followed
    // that pin in the file, with Q1's pin among it, becomes the second segment. The replacement
    // looks for this exact text and does nothing if the fixture is worded differently; the first
    // BoardAnnotation test would then fail.
    sch.replace(QLatin1String("<net name=\"N$1\" class=\"0\">\n<segment>\n<pinref part=\"R1\" gate=\"G$1\" pin=\"2\"/>\n"),
                QLatin1String("<net name=\"N$1\" class=\"3\">\n<segment>\n<pinref part=\"R1\" gate=\"G$1\" pin=\"2\"/>\n"
                              "<wire x1=\"17.78\" y1=\"20\" x2=\"17.78\" y2=\"25\" width=\"0.1524\" layer=\"91\"/>\n"
                              "</segment>\n<segment>\n"));
    // Q1's pin C is listed right behind R2's pin 1 and so joins the same segment of GND.
    sch.replace(QLatin1String("<pinref part=\"R2\" gate=\"G$1\" pin=\"1\"/>\n"),
                QLatin1String("<pinref part=\"R2\" gate=\"G$1\" pin=\"1\"/>\n<pinref part=\"Q1\" gate=\"G$1\" pin=\"C\"/>\n"));
    // Both loads write to the same report, which the tests print when one of the drawings is
    // missing.
    board.reset(LoadDrawingFromXml(QStringLiteral("design.brd"),
                                   QString::fromUtf8(ReadFileBytes(dir + QStringLiteral("design.brd"))), &report));
    schematic.reset(LoadDrawingFromXml(QStringLiteral("design.sch"), sch, &report));
    if (board)
      window.SetDrawing(board.get());
  }

  // Null if the board was not loaded. Sig and Net don't check for this, so a test has to assert
  // that both drawings exist before it uses them.
  oBoard* Board() { return board ? board->GetBoard() : nullptr; }
  oSignal* Sig(const char* name) { return Board()->FindSignal(QString::fromLatin1(name)); }
  oNet* Net(const char* name) { return schematic->GetSchematic()->FindNet(QString::fromLatin1(name)); }
  // The segments come in the order of the net's children: for N$1 index 0 is the one with R1's pin
  // 2 and index 1 the one with Q1's pin B.
  std::vector<oSegment*> Segments(const char* net)
  {
    std::vector<oSegment*> segments;
    for (cObjectListIterator it(const_cast<cObjectList&>(Net(net)->GetChildren())); oAny* child = it.Current(); it.Next())
      if (oSegment* segment = child->ToSegment())
        segments.push_back(segment);
    return segments;
  }
  // The pin reference of the part's pin in the net.
  oPinRef* PinRef(const char* net, const char* part, const char* pin)
  {
    // The first reference for which both the part and the pin match is returned; null means that
    // the net has none.
    for (oSegment* segment : Segments(net))
      for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current();
           it.Next())
        if (oPinRef* reference = child->ToPinRef())
          if (reference->GetInstance()->GetPart()->GetName() == QLatin1String(part) &&
              reference->GetPin()->GetName() == QLatin1String(pin))
            return reference;
    return nullptr;
  }
  // Opens an undo step and closes it again around the change, so that a single Undo takes back all
  // of it.
  void Step(const std::function<void()>& change)
  {
    board->BeginUndoStep(QStringLiteral("step"));
    change();
    board->EndUndoStep();
  }
};

} // namespace

// Checks what the text replacements in tDesignPair were meant to produce. If the fixture files
// change so that a replacement no longer finds its text, this test fails first and explains the
// failures of those that follow.
TEST(BoardAnnotation, TheFixtureHoldsTwoSegmentsAndAConnectedWire)
{
  tDesignPair pair;
  ASSERT_TRUE(pair.Board() && pair.schematic) << pair.report.toStdString();
  ASSERT_EQ(pair.Segments("N$1").size(), 2u);
  EXPECT_EQ(pair.Net("N$1")->GetNetClass(), 3);
  ASSERT_TRUE(pair.PinRef("GND", "Q1", "C"));
  // Q1's pin B is connected to pad 2 and so shows up on the board as Q1.2.
  EXPECT_EQ(ContactNames(pair.Sig("N$1")), (QStringList{QStringLiteral("R1.2"), QStringLiteral("Q1.2")}));
  EXPECT_EQ(CountChildren(pair.Sig("N$1"), "Wire"), 1);
}

// The pads are given by the schematic here: MoveNetPadsToSignal takes those of a whole net,
// MoveNamedPadsToSignal those of one segment. N$1 has one wire between its two pads, so it goes
// along only if both move; with one pad staying it is cut and neither signal gets it.
TEST(BoardAnnotation, PadsOfANetOrOfOneSegmentMoveToTheTarget)
{
  // The class shows where a new signal gets it from. NEW has class 3, which the fixture gave to
  // the net in the schematic, while GND exists already and keeps its own class 1.
  struct tCase {
    const char* name;
    int segment;  // -1: the whole net
    const char* target;
    QStringList sourceContacts;  // empty: the source is gone
    int sourceWires;
    QStringList targetContacts;
    int targetWires;
    int targetClass;
  } const cases[] = {
      {"the whole net takes its wire along and empties the source", -1, "NEW", {}, 0,
       {QStringLiteral("R1.2"), QStringLiteral("Q1.2")}, 1, 3},
      {"the second segment's pad goes alone and the wire between is cut", 1, "NEW", {QStringLiteral("R1.2")}, 0,
       {QStringLiteral("Q1.2")}, 0, 3},
      {"into a signal the board has", 0, "GND", {QStringLiteral("Q1.2")}, 0,
       {QStringLiteral("R1.1"), QStringLiteral("Q1.1"), QStringLiteral("R1.2")}, 3, 1},
  };
  for (const tCase& test : cases) {
    tDesignPair pair;
    ASSERT_TRUE(pair.Board() && pair.schematic) << pair.report.toStdString();
    bool moved = false;
    pair.Step([&] {
      // The index of a segment is converted only in the branch where it isn't negative.
      moved = test.segment < 0 ? pair.Board()->MoveNetPadsToSignal(pair.Net("N$1"), QString::fromLatin1(test.target))
                               : pair.Board()->MoveNamedPadsToSignal(pair.Segments("N$1")[size_t(test.segment)],
                                                                     QString::fromLatin1(test.target));
    });
    EXPECT_TRUE(moved) << test.name;
    // Null in the first case, where the source is emptied. ContactNames and CountChildren are
    // called with it all the same and must then give an empty list and 0.
    const oSignal* source = pair.Sig("N$1");
    EXPECT_EQ(source != nullptr, !test.sourceContacts.isEmpty()) << test.name;
    EXPECT_EQ(ContactNames(source), test.sourceContacts) << test.name;
    EXPECT_EQ(CountChildren(source, "Wire"), test.sourceWires) << test.name;
    const oSignal* target = pair.Sig(test.target);
    // Stops the test here, because the target's class is read directly below.
    ASSERT_TRUE(target) << test.name;
    EXPECT_EQ(ContactNames(target), test.targetContacts) << test.name;
    EXPECT_EQ(CountChildren(target, "Wire"), test.targetWires) << test.name;
    EXPECT_EQ(target->netClass, test.targetClass) << test.name;
    // The undo log is reached through the window that shows the board. After one undo the contacts
    // are back in their old order and the wire is there again.
    pair.window.GetUndoHandler().Undo(false);
    EXPECT_EQ(ContactNames(pair.Sig("N$1")), (QStringList{QStringLiteral("R1.2"), QStringLiteral("Q1.2")}))
        << "undone: " << test.name;
    EXPECT_EQ(CountChildren(pair.Sig("N$1"), "Wire"), 1) << test.name;
  }
  tDesignPair pair;
  ASSERT_TRUE(pair.Board());
  // Without a net or segment both calls return false and make no signal X. This is unlike
  // MovePadsToSignal with an unknown source, which leaves the new target behind.
  EXPECT_FALSE(pair.Board()->MoveNetPadsToSignal(nullptr, QStringLiteral("X")));
  EXPECT_FALSE(pair.Board()->MoveNamedPadsToSignal(nullptr, QStringLiteral("X")));
  EXPECT_FALSE(pair.Sig("X"));
}

// ConnectPinRef finds the pad that belongs to the pin and puts it into the named signal. The pad
// is taken out of its former signal, the signal is made if the board has none of that name, and
// nothing happens if the pad is there already or the element doesn't exist.
TEST(BoardAnnotation, APinReferencesPadsJoinTheNamedSignal)
{
  // When another element is named, only the pad is taken from the pin. Pin 2 of R1 leads to pad 2,
  // so with Q1 given it is Q1.2 that joins SDA while R1.2 stays in N$1. The contacts of N$1 are
  // compared in every case, also when the pin belongs to GND.
  struct tCase {
    const char* name;
    const char* net;
    const char* part;
    const char* pin;
    const char* element;  // null: the part's own
    const char* signal;
    QStringList signalContacts;
    QStringList n1Contacts;
  } const cases[] = {
      {"a pad in no signal gets a reference", "GND", "Q1", "C", nullptr, "GND",
       {QStringLiteral("R1.1"), QStringLiteral("Q1.1"), QStringLiteral("Q1.3")},
       {QStringLiteral("R1.2"), QStringLiteral("Q1.2")}},
      {"a pad leaves its signal without the copper it shares", "N$1", "R1", "2", nullptr, "GND",
       {QStringLiteral("R1.1"), QStringLiteral("Q1.1"), QStringLiteral("R1.2")}, {QStringLiteral("Q1.2")}},
      {"a new signal is made", "N$1", "Q1", "B", nullptr, "SDA", {QStringLiteral("Q1.2")}, {QStringLiteral("R1.2")}},
      {"the element given in place of the part's", "N$1", "R1", "2", "Q1", "SDA", {QStringLiteral("Q1.2")},
       {QStringLiteral("R1.2")}},
      {"already there: nothing moves", "N$1", "R1", "2", nullptr, "N$1",
       {QStringLiteral("R1.2"), QStringLiteral("Q1.2")}, {QStringLiteral("R1.2"), QStringLiteral("Q1.2")}},
      {"an element the board lacks: nothing", "N$1", "R1", "2", "R9", "SDA", {}, {QStringLiteral("R1.2"),
                                                                                QStringLiteral("Q1.2")}},
  };
  for (const tCase& test : cases) {
    tDesignPair pair;
    ASSERT_TRUE(pair.Board() && pair.schematic) << pair.report.toStdString();
    // The reference comes from the schematic and the call goes to the board; names alone connect
    // the two drawings.
    const oPinRef* pinRef = pair.PinRef(test.net, test.part, test.pin);
    ASSERT_TRUE(pinRef) << test.name;
    pair.Step([&] {
      pair.Board()->ConnectPinRef(pinRef, QString::fromLatin1(test.signal),
                                  test.element ? QString::fromLatin1(test.element) : QString());
    });
    EXPECT_EQ(ContactNames(pair.Sig(test.signal)), test.signalContacts) << test.name;
    EXPECT_EQ(ContactNames(pair.Sig("N$1")), test.n1Contacts) << test.name;
    // The second condition is needed for the element R9, which the board lacks: SDA is not made
    // then. Where it is made it has class 0 and not the class 3 of the net N$1, which sets this
    // apart from moving the pads of a net.
    if (QLatin1String(test.signal) == QLatin1String("SDA") && pair.Sig("SDA")) {
      EXPECT_EQ(pair.Sig("SDA")->netClass, 0) << "the class of new signals: " << test.name;
    }
  }
}

// ---- Marks, libraries, signals of moved objects, splitting ----

TEST(BoardEditing, ClearMarksReachesLibrariesAndVariantDefinitions)
{
  // A board with one object of each sort the marks are checked on: an element, a wire in a signal,
  // and the library with its package. The variant definition is added by hand below.
  tEditBoard board(EditBoard(Element("R1", "P2", 0, 0), QStringLiteral("<signal name=\"N1\">\n"
                                                                       "<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"0\" "
                                                                       "width=\"0.2\" layer=\"1\"/>\n</signal>\n")));
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  auto* definition = new oVariantDef();
  definition->SetName(QStringLiteral("V"));
  board.Board()->Add(definition);
  oAny* library = board.Board()->GetLibraries().First();
  oAny* package = library->ToLibrary()->FindPackage(QStringLiteral("P2"));
  oAny* wire = board.Sig("N1")->GetChildren().First();
  oElement* element = board.Elem("R1");
  // The casts bring all five entries to the type oAny*, without which the list in the loop would
  // have no common type.
  for (oAny* object : {library, package, static_cast<oAny*>(definition), wire, static_cast<oAny*>(element)})
    object->SetFlags(0x10000 | 0x0C0F | 0xF0);
  board.Board()->ClearMarks();
  // Library, package and variant definition lose 0x0C0F and keep 0xF0; the wire and the element
  // lose 0xF0 and keep 0x0C0F. Clearing the same bits everywhere would fail in one half of the
  // table.
  struct tCase {
    const char* name;
    const oAny* object;
    uint32_t left;
  } const cases[] = {
      {"library", library, 0x10000 | 0xF0},
      {"package", package, 0x10000 | 0xF0},
      {"variant definition", definition, 0x10000 | 0xF0},
      {"wire", wire, 0x10000 | 0x0C0F},
      {"element", element, 0x10000 | 0x0C0F},
  };
  // The mask limits the comparison to the bits set above, so other flags an object may have don't
  // disturb it.
  for (const tCase& test : cases)
    EXPECT_EQ(test.object->GetFlags() & (0x10000 | 0x0C0F | 0xF0), test.left) << test.name;
}

// RenameLibraryAside frees a library's name by giving it the next counter after an at sign. The
// library is found by name without regard to case, together with its URN, and the others keep both
// their names and their order.
TEST(BoardEditing, RenamingALibraryAsideRaisesItsCounter)
{
  // Each library holds one package, so that none is empty.
  QString libraries = QStringLiteral("<libraries>\n");
  // The names lib@1 and cloud@1 are taken from the start. This lets the cases tell apart a counter
  // that looks for a free name from one that is raised just once.
  for (const char* head : {"name=\"lib\"", "name=\"lib@1\"", "name=\"cloud\" urn=\"urn:x:lib:1\"", "name=\"cloud@1\""})
    libraries += QStringLiteral("<library %1>\n<packages>\n<package name=\"P\">\n"
                                "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\"/>\n</package>\n</packages>\n"
                                "</library>\n")
                     .arg(QLatin1String(head));
  libraries += QStringLiteral("</libraries>\n");
  // Renaming lib skips the taken lib@1 and arrives at lib@2; renaming lib@1 also gives lib@2 and
  // not a second counter behind the first. The library with a URN becomes cloud@1 although another
  // one has that name already: such a library is raised once, without a search for a free name.
  struct tCase {
    const char* name;
    cLibraryRef reference;
    bool result;
    QStringList names;
  } const cases[] = {
      {"raised past a taken name", cLibraryRef(QStringLiteral("LIB"), QString()), true,
       {QStringLiteral("lib@2"), QStringLiteral("lib@1"), QStringLiteral("cloud"), QStringLiteral("cloud@1")}},
      {"an existing counter is raised", cLibraryRef(QStringLiteral("lib@1"), QString()), true,
       {QStringLiteral("lib"), QStringLiteral("lib@2"), QStringLiteral("cloud"), QStringLiteral("cloud@1")}},
      {"with a URN once", cLibraryRef(QStringLiteral("cloud"), QStringLiteral("urn:x:lib:1")), true,
       {QStringLiteral("lib"), QStringLiteral("lib@1"), QStringLiteral("cloud@1"), QStringLiteral("cloud@1")}},
      {"no such library", cLibraryRef(QStringLiteral("other"), QString()), false,
       {QStringLiteral("lib"), QStringLiteral("lib@1"), QStringLiteral("cloud"), QStringLiteral("cloud@1")}},
  };
  for (const tCase& test : cases) {
    tEditBoard board(EditBoard(QString(), QString(), QString(), QString(), libraries));
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    // Reads the board's list anew on each call, so the same function serves after the renaming and
    // after the undo.
    const auto names = [&board] {
      QStringList list;
      for (cObjectListIterator it(const_cast<cObjectList&>(board.Board()->GetLibraries())); oAny* entry = it.Current();
           it.Next())
        list << entry->GetName();
      return list;
    };
    // Starts as the opposite of what is expected, so the check fails if the step never runs the
    // call.
    bool result = !test.result;
    board.Step([&] { result = board.Board()->RenameLibraryAside(test.reference); });
    EXPECT_EQ(result, test.result) << test.name;
    EXPECT_EQ(names(), test.names) << test.name;
    if (test.result) {
      board.Log().Undo(false);
      // The last case changes nothing, so its expected names are the ones the board was loaded
      // with.
      EXPECT_EQ(names(), cases[3].names) << "undone: " << test.name;
    }
  }
}

// A wire lying directly on the board has no former signal that could pass on a class. The new
// signal then takes the class from the drawing's settings.
TEST(BoardEditing, MoveToSignalGivesAnObjectOutsideSignalsTheClassOfNewSignals)
{
  tEditBoard board(EditBoard(QString(), QString(),
                             QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"5\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n")));
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  // Must be set before the move, which reads it when it makes the signal. A value other than 0
  // tells it apart from a class nobody set.
  board.Drawing().GetSettings().netClass = 4;
  oAny* wire = board.Board()->GetChildren().First();
  ASSERT_TRUE(wire && wire->ToWire());
  board.Step([&] { board.Board()->MoveToSignal(wire, QStringLiteral("NEW")); });
  ASSERT_TRUE(board.Sig("NEW"));
  EXPECT_EQ(board.Sig("NEW")->netClass, 4);
  EXPECT_EQ(wire->Parent(), board.Sig("NEW"));
}

namespace {

// The contours of a fill that are not holes.
int FilledPieces(const cContour* fill)
{
  int pieces = 0;
  // The chain ends at null or at a terminator, whichever comes first, so a polygon without a fill
  // counts as 0 pieces.
  for (const cContour* contour = fill; contour && !contour->IsTerminator(); contour = contour->Next())
    if (contour->GetFlags() != 0)
      ++pieces;
  return pieces;
}

} // namespace

// Moving a polygon into another signal changes which copper it has to keep away from, so a fill
// made for the old signal would be wrong in the new one. A polygon that was poured is therefore
// poured again, and one that was not stays as it is.
TEST(BoardEditing, APouredPolygonIsPouredAgainInItsNewSignal)
{
  const QString polygon = QStringLiteral("<polygon width=\"0.2\" layer=\"1\" orphans=\"yes\">\n<vertex x=\"0\" y=\"0\"/>\n"
                                         "<vertex x=\"20\" y=\"0\"/>\n<vertex x=\"20\" y=\"20\"/>\n"
                                         "<vertex x=\"0\" y=\"20\"/>\n</polygon>\n");
  for (const bool poured : {true, false}) {
    // B's wire crosses the polygon: poured into A it keeps away from it, in B it does not.
    tEditBoard board(EditBoard(
        QString(),
        QStringLiteral("<signal name=\"A\">\n") + polygon +
            QStringLiteral("</signal>\n<signal name=\"B\">\n<wire x1=\"10\" y1=\"-5\" x2=\"10\" y2=\"25\" "
                           "width=\"1\" layer=\"1\"/>\n</signal>\n")));
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    oPolygon* shape = nullptr;
    for (cObjectListIterator it(const_cast<cObjectList&>(board.Sig("A")->GetChildren())); oAny* c = it.Current(); it.Next())
      if (c->ToPolygon())
        shape = c->ToPolygon();
    ASSERT_TRUE(shape);
    if (poured) {
      // Poured while still in A, where the wire of B is foreign copper. The wire is 1 mm wide and
      // runs at x=10 from y=-5 to y=25, right through the square from 0 to 20, so it leaves one
      // piece on either side.
      ASSERT_TRUE(shape->Recalculate());
    }
    // Counted before the move, because the fill is made anew there.
    const int piecesBefore = FilledPieces(shape->GetCalculatedData());
    board.Step([&] { board.Board()->MoveToSignal(shape, QStringLiteral("B")); });
    EXPECT_EQ(shape->Parent(), board.Sig("B"));
    EXPECT_FALSE(board.Sig("A")) << "the emptied signal goes";
    // Tells the two rounds apart: the move neither drops an existing fill nor makes one that
    // wasn't there.
    EXPECT_EQ(shape->IsCalculated(), poured);
    if (poured) {
      EXPECT_EQ(piecesBefore, 2) << "split by B's wire";
      EXPECT_EQ(FilledPieces(shape->GetCalculatedData()), 1) << "B's own wire no longer cuts it";
    }
  }
}

// SplitSignalAfterDeletion looks at how many unconnected pieces a signal has after something was
// deleted from it. One piece stays, two are divided between the old signal and a new one of the
// same class, and three or more references without a connection are refused with a message. A
// signal with just one reference left is removed.
TEST(BoardEditing, ADeletionFollowUpSplitsTwoPiecesAndRefusesThree)
{
  // The references have no copper between them, so each counts as a piece of its own. In the last
  // case an airwire from (-2, 0) to (8, 0) joins R1.1 and R2.1, which is enough to make one piece
  // of them.
  struct tCase {
    const char* name;
    QString body;
    bool result;
    int signalCount;
    const char* message;
  } const cases[] = {
      {"one reference left: the signal goes",
       QStringLiteral("<contactref element=\"R1\" pad=\"1\"/>\n"), true, 0, nullptr},
      {"two pieces: the second gets a signal of the old class",
       QStringLiteral("<contactref element=\"R1\" pad=\"1\"/>\n<contactref element=\"R2\" pad=\"1\"/>\n"),
       true, 2, nullptr},
      {"three pieces are refused",
       QStringLiteral("<contactref element=\"R1\" pad=\"1\"/>\n<contactref element=\"R2\" pad=\"1\"/>\n"
                      "<contactref element=\"R3\" pad=\"1\"/>\n"),
       false, 1, "Use ratsnest before deleting airwires!"},
      {"one piece stays whole",
       QStringLiteral("<contactref element=\"R1\" pad=\"1\"/>\n<contactref element=\"R2\" pad=\"1\"/>\n"
                      "<wire x1=\"-2\" y1=\"0\" x2=\"8\" y2=\"0\" width=\"0\" layer=\"19\"/>\n"),
       true, 1, nullptr},
  };
  for (const tCase& test : cases) {
    tEditBoard board(EditBoard(Element("R1", "P2", 0, 0) + Element("R2", "P2", 10, 0) + Element("R3", "P2", 20, 0),
                               QStringLiteral("<signal name=\"S\" class=\"2\">\n") + test.body +
                                   QStringLiteral("</signal>\n")));
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    // Starts as the wrong answer, so that a call which never ran would be noticed.
    bool result = !test.result;
    board.Step([&] { result = board.Board()->SplitSignalAfterDeletion(board.Sig("S")); });
    EXPECT_EQ(result, test.result) << test.name;
    EXPECT_EQ(board.Board()->GetSignals().Count(), test.signalCount) << test.name;
    // Where no message is expected a dash is looked up instead; the list holds whole texts, so it
    // is not found there.
    EXPECT_EQ(board.answers.Texts().contains(QString::fromLatin1(test.message ? test.message : "-")),
              test.message != nullptr)
        << test.name << board.answers.Texts().join('|').toStdString();
    if (test.signalCount == 2) {
      // The new signal comes first and holds one of the two pieces.
      const oSignal* split = board.Board()->GetSignalByIndex(1);
      // The index counts from 1. If the old signal were returned here, the checks below would look
      // at the same signal twice.
      ASSERT_NE(split, board.Sig("S"));
      EXPECT_EQ(split->netClass, 2);
      EXPECT_EQ(ContactNames(split).size(), 1);
      EXPECT_EQ(ContactNames(board.Sig("S")).size(), 1);
      // Which of the two pads goes to the new signal is left open: the names of both are put
      // together and sorted before they are compared.
      QStringList both = ContactNames(split) + ContactNames(board.Sig("S"));
      both.sort();
      EXPECT_EQ(both, (QStringList{QStringLiteral("R1.1"), QStringLiteral("R2.1")}));
    }
  }
}

// SetCurrentVariant accepts the name of a defined variant in any letter case, or an empty name for
// none. Other names give false and leave the setting alone.
TEST(BoardEditing, TheCurrentVariantIsOneTheBoardDefines)
{
  QString text = EditBoard(Element("R1", "P2", 0, 0), QString());
  text.replace(QLatin1String("<variantdefs>\n</variantdefs>\n"),
               QLatin1String("<variantdefs>\n<variantdef name=\"Lite\"/>\n<variantdef name=\"Full\"/>\n</variantdefs>\n"));
  tEditBoard board(text);
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  // Proves that the replacement above found its text. Without the two definitions the cases below
  // would be refused for want of a variant.
  ASSERT_EQ(board.Board()->GetVariantDefs().Count(), 2);
  // A reference and not a copy, so it shows the setting as it is after each step and each undo.
  QString& current = board.Drawing().GetSettings().currentVariant;
  struct tCase {
    const char* name;
    bool result;
    const char* current;
  } const cases[] = {
      {"lite", true, "Lite"},   // the definition's own letter case
      {"nope", false, "Lite"},  // unknown: the current one stays
      {"FULL", true, "Full"},
      {"", true, ""},           // none
  };
  // The cases share one board and build on each other: the unknown name must leave Lite in place,
  // which the case before it has set.
  for (const tCase& test : cases) {
    bool result = !test.result;
    board.Step([&] { result = board.Board()->SetCurrentVariant(QString::fromLatin1(test.name), true); });
    EXPECT_EQ(result, test.result) << test.name;
    EXPECT_EQ(current, QString::fromLatin1(test.current)) << test.name;
  }
  // Undone step by step, the switches come back in reverse.
  board.Log().Undo(false);
  // The last step went from Full to none, so the first undo brings back Full, and the second one
  // Lite.
  EXPECT_EQ(current, QStringLiteral("Full"));
  board.Log().Undo(false);
  EXPECT_EQ(current, QStringLiteral("Lite"));
}

// When an element is deleted, its package is removed from the board's library too, provided that
// no other element uses it. Undo brings both back.
TEST(BoardEditing, ADeletedElementTakesAPackageNothingElseUsesAlong)
{
  tEditBoard board(EditBoard(Element("R1", "P2", 0, 0) + Element("R2", "P2", 10, 0) + Element("S", "S1", 20, 0),
                             QString()));
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  const oLibrary* library = board.Board()->GetLibraries().First()->ToLibrary();
  // Run in this order on one board: after R1 has gone P2 is still needed by R2, and only the
  // deletion of R2 removes it. S1 had a single user and disappears together with S.
  struct tCase {
    const char* element;
    bool p2, s1;  // in the library afterwards
  } const cases[] = {
      {"R1", true, true},   // R2 still uses P2
      {"S", true, false},   // S was S1's only user
      {"R2", false, false},
  };
  for (const tCase& test : cases) {
    board.Step([&] { EXPECT_EQ(board.Board()->DeleteChild(board.Elem(test.element)), 1) << test.element; });
    EXPECT_EQ(library->FindPackage(QStringLiteral("P2")) != nullptr, test.p2) << test.element;
    EXPECT_EQ(library->FindPackage(QStringLiteral("S1")) != nullptr, test.s1) << test.element;
  }
  // One undo for each of the three deletions, each of which was a step of its own.
  for (int undo = 0; undo < 3; ++undo)
    board.Log().Undo(false);
  EXPECT_TRUE(board.Elem("S") && board.Elem("R2"));
  // The library is fetched from the board again here, as the undo steps have changed the board
  // since the pointer above was taken.
  EXPECT_TRUE(board.Board()->GetLibraries().First()->ToLibrary()->FindPackage(QStringLiteral("S1")));
}

TEST(BoardEditing, RemovingAnApprovedErrorTakesTheFirstEqualOne)
{
  // No drawing is needed: the approved errors are a plain list that the board itself keeps.
  oBoard board;
  // The two signatures differ only in their last value, so an equality that ignored it would
  // remove the wrong entry.
  const cErrorSignature a(0x1234, 3, 1), b(0x1234, 3, 16);
  for (const cErrorSignature& error : {a, b, a})
    board.AddApprovedError(error);
  // From a, b, a the first a is taken, which leaves b, a in this order. Removing the last equal
  // one would leave a, b, and removing all of them just b.
  board.RemoveApprovedError(a);
  ASSERT_EQ(board.GetApprovedErrors().size(), 2u);
  EXPECT_TRUE(board.GetApprovedErrors()[0] == b);
  EXPECT_TRUE(board.GetApprovedErrors()[1] == a);
  // Differs from a in the second value only, so all the values have to agree for an entry to be
  // removed.
  board.RemoveApprovedError(cErrorSignature(0x1234, 4, 1));
  EXPECT_EQ(board.GetApprovedErrors().size(), 2u) << "no equal one: nothing goes";
}

// An element flagged 0x100 or 0x200 is left out of the board's drawing when the device asks for
// marked objects to be skipped. Both conditions are needed: without the flag, or with a device
// that doesn't skip, it is drawn in full.
TEST(BoardEditing, AnElementACommandCarriesIsLeftToTheCommand)
{
  tEditBoard board(EditBoard(Element("R1", "P2", 0, 0), QString()));
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  oElement* element = board.Elem("R1");
  // Each call uses a new device, so the number of recorded calls belongs to a single drawing and
  // doesn't add up.
  const auto drawn = [&](bool skipMarked) {
    TestObjects::tRecordingDevice device;
    device.mode = 3;
    // Reaches 10 mm to every side of the origin, so R1 with its pads at -2 and 2 is well inside
    // and can't be missing for being out of view.
    device.visibleBox = cBox(-10 * kMm, -10 * kMm, 10 * kMm, 10 * kMm);
    device.skipMarked = skipMarked;
    board.Board()->Draw(device, &board.Drawing().GetSettings(), cTransformation());
    return device.calls.size();
  };
  // The number of calls for the unmarked element is the measure for the cases below. It must be
  // above 0, or drawn and skipped could not be told apart.
  const size_t whole = drawn(false);
  ASSERT_GT(whole, 0u) << "the pads are drawn";
  struct tCase {
    uint32_t flags;
    bool skip;
    bool shown;
  } const cases[] = {
      {0, true, true},       // not carried
      {0x100, false, true},  // carried, but the device draws everything
      {0x100, true, false},
      {0x200, true, false},
  };
  for (const tCase& test : cases) {
    element->SetFlags(test.flags);
    // R1 is the only thing on this board, so skipping it leaves no calls at all.
    EXPECT_EQ(drawn(test.skip), test.shown ? whole : 0u) << test.flags << " " << test.skip;
    // Clears both 0x100 and 0x200, so the mark of one case does not carry over to the next.
    element->ClearFlags(0x300);
  }
}

// Wires follow the swapped contacts to their new places but keep their layer only if the contact
// there can be reached on it. A wire that can't connect any more is turned into an airwire on
// layer 19.
TEST(BoardEditing, ASwapAcrossLayersTurnsCopperThatNoLongerFitsIntoAirwires)
{
  tEditBoard board(ChainBoard());
  ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
  // R1.1 (a pad in A with a top stub) and S.1 (an SMD on layer 16 in C).
  board.Step([&] {
    // After the swap the stub of A has to run to the SMD at (30, 0), and the bottom wire of C to
    // the pad at (-2, 0).
    board.Board()->SwapContacts(board.Elem("R1"), board.Contact("R1", "1"), board.Elem("S"), board.Contact("S", "1"));
  });
  EXPECT_TRUE(ContactNames(board.Sig("A")).contains(QStringLiteral("S.1")));
  EXPECT_TRUE(ContactNames(board.Sig("C")).contains(QStringLiteral("R1.1")));
  struct tEnd {
    const char* signal;
    tPoint from;  // the far end, which stays
    tPoint to;    // the end that followed the swap
    int layer;
  } const ends[] = {
      {"A", tPoint(-2 * kMm, 5 * kMm), tPoint(30 * kMm, 0), 19},  // a top wire can't reach the bottom SMD
      {"C", tPoint(30 * kMm, 5 * kMm), tPoint(-2 * kMm, 0), 16},  // a bottom wire reaches the pad
  };
  // The wire is recognised by its far end, which the swap leaves alone. Both ends are compared,
  // here and below, so it makes no difference in which direction the wire is stored.
  for (const tEnd& end : ends) {
    const oWire* found = nullptr;
    for (cObjectListIterator it(const_cast<cObjectList&>(board.Sig(end.signal)->GetChildren())); oAny* c = it.Current();
         it.Next())
      if (const oWire* wire = c->ToWire())
        if (wire->OneEnd() == end.from || wire->OtherEnd() == end.from)
          found = wire;
    ASSERT_TRUE(found) << end.signal;
    EXPECT_TRUE(found->OneEnd() == end.to || found->OtherEnd() == end.to) << end.signal;
    EXPECT_EQ(found->layer, end.layer) << end.signal;
  }
}

namespace {

// Every contact reference of the board, "signal:element.pad", in board order: the walk
// the deletion of an element no longer makes.
QStringList AllContactNames(const oBoard* board)
{
  // A contact that two signals refer to appears twice, once under each signal's name. The order is
  // part of the result, so a reference that comes back at another place in its signal is noticed.
  QStringList names;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = it.Current(); it.Next())
    for (const QString& name : ContactNames(signal->ToSignal()))
      names << signal->GetName() + QLatin1Char(':') + name;
  return names;
}

QStringList Without(QStringList names, const QString& element)
{
  // Compares what follows the first colon: A:R1.2 gives R1.2, which starts with R1 and a dot and
  // is dropped. The dot keeps R1 from matching an element such as R10. The list is passed by
  // value, so the caller's stays complete.
  names.erase(std::remove_if(names.begin(), names.end(),
                             [&](const QString& name) { return name.section(QLatin1Char(':'), 1).startsWith(element + '.'); }),
              names.end());
  return names;
}

} // namespace

// Deleting an element takes out of the signals exactly the references to its contacts,
// as a walk of every signal finds them, and undo and redo put them back and take them
// again: references made by the file, moved to another signal, swapped onto another
// contact, and those of a file that connects one contact to two signals (where the
// contact points back at one of them only).
TEST(BoardEditing, DeletingAnElementDropsTheReferencesOfItsContacts)
{
  // Three elements with two pads each, so that a signal keeps a reference to another element after
  // R1 has gone.
  const QString elements = Element("R1", "P2", 0, 0) + Element("R2", "P2", 10, 0) + Element("R3", "P2", 20, 10);
  const QString twoSignals = QStringLiteral(
      "<signal name=\"A\">\n<contactref element=\"R1\" pad=\"1\"/>\n<contactref element=\"R2\" pad=\"2\"/>\n</signal>\n"
      "<signal name=\"B\">\n<contactref element=\"R1\" pad=\"2\"/>\n<contactref element=\"R3\" pad=\"1\"/>\n"
      "<wire x1=\"2\" y1=\"0\" x2=\"8\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n</signal>\n");
  // R1.1 is listed in both A and B. A deletion that relied only on the reference the contact
  // points back at would leave the other one behind.
  const QString shared = QStringLiteral(
      "<signal name=\"A\">\n<contactref element=\"R1\" pad=\"1\"/>\n<contactref element=\"R2\" pad=\"1\"/>\n</signal>\n"
      "<signal name=\"B\">\n<contactref element=\"R1\" pad=\"1\"/>\n<contactref element=\"R3\" pad=\"1\"/>\n</signal>\n"
      "<signal name=\"C\">\n<contactref element=\"R1\" pad=\"2\"/>\n<contactref element=\"R2\" pad=\"2\"/>\n</signal>\n");
  // An empty function in the last field means that the board is used as it was read.
  const struct {
    const char* what;
    QString signalText;
    // A step before the deletion.
    std::function<void(tEditBoard&)> before;
  } cases[] = {
      {"as read", twoSignals, nullptr},
      {"one moved to another signal", twoSignals,
       [](tEditBoard& board) {
         // Both references of R1 are then in B, so A has none of them left to be removed.
         oContact* contact = board.Contact("R1", "1");
         board.Step([&] { board.Board()->MoveTo(contact->GetContactRef(), board.Sig("B"), true); });
       }},
      {"one swapped onto the other contact", twoSignals,
       [](tEditBoard& board) {
         // The reference in A that named R2.2 now names R2.1. It is the deletion of R2 at the end
         // that has to find it under its new contact.
         oContactRef* reference = board.Contact("R2", "2")->GetContactRef()->ToContactRef();
         board.Step([&] { reference->SetContact(board.Contact("R2", "1"), QString()); });
       }},
      {"a contact in two signals", shared, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tEditBoard board(EditBoard(elements, c.signalText));
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    if (c.before)
      c.before(board);
    // Taken after the preparing step, since this is the state each undo below has to restore.
    const QStringList all = AllContactNames(board.Board());
    // Without a reference to R1 in the list the comparisons would succeed even if the deletion
    // left the signals alone.
    ASSERT_TRUE(all.join(' ').contains(QLatin1String("R1."))) << all.join(' ').toStdString();
    // The second round deletes the element that undo has put back, so the link between its
    // contacts and their references must have been restored as well, and not just the visible
    // lists.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      board.Step([&] { board.Board()->RemoveChild(board.Elem("R1")); });
      EXPECT_EQ(board.Elem("R1"), nullptr);
      EXPECT_EQ(AllContactNames(board.Board()), Without(all, QStringLiteral("R1")));
      board.Log().Undo(false);
      ASSERT_NE(board.Elem("R1"), nullptr);
      EXPECT_EQ(AllContactNames(board.Board()), all);
      // Redo has to take out the same references as the first deletion, although they were put
      // back in between.
      board.Log().Redo(false);
      EXPECT_EQ(board.Elem("R1"), nullptr);
      EXPECT_EQ(AllContactNames(board.Board()), Without(all, QStringLiteral("R1")));
      board.Log().Undo(false);
      EXPECT_EQ(AllContactNames(board.Board()), all);
    }
    // The other elements' references are theirs alone.
    board.Step([&] { board.Board()->RemoveChild(board.Elem("R2")); });
    EXPECT_EQ(AllContactNames(board.Board()), Without(all, QStringLiteral("R2")));
  }
}
