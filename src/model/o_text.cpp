/*
 * Holds a text's data, works out the block it occupies, and draws, breaks up, reads, writes and
 * picks it. Nearly everything starts from GetValue, which turns a placeholder into the displayed
 * string. ComputeLayout measures that string unturned, and the box methods add margins and then
 * turn the result about the origin. Accept runs the device text routine on a cTextDecomposer,
 * whose Line and Arc calls end in Emit and reach the visitor as temporary wires. The two sides
 * meet in one global decomposition state, which Accept must fill before the text routine runs.
 * Edits by the user go through the undoable Change methods, while Set and the plain setters write
 * the fields directly.
 */
#include "model/o_text.h"

#include "UI/Inspector/PropertySet.h"
#include "cstools.h"
#include "model/properties.h"
#include "font/textlayout.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "geometry/shapes.h"
#include "model/picklist.h"
#include "model/o_smd.h"
#include "kelvorc.h"
#include "model/layerset.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "output/drawoptions.h"
#include "model/parsexml.h"
#include "settings.h"
#include "texttools.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

// The position in the table is the font code, so the order must follow eTextFont; the null pointer
// ends the list.
const char* const TextFontNames[] = {"vector", "proportional", "fixed", nullptr};
// Indexed by the alignment code, for reading as well as writing; changing the order would change
// the meaning of stored alignments.
const char* const TextAlignNames[] = {"bottom-left", "bottom-center", "bottom-right", "center-left", "center",
                                      "center-right", "top-left", "top-center", "top-right", nullptr};

namespace TextDetail {
// The one decomposition that runs at a time: whom the strokes go to and on which layer.
struct cDecompositionState {
  bool running = false;
  cDecomposer* visitor = nullptr;
  int layer = 0;
};
cDecompositionState decomposition;
} // namespace TextDetail

void oText::CopyFrom(const oText& other)
{
  if (&other != this)
    *this = other;
}

// Writes the fields without undo. Ratio and layer are cut to 8 bits, so callers keep them within 0
// to 255. Line distance and the lock are left as they were, which is why the XML reader and the
// width probe set the line distance separately.
void oText::Set(int32_t ax, int32_t ay, int32_t aSize, int aRatio, int aFont, cRotation aRotation, int aLayer,
                const QString& aText, int aAlignment)
{
  x = ax;
  y = ay;
  size = aSize;
  ratio = uint8_t(aRatio);
  font = aFont;
  rotation = aRotation;
  layer = uint8_t(aLayer);
  text = aText;
  alignment = aAlignment;
}

int oText::GetEffectiveFont(bool forDrawing) const
{
  // Without forDrawing the caller gets the stored font, whatever the drawing or its canvas asks
  // for.
  if (!forDrawing)
    return font;
  const oDrawing* drawing = GetOwnerDrawing();
  if (!drawing)
    return font;
  if (drawing->GetAlwaysVectorFont())
    return tfVector;
  // The canvas that shows the drawing writes every text in the vector font when the
  // user asks for it, and while it plots.
  const cDrawWindow* window = drawing->GetWindow();
  const cDisplayDevice* canvas = window ? window->GetDisplayDevice() : nullptr;
  if (canvas && (canvas->mode == 3 || canvas->UsesVectorFont()))
    return tfVector;
  return font;
}

bool oText::UsesOldVectorFont() const
{
  const oDrawing* drawing = GetOwnerDrawing();
  return drawing && drawing->GetKeepOldVectorFont();
}

bool oText::IsSpiceParamText() const
{
  // Only the first line is searched, and in upper case only; a text without a line feed counts as
  // one line.
  return text.section(QLatin1Char('\n'), 0, 0).contains(QLatin1String(".PARAM"));
}

