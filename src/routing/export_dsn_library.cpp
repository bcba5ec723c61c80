// The padstack registry and the sections that describe the parts of the board: the
// placement and the library (images and padstacks).
#include "routing/export_dsn.h"

#include "checks/designrules.h"
#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_librar.h"
#include "model/o_list.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "output/sharedconstants.h"
#include "routing/contourmaker.h"
#include "settings.h"

#include <cmath>

namespace DsnExportDetail {

// Shapes 3 and 4 have a word only for pads. For a via they give an empty array, as any unlisted
// value does, and the via's name then begins with its "$". WritePadstacks searches via names for
// "Round", "Square" and "Octagon" to choose the outline, so a word changed here must change there
// too.
QByteArray ShapeWord(int shape, bool pad)
{
  switch (shape) {
  case 0:
    return QByteArrayLiteral("Square");
  case 1:
    return QByteArrayLiteral("Round");
  case 2:
    return QByteArrayLiteral("Octagon");
  case 3:
    return pad ? QByteArrayLiteral("Oblong") : QByteArray();
  case 4:
    return pad ? QByteArrayLiteral("Offset") : QByteArray();
  default:
    return QByteArray();
  }
}

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. WriteNetwork truncates its
// via sizes in the same way, and the two must agree for their registry keys to be equal.
int32_t Truncated(double value)
{
  return int32_t(std::trunc(value));
}

constexpr int32_t VirtualPadDiameter = 32000;

} // namespace DsnExportDetail

using namespace DsnExportDetail;

// ---------------------------------------------------------------------------------------
// Registry

template <class Key>
template <class MakeName>
const QByteArray& cDsnExport::tRegistry<Key>::Get(const Key& key, MakeName makeName)
{
  // The vectors keys and names run in parallel: index i in one belongs to index i in the other. A
  // known key returns its name without calling makeName, so objects of equal size share one
  // padstack.
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key)
      return names[i];
  // Named before it joins the list: the name may count the keys before it.
  const QByteArray name = '"' + makeName() + '"';
  keys.push_back(key);
  names.push_back(name);
  // The reference points into the vector and may dangle once a later call adds a name.
  // GetViaPadstack, GetPadPadstack and GetSmdPadstack copy it into their return value at once.
  return names.back();
}

QByteArray cDsnExport::MakeViaPadstackName(int32_t shape, int32_t diameter, int32_t drill, int32_t firstLayer,
                                           int32_t lastLayer) const
{
  // The name carries the diameters that the design rules give, not the nominal one in the key.
  // Argument 1 asks for the outer layers and 2 for the inner ones; without rules the nominal
  // diameter serves for both. A round via through layers 1 to 16 is named "Round$", the drill,
  // "OD", the outer diameter, "ID", the inner diameter and "L1-16".
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  const int32_t outer = rules ? rules->GetViaDiameter(1, drill, diameter, false) : diameter;
  const int32_t inner = rules ? rules->GetViaDiameter(2, drill, diameter, false) : diameter;
  return ShapeWord(shape, false) + "$" + FormatDsnLength(drill) + "OD" + FormatDsnLength(outer) + "ID" +
         FormatDsnLength(inner) + "L" + FormatDsnInteger(firstLayer) + "-" + FormatDsnInteger(lastLayer);
}

QByteArray cDsnExport::GetViaPadstack(int32_t shape, int32_t diameter, int32_t drill, int32_t firstLayer,
                                      int32_t lastLayer)
{
  // All five values together identify a via padstack. The first request for a combination also
  // adds it to the registry, and WritePadstacks defines what the registry holds when it runs, so a
  // new combination has to be requested before that.
  return viaRegistry.Get({shape, diameter, drill, firstLayer, lastLayer}, [&] {
    return MakeViaPadstackName(shape, diameter, drill, firstLayer, lastLayer);
  });
}

