/*
 * Exercises what contacts have in common, mostly through oSmd, because a bare oContact ends the
 * program in Duplicate, Exchange and WriteXml. Calls written as smd.oContact::Something run the
 * shared version without the oSmd override. Tests that undo something first wrap their object in a
 * tUndoableDrawing and make the change between BeginUndoStep and EndUndoStep. Objects are mostly
 * locals, so the order of declaration decides which of them outlives the others.
 */
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"
#include "model/o_board.h"
#include "model/o_multip.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_wire.h"
#include "recording_device.h"
#include "test_objects.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QString>

using TestObjects::tBox;
using TestObjects::tItem;
using TestObjects::tRecordingDevice;

using TestObjects::tUndoableDrawing;

TEST(Contact, IsAtItsCentreOnItsLayerOnAirwiresOrEverywhereFromLayer17)
{
  struct Case {
    int contactLayer;
    int32_t x, y;
    int layer;
    bool expected;
  };
  // The contact sits at 10,20 in each row. On layer 1 it answers for 1 and 19 but not for 16, and
  // one unit off in x or y is a miss even on 19. A contact on 17 also answers for layer 5, but
  // still just at its centre.
  const Case cases[] = {
      {1, 10, 20, 1, true},   {1, 10, 20, 16, false}, {1, 10, 20, 19, true},  {1, 11, 20, 1, false},
      {1, 10, 21, 19, false}, {16, 10, 20, 16, true}, {17, 10, 20, 5, true},  {17, 10, 21, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.contactLayer << " at " << c.x << "," << c.y << " on " << c.layer);
    oSmd smd;
    smd.Set(10, 20, 100, 100, c.contactLayer, 0, cRotation(), QStringLiteral("1"), true, true, true);
    EXPECT_EQ(smd.ConnectsAt(c.x, c.y, c.layer), c.expected);
  }
}

TEST(Contact, LockedFlagCountsInLibrariesTheElementsLockOnBoards)
{
  // In a library drawing the contact's own flag counts and changes with undo.
  {
    auto* library = new oLibrary;
    tUndoableDrawing d(library);
    // The box plays the contact's package, and its second argument is the parent. That parent, a
    // library here and an element in the next block, is what decides which lock counts.
    tBox package(QString(), library);
    oSmd smd(&package);
    EXPECT_FALSE(smd.IsLocked());
    d.drawing.BeginUndoStep(QStringLiteral("lock"));
    EXPECT_TRUE(smd.SetLocked(true));
    d.drawing.EndUndoStep();
    EXPECT_TRUE(smd.IsLocked());
    EXPECT_TRUE(smd.GetLockedFlag());
    d.Undo();
    EXPECT_FALSE(smd.IsLocked());
  }
  // Elsewhere the element that places the package decides; the own flag is ignored
  // and cannot be set.
  {
    oElement element;
    tBox package(QString(), &element);
    oSmd smd(&package);
    // The element is still unlocked here, so a contact that looked at its own flag would wrongly
    // report a lock.
    smd.SetLockedFlag(true);
    EXPECT_FALSE(smd.IsLocked());
    element.SetLocked(true);
    EXPECT_TRUE(smd.IsLocked());
    // The flag set above is cleared first, or the last check could not tell whether SetLocked left
    // it alone. SetLocked returns true even so, which means its result does not say that the flag
    // was stored.
    smd.SetLockedFlag(false);
    EXPECT_TRUE(smd.SetLocked(true));
    EXPECT_FALSE(smd.GetLockedFlag());
  }
  // Without an element there is no lock.
  oSmd loose;
  loose.SetLockedFlag(true);
  EXPECT_FALSE(loose.IsLocked());
}

TEST(Contact, SignalIsTheOwnerOfTheContactReference)
{
  oSignal signal;
  tBox notASignal;
  // The third argument is the owner. The three references cover an owner that is a signal, an
  // owner of another kind and no owner; the last two must give null just as a missing reference
  // does.
  tItem toSignal(QString(), 0, &signal);
  tItem toBox(QString(), 0, &notASignal);
  tItem orphan;
  oSmd smd;
  EXPECT_EQ(smd.Signal(), nullptr);
  smd.SetContactRef(&toSignal);
  EXPECT_EQ(smd.Signal(), &signal);
  smd.SetContactRef(&toBox);
  EXPECT_EQ(smd.Signal(), nullptr);
  smd.SetContactRef(&orphan);
  EXPECT_EQ(smd.Signal(), nullptr);
}

