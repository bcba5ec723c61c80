#include "message_answers.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/parsexml.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_group.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_multip.h"
#include "model/o_schema.h"
#include "model/o_signal.h"
#include "model/o_net.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "editor/drawwindow.h"
#include "model/o_wire.h"
#include "model/properties.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

using namespace TestObjects;

namespace GroupTest {

// A placed leaf: a point with a rotation that transforms through the undoable change.
class tPiece : public tItem
{
public:
  explicit tPiece(const QString& name, int32_t x = 0, int32_t y = 0) : tItem(name), x(x), y(y) {}
  tPiece(const tPiece& other) = default;
  // The copy includes the recorded calls and the lock state, not just the position.
  oAny* Duplicate() const override { return new tPiece(*this); }
  // Swaps position and rotation and nothing else, so counters, recorded values and the lock state
  // stay with their object. The other object must be a tPiece, since the cast is not checked.
  void Exchange(oAny* other) override
  {
    auto* piece = static_cast<tPiece*>(other);
    std::swap(x, piece->x);
    std::swap(y, piece->y);
    std::swap(rotation, piece->rotation);
  }
  cRotation GetRotation() const override { return rotation; }
  uint32_t GetPickMask() const override { return pickMask; }
  bool IsLocked() const override { return locked; }
  // Reports whether the state changed; the group builds its own answer from this.
  bool SetLocked(bool on) override
  {
    const bool changed = locked != on;
    locked = on;
    return changed;
  }
  // The box reaches 10 units to each side, so a piece at (100, 50) covers (90, 40) to (110, 60).
  cBox GetBoundingBox() const override { return cBox(x - 10, y - 10, x + 10, y + 10); }
  void TransformUndoable(const cTransformation& transformation, bool flag) override
  {
    // Counted before the change, so a test can tell a piece that was never asked from one whose
    // transformation had no effect.
    ++transforms;
    // The change runs inside the undoable wrapper, so position and rotation are recorded together.
    ModifyObjectUndoable(this, [this, &transformation] {
      transformation.TransformPoint(x, y);
      rotation.Concatenate(transformation.rotation);
    });
  }
  void ChangeWidth(int value) override { widths.push_back(value); }
  void ChangeRatio(int value) override { ratios.push_back(value); }
  // Keeps the new layer together with the deferral count at that moment, which shows whether
  // optimisation was being held back while the members changed.
  void ChangeLayer(int value) override
  {
    layer = value;
    deferredWhileChanged.push_back(OptimizeDeferral);
  }
  bool ApplyConnections(oAny*) override
  {
    ++connectionRequests;
    return acceptsConnections;
  }
  void SetConnectionMark(oAny*, bool on) override { connectionMarks.push_back(on); }
  // Ignores the point and the layers. It flags the pieces in marksAlso even when it answers false,
  // so a test can change the group's members during the walk.
  bool MarkAtPoint(int32_t, int32_t, const cLayerSet&, bool, int, uint8_t&) override
  {
    ++markRequests;
    for (oAny* other : marksAlso)
      other->SetFlags(ofMarkedInside);
    return marks;
  }

  int32_t x, y;
  cRotation rotation;
  uint32_t pickMask = 0x80;
  bool locked = false;
  int transforms = 0;
  std::vector<int> widths;
  std::vector<int> ratios;
  std::vector<int32_t> deferredWhileChanged;
  // The answer given to ApplyConnections. Refused requests are counted too.
  bool acceptsConnections = true;
  int connectionRequests = 0;
  // One entry for each call, in order, so switching on and then off reads as true, false.
  std::vector<bool> connectionMarks;
  bool marks = false;
  // Pieces flagged as a side effect of marking this one; not owned.
  std::vector<oAny*> marksAlso;
  int markRequests = 0;
};

// A signal that answers for the net class of its children and records what it was
// asked to optimise.
class tRecordingSignal : public oSignal
{
public:
  explicit tRecordingSignal(const QString& name, bool classChangeable = true) : classChangeable(classChangeable)
  {
    SetName(name);
  }
  cLayerSet GetSupportedProperties() const override
  {
    return cLayerSet{pkClass};
  }
  // Refuses the net class alone, and only when built that way. Other kinds are accepted.
  bool CanChangeProperty(int kind) const override { return kind != pkClass || classChangeable; }
  // Three sample layers stand for the full set: a set with 1, 16 and 255 is noted as "all", while
  // a set with just layer 1 is noted as "some".
  void Optimize(const cLayerSet& layers) override
  {
    optimized.push_back(layers.Contains(1) && layers.Contains(16) && layers.Contains(255) ? "all" : "some");
  }

  bool classChangeable;
  std::vector<std::string> optimized;
};

// A board that records which elements it brought up to date after a turn.
class tBoard : public oBoard
{
public:
  // Notes the element name instead of doing the snapping, so a test sees which elements were
  // chosen and in which order.
  void SnapSignalsToContacts(oElement* element) override { updated.push_back(element->GetName()); }
  // Gives the same partner for any object. Null, the default, stands for a board without a
  // schematic.
  oDrawing* GetPartnerDrawing(oAny*) override { return partner; }
  // Two names trigger the negative results a deletion can return: -1 refuses this one object, -2
  // cancels the whole operation. Other objects are deleted by the real board.
  int DeleteChild(oAny* child, int single, bool wholePart) override
  {
    if (child->GetName() == QLatin1String("stubborn"))
      return -1;
    if (child->GetName() == QLatin1String("cancel"))
      return -2;
    return oBoard::DeleteChild(child, single, wholePart);
  }
  std::vector<QString> updated;
  // Set by tests that need a schematic next to the board; not owned.
  oDrawing* partner = nullptr;
};

// A signal-like container: not pickable as a whole, so the walk enters it.
class tSignal : public tBox
{
public:
  using tBox::tBox;
};

struct tBoardFixture {
  oDrawing drawing;
  // Handed to the drawing in the constructor and not deleted by the fixture. One test points this
  // at another board, after which the helpers below add to that one.
  tBoard* board = new tBoard;

