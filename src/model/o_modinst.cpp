/*
 * Keeps a module's frame and ports at a place on a sheet. An instance stores its origin, rotation,
 * name, offset and pointers to module and variant; size and ports are read from the module at each
 * use, so port positions must go through the placement before they are compared with sheet points.
 * The Change methods modify under undo and then send an event with a copy of the old state, while
 * the plain setters and Transform write the fields directly. In a drag, MarkAtPoint turns the
 * result of HitTestPorts into flags, DrawOrCollect shows the dragged shape and TransformUndoable
 * applies it to the module. Reading builds an instance completely and inserts it into the sheet
 * only after its names are resolved.
 */
#include "model/o_modinst.h"

#include "checks/o_projec.h"
#include "commands/commands.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_attribute.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_text.h"
#include "model/o_variant.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"
#include "settings.h"
#include "UI/Inspector/PropertySet.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ModInstDetail {

// The half sizes of an instance without module.
constexpr int32_t kDefaultHalfWidth = 4876800;
constexpr int32_t kDefaultHalfHeight = 3251200;
constexpr int32_t kFrameWidth = 243840;
constexpr int32_t kOriginHalf = 162560;
// A port counts as hit up to twice this distance.
constexpr int32_t kPortHitHalfDistance = 812800;
constexpr int32_t kNameSize = 650240;

// True for one or three quarter turns, where the module's width runs vertically on the sheet and
// callers have to swap half sizes.
bool QuarterTurned(cRotation rotation)
{
  const int angle = rotation.GetAngle();
  return angle == cRotation::QuarterTurn || angle == 3 * cRotation::QuarterTurn;
}

// The point turned back by the inverse of the rotation about the origin.
tPoint Unturned(cRotation rotation, tPoint point)
{
  cTransformation inverse(rotation, 0, 0);
  inverse.Invert();
  return inverse.TransformPoint(point);
}

// The squares are formed as doubles because the difference of two 32 bit coordinates can need 33
// bits, and its square would not fit 64. The result is cut to a whole number and capped at
// INT32_MAX: 3 and 4 give 5.
int32_t Distance(int64_t dx, int64_t dy)
{
  return int32_t(std::min<double>(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)), INT32_MAX));
}

} // namespace ModInstDetail

void oModInst::Set(int32_t x, int32_t y, cRotation rotation, const QString& name, oModule* module, oVariantDef* variant)
{
  SetName(name);
  m_module = module;
  m_variantDef = variant;
  // The placement must be set before the attribute is made, which copies origin and rotation from
  // the instance.
  SetPlacement(x, y, rotation);
  AddNameAttribute();
}

QString oModInst::GetModuleVariantName() const
{
  // The empty string stands for the module's own variant; the reader likewise takes an empty
  // variant name as no variant rather than as an error.
  return m_variantDef ? m_variantDef->GetName() : QString("");
}

QString oModInst::DerivePartName(const QString& name) const
{
  return MakeHierarchicalName(name, m_name, m_offset);
}

oAttribute* oModInst::FindAttribute(const QString& name, bool skipEmpty) const
{
  if (skipEmpty && name.isEmpty())
    return nullptr;
  // The iterator wants a list that is not const; the cast is for that alone, the loop changes
  // nothing. Children that are not attributes are passed over.
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (oAttribute* attribute = child->ToAttribute(); attribute && attribute->GetName() == name)
      return attribute;
  return nullptr;
}

// Expects that there is no NAME attribute yet, and places the new one by the current origin and
// rotation.
void oModInst::AddNameAttribute()
{
  if (FindAttribute(QStringLiteral("NAME"), false))
    ReportAssertion(QStringLiteral("FindAttribute(\"NAME\") == nullptr"), QString::fromLatin1(KELVO_SOURCE_FILE),
                    __LINE__);
  auto* attribute = new oAttribute(nullptr);
  attribute->Set(m_x, m_y, ModInstDetail::kNameSize, 8, tfProportional, m_rotation, 95, adValue,
                 QStringLiteral("NAME"), QString(), alBottomCenter);
  Add(attribute);
}

