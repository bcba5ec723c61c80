// The SPICE elements by netlist prefix: their names and how many nodes (pins) they take.
#pragma once

#include <QString>

struct cSpiceElement {
  char prefix;
  const char* name;
  int minPins;
  int maxPins; // -1: no limit
};

// The first form of the element of that prefix, compared exactly; null when none.
const cSpiceElement* FindSpiceElement(const QString& prefix);
// Whether the element of the prefix (any case) is simulated without a model.
bool SpicePrefixNeedsNoModel(const QString& prefix);
