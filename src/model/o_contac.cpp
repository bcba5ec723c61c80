/*
 * Carries the state and behaviour common to contacts: centre, rotation, name, stop, thermals,
 * lock, the tie to a signal through contactRef, and the wires attached to the contact. Edits reach
 * the fields either directly, as in SetContact, CopyFrom and Transform, or through the undoable
 * Change functions that the property record uses. Bounding boxes can be shared between contacts of
 * equal shape while a cBoxMemoScope is alive on the thread: FindMemoBox is asked first, and
 * PlaceAndKeep stores what it did not find. The rest prepares drawing and labels, cuts thermals,
 * reads XML fields and unites contact outlines with attached copper.
 */
#include "model/o_contac.h"

#include "geometry/spline.h"
#include "UI/Inspector/PropertySet.h"
#include "commands/cutpaste.h"
#include "editor/drawwindow.h"
#include "geometry/convexsplit.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "model/properties.h"
#include "model/o_multip.h"
#include "model/o_polygo.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/o_signal.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "kelvoassert.h"
#include "messages.h"
#include "optionvariables.h"
#include "output/anyplotdevice.h"

#include <QColor>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ContactBoxMemo {
// Holds what the turned box is looked up by, and leaves out the centre on purpose, so that equal
// contacts at different places share one entry. The rules count by address only: a change inside
// the same rules object is not noticed while a scope lives.
struct cKey {
  const cDesignRules* rules;
  int kind;
  int32_t first, second, third;
  int flags;
  uint16_t rotation;
  bool operator==(const cKey& other) const
  {
    return rules == other.rules && kind == other.kind && first == other.first && second == other.second &&
           third == other.third && flags == other.flags && rotation == other.rotation;
  }
};
// The multiplication after each part makes the order count, so that swapped first and second
// values hash differently. The last shift folds high bits into the low ones.
struct cKeyHash {
  size_t operator()(const cKey& key) const
  {
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(key.rules));
    for (const int64_t part : {int64_t(key.kind), int64_t(key.first), int64_t(key.second), int64_t(key.third),
                               int64_t(key.flags), int64_t(key.rotation)})
      h = (h ^ uint64_t(part)) * 0x100000001b3ull;
    return size_t(h ^ (h >> 29));
  }
};
// Centres and boxes within this reach of the origin add up without wrapping round.
constexpr int32_t Reach = 1 << 29;
// Two values that pass lie strictly between -2^29 and 2^29, so their sum stays between -2^30 and
// 2^30 and fits an int32_t.
bool WithinReach(int32_t value)
{
  return value > -Reach && value < Reach;
}
// Innermost scope of this thread, or null when none is open; then no box is looked up or kept.
// Being per thread, it needs no lock.
thread_local oContact::cBoxMemoScope* Current = nullptr;
} // namespace ContactBoxMemo

struct oContact::cBoxMemoScope::cBoxes {
  std::unordered_map<ContactBoxMemo::cKey, cBox, ContactBoxMemo::cKeyHash> boxes;
  // The contacts of a package come in runs of one kind: the last kind found is asked
  // first. The map's entries stay where they are.
  ContactBoxMemo::cKey lastKey{};
  // Null until the first hit; lastKey means nothing before that.
  const cBox* lastBox = nullptr;
};

// Scopes nest: a new one starts with an empty map and hides the outer one, whose boxes are not
// searched meanwhile.
oContact::cBoxMemoScope::cBoxMemoScope() : m_boxes(new cBoxes), m_outer(ContactBoxMemo::Current)
{
  ContactBoxMemo::Current = this;
}

oContact::cBoxMemoScope::~cBoxMemoScope()
{
  // Restoring the outer scope is right only if scopes end in the reverse order of their start, as
  // local objects do.
  ContactBoxMemo::Current = m_outer;
}

// Gives the box turned about the origin, not yet moved to this contact, or null when the caller
// has to work it out. A caller must pass a hit through MovedToCentre. The pointer belongs to the
// current scope and ends with it.
const cBox* oContact::FindMemoBox(const cDesignRules* rules, const cBoxShape& shape) const
{
  using namespace ContactBoxMemo;
  // Only quarter turns move a box exactly: any other angle cuts the turned corners after
  // adding the centre.
  if (!Current || !rotation.IsRightAngle() || !WithinReach(x) || !WithinReach(y))
    return nullptr;
  cBoxMemoScope::cBoxes& memo = *Current->m_boxes;
  const cKey key{rules, shape.kind, shape.first, shape.second, shape.third, shape.flags, rotation.word};
  if (memo.lastBox && key == memo.lastKey)
    return memo.lastBox;
  const auto found = memo.boxes.find(key);
  if (found == memo.boxes.end())
    return nullptr;
  memo.lastKey = key;
  // An unordered_map keeps its elements in place when it grows, so this pointer survives later
  // insertions.
  memo.lastBox = &found->second;
  return memo.lastBox;
}

