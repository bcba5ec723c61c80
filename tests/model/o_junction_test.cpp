/*
 * Exercises schematic junctions through reading and writing, picking, connections, drawing,
 * dragging and undo. Most tests start from tJunctionNet, whose junction sits on the second end of
 * its only wire, so one object shows the effect on its neighbour. Coordinates are integers with
 * 320000 units to the millimetre, which is why 5.08 reads as 1625600. Drawing is checked through a
 * recording device that keeps the calls it gets, and dragging through the flag bits left on
 * junction and wire.
 */
#include "model/o_junction.h"

#include "model/o_instan.h"
#include "model/o_label.h"
#include "model/o_net.h"
#include "model/o_pinref.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "UI/Inspector/PropertySet.h"

#include "primitive_sheet.h"
#include "recording_device.h"
#include "test_objects.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>

using TestObjects::mm;

namespace o_junction_test {

// A schematic whose net N$1 has one segment with the wire (0, 0)-(2 mm, 0) and a
// junction at its second end.
struct tJunctionNet {
  TestSchematic::tSchematicDrawing s;
  oSegment* segment = s.AddNet(QStringLiteral("N$1"))->GetChildren().First()->ToSegment();
  oWire* wire = segment->GetChildren().First()->ToWire();
  // The initialisers run in declaration order, and each one reaches through the member above it,
  // so these four members can't be reordered. The junction is given its segment here but joins the
  // segment's list only at the Insert in the constructor.
  oJunction* junction = new oJunction(segment);
  tJunctionNet()
  {
    wire->Set(0, 0, 2 * mm, 0, 48768, 91, 0);
    junction->Set(2 * mm, 0, 91);
    segment->Insert(junction);
  }
};

using TestSchematic::tPin;

} // namespace o_junction_test

using namespace o_junction_test;

TEST(JunctionFile, BadCoordinatesWarnAndNothingRefusesTheJunction)
{
  // A value that can't be used becomes 0 and costs one warning, while the other coordinate is
  // still read. The y of 3000 would be 960000000 units, which fits an int32_t, and is refused all
  // the same. The row with a layer attribute and no x gives one warning in total, and the junction
  // stays on layer 91.
  const struct {
    const char* in;
    int warnings;
    int32_t x, y;
    const char* out;
  } cases[] = {
    {"<junction x=\"5.08\" y=\"-2.54\"/>", 0, 1625600, -812800, "<junction x=\"5.08\" y=\"-2.54\"/>\n"},
    {"<junction x=\"abc\" y=\"1\"/>", 1, 0, mm, "<junction x=\"0\" y=\"1\"/>\n"},
    {"<junction y=\"1\" layer=\"92\"/>", 1, 0, mm, "<junction x=\"0\" y=\"1\"/>\n"},
    {"<junction x=\"1\" y=\"3000\"/>", 1, mm, 0, "<junction x=\"1\" y=\"0\"/>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    TestObjects::tPrimitiveSheet sheet;
    const auto read = TestObjects::ReadIntoBox<oJunction>(QLatin1String(c.in), *sheet.box, ReadXmlJunction,
                                                          [](oAny* object) { return object->ToJunction(); });
    ASSERT_NE(read.object, nullptr) << read.error.toStdString();
    EXPECT_EQ(read.warnings.size(), c.warnings) << read.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tPoint(read.object->x, read.object->y), tPoint(c.x, c.y));
    EXPECT_EQ(read.object->GetLayer(), 91);
    EXPECT_EQ(TestObjects::WrittenXml(*read.object), QLatin1String(c.out));
  }
  TestObjects::tPrimitiveSheet sheet;
  const auto read = TestObjects::ReadIntoBox<oJunction>(QStringLiteral("<junction x=\"abc\" y=\"1\"/>"), *sheet.box,
                                                        ReadXmlJunction, [](oAny* object) { return object->ToJunction(); });
  ASSERT_EQ(read.warnings.size(), 1);
  EXPECT_TRUE(read.warnings[0].contains(QLatin1String("invalid value 'abc' for attribute 'x' in tag <junction>")));
}

TEST(Junction, PicksWeighNearClicksDown)
{
  oJunction junction;
  junction.Set(0, 0, 91);
  // 0.2 mm: half of it; 0.4 mm: its square over the 0.508 mm reference; 0.6 mm: itself.
  EXPECT_EQ(TestObjects::PickDistance(junction, 64000, 0), 32000);
  EXPECT_EQ(TestObjects::PickDistance(junction, 0, 128000), 100787);
  EXPECT_EQ(TestObjects::PickDistance(junction, 192000, 0), 192000);
}

TEST(Junction, ConnectsToALabelAtItsPointAndToTheWiresEndingThere)
{
  tJunctionNet net;
  oLabel label;
  // One unit is 1/320000 mm, so the match has to be exact. Both directions are asked because each
  // class answers for itself.
  for (int32_t offset : {0, 1}) {
    SCOPED_TRACE(offset);
    label.SetOrigin(2 * mm + offset, 0);
    EXPECT_EQ(net.junction->IsConnectedTo(&label), offset == 0);
    EXPECT_EQ(label.IsConnectedTo(net.junction), offset == 0);
  }
  EXPECT_TRUE(net.junction->IsConnectedTo(net.wire));
  // Halfway along the wire the junction still lies on it but no longer counts as connected: only
  // the wire's ends do.
  net.junction->Set(mm, 0, 91);
  EXPECT_FALSE(net.junction->IsConnectedTo(net.wire));
}

