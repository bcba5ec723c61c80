#include "ulp/ul_obj.h"

#include "checks/designrules.h"
#include "print/expnet.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_bus.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_error.h"
#include "model/o_gate.h"
#include "model/o_grid.h"
#include "model/o_group.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_libraryasset.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_modinst.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/o_variant.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_frame.h"
#include "model/o_hole.h"
#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_pad.h"
#include "model/o_pin.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_smd.h"
#include "model/o_spline.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "output/anyplotdevice.h"
#include "settings.h"
#include "output/drillsymbols.h"
#include "checks/supplylist.h"
#include "library/managedlibraries.h"
#include "texttools.h"
#include "ulp/ul_main.h"
#include "ulp/ul_obj_geom.h"
#include "ulp/ul_scan.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

// ---------------------------------------------------------------------------------
// Shared rules

eUlpIndexRule GetUlpIndexRule(int objectType, int member)
{
  switch (member) {
  case umDiameter:
    return objectType == UL_PAD || objectType == UL_VIA || objectType == UL_HOLE ? uiRequired : uiNone;
  case umShape:
    return objectType == UL_PAD || objectType == UL_VIA ? uiRequired : uiNone;
  case umAttribute:
    return objectType == UL_ELEMENT || objectType == UL_PART ? uiRequired : uiNone;
  case umDx:
  case umDy:
    return objectType == UL_SMD ? uiOptional : uiNone;
  case umClearance:
    return objectType == UL_CLASS ? uiOptional : uiNone;
  case umSmashed:
    return objectType == UL_ELEMENT || objectType == UL_INSTANCE ? uiOptional : uiNone;
  default:
    return uiNone;
  }
}

bool IsUlpStringIndex(int member)
{
  return member == umAttribute || member == umSmashed;
}

QString UlpQuoted(const QString& text)
{
  return text.isEmpty() ? QStringLiteral("''") : text;
}

QString UlpFrameColumnText(int column)
{
  return column > 0 ? QString::number(column) : QStringLiteral("?");
}

QString UlpFrameRowText(int row)
{
  return row > 0 ? QString(QChar(64 + row)) : QStringLiteral("?");
}

double UlpAngle(uint16_t word)
{
  return (word & cRotation::AngleMask) * 360.0 / 4096;
}

namespace UlpObjectDetail {

QString MemberName(int member)
{
  const cUlpSymbolTable* symbols = GetUlpSymbolTable();
  return symbols ? symbols->GetMemberName(member) : QString();
}

QString KeywordName(int token)
{
  const cUlpSymbolTable* symbols = GetUlpSymbolTable();
  return symbols ? symbols->GetKeywordName(token) : QString();
}

oDrawing* CurrentDrawing()
{
  const cUlpContext* context = GetUlpContext();
  return context ? context->GetDrawing() : nullptr;
}

// The drawing whose settings a member reads: the run's drawing, else the object's own.
oDrawing* SettingsDrawing(const oAny* object)
{
  if (oDrawing* drawing = CurrentDrawing())
    return drawing;
  return object ? object->GetOwnerDrawing() : nullptr;
}

bool IsIdentity(const cTransformation& t)
{
  return t.rotation.word == 0 && t.offsetX == t.originX && t.offsetY == t.originY;
}

// The transformation of what lies inside a placed object reached through the record.
cTransformation PlacedInside(const cUlpObjectRef* record, cRotation rotation, int32_t x, int32_t y)
{
  cTransformation t = record->transformation;
  t.Move(rotation, x, y);
  return t;
}

// A point and a rotation of an object seen through the record's transformation.
void PlacePoint(const cUlpObjectRef* record, int32_t x, int32_t y, int32_t& outX, int32_t& outY)
{
  record->transformation.TransformPoint(x, y, outX, outY);
}

cRotation PlaceRotation(const cUlpObjectRef* record, cRotation rotation)
{
  return cRotation::Concatenated(rotation, record->transformation.rotation);
}

// Whether one of the object's attribute texts of the name (upper-cased, a leading ">"
// dropped) is shown.
bool HasShownAttributeText(oAny* object, QString name)
{
  for (QChar& c : name)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 32);
  if (name.startsWith(QLatin1Char('>')))
    name.remove(0, 1);
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (const oAttribute* attribute = child->ToAttribute())
        if (attribute->GetName() == name && attribute->GetDisplay() != adOff)
          return true;
  return false;
}

const oSheet* OwnerSheet(const oAny* object)
{
  for (const oAny* owner = object; owner; owner = owner->Parent())
    if (const oSheet* sheet = owner->ToSheet())
      return sheet;
  return nullptr;
}

// ---- The catalogue: one reader per object type ----

void ReadDrawingRoot(cUlpMemberRead& r)
{
  oAny* object = r.object;
  oDrawing* drawing = object->GetOwnerDrawing();
  switch (r.member) {
  case umName:
    r.SetString(drawing ? drawing->GetFilePath() : QString(QLatin1String("")));
    break;
  case umDescription:
    r.SetString(object->GetDescription());
    break;
  case umHeadline:
    r.SetString(GetFirstPlainTextLine(object->GetDescription()));
    break;
  case umArea:
    r.SetSameObject();
    break;
  case umGrid:
    r.SetObject(drawing ? &drawing->GetGrid() : nullptr, false);
    break;
  case umChecked: {
    const oBoard* board = object->ToBoard();
    r.SetInt(board && board->GetDrcState() ? 1 : 0);
    break;
  }
  case umVerticaltext:
    r.SetInt(drawing ? drawing->GetVerticalText() : 0);
    break;
  case umAlwaysvectorfont: {
    int value = drawing && drawing->GetAlwaysVectorFont() ? 1 : 0;
    if (KelvoRc.GetInt(QStringLiteral("Interface.VectorFont"), 0, false) != 0)
      value += 2;
    r.SetInt(value);
    break;
  }
  case umXreflabel:
    if (const oSchematic* schematic = object->ToSchematic())
      r.SetString(schematic->GetXrefLabelFormat());
    break;
  case umXrefpart:
    if (const oSchematic* schematic = object->ToSchematic())
      r.SetString(schematic->GetXrefPartFormat());
    break;
  default:
    break;
  }
}

void ReadSheet(cUlpMemberRead& r)
{
  const oSheet* sheet = r.object->ToSheet();
  if (!sheet)
    return;
  switch (r.member) {
  case umNumber:
    r.SetInt(sheet->GetNumber());
    break;
  case umDescription:
    r.SetString(sheet->GetDescription());
    break;
  case umHeadline:
    r.SetString(GetFirstPlainTextLine(sheet->GetDescription()));
    break;
  case umArea:
    r.SetSameObject();
    break;
  default:
    break;
  }
}

void ReadElement(cUlpMemberRead& r)
{
  oElement* element = r.object->ToElement();
  if (!element)
    return;
  const cRotation rotation = PlaceRotation(r.record, element->GetRotation());
  switch (r.member) {
  case umName:
    r.SetString(element->GetName());
    break;
  case umValue:
    r.SetString(element->GetValue());
    break;
  case umX:
  case umY: {
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    PlacePoint(r.record, x, y, x, y);
    r.SetInt(r.member == umX ? x : y);
    break;
  }
  case umAngle:
    r.SetReal(UlpAngle(rotation.word));
    break;
  case umMirror:
    r.SetInt(rotation.IsMirrored() ? 1 : 0);
    break;
  case umSpin:
    r.SetInt(rotation.IsSpin() ? 1 : 0);
    break;
  case umLocked:
    r.SetInt(element->IsLocked() ? 1 : 0);
    break;
  case umPopulate:
    r.SetInt(element->GetPopulate() ? 1 : 0);
    break;
  case umAttribute: {
    const oAttribute* attribute = element->FindAttribute(r.indexText, false);
    r.SetString(attribute ? attribute->GetEffectiveValue() : QString(QLatin1String("")));
    break;
  }
  case umSmashed:
    r.SetInt(r.hasIndex ? (HasShownAttributeText(element, r.indexText) ? 1 : 0) : 1);
    break;
  case umColumn:
  case umRow: {
    int column = 0;
    char row = 0;
    element->GetFrameCell(column, row);
    if (r.member == umColumn)
      r.SetString(UlpFrameColumnText(column));
    else
      r.SetString(row ? QString(QLatin1Char(row)) : QStringLiteral("?"));
    break;
  }
  case umPackage: {
    // The library package, placed by the element: its contents read in board
    // coordinates, transformed once.
    cUlpObjectRef* package = r.SetObject(element->GetPackage(), true);
    if (package) {
      int32_t x = 0, y = 0;
      element->GetCenter(x, y);
      package->transformation = PlacedInside(r.record, element->GetRotation(), x, y);
    }
    break;
  }
  case umPackage3d:
    r.SetObject(element->GetPackage3d(), false);
    break;
  default:
    break;
  }
}

void ReadSignal(cUlpMemberRead& r)
{
  const oSignal* signal = r.object->ToSignal();
  if (!signal)
    return;
  switch (r.member) {
  case umName:
    r.SetString(signal->GetName());
    break;
  case umAirwireshidden:
    r.SetInt(signal->airwiresHidden ? 1 : 0);
    break;
  case umClass:
    r.SetSameObject();
    break;
  default:
    break;
  }
}

void ReadContactRef(cUlpMemberRead& r)
{
  const oContactRef* reference = r.object->ToContactRef();
  if (!reference)
    return;
  switch (r.member) {
  case umElement:
    r.SetObject(reference->GetElement(), false);
    break;
  case umContact: {
    // The contact lies in the element's placed package, already in board coordinates.
    cUlpObjectRef* contact = r.SetObject(reference->GetContact(), false);
    if (contact && reference->GetElement())
      SetRefContext(contact, reference->GetElement());
    break;
  }
  case umRoutetag:
    r.SetString(reference->GetRouteTag());
    break;
  case umRoute:
    r.SetInt(reference->GetRouteTag().isEmpty() ? 0 : 1);
    break;
  default:
    break;
  }
}

void ReadClass(cUlpMemberRead& r)
{
  int number = 0;
  if (const oNet* net = r.object->ToNet())
    number = net->GetNetClass();
  else if (const oSignal* signal = r.object->ToSignal())
    number = signal->netClass;
  else
    return;
  if (r.member == umNumber) {
    r.SetInt(number);
    return;
  }
  oDrawing* drawing = SettingsDrawing(r.object);
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  const cNetClass* netClass = rules ? rules->GetNetClass(number) : nullptr;
  switch (r.member) {
  case umName:
    r.SetString(netClass ? netClass->GetName() : QString(QLatin1String("")));
    break;
  case umWidth:
    r.SetInt(netClass ? netClass->GetWidth() : 0);
    break;
  case umDrill:
    r.SetInt(netClass ? netClass->GetDrill() : 0);
    break;
  case umClearance: {
    if (!r.hasIndex) {
      r.SetInt(netClass ? netClass->GetClearance(number) : 0);
      break;
    }
    if (r.index < 0 || r.index > number) {
      r.Fail(TR("Invalid net class access '%1[%2]'.<br>Net class %3 contains only the clearances to net classes "
                "0..%3.")
                 .arg(MemberName(r.member))
                 .arg(r.index)
                 .arg(number));
      break;
    }
    r.SetInt(netClass ? netClass->GetClearance(r.index) : 0);
    break;
  }
  default:
    break;
  }
}

void ReadLayer(cUlpMemberRead& r)
{
  const oLayer* layer = r.object->ToLayer();
  if (!layer)
    return;
  const int number = layer->GetLayer();
  oDrawing* drawing = layer->GetOwnerDrawing();
  switch (r.member) {
  case umNumber:
    r.SetInt(number);
    break;
  case umName:
    r.SetString(layer->GetName());
    break;
  case umColor:
    r.SetInt(layer->GetColour());
    break;
  case umFill:
    r.SetInt(layer->GetFill());
    break;
  case umUsed:
    r.SetInt(drawing && drawing->LayerHoldsObjects(number) ? 1 : 0);
    break;
  case umVisible: {
    int visible = layer->IsLayerVisible() ? 1 : 0;
    if (drawing && drawing->GetCurrentObject()) {
      // A board or package editor hides the schematic layers, every other editor the
      // board layers.
      const bool boardEditor = drawing->GetBoard() || drawing->GetCurrentPackage();
      if (boardEditor ? number >= 88 && number <= 99 : number >= 1 && number <= 80)
        visible = 0;
    }
    r.SetInt(visible);
    break;
  }
  default:
    break;
  }
}

void ReadGrid(cUlpMemberRead& r)
{
  const oGrid* grid = r.object->ToGrid();
  if (!grid)
    return;
  switch (r.member) {
  case umDistance:
    r.SetReal(grid->GetDistance());
    break;
  case umUnit:
    r.SetInt(grid->GetUnit());
    break;
  case umUnitdist:
    r.SetInt(grid->GetUnitDist());
    break;
  case umMultiple:
    r.SetInt(grid->GetMultiple());
    break;
  case umOn:
    r.SetInt(grid->GetDisplay() ? 1 : 0);
    break;
  case umDots:
    r.SetInt(grid->GetStyle() == gsDots ? 1 : 0);
    break;
  default:
    break;
  }
}

