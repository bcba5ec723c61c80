// The ripup tool utilities on the ripup board: what each ripup turns into airwires,
// removes or keeps, how many undo steps it leaves, and that undo restores the board.
#include "ripup_board.h"

#include "routing/ripuptoolutils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

using RipupBoard::tRipupBoard;
namespace R = RipupToolUtils;

// Checks the ripup functions by their effect on a signal's copper. Each test builds its own board,
// takes the undo count or the board text where it needs them, calls one or more functions and
// compares the text of Copper(), in which A is an airwire, W a wire with its layer and V a via.
// That text is sorted, so the expected strings do not depend on the order of the wires in the
// signal. Where undo is tested, UNDO is typed as a command and the whole board text must match the
// one taken before the ripup.
class RipupToolUtilsTest : public RouteBoard::tFreshPolygonMap {};

// One step count taken before all the calls covers them together: a single step left by any
// refused call would fail the last line.
TEST_F(RipupToolUtilsTest, NullAndSignallessObjectsAnswerFalseWithoutAStep)
{
  tRipupBoard b;
  const int steps = b.UndoSteps();
  EXPECT_FALSE(R::RipupPolygon(nullptr));
  EXPECT_FALSE(R::RipupWire(nullptr));
  EXPECT_FALSE(R::RipupVia(nullptr));
  EXPECT_FALSE(R::RipupObject(nullptr));
  EXPECT_FALSE(R::RipupSignal(nullptr));
  EXPECT_FALSE(R::RipupConnectedCopper(nullptr, false));
  EXPECT_FALSE(R::RipupSignalCopper(nullptr, true, 0, false));
  // An element is no copper of a signal.
  EXPECT_FALSE(R::RipupObject(b.Element("R1")));
  EXPECT_FALSE(R::RipupSignal(b.Element("R1")));
  EXPECT_EQ(b.UndoSteps(), steps);
}

TEST_F(RipupToolUtilsTest, GetSignalOfCopperContactsAndSignals)
{
  tRipupBoard b;
  oSignal* gnd = b.Signal("GND");
  EXPECT_EQ(R::GetSignal(gnd), gnd);
  EXPECT_EQ(R::GetSignal(b.WireOf("GND", 0)), gnd);
  EXPECT_EQ(R::GetSignal(b.ViaOf("GND", 0)), gnd);
  EXPECT_EQ(R::GetSignal(b.Pin("R2", "1")), gnd);
  EXPECT_EQ(R::GetSignal(b.Pin("R2", "2")), b.Signal("VCC"));
  // R1 has contacts on both GND and VCC, so an element has no single signal to answer with.
  EXPECT_EQ(R::GetSignal(b.Element("R1")), nullptr);
  EXPECT_EQ(R::GetSignal(nullptr), nullptr);
}

// The answer true does not mean that something changed: an airwire and a locked wire both give
// true and leave the board text as it was.
TEST_F(RipupToolUtilsTest, WiresBecomeAirwiresLockedAndAirwiresStayAndAnswerTrue)
{
  tRipupBoard b;
  oWire* vcc = b.WireOf("VCC", 0);
  ASSERT_TRUE(vcc);
  const int steps = b.UndoSteps();
  EXPECT_TRUE(R::RipupWire(vcc));
  EXPECT_TRUE(vcc->IsAirWire());
  // A ripped up wire stays the same object, so the pointer is still good; it moves to layer 19 and
  // its width drops to 0.
  EXPECT_EQ(vcc->layer, 19);
  EXPECT_EQ(vcc->width, 0);
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  // Again on the airwire: true, nothing changes.
  const QString before = b.BoardXml();
  EXPECT_TRUE(R::RipupWire(vcc));
  EXPECT_EQ(b.BoardXml(), before);

  oWire* locked = b.WireOf("LCK", 0);
  ASSERT_TRUE(locked);
  EXPECT_TRUE(R::RipupWire(locked));
  EXPECT_FALSE(locked->IsAirWire());
  EXPECT_EQ(b.BoardXml(), before);
}

