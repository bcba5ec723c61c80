#include "output/plotting.h"

#include <gtest/gtest.h>

TEST(LayerSpan, CoversTheLayersFromLowToHighNibble)
{
  struct Case {
    uint8_t span;
    int first;
    int last; // 0: empty set
  };
  const Case cases[] = {{0xF0, 1, 16}, {0x21, 2, 3}, {0x00, 1, 1}, {0x55, 6, 6}, {0x01, 0, 0}, {0x0F, 0, 0}};
  for (const Case& c : cases) {
    const cLayerSet layers = GetLayerSpanSet(c.span);
    if (c.last == 0) {
      EXPECT_TRUE(layers.IsEmpty()) << int(c.span);
      continue;
    }
    EXPECT_EQ(layers.First(), c.first) << int(c.span);
    EXPECT_EQ(layers.Last(), c.last) << int(c.span);
    EXPECT_EQ(layers.CountInRange(1, 255), c.last - c.first + 1) << int(c.span);
  }
}