void ReadError(cUlpMemberRead& r)
{
  oError* error = r.object->ToError();
  if (!error)
    return;
  switch (r.member) {
  case umCode:
    r.SetInt(error->GetCode());
    break;
  case umType:
    r.SetInt(error->GetType());
    break;
  case umState:
    r.SetInt(error->GetState());
    break;
  case umDescription:
    r.SetString(error->GetErrorDescription());
    break;
  case umSignature:
    r.SetString(error->GetSignature());
    break;
  case umLayer:
    r.SetInt(error->GetLayer());
    break;
  case umX:
    r.SetInt(error->GetX());
    break;
  case umY:
    r.SetInt(error->GetY());
    break;
  case umSheet:
    r.SetInt(error->GetSheetNumber());
    break;
  case umModulename:
    r.SetString(error->GetTextField(0));
    break;
  case umS1:
  case umS2:
  case umS3:
  case umS4:
  case umS5:
  case umS6:
    r.SetString(error->GetTextField(r.member - umS1 + 1));
    break;
  case umArea:
  case umArea2:
    // The mark lives in the error, so every area reference of it reads the last asked.
    error->SetModeSwitch(r.member == umArea2 ? 2 : 0);
    r.SetSameObject();
    break;
  default:
    break;
  }
}

void ReadArea(cUlpMemberRead& r)
{
  int32_t left = 0, bottom = 0, right = 0, top = 0;
  if (const oError* error = r.object->ToError()) {
    if (!error->GetArea(left, bottom, right, top))
      left = bottom = right = top = 0;
  } else {
    cBox box = r.object->GetBoundingBox();
    if (!IsIdentity(r.record->transformation))
      box.Transform(r.record->transformation);
    box.GetCorners(left, bottom, right, top);
  }
  switch (r.member) {
  case umX1:
    r.SetInt(left);
    break;
  case umY1:
    r.SetInt(bottom);
    break;
  case umX2:
    r.SetInt(right);
    break;
  case umY2:
    r.SetInt(top);
    break;
  default:
    break;
  }
}

void ReadPart(cUlpMemberRead& r)
{
  oPart* part = r.object->ToPart();
  if (!part)
    return;
  oPart* contextPart = r.record->context ? r.record->context->ToPart() : nullptr;
  switch (r.member) {
  case umName:
    r.SetString(part->GetName());
    break;
  case umValue:
    r.SetString(part->GetValue());
    break;
  case umAttribute: {
    const QString value = part->GetAttribute(r.indexText, false);
    r.SetString(value.isNull() ? QString(QLatin1String("")) : value);
    break;
  }
  case umPopulate:
    r.SetInt(part->GetPopulate() ? 1 : 0);
    break;
  case umDevice:
    r.SetObject(part->GetDevice(), true);
    break;
  case umDeviceset: {
    oDevice* device = part->GetDevice();
    if (cUlpObjectRef* set = r.SetObject(device ? device->GetDeviceSet() : nullptr, false))
      set->deviceContext = device;
    break;
  }
  case umPackage3d:
    r.SetObject(part->GetPackage3d(), false);
    break;
  case umModule:
    r.SetObject(part->GetModule(), false);
    break;
  case umModulepart:
    if (cUlpObjectRef* modulePart = r.SetObject(contextPart, false))
      SetRefContext(modulePart, nullptr);
    break;
  case umModulepath: {
    QString path;
    if (contextPart) {
      const oDrawing* drawing = SettingsDrawing(part);
      const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
      if (!schematic)
        for (const oAny* up = contextPart; up && !schematic; up = up->Parent())
          schematic = up->ToSchematic();
      if (schematic)
        path = schematic->GetModInstPathName(part->GetName(), contextPart->GetName(), contextPart->GetModule());
    }
    r.SetString(path);
    break;
  }
  default:
    break;
  }
}

void ReadInstance(cUlpMemberRead& r)
{
  oInstance* instance = r.object->ToInstance();
  if (!instance)
    return;
  const oAny* context = r.record->context;
  const cRotation rotation = PlaceRotation(r.record, instance->GetRotation());
  switch (r.member) {
  case umName:
    r.SetString(instance->GetName());
    break;
  case umValue:
    r.SetString(instance->GetValue());
    break;
  case umX:
  case umY: {
    int32_t x = 0, y = 0;
    instance->GetCenter(x, y);
    PlacePoint(r.record, x, y, x, y);
    r.SetInt(r.member == umX ? x : y);
    break;
  }
  case umAngle:
    r.SetReal(UlpAngle(rotation.word));
    break;
  case umMirror:
    r.SetInt(rotation.IsMirrored() ? 1 : 0);
    break;
  case umSmashed:
    r.SetInt(r.hasIndex ? (HasShownAttributeText(instance, r.indexText) ? 1 : 0) : 1);
    break;
  case umPart:
    r.SetObject(instance->GetPart(), false);
    break;
  case umGate: {
    cUlpObjectRef* gate = r.SetObject(instance->GetGate(), true);
    if (gate) {
      gate->deviceContext = instance->GetPart() ? instance->GetPart()->GetDevice() : nullptr;
      gate->transformation = r.record->transformation;
      instance->ApplyPlacement(gate->transformation);
    }
    break;
  }
  case umSheet:
    r.SetInt(context && context->ToSchematic() ? 0 : instance->GetSheetNumber());
    break;
  case umColumn:
  case umRow: {
    if (!context || !context->ToSheet()) {
      r.Fail(r.member == umColumn ? TR("Can't access instance column without a sheet context")
                                  : TR("Can't access instance row without a sheet context"));
      break;
    }
    int column = 0, row = 0;
    instance->GetFramePosition(column, row);
    r.SetString(r.member == umColumn ? UlpFrameColumnText(column) : UlpFrameRowText(row));
    break;
  }
  default:
    break;
  }
}

void ReadNet(cUlpMemberRead& r)
{
  const oNet* net = r.object->ToNet();
  if (!net)
    return;
  const oAny* context = r.record->context;
  switch (r.member) {
  case umName:
    r.SetString(net->GetName());
    break;
  case umClass:
    r.SetSameObject();
    break;
  case umColumn:
  case umRow: {
    if (!context || !context->ToSheet()) {
      r.Fail(r.member == umColumn ? TR("Can't access net column without a sheet context")
                                  : TR("Can't access net row without a sheet context"));
      break;
    }
    QStringList texts;
    for (int kind = 0; kind < 2; ++kind) {
      uint8_t column = 0, row = 0;
      net->GetFrameReference(column, row, kind);
      texts << (r.member == umColumn ? UlpFrameColumnText(column) : UlpFrameRowText(row));
    }
    r.SetString(texts.join(QLatin1Char(' ')));
    break;
  }
  default:
    break;
  }
}

void ReadPinRef(cUlpMemberRead& r)
{
  const oPinRef* reference = r.object->ToPinRef();
  if (!reference)
    return;
  oInstance* instance = reference->GetInstance();
  switch (r.member) {
  case umPart:
    r.SetObject(instance ? instance->GetPart() : nullptr, false);
    break;
  case umInstance:
    r.SetObject(instance, false);
    break;
  case umPin: {
    cUlpObjectRef* pin = r.SetObject(reference->GetPin(), false);
    if (pin && instance) {
      SetRefContext(pin, instance);
      pin->deviceContext = instance->GetPart() ? instance->GetPart()->GetDevice() : nullptr;
      pin->transformation = r.record->transformation;
      instance->ApplyPlacement(pin->transformation);
    }
    break;
  }
  default:
    break;
  }
}

void ReadPort(cUlpMemberRead& r)
{
  const oPort* port = r.object->ToPort();
  if (!port)
    return;
  const oModInst* instance = r.record->context ? r.record->context->ToModInst() : nullptr;
  switch (r.member) {
  case umName:
    r.SetString(port->GetName());
    break;
  case umDirection:
    r.SetInt(port->GetDirection());
    break;
  case umX:
  case umY: {
    int side = 0;
    const tPoint point = port->GetConnection(r.record->transformation, side);
    r.SetInt(r.member == umX ? point.x : point.y);
    break;
  }
  case umBorder:
    r.SetInt(port->GetSide());
    break;
  case umNet:
  case umBus: {
    QString name = QLatin1String("");
    const oSheet* sheet = instance ? OwnerSheet(instance) : nullptr;
    const oSegment* segment = sheet ? sheet->FindSegmentOfPortRef(instance, port) : nullptr;
    const oAny* owner = segment ? segment->Parent() : nullptr;
    if (owner && (r.member == umNet ? owner->ToNet() != nullptr : owner->ToBus() != nullptr))
      name = owner->GetName();
    r.SetString(name);
    break;
  }
  default:
    break;
  }
}

void ReadPortRef(cUlpMemberRead& r)
{
  const oPortRef* reference = r.object->ToPortRef();
  if (!reference)
    return;
  oModInst* instance = reference->GetModInst();
  switch (r.member) {
  case umModuleinst:
    r.SetObject(instance, false);
    break;
  case umPort: {
    cUlpObjectRef* port = r.SetObject(reference->GetPort(), false);
    if (port && instance) {
      SetRefContext(port, instance);
      port->transformation = r.record->transformation;
      instance->ApplyPlacement(port->transformation);
    }
    break;
  }
  default:
    break;
  }
}

void ReadModule(cUlpMemberRead& r)
{
  const oModule* module = r.object->ToModule();
  if (!module)
    return;
  switch (r.member) {
  case umName:
    r.SetString(module->GetName());
    break;
  case umDescription:
    r.SetString(module->GetDescription());
    break;
  case umHeadline:
    r.SetString(GetFirstPlainTextLine(module->GetDescription()));
    break;
  case umDx:
    r.SetInt(module->GetDx());
    break;
  case umDy:
    r.SetInt(module->GetDy());
    break;
  case umPrefix:
    r.SetString(module->GetPrefix());
    break;
  default:
    break;
  }
}

void ReadModInst(cUlpMemberRead& r)
{
  oModInst* instance = r.object->ToModInst();
  if (!instance)
    return;
  const oAny* context = r.record->context;
  const cRotation rotation = PlaceRotation(r.record, instance->GetRotation());
  switch (r.member) {
  case umName:
    r.SetString(instance->GetName());
    break;
  case umX:
  case umY: {
    int32_t x = 0, y = 0;
    instance->GetCenter(x, y);
    PlacePoint(r.record, x, y, x, y);
    r.SetInt(r.member == umX ? x : y);
    break;
  }
  case umAngle:
    r.SetReal(UlpAngle(rotation.word));
    break;
  case umMirror:
    r.SetInt(rotation.IsMirrored() ? 1 : 0);
    break;
  case umOffset:
    r.SetInt(instance->GetOffset());
    break;
  case umModulevariant:
    r.SetString(instance->GetModuleVariantName());
    break;
  case umModule: {
    cUlpObjectRef* module = r.SetObject(instance->GetModule(), true);
    if (module) {
      module->transformation = r.record->transformation;
      instance->ApplyPlacement(module->transformation);
    }
    break;
  }
  case umSheet: {
    const oSheet* sheet = context ? context->ToSheet() : nullptr;
    r.SetInt(sheet ? sheet->GetNumber() : 0);
    break;
  }
  case umSmashed:
    r.SetInt(1);
    break;
  case umColumn:
  case umRow: {
    int column = 0, row = 0;
    instance->GetFramePosition(column, row);
    r.SetString(r.member == umColumn ? UlpFrameColumnText(column) : UlpFrameRowText(row));
    break;
  }
  default:
    break;
  }
}

void ReadVariant(cUlpMemberRead& r)
{
  const oVariant* variant = r.object->ToVariant();
  if (!variant)
    return;
  switch (r.member) {
  case umPopulate:
    r.SetInt(variant->GetPopulate() ? 1 : 0);
    break;
  case umValue:
    r.SetString(variant->GetValue());
    break;
  case umTechnology:
    r.SetString(UlpQuoted(variant->GetTechnology()));
    break;
  case umVariantdef:
    r.SetObject(variant->GetDefinition(), true);
    break;
  default:
    break;
  }
}

void ReadVariantDef(cUlpMemberRead& r)
{
  if (r.member == umName && r.object->ToVariantDef())
    r.SetString(UlpQuoted(r.object->GetName()));
}

void ReadBus(cUlpMemberRead& r)
{
  if (r.member == umName && r.object->ToBus())
    r.SetString(r.object->GetName());
}

// The device the library editor shows of the device set it edits, with the technology
// it shows; null for a set that is not being edited or without a device of that name.
const oDevice* EditedDevice(const oDeviceSet* set, QString* technology)
{
  const oDrawing* drawing = set ? set->GetOwnerDrawing() : nullptr;
  const cDrawingSettings* settings = drawing ? drawing->GetDrawingSettings() : nullptr;
  if (!settings || drawing->GetCurrentObject() != set)
    return nullptr;
  if (technology)
    *technology = settings->currentTechnology;
  return set->FindDevice(settings->currentDeviceName);
}

// The device's name and technologies as the context that reached it gives them.
void ReadDevice(cUlpMemberRead& r)
{
  const oDevice* device = r.object->ToDevice();
  if (!device || ReadUlpLibraryInfo(r))
    return;
  const oPart* part = r.record->context ? r.record->context->ToPart() : nullptr;
  const bool library = r.record->context && r.record->context->ToLibrary();
  switch (r.member) {
  case umName:
    if (part)
      r.SetString(UlpQuoted(device->GetFullName(part->GetTechnology(), false)));
    else if (library)
      r.SetString(UlpQuoted(device->GetFullName(r.record->technology, false)));
    else
      r.SetString(device->GetName());
    break;
  case umTechnologies:
    if (part)
      r.SetString(UlpQuoted(part->GetTechnology()));
    else if (library)
      r.SetString(UlpQuoted(r.record->technology));
    else
      r.SetString(SortNaturallyUnique(device->GetTechnologies(false)).join(QLatin1Char(' ')));
    break;
  case umActivetechnology: {
    QString technology;
    if (part)
      r.SetString(UlpQuoted(part->GetTechnology()));
    else if (EditedDevice(device->GetDeviceSet(), &technology))
      r.SetString(UlpQuoted(technology));
    else
      r.SetString(QString(QLatin1String("")));
    break;
  }
  case umDescription:
    r.SetString(device->GetDescription());
    break;
  case umHeadline:
    r.SetString(GetFirstPlainTextLine(device->GetDescription()));
    break;
  case umPrefix:
    r.SetString(device->GetDeviceSet() ? device->GetDeviceSet()->GetPrefix() : QString(QLatin1String("")));
    break;
  case umValue:
    r.SetString(device->GetDeviceSet() && device->GetDeviceSet()->GetUserValue() ? QStringLiteral("On")
                                                                                 : QStringLiteral("Off"));
    break;
  case umPackage:
    r.SetObject(device->GetPackage(), false);
    break;
  case umArea:
    r.SetSameObject();
    break;
  default:
    break;
  }
}

