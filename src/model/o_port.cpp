/*
 * Implements a port on the frame of a module: its name with the bus members derived from it, its
 * placement, undoable edits, drawing and XML. The name drives the member table, which SetName
 * rebuilds and the bus lookups and validity test read. Side and coordinate become a frame point
 * through the module, and GetCenter steps outward from there to the connection point, which moving
 * and drawing both measure from. Edits to a placed port must take the sheets along: SetPlacement
 * shifts the attached connections before the port, and ChangeName announces the references as
 * removed before the rename and as inserted after it. The XML reader instead sets the values
 * directly on a new port and then inserts it.
 */
#include "model/o_port.h"

#include "checks/o_projec.h"
#include "font/textlayout.h"
#include "geometry/busnames.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "optionvariables.h"
#include "output/anyplotdevice.h"
#include "settings.h"
#include "UI/Inspector/PropertySet.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdlib>

// Indexed by the side value and used for both writing and reading XML, so order and spelling are
// part of the file format.
const char* const PortSideWords[] = {"bottom", "right", "top", "left", nullptr};

namespace PortDetail {

// The directions a port takes: the pin directions up to "hiz".
const char* const kDirectionWords[] = {"nc", "in", "out", "io", "oc", "pwr", "pas", "hiz", nullptr};
// Counts the words before the terminating null; it bounds the index wherever a direction is looked
// up for display, so it must grow with the table.
constexpr int kPortDirections = 8;

// With 320000 units to the millimetre this is 0.0254 mm, one mil, the step in which the arrows are
// laid out.
constexpr int32_t kMil = 8128;
// 30 mils wide; the bus arrows start 14 mils off the axis so that they meet the edge of this stub,
// 15 mils out.
constexpr int32_t kBusStubWidth = 243840;
constexpr int32_t kNameSize = 487680;
constexpr int32_t kDirectionSize = 276352;
constexpr int32_t kMarkerRadius = 316992;
constexpr int32_t kMarkerCircleDiameter = 1381760; // 4.318 mm
// The name starts 0.7112 mm inside the frame and sits 0.762 mm off the port's axis.
constexpr int32_t kNameAlong = 1853184; // from the connection point
constexpr int32_t kNameAcross = -243840;
constexpr int32_t kDirectionOffset = 113792;

// The bus form NAME[first..last] of a port name.
const QRegularExpression& BusForm()
{
  // Anchored at both ends, so the whole name must have the form: "D[0..7]" gives the captures D, 0
  // and 7, while "D[0..7]X" and "[0..7]" do not match. Built once, on first use.
  static const QRegularExpression form(QStringLiteral("^(%1)\\[(\\d+)\\.\\.(\\d+)\\]$").arg(QStringLiteral("[^,\\[\\]]+")));
  return form;
}

// Every sheet that holds an instance of the module, once, with the instances on it.
QHash<oSheet*, QList<oModInst*>> SheetsWithInstances(const oModule* module)
{
  QHash<oSheet*, QList<oModInst*>> sheets;
  const oSchematic* schematic = module ? module->GetTopSchematic() : nullptr;
  if (!schematic)
    return sheets;
  for (oModInst* instance : schematic->GetModuleInstances(module))
    if (oSheet* sheet = instance->Parent() ? instance->Parent()->ToSheet() : nullptr)
      sheets[sheet] << instance;
  return sheets;
}

// Every port reference to the port in the segments of the nets, then the busses, of
// the sheets that hold instances of its module.
QList<oPortRef*> CollectPortRefs(const oModule* module, const oPort* port)
{
  QList<oPortRef*> references;
  // Keyed by sheet, so a sheet with several instances of the module is searched once and its
  // references are not listed twice. The order of the sheets is that of the hash, hence
  // unspecified.
  const auto sheets = SheetsWithInstances(module);
  for (auto it = sheets.begin(); it != sheets.end(); ++it)
    for (cObjectList* owners : {&it.key()->GetNets(), &it.key()->GetBusses()})
      for (cObjectListIterator owner(*owners); oAny* netOrBus = owner.Current(); owner.Next())
        for (cObjectListIterator segments(const_cast<cObjectList&>(netOrBus->ToBounded()->GetChildren()));
             oAny* segment = segments.Current(); segments.Next())
          for (cObjectListIterator children(const_cast<cObjectList&>(segment->ToBounded()->GetChildren()));
               oAny* child = children.Current(); children.Next())
            if (oPortRef* reference = child->ToPortRef(); reference && reference->GetPort() == port)
              references << reference;
  return references;
}

// Without settings every layer counts as shown.
bool LayerShown(const cDrawingSettings* settings, int layer)
{
  return !settings || settings->GetLayerInfo().IsShown(layer);
}

} // namespace PortDetail

