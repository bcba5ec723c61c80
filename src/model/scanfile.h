// Quick looks into design files without reading them: the description the control
// panel shows and the table of contents of a library. They rely on the layout the
// writer produces: one start tag per line with its attributes, "/>" ending the line of
// an empty element, and the writer's element order.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

class cLbrTocLibrary;

// True when the file has a first byte and it is '<'.
bool IsXmlDesignFile(const QString& path);
// The description of a board, schematic or library; empty when there is none.
QString ReadFileDescription(const QString& path);
// False for a path that does not end in ".lbr"; otherwise the result of the scanner of
// the file's format.
bool ScanLibraryFile(const QString& path, cLbrTocLibrary& library);
// False when the file can't be opened.
bool ScanXmlLibraryFile(const QString& path, cLbrTocLibrary& library);

// The lines of a file as the scanners see them: at most 999 bytes at a time (a longer
// line comes in pieces), leading white space skipped.
class cScanLines {
public:
  explicit cScanLines(std::FILE* file) : file(file) {}

  bool Next();
  const QByteArray& Line() const { return line; }
  bool StartsWith(const char* prefix) const { return line.startsWith(prefix); }
  // The element on this line has no content to scan.
  bool IsSelfClosing() const { return line.trimmed().endsWith("/>"); }
  // From a line that starts with "<description": its text up to "</description>",
  // unescaped, taking further lines as needed.
  QString ReadDescriptionText();

private:
  std::FILE* file;
  QByteArray line;
};

// The first character of the text that is not white space.
const char* SkipWhitespace(const char* text);
