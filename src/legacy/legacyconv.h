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
// The description of a library of the older format (its package list's, empty when
// that has none); the null text for a board, a schematic or a file that cannot be read.
// Nothing is shown but what the file layer itself shows.
QString GetLegacyDrawingDescription(const QString& path);
// Fills the table of contents' entry from a library of the older format: description,
// packages, device sets and their devices, one per technology with its attributes
// while technologies are listed; false for anything but a library that reads.
bool ReadLegacyLibraryContents(const QString& path, cLbrTocLibrary& library);
