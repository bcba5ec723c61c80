// The root of every object of the design database: owner, flags, serial, links,
// group references, and the virtual interface of casts, properties, geometry, drawing,
// hit testing, child management and XML writing that every class overrides where it
// has something to say.
#pragma once

#include "geometry/primitiv.h"
#include "model/layerset.h"
#include "model/o_classes.h"
#include "model/o_list.h"
#include "model/objectblocks.h"

#include <QList>
#include <QPolygon>
#include <QSet>
#include <QString>
#include <QVarLengthArray>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

class AnyPlotDevice;
class cContour;
class oContainer;
class cDecomposer;
class cDrawWindow;
class cDrawingSettings;
class cGroupBuffer;
class cPickList;
class cProjectEvent;
class PrimitiveAttributeValues;
class cUndoHandler;
class cXmlWriter;
class oAny;

// Flag bits of oAny that the database itself uses.
enum : uint32_t {
  ofSelectedFirstEnd = 0x1,
  ofSelectedSecondEnd = 0x2,
  ofSelected = 0xF,
  ofPointMarks = 0xF0,
  ofMarked = 0x100,
  ofMarkedInside = 0x200,
  ofContainsSelected = 0x400,
  ofGroupSelected = 0x800,
  ofSelectionTest = 0x80F,
  ofAllSelection = 0xC0F,
  // Keeps a net segment out of the sheet's hit tests.
  ofNoHitTest = 0x1000,
  // Set by a library update on the library objects the drawing uses.
  ofInUse = 0x4000,
  // Set on each object a connectivity walk has reached; every walk clears its own. The
  // bit of ofInUse: the two never mark the same objects at the same time.
  ofVisited = 0x4000,
  // The copper a signal had before the route in progress started.
  ofPrerouted = 0x100000,
  // A wire the router must leave where it is.
  ofHold = 0x200000,
  ofConnectionMark = 0x800000,
};

// Raised by COPY, PASTE and the paint roller while they work: copies of locked objects
// must follow the cursor and take new places, so while it is above zero locked objects
// are drawn and moved like unlocked ones.
extern int LockOverrideCount;

// Raises the lock override for its own lifetime.
class cLockOverride
{
public:
  cLockOverride() { ++LockOverrideCount; }
  ~cLockOverride() { --LockOverrideCount; }
  cLockOverride(const cLockOverride&) = delete;
  cLockOverride& operator=(const cLockOverride&) = delete;
};

// Interface of everything a pick or the selection filter can test.
class iSelectable
{
public:
  virtual ~iSelectable() = default;
  // layerFlags: one flag byte per layer number 0..255, or null.
  virtual bool IsVisible(const uint8_t* layerFlags) const = 0;
};

using cObjectSet = QSet<oAny*>;
// Persistent groups are held as objects; only objects whose ToBaseGroup answers enter.
using cGroupSet = QSet<oAny*>;
// An object has a handful of child lists, and they are asked for on every walk over the
// tree: they are kept in place rather than in an allocated list.
using cObjectListList = QVarLengthArray<cObjectList*, 8>;

class oAny : public iSelectable
{
public:
  explicit oAny(oAny* owner = nullptr);
  oAny(const oAny& other);
  oAny& operator=(const oAny& other);
  // Leaves no pointer to this object in the link and group-reference sets of other
  // objects; nothing else of the database is touched.
  ~oAny() override;

