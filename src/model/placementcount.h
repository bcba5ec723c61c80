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
// Counts an instance placed in a list, noting it and its part on this thread, so that
// an index can take in what was placed since it was made without a walk.
void CountInstancePlacement(const void* instance, const void* part);
// Visits the instances, with the parts they had, placed one by one on this thread from
// the count `since` up to the present one, which it gives in `now`, in order. False,
// visiting nothing, when anything else was counted in between (a trade of lists, a
// change of part, a placement on another thread).
bool VisitInstancePlacementsSince(uint64_t since, uint64_t& now,
                                  void (*visit)(void* context, const void* instance, const void* part), void* context);
