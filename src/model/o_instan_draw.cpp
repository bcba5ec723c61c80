// How a gate instance shows: its symbol through its placement, the origin cross, the
// contacts of a coil and the mark of a part the assembly variant leaves out; the same
// routines hand their objects to visitors.
#include "model/o_instan.h"

#include "geometry/decomposer.h"
#include "kelvorc.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_part.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "output/anyplotdevice.h"
#include "settings.h"

#include <QString>

namespace InstanceDrawDetail {

// Half the arms of the origin cross (0.508 mm).
constexpr int32_t kOriginCross = 162560;
// The mark's stroke at scale 1 (0.4 mm).
constexpr int32_t kMarkWidth = 128000;
// The room right of a coil that its contacts' labels take (10 mm).
constexpr int32_t kXrefLabelRoom = 3200000;
// The origin cross and the strokes of the unpopulated mark go on this layer, the same number that
// GetDisplayLayer returns.
constexpr int kSymbolLayer = 94;

// Points the drawing's settings at the instance while its symbol resolves its
// placeholders and its pins name their pads; the previous context comes back at the end.
class cInstanceContext
{
public:
  // The gate is passed apart from the instance because DrawXrefs and Accept also set the context
  // for a contact gate that is not the instance's own. DrawsContactGate recognises exactly that
  // difference. The settings keep the bare pointer, so the gate must live as long as this object.
  cInstanceContext(const oInstance* instance, const oGate* gate)
      : m_settings(instance->GetDrawingSettings())
  {
    // Without drawing settings there is nothing to save, and the destructor makes the same test so
    // that it restores nothing.
    if (!m_settings)
      return;
    m_object = m_settings->currentObject;
    m_device = m_settings->currentDevice;
    m_gate = m_settings->currentGate;
    // The context field is not const, hence the cast; an instance without a part leaves the device
    // null.
    m_settings->currentObject = const_cast<oInstance*>(instance);
    m_settings->currentDevice = instance->GetPart() ? instance->GetPart()->GetDevice() : nullptr;
    m_settings->currentGate = gate;
  }
  ~cInstanceContext()
  {
    if (!m_settings)
      return;
    m_settings->currentObject = m_object;
    m_settings->currentDevice = m_device;
    m_settings->currentGate = m_gate;
  }
  // A copy would write the saved context back a second time, at the end of its own scope, so
  // copying is ruled out.
  cInstanceContext(const cInstanceContext&) = delete;
  cInstanceContext& operator=(const cInstanceContext&) = delete;

private:
  cDrawingSettings* m_settings;
  oAny* m_object = nullptr;
  const oDevice* m_device = nullptr;
  const oGate* m_gate = nullptr;
};

const oSymbol* SymbolOf(const oGate* gate)
{
  return gate ? gate->GetSymbol() : nullptr;
}

// Without settings every layer counts as shown.
bool ShowsLayer(const cDrawingSettings* settings, int layer)
{
  return !settings || settings->GetLayerInfo().IsShown(layer);
}

const oSheet* SheetOf(const oInstance* instance)
{
  return instance->Parent() ? instance->Parent()->ToSheet() : nullptr;
}

// The first text of the symbol that is exactly ">XREF" (letters in any case).
const oText* XrefText(const oGate* gate)
{
  const oSymbol* symbol = SymbolOf(gate);
  const oAny* text = symbol ? symbol->FindText(QStringLiteral(">XREF")) : nullptr;
  return text ? text->ToText() : nullptr;
}

} // namespace InstanceDrawDetail

using namespace InstanceDrawDetail;

// Works on the caller's transformation in place. Callers that still need the outer one, as Draw
// does for the attributes, pass a copy.
void oInstance::ApplyPlacement(cTransformation& transformation) const
{
  cRotation rotation = m_rotation;
  transformation.Move(rotation, m_x, m_y);
}

int oInstance::GetSheetNumber() const
{
  const oSheet* sheet = SheetOf(this);
  return sheet ? sheet->GetNumber() : 0;
}

void oInstance::GetFramePosition(int& column, int& row) const
{
  // Column and row come packed in one value, the column in the high byte: 0x0302 gives column 3,
  // row 2.
  const uint16_t cell = GetFrameCell(this, 4);
  column = cell >> 8;
  row = cell & 0xFF;
}