QString oText::GetValue() const
{
  // A lone ">" is ordinary text. The length test also guarantees that the name taken below has a
  // last character to look at.
  if (!text.startsWith(QLatin1Char('>')) || text.size() < 2)
    return text;
  const cDrawingSettings* settings = GetDrawingSettings();
  const oAny* context = settings ? settings->currentObject : nullptr;
  if (!context)
    return text;
  QString name = ToUpperAscii(text.mid(1));
  int mode = 1;
  // The position of the trailing character in this string is the mode. For ">NAME=" the "=" is
  // found at 3, the name is cut to "NAME", and the result reads "NAME = value". Without such a
  // character mode 1 stays, the plain value.
  static const QString modeCharacters = QStringLiteral("! ~=");
  const int position = modeCharacters.indexOf(name.back());
  if (position >= 0) {
    mode = position;
    name.chop(1);
  }
  // The mode is passed by address, and the switch uses it as it stands after this call.
  const QString value = context->GetTextVariable(name, &mode, false);
  // A null value means an unknown variable, and the placeholder itself is shown; an empty but
  // non-null value is a real, empty result.
  if (value.isNull())
    return text;
  QString result;
  switch (mode) {
  case 0:
    result = QStringLiteral("");
    break;
  case 2:
    result = name;
    break;
  case 3:
    result = name + QStringLiteral(" = ") + value;
    break;
  default:
    result = value;
    break;
  }
  // An empty result would make the layout fail and the text impossible to pick. Directly on a
  // board or sheet it becomes one space, so the text keeps a box and can still be selected.
  if (result.isEmpty() && Parent() && (Parent()->ToBoard() || Parent()->ToSheet()))
    result = QStringLiteral(" ");
  return result;
}

bool oText::CanChangeProperty(int kind) const
{
  // The first group depends on the text's own lock alone; the owner is not asked. Kinds that reach
  // the end of the switch, including 42 and 49 for an attribute, are decided by the owner, and
  // without an owner they are refused.
  switch (kind) {
  case 0:
  case 18:
  case 19:
  case 21:
  case 50:
  case 69:
  case 112:
    return !locked;
  case 17:
    return true;
  case 42:
  case 49:
    if (!ToAttribute())
      return true;
    break;
  default:
    break;
  }
  return Parent() && Parent()->CanChangeProperty(kind);
}

cLayerSet oText::GetSupportedProperties() const
{
  return cLayerSet{21, 0, 61, 17, 18, 19, 50, 51, 20, 69, 42, cLayerSet::BSEND};
}

cLayerSet oText::GetContextCommands() const
{
  return cLayerSet{46, 48, 74, 83, 86, 127, 134, cLayerSet::BSEND};
}

bool oText::Equals(const oAny* other) const
{
  const oText* t = other ? other->ToText() : nullptr;
  // Compares the stored text, not the displayed value, so two equal placeholders match even where
  // they show different strings.
  return t && t->text == text && t->alignment == alignment && t->rotation == rotation && t->x == x && t->y == y &&
         t->size == size && t->font == font && t->layer == layer && t->lineDistance == lineDistance &&
         t->ratio == ratio && t->locked == locked;
}

void oText::Exchange(oAny* other)
{
  oText* t = other ? other->ToText() : nullptr;
  if (!t || t == this)
    return;
  // The copy is needed because the first assignment overwrites every field of this text.
  const oText saved(*this);
  *this = *t;
  *t = saved;
}

// ---- changes with undo ----

void oText::ChangeAlign(int value)
{
  ChangeFieldUndoable(this, alignment, value);
}

void oText::ChangeFont(int value)
{
  ChangeFieldUndoable(this, font, value);
}

void oText::ChangeLayer(int aLayer)
{
  ChangeFieldUndoable(this, layer, aLayer);
}

void oText::ChangeLineDistance(int value)
{
  ChangeFieldUndoable(this, lineDistance, value);
}

void oText::ChangeRatio(int value)
{
  // The stroke width means something only for strokes of the vector font.
  if (GetEffectiveFont(true) == tfVector)
    ChangeFieldUndoable(this, ratio, value);
}

void oText::ChangeSize(int value)
{
  ChangeFieldUndoable(this, size, value);
}

