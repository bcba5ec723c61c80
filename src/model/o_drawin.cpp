/*
 * Implements the layers of a drawing and the drawing that holds them beside its root object and
 * query filters. A layer's display state is kept twice, in the layer and in the layer table of the
 * drawing's settings, and UpdateTable and UpdateFromTable carry it across. The drawing finds
 * layers through a hash by number, which the insert and remove hooks keep in step with the layer
 * list and which is rebuilt after a copy or an exchange. Setting up a drawing adds the default
 * layers first and then installs the root, because the root's kind decides which layers are
 * switched off. Copies made for undo share content with the live drawing, so destruction and
 * exchange treat them specially.
 */
#include "model/o_drawin.h"

#include "model/namecheck.h"

#include "Document/DocumentSelection.h"
#include "Document/Observer.h"
#include "checks/designrules.h"
#include "checks/o_projec.h"
#include "files.h"
#include "geometry/decomposer.h"
#include "geometry/locator.h"
#include "model/o_librar.h"
#include "model/o_multip.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/parsexml.h"
#include "editor/drawwindow.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_signal.h"
#include "output/anyplotdevice.h"
#include "output/drawoptions.h"

#include <utility>

namespace DrawingLayers {

// One row of the built-in layer tables. The rows are initialised by position, so a change in the
// order of the fields would mix up values such as fill and colour without any error.
struct tDefaultLayer {
  int number;
  const char* name;
  bool visible;
  int fill;
  int colour;
};

// The copper layers 1 to 16, the range that ApplyLayerSetup switches on and off. The two outer
// ones start visible, the fourteen between them hidden but active.
const tDefaultLayer kCopperLayers[] = {
    {1, "Top", true, 1, 4},         {2, "Route2", false, 1, 16},   {3, "Route3", false, 1, 17},
    {4, "Route4", false, 1, 18},    {5, "Route5", false, 1, 19},   {6, "Route6", false, 1, 25},
    {7, "Route7", false, 1, 26},    {8, "Route8", false, 1, 27},   {9, "Route9", false, 1, 28},
    {10, "Route10", false, 1, 29},  {11, "Route11", false, 1, 30}, {12, "Route12", false, 1, 20},
    {13, "Route13", false, 1, 21},  {14, "Route14", false, 1, 22}, {15, "Route15", false, 1, 23},
    {16, "Bottom", true, 1, 1},
};

// Numbers 17 to 52 without a row for 50. AddBoardLayers adds these after the copper layers.
const tDefaultLayer kBoardLayers[] = {
    {17, "Pads", true, 1, 2},        {18, "Vias", true, 1, 2},        {19, "Unrouted", true, 1, 6},
    {20, "Dimension", true, 1, 24},  {21, "tPlace", true, 1, 7},      {22, "bPlace", true, 1, 7},
    {23, "tOrigins", true, 1, 15},   {24, "bOrigins", true, 1, 15},   {25, "tNames", true, 1, 7},
    {26, "bNames", true, 1, 7},      {27, "tValues", true, 1, 7},     {28, "bValues", true, 1, 7},
    {29, "tStop", false, 3, 7},      {30, "bStop", false, 6, 7},      {31, "tCream", false, 4, 7},
    {32, "bCream", false, 5, 7},     {33, "tFinish", false, 3, 6},    {34, "bFinish", false, 6, 6},
    {35, "tGlue", false, 4, 7},      {36, "bGlue", false, 5, 7},      {37, "tTest", false, 1, 7},
    {38, "bTest", false, 1, 7},      {39, "tKeepout", true, 11, 4},   {40, "bKeepout", true, 11, 1},
    {41, "tRestrict", true, 10, 4},  {42, "bRestrict", true, 10, 1},  {43, "vRestrict", true, 10, 2},
    {44, "Drills", false, 1, 7},     {45, "Holes", false, 1, 7},      {46, "Milling", false, 1, 3},
    {47, "Measures", false, 1, 7},   {48, "Document", true, 1, 7},    {49, "Reference", true, 1, 7},
    {51, "tDocu", true, 1, 7},       {52, "bDocu", true, 1, 7},
};

const tDefaultLayer kSchematicLayers[] = {
    {88, "SimResults", true, 1, 9}, {89, "SimProbes", true, 1, 9}, {90, "Modules", true, 1, 5},
    {91, "Nets", true, 1, 2},       {92, "Busses", true, 1, 1},    {93, "Pins", false, 1, 2},
    {94, "Symbols", true, 1, 4},    {95, "Names", true, 1, 7},     {96, "Values", true, 1, 7},
    {97, "Info", true, 1, 7},       {98, "Guide", true, 1, 6},
};

// Taking the array by reference keeps its length N, so the loop covers the whole table and a new
// row needs no count to be changed.
template <size_t N>
void AddRows(oDrawing& drawing, const tDefaultLayer (&rows)[N])
{
  // Rows whose number the drawing has already are passed over by AddDefaultLayer.
  for (const tDefaultLayer& row : rows)
    drawing.AddDefaultLayer(row.number, row.name, row.visible, row.fill, row.colour);
}

// The flag bytes Set takes for an active layer, shown or hidden.
constexpr uint8_t kShownFlags = lfActive | lfDisplay | lfDisplay2;
// Set finds a bit of the low four here, so the layer is active, but no lfDisplay, so it is not
// visible.
constexpr uint8_t kHiddenFlags = lfActive;

} // namespace DrawingLayers

