/*
 * Defines the shared names and the octant table, in which each octant stands in exactly one pair.
 */
#include "output/sharedconstants.h"

const QString VirtualLibName = QStringLiteral("$VirtualLib");
const QString VirtualSinglePinPackageName = QStringLiteral("$VirtualSinglePinPackage");
const QString VirtualPadStackName = QStringLiteral("$VirtualPadStack");

const std::vector<std::pair<int, int>> OctantPairs = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