void oText::ChangeText(const QString& aText)
{
  ChangeFieldUndoable(this, text, aText);
}

void oText::ChangeRotation(cRotation value)
{
  // Compares the written forms, so two rotations that are written alike cause no undo step.
  if (FormatRotation(value) != FormatRotation(rotation))
    ModifyObjectUndoable(this, [this, value] { rotation = value; });
}

bool oText::SetLocked(bool on)
{
  ChangeFieldUndoable(this, locked, on);
  return true;
}

bool oText::ContainsObject(const oAny* object, bool) const
{
  // A text counts as containing a layer when it lies on it; for any other kind of object the
  // answer is false.
  const oLayer* layerObject = object ? object->ToLayer() : nullptr;
  return layerObject && layerObject->GetLayer() == layer;
}

bool oText::IsConnectedAtOrigin(const oAny* object) const
{
  if (!object)
    return false;
  if (object->ToWire())
    return object->IsConnectedTo(this);
  if (object->ToJunction()) {
    int32_t jx = 0, jy = 0;
    object->GetCenter(jx, jy);
    // The junction must stand exactly on the origin; there is no tolerance.
    return jx == x && jy == y;
  }
  return false;
}

void oText::TransformUndoable(const cTransformation& transformation, bool)
{
  if (StaysWithLockedOwner())
    return;
  // The transformation is captured by value, so the change does not depend on the caller's object.
  ModifyObjectUndoable(this, [this, transformation] { Transform(&transformation); });
}

bool oText::Transform(const cTransformation* transformation)
{
  // No transformation means nothing to do, which counts as success.
  if (!transformation)
    return true;
  // Works on a copy because Move leaves the combined placement in the transformation itself: its
  // offset becomes the new origin, and the combined rotation becomes the text's.
  cTransformation t = *transformation;
  cRotation combined = rotation;
  t.Move(combined, x, y);
  x = t.offsetX;
  y = t.offsetY;
  rotation = combined;
  // Tests the incoming rotation, not the combined one: a text that is already mirrored must not
  // change layer when it is merely moved or turned.
  if (transformation->rotation.IsMirrored())
    layer = uint8_t(GetMirroredLayer(this, layer));
  return true;
}

void oText::GetTransformation(cTransformation& transformation) const
{
  // Move changes the rotation it is given, so it gets a copy and the text's own stays untouched.
  cRotation combined = rotation;
  transformation.Move(combined, x, y);
}

// ---- layout ----

bool oText::ComputeLayout(cLayout& layout) const
{
  // Measures the displayed value, so the size of a placeholder's block depends on the object the
  // settings currently point to.
  const QString value = GetValue();
  if (value.isEmpty())
    return false;
  const QStringList lines = value.split(QLatin1Char('\n'));
  const int fontKind = GetEffectiveFont(true);
  const bool oldFont = UsesOldVectorFont();
  // Many lines or long ones in a large size pass 32 bits: the block is reckoned wider
  // and measured at most this large on a side, so that, turned about an origin anywhere
  // in the drawing area, its corners still fit the coordinate range.
  const int32_t largestBlock = 900000000;
  layout.width = 0;
  for (const QString& line : lines)
    layout.width = std::max(layout.width, int32_t(MeasureTextWidth(line, size, ratio, fontKind, oldFont)));
  layout.width = std::min(layout.width, largestBlock);
  // The pitch counts once for every line after the first. With size 10000 and line distance 50 the
  // pitch is 15000, so three lines give 10000 + 2 * 15000 = 40000. The sum is made in double
  // because it can pass 32 bits before the limit applies.
  layout.height = int32_t(std::min(double(size) + double(GetLinePitch()) * double(lines.size() - 1),
                                   double(largestBlock)));
  int32_t ax = 0, ay = 0;
  GetAlignmentOffset(alignment, layout.width, layout.height, ax, ay);
  // The origin is the alignment point of the block; taking off the offset gives the lower left
  // corner, still unturned.
  layout.left = ClampTextWidth(double(x) - ax);
  layout.bottom = ClampTextWidth(double(y) - ay);
  return true;
}

