/*
 * Builds wires under differing owners and checks how they exchange values with a property record.
 * Reading goes through GetProperties, which fills values and marks the kinds that are present.
 * Writing goes through ApplyPaintRoller, which works through the marked kinds and takes them out
 * of the record, leaving the rest to the owner. Further tests follow the links between wires and
 * persistent groups, which are held on both sides, by the group and by the wire. Coordinates are
 * whole drawing units, 320000 to the millimetre, and a stored curve counts millionths of a degree.
 */
#include "model/o_wire.h"

#include "UI/Inspector/PropertySet.h"
#include "geometry/units.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_net.h"
#include "model/o_polygo.h"
#include "model/o_segmen.h"
#include "model/o_signal.h"
#include "model/properties.h"
#include "settings.h"
#include "message_answers.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

namespace o_wire_properties_test {

// Drawing with layers, a root board, a millimetre grid and board settings. The board is created
// without a parent and handed to the drawing in the constructor; the struct itself never deletes
// it.
struct tInspectedBoard {
  oDrawing drawing;
  oBoard* board = new oBoard(nullptr);
  tInspectedBoard()
  {
    drawing.AddBoardLayers();
    drawing.InstallRootObject(board);
    oGrid mm;
    // Length texts follow the unit of the drawing's grid, so the grid is set to millimetres here.
    // A wire of 320000 units then reads "1"; another unit would change the length texts the tests
    // expect.
    mm.Set(0.01, 1, unitMm, unitMm, 0.1, unitMm, unitMm);
    drawing.GetGrid().CopyValuesFrom(mm);
    // A board's settings let wires join persistent groups.
    drawing.GetSettings().mode = emBoard;
  }
  oSignal* AddSignal(const QString& name)
  {
    oSignal* signal = new oSignal(nullptr);
    signal->SetName(name);
    board->Add(signal);
    return signal;
  }
};

// Makes a wire of width 100, continuous style and round cap, straight unless degrees are given.
// The owner is passed to the constructor and also gets the wire through Add, so the wire knows its
// owner and the owner lists the wire.
oWire* AddInspectedWire(oAny* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer, double degrees = 0)
{
  oWire* wire = new oWire(owner);
  wire->SetWithCurve(x1, y1, x2, y2, 100, layer, 0, degrees, true);
  owner->Add(wire);
  return wire;
}

// Turns the set into a vector in ascending order, so an expected list has to be sorted before the
// two are compared. The scan covers 0 to 255.
std::vector<int> KindsOf(const cLayerSet& set)
{
  std::vector<int> members;
  for (int n = 0; n < 256; ++n)
    if (set.Contains(n))
      members.push_back(n);
  return members;
}

// An owner that answers the paint roller as told and keeps the kinds left to it.
class tInspectedOwner : public TestObjects::tBox
{
public:
  // The set is copied at the moment of the call, so it shows what the wire had not yet taken out
  // of the record. The answer is set by the test, which can then see whether the wire passes it
  // on.
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override
  {
    left = record.present;
    return answer;
  }
  void GetProperties(PrimitiveAttributeValues& record, bool brief) const override
  {
    record.name = QStringLiteral("owner");
    // Without the mark the name would stay hidden, because GetName gives an empty text for a kind
    // that is not present.
    record.Mark(pkName);
  }
  bool CanChangeProperty(int) const override { return true; }
  bool answer = true;
  cLayerSet left;
};

} // namespace o_wire_properties_test

using namespace o_wire_properties_test;

// A value in the record counts only while its kind is marked. Take answers true once and removes
// the mark, so a second Take fails and GetName is empty again. This lets several objects work on
// one record in turn without applying a kind twice.
TEST(PropertySet, NameIsReadOnlyWhenTheKindIsPresent)
{
  PrimitiveAttributeValues record;
  record.name = QStringLiteral("GND");
  EXPECT_EQ(record.GetName(), QString());
  record.Mark(pkName);
  EXPECT_EQ(record.GetName(), QStringLiteral("GND"));
  EXPECT_TRUE(record.Take(pkName));
  EXPECT_FALSE(record.Take(pkName));
  EXPECT_EQ(record.GetName(), QString());
}

