/*
 * Keeps a board's elements, signals, libraries, groups and variant definitions in separate lists,
 * beside the plain objects of its base class, and reads, writes, draws and edits them. Insertions
 * and removals pass through hooks that keep contact references, library packages and the board
 * shape in step with the lists. Names are checked against tables shared with the schematic's parts
 * and nets. Polygon calculation goes signal by signal, with the outline polygon last because it
 * depends on the other fills. Observers for design rules and airwires can be attached only once
 * the board belongs to a drawing.
 */
#include "model/o_board.h"

#include "settings.h"

#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_libraryasset.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_frame.h"
#include "model/o_hole.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_spline.h"
#include "model/o_text.h"
#include "model/parsexml.h"
#include "checks/designrules.h"

#include "model/o_connec.h"

#include "autorouter/arparams.h"
#include "cam_ui/mfgpreviewcolors.h"
#include "checks/drcobserver.h"
#include "checks/o_projec.h"
#include "checks/ratsnestobserver.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "geometry/decomposer.h"
#include "model/selectables.h"
#include "geometry/geomutils.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "model/o_attribute.h"
#include "model/o_boardgroup.h"
#include "model/o_boardshape.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_net.h"
#include "model/o_package3d.h"
#include "model/o_schema.h"
#include "model/o_signal.h"
#include "output/camjob.h"
#include "model/o_variant.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/polygoncalc.h"
#include "geometry/polyengine.h"
#include "messages.h"
#include "cstools.h"
#include "geometry/signaloverlap.h"
#include "model/boardconnections.h"
#include "model/objecttypes.h"
#include "output/anyplotdevice.h"
#include "synchalcyn_ui/o_halcynteammodel.h"
#include "synchalcyn_ui/halcynmodels.h"
#include "u_ctrl/commandtext.h"

#include <unordered_set>

namespace BoardDetail {

// The working area a board without contents shows: (-0.5 in, -0.5 in) to (6.5 in, 4 in).
constexpr cBox EmptyBoardBox{-4063488, -4063488, 52832000, 32512000};

// Elements and board groups share the table of parts; signals that of nets.
cNameTable* NameTableFor(const oAny* object)
{
  if (!object)
    return nullptr;
  // Parts and nets are accepted here as well, so a schematic object passed as the kind selects the
  // same table as its counterpart on the board.
  if (object->ToElement() || object->ToBoardGroup() || object->ToPart())
    return &CurrentPartTable();
  if (object->ToSignal() || object->ToNet())
    return &CurrentNetTable();
  return nullptr;
}

} // namespace BoardDetail

using BoardDetail::NameTableFor;

// ---- Construction ----

oBoard::oBoard(oAny* owner)
    : oEditable(owner),
      m_arParams(new cArParams),
      m_drcObserver(new cDRCObserver(nullptr, nullptr)),
      m_ratsNestObserver(new cRatsNestObserver),
      m_previewColors(new cMfgPreviewColors)
{
  m_arParams->InitPasses(true);
  m_boardShape = std::make_shared<oBoardShape>(this);
  m_syncModel = std::make_shared<oHalcynSyncModel>(this);
  m_teamModel = std::make_shared<oHalcynTeamModel>(this);
  // Without an owning drawing this does nothing; SetOwner then makes up for it when the board gets
  // its owner.
  RegisterObservers();
  EnableLiveDrc(KelvoRc.GetInt(QStringLiteral("Option.LiveDrc"), 1, true) != 0);
}

// Creates only the parameter object, because Assign copies the passes into an existing one.
// Observers and preview colors are not set up here, so code that uses them has to test for null
// first.
oBoard::oBoard(const oBoard& other) : oEditable(other), m_arParams(new cArParams)
{
  Assign(other);
}

oBoard::~oBoard() = default;

// The observer is told its drawing and design rules before it is added, so that it is complete
// when the first notification arrives. A board outside a drawing, or one without a DRC observer,
// registers nothing.
void oBoard::RegisterObservers()
{
  oDrawing* drawing = GetOwnerDrawing();
  if (!drawing || !m_drcObserver)
    return;
  m_drcObserver->SetDrawing(drawing, drawing->GetDesignRules());
  drawing->AddObserver(m_drcObserver.get());
  drawing->AddObserver(m_ratsNestObserver.get());
}

void oBoard::SetOwner(oAny* owner)
{
  // Has to be worked out before the base class replaces the parent. Setting the same owner again
  // must not register the observers a second time.
  const bool changed = owner != Parent();
  oEditable::SetOwner(owner);
  if (changed)
    RegisterObservers();
}

// Returns a snapshot of the pointers, so a caller may add or remove objects of the list while it
// walks the result. The objects themselves are not copied. Code that is called very often walks
// the list directly instead.
std::vector<oAny*> oBoard::Entries(const cObjectList& list)
{
  std::vector<oAny*> entries;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    entries.push_back(object);
  return entries;
}

// ---- Copy, assignment and exchange ----

void oBoard::Assign(const oBoard& source)
{
  // Assigning a board to itself would have its lists share from themselves, so it ends here.
  if (&source == this)
    return;
  oAny::operator=(source);
  ShareChildrenOf(source);
  CopyBoxOf(source);
  m_description = source.m_description;
  m_globalAttributes = source.m_globalAttributes;
  m_elements.ShareFrom(source.m_elements);
  m_libraries.ShareFrom(source.m_libraries);
  // The shape and the two sync models are shared pointers: after this both boards refer to the
  // same objects, and a change made through one is seen through the other.
  m_boardShape = source.m_boardShape;
  m_syncModel = source.m_syncModel;
  m_teamModel = source.m_teamModel;
  m_signals.ShareFrom(source.m_signals);
  m_approvedErrors = source.m_approvedErrors;
  m_groups.ShareFrom(source.m_groups);
  m_arParams->CopyPassesFrom(*source.m_arParams);
}

// Swaps the contents of two boards by way of a temporary copy. Anything that is not a board, and
// the board itself, is ignored without a message.
void oBoard::Exchange(oAny* other)
{
  oBoard* board = other ? other->ToBoard() : nullptr;
  if (!board || board == this)
    return;
  // Must be taken before the first Assign, which overwrites this board; the second Assign then
  // gives the other board what is kept here.
  const oBoard saved(*this);
  Assign(*board);
  board->Assign(saved);
}

bool oBoard::Equals(const oAny* other) const
{
  const oBoard* board = other ? other->ToBoard() : nullptr;
  if (!board)
    return false;
  // The text and the attributes are compared first, so boards that differ there are told apart
  // before any list is walked.
  return m_description == board->m_description && m_globalAttributes == board->m_globalAttributes &&
         m_variantDefs.Equals(board->m_variantDefs) && m_elements.Equals(board->m_elements) &&
         m_libraries.Equals(board->m_libraries) && m_signals.Equals(board->m_signals) &&
         m_groups.Equals(board->m_groups) && oStructured::Equals(other);
}

// ---- oAny ----

QString oBoard::GetName() const
{
  oAny* owner = Parent();
  return owner ? owner->GetName() : QString();
}

// Goes through the undoable field change, so the edit can be taken back; reading a file uses
// SetDescription instead.
void oBoard::ChangeDescription(const QString& text)
{
  ChangeFieldUndoable(this, m_description, text);
}

bool oBoard::Empty() const
{
  return GetChildren().Count() == 0 && m_globalAttributes.isEmpty() && m_elements.Count() == 0 &&
         m_libraries.Count() == 0 && m_signals.Count() == 0 && m_groups.Count() == 0;
}

// Decides where an object of a given kind is stored. A kind without a list of its own, such as a
// wire or a text, goes to the plain children. The object must not be null.
cObjectList* oBoard::FindList(const oAny* object)
{
  if (object->ToSignal())
    return &m_signals;
  if (object->ToElement())
    return &m_elements;
  if (object->ToLibrary())
    return &m_libraries;
  if (object->ToVariantDef())
    return &m_variantDefs;
  if (object->ToBoardGroup())
    return &m_groups;
  return &ChildList();
}

