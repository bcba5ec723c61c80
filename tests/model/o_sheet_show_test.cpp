/*
 * Checks what a sheet's FindObjectsByPattern returns for a name pattern: a text summary, and the
 * matched objects in a container the caller passes in. Each test fills a fresh sheet through one
 * helper struct, searches it, then compares the summary and the contents of the container. The
 * helper keeps that container across searches, so a test clears it before looking at the finds of
 * a further search.
 */
#include "model/o_bus.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_multip.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace o_sheet_show_test {

// A sheet with what SHOW looks for, built outside undo.
struct tShowSheet {
  TestSchematic::tSchematicDrawing s;
  // Owns the gates, as an instance is given only a raw pointer. When the vector grows, the
  // unique_ptr objects move but the gates keep their addresses.
  std::vector<std::unique_ptr<oGate>> gates;
  oContainer found;

  oSheet* Sheet() { return s.Sheet(); }
  oNet* Net(const QString& name)
  {
    oNet* net = s.AddNet(name);
    return net;
  }
  oBus* Bus(const QString& name)
  {
    auto* bus = new oBus(Sheet());
    bus->SetName(name);
    Sheet()->Insert(bus);
    return bus;
  }
  oPart* Part(const QString& name)
  {
    auto* part = new oPart(s.Schematic());
    part->SetName(name);
    s.Schematic()->Insert(part);
    return part;
  }
  oInstance* Place(oPart* part, const QString& gateName)
  {
    gates.push_back(std::make_unique<oGate>());
    gates.back()->SetName(gateName);
    auto* instance = new oInstance(Sheet());
    instance->Set(0, 0, cRotation(), part, gates.back().get());
    Sheet()->Insert(instance);
    return instance;
  }
  // Gives one "type name" entry per object, such as "Net N1", in container order, so a comparison
  // covers kind, name and order at once.
  QStringList Found() const
  {
    QStringList names;
    for (const oAny* object : found.GetItems())
      names << QStringLiteral("%1 %2").arg(object->GetTypeName(), object->GetName());
    return names;
  }
};

} // namespace o_sheet_show_test

using namespace o_sheet_show_test;

TEST(SheetShow, OneNetGivesItsInformationAlone)
{
  tShowSheet sheet;
  sheet.Net(QStringLiteral("N$1"));
  sheet.Net(QStringLiteral("N$2"));
  // The lower-case pattern finds N$1, so case is ignored and the dollar sign stands for itself. A
  // single find is described in full, with its class.
  EXPECT_EQ(sheet.Sheet()->FindObjectsByPattern(QStringLiteral("n$1"), &sheet.found),
            QStringLiteral("Net: N$1, Class: 0 default"));
  EXPECT_EQ(sheet.Found(), QStringList({QStringLiteral("Net N$1")}));
}

TEST(SheetShow, ABusShowsItsMemberNetsWithoutListingThem)
{
  tShowSheet sheet;
  sheet.Bus(QStringLiteral("N[1..2]"));
  for (const char* name : {"N1", "N2", "M1"})
    sheet.Net(QLatin1String(name));
  EXPECT_EQ(sheet.Sheet()->FindObjectsByPattern(QStringLiteral("N*"), &sheet.found),
            QStringLiteral("N*: Bus: N[1..2] / Nets: 2 (N1, N2)"));
  EXPECT_EQ(sheet.Found(), QStringList({QStringLiteral("Bus N[1..2]"), QStringLiteral("Net N1"), QStringLiteral("Net N2")}));

  // A bus range in the pattern is literal: the bus matches, its nets come with it.
  tShowSheet data;
  data.Bus(QStringLiteral("D[0..7]"));
  for (const char* name : {"D0", "D7", "D8", "D[0..7]X"})
    data.Net(QLatin1String(name));
  // D0 and D7 reach the container but not the summary. D8 lies outside the range, and D[0..7]X has
  // one character too many for the pattern.
  EXPECT_EQ(data.Sheet()->FindObjectsByPattern(QStringLiteral("d[0..7]"), &data.found), QStringLiteral("Bus: D[0..7]"));
  EXPECT_EQ(data.Found(), QStringList({QStringLiteral("Bus D[0..7]"), QStringLiteral("Net D0"), QStringLiteral("Net D7")}));
  data.found.Clear();
  // The question mark demands one more character, which rules out the bus itself and leaves only
  // the net ending in X.
  EXPECT_EQ(data.Sheet()->FindObjectsByPattern(QStringLiteral("D[0..7]?"), &data.found),
            QStringLiteral("Net: D[0..7]X, Class: 0 default"));
  // Other brackets are sets.
  data.found.Clear();
  // The set takes one character that is not 0 to 7: D0 and D7 fail, D8 passes, and the longer
  // names do not fit.
  EXPECT_EQ(data.Sheet()->FindObjectsByPattern(QStringLiteral("D[!0-7]"), &data.found),
            QStringLiteral("Net: D8, Class: 0 default"));
}

TEST(SheetShow, PartsCountOnceAndSevenListFiveNames)
{
  tShowSheet sheet;
  // Parts go in from R7 down to R1, so the ascending names expected below cannot come from
  // insertion order.
  for (int i = 7; i >= 1; --i)
    sheet.Place(sheet.Part(QStringLiteral("R%1").arg(i)), QStringLiteral("G"));
  oPart* u1 = sheet.Part(QStringLiteral("U1"));
  oInstance* a = sheet.Place(u1, QStringLiteral("A"));
  oInstance* b = sheet.Place(u1, QStringLiteral("B"));
  EXPECT_EQ(sheet.Sheet()->FindObjectsByPattern(QStringLiteral("R*"), &sheet.found),
            QStringLiteral("R*: Parts: 7 (R1, R2, R3, R4, R5, ...)"));
  EXPECT_EQ(sheet.found.Count(), 7);

  // A part with two placed gates: one name, both instances.
  sheet.found.Clear();
  EXPECT_EQ(sheet.Sheet()->FindObjectsByPattern(QStringLiteral("U?"), &sheet.found), QStringLiteral("Part: U1"));
  // The container receives placed instances, not parts, which is why one name in the summary
  // stands for two entries.
  EXPECT_EQ(sheet.found.GetItems(), std::vector<oAny*>({a, b}));
  // No part of the name: the part name with a gate name finds that gate.
  sheet.found.Clear();
  b->GetGate()->SetAddLevel(addRequest);
  EXPECT_EQ(sheet.Sheet()->FindObjectsByPattern(QStringLiteral("U1B"), &sheet.found),
            QStringLiteral("Gate: B, Part: U1"));
  EXPECT_EQ(sheet.found.GetItems(), std::vector<oAny*>({b}));
}

TEST(SheetShow, NothingMatchedLeavesTheContainerAsItWas)
{
  tShowSheet sheet;
  oNet* net = sheet.Net(QStringLiteral("VCC"));
  sheet.found.Add(net);
  // The net added beforehand would be lost if a failed search cleared the container. QString
  // treats null and empty as equal, so either passes here.
  EXPECT_EQ(sheet.Sheet()->FindObjectsByPattern(QStringLiteral("GND*"), &sheet.found), QString());
  EXPECT_EQ(sheet.found.Count(), 1);
  // Without a container the summary still comes.
  EXPECT_EQ(sheet.Sheet()->FindObjectsByPattern(QStringLiteral("VCC"), nullptr), QStringLiteral("Net: VCC, Class: 0 default"));
}
