// Selecting a design block in a board and schematic pair: what the first selection in
// one editor depends on must be selected too, and the partner drawing then gets the
// group of the corresponding objects, which the second editor can only extend.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

class oAny;
class oContactRef;
class oDrawing;
class oElement;
class oGroup;
class oInstance;
class oNet;
class oPart;
class oSegment;
class oSheet;
class oSignal;

// An insertion-ordered table from a net or signal to the objects listed for it, so that
// everything made from it comes out in the order of the selection.
template <class Key, class Value>
class cOrderedLists
{
public:
  QList<Value>& operator[](Key* key)
  {
    if (!m_lists.contains(key))
      m_keys.append(key);
    return m_lists[key];
  }
  bool Contains(const Key* key) const { return m_lists.contains(const_cast<Key*>(key)); }
  QList<Value> ListOf(const Key* key) const { return m_lists.value(const_cast<Key*>(key)); }
  void Remove(Key* key)
  {
    m_keys.removeAll(key);
    m_lists.remove(key);
  }
  const QList<Key*>& Keys() const { return m_keys; }
  void Clear()
  {
    m_keys.clear();
    m_lists.clear();
  }

private:
  QList<Key*> m_keys;
  QHash<Key*, QList<Value>> m_lists;
};

class cDesignBlockPair
{
public:
  explicit cDesignBlockPair(oGroup* firstGroup) : m_firstGroup(firstGroup) {}
  cDesignBlockPair(const cDesignBlockPair&) = delete;
  cDesignBlockPair& operator=(const cDesignBlockPair&) = delete;

  // Fills the record from the first group and checks that nothing the selection
  // depends on is left out; false after telling the user what is missing.
  bool CheckIndependence();
  // Selects the corresponding objects of the partner drawing in a partner group; false
  // without a partner drawing.
  bool BuildPartnerGroup();
  // Whether the user may take the object of the partner drawing out of its group.
  bool CanDeselect(const oAny* object) const;
  // Takes out of the partner group what does not belong to the first selection.
  void RestrictPartnerGroup();

  oGroup* GetFirstGroup() const { return m_firstGroup; }
  oGroup* GetPartnerGroup() const { return m_partnerGroup; }
  bool IsPartnerBuilt() const { return m_partnerBuilt; }
  const QList<oPart*>& GetParts() const { return m_parts; }
  const QList<oElement*>& GetElements() const { return m_elements; }
  const cOrderedLists<oNet, oSegment*>& GetNetSegments() const { return m_netSegments; }
  const cOrderedLists<oSignal, oContactRef*>& GetSignalContacts() const { return m_signalContacts; }
  // A group that goes away is no longer named.
  void ForgetGroup(const oGroup* group);

private:
  void TestSchematicSelection(QStringList& messages);
  void TestBoardSelection(QStringList& messages);
  void BuildBoardSide(oDrawing* board);
  void BuildSchematicSide(oDrawing* schematic);
  void AddSupplyPins(oDrawing* drawing, oDrawing* partner);

  oGroup* m_firstGroup;
  oGroup* m_partnerGroup = nullptr;
  bool m_partnerBuilt = false;
  QList<oPart*> m_parts;
  QList<oElement*> m_elements;
  cOrderedLists<oNet, oSegment*> m_netSegments;
  cOrderedLists<oSignal, oContactRef*> m_signalContacts;
};

// Selects the object as a whole and marks its owners, so that a group walk enters them;
// answers the marks set.
uint32_t SelectWholeObject(oAny* object, oDrawing* drawing);
// The net of every pin reference of the sheet, by instance and pin; a later reference of
// the same pin wins.
QHash<oInstance*, QHash<const oAny*, QString>> CollectSheetPinNets(oSheet* sheet);