void oBoard::Insert(oAny* object, oAny* before)
{
  // The contacts learn of a signal's references when the signal enters the board; Take undoes this
  // when it leaves. The two must stay paired, because ContactRefsOf finds references by way of the
  // contacts.
  if (oSignal* signal = object->ToSignal())
    signal->LinkContactRefs();
  oEditable::Insert(object, before);
}

oAny* oBoard::Take(oAny* object)
{
  if (oSignal* signal = object->ToSignal()) {
    // Both steps come before the base class detaches the signal: the contacts must not point back
    // at references of a signal that is gone, and m_outlinePolygon is a bare pointer into it.
    signal->UnlinkContactRefs();
    ForgetOutlinePolygonOf(signal);
  }
  return oEditable::Take(object);
}

namespace BoardDetail {

bool IsOnShapeLayer(const oAny* object)
{
  return object && (object->IsOnLayer(20) || object->IsOnLayer(46));
}

// The references of the board's signals to the element's contacts. Each contact points
// back at the reference that took it, so a group deletion costs what it deletes; only
// an element one of whose contacts was ever taken over by a second reference (a file
// that connects a contact to several signals) has the signals walked.
std::vector<oAny*> ContactRefsOf(const oElement* element, const oBoard* board)
{
  std::vector<oAny*> references;
  // A contact may point back at a reference that lies elsewhere, for example in a signal that has
  // no board. Only a reference to this very element, held by a signal directly on this board, is
  // accepted.
  const auto isBoardReference = [&](const oAny* reference) {
    const oContactRef* contactRef = reference ? reference->ToContactRef() : nullptr;
    const oAny* signal = reference ? reference->Parent() : nullptr;
    return contactRef && contactRef->GetElement() == element && signal && signal->ToSignal() &&
           signal->Parent() == board;
  };
  const std::vector<oAny*> contacts = element->GetContacts();
  // One contact that was referenced again is enough for the full walk, since its back pointer
  // names just one of the references.
  const bool walk = std::any_of(contacts.begin(), contacts.end(),
                                [](const oAny* contact) { return contact->ToContact()->WasReferencedAgain(); });
  if (walk) {
    for (cObjectListIterator list(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = list.Current();
         list.Next())
      for (cObjectListIterator it(const_cast<cObjectList&>(signal->ToSignal()->GetChildren()));
           oAny* reference = it.Current(); it.Next())
        if (isBoardReference(reference))
          references.push_back(reference);
    return references;
  }
  for (const oAny* contact : contacts)
    if (oAny* reference = contact->ToContact()->GetContactRef(); isBoardReference(reference))
      references.push_back(reference);
  return references;
}

} // namespace BoardDetail

// A null element gives an empty list; the helper itself needs a valid one.
std::vector<oAny*> oBoard::GetContactRefsOf(const oElement* element) const
{
  return element ? BoardDetail::ContactRefsOf(element, this) : std::vector<oAny*>();
}

void oBoard::AfterChildInserted(oAny* child)
{
  if (m_boardShape && BoardDetail::IsOnShapeLayer(child))
    m_boardShape->Invalidate();
}

// Runs while the child is still in its list, so that listeners and signals can let go of an object
// that is still complete.
void oBoard::BeforeChildRemoved(oAny* child)
{
  if (oElement* element = child->ToElement()) {
    // Sent before the signals lose their references, so a handler still sees the element
    // connected. The three texts are set to empty rather than null strings.
    cProjectEvent event(peElementRemoving, element);
    event.text1 = event.text2 = event.text3 = QString("");
    HandleEvent(event);
    // The references are gathered into a vector first because RemoveChild changes the lists they
    // come from. One that has lost its parent in the meantime is passed over.
    for (oAny* reference : BoardDetail::ContactRefsOf(element, this))
      if (reference->Parent())
        reference->Parent()->RemoveChild(reference);
  }
  // A group takes its members along; without this they would stay on the board after their group
  // has gone.
  if (oBoardGroup* group = child->ToBoardGroup())
    oBoardGroup::DeleteWithMembers(group);
  if (m_boardShape && BoardDetail::IsOnShapeLayer(child))
    m_boardShape->Invalidate();
}

// Drops the element's package and 3D package from their library once nothing uses them. This has
// to follow the removal: as long as the element is in m_elements, ContainsObject counts it as a
// user of both.
void oBoard::AfterChildRemoved(oAny* child)
{
  const oElement* element = child->ToElement();
  if (!element)
    return;
  for (oAny* package : {static_cast<oAny*>(element->GetPackage()), static_cast<oAny*>(element->GetPackage3d())})
    if (package && package->Parent() && !package->IsInOwner())
      package->Parent()->RemoveChild(package);
}

// For libraries and packages, containing means being used by an element, not being listed. A
// library that is on the board but that no element draws on therefore gives false. Other objects
// get the base class's answer.
bool oBoard::ContainsObject(const oAny* object, bool direct) const
{
  if (object->ToLibrary() || object->ToPackage() || object->ToPackage3d()) {
    // Walked in place, not copied: a deletion asks this for each element it takes and
    // the first user found answers.
    for (cObjectListIterator it(const_cast<cObjectList&>(m_elements)); oAny* entry = it.Current(); it.Next()) {
      const oElement* element = entry->ToElement();
      // A library is looked up through the elements' packages, not their 3D packages; the test
      // below then compares the package's parent with the library.
      const oAny* used = object->ToPackage3d() ? static_cast<const oAny*>(element->GetPackage3d())
                                               : static_cast<const oAny*>(element->GetPackage());
      if (used && (used == object || (object->ToLibrary() && used->Parent() == object)))
        return true;
    }
    return false;
  }
  return oEditable::ContainsObject(object, direct);
}

// Callers get a box with an extent even for a board without contents, so a view fitted to it has
// something to show.
cBox oBoard::GetBoundingBox() const
{
  const cBox box = oEditable::GetBoundingBox();
  return box.IsEmpty() ? BoardDetail::EmptyBoardBox : box;
}

QString oBoard::GetTextVariable(const QString& name, int* mode, bool option) const
{
  // Only a null string counts as missing. A global attribute set to an empty, non-null text is
  // therefore returned and hides a variable of the same name further up.
  const QString value = m_globalAttributes.value(name);
  if (!value.isNull())
    return value;
  return Parent() ? Parent()->GetTextVariable(name, mode, option) : QString();
}

QString oBoard::GetAttributeValue(const QString& name, bool skipOwnAttributes) const
{
  return m_globalAttributes.value(name);
}

// Any change makes the recorded DRC state stale and clears the cached frame cells, even when no
// object is named. The shape is invalidated only for an object on one of its two layers.
void oBoard::NotifyChanged(oAny* object)
{
  oEditable::NotifyChanged(object);
  if (cDrawingSettings* settings = GetDrawingSettings())
    settings->ClearFrameCells();
  m_drcState = false;
  if (object && m_boardShape && (object->IsOnLayer(20) || object->IsOnLayer(46)))
    m_boardShape->Invalidate();
}

void oBoard::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  oDrawing* drawing = GetOwnerDrawing();
  // An offset equal to the origin moves nothing: an origin of (5, 5) with an offset of (5, 5)
  // still counts as identity when the rotation is zero.
  const bool identity = transformation.rotation.word == 0 && transformation.offsetX == transformation.originX &&
                        transformation.offsetY == transformation.originY;
  // The search by visible area works with the objects' own coordinates, so it serves only for an
  // untransformed drawing. Everything else is drawn in full by the base class.
  if (device.drawEverything || !identity || !drawing) {
    oEditable::Draw(device, settings, transformation);
    return;
  }
  // The layers' index knows what lies in the visible area; only airwires are not in it.
  cLayerSet layers;
  // The search is not narrowed by layer, so every object in the visible box on layers 1 to 255
  // comes back.
  layers.InsertRange(1, 255);
  std::vector<oAny*> visible;
  drawing->FindObjectsInBox(device.visibleBox, layers, visible);
  // An element that a command carries is drawn by that command.
  const auto carried = [&device](const oAny* element) {
    return device.skipMarked && element->HasFlags(ofMarked | ofMarkedInside) && (element->GetPickMask() & 0x80);
  };
  // Elements hold no board: the walk up from a signal's wire ends at this one.
  const auto ownerElement = [this](const oAny* object) -> oElement* {
    // Gives null for objects that lie on the board or in a signal; the second pass draws those by
    // themselves.
    for (oAny* owner = object->Parent(); owner && owner != this; owner = owner->Parent())
      if (oElement* element = owner->ToElement())
        return element;
    return nullptr;
  };
  // An element found draws all it holds; what the index finds of it besides would be
  // drawn a second time. Each object's element is looked up once, with the objects a few
  // places ahead already asked for from memory: the index hands out a whole board's
  // objects scattered over the heap, and most of them are an element's pads and texts,
  // which the drawing below then passes over without reading them again.
  constexpr size_t Ahead = 24;
  const size_t count = visible.size();
  std::vector<oElement*> owners(count, nullptr);
  std::vector<uint8_t> isElement(count, 0);
  std::unordered_set<const oAny*> drawnElements;
  drawnElements.reserve(count / 4);
  // This pass must be finished before anything is drawn. A pad can come ahead of its element in
  // the result, and only the complete set tells whether the element will draw it.
  for (size_t i = 0; i < count; ++i) {
    // Reading Parent() 24 places ahead touches the object itself, so that object is asked for 48
    // places ahead. Object 60, for example, is requested at i = 12 and read at i = 36.
    if (i + 2 * Ahead < count)
      __builtin_prefetch(visible[i + 2 * Ahead]);
    if (i + Ahead < count)
      __builtin_prefetch(visible[i + Ahead]->Parent());
    oAny* object = visible[i];
    if (oElement* element = object->ToElement()) {
      owners[i] = element;
      isElement[i] = 1;
      if (!carried(object))
        drawnElements.insert(object);
    } else {
      owners[i] = ownerElement(object);
    }
  }
  for (size_t i = 0; i < count; ++i) {
    // Only what is drawn is asked for again.
    if (i + Ahead < count && (isElement[i + Ahead] || !owners[i + Ahead])) {
      const char* ahead = reinterpret_cast<const char*>(visible[i + Ahead]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    oAny* object = visible[i];
    // If an element and two of its pads are found, the element is drawn once and the pads are
    // skipped. A carried element is missing from the set and is not drawn here.
    if (isElement[i]) {
      if (drawnElements.count(object))
        object->Draw(device, settings, transformation);
    } else if (oElement* element = owners[i]) {
      // Reached when only a piece of an element is visible, such as a text placed far from it. The
      // element draws that one piece so that its populate state is respected.
      if (!drawnElements.count(element) && !carried(element))
        element->DrawInPopulateState(device, settings, object, IdentityTransformation);
    } else {
      object->Draw(device, settings, transformation);
    }
  }
  // The signals and then their children are each asked for from memory before any is
  // looked at: a board's thousands lie apart, and each read would wait for the last.
  const std::vector<oAny*> signalEntries = Entries(m_signals);
  for (const oAny* entry : signalEntries)
    __builtin_prefetch(entry);
  std::vector<oAny*> children;
  // Airwires need this second search. Signals outside the visible box are dropped as a whole
  // before their children are collected.
  for (oAny* entry : signalEntries) {
    // A signal's box holds its airwires.
    if (!entry->GetBoundingBox().Overlaps(device.visibleBox))
      continue;
    for (cObjectList* list : entry->GetChildLists())
      ForEachObject(*list, [&children](oAny* child) {
        __builtin_prefetch(child);
        children.push_back(child);
      });
  }
  // Other visible wires were already drawn above, so only airwires are taken here; drawing the
  // rest again would put them on the device twice.
  for (oAny* child : children) {
    const oWire* wire = child->ToWire();
    if (wire && wire->IsAirWire() && child->GetBoundingBox().Overlaps(device.visibleBox))
      child->Draw(device, settings, transformation);
  }
}

// ---- Names ----

void oBoard::FillNameTables(const oAny* kind)
{
  cNameTable* table = NameTableFor(kind);
  if (table == &CurrentPartTable()) {
    for (const cObjectList* list : {&m_elements, &m_groups})
      for (oAny* object : Entries(*list))
        table->MakeNextFreeName(object->GetName(), QString(), false);
  } else if (table == &CurrentNetTable()) {
    for (oAny* object : Entries(m_signals))
      table->MakeNextFreeName(object->GetName(), QString(), false);
  }
  // Lets other holders of such names add theirs, so that a new name is also free outside this
  // board. The sender tells a handler which board has already entered its own.
  cProjectEvent event(peCollectUsedNames, const_cast<oAny*>(kind));
  event.sender = this;
  HandleEvent(event);
}

// Objects whose names need not be unique are accepted with any name. That includes parts and nets:
// they select a table, but they are not stored on a board.
bool oBoard::AcceptsChild(const oAny* object, const QString& name) const
{
  cNameTable* table = NameTableFor(object);
  if (!table || (!object->ToElement() && !object->ToBoardGroup() && !object->ToSignal()))
    return true;
  // The table is filled again only when it reports itself stale, which keeps a series of checks
  // from walking all names each time.
  if (table->TakeStale(true))
    const_cast<oBoard*>(this)->FillNameTables(object);
  return table->MakeNextFreeName(name, QString(), true).isNull();
}

QString oBoard::MakeUniqueName(const oAny* object, const QString& proposed) const
{
  return MakeUniqueName(object, proposed, QString());
}

// A null prefix means that the name itself serves as the prefix for numbered names; an empty but
// non-null prefix is passed on as it is. Objects that need no unique name keep the one proposed.
QString oBoard::MakeUniqueName(const oAny* object, const QString& name, const QString& prefix) const
{
  cNameTable* table = NameTableFor(object);
  if (!table || (!object->ToElement() && !object->ToBoardGroup() && !object->ToSignal()))
    return name;
  if (table->TakeStale(true))
    const_cast<oBoard*>(this)->FillNameTables(object);
  return table->MakeNextFreeName(name, prefix.isNull() ? name : prefix, false);
}

// ---- Lookups ----

oElement* oBoard::FindElement(const QString& name) const
{
  for (oAny* object : Entries(m_elements))
    if (object->GetName() == name)
      return object->ToElement();
  return nullptr;
}

oSignal* oBoard::FindSignal(const QString& name) const
{
  for (oAny* object : Entries(m_signals))
    if (object->GetName() == name)
      return object->ToSignal();
  return nullptr;
}

oBoardGroup* oBoard::FindGroup(const QString& name) const
{
  for (oAny* object : Entries(m_groups))
    if (object->GetName() == name)
      return object->ToBoardGroup();
  return nullptr;
}

// Compares the full reference rather than the name, because a board may hold several libraries
// with one name; GetLibraryRefsByName lists those.
oLibrary* oBoard::FindLibrary(const cLibraryRef& reference) const
{
  // Asked once for every element a board file holds: the walk copies no list.
  for (cObjectListIterator it(const_cast<cObjectList&>(m_libraries)); oAny* entry = it.Current(); it.Next())
    if (oLibrary* library = entry->ToLibrary())
      if (GetNamePair(library) == reference)
        return library;
  return nullptr;
}

QList<cLibraryRef> oBoard::GetLibraryRefsByName(const QString& name) const
{
  QList<cLibraryRef> references;
  for (oAny* object : Entries(m_libraries)) {
    const cLibraryRef reference = GetNamePair(object->ToLibrary());
    if (reference.GetName() == name)
      references << reference;
  }
  return references;
}

// Adds the name to the list and returns true only if the library has a package of that name with
// different contents. A package the library no longer has is not reported. All three pointers are
// required, else the answer is false.
bool oBoard::IsPackageOutdated(const oLibrary* library, const oPackage* package, QStringList* names) const
{
  if (!library || !package || !names)
    return false;
  const oPackage* current = library->FindPackage(package->GetName());
  if (!current || current->Equals(package))
    return false;
  *names << package->GetName();
  return true;
}

// Unlike footprints, 3D packages are matched by their URN, so a renamed one is still found. What
// is added to the list is nevertheless the name.
bool oBoard::IsPackage3dOutdated(const oLibrary* library, const oPackage3d* package, QStringList* names) const
{
  if (!library || !package || !names)
    return false;
  const oPackage3d* current = library->FindPackage3dByUrn(package->GetUrn(), false);
  if (!current || current->Equals(package))
    return false;
  *names << package->GetName();
  return true;
}

oVariantDef* oBoard::FindVariantDef(const QString& name) const
{
  for (oAny* object : Entries(m_variantDefs))
    if (object->GetName().compare(name, Qt::CaseInsensitive) == 0)
      return object->ToVariantDef();
  return nullptr;
}

bool oBoard::SetCurrentVariant(const QString& name, bool recordUndo)
{
  const auto find = [this](const QString& text) { return FindVariantDef(text); };
  // The callback redraws the whole window, since a variant can change how any element is shown. A
  // board without a window just switches.
  return SwitchCurrentVariant(this, find, name, recordUndo, [this](oVariantDef*) {
    if (cDrawWindow* window = GetDrawWindow())
      window->InvalidateAll(false);
  });
}

QStringList oBoard::GetVariantNames() const
{
  QStringList names;
  for (oAny* object : Entries(m_variantDefs))
    names << object->GetName();
  return names;
}

// Counts from 1 and treats smaller values as 1. With three signals, 0 and 1 give the first, 3
// gives the third and 4 gives null.
oSignal* oBoard::GetSignalByIndex(int index) const
{
  const std::vector<oAny*> signalList = Entries(m_signals);
  const int at = std::max(index, 1);
  return at <= int(signalList.size()) ? signalList[at - 1]->ToSignal() : nullptr;
}

// Both the element and the pad name must match, since pad names repeat from element to element.
// References without a contact are passed over.
oSignal* oBoard::FindSignalOfContact(const oElement* element, const QString& padName) const
{
  for (oAny* entry : Entries(m_signals))
    for (oAny* child : Entries(entry->ToSignal()->GetChildren()))
      if (const oContactRef* reference = child->ToContactRef())
        if (reference->GetElement() == element && reference->GetContact() &&
            reference->GetContact()->GetName() == padName)
          return entry->ToSignal();
  return nullptr;
}

// Returns the first signal with a wire on one of the layers passing through the point, or with a
// via centered exactly there. The skip parameter lets a caller ask for a signal other than the one
// it already has.
oSignal* oBoard::FindSignalAt(int32_t x, int32_t y, const cLayerSet& layers, const oSignal* skip) const
{
  for (oAny* entry : Entries(m_signals)) {
    if (entry == skip)
      continue;
    for (oAny* child : Entries(entry->ToSignal()->GetChildren())) {
      if (const oWire* wire = child->ToWire()) {
        if (layers.Contains(wire->layer) && IsPointOnSegment(x, y, wire->x1, wire->y1, wire->x2, wire->y2))
          return entry->ToSignal();
      } else if (child->ToVia()) {
        int32_t cx, cy;
        child->GetCenter(cx, cy);
        if (cx == x && cy == y)
          return entry->ToSignal();
      }
    }
  }
  return nullptr;
}

// Finds a contact whose placed center is exactly the given point. The element's box is tested
// first, which spares most elements the transformation of their contacts. The output element is
// written only on success and may be null.
oAny* oBoard::FindContactAt(oElement** element, int32_t x, int32_t y, const cLayerSet& layers) const
{
  for (oAny* entry : Entries(m_elements)) {
    oElement* candidate = entry->ToElement();
    if (!candidate->GetBoundingBox().Contains(x, y))
      continue;
    for (oAny* contact : candidate->GetContacts()) {
      int32_t cx, cy;
      candidate->GetPlacedCenter(contact, cx, cy);
      // An SMD is matched by its own layer, any other contact by layer 17. A layer set without 17
      // therefore finds SMDs only.
      const int layer = contact->ToSmd() ? contact->GetLayer() : 17;
      if (cx == x && cy == y && layers.Contains(layer)) {
        if (element)
          *element = candidate;
        return contact;
      }
    }
  }
  return nullptr;
}

// The board's own signal has precedence. Only if there is none of that name is the net in the
// partner schematic asked, and the default is used when there is no schematic or no such net.
int oBoard::GetSignalNetClass(const QString& name, int defaultClass) const
{
  if (const oSignal* signal = FindSignal(name))
    return signal->netClass;
  oDrawing* partner = const_cast<oBoard*>(this)->GetPartnerDrawing(nullptr);
  oAny* root = partner ? partner->GetRootObject() : nullptr;
  oSchematicBase* schematic = root ? root->ToSchematicBase() : nullptr;
  if (!schematic)
    return defaultClass;
  const oNet* net = schematic->FindNet(name);
  return net ? net->netClass : defaultClass;
}

namespace BoardSelectables {

bool EntersBoardObject(const oAny* object)
{
  return object->ToElement() || object->ToBoardGroup();
}

// A group is not itself an ungrouped object, even though it may belong to none.
bool IsUngrouped(const oAny* object)
{
  return object->IsGroupableType() && !object->ToBaseGroup() && object->GetGroupRefs().isEmpty();
}

bool IsInChildLists(oAny* holder, const oAny* object)
{
  for (cObjectList* list : holder->GetChildLists())
    if (list->Contains(object))
      return true;
  return false;
}

} // namespace BoardSelectables

void oBoard::GetAllSelectableObjects(std::vector<oAny*>& objects)
{
  cSelectableCollector collector(this, objects, BoardSelectables::EntersBoardObject, false);
  Accept(collector, IdentityTransformation);
}

// Collects everything selectable first and filters afterwards. IsUngroupedTrackObject gives the
// same answer for a single wire or via, so the two must be changed together.
void oBoard::GetUngroupedObjects(cObjectSet& objects)
{
  std::vector<oAny*> all;
  GetAllSelectableObjects(all);
  for (oAny* object : all)
    if (BoardSelectables::IsUngrouped(object))
      objects.insert(object);
}

// Remembers each answer for its holder and object, and nothing here discards one. A listing is
// thus valid only as long as the lists it was asked about do not change.
bool oBoard::cTrackListing::Lists(oAny* holder, const oAny* object)
{
  const QPair<const oAny*, const oAny*> key(holder, object);
  auto found = m_answers.find(key);
  if (found != m_answers.end())
    return *found;
  // From a signal's third object on, one walk over its lists costs less than the
  // searches still to come. The board is asked about a step's few signals, each once,
  // and a walk over all it holds would cost more.
  constexpr int kSearchesBeforeGathering = 2;
  tHolder& entry = m_holders[holder];
  // The counter grows only with real searches, not with remembered answers. Two different objects
  // of a signal are searched for one by one; the third question gathers all children, and later
  // ones are answered from that set.
  if (!entry.gathered && entry.searches >= kSearchesBeforeGathering && holder->ToSignal()) {
    for (cObjectList* list : holder->GetChildLists())
      ForEachObject(*list, [&entry](oAny* child) { entry.children.insert(child); });
    entry.gathered = true;
  }
  bool listed;
  if (entry.gathered) {
    listed = entry.children.contains(object);
  } else {
    ++entry.searches;
    listed = BoardSelectables::IsInChildLists(holder, object);
  }
  return *m_answers.insert(key, listed);
}

// Tells for one wire or via whether GetUngroupedObjects would include it, without walking the
// board. No value means that this short way does not apply and the caller needs the full walk.
std::optional<bool> oBoard::IsUngroupedTrackObject(oAny* object, cTrackListing* listing)
{
  if (!object || (!object->ToWire() && !object->ToVia()))
    return std::nullopt;
  oAny* holder = object->Parent();
  oSignal* signal = holder ? holder->ToSignal() : nullptr;
  // Applies only to objects directly on this board or in one of its own signals. Those inside an
  // element, for example, get no value.
  if (holder != this && !(signal && signal->Parent() == this))
    return std::nullopt;
  // The whole walk visits the board's lists, a signal and then, if the signal lets it
  // in, the signal's lists; a wire or via holds nothing to walk.
  const auto listed = [listing](oAny* holder, const oAny* child) {
    return listing ? listing->Lists(holder, child) : BoardSelectables::IsInChildLists(holder, child);
  };
  std::vector<oAny*> collected;
  cSelectableCollector collector(this, collected, BoardSelectables::EntersBoardObject, false);
  if (signal) {
    // Follows the steps of the full walk: the board must list the signal, the signal must list the
    // object, and the collector must agree to enter the signal. If one fails, the walk would never
    // have reached the object.
    if (!listed(this, signal) || !listed(signal, object) || !collector.Visit(signal, IdentityTransformation))
      return false;
  } else if (!listed(this, object)) {
    return false;
  }
  // Visiting the signal may have collected the signal itself; cleared here so that the final test
  // speaks only of the wire or via.
  collected.clear();
  collector.Visit(object, IdentityTransformation);
  return !collected.empty() && BoardSelectables::IsUngrouped(object);
}

// ---- Changes ----

bool oBoard::RenameSignal(const QString& oldName, const QString& newName)
{
  if (oldName == newName)
    return false;
  oSignal* signal = FindSignal(oldName);
  if (!signal)
    return false;
  oSignal* target = FindSignal(newName);
  if (!target) {
    signal->ChangeName(newName);
    return true;
  }
  return target->MergeFrom(signal);
}

void oBoard::RenameVariantDefs(const QStringList& names)
{
  const std::vector<oAny*> definitions = Entries(m_variantDefs);
  // Names are assigned by position, so a list of another length is ignored as a whole rather than
  // applied in part.
  if (int(definitions.size()) != names.size())
    return;
  // Exchanging A and B asks for the name B while the second definition still has it. The suspend
  // and resume events enclose such intermediate states and have to stay paired.
  cProjectEvent suspend(peSuspendAnnotation, this);
  HandleEvent(suspend);
  for (std::size_t i = 0; i < definitions.size(); ++i)
    definitions[i]->ChangeName(names.at(int(i)));
  cProjectEvent resume(peResumeAnnotation, this);
  HandleEvent(resume);
}

void oBoard::ReorderVariantDefs(const QStringList& names)
{
  // A definition is no more than its name: giving the i-th the i-th name orders them.
  QStringList own = GetVariantNames();
  QStringList wanted = names;
  // Sorting both copies shows whether they hold the same names equally often. For A, B, C the
  // order C, A, B passes, while A, B, B does not. The unsorted names are then handed on, since
  // their order is what is wanted.
  own.sort();
  wanted.sort();
  if (own != wanted)
    return;
  RenameVariantDefs(names);
}

void oBoard::AddRectangleOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // The first corner is repeated at the end, so that the fourth wire can read corner i + 1 and
  // closes the outline.
  const int32_t corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  for (int i = 0; i < 4; ++i) {
    auto* wire = new oWire();
    wire->Set(corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1], 0, 20, 0);
    Add(wire);
  }
}