// ---- oLayer ----

oLayer::oLayer(oAny* owner) : oAny(owner), m_index(new cLocator)
{
}

// The copy starts without an owner; what the oAny part takes over comes from the assignment in
// CopyAttributes.
oLayer::oLayer(const oLayer& other) : oAny(nullptr)
{
  // Also creates the index, which the initialiser list leaves null.
  CopyFrom(other);
}

// Defined here because the header only declares cLocator, and the unique_ptr needs the complete
// type to delete it.
oLayer::~oLayer() = default;

// Everything but the index. CopyFrom and Exchange share it, and they differ in what happens to the
// index: the first replaces it with an empty one, the second leaves it in place.
void oLayer::CopyAttributes(const oLayer& other)
{
  oAny::operator=(other);
  m_name = other.m_name;
  m_colour = other.m_colour;
  m_fill = other.m_fill;
  m_number = other.m_number;
  m_active = other.m_active;
  m_visible = other.m_visible;
}

void oLayer::CopyFrom(const oLayer& other)
{
  CopyAttributes(other);
  m_index.reset(new cLocator);
}

void oLayer::SetName(const QString& name)
{
  // A nameless layer could be written but never read back.
  if (name.isEmpty())
    return;
  m_name = name;
}

void oLayer::ChangeName(const QString& name)
{
  // Tested before the change is started, since SetName would ignore an empty name and an undo step
  // would be recorded for nothing.
  if (name.isEmpty() || name == m_name)
    return;
  const QString newName = name;
  ModifyObjectUndoable(this, [this, newName] { SetName(newName); });
}

// The numbers are cut to eight bits, so callers have to keep them within 0 to 255: a number of 256
// would become layer 0.
void oLayer::Set(int number, const QString& name, uint8_t flags, int fill, int colour)
{
  m_number = uint8_t(number);
  SetName(name);
  m_fill = uint8_t(fill);
  m_colour = uint8_t(colour);
  // With flags 0x01 the layer is active but hidden, with 0x04 active and visible, and with 0x10
  // neither, as that bit lies outside the mask.
  m_active = (flags & 0x0F) != 0;
  m_visible = (flags & lfDisplay) != 0;
}

void oLayer::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  UpdateTable();
}

// Const because it changes the drawing's table and not the layer. A layer outside any drawing has
// no table, and nothing happens.
void oLayer::UpdateTable() const
{
  oDrawing* drawing = GetOwnerDrawing();
  if (!drawing)
    return;
  cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
  uint8_t& flags = table.flags[m_number];
  // Only the three bits that the layer decides are cleared; others, such as lfUsable, belong to
  // the table and stay.
  flags &= uint8_t(~(lfActive | lfDisplay | lfDisplay2));
  if (m_active)
    flags |= lfActive;
  if (m_visible)
    flags |= lfDisplay | lfDisplay2;
  table.colour[m_number] = m_colour;
  table.fill[m_number] = m_fill;
}

// The way back from the table. It overwrites the layer's own state, so a change made on the layer
// alone is lost unless UpdateTable ran before.
void oLayer::UpdateFromTable()
{
  oDrawing* drawing = GetOwnerDrawing();
  if (!drawing)
    return;
  const cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
  const uint8_t flags = table.flags[m_number];
  m_active = (flags & lfActive) != 0;
  // Visible needs all three bits. A layer that is visible but inactive writes lfDisplay without
  // lfActive, and so reads back as hidden.
  const uint8_t shown = lfUsable | lfActive | lfDisplay;
  m_visible = (flags & shown) == shown;
  m_colour = table.colour[m_number];
  m_fill = table.fill[m_number];
}

void oLayer::Exchange(oAny* other)
{
  oLayer* layer = other->ToLayer();
  if (!layer || layer == this)
    return;
  // The holder has no owner and carries attributes only; the objects entered in the two indexes
  // never move.
  oLayer saved(nullptr);
  saved.CopyAttributes(*this);
  CopyAttributes(*layer);
  layer->CopyAttributes(saved);
  // Undo and redo exchange the drawing's own layer with its copy: the drawing's layer
  // table follows the layer.
  if (const oDrawing* drawing = GetOwnerDrawing(); drawing && drawing->FindLayerByNumber(m_number) == this)
    UpdateTable();
}

// The mark on the object and the entry in the index go together; RemoveObject and ClearObjects
// undo both.
void oLayer::AddObject(oAny* object)
{
  object->SetIndexed(true);
  m_index->Insert(object);
}

void oLayer::AddObject(oAny* object, const cBox& box)
{
  object->SetIndexed(true);
  m_index->Insert(object, box);
}

bool oLayer::RemoveObject(oAny* object)
{
  // The mark is cleared even when the index turns out not to hold the object; the result tells
  // which it was.
  object->SetIndexed(false);
  return m_index->Remove(object);
}

void oLayer::ClearObjects()
{
  // The marks go with the entries, so that nothing counts as entered any more.
  std::vector<oAny*> entered;
  // The entries are collected over the whole drawing area before the index is cleared, as
  // afterwards nothing would lead to the objects whose marks must go.
  m_index->QueryBox(cBox(-DrawingAreaLimit, -DrawingAreaLimit, DrawingAreaLimit, DrawingAreaLimit), entered);
  for (oAny* object : entered)
    object->SetIndexed(false);
  m_index->Clear();
}

