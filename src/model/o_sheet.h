// A sheet of a schematic or module: busses, gate instances, nets, module instances and
// the stand-ins of persistent groups, besides its plain drawing objects.
#pragma once

#include "model/o_multip.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class cDrawingSettings;
struct tSegmentPoints;
class cGroupBuffer;
class oFrame;
class cXmlChildReaders;
class cXmlReadContext;

// The name the supply pins among a segment's pin references give it, read in the
// segment's list order: its own name when one of them carries it, else the last one's.
struct tSupplyPins {
  explicit tSupplyPins(const QString& own) : own(own) {}
  void Read(const oAny* object);
  QString own;
  QString name;
  bool settled = false;
};

// A sheet named by its 1-based number within its owner and the name of the owning
// module, empty for the top schematic. Windows and checks hold these instead of
// sheet pointers, since sheets come and go under them.
class cSheetID
{
public:
  cSheetID() = default;
  cSheetID(int number, const QString& module) : number(number), module(module) {}

  // A null and an empty module name are the same.
  bool operator==(const cSheetID& other) const { return number == other.number && module == other.module; }
  bool operator!=(const cSheetID& other) const { return !(*this == other); }

  // Without a format the plain form: .s3 for sheet 3 of the top schematic, AMP.m2 for
  // sheet 2 of module AMP. With one, filled with the number and then the module name
  // when a module is named or force is set ("%2:%1" gives AMP:2, or :3 with force);
  // otherwise the bare number.
  QString ToString(const QString& format = QString(), bool force = false) const;
  // Takes the plain form (letters in any case; the module name comes back in upper
  // case); false, with the identity cleared, for anything else.
  bool FromString(const QString& text);

  int number = 0;
  QString module;
};

Q_DECLARE_METATYPE(cSheetID)

// A sheet extension of a file name: ".s" (a sheet) or ".m" (a module's sheet) in any
// case and a number of at least 1, which counts as 1000 above that. False for .s0 and
// for anything that is no number.
bool ParseSheetExtension(const QString& extension, bool* module = nullptr, int* number = nullptr);

// Objects owned elsewhere, lent to a sheet as one of its child lists: it never deletes
// what it holds, and a copy of the sheet starts with it empty.
class cLentObjectList : public cObjectList
{
public:
  cLentObjectList() = default;
  cLentObjectList(const cLentObjectList&) : cObjectList() {}
  ~cLentObjectList() { Clear(); }

  // Unchanged entries are left alone, so that a walk of the list in progress does not
  // meet them twice.
  void Fill(const std::vector<oAny*>& objects)
  {
    std::vector<oAny*> held;
    for (cObjectListIterator it(*this); oAny* object = it.Current(); it.Next())
      held.push_back(object);
    if (held == objects)
      return;
    Clear();
    for (oAny* object : objects)
      InsertBefore(object, nullptr);
  }
  void Clear()
  {
    for (oAny* object = First(); object; object = Take(object)) {
    }
  }
};

class oSheet : public oEditable
{
public:
  explicit oSheet(oAny* owner = nullptr) : oEditable(owner) {}
  // Shares the five lists and the plain objects with the source.
  oSheet(const oSheet& other) = default;
  ~oSheet() override;

  KELVO_OBJECT_CAST(Sheet)