void oBoard::SetLiveDrcSuspended(bool on)
{
  // A board may have no observer, for instance one made as a copy; the call then has no effect.
  if (!m_drcObserver)
    return;
  if (on)
    m_drcObserver->Suspend();
  else
    m_drcObserver->Resume();
}

void oBoard::EnableLiveDrc(bool on)
{
  if (!m_drcObserver)
    return;
  if (on)
    m_drcObserver->Enable();
  else
    m_drcObserver->Disable();
}

void oBoard::SetAutorouterPasses(const std::vector<tArPassParams>& passes)
{
  // The passes are captured by value, so the change does not depend on the caller's vector staying
  // alive.
  ModifyObjectUndoable(this, [this, passes] { m_arParams->SetPasses(passes); });
}

// Removes one entry at most; a signature that was not approved is ignored.
void oBoard::RemoveApprovedError(const cErrorSignature& error)
{
  const auto found = std::find(m_approvedErrors.begin(), m_approvedErrors.end(), error);
  if (found != m_approvedErrors.end())
    m_approvedErrors.erase(found);
}

// ---- XML ----

namespace BoardDocument {


// The containers of <board> and the tags of the items each holds.
const struct {
  const char* list;
  // Says which tags are allowed in a container; how they are read is decided by the table in
  // ChildReaders. A new kind of item needs an entry in both places, otherwise it is skipped or has
  // no reader.
  QStringList items;
} kBoardLists[] = {
  {"plain",
   {QStringLiteral("wire"), QStringLiteral("text"), QStringLiteral("circle"), QStringLiteral("hole"),
    QStringLiteral("rectangle"), QStringLiteral("polygon"), QStringLiteral("frame"), QStringLiteral("dimension"),
    QStringLiteral("spline")}},
  {"libraries", {QStringLiteral("library")}},
  {"variantdefs", {QStringLiteral("variantdef")}},
  {"classes", {QStringLiteral("class")}},
  {"groups", {QStringLiteral("board_group")}},
  {"elements", {QStringLiteral("element")}},
  {"signals", {QStringLiteral("signal")}},
};

void ReadApproved(cXmlReadContext& reader, oBoard* board)
{
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
    // Returning false leaves any other attribute to the caller's handling. A hash that cannot be
    // parsed is marked invalid and adds no approval.
    if (name != QLatin1String("hash"))
      return false;
    cErrorSignature signature;
    valid = signature.FromString(value);
    if (valid)
      board->AddApprovedError(signature);
    return true;
  });
  reader.SkipXmlElement();
}

