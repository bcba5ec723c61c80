/*
 * Reverses the multi-byte fields of drawing records in place, by offsets and widths chosen from
 * the record type. SwapStore takes a whole store through SwapEndian, which adds the host test and
 * the error note to SwapRecordFields. One tSwapState has to go with the records in store order,
 * because a device set record decides how the pad table records after it are handled.
 */
#include "legacy/byteorder.h"

#include "kelvoassert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace Update60Functions {

namespace {

struct tSwapField {
  int offset;
  int width;
};

// Reversing twice restores the first order, so each record must be handled exactly once.
void ReverseFields(tPrimitive& record, std::initializer_list<tSwapField> fields)
{
  for (const tSwapField& field : fields)
    std::reverse(record.bytes + field.offset, record.bytes + field.offset + field.width);
}

} // namespace

bool HostNeedsSwap()
{
  // The low byte is 0x21, so finding 0x43 first means that the host stores the high byte first.
  const std::uint16_t probe = 0x4321;
  unsigned char first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 0x43;
}

bool SwapRecordFields(tPrimitive& record, tSwapState& state)
{
  // The offsets start at 2, so no rule touches the first two bytes.
  switch (record.Type()) {
  case 16:
    ReverseFields(record, {{2, 2}, {4, 4}, {14, 2}, {16, 4}, {20, 4}});
    return true;
  case 18:
    ReverseFields(record, {{4, 4}, {8, 8}, {16, 8}});
    return true;
  case 20:
    ReverseFields(record, {{2, 2}, {4, 4}, {8, 4}, {12, 4}});
    return true;
  case 21:
    ReverseFields(record, {{4, 4}, {8, 4}, {12, 4}});
    return true;
  case 23:
  case 24:
  case 25:
    ReverseFields(record, {{4, 4}, {8, 2}});
    return true;
  case 26:
  case 27:
    ReverseFields(record, {{2, 2}, {12, 4}, {16, 4}, {20, 4}});
    return true;
  case 28:
  case 29:
  case 30:
  case 31:
  case 32:
  case 58:
    ReverseFields(record, {{2, 2}});
    return true;
  case 33:
    ReverseFields(record, {{2, 2}, {12, 2}, {14, 2}, {16, 2}});
    return true;
  case 34:
  case 37:
  case 38:
    ReverseFields(record, {{4, 4}, {8, 4}, {12, 4}, {16, 4}, {20, 2}});
    return true;
  case 39:
  case 40:
    ReverseFields(record, {{4, 4}, {8, 4}, {12, 2}});
    return true;
  case 41:
    ReverseFields(record, {{4, 4}, {8, 4}, {12, 2}, {14, 2}});
    return true;
  case 42:
  case 43:
    ReverseFields(record, {{4, 4}, {8, 4}, {12, 2}, {14, 2}, {16, 2}});
    return true;
  case 44:
    ReverseFields(record, {{4, 4}, {8, 4}});
    return true;
  case 45:
    ReverseFields(record, {{4, 4}, {8, 4}, {14, 2}});
    return true;
  case 46:
  case 48:
    ReverseFields(record, {{2, 2}, {4, 4}, {8, 4}, {12, 2}, {14, 2}, {16, 2}});
    return true;
  case 49:
  case 51:
  case 52:
  case 53:
  case 63:
  case 64:
  case 65:
  case 68:
    ReverseFields(record, {{4, 4}, {8, 4}, {12, 4}, {16, 2}});
    return true;
  case 54:
    ReverseFields(record, {{2, 2}, {4, 2}});
    return true;
  case 55:
    // Byte 7 lies outside the reversed fields, so the flag reads the same before and after. It
    // holds until the next device set record.
    state.bytePadTable = (record.bytes[7] & 0x80) != 0;
    ReverseFields(record, {{2, 2}, {4, 2}});
    return true;
  case 56:
    ReverseFields(record, {{2, 2}, {4, 2}, {6, 2}});
    return true;
  case 60:
    // Two-byte entries fill the record from offset 2; single-byte entries have no order to change.
    if (!state.bytePadTable)
      for (int offset = 2; offset < RecordSize; offset += 2)
        ReverseFields(record, {{offset, 2}});
    return true;
  case 61:
    ReverseFields(record, {{4, 2}, {6, 2}, {8, 2}});
    return true;
  case 62:
    ReverseFields(record, {{4, 2}, {6, 2}});
    return true;
  case 67:
    ReverseFields(record, {{4, 4}, {8, 4}, {12, 4}, {16, 4}});
    return true;
  // Returning true without a change keeps these types from being reported as unhandled.
  case 17:
  case 19:
  case 47:
  case 66:
  case EndRecordType:
    return true;
  default:
    return false;
  }
}

void SwapEndian(tPrimitive& record, tSwapState& state, bool hostNeedsSwap)
{
  if (!hostNeedsSwap)
    return;
  // A type without a rule doesn't stop the run; later records are still converted.
  if (!SwapRecordFields(record, state) && state.firstError.isEmpty())
    state.firstError = TR("Unhandled primitive #%1 in SwapEndian().").arg(record.Type());
}

void SwapHeader(tPrimitive& header, bool hostNeedsSwap)
{
  if (!hostNeedsSwap)
    return;
  // The same fields as for type 16, but without looking at the type or needing a state.
  ReverseFields(header, {{2, 2}, {4, 4}, {14, 2}, {16, 4}, {20, 4}});
}

bool SwapStore(cMemoryManager& store, tSwapState& state, bool hostNeedsSwap)
{
  if (!hostNeedsSwap)
    return true;
  tPrimitive* record = store.FirstRecord();
  if (!record || record->IsEndRecord())
    return true;
  SwapEndian(*record, state, true);
  // The count is in the host's order now.
  std::uint32_t count = 0;
  std::memcpy(&count, record->bytes + 4, 4);
  // The count includes the first record: a count of 5 leads to four more.
  for (std::uint32_t i = 1; i < count; ++i) {
    record = store.NextRecord(record);
    if (!record || record->IsEndRecord())
      break;
    SwapEndian(*record, state, true);
  }
  return state.firstError.isEmpty();
}

} // namespace Update60Functions