void oLayer::FindObjects(const cBox& area, std::vector<oAny*>& result) const
{
  m_index->QueryBox(area, result);
}

void oLayer::FindObjects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<oAny*>& result) const
{
  m_index->QueryBox(x1, y1, x2, y2, result);
}

int oLayer::GetObjectCount() const
{
  return m_index->Count();
}

void oLayer::WriteXml(cXmlWriter& writer) const
{
  // ReadXmlLayer compares with these same attribute names, so a change here has to be made there
  // too.
  writer << "<layer" << XmlIntAttribute("number", m_number) << XmlStringAttribute("name", m_name)
         << XmlIntAttribute("color", m_colour) << XmlIntAttribute("fill", m_fill)
         << XmlBoolAttribute("visible", m_visible, -1) << XmlBoolAttribute("active", m_active, -1) << "/>\n";
}

void oLayer::ReadXmlLayer(cXmlReadContext& reader, oDrawing* drawing)
{
  // Owned by this function until Add takes it over at the end; every other outcome falls through
  // to the delete.
  auto* layer = new oLayer(drawing);
  // Taken before the reader moves on, so that a later warning points at this element.
  const qint64 line = reader.lineNumber();
  QString controlled;
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
    int number = 0;
    bool on = false;
    if (name == QLatin1String("number")) {
      // Zero is refused because it stands for a missing number in the test further down, and 255
      // is the most that the field holds.
      valid = ParseXmlInt(value, number) && number >= 1 && number <= 255;
      if (valid)
        layer->m_number = uint8_t(number);
    } else if (name == QLatin1String("name")) {
      // A control character would split the lines of the scripts and lists the name
      // goes into; a layer's name may hold blanks, so each becomes one, and the file
      // still loads.
      if (HasControlCharacter(value)) {
        controlled = value;
        layer->SetName(ReplaceControlCharacters(value, QLatin1Char(' ')));
      } else {
        // SetName ignores an empty value, so an empty name attribute ends up like a missing one
        // and is reported below.
        layer->SetName(value);
      }
    } else if (name == QLatin1String("color") || name == QLatin1String("fill")) {
      valid = ParseXmlInt(value, number) && number >= 0 && number <= 255;
      if (valid)
        (name == QLatin1String("color") ? layer->m_colour : layer->m_fill) = uint8_t(number);
    } else if (name == QLatin1String("active") || name == QLatin1String("visible")) {
      valid = ParseXmlBool(value, on);
      if (valid)
        (name == QLatin1String("active") ? layer->m_active : layer->m_visible) = on;
    } else {
      return false;
    }
    return true;
  });
  // The element is read to its end before its content is judged, so the reader stands in the same
  // place whether the layer is kept or refused.
  reader.SkipXmlElement();
  // Only the first problem found is reported, in the order name, number, duplicate.
  if (layer->m_name.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  } else if (layer->m_number == 0) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("number"));
  } else if (drawing->FindLayerByNumber(layer->m_number)) {
    reader.WarnXmlIgnoredRedefinition(XmlIntAttribute("number", layer->m_number));
  } else {
    // Warned about only once the layer is accepted; for a refused layer the replaced characters do
    // not matter.
    if (!controlled.isEmpty())
      reader.AddXmlWarning(TR("control characters in the name '%1' of layer %2 have been replaced by blanks")
                             .arg(ShowControlCharacters(controlled))
                             .arg(layer->m_number),
                           true, line);
    // The number must be set by now: Add sorts by it and the index files the layer under it.
    drawing->Add(layer);
    return;
  }
  delete layer;
}

// ---- oDrawing: construction, copying, destruction ----

oDrawing::oDrawing(int mode, oAny* owner)
    : oAny(owner, tDrawingTag{}),
      m_observers(cObserverManager::Create()),
      m_settings(mode),
      m_designRules(std::make_shared<cDesignRules>(this)),
      m_selection(std::make_shared<cDocumentSelection>())
{
  ApplyLayerStack();
}

// DesignDocument starts fresh, so the source's views are not taken over. The undo-copy mark set at
// the end makes the destructor leave the window, the error list and the owner alone.
oDrawing::oDrawing(const oDrawing& other)
    : oAny(other),
      DesignDocument(),
      m_name(other.m_name),
      m_filePath(other.m_filePath),
      m_currentFormat(other.m_currentFormat),
      m_unconfirmedFileName(other.m_unconfirmedFileName),
      m_observers(other.m_observers),
      m_queryFilters(other.m_queryFilters),
      m_layers(other.m_layers),
      m_rootObjects(other.m_rootObjects),
      m_currentObject(other.m_currentObject),
      m_grid(other.m_grid),
      m_settings(other.m_settings),
      m_designRules(other.m_designRules),
      m_alwaysVectorFont(other.m_alwaysVectorFont),
      m_keepOldVectorFont(other.m_keepOldVectorFont),
      m_verticalText(other.m_verticalText),
      m_window(other.m_window),
      m_outputDevice(other.m_outputDevice),
      m_changedSinceBackup(other.m_changedSinceBackup),
      m_changedSinceSave(other.m_changedSinceSave),
      m_selection(std::make_shared<cDocumentSelection>()),
      m_undoCopy(true)
{
  ApplyLayerStack();
  // The hash is not copied above; it is filled from the list that this copy holds.
  RebuildLayerIndex();
}

