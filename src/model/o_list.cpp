#include "model/o_list.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct cFreeSlot {
  cFreeSlot* next;
};

constexpr std::size_t SlotsPerBlock = 2048;

// Every block stays reachable, and so counts as in use, until the program ends: slots
// go from thread to thread with their lists. The slots of threads that ended wait here
// for the next thread that runs short.
std::mutex slotReserveMutex;
cFreeSlot* slotReserve = nullptr;
std::vector<void*>& SlotBlocks()
{
  static auto* blocks = new std::vector<void*>;
  return *blocks;
}

// A thread's slots: those it let go of, and the rest of its newest block.
struct cSlotPool {
  cFreeSlot* free = nullptr;
  char* next = nullptr;
  char* end = nullptr;

  // A thread of a pool ends after a while without work and another one starts: what it
  // kept goes to the reserve rather than be lost with it.
  ~cSlotPool()
  {
    cFreeSlot* chain = free;
    for (; next != end; next += ObjectListSlotSize) {
      auto* slot = reinterpret_cast<cFreeSlot*>(next);
      slot->next = chain;
      chain = slot;
    }
    // Lists let go of later, by objects that outlive the thread's own, start afresh.
    free = nullptr;
    next = end = nullptr;
    if (!chain)
      return;
    cFreeSlot* last = chain;
    while (last->next)
      last = last->next;
    const std::lock_guard<std::mutex> lock(slotReserveMutex);
    last->next = slotReserve;
    slotReserve = chain;
  }

  void Refill()
  {
    const std::lock_guard<std::mutex> lock(slotReserveMutex);
    if (slotReserve) {
      free = slotReserve;
      slotReserve = nullptr;
      return;
    }
    char* block = static_cast<char*>(::operator new(SlotsPerBlock * ObjectListSlotSize));
    SlotBlocks().push_back(block);
    next = block;
    end = block + SlotsPerBlock * ObjectListSlotSize;
  }
};

// The program is linked with this library at start, so the thread's pool lies at a fixed
// place from the thread pointer.
thread_local cSlotPool slotPool __attribute__((tls_model("initial-exec")));

} // namespace

void* AllocateObjectListSlot(std::size_t size)
{
  if (size > ObjectListSlotSize)
    return ::operator new(size);
  cSlotPool& pool = slotPool;
  if (!pool.free && pool.next == pool.end)
    pool.Refill();
  if (cFreeSlot* slot = pool.free) {
    pool.free = slot->next;
    return slot;
  }
  void* slot = pool.next;
  pool.next += ObjectListSlotSize;
  return slot;
}

void FreeObjectListSlot(void* slot, std::size_t size) noexcept
{
  if (!slot)
    return;
  if (size > ObjectListSlotSize) {
    ::operator delete(slot);
    return;
  }
  cSlotPool& pool = slotPool;
  auto* entry = static_cast<cFreeSlot*>(slot);
  entry->next = pool.free;
  pool.free = entry;
}

cObjectList::cObjectList() : m_block(new cObjectListBlock)
{
}

cObjectList::cObjectList(const cObjectList& other) : m_block(other.m_block)
{
  ++m_block->references;
}

cObjectList::~cObjectList()
{
  Release();
}

void cObjectList::Release()
{
  if (--m_block->references > 0)
    return;
  // Each object is deleted after its entry is gone, so no destructor sees itself here.
  while (!m_block->entries.empty()) {
    oAny* object = m_block->entries.front();
    m_block->entries.pop_front();
    delete object;
  }
  delete m_block;
  m_block = nullptr;
}

void cObjectList::Unshare()
{
  if (!IsShared())
    return;
  --m_block->references;
  m_block = new cObjectListBlock;
  m_pins = 0;
  m_holes = 0;
}

void cObjectList::Swap(cObjectList& other)
{
  std::swap(m_block, other.m_block);
  std::swap(m_pins, other.m_pins);
  std::swap(m_holes, other.m_holes);
}

void cObjectList::ShareFrom(const cObjectList& other)
{
  if (m_block == other.m_block)
    return;
  if (m_pins > 0)
    Abort(TR("Can't share a list while it is walked!"));
  ++other.m_block->references;
  Release();
  m_block = other.m_block;
  m_holes = int(std::count(m_block->entries.begin(), m_block->entries.end(), nullptr));
}

int cObjectList::Count() const
{
  return int(m_block->entries.size()) - m_holes;
}

cObjectListEntries::iterator cObjectList::Find(const oAny* object) const
{
  auto& entries = m_block->entries;
  if (!object)
    return entries.end();
  return std::find(entries.begin(), entries.end(), object);
}

void cObjectList::InsertBefore(oAny* object, oAny* before)
{
  auto where = m_block->entries.end();
  if (before) {
    where = Find(before);
    if (where == m_block->entries.end())
      Abort(TR("'Insert before' failed!"));
  }
  m_block->entries.insert(where, object);
}

oAny* cObjectList::Take(oAny* object)
{
  auto entry = Find(object);
  if (entry == m_block->entries.end())
    Abort(TR("'Take(Object)' failed!"));
  auto next = std::next(entry);
  if (m_pins > 0) {
    *entry = nullptr;
    ++m_holes;
  } else {
    m_block->entries.erase(entry);
  }
  for (; next != m_block->entries.end(); ++next)
    if (*next)
      return *next;
  return nullptr;
}

void cObjectList::PurgeHoles()
{
  if (!m_holes)
    return;
  m_block->entries.remove(nullptr);
  m_holes = 0;
}

bool cObjectList::Equals(const cObjectList& other) const
{
  if (Count() != other.Count())
    return false;
  auto a = m_block->entries.begin(), b = other.m_block->entries.begin();
  for (; a != m_block->entries.end() && b != other.m_block->entries.end(); ++a, ++b) {
    if (!*a || !*b || !(*a)->Equals(*b))
      return false;
  }
  return true;
}

bool cObjectList::Contains(const oAny* object) const
{
  return Find(object) != m_block->entries.end();
}

oAny* cObjectList::First() const
{
  for (oAny* object : m_block->entries)
    if (object)
      return object;
  return nullptr;
}

void cObjectListIterator::Attach(cObjectList& list)
{
  Detach();
  m_list = &list;
  ++list.m_pins;
  m_entry = list.m_block->entries.begin();
  SkipHoles();
}

void cObjectListIterator::Detach()
{
  if (!m_list)
    return;
  if (--m_list->m_pins == 0)
    m_list->PurgeHoles();
  m_list = nullptr;
}

void cObjectListIterator::SkipHoles()
{
  while (m_entry != m_list->m_block->entries.end() && !*m_entry)
    ++m_entry;
}

void cObjectListIterator::Next()
{
  if (!m_list || m_entry == m_list->m_block->entries.end())
    return;
  ++m_entry;
  SkipHoles();
}

oAny* cObjectListIterator::Current() const
{
  if (!m_list || m_entry == m_list->m_block->entries.end())
    return nullptr;
  return *m_entry;
}
