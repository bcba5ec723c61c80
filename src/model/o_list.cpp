#include "model/o_list.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_instan.h"
#include "model/placementcount.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// Lists are filled on worker threads too (copies of a design).
std::atomic<uint64_t> pinRefPlacements{1};
std::atomic<uint64_t> instancePlacements{1};

bool CanHoldPinRefs(const oAny* object)
{
  return object && (object->ToPinRef() || object->ToSegment() || object->ToNet());
}

} // namespace

uint64_t PinRefPlacementCount()
{
  return pinRefPlacements.load(std::memory_order_relaxed);
}

void CountPinRefPlacement()
{
  pinRefPlacements.fetch_add(1, std::memory_order_relaxed);
}

uint64_t InstancePlacementCount()
{
  return instancePlacements.load(std::memory_order_relaxed);
}

void CountInstancePlacement()
{
  instancePlacements.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// The instances this thread placed one after the other, from the count `base` on.
struct tInstancePlacementLog {
  uint64_t base = 0;
  std::vector<std::pair<const void*, const void*>> entries;
};

thread_local tInstancePlacementLog instancePlacementLog;

// Beyond this many the log starts again; an index then walks its design once more.
constexpr size_t MaximumLoggedPlacements = size_t(1) << 20;

} // namespace

void CountInstancePlacement(const void* instance, const void* part)
{
  const uint64_t before = instancePlacements.fetch_add(1, std::memory_order_relaxed);
  tInstancePlacementLog& log = instancePlacementLog;
  if (before != log.base + log.entries.size() || log.entries.size() >= MaximumLoggedPlacements) {
    log.entries.clear();
    log.base = before;
  }
  log.entries.emplace_back(instance, part);
}

bool VisitInstancePlacementsSince(uint64_t since, uint64_t& now,
                                  void (*visit)(void* context, const void* instance, const void* part), void* context)
{
  now = InstancePlacementCount();
  if (since == now)
    return true;
  const tInstancePlacementLog& log = instancePlacementLog;
  if (since < log.base || log.base + log.entries.size() != now || since > now)
    return false;
  for (size_t entry = size_t(since - log.base); entry < log.entries.size(); ++entry)
    visit(context, log.entries[entry].first, log.entries[entry].second);
  return true;
}

cObjectEntries::iterator cObjectEntries::insert(iterator before, oAny* object)
{
  uint32_t place = m_free;
  if (place != None) {
    m_free = m_nodes[place].next;
  } else {
    place = uint32_t(m_nodes.size());
    m_nodes.push_back(tNode());
  }
  const uint32_t next = before.m_place;
  const uint32_t previous = next == None ? m_last : m_nodes[next].previous;
  m_nodes[place] = tNode{object, previous, next};
  (previous == None ? m_first : m_nodes[previous].next) = place;
  (next == None ? m_last : m_nodes[next].previous) = place;
  ++m_size;
  return iterator(this, place);
}

cObjectEntries::iterator cObjectEntries::erase(iterator entry)
{
  const uint32_t place = entry.m_place;
  const uint32_t previous = m_nodes[place].previous, next = m_nodes[place].next;
  (previous == None ? m_first : m_nodes[previous].next) = next;
  (next == None ? m_last : m_nodes[next].previous) = previous;
  m_nodes[place] = tNode{nullptr, None, m_free};
  m_free = place;
  if (--m_size == 0) {
    // An emptied list lets its places go.
    tNodes().swap(m_nodes);
    m_free = None;
  }
  return iterator(this, next);
}

void cObjectEntries::remove(oAny* value)
{
  for (iterator entry = begin(); entry != end();)
    entry = *entry == value ? erase(entry) : std::next(entry);
}

cObjectListBlock* cObjectList::VacantBlock()
{
  static cObjectListBlock vacant;
  return &vacant;
}

cObjectList::cObjectList() : m_block(VacantBlock())
{
}

cObjectList::cObjectList(const cObjectList& other) : m_block(other.BlockToShare())
{
  ++m_block->references;
}

cObjectListBlock* cObjectList::BlockToShare() const
{
  // Copies see each other's insertions, an empty list's first one too.
  if (IsVacant())
    m_block = new cObjectListBlock;
  return m_block;
}

cObjectList::~cObjectList()
{
  Release();
}

void cObjectList::Release()
{
  if (IsVacant() || --m_block->references > 0)
    return;
  // Each object is deleted after its entry is gone, so no destructor sees itself here.
  while (!m_block->entries.empty()) {
    oAny* object = m_block->entries.front();
    m_block->entries.pop_front();
    if (m_block->where)
      m_block->where->erase(object);
    delete object;
  }
  delete m_block;
  m_block = nullptr;
}

