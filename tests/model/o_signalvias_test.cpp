/*
 * Checks how a signal places, replaces, removes or refuses vias where its wires end on copper of
 * other layers. The helpers build a small board as text, tEditBoard loads it, and SetViaTypes then
 * fixes which via spans exist, so it has to run before the action under test. The actions run
 * inside board.Step: direct calls on the signal, a group transformation, or a wire that is added
 * or moved. Results are read back from the signal's children, as span and position through
 * ViaSpans and as a wire count that reveals whether a passing wire was split.
 */
#include "model/o_signal.h"

#include "checks/dfvias.h"
#include "model/dflayers.h"
#include "model/o_group.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "settings.h"

#include "board_editing.h"
#include "scoped_setting.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace BoardEditingTest;

namespace {

// Wraps the given children in a signal S on a board that also carries the element R1. The body
// must be complete XML elements, since it goes between the signal tags unchanged.
QString ViaBoard(const QString& signalBody)
{
  return EditBoard(Element("R1", "P2", 12, 0),
                   QStringLiteral("<signal name=\"S\">\n") + signalBody + QStringLiteral("</signal>\n"));
}

// A layer setup of vias 1-16, 1-4 and 2-4, with every copper layer in use.
void SetViaTypes(oDrawing& drawing)
{
  // The settings belong to the loaded drawing, so callers apply this after loading and before
  // asking for vias.
  cDrawingSettings& settings = drawing.GetSettings();
  InitViaSpanTable(settings.viaSpans);
  // Spans count layers from 0 while the board text counts from 1: MakeViaSpan(0, 3) is the via
  // written 1-4, and MakeViaSpan(1, 3) is 2-4. A join between layers 1 and 5 therefore has only
  // the through via to choose from.
  for (const cViaSpan span : {ThroughViaSpan, MakeViaSpan(0, 3), MakeViaSpan(1, 3)})
    AddViaSpan(settings.viaSpans, span, false);
  // Layer numbers here count from 1, unlike the spans above. The flags are or-ed in, so bits
  // already set for a layer survive.
  for (int layer = 1; layer <= 16; ++layer) {
    settings.GetLayerInfo().flags[layer] |= 0x0F;
    settings.copperLayers.Insert(layer);
  }
}

// Takes the first match in child order, so a body with several wires on one layer must list the
// wanted one first. The result is null when the signal has no wire on that layer.
oWire* FirstWire(oSignal* signal, int layer)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire())
      if (wire->layer == layer)
        return wire;
  return nullptr;
}

// Lists the vias in child order as texts such as "1-16@10". The comparisons are against whole
// lists, so a surplus or missing via fails just as a wrong span does.
QStringList ViaSpans(const oSignal* signal)
{
  QStringList spans;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oVia* via = child->ToVia()) {
      int32_t x, y;
      via->GetCenter(x, y);
      // The integer division drops fractions of a millimetre, and y is left out, so test boards
      // keep their vias at whole millimetres in x.
      spans << QStringLiteral("%1@%2").arg(FormatViaSpan(via->GetSpan())).arg(x / kMm);
    }
  return spans;
}

// A square polygon of the signal from left to right (mm), y from -5 to 5.
QString Pour(int layer, int left, int right, const char* extra)
{
  // The extra text follows the layer attribute directly and must bring its own leading blank, as "
  // pour=\"cutout\"" does.
  QString text = QStringLiteral("<polygon width=\"0.3\" layer=\"%1\"%2>\n").arg(layer).arg(QString::fromLatin1(extra));
  for (const auto& corner : {std::make_pair(left, -5), std::make_pair(right, -5), std::make_pair(right, 5),
                             std::make_pair(left, 5)})
    text += QStringLiteral("<vertex x=\"%1\" y=\"%2\"/>\n").arg(corner.first).arg(corner.second);
  return text + QStringLiteral("</polygon>\n");
}

} // namespace

