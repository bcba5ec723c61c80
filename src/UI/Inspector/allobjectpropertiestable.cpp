/*
 * Presents the properties of a list of objects as a table with one row per object and one column
 * per property kind. Refresh has every object fill a record, unites the kinds found and puts them
 * in a fixed order as columns; headerData and data then answer the view from these records. Column
 * 0 shows the object's type, so a kind's column number is one more than its place in the column
 * list. Objects, records and columns must match, which is why the SetObjects variants end in
 * Refresh.
 */
#include "UI/Inspector/allobjectpropertiestable.h"

#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "editor/drawwindow.h"
#include "editor/displaydevice.h"
#include "editor/palettes.h"
#include "geometry/gridsnap.h"
#include "kelvorc.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_via.h"
#include "model/objecttypes.h"
#include "model/properties.h"
#include "optionvariables.h"
#include "settings.h"

#include <QIcon>
#include <QLatin1String>
#include <QModelIndex>
#include <QPixmap>
#include <QString>

namespace {

QVector<int> MakeColumnOrder()
{
  // The order of this list is the order of the columns on screen. A kind gets a column only by
  // being in it, even when the records hold that kind.
  QVector<int> order = {pkName, pkValue, pkLayer, pkWidth, pkX, pkY, pkX2, pkY2, pkX3, pkY3};
  // Runs through the kinds by number, so it depends on their numbering between these two. Kinds
  // already placed above must lie outside that range, or they would get two columns.
  for (int kind = pkStyle; kind <= pkDunit; ++kind)
    order << kind;
  order << pkPopulate << pkDline1 << pkDline2 << pkDline3 << pkDline4 << pkMirror << pkMaster << pkPadDiameter
        << pkViaDiameter << pkPadDrill << pkViaDrill << pkHoleDrill << pkPadsSameType << pkMiter << pkLocked
        << pkSmash << pkAirwiresHidden << pkCurve << pkRadius << pkAttributeName << pkAttributeValue << pkModule
        << pkOffset << pkModuleVariant << pkDeviceName << pkDeviceSetVersion << pkGateName << pkLibraryName
        << pkPackageName << pkPackage3dName << pkSymbolName << pkSymbolVersion << pkArc << pkWireDirection
        << pkWireLength << pkWidthText << pkHeightText << pkModuleLocation << pkRepositionAttributes;
  return order;
}

// The word of a code in a keyword list closed by null; empty past its end.
QString Word(const char* const* words, int code)
{
  // Walking to the code, not indexing with it, keeps a code past the end from reading beyond the
  // list: with three words and code 5 the loop stops at the closing null and the text is empty. A
  // negative code never enters the loop.
  for (int n = 0; code >= 0 && words[n]; ++n)
    if (n == code)
      return QLatin1String(words[n]);
  return QString();
}

bool CheckFlag(const PrimitiveAttributeValues& record, int kind)
{
  // Has to cover the same kinds as CheckBoxPropertyKinds. A kind added only there would get a
  // check box that always shows as unchecked.
  switch (kind) {
  case pkLocked: return record.locked;
  case pkStop: return record.stop;
  case pkAirwiresHidden: return record.airwiresHidden;
  case pkPopulate: return record.populate;
  case pkThermals: return record.thermals;
  case pkOrphans: return record.orphans;
  case pkCream: return record.cream;
  case pkFirst: return record.first;
  default: return false;
  }
}

} // namespace

const QVector<int> cAllObjectPropertiesTable::PropertyColumnOrder = MakeColumnOrder();

const QSet<int> cAllObjectPropertiesTable::CheckBoxPropertyKinds = {pkLocked,   pkStop,    pkAirwiresHidden,
                                                                     pkPopulate, pkThermals, pkOrphans,
                                                                     pkCream,    pkFirst};

const cLayerSet cAllObjectPropertiesTable::ReadOnlyPropertyKinds{
    pkAttributeName, pkAttributeValue, pkWireLength,   pkWireDirection, pkWidthText, pkHeightText,
    pkGateName,      pkSymbolName,     pkModule,       pkArc,           pkViaDiameters, pkDeviceName,
    pkModuleLocation, pkPackageName,   pkPackage3dName, pkLibraryName,  cLayerSet::BSEND};

