/*
 * Checks nets and their segments in a schematic: reading them from XML, renaming them and changing
 * their class, looking them up across sheets, and answering questions about connections, boxes and
 * points. The file cases mostly wrap a short fragment in a whole file and look at the report, the
 * loaded objects and the text written back. The editing cases work on a three-sheet drawing, where
 * each Step call bundles changes for undo and a recorder collects the events. Answers to expected
 * questions are queued before the step that asks them. Other cases build loose segments by hand.
 */
#include "model/o_net.h"

#include "checks/o_projec.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/thumbnails.h"
#include "geometry/overlap.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_probe.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "UI/Inspector/PropertySet.h"

#include "test_objects.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace o_net_test {

QString NetFile(const char* version, const QString& sheets)
{
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"%1\">\n<drawing>\n"
                        "<schematic>\n<sheets>\n%2</sheets>\n</schematic>\n</drawing>\n</kelvo>\n")
    .arg(QLatin1String(version), sheets);
}

struct tNetFileLoaded {
  std::unique_ptr<oDrawing> drawing;
  QString report;
  // Needs a loaded drawing; after a refused file the pointer is null, so the cases check it first.
  oSheet* Sheet(int number) const { return drawing->GetSchematic()->GetSheet(number); }
};

tNetFileLoaded LoadNetFile(const QString& text)
{
  tNetFileLoaded loaded;
  loaded.drawing.reset(LoadDrawingFromXml(QStringLiteral("t.sch"), text, &loaded.report));
  return loaded;
}

using tSheets = TestSchematic::tSchematicDrawing;

using TestSchematic::tPin;

oSegment* SegmentOf(oNet* net)
{
  return net->GetChildren().First()->ToSegment();
}

} // namespace o_net_test

using namespace o_net_test;

TEST(NetFile, NamesAndClassesAreCheckedAsTheFileVersionAsks)
{
  struct Case {
    const char* version;
    const char* net;
    const char* warning; // empty: none
    const char* error;   // empty: the file loads
    const char* name;
    int netClass;
  };
  // A bad name refuses the file, while a bad class only draws a warning and leaves the class at 0:
  // 15 is taken, 16 and -1 are not. The colon separates the versions, with 6.4 accepting it and
  // 6.50 not. A missing name gives the error without the warning, since there is no value to
  // complain about.
  const Case cases[] = {
    {"9.6.2", "name=\"a:b\"", "invalid value 'a:b' for attribute 'name' in tag <net>",
     "invalid/missing attribute 'name' in tag <net>", "", 0},
    {"6.50", "name=\"a:b\"", "invalid value 'a:b' for attribute 'name' in tag <net>",
     "invalid/missing attribute 'name' in tag <net>", "", 0},
    // The reader takes the colon of older files; the drawing replaces it after reading.
    {"6.4", "name=\"a:b\"", "", "", "A_B", 0},
    {"9.6.2", "name=\"\"", "invalid value '' for attribute 'name' in tag <net>",
     "invalid/missing attribute 'name' in tag <net>", "", 0},
    {"9.6.2", "", "", "invalid/missing attribute 'name' in tag <net>", "", 0},
    {"9.6.2", "name=\"gnd\" class=\"16\"", "invalid value '16' for attribute 'class' in tag <net>", "", "GND", 0},
    {"9.6.2", "name=\"gnd\" class=\"-1\"", "invalid value '-1' for attribute 'class' in tag <net>", "", "GND", 0},
    {"9.6.2", "name=\"gnd\" class=\"15\"", "", "", "GND", 15},
    {"9.6.2", "name=\"gnd\" kind=\"x\"", "unknown attribute 'kind' in tag <net>", "", "GND", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.net);
    const tNetFileLoaded loaded =
      LoadNetFile(NetFile(c.version, QStringLiteral("<sheet>\n<nets>\n<net %1>\n<segment/>\n<page/>\n</net>\n</nets>\n"
                                             "</sheet>\n")
                                .arg(QLatin1String(c.net))));
    if (*c.warning) {
      EXPECT_TRUE(loaded.report.contains(QStringLiteral("line 8: %1").arg(QLatin1String(c.warning))))
        << loaded.report.toStdString();
    }
    if (*c.error) {
      EXPECT_FALSE(loaded.drawing);
      EXPECT_TRUE(loaded.report.contains(QLatin1String(c.error))) << loaded.report.toStdString();
      continue;
    }
    ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
    EXPECT_TRUE(loaded.report.contains(QLatin1String("line 10: skipped unexpected tag <page>")));
    oNet* net = loaded.Sheet(1)->FindNet(QLatin1String(c.name));
    ASSERT_TRUE(net);
    EXPECT_EQ(net->GetNetClass(), c.netClass);
    // The empty segment is kept, and the class is written also when it is 0.
    EXPECT_EQ(net->GetChildren().Count(), 1);
    EXPECT_EQ(TestObjects::WrittenXml(*net).toStdString(),
              QStringLiteral("<net name=\"%1\" class=\"%2\">\n<segment>\n</segment>\n</net>\n")
                .arg(QLatin1String(c.name))
                .arg(c.netClass)
                .toStdString());
  }
}

