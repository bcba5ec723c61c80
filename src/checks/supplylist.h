// The supply names of each sheet of a schematic and the net each of them joins there,
// so that power pins no wire reaches find their net. The lists are snapshots: built
// from the schematic as it is, asked, and thrown away.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class oAny;
class oInstance;
class oPart;
class oPin;
class oSchematicBase;
class oSheet;

class cBase
{
public:
  cBase() = default;
  cBase(const cBase&) = delete;
  cBase& operator=(const cBase&) = delete;
  virtual ~cBase() = default;
};

class cNode : public cBase
{
public:
  cNode* next = nullptr;
};

// A ring of owned nodes: the last node leads to the first.
class cList : public cBase
{
public:
  ~cList() override { cList::Clear(); }

  // Deletes every node.
  virtual void Clear();
  // Derived lists swap the contents of two nodes here; the base has no way to.
  virtual void Exchange(cNode* a, cNode* b);

  bool IsEmpty() const { return !m_last; }
  cNode* First() const { return m_last ? m_last->next : nullptr; }
  // Null after the last node.
  cNode* Next(const cNode* node) const { return node && node != m_last ? node->next : nullptr; }
  void Append(cNode* node);
  // A node that is not in the list is left alone; the caller owns the node afterwards.
  void Remove(cNode* node);

private:
  cNode* m_last = nullptr;
};

class SupplyEntry : public cNode
{
public:
  SupplyEntry(const QString& supplyName, const QString& netName, bool connected)
      : supplyName(supplyName), netName(netName), connected(connected)
  {
  }

  QString supplyName;
  QString netName;
  // The supply symbol's pin is wired to a net segment.
  bool connected;
};

// The supplies of one sheet, in the order their symbols are placed.
class SupplyList : public cBase
{
public:
  SupplyList() = default;
  explicit SupplyList(oSheet* sheet);
  ~SupplyList() override { m_entries.Clear(); }

  // A supply symbol that is not wired is a placeholder whose net is its own name; the
  // first wired symbol of that name takes it over.
  void AddSupply(const QString& supplyName, const QString& netName, bool connected);
  // The net of the first supply of that name; the name itself when there is none.
  QString GetNetName(const QString& supplyName) const;
  // Walks the entries: false after the last one, and the next call starts again.
  bool NextEntry(QString* supplyName, QString* netName);
  bool HasNet(const QString& netName) const;
  bool HasName(const QString& supplyName) const;

private:
  const SupplyEntry* First() const { return static_cast<const SupplyEntry*>(m_entries.First()); }
  const SupplyEntry* Next(const SupplyEntry* entry) const
  {
    return static_cast<const SupplyEntry*>(m_entries.Next(entry));
  }

  cList m_entries;
  SupplyEntry* m_cursor = nullptr;
};

// The supply lists of every sheet of a schematic or module. Sheets count from 1; a
// number outside the sheets gives an empty net name and false.
class SheetSupplyList : public cBase
{
public:
  explicit SheetSupplyList(const oSchematicBase* schematic);
  ~SheetSupplyList() override;

  QString GetSupplyNetName(int sheet, const QString& supplyName) const;
  bool NextSupply(int sheet, QString* supplyName = nullptr, QString* netName = nullptr);
  bool IsSupplyNet(int sheet, const QString& netName) const;
  bool HasSupply(int sheet, const QString& supplyName) const;
  // A power pin of a placed gate that no net segment of its sheet refers to.
  bool IsImplicitSupplyPin(const oInstance* instance, const oPin* pin) const;
  uint16_t GetSheetCount() const { return m_sheetCount; }

private:
  SupplyList* ListOf(int sheet) const;

  std::vector<SupplyList*> m_lists;
  uint16_t m_sheetCount = 0;
};

// A pin of a gate that is not placed: it connects implicitly when it is a power pin.
bool IsPowerPin(const oPart* part, const oAny* gate, const oPin* pin);
