/*
 * Keeps, edits, draws and saves the pins of a symbol. Geometry is worked out in the pin's own
 * frame, whose origin is the connection point and whose x axis runs along the line into the
 * symbol; Frame turns it into symbol coordinates, or further outward when Draw passes a
 * transformation. The Change methods go through the undo helpers, while Set, Rotate and Transform
 * write the fields directly. Pad names depend on the current device and gate in the drawing
 * settings, and Accept notes the visited pin so that PadSummary asks for the right one. WriteXml
 * and ReadXmlPin rely on the same attribute defaults.
 */
#include "model/o_pin.h"

#include "UI/Inspector/PropertySet.h"
#include "commands/cutpaste.h"
#include "editor/drawwindow.h"
#include "font/textlayout.h"
#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_pinref.h"
#include "model/o_sheet.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"
#include "settings.h"

#include <algorithm>
#include <vector>

namespace PinDetail {

constexpr int32_t NameSize = 487680;
constexpr int32_t AnnotationSize = 276352;
constexpr int32_t LineWidth = 48768;
// The name starts this far beyond the inner end of the pin line.
constexpr int32_t NameGap = 748800;
// Radius of the dot and half the size of the clock mark, so either takes up 2 * 316992 = 633984
// along the pin. NameGap is larger than that, which keeps the name clear of the clock tip.
constexpr int32_t MarkRadius = 316992;
constexpr int32_t TextLift = 113792;
constexpr int32_t CrossHalf = 195072;
// TextLift plus NameSize, 113792 + 487680: the top of a pad text standing above the line. Change
// it together with those two.
constexpr int32_t BoxHalfHeight = 601472;
// Five times AnnotationSize, the least reach of the bounding box outward from the connection
// point.
constexpr int32_t BoxMinimumLeft = -1381760;
// MarkRadius plus half of LineWidth, 316992 + 24384, so the stroke of the dot lies within the
// extent.
constexpr int32_t ExtentHalfHeight = 341376;

// The pin being visited; the pin's drawing during a visit names the pads of this pin.
const oPin* VisitedPin = nullptr;

// Where the pad text ends on the pin line, per length keyword.
int32_t PadTextEnd(int length, int function)
{
  // The values are LineLength less the dot's 633984, for instance 2438400 - 633984 = 1804416 for a
  // long pin. Middle and long pins leave that room even without a dot; a short pin gives it up
  // only when pfDot is set. They must follow any change to LineLength or MarkRadius.
  switch (length) {
  case plShort:
    return (function & pfDot) ? 178816 : 812800;
  case plMiddle:
    return 991616;
  case plLong:
    return 1804416;
  default:
    return 0;
  }
}

// The frame of a text at (a, b) of the pin frame that reads from left to right or from
// bottom to top, whatever way the pin points.
cTransformation ReadablePlacement(const cTransformation& frame, int32_t a, int32_t b, bool verticalDown)
{
  const int angle = frame.rotation.GetAngle();
  const bool mirrored = frame.rotation.IsMirrored();
  cTransformation text = frame;
  bool forward;
  // With an unmirrored frame and verticalDown false, 0 and 90 degrees count as forward and 180 and
  // 270 as backward. With verticalDown true, 90 and 270 change places. Mirroring the frame swaps
  // the two vertical cases once more.
  if (mirrored == verticalDown)
    forward = angle == 0 || angle == cRotation::QuarterTurn;
  else
    forward = angle == 0 || angle == 3 * cRotation::QuarterTurn;
  // An angle that is no multiple of a quarter turn is neither forward nor backward, and the frame
  // then comes back without the step to (a, b).
  const bool backward = !forward && angle % cRotation::QuarterTurn == 0;
  if (forward) {
    // Both the mirror and the half turn point the text's x axis at the outer end of the pin, so a
    // text placed at a runs from there towards the connection point and past it.
    cRotation mirror(cRotation::MirrorBit);
    text.Move(mirror, a, b);
  } else if (backward) {
    cRotation half(cRotation::HalfTurn);
    // The half turn reverses the y axis too. Negating b puts the text on the other side of the
    // line, where it again grows away from the line instead of across it.
    text.Move(half, a, -b);
  }
  return text;
}

bool LayerShown(const cDrawingSettings* settings, int layer)
{
  // Null settings count as a hidden layer. Since each output step in oPin::Draw asks here first, a
  // pin draws nothing without settings.
  return settings && settings->GetLayerInfo().IsShown(layer);
}

} // namespace PinDetail