TEST(NetFile, TheReaderOfOlderFilesTakesAColonInANetName)
{
  for (const char* version : {"6.4", "6.49"}) {
    cXmlReadContext reader(QStringLiteral("<net name=\"a:b\"/>"));
    // The fragment carries no version of its own, so the reader is told one before the net is
    // read; the rule for colons depends on it.
    ASSERT_TRUE(reader.CheckXmlFileVersion(QLatin1String(version)));
    reader.readNextStartElement();
    oSheet sheet;
    ReadXmlNet(reader, &sheet);
    EXPECT_FALSE(reader.hasError()) << version;
    // Here the colon survives, as A:B, because no drawing is loaded that would turn it into A_B.
    EXPECT_TRUE(sheet.FindNet(QStringLiteral("A:B"))) << version;
  }
}

TEST(NetFile, ANameMayRecurOnOtherSheetsButNotOnTheSameSheet)
{
  const QString twice = QStringLiteral("<sheet>\n<nets>\n<net name=\"GND\"/>\n<net name=\"GND\"/>\n</nets>\n</sheet>\n");
  const tNetFileLoaded same = LoadNetFile(NetFile("9.6.2", twice));
  EXPECT_FALSE(same.drawing);
  EXPECT_TRUE(same.report.contains(QLatin1String("redefinition of name 'GND' in tag <net>"))) << same.report.toStdString();

  const QString once = QStringLiteral("<sheet>\n<nets>\n<net name=\"GND\"/>\n</nets>\n</sheet>\n");
  // The same sheet text twice makes two sheets with one GND each, which is allowed.
  const tNetFileLoaded other = LoadNetFile(NetFile("9.6.2", once + once));
  ASSERT_TRUE(other.drawing) << other.report.toStdString();
  EXPECT_TRUE(other.Sheet(2)->FindNet(QStringLiteral("GND")));
}

TEST(NetFile, SegmentsKeepTheirChildrenAndWarnAboutTheirAttributes)
{
  const tNetFileLoaded loaded = LoadNetFile(NetFile(
    "9.6.2", QStringLiteral("<sheet>\n<nets>\n<net name=\"N$1\">\n<segment name=\"x\" id=\"2\">\n"
                            "<wire x1=\"0\" y1=\"0\" x2=\"2.54\" y2=\"0\" width=\"0.1524\" layer=\"91\"/>\n<dot/>\n"
                            "</segment>\n</net>\n</nets>\n</sheet>\n")));
  ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
  // The two are name and id. Neither has an effect on the name: the segment goes by that of its
  // net, N$1, and not by x.
  EXPECT_EQ(loaded.report.count(QLatin1String("unknown attribute")), 2);
  EXPECT_TRUE(loaded.report.contains(QLatin1String("line 9: unknown attribute 'name' in tag <segment>")));
  EXPECT_TRUE(loaded.report.contains(QLatin1String("line 11: skipped unexpected tag <dot>")));
  oSegment* segment = SegmentOf(loaded.Sheet(1)->FindNet(QStringLiteral("N$1")));
  EXPECT_EQ(segment->GetChildren().Count(), 1);
  EXPECT_EQ(segment->GetName(), QStringLiteral("N$1"));

  // Pin references are for nets: one in a bus segment refuses the file.
  cXmlReadContext reader(QStringLiteral("<segment><pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/></segment>"));
  // The reader must stand on the segment tag before ReadXmlSegment takes over. An error is left in
  // the reader, where the check below finds it.
  reader.readNextStartElement();
  oBus bus;
  ReadXmlSegment(reader, &bus);
  EXPECT_EQ(reader.errorString(), QStringLiteral("tag 'pinref' is only valid for net segments."));
}

