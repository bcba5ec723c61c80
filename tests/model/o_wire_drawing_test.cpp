/*
 * Checks how oWire objects are drawn, filtered by layer, dragged, measured, picked and marked. The
 * drawing tests put wires on a tWireBoard, draw them into a tWireScreen that records the calls,
 * and compare the recorded kinds, positions, layers and colours with worked values. Many tests
 * loop over a table of cases, often with a fresh board and device so that nothing carries over
 * from the case before. The options and the arc drag state are globals that the wire code reads,
 * so tests replace them through tScopedValue before they draw or drag. The drags in
 * ArcCommandSteps build on one another and have to stay in their order.
 */
#include "model/o_wire.h"

#include "commands/d_arc.h"
#include "editor/drawwindow.h"
#include "editor/palettes.h"
#include "model/o_board.h"
#include "model/o_bus.h"
#include "Document/DocumentSelection.h"
#include "model/o_drawin.h"
#include "model/o_net.h"
#include "model/o_polygo.h"
#include "model/o_segmen.h"
#include "model/o_signal.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "recording_device.h"
#include "optionvariables.h"
#include "output/anyplotdevice.h"
#include "geometry/contour.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

namespace o_wire_drawing_test {

using TestObjects::tDrawCall;
using TestObjects::tRecordingDevice;
using TestObjects::tScopedValue;

// The options the wire drawing reads, with pattern 4 (diagonal hatching) for routes in
// progress and a minimum text size of 3 pixels.
cOptionVariables WireDrawingOptions(bool names = true)
{
  // Starts from a copy of the global, so options not set here keep their current values and the
  // global itself is untouched until a test installs the result.
  cOptionVariables options = OptionVariables;
  options.signalNamesOnTraces = names;
  options.usePendingRouteFillStyle = true;
  options.pendingRouteFillStyle = 4;
  options.minTextSize = 3;
  return options;
}

// 100 drawing units to the pixel: the minimum text size is 300 units.
struct tWireScreen : tRecordingDevice {
  // Together with the 3 pixel minimum this puts the threshold for track names at a width of 900
  // units, three times 300, which the 900 and 901 cases below rely on.
  tWireScreen() { unitsPerPixel = 100; }
};

// A board with one named signal, its layers shown and 1 and 16 mirrored.
struct tWireBoard {
  oDrawing drawing;
  // The raw pointers are handed on in the constructor, the board to the drawing and the signal to
  // the board; the fixture itself deletes neither.
  oBoard* board = new oBoard(nullptr);
  oSignal* signal = new oSignal(nullptr);
  tWireBoard()
  {
    drawing.AddBoardLayers();
    drawing.InstallRootObject(board);
    signal->SetName(QStringLiteral("ABCD"));
    board->Add(signal);
    cLayerInfo& layers = Settings().GetLayerInfo();
    // 0x0F sets bits 0 to 3. Drawing needs bits 0 to 2, while area selection also needs bit 3, so
    // tests can switch off one or the other by changing single bits.
    for (int l : {1, 16, 19, 21})
      layers.flags[l] = 0x0F;
    // The mapping is entered in both directions, so a mirrored wire on layer 1 is expected on 16
    // and the reverse. Layers 19 and 21 get no entry here.
    layers.mirror[1] = 16;
    layers.mirror[16] = 1;
  }
  cDrawingSettings& Settings() { return drawing.GetSettings(); }
  // The owner decides much of the behaviour under test: a signal, the board or a polygon can be
  // passed. Curve, style, lock and flags are left for the caller to set on the returned wire,
  // which now belongs to its owner's contents.
  oWire* AddWire(oAny* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer)
  {
    oWire* wire = new oWire(nullptr);
    wire->Set(x1, y1, x2, y2, width, layer, 0);
    owner->Add(wire);
    return wire;
  }
};

} // namespace o_wire_drawing_test

using namespace o_wire_drawing_test;

// Labels split the track into equal steps measured from its first end, and the offset is truncated
// before it is added. For 40000 the offsets are 13333 and 26666, so the same track drawn backwards
// has labels at 26667 and 13334 instead.
TEST(WireDrawingNames, LabelsAlongWideTracks)
{
  // Draw takes no options argument, so the values have to be in the global before the first wire
  // is drawn and stay there for the whole test.
  tScopedValue<cOptionVariables> options(OptionVariables, WireDrawingOptions());
  const QColor airwireColour = tRecordingDevice::LayerColor(19);
  const struct {
    const char* name;
    int32_t x1, y1, x2, y2;
    std::vector<std::pair<int32_t, int32_t>> positions;
    // In 4096ths of a full turn, so 1024 is 90 degrees. A track drawn backwards or downwards has
    // the same rotation as its forward twin, which keeps the text from standing on its head.
    uint16_t rotation;
  } cases[] = {
      // Length 40 widths and 4 letters: (40 / 4) / 4 = 2 labels at the thirds.
      {"horizontal", 0, 0, 40000, 0, {{13333, 0}, {26666, 0}}, 0},
      {"horizontal backwards", 40000, 0, 0, 0, {{26667, 0}, {13334, 0}}, 0},
      {"vertical", 0, 0, 0, 40000, {{0, 13333}, {0, 26666}}, 1024},
      {"vertical downwards", 0, 40000, 0, 0, {{0, 26667}, {0, 13334}}, 1024},
      // Length 50000: 3 labels; atan2(4, 3) x 4096 / 2 pi = 604.5 truncated.
      {"diagonal", 0, 0, 30000, 40000, {{7500, 10000}, {15000, 20000}, {22500, 30000}}, 604},
      // Longer than the name but shorter than four names: one label in the middle.
      {"short", 0, 0, 4500, 0, {{2250, 0}}, 0},
      {"as long as the name", 0, 0, 4000, 0, {}, 0},
  };
  for (const auto& c : cases) {
    // A new board and a new device per case keep the recorded calls down to those of one wire.
    tWireBoard setup;
    oWire* wire = setup.AddWire(setup.signal, c.x1, c.y1, c.x2, c.y2, 1000, 1);
    tWireScreen device;
    wire->Draw(device, &setup.Settings(), IdentityTransformation);
    const std::vector<tDrawCall> labels = device.Of(QStringLiteral("TextColored"));
    // The sizes must agree before labels[i] is read in the loop; a mismatch ends the test here.
    // For the track exactly as long as its name, 4 letters x 1000 = 4000, both lists are empty,
    // because the track has to be longer than the name.
    ASSERT_EQ(labels.size(), c.positions.size()) << c.name;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      // The fields of a recorded call change meaning with its kind: a is the text or padlock size,
      // a circle's radius or a line's second x, and ratio is the text ratio or the line width.
      const tDrawCall& label = labels[i];
      EXPECT_EQ(std::make_pair(label.x, label.y), c.positions[i]) << c.name << " " << i;
      EXPECT_EQ(label.rotation, c.rotation) << c.name;
      EXPECT_EQ(label.text, QStringLiteral("ABCD")) << c.name;
      // 80 percent of the track width of 1000.
      EXPECT_EQ(label.a, 800) << c.name; // size
      EXPECT_EQ(label.ratio, 8) << c.name;
      EXPECT_EQ(label.font, 1) << c.name;
      // Labels are recorded on layer 0 with an explicit colour, that of layer 19, so they stand
      // out from the track on layer 1 that is drawn beneath the same positions.
      EXPECT_EQ(label.layer, 0) << c.name;
      EXPECT_EQ(label.alignment, 4) << c.name;
      EXPECT_EQ(label.b, 0) << c.name; // line distance
      EXPECT_EQ(label.color, airwireColour) << c.name;
    }
    EXPECT_TRUE(device.Of(QStringLiteral("Lock")).empty()) << c.name;
    // The track itself follows the labels.
    EXPECT_EQ(device.Kinds().last(), QStringLiteral("Line@1")) << c.name;
    // The track is drawn exactly once in each case, also where no label fits.
    EXPECT_EQ(device.Of(QStringLiteral("Line")).size(), 1u) << c.name;
  }
}