QByteArray cDsnExport::GetPadPadstack(int32_t shape, int32_t diameter, int32_t drill, int32_t elongation)
{
  return padRegistry.Get({shape, diameter, drill, elongation}, [&] {
    // Numbers run separately for each shape, and the new key is not in the list yet, hence the
    // start at 1. Keys added in the order round, round, square are named Round1, Round2 and
    // Square1.
    int count = 1;
    for (const tPadKey& other : padRegistry.keys)
      count += other.shape == shape ? 1 : 0;
    return ShapeWord(shape, true) + FormatDsnInteger(count);
  });
}

QByteArray cDsnExport::GetSmdPadstack(int32_t roundness, int32_t dx, int32_t dy, int32_t layer)
{
  // SMD padstacks share one running number whatever their size or layer: with two keys in the
  // registry the next one becomes SMD_3.
  return smdRegistry.Get({roundness, dx, dy, layer},
                         [&] { return "SMD_" + FormatDsnInteger(int(smdRegistry.keys.size()) + 1); });
}

std::vector<std::pair<int, int>> cDsnExport::GetViaPadstackSpans() const
{
  // Gives one pair for each registered via key, in order of registration. A span repeats when vias
  // of different sizes share it, and vias registered later are missing from the result.
  std::vector<std::pair<int, int>> spans;
  for (const tViaKey& key : viaRegistry.keys)
    spans.emplace_back(key.firstLayer, key.lastLayer);
  return spans;
}

int32_t cDsnExport::PadElongation(int ownShape) const
{
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  if (!rules)
    return 0;
  // The elongation is a percentage that PathShape applies to the diameter. Shapes other than 3 and
  // 4 get 0, so their registry keys do not depend on the elongation rules.
  return ownShape == 3 ? rules->psElongationLong : ownShape == 4 ? rules->psElongationOffset : 0;
}

std::vector<oAny*> cDsnExport::PackagesOf(const oAny* library) const
{
  // An object that is no library gives an empty list. The order matters beyond the look of the
  // output: pad and SMD padstacks are numbered as they first turn up in this walk.
  std::vector<oAny*> packages;
  if (const oLibrary* owner = library->ToLibrary())
    for (oPackage* package : owner->GetPackages())
      packages.push_back(package);
  return Ordered(packages);
}

std::vector<oAny*> cDsnExport::ContactsOf(const oPackage* package) const
{
  std::vector<oAny*> contacts;
  // Other children of the package, such as wires and holes, are left out here; WriteImage handles
  // them from its own list.
  ForEachObject(package->GetChildren(), [&](oAny* object) {
    if (object->ToContact())
      contacts.push_back(object);
  });
  return Ordered(contacts);
}