void oModInst::SyncNameAttribute()
{
  oAttribute* attribute = FindAttribute(QStringLiteral("NAME"), false);
  if (!attribute) {
    ReportAssertion(QStringLiteral("NameAttr"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    return;
  }
  const QString name = m_name;
  // An unchanged text makes no undo step. The lambda holds its own copy of the name, so it does
  // not depend on later changes of the instance.
  if (attribute->GetText() != name)
    ModifyObjectUndoable(attribute, [attribute, name] { attribute->SetText(name); });
}

bool oModInst::Smash()
{
  if (oAttribute* attribute = FindAttribute(QStringLiteral("NAME"), false)) {
    // The old text is redrawn while it still exists. It has to be removed before AddNameAttribute,
    // whose check would otherwise find it and report.
    attribute->Redraw(IdentityTransformation, nullptr);
    RemoveChild(attribute, true);
  } else {
    ReportAssertion(QStringLiteral("NameAttr"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  }
  AddNameAttribute();
  return true;
}

// The event points to the caller's local copy of the old state, so a receiver may use object2 only
// until HandleEvent returns.
void oModInst::SendChangeEvent(int type, const oModInst& before)
{
  cProjectEvent event(type, this);
  event.object2 = const_cast<oModInst*>(&before);
  event.text1 = event.text2 = event.text3 = QString("");
  HandleEvent(event);
}

void oModInst::ChangeName(const QString& name)
{
  if (name == m_name)
    return;
  // The copy is taken before the change, as the event needs the old name. The event goes out last,
  // when both the new name and the text of the NAME attribute are in place.
  const oModInst before(*this);
  ModifyObjectUndoable(this, [this, name] { SetName(name); });
  SyncNameAttribute();
  SendChangeEvent(peModInstRenamed, before);
}

void oModInst::ChangeOffset(int offset)
{
  if (offset == m_offset)
    return;
  const oModInst before(*this);
  ModifyObjectUndoable(this, [this, offset] { m_offset = offset; });
  // The offset enters the derived part names just as the instance name does, so a new offset is
  // announced as a rename.
  SendChangeEvent(peModInstRenamed, before);
}

void oModInst::ChangeModuleVariant(oVariantDef* variant)
{
  if (variant == m_variantDef)
    return;
  const oModInst before(*this);
  ModifyObjectUndoable(this, [this, variant] { m_variantDef = variant; });
  SendChangeEvent(peModInstVariantChanged, before);
}

oSchematicBase* oModInst::GetContainingSchematic() const
{
  // Climbs two levels, from the instance to its sheet and on to the sheet's owner. The result is
  // null when either level is absent, so callers have to check it.
  const oAny* sheet = Parent() ? Parent()->ToSheet() : nullptr;
  return sheet && sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
}

void oModInst::SetGroupsByName(const QStringList& names)
{
  LeaveGroupsNotNamed(names);
}

void oModInst::GetTransformation(cTransformation& transformation) const
{
  transformation = cTransformation(m_rotation, m_x, m_y);
}

void oModInst::ApplyPlacement(cTransformation& transformation) const
{
  // Move works on a copy of the rotation: TransformUndoable reads the combined rotation back from
  // that argument, and here the instance's own rotation must stay as it is.
  cRotation rotation = m_rotation;
  transformation.Move(rotation, m_x, m_y);
}

bool oModInst::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  if (visitor.Visit(this, transformation))
    oBounded::Accept(visitor, transformation);
  return true;
}

bool oModInst::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkName:
  case pkRotation:
  case pkPosition:
  case pkOffset:
  case pkModuleVariant:
  case pkGroupRefs:
    return true;
  default:
    // Other kinds belong to the module and are changed through the instance; without a module they
    // are refused.
    return m_module && m_module->CanChangeProperty(kind);
  }
}

// Hands the record to the module first and then takes the instance's own properties one by one. A
// refused name or offset makes the result false, but the properties after it are still applied.
bool oModInst::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  bool result = m_module ? m_module->ApplyPaintRoller(record) : true;
  if (record.Take(pkName)) {
    // An instance without a parent has no neighbours to clash with, so its name is accepted
    // unchecked. ChangeName itself does not check.
    if (!Parent() || Parent()->AcceptsChild(this, record.name)) {
      ChangeName(record.name);
    } else {
      ShowError(TR("Name '%1' already exists!").arg(record.name));
      result = false;
    }
  }
  if (record.Take(pkOffset)) {
    const oSchematicBase* owner = GetContainingSchematic();
    const oSchematic* schematic = nullptr;
    // The owner may be a module, so the search climbs until it meets the schematic that can check
    // the offset. Without a schematic the offset is taken unchecked.
    for (const oAny* object = owner; object && !schematic; object = object->Parent())
      schematic = object->ToSchematic();
    if (!schematic || schematic->CheckOffsetOfInstance(this, record.GetOffset(), true))
      ChangeOffset(record.GetOffset());
    else
      result = false;
  }
  if (record.Take(pkModuleVariant))
    ChangeModuleVariant(m_module ? m_module->GetVariantDefByIndex(record.GetModuleVariantIndex()) : nullptr);
  // Both are taken before the test, so that a rotation does not keep the position from being
  // taken, and the two are carried out in one step.
  const bool rotate = record.Take(pkRotation);
  const bool move = record.Take(pkPosition);
  if (rotate || move) {
    cRotation rotation = rotate ? cRotation(record.rotation) : m_rotation;
    const int32_t x = move ? record.GetPoint(1).NewX() : m_x;
    const int32_t y = move ? record.GetPoint(1).NewY() : m_y;
    // The target is handed over as a shift from the present origin: with m_x 100 and a recorded x
    // of 150 the shift is 50, and a rotation alone gives 0 and 0. The call stands left of the &&
    // so that it runs even when an earlier property was refused.
    result = PlaceTransformed(rotation, m_x, m_y, int32_t(int64_t(x) - m_x), int32_t(int64_t(y) - m_y), false,
                              nullptr) &&
             result;
  }
  if (record.Take(pkGroupRefs))
    SetGroupsByName(record.groups);
  return result;
}