  // A board holds tens of thousands of objects of a few sizes: they are cut from the
  // object blocks, 8 bytes apart in size and without a heap block's header each. Every
  // object's class is deleted through the virtual destructor, which gives the size.
  static void* operator new(size_t size) { return ObjectBlocks::Take(size); }
  static void operator delete(void* block, size_t size) noexcept { ObjectBlocks::Give(block, size); }
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}

  // Plain state.
  oAny* Parent() const { return m_owner; }
  uint32_t GetFlags() const { return m_flags; }
  bool HasFlags(uint32_t bits) const { return (m_flags & bits) != 0; }
  int32_t GetWorkWord() const { return m_work; }
  void SetWorkWord(int32_t value) { m_work = value; }
  int32_t GetSerial() const { return m_serial; }
  const cBox& GetArea() const { return m_area; }
  void SetArea(const cBox& area) { m_area = area; }
  bool IsIndexed() const { return m_indexed; }
  void SetIndexed(bool on) { m_indexed = on; }

  // Owner-chain queries: the object itself first, then owner by owner.
  oDrawing* GetOwnerDrawing() const;
  cDrawingSettings* GetDrawingSettings() const;
  cDrawWindow* GetDrawWindow() const;
  cUndoHandler* GetUndoHandler() const;
  bool IsCurrentEditObject() const;
  bool IsInOwner() const;
  // The first signal on the owner chain, this object included.
  oSignal* GetSignal() const;
  // The first net on the owner chain above the object.
  oNet* GetNet() const;
  // The first element on the owner chain, starting at the owner.
  oElement* GetOwnerElement() const;
  oAny* TransformedCopy(const cTransformation* transformation) const;

  // Flags.
  void SetFlagsRecursive(uint32_t bits, bool on);
  void ClearFlagsRecursive(uint32_t bits) { SetFlagsRecursive(bits, false); }

  // Links: a many-to-many relation that owns nothing.
  void Link(oAny* other);
  void Unlink(oAny* other);
  void ClearLinks();
  void LinkUndoable(oAny* other);
  void UnlinkUndoable(oAny* other);
  void ClearLinksUndoable();
  const cObjectSet& GetIncomingLinks() const { return m_relations ? m_relations->incoming : NoObjects(); }
  const cObjectSet& GetOutgoingLinks() const { return m_relations ? m_relations->outgoing : NoObjects(); }

  QStringList GetGroupRefNames() const;
  // Joins the persistent groups named in the blank-separated text, looked up in the
  // object's schematic or board; names of no group are passed over.
  void SetGroupRefsFromNames(const QString& text);
  // The same once the whole file is read, when every group of the file exists.
  void SetGroupRefsFromNamesAfterLoad(const QString& text);

  int GetPolygonBlockingLayer(int copperLayer) const;
  // The filled outline of the object on the layer, as the polygons of its contribution
  // to a polygon calculation, in internal units; none when it has nothing there.
  QVector<QPolygon> GetPolygonOnLayer(int layer) const;
  int GetTypeId() const;

  // Child operations on top of the child lists.
  void MoveTo(oAny* object, oAny* newOwner, bool keepEmptyOldOwner);
  oAny* InsertTreeCopy(const oAny* object);
  oAny* InsertCopy(const oAny* object);
  void UnshareChildLists();

  // Turns the target about (x, y) and moves it by (dx, dy) inside the caller's edit
  // step, then, when connect is set, brings its connections up to date. Without a
  // target the object itself is placed with what it drags along at the point, and the
  // rotation word is the rotation it is to have, replaced by the one applied.
  bool PlaceTransformed(cRotation& rotation, int32_t x, int32_t y, int32_t dx, int32_t dy, bool connect,
                        oAny* target);
  // A property record's rotation and position applied as one placement, so a turn and a move
  // make one step and drag the same things along; the current rotation and position stand in
  // for the one the record leaves out. True when the record asks for neither or it went through.
  bool PlaceFromRecord(PrimitiveAttributeValues& record, cRotation current, int32_t x, int32_t y, bool connect);

  // ---- The virtual interface, in slot order. ----
  bool IsVisible(const uint8_t* layerFlags) const override;
  virtual bool HandleEvent(cProjectEvent& event);
  virtual int GetDisplayLayer() const { return GetLayer(); }
  virtual int GetSelectionLayer() const { return GetDisplayLayer(); }

  KELVO_OBJECT_CLASSES(KELVO_BASE_OBJECT_CAST)

  virtual bool InsertToGroupsList(oAny* group);
  virtual bool TakeFromGroupsList(oAny* group);
  virtual void ClearGroupRefs();
  virtual bool AddGroupRefUndoable(oAny* group);
  virtual bool RemoveGroupRefUndoable(oAny* group);
  virtual void ClearGroupRefsUndoable();
  virtual bool IsGroupableType() const;
  virtual bool IsInGroup(const oAny* group) const;
  virtual bool HasGroupRefs() const;
  virtual const cGroupSet& GetGroupRefs() const { return m_relations ? m_relations->groups : NoObjects(); }
  // Puts the object into the pending removals of every persistent group it belongs to.
  virtual void RegisterInGroups();
  virtual QString GetDescription() const { return QString(""); }
  virtual QString GetName() const { return QString(""); }
  virtual cRotation GetRotation() const { return cRotation(); }
  virtual oSignal* Signal() const;
  virtual QString GetValue() const { return QString(""); }
  // The value of a named attribute as seen from this object; skipOwnAttributes leaves
  // the object's own attribute texts out. Null where the object knows none.
  virtual QString GetAttributeValue(const QString& name, bool skipOwnAttributes) const { return QString(); }
  virtual void SetName(const QString& name) {}
  virtual void SetOwner(oAny* owner) { m_owner = owner; }
  virtual void Add(oAny* child, oAny* before = nullptr);
  virtual bool HasConnectionAt(int32_t x, int32_t y, int layer, int flag) const { return false; }
  virtual bool ForEach(void* argument, bool (*function)(void* argument, oAny* object));
  virtual bool CanChangeProperty(int kind) const { return false; }
  virtual cLayerSet GetAllowedLayers() const;
  // Whether the owner drawing marks the layer usable: one member of the base set of
  // GetAllowedLayers, without building the set.
  bool IsUsableLayer(int layer) const;

  // Property changers; the base changes nothing.
  virtual void ChangeAddLevel(int value) {}
  virtual void ChangeAlign(int value) {}
  virtual void ChangeBorder(int value) {}
  virtual void ChangeCap(int value) {}
  virtual void ChangeColumns(int value) {}
  virtual void ChangeCream(bool on) {}
  virtual void ChangeDescription(const QString& text) {}
  virtual void ChangeDiameter(int value) {}
  virtual void ChangeDirection(int value) {}
  virtual void ChangeDisplay(int value) {}
  virtual void ChangeDrill(int value) {}
  virtual void ChangeDtype(int value) {}
  // The dimension lines: width, extension width, length and offset; the mask picks the
  // ones given (0x10, 0x20, 0x40, 0x80; -1 all of them).
  virtual void ChangeDline(int32_t width, int32_t extWidth, int32_t extLength, int32_t extOffset, int mask) {}
  // The dimension unit, whether it is shown and the precision; the mask picks the ones
  // given (1, 2, 4; -1 all of them).
  virtual void ChangeDunit(int unit, bool showUnit, int precision, int mask) {}
  virtual void ChangeFirst(bool on) {}
  virtual void ChangeFont(int value) {}
  virtual void ChangeFunction(int value) {}
  virtual void ChangeGroupLayer(int layer) {}
  virtual void ChangeGroupRefs(const QStringList& names) {}
  virtual void ChangeGroupTitleFont(int value) {}
  virtual void ChangeGroupTitleSize(int value) {}
  virtual bool ChangeGroupSelectable(bool on) { return false; }
  virtual void ChangeIsolate(int value) {}
  virtual void ChangeLayer(int layer) {}
  virtual void ChangeLength(int value) {}
  virtual void ChangeLineDistance(int value) {}
  virtual void ChangeName(const QString& name) {}
  virtual void ChangeNetClass(int value) {}
  virtual void ChangeOrphans(bool on) {}
  virtual void ChangePopulate(bool on) {}
  virtual bool ApplyPaintRoller(PrimitiveAttributeValues& record) { return true; }
  virtual void ChangePour(int value) {}
  virtual void ChangeRank(int value) {}
  virtual void ChangeRatio(int value) {}
  virtual void ChangeRoundness(int value) {}
  virtual void ChangeRows(int value) {}
  virtual void ChangeShape(int value) {}
  virtual void ChangeShowAnnotations(bool on) {}
  virtual void ChangeSize(int value) {}
  virtual void ChangeSmdSize(int dx, int dy) {}
  virtual void ChangeSpacing(int value) {}
  virtual void ChangeStop(bool on) {}
  virtual void ChangeStyle(int value) {}
  virtual void ChangeSwapLevel(int value) {}
  virtual void ChangeText(const QString& text) {}
  virtual void ChangeThermals(bool on) {}
  virtual void ChangeValue(const QString& text) {}
  virtual void ChangeViaLength(int value) {}
  virtual void ChangeVisible(int value) {}
  virtual void ChangeWidth(int value) {}
  virtual void ChangeXref(bool on) {}

  virtual bool AcceptsChild(const oAny* object, const QString& name) const { return true; }
  virtual oAny* DuplicateTree() const { return Duplicate(); }
  virtual void ClearFlags(uint32_t bits) { m_flags &= ~bits; }
  virtual bool IsListedInOwner() const;
  virtual bool HasChild(const oAny* object) const { return false; }
  virtual oAny* CopyTo(const cTransformation& transformation) const;
  // Whether the object goes into a copy made through the buffer; what is left out is
  // noted in the buffer.
  virtual bool IsIncludedInCopy(cGroupBuffer& buffer) const;
  // The copy test of the plain objects: taken when the paste target takes their layer.
  bool IsIncludedOnLayer(cGroupBuffer& buffer, int layer) const;
  virtual bool Accept(cDecomposer& visitor, const cTransformation& transformation);
  virtual void RemoveChild(oAny* child, bool keepEmptyOwner = false);
  virtual void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
                    const cTransformation& transformation) {}
  virtual oAny* Duplicate() const = 0;
  virtual bool ApplyConnections(oAny* object);
  virtual void SetConnectionMark(oAny* object, bool on);
  virtual bool Empty() const;
  // The strict form is Empty(); containers that may keep one empty child of their own
  // (a schematic its first sheet) answer more leniently without it.
  virtual bool Empty(bool strict) const { return Empty(); }
  virtual bool Equals(const oAny* other) const { return false; }
  virtual void RedrawBeforeChange(const cTransformation& transformation, cDrawWindow* window)
  {
    Redraw(transformation, window);
  }
  virtual void Exchange(oAny* other) = 0;
  virtual QString GetFileExtension() const { return QString(""); }
  virtual void UpdateReferences(oAny* object) {}
  virtual cObjectList* FindList(const oAny* object) { return nullptr; }
  virtual QString MakeUniqueName(const oAny* object, const QString& proposed) const { return proposed; }
  // Registers the names in use of the kind of the object (elements and parts, signals
  // and nets, ...) in the name tables of that kind.
  virtual void FillNameTables(const oAny* kind) {}
  virtual oAny* GetPropertyOwner(int kind, bool strict);
  virtual cBox GetBoundingBox() const { return cBox(); }
  virtual cBox GetExtent() const { return GetBoundingBox(); }
  virtual bool GetThermalSpokePoint(int& state, int32_t& x, int32_t& y, int layer) const { return false; }
  virtual QString GetInfoText();
  virtual cObjectListList GetChildLists() { return {}; }
  // The value of the text variable for a '>' text shown with this object as its
  // context; null when unknown. The object may change the display mode; the option is
  // handed on unchanged to whoever answers for the object.
  virtual QString GetTextVariable(const QString& name, int* mode, bool option) const { return QString(); }
  virtual oProject* GetProject() const;
  virtual oSchematicBase* GetSchematicBase() const;
  // Fills the record with the object's properties and marks their kinds; most classes
  // first ask their owner. The brief form leaves out the texts only the inspector shows
  // (derived angles and lengths, library names, URNs and versions, descriptions).
  virtual void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const {}
  virtual oSheet* GetSheet() const;
  virtual oBoard* GetBoard() const;
  virtual bool IsConnectedTo(const oAny* object) const { return false; }
  virtual void GetTransformation(cTransformation& transformation) const {}
  virtual void NotifyChanged(oAny* object);
  virtual uint32_t SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                                   const cContour* polygon, const uint8_t* layerFlags, bool keep)
  {
    return 0;
  }
  virtual void Insert(oAny* object, oAny* before = nullptr);
  // Whether the object joins copper at the point on the layer.
  virtual bool ConnectsAt(int32_t x, int32_t y, int layer) const { return false; }
  virtual bool IsLocked() const { return false; }
  virtual int GetLayer() const { return 0; }
  virtual QString GetLayerName(int layer) const;
  virtual bool SetLocked(bool on) { return false; }
  virtual bool ContainsObject(const oAny* object, bool direct) const;
  virtual void DragTo(int32_t x, int32_t y, int mode) {}
  // The point the cursor gives an object that a command is drawing; what it moves is
  // the object's own affair. Answers a length of the new shape where it has one.
  virtual int32_t SetSecondPoint(int32_t x, int32_t y) { return 0; }
  virtual void TransformUndoable(const cTransformation& transformation, bool flag) {}
  virtual QString GetTypeName() const = 0;
  virtual void BeforeChildInserted(oAny* child) {}
  virtual void AfterChildInserted(oAny* child) {}
  virtual void BeforeChildRemoved(oAny* child) {}
  virtual void AfterChildRemoved(oAny* child) {}
  virtual oAny* AfterInserted() { return this; }
  virtual void Optimize(const cLayerSet& layers) {}
  virtual void GetCenter(int32_t& x, int32_t& y) const {}
  virtual void CopyMatching(AnyPlotDevice& filter, oAny* source, const cTransformation& transformation) {}
  virtual bool IsHidden(AnyPlotDevice& device) const;
  virtual void MatchLayerOf(oAny* object);
  virtual void SelectContents() {}
  virtual void MarkAllPoints() {}
  virtual cLayerSet GetSupportedProperties() const { return cLayerSet(); }
  virtual cLayerSet GetContextCommands() const { return cLayerSet(); }
  virtual oAny* FindPartnerObjects(oAny* object, oAny* container);
  virtual oDrawing* GetPartnerDrawing(oAny* object);
  virtual void Redraw(const cTransformation& transformation, cDrawWindow* window);
  virtual bool MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                           uint8_t& outFlag);
  // The user-level deletion. single: the child is deleted by itself, not as part of a
  // group; wholePart: every gate of the part is to go. 1 deleted, -1 not deleted (a
  // group goes on with the rest), -2 not deleted and the group's deletion cancelled.
  virtual int DeleteChild(oAny* child, int single = 1, bool wholePart = false);
  virtual void CollectHits(int32_t x, int32_t y, cPickList& picks) {}
  virtual uint32_t GetPickMask() const { return 0; }
  virtual void SetFlags(uint32_t bits) { m_flags |= bits; }
  virtual bool AddToPolygonCalculator(cContour& calculator, int extension, int layer, int options) const
  {
    return false;
  }
  virtual void DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation);
  virtual bool RepositionAttributes() { return false; }
  virtual oAny* Take(oAny* object);
  // The thermal-relief cut-out a pour subtracts, a new malloc'd list the caller frees;
  // spoke receives the width of the spokes plus 10.
  virtual cContour* GetThermalShape(int width, int layer, int32_t& spoke, const oContainer* attachedWires,
                                    const cTransformation& transformation) const
  {
    return nullptr;
  }
  // Without a transformation: whether the object can be transformed at all.
  virtual bool Transform(const cTransformation* transformation) { return false; }
  virtual void SheetChanged(oAny* sheet);
  virtual void ChildSelectionChanged(bool selected);
  virtual bool IsOnLayer(int layer) const { return false; }
  virtual void WriteXml(cXmlWriter& writer) const = 0;
  // The contact (pad or SMD) of a contact reference; null for every other object.
  virtual const oAny* GetReferencedContact() const { return nullptr; }
  // Takes over what the source holds, placed by the transformation, as PASTE does;
  // nothing for most objects.
  virtual void PasteFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation) {}

  // The area a redraw of this object repaints, in drawing coordinates.
  cBox GetRedrawArea(const cTransformation& transformation) const;

