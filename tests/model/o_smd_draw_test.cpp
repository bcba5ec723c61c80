/*
 * Checks what SMDs and pads send to a drawing device and how large their boxes are. Each drawing
 * test places a contact in a small drawing, sets the display options, draws into a recording
 * device and compares the recorded calls: kind, layer, position, size and angle. The options are
 * global, so tOptionsGuard sets them for the length of a scope, and further option changes belong
 * after it. The box tests also attach the device to a window, because a contact's box grows by its
 * label only when an ordinary canvas shows the drawing.
 */
#include "checks/designrules.h"
#include "editor/drawwindow.h"
#include "model/o_drawin.h"
#include "model/o_pad.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "recording_device.h"
#include "settings.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

using TestObjects::tBox;
using TestObjects::tDrawCall;
using TestObjects::tItem;
using TestObjects::tRecordingDevice;
using TestObjects::FiltersThatHide;
using TestObjects::tScopedValue;

namespace o_smd_draw_test {

// The display options are program-wide; every test leaves them as it found them.
struct tOptionsGuard : tScopedValue<cOptionVariables> {
  // The base is constructed before the body runs, so it receives the options as they were, and
  // only then are the two name switches overwritten. Other options, such as minTextSize, may be
  // changed afterwards under the same guard.
  tOptionsGuard(bool padNames, bool signalNames) : tScopedValue<cOptionVariables>(OptionVariables, OptionVariables)
  {
    OptionVariables.padNames = padNames;
    OptionVariables.signalNamesOnPads = signalNames;
  }
};

// SMDs on Top at (1000000, 2000000) in a drawing, with a signal to connect them to.
struct tPads {
  // The box has to be the drawing's root before contacts are added, since their settings, rules
  // and window are reached through the drawing.
  tPads()
  {
    box = new tBox;
    drawing.InstallRootObject(box);
    signal.SetName(QStringLiteral("GND"));
  }
  // The centre is fixed and the layer is 1, so tests vary only sides, rotation and name. With a
  // centre at (1000000, 2000000), a pad of 1600000 by 400000 reaches from x 200000 to 1800000.
  oSmd* Add(int32_t dx, int32_t dy, uint16_t rotation = 0, const QString& name = QStringLiteral("A1"))
  {
    auto* smd = new oSmd(box);
    box->children.InsertBefore(smd, nullptr);
    smd->Set(1000000, 2000000, dx, dy, 1, 0, cRotation(rotation), name, true, true, true);
    return smd;
  }
  // Gives the SMD its signal by way of the shared contact reference; without this call a label has
  // no signal name to show.
  void Connect(oSmd* smd) { smd->SetContactRef(&reference); }
  cDrawingSettings* Settings() { return &drawing.GetSettings(); }

  oDrawing drawing;
  tBox* box;
  oSignal signal;
  // Refers to the signal declared just above it, so a name set on that signal later is the one the
  // label shows.
  tItem reference{QString(), 0, &signal};
};

// Labels are the only coloured text these contacts draw, so filtering by that call leaves out
// copper, stop and cream.
std::vector<tDrawCall> Labels(const tRecordingDevice& device)
{
  return device.Of(QStringLiteral("TextColored"));
}

} // namespace o_smd_draw_test

using namespace o_smd_draw_test;