void oModInst::RemoveChild(oAny* child, bool keepEmptyOwner)
{
  oBounded::RemoveChild(child, true);
}

bool oModInst::Equals(const oAny* other) const
{
  const oModInst* instance = other ? other->ToModInst() : nullptr;
  if (!instance || instance->m_name != m_name || instance->m_x != m_x || instance->m_y != m_y ||
      instance->m_offset != m_offset || instance->m_rotation != m_rotation)
    return false;
  // The modules may be two objects with equal content, so the pointers are only the quick test.
  // Two instances without module also match here.
  const bool sameModule = instance->m_module == m_module ||
                          (instance->m_module && m_module && m_module->Equals(instance->m_module));
  return sameModule && oStructured::Equals(other);
}

// Swaps the state member by member with another instance; null, another type or the instance
// itself leaves everything unchanged.
void oModInst::Exchange(oAny* other)
{
  oModInst* instance = other ? other->ToModInst() : nullptr;
  if (!instance || instance == this)
    return;
  ExchangeBounded(*instance);
  std::swap(m_name, instance->m_name);
  std::swap(m_module, instance->m_module);
  std::swap(m_variantDef, instance->m_variantDef);
  std::swap(m_offset, instance->m_offset);
  std::swap(m_x, instance->m_x);
  std::swap(m_y, instance->m_y);
  std::swap(m_rotation, instance->m_rotation);
  std::swap(m_hitPort, instance->m_hitPort);
}

QString oModInst::GetInfoText()
{
  // A port left by an earlier hit test takes over the text. Otherwise offset and variant appear
  // only when set, as in "Module instance: A, Offset: 100, Module: B".
  if (m_hitPort)
    return m_hitPort->GetInfoText();
  QString text = QStringLiteral("Module instance: ") + m_name;
  if (m_offset != 0)
    text += QStringLiteral(", Offset: %1").arg(m_offset);
  text += QStringLiteral(", Module: %1").arg(m_module ? m_module->GetName() : QString(""));
  if (m_variantDef)
    text += QStringLiteral(", Variant: %1").arg(m_variantDef->GetName());
  return text;
}

void oModInst::GetFramePosition(int& column, int& row) const
{
  // The cell packs the column into the high byte and the row into the low one: 0x0302 is column 3,
  // row 2.
  const uint16_t cell = GetFrameCell(this, 4);
  column = cell >> 8;
  row = cell & 0xFF;
}

QString oModInst::GetTextVariable(const QString& name, int* mode, bool option) const
{
  return name == QLatin1String("NAME") ? m_name : QString("");
}

QString oModInst::GetAttributeValue(const QString& name, bool skipOwnAttributes) const
{
  return GetTextVariable(name, nullptr, false);
}

void oModInst::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.name = m_name;
  record.Mark(pkName);
  record.SetOffset(m_offset);
  // The variant travels as an index into the module's variants, which ApplyPaintRoller turns back
  // with GetVariantDefByIndex; without a module it is 0.
  record.SetModuleVariantIndex(m_module ? m_module->GetVariantIndex(GetModuleVariantName()) : 0);
  record.x1 = m_x;
  record.y1 = m_y;
  for (int kind : {pkPosition, pkX, pkY})
    record.Mark(kind);
  record.rotation = m_rotation.word;
  record.Mark(pkRotation);
  if (IsGroupableType() && !GetGroupRefNames().isEmpty()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
  // The module adds its own properties to the same record, matching CanChangeProperty and
  // ApplyPaintRoller, which pass them on to the module.
  if (m_module)
    m_module->GetModuleProperties(record, true);
}

cLayerSet oModInst::GetSupportedProperties() const
{
  // The layer set serves here as a set of property numbers. BSEND closes the list, so new kinds go
  // before it.
  return cLayerSet{pkName, pkRotation, pkMirror, pkPosition, pkOffset, pkModuleVariant, cLayerSet::BSEND};
}

cLayerSet oModInst::GetContextCommands() const
{
  return cLayerSet{cmdDelete, cmdMirror, cmdMove, cmdName, cmdPort, cmdRotate, cmdShow, cmdReposition, cLayerSet::BSEND};
}