protected:
  // The drawing's own: it is a drawing before any of its members is made, as its
  // virtual cast is.
  struct tDrawingTag {};
  oAny(oAny* owner, tDrawingTag);
  // Swaps owner, flags, links and group references with the other object, for the
  // Exchange of classes whose other fields can't simply be assigned.
  void ExchangeAnyPart(oAny& other);
  // Leaves, with undo, every persistent group the object belongs to whose name is not
  // listed; no group is joined.
  void LeaveGroupsNotNamed(const QStringList& names);

private:
  // The link and group-reference sets. Few objects of a drawing are ever linked or
  // grouped, so the sets live in a record of their own, made when the first entry
  // comes and kept from then on (references to its sets stay good while the object
  // lasts); the others carry one pointer instead of four sets.
  struct cRelations {
    cObjectSet incoming;
    cObjectSet outgoing;
    cGroupSet groups;
    // The objects that hold this one in one of their three sets, so that a destroyed
    // object can leave no dangling pointer behind. Never copied.
    cObjectSet referrers;
  };

  // The set every object without a record answers with.
  static const cObjectSet& NoObjects();
  cRelations& Relations();
  // Whether the object holds anything in its link or group-reference sets.
  bool HasRelations() const;
  // Takes over the link and group-reference sets of the other object (none when it has
  // none); the referrers stay.
  void CopyRelationsOf(const oAny& other);
  void Reference(oAny* other);
  void Unreference(oAny* other);
  void ReferenceAll();
  void UnreferenceAll();

  oAny* m_owner = nullptr;
  uint32_t m_flags = 0;
  int32_t m_work = 0;
  std::unique_ptr<cRelations> m_relations;
  int32_t m_serial;
  cBox m_area;
  bool m_indexed = false;
  // Whether this is a drawing: the owner chain is walked for one by nearly every
  // question an object asks of its rules and settings, and this test reads the line the
  // chain's own pointer lies on, where each step asked a virtual cast.
  bool m_isDrawing = false;
};

