/*
 * Builds one small schematic in memory and uses it to check how instances, pin references, nets
 * and busses are written to XML, read back and looked up. The file tests write the drawing to
 * text, often edit that text, load it again and compare the loader's report and the resulting
 * drawing. The lookup, text and attribute tests skip the file and question the sheet, instance or
 * part objects directly. Each test constructs its own drawing, so nothing one test changes reaches
 * another.
 */
#include "model/o_instan.h"

#include "model/drawfile.h"
#include "model/o_attribute.h"
#include "model/o_bus.h"
#include "model/o_gate.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_symbol.h"

#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace o_instan_test {

using TestSchematic::tSchematicDrawing;

// A schematic with the device sets R (one gate G$1) and IC (gates A and B, both "next"),
// each gate's symbol with pins 1 and 2; parts R1 and IC1 with instances of R1's gate
// and of IC1's gate A, a net N$1 joining R1 pin 1 and IC1A pin 2, and a bus.
struct tPlacedSchematic : tSchematicDrawing {
  // Shortcuts to objects placed in the drawing. The tests use them for as long as the struct lives
  // and do not delete them.
  oPart* r1;
  oPart* ic1;
  oInstance* r1Gate;
  oInstance* ic1A;

  // The order matters: gates need their device set and symbol, a part its device, an instance its
  // part, and a pin reference an instance whose gate leads to the symbol holding the pin.
  tPlacedSchematic()
  {
    oDevice* resistor = AddDevice(QStringLiteral("R"));
    oDevice* ic = AddDevice(QStringLiteral("IC"));
    oSymbol* symbol = AddSymbol(resistor);
    AddGate(resistor->GetDeviceSet(), QStringLiteral("G$1"), symbol, addNext);
    // The IC gates reuse the resistor's symbol, so pins 1 and 2 are the same objects for every
    // gate here, and only the instance tells one connection from another.
    AddGate(ic->GetDeviceSet(), QStringLiteral("A"), symbol, addNext);
    AddGate(ic->GetDeviceSet(), QStringLiteral("B"), symbol, addNext);
    r1 = AddPart(QStringLiteral("R1"), resistor);
    ic1 = AddPart(QStringLiteral("IC1"), ic);
    r1Gate = Place(r1, QStringLiteral("G$1"), 0, 0, cRotation());
    // 1024 angle units are a quarter turn, written as R90. The x of 1016000 is written as 3.175,
    // which makes 320000 internal units to one unit of the file.
    ic1A = Place(ic1, QStringLiteral("A"), 1016000, 0, cRotation(1024));
    oNet* net = AddNet(QStringLiteral("N$1"));
    // The net comes back from AddNet with a segment already in it, and both pin references go into
    // that one.
    oSegment* segment = net->GetChildren().First()->ToSegment();
    for (const auto& end : {std::make_pair(r1Gate, QStringLiteral("1")), std::make_pair(ic1A, QStringLiteral("2"))}) {
      auto* reference = new oPinRef(segment);
      reference->Set(end.first, end.first->GetGate()->GetSymbol()->FindPin(end.second));
      segment->Insert(reference);
    }
    auto* bus = new oBus(Sheet());
    Sheet()->Insert(bus);
    // A bus name lists its members separated by commas. N$1 is also the name of the net above,
    // while D0 has no net of its own.
    bus->SetName(QStringLiteral("N$1,D0"));
  }
};

// Outcome of one load. A null drawing means the file was refused; a drawing together with a
// non-empty report means it was read with warnings.
struct tInstanceLoaded {
  std::unique_ptr<oDrawing> drawing;
  QString report;
};

// Takes over the drawing the loader returns and collects its messages in the report, so a caller
// should look at the drawing before using it.
tInstanceLoaded LoadInstanceFile(const QString& text)
{
  tInstanceLoaded loaded;
  loaded.drawing.reset(LoadDrawingFromXml(QStringLiteral("i.sch"), text, &loaded.report));
  return loaded;
}

} // namespace o_instan_test

using namespace o_instan_test;

