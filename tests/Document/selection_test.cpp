/*
 * Checks the set of selected objects, the filter that decides which layers and object types may be
 * selected, and the defaults that drawing settings derive from a mode. The tests on objects use a
 * fixture of one drawing and three wires that is built anew for a test, so no selection carries
 * over. Much of the checking is about who keeps a set's contents: some calls copy them, others
 * empty the set handed in. The last test needs only settings built from mode values.
 */
#include "Document/DocumentSelection.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"
#include "model/objecttypes.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace SelectionTest {

// The drawing is declared before the wires because members are built in declaration order and the
// wires take its address. It is also destroyed after them.
struct tWires : ::testing::Test {
  tWires() : board(emBoard), a(&board), b(&board), c(&board) {}
  oDrawing board;
  oWire a, b, c;
};

} // namespace SelectionTest

using namespace SelectionTest;

TEST_F(tWires, AddRemoveToggle)
{
  cDocumentSelection selection;
  EXPECT_TRUE(selection.IsEmpty());
  // Toggle returns the state it leaves behind: true after adding, false after taking out.
  EXPECT_TRUE(selection.Toggle(&a));
  EXPECT_TRUE(selection.Contains(&a));
  EXPECT_FALSE(selection.Toggle(&a));
  EXPECT_FALSE(selection.Contains(&a));
  selection.Add(&b);
  selection.Add(&b);
  EXPECT_EQ(selection.GetCount(), 1);
  // Remove returns how many objects it took out, so an object that was not selected gives 0.
  EXPECT_EQ(selection.Remove(&c), 0);
  EXPECT_EQ(selection.Remove(&b), 1);
  selection.Add(&c);
  cSelectionSet copy = selection.CopyObjects();
  selection.Clear();
  EXPECT_TRUE(selection.IsEmpty());
  EXPECT_EQ(copy, cSelectionSet({&c}));
}

TEST_F(tWires, TakingOverEmptiesTheSourceOnlyWhenMoving)
{
  cDocumentSelection source;
  source.Add(&a);
  source.Add(&b);
  cDocumentSelection copied(source);
  EXPECT_EQ(source.GetCount(), 2);
  EXPECT_EQ(copied.GetObjects(), source.GetObjects());

  cDocumentSelection moved(std::move(source));
  EXPECT_EQ(moved.GetObjects(), cSelectionSet({&a, &b}));
  EXPECT_TRUE(source.IsEmpty());

  cSelectionSet set{&c};
  // The set is emptied although it is passed without std::move; a caller that still needs the
  // contents has to copy them first.
  cDocumentSelection fromSet(set);
  EXPECT_TRUE(set.isEmpty());
  EXPECT_EQ(fromSet.GetObjects(), cSelectionSet({&c}));

  cSelectionSet replacement{&a};
  fromSet.SetObjects(replacement);
  EXPECT_TRUE(replacement.isEmpty());
  EXPECT_EQ(fromSet.GetObjects(), cSelectionSet({&a}));
  // Its own set changes nothing.
  fromSet.SetObjects(fromSet.GetObjects());
  EXPECT_EQ(fromSet.GetObjects(), cSelectionSet({&a}));
}

TEST_F(tWires, ObjectsOfType)
{
  oDrawing other;
  cDocumentSelection selection;
  selection.Add(&a);
  selection.Add(&b);
  selection.Add(&other);
  std::vector<oAny*> lines = selection.GetObjectsOfType(otLine);
  // Both lists are sorted by address, so the order in which the selection returns its objects does
  // not matter.
  std::sort(lines.begin(), lines.end());
  std::vector<oAny*> expected{&a, &b};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(selection.GetObjectsOfType(otDrawing), std::vector<oAny*>{&other});
  EXPECT_TRUE(selection.GetObjectsOfType(otVia).empty());
}

TEST_F(tWires, FilterByLayerAndType)
{
  // BSR between two numbers makes a range with both ends included, and BSEND closes the list: 1,
  // BSR, 16 allows 1 and 16 but not 0 or 17.
  cSelectionFilter filter(cLayerSet{otLine, otVia, cLayerSet::BSEND}, cLayerSet{1, cLayerSet::BSR, 16, cLayerSet::BSEND});
  struct Case {
    int layer;
    bool allowed;
  } layers[] = {{1, true}, {16, true}, {17, false}, {23, false}, {0, false}};
  for (const auto& l : layers)
    EXPECT_EQ(filter.AllowsLayer(uint8_t(l.layer)), l.allowed) << l.layer;
  EXPECT_TRUE(filter.AllowsType(otVia));
  EXPECT_FALSE(filter.AllowsType(otText));
  EXPECT_TRUE(filter.AllowsObject(&a));
  EXPECT_FALSE(filter.AllowsObject(&board));

  // The new set replaces the old range, yet 23 and 24 are added to whatever is given: an empty set
  // yields {23, 24}, and 91 yields {23, 24, 91}.
  filter.SetSelectableLayers(cLayerSet());
  EXPECT_EQ(filter.GetLayers(), (cLayerSet{23, 24, cLayerSet::BSEND}));
  filter.SetSelectableLayers(cLayerSet(91));
  EXPECT_EQ(filter.GetLayers(), (cLayerSet{23, 24, 91, cLayerSet::BSEND}));
}

TEST(DrawingSettingsSelection, DefaultFilterOfEachMode)
{
  // A mode may combine flags, and the same type can change sides: otVia is allowed on a board but
  // refused in a footprint.
  struct Case {
    int mode;
    std::vector<int> allowed, refused;
  } cases[] = {
      {emBoard, {otAirwire, otDevice, otVia, otGroup, otPolygonEdge}, {otPad, otInstance, otGate}},
      {emSchematic, {otInstance, otJunction, otBusWire, otProbe}, {otPart, otVia, otDevice}},
      {emLibrary | emFootprint, {otPad, otSmd, otHole}, {otPin, otVia}},
      {emLibrary | emSymbol, {otPin, otFrame}, {otPad, otAttribute}},
      {emLibrary | emDeviceSet, {otGate}, {otText}},
      {0, {}, {otText, otWire}},
  };
  for (const Case& c : cases) {
    cDrawingSettings settings(c.mode);
    const cSelectionFilter& filter = *settings.GetSelectionFilter();
    for (int type : c.allowed)
      EXPECT_TRUE(filter.AllowsType(type)) << c.mode << " " << type;
    for (int type : c.refused)
      EXPECT_FALSE(filter.AllowsType(type)) << c.mode << " " << type;
    EXPECT_EQ(filter.GetLayers(), AllLayers);
  }
  EXPECT_EQ(cDrawingSettings(emBoard).GetGroupableTypes(),
            (cLayerSet{5, 6, 8, 9, 11, 12, 16, 26, 28, 33, 34, 35, 36, cLayerSet::BSEND}));
  EXPECT_EQ(cDrawingSettings(emSchematic).GetGroupableTypes(),
            (cLayerSet{4, 5, 6, 9, 11, 13, 14, 15, 16, 17, 26, 27, 28, 34, 36, cLayerSet::BSEND}));
  EXPECT_TRUE(cDrawingSettings(emLibrary).GetGroupableTypes().IsEmpty());
}