void cObjectList::Reserve(size_t count)
{
  if (count > 0)
    BlockToShare()->entries.reserve(count);
}

void cObjectList::Unshare()
{
  if (!IsShared())
    return;
  --m_block->references;
  m_block = VacantBlock();
  m_pins = 0;
  m_holes = 0;
}

void cObjectList::Swap(cObjectList& other)
{
  if (m_block != other.m_block) {
    CountPinRefPlacement();
    CountInstancePlacement();
  }
  std::swap(m_block, other.m_block);
  std::swap(m_pins, other.m_pins);
  std::swap(m_holes, other.m_holes);
}

void cObjectList::ShareFrom(const cObjectList& other)
{
  if (SharesWith(other))
    return;
  if (m_pins > 0)
    Abort(TR("Can't share a list while it is walked!"));
  cObjectListBlock* block = other.BlockToShare();
  if (block == m_block)
    return;
  ++block->references;
  Release();
  m_block = block;
  CountPinRefPlacement();
  CountInstancePlacement();
  m_holes = int(std::count(m_block->entries.begin(), m_block->entries.end(), nullptr));
}

int cObjectList::Count() const
{
  return int(m_block->entries.size()) - m_holes;
}

namespace ObjectListIndex {

// Shorter lists are searched from the front: the table would cost more than it saves.
constexpr size_t MinimumLength = 64;
// A long list is searched from the front this often before the table is made.
constexpr int SearchesBeforeTable = 2;

// The table of where the objects stand; none when an object stands twice, which a
// search from the front settles as before.
void Build(cObjectListBlock& block)
{
  auto table = std::make_unique<std::unordered_map<const oAny*, cObjectListBlock::tEntry>>();
  table->reserve(block.entries.size());
  for (auto entry = block.entries.begin(); entry != block.entries.end(); ++entry)
    if (*entry && !table->emplace(*entry, entry).second)
      return;
  block.where = std::move(table);
}

} // namespace ObjectListIndex

cObjectEntries::iterator cObjectList::Find(const oAny* object) const
{
  auto& entries = m_block->entries;
  if (!object)
    return entries.end();
  if (!m_block->where && entries.size() >= ObjectListIndex::MinimumLength &&
      ++m_block->searches > ObjectListIndex::SearchesBeforeTable)
    ObjectListIndex::Build(*m_block);
  if (const auto* table = m_block->where.get()) {
    const auto found = table->find(object);
    return found == table->end() ? entries.end() : found->second;
  }
  return std::find(entries.begin(), entries.end(), object);
}

void cObjectList::InsertBefore(oAny* object, oAny* before)
{
  if (IsVacant()) {
    if (before)
      Abort(TR("'Insert before' failed!"));
    m_block = new cObjectListBlock;
  }
  auto where = m_block->entries.end();
  if (before) {
    where = Find(before);
    if (where == m_block->entries.end())
      Abort(TR("'Insert before' failed!"));
  }
  const auto entry = m_block->entries.insert(where, object);
  if (CanHoldPinRefs(object))
    CountPinRefPlacement();
  else if (const oInstance* instance = object ? object->ToInstance() : nullptr)
    CountInstancePlacement(instance, instance->GetPart());
  if (m_block->where && !m_block->where->emplace(object, entry).second)
    m_block->where.reset();
}

