/*
 * Parses <spice> elements into a device set, a part or a device, asks the resulting mapping for
 * pin orders and model, and compares what is written back with the expected text. Most tests go in
 * through ReadSpice and come out through TestObjects::WrittenXml, so reading and writing are
 * checked against each other. Device sets and parts hand out their mapping by pointer, and it may
 * be absent, which is why it is tested before use. The last test loads a whole drawing and copies
 * one gate, to see which mappings travel with it.
 */
#include "model/o_device.h"
#include "model/o_part.h"
#include "model/o_spicepinmapping.h"
#include "model/parsexml.h"

#include "file_contents.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "model/o_instan.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace o_spicepinmapping_test {

// Reads the <spice> element into the owner; the reader's warnings.
QStringList ReadSpice(const QString& xml, oAny* owner)
{
  cXmlReadContext reader(xml);
  // Puts the reader on the <spice> start tag, since ReadXmlSpice is handed an element that is
  // already open.
  reader.readNextStartElement();
  ReadXmlSpice(reader, owner);
  EXPECT_FALSE(reader.hasError());
  return reader.GetWarnings();
}

// Wraps the given <pinmap> tags in a <spice> element without flags or model, reads it into the set
// and returns the written form. "none" means the set got no mapping; an empty string means it has
// one that writes nothing, as with two pins of the same order.
QString SpiceOf(oDeviceSet& set, const QString& pins)
{
  ReadSpice(QStringLiteral("<spice><pinmapping>") + pins + QStringLiteral("</pinmapping></spice>"), &set);
  return set.GetSpicePinMapping() ? TestObjects::WrittenXml(*set.GetSpicePinMapping()) : QStringLiteral("none");
}

} // namespace o_spicepinmapping_test

using namespace o_spicepinmapping_test;

TEST(SpicePinMapping, ACompleteDeviceSetMappingRoundTrips)
{
  // The text has the exact line breaks and attribute order of the writer, because it is compared
  // character for character after the round trip.
  const QString xml = QStringLiteral(
      "<spice>\n<pinmapping isusermap=\"yes\" isdevicewide=\"no\" spiceprefix=\"Q\">\n"
      "<pinmap gate=\"G$1\" pin=\"B\" pinorder=\"2\"/>\n<pinmap gate=\"G$1\" pin=\"C\" pinorder=\"1\"/>\n"
      "<pinmap gate=\"G$2\" pin=\"E\" pinorder=\"3\"/>\n</pinmapping>\n"
      "<model name=\"BC547\">\n.MODEL BC547 NPN(IS=1E-14 &lt;x&gt;)</model>\n</spice>\n");
  oDeviceSet set;
  EXPECT_TRUE(ReadSpice(xml, &set).isEmpty());
  ASSERT_TRUE(set.GetSpicePinMapping());
  const oSpicePinMapping& mapping = *set.GetSpicePinMapping();
  // The orders 2, 1 and 3 are spread over two gates and not sorted; completeness is judged over
  // the mapping as a whole, not gate by gate.
  EXPECT_TRUE(mapping.IsComplete());
  EXPECT_EQ(mapping.GetPinOrder(QStringLiteral("G$1"), QStringLiteral("B")), 2);
  // An unknown pin of a known gate and a known pin name under an unknown gate both give -1, which
  // cannot be mistaken for an order.
  EXPECT_EQ(mapping.GetPinOrder(QStringLiteral("G$1"), QStringLiteral("X")), -1);
  EXPECT_EQ(mapping.GetPinOrder(QStringLiteral("G$9"), QStringLiteral("B")), -1);
  // The stored text keeps the line break after the <model> tag and has its entities resolved, so
  // &lt;x&gt; is held as <x> and escaped again when written.
  EXPECT_EQ(mapping.GetModelText(), QStringLiteral("\n.MODEL BC547 NPN(IS=1E-14 <x>)"));
  EXPECT_EQ(TestObjects::WrittenXml(mapping), xml);
  // Duplicate makes no copy of a mapping; CopyFrom, used further down, fills an existing one
  // instead.
  EXPECT_EQ(mapping.Duplicate(), nullptr);
}

