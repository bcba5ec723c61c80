// Light views on the record tree of an older drawing: an object points at one record
// of the store, knows its owner and how many records its run spans, and finds its
// children, siblings and the records that others refer to by ordinal. Objects own
// nothing in the store; the drawing object owns the store itself.
//
// Every count read from a record is checked against the store before it is followed:
// a move that leaves the store answers null, so a damaged tree ends a walk instead of
// reading past the records, and a run that would not advance stops the walk.
#pragma once

#include "legacy/memorymanager.h"
#include "legacy/recordlayouts.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Update60Functions {

class DrawingObject;
struct tDesignRules;

class AnyObject {
public:
  AnyObject() = default;
  virtual ~AnyObject();
  AnyObject(const AnyObject&) = delete;
  AnyObject& operator=(const AnyObject&) = delete;

  // Store access, answered by the drawing at the top of the owner chain.
  virtual tPrimitive* LocateRecord(tPrimitive* from, long n);
  // Room for n new records in front of at; the first of them, null when the store
  // cannot grow.
  virtual tPrimitive* InsertRecords(tPrimitive* at, long n);
  virtual void DeleteRecords(tPrimitive* at, long n);
  // Copies child's run into the store at at (null: where the class puts such a child)
  // and binds child to the copy, with every counter up the owner chain grown. False,
  // after "Out of memory!", when the store cannot grow; nothing changes then.
  virtual bool AddChild(AnyObject& child, tPrimitive* at);
  // Removes child's run (at: where it starts, null for its own record).
  virtual void DeleteChild(AnyObject& child, bool keepSelf, tPrimitive* at);
  virtual void RemoveChild(AnyObject& child, bool keepSelf, tPrimitive* at);
  virtual void RemoveIfEmpty();
  // The section counter that holds child changes by delta, then the owners' in turn.
  virtual void ChildRecordsChanged(AnyObject& child, long delta, bool removing);
  // Renumbers the references others hold to child, which is about to go.
  virtual void ChildDeleting(AnyObject& child);
  // n records were inserted at at: a record behind them has moved n places on.
  virtual void RecordsInserted(tPrimitive* at, long n);
  virtual void SetRecordFlags(int set, int clear);
  virtual long RecordCount() const;
  virtual tPrimitive* FirstChildRecord();
  virtual long ChildRecordCount() const;
  virtual long ScanRecordCount() const;
  virtual bool Equals(AnyObject& other);
  virtual bool ResolveReference(AnyObject& referrer, AnyObject& target);
  // A second way to a referred record; no class knows one, so the answer is false.
  virtual bool ResolveAlternate(AnyObject& referrer, AnyObject& target);
  virtual bool HasName(const QString& text);
  virtual QString GetName();
  virtual QString GetValue();
  virtual QString GetDescription();
  virtual void SetName(const QString& text);
  virtual void SetValue(const QString& text);
  virtual bool IsEmpty() const;
  virtual bool IsLocked() const;
  virtual bool IsSmashed() const;
  virtual bool Next();
  virtual bool NextSibling(AnyObject& child);
  virtual int GetLayer() const;
  virtual AnyObject* FindAncestor(int type);
  // The drawing stops keeping a block it adopted (without freeing it elsewhere).
  virtual void ReleaseBlock(const QByteArray& block);
  virtual void AdoptBlock(const QByteArray& block);
  // A heap object of the same class, unbound.
  virtual AnyObject* NewOfSameClass() const = 0;

  void Bind(AnyObject* owner, tPrimitive* record, int ordinal);
  void BindToOwner(AnyObject* owner);
  void MakeRecordPrivate();
  // The view of other (its record, owner and place among its siblings).
  void RebindTo(const AnyObject& other);
  // Copies the owner chain of object up to the drawing onto the heap, so that object
  // stays usable after the owners it was found through are gone.
  static AnyObject* KeepOwnerChain(AnyObject* object, bool clone);
  bool FirstChild(int type, AnyObject& child);
  int RecordType() const { return record ? record->Type() : 0; }
  // The record n records on in the store; null when the store ends first.
  tPrimitive* MoveRecord(tPrimitive* from, long n);
  // The drawing this object belongs to, or null.
  DrawingObject* Drawing();
  // The text of a name field of the own record, or of the record at it.
  QString FieldText(const tNameField& field, const tPrimitive* at = nullptr) const;