// Checks which kinds a wire reports under five owner and layer combinations. Kinds of the owner
// are mixed into the same set, so the expected list is the common part plus the extras of the row.
// The net wire, for example, lacks kinds 0 and 3, which the other rows have.
TEST(WireInspector, KindsAndValuesFollowTheWireKind)
{
  tInspectedBoard setup;
  oSignal* signal = setup.AddSignal(QStringLiteral("S"));
  oNet net;
  oSegment* segment = new oSegment(nullptr);
  net.Add(segment);
  oPolygon* polygon = new oPolygon(nullptr);
  signal->Add(polygon);

  // These ten kinds appear in each of the five rows below, whatever the owner.
  const std::vector<int> common = {1, 2, 67, 68, 69, 70, 71, 72, 76, 104};
  const struct {
    const char* what;
    oAny* owner;
    int layer;
    double degrees;
    std::vector<int> extra; // kinds beyond the common ones (all layers 0..255)
  } cases[] = {
    {"board line", setup.board, 21, 0, {0, 3, 61, 103}},
    // The owners' kinds come first: the signal's name, class and airwires switch, and
    // for an edge also its polygon's layer, pour, spacing and lock.
    {"signal arc", signal, 1, 90, {0, 3, 29, 48, 61, 66, 77, 101}},
    {"airwire", signal, 19, 0, {0, 3, 29, 48, 66, 103}},
    // A net wire shows the name and class of its net.
    {"net wire", segment, 91, 0, {29, 48, 61, 103}},
    {"polygon edge", polygon, 1, 0, {0, 3, 8, 10, 29, 48, 61, 66, 103}},
  };
  for (const auto& c : cases) {
    // The wire runs from (1000, 0) to (0, 1000) in each row, so x1 and y2 are both 1000 and a
    // record with swapped coordinates would show 0.
    oWire* wire = AddInspectedWire(c.owner, 1000, 0, 0, 1000, c.layer, c.degrees);
    PrimitiveAttributeValues record;
    wire->GetProperties(record);
    std::vector<int> expected = common;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(KindsOf(record.present), expected) << c.what;
    // Reading a wire must mark kinds as present but request no change, or a record that was merely
    // displayed could be taken for an edit.
    EXPECT_TRUE(record.toChange.IsEmpty()) << c.what;
    EXPECT_EQ(record.x1, 1000) << c.what;
    EXPECT_EQ(record.y2, 1000) << c.what;
  }

  // A polygon edge of the cut-out style does not show its style.
  oWire* cutout = AddInspectedWire(polygon, 0, 0, 500, 0, 1);
  cutout->style = WireKinds::CutoutStyle;
  PrimitiveAttributeValues record;
  cutout->GetProperties(record);
  EXPECT_FALSE(record.Has(pkStyle));
}

// Checks the derived texts. A 90 degree arc of radius 320000 is pi/2 millimetres long and reads
// "1.57". Directions count counter-clockwise from the positive x axis, so (-320000, 320000) gives
// 135. The wire to (1000, 577) is about 1155 units long, 0.0036 millimetres, which reads "0" at
// two decimals although its direction still has three.
TEST(WireInspector, TextsOfArcsDirectionsAndLengths)
{
  tInspectedBoard setup;
  const struct {
    int32_t x1, y1, x2, y2;
    double degrees;
    QStringList arcTexts; // centre x and y, start and end angle
    QString direction;
    int32_t radius;
    QString length; // in the grid's millimetres
  } cases[] = {
    {0, 320000, -320000, 0, 90, {"0", "0", "90", "180"}, "", 320000, "1.57"},
    {0, 0, 0, 320000, 0, {}, "90", 0, "1"},
    {0, 0, -320000, 320000, 0, {}, "135", 0, "1.41"},
    {0, 0, 1000, 577, 0, {}, "29.985", 0, "0"},
    {160000, 0, -160000, 0, -180, {"0", "0", "180", "360"}, "", 160000, "1.57"},
    {1600, 320000, 1600, 0, 0, {}, "270", 0, "1"},
  };
  for (const auto& c : cases) {
    oWire* wire = AddInspectedWire(setup.board, c.x1, c.y1, c.x2, c.y2, 21, c.degrees);
    PrimitiveAttributeValues record;
    wire->GetProperties(record);
    // A straight wire has no centre or angles, which the table writes as an empty list. For the
    // clockwise half circle the angles still read 180 to 360, since they are given
    // counter-clockwise.
    const QStringList arcTexts =
      record.Has(pkArc) ? QStringList{QString::number(record.arcCenterX), QString::number(record.arcCenterY),
                                      record.arcStartAngle, record.arcEndAngle}
                        : QStringList();
    EXPECT_EQ(arcTexts, c.arcTexts) << c.x2;
    EXPECT_EQ(record.wireAngle, c.direction) << c.x2;
    EXPECT_EQ(record.Has(pkRadius), c.radius != 0) << c.x2;
    EXPECT_EQ(record.radius, c.radius) << c.x2;
    EXPECT_EQ(record.wireLength, c.length) << c.x2;
    EXPECT_DOUBLE_EQ(record.curve, c.degrees) << c.x2;
    // The brief form leaves the centre, angles and direction out.
    PrimitiveAttributeValues brief;
    wire->GetProperties(brief, true);
    EXPECT_FALSE(brief.Has(pkArc));
    EXPECT_FALSE(brief.Has(pkWireDirection));
    EXPECT_EQ(brief.Has(pkRadius), c.radius != 0);
  }
}

