// The rules by which a new net, bus or signal meets what it touches, called the way the
// drawing commands call them: one undo step around each change, on small sheets and
// boards built for each case.
#include "commands/netstuff.h"

#include "../model/drawing_pair.h"
#include "../model/test_schematic.h"
#include "checks/designrules.h"
#include "dialog_driver.h"
#include "join_dialog.h"
#include "file_contents.h"
#include "message_answers.h"
#include "model/o_bend.h"
#include "model/o_board.h"
#include "model/o_bus.h"
#include "model/o_junction.h"
#include "model/o_pinref.h"
#include "model/o_signal.h"
#include "popup_answer.h"
#include "screenshot.h"
#include "commands/commands.h"
#include "model/drawfile.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"

#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace NetStuffTest {

// Points and wire ends on the sheets below are whole multiples of this step, so a wire from 0 to 2
// * kStep has a clear middle at kStep to touch. The wires of the board signals take it as their
// length too.
constexpr int32_t kStep = 254000;

// A sheet with nets, busses and parts placed outside undo, and the schematic's undo log.
struct tSheet : TestSchematic::tSchematicDrawing {
  // Collects the texts of messages and questions and supplies the answers. A question nobody
  // prepared an answer for is accepted: the supply pin case below calls no Answer, and its merge
  // goes ahead.
  cMessageAnswers answers;

  // Class 0 needs no name here, it already reads "0 default". The two names set here give the
  // class buttons a text to compare, such as "2 Fast".
  tSheet()
  {
    cDesignRules* rules = drawing.GetDesignRules();
    rules->GetNetClass(1)->SetName(QStringLiteral("Power"));
    rules->GetNetClass(2)->SetName(QStringLiteral("Fast"));
  }
  // The confirm mode is set through a free function and outlives the sheet. Without the reset, a
  // case that sets cmYes would silence the questions of the cases after it.
  ~tSheet() { SetConfirmMode(cmOff); }

  // A net of one segment with one wire along y from x1 to x2.
  oNet* NetWire(const QString& name, int32_t x1, int32_t x2, int32_t y = 0, int netClass = 0)
  {
    // The net goes straight into the sheet, not through Step, so a later Undo takes back only what
    // the code under test did and ends at the snapshot taken after the setup.
    auto* net = new oNet(Sheet());
    net->SetNameAndClass(name, uint8_t(netClass));
    Sheet()->Insert(net);
    Wire(Segment(net), x1, y, x2, y);
    return net;
  }
  // A bus of one segment with one vertical wire at x from y1 to y2.
  oBus* BusWire(const QString& name, int32_t x, int32_t y1, int32_t y2)
  {
    auto* bus = new oBus(Sheet());
    bus->SetName(name);
    Sheet()->Insert(bus);
    Wire(Segment(bus), x, y1, x, y2, kBusLayer);
    return bus;
  }
  // A part whose pin 1, of the name and direction, lies at the point.
  oInstance* Gate(const QString& part, int32_t x, int32_t y, const QString& pin, int direction)
  {
    // Each part gets a device and symbol of its own, "DU1" for "U1", because the name and
    // direction are set on the symbol's pin. With a shared symbol the second gate would change the
    // first one's pin as well.
    oDevice* device = AddDevice(QStringLiteral("D") + part);
    oSymbol* symbol = AddSymbol(device);
    oPin* first = symbol->FindPin(QStringLiteral("1"));
    first->SetName(pin);
    first->SetDirection(direction);
    AddGate(device->GetDeviceSet(), QStringLiteral("G1"), symbol, addNext);
    // Pin 1 sits one step to the right of the symbol's origin, so the gate is placed one step to
    // the left of the wanted point: a pin at 4 * kStep needs its gate at 3 * kStep.
    return Place(AddPart(part, device), QStringLiteral("G1"), x - kStep, y, cRotation());
  }
  // The whole schematic as XML text. Equal texts before and after show that a refused or undone
  // change left nothing behind in what would be written, without checking objects one by one.
  QString Snapshot() { return TestObjects::WrittenXml(*Schematic()); }
  // Names come in the order of the sheet's list, and the tests compare that order too. A net left
  // over after a merge shows up as an extra entry.
  QStringList NetNames()
  {
    QStringList names;
    for (cObjectListIterator it(Sheet()->GetNets()); oAny* net = it.Current(); it.Next())
      names << net->GetName();
    return names;
  }
  QStringList BusNames()
  {
    QStringList names;
    for (cObjectListIterator it(Sheet()->GetBusses()); oAny* bus = it.Current(); it.Next())
      names << bus->GetName();
    return names;
  }
  int CountChildren(oAny* owner)
  {
    // -1 stands for a null owner or one that can have no children, so a missing object fails the
    // comparison with a count instead of crashing the test.
    return owner && owner->ToStructured() ? owner->ToStructured()->GetChildren().Count() : -1;
  }
  // Combines the running description with the one of each point, in one undo step.
  bool Draw(cNetEnd& running, const std::vector<tPoint>& points)
  {
    // Stays true for an empty list of points. The first refusal ends the loop, so later points are
    // neither described nor combined, but the undo step is still closed in the normal way.
    bool combined = true;
    Step([&] {
      for (const tPoint& point : points) {
        // The description is made inside the loop, after the earlier points were combined, so it
        // sees the sheet as they left it. Describing all points up front would miss the merges in
        // between.
        cNetEnd touched(Sheet(), point.x, point.y);
        if (!running.Combine(touched)) {
          combined = false;
          break;
        }
      }
    });
    return combined;
  }
};

// ---- Combining the descriptions of touched points