  tPrimitive* record = nullptr;
  tPrimitive* pendingRecord = nullptr;
  AnyObject* pendingOwner = nullptr;
  AnyObject* owner = nullptr;
  int ordinal = 0;
  long recordIndex = 0;
  int scratch = 0;
  int typeFilter = 0;
  std::unique_ptr<AnyObject> ownerCopy;
  std::unique_ptr<tPrimitive> privateRecord;

protected:
  // The name field of the class's record, or null when it has none.
  virtual const tNameField* NameField() const;
  void MarkChanged();
  // Inserts child's n records at at, counters first, and binds child to them.
  bool InsertChildRun(AnyObject& child, tPrimitive* at, long n);
  // Reports a run that does not advance as inconsistent data, once per reading.
  bool CheckAdvance(long count);

private:
  void CopyViewFrom(const AnyObject& other);
};

template <class Self, class Base>
class tObjectClass : public Base {
public:
  AnyObject* NewOfSameClass() const override { return new Self; }
};

class PlainObject : public tObjectClass<PlainObject, AnyObject> {};

class MultipleObject : public AnyObject {
public:
  bool AddChild(AnyObject& child, tPrimitive* at) override;
  long RecordCount() const override;
  tPrimitive* FirstChildRecord() override;
  long ChildRecordCount() const override;
  void DeleteChild(AnyObject& child, bool keepSelf, tPrimitive* at) override;
  void ChildRecordsChanged(AnyObject& child, long delta, bool removing) override;
};

class StructuredObject : public MultipleObject {
public:
  bool IsEmpty() const override;
};

class EditableObject : public StructuredObject {};

// Boards and sheets: primitives counted at 2, three more sections counted at 12, 16
// and 20 by the record types of their children.
class SectionedObject : public EditableObject {
public:
  long RecordCount() const override;
  long ScanRecordCount() const override;
  bool NextSibling(AnyObject& child) override;
  void ChildRecordsChanged(AnyObject& child, long delta, bool removing) override;
  void RemoveIfEmpty() override {}

protected:
  // The offset of the counter of the section that holds children of the type; 0 for
  // the primitives.
  virtual int SectionOffset(int childType) const = 0;
};

class BoardObject : public tObjectClass<BoardObject, SectionedObject> {
public:
  bool AddChild(AnyObject& child, tPrimitive* at) override;
  void ChildDeleting(AnyObject& child) override;
  bool IsEmpty() const override;
  tPrimitive* FirstChildRecord() override;
  long ChildRecordCount() const override;
  bool ResolveReference(AnyObject& referrer, AnyObject& target) override;
  QString GetName() override;

  bool FirstLibrary(AnyObject& library);
  bool FirstElement(AnyObject& element);
  bool FirstSignal(AnyObject& signal);
  bool LibraryByOrdinal(AnyObject& library, int number);
  bool ElementByOrdinal(AnyObject& element, int number);
  bool SignalByName(AnyObject& signal, const QString& name);
  int SignalCount();

protected:
  int SectionOffset(int childType) const override;
};

class SheetObject : public tObjectClass<SheetObject, SectionedObject> {
public:
  void ChildDeleting(AnyObject& child) override;
  bool IsEmpty() const override;
  tPrimitive* FirstChildRecord() override;
  long ChildRecordCount() const override;
  bool ResolveReference(AnyObject& referrer, AnyObject& target) override;

  bool FirstPart(AnyObject& part);
  bool FirstBus(AnyObject& bus);
  bool FirstNet(AnyObject& net);
  bool PartByOrdinal(AnyObject& part, int number);

protected:
  int SectionOffset(int childType) const override;
};