// ---- Drawing primitives and library objects ----

// The displayed value of a text. An element hides the placeholders of its package from
// its drawing, since its attribute texts show them; read through the element, they give
// the element's value of the name.
QString UlpTextValue(const oText* text)
{
  QString value = text->GetValue();
  if (!value.isEmpty() || !text->IsPlaceholder())
    return value;
  oDrawing* drawing = CurrentDrawing();
  const cDrawingSettings* settings = drawing ? drawing->GetDrawingSettings() : text->GetDrawingSettings();
  const oElement* element = settings && settings->currentObject ? settings->currentObject->ToElement() : nullptr;
  if (!element)
    return value;
  QString name = text->GetText().mid(1).toUpper();
  if (!name.isEmpty() && QStringLiteral("! ~=").contains(name.back()))
    name.chop(1);
  int mode = 1;
  const QString variable = element->GetTextVariable(name, &mode, false);
  return variable.isNull() ? value : variable;
}

// Halves away from zero.
int RoundedInt(double value)
{
  return static_cast<int>(value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5));
}

int DrillSymbolNumber(int32_t drill)
{
  return GetDrillSymbol(drill) + 1;
}

void FailLayer(cUlpMemberRead& r)
{
  r.Fail(TR("Invalid layer while accessing '%1[%2]'").arg(MemberName(r.member)).arg(r.index));
}

const cDesignRules* RulesFor(const oAny* object)
{
  oDrawing* drawing = SettingsDrawing(object);
  return drawing ? drawing->GetDesignRules() : nullptr;
}

// The name of the signal a contact reached through an element is connected to.
QString SignalOfContact(const cUlpMemberRead& r, const oContact* contact)
{
  const oElement* element = r.record->context ? r.record->context->ToElement() : nullptr;
  if (!element || !contact)
    return QLatin1String("");
  if (const oSignal* signal = contact->Signal())
    return signal->GetName();
  const oBoard* board = nullptr;
  for (const oAny* owner = element->Parent(); owner && !board; owner = owner->Parent())
    board = owner->ToBoard();
  const oSignal* signal = board ? board->FindSignalOfContact(element, contact->GetName()) : nullptr;
  return signal ? signal->GetName() : QString(QLatin1String(""));
}

void ReadWire(cUlpMemberRead& r)
{
  const oWire* wire = r.Placed()->ToWire();
  if (!wire)
    return;
  const bool arc = r.objectType == UL_ARC;
  switch (r.member) {
  case umX1:
  case umY1:
  case umX2:
  case umY2: {
    bool second = r.member == umX2 || r.member == umY2;
    if (arc && wire->curve < 0)
      second = !second;
    const tPoint end = wire->GetEndPoint(second);
    r.SetInt(r.member == umX1 || r.member == umX2 ? end.x : end.y);
    break;
  }
  case umWidth:
    r.SetInt(wire->width);
    break;
  case umLayer:
    r.SetInt(wire->layer);
    break;
  case umCurve:
    r.SetReal(wire->curve * 1e-6);
    break;
  case umCap:
    r.SetInt(wire->cap == 1 ? 1 : 0);
    break;
  case umStyle:
    r.SetInt(wire->style == 15 ? 0 : wire->style);
    break;
  case umArc:
    if (wire->IsArc())
      r.SetSameObject();
    else
      r.SetObject(nullptr, false);
    break;
  case umXc:
  case umYc: {
    double cx = 0, cy = 0;
    wire->GetArcCenter(cx, cy);
    r.SetInt(RoundedInt(r.member == umXc ? cx : cy));
    break;
  }
  case umRadius:
  case umAngle1:
  case umAngle2: {
    double start = 0, end = 0, radius = 0;
    wire->GetArcAngles(start, end, &radius);
    if (r.member == umRadius)
      r.SetInt(RoundedInt(radius));
    else
      r.SetReal((r.member == umAngle1 ? start : end) * 57.29577951308232);
    break;
  }
  default:
    break;
  }
}

void ReadCircle(cUlpMemberRead& r)
{
  const oCircle* circle = r.Placed()->ToCircle();
  if (!circle)
    return;
  switch (r.member) {
  case umX:
    r.SetInt(circle->GetX());
    break;
  case umY:
    r.SetInt(circle->GetY());
    break;
  case umRadius:
    r.SetInt(circle->GetRadius());
    break;
  case umWidth:
    r.SetInt(circle->GetWidth());
    break;
  case umLayer:
    r.SetInt(circle->GetLayer());
    break;
  default:
    break;
  }
}

void ReadRectangle(cUlpMemberRead& r)
{
  const oRectangle* rectangle = r.Placed()->ToRectangle();
  if (!rectangle)
    return;
  switch (r.member) {
  case umX1:
    r.SetInt(rectangle->GetX1());
    break;
  case umY1:
    r.SetInt(rectangle->GetY1());
    break;
  case umX2:
    r.SetInt(rectangle->GetX2());
    break;
  case umY2:
    r.SetInt(rectangle->GetY2());
    break;
  case umLayer:
    r.SetInt(rectangle->GetLayer());
    break;
  case umAngle:
    r.SetReal(UlpAngle(rectangle->GetRotation().word));
    break;
  default:
    break;
  }
}

void ReadPolygon(cUlpMemberRead& r)
{
  const oPolygon* polygon = r.Placed()->ToPolygon();
  if (!polygon)
    return;
  switch (r.member) {
  case umWidth:
    r.SetInt(polygon->width);
    break;
  case umLayer:
    r.SetInt(polygon->layer);
    break;
  case umSpacing:
    r.SetInt(polygon->spacing);
    break;
  case umPour:
    r.SetInt(polygon->pour);
    break;
  case umRank:
    r.SetInt(polygon->rank);
    break;
  case umIsolate:
    r.SetInt(polygon->isolate);
    break;
  case umOrphans:
    r.SetInt(polygon->orphans ? 1 : 0);
    break;
  case umThermals:
    r.SetInt(polygon->thermals ? 1 : 0);
    break;
  default:
    break;
  }
}

void ReadSpline(cUlpMemberRead& r)
{
  const oSpline* spline = r.object->ToSpline();
  if (!spline)
    return;
  if (r.member == umLayer)
    r.SetInt(spline->GetLayer());
  else if (r.member == umWidth)
    r.SetInt(spline->width);
}

void ReadText(cUlpMemberRead& r)
{
  const oText* original = r.object->ToText();
  if (!original)
    return;
  if (r.member == umValue) {
    const bool library = r.record->context && r.record->context->ToLibrary();
    r.SetString(library ? original->GetText() : UlpTextValue(original));
    return;
  }
  const oText* text = r.Placed()->ToText();
  if (!text)
    return;
  switch (r.member) {
  case umX:
  case umY: {
    int32_t x = 0, y = 0;
    text->GetCenter(x, y);
    r.SetInt(r.member == umX ? x : y);
    break;
  }
  case umSize:
    r.SetInt(text->GetSize());
    break;
  case umRatio:
    r.SetInt(text->GetRatio());
    break;
  case umLinedistance:
    r.SetInt(text->GetLineDistance());
    break;
  case umLayer:
    r.SetInt(text->GetLayer());
    break;
  case umAlign:
    r.SetInt(text->GetAlignment());
    break;
  case umFont:
    r.SetInt(text->GetEffectiveFont(false));
    break;
  case umAngle:
    r.SetReal(UlpAngle(text->GetRotation().word));
    break;
  case umMirror:
    r.SetInt(text->GetRotation().IsMirrored() ? 1 : 0);
    break;
  case umSpin:
    r.SetInt(text->GetRotation().IsSpin() ? 1 : 0);
    break;
  default:
    break;
  }
}

// The library device and technology that give an attribute its default.
const oDevice* AttributeDevice(const cUlpMemberRead& r, QString& technology)
{
  const oAny* context = r.record->context;
  if (!context)
    return nullptr;
  if (const oDevice* device = context->ToDevice()) {
    technology = r.record->technology;
    return device;
  }
  const oPart* part = context->ToPart();
  if (const oInstance* instance = context->ToInstance())
    part = instance->GetPart();
  if (const oElement* element = context->ToElement()) {
    const oDrawing* drawing = SettingsDrawing(element);
    const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
    if (!schematic && drawing && drawing->GetPartner())
      schematic = drawing->GetPartner()->GetSchematic();
    part = schematic ? schematic->FindPart(element->GetName()) : nullptr;
  }
  if (!part || !part->GetDevice())
    return nullptr;
  technology = part->GetTechnology();
  return part->GetDevice();
}

void ReadAttribute(cUlpMemberRead& r)
{
  const oAttribute* attribute = r.object->ToAttribute();
  if (!attribute)
    return;
  switch (r.member) {
  case umName:
    r.SetString(attribute->GetName());
    break;
  case umValue: {
    const oPart* part = r.record->context ? r.record->context->ToPart() : nullptr;
    const QString value = part ? part->GetAttribute(attribute->GetName(), false) : attribute->GetOwnValue();
    r.SetString(value.isNull() ? QString(QLatin1String("")) : value);
    break;
  }
  case umDisplay:
    r.SetInt(attribute->GetDisplay());
    break;
  case umDefaultvalue:
  case umConstant: {
    QString technology;
    const oDevice* device = AttributeDevice(r, technology);
    bool variable = false;
    const QString value =
        device ? device->GetAttributeValue(technology, attribute->GetName(), false, &variable) : QString();
    if (r.member == umDefaultvalue)
      r.SetString(value.isNull() ? QString(QLatin1String("")) : value);
    else
      r.SetInt(!value.isNull() && !variable ? 1 : 0);
    break;
  }
  case umText:
    r.SetSameObject();
    break;
  default:
    ReadText(r);
    break;
  }
}

void ReadLabel(cUlpMemberRead& r)
{
  const oLabel* label = r.object->ToLabel();
  if (!label)
    return;
  switch (r.member) {
  case umX:
  case umY: {
    int32_t x = 0, y = 0;
    label->GetCenter(x, y);
    r.SetInt(r.member == umX ? x : y);
    break;
  }
  case umLayer:
    r.SetInt(label->GetLayer());
    break;
  case umAngle:
    r.SetReal(UlpAngle(label->GetRotation().word));
    break;
  case umMirror:
    r.SetInt(label->GetRotation().IsMirrored() ? 1 : 0);
    break;
  case umSpin:
    r.SetInt(label->GetRotation().IsSpin() ? 1 : 0);
    break;
  case umXref:
    r.SetInt(label->IsXref() ? 1 : 0);
    break;
  case umText:
    if (label->IsXref()) {
      // A private text that shows the cross reference the label draws.
      oText text(*label);
      text.SetText(label->GetValue());
      text.SetOwner(label->Parent());
      r.node->SetObjectRef(MakeObjectRef(r.record, &text, false, true));
    } else {
      r.SetSameObject();
    }
    break;
  default:
    break;
  }
}

void ReadDimension(cUlpMemberRead& r)
{
  const oDimension* dimension = r.Placed()->ToDimension();
  if (!dimension)
    return;
  switch (r.member) {
  case umX1:
  case umY1:
  case umX2:
  case umY2:
  case umX3:
  case umY3: {
    const int index = r.member == umX1 || r.member == umY1 ? 0 : r.member == umX2 || r.member == umY2 ? 1 : 2;
    const tPoint point = dimension->GetPoint(index);
    r.SetInt(r.member == umX1 || r.member == umX2 || r.member == umX3 ? point.x : point.y);
    break;
  }
  case umDtype:
    r.SetInt(dimension->GetType());
    break;
  case umLayer:
    r.SetInt(dimension->GetLayer());
    break;
  case umWidth:
    r.SetInt(dimension->GetWidth());
    break;
  case umExtwidth:
    r.SetInt(dimension->GetExtWidth());
    break;
  case umExtlength:
    r.SetInt(dimension->GetExtLength());
    break;
  case umExtoffset:
    r.SetInt(dimension->GetExtOffset());
    break;
  case umSize:
    r.SetInt(dimension->GetTextSize());
    break;
  case umRatio:
    r.SetInt(dimension->GetTextRatio());
    break;
  case umUnit:
    r.SetInt(dimension->GetUnit());
    break;
  case umPrecision:
    r.SetInt(dimension->GetPrecision());
    break;
  case umVisible:
    r.SetInt(dimension->GetUnitVisible() ? 1 : 0);
    break;
  default:
    break;
  }
}