TEST(Net, ARenameToTheSameNameDoesNothing)
{
  tSheets s(3);
  oNet* net = s.AddNet(QStringLiteral("N$1"));
  const int steps = s.Log().GetStepCount();
  s.Step([&] { net->ChangeName(QStringLiteral("N$1")); });
  // The class is 0 from the start, so this is no change either; a step without changes leaves
  // neither an undo entry nor an event.
  s.Step([&] { net->ChangeNetClass(0); });
  EXPECT_EQ(s.Log().GetStepCount(), steps);
  EXPECT_TRUE(s.recorder.events.isEmpty());

  s.Step([&] { net->ChangeName(QStringLiteral("VCC")); });
  s.Step([&] { net->ChangeNetClass(2); });
  // The rename's event carries the name the net had before, N$1.
  EXPECT_EQ(s.recorder.events, QStringList({QStringLiteral("19 Net N$1"), QStringLiteral("14 Net ")}));
  // The rename and the class change were two steps, so it takes two calls to get back.
  s.Log().Undo(false);
  s.Log().Undo(false);
  EXPECT_EQ(net->GetName(), QStringLiteral("N$1"));
  EXPECT_EQ(net->GetNetClass(), 0);
  EXPECT_EQ(net->GetChildren().Count(), 1);
  s.Log().Redo(false);
  s.Log().Redo(false);
  EXPECT_EQ(net->GetName(), QStringLiteral("VCC"));
  EXPECT_EQ(net->GetNetClass(), 2);
  EXPECT_EQ(SegmentOf(net)->GetName(), QStringLiteral("VCC"));
}