QList<oPortRef*> CollectPortReferences(const oModule* module, const oPort* port)
{
  return PortDetail::CollectPortRefs(module, port);
}

oModule* oPort::GetModule() const
{
  return Parent() ? Parent()->ToModule() : nullptr;
}

void oPort::SetName(const QString& name)
{
  m_name = name;
  UpdateBusMembers();
}

// Must run after each change of the name, because the members are stored rather than computed on
// demand. They are cleared first, so a plain net name ends up with none.
void oPort::UpdateBusMembers()
{
  m_members.clear();
  const QRegularExpressionMatch match = PortDetail::BusForm().match(m_name);
  if (!match.hasMatch())
    return;
  // The pattern accepts any number of digits, so the conversion itself can overflow; the flags
  // catch that.
  bool firstOk = false, lastOk = false;
  const qlonglong first = match.captured(2).toLongLong(&firstOk);
  const qlonglong last = match.captured(3).toLongLong(&lastOk);
  // Indexes no bus name can hold make a net port with an invalid name rather than a
  // member list without end.
  if (!firstOk || !lastOk || first > kMaxBusIndex || last > kMaxBusIndex)
    return;
  // Maps each member name to its index text, both ends included: "D[0..2]" gives D0 to 0, D1 to 1
  // and D2 to 2. A range whose first index exceeds its last adds nothing.
  const QString base = match.captured(1);
  for (qlonglong i = first; i <= last; ++i)
    m_members.insert(base + QString::number(i), QString::number(i));
}

// A net port has a single member, its own name.
bool oPort::IsBusMember(const QString& name) const
{
  return IsBusPort() ? m_members.contains(name) : name == m_name;
}

// Compares the index ranges as text: port "D[0..7]" fits bus "DATA[0..7]" because it ends in
// "[0..7]", but not "DATA[0..3]". The bus needs at least one character before the bracket.
bool oPort::IsCompatibleBus(const QString& busName) const
{
  const int bracket = busName.indexOf(QLatin1Char('['));
  return bracket > 0 && m_name.endsWith(busName.mid(bracket));
}

// Swaps the base name and keeps the index: member D3 of port "D[0..7]" on bus "DATA[0..7]" becomes
// DATA3. Answers an empty string for an unknown member or a bus with another range.
QString oPort::MapMemberToBus(const QString& member, const QString& busName) const
{
  const auto it = m_members.constFind(member);
  const int bracket = busName.indexOf(QLatin1Char('['));
  if (it == m_members.constEnd() || bracket <= 0 || !IsCompatibleBus(busName))
    return QString("");
  return busName.left(bracket) + it.value();
}

QStringList oPort::GetMemberNames() const
{
  QStringList names;
  AppendMemberNames(names);
  return names;
}

// Names already in the list keep their position and are not added again. A port without members
// adds nothing.
void oPort::AppendMemberNames(QStringList& list) const
{
  // Sorting goes by the numeric index, since text order would put D10 before D2.
  QStringList names = m_members.keys();
  // The hash has no order of its own: members are added by index.
  std::sort(names.begin(), names.end(),
            [this](const QString& a, const QString& b) { return m_members.value(a).toInt() < m_members.value(b).toInt(); });
  for (const QString& name : names)
    if (!list.contains(name))
      list << name;
}