// The constant exists for the sake of its initializer, which registers the reader for the board
// element during static initialization, before any drawing is loaded through it.
const bool kBoardReaderRegistered = [] {
  RegisterDrawingElementReader(QStringLiteral("board"), [](cXmlReadContext& reader, oDrawing* drawing,
                                                           const cFileLocation&) { ReadXmlBoard(reader, drawing); });
  return true;
}();

// The contact references of a large board's signals point at elements and contacts all
// over memory, and each written one waited for the reference, its element, its contact
// and their names to be fetched in turn: each of those is asked for a few signals ahead,
// one step of the chain a stage, while one signal is written.
void WriteXmlSignals(cXmlWriter& writer, const cObjectList& signalList)
{
  // The signals are copied into a vector because the stages below need to reach ahead by index.
  std::vector<const oAny*> signalsInOrder;
  signalsInOrder.reserve(size_t(signalList.Count()));
  ForEachObjectUnpinned(signalList, [&signalsInOrder](oAny* signal) { signalsInOrder.push_back(signal); });
  // How far ahead each stage works: the signal, its children, what its references point
  // at, and their names.
  constexpr size_t SignalAhead = 16, ChildrenAhead = 12, TargetsAhead = 8, NamesAhead = 4;
  // Indexes past the last signal are ignored, so the stages simply run dry at the end of the list.
  const auto forChildren = [&signalsInOrder](size_t index, auto&& take) {
    const oSignal* signal = index < signalsInOrder.size() ? signalsInOrder[index]->ToSignal() : nullptr;
    if (signal)
      ForEachObjectUnpinned(signal->GetChildren(), take);
  };
  writer << "<signals>\n";
  for (size_t i = 0; i < signalsInOrder.size(); ++i) {
    // Signal 20, for example, is asked for at i = 4, its children at i = 8, the elements and
    // contacts they refer to at i = 12, and the names at i = 16. It is written at i = 20. Each
    // stage reads only what an earlier one has requested, so the distances must keep falling in
    // this order.
    if (i + SignalAhead < signalsInOrder.size())
      __builtin_prefetch(signalsInOrder[i + SignalAhead]);
    forChildren(i + ChildrenAhead, [](const oAny* child) { __builtin_prefetch(child); });
    forChildren(i + TargetsAhead, [](const oAny* child) {
      if (const oContactRef* reference = child->ToContactRef()) {
        __builtin_prefetch(reference->GetElement());
        __builtin_prefetch(reference->GetContact());
      }
    });
    forChildren(i + NamesAhead, [](const oAny* child) {
      if (const oContactRef* reference = child->ToContactRef()) {
        if (const oElement* element = reference->GetElement())
          __builtin_prefetch(element->GetNameText().constData());
        if (const oContact* contact = reference->GetContact())
          __builtin_prefetch(contact->GetNameText().constData());
      }
    });
    signalsInOrder[i]->WriteXml(writer);
  }
  writer << "</signals>\n";
}

} // namespace BoardDocument

