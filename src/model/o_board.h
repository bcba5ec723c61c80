// The board document: the plain objects, elements, signals, persistent groups,
// embedded libraries and assembly variant definitions of a board drawing, the
// board-wide data stored with them, and the companions that live as long as the board.
#pragma once

#include "checks/errorsignature.h"
#include "model/o_multip.h"

#include <QHash>
#include <QMultiHash>
#include <QPair>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

class cArParams;
class cXmlChildReaders;
class cXmlReadContext;
class cDRCObserver;
class cLibraryRef;
class cRatsNestObserver;
class oBoardShape;
class oHalcynSyncModel;
class oHalcynTeamModel;
class cMfgPreviewColors;
struct tArPassParams;

class oBoard : public oEditable
{
public:
  // With a drawing as owner the board registers its observers with it; a board made
  // without one does so when a drawing adopts it.
  explicit oBoard(oAny* owner = nullptr);
  // An undo snapshot: shares the lists, the shape and the MCAD models of the source,
  // and has no observers and no preview colours of its own.
  oBoard(const oBoard& other);
  oBoard& operator=(const oBoard&) = delete;
  ~oBoard() override;

  KELVO_OBJECT_CAST(Board)

  // ---- oAny ----
  QString GetDescription() const override { return m_description; }
  // The name of the drawing the board belongs to.
  QString GetName() const override;
  void SetOwner(oAny* owner) override;
  void ChangeDescription(const QString& text) override;
  bool AcceptsChild(const oAny* object, const QString& name) const override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oBoard(*this); }
  // Variant definitions and the description do not count.
  bool Empty() const override;
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  void FillNameTables(const oAny* kind) override;
  cObjectList* FindList(const oAny* object) override;
  QString MakeUniqueName(const oAny* object, const QString& proposed) const override;
  // The box of the contents; the default working area of a new board when empty.
  cBox GetBoundingBox() const override;
  // Libraries and variant definitions are kept out: they are neither drawn nor picked.
  cObjectListList GetChildLists() override { return {&ChildList(), &m_groups, &m_elements, &m_signals}; }
  // A global attribute of the name, else what the drawing knows of it.
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  // The global attribute of the name.
  QString GetAttributeValue(const QString& name, bool skipOwnAttributes) const override;
  void NotifyChanged(oAny* object) override;
  void Insert(oAny* object, oAny* before = nullptr) override;
  oAny* Take(oAny* object) override;
  // An object on the dimension or milling layer makes the board shape stale.
  void AfterChildInserted(oAny* child) override;
  // An element going tells the project and takes its contact references out of their
  // signals; a board group takes its unlocked members along; an object on the dimension
  // or milling layer makes the board shape stale.
  void BeforeChildRemoved(oAny* child) override;
  // A package (and 3D package) that no element uses any more leaves its library.
  void AfterChildRemoved(oAny* child) override;
  bool ContainsObject(const oAny* object, bool direct) const override;
  // Copies in what the source holds; a board brings its groups, variant definitions,
  // library content, elements and signals, rebound to the copies.
  void PasteFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation) override;
  QString GetTypeName() const override { return QStringLiteral("Board"); }
  // With a partner schematic a connected element is refused (-1); a group whose members
  // the schematic could not follow asks first (-2 when cancelled).
  int DeleteChild(oAny* child, int single = 1, bool wholePart = false) override;
  // The <board> element with its containers.
  void WriteXml(cXmlWriter& writer) const override;

  // Takes over the state of another board; the lists are shared, not copied. Variant
  // definitions, the DRC state, the outline polygon, the observers and the preview
  // colours stay.
  virtual void Assign(const oBoard& source);

  // ---- oEditable ----
  // An element, a selectable group, or "element>attribute" for a shown attribute.
  oAny* FindObjectByName(const QString& name, QString& message) override;
  // The SHOW summary of the signals, elements and groups whose names match.
  QString FindObjectsByPattern(const QString& pattern, oContainer* container) override;
  // Also every mark (0xC0F) on the libraries with their assets and on the variant
  // definitions, which the board's walks leave out.
  void ClearMarks() override;

  // The name of a new signal or element: the name when it is free, else the prefix
  // (the name itself for a null prefix) and the lowest free number.
  QString MakeUniqueName(const oAny* object, const QString& name, const QString& prefix) const;

  // ---- Lookups ----
  oElement* FindElement(const QString& name) const;
  oSignal* FindSignal(const QString& name) const;
  oBoardGroup* FindGroup(const QString& name) const;
  oLibrary* FindLibrary(const cLibraryRef& reference) const;
  // Ignoring case.
  oVariantDef* FindVariantDef(const QString& name) const;
  QStringList GetVariantNames() const;
  QList<cLibraryRef> GetLibraryRefsByName(const QString& name) const;
  // Counting from 1; 1 or less gives the first signal.
  oSignal* GetSignalByIndex(int index) const;
  oSignal* FindSignalOfContact(const oElement* element, const QString& padName) const;
  oSignal* FindSignalAt(int32_t x, int32_t y, const cLayerSet& layers, const oSignal* skip) const;
  oAny* FindContactAt(oElement** element, int32_t x, int32_t y, const cLayerSet& layers) const;
  // The class of the board's signal of the name, else of the partner schematic's net.
  int GetSignalNetClass(const QString& name, int defaultClass) const;
  bool IsPackageOutdated(const oLibrary* library, const oPackage* package, QStringList* names) const;
  bool IsPackage3dOutdated(const oLibrary* library, const oPackage3d* package, QStringList* names) const;
  void GetAllSelectableObjects(std::vector<oAny*>& objects);
  void GetUngroupedObjects(cObjectSet& objects);
  // For a wire or via that the board or one of its signals holds: whether it is among
  // the ungrouped objects, as the walk over the whole board would find. Nothing for any
  // other object, whose answer may hang on what it holds or what holds it. A batch of
  // questions asked while nothing changes may share one listing: each holder's lists
  // are then read once, not once for every track it holds.
  class cTrackListing;
  std::optional<bool> IsUngroupedTrackObject(oAny* object, cTrackListing* listing = nullptr);

  // ---- Changes ----
  // Renames a signal, or merges it into the one that has the new name already.
  bool RenameSignal(const QString& oldName, const QString& newName);
  bool RenameOrMergeSignal(const QString& oldName, const QString& newName) { return RenameSignal(oldName, newName); }
  // The i-th variant definition takes the i-th name; nothing for a list of another
  // length.
  void RenameVariantDefs(const QStringList& names);
  // The variant definitions take the order of the names; nothing unless the names are
  // exactly the board's.
  void ReorderVariantDefs(const QStringList& names);
  // Moves the object into the signal of the name, made with the class of the object's
  // signal when the board has none; an emptied old signal goes.
  void MoveToSignal(oAny* object, const QString& signalName);
  // The listed pads of the source signal move to the target (made with the class when
  // the board has none; a null name: the pads are disconnected) with the copper that
  // serves only them; copper between staying and moving pads is cut. True when a pad
  // left the source.
  // The two contacts exchange their signals; the copper at each follows to the other's
  // position, as airwires where it no longer fits the contact's layer.
  void SwapContacts(oElement* elementA, oContact* contactA, oElement* elementB, oContact* contactB);
  // The ends of the signal's copper at the point on the layer (0 or 17: every copper
  // layer; airwires always) move to the other point; with another layer given, the wires
  // not on it become airwires.
  void MoveSignalEnds(oSignal* signal, tPoint from, int fromLayer, tPoint to, int toLayer);
  // The pads of the net's (or the segment's) pins move to the target signal.
  bool MoveNetPadsToSignal(const oNet* net, const QString& targetName);
  bool MoveNamedPadsToSignal(const oSegment* segment, const QString& targetName);
  bool MoveNetContactRefs(const oNet* net, const QString& targetName) { return MoveNetPadsToSignal(net, targetName); }
  bool MoveSegmentContactRefs(const oSegment* segment, const QString& targetName)
  {
    return MoveNamedPadsToSignal(segment, targetName);
  }
  // The contact references of the pin's pads on the element leave the signal; a signal
  // left empty goes.
  void RemoveContactRefsOfPin(const oPinRef* pinRef, const QString& signalName, const QString& elementName);
  // The references of the board's signals to the element's contacts, found from the
  // contacts, so that what an element does to its signals costs what it holds.
  std::vector<oAny*> GetContactRefsOf(const oElement* element) const;
  // The implicit supply pins of the port reference's module follow the change of its
  // ports: their contact references move between the signal names with and without the
  // port (to the names with it when added). An emptied source signal stays.
  void MoveModuleSupplyContactRefs(const oPortRef* portRef, bool added);
  // The pads of the element named after the pin reference's part (or the name given)
  // that its device connects to the pin; of every pin reference of a segment.
  void CollectPinRefContacts(const oPinRef* pinRef, QMultiHash<oElement*, QString>& contacts,
                             const QString& elementName) const;
  void CollectSegmentContacts(const oSegment* segment, QMultiHash<oElement*, QString>& contacts) const;
  // The pin reference's pads join the signal of the name (made when the board has none):
  // from the signals that hold them with the copper that serves only them, and as new
  // contact references where they were in no signal.
  void ConnectPinRef(const oPinRef* pinRef, const QString& signalName, const QString& elementName);
  // The board's library of the reference takes its name with a raised "@n" counter
  // (undoable), so that another library of that name can come in: raised until no
  // library of the board has the name, once for a reference with a URN. False when the
  // board has no such library.
  bool RenameLibraryAside(const cLibraryRef& reference);
  // The signals sharing a flag bit with the mask (all for 0) lose their airwires; true
  // when one went.
  bool RemoveAirwires(uint32_t mask);
  bool IsNetClassUsed(int netClass) const;
  bool MovePadsToSignal(const QMultiHash<oElement*, QString>& contacts, const QString& sourceName,
                        const QString& targetName, int netClass);
  // Makes the variant of that name current (an empty name: none); the drawing's
  // settings take the name as the definition has it. False for an unknown name.
  bool SetCurrentVariant(const QString& name, bool recordUndo);
  void AddRectangleOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void AddApprovedError(const cErrorSignature& error) { m_approvedErrors.push_back(error); }
  // The first signature equal to it.
  void RemoveApprovedError(const cErrorSignature& error);
  const std::vector<cErrorSignature>& GetApprovedErrors() const { return m_approvedErrors; }
  std::vector<cErrorSignature>& GetApprovedErrors() { return m_approvedErrors; }
  void SetLiveDrcSuspended(bool on);
  void EnableLiveDrc(bool on);
  void SetAutorouterPasses(const std::vector<tArPassParams>& passes);
  // Attaches the copper of the element's signals that lies within 160 units of a
  // contact (or of an end of the contact's own wires) to it; for an element at an angle
  // that is not a multiple of 90 degrees, whose contact places are rounded. A signal
  // left empty goes.
  virtual void SnapSignalsToContacts(oElement* element);

  // ---- Packages ----
  // Gives the element the package (brought into the board's library) and carries its
  // connections over: the map takes the old pads of each pin to the new ones, with
  // "tag old pads" to "tag new pads" for pins with a route tag. A null package removes
  // the element. With dropUnused the old package leaves its library when no longer used.
  // Wires that end on a pad that moves follow it; with rippedWires they are taken out
  // instead (the airwires then show the connection) and counted there: dragged along, a
  // wire may cross another pad of the new package.
  void PlaceElementPackage(oElement* element, oPackage* package, const QHash<QString, QString>& padMap,
                           bool dropUnused, int* rippedWires = nullptr);
  // Updates the board library of the library's name: one package (with its 3D package)
  // or, without a package, all it holds. Names the schematic's library holds otherwise
  // go into the conflict lists instead. Counter bits: 0x2 an element changed, 0x1000
  // the pad mapping was cancelled, 0x8000 a connected pad has no mapping. False when an
  // update was refused or cancelled.
  bool UpdateLibraryPackage(const oLibrary* library, const oPackage* package, const oPackage3d* package3d,
                            uint32_t& counter, QStringList& packageConflicts, QStringList& package3dConflicts);
  // The elements without a schematic part move from the old package to the new one.
  bool UpdatePackage(oPackage* old, const oPackage* package, int compareMode, uint32_t& counter);
  bool UpdatePackage3d(oPackage3d* old, const oPackage3d* package3d, int compareMode, uint32_t& counter);

  // The readers of the items of the containers of <board> by tag: elements and the
  // plain splines come with their models.
  static cXmlChildReaders& ChildReaders();
  void SetDescription(const QString& text) { m_description = text; }
  oHalcynSyncModel* GetSyncModel() const { return m_syncModel.get(); }
  oHalcynTeamModel* GetTeamModel() const { return m_teamModel.get(); }
  cMfgPreviewColors* GetPreviewColors() { return m_previewColors.get(); }

  // ---- State ----
  const cObjectList& GetElements() const { return m_elements; }
  const cObjectList& GetSignals() const { return m_signals; }
  const cObjectList& GetGroups() const { return m_groups; }
  const cObjectList& GetLibraries() const { return m_libraries; }
  const cObjectList& GetVariantDefs() const { return m_variantDefs; }
  const QHash<QString, QString>& GetGlobalAttributes() const { return m_globalAttributes; }
  // Null when the board has no attribute of the name.
  QString GetGlobalAttribute(const QString& name) const { return m_globalAttributes.value(name); }
  // Undoable; a new attribute gives the elements with a placeholder for it an attribute
  // that shows the global value.
  void SetGlobalAttribute(const QString& name, const QString& value);
  // Replaces the whole set; renames maps each name to the one it had before (empty for
  // a new attribute). Element attributes follow the names and values.
  void SetGlobalAttributes(const QHash<QString, QString>& attributes, const QHash<QString, QString>& renames);
  // Element attributes that only showed a deleted global attribute go with it; false when
  // the board had none of the names.
  bool DeleteGlobalAttributes(const QStringList& names);
  cArParams& GetAutorouterParams() { return *m_arParams; }
  const cArParams& GetAutorouterParams() const { return *m_arParams; }
  std::shared_ptr<oBoardShape> GetBoardShape() const { return m_boardShape; }
  cDRCObserver* GetDrcObserver() const { return m_drcObserver.get(); }
  cRatsNestObserver* GetRatsNestObserver() const { return m_ratsNestObserver.get(); }
  // Holds the board's routing work while a change is taken back and made again (a
  // carried object's tentative moves); counted, and never lowered below 0.
  void HoldRouting(bool hold) { m_routingHold = hold ? m_routingHold + 1 : std::max(0, m_routingHold - 1); }
  int GetRoutingHold() const { return m_routingHold; }
  const cMfgPreviewColors* GetPreviewColors() const { return m_previewColors.get(); }
  bool GetDrcState() const { return m_drcState; }
  void SetDrcState(bool completed) { m_drcState = completed; }
  oPolygon* GetOutlinePolygon() const { return m_outlinePolygon; }
  void SetOutlinePolygon(oPolygon* polygon) { m_outlinePolygon = polygon; }
  // Clears the outline polygon when it is the object or lies in it.
  void ForgetOutlinePolygonOf(const oAny* object);

  // ---- Frame cells ----
  // Files every element under the field of the drawing frame that holds its origin (the
  // board's own frame, else the first one in an element's package, placed with it) in
  // the drawing's cell table and marks the table valid, also when there is no frame.
  void CalculateFrameCells();

  // ---- Polygon calculation ----
  // Checks the polygon contours on the copper, keepout and restrict layers of every
  // signal and footprint, then calculates (or, without calculate, only empties) the
  // polygons of the signals that share a bit with the mask (0: every signal), the
  // outline signal "_OUTLINES_" last. False when the user cancelled at an invalid
  // contour or a signal's calculation failed.
  // Inside a cKeptPoursScope a whole calculation (every signal, no transformation, all
  // layers) is done once: a second one finds the pours of the first still in place and
  // leaves them. Any other calculation ends that.
  bool CalculatePolygons(bool calculate, uint32_t signalMask, bool includeCalculated,
                         const cTransformation& transformation);
  // The polygon of the outline signal: "_OUTLINES_" holding one polygon of rank 6.
  oPolygon* FindOutlinePolygon() const;
  // After a deletion: a signal left with one contact reference or less goes; one that
  // fell into two connected pieces gives the second piece to a new signal. False when
  // it fell into more pieces.
  bool SplitSignalAfterDeletion(oSignal* signal);
  // Whether every pour has its fill; cut-outs never get one.
  bool AllPoursCalculated() const;