TEST(NetEndCombine, MergeQuestionsNameTheLoserTheWordAndTheWinner)
{
  // Both rows draw from the generated net to the user's net, so they differ in the answer alone.
  // The question puts the name that disappears first and the one that stays last.
  const struct {
    const char* what;
    int answer;
    const char* question;
    bool combined;
  } cases[] = {
      {"generated into user name, Yes", mbYes, "Merge net segment 'N$3' into net 'CLK'?", true},
      {"generated into user name, No", mbNo, "Merge net segment 'N$3' into net 'CLK'?", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tSheet s;
    s.NetWire(QStringLiteral("N$3"), 0, 2 * kStep);
    s.NetWire(QStringLiteral("CLK"), 4 * kStep, 6 * kStep);
    const QString before = s.Snapshot();
    s.answers.Answer(c.answer);
    // Begins with neither name nor segment. The first point makes it take over N$3 without a
    // question, and only the second point brings two names together.
    cNetEnd running(s.Sheet());
    EXPECT_EQ(s.Draw(running, {tPoint(kStep, 0), tPoint(5 * kStep, 0)}), c.combined);
    EXPECT_EQ(s.answers.Texts(), QStringList{QString::fromLatin1(c.question)});
    // A refusal has to leave the sheet untouched by itself: the snapshot is compared without an
    // Undo before it.
    if (!c.combined) {
      EXPECT_EQ(s.Snapshot(), before);
      continue;
    }
    EXPECT_EQ(s.NetNames(), QStringList{QStringLiteral("CLK")});
    oNet* clk = s.Sheet()->FindNet(QStringLiteral("CLK"));
    ASSERT_EQ(s.CountChildren(clk), 1) << "the two segments are one";
    // One wire from each net. They run from 0 to 2 and from 4 to 6 steps and do not touch, yet
    // they share one segment: Combine merges the segments and leaves drawing the wire between them
    // to the caller.
    EXPECT_EQ(s.CountChildren(running.GetSegment()), 2);
    EXPECT_EQ(running.GetName(), QStringLiteral("CLK"));
    EXPECT_EQ(running.GetKind(), cNetEnd::nkUser);
    EXPECT_EQ(running.Describe(), QStringLiteral("Net: CLK, Class: 0 default"));
    EXPECT_EQ(running.GetLayer(), kNetLayer);
    // One Undo must bring back both nets with their own names and segments, because Draw put the
    // whole merge into a single step.
    s.Log().Undo(false);
    EXPECT_EQ(s.Snapshot(), before);
  }
}

// VCC1 is a user's name and would win over a generated one, but it gives way to the name of the
// supply pin. The pin is loose, with no net at its point, so the name GND can only come from the
// pin itself.
TEST(NetEndCombine, SupplyPinOutranksAUserName)
{
  tSheet s;
  s.NetWire(QStringLiteral("VCC1"), 0, 2 * kStep);
  s.Gate(QStringLiteral("U1"), 4 * kStep, 0, QStringLiteral("GND"), pdSup);
  const QString before = s.Snapshot();
  cNetEnd running(s.Sheet());
  ASSERT_TRUE(s.Draw(running, {tPoint(kStep, 0), tPoint(4 * kStep, 0)}));
  EXPECT_EQ(s.answers.Texts(), QStringList{QStringLiteral("Merge net segment 'VCC1' into supply net 'GND'?")});
  EXPECT_EQ(s.NetNames(), QStringList{QStringLiteral("GND")});
  EXPECT_EQ(running.GetKind(), cNetEnd::nkSupply);
  ASSERT_NE(running.GetSegment(), nullptr);
  EXPECT_TRUE(running.GetSegment()->HasSupplyPin()) << "the pin became a reference of the segment";
  // Undo must also take the pin reference out of the segment again, not just restore the name
  // VCC1.
  s.Log().Undo(false);
  EXPECT_EQ(s.Snapshot(), before);
}

// Two generated names have equal standing, so no rule picks the winner and the dialog has to. It
// lists both names and offers buttons for just the classes in play: with 2 and 0 there is none for
// class 1, although that one is named too.
TEST(NetEndCombine, EqualGeneratedNamesOfDifferentClassesOfferTheirTwoClasses)
{
  tSheet s;
  s.NetWire(QStringLiteral("N$5"), 0, 2 * kStep, 0, 2);
  s.NetWire(QStringLiteral("N$2"), 4 * kStep, 6 * kStep, 0, 0);
  cModalDriver driver;
  // Queued before the drawing starts, because the dialog opens inside Combine and Draw does not
  // return until it is closed. The fatal assertions in here leave this handler only, not the test.
  driver.Queue([](QWidget* modal) {
    auto* dialog = qobject_cast<cCombineNetsDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Connect Net Segments?"));
    EXPECT_EQ(dialog->GetNameList()->count(), 2);
    EXPECT_EQ(dialog->GetNameList()->currentRow(), 0) << "both are generated: the first row";
    ASSERT_NE(dialog->GetClassButtons(), nullptr);
    QStringList buttons;
    for (QAbstractButton* button : dialog->GetClassButtons()->buttons())
      buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("0 default"), QStringLiteral("2 Fast")}));
    // The checked class is that of the preselected row: N$5 is in row 0 and has class 2.
    EXPECT_EQ(dialog->GetClassButtons()->checkedId(), 2);
    dialog->GetOkButton()->click();
  });
  cNetEnd running(s.Sheet());
  ASSERT_TRUE(s.Draw(running, {tPoint(kStep, 0), tPoint(5 * kStep, 0)}));
  EXPECT_EQ(driver.Handled(), 1);
  // N$5 stays although N$2 would sort first. Nets take the row chosen in the dialog, unlike
  // generated bus names, which are settled by their order.
  EXPECT_EQ(s.NetNames(), QStringList{QStringLiteral("N$5")});
  EXPECT_EQ(s.Sheet()->FindNet(QStringLiteral("N$5"))->GetNetClass(), 2);
}