// The order of the sections matters, as ReadXmlBoard handles them as they come: libraries precede
// the elements that use them, elements precede the signals that refer to their contacts, and
// design rules precede the autorouter passes that are read with them.
void oBoard::WriteXml(cXmlWriter& writer) const
{
  writer << "<board>\n";
  if (!m_description.isEmpty())
    writer << "<description>" << XmlEscapeText(m_description) << "</description>\n";
  if (m_syncModel)
    m_syncModel->WriteXml(writer);
  if (m_teamModel)
    m_teamModel->WriteXml(writer);
  WriteXmlObjectList(writer, "plain", GetChildren());
  writer << "<libraries>\n";
  for (oAny* library : Entries(m_libraries))
    library->ToLibrary()->WriteXmlLibrary(writer, true);
  writer << "</libraries>\n";
  writer << "<attributes>\n";
  WriteXmlAttributeList(writer, m_globalAttributes);
  writer << "</attributes>\n";
  WriteXmlObjectList(writer, "variantdefs", m_variantDefs);
  const oDrawing* drawing = GetOwnerDrawing();
  // A board outside a drawing has no rules. The classes and designrules elements are still
  // written, just without contents.
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  writer << "<classes>\n";
  if (rules)
    rules->WriteXmlNetClasses(writer);
  writer << "</classes>\n";
  writer << "<designrules" << XmlStringAttribute("name", rules ? rules->GetName() : QString(), QStringLiteral(""))
         << ">\n";
  if (rules)
    rules->WriteXml(writer);
  writer << "</designrules>\n";
  writer << "<autorouter>\n" << m_arParams->XmlText() << "</autorouter>\n";
  // Groups are left out if there are none or if the writer is told to omit them. Marking the
  // feature as used happens only when they were really written.
  if (m_groups.Count() > 0 && !writer.Omits(xoPersistentGroups)) {
    WriteXmlObjectList(writer, "groups", m_groups);
    writer.SetUsed(xuPersistentGroups);
  }
  WriteXmlObjectList(writer, "elements", m_elements);
  BoardDocument::WriteXmlSignals(writer, m_signals);
  writer << "<mfgpreviewcolors>\n" << (m_previewColors ? m_previewColors->WriteXml() : QString())
         << "</mfgpreviewcolors>\n";
  if (!m_approvedErrors.empty()) {
    writer << "<errors>\n";
    for (const cErrorSignature& signature : m_approvedErrors)
      writer << "<approved" << XmlStringAttribute("hash", signature.ToString(), QStringLiteral("")) << "/>\n";
    writer << "</errors>\n";
  }
  writer << "</board>\n";
}

