#include "checks/supplylist.h"

#include "messages.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_list.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"

// ---- cList ----

void cList::Clear()
{
  while (cNode* node = First()) {
    Remove(node);
    delete node;
  }
}

void cList::Exchange(cNode* a, cNode* b)
{
  Q_UNUSED(a);
  Q_UNUSED(b);
  Abort(QStringLiteral("Abstract was called."));
}

void cList::Append(cNode* node)
{
  if (!m_last) {
    node->next = node;
  } else {
    node->next = m_last->next;
    m_last->next = node;
  }
  m_last = node;
}

void cList::Remove(cNode* node)
{
  if (!m_last || !node)
    return;
  cNode* previous = m_last;
  while (previous->next != node) {
    previous = previous->next;
    if (previous == m_last)
      return;
  }
  if (previous == node) {
    m_last = nullptr;
  } else {
    previous->next = node->next;
    if (node == m_last)
      m_last = previous;
  }
  node->next = nullptr;
}

// ---- SupplyList ----

SupplyList::SupplyList(oSheet* sheet)
{
  for (cObjectListIterator it(sheet->GetInstances()); oAny* object = it.Current(); it.Next()) {
    const oInstance* instance = object->ToInstance();
    const oGate* gate = instance ? instance->GetGate() : nullptr;
    const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
    if (!symbol)
      continue;
    for (const oPin* pin : symbol->GetPins()) {
      if (pin->GetDirection() != pdSup)
        continue;
      if (const oSegment* segment = sheet->FindSegmentOfPinRef(instance, pin))
        AddSupply(pin->GetName(), segment->GetName(), true);
      else
        AddSupply(pin->GetName(), pin->GetName(), false);
    }
  }
}

void SupplyList::AddSupply(const QString& supplyName, const QString& netName, bool connected)
{
  for (cNode* node = m_entries.First(); node; node = m_entries.Next(node)) {
    auto* entry = static_cast<SupplyEntry*>(node);
    if (entry->supplyName != supplyName)
      continue;
    if (entry->netName == netName) {
      entry->connected = entry->connected || connected;
      return;
    }
    if (entry->netName == entry->supplyName && !entry->connected) {
      entry->netName = netName;
      entry->connected = connected;
      return;
    }
  }
  m_entries.Append(new SupplyEntry(supplyName, netName, connected));
}

QString SupplyList::GetNetName(const QString& supplyName) const
{
  for (const SupplyEntry* entry = First(); entry; entry = Next(entry))
    if (entry->supplyName == supplyName)
      return entry->netName;
  return supplyName;
}

bool SupplyList::NextEntry(QString* supplyName, QString* netName)
{
  cNode* node = m_cursor ? m_entries.Next(m_cursor) : m_entries.First();
  m_cursor = static_cast<SupplyEntry*>(node);
  if (!m_cursor)
    return false;
  if (supplyName)
    *supplyName = m_cursor->supplyName;
  if (netName)
    *netName = m_cursor->netName;
  return true;
}

bool SupplyList::HasNet(const QString& netName) const
{
  for (const SupplyEntry* entry = First(); entry; entry = Next(entry))
    if (entry->netName == netName)
      return true;
  return false;
}

bool SupplyList::HasName(const QString& supplyName) const
{
  for (const SupplyEntry* entry = First(); entry; entry = Next(entry))
    if (entry->supplyName == supplyName)
      return true;
  return false;
}

// ---- SheetSupplyList ----

SheetSupplyList::SheetSupplyList(const oSchematicBase* schematic)
{
  if (!schematic)
    return;
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetSheets())); oAny* object = it.Current(); it.Next())
    if (oSheet* sheet = object->ToSheet()) {
      m_lists.push_back(new SupplyList(sheet));
      ++m_sheetCount;
    }
}

SheetSupplyList::~SheetSupplyList()
{
  for (auto it = m_lists.rbegin(); it != m_lists.rend(); ++it)
    delete *it;
}

SupplyList* SheetSupplyList::ListOf(int sheet) const
{
  return sheet >= 1 && sheet <= m_sheetCount ? m_lists[sheet - 1] : nullptr;
}

QString SheetSupplyList::GetSupplyNetName(int sheet, const QString& supplyName) const
{
  const SupplyList* list = ListOf(sheet);
  return list ? list->GetNetName(supplyName) : QString(QLatin1String(""));
}

bool SheetSupplyList::NextSupply(int sheet, QString* supplyName, QString* netName)
{
  SupplyList* list = ListOf(sheet);
  return list && list->NextEntry(supplyName, netName);
}

bool SheetSupplyList::IsSupplyNet(int sheet, const QString& netName) const
{
  const SupplyList* list = ListOf(sheet);
  return list && list->HasNet(netName);
}

bool SheetSupplyList::HasSupply(int sheet, const QString& supplyName) const
{
  const SupplyList* list = ListOf(sheet);
  return list && list->HasName(supplyName);
}

bool SheetSupplyList::IsImplicitSupplyPin(const oInstance* instance, const oPin* pin) const
{
  if (!instance || !pin || pin->GetDirection() != pdPwr)
    return false;
  const oSheet* sheet = instance->GetSheet();
  return !sheet || !sheet->FindSegmentOfPinRef(instance, pin);
}

bool IsPowerPin(const oPart* part, const oAny* gate, const oPin* pin)
{
  Q_UNUSED(part);
  Q_UNUSED(gate);
  return pin && pin->GetDirection() == pdPwr;
}
