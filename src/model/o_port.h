// Ports of a hierarchical module: the named connection points on its frame.
#pragma once

#include "model/o_any.h"

#include <QStringList>

class oPort : public oAny
{
public:
  explicit oPort(oAny* owner = nullptr) : oAny(owner) {}
  oPort(const oPort& other) = default;

  KELVO_OBJECT_CAST(Port)

  QString GetName() const override { return m_name; }
  // The member names follow the new name.
  void SetName(const QString& name) override
  {
    m_name = name;
    ParseName();
  }
  // Refills the member names from the name: NAME[first..last] stands for NAME first up
  // to NAME last; any other name, and a range running backwards, for none.
  void ParseName();
  // The net names a port of the bus form NAME[first..last] carries; empty otherwise.
  const QStringList& GetMemberNames() const { return m_memberNames; }
  void SetMemberNames(const QStringList& names) { m_memberNames = names; }
  bool IsBusPort() const { return !m_memberNames.isEmpty(); }
  // The point in module coordinates where the port connects.
  void SetCenter(int32_t x, int32_t y)
  {
    m_x = x;
    m_y = y;
  }
  void GetCenter(int32_t& x, int32_t& y) const override
  {
    x = m_x;
    y = m_y;
  }

  // Ports lie on the module layer whatever their module.
  int GetLayer() const override { return 90; }
  oAny* Duplicate() const override { return new oPort(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Port"); }
  void WriteXml(cXmlWriter& writer) const override {}

private:
  QString m_name;
  QStringList m_memberNames;
  int32_t m_x = 0;
  int32_t m_y = 0;
};