uint32_t oModInst::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                   const uint8_t* layerFlags, bool keep)
{
  return SelectByOrigin(m_x, m_y, x1, x2, y1, y2, polygon, layerFlags, keep);
}

// Changes the placement directly, without undo or event. A null transformation counts as no change
// and still succeeds.
bool oModInst::Transform(const cTransformation* transformation)
{
  if (!transformation)
    return true;
  cTransformation placement = *transformation;
  ApplyPlacement(placement);
  // With the placement applied inside the transformation, its offset is the image of the old
  // origin: a shift by 100, 0 takes the origin 50, 20 to 150, 20.
  m_x = placement.offsetX;
  m_y = placement.offsetY;
  m_rotation = placement.rotation;
  return true;
}

// ---- Geometry ----

int32_t oModInst::GetHalfWidth() const
{
  return m_module ? m_module->GetDx() / 2 : ModInstDetail::kDefaultHalfWidth;
}

int32_t oModInst::GetHalfHeight() const
{
  return m_module ? m_module->GetDy() / 2 : ModInstDetail::kDefaultHalfHeight;
}

bool oModInst::IsPartlyMarked() const
{
  const uint32_t marks = GetFlags() & ofPointMarks;
  return marks != 0 && marks != ofPointMarks;
}

cBox oModInst::GetFrameBox() const
{
  int32_t halfWidth = GetHalfWidth(), halfHeight = GetHalfHeight();
  if (ModInstDetail::QuarterTurned(m_rotation))
    std::swap(halfWidth, halfHeight);
  // The sums are formed in 64 bits. An unturned instance without module reaches 4876800 + 2576576
  // = 7453376 to each side of its origin.
  const int64_t w = int64_t(halfWidth) + kFrameMargin, h = int64_t(halfHeight) + kFrameMargin;
  return cBox(int32_t(m_x - w), int32_t(m_y - h), int32_t(m_x + w), int32_t(m_y + h));
}

cBox oModInst::GetBoundingBox() const
{
  // While an edge or port is dragged, the frame drawn can be larger than the stored size, so the
  // box covers the whole drawing area.
  if (IsPartlyMarked())
    return cBox(-DrawingAreaLimit, -DrawingAreaLimit, DrawingAreaLimit, DrawingAreaLimit);
  cBox box = GetFrameBox();
  box.Unite(oBounded::GetBoundingBox());
  return box;
}

// Edges are decided first, in the module's axes, and ports only for a point outside the middle.
// The hit port is reset on each call and stays null unless a port is near enough.
int oModInst::HitTestPorts(tPoint point)
{
  m_hitPort = nullptr;
  cRotation back;
  back.SetAngle(-m_rotation.GetAngle());
  cTransformation turn;
  // Turning the point back about the origin allows a comparison with the unturned width and
  // height.
  turn.Init(back, m_x, m_y, m_x, m_y);
  const tPoint q = turn.TransformPoint(point);
  const int32_t thirdWidth = (m_module ? m_module->GetDx() : 2 * ModInstDetail::kDefaultHalfWidth) / 3;
  const int32_t thirdHeight = (m_module ? m_module->GetDy() : 2 * ModInstDetail::kDefaultHalfHeight) / 3;
  int result = 0;
  // The middle reaches a third of the size to each side of the origin: with a width of 9000, a
  // point 3000 away is still in the middle and 3001 grabs the width edge. Beyond both limits, at a
  // corner, both flags are set.
  if (int64_t(q.x) > int64_t(m_x) + thirdWidth || int64_t(q.x) < int64_t(m_x) - thirdWidth)
    result |= ofGrabbedWidthEdge;
  if (int64_t(q.y) > int64_t(m_y) + thirdHeight || int64_t(q.y) < int64_t(m_y) - thirdHeight)
    result |= ofGrabbedHeightEdge;
  if (result == 0 || !m_module)
    return result;
  cTransformation placement;
  GetTransformation(placement);
  // Half distances are compared strictly, so a port must lie less than 1625600 from the point. The
  // nearest port wins, and the first of several equally near.
  int32_t best = ModInstDetail::kPortHitHalfDistance;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_module->GetPorts())); oAny* object = it.Current(); it.Next()) {
    int32_t cx = 0, cy = 0;
    object->GetCenter(cx, cy);
    // The port is placed on the sheet here, so it is compared with the point as given and not with
    // the one turned back.
    const tPoint c = placement.TransformPoint(tPoint(cx, cy));
    const int32_t half = ModInstDetail::Distance(int64_t(point.x) - c.x, int64_t(point.y) - c.y) / 2;
    if (half < best) {
      best = half;
      m_hitPort = object->ToPort();
    }
  }
  // A port replaces the edge flags, so a drag moves the port or resizes the module, but never
  // both.
  return m_hitPort ? int(ofGrabbedPort) : result;
}