  // The 1-based position in the owner's sheet list; 0 when the owner does not list it.
  int GetNumber() const;
  cSheetID GetSheetID() const;
  cObjectList& GetBusses() { return m_busses; }
  cObjectList& GetInstances() { return m_instances; }
  cObjectList& GetNets() { return m_nets; }
  cObjectList& GetModInsts() { return m_modInsts; }
  cObjectList& GetSheetGroups() { return m_sheetGroups; }
  // The first sheet group of exactly that name.
  oSheetGroup* FindSheetGroup(const QString& name) const;
  // The sheet's net of that name, or null.
  oNet* FindNet(const QString& name) const;
  // The first instance whose part and gate have exactly these names.
  oInstance* FindInstanceByName(const QString& partName, const QString& gateName) const;
  // The module instance of exactly that name.
  oModInst* FindModInst(const QString& name) const;
  oInstance* FindInstance(const oPart* part) const;
  oInstance* FindInstanceOfGate(const oPart* part, const oGate* gate) const;
  oInstance* FindInstanceByPartName(const QString& partName) const;
  // A part name followed directly by a gate name, or the part name alone for a part of
  // one gate that is not placed on request.
  oInstance* FindInstanceByFullName(const QString& fullName) const;
  // The first bus other than the excluded one whose bus name is the same bus;
  // null for a name that does not parse.
  oBus* FindBusByName(const QString& name, const oBus* excluded) const;
  // The first bus other than the excluded one named with the name's synonym.
  oBus* FindBusBySynonym(const QString& name, const oBus* excluded) const;
  // A bus wire through the point.
  oBus* FindBusAt(int32_t x, int32_t y) const;
  // A net wire through the point or a junction at it.
  oNet* FindNetAt(int32_t x, int32_t y) const;
  oJunction* FindJunctionAt(int32_t x, int32_t y) const;
  // The first bus that has another bus of the same bus name on the sheet.
  oBus* FindBusWithTwin() const;
  // Whether a bus name of the sheet holds the net name.
  bool IsNameInBus(const QString& netName) const;
  int GetGlobalSheetNumber() const;
  // The net segment holding the reference to the pin of the instance, and the reference.
  oSegment* FindSegmentOfPinRef(const oInstance* instance, const oAny* pin) const;
  oPinRef* FindPinRef(const oInstance* instance, const oAny* pin) const;
  // Nets first, then busses; the reference itself only in net segments.
  oSegment* FindSegmentOfPortRef(const oModInst* modInst, const oPort* port) const;
  oPortRef* FindPortRef(const oModInst* modInst, const oPort* port) const;
  // The net segment (layer 91 in the set) with a wire or junction at the point, then the
  // bus segment (layer 92) with a wire there; segments marked 0x1000 are passed over.
  oSegment* FindSegmentObjectAt(int32_t x, int32_t y, const cLayerSet& layers) const;
  // The pin's connection point on the sheet and its direction.
  static void GetPinPlacement(const oAny* pin, const oInstance* instance, int32_t& x, int32_t& y, cRotation& rotation);
  // The nets with a wire end on the bus's wiring that its bus name does not hold.
  int CollectNetsTouchingBus(const oBus* bus, std::vector<oNet*>& nets) const;
  // Whether a part of the schematic or module has a digital SPICE model.
  bool HasDigitalSpiceParts() const;
  // The instance (by full name), module instance or attribute (object>attribute) the
  // name means; with the reason in the message when there is none.
  oAny* FindObjectByName(const QString& name, QString& message) override;
  // The busses, nets (with the members of the matched busses), gate instances (by part
  // name, else by full name), module instances and groups whose names match the
  // wildcard pattern, into the container; answers the summary for the status line.
  QString FindObjectsByPattern(const QString& pattern, oContainer* container) override;
  static QString MakeBusViolationText(const oNet* net, const oBus* bus);

  // ---- frame references ----
  // The frame the sheet's cells are counted in: the first frame among its own objects,
  // else the first one in the symbol of a placed gate, with that gate's placement;
  // null when there is none.
  const oFrame* FindFrame(cTransformation& placement) const;
  // Records in the drawing's frame-reference tables the cell of every placed gate's and
  // module instance's origin and of each net's ends and corners (a net's ends are its
  // cross-reference labels, else its other labels, else its wire ends), then marks the
  // tables valid. Without a frame nothing is recorded.
  void UpdateFramePositions();

  // ---- pins, ports and the contact cross-reference line ----
  // The pin of a placed gate whose connection point is the point; with area set also a
  // pin whose line passes within 0.508 mm of it. With skip set a pin whose segment is
  // marked 0x1000 is passed over.
  oPin* FindPinAt(int32_t x, int32_t y, bool skip, bool area, oInstance** instance = nullptr) const;
  // The pin whose connection point is nearest to the point; the earlier one on a tie.
  oPin* FindNearestPin(int32_t x, int32_t y, oInstance** instance = nullptr) const;
  // The port of a module instance whose connection point is the point.
  oPort* FindPortAt(int32_t x, int32_t y, bool skip, oModInst** modInst = nullptr) const;
  // The name supply pins (or else a touching bus) impose on the segment; empty when none.
  QString GetSupplyName(const oSegment* segment) const;
  // The same when the caller has read the segment's pin references already.
  QString GetSupplyName(const oSegment* segment, const tSupplyPins& pins) const;
  // The y of the ">CONTACT_XREF" text on the sheet or in a symbol placed on it, below
  // which coils show their contacts; cached per sheet number in the drawing settings.
  bool GetContactXrefY(int32_t& y) const;
  void SetDescription(const QString& text) { m_description = text; }