bool oText::GetLayoutBox(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const
{
  cLayout layout;
  if (!ComputeLayout(layout))
    return false;
  const int32_t margin = size / 3;
  int32_t topAllowance = int32_t(0.44 * size);
  if (GetEffectiveFont(true) == tfVector && UsesOldVectorFont())
    topAllowance = margin;
  // The larger of the two allowances goes on top. With ratio 8, size 10000 gives 2 * 800 + 16256 =
  // 17856 against 4400 from the font, so the stroke wins; size 100000 gives 32256 against 44000,
  // so the font wins. The product is made in 64 bits because a large size times the ratio can
  // overflow.
  const int32_t strokeAllowance = int32_t(int64_t(ratio) * size / 100) * 2 + 16256;
  left = ClampTextWidth(double(layout.left) - margin);
  bottom = ClampTextWidth(double(layout.bottom) - margin);
  right = ClampTextWidth(double(layout.left) + layout.width + margin);
  top = ClampTextWidth(double(layout.bottom) + layout.height + std::max(topAllowance, strokeAllowance));
  return true;
}

bool oText::ComputeExtentBox(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const
{
  cLayout layout;
  if (!ComputeLayout(layout))
    return false;
  left = layout.left;
  // The fixed allowance applies below and above only; the sides stay at the measured width.
  bottom = ClampTextWidth(double(layout.bottom) - 40640);
  right = ClampTextWidth(double(layout.left) + layout.width);
  top = ClampTextWidth(double(layout.bottom) + layout.height + 40640);
  return true;
}

namespace TextDetail {
// The texts of an element's placed package show no origins: the element shows its own.
bool InPlacedPackage(const oText* text)
{
  // Attributes are exempt from this rule and keep their origin marker even inside a placed
  // package.
  if (text->ToAttribute())
    return false;
  const oAny* owner = text->Parent();
  return owner && owner->ToPackage() && owner->Parent() && owner->Parent()->ToElement();
}

// A box of the text's own block turned about the origin with the text's rotation.
cBox TurnAboutOrigin(cBox box, int32_t x, int32_t y, cRotation rotation)
{
  if (rotation.word == 0)
    return box;
  // The box moves to the coordinate origin, turns there and goes back. With the origin at (100,
  // 50), a corner at (130, 60) becomes (30, 10), a counterclockwise quarter turn makes it (-10,
  // 30), and it ends at (90, 80).
  box.Move(-x, -y);
  box.Transform(cTransformation(rotation, x, y));
  return box;
}
} // namespace TextDetail

cBox oText::GetBoundingBox() const
{
  cBox box;
  // An empty displayed text gives an inverted box, with its lower limits above its upper ones, so
  // joining it to another box by minima and maxima changes nothing.
  if (!GetLayoutBox(box.left, box.bottom, box.right, box.top))
    return cBox(640000000, 640000000, -640000000, -640000000);
  box = TextDetail::TurnAboutOrigin(box, x, y, rotation);
  // Makes room for the origin marker, whose arms are never longer than this radius. It is added
  // after the turn, since a circle about the origin does not turn.
  box.IncludeCircle(x, y, 162560);
  return box;
}

cBox oText::GetExtent() const
{
  cBox box;
  // Unlike the bounding box, the extent of an empty text is a zero box, not an inverted one.
  if (!ComputeExtentBox(box.left, box.bottom, box.right, box.top))
    return cBox(0, 0, 0, 0);
  return TextDetail::TurnAboutOrigin(box, x, y, rotation);
}

bool oText::AddToPolygonCalculator(cContour& calculator, int extension, int aLayer, int options) const
{
  if (GetValue().isEmpty())
    return false;
  // Unless option bit 2 is set, texts drawn in the vector font and texts on another layer add no
  // shape here.
  if (!(options & 2) && (GetEffectiveFont(true) == tfVector || aLayer != layer))
    return false;
  int32_t left, bottom, right, top;
  if (!GetLayoutBox(left, bottom, right, top))
    return true;
  // The shape is given by its centre, its unturned width and height, and the turn. The centre is
  // the middle of two opposite corners after turning: for corners (0, 0) and (40, 10) from the
  // origin, a quarter turn gives (0, 0) and (-10, 40), so the centre lies at (-5, 20).
  const cTransformation turn(rotation, 0, 0);
  int32_t ax = left - x, ay = bottom - y, bx = right - x, by = top - y;
  turn.TransformPoint(ax, ay);
  turn.TransformPoint(bx, by);
  const int32_t cx = x + int32_t((int64_t(ax) + bx) / 2);
  const int32_t cy = y + int32_t((int64_t(ay) + by) / 2);
  calculator.SetTransformedShape(cx, cy, right - left, top - bottom, extension, 0, turn, tmFine);
  return true;
}

// ---- drawing and decomposition ----

bool oText::StaysWithLockedOwner() const
{
  const oAny* owner = Parent();
  return owner && LockOverrideCount == 0 && owner->IsLocked() && owner->HasFlags(ofSelected) &&
         !HasFlags(ofMarked);
}

void oText::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& dragged)
{
  if (settings && settings->suppressTexts)
    return;
  // A locked text of a locked, selected owner stays where it is while the selection is
  // dragged.
  const cTransformation& transformation = locked && StaysWithLockedOwner() ? IdentityTransformation : dragged;
  int drawnLayer = layer;
  // The visibility test below must use the layer the text ends up on, so a mirrored text is moved
  // to the opposite layer first.
  if (transformation.rotation.IsMirrored() && settings)
    drawnLayer = settings->layerInfo.mirror[layer];
  if (settings && !settings->layerInfo.IsShown(drawnLayer))
    return;
  const QString value = GetValue();
  if (value.isEmpty())
    return;
  // On screen, texts outside the visible area are skipped before the costly stroke work; other
  // devices get every text.
  if (device.IsScreenMode()) {
    cBox box = GetBoundingBox();
    if (!box.IsEmpty())
      box.Transform(transformation);
    if (!device.IsBoxVisible(box.left, box.bottom, box.right, box.top, 0))
      return;
  }
  // Starts from the outer transformation and adds the text's own placement, so the device receives
  // one combined transformation.
  cTransformation t = transformation;
  GetTransformation(t);
  // A plot device in its plotting mode places the text at its own origin; only the turn
  // follows the transformation.
  if (device.mode == 3) {
    t.offsetX = x;
    t.offsetY = y;
  }
  // A probe's own marker stands where the origin would be shown.
  if (CachedOptions.showTextOrigins && device.IsScreenMode() && !(settings && settings->suppressTextOrigins) &&
      !ToProbe() &&
      !TextDetail::InPlacedPackage(this)) {
    // The marker takes the stored origin through the outer transformation alone; the combined one
    // already contains the text's own position.
    int32_t ax = x, ay = y;
    transformation.TransformPoint(ax, ay);
    DrawOrigin(device, settings, ax, ay, drawnLayer);
  }
  device.Text(size, ratio, GetEffectiveFont(true), t, value, uint16_t(drawnLayer), alignment, GetLinePitch());
}

void oText::DrawOrigin(AnyPlotDevice& device, const cDrawingSettings* settings, int32_t ox, int32_t oy,
                       int drawnLayer) const
{
  if (!IsVisible(settings ? settings->layerInfo.flags : nullptr))
    return;
  // The arms grow with the text up to a limit: size 100000 gives 50000, size 400000 gives 162560.
  const int32_t r = std::min(size / 2, 162560);
  const uint16_t onLayer = uint16_t(drawnLayer);
  if (!locked) {
    device.Line(ox - r, oy, ox + r, oy, 0, onLayer);
    device.Line(ox, oy - r, ox, oy + r, 0, onLayer);
    return;
  }
  // Two thirds along both axes make a diagonal arm about 0.94 r long, so the x of a locked text
  // looks as large as the cross.
  const int32_t q = 2 * r / 3;
  device.Line(ox - q, oy - q, ox + q, oy + q, 0, onLayer);
  device.Line(ox - q, oy + q, ox + q, oy - q, 0, onLayer);
}

bool oText::IsHidden(AnyPlotDevice& device) const
{
  return IsHiddenOffLayerRange(*this, device, layer, rotation);
}

bool oText::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // A visitor that declines the text gets none of its strokes; this is still a success.
  if (!visitor.Visit(this, transformation))
    return true;
  const QString value = GetValue();
  if (value.isEmpty())
    return true;
  cTextDecomposer decomposer(this);
  cTransformation t = transformation;
  GetTransformation(t);
  int strokeLayer = layer;
  if (transformation.rotation.IsMirrored())
    strokeLayer = GetMirroredLayer(this, layer);
  // Must be set before the text routine runs, because Emit drops strokes while no decomposition is
  // running. It is cleared afterwards so that no pointer to the visitor stays behind. As there is
  // only one state, a visitor must not start another text's decomposition from within its visit.
  TextDetail::decomposition = {true, &visitor, strokeLayer};
  decomposer.Text(size, ratio, GetEffectiveFont(true), t, value, uint16_t(strokeLayer), alignment, GetLinePitch());
  TextDetail::decomposition = {};
  return true;
}