oPort* oModInst::FindPortAt(int32_t x, int32_t y) const
{
  if (!m_module)
    return nullptr;
  cTransformation placement;
  GetTransformation(placement);
  for (cObjectListIterator it(const_cast<cObjectList&>(m_module->GetPorts())); oAny* object = it.Current(); it.Next()) {
    int32_t cx = 0, cy = 0;
    object->GetCenter(cx, cy);
    if (placement.TransformPoint(tPoint(cx, cy)) == tPoint(x, y))
      return object->ToPort();
  }
  return nullptr;
}

void oModInst::SetHitPort(oPort* port)
{
  m_hitPort = port;
  if (port)
    SetFlags(ofGrabbedPort);
  else
    ClearFlags(ofGrabbedPort);
}

bool oModInst::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                           uint8_t& outFlag)
{
  if (!HasFlags(ofMarked) && !(selectedOnly && HasFlags(ofSelectionTest)))
    return false;
  if (HasFlags(ofMarkedInside))
    return false;
  // The option bit permits grabbing an edge or port, but only beyond a quarter of the module's
  // smaller side: for 8000 by 4000 the limit is 1000. It is the same along both axes and so needs
  // no turning. A point nearer the origin goes on to the ordinary marking below.
  if (!selectedOnly && (options & 0x04000000) && m_module) {
    const int32_t quarter = std::min(m_module->GetDx(), m_module->GetDy()) / 4;
    if (std::llabs(int64_t(x) - m_x) > quarter || std::llabs(int64_t(y) - m_y) > quarter) {
      // HitTestPorts uses thirds, so between the quarter and the third it can still return 0. Then
      // no flag is added here, and the result depends on the point marks already set.
      if (const int grabbed = HitTestPorts(tPoint(x, y)))
        SetFlags(uint32_t(grabbed));
      const bool any = HasFlags(ofPointMarks);
      if (any)
        outFlag = 1;
      return any;
    }
  }
  bool result = oAny::MarkAtPoint(x, y, layers, selectedOnly, options, outFlag);
  // The call stands before the || so that it is made even when the first one has already
  // succeeded.
  result = oBounded::MarkAtPoint(x, y, layers, selectedOnly, options, outFlag) || result;
  oSheet* sheet = Parent() ? Parent()->ToSheet() : nullptr;
  if (sheet && m_module) {
    cTransformation placement;
    GetTransformation(placement);
    for (cObjectListIterator it(const_cast<cObjectList&>(m_module->GetPorts())); oAny* object = it.Current();
         it.Next()) {
      // A segment attached to one of the ports is marked at the port's placed point, so that what
      // is connected there is marked with the instance. The outcome does not enter the result.
      oSegment* segment = sheet->FindSegmentOfPortRef(this, object->ToPort());
      if (!segment)
        continue;
      int32_t cx = 0, cy = 0;
      object->GetCenter(cx, cy);
      const tPoint c = placement.TransformPoint(tPoint(cx, cy));
      uint8_t unused = 0;
      segment->MarkAtPoint(c.x, c.y, cLayerSet(segment->GetBus() ? 92 : 91), false, 0, unused);
    }
  }
  return result;
}

// A partial mark changes the module and leaves the instance where it is; otherwise the whole
// instance is moved and turned under undo.
void oModInst::TransformUndoable(const cTransformation& transformation, bool flag)
{
  if (IsPartlyMarked()) {
    if (!m_module)
      return;
    // The distance from the origin to the target, then turned into the module's axes, in which its
    // size and port sides are given.
    tPoint d(int32_t(int64_t(transformation.offsetX) - m_x), int32_t(int64_t(transformation.offsetY) - m_y));
    if (m_rotation.word != 0)
      d = ModInstDetail::Unturned(m_rotation, d);
    const int32_t w = m_module->GetDx(), h = m_module->GetDy();
    if (HasFlags(ofGrabbedPort) && m_hitPort) {
      int side = 0;
      int32_t coord = 0;
      GetPortSideAndCoordinate(d.x, d.y, -(w / 2), -(h / 2), w / 2, h / 2, side, coord);
      m_hitPort->SetPlacement(side, coord);
    } else {
      // The frame stays centred on its origin, so the new size is twice the distance: origin 1000
      // and target 4000 give a width of 6000. The 64 bit steps and the cap keep extreme distances
      // in range. The side not grabbed keeps its size.
      const auto twice = [](int32_t v) { return int32_t(std::min<int64_t>(2 * std::llabs(int64_t(v)), INT32_MAX)); };
      m_module->SetSize(HasFlags(ofGrabbedWidthEdge) ? twice(d.x) : w, HasFlags(ofGrabbedHeightEdge) ? twice(d.y) : h);
    }
    // Size and ports belong to the module, so the change shows in its other instances too.
    m_module->NotifyInstances(nullptr);
    return;
  }
  const tPoint centre = transformation.TransformPoint(tPoint(m_x, m_y));
  cTransformation turn = transformation;
  cRotation rotation = m_rotation;
  // With no shift given, Move serves only to combine the rotations, and leaves the result in the
  // local variable that the lambda stores.
  turn.Move(rotation, 0, 0);
  ModifyObjectUndoable(this, [this, centre, rotation] { SetPlacement(centre.x, centre.y, rotation); });
}