class SymbolObject : public tObjectClass<SymbolObject, EditableObject> {
public:
  void ChildDeleting(AnyObject& child) override;
  bool ResolveReference(AnyObject& referrer, AnyObject& target) override;

protected:
  const tNameField* NameField() const override;
};

// A package.
class MacroObject : public tObjectClass<MacroObject, EditableObject> {
public:
  void ChildDeleting(AnyObject& child) override;
  QString GetDescription() override;
  // The first pad or smd (filter 0), or of the one kind given.
  bool FirstContact(AnyObject& contact, int filter = 0);
  int ContactCount();

protected:
  const tNameField* NameField() const override;
};

class DeviceSetObject : public tObjectClass<DeviceSetObject, EditableObject> {
public:
  long RecordCount() const override;
  tPrimitive* FirstChildRecord() override;
  long ChildRecordCount() const override;
  bool NextSibling(AnyObject& child) override;
  void ChildRecordsChanged(AnyObject& child, long delta, bool removing) override;
  void DeleteChild(AnyObject& child, bool keepSelf, tPrimitive* at) override;
  void ChildDeleting(AnyObject& child) override;
  bool Equals(AnyObject& other) override;
  QString GetDescription() override;

  // Sets the flag that the set has two or more gates not added on request.
  void UpdateSeveralGatesFlag();
  // Contact k of package P is gone: every device on that package loses table entry k.
  void DropContact(int package, int contact);
  // Pin k of symbol S is gone: pin numbers of the gates on that symbol move down.
  void DropPin(int symbol, int pin);

  bool FirstDevice(AnyObject& device);
  bool FirstGate(AnyObject& gate);
  // Selects the device (and its technology) through this device set.
  bool DeviceByOrdinal(AnyObject& device, int number, int technology);
  bool GateByOrdinal(AnyObject& gate, int number);

protected:
  const tNameField* NameField() const override;
};

class SignalObject : public tObjectClass<SignalObject, StructuredObject> {
public:
  bool AddChild(AnyObject& child, tPrimitive* at) override;

protected:
  const tNameField* NameField() const override;
};

class SegmentObject : public tObjectClass<SegmentObject, StructuredObject> {
public:
  bool IsEmpty() const override;
};

class PolygonObject : public tObjectClass<PolygonObject, StructuredObject> {
public:
  bool IsEmpty() const override;
  int GetLayer() const override;
};

// Nets and buses count only their segments.
class NetObject : public tObjectClass<NetObject, MultipleObject> {
public:
  void ChildRecordsChanged(AnyObject& child, long delta, bool removing) override;
  bool IsEmpty() const override;

protected:
  const tNameField* NameField() const override;
};

class BusObject : public tObjectClass<BusObject, MultipleObject> {
public:
  void ChildRecordsChanged(AnyObject& child, long delta, bool removing) override;
  bool IsEmpty() const override;

protected:
  const tNameField* NameField() const override;
};

class ElementObject : public tObjectClass<ElementObject, MultipleObject> {
public:
  tPrimitive* FirstChildRecord() override;
  long ChildRecordCount() const override;
  bool HasName(const QString& text) override;
  QString GetName() override;
  QString GetValue() override;
  void SetName(const QString& text) override;
  void SetValue(const QString& text) override;
  bool IsLocked() const override;
  bool IsSmashed() const override;

private:
  // The name record, null when the element has none.
  tPrimitive* ExtRecord();
};

class InstanceObject : public tObjectClass<InstanceObject, MultipleObject> {
public:
  QString GetName() override;
  QString GetValue() override;
  bool IsSmashed() const override;
  bool IsPlacementSet() const;
};

class DeviceObject : public tObjectClass<DeviceObject, MultipleObject> {
public:
  void ChildDeleting(AnyObject& child) override;
  bool Equals(AnyObject& other) override;
  QString GetName() override;
  QString GetDescription() override;
  bool HasName(const QString& text) override;

protected:
  const tNameField* NameField() const override;
};