// Checks the written text first, then loads it and requires an empty report, the same text on a
// second writing, and working geometry and bus links.
TEST(InstanceFile, PartsGatesNetsWithPinReferencesAndABusRoundTrip)
{
  tPlacedSchematic s;
  // R1 shows the bare part name although its gate is called G$1, whereas IC1 gets its gate name
  // appended.
  EXPECT_EQ(s.r1Gate->GetName(), QStringLiteral("R1"));
  EXPECT_EQ(s.ic1A->GetName(), QStringLiteral("IC1A"));
  const QString written = s.drawing.WriteString();
  EXPECT_TRUE(written.contains(QLatin1String("<instance part=\"IC1\" gate=\"A\" x=\"3.175\" y=\"0\" smashed=\"yes\" rot=\"R90\"/>")))
    << written.toStdString();
  // Both lines are matched as one string, so the references must also be written in the order they
  // were inserted.
  EXPECT_TRUE(written.contains(QLatin1String("<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>\n"
                                             "<pinref part=\"IC1\" gate=\"A\" pin=\"2\"/>\n")));

  const tInstanceLoaded loaded = LoadInstanceFile(written);
  ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report, QString());
  EXPECT_EQ(loaded.drawing->WriteString(), written);
  // Sheets are numbered from 1.
  oSheet* sheet = loaded.drawing->GetSchematic()->GetSheet(1);
  oSegment* segment = sheet->FindNet(QStringLiteral("N$1"))->GetChildren().First()->ToSegment();
  // Pin 2 of IC1A at (2 x 254000, 0) turned by R90 and moved to (1016000, 0).
  EXPECT_TRUE(segment->FindPinRefAt(1016000, 508000));
  // R1 stands unturned at the origin, so its pin 1 lies at the symbol's own offset of (254000, 0).
  EXPECT_TRUE(segment->FindPinRefAt(254000, 0));
  EXPECT_TRUE(segment->HasConnectionAt(1016000, 508000, 91, 0));
  // The bus took its member net once the file was read.
  oBus* bus = sheet->GetBusses().First()->ToBus();
  // Of the members N$1 and D0 only N$1 exists as a net, hence exactly one link.
  EXPECT_EQ(bus->GetOutgoingLinks().size(), 1);
}

