/*
 * Pins the literal values of the reserved names and of the octant table, then probes the table
 * with a symmetric lookup, so a changed, dropped or reordered entry fails here.
 */
#include "output/sharedconstants.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(SharedConstants, VirtualComponentNames)
{
  EXPECT_EQ(VirtualLibName, QStringLiteral("$VirtualLib"));
  EXPECT_EQ(VirtualSinglePinPackageName, QStringLiteral("$VirtualSinglePinPackage"));
  EXPECT_EQ(VirtualPadStackName, QStringLiteral("$VirtualPadStack"));
}

TEST(SharedConstants, OctantPairsInTheirOrderAndMatchedEitherWayRound)
{
  const std::vector<std::pair<int, int>> expected = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
  EXPECT_EQ(OctantPairs, expected);

  // The lookup the routing engine makes: the pair as given or turned round.
  const auto listed = [](int a, int b) {
    return std::any_of(OctantPairs.begin(), OctantPairs.end(), [a, b](const std::pair<int, int>& pair) {
      return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a);
    });
  };
  // The pair 3,2 matches the entry 2,3 by the turned comparison, while 1,2 and 5,6 are neighbours
  // from different entries and 7,0 would close the circle, so none of those match.
  const struct {
    int a, b;
    bool listed;
  } cases[] = {{0, 1, true}, {1, 0, true}, {3, 2, true}, {6, 7, true}, {1, 2, false},
               {7, 0, false}, {0, 0, false}, {5, 6, false}};
  for (const auto& c : cases)
    EXPECT_EQ(listed(c.a, c.b), c.listed) << c.a << "," << c.b;
}