// The table is built on the first call and shared by all boards from then on. It starts as a copy
// of the general drawing table, so the board's additions do not reach other kinds of drawings.
cXmlChildReaders& oBoard::ChildReaders()
{
  static cXmlChildReaders readers = [] {
    // The drawing objects every drawing holds, then the board's own.
    cXmlChildReaders table = oLibraryAsset::DrawingChildReaders();
    table.Register(QStringLiteral("board_group"), ReadXmlBoardGroup);
    table.Register(QStringLiteral("variantdef"), ReadXmlVariantDef);
    table.Register(QStringLiteral("hole"), ReadXmlHole);
    table.Register(QStringLiteral("element"), ReadXmlElement);
    table.Register(QStringLiteral("signal"),
                   [](cXmlReadContext& reader, oAny* board) { oSignal::ReadXmlSignal(reader, board); });
    table.Register(QStringLiteral("library"), [](cXmlReadContext& reader, oAny* board) {
      ReadXmlLibrary(reader, board, cFileLocation());
    });
    // Net classes belong to the drawing's design rules, not to the board. Without rules the
    // element still has to be skipped, so that the reader goes on behind it.
    table.Register(QStringLiteral("class"), [](cXmlReadContext& reader, oAny* board) {
      oDrawing* drawing = board->GetOwnerDrawing();
      if (cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr)
        rules->ReadXmlNetClass(reader);
      else
        reader.SkipXmlElement();
    });
    table.Register(QStringLiteral("spline"), ReadXmlSpline);
    return table;
  }();
  return readers;
}

// Fills a new board and hands it to the drawing at the end. The loops stop at the first reader
// error, yet the board is handed over even then, with what was read up to that point; the caller
// has to look at the reader's error state.
void ReadXmlBoard(cXmlReadContext& reader, oDrawing* drawing)
{
  using namespace BoardDocument;
  auto* board = new oBoard(drawing);
  cDesignRules* rules = drawing->GetDesignRules();
  reader.ReportXmlUnknownAttributes();
  const cXmlChildReaders& readers = oBoard::ChildReaders();
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    // The tag refers to text held by the reader, so it has to be compared before the reader moves
    // on to the next element.
    const QStringRef tag = reader.name();
    if (tag == QLatin1String("description")) {
      board->SetDescription(reader.ReadXmlElementText());
    } else if (tag == QLatin1String("halcynsync")) {
      board->GetSyncModel()->ReadXml(reader);
    } else if (tag == QLatin1String("halcynteam")) {
      board->GetTeamModel()->ReadXml(reader);
    } else if (tag == QLatin1String("mfgpreviewcolors")) {
      cMfgPreviewColors::ReadXml(*board->GetPreviewColors(), reader);
    } else if (tag == QLatin1String("designrules")) {
      rules->ReadXml(reader);
      // The rules just read bring their own layer setup, which the drawing must take over before
      // objects on those layers follow.
      drawing->ApplyLayerStack();
    } else if (tag == QLatin1String("autorouter")) {
      reader.ReportXmlUnknownAttributes();
      cArParams& parameters = board->GetAutorouterParams();
      // The constructor has already set up passes. They are cleared before the initial ones are
      // set up again, so that the passes in the file meet a known starting state.
      parameters.ClearPasses();
      parameters.InitPasses(true);
      while (!reader.hasError() && reader.ReadNextXmlChild()) {
        if (!reader.isStartElement())
          continue;
        if (reader.name() == QLatin1String("pass"))
          parameters.ReadPassElement(reader, rules, parameters.Passes());
        else
          reader.SkipUnexpectedXmlElement(true);
      }
    } else if (tag == QLatin1String("errors")) {
      ReadXmlListElement(reader, QStringLiteral("approved"), [&] { ReadApproved(reader, board); });
    } else if (tag == QLatin1String("attributes")) {
      ReadXmlListElement(reader, QStringLiteral("attribute"),
                         [&] { ReadXmlAttributeList(reader, board->m_globalAttributes); });
    } else {
      // All remaining containers follow one pattern and are found in the table; a tag that is not
      // there is skipped as unexpected.
      const auto* list = std::find_if(std::begin(kBoardLists), std::end(kBoardLists),
                                      [&](const auto& entry) { return tag == QLatin1String(entry.list); });
      if (list == std::end(kBoardLists)) {
        reader.SkipUnexpectedXmlElement(true);
        continue;
      }
      const QStringList& items = list->items;
      reader.ReportXmlUnknownAttributes();
      while (!reader.hasError() && reader.ReadNextXmlChild()) {
        if (!reader.isStartElement())
          continue;
        // The item has to fit its container, even if a reader for it exists: a signal inside plain
        // is skipped, one inside signals is read.
        if (items.contains(reader.name().toString()))
          readers.Read(reader, board);
        else
          reader.SkipUnexpectedXmlElement(true);
      }
    }
  }
  drawing->SetBoard(board);
}