// Runs PlaceViasAtWireEnds on one wire per case and compares both the vias and the wire count. The
// count separates a via at existing wire ends from one that cuts a passing wire: in the first case
// the bottom wire runs from y -5 to 5 through (10, 0), so the via leaves two halves beside the top
// wire, which makes 3.
TEST(AutomaticVias, AWireEndGetsTheViaThatJoinsItsCopper)
{
  const QString top = QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n");
  struct tCase {
    const char* name;
    QString body;
    // FirstWire looks the wire up by this layer; the airwire case needs 19 because its other wire
    // lies on layer 16.
    int layer;  // of the wire whose ends are looked at
    QStringList vias;
    int wires;
  } const cases[] = {
      {"a bottom wire passing the end gets a through via",
       top + QStringLiteral("<wire x1=\"10\" y1=\"-5\" x2=\"10\" y2=\"5\" width=\"0.2\" layer=\"16\"/>\n"), 1,
       {QStringLiteral("1-16@10")}, 3},
      {"a via 2-4 is replaced by 1-4",
       top + QStringLiteral("<via x=\"10\" y=\"0\" extent=\"2-4\" drill=\"0.3\"/>\n"
                            "<wire x1=\"10\" y1=\"0\" x2=\"10\" y2=\"5\" width=\"0.2\" layer=\"4\"/>\n"),
       1, {QStringLiteral("1-4@10")}, 2},
      {"a lone via is removed", top + QStringLiteral("<via x=\"10\" y=\"0\" extent=\"1-16\" drill=\"0.3\"/>\n"), 1,
       {}, 1},
      {"nothing else at the end: no via", top, 1, {}, 1},
      // A pour of the signal is copper the via joins; one that misses the via, or a
      // cutout, is not.
      {"a via in the signal's bottom pour stays",
       top + QStringLiteral("<via x=\"10\" y=\"0\" extent=\"1-16\" drill=\"0.3\"/>\n") + Pour(16, 5, 15, ""), 1,
       {QStringLiteral("1-16@10")}, 1},
      {"a pour beside the via does not keep it",
       top + QStringLiteral("<via x=\"10\" y=\"0\" extent=\"1-16\" drill=\"0.3\"/>\n") + Pour(16, 20, 30, ""), 1,
       {}, 1},
      {"a cutout does not keep it",
       top + QStringLiteral("<via x=\"10\" y=\"0\" extent=\"1-16\" drill=\"0.3\"/>\n") +
           Pour(16, 5, 15, " pour=\"cutout\""),
       1, {}, 1},
      {"a through-hole pad joins every layer",
       QStringLiteral("<contactref element=\"R1\" pad=\"1\"/>\n"
                      "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n"
                      "<wire x1=\"10\" y1=\"0\" x2=\"10\" y2=\"5\" width=\"0.2\" layer=\"16\"/>\n"),
       1, {}, 2},
      {"an airwire changes nothing",
       QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0\" layer=\"19\"/>\n"
                      "<wire x1=\"10\" y1=\"-5\" x2=\"10\" y2=\"5\" width=\"0.2\" layer=\"16\"/>\n"),
       19, {}, 2},
  };
  for (const tCase& test : cases) {
    // A fresh board for each case keeps vias and split wires of one case out of the next.
    tEditBoard board(ViaBoard(test.body));
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    SetViaTypes(board.Drawing());
    oSignal* signal = board.Sig("S");
    oWire* wire = FirstWire(signal, test.layer);
    ASSERT_TRUE(wire) << test.name;
    board.Step([&] { signal->PlaceViasAtWireEnds(wire); });
    // The signal has to outlive the step even when its only via is removed; the checks below still
    // read through the pointer taken before the step.
    ASSERT_TRUE(board.Sig("S")) << test.name;
    EXPECT_EQ(ViaSpans(signal), test.vias) << test.name;
    EXPECT_EQ(CountChildren(signal, "Wire"), test.wires) << test.name;
  }
}