TEST(WireDrawingNames, LockedTracksGetAPadlockAfterEachLabel)
{
  tScopedValue<cOptionVariables> options(OptionVariables, WireDrawingOptions());
  tWireBoard setup;
  oWire* wire = setup.AddWire(setup.signal, 0, 0, 40000, 0, 1000, 1);
  wire->locked = true;
  tWireScreen device;
  wire->Draw(device, &setup.Settings(), IdentityTransformation);
  // Calls are listed in drawing order as kind@layer. Each padlock comes straight after its label,
  // and the track comes last.
  EXPECT_EQ(device.Kinds(), (QStringList{QStringLiteral("TextColored@0"), QStringLiteral("Lock@0"),
                                          QStringLiteral("TextColored@0"), QStringLiteral("Lock@0"),
                                          QStringLiteral("Line@1")}));
  const std::vector<tDrawCall> locks = device.Of(QStringLiteral("Lock"));
  ASSERT_EQ(locks.size(), 2u);
  // Halfway between a label and the next one a step of 13333 further.
  EXPECT_EQ(locks[0].x, 13333 + 6666);
  // The last padlock has no label after it, but still sits half a step further on, at 33332 of
  // 40000.
  EXPECT_EQ(locks[1].x, 26666 + 6666);
  for (const tDrawCall& lock : locks) {
    EXPECT_EQ(lock.y, 0);
    // 70 percent of the track width, slightly smaller than the text at 80 percent.
    EXPECT_EQ(lock.a, 700); // size
    EXPECT_EQ(lock.rotation, 0);
    EXPECT_EQ(lock.color, tRecordingDevice::LayerColor(19));
    EXPECT_EQ(lock.brushStyle, Qt::SolidPattern);
  }

  oWire* vertical = setup.AddWire(setup.signal, 0, 0, 0, 40000, 1000, 1);
  vertical->locked = true;
  // A separate device keeps the calls of the first wire out of this check.
  tWireScreen upright;
  vertical->Draw(upright, &setup.Settings(), IdentityTransformation);
  const std::vector<tDrawCall> uprightLocks = upright.Of(QStringLiteral("Lock"));
  ASSERT_EQ(uprightLocks.size(), 2u);
  // The same sum as for the horizontal track, 13333 + 6666, now along y, and the padlock turns by
  // 90 degrees with the text.
  EXPECT_EQ(uprightLocks[0].y, 19999);
  EXPECT_EQ(uprightLocks[0].rotation, 1024);
}

TEST(WireDrawingNames, NoLabelsWhereTheyDoNotBelong)
{
  // The first row satisfies every condition for labels; the others vary one or two columns from
  // it, so a failing row points to the condition concerned.
  const struct {
    const char* name;
    bool optionOn;
    // Labels are expected only in mode 0; modes 1 and 3 draw the track without them.
    int mode;
    int32_t width;
    // Labels disappear only when the device is restricted, single layer mode is on and the current
    // layer differs from the wire's layer 1. With any one of the three missing, they are drawn.
    bool restrictedDevice, singleLayer;
    int currentLayer;
    bool inSignal;
    int style;
    bool drawn;
  } cases[] = {
      {"all conditions met", true, 0, 1000, false, false, 16, true, 0, true},
      {"option off", false, 0, 1000, false, false, 16, true, 0, false},
      {"plot device", true, 3, 1000, false, false, 16, true, 0, false},
      {"second screen mode", true, 1, 1000, false, false, 16, true, 0, false},
      // Not above three times the minimum text size of 300.
      {"width 900", true, 0, 900, false, false, 16, true, 0, false},
      {"width 901", true, 0, 901, false, false, 16, true, 0, true},
      {"restricted to the other side", true, 0, 1000, true, true, 16, true, 0, false},
      {"restricted to its own layer", true, 0, 1000, true, true, 1, true, 0, true},
      {"single layer on a plain device", true, 0, 1000, false, true, 16, true, 0, true},
      {"restricted device without single layer", true, 0, 1000, true, false, 16, true, 0, true},
      {"board wire", true, 0, 1000, false, false, 16, false, 0, false},
      {"dashed", true, 0, 1000, false, false, 16, true, 2, false},
  };
  for (const auto& c : cases) {
    tScopedValue<cOptionVariables> options(OptionVariables, WireDrawingOptions());
    // Set after the scoped value is in place, so the change is made to the temporary options and
    // not to the ones found at the start.
    OptionVariables.signalNamesOnTraces = c.optionOn;
    tWireBoard setup;
    setup.Settings().SetSingleLayerMode(c.singleLayer);
    setup.Settings().SetCurrentLayer(c.currentLayer);
    // The cast gives both branches of the conditional a common type, since oSignal* and oBoard* do
    // not convert to each other.
    oWire* wire = setup.AddWire(c.inSignal ? static_cast<oAny*>(setup.signal) : setup.board, 0, 0, 40000, 0,
                                c.width, 1);
    wire->style = c.style;
    tWireScreen device;
    device.mode = c.mode;
    device.layerRestricted = c.restrictedDevice;
    wire->Draw(device, &setup.Settings(), IdentityTransformation);
    EXPECT_EQ(!device.Of(QStringLiteral("TextColored")).empty(), c.drawn) << c.name;
    // The track itself has to appear in every row; otherwise a row that expects no labels could
    // pass because nothing at all was drawn.
    EXPECT_FALSE(device.Of(QStringLiteral("Line")).empty()) << c.name;
  }
}