// With V1 gone, the wires on layers 1 and 16 still meet at (10, 15) but on different layers, so an
// airwire from that point to itself keeps them joined. V2 has only the stub on layer 16, so
// nothing needs joining and no airwire appears.
TEST_F(RipupToolUtilsTest, ViasLeaveAZeroLengthAirwireOnlyWhereTheyJoinedTwo)
{
  const struct {
    size_t via;
    const char* copperAfter;
  } cases[] = {
      // V1 joins the wires on 1 and 16.
      {0, "A 10,15>10,15; V 5,20; W 10,10>10,15 L1; W 10,15>10,20 L16; W 10,20>5,20 L16"},
      // V2 ends the stub alone.
      {1, "V 10,15; W 10,10>10,15 L1; W 10,15>10,20 L16; W 10,20>5,20 L16"},
  };
  for (const auto& c : cases) {
    tRipupBoard b;
    oVia* via = b.ViaOf("GND", c.via);
    ASSERT_TRUE(via);
    // The span is copied before the ripup takes the via out of the signal; the zero-length airwire
    // must carry the same layers as its extent.
    const uint8_t span = uint8_t(via->GetSpan());
    const QString before = b.BoardXml();
    EXPECT_TRUE(R::RipupVia(via)) << c.via;
    EXPECT_EQ(b.Copper("GND"), QLatin1String(c.copperAfter)) << c.via;
    for (oWire* wire : b.Children<oWire>("GND", &oAny::ToWire))
      if (wire->IsZeroLengthAirWire())
        EXPECT_EQ(wire->extent, span);
    b.Type(QStringLiteral("UNDO;"));
    EXPECT_EQ(b.BoardXml(), before) << c.via;
  }
}

TEST_F(RipupToolUtilsTest, ALockedViaIsRefused)
{
  tRipupBoard b;
  oVia* via = b.ViaOf("GND", 0);
  ASSERT_TRUE(via);
  via->SetLocked(true);
  // The count is taken after locking, so only the two refused ripups are measured.
  const int steps = b.UndoSteps();
  EXPECT_FALSE(R::RipupVia(via));
  EXPECT_FALSE(R::RipupObject(via));
  EXPECT_TRUE(b.ViaOf("GND", 0));
  EXPECT_EQ(b.UndoSteps(), steps);
}

TEST_F(RipupToolUtilsTest, AnOutlineEdgeRipsUpItsPolygonFillOnlyWithoutAStep)
{
  tRipupBoard b;
  oPolygon* polygon = b.Poured("GND");
  ASSERT_TRUE(polygon);
  ASSERT_TRUE(polygon->IsCalculated());
  oWire* edge = nullptr;
  // Keeps the first child that is a wire; the later ones are passed over because edge is already
  // set.
  for (cObjectListIterator it(const_cast<cObjectList&>(polygon->GetChildren())); oAny* child = it.Current(); it.Next())
    if (!edge)
      edge = child->ToWire();
  ASSERT_TRUE(edge);
  // Counted after the fill is poured, so that only the ripup is measured. It drops the fill and
  // leaves the outline edge an ordinary wire on layer 1.
  const int steps = b.UndoSteps();
  EXPECT_TRUE(R::RipupObject(edge));
  EXPECT_FALSE(polygon->IsCalculated());
  EXPECT_FALSE(edge->IsAirWire());
  EXPECT_EQ(edge->layer, 1);
  EXPECT_EQ(b.UndoSteps(), steps);
}

// From the wire on layer 1, the run over all layers goes through V1 to the pad R2-1: both wires
// and V1 give way to one airwire 10,10>10,20, and the stub beyond the pad stays. With the same
// layer only, the run ends at V1, which stays, and just the first wire changes. A via as the start
// with the same layer only is refused.
TEST_F(RipupToolUtilsTest, ConnectedCopperStopsAtPadsAndWithSameLayerAtVias)
{
  const struct {
    const char* name;
    bool via; // start at V1 instead of the wire on layer 1
    bool sameLayerOnly;
    bool result;
    const char* copperAfter;
  } cases[] = {
      {"all layers", false, false, true, "A 10,10>10,20; V 5,20; W 10,20>5,20 L16"},
      {"same layer", false, true, true, "A 10,10>10,15; V 10,15; V 5,20; W 10,15>10,20 L16; W 10,20>5,20 L16"},
      {"via, same layer", true, true, false, "V 10,15; V 5,20; W 10,10>10,15 L1; W 10,15>10,20 L16; W 10,20>5,20 L16"},
      {"via, all layers", true, false, true, "A 10,10>10,20; V 5,20; W 10,20>5,20 L16"},
  };
  for (const auto& c : cases) {
    tRipupBoard b;
    oAny* start = c.via ? static_cast<oAny*>(b.ViaOf("GND", 0)) : b.WireOf("GND", 0);
    ASSERT_TRUE(start) << c.name;
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    EXPECT_EQ(R::RipupConnectedCopper(start, c.sameLayerOnly), c.result) << c.name;
    EXPECT_EQ(b.Copper("GND"), QLatin1String(c.copperAfter)) << c.name;
    EXPECT_EQ(b.UndoSteps(), steps + (c.result ? 1 : 0)) << c.name << ": one step, the wires' and vias' nested in it";
    // Typed after the refused case as well, where the text must also equal the one from before.
    b.Type(QStringLiteral("UNDO;"));
    EXPECT_EQ(b.BoardXml(), before) << c.name;
  }
}

