/*
 * Draws one via at a time into a recording device and checks the calls it received: copper rings,
 * stop masks, drill, drill markers and the span label. tVias holds a drawing with a root box; its
 * Settings and the fields of the device must be set before Draw, which takes the layers, the pass
 * and the mode from them. Rings picks the copper discs out of the recorded calls. Spans count
 * layers from 0 while the recorded copper layers count from 1, so MakeViaSpan(0, 2) is drawn on
 * layers 1 to 3.
 */
#include "checks/designrules.h"
#include "autorouter/shapestack.h"
#include "checks/designrules.h"
#include "model/o_drawin.h"
#include "checks/designrules.h"
#include "model/o_via.h"
#include "optionvariables.h"
#include "recording_device.h"
#include "settings.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

using TestObjects::tBox;
using TestObjects::tDrawCall;
using TestObjects::tRecordingDevice;
using TestObjects::tScopedValue;
using TestObjects::FiltersThatHide;

namespace o_via_draw_test {

// The via length option is program-wide; every test leaves it as it found it.
struct tViaLengthOption : tScopedValue<bool> {
  // The object needs a name in the test: an unnamed temporary would be destroyed, and the option
  // put back, before Draw runs.
  explicit tViaLengthOption(bool on) : tScopedValue<bool>(OptionVariables.viaLength, on) {}
};

// A through via at (1000000, 0): drill 320000, rings of 640000 on the outer layers
// and 480000 inside.
struct tVias {
  tVias() { drawing.InstallRootObject(root); }
  oVia* Add(cViaSpan span = ThroughViaSpan)
  {
    auto* via = new oVia(root);
    root->children.InsertBefore(via, nullptr);
    // The last argument is the always-stop flag. It is off here, so whether a mask is drawn
    // depends on the drill and the stop limit.
    via->Set(1000000, 0, 640000, 320000, psRound, span, false);
    return via;
  }
  cDrawingSettings& Settings() { return drawing.GetSettings(); }
  // 0: every copper layer in its own colour; otherwise one merged view on layer 18.
  void SetViaColour(uint8_t colour) { Settings().layerInfo.colour[18] = colour; }

  oDrawing drawing;
  tBox* root = new tBox;
};

// "layer:diameter" of the rings drawn, in order.
QStringList Rings(const tRecordingDevice& device)
{
  // Masks on layers 29 and 30 can be Pie calls too and have to be left out. Other pad shapes are
  // recorded under other kinds and do not show up here.
  QStringList rings;
  for (const tDrawCall& call : device.Of(QStringLiteral("Pie")))
    if (call.layer != 29 && call.layer != 30)
      rings << QStringLiteral("%1:%2").arg(call.layer).arg(call.a);
  return rings;
}

} // namespace o_via_draw_test

using namespace o_via_draw_test;

TEST(ViaDraw, SpanLabelOnlyOnTheOrdinaryScreen)
{
  struct Case {
    bool option;
    int mode;
    bool locked;
    bool label;
  };
  const Case cases[] = {
    {true, 0, false, true}, {true, 0, true, true}, {false, 0, false, false}, {true, 1, false, false},
    {true, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " " << c.mode << " " << c.locked);
    tViaLengthOption option(c.option);
    tVias vias;
    oVia* via = vias.Add(MakeViaSpan(1, 14));
    via->SetLockedFlag(c.locked);
    tRecordingDevice device;
    device.mode = c.mode;
    via->Draw(device, &vias.Settings(), IdentityTransformation);
    const auto labels = device.Of(QStringLiteral("TextColored"));
    if (!c.label) {
      EXPECT_TRUE(labels.empty());
      continue;
    }
    ASSERT_EQ(labels.size(), 1u);
    const int32_t outer = via->GetDiameter(1);
    // The via was made with the span 1 to 14, counted from 0, and the label counts from 1, hence
    // 2-15.
    EXPECT_EQ(labels[0].text, QStringLiteral("2-15"));
    EXPECT_EQ(labels[0].a, outer / 4);
    EXPECT_EQ(labels[0].x, 1000000);
    // A locked via's label moves down, out of the padlock's way.
    EXPECT_EQ(labels[0].y, c.locked ? -(outer / 4) : 0);
    EXPECT_EQ(labels[0].rotation, 0);
    EXPECT_EQ(labels[0].ratio, 8);
    EXPECT_EQ(labels[0].font, 1);
    EXPECT_EQ(labels[0].alignment, 4);
    EXPECT_EQ(labels[0].b, 0);
    EXPECT_EQ(labels[0].color, tRecordingDevice::LayerColor(21));
  }
}

