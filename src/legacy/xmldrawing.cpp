/*
 * Builds the text of a converted drawing: prologue, root element, settings, grid, layers and then
 * one library, schematic or board. WriteConvertedDocument drives the run and decides at its end,
 * by whether a value out of range was noted meanwhile, if the text may be used. Layers are written
 * before the content, so the supply layer table is complete by then. The tables, the flag and the
 * replaced names are shared by the whole program, so two conversions must not overlap.
 */
#include "legacy/xmldrawing.h"

#include "kelvoassert.h"
#include "legacy/autorouterpasses.h"
#include "legacy/legacyobjects.h"
#include "legacy/updatereport.h"
#include "legacy/xmlboard.h"
#include "legacy/xmllibrary.h"
#include "legacy/xmlschematic.h"
#include "legacy/xmlvalues.h"

#include <QStringList>
#include <QTextStream>

namespace Update60Functions {

namespace {

std::map<QString, int> supplyLayerTable;
std::map<QString, QString> globalAttributeTable;
// WriteDrawingXml clears the two tables but not this flag, which has to be reset through
// SetSupplyLayerObjectsFound.
bool supplyLayerObjects = false;

// Both ends are inclusive: layers 1 and 16 are not supply layers, even with a "$" name.
constexpr int firstSupplyLayer = 2;
constexpr int lastSupplyLayer = 15;

void ReportSupplyLayers()
{
  if (!supplyLayerTable.empty()) {
    QStringList names;
    for (const auto& entry : supplyLayerTable)
      names.append(entry.first);
    // QString::arg fills the lowest numbered marker present, so a lone %2 takes the joined names.
    AddReportMessage(QString(),
                     TR("This drawing contains supply layer(s)\n%2\nfor which signal polygons have been generated during "
                        "the update to this version of Kelvo.\nPLEASE RUN RATSNEST TO VERIFY THAT ALL PADS ARE STILL "
                        "CONNECTED TO THEIR SIGNALS!")
                       .arg(names.join(QStringLiteral(", "))));
  }
  if (supplyLayerObjects)
    AddReportMessage(QString(), TR("Objects in supply layer(s) have been found.\nPlease check if still needed or if "
                                   "inversion (e.g. to cutout polygons) is necessary."));
}

void ReportReplacedNames()
{
  std::map<QString, QString>& replaced = ReplacedNames();
  if (replaced.empty())
    return;
  QString text = TR("Replaced invalid characters by '_' in the following names:\n");
  // The two-argument arg replaces both markers in one pass, so a "%2" inside a name is not taken
  // for a marker.
  for (const auto& entry : replaced)
    text += TR(" '%1'   ->   '%2'\n").arg(entry.first, entry.second);
  AddReportMessage(QString(), text);
  // Emptied once reported, so that a later report does not list these names again.
  replaced.clear();
}

} // namespace

std::map<QString, int>& SupplyLayers()
{
  return supplyLayerTable;
}

std::map<QString, QString>& GlobalAttributes()
{
  return globalAttributeTable;
}

bool SupplyLayerObjectsFound()
{
  return supplyLayerObjects;
}

void SetSupplyLayerObjectsFound(bool found)
{
  supplyLayerObjects = found;
}

// On success the loop stops with layer standing on the match, ready for the caller to use.
bool FindLayerNamed(DrawingObject& drawing, const QString& name, LayerObject& layer)
{
  for (bool found = drawing.FirstLayer(layer); found; found = layer.Next())
    if (layer.GetName().compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

bool WriteConvertedDocument(DrawingObject& drawing, QString& text)
{
  text.clear();
  QTextStream stream(&text);
  ResetValueOutOfRange();
  // The root element names the last version of the older format's successor, whatever
  // the file's own version: the reader reads the text as such a file.
  stream << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
         << QStringLiteral("<kelvo version=\"6.%2\">\n").arg(49);
  WriteDrawingXml(stream, drawing);
  stream << "</kelvo>\n";
  stream.flush();
  // The writers run to the end even when a value is out of range, so the check comes last and the
  // text built so far is thrown away.
  if (ValueOutOfRange().isEmpty())
    return true;
  ResetValueOutOfRange();
  ReplacedNames().clear();
  text.clear();
  return false;
}

void WriteDrawingXml(QTextStream& stream, DrawingObject& drawing)
{
  supplyLayerTable.clear();
  stream << "<drawing>\n<settings>\n<setting" << BoolAttribute("alwaysvectorfont", tDrawingRec(*drawing.record).AlwaysVectorFont())
         << "/>\n</settings>\n";
  ReplacedNames().clear();
  WriteLayersXml(stream, drawing);
  ReportSupplyLayers();
  globalAttributeTable.clear();
  // The first of the three that exists is written; a drawing with none of them gets just its
  // settings, grid and layers.
  if (LibraryObject* library = drawing.GetLibrary())
    WriteLibrary(stream, *library);
  else if (SchematicObject* schematic = drawing.GetSchematic())
    WriteSchematic(stream, *schematic);
  else if (BoardObject* board = drawing.GetBoard())
    WriteBoard(stream, *board);
  // Reported after the content, so that names replaced while writing it are included.
  ReportReplacedNames();
  globalAttributeTable.clear();
  stream << "</drawing>\n";
}

void WriteLayersXml(QTextStream& stream, DrawingObject& drawing)
{
  GridObject grid;
  if (drawing.FirstChild(GridType, grid))
    WriteGridXml(stream, grid);
  stream << "<layers>\n";
  LayerObject layer;
  for (bool found = drawing.FirstLayer(layer); found; found = layer.Next())
    WriteLayerXml(stream, layer);
  stream << "</layers>\n";
}

void WriteGridXml(QTextStream& stream, AnyObject& grid)
{
  const tGridRec rec(*grid.record);
  stream << "<grid" << RealAttribute("distance", rec.Distance()) << WordAttribute("unitdist", GridUnitWords, rec.UnitDist())
         << WordAttribute("unit", GridUnitWords, rec.Unit()) << WordAttribute("style", GridStyleWords, rec.Dots() ? 1 : 0)
         << IntAttribute("multiple", rec.Multiple()) << BoolAttribute("display", rec.Displayed())
         << RealAttribute("altdistance", rec.AltDistance()) << WordAttribute("altunitdist", GridUnitWords, rec.AltUnitDist())
         << WordAttribute("altunit", GridUnitWords, rec.AltUnit()) << "/>\n";
}

// "$GND" on layer 3 is entered in the table as GND -> 3 and written as "GND$". If the drawing
// already has a layer "gnd$", the name grows to "GND$$", and so on until it is free. The same name
// on layer 17 is written unchanged.
void WriteLayerXml(QTextStream& stream, LayerObject& layer)
{
  const tLayerRec rec(*layer.record);
  const int number = layer.GetLayer();
  QString name = layer.GetName();
  if (number >= firstSupplyLayer && number <= lastSupplyLayer && name.startsWith(QLatin1Char('$'))) {
    name.remove(0, 1);
    supplyLayerTable[name.toUpper()] = number;
    name += QLatin1Char('$');
    if (!layer.IsEmpty())
      supplyLayerObjects = true;
    // Without a drawing above the layer there is nothing to compare with, and the name stays as
    // built.
    if (auto* drawing = dynamic_cast<DrawingObject*>(layer.FindAncestor(DrawingType))) {
      LayerObject other;
      while (FindLayerNamed(*drawing, name, other))
        name += QLatin1Char('$');
    }
    SetSupplyLayerInPasses(number);
  }
  stream << "<layer" << IntAttribute("number", number) << TextAttribute("name", name) << IntAttribute("color", rec.Color())
         << IntAttribute("fill", rec.Fill()) << BoolAttribute("visible", rec.Visible()) << BoolAttribute("active", rec.Active())
         << "/>\n";
}

} // namespace Update60Functions