cAllObjectPropertiesTable::cAllObjectPropertiesTable() = default;

QString cAllObjectPropertiesTable::GetKindHeader(int kind)
{
  // Indexed by the kind's number, so the position of each entry matters: kind 2 finds "Style" and
  // kind 48 finds "Name". A null keeps the place of a number without a header, and removing one
  // would shift all the headers after it.
  static const char* const headers[] = {
      "Layer", "Width", "Style", "Cap", "Diameter", "Drill", "Shape", "Smd Size", "Spacing", "Isolate", "Pour",
      "Rank", "Thermals", "Orphans", "Cream", "Stop", "First", "Size", "Ratio", "Font", "Text", "Align",
      "Direction", "Function", "Length", "Visible", "SwapLevel", "AddLevel", "Roundness", "NetClass", "Package",
      "Package3d", "Technology", "Via Length", "Display", "Columns", "Rows", "Border", "Xref", "Dtype", "Dline",
      "Dunit", "Line Distance", "Populate", "Dline1", "Dline2", "Dline3", "Dline4", "Name", "Value", "Rotation",
      "Mirror", "Master", "Pad Diameter", "Via Diameter", "Pad Drill", "Via Drill", "Hole Drill",
      "Pads Same Type", "Miter", nullptr, "Lock", nullptr, nullptr, nullptr, "Smash", "Airwires Hidden", "X1",
      "Y1", "Pos1", "X2", "Y2", "Pos2", "X3", "Y3", "Pos3", "Wire Curve", "Radius", "Attribute Name",
      "Attribute Value", "Module", "Module Instance Offset", "Module Instance Variant", "Device Name",
      "Device URN", "Device Version", "Gate Name", "Library Name", "Library URN", "Library Version",
      "Package Name", "Package URN", "Package Version", "Package 3D Name", "Package 3D URN",
      "Package 3D Version", nullptr, nullptr, "Symbol Name", "Symbol URN", "Symbol Version", "Arc",
      "Description", "Angle", "Length", "Via", "Width", "Height", "Hierarchy", "Reposition Attributes"};
  constexpr int count = int(sizeof(headers) / sizeof(headers[0]));
  // Stops the build when an entry is missing or surplus, but two entries in swapped places would
  // still pass.
  static_assert(count == pkRepositionAttributes + 1, "one header per kind up to the last with one");
  if (kind >= 0 && kind < count && headers[kind])
    return QLatin1String(headers[kind]);
  return QStringLiteral("Not Implemented");
}

void cAllObjectPropertiesTable::SetObjects(const QList<oAny*>& list)
{
  // The rows follow the order of the given list.
  objects = list;
  Refresh();
}

void cAllObjectPropertiesTable::SetObjects(const QSet<oAny*>& set)
{
  // A QSet has no defined order, so the rows may come in a different sequence for the same
  // objects.
  objects.clear();
  for (oAny* object : set)
    objects.append(object);
  Refresh();
}

void cAllObjectPropertiesTable::SetObjects(const std::set<oAny*>& set)
{
  // This set is sorted by pointer, so the rows follow the objects' addresses and not their place
  // in the drawing.
  objects.clear();
  for (oAny* object : set)
    objects.append(object);
  Refresh();
}

void cAllObjectPropertiesTable::SetObjectsFromMap(const QMap<oAny*, oAny*>& map)
{
  // Only the keys become rows; the mapped objects are not used.
  objects = map.keys();
  Refresh();
}

void cAllObjectPropertiesTable::Refresh()
{
  // Clearing first is needed because Rebuild appends its columns and fills the records in place:
  // without it the old columns would stay in front of the new ones, and old records could keep
  // kinds their objects no longer report.
  Clear();
  Rebuild();
}

void cAllObjectPropertiesTable::Clear()
{
  // The objects are kept, so Rebuild can fill the table again from the same list.
  properties.clear();
  columns.clear();
}

