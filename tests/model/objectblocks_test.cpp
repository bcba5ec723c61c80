#include "model/objectblocks.h"

#include "model/o_connec.h"
#include "model/o_smd.h"
#include "model/o_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct tTaken {
  unsigned char* block;
  size_t size;
  unsigned char mark;
};

// Takes and gives blocks of random sizes in a random order, each filled with its own
// mark while it is held: a block handed out twice, or one that overlaps another, shows
// as a mark overwritten. Answers the failures found.
int TakeAndGiveAtRandom(uint32_t seed, int rounds)
{
  std::mt19937 random(seed);
  std::vector<tTaken> held;
  int failures = 0;
  const auto check = [&failures](const tTaken& taken) {
    for (size_t i = 0; i < taken.size; ++i)
      if (taken.block[i] != taken.mark) {
        ++failures;
        return;
      }
  };
  for (int round = 0; round < rounds; ++round) {
    if (held.empty() || random() % 3 != 0) {
      // Every size up to the largest served, and some beyond it.
      const size_t size = 1 + random() % (ObjectBlocks::LargestSize + 40);
      tTaken taken{static_cast<unsigned char*>(ObjectBlocks::Take(size)), size, static_cast<unsigned char>(random())};
      if (reinterpret_cast<uintptr_t>(taken.block) % 8 != 0)
        ++failures;
      std::memset(taken.block, taken.mark, size);
      held.push_back(taken);
    } else {
      const size_t at = random() % held.size();
      check(held[at]);
      ObjectBlocks::Give(held[at].block, held[at].size);
      held[at] = held.back();
      held.pop_back();
    }
  }
  for (const tTaken& taken : held) {
    check(taken);
    ObjectBlocks::Give(taken.block, taken.size);
  }
  return failures;
}

} // namespace

// Blocks held at the same time never share a byte, whatever the sizes and the order of
// taking and giving, and each is aligned for any of the database's objects.
TEST(ObjectBlocks, BlocksHeldTogetherNeverOverlap)
{
  const size_t before = ObjectBlocks::CountTaken();
  EXPECT_EQ(TakeAndGiveAtRandom(1, 200000), 0);
  EXPECT_EQ(ObjectBlocks::CountTaken(), before) << "every block given back";
}

// Helper threads make and delete objects of their own while the drawing thread does.
TEST(ObjectBlocks, SeveralThreadsTakeAndGiveAtOnce)
{
  std::vector<int> failures(4, -1);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < failures.size(); ++t)
    threads.emplace_back([&failures, t] { failures[t] = TakeAndGiveAtRandom(uint32_t(100 + t), 100000); });
  for (std::thread& thread : threads)
    thread.join();
  for (size_t t = 0; t < failures.size(); ++t)
    EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// Objects deleted through the base class give back the size of their own class: a
// block of the wrong size would be handed to a larger object of another class later,
// which then overlaps its neighbour.
TEST(ObjectBlocks, ObjectsDeletedThroughTheBaseLeaveRoomForTheirOwnKind)
{
  const size_t before = ObjectBlocks::CountTaken();
  std::mt19937 random(7);
  std::vector<std::unique_ptr<oAny>> objects;
  std::vector<std::pair<oAny*, int32_t>> marks;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 3000; ++i) {
      const int32_t mark = int32_t(random() % 1000000);
      switch (random() % 3) {
      case 0: {
        auto* wire = new oWire;
        wire->Set(mark, mark, mark, mark, mark, 1, 0);
        objects.emplace_back(wire);
        break;
      }
      case 1: {
        auto* smd = new oSmd;
        smd->SetCenter(mark, mark);
        smd->SetName(QString::number(mark));
        objects.emplace_back(smd);
        break;
      }
      default: {
        auto* reference = new oContactRef;
        reference->Set(nullptr, nullptr, QString::number(mark));
        objects.emplace_back(reference);
        break;
      }
      }
      marks.emplace_back(objects.back().get(), mark);
    }
    // Every other object goes, so that the next round takes the blocks they leave.
    std::vector<std::unique_ptr<oAny>> kept;
    std::vector<std::pair<oAny*, int32_t>> keptMarks;
    for (size_t i = 0; i < objects.size(); ++i)
      if (i % 2 == 0) {
        kept.push_back(std::move(objects[i]));
        keptMarks.push_back(marks[i]);
      }
    objects = std::move(kept);
    marks = std::move(keptMarks);
  }
  for (const auto& [object, mark] : marks) {
    if (const oWire* wire = object->ToWire()) {
      EXPECT_EQ(wire->x1, mark);
      EXPECT_EQ(wire->y2, mark);
      EXPECT_EQ(wire->width, mark);
    } else if (const oContactRef* reference = object->ToContactRef()) {
      EXPECT_EQ(reference->GetRouteTag(), QString::number(mark));
    } else {
      int32_t x = 0, y = 0;
      object->GetCenter(x, y);
      EXPECT_EQ(x, mark);
      EXPECT_EQ(y, mark);
      EXPECT_EQ(object->GetName(), QString::number(mark));
    }
  }
  objects.clear();
  EXPECT_EQ(ObjectBlocks::CountTaken(), before);
}