// A comma or bracket is acceptable only as part of a bus form that was recognized; "D[0.." stays a
// net name and is therefore refused.
bool oPort::HasValidName() const
{
  static const QRegularExpression reserved(QStringLiteral("[,\\[\\]]"));
  return IsBusPort() || !m_name.contains(reserved);
}

bool oPort::IsValidPortName(const QString& name)
{
  if (!IsValidObjectName(name, QString(), nullptr, ncmPlain))
    return false;
  // A temporary port without owner runs the same parsing as a real one, so the check cannot drift
  // from what SetName accepts as a bus.
  oPort probe;
  probe.SetName(name);
  return probe.HasValidName();
}

// The unit vector pointing out of the frame, with y growing towards the top. Values other than the
// first three sides count as left.
tPoint oPort::SideVector(int side)
{
  switch (side) {
  case psBottom:
    return tPoint(0, -1);
  case psRight:
    return tPoint(1, 0);
  case psTop:
    return tPoint(0, 1);
  default:
    return tPoint(-1, 0);
  }
}

// The side vector turned a quarter turn counterclockwise: right (1, 0) gives (0, 1).
tPoint oPort::SidePerpendicular(int side)
{
  const tPoint s = SideVector(side);
  return tPoint(-s.y, s.x);
}

tPoint oPort::GetFramePoint() const
{
  if (const oModule* module = GetModule())
    return module->GetFramePoint(m_side, m_coord);
  // A port outside a module is measured against the frame of a default module, so its position is
  // still defined.
  oModule defaults;
  return defaults.GetFramePoint(m_side, m_coord);
}

// Despite the name this is the outer end of the stub, where a wire connects, not the middle of the
// port.
void oPort::GetCenter(int32_t& x, int32_t& y) const
{
  const tPoint frame = GetFramePoint();
  const tPoint s = SideVector(m_side);
  x = frame.x + kStubLength * s.x;
  y = frame.y + kStubLength * s.y;
}

// Turns the local x axis to run from the connection point into the frame: 0 for a left port, whose
// inside lies to the right, and 1024, a quarter turn, for a bottom port, whose inside lies above.
cRotation oPort::GetRotation() const
{
  switch (m_side) {
  case psBottom:
    return cRotation(1024);
  case psRight:
    return cRotation(2048);
  case psTop:
    return cRotation(3072);
  default:
    return cRotation(0);
  }
}

tPoint oPort::GetConnection(const cTransformation& transformation, int& side) const
{
  int32_t x = 0, y = 0;
  GetCenter(x, y);
  const tPoint point = transformation.TransformPoint(tPoint(x, y));
  // Only the rotation is applied, since a direction must not be shifted by the offsets.
  const cTransformation turn(transformation.rotation, 0, 0);
  // The side vector is lengthened because points have integer coordinates: a unit vector turned by
  // a few degrees could round back onto an axis and pass for a side.
  constexpr int32_t unit = 1000;
  const tPoint s = SideVector(m_side);
  const tPoint turned = turn.TransformPoint(tPoint(s.x * unit, s.y * unit));
  // Stays -1 when the turned port faces none of the four sides, for example after a turn of 45
  // degrees, so callers must expect it.
  side = -1;
  for (int candidate = psLeft; candidate >= psBottom; --candidate) {
    const tPoint v = SideVector(candidate);
    if (turned == tPoint(v.x * unit, v.y * unit)) {
      side = candidate;
      break;
    }
  }
  return point;
}