class PartObject : public tObjectClass<PartObject, MultipleObject> {
public:
  void ChildDeleting(AnyObject& child) override;
  bool ResolveReference(AnyObject& referrer, AnyObject& target) override;
  QString GetValue() override;
  void SetValue(const QString& text) override;

protected:
  const tNameField* NameField() const override;
};

// Pads and smds, numbered in one sequence within their package.
class ContactObject : public AnyObject {
public:
  bool Next() override;

protected:
  const tNameField* NameField() const override;
};

class PadObject : public tObjectClass<PadObject, ContactObject> {
public:
  int GetLayer() const override;
};

class SmdObject : public tObjectClass<SmdObject, ContactObject> {
public:
  int GetLayer() const override;
};

class TextObject : public tObjectClass<TextObject, AnyObject> {
public:
  QString GetValue() override;
  int GetLayer() const override;
};

class LabelObject : public tObjectClass<LabelObject, TextObject> {};
class RelLabelObject : public TextObject {};
class RelNamObject : public tObjectClass<RelNamObject, RelLabelObject> {};
class RelValObject : public tObjectClass<RelValObject, RelLabelObject> {};
class RelParObject : public tObjectClass<RelParObject, RelLabelObject> {};
class RelGatObject : public tObjectClass<RelGatObject, RelLabelObject> {};
class RelXrfObject : public tObjectClass<RelXrfObject, RelLabelObject> {};

class AttributeObject : public tObjectClass<AttributeObject, RelLabelObject> {
public:
  QString GetName() override;
  QString GetValue() override;
};

class GridObject : public tObjectClass<GridObject, AnyObject> {};

class LayerObject : public tObjectClass<LayerObject, AnyObject> {
public:
  bool Next() override;
  int GetLayer() const override;

protected:
  const tNameField* NameField() const override;
};

class SchematicObject : public tObjectClass<SchematicObject, AnyObject> {
public:
  long RecordCount() const override;
  tPrimitive* FirstChildRecord() override;
  long ScanRecordCount() const override;
  bool NextSibling(AnyObject& child) override;
  void ChildRecordsChanged(AnyObject& child, long delta, bool removing) override;
  bool ResolveReference(AnyObject& referrer, AnyObject& target) override;
  QString GetName() override;
  void RemoveIfEmpty() override {}
  void ChildDeleting(AnyObject& child) override;
  bool IsEmpty() const override;

  bool FirstLibrary(AnyObject& library);
  bool FirstSheet(AnyObject& sheet);
  bool LibraryByOrdinal(AnyObject& library, int number);
};

class LibraryObject : public tObjectClass<LibraryObject, AnyObject> {
public:
  long RecordCount() const override;
  void ChildRecordsChanged(AnyObject& child, long delta, bool removing) override;
  void DeleteChild(AnyObject&, bool, tPrimitive*) override {}
  void ChildDeleting(AnyObject& child) override;
  void RemoveIfEmpty() override;
  bool IsEmpty() const override;
  void SetName(const QString& text) override;
  bool ResolveReference(AnyObject& referrer, AnyObject& target) override;
  QString GetDescription() override;

  bool GetDeviceLibrary(AnyObject& list);
  bool GetSymbolLibrary(AnyObject& list);
  bool GetPackageLibrary(AnyObject& list);

protected:
  const tNameField* NameField() const override;

private:
  bool GetList(AnyObject& list, long skip, std::uint32_t size, int type);
};

// The device-set, symbol and package lists of a library.
class SubLibraryObject : public AnyObject {
public:
  bool AddChild(AnyObject& child, tPrimitive* at) override;
  long RecordCount() const override;
  bool NextSibling(AnyObject& child) override;
  void DeleteChild(AnyObject& child, bool keepSelf, tPrimitive* at) override;
  void ChildDeleting(AnyObject& child) override;
  void RemoveIfEmpty() override;
  void ChildRecordsChanged(AnyObject& child, long delta, bool removing) override;
  bool IsEmpty() const override;