  // ---- Net and bus changes (o_sheetnets.cpp) ----
  // Each answers true when something changed; they tell the project through events.
  // The segment leaves its net for the sheet's net of that name, made when missing.
  bool MoveSegmentToNet(oSegment* segment, const QString& name);
  // The same for busses; the excluded bus is never the target.
  bool MoveSegmentToBus(oSegment* segment, const QString& name, const oBus* excluded);
  // The net takes the new name, merging into the sheet's net of that name.
  bool RenameNet(const QString& oldName, const QString& newName);
  bool RenameBus(const QString& oldName, const QString& newName);
  // Merges the second segment into the first (with swap the first into the second);
  // answers the survivor, or null when nothing was merged.
  oSegment* MergeSegments(oSegment* first, oSegment* second, bool swap);
  // Folds together busses whose bus names list the same members.
  void MergeTwinBusses();
  // The bus segment on which a loose wire end (one no other wire end of the segment
  // meets) of the net segment lies, with that end; null for a bus segment or a segment
  // without wires. Busses, their segments and wires are searched in list order, the
  // ends in the order of the segment's wires.
  oSegment* FindBusContact(const oSegment* segment, int32_t* x = nullptr, int32_t* y = nullptr) const;
  oSegment* FindBusAtDanglingEnd(const oSegment* segment, int32_t& x, int32_t& y) const;
  // Puts the segment into the sheet's net of the name, made when missing; an empty name
  // makes a fresh generated one.
  // showsItsNet: whether a label or probe of the segment shows its net's name, when the
  // caller knows; else the segment is looked through.
  void MoveSegmentToNamedNet(oSegment* segment, const QString& name, std::optional<bool> showsItsNet = {});
  // 1 when two touching segments were joined (call again), 0 when nothing touches any
  // more, -1 when the user declined to merge another net.
  int JoinTouchingNets(oNet* net);
  // Moves the wire ends and dots the segment has at the first point to the second, or
  // draws a net wire between the points when it has nothing there.
  void MoveSegmentPoint(oSegment* segment, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Splits a segment that fell apart: the heaviest piece stays, the others get
  // segments of their own, labels follow the nearest piece and the net names are
  // decided again from the supply pins. supply: a removed reference was a supply pin
  // named like the net. True when it was split.
  // points: the segment's connection points from a walk that nothing has changed since,
  // taken over by the split; null to walk the segment.
  bool SplitSegment(oSegment* segment, bool supply, tSegmentPoints* points = nullptr);
  // The segment of the net or bus whose wires or junction dots come nearest to the
  // point, the earlier one on a tie; null when no segment has either.
  static oSegment* FindNearestSegment(const oAny* owner, tPoint point);
  // Takes the references to the pins of a gate instance or the ports of a module
  // instance out of their segments and tidies the segments.
  void DetachFromNets(oAny* object);
  // Decides the junction dot at every pin reference again.
  void UpdatePinJunctions();
  // Moves the end of the wire that lies on the placed gate to the point.
  void DragWireEndToPoint(oInstance* instance, oWire* wire, int32_t x, int32_t y);
  // False when a snapped point lies on a net wire without a bus wire there.
  bool ArePointsFreeOfNets(const std::vector<tPoint>& points) const;

  // ---- Connection rules (o_sheetconn.cpp) ----
  // Joins a placed object (asked for by anything of it) to what it touches: pins and
  // ports to wires, pins and ports; nets to busses. False when the placement may not
  // stand (the user refused, or the result breaks a rule).
  bool ApplyConnections(oAny* object) override;
  // The bus that a wire end of the net lies on without the net being a member.
  oBus* FindBusJoiningNet(const oNet* net) const;
  // Offers a new part the SPICE mapping of another part of the same device.
  virtual bool OfferSpiceMapping(oAny* object);
  // Connects every gate instance again; false when one is refused.
  virtual bool ReconnectInstances();
  // The same for the instances outside the selection, stopping at the first refusal.
  bool ReconnectIdleInstances();
  // A new reference of the pin in the segment at its point; true when a supply pin
  // renamed the net or moved the segment (the caller looks again).
  bool ConnectPin(oInstance* instance, oPin* pin, oSegment* segment, int32_t x, int32_t y);
  // Connects the pins the net's wires touch and joins touching nets; false when the
  // user refused a merge or the net mixes analog and digital parts.
  bool ConnectNetToPins(oNet* net);
  void ReportAnalogDigitalMix(const oNet* net);
  // A gate whose two pins lie on one segment: the wire between them is cut (or, with
  // the pins on two wires, the user is asked). False when nothing was done.
  bool BreakNetUnderPart(oInstance* instance, const cTransformation& placement, const std::vector<oPin*>& pins,
                         oSegment* segment);
  bool ConnectPinsOnTwoSegments(oInstance* instance, const cTransformation& placement,
                                const std::vector<std::pair<oPin*, oSegment*>>& pairs);
  bool SplitWireBetweenPins(oInstance* instance, const std::vector<oPin*>& pins, oWire* wire,
                            const std::vector<tPoint>& points);
  bool CutWiresAtPins(oInstance* instance, const std::vector<oPin*>& pins, oWire* first, oWire* second,
                      const std::vector<tPoint>& points);
  // Exchanges the gates (and parts) of two placed instances, or moves the first to the
  // part and gate given; false, with nothing changed, when a referenced pin has no
  // namesake in the other symbol.
  bool SwapGates(oInstance* first, oInstance* second, oPart* part, oGate* gate);
  // Exchanges the nets of two pins of the gate.
  void SwapPins(oInstance* instance, oPin* first, oPin* second);

  // ---- oAny ----
  QString GetDescription() const override { return m_description; }
  // "number/count"; empty without an owner.
  QString GetName() const override;
  void ChangeDescription(const QString& text) override;
  // The schematic or module decides which names its objects may take.
  bool AcceptsChild(const oAny* object, const QString& name) const override;
  // Draws the children with this sheet as the drawn sheet of the settings.
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oSheet(*this); }
  // The mark keeps an object out of further connection work; the sheet does not hand
  // it on.
  void SetConnectionMark(oAny* object, bool on) override;
  // Sheet groups are stand-ins and do not count.
  bool Empty() const override;
  // Copies plain objects, placed gates, module instances, busses and nets of the source
  // and binds the copies to the parts, gates, modules, pins, ports and groups the
  // buffer's maps give; unlabelled nets are renamed unless names are kept, busses of
  // one bus name merge. References whose pin or port the target lacks are dropped.
  void CopyContentFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation);
  // Free drawing objects and sheet groups are not compared.
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  cObjectList* FindList(const oAny* object) override;
  // A sheet group replaces the one of its name.
  void Insert(oAny* object, oAny* before = nullptr) override;
  // Deleting a sheet group deletes the group it stands for; a gate whose part has
  // several "must" gates placed is not deleted alone.
  int DeleteChild(oAny* child, int single = 1, bool wholePart = false) override;
  // Keep references between the sheet's objects consistent and tell the project.
  void AfterChildInserted(oAny* child) override;
  void BeforeChildRemoved(oAny* child) override;
  void AfterChildRemoved(oAny* child) override;
  QString MakeUniqueName(const oAny* object, const QString& proposed) const override;
  // An empty sheet still has a page to show.
  cBox GetBoundingBox() const override;
  cObjectListList GetChildLists() override;
  // Makes this the only sheet of the design that a selection-only writer takes: the
  // outermost call unmarks the libraries, modules, parts, variant definitions and the
  // other sheets, and marks this sheet (and its module); then the marked children
  // complete their marks.
  void SelectContents() override;
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  void NotifyChanged(oAny* object) override;
  QString GetTypeName() const override { return QStringLiteral("Sheet"); }
  void WriteXml(cXmlWriter& writer) const override;

  // The readers of the items of the list elements of <sheet> by tag: "net", "bus",
  // "instance" and the plain "wire", "text" and "polygon" are built in; "moduleinst",
  // "rectangle", "circle", "frame" and "dimension" come with their models.
  static cXmlChildReaders& ChildReaders();

  // While a list is given, the joins of a placed gate's pins to other gates' pins that
  // they were put down on are added to it ("Pin R2.1 joined to R1.2"): such a join is
  // easily made unseen by a click.
  void SetPinJoinLog(QStringList* log) { m_pinJoinLog = log; }

  // While one lives, the joining of objects on every sheet keeps what it gathered of a
  // sheet (pins by place, pin references, wires by place) from one object to the next as
  // long as no join changed the sheet: a group of thousands of parts and nets gathered
  // it again for each. Nothing but the joining may change a sheet meanwhile.
  class tConnectionBatch
  {
  public:
    tConnectionBatch();
    ~tConnectionBatch();
    tConnectionBatch(const tConnectionBatch&) = delete;
    tConnectionBatch& operator=(const tConnectionBatch&) = delete;
    static bool Active();
  };
  // A change to the sheet within a batch that the joining did not make itself.
  void NoteConnectionEdit() { ++m_connectionEdits; }

