// The common base of the copper contacts of a package: through-hole pads and SMDs.
// It holds the name, centre, rotation, the mask and thermal switches, the locked flag,
// the package wires attached to the contact and the link to the board's signal.
#pragma once

#include "geometry/contour.h"
#include "model/o_any.h"

#include <memory>

class cDesignRules;
class cXmlReadContext;
class oContainer;

class oContact : public oAny
{
public:
  // For a walk that asks for the boxes of many contacts while nothing changes (the
  // locators' rebuild): contacts alike under the same rules and turned by a multiple of
  // a quarter have boxes alike about their centres, so each kind is worked out once.
  // The boxes are kept while the scope lasts, on its thread only.
  class cBoxMemoScope
  {
  public:
    cBoxMemoScope();
    ~cBoxMemoScope();
    cBoxMemoScope(const cBoxMemoScope&) = delete;
    cBoxMemoScope& operator=(const cBoxMemoScope&) = delete;

  private:
    friend class oContact;
    struct cBoxes;
    std::unique_ptr<cBoxes> m_boxes;
    cBoxMemoScope* m_outer;
  };

  explicit oContact(oAny* owner = nullptr);
  // A copy starts without attached wires: the package rebuilds them when it needs them.
  oContact(const oContact& other);
  oContact& operator=(const oContact&) = delete;
  ~oContact() override;

  KELVO_OBJECT_CAST(Contact)

  // Assigns the oAny part and every contact field, both pointers included.
  void CopyFrom(const oContact& other);

  // ---- plain accessors, no undo ----
  QString GetName() const override { return name; }
  // The name without a copy, for the lookups of a load.
  const QString& GetNameText() const { return name; }
  void SetName(const QString& text) override { name = text; }
  cRotation GetRotation() const override { return rotation; }
  void SetRotation(cRotation value) { rotation = cRotation(uint16_t(value.word & cRotation::AngleMask)); }
  bool GetStop() const { return stop; }
  void SetStop(bool on) { stop = on; }
  bool GetThermals() const { return thermals; }
  void SetThermals(bool on) { thermals = on; }
  bool GetLockedFlag() const { return locked; }
  void SetLockedFlag(bool on) { locked = on; }
  void SetCenter(int32_t ax, int32_t ay) { x = ax, y = ay; }
  oAny* GetContactRef() const { return contactRef; }
  void SetContactRef(oAny* reference)
  {
    if (reference && contactRef && contactRef != reference)
      referencedAgain = true;
    contactRef = reference;
  }
  // Whether a reference ever took the contact over another one: it may then be held by
  // more references than the one it points back at.
  bool WasReferencedAgain() const { return referencedAgain; }

  // The screen label: the name and/or the signal's name, as the options ask; the
  // separator stands between the two when both are shown.
  QString GetLabelText(const QString& separator) const;
  // Renames the contact unless its owner has another contact of that name, which the
  // user is told; false then.
  bool RenameIfFree(const QString& text);
  // Turns and moves the contact as the record's Rotation and Position ask, in one step,
  // taking both kinds out of the record.
  void ApplyPlacement(PrimitiveAttributeValues& record);

  // ---- attached package wires ----
  oContainer* GetAttachedWires() const { return attachedWires; }
  void AttachWire(oAny* object);
  void ClearAttachedWires();
  void UniteAttachedWiresBox(cBox& box) const;
  void UniteAttachedWiresExtent(cBox& box) const;

  // ---- oAny ----
  oSignal* Signal() const override;
  // Contacts show only in a drawing that has a package to edit.
  bool IsVisible(const uint8_t* layerFlags) const override;
  // A copy into a package takes every contact.
  bool IsIncludedInCopy(cGroupBuffer& buffer) const override;
  void ChangeName(const QString& text) override;
  void ChangeStop(bool on) override;
  void ChangeThermals(bool on) override;
  // Name, position, rotation, lock, stop and thermals; the kinds add their own.
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  oAny* Duplicate() const override;
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  // The kind and the name: "Pad: 1".
  QString GetInfoText() override;
  void TransformUndoable(const cTransformation& transformation, bool flag) override;
  // Selected by the centre.
  uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                           const uint8_t* layerFlags, bool keep) override;
  bool ConnectsAt(int32_t px, int32_t py, int layer) const override;
  bool IsLocked() const override;
  bool SetLocked(bool on) override;
  QString GetTypeName() const override { return QStringLiteral("Contact"); }
  void GetCenter(int32_t& cx, int32_t& cy) const override { cx = x, cy = y; }
  // Contacts are left out where the device's third object filter is on.
  bool IsHidden(AnyPlotDevice& device) const override;
  bool Transform(const cTransformation* transformation) override;
  void WriteXml(cXmlWriter& writer) const override;