TEST(WireDrawing, PendingRoutesUseThePatternBrushInTheLayerColour)
{
  // Names are switched off so that each Draw gives exactly one call and the calls can be counted
  // and indexed.
  tScopedValue<cOptionVariables> options(OptionVariables, WireDrawingOptions(false));
  tWireBoard setup;
  oWire* track = setup.AddWire(setup.signal, 0, 0, 1000, 0, 100, 1);
  oWire* arc = setup.AddWire(setup.signal, 0, 0, 1000, 0, 100, 1);
  // Curves are stored in millionths of a degree, so this is a quarter circle. A positive value
  // turns counterclockwise and zero means a straight wire.
  arc->curve = 90000000;
  const struct {
    const char* name;
    bool optionOn;
    // Only the value 1 marks a route in progress; 0 and 2 are drawn in the normal way.
    int32_t work;
    bool brushUsed;
  } cases[] = {
      {"route in progress", true, 1, true},
      {"option off", false, 1, false},
      {"other work word", true, 2, false},
      {"no work word", true, 0, false},
  };
  for (const auto& c : cases) {
    OptionVariables.usePendingRouteFillStyle = c.optionOn;
    tWireScreen device;
    // Both wires go into one device, so call 0 is the line and call 1 the arc. The work word is
    // set again for every case, as the wires are shared by all of them.
    for (oWire* wire : {track, arc}) {
      wire->SetWorkWord(c.work);
      wire->Draw(device, &setup.Settings(), IdentityTransformation);
    }
    ASSERT_EQ(device.calls.size(), 2u) << c.name;
    EXPECT_EQ(device.calls[0].kind, QStringLiteral("Line")) << c.name;
    EXPECT_EQ(device.calls[1].kind, QStringLiteral("Arc")) << c.name;
    for (const tDrawCall& call : device.calls) {
      EXPECT_EQ(call.ratio, 100) << c.name; // width
      if (c.brushUsed) {
        // With the pattern brush the layer is 0 and the colour is passed explicitly; without it
        // the wire is drawn on its own layer 1 and carries no brush.
        EXPECT_EQ(call.layer, 0) << c.name;
        EXPECT_EQ(call.brushStyle, Qt::TexturePattern) << c.name;
        // The first argument is the pendingRouteFillStyle chosen in WireDrawingOptions and has to
        // change along with it.
        const QImage pattern = MakeFillPattern(4, false, 1).toImage();
        // The pixel loop reads both images at the same coordinates, so their sizes have to agree
        // first.
        ASSERT_EQ(call.texture.size(), pattern.size()) << c.name;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            EXPECT_EQ(call.texture.pixelColor(x, y), pattern.pixelColor(x, y)) << c.name << " " << x << "," << y;
        EXPECT_EQ(call.color, tRecordingDevice::LayerColor(1)) << c.name;
      } else {
        EXPECT_EQ(call.layer, 1) << c.name;
        EXPECT_EQ(call.brushStyle, Qt::NoBrush) << c.name;
      }
    }
  }
  // The brush takes the colour of the layer the wire is drawn on, the mirrored one too.
  OptionVariables.usePendingRouteFillStyle = true;
  track->SetWorkWord(1);
  tWireScreen device;
  // The mirroring takes layer 1 to 16 through the board's mirror map, and the expected colour
  // follows.
  track->Draw(device, &setup.Settings(), cTransformation(cRotation(cRotation::MirrorBit), 0, 0));
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0].color, tRecordingDevice::LayerColor(16));
}

TEST(WireDrawing, ArcBeingDrawnShowsItsCircleInTheDiameterStep)
{
  tScopedValue<cOptionVariables> options(OptionVariables, WireDrawingOptions());
  // Starts from the current state itself: the test only needs the old value back afterwards, as it
  // writes to the global phase.
  tScopedValue<cArcDragState> state(ArcDragState, ArcDragState);
  oWire arc;
  // A chord of 2000 bent by 90 degrees has its centre 1000 above the middle of the chord, and its
  // radius is 1000 / sin(45 degrees) = 1414.2, recorded as 1414.
  arc.SetWithCurve(0, 0, 2000, 0, 100, 21, 0, 90, true);
  const struct {
    int phase;
    bool marked;
    // The full circle needs both phase 2 and flag 0x2000 on the arc. An unmarked arc in phase 2
    // and a marked one in any other phase are drawn as arcs.
    bool circle;
  } cases[] = {{2, true, true}, {2, false, false}, {3, true, false}, {0, true, false}, {1, true, false}};
  for (const auto& c : cases) {
    ArcDragState.phase = c.phase;
    // The arc is shared by all cases, so the flag left by the previous one has to be cleared
    // before it is set again.
    arc.ClearFlags(0x2000);
    if (c.marked)
      arc.SetFlags(0x2000);
    tWireScreen device;
    // The arc belongs to no drawing and no settings are passed; it is drawn on its stored layer
    // 21.
    arc.Draw(device, nullptr, IdentityTransformation);
    ASSERT_EQ(device.calls.size(), 1u) << c.phase << c.marked;
    const tDrawCall& call = device.calls[0];
    EXPECT_EQ(call.kind, QLatin1String(c.circle ? "Circle" : "Arc")) << c.phase << c.marked;
    // Centre (1000, 1000), radius sqrt(2) x 1000.
    EXPECT_EQ(std::make_pair(call.x, call.y), std::make_pair(1000, 1000));
    EXPECT_EQ(call.a, 1414);
    EXPECT_EQ(call.ratio, 100); // width
    EXPECT_EQ(call.layer, 21);
  }
}