// Adds without an overflow check; FindMemoBox and PlaceAndKeep have tested the centre and the box
// against Reach beforehand.
cBox oContact::MovedToCentre(const cBox& box) const
{
  return cBox(box.left + x, box.bottom + y, box.right + x, box.top + y);
}

// Takes the unturned box around the origin and returns it turned and moved to the centre. The
// shape must name all that the box depends on besides rules and rotation, or another contact with
// an equal key would get a wrong box.
cBox oContact::PlaceAndKeep(const cDesignRules* rules, const cBoxShape& shape, cBox& box) const
{
  using namespace ContactBoxMemo;
  if (Current && rotation.IsRightAngle() && WithinReach(x) && WithinReach(y)) {
    // Turns a copy about the origin first, so that the stored box holds no position. A box of
    // -10..10 by -5..5 turned by a quarter becomes -5..5 by -10..10; for a centre at 100, 200 the
    // result is 95..105 by 190..210.
    cBox turned = box;
    turned.Transform(cTransformation(rotation, 0, 0));
    if (WithinReach(turned.left) && WithinReach(turned.bottom) && WithinReach(turned.right) &&
        WithinReach(turned.top)) {
      // An entry already there under this key stays as it is, since emplace does not overwrite.
      Current->m_boxes->boxes.emplace(
          cKey{rules, shape.kind, shape.first, shape.second, shape.third, shape.flags, rotation.word}, turned);
      return MovedToCentre(turned);
    }
  }
  // Other angles, far-off coordinates and calls without a scope are worked out in one step and not
  // kept.
  box.Transform(cTransformation(rotation, x, y));
  return box;
}

oContact::oContact(oAny* owner) : oAny(owner) {}

// The attached wires are not taken over: the new contact starts without a list, as after CopyFrom.
oContact::oContact(const oContact& other)
    : oAny(other),
      stop(other.stop),
      thermals(other.thermals),
      locked(other.locked),
      referencedAgain(other.referencedAgain),
      x(other.x),
      y(other.y),
      name(other.name),
      contactRef(other.contactRef),
      rotation(other.rotation)
{
}

oContact::~oContact()
{
  delete attachedWires;
}

const cDesignRules* oContact::GetRules() const
{
  const oDrawing* drawing = GetOwnerDrawing();
  return drawing ? drawing->GetDesignRules() : nullptr;
}

// Widens each side that is too short evenly about its middle and leaves the others alone. A side
// from 0 to 10 with 30 wanted lacks 20 and becomes -10 to 20. The 64-bit difference cannot
// overflow, and the new ends are held within DrawingAreaLimit.
void oContact::GrowBoxTo(cBox& box, int64_t width, int64_t height)
{
  const auto grow = [](int32_t& low, int32_t& high, int64_t wanted) {
    const int64_t missing = wanted - (int64_t(high) - low);
    if (missing > 0) {
      low = int32_t(std::max<int64_t>(low - missing / 2, -DrawingAreaLimit));
      high = int32_t(std::min<int64_t>(high + missing / 2, DrawingAreaLimit));
    }
  };
  grow(box.left, box.right, width);
  grow(box.bottom, box.top, height);
}

void oContact::ApplyPlacement(PrimitiveAttributeValues& record)
{
  PlaceFromRecord(record, rotation, x, y, true);
}

// Stop and thermals are written straight into the fields here, without the undo step that
// ChangeStop and ChangeThermals make.
void oContact::SetContact(int32_t ax, int32_t ay, cRotation aRotation, const QString& aName, bool aStop,
                          bool aThermals)
{
  SetCenter(ax, ay);
  SetRotation(aRotation);
  SetName(aName);
  stop = aStop;
  thermals = aThermals;
}