void oPort::SetPlacement(int side, int32_t coord)
{
  if (side == m_side && coord == m_coord)
    return;
  int32_t oldX = 0, oldY = 0, newX = 0, newY = 0;
  GetCenter(oldX, oldY);
  // The target position is worked out on a copy, so the distance is known while the port itself is
  // still in its old place.
  oPort moved(*this);
  moved.AssignPlacement(side, coord);
  moved.GetCenter(newX, newY);
  oModule* module = GetModule();
  // The connections move by the same distance as the connection point, which keeps them attached.
  // A module without a schematic as parent has none to move.
  if (oSchematicBase* schematic = module && module->Parent() ? module->Parent()->ToSchematicBase() : nullptr)
    schematic->MovePortConnections(newX - oldX, newY - oldY, module, this);
  ModifyObjectUndoable(this, [this, side, coord] { AssignPlacement(side, coord); });
}

bool oPort::CanChangeProperty(int kind) const
{
  return kind == pkDirection || kind == pkName;
}

void oPort::ChangeDirection(int value)
{
  ChangeFieldUndoable(this, m_direction, value);
}

void oPort::ChangeName(const QString& name)
{
  if (name == m_name)
    return;
  // Collected once and used for both rounds of events, so each removal is matched by an insertion
  // of the same reference.
  const QList<oPortRef*> references = PortDetail::CollectPortRefs(GetModule(), this);
  const auto send = [this](int type, oPortRef* reference) {
    cProjectEvent event(type, reference);
    event.text1 = event.text2 = event.text3 = QString("");
    HandleEvent(event);
  };
  // The removal has to be sent while the port still has its old name, and the insertion after the
  // rename; handlers that read the name then see the one that fits their event.
  for (oPortRef* reference : references)
    send(pePortRefRemoving, reference);
  ModifyObjectUndoable(this, [this, name] { SetName(name); });
  for (oPortRef* reference : references)
    send(pePortRefInserted, reference);
  NotifyChanged(nullptr);
}

// Answers false when the name is refused. The direction is applied before that and stays changed.
bool oPort::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  if (record.Take(pkDirection))
    ChangeDirection(record.direction);
  if (!record.Take(pkName))
    return true;
  const QString name = record.name;
  if (const oModule* module = GetModule())
    for (cObjectListIterator it(const_cast<cObjectList&>(module->GetPorts())); oAny* port = it.Current(); it.Next())
      if (port->GetName() == name) {
        ShowError(TR("Port name '%1' already exists!").arg(name));
        return false;
      }
  if (!IsValidPortName(name)) {
    ShowError(TR("Invalid port name: '%1'").arg(name));
    return false;
  }
  // A valid name contains a bracket only if it is a bus form, so the bracket alone tells bus from
  // net here.
  const bool bracket = name.contains(QLatin1Char('['));
  if (bracket != IsBusPort()) {
    ShowError(TR("It's not possible to change type of port (net/bus): '%1'").arg(name));
    return false;
  }
  ChangeName(name);
  return true;
}

bool oPort::Equals(const oAny* other) const
{
  const oPort* port = other ? other->ToPort() : nullptr;
  // The members need no comparison, as they follow from the name.
  return port && port->m_name == m_name && port->m_side == m_side && port->m_coord == m_coord &&
         port->m_direction == m_direction;
}

void oPort::Exchange(oAny* other)
{
  oPort* port = other ? other->ToPort() : nullptr;
  if (!port || port == this)
    return;
  ExchangeAnyPart(*port);
  std::swap(m_side, port->m_side);
  std::swap(m_coord, port->m_coord);
  std::swap(m_name, port->m_name);
  std::swap(m_direction, port->m_direction);
  // The member table has to travel with the name it was built from.
  std::swap(m_members, port->m_members);
}

QString oPort::GetInfoText()
{
  // A direction outside the table is shown as 3, "io".
  const int direction = m_direction >= 0 && m_direction < PortDetail::kPortDirections ? m_direction : 3;
  return TR("Port: %1, %2").arg(m_name, QLatin1String(PortDetail::kDirectionWords[direction]));
}

void oPort::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.name = m_name;
  record.Mark(pkName);
  record.direction = m_direction;
  record.Mark(pkDirection);
}