// An edge of a signal polygon changes layer only if each edge has all four bits of 0xF0 set. A
// mark of 0x30 on the second edge is not enough, even when the first is fully marked. For a board
// polygon the marks play no part.
TEST(WireDrawing, SignalPolygonEdgesKeepTheirLayerUnlessTheWholePolygonMoves)
{
  tScopedValue<cOptionVariables> options(OptionVariables, WireDrawingOptions(false));
  const cTransformation mirror(cRotation(cRotation::MirrorBit), 0, 0);
  const struct {
    const char* name;
    bool signalPolygon;
    uint32_t firstMarks, secondMarks;
    int layer;
  } cases[] = {
      {"unmarked signal polygon", true, 0, 0, 1},
      {"one edge fully marked", true, 0xF0, 0x30, 1},
      {"every edge fully marked", true, 0xF0, 0xF0, 16},
      {"board polygon", false, 0, 0, 16},
  };
  for (const auto& c : cases) {
    tWireBoard setup;
    oPolygon* polygon = new oPolygon(nullptr);
    (c.signalPolygon ? static_cast<oAny*>(setup.signal) : setup.board)->Add(polygon);
    oWire* first = setup.AddWire(polygon, 0, 0, 1000, 0, 100, 1);
    oWire* second = setup.AddWire(polygon, 1000, 0, 0, 1000, 100, 1);
    // Both edges need their marks before the first is asked, because its answer depends on those
    // of its sibling.
    first->SetFlags(c.firstMarks);
    second->SetFlags(c.secondMarks);
    // The query and the drawing come before the move, which stores the new layer in the wire.
    // Asked after it, a wire already on layer 16 would start from the other side of the mirror
    // map.
    EXPECT_EQ(first->GetMirroredLayer(&setup.Settings()), c.layer) << c.name;
    tWireScreen device;
    first->Draw(device, &setup.Settings(), mirror);
    EXPECT_EQ(device.Kinds(), QStringList{QStringLiteral("Line@%1").arg(c.layer)}) << c.name;
    // Mirroring in a move applies the same rule to the stored layer.
    first->TransformUndoable(mirror, true);
    EXPECT_EQ(first->layer, c.layer) << c.name;
  }
}

TEST(WireHiddenTest, OutputFiltersByLayerAndOwner)
{
  oBoard board;
  oSignal signal;
  oNet net;
  // Net and bus wires both sit in an oSegment, so they can be told apart only through the
  // segment's own owner. Layer 92 shows the difference: the second filter passes it in a net
  // segment and hides it in a bus segment.
  oSegment* netSegment = new oSegment(nullptr);
  net.Add(netSegment);
  oBus bus;
  oSegment* busSegment = new oSegment(nullptr);
  bus.Add(busSegment);
  // The values index owners below and have to stay in the same order.
  enum { Board, Signal, NetSegment, BusSegment };
  oAny* owners[] = {&board, &signal, netSegment, busSegment};
  // The first and third filters look at layers 88 to 99, the others at 1 to 80.
  const struct {
    int layer;
    int owner;
    // Holds the filters that hide the wire, with 0 to 3 for the first to the fourth. In these
    // cases -1 appears for the layers above 80 and for none up to 80. The pairs 80 and 81, 88 and
    // 99 with 100 test the edges of the ranges.
    std::vector<int> hiding;
  } cases[] = {
      {21, Board, {0, 2}},
      {80, Board, {0, 2}},
      {81, Board, {-1, 0, 1, 2, 3}},
      {88, Board, {-1, 1, 3}},
      {99, Board, {-1, 1, 3}},
      {100, Board, {-1, 0, 1, 2, 3}},
      // The first filter passes copper outside signals, the third airwires.
      {1, Board, {2}},
      {16, Signal, {0, 2}},
      {17, Board, {0, 2}},
      {19, Signal, {0}},
      {19, Board, {0, 2}},
      // The second filter passes net and bus layers outside nets and buses; the first
      // and third pass them as reference layers.
      {91, Board, {-1, 3}},
      {91, NetSegment, {-1, 1, 3}},
      {92, Board, {-1, 3}},
      {92, NetSegment, {-1, 3}},
      {92, BusSegment, {-1, 1, 3}},
  };
  for (const auto& c : cases) {
    oWire wire(owners[c.owner]);
    wire.Set(0, 0, 100, 0, 10, c.layer, 0);
    EXPECT_EQ(TestObjects::FiltersThatHide(wire), c.hiding) << "layer " << c.layer << " owner " << c.owner;
  }
}

