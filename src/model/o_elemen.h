// Elements: a package placed on a board, with its own texts and attributes.
#pragma once

#include "model/o_multip.h"

#include <QString>

#include <vector>

class oElement : public oStructured
{
public:
  explicit oElement(oAny* owner = nullptr) : oStructured(owner) {}
  oElement(const oElement& other) = default;

  KELVO_OBJECT_CAST(Element)

  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  QString GetValue() const override { return m_value; }
  void SetValue(const QString& value) { m_value = value; }
  // NAME and VALUE are the element's own; other names come from its attribute texts
  // (unless skipped), then from its owner.
  QString GetAttributeValue(const QString& name, bool skipOwnAttributes) const override;
  cRotation GetRotation() const override { return m_rotation; }
  void SetRotation(cRotation rotation) { m_rotation = rotation; }
  void SetPosition(int32_t x, int32_t y) { m_x = x, m_y = y; }
  void GetCenter(int32_t& x, int32_t& y) const override { x = m_x, y = m_y; }
  // Package coordinates into the board's.
  void GetTransformation(cTransformation& transformation) const override;
  bool IsLocked() const override { return m_locked; }
  bool SetLocked(bool on) override;
  // An element is picked and moved as a whole.
  uint32_t GetPickMask() const override { return 0x80; }
  QString GetTypeName() const override { return QStringLiteral("Element"); }
  oAny* Duplicate() const override { return new oElement(*this); }
  void WriteXml(cXmlWriter& writer) const override {}
  // The visitor sees the element first and decides whether to enter it.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;

  // The package and 3D package of an embedded library that the element places; set
  // without undo while reading and pasting.
  oAny* GetPackageObject() const { return m_package; }
  oAny* GetPackage3dObject() const { return m_package3d; }
  void SetPackageLink(oAny* package) { m_package = package; }
  void SetPackage3dLink(oAny* package) { m_package3d = package; }
  // The pads and SMDs the element places, in package order.
  std::vector<oAny*> GetContacts() const;
  // Where a contact of the element lies on the board.
  void GetPlacedCenter(const oAny* contact, int32_t& x, int32_t& y) const;
  // Draws one of the element's objects in the element's placement.
  void DrawChild(AnyPlotDevice& device, const cDrawingSettings* settings, oAny* child);

  // Whether a signal of the element's board refers to one of its contacts.
  bool HasContactRefs() const;

private:
  QString m_name;
  QString m_value;
  int32_t m_x = 0;
  int32_t m_y = 0;
  cRotation m_rotation;
  bool m_locked = false;
  oAny* m_package = nullptr;
  oAny* m_package3d = nullptr;
};