  tBoardFixture() { drawing.InstallRootObject(board); }

  // Adds the object to the given owner, or to the board if there is none, and returns it with its
  // own type so that creation and use fit on one line.
  template <class T>
  T* Put(T* object, oAny* owner = nullptr)
  {
    (owner ? owner : board)->Add(object);
    return object;
  }
  tPiece* Piece(const char* name, int32_t x = 0, int32_t y = 0, oAny* owner = nullptr)
  {
    return Put(new tPiece(QString::fromLatin1(name), x, y), owner);
  }
  oElement* Element(const char* name, cRotation rotation = cRotation())
  {
    auto* element = new oElement;
    element->SetName(QString::fromLatin1(name));
    element->SetRotation(rotation);
    // Added last, when name and rotation are already set.
    return Put(element);
  }
};

// Ends the test process when a walk that must end has not ended in time, so that a
// loop that never ends fails instead of blocking the run.
class tWatchdog
{
public:
  // The thread starts in the initialiser list and waits until the destructor reports the end or
  // the time runs out.
  explicit tWatchdog(const char* what, int seconds = 20)
      : m_thread([this, what, seconds] {
          std::unique_lock<std::mutex> lock(m_mutex);
          // The condition is tested before waiting and after each wake-up. A walk that ends before
          // the thread gets here is therefore noticed, and a stray wake-up does no harm. The
          // result is false only when time runs out with the flag still unset.
          if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) {
            std::fprintf(stderr, "%s did not end\n", what);
            // Ends the process at once without running destructors, because the main thread is
            // still inside the loop and cannot be unwound.
            std::_Exit(1);
          }
        })
  {
  }
  ~tWatchdog()
  {
    {
      // The lock must be released before the join below: the waiting thread needs the mutex to
      // wake up, and holding it here would block both threads.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_finished = true;
    }
    m_done.notify_one();
    // A std::thread that is still joinable when destroyed terminates the program, so the join is
    // needed even after a normal end.
    m_thread.join();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_finished = false;
  // Must stay the last member. Members are built in order of declaration, and the thread uses the
  // mutex, the condition and the flag as soon as it starts.
  std::thread m_thread;
};

// Converts to std::string so that a failed comparison prints readable names.
std::vector<std::string> Names(const std::vector<oAny*>& objects)
{
  std::vector<std::string> names;
  for (const oAny* object : objects)
    names.push_back(object->GetName().toStdString());
  return names;
}

// Goes through the child lists one after another, so the order is that of the lists and not of
// insertion: an element added before a piece still comes after it.
std::vector<std::string> BoardNames(oAny* board)
{
  std::vector<oAny*> objects;
  for (cObjectList* list : board->GetChildLists())
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
      objects.push_back(object);
  return Names(objects);
}

} // namespace GroupTest

using namespace GroupTest;

// Linked groups find their members from the flag bits alone.
TEST(Groups, LinkedGroupIteratesExactlyTheFlaggedObjects)
{
  struct Case {
    const char* title;
    // Flags by object name. Objects not named here stay unflagged.
    std::map<std::string, uint32_t> flags;
    std::vector<std::string> members;
  };
  const std::vector<Case> cases = {
      {"nothing flagged", {}, {}},
      {"selected leaves in list order", {{"a", 0xF}, {"c", 0x1}}, {"a", "c"}},
      {"a wire end marked to move", {{"b", 0x10}}, {"b"}},
      {"signal marked inside is entered, not produced", {{"sig", 0x400}, {"s2", 0xF}}, {"s2"}},
      {"signal with own bits and no container mark is produced", {{"sig", 0x1}}, {"sig"}},
      {"unmarked signal hides its flagged children", {{"s1", 0xF}}, {}},
      // The board lists its plain objects before its elements.
      {"element produced, then its flagged children", {{"E", 0xF}, {"e1", 0x1}, {"c", 0x1}}, {"c", "E", "e1"}},
      {"element only marked inside is entered", {{"E", 0x400}, {"e2", 0x1}}, {"e2"}},
      {"persistent-group mark counts", {{"b", 0x800}}, {"b"}},
      {"bits outside the mask do not count", {{"a", 0x1000}}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.title);
    tBoardFixture fixture;
    std::map<std::string, oAny*> objects;
    objects["a"] = fixture.Piece("a");
    objects["b"] = fixture.Piece("b");
    auto* signal = fixture.Put(new tSignal("sig"));
    objects["sig"] = signal;
    objects["s1"] = fixture.Piece("s1", 0, 0, signal);
    objects["s2"] = fixture.Piece("s2", 0, 0, signal);
    oElement* element = fixture.Element("E");
    objects["E"] = element;
    objects["e1"] = fixture.Piece("e1", 0, 0, element);
    objects["e2"] = fixture.Piece("e2", 0, 0, element);
    objects["c"] = fixture.Piece("c");

    // Created when all objects are in place but before any flag is set.
    oGroup group(fixture.board, true);
    // Bit 0x1000 lies just above this mask, which is why the last case has no members.
    EXPECT_EQ(group.GetMask(), 0xFFFu);
    for (const auto& [name, bits] : test.flags)
      objects[name]->SetFlags(bits);
    EXPECT_EQ(Names(group.GetMembers()), test.members);
    EXPECT_EQ(group.GetMemberCount(), int(test.members.size()));
    EXPECT_EQ(group.Empty(), test.members.empty());
  }
}