void oContact::GetProperties(PrimitiveAttributeValues& record, bool) const
{
  record.name = name;
  record.Mark(pkName);
  record.x1 = x, record.y1 = y;
  for (int kind : {pkPosition, pkX, pkY})
    record.Mark(kind);
  record.stop = stop;
  record.Mark(pkStop);
  record.thermals = thermals;
  record.Mark(pkThermals);
  record.rotation = rotation.word;
  record.Mark(pkRotation);
  // Asks IsLocked instead of the field, so that outside a library the record shows the lock of the
  // placing element.
  record.locked = IsLocked();
  record.Mark(pkLocked);
}

void oContact::ApplyStopAndThermals(PrimitiveAttributeValues& record)
{
  if (record.Take(pkStop))
    ChangeStop(record.stop);
  if (record.Take(pkThermals))
    ChangeThermals(record.thermals);
}

// A refused name does not hold back the rest: the placement is still applied, and false reports
// only the name.
bool oContact::ApplyNameAndPlacement(PrimitiveAttributeValues& record)
{
  bool result = true;
  if (record.Take(pkName) && !RenameIfFree(record.name))
    result = false;
  ApplyPlacement(record);
  return result;
}

// Outside a drawing with a current package a contact does not count as visible by itself, whatever
// the layer flags say.
bool oContact::IsVisible(const uint8_t* layerFlags) const
{
  const oDrawing* drawing = GetOwnerDrawing();
  if (!drawing || !drawing->GetCurrentPackage())
    return false;
  return oAny::IsVisible(layerFlags);
}

// A copy meant for a package takes the contact in any case; otherwise the general rule decides.
bool oContact::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  return buffer.toPackage || oAny::IsIncludedInCopy(buffer);
}

bool oContact::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  visitor.Visit(this, transformation);
  return true;
}

QString oContact::GetInfoText()
{
  return GetTypeName() + QStringLiteral(": ") + name;
}

void oContact::TransformUndoable(const cTransformation& transformation, bool)
{
  // The transformation is captured by value, so the stored action does not depend on the caller's
  // object.
  ModifyObjectUndoable(this, [this, transformation] { Transform(&transformation); });
}

// ---- picking and area selection ----

void oContact::CollectCentreHit(int32_t px, int32_t py, cPickList& picks, int32_t reference)
{
  if (!picks.Accepts(this))
    return;
  // Measured to the centre, not to the edge of the copper: a click 3 and 4 units off gives 5. The
  // subtraction is done in double so that far points cannot overflow.
  const int32_t distance = int32_t(VectorLength(double(px) - x, double(py) - y));
  picks.Add(this, ScalePickDistance(distance, reference));
}

uint32_t oContact::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                   const uint8_t* layerFlags, bool keep)
{
  // Only the centre decides; copper reaching into the area does not select the contact.
  return SelectPointInPolygon(this, x, y, x1, x2, y1, y2, polygon, layerFlags, keep);
}

// ---- drawing ----

bool oContact::PlaceDrawn(AnyPlotDevice& device, const cTransformation& transformation, int32_t& cx,
                          int32_t& cy, cTransformation& outline) const
{
  cx = x, cy = y;
  if (device.mode != 3 || device.IsScreen())
    transformation.TransformPoint(cx, cy);
  outline = transformation;
  cRotation own = rotation;
  outline.Move(own, x, y);
  return !device.IsScreenMode() || ReachesView(device, transformation, cx, cy);
}

// Null means that no labels are to be drawn: both name options are off, there is no window or
// display device, or the device is not in screen mode.
AnyPlotDevice* oContact::GetLabelCanvas() const
{
  if (!OptionVariables.padNames && !OptionVariables.signalNamesOnPads)
    return nullptr;
  const cDrawWindow* window = GetDrawWindow();
  AnyPlotDevice* canvas = window ? window->GetDisplayDevice() : nullptr;
  return canvas && canvas->IsScreenMode() ? canvas : nullptr;
}

// Counts the longer of the two names, not their sum: pad "12" on signal "GND" gives 3. An option
// that is off, or a contact without a signal, adds nothing.
int oContact::GetLabelLength() const
{
  int length = OptionVariables.padNames ? name.size() : 0;
  if (OptionVariables.signalNamesOnPads)
    if (const oSignal* signal = Signal())
      length = std::max(length, signal->GetName().size());
  return length;
}

