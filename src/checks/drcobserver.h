// The live design-rule check: follows the changes of a board drawing and, when a step
// ends or is undone or redone, checks the changed objects by themselves and against
// the objects near them, keeping the program's list of findings current without a
// full check run.
#pragma once

#include "Document/Observer.h"
#include "model/layerset.h"

#include <QSet>

#include <cstdint>
#include <memory>
#include <vector>

class cDesignRules;
class cDrcObject;
class cDrcAirwireMemo;
struct cDrcLiveRecord;
class oAny;
class oDrawing;
class oSignal;

// Counters of the processings, for speed records.
struct cDrcObserverStatistics {
  int64_t recordsBuilt = 0;
  int64_t pairsChecked = 0;
};

// The observer's records by object. The pair search looks up every neighbour it meets:
// open addressing keeps a lookup to one slot of a flat table, where a hash node would
// cost a miss of its own.
class cDrcLiveRecordMap
{
public:
  // Null when the object has no record.
  cDrcLiveRecord* Find(const oAny* object) const;
  // The object must not be listed yet, and the entry must not be null.
  void Insert(oAny* object, cDrcLiveRecord* entry);
  // Takes the object out and gives its entry; null when it was not listed.
  cDrcLiveRecord* Take(const oAny* object);
  bool Contains(const oAny* object) const { return Find(object) != nullptr; }
  // Starts loading the object's home slot, for a Find soon after.
  void Prefetch(const oAny* object) const;
  int Size() const { return m_size; }
  // In the table's order.
  std::vector<oAny*> Keys() const;

private:
  struct tSlot {
    oAny* key = nullptr;
    cDrcLiveRecord* entry = nullptr;
  };
  size_t Home(const oAny* object) const;
  void Grow();

  std::vector<tSlot> m_slots;
  int m_shift = 64;
  int m_size = 0;
};

class cDRCObserver : public cObserver
{
public:
  // Findings of the live check are never dropped for their position: the list's area
  // becomes the whole plane.
  cDRCObserver(oDrawing* drawing, cDesignRules* rules);
  // Deletes every record.
  ~cDRCObserver() override;

  // Added objects are collected as inserted, or as changed when the same period took
  // them out; nothing while disabled.
  void OnObjectAdded(oAny* object) override;
  // Collected also while disabled, so that their findings go at the next processing.
  void OnObjectRemoved(oAny* object) override;
  // A package that was replaced leaves its old objects to be collected as removed.
  void OnObjectChanged(oAny* object, oAny* oldCopy) override;
  void OnDesignRulesChanged(cDesignRules* rules) override;
  void OnSettingsChanged(cSettingsStore* settings) override;
  void ProcessChanges() override;
  void ProcessUndoneChanges() override { ProcessChanges(); }
  void ForgetObjects(const cObjects& objects) override;

  // A board made before its drawing is told the drawing when the drawing adopts it.
  void SetDrawing(oDrawing* drawing, cDesignRules* rules);
  oDrawing* GetDrawing() const { return m_drawing; }
  cDesignRules* GetDesignRules() const { return m_rules; }

  // While objects are moved the mover turns both switches off and marks the moved
  // objects through the mask (0xc0f for a group, 0x100 for a single object): what moves
  // together keeps its distances, so those checks need not run again.
  void SetCheckAllObjects(bool on) { m_checkAllObjects = on; }
  void SetCheckAllPairs(bool on) { m_checkAllPairs = on; }
  void SetCheckMask(uint32_t mask) { m_checkMask = mask; }
  // Pairs of round pads, vias and straight wires further apart than any rule asks are
  // left out before the clearance test (off the dimension layer, any rule but the
  // copper-to-dimension distance); off, every pair the search finds is tested, for the
  // reference this is tested against.
  void SetDistantPairsSkipped(bool on) { m_skipDistantPairs = on; }
  // The threads that sort a processing's neighbours out by their records; 0, the
  // default, takes the processors for a large processing and one thread otherwise.
  // The findings are the same on any number.
  void SetPairSearchThreads(int threads) { m_searchThreads = threads; }
  // Checks again, with every check, what was processed while the switches were off:
  // the findings of a placed move are those of any other step. The mover calls it once
  // it has rebuilt the connectivity graphs.
  void RecheckFiltered();
  bool GetCheckAllObjects() const { return m_checkAllObjects; }
  bool GetCheckAllPairs() const { return m_checkAllPairs; }
  uint32_t GetCheckMask() const { return m_checkMask; }