TEST(ViaDraw, ScreenSkipsViasOutsideTheClipRectangle)
{
  tViaLengthOption option(false);
  struct Case {
    int mode;
    int32_t visibleLeft;
    bool drawn;
  };
  // Half of 812800 + 640000 around x 1000000 reaches 1726400.
  const Case cases[] = {{0, 1726400, true}, {0, 1726401, false}, {3, 1726401, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.visibleLeft);
    tVias vias;
    oVia* via = vias.Add();
    tRecordingDevice device;
    device.mode = c.mode;
    // The via reaches 1000000 + 1452800 / 2 = 1726400. A box that starts exactly there still shows
    // it, one that starts a unit further right does not, and mode 3 draws even then.
    device.visibleBox = cBox(c.visibleLeft, -1000000, 5000000, 1000000);
    via->Draw(device, &vias.Settings(), IdentityTransformation);
    EXPECT_EQ(device.calls.empty(), !c.drawn);
  }
}

TEST(ViaDraw, PerLayerViewDrawsTheRingOfTheRunningPass)
{
  tViaLengthOption option(false);
  struct Case {
    // The pass in the settings counts when the device draws in passes too. In the last case it
    // does not, so all 16 copper rings come from one call of Draw.
    bool devicePasses, settingsPasses;
    int passLayer;
    bool markers;
    QStringList kinds; // of the copper calls
  };
  const Case cases[] = {
    {true, true, 2, false, {"Pie@2"}},
    {true, true, 16, true, {"Pie@16", "Marker@0"}},
    {true, true, 20, false, {}},
    {false, true, 2, false, {}}, // every layer: checked by count below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.devicePasses << c.settingsPasses << " " << c.passLayer);
    tVias vias;
    vias.SetViaColour(0);
    oVia* via = vias.Add();
    vias.Settings().layerPass = c.settingsPasses;
    vias.Settings().passLayer = c.passLayer;
    tRecordingDevice device;
    device.layerPasses = c.devicePasses;
    device.drillMarkers = c.markers;
    via->Draw(device, &vias.Settings(), IdentityTransformation);
    QStringList copper;
    for (const QString& kind : device.Kinds())
      if (kind != QLatin1String("Pie@29") && kind != QLatin1String("Pie@30") && kind != QLatin1String("Drill@44"))
        copper << kind;
    if (!c.devicePasses)
      EXPECT_EQ(copper.size(), 16);
    else
      EXPECT_EQ(copper, c.kinds);
    // Masks and the drill do not depend on the pass.
    EXPECT_EQ(device.Of(QStringLiteral("Drill")).size(), 1u);
  }
}

TEST(ViaDraw, DrillMarkerFollowsEachRingOrTheMergedStack)
{
  tViaLengthOption option(false);
  for (uint8_t colour : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(colour));
    tVias vias;
    vias.SetViaColour(colour);
    oVia* via = vias.Add(MakeViaSpan(0, 2));
    tRecordingDevice device;
    device.drillMarkers = true;
    via->Draw(device, &vias.Settings(), IdentityTransformation);
    QStringList copper;
    for (const QString& kind : device.Kinds())
      if (kind != QLatin1String("Pie@29") && kind != QLatin1String("Drill@44"))
        copper << kind;
    // With colour 0 the rings of layers 1 to 3 are each followed by a marker; with colour 2 they
    // merge into one ring on layer 18 with a single marker. A marker drawn before its ring would
    // lie under it.
    const QStringList expected = colour == 0
      ? QStringList{"Pie@1", "Marker@0", "Pie@2", "Marker@0", "Pie@3", "Marker@0"}
      : QStringList{"Pie@18", "Marker@0"};
    EXPECT_EQ(copper, expected);
    for (const tDrawCall& marker : device.Of(QStringLiteral("Marker"))) {
      EXPECT_EQ(marker.a, 320000);
      EXPECT_EQ(marker.x, 1000000);
    }
  }
}

TEST(ViaDraw, ScreenMarksDrillsInThePassAfterTheCopper)
{
  tViaLengthOption option(false);
  struct Case {
    bool screen;
    int passLayer;
    bool marksOnly;
  };
  const Case cases[] = {{true, 17, true}, {true, 18, true}, {true, 1, false}, {false, 18, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen << " " << c.passLayer);
    tVias vias;
    vias.SetViaColour(2);
    oVia* via = vias.Add();
    vias.Settings().layerPass = true;
    vias.Settings().passLayer = c.passLayer;
    tRecordingDevice device;
    device.screen = c.screen;
    device.layerPasses = true;
    via->Draw(device, &vias.Settings(), IdentityTransformation);
    // On a screen the passes 17 and 18 draw the marker in place of the rings; on another device
    // pass 18 still draws the merged ring. So in these cases a marker and a ring do not come in
    // the same pass.
    EXPECT_EQ(device.Of(QStringLiteral("Marker")).size(), c.marksOnly ? 1u : 0u);
    EXPECT_EQ(Rings(device).isEmpty(), c.marksOnly);
  }
}