cTransformation PlacePinPadNameText(const cTransformation& frame, int32_t a, int32_t b, bool verticalDown)
{
  return PinDetail::ReadablePlacement(frame, a, b, verticalDown);
}

int32_t oPin::LineLength(int length)
{
  static const int32_t lengths[] = {0, 812800, 1625600, 2438400};
  // A value outside the table gives 0, the same as plPoint.
  return length >= 0 && length < 4 ? lengths[length] : 0;
}

// ---- queries ----

bool oPin::IsVisible(const uint8_t* layerFlags) const
{
  // A pin inside a placed symbol is seen while a sheet is current, not a symbol, so it is refused
  // here before the layer flags are looked at.
  const oDrawing* drawing = GetOwnerDrawing();
  if (!drawing || !drawing->GetCurrentSymbol())
    return false;
  return oAny::IsVisible(layerFlags);
}

bool oPin::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkDirection:
  case pkFunction:
  case pkLength:
  case pkVisible:
  case pkSwapLevel:
  case pkName:
  case pkRotation:
  case pkPosition:
    return true;
  default:
    return false;
  }
}

bool oPin::Equals(const oAny* other) const
{
  const oPin* pin = other ? other->ToPin() : nullptr;
  // Compares the nine stored fields and nothing of the oAny base, so two pins with different
  // owners can be equal.
  return pin && pin->m_name == m_name && pin->m_x == m_x && pin->m_y == m_y && pin->m_rotation == m_rotation &&
         pin->m_swapLevel == m_swapLevel && pin->m_visible == m_visible && pin->m_length == m_length &&
         pin->m_direction == m_direction && pin->m_function == m_function;
}

void oPin::Exchange(oAny* other)
{
  oPin* pin = other ? other->ToPin() : nullptr;
  // Another kind of object, null or the pin itself leaves both sides unchanged.
  if (!pin || pin == this)
    return;
  const oPin saved(*this);
  *this = *pin;
  *pin = saved;
}

QString oPin::GetInfoText()
{
  // The direction indexes the word table directly, so m_direction has to be one of the
  // ePinDirection values. Draw depends on the same rule.
  return TR("Pin: %1, %2, %3").arg(m_name, QLatin1String(PinDirectionWords[m_direction])).arg(m_swapLevel);
}

void oPin::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.x1 = m_x;
  record.y1 = m_y;
  // Marks each property this method fills in, with the position marked as a whole and as x and y,
  // so that callers can tell them from fields left untouched.
  for (int kind : {pkPosition, pkX, pkY, pkName, pkDirection, pkFunction, pkLength, pkRotation, pkSwapLevel, pkVisible})
    record.Mark(kind);
  record.name = m_name;
  record.direction = m_direction;
  record.function = m_function;
  record.length = m_length;
  record.rotation = m_rotation.word;
  record.swapLevel = m_swapLevel;
  record.visible = m_visible;
}

bool oPin::ContainsObject(const oAny* object, bool) const
{
  if (!object->ToLayer())
    return false;
  const int layer = object->GetLayer();
  // The same layer numbers that Draw writes to: 95 for the name and pads, 94 for the line and
  // marks, 93 for the annotation and the connection circle.
  return layer == 93 || layer == 94 || layer == 95;
}

