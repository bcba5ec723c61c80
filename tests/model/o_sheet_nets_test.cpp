#include "model/o_sheet.h"

#include "checks/o_projec.h"
#include "commands/undo.h"
#include "geometry/overlap.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "model/o_bus.h"
#include "model/o_group.h"
#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_pinref.h"
#include "model/o_port.h"

#include "test_objects.h"
#include "scoped_setting.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace o_sheet_nets_test {

constexpr int32_t mm = 320000;
constexpr int32_t g = 812800;  // 2.54 mm

// A port at a fixed point of the module, whatever its frame.
// The distance of the pins of the test symbol from its origin and from each other.
constexpr int32_t kPinStep = 254000;

struct tNets : TestSchematic::tSchematicDrawing {
  cMessageAnswers answers;
  oDevice* device = nullptr;
  oSymbol* symbol = nullptr;

  explicit tNets(int sheets = 1) : tSchematicDrawing(sheets) {}

  // Module "M" with its port "P", and the instance "MI" of it on the first sheet.
  std::pair<oModInst*, TestSchematic::tPort*> ModuleInstanceWithPort()
  {
    auto* module = new oModule(Schematic());
    module->SetName(QStringLiteral("M"));
    Schematic()->Insert(module);
    auto* port = new TestSchematic::tPort(module, 0, 0);
    port->SetName(QStringLiteral("P"));
    module->Insert(port);
    auto* modInst = new oModInst(Sheet());
    modInst->SetName(QStringLiteral("MI"));
    modInst->SetModule(module);
    Sheet()->Insert(modInst);
    return {modInst, port};
  }

  oNet* Net(const QString& name, int netClass = 0, int sheet = 1)
  {
    auto* net = new oNet(Sheet(sheet));
    net->SetNameAndClass(name, uint8_t(netClass));
    Sheet(sheet)->Insert(net);
    return net;
  }
  oJunction* Dot(oSegment* segment, int32_t x, int32_t y)
  {
    auto* junction = new oJunction(segment);
    junction->Set(x, y, kNetLayer);
    segment->Insert(junction);
    return junction;
  }
  oLabel* Label(oSegment* segment, int32_t x, int32_t y)
  {
    auto* label = new oLabel(segment);
    label->Set(x, y, 1778 * 320, 8, 0, cRotation(), 95, false);
    segment->Insert(label);
    return label;
  }
  oBus* Bus(const QString& name, int sheet = 1)
  {
    auto* bus = new oBus(Sheet(sheet));
    bus->name = name;
    Sheet(sheet)->Insert(bus);
    return bus;
  }
  // A part of a two-pin symbol whose pins have the names and directions given, placed
  // so that pin 1 lies at the point (pin 2 lies kPinStep to its right).
  oInstance* Gate(const QString& part, int32_t x, int32_t y, const QString& pin1 = QStringLiteral("1"),
                  int direction1 = pdPas, const QString& pin2 = QStringLiteral("2"), int direction2 = pdPas,
                  int addLevel = addNext, int gates = 1)
  {
    oDevice* own = AddDevice(QStringLiteral("D") + part);
    oSymbol* shape = AddSymbol(own);
    auto* first = shape->FindPin(QStringLiteral("1"));
    auto* second = shape->FindPin(QStringLiteral("2"));
    first->SetName(pin1);
    first->SetDirection(direction1);
    second->SetName(pin2);
    second->SetDirection(direction2);
    for (int i = 1; i <= gates; ++i)
      AddGate(own->GetDeviceSet(), QStringLiteral("G%1").arg(i), shape, addLevel);
    oPart* placed = AddPart(part, own);
    return Place(placed, QStringLiteral("G1"), x - kPinStep, y, cRotation());
  }
  oPinRef* Ref(oSegment* segment, oInstance* instance, const QString& pin)
  {
    auto* reference = new oPinRef(segment);
    reference->Set(instance, instance->GetGate()->GetSymbol()->FindPin(pin));
    segment->Insert(reference);
    return reference;
  }
  QString Snapshot() { return TestObjects::WrittenXml(*Schematic()); }
  QStringList Types() const
  {
    QStringList types;
    for (const QString& event : recorder.events)
      types << event.section(QLatin1Char(' '), 0, 0);
    return types;
  }
  // Undoes the last step and answers whether the schematic is as it was.
  bool UndoRestores(const QString& before)
  {
    Log().Undo(false);
    return Snapshot() == before;
  }
};

oSegment* SegmentOf(const oAny* owner, int index = 0)
{
  int i = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(owner->ToStructured()->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (i++ == index)
      return child->ToSegment();
  return nullptr;
}

int CountOf(const oSegment* segment, bool (*kind)(const oAny*))
{
  int count = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next())
    count += kind(child);
  return count;
}

bool IsWire(const oAny* object) { return object->ToWire() != nullptr; }
bool IsDot(const oAny* object) { return object->ToJunction() != nullptr; }
bool IsPinRef(const oAny* object) { return object->ToPinRef() != nullptr; }
bool IsLabel(const oAny* object) { return object->ToLabel() != nullptr; }

// ---- Renames and moves ----

TEST(SheetNetChanges, MovingASegmentToItsOwnNetDoesNothingAndTheOnlySegmentTakesItsNetAlong)
{
  tNets s;
  oNet* a = s.AddNet(QStringLiteral("N$1"));
  oNet* gnd = s.AddNet(QStringLiteral("GND"));
  const QString before = s.Snapshot();
  const int steps = s.Log().GetStepCount();
  bool moved = true;
  s.Step([&] { moved = s.Sheet()->MoveSegmentToNet(SegmentOf(a), QStringLiteral("N$1")); });
  EXPECT_FALSE(moved);
  EXPECT_TRUE(s.recorder.events.isEmpty());
  EXPECT_EQ(s.Log().GetStepCount(), steps);

  s.Step([&] { moved = s.Sheet()->MoveSegmentToNet(SegmentOf(a), QStringLiteral("GND")); });
  EXPECT_TRUE(moved);
  EXPECT_FALSE(s.Sheet()->FindNet(QStringLiteral("N$1")));
  EXPECT_EQ(gnd->GetChildren().Count(), 2);
  EXPECT_EQ(s.recorder.events,
            QStringList({QStringLiteral("18 Segment GND"), QStringLiteral("38  "), QStringLiteral("16 Net "),
                         QStringLiteral("35  ")}));
  EXPECT_TRUE(s.UndoRestores(before));
}

TEST(SheetNetChanges, RenamesMergeIntoAnExistingNetOrTakeTheClassOfTheNameElsewhere)
{
  struct Case {
    const char* to;
    bool onSheet;  // a net of the new name on the same sheet, else on sheet 2
    int expectedClass;
    int expectedNets;
  } cases[] = {{"B", true, 3, 1}, {"B", false, 3, 1}, {"C", false, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    tNets s(2);
    s.Net(QStringLiteral("A"), 1);
    s.Wire(s.Segment(s.Sheet()->FindNet(QStringLiteral("A"))), 0, 0, g, 0);
    oNet* b = s.Net(QStringLiteral("B"), 3, c.onSheet ? 1 : 2);
    s.Wire(s.Segment(b), 0, g, g, g);
    const QString before = s.Snapshot();
    bool renamed = false;
    s.Step([&] { renamed = s.Sheet()->RenameNet(QStringLiteral("A"), QLatin1String(c.to)); });
    EXPECT_TRUE(renamed);
    EXPECT_FALSE(s.Sheet()->FindNet(QStringLiteral("A")));
    const oNet* result = s.Sheet()->FindNet(QLatin1String(c.to));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetNetClass(), c.expectedClass);
    EXPECT_EQ(s.Sheet()->GetNets().Count(), c.expectedNets);
    if (c.onSheet) {
      EXPECT_EQ(result, b);
    }
    EXPECT_TRUE(s.UndoRestores(before));
  }
}

TEST(SheetNetChanges, ARenameSendsOneEventWithoutModulesAndEveryReferenceWithThem)
{
  for (const bool modules : {false, true}) {
    SCOPED_TRACE(modules);
    tNets s;
    oNet* net = s.AddNet(QStringLiteral("N$1"));
    oInstance* r1 = s.Gate(QStringLiteral("R1"), 0, 0);
    s.Ref(SegmentOf(net), r1, QStringLiteral("1"));
    if (modules)
      s.Schematic()->Insert(new oModule(s.Schematic()));
    const QString before = s.Snapshot();
    bool renamed = true;
    s.Step([&] { renamed = s.Sheet()->RenameNet(QStringLiteral("N$1"), QStringLiteral("N$1")); });
    EXPECT_FALSE(renamed);
    s.Step([&] { renamed = s.Sheet()->RenameNet(QStringLiteral("N$1"), QStringLiteral("SIG")); });
    EXPECT_TRUE(renamed);
    EXPECT_EQ(s.Types(), modules ? QStringList({"31", "38", "19", "35", "30"}) : QStringList({"17", "38", "19", "35"}));
    if (!modules) {
      EXPECT_EQ(s.recorder.events.front(), QStringLiteral("17 Net SIG"));
    }
    EXPECT_TRUE(s.UndoRestores(before));
  }
}

TEST(SheetNetChanges, ABusRenameFindsTheBusByItsMembersAndMergesIntoATwin)
{
  tNets s;
  const auto [modInst, port] = s.ModuleInstanceWithPort();
  oBus* bus = s.Bus(QStringLiteral("A,B"));
  oSegment* segment = s.Segment(bus);
  s.Wire(segment, 0, 0, 0, 4 * g, kBusLayer);
  auto* reference = new oPortRef(segment);
  reference->Set(modInst, port);
  segment->Insert(reference);

  // Another order of the same members is the same bus: the name stays and the port
  // references are still told about.
  const QString before = s.Snapshot();
  bool renamed = false;
  s.Step([&] { renamed = s.Sheet()->RenameBus(QStringLiteral("B,A,A"), QStringLiteral("B,A")); });
  EXPECT_TRUE(renamed);
  EXPECT_EQ(bus->GetName(), QStringLiteral("A,B"));
  EXPECT_EQ(s.Snapshot(), before);
  EXPECT_EQ(s.Types(), QStringList({"34", "33"}));
  EXPECT_FALSE(s.Sheet()->RenameBus(QStringLiteral("X"), QStringLiteral("Y")));

  oBus* twin = s.Bus(QStringLiteral("C"));
  s.Wire(s.Segment(twin), g, 0, g, g, kBusLayer);
  const QString beforeMerge = s.Snapshot();
  s.Step([&] { renamed = s.Sheet()->RenameBus(QStringLiteral("A,B"), QStringLiteral("C")); });
  EXPECT_TRUE(renamed);
  EXPECT_EQ(s.Sheet()->GetBusses().Count(), 1);
  EXPECT_EQ(twin->GetChildren().Count(), 2);
  EXPECT_TRUE(s.UndoRestores(beforeMerge));
}

TEST(SheetNetChanges, ASegmentMovesIntoABusOfTheSameMembersOrANewBus)
{
  tNets s;
  oBus* data = s.Bus(QStringLiteral("D0,D1"));
  s.Wire(s.Segment(data), 0, 0, 0, g, kBusLayer);
  oBus* other = s.Bus(QStringLiteral("X"));
  oSegment* moving = s.Segment(other);
  s.Wire(moving, g, 0, g, g, kBusLayer);
  const QString before = s.Snapshot();
  s.Step([&] { EXPECT_TRUE(s.Sheet()->MoveSegmentToBus(moving, QStringLiteral("d1,d0"), nullptr)); });
  EXPECT_EQ(moving->Parent(), data);
  EXPECT_EQ(s.Sheet()->GetBusses().Count(), 1);
  EXPECT_TRUE(s.UndoRestores(before));
  // A name that is no bus name still names a new bus.
  s.Step([&] { EXPECT_TRUE(s.Sheet()->MoveSegmentToBus(moving, QStringLiteral("A[1..x]"), nullptr)); });
  ASSERT_TRUE(moving->GetBus());
  EXPECT_EQ(moving->GetBus()->GetName(), QStringLiteral("A[1..x]"));
  EXPECT_TRUE(s.UndoRestores(before));
}

QString BusSheetFile(const QString& busses)
{
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6\">\n<drawing>\n"
                        "<schematic>\n<sheets>\n<sheet>\n<busses>\n%1</busses>\n</sheet>\n</sheets>\n</schematic>\n"
                        "</drawing>\n</kelvo>\n")
    .arg(busses);
}