// The base of temporary objects: they are never copied, undone or stored.
class oAnyPseudo : public oAny
{
public:
  explicit oAnyPseudo(oAny* owner = nullptr) : oAny(owner) {}

  oAny* Duplicate() const override;
  void Exchange(oAny* other) override;
  void WriteXml(cXmlWriter& writer) const override;
  QString GetTypeName() const override { return QStringLiteral("AnyPseudo"); }
};

namespace AnyDetail {
// Prints "invalid call to <operation> (<source file>)" on the error stream and ends the
// process: only a programming error reaches such a call.
[[noreturn]] void InvalidCall(const char* operation, const char* sourceFile);
} // namespace AnyDetail

// The kinds of a set, lowest first, that the object may change now.
cLayerSet GetChangeableProperties(const oAny* object, const cLayerSet& kinds);
// The command codes a context menu offers for the object: its class's set and its
// owners' (without Lock and Reposition), corrected by the object's state.
cLayerSet GetContextCommandSet(const oAny* object);

// The layer's partner on the other board side in the layer table of the object's
// drawing; the layer itself outside a drawing.
int GetMirroredLayer(const oAny* object, int layer);

// Whether the layer lies in the range of the kind of drawing the device's filters
// choose: the schematic layers under the first or third filter, else the board layers.
bool IsInFilteredLayerRange(const AnyPlotDevice& device, int layer);
// The hidden test of texts and rectangles: off the filters' layer range they are hidden,
// unless the second or fourth filter asks for the ones turned by an odd angle.
bool IsHiddenOffLayerRange(const oAny& object, AnyPlotDevice& device, int layer, cRotation rotation);

