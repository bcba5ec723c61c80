/*
 * Renames board layers from "@" to "$" and adds a fixed set of layers to a drawing. The renaming
 * keeps names unique by first moving aside a layer that already holds the wanted name. Adding
 * builds a layer record in memory and leaves its place, and the check for a layer of the same
 * number, to DrawingObject::AddChild.
 */
#include "legacy/layerupdates.h"

#include "kelvoassert.h"
#include "legacy/legacyobjects.h"
#include "legacy/updatereport.h"
#include "legacy/xmldrawing.h"

namespace Update60Functions {

bool ResolveLayerNameConflicts(tUpdateProgress&, DrawingObject& drawing)
{
  LayerObject layer;
  if (!drawing.GetBoard() || !drawing.FirstLayer(layer))
    return true;
  static const QString replacements = QStringLiteral("#%!?0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  for (bool found = true; found; found = layer.Next()) {
    const QString name = layer.GetName();
    if (!name.startsWith(QLatin1Char('@')))
      continue;
    // "@GND" becomes "$GND". If that name is taken, its holder becomes "#GND", or "%GND" when
    // "#GND" is taken too, and so on through the replacements.
    const QString target = QLatin1Char('$') + name.mid(1);
    LayerObject taken;
    if (FindLayerNamed(drawing, target, taken)) {
      // The layer that holds the name moves aside first, so that no two layers ever
      // share a name.
      bool moved = false;
      const QString held = taken.GetName();
      for (const QChar c : replacements) {
        const QString aside = c + held.mid(1);
        LayerObject other;
        if (!FindLayerNamed(drawing, aside, other)) {
          taken.SetName(aside);
          moved = true;
          break;
        }
      }
      if (!moved) {
        ShowConversionError(TR("Can't resolve conflicting layer names (%1 and %2)!").arg(name, taken.GetName()));
        // Layers renamed before this one keep their new names.
        return false;
      }
    }
    layer.SetName(target);
  }
  return true;
}

bool AddNewLayer(DrawingObject& drawing, int number, int flags, int colour, const QString& name)
{
  NewLayerObject layer;
  tPrimitive& record = layer.OwnRecord();
  record.bytes[2] = std::uint8_t(flags);
  // DrawingObject::AddChild reads the layer number from byte 3 to sort the layer in and to find an
  // existing one, so it must be set before the call.
  record.bytes[3] = std::uint8_t(number);
  record.bytes[4] = std::uint8_t(number);
  record.bytes[5] = 1;
  record.bytes[6] = std::uint8_t(colour);
  tLayerRec::NameField().Write(record, name.toLatin1());
  layer.ordinal = number;
  return drawing.AddChild(layer, nullptr);
}

bool AddNewLayers(DrawingObject& drawing)
{
  struct tNewLayer {
    int number;
    const char* name;
    int colour;
    int flags;
  };
  static const tNewLayer layers[] = {
      {88, "SimResults", 9, 0x0F}, {89, "SimProbes", 9, 0x0F}, {91, "Nets", 2, 0x0F}, {92, "Busses", 1, 0x0F},
      {93, "Pins", 2, 0x03},       {94, "Symbols", 4, 0x0F},   {95, "Names", 7, 0x0F}, {96, "Values", 7, 0x0F},
      {97, "Info", 7, 0x0F},       {98, "Guide", 6, 0x0F},
  };
  for (const tNewLayer& layer : layers)
    if (!AddNewLayer(drawing, layer.number, layer.flags, layer.colour, QString::fromLatin1(layer.name)))
      return false;
  return true;
}

} // namespace Update60Functions