void oModInst::CollectHits(int32_t x, int32_t y, cPickList& picks)
{
  // A hit port left from before would otherwise still decide what GetInfoText and DrawWithSettings
  // show.
  m_hitPort = nullptr;
  if (picks.Accepts(this)) {
    int32_t distance = ScalePickDistance(ModInstDetail::Distance(int64_t(x) - m_x, int64_t(y) - m_y));
    int64_t h = std::llabs(int64_t(x) - m_x), v = std::llabs(int64_t(y) - m_y);
    if (ModInstDetail::QuarterTurned(m_rotation))
      std::swap(h, v);
    // From here h and v tell how far the point lies beyond the frame's edges, negative inside. The
    // swap above has to come first, since the half sizes are unturned.
    h -= GetHalfWidth();
    v -= GetHalfHeight();
    int64_t outline;
    if (h >= 0 && v >= 0)
      outline = std::max(h, v);
    else if (h >= 0)
      outline = h;
    else if (v >= 0)
      outline = v;
    else
      outline = std::min(-h, -v);
    if (outline < distance) {
      distance = int32_t(outline);
      // Ports are tried only for a point closer to the outline than a stub's length, and can only
      // lower the distance.
      if (outline < oPort::kStubLength && m_module) {
        cTransformation placement;
        GetTransformation(placement);
        for (cObjectListIterator it(const_cast<cObjectList&>(m_module->GetPorts())); oAny* object = it.Current();
             it.Next()) {
          int32_t cx = 0, cy = 0;
          object->GetCenter(cx, cy);
          const tPoint c = placement.TransformPoint(tPoint(cx, cy));
          distance = std::min(distance, ModInstDetail::Distance(int64_t(x) - c.x, int64_t(y) - c.y));
        }
      }
    }
    picks.Add(this, distance);
  }
  // The children are offered even when the pick list does not accept the instance itself.
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    child->CollectHits(x, y, picks);
}

void oModInst::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  DrawOrCollect(nullptr, &device, settings, transformation);
}

void oModInst::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  if (!m_hitPort) {
    oBounded::DrawWithSettings(device, transformation);
    return;
  }
  // A hit port is drawn alone in place of the instance. Its coordinates are the module's, so the
  // placement has to be applied first.
  cTransformation placement = transformation;
  ApplyPlacement(placement);
  m_hitPort->DrawWithSettings(device, placement);
}