// A via needs free space on the layers it spans, not only on the two it joins. Layers 1 and 16
// need the through via, which a wire of T on layer 5 blocks at x = 10 but not at x = 11. Layers 1
// and 4 need only 1-4, which the bottom SMD does not block. The via 14-16 of T shares no layer
// with 1-4 and yet prevents it, so two vias may not sit on one point.
TEST(AutomaticVias, CopperOfOthersAtTheEndKeepsAViaFromLayersItWouldTouch)
{
  // The top wire of S ends at x = 10, where a wire of S on another layer passes.
  const QString top = QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n");
  // The first arg call fills both places marked %1, which makes the wire vertical at x; the second
  // fills the layer.
  const auto passing = [](int layer, int x) {
    return QStringLiteral("<wire x1=\"%1\" y1=\"-5\" x2=\"%1\" y2=\"5\" width=\"0.2\" layer=\"%2\"/>\n")
        .arg(x)
        .arg(layer);
  };
  const QString bottomSmd = Element("U1", "S1", 10, 0);
  struct tCase {
    const char* name;
    QString own;       // the copper of S beside the top wire
    QString elements;  // beside R1
    QString other;     // the children of signal T
    QStringList vias;
    int wires;  // of S: a placed via splits the wire it sits on
  } const cases[] = {
      {"another signal's inner wire at the end", passing(16, 10), QString(), passing(5, 10), {}, 2},
      {"another signal's inner wire beside the end", passing(16, 10), QString(), passing(5, 11),
       {QStringLiteral("1-16@10")}, 3},
      {"another signal's via at the end, on layers the via would not touch", passing(4, 10), QString(),
       QStringLiteral("<via x=\"10\" y=\"0\" extent=\"14-16\" drill=\"0.3\"/>\n"), {}, 2},
      {"an element's bottom SMD at the end", passing(15, 10), bottomSmd, QString(), {}, 2},
      {"a bottom SMD leaves a via that stays off the bottom", passing(4, 10), bottomSmd, QString(),
       {QStringLiteral("1-4@10")}, 3},
  };
  for (const tCase& test : cases) {
    tEditBoard board(EditBoard(Element("R1", "P2", 12, 0) + test.elements,
                               QStringLiteral("<signal name=\"S\">\n") + top + test.own +
                                   QStringLiteral("</signal>\n<signal name=\"T\">\n") + test.other +
                                   QStringLiteral("</signal>\n")));
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    SetViaTypes(board.Drawing());
    oSignal* signal = board.Sig("S");
    // The top wire is the only wire of S on layer 1 in these boards, so the lookup cannot pick the
    // passing wire.
    board.Step([&] { signal->PlaceViasAtWireEnds(FirstWire(signal, 1)); });
    EXPECT_EQ(ViaSpans(signal), test.vias) << test.name;
    EXPECT_EQ(CountChildren(signal, "Wire"), test.wires) << test.name;
  }
}