void oContact::DrawLabelText(AnyPlotDevice& device, int32_t size, cRotation turn, int32_t cx, int32_t cy,
                             const QString& separator) const
{
  // Text that would stand on its head is turned by half a turn, so it stays readable at any
  // rotation of the contact.
  if (turn.IsUpsideDown(false, device.verticalTextMode != 0))
    turn.SetAngle(turn.GetAngle() + cRotation::HalfTurn);
  // A label too small to draw is not made either: a redraw of the whole board meets
  // every contact.
  if (size < 2 * device.GetMinTextSize())
    return;
  const QString text = GetLabelText(separator);
  if (text.isEmpty())
    return;
  QColor color;
  device.GetLayerColor(color, 21);
  device.TextColored(size, 8, tfProportional, cTransformation(turn, cx, cy), text, 0, alCenter,
                     size * 11 / 10, color);
}

// ---- thermals ----

cContour* oContact::CutThermalCross(tContourList area, int extension, int layer, int options, int32_t width,
                                    int32_t& spoke) const
{
  // Must be noted before the area is filled below, since afterwards both cases look alike.
  const bool fromAttached = bool(area);
  if (!area) {
    area.reset(NewContour(16384));
    if (!area || !AddToPolygonCalculator(*area, extension, layer, options))
      return nullptr;
  }
  tContourList rest = CutCross(area.get(), x, y, width, 64000000, rotation);
  if (!rest)
    return nullptr;
  spoke = width + 10;
  // Only an area handed in is split into pieces; if that yields nothing, the uncut remainder is
  // returned instead.
  if (fromAttached)
    if (cContour* pieces = TriangulateContours(rest.get(), true))
      return pieces;
  return rest.release();
}

QString oContact::GetLabelText(const QString& separator) const
{
  QString text;
  if (OptionVariables.padNames)
    text = name;
  if (OptionVariables.signalNamesOnPads)
    if (const oSignal* signal = Signal())
      text += separator + signal->GetName();
  return text;
}

// The parent decides whether the name is free; a contact without a parent takes any name. On
// refusal the user is told and the old name stays.
bool oContact::RenameIfFree(const QString& text)
{
  if (Parent() && !Parent()->AcceptsChild(this, text)) {
    ShowError(TR("Pad name '%1' already exists!").arg(text));
    return false;
  }
  ChangeName(text);
  return true;
}

void oContact::CopyFrom(const oContact& other)
{
  // Without this test, copying a contact onto itself would throw away its own attached list.
  if (&other == this)
    return;
  oAny::operator=(other);
  name = other.name;
  x = other.x;
  y = other.y;
  rotation = other.rotation;
  stop = other.stop;
  thermals = other.thermals;
  locked = other.locked;
  // The attached list is the package's derived data of one contact: a copy has none.
  ClearAttachedWires();
  contactRef = other.contactRef;
  referencedAgain = other.referencedAgain;
}

// The attached lists are not swapped, so each stays with its object.
void oContact::ExchangeContact(oContact& other)
{
  ExchangeAnyPart(other);
  std::swap(name, other.name);
  std::swap(x, other.x);
  std::swap(y, other.y);
  std::swap(rotation, other.rotation);
  std::swap(stop, other.stop);
  std::swap(thermals, other.thermals);
  std::swap(locked, other.locked);
  std::swap(contactRef, other.contactRef);
  std::swap(referencedAgain, other.referencedAgain);
}

// The container is made with the first wire, so a contact without attached wires carries just a
// null pointer.
void oContact::AttachWire(oAny* object)
{
  if (!attachedWires)
    attachedWires = new oContainer();
  attachedWires->Add(object);
}

void oContact::ClearAttachedWires()
{
  delete attachedWires;
  attachedWires = nullptr;
}

void oContact::UniteAttachedWiresBox(cBox& box) const
{
  if (attachedWires)
    box.Unite(attachedWires->GetBoundingBox());
}

void oContact::UniteAttachedWiresExtent(cBox& box) const
{
  if (!attachedWires)
    return;
  for (const oAny* wire : attachedWires->GetItems())
    box.Unite(wire->GetExtent());
}

// Goes through the reference to its owner, so a reference that has not joined a signal yet gives
// null.
oSignal* oContact::Signal() const
{
  if (!contactRef || !contactRef->Parent())
    return nullptr;
  return contactRef->Parent()->ToSignal();
}

void oContact::ChangeName(const QString& text)
{
  ChangeFieldUndoable(this, name, text);
}

void oContact::ChangeStop(bool on)
{
  ChangeFieldUndoable(this, stop, on);
}

void oContact::ChangeThermals(bool on)
{
  ChangeFieldUndoable(this, thermals, on);
}

// Draws just the attached wires, under the same transformation as the contact.
void oContact::Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
                    const cTransformation& transformation)
{
  if (!attachedWires)
    return;
  for (oAny* wire : attachedWires->GetItems())
    wire->Draw(device, settings, transformation);
}