TEST_F(RipupToolUtilsTest, ConnectedCopperOfTwoWiresOfOneRunAndOfContacts)
{
  tRipupBoard b;
  // Both wires belong to the same run, so handing over the two of them gives the single airwire
  // that one of them alone would give.
  EXPECT_TRUE(R::RipupConnectedCopperOfObjects({b.WireOf("GND", 0), b.WireOf("GND", 1)}, false));
  EXPECT_EQ(b.Copper("GND"), QLatin1String("A 10,10>10,20; V 5,20; W 10,20>5,20 L16"));

  tRipupBoard c;
  // From R2-1 on layer 16 only: the wire to V1 and the stub to V2, both vias kept.
  EXPECT_TRUE(R::RipupContactConnections(c.Pin("R2", "1"), true));
  EXPECT_EQ(c.Copper("GND"), QLatin1String("A 10,15>10,20; A 5,20>10,20; V 10,15; V 5,20; W 10,10>10,15 L1"));
  EXPECT_FALSE(R::RipupContactConnections(nullptr, true));

  tRipupBoard d;
  // The element's connections end at the first via: on GND only the wire up to V1 changes, while
  // VCC has no via and is ripped up from pad to pad.
  EXPECT_TRUE(R::RipupElementConnections(d.Element("R1")));
  EXPECT_EQ(d.Copper("GND"), QLatin1String("A 10,10>10,15; V 10,15; V 5,20; W 10,15>10,20 L16; W 10,20>5,20 L16"));
  EXPECT_EQ(d.Copper("VCC"), QLatin1String("A 13,10>13,20"));
  // The locked wire is handed over and stays.
  EXPECT_TRUE(R::RipupElementConnections(d.Element("U1")));
  EXPECT_EQ(d.Copper("LCK"), QLatin1String("W 40,10>43,10 L1"));
}

// On GND all wires and vias go, and one airwire between the contacts R1-1 and R2-1 remains; the
// stub leaves none, since V2 leads to no contact. FREE has no contact references, so its copper
// stays although the answer is true.
TEST_F(RipupToolUtilsTest, WholeSignalNeedsContactReferencesForItsWires)
{
  const struct {
    const char* signal;
    const char* copperAfter;
  } cases[] = {
      {"GND", "A 10,10>10,20"},
      {"FREE", "V 25,40; W 20,40>25,40 L1"},
  };
  for (const auto& c : cases) {
    tRipupBoard b;
    oPolygon* polygon = b.Poured("GND");
    ASSERT_TRUE(polygon && polygon->IsCalculated());
    const QString before = b.BoardXml();
    const int steps = b.UndoSteps();
    EXPECT_TRUE(R::RipupSignal(b.Signal(c.signal))) << c.signal;
    EXPECT_EQ(b.Copper(c.signal), QLatin1String(c.copperAfter)) << c.signal;
    // Ripping up GND drops its polygon's fill; ripping up FREE must leave the fill of GND alone.
    EXPECT_EQ(polygon->IsCalculated(), strcmp(c.signal, "GND") != 0) << c.signal;
    if (strcmp(c.signal, "GND") == 0) {
      EXPECT_EQ(b.UndoSteps(), steps + 1);
      b.Type(QStringLiteral("UNDO;"));
      EXPECT_EQ(b.BoardXml(), before);
    }
  }
}