// The order matters: the error list and the window are told while the content is whole, then the
// loose objects are deleted, and the owner hears of it last.
oDrawing::~oDrawing()
{
  // While the window still shows the drawing, so that its list of errors hears of it.
  if (!m_undoCopy)
    DropCheckErrors();
  // A window that still shows the drawing lets it go, and its log with what it held.
  if (!m_undoCopy && m_window && m_window->GetDrawing() == this)
    m_window->SetDrawing(nullptr);
  // The undo log's copy shares the live drawing's content and owner: what it would
  // close or announce belongs to the live drawing.
  delete m_rememberedObject;
  m_rememberedObject = nullptr;
  delete m_auxObject;
  m_auxObject = nullptr;
  // Taken out before the tree goes, while what they still point at is alive.
  for (oAny* object : std::exchange(m_unownedRemovals, {}))
    delete object;
  m_lockFile.reset();
  if (!m_undoCopy && Parent()) {
    // Sent from the destructor's body, while the members still exist for whoever handles the
    // event.
    cProjectEvent event(peDrawingDestroyed, this);
    Parent()->HandleEvent(event);
  }
}

// Swaps the state of two drawings in place, so that pointers to either object stay valid. Anything
// that is no other drawing is ignored.
void oDrawing::Exchange(oAny* other)
{
  oDrawing* drawing = other->ToDrawing();
  if (!drawing || drawing == this)
    return;
  // This drawing's group and remembered object are deleted rather than handed over. The swaps
  // below bring in those of the other drawing and leave it with null.
  delete m_auxObject;
  m_auxObject = nullptr;
  delete m_rememberedObject;
  m_rememberedObject = nullptr;

  // The oAny parts are assigned around a holder that is never copied anywhere else.
  oAnyPseudo anyPart;
  static_cast<oAny&>(anyPart) = *this;
  oAny::operator=(*drawing);
  static_cast<oAny&>(*drawing) = anyPart;

  // Field by field, so a new member has to be added here if it belongs to the exchanged state. The
  // lock file, the transient mark, the unowned removals and the undo-copy mark stay with their
  // object.
  std::swap(m_name, drawing->m_name);
  std::swap(m_filePath, drawing->m_filePath);
  std::swap(m_currentFormat, drawing->m_currentFormat);
  std::swap(m_unconfirmedFileName, drawing->m_unconfirmedFileName);
  std::swap(m_observers, drawing->m_observers);
  m_queryFilters.Swap(drawing->m_queryFilters);
  m_layers.Swap(drawing->m_layers);
  m_rootObjects.Swap(drawing->m_rootObjects);
  std::swap(m_currentObject, drawing->m_currentObject);
  std::swap(m_grid, drawing->m_grid);
  std::swap(m_settings, drawing->m_settings);
  std::swap(m_designRules, drawing->m_designRules);
  std::swap(m_alwaysVectorFont, drawing->m_alwaysVectorFont);
  std::swap(m_keepOldVectorFont, drawing->m_keepOldVectorFont);
  std::swap(m_verticalText, drawing->m_verticalText);
  std::swap(m_window, drawing->m_window);
  std::swap(m_outputDevice, drawing->m_outputDevice);
  std::swap(m_auxObject, drawing->m_auxObject);
  std::swap(m_pendingMove, drawing->m_pendingMove);
  std::swap(m_rememberedObject, drawing->m_rememberedObject);
  std::swap(m_rememberedX, drawing->m_rememberedX);
  std::swap(m_rememberedY, drawing->m_rememberedY);
  std::swap(m_changedSinceBackup, drawing->m_changedSinceBackup);
  std::swap(m_changedSinceSave, drawing->m_changedSinceSave);
  std::swap(m_autorouterView, drawing->m_autorouterView);
  std::swap(m_closeQueryStamp, drawing->m_closeQueryStamp);
  std::swap(m_loading, drawing->m_loading);
  std::swap(m_postLoadActions, drawing->m_postLoadActions);
  std::swap(m_selection, drawing->m_selection);
  // Each index is made again from the list it now stands beside, so that it holds
  // exactly the layers of that list.
  RebuildLayerIndex();
  drawing->RebuildLayerIndex();
}

// The hash points at layers it does not own. Should two layers in the list have the same number,
// the later one is found.
void oDrawing::RebuildLayerIndex()
{
  m_layerIndex.clear();
  for (cObjectListIterator it(m_layers); oAny* object = it.Current(); it.Next())
    if (oLayer* layer = object->ToLayer())
      m_layerIndex.insert(uint8_t(layer->GetLayer()), layer);
}

void oDrawing::ApplyLayerStack()
{
  // A set-up that does not parse leaves no via spans and no copper layers.
  cLayerStack(m_designRules->GetLayerSetup(), &m_settings.viaSpans, &m_settings.copperLayers).ParseSetup();
}

// ---- oDrawing: oAny ----

