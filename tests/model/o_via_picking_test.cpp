#include "autorouter/shapestack.h"
#include "geometry/contour.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "settings.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace o_via_picking_test {

// A signal in a drawing with a through via at (1000, 2000), a top track and a bottom
// track ending at it, and an inner track that passes elsewhere.
struct tViaSignal {
  tViaSignal()
  {
    drawing.InstallRootObject(signal);
    via->Set(1000, 2000, 0, 320000, psRound, ThroughViaSpan, false);
    signal->Add(via);
    top = Track(1000, 2000, 5000, 2000, 1);
    bottom = Track(-3000, 2000, 1000, 2000, 16);
    inner = Track(1000, 9000, 5000, 9000, 2);
  }
  oWire* Track(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer)
  {
    auto* wire = new oWire(signal);
    wire->Set(x1, y1, x2, y2, 100, layer, 0);
    signal->Add(wire);
    return wire;
  }
  void ClearMarks()
  {
    for (oAny* object : {static_cast<oAny*>(via), static_cast<oAny*>(top), static_cast<oAny*>(bottom),
                         static_cast<oAny*>(inner)})
      object->ClearFlags(0xFFF);
  }

  oDrawing drawing;
  oSignal* signal = new oSignal();
  oVia* via = new oVia(signal);
  oWire* top = nullptr;
  oWire* bottom = nullptr;
  oWire* inner = nullptr;
};

// A via in a drawing whose layer table shows every layer fully.
struct tShownVia {
  tShownVia()
  {
    drawing.InstallRootObject(box);
    via->Set(0, 0, 0, 320000, psRound, ThroughViaSpan, false);
    box->children.InsertBefore(via, nullptr);
    std::memset(Info().flags, 0x0F, sizeof Info().flags);
    // Only the via's own tests are looked at here, not the selection filter's types.
    drawing.GetSettings().selectionFilter.reset();
  }
  cLayerInfo& Info() { return drawing.GetSettings().layerInfo; }
  // A square area from (-1000000, -1000000) to (1000000, 1000000).
  const cContour* Area()
  {
    if (!area) {
      area.reset(NewContour(16));
      area->SetRectangle(-1000000, -1000000, 1000000, 1000000);
    }
    return area.get();
  }

  oDrawing drawing;
  TestObjects::tBox* box = new TestObjects::tBox;
  oVia* via = new oVia(box);
  tContourList area;
};

} // namespace o_via_picking_test

using namespace o_via_picking_test;