private:
  friend void ReadXmlBoard(cXmlReadContext& reader, oDrawing* drawing);
  void RegisterObservers();
  // False when the user cancelled at an invalid contour.
  bool CheckPolygonContours();
  // Every live entry of a list, in order.
  static std::vector<oAny*> Entries(const cObjectList& list);
  bool CalculateAllPolygons(bool calculate, uint32_t signalMask, bool includeCalculated,
                            const cTransformation& transformation);

  QString m_description;
  std::shared_ptr<oHalcynSyncModel> m_syncModel;
  std::shared_ptr<oHalcynTeamModel> m_teamModel;
  QHash<QString, QString> m_globalAttributes;
  cObjectList m_variantDefs;
  cObjectList m_elements;
  cObjectList m_libraries;
  cObjectList m_signals;
  cObjectList m_groups;
  std::vector<cErrorSignature> m_approvedErrors;
  bool m_drcState = false;
  std::unique_ptr<cArParams> m_arParams;
  oPolygon* m_outlinePolygon = nullptr;
  // The cKeptPoursScope run whose whole calculation the pours are; 0 for none.
  uint64_t m_keptPoursRun = 0;
  std::unique_ptr<cDRCObserver> m_drcObserver;
  std::unique_ptr<cRatsNestObserver> m_ratsNestObserver;
  int m_routingHold = 0;
  std::shared_ptr<oBoardShape> m_boardShape;
  std::unique_ptr<cMfgPreviewColors> m_previewColors;
};