TEST(WireDragging, ArcCommandSteps)
{
  tScopedValue<cArcDragState> state(ArcDragState, ArcDragState);
  tWireBoard setup;
  // Asks for a round cap at first, so that the flat cap expected in the diameter step is seen to
  // come from the step and not from this setting.
  setup.Settings().wireCap = 1;
  oWire* arc = setup.AddWire(setup.signal, 0, 0, 1000, 0, 100, 1);
  arc->curve = 90000000;
  arc->style = 0;

  // Diameter step: the cursor is the far end of a diameter.
  ArcDragState.phase = 2;
  // The first end stays at (0, 0), so the centre is the midpoint (0, 320000) and the arc becomes a
  // half circle. The centre is kept in ArcDragState, where the end step picks it up.
  arc->DragTo(0, 640000, -1);
  EXPECT_DOUBLE_EQ(ArcDragState.centerX, 0);
  EXPECT_DOUBLE_EQ(ArcDragState.centerY, 320000);
  EXPECT_EQ(arc->OneEnd(), tPoint(0, 0));
  EXPECT_EQ(arc->OtherEnd(), tPoint(0, 640000));
  EXPECT_EQ(arc->curve, 180000000);
  EXPECT_EQ(arc->cap, 0);
  EXPECT_EQ(arc->width, 100);
  EXPECT_EQ(arc->layer, 1);

  // End step: the end goes onto the circle in the direction of the cursor.
  ArcDragState.phase = 3;
  const struct {
    const char* name;
    int32_t x, y;
    // A negative value leaves the end unsnapped even when a grid step is set; 0 snaps it.
    int gridFlags;
    const char* grid;
    // From the centre (0, 320000) the cursor (400000, 620000) lies at (400000, 300000), 500000
    // away. Scaled to the radius of 320000 that gives (256000, 192000), hence the end (256000,
    // 512000). With a 0.3 mm grid of 96000 units it snaps to 3 and 5 steps, (288000, 480000). A
    // cursor on the centre itself gives no direction, and the end goes opposite the first end.
    tPoint end;
    // 0 means that the exact angle is not compared, only that it is positive.
    int32_t curve;
  } cases[] = {
      {"along the x axis", 640000, 320000, -1, nullptr, {320000, 320000}, 90000000},
      {"cursor at the centre", 0, 320000, -1, nullptr, {0, 640000}, 180000000},
      // Direction 4:3 from the centre and radius 320000 = 5 x 64000.
      {"off the axes", 400000, 620000, -1, nullptr, {256000, 512000}, 0},
      {"snapped to the grid", 400000, 620000, 0, "0.3mm", {288000, 480000}, 0},
      {"grid flags negative", 400000, 620000, -1, "0.3mm", {256000, 512000}, 0},
  };
  for (const auto& c : cases) {
    // The step stays in the settings for later rows, so a row without a grid passes negative flags
    // to be independent of it.
    if (c.grid) {
      ASSERT_TRUE(setup.Settings().GetGridSnap().ParseStep(QString::fromLatin1(c.grid)));
    }
    arc->DragTo(c.x, c.y, c.gridFlags);
    EXPECT_EQ(arc->OneEnd(), tPoint(0, 0)) << c.name;
    EXPECT_EQ(arc->OtherEnd(), c.end) << c.name;
    EXPECT_GT(arc->curve, 0) << c.name;
    if (c.curve) {
      EXPECT_EQ(arc->curve, c.curve) << c.name;
    }
    EXPECT_EQ(arc->cap, 1) << c.name;
    // The end step has to leave the centre alone, otherwise every movement of the cursor would
    // shift the circle for the next one.
    EXPECT_DOUBLE_EQ(ArcDragState.centerY, 320000) << c.name;
  }

  // The end would fall on the first end: the arc stays as it is.
  const oWire before(*arc);
  setup.Settings().GetGridSnap().Init();
  // Seen from the centre (0, 320000) the cursor at (0, 100) lies straight down, and the circle
  // meets that direction at (0, 0), the first end. An arc with both ends in one point has no
  // chord, so the drag is ignored.
  arc->DragTo(0, 100, -1);
  EXPECT_TRUE(arc->Equals(&before));

  // The round-cap choice of the drawing decides the cap.
  setup.Settings().wireCap = 0;
  arc->DragTo(640000, 320000, -1);
  EXPECT_EQ(arc->cap, 0);

  // A clockwise arc keeps turning clockwise.
  arc->curve = -arc->curve;
  // Negating the curve alone would move the arc's own centre to the other side of its chord, but
  // the end is still found from the centre in ArcDragState: (0, 320000) moved 320000 to the left.
  arc->DragTo(-640000, 320000, -1);
  EXPECT_EQ(arc->OtherEnd(), tPoint(-320000, 320000));
  EXPECT_EQ(arc->curve, -90000000);
}

TEST(WireDragging, OtherStepsAndStraightWires)
{
  tScopedValue<cArcDragState> state(ArcDragState, ArcDragState);
  // A value that no drag here would compute, so that the check at the end shows whether a drag has
  // written to the centre.
  ArcDragState.centerX = 5;
  ArcDragState.centerY = 5;
  for (int phase : {0, 1, 4}) {
    ArcDragState.phase = phase;
    oWire arc;
    arc.SetWithCurve(0, 0, 2000, 0, 100, 21, 0, 90, true);
    // The copy is taken before the drag, so Equals shows whether the arc was changed at all.
    const oWire before(arc);
    arc.DragTo(700, 900, -1);
    EXPECT_TRUE(arc.Equals(&before)) << phase;
  }
  // A straight wire's second end follows the cursor in every step.
  for (int phase : {0, 2, 3}) {
    ArcDragState.phase = phase;
    oWire wire;
    wire.Set(0, 0, 2000, 0, 100, 21, 0);
    // The grid flags are 0, the value that snapped the arc's end above, yet the end is expected
    // exactly at the cursor. This wire has no owner and so no drawing.
    wire.DragTo(700, 900, 0);
    EXPECT_EQ(wire.OneEnd(), tPoint(0, 0)) << phase;
    EXPECT_EQ(wire.OtherEnd(), tPoint(700, 900)) << phase;
    EXPECT_EQ(wire.curve, 0) << phase;
  }
  EXPECT_DOUBLE_EQ(ArcDragState.centerX, 5);
}