cTextDecomposer::cTextDecomposer(oText* aText) : text(aText)
{
  const oDrawing* drawing = text->GetOwnerDrawing();
  // A text outside any drawing is broken up with the device's default settings.
  if (!drawing)
    return;
  // The strokes follow the drawing's own font and reading-direction settings, as on
  // its canvas; on the board side mirrored texts stay mirrored and spin texts unturned.
  cDrawOptions options;
  drawing->FillDrawOptions(options);
  altStrokeFont = options.keepOldVectorFont;
  verticalTextMode = options.verticalText;
  keepMirroredText = options.boardSide;
}

void cTextDecomposer::Emit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t curve)
{
  if (!TextDetail::decomposition.running || !TextDetail::decomposition.visitor)
    return;
  // The wire lives only for this visit, so a visitor that wants to keep the stroke must copy it.
  // Its coordinates are already fully transformed, hence the identity below, and its layer comes
  // from the shared state, not from the device call.
  oWire wire(text->Parent());
  wire.Set(x1, y1, x2, y2, width, TextDetail::decomposition.layer, 0);
  wire.curve = curve;
  TextDetail::decomposition.visitor->Visit(&wire, IdentityTransformation);
}

void cTextDecomposer::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t,
                           const QBrush&)
{
  Emit(x1, y1, x2, y2, width, 0);
}

