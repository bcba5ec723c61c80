// Elements: a package placed on a board, with its own texts and attributes.
#pragma once

#include "model/o_multip.h"

#include <QString>

class oElement : public oStructured
{
public:
  explicit oElement(oAny* owner = nullptr) : oStructured(owner) {}
  oElement(const oElement& other) = default;

  KELVO_OBJECT_CAST(Element)

  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  cRotation GetRotation() const override { return m_rotation; }
  void SetRotation(cRotation rotation) { m_rotation = rotation; }
  bool IsLocked() const override { return m_locked; }
  bool SetLocked(bool on) override;
  // An element is picked and moved as a whole.
  uint32_t GetPickMask() const override { return 0x80; }
  QString GetTypeName() const override { return QStringLiteral("Element"); }
  oAny* Duplicate() const override { return new oElement(*this); }
  void WriteXml(cXmlWriter& writer) const override {}

  // Whether a signal of the element's board refers to one of its contacts.
  bool HasContactRefs() const;

private:
  QString m_name;
  cRotation m_rotation;
  bool m_locked = false;
};