// The name from the owner shows that GetProperties asks the owner as well. On the way back the
// wire takes width and cap, and the owner sees the name alone. The cap is taken out although this
// wire is straight and has no cap to change.
TEST(WireInspector, OwnerFillsFirstAndTakesWhatIsLeft)
{
  tInspectedOwner owner;
  oWire* wire = AddInspectedWire(&owner, 0, 0, 1000, 0, 21);
  PrimitiveAttributeValues record;
  wire->GetProperties(record);
  EXPECT_EQ(record.GetName(), QStringLiteral("owner"));

  PrimitiveAttributeValues roller;
  for (int kind : {pkWidth, pkName, pkCap})
    roller.Mark(kind);
  roller.width = 300;
  for (bool answer : {true, false}) {
    owner.answer = answer;
    // Applying empties the record of the kinds it handles, so each round works on a fresh copy.
    // The wire's result is the owner's answer, yet the width holds even when that answer is false.
    PrimitiveAttributeValues copy = roller;
    EXPECT_EQ(wire->ApplyPaintRoller(copy), answer);
    EXPECT_EQ(KindsOf(owner.left), std::vector<int>{pkName});
    EXPECT_EQ(wire->width, 300);
  }
}

// Applies one kind at a time to a fresh wire. A curve is rounded to millionths of a degree and has
// to stay below a whole turn: -359.999999 becomes -359999999, while 359.9999996 rounds up to
// 360000000 and leaves the wire straight. Unlike the file reader, the roller does not strip whole
// turns, so -400 gives 0 and not -40.
TEST(WirePaintRoller, AppliesEachKindAndTakesItOut)
{
  const struct {
    const char* what;
    int kind;
    void (*fill)(PrimitiveAttributeValues&);
    bool (*check)(const oWire&);
  } cases[] = {
    {"width", pkWidth, [](PrimitiveAttributeValues& r) { r.width = 250; }, [](const oWire& w) { return w.width == 250; }},
    {"style", pkStyle, [](PrimitiveAttributeValues& r) { r.style = 2; }, [](const oWire& w) { return w.style == 2; }},
    {"layer", pkLayer, [](PrimitiveAttributeValues& r) { r.layer = 22; }, [](const oWire& w) { return w.layer == 22; }},
    {"curve", pkCurve, [](PrimitiveAttributeValues& r) { r.curve = 45.5; },
     [](const oWire& w) { return w.curve == 45500000; }},
    {"invalid curve", pkCurve, [](PrimitiveAttributeValues& r) { r.curve = 360; }, [](const oWire& w) { return w.curve == 0; }},
    {"below a turn", pkCurve, [](PrimitiveAttributeValues& r) { r.curve = -359.999999; },
     [](const oWire& w) { return w.curve == -359999999; }},
    {"rounds to a whole turn", pkCurve, [](PrimitiveAttributeValues& r) { r.curve = 359.9999996; },
     [](const oWire& w) { return w.curve == 0; }},
    {"rounds to a whole turn backwards", pkCurve, [](PrimitiveAttributeValues& r) { r.curve = -359.9999996; },
     [](const oWire& w) { return w.curve == 0; }},
    {"more than a turn", pkCurve, [](PrimitiveAttributeValues& r) { r.curve = -400; },
     [](const oWire& w) { return w.curve == 0; }},
    {"not a number", pkCurve, [](PrimitiveAttributeValues& r) { r.curve = std::nan(""); },
     [](const oWire& w) { return w.curve == 0; }},
    {"locked", pkLocked, [](PrimitiveAttributeValues& r) { r.locked = true; }, [](const oWire& w) { return w.locked; }},
  };
  for (const auto& c : cases) {
    tInspectedBoard setup;
    oWire* wire = AddInspectedWire(setup.board, 0, 0, 320000, 0, 21);
    PrimitiveAttributeValues record;
    record.Mark(c.kind);
    c.fill(record);
    // Even a curve that cannot be used counts as handled: the result is true and the kind leaves
    // the record.
    EXPECT_TRUE(wire->ApplyPaintRoller(record)) << c.what;
    EXPECT_FALSE(record.Has(c.kind)) << c.what;
    EXPECT_TRUE(c.check(*wire)) << c.what;
  }

  // The cap of an arc, and the round cap that a straightened arc gets.
  tInspectedBoard setup;
  oWire* arc = AddInspectedWire(setup.board, 0, 0, 320000, 0, 21, 90);
  PrimitiveAttributeValues cap;
  cap.Mark(pkCap);
  cap.cap = 0;
  arc->ApplyPaintRoller(cap);
  EXPECT_EQ(arc->cap, 0);
  PrimitiveAttributeValues straighten;
  straighten.Mark(pkCurve);
  straighten.curve = 0;
  arc->ApplyPaintRoller(straighten);
  EXPECT_EQ(arc->curve, 0);
  EXPECT_EQ(arc->cap, 1);

  // An airwire refuses a width and keeps its locked flag.
  oSignal* signal = setup.AddSignal(QStringLiteral("A"));
  oWire* airwire = AddInspectedWire(signal, 0, 0, 1000, 0, 19);
  // The helper gives its wires a width of 100, so the zero width of an airwire has to be set by
  // hand before the refusal can be seen.
  airwire->width = 0;
  PrimitiveAttributeValues refused;
  refused.Mark(pkWidth);
  refused.width = 500;
  refused.Mark(pkLocked);
  refused.locked = true;
  airwire->ApplyPaintRoller(refused);
  EXPECT_EQ(airwire->width, 0);
  EXPECT_FALSE(airwire->locked);
  // Refused kinds are taken out as well, so they are not left over in the record.
  EXPECT_TRUE(refused.present.IsEmpty());
}