void oDrawing::Add(oAny* child, oAny* before)
{
  // Looks through the whole list for the lowest number above the new one, so the list need not be
  // sorted. With layers 1, 16 and 20, a new 17 goes before 20, while for a new 21 there is no such
  // layer and the position stays null.
  if (!before) {
    if (const oLayer* layer = child->ToLayer()) {
      oAny* next = nullptr;
      for (cObjectListIterator it(m_layers); oAny* object = it.Current(); it.Next())
        if (object->GetLayer() > layer->GetLayer() && (!next || object->GetLayer() < next->GetLayer()))
          next = object;
      before = next;
    }
  }
  oAny::Add(child, before);
}

// The grid comes first, then the layers, then the root; query filters are not visited. A visitor
// that declines the drawing skips all of them, and the result is true either way.
bool oDrawing::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  if (!visitor.Visit(this, transformation))
    return true;
  m_grid.Accept(visitor, transformation);
  for (cObjectListIterator it(m_layers); oAny* layer = it.Current(); it.Next())
    layer->Accept(visitor, transformation);
  if (oAny* root = GetRootObject())
    root->Accept(visitor, transformation);
  return true;
}

// Draws the object being edited, such as one sheet or package, not the whole root.
void oDrawing::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  if (m_currentObject)
    m_currentObject->Draw(device, settings, transformation);
}

// A root object gets null, which is why InstallRootObject works on its list directly, whereas
// HasChild looks in all three lists.
cObjectList* oDrawing::FindList(const oAny* object)
{
  if (object->ToLayer())
    return &m_layers;
  if (object->ToQueryFilter())
    return &m_queryFilters;
  return nullptr;
}

bool oDrawing::HasChild(const oAny* object) const
{
  return m_layers.Contains(object) || m_rootObjects.Contains(object) || m_queryFilters.Contains(object);
}

void oDrawing::NotifyChanged(oAny* object)
{
  // Both marks are set before the change is passed on, so whoever hears of it finds the drawing
  // already marked.
  m_changedSinceBackup = true;
  m_changedSinceSave = true;
  oAny::NotifyChanged(object);
}

QString oDrawing::GetLayerName(int layer) const
{
  // The lookup cuts the number to eight bits: without this test, 257 would give the name of layer
  // 1.
  if (layer < 0 || layer > 255)
    return QString();
  const oLayer* found = FindLayerByNumber(layer);
  return found ? found->GetName() : QString();
}

bool oDrawing::ContainsObject(const oAny* object, bool direct) const
{
  // For a layer the question is whether the root contains it, and it is put to the root as a
  // direct one whatever the caller passed. Without a root the answer is false.
  if (object->ToLayer()) {
    const oAny* root = GetRootObject();
    return root && root->ContainsObject(object, true);
  }
  return oAny::ContainsObject(object, direct);
}

void oDrawing::AfterChildInserted(oAny* child)
{
  // Filed under the number the layer has now. SetNumber does not touch the hash, so renumbering a
  // layer that is already held calls for RebuildLayerIndex.
  if (oLayer* layer = child->ToLayer())
    m_layerIndex.insert(uint8_t(layer->GetLayer()), layer);
}

void oDrawing::BeforeChildRemoved(oAny* child)
{
  // The entry goes only if it is this very layer, so that removing one of two layers with the same
  // number leaves the other findable.
  if (const oLayer* layer = child->ToLayer())
    if (m_layerIndex.value(uint8_t(layer->GetLayer())) == layer)
      m_layerIndex.remove(uint8_t(layer->GetLayer()));
}

// ---- oDrawing: document ----

void oDrawing::AddObserver(cObserver* observer)
{
  m_observers->AddObserver(observer);
}

void oDrawing::RemoveObserver(cObserver* observer)
{
  m_observers->RemoveObserver(observer);
}

// ---- oDrawing: default layers ----

void oDrawing::AddDefaultLayer(int number, const char* name, bool visible, int fill, int colour)
{
  // An existing layer keeps its name, colours and visibility, so the sets can be added to a
  // drawing that already has some of them.
  if (FindLayerByNumber(number))
    return;
  auto* layer = new oLayer(this);
  // Set runs before Add, which needs the number for the layer's place and its index entry.
  layer->Set(number, QString::fromLatin1(name),
             visible ? DrawingLayers::kShownFlags : DrawingLayers::kHiddenFlags, fill, colour);
  Add(layer);
}

void oDrawing::AddCopperLayers()
{
  DrawingLayers::AddRows(*this, DrawingLayers::kCopperLayers);
}

void oDrawing::AddBoardLayers()
{
  AddCopperLayers();
  DrawingLayers::AddRows(*this, DrawingLayers::kBoardLayers);
}

void oDrawing::AddSchematicLayers()
{
  DrawingLayers::AddRows(*this, DrawingLayers::kSchematicLayers);
}

// ---- oDrawing: root and current object ----

void oDrawing::InstallRootObject(oAny* root)
{
  for (cObjectListIterator it(m_rootObjects); oAny* old = it.Current(); it.Next()) {
    // Has to come before the delete, since finding out which actions belong to the old root needs
    // their subjects alive.
    DropPostLoadActions(old);
    m_rootObjects.Take(old);
    // The current object is not owned, so it must not go on pointing at the deleted root.
    if (m_currentObject == old)
      m_currentObject = nullptr;
    delete old;
  }
  root->SetOwner(this);
  m_rootObjects.InsertBefore(root, nullptr);
}

oAny* oDrawing::GetRootObject() const
{
  return m_rootObjects.First();
}

