/*
 * Keeps a set of numbers as a bit string over a byte-aligned range, held inline or on the heap
 * depending on its length. Adding goes through Widen, which enlarges the range before bits are
 * set; removing ends in Trim, which cuts empty bytes off both ends. Comparison and subset tests
 * depend on that trimming, so code that clears bits must call Trim before it returns. Since ranges
 * start on multiples of 8, two sets can be combined byte by byte with a plain offset. Pointers
 * from Bytes() go stale whenever Widen, Trim or Clear replaces the storage.
 */
#include "model/layerset.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace LayerSetDetail {

// Both limits lie on byte boundaries, so rounding a range out to whole bytes never passes them.
constexpr int MinMember = -32768;
constexpr int MaxMember = 32767;

// The largest multiple of 8 not above n, also for negative numbers (-5 gives -8).
int FloorToByte(int n)
{
  return n & ~7;
}

// A broken constant list is a programming error: say so and stop at once.
[[noreturn]] void FailList(const char* text)
{
  std::fprintf(stderr, "%s\n", QString::fromLatin1(text).toLocal8Bit().constData());
  std::fflush(stderr);
  std::exit(1);
}

// The mask of bits lo..hi of one byte (0 <= lo <= hi <= 7).
uint8_t BitMask(int lo, int hi)
{
  // For lo 2 and hi 5 this is 0xFC & 0x3F = 0x3C, bits 2 to 5.
  return uint8_t((0xFF << lo) & (0xFF >> (7 - hi)));
}

} // namespace LayerSetDetail

using namespace LayerSetDetail;

cLayerSet::cLayerSet(int n)
{
  Insert(n);
}

cLayerSet::cLayerSet(std::initializer_list<int> list)
{
  auto it = list.begin();
  if (it == list.end() || *it == BSEND)
    return;
  if (*it == BSR)
    FailList("Internal Error: bitset starts with BSR!");
  int last = *it;
  Insert(last);
  ++it;
  bool range = false;
  int following = 0;
  // For {1, BSR, 16, 41, BSEND}: 1 is already in, BSR sets range, 16 inserts 1..16, and 41 goes in
  // alone. The end of the list closes it just as BSEND does.
  for (; it != list.end() && *it != BSEND; ++it) {
    // Counts the entries after the first, BSR markers included; the 43rd ends the program.
    if (++following > 42)
      FailList("Internal Error: bitset to big!");
    if (*it == BSR) {
      range = true;
    } else if (range) {
      InsertRange(last, *it);
      // The end of a range becomes the start of another if a BSR follows directly.
      last = *it;
      range = false;
    } else {
      last = *it;
      Insert(last);
    }
  }
  if (range)
    FailList("Internal Error: bitset ends with BSR!");
}

cLayerSet::cLayerSet(const cLayerSet& other)
{
  if (other.m_count)
    Store(other.m_first, other.m_count, other.Bytes());
}

cLayerSet& cLayerSet::operator=(const cLayerSet& other)
{
  // Assigning a set to itself must be skipped, as FreeStorage would destroy the source before it
  // is copied.
  if (this != &other) {
    FreeStorage();
    if (other.m_count)
      Store(other.m_first, other.m_count, other.Bytes());
  }
  return *this;
}

cLayerSet::~cLayerSet()
{
  FreeStorage();
}

void cLayerSet::FreeStorage()
{
  // m_count alone tells which union member is live, so it may be reset only after the heap block
  // is released.
  if (!IsInline())
    delete[] m_storage.heap;
  m_count = 0;
  m_first = 0;
  std::memset(m_storage.bytes, 0, sizeof m_storage.bytes);
}

// Makes the set cover first..first+count-1 with zeroed storage, then copies count/8
// bytes into it when given. The set must hold no storage when this is called.
void cLayerSet::Store(int first, int count, const uint8_t* bytes)
{
  m_first = first;
  m_count = count;
  uint8_t* target = m_storage.bytes;
  if (!IsInline()) {
    m_storage.heap = new uint8_t[count / 8];
    target = m_storage.heap;
  }
  std::memset(target, 0, count / 8);
  if (bytes)
    std::memcpy(target, bytes, count / 8);
}