// A group built on a single object links to the owner of that object and uses its own range of
// marks, apart from the selection bits.
TEST(Groups, ObjectGroupHoldsItsObjectAndWhatGainsItsMark)
{
  tBoardFixture fixture;
  auto* signal = fixture.Put(new tSignal("sig"));
  tPiece* wire = fixture.Piece("w", 0, 0, signal);
  tPiece* other = fixture.Piece("x", 0, 0, signal);
  // Stale marks, set before the group exists. Creation must clear them down to the plain member
  // mark, which the flag check below shows.
  wire->SetFlags(0x3F0);
  other->SetFlags(0x1);

  // Held by a pointer so that the group can be ended in the middle of the test.
  auto group = std::make_unique<oGroup>(wire, false);
  EXPECT_EQ(group->GetMask(), 0x3F0u);
  EXPECT_EQ(group->GetLinkedObject(), signal);
  EXPECT_EQ(Names(group->GetMembers()), std::vector<std::string>{"w"});
  EXPECT_EQ(wire->GetFlags(), uint32_t(ofMarked));
  EXPECT_TRUE(signal->HasFlags(ofMarkedInside));

  // Marking a sibling adds it without a call on the group.
  other->SetFlags(ofMarked);
  EXPECT_EQ(Names(group->GetMembers()), (std::vector<std::string>{"w", "x"}));

  // Destruction removes the member and point marks and nothing else.
  other->SetFlags(0x1000);
  group.reset();
  EXPECT_EQ(wire->GetFlags(), 0u);
  // SetFlags adds bits: 0x1, the member mark and 0x1000 were set in turn. Ending the group takes
  // the member mark away and leaves 0x1001.
  EXPECT_EQ(other->GetFlags(), 0x1001u);
  EXPECT_FALSE(signal->HasFlags(ofMarkedInside));
}

TEST(Groups, FreshLinkedGroupIsEmptyWithTheEmptyBox)
{
  tBoardFixture fixture;
  // Sets all bits of the linked group's mask beforehand, so an empty group proves that creation
  // cleared them.
  fixture.Piece("a")->SetFlags(0xFFF);
  oGroup group(fixture.board, true);
  EXPECT_TRUE(group.Empty());
  const cBox box = group.GetBoundingBox();
  // The minimum lies above the maximum, so uniting by minimum and maximum with any real box yields
  // just that box.
  EXPECT_EQ(box, cBox(640000000, 640000000, -640000000, -640000000));
}

// While the first member is visited, the second leaves the list and the third loses its flags. The
// walk must cope with both and visit neither.
TEST(Groups, WalkSkipsMembersTakenOutOrReleasedOnTheWay)
{
  tBoardFixture fixture;
  tPiece* a = fixture.Piece("a");
  tPiece* b = fixture.Piece("b");
  tPiece* c = fixture.Piece("c");
  oGroup group(fixture.board, true);
  for (tPiece* piece : {a, b, c})
    piece->SetFlags(0xF);
  std::vector<std::string> seen;
  for (cGroupIterator it(group); oAny* member = it.Current(); it.Next()) {
    seen.push_back(member->GetName().toStdString());
    if (member == a) {
      fixture.board->Take(b); // a hole in a pinned list
      c->ClearFlags(0xF);
    }
  }
  EXPECT_EQ(seen, std::vector<std::string>{"a"});
  EXPECT_EQ(BoardNames(fixture.board), (std::vector<std::string>{"a", "c"}));
  // Take removed the piece from the board without deleting it, so the test has to delete it.
  delete b;
}

TEST(Groups, BoxesAndExtentsUniteTheMembers)
{
  tBoardFixture fixture;
  tPiece* a = fixture.Piece("a", 0, 0);
  tPiece* b = fixture.Piece("b", 100, 50);
  fixture.Piece("c", 1000, 1000);
  oGroup group(fixture.board, true);
  a->SetFlags(0xF);
  b->SetFlags(0xF);
  // The boxes are (-10, -10) to (10, 10) and (90, 40) to (110, 60). The unflagged piece at (1000,
  // 1000) must not widen the result.
  EXPECT_EQ(group.GetBoundingBox(), cBox(-10, -10, 110, 60));
}

TEST(Groups, PropertyChangesGoToEachMembersPropertyOwner)
{
  tBoardFixture fixture;
  tPiece* a = fixture.Piece("a");
  tPiece* b = fixture.Piece("b");
  oGroup group(fixture.board, true);
  a->SetFlags(0xF);
  b->SetFlags(0xF);
  // 640 does not fit into 8 bits, so this also shows that widths are passed on whole, unlike the
  // ratio below.
  group.ChangeWidth(640);
  group.ChangeRatio(0x1FF);
  EXPECT_EQ(a->widths, std::vector<int>{640});
  EXPECT_EQ(b->widths, std::vector<int>{640});
  // The 8-bit kinds pass only the low byte.
  EXPECT_EQ(a->ratios, std::vector<int>{0xFF});
  // The group stands as the property owner itself and hands changes on to its members.
  EXPECT_EQ(group.GetPropertyOwner(pkWidth, true), &group);
  EXPECT_TRUE(group.CanChangeProperty(pkWidth));
  EXPECT_TRUE(group.CanChangeProperty(pkClass));
}

TEST(Groups, TransformLeavesLockedMembersWhereTheyAre)
{
  tBoardFixture fixture;
  tPiece* a = fixture.Piece("a", 100, 0);
  tPiece* b = fixture.Piece("b", 200, 0);
  b->locked = true;
  oGroup group(fixture.board, true);
  a->SetFlags(0xF);
  b->SetFlags(0xF);
  cTransformation turn;
  // The arguments after the rotation are the target point and then the reference point. Both are
  // the origin here, so (100, 0) turns to (0, 100).
  turn.Init(cRotation(cRotation::QuarterTurn), 0, 0, 0, 0);
  group.TransformUndoable(turn, false);
  EXPECT_EQ(std::make_pair(a->x, a->y), std::make_pair(0, 100));
  EXPECT_EQ(a->rotation.word, cRotation::QuarterTurn);
  EXPECT_EQ(std::make_pair(b->x, b->y), std::make_pair(200, 0));
  // A locked member is not asked at all, rather than asked and left unchanged.
  EXPECT_EQ(b->transforms, 0);
}

TEST(Groups, LockingReportsWhetherAnythingChanged)
{
  tBoardFixture fixture;
  tPiece* a = fixture.Piece("a");
  tPiece* b = fixture.Piece("b");
  oGroup group(fixture.board, true);
  a->SetFlags(0xF);
  EXPECT_TRUE(group.SetLocked(true));
  EXPECT_TRUE(a->locked);
  EXPECT_FALSE(b->locked);
  // The piece is locked already, so a second request changes nothing and must say so.
  EXPECT_FALSE(group.SetLocked(true));
}

