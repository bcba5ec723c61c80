#include "checks/drcobserver.h"

#include "model/o_elemen.h"
#include "model/o_pad.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <gtest/gtest.h>

#include <memory>

namespace drcobserver_test {

// Loose objects on no board: the predicates read only flags, owners and locks.
struct DrcFilterObjects {
  cDRCObserver observer{nullptr, nullptr};
  oWire wire;
  oVia via;
  oElement element;
  std::unique_ptr<oPad> pad{new oPad(&element)};

  // Both switches off, as while the mover moves objects.
  void Moving(uint32_t mask)
  {
    observer.SetCheckAllObjects(false);
    observer.SetCheckAllPairs(false);
    observer.SetCheckMask(mask);
  }
};

} // namespace drcobserver_test

using drcobserver_test::DrcFilterObjects;

TEST(DrcCheckFilters, AfterConstructionEverythingIsChecked)
{
  DrcFilterObjects o;
  EXPECT_TRUE(o.observer.GetCheckAllObjects());
  EXPECT_TRUE(o.observer.GetCheckAllPairs());
  EXPECT_EQ(o.observer.GetCheckMask(), 0xc0fu);
  o.wire.SetFlags(0x1);
  o.via.SetFlags(0x1);
  o.wire.SetLocked(true);
  o.via.SetLocked(true);
  EXPECT_TRUE(o.observer.NeedsObjectCheck(&o.wire));
  EXPECT_TRUE(o.observer.NeedsPairCheck(&o.wire, &o.via));
  EXPECT_TRUE(o.observer.NeedsPairCheck(&o.via, &o.via));
}

TEST(DrcCheckFilters, PairsAreLeftOutOnlyWhenBothAreMarkedAndEquallyLocked)
{
  const struct {
    const char* what;
    uint32_t wireFlags, viaFlags;
    bool wireLocked, viaLocked;
    bool needed;
  } cases[] = {
    {"both marked, both unlocked", 0x1, 0x1, false, false, false},
    {"both marked, both locked", 0x400, 0x8, true, true, false},
    {"via without a mask bit", 0x1, 0x10, false, false, true},
    {"neither marked", 0x0, 0x100, false, false, true},
    {"only the wire locked", 0x1, 0x1, true, false, true},
    {"only the via locked", 0x800, 0x2, false, true, true},
  };
  for (const auto& c : cases) {
    DrcFilterObjects o;
    o.Moving(0xc0f);
    o.wire.SetFlags(c.wireFlags);
    o.via.SetFlags(c.viaFlags);
    o.wire.SetLocked(c.wireLocked);
    o.via.SetLocked(c.viaLocked);
    ASSERT_EQ(o.wire.IsLocked(), c.wireLocked) << c.what;
    ASSERT_EQ(o.via.IsLocked(), c.viaLocked) << c.what;
    EXPECT_EQ(o.observer.NeedsPairCheck(&o.wire, &o.via), c.needed) << c.what;
    EXPECT_EQ(o.observer.NeedsPairCheck(&o.via, &o.wire), c.needed) << c.what;
  }
}

TEST(DrcCheckFilters, AnObjectCheckLooksAtTheObjectsOwnFlagsOnly)
{
  const struct {
    uint32_t mask, flags;
    bool needed;
  } cases[] = {
    {0xc0f, 0x400, false}, {0xc0f, 0x1, false},  {0xc0f, 0x10, true}, {0xc0f, 0x0, true},
    {0x100, 0x400, true},  {0x100, 0x100, false}, {0x100, 0x101, false},
  };
  for (const auto& c : cases) {
    DrcFilterObjects o;
    o.Moving(c.mask);
    o.via.SetFlags(c.flags);
    EXPECT_EQ(o.observer.NeedsObjectCheck(&o.via), c.needed) << std::hex << c.mask << " " << c.flags;
  }
}

TEST(DrcCheckFilters, APadCountsAsMarkedThroughItsElementForPairsOnly)
{
  DrcFilterObjects o;
  o.Moving(0xc0f);
  o.element.SetFlags(0x400);
  o.via.SetFlags(0x1);
  ASSERT_FALSE(o.pad->HasFlags(0xc0f));
  ASSERT_EQ(o.pad->GetOwnerElement(), &o.element);
  EXPECT_TRUE(o.observer.NeedsObjectCheck(o.pad.get()));
  EXPECT_FALSE(o.observer.NeedsPairCheck(o.pad.get(), &o.via));

  // The element's lock is the pad's: locked element, unlocked via.
  o.element.SetLocked(true);
  ASSERT_TRUE(o.pad->IsLocked());
  EXPECT_TRUE(o.observer.NeedsPairCheck(o.pad.get(), &o.via));

  // An element without mask bits does not mark its pad.
  DrcFilterObjects p;
  p.Moving(0xc0f);
  p.via.SetFlags(0x1);
  EXPECT_TRUE(p.observer.NeedsPairCheck(p.pad.get(), &p.via));
}
