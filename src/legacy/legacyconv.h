// Drawings of the older record format (the first byte of such a file is 0x10): their
// conversion into an XML design document and the quick looks the control panel and
// the library table of contents take at them.
#pragma once

#include <QString>

class QTextStream;
class cLbrTocLibrary;

// The first byte of a drawing file of the older format.
enum : int { LegacyDrawingMagic = 0x10 };

// Writes the drawing at path as a complete XML design document into the stream and
// appends the update lines to report. False when the file cannot be converted; the
// converter has then told the user why. forOutput is set by callers that load the
// drawing only to make manufacturing output from it; the update steps look at it.
bool ConvertLegacyDrawing(QTextStream& stream, const QString& path, QString& report, bool forOutput);
// The description of a library of the older format; empty when there is none.
QString ReadLegacyDescription(const QString& path);
// Fills the table of contents from a library of the older format; false when the file
// cannot be read.
bool ScanLegacyLibraryFile(const QString& path, cLbrTocLibrary& library);