oBoard* oDrawing::GetBoard() const
{
  oAny* root = GetRootObject();
  return root ? root->ToBoard() : nullptr;
}

oSchematic* oDrawing::GetSchematic() const
{
  oAny* root = GetRootObject();
  return root ? root->ToSchematic() : nullptr;
}

oLibrary* oDrawing::GetLibrary() const
{
  oAny* root = GetRootObject();
  return root ? root->ToLibrary() : nullptr;
}

bool oDrawing::IsBoardContext() const
{
  // In a library this changes with what is being edited: true while a package is current, false
  // for a symbol.
  return GetBoard() || (m_currentObject && m_currentObject->ToPackage());
}

oSheet* oDrawing::GetCurrentSheet() const
{
  return m_currentObject ? m_currentObject->ToSheet() : nullptr;
}

oPackage* oDrawing::GetCurrentPackage() const
{
  return m_currentObject ? m_currentObject->ToPackage() : nullptr;
}

oDeviceSet* oDrawing::GetCurrentDeviceSet() const
{
  return m_currentObject ? m_currentObject->ToDeviceSet() : nullptr;
}

oSymbol* oDrawing::GetCurrentSymbol() const
{
  return m_currentObject ? m_currentObject->ToSymbol() : nullptr;
}

// A sheet may belong to the schematic itself or to a module; its parent tells which, and
// GetCurrentModule builds on this.
oSchematicBase* oDrawing::GetCurrentSchematicBase() const
{
  oSheet* sheet = GetCurrentSheet();
  oAny* owner = sheet ? sheet->Parent() : nullptr;
  return owner ? owner->ToSchematicBase() : nullptr;
}

oModule* oDrawing::GetCurrentModule() const
{
  oSchematicBase* base = GetCurrentSchematicBase();
  return base ? base->ToModule() : nullptr;
}

cFileLocation oDrawing::GetFileLocation() const
{
  const oLibrary* library = GetLibrary();
  return library ? library->GetFileLocation() : cFileLocation();
}

cFileLocation oDrawing::GetLibraryLocation() const
{
  return GetFileLocation();
}

// ---- oDrawing: file, window, group ----

cLockFile* oDrawing::GetLockFile()
{
  // Bound to the path of this moment. A later SetFilePath does not change it, so the lock has to
  // be released before one for the new path can be made.
  if (!m_lockFile)
    m_lockFile.reset(new cLockFile(m_filePath));
  return m_lockFile.get();
}

bool oDrawing::HoldsLockOf(const QString& fileName) const
{
  // Having the object is not enough, as GetLockFile makes it on request: it must also have created
  // the lock, and for this file.
  return m_lockFile && m_lockFile->IsCreated() && m_lockFile->IsLockOf(fileName);
}

void oDrawing::ReleaseLockFile()
{
  m_lockFile.reset();
}

void oDrawing::SetGroup(oAny* group)
{
  // Without this test, setting the same group again would delete the object that is to be kept.
  if (group == m_auxObject)
    return;
  delete m_auxObject;
  m_auxObject = group;
}

void oDrawing::ClearRememberedMove()
{
  delete m_rememberedObject;
  m_rememberedObject = nullptr;
  m_pendingMove = false;
}

void oDrawing::PostProjectEvent(bool withDrawing)
{
  cProjectEvent event(peReevaluateLink, withDrawing ? this : nullptr);
  HandleEvent(event);
}

void oDrawing::BumpChangeCounter()
{
  if (m_currentObject)
    ++BoxStamp;
}

// ---- oDrawing: set-up ----

void oDrawing::InitNewDrawing(const QString& name, int kind)
{
  m_name = name;
  m_filePath.clear();
  switch (kind) {
  case emBoard:
    // The layers are added before the root is installed, because InstallRoot goes over those
    // present to hide the foreign ones.
    m_grid = MakeBoardDefaultGrid();
    AddBoardLayers();
    SetBoard(new oBoard(this));
    break;
  case emSchematic: {
    m_grid = MakeSchematicDefaultGrid();
    AddSchematicLayers();
    oSchematic* schematic = new oSchematic(this);
    oSheet* sheet = new oSheet(schematic);
    schematic->Insert(sheet);
    schematic->AssignXrefLabelFormat(KelvoRc.GetString(QStringLiteral("Option.XrefLabelFormat")));
    schematic->AssignXrefPartFormat(KelvoRc.GetString(QStringLiteral("Option.XrefPartFormat")));
    SetSchematic(schematic);
    break;
  }
  case emLibrary:
    // A library holds both packages and symbols and so gets both sets of layers; HideForeignLayers
    // leaves them all on.
    m_grid = MakeSchematicDefaultGrid();
    AddBoardLayers();
    AddSchematicLayers();
    SetLibrary(new oLibrary(this));
    break;
  // An unknown kind leaves the drawing without layers and root, though the name and the grid snap
  // are still set.
  default:
    Beep();
    break;
  }
  // The grid in use is the drawing's: the one saved with it, and the one a file's
  // reader would give the window.
  m_settings.GetGridSnap().SetFromGrid(m_grid);
  ApplyInterfaceSettings();
}