void ReadFrame(cUlpMemberRead& r)
{
  const oFrame* frame = r.Placed()->ToFrame();
  if (!frame)
    return;
  switch (r.member) {
  case umX1:
    r.SetInt(frame->GetX1());
    break;
  case umY1:
    r.SetInt(frame->GetY1());
    break;
  case umX2:
    r.SetInt(frame->GetX2());
    break;
  case umY2:
    r.SetInt(frame->GetY2());
    break;
  case umLayer:
    r.SetInt(frame->GetLayer());
    break;
  case umColumns:
    r.SetInt(frame->GetColumns());
    break;
  case umRows:
    r.SetInt(frame->GetRows());
    break;
  case umBorder:
    r.SetInt(frame->GetBorderMask());
    break;
  default:
    break;
  }
}

void ReadJunction(cUlpMemberRead& r)
{
  const oJunction* junction = r.Placed()->ToJunction();
  if (!junction)
    return;
  switch (r.member) {
  case umX:
    r.SetInt(junction->x);
    break;
  case umY:
    r.SetInt(junction->y);
    break;
  case umDiameter:
    r.SetInt(325120);
    break;
  default:
    break;
  }
}

void ReadHole(cUlpMemberRead& r)
{
  const oHole* hole = r.Placed()->ToHole();
  if (!hole)
    return;
  switch (r.member) {
  case umX:
  case umY: {
    int32_t x = 0, y = 0;
    hole->GetCenter(x, y);
    r.SetInt(r.member == umX ? x : y);
    break;
  }
  case umDrill:
    r.SetInt(hole->GetDrill());
    break;
  case umDrillsymbol:
    r.SetInt(DrillSymbolNumber(hole->GetDrill()));
    break;
  case umDiameter: {
    if (r.index != 29 && r.index != 30) {
      FailLayer(r);
      break;
    }
    const cDesignRules* rules = RulesFor(r.object);
    r.SetInt(rules ? rules->GetStopMaskDiameter(hole->GetDrill()) : hole->GetDrill());
    break;
  }
  default:
    break;
  }
}

void ReadVia(cUlpMemberRead& r)
{
  const oVia* via = r.Placed()->ToVia();
  if (!via)
    return;
  const bool maskLayer = r.index == 29 || r.index == 30;
  switch (r.member) {
  case umX:
  case umY: {
    int32_t x = 0, y = 0;
    via->GetCenter(x, y);
    r.SetInt(r.member == umX ? x : y);
    break;
  }
  case umDrill:
    r.SetInt(via->GetDrill());
    break;
  case umDrillsymbol:
    r.SetInt(DrillSymbolNumber(via->GetDrill()));
    break;
  case umStart:
    r.SetInt((via->GetSpan() & 0x0f) + 1);
    break;
  case umEnd:
    r.SetInt((via->GetSpan() >> 4) + 1);
    break;
  case umFlags:
    r.SetInt(via->GetAlwaysStop() ? 1 : 0);
    break;
  case umDiameter: {
    if (r.index == 18) {
      r.SetInt(via->GetNominalDiameter());
      break;
    }
    if (maskLayer && (r.index < 1 || !via->HasStopMask())) {
      r.SetInt(0);
      break;
    }
    int size = 0;
    ReadUlpLayerIndexedSize(
        r, [via](int layer, int* diameter) { return *diameter = via->GetDiameter(layer), true; }, false, &size);
    break;
  }
  case umShape:
    if (r.index == 18)
      r.SetInt(via->GetNominalShape());
    else if ((r.index >= 1 && r.index <= 16) || maskLayer)
      r.SetInt(via->GetShape(r.index == 29 ? 1 : r.index == 30 ? 16 : r.index));
    else
      FailLayer(r);
    break;
  default:
    break;
  }
}

void ReadContactCommon(cUlpMemberRead& r, const oContact* contact)
{
  const oContact* placed = r.Placed()->ToContact();
  switch (r.member) {
  case umX:
  case umY: {
    int32_t x = 0, y = 0;
    placed->GetCenter(x, y);
    r.SetInt(r.member == umX ? x : y);
    break;
  }
  case umName:
    r.SetString(contact->GetName());
    break;
  case umAngle:
    r.SetReal(UlpAngle(placed->GetRotation().word));
    break;
  case umSignal:
    r.SetString(SignalOfContact(r, contact));
    break;
  case umPad:
    if (contact->ToPad())
      r.SetSameObject();
    else
      r.SetObject(nullptr, false);
    break;
  case umSmd:
    if (contact->ToSmd())
      r.SetSameObject();
    else
      r.SetObject(nullptr, false);
    break;
  default:
    break;
  }
}

void ReadContact(cUlpMemberRead& r)
{
  if (const oContact* contact = r.object->ToContact())
    if (r.member != umAngle)
      ReadContactCommon(r, contact);
}

void ReadPad(cUlpMemberRead& r)
{
  const oPad* pad = r.object->ToPad();
  if (!pad)
    return;
  switch (r.member) {
  case umDrill:
    r.SetInt(pad->GetDrill());
    break;
  case umDrillsymbol:
    r.SetInt(DrillSymbolNumber(pad->GetDrill()));
    break;
  case umDiameter: {
    if (r.index == 17) {
      r.SetInt(pad->GetNominalDiameter());
      break;
    }
    if ((r.index == 29 || r.index == 30) && !pad->GetStop()) {
      r.SetInt(0);
      break;
    }
    int size = 0;
    ReadUlpLayerIndexedSize(
        r, [pad](int layer, int* diameter) { return *diameter = pad->GetDiameter(layer), true; }, false, &size);
    break;
  }
  case umShape:
    if (r.index == 17)
      r.SetInt(pad->GetNominalShape());
    else if ((r.index >= 1 && r.index <= 16) || r.index == 29 || r.index == 30)
      r.SetInt(pad->GetShape(r.index == 29 ? 1 : r.index == 30 ? 16 : r.index));
    else
      FailLayer(r);
    break;
  case umElongation: {
    const int shape = pad->GetShape(17);
    const cDesignRules* rules = RulesFor(r.object);
    r.SetInt(!rules ? 0 : shape == 3 ? rules->psElongationLong : shape == 4 ? rules->psElongationOffset : 0);
    break;
  }
  case umFlags:
    r.SetInt((pad->IsFirst() ? 8 : 0) + (pad->GetThermals() ? 4 : 0) + (pad->GetStop() ? 1 : 0));
    break;
  default:
    ReadContactCommon(r, pad);
    break;
  }
}

void ReadSmd(cUlpMemberRead& r)
{
  const oSmd* smd = r.object->ToSmd();
  if (!smd)
    return;
  switch (r.member) {
  case umLayer:
    r.SetInt(r.Placed()->GetLayer());
    break;
  case umDx:
  case umDy: {
    const oSmd* placed = r.Placed()->ToSmd();
    const int32_t size = r.member == umDx ? placed->GetDx() : placed->GetDy();
    if (!r.hasIndex) {
      r.SetInt(size);
      break;
    }
    const int side = r.index == 29 || r.index == 31 ? 1 : r.index == 30 || r.index == 32 ? 16 : r.index;
    if (side != placed->GetLayer()) {
      FailLayer(r);
      break;
    }
    const cDesignRules* rules = RulesFor(r.object);
    int value = size;
    if (size != 0 && (r.index == 29 || r.index == 30))
      value = !smd->GetStop() ? 0 : rules ? rules->GetStopMaskDiameter(size) : size;
    else if (size != 0 && (r.index == 31 || r.index == 32))
      value = !smd->GetCream() ? 0 : rules ? rules->GetCreamMaskSize(size) : size;
    r.SetInt(value);
    break;
  }
  case umRoundness: {
    const bool element = r.record->context && r.record->context->ToElement();
    r.SetInt(element ? smd->GetEffectiveRoundness() : smd->GetRoundness());
    break;
  }
  case umFlags:
    r.SetInt((smd->GetThermals() ? 4 : 0) + (smd->GetCream() ? 2 : 0) + (smd->GetStop() ? 1 : 0));
    break;
  default:
    ReadContactCommon(r, smd);
    break;
  }
}

// The element on the partner board that stands for the part of a context instance.
const oElement* PartnerElement(const oAny* context)
{
  const oInstance* instance = context ? context->ToInstance() : nullptr;
  const oPart* part = instance ? instance->GetPart() : nullptr;
  const oDrawing* drawing = instance ? instance->GetOwnerDrawing() : nullptr;
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  const oBoard* board = partner ? partner->GetBoard() : nullptr;
  return board && part ? board->FindElement(part->GetName()) : nullptr;
}

// The gate a pin is read through: the context instance's, or the context itself.
const oGate* GateOfPin(const cUlpObjectRef* record)
{
  const oAny* context = record->context;
  if (!context)
    return nullptr;
  if (const oInstance* instance = context->ToInstance())
    return instance->GetGate();
  return context->ToGate();
}

void ReadPin(cUlpMemberRead& r)
{
  const oPin* pin = r.object->ToPin();
  if (!pin)
    return;
  const oGate* gate = GateOfPin(r.record);
  const oDevice* device = r.record->deviceContext ? r.record->deviceContext->ToDevice() : nullptr;
  switch (r.member) {
  case umX:
  case umY: {
    int32_t x = 0, y = 0;
    pin->GetCenter(x, y);
    PlacePoint(r.record, x, y, x, y);
    r.SetInt(r.member == umX ? x : y);
    break;
  }
  case umName:
    r.SetString(pin->GetName());
    break;
  case umAngle:
    r.SetReal(UlpAngle(PlaceRotation(r.record, pin->GetRotation()).word));
    break;
  case umDirection:
    r.SetInt(pin->GetDirection());
    break;
  case umFunction:
    r.SetInt(pin->GetFunction());
    break;
  case umLength:
    r.SetInt(pin->GetLength());
    break;
  case umVisible:
    r.SetInt(pin->GetVisible());
    break;
  case umSwaplevel:
    r.SetInt(pin->GetSwapLevel());
    break;
  case umNet: {
    QString name = QLatin1String("");
    const oInstance* instance = r.record->context ? r.record->context->ToInstance() : nullptr;
    const oSheet* sheet = instance ? OwnerSheet(instance) : nullptr;
    if (const oSegment* segment = sheet ? sheet->FindSegmentOfPinRef(instance, pin) : nullptr) {
      if (segment->Parent())
        name = segment->Parent()->GetName();
    } else if (sheet && pin->GetDirection() == 5) {
      cUlpContext* context = GetUlpContext();
      if (SheetSupplyList* supplies = context ? context->GetSupplyList() : nullptr)
        name = supplies->GetSupplyNetName(sheet->GetNumber(), pin->GetDisplayName());
    }
    r.SetString(name.isNull() ? QString(QLatin1String("")) : name);
    break;
  }
  case umRoute:
    if (gate && device) {
      std::vector<oContact*> pads;
      int route = 0;
      device->GetPadsOfPin(gate, pin, pads, route);
      r.SetInt(route);
    } else {
      r.SetInt(0);
    }
    break;
  case umContact: {
    if (!r.record->context || !gate) {
      r.SetObject(nullptr, false);
      break;
    }
    if (!device) {
      r.Fail(TR("Can't access contact from pin without a device context"));
      break;
    }
    const oElement* element = PartnerElement(r.record->context);
    const oPackage* package = element ? element->GetPackage() : device->GetPackage();
    const QStringList pads = device->GetPadNamesOfPin(gate, pin);
    if (pads.size() > 1) {
      r.Fail(TR("Multiple contacts on pin, use contacts() instead"));
      break;
    }
    oContact* contact = package && pads.size() == 1 ? package->FindContact(pads.first()) : nullptr;
    if (!contact) {
      r.SetObject(nullptr, false);
      break;
    }
    cUlpObjectRef blank;
    blank.transformation = IdentityTransformation;
    if (element) {
      cTransformation placement = IdentityTransformation;
      ApplyUlpPlacement(element, placement);
      std::unique_ptr<oAny> copy(contact->TransformedCopy(&placement));
      blank.context = const_cast<oElement*>(element);
      r.node->SetObjectRef(MakeObjectRef(&blank, copy ? copy.get() : contact, false, true));
    } else {
      r.node->SetObjectRef(MakeObjectRef(&blank, contact, false, false));
    }
    break;
  }
  default:
    break;
  }
}

void ReadGate(cUlpMemberRead& r)
{
  oGate* gate = r.object->ToGate();
  if (!gate)
    return;
  switch (r.member) {
  case umName:
    r.SetString(gate->GetName());
    break;
  case umX:
  case umY: {
    int32_t x = 0, y = 0;
    gate->GetCenter(x, y);
    r.SetInt(r.member == umX ? x : y);
    break;
  }
  case umAddlevel:
    r.SetInt(gate->GetAddLevel());
    break;
  case umSwaplevel:
    r.SetInt(gate->GetSwapLevel());
    break;
  case umSymbol: {
    const bool instance = r.record->context && r.record->context->ToInstance();
    cUlpObjectRef* symbol = r.SetObject(gate->GetSymbol(), !instance);
    if (symbol && !instance) {
      symbol->transformation = IdentityTransformation;
      gate->ApplyPlacement(symbol->transformation);
    }
    break;
  }
  default:
    break;
  }
}

// Name, description, headline and area of the library objects, and their library
// information.
bool ReadLibraryCommon(cUlpMemberRead& r)
{
  if (ReadUlpLibraryInfo(r))
    return true;
  switch (r.member) {
  case umName:
    r.SetString(r.object->GetName());
    return true;
  case umDescription:
    r.SetString(r.object->GetDescription());
    return true;
  case umHeadline:
    r.SetString(GetFirstPlainTextLine(r.object->GetDescription()));
    return true;
  case umArea:
    r.SetSameObject();
    return true;
  default:
    return false;
  }
}