void cDsnExport::RegisterBoardPadstacks()
{
  // Fills the three registries in a fixed order: package contacts, placed vias, the drawing's own
  // via, the extra vias and the vias of the net classes. Moving a step changes the order in which
  // WritePadstacks defines the padstacks, and another order of contacts changes the numbers in the
  // pad and SMD names.
  for (const oAny* library : Libraries())
    for (const oAny* package : PackagesOf(library))
      for (const oAny* contact : ContactsOf(package->ToPackage())) {
        if (const oPad* pad = contact->ToPad())
          GetPadPadstack(pad->GetShape(1), pad->GetDiameter(1), pad->GetDrill(),
                         PadElongation(pad->GetNominalShape()));
        else if (const oSmd* smd = contact->ToSmd())
          GetSmdPadstack(smd->GetRoundness(), smd->GetDx(), smd->GetDy(), smd->GetLayer());
      }
  for (const oAny* signal : Signals())
    ForEachObject(signal->ToSignal()->GetChildren(), [&](oAny* object) {
      // The span packs two layers into one number, each stored less one: the low four bits hold
      // the first and the bits above them the last. A span of 240 gives (240 & 15) + 1 = 1 and
      // (240 >> 4) + 1 = 16, a via through all layers. WriteWiring decodes it in the same way and
      // so finds the key registered here.
      if (const oVia* via = object->ToVia())
        GetViaPadstack(via->GetNominalShape(), via->GetDiameter(1), via->GetDrill(), (via->GetSpan() & 15) + 1,
                       (via->GetSpan() >> 4) + 1);
    });
  if (drawing) {
    const cDrawingSettings& settings = drawing->GetSettings();
    // The via from the drawing's settings is registered even when no signal has a via yet. It
    // takes the first entry of each parameter list and spans layers 1 to 16.
    GetViaPadstack(settings.viaShape, GetParameterListValue(settings.viaDiameter, 0),
                   GetParameterListValue(settings.viaDrill, 0), 1, 16);
  }
  for (const ExtraVia& via : extraVias)
    GetViaPadstack(via.viaShape, via.viaDiameter, via.viaDrill, 1, 16);
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  if (!rules)
    return;
  // A class with a drill of 0 asks for no via of its own.
  for (const auto& netClass : rules->GetNetClassVector())
    if (netClass->GetDrill() != 0) {
      // The class drill is raised to the general minimum msDrill, and the diameter adds
      // rlMinViaOuter on both sides. A drill of 3000 with an rlMinViaOuter of 1000 gives a
      // diameter of 5000. WriteNetwork repeats this sum for its use_via clause; if the two
      // differed, the class would name a padstack other than the one registered here.
      const int32_t drill = std::max(netClass->GetDrill(), DsnExportDetail::Truncated(msDrill));
      GetViaPadstack(1, DsnExportDetail::Truncated(2 * rlMinViaOuter + drill), drill, 1, 16);
    }
}

// ---------------------------------------------------------------------------------------
// Placement

QByteArray cDsnExport::WriteComponent(const QString& packageName, const QString& libraryName,
                                      const QString& componentName, int32_t x, int32_t y, bool mirrored, double angle)
{
  // The text "package$library" links a placed component to its image, so it must be built exactly
  // as in WriteImage and WriteImages, with ExportName on both halves.
  return "    (component \"" + ExportName(packageName) + "$" + ExportName(libraryName) + "\"\n      (place \"" +
         MakeDsnQuotedName(componentName) + "\" " + FormatDsnLength(x) + " " + FormatDsnLength(y) + " " +
         (mirrored ? "back" : "front") + " " + FormatDsnAngle(angle) + ")\n    )\n";
}

QByteArray cDsnExport::WritePlacement()
{
  QByteArray out = "  (placement\n    (place_control (flip_style rotate_first))\n";
  for (const oAny* object : Elements()) {
    const oElement* element = object->ToElement();
    // An element without a package, or a package without a library, is still written, with an
    // empty name on that side of the "$".
    const oPackage* package = element->GetPackage();
    const oLibrary* library = package ? package->GetLibrary() : nullptr;
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    out += WriteComponent(package ? package->GetName() : QString(), library ? library->GetName() : QString(),
                          element->GetName(), x, y, element->GetRotation().IsMirrored(),
                          element->GetRotation().GetDegrees());
  }
  // Each virtual pin is placed as a component of its own, on the front and unrotated. All of them
  // share the single-pin image that WriteImages adds.
  for (const VirtualPin& pin : virtualPins)
    out += WriteComponent(VirtualSinglePinPackageName, VirtualLibName, pin.name, pin.x, pin.y, false, 0);
  out += "  )\n";
  return out;
}

// ---------------------------------------------------------------------------------------
// Images

namespace DsnExportDetail {

// The keyword and layer text of a package layer; false for other layers.
bool GetImageKeepout(int number, const cDsnExport& exporter, QByteArray& keyword, QByteArray& layerText)
{
  // Layer 21 is written as the outline of the part rather than as a keepout. For other layers
  // GetKeepoutLayer decides whether the layer is exported and with which words.
  if (number != 21)
    return exporter.GetKeepoutLayer(number, keyword, layerText);
  keyword = "outline";
  layerText = "signal";
  return true;
}

} // namespace DsnExportDetail