// The common end of SetBoard, SetSchematic and SetLibrary. A library is not made the current
// object itself.
void oDrawing::InstallRoot(oAny* root, int kind)
{
  InstallRootObject(root);
  if (kind == emBoard || kind == emSchematic) {
    SetCurrentObject(root);
    // Asks for the root's kind, so it can only follow the installation.
    HideForeignLayers();
  }
  m_settings.SetMode(kind);
  // The current assembly variant is made current again by the variants' own code.
  if (cSelectionFilter* filter = m_settings.GetSelectionFilter().data())
    filter->SetTypes(m_settings.GetDefaultSelectionTypes());
}

void oDrawing::HideForeignLayers()
{
  const oAny* root = GetRootObject();
  if (!root || (!root->ToBoard() && !root->ToSchematic()))
    return;
  const cLayerSet& foreign = root->ToBoard() ? SchematicLayers : BoardLayers;
  for (cObjectListIterator it(m_layers); oAny* entry = it.Current(); it.Next()) {
    oLayer* layer = entry->ToLayer();
    if (layer && foreign.Contains(layer->GetLayer())) {
      // The layer is changed first and then written to the table, so that both agree.
      layer->SetActive(false);
      layer->SetVisible(false);
      layer->UpdateTable();
    }
  }
}

void oDrawing::SetGridFromSnap(const cGridSnap& grid)
{
  // Goes through the drawing's grid and back, so that the snapping takes exactly what the grid has
  // stored.
  grid.WriteToGrid(m_grid);
  m_settings.GetGridSnap().SetFromGrid(m_grid);
}

void oDrawing::SetBoard(oBoard* board)
{
  InstallRoot(board, emBoard);
}

void oDrawing::SetSchematic(oSchematic* schematic)
{
  InstallRoot(schematic, emSchematic);
}

void oDrawing::SetLibrary(oLibrary* library)
{
  InstallRoot(library, emLibrary);
}

void oDrawing::SetDesignRules(const cDesignRules& rules, bool addCopperLayers)
{
  if (!GetBoard())
    return;
  // Missing copper layers come first, so that the set-up applied next decides about them as well.
  if (addCopperLayers)
    AddCopperLayers();
  // Compared while the drawing still has its old rules; after the copy below there would be no
  // difference left to see.
  if (rules.GetLayerSetup() != m_designRules->GetLayerSetup())
    ApplyLayerSetup(rules.GetLayerSetup());
  CopyDesignRules(rules);
}

void oDrawing::CopyDesignRules(const cDesignRules& rules)
{
  // The values go into the existing rules object, so pointers from GetDesignRules stay valid. The
  // via spans and copper layers in the settings derive from it and are refilled afterwards.
  m_designRules->CopyRulesOnly(rules);
  ApplyLayerStack();
}

void oDrawing::ApplyLayerSetup(const QString& setup)
{
  cLayerStack stack(setup.isEmpty() ? m_designRules->GetLayerSetup() : setup);
  // A set-up that does not parse leaves every layer as it is.
  if (!stack.ParseSetup())
    return;
  cLayerInfo& table = m_settings.GetLayerInfo();
  for (cObjectListIterator it(m_layers); oAny* entry = it.Current(); it.Next()) {
    oLayer* layer = entry->ToLayer();
    if (!layer || layer->GetLayer() < 1 || layer->GetLayer() > 16)
      continue;
    // The flag is changed in the table and then read back, and reading back takes over colour and
    // fill too. Without this step the layer would receive whatever the table held before.
    layer->UpdateTable();
    const int number = layer->GetLayer();
    // A layer missing from the stack stays active while something lies on it: with a wire on layer
    // 5, layer 5 remains on even if the set-up does not mention it.
    SetLayerFlagBits(table.flags, number, lfActive, stack.IsPresent(number) || LayerHoldsObjects(number));
    layer->UpdateFromTable();
  }
}

bool oDrawing::LayerHoldsObjects(int number) const
{
  const oAny* root = GetRootObject();
  if (!root)
    return false;
  bool found = false;
  // A stack instead of recursion, starting from the root, whose own layer is not tested. The cast
  // is there because GetChildLists is not const; the walk changes nothing.
  std::vector<oAny*> pending{const_cast<oAny*>(root)};
  while (!pending.empty() && !found) {
    oAny* object = pending.back();
    pending.pop_back();
    for (cObjectList* list : object->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
        if (child->IsOnLayer(number))
          found = true;
        pending.push_back(child);
      }
  }
  return found;
}

void oDrawing::UpdateLayersFromTable()
{
  for (cObjectListIterator it(m_layers); oAny* entry = it.Current(); it.Next()) {
    oLayer* layer = entry->ToLayer();
    if (!layer)
      continue;
    const int number = layer->GetLayer();
    // The window shows one side, and the other side's layers below 100 keep their state. On the
    // board side, 21 is read and 91 is skipped; 120 is read on both sides, and without a window
    // every layer is.
    if (m_window && number < 100) {
      const bool boardLayer = number >= 1 && number <= 80;
      if (boardLayer != m_window->IsBoardSide())
        continue;
    }
    layer->UpdateFromTable();
  }
}

// Takes over colour and fill alone; active and visible stay as the layers have them, unlike in
// UpdateFromTable.
void oDrawing::RefreshLayers()
{
  const cLayerInfo& table = m_settings.GetLayerInfo();
  for (cObjectListIterator it(m_layers); oAny* entry = it.Current(); it.Next())
    if (oLayer* layer = entry->ToLayer()) {
      layer->SetColour(table.colour[layer->GetLayer()]);
      layer->SetFill(table.fill[layer->GetLayer()]);
    }
}