// Copying, exchanging and writing need a concrete kind of contact, which must override them;
// reaching this version or the two below is an invalid call.
oAny* oContact::Duplicate() const
{
  AnyDetail::InvalidCall("oContact::Duplicate", "o_contac");
}

void oContact::Exchange(oAny*)
{
  AnyDetail::InvalidCall("oContact::Exchange", "o_contac");
}

void oContact::WriteXml(cXmlWriter&) const
{
  AnyDetail::InvalidCall("oContact::WriteXml", "o_contac");
}

// Compares name, place, rotation, stop and thermals. Lock, signal tie and attached wires do not
// count, and neither does the kind of contact.
bool oContact::Equals(const oAny* other) const
{
  const oContact* contact = other ? other->ToContact() : nullptr;
  return contact && contact->name == name && contact->x == x && contact->y == y &&
         contact->rotation == rotation && contact->stop == stop && contact->thermals == thermals;
}

// The point must be the exact centre, without tolerance. Layer 19 matches any contact, and a
// contact whose own layer is 17 matches any layer.
bool oContact::ConnectsAt(int32_t px, int32_t py, int layer) const
{
  if (px != x || py != y)
    return false;
  const int own = GetLayer();
  return layer == own || layer == 19 || own == 17;
}

namespace ContactDetail {
bool InLibraryDrawing(const oAny* object)
{
  const oDrawing* drawing = object->GetOwnerDrawing();
  const oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root && root->ToLibrary();
}
} // namespace ContactDetail

// The own field counts only in a library drawing. Elsewhere the nearest element among the owners
// answers, and without one the contact is unlocked.
bool oContact::IsLocked() const
{
  if (ContactDetail::InLibraryDrawing(this))
    return locked;
  // On a board the contact is locked with the element that places its package.
  for (const oAny* owner = Parent(); owner; owner = owner->Parent())
    if (owner->ToElement())
      return owner->IsLocked();
  return false;
}

// Outside a library drawing nothing changes, yet the result is still true.
bool oContact::SetLocked(bool on)
{
  if (ContactDetail::InLibraryDrawing(this))
    ChangeFieldUndoable(this, locked, on);
  return true;
}

// Expects cx and cy already transformed. Under a right-angled transformation a centre inside the
// view settles the matter without building the box; a centre outside needs the box, since the edge
// may still reach in.
bool oContact::ReachesView(const AnyPlotDevice& device, const cTransformation& transformation, int32_t cx,
                            int32_t cy) const
{
  const cBox& view = device.visibleBox;
  if (transformation.rotation.IsRightAngle() && cx >= view.left && cx <= view.right && cy >= view.bottom &&
      cy <= view.top)
    return true;
  cBox box = GetBoundingBox();
  box.Transform(transformation);
  return device.IsBoxVisible(box.left, box.bottom, box.right, box.top, 0);
}

bool oContact::IsHidden(AnyPlotDevice& device) const
{
  if (device.objectFilter[2])
    return true;
  return oAny::IsHidden(device);
}

// Changes the fields directly; TransformUndoable wraps it for undo. A null transformation leaves
// the contact alone and still counts as success.
bool oContact::Transform(const cTransformation* transformation)
{
  if (!transformation)
    return true;
  transformation->TransformPoint(x, y);
  const cRotation combined = cRotation::Concatenated(rotation, transformation->rotation);
  // Only the effective angle of the combined rotation is kept.
  rotation = cRotation(uint16_t(combined.GetEffectiveAngle()));
  return true;
}

// ---- XML ----

bool cContactXmlFields::Read(const QString& key, const QString& value, bool& valid)
{
  if (key == QLatin1String("x"))
    valid = ParseXmlPosition(value, x);
  else if (key == QLatin1String("y"))
    valid = ParseXmlPosition(value, y);
  else if (key == QLatin1String("name"))
    valid = ParseXmlObjectName(value, name, ncmPlain);
  else if (key == QLatin1String("stop"))
    valid = ParseXmlBoolKeeping(value, stop);
  else if (key == QLatin1String("thermals"))
    valid = ParseXmlBoolKeeping(value, thermals);
  else if (key == QLatin1String("locked"))
    valid = ParseXmlBoolKeeping(value, locked);
  else
    return false;
  return true;
}