// One refusing signal is enough to refuse the class for the whole group, but only once one of its
// pieces is a member.
TEST(Groups, ANetClassChangeFailsWhenAMembersSignalRefusesIt)
{
  tBoardFixture fixture;
  auto* willing = fixture.Put(new tRecordingSignal("GND"));
  auto* refusing = fixture.Put(new tRecordingSignal("VCC", false));
  tPiece* a = fixture.Piece("a", 0, 0, willing);
  tPiece* b = fixture.Piece("b", 0, 0, refusing);
  oGroup group(fixture.board, true);
  // The signals hold selected objects: the walk enters them.
  willing->SetFlags(ofContainsSelected);
  refusing->SetFlags(ofContainsSelected);
  a->SetFlags(0xF);
  // The refusing signal is entered by the walk but has no flagged piece yet, so it has no say.
  EXPECT_TRUE(group.CanChangeProperty(pkClass));
  b->SetFlags(0xF);
  EXPECT_FALSE(group.CanChangeProperty(pkClass));
  EXPECT_TRUE(group.CanChangeProperty(pkWidth)) << "other kinds never fail at the group";
}

TEST(Groups, ALayerChangeOptimisesTheSignalsAfterAllMembersMoved)
{
  // Two pieces belong to the signal and one lies on the board without a signal, so the layer
  // change must also work where there is nothing to optimise.
  tBoardFixture fixture;
  auto* signal = fixture.Put(new tRecordingSignal("GND"));
  tPiece* a = fixture.Piece("a", 0, 0, signal);
  tPiece* b = fixture.Piece("b", 0, 0, signal);
  tPiece* loose = fixture.Piece("c");
  oGroup group(fixture.board, true);
  signal->SetFlags(ofContainsSelected);
  for (tPiece* piece : {a, b, loose})
    piece->SetFlags(0xF);
  group.ChangeLayer(0x110);
  // Every member changed while optimisations waited, with the low byte of the layer.
  for (tPiece* piece : {a, b, loose}) {
    EXPECT_EQ(piece->layer, 0x10) << piece->name.toStdString();
    EXPECT_EQ(piece->deferredWhileChanged, std::vector<int32_t>{1}) << piece->name.toStdString();
  }
  // The deferral count has to return to zero, or later optimisations would stay held back.
  EXPECT_EQ(OptimizeDeferral, 0);
  // Then the signal is optimised on all layers, once for each member it holds.
  EXPECT_EQ(signal->optimized, (std::vector<std::string>{"all", "all"}));
}

// Compares each member's owner with the one just before it. The order a1, a2, b1, b2 therefore
// gives one call for each signal, where a layer change gives one for each member.
TEST(Groups, OptimizingSkipsTheOwnerOfTheMemberJustBefore)
{
  tBoardFixture fixture;
  auto* first = fixture.Put(new tRecordingSignal("A"));
  auto* second = fixture.Put(new tRecordingSignal("B"));
  oGroup group(fixture.board, true);
  first->SetFlags(ofContainsSelected);
  second->SetFlags(ofContainsSelected);
  for (tPiece* piece : {fixture.Piece("a1", 0, 0, first), fixture.Piece("a2", 0, 0, first),
                        fixture.Piece("b1", 0, 0, second), fixture.Piece("b2", 0, 0, second)})
    piece->SetFlags(0xF);
  group.Optimize(cLayerSet{1});
  EXPECT_EQ(first->optimized, std::vector<std::string>{"some"});
  EXPECT_EQ(second->optimized, std::vector<std::string>{"some"});
}

TEST(Groups, ConnectionsStopAtTheFirstMemberThatRefuses)
{
  const struct {
    const char* title;
    std::vector<bool> accepts;
    bool result;
    // Number of requests each piece should have received. The 0 entries prove that the walk
    // stopped.
    std::vector<int> asked;
  } cases[] = {
      {"all accept", {true, true, true}, true, {1, 1, 1}},
      {"the second refuses", {true, false, true}, false, {1, 1, 0}},
      {"the first refuses", {false, true, true}, false, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    tBoardFixture fixture;
    std::vector<tPiece*> pieces = {fixture.Piece("a"), fixture.Piece("b"), fixture.Piece("c")};
    oGroup group(fixture.board, true);
    for (size_t i = 0; i < pieces.size(); ++i) {
      pieces[i]->SetFlags(0xF);
      pieces[i]->acceptsConnections = c.accepts[i];
    }
    // The pieces ignore the argument, so null will do.
    EXPECT_EQ(group.ApplyConnections(nullptr), c.result);
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i]->connectionRequests, c.asked[i]) << i;
      // An accepted member is marked on; at the end every member is marked off.
      std::vector<bool> marks;
      if (c.asked[i] && c.accepts[i])
        marks.push_back(true);
      marks.push_back(false);
      // If the second piece refuses, the first has on and off, while the second and third have off
      // alone: the final clearing also reaches members that were never asked.
      EXPECT_EQ(pieces[i]->connectionMarks, marks) << i;
    }
  }
}

TEST(Groups, MarkingAtAPointAsksEachMemberOnce)
{
  // An object group: a member that an earlier member's marking flagged is not asked.
  {
    tBoardFixture fixture;
    tPiece* a = fixture.Piece("a");
    tPiece* b = fixture.Piece("b");
    tPiece* c = fixture.Piece("c");
    oGroup group(a, false);
    // These two pieces join the group through their marks alone, without a call on the group.
    b->SetFlags(ofMarked);
    c->SetFlags(ofMarked);
    a->marks = true;
    // Marking the first piece flags the second during the walk, before its turn comes.
    a->marksAlso = {b};
    uint8_t flag = 0;
    EXPECT_TRUE(group.MarkAtPoint(0, 0, cLayerSet(), false, 0, flag));
    EXPECT_EQ(a->markRequests, 1);
    EXPECT_EQ(b->markRequests, 0);
    EXPECT_EQ(c->markRequests, 1);
    EXPECT_TRUE(a->HasFlags(ofMarkedInside)) << "a member that marked carries the mark";
    EXPECT_FALSE(c->HasFlags(ofMarkedInside)) << "one that did not, does not";
  }
  // A linked group asks every member, marked or not; nothing marked answers false.
  {
    tBoardFixture fixture;
    tPiece* a = fixture.Piece("a");
    tPiece* b = fixture.Piece("b");
    oGroup group(fixture.board, true);
    a->SetFlags(0xF);
    b->SetFlags(0xF);
    a->marksAlso = {b};
    uint8_t flag = 0;
    // The first piece flags the second as before, but neither answers true, so the group answers
    // false.
    EXPECT_FALSE(group.MarkAtPoint(0, 0, cLayerSet(), false, 0, flag));
    EXPECT_EQ(a->markRequests, 1);
    EXPECT_EQ(b->markRequests, 1);
  }
}