void oPort::NotifyChanged(oAny* object)
{
  if (oModule* module = GetModule())
    module->NotifyInstances(object);
}

cLayerSet oPort::GetSupportedProperties() const
{
  return cLayerSet{pkName, pkDirection, cLayerSet::BSEND};
}

void oPort::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  DrawOrCollect(nullptr, &device, settings, transformation);
}

// With a collector, the stub and arrows become wires and the name a text object, all owned by the
// collector, and nothing is drawn. Without one, the same geometry goes to the device.
void oPort::DrawOrCollect(cFrameCollector* collector, AnyPlotDevice* device, const cDrawingSettings* settings,
                          const cTransformation& transformation) const
{
  using namespace PortDetail;
  int32_t cx = 0, cy = 0;
  GetCenter(cx, cy);
  const tPoint side = SideVector(m_side);
  const tPoint across = SidePerpendicular(m_side);
  const auto at = [&](int64_t x, int64_t y) { return transformation.TransformPoint(tPoint(int32_t(x), int32_t(y))); };
  const tPoint p = at(cx, cy);
  // Stepping back by the stub length leads from the connection point to the frame again. The sums
  // are done in 64 bits and narrowed only for the transformation.
  const tPoint f = at(int64_t(cx) - int64_t(kStubLength) * side.x, int64_t(cy) - int64_t(kStubLength) * side.y);
  const int32_t netWidth = OptionVariables.netWireWidth;
  const auto line = [&](tPoint a, tPoint b, int32_t width) {
    if (collector) {
      auto wire = std::make_unique<oWire>(nullptr);
      wire->Set(a.x, a.y, b.x, b.y, width, 90, 0);
      collector->wires.push_back(std::move(wire));
    } else if (device) {
      device->Line(a.x, a.y, b.x, b.y, width, 90);
    }
  };
  if (LayerShown(settings, 90)) {
    line(p, f, IsBusPort() ? kBusStubWidth : netWidth);
    // The arrows, in the port's own frame: s along the side vector, n across it.
    const int64_t qx = int64_t(cx) - 100 * kMil * side.x, qy = int64_t(cy) - 100 * kMil * side.y;
    // Positions are in mils from a point 100 mils inward of the connection. With sign -1, a net
    // arrow has its tip at -70 and its arms ending at (-20, -20) and (-20, 20), so it points into
    // the module. A bus splits the tip by 14 mils to each side to leave room for the thick stub.
    const int64_t w = IsBusPort() ? 14 : 0;
    const auto point = [&](int64_t alongMils, int64_t acrossMils) {
      return at(qx + alongMils * kMil * side.x + acrossMils * kMil * across.x,
                qy + alongMils * kMil * side.y + acrossMils * kMil * across.y);
    };
    const auto arrow = [&](int64_t sign) {
      line(point(sign * 70, -w), point(sign * 20, -(w + 20)), netWidth);
      line(point(sign * 70, w), point(sign * 20, w + 20), netWidth);
    };
    // Direction 1 is "in", 2 is "out" and 3 is "io", which gets both arrows; the others get none.
    if (m_direction == 1 || m_direction == 3)
      arrow(-1);
    if (m_direction == 2 || m_direction == 3)
      arrow(1);
  }
  cTransformation namePlacement = transformation;
  cRotation textRotation = GetRotation();
  // After this move x runs into the frame, so one pair of offsets places the name for all four
  // sides.
  namePlacement.Move(textRotation, cx, cy);
  cRotation none;
  namePlacement.Move(none, kNameAlong, kNameAcross);
  // The text is collected whatever layers are shown, and the direction marker below is left out.
  if (collector) {
    auto text = std::make_unique<oText>(nullptr);
    text->Set(namePlacement.offsetX, namePlacement.offsetY, kNameSize, 8, tfProportional, namePlacement.rotation, 95,
              m_name, alBottomLeft);
    collector->texts.push_back(std::move(text));
    return;
  }
  if (!device)
    return;
  if (LayerShown(settings, 95) && device->GetMinTextSize() <= kNameSize) {
    const int32_t width = MeasureTextWidth(m_name, kNameSize, 8, tfProportional, false);
    // The far end of the name serves only the visibility test. The corners are sorted there
    // because the side or the transformation can reverse them.
    const tPoint end = at(int64_t(cx) - int64_t(kStubLength + width) * side.x, int64_t(cy) - int64_t(kStubLength + width) * side.y);
    if (device->drawEverything || device->IsBoxVisible(std::min(p.x, end.x), std::min(p.y, end.y), std::max(p.x, end.x),
                                                       std::max(p.y, end.y), kNameSize))
      device->Text(kNameSize, 8, tfProportional, namePlacement, m_name, 95, alBottomLeft, kNameSize * 3 / 2);
  }
  const bool markers = !(settings && settings->hidePinAnnotations);
  if (markers && LayerShown(settings, 93) &&
      (device->drawEverything || device->IsCircleVisible(p.x, p.y, kMarkerCircleDiameter))) {
    if (device->GetMinTextSize() <= kDirectionSize) {
      cTransformation frame = transformation;
      cRotation turned = GetRotation();
      frame.Move(turned, cx, cy);
      // Read from left to right or bottom to top, as pin annotations are.
      cTransformation text = frame;
      // For an untransformed right port the frame is turned by half, so the word is turned back.
      // Its offset across changes sign too: local (-113792, -113792) lands at (+113792, +113792)
      // from the connection point, keeping the word above the axis.
      const bool backward = frame.rotation.IsUpsideDown(false, false);
      cRotation extra(backward ? uint16_t(cRotation::HalfTurn) : uint16_t(0));
      text.Move(extra, -kDirectionOffset, backward ? -kDirectionOffset : kDirectionOffset);
      const int direction = m_direction >= 0 && m_direction < kPortDirections ? m_direction : 3;
      device->Text(kDirectionSize, 8, tfProportional, text, QLatin1String(kDirectionWords[direction]), 93,
                   alBottomLeft, kDirectionSize * 3 / 2);
    }
    // Drawn even when the direction word is too small for the device.
    device->Circle(p.x, p.y, kMarkerRadius, 0, 93);
  }
}