// Moves one or both ends through the record. When both move, the order matters: the first end may
// land where the second still is, and the wire would have no length in between.
TEST(WirePaintRoller, MovesTheEnds)
{
  const struct {
    const char* what;
    bool first, second;
    tPoint firstTarget, secondTarget;
    tPoint wantFirst, wantSecond;
  } cases[] = {
    {"first end", true, false, tPoint(0, 64000), tPoint(), tPoint(0, 64000), tPoint(320000, 0)},
    {"second end", false, true, tPoint(), tPoint(320000, 96000), tPoint(0, 0), tPoint(320000, 96000)},
    {"both", true, true, tPoint(32000, 0), tPoint(288000, 0), tPoint(32000, 0), tPoint(288000, 0)},
    // The first end goes where the second was: the second end is parked on the way.
    {"first onto second", true, true, tPoint(320000, 0), tPoint(640000, 0), tPoint(320000, 0),
     tPoint(640000, 0)},
  };
  for (const auto& c : cases) {
    tInspectedBoard setup;
    oWire* wire = AddInspectedWire(setup.board, 0, 0, 320000, 0, 21);
    PrimitiveAttributeValues record;
    if (c.first) {
      record.Mark(pkPosition);
      record.SetPoint(1, cPropertyPoint{0, 0, c.firstTarget.x, c.firstTarget.y});
    }
    if (c.second) {
      record.Mark(pkPosition2);
      // The last two numbers are a distance from the first two, not a position. To reach x 288000
      // from 320000 the record carries -32000.
      record.SetPoint(2, cPropertyPoint{320000, 0, c.secondTarget.x - 320000, c.secondTarget.y});
    }
    EXPECT_TRUE(wire->ApplyPaintRoller(record)) << c.what;
    EXPECT_EQ(wire->OneEnd(), c.wantFirst) << c.what;
    EXPECT_EQ(wire->OtherEnd(), c.wantSecond) << c.what;
    // Moving an end works with marks in the wire's flags, and none of them may stay behind.
    EXPECT_EQ(wire->GetFlags() & 0xFF, 0u) << c.what;
    EXPECT_TRUE(record.present.IsEmpty()) << c.what;
  }
}