void cAllObjectPropertiesTable::Rebuild()
{
  cLayerSet kinds;
  if (objects.isEmpty())
    return;
  properties.resize(objects.size());
  for (int row = 0; row < objects.size(); ++row) {
    objects.at(row)->GetProperties(properties[row], false);
    // One object with a kind is enough for a column. Rows without that kind get an empty cell, as
    // data checks each record.
    kinds |= properties.at(row).present;
  }
  // Going through the order list and not the united set gives the display order: if one row holds
  // name and width and another name and layer, the columns are name, layer, width.
  for (int kind : PropertyColumnOrder)
    if (kinds.Contains(kind))
      columns.append(kind);
}

void cAllObjectPropertiesTable::SetRowProperties(int row, const PrimitiveAttributeValues& record)
{
  // Replaces the record only. The columns are not worked out again, so a kind that is new to the
  // table stays hidden, and the next Refresh replaces the record with what the object itself
  // reports.
  if (row >= 0 && row < properties.size())
    properties[row] = record;
}

bool cAllObjectPropertiesTable::IsCheckColumn(const QModelIndex& index) const
{
  // An invalid index has column -1 and the type column is 0, so both fail the range test before
  // the list is read.
  const int column = index.column();
  return column >= 1 && column <= columns.size() && CheckBoxPropertyKinds.contains(columns.at(column - 1));
}

QVariant cAllObjectPropertiesTable::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QVariant();
  if (section == 0)
    return QString();
  if (section >= 1 && section <= columns.size())
    return GetKindHeader(columns.at(section - 1));
  return QVariant();
}

QVariant cAllObjectPropertiesTable::CellText(int row, int kind) const
{
  // The caller must have checked the row against both the objects and the records, as neither is
  // checked here.
  const PrimitiveAttributeValues& r = properties.at(row);
  const oAny* object = objects.at(row);
  const cDrawingSettings* settings = object->GetDrawingSettings();
  const auto length = [settings](int32_t value) {
    // Lengths are written in the grid unit of the object's own drawing; an object without drawing
    // settings shows the bare stored number.
    return settings ? settings->grid.FormatUnitValue(value) : QString::number(value);
  };
  switch (kind) {
  case pkWidth: return length(r.width);
  case pkDrill: return length(r.drill);
  case pkSpacing: return length(r.spacing);
  case pkIsolate: return length(r.isolate);
  case pkSize: return length(r.textSize);
  case pkLength: return length(r.length);
  case pkX: return length(r.x1);
  case pkY: return length(r.y1);
  case pkX2: return length(r.x2);
  case pkY2: return length(r.y2);
  case pkX3: return length(r.x3);
  case pkY3: return length(r.y3);
  case pkRadius: return length(r.radius);
  case pkDiameter:
    // A stored diameter of 0 is shown with the automatic text of the parameter list, if that has
    // one. Pads look in the pad list, all other objects in the via list. Without a drawing or such
    // a text, the zero is formatted like any other length.
    if (r.diameter == 0 && drawing) {
      const cDrawingSettings& own = drawing->GetSettings();
      const cParameterList& list = object->GetTypeId() == otPad ? own.padDiameter : own.viaDiameter;
      if (const char* zero = list.GetAutoText())
        return QLatin1String(zero);
    }
    return length(r.diameter);
  case pkSmd: return length(r.smdWidth) + QStringLiteral(" x ") + length(r.smdHeight);
  case pkLayer:
    // Without a drawing the cell still shows the layer number.
    return QString::number(r.layer) + QLatin1Char(' ') + (drawing ? drawing->GetLayerName(r.layer) : QString());
  case pkClass: {
    // A number past the rules' classes names none: the cell keeps the number only.
    QString name;
    if (drawing)
      if (const cDesignRules* rules = drawing->GetDesignRules())
        if (r.netClass >= 0 && r.netClass < rules->GetNetClassCount())
          name = rules->GetNetClassConst(r.netClass)->GetName();
    return QString::number(r.netClass) + QLatin1Char(' ') + name;
  }
  case pkRank: return QString::number(r.rank);
  case pkSwapLevel: return QString::number(r.swapLevel);
  case pkLineDistance: return QString::number(r.lineDistance);
  case pkRatio: return QString::number(r.ratio) + QLatin1Char('%');
  case pkRoundness: return QString::number(r.roundness) + QLatin1Char('%');
  case pkStyle: return Word(WireStyleWords, r.style);
  case pkCap: return Word(WireCapWords, r.cap);
  case pkShape: return Word(ViaShapeNames, r.shape);
  case pkPour: return Word(PolygonPourWords, r.pour);
  case pkFont: return Word(TextFontWords, r.font);
  case pkAlign: return Word(TextAlignWords, r.align);
  case pkDirection: return Word(PinDirectionWords, r.direction);
  case pkFunction: return Word(PinFunctionWords, r.function);
  case pkVisible: return Word(PinVisibleWords, r.visible);
  case pkVia: return FormatViaSpan(r.viaSpan);
  // Six significant digits: 90 is shown as 90, and 33.33333333 as 33.3333.
  case pkCurve: return QString::number(r.curve, 'g', 6);
  case pkName: return r.name;
  case pkValue: return r.value;
  case pkDeviceName: return r.device;
  case pkDeviceSetUrn: return r.deviceSetUrn;
  case pkDeviceSetVersion: return r.deviceSetVersion;
  case pkGateName: return r.gate;
  case pkLibraryName: return r.library;
  case pkPackageName: return r.package;
  case pkPackage3dName: return r.package3d;
  case pkWireDirection: return r.wireAngle;
  case pkWireLength: return r.wireLength;
  case pkWidthText: return r.rectWidth;
  case pkHeightText: return r.rectHeight;
  // An invalid value, unlike an empty text, tells data that this kind has no text, so that it can
  // go on to the check state.
  default: return QVariant();
  }
}