TEST(WireBoundingBox, RoomForTrackNamesOnTheScreen)
{
  tScopedValue<cOptionVariables> options(OptionVariables, WireDrawingOptions());
  const struct {
    const char* name;
    bool optionOn;
    bool withDevice;
    int mode;
    int32_t x2, y2, width;
    // The extra room follows the conditions for track names: option on, mode 0 and a width above
    // 900. It is also limited to wires along an axis or nearly so; the diagonal gets none.
    bool grown;
  } cases[] = {
      {"horizontal on the screen", true, true, 0, 40000, 0, 1000, true},
      {"vertical on the screen", true, true, 0, 0, 40000, 1000, true},
      // 0.5 degrees off the axis.
      {"nearly horizontal", true, true, 0, 40000, 349, 1000, true},
      {"diagonal", true, true, 0, 40000, 40000, 1000, false},
      {"option off", false, true, 0, 40000, 0, 1000, false},
      {"drawing in no window", true, false, 0, 40000, 0, 1000, false},
      {"plot mode", true, true, 3, 40000, 0, 1000, false},
      {"narrow", true, true, 0, 40000, 0, 900, false},
  };
  for (const auto& c : cases) {
    OptionVariables.signalNamesOnTraces = c.optionOn;
    tWireBoard setup;
    oWire* wire = setup.AddWire(setup.signal, 0, 0, c.x2, c.y2, c.width, 1);
    cDrawWindow window;
    tWireScreen device;
    device.mode = c.mode;
    // A canvas is always a display device: without one the drawing is in no window.
    if (c.withDevice) {
      window.SetDrawing(&setup.drawing);
      window.SetDisplayDevice(&device);
    }
    // The plain extent of the wire is the base; GetBoundingBox may add room for the text to it,
    // depending on the device that shows the drawing.
    cBox expected = wire->GetExtent();
    // 15 percent of the width, 150 units for a width of 1000, calculated in whole numbers.
    if (c.grown)
      expected.Inflate(c.width * 15 / 100);
    EXPECT_EQ(wire->GetBoundingBox(), expected) << c.name;
    // The locals are destroyed in reverse order, the device before the window and the window
    // before the board. Detaching the drawing here keeps the window from showing it while they go.
    window.SetDrawing(nullptr);
  }
}

TEST(WireDrawing, LayerFlagsAndTheScreenClipDecideWhatIsDrawn)
{
  tScopedValue<cOptionVariables> options(OptionVariables, WireDrawingOptions(false));
  enum { Straight, Arc, ZeroAirwire };
  const struct {
    const char* name;
    int kind;
    // Replaces the 0x0F set by the fixture. Bits 0, 1 and 2 must all be set for the wire to be
    // drawn; 0x07 shows that bit 3 is not needed.
    uint8_t flags;
    int mode;
    // Only mode 0 skips wires outside the visible box; modes 1 and 3 draw them even so.
    bool farAway; // the visible area lies far from the wire
    QStringList kinds;
  } cases[] = {
      {"all bits", Straight, 0x0F, 0, false, {QStringLiteral("Line@1")}},
      {"bits 0 to 2", Straight, 0x07, 0, false, {QStringLiteral("Line@1")}},
      {"bit 0 missing", Straight, 0x0E, 0, false, {}},
      {"bit 1 missing", Straight, 0x0D, 0, false, {}},
      {"bit 2 missing", Straight, 0x0B, 0, false, {}},
      {"arc without bit 1", Arc, 0x0D, 0, false, {}},
      {"straight clipped on the screen", Straight, 0x0F, 0, true, {}},
      {"arc clipped on the screen", Arc, 0x0F, 0, true, {}},
      {"airwire cross clipped on the screen", ZeroAirwire, 0x0F, 0, true, {}},
      // Plots and the other canvas modes do not clip.
      {"straight on a plot", Straight, 0x0F, 3, true, {QStringLiteral("Line@1")}},
      {"arc on a plot", Arc, 0x0F, 3, true, {QStringLiteral("Arc@1")}},
      {"straight in canvas mode 1", Straight, 0x0F, 1, true, {QStringLiteral("Line@1")}},
      {"airwire cross on a plot", ZeroAirwire, 0x0F, 3, true,
       {QStringLiteral("Line@19"), QStringLiteral("Line@19")}},
  };
  for (const auto& c : cases) {
    tWireBoard setup;
    const int layer = c.kind == ZeroAirwire ? 19 : 1;
    setup.Settings().GetLayerInfo().flags[layer] = c.flags;
    // Both ends are equal and the width is 0. Such an airwire is drawn as a cross, so two Line
    // calls are expected on layer 19.
    oWire* wire = c.kind == ZeroAirwire ? setup.AddWire(setup.signal, 500, 500, 500, 500, 0, 19)
                                        : setup.AddWire(setup.signal, 0, 0, 1000, 0, 100, 1);
    if (c.kind == Arc)
      wire->curve = 90000000;
    tWireScreen device;
    device.mode = c.mode;
    if (c.farAway)
      device.visibleBox = cBox(50000000, 50000000, 60000000, 60000000);
    wire->Draw(device, &setup.Settings(), IdentityTransformation);
    EXPECT_EQ(device.Kinds(), c.kinds) << c.name;
  }
}

TEST(WireDrawing, NearlyStraightArcsStayVisibleAndKeepTheirPlace)
{
  tScopedValue<cOptionVariables> options(OptionVariables, WireDrawingOptions(false));
  // A 10 mm wire bent by 0.1 degree has a radius of about 1.8e9 units, so its circle is
  // wider than 32 bits; near the top of the drawing area its centre lies beyond them too.
  const struct {
    const char* name;
    int32_t y;
    // With a chord of 3200000, 0.1 degree gives a radius of 1600000 / sin(0.05 degrees), about
    // 1.83e9. Starting at y = 600000000 the centre lies at about 2.43e9, above the 32-bit limit of
    // 2147483647, so a straight line is drawn. Turned clockwise it lies at about -1.23e9, which
    // fits. At 0.001 degree the radius alone is about 1.8e11.
    int32_t curve;
    int mode;
    QString kind;
  } cases[] = {
      {"nearly straight arc on the screen", 0, 100000, 0, QStringLiteral("Arc@1")},
      {"nearly straight arc on a plot", 0, 100000, 3, QStringLiteral("Arc@1")},
      {"centre beyond the range on the screen", 600000000, 100000, 0, QStringLiteral("Line@1")},
      {"centre beyond the range on a plot", 600000000, 100000, 3, QStringLiteral("Line@1")},
      {"clockwise, centre within the range", 600000000, -100000, 3, QStringLiteral("Arc@1")},
      {"radius beyond the range", 0, 1000, 3, QStringLiteral("Line@1")},
  };
  for (const auto& c : cases) {
    tWireBoard setup;
    oWire* wire = setup.AddWire(setup.signal, 0, c.y, 3200000, c.y, 64000, 1);
    wire->curve = c.curve;
    tWireScreen device;
    device.mode = c.mode;
    // The box surrounds the wire, so that the clipping in mode 0 cannot remove it and hide the
    // result under test.
    device.visibleBox = cBox(-1000000, c.y - 1000000, 4000000, c.y + 1000000);
    wire->Draw(device, &setup.Settings(), IdentityTransformation);
    EXPECT_EQ(device.Kinds().join(QLatin1Char(' ')).toStdString(), c.kind.toStdString()) << c.name;
    // front() needs at least one call. A different number has already been reported by the
    // comparison of the kinds, which holds one call per case.
    if (device.calls.size() != 1)
      continue;
    const tDrawCall& call = device.calls.front();
    if (c.kind.startsWith(QLatin1String("Line"))) {
      // The replacement line runs between the wire's own ends.
      EXPECT_EQ(std::vector<int32_t>({call.x, call.y, call.a, call.b}),
                std::vector<int32_t>({0, c.y, 3200000, c.y}))
          << c.name;
    } else {
      // Drawn about its own centre.
      double cx, cy, r;
      // The centre is calculated in floating point and can be rounded to integers here, because
      // the cases that expect an arc have a centre and radius within the range.
      wire->GetArcCenter(cx, cy, &r);
      EXPECT_EQ(call.x, RoundToInt(cx)) << c.name;
      EXPECT_EQ(call.y, RoundToInt(cy)) << c.name;
      EXPECT_EQ(call.a, RoundToInt(r)) << c.name;
    }
  }
}

