// The owning child lists of every container of the design database, and the iterator
// that keeps them safe to change while they are walked.
#pragma once

#include "model/objectblocks.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

class oAny;

// The entries of a list block: a doubly linked list whose nodes lie side by side in one
// array and are linked by their places in it, so that an entry costs 16 bytes instead of
// an allocation of its own. A place stays the entry's while it is in the list (places
// let go are reused), so a position in the list stays good through insertions and the
// removal of other entries, as in any linked list.
class cObjectEntries
{
public:
  static constexpr uint32_t None = UINT32_MAX;

  class iterator
  {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = oAny*;
    using difference_type = std::ptrdiff_t;
    using pointer = oAny**;
    using reference = oAny*&;

    iterator() = default;
    reference operator*() const { return m_entries->m_nodes[m_place].object; }
    iterator& operator++()
    {
      m_place = m_entries->m_nodes[m_place].next;
      return *this;
    }
    iterator operator++(int)
    {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return m_place == other.m_place && m_entries == other.m_entries; }
    bool operator!=(const iterator& other) const { return !(*this == other); }

  private:
    friend class cObjectEntries;
    iterator(cObjectEntries* entries, uint32_t place) : m_entries(entries), m_place(place) {}
    cObjectEntries* m_entries = nullptr;
    uint32_t m_place = None;
  };

  iterator begin() { return iterator(this, m_first); }
  iterator end() { return iterator(this, None); }
  bool empty() const { return m_size == 0; }
  void reserve(size_t count) { m_nodes.reserve(count); }
  size_t size() const { return m_size; }
  oAny* front() const { return m_nodes[m_first].object; }
  void pop_front() { erase(begin()); }
  // In front of the position (at the end for end()); the new entry's position.
  iterator insert(iterator before, oAny* object);
  // The position after the entry.
  iterator erase(iterator entry);
  // Takes out every entry of the value.
  void remove(oAny* value);

private:
  struct tNode {
    oAny* object;
    uint32_t previous;
    uint32_t next;
  };
  // A board has thousands of short lists: their arrays are cut from the object blocks.
  using tNodes = std::vector<tNode, ObjectBlocks::cAllocator<tNode>>;
  tNodes m_nodes;
  uint32_t m_first = None;
  uint32_t m_last = None;
  // The places let go, chained through their next.
  uint32_t m_free = None;
  uint32_t m_size = 0;
};

// The shared part of one or more lists: the entries and the number of lists holding
// them. A null entry is a hole left by Take while the list was being walked.
struct cObjectListBlock {
  using tEntry = cObjectEntries::iterator;
  int references = 1;
  // The searches from the front while there was no table: the first few cost less than
  // making it, so one delete from a long list just read does not make it. (Beside the
  // count of holders, so that a block takes 56 bytes: a board has thousands.)
  int searches = 0;
  cObjectEntries entries;
  // Where each object of a long list stands: made by the first search of such a list
  // and kept up to date while it lasts, so that taking every object out one by one
  // does not search the list each time.
  std::unique_ptr<std::unordered_map<const oAny*, tEntry>> where;

  // Cut from the object blocks, as the objects are.
  static void* operator new(size_t size) { return ObjectBlocks::Take(size); }
  static void operator delete(void* block, size_t size) noexcept { ObjectBlocks::Give(block, size); }
};

// Owns its objects, may share its entries with copies of its holder (until Unshare),
// and stays consistent while it is walked and changed at once: taking an object out of
// a pinned list leaves a hole that the last iterator purges when it lets go.
// Misuse (an object that is not in the list) ends the program through Abort.
class cObjectList
{
public:
  cObjectList();
  // Shares the other list's entries; pins and holes start at 0.
  cObjectList(const cObjectList& other);
  cObjectList& operator=(const cObjectList&) = delete;
  // The last holder of the entries deletes the objects, front to back, each after its
  // entry is gone.
  ~cObjectList();

