#include "spice_simulation/spiceelements.h"

namespace SpiceElements {

// In table order; R, C and X have a second form that lookups never reach.
const cSpiceElement kElements[] = {
  {'A', "CodeModel", 1, -1},
  {'R', "Resistor", 2, 2},
  {'C', "Capacitor", 2, 2},
  {'L', "Inductor", 2, 2},
  {'K', "Coupled Inductors", 4, 4},
  {'X', "Subcircuit", 1, -1},
  {'S', "Voltage-Controlled Switch", 4, 4},
  {'W', "Current-Controlled Switch", 2, 2},
  {'V', "Independent Voltage Source", 2, 2},
  {'I', "Independent Current Source", 2, 2},
  {'G', "Voltage-Controlled Current Source", 4, 4},
  {'E', "Voltage-Controlled Voltage Source", 4, 4},
  {'F', "Current-Controlled Current Source", 2, 2},
  {'H', "Current-Controlled Voltage Source", 2, 2},
  {'B', "Arbitrary Source", 2, 2},
  {'T', "Lossless Transmission Line", 4, 4},
  {'O', "Lossy Transmission Line", 4, 4},
  {'U', "Uniform Distributed RC Line", 3, 3},
  {'D', "Diode", 2, 2},
  {'Q', "Bipolar Junction Transistor", 3, 4},
  {'J', "Junction Field-Effect Transistor", 3, 3},
  {'M', "MOSFET", 3, 4},
  {'Z', "MESFET", 3, 3},
  {'R', "Semiconductor Resistor", 2, 2},
  {'C', "Semiconductor Capacitor", 2, 2},
  {'X', "Subcircuit", 1, -1},
};

const char* const kWithoutModel = "RLCKVIGEFHBT";

} // namespace SpiceElements

const cSpiceElement* FindSpiceElement(const QString& prefix)
{
  if (prefix.size() != 1)
    return nullptr;
  for (const cSpiceElement& element : SpiceElements::kElements)
    if (prefix.at(0) == QLatin1Char(element.prefix))
      return &element;
  return nullptr;
}

bool SpicePrefixNeedsNoModel(const QString& prefix)
{
  return prefix.size() == 1 && QString::fromLatin1(SpiceElements::kWithoutModel).contains(prefix, Qt::CaseInsensitive);
}