// Covers the query and the action separately: FindViaSpan reports which span would serve a point,
// and CreateVia then places or removes vias by explicit spans.
TEST(AutomaticVias, FindViaSpanAnswersTheSpansAndRefusesWhatNoViaServes)
{
  tEditBoard board(ViaBoard(QStringLiteral(
      "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n"
      "<wire x1=\"10\" y1=\"0\" x2=\"10\" y2=\"5\" width=\"0.2\" layer=\"3\"/>\n"
      "<wire x1=\"0\" y1=\"0\" x2=\"0\" y2=\"5\" width=\"0.2\" layer=\"5\"/>\n"
      "<via x=\"20\" y=\"0\" extent=\"1-16\" drill=\"0.3\"/>\n"
      "<wire x1=\"20\" y1=\"0\" x2=\"25\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n"
      "<wire x1=\"20\" y1=\"0\" x2=\"25\" y2=\"5\" width=\"0.2\" layer=\"16\"/>\n")));
  ASSERT_TRUE(board.Board());
  SetViaTypes(board.Drawing());
  oSignal* signal = board.Sig("S");
  // Where no via exists yet but one would serve, both spans come back equal, as with 1-4 at x =
  // 10. A refusal leaves both invalid.
  struct tCase {
    int32_t x;
    int layer;
    bool result;
    cViaSpan oldSpan, newSpan;
  } const cases[] = {
      {10, 1, true, MakeViaSpan(0, 3), MakeViaSpan(0, 3)},  // layer 3 reached by the via 1-4
      {0, 1, true, ThroughViaSpan, ThroughViaSpan},          // no 1-5 type: the through via joins 1 and 5
      {20, 1, false, InvalidViaSpan, InvalidViaSpan},        // a via joining two wired layers stays
      {10, 19, false, InvalidViaSpan, InvalidViaSpan},       // not a copper layer
  };
  for (const tCase& test : cases) {
    // The outputs start with values that no case expects, so a call that returned without writing
    // them would fail, also where it returns false.
    cViaSpan oldSpan = 0x55, newSpan = 0x55;
    bool inPad = true;
    EXPECT_EQ(signal->FindViaSpan(test.x * kMm, 0, test.layer, oldSpan, newSpan, inPad), test.result) << test.x;
    EXPECT_EQ(int(oldSpan), int(test.oldSpan)) << test.x;
    EXPECT_EQ(int(newSpan), int(test.newSpan)) << test.x;
    EXPECT_FALSE(inPad);
  }
  // The new via splits the wire that passes its place, so that it sits at wire ends.
  board.Step([&] {
    // The point (5, 0) lies inside the top wire from 0 to 10. Cutting it there raises the five
    // loaded wires to the six counted below.
    EXPECT_TRUE(signal->CreateVia(5 * kMm, 0, InvalidViaSpan, ThroughViaSpan, false, 0));
  });
  // The loaded via comes first and the new one after it, as the list follows child order.
  EXPECT_EQ(ViaSpans(signal), (QStringList{QStringLiteral("1-16@20"), QStringLiteral("1-16@5")}));
  EXPECT_EQ(CountChildren(signal, "Wire"), 6);
  // An invalid new span only removes: the vias at the point that share a layer with the old span.
  board.Step([&] { EXPECT_FALSE(signal->CreateVia(20 * kMm, 0, MakeViaSpan(15, 15), InvalidViaSpan, false, 0)); });
  // MakeViaSpan(15, 15) names the bottom layer alone, which the via 1-16 at x = 20 includes, so it
  // goes even though wires on layers 1 and 16 end there. The via at x = 5 is at another point and
  // stays.
  EXPECT_EQ(ViaSpans(signal), QStringList{QStringLiteral("1-16@5")});
}

// The same half-moved wire is finished once with a mirroring rotation and once with none. Only the
// mirrored pass may change the via, from 2-4 to the 1-4 that reaches the wire on layer 1.
TEST(AutomaticVias, AMirroredGroupFitsTheViaAtTheFixedEndOfAHalfMovedWire)
{
  for (const bool mirrored : {true, false}) {
    // The wire came onto the top side by the mirror; its fixed end sits on a via 2-4
    // that joins a wire on layer 3.
    tEditBoard board(ViaBoard(QStringLiteral(
        "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n"
        "<via x=\"10\" y=\"0\" extent=\"2-4\" drill=\"0.3\"/>\n"
        "<wire x1=\"10\" y1=\"0\" x2=\"10\" y2=\"5\" width=\"0.2\" layer=\"3\"/>\n")));
    ASSERT_TRUE(board.Board());
    SetViaTypes(board.Drawing());
    oSignal* signal = board.Sig("S");
    oWire* wire = FirstWire(signal, 1);
    ASSERT_TRUE(wire);
    cViaSpan oldSpan, newSpan;
    bool inPad;
    // The query runs before the update, while the via 2-4 is still in place, and its answer is
    // what the mirrored pass must produce. The wires on layers 1 and 3 need a span holding both,
    // hence 1-4.
    ASSERT_TRUE(signal->FindViaSpan(10 * kMm, 0, 1, oldSpan, newSpan, inPad));
    const QString answered = FormatViaSpan(newSpan) + QStringLiteral("@10");
    {
      // The inner block ends the group's life before the vias are compared.
      oGroup group(board.Board(), true);
      signal->SetFlags(0x200);
      wire->SetFlags(0x0F | 0x10);
      board.Step([&] { oGroup::UpdateBoardAfterTransform(&group, cRotation(mirrored ? cRotation::MirrorBit : 0)); });
      // Clears exactly the bits set on the wire above, 0x0F and 0x10 together, while the group
      // still exists.
      wire->ClearFlags(0x1F);
    }
    EXPECT_EQ(ViaSpans(signal), QStringList{mirrored ? answered : QStringLiteral("2-4@10")}) << mirrored;
    EXPECT_EQ(answered, QStringLiteral("1-4@10"));
  }
}