// Runs through which names appear, on one line or two, how large and at which angle. Both names
// share a line once the longer side is at least three times the shorter: 1200000 by 400000 gives
// "A1:GND", one unit less gives two lines. With a signal name the size is a quarter of the shorter
// side, so 400000 gives 100000.
TEST(SmdLabel, ShowsTheNamesTheOptionsAskFor)
{
  struct Case {
    bool padNames, signalNames, connected;
    int32_t dx, dy;
    const char* text; // null: no label
    int32_t size;
    uint16_t angle;
  };
  const Case cases[] = {
    {true, false, true, 1600000, 400000, "A1", 100000, 0},
    {true, false, true, 800000, 400000, "A1", 200000, 0},     // squarer: a quarter of the longer side
    {false, true, true, 800000, 400000, "GND", 100000, 0},    // signal names take the shorter side
    {true, true, true, 1600000, 400000, "A1:GND", 100000, 0}, // long pad: one line
    {true, true, true, 1200000, 400000, "A1:GND", 100000, 0}, // exactly three times as long
    {true, true, true, 1199999, 400000, "A1\nGND", 100000, 0},
    {true, true, true, 400000, 400000, "A1\nGND", 100000, 0},
    {true, true, false, 1600000, 400000, "A1", 100000, 0},    // no signal: the name alone
    {false, true, false, 1600000, 400000, nullptr, 0, 0},
    {false, false, true, 1600000, 400000, nullptr, 0, 0},
    {true, false, true, 400000, 1600000, "A1", 100000, 1024}, // along the longer side
    {true, true, true, 400000, 1600000, "A1:GND", 100000, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.padNames << c.signalNames << c.connected << " " << c.dx << "x" << c.dy);
    tOptionsGuard options(c.padNames, c.signalNames);
    tPads pads;
    oSmd* smd = pads.Add(c.dx, c.dy);
    if (c.connected)
      pads.Connect(smd);
    tRecordingDevice device;
    smd->Draw(device, pads.Settings(), IdentityTransformation);
    // The three rectangles must come whether or not a label is drawn.
    ASSERT_EQ(device.Of(QStringLiteral("Rectangle")).size(), 3u); // copper, stop and cream
    const auto labels = Labels(device);
    if (!c.text) {
      EXPECT_TRUE(labels.empty());
      continue;
    }
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, QString::fromUtf8(c.text));
    // For text calls the field a holds the size; for rectangles the same field holds a side
    // length.
    EXPECT_EQ(labels[0].a, c.size);
    EXPECT_EQ(labels[0].rotation, c.angle);
  }
}

// Pins down the complete text call for one label. The transformation only shifts, so the centre
// (1000000, 2000000) must arrive as (1500000, 1700000).
TEST(SmdLabel, IsCentredProportionalTextInTheColourOfLayer21)
{
  tOptionsGuard options(true, false);
  tPads pads;
  oSmd* smd = pads.Add(1600000, 400000);
  tRecordingDevice device;
  smd->Draw(device, pads.Settings(), cTransformation(cRotation(), 500000, -300000));
  const auto labels = Labels(device);
  ASSERT_EQ(labels.size(), 1u);
  const tDrawCall& label = labels[0];
  EXPECT_EQ(label.x, 1500000);
  EXPECT_EQ(label.y, 1700000);
  EXPECT_EQ(label.a, 100000);
  EXPECT_EQ(label.b, 110000); // line distance 11/10 of the size
  EXPECT_EQ(label.ratio, 8);
  EXPECT_EQ(label.font, 1);
  // The text call carries no layer of its own; the colour of layer 21 is passed directly and
  // checked below.
  EXPECT_EQ(label.layer, 0);
  EXPECT_EQ(label.alignment, 4);
  EXPECT_EQ(label.color, tRecordingDevice::LayerColor(21));
  // The label comes after the copper it names.
  EXPECT_EQ(device.Kinds().first(), QStringLiteral("Rectangle@1"));
}