  bool FirstItem(AnyObject& item);
  bool ItemByOrdinal(AnyObject& item, int number);

protected:
  const tNameField* NameField() const override;
  virtual int ItemType() const = 0;
};

class DeviceLibraryObject : public tObjectClass<DeviceLibraryObject, SubLibraryObject> {
public:
  bool DeviceSetByOrdinal(AnyObject& deviceSet, int number) { return ItemByOrdinal(deviceSet, number); }

protected:
  int ItemType() const override { return DeviceSetType; }
};

class SymbolLibraryObject : public tObjectClass<SymbolLibraryObject, SubLibraryObject> {
public:
  bool SymbolByOrdinal(AnyObject& symbol, int number) { return ItemByOrdinal(symbol, number); }

protected:
  int ItemType() const override { return SymbolType; }
};

class MacroLibraryObject : public tObjectClass<MacroLibraryObject, SubLibraryObject> {
public:
  bool PackageByOrdinal(AnyObject& package, int number) { return ItemByOrdinal(package, number); }
  QString GetDescription() override;

protected:
  int ItemType() const override { return MacroType; }
};

class WireObject : public tObjectClass<WireObject, AnyObject> {
public:
  int GetLayer() const override { return record ? record->bytes[3] : 0; }
};
class CircleObject : public tObjectClass<CircleObject, WireObject> {};
class RectObject : public tObjectClass<RectObject, WireObject> {};
class JunctionObject : public tObjectClass<JunctionObject, WireObject> {};
class FrameObject : public tObjectClass<FrameObject, WireObject> {};
class HoleObject : public tObjectClass<HoleObject, AnyObject> {};
class ViaObject : public tObjectClass<ViaObject, AnyObject> {};
class PadRefObject : public tObjectClass<PadRefObject, AnyObject> {};
class PinRefObject : public tObjectClass<PinRefObject, AnyObject> {};
class ConnectObject : public tObjectClass<ConnectObject, AnyObject> {};

class PinObject : public tObjectClass<PinObject, AnyObject> {
protected:
  const tNameField* NameField() const override;
};

class GateObject : public tObjectClass<GateObject, AnyObject> {
public:
  bool Equals(AnyObject& other) override;

protected:
  const tNameField* NameField() const override;
};

class AttrDefObject : public tObjectClass<AttrDefObject, AnyObject> {
public:
  QString GetValue() override;
  void SetValue(const QString& text) override;

protected:
  const tNameField* NameField() const override;
};

// The drawing: owns the record store and answers the store operations of every object
// below it.
class DrawingObject : public AnyObject, public cMemoryManager {
public:
  DrawingObject();
  ~DrawingObject() override;

  tPrimitive* LocateRecord(tPrimitive* from, long n) override;
  tPrimitive* InsertRecords(tPrimitive* at, long n) override;
  void DeleteRecords(tPrimitive* at, long n) override;
  bool AddChild(AnyObject& child, tPrimitive* at) override;
  void DeleteChild(AnyObject& child, bool keepSelf, tPrimitive* at) override;
  void ChildRecordsChanged(AnyObject& child, long delta, bool removing) override;
  void SetRecordFlags(int set, int clear) override;
  long RecordCount() const override;
  tPrimitive* FirstChildRecord() override;
  long ChildRecordCount() const override;
  bool NextSibling(AnyObject& child) override;
  bool ResolveReference(AnyObject& referrer, AnyObject& target) override;
  void ReleaseBlock(const QByteArray& block) override;
  void AdoptBlock(const QByteArray& block) override;
  AnyObject* NewOfSameClass() const override { return nullptr; }
  int AdoptedBlocks() const { return int(ownedBlocks.size()); }
  // The rules the drawing's blocks, its design-rules file and the updates give; the
  // built-in ones when the drawing is made.
  tDesignRules& DesignRules() { return *designRules; }

