// The program's chained hash table of polymorphic items: each bucket holds a ring of
// items linked through the items themselves, so an item is in at most one table.
#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

class cHashItem {
public:
  cHashItem() = default;
  cHashItem(const cHashItem&) = delete;
  cHashItem& operator=(const cHashItem&) = delete;

  virtual void AppendKeys(QStringList& keys) const { keys << QString(""); }
  virtual ~cHashItem() = default;
  virtual uint16_t GetHash() const = 0;
  virtual bool IsEqual(const cHashItem& other) const = 0;

private:
  friend class cHashTable;
  cHashItem* next = nullptr;
};

class cHashTable {
public:
  explicit cHashTable(uint16_t bucketCount);
  ~cHashTable();
  cHashTable(const cHashTable&) = delete;
  cHashTable& operator=(const cHashTable&) = delete;

  // Returns the item now in the table: the given one, or an equal item that was there
  // already (the caller then still owns the given one).
  cHashItem* Insert(cHashItem* item);
  cHashItem* Find(const cHashItem& probe) const;
  // The first item of the probe's bucket that the predicate accepts; for tables whose
  // look-up is looser than their equality.
  template <typename Predicate>
  cHashItem* FindIf(const cHashItem& probe, Predicate accepts) const
  {
    cHashItem* head = buckets[probe.GetHash() % buckets.size()];
    if (!head)
      return nullptr;
    cHashItem* member = head;
    do {
      if (accepts(*member))
        return member;
      member = member->next;
    } while (member != head);
    return nullptr;
  }
  // Unlinks and deletes an item of this table.
  void Remove(cHashItem* item);
  // Deletes every item.
  void Clear();
  // The keys of every item, buckets in ascending order, each ring from its head.
  void CollectKeys(QStringList& keys) const;
  // Calls the function for every item in the order of CollectKeys.
  template <typename Function>
  void ForEach(Function function) const
  {
    for (cHashItem* head : buckets) {
      if (!head)
        continue;
      cHashItem* item = head;
      do {
        cHashItem* following = item->next;
        function(item);
        item = following;
      } while (item != head);
    }
  }
  bool IsEmpty() const;

private:
  cHashItem*& BucketOf(const cHashItem& item) { return buckets[item.GetHash() % buckets.size()]; }

  std::vector<cHashItem*> buckets;
};