TEST(Contact, EqualityComparesEverySharedFieldButTheLock)
{
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, so a row can carry its own
    // change.
    void (*change)(oSmd&);
    bool equal;
  };
  // A new field that takes part in the comparison needs a row here. Each row alters one thing: the
  // x row repeats y as 2000, and the size row goes from 200 to 201 in one direction.
  const Case cases[] = {
      {"same", [](oSmd&) {}, true},
      {"locked", [](oSmd& s) { s.SetLockedFlag(true); }, true},
      {"name", [](oSmd& s) { s.SetName(QStringLiteral("B")); }, false},
      {"x", [](oSmd& s) { s.SetCenter(1, 2000); }, false},
      {"y", [](oSmd& s) { s.SetCenter(1000, 1); }, false},
      {"rotation", [](oSmd& s) { s.SetRotation(cRotation(1024)); }, false},
      {"stop", [](oSmd& s) { s.SetStop(false); }, false},
      {"thermals", [](oSmd& s) { s.SetThermals(false); }, false},
      {"size", [](oSmd& s) { s.SetSize(400, 201); }, false},
      {"layer", [](oSmd& s) { s.SetLayer(16); }, false},
      {"roundness", [](oSmd& s) { s.SetRoundness(26); }, false},
      {"cream", [](oSmd& s) { s.SetCream(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oSmd a, b;
    for (oSmd* s : {&a, &b})
      s->Set(1000, 2000, 400, 200, 1, 25, cRotation(512), QStringLiteral("A"), true, true, true);
    c.change(b);
    // Asked both ways round, since a comparison that checks a field on one side could give
    // different answers.
    EXPECT_EQ(a.Equals(&b), c.equal);
    EXPECT_EQ(b.Equals(&a), c.equal);
  }
  oSmd smd;
  tItem other(QStringLiteral("A"));
  EXPECT_FALSE(smd.Equals(&other));
  EXPECT_FALSE(smd.Equals(nullptr));
}

TEST(Contact, CopyKeepsTheSignalLinkButNotTheAttachedWires)
{
  oSignal signal;
  tItem reference(QString(), 0, &signal);
  tItem wire(QStringLiteral("w"), 1);
  oSmd smd;
  smd.Set(1000, 2000, 400, 200, 16, 25, cRotation(512), QStringLiteral("A"), false, false, false);
  smd.SetLockedFlag(true);
  smd.SetContactRef(&reference);
  smd.AttachWire(&wire);
  std::unique_ptr<oAny> copy(smd.Duplicate());
  ASSERT_NE(copy->ToSmd(), nullptr);
  // The wires are attached to the original alone and the copy still equals it, so equality does
  // not look at them. It ignores the lock too, which is why the flag is checked separately below.
  EXPECT_TRUE(copy->Equals(&smd));
  EXPECT_TRUE(copy->ToSmd()->GetLockedFlag());
  EXPECT_EQ(copy->Signal(), &signal);
  EXPECT_EQ(copy->ToSmd()->GetAttachedWires(), nullptr);
  // Attaching creates the container once; clearing removes it.
  smd.AttachWire(&wire);
  ASSERT_NE(smd.GetAttachedWires(), nullptr);
  // The same wire was attached before the copy was made and again after it, and both count: 1 + 1
  // = 2. Attaching does not look for duplicates.
  EXPECT_EQ(smd.GetAttachedWires()->Count(), 2);
  // The wire is a local of this test, so clearing drops the container but must not delete what it
  // held.
  smd.ClearAttachedWires();
  EXPECT_EQ(smd.GetAttachedWires(), nullptr);
}

TEST(Contact, NameStopAndThermalsChangeWithUndo)
{
  auto* box = new tBox;
  tUndoableDrawing d(box);
  oDrawing& drawing = d.drawing;
  auto* smd = new oSmd(box);
  box->children.InsertBefore(smd, nullptr);
  smd->Set(0, 0, 100, 200, 1, 0, cRotation(), QStringLiteral("A"), true, true, true);

  // Read after the setup, so that inserting and setting the SMD do not count as changes.
  const int changesBefore = box->changes;
  drawing.BeginUndoStep(QStringLiteral("same"));
  smd->ChangeName(QStringLiteral("A"));
  smd->ChangeStop(true);
  smd->ChangeThermals(true);
  drawing.EndUndoStep();
  EXPECT_EQ(box->changes, changesBefore); // equal values change nothing

  drawing.BeginUndoStep(QStringLiteral("change"));
  smd->ChangeName(QStringLiteral("B"));
  smd->ChangeStop(false);
  smd->ChangeThermals(false);
  drawing.EndUndoStep();
  EXPECT_GT(box->changes, changesBefore);
  EXPECT_EQ(smd->GetName(), QStringLiteral("B"));
  EXPECT_FALSE(smd->GetStop());
  EXPECT_FALSE(smd->GetThermals());

  // One Undo restores all three values because they were changed within one step.
  d.Undo();
  EXPECT_EQ(smd->GetName(), QStringLiteral("A"));
  EXPECT_TRUE(smd->GetStop());
  EXPECT_TRUE(smd->GetThermals());
}

TEST(Contact, TransformKeepsOnlyTheEffectiveAngle)
{
  struct Case {
    uint16_t own, turn;
    int32_t x, y;
    uint16_t angle;
  };
  // A full turn is 4096, so 1024 is a quarter: 100,200 goes to -200,100. Angles wrap, 3072 + 2048
  // = 5120 becoming 1024. A mirror negates x and takes the angle from 2048: 2048 - 512 = 1536.
  // With mirror and quarter turn together, 512 + 1024 = 1536 is turned first and then mirrored to
  // 512.
  const Case cases[] = {
      {0, 1024, -200, 100, 1024},
      {512, 1024, -200, 100, 1536},
      {3072, 2048, -100, -200, 1024},
      {512, cRotation::MirrorBit, -100, 200, 1536},
      {512, uint16_t(cRotation::MirrorBit | 1024), 200, 100, 512},
      {0, cRotation::SpinBit, 100, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own << " by " << c.turn);
    oSmd smd;
    smd.Set(100, 200, 10, 10, 1, 0, cRotation(c.own), QStringLiteral("1"), true, true, true);
    const cTransformation t(cRotation(c.turn), 0, 0);
    EXPECT_TRUE(smd.oContact::Transform(&t));
    int32_t x, y;
    smd.GetCenter(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    // The whole word is compared, so a mirror or spin bit left in the contact's rotation would
    // fail here.
    EXPECT_EQ(smd.GetRotation().word, c.angle);
  }
  oSmd smd;
  smd.Set(100, 200, 10, 10, 1, 0, cRotation(512), QStringLiteral("1"), true, true, true);
  EXPECT_TRUE(smd.Transform(nullptr));
  EXPECT_EQ(smd.GetRotation().word, 512);
  EXPECT_EQ(smd.GetLayer(), 1);
}

TEST(Contact, DrawsTheAttachedWiresWithTheSameTransformation)
{
  oSmd smd;
  tRecordingDevice device;
  smd.oContact::Draw(device, nullptr, IdentityTransformation);
  EXPECT_TRUE(device.calls.empty());
  oWire wire;
  wire.Set(0, 0, 1000, 0, 100, 1, 0);
  smd.AttachWire(&wire);
  // The shift by 50,60 moves the wire's start from 0,0 to 50,60 and its end from x 1000 to 1050,
  // which is the value recorded in a.
  smd.oContact::Draw(device, nullptr, cTransformation(cRotation(), 50, 60));
  const auto lines = device.Of(QStringLiteral("Line"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].x, 50);
  EXPECT_EQ(lines[0].y, 60);
  EXPECT_EQ(lines[0].a, 1050);
  // The wire is declared after the SMD and is destroyed before it, so it is detached while it
  // still exists.
  smd.ClearAttachedWires();
}

TEST(ContactDeathTest, TheAbstractOperationsAreInvalidCalls)
{
  oContact contact;
  // Each death check runs its statement in a child process, so the contact is still usable for the
  // next one. The parentheses are escaped because the expected text is a regular expression.
  EXPECT_DEATH(contact.Duplicate(), "invalid call to oContact::Duplicate \\(o_contac\\)");
  oSmd smd;
  EXPECT_DEATH(contact.Exchange(&smd), "invalid call to oContact::Exchange \\(o_contac\\)");
  QString text;
  cXmlWriter writer(&text, false);
  EXPECT_DEATH(contact.WriteXml(writer), "invalid call to oContact::WriteXml \\(o_contac\\)");
}

TEST(Contact, AnAssignedContactHasNoAttachedWires)
{
  oWire wire;
  oSmd source, target;
  source.Set(5, 6, 10, 10, 1, 0, cRotation(), QStringLiteral("S"), true, true, true);
  source.AttachWire(&wire);
  // The target gets a wire of its own first, so that the copy has something to drop.
  target.AttachWire(&wire);
  target.CopyFrom(source);
  EXPECT_EQ(target.GetName(), QStringLiteral("S"));
  EXPECT_EQ(target.GetAttachedWires(), nullptr);
  ASSERT_NE(source.GetAttachedWires(), nullptr) << "the source keeps its own";
  EXPECT_EQ(source.GetAttachedWires()->Count(), 1);
  source.ClearAttachedWires();
}

TEST(Contact, UnitesItsOutlineWithTheFirstPolygonOfTheLayer)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  oBoard* board = drawing.GetBoard();
  // A 1 mm square polygon on the bottom and one on the top, and an SMD at its corner.
  auto polygonOn = [&](int layer) {
    auto* polygon = new oPolygon(board);
    polygon->layer = layer;
    const int32_t corners[][2] = {{0, 0}, {320000, 0}, {320000, 320000}, {0, 320000}};
    for (int i = 0; i < 4; ++i) {
      auto* edge = new oWire(polygon);
      // The index wraps at the last corner, (3 + 1) % 4 = 0, which closes the outline.
      edge->Set(corners[i][0], corners[i][1], corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], 10000, layer, 0);
      polygon->Insert(edge);
    }
    board->Insert(polygon);
    return polygon;
  };
  oPolygon* bottom = polygonOn(16);
  oPolygon* top = polygonOn(1);
  oSmd smd(board);
  // Centred on the polygon's corner, the SMD reaches from 270000 to 370000 both ways, so it
  // overlaps the square and also sticks out of it.
  smd.Set(320000, 320000, 100000, 100000, 1, 0, cRotation(), QStringLiteral("1"), true, true, true);
  oContainer none, bottomOnly, both;
  bottomOnly.Add(bottom);
  both.Add(bottom);
  both.Add(&smd);
  both.Add(top);
  EXPECT_EQ(UnitePolygonOutlines(&smd, 0, 1, 0, nullptr, IdentityTransformation), nullptr);
  EXPECT_EQ(UnitePolygonOutlines(&smd, 0, 1, 0, &none, IdentityTransformation), nullptr);
  EXPECT_EQ(UnitePolygonOutlines(&smd, 0, 1, 0, &bottomOnly, IdentityTransformation), nullptr);

  // To reach the top polygon, the search has to pass a polygon of another layer and the contact
  // itself.
  const tContourList united = UnitePolygonOutlines(&smd, 0, 1, 0, &both, IdentityTransformation);
  ASSERT_TRUE(united);
  EXPECT_TRUE(united->Next()->IsTerminator()) << "one contour";
  EXPECT_FALSE(united->IsClockwise()) << "reversed";
  EXPECT_TRUE(united->ContainsPoint(160000, 160000, 0, false)) << "the polygon's inside, not just its edges";
  EXPECT_TRUE(united->ContainsPoint(360000, 360000, 0, false)) << "the contact";
  EXPECT_FALSE(united->ContainsPoint(500000, 160000, 0, false));

  // Mirrored, the bottom polygon stands for the top layer and is moved with the mirror.
  const cTransformation mirror(cRotation(cRotation::MirrorBit), 0, 0);
  oSmd corner(board);
  corner.Set(0, 320000, 100000, 100000, 1, 0, cRotation(), QStringLiteral("2"), true, true, true);
  const tContourList mirrored = UnitePolygonOutlines(&corner, 0, 1, 0, &bottomOnly, mirror);
  ASSERT_TRUE(mirrored);
  EXPECT_TRUE(mirrored->ContainsPoint(-160000, 160000, 0, false));
  EXPECT_TRUE(mirrored->ContainsPoint(40000, 360000, 0, false)) << "the contact, not mirrored";
}