TEST(ViaDraw, MergedViewOnPlotDevices)
{
  tViaLengthOption option(false);
  struct Case {
    const char* what;
    int mode;
    cViaSpan span;
    bool sampledLayersOff;
    bool copperOff;
    // On a screen the ring of 640000 covers the one of 480000, so the smaller is not drawn; mode 3
    // draws both.
    QStringList rings;
  };
  const Case cases[] = {
    {"screen drops the covered inner ring", 0, ThroughViaSpan, false, false, {"18:640000"}},
    {"plots keep every distinct ring", 3, ThroughViaSpan, false, false, {"18:640000", "18:480000"}},
    {"screen falls back to the whole span", 0, MakeViaSpan(1, 14), true, false, {"18:480000"}},
    {"plots draw nothing while other copper is shown", 3, MakeViaSpan(1, 14), true, false, {}},
    {"plots fall back when no copper is shown", 3, MakeViaSpan(1, 14), true, true, {"18:480000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tVias vias;
    vias.SetViaColour(2);
    oVia* via = vias.Add(c.span);
    uint8_t* flags = vias.Settings().layerInfo.flags;
    // Layers 2 and 15 are the two ends of the span 1 to 14. With both hidden the screen still
    // shows the ring, but a plot leaves it out as long as other copper is visible.
    if (c.sampledLayersOff)
      flags[2] = flags[15] = 0x01;
    if (c.copperOff)
      for (int l = 1; l <= 16; ++l)
        flags[l] = 0x01;
    tRecordingDevice device;
    device.mode = c.mode;
    via->Draw(device, &vias.Settings(), IdentityTransformation);
    EXPECT_EQ(Rings(device), c.rings);
  }
}

TEST(ViaHidden, OnlyTheFirstFilterLeavesViasOut)
{
  EXPECT_EQ(FiltersThatHide(oVia()), std::vector<int>{0});
}

TEST(ViaDraw, ALockedViaStaysWhileASelectionIsDraggedUnlessTheLockIsOverridden)
{
  struct Case {
    bool locked;
    int overrides;
    int32_t x;
  };
  const Case cases[] = {{false, 0, 1500000}, {true, 0, 1000000}, {true, 1, 1500000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.locked << " " << c.overrides);
    tVias vias;
    oVia* via = vias.Add();
    via->SetLockedFlag(c.locked);
    // The counter is global. It is lowered again before the first assertion, because a failing
    // ASSERT leaves the test at once and would carry the raised count into later tests.
    LockOverrideCount += c.overrides;
    tRecordingDevice device;
    // The transformation plays the drag by 500000: a via that follows it lands at 1500000, one
    // held by its lock stays at 1000000.
    via->Draw(device, &vias.Settings(), cTransformation(cRotation(), 500000, 0));
    LockOverrideCount -= c.overrides;
    const auto rings = device.Of(QStringLiteral("Pie"));
    ASSERT_FALSE(rings.empty());
    for (const tDrawCall& ring : rings)
      EXPECT_EQ(ring.x, c.x);
  }
}

TEST(ViaDraw, StopMasksOnTheSidesOfTheSpanAndTheDrill)
{
  // The frame is added on both sides: 640000 + 65024 = 705024.
  tViaLengthOption option(false);
  // Rings of 640000 outside; the stop frame is 32512 at both limits.
  const int32_t mask = 640000 + 2 * 32512;
  struct Case {
    const char* what;
    cViaSpan span;
    int shape;
    // The drill of 320000 must be larger than this limit to get a mask; a limit of 320000 already
    // suppresses it, unless the always flag is set.
    int32_t stopLimit;
    bool alwaysStop;
    bool bottomMaskShown;
    QStringList masks;
  };
  const Case cases[] = {
      {"through via", ThroughViaSpan, psRound, 0, false, true, {"Pie@29:" + QString::number(mask), "Pie@30:" + QString::number(mask)}},
      {"the outer shape", ThroughViaSpan, psSquare, 0, false, true,
       {"Rectangle@29:" + QString::number(mask), "Rectangle@30:" + QString::number(mask)}},
      {"top only", MakeViaSpan(0, 3), psOctagon, 0, false, true, {"Octagon@29:" + QString::number(mask)}},
      {"buried", MakeViaSpan(1, 14), psRound, 0, false, true, {}},
      {"drill not above the limit", ThroughViaSpan, psRound, 320000, false, true, {}},
      {"always", ThroughViaSpan, psRound, 320000, true, true, {"Pie@29:" + QString::number(mask), "Pie@30:" + QString::number(mask)}},
      {"bottom mask hidden", ThroughViaSpan, psRound, 0, false, false, {"Pie@29:" + QString::number(mask)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tVias vias;
    vias.drawing.GetDesignRules()->mlViaStopLimit = c.stopLimit;
    oVia* via = vias.Add(c.span);
    // Add makes a round via without the always flag, so a second Set brings in the shape and the
    // flag of the case.
    via->Set(1000000, 0, 640000, 320000, c.shape, c.span, c.alwaysStop);
    if (!c.bottomMaskShown)
      vias.Settings().layerInfo.flags[30] = 0x01;
    tRecordingDevice device;
    device.mode = 3;
    via->Draw(device, &vias.Settings(), IdentityTransformation);
    // A span that reaches neither outer layer, such as 1 to 14, has no masks; 0 to 3 has the top
    // one alone.
    QStringList masks;
    for (const tDrawCall& call : device.calls)
      if (call.layer == 29 || call.layer == 30)
        masks << QStringLiteral("%1@%2:%3").arg(call.kind).arg(call.layer).arg(call.a);
    EXPECT_EQ(masks, c.masks);
    const auto drills = device.Of(QStringLiteral("Drill"));
    // The hole is drawn once in each case, also when there are no masks.
    ASSERT_EQ(drills.size(), 1u);
    EXPECT_EQ(drills[0].x, 1000000);
    EXPECT_EQ(drills[0].a, 320000);
    EXPECT_EQ(drills[0].b, int(c.span));
    EXPECT_EQ(drills[0].layer, 44);
  }
  // Without the Drills layer no hole is drawn.
  tVias vias;
  oVia* via = vias.Add();
  vias.Settings().layerInfo.flags[44] = 0x01;
  tRecordingDevice device;
  via->Draw(device, &vias.Settings(), IdentityTransformation);
  EXPECT_TRUE(device.Of(QStringLiteral("Drill")).empty());
}

TEST(ViaDraw, PadShapesAreStretchedByTheRulesElongation)
{
  tViaLengthOption option(false);
  struct Case {
    const char* what;
    int shape;
    uint8_t viaColour;
    // "layer:x1..x2/width" of the lines drawn, in order.
    QStringList lines;
  };
  // Outer rings of 640000: long pads 50 % of that, offset pads 100 % to one side.
  const Case cases[] = {
      {"long, merged", psLong, 2, {"18:840000..1160000/640000", "29:840000..1160000/705024", "30:840000..1160000/705024"}},
      {"offset, per layer", psOffset, 0,
       {"1:1000000..1640000/640000", "16:1000000..1640000/640000", "29:1000000..1640000/705024",
        "30:1000000..1640000/705024"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tVias vias;
    // Long: 50 % of 640000 is 320000, half to each side, so the line runs from 840000 to 1160000.
    // Offset: 100 % is 640000, all to one side, ending at 1640000. The mask keeps these ends and
    // is just wider, 705024.
    vias.drawing.GetDesignRules()->psElongationLong = 50;
    vias.drawing.GetDesignRules()->psElongationOffset = 100;
    vias.SetViaColour(c.viaColour);
    oVia* via = vias.Add();
    // Always-stop is on, so the masks do not depend on the stop limit of the rules.
    via->Set(1000000, 0, 640000, 320000, c.shape, ThroughViaSpan, true);
    tRecordingDevice device;
    device.mode = 3;
    via->Draw(device, &vias.Settings(), IdentityTransformation);
    QStringList lines;
    for (const tDrawCall& call : device.Of(QStringLiteral("Line"))) {
      // For a line, x and y are one end, a and b the other, and ratio is the width; both zeros
      // mean that it lies horizontally.
      EXPECT_EQ(call.y, 0);
      EXPECT_EQ(call.b, 0);
      lines << QStringLiteral("%1:%2..%3/%4").arg(call.layer).arg(call.x).arg(call.a).arg(call.ratio);
    }
    EXPECT_EQ(lines, c.lines);
  }
}