void cTextDecomposer::Arc(double cx, double cy, double radius, int width, double start, double sweep, uint8_t,
                          uint16_t, const QBrush&)
{
  // Angles are in radians, while the wire's curve is in millionths of a degree. Radius 100 about
  // (0, 0) from 0 through a quarter turn runs from (100, 0) to (0, 100) with curve 90000000.
  const double end = start + sweep;
  const int32_t x1 = int32_t(cx + RoundToInt(std::cos(start) * radius));
  const int32_t y1 = int32_t(cy + RoundToInt(std::sin(start) * radius));
  const int32_t x2 = int32_t(cx + RoundToInt(std::cos(end) * radius));
  const int32_t y2 = int32_t(cy + RoundToInt(std::sin(end) * radius));
  Emit(x1, y1, x2, y2, width, RoundToInt(sweep * 180.0 / M_PI * 1e6));
}

// ---- XML ----

void oText::WriteXmlTextElement(cXmlWriter& writer, bool attribute) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  if (!attribute)
    writer << "<text";
  writer << m2s("x", x) << m2s("y", y);
  if (!ToProbe())
    writer << XmlBoolAttribute("locked", locked, 0);
  // The defaults named in these calls must stay equal to those the readers start from
  // (proportional font, ratio 8, distance 50, bottom left), or a text would come back changed.
  writer << m2s("size", size) << XmlIntAttribute("layer", layer)
         << XmlEnumAttributeFromTable("font", font, TextFontNames, tfProportional)
         << XmlIntAttributeDefault("ratio", ratio, 8);
  if (!attribute)
    writer << XmlIntAttributeDefault("distance", lineDistance, 50);
  writer << XmlRotationAttribute("rot", rotation)
         << XmlEnumAttributeFromTable("align", alignment, TextAlignNames, alBottomLeft);
  // For an attribute the caller closes the element, so nothing may be written after the shared
  // attributes.
  if (attribute)
    return;
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    // Recorded only when the references are really written, so the writer knows which features the
    // output uses.
    writer.SetUsed(xuPersistentGroups);
  }
  // A carriage return is written as it is, and every reader makes it a line feed.
  if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
    writer.SetUsed(xuMultiLineText);
  writer << ">" << XmlEscapeText(text) << "</text>\n";
}

