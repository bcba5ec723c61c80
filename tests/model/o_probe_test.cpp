/*
 * Checks how a voltage, phase, current or digital probe composes its text, passes through XML and
 * draws its marker. The text depends on the probe's parents: a probe in a segment of a net shows
 * the net's name, a loose one shows only its result. tProbedNet supplies that chain of net,
 * segment, wire and probe on a sheet, and the text and drawing tests share it. Drawing goes to a
 * recording device, so the tests compare calls and coordinates instead of pixels.
 */
#include "model/o_net.h"
#include "model/o_probe.h"
#include "model/o_segmen.h"
#include "model/o_wire.h"
#include "model/parsexml.h"

#include "primitive_sheet.h"
#include "recording_device.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

using TestObjects::mm;
using TestObjects::tPrimitiveSheet;

namespace o_probe_test {

// A probe in a segment of the net VCC whose one wire runs along the x axis.
struct tProbedNet {
  // Members are initialised in this order, so the segment exists before the probe that names it as
  // parent. The constructor body then joins them: segment into net, wire and probe into segment.
  tPrimitiveSheet sheet;
  oNet* net = sheet.Make<oNet>();
  oSegment* segment = new oSegment(nullptr);
  oProbe* probe = new oProbe(oProbe::ptVoltage, segment);
  tProbedNet()
  {
    net->SetName(QStringLiteral("VCC"));
    net->Add(segment);
    auto* wire = new oWire(segment);
    wire->Set(0, 0, 20 * mm, 0, 15240, 91, 0);
    segment->Add(wire);
    probe->Set(10 * mm, 5 * mm, mm, 8, tfProportional, cRotation(), 89);
    segment->Add(probe);
  }
};

} // namespace o_probe_test

using namespace o_probe_test;

