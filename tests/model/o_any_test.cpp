/*
 * Checks what the objects of a drawing share through their common base: serial numbers, casts, the
 * owner chain, flags, links, copies, visibility and change notices. Test objects get their owner
 * through the constructor, which sets the parent but inserts nothing, and owners are declared
 * first so that they outlive what points to them. Links need the most care: two objects hold each
 * other's address, so copying, assigning, exchanging and destroying are checked for stale entries
 * on both sides. Objects without a drawing show the fallbacks, such as a null result, an empty set
 * or the dummy undo handler.
 */
#include "commands/undo.h"
#include "legacyobserverhelper.h"
#include "Document/DocumentSelection.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"
#include "model/objecttypes.h"
#include "model/properties.h"
#include "settings.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TestObjects;

namespace AnyTest {

// Every cast of the list that answers for the object, by class name.
std::vector<std::string> AnsweringCasts(oAny& object)
{
  std::vector<std::string> names;
  const oAny& constant = object;
// Expanded once for each class name in the list: it calls the cast of that name, records the name
// on an answer, and checks that the const form agrees in both directions. A class added to the
// list is covered without a change here.
#define ANY_TEST_CAST(name)                                               \
  if (object.To##name()) {                                                \
    names.push_back(#name);                                               \
    EXPECT_NE(constant.To##name(), nullptr) << "constant cast of " #name; \
  } else {                                                                \
    EXPECT_EQ(constant.To##name(), nullptr) << "constant cast of " #name; \
  }
  KELVO_OBJECT_CLASSES(ANY_TEST_CAST)
#undef ANY_TEST_CAST
  return names;
}

// A wire of a kind that only the tests know: the casts come from oWire.
class tSpecialWire : public oWire
{
public:
  oAny* Duplicate() const override { return new tSpecialWire(*this); }
  QString GetTypeName() const override { return QStringLiteral("SpecialWire"); }
};

// A leaf that can be transformed: it moves its box.
class tMovable : public tItem
{
public:
  using tItem::tItem;
  oAny* Duplicate() const override { return new tMovable(*this); }
  // A null transformation moves nothing and still answers true, so the answer tells that the
  // object can be transformed, not that it moved.
  bool Transform(const cTransformation* transformation) override
  {
    if (transformation)
      box.Transform(*transformation);
    return true;
  }
  // Changes the box directly and records nothing for undo.
  void TransformUndoable(const cTransformation& transformation, bool) override { Transform(&transformation); }
};

struct tDrawingFixture : ::testing::Test {
  tDrawingFixture() : drawing(emBoard) {}
  oDrawing drawing;
};

} // namespace AnyTest

using namespace AnyTest;

// The serial is the identity of one object in memory. A copy draws a new, higher number, and
// assignment replaces the content but leaves the target's number.
TEST(ObjectRoot, SerialsAreConsecutiveAndNeverCopied)
{
  tItem a, b;
  EXPECT_EQ(b.GetSerial(), a.GetSerial() + 1);
  tItem copy(a);
  EXPECT_NE(copy.GetSerial(), a.GetSerial());
  EXPECT_GT(copy.GetSerial(), b.GetSerial());
  const int32_t serial = b.GetSerial();
  b = a;
  EXPECT_EQ(b.GetSerial(), serial);
}

// A copy starts with an empty area, not indexed and with work word 0. Assignment differs in one
// point: the target keeps its own area, while index mark and work word are reset.
TEST(ObjectRoot, CopyTakesOwnerFlagsAndLinksButNotAreaOrIndex)
{
  tBox owner;
  tItem source(QStringLiteral("s"), 1, &owner);
  tItem target(QStringLiteral("t"));
  source.SetFlags(0x30F);
  source.Link(&target);
  source.SetArea(cBox(0, 0, 10, 10));
  source.SetIndexed(true);
  source.SetWorkWord(1);

  tItem copy(source);
  EXPECT_EQ(copy.Parent(), &owner);
  EXPECT_EQ(copy.GetFlags(), 0x30Fu);
  EXPECT_TRUE(copy.GetOutgoingLinks().contains(&target));
  EXPECT_TRUE(copy.GetArea().IsEmpty());
  EXPECT_FALSE(copy.IsIndexed());
  EXPECT_EQ(copy.GetWorkWord(), 0);

  // The target gets its own area, index mark and work word first; with the defaults, keeping and
  // resetting would look the same.
  tItem assigned;
  assigned.SetArea(cBox(1, 1, 2, 2));
  assigned.SetIndexed(true);
  assigned.SetWorkWord(1);
  assigned = source;
  EXPECT_EQ(assigned.Parent(), &owner);
  EXPECT_TRUE(assigned.GetOutgoingLinks().contains(&target));
  EXPECT_EQ(assigned.GetArea(), cBox(1, 1, 2, 2));
  EXPECT_FALSE(assigned.IsIndexed());
  EXPECT_EQ(assigned.GetWorkWord(), 0);
}

// An object answers to the listed class it derives from, so a subclass the list does not know
// still counts as a wire. Classes outside the list answer to none.
TEST(ObjectRoot, CastsAnswerForTheirClassAndItsSubclassesOnly)
{
  oDrawing drawing;
  oWire wire;
  tSpecialWire special;
  tItem item;
  tBox box;
  EXPECT_EQ(AnsweringCasts(drawing), std::vector<std::string>{"Drawing"});
  EXPECT_EQ(AnsweringCasts(wire), std::vector<std::string>{"Wire"});
  EXPECT_EQ(AnsweringCasts(special), std::vector<std::string>{"Wire"});
  EXPECT_TRUE(AnsweringCasts(item).empty());
  EXPECT_TRUE(AnsweringCasts(box).empty());
  // The cast answers the object itself, through every static type.
  oAny* asAny = &special;
  EXPECT_EQ(asAny->ToWire(), static_cast<oWire*>(&special));
  const oAny* constAny = &drawing;
  EXPECT_EQ(constAny->ToDrawing(), &drawing);
}

// The type of a wire does not depend on having a drawing, and a class without a type of its own
// yields otNone.
TEST(ObjectRoot, TypeIdsOfTheClassesThatExist)
{
  oDrawing board(emBoard);
  oWire freeWire;
  oWire drawnWire(&board);
  tItem item;
  struct Case {
    const char* what;
    const oAny& object;
    int type;
  } cases[] = {
      {"drawing", board, otDrawing},
      {"free wire", freeWire, otLine},
      {"wire of a drawing", drawnWire, otLine},
      {"unknown class", item, otNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.object.GetTypeId(), c.type) << c.what;
}

TEST(ObjectRoot, OwnerChainFindsTheDrawing)
{
  oDrawing drawing(emSchematic);
  tBox box(QStringLiteral("box"), &drawing);
  tItem item(QStringLiteral("item"), 0, &box);
  tItem loose;
  EXPECT_EQ(item.GetOwnerDrawing(), &drawing);
  EXPECT_EQ(drawing.GetOwnerDrawing(), &drawing);
  EXPECT_EQ(item.GetDrawingSettings(), &drawing.GetSettings());
  EXPECT_EQ(loose.GetOwnerDrawing(), nullptr);
  EXPECT_EQ(loose.GetDrawingSettings(), nullptr);
  // The nearest drawing up the chain, and a copy of a drawing is one too.
  oDrawing inner(emSchematic, &box);
  tItem innerItem(QStringLiteral("inner item"), 0, &inner);
  // Going up from the item, the inner drawing is met before the outer one, and the search stops
  // there.
  EXPECT_EQ(innerItem.GetOwnerDrawing(), &inner);
  EXPECT_EQ(inner.GetOwnerDrawing(), &inner);
  const oDrawing copy(drawing);
  // The constructor takes a non-const owner, hence the cast.
  tItem copyItem(QStringLiteral("copy item"), 0, const_cast<oDrawing*>(&copy));
  EXPECT_EQ(copyItem.GetOwnerDrawing(), &copy);
  EXPECT_EQ(copyItem.GetDrawingSettings(), &copy.GetSettings());
  EXPECT_EQ(item.GetDrawWindow(), nullptr);
  EXPECT_FALSE(item.IsCurrentEditObject());
  drawing.SetCurrentObject(&item);
  EXPECT_TRUE(item.IsCurrentEditObject());
  // The box owns the current object but does not count as current itself.
  EXPECT_FALSE(box.IsCurrentEditObject());
  // Setting the owner inserts nothing.
  EXPECT_FALSE(item.IsInOwner());
  EXPECT_FALSE(item.IsListedInOwner());
  EXPECT_EQ(loose.GetSheet(), nullptr);
  EXPECT_EQ(item.GetBoard(), nullptr);
  EXPECT_EQ(item.GetSchematicBase(), nullptr);
  EXPECT_EQ(item.GetSignal(), nullptr);
}

// The dummy handler is one shared object, so a mark left on it by one free object would show up
// for the next. Asking for the handler again clears the mark: it reads as modified through the
// pointer held, and as unmodified after the second GetUndoHandler.
TEST(ObjectRoot, FreeObjectsGetTheDummyUndoHandlerThatNeverCountsAsModified)
{
  tItem item;
  cUndoHandler* handler = item.GetUndoHandler();
  EXPECT_EQ(handler, &cUndoHandler::Dummy());
  EXPECT_FALSE(handler->IsActive());
  handler->SetUnsavedPosition();
  EXPECT_TRUE(handler->IsModified());
  EXPECT_FALSE(item.GetUndoHandler()->IsModified());
}

TEST(ObjectRoot, CopyToTransformsACopyAndRestoresRecording)
{
  tBox owner;
  tMovable item(QStringLiteral("m"), 1, &owner);
  item.box = cBox(0, 0, 10, 20);
  // Taken before the copy and compared after it, so an unbalanced switch of recording would show
  // as a different count.
  const int active = cUndoHandler::Dummy().GetActiveCount();
  // The copy belongs to the caller. It has the parent of the source, and the source keeps its box.
  std::unique_ptr<oAny> copy(item.CopyTo(cTransformation(cRotation(0), 100, 200)));
  EXPECT_EQ(cUndoHandler::Dummy().GetActiveCount(), active);
  EXPECT_EQ(copy->Parent(), &owner);
  EXPECT_EQ(copy->GetBoundingBox(), cBox(100, 200, 110, 220));
  EXPECT_EQ(item.GetBoundingBox(), cBox(0, 0, 10, 20));
}

// Null means there is nothing to use instead of the original: the transformation changes nothing,
// or the object cannot be transformed. The one with four times 7 is not built as an identity and
// still counts as no change. The shift by 5 moves the box 0..1 to 5..6.
TEST(ObjectRoot, TransformedCopy)
{
  tMovable movable;
  movable.box = cBox(0, 0, 1, 1);
  tItem fixed;
  cTransformation identity;
  cTransformation shifted(cRotation(0), 5, 0);
  cTransformation originShift;
  originShift.Init(cRotation(0), 7, 7, 7, 7);
  EXPECT_EQ(movable.TransformedCopy(&identity), nullptr);
  EXPECT_EQ(movable.TransformedCopy(&originShift), nullptr);
  EXPECT_EQ(fixed.TransformedCopy(&shifted), nullptr);
  std::unique_ptr<oAny> copy(movable.TransformedCopy(&shifted));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetBoundingBox(), cBox(5, 0, 6, 1));
}

TEST(ObjectRoot, FlagsRecursiveReachChildrenBeforeTheOwner)
{
  tBox outer;
  auto* inner = new tBox(QStringLiteral("inner"));
  auto* leaf = new tItem(QStringLiteral("leaf"));
  outer.Add(inner);
  inner->Add(leaf);
  outer.SetFlagsRecursive(0x400, true);
  EXPECT_TRUE(outer.HasFlags(0x400) && inner->HasFlags(0x400) && leaf->HasFlags(0x400));
  leaf->SetFlags(0x1);
  // 0x401 joins the bit set on the whole tree with the one set on the leaf alone, so one call has
  // to clear both.
  outer.ClearFlagsRecursive(0x401);
  EXPECT_EQ(leaf->GetFlags(), 0u);
  EXPECT_EQ(outer.GetFlags(), 0u);
}

// Link and Unlink change both sides, ClearLinks just the side it is called on: the bus forgets
// net2, but net2 still lists the bus.
TEST(ObjectRoot, LinksAreSymmetricAndClearLinksTouchesOnlyThisObject)
{
  tItem bus, net1, net2;
  bus.Link(&net1);
  bus.Link(&net2);
  EXPECT_TRUE(net1.GetIncomingLinks().contains(&bus));
  EXPECT_EQ(bus.GetOutgoingLinks().size(), 2);
  bus.Unlink(&net1);
  EXPECT_FALSE(net1.GetIncomingLinks().contains(&bus));
  EXPECT_FALSE(bus.GetOutgoingLinks().contains(&net1));
  bus.ClearLinks();
  EXPECT_TRUE(bus.GetOutgoingLinks().isEmpty());
  EXPECT_TRUE(net2.GetIncomingLinks().contains(&bus));

  // Without a drawing the undoable forms change at once.
  tItem a, b;
  a.LinkUndoable(&b);
  EXPECT_TRUE(a.GetOutgoingLinks().contains(&b) && b.GetIncomingLinks().contains(&a));
  a.UnlinkUndoable(&b);
  EXPECT_TRUE(a.GetOutgoingLinks().isEmpty() && b.GetIncomingLinks().isEmpty());
}

// The destructor must reach objects that its own sets no longer name. After ClearLinks the net
// knows neither the bus nor the keeper, yet both still hold its address, and so does the copy of
// the bus. Leaving one entry behind would give a dangling pointer.
TEST(ObjectRoot, DestroyingAnObjectRemovesItFromTheLinksOfOthers)
{
  tItem bus, keeper;
  auto net = std::make_unique<tItem>();
  auto source = std::make_unique<tItem>();
  bus.Link(net.get());
  net->Link(&keeper);
  source->Link(&bus);
  // A copy holds the same pointers and is cleaned up as well.
  tItem copyOfBus(bus);
  // ClearLinks leaves the counterparts' entries: destruction still finds them.
  net->ClearLinks();
  net.reset();
  EXPECT_TRUE(bus.GetOutgoingLinks().isEmpty());
  EXPECT_TRUE(copyOfBus.GetOutgoingLinks().isEmpty());
  EXPECT_TRUE(keeper.GetIncomingLinks().isEmpty());
  source.reset();
  EXPECT_TRUE(bus.GetIncomingLinks().isEmpty());
  EXPECT_TRUE(copyOfBus.GetIncomingLinks().isEmpty());
  // An object linked to itself goes cleanly.
  auto self = std::make_unique<tItem>();
  // The object is its own counterpart here, so its destructor meets the sets it is taking apart.
  self->Link(self.get());
  self.reset();
}

namespace AnyTest {
// Opens the exchange of the oAny part to the test.
struct tExchangeable : tItem {
  using tItem::tItem;
  using oAny::ExchangeAnyPart;
};
} // namespace AnyTest

// The links go with the exchanged or assigned part, and the objects pointed at know who
// holds them now: destroying them leaves no stale entry, and holders that let go are not
// reached any more.
TEST(ObjectRoot, ExchangedAndAssignedLinksKeepTheirCounterpartsInStep)
{
  tExchangeable linked, plain;
  auto target = std::make_unique<tItem>();
  auto source = std::make_unique<tItem>();
  linked.Link(target.get());
  source->Link(&linked);
  linked.ExchangeAnyPart(plain);
  EXPECT_TRUE(linked.GetOutgoingLinks().isEmpty());
  EXPECT_TRUE(linked.GetIncomingLinks().isEmpty());
  EXPECT_TRUE(plain.GetOutgoingLinks().contains(target.get()));
  EXPECT_TRUE(plain.GetIncomingLinks().contains(source.get()));
  // The link was made with linked but now sits in plain; the dying target must clear it there.
  target.reset();
  EXPECT_TRUE(plain.GetOutgoingLinks().isEmpty());
  // Exchanged back and forth with an object that never had a link.
  tExchangeable never;
  // Two exchanges bring the link back to plain, and the source must then know plain as the holder,
  // not the object in between.
  plain.ExchangeAnyPart(never);
  never.ExchangeAnyPart(plain);
  EXPECT_TRUE(plain.GetIncomingLinks().contains(source.get()));
  EXPECT_TRUE(never.GetIncomingLinks().isEmpty());

  source.reset();
  EXPECT_TRUE(plain.GetIncomingLinks().isEmpty());

  // Assigning an object without links drops them; assigned sets hold the same pointers
  // and are cleaned up when the objects pointed at go.
  tItem holder, held, bare;
  holder.Link(&held);
  holder = bare;
  EXPECT_TRUE(holder.GetOutgoingLinks().isEmpty());
  auto doomed = std::make_unique<tItem>();
  // Kept apart because the smart pointer is null after the reset. The address is compared, never
  // followed.
  tItem* const doomedAddress = doomed.get();
  auto pointee = std::make_unique<tItem>();
  doomed->Link(pointee.get());
  holder = *doomed;
  EXPECT_TRUE(holder.GetOutgoingLinks().contains(pointee.get()));
  doomed.reset();
  EXPECT_FALSE(pointee->GetIncomingLinks().contains(doomedAddress));
  // The holder got this link by assignment and not through Link, and has to be cleaned all the
  // same.
  pointee.reset();
  EXPECT_TRUE(holder.GetOutgoingLinks().isEmpty());
}

// Null and an object that is no group are turned down with false and leave no reference. Whether
// an object can be grouped depends on its class and on its drawing: the same wire class is
// groupable on a board and not without one.
TEST(ObjectRoot, GroupReferencesOnlyTakeGroupsOfGroupableObjects)
{
  oDrawing board(emBoard);
  tItem item(QString(), 0, &board);
  tItem notAGroup;
  EXPECT_FALSE(item.InsertToGroupsList(nullptr));
  EXPECT_FALSE(item.InsertToGroupsList(&notAGroup));
  EXPECT_FALSE(item.AddGroupRefUndoable(&notAGroup));
  EXPECT_FALSE(item.TakeFromGroupsList(&notAGroup));
  EXPECT_FALSE(item.HasGroupRefs());
  EXPECT_TRUE(item.GetGroupRefNames().isEmpty());
  // Lines are groupable on boards, unknown classes are not, nothing is outside a drawing.
  oWire line(&board);
  oWire looseLine;
  EXPECT_TRUE(line.IsGroupableType());
  EXPECT_FALSE(item.IsGroupableType());
  EXPECT_FALSE(looseLine.IsGroupableType());
}

// The table gives one byte of display bits for each layer, and 0x0E, with the lowest bit clear,
// already hides the wire. The filter and single layer mode can hide it too. Without a table the
// layer filter is not applied: that case refuses the layer and still expects the wire to be
// visible.
TEST(ObjectRoot, VisibilityTest)
{
  struct Case {
    const char* what;
    uint8_t tableByte; // 0: no table
    bool layerAllowed;
    bool singleLayer;
    bool typeAllowed;
    bool visible;
  } cases[] = {
      {"shown, allowed", 0x0F, true, false, true, true},
      {"no table", 0, false, false, true, true},
      {"second display bit missing", 0x0E, true, false, true, false},
      {"filter refuses the layer", 0x0F, false, false, true, false},
      {"single layer elsewhere", 0x0F, true, true, true, false},
      {"filter refuses the type", 0x0F, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oDrawing board(emBoard);
    oWire wire(&board);
    wire.layer = 1;
    cDrawingSettings& settings = board.GetSettings();
    cSelectionFilter& filter = *settings.GetSelectionFilter();
    if (!c.layerAllowed)
      filter.SetSelectableLayers(cLayerSet(16));
    if (!c.typeAllowed)
      filter.SetTypes(filter.GetTypes() - otLine);
    settings.SetSingleLayerMode(c.singleLayer);
    // Matters in single layer mode alone: the wire lies on layer 1, so with 16 as the current
    // layer it is hidden.
    settings.SetCurrentLayer(16);
    uint8_t table[256] = {};
    table[1] = c.tableByte;
    EXPECT_EQ(wire.IsVisible(c.tableByte ? table : nullptr), c.visible);
  }
  oWire loose;
  EXPECT_TRUE(loose.IsVisible(nullptr));
}

// The set follows the flags in the settings of the drawing: clearing lfUsable for layer 7 takes
// just that number out. Without a drawing there are no settings and no layer is allowed.
TEST(ObjectRoot, AllowedLayersFollowTheUsableBits)
{
  oDrawing board(emBoard);
  tItem item(QString(), 0, &board);
  EXPECT_EQ(item.GetAllowedLayers(), AllLayers);
  board.GetSettings().GetLayerInfo().flags[7] &= ~lfUsable;
  EXPECT_EQ(item.GetAllowedLayers(), AllLayers - 7);
  tItem loose;
  EXPECT_TRUE(loose.GetAllowedLayers().IsEmpty());
}

// Returns the layer on which the object blocks a polygon, or 0 for none. An object on the
// polygon's own layer blocks it, even for 99. Layer 20 blocks on 1 and on 16 but not on 17, layer
// 41 on 1 alone and layer 42 on 16 alone.
TEST(ObjectRoot, PolygonBlockingLayer)
{
  struct Case {
    int objectLayer, copper, expected;
  } cases[] = {
      {1, 1, 1},   {5, 5, 5},   {20, 1, 20}, {20, 16, 20}, {41, 1, 41}, {41, 16, 0},
      {42, 16, 42}, {42, 1, 0}, {20, 17, 0}, {21, 1, 0},   {99, 99, 99},
  };
  for (const Case& c : cases) {
    tItem item(QString(), c.objectLayer);
    EXPECT_EQ(item.GetPolygonBlockingLayer(c.copper), c.expected) << c.objectLayer << " " << c.copper;
  }
}

TEST(ObjectRoot, PropertyOwnerAndChangeableProperties)
{
  tBox element;
  tItem text(QStringLiteral("t"), 25, &element);
  // The same set class holds property kinds here instead of layers.
  text.supported = cLayerSet{pkSize, pkFont, cLayerSet::BSEND};
  struct Case {
    const char* what;
    oAny* object;
    int kind;
    bool strict;
    oAny* expected;
  } cases[] = {
      {"own kind", &text, pkSize, true, &text},
      {"unsupported, strict", &text, pkWidth, true, nullptr},
      {"unsupported, not strict", &text, pkWidth, false, &text},
      {"strict 116 is the object", &text, pkSelf, true, &text},
  };
  // The owner does not support these kinds, so the object answers for itself. Strict turns an
  // unsupported kind into null, except pkSelf, which is not in the supported set and still yields
  // the object.
  for (const Case& c : cases)
    EXPECT_EQ(c.object->GetPropertyOwner(c.kind, c.strict), c.expected) << c.what;

  // An owner that supports the kind takes the change.
  class tElement : public tBox
  {
  public:
    cLayerSet GetSupportedProperties() const override { return cLayerSet(pkSize); }
  } owner;
  tItem attribute(QStringLiteral("a"), 25, &owner);
  attribute.supported = cLayerSet(pkSize);
  // Both support the size, and the owner goes first.
  EXPECT_EQ(attribute.GetPropertyOwner(pkSize, true), &owner);
  EXPECT_EQ(attribute.GetInfoText(), QString());

  text.changeable = cLayerSet{pkLayer, pkSize, pkPopulate, cLayerSet::BSEND};
  EXPECT_TRUE(GetChangeableProperties(&text, cLayerSet()).IsEmpty());
  // The result is what is both asked for and changeable: pkLayer was not asked for, pkFont and 200
  // are not changeable.
  EXPECT_EQ(GetChangeableProperties(&text, cLayerSet{pkSize, pkFont, pkPopulate, 200, cLayerSet::BSEND}),
            (cLayerSet{pkSize, pkPopulate, cLayerSet::BSEND}));
}

// On layers 20 and 46 the size of the object does not matter and the whole drawing area is
// returned. On layer 1 the box is shifted by 10 in x, from 0..2 to 10..12.
TEST(ObjectRoot, RedrawAreaCoversEverythingForDimensionAndMilling)
{
  cTransformation shift(cRotation(0), 10, 0);
  struct Case {
    int layer;
    cBox expected;
  } cases[] = {
      {20, DrawingArea},
      {46, DrawingArea},
      {1, cBox(10, 0, 12, 2)},
  };
  for (const Case& c : cases) {
    tItem item(QString(), c.layer);
    item.box = cBox(0, 0, 2, 2);
    EXPECT_EQ(item.GetRedrawArea(shift), c.expected) << c.layer;
  }
  tItem empty;
  EXPECT_TRUE(empty.GetRedrawArea(shift).IsEmpty());
}

// With selectedOnly, 0x1 or 0x800 has to be set; without it 0x1 does not help and 0x100 is
// accepted. A hit sets 0x200 and all four bits of 0xF0, and a miss must leave them clear.
TEST(ObjectRoot, MarkAtPointInTheBase)
{
  struct Case {
    uint32_t flags;
    bool selectedOnly, expected;
  } cases[] = {
      {0x0, false, false}, {0x1, true, true}, {0x800, true, true}, {0x1, false, false}, {0x100, false, true},
  };
  for (const Case& c : cases) {
    tItem item;
    item.SetFlags(c.flags);
    uint8_t out = 0;
    EXPECT_EQ(item.MarkAtPoint(0, 0, AllLayers, c.selectedOnly, 0, out), c.expected) << c.flags;
    EXPECT_EQ(item.HasFlags(0x200), c.expected);
    EXPECT_EQ((item.GetFlags() & 0xF0) == 0xF0, c.expected);
  }
}

TEST(ObjectRootDeathTest, EmptyOnALeafIsAnInvalidCall)
{
  tItem item;
  // The text is a regular expression, so the parentheses are escaped.
  EXPECT_DEATH(item.Empty(), "invalid call to oAny::Empty \\(o_any\\)");
}

TEST(ObjectRoot, ChangesAreAnnouncedUpTheOwnerChain)
{
  tBox outer;
  tBox inner(QStringLiteral("inner"), &outer);
  tItem leaf(QStringLiteral("leaf"), 0, &inner);
  std::vector<const oAny*> announced;
  QMetaObject::Connection connection = QObject::connect(
      GetSettingsObserver(), &cLegacyObserverHelper::InformMod,
      [&announced](const oAny* object) { announced.push_back(object); });
  // Null stands for the object itself. The leaf, the inner box and the outer box each announce the
  // leaf, which gives three entries; the next call starts at the inner box and adds two, five in
  // all.
  leaf.NotifyChanged(nullptr);
  inner.NotifyChanged(&leaf);
  // The lambda refers to a local vector, so the connection must end before the test returns.
  QObject::disconnect(connection);
  // Each level of the chain announces the changed object once.
  EXPECT_EQ(announced, (std::vector<const oAny*>{&leaf, &leaf, &leaf, &leaf, &leaf}));
  EXPECT_EQ(inner.changes, 2);
  EXPECT_EQ(outer.changes, 2);
}