void oText::WriteXml(cXmlWriter& writer) const
{
  WriteXmlTextElement(writer, false);
}

void ReadXmlText(cXmlReadContext& reader, oAny* owner)
{
  auto* text = new oText(owner);
  cTextXmlFields fields;
  int distance = 50;
  bool locked = false;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    int number = 0;
    if (key == QLatin1String("locked")) {
      valid = ParseXmlBoolKeeping(value, locked);
    } else if (key == QLatin1String("distance")) {
      // The range also keeps the number within the 8 bits of the field; a refused value leaves the
      // default in place.
      valid = ParseXmlInt(value, number) && number >= 0 && number <= 250;
      if (valid)
        distance = number;
    } else if (key == QLatin1String("align")) {
      valid = ParseXmlEnum(value, TextAlignNames, fields.align);
    } else {
      // Names not handled here go to the shared reader, whose false result reports an unknown
      // attribute.
      return fields.Read(text, key, value, valid);
    }
    return true;
  });
  // The content follows the attributes in the stream, so it can be read only after them.
  QString content = reader.ReadXmlElementText();
  content.replace(QLatin1Char('\t'), QLatin1Char(' '));
  // Set does not touch these two fields, so they are stored here, before the text joins its owner.
  text->SetLineDistance(distance);
  text->SetLockedFlag(locked);
  fields.Insert(reader, owner, text, content);
}

bool cTextXmlFields::Read(const oText* text, const QString& key, const QString& value, bool& valid)
{
  int number = 0;
  if (key == QLatin1String("x")) {
    valid = ParseXmlPosition(value, x);
  } else if (key == QLatin1String("y")) {
    valid = ParseXmlPosition(value, y);
  } else if (key == QLatin1String("size")) {
    valid = ParseXmlSize(value, size, 64000000);
  } else if (key == QLatin1String("layer")) {
    valid = ParseXmlLayerOf(text, value, layer);
  } else if (key == QLatin1String("font")) {
    valid = ParseXmlEnum(value, TextFontNames, font);
  } else if (key == QLatin1String("ratio")) {
    // A number outside the range is reported as invalid and the ratio read so far stays.
    valid = ParseXmlInt(value, number) && number >= 0 && number <= 31;
    if (valid)
      ratio = number;
  } else if (key == QLatin1String("rot")) {
    valid = ParseRotation(value, rotation);
  } else if (key == QLatin1String("grouprefs")) {
    valid = ParseXmlString(value, groupRefs);
  } else {
    return false;
  }
  return true;
}

void cTextXmlFields::Insert(cXmlReadContext& reader, oAny* owner, oText* text, const QString& string) const
{
  // The fields go in before insertion, which needs the layer to decide whether the text is
  // accepted.
  text->Set(x, y, size, ratio, font, rotation, layer, string, align);
  InsertXmlLayerObject(reader, owner, text, groupRefs);
}

// ---- picking and area selection ----

