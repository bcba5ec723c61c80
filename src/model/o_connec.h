// Contact references: a signal's tie to one contact (pad or SMD) of one element.
#pragma once

#include "model/o_any.h"

#include <QString>

class oContact;

namespace ContactRefDetail {
// Route tags are kept once each for the process, under numbers that never change: 0 is
// the empty tag. At most MaxRouteTags distinct tags can be kept.
constexpr uint32_t MaxRouteTags = (1u << 24) - 1;
// A tag that cannot be kept any more gives 0: the reference is left without it.
uint32_t RouteTagNumber(const QString& tag);
QString RouteTagText(uint32_t number);
// Whether the tag has a number or can still get one.
bool CanKeepRouteTag(const QString& tag);
// How many distinct tags are kept, and the limit below MaxRouteTags (for tests, which
// cannot meet sixteen million tags); gives the limit before.
uint32_t CountRouteTags();
uint32_t LimitRouteTags(uint32_t limit);
} // namespace ContactRefDetail

class oContactRef : public oAny
{
public:
  // Element and contact are filled by the board before the reference joins a signal.
  explicit oContactRef(oAny* owner = nullptr) : oAny(owner) {}
  oContactRef(const oContactRef& other) = default;

  KELVO_OBJECT_CAST(ContactRef)

  oElement* GetElement() const { return m_element; }
  oContact* GetContact() const { return m_contact; }
  QString GetRouteTag() const { return ContactRefDetail::RouteTagText(RouteTagNumber()); }
  // Without undo: the board binds references while it reads and pastes.
  void Set(oElement* element, oContact* contact, const QString& routeTag = QString())
  {
    m_element = element;
    m_contact = contact;
    SetRouteTagNumber(ContactRefDetail::RouteTagNumber(routeTag));
  }

  // Undoable; the contact's back link and the signal's graph follow. Nothing when both
  // are as they are.
  void SetContact(oContact* contact, const QString& routeTag);
  // Whether the contact lies at the point on the layer (a pad on every layer, anything
  // on the airwire layer).
  bool ConnectsAt(int32_t x, int32_t y, int layer) const override;
  // The contact's layer: 17 for a pad.
  int GetLayer() const override;

  const oAny* GetReferencedContact() const override;
  // Marks live on the contact as well, so that a marked reference takes its contact.
  void SetFlags(uint32_t bits) override;
  void ClearFlags(uint32_t bits) override;
  // A point at the contact.
  cBox GetBoundingBox() const override;
  void GetCenter(int32_t& x, int32_t& y) const override;
  // Taken by an area around its contact while its element is marked.
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  // A reference whose element is not marked is no part of a copy.
  void SelectContents() override;
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  // The contact and the copper attached to it.
  void DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oContactRef(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("ContactRef"); }
  uint32_t GetPickMask() const override { return 0x4200; }
  // A reference is shown and picked through its contact.
  bool IsVisible(const uint8_t* layerFlags) const override { return false; }
  void WriteXml(cXmlWriter& writer) const override;

private:
  uint32_t RouteTagNumber() const { return uint32_t(m_routeTag[0]) | uint32_t(m_routeTag[1]) << 8 | uint32_t(m_routeTag[2]) << 16; }
  void SetRouteTagNumber(uint32_t number)
  {
    m_routeTag[0] = uint8_t(number);
    m_routeTag[1] = uint8_t(number >> 8);
    m_routeTag[2] = uint8_t(number >> 16);
  }

  // A board holds a reference for every contact its signals take, each its own heap
  // block, and only a few carry a route tag, mostly the same few texts: the reference
  // keeps its tag's number in the three bytes the base object leaves free at its end,
  // which makes it 72 bytes (an 80-byte block instead of 96).
  uint8_t m_routeTag[3] = {0, 0, 0};
  oElement* m_element = nullptr;
  oContact* m_contact = nullptr;
};

class cXmlReadContext;

// Reads one <contactref> into the owner (the signal being read); errors are raised on
// the reader. A repeat within one signal is dropped silently.
oContactRef* ReadXmlContactRef(cXmlReadContext& reader, oAny* owner);