TEST(WirePicking, AreaSelectionTakesTheEndsInsideRectangleAndPolygon)
{
  // A triangle below the diagonal from (0, 1000) to (1000, 0) within the square.
  tContourList triangle(NewContour(16));
  triangle->AddPoint(0, 0);
  triangle->AddPoint(1000, 0);
  triangle->AddPoint(0, 1000);
  triangle->Close(-1);
  enum { None, HiddenLayer, SingleOtherLayer, FilterWithoutLayer };
  const struct {
    const char* name;
    int32_t x1, y1, x2, y2;
    int layer;
    bool airwiresHidden;
    // Selected ends are flag bits, 0x1 for the first end and 0x2 for the second. Without keep the
    // old bits are replaced by the new result; with keep the new ones are added, so 0x2 and a
    // first end inside give 0x3.
    uint32_t before;
    bool keep;
    int restriction;
    uint32_t ends;
    // 1024 whenever at least one end is selected afterwards, including an end that was only kept
    // from before; otherwise 0.
    uint32_t result;
  } cases[] = {
      {"both ends inside", 100, 100, 200, 300, 1, false, 0, false, None, 0x3, 1024},
      {"first end inside", 100, 100, 2000, 300, 1, false, 0, false, None, 0x1, 1024},
      {"second end on the corner", 3000, 0, 0, 0, 1, false, 0, false, None, 0x2, 1024},
      {"in the square, outside the triangle", 900, 900, 800, 800, 1, false, 0, false, None, 0, 0},
      {"outside clears a selection", 2000, 2000, 3000, 3000, 1, false, 0x3, false, None, 0, 0},
      {"outside keeps it with keep", 2000, 2000, 3000, 3000, 1, false, 0x2, true, None, 0x2, 1024},
      {"keep adds to it", 100, 100, 3000, 3000, 1, false, 0x2, true, None, 0x3, 1024},
      {"layer not shown", 100, 100, 200, 300, 1, false, 0, false, HiddenLayer, 0, 0},
      {"single layer mode on another layer", 100, 100, 200, 300, 1, false, 0, false, SingleOtherLayer, 0, 0},
      {"selection filter without the layer", 100, 100, 200, 300, 1, false, 0, false, FilterWithoutLayer, 0, 0},
      {"airwire", 100, 100, 200, 300, 19, false, 0, false, None, 0x3, 1024},
      {"airwire of a signal hiding them", 100, 100, 200, 300, 19, true, 0, false, None, 0, 0},
  };
  for (const auto& c : cases) {
    tWireBoard setup;
    // Clears the filter so that only the restriction named by the case applies; FilterWithoutLayer
    // installs its own further down.
    setup.Settings().selectionFilter.reset();
    setup.signal->airwiresHidden = c.airwiresHidden;
    oWire* wire = setup.AddWire(setup.signal, c.x1, c.y1, c.x2, c.y2, 10, c.layer);
    wire->SetFlags(c.before);
    uint8_t* flags = setup.Settings().GetLayerInfo().flags;
    // 0x07 drops only bit 3. The layer would still be drawn, but area selection no longer takes
    // wires on it.
    if (c.restriction == HiddenLayer)
      flags[1] = 0x07;
    if (c.restriction == SingleOtherLayer) {
      setup.Settings().SetSingleLayerMode(true);
      setup.Settings().SetCurrentLayer(16);
    }
    if (c.restriction == FilterWithoutLayer) {
      cLayerSet types, layers;
      // All types are let through, so that only the missing layer 1 can reject the wire.
      types.InsertRange(0, 255);
      layers.Insert(16);
      setup.Settings().selectionFilter.reset(new cSelectionFilter(types, layers));
    }
    EXPECT_EQ(wire->SelectInPolygon(0, 1000, 0, 1000, triangle.get(), flags, c.keep), c.result) << c.name;
    // The mask leaves just the selection bits, so other flags cannot disturb the comparison.
    EXPECT_EQ(wire->GetFlags() & 0x0F, c.ends) << c.name;
  }
}