// ---- Global attributes ----

void oBoard::SetGlobalAttribute(const QString& name, const QString& value)
{
  // Has to be asked before the insertion, after which the name would always be present.
  const bool isNew = !m_globalAttributes.contains(name);
  ModifyObjectUndoable(this, [this, name, value] { m_globalAttributes.insert(name, value); });
  if (!isNew)
    return;
  // A new attribute gives each element that lacks one of that name a placeholder without a value.
  // Changing the value of an existing attribute leaves the elements alone.
  for (oAny* entry : Entries(m_elements))
    if (!entry->ToElement()->FindAttribute(name, false))
      entry->ToElement()->AddPlaceholderAttributes(name, QString());
}

// Replaces all global attributes and brings the elements into line. The keys of the renames are
// the new names and the values the previous ones; an empty previous name stands for an added
// attribute.
void oBoard::SetGlobalAttributes(const QHash<QString, QString>& attributes, const QHash<QString, QString>& renames)
{
  ModifyObjectUndoable(this, [this, attributes] { m_globalAttributes = attributes; });
  const std::vector<oAny*> elements = Entries(m_elements);
  for (auto rename = renames.constBegin(); rename != renames.constEnd(); ++rename) {
    const QString& name = rename.key();
    const QString& previous = rename.value();
    for (oAny* entry : elements) {
      oElement* element = entry->ToElement();
      if (previous.isEmpty()) {
        if (!element->FindAttribute(name, false))
          element->AddPlaceholderAttributes(name, QString());
        continue;
      }
      if (previous == name)
        continue;
      // Only placeholders, which have no value of their own, follow a rename. With REV as the key
      // and VERSION as the value, a VERSION placeholder becomes REV, unless the element already
      // has an attribute REV.
      for (oAny* child : Entries(element->GetChildren()))
        if (oAttribute* attribute = child->ToAttribute())
          if (attribute->GetName() == previous && attribute->GetOwnValue().isNull() &&
              !element->FindAttribute(name, false))
            attribute->ChangeName(name);
    }
  }
  // Comes after the renames, so that renamed attributes are found under their new names.
  // Attributes whose effective value already equals the global one are not touched, which avoids
  // needless changes.
  for (auto global = attributes.constBegin(); global != attributes.constEnd(); ++global)
    for (oAny* entry : elements)
      for (oAny* child : Entries(entry->ToElement()->GetChildren()))
        if (oAttribute* attribute = child->ToAttribute())
          if (attribute->GetName() == global.key() && attribute->GetEffectiveValue() != global.value())
            attribute->ChangeValue(global.value());
}

// Removes the named attributes together with their placeholders in the elements; an attribute with
// its own value stays with its element. Unknown names are skipped, and the result is true if at
// least one was deleted.
bool oBoard::DeleteGlobalAttributes(const QStringList& names)
{
  oDrawing* drawing = GetOwnerDrawing();
  int deleted = 0;
  for (const QString& name : names) {
    if (!m_globalAttributes.contains(name))
      continue;
    std::vector<oAny*> noted;
    for (oAny* entry : Entries(m_elements))
      for (oAny* child : Entries(entry->ToElement()->GetChildren())) {
        const oAttribute* attribute = child->ToAttribute();
        if (!attribute || attribute->GetName() != name || !attribute->GetOwnValue().isNull())
          continue;
        // An element is taken out of the locator once, before its first placeholder goes, and is
        // put back after the name is done. Its extent may change in between, and the locator must
        // not hold it under an old one.
        if (std::find(noted.begin(), noted.end(), entry) == noted.end()) {
          noted.push_back(entry);
          if (drawing)
            drawing->TakeOutOfLocator(entry);
        }
        entry->RemoveChild(child, true);
      }
    ModifyObjectUndoable(this, [this, name] { m_globalAttributes.remove(name); });
    if (drawing)
      for (oAny* element : noted)
        drawing->AddToLocator(element);
    ++deleted;
  }
  return deleted != 0;
}

// ---- Polygon calculation ----

void oBoard::ForgetOutlinePolygonOf(const oAny* object)
{
  // The pointer must never outlive the polygon's place in the outline signal.
  if (m_outlinePolygon && (m_outlinePolygon == object || m_outlinePolygon->Parent() == object))
    m_outlinePolygon = nullptr;
}

// The signal counts as an outline only if a polygon of rank 6 is its sole child. With an
// additional wire, for instance, the result is null and CalculateAllPolygons treats it like any
// other signal.
oPolygon* oBoard::FindOutlinePolygon() const
{
  const oSignal* signal = FindSignal(QStringLiteral("_OUTLINES_"));
  if (!signal || signal->GetName() != QLatin1String("_OUTLINES_"))
    return nullptr;
  oPolygon* first = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if ((first = child->ToPolygon()))
      break;
  if (!first || first->rank != 6 || signal->GetChildren().Count() != 1)
    return nullptr;
  return first;
}

// Returns false only if the user cancels. Confirming a message goes on with the next polygon, so
// true does not mean that all contours are valid.
bool oBoard::CheckPolygonContours()
{
  const auto invalid = [](const oPolygon* polygon, tPoint& p, tPoint& q) {
    const int layer = polygon->layer;
    // Polygons on layers other than 1 to 16 and 39 to 42 are not examined and count as valid.
    if (!((layer >= 1 && layer <= 16) || (layer >= 39 && layer <= 42)))
      return false;
    const tContourList contour = polygon->GetContour(&IdentityTransformation);
    cPolygonEngine engine;
    engine.Create(contour.get(), true, false);
    return engine.GetError(p, q);
  };
  // Every signal's polygons are checked, not only those of the first signal.
  for (oAny* entry : Entries(m_signals))
    for (cObjectListIterator it(const_cast<cObjectList&>(entry->ToSignal()->GetChildren())); oAny* child = it.Current(); it.Next()) {
      const oPolygon* polygon = child->ToPolygon();
      tPoint p, q;
      if (!polygon || !invalid(polygon, p, q))
        continue;
      ShowPolygonFault(this, polygon, p, q);
      const QString text = TR("Layer '%1' contains an invalid polygon.").arg(GetLayerName(polygon->layer));
      if (ShowMessage(mkError | mbOk | mbCancel, text) != mbOk)
        return false;
    }
  for (oAny* entry : Entries(m_libraries)) {
    const oLibrary* library = entry->ToLibrary();
    if (!library)
      continue;
    for (oPackage* package : library->GetPackages())
      for (cObjectListIterator it(const_cast<cObjectList&>(package->GetChildren())); oAny* child = it.Current(); it.Next()) {
        const oPolygon* polygon = child->ToPolygon();
        tPoint p, q;
        if (!polygon || !invalid(polygon, p, q))
          continue;
        const QString text = TR("Footprint '%1'\nof library '%2'\ncontains an invalid polygon.")
                               .arg(package->GetName(), library->GetName());
        if (ShowMessage(mkError | mbOk | mbCancel, text) != mbOk)
          return false;
        // One message per footprint is enough, so its remaining polygons are not looked at.
        break;
      }
  }
  return true;
}

