/*
 * Keeps the rings behind the buckets: an item's hash modulo the bucket count picks the ring, and
 * IsEqual decides within it. The table owns what Insert links in and deletes it in Remove, Clear
 * or the destructor. An entered item must keep its hash, or later look-ups search another ring.
 */
#include "geometry/hashtable.h"

cHashTable::cHashTable(uint16_t bucketCount) : buckets(bucketCount ? bucketCount : 1, nullptr) {}

cHashTable::~cHashTable()
{
  Clear();
}

cHashItem* cHashTable::Insert(cHashItem* item)
{
  cHashItem*& head = BucketOf(*item);
  if (!head) {
    head = item;
    item->next = item;
    return item;
  }
  cHashItem* last = head;
  for (cHashItem* member = head;;) {
    if (member->IsEqual(*item))
      return member;
    last = member;
    member = member->next;
    if (member == head)
      break;
  }
  // Joining behind the last member keeps each ring in order of insertion, which CollectKeys passes
  // on.
  item->next = head;
  last->next = item;
  return item;
}

cHashItem* cHashTable::Find(const cHashItem& probe) const
{
  cHashItem* head = buckets[probe.GetHash() % buckets.size()];
  if (!head)
    return nullptr;
  cHashItem* member = head;
  do {
    if (member->IsEqual(probe))
      return member;
    member = member->next;
  } while (member != head);
  return nullptr;
}

void cHashTable::Remove(cHashItem* item)
{
  cHashItem*& head = BucketOf(*item);
  if (!head)
    return;
  // The item must be in this ring: the walk goes round to its predecessor, which is the item
  // itself when it stands alone.
  cHashItem* before = item;
  while (before->next != item)
    before = before->next;
  before->next = item->next;
  if (head == item)
    head = item->next == item ? nullptr : item->next;
  delete item;
}

void cHashTable::Clear()
{
  for (auto bucket = buckets.rbegin(); bucket != buckets.rend(); ++bucket) {
    cHashItem* head = *bucket;
    if (!head)
      continue;
    cHashItem* item = head->next;
    while (item != head) {
      cHashItem* following = item->next;
      delete item;
      item = following;
    }
    delete head;
    *bucket = nullptr;
  }
}

void cHashTable::CollectKeys(QStringList& keys) const
{
  ForEach([&keys](const cHashItem* item) { item->AppendKeys(keys); });
}

bool cHashTable::IsEmpty() const
{
  for (const cHashItem* head : buckets)
    if (head)
      return false;
  return true;
}