// The target of the first end is the present position of the second. The request is refused as a
// whole: one message appears, both ends stay, and the width of 999 in the same record is not
// applied either.
TEST(WirePaintRoller, IdenticalEndsAreRefused)
{
  cMessageAnswers answers;
  tInspectedBoard setup;
  oWire* wire = AddInspectedWire(setup.board, 0, 0, 320000, 0, 21);
  PrimitiveAttributeValues record;
  record.Mark(pkPosition);
  record.SetPoint(1, cPropertyPoint{0, 0, 320000, 0});
  record.Mark(pkWidth);
  record.width = 999;
  EXPECT_FALSE(wire->ApplyPaintRoller(record));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("'From' and 'To' coordinates can't be identical")});
  EXPECT_EQ(wire->OneEnd(), tPoint(0, 0));
  EXPECT_EQ(wire->OtherEnd(), tPoint(320000, 0));
  EXPECT_EQ(wire->width, 100);
}

// The names say which groups the wire stays in. A name without a group, such as X, is ignored, and
// groups that are not named are left on both sides of the link. The second wire shares the groups
// to show that only the given wire is taken out.
TEST(WireGroups, ChangeGroupRefsLeavesUnlistedGroupsOnly)
{
  const struct {
    QStringList names;
    QStringList kept; // sorted
  } cases[] = {
    {{"B"}, {"B"}},
    {{"A", "C", "X"}, {"A", "C"}},
    {{}, {}},
    {{"A", "B", "C"}, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    tInspectedBoard setup;
    oWire* wire = AddInspectedWire(setup.board, 0, 0, 320000, 0, 21);
    oWire* other = AddInspectedWire(setup.board, 0, 0, 0, 320000, 21);
    std::vector<oBaseGroup*> groups;
    for (const char* name : {"A", "B", "C"}) {
      oBaseGroup* group = new oBaseGroup;
      group->SetName(QString::fromLatin1(name));
      setup.drawing.AddObject(group, setup.board, nullptr);
      for (oWire* member : {wire, other}) {
        // Membership has two halves, the group's member list and the wire's own list of groups,
        // and both are set here.
        ASSERT_TRUE(group->AddMember(member));
        ASSERT_TRUE(member->InsertToGroupsList(group));
      }
      groups.push_back(group);
    }
    wire->ChangeGroupRefs(c.names);
    QStringList kept = wire->GetGroupRefNames();
    kept.sort();
    EXPECT_EQ(kept, c.kept) << c.names.join(',').toStdString();
    for (oBaseGroup* group : groups) {
      EXPECT_EQ(group->GetMembers().contains(wire), c.kept.contains(group->GetName())) << group->GetName().toStdString();
      EXPECT_TRUE(group->GetMembers().contains(other));
    }
    EXPECT_EQ(other->GetGroupRefs().size(), 3);

    // The paint roller passes its name list on; groups are never joined.
    PrimitiveAttributeValues record;
    record.Mark(pkGroupRefs);
    record.groups = QStringList{"A", "B", "C"};
    wire->ApplyPaintRoller(record);
    kept = wire->GetGroupRefNames();
    kept.sort();
    EXPECT_EQ(kept, c.kept);
    EXPECT_FALSE(record.Has(pkGroupRefs));
  }
}

TEST(WireGroups, InspectorListsTheGroupsOfAWire)
{
  cMessageAnswers answers;
  tInspectedBoard setup;
  oWire* wire = AddInspectedWire(setup.board, 0, 0, 320000, 0, 21);
  PrimitiveAttributeValues none;
  wire->GetProperties(none);
  EXPECT_FALSE(none.Has(pkGroupRefs));
  oBaseGroup* group = new oBaseGroup;
  group->SetName(QStringLiteral("G1"));
  setup.drawing.AddObject(group, setup.board, nullptr);
  // Just the wire's own list is filled, without adding the wire to the group's members, which
  // shows that the inspector reads the groups from the wire.
  ASSERT_TRUE(wire->InsertToGroupsList(group));
  PrimitiveAttributeValues record;
  wire->GetProperties(record);
  EXPECT_TRUE(record.Has(pkGroupRefs));
  EXPECT_EQ(record.groups, QStringList{QStringLiteral("G1")});

  // Removing an object that is no member answers false.
  oWire* stranger = AddInspectedWire(setup.board, 0, 0, 0, 320000, 21);
  EXPECT_FALSE(group->RemoveObject(stranger));
  EXPECT_FALSE(answers.Contains(QStringLiteral("o_basegroup.cpp")));
  // A null object is a caller's mistake, reported as a failed check.
  EXPECT_FALSE(group->RemoveObject(nullptr));
  EXPECT_TRUE(answers.Contains(QStringLiteral("o_basegroup.cpp")));
}

// Splitting creates a new wire, which has to join the groups of the one it came from. The arc runs
// counter-clockwise from (0, 0) to (320000, 0) about (160000, 0), so its lowest point (160000,
// -160000) is the middle where it is cut.
TEST(WireGroups, APieceSplitOffAtAPointStaysInTheWiresGroups)
{
  const struct {
    const char* name;
    double degrees;
    tPoint at;
  } cases[] = {
    {"straight", 0, {160000, 0}},
    {"arc", 180, {160000, -160000}},
  };
  for (const auto& c : cases) {
    tInspectedBoard setup;
    oSignal* signal = setup.AddSignal(QStringLiteral("S"));
    oWire* wire = AddInspectedWire(signal, 0, 0, 320000, 0, 1, c.degrees);
    oBaseGroup* group = new oBaseGroup;
    group->SetName(QStringLiteral("G"));
    setup.drawing.AddObject(group, setup.board, nullptr);
    ASSERT_TRUE(group->AddObject(wire));
    signal->SplitWiresAt(cLayerSet(1), c.at.x, c.at.y, 0);
    std::vector<oWire*> pieces;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if (oWire* piece = child->ToWire())
        pieces.push_back(piece);
    ASSERT_EQ(pieces.size(), 2u) << c.name;
    for (oWire* piece : pieces)
      EXPECT_EQ(piece->GetGroupRefNames(), QStringList{QStringLiteral("G")}) << c.name;
  }
}

// The angles of an arc that starts and ends on whole degrees read as whole degrees: the
// rounding noise of the centre's construction must not show as "8.33763e-15".
TEST(WireInspector, ArcAnglesOnWholeDegreesShowNoRoundingNoise)
{
  tInspectedBoard setup;
  const int32_t r = 320000;
  const int32_t onCircle[4][2] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};
  for (int from = 0; from < 4; ++from)
    for (double curve : {90.0, -90.0, 180.0, -180.0}) {
      const int steps = int(std::abs(curve) / 90);
      // Picks the end point by quarter turns. From index 0 with -90 degrees, one step back is
      // three forward, which gives index 3, the point (0, -r).
      const int to = (from + (curve > 0 ? steps : 4 - steps)) % 4;
      oWire* wire = AddInspectedWire(setup.board, onCircle[from][0], onCircle[from][1], onCircle[to][0],
                                     onCircle[to][1], 21, curve);
      PrimitiveAttributeValues record;
      wire->GetProperties(record);
      ASSERT_TRUE(record.Has(pkArc)) << from << " " << curve;
      for (const QString& text : {record.arcStartAngle, record.arcEndAngle}) {
        bool whole = false;
        // The conversion fails for a text with a fraction or an exponent, so a tiny remainder is
        // caught here even though its value is almost zero.
        const int degrees = text.toInt(&whole);
        EXPECT_TRUE(whole && degrees % 90 == 0 && degrees > -360 && degrees <= 720)
          << from << " " << curve << ": " << text.toStdString();
      }
    }
}