void ReadLibraryObject(cUlpMemberRead& r)
{
  if (ReadLibraryCommon(r))
    return;
  const oDeviceSet* set = r.object->ToDeviceSet();
  if (!set)
    return;
  switch (r.member) {
  case umPrefix:
    r.SetString(set->GetPrefix());
    break;
  case umValue:
    r.SetString(set->GetUserValue() ? QStringLiteral("On") : QStringLiteral("Off"));
    break;
  case umActivedevice:
    r.SetObject(const_cast<oDevice*>(EditedDevice(set, nullptr)), false);
    break;
  default:
    break;
  }
}

void ReadLibrary(cUlpMemberRead& r)
{
  const oLibrary* library = r.object->ToLibrary();
  if (!library)
    return;
  const oDrawing* drawing = library->GetOwnerDrawing();
  const bool own = drawing && drawing->GetLibrary() == library;
  switch (r.member) {
  case umName:
    r.SetString(own ? drawing->GetFilePath() : library->GetName());
    break;
  case umDescription:
    r.SetString(own ? library->GetDescription() : QString(QLatin1String("")));
    break;
  case umHeadline:
    r.SetString(own ? GetFirstPlainTextLine(library->GetDescription()) : QString(QLatin1String("")));
    break;
  case umId:
    r.SetString(library->GetLibraryRef().GetUrn());
    break;
  case umEditable:
    r.SetInt(IsLibraryRefEditable(library->GetLibraryRef()) ? 1 : 0);
    break;
  case umGrid:
    r.SetObject(drawing ? &const_cast<oDrawing*>(drawing)->GetGrid() : nullptr, false);
    break;
  default:
    break;
  }
}

using cMemberReader = void (*)(cUlpMemberRead&);

cMemberReader ReaderOf(int objectType)
{
  switch (objectType) {
  case UL_AREA:
    return ReadArea;
  case UL_BOARD:
  case UL_SCHEMATIC:
    return ReadDrawingRoot;
  case UL_BUS:
    return ReadBus;
  case UL_CLASS:
    return ReadClass;
  case UL_CONTACTREF:
    return ReadContactRef;
  case UL_DEVICE:
    return ReadDevice;
  case UL_DEVICESET:
  case UL_PACKAGE:
  case UL_PACKAGE3D:
  case UL_SYMBOL:
    return ReadLibraryObject;
  case UL_WIRE:
  case UL_ARC:
    return ReadWire;
  case UL_CIRCLE:
    return ReadCircle;
  case UL_RECTANGLE:
    return ReadRectangle;
  case UL_POLYGON:
    return ReadPolygon;
  case UL_SPLINE:
    return ReadSpline;
  case UL_TEXT:
    return ReadText;
  case UL_ATTRIBUTE:
    return ReadAttribute;
  case UL_LABEL:
    return ReadLabel;
  case UL_DIMENSION:
    return ReadDimension;
  case UL_FRAME:
    return ReadFrame;
  case UL_JUNCTION:
    return ReadJunction;
  case UL_HOLE:
    return ReadHole;
  case UL_VIA:
    return ReadVia;
  case UL_CONTACT:
    return ReadContact;
  case UL_PAD:
    return ReadPad;
  case UL_SMD:
    return ReadSmd;
  case UL_PIN:
    return ReadPin;
  case UL_GATE:
    return ReadGate;
  case UL_LIBRARY:
    return ReadLibrary;
  case UL_ELEMENT:
    return ReadElement;
  case UL_ERROR:
    return ReadError;
  case UL_GRID:
    return ReadGrid;
  case UL_INSTANCE:
    return ReadInstance;
  case UL_LAYER:
    return ReadLayer;
  case UL_MODULE:
    return ReadModule;
  case UL_MODULEINST:
    return ReadModInst;
  case UL_NET:
    return ReadNet;
  case UL_PART:
    return ReadPart;
  case UL_PINREF:
    return ReadPinRef;
  case UL_PORT:
    return ReadPort;
  case UL_PORTREF:
    return ReadPortRef;
  case UL_SHEET:
    return ReadSheet;
  case UL_SIGNAL:
    return ReadSignal;
  case UL_VARIANT:
    return ReadVariant;
  case UL_VARIANTDEF:
    return ReadVariantDef;
  default:
    return nullptr;
  }
}

} // namespace UlpObjectDetail


bool ReadUlpLibraryInfo(cUlpMemberRead& r)
{
  switch (r.member) {
  case umLibrary:
  case umLibraryurn:
  case umLibraryversion:
  case umLibrarylocallymodified:
  case umLocallymodified:
  case umUrn:
    break;
  default:
    return false;
  }
  oAny* object = r.object;
  if (const oDevice* device = object->ToDevice())
    object = device->GetDeviceSet();
  if (!object)
    return false;
  const oLibrary* library = nullptr;
  for (const oAny* owner = object->Parent(); owner && !library; owner = owner->Parent())
    library = owner->ToLibrary();
  QString urn;
  int version = -1;
  bool libraryModified = false;
  bool locallyModified = false;
  if (const oLibraryAsset* asset = object->ToLibraryAsset()) {
    urn = asset->GetUrn();
    version = asset->GetLibraryVersion();
    libraryModified = asset->IsLibraryLocallyModified();
    locallyModified = asset->IsLocallyModified();
  } else if (const oPackage3d* package = object->ToPackage3d()) {
    urn = package->GetUrn();
    version = package->GetLibraryVersion();
    libraryModified = package->IsLibraryLocallyModified();
    locallyModified = package->IsLocallyModified();
  } else {
    return false;
  }
  switch (r.member) {
  case umLibrary:
    r.SetString(library ? library->GetName() : QString(QLatin1String("")));
    break;
  case umLibraryurn:
    r.SetString(library ? library->GetLibraryRef().GetUrn() : QString(QLatin1String("")));
    break;
  case umLibraryversion:
    r.SetInt(version);
    break;
  case umLibrarylocallymodified:
    r.SetInt(libraryModified ? 1 : 0);
    break;
  case umLocallymodified:
    r.SetInt(!urn.isEmpty() && locallyModified ? 1 : 0);
    break;
  default:
    r.SetString(urn);
    break;
  }
  return true;
}

bool ReadUlpLayerIndexedSize(cUlpMemberRead& r, const std::function<bool(int layer, int* size)>& copperSize,
                             bool cream, int* size)
{
  *size = 0;
  const int layer = r.index;
  bool accepted = false;
  int copper = 0;
  if (layer == 29 || layer == 30 || (cream && (layer == 31 || layer == 32))) {
    accepted = copperSize(layer == 29 || layer == 31 ? 1 : 16, &copper);
    if (accepted) {
      oDrawing* drawing = UlpObjectDetail::SettingsDrawing(r.object);
      const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
      if (layer == 29 || layer == 30)
        *size = rules ? rules->GetStopMaskDiameter(copper) : copper;
      else
        *size = rules ? rules->GetCreamMaskSize(copper) : copper;
    }
  } else if (layer >= 1 && layer <= 16) {
    accepted = copperSize(layer, size);
  }
  if (!accepted) {
    *size = 0;
    r.Fail(TR("Invalid layer while accessing '%1[%2]'").arg(UlpObjectDetail::MemberName(r.member)).arg(layer));
    return false;
  }
  r.SetInt(*size);
  return true;
}

// ---------------------------------------------------------------------------------
// cUlpMemberRead

oAny* cUlpMemberRead::Placed()
{
  if (!placedMade) {
    placedMade = true;
    placedCopy = object ? object->TransformedCopy(&record->transformation) : nullptr;
  }
  return placedCopy ? placedCopy : object;
}

cUlpMemberRead::~cUlpMemberRead()
{
  delete placedCopy;
}

void cUlpMemberRead::SetInt(int value) const
{
  node->SetInt(value, false);
}

void cUlpMemberRead::SetReal(double value) const
{
  node->SetReal(value);
}

void cUlpMemberRead::SetString(const QString& text) const
{
  if (QString* slot = node->GetStringValue())
    *slot = text;
}

cUlpObjectRef* cUlpMemberRead::SetObject(oAny* target, bool adopt) const
{
  cUlpObjectRef* made = target ? MakeObjectRef(record, target, adopt, false) : nullptr;
  node->SetObjectRef(made);
  return made;
}

void cUlpMemberRead::SetSameObject() const
{
  node->SetObjectRef(MakeObjectRef(record, nullptr, false, false));
}

void cUlpMemberRead::Fail(const QString& text) const
{
  node->ReportError(text);
  if (QString* slot = node->GetStringValue())
    slot->clear();
  else if (IsUlpObjectType(node->GetType()))
    node->SetObjectRef(nullptr);
  else
    node->SetInt(0, false);
}

// ---------------------------------------------------------------------------------
// cUlpObjectMember

cUlpObjectMember::cUlpObjectMember(cUlpNode* objectNode, int memberNumber, cUlpNode* indexNode)
    : cUlpNode(MakeUlpKind(static_cast<uint8_t>(cUlpSymbolTable::GetMemberType(memberNumber) & 0x7f), ufExpression)),
      object(objectNode), member(memberNumber), index(indexNode)
{
  const QString name = UlpObjectDetail::MemberName(member);
  SetName(name);
  const int objectType = object ? object->GetType() : 0;
  const eUlpIndexRule rule = GetUlpIndexRule(objectType, member);
  const cUlpNode* reporter = object ? static_cast<const cUlpNode*>(object) : this;
  if (cUlpSymbolTable::GetMemberType(member) & 0x80)
    reporter->ReportError(TR("Invalid use of loop member '%1'").arg(name));
  else if (rule == uiRequired && !index)
    reporter->ReportError(TR("Missing '[' while accessing '%1'").arg(name));
  else if (rule == uiNone && index)
    reporter->ReportError(TR("'%1' accepts no '[' in this context").arg(name));
  else if (index && IsUlpStringIndex(member) && index->GetType() != utString)
    reporter->ReportError(TR("In '%1[index]' index has to be a string").arg(name));
  else if (index && !IsUlpStringIndex(member) && index->GetType() != utChar && index->GetType() != utInt)
    reporter->ReportError(TR("In '%1[index]' index has to be integer").arg(name));
}

cUlpObjectMember::~cUlpObjectMember()
{
  delete object;
  delete index;
}

bool cUlpObjectMember::Execute()
{
  if (!object)
    return false;
  object->Execute();
  cUlpMemberRead read;
  read.node = this;
  read.member = member;
  if (index) {
    index->Execute();
    read.hasIndex = true;
    if (const QString* text = index->GetStringValue())
      read.indexText = *text;
    else
      read.index = index->GetInt(true);
  }
  const cUlpObjectRef* record = object->GetObjectRef();
  if (!record || !record->object) {
    ReportError(TR("Reference to uninitialized object variable"));
    return false;
  }
  read.record = record;
  read.object = record->object;
  read.objectType = object->GetType();
  if (UlpObjectDetail::cMemberReader reader = UlpObjectDetail::ReaderOf(read.objectType))
    reader(read);
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// cUlpObjectLoop

namespace UlpLoopDetail {

int runningLoops = 0;

// Layers whose objects an element that is left out of the assembly variant does not
// show: placement, names, values, documentation and the user layers.
bool IsUnpopulatedLayer(int layer)
{
  switch (layer) {
  case 20: case 21: case 22: case 25: case 26: case 27: case 28: case 31: case 32: case 35: case 36: case 47:
  case 48: case 49: case 51: case 52:
    return true;
  default:
    return layer >= 100 && layer <= 255;
  }
}

// The drawing settings of an object, where the placement context and the pin name
// setting live.
cDrawingSettings* SettingsOf(const oAny* object)
{
  if (!object)
    return nullptr;
  if (oDrawing* drawing = UlpObjectDetail::CurrentDrawing())
    if (cDrawingSettings* settings = drawing->GetDrawingSettings())
      return settings;
  return object->GetDrawingSettings();
}

// Makes the object the placement context of its drawing for the scope.
class cPlacementScope {
public:
  cPlacementScope(const oAny* drawingObject, oAny* context) : settings(context ? SettingsOf(drawingObject) : nullptr)
  {
    if (settings) {
      saved = settings->currentObject;
      settings->currentObject = context;
    }
  }
  ~cPlacementScope()
  {
    if (settings)
      settings->currentObject = saved;
  }
  cPlacementScope(const cPlacementScope&) = delete;
  cPlacementScope& operator=(const cPlacementScope&) = delete;

private:
  cDrawingSettings* settings;
  oAny* saved = nullptr;
};

// The objects in ascending natural order of their names; among equal keys the one
// collected last comes first. The names are read with full pin names unless keepPinNames.
std::vector<oAny*> NaturalOrder(std::vector<oAny*> items, const oAny* drawingObject, bool keepPinNames)
{
  cDrawingSettings* settings = keepPinNames ? nullptr : SettingsOf(drawingObject);
  bool saved = false;
  if (settings) {
    saved = settings->cutPinNameSuffixes;
    settings->cutPinNameSuffixes = false;
  }
  std::vector<std::pair<QString, oAny*>> keyed;
  keyed.reserve(items.size());
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    keyed.emplace_back(MakeNaturalSortKey((*it)->GetName()), *it);
  if (settings)
    settings->cutPinNameSuffixes = saved;
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const std::pair<QString, oAny*>& a, const std::pair<QString, oAny*>& b) {
                     return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
                   });
  std::vector<oAny*> sorted;
  sorted.reserve(keyed.size());
  for (const auto& entry : keyed)
    sorted.push_back(entry.second);
  return sorted;
}

std::vector<oAny*> Collect(const cObjectList& list, cKind kind)
{
  std::vector<oAny*> items;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* child = it.Current(); it.Next())
    if (!kind || kind(child))
      items.push_back(child);
  return items;
}

