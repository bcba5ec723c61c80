/*
 * Drives buses through a schematic built in memory, from the bus name to its member nets, touching
 * segments, renames with undo, and XML load and save. AddBus puts a bus with one segment and one
 * wire on a sheet, and MemberSheets turns its outgoing links into texts that can be compared.
 * Edits meant to be undoable run inside s.Step, and s.Log().Undo takes them back. A
 * cMessageAnswers object is created ahead of edits whose messages are then counted or read.
 */
#include "model/o_bus.h"

#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_modinst.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "UI/Inspector/PropertySet.h"

#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace o_bus_test {

using TestSchematic::tSchematicDrawing;

// The bus is on its sheet before SetName runs, so the name is set on a bus that can already reach
// the sheet and its nets. The wire is 2 mm long on layer 92.
oBus* AddBus(oSheet* sheet, const QString& name)
{
  auto* bus = new oBus(sheet);
  sheet->Insert(bus);
  bus->SetName(name);
  auto* segment = new oSegment(bus);
  bus->Insert(segment);
  auto* wire = new oWire(segment);
  wire->Set(0, 0, 0, 640000, 48768, 92, 0);
  segment->Insert(wire);
  return bus;
}

// Gives texts such as D0@1, net name and sheet number, because nets of the same name on different
// sheets would otherwise look alike.
QStringList MemberSheets(const oBus* bus)
{
  QStringList members;
  for (oAny* net : bus->GetOutgoingLinks())
    members << QStringLiteral("%1@%2").arg(net->GetName()).arg(net->Parent()->ToSheet()->GetNumber());
  // Sorting makes the result independent of the order in which the links are stored.
  members.sort();
  return members;
}

} // namespace o_bus_test

using namespace o_bus_test;

TEST(Bus, MembersReferToTheFirstNetOfTheirNameInSheetOrder)
{
  tSchematicDrawing s(2);
  for (int sheet : {1, 2})
    for (const char* name : {"D0", "D1"})
      s.AddNet(QLatin1String(name), sheet);
  // The bus sits on sheet 2, yet D0 and D1 resolve to sheet 1, which comes first. CLK has no net
  // and so adds no link.
  oBus* bus = AddBus(s.Sheet(2), QStringLiteral("DATA:D[0..1],CLK"));
  EXPECT_EQ(MemberSheets(bus), QStringList({QStringLiteral("D0@1"), QStringLiteral("D1@1")}));
  EXPECT_EQ(bus->GetAlias(), QStringLiteral("DATA"));
  // A repeated name takes the next net of that name: the first D0 binds to sheet 1, the second to
  // sheet 2.
  oBus* twice = AddBus(s.Sheet(2), QStringLiteral("D0,D0"));
  EXPECT_EQ(MemberSheets(twice), QStringList({QStringLiteral("D0@1"), QStringLiteral("D0@2")}));

  // Renaming a member net asks, then rewrites the bus name, under undo.
  oBus* plain = AddBus(s.Sheet(1), QStringLiteral("D1,CLK"));
  cMessageAnswers answers;
  oNet* d1 = s.Sheet(1)->FindNet(QStringLiteral("D1"));
  PrimitiveAttributeValues record;
  record.name = QStringLiteral("D7");
  record.Mark(48);
  s.Step([&] { EXPECT_TRUE(d1->ApplyPaintRoller(record)); });
  // One message is enough although two buses list D1, the one named by the range D[0..1] and this
  // plain one.
  EXPECT_EQ(answers.Messages().size(), 1);
  // The members come back in sorted order, so D1,CLK turns into CLK,D7 and not D7,CLK.
  EXPECT_EQ(plain->GetName(), QStringLiteral("CLK,D7"));
  EXPECT_EQ(d1->GetName(), QStringLiteral("D7"));
  // A single undo restores both names, so the net and the bus must be changed within the same
  // step.
  s.Log().Undo(false);
  EXPECT_EQ(plain->GetName(), QStringLiteral("D1,CLK"));
  EXPECT_EQ(d1->GetName(), QStringLiteral("D1"));
}

TEST(Bus, AliasPlaceholderAndTouchingSegments)
{
  tSchematicDrawing s;
  const struct {
    const char* name;
    const char* alias;
  } aliases[] = {{":X", ""}, {"X", ""}, {"A:B,C", "A"}};
  for (const auto& c : aliases) {
    oBus bus;
    // Writing the field directly skips SetName, so this bus needs no sheet.
    bus.name = QLatin1String(c.name);
    EXPECT_EQ(bus.GetAlias(), QLatin1String(c.alias)) << c.name;
  }
  oBus* generated = AddBus(s.Sheet(), QStringLiteral("B$1"));
  EXPECT_TRUE(generated->HasPlaceholderName());
  // A net that carries the same name ends the placeholder state, though the bus itself has not
  // changed. A list such as B$2,B$3 does not count as a placeholder either.
  s.AddNet(QStringLiteral("B$1"));
  EXPECT_FALSE(generated->HasPlaceholderName());
  EXPECT_FALSE(AddBus(s.Sheet(), QStringLiteral("B$2,B$3"))->HasPlaceholderName());

  oBus* bus = AddBus(s.Sheet(), QStringLiteral("N[0..3]"));
  // The range N[0..3] covers N0 to N3, so N2 is a member even though its net is added after the
  // bus.
  oNet* member = s.AddNet(QStringLiteral("N2"));
  oNet* stranger = s.AddNet(QStringLiteral("X"));
  EXPECT_TRUE(bus->TouchesSegment(member->GetChildren().First()->ToSegment()));
  EXPECT_FALSE(bus->TouchesSegment(stranger->GetChildren().First()->ToSegment()));
}