// The two ways past the dialog's OK button. With cmYes the preselected row counts as chosen, so
// N$5 keeps its name and its class 1. With Cancel, Combine returns false and both nets stay as
// they were.
TEST(NetEndCombine, EqualStandingWithoutAskingOrCancelled)
{
  const struct {
    const char* what;
    int confirm;
    bool cancel;
    bool combined;
    int dialogs;
  } cases[] = {
      {"SET CONFIRM YES takes the preselected name", cmYes, false, true, 0},
      {"Cancel refuses", cmOff, true, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tSheet s;
    s.NetWire(QStringLiteral("N$5"), 0, 2 * kStep, 0, 1);
    s.NetWire(QStringLiteral("N$2"), 4 * kStep, 6 * kStep, 0, 0);
    const QString before = s.Snapshot();
    SetConfirmMode(c.confirm);
    cModalDriver driver;
    // Queued for both rows. In the first it has to stay unused, and Handled() being 0 shows that
    // no dialog opened.
    driver.Queue([](QWidget* modal) { qobject_cast<cDialog*>(modal)->GetCancelButton()->click(); });
    cNetEnd running(s.Sheet());
    EXPECT_EQ(s.Draw(running, {tPoint(kStep, 0), tPoint(5 * kStep, 0)}), c.combined);
    EXPECT_EQ(driver.Handled(), c.dialogs);
    if (c.combined) {
      EXPECT_EQ(s.NetNames(), QStringList{QStringLiteral("N$5")});
      EXPECT_EQ(s.Sheet()->FindNet(QStringLiteral("N$5"))->GetNetClass(), 1);
    } else {
      EXPECT_EQ(s.Snapshot(), before);
    }
  }
}

// Here the names are given by the caller and not found on the sheet. What decides is whether a
// name stands for a bus member, and whether Materialize has already turned the first one into a
// net with a segment.
TEST(NetEndCombine, GivenNamesAndBusNames)
{
  const struct {
    const char* what;
    bool firstBus;
    bool materialize;
    bool secondBus;
    bool combined;
    const char* message;
    const char* name;
  } cases[] = {
      {"a second given name before any wire replaces the first", false, false, false, true, nullptr, "B"},
      {"a second given name after wires", false, true, false, false, "Net name already set to: A", "A"},
      {"two bus members", true, false, true, false, "Cannot connect bus segments 'A' and 'B'", "A"},
      {"a bus member outranks a given name", true, true, false, true, "Merge net segment 'B' into bus segment 'A'?",
       "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tSheet s;
    // The third argument marks the name as that of a bus member. No point is given, so the
    // description starts without a segment.
    cNetEnd running(s.Sheet(), QStringLiteral("A"), c.firstBus);
    bool combined = false;
    s.Step([&] {
      // Until this call the name is only a wish and can be replaced. Afterwards it belongs to a
      // net on the sheet: in the second row B is refused and A stays, in the last row B is merged
      // into A after a question.
      if (c.materialize) {
        // A fatal assertion leaves only the lambda, so the step is still closed and the checks
        // after it still run.
        ASSERT_TRUE(running.Materialize());
      }
      cNetEnd second(s.Sheet(), QStringLiteral("B"), c.secondBus);
      combined = running.Combine(second);
    });
    EXPECT_EQ(combined, c.combined);
    EXPECT_EQ(s.answers.Texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    EXPECT_EQ(running.GetName(), QString::fromLatin1(c.name));
    // Without Materialize no net is on the sheet yet, so the names are compared only where a net
    // was made and the join succeeded, which is the last row.
    if (c.materialize && c.combined) {
      EXPECT_EQ(s.NetNames(), QStringList{QString::fromLatin1(c.name)});
    }
  }
}

// The three nets lie at heights 0, 2 and 4 steps. The bus stands at x = 2 steps from height 3 to
// 5, so it meets the right end of D1 and passes clear of DATA, which ends at height 2.
TEST(NetEndCombine, TouchedPointsAreDescribedByWhatLiesThere)
{
  tSheet s;
  s.NetWire(QStringLiteral("N$1"), 0, 2 * kStep, 0);
  s.NetWire(QStringLiteral("DATA"), 0, 2 * kStep, 2 * kStep);
  s.NetWire(QStringLiteral("D1"), 0, 2 * kStep, 4 * kStep);
  s.BusWire(QStringLiteral("D[0..7]"), 2 * kStep, 3 * kStep, 5 * kStep);
  s.Gate(QStringLiteral("U1"), 10 * kStep, 0, QStringLiteral("VSS"), pdSup);
  s.Gate(QStringLiteral("U2"), 10 * kStep, 4 * kStep, QStringLiteral("IN"), pdIn);
  const struct {
    const char* what;
    tPoint point;
    // The kind is judged from the whole segment, not from the touched point: D1 is touched at x =
    // 1 step, its end on the bus is at 2. An input pin has no name to give, so its kind is nkNone
    // although the pin itself is found.
    int kind;
    const char* name;
    bool segment;
    bool pin;
  } cases[] = {
      {"a generated net", tPoint(kStep, 0), cNetEnd::nkGenerated, "N$1", true, false},
      {"a user's net", tPoint(kStep, 2 * kStep), cNetEnd::nkUser, "DATA", true, false},
      {"a net whose loose end lies on a bus that lists it", tPoint(kStep, 4 * kStep), cNetEnd::nkBus, "D1", true,
       false},
      {"a loose supply pin", tPoint(10 * kStep, 0), cNetEnd::nkSupply, "VSS", false, true},
      {"a loose input pin", tPoint(10 * kStep, 4 * kStep), cNetEnd::nkNone, "", false, true},
      {"nothing", tPoint(20 * kStep, 20 * kStep), cNetEnd::nkNone, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cNetEnd end(s.Sheet(), c.point.x, c.point.y);
    EXPECT_EQ(end.GetKind(), c.kind);
    EXPECT_EQ(end.GetName(), QString::fromLatin1(c.name));
    EXPECT_EQ(end.GetSegment() != nullptr, c.segment);
    EXPECT_EQ(end.GetPin() != nullptr, c.pin);
    if (end.GetSegment()) {
      // Describing a segment marks it, which keeps a second description at the same point from
      // taking up the same segment again. The mark is taken off by hand so that no segment goes
      // into the next row marked.
      EXPECT_TRUE(end.GetSegment()->HasFlags(NetEndMark));
      cNetEnd again(s.Sheet(), c.point.x, c.point.y);
      EXPECT_EQ(again.GetSegment(), nullptr) << "a marked segment is passed over";
      end.GetSegment()->ClearFlags(NetEndMark);
    }
  }
}

// Two loose pins are combined without any wire or net, so there is nothing to name them until
// Materialize runs. It then makes the net with the next generated name, N$1, and puts both pins
// into its segment.
TEST(NetEndMaterialize, MakesANetAndTurnsLoosePinsIntoReferences)
{
  tSheet s;
  s.Gate(QStringLiteral("U1"), 0, 0, QStringLiteral("A"), pdIn);
  s.Gate(QStringLiteral("U2"), 4 * kStep, 0, QStringLiteral("B"), pdIn);
  // Must be set before Materialize, which gives the new net the class that is current in the
  // drawing. Class 1 differs from the default 0, so a class that was not carried over would be
  // noticed.
  s.drawing.GetSettings().netClass = 1;
  const QString before = s.Snapshot();
  cNetEnd running(s.Sheet());
  s.Step([&] {
    cNetEnd first(s.Sheet(), 0, 0);
    ASSERT_TRUE(running.Combine(first));
    cNetEnd second(s.Sheet(), 4 * kStep, 0);
    ASSERT_TRUE(running.Combine(second));
    ASSERT_TRUE(running.Materialize());
  });
  EXPECT_EQ(s.NetNames(), QStringList{QStringLiteral("N$1")});
  EXPECT_EQ(running.GetName(), QStringLiteral("N$1"));
  oNet* net = s.Sheet()->FindNet(QStringLiteral("N$1"));
  EXPECT_EQ(net->GetNetClass(), 1) << "the drawing's current class";
  QStringList pins;
  // The cast is there because the iterator takes a list that is not const. The loop only reads;
  // wires and other children are passed over because ToPinRef returns null for them.
  for (cObjectListIterator it(const_cast<cObjectList&>(running.GetSegment()->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (const oPinRef* reference = child->ToPinRef())
      pins << reference->GetPin()->GetName();
  EXPECT_EQ(pins, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  // Once the pins are references of the segment, the description no longer holds one of its own. A
  // pin still held here would count as loose.
  EXPECT_EQ(running.GetPin(), nullptr);
  s.Log().Undo(false);
  EXPECT_EQ(s.Snapshot(), before);

  // A missing sheet, wire or object is answered with false, so callers have to look at the result
  // of each of these calls.
  cNetEnd nowhere(nullptr);
  EXPECT_FALSE(nowhere.Materialize());
  EXPECT_FALSE(running.InsertWires(nullptr));
  EXPECT_FALSE(running.AddObject(nullptr));
}

// Takes the order of a drawing command: combine the start point, insert the wires, then settle the
// junctions at both ends. The junctions come last because they depend on how many wires meet at a
// point, and that includes the new one.
TEST(NetEndMaterialize, WiresAndJunctionsGoIntoTheSegment)
{
  tSheet s;
  s.NetWire(QStringLiteral("CLK"), 0, 2 * kStep);
  cNetEnd running(s.Sheet());
  oWire mainWire;
  mainWire.Set(kStep, 0, kStep, 2 * kStep, 48768, kNetLayer, 0);
  oBend bend;
  // The bend is attached to mainWire by its address, so the wire has to live at least as long as
  // the bend is used.
  bend.Attach(&mainWire, nullptr, 1, true);
  s.Step([&] {
    cNetEnd start(s.Sheet(), kStep, 0);
    ASSERT_TRUE(running.Combine(start));
    ASSERT_TRUE(running.InsertWires(&bend));
    // True means that the point is still loose. At (1, 2) steps just the new wire ends, while at
    // (1, 0) the two halves of the old wire and the new one meet, which gives false.
    EXPECT_TRUE(running.UpdateJunction(kStep, 2 * kStep)) << "the new wire's loose end";
    EXPECT_FALSE(running.UpdateJunction(kStep, 0)) << "three wires meet at the start";
  });
  oSegment* segment = running.GetSegment();
  // Wires and junctions are counted apart, since both are children of the same segment. CLK from 0
  // to 2 is cut at 1 into two wires, and the new vertical one makes three.
  int wires = 0, junctions = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next()) {
    wires += child->ToWire() != nullptr;
    junctions += child->ToJunction() != nullptr;
  }
  EXPECT_EQ(wires, 3) << "the old wire split at the start point, and the new one";
  EXPECT_EQ(junctions, 1);
  EXPECT_EQ(s.NetNames(), QStringList{QStringLiteral("CLK")});

  // A description that never touched anything must still answer: its layer is 0, its text is empty
  // and any point counts as loose.
  cNetEnd bare(s.Sheet());
  EXPECT_TRUE(bare.UpdateJunction(0, 0)) << "without a segment";
  EXPECT_EQ(bare.GetLayer(), 0);
  EXPECT_EQ(bare.Describe(), QString());
}

// ---- Bus wires

TEST(BusNames, PreferredName)
{
  // False means that two different user names leave the choice to somebody else, and the result
  // then holds the first name. Two generated names are compared as text, not by number: B$10 comes
  // before B$9 because '1' sorts before '9'.
  const struct {
    const char* first;
    const char* second;
    bool chosen;
    const char* result;
  } cases[] = {
      {"B$1", "B$2", true, "B$1"}, {"B$2", "B$1", true, "B$1"},  {"DATA", "B$4", true, "DATA"},
      {"B$4", "DATA", true, "DATA"}, {"DATA", "DATA", true, "DATA"}, {"DATA", "ADDR", false, "DATA"},
      {"B$10", "B$9", true, "B$10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    QString result;
    EXPECT_EQ(ChooseBusName(result, QString::fromLatin1(c.first), QString::fromLatin1(c.second)), c.chosen);
    EXPECT_EQ(result, QString::fromLatin1(c.result));
  }
  QString result;
  // The general form takes the prefix of generated names as an argument, here that of signals. S$2
  // begins with it and loses to VCC, whatever the order of the two.
  EXPECT_TRUE(ChoosePreferredName(result, QStringLiteral("S$2"), QStringLiteral("VCC"), QStringLiteral("S$")));
  EXPECT_EQ(result, QStringLiteral("VCC"));
}

// Adds the wire under the cursor to the sheet. Both objects are members because Bend hands out a
// pointer to one that refers to the other.
struct tBusDrawing : tSheet {
  oWire mainWire;
  oBend bend;
  // A bus wire from the first point to the second.
  oBend* Bend(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
  {
    // Each call overwrites the same wire and bend, so a pointer from an earlier call then
    // describes the new position. Use one bend at a time.
    mainWire.Set(x1, y1, x2, y2, 243840, kBusLayer, 0);
    bend.Attach(&mainWire, nullptr, 1, true);
    return &bend;
  }
};

// The new wire starts on the existing bus at height 1 step and runs to the left. The name decides:
// the same or no name continues the bus, D[0..3] becomes a bus of its own as its members are all
// in D[0..7], and A[0..3] is refused.
TEST(BusWire, ANewBusTouchesOrIsRefused)
{
  const struct {
    const char* what;
    const char* name;
    bool connected;
    const char* message;
    QStringList busses;
  } cases[] = {
      {"a nested bus touches", "D[0..3]", true, nullptr, {"D[0..7]", "D[0..3]"}},
      {"other members", "A[0..3]", false, "A[0..3] can't be connected with D[0..7]", {"D[0..7]"}},
      {"the same bus continues", "D[0..7]", true, nullptr, {"D[0..7]"}},
      {"no name, from the bus, continues it", "", true, nullptr, {"D[0..7]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tBusDrawing s;
    oBus* existing = s.BusWire(QStringLiteral("D[0..7]"), 0, 0, 4 * kStep);
    const QString before = s.Snapshot();
    QString name = QString::fromLatin1(c.name);
    // Null says that the wire does not continue a segment drawn earlier. After a successful call
    // it points to the segment that holds the wire.
    oSegment* segment = nullptr;
    oBus* made = nullptr;
    bool connected = false;
    s.Step([&] { connected = ConnectBusWire(s.Sheet(), s.Bend(0, kStep, -4 * kStep, kStep), name, &segment, false, &made); });
    EXPECT_EQ(connected, c.connected);
    EXPECT_EQ(s.answers.Texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    EXPECT_EQ(s.BusNames(), c.busses);
    if (!c.connected) {
      // The refused bus must not stay behind empty. The snapshot is compared without Undo, so
      // ConnectBusWire itself has to leave the sheet as it was.
      EXPECT_EQ(s.Snapshot(), before);
      continue;
    }
    ASSERT_NE(segment, nullptr);
    // The name is written back too: in the last row it goes in empty and comes out as D[0..7], the
    // name of the bus that was hit.
    EXPECT_EQ(segment->GetName(), name);
    // The last argument is set only if a new bus was made. That is so for the nested one alone,
    // the row with two busses in its list.
    EXPECT_EQ(made != nullptr, c.busses.size() == 2);
    if (segment->GetBus() == existing) {
      EXPECT_EQ(s.CountChildren(existing), 1) << "the wire joined the hit segment";
    }
    s.Log().Undo(false);
    EXPECT_EQ(s.Snapshot(), before);
  }
}

// The wire runs from the left bus to the right one at height 1 step. The question is asked in each
// row, even where the names settle themselves; the popup follows only for two user names.
TEST(BusWire, TwoBussesJoinUnderOneName)
{
  const struct {
    const char* what;
    const char* first;
    const char* second;
    // -2 means that no popup is expected and none is prepared. Any value from 0 up is handed to
    // AnswerPopup.
    int popupAnswer;
    const char* result;
  } cases[] = {
      {"two generated names: the one sorting first", "B$2", "B$1", -2, "B$1"},
      {"a user name over a generated one", "B$4", "DATA", -2, "DATA"},
      {"two user names: the popup's choice", "DATA", "ADDR", 3, "ADDR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tBusDrawing s;
    oBus* left = s.BusWire(QString::fromLatin1(c.first), 0, 0, 4 * kStep);
    oBus* right = s.BusWire(QString::fromLatin1(c.second), 4 * kStep, 0, 4 * kStep);
    // The drawing has already begun on the left bus, so its segment goes in as the current one.
    // The hit on the right bus is what makes this a join of two.
    oSegment* segment = left->GetChildren().First()->ToSegment();
    QString name;
    if (c.popupAnswer >= 0)
      AnswerPopup(c.popupAnswer);
    bool connected = false;
    s.Step([&] { connected = ConnectBusWire(s.Sheet(), s.Bend(0, kStep, 4 * kStep, kStep), name, &segment, false, nullptr); });
    ASSERT_TRUE(connected);
    EXPECT_EQ(s.answers.Texts(), QStringList{QStringLiteral("Connect %1 and %2?").arg(c.first, c.second)});
    EXPECT_EQ(name, QString::fromLatin1(c.result));
    EXPECT_EQ(s.BusNames(), QStringList{QString::fromLatin1(c.result)});
    EXPECT_EQ(segment->GetName(), QString::fromLatin1(c.result));
    // At height 1 step each bus wire of length 4 is cut into pieces of 1 and 3. That makes two and
    // two, and the new wire is the fifth.
    EXPECT_EQ(s.CountChildren(segment), 5) << "both busses' wires, split where the new one meets them";
    (void)right;
  }
}

// Both names are the user's, so there are two places to say no: the question first and then the
// popup. The first row prepares no popup, because a No must end the join before one opens.
TEST(BusWire, DeclinedJoinsChangeNothing)
{
  const struct {
    const char* what;
    int answer;
    int popupAnswer;
  } cases[] = {
      {"the question answered No", mbNo, -2},
      {"the popup dismissed", mbYes, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tBusDrawing s;
    oBus* left = s.BusWire(QStringLiteral("DATA"), 0, 0, 4 * kStep);
    s.BusWire(QStringLiteral("ADDR"), 4 * kStep, 0, 4 * kStep);
    const QString before = s.Snapshot();
    s.answers.Answer(c.answer);
    // Only -2 prepares nothing. The -1 of the second row has to get through, as it stands for a
    // popup closed without a choice.
    if (c.popupAnswer > -2)
      AnswerPopup(c.popupAnswer);
    oSegment* segment = left->GetChildren().First()->ToSegment();
    QString name;
    // Starts as true, so the check below can pass only if the call really returned false.
    bool connected = true;
    s.Step([&] { connected = ConnectBusWire(s.Sheet(), s.Bend(0, kStep, 4 * kStep, kStep), name, &segment, false, nullptr); });
    EXPECT_FALSE(connected);
    EXPECT_EQ(s.Snapshot(), before);
  }
}

// Each wire is well away from the others, at heights 0, 8 and 16 steps, so none hits a bus and the
// name alone decides. The first call fills the empty name with B$1, which the next two pass in
// again.
TEST(BusWire, NothingHitMakesABus)
{
  tBusDrawing s;
  QString name;
  oSegment* segment = nullptr;
  oBus* made = nullptr;
  s.Step([&] { ASSERT_TRUE(ConnectBusWire(s.Sheet(), s.Bend(0, 0, 4 * kStep, 0), name, &segment, false, &made)); });
  EXPECT_EQ(name, QStringLiteral("B$1"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetName(), QStringLiteral("B$1"));
  // The same name again, elsewhere: another segment of that bus, or a bus of its own.
  oSegment* second = nullptr;
  oBus* another = nullptr;
  s.Step([&] { ASSERT_TRUE(ConnectBusWire(s.Sheet(), s.Bend(0, 8 * kStep, 4 * kStep, 8 * kStep), name, &second, false, &another)); });
  EXPECT_EQ(another, nullptr);
  EXPECT_EQ(second->GetBus(), made);
  oSegment* third = nullptr;
  // With the flag set, a bus of its own is made although B$1 already exists. Two busses then carry
  // the same name, so they are told apart by pointer and not by name.
  s.Step([&] { ASSERT_TRUE(ConnectBusWire(s.Sheet(), s.Bend(0, 16 * kStep, 4 * kStep, 16 * kStep), name, &third, true, &another)); });
  ASSERT_NE(another, nullptr);
  EXPECT_NE(another, made);
  // Without a bend there is no wire to place, and the call returns false.
  EXPECT_FALSE(ConnectBusWire(s.Sheet(), nullptr, name, &third, false, nullptr));
}

// ---- Board signals

struct tSignals {
  // The window is declared after the drawing it shows and is therefore destroyed before it.
  // Swapping the two would leave it pointing to a drawing that is gone.
  cMessageAnswers answers;
  oDrawing drawing;
  cDrawWindow window;
  tSignals()
  {
    drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
    window.SetDrawing(&drawing);
    drawing.GetDesignRules()->GetNetClass(1)->SetName(QStringLiteral("Power"));
  }
  ~tSignals() { SetConfirmMode(cmOff); }
  oBoard* Board() { return drawing.GetBoard(); }
  // In one undo step, as the callers do.
  bool Connect(const QString& names, QString& name, bool forced)
  {
    drawing.BeginUndoStep(QStringLiteral("Name"));
    const bool joined = ConnectSignals(Board(), names, name, forced);
    drawing.EndUndoStep();
    return joined;
  }
  oSignal* Signal(const char* name, int netClass = 0)
  {
    auto* signal = new oSignal(Board());
    signal->SetName(QString::fromLatin1(name));
    // The class is kept in eight bits, and the tests use 0 and 1 only.
    signal->netClass = uint8_t(netClass);
    // A signal of no contents would not be kept.
    auto* wire = new oWire(signal);
    wire->Set(0, 0, kStep, 0, 25400, 1, 0);
    signal->Insert(wire);
    Board()->Insert(signal);
    return signal;
  }
  QStringList Names()
  {
    QStringList names;
    for (cObjectListIterator it(const_cast<cObjectList&>(Board()->GetSignals())); oAny* signal = it.Current(); it.Next())
      names << signal->GetName();
    return names;
  }
};

// The drawing has no schematic beside it, so the board may decide alone. Three existing signals
// cannot be settled by renaming, which is why the dialog opens, with the names in the order they
// were given. The double space in the list must not yield an empty name.
TEST(ConnectSignals, ThreeNamesWithoutPartnerAskWithAllThree)
{
  tSignals s;
  s.Signal("S$7", 0);
  s.Signal("VCC", 1);
  s.Signal("GND", 0);
  cModalDriver driver;
  driver.Queue([](QWidget* modal) {
    auto* dialog = qobject_cast<cCombineNetsDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Connect Signals?"));
    const QStringList rows = OfferedNames(dialog);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("S$7"), QStringLiteral("VCC"), QStringLiteral("GND")}));
    EXPECT_EQ(dialog->GetName(), QStringLiteral("VCC")) << "the first name without the prefix";
    ASSERT_NE(dialog->GetClassButtons(), nullptr);
    EXPECT_EQ(dialog->GetNetClass(), 1);
    // Picking GND takes its class along.
    dialog->GetNameList()->setCurrentRow(2);
    // Qt sends itemClicked for a mouse click, not for a row set by code, so the signal is sent by
    // hand. It is what moves the checked class from VCC's 1 to GND's 0.
    emit dialog->GetNameList()->itemClicked(dialog->GetNameList()->item(2));
    EXPECT_EQ(dialog->GetNetClass(), 0);
    dialog->GetOkButton()->click();
  });
  QString name;
  ASSERT_TRUE(s.Connect(QStringLiteral("S$7  VCC GND"), name, false));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(name, QStringLiteral("GND"));
  EXPECT_EQ(s.Names(), QStringList{QStringLiteral("GND")});
  // One wire from each of S$7, VCC and GND.
  EXPECT_EQ(s.Board()->FindSignal(QStringLiteral("GND"))->GetChildren().Count(), 3);
}

// With two names where just one signal exists, the join is a renaming: if only B is there, it
// becomes A, and if only A is there, it becomes B. If neither exists the call returns false. A
// forced join takes the given name and asks nothing.
TEST(ConnectSignals, TwoNamesAndForcedJoins)
{
  const struct {
    const char* what;
    QStringList existing;
    const char* names;
    const char* given;
    bool forced;
    bool joined;
    const char* result;
    QStringList after;
  } cases[] = {
      {"the first missing: the second takes its name", {"B"}, "A B", "", false, true, "A", {"A"}},
      {"the second missing: the first takes its name", {"A"}, "A B", "", false, true, "B", {"B"}},
      {"forced under the given name", {"A", "B"}, "A B", "B", true, true, "B", {"B"}},
      {"neither exists", {"C"}, "A B", "", false, false, "", {"C"}},
      {"forced, none exists", {"C"}, "A B", "A", true, false, "A", {"C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tSignals s;
    for (const QString& existing : c.existing)
      s.Signal(existing.toLatin1().constData());
    const QString before = TestObjects::WrittenXml(*s.Board());
    // Goes in as the given name and is compared again as the result. In the last row nothing is
    // joined and A comes back unchanged.
    QString name = QString::fromLatin1(c.given);
    EXPECT_EQ(s.Connect(QString::fromLatin1(c.names), name, c.forced), c.joined);
    EXPECT_EQ(name, QString::fromLatin1(c.result));
    EXPECT_EQ(s.Names(), c.after);
    // No message in any row, not even where the join fails: reporting that is left to the caller.
    EXPECT_TRUE(s.answers.Texts().isEmpty());
    if (!c.joined) {
      EXPECT_EQ(TestObjects::WrittenXml(*s.Board()), before);
    }
  }
}

// Board and schematic are a pair here, and both names exist as nets as well as signals. Joining
// the signals alone would make the two disagree, so the call is refused with a message that points
// to the schematic.
TEST(ConnectSignals, SchematicNetsAreNotJoinedFromTheBoard)
{
  TestObjects::tDrawingPair pair;
  oSheet* sheet = pair.schematic->GetSchematic()->GetSheet(1);
  for (const char* name : {"VCC", "GND"}) {
    auto* net = new oNet(sheet);
    net->SetNameAndClass(QString::fromLatin1(name), 0);
    sheet->Insert(net);
    auto* signal = new oSignal(pair.board->GetBoard());
    signal->SetName(QString::fromLatin1(name));
    auto* wire = new oWire(signal);
    wire->Set(0, 0, kStep, 0, 25400, 1, 0);
    signal->Insert(wire);
    pair.board->GetBoard()->Insert(signal);
  }
  const QString before = TestObjects::WrittenXml(*pair.board->GetBoard());
  // Nothing is queued. The driver is here to count, and 0 shows that the refusal comes before the
  // dialog.
  cModalDriver driver;
  QString name;
  EXPECT_FALSE(ConnectSignals(pair.board->GetBoard(), QStringLiteral("VCC GND"), name, false));
  EXPECT_EQ(driver.Handled(), 0) << "refused before any question";
  EXPECT_EQ(pair.answers.Texts(),
            QStringList{QStringLiteral("Can't backannotate this operation.\n\nPlease do this in the schematic!")});
  EXPECT_EQ(TestObjects::WrittenXml(*pair.board->GetBoard()), before);
}

// ---- The dialog

TEST(CombineNetsDialog, InitialRowAndClassButtons)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  cDesignRules* rules = drawing.GetDesignRules();
  rules->GetNetClass(1)->SetName(QStringLiteral("Power"));
  // The row is the first name that does not begin with the prefix, or 0 if all do, and the checked
  // class is that of this row. In the first case CLK is in row 1 with class 1, and the classes 0,
  // 1, 0 give two buttons, as equal ones share one.
  const struct {
    const char* what;
    QStringList names;
    QVector<int> classes;
    bool offer;
    int row;
    int checked;
    int buttons;
  } cases[] = {
      {"the first name without the prefix", {"N$1", "CLK", "DATA"}, {0, 1, 0}, true, 1, 1, 2},
      {"every name generated", {"N$4", "N$2"}, {1, 0}, true, 0, 1, 2},
      {"no class choice", {"N$4", "CLK"}, {0, 0}, false, 1, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty list of classes turns the class choice off. There is then no button group at all,
    // GetClassButtons returns null and GetNetClass gives -1, which callers must not take for a
    // class.
    cCombineNetsDialog dialog(nullptr, QStringLiteral("Net Segments"), c.names, QStringLiteral("N$"), c.classes,
                              c.offer ? rules->GetNetClasses() : QVector<QSharedPointer<cNetClass>>());
    EXPECT_EQ(dialog.GetNameList()->currentRow(), c.row);
    EXPECT_EQ(dialog.GetName(), c.names.at(c.row));
    EXPECT_EQ(dialog.GetNetClass(), c.checked);
    EXPECT_EQ(dialog.GetClassButtons() ? dialog.GetClassButtons()->buttons().size() : 0, c.buttons);
    EXPECT_TRUE(dialog.GetDialogName().isEmpty()) << "its size is not kept";
  }
}

// Activating a row, as a double click or Enter does, both chooses and accepts. The handler never
// presses OK, so Execute returning true shows that the activation closed the dialog.
TEST(CombineNetsDialog, ActivatingARowAcceptsWithItsClass)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  drawing.GetDesignRules()->GetNetClass(1)->SetName(QStringLiteral("Power"));
  cCombineNetsDialog dialog(nullptr, QStringLiteral("Signals"), {QStringLiteral("VCC"), QStringLiteral("GND")},
                            QStringLiteral("S$"), {1, 0}, drawing.GetDesignRules()->GetNetClasses());
  cModalDriver driver;
  driver.Queue([&](QWidget*) {
    // Row 1 is made current first, away from the preselected VCC in row 0. The result must then be
    // GND with its own class 0, not the class 1 checked at the start.
    dialog.GetNameList()->setCurrentRow(1);
    emit dialog.GetNameList()->itemActivated(dialog.GetNameList()->item(1));
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetName(), QStringLiteral("GND"));
  EXPECT_EQ(dialog.GetNetClass(), 0);
}

} // namespace NetStuffTest

namespace NetStuffTest {

// ---- Picking pads

struct tPickBoard {
  // Declared before the drawing, so it is already there to catch messages while the file is loaded
  // and is destroyed after it.
  cMessageAnswers answers;
  std::unique_ptr<oDrawing> drawing;
  tPickBoard()
  {
    drawing.reset(LoadDrawingFromXml(QStringLiteral("signal.brd"),
                                     QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/signal.brd"))),
                                     nullptr));
  }
  // Null if the file could not be loaded. The test checks this before it uses the board, so a
  // missing file ends as a failed assertion and not as a crash.
  oBoard* Board() { return drawing ? drawing->GetBoard() : nullptr; }
};

// Pick answers in two stages. One nearest pad is returned at once; two at the same distance make
// the picker remember both and return ppChoosing. Next then moves on to the other one, and the
// following Pick returns it.
TEST(PadPicker, TheNearestPadOrAChoiceBetweenEqualOnes)
{
  // Coordinates in one millimetre, so the table can be written in the unit of the message: x = 10
  // becomes 3200000 and is shown as 10 again.
  constexpr int32_t mm = 320000;
  const struct {
    const char* what;
    double x, y;
    bool queued;
    int result;
    const char* pad;
    const char* message;
  } cases[] = {
      {"on a pad", 9.05, 30, false, cPadPicker::ppPicked, "R1.1", nullptr},
      {"nearest of all", 19, 20, false, cPadPicker::ppPicked, "R2.2", nullptr},
      {"between two equal pads, clicked", 10, 30, false, cPadPicker::ppChoosing, "R1.1", nullptr},
      {"between two equal pads, from a line", 10, 30, true, cPadPicker::ppChoosing, "R1.1",
       "Pad selection at (10 30) is ambiguous!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPickBoard b;
    ASSERT_NE(b.Board(), nullptr);
    // An event waiting in the queue means that the point came from a typed line. Nobody is then
    // there to click through the pads, so the ambiguity is reported; with an empty queue the
    // choice starts silently.
    CommandQueue pending;
    if (c.queued)
      QueueCommand(pending, new cEvent(evEndOfLine), false);
    cPadPicker picker;
    picker.Init(b.Board(), nullptr, &pending);
    oElement* element = nullptr;
    oContact* pad = nullptr;
    EXPECT_EQ(picker.Pick(element, pad, int32_t(c.x * mm), int32_t(c.y * mm)), c.result);
    EXPECT_EQ(b.answers.Texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    if (c.result == cPadPicker::ppChoosing) {
      EXPECT_EQ(picker.GetCandidates().size(), 2u);
      ASSERT_TRUE(picker.Next());
      // While a choice is open, Pick confirms the current candidate and ignores the coordinates,
      // here 0, 0. It also ends the choice, so the next Pick would search again.
      ASSERT_EQ(picker.Pick(element, pad, 0, 0), cPadPicker::ppPicked) << "the point does not matter now";
      EXPECT_FALSE(picker.IsChoosing());
      EXPECT_EQ(element->GetName() + QLatin1Char('.') + pad->GetName(), QStringLiteral("R1.2")) << "the second";
      continue;
    }
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(element->GetName() + QLatin1Char('.') + pad->GetName(), QString::fromLatin1(c.pad));
  }

  // A board without parts has no nearest pad. That is ppNothing with a message, and Next returns
  // false because there are no candidates to step through.
  oDrawing empty;
  empty.InitNewDrawing(QStringLiteral("e"), emBoard);
  cMessageAnswers answers;
  cPadPicker picker;
  picker.Init(empty.GetBoard(), nullptr, nullptr);
  oElement* element = nullptr;
  oContact* pad = nullptr;
  EXPECT_EQ(picker.Pick(element, pad, 0, 0), cPadPicker::ppNothing);
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("No object selected!")});
  EXPECT_FALSE(picker.Next());
}

// ---- A look at the dialog

TEST(CombineNetsDialog, Screenshot)
{
  // CLK is the name without the prefix and has class 1, so the button of class 1 must be the
  // checked one, in its state and in the picture.
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  cDesignRules* rules = drawing.GetDesignRules();
  rules->GetNetClass(1)->SetName(QStringLiteral("Power"));
  cCombineNetsDialog dialog(nullptr, QStringLiteral("Net Segments"), {QStringLiteral("N$5"), QStringLiteral("CLK")},
                            QStringLiteral("N$"), {0, 1}, rules->GetNetClasses());
  const QImage picture = SaveScreenshot(&dialog, QStringLiteral("combine_nets_dialog"));
  ASSERT_FALSE(picture.isNull());
  // One picture point for each point of the widget. The cut-outs below rely on it, as they use
  // widget coordinates directly in the picture.
  EXPECT_EQ(picture.size(), dialog.size());
  ASSERT_NE(dialog.GetClassButtons(), nullptr);
  // The id of a button is its class number, not its position in the dialog.
  QAbstractButton* checked = dialog.GetClassButtons()->button(1);
  QAbstractButton* unchecked = dialog.GetClassButtons()->button(0);
  ASSERT_TRUE(checked && unchecked);
  EXPECT_TRUE(checked->isChecked());
  EXPECT_EQ(checked->text(), QStringLiteral("1 Power"));
  // The two indicators are drawn differently: the checked one carries its dot.
  const int side = checked->height();
  // Both squares use the height of the same button as their side. Pictures of different sizes
  // would compare as unequal whatever they show, and the check would say nothing about the
  // indicators.
  const QImage on = picture.copy(QRect(checked->mapTo(&dialog, QPoint(0, 0)), QSize(side, side)));
  const QImage off = picture.copy(QRect(unchecked->mapTo(&dialog, QPoint(0, 0)), QSize(side, side)));
  EXPECT_NE(on, off);
  EXPECT_GT(dialog.GetNameList()->height(), 0);
}

} // namespace NetStuffTest
