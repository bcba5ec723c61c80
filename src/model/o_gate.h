// Gates: one named, positioned placement of a symbol in a device set.
#pragma once

#include "model/o_any.h"

#include <QString>

class oGate : public oAny
{
public:
  explicit oGate(oAny* owner = nullptr) : oAny(owner) {}
  oGate(const oGate& other) = default;

  KELVO_OBJECT_CAST(Gate)

  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  oAny* Duplicate() const override { return new oGate(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  void GetCenter(int32_t& x, int32_t& y) const override { x = m_x, y = m_y; }
  QString GetTypeName() const override { return QStringLiteral("Gate"); }
  void WriteXml(cXmlWriter& writer) const override;

  oSymbol* GetSymbol() const { return m_symbol; }
  void SetSymbol(oSymbol* symbol) { m_symbol = symbol; }
  void SetPosition(int32_t x, int32_t y) { m_x = x, m_y = y; }

private:
  QString m_name;
  oSymbol* m_symbol = nullptr;
  int32_t m_x = 0;
  int32_t m_y = 0;
};