using namespace DsnExportDetail;

QByteArray cDsnExport::WriteImage(const oPackage* package)
{
  const oLibrary* library = package->GetLibrary();
  QByteArray out = "    (image \"" + ExportName(package->GetName()) + "$" +
                   ExportName(library ? library->GetName() : QString()) + "\"\n";
  // The children are gathered once because they are walked again for every layer and once more for
  // the holes.
  std::vector<oAny*> objects;
  ForEachObject(package->GetChildren(), [&](oAny* object) { objects.push_back(object); });

  ForEachObject(drawing->GetLayers(), [&](oAny* layer) {
    QByteArray keyword, layerText;
    const int number = layer->GetLayer();
    if (!GetImageKeepout(number, *this, keyword, layerText))
      return;
    // For layer 21 the wires are not written one by one; that layer goes through
    // WriteKeepoutShapes alone.
    if (number != 21)
      for (const oAny* object : objects)
        if (const oWire* wire = object->ToWire(); wire && wire->GetLayer() == number) {
          // Each wire passes through the wire table by itself and becomes a path of its own, since
          // WritePaths empties the table again. ChainWires is needed even for a single wire: it
          // sets the negative link by which WritePaths recognises the start of a chain.
          AddWire(wire, number);
          ChainWires();
          out += WritePaths("      (" + keyword + "(path " + layerText + " 0 ", "))\n");
        }
    out += WriteKeepoutShapes(objects, number, keyword, layerText, "      ", "    ", false);
  });

  for (const oAny* object : objects)
    if (const oHole* hole = object->ToHole()) {
      int32_t x = 0, y = 0;
      hole->GetCenter(x, y);
      // The keepout is wider than the hole by mdCopperDimension on each side: a drill of 1000 with
      // a distance of 400 gives a circle of diameter 1800.
      out += "      (keepout (circle signal " + FormatDsnLength(2 * mdCopperDimension + hole->GetDrill()) + " " +
             FormatDsnLength(x) + " " + FormatDsnLength(y) + "))      \n";
    }

  for (const oAny* object : ContactsOf(package)) {
    const oContact* contact = object->ToContact();
    int32_t x = 0, y = 0;
    contact->GetCenter(x, y);
    const QByteArray name = "\"" + MakeDsnQuotedName(contact->GetName()) + "\" " + FormatDsnLength(x) + " " +
                            FormatDsnLength(y) + ")\n";
    const bool rotated = contact->GetRotation().word != 0;
    const QByteArray rotate = "(rotate " + FormatDsnAngle(contact->GetRotation().GetDegrees()) + ")";
    if (const oPad* pad = contact->ToPad()) {
      // One padstack has to serve both outer sides, so the larger value of layers 1 and 16 is
      // taken, for shape and diameter separately. Shapes compare by number: round (1) on one side
      // and octagon (2) on the other give an octagon.
      const QByteArray padstack =
        GetPadPadstack(std::max(pad->GetShape(1), pad->GetShape(16)), std::max(pad->GetDiameter(1), pad->GetDiameter(16)),
                       pad->GetDrill(), PadElongation(pad->GetNominalShape()));
      out += "      (pin " + padstack + (rotated ? rotate + "  " : QByteArrayLiteral(" ")) + name;
    } else if (const oSmd* smd = contact->ToSmd()) {
      const QByteArray padstack = GetSmdPadstack(smd->GetRoundness(), smd->GetDx(), smd->GetDy(), smd->GetLayer());
      out += "      (pin " + padstack + (rotated ? " " + rotate + " " : QByteArrayLiteral(" ")) + name;
    }
  }
  out += "    )\n";
  return out;
}