// Swaps one piece of the written file per case and checks whether the reader refuses it or merely
// warns. A pin reference to gate B fails although IC1 has that gate, because it is not placed on
// the sheet.
TEST(InstanceFile, BindingErrorsAndWarnings)
{
  tPlacedSchematic s;
  const QString written = s.drawing.WriteString();
  const struct {
    const char* from;
    const char* to;
    const char* message; // error when the file is refused, else a warning
    bool refused;
  } cases[] = {
    {"<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>", "<pinref part=\"r1\" gate=\"g$1\" pin=\"1\"/>", "", false},
    {"<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>", "<pinref pin=\"1\"/>",
     "invalid/missing attribute 'gate' in tag <pinref>", true},
    {"<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>", "<pinref part=\"R1\" gate=\"G$1\" pin=\"1 2\"/>",
     "invalid/missing attribute 'pin' in tag <pinref>", true},
    {"<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>", "<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>\n"
                                                    "<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>",
     "ignoring redefinition of pinref to part 'R1', gate 'G$1', pin '1'", false},
    {"<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>", "<pinref part=\"R1\" gate=\"G$1\" pin=\"9\"/>",
     "attribute 'pin' references undefined object '9' in tag <pinref>", true},
    {"<pinref part=\"IC1\" gate=\"A\" pin=\"2\"/>", "<pinref part=\"IC1\" gate=\"B\" pin=\"2\"/>",
     "attributes part 'IC1' and gate 'B' reference undefined instance on this sheet in tag <pinref>", true},
    {"smashed=\"yes\" rot=\"R90\"/>", "smashed=\"yes\" rot=\"R45\"/>",
     "invalid value 'R45' for attribute 'rot' in tag <instance>", false},
    {"<instance part=\"IC1\" gate=\"A\"", "<instance part=\"IC1\" gate=\"C\"",
     "attribute 'gate' references undefined object 'C' in tag <instance>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    QString text = written;
    // Without a match indexOf would give -1 and the replacement would have no valid place, so a
    // changed writer format stops the test here.
    ASSERT_TRUE(text.contains(QLatin1String(c.from)));
    // Replaces the first occurrence only, so the rest of the file stays as written.
    text.replace(text.indexOf(QLatin1String(c.from)), int(strlen(c.from)), QLatin1String(c.to));
    const tInstanceLoaded loaded = LoadInstanceFile(text);
    EXPECT_EQ(!loaded.drawing, c.refused) << loaded.report.toStdString();
    EXPECT_TRUE(loaded.report.contains(QLatin1String(c.message))) << loaded.report.toStdString();
    // An empty message is found in any report and proves nothing, so such a case is checked by its
    // output: r1 and g$1 in lower case must bind to R1 and G$1 and be written back in their
    // original spelling.
    if (loaded.drawing && !*c.message) {
      EXPECT_EQ(loaded.drawing->WriteString(), written);
    }
  }

  // A second instance of one gate is refused.
  QString twice = written;
  // Must equal the writer's line to the letter, since the place for the copy is found by searching
  // for it.
  const QString instance = QStringLiteral("<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\" smashed=\"yes\"/>\n");
  twice.insert(twice.indexOf(instance), instance);
  const tInstanceLoaded loaded = LoadInstanceFile(twice);
  EXPECT_FALSE(loaded.drawing);
  EXPECT_TRUE(loaded.report.contains(QLatin1String("gate 'G$1' of part 'R1' already used"))) << loaded.report.toStdString();
}

// The reader looks the parts, nets and placed gates read before up in tables of its own:
// what a walk of the drawing read so far found, it finds, on the same and on a later sheet.
TEST(InstanceFile, NamesReadBeforeAreFoundAsAWalkFoundThem)
{
  tPlacedSchematic s;
  const QString written = s.drawing.WriteString();
  const int from = written.indexOf(QLatin1String("<sheet>"));
  const int to = written.indexOf(QLatin1String("</sheet>"));
  ASSERT_GE(from, 0);
  ASSERT_GT(to, from);
  // The length runs up to and including the closing tag, so the cut can be inserted elsewhere as a
  // complete sheet.
  const QString sheet = written.mid(from, to + int(strlen("</sheet>")) - from);
  // The blank after the tag name keeps longer names that begin with net, such as nets, from
  // matching.
  const int netFrom = sheet.indexOf(QLatin1String("<net "));
  const int netTo = sheet.indexOf(QLatin1String("</net>"), netFrom);
  ASSERT_GE(netFrom, 0);
  const QString net = sheet.mid(netFrom, netTo + int(strlen("</net>")) - netFrom);
  ASSERT_TRUE(net.contains(QLatin1String("name=\"N$1\""))) << net.toStdString();
  // The first text doubles the net inside its own sheet, at the sheet's start plus the net's
  // offset in the cut. The second adds a full copy of the sheet behind the original, where the net
  // name may repeat but a gate may not be placed again.
  const struct {
    const char* what;
    QString text;
    const char* message;
  } cases[] = {
    {"a net read twice on a sheet", QString(written).insert(from + sheet.indexOf(net), net),
     "redefinition of name 'N$1' in tag <net>"},
    {"a gate placed again on a second sheet", QString(written).insert(to + int(strlen("</sheet>")), sheet),
     "gate 'G$1' of part 'R1' already used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const tInstanceLoaded loaded = LoadInstanceFile(c.text);
    EXPECT_TRUE(loaded.report.contains(QLatin1String(c.message))) << loaded.report.toStdString();
  }
  // A second sheet with the same nets but its own gates reads, and each reference finds
  // its part.
  QString second = sheet;
  second.replace(QLatin1String("<instance part=\"R1\" gate=\"G$1\""), QLatin1String("<instance part=\"R9\" gate=\"G$1\""));
  second.replace(QLatin1String("<pinref part=\"R1\" gate=\"G$1\""), QLatin1String("<pinref part=\"R9\" gate=\"G$1\""));
  // The pattern leaves out the tag name, so it moves both the instance and its pin reference from
  // gate A to gate B, which the first sheet leaves free.
  second.replace(QLatin1String("part=\"IC1\" gate=\"A\""), QLatin1String("part=\"IC1\" gate=\"B\""));
  QString text = written;
  // The offset was measured in the unedited text, so the sheet goes in before the part line is
  // added, which could shift it.
  text.insert(to + int(strlen("</sheet>")), second);
  const int part = text.indexOf(QLatin1String("<part name=\"R1\""));
  ASSERT_GE(part, 0);
  // The 2 steps over the closing slash and bracket, so the end lies just behind the part's line.
  const int partEnd = text.indexOf(QLatin1String("/>"), part) + 2;
  // Declares R9 as a copy of R1's line; without it the instance and the reference on the second
  // sheet would name a part that does not exist.
  text.insert(partEnd, QStringLiteral("\n") + text.mid(part, partEnd - part).replace(QLatin1String("\"R1\""), QLatin1String("\"R9\"")));
  const tInstanceLoaded loaded = LoadInstanceFile(text);
  ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString() << text.toStdString();
  const oSheet* read = loaded.drawing->GetSchematic()->GetSheet(2);
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->FindNet(QStringLiteral("N$1")));
  const oInstance* placed = read->FindInstanceByName(QStringLiteral("R9"), QStringLiteral("G$1"));
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->GetPart(), loaded.drawing->GetSchematic()->FindPart(QStringLiteral("R9")));
  // R1's gate is placed on sheet 1 only, so a search on sheet 2 must not find it.
  EXPECT_FALSE(read->FindInstanceByName(QStringLiteral("R1"), QStringLiteral("G$1")));
}

