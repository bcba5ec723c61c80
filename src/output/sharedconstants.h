// Constant tables built when the program starts and read by other subsystems.
#pragma once

#include <QString>

#include <utility>
#include <vector>

// The single-pin virtual components of a design as the DSN export writes them: the
// library and package make the component's image, the padstack is its one pin's.
extern const QString VirtualLibName;
extern const QString VirtualSinglePinPackageName;
extern const QString VirtualPadStackName;

// Pairs of octant numbers (0 to 7) for which the routing engine places the corner
// between two route points the other way; its reader matches a pair in either order.
extern const std::vector<std::pair<int, int>> OctantPairs;