std::vector<oAny*> CollectAll(oAny* owner, cKind kind)
{
  std::vector<oAny*> items;
  for (cObjectList* list : owner->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (kind(child))
        items.push_back(child);
  return items;
}

template <class T>
std::vector<oAny*> FromList(const QList<T*>& list)
{
  return std::vector<oAny*>(list.begin(), list.end());
}

// Walks the list pinned: removals during the walk leave holes that are skipped.
bool WalkList(cUlpObjectLoop& loop, const cObjectList& list, cKind kind = nullptr)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* child = it.Current(); it.Next())
    if ((!kind || kind(child)) && !loop.Yield(child))
      return false;
  return true;
}

bool WalkItems(cUlpObjectLoop& loop, const std::vector<oAny*>& items)
{
  for (oAny* item : items)
    if (!loop.Yield(item))
      return false;
  return true;
}

bool IsCircle(oAny* o) { return o->ToCircle(); }
bool IsDimension(oAny* o) { return o->ToDimension(); }
bool IsFrame(oAny* o) { return o->ToFrame(); }
bool IsHole(oAny* o) { return o->ToHole(); }
bool IsPolygon(oAny* o) { return o->ToPolygon(); }
bool IsRectangle(oAny* o) { return o->ToRectangle(); }
bool IsSpline(oAny* o) { return o->ToSpline(); }
bool IsText(oAny* o) { return o->ToText() && !o->ToAttribute() && !o->ToLabel(); }
bool IsPlainWire(oAny* o) { return o->ToWire() && !o->ToSpline(); }
bool IsContact(oAny* o) { return o->ToContact(); }
bool IsContactRef(oAny* o) { return o->ToContactRef(); }
bool IsVia(oAny* o) { return o->ToVia(); }
bool IsAttribute(oAny* o) { return o->ToAttribute(); }
bool IsShownAttribute(oAny* o) { return o->ToAttribute() && o->ToAttribute()->GetDisplay() != adOff; }
bool IsJunction(oAny* o) { return o->ToJunction(); }
bool IsLabel(oAny* o) { return o->ToLabel(); }
bool IsPinRef(oAny* o) { return o->ToPinRef(); }
bool IsPortRef(oAny* o) { return o->ToPortRef(); }
bool IsBus(oAny* o) { return o->ToBus(); }
bool IsInstance(oAny* o) { return o->ToInstance(); }
bool IsModInst(oAny* o) { return o->ToModInst(); }
bool IsNet(oAny* o) { return o->ToNet(); }
bool IsPackage3d(oAny* o) { return o->ToPackage3d(); }
// What an element draws of its package: the copper a contact draws as its own shape
// stays out.
bool IsElementPolygon(oAny* o) { return o->ToPolygon() && !o->HasFlags(oPackage::ContactCopperFlag); }
bool IsElementWire(oAny* o) { return IsPlainWire(o) && !o->HasFlags(oPackage::ContactCopperFlag); }

// The primitives every drawing container offers by kind.
cKind PrimitiveKind(int member)
{
  switch (member) {
  case umCircles:
    return IsCircle;
  case umDimensions:
    return IsDimension;
  case umFrames:
    return IsFrame;
  case umHoles:
    return IsHole;
  case umPolygons:
    return IsPolygon;
  case umRectangles:
    return IsRectangle;
  case umSplines:
    return IsSpline;
  case umTexts:
    return IsText;
  case umWires:
    return IsPlainWire;
  default:
    return nullptr;
  }
}

// Attribute loops: one temporary attribute takes every name in turn.
bool WalkAttributes(cUlpObjectLoop& loop, oAny* owner, const QHash<QString, QString>& table, int display)
{
  QStringList names = table.keys();
  std::vector<std::pair<QString, QString>> keyed;
  for (const QString& name : names)
    keyed.emplace_back(MakeNaturalSortKey(name), name);
  std::stable_sort(keyed.begin(), keyed.end());
  oAttribute attribute(owner);
  attribute.SetDisplay(display);
  RegisterUlpTemporary(&attribute);
  bool going = true;
  for (const auto& entry : keyed) {
    attribute.SetName(entry.second);
    attribute.SetText(table.value(entry.second));
    if (!(going = loop.Yield(&attribute)))
      break;
  }
  ForgetUlpTemporary(&attribute);
  return going;
}

bool WalkVariantDefs(cUlpObjectLoop& loop, oAny* owner, const cObjectList& definitions)
{
  oVariantDef standard(owner);
  RegisterUlpTemporary(&standard);
  const bool going = loop.Yield(&standard);
  ForgetUlpTemporary(&standard);
  return going && WalkList(loop, definitions);
}

bool WalkErrors(cUlpObjectLoop& loop, oAny* owner)
{
  oError error(owner);
  RegisterUlpTemporary(&error);
  bool going = true;
  while (going && error.Next())
    going = loop.Yield(&error);
  ForgetUlpTemporary(&error);
  return going;
}


// ---- Geometry made for one loop ----

// Yields objects the loop made, each registered as temporary while the loop runs and
// owned by the drawing object it was made from, so that members reaching the drawing
// work.
bool WalkMade(cUlpObjectLoop& loop, const std::vector<oAny*>& items, oAny* owner)
{
  for (oAny* item : items) {
    RegisterUlpTemporary(item);
    item->SetOwner(owner);
  }
  const bool going = WalkItems(loop, items);
  for (oAny* item : items)
    ForgetUlpTemporary(item);
  return going;
}

std::vector<oAny*> Entries(cObjectList& list)
{
  return Collect(list);
}

// The lengths of the pin lengths point, short, middle and long.
int32_t PinLineLength(int code)
{
  static const int32_t lengths[] = {0, 812800, 1625600, 2438400};
  return code >= 0 && code < 4 ? lengths[code] : 0;
}

constexpr int32_t PinMarkRadius = 316992;
constexpr int32_t PinLineWidth = 48768;

bool WalkPinWires(cUlpObjectLoop& loop, const oPin* pin)
{
  const int32_t length = PinLineLength(pin->GetLength());
  std::vector<std::unique_ptr<oWire>> wires;
  auto add = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    auto wire = std::make_unique<oWire>();
    wire->Set(x1, y1, x2, y2, PinLineWidth, 94, 0);
    wires.push_back(std::move(wire));
  };
  if (pin->GetFunction() & pfClock) {
    add(length, PinMarkRadius, length + 2 * PinMarkRadius, 0);
    add(length, -PinMarkRadius, length + 2 * PinMarkRadius, 0);
  }
  if (length != 0)
    add(0, 0, pin->GetFunction() & pfDot ? length - 2 * PinMarkRadius : length, 0);
  std::vector<oAny*> items;
  for (const auto& wire : wires)
    items.push_back(wire.get());
  return WalkMade(loop, items, pin->Parent());
}

bool WalkPinCircles(cUlpObjectLoop& loop, const oPin* pin)
{
  const int32_t length = PinLineLength(pin->GetLength());
  if (length == 0 || !(pin->GetFunction() & pfDot))
    return true;
  oCircle circle;
  circle.Set(length - PinMarkRadius, 0, PinMarkRadius, PinLineWidth, 94);
  return WalkMade(loop, {&circle}, pin->Parent());
}

bool WalkPinTexts(cUlpObjectLoop& loop, const oPin* pin, const oGate* gate, const oDevice* device)
{
  const int32_t length = PinLineLength(pin->GetLength());
  constexpr int32_t size = 487680;
  if (pin->GetVisible() & pvPin) {
    oText name;
    name.Set(length + 747776, -243840, size, 8, 1, cRotation(), 95, pin->GetDisplayName(), 0);
    if (!WalkMade(loop, {&name}, pin->Parent()))
      return false;
  }
  if (!(pin->GetVisible() & pvPad) || !gate || !device)
    return true;
  const QString pads = device->GetPadSummary(gate, pin);
  if (pads.isEmpty())
    return true;
  const bool dot = pin->GetFunction() & pfDot;
  int32_t anchor = 0;
  switch (pin->GetLength()) {
  case 1:
    anchor = dot ? 178816 : 812800;
    break;
  case 2:
    anchor = 991616;
    break;
  case 3:
    anchor = 1804416;
    break;
  default:
    break;
  }
  const oDrawing* drawing = UlpObjectDetail::SettingsDrawing(pin);
  const cTransformation placement =
      PlacePinPadNameText(loop.State().transformation, anchor - 113792, 113792, drawing && drawing->GetVerticalText());
  oText text;
  text.Set(0, 0, size, 8, 1, cRotation(), 95, pads, 0);
  text.Transform(&placement);
  loop.State().transformation = IdentityTransformation;
  return WalkMade(loop, {&text}, pin->Parent());
}

bool WalkPinContacts(cUlpObjectLoop& loop, cUlpNode* objectNode, const cUlpObjectRef* record, const oPin* pin)
{
  const oGate* gate = UlpObjectDetail::GateOfPin(record);
  if (!gate)
    return true;
  const oDevice* device = record->deviceContext ? record->deviceContext->ToDevice() : nullptr;
  if (!device) {
    objectNode->ReportError(TR("Can't access contact from pin without a device context"));
    return false;
  }
  const oElement* element = UlpObjectDetail::PartnerElement(record->context);
  const oPackage* package = element ? element->GetPackage() : device->GetPackage();
  loop.State().transformation = IdentityTransformation;
  if (element) {
    ApplyUlpPlacement(element, loop.State().transformation);
    loop.State().context = const_cast<oElement*>(element);
  }
  if (!package)
    return true;
  QStringList names = device->GetPadNamesOfPin(gate, pin);
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return MakeNaturalSortKey(a) < MakeNaturalSortKey(b);
  });
  for (const QString& name : names) {
    oContact* contact = package->FindContact(name);
    if (!contact || !loop.Yield(contact))
      return false;
  }
  return true;
}

} // namespace UlpLoopDetail

void ApplyUlpPlacement(const oAny* object, cTransformation& transformation)
{
  if (!object)
    return;
  if (const oElement* element = object->ToElement()) {
    cRotation rotation = element->GetRotation();
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    transformation.Move(rotation, x, y);
  } else if (const oInstance* instance = object->ToInstance()) {
    instance->ApplyPlacement(transformation);
  } else if (const oGate* gate = object->ToGate()) {
    gate->ApplyPlacement(transformation);
  } else if (const oPin* pin = object->ToPin()) {
    pin->ApplyPlacement(transformation);
  } else if (const oModInst* instance = object->ToModInst()) {
    instance->ApplyPlacement(transformation);
  } else if (const oText* text = object->ToText()) {
    text->GetTransformation(transformation);
  }
}

int cUlpObjectLoop::GetRunningCount()
{
  return UlpLoopDetail::runningLoops;
}

cUlpObjectLoop::cUlpObjectLoop(cUlpNode* objectNode, int memberNumber, cUlpNode* variableNode, cUlpNode* argumentNode,
                               cUlpNode* bodyNode)
    : cUlpNode(MakeUlpKind(utVoid, 0)), object(objectNode), member(memberNumber), variable(variableNode),
      argument(argumentNode), body(bodyNode)
{
  const QString name = UlpObjectDetail::MemberName(member);
  SetName(name);
  const uint8_t memberType = cUlpSymbolTable::GetMemberType(member);
  if (!(memberType & 0x80)) {
    ReportError(TR("'%1' is not a loop member").arg(name));
  } else if (member == umArcs) {
    ReportError(TR("Since version 4.1 the <tt>arcs()</tt> loop member is obsolete.<p>Arcs are now just special "
                   "wires, so please use <tt>UL_WIRE.arc</tt> to access the arc specific properties."));
  } else if (!argument) {
  } else if (member == umAttributes) {
    if (!object || object->GetType() != UL_DEVICE)
      ReportError(TR("'attributes()' may only have two arguments in a UL_DEVICE context"));
    else if (argument->GetType() != utString)
      ReportError(TR("Argument 2 in call to 'attributes()' must be a string"));
  } else if (member == umContours) {
    if (argument->GetType() != utInt && argument->GetType() != utChar)
      ReportError(TR("Argument 2 in call to '%1()' must be integer").arg(name));
  } else {
    ReportError(TR("'%1()' accepts only one argument").arg(name));
  }
}

cUlpObjectLoop::~cUlpObjectLoop()
{
  delete object;
  delete variable;
  delete argument;
  delete body;
}

bool cUlpObjectLoop::Yield(oAny* item)
{
  cUlpObjectRef* value = variable->GetObjectRef();
  if (!value || value->owns) {
    // The body put another record into the variable: the loop's own comes back.
    value = MakeBlankObjectRef();
    variable->SetObjectRef(value);
  }
  value->object = item;
  value->transformation = state.transformation;
  value->context = state.context;
  value->deviceContext = state.deviceContext;
  value->technology = state.technology;
  return RunBody();
}

bool cUlpObjectLoop::RunBody()
{
  const cUlpObjectRef* value = variable->GetObjectRef();
  oAny* item = value ? value->object : nullptr;
  if (const oAny* context = value ? value->context : nullptr) {
    const oElement* element = context->ToElement();
    const oText* text = item ? item->ToText() : nullptr;
    const oLayer* layer = item ? item->ToLayer() : nullptr;
    if (element && !element->GetPopulate() && item && UlpLoopDetail::IsUnpopulatedLayer(item->GetLayer()))
      return true;
    if (text && (element || context->ToInstance()) && text->IsPlaceholder() &&
        UlpObjectDetail::UlpTextValue(text).isEmpty())
      return true;
    if (layer && ((context->ToBoard() && layer->GetLayer() >= 88 && layer->GetLayer() <= 99) ||
                  (context->ToSchematic() && layer->GetLayer() >= 1 && layer->GetLayer() <= 80)))
      return true;
  }
  if (body)
    body->Execute();
  cUlpContext* context = GetUlpContext();
  const uint32_t flags = context ? context->GetRunFlags() : 0;
  if (!flags)
    return true;
  context->ClearRunFlags(urBreak | urContinue);
  return (flags & ~uint32_t(urContinue)) == 0;
}