TEST(Net, ThePaintRollerChangesTheClassEvenWhenTheRenameIsRefused)
{
  struct Case {
    const char* what;
    int answer;        // to the bus question; 0: no question expected
    bool linkedBus;
    bool accepted;
    const char* name;  // after
    const char* bus;   // bus name after
  };
  const Case cases[] = {
    {"no bus holds the net", 0, false, true, "B", "Q,X"},
    {"bus question answered Ok", mbOk, true, true, "B", "B,X"},
    {"bus question cancelled", mbCancel, true, false, "A", "A,X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tSheets s(3);
    cMessageAnswers answers;
    // The answer has to be waiting before the step runs, since the question is asked in the middle
    // of it.
    if (c.answer)
      answers.Answer(c.answer);
    oNet* net = s.AddNet(QStringLiteral("A"));
    auto* bus = new oBus(s.Sheet(1));
    s.Sheet(1)->Insert(bus);
    // The bus refers to the nets its bus name names.
    bus->SetName(c.linkedBus ? QStringLiteral("A,X") : QStringLiteral("Q,X"));
    PrimitiveAttributeValues record;
    record.name = QStringLiteral("B");
    // Each value is paired with a property number that is marked: 48 goes with the name, 29 with
    // the class.
    record.Mark(48);
    record.netClass = 3;
    record.Mark(29);
    bool applied = false;
    s.Step([&] { applied = net->ApplyPaintRoller(record); });
    EXPECT_EQ(applied, c.accepted);
    // The class is 3 in all three cases, also after Cancel. The returned value speaks for the
    // rename alone, so false does not mean that nothing changed.
    EXPECT_EQ(net->GetNetClass(), 3);
    EXPECT_EQ(net->GetName(), QLatin1String(c.name));
    EXPECT_EQ(bus->GetName(), QLatin1String(c.bus));
    EXPECT_EQ(answers.Messages().size(), c.answer ? 1 : 0);
    // The excluded bus is neither asked about nor rewritten.
    EXPECT_TRUE(net->ConfirmRenameInBusses(QStringLiteral("Q"), QStringLiteral("R"), bus));
  }
}

TEST(Net, BussesFollowEveryRenameOfTheirMemberNetInOneUndoStep)
{
  tSheets s(3);
  cMessageAnswers answers;
  oNet* net = s.AddNet(QStringLiteral("D0"));
  oNet* twin = s.AddNet(QStringLiteral("D0"), 3);
  oNet* other = s.AddNet(QStringLiteral("D1"), 2);
  auto* bus = new oBus(s.Sheet(1));
  s.Sheet(1)->Insert(bus);
  bus->SetName(QStringLiteral("DATA:D0,D1"));
  // The bus links to the D0 of its own sheet and to D1 from sheet 2, but not to the twin on sheet
  // 3. The twin has to follow each rename all the same.
  ASSERT_EQ(bus->GetOutgoingLinks(), cObjectSet({net, other}));

  struct State {
    const char* net;
    const char* bus;
  };
  // The bus members come out in name order and not in their old places: renaming D0 to X0 turns
  // DATA:D0,D1 into DATA:D1,X0.
  const State states[] = {{"D0", "DATA:D0,D1"}, {"X0", "DATA:D1,X0"}, {"Y0", "DATA:D1,Y0"}};
  const auto expectState = [&](const State& state) {
    SCOPED_TRACE(state.net);
    EXPECT_EQ(net->GetName(), QLatin1String(state.net));
    EXPECT_EQ(twin->GetName(), QLatin1String(state.net));
    EXPECT_EQ(bus->GetName(), QLatin1String(state.bus));
    // The bus still refers to the renamed net, so that the next rename finds the bus.
    EXPECT_EQ(bus->GetOutgoingLinks(), cObjectSet({net, other}));
    EXPECT_TRUE(net->GetIncomingLinks().contains(bus));
  };
  expectState(states[0]);
  const int steps = s.Log().GetStepCount();
  for (int i = 1; i < 3; ++i) {
    answers.Answer(mbOk);
    PrimitiveAttributeValues record;
    record.name = QLatin1String(states[i].net);
    record.Mark(48);
    bool applied = false;
    s.Step([&] { applied = net->ApplyPaintRoller(record); });
    EXPECT_TRUE(applied);
    EXPECT_EQ(answers.Messages().size(), i);
    // Net, twin and bus change together in one step, which is why one Undo below puts all three
    // back.
    EXPECT_EQ(s.Log().GetStepCount(), steps + i);
    expectState(states[i]);
  }
  s.Log().Undo(false);
  expectState(states[1]);
  s.Log().Undo(false);
  expectState(states[0]);
  s.Log().Redo(false);
  s.Log().Redo(false);
  expectState(states[2]);
}

TEST(Net, InfoTextPropertiesAndEquality)
{
  tSheets s(3);
  oNet* net = s.AddNet(QStringLiteral("N$4"));
  EXPECT_EQ(net->GetInfoText(), QStringLiteral("Net: N$4, Class: 0 default"));
  PrimitiveAttributeValues record;
  net->GetProperties(record);
  EXPECT_EQ(record.GetName(), QStringLiteral("N$4"));
  EXPECT_TRUE(record.Has(29));
  EXPECT_EQ(net->GetSupportedProperties(), cLayerSet({29, 48}));
  EXPECT_TRUE(net->CanChangeProperty(48));
  EXPECT_FALSE(net->CanChangeProperty(1));

  // Another sheet does not make the nets unequal; name and class are the same.
  oNet* other = s.AddNet(QStringLiteral("N$4"), 2);
  EXPECT_TRUE(net->Equals(other));
  // The class is set directly, with no undo step, so that it is the one difference.
  other->netClass = 1;
  EXPECT_FALSE(net->Equals(other));
}

TEST(Net, NetsOfTheSameNameAreFoundOnTheNeighbouringSheets)
{
  tSheets s(3);
  oNet* first = s.AddNet(QStringLiteral("D0"), 1);
  s.AddNet(QStringLiteral("D0"), 3);
  oNet* last = s.Sheet(3)->FindNet(QStringLiteral("D0"));
  // Values that no result below has, so the checks show that the search writes its answers, also
  // when it finds nothing.
  int sheet = -1;
  uint8_t column = 9, row = 9;
  EXPECT_TRUE(first->FindNextSheetReference(sheet, column, row));
  EXPECT_EQ(sheet, 3);
  EXPECT_FALSE(last->FindNextSheetReference(sheet, column, row));
  // When nothing is found, sheet, column and row are all 0 and the sheet found before is not left
  // standing.
  EXPECT_EQ(sheet, 0);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  EXPECT_TRUE(last->FindPreviousSheetReference(sheet, column, row));
  EXPECT_EQ(sheet, 1);
  EXPECT_FALSE(first->FindPreviousSheetReference(sheet, column, row));
}

TEST(Net, DigitalAndAnalogPartsAreFoundThroughPinsAndModulePorts)
{
  tSheets s(3);
  // A module whose net A reaches an analog gate.
  auto* module = new oModule(s.Schematic());
  module->SetName(QStringLiteral("M"));
  s.Schematic()->Insert(module);
  auto* moduleSheet = new oSheet(module);
  module->Insert(moduleSheet);
  auto* port = new oPort(module);
  // The port shares its name with net A inside the module; that is how the check gets from the
  // port to the net.
  port->SetName(QStringLiteral("A"));
  module->Insert(port);
  auto* busPort = new oPort(module);
  // The inner net D0 also reaches the analog gate, so following this port would turn up an analog
  // pin. The last case shows that this does not happen.
  busPort->SetName(QStringLiteral("D[0..1]"));
  module->Insert(busPort);
  tPin pin(0, 0);
  auto* analog = new oInstance(moduleSheet);
  analog->SetSpiceFlags(false, true);
  moduleSheet->Insert(analog);
  for (const char* name : {"A", "D0"}) {
    auto* inner = new oNet(moduleSheet);
    inner->SetNameAndClass(QLatin1String(name), 0);
    moduleSheet->Insert(inner);
    auto* segment = new oSegment(inner);
    inner->Insert(segment);
    auto* reference = new oPinRef(segment);
    reference->Set(analog, &pin);
    segment->Insert(reference);
  }

  auto* digital = new oInstance(s.Sheet(1));
  digital->SetSpiceFlags(true, false);
  s.Sheet(1)->Insert(digital);
  auto* modInst = new oModInst(s.Sheet(1));
  modInst->SetModule(module);
  s.Sheet(1)->Insert(modInst);

  struct Case {
    const char* what;
    oPort* port; // null: no port reference
    bool ok;
    bool digital;
    bool analog;
  };
  const Case cases[] = {
    {"a digital pin alone", nullptr, true, true, false},
    {"a digital pin and an analog one behind a port", port, false, true, true},
    {"a bus port is not followed", busPort, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oNet* net = s.AddNet(QStringLiteral("N"));
    oSegment* segment = SegmentOf(net);
    auto* reference = new oPinRef(segment);
    reference->Set(digital, &pin);
    segment->Insert(reference);
    if (c.port) {
      auto* portRef = new oPortRef(segment);
      portRef->Set(modInst, c.port);
      segment->Insert(portRef);
    }
    bool hasDigital = false, hasAnalog = false;
    EXPECT_EQ(net->CheckAnalogDigital(hasDigital, hasAnalog), c.ok);
    EXPECT_EQ(hasDigital, c.digital);
    EXPECT_EQ(hasAnalog, c.analog);
    // Take gives the net back to the caller, which then deletes it, so the next case starts
    // without an old net N on the sheet.
    s.Sheet(1)->Take(net);
    delete net;
  }
}

TEST(NetSegment, EmptinessCountsReferencesAndLabels)
{
  tPin pin(0, 0);
  oInstance instance;
  struct Case {
    const char* what;
    int labels;
    int pinRefs;
    bool wire;
    bool empty;
    bool strictEmpty;
    bool probe = false;
  };
  // Labels do not make a segment count as used, nor does one pin beside a label; two pins, a wire
  // or a probe do. The strict question is answered yes only for the segment with nothing in it at
  // all.
  const Case cases[] = {
    {"nothing", 0, 0, false, true, true},   {"two labels", 2, 0, false, true, false},
    {"a label", 1, 0, false, true, false},  {"a label and a pin", 1, 1, false, true, false},
    {"two pins", 0, 2, false, false, false}, {"a wire", 0, 0, true, false, false},
    {"a probe", 0, 0, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oSegment segment;
    for (int i = 0; i < c.labels; ++i)
      segment.Insert(new oLabel(&segment));
    for (int i = 0; i < c.pinRefs; ++i) {
      auto* reference = new oPinRef(&segment);
      reference->Set(&instance, &pin);
      segment.Insert(reference);
    }
    if (c.wire)
      segment.Insert(new oWire(&segment));
    if (c.probe)
      segment.Insert(new oProbe(oProbe::ptVoltage, &segment));
    EXPECT_EQ(segment.Empty(), c.empty);
    EXPECT_EQ(segment.IsEmpty(true), c.strictEmpty);
  }
}

TEST(NetSegment, ReferencePointsLookupsAndTheBoxOfAWirelessSegment)
{
  tPin pin(254000, 0);
  oInstance instance;
  instance.SetPlacement(1000, 2000, cRotation(1024));
  oSegment segment;
  auto* reference = new oPinRef(&segment);
  reference->Set(&instance, &pin);
  segment.Insert(reference);
  // R90 turns the pin's (254000, 0) to (0, 254000), then the instance moves it.
  int32_t x = 0, y = 0;
  reference->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(1000, 256000));
  EXPECT_EQ(segment.FindPinRefAt(1000, 256000), reference);
  EXPECT_EQ(segment.FindPinRef(&instance, &pin), reference);
  EXPECT_EQ(segment.FindPinRefAt(0, 0), nullptr);
  EXPECT_EQ(segment.CountPinRefsAt(1000, 256000), 1);
  // Without a wire the box is built around the reference point, 316992 to each side.
  EXPECT_EQ(segment.GetBoundingBox(), cBox(1000 - 316992, 256000 - 316992, 1000 + 316992, 256000 + 316992));
  EXPECT_TRUE(segment.HasConnectionAt(1000, 256000, 91, 0));
  EXPECT_FALSE(segment.HasConnectionAt(1000, 256000, 91, 1));
  // A lone reference is not connected within its segment; a wire ending there connects it.
  EXPECT_FALSE(segment.ContainsObject(reference, true));
  auto* wire = new oWire(&segment);
  wire->Set(1000, 256000, 500000, 256000, 48768, 91, 0);
  segment.Insert(wire);
  // The box was asked for above and may be kept, so the new wire has to be reported before the box
  // is asked for again.
  segment.NotifyChanged(nullptr);
  EXPECT_TRUE(segment.ContainsObject(reference, true));
  EXPECT_EQ(segment.GetBoundingBox(), wire->GetBoundingBox());

  auto* junction = new oJunction(&segment);
  junction->Set(1000, 256000, 91);
  segment.Insert(junction);
  EXPECT_EQ(segment.FindObjectAt(300000, 256000), wire);
  // The wire's end, the junction and the reference all lie at this point, and the wire is the one
  // answered.
  EXPECT_EQ(segment.FindObjectAt(1000, 256000), wire);
  EXPECT_EQ(segment.FindObjectAt(0, 0), nullptr);
}

TEST(NetSegment, TheNearestWirePointPrefersTheFirstOfEquallyNearCandidates)
{
  oSegment segment;
  EXPECT_EQ(segment.GetNearestWirePoint(tPoint(5, 7)), tPoint(5, 7));
  auto* wire = new oWire(&segment);
  wire->Set(0, 0, 1000, 0, 0, 91, 0);
  segment.Insert(wire);
  auto* junction = new oJunction(&segment);
  junction->Set(500, 20, 91);
  segment.Insert(junction);
  // The wire at (500,0) and the junction at (500,20) are both 10 away, and the wire was inserted
  // first. In the next check the distances are 19 and 1, so the junction wins.
  EXPECT_EQ(segment.GetNearestWirePoint(tPoint(500, 10)), tPoint(500, 0));
  EXPECT_EQ(segment.GetNearestWirePoint(tPoint(500, 19)), tPoint(500, 20));
  // The point lies beyond the wire's end, so the nearest point is that end and not one on the line
  // prolonged.
  EXPECT_EQ(segment.GetNearestWirePoint(tPoint(-50, 0)), tPoint(0, 0));
}

TEST(NetSegment, SimulationLabelsAreNeverWritten)
{
  oSegment segment;
  auto* label = new oLabel(&segment);
  label->SetSimulationText(QStringLiteral("5V"));
  segment.Insert(label);
  auto* wire = new oWire(&segment);
  // 320000 units are written as 1 and 48768 as 0.1524.
  wire->Set(0, 0, 320000, 0, 48768, 91, 0);
  segment.Insert(wire);
  // The label is in the segment, so its absence from the text below is the writer's doing.
  EXPECT_EQ(segment.FindSimulationLabel(), label);
  EXPECT_EQ(TestObjects::WrittenXml(segment),
            QStringLiteral("<segment>\n<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.1524\" layer=\"91\"/>\n"
                           "</segment>\n"));
}

TEST(NetSegment, ReferencesAnnounceTheirComingAndGoing)
{
  tSheets s(3);
  oNet* net = s.AddNet(QStringLiteral("N$1"));
  oSegment* segment = SegmentOf(net);
  tPin pin(0, 0);
  oInstance instance;
  auto* reference = new oPinRef(nullptr);
  reference->Set(&instance, &pin);
  s.Step([&] { s.drawing.AddObject(reference, segment, nullptr); });
  s.Step([&] { s.drawing.RemoveObject(reference, true); });
  EXPECT_EQ(s.recorder.events, QStringList({QStringLiteral("30 PinRef "), QStringLiteral("31 PinRef ")}));
  // Undo puts the reference back, so the segment has one to lose in the next step. The events so
  // far are then cleared, to leave only those of that removal.
  s.Log().Undo(false);
  s.recorder.events.clear();
  // A segment that leaves its net takes its references off first.
  s.Step([&] { s.drawing.RemoveObject(segment, false); });
  EXPECT_TRUE(s.recorder.events.contains(QStringLiteral("31 PinRef ")));
  // The net has lost its only segment and leaves the sheet with it; one Undo brings the net back.
  EXPECT_FALSE(s.Sheet(1)->FindNet(QStringLiteral("N$1")));
  s.Log().Undo(false);
  EXPECT_TRUE(s.Sheet(1)->FindNet(QStringLiteral("N$1")));
}

TEST(NetSegment, AJunctionSplitsTheWiresThroughItAndKeepsThemApart)
{
  tSheets s(3);
  oSegment* segment = SegmentOf(s.AddNet(QStringLiteral("N$1")));
  const auto countWires = [segment] {
    int wires = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next())
      wires += child->ToWire() != nullptr;
    return wires;
  };
  auto* junction = new oJunction(nullptr);
  junction->Set(127000, 0, 91);
  s.Step([&] { s.drawing.AddObject(junction, segment, nullptr); });
  EXPECT_EQ(countWires(), 2);
  // The two halves lie in one line and could be joined again, but the junction between them has to
  // keep them apart.
  s.Step([&] { segment->Optimize(cLayerSet(91)); });
  EXPECT_EQ(countWires(), 2);

  cPointTable table;
  segment->AddConnectionPoints(table);
  int entries = 0;
  for (int b = 0; b < kPointBucketCount; ++b)
    for (const cPointEntry* e = table.Bucket(b); e; e = e->next)
      ++entries;
  // Two wires with two ends each and one junction make 5 entries.
  EXPECT_EQ(entries, 5);
  // The entries are released by this call and must not be read after it.
  table.Free();
}