void cLayerSet::Widen(int a, int b)
{
  // Rounds out to whole bytes: 1..16 becomes 0..23, and -5 alone becomes -8..-1.
  int lo = FloorToByte(a);
  int hi = b | 7;
  if (m_count) {
    lo = std::min(lo, m_first);
    hi = std::max(hi, RangeLast());
  }
  // The new range includes the old one, so an equal count means that nothing has to grow.
  const int newCount = hi - lo + 1;
  if (newCount <= m_count)
    return;
  const int oldFirst = m_first, oldCount = m_count;
  uint8_t oldInline[4];
  uint8_t* oldHeap = nullptr;
  const uint8_t* old = nullptr;
  if (oldCount) {
    // Inline bytes must be copied out because Store zeroes or overwrites them; a heap block can
    // simply be kept by its pointer.
    if (oldCount <= InlineBits) {
      std::memcpy(oldInline, m_storage.bytes, sizeof oldInline);
      old = oldInline;
    } else {
      oldHeap = m_storage.heap;
      old = oldHeap;
    }
  }
  m_count = 0; // the old storage is held above
  Store(lo, newCount, nullptr);
  // Both starts are multiples of 8, so the old bytes move by whole bytes and no bits need
  // shifting.
  if (old)
    std::memcpy(Bytes() + (oldFirst - lo) / 8, old, oldCount / 8);
  delete[] oldHeap;
}

void cLayerSet::SetBits(int a, int b)
{
  uint8_t* bytes = Bytes();
  // Widen must have covered a..b already. In a range starting at 0, 5..18 sets bits 5 to 7 of byte
  // 0, all of byte 1 and bits 0 to 2 of byte 2.
  const int ia = (a - m_first) / 8, ib = (b - m_first) / 8;
  if (ia == ib) {
    bytes[ia] |= BitMask(a & 7, b & 7);
    return;
  }
  bytes[ia] |= BitMask(a & 7, 7);
  for (int i = ia + 1; i < ib; ++i)
    bytes[i] = 0xFF;
  bytes[ib] |= BitMask(0, b & 7);
}

void cLayerSet::ClearRange(int a, int b)
{
  if (!m_count)
    return;
  // Clipping to the covered range lets callers pass any bounds; a reversed or outside range
  // changes nothing.
  a = std::max(a, m_first);
  b = std::min(b, RangeLast());
  if (b < a)
    return;
  uint8_t* bytes = Bytes();
  const int ia = (a - m_first) / 8, ib = (b - m_first) / 8;
  if (ia == ib) {
    bytes[ia] &= uint8_t(~BitMask(a & 7, b & 7));
  } else {
    bytes[ia] &= uint8_t(~BitMask(a & 7, 7));
    for (int i = ia + 1; i < ib; ++i)
      bytes[i] = 0;
    bytes[ib] &= uint8_t(~BitMask(0, b & 7));
  }
  Trim();
}

void cLayerSet::Trim()
{
  if (!m_count)
    return;
  const uint8_t* bytes = Bytes();
  const int n = m_count / 8;
  // The scans stop when lo meets hi, so if that one byte is zero the whole set is empty.
  int lo = 0, hi = n - 1;
  while (lo < hi && !bytes[lo])
    ++lo;
  while (hi > lo && !bytes[hi])
    --hi;
  if (!bytes[lo]) {
    Clear();
    return;
  }
  if (lo == 0 && hi == n - 1)
    return;
  uint8_t keep[4];
  uint8_t* heapKeep = nullptr;
  const int keepCount = (hi - lo + 1) * 8;
  const uint8_t* span = bytes + lo;
  // The remaining bytes are copied aside first, since FreeStorage wipes or deletes the storage
  // they lie in. The shorter range may also move from the heap to inline.
  if (keepCount <= InlineBits) {
    std::memcpy(keep, span, keepCount / 8);
    span = keep;
  } else {
    heapKeep = new uint8_t[keepCount / 8];
    std::memcpy(heapKeep, span, keepCount / 8);
    span = heapKeep;
  }
  const int newFirst = m_first + lo * 8;
  FreeStorage();
  Store(newFirst, keepCount, span);
  delete[] heapKeep;
}