TEST(Junction, DrawsADotOfFortyMilUnlessHiddenOrFarOffTheScreen)
{
  tJunctionNet net;
  const cDrawingSettings* settings = net.junction->GetDrawingSettings();
  TestObjects::tRecordingDevice device;
  // The shift of 1 mm in y shows up in the recorded call alone; the bounding box further down is
  // still centred on y = 0. The recorded size and the reach of the box are the same 325120 units,
  // 1.016 mm.
  net.junction->Draw(device, settings, cTransformation(cRotation(), 0, mm));
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0].kind, QStringLiteral("Pie"));
  EXPECT_EQ(tPoint(device.calls[0].x, device.calls[0].y), tPoint(2 * mm, mm));
  EXPECT_EQ(device.calls[0].a, 325120);
  EXPECT_EQ(device.calls[0].layer, 91);
  EXPECT_EQ(net.junction->GetBoundingBox(), cBox(2 * mm - 325120, -325120, 2 * mm + 325120, 325120));

  // Outside the visible area by more than its clip circle: skipped on the screen only.
  for (int mode : {0, 3}) {
    TestObjects::tRecordingDevice off;
    off.mode = mode;
    // The dot reaches from 2 mm to 3.016 mm in x, well short of the box that begins at 10 mm.
    off.visibleBox = cBox(10 * mm, 10 * mm, 20 * mm, 20 * mm);
    net.junction->Draw(off, settings, IdentityTransformation);
    EXPECT_EQ(off.calls.size(), mode == 0 ? 0u : 1u);
  }
  // The settings pointer was fetched before this change, so the last draw also shows that it leads
  // to the live layer table and not to a snapshot.
  net.s.drawing.GetSettings().GetLayerInfo().flags[91] &= ~0x01;
  TestObjects::tRecordingDevice hidden;
  net.junction->Draw(hidden, settings, IdentityTransformation);
  EXPECT_TRUE(hidden.calls.empty());
}

TEST(Junction, ADragTakesTheWiresAlongUnlessAPinHoldsTheJunction)
{
  tJunctionNet net;
  uint8_t flag = 0;
  // Not moving: marked only at its own point.
  EXPECT_FALSE(net.junction->MarkAtPoint(0, 0, cLayerSet(91), false, 0, flag));
  EXPECT_TRUE(net.junction->MarkAtPoint(2 * mm, 0, cLayerSet(91), false, 0, flag));
  // The mask 0x2F0 contains both bits of 0x220, the pair looked at on the wire. A click on the
  // junction sets its own bits and leaves the wire's alone.
  EXPECT_EQ(net.junction->GetFlags() & 0x2F0, 0x2F0u);
  EXPECT_EQ(net.wire->GetFlags() & 0x220, 0u);

  net.junction->ClearFlags(0xFFFF);
  // With ofMarked set the junction counts as moving. The point (0, 0) and the empty layer set no
  // longer matter, and the wire that ends at the junction gets its bits.
  net.junction->SetFlags(ofMarked);
  EXPECT_TRUE(net.junction->MarkAtPoint(0, 0, cLayerSet(), false, 0, flag));
  EXPECT_EQ(net.wire->GetFlags() & 0x220, 0x220u);

  // On a pin's connection point the junction stays with the pin.
  net.wire->ClearFlags(0xFFFF);
  net.junction->ClearFlags(0xFFFF);
  net.junction->SetFlags(ofMarked);
  tPin pin(2 * mm, 0);
  oInstance instance;
  // The pin is tied to the net only by this reference, so it has to be in the segment's list
  // before the junction is asked again.
  auto* reference = new oPinRef(net.segment);
  reference->Set(&instance, &pin);
  net.segment->Insert(reference);
  EXPECT_FALSE(net.junction->MarkAtPoint(0, 0, cLayerSet(), false, 0, flag));
  EXPECT_EQ(net.wire->GetFlags() & 0x220, 0u);
}

TEST(Junction, PropertiesMovesAndUndoKeepTheLayer)
{
  tJunctionNet net;
  PrimitiveAttributeValues record;
  net.junction->GetProperties(record);
  EXPECT_TRUE(record.Has(pkPosition));
  EXPECT_TRUE(record.Has(pkName));
  EXPECT_EQ(record.x1, 2 * mm);
  EXPECT_TRUE(net.junction->CanChangeProperty(pkPosition));
  EXPECT_TRUE(net.junction->CanChangeProperty(pkName));
  EXPECT_FALSE(net.junction->CanChangeProperty(pkWidth));

  // Layer 92 differs from the 91 given by the fixture, so a copy or an undo that fell back to 91
  // would be noticed.
  net.junction->layer = 92;
  std::unique_ptr<oAny> copy(net.junction->Duplicate());
  EXPECT_TRUE(copy->Equals(net.junction));
  EXPECT_EQ(copy->GetLayer(), 92);
  net.s.Step([&] { net.junction->TransformUndoable(cTransformation(cRotation(), mm, 0), false); });
  EXPECT_EQ(net.junction->x, 3 * mm);
  net.s.Log().Undo(false);
  EXPECT_EQ(tPoint(net.junction->x, net.junction->y), tPoint(2 * mm, 0));
  EXPECT_EQ(net.junction->GetLayer(), 92);
}