// Works out centre, size and port placement, either from a drag or from the transformation, then
// gives the frame to the collector or the device. Ports go to the device only.
void oModInst::DrawOrCollect(cFrameCollector* collector, AnyPlotDevice* device, const cDrawingSettings* settings,
                             const cTransformation& transformation)
{
  using namespace ModInstDetail;
  const bool frameShown = !settings || settings->GetLayerInfo().IsShown(90);
  cTransformation portPlacement;
  int32_t cx = m_x, cy = m_y;
  int32_t w = m_module ? m_module->GetDx() : 2 * kDefaultHalfWidth;
  int32_t h = m_module ? m_module->GetDy() : 2 * kDefaultHalfHeight;
  std::unique_ptr<oPort> draggedPort;
  // A dragged edge or port leaves the instance where it stands, so cx and cy keep the stored
  // origin and the transformation only tells how far the drag has gone.
  if (!collector && IsPartlyMarked() && (!device || device->IsDrawingCarriedObjects())) {
    tPoint c(0, 0);
    if (HasFlags(ofMarked) && m_rotation.word != 0) {
      const tPoint back = Unturned(m_rotation, tPoint(m_x, m_y));
      c = tPoint(m_x - back.x, m_y - back.y);
    }
    // For an unturned instance c is 0 and the offset itself is the distance from the centre: 3000
    // with the width edge grabbed gives w 6000.
    tPoint m(int32_t(int64_t(transformation.offsetX) - c.x), int32_t(int64_t(transformation.offsetY) - c.y));
    if (m_rotation.word != 0)
      m = Unturned(m_rotation, m);
    if (HasFlags(ofGrabbedWidthEdge))
      w = int32_t(std::min<int64_t>(2 * std::llabs(int64_t(m.x)), INT32_MAX));
    if (HasFlags(ofGrabbedHeightEdge))
      h = int32_t(std::min<int64_t>(2 * std::llabs(int64_t(m.y)), INT32_MAX));
    GetTransformation(portPlacement);
    if (HasFlags(ofGrabbedPort) && m_hitPort) {
      int side = 0;
      int32_t coord = 0;
      GetPortSideAndCoordinate(m.x, m.y, -(w / 2), -(h / 2), w / 2, h / 2, side, coord);
      // The drag shows a copy, so the module's port stays untouched until TransformUndoable places
      // it. The original is still drawn with the other ports.
      draggedPort = std::make_unique<oPort>(*m_hitPort);
      draggedPort->AssignPlacement(side, coord);
    }
  } else {
    if (device && device->mode != 3)
      transformation.TransformPoint(m_x, m_y, cx, cy);
    portPlacement = transformation;
    ApplyPlacement(portPlacement);
  }
  // Up to here w and h follow the module's axes, as the drag needs them. The combined rotation
  // decides, so a turn in the transformation counts as well.
  if (QuarterTurned(portPlacement.rotation))
    std::swap(w, h);
  // An edge dragged onto the centre would give 0; with at least 2 the halves are 1 or more and the
  // frame keeps four distinct corners.
  w = std::max(w, 2);
  h = std::max(h, 2);
  const int32_t left = cx - w / 2, right = cx + w / 2, bottom = cy - h / 2, top = cy + h / 2;
  // A corner lies at most about 1.42 times the larger half side from the centre, so three times
  // leaves room around the frame. Being off screen skips the frame and the children, not the
  // ports.
  const bool offScreen = device && device->mode == 0 && !device->IsCircleVisible(cx, cy, 3 * (std::max(w, h) / 2));
  if (!offScreen) {
    if (frameShown) {
      const tPoint corners[] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
      for (int i = 0; i < 4; ++i) {
        // The remainder closes the outline: for i = 3 the line runs from the top left corner back
        // to the first.
        const tPoint a = corners[i], b = corners[(i + 1) % 4];
        if (collector) {
          auto wire = std::make_unique<oWire>(nullptr);
          wire->Set(a.x, a.y, b.x, b.y, kFrameWidth, 90, 0);
          collector->wires.push_back(std::move(wire));
        } else if (device) {
          device->Line(a.x, a.y, b.x, b.y, kFrameWidth, 90);
        }
      }
    }
    if (collector) {
      for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
        const oAttribute* attribute = child->ToAttribute();
        // Only attributes with reserved names become texts; the others are left out of the
        // collection.
        if (!attribute || !IsReservedAttributeName(attribute->GetName()))
          continue;
        int32_t ax = 0, ay = 0;
        attribute->GetCenter(ax, ay);
        auto text = std::make_unique<oText>(this);
        text->Set(ax, ay, attribute->GetSize(), attribute->GetRatio(), attribute->GetEffectiveFont(false),
                  attribute->GetRotation(), attribute->GetLayer(),
                  FormatAttributeText(attribute->GetName(), attribute->GetDisplay(), attribute->GetEffectiveValue()),
                  attribute->GetAlignment());
        collector->texts.push_back(std::move(text));
      }
      return;
    }
    if (device) {
      if (CachedOptions.showPartOrigins && device->mode == 0 && frameShown) {
        device->Line(cx - kOriginHalf, cy, cx + kOriginHalf, cy, 0, 90);
        device->Line(cx, cy - kOriginHalf, cx, cy + kOriginHalf, 0, 90);
      }
      for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
        child->Draw(*device, settings, transformation);
    }
  }
  if (collector || !device || !m_module)
    return;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_module->GetPorts())); oAny* object = it.Current(); it.Next())
    object->ToPort()->DrawOrCollect(nullptr, device, settings, portPlacement);
  if (draggedPort)
    draggedPort->DrawOrCollect(nullptr, device, settings, portPlacement);
  if (m_previewPort)
    m_previewPort->DrawOrCollect(nullptr, device, settings, portPlacement);
}

void oModInst::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, true))
    return;
  writer << "<moduleinst" << XmlStringAttribute("name", m_name)
         << XmlStringAttribute("module", m_module ? m_module->GetName() : QString(""))
         << XmlStringAttribute("modulevariant", GetModuleVariantName(), QString("")) << m2s("x", m_x) << m2s("y", m_y)
         << XmlIntAttributeDefault("offset", m_offset, 0) << XmlRotationAttribute("rot", m_rotation);
  if (IsGroupableType() && HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    // The writer is told that persistent groups were used only when they are really written.
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  // Without children the tag is closed at once. From file version 9.2 on, such an instance is read
  // back without a NAME attribute, as the reader adds none.
  if (GetChildren().IsEmpty()) {
    writer << "/>\n";
    return;
  }
  writer << ">\n";
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    child->WriteXml(writer);
  writer << "</moduleinst>\n";
}