TEST(InstanceFile, AnUnplacedPartIsDroppedWithItsLine)
{
  tPlacedSchematic s;
  QString text = s.drawing.WriteString();
  const QString instance = QStringLiteral("<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\" smashed=\"yes\"/>\n");
  ASSERT_TRUE(text.contains(instance));
  // The reference has to go too, or it would name an instance that is not on the sheet and the
  // whole file would be refused.
  text.remove(instance);
  // R1's pin reference goes with its instance.
  text.remove(QStringLiteral("<pinref part=\"R1\" gate=\"G$1\" pin=\"1\"/>\n"));
  const int line = text.left(text.indexOf(QLatin1String("<part name=\"R1\""))).count(QLatin1Char('\n')) + 1;
  const tInstanceLoaded loaded = LoadInstanceFile(text);
  ASSERT_TRUE(loaded.drawing) << loaded.report.toStdString();
  EXPECT_TRUE(loaded.report.contains(QStringLiteral("line %1: ignoring unused part 'R1'").arg(line)))
    << loaded.report.toStdString();
  // The part is really gone from the schematic, so its name can be given again.
  EXPECT_TRUE(loaded.drawing->GetSchematic()->IsPartNameFree(QStringLiteral("R1")));
}

TEST(SheetLookups, InstancesBussesAndNetsAreFoundByNameAndPlace)
{
  tPlacedSchematic s;
  oSheet* sheet = s.Sheet();
  // IC1 alone finds nothing because its instance is called IC1A, and IC1B finds nothing because
  // gate B is not placed. R1 is found with and without its gate name.
  const struct {
    const char* name;
    oInstance* expected;
  } names[] = {{"IC1A", s.ic1A}, {"IC1", nullptr}, {"IC1B", nullptr}, {"R1", s.r1Gate}, {"R1G$1", s.r1Gate}, {"R", nullptr}};
  for (const auto& c : names)
    EXPECT_EQ(sheet->FindInstanceByFullName(QLatin1String(c.name)), c.expected) << c.name;
  EXPECT_EQ(sheet->FindInstanceByPartName(QStringLiteral("IC1")), s.ic1A);
  EXPECT_EQ(sheet->FindInstance(s.r1), s.r1Gate);
  EXPECT_EQ(sheet->FindInstanceOfGate(s.ic1, s.ic1->GetDeviceSet()->FindGate(QStringLiteral("B"))), nullptr);

  oBus* bus = sheet->GetBusses().First()->ToBus();
  // The bus is named N$1,D0, so members are compared regardless of their order.
  EXPECT_EQ(sheet->FindBusByName(QStringLiteral("D0,N$1"), nullptr), bus);
  // The second argument is a bus to leave out of the search.
  EXPECT_EQ(sheet->FindBusByName(QStringLiteral("D0,N$1"), bus), nullptr);
  EXPECT_EQ(sheet->FindBusByName(QStringLiteral("D0;"), nullptr), nullptr);
  // A synonym is the part before a colon, and the bus has none yet.
  EXPECT_EQ(sheet->FindBusBySynonym(QStringLiteral("D0,N$1"), nullptr), nullptr);
  bus->name = QStringLiteral("DATA:D0,N$1");
  // Only the synonym counts here: case is ignored and the member X need not be in the bus.
  EXPECT_EQ(sheet->FindBusBySynonym(QStringLiteral("data:X"), nullptr), bus);
  EXPECT_TRUE(sheet->IsNameInBus(QStringLiteral("D0")));
  EXPECT_FALSE(sheet->IsNameInBus(QStringLiteral("D1")));
  EXPECT_FALSE(sheet->FindBusWithTwin());

  // Net names are matched with their case, unlike the synonym above.
  EXPECT_FALSE(sheet->FindNet(QStringLiteral("n$1")));
  EXPECT_TRUE(sheet->FindNetAt(127000, 0));
  // A point 10 units beside the wire is already a miss.
  EXPECT_FALSE(sheet->FindNetAt(127000, 10));
  EXPECT_FALSE(sheet->FindBusAt(127000, 0));
  EXPECT_EQ(oSheet::MakeBusViolationText(sheet->FindNet(QStringLiteral("N$1")), bus),
            QStringLiteral("Error: Net N$1 is connected physically to Bus DATA:D0,N$1, but is not in the bus specification"));
  // Without a net the text leaves out both names, even though the bus is given.
  EXPECT_EQ(oSheet::MakeBusViolationText(nullptr, bus),
            QStringLiteral("Error: Net is connected physically to Bus, but is not in the bus specification"));
  EXPECT_EQ(sheet->GetGlobalSheetNumber(), 1);
}

