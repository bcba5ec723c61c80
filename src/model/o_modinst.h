// Module instances: a hierarchical module placed on a sheet under a name.
#pragma once

#include "model/o_any.h"

class oModInst : public oAny
{
public:
  explicit oModInst(oAny* owner = nullptr) : oAny(owner) {}
  oModInst(const oModInst& other) = default;

  KELVO_OBJECT_CAST(ModInst)

  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  oModule* GetModule() const { return m_module; }
  void SetModule(oModule* module) { m_module = module; }
  // Added to the numbers of the part names inside the instance; above 0 the names are
  // offset rather than prefixed with the instance name.
  int GetOffset() const { return m_offset; }
  void SetOffset(int offset) { m_offset = offset; }
  // The assembly variant of the module the instance uses; null for the module's own.
  oVariantDef* GetVariantDef() const { return m_variantDef; }
  void SetVariantDef(oVariantDef* variant) { m_variantDef = variant; }
  void SetPlacement(int32_t x, int32_t y, cRotation rotation)
  {
    m_x = x;
    m_y = y;
    m_rotation = rotation;
  }
  cRotation GetRotation() const override { return m_rotation; }
  void GetTransformation(cTransformation& transformation) const override;
  // Marks the port of the instance at the point, so that a choice among candidates
  // shows which port a click took; false when no port lies there. Ports come with the
  // modules; until then an instance has none.
  bool HitTestPorts(tPoint point);

  oAny* Duplicate() const override { return new oModInst(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("ModInst"); }
  void WriteXml(cXmlWriter& writer) const override {}

private:
  QString m_name;
  oModule* m_module = nullptr;
  int m_offset = 0;
  oVariantDef* m_variantDef = nullptr;
  int32_t m_x = 0;
  int32_t m_y = 0;
  cRotation m_rotation;
};