TEST(ViaMarking, MarksTheViaAndTheWireEndsAtItsCentre)
{
  struct Case {
    const char* what;
    int32_t x, y;
    cLayerSet layers;
    uint32_t preset; // flags of the via before the call
    bool selectedOnly;
    bool marked;
  };
  const Case cases[] = {
      {"centre on the top layer", 1000, 2000, {18, 1, cLayerSet::BSEND}, 0, false, true},
      {"centre on an inner layer of the span", 1000, 2000, {18, 7, cLayerSet::BSEND}, 0, false, true},
      {"beside the centre", 1001, 2000, {18, 1, cLayerSet::BSEND}, 0, false, false},
      {"without the Vias layer", 1000, 2000, {1, 16, cLayerSet::BSEND}, 0, false, false},
      {"only layers off the copper", 1000, 2000, {18, 19, 21, cLayerSet::BSEND}, 0, false, false},
      {"already marked inside", 1000, 2000, {18, 1, cLayerSet::BSEND}, ofMarkedInside, false, false},
      {"marked for the operation: no point test", 0, 0, cLayerSet(), ofMarked, false, true},
      {"selected only: no point test", 0, 0, cLayerSet(), 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tViaSignal s;
    s.via->SetFlags(c.preset);
    uint8_t outFlag = 0;
    EXPECT_EQ(s.via->MarkAtPoint(c.x, c.y, c.layers, c.selectedOnly, 0, outFlag), c.marked);
    EXPECT_EQ(s.via->GetFlags() & 0x2F0, c.marked ? 0x2F0u : c.preset & 0x2F0);
    // The top track starts at the via, the bottom one ends there: both ends follow.
    EXPECT_EQ(s.top->GetFlags() & 0x230, c.marked ? 0x210u : 0u);
    EXPECT_EQ(s.bottom->GetFlags() & 0x230, c.marked ? 0x220u : 0u);
    EXPECT_EQ(s.inner->GetFlags() & 0x2F0, 0u);
  }
}

TEST(ViaMarking, OnlyTheSpanDragsWireEnds)
{
  tViaSignal s;
  s.via->SetSpan(MakeViaSpan(0, 1));
  uint8_t outFlag = 0;
  ASSERT_TRUE(s.via->MarkAtPoint(1000, 2000, {18, 1, cLayerSet::BSEND}, false, 0, outFlag));
  EXPECT_EQ(s.top->GetFlags() & 0x230, 0x210u);
  // Layer 16 lies outside the span 1-2: the bottom track stays.
  EXPECT_EQ(s.bottom->GetFlags() & 0x230, 0u);

  s.ClearMarks();
  s.via->SetSpan(InvalidViaSpan);
  EXPECT_FALSE(s.via->MarkAtPoint(1000, 2000, {18, 1, 2, cLayerSet::BSEND}, false, 0, outFlag));
}

TEST(ViaPicking, PerLayerViewNeedsAVisibleLayerOfTheSpan)
{
  struct Case {
    const char* what;
    uint8_t viaColour;
    cViaSpan span;
    int visibleLayer; // the one copper layer left fully visible, 0 for none
    bool picked;
  };
  const Case cases[] = {
      {"merged view", 7, MakeViaSpan(1, 14), 0, true},
      {"per layer, span layer visible", 0, MakeViaSpan(1, 14), 2, true},
      {"per layer, last span layer visible", 0, MakeViaSpan(1, 14), 15, true},
      {"per layer, only layers outside the span", 0, MakeViaSpan(1, 14), 1, false},
      {"per layer, no copper visible", 0, ThroughViaSpan, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tShownVia v;
    v.via->SetSpan(c.span);
    v.Info().colour[18] = c.viaColour;
    for (int l = 1; l <= 16; ++l)
      v.Info().flags[l] = l == c.visibleLayer ? 0x0F : 0x07;
    cPickList picks;
    EXPECT_EQ(picks.Run(100, 0, v.via, v.Info().flags, 0, pkSelf, 1000, 100000), c.picked);
    if (c.picked) {
      ASSERT_EQ(picks.GetCandidates().size(), 1u);
      // Half of 100 up to half the drill's radius: near objects win.
      EXPECT_EQ(picks.GetCandidates().begin()->first, 50);
    }

    v.via->SetFlags(ofSelected);
    const uint32_t selected = v.via->SelectInPolygon(-10, 10, -10, 10, v.Area(), v.Info().flags, false);
    EXPECT_EQ(selected, c.picked ? 1024u : 0u);
    EXPECT_EQ(v.via->GetFlags() & ofSelected, c.picked ? uint32_t(ofSelected) : 0u);
  }
}

TEST(ViaPicking, SelectionNeedsTheCentreInTheArea)
{
  tShownVia v;
  v.via->SetCenter(500, 500);
  EXPECT_EQ(v.via->SelectInPolygon(0, 400, 0, 400, v.Area(), v.Info().flags, false), 0u);
  EXPECT_EQ(v.via->SelectInPolygon(0, 500, 0, 500, v.Area(), v.Info().flags, false), 1024u);
  // Keep leaves an earlier selection alone even when the via is outside.
  EXPECT_EQ(v.via->SelectInPolygon(0, 400, 0, 400, v.Area(), v.Info().flags, true), 0u);
  EXPECT_EQ(v.via->GetFlags() & ofSelected, uint32_t(ofSelected));
  // In the per-layer view a via none of whose layers is fully shown loses it unless kept.
  v.Info().colour[18] = 0;
  for (int l = 1; l <= 16; ++l)
    v.Info().flags[l] = 0x07;
  EXPECT_EQ(v.via->SelectInPolygon(0, 500, 0, 500, v.Area(), v.Info().flags, true), 0u);
  EXPECT_EQ(v.via->GetFlags() & ofSelected, uint32_t(ofSelected));
  EXPECT_EQ(v.via->SelectInPolygon(0, 500, 0, 500, v.Area(), v.Info().flags, false), 0u);
  EXPECT_EQ(v.via->GetFlags() & ofSelected, 0u);
}