namespace {
// Zero means that no run is open. The second counter only ever grows, so a number a board has
// remembered does not turn up again in a later run.
uint64_t keptPoursRun = 0;
uint64_t lastKeptPoursRun = 0;
int keptPoursDepth = 0;

bool IsIdentity(const cTransformation& transformation)
{
  return transformation.rotation == IdentityTransformation.rotation && transformation.offsetX == 0 &&
         transformation.offsetY == 0 && !transformation.hasOrigin;
}
} // namespace

cKeptPoursScope::cKeptPoursScope()
{
  // Scopes may be nested, and only the outermost opens and closes a run. The first one gets run 1,
  // a scope inside it keeps 1, and after both are gone the next gets 2, so fills kept under 1 are
  // calculated again.
  if (keptPoursDepth++ == 0)
    keptPoursRun = ++lastKeptPoursRun;
}

cKeptPoursScope::~cKeptPoursScope()
{
  if (--keptPoursDepth == 0)
    keptPoursRun = 0;
}

uint64_t cKeptPoursScope::CurrentRun()
{
  return keptPoursRun;
}

// Cutouts are left out because they get no fill of their own; counting them would make the answer
// false for any board that has one.
bool oBoard::AllPoursCalculated() const
{
  for (cObjectListIterator entries(const_cast<cObjectList&>(m_signals)); oAny* entry = entries.Current(); entries.Next())
    if (const oSignal* signal = entry->ToSignal())
      for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
           it.Next())
        if (const oPolygon* polygon = child->ToPolygon(); polygon && polygon->pour != ppCutout && !polygon->IsCalculated())
          return false;
  return true;
}

// Within a cKeptPoursScope, a repeated full calculation returns at once as long as the fills are
// still there. Outside a scope the run is 0 and every call calculates.
bool oBoard::CalculatePolygons(bool calculate, uint32_t signalMask, bool includeCalculated,
                               const cTransformation& transformation)
{
  // Only a complete, untransformed calculation may stand in for later ones. A call limited to some
  // signals or layers uses run 0, and so also clears what the board had remembered.
  const bool whole =
    calculate && signalMask == 0 && !includeCalculated && IsIdentity(transformation) && !CamOutputLayersOnly;
  const uint64_t run = whole ? cKeptPoursScope::CurrentRun() : 0;
  // A pour emptied since (an edit, a plot of some layers) has the run calculate anew.
  if (run != 0 && m_keptPoursRun == run && AllPoursCalculated())
    return true;
  // Reset before the work starts, so that a failure or an exception does not leave the board
  // marked as calculated.
  m_keptPoursRun = 0;
  bool calculated = false;
  try {
    calculated = CalculateAllPolygons(calculate, signalMask, includeCalculated, transformation);
  } catch (const std::bad_alloc&) {
    // The pours that ran out of memory have no fill; the others keep theirs.
    ShowOutOfMemory();
    return false;
  }
  if (calculated)
    m_keptPoursRun = run;
  return calculated;
}

bool oBoard::CalculateAllPolygons(bool calculate, uint32_t signalMask, bool includeCalculated,
                                  const cTransformation& transformation)
{
  // Looked up anew for each calculation, since edits may have added, changed or removed the
  // outline since the last one.
  m_outlinePolygon = FindOutlinePolygon();
  oSignal* outlineSignal = m_outlinePolygon ? m_outlinePolygon->Parent()->ToSignal() : nullptr;
  // The polygons' engine work runs on the thread pool; the fills are stored in order.
  cPourBatch batch(GetPourThreadCount());
  // The pours change nothing they walk but the fills.
  cPourWalkMemory walkMemory;
  bool checked = false;
  for (oAny* entry : Entries(m_signals)) {
    // The contours are checked once, before the first signal is calculated. A board without
    // signals gets no check and shows no messages.
    if (!checked) {
      checked = true;
      if (!CheckPolygonContours())
        return false;
    }
    oSignal* signal = entry->ToSignal();
    if (!signal || signal == outlineSignal)
      continue;
    if (!signal->CalculatePolygons(calculate, signalMask, includeCalculated, transformation, false))
      return false;
  }
  // A pour whose engine failed in the batch fails the run as a signal's failure does;
  // the outline polygon is poured from the finished fills of all others.
  const auto finished = [&batch] {
    if (batch.Finish())
      return true;
    ShowError(TR("Error while processing polygons!"));
    return false;
  };
  // All fills have to be stored before the outline signal starts. It uses the same batch, which is
  // why it needs a finish of its own afterwards.
  if (!finished())
    return false;
  if (outlineSignal)
    return outlineSignal->CalculatePolygons(calculate, signalMask, includeCalculated, transformation, false) &&
           finished();
  return true;
}

// ---- Splitting a signal after a deletion ----

bool oBoard::SplitSignalAfterDeletion(oSignal* signal)
{
  int count = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
       it.Next()) {
    // A contact reference counts 1 and anything else 2. No child or a single reference stays at 1
    // or below, and the signal is removed since it connects nothing; a lone via gives 2 and keeps
    // it.
    count += child->ToContactRef() ? 1 : 2;
    if (count > 1)
      break;
  }
  if (count <= 1) {
    RemoveChild(signal, false);
    return true;
  }
  cBusyCursor busy;
  cLayerSet layers;
  layers.InsertRange(1, 16);
  layers.Insert(19);
  cBoardSignalConnections model;
  cSignalOverlapList list(signal, layers, model);
  cOverlapGroup* groups = list.BuildGroups();
  int clusters = 0;
  for (const cOverlapGroup* group = groups; group; group = group->next)
    ++clusters;
  bool result = true;
  if (clusters == 2) {
    // In the order the group lists them, each once: a long signal's part holds tens of
    // thousands of items.
    std::vector<oAny*> members;
    std::unordered_set<const oAny*> listed;
    // Takes the items of the second group. Polygons remain with the old signal, and items that own
    // a copy are left out because their object is not one of the signal's own.
    for (const cOverlapItem* item = groups->next->items; item; item = item->next)
      if (item->object && !item->object->ToPolygon() && !item->ownsCopy && listed.insert(item->object).second)
        members.push_back(item->object);
    // The members are collected beforehand because the items are freed here. The pointer is then
    // cleared, so that the release at the end does not free the groups again.
    FreeOverlapGroups(groups, model);
    groups = nullptr;
    oSignal* split = nullptr;
    bool selected = false;
    for (oAny* member : members) {
      // The new signal is created with the first member, so a group that yields none leaves no
      // empty signal behind. It takes over the net class and gets a generated name.
      if (!split) {
        split = new oSignal();
        split->SetName(MakeUniqueName(split, QString(), QString()));
        split->netClass = signal->netClass;
        Add(split, signal);
      }
      selected = selected || member->HasFlags(0x0F);
      MoveTo(member, split, true);
    }
    if (split && selected)
      split->SetFlags(0x400);
    // The old signal's polygons were calculated with the objects that have just moved away, so
    // they are calculated anew if the option is on.
    if (KelvoRc.GetInt(QStringLiteral("Option.PolygonRatsnest"), 1, true) != 0)
      signal->CalculatePolygons(true, 0, false, IdentityTransformation, true);
  } else if (clusters > 2) {
    ShowMessage(mkError | mbOk | mbCancel, TR("Use ratsnest before deleting airwires!"));
    result = false;
  }
  // Still set if there was one part or more than two; the two-part case has already released it.
  if (groups)
    FreeOverlapGroups(groups, model);
  return result;
}