// For two special layers the group repaints the whole drawing area instead of the box of the
// member.
TEST(Groups, RedrawRepaintsEverythingForADimensionOrMillingMember)
{
  const struct {
    const char* title;
    int layer;
    cBox repainted;
  } cases[] = {
      {"an ordinary member: its box, moved", 1, cBox(90, -10, 110, 10)},
      {"a dimension member: the whole area", 20, DrawingArea},
      {"a milling member: the whole area", 46, DrawingArea},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    tBoardFixture fixture;
    // The piece goes in before a window shows the drawing: a shown drawing records every insert for undo.
    tPiece* a = fixture.Piece("a");
    a->layer = c.layer;
    cDrawWindow window;
    window.SetDrawing(&fixture.drawing);
    oGroup group(fixture.board, true);
    a->SetFlags(0xF);
    // Drops what showing the drawing had already requested, so that the check sees the effect of
    // Redraw alone.
    window.ClearPendingRepaint();
    // The box runs from -10 to 10 in x. Shifted by 100 it becomes 90 to 110, and its old place is
    // not part of the expected area.
    group.Redraw(cTransformation(cRotation(), 100, 0), nullptr);
    EXPECT_EQ(window.GetPendingRepaint(), c.repainted);
  }
}

// The rotation word goes in as the wanted rotation and comes back as the turn that was applied.
// From R90 to a wanted R180 the returned turn is R90.
TEST(PlaceTransformed, RotationWordAndPlacement)
{
  struct Case {
    const char* title;
    uint16_t current, requested;
    int32_t dx, dy;
    // With the piece itself as target the word is the turn to apply and not the final rotation, so
    // R90 on top of R90 ends at R180.
    bool ownTarget;
    uint16_t returned;
    int32_t x, y;
    uint16_t finalRotation;
    int transforms;
  };
  const int R90 = cRotation::QuarterTurn, R180 = cRotation::HalfTurn;
  const std::vector<Case> cases = {
      {"turn in place to R180", uint16_t(R90), uint16_t(R180), 0, 0, false, uint16_t(R90), 50, 60, uint16_t(R180), 1},
      {"same rotation and a move", uint16_t(R90), uint16_t(R90), 5, -7, false, 0, 55, 53, uint16_t(R90), 1},
      {"nothing to do records nothing", 0, 0, 0, 0, false, 0, 50, 60, 0, 0},
      {"own target applies the word", uint16_t(R90), uint16_t(R90), 0, 0, true, uint16_t(R90), 50, 60, uint16_t(R180), 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.title);
    tBoardFixture fixture;
    tPiece* piece = fixture.Piece("p", 50, 60);
    piece->rotation = cRotation(test.current);
    cRotation word(test.requested);
    // Answers true in the case with nothing to do as well, so the result does not tell whether
    // anything moved. The transformation count does.
    EXPECT_TRUE(piece->PlaceTransformed(word, 50, 60, test.dx, test.dy, false, test.ownTarget ? piece : nullptr));
    EXPECT_EQ(word.word, test.returned);
    EXPECT_EQ(std::make_pair(piece->x, piece->y), std::make_pair(test.x, test.y));
    EXPECT_EQ(piece->rotation.word, test.finalRotation);
    EXPECT_EQ(piece->transforms, test.transforms);
    // The temporary group left no marks behind.
    EXPECT_EQ(piece->GetFlags() & 0xFFF, 0u);
    EXPECT_EQ(fixture.board->GetFlags() & 0xFFF, 0u);
  }
}

TEST(PlaceTransformed, LockedObjectStays)
{
  tBoardFixture fixture;
  tPiece* piece = fixture.Piece("p", 50, 60);
  piece->locked = true;
  cRotation word;
  // A locked object also yields true, although a shift by (10, 10) was asked for and not done.
  EXPECT_TRUE(piece->PlaceTransformed(word, 50, 60, 10, 10, true, nullptr));
  EXPECT_EQ(std::make_pair(piece->x, piece->y), std::make_pair(50, 60));
  EXPECT_EQ(piece->transforms, 0);
}

TEST(GroupEditing, DeletingAGroupWithALockedMemberDeletesTheRestAndEnds)
{
  tBoardFixture fixture;
  tPiece* a = fixture.Piece("a");
  tPiece* locked = fixture.Piece("locked");
  tPiece* c = fixture.Piece("c");
  fixture.Piece("outside");
  locked->locked = true;
  auto* group = new oGroup(fixture.board, true);
  // The drawing receives the group here, and the test never deletes it.
  fixture.drawing.SetGroup(group);
  // Moved-whole and selected bits: a locked member must leave the group completely.
  for (tPiece* piece : {a, locked, c})
    piece->SetFlags(0x8F);
  {
    tWatchdog watchdog("DeleteMembers");
    // Deletion has to go on until no member is left. A locked piece that kept any bit of the mask
    // would remain a member forever, which is what the watchdog is for.
    group->DeleteMembers();
  }
  EXPECT_EQ(BoardNames(fixture.board), (std::vector<std::string>{"locked", "outside"}));
  EXPECT_EQ(locked->GetFlags() & 0xFFF, 0u);
  EXPECT_TRUE(group->Empty());
}