// The answers about who lists whom in one batch of questions while the lists stay
// unchanged: a step's tracks share a few signals, and each search of the board's long
// list for one of them costs as much as the first. A signal asked about several
// objects (the many wires of a step) has its children gathered once: the new wires
// stand at the end of its lists, where every search would walk to.
class oBoard::cTrackListing {
public:
  // Whether one of the holder's child lists holds the object.
  bool Lists(oAny* holder, const oAny* object);

private:
  struct tHolder {
    int searches = 0;
    bool gathered = false;
    QSet<const oAny*> children;
  };
  QHash<QPair<const oAny*, const oAny*>, bool> m_answers;
  QHash<const oAny*, tHolder> m_holders;
};

// A run of several outputs from an unchanged board (a CAM job): each exporter asks for
// the whole pour calculation, and all but the first get the pours it made. Nested scopes
// belong to the outermost one.
class cKeptPoursScope {
public:
  cKeptPoursScope();
  ~cKeptPoursScope();
  cKeptPoursScope(const cKeptPoursScope&) = delete;
  cKeptPoursScope& operator=(const cKeptPoursScope&) = delete;
  // The run of the outermost live scope, 0 outside any.
  static uint64_t CurrentRun();
};

// Reads one <board> element into a new board that the drawing adopts.
void ReadXmlBoard(cXmlReadContext& reader, oDrawing* drawing);