QString oInstance::GetXrefLabel() const
{
  int column = 0, row = 0;
  GetFramePosition(column, row);
  QString label = GetStringOrFallback(OptionVariables.xrefPartFormat);
  label.replace(QLatin1String("%S"), QString::number(GetSheetNumber()));
  label.replace(QLatin1String("%C"), column ? QString::number(column) : QStringLiteral("?"));
  // Rows become letters counted from 64, so row 2 is "B". With the format "/%S.%C%R", sheet 2,
  // column 3 and row 2 give "/2.3B"; a column or row of 0 shows as "?".
  label.replace(QLatin1String("%R"), row ? QString(QChar(64 + row)) : QStringLiteral("?"));
  return label;
}

bool oInstance::DrawsContactGate() const
{
  const cDrawingSettings* settings = GetDrawingSettings();
  // True only inside a cInstanceContext that was opened for this instance with another gate;
  // outside drawing or a walk the answer is normally false.
  return settings && settings->currentObject == this && settings->currentGate && settings->currentGate != m_gate;
}

cBox oInstance::GetExtent() const
{
  const oSymbol* symbol = SymbolOf(m_gate);
  if (!symbol)
    return cBox();
  // Must be set before the symbol is measured, since its texts resolve their placeholders through
  // the context and their size depends on the result.
  cInstanceContext context(this, m_gate);
  cTransformation placement;
  ApplyPlacement(placement);
  cBox box = symbol->GetExtent();
  return box.IsEmpty() ? box : box.Transformed(placement);
}

cBox oInstance::GetSymbolBodyBox() const
{
  cBox box;
  const oSymbol* symbol = SymbolOf(m_gate);
  if (!symbol)
    return box;
  cInstanceContext context(this, m_gate);
  cTransformation placement;
  ApplyPlacement(placement);
  for (cObjectList* list : const_cast<oSymbol*>(symbol)->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      // Texts and pins would widen the box beyond the drawn body. A symbol made of nothing else
      // gives an empty box.
      if (child->ToText() || child->ToPin())
        continue;
      const cBox extent = child->GetExtent();
      if (!extent.IsEmpty())
        box.Unite(extent.Transformed(placement));
    }
  return box;
}

cBox oInstance::GetBoundingBox() const
{
  cBox box;
  // The cached box covers the symbol, the origin cross and the attributes. The contacts' room is
  // added further down to the local copy, after CacheBox, so it is worked out anew on each call.
  if (HasValidBox()) {
    box = oBounded::GetBoundingBox();
  } else {
    cInstanceContext context(this, m_gate);
    if (const oSymbol* symbol = SymbolOf(m_gate)) {
      cTransformation placement;
      ApplyPlacement(placement);
      const cBox symbolBox = symbol->GetBoundingBox();
      if (!symbolBox.IsEmpty())
        box = symbolBox.Transformed(placement);
    }
    // Included even without a symbol, so that an instance still has an extent around its origin.
    box.IncludeCircle(m_x, m_y, kOriginCross);
    box.Unite(oMultiple::GetBoundingBox());
    CacheBox(box);
  }
  // The contacts shown below a coil move with other gates and the sheet's line, so their
  // room is not kept.
  const oSheet* sheet = SheetOf(this);
  const oDeviceSet* set = m_part ? m_part->GetDeviceSet() : nullptr;
  int32_t line = 0;
  if (!m_gate || m_gate->GetAddLevel() != addMust || !set || !sheet || !sheet->GetContactXrefY(line))
    return box;
  // Draw tests this box against the visible area, so without the contacts' room a coil scrolled
  // out of view would take its visible contacts with it.
  for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* object = it.Current(); it.Next()) {
    const oGate* gate = object->ToGate();
    if (gate == m_gate || !gate->HasXrefText())
      continue;
    const cBox gateBox = gate->GetBoundingBox();
    // Contacts are shown turned, so the gate's top counts sideways and its right downwards from
    // the line. With m_x 1000 and a top of 400, the left point lies at x 800.
    box.Unite(cBox(m_x - gateBox.top / 2, line - gateBox.right, m_x - gateBox.top / 2, line - gateBox.right));
    box.Unite(cBox(m_x + kXrefLabelRoom + gateBox.top / 2, line, m_x + kXrefLabelRoom + gateBox.top / 2, line));
  }
  return box;
}