TEST(SheetNetChanges, ASheetIsReadWithTwinBussesFoldedTogether)
{
  const QString segment = QStringLiteral("<segment><wire x1=\"0\" y1=\"%1\" x2=\"10\" y2=\"%1\" width=\"0.762\" "
                                         "layer=\"92\"/></segment>\n");
  struct Case {
    QString busses;
    int segments;
  } cases[] = {
    {QStringLiteral("<bus name=\"DATA:D0,D1\">%1</bus>\n<bus name=\"DATA:D1,D0\">%2</bus>\n")
       .arg(segment.arg(0), segment.arg(5)),
     2},
    {QStringLiteral("<bus name=\"D0,D1\">%1</bus>\n<bus name=\"D1,D0\"></bus>\n").arg(segment.arg(0)), 1},
    {QStringLiteral("<bus name=\"D1,D0\"></bus>\n<bus name=\"D0,D1\">%1</bus>\n").arg(segment.arg(0)), 1},
    {QStringLiteral("<bus name=\"D[0..1]\">%1</bus>\n<bus name=\"D[0..1]\">%2</bus>\n")
       .arg(segment.arg(0), segment.arg(5)),
     2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.busses.toStdString());
    QString report;
    const auto drawing = TestSchematic::LoadSchematicText(BusSheetFile(c.busses), &report);
    ASSERT_TRUE(drawing) << report.toStdString();
    oSheet* sheet = drawing->GetSchematic()->GetSheet(1);
    ASSERT_EQ(sheet->GetBusses().Count(), 1);
    EXPECT_EQ(sheet->GetBusses().First()->ToBus()->GetChildren().Count(), c.segments);
  }
}

TEST(SheetNetChanges, MergingSegmentsOfTwoNetsTellsTheMoveAndRemovesTheEmptiedNet)
{
  tNets s;
  oNet* a = s.AddNet(QStringLiteral("A"));
  oNet* b = s.Net(QStringLiteral("B"));
  oSegment* second = s.Segment(b);
  s.Wire(second, g, 0, g, g);
  const QString before = s.Snapshot();
  oSegment* survivor = nullptr;
  s.Step([&] { survivor = s.Sheet()->MergeSegments(second, SegmentOf(a), true); });
  EXPECT_EQ(survivor, SegmentOf(a));
  EXPECT_EQ(SegmentOf(a)->GetChildren().Count(), 2);
  EXPECT_FALSE(s.Sheet()->FindNet(QStringLiteral("B")));
  EXPECT_EQ(s.Types(), QStringList({"18", "38", "16", "35"}));
  EXPECT_EQ(s.recorder.events.front(), QStringLiteral("18 Segment A"));
  EXPECT_TRUE(s.UndoRestores(before));
}

TEST(SheetNetChanges, ALooseNetEndOnABusWireIsFoundButNotAJointOfTwoWires)
{
  tNets s;
  oBus* bus = s.Bus(QStringLiteral("D0,D1"));
  oSegment* busSegment = s.Segment(bus);
  s.Wire(busSegment, 4 * g, -4 * g, 4 * g, 4 * g, kBusLayer);
  oNet* net = s.Net(QStringLiteral("D0"));
  oSegment* segment = s.Segment(net);
  // Two wires meet on the bus; the loose end of the second lies on it further up.
  s.Wire(segment, 0, 0, 4 * g, 0);
  s.Wire(segment, 4 * g, 0, 2 * g, 2 * g);
  s.Wire(segment, 2 * g, 2 * g, 4 * g, 2 * g);
  int32_t x = 0, y = 0;
  EXPECT_EQ(s.Sheet()->FindBusAtDanglingEnd(segment, x, y), busSegment);
  EXPECT_EQ(tPoint(x, y), tPoint(4 * g, 2 * g));
  oSegment* joint = s.Segment(s.Net(QStringLiteral("D1")));
  s.Wire(joint, 0, g, 4 * g, g);
  s.Wire(joint, 4 * g, g, 6 * g, g);
  EXPECT_EQ(s.Sheet()->FindBusAtDanglingEnd(joint, x, y), nullptr);
  EXPECT_EQ(s.Sheet()->FindBusAtDanglingEnd(busSegment, x, y), nullptr);
}

// ---- Joining touching nets ----

TEST(SheetNetChanges, AnEndOnAWireOfAnotherNetAsksBeforeTheNetsAreMerged)
{
  for (const int answer : {int(mbYes), int(mbNo)}) {
    SCOPED_TRACE(answer);
    tNets s;
    oNet* n1 = s.Net(QStringLiteral("N$1"));
    s.Wire(s.Segment(n1), 0, 0, 4 * g, 0);
    oNet* n2 = s.Net(QStringLiteral("N$2"));
    s.Wire(s.Segment(n2), 2 * g, 0, 2 * g, 2 * g);
    const QString before = s.Snapshot();
    s.answers.Answer(answer);
    int result = 0;
    s.Step([&] { result = s.Sheet()->JoinTouchingNets(n2); });
    EXPECT_EQ(s.answers.Texts(), QStringList({QStringLiteral("Merge net 'N$2' into 'N$1'?")}));
    if (answer == mbYes) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(s.Sheet()->GetNets().Count(), 1);
      EXPECT_EQ(n1->GetChildren().Count(), 1);
      EXPECT_EQ(CountOf(SegmentOf(n1), IsWire), 2);
      EXPECT_TRUE(s.UndoRestores(before));
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(s.Snapshot(), before);
    }
  }
}

TEST(SheetNetChanges, SegmentsOfOneNetJoinWhereTheyMeetExceptOnABusWire)
{
  for (const bool onBus : {false, true}) {
    SCOPED_TRACE(onBus);
    tNets s;
    if (onBus)
      s.Wire(s.Segment(s.Bus(QStringLiteral("N$1,X"))), 2 * g, -g, 2 * g, g, kBusLayer);
    oNet* net = s.Net(QStringLiteral("N$1"));
    s.Wire(s.Segment(net), 0, 0, 2 * g, 0);
    s.Wire(s.Segment(net), 2 * g, 0, 4 * g, 0);
    int result = -1;
    s.Step([&] { result = s.Sheet()->JoinTouchingNets(net); });
    EXPECT_EQ(result, onBus ? 0 : 1);
    EXPECT_EQ(net->GetChildren().Count(), onBus ? 2 : 1);
    EXPECT_TRUE(s.answers.Messages().isEmpty());
  }
}

TEST(SheetNetChanges, MovingASegmentToNoNameGivesItAFreshGeneratedNet)
{
  tNets s;
  oNet* net = s.Net(QStringLiteral("N$1"));
  s.Wire(s.Segment(net), 0, 0, g, 0);
  oSegment* moving = s.Segment(net);
  s.Wire(moving, 0, g, g, g);
  moving->SetFlags(ofSelected);
  const QString before = s.Snapshot();
  s.Step([&] { s.Sheet()->MoveSegmentToNamedNet(moving, QString()); });
  EXPECT_EQ(moving->GetName(), QStringLiteral("N$2"));
  EXPECT_TRUE(moving->Parent()->HasFlags(ofContainsSelected));
  EXPECT_EQ(net->GetChildren().Count(), 1);
  moving->ClearFlags(ofSelected);
  EXPECT_TRUE(s.UndoRestores(before));
}

TEST(SheetNetChanges, MovingASegmentPointDragsTheEndsThereOrDrawsAWire)
{
  tNets s;
  oNet* net = s.Net(QStringLiteral("N$1"));
  oSegment* segment = s.Segment(net);
  oWire* a = s.Wire(segment, 0, 0, 2 * g, 0);
  oWire* b = s.Wire(segment, 2 * g, 0, 2 * g, 2 * g);
  const QString before = s.Snapshot();
  s.Step([&] { s.Sheet()->MoveSegmentPoint(segment, 2 * g, 0, 3 * g, 0); });
  EXPECT_EQ(a->OtherEnd(), tPoint(3 * g, 0));
  EXPECT_EQ(b->OneEnd(), tPoint(3 * g, 0));
  EXPECT_TRUE(s.UndoRestores(before));
  s.Step([&] { s.Sheet()->MoveSegmentPoint(segment, 5 * g, 5 * g, 6 * g, 5 * g); });
  EXPECT_EQ(CountOf(segment, IsWire), 3);
  EXPECT_TRUE(segment->FindObjectAt(5 * g + g / 2, 5 * g));
  EXPECT_TRUE(s.UndoRestores(before));
}

// ---- Deleting from a segment and junctions ----

TEST(SegmentDeletion, DeletingAWireAtADotLetsTheDotGoAndJoinsTheRestUnlessDotsAreManual)
{
  for (const char* automatic : {"1", "0"}) {
    SCOPED_TRACE(automatic);
    cScopedSetting setting(QStringLiteral("Option.AutoJunction"), QString(QLatin1String(automatic)));
    tNets s;
    oNet* net = s.Net(QStringLiteral("N$1"));
    oSegment* segment = s.Segment(net);
    s.Wire(segment, 0, 0, 2 * g, 0);
    s.Wire(segment, 2 * g, 0, 4 * g, 0);
    oWire* stem = s.Wire(segment, 2 * g, 0, 2 * g, 2 * g);
    s.Dot(segment, 2 * g, 0);
    const QString before = s.Snapshot();
    s.Step([&] { EXPECT_EQ(segment->DeleteChild(stem), 1); });
    const bool gone = QLatin1String(automatic) == QLatin1String("1");
    EXPECT_EQ(CountOf(segment, IsDot), gone ? 0 : 1);
    EXPECT_EQ(CountOf(segment, IsWire), gone ? 1 : 2);
    EXPECT_EQ(net->GetChildren().Count(), 1);
    EXPECT_TRUE(s.UndoRestores(before));
  }
}

