// The board/schematic consistency check: whether a board and a schematic still describe
// the same design, so that annotation may link them and design blocks may hold them.
// Given a finding list, it also reports every difference it finds.
#pragma once

#include "model/o_sheet.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

class cErcErrorList;
class oBoard;
class oContactRef;
class oDrawing;
class oElement;
class oModule;
class oPart;
class oSchematic;
class oSchematicBase;
class oSignal;
class oVariant;

// A table by name that also remembers the order in which its keys first came, so that
// the passes over it, and so the findings, come in the documents' order. A value
// written again under a known key keeps the key's place.
template <class T>
class cConsistencyTable
{
public:
  void Insert(const QString& key, const T& value)
  {
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
      m_order.append(key);
      m_entries.insert(key, value);
    } else {
      *found = value;
    }
  }
  T* Find(const QString& key)
  {
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &*found;
  }
  const T* Find(const QString& key) const
  {
    auto found = m_entries.constFind(key);
    return found == m_entries.constEnd() ? nullptr : &*found;
  }
  bool Contains(const QString& key) const { return m_entries.contains(key); }
  int Size() const { return m_entries.size(); }
  // The keys in the order they first came.
  const QStringList& Keys() const { return m_order; }
  T& operator[](const QString& key) { return m_entries[key]; }
  void Clear()
  {
    m_entries.clear();
    m_order.clear();
  }

private:
  QHash<QString, T> m_entries;
  QStringList m_order;
};

class cConsistencyChecker
{
public:
  // Flag bits of the table entries; each is set only on the kinds of entry named.
  enum : uint32_t {
    Missing = 0x0001,           // all: no entry of the key on the other side
    PackageDiffers = 0x0002,    // part, element
    HasContacts = 0x0004,       // element: its package has a pad or an SMD
    NetDiffers = 0x0008,        // pin connection: the pad is in a signal of another name
    ValueDiffers = 0x0010,      // part
    InSignal = 0x0020,          // element: a signal refers to it
    ImplicitPower = 0x0040,     // pin connection: through an implicit supply pin
    RouteDiffers = 0x0080,      // pin connection: "all" against "any"
    PopulateDiffers = 0x0100,   // part
    Package3dDiffers = 0x0200,  // part, element
    OverrideDiffers = 0x0400,   // part, element
    Matched = 0x8000,           // element, pad connection: found from the other side
  };

  struct tEntry {
    uint32_t flags = 0;
    cSheetID sheet;
  };
  struct tPartEntry : tEntry {
    oPart* part = nullptr;
    // The part's entry for the assembly variant of this occurrence, or null.
    oVariant* variant = nullptr;
  };
  struct tElementEntry : tEntry {
    oElement* element = nullptr;
  };
  struct tPinConnection : tEntry {
    QString net;
    oPart* part = nullptr;
    QString partName;
    QString gate;
    QString pad;
    QString pin;
    int route = 0;  // 0 "all", 1 "any"
  };
  struct tPadConnection : tEntry {
    oSignal* signal = nullptr;
    oContactRef* contactRef = nullptr;
  };

  // Nothing is read yet; a drawing without a board or a schematic is never consistent.
  // Without a list the check decides and reports nothing; the list takes over every
  // finding appended to it.
  cConsistencyChecker(oDrawing* boardDrawing, oDrawing* schematicDrawing, cErcErrorList* findings);
  cConsistencyChecker(const cConsistencyChecker&) = delete;
  cConsistencyChecker& operator=(const cConsistencyChecker&) = delete;

  // True when board and schematic are consistent. Run once per checker.
  bool RunConsistencyCheck();
  // Set when only the net or route of a connection through an implicit supply pin
  // differs; the pair may still be consistent.
  bool implicitPowerMismatch = false;

  const cConsistencyTable<tPartEntry>& GetSchParts() const { return schParts; }
  const cConsistencyTable<tElementEntry>& GetBrdElements() const { return brdElements; }
  const cConsistencyTable<tPinConnection>& GetSchConnections() const { return schConnections; }
  const cConsistencyTable<tPadConnection>& GetBrdConnections() const { return brdConnections; }
  const cConsistencyTable<int>& GetSchNetClasses() const { return schNetClasses; }
  const cConsistencyTable<int>& GetBrdNetClasses() const { return brdNetClasses; }

private:
  // Whether the net class definitions of the two drawings agree.
  bool CompareNetClassDefinitions();
  bool CompareVariantSelection();

  void CollectParts();
  void CollectElements();
  void MatchParts();
  // False when an attribute of a part is missing on its element or differs there.
  bool CompareAttributes();

  void CollectPinConnections();
  void CollectImplicitPowerConnections(const oModule* module);
  void AddPinConnection(oPart* part, const oAny* gate, const oAny* pin, const QString& partName,
                        const QString& net, const cSheetID& sheet, uint32_t flags);
  void CollectPadConnections();
  void MatchConnections();
  // Returns whether the connections left the pair consistent.
  bool ReportConnections();
  void ReportConnection(cSheetID sheet, const oPart* part, const QString& name, QString gate, QString pin,
                        const QString& net, const QString& pad, const QString& signal, int schematicRoute,
                        int boardRoute);
  bool CompareNetClassesOfNets();

  // The findings about a part and its element: code and arguments; sheet and schematic
  // area from the part, board area from the element.
  void ReportPart(int code, const oPart* part, const oElement* element, const QString& s1,
                  const QString& s2 = QString(), const QString& s3 = QString(), const QString& s4 = QString(),
                  const QString& s5 = QString());

  cConsistencyTable<tPartEntry> schParts;
  cConsistencyTable<tElementEntry> brdElements;
  cConsistencyTable<tPinConnection> schConnections;
  cConsistencyTable<tPadConnection> brdConnections;
  cConsistencyTable<int> schNetClasses;
  cConsistencyTable<int> brdNetClasses;
  cErcErrorList* findings = nullptr;
  oDrawing* boardDrawing = nullptr;
  oDrawing* schematicDrawing = nullptr;
  oBoard* board = nullptr;
  oSchematic* schematic = nullptr;
};