// Takes over the contact: it ends up either in the owner or deleted, so the caller must not use
// its pointer without knowing which. With two pads named "1", the first stays and the second is
// reported and dropped.
void InsertXmlContact(cXmlReadContext& reader, oAny* owner, oContact* contact)
{
  const QString name = contact->GetNameText();
  QHash<QString, oAny*>& names = reader.GetNameTable(xntPads);
  if (name.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  } else if (names.contains(name)) {
    reader.ReportXmlRedefinition(name);
  } else {
    owner->Insert(contact);
    names.insert(name, contact);
    return;
  }
  delete contact;
}

// Either source may be null. Attached objects are moved by the transformation, while the contact's
// outline is taken where it stands. Objects that give no outline are skipped, and null means that
// nothing was found or united.
tContourList UniteAttachedOutlines(const oContact* contact, int extension, int layer, int options,
                                  const oContainer* container, const cTransformation& transformation)
{
  // Room for the finest rounded outline a single object gives.
  constexpr int32_t outlineRecords = 16384;
  std::vector<tContourList> outlines;
  auto addOutline = [&](const oAny* object, const cTransformation* move) {
    tContourList block(NewContour(outlineRecords));
    if (!block || !object->AddToPolygonCalculator(*block, extension, layer, options) || block->IsTerminator())
      return;
    if (move)
      block->Transform(*move);
    outlines.push_back(std::move(block));
  };
  if (container)
    for (const oAny* object : container->GetItems())
      if (object)
        addOutline(object, &transformation);
  if (contact)
    addOutline(contact, nullptr);
  if (outlines.empty())
    return nullptr;
  // These are borrowed pointers; the outlines vector must live until the union is done.
  std::vector<const cContour*> lists;
  for (const tContourList& block : outlines)
    lists.push_back(block.get());
  tContourList united = UniteContours(lists);
  if (!united || united->IsTerminator())
    return nullptr;
  return united;
}

tContourList UnitePolygonOutlines(const oContact* contact, int extension, int layer, int options,
                                  const oContainer* container, const cTransformation& transformation)
{
  if (!container || !contact)
    return nullptr;
  const oPolygon* polygon = nullptr;
  for (const oAny* object : container->GetItems()) {
    const oPolygon* candidate = object ? object->ToPolygon() : nullptr;
    if (!candidate)
      continue;
    // The layer is compared as it is after placing, so a mirrored transformation looks for the
    // polygon on the opposite layer. The first match is used and later polygons are ignored.
    int polygonLayer = candidate->GetLayer();
    if (transformation.rotation.IsMirrored())
      polygonLayer = GetMirroredLayer(candidate, polygonLayer);
    if (polygonLayer == layer) {
      polygon = candidate;
      break;
    }
  }
  if (!polygon)
    return nullptr;
  // Room for the finest rounded outline a single object gives.
  constexpr int32_t outlineRecords = 16384;
  std::vector<tContourList> outlines;
  auto addOutline = [&](const oAny* object) {
    tContourList block(NewContour(outlineRecords));
    if (block && object->AddToPolygonCalculator(*block, extension, layer, options) && !block->IsTerminator())
      outlines.push_back(std::move(block));
  };
  for (const oWire* wire : polygon->Wires()) {
    // Moves a copy, so that the polygon's own wire stays where it is.
    std::unique_ptr<oAny> copy(wire->Duplicate());
    copy->Transform(&transformation);
    addOutline(copy.get());
  }
  addOutline(contact);
  std::vector<const cContour*> lists;
  for (const tContourList& block : outlines)
    lists.push_back(block.get());
  // With nothing to subtract, this serves to merge the wire outlines and the contact into one set
  // of contours.
  const tContourList united = SubtractContours(lists, {});
  const cContour* outer = nullptr;
  // The loop runs to the end, so the last contour flagged as a polygon start is the one copied
  // out.
  for (const cContour* c = united.get(); c && !c->IsTerminator(); c = c->Next())
    if (c->GetFlags() & cContour::PolygonStart)
      outer = c;
  if (!outer)
    return nullptr;
  // Copies the points into a block of its own, because the united contours are freed on return.
  tContourList result(NewContour(outer->GetCount() + 1));
  if (!result)
    return nullptr;
  cContour* c = result.get();
  for (int32_t i = 0; i < outer->GetCount(); ++i)
    c->SetPoint(i, outer->GetPoint(i).x, outer->GetPoint(i).y);
  c->Records()[0] = outer->GetCount();
  c->Terminate();
  c->Reverse();
  return result;
}