// Three ways to be a member lead to three results: refused and kept, released from its persistent
// group, or deleted.
TEST(GroupEditing, RefusedDeletionAndPersistentMarks)
{
  tBoardFixture fixture;
  tPiece* stubborn = fixture.Piece("stubborn");
  tPiece* viaGroup = fixture.Piece("grouped");
  tPiece* viaBoth = fixture.Piece("both");
  oGroup group(fixture.board, true);
  stubborn->SetFlags(0x100);
  viaGroup->SetFlags(0x800);
  // Carries the persistent mark and a selection bit. Losing the first still leaves it a member, so
  // it is deleted later on.
  viaBoth->SetFlags(0x801);
  {
    tWatchdog watchdog("DeleteMembers");
    group.DeleteMembers();
  }
  // The refused member stays, ungrouped; a member marked only through a persistent
  // group loses that mark and stays; one selected as well goes on the next pass.
  EXPECT_EQ(BoardNames(fixture.board), (std::vector<std::string>{"stubborn", "grouped"}));
  EXPECT_EQ(stubborn->GetFlags() & 0xFFF, 0u);
  EXPECT_EQ(viaGroup->GetFlags() & 0xFFF, 0u);
}

// A cancel ends the walk at once, while a refusal only skips one object. What was deleted before
// the cancel stays deleted.
TEST(GroupEditing, ACancelledMemberDeletionStopsTheGroupDeletion)
{
  tBoardFixture fixture;
  tPiece* first = fixture.Piece("first");
  tPiece* cancel = fixture.Piece("cancel");
  tPiece* last = fixture.Piece("last");
  oGroup group(fixture.board, true);
  for (tPiece* piece : {first, cancel, last})
    piece->SetFlags(0x1);
  {
    tWatchdog watchdog("DeleteMembers");
    group.DeleteMembers();
  }
  EXPECT_EQ(BoardNames(fixture.board), (std::vector<std::string>{"cancel", "last"}))
      << "the member after the cancelled one stays";
  // The cancelled piece leaves the group, so a further attempt would not stop at it again.
  EXPECT_EQ(cancel->GetFlags() & 0xFFF, 0u);
}

TEST(GroupEditing, BackAnnotationQuestion)
{
  // Compared as a whole, so this text has to match the group's message character by character and
  // must change together with it.
  const QString question = QStringLiteral(
      "This group contains elements or signals that cannot be deleted,as the operation cannot be back-annotated. "
      "If you wish to revert traces or vias back to airwires, please use the RIPUP tool.\n\nClick OK to delete all "
      "other grouped objects or hit cancel to cancel the operaton completely.");
  for (int answer : {int(mbCancel), int(mbOk)}) {
    SCOPED_TRACE(answer);
    tBoardFixture fixture;
    oDrawing partner;
    partner.InstallRootObject(new oSchematic);
    // With a schematic as partner, deleting an element on the board alone would break the match
    // between the two, hence the question.
    fixture.board->partner = &partner;
    oElement* element = fixture.Element("IC1");
    tPiece* piece = fixture.Piece("a");
    oGroup group(fixture.board, true);
    element->SetFlags(0xF);
    piece->SetFlags(0xF);
    cMessageAnswers answers;
    answers.Answer(answer);
    group.DeleteMembers();
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(answers.Messages()[0].text, question);
    // Just these three bits are compared; other bits in the flags are left open.
    EXPECT_EQ(answers.Messages()[0].flags & (mbOk | mbCancel | mkError), mbOk | mbCancel | mkError);
    if (answer == mbCancel) {
      // Cancel must leave both objects in place and still grouped. The piece is listed before the
      // element, although it was added later.
      EXPECT_EQ(BoardNames(fixture.board), (std::vector<std::string>{"a", "IC1"}));
      EXPECT_EQ(group.GetMemberCount(), 2);
    } else {
      EXPECT_EQ(BoardNames(fixture.board), std::vector<std::string>{"IC1"});
      // After OK the element survives, but it has to lose its selection bits and both container
      // and group marks.
      EXPECT_EQ(element->GetFlags() & 0xC0F, 0u);
    }
  }
}

// An element can belong to a part inside a module, under a name made from the module instance.
// Such a name counts as used, and the element must survive the deletion like any other with a
// schematic partner.
TEST(GroupEditing, ElementsOfModulePartsStayWithTheirModules)
{
  for (const auto& name : {"M1:R1", "R101", "R7"}) {
    SCOPED_TRACE(name);
    tBoardFixture fixture;
    oDrawing partner;
    auto* schematic = new oSchematic;
    partner.InstallRootObject(schematic);
    auto* sheet = new oSheet(schematic);
    schematic->Insert(sheet);
    auto* module = new oModule(schematic);
    module->SetName(QStringLiteral("M"));
    schematic->Insert(module);
    auto* part = new oPart(module);
    part->SetName(QStringLiteral("R1"));
    module->Insert(part);
    // Instance M1 has offset 0 and gives M1:R1. Instance M2 has offset 100, which turns R1 into
    // R101. R7 comes from neither.
    for (const auto& placement : {std::make_pair("M1", 0), std::make_pair("M2", 100)}) {
      auto* instance = new oModInst(sheet);
      instance->SetName(QString::fromLatin1(placement.first));
      instance->SetModule(module);
      instance->SetOffset(placement.second);
      sheet->Insert(instance);
    }
    // The right side compares text through std::string, since comparing two character pointers
    // would compare addresses.
    EXPECT_EQ(schematic->IsPartNameFree(QString::fromLatin1(name)), name == std::string("R7"));
    fixture.board->partner = &partner;
    oElement* element = fixture.Element(name);
    oGroup group(fixture.board, true);
    element->SetFlags(0xF);
    cMessageAnswers answers;
    answers.Answer(mbOk);
    group.DeleteMembers();
    EXPECT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(BoardNames(fixture.board), std::vector<std::string>{name});
  }
}