QVariant cAllObjectPropertiesTable::data(const QModelIndex& index, int role) const
{
  // Rows are measured against the objects here, because column 0 needs only the object and still
  // works while the records are cleared.
  if (!index.isValid() || index.row() < 0 || index.row() >= objects.size())
    return QVariant();
  const int row = index.row();
  const int column = index.column();
  if (column == 0) {
    const int type = objects.at(row)->GetTypeId();
    if (role == Qt::DecorationRole)
      return GetObjectTypeIcon(type);
    if (role == Qt::ToolTipRole || role == Qt::UserRole)
      return GetObjectTypeName(type);
    return QVariant();
  }
  // After Clear the rows stay without records until the next Rebuild.
  if (column < 1 || column > columns.size() || row >= properties.size())
    return QVariant();
  const int kind = columns.at(column - 1);
  const PrimitiveAttributeValues& record = properties.at(row);
  if (!record.Has(kind))
    return QVariant();
  if (role == Qt::DisplayRole || role == Qt::UserRole) {
    const QVariant text = CellText(row, kind);
    // An empty text is still a valid value and is returned. Only a kind without text goes on,
    // which is how the user role reaches the check state of a flag below.
    if (text.isValid())
      return text;
  }
  // The user role gets the same number as the check box, 2 for checked and 0 for unchecked, so it
  // has a value for flags as well as for texts.
  if ((role == Qt::CheckStateRole || role == Qt::UserRole) && CheckBoxPropertyKinds.contains(kind))
    return int(CheckFlag(record, kind) ? Qt::Checked : Qt::Unchecked);
  if (role == Qt::DecorationRole && kind == pkLayer && drawing) {
    const int size = KelvoRc.GetInt(QStringLiteral("Interface.IconSize"), 16, true);
    // These values remain in use when the drawing has no layer of that number, so the cell still
    // gets a swatch.
    int colour = 0, fill = 1;
    if (const oLayer* layer = drawing->FindLayerByNumber(record.layer)) {
      colour = layer->GetColour();
      fill = layer->GetFill();
    }
    const cDrawWindow* window = drawing->GetWindow();
    // The swatch is made for the palette of the drawing's own window; with no window or display
    // device it falls back to the white background.
    const int palette =
        window && window->GetDisplayDevice() ? window->GetDisplayDevice()->GetPaletteType() : int(bgWhite);
    return MakeLayerSwatch(size, colour, fill, palette);
  }
  return QVariant();
}