void oDrawing::SyncBoardLayersFromPartner()
{
  if (!GetSchematic())
    return;
  oDrawing* partner = GetPartner();
  for (cObjectListIterator it(m_layers); oAny* entry = it.Current(); it.Next()) {
    oLayer* layer = entry->ToLayer();
    if (!layer || layer->GetLayer() < 1 || layer->GetLayer() > 80)
      continue;
    const int number = layer->GetLayer();
    // Set whether or not there is a partner: 29 to 36 and 39 to 45 are hidden, while 37 and 38
    // between them are shown like the rest.
    layer->SetVisible(!((number >= 29 && number <= 36) || (number >= 39 && number <= 45)));
    // Without a partner, or where it lacks the layer, the present colour and fill stay.
    if (const oLayer* other = partner ? partner->FindLayer(number) : nullptr) {
      layer->SetColour(other->GetColour());
      layer->SetFill(other->GetFill());
    }
  }
}

void oDrawing::FillDrawOptions(cDrawOptions& options) const
{
  options.alwaysVectorFont = m_alwaysVectorFont;
  options.keepOldVectorFont = m_keepOldVectorFont;
  options.verticalText = m_verticalText;
  options.boardSide = IsBoardContext();
}

void oDrawing::FillDrawOptions(AnyPlotDevice& device) const
{
  // Filled by the other overload, so that both ways of passing the options follow the same rules.
  cDrawOptions options;
  FillDrawOptions(options);
  device.drawingTextFlag = options.alwaysVectorFont;
  device.altStrokeFont = options.keepOldVectorFont;
  device.verticalTextMode = options.verticalText;
  device.keepMirroredText = options.boardSide;
}

void oDrawing::SetCurrentObject(oAny* object)
{
  // After RememberMove the group outlives the change of object: it becomes the remembered one and
  // replaces any earlier one. Otherwise it is deleted with the object it was made in.
  if (m_pendingMove) {
    delete m_rememberedObject;
    m_rememberedObject = m_auxObject;
    m_pendingMove = false;
  } else {
    delete m_auxObject;
  }
  m_auxObject = nullptr;
  m_currentObject = object;
  // The settings keep their own pointer to the current object, which has to change together with
  // the drawing's.
  m_settings.currentObject = object;
  if (m_window)
    m_window->SetBoardSide(GetBoard() || (object && object->ToPackage()));
}

void oDrawing::SetWindow(cDrawWindow* window)
{
  // Compared before the member is overwritten; the locators are rebuilt only for a window that is
  // really different.
  const bool changed = window != m_window;
  // Also done when the same window is set again, so that its view is not entered twice.
  if (m_window)
    RemoveView(m_window);
  if (window)
    AddView(window);
  m_window = window;
  m_outputDevice = window ? window->GetDisplayDevice() : nullptr;
  if (window && GetBoard())
    SetCurrentBoardWindow(window);
  if (changed)
    RebuildLocators();
}

void oDrawing::SetWindowlessView(AnyPlotDevice* device)
{
  m_window = nullptr;
  m_outputDevice = device;
}

void oDrawing::RememberMove(int32_t x, int32_t y)
{
  // While an object is still remembered its position stands; ClearRememberedMove makes room for a
  // new one. After a call with 100, 200, the next SetCurrentObject turns the group into the object
  // that belongs to this position.
  if (m_rememberedObject)
    return;
  m_rememberedX = x;
  m_rememberedY = y;
  m_pendingMove = true;
}

// The coordinates are filled in even when nothing is remembered, so it is the returned pointer
// that tells whether they mean anything.
oAny* oDrawing::GetRememberedMove(int32_t* x, int32_t* y) const
{
  if (x)
    *x = m_rememberedX;
  if (y)
    *y = m_rememberedY;
  return m_rememberedObject;
}

void oDrawing::Redraw(const cTransformation& transformation, cDrawWindow* window)
{
  // A null window means the drawing's own one; a drawing without a window repaints nothing.
  if (!window)
    window = m_window;
  if (window)
    RepaintWindowArea(window, cBox(-DrawingAreaLimit, -DrawingAreaLimit, DrawingAreaLimit, DrawingAreaLimit));
}

void RepaintWindowArea(cDrawWindow* window, const cBox& area)
{
  if (window)
    window->InvalidateBox(area, true);
}

bool oDrawing::IsNetClassInUse(int netClass) const
{
  const oDrawing* partner = GetPartner();
  // The drawing's own board is preferred, else the partner's. As the schematic is found the same
  // way below, both halves of a linked pair are searched whichever one is asked.
  const oBoard* board = GetBoard() ? GetBoard() : partner ? partner->GetBoard() : nullptr;
  if (board)
    for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = it.Current(); it.Next())
      if (signal->ToSignal()->netClass == netClass)
        return true;
  const oSchematic* schematic = GetSchematic() ? GetSchematic() : partner ? partner->GetSchematic() : nullptr;
  // Reached when no signal matched or there is no board; with no schematic either, the class
  // counts as unused.
  return schematic && schematic->IsNetClassUsed(netClass);
}