// The label runs along the pad's longer side, and an angle that would read upside down is turned
// by half a turn. Angles count 4096 to the full turn, so 1024 is 90 degrees. A rotation of 1536
// (135 degrees) becomes 1536 + 2048 = 3584, and a tall pad turned by 1024 lies at 2048, which
// comes back to 0.
TEST(SmdLabel, AngleIsTurnedReadable)
{
  struct Case {
    uint16_t rotation;
    int32_t dx, dy;
    int verticalText;
    uint16_t expected;
  };
  const Case cases[] = {
    {0, 1600000, 400000, 0, 0},
    {512, 1600000, 400000, 0, 512},
    {1024, 1600000, 400000, 0, 1024},    // 90 degrees reads from the right
    {1024, 1600000, 400000, 1, 3072},    // unless the reading setting counts it upside down
    {1536, 1600000, 400000, 0, 3584},
    {2048, 1600000, 400000, 0, 0},
    {3072, 1600000, 400000, 0, 1024},
    {3072, 1600000, 400000, 1, 3072},
    {0, 400000, 1600000, 0, 1024},       // a tall pad is read along its height
    {0, 400000, 1600000, 1, 3072},
    {1024, 400000, 1600000, 0, 0},       // 180 degrees turned back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotation << " " << c.dx << "x" << c.dy << " vertical " << c.verticalText);
    tOptionsGuard options(true, false);
    tPads pads;
    oSmd* smd = pads.Add(c.dx, c.dy, c.rotation);
    tRecordingDevice device;
    // This setting decides between the two vertical directions: with 0 a vertical label ends up at
    // 1024, with 1 at 3072, whichever way the pad itself points.
    device.verticalTextMode = c.verticalText;
    smd->Draw(device, pads.Settings(), IdentityTransformation);
    const auto labels = Labels(device);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].rotation, c.expected);
  }
}

// Mirroring moves the copper from layer 1 to 16 and the centre from x 1000000 to -1000000. The
// label follows the centre, but its angle stays a plain 0 without the mirror bit, so the text is
// not written in mirror image.
TEST(SmdLabel, MirroredPadIsLabelledOnTheOtherSideAndReadable)
{
  tOptionsGuard options(true, false);
  tPads pads;
  oSmd* smd = pads.Add(1600000, 400000);
  tRecordingDevice device;
  smd->Draw(device, pads.Settings(), cTransformation(cRotation(cRotation::MirrorBit), 0, 0));
  const auto rectangles = device.Of(QStringLiteral("Rectangle"));
  ASSERT_FALSE(rectangles.empty());
  EXPECT_EQ(rectangles[0].layer, 16);
  EXPECT_EQ(rectangles[0].x, -1000000);
  const auto labels = Labels(device);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].x, -1000000);
  EXPECT_EQ(labels[0].rotation, 0);
}

// The label has to be at least twice minTextSize on the screen, here 10 pixels. A size of 100000
// at 10000 units per pixel gives exactly 10 and is drawn; at 10001 it falls just short. The
// rectangles do not depend on this.
TEST(SmdLabel, NeedsTwiceTheMinimumTextSize)
{
  struct Case {
    int unitsPerPixel;
    bool drawn;
  };
  // Label size 100000; the minimum text size is 5 pixels.
  const Case cases[] = {{1, true}, {10000, true}, {10001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unitsPerPixel);
    tOptionsGuard options(true, true);
    OptionVariables.minTextSize = 5;
    tPads pads;
    oSmd* smd = pads.Add(1600000, 400000);
    tRecordingDevice device;
    device.unitsPerPixel = c.unitsPerPixel;
    smd->Draw(device, pads.Settings(), IdentityTransformation);
    EXPECT_EQ(Labels(device).size(), c.drawn ? 1u : 0u);
    EXPECT_EQ(device.Of(QStringLiteral("Rectangle")).size(), 3u);
  }
}

