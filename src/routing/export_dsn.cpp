// The exporter object, the text conventions, the writing sequence and the sections
// before the placement: header, resolution and structure.
#include "routing/export_dsn.h"

#include "checks/designrules.h"
#include "geometry/contour.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_hole.h"
#include "model/o_list.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "output/sharedconstants.h"
#include "texttools.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------------------
// Text conventions

QByteArray FormatDsnLength(int32_t value)
{
  return FormatXmlCoordinate(value).toLatin1();
}

QByteArray FormatDsnLength(double value)
{
  // Truncated like an assignment to a length; beyond the range of one the nearest end.
  const double whole = std::isnan(value) ? 0.0 : std::trunc(value);
  // Converting a double outside the range of int32_t is undefined in C++, so the value is held to
  // that range before the cast: 1e10 becomes 2147483647, -2.7 becomes -2 and a NaN becomes 0.
  const double low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
  return FormatDsnLength(int32_t(std::min(std::max(whole, low), high)));
}

QByteArray FormatDsnInteger(int value)
{
  return QByteArray::number(value);
}

QByteArray FormatDsnAngle(double degrees)
{
  return QByteArray::number(degrees, 'f', 6);
}

QByteArray SanitizeDsnName(const QString& name)
{
  QByteArray bytes = name.toUtf8();
  // Each byte is replaced on its own, so a character of two UTF-8 bytes leaves two underscores: "R
  // 1(µ)" becomes "R_1____". Different names can therefore end up alike, and cDsnNames has to tell
  // them apart.
  for (char& byte : bytes)
    if ((byte & 0x80) || byte == ' ' || byte == '(' || byte == ')' || byte == '"' || byte < 0x20 || byte == 0x7f)
      byte = '_';
  return bytes;
}

QByteArray MakeDsnQuotedName(const QString& name)
{
  // Where char is signed, the bytes of multi-byte characters are negative. The test for byte >= 0
  // below keeps them from being taken for control characters, so such characters survive here,
  // unlike in SanitizeDsnName.
  QByteArray bytes = name.toUtf8();
  // A line break would end the quoted name and its line.
  for (char& byte : bytes)
    if (byte == '"' || (byte >= 0 && byte < 0x20) || byte == 0x7f)
      byte = '_';
  return bytes;
}

// ---------------------------------------------------------------------------------------
// One name for one object

namespace DsnExportDetail {

// Appended to a taken name: "_" and a count from 2.
QByteArray WithCount(const QByteArray& name, int count)
{
  return name + '_' + QByteArray::number(count);
}

} // namespace DsnExportDetail

cDsnNames::cDsnNames(const std::vector<QString>& names, const std::vector<int>& layers)
{
  // Sorted and once each: the table must not depend on the order of the board's lists.
  const std::set<QString> originals(names.begin(), names.end());
  // Names that need no change claim their own spelling first. With "A B" and "A_B" on the board,
  // "A_B" stays as it is and the second pass finds it taken, which gives "A_B_2" for "A B". In a
  // single pass "A B" would come first and take the other's name.
  for (const QString& name : originals) {
    const QByteArray sanitised = SanitizeDsnName(name);
    if (sanitised == name.toUtf8() && taken.insert(sanitised.toLower()).second)
      exported[name] = sanitised;
  }
  for (const QString& name : originals)
    if (!exported.count(name))
      exported[name] = MakeFree(SanitizeDsnName(name));
  // Layer numbers come last and yield to real names: with a signal called "5", the unnamed layer 5
  // becomes "5_2".
  for (int layer : std::set<int>(layers.begin(), layers.end()))
    unnamedLayers[layer] = MakeFree(QByteArray::number(layer));
}

QByteArray cDsnNames::MakeFree(const QByteArray& sanitised)
{
  QByteArray name = sanitised;
  // The insertion both tests a candidate and reserves it. The count is always added to the
  // sanitised form and not to the last candidate, so the tries run "X", "X_2", "X_3" and never
  // "X_2_3".
  for (int count = 2; !taken.insert(name.toLower()).second; ++count)
    name = DsnExportDetail::WithCount(sanitised, count);
  return name;
}