QByteArray cDsnExport::WriteImages()
{
  QByteArray out;
  for (const oAny* library : Libraries())
    for (const oAny* package : PackagesOf(library))
      out += WriteImage(package->ToPackage());
  // The image has one pin named "1" at its origin, so the pin lies exactly where WritePlacement
  // puts the component. WriteNetwork refers to it by that same "1".
  if (!virtualPins.empty())
    out += "    (image \"" + ExportName(VirtualSinglePinPackageName) + "$" + ExportName(VirtualLibName) +
           "\"\n      (pin \"" + VirtualPadStackName.toUtf8() + "\" \"1\" 0 0)\n    )\n";
  return out;
}

// ---------------------------------------------------------------------------------------
// Padstacks

QByteArray cDsnExport::CircleShape(const QByteArray& layer, int32_t diameter)
{
  return "      (shape (circle " + layer + " " + FormatDsnLength(diameter) + " 0 0))\n";
}

QByteArray cDsnExport::RectShape(const QByteArray& layer, int32_t a, int32_t b)
{
  // Whole-number division rounds towards zero on both sides, which keeps the rectangle centred on
  // the origin: a side of 5 runs from -2 to 2.
  return "      (shape (rect " + layer + " " + FormatDsnLength(-a / 2) + " " + FormatDsnLength(-b / 2) + " " +
         FormatDsnLength(a / 2) + " " + FormatDsnLength(b / 2) + "))\n";
}

QByteArray cDsnExport::OctagonShape(const QByteArray& layer, int32_t diameter)
{
  // The circumradius of an octagon of that width.
  const double radius = diameter * 0.5411961;
  QByteArray out = "      (shape (polygon " + layer + " 0 ";
  for (int k = 0; k < 8; ++k) {
    // Starting at 22.5 degrees turns flat sides, not corners, towards the axes. For a diameter of
    // 1000 the radius is about 541.2 and the first corner lies near x 500, y 207.
    const double angle = M_PI / 8 + k * M_PI / 4;
    out += " " + FormatDsnLength(radius * std::cos(angle)) + " " + FormatDsnLength(radius * std::sin(angle));
  }
  out += "))\n";
  return out;
}

QByteArray cDsnExport::PathShape(const QByteArray& layer, int32_t diameter, int32_t elongation, bool offset)
{
  // The length is that of the centre line, and the round aperture adds half a diameter at either
  // end. A diameter of 1000 with an elongation of 100 gives a line of 1000 and a pad 2000 long. It
  // runs from -500 to 500, or from 0 to 1000 for an offset pad, whose origin is then at one end of
  // the line.
  const double length = double(diameter) * elongation / 100;
  const QByteArray from = offset ? QByteArrayLiteral("0") : FormatDsnLength(-length / 2);
  const QByteArray to = offset ? FormatDsnLength(length) : FormatDsnLength(length / 2);
  return "      (shape (path " + layer + " " + FormatDsnLength(diameter) + " " + from + " 0 " + to +
         " 0 (aperture_type round)))\n";
}

QByteArray cDsnExport::RoundedSmdShape(const QByteArray& layer, const tSmdKey& key) const
{
  // A temporary SMD, which is not part of the board, lets the contour maker work out the rounded
  // corners. It sits at the origin with a default rotation because WriteImage writes position and
  // rotation with the pin.
  oSmd smd;
  smd.Set(0, 0, key.dx, key.dy, key.layer, key.roundness, cRotation(), QString(), true, true, true);
  std::vector<tPoint> points;
  const bool ContourResult = MakeObstacleOutline(&smd, key.layer, 0, points);
  KELVO_ASSERT(ContourResult);
  QByteArray out = "      (shape (polygon " + layer + " 0";
  for (const tPoint& point : points)
    out += " " + FormatDsnLength(point.x) + " " + FormatDsnLength(point.y);
  out += "))\n";
  return out;
}

