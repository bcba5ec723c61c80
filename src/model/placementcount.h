// Counts of the changes that can put an object where an index of a design does not
// know it to be, for indexes made by one walk and kept while their count stands.
#pragma once

#include <cstdint>

// Counts what can bring a pin reference into a sheet's nets where it was not before:
// a pin reference, net segment or net placed in a list, the entries of two different
// lists traded or shared, a reference pointed at another instance. An index of where
// the references stand holds while the count stands; removals leave it to check its
// hits against the lists.
uint64_t PinRefPlacementCount();
void CountPinRefPlacement();

// Counts what can add an instance to the ones a part has placed: an instance placed
// in a list, the entries of two different lists traded or shared, an instance given
// another part.
uint64_t InstancePlacementCount();
void CountInstancePlacement();