bool oPin::IsHidden(AnyPlotDevice& device) const
{
  if (device.hidePins)
    return true;
  return oAny::IsHidden(device);
}

cLayerSet oPin::GetSupportedProperties() const
{
  return cLayerSet{pkName, pkSwapLevel, pkDirection, pkFunction, pkLength, pkVisible, pkRotation, pkMirror, pkPosition,
                   cLayerSet::BSEND};
}

cLayerSet oPin::GetContextCommands() const
{
  return cLayerSet{46, 48, 83, 86, 87, 127, 134, cLayerSet::BSEND};
}

QString oPin::GetDisplayName() const
{
  const cDrawingSettings* settings = GetDrawingSettings();
  // Without settings the suffix is cut as well. A name "GND@2" is then shown as "GND", and a name
  // without "@" is shown whole.
  if (settings && !settings->cutPinNameSuffixes)
    return m_name;
  const int at = m_name.indexOf(QLatin1Char('@'));
  return at < 0 ? m_name : m_name.left(at);
}

cBox oPin::GetLineBox() const
{
  const cTransformation frame = Frame(IdentityTransformation);
  const tPoint inner = frame.TransformPoint(tPoint(LineLength(m_length), 0));
  cBox box(m_x, m_y, m_x, m_y);
  // Uniting the two end points works for a pin pointing in any direction; the box has no
  // thickness, as the line width is left out.
  box.Unite(cBox(inner.x, inner.y, inner.x, inner.y));
  return box;
}

cTransformation oPin::Frame(const cTransformation& outer) const
{
  cTransformation frame = outer;
  ApplyPlacement(frame);
  return frame;
}

void oPin::ApplyPlacement(cTransformation& transformation) const
{
  // Move adds the pin's placement on the inside of the given transformation, so points in the pin
  // frame pass through the pin's rotation and origin first and through the outer transformation
  // afterwards.
  cRotation rotation = m_rotation;
  transformation.Move(rotation, m_x, m_y);
}

QString oPin::PadSummary(const cDrawingSettings* settings) const
{
  if (!settings || !settings->currentDevice || !settings->currentGate)
    return QString();
  // During a visit the pads of the visited pin are named even if the object asked is a different
  // one; outside a visit it is this pin.
  const oPin* pin = PinDetail::VisitedPin ? PinDetail::VisitedPin : this;
  return settings->currentDevice->GetPadSummary(settings->currentGate, pin);
}

int32_t oPin::TextWidth(const QString& text) const
{
  const oDrawing* drawing = GetOwnerDrawing();
  const bool vector = drawing && drawing->GetAlwaysVectorFont();
  // Size and font must match the drawn texts, because the boxes and the screen test in Draw are
  // built from this width.
  return MeasureTextWidth(text, PinDetail::NameSize, 8, vector ? tfVector : tfProportional, false);
}