void cUlpObjectLoop::LoopLayers(oAny* start)
{
  oDrawing* drawing = start ? start->GetOwnerDrawing() : nullptr;
  if (drawing)
    UlpLoopDetail::WalkList(*this, drawing->GetLayers());
}

void cUlpObjectLoop::LoopClasses()
{
  oNet net;
  RegisterUlpTemporary(&net);
  for (int number = 0; number < 16; ++number) {
    net.SetNameAndClass(QString(), static_cast<uint8_t>(number));
    if (!Yield(&net))
      break;
  }
  ForgetUlpTemporary(&net);
}

bool cUlpObjectLoop::Execute()
{
  cUlpContext* context = GetUlpContext();
  if (++UlpLoopDetail::runningLoops > 30) {
    ReportError(TR("Too many nested loops."));
    --UlpLoopDetail::runningLoops;
    return false;
  }
  // The same node may run again inside its own body through a function call.
  const cState outer = state;
  if (object)
    object->Execute();
  variable->Execute();
  if (argument)
    argument->Execute();
  const cUlpObjectRef* record = object ? object->GetObjectRef() : nullptr;
  if (!record || !record->object) {
    (object ? object : static_cast<cUlpNode*>(this))->ReportError(TR("Reference to uninitialized object variable"));
  } else if (body && !(context && (context->GetRunFlags() & urStopping))) {
    variable->SetObjectRef(MakeBlankObjectRef());
    state.context = record->context;
    state.deviceContext = record->deviceContext;
    state.transformation = record->transformation;
    ApplyUlpPlacement(record->object, state.transformation);
    Dispatch(record, object->GetType());
  }
  variable->SetObjectRef(nullptr);
  state = outer;
  --UlpLoopDetail::runningLoops;
  return false;
}

void cUlpObjectLoop::Dispatch(const cUlpObjectRef* record, int objectType)
{
  using namespace UlpLoopDetail;
  oAny* target = record->object;
  const cKind primitive = PrimitiveKind(member);
  if (objectType != UL_SCHEMATIC && RunUlpConnectivityLoop(*this, object, record, objectType, member))
    return;
  switch (objectType) {
  case UL_BOARD: {
    oBoard* board = target->ToBoard();
    if (!board)
      return;
    state.context = board;
    if (primitive) {
      WalkList(*this, board->GetChildren(), primitive);
      return;
    }
    switch (member) {
    case umAttributes:
      WalkAttributes(*this, board, board->GetGlobalAttributes(), adOff);
      break;
    case umClasses:
      LoopClasses();
      break;
    case umElements:
      WalkItems(*this, NaturalOrder(Collect(board->GetElements()), board, false));
      break;
    case umErrors:
      WalkErrors(*this, board);
      break;
    case umLayers:
      LoopLayers(board);
      break;
    case umLibraries:
      WalkItems(*this, NaturalOrder(Collect(board->GetLibraries()), board, false));
      break;
    case umSignals:
      WalkItems(*this, NaturalOrder(Collect(board->GetSignals()), board, false));
      break;
    case umVariantdefs:
      WalkVariantDefs(*this, board, board->GetVariantDefs());
      break;
    default:
      break;
    }
    return;
  }
  case UL_SCHEMATIC: {
    oSchematic* schematic = target->ToSchematic();
    if (!schematic)
      return;
    state.context = schematic;
    cPlacementScope placement(schematic, schematic);
    switch (member) {
    case umAttributes:
      WalkAttributes(*this, schematic, schematic->GetGlobalAttributes(), adOff);
      break;
    case umClasses:
      LoopClasses();
      break;
    case umErrors:
      WalkErrors(*this, schematic);
      break;
    case umLayers:
      LoopLayers(schematic);
      break;
    case umLibraries:
      WalkItems(*this, NaturalOrder(Collect(schematic->GetLibraries()), schematic, false));
      break;
    case umModules:
      WalkList(*this, schematic->GetModules());
      break;
    case umParts:
      WalkItems(*this, NaturalOrder(Collect(schematic->GetParts()), schematic, false));
      break;
    case umSheets:
      WalkList(*this, schematic->GetSheets());
      break;
    case umVariantdefs:
      WalkVariantDefs(*this, schematic, schematic->GetVariantDefs());
      break;
    default:
      RunUlpConnectivityLoop(*this, object, record, objectType, member);
      break;
    }
    // What the pin-reference loops looked up may change once the walk is over.
    if (cUlpContext* context = GetUlpContext())
      context->GetConnectivityCache().Clear();
    return;
  }
  case UL_SHEET: {
    oSheet* sheet = target->ToSheet();
    if (!sheet)
      return;
    state.context = sheet;
    cPlacementScope placement(sheet, sheet);
    switch (member) {
    case umBusses:
      WalkItems(*this, NaturalOrder(CollectAll(sheet, IsBus), sheet, false));
      break;
    case umInstances:
      WalkItems(*this, NaturalOrder(CollectAll(sheet, IsInstance), sheet, false));
      break;
    case umModuleinsts:
      WalkItems(*this, NaturalOrder(CollectAll(sheet, IsModInst), sheet, false));
      break;
    case umNets:
      WalkItems(*this, NaturalOrder(CollectAll(sheet, IsNet), sheet, false));
      break;
    case umParts: {
      std::vector<oAny*> parts;
      if (const oSchematicBase* owner = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr)
        for (oAny* part : Collect(owner->GetParts()))
          if (sheet->FindInstance(part->ToPart()))
            parts.push_back(part);
      WalkItems(*this, NaturalOrder(parts, sheet, true));
      break;
    }
    default:
      if (primitive && member != umHoles && member != umSplines)
        WalkList(*this, sheet->GetChildren(), primitive);
      break;
    }
    return;
  }
  case UL_MODULE: {
    oModule* module = target->ToModule();
    if (!module)
      return;
    if (!(record->context && record->context->ToModInst()))
      state.context = module;
    cPlacementScope placement(module, module);
    switch (member) {
    case umParts:
      WalkItems(*this, NaturalOrder(Collect(module->GetParts()), module, false));
      break;
    case umPorts:
      WalkItems(*this, NaturalOrder(Collect(module->GetPorts()), module, false));
      break;
    case umSheets:
      WalkList(*this, module->GetSheets());
      break;
    case umVariantdefs:
      WalkVariantDefs(*this, module, module->GetVariantDefs());
      break;
    default:
      break;
    }
    return;
  }
  case UL_LIBRARY: {
    oLibrary* library = target->ToLibrary();
    if (!library)
      return;
    state.context = library;
    cPlacementScope placement(library, library);
    switch (member) {
    case umDevices: {
      // The order of the library directory.
      std::unique_ptr<LibraryDeviceList> devices = library->GetDeviceList();
      devices->Sort();
      for (const LibraryDeviceEntry* entry = devices->First(); entry; entry = devices->Next()) {
        state.technology = entry->technology;
        if (!Yield(entry->device))
          break;
      }
      break;
    }
    case umDevicesets:
      WalkItems(*this, NaturalOrder(FromList(library->GetDeviceSets()), library, false));
      break;
    case umPackages:
      WalkItems(*this, NaturalOrder(FromList(library->GetPackages()), library, false));
      break;
    case umPackages3d:
      WalkItems(*this, NaturalOrder(CollectAll(library, IsPackage3d), library, false));
      break;
    case umSymbols:
      WalkItems(*this, NaturalOrder(FromList(library->GetSymbols()), library, false));
      break;
    case umLayers:
      LoopLayers(library);
      break;
    default:
      break;
    }
    return;
  }
  case UL_DEVICESET: {
    oDeviceSet* set = target->ToDeviceSet();
    if (!set)
      return;
    state.context = set;
    if (member == umDevices) {
      WalkItems(*this, NaturalOrder(Collect(set->GetDevices()), set, false));
    } else if (member == umGates) {
      if (!state.deviceContext)
        state.deviceContext = set->GetDevices().First();
      WalkItems(*this, NaturalOrder(Collect(set->GetGates()), set, false));
    }
    return;
  }
  case UL_DEVICE: {
    oDevice* device = target->ToDevice();
    if (!device)
      return;
    if (member == umAttributes) {
      if (!argument) {
        object->ReportError(
            TR("'attributes()' in a UL_DEVICE context requires a second argument defining the technology"));
        return;
      }
      QString technology = argument->GetStringValue() ? *argument->GetStringValue() : QString();
      if (technology == QLatin1String("''"))
        technology.clear();
      if (!device->HasTechnology(technology))
        return;
      state.context = device;
      state.technology = technology;
      WalkAttributes(*this, device, device->GetTechnologyAttributes(technology, false, false), adValue);
    } else if (member == umGates) {
      state.deviceContext = device;
      if (oDeviceSet* set = device->GetDeviceSet())
        WalkItems(*this, NaturalOrder(Collect(set->GetGates()), set, false));
    } else if (member == umPackages3d) {
      WalkItems(*this, FromList(device->GetPackages3d()));
    }
    return;
  }
  case UL_ELEMENT:
  case UL_INSTANCE: {
    // Attributes are stored in drawing coordinates: the placement is not applied.
    state.context = target;
    state.transformation = record->transformation;
    if (member == umAttributes) {
      WalkItems(*this, CollectAll(target, IsAttribute));
    } else if (member == umTexts) {
      cPlacementScope placement(target, target);
      WalkItems(*this, CollectAll(target, IsShownAttribute));
    }
    return;
  }
  case UL_PART: {
    oPart* part = target->ToPart();
    if (!part)
      return;
    if (member == umAttributes) {
      state.context = part;
      WalkAttributes(*this, part, part->GetAllAttributes(false, nullptr), adOff);
    } else if (member == umVariants) {
      WalkList(*this, part->GetVariants());
    }
    return;
  }
  case UL_BUS:
    if (member == umSegments)
      WalkItems(*this, CollectAll(target, [](oAny* o) -> bool { return o->ToSegment(); }));
    return;
  case UL_SEGMENT: {
    cKind kind = nullptr;
    switch (member) {
    case umJunctions:
      kind = IsJunction;
      break;
    case umLabels:
    case umTexts:
      kind = IsLabel;
      break;
    case umPinrefs:
      kind = IsPinRef;
      break;
    case umPortrefs:
      kind = IsPortRef;
      break;
    case umWires:
      kind = IsPlainWire;
      break;
    default:
      return;
    }
    WalkItems(*this, CollectAll(target, kind));
    return;
  }
  case UL_SIGNAL: {
    cKind kind = member == umContactrefs ? IsContactRef
                 : member == umPolygons  ? IsPolygon
                 : member == umVias      ? IsVia
                 : member == umWires     ? IsPlainWire
                                         : nullptr;
    if (kind)
      WalkItems(*this, CollectAll(target, kind));
    return;
  }
  case UL_CONTACT: {
    const oContact* contact = target->ToContact();
    const oContainer* shape = contact ? contact->GetAttachedWires() : nullptr;
    if (shape && (member == umPolygons || member == umWires))
      WalkItems(*this, CollectAll(const_cast<oContainer*>(shape), member == umPolygons ? IsPolygon : IsPlainWire));
    return;
  }
  case UL_PACKAGE: {
    oPackage* package = target->ToPackage();
    if (!package)
      return;
    oElement* element = record->context ? record->context->ToElement() : nullptr;
    if (member == umContacts) {
      WalkItems(*this, NaturalOrder(Collect(package->GetChildren(), IsContact), package, false));
    } else if (member == umTexts) {
      cPlacementScope placement(package, element);
      WalkList(*this, package->GetChildren(), IsText);
    } else if (element && (member == umPolygons || member == umWires)) {
      WalkList(*this, package->GetChildren(), member == umPolygons ? IsElementPolygon : IsElementWire);
    } else if (primitive && member != umSplines) {
      WalkList(*this, package->GetChildren(), primitive);
    }
    return;
  }
  case UL_SYMBOL: {
    oSymbol* symbol = target->ToSymbol();
    if (!symbol)
      return;
    oInstance* instance = record->context ? record->context->ToInstance() : nullptr;
    if (member == umPins) {
      WalkItems(*this, NaturalOrder(FromList(symbol->GetPins()), symbol, true));
    } else if (member == umTexts) {
      cPlacementScope placement(symbol, instance);
      const cUlpContext* context = GetUlpContext();
      if (instance && context && context->IsXrefMode()) {
        // A contact gate below its coil shows only where that contact is placed.
        if (const oText* text = context->GetXrefText()) {
          state.transformation = IdentityTransformation;
          WalkMade(*this, {const_cast<oText*>(text)}, text->Parent());
        }
        return;
      }
      WalkList(*this, symbol->GetChildren(), IsText);
    } else if (member == umWires) {
      if (!WalkList(*this, symbol->GetChildren(), IsPlainWire) || !instance)
        return;
      // The cross over an instance of a part left out of the assembly variant, already
      // placed on the sheet.
      std::vector<std::unique_ptr<oWire>> marks;
      instance->DrawUnpopulatedMark(&marks, nullptr, SettingsOf(instance));
      std::vector<oAny*> items;
      for (const auto& mark : marks)
        items.push_back(mark.get());
      state.transformation = IdentityTransformation;
      WalkMade(*this, items, symbol->Parent());
    } else if (primitive && member != umSplines && member != umHoles) {
      WalkList(*this, symbol->GetChildren(), primitive);
    }
    return;
  }
  case UL_PIN: {
    const oPin* pin = target->ToPin();
    if (!pin)
      return;
    const oDevice* device = record->deviceContext ? record->deviceContext->ToDevice() : nullptr;
    if (member == umWires)
      WalkPinWires(*this, pin);
    else if (member == umCircles)
      WalkPinCircles(*this, pin);
    else if (member == umTexts)
      WalkPinTexts(*this, pin, UlpObjectDetail::GateOfPin(record), device);
    else if (member == umContacts)
      WalkPinContacts(*this, object, record, pin);
    return;
  }
  case UL_DIMENSION:
  case UL_FRAME: {
    // Made in the object's own coordinates: the loop's transformation places them once.
    cObjectList wires, texts;
    if (const oDimension* dimension = target->ToDimension())
      dimension->Decompose(&wires, &texts, nullptr, IdentityTransformation);
    else if (const oFrame* frame = target->ToFrame())
      frame->Decompose(&wires, &texts, nullptr, IdentityTransformation);
    if (member == umWires || member == umTexts)
      WalkMade(*this, Entries(member == umWires ? wires : texts), target->Parent());
    return;
  }
  case UL_MODULEINST:
  case UL_PORT: {
    cFrameCollector made;
    const cDrawingSettings* settings = SettingsOf(target);
    if (oModInst* instance = target->ToModInst())
      instance->DrawOrCollect(&made, nullptr, settings, record->transformation);
    else if (const oPort* port = target->ToPort())
      port->DrawOrCollect(&made, nullptr, settings, record->transformation);
    state.transformation = IdentityTransformation;
    std::vector<oAny*> items;
    if (member == umWires)
      for (const auto& wire : made.wires)
        items.push_back(wire.get());
    else if (member == umTexts)
      for (const auto& text : made.texts)
        items.push_back(text.get());
    WalkMade(*this, items, target->Parent());
    return;
  }
  case UL_LABEL: {
    // Only a cross-reference label has an outline of its own.
    oLabel* label = target->ToLabel();
    if (!label || member != umWires || !label->IsXref())
      return;
    std::vector<std::unique_ptr<oAny>> made;
    AnyPlotDevice unused;
    label->DrawXref(&made, unused, SettingsOf(label), record->transformation);
    state.transformation = IdentityTransformation;
    std::vector<oAny*> items;
    for (const auto& item : made)
      if (item->ToWire())
        items.push_back(item.get());
    WalkMade(*this, items, label->Parent());
    return;
  }
  case UL_SPLINE: {
    const oSpline* spline = target->ToSpline();
    if (!spline || member != umWires)
      return;
    std::vector<std::unique_ptr<oAny>> owned;
    std::vector<oAny*> items;
    for (oWire* wire : spline->ToWires()) {
      owned.emplace_back(wire);
      items.push_back(wire);
    }
    WalkMade(*this, items, target->Parent());
    return;
  }
  case UL_POLYGON:
    if (member == umWires && target->ToPolygon())
      WalkList(*this, target->ToPolygon()->GetChildren(), IsPlainWire);
    else if (member == umContours || member == umFillings)
      LoopUlpPolygonGeometry(*this, record, member == umFillings);
    return;
  case UL_ERROR:
    if (member == umContours)
      LoopUlpErrorContours(*this, record);
    return;
  case UL_TEXT:
    if (member == umWires)
      LoopUlpTextWires(*this, record);
    return;
  case UL_WIRE:
    if (member == umPieces)
      LoopUlpWirePieces(*this, record);
    return;
  default:
    return;
  }
}