TEST(Probe, ShowsItsQuantityAndResult)
{
  // Digital probes reduce the result to one digit. "2.5V" gives 1 and "0.49" gives 0, while "3.3v"
  // with a small v and "high" also give 0. Type 7 matches none of the named kinds and shows the
  // bare net name without brackets.
  const struct {
    int type;
    bool inNet;
    QString result;
    const char* shown;
  } cases[] = {
      {oProbe::ptVoltage, false, QString(), ""},
      {oProbe::ptVoltage, false, QStringLiteral("4.99V"), " = 4.99V"},
      {oProbe::ptVoltage, true, QString(), "V(VCC)"},
      {oProbe::ptPhase, true, QStringLiteral("12deg"), "Vp(VCC) = 12deg"},
      {oProbe::ptCurrent, true, QStringLiteral("1mA"), "I(VCC) = 1mA"},
      {oProbe::ptDigital, true, QStringLiteral("2.5V"), "DIG(VCC) = 1"},
      {oProbe::ptDigital, false, QStringLiteral("0.49"), " = 0"},
      {oProbe::ptDigital, false, QStringLiteral("3.3v"), " = 0"},
      {oProbe::ptDigital, false, QStringLiteral("high"), " = 0"},
      {7, true, QString(), "VCC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    tProbedNet net;
    oProbe loose(c.type);
    oProbe* probe = c.inNet ? net.probe : &loose;
    // The loose probe has this type already, but the fixture creates its own probe as ptVoltage.
    probe->SetType(c.type);
    probe->SetResult(c.result);
    EXPECT_EQ(probe->GetValue(), QLatin1String(c.shown));
  }
}

TEST(Probe, ReadsAndWritesTheElement)
{
  // In the second row, locked and align each cost one warning and are dropped on writing, and the
  // missing probetype is written as 0.
  const struct {
    const char* in;
    const char* out;
    int warnings;
  } cases[] = {
      {"<probe x=\"1\" y=\"2\" size=\"1.27\" layer=\"89\" probetype=\"1\"/>",
       "<probe x=\"1\" y=\"2\" size=\"1.27\" layer=\"89\" probetype=\"1\"/>\n", 0},
      {"<probe x=\"1\" y=\"2\" size=\"1.27\" layer=\"89\" rot=\"R90\" locked=\"yes\" align=\"center\"/>",
       "<probe x=\"1\" y=\"2\" size=\"1.27\" layer=\"89\" rot=\"R90\" probetype=\"0\"/>\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    tPrimitiveSheet sheet;
    const auto read = TestObjects::ReadIntoBox<oProbe>(QString::fromLatin1(c.in), *sheet.box, ReadXmlProbe,
                                                       [](oAny* object) { return object->ToProbe(); });
    ASSERT_NE(read.object, nullptr) << read.error.toStdString();
    EXPECT_EQ(read.warnings.size(), c.warnings);
    // The result is simulation data and has no attribute in the element, so a probe just read has
    // a null one.
    EXPECT_TRUE(read.object->GetResult().isNull());
    EXPECT_EQ(TestObjects::WrittenXml(*read.object), QString::fromLatin1(c.out));
  }
  tPrimitiveSheet sheet;
  // Unlike an unknown attribute, a missing layer refuses the whole element: no object comes back
  // and the error names the attribute.
  const auto refused = TestObjects::ReadIntoBox<oProbe>(QStringLiteral("<probe x=\"1\" y=\"2\" probetype=\"3\"/>"),
                                                        *sheet.box, ReadXmlProbe, [](oAny* o) { return o->ToProbe(); });
  EXPECT_EQ(refused.object, nullptr);
  EXPECT_EQ(refused.error, QStringLiteral("invalid/missing attribute 'layer' in tag <probe>"));

  // The older format knows no probes; the current one notes the simulation data.
  oProbe probe(oProbe::ptPhase);
  probe.Set(0, 0, mm, 8, tfProportional, cRotation(), 89);
  probe.SetResult(QStringLiteral("3deg"));
  for (bool old : {false, true}) {
    QString text;
    cXmlWriter writer(&text);
    writer.SetOmitAll(old);
    probe.WriteXml(writer);
    writer.flush();
    EXPECT_EQ(text.isEmpty(), old);
    EXPECT_EQ(writer.WasUsed(xuSpice), !old);
  }
}

TEST(Probe, DrawsAMarkerOnTheNearestWireUnlessItsLayerIsHidden)
{
  tProbedNet net;
  TestObjects::tRecordingDevice device;
  net.probe->Draw(device, net.probe->GetDrawingSettings(), IdentityTransformation);
  const auto lines = device.Of(QStringLiteral("Line"));
  ASSERT_EQ(lines.size(), 5u);
  // From the wire point nearest to 5.08 mm left of and below the probe, to the probe.
  EXPECT_EQ(lines[0].x, 10 * mm - 1625600);
  // The search starts at 4.92 mm, -0.08 mm, and the wire lies on y = 0, so the nearest point keeps
  // that x and has y 0.
  EXPECT_EQ(lines[0].y, 0);
  EXPECT_EQ(lines[0].a, 10 * mm);
  EXPECT_EQ(lines[0].b, 5 * mm);
  EXPECT_EQ(lines[0].ratio, 121920);
  EXPECT_EQ(device.Of(QStringLiteral("Circle")).size(), 1u);
  EXPECT_EQ(device.Of(QStringLiteral("Text")).size(), 1u);
  const cBox box = net.probe->GetBoundingBox();
  // The box has to reach a further 2.54 mm (812800 units) beyond the wire point, or part of the
  // marker could be left out of a redraw.
  EXPECT_LE(box.left, 10 * mm - 1625600 - 812800);
  EXPECT_LE(box.bottom, -812800);

  // Clearing bit 0x01 hides layer 89, the probe's own layer. The whole marker goes with it,
  // including the line to the wire, which is on layer 91.
  net.sheet.drawing.GetSettings().GetLayerInfo().flags[89] &= ~0x01;
  TestObjects::tRecordingDevice hidden;
  net.probe->Draw(hidden, net.probe->GetDrawingSettings(), IdentityTransformation);
  EXPECT_TRUE(hidden.calls.empty());
}