TEST(SheetLookups, ReferencesSegmentsPinsAndNamesTypedByTheUser)
{
  tPlacedSchematic s;
  oSheet* sheet = s.Sheet();
  oNet* net = sheet->FindNet(QStringLiteral("N$1"));
  oSegment* segment = net->GetChildren().First()->ToSegment();
  const oAny* pin2 = s.ic1A->GetGate()->GetSymbol()->FindPin(QStringLiteral("2"));
  EXPECT_EQ(sheet->FindSegmentOfPinRef(s.ic1A, pin2), segment);
  EXPECT_TRUE(sheet->FindPinRef(s.ic1A, pin2));
  // The pin belongs to the symbol both gates share, so the search must compare the instance as
  // well: R1 is joined by its pin 1, not by pin 2.
  EXPECT_FALSE(sheet->FindPinRef(s.r1Gate, pin2));

  int32_t x = 0, y = 0;
  cRotation rotation;
  // Fills the last three arguments. Pin 2 lies at (508000, 0) in the symbol; the quarter turn
  // makes that (0, 508000), and the instance's position adds 1016000 to x.
  oSheet::GetPinPlacement(pin2, s.ic1A, x, y, rotation);
  EXPECT_EQ(tPoint(x, y), tPoint(1016000, 508000));
  EXPECT_EQ(rotation.GetAngle(), 1024);
  // The way back: from the point on the sheet to the pin.
  EXPECT_EQ(s.ic1A->FindPinAt(1016000, 508000), pin2);

  // The layer set filters the search: the segment's wire is found through layer 91 and not through
  // 92.
  EXPECT_EQ(sheet->FindSegmentObjectAt(127000, 0, cLayerSet(91)), segment);
  EXPECT_EQ(sheet->FindSegmentObjectAt(127000, 0, cLayerSet(92)), nullptr);
  segment->SetFlags(ofNoHitTest);
  EXPECT_EQ(sheet->FindSegmentObjectAt(127000, 0, cLayerSet(91)), nullptr);
  // Cleared again so that the checks below see the segment in its normal state.
  segment->ClearFlags(ofNoHitTest);

  // A bus wire on which the net's wire ends: the net is not a member of "D0".
  oBus* bus = sheet->GetBusses().First()->ToBus();
  bus->name = QStringLiteral("D0");
  auto* busSegment = new oSegment(bus);
  bus->Insert(busSegment);
  auto* busWire = new oWire(busSegment);
  // A vertical wire at x 254000 from y -320000 to 320000, on layer 92, so the net's end at
  // (254000, 0) lies on it.
  busWire->Set(254000, -320000, 254000, 320000, 48768, 92, 0);
  busSegment->Insert(busWire);
  std::vector<oNet*> nets;
  // Counts nets that touch the bus without being among its members, and hands them back in the
  // vector.
  EXPECT_EQ(sheet->CollectNetsTouchingBus(bus, nets), 1);
  EXPECT_EQ(nets.front(), net);
  // The wires stay where they are; with N$1 now a member of the bus, the same contact is no longer
  // reported.
  bus->name = QStringLiteral("N$1");
  EXPECT_EQ(sheet->CollectNetsTouchingBus(bus, nets), 0);

  auto* hidden = new oAttribute(s.r1Gate);
  // The 0 after layer 95 is the display mode and keeps the attribute invisible.
  hidden->Set(0, 0, 100, 8, 0, cRotation(), 95, 0, QStringLiteral("VALUE"), QString(), 0);
  s.r1Gate->Insert(hidden);
  // A name with a bracket in it is read as part and attribute. The part is looked for first, then
  // the attribute, then whether it can be seen, and the message tells which step failed; it stays
  // empty on a hit.
  const struct {
    const char* name;
    oAny* expected;
    const char* message;
  } names[] = {
    {"IC1A", s.ic1A, ""},
    {"FOO>BAR", nullptr, "Unknown part: FOO>BAR"},
    {"R1>X", nullptr, "Part 'R1' has no attribute or accessible placeholder 'X'"},
    {"R1>VALUE", nullptr, "Attribute 'VALUE' of part 'R1' is not visible"},
    {">R1", nullptr, "Unknown part: >R1"},
  };
  for (const auto& c : names) {
    QString message;
    EXPECT_EQ(sheet->FindObjectByName(QLatin1String(c.name), message), c.expected) << c.name;
    EXPECT_EQ(message, QLatin1String(c.message)) << c.name;
  }
  // With a display mode other than 0 the same name now yields the attribute itself.
  hidden->SetDisplay(1);
  QString message;
  EXPECT_EQ(sheet->FindObjectByName(QStringLiteral("R1>VALUE"), message), hidden);
}