  // Gives this list a new empty block when it shares one; the objects stay with the
  // other holders.
  void Unshare();
  bool IsShared() const { return !IsVacant() && m_block->references > 1; }
  // Exchanges the entries, holders and walk state of the two lists.
  void Swap(cObjectList& other);
  // Lets go of this list's entries (deleting the objects when it held them last) and
  // shares the other list's instead. Not while this list is walked.
  void ShareFrom(const cObjectList& other);
  bool SharesWith(const cObjectList& other) const { return m_block == other.m_block && !IsVacant(); }
  // How many lists hold these entries.
  int GetHolderCount() const { return IsVacant() ? 1 : m_block->references; }
  // Entries minus holes.
  int Count() const;
  bool IsEmpty() const { return Count() == 0; }
  // Appends when before is null; otherwise inserts in front of before, which must be in
  // the list.
  void InsertBefore(oAny* object, oAny* before);
  // Makes room for the count of entries, for a list whose length is known before it is
  // filled: one grown entry by entry would be given up to twice the room.
  void Reserve(size_t count);
  // Takes the object out (the caller owns it from now on) and answers the next object
  // of the list, or null at the end. The object must be in the list.
  oAny* Take(oAny* object);
  // Take for each object in the given order, in one walk of the list instead of a
  // search for each: answers, for each object, what Take would have answered at its
  // turn (the next object then still in the list, or null). Each object must be in the
  // list once; otherwise the objects are taken one by one as Take takes them.
  std::vector<oAny*> TakeEach(const std::vector<oAny*>& objects);
  void PurgeHoles();
  bool Equals(const cObjectList& other) const;
  bool Contains(const oAny* object) const;
  // The first object, or null when the list is empty.
  oAny* First() const;
  int Pins() const { return m_pins; }
  int Holes() const { return m_holes; }
  // Visits the objects in list order, skipping holes, without pinning the list: a walk
  // that changes no bookkeeping, for several threads reading one list at once while
  // nobody changes it.
  template <class Visit>
  void VisitUnpinned(Visit visit) const
  {
    for (oAny* object : m_block->entries)
      if (object)
        visit(object);
  }

private:
  friend class cObjectListIterator;
  // Most containers of a drawing keep some of their lists empty (an element without
  // attributes): those lists all stand on one block that is never written and get one
  // of their own with their first object, or when a copy is to share them.
  static cObjectListBlock* VacantBlock();
  bool IsVacant() const { return m_block == VacantBlock(); }
  // The list's block, made now if the list stands on the vacant one, for a copy to share.
  cObjectListBlock* BlockToShare() const;
  cObjectEntries::iterator Find(const oAny* object) const;
  void Release();

  mutable cObjectListBlock* m_block;
  int m_pins = 0;
  int m_holes = 0;
};

// Walks a list and pins it while attached:
//   for (cObjectListIterator it(list); oAny* object = it.Current(); it.Next()) ...
// The loop may take any object of the list out, the current one included; an object
// inserted after the current one is visited, one inserted before it is not.
class cObjectListIterator
{
public:
  cObjectListIterator() = default;
  explicit cObjectListIterator(cObjectList& list) { Attach(list); }
  cObjectListIterator(const cObjectListIterator&) = delete;
  cObjectListIterator& operator=(const cObjectListIterator&) = delete;
  ~cObjectListIterator() { Detach(); }

  void Attach(cObjectList& list);
  void Detach();
  void Next();
  oAny* Current() const;

private:
  void SkipHoles();

  cObjectList* m_list = nullptr;
  cObjectEntries::iterator m_entry;
  // Attached to a list that stood on the vacant block: at its end for good, as a walk
  // that has reached the end of a list's own entries is.
  bool m_finished = false;
};

// Visits every object of the list under the iterator's rules. Reading a list needs
// no write access: the pin the iterator sets is the list's own bookkeeping.
template <class Visit>
void ForEachObject(const cObjectList& list, Visit visit)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    visit(object);
}

// The walk for concurrent readers: nothing of the list is written, so the list must
// stay unchanged while it runs.
template <class Visit>
void ForEachObjectUnpinned(const cObjectList& list, Visit visit)
{
  list.VisitUnpinned(visit);
}

// A list whose entries are all of one class.
template <class T>
class cObjectListOf : public cObjectList
{
public:
  T* First() const { return static_cast<T*>(cObjectList::First()); }
};

template <class T>
class cObjectListIteratorOf : public cObjectListIterator
{
public:
  cObjectListIteratorOf() = default;
  explicit cObjectListIteratorOf(cObjectListOf<T>& list) : cObjectListIterator(list) {}
  T* Current() const { return static_cast<T*>(cObjectListIterator::Current()); }
};