oAny* cObjectList::Take(oAny* object)
{
  auto entry = Find(object);
  if (entry == m_block->entries.end())
    Abort(TR("'Take(Object)' failed!"));
  if (m_block->where)
    m_block->where->erase(object);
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

namespace ObjectListIndex {

// Fewer objects are taken one by one: the walk would cost more than the searches.
constexpr size_t FewToTake = 16;

// The turn of each object to take, by address: open addressing over a table at least
// twice as large as the objects, whose cells hold the turns alone (the object of a turn
// is looked up in the list given), so that the table of a long run stays small.
class cTurns
{
public:
  static constexpr uint32_t None = UINT32_MAX;

  explicit cTurns(const std::vector<oAny*>& objects) : m_objects(objects), m_claimed(objects.size(), false)
  {
    size_t size = 16;
    while (size < 2 * objects.size())
      size *= 2;
    m_mask = size - 1;
    m_cells.assign(size, None);
  }
  // False when the object is there already.
  bool Add(const oAny* object, uint32_t turn)
  {
    for (size_t cell = Hash(object);; cell = (cell + 1) & m_mask) {
      if (m_cells[cell] == None) {
        m_cells[cell] = turn;
        return true;
      }
      if (m_objects[m_cells[cell]] == object)
        return false;
    }
  }
  // The object's turn, once: a second entry of it in the list stays, as Take finds the
  // first. None for an object not to take.
  uint32_t Claim(const oAny* object)
  {
    for (size_t cell = Hash(object);; cell = (cell + 1) & m_mask) {
      const uint32_t turn = m_cells[cell];
      if (turn == None)
        return None;
      if (m_objects[turn] == object) {
        if (m_claimed[turn])
          return None;
        m_claimed[turn] = true;
        return turn;
      }
    }
  }

  // Fetches the cell where the object's probe starts into the cache, for a walk that
  // knows its objects some steps ahead: the probes of a long run otherwise each wait
  // for memory. Changes nothing.
  void Prefetch(const oAny* object) const { __builtin_prefetch(m_cells.data() + Hash(object)); }

private:
  size_t Hash(const oAny* object) const
  {
    const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
    return size_t(key >> 32) & m_mask;
  }
  const std::vector<oAny*>& m_objects;
  std::vector<uint32_t> m_cells;
  std::vector<bool> m_claimed;
  size_t m_mask = 0;
};

} // namespace ObjectListIndex

std::vector<oAny*> cObjectList::TakeEach(const std::vector<oAny*>& objects)
{
  std::vector<oAny*> successors;
  successors.reserve(objects.size());
  const auto oneByOne = [&] {
    for (oAny* object : objects)
      successors.push_back(Take(object));
    return successors;
  };
  if (objects.size() < ObjectListIndex::FewToTake || IsVacant())
    return oneByOne();
  ObjectListIndex::cTurns turns(objects);
  constexpr size_t Ahead = 16;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (i + Ahead < objects.size())
      turns.Prefetch(objects[i + Ahead]);
    if (!objects[i] || !turns.Add(objects[i], uint32_t(i)))
      return oneByOne();
  }
  // The entries in list order with their turns and objects; holes left by earlier takes
  // are gone already and answer for nobody. Each place is written where it stands: one
  // built aside and appended costs a long list as much again as the walk.
  constexpr uint32_t Stays = ObjectListIndex::cTurns::None;
  const size_t entries = m_block->entries.size();
  std::vector<uint32_t> turnAt(entries);
  std::vector<oAny*> objectAt(entries);
  std::vector<cObjectEntries::iterator> taken(objects.size());
  size_t found = 0;
  size_t count = 0;
  // A second position runs some entries ahead of the walk and fetches their cells.
  auto ahead = m_block->entries.begin();
  for (size_t i = 0; i < Ahead && ahead != m_block->entries.end(); ++i)
    ++ahead;
  for (auto entry = m_block->entries.begin(); entry != m_block->entries.end(); ++entry) {
    if (ahead != m_block->entries.end()) {
      if (const oAny* coming = *ahead)
        turns.Prefetch(coming);
      ++ahead;
    }
    oAny* object = *entry;
    if (!object)
      continue;
    const uint32_t turn = turns.Claim(object);
    turnAt[count] = turn;
    objectAt[count] = object;
    ++count;
    if (turn != Stays) {
      taken[turn] = entry;
      ++found;
    }
  }
  if (found != objects.size())
    return oneByOne();
  // At an object's turn the next object in the list is the first after it that stays
  // or whose turn comes later: the nearest later entry of a greater turn, found walking
  // back with the entries not yet passed by a greater one.
  successors.assign(objects.size(), nullptr);
  std::vector<uint32_t> later;
  for (size_t i = count; i-- > 0;) {
    const uint32_t turn = turnAt[i];
    while (!later.empty() && turnAt[later.back()] <= turn)
      later.pop_back();
    if (turn != Stays && !later.empty())
      successors[turn] = objectAt[later.back()];
    later.push_back(uint32_t(i));
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    if (m_block->where)
      m_block->where->erase(objects[i]);
    if (m_pins > 0) {
      *taken[i] = nullptr;
      ++m_holes;
    } else {
      m_block->entries.erase(taken[i]);
    }
  }
  return successors;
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
  m_finished = list.IsVacant();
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
  if (!m_list || m_finished || m_entry == m_list->m_block->entries.end())
    return;
  ++m_entry;
  SkipHoles();
}

oAny* cObjectListIterator::Current() const
{
  if (!m_list || m_finished || m_entry == m_list->m_block->entries.end())
    return nullptr;
  return *m_entry;
}
