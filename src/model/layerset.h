// Compact sets of small signed numbers: layer numbers above all, but also property
// kinds, object type codes and command codes.
#pragma once

#include <cstdint>
#include <initializer_list>

// A set of numbers in -32768..32767 stored as a bit range that starts on a multiple of
// 8 and covers whole bytes. The range is always trimmed to the bytes from the first to
// the last one holding a member, so equal sets have equal storage and compare by bytes.
// Ranges of up to 32 numbers (a single layer, the copper layers) live inline; larger
// ones on the heap. A value type: copies never share storage.
class cLayerSet
{
public:
  // Markers of the list constructor; never members.
  enum : int { BSR = 0x3B5A0B5A, BSEND = 0x3B5E0B5E };

  cLayerSet() = default;
  explicit cLayerSet(int n);
  // Numbers and range markers, closed by BSEND: {1, BSR, 16, 41, BSEND} is 1..16 and
  // 41. A malformed constant list is a programming error and ends the program.
  cLayerSet(std::initializer_list<int> list);
  cLayerSet(const cLayerSet& other);
  cLayerSet& operator=(const cLayerSet& other);
  ~cLayerSet();

  void Insert(int n);
  cLayerSet& operator+=(int n)
  {
    Insert(n);
    return *this;
  }
  void InsertRange(int a, int b);
  void Remove(int n);
  cLayerSet& operator-=(int n)
  {
    Remove(n);
    return *this;
  }
  cLayerSet operator+(int n) const;
  cLayerSet operator-(int n) const;

  cLayerSet& operator|=(const cLayerSet& other);
  cLayerSet operator|(const cLayerSet& other) const;
  cLayerSet& operator&=(const cLayerSet& other);
  cLayerSet operator&(const cLayerSet& other) const;
  void RemoveAll(const cLayerSet& other);
  cLayerSet Without(const cLayerSet& other) const;

  bool Contains(int n) const;
  bool ContainsAll(const cLayerSet& other) const;
  bool Any() const;
  bool IsEmpty() const { return !Any(); }
  bool operator==(const cLayerSet& other) const;
  bool operator!=(const cLayerSet& other) const { return !(*this == other); }
  int CountInRange(int a, int b) const;
  int First() const;
  int Last() const;
  void Clear();
  void Dump(const char* label) const;

  // The covered range, for tests and for code that walks the bytes.
  int RangeFirst() const { return m_first; }
  int RangeCount() const { return m_count; }

private:
  static constexpr int InlineBits = 32;
  bool IsInline() const { return m_count <= InlineBits; }
  uint8_t* Bytes() { return IsInline() ? m_storage.bytes : m_storage.heap; }
  const uint8_t* Bytes() const { return IsInline() ? m_storage.bytes : m_storage.heap; }
  int RangeLast() const { return m_first + m_count - 1; }
  void FreeStorage();
  void Store(int first, int count, const uint8_t* bytes);
  void Widen(int a, int b);
  void SetBits(int a, int b);
  void ClearRange(int a, int b);
  void Trim();

  // The count is kept in an int: the full range -32768..32767 is 65536 numbers and must
  // fit (InsertRange clamps to it).
  int m_first = 0;
  int m_count = 0;
  union {
    uint8_t bytes[4];
    uint8_t* heap;
  } m_storage = {{0, 0, 0, 0}};
};

// Layer numbers run from 1 to 255; 0 is no layer.
bool IsValidLayerNumber(int n);

// The global sets, built once at program start and never changed. They are made by
// this file's static initialisation: static initialisers of other files must not read
// them.
extern const cLayerSet AllLayers;
extern const cLayerSet BoardLayers;
extern const cLayerSet SchematicLayers;
extern const cLayerSet SignalLayers;
extern const cLayerSet OuterLayers;
extern const cLayerSet BoardAndSchematicLayers;
extern const cLayerSet FixedLayers;
extern const cLayerSet SignalAndRestrictLayers;
extern const cLayerSet ArtworkLayers;
extern const cLayerSet CreamLayers;
extern const cLayerSet OriginLayers;