void oPort::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<port" << XmlStringAttribute("name", m_name, QString(""))
         << XmlEnumAttributeFromTable("side", m_side, PortSideWords, -1) << m2s("coord", m_coord)
         << XmlEnumAttributeFromTable("direction", m_direction, PortDetail::kDirectionWords, -1) << "/>\n";
}

// Needs a non-null module. An invalid value leaves the port's default in place, and the port is
// inserted all the same.
void ReadXmlPort(cXmlReadContext& reader, oAny* module)
{
  auto* port = new oPort(module);
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    if (attribute == QLatin1String("name")) {
      QString name;
      valid = ParseXmlObjectName(value, name, ncmPlain);
      if (valid)
        port->SetName(name);
    } else if (attribute == QLatin1String("side")) {
      int side = psRight;
      valid = ParseXmlEnum(value, PortSideWords, side);
      // Side and coordinate are assigned together, so each branch passes the other's current value
      // along; the attributes may come in either order.
      if (valid)
        port->AssignPlacement(side, port->GetCoord());
    } else if (attribute == QLatin1String("coord")) {
      int coord = 0;
      valid = ParseXmlPosition(value, coord);
      if (valid)
        port->AssignPlacement(port->GetSide(), coord);
    } else if (attribute == QLatin1String("direction")) {
      int direction = 3;
      valid = ParseXmlEnum(value, PortDetail::kDirectionWords, direction);
      if (valid)
        port->SetDirection(direction);
    } else {
      return false;
    }
    return true;
  });
  reader.SkipXmlElement();
  // Inserted last, so the module receives the port with its name and placement already set.
  module->Insert(port);
}
