// Older drawing files hold every number least significant byte first; on a big-endian
// host the records' multi-byte fields are reversed after loading.
#pragma once

#include "legacy/memorymanager.h"

#include <QString>

namespace Update60Functions {

// True on a big-endian host: records must be swapped.
bool HostNeedsSwap();

// The state of one pass over a drawing's records.
struct tSwapState {
  // Set by each device set: its devices' pad-to-pin entries are single bytes.
  bool bytePadTable = false;
  // The first record type without a rule, reported once per conversion.
  QString firstError;
};

// Reverses the multi-byte fields of record by its type's rule, whatever the host;
// false (the record unchanged) for a type without a rule.
bool SwapRecordFields(tPrimitive& record, tSwapState& state);
// SwapRecordFields where the host needs it; the first type without a rule is noted
// in the state's error as "Unhandled primitive #%1 in SwapEndian().".
void SwapEndian(tPrimitive& record, tSwapState& state, bool hostNeedsSwap = HostNeedsSwap());
// The header copy the reader takes before it loads the records.
void SwapHeader(tPrimitive& header, bool hostNeedsSwap = HostNeedsSwap());
// Every record of the store in store order: the drawing record first, then as many
// records as its count names (no more than the store holds). False when a type
// without a rule was met.
bool SwapStore(cMemoryManager& store, tSwapState& state, bool hostNeedsSwap = HostNeedsSwap());

} // namespace Update60Functions