// Here the wire itself starts the via search, through ApplyConnections after being added or
// through PlaceTransformed when moved, instead of a direct call on the signal.
TEST(AutomaticVias, AWirePlacedOrMovedInASignalAsksForItsVias)
{
  // A top wire and a bottom wire passing x = 15; the top wire is added, or moved by 5.
  const QString bottom = QStringLiteral("<wire x1=\"15\" y1=\"-5\" x2=\"15\" y2=\"5\" width=\"0.2\" layer=\"16\"/>\n");
  struct tCase {
    const char* name;
    bool move;
    int32_t reach;  // where the top wire ends before the move
    QStringList vias;
    int wires;  // the via splits the bottom wire
  } const cases[] = {
      {"added onto the bottom wire", false, 15, {QStringLiteral("1-16@15")}, 3},
      {"added beside it", false, 14, {}, 2},
      {"moved onto it", true, 10, {QStringLiteral("1-16@15")}, 3},
  };
  for (const tCase& test : cases) {
    tEditBoard board(ViaBoard(bottom));
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    SetViaTypes(board.Drawing());
    oSignal* signal = board.Sig("S");
    oWire* wire = nullptr;
    board.Step([&] {
      wire = new oWire();
      wire->Set(0, 0, test.reach * kMm, 0, 640, 1, 0);
      // The wire must be in the signal before ApplyConnections is called, since that signal's
      // copper decides about the via.
      signal->Add(wire);
      if (!test.move) {
        EXPECT_TRUE(wire->ApplyConnections(nullptr)) << test.name;
      }
    });
    if (test.move) {
      // For the moved case the wire ends at x = 10, short of the bottom wire at 15, and has been
      // added without ApplyConnections.
      EXPECT_TRUE(ViaSpans(signal).isEmpty()) << "adding alone places nothing: " << test.name;
      board.Step([&] {
        oGroup group(wire, false);
        cRotation rotation;
        // Moving by 5 mm takes the wire from 0..10 to 5..15, so its right end lands on the bottom
        // wire.
        wire->PlaceTransformed(rotation, 0, 0, 5 * kMm, 0, true, &group);
      });
    }
    EXPECT_EQ(ViaSpans(signal), test.vias) << test.name;
    EXPECT_EQ(CountChildren(signal, "Wire"), test.wires) << test.name;
    // Undoes the last step alone. The moved case has two steps, so its wire stays, back at 0..10,
    // while the via must be gone.
    board.Log().Undo(false);
    EXPECT_TRUE(ViaSpans(signal).isEmpty()) << "undone: " << test.name;
  }
  // A wire of the board's own drawing, in no signal, passes the question on untouched.
  tEditBoard board(ViaBoard(bottom));
  ASSERT_TRUE(board.Board());
  SetViaTypes(board.Drawing());
  board.Step([&] {
    auto* wire = new oWire();
    wire->Set(0, 0, 15 * kMm, 0, 640, 1, 0);
    board.Board()->Add(wire);
    EXPECT_TRUE(wire->ApplyConnections(nullptr));
  });
  // The loose wire ends at x = 15 exactly on the bottom wire of S, yet S gets no via, because the
  // wire is not part of that signal.
  EXPECT_TRUE(ViaSpans(board.Sig("S")).isEmpty());
}