// Two wires become one only when exactly two meet at the joint and agree in width and cap.
TEST(GroupEditing, JoinWirePair)
{
  struct Case {
    const char* title;
    int32_t secondWidth;
    int secondCap;
    bool third;
    bool joined;
  };
  const std::vector<Case> cases = {
      {"equal wires join", 640, 1, false, true},
      {"different widths stay", 960, 1, false, false},
      {"flat cap stays", 640, 0, false, false},
      {"a joint of three stays", 640, 1, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.title);
    tBoardFixture fixture;
    auto* signal = fixture.Put(new tSignal("sig"));
    auto* k = new oWire;
    k->Set(0, 0, 100, 0, 640, 1, 0);
    auto* r = new oWire;
    // Starts at (100, 0), where the first wire ends.
    r->Set(100, 0, 100, 200, test.secondWidth, 1, 0);
    r->cap = test.secondCap;
    signal->Add(k);
    signal->Add(r);
    oWire* w = nullptr;
    // A third wire at the same point, with equal width, so that the number of wires is the sole
    // reason to refuse.
    if (test.third) {
      w = new oWire;
      w->Set(100, 0, 300, 0, 640, 1, 0);
      signal->Add(w);
    }
    // Creating the group would reset marks already on the wire, so the end marks follow after it.
    // They are 0x20 for the second end and 0x10 for the first.
    oGroup group(k, false);
    // The command marks the wire ends at the joint.
    k->SetFlags(0x20);
    r->SetFlags(0x10);
    if (w)
      w->SetFlags(0x10);
    EXPECT_EQ(group.JoinWirePair(), test.joined);
    if (test.joined) {
      EXPECT_EQ(signal->children.Count(), 1);
      // The first wire survives and takes over the far end of the second. It now runs straight
      // from (0, 0) to (100, 200), and the corner is gone.
      EXPECT_EQ(std::vector<int32_t>({k->x1, k->y1, k->x2, k->y2}), std::vector<int32_t>({0, 0, 100, 200}));
    } else {
      EXPECT_EQ(signal->children.Count(), test.third ? 3 : 2);
      EXPECT_EQ(k->x2, 100);
      EXPECT_EQ(k->y2, 0);
    }
  }
}