// A mask of 0 filters nothing. Each wire becomes an airwire of its own, stub included, unlike the
// single airwire of a whole signal ripup. Hidden layer 16 keeps the wires on it but not the vias,
// which stay only when layer 18 is hidden. With polygons only, the fill is dropped though the
// answer is false.
TEST_F(RipupToolUtilsTest, SignalCopperKeepsHiddenLayersPolygonsAndWhatTheMaskLeavesOut)
{
  const struct {
    const char* name;
    QList<int> hidden;
    unsigned mask;
    bool polygonsOnly;
    bool result;
    bool fillKept;
    const char* copperAfter;
  } cases[] = {
      {"all shown", {}, 0, false, true, true, "A 10,10>10,15; A 10,15>10,20; A 10,20>5,20"},
      {"bottom hidden", {16}, 0, false, true, true, "A 10,10>10,15; W 10,15>10,20 L16; W 10,20>5,20 L16"},
      {"vias hidden", {18}, 0, false, true, true, "A 10,10>10,15; A 10,15>10,20; A 10,20>5,20; V 10,15; V 5,20"},
      {"mask matches nothing", {}, 0x4000, false, false, true, "V 10,15; V 5,20; W 10,10>10,15 L1; W 10,15>10,20 L16; W 10,20>5,20 L16"},
      {"polygons only", {}, 0, true, false, false, "V 10,15; V 5,20; W 10,10>10,15 L1; W 10,15>10,20 L16; W 10,20>5,20 L16"},
  };
  for (const auto& c : cases) {
    tRipupBoard b(c.hidden);
    oPolygon* polygon = b.Poured("GND");
    ASSERT_TRUE(polygon && polygon->IsCalculated()) << c.name;
    EXPECT_EQ(R::RipupSignalCopper(b.Signal("GND"), true, c.mask, c.polygonsOnly), c.result) << c.name;
    EXPECT_EQ(b.Copper("GND"), QLatin1String(c.copperAfter)) << c.name;
    EXPECT_EQ(polygon->IsCalculated(), c.fillKept) << c.name;
  }
}

TEST_F(RipupToolUtilsTest, TheMaskTakesOnlyMarkedCopper)
{
  tRipupBoard b;
  // Only the wire from V1 to R2-1 is marked, so the other wires and both vias lack the flag and
  // stay.
  b.WireOf("GND", 1)->SetFlagsRecursive(ofVisited, true);
  EXPECT_TRUE(R::RipupSignalCopper(b.Signal("GND"), true, ofVisited, false));
  EXPECT_EQ(b.Copper("GND"), QLatin1String("A 10,15>10,20; V 10,15; V 5,20; W 10,10>10,15 L1; W 10,20>5,20 L16"));
}

// R1 and R2 share GND and VCC, and both are ripped up within one step. The GND run goes through
// V1, which is removed; the stub to V2 is not on the way between the two elements and stays.
TEST_F(RipupToolUtilsTest, BetweenComponentsTakesTheSharedConnectionsInOneStep)
{
  tRipupBoard b;
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  EXPECT_TRUE(R::RipupBetweenComponents(b.Element("R1"), b.Element("R2")));
  EXPECT_EQ(b.Copper("GND"), QLatin1String("A 10,10>10,20; V 5,20; W 10,20>5,20 L16"));
  EXPECT_EQ(b.Copper("VCC"), QLatin1String("A 13,10>13,20"));
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  b.Type(QStringLiteral("UNDO;"));
  EXPECT_EQ(b.BoardXml(), before);

  // R1 and R3 share no signal: nothing, and the board is as it was.
  EXPECT_FALSE(R::RipupBetweenComponents(b.Element("R1"), b.Element("R3")));
  EXPECT_EQ(b.BoardXml(), before);
  EXPECT_FALSE(R::RipupBetweenComponents(b.Element("R1"), nullptr));
}

// The second call adds to what the first collected. A signal lists only the contacts of the
// elements handed in: GND has R1-1 but not R2-1, as R2 is never passed.
TEST_F(RipupToolUtilsTest, ContactsAreCollectedBySignal)
{
  tRipupBoard b;
  std::set<oSignal*> signalSet;
  std::map<oSignal*, std::vector<oContact*>> contacts;
  R::CollectContactsBySignal(b.Element("R1"), signalSet, contacts);
  R::CollectContactsBySignal(b.Element("R3"), signalSet, contacts);
  EXPECT_EQ(signalSet, (std::set<oSignal*>{b.Signal("GND"), b.Signal("VCC"), b.Signal("D0"), b.Signal("D1")}));
  EXPECT_EQ(contacts[b.Signal("GND")], std::vector<oContact*>{b.Pin("R1", "1")});
  EXPECT_EQ(contacts[b.Signal("D1")], std::vector<oContact*>{b.Pin("R3", "2")});
}