QByteArray cDsnExport::PadShape(const QByteArray& layer, const tPadKey& key) const
{
  // Oblong and offset pads share PathShape and differ only in where the line starts. A shape
  // outside 0 to 4 gives no text, which leaves the padstack without an outline on that layer.
  switch (key.shape) {
  case 0:
    return RectShape(layer, key.diameter, key.diameter);
  case 1:
    return CircleShape(layer, key.diameter);
  case 2:
    return OctagonShape(layer, key.diameter);
  case 3:
  case 4:
    return PathShape(layer, key.diameter, key.elongation, key.shape == 4);
  default:
    return QByteArray();
  }
}

QByteArray cDsnExport::WritePadstacks()
{
  static const QByteArray end = "          )\n";
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  QByteArray out;
  // The entries of layerNumbers count from 1 to layerCount. The first and last of them are the
  // outer layers of this export, whatever their numbers are.
  const int firstNumber = layerCount > 0 ? layerNumbers[1] : 0;
  const int lastNumber = layerCount > 0 ? layerNumbers[layerCount] : 0;
  for (size_t k = 0; k < viaRegistry.keys.size(); ++k) {
    const tViaKey& key = viaRegistry.keys[k];
    const QByteArray& name = viaRegistry.names[k];
    // These are the same two queries as in MakeViaPadstackName, so the sizes drawn here match the
    // ones in the name.
    const int32_t outer = rules ? rules->GetViaDiameter(1, key.drill, key.diameter, false) : key.diameter;
    const int32_t inner = rules ? rules->GetViaDiameter(2, key.drill, key.diameter, false) : key.diameter;
    out += "    (padstack " + name + "\n";
    for (int i = 1; i <= layerCount; ++i) {
      const int number = layerNumbers[i];
      // A via gets shapes only on the layers it spans: with layers 1, 2, 15 and 16 in use, a via
      // from 1 to 2 is drawn on the first two.
      if (number < key.firstLayer || number > key.lastLayer)
        continue;
      const QByteArray layer = SetupLayerText(i);
      // Inner layers get a circle of the inner diameter whatever the via's shape. The shape word
      // in the name counts only on the two outer layers.
      if (number != firstNumber && number != lastNumber)
        out += CircleShape(layer, inner);
      else if (name.contains("Round"))
        out += CircleShape(layer, outer);
      else if (name.contains("Square"))
        out += RectShape(layer, outer, outer);
      else if (name.contains("Octagon"))
        out += OctagonShape(layer, outer);
    }
    out += end;
  }
  for (size_t k = 0; k < smdRegistry.keys.size(); ++k) {
    const tSmdKey& key = smdRegistry.keys[k];
    const QByteArray layer = GetLayerName(key.layer);
    out += "    (padstack " + smdRegistry.names[k] + "\n";
    // An SMD has a shape on its own layer alone. Any roundness above 0 needs the polygon;
    // otherwise a plain rectangle is enough.
    out += key.roundness > 0 ? RoundedSmdShape(layer, key) : RectShape(layer, key.dx, key.dy);
    out += end;
  }
  for (size_t k = 0; k < padRegistry.keys.size(); ++k) {
    const tPadKey& key = padRegistry.keys[k];
    out += "    (padstack " + padRegistry.names[k] + "\n";
    out += PadShape(SetupLayerText(1), key);
    // Between the outer layers a pad is a plain circle, even if it is square or oblong outside.
    // The loop stops before the last layer, which gets the full shape below.
    for (int i = 2; i < layerCount; ++i)
      out += CircleShape(SetupLayerText(i), key.diameter);
    // With a single layer the first shape already covers it, and without this test it would be
    // written twice.
    if (layerCount >= 2)
      out += PadShape(SetupLayerText(layerCount), key);
    out += end;
  }
  if (!virtualPins.empty()) {
    out += "    (padstack \"" + VirtualPadStackName.toUtf8() + "\"\n";
    for (int i = 1; i <= layerCount; ++i)
      out += CircleShape(SetupLayerText(i), VirtualPadDiameter);
    out += end;
  }
  return out;
}