TEST(InstanceText, PlaceholdersAskTheInstanceThenThePartThenTheSheet)
{
  tPlacedSchematic s;
  s.Schematic()->GetGlobalAttributes().insert(QStringLiteral("AUTHOR"), QStringLiteral("me"));
  s.ic1->GetOwnAttributes().insert(QStringLiteral("TOL"), QStringLiteral("1%"));
  int mode = 1;
  // NAME and GATE come from the instance, TOL from the part's own attributes and AUTHOR from the
  // schematic's global ones. SHEET gives the sheet's number and the number of sheets.
  const struct {
    const char* name;
    const char* value; // null: unknown
  } cases[] = {
    {"NAME", "IC1A"}, {"GATE", "A"},  {"PART", "IC1"},   {"VALUE", "IC"},     {"TOL", "1%"},
    {"SHEET", "1/1"}, {"AUTHOR", "me"}, {"SPICEMODEL", ""}, {"CONTACT_XREF", ""}, {"DRAWING_NAME", "s"},
  };
  for (const auto& c : cases) {
    const QString value = s.ic1A->GetTextVariable(QLatin1String(c.name), &mode, false);
    // A null string means the name is unknown, an empty one that it is known but has no text, as
    // with SPICEMODEL, so the two are told apart before the values are compared.
    EXPECT_EQ(value.isNull(), c.value == nullptr) << c.name;
    if (c.value) {
      EXPECT_EQ(value, QLatin1String(c.value)) << c.name;
    }
  }
}