private:
  struct tConnectionCache;
  // What the joining gathered, current while the batch, the instances and the joins'
  // changes are those it was made under.
  const tConnectionCache& ConnectionCache(int needs);
  // The segments and wires of the other nets than this whose box holds an end of the
  // wire, in the order of the nets, their segments and children.
  std::vector<std::pair<oAny*, const oWire*>> OtherNetsWiresAtEnds(const oNet* net, const oWire* wire);
  bool ConnectNet(oNet* net);
  bool ConnectInstance(oInstance* instance);
  bool ConnectModInst(oModInst* modInst);
  // The gate rules of a user's deletion of a placed gate.
  int DeleteInstance(oInstance* instance, int single, bool wholePart);

  QString m_description;
  cObjectList m_busses;
  cObjectList m_instances;
  cObjectList m_nets;
  cObjectList m_modInsts;
  cObjectList m_sheetGroups;
  QStringList* m_pinJoinLog = nullptr;
  // FindInstanceByName's index of the instances by part and gate name, the first of
  // each in the list, made again when instances came or went; a hit is checked against
  // the list and the names, a miss walks the list: a read of thousands of pin
  // references walked it for each.
  mutable std::unordered_map<QString, oAny*> m_instanceIndex;
  mutable uint64_t m_instanceIndexOf = 0;
  uint64_t m_instancesChanged = 1;
  // FindSegmentOfPinRef's net and segment of each pin's reference, as first made from a
  // walk of the nets and then as walks found them; a hit is checked against the lists
  // and the segment's references, a miss walks the nets: a move or a check asked it for
  // every pin of the sheet.
  struct tPinKeyHash {
    size_t operator()(const std::pair<const void*, const void*>& key) const
    {
      return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
    }
  };
  using tPinKey = std::pair<const void*, const void*>;
  using tPinPlace = std::pair<oAny*, oAny*>;
  mutable std::unordered_map<tPinKey, tPinPlace, tPinKeyHash> m_pinRefIndex;
  mutable bool m_pinRefIndexMade = false;
  // Each instance's pin references in the nets, net and segment beside each, in the
  // order a walk of the nets meets them: made by one walk and kept while
  // PinRefPlacementCount stands, which no removal changes, so an entry is checked
  // against the lists before it is used. A group delete walked every net for each
  // instance it removed; a pin without a reference walked them for each lookup.
  struct tPinRefPlace {
    oAny* net;
    oAny* segment;
    oAny* reference;
  };
  using tPinRefPlaces = std::unordered_map<const void*, std::vector<tPinRefPlace>>;
  mutable tPinRefPlaces m_instancePinRefs;
  mutable uint64_t m_instancePinRefsOf = 0;
  // The entries of the instance that still stand where they were found.
  std::vector<tPinRefPlace> StandingPinRefs(const oInstance* instance) const;
  std::shared_ptr<tConnectionCache> m_connectionCache;
  uint64_t m_connectionEdits = 0;
  // The owner's empty selectable groups, gathered again whenever the lists are asked
  // for: without members they have no sheet group and would be reachable nowhere.
  cLentObjectList m_emptyGroups;
};

// The frame cell of a point as the frame-reference tables hold it: the column in the
// high byte, the row in the low byte.
uint16_t MakeFrameCell(int column, int row);
// The object's entry in the frame-reference table of the kind (0 to 3 for a net's ends
// and corners, 4 for a placed gate or module instance); stale tables are filled by the
// whole design first. 0 for an object without entry or outside a drawing.
uint16_t GetFrameCell(const oAny* object, int kind);

// The nearest sheet up the object's owner chain, starting with its owner; null when none.
oSheet* FindOwnerSheet(const oAny* object);

// Reads <sheet> into a new sheet appended to the schematic or module.
void ReadXmlSheet(cXmlReadContext& reader, oAny* owner);

// The net is leaving its sheet, or leaves with it: under undo, the busses that refer to
// it let go of it, and each takes another net of the name on a sheet other than the one
// passed over (the net itself, or its sheet), as a reload would bind it.
void HandOverBusReferences(oNet* net, const oAny* passedOver);
// Under undo, every bus of the net's schematic or module that names the net's name but
// refers to no net of it takes this net, as a reload would bind it.
void LinkNamingBusses(oNet* net);