bool oInstance::DrawXrefs(tXrefList* list, AnyPlotDevice* device, const cTransformation& transformation)
{
  const oSheet* sheet = SheetOf(this);
  const oDeviceSet* set = m_part ? m_part->GetDeviceSet() : nullptr;
  int32_t line = 0;
  if (!sheet || !set || !sheet->GetContactXrefY(line))
    return false;
  int32_t x = m_x, y = m_y;
  transformation.TransformPoint(x, y);
  // A device set was found above, which happens only with a part, so m_part is not null here.
  const QHash<const oAny*, oInstance*> placed = m_part->GetInstancesByGate();
  const cDrawingSettings* settings = GetDrawingSettings();
  bool found = false;
  for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* object = it.Current(); it.Next()) {
    oGate* gate = object->ToGate();
    const oText* xref = gate == m_gate ? nullptr : XrefText(gate);
    if (!xref)
      continue;
    // Set before anything is drawn or collected, so the result tells that such a gate exists, not
    // that something became visible.
    found = true;
    int32_t gx = 0, gy = 0;
    gate->GetCenter(gx, gy);
    const cTransformation contact(cRotation(1024), x + gy, line - 2 * gx);
    tXref entry;
    if (list) {
      // The gate belongs to the device set, which other parts may share, so a copy is transformed
      // and handed out.
      entry.gate.reset(gate->Duplicate()->ToGate());
      entry.gate->Transform(&contact);
    } else if (device && gate->GetSymbol()) {
      // Naming the contact gate here makes DrawsContactGate true while its symbol draws; the place
      // of the contact is written separately below.
      cInstanceContext context(this, gate);
      cTransformation placement = contact;
      gate->ApplyPlacement(placement);
      gate->GetSymbol()->Draw(*device, settings, placement);
    }
    if (ShowsLayer(settings, xref->GetLayer())) {
      const oInstance* instance = placed.value(gate, nullptr);
      const QString label = instance ? instance->GetXrefLabel() : QString();
      // A gate that is not placed has no label, but its contact is still shown.
      if (!label.isEmpty()) {
        const int32_t lx = x + gy;
        const int32_t ly = line - xref->GetSize() / 2 - gx;
        if (list) {
          entry.label.reset(new oText(this));
          entry.label->Set(lx, ly, xref->GetSize(), xref->GetRatio(), xref->GetEffectiveFont(false),
                           transformation.rotation, xref->GetLayer(), label, alBottomLeft);
        } else if (device) {
          device->Text(xref->GetSize(), uint8_t(xref->GetRatio()), xref->GetEffectiveFont(true),
                       cTransformation(cRotation(), lx, ly), label, uint16_t(xref->GetLayer()), alBottomLeft,
                       xref->GetLinePitch());
        }
      }
    }
    // The entry is added even when its label is null, so whoever reads the list must test the
    // label.
    if (list)
      list->push_back(std::move(entry));
  }
  return found;
}

void oInstance::DrawUnpopulatedMark(std::vector<std::unique_ptr<oWire>>* collection, AnyPlotDevice* device,
                                    const cDrawingSettings* settings)
{
  const oSymbol* symbol = SymbolOf(m_gate);
  if (!m_part || m_part->GetPopulate() || !symbol)
    return;
  const double scale = KelvoRc.GetDouble(QStringLiteral("Option.UnpopulatedMarkScaling"), 1);
  // Written as a negation so that a NaN is refused along with zero and negative scales; such a
  // setting turns the mark off.
  if (!(scale > 0))
    return;
  cBox box;
  {
    cInstanceContext context(this, m_gate);
    box = symbol->GetBoundingBox();
  }
  if (box.IsEmpty())
    return;
  int32_t width = kMarkWidth;
  if (scale != 1) {
    const int32_t cx = box.GetCenterX();
    const int32_t cy = box.GetCenterY();
    // The subtraction is done in 64 bits because the difference of two 32-bit coordinates can
    // overflow. A box from 0 to 1000 at scale 0.5 gets a half width of 250 and so runs from 250 to
    // 750, with the stroke halved to 64000.
    const int32_t halfWidth = int32_t((int64_t(box.right) - box.left) * scale * 0.5);
    const int32_t halfHeight = int32_t((int64_t(box.top) - box.bottom) * scale * 0.5);
    box = cBox(cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight);
    width = int32_t(scale * kMarkWidth);
  }
  cTransformation placement;
  ApplyPlacement(placement);
  // Scaling about the centre comes first, in symbol coordinates; only then is the box placed on
  // the sheet.
  box = box.Transformed(placement);
  // Pulling the ends in by half the stroke keeps the thick lines from reaching past the box.
  const int32_t h = width / 2;
  const tPoint strokes[2][2] = {{{box.left + h, box.bottom + h}, {box.right - h, box.top - h}},
                                {{box.left + h, box.top - h}, {box.right - h, box.bottom + h}}};
  for (const auto& stroke : strokes) {
    // A collection takes precedence over the device and receives both strokes whatever layers are
    // shown.
    if (collection) {
      auto wire = std::make_unique<oWire>(nullptr);
      wire->Set(stroke[0].x, stroke[0].y, stroke[1].x, stroke[1].y, width, kSymbolLayer, 0);
      collection->push_back(std::move(wire));
    } else if (device && ShowsLayer(settings, kSymbolLayer)) {
      device->Line(stroke[0].x, stroke[0].y, stroke[1].x, stroke[1].y, width, kSymbolLayer);
    }
  }
}