TEST(InstanceAttributes, AValueChangedOnAPlacedGateLivesInThePart)
{
  tPlacedSchematic s;
  // The part holds the value 1; the gate's attribute below is created with a null value.
  s.r1->GetOwnAttributes().insert(QStringLiteral("PARTNO"), QStringLiteral("1"));
  auto* attribute = new oAttribute(s.r1Gate);
  attribute->Set(0, 0, 100, 8, 0, cRotation(), 95, adValue, QStringLiteral("PARTNO"), QString(), 0);
  s.r1Gate->Insert(attribute);

  // Drops the events recorded while the schematic was built, so that only those of the change are
  // examined.
  s.recorder.events.clear();
  // Runs as one step of the undo log. The null name leaves PARTNO as it is, and the new value is
  // passed on to the part.
  s.Step([&] { attribute->SetNameAndValue(QString(), QStringLiteral("2")); });
  EXPECT_EQ(s.r1->GetAttribute(QStringLiteral("PARTNO"), false), QStringLiteral("2"));
  EXPECT_TRUE(attribute->GetOwnValue().isNull()) << "the gate's attribute keeps no value of its own";
  EXPECT_TRUE(s.recorder.events.contains(QStringLiteral("21 Part PARTNO"))) << s.recorder.events.join(u'|').toStdString();
  EXPECT_FALSE(s.recorder.events.contains(QStringLiteral("4 Instance PARTNO")));
  // Undoing the step must also bring back the value in the part, not just the state of the
  // attribute that was edited.
  s.Log().Undo(false);
  EXPECT_EQ(s.r1->GetAttribute(QStringLiteral("PARTNO"), false), QStringLiteral("1"));

  // The ATTRIBUTE command's change tells the partner about the part, not the gate.
  s.recorder.events.clear();
  // Changes value and display mode in one call.
  s.Step([&] { EXPECT_TRUE(attribute->Modify(QStringLiteral("PARTNO"), QStringLiteral("3"), adBoth)); });
  EXPECT_EQ(s.recorder.events.last(), QStringLiteral("21 Part PARTNO"));
  EXPECT_EQ(attribute->GetDisplay(), adBoth);
}

TEST(SheetLookups, ThePartsSheetIsTheFirstSheetPlacingAGateOfIt)
{
  tSchematicDrawing s(3);
  oDevice* ic = s.AddDevice(QStringLiteral("IC"));
  oSymbol* symbol = s.AddSymbol(ic);
  for (const char* gate : {"A", "B", "C"})
    s.AddGate(ic->GetDeviceSet(), QLatin1String(gate), symbol, addNext);
  oPart* ic1 = s.AddPart(QStringLiteral("IC1"), ic);
  oPart* unplaced = s.AddPart(QStringLiteral("IC2"), ic);
  // Gate B goes on sheet 3 before gate A goes on sheet 2, so the expected sheet 2 shows that the
  // order of the sheets decides, not the order of placing.
  s.Place(ic1, QStringLiteral("B"), 0, 0, cRotation(), 3);
  s.Place(ic1, QStringLiteral("A"), 0, 0, cRotation(), 2);
  oDeviceSet* set = ic->GetDeviceSet();
  // A null gate stands for any gate of the part. Gate C exists but is placed nowhere, and IC2 has
  // no placed gate at all, so both give null.
  const struct {
    oPart* part;
    const char* gate;
    oSheet* expected;
  } cases[] = {{ic1, nullptr, s.Sheet(2)}, {ic1, "A", s.Sheet(2)}, {ic1, "B", s.Sheet(3)},
               {ic1, "C", nullptr},        {unplaced, nullptr, nullptr}};
  for (const auto& c : cases) {
    const oAny* gate = c.gate ? set->FindGate(QLatin1String(c.gate)) : nullptr;
    EXPECT_EQ(s.Schematic()->FindSheetOfPart(c.part, gate), c.expected) << c.gate;
    // The instance search must agree with the sheet search: its sheet number leads to the same
    // sheet, and no instance goes with no sheet.
    oInstance* instance = s.Schematic()->FindInstance(c.part, gate);
    EXPECT_EQ(instance ? s.Schematic()->GetSheet(instance->GetSheetNumber()) : nullptr, c.expected) << c.gate;
  }
}