// Layer 19 counts as an airwire only inside a signal. There it is not picked by width, and pkSelf
// finds it only while the signal does not hide its airwires; on the board it is picked like any
// other wire.
TEST(WirePicking, AirwiresArePickedOnlyForTheirSignal)
{
  const struct {
    const char* name;
    int layer;
    bool inSignal, airwiresHidden;
    int kind;
    bool picked;
  } cases[] = {
      {"track", 1, true, false, pkWidth, true},
      {"airwire for its width", 19, true, false, pkWidth, false},
      {"airwire for the signal", 19, true, false, pkSelf, true},
      {"hidden airwire for the signal", 19, true, true, pkSelf, false},
      {"layer 19 outside a signal", 19, false, false, pkWidth, true},
      {"track of a signal hiding airwires", 1, true, true, pkWidth, true},
  };
  for (const auto& c : cases) {
    tWireBoard setup;
    setup.Settings().selectionFilter.reset();
    setup.signal->airwiresHidden = c.airwiresHidden;
    oWire* wire =
      setup.AddWire(c.inSignal ? static_cast<oAny*>(setup.signal) : setup.board, 0, 0, 1000, 0, 10, c.layer);
    cPickList picks;
    picks.Run(500, 30, wire, setup.Settings().GetLayerInfo().flags, 0, c.kind, 100, 1000);
    const std::vector<oAny*> found = picks.GetObjects();
    EXPECT_EQ(found == std::vector<oAny*>{wire}, c.picked) << c.name;
    if (c.picked) {
      ASSERT_EQ(picks.GetCandidates().size(), 1u) << c.name;
      // Candidates are keyed by their distance from the pick point, so the first key has to match
      // what the wire itself reports for that point.
      EXPECT_EQ(picks.GetCandidates().begin()->first, wire->GetDistanceTo(500, 30)) << c.name;
    }
  }
}

TEST(WirePicking, MarkingAtAPointFollowsSelectedEndsAndConnectedWires)
{
  enum { FromSelection, AtPoint, Picked };
  const struct {
    const char* name;
    int how;
    uint32_t firstFlags; // flags of the wire asked, from (0, 0) to (1000, 0)
    bool locked;
    std::vector<int> layers;
    int32_t x, y;
    bool answer;
    // Within the mask 0x10 and 0x20 stand for the first and second end. A selected first end gives
    // 0x290, and the neighbour, joined by its own first end, gets 0x210. Locked wires get no end
    // bits and do not pull the neighbour along. Picking in the middle marks both ends, 0x2B0.
    uint32_t firstMarks, neighbourMarks; // & 0x2F0; the neighbour runs from (0, 0) up
  } cases[] = {
      {"selected first end drags its neighbour", FromSelection, 0x1, false, {}, 0, 0, true, 0x290, 0x210},
      {"selected second end", FromSelection, 0x2, false, {}, 0, 0, true, 0x2A0, 0},
      {"first end already marked", FromSelection, 0x11, false, {}, 0, 0, true, 0x90, 0},
      {"locked: marked only", FromSelection, 0x1, true, {}, 0, 0, true, 0x80, 0},
      {"not selected", FromSelection, 0, false, {}, 0, 0, false, 0, 0},
      {"at the first end", AtPoint, 0, false, {1}, 0, 0, true, 0x210, 0},
      {"at the second end", AtPoint, 0, false, {1}, 1000, 0, true, 0x220, 0},
      {"at the middle", AtPoint, 0, false, {1}, 500, 0, false, 0, 0},
      {"layer not asked for", AtPoint, 0, false, {16}, 0, 0, false, 0, 0},
      {"locked at its end", AtPoint, 0, true, {1}, 0, 0, false, 0, 0},
      {"picked at the first end", Picked, ofMarked, false, {}, 0, 0, true, 0x290, 0x210},
      {"picked locked", Picked, ofMarked, true, {}, 0, 0, true, 0x280, 0},
      {"picked in the middle: both ends follow", Picked, ofMarked, false, {}, 500, 0, true, 0x2B0, 0x210},
      {"already marked inside", Picked, ofMarked | ofMarkedInside, false, {}, 0, 0, false, 0x200, 0},
  };
  for (const auto& c : cases) {
    tWireBoard setup;
    oWire* wire = setup.AddWire(setup.signal, 0, 0, 1000, 0, 10, 1);
    // Shares only the point (0, 0) with the first wire, so dragging that wire's second end at
    // (1000, 0) leaves it unmarked.
    oWire* neighbour = setup.AddWire(setup.signal, 0, 0, 0, 1000, 10, 1);
    setup.AddWire(setup.signal, 5000, 0, 6000, 0, 10, 1);
    wire->SetFlags(c.firstFlags);
    wire->locked = c.locked;
    cLayerSet layers;
    for (int l : c.layers)
      layers.Insert(l);
    uint8_t outFlag = 0;
    // Only FromSelection is passed on as an argument. AtPoint and Picked differ in their input:
    // the first has a layer set and no flags, the second has ofMarked set and an empty layer set.
    EXPECT_EQ(wire->MarkAtPoint(c.x, c.y, layers, c.how == FromSelection, 0, outFlag), c.answer) << c.name;
    EXPECT_EQ(wire->GetFlags() & 0x2F0, c.firstMarks) << c.name;
    EXPECT_EQ(neighbour->GetFlags() & 0x2F0, c.neighbourMarks) << c.name;
    EXPECT_EQ(outFlag, 0) << c.name;
  }
}

// Both ends lie in one point, so the position cannot tell them apart and the layers asked for
// decide: 1 marks the first end and 16 the second. Layer 19 must be in the set as well, since {1,
// 16} marks nothing, and 19 alone names neither end.
TEST(WirePicking, ZeroLengthAirwireIsMarkedForTheEndsOfItsSpan)
{
  // The span 0xF0 runs from layer 1 to layer 16.
  const struct {
    std::vector<int> layers;
    uint32_t marks;
  } cases[] = {
      {{19, 1}, 0x210}, {{19, 16}, 0x220}, {{19, 1, 16}, 0x230}, {{19}, 0}, {{1, 16}, 0},
  };
  for (const auto& c : cases) {
    tWireBoard setup;
    oWire* air = setup.AddWire(setup.signal, 700, 700, 700, 700, 0, 19);
    air->extent = 0xF0;
    cLayerSet layers;
    for (int l : c.layers)
      layers.Insert(l);
    uint8_t outFlag = 0;
    // The answer is true exactly when an end was marked.
    EXPECT_EQ(air->MarkAtPoint(700, 700, layers, false, 0, outFlag), c.marks != 0) << c.layers.size();
    EXPECT_EQ(air->GetFlags() & 0x2F0, c.marks) << c.layers.size();
  }
}