cBox oPin::GetBoundingBox() const
{
  const int32_t length = LineLength(m_length);
  int32_t left = 0;
  const QString pads = (m_visible & pvPad) ? PadSummary(GetDrawingSettings()) : QString();
  if (!pads.isEmpty()) {
    // Follows the placement of the pad text in Draw, which starts TextLift before PadTextEnd and
    // runs outward. On a middle pin that is 1625600 - 633984 - 113792 = 877824, less the width of
    // the text.
    left = length - TextWidth(pads) - PinDetail::TextLift;
    if (m_length == plMiddle || m_length == plLong || (m_function & pfDot))
      left -= 2 * PinDetail::MarkRadius;
  }
  int32_t right = length + PinDetail::NameGap;
  if (m_visible & pvPin)
    right += TextWidth(GetDisplayName());
  // Widens the box if the pads are short or absent; a longer pad text keeps its own reach.
  left = std::min(left, PinDetail::BoxMinimumLeft);
  const cTransformation frame = Frame(IdentityTransformation);
  const tPoint a = frame.TransformPoint(tPoint(left, -PinDetail::BoxHalfHeight));
  const tPoint b = frame.TransformPoint(tPoint(right, PinDetail::BoxHalfHeight));
  // Rotation can swap the corners: a pin turned by 180 degrees has its right edge at the smaller
  // x. The box is therefore sorted by minimum and maximum, as in GetNameBox and GetExtent.
  return cBox(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

cBox oPin::GetNameBox() const
{
  if (!(m_visible & pvPin))
    return cBox();
  const int32_t start = LineLength(m_length) + PinDetail::NameGap;
  const cTransformation frame = Frame(IdentityTransformation);
  // The name is centred on the pin's axis, half of NameSize to each side, just as Draw places it.
  const tPoint a = frame.TransformPoint(tPoint(start, -PinDetail::NameSize / 2));
  const tPoint b = frame.TransformPoint(tPoint(start + TextWidth(GetDisplayName()), PinDetail::NameSize / 2));
  return cBox(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

cBox oPin::GetExtent() const
{
  const cTransformation frame = Frame(IdentityTransformation);
  const tPoint a = frame.TransformPoint(tPoint(0, -PinDetail::ExtentHalfHeight));
  // Covers the line and the room of a clock mark, whether or not the pin has one, but no texts. A
  // long pin reaches 2438400 + 633984 = 3072384 from its connection point.
  const tPoint b = frame.TransformPoint(tPoint(LineLength(m_length) + 2 * PinDetail::MarkRadius, PinDetail::ExtentHalfHeight));
  return cBox(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// ---- changes with undo ----

void oPin::ChangeDirection(int value)
{
  ChangeFieldUndoable(this, m_direction, value);
}

void oPin::ChangeFunction(int value)
{
  ChangeFieldUndoable(this, m_function, value);
}

void oPin::ChangeSwapLevel(int value)
{
  ChangeFieldUndoable(this, m_swapLevel, value);
}

void oPin::ChangeVisible(int value)
{
  ChangeFieldUndoable(this, m_visible, value);
}

void oPin::ChangeName(const QString& name)
{
  if (name != m_name)
    ModifyObjectUndoable(this, [this, name] { SetName(name); });
}

void oPin::ChangeLength(int value)
{
  if (value == m_length)
    return;
  // The origin moves along the pin by the difference in length. Going from long to short gives
  // 2438400 - 812800 = 1625600, and the new line of 812800 ends at 2438400 as before. The shift is
  // worked out before the change, because it needs the old m_length.
  const int32_t d = LineLength(m_length) - LineLength(value);
  const tPoint target = Frame(IdentityTransformation).TransformPoint(tPoint(d, 0));
  const cTransformation shift(cRotation(), target.x - m_x, target.y - m_y);
  ModifyObjectUndoable(this, [this, value, shift] {
    m_length = value;
    // The shift carries no rotation, so Transform moves the origin and leaves the direction as it
    // was.
    Transform(&shift);
  });
}

void oPin::TransformUndoable(const cTransformation& transformation, bool)
{
  ModifyObjectUndoable(this, [this, transformation] { Transform(&transformation); });
}

bool oPin::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  bool result = true;
  if (record.Take(pkDirection))
    ChangeDirection(record.direction);
  if (record.Take(pkFunction))
    ChangeFunction(record.function);
  // The length has to come before PlaceFromRecord: ChangeLength moves the origin, and the
  // placement below starts from the m_x and m_y it leaves behind.
  if (record.Take(pkLength))
    ChangeLength(record.length);
  if (record.Take(pkSwapLevel))
    ChangeSwapLevel(record.swapLevel);
  if (record.Take(pkVisible))
    ChangeVisible(record.visible);
  if (record.Take(pkName)) {
    // A pin without a parent has no siblings to clash with and takes the name unchecked. A refused
    // name makes the result false, but the changes already made stay.
    if (!Parent() || Parent()->AcceptsChild(this, record.name)) {
      ChangeName(record.name);
    } else {
      ShowError(TR("Pin name '%1' already exists!").arg(record.name));
      result = false;
    }
  }
  // The call stands on the left of && so that the pin is still placed after its name was refused.
  result = PlaceFromRecord(record, m_rotation, m_x, m_y, true) && result;
  return result;
}

// ---- changes without undo ----

bool oPin::Transform(const cTransformation* transformation)
{
  if (!transformation)
    return true;
  // The origin follows any transformation, while Rotate ignores an angle that is not a right
  // angle; the pin then moves without turning.
  transformation->TransformPoint(m_x, m_y);
  Rotate(transformation->rotation);
  return true;
}

void oPin::Rotate(cRotation rotation)
{
  if (!rotation.IsRightAngle())
    return;
  cRotation result = cRotation::Concatenated(m_rotation, rotation);
  // A pin keeps no mirror bit. At 0 or 180 degrees the mirror is replaced by a half turn, so
  // mirrored 0 becomes 180; at 90 or 270 the bit is simply dropped.
  if (result.IsMirrored()) {
    result.word &= ~uint16_t(cRotation::MirrorBit);
    if (result.GetAngle() % cRotation::HalfTurn == 0)
      result.SetAngle((result.GetAngle() + cRotation::HalfTurn) % cRotation::FullTurn);
  }
  m_rotation = result;
}

void oPin::Set(int32_t x, int32_t y, int direction, int length, cRotation rotation, int function, int visible,
               int swapLevel, const QString& name)
{
  m_x = x;
  m_y = y;
  m_direction = direction;
  m_length = length;
  // Stored as given, without the checks in Rotate, so the caller has to pass a right angle.
  m_rotation = rotation;
  m_function = function;
  m_visible = visible;
  m_swapLevel = swapLevel;
  m_name = name;
}

// ---- drawing, picking, selecting ----

bool oPin::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // Holds for the length of this one visit and is reset to null, not to an earlier value, so
  // visits of pins must not be nested.
  PinDetail::VisitedPin = this;
  const bool result = visitor.Visit(this, transformation);
  PinDetail::VisitedPin = nullptr;
  return result;
}

void oPin::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  const QString name = GetDisplayName();
  const int32_t nameWidth = TextWidth(name);
  int32_t px = 0, py = 0;
  transformation.TransformPoint(m_x, m_y, px, py);
  // On screen a pin is skipped when a circle around its connection point is out of view. The
  // radius grows with the name, which may lie far from that point. Other devices get every pin.
  if (device.IsScreenMode() && !device.IsCircleVisible(px, py, 2 * nameWidth + 6144768))
    return;
  const cTransformation frame = Frame(transformation);
  int32_t length = LineLength(m_length);
  const bool verticalDown = device.verticalTextMode != 0;
  const bool annotations = !(settings && settings->hidePinAnnotations);
  // Objects being carried on screen are drawn without texts; the line, marks and connection circle
  // remain.
  const bool carried = device.IsScreenMode() && device.IsDrawingCarriedObjects();
  if (!carried) {
    if (device.GetMinTextSize() <= PinDetail::NameSize && (m_visible & pvPin) && PinDetail::LayerShown(settings, 95)) {
      cTransformation text = frame;
      cRotation none;
      text.Move(none, length + PinDetail::NameGap, -PinDetail::NameSize / 2);
      device.Text(PinDetail::NameSize, 8, tfProportional, text, name, 95, alBottomLeft, PinDetail::NameSize * 3 / 2);
    }
    if (annotations && device.GetMinTextSize() <= PinDetail::AnnotationSize && PinDetail::LayerShown(settings, 93)) {
      const QString text = QStringLiteral("%1 %2").arg(QLatin1String(PinDirectionWords[m_direction])).arg(m_swapLevel);
      device.Text(PinDetail::AnnotationSize, 8, tfProportional, PinDetail::ReadablePlacement(frame, -PinDetail::TextLift, PinDetail::TextLift, verticalDown), text,
                  93, alBottomLeft, PinDetail::AnnotationSize * 3 / 2);
    }
  }
  if (PinDetail::LayerShown(settings, 94)) {
    auto at = [&](int32_t a, int32_t b) { return frame.TransformPoint(tPoint(a, b)); };
    // The clock mark starts at the full length, so it must be drawn before the dot shortens the
    // local length.
    if (m_function & pfClock) {
      const tPoint top = at(length, PinDetail::MarkRadius), tip = at(length + 2 * PinDetail::MarkRadius, 0), bottom = at(length, -PinDetail::MarkRadius);
      device.Line(top.x, top.y, tip.x, tip.y, PinDetail::LineWidth, 94);
      device.Line(tip.x, tip.y, bottom.x, bottom.y, PinDetail::LineWidth, 94);
    }
    // A pin of length plPoint has no line and therefore neither dot nor cross, though the clock
    // mark above still appears.
    if (length != 0) {
      if (m_function & pfDot) {
        // The dot takes the last 633984 of the line. On a short pin its centre lies at 812800 -
        // 316992 = 495808 and the line stops at 178816, on the edge of the circle.
        const tPoint centre = at(length - PinDetail::MarkRadius, 0);
        device.Circle(centre.x, centre.y, PinDetail::MarkRadius, PinDetail::LineWidth, 94);
        length -= 2 * PinDetail::MarkRadius;
      }
      const tPoint inner = at(length, 0);
      device.Line(px, py, inner.x, inner.y, PinDetail::LineWidth, 94);
      if (m_direction == pdNc) {
        // The cross is built from device coordinates around the connection point, so it does not
        // turn with the pin.
        device.Line(px - PinDetail::CrossHalf, py - PinDetail::CrossHalf, px + PinDetail::CrossHalf, py + PinDetail::CrossHalf, PinDetail::LineWidth, 94);
        device.Line(px - PinDetail::CrossHalf, py + PinDetail::CrossHalf, px + PinDetail::CrossHalf, py - PinDetail::CrossHalf, PinDetail::LineWidth, 94);
      }
    }
  }
  if (annotations && PinDetail::LayerShown(settings, 93))
    device.Circle(px, py, PinDetail::MarkRadius, 0, 93);
  if (!carried && device.GetMinTextSize() <= PinDetail::NameSize && (m_visible & pvPad) && PinDetail::LayerShown(settings, 95)) {
    const QString pads = PadSummary(settings);
    if (!pads.isEmpty()) {
      // Takes m_length, since the local length may already be shortened by the dot, which
      // PadTextEnd allows for itself.
      const int32_t end = PinDetail::PadTextEnd(m_length, m_function);
      device.Text(PinDetail::NameSize, 8, tfProportional, PinDetail::ReadablePlacement(frame, end - PinDetail::TextLift, PinDetail::TextLift, verticalDown), pads,
                  95, alBottomLeft, PinDetail::NameSize * 3 / 2);
    }
  }
}

void oPin::CollectHits(int32_t x, int32_t y, cPickList& picks)
{
  if (!picks.Accepts(this))
    return;
  // Picking goes by the connection point, not by the line. The differences are taken in double, so
  // distant coordinates do not overflow 32 bits.
  const int32_t distance = int32_t(VectorLength(double(x) - m_x, double(y) - m_y));
  picks.Add(this, ScalePickDistance(distance, PinDetail::MarkRadius));
}

uint32_t oPin::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                               const uint8_t* layerFlags, bool keep)
{
  return SelectPointInPolygon(this, m_x, m_y, x1, x2, y1, y2, polygon, layerFlags, keep);
}

// ---- XML ----

void oPin::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  // The last argument of each enum and of swaplevel is the default that ReadXmlPin starts from.
  // Both places must change together, or files would be read back with other values.
  writer << "<pin" << XmlStringAttribute("name", m_name) << m2s("x", m_x) << m2s("y", m_y)
         << XmlEnumAttributeFromTable("visible", m_visible, PinVisibleWords, pvBoth)
         << XmlEnumAttributeFromTable("length", m_length, PinLengthWords, plLong)
         << XmlEnumAttributeFromTable("direction", m_direction, PinDirectionWords, pdIo)
         << XmlEnumAttributeFromTable("function", m_function, PinFunctionWords, pfNone)
         << XmlIntAttributeDefault("swaplevel", m_swapLevel, 0) << XmlRotationAttribute("rot", m_rotation) << "/>\n";
}

void ReadXmlPin(cXmlReadContext& reader, oAny* symbol)
{
  auto* pin = new oPin(symbol);
  int32_t x = 0, y = 0;
  int visible = pvBoth, length = plLong, direction = pdIo, function = pfNone, swapLevel = 0;
  cRotation rotation;
  QString name;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key == QLatin1String("x")) {
      valid = ParseXmlPosition(value, x);
    } else if (key == QLatin1String("y")) {
      valid = ParseXmlPosition(value, y);
    } else if (key == QLatin1String("name")) {
      valid = ParseXmlObjectName(value, name, 0);
    } else if (key == QLatin1String("visible")) {
      valid = ParseXmlEnum(value, PinVisibleWords, visible);
    } else if (key == QLatin1String("length")) {
      valid = ParseXmlEnum(value, PinLengthWords, length);
    } else if (key == QLatin1String("direction")) {
      valid = ParseXmlEnum(value, PinDirectionWords, direction);
    } else if (key == QLatin1String("function")) {
      valid = ParseXmlEnum(value, PinFunctionWords, function);
    } else if (key == QLatin1String("rot")) {
      cRotation parsed;
      // A rotation that parses but is no right angle makes the attribute invalid, and the pin
      // keeps the default rotation.
      valid = ParseRotation(value, parsed) && parsed.IsRightAngle();
      if (valid)
        rotation = parsed;
    } else if (key == QLatin1String("swaplevel")) {
      valid = ParseXmlIntKeeping(value, swapLevel);
    } else {
      return false;
    }
    return true;
  });
  // The element is consumed before the name is checked, so a refused pin leaves the reader at the
  // same place as an accepted one.
  reader.SkipXmlElement();
  pin->Set(x, y, direction, length, rotation, function, visible, swapLevel, name);
  QHash<QString, oAny*>& names = reader.GetNameTable(xntPins);
  // Names have to be present and unique in the table of pins. The pin passes to the symbol on
  // Insert; on both error paths it still belongs to this function and is deleted at the end.
  if (name.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  } else if (names.contains(name)) {
    reader.ReportXmlRedefinition(name);
  } else {
    symbol->Insert(pin);
    names.insert(name, pin);
    return;
  }
  delete pin;
}

bool IsPinConnectedOnSheet(const oInstance* instance, const oPin* pin, const cDrawWindow* window)
{
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return false;
  // The sheet holds nets, nets hold segments, segments hold the pin references.
  std::vector<oAny*> pending{sheet};
  // Searches with an explicit stack and goes down into nets and segments only, so other children
  // of the sheet, such as instances, are not entered. Instance and pin are compared as pointers;
  // an equal copy does not match.
  while (!pending.empty()) {
    oAny* object = pending.back();
    pending.pop_back();
    for (cObjectList* list : object->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
        if (const oPinRef* reference = child->ToPinRef()) {
          if (reference->GetInstance() == instance && reference->GetPin() == pin)
            return true;
        } else if (child->ToNet() || child->ToSegment()) {
          pending.push_back(child);
        }
      }
  }
  return false;
}

bool oPin::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  // A copy into a symbol takes each pin whatever the base class would decide.
  return buffer.toSymbol || oAny::IsIncludedInCopy(buffer);
}