// ---------------------------------------------------------------------------------
// cUlpObjectAccess

cUlpObjectAccess::cUlpObjectAccess(int builtin, cUlpNode* objectNode, cUlpNode* flagsNode)
    : cUlpNode(MakeUlpKind(utInt, ufFunction)), token(builtin), object(objectNode), flags(flagsNode)
{
  const QString name = UlpObjectDetail::KeywordName(token);
  SetName(name);
  if (!object || !IsUlpObjectType(object->GetType()))
    (object ? object : static_cast<cUlpNode*>(this))
        ->ReportError(TR("Argument in call to '%1()' must be an object variable").arg(name));
  else if (flags && token != kwSetgroup)
    flags->ReportError(TR("Too many arguments in call to '%1()'").arg(name));
  else if (flags && flags->GetType() != utChar && flags->GetType() != utInt)
    flags->ReportError(TR("Argument 2 in call to '%1()' must be integral").arg(name));
}

cUlpObjectAccess::~cUlpObjectAccess()
{
  delete object;
  delete flags;
}

bool cUlpObjectAccess::Execute()
{
  SetInt(0, false);
  if (!object)
    return false;
  object->Execute();
  if (flags)
    flags->Execute();
  const cUlpObjectRef* record = object->GetObjectRef();
  if (!record || !record->object) {
    object->ReportError(TR("Reference to uninitialized object variable"));
    return false;
  }
  oAny* target = record->object;
  oDrawing* drawing = target->GetOwnerDrawing();
  if (token == kwIngroup) {
    SetInt(drawing && drawing->GetGroup() ? static_cast<int>(target->GetFlags() & ofAllSelection) : 0, false);
    return IsTrue();
  }
  if (!drawing || !drawing->GetGroup()) {
    if (!drawing || !drawing->GetCurrentObject()) {
      ReportError(TR("No objects for group selection available."));
      return false;
    }
    drawing->SetGroup(new oGroup(drawing->GetCurrentObject(), true));
  }
  const bool set = token == kwSetgroup;
  target->ClearFlagsRecursive(ofAllSelection);
  if (set)
    target->SetFlagsRecursive(flags ? static_cast<uint32_t>(flags->GetInt(true)) : uint32_t(ofSelected), true);
  if (oAny* owner = target->Parent())
    owner->ChildSelectionChanged(set);
  if (cUlpContext* context = GetUlpContext())
    context->SetGroupChanged();
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Roots

oAny* FindUlpRootObject(oDrawing* drawing, int objectType, bool project, QString* message)
{
  QString text;
  oAny* found = nullptr;
  if (!drawing) {
    text = TR("No drawing loaded!");
  } else {
    switch (objectType) {
    case UL_BOARD:
    case UL_SCHEMATIC: {
      const bool board = objectType == UL_BOARD;
      found = board ? static_cast<oAny*>(drawing->GetBoard()) : drawing->GetSchematic();
      if (found)
        break;
      if (!project) {
        text = board ? TR("Current drawing is not a board") : TR("Current drawing is not a schematic");
        break;
      }
      const oDrawing* partner = drawing->GetPartner();
      found = !partner ? nullptr : board ? static_cast<oAny*>(partner->GetBoard()) : partner->GetSchematic();
      if (!found)
        text = board ? TR("Proper board is not available") : TR("Proper schematic is not available");
      break;
    }
    case UL_SHEET:
      if (!(found = drawing->GetCurrentSheet()))
        text = TR("Current drawing is not a sheet");
      break;
    case UL_MODULE:
      if (!(found = drawing->GetCurrentModule()))
        text = TR("Current drawing is not a module");
      break;
    case UL_LIBRARY:
      if (!(found = drawing->GetLibrary()))
        text = TR("Current drawing is not a library");
      break;
    case UL_DEVICESET:
      if (!(found = drawing->GetCurrentDeviceSet()))
        text = TR("Current drawing is not a device");
      break;
    case UL_PACKAGE:
      if (!(found = drawing->GetCurrentPackage()))
        text = TR("Current drawing is not a footprint");
      break;
    case UL_SYMBOL:
      if (!(found = drawing->GetCurrentSymbol()))
        text = TR("Current drawing is not a symbol");
      break;
    default:
      break;
    }
  }
  if (message)
    *message = text;
  return found;
}

cUlpRootObject::cUlpRootObject(int type, cUlpNode* declarationNode, cUlpNode* holderNode, cUlpNode* statementNode)
    : cUlpNode(MakeUlpKind(utVoid, 0)), declaration(declarationNode), statement(statementNode), project(false),
      objectType(type), holder(holderNode)
{
  // The flag as the context holds it once the statement is parsed.
  if (const cUlpContext* context = GetUlpContext())
    project = context->projectPrefix;
}

cUlpRootObject::~cUlpRootObject()
{
  delete declaration;
  delete statement;
}

bool cUlpRootObject::Execute()
{
  QString message;
  oAny* found = FindUlpRootObject(UlpObjectDetail::CurrentDrawing(), objectType, project, &message);
  if (!found) {
    ReportError(message);
    return false;
  }
  cUlpObjectRef* blank = MakeBlankObjectRef();
  blank->transformation = IdentityTransformation;
  cUlpObjectRef* record = MakeObjectRef(blank, found, false, false);
  ReleaseObjectRef(blank);
  if (holder)
    holder->SetObjectRef(record);
  else
    ReleaseObjectRef(record);
  if (declaration)
    declaration->Execute();
  if (statement)
    statement->Execute();
  return false;
}

cUlpRootTest::cUlpRootTest(int objectType) : cUlpNode(MakeUlpKind(utInt, ufConstant))
{
  int keyword = kwSymbol;
  switch (objectType) {
  case UL_BOARD:
    keyword = kwBoard;
    break;
  case UL_SCHEMATIC:
    keyword = kwSchematic;
    break;
  case UL_SHEET:
    keyword = kwSheet;
    break;
  case UL_MODULE:
    keyword = kwModule;
    break;
  case UL_LIBRARY:
    keyword = kwLibrary;
    break;
  case UL_DEVICESET:
    keyword = kwDeviceset;
    break;
  case UL_PACKAGE:
    keyword = kwFootprint;
    break;
  default:
    break;
  }
  SetName(UlpObjectDetail::KeywordName(keyword));
  const cUlpContext* context = GetUlpContext();
  oDrawing* drawing = context ? context->GetDrawing() : nullptr;
  if (!drawing)
    return;
  bool result = false;
  switch (objectType) {
  case UL_BOARD:
  case UL_SCHEMATIC: {
    const bool board = objectType == UL_BOARD;
    result = board ? drawing->GetBoard() != nullptr : drawing->GetSchematic() != nullptr;
    if (!result && context->projectPrefix)
      if (const oDrawing* partner = drawing->GetPartner())
        result = board ? partner->GetBoard() != nullptr : partner->GetSchematic() != nullptr;
    break;
  }
  case UL_SHEET:
    result = drawing->GetCurrentSheet() != nullptr;
    break;
  case UL_DEVICESET:
    result = drawing->GetCurrentDeviceSet() != nullptr;
    break;
  case UL_PACKAGE:
    result = drawing->GetCurrentPackage() != nullptr;
    break;
  case UL_SYMBOL:
    result = drawing->GetCurrentSymbol() != nullptr;
    break;
  case UL_LIBRARY:
    result = drawing->GetLibrary() != nullptr;
    break;
  case UL_MODULE:
    result = drawing->GetCurrentModule() != nullptr;
    break;
  default:
    break;
  }
  SetInt(result ? 1 : 0, false);
}

bool cUlpRootTest::Execute()
{
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Unit conversions

double UlpUnitFromEU(int token, int value)
{
  switch (token) {
  case kwU2inch:
    return value / 8128000.0;
  case kwU2mil:
    return value / 8128.0;
  case kwU2mic:
    return value * 0.003125;
  case kwU2mm:
    return value * 3.125e-6;
  default:
    return 0;
  }
}

int UlpUnitToEU(int token, double value)
{
  double factor = 0;
  switch (token) {
  case kwInch2u:
    factor = 8128000;
    break;
  case kwMil2u:
    factor = 8128;
    break;
  case kwMic2u:
    factor = 320;
    break;
  case kwMm2u:
    factor = 320000;
    break;
  default:
    return 0;
  }
  const double x = value * factor;
  const double rounded = x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
  // Beyond the int range the nearest bound stands in.
  if (std::isnan(rounded))
    return 0;
  if (rounded >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (rounded <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(rounded);
}

cUlpUnitFromEU::cUlpUnitFromEU(int builtin, cUlpNode* argumentNode)
    : cUlpNode(MakeUlpKind(utReal, 0x08)), token(builtin), argument(argumentNode)
{
  SetName(UlpObjectDetail::KeywordName(token));
  if (!argument || argument->GetType() != utInt)
    (argument ? argument : static_cast<cUlpNode*>(this))
        ->ReportError(TR("Argument in call to '%1()' must be a unit value").arg(GetName()));
}

cUlpUnitFromEU::~cUlpUnitFromEU()
{
  delete argument;
}

bool cUlpUnitFromEU::Execute()
{
  if (!argument)
    return false;
  argument->Execute();
  SetReal(UlpUnitFromEU(token, argument->GetInt(true)));
  return IsTrue();
}

cUlpUnitToEU::cUlpUnitToEU(int builtin, cUlpNode* argumentNode)
    : cUlpNode(MakeUlpKind(utInt, 0x08)), token(builtin), argument(argumentNode)
{
  SetName(UlpObjectDetail::KeywordName(token));
  const uint8_t type = argument ? argument->GetType() : uint8_t(utVoid);
  if (type != utChar && type != utInt && type != utReal)
    (argument ? argument : static_cast<cUlpNode*>(this))
        ->ReportError(TR("Argument in call to '%1()' must be a number").arg(GetName()));
}

cUlpUnitToEU::~cUlpUnitToEU()
{
  delete argument;
}

bool cUlpUnitToEU::Execute()
{
  if (!argument)
    return false;
  argument->Execute();
  SetInt(UlpUnitToEU(token, argument->GetReal()), false);
  return IsTrue();
}
