// Design files: the document around a drawing (header, root element with its
// version, the <drawing> element, the compatibility notes), opening files and texts
// into drawings, and new drawings.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <functional>

class cFile;
class cFileLocation;
class cXmlReadContext;
class oAny;
class oDrawing;

// The version this program writes, and the one of the old format.
enum : int {
  DesignFileMajor = 9,
  DesignFileMinor = 6,
  DesignFilePatch = 2,
};
extern const char* const OldDesignFileVersion;  // "7.7.0"

// Drawing kinds of CreateNewDrawing.
enum : int {
  dkBoard = 1,
  dkSchematic = 2,
  dkLibrary = 4,
};

// The children of <drawing> that belong to the library, schematic, board and query
// filter models are read by the reader registered for their tag ("library",
// "schematic", "board", and "filter" inside <filters>). The reader gets the context
// positioned at the start tag and reads the whole element; the location is the
// file's, which a library keeps. A schematic's post-load update runs as the last
// post-load action of a drawing whose root is a schematic.
using cDrawingElementReader =
  std::function<void(cXmlReadContext& reader, oDrawing* drawing, const cFileLocation& location)>;
using cDrawingPostLoadUpdate = std::function<void(oDrawing* drawing)>;
// Installing an empty reader removes the tag's reader; the previous one is returned.
cDrawingElementReader RegisterDrawingElementReader(const QString& tag, cDrawingElementReader reader);
cDrawingPostLoadUpdate RegisterSchematicPostLoadUpdate(cDrawingPostLoadUpdate update);

// Reads a whole design document. The report (compatibility notes, warnings, the
// error) goes to the target when one is given, else to a report window named after
// the file with ".rpt" appended, else to standard output. Null after an error.
oDrawing* ReadXmlRoot(cXmlReadContext& reader, const QString& progressText, const QString& fileName,
                      const cFileLocation& location, QString* report);
// The end of reading a drawing without errors: the actions its readers queued run,
// a schematic's post-load update last.
void FinishLoadedDrawing(oDrawing* drawing);
// The start of the root element <kelvo> the reader stands on: its version is taken,
// other attributes are warned about, and a missing version is an error when required.
// False after an error, for any other element too.
bool ReadXmlRootStart(cXmlReadContext& reader, bool versionRequired);
// Reads <drawing>; errors are left on the context.
oDrawing* ReadXmlDrawing(cXmlReadContext& reader, oAny* owner, const QString& fileName,
                         const cFileLocation& location);
// Appends the notes that concern this version to notes; false when one of them says
// the file cannot be handled.
bool ReadXmlCompatibility(cXmlReadContext& reader, QString& notes);
void ReadXmlSetting(oDrawing* drawing, cXmlReadContext& reader);

// Opens a design file of either format. convert is handed to the converter of the
// older format (set by callers that run without a user); quiet discards the report.
// Null when the file can't be opened (no message), can't be read, or its content
// does not match its extension.
oDrawing* LoadDrawingFile(const QString& path, const cFileLocation& location, bool convert, bool quiet);
// Reads the autosave of the file at the path (GetAutosaveFileName) as that file's
// drawing: the drawing takes the file's name and path, so that saving it writes the
// file. Null when the autosave cannot be read (said).
oDrawing* LoadAutosavedDrawing(const QString& path, const cFileLocation& location);
// Reads the XML text of an open file from its current position; a negative length
// reads to the end.
oDrawing* ReadDrawingFile(cFile& file, const cFileLocation& location, qint64 length, bool quiet);
oDrawing* LoadDrawingFromXml(const QString& fileName, const QString& text, QString* report);
// The bytes of a design file, read as the file itself would be: UTF-8, or the Unicode
// form a byte order mark names.
// Whether the stream reader can take the bytes of a design file piece by piece and
// decode them as the whole text is decoded: strict UTF-8 that declares UTF-8 or no
// encoding, in a declaration at the start and nowhere else.
bool CanStreamDesignFileBytes(const QByteArray& bytes);
// The same answer for the rest of an open file, read to its end in pieces of the size.
bool CanStreamDesignFile(std::FILE* stream, size_t pieceSize);
oDrawing* LoadDrawingFromBytes(const QString& fileName, const QByteArray& bytes, QString* report);
// A new drawing of the kind for the path, with the default design rules; nothing is
// written yet. Refused for an existing file unless overwrite is set.
oDrawing* CreateNewDrawing(const QString& path, int kind, bool overwrite);
// The intermediate XML of a converted drawing goes next to it for inspection:
// board.brd gives board.rpt.brd.
QString GetIntermediateFileName(const QString& path);
// The name is derived from the drawing's, so a file of that name may be the user's
// own: it is replaced only when it is missing or holds the intermediate text of an
// earlier conversion. False when nothing was written.
bool WriteIntermediateFile(const QString& name, const QString& text);
// Loads "default.dru" of the design-rules folders into the drawing's rules.
bool LoadDefaultDesignRules(oDrawing* drawing);

// After a drawing of an older format was converted: the copper at the contacts of every
// element of its board that stands at an angle that is not a multiple of 90 degrees
// snaps onto them.
void FixConvertedElements(oDrawing* drawing);
