// The frame of a converted drawing's XML text: the <drawing> element with its
// settings, the grid and the layers, the library, schematic or board inside it, and
// the report of what the conversion of layers and names changed.
#pragma once

#include <QString>

#include <map>

class QTextStream;

namespace Update60Functions {

class AnyObject;
class DrawingObject;
class LayerObject;

// The whole XML document of a read drawing: prologue, root element and <drawing>.
// False, with text empty, when a record holds a value that has no word in its table:
// the drawing is inconsistent then.
bool WriteConvertedDocument(DrawingObject& drawing, QString& text);
void WriteDrawingXml(QTextStream& stream, DrawingObject& drawing);
// The grid (when the drawing has one) and <layers>.
void WriteLayersXml(QTextStream& stream, DrawingObject& drawing);
void WriteGridXml(QTextStream& stream, AnyObject& grid);
// A supply layer ($ and a name on the layers 2 to 15) is written as name$ and noted.
void WriteLayerXml(QTextStream& stream, LayerObject& layer);

// Upper-case supply layer name without its "$" -> layer number.
std::map<QString, int>& SupplyLayers();
// Global attribute name -> value, filled by the schematic and board writers.
std::map<QString, QString>& GlobalAttributes();
// Whether a supply layer holds objects; cleared at the start of each conversion.
bool SupplyLayerObjectsFound();
void SetSupplyLayerObjectsFound(bool found);

// The layer of the drawing named so, compared without regard to case.
bool FindLayerNamed(DrawingObject& drawing, const QString& name, LayerObject& layer);

} // namespace Update60Functions
