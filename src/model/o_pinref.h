// The references of net and bus segments to the pins of gate instances and the ports
// of module instances. They own nothing: their connection point follows from the
// placement of the instance and the position of the pin or port.
#pragma once

#include "model/o_any.h"
#include "model/placementcount.h"

class oPinRef : public oAny
{
public:
  explicit oPinRef(oAny* owner = nullptr) : oAny(owner) {}
  oPinRef(const oPinRef& other) = default;

  KELVO_OBJECT_CAST(PinRef)

  oInstance* GetInstance() const { return m_instance; }
  oAny* GetPin() const { return m_pin; }
  void Set(oInstance* instance, oAny* pin)
  {
    if (instance != m_instance)
      CountPinRefPlacement();
    m_instance = instance;
    m_pin = pin;
  }
  // The connection point: the pin's position placed by the instance.
  void GetCenter(int32_t& x, int32_t& y) const override;
  bool Equals(const oAny* other) const override;

  // Undoable; nothing for the pin already referenced.
  void SetPin(oAny* pin);
  bool IsVisible(const uint8_t* layerFlags) const override { return false; }
  uint32_t GetPickMask() const override { return 512; }
  oAny* Duplicate() const override { return new oPinRef(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("PinRef"); }
  // Selected by area only together with its instance, at its connection point.
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  // Before a copy: a reference whose instance is not selected is left out.
  void SelectContents() override;
  // The reference, then its pin.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  // Nothing to move: the connection point follows the instance.
  void TransformUndoable(const cTransformation& transformation, bool flag) override { NotifyChanged(this); }
  // The pin, placed by its instance.
  void DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation) override;
  void WriteXml(cXmlWriter& writer) const override;

private:
  oInstance* m_instance = nullptr;
  oAny* m_pin = nullptr;
};

class oPortRef : public oAny
{
public:
  explicit oPortRef(oAny* owner = nullptr) : oAny(owner) {}
  oPortRef(const oPortRef& other) = default;

  KELVO_OBJECT_CAST(PortRef)

  oModInst* GetModInst() const { return m_modInst; }
  oPort* GetPort() const { return m_port; }
  void Set(oModInst* modInst, oPort* port)
  {
    m_modInst = modInst;
    m_port = port;
  }
  // The connection point: the port's point placed by the module instance.
  void GetCenter(int32_t& x, int32_t& y) const override;
  bool Equals(const oAny* other) const override;

  uint32_t GetPickMask() const override { return 512; }
  oAny* Duplicate() const override { return new oPortRef(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("PortRef"); }
  // Selected by area only together with its module instance, at its connection point.
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  // Before a copy: a reference whose module instance is not selected is left out.
  void SelectContents() override;
  // The reference, then its port.
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  // Nothing to move: the connection point follows the module instance.
  void TransformUndoable(const cTransformation& transformation, bool flag) override { NotifyChanged(this); }
  // The port, placed by its module instance.
  void DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation) override;
  void WriteXml(cXmlWriter& writer) const override;

private:
  oModInst* m_modInst = nullptr;
  oPort* m_port = nullptr;
};

class cXmlReadContext;
// Read <pinref> and <portref> into a segment, bound by name to the instances and module
// instances of the segment's sheet.
void ReadXmlPinRef(cXmlReadContext& reader, oAny* segment);
void ReadXmlPortRef(cXmlReadContext& reader, oAny* segment);