// The transformation a locked object is drawn with: none, so that it stays in place
// while a selection around it is dragged, unless the lock override is raised.
const cTransformation& DragTransformationOf(bool locked, const cTransformation& dragged);
// The layer an object of the layer is drawn on through the transformation (its mirror
// partner when the transformation mirrors); -1 when the settings do not show it.
int GetShownDrawLayer(const cDrawingSettings* settings, int layer, const cTransformation& transformation);

// Which of the sides x1, y1, x2, y2 of a rectangle a combination of the corner marks
// 0x10 (x1, y1), 0x20 (x1, y2), 0x40 (x2, y1), 0x80 (x2, y2) drags: the two corners of a
// side drag that side, three corners the two sides of the middle one. None, all four or
// any other combination drag no single side.
struct tMarkedSides {
  bool x1 = false, y1 = false, x2 = false, y2 = false;
  bool Any() const { return x1 || y1 || x2 || y2; }
};
tMarkedSides DecodeCornerMarks(uint32_t marks);
// The corner marks for grabbing at (u, v) a rectangle of that centre and size, in its
// own axes: the outer thirds choose a side, both together a corner.
uint32_t CornerMarksAt(int64_t u, int64_t v, int64_t cx, int64_t cy, int64_t width, int64_t height);

// Changes an object through its drawing's undoable modification, or directly when the
// object lies in no drawing.
void ModifyObjectUndoable(oAny* object, const std::function<void()>& change);

// The Exchange of a class whose fields can all be assigned: the two objects trade
// their contents through a copy. Nothing happens for another class (a null other).
template <class T>
void ExchangeAssignable(T& object, T* other)
{
  if (!other || other == &object)
    return;
  const T saved(object);
  object = *other;
  *other = saved;
}

// Sets one field of the object undoably, and records nothing when the value is already
// there. The value is compared as given and stored converted to the field's type.
template <class Field, class Value>
void ChangeFieldUndoable(oAny* object, Field& field, const Value& value)
{
  if (value != field)
    ModifyObjectUndoable(object, [&field, value] { field = Field(value); });
}