TEST(SpicePinMapping, OrdersFlagsAndModelsAsWritten)
{
  // Each case gives the <pinmap> tags to read and the full text expected back. Order 1 used twice,
  // even in different gates, suppresses the whole element, while an order of 0 beside a 1 does
  // not. Gate and pin names come back in upper case: a and x become A and X.
  const struct {
    const char* what;
    const char* pins;
    const char* written;
  } cases[] = {
      {"orders 1 and 2", "<pinmap gate=\"A\" pin=\"1\" pinorder=\"1\"/><pinmap gate=\"A\" pin=\"2\" pinorder=\"2\"/>",
       "<spice>\n<pinmapping>\n<pinmap gate=\"A\" pin=\"1\" pinorder=\"1\"/>\n<pinmap gate=\"A\" pin=\"2\" "
       "pinorder=\"2\"/>\n</pinmapping>\n</spice>\n"},
      {"orders 1 and 1", "<pinmap gate=\"A\" pin=\"1\" pinorder=\"1\"/><pinmap gate=\"B\" pin=\"1\" pinorder=\"1\"/>",
       ""},
      {"no order is 1, a word 0", "<pinmap gate=\"a\" pin=\"x\"/><pinmap gate=\"a\" pin=\"y\" pinorder=\"many\"/>",
       "<spice>\n<pinmapping>\n<pinmap gate=\"A\" pin=\"X\" pinorder=\"1\"/>\n<pinmap gate=\"A\" pin=\"Y\" "
       "pinorder=\"0\"/>\n</pinmapping>\n</spice>\n"},
      {"no pins", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    oDeviceSet set;
    EXPECT_EQ(SpiceOf(set, QLatin1String(c.pins)), QLatin1String(c.written));
  }

  // A generated mapping writes no flags and reads back as device-wide.
  oSpicePinMapping generated;
  // Device-wide is set to false here but is true after reading, because a missing attribute counts
  // as yes for that flag and as no for the user map.
  generated.SetFlags(false, false);
  generated.SetPinOrder(QStringLiteral("A"), QStringLiteral("1"), 1);
  oDeviceSet set;
  ReadSpice(TestObjects::WrittenXml(generated), &set);
  ASSERT_TRUE(set.GetSpicePinMapping());
  EXPECT_FALSE(set.GetSpicePinMapping()->IsUserMap());
  EXPECT_TRUE(set.GetSpicePinMapping()->IsDeviceWide());

  // The model text loses its leading and trailing breaks and keeps the blank lines
  // inside; a model without name is left out.
  oSpicePinMapping model;
  model.SetPinOrder(QStringLiteral("A"), QStringLiteral("1"), 1);
  // Both breaks before A and the one after B go, the two blank lines between A and B stay, and the
  // writer puts a single break of its own after the tag.
  model.SetModel(QStringLiteral("M"), QStringLiteral("\n\nA\n\n\nB\n"));
  EXPECT_TRUE(TestObjects::WrittenXml(model).endsWith(QStringLiteral("<model name=\"M\">\nA\n\n\nB</model>\n</spice>\n")));
  // Only the <model> element depends on the name; the pin mapping is still written without it.
  model.SetModel(QString(), QStringLiteral("A"));
  EXPECT_FALSE(TestObjects::WrittenXml(model).contains(QStringLiteral("<model")));
  EXPECT_TRUE(TestObjects::WrittenXml(model).contains(QStringLiteral("<pinmapping>")));
}

// A model with blank lines between its lines is written, read and written again to the
// same text: nothing of it is lost on each save.
TEST(SpicePinMapping, BlankLinesOfAModelSurviveEverySave)
{
  oSpicePinMapping model;
  model.SetPinOrder(QStringLiteral("G$1"), QStringLiteral("B"), 1);
  model.SetModel(QStringLiteral("BC547"), QStringLiteral(".MODEL BC547 NPN(IS=1E-14)\n\n\n+ BF=100"));
  QString written = TestObjects::WrittenXml(model);
  EXPECT_TRUE(written.contains(QStringLiteral(".MODEL BC547 NPN(IS=1E-14)\n\n\n+ BF=100</model>")));
  // Each pass reads the text of the previous one into a fresh device set, so a loss that builds up
  // from save to save would show in the second pass.
  for (int save = 0; save < 2; ++save) {
    oDeviceSet set;
    EXPECT_TRUE(ReadSpice(written, &set).isEmpty());
    ASSERT_TRUE(set.GetSpicePinMapping());
    EXPECT_EQ(TestObjects::WrittenXml(*set.GetSpicePinMapping()), written) << "save " << save;
    written = TestObjects::WrittenXml(*set.GetSpicePinMapping());
  }
}

TEST(SpicePinMapping, OwnersCopiesAndRenamedPins)
{
  const QString xml = QStringLiteral("<spice><pinmapping><pinmap gate=\"G\" pin=\"1\" pinorder=\"1\"/>"
                                     "<pinmap gate=\"G\" pin=\"2\" pinorder=\"2\"/></pinmapping><extra/></spice>");
  oPart part;
  const QStringList warnings = ReadSpice(xml, &part);
  ASSERT_EQ(warnings.size(), 1);
  // Only the end of the warning is compared, as the reader puts other text before it.
  EXPECT_TRUE(warnings[0].endsWith(QStringLiteral("skipped unexpected tag <extra>")));
  ASSERT_TRUE(part.GetOwnSpicePinMapping());
  oDevice device;
  // The single warning is again the one for <extra>: a device accepts <pinmapping> without
  // complaint although it does not keep it.
  EXPECT_TRUE(ReadSpice(xml, &device).size() == 1) << "read and dropped";

  auto copy = std::make_shared<oSpicePinMapping>();
  // The model is set beforehand so that the copy has something to clear: the source has no model,
  // and CopyFrom must not leave OLD behind.
  copy->SetModel(QStringLiteral("OLD"), QStringLiteral("x"));
  copy->CopyFrom(part.GetOwnSpicePinMapping());
  EXPECT_EQ(copy->GetPinOrder(QStringLiteral("G"), QStringLiteral("2")), 2);
  EXPECT_TRUE(copy->GetModelName().isEmpty());
  // Copying from null empties the mapping, so pin 2 goes from order 2 to -1.
  copy->CopyFrom(nullptr);
  EXPECT_EQ(copy->GetPinOrder(QStringLiteral("G"), QStringLiteral("2")), -1);

  // Maps old pin names to new ones. Pin 1 keeps its order 1 under the name A; pin 2 is not in the
  // table and is dropped, not kept under its old name.
  const QHash<QString, QString> names{{QStringLiteral("1"), QStringLiteral("A")}};
  part.GetOwnSpicePinMapping()->RenamePins(QStringLiteral("G"), &names);
  EXPECT_EQ(part.GetOwnSpicePinMapping()->GetPinOrder(QStringLiteral("G"), QStringLiteral("A")), 1);
  EXPECT_EQ(part.GetOwnSpicePinMapping()->GetPinOrder(QStringLiteral("G"), QStringLiteral("2")), -1);
  // With null in place of a table the gate loses its pins too. A alone with order 1 would still be
  // complete, so the false below shows that it has gone.
  part.GetOwnSpicePinMapping()->RenamePins(QStringLiteral("G"), nullptr);
  EXPECT_FALSE(part.GetOwnSpicePinMapping()->IsComplete());
}

TEST(SpicePinMapping, DeviceSetsWriteOnlyACompleteMappingAndNotInOldFiles)
{
  oDeviceSet set;
  set.SetName(QStringLiteral("T"));
  auto mapping = std::make_shared<oSpicePinMapping>();
  mapping->SetPinOrder(QStringLiteral("G"), QStringLiteral("1"), 1);
  set.AssignSpicePinMapping(mapping);
  // The omit option must suppress both the element and the mark that the feature was used, so the
  // two are checked together in each pass.
  for (bool omit : {false, true}) {
    QString text;
    cXmlWriter writer(&text);
    writer.SetOmit(xoSpice, omit);
    set.WriteXml(writer);
    // The text is looked at while the writer still exists, so pending output has to be flushed
    // first.
    writer.flush();
    EXPECT_EQ(text.contains(QStringLiteral("<spice>")), !omit);
    EXPECT_EQ(writer.WasUsed(xuSpice), !omit);
  }
  // The set shares this object, so the change reaches it without a new assignment. H/1 now has the
  // same order 1 as G/1, which makes the mapping incomplete.
  mapping->SetPinOrder(QStringLiteral("H"), QStringLiteral("1"), 1);
  EXPECT_FALSE(TestObjects::WrittenXml(set).contains(QStringLiteral("<spice>")));
}

TEST(SpicePinMapping, ACopiedGateTakesTheMappingsOfItsPartAndDeviceSetAlong)
{
  QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch")));
  // R's device set and R1 each get a complete mapping of their own.
  const QString devices = QStringLiteral("</devices>\n");
  // Checked before inserting, because an indexOf of -1 would put the element at a wrong place
  // instead of failing.
  ASSERT_GT(text.indexOf(devices), 0);
  text.insert(text.indexOf(devices) + devices.size(),
              QStringLiteral("<spice>\n<pinmapping spiceprefix=\"R\">\n<pinmap gate=\"G$1\" pin=\"1\" pinorder=\"1\"/>\n"
                             "<pinmap gate=\"G$1\" pin=\"2\" pinorder=\"2\"/>\n</pinmapping>\n"
                             "<model name=\"RSET\">\nR 1 2 1k</model>\n</spice>\n"));
  const QString r1 = QStringLiteral("value=\"10k\"/>\n");
  ASSERT_TRUE(text.contains(r1));
  // Turns the self-closed part tag into one with content and its own </part>. The pin orders are
  // the reverse of the device set's, and prefix and model name differ too, so that one mapping
  // cannot pass for the other below.
  text.replace(r1, QStringLiteral("value=\"10k\">\n<spice>\n<pinmapping isusermap=\"yes\" isdevicewide=\"no\" "
                                  "spiceprefix=\"X\">\n<pinmap gate=\"G$1\" pin=\"1\" pinorder=\"2\"/>\n"
                                  "<pinmap gate=\"G$1\" pin=\"2\" pinorder=\"1\"/>\n</pinmapping>\n"
                                  "<model name=\"RPART\">\nX 2 1 RPART</model>\n</spice>\n</part>\n"));
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("design.sch"), text, &report));
  ASSERT_TRUE(drawing) << report.toStdString();
  oSchematic* schematic = drawing->GetSchematic();
  ASSERT_TRUE(schematic->FindPart(QStringLiteral("R1"))->HasOwnSpicePinMapping());

  // Only R1's gate is selected.
  oSheet* sheet = schematic->GetSheet(1);
  oInstance* gate = nullptr;
  for (cObjectListIterator it(sheet->GetInstances()); oAny* object = it.Current(); it.Next())
    if (object->ToInstance()->GetPart()->GetName() == QLatin1String("R1"))
      gate = object->ToInstance();
  ASSERT_TRUE(gate);
  // Sets up a selection by hand: the gate is marked, its sheet is marked as containing something
  // selected, and that sheet is made current before the group is copied.
  gate->SetFlags(ofSelected);
  sheet->SetFlags(ofContainsSelected);
  drawing->SetCurrentObject(sheet);
  std::unique_ptr<oDrawing> copy(CopyGroupToNewDrawing(gate));
  ASSERT_TRUE(copy);

  const oPart* part = copy->GetSchematic()->FindPart(QStringLiteral("R1"));
  ASSERT_TRUE(part);
  ASSERT_TRUE(part->HasOwnSpicePinMapping());
  EXPECT_EQ(part->GetOwnSpicePinMapping()->GetModelName(), QStringLiteral("RPART"));
  EXPECT_EQ(part->GetOwnSpicePinMapping()->GetSpicePrefix(), QStringLiteral("X"));
  // Pin 1 has order 2 in the part's mapping and order 1 in the device set's, so this value proves
  // which of the two was copied.
  EXPECT_EQ(part->GetOwnSpicePinMapping()->GetPinOrder(QStringLiteral("G$1"), QStringLiteral("1")), 2);
  ASSERT_TRUE(part->GetDeviceSet());
  // Reached through the copied part, so this is the device set in the new drawing and not the one
  // in the source.
  const auto& shared = part->GetDeviceSet()->GetSpicePinMapping();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->GetModelName(), QStringLiteral("RSET"));
  EXPECT_EQ(shared->GetSpicePrefix(), QStringLiteral("R"));
  EXPECT_EQ(shared->GetPinOrder(QStringLiteral("G$1"), QStringLiteral("1")), 1);
}