TEST(Bus, ARenameAnnouncesItsPortReferencesAndIsUndone)
{
  tSchematicDrawing s;
  oBus* bus = AddBus(s.Sheet(), QStringLiteral("A,B"));
  oPort port;
  oModInst modInst;
  for (int i = 0; i < 2; ++i) {
    auto* reference = new oPortRef(bus->GetChildren().First());
    reference->Set(&modInst, &port);
    bus->GetChildren().First()->Insert(reference);
  }
  const int steps = s.Log().GetStepCount();
  // Setting the name it already has must leave no undo step and send no event.
  s.Step([&] { bus->ChangeName(QStringLiteral("A,B")); });
  EXPECT_EQ(s.Log().GetStepCount(), steps);
  EXPECT_TRUE(s.recorder.events.isEmpty());
  s.Step([&] { bus->ChangeName(QStringLiteral("C")); });
  // Both 34 events come before the first 33, so the references are handled in two passes and not
  // one after the other.
  EXPECT_EQ(s.recorder.events, QStringList({QStringLiteral("34 PortRef "), QStringLiteral("34 PortRef "),
                                            QStringLiteral("33 PortRef "), QStringLiteral("33 PortRef ")}));
  s.Log().Undo(false);
  EXPECT_EQ(bus->GetName(), QStringLiteral("A,B"));
}

TEST(Bus, ThePaintRollerComposesTheNameOrExplainsTheError)
{
  tSchematicDrawing s;
  oBus* bus = AddBus(s.Sheet(), QStringLiteral("X"));
  cMessageAnswers answers;
  PrimitiveAttributeValues record;
  // The composed name is in upper case and drops the repeated member, so a,b,a gives A,B.
  record.name = QStringLiteral("a,b,a");
  record.Mark(48);
  bool applied = false;
  s.Step([&] { applied = bus->ApplyPaintRoller(record); });
  EXPECT_TRUE(applied);
  EXPECT_EQ(bus->GetName(), QStringLiteral("A,B"));
  EXPECT_TRUE(answers.Messages().isEmpty());

  PrimitiveAttributeValues bad;
  bad.name = QStringLiteral("A;B");
  bad.Mark(48);
  s.Step([&] { applied = bus->ApplyPaintRoller(bad); });
  EXPECT_FALSE(applied);
  EXPECT_EQ(bus->GetName(), QStringLiteral("A,B"));
  // This has to be an ASSERT, because the next check calls first() on the list.
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages().first().text.startsWith(QLatin1String("<pre>A;B\n^</pre><br>Semicolon")))
    << answers.Messages().first().text.toStdString();
}

TEST(BusFile, BussesReadAndWriteAndBindTheirNetsAfterLoading)
{
  // The bus stands before the nets it names, so its members can only be bound once the nets have
  // been read. The unknown attribute and the extra tag are reported but do not stop loading, and
  // neither is written back.
  const QString text = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"6.4\">\n<drawing>\n<schematic>\n<sheets>\n<sheet>\n"
    "<busses>\n<bus name=\"data:d[0..1]\" kind=\"1\">\n<segment>\n"
    "<wire x1=\"0\" y1=\"0\" x2=\"0\" y2=\"2.54\" width=\"0.1524\" layer=\"92\"/>\n</segment>\n<x/>\n</bus>\n</busses>\n"
    "<nets>\n<net name=\"D0\" class=\"0\">\n<segment>\n</segment>\n</net>\n<net name=\"D1\" class=\"0\">\n<segment>\n"
    "</segment>\n</net>\n</nets>\n</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("b.sch"), text, &report));
  ASSERT_TRUE(drawing) << report.toStdString();
  EXPECT_TRUE(report.contains(QLatin1String("unknown attribute 'kind' in tag <bus>")));
  EXPECT_TRUE(report.contains(QLatin1String("skipped unexpected tag <x>")));
  oSheet* sheet = drawing->GetSchematic()->GetSheet(1);
  oBus* bus = sheet->GetBusses().First()->ToBus();
  EXPECT_EQ(bus->GetName(), QStringLiteral("DATA:D[0..1]"));
  EXPECT_EQ(MemberSheets(bus), QStringList({QStringLiteral("D0@1"), QStringLiteral("D1@1")}));
  EXPECT_TRUE(drawing->WriteString().contains(
    QLatin1String("<busses>\n<bus name=\"DATA:D[0..1]\">\n<segment>\n"
                  "<wire x1=\"0\" y1=\"0\" x2=\"0\" y2=\"2.54\" width=\"0.1524\" layer=\"92\"/>\n</segment>\n</bus>\n")));

  // The copy is needed because replace changes the string it is called on.
  const QString nameless = QString(text).replace(QStringLiteral(" name=\"data:d[0..1]\""), QString());
  // A bus without a name fails the whole load. The reset also deletes the first drawing, so sheet
  // and bus must not be used after it.
  drawing.reset(LoadDrawingFromXml(QStringLiteral("b.sch"), nameless, &report));
  EXPECT_FALSE(drawing);
  EXPECT_TRUE(report.contains(QLatin1String("invalid/missing attribute 'name' in tag <bus>")));
}