namespace ModInstDetail {

// Enters the reader for the element while static objects are initialised. The returned true only
// gives the constant a value.
const bool kModInstReaderRegistered = [] {
  oSheet::ChildReaders().Register(QStringLiteral("moduleinst"), ReadXmlModuleInstance);
  return true;
}();

} // namespace ModInstDetail

// Collects attributes and children first, resolves the names afterwards and reports the first
// fault it meets. The instance is handed over by Insert at the end; until then this function has
// to delete it on failure.
void ReadXmlModuleInstance(cXmlReadContext& reader, oAny* sheet)
{
  auto* instance = new oModInst(sheet);
  QString name, moduleName, variantName, groups;
  int32_t x = 0, y = 0;
  int offset = 0;
  bool smashed = false;
  cRotation rotation;
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    if (attribute == QLatin1String("name")) {
      valid = ParseXmlObjectName(value, name, 0);
    } else if (attribute == QLatin1String("module")) {
      valid = ParseXmlObjectName(value, moduleName, 0);
    } else if (attribute == QLatin1String("modulevariant")) {
      valid = ParseXmlString(value, variantName);
    } else if (attribute == QLatin1String("x")) {
      valid = ParseXmlPosition(value, x);
    } else if (attribute == QLatin1String("y")) {
      valid = ParseXmlPosition(value, y);
    } else if (attribute == QLatin1String("offset")) {
      int parsed = 0;
      // Only whole hundreds are valid: 200 is taken, 150 is refused. The value is parsed aside, so
      // a refused one leaves the offset at 0.
      valid = ParseXmlInt(value, parsed) && parsed % 100 == 0;
      if (valid)
        offset = parsed;
    } else if (attribute == QLatin1String("smashed")) {
      valid = ParseXmlBoolKeeping(value, smashed);
    } else if (attribute == QLatin1String("rot")) {
      cRotation parsed;
      valid = ParseRotation(value, parsed) && parsed.IsRightAngle();
      if (valid)
        rotation = parsed;
    } else if (attribute == QLatin1String("grouprefs")) {
      groups = value;
    } else {
      return false;
    }
    return true;
  });
  instance->SetPlacement(x, y, rotation);
  instance->SetOffset(offset);
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() == QLatin1String("attribute"))
      ReadXmlAttribute(reader, instance);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  // An instance shows its name and nothing else.
  std::vector<oAny*> others;
  for (cObjectListIterator it(const_cast<cObjectList&>(instance->GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->GetName() != QLatin1String("NAME"))
      others.push_back(child);
  // The children are gathered first and removed in a second loop, so the list does not change
  // under the iterator. Take detaches a child, which must then be deleted here.
  for (oAny* child : others) {
    instance->Take(child);
    delete child;
  }
  const oSchematicBase* owner = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
  const oSchematic* schematic = nullptr;
  // The sheet may belong to a module, so the search climbs to the schematic, where the modules are
  // found by name.
  for (const oAny* object = owner; object && !schematic; object = object->Parent())
    schematic = object->ToSchematic();
  oModule* module = schematic ? schematic->FindModule(moduleName) : nullptr;
  oVariantDef* variant = module && !variantName.isEmpty() ? module->FindVariantDef(variantName) : nullptr;
  // An error from the parsing above keeps the later checks from adding another one; the empty
  // branch is meant for that.
  if (reader.hasError()) {
  } else if (name.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  } else if ((owner && owner->FindModInst(name)) || sheet->ToSheet()->FindModInst(name)) {
    reader.ReportXmlRedefinition(name);
  } else if (owner && owner->ToModule() && offset != 0) {
    reader.RaiseXmlError(TR("Invalid offset of Module instance '%1' in module '%2'.").arg(name, moduleName));
  } else if (!module) {
    reader.ReportXmlUndefinedReference(QStringLiteral("module"), moduleName);
  } else if (!variantName.isEmpty() && !variant) {
    reader.ReportXmlUndefinedReference(QStringLiteral("modulevariant"), variantName);
  }
  if (reader.hasError()) {
    delete instance;
    return;
  }
  instance->SetName(name);
  instance->SetModule(module);
  instance->SetVariantDef(variant);
  const cXmlFileVersion version = reader.GetFileVersion();
  // Files before 9.2 did not store the NAME attribute of their instances.
  if (!smashed && (version.major << 8 | version.minor) < 0x0902)
    instance->AddNameAttribute();
  if (!groups.isEmpty())
    instance->SetGroupRefsFromNamesAfterLoad(groups);
  sheet->Insert(instance);
}

void oModInst::SelectContents()
{
  if (!HasFlags(ofSelectionTest))
    return;
  // The module marks its contents first, then the flag is set on the instance and everything below
  // it. An instance without the selection test flag pulls nothing in.
  if (m_module)
    m_module->SelectContents();
  SetFlagsRecursive(ofContainsSelected, true);
}