void cLayerSet::Insert(int n)
{
  // Numbers outside the limits are ignored without notice, whereas InsertRange clips to them.
  if (n < MinMember || n > MaxMember)
    return;
  Widen(n, n);
  Bytes()[(n - m_first) / 8] |= uint8_t(1u << ((n - m_first) & 7));
}

void cLayerSet::InsertRange(int a, int b)
{
  a = std::max(a, MinMember);
  b = std::min(b, MaxMember);
  if (a > b)
    return;
  Widen(a, b);
  SetBits(a, b);
}

void cLayerSet::Remove(int n)
{
  if (!m_count || n < m_first || n > RangeLast())
    return;
  Bytes()[(n - m_first) / 8] &= uint8_t(~(1u << ((n - m_first) & 7)));
  // Taking 16 out of 1..16 empties the third byte, so the range shrinks from 0..23 to 0..15.
  Trim();
}

cLayerSet cLayerSet::operator+(int n) const
{
  cLayerSet result(*this);
  result.Insert(n);
  return result;
}

cLayerSet cLayerSet::operator-(int n) const
{
  cLayerSet result(*this);
  result.Remove(n);
  return result;
}

cLayerSet& cLayerSet::operator|=(const cLayerSet& other)
{
  if (!other.m_count || this == &other)
    return *this;
  // No Trim is needed afterwards: the outer bytes of the union come from trimmed sets and OR
  // clears nothing.
  Widen(other.m_first, other.RangeLast());
  uint8_t* bytes = Bytes() + (other.m_first - m_first) / 8;
  const uint8_t* src = other.Bytes();
  for (int i = 0; i < other.m_count / 8; ++i)
    bytes[i] |= src[i];
  return *this;
}

cLayerSet cLayerSet::operator|(const cLayerSet& other) const
{
  cLayerSet result(*this);
  result |= other;
  return result;
}

cLayerSet& cLayerSet::operator&=(const cLayerSet& other)
{
  if (this == &other)
    return *this;
  if (!other.m_count) {
    Clear();
    return *this;
  }
  if (!m_count)
    return *this;
  // Cutting off what lies outside the other range first keeps the index into src within bounds
  // below. Each ClearRange may trim or empty the set, so the count is tested again.
  ClearRange(m_first, other.m_first - 1);
  if (m_count)
    ClearRange(other.RangeLast() + 1, RangeLast());
  if (!m_count)
    return *this;
  uint8_t* bytes = Bytes();
  const uint8_t* src = other.Bytes();
  for (int i = 0; i < m_count / 8; ++i)
    bytes[i] &= src[(m_first - other.m_first) / 8 + i];
  Trim();
  return *this;
}

cLayerSet cLayerSet::operator&(const cLayerSet& other) const
{
  cLayerSet result(*this);
  result &= other;
  return result;
}

void cLayerSet::RemoveAll(const cLayerSet& other)
{
  if (!m_count || !other.m_count)
    return;
  if (this == &other) {
    Clear();
    return;
  }
  // Both starts are multiples of 8, so lo is too and each step of 8 is one byte. Ranges that do
  // not overlap give lo > hi and skip the loop.
  const int lo = std::max(m_first, other.m_first);
  const int hi = std::min(RangeLast(), other.RangeLast());
  uint8_t* bytes = Bytes();
  const uint8_t* src = other.Bytes();
  for (int n = lo; n <= hi; n += 8)
    bytes[(n - m_first) / 8] &= uint8_t(~src[(n - other.m_first) / 8]);
  Trim();
}

cLayerSet cLayerSet::Without(const cLayerSet& other) const
{
  cLayerSet result(*this);
  result.RemoveAll(other);
  return result;
}