  // Whether the object needs its own checks: only its own flags count.
  bool NeedsObjectCheck(const oAny* object) const;
  // Whether two objects need checking against each other. An object without mask bits
  // counts as marked when the first element above it carries some; a pair is left out
  // only when both count as marked and both are locked or both unlocked.
  bool NeedsPairCheck(const oAny* object, const oAny* other) const;

  // Files the object, or what stands for it, into the set: an element's attributes and
  // package objects (tPlace and bPlace rectangles only while there are fewer than 50),
  // a signal's objects; a board or the drawing asks for a full re-check instead, and a
  // contact reference makes its contact look its signal up again.
  void CollectObject(oAny* object, QSet<oAny*>& set);
  // The layers whose objects the object is checked against; empty when it needs no
  // check at all.
  cLayerSet NeighbourLayers(const oAny* object) const;
  // The layer a finding between shapes on the two layers is filed under.
  static int ErrorLayerOfPair(int layer, int otherLayer);

  const QSet<oAny*>& GetInsertedSet() const { return m_insertedSet; }
  const QSet<oAny*>& GetChangedSet() const { return m_changedSet; }
  const QSet<oAny*>& GetRemovedSet() const { return m_removedSet; }
  bool IsFullRecheckPending() const { return m_fullRecheck; }
  bool HasRecord(oAny* object) const { return m_records.Contains(object); }
  int GetRecordCount() const { return m_records.Size(); }
  // The signal the object's record looks up for the checks; null without a record.
  oSignal* GetSignalOfRecord(oAny* object) const;
  const cDrcObserverStatistics& GetStatistics() const { return m_statistics; }

private:
  // A wire of a polygon stands for its polygon.
  static oAny* Resolve(oAny* object);
  // The record with what the pair search keeps beside it, built on first use.
  cDrcLiveRecord* GetEntry(oAny* object);
  cDrcObject* GetRecord(oAny* object);
  void DeleteRecord(oAny* object);
  // Adds the findings between the two records' shapes and drill holes; true when it
  // added any.
  bool CheckPair(cDrcObject& record, cDrcObject& other);
  bool IsLayerChecked(int layer) const;
  // Works out, for the processing, the layers the pair check takes shapes on and the
  // layers it compares them with.
  void UpdateLayerBits();
  // Adds the wires of the work's signals whose stub finding no longer holds.
  void AddWiresWithStaleStubs(std::vector<oAny*>& work, cDrcAirwireMemo& airwires);
  // A visible errors window shows the list anew.
  void RefreshErrorsWindow();
  // ProcessChanges but for a failed allocation; the number of findings the full list
  // left out, and whether the check gave up on the rest of the step for them.
  int64_t ProcessCollected(bool& gaveUp);
  // The changes collected for the processing go, processed or not.
  void DropCollected();

  oDrawing* m_drawing;
  cDesignRules* m_rules;
  bool m_fullRecheck = false;
  QSet<oAny*> m_insertedSet;
  QSet<oAny*> m_changedSet;
  QSet<oAny*> m_removedSet;
  // Objects processed while a switch was off, until they are checked in full.
  QSet<oAny*> m_filteredSet;
  // The objects whose turns a processing has begun.
  std::vector<oAny*> m_turnObjects;
  cDrcLiveRecordMap m_records;
  // The rules the findings of one processing name their net classes through.
  std::shared_ptr<const cDesignRules> m_sharedRules;
  cDrcObserverStatistics m_statistics;
  bool m_checkAllObjects = true;
  bool m_checkAllPairs = true;
  uint32_t m_checkMask = 0xc0f;
  bool m_skipDistantPairs = true;
  int m_searchThreads = 0;
  // A bit per layer number: a pair's shapes are taken on the first, compared with the
  // other's on the second.
  uint64_t m_pairLayers = 0;
  uint64_t m_checkedLayers = 0;
};