void oInstance::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  // Without a symbol nothing appears, not even the attributes. Past this test m_gate is known to
  // be set, which the add level test below relies on.
  oSymbol* symbol = m_gate ? m_gate->GetSymbol() : nullptr;
  if (!symbol)
    return;
  // Nothing of an instance outside the visible area is drawn.
  if (!device.drawEverything && !GetBoundingBox().Transformed(transformation).Overlaps(device.visibleBox))
    return;
  int32_t x = m_x, y = m_y;
  transformation.TransformPoint(x, y);
  {
    // The block ends the context before the attributes draw, and before DrawXrefs sets one for
    // each contact it draws.
    cInstanceContext context(this, m_gate);
    cTransformation placement = transformation;
    ApplyPlacement(placement);
    if (CachedOptions.showPartOrigins && device.IsScreenMode() && ShowsLayer(settings, kSymbolLayer)) {
      device.Line(x - kOriginCross, y, x + kOriginCross, y, 0, kSymbolLayer);
      device.Line(x, y - kOriginCross, x, y + kOriginCross, 0, kSymbolLayer);
    }
    symbol->Draw(device, settings, placement);
  }
  // The attributes carry sheet coordinates.
  oMultiple::Draw(device, settings, transformation);
  if (m_gate->GetAddLevel() == addMust)
    DrawXrefs(nullptr, &device, transformation);
  DrawUnpopulatedMark(nullptr, &device, settings);
}

bool oInstance::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  oSymbol* symbol = m_gate ? m_gate->GetSymbol() : nullptr;
  // When the visitor declines the instance, its contents are skipped, yet the result is still
  // true.
  if (!symbol || !visitor.Visit(this, transformation))
    return true;
  {
    cInstanceContext context(this, m_gate);
    cTransformation placement = transformation;
    ApplyPlacement(placement);
    symbol->Accept(visitor, placement);
    if (m_part)
      m_part->Accept(visitor, placement);
  }
  oMultiple::Accept(visitor, transformation);
  // The cross-reference gates and the unpopulated mark exist for this walk only.
  if (visitor.IgnoresGeneratedObjects())
    return true;
  if (m_gate->GetAddLevel() == addMust) {
    tXrefList xrefs;
    DrawXrefs(&xrefs, nullptr, transformation);
    for (tXref& xref : xrefs) {
      int32_t gx = 0, gy = 0;
      xref.gate->GetCenter(gx, gy);
      {
        cInstanceContext context(this, xref.gate.get());
        // The copy was already transformed in DrawXrefs, so its centre is now the contact's place
        // on the sheet and serves directly as the offset.
        xref.gate->Accept(visitor, cTransformation(cRotation(1024), gx, gy));
      }
      if (xref.label)
        xref.label->Accept(visitor, transformation);
    }
  }
  std::vector<std::unique_ptr<oWire>> mark;
  DrawUnpopulatedMark(&mark, nullptr, GetDrawingSettings());
  for (const auto& wire : mark)
    visitor.Visit(wire.get(), IdentityTransformation);
  return true;
}