QByteArray cDsnNames::Get(const QString& name)
{
  const auto found = exported.find(name);
  if (found != exported.end())
    return found->second;
  // A late name follows the same rule as in the constructor, but can no longer displace a name
  // already handed out. When sanitising changes the name, the insertion is not tried here, which
  // leaves the sanitised form free for MakeFree to claim.
  const QByteArray sanitised = SanitizeDsnName(name);
  const QByteArray made = sanitised == name.toUtf8() && taken.insert(sanitised.toLower()).second
                            ? sanitised
                            : MakeFree(sanitised);
  exported[name] = made;
  return made;
}

QByteArray cDsnNames::GetUnnamedLayer(int layer)
{
  const auto found = unnamedLayers.find(layer);
  if (found != unnamedLayers.end())
    return found->second;
  return unnamedLayers[layer] = MakeFree(QByteArray::number(layer));
}

int ReadUnnamedDsnLayer(const QByteArray& name)
{
  // Undoes the naming of GetUnnamedLayer: "5" and "5_2" both give 5, while "5_", "5_x" and "17"
  // give 0. The limit of three digits keeps toInt far from overflow, and the range check at the
  // end admits only 1 to 16.
  const int underscore = name.indexOf('_');
  const QByteArray digits = underscore < 0 ? name : name.left(underscore);
  if (digits.isEmpty() || digits.size() > 3 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  if (underscore >= 0) {
    const QByteArray count = name.mid(underscore + 1);
    if (count.isEmpty() || !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return 0;
  }
  const int layer = digits.toInt();
  return layer >= 1 && layer <= 16 ? layer : 0;
}

// ---------------------------------------------------------------------------------------
// The exporter object

cDsnExport::cDsnExport(oBoard* aBoard, const QString& aPath, int aSorted, tDsnNameMap* aNameMap,
                       const std::vector<ExtraVia>& aExtraVias, const std::vector<VirtualPin>& aVirtualPins)
  : sorted(aSorted),
    virtualPins(aVirtualPins),
    extraVias(aExtraVias),
    nameMap(aNameMap),
    drawing(aBoard ? aBoard->GetOwnerDrawing() : nullptr),
    board(aBoard),
    path(aPath)
{
}

void cDsnExport::Write()
{
  // The rules are copied before the checks for a path and a board, so the exporter holds them even
  // when no file is written.
  CopyDesignRules();
  if (path.isEmpty() || !board)
    return;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
    return;
  // The order matters. The parsed setup has to exist before NameSetupLayers asks for the first
  // name, because that call builds the name table from it. The padstacks have to be registered
  // before WriteStructure, which lists the vias long before WritePadstacks describes them.
  ParseLayerSetup();
  NameSetupLayers();
  RegisterBoardPadstacks();
  file.write(WriteHeader());
  file.write(WriteStructure());
  file.write(WritePlacement());
  file.write("  (library\n");
  file.write(WriteImages());
  file.write(WritePadstacks());
  file.write("  )\n");
  file.write(WriteNetwork());
  file.write(WriteWiring());
  file.write(")");
  file.close();
}

void cDsnExport::CopyDesignRules()
{
  // Without a drawing or design rules every value keeps its initial 0.
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  if (!rules)
    return;
  msWidth = rules->msWidth;
  msDrill = rules->msDrill;
  mdWireWire = rules->mdWireWire;
  mdWirePad = rules->mdWirePad;
  mdWireVia = rules->mdWireVia;
  mdPadPad = rules->mdPadPad;
  mdPadVia = rules->mdPadVia;
  mdViaVia = rules->mdViaVia;
  mdSmdPad = rules->mdSmdPad;
  mdSmdVia = rules->mdSmdVia;
  mdSmdSmd = rules->mdSmdSmd;
  mdCopperDimension = rules->mdCopperDimension;
  rlMinViaOuter = rules->rlMinViaOuter;
  // The ring counts on both sides of the drill: a drill of 112000 (0.35 mm) with a ring of 32000
  // (0.1 mm) gives 176000, or 0.55 mm.
  defaultViaDiameter = msDrill + 2 * rlMinViaOuter;
}

// ---------------------------------------------------------------------------------------
// Names and lists

cDsnNames& cDsnExport::Names()
{
  // The table is made once and then kept, so layers parsed after the first call are not part of
  // what it was made from. It is keyed on the text of a name: a package and a signal with the same
  // name share one exported form, and only different names are kept apart.
  if (names)
    return *names;
  std::vector<QString> all{VirtualSinglePinPackageName, VirtualLibName};
  std::vector<int> unnamed;
  if (drawing)
    for (const auto& entry : layerNumbers) {
      if (const oLayer* layer = drawing->FindLayerByNumber(entry.second))
        all.push_back(layer->GetName());
      else
        unnamed.push_back(entry.second);
    }
  if (board) {
    for (const oAny* library : Libraries()) {
      all.push_back(library->GetName());
      for (const oAny* package : PackagesOf(library))
        all.push_back(package->GetName());
    }
    for (const oAny* signal : Signals())
      all.push_back(signal->GetName());
  }
  names = std::make_unique<cDsnNames>(all, unnamed);
  return *names;
}

QByteArray cDsnExport::ExportName(const QString& name)
{
  const QByteArray exported = Names().Get(name);
  if (nameMap) {
    // Only names that came out different are recorded, so a name absent from the map reads back as
    // itself.
    const QByteArray original = name.toUtf8();
    if (exported != original)
      (*nameMap)[exported] = original;
  }
  return exported;
}

QByteArray cDsnExport::GetLayerName(int layer) const
{
  // The map runs from setup position to layer number, so finding a number means looking through
  // the values. The fallback "signal" has no quotes because it is the format's word for all signal
  // layers and not the name of one.
  for (const auto& entry : layerNumbers)
    if (entry.second == layer)
      return SetupLayerText(entry.first);
  return QByteArrayLiteral("signal");
}

QByteArray cDsnExport::SetupLayerText(int index) const
{
  const auto found = layerNames.find(index);
  return found == layerNames.end() ? QByteArray() : found->second;
}

std::vector<int> cDsnExport::GetSetupLayers() const
{
  std::vector<int> layers;
  for (const auto& entry : layerNumbers)
    layers.push_back(entry.second);
  return layers;
}

std::vector<oAny*> cDsnExport::Ordered(const std::vector<oAny*>& objects) const
{
  if (!sorted)
    return objects;
  // The sort key is made once per object instead of in each comparison. Objects with equal keys
  // may come out in either order, as std::sort is not stable.
  std::vector<std::pair<QString, oAny*>> keyed;
  keyed.reserve(objects.size());
  for (oAny* object : objects)
    keyed.emplace_back(MakeNaturalSortKey(object->GetName()), object);
  std::sort(keyed.begin(), keyed.end(),
            [](const std::pair<QString, oAny*>& a, const std::pair<QString, oAny*>& b) { return a.first < b.first; });
  std::vector<oAny*> result;
  result.reserve(keyed.size());
  for (const auto& entry : keyed)
    result.push_back(entry.second);
  return result;
}

namespace DsnExportDetail {

std::vector<oAny*> ListEntries(const cObjectList& list)
{
  std::vector<oAny*> objects;
  ForEachObject(list, [&](oAny* object) { objects.push_back(object); });
  return objects;
}

} // namespace DsnExportDetail

using namespace DsnExportDetail;

std::vector<oAny*> cDsnExport::Libraries() const
{
  // This and the two lists below use the board without a check, so a caller must know that there
  // is one, as Write and Names do.
  return Ordered(ListEntries(board->GetLibraries()));
}

std::vector<oAny*> cDsnExport::Elements() const
{
  return Ordered(ListEntries(board->GetElements()));
}

std::vector<oAny*> cDsnExport::Signals() const
{
  return Ordered(ListEntries(board->GetSignals()));
}

// ---------------------------------------------------------------------------------------
// Layer setup

void cDsnExport::ParseLayerSetup()
{
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  const QByteArray setup = rules ? rules->GetLayerSetup().toUtf8() : QByteArray();
  const int length = setup.size();
  // The position one past the last reads as a non-digit.
  auto at = [&](int i) { return i < length ? setup.at(i) : '\0'; };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };

  // Via depths are kept by setup position, not by layer number. In "[2:1*2*15*16:15]" the 2 after
  // the bracket belongs to position 1 and the 15 after the last colon to position 4, which gives
  // the spans 1 to 2 and 15 to 16.
  std::map<int, int> topDepth, bottomDepth;
  // The first layer of each open group, 0 while it has none.
  std::vector<int> groups;
  std::vector<std::pair<int, int>> spans;
  bool afterBracket = false, afterColon = false;
  int lastLayer = 0;
  // Only digits, brackets, colons and parentheses mean something; separators such as "*" and "+"
  // fall through. For "(1*16)" the group opens, layers 1 and 16 take positions 1 and 2, and the
  // closing parenthesis yields the span 1 to 16.
  for (int i = 0; i <= length; ++i) {
    const char c = at(i);
    if (isDigit(c)) {
      int number = c - '0';
      if (isDigit(at(i + 1))) {
        // A second digit is read as the units of a number from 10 to 19, so "16" gives 10 + 6. The
        // extra step keeps the 6 from being read again as a layer of its own.
        number = 10 + (at(i + 1) - '0');
        ++i;
      }
      if (afterBracket) {
        // The layer this depth belongs to has not been read yet, hence layerCount + 1. The step
        // after it skips the colon of "[2:1", which would otherwise set afterColon and turn layer
        // 1 into a bottom depth.
        topDepth[layerCount + 1] = number;
        afterBracket = false;
        ++i;
      } else if (afterColon) {
        // Here the layer has already been read, so the depth goes to the current position. The
        // step after it passes over the character behind the number, normally the closing bracket.
        bottomDepth[layerCount] = number;
        afterColon = false;
        ++i;
      } else {
        layerNumbers[++layerCount] = number;
        lastLayer = number;
        // Every group still without a first layer gets this one, so in "((1*2)+15)" both the outer
        // and the inner group start at layer 1.
        for (int& first : groups)
          if (first == 0)
            first = number;
      }
    } else if (c == '[') {
      afterBracket = true;
    } else if (c == ':') {
      afterColon = true;
    } else if (c == '(') {
      groups.push_back(0);
    } else if (c == ')') {
      // A setup read from a rules file can close a group it never opened.
      if (groups.empty())
        continue;
      // The group ends at the last layer read, whatever nesting lies between: "(1*2+15*16)" spans
      // 1 to 16.
      spans.emplace_back(groups.back(), lastLayer);
      groups.pop_back();
    }
  }
  // Both kinds of depth are stored from the top side down: a top depth is the span's far end, a
  // bottom depth its near end. These spans follow those of the groups, and the via padstacks are
  // registered in that order.
  for (int i = 1; i <= layerCount; ++i) {
    if (topDepth.count(i))
      spans.emplace_back(layerNumbers[i], topDepth[i]);
    if (bottomDepth.count(i))
      spans.emplace_back(bottomDepth[i], layerNumbers[i]);
  }
  for (const auto& span : spans)
    RegisterViaSpan(span.first, span.second);
}

void cDsnExport::RegisterViaSpan(int first, int last)
{
  // The via is round (shape 1) and has the default size of the rules. A span that occurs twice in
  // the setup adds no second padstack, since the registry returns the name of an equal key.
  GetViaPadstack(1, int32_t(std::trunc(defaultViaDiameter)), int32_t(std::trunc(msDrill)), first, last);
}

void cDsnExport::NameSetupLayers()
{
  if (!drawing)
    return;
  const std::vector<oAny*> layers = ListEntries(drawing->GetLayers());
  for (int i = 1; i <= layerCount; ++i) {
    // ExportName also enters a changed layer name in the name map. The numbered fallback below
    // goes straight to the name table, because there is no original name to map back to.
    for (const oAny* layer : layers)
      if (layer->GetLayer() == layerNumbers[i])
        layerNames[i] = '"' + ExportName(layer->GetName()) + '"';
    // A layer of the setup that the drawing does not list still needs a name of its
    // own, or the file has layers and padstack shapes that name none.
    if (!layerNames.count(i))
      layerNames[i] = '"' + Names().GetUnnamedLayer(layerNumbers[i]) + '"';
  }
}

// ---------------------------------------------------------------------------------------
// Header and structure

bool cDsnExport::GetKeepoutLayer(int number, QByteArray& keyword, QByteArray& layerText) const
{
  // Layers 39 and 41 act on copper layer 1, 40 and 42 on copper layer 16. When the setup lacks
  // that copper layer, GetLayerName supplies "signal" and the keepout covers all signal layers.
  // For other numbers both outputs stay untouched.
  switch (number) {
  case 39:
  case 40:
    keyword = "place_keepout";
    layerText = GetLayerName(number == 39 ? 1 : 16);
    return true;
  case 41:
  case 42:
    keyword = "wire_keepout";
    layerText = GetLayerName(number == 41 ? 1 : 16);
    return true;
  case 43:
    keyword = "via_keepout";
    layerText = "signal";
    return true;
  default:
    return false;
  }
}

QByteArray cDsnExport::WriteHeader() const
{
  QByteArray out;
  out += "(pcb \"" + MakeDsnQuotedName(board ? board->GetName() : QString()) + "\"\n";
  out += "  (parser\n";
  out += "    (string_quote \")\n";
  out += "    (space_in_quoted_tokens on)\n";
  out += "    (host_cad Velmonte_Kelvo)\n";
  out += "    (via_rotate_first on)\n";
  out += "  )\n";
  // The resolution equals the internal unit, 320000 to the millimetre, so every board coordinate
  // is a whole number of steps.
  out += "  (resolution mm 320000)\n  (unit mm)\n";
  return out;
}

namespace DsnExportDetail {

// The keepout keyword and layer text of a board layer; false for other layers.
bool GetBoardKeepout(const oAny* layer, int restrictFirst, int restrictLast, const cDsnExport& exporter,
                     QByteArray& keyword, QByteArray& layerText)
{
  // The fixed keepout layers are tried first, then layers in the restrict range by what their name
  // contains. A name that contains both texts counts as a via keepout, because that test comes
  // first.
  const int number = layer->GetLayer();
  if (exporter.GetKeepoutLayer(number, keyword, layerText))
    return true;
  if (number < restrictFirst || number > restrictLast)
    return false;
  const QString name = layer->GetName();
  if (name.contains(QLatin1String("via_restrict_layer")))
    keyword = "via_keepout";
  else if (name.contains(QLatin1String("wire_restrict_layer")))
    keyword = "wire_keepout";
  else
    return false;
  layerText = "signal";
  return true;
}

} // namespace DsnExportDetail

using namespace DsnExportDetail;

QByteArray cDsnExport::WriteKeepoutShapes(const std::vector<oAny*>& objects, int layer, const QByteArray& keyword,
                                          const QByteArray& layerText, const QByteArray& indent,
                                          const QByteArray& polygonIndent, bool polygonWidth)
{
  // One pass for each kind groups the output as circles, rectangles and polygons, whatever their
  // order in the list. Wires are not handled here; they go through the wire table.
  QByteArray out;
  for (const oAny* object : objects)
    if (const oCircle* circle = object->ToCircle(); circle && circle->GetLayer() == layer)
      out += indent + "(" + keyword + "(circle " + layerText + " " +
             FormatDsnLength(int32_t(2 * int64_t(circle->GetRadius()))) + " " + FormatDsnLength(circle->GetX()) +
             " " + FormatDsnLength(circle->GetY()) + "))\n";
  for (const oAny* object : objects)
    if (const oRectangle* rectangle = object->ToRectangle(); rectangle && rectangle->GetLayer() == layer)
      out += indent + "(" + keyword + "(rect " + layerText + " " + FormatDsnLength(rectangle->GetX1()) + " " +
             FormatDsnLength(rectangle->GetY1()) + " " + FormatDsnLength(rectangle->GetX2()) + " " +
             FormatDsnLength(rectangle->GetY2()) + "))\n";
  for (const oAny* object : objects)
    if (const oPolygon* polygon = object->ToPolygon(); polygon && polygon->GetLayer() == layer) {
      out += polygonIndent + "(" + keyword + "(polygon " + layerText + " " +
             (polygonWidth ? FormatDsnLength(polygon->width) : QByteArrayLiteral("0"));
      // Each edge gives only its start point. The next edge starts where this one ends, so the
      // corners come out once each without repeating the first.
      for (const oWire* edge : polygon->Wires())
        out += " " + FormatDsnLength(edge->x1) + " " + FormatDsnLength(edge->y1);
      out += "))\n";
    }
  return out;
}

QByteArray cDsnExport::WriteStructure()
{
  QByteArray out = "  (structure\n";
  for (int i = 1; i <= layerCount; ++i)
    out += "    (layer " + SetupLayerText(i) + " (type signal))\n";

  // Boundary: the detected outline, else the board's box.
  cBox box;
  std::vector<tPoint> points;
  const std::shared_ptr<oBoardShape> shape = board->GetBoardShape();
  const oBoardShape::tContour outline = shape ? shape->GetOutline() : nullptr;
  if (outline) {
    box = outline->GetBoundingBox(true);
    outline->AppendToVector(points);
    // A closed contour repeats its first point at the end. It is dropped so that the corners are
    // listed once, as in the four-corner fallback below.
    if (points.size() > 1 && points.front() == points.back())
      points.pop_back();
  } else {
    box = board->GetBoundingBox();
    points = {tPoint(box.left, box.bottom), tPoint(box.right, box.bottom), tPoint(box.right, box.top),
              tPoint(box.left, box.top)};
  }
  // The margin is 3200000 units, or 10 mm. Only the outer rectangle grows; the points of the
  // boundary path were taken before and keep to the outline itself.
  box.Inflate(3200000);
  out += "    (boundary\n      (rect pcb " + FormatDsnLength(box.left) + " " + FormatDsnLength(box.bottom) + " " +
         FormatDsnLength(box.right) + " " + FormatDsnLength(box.top) + "))\n";
  // A path extends half its width to either side of its centre line, so twice the clearance makes
  // it reach exactly the clearance into the board: 160000 (0.5 mm) gives a width of 320000,
  // written as 1.
  out += "    (boundary\n      (path signal " + FormatDsnLength(2 * mdCopperDimension);
  for (const tPoint& point : points)
    out += " " + FormatDsnLength(point.x) + " " + FormatDsnLength(point.y);
  out += ")\n    )\n";
  // The board's cut-outs and slots: the boundary is the outer contour alone, so an
  // engine would route through them unless each is a keepout of every layer, with the
  // outline's clearance as the boundary path has it. Rectangles and polygons of the
  // dimension layer are no part of the detected outline but keep copper away as well.
  const auto writeCutOut = [&](const std::vector<tPoint>& corners) {
    out += "    (keepout (polygon signal " + FormatDsnLength(2 * mdCopperDimension);
    for (const tPoint& point : corners)
      out += " " + FormatDsnLength(point.x) + " " + FormatDsnLength(point.y);
    out += "))\n";
  };
  ForEachObject(board->GetChildren(), [&](oAny* object) {
    if (object->GetLayer() != 20)
      return;
    std::vector<tPoint> corners;
    if (const oRectangle* rectangle = object->ToRectangle()) {
      tPoint four[4];
      rectangle->GetCorners(four);
      corners.assign(four, four + 4);
    } else if (const oPolygon* polygon = object->ToPolygon()) {
      for (const oWire* edge : polygon->Wires())
        corners.push_back(tPoint(edge->x1, edge->y1));
    }
    // Fewer than three corners enclose no area. This also drops the other objects of layer 20,
    // such as wires, whose corner list stayed empty.
    if (corners.size() >= 3)
      writeCutOut(corners);
  });
  // An outline exists only when there is a shape, so the shape can be used here without a check of
  // its own.
  if (outline)
    for (const oBoardShape::tContour& inner : shape->GetInnerContours()) {
      std::vector<tPoint> corners;
      if (inner)
        inner->AppendToVector(corners);
      // A circular contour consists of two points: the centre, and one whose x holds the radius.
      // The clearance is added on both sides, so a radius of 160000 with a clearance of 80000
      // gives a diameter of 480000, or 1.5 mm.
      if (inner && inner->GetShapeKind() == 'c' && corners.size() == 2) {
        const double diameter = 2.0 * corners[1].x + 2 * mdCopperDimension;
        out += "    (keepout (circle signal " + FormatDsnLength(diameter) + " " + FormatDsnLength(corners[0].x) + " " +
               FormatDsnLength(corners[0].y) + "))\n";
        continue;
      }
      if (corners.size() > 1 && corners.front() == corners.back())
        corners.pop_back();
      if (corners.size() >= 3)
        writeCutOut(corners);
    }

  // Keepouts of the board's own objects.
  const std::vector<oAny*> own = ListEntries(board->GetChildren());
  for (const oAny* layer : ListEntries(drawing->GetLayers())) {
    QByteArray keyword, layerText;
    if (!GetBoardKeepout(layer, restrictLayerFirst, restrictLayerLast, *this, keyword, layerText))
      continue;
    const int number = layer->GetLayer();
    for (const oAny* object : own)
      if (const oWire* wire = object->ToWire())
        AddWire(wire, number);
    // The wire table is shared by all layers and sections. WritePaths empties it, so each keepout
    // layer starts with an empty table and chains only its own wires.
    ChainWires();
    out += WritePaths("    (" + keyword + "(path " + layerText + " 0 ", "))\n");
    out += WriteKeepoutShapes(own, number, keyword, layerText, "    ", "    ", true);
  }
  for (const oAny* object : own)
    if (const oHole* hole = object->ToHole()) {
      int32_t x = 0, y = 0;
      hole->GetCenter(x, y);
      // The circle has the drill's diameter with no clearance added, and "signal" applies it to
      // every signal layer.
      out += "    (keepout (circle signal " + FormatDsnLength(hole->GetDrill()) + " " + FormatDsnLength(x) + " " +
             FormatDsnLength(y) + "))\n";
    }

  // Via list and control.
  out += "    (via\n";
  // The list is final once written: a via padstack registered after this point would be missing
  // from it.
  for (const QByteArray& name : viaRegistry.names)
    out += "      " + name + "\n";
  out += "    )\n    (control\n      (via_at_smd on)\n    )\n";

  // Rules.
  out += "    (rule (width " + FormatDsnLength(msWidth) + ")\n      (clearance " + FormatDsnLength(mdWireWire) + ")\n";
  struct tTyped {
    const char* type;
    double value;
    // Set for rules that may be left out when they equal the general clearance; smd_via_same_net
    // is written even then.
    bool mustDiffer;
  };
  const tTyped typed[] = {{"wire_pin", mdWirePad, true},        {"wire_smd", mdWirePad, true},
                          {"wire_via", mdWireVia, true},        {"pin_pin", mdPadPad, true},
                          {"pin_via", mdPadVia, true},          {"via_via", mdViaVia, true},
                          {"smd_pin_same_net", mdSmdPad, true}, {"smd_via_same_net", mdSmdVia, false},
                          {"smd_smd_same_net", mdSmdSmd, true}};
  // A type that is left out falls back to the general clearance above. With 48000 for wire to
  // wire, a wire to via value of 48000 is skipped, while a wire to pad value of 64000 gives two
  // lines of 0.2, for wire_pin and wire_smd. Values of 0 are not written.
  for (const tTyped& rule : typed)
    if (rule.value > 0 && (!rule.mustDiffer || rule.value != mdWireWire))
      out += "      (clearance " + FormatDsnLength(rule.value) + " (type " + rule.type + "))\n";
  out += "    )\n";
  out += "  )\n";
  return out;
}