void oText::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  if (!picks.Accepts(this) || GetValue().isEmpty())
    return;
  // Only the distance to the origin counts, not the box: clicking on the far end of a long text
  // measures the whole way back.
  const int32_t distance = int32_t(VectorLength(double(px) - x, double(py) - y));
  picks.Add(this, ScalePickDistance(distance, 812800));
}

uint32_t oText::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                const uint8_t* layerFlags, bool keep)
{
  // A text that shows nothing cannot be selected; unless the selection is to be kept, an earlier
  // one is cleared.
  if (GetValue().isEmpty()) {
    if (!keep)
      ClearFlags(ofSelected);
    return 0;
  }
  return SelectPointInPolygon(this, x, y, x1, x2, y1, y2, polygon, layerFlags, keep);
}

bool oText::MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                        uint8_t& outFlag)
{
  // A locked text is never marked by a point, whatever the layers and options say.
  if (locked)
    return false;
  const cLayerSet copy = layers;
  return oAny::MarkAtPoint(px, py, copy, selectedOnly, options, outFlag);
}

void oText::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The owner fills the record first, so where both have a property the text's own value replaces
  // the owner's.
  if (Parent())
    Parent()->GetProperties(record, brief);
  record.align = alignment;
  record.Mark(pkAlign);
  record.x1 = x, record.y1 = y;
  for (int kind : {pkPosition, pkX, pkY})
    record.Mark(kind);
  record.font = font;
  record.Mark(pkFont);
  record.layer = layer;
  record.Mark(pkLayer);
  record.lineDistance = lineDistance;
  record.Mark(pkLineDistance);
  record.ratio = ratio;
  record.Mark(pkRatio);
  record.rotation = rotation.word;
  record.Mark(pkRotation);
  record.textSize = size;
  record.Mark(pkSize);
  const bool attribute = ToAttribute() != nullptr;
  if (!attribute) {
    record.locked = IsLocked();
    record.Mark(pkLocked);
  }
  // Attributes, labels and probes do not offer their stored string as an editable value.
  if (!attribute && !ToLabel() && !ToProbe()) {
    record.value = text;
    record.Mark(pkValue);
  }
  if (IsGroupableType() && HasGroupRefs()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
}

bool oText::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  // Placement comes first, then the owner, then the text's own properties. The result reports only
  // the first two.
  const bool placed = PlaceFromRecord(record, rotation, x, y, true);
  const bool ownerResult = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  if (record.Take(pkAlign))
    ChangeAlign(record.align);
  if (record.Take(pkFont))
    ChangeFont(record.font);
  if (record.Take(pkLayer))
    ChangeLayer(record.layer);
  if (record.Take(pkLineDistance))
    ChangeLineDistance(record.lineDistance);
  // Comes after the font on purpose: ChangeRatio acts only on a text drawn in the vector font, so
  // the font just applied decides whether the ratio is taken over.
  if (record.Take(pkRatio))
    ChangeRatio(record.ratio);
  if (record.Take(pkSize))
    ChangeSize(record.textSize);
  if (record.Take(pkValue) && !ToAttribute())
    ChangeText(record.value);
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return placed && ownerResult;
}

bool oText::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  return IsIncludedOnLayer(buffer, GetLayer());
}

int32_t MeasureNewTextWidth(oDrawing& drawing, const QString& text)
{
  const cDrawingSettings& settings = drawing.GetSettings();
  // Owned by the drawing but never inserted, so the drawing's font choices apply
  // without the drawing seeing a new object.
  oText probe(&drawing);
  probe.SetLineDistance(settings.lineDistance);
  probe.Set(0, 0, settings.textSize.GetCurrent(), settings.textRatio, settings.textFont, cRotation(),
            settings.currentLayer, text, settings.textAlign);
  // The width is that of the bounding box, so it includes the margin of a third of the size on
  // either side and the room for the origin marker.
  const cBox box = probe.GetBoundingBox();
  return box.right - box.left;
}