protected:
  // What decides a contact's box about its centre, besides the rules and the rotation.
  struct cBoxShape {
    int kind;  // 1 pad, 2 SMD
    int32_t first, second, third;
    int flags;
  };
  // The box the shape gives the contact in its place: from the scope's memo, or made by
  // the call (a box about the origin, not yet turned) and kept there when it may be.
  template <class Make>
  cBox PlacedBox(const cDesignRules* rules, const cBoxShape& shape, Make make) const
  {
    const cBox* kept = FindMemoBox(rules, shape);
    if (kept)
      return MovedToCentre(*kept);
    cBox box = make();
    return PlaceAndKeep(rules, shape, box);
  }
  // The design rules of the contact's drawing; null outside a drawing.
  const cDesignRules* GetRules() const;
  // The fields every contact has, as the Set of a pad or SMD gives them.
  void SetContact(int32_t ax, int32_t ay, cRotation aRotation, const QString& aName, bool aStop,
                  bool aThermals);
  // The paint roller's stop and thermals, which each kind applies after its first own
  // field.
  void ApplyStopAndThermals(PrimitiveAttributeValues& record);
  // The paint roller's name and placement, which each kind applies last; false when
  // the name is taken.
  bool ApplyNameAndPlacement(PrimitiveAttributeValues& record);
  // Picks the contact by the distance of the point from its centre, measured against
  // the reference.
  void CollectCentreHit(int32_t px, int32_t py, cPickList& picks, int32_t reference);
  // Where the device draws the contact: its centre (cx, cy) and the transformation of its
  // outline. Plot devices place the contact at its own centre; only the outline takes
  // the turn. False for a screen that does not show the contact: nothing to draw.
  bool PlaceDrawn(AnyPlotDevice& device, const cTransformation& transformation, int32_t& cx, int32_t& cy,
                  cTransformation& outline) const;
  // The canvas that writes contact labels: the drawing window's, while pad or signal names
  // are shown and it draws ordinarily; null otherwise.
  AnyPlotDevice* GetLabelCanvas() const;
  // How many characters the longer of the names that the label shows has.
  int GetLabelLength() const;
  // Writes the label of that text size at the drawn centre, at the turn or, where that
  // would read upside down, half a turn further; not when it is too small to draw or
  // has no text.
  void DrawLabelText(AnyPlotDevice& device, int32_t size, cRotation turn, int32_t cx, int32_t cy,
                     const QString& separator) const;
  // The thermal cut-out of the contact: the area (the union with its attached copper,
  // or, when null, its own outline on the layer grown by the extension) with a cross of
  // the width cut out at the centre, in pieces when it came from attached copper; null
  // when nothing results.
  cContour* CutThermalCross(tContourList area, int extension, int layer, int options, int32_t width,
                            int32_t& spoke) const;
  // Widens the box about its middle to at least the size (a label that must fit).
  static void GrowBoxTo(cBox& box, int64_t width, int64_t height);
  // Whether the contact, placed by the transformation with its centre at (cx, cy), reaches
  // into the device's visible area. Its box holds its centre, and a turn by quarters maps
  // both exactly: a centre in view settles it without the box, which a redraw of a whole
  // board would otherwise work out for every pad and SMD.
  bool ReachesView(const AnyPlotDevice& device, const cTransformation& transformation, int32_t cx, int32_t cy) const;
  // Swaps every contact field except the attached wires, which stay with their object.
  void ExchangeContact(oContact& other);

private:
  const cBox* FindMemoBox(const cDesignRules* rules, const cBoxShape& shape) const;
  cBox MovedToCentre(const cBox& box) const;
  cBox PlaceAndKeep(const cDesignRules* rules, const cBoxShape& shape, cBox& box) const;

protected:
  // A board holds a copy of every contact of every placed package, so the fields are in
  // the order that packs them closest: the switches in the room the base object leaves
  // at its end, the rotation last, where the pad's and the SMD's own small fields follow.
  bool stop = true;
  bool thermals = true;
  bool locked = false;
  bool referencedAgain = false;
  int32_t x = 0;
  int32_t y = 0;
  QString name;
  oContainer* attachedWires = nullptr;
  oAny* contactRef = nullptr;
  cRotation rotation;
};

// The attributes that pad and SMD elements share, as their readers collect them; the
// rotation aside, which each kind checks in its own way.
struct cContactXmlFields {
  int32_t x = 0;
  int32_t y = 0;
  QString name;
  bool stop = true;
  bool thermals = true;
  bool locked = false;
  // Takes one of these attributes; false for another name.
  bool Read(const QString& key, const QString& value, bool& valid);
};

// The end of reading a pad or SMD into the owner (a package): one without a name, or
// named like another contact of the package, refuses the file and is deleted.
void InsertXmlContact(cXmlReadContext& reader, oAny* owner, oContact* contact);

// The union of the outlines of the container's objects, moved by the transformation
// (they lie in package coordinates), and of the contact itself, each grown by the
// extension on the layer; null when no outline results. The thermal cut-out of an
// SMD with attached copper is made from it.
tContourList UniteAttachedOutlines(const oContact* contact, int extension, int layer, int options,
                                   const oContainer* container, const cTransformation& transformation);

// The contact merged with the first attached polygon of the layer (the polygon's layer
// taken through the mirror when the transformation mirrors): the outer boundary of the
// union of its transformed edge outlines and the contact's outline, as one contour in
// reverse order. Null without a container or without a polygon of the layer.
tContourList UnitePolygonOutlines(const oContact* contact, int extension, int layer, int options,
                                  const oContainer* container, const cTransformation& transformation);
