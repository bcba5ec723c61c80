// The SPICE data of a component: its model (name and text), its netlist prefix, and the
// order of its pins on the netlist line, per gate and pin. Device sets and parts hold it
// through shared pointers, so several owners may share one mapping.
#pragma once

#include "model/o_any.h"

#include <QHash>
#include <QString>

#include <memory>

class cXmlReadContext;

class oSpicePinMapping : public oAny
{
public:
  using cPinOrders = QHash<QString, int>;

  oSpicePinMapping() : oAny(nullptr) {}
  oSpicePinMapping(const oSpicePinMapping& other) = default;
  oSpicePinMapping& operator=(const oSpicePinMapping& other) = default;

  KELVO_OBJECT_CAST(SpicePinMapping)

  QString GetModelName() const { return modelName; }
  QString GetModelText() const { return modelText; }
  QString GetSpicePrefix() const { return spicePrefix; }
  void SetModel(const QString& name, const QString& text) { modelName = name, modelText = text; }
  void SetSpicePrefix(const QString& prefix) { spicePrefix = prefix; }
  bool IsUserMap() const { return userMap; }
  bool IsDeviceWide() const { return deviceWide; }
  void SetFlags(bool aUserMap, bool aDeviceWide) { userMap = aUserMap, deviceWide = aDeviceWide; }

  void SetPinOrder(const QString& gate, const QString& pin, int order);
  // -1 for a gate or pin without entry.
  int GetPinOrder(const QString& gate, const QString& pin) const;
  // At least one pin mapped, and no two pins sharing an order.
  bool IsComplete() const;
  // Takes everything from the other mapping; without one, only the flags and the pins
  // are cleared.
  void CopyFrom(std::shared_ptr<oSpicePinMapping> other);
  // The gate's pins keep their orders under the new names the table gives them; the
  // others, and all of them without a table, lose their entries.
  void RenamePins(const QString& gate, const QHash<QString, QString>* newNames);

  // ---- oAny ----
  // Never copied as a design object: owners share or copy the mapping themselves.
  oAny* Duplicate() const override { return nullptr; }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("SpicePinMapping"); }
  // Writes the <spice> element; nothing for an incomplete mapping.
  void WriteXml(cXmlWriter& writer) const override;

private:
  QHash<QString, cPinOrders> pinMap;
  bool userMap = false;
  bool deviceWide = false;
  QString modelName;
  QString modelText;
  QString spicePrefix;
};

// Reads one <spice> element and gives the mapping to the owner: a part's own, a device
// set's; any other owner drops it.
void ReadXmlSpice(cXmlReadContext& reader, oAny* owner);