bool cLayerSet::Contains(int n) const
{
  if (!m_count || n < m_first || n > RangeLast())
    return false;
  return Bytes()[(n - m_first) / 8] & (1u << ((n - m_first) & 7));
}

bool cLayerSet::ContainsAll(const cLayerSet& other) const
{
  if (!other.m_count)
    return true;
  if (!m_count)
    return false;
  // The outer bytes of a trimmed set hold members, so a range reaching outside this one proves
  // that some member is absent here.
  if (other.m_first < m_first || other.RangeLast() > RangeLast())
    return false;
  const uint8_t* bytes = Bytes() + (other.m_first - m_first) / 8;
  const uint8_t* src = other.Bytes();
  for (int i = 0; i < other.m_count / 8; ++i)
    if (src[i] & ~bytes[i])
      return false;
  return true;
}

bool cLayerSet::Any() const
{
  const uint8_t* bytes = Bytes();
  for (int i = 0; i < m_count / 8; ++i)
    if (bytes[i])
      return true;
  return false;
}

bool cLayerSet::operator==(const cLayerSet& other) const
{
  // Trimming gives equal sets the same start and count, so comparing bytes is enough.
  if (m_count != other.m_count)
    return false;
  if (!m_count)
    return true;
  return m_first == other.m_first && std::memcmp(Bytes(), other.Bytes(), m_count / 8) == 0;
}

int cLayerSet::CountInRange(int a, int b) const
{
  if (!m_count)
    return 0;
  a = std::max(a, m_first);
  b = std::min(b, RangeLast());
  int result = 0;
  for (int n = a; n <= b; ++n)
    result += Contains(n);
  return result;
}

int cLayerSet::First() const
{
  for (int n = m_first; n <= RangeLast(); ++n)
    if (Contains(n))
      return n;
  // Zero can also be a member, so it does not by itself mean an empty set; the same holds for the
  // -1 of Last().
  return 0;
}

int cLayerSet::Last() const
{
  for (int n = RangeLast(); n >= m_first && m_count; --n)
    if (Contains(n))
      return n;
  return -1;
}

void cLayerSet::Clear()
{
  FreeStorage();
}

void cLayerSet::Dump(const char* label) const
{
  std::fprintf(stderr, "%10s:", label);
  for (int n = m_first; m_count && n <= RangeLast(); ++n)
    if (Contains(n))
      std::fprintf(stderr, " %d", n);
  std::fprintf(stderr, "\n");
}

bool IsValidLayerNumber(int n)
{
  return n >= 1 && n <= 255;
}

// Built in this order: the later sets are made from the earlier ones.
const cLayerSet AllLayers{1, cLayerSet::BSR, 255, cLayerSet::BSEND};
const cLayerSet BoardLayers{1, cLayerSet::BSR, 80, cLayerSet::BSEND};
const cLayerSet SchematicLayers{88, cLayerSet::BSR, 99, cLayerSet::BSEND};
const cLayerSet SignalLayers{1, cLayerSet::BSR, 16, cLayerSet::BSEND};
const cLayerSet OuterLayers{1, 16, cLayerSet::BSEND};
// Covers 0..103: the board range ends at 87 and the schematic range starts at 88, so the two meet
// without a gap.
const cLayerSet BoardAndSchematicLayers = BoardLayers | SchematicLayers;
const cLayerSet FixedLayers{17, 18, 19, 20, 44, 45, 91, 92, 93, 94, 95, 96, cLayerSet::BSEND};
const cLayerSet SignalAndRestrictLayers = SignalLayers + 41 + 42 + 39 + 40;
const cLayerSet ArtworkLayers{20, 21, 22, 25, 26, 27, 28, 31, 32, 35, 36, 47, 48, 49, 51, 52,
                              100, cLayerSet::BSR, 255, cLayerSet::BSEND};
const cLayerSet CreamLayers{31, 32, cLayerSet::BSEND};
const cLayerSet OriginLayers{24, 23, cLayerSet::BSEND};
