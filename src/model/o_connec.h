// Contact references: a signal's tie to one contact (pad or SMD) of one element.
#pragma once

#include "model/o_any.h"

#include <QString>

class oContact;

class oContactRef : public oAny
{
public:
  // Element and contact are filled by the board before the reference joins a signal.
  explicit oContactRef(oAny* owner = nullptr) : oAny(owner) {}
  oContactRef(const oContactRef& other) = default;

  KELVO_OBJECT_CAST(ContactRef)

  oElement* GetElement() const { return m_element; }
  oContact* GetContact() const { return m_contact; }
  QString GetRouteTag() const { return m_routeTag; }
  // Without undo: the board binds references while it reads and pastes.
  void Set(oElement* element, oContact* contact, const QString& routeTag = QString())
  {
    m_element = element;
    m_contact = contact;
    m_routeTag = routeTag;
  }

  const oAny* GetReferencedContact() const override;
  oAny* Duplicate() const override { return new oContactRef(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("ContactRef"); }
  uint32_t GetPickMask() const override { return 0x4200; }
  // A reference is shown and picked through its contact.
  bool IsVisible(const uint8_t* layerFlags) const override { return false; }
  void WriteXml(cXmlWriter& writer) const override;

private:
  oElement* m_element = nullptr;
  oContact* m_contact = nullptr;
  QString m_routeTag;
};

class cXmlReadContext;

// Reads one <contactref> into the owner (the signal being read); errors are raised on
// the reader. A repeat within one signal is dropped silently.
oContactRef* ReadXmlContactRef(cXmlReadContext& reader, oAny* owner);