  BoardObject* GetBoard();
  SchematicObject* GetSchematic();
  LibraryObject* GetLibrary();
  AnyObject* GetTopObject();
  bool FirstLayer(LayerObject& layer);

  QString name;
  QString path;
  // The version word of the file's own header: the drawing record of a 12-byte record
  // file names the version its records were converted to, not the file's.
  std::uint16_t fileVersion = 0;

private:
  template <class T> T* TopObject(T& object, int type);

  std::vector<QByteArray> ownedBlocks;
  std::unique_ptr<tDesignRules> designRules;
  BoardObject board;
  SchematicObject schematic;
  LibraryObject library;
};

// The record of an object the converter makes: owned by the object, zero but for its
// type until the maker fills it; AddChild copies it into the store and binds the
// object to the copy.
class NewObject {
public:
  explicit NewObject(int type);
  tPrimitive& OwnRecord() { return *ownRecord; }

protected:
  std::unique_ptr<tPrimitive> ownRecord;
};

template <class Base, int Type>
class tNewObject : public Base, public NewObject {
public:
  tNewObject() : NewObject(Type) { this->record = ownRecord.get(); }
};

class NewLayerObject : public tNewObject<LayerObject, LayerType> {};
class NewSignalObject : public tNewObject<SignalObject, SignalType> {};
class NewHoleObject : public tNewObject<HoleObject, HoleType> {};
class NewPadRefObject : public tNewObject<PadRefObject, PadRefType> {};
class NewRelNamObject : public tNewObject<RelNamObject, RelNamType> {};
class NewRelValObject : public tNewObject<RelValObject, RelValType> {};
class NewRelParObject : public tNewObject<RelParObject, RelParType> {};
class NewRelGatObject : public tNewObject<RelGatObject, RelGatType> {};
class NewRelXrfObject : public tNewObject<RelXrfObject, RelXrfType> {};
class NewAttributeObject : public tNewObject<AttributeObject, AttributeType> {};

// Turns the records of a region into objects of their class, one at a time.
class RecordScanner {
public:
  explicit RecordScanner(AnyObject& parent);
  ~RecordScanner();
  RecordScanner(const RecordScanner&) = delete;
  RecordScanner& operator=(const RecordScanner&) = delete;

  // The object of record's class bound to the parent, or null (reported once) for a
  // type without a class. The object stays valid until the next call.
  AnyObject* ObjectFor(tPrimitive* record, long index);

private:
  AnyObject& parent;
  std::uint16_t counters[70] = {};
  alignas(AnyObject) unsigned char storage[sizeof(PlainObject)];
  AnyObject* current = nullptr;
};

// Whether record type has an object class.
bool HasObjectClass(int type);

// The technologies of a device's technology field as text, with the attribute values
// of each technology where the field holds them.
QString TechnologyText(const tPrimitive& device);
// The name of the device's technology n (from 1; empty when it has no such
// technology), or for n of 0 all names joined by blanks, an empty name as ''.
QString TechnologyNames(const tPrimitive& device, int n);
// The attributes of the device's technology n (from 1; 0 counts as 1): name -> value
// led by its mark, C for a constant and V for a variable one. Empty unless the field
// holds attribute names and at least one technology.
std::map<QString, QString> TechnologyAttributes(const tPrimitive& device, int n);
// The device set's name with the technology in place of its "*" and the device's own
// name in place of its "?" (each appended when the mark is missing); a device outside
// a device set is its name alone.
QString DeviceFullName(DeviceObject& device, const QString& technology);
// The value of an attribute: for an attribute of a gate instance the one the
// schematic defines for its part, else (with the fallback) the one its device holds
// for the part's technology, else the schematic's global one; for any other
// attribute the value its own text holds.
QString GetAttributeValue(AttributeObject& attribute, bool deviceFallback);

} // namespace Update60Functions