// Round pads follow the same options as SMDs. Both names are expected on two lines here, the pad's
// own name first.
TEST(PadLabel, ShowsItsNamesOnlyWhereTheyAreLargeEnough)
{
  const struct {
    const char* what;
    bool padNames, signalNames;
    int unitsPerPixel;
    const char* text; // null: no label
  } cases[] = {
      {"both names", true, true, 1, "P1\nGND"},
      {"pad name", true, false, 1, "P1"},
      {"signal name", false, true, 1, "GND"},
      {"too small to read", true, true, 10000000, nullptr},
      {"names off", false, false, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tOptionsGuard options(c.padNames, c.signalNames);
    // Set after the guard, which puts the old value back together with the name options.
    OptionVariables.minTextSize = 5;
    tPads pads;
    auto* pad = new oPad(pads.box);
    pads.box->children.InsertBefore(pad, nullptr);
    pad->Set(1000000, 2000000, 0, 400000, 1, cRotation(), QStringLiteral("P1"), true, true, false);
    pad->SetContactRef(&pads.reference);
    tRecordingDevice device;
    // At 10000000 units per pixel the whole pad is smaller than one pixel, so no name can reach
    // the minimum size.
    device.unitsPerPixel = c.unitsPerPixel;
    pad->Draw(device, pads.Settings(), IdentityTransformation);
    const std::vector<tDrawCall> labels = Labels(device);
    ASSERT_EQ(labels.size(), c.text ? 1u : 0u);
    if (c.text)
      EXPECT_EQ(labels[0].text, QString::fromLatin1(c.text));
  }
}

// Of the device modes 0 to 3 only 0 shows labels; the copper, stop and cream rectangles are the
// same in all four.
TEST(SmdLabel, OnlyOrdinaryScreenDrawingShowsLabels)
{
  for (int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    tOptionsGuard options(true, true);
    tPads pads;
    oSmd* smd = pads.Add(1600000, 400000);
    tRecordingDevice device;
    device.mode = mode;
    smd->Draw(device, pads.Settings(), IdentityTransformation);
    EXPECT_EQ(Labels(device).size(), mode == 0 ? 1u : 0u);
    EXPECT_EQ(device.Of(QStringLiteral("Rectangle")).size(), 3u);
  }
}

// The label is held back only when both the device and the settings work in passes and the pass is
// for another layer than the pad's copper. The layer is taken after the transformation: a mirrored
// pad from layer 1 is labelled in pass 16 and not in pass 1. The pass limits the label alone, so
// three rectangles are expected every time.
TEST(SmdLabel, DrawnOnlyInThePassOfItsLayerWhenDrawingLayerByLayer)
{
  struct Case {
    bool devicePasses, settingsPasses;
    int passLayer;
    bool mirrored;
    bool label;
  };
  const Case cases[] = {
    {false, false, 0, false, true},
    {true, false, 5, false, true},  // the drawing is not drawn in passes
    {false, true, 5, false, true},  // the device does not draw in passes
    {true, true, 1, false, true},
    {true, true, 16, false, false},
    {true, true, 16, true, true},   // mirrored onto the bottom
    {true, true, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.devicePasses << c.settingsPasses << " " << c.passLayer << " " << c.mirrored);
    tOptionsGuard options(true, false);
    tPads pads;
    oSmd* smd = pads.Add(1600000, 400000);
    pads.Settings()->layerPass = c.settingsPasses;
    pads.Settings()->passLayer = c.passLayer;
    tRecordingDevice device;
    device.layerPasses = c.devicePasses;
    const cTransformation t(cRotation(c.mirrored ? cRotation::MirrorBit : 0), 0, 0);
    smd->Draw(device, pads.Settings(), t);
    EXPECT_EQ(Labels(device).size(), c.label ? 1u : 0u);
    EXPECT_EQ(device.Of(QStringLiteral("Rectangle")).size(), 3u);
  }
}

// Clipping applies in mode 0 only. A view starting at x 1900000 lies beyond the pad and its stop
// frame, and nothing at all is recorded; in mode 3 the same view does not stop the drawing.
TEST(SmdDraw, ScreenSkipsPadsOutsideTheClipRectangle)
{
  tOptionsGuard options(true, false);
  struct Case {
    int mode;
    cBox visible;
    bool drawn;
  };
  // The pad reaches to x 1800000, its stop frame of 32512 beyond.
  const Case cases[] = {
    {0, cBox(1900000, 0, 3000000, 3000000), false},
    {0, cBox(1790000, 0, 3000000, 3000000), true},
    {3, cBox(1900000, 0, 3000000, 3000000), true},
    {0, cBox(-5000000, -5000000, 5000000, 5000000), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.visible.left);
    tPads pads;
    oSmd* smd = pads.Add(1600000, 400000);
    tRecordingDevice device;
    device.mode = c.mode;
    device.visibleBox = c.visible;
    smd->Draw(device, pads.Settings(), IdentityTransformation);
    EXPECT_EQ(device.calls.empty(), !c.drawn);
  }
}

// A pad or SMD is drawn on the screen where its placed box reaches into the view, its
// centre in view or not, under placements that turn it by quarters and by other angles.
TEST(ContactDraw, ScreenDrawsContactsWhoseBoxReachesTheView)
{
  // Names are off, so only the contact's own shapes can be recorded and no label plays a part in
  // the result.
  tOptionsGuard options(false, false);
  const struct {
    const char* placement;
    cTransformation transformation;
  } placements[] = {
      {"as it lies", IdentityTransformation},
      {"turned by a quarter and moved", cTransformation(cRotation(cRotation::QuarterTurn), 5000000, -300000)},
      {"mirrored", cTransformation(cRotation(uint16_t(cRotation::MirrorBit)), 0, 0)},
      {"turned by 30 degrees and moved", cTransformation(cRotation(uint16_t(341)), 700000, 900000)},
  };
  // Where the view's left edge lies: right of the placed centre by the first amount and
  // of the placed box's right side by the second, a share of the way between the two.
  const struct {
    const char* view;
    // The value 5 goes a quarter of the way past the centre, to its left. If the box's side were
    // 200000 right of the centre, 5 would put the view's edge 50000 left of it, 2 would put it
    // 100000 right of it, and 0 on the side itself.
    int centreShare;  // of 4: 4 at the centre, 0 at the box's side
    int32_t beyondSide;
    bool drawn;
  } views[] = {
      {"the centre in view", 5, 0, true},
      {"the centre on the view's edge", 4, 0, true},
      {"only the box's side in view", 2, 0, true},
      {"the box's last column in view", 0, 0, true},
      {"beyond the box", 0, 1, false},
  };
  for (const auto& placement : placements)
    for (const auto& view : views)
      for (const bool pad : {true, false}) {
        SCOPED_TRACE(testing::Message() << placement.placement << ", " << view.view << (pad ? ", pad" : ", SMD"));
        tPads pads;
        oAny* contact = nullptr;
        if (pad) {
          auto* created = new oPad(pads.box);
          pads.box->children.InsertBefore(created, nullptr);
          created->Set(1000000, 2000000, 0, 400000, 1, cRotation(), QStringLiteral("1"), false, true, false);
          contact = created;
        } else {
          contact = pads.Add(400000, 400000);
        }
        int32_t cx = 1000000, cy = 2000000;
        placement.transformation.TransformPoint(cx, cy);
        // The box is taken in the drawing and then transformed, so for the 30 degree placement the
        // views are measured against the transformed box and not against the turned outline.
        cBox placed = contact->GetBoundingBox();
        placed.Transform(placement.transformation);
        // The shares run from the box's side back to the centre, which makes sense only if that
        // side lies to the right of it.
        ASSERT_GT(placed.right, cx);
        // The product is formed in 64 bits so that large coordinates cannot overflow it. With
        // share 0 the view begins on the box's last column, which still counts as in view; one
        // unit further it does not.
        const int32_t left =
          int32_t(placed.right + (int64_t(cx) - placed.right) * view.centreShare / 4) + view.beyondSide;
        tRecordingDevice device;
        device.mode = 0;
        // The view is centred on the contact in height and extends 3000000 to the right, so its
        // left edge alone decides the result.
        device.visibleBox = cBox(left, cy - 100000, left + 3000000, cy + 100000);
        contact->Draw(device, pads.Settings(), placement.transformation);
        EXPECT_EQ(!device.calls.empty(), view.drawn);
      }
}

// The label's width is its longest line times the text size. For 200000 by 100000 the name alone
// has size 50000, and its 8 characters take 400000, hence 800000 to 1200000. With the signal name
// the size is 25000 and the names stand on two lines, so the 13 characters of the longer one take
// 325000, which gives 837500 to 1162500.
TEST(SmdBox, WidenedByTheLabelOnlyOnAnOrdinaryCanvas)
{
  struct Case {
    const char* what;
    bool canvas;
    int mode;
    bool padNames, signalNames;
    int32_t dx, dy;
    uint16_t rotation;
    int unitsPerPixel;
    cBox expected;
  };
  // The copper alone: 200000 by 100000 about the centre.
  const cBox plain(900000, 1950000, 1100000, 2050000);
  const Case cases[] = {
    {"name wider than the pad", true, 0, true, false, 200000, 100000, 0, 1, cBox(800000, 1950000, 1200000, 2050000)},
    {"no canvas device", false, 0, true, false, 200000, 100000, 0, 1, plain},
    {"canvas not drawing ordinarily", true, 3, true, false, 200000, 100000, 0, 1, plain},
    {"names off", true, 0, false, false, 200000, 100000, 0, 1, plain},
    {"label too small", true, 0, true, false, 200000, 100000, 0, 10000, plain},
    {"tall pad", true, 0, true, false, 100000, 200000, 0, 1, cBox(950000, 1800000, 1050000, 2200000)},
    {"turned pad", true, 0, true, false, 200000, 100000, 1024, 1, cBox(950000, 1800000, 1050000, 2200000)},
    // Signal names make the label a quarter of the shorter side; the longer name counts.
    {"signal name", true, 0, true, true, 200000, 100000, 0, 1, cBox(837500, 1950000, 1162500, 2050000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tOptionsGuard options(c.padNames, c.signalNames);
    tPads pads;
    pads.signal.SetName(QStringLiteral("GND-LONG-NAME"));
    oSmd* smd = pads.Add(c.dx, c.dy, c.rotation, QStringLiteral("ABCDEFGH"));
    // With stop off, no frame adds to the box, so the plain cases can expect exactly the copper.
    smd->SetStop(false);
    pads.Connect(smd);
    tRecordingDevice device;
    device.mode = c.mode;
    device.unitsPerPixel = c.unitsPerPixel;
    // A canvas is always a display device: without one the drawing is in no window.
    cDrawWindow window;
    if (c.canvas) {
      window.SetDrawing(&pads.drawing);
      window.SetDisplayDevice(&device);
    }
    EXPECT_EQ(smd->GetBoundingBox(), c.expected);
    // Half the side that lies horizontally: a pad turned by 1024 swaps its sides, so dy counts
    // there.
    EXPECT_EQ(smd->GetExtent().left, 1000000 - (c.rotation ? c.dy : c.dx) / 2); // the extent never grows
    // Takes the drawing out of the window before both go out of scope; without a canvas there is
    // nothing to detach.
    window.SetDrawing(nullptr);
  }
}

// A pad's box is its outline's, grown for its name only where a canvas drawing
// ordinarily would write a name big enough to show.
TEST(PadBox, WidenedByTheNameOnlyOnAnOrdinaryCanvas)
{
  const struct {
    const char* what;
    bool canvas;
    int mode;
    bool padNames, signalNames;
    int unitsPerPixel;
    bool wider;
  } cases[] = {
      {"name on a canvas", true, 0, true, false, 1, true},
      {"signal name on a canvas", true, 0, false, true, 1, true},
      {"no canvas device", false, 0, true, true, 1, false},
      {"canvas not drawing ordinarily", true, 3, true, false, 1, false},
      {"names off", true, 0, false, false, 1, false},
      {"name too small to show", true, 0, true, false, 10000000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tOptionsGuard options(c.padNames, c.signalNames);
    tPads pads;
    pads.signal.SetName(QStringLiteral("GND-LONG-NAME"));
    auto* pad = new oPad(pads.box);
    pads.box->children.InsertBefore(pad, nullptr);
    pad->Set(1000000, 2000000, 0, 400000, 1, cRotation(), QStringLiteral("ABCDEFGH"), true, true, false);
    pad->SetContactRef(&pads.reference);
    // The outline alone: no names asked for, no canvas.
    cBox outline;
    {
      // This inner guard switches the names off just for the measurement; at the closing brace the
      // options of the case are back.
      const tOptionsGuard off(false, false);
      outline = pad->GetBoundingBox();
    }
    tRecordingDevice device;
    device.mode = c.mode;
    device.unitsPerPixel = c.unitsPerPixel;
    cDrawWindow window;
    if (c.canvas) {
      window.SetDrawing(&pads.drawing);
      window.SetDisplayDevice(&device);
    }
    const cBox box = pad->GetBoundingBox();
    if (c.wider) {
      EXPECT_LT(box.left, outline.left);
      EXPECT_GT(box.right, outline.right);
      // The name makes the box wider to both sides but not taller.
      EXPECT_EQ(box.bottom, outline.bottom);
    } else {
      EXPECT_EQ(box, outline);
    }
    window.SetDrawing(nullptr);
  }
}

// The result lists filter indexes counted from 0, so the third filter appears as 2.
TEST(ContactHidden, OnlyTheThirdFilterLeavesContactsOut)
{
  tPads pads;
  EXPECT_EQ(FiltersThatHide(*pads.Add(200000, 100000)), std::vector<int>{2});
}

// Compares the exact sequence of shapes, written as kind@layer, and then the geometry of each one.
// Copper comes first, then stop, then cream, on layers 1, 29 and 31 for the top or 16, 30 and 32
// for the bottom. Hiding one layer removes only its own shape: with copper hidden, both masks are
// still drawn.
TEST(SmdDraw, CopperStopAndCreamOnTheLayersOfItsSide)
{
  struct Case {
    const char* what;
    int layer;
    int32_t dx;
    bool stop, cream, mirrored;
    int hidden; // a layer of the table switched off, 0 for none
    const char* kinds;
  };
  const Case cases[] = {
      {"top", 1, 1600000, true, true, false, 0, "Rectangle@1 Rectangle@29 Rectangle@31"},
      {"bottom", 16, 1600000, true, true, false, 0, "Rectangle@16 Rectangle@30 Rectangle@32"},
      {"mirrored onto the bottom", 1, 1600000, true, true, true, 0, "Rectangle@16 Rectangle@30 Rectangle@32"},
      {"without stop", 1, 1600000, false, true, false, 0, "Rectangle@1 Rectangle@31"},
      {"without cream", 1, 1600000, true, false, false, 0, "Rectangle@1 Rectangle@29"},
      {"stop layer hidden", 1, 1600000, true, true, false, 29, "Rectangle@1 Rectangle@31"},
      {"cream layer hidden", 1, 1600000, true, true, false, 31, "Rectangle@1 Rectangle@29"},
      {"copper hidden", 1, 1600000, true, true, false, 1, "Rectangle@29 Rectangle@31"},
      {"no width: no masks", 1, 0, true, true, false, 0, "Rectangle@1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tOptionsGuard options(false, false);
    tPads pads;
    cDesignRules& rules = *pads.drawing.GetDesignRules();
    // Equal lower and upper limits pin the stop frame to 40000 whatever the pad's size. The cream
    // frame is a tenth of the smaller side, 40000 for a side of 400000, well inside its limits.
    rules.mvStopFrame = 0, rules.mlMinStopFrame = 40000, rules.mlMaxStopFrame = 40000;
    rules.mvCreamFrame = 0.1, rules.mlMinCreamFrame = 0, rules.mlMaxCreamFrame = 1000000;
    // With the roundness rules at 0, the 50 set on the SMD is what the copper shows.
    rules.srRoundness = 0, rules.srMinRoundness = 0, rules.srMaxRoundness = 0;
    oSmd* smd = pads.Add(c.dx, 400000, 512);
    // Replaces the layer 1 that Add has set, which the bottom case needs.
    smd->SetLayer(c.layer);
    smd->SetRoundness(50);
    smd->SetStop(c.stop);
    smd->SetCream(c.cream);
    if (c.hidden)
      pads.Settings()->layerInfo.flags[c.hidden] &= uint8_t(~lfActive);
    tRecordingDevice device;
    smd->Draw(device, pads.Settings(), cTransformation(cRotation(c.mirrored ? cRotation::MirrorBit : 0), 0, 0));
    EXPECT_EQ(device.Kinds().join(QLatin1Char(' ')), QLatin1String(c.kinds));
    // Stop grows by its frame of 40000, cream shrinks by a tenth of the smaller side;
    // both keep the corner centres of the copper.
    for (const tDrawCall& call : device.calls) {
      SCOPED_TRACE(call.layer);
      EXPECT_EQ(call.x, c.mirrored ? -1000000 : 1000000);
      EXPECT_EQ(call.rotation, c.mirrored ? uint16_t(cRotation::MirrorBit | 512) : 512);
      const bool stopLayer = call.layer == 29 || call.layer == 30;
      const bool creamLayer = call.layer == 31 || call.layer == 32;
      // A frame lies on both sides of the pad, so a frame of 40000 changes each side length by
      // 80000.
      const int32_t grow = stopLayer ? 80000 : creamLayer ? -80000 : 0;
      EXPECT_EQ(call.a, c.dx + grow);
      EXPECT_EQ(call.b, 400000 + grow);
      // Roundness is a percentage of half the smaller side. The copper's 50 gives a radius of
      // 100000. Stop adds its frame: 140000 of 240000 is 58 percent. Cream takes it away: 60000 of
      // 160000 is 37.5, rounded to 38.
      EXPECT_EQ(call.ratio, stopLayer ? 58 : creamLayer ? 38 : 50);
    }
  }
}

// Only mode 3 on a device that is no screen gets the centre as stored. Elsewhere (1000000,
// 2000000) turns by 90 degrees to (-2000000, 1000000), and the shift by 500000 makes x -1500000.
TEST(SmdDraw, PlotDevicesTakeTheUntransformedCentre)
{
  struct Case {
    int mode;
    bool screen;
    int32_t x;
  };
  // The transformation turns by 90 degrees and moves by (500000, 0).
  const Case cases[] = {{0, true, -1500000}, {3, true, -1500000}, {3, false, 1000000}, {2, false, -1500000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.screen);
    tOptionsGuard options(false, false);
    tPads pads;
    oSmd* smd = pads.Add(1600000, 400000);
    tRecordingDevice device;
    device.mode = c.mode;
    device.screen = c.screen;
    smd->Draw(device, pads.Settings(), cTransformation(cRotation(1024), 500000, 0));
    const auto rectangles = device.Of(QStringLiteral("Rectangle"));
    ASSERT_EQ(rectangles.size(), 3u);
    for (const tDrawCall& call : rectangles) {
      EXPECT_EQ(call.x, c.x);
      EXPECT_EQ(call.rotation, 1024); // the outline turns in every mode
    }
  }
}

// A wire attached to the SMD is drawn along with it, after copper, stop and cream, though it is
// not a child of the drawing here.
TEST(SmdDraw, AttachedWiresComeLast)
{
  tOptionsGuard options(false, false);
  tPads pads;
  oSmd* smd = pads.Add(1600000, 400000);
  oWire wire;
  wire.Set(1000000, 2000000, 3000000, 2000000, 100000, 1, 0);
  smd->AttachWire(&wire);
  tRecordingDevice device;
  smd->Draw(device, pads.Settings(), IdentityTransformation);
  EXPECT_EQ(device.Kinds().join(QLatin1Char(' ')), QStringLiteral("Rectangle@1 Rectangle@29 Rectangle@31 Line@1"));
  // The wire is declared after the pads and is destroyed before them, so it is detached here while
  // both still exist.
  smd->ClearAttachedWires();
}