// An element needs the update if the applied turn is not a multiple of 90 degrees, or if the
// element already stands at such an angle.
TEST(GroupEditing, BoardUpdateForElementsAtOddAngles)
{
  struct Case {
    const char* title;
    uint16_t applied;
    std::vector<QString> updated;
  };
  const std::vector<Case> cases = {
      {"45 degrees updates every element", 512, {"square", "odd"}},
      {"90 degrees updates only the one already at an odd angle", cRotation::QuarterTurn, {"odd"}},
      {"0 degrees likewise", 0, {"odd"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.title);
    tBoardFixture fixture;
    oElement* square = fixture.Element("square", cRotation(cRotation::QuarterTurn));
    // 512 is 45 degrees, so 100 is a little under 9 degrees.
    oElement* odd = fixture.Element("odd", cRotation(100));
    // At an odd angle but not flagged, so it must never appear in the result.
    fixture.Element("unselected", cRotation(100));
    tPiece* piece = fixture.Piece("p");
    oGroup group(fixture.board, true);
    for (oAny* member : std::vector<oAny*>{square, odd, piece})
      member->SetFlags(0xF);
    oGroup::UpdateBoardAfterTransform(&group, cRotation(test.applied));
    EXPECT_EQ(fixture.board->updated, test.updated);
    // A target that is not a group has no members to update.
    fixture.board->updated.clear();
    oGroup::UpdateBoardAfterTransform(fixture.board, cRotation(512));
    EXPECT_TRUE(fixture.board->updated.empty());
  }
}

// Wires and a piece are transformed together, and one Undo has to restore every coordinate.
TEST(GroupEditing, MovingRotatingAndMirroringAGroupIsOneUndoStep)
{
  struct Case {
    const char* title;
    uint16_t rotation;
    int32_t dx, dy;
  };
  const std::vector<Case> cases = {
      {"move", 0, 3200, -6400},
      {"rotate", cRotation::QuarterTurn, 0, 0},
      {"mirror", cRotation::MirrorBit, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.title);
    cMessageAnswers answers;
    tBoardFixture fixture;
    auto* net = new oSignal;
    fixture.board->Add(net);
    auto* a = new oWire;
    a->Set(0, 0, 32000, 0, 640, 1, 0);
    auto* b = new oWire;
    b->Set(32000, 0, 32000, 16000, 640, 1, 0);
    net->Add(a);
    net->Add(b);
    tPiece* piece = fixture.Piece("p", 1000, 2000);
    // Plain numbers copied before the change, in the same order as the function below returns
    // them.
    const std::vector<int32_t> before = {a->x1, a->y1, a->x2, a->y2, b->x1, b->y1, b->x2, b->y2, piece->x, piece->y};
    auto geometry = [&] {
      return std::vector<int32_t>{a->x1, a->y1, a->x2, a->y2, b->x1, b->y1, b->x2, b->y2, piece->x, piece->y};
    };

    // Shown in a window only now, so that building the board records nothing.
    cDrawWindow window;
    window.SetDrawing(&fixture.drawing);
    cUndoHandler& log = window.GetUndoHandler();
    auto* group = new oGroup(fixture.board, true);
    fixture.drawing.SetGroup(group);
    net->SetFlags(ofContainsSelected);
    for (oAny* member : std::vector<oAny*>{a, b, piece})
      member->SetFlags(ofSelected);
    cTransformation transformation;
    // The reference point is the position of the piece. In the move case it goes from (1000, 2000)
    // to (4200, -4400). In the rotate case the piece keeps its position, so the wires have to show
    // the change.
    transformation.Init(cRotation(test.rotation), 1000 + test.dx, 2000 + test.dy, 1000, 2000);
    fixture.drawing.BeginUndoStep(QStringLiteral("move group"));
    group->TransformUndoable(transformation, false);
    fixture.drawing.EndUndoStep();
    ASSERT_EQ(log.GetStepCount(), 1);
    EXPECT_NE(geometry(), before);

    EXPECT_FALSE(log.Undo(false).isEmpty());
    EXPECT_EQ(geometry(), before);
    // An undone step still counts in the log, but there is nothing left to undo.
    EXPECT_EQ(log.GetStepCount(), 1);
    EXPECT_FALSE(log.CanUndo());
    // Joined into one string so that an unexpected message appears in the failure text.
    EXPECT_EQ(answers.Texts().join(QStringLiteral("|")).toStdString(), "");
    // Detaches the group and then the window while the drawing still exists.
    fixture.drawing.SetGroup(nullptr);
    window.SetDrawing(nullptr);
  }
}

namespace GroupTest {

// A board that writes its pieces with their outgoing links by name, as the copy
// through the design file text needs them.
class tLinkBoard : public tBoard
{
public:
  void WriteXml(cXmlWriter& writer) const override
  {
    writer << "<board>\n";
    for (cObjectList* list : const_cast<tLinkBoard*>(this)->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
        // Leaves out what is not part of the copy, so the text holds the group members alone.
        if (XmlWriterSkipsObject(writer, child, true))
          continue;
        QString links;
        // Names are joined without a separator and the reader takes them apart letter by letter,
        // so pieces on this board need names of one character.
        for (const oAny* target : child->GetOutgoingLinks())
          links += target->GetName();
        writer << QStringLiteral("<piece name=\"%1\" links=\"%2\"/>\n").arg(child->GetName(), links);
      }
    writer << "</board>\n";
  }
};

} // namespace GroupTest

TEST(GroupEditing, CopyingAGroupIntoANewDrawingKeepsTheLinksAmongTheCopies)
{
  // Replaces the reader for boards for the whole process, so the previous one is kept to be put
  // back.
  const cDrawingElementReader previous = RegisterDrawingElementReader(
      QStringLiteral("board"), [](cXmlReadContext& reader, oDrawing* drawing, const cFileLocation&) {
        auto* board = new oBoard;
        drawing->InstallRootObject(board);
        // Links are resolved in a second pass, because a piece may point to one that comes later
        // in the text.
        QHash<QString, oAny*> byName;
        QHash<oAny*, QString> links;
        while (reader.ReadNextXmlChild()) {
          if (!reader.isStartElement())
            continue;
          const QString name = reader.attributes().value(QStringLiteral("name")).toString();
          auto* piece = new tPiece(name);
          board->Add(piece);
          byName[name] = piece;
          links[piece] = reader.attributes().value(QStringLiteral("links")).toString();
          // Moves past the end of this element, so that the loop continues with the next one.
          reader.SkipXmlElement();
        }
        for (auto it = links.begin(); it != links.end(); ++it)
          for (const QChar name : it.value())
            if (oAny* target = byName.value(QString(name)))
              it.key()->Link(target);
      });
  tBoardFixture fixture;
  auto* board = new tLinkBoard;
  fixture.drawing.InstallRootObject(board);
  // The helpers of the fixture must add to the new board from here on.
  fixture.board = board;
  tPiece* a = fixture.Piece("a");
  tPiece* b = fixture.Piece("b");
  tPiece* c = fixture.Piece("c");
  a->Link(b);
  a->Link(c);
  oGroup group(board, true);
  a->SetFlags(ofSelected);
  b->SetFlags(ofSelected);
  std::unique_ptr<oDrawing> copy(CopyGroupToNewDrawing(a));
  // Put back before the first assertion, since a failing ASSERT leaves the test at once and would
  // keep the test reader in place for later tests.
  RegisterDrawingElementReader(QStringLiteral("board"), previous);
  ASSERT_TRUE(copy);
  oAny* root = copy->GetRootObject();
  ASSERT_TRUE(root);
  EXPECT_EQ(BoardNames(root), (std::vector<std::string>{"a", "b"}));
  std::vector<oAny*> pieces;
  for (cObjectList* list : root->GetChildLists())
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
      pieces.push_back(object);
  ASSERT_EQ(pieces.size(), 2u);
  // The copy of a links to the copy of b, and nothing links to the originals.
  EXPECT_EQ(pieces[0]->GetOutgoingLinks(), cObjectSet({pieces[1]}));
  EXPECT_EQ(pieces[1]->GetIncomingLinks(), cObjectSet({pieces[0]}));
  // If copies were linked to originals, the copy of a would show up here as well.
  EXPECT_EQ(b->GetIncomingLinks(), cObjectSet({a}));
}

// Moving one end of a wire onto its other end leaves a wire without length. It has to go, and its
// selection passes to the neighbour at that point.
TEST(Groups, NetWireFoldedOntoItsOtherEndOnASheetIsRemoved)
{
  oDrawing drawing;
  auto* sheet = new oSheet;
  drawing.InstallRootObject(sheet);
  auto* net = new oNet;
  sheet->Add(net);
  auto* segment = new oSegment;
  net->Add(segment);
  auto* before = new oWire;
  before->Set(-100, 0, 0, 0, 0, 91, 0);
  auto* folded = new oWire;
  folded->Set(0, 0, 100, 0, 0, 91, 0);
  segment->Add(before);
  segment->Add(folded);
  oGroup group(sheet, true);
  net->SetFlags(ofContainsSelected);
  segment->SetFlags(ofContainsSelected);
  // Selects the second end alone, so the first end stays at (0, 0).
  folded->SetFlags(ofSelectedSecondEnd | 0x20);
  cTransformation move;
  // Shifts by -100 in x, which takes the selected end from (100, 0) to (0, 0), right onto the
  // other end.
  move.Init(cRotation(), -100, 0, 0, 0);
  group.TransformUndoable(move, false);
  // The folded wire is gone; the wire that met it there is now selected at that end.
  std::vector<oAny*> left;
  for (cObjectList* list : segment->GetChildLists())
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
      left.push_back(object);
  EXPECT_EQ(left, std::vector<oAny*>{before});
  EXPECT_EQ(before->GetFlags() & ofSelected, uint32_t(ofSelectedSecondEnd));
  // The neighbour gains the selection but must not be moved by the same call.
  EXPECT_EQ(std::vector<int32_t>({before->x1, before->x2}), std::vector<int32_t>({-100, 0}));
}