// A via that would sit in an SMD is accepted only as a micro via. That takes a via type reaching
// from the wire's layer to the SMD and a micro via drill that the rules allow; the cases remove
// one condition at a time.
TEST(AutomaticVias, AWireOnABottomSmdIsJoinedOnlyByAMicroVia)
{
  struct tCase {
    const char* name;
    int layer;         // of the wire ending on the SMD on layer 16
    int32_t microVia;  // the rules' micro via drill (below msDrill: micro vias exist)
    QStringList vias;
  } const cases[] = {
      {"15-16 as a micro via", 15, 50000, {QStringLiteral("15-16@10")}},
      {"no micro vias in the rules", 15, 3196800, {}},
      {"from the top only a through via reaches, which is never micro", 1, 50000, {}},
  };
  for (const tCase& test : cases) {
    tEditBoard board(EditBoard(Element("S", "S1", 10, 0),
                               QStringLiteral("<signal name=\"S\">\n<contactref element=\"S\" pad=\"1\"/>\n"
                                              "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"%1\"/>\n"
                                              "</signal>\n")
                                   .arg(test.layer)));
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    SetViaTypes(board.Drawing());
    // Adds the span 15-16 to the three common types. Without it, layers 15 and 16 would share only
    // the through via.
    AddViaSpan(board.Drawing().GetSettings().viaSpans, MakeViaSpan(14, 15), false);
    board.Drawing().GetDesignRules()->msMicroVia = test.microVia;
    oSignal* signal = board.Sig("S");
    oWire* wire = FirstWire(signal, test.layer);
    ASSERT_TRUE(wire) << test.name;
    cViaSpan oldSpan, newSpan;
    bool inPad = false;
    // Asked before the vias are placed, so inPad describes the bare SMD. The result is not checked
    // here; only inPad is, and it must be true just where a micro via follows.
    signal->FindViaSpan(10 * kMm, 0, test.layer, oldSpan, newSpan, inPad);
    EXPECT_EQ(inPad, !test.vias.isEmpty()) << test.name;
    board.Step([&] { signal->PlaceViasAtWireEnds(wire); });
    EXPECT_EQ(ViaSpans(signal), test.vias) << test.name;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next()) {
      if (const oVia* via = child->ToVia()) {
        // The loop has nothing to check where no via is expected; the span comparison above covers
        // those cases.
        EXPECT_EQ(via->GetDrill(), test.microVia) << "the micro via drill: " << test.name;
      }
    }
  }
}

// Places the same through via with the option on and off and tells from the drill alone where its
// size came from: the design rules' msDrill or the first entry of the via drill list in the
// settings.
TEST(AutomaticVias, WithAutomaticDrillsTheViaTakesTheNetClassMinimum)
{
  for (const char* automatic : {"1", "0"}) {
    // Declared inside the loop, so the option value lasts for one pass only.
    const cScopedSetting setting("Option.AutoSetRouteWidthAndDrill", automatic);
    tEditBoard board(ViaBoard(QStringLiteral(
        "<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0.2\" layer=\"1\"/>\n"
        "<wire x1=\"10\" y1=\"-5\" x2=\"10\" y2=\"5\" width=\"0.2\" layer=\"16\"/>\n")));
    ASSERT_TRUE(board.Board()) << board.loaded.report.toStdString();
    SetViaTypes(board.Drawing());
    board.Drawing().GetDesignRules()->msDrill = 123456;
    oSignal* signal = board.Sig("S");
    board.Step([&] { signal->PlaceViasAtWireEnds(FirstWire(signal, 1)); });
    const oVia* via = nullptr;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if (child->ToVia())
        via = child->ToVia();
    ASSERT_TRUE(via) << automatic;
    // Falls back to 0 for a negative list entry, so the expected drill is not below zero.
    const int32_t settingsDrill = std::max(GetParameterListValue(board.Drawing().GetSettings().viaDrill, 0), 0);
    // If both sources held the same number, the check below could not tell them apart.
    ASSERT_NE(settingsDrill, 123456);
    EXPECT_EQ(via->GetDrill(), *automatic == '1' ? 123456 : settingsDrill) << automatic;
  }
}
