// The schematic of a converted older drawing as XML: cross-reference settings, its
// libraries, global attributes, net classes, the parts and the sheets with their
// primitives, gate instances, busses and nets. The attribute writers of placed
// objects are shared with the board's elements.
#pragma once

#include <QString>

#include <cstdint>

class QTextStream;

namespace Update60Functions {

class AnyObject;
class SchematicObject;
class SheetObject;

// The texts of a symbol or package that a smashed instance or element turns into
// attributes, in the order they are compared.
extern const char* const PlaceholderTexts[7];

void WriteSchematic(QTextStream& stream, SchematicObject& schematic);
// <attributes> with the global ones of the schematic's or board's definitions.
void WriteGlobalAttributes(QTextStream& stream, AnyObject& owner);
// Only a definition for the part "*" is written (and kept in GlobalAttributes).
void WriteGlobalAttribute(QTextStream& stream, AnyObject& definition);
void WriteParts(QTextStream& stream, SchematicObject& schematic);
// Nothing when the part's device does not resolve.
void WritePart(QTextStream& stream, AnyObject& part);
void WriteSheet(QTextStream& stream, SheetObject& sheet);
void WriteInstances(QTextStream& stream, SheetObject& sheet);
// Nothing for an instance that is not placed on its part's sheet or has no gate.
void WriteInstance(QTextStream& stream, AnyObject& instance);
// One <attribute per child of the placed object of the record type, named name. The
// counter counts what the placed object's element holds: the first child opens it.
void WriteSmashedTexts(QTextStream& stream, AnyObject& placed, int type, const char* name, int& counter);
// One <attribute per placeholder text of owner (the gate's symbol, the element's
// package), placed as the placed object is.
void WritePlaceholderAttributes(QTextStream& stream, AnyObject& placed, AnyObject& owner, int& counter);
void WriteBus(QTextStream& stream, AnyObject& bus);
// Nothing for a net without a segment that holds anything.
void WriteNet(QTextStream& stream, AnyObject& net);
void WriteSegment(QTextStream& stream, AnyObject& segment);
// Nothing when the reference does not lead to a pin of a placed instance.
void WritePinRef(QTextStream& stream, AnyObject& pinRef);

// The label and the part cross-reference formats: the schematic's field split at its
// tabs; a missing part is empty.
QString GetXrefLabel(SchematicObject& schematic);
QString GetXrefPart(SchematicObject& schematic);

// The layer a text on layer shows on when its owner is mirrored.
int MirroredLayer(int layer);
// The display word index of an attribute text's separator.
int AttributeDisplay(char kind);
// A child counter's element opened before its first child.
void OpenChildren(QTextStream& stream, int& counter);

} // namespace Update60Functions