TEST(SegmentDeletion, JunctionModesAddAndRemoveDotsAsTheyMay)
{
  struct Case {
    const char* what;
    const char* automatic;
    int ends;        // wire ends at the point
    bool through;    // a wire passes through the point
    bool pin;        // a pin reference at the point
    int dotsBefore;
    int mode;
    int result;
    int dotsAfter;
  } cases[] = {
    {"three ends, mode 1", "1", 3, false, false, 0, 1, 4, 1},
    {"three ends with a dot, mode 1", "1", 3, false, false, 1, 1, 4, 1},
    {"three ends, mode 0 adds nothing", "1", 3, false, false, 0, 0, 3, 0},
    {"one end, mode 1 keeps the dot", "1", 1, false, false, 1, 1, 2, 1},
    {"two ends, mode 0 removes both dots", "1", 2, false, false, 2, 0, 2, 0},
    {"two ends, mode 2 removes the dot", "1", 2, false, false, 1, 2, 2, 0},
    {"two ends, manual dots stay", "0", 2, false, false, 1, 0, 3, 1},
    {"three ends, manual, mode 2 adds nothing", "0", 3, false, false, 0, 2, 3, 0},
    {"pin on a wire, mode 3 even when manual", "0", 0, true, true, 0, 3, 2, 1},
    {"pin at a wire end, mode 3 adds nothing", "1", 1, false, true, 0, 3, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cScopedSetting setting(QStringLiteral("Option.AutoJunction"), QString(QLatin1String(c.automatic)));
    tNets s;
    oSegment* segment = s.Segment(s.Net(QStringLiteral("N$1")));
    const tPoint p(2 * g, 0);
    const tPoint far[3] = {{0, 0}, {4 * g, 0}, {2 * g, 2 * g}};
    for (int i = 0; i < c.ends; ++i)
      s.Wire(segment, p.x, p.y, far[i].x, far[i].y);
    if (c.through)
      s.Wire(segment, 0, 0, 4 * g, 0);
    if (c.pin)
      s.Ref(segment, s.Gate(QStringLiteral("R1"), p.x, p.y), QStringLiteral("1"));
    for (int i = 0; i < c.dotsBefore; ++i)
      s.Dot(segment, p.x, p.y);
    const QString before = s.Snapshot();
    int result = 0;
    s.Step([&] { result = segment->UpdateJunctionAt(p.x, p.y, c.mode, true); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(CountOf(segment, IsDot), c.dotsAfter);
    if (c.dotsAfter != c.dotsBefore) {
      EXPECT_TRUE(s.UndoRestores(before));
    }
  }
}

TEST(SegmentDeletion, DeletingTheDotOfATJoinsTheRunEvenWithoutOptimizing)
{
  cScopedSetting setting(QStringLiteral("Option.Optimizing"), QStringLiteral("0"));
  tNets s;
  oNet* net = s.Net(QStringLiteral("N$1"));
  oSegment* segment = s.Segment(net);
  s.Wire(segment, 0, 0, 2 * g, 0);
  s.Wire(segment, 2 * g, 0, 4 * g, 0);
  s.Wire(segment, 2 * g, 0, 2 * g, 2 * g);
  oJunction* dot = s.Dot(segment, 2 * g, 0);
  const QString before = s.Snapshot();
  s.Step([&] { segment->DeleteChild(dot); });
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.Optimizing")), QStringLiteral("0"));
  EXPECT_EQ(CountOf(segment, IsDot), 0);
  // The run is one wire again; the stem, which only ends on it, is a piece of its own.
  ASSERT_EQ(CountOf(segment, IsWire), 1);
  EXPECT_EQ(segment->FindObjectAt(g, 0), segment->FindObjectAt(3 * g, 0));
  EXPECT_EQ(s.Sheet()->GetNets().Count(), 2);
  EXPECT_TRUE(s.UndoRestores(before));
}

TEST(SegmentDeletion, TheLastWireTakesLabelsProbesLooseReferencesSegmentAndNetAlong)
{
  tNets s;
  oNet* net = s.Net(QStringLiteral("N$1"));
  oSegment* segment = s.Segment(net);
  oWire* wire = s.Wire(segment, 0, 0, 2 * g, 0);
  s.Label(segment, g, 0);
  s.Ref(segment, s.Gate(QStringLiteral("R1"), 0, 0), QStringLiteral("1"));
  oSegment* other = s.Segment(s.Net(QStringLiteral("N$2")));
  s.Wire(other, 0, g, 2 * g, g);
  oLabel* label = s.Label(other, g, g);
  const QString before = s.Snapshot();
  s.Step([&] { segment->DeleteChild(wire); });
  EXPECT_FALSE(s.Sheet()->FindNet(QStringLiteral("N$1")));
  EXPECT_EQ(s.Types().filter(QStringLiteral("16")).size(), 1);
  EXPECT_TRUE(s.UndoRestores(before));
  // A label of a segment with wires goes alone.
  s.Step([&] { other->DeleteChild(label); });
  EXPECT_EQ(CountOf(other, IsLabel), 0);
  EXPECT_EQ(CountOf(other, IsWire), 1);
  EXPECT_TRUE(s.UndoRestores(before));
}

TEST(SegmentDeletion, APortReferenceStaysWhileAnotherWireOfItsSegmentEndsThere)
{
  for (const bool bus : {false, true}) {
    SCOPED_TRACE(bus ? "bus" : "net");
    tNets s;
    const auto [modInst, port] = s.ModuleInstanceWithPort();
    oSegment* segment = bus ? s.Segment(s.Bus(QStringLiteral("D[0..3]"))) : s.Segment(s.Net(QStringLiteral("N$1")));
    const int layer = bus ? kBusLayer : kNetLayer;
    oWire* deleted = s.Wire(segment, 0, 0, 4 * g, 0, layer);
    s.Wire(segment, 0, 0, 0, 4 * g, layer);
    auto* reference = new oPortRef(segment);
    reference->Set(modInst, port);
    segment->Insert(reference);
    const QString before = s.Snapshot();

    s.Step([&] { segment->DeleteChild(deleted); });
    EXPECT_EQ(reference->Parent(), segment) << "the other wire still ends at the port";
    EXPECT_EQ(CountOf(segment, IsWire), 1);
    EXPECT_TRUE(s.Snapshot().contains(QLatin1String("<portref moduleinst=\"MI\" port=\"P\"/>")))
      << s.Snapshot().toStdString();
    EXPECT_TRUE(s.UndoRestores(before));
    EXPECT_EQ(CountOf(segment, IsWire), 2);
  }
}

// ---- Splitting ----

// N$1 (or the name given) along y = 0: wires of 5.08, 2.54 and 2.54 mm; a label near
// the far end; the middle wire answered.
struct tChain {
  oNet* net;
  oSegment* segment;
  oWire* middle;
  oLabel* label;
};

tChain MakeChain(tNets& s, const QString& name)
{
  tChain chain;
  chain.net = s.Net(name);
  chain.segment = s.Segment(chain.net);
  s.Wire(chain.segment, 0, 0, 2 * g, 0);
  chain.middle = s.Wire(chain.segment, 2 * g, 0, 3 * g, 0);
  s.Wire(chain.segment, 3 * g, 0, 4 * g, 0);
  chain.label = s.Label(chain.segment, 4 * g, g / 2);
  s.Label(chain.segment, 0, g / 2);
  return chain;
}

TEST(SegmentSplitting, TheHeavierPieceStaysAndTheOtherTakesANewNetWithItsLabel)
{
  tNets s;
  tChain chain = MakeChain(s, QStringLiteral("N$1"));
  const QString before = s.Snapshot();
  s.Step([&] { chain.segment->DeleteChild(chain.middle); });
  ASSERT_EQ(s.Sheet()->GetNets().Count(), 2);
  EXPECT_EQ(chain.segment->GetName(), QStringLiteral("N$1"));
  EXPECT_TRUE(chain.segment->FindObjectAt(g, 0));
  EXPECT_EQ(CountOf(chain.segment, IsLabel), 1);
  oSegment* piece = chain.label->Parent()->ToSegment();
  ASSERT_NE(piece, chain.segment);
  EXPECT_EQ(piece->GetName(), QStringLiteral("N$2"));
  EXPECT_TRUE(piece->FindObjectAt(3 * g + g / 2, 0));
  EXPECT_TRUE(s.UndoRestores(before));
}

TEST(SegmentSplitting, ALabelFollowsTheNearestWiredPieceOfItsNet)
{
  // The far label of the chain lies half a grid above the cut-off piece's end.
  const struct {
    const char* what;
    std::function<void(tNets&, tChain&)> other; // another segment of the same net
  } cases[] = {
      {"no other segment", [](tNets&, tChain&) {}},
      {"a pin-only segment of the same net under the label",
       [](tNets& s, tChain& chain) {
         s.Ref(s.Segment(chain.net), s.Gate(QStringLiteral("R1"), 4 * g, g / 2), QStringLiteral("1"));
       }},
      {"a segment of the same net with a label only",
       [](tNets& s, tChain& chain) { s.Label(s.Segment(chain.net), 10 * g, 10 * g); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tNets s;
    tChain chain = MakeChain(s, QStringLiteral("N$1"));
    c.other(s, chain);
    const QString before = s.Snapshot();
    s.Step([&] { chain.segment->DeleteChild(chain.middle); });
    const oSegment* piece = chain.label->Parent()->ToSegment();
    EXPECT_TRUE(piece && piece != chain.segment);
    const oAny* wire = piece ? piece->FindObjectAt(3 * g + g / 2, 0) : nullptr;
    EXPECT_TRUE(wire && wire->ToWire()) << "the label is on the cut-off piece";
    if (wire && wire->ToWire()) {
      EXPECT_EQ(wire->ToWire()->GetDistanceTo(4 * g, g / 2), g / 2);
    }
    EXPECT_TRUE(s.UndoRestores(before));
  }
}

TEST(SegmentSplitting, SupplyPinsDecideWhichPieceKeepsTheName)
{
  struct Case {
    const char* net;
    const char* pin;
    const char* large;  // the name of the piece that had the longer wire afterwards
    const char* small;
  } cases[] = {{"GND", "GND", "N$1", "GND"}, {"N$1", "VCC", "N$1", "VCC"}, {"GND", "VCC", "GND", "VCC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pin);
    tNets s;
    tChain chain = MakeChain(s, QLatin1String(c.net));
    oInstance* supply = s.Gate(QStringLiteral("P1"), 4 * g, 0, QLatin1String(c.pin), pdSup);
    oPinRef* reference = s.Ref(chain.segment, supply, QLatin1String(c.pin));
    const QString before = s.Snapshot();
    s.Step([&] { chain.segment->DeleteChild(chain.middle); });
    EXPECT_EQ(chain.segment->GetName(), QLatin1String(c.large));
    EXPECT_EQ(reference->Parent()->ToSegment()->GetName(), QLatin1String(c.small));
    EXPECT_TRUE(s.UndoRestores(before));
  }
}

TEST(SegmentSplitting, AConnectedSegmentStaysWholeAndALonePinReferenceStaysBehind)
{
  tNets s;
  oNet* net = s.Net(QStringLiteral("N$1"));
  oSegment* segment = s.Segment(net);
  s.Wire(segment, 0, 0, 2 * g, 0);
  s.Ref(segment, s.Gate(QStringLiteral("R1"), 5 * g, 5 * g), QStringLiteral("1"));
  s.Ref(segment, s.Gate(QStringLiteral("R2"), 0, 0), QStringLiteral("1"));
  bool split = true;
  s.Step([&] { split = s.Sheet()->SplitSegment(segment, false); });
  EXPECT_TRUE(split);
  EXPECT_EQ(net->GetChildren().Count(), 1);
  EXPECT_EQ(CountOf(segment, IsPinRef), 2);
  EXPECT_EQ(s.Types(), QStringList({"38", "35"}));
  s.recorder.events.clear();
  oSegment* whole = s.Segment(s.Net(QStringLiteral("N$2")));
  s.Wire(whole, 0, g, g, g);
  s.Wire(whole, g, g, 2 * g, g);
  s.Step([&] { split = s.Sheet()->SplitSegment(whole, false); });
  EXPECT_FALSE(split);
  EXPECT_TRUE(s.recorder.events.isEmpty());
}

TEST(SegmentSplitting, ABusSegmentSplitsWithItsLabelsButKeepsItsName)
{
  tNets s;
  oBus* bus = s.Bus(QStringLiteral("D0,D1"));
  oSegment* segment = s.Segment(bus);
  s.Wire(segment, 0, 0, 2 * g, 0, kBusLayer);
  oWire* middle = s.Wire(segment, 2 * g, 0, 3 * g, 0, kBusLayer);
  s.Wire(segment, 3 * g, 0, 4 * g, 0, kBusLayer);
  oLabel* label = s.Label(segment, 4 * g, g / 2);
  const QString before = s.Snapshot();
  s.Step([&] { segment->DeleteChild(middle); });
  EXPECT_EQ(bus->GetChildren().Count(), 2);
  EXPECT_NE(label->Parent(), segment);
  EXPECT_EQ(label->Parent()->Parent(), bus);
  EXPECT_TRUE(s.UndoRestores(before));
}

// The pieces of a sheet's nets worked out afresh: wire ends, dots and references that
// share a point join, as the editor's connection walk sees them. Each segment must
// hold one piece (a reference alone at its point may stay behind), and no piece may
// lie in two segments.
struct tRebuild {
  std::vector<int> parent;
  std::map<std::pair<int32_t, int32_t>, int> points;

  int Point(tPoint p)
  {
    const auto found = points.emplace(std::make_pair(p.x, p.y), int(parent.size()));
    if (found.second)
      parent.push_back(int(parent.size()));
    return found.first->second;
  }
  int Root(int i)
  {
    while (parent[size_t(i)] != i)
      i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
  }
  void Join(int a, int b) { parent[size_t(Root(a))] = Root(b); }
};

// What is wrong with the split of the sheet's net segments; empty when nothing is.
std::string CheckPieces(oSheet* sheet)
{
  tRebuild rebuild;
  struct tHeld {
    const oSegment* segment;
    int point;
    bool reference;
  };
  std::vector<tHeld> held;
  for (cObjectListIterator nets(sheet->GetNets()); oAny* net = nets.Current(); nets.Next())
    for (cObjectListIterator segments(const_cast<cObjectList&>(net->ToNet()->GetChildren()));
         oAny* each = segments.Current(); segments.Next()) {
      const oSegment* segment = each->ToSegment();
      for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current();
           it.Next()) {
        if (const oWire* wire = child->ToWire()) {
          const int one = rebuild.Point(wire->OneEnd());
          rebuild.Join(one, rebuild.Point(wire->OtherEnd()));
          held.push_back({segment, one, false});
        } else if (child->ToJunction() || child->ToPinRef()) {
          int32_t x = 0, y = 0;
          child->GetCenter(x, y);
          held.push_back({segment, rebuild.Point(tPoint(x, y)), child->ToPinRef() != nullptr});
        }
      }
    }
  std::map<const oSegment*, int> pieceOf;
  std::map<int, const oSegment*> segmentOf;
  // The wires and dots first: a reference may stay behind alone in its old segment.
  for (const tHeld& h : held) {
    if (h.reference)
      continue;
    const int piece = rebuild.Root(h.point);
    const auto mine = pieceOf.emplace(h.segment, piece);
    if (mine.first->second != piece)
      return "a segment holds two pieces";
    const auto owner = segmentOf.emplace(piece, h.segment);
    if (owner.first->second != h.segment)
      return "one piece lies in two segments";
  }
  for (const tHeld& h : held) {
    if (!h.reference)
      continue;
    const auto owner = segmentOf.find(rebuild.Root(h.point));
    if (owner != segmentOf.end() && owner->second != h.segment)
      return "a reference lies in a segment its wires are not in";
  }
  return {};
}

// What is wrong with the boxes the sheet's net segments keep; empty when each kept box
// of the objects is the box a walk of them gives.
std::string CheckBoxes(oSheet* sheet)
{
  std::string wrong;
  ForEachObject(sheet->GetNets(), [&](oAny* net) {
    ForEachObject(net->ToNet()->GetChildren(), [&](oAny* each) {
      const oSegment* segment = each->ToSegment();
      if (wrong.empty() && segment->HasValidBox() &&
          segment->oBounded::GetBoundingBox() != segment->oMultiple::GetBoundingBox())
        wrong = "segment " + net->ToNet()->GetName().toStdString() + " keeps a box its objects do not make";
    });
  });
  return wrong;
}

// A sheet of net N$1 on a grid of n by n points: a random spanning tree of grid steps
// with some extra steps, a dot where three or more meet, pins at some loose ends.
void MakeMesh(tNets& s, std::mt19937& random, int n)
{
  oSegment* segment = s.Segment(s.Net(QStringLiteral("N$1")));
  std::vector<int> degree(size_t(n * n), 0);
  std::vector<bool> reached(size_t(n * n), false);
  std::set<std::pair<int, int>> steps;
  const auto add = [&](int a, int b) {
    if (!steps.insert({std::min(a, b), std::max(a, b)}).second)
      return;
    s.Wire(segment, (a % n) * g, (a / n) * g, (b % n) * g, (b / n) * g);
    ++degree[size_t(a)];
    ++degree[size_t(b)];
  };
  std::vector<int> stack{0};
  reached[0] = true;
  while (!stack.empty()) {
    const int at = stack.back();
    std::vector<int> next;
    for (const int d : {-1, 1, -n, n}) {
      const int to = at + d;
      if (to >= 0 && to < n * n && (d == n || d == -n || to / n == at / n) && !reached[size_t(to)])
        next.push_back(to);
    }
    if (next.empty()) {
      stack.pop_back();
      continue;
    }
    const int to = next[random() % next.size()];
    reached[size_t(to)] = true;
    add(at, to);
    stack.push_back(to);
  }
  for (int extra = 0; extra < n; ++extra) {
    const int at = int(random() % uint32_t(n * n));
    if (at % n + 1 < n)
      add(at, at + 1);
  }
  int pins = 0;
  for (int i = 0; i < n * n; ++i) {
    if (degree[size_t(i)] >= 3)
      s.Dot(segment, (i % n) * g, (i / n) * g);
    else if (degree[size_t(i)] == 1 && random() % 2)
      s.Ref(segment, s.Gate(QStringLiteral("R%1").arg(++pins), (i % n) * g, (i / n) * g), QStringLiteral("1"));
  }
}

std::vector<oWire*> WiresOf(oSheet* sheet)
{
  std::vector<oWire*> wires;
  for (cObjectListIterator nets(sheet->GetNets()); oAny* net = nets.Current(); nets.Next())
    for (cObjectListIterator segments(const_cast<cObjectList&>(net->ToNet()->GetChildren()));
         oAny* segment = segments.Current(); segments.Next())
      for (cObjectListIterator it(const_cast<cObjectList&>(segment->ToSegment()->GetChildren()));
           oAny* child = it.Current(); it.Next())
        if (oWire* wire = child->ToWire())
          wires.push_back(wire);
  return wires;
}

TEST(SegmentSplitting, RandomDeletionsAndUndosLeaveThePiecesAWholeRebuildFinds)
{
  for (const auto& board : {std::make_pair(3u, 4), std::make_pair(17u, 6), std::make_pair(2026u, 9)}) {
    SCOPED_TRACE(board.first);
    std::mt19937 random(board.first);
    tNets s;
    MakeMesh(s, random, board.second);
    ASSERT_EQ(CheckPieces(s.Sheet()), "");
    for (int turn = 0; turn < 3 * board.second; ++turn) {
      SCOPED_TRACE(turn);
      const std::vector<oWire*> wires = WiresOf(s.Sheet());
      if (wires.empty())
        break;
      oWire* wire = wires[random() % wires.size()];
      const tPoint ends[] = {wire->OneEnd(), wire->OtherEnd()};
      const QString before = s.Snapshot();
      s.Step([&] { wire->Parent()->DeleteChild(wire); });
      ASSERT_EQ(CheckPieces(s.Sheet()), "");
      ASSERT_EQ(CheckBoxes(s.Sheet()), "");
      // At the ends of the deleted wire a dot stays only where three connections
      // still meet.
      for (const tPoint end : ends)
        for (cObjectListIterator nets(s.Sheet()->GetNets()); oAny* net = nets.Current(); nets.Next())
          for (cObjectListIterator segments(const_cast<cObjectList&>(net->ToNet()->GetChildren()));
               oAny* segment = segments.Current(); segments.Next()) {
            int connections = 0, dots = 0;
            for (cObjectListIterator it(const_cast<cObjectList&>(segment->ToSegment()->GetChildren()));
                 oAny* child = it.Current(); it.Next()) {
              if (const oWire* w = child->ToWire()) {
                connections += w->OneEnd() == end || w->OtherEnd() == end;
                continue;
              }
              int32_t x = 0, y = 0;
              child->GetCenter(x, y);
              if (tPoint(x, y) != end)
                continue;
              if (child->ToJunction())
                ++dots;
              else if (child->ToPinRef() || child->ToPortRef())
                ++connections;
            }
            EXPECT_TRUE(dots == 0 || connections >= 3) << "a dot where " << connections << " connections meet";
          }
      const QString after = s.Snapshot();
      EXPECT_TRUE(s.UndoRestores(before));
      s.Log().Redo(false);
      ASSERT_EQ(s.Snapshot(), after);
      if (random() % 3 == 0)
        ASSERT_TRUE(s.UndoRestores(before));
    }
  }
}

// The objects of a piece cut off a segment move in one walk of the segment's list and
// are recorded as one run: twin sheets, one moving pieces that way and the other one
// object at a time with a record each, are written alike after every move, undo and
// redo, in random order over several steps.
TEST(SegmentSplitting, APieceMovedAsOneRunUndoesAndRedoesAsItsObjectsMovedOneByOne)
{
  int runs = 0, undos = 0, redos = 0, boxed = 0;
  for (const unsigned seed : {5u, 29u, 2027u}) {
    SCOPED_TRACE(seed);
    tNets sides[2];
    for (tNets& side : sides) {
      std::mt19937 mesh(seed);
      MakeMesh(side, mesh, 10);
    }
    const QString first = sides[0].Snapshot();
    ASSERT_EQ(sides[1].Snapshot(), first);
    std::mt19937 random(seed + 1);
    for (int turn = 0; turn < 60; ++turn) {
      SCOPED_TRACE(turn);
      const uint32_t choice = random() % 4;
      if (choice == 0 && sides[0].Log().CanUndo()) {
        for (tNets& side : sides)
          side.Log().Undo(false);
        ++undos;
      } else if (choice == 1 && sides[0].Log().CanRedo()) {
        for (tNets& side : sides)
          side.Log().Redo(false);
        ++redos;
      } else {
        // The same children of the same segment, in the same random order, on both.
        oNet* nets[2] = {sides[0].Sheet()->FindNet(QStringLiteral("N$1")), sides[1].Sheet()->FindNet(QStringLiteral("N$1"))};
        ASSERT_TRUE(nets[0] && nets[1]);
        const int segments = nets[0]->GetChildren().Count();
        const int from = int(random() % uint32_t(segments));
        std::vector<oAny*> children[2];
        for (int k = 0; k < 2; ++k)
          ForEachObject(SegmentOf(nets[k], from)->GetChildren(), [&](oAny* child) { children[k].push_back(child); });
        std::vector<size_t> order(children[0].size());
        for (size_t i = 0; i < order.size(); ++i)
          order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        order.resize(std::min(order.size(), size_t(random() % (order.size() + 1))));
        for (int k = 0; k < 2; ++k) {
          oSegment* segment = SegmentOf(nets[k], from);
          std::vector<oAny*> moving;
          for (const size_t i : order)
            moving.push_back(children[k][i]);
          sides[k].Step([&] {
            auto* piece = new oSegment(nets[k]);
            nets[k]->Add(piece, segment);
            if (k == 0) {
              sides[k].drawing.MoveObjects(moving, piece);
              // The box measured as the objects came is the box of them all.
              if (piece->HasValidBox()) {
                EXPECT_EQ(piece->oBounded::GetBoundingBox(), piece->oMultiple::GetBoundingBox());
                boxed += piece->GetChildren().Count() > 1;
              }
            } else
              for (oAny* object : moving)
                sides[k].drawing.MoveObject(object, piece, true);
          });
        }
        const cUndoStep* step = sides[0].Log().GetStep(sides[0].Log().GetUndoPosition() - 1);
        runs += std::any_of(step->events.begin(), step->events.end(),
                            [](const cUndoEvent* event) { return event->kind == cUndoEvent::MovedRun; });
      }
      ASSERT_EQ(sides[0].Snapshot(), sides[1].Snapshot());
      ASSERT_EQ(sides[0].Log().IsModified(), sides[1].Log().IsModified());
    }
    // Everything redone, undone and redone again: the first sheet and the last again.
    while (sides[0].Log().CanRedo())
      for (tNets& side : sides)
        side.Log().Redo(false);
    const QString last = sides[0].Snapshot();
    EXPECT_EQ(sides[1].Snapshot(), last);
    while (sides[0].Log().CanUndo())
      for (tNets& side : sides)
        side.Log().Undo(false);
    EXPECT_EQ(sides[0].Snapshot(), first);
    EXPECT_EQ(sides[1].Snapshot(), first);
    while (sides[0].Log().CanRedo())
      for (tNets& side : sides)
        side.Log().Redo(false);
    EXPECT_EQ(sides[0].Snapshot(), last);
    EXPECT_EQ(sides[1].Snapshot(), last);
  }
  EXPECT_GT(runs, 20);
  EXPECT_GT(undos, 10);
  EXPECT_GT(redos, 5);
  EXPECT_GT(boxed, 20);
}

// A delete of wires against the steps it is made of, taken one by one: the wires out,
// each end's loose references in turn, each end's dots decided, the optimiser, the
// split from a fresh walk of the pieces, and the tidying of a segment without wires.
// Twin sheets of random meshes with labels, one deleting, the other taking the steps,
// are written alike after every delete, undo and redo.
TEST(SegmentSplitting, ADeleteLeavesWhatItsStepsTakenOneByOneLeave)
{
  const auto steps = [](const std::vector<oWire*>& wires) {
    oSegment* segment = wires.front()->Parent()->ToSegment();
    std::vector<tPoint> ends;
    cLayerSet layers;
    for (oWire* wire : wires) {
      ends.push_back(wire->OneEnd());
      ends.push_back(wire->OtherEnd());
      layers.Insert(wire->layer);
      segment->RemoveChild(wire, true);
    }
    if (!segment->Empty()) {
      bool supply = false;
      for (const tPoint end : ends) {
        if (oPinRef* reference = segment->FindPinRefAt(end.x, end.y); reference && !reference->IsInOwner()) {
          const oPin* pin = reference->GetPin() ? reference->GetPin()->ToPin() : nullptr;
          supply |= pin && pin->GetDirection() == pdSup && pin->GetName() == segment->GetName();
          segment->RemoveChild(reference, true);
        }
        if (oPortRef* reference = segment->FindPortRefAt(end.x, end.y); reference && !reference->IsInOwner())
          segment->RemoveChild(reference, true);
      }
      for (const tPoint end : ends)
        segment->UpdateJunctionAt(end.x, end.y, 0, true);
      if (!segment->Empty()) {
        segment->Optimize(layers);
        segment->GetSheet()->SplitSegment(segment, supply);
      }
    }
    std::vector<oAny*> stray;
    bool wired = false;
    ForEachObject(segment->GetChildren(), [&](oAny* child) {
      wired |= child->ToWire() != nullptr;
      if (child->ToLabel() || child->ToProbe())
        stray.push_back(child);
    });
    if (!wired)
      for (oAny* object : stray)
        segment->RemoveChild(object, true);
    if (segment->Empty() && segment->Parent())
      segment->Parent()->RemoveChild(segment, false);
  };
  int splits = 0, many = 0, emptyWires = 0;
  for (const unsigned seed : {7u, 41u, 99u, 2028u}) {
    SCOPED_TRACE(seed);
    tNets sides[2];
    for (tNets& side : sides) {
      std::mt19937 mesh(seed);
      MakeMesh(side, mesh, 8);
      oSegment* segment = SegmentOf(side.Sheet()->FindNet(QStringLiteral("N$1")));
      for (int i = 0; i < 4; ++i)
        side.Label(segment, int32_t(mesh() % 8) * g, int32_t(mesh() % 8) * g);
    }
    ASSERT_EQ(sides[0].Snapshot(), sides[1].Snapshot());
    std::mt19937 random(seed + 1);
    for (int turn = 0; turn < 40; ++turn) {
      SCOPED_TRACE(turn);
      const uint32_t choice = random() % 5;
      if (choice == 0 && sides[0].Log().CanUndo()) {
        for (tNets& side : sides)
          side.Log().Undo(false);
      } else if (choice == 1 && sides[0].Log().CanRedo()) {
        for (tNets& side : sides)
          side.Log().Redo(false);
      } else {
        const std::vector<oWire*> wires[2] = {WiresOf(sides[0].Sheet()), WiresOf(sides[1].Sheet())};
        if (wires[0].empty())
          break;
        // Wires of the segment of a random wire, the same on both sheets.
        const oAny* owner = wires[0][random() % wires[0].size()]->Parent();
        std::vector<size_t> ofOwner;
        for (size_t i = 0; i < wires[0].size(); ++i)
          if (wires[0][i]->Parent() == owner)
            ofOwner.push_back(i);
        std::shuffle(ofOwner.begin(), ofOwner.end(), random);
        ofOwner.resize(std::min(ofOwner.size(), size_t(random() % 2 ? 1 : 2 + random() % 7)));
        std::vector<oWire*> taking[2];
        for (int k = 0; k < 2; ++k)
          for (const size_t i : ofOwner)
            taking[k].push_back(wires[k][i]);
        // Now and then a wire of no length at an end: it counts once among the
        // connections that keep a dot.
        const bool empty = random() % 3 == 0;
        for (int k = 0; k < 2 && empty; ++k)
          sides[k].Step([&] {
            oSegment* segment = taking[k].front()->Parent()->ToSegment();
            auto* wire = new oWire(segment);
            const tPoint end = taking[k].front()->OneEnd();
            wire->Set(end.x, end.y, end.x, end.y, 48768, kNetLayer, 0);
            segment->Add(wire);
          });
        ASSERT_EQ(sides[0].Snapshot(), sides[1].Snapshot());
        emptyWires += empty;
        const auto segments = [&sides] {
          int count = 0;
          ForEachObject(sides[0].Sheet()->GetNets(), [&](oAny* net) { count += net->ToNet()->GetChildren().Count(); });
          return count;
        };
        const int before = segments();
        sides[0].Step([&] { taking[0].front()->Parent()->ToSegment()->DeleteWires(taking[0]); });
        sides[1].Step([&] { steps(taking[1]); });
        ASSERT_EQ(CheckBoxes(sides[0].Sheet()), "");
        splits += segments() > before;
        many += ofOwner.size() > 4;
      }
      ASSERT_EQ(sides[0].Snapshot(), sides[1].Snapshot());
    }
  }
  // Pieces are cut off, and deletes of more ends than a few and wires of no length are met.
  EXPECT_GT(splits, 20);
  EXPECT_GT(many, 5);
  EXPECT_GT(emptyWires, 10);
}

// The split as walks of its new pieces decide their nets: the supply pins among each
// piece's references, and whether a label or probe shows its net, read from the piece
// once it holds its objects and labels.
void SplitByWalkingThePieces(oSheet* sheet, oSegment* segment)
{
  oAny* owner = segment->Parent();
  oNet* net = owner->ToNet();
  tSegmentPieces split = SegmentDetail::WeighPieces(segment->FindConnectedPieces());
  if (split.pieces.size() <= 1)
    return;
  std::swap(split.pieces[0], split.pieces[split.staying]);
  std::vector<oSegment*> made;
  for (size_t i = 1; i < split.pieces.size(); ++i) {
    if (split.pieces[i].empty())
      continue;
    auto* piece = new oSegment(owner);
    owner->Add(piece, segment);
    bool selected = false;
    std::vector<oAny*> moving;
    for (oAny* object : split.pieces[i])
      if (object->Parent() == segment) {
        selected |= object->HasFlags(ofSelected);
        moving.push_back(object);
      }
    segment->GetOwnerDrawing()->MoveObjects(moving, piece);
    if (selected)
      piece->SetFlags(ofContainsSelected);
    made.push_back(piece);
  }
  if (made.empty())
    return;
  ForEachObject(segment->GetChildren(), [&](oAny* child) {
    if (!child->ToLabel())
      return;
    int32_t x = 0, y = 0;
    child->GetCenter(x, y);
    oSegment* nearest = oSheet::FindNearestSegment(owner, tPoint(x, y));
    if (nearest && nearest != segment)
      sheet->MoveTo(child, nearest, true);
  });
  const QString netName = net->GetName();
  const QString pieceName = sheet->GetSupplyName(made.front());
  const QString ownName = pieceName.isEmpty() ? QString() : sheet->GetSupplyName(segment);
  if (pieceName.isEmpty() || pieceName != netName)
    sheet->MoveSegmentToNamedNet(made.front(), pieceName);
  else if (ownName.isEmpty() || ownName != netName)
    sheet->MoveSegmentToNamedNet(segment, ownName);
  for (size_t i = 1; i < made.size(); ++i) {
    const QString name = sheet->GetSupplyName(made[i]);
    if (name.isEmpty() || name != netName)
      sheet->MoveSegmentToNamedNet(made[i], name);
  }
}

// Twin sheets of random meshes with supply pins (some named as the net, some two to a
// piece with different names) and labels: one splits its segment, the other splits it
// by walking the new pieces. The files, the pieces' names and which segments keep
// their box are alike after every split.
TEST(SegmentSplitting, TheSplitNamesItsPiecesAsWalksOfThePiecesDo)
{
  int splits = 0, third = 0, supplied = 0, labelled = 0;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE(seed);
    const int n = 4 + int(seed % 5);
    tNets sides[2];
    for (tNets& side : sides) {
      std::mt19937 mesh(seed);
      MakeMesh(side, mesh, n);
      oSegment* segment = SegmentOf(side.Sheet()->FindNet(QStringLiteral("N$1")));
      const QString names[] = {QStringLiteral("N$1"), QStringLiteral("VCC"), QStringLiteral("GND")};
      for (int i = 0, count = int(mesh() % 6); i < count; ++i) {
        const QString name = names[mesh() % 3];
        const int32_t x = int32_t(mesh() % uint32_t(n)) * g, y = int32_t(mesh() % uint32_t(n)) * g;
        side.Ref(segment, side.Gate(QStringLiteral("P%1").arg(i), x, y, name, pdSup), name);
      }
      for (int i = 0, count = int(mesh() % 4); i < count; ++i)
        side.Label(segment, int32_t(mesh() % uint32_t(n)) * g, int32_t(mesh() % uint32_t(n)) * g + g / 3);
    }
    ASSERT_EQ(sides[0].Snapshot(), sides[1].Snapshot());
    std::mt19937 random(seed + 7);
    for (int turn = 0; turn < 4; ++turn) {
      SCOPED_TRACE(turn);
      const std::vector<oWire*> wires[2] = {WiresOf(sides[0].Sheet()), WiresOf(sides[1].Sheet())};
      if (wires[0].empty())
        break;
      const size_t at = random() % wires[0].size();
      oSegment* segments[2] = {wires[0][at]->Parent()->ToSegment(), wires[1][at]->Parent()->ToSegment()};
      // A few wires of that segment out, then the split.
      std::vector<size_t> ofSegment;
      for (size_t i = 0; i < wires[0].size(); ++i)
        if (wires[0][i]->Parent() == segments[0])
          ofSegment.push_back(i);
      std::shuffle(ofSegment.begin(), ofSegment.end(), random);
      ofSegment.resize(std::min(ofSegment.size(), size_t(1 + random() % 3)));
      for (int k = 0; k < 2; ++k)
        sides[k].Step([&] {
          for (const size_t i : ofSegment)
            segments[k]->RemoveChild(wires[k][i], true);
        });
      if (segments[0]->Empty())
        continue;
      bool piecesHaveSupplies = false, piecesHaveLabels = false;
      const tSegmentPieces pieces = SegmentDetail::WeighPieces(segments[0]->FindConnectedPieces());
      for (size_t p = 0; p < pieces.pieces.size(); ++p)
        for (const oAny* object : pieces.pieces[p])
          piecesHaveSupplies |= p != pieces.staying && object->ToPinRef() &&
                                object->ToPinRef()->GetPin()->ToPin()->GetDirection() == pdSup;
      ForEachObject(segments[0]->GetChildren(), [&](oAny* child) { piecesHaveLabels |= child->ToLabel() != nullptr; });
      const int before = sides[0].Sheet()->GetNets().Count();
      sides[0].Step([&] { sides[0].Sheet()->SplitSegment(segments[0], false); });
      sides[1].Step([&] { SplitByWalkingThePieces(sides[1].Sheet(), segments[1]); });
      ASSERT_EQ(sides[0].Snapshot(), sides[1].Snapshot());
      ASSERT_EQ(CheckBoxes(sides[0].Sheet()), "");
      std::vector<std::pair<QString, bool>> kept[2];
      for (int k = 0; k < 2; ++k)
        ForEachObject(sides[k].Sheet()->GetNets(), [&](oAny* net) {
          ForEachObject(net->ToNet()->GetChildren(), [&](oAny* segment) {
            kept[k].emplace_back(net->ToNet()->GetName(), segment->ToSegment()->HasValidBox());
          });
        });
      EXPECT_EQ(kept[0], kept[1]);
      const int after = sides[0].Sheet()->GetNets().Count();
      splits += pieces.pieces.size() > 1;
      third += after > before + 1;
      supplied += pieces.pieces.size() > 1 && piecesHaveSupplies;
      labelled += pieces.pieces.size() > 1 && piecesHaveLabels;
    }
  }
  // Splits into three or more, pieces cut off with supply pins, and labels are met.
  EXPECT_GT(splits, 100);
  EXPECT_GT(third, 10);
  EXPECT_GT(supplied, 30);
  EXPECT_GT(labelled, 30);
}

// ---- Gates and module instances ----

TEST(SheetDeletion, GateRulesDecideWhatADeletionTakes)
{
  struct Case {
    const char* what;
    int addLevel;
    int placed;
    int single;
    int answer;
    int result;
    int instancesLeft;
    bool partLeft;
    const char* message;
  } cases[] = {
    {"the only gate", addNext, 1, 1, 0, 1, 0, false, nullptr},
    {"a can gate", addCan, 2, 1, 0, 1, 1, true, nullptr},
    {"the only must gate", addMust, 1, 1, 0, 1, 0, false, nullptr},
    {"one of two must gates", addMust, 2, 1, 0, -1, 2, true, "This part has several \"Must\" gates.\nUse Shift+Left"},
    {"in a group, skipped", addMust, 2, 0, mbOk, -1, 2, true, "Click OK to skip deleting 'U1G1'"},
    {"in a group, cancelled", addMust, 2, 0, mbCancel, -2, 2, true, "Cancel to cancel deleting the group."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tNets s;
    oInstance* first = s.Gate(QStringLiteral("U1"), 0, 0, QStringLiteral("1"), pdPas, QStringLiteral("2"), pdPas,
                              c.addLevel, 2);
    oPart* part = first->GetPart();
    if (c.placed == 2)
      s.Place(part, QStringLiteral("G2"), 10 * g, 0, cRotation());
    const QString before = s.Snapshot();
    if (c.answer)
      s.answers.Answer(c.answer);
    int result = 0;
    s.Step([&] { result = s.Sheet()->DeleteChild(first, c.single, false); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(s.Sheet()->GetInstances().Count(), c.instancesLeft);
    EXPECT_EQ(s.Schematic()->GetParts().Contains(part), c.partLeft);
    if (c.message) {
      EXPECT_TRUE(s.answers.Contains(QLatin1String(c.message))) << s.answers.Texts().join("|").toStdString();
    }
    else
      EXPECT_TRUE(s.answers.Messages().isEmpty());
    if (c.result == 1) {
      EXPECT_TRUE(s.UndoRestores(before));
    }
    else
      EXPECT_EQ(s.Snapshot(), before);
  }
}

TEST(SheetDeletion, TheWholePartGoesWithShiftAndTheLastCanGateTakesThePart)
{
  tNets s;
  oInstance* first =
    s.Gate(QStringLiteral("U1"), 0, 0, QStringLiteral("1"), pdPas, QStringLiteral("2"), pdPas, addMust, 2);
  oPart* part = first->GetPart();
  s.Place(part, QStringLiteral("G2"), 10 * g, 0, cRotation());
  const QString before = s.Snapshot();
  s.Step([&] { EXPECT_EQ(s.Sheet()->DeleteChild(first, 1, true), 1); });
  EXPECT_EQ(s.Sheet()->GetInstances().Count(), 0);
  EXPECT_FALSE(s.Schematic()->GetParts().Contains(part));
  EXPECT_TRUE(s.UndoRestores(before));
}

// Records, for every pin reference that leaves, whether the part-deletion switch was on.
class tPinRefSpy : public TestSchematic::tEventRecorder
{
public:
  bool HandleEvent(cProjectEvent& event) override
  {
    if (event.type == pePinRefRemoving)
      switches << PartDeletionInProgress;
    return tEventRecorder::HandleEvent(event);
  }
  QList<bool> switches;
};

TEST(SheetDeletion, AWholePartsGatesLeaveWithThePartDeletionSwitchOn)
{
  const struct {
    const char* what;
    bool inModule;
    bool shift;
    int addLevel;
  } cases[] = {
    {"the only must gate", false, false, addMust},
    {"Shift on one of two gates", false, true, addNext},
    {"the only must gate in a module", true, false, addMust},
    {"Shift on one of two gates in a module", true, true, addNext},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPinRefSpy spy;
    tNets s;
    s.drawing.SetOwner(&spy);
    oSchematicBase* owner = s.Schematic();
    oSheet* sheet = s.Sheet();
    if (c.inModule) {
      auto* module = new oModule(s.Schematic());
      module->SetName(QStringLiteral("M"));
      s.Schematic()->Insert(module);
      sheet = new oSheet(module);
      module->Insert(sheet);
      owner = module;
    }
    oDevice* device = s.AddDevice(QStringLiteral("U"));
    oSymbol* symbol = s.AddSymbol(device);
    for (const char* gate : {"G1", "G2"})
      s.AddGate(device->GetDeviceSet(), QLatin1String(gate), symbol, c.addLevel);
    auto* part = new oPart(owner);
    part->SetName(QStringLiteral("U1"));
    part->SetDevice(device);
    owner->Insert(part);
    const auto place = [&](const char* gate, int32_t x) {
      auto* instance = new oInstance(sheet);
      instance->Set(x, 0, cRotation(), part, device->GetDeviceSet()->FindGate(QLatin1String(gate)));
      instance->MarkSmashed();
      sheet->Insert(instance);
      return instance;
    };
    oInstance* first = place("G1", 0);
    auto* net = new oNet(sheet);
    net->SetNameAndClass(QStringLiteral("N$1"), 0);
    sheet->Insert(net);
    oSegment* segment = s.Segment(net);
    s.Wire(segment, kPinStep, 0, 2 * kPinStep, 0);
    s.Ref(segment, first, QStringLiteral("1"));
    s.Ref(segment, first, QStringLiteral("2"));
    if (c.shift)
      s.Ref(segment, place("G2", 10 * g), QStringLiteral("1"));
    const QString before = s.Snapshot();

    s.Step([&] { EXPECT_EQ(sheet->DeleteChild(first, 1, c.shift), 1); });
    EXPECT_EQ(sheet->GetInstances().Count(), 0);
    EXPECT_FALSE(owner->GetParts().Contains(part));
    EXPECT_EQ(spy.switches.size(), c.shift ? 3 : 2);
    EXPECT_FALSE(spy.switches.contains(false)) << "a pin reference left while the switch was off";
    EXPECT_FALSE(PartDeletionInProgress);
    EXPECT_TRUE(s.UndoRestores(before));
    s.drawing.SetOwner(&s.recorder);
  }
}

TEST(SheetDeletion, RemovingAModuleInstanceRemovesItsPortReferences)
{
  tNets s;
  const auto [modInst, port] = s.ModuleInstanceWithPort();
  oNet* net = s.AddNet(QStringLiteral("N$1"));
  auto* reference = new oPortRef(SegmentOf(net));
  reference->Set(modInst, port);
  SegmentOf(net)->Insert(reference);
  oSegment* lone = s.Segment(s.Net(QStringLiteral("N$2")));
  auto* loneReference = new oPortRef(lone);
  loneReference->Set(modInst, port);
  lone->Insert(loneReference);
  const QString before = s.Snapshot();
  // A lambda cannot capture a structured binding in C++17.
  oModInst* const deleted = modInst;
  s.Step([&] { s.Sheet()->DeleteChild(deleted); });
  EXPECT_EQ(CountOf(SegmentOf(net), [](const oAny* o) { return o->ToPortRef() != nullptr; }), 0);
  EXPECT_FALSE(s.Sheet()->FindNet(QStringLiteral("N$2")));
  EXPECT_TRUE(s.Types().contains(QStringLiteral("11")));
  EXPECT_TRUE(s.UndoRestores(before));
  s.recorder.events.clear();
  s.Step([&] { s.Sheet()->Add(new oModInst(s.Sheet())); });
  EXPECT_EQ(s.Types(), QStringList({"10"}));
}

TEST(SheetDeletion, DetachingASupplyPinDecidesTheSegmentsNameAgain)
{
  struct Case {
    const char* other;  // the supply pin left in the segment, if any
    const char* expected;
  } cases[] = {{"GND", "GND"}, {"VCC", "VCC"}, {"", "N$1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    tNets s;
    oNet* net = s.Net(QStringLiteral("GND"));
    oSegment* segment = s.Segment(net);
    s.Wire(segment, 0, 0, 4 * g, 0);
    oInstance* gone = s.Gate(QStringLiteral("P1"), 0, 0, QStringLiteral("GND"), pdSup);
    s.Ref(segment, gone, QStringLiteral("GND"));
    oInstance* stays = s.Gate(QStringLiteral("R1"), 4 * g, 0, QLatin1String(*c.other ? c.other : "1"),
                              *c.other ? pdSup : pdPas);
    s.Ref(segment, stays, QLatin1String(*c.other ? c.other : "1"));
    const QString before = s.Snapshot();
    s.Step([&] { s.Sheet()->DeleteChild(gone); });
    EXPECT_EQ(segment->GetName(), QLatin1String(c.expected));
    EXPECT_EQ(CountOf(segment, IsPinRef), 1);
    EXPECT_TRUE(s.UndoRestores(before));
  }
}

// The references of every net that point at the instance.
int ReferencesTo(oSheet* sheet, const oInstance* instance)
{
  int count = 0;
  for (cObjectListIterator nets(sheet->GetNets()); oAny* net = nets.Current(); nets.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(net->ToNet()->GetChildren())); oAny* segment = it.Current();
         it.Next())
      for (cObjectListIterator children(const_cast<cObjectList&>(segment->ToSegment()->GetChildren()));
           oAny* child = children.Current(); children.Next())
        count += child->ToPinRef() && child->ToPinRef()->GetInstance() == instance;
  return count;
}

// Between lookups references are placed, pointed at another instance and taken out:
// the sheet answers each lookup as a walk of its nets would, and a deleted instance
// leaves no reference behind, not even a second one of the same pin.
TEST(SheetDeletion, LookupsAndDeletionsFindTheReferencesPlacedOrPointedElsewhereSinceTheLastLookup)
{
  for (const bool undoable : {false, true}) {
    SCOPED_TRACE(undoable);
    tNets s;
    oInstance* r1 = s.Gate(QStringLiteral("R1"), 0, 0);
    oInstance* r2 = s.Gate(QStringLiteral("R2"), 10 * g, 0);
    const oAny* pin1 = r1->GetGate()->GetSymbol()->FindPin(QStringLiteral("1"));
    const oAny* pin2 = r1->GetGate()->GetSymbol()->FindPin(QStringLiteral("2"));
    oSegment* first = s.Segment(s.Net(QStringLiteral("N$1")));
    s.Wire(first, kPinStep, 0, 10 * g - kPinStep, 0);
    oPinRef* toPin2 = s.Ref(first, r1, QStringLiteral("2"));
    EXPECT_EQ(s.Sheet()->FindPinRef(r1, pin2), toPin2);
    EXPECT_EQ(s.Sheet()->FindPinRef(r1, pin1), nullptr);
    // Placed after the lookups: in a net of its own, and in a net placed whole.
    oSegment* second = s.Segment(s.Net(QStringLiteral("N$2")));
    s.Wire(second, 0, 0, 0, 4 * g);
    oPinRef* toPin1 = s.Ref(second, r1, QStringLiteral("1"));
    EXPECT_EQ(s.Sheet()->FindPinRef(r1, pin1), toPin1);
    EXPECT_EQ(s.Sheet()->FindSegmentOfPinRef(r1, pin1), second);
    oPinRef* ofR2 = s.Ref(second, r2, QStringLiteral("1"));
    EXPECT_EQ(s.Sheet()->FindPinRef(r2, ofR2->GetPin()), ofR2);
    // Pointed at the other instance without being placed anew: a second reference of
    // pin 2 of R1, after the first in the walk.
    ofR2->Set(r1, const_cast<oAny*>(pin2));
    EXPECT_EQ(s.Sheet()->FindPinRef(r2, r2->GetGate()->GetSymbol()->FindPin(QStringLiteral("1"))), nullptr);
    EXPECT_EQ(s.Sheet()->FindPinRef(r1, pin2), toPin2);
    EXPECT_EQ(ReferencesTo(s.Sheet(), r1), 3);
    // Taken out since: the lookup does not answer it.
    first->RemoveChild(toPin2, true);
    EXPECT_EQ(s.Sheet()->FindPinRef(r1, pin2), ofR2);
    const QString before = s.Snapshot();
    if (undoable)
      s.Step([&] { s.Sheet()->DeleteChild(r1); });
    else
      s.Sheet()->DeleteChild(r1);
    EXPECT_EQ(ReferencesTo(s.Sheet(), r1), 0);
    EXPECT_EQ(s.Sheet()->FindPinRef(r1, pin1), nullptr);
    EXPECT_EQ(s.Sheet()->FindPinRef(r1, pin2), nullptr);
    if (undoable) {
      EXPECT_TRUE(s.UndoRestores(before));
      EXPECT_EQ(ReferencesTo(s.Sheet(), r1), 2);
      EXPECT_EQ(s.Sheet()->FindPinRef(r1, pin1), toPin1);
    }
  }
}

// A part's placed gates, asked twice at each turn (the second question may answer from
// what the first walked), stay those of a walk of the sheets in order while gates are
// placed, given to the part from another and taken out.
TEST(SheetDeletion, APartsPlacedGatesFollowPlacementsChangesOfPartAndRemovals)
{
  tNets s(2);
  oInstance* first = s.Gate(QStringLiteral("R1"), 0, 0, QStringLiteral("1"), pdPas, QStringLiteral("2"), pdPas,
                            addNext, 2);
  oPart* part = first->GetPart();
  oInstance* other = s.Gate(QStringLiteral("R2"), 10 * g, 0);
  const auto placed = [&](const std::vector<oInstance*>& expected) {
    for (int ask = 0; ask < 2; ++ask)
      EXPECT_EQ(part->GetPlacedInstances(), expected) << ask;
  };
  placed({first});
  oInstance* second = s.Place(part, QStringLiteral("G2"), 0, 10 * g, cRotation(), 2);
  placed({first, second});
  other->SetPartAndGate(part, other->GetGate());
  placed({first, other, second});
  s.Sheet()->RemoveChild(first, true);
  placed({other, second});
  other->SetPartAndGate(nullptr, other->GetGate());
  placed({second});
}

// The box a part is drawn again in, asked twice after each step (the second answer
// comes from what the first one made), against the boxes of its instances on the
// current sheet: placements one by one, placements on another sheet, changes of part,
// removals and a placement after a removal.
TEST(SheetDeletion, APartsBoxFollowsPlacementsChangesOfPartAndRemovals)
{
  tNets s(2);
  s.drawing.SetCurrentObject(s.Sheet());
  ASSERT_EQ(s.drawing.GetCurrentSheet(), s.Sheet());
  oInstance* first = s.Gate(QStringLiteral("R1"), 0, 0, QStringLiteral("1"), pdPas, QStringLiteral("2"), pdPas,
                            addNext, 2);
  oPart* part = first->GetPart();
  oInstance* other = s.Gate(QStringLiteral("R2"), 40 * g, 0);
  const auto text = [](const cBox& box) {
    return box.IsEmpty() ? QStringLiteral("empty")
                         : QStringLiteral("%1 %2 %3 %4").arg(box.left).arg(box.bottom).arg(box.right).arg(box.top);
  };
  const auto shown = [&](const char* step, bool empty) {
    cBox expected;
    for (cObjectListIterator it(s.Sheet()->GetInstances()); oAny* entry = it.Current(); it.Next())
      if (entry->ToInstance()->GetPart() == part)
        expected.Unite(entry->ToInstance()->GetBoundingBox());
    EXPECT_EQ(expected.IsEmpty(), empty) << step;
    for (int ask = 0; ask < 2; ++ask)
      EXPECT_EQ(text(part->GetBoundingBox()), text(expected)) << step << " " << ask;
  };
  shown("one gate", false);
  oInstance* second = s.Place(part, QStringLiteral("G2"), 0, 20 * g, cRotation(), 1);
  shown("a second gate", false);
  s.Place(part, QStringLiteral("G2"), 0, 30 * g, cRotation(), 2);
  shown("a gate on the other sheet", false);
  other->SetPartAndGate(part, other->GetGate());
  shown("a part given to another instance", false);
  s.Sheet()->RemoveChild(first, true);
  shown("the first gate removed", false);
  other->SetPartAndGate(nullptr, other->GetGate());
  shown("the other instance given no part", false);
  s.Sheet()->RemoveChild(second, true);
  shown("no gate left on the sheet", true);
  s.Place(part, QStringLiteral("G2"), 60 * g, 0, cRotation(), 1);
  shown("a gate placed again", false);
}

TEST(SheetDeletion, ANetHeldByABusOnAnotherSheetLeavesNoPointerBehind)
{
  tNets s(2);
  oNet* net = s.AddNet(QStringLiteral("D0"));
  oBus* bus = s.Bus(QStringLiteral("D0,D1"), 2);
  s.Wire(s.Segment(bus), 0, 0, 0, g, kBusLayer);
  bus->UpdateMemberReferences(false);
  ASSERT_TRUE(bus->GetOutgoingLinks().contains(net));
  const QString before = s.Snapshot();
  s.Step([&] { s.Sheet()->DeleteChild(net); });
  EXPECT_FALSE(bus->GetOutgoingLinks().contains(net));
  EXPECT_TRUE(s.Types().contains(QStringLiteral("16")));
  EXPECT_TRUE(s.UndoRestores(before));
  EXPECT_TRUE(bus->GetOutgoingLinks().contains(net));
  s.Log().Redo(false);
  EXPECT_FALSE(s.Sheet()->FindNet(QStringLiteral("D0")));
}

// ---- Pin reference upkeep ----

TEST(PinReferenceUpkeep, WireEndsOnTheGateAreDraggedAndPinJunctionsDecided)
{
  tNets s;
  oInstance* r1 = s.Gate(QStringLiteral("R1"), 0, 0);
  oNet* net = s.Net(QStringLiteral("N$1"));
  oSegment* segment = s.Segment(net);
  oWire* wire = s.Wire(segment, g / 2, 0, -4 * g, 0);
  const QString before = s.Snapshot();
  s.Step([&] { s.Sheet()->DragWireEndToPoint(r1, wire, 0, 0); });
  EXPECT_EQ(wire->OneEnd(), tPoint(0, 0));
  EXPECT_EQ(wire->OtherEnd(), tPoint(-4 * g, 0));
  EXPECT_TRUE(s.UndoRestores(before));
  s.Step([&] { s.Sheet()->DragWireEndToPoint(r1, nullptr, 0, 0); });

  // A pin in the middle of a wire gets a dot, one at a wire end none.
  cScopedSetting manual(QStringLiteral("Option.AutoJunction"), QStringLiteral("0"));
  oSegment* through = s.Segment(s.Net(QStringLiteral("N$2")));
  s.Wire(through, -g, 5 * g, g, 5 * g);
  s.Ref(through, s.Gate(QStringLiteral("R2"), 0, 5 * g), QStringLiteral("1"));
  oSegment* end = s.Segment(s.Net(QStringLiteral("N$3")));
  s.Wire(end, 0, 9 * g, -g, 9 * g);
  s.Ref(end, s.Gate(QStringLiteral("R3"), 0, 9 * g), QStringLiteral("1"));
  s.Step([&] { s.Sheet()->UpdatePinJunctions(); });
  EXPECT_EQ(CountOf(through, IsDot), 1);
  EXPECT_EQ(CountOf(end, IsDot), 0);
}

TEST(PinReferenceUpkeep, PointsAreFreeUnlessANetWireWithoutABusIsThere)
{
  tNets s;
  oSegment* segment = s.Segment(s.Net(QStringLiteral("N$1")));
  s.Wire(segment, 0, 0, 4 * g, 0);
  s.Wire(s.Segment(s.Bus(QStringLiteral("B"))), 2 * g, -g, 2 * g, g, kBusLayer);
  struct Case {
    std::vector<tPoint> points;
    bool free;
  } cases[] = {
    {{}, true},
    {{tPoint(2 * g, 0)}, true},
    {{tPoint(g, 0)}, false},
    {{tPoint(g, 5 * g)}, true},
    {{tPoint(g, 5 * g), tPoint(3 * g, 0)}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.Sheet()->ArePointsFreeOfNets(c.points), c.free);
}

} // namespace o_sheet_nets_test

namespace o_sheet_nets_test {

TEST(SheetDeletion, CancellingAtAMustGateStopsAGroupDeletion)
{
  for (const int answer : {int(mbCancel), int(mbOk)}) {
    SCOPED_TRACE(answer);
    tNets s;
    oInstance* first =
      s.Gate(QStringLiteral("U1"), 0, 0, QStringLiteral("1"), pdPas, QStringLiteral("2"), pdPas, addMust, 2);
    oInstance* second = s.Place(first->GetPart(), QStringLiteral("G2"), 10 * g, 0, cRotation());
    oInstance* resistor = s.Gate(QStringLiteral("R1"), 0, 10 * g);
    s.answers.Answer(answer);
    s.answers.Answer(answer);
    s.Step([&] {
      oGroup group(s.Sheet(), true);
      for (oInstance* member : {first, second, resistor})
        member->SetFlags(0x8F);
      group.DeleteMembers();
    });
    EXPECT_EQ(s.answers.Messages().size(), answer == mbCancel ? 1 : 2);
    EXPECT_TRUE(s.Sheet()->GetInstances().Contains(first));
    EXPECT_TRUE(s.Sheet()->GetInstances().Contains(second));
    EXPECT_EQ(s.Sheet()->GetInstances().Contains(resistor), answer == mbCancel);
  }
}

} // namespace o_sheet_nets_test

namespace o_sheet_nets_test {

TEST(SheetNetChanges, TheBusContactOfASegmentIsItsFirstFreeEndOnABusWireInWireOrder)
{
  // Two free ends of the segment lie on the one bus wire: the first wire's end answers,
  // whichever of the two comes first.
  struct Case {
    const char* name;
    bool upperFirst;
    tPoint expected;
  } cases[] = {
    {"upper wire first", true, tPoint(4 * g, g)},
    {"lower wire first", false, tPoint(4 * g, -g)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tNets s;
    oSegment* busSegment = s.Segment(s.Bus(QStringLiteral("D0,D1")));
    s.Wire(busSegment, 4 * g, -4 * g, 4 * g, 4 * g, kBusLayer);
    oSegment* segment = s.Segment(s.Net(QStringLiteral("D0")));
    for (const int32_t y : c.upperFirst ? std::vector<int32_t>{g, -g} : std::vector<int32_t>{-g, g})
      s.Wire(segment, 0, y, 4 * g, y);
    int32_t x = 0, y = 0;
    EXPECT_EQ(s.Sheet()->FindBusContact(segment, &x, &y), busSegment);
    EXPECT_EQ(tPoint(x, y), c.expected);
    // The point is optional.
    EXPECT_EQ(s.Sheet()->FindBusContact(segment), busSegment);
    // A segment without wires and a bus segment have no contact.
    EXPECT_EQ(s.Sheet()->FindBusContact(s.Segment(s.Net(QStringLiteral("D1")))), nullptr);
    EXPECT_EQ(s.Sheet()->FindBusContact(busSegment), nullptr);
  }
}

TEST(SheetNetChanges, AnObjectsSheetIsTheFirstSheetUpItsOwners)
{
  tNets s(2);
  oNet* net = s.Net(QStringLiteral("N"), 0, 2);
  oSegment* segment = s.Segment(net);
  oWire* wire = s.Wire(segment, 0, 0, g, 0);
  EXPECT_EQ(FindOwnerSheet(wire), s.Sheet(2));
  EXPECT_EQ(FindOwnerSheet(segment), s.Sheet(2));
  EXPECT_EQ(FindOwnerSheet(s.Sheet(2)), nullptr) << "the search starts at the owner";
  EXPECT_EQ(FindOwnerSheet(s.Schematic()), nullptr);
  EXPECT_EQ(FindOwnerSheet(nullptr), nullptr);
}

} // namespace o_sheet_nets_test

namespace o_sheet_nets_test {

// A random tangle on a small grid, so that ends, dots and pin references often share a
// point: runs of several wires in one line, wires on top of each other, wires of no
// length, a few bus-layer wires and wider wires, dots and pin references anywhere. A
// tangle of the same seed is built the same in every drawing.
oSegment* MakeTangle(tNets& s, uint32_t seed, int wires)
{
  std::mt19937 random(seed);
  oSegment* segment = s.Segment(s.Net(QStringLiteral("N$1")));
  const auto coordinate = [&] { return int32_t(random() % 6) * g; };
  int pins = 0;
  for (int i = 0; i < wires; ++i) {
    const int32_t x = coordinate(), y = coordinate();
    const int kind = int(random() % 10);
    if (kind == 0) {
      s.Dot(segment, x, y);
    } else if (kind == 1) {
      s.Ref(segment, s.Gate(QStringLiteral("R%1").arg(++pins), x, y), QStringLiteral("1"));
    } else {
      const int32_t dx = int32_t(random() % 5) - 2, dy = int32_t(random() % 5) - 2;
      const int length = kind == 2 ? 0 : 1 + int(random() % 2);
      oWire* wire = s.Wire(segment, x, y, x + dx * length * g, y + dy * length * g,
                           random() % 12 ? kNetLayer : kBusLayer);
      if (random() % 15 == 0)
        wire->width *= 2;
    }
  }
  return segment;
}

// Each object of the segment as its kind, position and width, in list order.
QStringList Described(const oSegment* segment)
{
  QStringList text;
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next()) {
    if (const oWire* wire = child->ToWire()) {
      text << QStringLiteral("wire %1 %2 %3 %4 %5 %6")
                  .arg(wire->x1)
                  .arg(wire->y1)
                  .arg(wire->x2)
                  .arg(wire->y2)
                  .arg(wire->width)
                  .arg(wire->layer);
    } else {
      int32_t x = 0, y = 0;
      child->GetCenter(x, y);
      text << QStringLiteral("%1 %2 %3").arg(child->GetTypeName()).arg(x).arg(y);
    }
  }
  return text;
}

// A random walk of net wires on a small grid, each starting where the one before
// ended, with dots and pin references at points it passed and, now and then, a wire of
// the bus layer: one piece on one layer unless a bus-layer wire or a reference stands
// apart.
oSegment* MakeWalk(tNets& s, uint32_t seed, int wires)
{
  std::mt19937 random(seed);
  oSegment* segment = s.Segment(s.Net(QStringLiteral("N$1")));
  int32_t x = 0, y = 0;
  int pins = 0;
  for (int i = 0; i < wires; ++i) {
    const int kind = int(random() % 12);
    if (kind == 0) {
      s.Dot(segment, x, y);
    } else if (kind == 1) {
      s.Ref(segment, s.Gate(QStringLiteral("R%1").arg(++pins), x, y), QStringLiteral("1"));
    } else {
      const int32_t nx = std::clamp(x + (int32_t(random() % 3) - 1) * g, 0, 5 * g);
      const int32_t ny = std::clamp(y + (int32_t(random() % 3) - 1) * g, 0, 5 * g);
      s.Wire(segment, x, y, nx, ny, kind == 2 && seed % 3 == 0 ? kBusLayer : kNetLayer);
      x = nx, y = ny;
    }
  }
  return segment;
}

// A segment of loose wires whose ends mostly lie apart, with dots, pin references and
// labels between them: thousands of distinct points, so that the numbering's table
// grows and every point is new when it is met.
oSegment* MakeScatter(tNets& s, uint32_t seed, int wires)
{
  std::mt19937 random(seed);
  oSegment* segment = s.Segment(s.Net(QStringLiteral("N$1")));
  const auto coordinate = [&] { return int32_t(random() % 4000) * g - 2000 * g; };
  int pins = 0;
  for (int i = 0; i < wires; ++i) {
    const int kind = int(random() % 16);
    const int32_t x = coordinate(), y = coordinate();
    if (kind == 0)
      s.Dot(segment, x, y);
    else if (kind == 1 && pins < 40)
      s.Ref(segment, s.Gate(QStringLiteral("R%1").arg(++pins), x, y), QStringLiteral("1"));
    else if (kind == 2)
      s.Label(segment, x, y);
    else
      s.Wire(segment, x, y, random() % 3 ? coordinate() : x, random() % 3 ? coordinate() : y,
             random() % 10 ? kNetLayer : kBusLayer + int(random() % 3));
  }
  return segment;
}

// The records of the walk of a segment as one pass over its children in list order
// gives them, numbering each point as it is first met.
tSegmentPoints WalkedOneByOne(const oSegment* segment)
{
  tSegmentPoints walked;
  std::map<std::pair<int32_t, int32_t>, uint32_t> numbers;
  const auto add = [&](int32_t x, int32_t y, int layer) {
    const auto found = numbers.emplace(std::make_pair(x, y), uint32_t(walked.points.size()));
    if (found.second)
      walked.points.emplace_back(x, y);
    walked.entries.push_back({uint32_t(walked.objects.size() - 1), found.first->second, uint8_t(layer), false});
  };
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current();
       it.Next()) {
    const uint32_t entry = uint32_t(walked.entries.size());
    if (const oWire* wire = child->ToWire()) {
      walked.wireEntries.push_back(entry);
      walked.objects.push_back({child, entry, true});
      add(wire->x1, wire->y1, wire->layer);
      add(wire->x2, wire->y2, wire->layer);
      walked.wireLayers.set(uint8_t(wire->layer));
      walked.lockedWire |= wire->IsLocked();
      walked.emptyWire |= !wire->ToSpline() && wire->Empty();
    } else if (const oJunction* junction = child->ToJunction()) {
      walked.objects.push_back({child, entry, false});
      add(junction->x, junction->y, junction->layer);
    } else if (child->ToPinRef() || child->ToPortRef()) {
      walked.objects.push_back({child, entry, false});
      int32_t x = 0, y = 0;
      child->GetCenter(x, y);
      add(x, y, child->ToPinRef() ? kNetLayer : (segment->GetBus() ? kBusLayer : kNetLayer));
    } else if (child->ToLabel()) {
      walked.labels = true;
    }
  }
  return walked;
}

// The walk that numbers the points after it has read the segment, fetching the cells
// of the points to come ahead, leaves every record as a walk that numbers each point
// as it meets it: objects, entries, point numbers and points, the wires' first entries,
// the layers of the wires and what it met; and the entries at a few ends named to it are
// those at their points.
TEST(SegmentSplitting, TheWalksRecordsAreThoseOfAWalkNumberingAsItGoes)
{
  int grown = 0, noted = 0;
  for (uint32_t seed = 1; seed <= 240; ++seed) {
    SCOPED_TRACE(seed);
    tNets tangled, walked, scattered;
    for (oSegment* segment : {MakeTangle(tangled, seed, 4 + int(seed % 40)), MakeWalk(walked, seed, 2 + int(seed % 30)),
                              MakeScatter(scattered, seed, int(seed % 7) * 300 + int(seed % 13))}) {
      if (seed % 5 == 0)
        ForEachObject(segment->GetChildren(), [&](oAny* child) {
          if (oWire* wire = child->ToWire(); wire && (reinterpret_cast<uintptr_t>(wire) >> 4) % 7 == 0)
            wire->locked = true;
        });
      const tSegmentPoints expected = WalkedOneByOne(segment);
      const tSegmentPoints points = segment->CollectConnectionPoints();
      ASSERT_EQ(points.objects.size(), expected.objects.size());
      for (size_t i = 0; i < expected.objects.size(); ++i) {
        EXPECT_EQ(points.objects[i].object, expected.objects[i].object) << "object " << i;
        EXPECT_EQ(points.objects[i].entry, expected.objects[i].entry) << "object " << i;
        EXPECT_EQ(points.objects[i].wire, expected.objects[i].wire) << "object " << i;
      }
      ASSERT_EQ(points.entries.size(), expected.entries.size());
      for (size_t e = 0; e < expected.entries.size(); ++e) {
        EXPECT_EQ(points.entries[e].object, expected.entries[e].object) << "entry " << e;
        EXPECT_EQ(points.entries[e].point, expected.entries[e].point) << "entry " << e;
        EXPECT_EQ(points.entries[e].layer, expected.entries[e].layer) << "entry " << e;
        EXPECT_EQ(points.entries[e].taken, false) << "entry " << e;
      }
      EXPECT_EQ(points.points, expected.points);
      EXPECT_EQ(points.wireEntries, expected.wireEntries);
      for (int layer = 0; layer < 256; ++layer)
        EXPECT_EQ(points.wireLayers.test(size_t(layer)), expected.wireLayers.test(size_t(layer))) << "layer " << layer;
      EXPECT_EQ(points.lockedWire, expected.lockedWire);
      EXPECT_EQ(points.emptyWire, expected.emptyWire);
      EXPECT_EQ(points.labels, expected.labels);
      EXPECT_FALSE(points.endsFound);
      // Named ends: points of the segment (some twice) and points off it. A few are
      // noted on the way, entry by entry; more are left to a pass of their own.
      std::mt19937 random(seed);
      for (const size_t count : {size_t(1), size_t(2), size_t(1 + random() % 8), size_t(9 + random() % 4)}) {
        std::vector<tPoint> ends;
        for (size_t i = 0; i < count; ++i)
          if (random() % 4 == 0 || expected.points.empty())
            ends.emplace_back(int32_t(random() % 5) * g + 1, 0);
          else
            ends.push_back(expected.points[random() % expected.points.size()]);
        std::vector<uint32_t> atEnds;
        for (uint32_t e = 0; e < expected.entries.size(); ++e)
          if (std::find(ends.begin(), ends.end(), expected.points[expected.entries[e].point]) != ends.end())
            atEnds.push_back(e);
        const tSegmentPoints named = segment->CollectConnectionPoints(&ends);
        EXPECT_EQ(named.endsFound, count <= 8);
        if (named.endsFound)
          EXPECT_EQ(named.entriesAtEnds, atEnds) << count << " ends";
        else
          EXPECT_TRUE(named.entriesAtEnds.empty());
        noted += named.endsFound && !atEnds.empty();
        EXPECT_EQ(named.points, expected.points);
        ASSERT_EQ(named.entries.size(), expected.entries.size());
        for (size_t e = 0; e < expected.entries.size(); ++e)
          EXPECT_EQ(named.entries[e].point, expected.entries[e].point) << "entry " << e;
      }
      // The numbering's table starts at room for two points per child at half load and
      // grows when the points outnumber that.
      size_t cells = 16;
      while (cells < 2 * size_t(segment->GetChildren().Count()))
        cells *= 2;
      grown += 2 * expected.points.size() > cells;
    }
  }
  EXPECT_GT(grown, 50);
  EXPECT_GT(noted, 1000);
}

TEST(SegmentSplitting, TheConnectedPiecesAreTheChainsOfTheOverlapListInTheirOrder)
{
  int whole = 0, split = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    tNets tangled, walked;
    for (oSegment* segment :
         {MakeTangle(tangled, seed, 4 + int(seed % 40)), MakeWalk(walked, seed, 2 + int(seed % 30))}) {
      cSegmentConnectionModel model;
      cOverlapList overlaps(segment, kNetLayer, model);
      cOverlapGroup* groups = overlaps.BuildChains();
      std::vector<std::vector<oAny*>> chains;
      for (const cOverlapGroup* group = groups; group; group = group->next) {
        chains.emplace_back();
        for (const cOverlapItem* item = group->items; item; item = item->next)
          chains.back().push_back(item->object);
      }
      FreeOverlapGroups(groups, model);
      EXPECT_EQ(segment->FindConnectedPieces(), chains);
      const tSegmentPoints points = segment->CollectConnectionPoints();
      EXPECT_EQ(oSegment::FindConnectedPieces(points), chains);
      // The short cut for a segment that stays whole says so only when it does, and
      // always when its points lie on one layer.
      const bool onePiece = SegmentDetail::IsOnePiece(points);
      if (onePiece)
        EXPECT_EQ(chains.size(), 1u);
      const bool oneLayer = std::all_of(points.entries.begin(), points.entries.end(), [&](const auto& entry) {
        return entry.layer == points.entries.front().layer;
      });
      if (oneLayer && !points.entries.empty())
        EXPECT_EQ(onePiece, chains.size() == 1);
      whole += onePiece;
      split += oneLayer && chains.size() > 1;
    }
  }
  // Both cases are met.
  EXPECT_GT(whole, 50);
  EXPECT_GT(split, 50);
}

// The split's pieces from the classes of the points against the whole walk's pieces
// weighed: the same number in the same order with the same weights, the same piece
// stays, and every piece that moves lists its objects in the same order. On tangles
// (some on two layers, which take the whole walk) and on meshes with wires cut out, so
// that one layer falls apart into pieces with dots and lone pin references.
TEST(SegmentSplitting, TheSplitWeighsAndOrdersThePiecesAsTheWholeWalkDoes)
{
  int classed = 0, lonePins = 0, ties = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    tNets tangled, meshed;
    std::mt19937 random(seed);
    MakeMesh(meshed, random, 3 + int(seed % 6));
    oSegment* mesh = SegmentOf(meshed.Sheet()->FindNet(QStringLiteral("N$1")));
    std::vector<oWire*> wires;
    ForEachObject(mesh->GetChildren(), [&](oAny* child) {
      if (oWire* wire = child->ToWire())
        wires.push_back(wire);
    });
    std::shuffle(wires.begin(), wires.end(), random);
    wires.resize(std::min(wires.size(), size_t(1 + random() % 6)));
    for (oWire* wire : wires)
      mesh->RemoveChild(wire, true);
    for (oSegment* segment : {MakeTangle(tangled, seed, 4 + int(seed % 40)), mesh}) {
      const tSegmentPoints points = segment->CollectConnectionPoints();
      const tSegmentPieces expected = SegmentDetail::WeighPieces(oSegment::FindConnectedPieces(points));
      const tSegmentPieces split = SegmentDetail::FindPiecesToSplit(points);
      ASSERT_EQ(split.pieces.size(), expected.pieces.size());
      if (expected.pieces.size() <= 1)
        continue;
      EXPECT_EQ(split.weights, expected.weights);
      EXPECT_EQ(split.staying, expected.staying);
      for (size_t k = 0; k < expected.pieces.size(); ++k)
        if (k != split.staying)
          EXPECT_EQ(split.pieces[k], expected.pieces[k]) << "piece " << k;
      const bool oneLayer = std::all_of(points.entries.begin(), points.entries.end(), [&](const auto& entry) {
        return entry.layer == points.entries.front().layer;
      });
      classed += oneLayer;
      ties += std::count(expected.weights.begin(), expected.weights.end(), expected.weights[expected.staying]) > 1;
      for (size_t k = 0; k < expected.pieces.size(); ++k)
        lonePins += k != expected.staying && expected.pieces[k].empty();
    }
  }
  // The pieces from the classes, lone pin references and ties for the heaviest are met.
  EXPECT_GT(classed, 100);
  EXPECT_GT(lonePins, 20);
  EXPECT_GT(ties, 20);
}

// The optimiser as it was, with every wire of the layers in its table: joins only ever
// happen at points where two wires run on in one line, so the optimiser that leaves the
// other wires out joins the same wires in the same order.
void OptimizeWithEveryWire(oSegment* segment, const cLayerSet& layers)
{
  cPointTable table;
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire(); wire && layers.Contains(wire->layer) && !wire->IsLocked()) {
      table.Add(wire->x1, wire->y1, wire->layer, wire);
      table.Add(wire->x2, wire->y2, wire->layer, wire);
    }
  segment->CollectOptimizeEnds(table, layers);
  cSegmentConnectionModel model;
  table.MergeWires(model, [segment](oAny* first, oAny* second) -> oAny* {
    return segment->JoinWires(first->ToWire(), second->ToWire());
  });
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire(); wire && wire->Empty())
      segment->RemoveChild(wire, true);
}

TEST(SegmentSplitting, TheOptimiserJoinsWhatATableOfEveryWireJoins)
{
  int joined = 0;
  int locked = 0;
  // Every third tangle has some of its wires locked, which the optimiser leaves alone.
  const auto lockSome = [&locked](oSegment* segment, uint32_t seed) {
    if (seed % 3 != 0)
      return;
    int index = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next())
      if (oWire* wire = child->ToWire(); wire && index++ % 4 == int(seed % 4))
        wire->locked = true, ++locked;
  };
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    const int wires = 4 + int(seed % 40);
    for (const cLayerSet& layers : {cLayerSet(kNetLayer), cLayerSet{kNetLayer, kBusLayer}}) {
      tNets whole, fast, walked;
      oSegment* reference = MakeTangle(whole, seed, wires);
      oSegment* segment = MakeTangle(fast, seed, wires);
      // The optimiser of a delete, from the points its walk for the split found.
      oSegment* fromPoints = MakeTangle(walked, seed, wires);
      for (oSegment* each : {reference, segment, fromPoints})
        lockSome(each, seed);
      ASSERT_EQ(Described(reference), Described(segment));
      const int before = segment->GetChildren().Count();
      whole.Step([&] { OptimizeWithEveryWire(reference, layers); });
      fast.Step([&] { segment->Optimize(layers); });
      bool unchanged = false;
      walked.Step([&] {
        const tSegmentPoints points = fromPoints->CollectConnectionPoints();
        unchanged = fromPoints->OptimizeWalked(layers, points);
      });
      EXPECT_EQ(Described(segment), Described(reference));
      EXPECT_EQ(Described(fromPoints), Described(reference));
      // Unchanged is said only of a segment the optimiser left as it was.
      if (unchanged) {
        tNets fresh;
        EXPECT_EQ(Described(fromPoints), Described(MakeTangle(fresh, seed, wires)));
      }
      joined += before - segment->GetChildren().Count();
      fast.Log().Undo(false);
      whole.Log().Undo(false);
      walked.Log().Undo(false);
      EXPECT_EQ(fast.Snapshot(), whole.Snapshot());
      EXPECT_EQ(walked.Snapshot(), whole.Snapshot());
    }
  }
  // The tangles do give the optimiser work, and locked wires were met.
  EXPECT_GT(joined, 100);
  EXPECT_GT(locked, 300);
}

} // namespace o_sheet_nets_test
