#include "ulp/ul_obj.h"

#include "checks/designrules.h"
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
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/o_variant.h"
#include "texttools.h"
#include "ulp/ul_main.h"
#include "ulp/ul_scan.h"

#include <QStringList>

#include <climits>
#include <cmath>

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
  case umActivetechnology:
    if (part)
      r.SetString(UlpQuoted(part->GetTechnology()));
    break;
  default:
    break;
  }
}

void ReadLibraryObject(cUlpMemberRead& r)
{
  ReadUlpLibraryInfo(r);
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
